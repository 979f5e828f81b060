/*
 * Builds a small realtime-GI level in memory and on disk, so that a test can drive the runtime
 * manager against files it has just written. Each add call writes the files for a system or probe
 * set and records the same hashes in the scene mapping, which is how the two sides are matched.
 * Start comes first, then atlases before the systems placed in them, then Sync, which points the
 * manager at the folder. Environment light goes in through the manager's update manager, and
 * results come back as atlas bytes that DecodeRGBM turns into colours. Stop takes it all down.
 */
#pragma once
// Test helper: a current LightmapSettings with a realtime-GI scene mapping built by hand, the
// GI files of its systems and probe sets written by gi-precompute's writer into a temporary
// folder, and a runtime manager of the test's own as the current one.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/GI/Enlighten/DynamicOutputTextures.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/gi-precompute/GIPrecompute.h"

#include <functional>
#include <memory>
#include <vector>

namespace GIRuntimeTesting
{
// The second word differs for each kind of hash, so a system, its radiosity data and an atlas
// never share a hash even when their ids are equal.
inline Hash128 InputHash(uint64_t id)
{
    return Hash128(id, 0x1111);
}
inline Hash128 RadiosityHash(uint64_t id)
{
    return Hash128(id, 0x2222);
}
inline Hash128 AtlasHash(int atlas)
{
    return Hash128(static_cast<uint64_t>(atlas) + 1, 0x3333);
}

// Every Start needs a Stop: the destructor alone would remove the folder and file system before
// the manager, since members go in reverse order of declaration, and would leave the current
// pointers set.
class GIRuntimeScene
{
public:
    void Start(int processors = 4)
    {
        m_FileSystem = std::make_unique<ScopedFileSystem>();
        m_Temp = std::make_unique<TemporaryFolder>();
        folder = m_Temp->Path() + "/GI/Level";
        settings = ObjectTransferTesting::Produce<LightmapSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        manager = std::make_unique<EnlightenRuntimeManager>();
        manager->SetProcessorCountForTests(processors);
        EnlightenRuntimeManager::SetInstanceForTests(manager.get());
    }
    void Stop()
    {
        // The manager is destroyed while the settings are still current and the folder still
        // exists; the steps then undo Start, with the folder removed before the file system.
        manager.reset();
        EnlightenRuntimeManager::SetInstanceForTests(nullptr);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        m_Temp.reset();
        m_FileSystem.reset();
    }

    EnlightenSceneMapping& Mapping() { return settings->GetEnlightenSceneMapping(); }

    void AddAtlas(int size)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = size;
        // The count is read before the push, so it equals the index this atlas is about to get,
        // and Atlas(index) finds it by the same hash.
        atlas.atlasHash = AtlasHash(Mapping().GetNumAtlases());
        // -1 means no system yet; AddSystem replaces it.
        atlas.firstSystemId = -1;
        Mapping().SystemAtlases().push_back(atlas);
    }

    // A system in atlas `atlas` at (x, y), its files written (one kind left out on request).
    gitool::SystemSpec& AddSystem(uint64_t id, int atlas, int x, int y, int size = 4, bool directional = false,
                                  const std::string& skip = std::string())
    {
        gitool::SystemSpec spec;
        spec.width = spec.height = size;
        spec.directional = directional;
        return AddSystem(id, atlas, x, y, spec, skip);
    }
    // The same from a spec the caller filled (clusters, positions, bounces).
    gitool::SystemSpec& AddSystem(uint64_t id, int atlas, int x, int y, gitool::SystemSpec spec,
                                  const std::string& skip = std::string())
    {
        // Hashes set by the caller are overwritten, so the files and the mapping entry both follow
        // from the id. A spec that links to another system has to name it by InputHash of that
        // system's id.
        spec.inputSystemHash = InputHash(id);
        spec.radiosityHash = RadiosityHash(id);
        specs.push_back(spec);
        EXPECT_TRUE(gitool::WriteSystemFiles(folder, spec, gitool::Corruption::kNone, skip));
        EnlightenSystemInformation system;
        system.atlasIndex = atlas;
        system.atlasOffsetX = x;
        system.atlasOffsetY = y;
        system.inputSystemHash = spec.inputSystemHash;
        system.radiositySystemHash = spec.radiosityHash;
        Mapping().Systems().push_back(system);
        EnlightenSystemAtlasInformation& info = Mapping().SystemAtlases()[static_cast<size_t>(atlas)];
        // Only the first system placed in an atlas sets this. The system is already in the list,
        // so its index is the count less one: with systems 0 and 1 in atlas 0 and system 2 in
        // atlas 1, the values are 0 and 2.
        if (info.firstSystemId < 0)
            info.firstSystemId = Mapping().GetNumSystems() - 1;
        // The reference lasts until the next AddSystem, which may reallocate the vector. Changing
        // the spec through it does not alter the files already written.
        return specs.back();
    }

    // A light-probe asset with one probe set of `count` probes per entry, offsets in order; the
    // first set's probes see the clusters `firstSetWeights` names.
    LightProbes* AddProbes(const std::vector<int>& sets,
                           const std::vector<gitool::ProbeSetSpec::ClusterWeight>& firstSetWeights = {})
    {
        probes = ObjectTransferTesting::Produce<LightProbes>();
        // Running index of the first probe of the current set. Sets of 2 and 3 probes get offsets
        // 0 and 2, and each probe's x is its index in the whole asset, here 0 to 4.
        int offset = 0;
        for (size_t s = 0; s < sets.size(); ++s)
        {
            gitool::ProbeSetSpec spec;
            // Numbering restarts at 500 on each call, so a second call in one scene would repeat
            // the hashes in the mapping.
            spec.hash = Hash128(500 + s, 0x4444);
            for (int p = 0; p < sets[s]; ++p)
            {
                spec.positions.push_back(Vector4f(float(offset + p), 0.0f, 0.0f, 1.0f));
                probes->GetData().m_Positions.push_back(Vector3f(float(offset + p), 0.0f, 0.0f));
            }
            if (s == 0)
                spec.clusterWeights = firstSetWeights;
            EXPECT_TRUE(gitool::WriteProbeSetFiles(folder, spec));
            ProbeSetIndex index;
            index.m_Hash = spec.hash;
            index.m_Offset = offset;
            index.m_Size = sets[s];
            probes->GetData().m_ProbeSets.push_back(index);
            Mapping().Probesets().push_back(spec.hash);
            offset += sets[s];
        }
        settings->SetLightProbes(probes);
        return probes;
    }

    void Sync() { manager->SyncRuntimeData(folder.c_str()); }

    // The environment as a function of direction, sent to the kit under the manager's GUID.
    void SetEnvironment(const std::function<void(const float* direction, float* rgb)>& light)
    {
        const int n = 8;
        std::vector<float> texels(static_cast<size_t>(n * n * 6 * 4), 0.0f);
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    float d[3];
                    Enlighten::CubeTexelDirection(face, x, y, n, d);
                    // Texels run by face, row, then column, four floats each: face 1, y 2, x 3
                    // starts at ((1 * 8 + 2) * 8 + 3) * 4 = 332. The callback fills three floats
                    // and the fourth stays 0.
                    light(d, &texels[static_cast<size_t>(((face * n + y) * n + x) * 4)]);
                }
        // A failed ASSERT leaves only this function, so the calling test carries on.
        ASSERT_NE(manager->GetUpdateManager(), nullptr);
        EXPECT_TRUE(manager->GetUpdateManager()->EnqueueUpdateEmissiveEnvironment(manager->GetEnvironmentGuid(), n,
                                                                                  texels.data()));
    }
    void SetUniformEnvironment(float r, float g, float b)
    {
        SetEnvironment(
            [=](const float*, float* rgb)
            {
                rgb[0] = r;
                rgb[1] = g;
                rgb[2] = b;
            });
    }

    DynamicOutputTextures* Atlas(int atlas) const { return manager->FindAtlas(AtlasHash(atlas)); }
    // The CPU pixels of one atlas texture (RGBA32), empty without one.
    std::vector<uint8_t> AtlasPixels(int atlas, int slot) const
    {
        DynamicOutputTextures* textures = Atlas(atlas);
        Texture2D* texture = textures != nullptr ? static_cast<Texture2D*>(textures->m_Textures[slot]) : nullptr;
        SharedTextureData* data = texture != nullptr ? texture->GetSharedTextureData() : nullptr;
        if (data == nullptr || !data->HasData())
            return {};
        // A copy, so a test can hold it and compare it with the pixels after a later update.
        return std::vector<uint8_t>(data->GetData(), data->GetData() + data->GetDataSize());
    }

    std::string folder;
    LightmapSettings* settings = nullptr;
    LightProbes* probes = nullptr;
    std::unique_ptr<EnlightenRuntimeManager> manager;
    std::vector<gitool::SystemSpec> specs;

private:
    std::unique_ptr<ScopedFileSystem> m_FileSystem;
    std::unique_ptr<TemporaryFolder> m_Temp;
};

// RGBM bytes decoded as the realtime lightmap decode values say (range 5, gamma 1/2.2 unless
// linear).
inline void DecodeRGBM(const uint8_t* texel, bool linear, float rgb[3])
{
    // Only alpha goes through the gamma exponent. Alpha 128 gives a multiplier of about 2.51 when
    // linear and 3.66 otherwise; alpha 0 gives black whatever the colour bytes.
    const float multiplier = 5.0f * std::pow(texel[3] / 255.0f, linear ? 1.0f : 1.0f / 2.2f);
    for (int k = 0; k < 3; ++k)
        rgb[k] = texel[k] / 255.0f * multiplier;
}
} // namespace GIRuntimeTesting

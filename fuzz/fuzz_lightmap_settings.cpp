// Lightmap settings arrive in every scene file: the settings with their GI scene mapping are
// read from any bytes (streamed, byte-swapped, or checked against the class's own tree,
// optionally as stored by version 1 or 3), written back, then merged the way an additive load
// merges them: the read mapping is appended to a sound one, every lookup is asked of the result,
// and the scenes are erased again. A read mapping whose indices leave its arrays must have been
// emptied by the read, so no lookup, append or erase can read outside an array.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored version: 0 current, 1 version
// 1, 2 version 3; bits 4-7 the erase order), then the data.
#include "FuzzRequire.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstddef>
#include <cstdint>

namespace LightmapSettingsFuzz
{
using FuzzRequire::Require;

void NoExtraClasses() {}

void SafeReadAsVersion(Object& object, const dynamic_array<uint8_t>& bytes, bool swap, int version)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    tree.GetNode(0).m_Version = static_cast<int16_t>(version);
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), swap ? TransferInstructionFlags(kSwapEndianess) : TransferInstructionFlags(0));
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

// A sound mapping of two systems in one atlas with one terrain of two chunks.
EnlightenSceneMapping MakeSoundMapping()
{
    EnlightenSceneMapping mapping;
    for (int s = 0; s < 2; ++s)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer.SetInstanceID(1000 + s);
        renderer.systemId = s;
        mapping.Renderers().push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<unsigned>(s);
        system.rendererSize = 1;
        system.inputSystemHash = Hash128(static_cast<uint32_t>(s), 1u, 2u, 3u);
        mapping.Systems().push_back(system);
    }
    mapping.SystemAtlases().push_back(EnlightenSystemAtlasInformation());
    EnlightenTerrainChunksInformation chunks;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    mapping.TerrainChunks().push_back(chunks);
    mapping.BuildRemapTables();
    mapping.SetSceneHandle(1);
    return mapping;
}

void AskEverything(const EnlightenSceneMapping& mapping)
{
    Require(mapping.CheckConsistency().empty());
    for (int s = -1; s <= mapping.GetNumSystems(); ++s)
    {
        const EnlightenRendererInformation* begin = mapping.GetRenderersBegin(s);
        const int size = mapping.GetRenderersSize(s);
        for (int r = 0; begin != nullptr && r < size; ++r)
            (void)mapping.GetInputSystemHash(begin[r].renderer.GetInstanceID());
    }
    for (const EnlightenRendererInformation& info : mapping.GetRenderers())
    {
        const int id = info.renderer.GetInstanceID();
        (void)mapping.GetTerrainInstanceHash(id);
        int systemId = 0, x = 0, y = 0;
        (void)mapping.GetTerrainMainChunkSystemId(systemId, id, &x, &y);
        (void)EnlightenSceneMapping::GetDynamicLightmapSTInSystem(nullptr, info);
    }
    for (const EnlightenSystemInformation& system : mapping.GetSystems())
    {
        (void)mapping.GetSystemAtlasForInputSystemHash(system.inputSystemHash);
        int x = 0, y = 0;
        (void)mapping.GetTerrainNumChunks(x, y, system.inputSystemHash);
        Vector4f st;
        for (const EnlightenRendererInformation& info : mapping.GetRenderers())
            (void)mapping.GetTerrainChunkUVST(st, info.renderer.GetInstanceID(), system.inputSystemHash);
    }
    dynamic_array<Hash128> hashes;
    mapping.GetRadiositySystemHashes(hashes);
}
} // namespace LightmapSettingsFuzz


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRecordingDevice::StartOnce(&LightmapSettingsFuzz::NoExtraClasses);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    const int version = (data[0] >> 2) & 3;
    auto* settings = static_cast<LightmapSettings*>(
        Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (read >= 2 && version != 0)
        LightmapSettingsFuzz::SafeReadAsVersion(*settings, bytes, read == 3, version == 1 ? 1 : 3);
    else
        FuzzObjectReads::Read(*settings, bytes, read, false);
    settings->Rebuild();
    (void)settings->GetLightmapDecodeValues();
    FuzzObjectReads::WriteBack(*settings);

    const EnlightenSceneMapping& loaded = settings->GetEnlightenSceneMapping();
    LightmapSettingsFuzz::AskEverything(loaded);
    EnlightenSceneMapping merged = LightmapSettingsFuzz::MakeSoundMapping();
    merged.Append(2, loaded);
    merged.Append(3, LightmapSettingsFuzz::MakeSoundMapping());
    LightmapSettingsFuzz::AskEverything(merged);
    // Erase the three scenes in the order the selector picks.
    static const int kOrders[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}};
    const int* order = kOrders[(data[0] >> 4) % 6];
    for (int i = 0; i < 3; ++i)
    {
        const int scenes = static_cast<int>(merged.GetSceneRanges().size());
        if (scenes == 0)
            break;
        (void)merged.Erase(order[i] % scenes);
        LightmapSettingsFuzz::AskEverything(merged);
    }
    DestroySingleObject(settings);
    return 0;
}

/*
 * Keeps the baked lightmaps of the loaded scenes in one array, records which scene owns which
 * range, and caches their texture IDs for lookup by index. A scene load reaches it through a
 * global callback: the scene either becomes the main one, or its own settings object is merged,
 * which appends its lightmaps and moves the indices of its renderers and terrains past those in
 * use. An unload cuts the scene's range out and moves later indices back down. Code that changes
 * the lightmap array must call Rebuild afterwards, because lookups read the cached IDs.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

ORVANE_IMPLEMENT_OBJECT(LightmapSettings, false)

namespace
{
// Clearing bit 4 turns 5 into 1, so both additive modes merge; other modes make the scene the main
// one. Without a settings object nothing happens, the GI sync included.
void SceneLoaded(int sceneHandle, AwakeFromLoadQueue& queue, int loadingMode)
{
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current == nullptr)
        return;
    // Modes 1 and 5 load additively.
    if ((loadingMode & ~4) == 1)
        current->MergeLightmapData(sceneHandle, queue);
    else
        current->SetSceneHandle(sceneHandle);
    // The sync comes last, so the scene mapping already includes the new scene when the GI side is
    // told of it.
    if (IEnlighten* gi = GetIEnlighten())
        gi->SyncRuntimeData(sceneHandle);
}

void SceneUnloaded(int sceneHandle)
{
    if (LightmapSettings* current = GetLightmapSettingsPtr())
        current->DidUnloadScene(sceneHandle);
}

// s + amount for indices that name a lightmap; the two markers stay. Wraps at 16 bits.
uint16_t ShiftIndex(uint16_t index, int amount)
{
    return index >= 0xFFFE ? index : static_cast<uint16_t>(static_cast<unsigned>(index) + static_cast<unsigned>(amount));
}

// The same for indices at or above the remap's first index.
uint16_t RemapIndex(uint16_t index, const RemapLightmapIndex& remap)
{
    if (index < remap.first || index >= 0xFFFE)
        return index;
    // Adding as unsigned lets a negative shift wrap, and the cast to 16 bits brings the result
    // back. With first 5 and shift -2, index 4 stays, 5 becomes 3 and 7 becomes 5.
    return static_cast<uint16_t>(static_cast<unsigned>(index) + static_cast<unsigned>(remap.shift));
}

// Writes both kinds at once, so a caller that moves one must pass the other's current value too.
void SetIndices(BaseRenderer& renderer, uint16_t baked, uint16_t realtime)
{
    renderer.SetLightmapIndexIntNoDirty(baked, kStaticLightmap);
    renderer.SetLightmapIndexIntNoDirty(realtime, kDynamicLightmap);
}
} // namespace

void RegisterClass_LightmapSettings()
{
    RegisterInitializeClassCallback(LightmapSettings::kClassID, &LightmapSettings::RegisterClass,
                                    &LightmapSettings::InitializeClass, nullptr, &LightmapSettings::CleanupClass);
}

// The callbacks are hooked once for the class, not per object, and look up the current settings
// when they run. CleanupClass must unhook the same two functions.
void LightmapSettings::InitializeClass()
{
    GlobalCallbacks::Get().afterSceneAwakeFromLoad.Register(&SceneLoaded);
    GlobalCallbacks::Get().didUnloadScene.Register(&SceneUnloaded);
}

void LightmapSettings::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneAwakeFromLoad.Unregister(&SceneLoaded);
    GlobalCallbacks::Get().didUnloadScene.Unregister(&SceneUnloaded);
}

LightmapSettings* GetLightmapSettingsPtr()
{
    // Gives null when the context holds no settings object, which the scene callbacks test for;
    // GetLightmapSettings casts without a check and needs one to exist.
    return dynamic_object_cast<LightmapSettings>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

LightmapSettings& GetLightmapSettings()
{
    return static_cast<LightmapSettings&>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

const GISettings& GetGISettings()
{
    return GetLightmapSettings().GetGISettings();
}

TextureID GetTextureIDOrBlackFallback(Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackTextureID();
}

LightmapSettings::LightmapSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The texture IDs are not part of the stored form, so they are made anew from the lightmaps
    // just loaded.
    Rebuild();
}

void LightmapSettings::Reset()
{
    Super::Reset();
    // Plain settings go back to defaults here; the lightmaps, their scene ranges and the probe
    // asset are left as they are.
    m_LightmapsMode = kCombinedDirectionalLightmapsMode;
    m_RuntimeCPUUsage = kDefaultRuntimeCPUUsage;
    m_GISettings.Reset();
}

// ---- Light probes ----

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = probes;
}

bool LightmapSettings::AreLightProbesBaked() const
{
    const LightProbes* probes = m_LightProbes;
    // An asset without probes counts as not baked, so MergeLightmapData doesn't let such a scene
    // replace the current probes.
    return probes != nullptr && probes->GetData().GetNumProbes() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = m_LightProbes;
    return probes != nullptr && probes->GetCellCount() > 0;
}

// A probe asset must be set, as the pointer is used unchecked. The weights and t are dropped,
// while tetrahedronIndex is passed by reference and goes back to the caller.
void LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int& tetrahedronIndex,
                                                 SphericalHarmonicsL2& out) const
{
    Vector4f weights;
    float t = 0.0f;
    static_cast<LightProbes*>(m_LightProbes)
        ->GetInterpolatedLightProbe(position, m_GISettings.m_IndirectOutputScale, tetrahedronIndex, weights, t, out);
}

void LightmapSettings::GetNonInterpolatedLightProbe(int probeIndex, SphericalHarmonicsL2& out) const
{
    // probeIndex must be 0 or more: the cast would turn -1 into a huge index.
    static_cast<LightProbes*>(m_LightProbes)
        ->GetCombinedProbe(static_cast<unsigned>(probeIndex), m_GISettings.m_IndirectOutputScale, out);
}

// ---- Lightmaps ----

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    if (&lightmaps != &m_Lightmaps)
        m_Lightmaps = lightmaps;
    // The array is replaced as a whole, so the old ranges no longer describe it. Until new ranges
    // are recorded, RemoveLightmaps finds no scene and removes nothing.
    m_LightmapSceneRanges.clear();
    Rebuild();
}

void LightmapSettings::Rebuild()
{
    // Entry i pairs with m_Lightmaps[i]. The new elements start uninitialised, so the loop has to
    // write both fields of each.
    m_LightmapTextures.resize_uninitialized(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_LightmapTextures[i].lightmap = GetTextureIDOrBlackFallback(m_Lightmaps[i].m_Lightmap);
        m_LightmapTextures[i].indirect = GetTextureIDOrBlackFallback(m_Lightmaps[i].m_IndirectLightmap);
    }
}

const LightmapTexturePair& LightmapSettings::GetLightmapTextures(unsigned index) const
{
    // An index past the end, which includes the two marker values, gives the empty pair. The
    // reference into the array holds until the next Rebuild.
    return index < m_LightmapTextures.size() ? m_LightmapTextures[index] : m_EmptyLightmapTextures;
}

void LightmapSettings::SetDynamicGILightmapTextures(const RealtimeLightmapIDData* data, size_t count)
{
    // Clearing comes first, so null data simply empties the list, whatever the count.
    m_DynamicGILightmapTextures.clear();
    if (data == nullptr)
        return;
    m_DynamicGILightmapTextures.assign(data, data + count);
}

const RealtimeLightmapIDData& LightmapSettings::GetDynamicGILightmapTextures(unsigned index) const
{
    return index < m_DynamicGILightmapTextures.size() ? m_DynamicGILightmapTextures[index]
                                                      : m_EmptyDynamicGILightmapTextures;
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    // One set of decode values serves all lightmaps, and the first one decides it. The stored
    // colour space matters in linear mode; otherwise 0 is passed.
    Texture2D* first = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (first == nullptr)
        return GetTextureDecodeValues(0, 0);
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? first->GetStoredColorSpace() : 0;
    return GetTextureDecodeValues(first->GetUsageMode(), colorSpace);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? Vector4f(5.0f, 1.0f, 0.0f, 0.0f)
                                                      : Vector4f(5.0f, 0.454545468f, 0.0f, 0.0f);
}

// ---- Scenes ----

void LightmapSettings::AppendLightmaps(int sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int n = static_cast<int>(lightmaps.size());
    // Taken before the insert, because the old size is the first index of the new range: with 3
    // lightmaps present and 2 added, the range starts at 3 and counts 2.
    const int c = static_cast<int>(m_Lightmaps.size());
    if (n < 1)
        return;
    // The append is all or nothing: reaching the limit exactly is accepted, while going past it
    // changes neither the array nor the ranges.
    if (c + n > kMaxLightmaps)
    {
        ErrorString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", n,
                           kMaxLightmaps)
                        .c_str());
        return;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    AppendSceneRange(sceneHandle, c, n, m_LightmapSceneRanges);
    Rebuild();
}

// Returns how indices of later scenes must move, in the numbering before the removal. With ranges
// 0-2, 3-4 and 5-8, removing the middle one moves the last range's start from 5 to 3 and returns
// first 5, shift -2.
RemapLightmapIndex LightmapSettings::RemoveLightmaps(int sceneHandle)
{
    const int index = FindSceneIndex(m_LightmapSceneRanges, sceneHandle);
    if (index < 0)
        return RemapLightmapIndex();
    // A copy, since the range is still needed after its element is erased below.
    const SceneRange range = m_LightmapSceneRanges[index];
    m_Lightmaps.erase(m_Lightmaps.begin() + range.first, m_Lightmaps.begin() + range.first + range.count);
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].first -= range.count;
    Rebuild();
    // The removed range was the last, so no later index moves and the default remap is returned.
    if (static_cast<size_t>(index) == m_LightmapSceneRanges.size())
        return RemapLightmapIndex();
    RemapLightmapIndex remap;
    remap.first = static_cast<uint32_t>(range.first + range.count);
    remap.shift = -range.count;
    return remap;
}

void LightmapSettings::SetSceneHandle(int sceneHandle)
{
    m_EnlightenSceneMapping.SetSceneHandle(sceneHandle);
    // Credits the lightmaps present to the main scene, so that a later unload can find them by its
    // handle.
    InitializeMainSceneRange(sceneHandle, static_cast<int>(m_Lightmaps.size()), m_LightmapSceneRanges);
}

void LightmapSettings::MergeLightmapData(int sceneHandle, const AwakeFromLoadQueue& queue)
{
    LightmapSettings* loaded = nullptr;
    // The break leaves just the inner loop; the null test in the outer condition stops the search
    // at the first settings object found.
    for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues && loaded == nullptr; ++q)
        for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(q))
            if ((loaded = dynamic_object_cast<LightmapSettings>(Object::IDToPointer(item.instanceID))) != nullptr)
                break;
    if (loaded == nullptr || loaded == this)
        return;

    const EnlightenSceneMapping& loadedMapping = loaded->m_EnlightenSceneMapping;
    if (!loaded->m_Lightmaps.empty() || loadedMapping.GetNumSystems() > 0)
    {
        if (loaded->m_LightmapsMode != m_LightmapsMode)
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: %d. "
                                 "Loaded: %d. Will use: %d.",
                                 m_LightmapsMode, loaded->m_LightmapsMode, m_LightmapsMode)
                              .c_str());
        // Both offsets must be read before the appends below change the counts. With 3 lightmaps
        // and 1 atlas present, a loaded renderer's baked index 0 becomes 3 and its realtime index
        // 0 becomes 1.
        const int bakedOffset = static_cast<int>(m_Lightmaps.size());
        const int realtimeOffset = m_EnlightenSceneMapping.GetNumAtlases();
        // Checked before any index moves: renderers of a scene whose lightmaps are refused get
        // none, rather than indices that a later scene's lightmaps would fill.
        const bool bakedFits = bakedOffset + static_cast<int>(loaded->m_Lightmaps.size()) <= kMaxLightmaps;
        // With both offsets 0 and room for the lightmaps, the loaded indices are already right and
        // the walk is skipped.
        if (bakedOffset != 0 || realtimeOffset != 0 || !bakedFits)
        {
            for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
                for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(q))
                {
                    if (!Object::IsDerivedFromClassID(item.classID, Renderer::kClassID))
                        continue;
                    auto* renderer = dynamic_object_cast<Renderer>(Object::IDToPointer(item.instanceID));
                    if (renderer == nullptr)
                        continue;
                    const LightmapIndices indices = renderer->GetLightmapIndices();
                    const uint16_t baked =
                        bakedFits ? ShiftIndex(indices.indices[kStaticLightmap], bakedOffset) : kLightmapIndexNone;
                    // Realtime indices shift even when the baked lightmaps are refused, since the
                    // two kinds are merged independently.
                    SetIndices(*renderer, baked, ShiftIndex(indices.indices[kDynamicLightmap], realtimeOffset));
                }
            if (ITerrainManager* terrains = GetITerrainManager())
                terrains->OffsetLightmapIndices(queue, bakedFits ? bakedOffset : 0, realtimeOffset);
        }
        // Applies the same limit as bakedFits, so it logs the error and adds nothing in the case
        // where the renderers were given no baked index.
        AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        if (loadedMapping.GetNumSystems() > 0)
            m_EnlightenSceneMapping.Append(sceneHandle, loadedMapping);
    }
    // Probe assets are not combined: the last loaded scene with probes wins.
    if (loaded->AreLightProbesBaked())
        m_LightProbes = loaded->m_LightProbes;
}

// Baked and realtime data are removed separately, and each gives its own remap. A scene may have
// one kind without the other, in which case the missing kind's shift stays 0.
void LightmapSettings::DidUnloadScene(int sceneHandle)
{
    RemapLightmapIndex realtime;
    const int sceneIndex = m_EnlightenSceneMapping.FindSceneIndex(sceneHandle);
    if (sceneIndex >= 0)
    {
        // Erased before the GI sync, so that the sync sees the mapping without the scene.
        realtime = m_EnlightenSceneMapping.Erase(sceneIndex);
        if (IEnlighten* gi = GetIEnlighten())
            gi->SyncRuntimeData("");
    }
    const RemapLightmapIndex baked = RemoveLightmaps(sceneHandle);
    // A shift of 0 for both kinds means that no remaining index moved, as when the last scene's
    // data is removed, so the walk over the nodes is skipped.
    if (baked.shift == 0 && realtime.shift == 0)
        return;
    // Every node, static and dynamic: a moving lightmapped renderer of a later scene would
    // otherwise keep an index into lightmaps that moved.
    if (Orvane::RendererScene* scene = Orvane::GetRendererScenePtr())
    {
        for (int handle = 0; handle < scene->GetNodeCount(); ++handle)
        {
            BaseRenderer* renderer = scene->GetNode(handle).renderer;
            if (renderer == nullptr)
                continue;
            const LightmapIndices indices = renderer->GetLightmapIndices();
            SetIndices(*renderer, RemapIndex(indices.indices[kStaticLightmap], baked),
                       RemapIndex(indices.indices[kDynamicLightmap], realtime));
        }
    }
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->OffsetLightmapIndices(baked, realtime);
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    // Just the two texture references are stored; the texture IDs come from Rebuild.
    TRANSFER(m_Lightmap);
    TRANSFER(m_IndirectLightmap);
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    TRANSFER(m_EnlightenSceneMapping);
    TRANSFER(m_LightProbes);
    TRANSFER(m_Lightmaps);
    // A pass that remaps object references needs just the fields above, so a new field that holds
    // a reference must go before this return.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        TRANSFER(m_LightmapsMode);
        transfer.Align();
        TRANSFER(m_GISettings);
        TRANSFER(m_RuntimeCPUUsage);
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            // The upgrades run after the fields are read, so they override what was loaded. Data
            // of version 1 gets both of them, and version 3 gets the mode alone.
            if (transfer.IsVersionSmallerOrEqual(3))
                m_LightmapsMode = kCombinedDirectionalLightmapsMode;
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                m_GISettings.m_EnableBakedLightmaps = true;
                m_GISettings.m_EnableRealtimeLightmaps = false;
            }
        }
    }
}

INSTANTIATE_TEMPLATE_TRANSFER(LightmapData)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

// The material step of the realtime GI update: scheduled systems have their renderers drawn
// with the meta pass into their albedo and emissive textures, the textures become the kit's
// per-cluster buffers, and a renderer's emission can be set to a colour without a render.
#include "Platform/GI/Materials.h"
#include "Runtime/GI/Enlighten/AlbedoRendering.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <vector>

// Draws the materials of every scheduled system and passes those that succeed on to
// m_PendingAlbedoUpdates, which Update sends to the kit later in the same frame. The schedule is a
// set, so many changes to one system cost one render, and it is emptied whether or not each system
// succeeded.
void EnlightenRuntimeManager::UpdateMaterialsScheduled()
{
    if (m_ScheduledMaterialUpdates.empty())
        return;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const bool realtime = settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps;
    for (const Geo::GeoGuid& guid : m_ScheduledMaterialUpdates)
        if (UpdateAlbedo(guid, realtime, false))
            m_PendingAlbedoUpdates.insert(guid);
    m_ScheduledMaterialUpdates.clear();
}

// Renders one system at once instead of waiting for the schedule. The result still reaches the kit
// only through the pending set.
bool EnlightenRuntimeManager::UpdateMaterialsForSystem(const Geo::GeoGuid& guid)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const bool realtime = settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps;
    if (!UpdateAlbedo(guid, realtime, false))
        return false;
    m_PendingAlbedoUpdates.insert(guid);
    return true;
}

void EnlightenRuntimeManager::FlushBeforeRewritingAlbedo(const Geo::GeoGuid& guid)
{
    // A queued SetAlbedoData command refers to this system's buffers until it runs, so rewriting
    // them earlier would change data that the kit has yet to copy. A system with no such command
    // in flight needs no flush, which keeps the usual path free of waiting.
    if (m_UpdateManager == nullptr || m_AlbedoInFlight.count(guid) == 0)
        return;
    m_UpdateManager->FlushCommands();
    ++m_AlbedoFlushCount;
    // Every SetAlbedoData queued so far has run.
    m_AlbedoInFlight.clear();
}

// Renders a system's albedo and emission on the CPU side and fills its two cluster buffers;
// nothing is queued here. The guid is looked up twice: m_SystemHashes gives the radiosity hash
// under which the data is stored, and its bytes read as a hash give the input system whose
// renderers are drawn.
bool EnlightenRuntimeManager::UpdateAlbedo(const Geo::GeoGuid& guid, bool realtime, bool vertexControl)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (m_UpdateManager == nullptr || settings == nullptr)
        return false;
    const auto found = m_SystemHashes.find(guid);
    if (found == m_SystemHashes.end())
        return false;
    SystemCoreData* data = m_RadiosityDataManager.GetSystemData(found->second);
    if (data == nullptr)
        return false;
    // Before the getters: the first of them allocates the buffers afresh, freeing old ones.
    FlushBeforeRewritingAlbedo(guid);
    uint8_t* albedoTexture = data->GetAlbedoTextureData();
    uint8_t* emissiveTexture = data->GetEmissiveTextureData();
    Enlighten::AlbedoBuffer* albedoBuffer = data->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissiveBuffer = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* materials = data->GetDynamicMaterialWorkspace();
    int width = 0, height = 0;
    // These getters create what they return, so all of them are checked before any rendering
    // starts.
    if (albedoTexture == nullptr || emissiveTexture == nullptr || albedoBuffer == nullptr ||
        emissiveBuffer == nullptr || materials == nullptr || !data->GetAlbedoSize(width, height))
        return false;

    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int systemId = mapping.GetSystemIdFromInputSystemHash(GuidToHash128(guid));
    std::vector<AlbedoRendererObject> objects;
    const EnlightenRendererInformation* renderers = mapping.GetRenderersBegin(systemId);
    for (int i = 0, n = mapping.GetRenderersSize(systemId); renderers != nullptr && i < n; ++i)
    {
        const EnlightenRendererInformation& info = renderers[i];
        Renderer* renderer = GetRendererFromInstanceId(info.renderer.GetInstanceID());
        // The mapping can name a renderer that is not loaded now; it is skipped and its part of
        // the texture gets no object.
        if (renderer == nullptr)
            continue;
        AlbedoRendererObject object;
        object.instanceID = renderer->GetInstanceID();
        object.renderer = renderer;
        object.scaleOffset = EnlightenSceneMapping::GetDynamicLightmapSTInSystem(renderer, info);
        objects.push_back(object);
    }
    AlbedoRendererObject chunk;
    // A terrain chunk is not in the renderer list, so it is asked for separately by system id.
    if (GetTerrainChunkAlbedoObject(mapping, systemId, chunk))
        objects.push_back(chunk);

    const int placement = vertexControl ? kGIRenderVertexControl : 0;
    const int emission = realtime ? kGIRenderEmissiveRealtime : kGIRenderEmissiveBaked;
    auto* albedoTexels = reinterpret_cast<ColorRGBA32*>(albedoTexture);
    auto* emissiveTexels = reinterpret_cast<ColorRGBA32*>(emissiveTexture);
    // Both passes use the same size, objects and chart mask, so a texel means the same surface
    // point in both textures. Only the emissive pass depends on the realtime or baked choice. If
    // either fails, the cluster buffers are not refilled.
    if (!RenderAlbedo(width, height, objects, albedoTexels, width, height, kGIRenderAlbedo | placement, true,
                      data->chartMask) ||
        !RenderEmissive(width, height, objects, emissiveTexels, width, height, emission | placement, true,
                        data->chartMask))
        return false;
    // Emission needs the dynamic material workspace as well, because material colours set there
    // take part in the emissive buffer.
    return Enlighten::InitialiseAlbedoBufferFromTexture(data->inputWorkspace, albedoTexture, width, height,
                                                        albedoBuffer) &&
           Enlighten::InitialiseEmissiveBufferFromTexture(data->inputWorkspace, emissiveTexture, width, height,
                                                          materials, emissiveBuffer);
}

// Replaces the emission of one renderer with a flat colour, without a meta pass. The colour goes
// into the system's material workspace under the renderer's instance guid, the emissive buffer is
// rebuilt from the existing texture plus that workspace, and the system is marked pending. Albedo
// is left as it was. Returns false when nothing was marked.
bool EnlightenRuntimeManager::FastUpdateEmissive(int instanceID, const ColorRGBAf& color)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (m_UpdateManager == nullptr || settings == nullptr)
        return false;
    // Alpha is not tested because only the three colour channels are sent.
    if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b))
    {
        ErrorString(
            Format("GI: the emission colour of renderer %d is not finite; it is not sent.", instanceID).c_str());
        return false;
    }
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* info = mapping.GetRendererInformation(instanceID);
    // The system id indexes the array of systems below, so both ends of the range are checked.
    if (info == nullptr || info->systemId < 0 || info->systemId >= mapping.GetNumSystems())
        return false;
    const EnlightenSystemInformation& system = mapping.GetSystems()[static_cast<size_t>(info->systemId)];
    const Geo::GeoGuid systemGuid = Hash128ToGuid(system.inputSystemHash);
    // Only systems now loaded in the runtime can take the colour; for others there is nothing to
    // update.
    if (m_RuntimeSystems.count(systemGuid) == 0)
        return false;
    SystemCoreData* data = m_RadiosityDataManager.GetSystemData(system.radiositySystemHash);
    if (data == nullptr || data->materialData == nullptr)
        return false;
    // Comes before the buffers are fetched and rewritten, as in UpdateAlbedo.
    FlushBeforeRewritingAlbedo(systemGuid);
    uint8_t* emissiveTexture = data->GetEmissiveTextureData();
    Enlighten::EmissiveBuffer* emissiveBuffer = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* materials = data->GetDynamicMaterialWorkspace();
    int width = 0, height = 0;
    if (emissiveTexture == nullptr || emissiveBuffer == nullptr || materials == nullptr ||
        !data->GetAlbedoSize(width, height))
        return false;

    const Geo::GeoGuid instance = Hash128ToGuid(info->instanceHash);
    const size_t lookupBytes = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData);
    // Scratch memory for the call below, sized by the kit for this system's material data and
    // freed on return.
    std::vector<uint8_t> lookup(lookupBytes);
    // The material must be switched to a dynamic emissive colour before one can be set on it.
    if (!Enlighten::InitialiseMaterialEmissiveAsDynamic(data->materialData, materials, instance, lookup.data(),
                                                        lookup.size()))
        return false;
    // The kit works with linear values: a channel of 0.5 is sent as about 0.214.
    const float linear[3] = {GIGammaToLinear(color.r), GIGammaToLinear(color.g), GIGammaToLinear(color.b)};
    if (!Enlighten::SetMaterialEmissiveColour(data->materialData, materials, instance, linear) ||
        !Enlighten::InitialiseEmissiveBufferFromTexture(data->inputWorkspace, emissiveTexture, width, height, materials,
                                                        emissiveBuffer))
        return false;
    m_PendingAlbedoUpdates.insert(systemGuid);
    return true;
}

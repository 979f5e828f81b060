/*
 * Draws a list of objects with forward or vertex-lit passes. For each object it picks a subshader,
 * has its lights block built, notes it as a shadow receiver and records its suitable passes. The
 * shadow maps are then prepared from those receivers, the pass records are sorted in a job, and
 * the records are drawn in order, batching neighbours whose state is equal. Objects, lights blocks
 * and pass records are tied together by the object index, so the object list must keep its order
 * throughout. Camera renderables are drawn in between, by render queue.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/BasicShaderRenderState.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardLightsBlock.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowMap.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererProbeUtils.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
enum
{
    kRenderPathIndexVertex = 0,
    kRenderPathIndexVertexLightmapped = 1,
    kRenderPathIndexForward = 2,
};

// One object's lights block: the offset into the lights buffer, kept as an offset because the
// buffer grows while objects are prepared.
struct RenderObjectDataCold
{
    // In bytes and a multiple of 8; LightsOf divides it by 8 to index the words of the buffer.
    uint32_t lightsOffset = 0;
};

// What two neighbouring records must have in common to be drawn without setting the pass up again.
// The harmonics are not compared, since the drawing loop hands them to shCache for each object.
struct ForwardShaderRenderState
{
    BasicShaderRenderState basic;
    Prismel::Pass* pass = nullptr;
    // Points into the lights buffer, so it may be taken only once the buffer has stopped growing,
    // that is, after the last PrepareObject.
    const ForwardLightsBlock* lightsBlock = nullptr;
    // The reflection probes a base pass samples: objects lit by other probes do not batch.
    TextureID reflection[2];
    float reflectionBlend = 0.0f;

    // Blocks are compared by content, so two objects with separate blocks but the same lights can
    // still share a batch.
    bool operator==(const ForwardShaderRenderState& other) const
    {
        if (basic.IsDifferent(other.basic) || pass != other.pass)
            return false;
        if (!(reflection[0] == other.reflection[0]) || !(reflection[1] == other.reflection[1]) ||
            reflectionBlend != other.reflectionBlend)
            return false;
        const ForwardLightsBlock* a = lightsBlock;
        const ForwardLightsBlock* b = other.lightsBlock;
        // Records of the same object and pairs without a block end here.
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr)
            return false;
        if (a->mainLight != b->mainLight || a->vertexLightCount != b->vertexLightCount ||
            a->addLightCount != b->addLightCount)
            return false;
        const int n = a->addLightCount + a->vertexLightCount;
        // The vertex lights follow the additional lights directly, so one comparison covers both
        // lists. It compares pointers in order: the same lights in another order count as
        // different.
        if (n != 0 && std::memcmp(a->GetLights(), b->GetLights(), sizeof(const ActiveLight*) * n) != 0)
            return false;
        return std::fabs(a->lastAddLightFade - b->lastAddLightFade) <= 1e-6f &&
               std::fabs(a->lastVertexLightFade - b->lastVertexLightFade) <= 1e-6f;
    }
};

// Keeps the top byte of the float: the sign and the upper seven exponent bits. A bucket therefore
// spans a factor of four: 2 up to just under 8 gives 0x40, and 8 up to just under 32 gives 0x41.
// Negative values have the sign bit set and grow with their magnitude: -2 gives 0xC0 and -8 gives
// 0xC1. The coarse steps leave room for the state keys to group objects at similar distances.
uint32_t DistanceBucket(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// A missing object counts as ID 0, so records without a shader or material still have a defined
// place in the order.
int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The state keys both orders share: lightmaps, static batch (descending), shader, material,
// pass index. Negative when a goes first, 0 when they tie.
int CompareState(const RenderPassData& pa, const RenderPassData& pb, const RenderObjectData& a,
                 const RenderObjectData& b)
{
    if (a.GetLightmapIndicesWord() != b.GetLightmapIndicesWord())
        return a.GetLightmapIndicesWord() < b.GetLightmapIndicesWord() ? -1 : 1;
    // Larger indices go first, which puts objects with index 0, those outside a static batch,
    // behind the batched ones.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex ? -1 : 1;
    const int shaderA = InstanceIDOf(a.shader), shaderB = InstanceIDOf(b.shader);
    if (shaderA != shaderB)
        return shaderA < shaderB ? -1 : 1;
    const int materialA = InstanceIDOf(a.material), materialB = InstanceIDOf(b.material);
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    // Tells apart two passes of the same object, which tie on the keys before this one.
    if (pa.GetPassIndex() != pb.GetPassIndex())
        return pa.GetPassIndex() < pb.GetPassIndex() ? -1 : 1;
    return 0;
}

// Lives for one call and works through Run. It refers to the caller's context and object list,
// which must outlive it and, for the list, must not be resized meanwhile.
class ForwardShaderRenderLoop
{
public:
    ForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects)
        : m_Context(context), m_Objects(objects)
    {
    }

    void Run(bool opaque, bool disableDynamicBatching, ActiveLights& lights, bool clearFirst, int renderFlags,
             RenderLoopStats* stats);

private:
    void PrepareObject(int index, ActiveLights& lights, int currentRenderOptions, bool rgbmLightmaps);
    template<bool opaque>
    void SortPasses(JobFence& fence, bool sortByDistance);
    void PerformRendering(JobFence& sortFence, bool disableDynamicBatching, bool clearFirst, bool opaque,
                          int renderFlags, RenderLoopStats& stats);
    // Whether the object's renderer receives shadows and lies within the shadow range.
    bool ReceivesShadows(const RenderObjectData& object) const;
    void RecordShadowReceiver(const RenderObjectData& object, const Prismel::SubShader& sub, bool vertexLit,
                              const ForwardLightsBlock& lights);
    // The map of a shadow-casting light for a receiver: its shadow props and keywords are set
    // and true returned; false (nothing set) without a map texture.
    bool SetupLightShadows(const ActiveLight& light, bool screenSpace, bool soft, ShaderPassContext& context);
    void DrawRenderablesUpTo(RenderManager::Renderables::const_iterator& cursor, int queueInclusive,
                             ShaderPassContext& context);
    // Meaningful only for an object that PrepareObject gave a block; the drawing loop gets its
    // indices from pass records, which exist only for such objects. The reference is lost when
    // another block is appended.
    const ForwardLightsBlock& LightsOf(int objectIndex) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(
            m_LightsBuffer.data() + m_ColdData[static_cast<size_t>(objectIndex)].lightsOffset / sizeof(uint64_t));
    }

    RenderLoopContext& m_Context;
    dynamic_array<RenderObjectData>& m_Objects;
    // Has one entry per object at the same index as in m_Objects.
    dynamic_array<RenderObjectDataCold> m_ColdData{kMemTempAlloc};
    // Not brace-initialised: the label would convert to a first element.
    dynamic_array<uint64_t> m_LightsBuffer = dynamic_array<uint64_t>(kMemTempAlloc);
    // Sorted in place; the objects themselves do not move, so the indices stored in the records
    // stay valid.
    dynamic_array<RenderPassData> m_Passes{kMemTempAlloc};
    // The light count and ambient are set once in Run, the flags anew for each object.
    FindForwardLightsParams m_Params;
    bool m_VertexLitPath = false;
    // The scene's light-probe bits of every object's light search.
    uint8_t m_ProbeFlags = 0;
    // Shadows are looked for only on the opaque list of a camera that can do them.
    bool m_ShadowsConsidered = false;
    float m_ShadowDistance = 0.0f;
    ForwardShadowMaps m_Shadows;
    // PrepareShadowMaps returns the final value; from then on it is what a light is compared with
    // to find the main map.
    const ActiveLight* m_MainShadowLight = nullptr;
};

// The order of the steps matters: preparing the objects collects the shadow receivers and pass
// records, the shadow maps need the receivers, and the sort needs the finished records.
void ForwardShaderRenderLoop::Run(bool opaque, bool disableDynamicBatching, ActiveLights& lights, bool clearFirst,
                                  int renderFlags, RenderLoopStats* stats)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool rgbmLightmaps = caps.maxTexUnits >= 3 && caps.usesRGBMVertexLightmaps;

    const size_t count = m_Objects.size();
    m_ColdData.reserve(count);
    // An estimate of four light pointers per object. The buffer may still grow beyond it, which is
    // why blocks are remembered by offset.
    m_LightsBuffer.reserve(count * (sizeof(ForwardLightsBlock) / sizeof(uint64_t) + 4));
    m_Passes.reserve(count * 2);
    const int currentRenderOptions = GetCurrentRenderOptions();

    // Without quality settings no automatic light gets a pixel slot; lights marked important still
    // do.
    m_Params.pixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
    m_Params.ambientSH.SetZero();
    if (const LightmapSettings* lightmaps = GetLightmapSettingsPtr())
        m_ProbeFlags =
            static_cast<uint8_t>((lightmaps->HasLightProbeTetrahedra() ? kForwardLightsHasProbeTetrahedra : 0) |
                                 (lightmaps->AreLightProbesBaked() ? kForwardLightsProbesBaked : 0));
    if (const RenderSettings* settings = GetRenderSettingsPtr())
    {
        // The ambient is set up before the final probe is read from the same settings. Without
        // settings the ambient harmonics stay zero.
        settings->SetupAmbient();
        m_Params.ambientSH = settings->GetFinalAmbientProbe();
    }
    CullResults* cull = m_Context.cullResults;
    m_VertexLitPath = cull != nullptr && cull->GetRenderingPath() == kRenderPathVertex;
    m_ShadowDistance = quality != nullptr ? quality->GetShadowDistanceForRendering() : 0.0f;
    m_ShadowsConsidered = opaque && cull != nullptr && cull->shadowCullData != nullptr && m_Context.camera != nullptr &&
                          m_Context.camera->CalculateCanDoShadows();
    // On the vertex path no shadow receivers are recorded, whatever the camera could do.
    if (m_VertexLitPath)
    {
        m_Params.pixelLightCount = 0;
        m_ShadowsConsidered = false;
        m_ShadowDistance = 0.0f;
    }
    // The per-object light lists may still be being written by jobs; PrepareObject reads them, so
    // the wait has to come first.
    if (cull != nullptr)
        CompleteFenceInternal(cull->perObjectLightsFence);

    for (size_t i = 0; i < count; ++i)
        PrepareObject(static_cast<int>(i), lights, currentRenderOptions, rgbmLightmaps);
    // Must follow the loop above, because the receivers recorded there decide which maps are
    // needed.
    if (cull != nullptr)
        m_MainShadowLight = m_Shadows.PrepareShadowMaps(m_MainShadowLight, *cull, m_Context.shadowMapCache);

    JobFence sortFence;
    const bool sortByDistance = m_Context.camera != nullptr && ShouldSortOpaqueByDistance(*m_Context.camera);
    if (opaque)
        SortPasses<true>(sortFence, sortByDistance);
    else
        SortPasses<false>(sortFence, sortByDistance);

    // Takes the counts when the caller wants none, since PerformRendering needs a reference.
    RenderLoopStats localStats;
    PerformRendering(sortFence, disableDynamicBatching, clearFirst, opaque, renderFlags,
                     stats != nullptr ? *stats : localStats);
}

// Gives one object its lights block and pass records. An object that leaves early has no records,
// so it is not drawn and its offset is not used.
void ForwardShaderRenderLoop::PrepareObject(int index, ActiveLights& lights, int currentRenderOptions,
                                            bool rgbmLightmaps)
{
    RenderObjectData& object = m_Objects[static_cast<size_t>(index)];
    // A static lightmap index of 0xFFFE or 0xFFFF counts as not lightmapped.
    const bool lightmapped = object.lightmapIndices.indices[kStaticLightmap] < 0xFFFE;
    // Assigned rather than combined, so flags added for the previous object do not carry over.
    m_Params.flags = static_cast<uint8_t>((lightmapped ? kForwardLightsLightmapped : 0) | m_ProbeFlags);
    // Added before the first early return, so that even a skipped object keeps the entries lined
    // up with the object indices.
    RenderObjectDataCold& cold = m_ColdData.emplace_back();
    cold.lightsOffset = static_cast<uint32_t>(m_LightsBuffer.size() * sizeof(uint64_t));

    Prismel::IntShader* runtime = object.shader != nullptr ? object.shader->GetPrismelShader() : nullptr;
    if (runtime == nullptr)
        return;
    int subShader = object.GetSubShaderIndex();
    bool vertexLit = false;
    if (subShader == kSubShaderIndexUnset)
    {
        // A forward subshader is preferred. On the vertex path the lookup is skipped, and the -1
        // leads straight to the vertex-lit choice below.
        subShader = m_VertexLitPath ? -1 : runtime->GetSubShaderIndexForRenderPath(kRenderPathIndexForward);
        if (subShader < 0)
        {
            subShader = runtime->GetSubShaderIndexForRenderPath(lightmapped ? kRenderPathIndexVertexLightmapped
                                                                            : kRenderPathIndexVertex);
            vertexLit = true;
        }
        if (subShader < 0)
            return;
        // Stored in the object, so that a later look at it finds the subshader already chosen.
        object.SetSubShaderIndex(subShader);
    }
    if (subShader >= runtime->GetSubShaderCount())
        return;
    const Prismel::SubShader& sub = runtime->GetSubShader(subShader);
    // Without an additional-light pass no light may take a pixel slot; on an object that is not
    // lightmapped such lights go to the vertex slots or the harmonics instead.
    if (vertexLit)
        m_Params.flags |= kForwardLightsVertexLit;
    else if (!sub.GetHasForwardAddPass())
        m_Params.flags |= kForwardLightsNoAddLights;

    // The object's culled lights: its slice of the per-object list.
    const CulledLight* culled = nullptr;
    int culledCount = 0;
    CullResults* cull = m_Context.cullResults;
    if (cull != nullptr && object.node != nullptr && !cull->perObjectLightOffsets.empty())
    {
        // The node's index comes from its address, so the object's node must lie in this cull
        // result's node array.
        const size_t node = static_cast<size_t>(object.node - cull->nodes.data());
        if (node + 1 < cull->perObjectLightOffsets.size())
        {
            // Two neighbouring offsets bound a node's slice. Offsets 0, 3, 3, 5 give node 0 the
            // entries 0 to 2, node 1 none and node 2 the entries 3 and 4.
            const uint32_t begin = cull->perObjectLightOffsets[node];
            const uint32_t end = cull->perObjectLightOffsets[node + 1];
            // A range that does not fit the light list leaves the object with no culled lights
            // instead of reading past the end.
            if (begin <= end && end <= cull->perObjectLights.size())
            {
                culled = cull->perObjectLights.data() + begin;
                culledCount = static_cast<int>(end - begin);
            }
        }
    }
    // Serves objects without a node: it has no renderer, so the light search uses layer 0 and no
    // probes.
    static const VisibleNode s_NoNode;
    FindForwardLightsForObject(m_LightsBuffer, culled, culledCount, lights,
                               object.node != nullptr ? *object.node : s_NoNode, m_Params);
    // Fetched after the block is appended, since the append may have moved the buffer.
    const bool hasAddLights = LightsOf(index).addLightCount > 0;
    // ReceivesShadows also makes sure there is a node, which RecordShadowReceiver reads without a
    // check.
    if (m_ShadowsConsidered && ReceivesShadows(object))
        RecordShadowReceiver(object, sub, vertexLit, LightsOf(index));

    const int passCount = sub.GetPassCount();
    int suitable = 0;
    // Counted ahead of the records because the first of them must already say whether more follow.
    // Two are enough to know that.
    for (int j = 0; j < passCount && suitable < 2; ++j)
    {
        const Prismel::Pass* pass = sub.GetPass(j);
        if (IsPassSuitable(currentRenderOptions, pass->GetRequiredOptions(), pass->GetLightMode(), lightmapped,
                           rgbmLightmaps, vertexLit, hasAddLights))
            ++suitable;
    }
    bool first = true;
    // The pass index has eight bits in the record, so passes from 256 on are left out.
    for (int j = 0; j < passCount && j < 256; ++j)
    {
        Prismel::Pass* pass = sub.GetPass(j);
        const int type = pass->GetLightMode();
        if (!IsPassSuitable(currentRenderOptions, pass->GetRequiredOptions(), type, lightmapped, rgbmLightmaps,
                            vertexLit, hasAddLights))
            continue;
        RenderPassData& data = m_Passes.emplace_back();
        data.pass = pass;
        data.objectIndex = index;
        // The pass index fills the low byte and the pass type starts at bit 8: index 3 with type 1
        // gives 0x103 before the flags are added.
        data.data = static_cast<uint32_t>(j) | (static_cast<uint32_t>(type) << 8) |
                    (first ? static_cast<uint32_t>(kRenderPassFirst) : 0u) |
                    (suitable > 1 ? static_cast<uint32_t>(kRenderPassSeveral) : 0u);
        first = false;
    }
}

// Asked twice for an object: while preparing, to record a receiver, and while drawing, to set the
// state. Both must agree, or an object could expect shadows from a map made without it.
bool ForwardShaderRenderLoop::ReceivesShadows(const RenderObjectData& object) const
{
    const CullResults* cull = m_Context.cullResults;
    return object.node != nullptr && object.node->renderer != nullptr && object.node->renderer->GetReceiveShadows() &&
           cull != nullptr && cull->shadowCullData != nullptr &&
           IsObjectWithinShadowRange(*cull->shadowCullData, object.node->transformInfo.worldAABB);
}

// Adds the object's bounds to the shadow maps it will need. The main light is recorded for
// vertex-lit objects too; additional lights need a subshader with full forward shadows.
void ForwardShaderRenderLoop::RecordShadowReceiver(const RenderObjectData& object, const Prismel::SubShader& sub,
                                                   bool vertexLit, const ForwardLightsBlock& lights)
{
    const AABB& bounds = object.node->transformInfo.worldAABB;
    if (lights.mainLight != nullptr)
        m_Shadows.AddMainLightReceiver(*lights.mainLight, bounds, m_Context.worldToCamera, m_ShadowDistance,
                                       m_MainShadowLight);
    if (vertexLit || !sub.GetSupportsFullForwardShadows())
        return;
    const ActiveLight* const* add = lights.GetLights();
    for (int l = 0; l < lights.addLightCount; ++l)
    {
        const ActiveLight* light = add[l];
        // The main shadow light is left out here because its map is handled apart from the
        // additional ones.
        if (light != nullptr && light != m_MainShadowLight && LightCastsShadows(*light) && light->shadowsVisible)
            PutAdditionalShadowLight(bounds, *light, m_Context.worldToCamera, m_ShadowDistance,
                                     m_Shadows.additionalShadowMaps);
    }
}

// Needs the maps to have been rendered. After a true result the caller has to reset the shadow
// keywords, or later passes would be set up with them as well.
bool ForwardShaderRenderLoop::SetupLightShadows(const ActiveLight& light, bool screenSpace, bool soft,
                                                ShaderPassContext& context)
{
    const ForwardShadowMap* map = m_Shadows.FindShadowMap(&light, m_MainShadowLight);
    if (map == nullptr || map->texture == nullptr || light.light == nullptr || m_Context.camera == nullptr)
        return false;
    m_Shadows.SetLightShadowProps(*m_Context.camera, *light.light, map->texture, map->shadowMatrix, context);
    SetShadowsKeywords(context, light.light->m_Type, light.light->m_Shadows.m_Type, screenSpace, soft);
    return true;
}

// Only starts the sort. Until the fence is completed the records must not be read or changed, and
// the object array the sorter points to must stay in place.
template<bool opaque>
void ForwardShaderRenderLoop::SortPasses(JobFence& fence, bool sortByDistance)
{
    RenderObjectSorter<opaque> sorter;
    sorter.objects = m_Objects.data();
    sorter.sortByDistance = sortByDistance;
    SortRecordsMT(fence, m_Passes.data(), static_cast<int>(m_Passes.size()), sorter);
}

// Moves the caller's cursor forward, so a renderable drawn here is not drawn again by a later
// call. The caller has to check for cull results, which are dereferenced here.
void ForwardShaderRenderLoop::DrawRenderablesUpTo(RenderManager::Renderables::const_iterator& cursor,
                                                  int queueInclusive, ShaderPassContext& context)
{
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    for (; cursor != renderables.end() && cursor->first <= queueInclusive; ++cursor)
        cursor->second->RenderRenderable(*m_Context.cullResults, context);
}

// Renders the shadow maps, then draws the sorted records and the renderables between them. The
// shadow keywords are off again at the end and the scissor is put back as it was found.
void ForwardShaderRenderLoop::PerformRendering(JobFence& sortFence, bool disableDynamicBatching, bool clearFirst,
                                               bool opaque, int renderFlags, RenderLoopStats& stats)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    Camera* camera = m_Context.camera;
    SetNoShadowsKeywords(context);
    RectInt scissor;
    // Remembered because the additional lights set and disable the scissor below.
    const bool scissorWasOn = device.IsScissorEnabled();
    if (scissorWasOn)
        device.GetScissorRect(scissor);
    const bool softShadows = GetSoftShadowsEnabled();

    // Receivers fade their shadows out towards the camera's shadow distance, measured from
    // the view plane.
    const bool shadowsInPlay = m_MainShadowLight != nullptr || !m_Shadows.additionalShadowMaps.empty();
    const float fadeDistance = camera != nullptr ? camera->CalculateShadowDistance() : 0.0f;
    m_Shadows.shadowFadeCenter = fadeDistance;
    m_Shadows.shadowFadeType = fadeDistance;
    const Vector3f center = m_Context.cameraPosition;
    SetBuiltinVector(device, "orvane_ShadowFadeCenterAndType", Vector4f(center.x, center.y, center.z, 0.0f));
    if (camera != nullptr)
    {
        m_Shadows.RenderShadowMaps(*camera, m_Context.worldToCamera, m_Context.shadowMapCache, softShadows, context);
        // Drawing the maps uses the same device, so the camera is set up again before the objects,
        // though only if some shadow light was found.
        if (shadowsInPlay)
        {
            camera->SetupRender(context, renderFlags | 2);
            SetNoShadowsKeywords(context);
        }
    }

    // Without a scene's settings objects draw as unlightmapped, with the settings' defaults.
    static const LightmapSettings s_NoLightmaps(kMemBaseObject, kCreateObjectDefault);
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const LightmapSettings& lightmaps = lightmapSettings != nullptr ? *lightmapSettings : s_NoLightmaps;
    SetupLightmaps(lightmaps, context);
    device.SetViewMatrix(m_Context.worldToCamera);
    if (clearFirst && camera != nullptr)
        camera->ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
    // A plug-in event may destroy the camera: the objects are still drawn, nothing of it is read.
    if (camera != nullptr && !camera->ExecuteCommandBuffers(opaque ? 10 : 16, context))
        camera = nullptr;

    // The loop below reads the records, so the sort must be done by now. Waiting here rather than
    // earlier lets it run alongside the shadow maps and the clear.
    CompleteFenceInternal(sortFence);
    BatchRenderer batch(stats);
    batch.SetAllowDynamicBatching(!disableDynamicBatching);
    // The caches are built on batch, so they have to be declared after it and are destroyed before
    // it.
    SHConstantCache shCache(batch, stats);
    LightmapSTCache lightmapCache(batch, stats);

    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    // Starts at the first renderable whose queue is not below queueStart.
    RenderManager::Renderables::const_iterator cursor = renderables.lower_bound(m_Context.queueStart);
    const bool drawRenderables = !m_Context.skipCameraRenderables && m_Context.cullResults != nullptr;
    int currentQueue = m_Context.queueStart;

    // Base passes sample the renderer's reflection probes, or the default reflection.
    const ReflectionProbes* reflectionProbes = GetReflectionProbesPtr();
    const ReflectionSample defaultReflection =
        reflectionProbes != nullptr ? reflectionProbes->GetDefaultSample() : ReflectionSample();

    ForwardShaderRenderState previous;
    bool havePrevious = false;
    // Kept across iterations: a record that shares the previous state is added with the channels
    // of the last pass set.
    const ChannelAssigns* channels = nullptr;

    for (const RenderPassData& passData : m_Passes)
    {
        RenderObjectData& object = m_Objects[static_cast<size_t>(passData.objectIndex)];
        // With queueStart 2000 and objects in 2000 and 2450, the first object of 2450 triggers
        // this once: renderables up to and including 2450 are drawn after the objects of 2000 and
        // before those of 2450. The flush comes first so that objects already batched keep their
        // place in that order.
        if (object.renderQueue > currentQueue)
        {
            batch.Flush();
            if (drawRenderables)
                DrawRenderablesUpTo(cursor, object.renderQueue, context);
            currentQueue = object.renderQueue;
        }
        const ForwardLightsBlock& lights = LightsOf(passData.objectIndex);
        ForwardShaderRenderState state;
        state.basic.Init(object);
        // Stays 0 when no shadow light was found, which saves the range test and lets objects
        // batch regardless of shadows.
        state.basic.receivesShadows = shadowsInPlay && ReceivesShadows(object) ? 1 : 0;
        state.pass = passData.pass;
        state.lightsBlock = &lights;
        BaseRenderer* renderer = object.node != nullptr ? object.node->renderer : nullptr;
        if (renderer == nullptr)
            continue;

        const int passType = passData.GetPassType();
        ReflectionSample reflection;
        // Other pass types keep the empty reflection in their state, so probes do not split their
        // batches.
        const bool bindsReflection = passType == Prismel::kPassForwardBase && reflectionProbes != nullptr;
        if (bindsReflection)
        {
            GetReflectionSample(*renderer, object.node->transformInfo.worldAABB, defaultReflection, reflection);
            state.reflection[0] = reflection.probes[0].texture;
            state.reflection[1] = reflection.probes[1].texture;
            state.reflectionBlend = reflection.blend;
        }
        // Concerns only objects outside a static batch, which would otherwise be merged
        // dynamically.
        const bool forceUnbatched =
            object.staticBatchIndex == 0 && (disableDynamicBatching || passData.HasSeveralPasses());
        bool applyPass = false;
        // An additional-light record always goes this way, even right after an equal one, because
        // its pass is set anew for each light.
        if (passType == Prismel::kPassForwardAdd || !havePrevious || !(state == previous))
        {
            batch.Flush();
            previous = state;
            havePrevious = true;
            SetupLODFade(device, context, state.basic.lodFade);
            SetupOddNegativeScale(device, object.GetOddNegativeScale());
            applyPass = true;
        }
        else if (forceUnbatched || Shader::ShaderDisablesBatching(object.shader, state.basic.lodFade))
        {
            batch.Flush();
        }

        lightmapCache.Apply(*renderer, object.staticBatchIndex);
        // Passes other than the base pass get neutral harmonics, so the ambient and the lights
        // folded into them are not added a second time.
        shCache.Set(passType == Prismel::kPassForwardBase ? lights.sh : shCache.GetNeutral());

        const TransformInfo& transform = object.node->transformInfo;
        if (passType == Prismel::kPassForwardAdd)
        {
            // One draw per additional light, with its values, keyword and texture, and its
            // shadows from the maps of this call.
            const ActiveLight* const* add = lights.GetLights();
            for (int l = 0; l < lights.addLightCount; ++l)
            {
                const ActiveLight* light = add[l];
                const bool local =
                    light != nullptr && light->light != nullptr && light->light->m_Type != kLightDirectional;
                if (light == nullptr || light->light == nullptr)
                    continue;
                // Limits the draw to the part of the screen the light reaches. A directional light
                // reaches everywhere and goes without.
                if (local)
                    SetLightScissorRect(light->screenRect, device.GetViewport(), false, device);
                // The last automatic light may be cross-faded with its per-vertex copy.
                const float blend = l == lights.addLightCount - 1 ? lights.lastAddLightFade : 1.0f;
                SetupForwardAddLight(*light->light, blend, context);
                bool shadowed = false;
                if (state.basic.receivesShadows != 0 && light != nullptr && LightCastsShadows(*light))
                    shadowed =
                        SetupLightShadows(*light, light->light->m_Type == kLightDirectional, softShadows, context);
                // Comes after the light and shadow setup, so that the pass is set with this
                // light's keywords and values.
                channels = object.material->SetPassFast(passData.pass, context, object.shader, passData.GetPassIndex());
                // Drawn at once instead of batched, because the next light replaces the values
                // this draw depends on.
                batch.RenderSingle(*renderer, transform, object.subsetIndex, channels);
                // Otherwise the next light without shadows would still be set up with this one's
                // keywords.
                if (shadowed)
                    SetNoShadowsKeywords(context);
                if (local)
                    device.DisableScissor();
            }
            // The pass and light values now belong to the last additional light, so the next
            // record must set up its own state whatever it is.
            havePrevious = false;
            continue;
        }
        // Runs only when the state changed; records that share it rely on what was set for the
        // first of them.
        if (applyPass)
        {
            if (passType == Prismel::kPassVertex || passType == Prismel::kPassVertexLM ||
                passType == Prismel::kPassVertexLMRGBM)
            {
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupObjectLightmaps(lightmaps, object.lightmapIndices, context);
                SetupVertexLights(lights.vertexLightCount, lights.GetVertexLights(), context);
            }
            if (passType == Prismel::kPassForwardBase)
            {
                SetupForwardBaseLights(lights, context);
                SetupObjectLightmaps(lightmaps, object.lightmapIndices, context);
            }
            if (passType == Prismel::kPassAlways)
            {
                // Sets zero vertex lights, so this pass does not see those of an earlier object.
                SetupVertexLightShaderParams(0, nullptr, context);
                SetupObjectLightmaps(lightmaps, object.lightmapIndices, context);
            }
            if (bindsReflection)
                SetReflectionProbeShaderParams(device, reflection);
            if (passType == Prismel::kPassForwardBase && state.basic.receivesShadows != 0 &&
                lights.mainLight != nullptr && LightCastsShadows(*lights.mainLight))
            {
                // The main shadow light's map is collected on screen; another light's is not.
                const bool isMain = lights.mainLight == m_MainShadowLight;
                SetupLightShadows(*lights.mainLight, isMain || lights.mainLight->light->m_Type == kLightDirectional,
                                  softShadows, context);
            }
            // Set last, once the lights, lightmaps, reflection and shadow keywords for it are in
            // place.
            channels = object.material->SetPassFast(passData.pass, context, object.shader, passData.GetPassIndex());
        }
        // When setting the pass gave no channels, this object and those sharing its state are
        // skipped.
        if (channels != nullptr)
            batch.Add(*renderer, transform, object.subsetIndex, channels);
        // The pass is already set, so the keywords can go back while its batch is still open.
        if (passType == Prismel::kPassForwardBase && applyPass)
            SetNoShadowsKeywords(context);
    }
    // Draws what is still collected, before the keywords and the scissor change under it.
    batch.Flush();
    SetNoShadowsKeywords(context);
    if (scissorWasOn)
        device.SetScissorRect(scissor);
    else
        device.DisableScissor();
    if (drawRenderables)
    {
        while (cursor != renderables.end() && cursor->first < m_Context.queueStart)
            ++cursor;
        // Draws the renderables left over after the last object, or the whole range when there
        // were no objects. Here the end of the range is exclusive, unlike in DrawRenderablesUpTo.
        for (; cursor != renderables.end() && cursor->first < m_Context.queueEnd; ++cursor)
            cursor->second->RenderRenderable(*m_Context.cullResults, context);
    }
    // Renderables can run their own drawing code, so the view matrix is set again before the
    // command buffers that follow.
    device.SetViewMatrix(m_Context.worldToCamera);
    if (camera != nullptr && !camera->ExecuteCommandBuffers(opaque ? 11 : 17, context))
        camera = nullptr;
    // Released only now, because the draws above sample the shadow maps.
    m_Shadows.ReleaseStereoTextures();
    m_Shadows.CleanupShadowJobHeaders();
}
} // namespace

// Opaque order. After the sorting key and queue, the first passes of all objects go before the
// later ones; then come the coarse distance, the state keys that make batches long, and the exact
// distance.
template<>
bool RenderObjectSorter<true>::operator()(const RenderPassData& pa, const RenderPassData& pb) const
{
    const RenderObjectData& a = objects[pa.objectIndex];
    const RenderObjectData& b = objects[pb.objectIndex];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    if (pa.IsFirstPass() != pb.IsFirstPass())
        return pa.IsFirstPass();
    if (sortByDistance)
    {
        const uint32_t da = DistanceBucket(a.distance), db = DistanceBucket(b.distance);
        if (da != db)
            return da < db;
    }
    if (const int state = CompareState(pa, pb, a, b))
        return state < 0;
    // The larger value goes first. For negative distances this matches the bucket order, where
    // values closer to zero also lead.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.distanceSortPriority != b.distanceSortPriority)
        return a.distanceSortPriority > b.distanceSortPriority;
    // The last key makes the order the same on each run; no two records tie, as passes of one
    // object already differ by pass index.
    return pa.objectIndex < pb.objectIndex;
}

// Transparent order. The exact distance comes right after the queue, smaller values first, because
// blending depends on the drawing order; the state keys decide only among objects at the same
// distance and slot.
template<>
bool RenderObjectSorter<false>::operator()(const RenderPassData& pa, const RenderPassData& pb) const
{
    const RenderObjectData& a = objects[pa.objectIndex];
    const RenderObjectData& b = objects[pb.objectIndex];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.distanceSortPriority != b.distanceSortPriority)
        return a.distanceSortPriority < b.distanceSortPriority;
    // Compared unsigned, so a slot of -1 would become 65535 and go last.
    const uint16_t slotA = static_cast<uint16_t>(a.materialSlot), slotB = static_cast<uint16_t>(b.materialSlot);
    if (slotA != slotB)
        return slotA < slotB;
    if (pa.IsFirstPass() != pb.IsFirstPass())
        return pa.IsFirstPass();
    if (const int state = CompareState(pa, pb, a, b))
        return state < 0;
    return pa.objectIndex < pb.objectIndex;
}

// Decides whether a pass is recorded for an object. PrepareObject calls it once to count and once
// to record, so its answer must depend on nothing but the arguments.
bool IsPassSuitable(int currentRenderOptions, int passRenderOptions, int passType, bool lightmapped, bool rgbmLightmaps,
                    bool vertexLit, bool hasAddLights)
{
    // All options the pass requires must be on. Required 3 with current 5 leaves 1 and fails; a
    // pass that requires nothing passes.
    if ((passRenderOptions & currentRenderOptions) != passRenderOptions)
        return false;
    // For a given object at most one of the three vertex pass types fits, depending on its
    // lightmap and the lightmap encoding in use.
    if (vertexLit)
    {
        switch (passType)
        {
        case Prismel::kPassAlways:
            return true;
        case Prismel::kPassVertex:
            return !lightmapped;
        case Prismel::kPassVertexLM:
            return lightmapped && !rgbmLightmaps;
        case Prismel::kPassVertexLMRGBM:
            return lightmapped && rgbmLightmaps;
        default:
            return false;
        }
    }
    switch (passType)
    {
    case Prismel::kPassAlways:
    case Prismel::kPassForwardBase:
        return true;
    case Prismel::kPassForwardAdd:
        // Without additional lights the pass would have nothing to draw, so no record is made.
        return hasAddLights;
    default:
        return false;
    }
}

// Mode 1 turns distance sorting on, mode 0 leaves it to the graphics capabilities, and other modes
// turn it off.
bool ShouldSortOpaqueByDistance(const Camera& camera)
{
    const int mode = camera.GetOpaqueSortMode();
    if (mode == 1)
        return true;
    return mode == 0 && !GetGraphicsCaps().hasNoDefaultOpaqueDistanceSort;
}

// Builds a fresh loop for each call, so lights blocks, pass records and shadow maps do not carry
// over from the opaque to the transparent list.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, ActiveLights& lights, bool clearFirst, int renderFlags,
                               RenderLoopStats* stats)
{
    ForwardShaderRenderLoop loop(context, objects);
    loop.Run(opaque, disableDynamicBatching, lights, clearFirst, renderFlags, stats);
}

#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingUtils.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int kMinNodesPerCullingJob = 256;
constexpr int kMinIndicesPerPrepareJob = 500;
constexpr int kMaxRangesPerList = 16;

// ---- Dynamic culling ----

struct DynamicCullingJobData
{
    const SceneCullingParameters* parameters;
    // The occlusion query's buffer, or null when list 0 is culled by planes.
    Umbra::OcclusionBuffer* occlusionBuffer;
    RendererCullData list;
    const bool* useOcclusionCulling;
    int listIndex;
    IndexList* output;
    BlockRange ranges[kMaxRangesPerList];
    int rangeCount;
};

bool SkipsPlaneCulling(const DynamicCullingJobData& data)
{
    // Under occlusion culling list 0's visible set comes from the occlusion query.
    return data.listIndex == kStaticRenderers && *data.useOcclusionCulling;
}

void CullDynamicObjectsJob(void* userData, unsigned index)
{
    DynamicCullingJobData& data = *static_cast<DynamicCullingJobData*>(userData);
    if (SkipsPlaneCulling(data))
        return;
    BlockRange& range = data.ranges[index];
    // This range's own slice: no other job writes it.
    IndexList slice;
    slice.indices = data.output->indices + range.startIndex;
    slice.reservedSize = range.rangeSize;
    const SceneCullingParameters& parameters = *data.parameters;
    // A failed static query clears the flag before any of these jobs runs: the planes decide.
    IUmbra* umbra = GetIUmbra();
    if (*data.useOcclusionCulling && data.occlusionBuffer != nullptr && umbra != nullptr)
    {
        ProcessIndexListIsNodeVisibleStep1(parameters, data.list.nodes, range.startIndex,
                                           range.startIndex + range.rangeSize, slice);
        umbra->CullDynamicObjectsUmbra(data.list.bounds, data.occlusionBuffer, slice);
        ProcessIndexListIsNodeVisibleStep2(parameters, data.list.nodes, data.list.bounds, slice);
        ApplyCustomCullCallback(parameters, data.list.nodes, data.list.bounds, slice);
        range.rangeSize = slice.size;
        return;
    }
    // The fast test and the planes in one walk over the range: the same survivors as the two
    // passes, without writing every index first.
    int count = 0;
    for (int i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        if (IsNodeVisibleFast(data.list.nodes[i], parameters) &&
            IntersectAABBPlaneBoundsOptimized(data.list.bounds[i], parameters.optimizedPlanes,
                                              parameters.optimizedPlaneCount))
            slice.indices[count++] = i;
    slice.size = count;
    ProcessIndexListIsNodeVisibleStep2(parameters, data.list.nodes, data.list.bounds, slice);
    ApplyCustomCullCallback(parameters, data.list.nodes, data.list.bounds, slice);
    range.rangeSize = slice.size;
}

void CullDynamicSceneCombineJob(void* userData)
{
    DynamicCullingJobData* data = static_cast<DynamicCullingJobData*>(userData);
    IndexList& output = *data->output;
    if (SkipsPlaneCulling(*data))
    {
        // The occlusion data names objects by index: one it does not have is dropped, never read.
        int kept = 0;
        for (int i = 0; i < output.size; ++i)
            if (output.indices[i] >= 0 && output.indices[i] < data->list.rendererCount)
                output.indices[kept++] = output.indices[i];
        output.size = kept;
        ProcessIndexListIsNodeVisibleInOut(*data->parameters, data->list.nodes, data->list.bounds, output);
    }
    else
    {
        PackRangeSlices(output, data->ranges, data->rangeCount);
    }
    ORVANE_DELETE(data, kMemTempJobAlloc);
}

// ---- Static occlusion query ----

constexpr int kMaxStaticQueryJobs = 6;

struct StaticCullingJobData
{
    const SceneCullingParameters* parameters;
    CullingOutput* output;
    Umbra::Visibility* visibilities[kMaxStaticQueryJobs];
    bool failed[kMaxStaticQueryJobs];
    int jobCount;
};

void CullStaticSceneJob(void* userData, unsigned index)
{
    StaticCullingJobData& data = *static_cast<StaticCullingJobData*>(userData);
    data.failed[index] =
        GetIUmbra()->QueryPortalVisibility(data.visibilities[index], data.parameters, data.parameters->portalQueryFlags,
                                           static_cast<int>(index), data.jobCount);
}

void CullStaticSceneCombineJob(void* userData)
{
    StaticCullingJobData* data = static_cast<StaticCullingJobData*>(userData);
    IUmbra* umbra = GetIUmbra();
    CullingOutput& output = *data->output;
    for (int j = 0; j < data->jobCount; ++j)
        if (data->failed[j])
            output.useOcclusionCulling = false;
    if (output.useOcclusionCulling)
        umbra->RemoveDuplicatesFromMultipleIndexLists(output,
                                                      static_cast<const Umbra::Tome*>(data->parameters->occlusionTome),
                                                      data->visibilities, data->jobCount);
    for (int j = 1; j < data->jobCount; ++j)
        umbra->FreeVisibility(data->visibilities[j], true, kMemTempJobAlloc);
    ORVANE_DELETE(data, kMemTempJobAlloc);
}

// ---- Scene-node preparation ----

struct PrepareSceneNodesJobData
{
    CullResults* results;
    const SceneNode* nodes[kVisibleListCount];
    bool typeHasCallback[kGlobalCallbackRendererTypeCount];
};

} // namespace

float CalculateLODFade(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (node.lodMask == 0 || parameters.lodDataArrays == nullptr)
        return kLODFadeDisabled;
    const LODDataArray& lod = parameters.lodDataArrays[node.lodGroupManagerIndex];
    if (lod.activeLODMask == nullptr || node.lodGroupIndex >= lod.groupCount)
        return kLODFadeDisabled;
    return LODGroupManager::CalculateLODFade(node.lodGroupIndex, node.lodMask, lod.activeLODMask, lod.lodFade);
}

namespace
{

// Fills the visible nodes of every list, then gathers the renderers wanting the pre-render
// message or a per-type callback in list order, then visible-list order. One job, after
// dynamic culling: the node array is sized here, once, before anything points into it.
void PrepareSceneNodesFrom(const PrepareSceneNodesJobData* data)
{
    CullResults& results = *data->results;
    const CullingOutput& output = results.sceneCullingOutput;
    size_t total = 0;
    for (const IndexList& list : output.visible)
        total += static_cast<size_t>(list.size);
    results.nodes.resize_initialized(total);

    size_t offset = 0;
    for (int l = 0; l < kVisibleListCount; ++l)
    {
        const IndexList& visible = output.visible[l];
        const SceneNode* nodes = data->nodes[l];
        for (int k = 0; k < visible.size; ++k)
        {
            const SceneNode& node = nodes[visible.indices[k]];
            VisibleNode& out = results.nodes[offset + static_cast<size_t>(k)];
            out.renderer = node.renderer;
            out.lodFade = CalculateLODFade(node, results.sceneCullParameters);
            if (node.needsCullCallback)
                results.needsCullCallbackRenderers.push_back(node.renderer);
            const uint8_t type = node.renderer->GetRendererType();
            if (type < kGlobalCallbackRendererTypeCount && data->typeHasCallback[type])
                results.visibleByRendererType[type].push_back(node.renderer);
        }
        offset += static_cast<size_t>(visible.size);
    }
}

void PrepareSceneNodesJob(void* userData)
{
    PrepareSceneNodesJobData* data = static_cast<PrepareSceneNodesJobData*>(userData);
    PrepareSceneNodesFrom(data);
    ORVANE_DELETE(data, kMemTempJobAlloc);
}
} // namespace

void CullStaticSceneWithUmbra(JobFence& fence, const SceneCullingParameters& parameters, CullingOutput& output)
{
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr || parameters.occlusionTome == nullptr || output.occlusionVisibility == nullptr)
    {
        output.useOcclusionCulling = false;
        return;
    }
    // Too few workers to share the query, and the debug view draws from one query only.
    const bool oneJob = GetJobQueueThreadCount() < 3 || parameters.occlusionDebugRenderer != nullptr;
    StaticCullingJobData* data = ORVANE_NEW_ALIGNED(StaticCullingJobData, kMemTempJobAlloc, 16);
    data->parameters = &parameters;
    data->output = &output;
    data->jobCount = oneJob ? 1 : kMaxStaticQueryJobs;
    data->visibilities[0] = static_cast<Umbra::Visibility*>(output.occlusionVisibility);
    const Umbra::Tome* tome = static_cast<const Umbra::Tome*>(parameters.occlusionTome);
    for (int j = 0; j < kMaxStaticQueryJobs; ++j)
    {
        data->failed[j] = false;
        if (j > 0)
            data->visibilities[j] =
                j < data->jobCount ? umbra->AllocateVisibility(tome, nullptr, kMemTempJobAlloc) : nullptr;
    }
    ScheduleJobForEachInternal(fence, &CullStaticSceneJob, data, data->jobCount, &CullStaticSceneCombineJob,
                               kHighJobPriority);
}

int CountListsWithValidRendererCount(const RendererCullData* lists)
{
    int count = 0;
    for (int i = 0; i < kVisibleListCount; ++i)
        if (lists[i].rendererCount != 0)
            ++count;
    return count;
}

void CullDynamicScene(JobFence& done, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                      CullingOutput& output)
{
    // Whether the static query was started: the flag itself may be cleared meanwhile by a
    // failing query job, so only the jobs read it, after the occlusion fence.
    const bool occlusionQueried = output.occlusionVisibility != nullptr && parameters.occlusionTome != nullptr;
    BeginJobSet(done, CountListsWithValidRendererCount(parameters.renderers));
    for (int l = 0; l < kVisibleListCount; ++l)
    {
        const RendererCullData& list = parameters.renderers[l];
        if (list.rendererCount == 0)
            continue;
        DynamicCullingJobData* data = ORVANE_NEW_ALIGNED(DynamicCullingJobData, kMemTempJobAlloc, 16);
        data->parameters = &parameters;
        data->occlusionBuffer = occlusionQueried && GetIUmbra() != nullptr
                                    ? GetIUmbra()->GetUmbraVisibilityOutputBuffer(
                                          static_cast<Umbra::Visibility*>(output.occlusionVisibility))
                                    : nullptr;
        data->list = list;
        data->useOcclusionCulling = &output.useOcclusionCulling;
        data->listIndex = l;
        data->output = &output.visible[l];
        // The static query writes list 0 itself, possibly already done by now.
        if (l != kStaticRenderers || !occlusionQueried)
            data->output->size = 0;
        if (l == kStaticRenderers && occlusionQueried)
        {
            data->ranges[0] = BlockRange{0, list.rendererCount, 1};
            data->rangeCount = 1;
        }
        else
        {
            data->rangeCount =
                ConfigureBlockRangesWithMinIndicesPerJob(data->ranges, list.rendererCount, kMinNodesPerCullingJob);
        }
        ScheduleJobForEachJobSetInternal(done, &CullDynamicObjectsJob, data, data->rangeCount, dependsOn,
                                         &CullDynamicSceneCombineJob, kNormalJobPriority);
    }
    EndJobSet(done);
}

void PrepareSceneNodes(CullResults* results)
{
    PrepareSceneNodesJobData local;
    local.results = results;
    for (int l = 0; l < kVisibleListCount; ++l)
        local.nodes[l] = results->sceneCullParameters.renderers[l].nodes;
    auto readCallbacks = [&local]
    {
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        for (int t = 0; t < kGlobalCallbackRendererTypeCount; ++t)
            local.typeHasCallback[t] = callbacks.afterCullingOfRendererType[t].GetNumRegistered() != 0;
    };
    if (GetJobQueueThreadCount() == 0)
    {
        // Without workers this thread would run the job itself at its fence: it runs now,
        // once the culling it reads is done, without a queue entry or a record on the job heap.
        // With nothing visible there is no node to fill and no renderer to call back for.
        CompleteFenceInternal(results->dynamicCullingFence);
        bool anyVisible = false;
        for (const IndexList& list : results->sceneCullingOutput.visible)
            anyVisible |= list.size > 0;
        if (!anyVisible)
        {
            results->nodes.resize_initialized(0);
            return;
        }
        readCallbacks();
        PrepareSceneNodesFrom(&local);
        return;
    }
    readCallbacks();
    PrepareSceneNodesJobData* data = ORVANE_NEW_ALIGNED(PrepareSceneNodesJobData, kMemTempJobAlloc, 16);
    *data = local;
    ScheduleJobDependsInternal(results->prepareSceneNodesFence, &PrepareSceneNodesJob, data,
                               results->dynamicCullingFence);
}

namespace
{
void ForgetRenderer(dynamic_array<BaseRenderer*>& list, const BaseRenderer* gone)
{
    size_t kept = 0;
    for (BaseRenderer* renderer : list)
        if (renderer != gone)
            list[kept++] = renderer;
    list.resize_uninitialized(kept);
}

// The renderers that left the scene from the first held-back removal on.
void MarkRemovedRenderersDead(const Orvane::RendererScene& scene, size_t first, CullResults& results)
{
    for (size_t r = first; r < scene.GetPendingRemovalCount(); ++r)
    {
        const BaseRenderer* gone = scene.GetPendingRemovalRenderer(r);
        if (gone == nullptr)
            continue;
        for (BaseRenderer*& renderer : results.needsCullCallbackRenderers)
            if (renderer == gone)
                renderer = nullptr;
        for (VisibleNode& node : results.nodes)
            if (node.renderer == gone)
                node.renderer = nullptr;
        for (dynamic_array<BaseRenderer*>& list : results.visibleByRendererType)
            ForgetRenderer(list, gone);
    }
}
} // namespace

void InvokeOnWillRenderObject(CullResults& results)
{
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    scene.SetPreventAddRemoveRenderer(true);
    size_t removals = scene.GetPendingRemovalCount();
    dynamic_array<BaseRenderer*>& renderers = results.needsCullCallbackRenderers;
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        if (renderers[i] == nullptr)
            continue;
        renderers[i]->SendWillRenderObjectMessage();
        if (scene.GetPendingRemovalCount() == removals)
            continue;
        MarkRemovedRenderersDead(scene, removals, results);
        removals = scene.GetPendingRemovalCount();
    }
    scene.SetPreventAddRemoveRenderer(false);
}

void CullScene(SceneCullingParameters& parameters, const Camera* camera, CullResults& results)
{
    CullDynamicScene(results.dynamicCullingFence, results.occlusionCullingFence, parameters,
                     results.sceneCullingOutput);
    PrepareSceneNodes(&results);
    if (parameters.cullLights && results.shadowCullData != nullptr)
        CullLights(parameters, results);
    if (results.dynamicCullingFence.IsSet())
        CompleteFenceInternal(results.dynamicCullingFence);

    GlobalCallbacks::Get().afterCullingOutputReady.Invoke(
        static_cast<const IndexList*>(results.sceneCullingOutput.visible),
        static_cast<const RendererCullData*>(parameters.renderers));

    if (results.prepareSceneNodesFence.IsSet())
        CompleteFenceInternal(results.prepareSceneNodesFence);
    // The messages run scripts, which may destroy renderers the caster jobs still read.
    if (!results.needsCullCallbackRenderers.empty())
        SyncFenceCullResults(results);
    InvokeOnWillRenderObject(results);

    for (int t = 0; t < kGlobalCallbackRendererTypeCount; ++t)
    {
        dynamic_array<BaseRenderer*>& list = results.visibleByRendererType[t];
        if (!list.empty())
            GlobalCallbacks::Get().afterCullingOfRendererType[t].Invoke(list.data(), list.size(), camera);
    }

    for (VisibleNode& node : results.nodes)
        if (node.renderer != nullptr)
            node.transformInfo = node.renderer->GetTransformInfo();

    if (parameters.cullLights)
        CullAllPerObjectLights(results.perObjectLightsFence, parameters.renderingPath, results.nodes,
                               results.activeLights, results.perObjectLights, results.perObjectLightOffsets);
}

void FindShadowCastingLights(ActiveLights& lights, dynamic_array<ShadowedLight, 16>& shadowed, int first, int end)
{
    for (int i = first; i < end; ++i)
    {
        ActiveLight& light = lights.lights[i];
        light.shadowedLight = nullptr;
        if (!light.shadowsVisible || !light.isOnScreen || light.light->m_Shadows.m_Type == kShadowNone)
            continue;
        // Room was reserved for every light: the records never move.
        if (shadowed.size() == shadowed.capacity())
            continue;
        shadowed.emplace_back();
        shadowed.back().lightIndex = i;
        light.shadowedLight = &shadowed.back();
    }
}

namespace
{
// A thread's light-culling lists, kept from one cull to the next: every camera culls each
// frame, and taking and giving back the same blocks every time costs more than the cull of a
// few lights itself. A cull nested in another on one thread uses lists of its own.
struct LightCullLists
{
    // The directional candidates, the local ones, then the local ones' shadow flags.
    std::vector<SharedLightData*> candidates;
    // The local lights' visible list, then their off-screen list.
    std::vector<int> indices;
    // Each local candidate's screen rectangle, on-screen flag and fade.
    std::vector<LocalLightCullSlot> slots;
    bool inUse = false;
};
thread_local LightCullLists t_LightCullLists;

class LightCullListsScope
{
public:
    LightCullListsScope() : m_Lists(t_LightCullLists.inUse ? m_Nested : t_LightCullLists) { m_Lists.inUse = true; }
    ~LightCullListsScope() { m_Lists.inUse = false; }
    LightCullListsScope(const LightCullListsScope&) = delete;
    LightCullListsScope& operator=(const LightCullListsScope&) = delete;
    LightCullLists& operator*() { return m_Lists; }

private:
    LightCullLists m_Nested;
    LightCullLists& m_Lists;
};
} // namespace

void CullLights(const SceneCullingParameters& parameters, CullResults& results)
{
    ActiveLights& active = results.activeLights;
    const size_t lightCount = GetLightManager().GetLightCount();
    if (lightCount == 0)
    {
        active.hasMainLight = false;
        active.anyDirectionalCastsShadows = false;
        return;
    }
    const ShadowCullData& cullData = *results.shadowCullData;
    ReserveActiveLightBounds(active, lightCount);
    // One block for the candidate lists, each with room for every light: the directional
    // lights, the local ones, then the local ones' shadow flags.
    LightCullListsScope scope;
    LightCullLists& lists = *scope;
    const size_t candidateSlots =
        2 * lightCount + (lightCount + sizeof(SharedLightData*) - 1) / sizeof(SharedLightData*);
    if (lists.candidates.size() < candidateSlots)
        lists.candidates.resize(candidateSlots);
    SharedLightData** directional = lists.candidates.data();
    SharedLightData** local = directional + lightCount;
    uint8_t* shadowFlags = reinterpret_cast<uint8_t*>(local + lightCount);
    int directionalCount = 0;
    int localCount = 0;
    FindActiveLights(directional, directionalCount, local, localCount, active.lightBounds, shadowFlags, cullData);

    const size_t candidates = static_cast<size_t>(directionalCount) + static_cast<size_t>(localCount);
    ReserveActiveLightEntries(active, candidates);
    // A shadowed record for each candidate, so that records never move once made; only a light
    // that casts shadows gets one, and in most culls none does, so then no room is taken.
    bool anyCastsShadows = false;
    for (int i = 0; i < directionalCount && !anyCastsShadows; ++i)
        anyCastsShadows = directional[i]->m_Shadows.m_Type != kShadowNone;
    // The flags are bytes of 0 or 1: eight at a time, then the rest.
    int flag = 0;
    for (; flag + 8 <= localCount && !anyCastsShadows; flag += 8)
    {
        uint64_t eight;
        std::memcpy(&eight, shadowFlags + flag, sizeof(eight));
        anyCastsShadows = eight != 0;
    }
    for (; flag < localCount && !anyCastsShadows; ++flag)
        anyCastsShadows = shadowFlags[flag] != 0;
    if (anyCastsShadows)
        results.shadowedLights.reserve(candidates);
    AddDirectionalLights(directional, directionalCount, active);
    FindShadowCastingLights(active, results.shadowedLights, 0, active.directionalCount);

    LocalLightCullOutput localOutput;
    // Both lists in one block: the visible list's first half, the off-screen list its second.
    const int localCandidates = static_cast<int>(active.lightBounds.size());
    if (lists.indices.size() < 2 * static_cast<size_t>(localCandidates))
        lists.indices.resize(2 * static_cast<size_t>(localCandidates));
    localOutput.visible.indices = localCandidates != 0 ? lists.indices.data() : nullptr;
    localOutput.visible.size = 0;
    localOutput.visible.reservedSize = localCandidates;
    localOutput.offscreen.indices = localOutput.visible.indices + localCandidates;
    localOutput.offscreen.reservedSize = localCandidates;
    // The slots keep what the last cull left: the jobs write each candidate's rectangle and
    // flag, and each off-screen entry's fade, before anything reads them.
    if (lists.slots.size() < static_cast<size_t>(localCandidates))
        lists.slots.resize(static_cast<size_t>(localCandidates));
    localOutput.slots.assign_external(lists.slots.data(), static_cast<size_t>(localCandidates));
    JobFence localFence;
    // Only the jobs read the occlusion flag, after the query: a failing query clears it.
    const bool occlusionQueried =
        results.sceneCullingOutput.occlusionVisibility != nullptr && parameters.occlusionTome != nullptr;
    CullLocalLights(localFence, parameters, active.lightBounds, local, cullData, localOutput, shadowFlags,
                    occlusionQueried ? &results.sceneCullingOutput : nullptr, &results.occlusionCullingFence);
    CullDirectionalShadowCasters(static_cast<int>(results.shadowedLights.size()), parameters, results);
    if (localFence.IsSet())
        CompleteFenceInternal(localFence);
    AddActiveLocalLights(cullData, local, active.lightBounds, localOutput, active);

    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool shadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    if (shadows && parameters.renderingPath != 0)
    {
        // Only on-screen local lights get shadows.
        const int before = static_cast<int>(results.shadowedLights.size());
        FindShadowCastingLights(active, results.shadowedLights, active.GetFirstLocalIndex(),
                                active.GetSecondGroupIndex());
        const int added = static_cast<int>(results.shadowedLights.size()) - before;
        if (added > 0)
            CullLocalLightShadowCasters(before, added, parameters.isForwardRenderingPath, results);
    }
    // Both lists' storage stays with the thread for its next cull.
    localOutput.offscreen = IndexList();
    localOutput.visible = IndexList();
}

#include "Runtime/Camera/CullResults.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobSystem.h"

CullResults::CullResults()
{
    for (dynamic_array<BaseRenderer*>& list : visibleByRendererType)
        list.set_memory_label(kMemTempJobAlloc);
    sceneCullParameters.sceneCullingOutput = &sceneCullingOutput;
}

CullResults::~CullResults()
{
    // Nothing may still write into the arrays freed below.
    CompleteFenceInternal(occlusionCullingFence);
    CompleteFenceInternal(dynamicCullingFence);
    CompleteFenceInternal(prepareSceneNodesFence);
    SyncFenceCullResults(*this);
    // The occlusion visibility object and shadow cullers belong to the occlusion module,
    // which is absent: none is ever created.
    for (ShadowedLight& light : shadowedLights)
        for (IndexList& list : light.casterOutput.visible)
            DestroyIndexList(list);
    for (IndexList& list : sceneCullingOutput.visible)
        DestroyIndexList(list);
    if (shadowCullData != nullptr)
        ORVANE_DELETE(shadowCullData, kMemTempAlloc);
    activeLights.Clear();
}

void CullResults::Init(const void* occlusionTome)
{
    activeLights.ClearGroupCounts();
    // Without an occlusion module a tome cannot be queried: list 0 is culled by planes and
    // sized in InitDynamic.
    (void)occlusionTome;
    sceneCullingOutput.occlusionVisibility = nullptr;
    sceneCullingOutput.useOcclusionCulling = false;
}

void CullResults::InitDynamic(const RendererCullData* lists)
{
    const int first = sceneCullingOutput.occlusionVisibility == nullptr ? 0 : 1;
    for (int i = first; i < kVisibleListCount; ++i)
    {
        DestroyIndexList(sceneCullingOutput.visible[i]);
        InitIndexList(sceneCullingOutput.visible[i], lists[i].rendererCount);
    }
}

void SyncFenceCullResults(CullResults& results)
{
    if (results.occlusionCullingFence.IsSet())
        CompleteFenceInternal(results.occlusionCullingFence);
    if (results.perObjectLightsFence.IsSet())
        CompleteFenceInternal(results.perObjectLightsFence);
    if (results.shadowCasterCullingFence.IsSet())
        CompleteFenceInternal(results.shadowCasterCullingFence);
    for (ShadowedLight& light : results.shadowedLights)
        if (light.casterCullingFence.IsSet())
            CompleteFenceInternal(light.casterCullingFence);
}

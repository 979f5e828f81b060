#include "Runtime/Camera/CullResults.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>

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
    // List 0's array belongs to these results, not to the visibility object over it.
    if (sceneCullingOutput.occlusionVisibility != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            umbra->FreeVisibility(static_cast<Umbra::Visibility*>(sceneCullingOutput.occlusionVisibility), false,
                                  kMemTempAlloc);
    sceneCullingOutput.occlusionVisibility = nullptr;
    for (ShadowedLight& light : shadowedLights)
    {
        if (light.shadowCuller != nullptr)
            if (IUmbra* umbra = GetIUmbra())
                umbra->DeleteShadowCuller(static_cast<Umbra::ShadowCuller*>(light.shadowCuller));
        light.shadowCuller = nullptr;
        for (IndexList& list : light.casterOutput.visible)
            DestroyIndexList(list);
    }
    for (IndexList& list : sceneCullingOutput.visible)
        DestroyIndexList(list);
    if (shadowCullData != nullptr)
        ORVANE_DELETE(shadowCullData, kMemTempAlloc);
    // The active lights release their references as they are destroyed, after this body has
    // waited for every job that reads them.
}

void CullResults::Init(const void* occlusionTome)
{
    activeLights.ClearGroupCounts();
    sceneCullingOutput.occlusionVisibility = nullptr;
    sceneCullingOutput.useOcclusionCulling = false;
    // Without occlusion data (or a module to query it) list 0 is culled by planes and sized in
    // InitDynamic; with it, the occlusion query writes list 0 through its visibility object.
    IUmbra* umbra = GetIUmbra();
    if (occlusionTome == nullptr || umbra == nullptr)
        return;
    const Umbra::Tome* tome = static_cast<const Umbra::Tome*>(occlusionTome);
    IndexList& list = sceneCullingOutput.visible[kStaticRenderers];
    DestroyIndexList(list);
    InitIndexList(list, std::max(umbra->GetUmbraObjectCount(tome), 0));
    sceneCullingOutput.occlusionVisibility = umbra->AllocateVisibility(tome, list.indices, kMemTempAlloc);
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

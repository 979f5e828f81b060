/*
 * Manages the life of a shared linked package through an atomic count and turns a cache size into
 * a byte budget and a processing level. Create returns a record with count 0, so an AddRef must
 * come before the first Release.
 */
#include "Runtime/Graphics/Substance/SubstanceData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/SubstanceSystem.h"

SubstanceData* SubstanceData::Create()
{
    auto* data = new SubstanceData();
    data->Init();
    return data;
}

void SubstanceData::Init()
{
    linkedData = nullptr;
    handle = nullptr;
    referenceCount = 0;
    loadingCount = 0;
    sharedLinkedData = false;
    cacheSize = kProceduralCacheNone;
    processingLevel = 0;
}

void SubstanceData::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference and only
    // that caller goes on to free.
    if (referenceCount.fetch_sub(1) != 1)
        return;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        system->NotifySubstanceDataDestroyed(this);
        system->ReleaseSubstanceHandle(handle);
    }
    else if (handle != nullptr)
        substanceHandleRelease(handle);
    if (!sharedLinkedData && linkedData != nullptr)
        ORVANE_FREE(kMemSubstance, linkedData);
    delete this;
}

void SubstanceData::SetProceduralMemoryBudget(int size)
{
    cacheSize = size;
    // Sizes 0, 1 and 2 give levels 1, 2 and 3; size 3 shares level 3 with size 2, and other values
    // give 0.
    processingLevel = size >= 0 && size <= 2 ? size + 1 : (size == 3 ? 3 : 0);
}

size_t GetProceduralMemoryBudget(int size)
{
    switch (size)
    {
    case 0:
        return 67108864;
    case 1:
        return 134217728;
    case 2:
        return 268435456;
    case 3:
        return 0;
    default:
        return 1;
    }
}

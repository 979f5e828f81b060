/*
 * Prepares the storage and plane data of a culling pass: index lists allocated at full capacity
 * but empty, and the culling planes kept both plain and packed.
 */
#include "Runtime/Camera/Culling/CullingParameters.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cstring>

void InitIndexList(IndexList& list, int capacity)
{
    // Overwrites the pointer without freeing it, so the list must not already own storage.
    capacity = std::max(capacity, 0);
    // An empty list owns no storage: no job ever runs over it.
    list.indices =
        capacity == 0
            ? nullptr
            : static_cast<int*>(ORVANE_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * static_cast<size_t>(capacity), 16));
    list.size = 0;
    list.reservedSize = capacity;
}

void DestroyIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        ORVANE_FREE(kMemTempAlloc, list.indices);
    // Once cleared, a second call finds null and frees nothing.
    list.indices = nullptr;
    list.size = 0;
    list.reservedSize = 0;
}

void CreateCullingOutput(const RendererCullData* lists, CullingOutput& out)
{
    for (int i = 0; i < kVisibleListCount; ++i)
        InitIndexList(out.visible[i], lists[i].rendererCount);
}

void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count)
{
    // The plane array is fixed, so a count of 13 is cut to 10 and a negative one gives an empty
    // set.
    count = std::clamp(count, 0, static_cast<int>(kMaxCullingPlanes));
    parameters.cullingPlaneCount = count;
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.optimizedPlaneCount =
        PrepareOptimizedPlanes(parameters.cullingPlanes, count, parameters.optimizedPlanes);
}

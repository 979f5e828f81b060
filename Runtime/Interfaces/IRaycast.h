#pragma once
// The physics raycaster as the engine core reaches it, with the two box tests that every
// raycaster shares.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

// One ray segment of a batch, from start to end.
struct BatchedRaycast
{
    Vector3f start;
    Vector3f end;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // The smallest box holding both ends of every segment; for an empty batch the minimum
    // corner is +infinity and the maximum -infinity.
    static MinMaxAABB ComputeBatchAABB(const dynamic_array<BatchedRaycast>& batch);
    // Whether the segment's own box overlaps any of the boxes, touching included.
    static bool IntersectAny(const BatchedRaycast& segment, const AABB* boxes, size_t count);
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);

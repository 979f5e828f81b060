/*
 * Bounds ray segments with axis-aligned boxes, either a whole batch at once or one segment against
 * a list of boxes.
 */
#include "Runtime/Interfaces/IRaycast.h"

#include "Runtime/Geometry/Intersection.h"

#include <cmath>

MinMaxAABB IRaycast::ComputeBatchAABB(const dynamic_array<BatchedRaycast>& batch)
{
    MinMaxAABB box;
    for (const BatchedRaycast& segment : batch)
    {
        box.Encapsulate(segment.start);
        box.Encapsulate(segment.end);
    }
    return box;
}

bool IRaycast::IntersectAny(const BatchedRaycast& segment, const AABB* boxes, size_t count)
{
    // Only the segment's bounds are compared, so a diagonal segment can return true for a box it
    // misses. A thick segment's radius is not included.
    const Vector3f center = (segment.start + segment.end) * 0.5f;
    const Vector3f delta = segment.end - segment.start;
    const AABB segmentBox(center, Vector3f(std::fabs(delta.x), std::fabs(delta.y), std::fabs(delta.z)) * 0.5f);
    for (size_t i = 0; i < count; ++i)
    {
        if (IntersectAABBAABBInclusive(segmentBox, boxes[i]))
            return true;
    }
    return false;
}

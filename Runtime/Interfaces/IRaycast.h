#pragma once
// The physics raycaster as the engine core reaches it, with the two box tests that every
// raycaster shares.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// One ray segment of a batch, from start to end.
struct BatchedRaycast
{
    Vector3f start;
    Vector3f end;
};

// What a ray hit.
class Collider;

struct RaycastHit
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    // The triangle hit on a mesh, and the barycentric coordinates in it.
    uint32_t faceID = 0;
    float u = 0.0f, v = 0.0f;
    Collider* collider = nullptr;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // Whether anything on the mask's layers lies on the ray within maxDistance (direction
    // normalised); triggerHandling 0 is the physics default. Called from job worker threads.
    virtual bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling, RaycastHit& hit)
    {
        (void)ray, (void)maxDistance, (void)layerMask, (void)triggerHandling, (void)hit;
        return false;
    }

    // The smallest box holding both ends of every segment; for an empty batch the minimum
    // corner is +infinity and the maximum -infinity.
    static MinMaxAABB ComputeBatchAABB(const dynamic_array<BatchedRaycast>& batch);
    // Whether the segment's own box overlaps any of the boxes, touching included.
    static bool IntersectAny(const BatchedRaycast& segment, const AABB* boxes, size_t count);
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);

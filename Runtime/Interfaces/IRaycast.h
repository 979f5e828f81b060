#pragma once
// The physics raycaster as the engine core reaches it, with the two box tests that every
// raycaster shares.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// One ray segment of a batch, from start to end, between two words the caller keeps. A thick
// ray (a particle's path) keeps its index in the first word and its radius, as float bits, in
// the second; a radius of 0 makes it a plain segment.
struct BatchedRaycast
{
    BatchedRaycast() = default;
    BatchedRaycast(const Vector3f& from, const Vector3f& to, uint32_t word0 = 0, uint32_t word1 = 0)
        : callerWord0(word0), start(from), end(to), callerWord1(word1)
    {
    }
    static BatchedRaycast Thick(uint32_t index, const Vector3f& from, const Vector3f& to, float radius)
    {
        return BatchedRaycast(from, to, index, std::bit_cast<uint32_t>(radius));
    }
    uint32_t GetIndex() const { return callerWord0; }
    float GetRadius() const { return std::bit_cast<float>(callerWord1); }
    uint32_t callerWord0 = 0;
    Vector3f start;
    Vector3f end;
    uint32_t callerWord1 = 0;
};
static_assert(sizeof(BatchedRaycast) == 32, "a batched segment is 32 bytes");

// A batch segment's hit: the segment's index, where and with which normal it hit, and the hit
// collider's instance ID with that of its body (or the collider's again without one).
struct BatchedRaycastResult
{
    int index = 0;
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID = 0;
    int bodyOrColliderInstanceID = 0;
};
static_assert(sizeof(BatchedRaycastResult) == 36, "a batched result is 36 bytes");

namespace Orvane
{
class GameObject;
}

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
    virtual bool Raycast(const ::Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling,
                         ::RaycastHit& hit)
    {
        (void)ray, (void)maxDistance, (void)layerMask, (void)triggerHandling, (void)hit;
        return false;
    }

    // Every segment of the batch against the scene's shapes on the mask's layers (dynamic ones
    // when includeDynamic): the nearest non-trigger hit of each segment that has one, written
    // from results[0] on (the caller gives room for one per segment); returns how many. A thick
    // segment sweeps a sphere of its radius. A segment starting inside a shape hits it only
    // when acceptStartInside is set. Called from job worker threads.
    virtual int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, BatchedRaycastResult* results,
                               uint32_t layerMask, bool includeDynamic, int maxCandidates, int triggerHandling,
                               bool acceptStartInside)
    {
        (void)rays, (void)results, (void)layerMask, (void)includeDynamic, (void)maxCandidates, (void)triggerHandling,
            (void)acceptStartInside;
        return 0;
    }
    // Appends every hit along the ray (the array is not cleared).
    virtual void RaycastAll(const ::Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling,
                            dynamic_array<::RaycastHit>& hits)
    {
        (void)ray, (void)maxDistance, (void)layerMask, (void)triggerHandling, (void)hits;
    }
    // The game object a hit names: its collider's body's, else the collider's; null for none.
    virtual Orvane::GameObject* GetGameObjectForRaycastHit(const ::RaycastHit& hit)
    {
        (void)hit;
        return nullptr;
    }

    // The smallest box holding both ends of every segment; for an empty batch the minimum
    // corner is +infinity and the maximum -infinity.
    static MinMaxAABB ComputeBatchAABB(const dynamic_array<BatchedRaycast>& batch);
    // Whether the segment's own box overlaps any of the boxes, touching included.
    static bool IntersectAny(const BatchedRaycast& segment, const AABB* boxes, size_t count);
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);

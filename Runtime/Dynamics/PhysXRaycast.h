#pragma once
// The 3D physics module's raycaster behind IRaycast, for modules that may run without physics
// (lens flares, particle collision, the camera's scripted raycast, the script queries): single
// and all-hits raycasts through the scene queries, and batches of short segments tested
// against one broad-phase gathering of candidate shapes. Every entry holds the scene's query
// lock, which the step also takes, and uses buffers of its own call, so job threads may call
// it while the main thread steps.
#include "Runtime/Interfaces/IRaycast.h"

#include "Platform/Physics3D/PxPhysics.h"

class PhysXRaycast : public IRaycast
{
public:
    static void InitializeClass();
    static void CleanupClass();

    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling,
                 RaycastHit& hit) override;
    void RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling,
                    dynamic_array<RaycastHit>& hits) override;
    Orvane::GameObject* GetGameObjectForRaycastHit(const RaycastHit& hit) override;
    int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, BatchedRaycastResult* results, uint32_t layerMask,
                       bool includeDynamic, int maxCandidates, int triggerHandling, bool acceptStartInside) override;

    // The candidates of a batch's bounds (terrain height fields kept, replacing the last
    // others when there are more than the maximum) and their world boxes; returns the count.
    static int BroadPhaseCulling(physx::PxOverlapHit* candidates, AABB* boxes, const MinMaxAABB& bounds,
                                 uint32_t layerMask, bool includeDynamic, int maxCandidates, int triggerHandling);
    static int GetShapes(const AABB& bounds, int maxCandidates, physx::PxOverlapHit* out, uint32_t layerMask,
                         bool includeDynamic, int triggerHandling);
    static void GetAABB(AABB& out, const physx::PxOverlapHit& candidate);
    // The nearest non-trigger hit of the ray among the candidates whose boxes it meets.
    static bool Intersect(const Ray& ray, float maxDistance, const physx::PxOverlapHit* candidates, const AABB* boxes,
                          int count, BatchedRaycastResult& out, bool acceptStartInside);
};

#pragma once
// The 3D scene queries: raycasts, capsule and box sweeps, sphere, box and capsule overlaps, yes
// or no tests, and sweeps of a body's own shapes, in the first-hit, all-hits, caller-array
// ("NonAlloc") and test forms. One object, owned by the physics manager, lends the kit its
// touch buffers; the all-hits and overlap lists it returns stay valid until the next query of
// the same family. Main thread only.
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class Collider;

// 0: the physics manager's "m_QueriesHitTriggers"; 1: triggers ignored; 2: triggers hit.
enum QueryTriggerInteraction : int
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// The kit's filter for every candidate shape: the ignored actor, triggers, bodies that do not
// detect collisions and the layer mask; hits at distance 0 dropped when post-filtering.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(physx::PxQueryHitType::Enum hitType, int layerMask, int triggerInteraction,
               const physx::PxRigidActor* ignoredActor = nullptr);
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData,
                                           const physx::PxQueryHit& hit) override;

    physx::PxQueryHitType::Enum m_HitType;
    const physx::PxRigidActor* m_IgnoredActor;
    int m_LayerMask;
    bool m_HitTriggers;
};

// The kit capsule (along its X axis) from two end points and a radius.
void ToPxCapsule(const Vector3f& point1, const Vector3f& point2, float radius, physx::PxGeometry& capsule,
                 physx::PxTransform& pose);
// The source mesh's triangle under a kit hit: the cooked face through the mesh's remap table;
// 0xFFFFFFFF (-1) for other geometry, a mesh without the table, or a face outside it.
uint32_t SourceTriangleIndex(const physx::PxShape* shape, physx::PxU32 faceIndex);
void PxLocationHitToRaycastHit(const physx::PxLocationHit& hit, RaycastHit& out);
void PxToRaycastHit(const physx::PxRaycastHit& hit, RaycastHit& out);

namespace Orvane
{
class PhysicsQuery
{
public:
    static constexpr int kTouchBufferSize = 128;
    PhysicsQuery();

    bool Raycast(const Ray& ray, float distance, RaycastHit& out, int mask, int triggerInteraction);
    bool RaycastTest(const Ray& ray, float distance, int mask, int triggerInteraction);
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, int mask, int triggerInteraction);
    int RaycastNonAlloc(const Ray& ray, RaycastHit* results, int size, float distance, int mask,
                        int triggerInteraction);

    bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                     float distance, RaycastHit& out, int mask, int triggerInteraction);
    const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                  const Vector3f& direction, float distance, int mask,
                                                  int triggerInteraction);
    int CapsuleCastNonAlloc(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                            RaycastHit* results, int size, float distance, int mask, int triggerInteraction);
    bool CapsuleTest(const Vector3f& point1, const Vector3f& point2, float radius, int mask, int triggerInteraction);

    bool BoxCast(const Vector3f& center, const Vector3f& halfExtents, const Vector3f& direction,
                 const Quaternionf& orientation, float distance, RaycastHit& out, int mask, int triggerInteraction);
    const std::vector<RaycastHit>& BoxCastAll(const Vector3f& center, const Vector3f& halfExtents,
                                              const Vector3f& direction, const Quaternionf& orientation, float distance,
                                              int mask, int triggerInteraction);
    int BoxCastNonAlloc(const Vector3f& center, const Vector3f& halfExtents, const Vector3f& direction,
                        RaycastHit* results, int size, const Quaternionf& orientation, float distance, int mask,
                        int triggerInteraction);
    bool BoxTest(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation, int mask,
                 int triggerInteraction);

    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, int mask, int triggerInteraction);
    int OverlapSphereNonAlloc(const Vector3f& center, float radius, Collider** results, int size, int mask,
                              int triggerInteraction);
    bool SphereTest(const Vector3f& center, float radius, int mask, int triggerInteraction);
    const std::vector<Collider*>& OverlapBox(const Vector3f& center, const Vector3f& halfExtents,
                                             const Quaternionf& orientation, int mask, int triggerInteraction);
    int OverlapBoxNonAlloc(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation,
                           Collider** results, int size, int mask, int triggerInteraction);

    bool SweepRigidbodyTest(physx::PxRigidActor* actor, const Vector3f& direction, float distance, RaycastHit& out,
                            int mask, int triggerInteraction);
    const std::vector<RaycastHit>& SweepRigidbodyTestAll(physx::PxRigidActor* actor, const Vector3f& direction,
                                                         float distance, int mask, int triggerInteraction);

private:
    bool SweepSingle(const physx::PxGeometry& geometry, const physx::PxTransform& pose, const Vector3f& direction,
                     float distance, RaycastHit& out, int mask, int triggerInteraction);
    const std::vector<RaycastHit>& SweepAll(const physx::PxGeometry& geometry, const physx::PxTransform& pose,
                                            const Vector3f& direction, float distance, int mask,
                                            int triggerInteraction);
    int SweepNonAlloc(const physx::PxGeometry& geometry, const physx::PxTransform& pose, const Vector3f& direction,
                      RaycastHit* results, int size, float distance, int mask, int triggerInteraction);
    bool OverlapTest(const physx::PxGeometry& geometry, const physx::PxTransform& pose, int mask,
                     int triggerInteraction);
    const std::vector<Collider*>& OverlapAll(const physx::PxGeometry& geometry, const physx::PxTransform& pose,
                                             int mask, int triggerInteraction);
    int OverlapNonAlloc(const physx::PxGeometry& geometry, const physx::PxTransform& pose, Collider** results, int size,
                        int mask, int triggerInteraction);

    std::vector<physx::PxSweepHit> m_SweepTouches;
    std::vector<physx::PxRaycastHit> m_RaycastTouches;
    std::vector<physx::PxOverlapHit> m_OverlapTouches;
    std::vector<Collider*> m_ColliderResults;
    std::vector<RaycastHit> m_HitResults;
};
} // namespace Orvane

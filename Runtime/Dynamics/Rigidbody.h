#pragma once
// The rigid body component: one dynamic kit actor, the body's stored settings, and the
// consistency of actor, transform and colliders whenever a setting, the kinematic state, the
// transform or the activation changes. The body is filed with the physics manager by hierarchy
// depth so poses are written back parents first. Forces and motions are in RigidbodyForces.cpp.
#include "Platform/Physics3D/PxFoundation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <memory>

namespace physx
{
class PxRigidDynamic;
class PxActor;
class PxVehicleNoDrive;
struct PxWheelQueryResult;
} // namespace physx
struct RigidbodyInterpolationInfo;
struct RootMotionData;

enum RigidbodyInterpolation
{
    kNoInterpolation = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

enum RigidbodyConstraints
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeRotation = 0x70,
};

class Rigidbody : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Rigidbody, Orvane::Component, 54, "Rigidbody")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Rigidbody(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Rigidbody() override;
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    // ---- The actor ----
    // Makes the actor (carrying the old one's state over) unless one exists whose scene
    // membership already matches.
    void Create(bool addToScene);
    // Releases the actor after its colliders let go of their shapes; with rebuildColliders
    // they attach again to the next body up or to static actors.
    void CleanupInternal(bool rebuildColliders);
    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_IsInScene; }
    void FetchPoseFromTransform();
    // The transform was changed by someone else (mask: 1 position, 2 rotation, 8 scale, 16 by
    // an animation that animates physics).
    void TransformChanged(int mask);
    void UpdateKinematicTarget(const physx::PxVec3& position);
    void UpdateKinematicTarget(const physx::PxQuat& rotation);
    void UpdateMassDistribution();
    void ApplyConstraints();
    void UpdateInterpolationNode();
    void UpdateSortedBody();
    static void WakeupPxActorIfPossible(physx::PxActor* actor);

    // ---- Settings ----
    float GetMass() const;
    void SetMass(float mass);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const { return m_IsKinematic; }
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    int GetConstraints() const { return m_Constraints; }
    void SetConstraints(int constraints);
    bool GetFreezeRotation() const { return (m_Constraints & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool freeze);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepThreshold() const;
    void SetSleepThreshold(float threshold);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& centre);
    void ResetCenterOfMass();
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& tensor);
    void ResetInertiaTensor();
    void SetDensity(float density);
    // Whether the inertia tensor and its rotation come from the shapes (no script set them).
    bool GetImplicitTensor() const { return m_ImplicitTensor; }
    bool GetImplicitCenterOfMass() const { return m_ImplicitCenterOfMass; }
    // The body's vehicle has its filter words restamped at the next step (its shapes changed).
    void InvalidateAssociatedVehicle();
    // The vehicle of the body's wheel colliders, its index in the vehicle registry (-1 without
    // one) and the wheels' query results, one per slot; the wheel colliders and the vehicle
    // registry keep them.
    physx::PxVehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    void SetVehicle(physx::PxVehicleNoDrive* vehicle) { m_Vehicle = vehicle; }
    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }
    physx::PxWheelQueryResult* GetVehicleData() const { return m_VehicleData.get(); }
    void SetVehicleData(std::unique_ptr<physx::PxWheelQueryResult[]> data);
    void WakeUp();

    // ---- Forces and motion (RigidbodyForces.cpp) ----
    void AddForce(const Vector3f& force, int mode = 0);
    void AddRelativeForce(const Vector3f& force, int mode = 0);
    void AddTorque(const Vector3f& torque, int mode = 0);
    void AddRelativeTorque(const Vector3f& torque, int mode = 0);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode = 0);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode = 0);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& offset) const;
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    bool IsSleeping() const;
    void Sleep();
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const;
    void ApplyRootMotionBuiltin(RootMotionData* motion);

    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo.get(); }
    // Set while a kinematic body takes its pose from its transform: the step does not write
    // the simulated pose back then.
    bool GetKinematicFromTransform() const { return (m_KinematicFromTransform & 1u) != 0; }
    void SetKinematicFromTransform(bool value) { m_KinematicFromTransform = value ? 1u : 0u; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Non-finite script values are refused with an error naming the body. Inline, since every
    // force call of every body asks it: a finite value costs a test, not a call.
    bool RefuseNonFinite(bool finite, const char* what) const { return !finite && ReportNonFinite(what); }
    // The refusal's error; true.
    bool ReportNonFinite(const char* what) const;
    // Stores a finite value in the field; a non-finite one is refused and leaves it.
    bool StoreFinite(float& field, float value, const char* what);
    // The velocity with the axes the constraints freeze (kFreezePositionX or kFreezeRotationX
    // and the two bits above it) set to zero.
    Vector3f ZeroFrozenAxes(const Vector3f& velocity, int freezeX) const;
    void DisableInterpolation();
    // The wheels' centre offsets and sprung masses after a change of mass or its distribution.
    void RefreshVehicleMasses();

    ListNode<Rigidbody> m_SortedNode;
    physx::PxVehicleNoDrive* m_Vehicle = nullptr;
    // What every force call reads, in 16 bytes from a 16-byte boundary of the object: one cache
    // line of the component per call.
    physx::PxRigidDynamic* m_Actor = nullptr;
    float m_Mass = 1.0f;
    bool m_IsInScene = false;
    bool m_IsKinematic = false;
    std::unique_ptr<physx::PxWheelQueryResult[]> m_VehicleData;
    int m_VehicleIndex = -1;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_ImplicitTensor = true;
    bool m_ImplicitCenterOfMass = true;
    bool m_UseGravity = true;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;
    int m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    uint8_t m_Interpolate = kNoInterpolation;
    uint32_t m_KinematicFromTransform = 0;
    std::unique_ptr<RigidbodyInterpolationInfo> m_InterpolationInfo;
};

void RegisterClass_Rigidbody();

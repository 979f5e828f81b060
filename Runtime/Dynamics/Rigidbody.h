#pragma once
// The rigid body component, so far in its least form: it owns one dynamic kit actor at its
// transform's pose, files itself with the physics manager by hierarchy depth so poses are
// written back parents first, keeps its interpolation record, and follows its transform when
// something else moves it.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <memory>

namespace physx
{
class PxRigidDynamic;
}
struct RigidbodyInterpolationInfo;

enum RigidbodyInterpolation
{
    kNoInterpolation = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

class Rigidbody : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Rigidbody, Orvane::Component, 54, "Rigidbody")
public:
    Rigidbody(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Rigidbody() override;
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    // Releases the actor after its colliders let go of their shapes; with rebuildColliders
    // they attach again to the next body up or to static actors.
    void CleanupInternal(bool rebuildColliders);
    void Deactivate(Orvane::DeactivateOperation operation) override;
    // Makes the actor when there is none (with the manager's sleep threshold and solver
    // iterations) and, with addToScene, puts it in the scene at the transform's pose.
    void Create(bool addToScene);

    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_IsInScene; }
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    bool IsSleeping() const;
    void Sleep();
    // Moves the actor; the interpolation record waits for the next step.
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);

    float GetMass() const;
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    // Whether the inertia tensor and its rotation come from the shapes (no script set them).
    bool GetImplicitTensor() const { return m_ImplicitTensor; }
    void UpdateMassDistribution();
    // The body's vehicle is rebuilt when its shapes change (no vehicles yet: nothing to do).
    void InvalidateAssociatedVehicle() {}

    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo.get(); }
    // Set while a kinematic body takes its pose from its transform: the step does not write
    // the simulated pose back then.
    bool GetKinematicFromTransform() const { return (m_KinematicFromTransform & 1u) != 0; }
    void SetKinematicFromTransform(bool value) { m_KinematicFromTransform = value ? 1u : 0u; }
    bool IsKinematic() const;
    void SetIsKinematic(bool kinematic);

    // The transform was changed by someone else (mask: 1 position, 2 rotation, 8 scale).
    void TransformChanged(int mask);
    void UpdateSortedBody();
    void UpdateInterpolationNode();

private:
    void RemoveFromScene();

    physx::PxRigidDynamic* m_Actor = nullptr;
    float m_Mass = 1.0f;
    bool m_IsInScene = false;
    bool m_ImplicitTensor = true;
    bool m_ImplicitCenterOfMass = true;
    bool m_IsKinematic = false;
    int m_CollisionDetection = 0;
    bool m_DetectCollisions = true;
    int m_Interpolate = kNoInterpolation;
    uint32_t m_KinematicFromTransform = 0;
    ListNode<Rigidbody> m_SortedNode;
    std::unique_ptr<RigidbodyInterpolationInfo> m_InterpolationInfo;
};

void RegisterClass_Rigidbody();

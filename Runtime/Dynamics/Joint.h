#pragma once
// The abstract 3D joint: ties the rigid body on its own game object to an optional connected
// body (none means the world) through one kit joint. The base owns that kit joint, the anchor
// and axis description and the two local frames computed from them, the break limits,
// collision and preprocessing, the assignment of the two kit actors and the kit joint's life as
// the component is activated and deactivated. Each concrete joint creates its own kit joint and
// writes its own parameters.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <limits>

namespace physx
{
class PxJoint;
class PxRigidActor;
struct PxTransform;
} // namespace physx
class Rigidbody;

class Joint : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Joint, Orvane::Component, 57, "Joint")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Joint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Joint() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    // ---- Description ----
    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    virtual void SetEnableCollision(bool enable);
    // The world anchor, axis and secondary axis.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Builds or refreshes the kit joint (each concrete joint), ending with FinalizeCreate.
    virtual void Create() = 0;
    // With an active game object and a kit joint, SetupAxes(flags); otherwise the values take
    // effect at the next creation.
    virtual void ApplySetupAxesToDesc(int flags);

    Vector3f GetAxis() const { return m_Axis; }
    Vector3f GetAnchor() const { return m_Anchor; }
    Vector3f GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }
    void SetEnablePreprocessing(bool enable);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetConnectedBody(PPtr<Rigidbody> body);

    // The kit joint's last linear and angular force; zero without a kit joint.
    void GetCurrentForces(Vector3f& force, Vector3f& torque) const;
    // Recomputes the local frames: 1 orientations, 2 positions, 3 both.
    void SetupAxes(int flags);
    // The connected anchor in the world; with autoConfigure the stored one is derived anew.
    Vector3f CalculateGlobalConnectedAnchor(bool autoConfigure);
    physx::PxJoint* GetPxJoint() const { return m_Joint; }
    bool GetAxesDirty() const { return m_AxesDirty; }

    // A body's game object is going inactive: every joint holding it lets go and holds its own
    // body against the world where it now is, before the body's actor leaves the scene.
    static void ReleaseJointsOn(Rigidbody& body);
    // A body's game object is active again: every live joint connected to it takes it back.
    static void ReattachJointsTo(Rigidbody& body);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // Before a creation: every value made fit for the kit (by default the consistency pass).
    virtual void MakeSafeForKit() { CheckConsistency(); }
    // Whether the own body sits in the kit joint's second slot.
    virtual bool FramesSwapped() const { return false; }
    // The common tail of every Create: break limits, user data, flags, the actors and frames.
    void FinalizeCreate(bool swapBodies);
    // Releases the kit joint and wakes both bodies.
    void Cleanup();
    void WakeupActors();
    // The own game object's rigid body (exact class), or null.
    Rigidbody* OwnBody() const;
    // The connected body when the reference resolves.
    Rigidbody* ConnectedBodyPtr() const;
    // The own actor (made if missing) for creation; null, with the error, without an own body.
    physx::PxRigidActor* OwnActorForCreation();
    // The connected body's actor when it resolves, else null.
    physx::PxRigidActor* ConnectedActor() const;
    bool IsActiveJoint() const { return GetGameObjectPtr() != nullptr && GetGameObject().IsActive(); }
    // Refuses a value that is not finite, with an error naming the joint; true when refused.
    bool RefuseNonFinite(bool finite, const char* what) const;

    template<class TransferFunction>
    void JointTransferPre(TransferFunction& transfer, bool withAxis);
    template<class TransferFunction>
    void JointTransferConnectedBody(TransferFunction& transfer);
    template<class TransferFunction>
    void JointTransferPost(TransferFunction& transfer);

    physx::PxJoint* m_Joint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    bool m_AxesDirty = true;
    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    PPtr<Rigidbody> m_ConnectedBody;
    // Membership in the list of joints that have a kit joint.
    ListNode<Joint> m_LiveNode{this};
};

// The rotation whose matrix columns are a, n and a × n (a and n orthonormal).
physx::PxTransform JointFrameRotation(const Vector3f& a, const Vector3f& n, const physx::PxTransform& keep);

template<class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template<class TransferFunction>
void Joint::JointTransferConnectedBody(TransferFunction& transfer)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
}

template<class TransferFunction>
void Joint::JointTransferPre(TransferFunction& transfer, bool withAxis)
{
    JointTransferConnectedBody(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800 | 0x200000);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", 0x800 | 0x200000);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 0x800);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800 | 0x200000);
}

template<class TransferFunction>
void Joint::JointTransferPost(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
}

void RegisterClass_Joint();

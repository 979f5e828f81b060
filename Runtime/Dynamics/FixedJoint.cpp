/*
 * Makes the kit's fixed joint between the own actor and the connected one, and leaves the break
 * limits, the current actors and the frames to the base's FinalizeCreate.
 */
#include "Runtime/Dynamics/FixedJoint.h"

#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

ORVANE_IMPLEMENT_OBJECT(FixedJoint, false)

using namespace physx;

void RegisterClass_FixedJoint()
{
    RegisterInitializeClassCallback(FixedJoint::kClassID, &FixedJoint::RegisterClass, nullptr, nullptr, nullptr);
}

FixedJoint::FixedJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

FixedJoint::~FixedJoint() = default;

void FixedJoint::Reset()
{
    // Runs first, as the base may put the anchor at the top of the object's bounds.
    Super::Reset();
    // Anchored at the own body's origin: the frames then describe the bodies' relative pose.
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
}

void FixedJoint::Create()
{
    // An existing kit joint is kept; a repeated Create only goes through FinalizeCreate again.
    if (m_Joint == nullptr && GetDynamicsSDK() != nullptr)
    {
        PxRigidActor* own = OwnActorForCreation();
        if (own == nullptr)
            return;
        PxRigidActor* connected = ConnectedActor();
        // The own actor is never passed twice: null stands for the world.
        m_Joint = PxFixedJointCreate(*GetDynamicsSDK(), own, PxTransform(), connected != own ? connected : nullptr,
                                     PxTransform());
    }
    FinalizeCreate(false);
}

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    JointTransferConnectedBody(transfer);
    JointTransferPost(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

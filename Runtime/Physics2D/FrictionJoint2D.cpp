/*
 * Keeps the force and torque caps of a friction joint and hands them to Box2D. Create copies them
 * into a definition that the base class turns into the live joint, while the setters change that
 * joint in place, so a new cap needs no rebuild. Loading and setting both clamp to 0 up to
 * kJointValueLimit.
 */
#include "Runtime/Physics2D/FrictionJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/JointTypes2D.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(FrictionJoint2D, false)

void RegisterClass_FrictionJoint2D()
{
    RegisterInitializeClassCallback(FrictionJoint2D::kClassID, &FrictionJoint2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void FrictionJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = 1.0f;
    m_MaxTorque = 1.0f;
}

void FrictionJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampJointValue(m_MaxForce, 0.0f, kJointValueLimit);
    m_MaxTorque = ClampJointValue(m_MaxTorque, 0.0f, kJointValueLimit);
}

void FrictionJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An animation load changes the fields without going through the setters, so they are sent
    // through them here to be clamped and to reach the live joint.
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    SetMaxForce(m_MaxForce);
    SetMaxTorque(m_MaxTorque);
}

void FrictionJoint2D::Create()
{
    if (!CanCreate(false))
        return;
    b2FrictionJointDef def;
    def.maxForce = m_MaxForce;
    def.maxTorque = m_MaxTorque;
    ConfigureAnchors(def.localAnchorA, def.localAnchorB);
    FinalizeCreateJoint(&def);
}

void FrictionJoint2D::SetMaxForce(float force)
{
    // Refuses NaN alone: infinity passes and is clamped to 1000000, and -5 becomes 0.
    if (!AcceptFinite(!std::isnan(force), "maxForce"))
        return;
    m_MaxForce = ClampJointValue(force, 0.0f, kJointValueLimit);
    if (m_Joint != nullptr)
        static_cast<b2FrictionJoint*>(m_Joint)->SetMaxForce(m_MaxForce);
}

void FrictionJoint2D::SetMaxTorque(float torque)
{
    if (!AcceptFinite(!std::isnan(torque), "maxTorque"))
        return;
    m_MaxTorque = ClampJointValue(torque, 0.0f, kJointValueLimit);
    if (m_Joint != nullptr)
        static_cast<b2FrictionJoint*>(m_Joint)->SetMaxTorque(m_MaxTorque);
}

template<class TransferFunction>
void FrictionJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_MaxForce);
    TRANSFER(m_MaxTorque);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(FrictionJoint2D)

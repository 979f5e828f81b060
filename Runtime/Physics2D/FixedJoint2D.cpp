/*
 * Welds two bodies together, with an optional angular spring. The frequency and damping ratio are
 * stored as set and turned into Box2D's stiffness and damping by ApplySpring, which has to run
 * again whenever either value, the joint or a body's mass changes.
 */
#include "Runtime/Physics2D/FixedJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(FixedJoint2D, false)

namespace
{
// The cast is unchecked and rests on Create, which hands over a b2WeldJointDef.
b2WeldJoint* Weld(b2Joint* joint)
{
    return static_cast<b2WeldJoint*>(joint);
}
} // namespace

void RegisterClass_FixedJoint2D()
{
    RegisterInitializeClassCallback(FixedJoint2D::kClassID, &FixedJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void FixedJoint2D::Reset()
{
    Super::Reset();
    m_DampingRatio = 0.0f;
    m_Frequency = 0.0f;
}

void FixedJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, kJointValueLimit);
}

void FixedJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Animation writes the fields directly, so they are clamped here and passed to the live joint
    // as the setters would do.
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, kJointValueLimit);
    ApplySpring();
}

void FixedJoint2D::Create()
{
    if (!CanCreate(false))
        return;
    b2WeldJointDef def;
    def.referenceAngle = ReferenceAngle();
    ConfigureAnchors(def.localAnchorA, def.localAnchorB);
    FinalizeCreateJoint(&def);
    // The spring follows creation because the conversion needs the joint's two bodies; the
    // definition itself leaves stiffness and damping at their defaults.
    ApplySpring();
}

void FixedJoint2D::Cleanup(bool resetReferenceAngle)
{
    // The angle is read from the live joint before the base cleanup runs; without a joint, 0 is
    // passed.
    KeepReferenceAngle(resetReferenceAngle, m_Joint != nullptr ? Weld(m_Joint)->GetReferenceAngle() : 0.0f);
    Super::Cleanup(resetReferenceAngle);
}

void FixedJoint2D::ApplySpring()
{
    if (m_Joint == nullptr)
        return;
    float stiffness = 0.0f;
    float damping = 0.0f;
    // The result depends on the two bodies as well as on the settings, so the same frequency gives
    // different stiffness for different bodies.
    Box2DCompat::AngularSpring(m_Frequency, m_DampingRatio, m_Joint->GetBodyA(), m_Joint->GetBodyB(), stiffness,
                               damping);
    Weld(m_Joint)->SetStiffness(stiffness);
    Weld(m_Joint)->SetDamping(damping);
}

void FixedJoint2D::OnBodyMassChanged()
{
    // Stiffness worked out for the old mass would no longer match the stored frequency.
    ApplySpring();
}

void FixedJoint2D::SetDampingRatio(float ratio)
{
    // Infinity is let through and clamped, so it stores 1; only NaN is refused.
    if (!AcceptFinite(!std::isnan(ratio), "dampingRatio"))
        return;
    m_DampingRatio = ClampJointValue(ratio, 0.0f, 1.0f);
    ApplySpring();
}

void FixedJoint2D::SetFrequency(float frequency)
{
    if (!AcceptFinite(!std::isnan(frequency), "frequency"))
        return;
    m_Frequency = ClampJointValue(frequency, 0.0f, kJointValueLimit);
    ApplySpring();
}

float FixedJoint2D::GetReferenceAngle() const
{
    // Box2D keeps radians while callers get degrees; a 0 can also mean that there is no joint.
    return m_Joint != nullptr ? Weld(m_Joint)->GetReferenceAngle() * kPhysics2DRadiansToDegrees : 0.0f;
}

template<class TransferFunction>
void FixedJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_DampingRatio);
    TRANSFER(m_Frequency);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(FixedJoint2D)

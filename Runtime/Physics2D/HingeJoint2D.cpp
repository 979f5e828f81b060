/*
 * Drives a Box2D revolute joint from motor and limit settings held in degrees. Create builds the
 * joint from the stored values, and the setters store first and then update the live joint if
 * there is one. Cleanup saves the reference angle before the joint goes, so that a rebuild can
 * reuse it. Angles are converted to radians on the way into Box2D and back to degrees in the
 * read-outs.
 */
#include "Runtime/Physics2D/HingeJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DMath.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(HingeJoint2D, false)

namespace
{
// The cast is unchecked; it holds because Create builds m_Joint from a b2RevoluteJointDef.
b2RevoluteJoint* Revolute(b2Joint* joint)
{
    return static_cast<b2RevoluteJoint*>(joint);
}
} // namespace

void RegisterClass_HingeJoint2D()
{
    RegisterInitializeClassCallback(HingeJoint2D::kClassID, &HingeJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor = ClampJointMotor2D(m_Motor);
    m_AngleLimits = ClampJointAngleLimits2D(m_AngleLimits);
}

void HingeJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    // SetMotor and SetLimits each switch their feature on, so the flags are saved here and put
    // back afterwards. Without this, animating a hinge whose motor is off would start the motor.
    const bool useMotor = m_UseMotor;
    const bool useLimits = m_UseLimits;
    SetMotor(m_Motor);
    SetLimits(m_AngleLimits);
    m_UseMotor = useMotor;
    m_UseLimits = useLimits;
    if (m_Joint != nullptr)
    {
        Revolute(m_Joint)->EnableMotor(m_UseMotor);
        Revolute(m_Joint)->EnableLimit(m_UseLimits);
    }
}

void HingeJoint2D::Create()
{
    if (!CanCreate(false))
        return;
    b2RevoluteJointDef def;
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.enableLimit = m_UseLimits;
    const float a = m_AngleLimits.m_LowerAngle * kPhysics2DDegreesToRadians;
    const float b = m_AngleLimits.m_UpperAngle * kPhysics2DDegreesToRadians;
    // The stored limits may be in either order, while Box2D needs lower <= upper: a lower angle of
    // 30 and an upper of -45 reach it as -45 and 30 degrees, in radians.
    def.lowerAngle = std::min(a, b);
    def.upperAngle = std::max(a, b);
    def.referenceAngle = ReferenceAngle();
    ConfigureAnchors(def.localAnchorA, def.localAnchorB);
    FinalizeCreateJoint(&def);
}

void HingeJoint2D::Cleanup(bool resetReferenceAngle)
{
    // Has to run before Super::Cleanup, which destroys the joint the angle is read from.
    KeepReferenceAngle(resetReferenceAngle, m_Joint != nullptr ? Revolute(m_Joint)->GetReferenceAngle() : 0.0f);
    Super::Cleanup(resetReferenceAngle);
}

void HingeJoint2D::SetUseMotor(bool flag)
{
    m_UseMotor = flag;
    if (m_Joint != nullptr)
        Revolute(m_Joint)->EnableMotor(flag);
}

void HingeJoint2D::SetUseLimits(bool flag)
{
    m_UseLimits = flag;
    if (m_Joint != nullptr)
        Revolute(m_Joint)->EnableLimit(flag);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    // A refused motor leaves the old values and the use flag as they were, for a single non-finite
    // member is enough to drop the whole structure.
    if (!AcceptFinite(std::isfinite(motor.m_MotorSpeed) && std::isfinite(motor.m_MaximumMotorForce), "motor"))
        return;
    m_Motor = ClampJointMotor2D(motor);
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    b2RevoluteJoint* joint = Revolute(m_Joint);
    joint->EnableMotor(true);
    joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians);
    joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    if (!AcceptFinite(std::isfinite(limits.m_LowerAngle) && std::isfinite(limits.m_UpperAngle), "limits"))
        return;
    m_AngleLimits = ClampJointAngleLimits2D(limits);
    // Setting limits also enables them, so a caller that only wants to change the values must call
    // SetUseLimits(false) afterwards.
    m_UseLimits = true;
    ApplyLimits();
}

void HingeJoint2D::ApplyLimits()
{
    if (m_Joint == nullptr)
        return;
    const float a = m_AngleLimits.m_LowerAngle * kPhysics2DDegreesToRadians;
    const float b = m_AngleLimits.m_UpperAngle * kPhysics2DDegreesToRadians;
    Revolute(m_Joint)->EnableLimit(true);
    // Sorted as in Create, because m_AngleLimits keeps the order the caller gave.
    Revolute(m_Joint)->SetLimits(std::min(a, b), std::max(a, b));
}

int HingeJoint2D::GetLimitState() const
{
    if (m_Joint == nullptr)
        return 0;
    const b2RevoluteJoint* joint = Revolute(m_Joint);
    // The angles stay in radians here, as b2_angularSlop, the tolerance passed along, is in
    // radians too.
    return Box2DCompat::LimitState(joint->IsLimitEnabled(), joint->GetJointAngle(), joint->GetLowerLimit(),
                                   joint->GetUpperLimit(), b2_angularSlop);
}

float HingeJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? Revolute(m_Joint)->GetReferenceAngle() * kPhysics2DRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetJointAngle() const
{
    return m_Joint != nullptr ? Revolute(m_Joint)->GetJointAngle() * kPhysics2DRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Revolute(m_Joint)->GetJointSpeed() * kPhysics2DRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetMotorTorque(float dt) const
{
    if (m_Joint == nullptr || !IsReadableStep(dt))
        return 0.0f;
    // Box2D takes the inverse step: a dt of 0.02 is passed as 50. IsReadableStep has already ruled
    // out zero and NaN.
    return Revolute(m_Joint)->GetMotorTorque(1.0f / dt);
}

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_UseMotor);
    // Pads after the flag so that the floats that follow start aligned; the order of these calls
    // is the stored layout.
    transfer.Align();
    TRANSFER(m_Motor);
    TRANSFER(m_UseLimits);
    transfer.Align();
    TRANSFER(m_AngleLimits);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)

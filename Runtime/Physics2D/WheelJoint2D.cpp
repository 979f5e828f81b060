/*
 * Wraps a Box2D wheel joint, which has a spring along one axis and a motor that turns the wheel.
 * The settings live in the component; Create builds the joint from them, and later changes are
 * passed on while a joint exists. Box2D wants the spring as stiffness and damping, which depend on
 * the masses of the two bodies, so these are worked out after creation and again when a mass
 * changes.
 */
#include "Runtime/Physics2D/WheelJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DMath.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(WheelJoint2D, false)

namespace
{
// The cast is unchecked; it holds because Create builds the joint from a b2WheelJointDef.
b2WheelJoint* Wheel(b2Joint* joint)
{
    return static_cast<b2WheelJoint*>(joint);
}

bool IsFiniteSuspension(const JointSuspension2D& s)
{
    return std::isfinite(s.m_DampingRatio) && std::isfinite(s.m_Frequency) && std::isfinite(s.m_Angle);
}
} // namespace

void RegisterClass_WheelJoint2D()
{
    RegisterInitializeClassCallback(WheelJoint2D::kClassID, &WheelJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_Motor = JointMotor2D();
    m_UseMotor = false;
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Suspension = ClampJointSuspension2D(m_Suspension);
    m_Motor = ClampJointMotor2D(m_Motor);
}

void WheelJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    // SetMotor switches the motor on, so the loaded flag is saved first and put back afterwards.
    const bool useMotor = m_UseMotor;
    SetMotor(m_Motor);
    SetUseMotor(useMotor);
}

void WheelJoint2D::Create()
{
    if (!CanCreate(true))
        return;
    b2WheelJointDef def;
    const Vector2f scaleA = OwnScale();
    const Vector2f scaleB = ConnectedScale();
    // Box2D bodies have no scale, so it is multiplied into the anchors here.
    def.localAnchorA.Set(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    def.localAnchorB.Set(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
    // Degrees to radians: an angle of 90 gives the axis (0, 1).
    const float angle = m_Suspension.m_Angle / 360.0f * 2.0f * 3.14159265f;
    def.localAxisA.Set(std::cos(angle), std::sin(angle));
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinalizeCreateJoint(&def);
    // Must come after the joint is made, since it reads both bodies from it.
    ApplySpring();
}

void WheelJoint2D::ApplySpring()
{
    if (m_Joint == nullptr)
        return;
    float stiffness = 0.0f;
    float damping = 0.0f;
    Box2DCompat::LinearSpring(m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, m_Joint->GetBodyA(),
                              m_Joint->GetBodyB(), stiffness, damping);
    Wheel(m_Joint)->SetStiffness(stiffness);
    Wheel(m_Joint)->SetDamping(damping);
}

void WheelJoint2D::OnBodyMassChanged()
{
    ApplySpring();
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    if (!AcceptFinite(IsFiniteSuspension(suspension), "suspension"))
        return;
    m_Suspension = suspension;
    // Box2D offers no setter for the axis of an existing wheel joint, so a new angle needs a new
    // joint.
    if (m_Joint != nullptr)
        ReCreate(false);
}

void WheelJoint2D::SetUseMotor(bool flag)
{
    m_UseMotor = flag;
    if (m_Joint != nullptr)
        Wheel(m_Joint)->EnableMotor(flag);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    if (!AcceptFinite(std::isfinite(motor.m_MotorSpeed) && std::isfinite(motor.m_MaximumMotorForce), "motor"))
        return;
    m_Motor = motor;
    // Setting a motor also enables it, even before a joint exists; a rejected value changes
    // nothing.
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    b2WheelJoint* joint = Wheel(m_Joint);
    joint->EnableMotor(true);
    joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians);
    joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
}

float WheelJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Wheel(m_Joint)->GetJointTranslation() : 0.0f;
}

float WheelJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Wheel(m_Joint)->GetJointAngularSpeed() * kPhysics2DRadiansToDegrees : 0.0f;
}

float WheelJoint2D::GetMotorTorque(float dt) const
{
    if (m_Joint == nullptr || !IsReadableStep(dt))
        return 0.0f;
    // Box2D takes the inverse step: 0.02 s becomes 50.
    return Wheel(m_Joint)->GetMotorTorque(1.0f / dt);
}

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Suspension);
    TRANSFER(m_UseMotor);
    // Pads after the one-byte bool; the order and this alignment are part of the stored format.
    transfer.Align();
    TRANSFER(m_Motor);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)

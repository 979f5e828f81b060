/*
 * Turns stored slider settings into a Box2D prismatic joint, which lets two bodies slide along one
 * axis. Create fills a joint definition from the fields, derives the axis angle from the anchors
 * if asked to, and hands the definition to FinalizeCreateJoint. The setters store the value first
 * and then pass it to the live joint if there is one, so a value set without a joint waits for the
 * next Create. The axis is the exception: changing it rebuilds the joint. Cleanup passes on the
 * reference angle before the base class cleans up, and Create asks for it again through
 * ReferenceAngle.
 */
#include "Runtime/Physics2D/SliderJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DMath.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(SliderJoint2D, false)

namespace
{
// The cast is unchecked. It holds because Create builds the joint from a b2PrismaticJointDef, and
// callers must test m_Joint for null before using the result.
b2PrismaticJoint* Prismatic(b2Joint* joint)
{
    return static_cast<b2PrismaticJoint*>(joint);
}
} // namespace

void RegisterClass_SliderJoint2D()
{
    RegisterInitializeClassCallback(SliderJoint2D::kClassID, &SliderJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    // Assigned after Super::Reset so that this value stands whatever the base class chose.
    m_AutoConfigureConnectedAnchor = false;
    m_Angle = 0.0f;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
    m_AutoConfigureAngle = true;
}

// Clamps the stored fields only. A live joint keeps its values until a setter or a new Create
// passes them on.
void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Angle = ClampJointValue(m_Angle, -kJointValueLimit, kJointValueLimit);
    m_Motor = ClampJointMotor2D(m_Motor);
    m_TranslationLimits = ClampJointTranslationLimits2D(m_TranslationLimits);
}

void SliderJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    // SetMotor and SetLimits switch their feature on as a side effect, so both flags are saved
    // first and put back afterwards. With m_UseMotor false, SetMotor makes it true and starts the
    // motor; the restored flag then turns the motor off again on the joint.
    const bool useMotor = m_UseMotor;
    const bool useLimits = m_UseLimits;
    SetMotor(m_Motor);
    SetLimits(m_TranslationLimits);
    m_UseMotor = useMotor;
    m_UseLimits = useLimits;
    if (m_Joint != nullptr)
    {
        Prismatic(m_Joint)->EnableMotor(m_UseMotor);
        Prismatic(m_Joint)->EnableLimit(m_UseLimits);
    }
}

void SliderJoint2D::Create()
{
    if (!CanCreate(false))
        return;
    b2PrismaticJointDef def;
    def.enableLimit = m_UseLimits;
    // Box2D needs the lower bound to be no greater than the upper one. Stored values of 5 and -2
    // become the range -2 to 5 here, and the stored fields stay as they are.
    def.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed;
    def.referenceAngle = ReferenceAngle();
    // Must come before the automatic angle, which reads both anchors from the definition.
    ConfigureAnchors(def.localAnchorA, def.localAnchorB);
    // The angle is that of the line from anchor A to anchor B in world space: anchors at (0, 0)
    // and (3, 3) give 45 degrees, and coinciding anchors give 0. The result overwrites m_Angle, so
    // an angle set by hand survives Create only while this flag is off. If either body is missing,
    // the stored angle is used.
    if (m_AutoConfigureAngle)
    {
        b2Body* bodyA = FetchBodyA();
        b2Body* bodyB = FetchBodyB();
        if (bodyA != nullptr && bodyB != nullptr)
        {
            const b2Vec2 a = b2Mul(bodyA->GetTransform(), def.localAnchorA);
            const b2Vec2 b = b2Mul(bodyB->GetTransform(), def.localAnchorB);
            m_Angle = ClampJointValue(std::atan2(b.y - a.y, b.x - a.x) * kPhysics2DRadiansToDegrees,
                                      -kJointValueLimit, kJointValueLimit);
        }
    }
    const float angle = m_Angle * kPhysics2DDegreesToRadians;
    // Cosine and sine give an axis of unit length, so translations along it are plain distances:
    // 90 degrees gives (0, 1).
    def.localAxisA.Set(std::cos(angle), std::sin(angle));
    FinalizeCreateJoint(&def);
}

void SliderJoint2D::Cleanup(bool resetReferenceAngle)
{
    // Read before Super::Cleanup, because the joint cannot be asked for its angle once it has been
    // destroyed.
    KeepReferenceAngle(resetReferenceAngle, m_Joint != nullptr ? Prismatic(m_Joint)->GetReferenceAngle() : 0.0f);
    Super::Cleanup(resetReferenceAngle);
}

void SliderJoint2D::SetAngle(float degrees)
{
    // Only NaN is refused. An infinite angle passes and is clamped to the limit, unlike in
    // SetMotor and SetLimits, which refuse infinities.
    if (!AcceptFinite(!std::isnan(degrees), "angle"))
        return;
    m_Angle = ClampJointValue(degrees, -kJointValueLimit, kJointValueLimit);
    // Box2D has no call to change the axis of an existing prismatic joint, so the joint is built
    // anew.
    if (m_Joint != nullptr)
        ReCreate(true);
}

void SliderJoint2D::SetUseMotor(bool flag)
{
    m_UseMotor = flag;
    if (m_Joint != nullptr)
        Prismatic(m_Joint)->EnableMotor(flag);
}

void SliderJoint2D::SetUseLimits(bool flag)
{
    m_UseLimits = flag;
    if (m_Joint != nullptr)
        Prismatic(m_Joint)->EnableLimit(flag);
}

// Giving a motor also turns it on. A refused value returns before anything is stored, so the
// earlier motor and its flag remain.
void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    if (!AcceptFinite(std::isfinite(motor.m_MotorSpeed) && std::isfinite(motor.m_MaximumMotorForce), "motor"))
        return;
    m_Motor = ClampJointMotor2D(motor);
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    b2PrismaticJoint* joint = Prismatic(m_Joint);
    joint->EnableMotor(true);
    joint->SetMotorSpeed(m_Motor.m_MotorSpeed);
    joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
}

// Works like SetMotor: accepted limits are clamped, stored and enabled, and refused ones change
// nothing.
void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    if (!AcceptFinite(std::isfinite(limits.m_LowerTranslation) && std::isfinite(limits.m_UpperTranslation), "limits"))
        return;
    m_TranslationLimits = ClampJointTranslationLimits2D(limits);
    m_UseLimits = true;
    if (m_Joint == nullptr)
        return;
    Prismatic(m_Joint)->EnableLimit(true);
    Prismatic(m_Joint)->SetLimits(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
}

int SliderJoint2D::GetLimitState() const
{
    if (m_Joint == nullptr)
        return 0;
    const b2PrismaticJoint* joint = Prismatic(m_Joint);
    // The state is worked out from the current translation and the bounds, with b2_linearSlop
    // passed as the tolerance.
    return Box2DCompat::LimitState(joint->IsLimitEnabled(), joint->GetJointTranslation(), joint->GetLowerLimit(),
                                   joint->GetUpperLimit(), b2_linearSlop);
}

float SliderJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? Prismatic(m_Joint)->GetReferenceAngle() * kPhysics2DRadiansToDegrees : 0.0f;
}

float SliderJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Prismatic(m_Joint)->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Prismatic(m_Joint)->GetJointSpeed() : 0.0f;
}

float SliderJoint2D::GetMotorForce(float dt) const
{
    if (m_Joint == nullptr || !IsReadableStep(dt))
        return 0.0f;
    // Box2D wants the inverse of the time step: a dt of 0.02 is passed as 50. The check above must
    // stay ahead of this division.
    return Prismatic(m_Joint)->GetMotorForce(1.0f / dt);
}

// The order of the fields and the Align calls after the flags form the stored layout, so moving
// one changes how existing data is read.
template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AutoConfigureAngle);
    transfer.Align();
    TRANSFER(m_Angle);
    TRANSFER(m_UseMotor);
    transfer.Align();
    TRANSFER(m_Motor);
    TRANSFER(m_UseLimits);
    transfer.Align();
    TRANSFER(m_TranslationLimits);
    // Runs after all the fields are read, since it converts the loaded values in place: a version
    // 1 angle of 90 becomes 0.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 measured the angle from the vertical; versions 2 and 3 had no automatic
        // angle and gave the motor speed in degrees.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_Angle -= 90.0f;
        else if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Turned off so that the next Create keeps the loaded angle instead of deriving one
            // from the anchors.
            m_AutoConfigureAngle = false;
            // A stored speed of 180 becomes about 3.142.
            m_Motor.m_MotorSpeed *= kPhysics2DDegreesToRadians;
        }
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)

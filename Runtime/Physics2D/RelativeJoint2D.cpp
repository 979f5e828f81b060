/*
 * Drives body B towards a linear and angular offset from body A through a Box2D motor joint. The
 * fields hold the stored settings in degrees, and Create copies them into a joint definition,
 * converting angles to radians. While a joint exists, setters update field and joint together, and
 * the offset getters read the joint. Values written straight into the fields by animation reach
 * the joint through AwakeFromLoad, which cleans them before ApplyLive pushes them.
 */
#include "Runtime/Physics2D/RelativeJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(RelativeJoint2D, false)

namespace
{
// The unchecked cast holds because Create builds this class's joint from a b2MotorJointDef.
// Callers test m_Joint for null first.
b2MotorJoint* Motor(b2Joint* joint)
{
    return static_cast<b2MotorJoint*>(joint);
}
} // namespace

void RegisterClass_RelativeJoint2D()
{
    RegisterInitializeClassCallback(RelativeJoint2D::kClassID, &RelativeJoint2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void RelativeJoint2D::Reset()
{
    Super::Reset();
    m_MaxForce = 10000.0f;
    m_MaxTorque = 10000.0f;
    m_CorrectionScale = 0.3f;
    m_AutoConfigureOffset = true;
    m_LinearOffset = Vector2f(0.0f, 0.0f);
    m_AngularOffset = 0.0f;
}

void RelativeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampJointValue(m_MaxForce, 0.0f, kJointValueLimit);
    m_MaxTorque = ClampJointValue(m_MaxTorque, 0.0f, kJointValueLimit);
    m_CorrectionScale = ClampJointValue(m_CorrectionScale, 0.0f, 1.0f);
    m_LinearOffset = ClampJointVector(m_LinearOffset);
    // An angle has no range to clamp to, so a non-finite one falls back to no offset.
    if (!std::isfinite(m_AngularOffset))
        m_AngularOffset = 0.0f;
}

void RelativeJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Animation changes the fields without going through the setters, so neither their checks nor
    // their joint updates have run.
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    CheckConsistency();
    ApplyLive();
}

void RelativeJoint2D::Create()
{
    if (!CanCreate(false))
        return;
    b2MotorJointDef def;
    def.maxForce = m_MaxForce;
    def.maxTorque = m_MaxTorque;
    def.correctionFactor = m_CorrectionScale;
    // Takes the current pose as the offset, so the joint starts with nothing to correct; the
    // stored offsets are overwritten. With A at (1, 0) turned by 90 degrees and B at (1, 2), the
    // world difference (0, 2) becomes (2, 0) in A's frame.
    if (m_AutoConfigureOffset)
    {
        b2Body* bodyA = FetchBodyA();
        b2Body* bodyB = FetchBodyB();
        if (bodyA != nullptr && bodyB != nullptr)
        {
            const b2Vec2 local = b2MulT(bodyA->GetTransform().q, bodyB->GetPosition() - bodyA->GetPosition());
            m_LinearOffset = Vector2f(local.x, local.y);
            m_AngularOffset = (bodyB->GetAngle() - bodyA->GetAngle()) * kPhysics2DRadiansToDegrees;
        }
    }
    def.linearOffset.Set(m_LinearOffset.x, m_LinearOffset.y);
    def.angularOffset = m_AngularOffset * kPhysics2DDegreesToRadians;
    FinalizeCreateJoint(&def);
}

void RelativeJoint2D::ApplyLive()
{
    if (m_Joint == nullptr)
        return;
    b2MotorJoint* joint = Motor(m_Joint);
    joint->SetMaxForce(m_MaxForce);
    joint->SetMaxTorque(m_MaxTorque);
    joint->SetCorrectionFactor(m_CorrectionScale);
    joint->SetLinearOffset(b2Vec2(m_LinearOffset.x, m_LinearOffset.y));
    joint->SetAngularOffset(m_AngularOffset * kPhysics2DDegreesToRadians);
}

void RelativeJoint2D::SetMaxForce(float force)
{
    // Only NaN is refused here; infinity passes on to the clamp.
    if (!AcceptFinite(!std::isnan(force), "maxForce"))
        return;
    m_MaxForce = ClampJointValue(force, 0.0f, kJointValueLimit);
    if (m_Joint != nullptr)
        Motor(m_Joint)->SetMaxForce(m_MaxForce);
}

void RelativeJoint2D::SetMaxTorque(float torque)
{
    if (!AcceptFinite(!std::isnan(torque), "maxTorque"))
        return;
    m_MaxTorque = ClampJointValue(torque, 0.0f, kJointValueLimit);
    if (m_Joint != nullptr)
        Motor(m_Joint)->SetMaxTorque(m_MaxTorque);
}

void RelativeJoint2D::SetCorrectionScale(float scale)
{
    if (!AcceptFinite(!std::isnan(scale), "correctionScale"))
        return;
    m_CorrectionScale = ClampJointValue(scale, 0.0f, 1.0f);
    if (m_Joint != nullptr)
        Motor(m_Joint)->SetCorrectionFactor(m_CorrectionScale);
}

void RelativeJoint2D::SetLinearOffset(const Vector2f& offset)
{
    if (!AcceptFinite(IsFiniteVector2(offset), "linearOffset"))
        return;
    // The field keeps the requested value even without a joint, ready for the next Create, which
    // replaces it when the offset is configured automatically.
    m_LinearOffset = offset;
    if (m_Joint != nullptr)
        Motor(m_Joint)->SetLinearOffset(b2Vec2(offset.x, offset.y));
}

void RelativeJoint2D::SetAngularOffset(float degrees)
{
    if (!AcceptFinite(std::isfinite(degrees), "angularOffset"))
        return;
    m_AngularOffset = degrees;
    if (m_Joint != nullptr)
        Motor(m_Joint)->SetAngularOffset(degrees * kPhysics2DDegreesToRadians);
}

Vector2f RelativeJoint2D::GetLinearOffset() const
{
    if (m_Joint == nullptr)
        return m_LinearOffset;
    const b2Vec2 offset = Motor(m_Joint)->GetLinearOffset();
    return Vector2f(offset.x, offset.y);
}

float RelativeJoint2D::GetAngularOffset() const
{
    return m_Joint != nullptr ? Motor(m_Joint)->GetAngularOffset() * kPhysics2DRadiansToDegrees : m_AngularOffset;
}

Vector2f RelativeJoint2D::GetTarget() const
{
    if (m_Joint == nullptr)
        return Vector2f(0.0f, 0.0f);
    b2MotorJoint* joint = Motor(m_Joint);
    const b2Body* bodyB = joint->GetBodyB();
    // Solves the joint's goal for body A: its wanted angle is B's angle less the angular offset,
    // and the linear offset is turned by that angle. With B at (5, 0) turned by 90 degrees, offset
    // (2, 0) and no angular offset, turned is (0, 2) and the target (5, -2).
    const b2Vec2 turned = b2Mul(b2Rot(bodyB->GetAngle() - joint->GetAngularOffset()), joint->GetLinearOffset());
    const b2Vec2 target = bodyB->GetPosition() - turned;
    return Vector2f(target.x, target.y);
}

// The order of the fields and the alignment after the bool form the stored layout, so moving one
// changes how existing data is read.
template<class TransferFunction>
void RelativeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_MaxForce);
    TRANSFER(m_MaxTorque);
    TRANSFER(m_CorrectionScale);
    TRANSFER(m_AutoConfigureOffset);
    transfer.Align();
    TRANSFER(m_LinearOffset);
    TRANSFER(m_AngularOffset);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(RelativeJoint2D)

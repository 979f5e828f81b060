/*
 * Pulls a point of the body towards a world target with Box2D's mouse joint. Create builds the
 * joint at the anchor, then ApplyLive gives it the spring, the force limit and the real target.
 * Later changes to those values are written to the live joint, while a new anchor needs the joint
 * built again. Setters called with no joint only store their value for the next Create.
 */
#include "Runtime/Physics2D/TargetJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(TargetJoint2D, false)

namespace
{
b2MouseJoint* Mouse(b2Joint* joint)
{
    // The cast is unchecked and relies on Create, which builds this component's joint from a
    // b2MouseJointDef.
    return static_cast<b2MouseJoint*>(joint);
}
} // namespace

void RegisterClass_TargetJoint2D()
{
    RegisterInitializeClassCallback(TargetJoint2D::kClassID, &TargetJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void TargetJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_Target = Vector2f(0.0f, 0.0f);
    m_MaxForce = 10000.0f;
    m_DampingRatio = 1.0f;
    m_Frequency = 5.0f;
    m_AutoConfigureTarget = true;
}

void TargetJoint2D::SmartReset()
{
    Super::SmartReset();
    if (GetGameObjectPtr() == nullptr)
        return;
    const Vector3f position = GetGameObject().GetComponentTransform().GetPosition();
    // Replaces the (0, 0) that Reset sets, so the joint does not pull the object to the world
    // origin.
    m_Target = Vector2f(position.x, position.y);
}

void TargetJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Anchor = ClampJointVector(m_Anchor);
    m_Target = ClampJointVector(m_Target);
    m_MaxForce = ClampJointValue(m_MaxForce, 0.0f, kJointValueLimit);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, kJointValueLimit);
    // Stored data or an animation may carry other values for these two; they are overruled here
    // and again in Create.
    m_ConnectedRigidBody = nullptr;
    m_EnableCollision = true;
}

void TargetJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Goes on only for an animation awake, where fields can change without a setter.
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    CheckConsistency();
    ApplyLive();
}

void TargetJoint2D::Create()
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    const Transform& transform = GetGameObject().GetComponentTransform();
    // With the flag on, a creation overwrites any target set earlier with the object's current
    // position.
    if (m_AutoConfigureTarget)
    {
        const Vector3f position = transform.GetPosition();
        m_Target = Vector2f(position.x, position.y);
    }
    m_ConnectedRigidBody = nullptr;
    m_EnableCollision = true;
    b2Body* body = FetchBodyA();
    if (body == nullptr)
        return;
    // 2.4 places the body's anchor under the definition's target: make it at the scaled
    // anchor, then move the target where it belongs.
    const Vector3f scale = transform.GetWorldScaleLossy();
    // A Box2D transform has no scale, so it is applied by hand. Anchor (1, 0) at scale (2, 2) on
    // an unrotated body at (3, 0) grabs the world point (5, 0).
    const b2Vec2 localAnchor(m_Anchor.x * scale.x, m_Anchor.y * scale.y);
    b2MouseJointDef def;
    def.target = b2Mul(body->GetTransform(), localAnchor);
    def.maxForce = m_MaxForce;
    FinalizeCreateJoint(&def);
    if (m_Joint == nullptr)
        return;
    // The definition sets no stiffness or damping, so the spring also comes from this call.
    ApplyLive();
}

void TargetJoint2D::ApplyLive()
{
    if (m_Joint == nullptr)
        return;
    b2MouseJoint* joint = Mouse(m_Joint);
    float stiffness = 0.0f;
    float damping = 0.0f;
    // Turns hertz and a damping ratio into the stiffness and damping Box2D takes. The result
    // depends on the bodies' masses, so OnBodyMassChanged has to repeat it.
    Box2DCompat::LinearSpring(m_Frequency, m_DampingRatio, joint->GetBodyA(), joint->GetBodyB(), stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
    joint->SetMaxForce(m_MaxForce);
    joint->SetTarget(b2Vec2(m_Target.x, m_Target.y));
}

void TargetJoint2D::OnBodyMassChanged()
{
    ApplyLive();
}

void TargetJoint2D::SetAnchor(const Vector2f& anchor)
{
    if (!AcceptFinite(IsFiniteVector2(anchor), "anchor"))
        return;
    m_Anchor = ClampJointVector(anchor);
    // Box2D works out a mouse joint's anchor once, when the joint is made, and offers no setter
    // for it.
    if (m_Joint != nullptr)
        ReCreate(false);
}

void TargetJoint2D::SetTarget(const Vector2f& target)
{
    if (!AcceptFinite(IsFiniteVector2(target), "target"))
        return;
    m_Target = target;
    // Moves the target without touching the spring. Box2D wakes the body when the target differs,
    // so a sleeping body follows.
    if (m_Joint != nullptr)
        Mouse(m_Joint)->SetTarget(b2Vec2(target.x, target.y));
}

void TargetJoint2D::SetMaxForce(float force)
{
    // Only NaN is refused, whereas the anchor and target must be finite: an infinite force goes on
    // to the clamp.
    if (!AcceptFinite(!std::isnan(force), "maxForce"))
        return;
    m_MaxForce = ClampJointValue(force, 0.0f, kJointValueLimit);
    ApplyLive();
}

void TargetJoint2D::SetDampingRatio(float ratio)
{
    if (!AcceptFinite(!std::isnan(ratio), "dampingRatio"))
        return;
    m_DampingRatio = ClampJointValue(ratio, 0.0f, 1.0f);
    ApplyLive();
}

void TargetJoint2D::SetFrequency(float frequency)
{
    if (!AcceptFinite(!std::isnan(frequency), "frequency"))
        return;
    m_Frequency = ClampJointValue(frequency, 0.0f, kJointValueLimit);
    ApplyLive();
}

template<class TransferFunction>
void TargetJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Anchor);
    TRANSFER(m_Target);
    TRANSFER(m_AutoConfigureTarget);
    // Pads after the lone bool, so the floats that follow start aligned.
    transfer.Align();
    TRANSFER(m_MaxForce);
    TRANSFER(m_DampingRatio);
    TRANSFER(m_Frequency);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TargetJoint2D)

/*
 * Turns the anchors a user sets into the local anchors a Box2D joint needs, and supplies the rest
 * distance and reference angle that joints measure from the bodies' poses. Stored anchors are
 * unscaled, whereas Box2D bodies carry no scale, so scale is multiplied in on the way to a joint
 * definition and divided out when a connected anchor is measured. Changing an anchor setting while
 * a joint is live rebuilds the joint, which runs through these helpers again.
 */
#include "Runtime/Physics2D/AnchoredJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(AnchoredJoint2D)

void RegisterClass_AnchoredJoint2D()
{
    RegisterInitializeClassCallback(AnchoredJoint2D::kClassID, &AnchoredJoint2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Anchor = ClampJointVector(m_Anchor);
    m_ConnectedAnchor = ClampJointVector(m_ConnectedAnchor);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    // Refused values leave both the stored anchor and the live joint untouched. Clamping comes
    // after this check and deals with finite values.
    if (!AcceptFinite(IsFiniteVector2(anchor), "anchor"))
        return;
    m_Anchor = ClampJointVector(anchor);
    if (m_Joint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    if (!AcceptFinite(IsFiniteVector2(anchor), "connectedAnchor"))
        return;
    // With auto-configuration on, ConfigureAnchors replaces this value by a measured one whenever
    // it can.
    m_ConnectedAnchor = ClampJointVector(anchor);
    if (m_Joint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetAutoConfigureConnectedAnchor(bool flag)
{
    m_AutoConfigureConnectedAnchor = flag;
    if (m_Joint != nullptr)
        ReCreate(false);
}

Vector2f AnchoredJoint2D::OwnScale() const
{
    const Vector3f scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    return Vector2f(scale.x, scale.y);
}

Vector2f AnchoredJoint2D::ConnectedScale() const
{
    Rigidbody2D* connected = ConnectedRigidbody();
    // Unit scale leaves the anchor in plain world units when there is no connected body.
    if (connected == nullptr || connected->GetGameObjectPtr() == nullptr)
        return Vector2f(1.0f, 1.0f);
    const Vector3f scale = connected->GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    return Vector2f(scale.x, scale.y);
}

void AnchoredJoint2D::ConfigureAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB)
{
    const Vector2f scaleA = OwnScale();
    localAnchorA.Set(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    const Vector2f scaleB = ConnectedScale();
    if (!m_AutoConfigureConnectedAnchor)
    {
        // A connected anchor set by hand is only scaled, never written back.
        localAnchorB.Set(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
        return;
    }
    b2Body* bodyA = FetchBodyA();
    // Without body A there is no pose to measure from, so localAnchorB keeps whatever the caller
    // put in it.
    if (bodyA == nullptr)
        return;
    const b2Vec2 world = b2Mul(bodyA->GetTransform(), localAnchorA);
    if (ConnectedRigidbody() != nullptr)
    {
        b2Body* bodyB = FetchBodyB();
        if (bodyB == nullptr)
            return;
        // The world point is expressed in body B's frame. With the anchor at world (1, 0) and an
        // unrotated body B at (3, 0) of scale 2, the local anchor is (-2, 0) and the stored one
        // (-1, 0).
        localAnchorB = b2MulT(bodyB->GetTransform(), world);
        // A zero scale leaves the stored anchor as it was rather than making it infinite.
        if (scaleB.x != 0.0f && scaleB.y != 0.0f)
            m_ConnectedAnchor = Vector2f(localAnchorB.x / scaleB.x, localAnchorB.y / scaleB.y);
        return;
    }
    // With no connected body the world point serves directly as the second anchor.
    localAnchorB = world;
    m_ConnectedAnchor = Vector2f(world.x, world.y);
}

float AnchoredJoint2D::ConfigureDistance(const b2Vec2& localAnchorA, const b2Vec2& localAnchorB) const
{
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    if (bodyA == nullptr || bodyB == nullptr)
        return 0.0f;
    const b2Vec2 delta = b2Mul(bodyB->GetTransform(), localAnchorB) - b2Mul(bodyA->GetTransform(), localAnchorA);
    return delta.Length();
}

void AnchoredJoint2D::KeepReferenceAngle(bool resetReferenceAngle, float liveReferenceAngle)
{
    if (resetReferenceAngle)
    {
        // Forgetting the angle makes ReferenceAngle measure the current poses next time.
        m_HasStoredReferenceAngle = false;
        return;
    }
    // With no live joint there is no angle to keep, so one stored earlier stays valid.
    if (m_Joint == nullptr)
        return;
    m_StoredReferenceAngle = liveReferenceAngle;
    m_HasStoredReferenceAngle = true;
}

float AnchoredJoint2D::ReferenceAngle() const
{
    // The kept angle takes precedence, otherwise re-creating a joint that has already turned would
    // make its present pose the new zero. Measured afresh, bodies at 0.2 and 0.5 radians give 0.3.
    if (m_HasStoredReferenceAngle)
        return m_StoredReferenceAngle;
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    if (bodyA == nullptr || bodyB == nullptr)
        return 0.0f;
    return bodyB->GetAngle() - bodyA->GetAngle();
}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AutoConfigureConnectedAnchor);
    transfer.Align();
    TRANSFER(m_Anchor);
    TRANSFER(m_ConnectedAnchor);
    // Data from before the flag existed kept its connected anchor as stored.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Left on, the flag would let the next joint creation overwrite the connected anchor that
        // was just loaded.
        if (transfer.IsVersionSmallerOrEqual(3))
            m_AutoConfigureConnectedAnchor = false;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)

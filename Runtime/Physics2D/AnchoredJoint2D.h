#pragma once
// AnchoredJoint2D: the joints that pin a point on each body. The anchor lies on body A in its
// game object's space before scale; the connected anchor on body B likewise, or in the world
// when body B is the ground. With auto-configuration the connected anchor is measured from the
// poses at every creation, so the joint starts without a jolt.
#include "Runtime/Physics2D/Joint2D.h"

struct b2Vec2;

class AnchoredJoint2D : public Joint2D
{
    ORVANE_DECLARE_OBJECT(AnchoredJoint2D, Joint2D, 229, "AnchoredJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AnchoredJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : Joint2D(label, mode) {}

    void CheckConsistency() override;
    void Reset() override;
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);

    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool flag);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // Fills the two local anchors of a definition (configuring the connected anchor when set).
    void ConfigureAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB);
    // The world distance between two local anchors at the bodies' current poses.
    float ConfigureDistance(const b2Vec2& localAnchorA, const b2Vec2& localAnchorB) const;
    // The x and y of the world scale of the connected body, (1, 1) without one.
    Vector2f ConnectedScale() const;
    Vector2f OwnScale() const;

    // The joints that keep their reference angle across a re-creation (hinge, slider, fixed):
    // a reset forgets it, anything else keeps the live joint's angle (radians) for next time.
    void KeepReferenceAngle(bool resetReferenceAngle, float liveReferenceAngle);
    // The kept angle, or body B's angle less body A's.
    float ReferenceAngle() const;

    Vector2f m_Anchor = Vector2f(0.0f, 0.0f);
    Vector2f m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
    bool m_AutoConfigureConnectedAnchor = true;
    bool m_HasStoredReferenceAngle = false;
    float m_StoredReferenceAngle = 0.0f;
};

void RegisterClass_AnchoredJoint2D();

#pragma once
// TargetJoint2D: drags a point of its own body (the anchor) towards a world target with a
// limited force, like a damped spring; the ground body is always the other side, and the two
// always collide.
#include "Runtime/Physics2D/Joint2D.h"

class TargetJoint2D : public Joint2D
{
    ORVANE_DECLARE_OBJECT(TargetJoint2D, Joint2D, 257, "TargetJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    TargetJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : Joint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void Create() override;
    bool SwapBodies() const override { return true; }
    bool UseConnectedBody() const override { return false; }
    void OnBodyMassChanged() override;

    const Vector2f& GetAnchor() const { return m_Anchor; }
    void SetAnchor(const Vector2f& anchor);
    const Vector2f& GetTarget() const { return m_Target; }
    void SetTarget(const Vector2f& target);
    bool GetAutoConfigureTarget() const { return m_AutoConfigureTarget; }
    void SetAutoConfigureTarget(bool flag) { m_AutoConfigureTarget = flag; }
    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ApplyLive();

    Vector2f m_Anchor = Vector2f(0.0f, 0.0f);
    Vector2f m_Target = Vector2f(0.0f, 0.0f);
    float m_MaxForce = 10000.0f;
    float m_DampingRatio = 1.0f;
    float m_Frequency = 5.0f;
    bool m_AutoConfigureTarget = true;
};

void RegisterClass_TargetJoint2D();

#pragma once
// RelativeJoint2D: holds body B at a linear offset (in body A's frame) and an angular offset
// (degrees) from body A, with a limited force and torque.
#include "Runtime/Physics2D/Joint2D.h"

class RelativeJoint2D : public Joint2D
{
    ORVANE_DECLARE_OBJECT(RelativeJoint2D, Joint2D, 254, "RelativeJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    RelativeJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : Joint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;

    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force);
    float GetMaxTorque() const { return m_MaxTorque; }
    void SetMaxTorque(float torque);
    float GetCorrectionScale() const { return m_CorrectionScale; }
    void SetCorrectionScale(float scale);
    bool GetAutoConfigureOffset() const { return m_AutoConfigureOffset; }
    void SetAutoConfigureOffset(bool flag) { m_AutoConfigureOffset = flag; }
    Vector2f GetLinearOffset() const;
    void SetLinearOffset(const Vector2f& offset);
    float GetAngularOffset() const; // degrees
    void SetAngularOffset(float degrees);
    // The world position towards which body A is driven; (0, 0) without a Box2D joint.
    Vector2f GetTarget() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ApplyLive();

    float m_MaxForce = 10000.0f;
    float m_MaxTorque = 10000.0f;
    float m_CorrectionScale = 0.3f;
    bool m_AutoConfigureOffset = true;
    Vector2f m_LinearOffset = Vector2f(0.0f, 0.0f);
    float m_AngularOffset = 0.0f;
};

void RegisterClass_RelativeJoint2D();

/*
 * Adds a damping ratio and a frequency to the anchored joint and overrides the hooks that build,
 * tear down and reload it. OnBodyMassChanged is among them because a spring's stiffness follows
 * from its frequency and the masses of the bodies.
 */
#pragma once
// FixedJoint2D: welds two bodies together, rigidly (frequency 0) or springily in the angle.
#include "Runtime/Physics2D/AnchoredJoint2D.h"

class FixedJoint2D : public AnchoredJoint2D
{
    ORVANE_DECLARE_OBJECT(FixedJoint2D, AnchoredJoint2D, 255, "FixedJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    FixedJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void Cleanup(bool resetReferenceAngle) override;
    void OnBodyMassChanged() override;

    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);
    float GetReferenceAngle() const; // degrees

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ApplySpring();

    float m_DampingRatio = 0.0f;
    // Starts at 0, so a new joint is the rigid weld until a frequency is set.
    float m_Frequency = 0.0f;
};

void RegisterClass_FixedJoint2D();

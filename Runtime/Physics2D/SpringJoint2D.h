#pragma once
// SpringJoint2D: pulls the two anchors towards a distance like a damped spring of a frequency
// (hertz) and damping ratio; a frequency of 0 makes it a rigid link.
#include "Runtime/Physics2D/AnchoredJoint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    ORVANE_DECLARE_OBJECT(SpringJoint2D, AnchoredJoint2D, 231, "SpringJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void OnBodyMassChanged() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    void SetAutoConfigureDistance(bool flag) { m_AutoConfigureDistance = flag; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ApplyLive();

    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
    bool m_AutoConfigureDistance = true;
};

void RegisterClass_SpringJoint2D();

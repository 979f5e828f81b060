#pragma once
// Keeps the distance between the two anchors within a range, elastically: a kit distance joint
// with its spring, minimum and maximum all enabled.
#include "Runtime/Dynamics/Joint.h"

class SpringJoint : public Joint
{
    ORVANE_DECLARE_OBJECT(SpringJoint, Joint, 145, "SpringJoint")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SpringJoint() override;

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;

    float GetSpring() const { return m_Spring; }
    void SetSpring(float spring);
    float GetDamper() const { return m_Damper; }
    void SetDamper(float damper);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    float GetTolerance() const { return m_Tolerance; }
    void SetTolerance(float tolerance);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The kit's range is written ordered; the component keeps its own order.
    void WriteDistanceRange();
    // A script value that is not finite is refused; the rest are clamped into [lo, ceiling].
    bool StoreClamped(float& field, float value, float lo, const char* what);

    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 0.0f;
    float m_Damper = 0.0f;
    float m_Tolerance = 0.0f;
};

void RegisterClass_SpringJoint();

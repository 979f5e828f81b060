/*
 * Declares the joint's settings and the limits its distance is clamped to.
 */
#pragma once
// DistanceJoint2D: keeps the two anchors at a distance, or with maxDistanceOnly at most at it
// (a rope).
#include "Runtime/Physics2D/AnchoredJoint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    ORVANE_DECLARE_OBJECT(DistanceJoint2D, AnchoredJoint2D, 232, "DistanceJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // The floor is above zero, so a rod measured between coinciding anchors still gets a length of
    // 0.005.
    static constexpr float kMinDistance = 0.005f;
    static constexpr float kMaxDistance = 1000000.0f;

    DistanceJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool flag);
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    // Only stores the flag: a live joint keeps its length until Create runs again.
    void SetAutoConfigureDistance(bool flag) { m_AutoConfigureDistance = flag; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // An input to Create, and also its output when m_AutoConfigureDistance is set.
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
    bool m_AutoConfigureDistance = true;
};

void RegisterClass_DistanceJoint2D();

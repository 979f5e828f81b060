#pragma once
// A ball-and-socket joint for ragdoll limbs: the anchors stay together, the bodies turn within a
// twist range about the axis and a swing cone about the two axes across it, with spring-damped
// limits and optional projection. A kit six-axis joint, linear axes locked, turns limited.
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointValues.h"

class CharacterJoint : public Joint
{
    ORVANE_DECLARE_OBJECT(CharacterJoint, Joint, 144, "CharacterJoint")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    CharacterJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CharacterJoint() override;

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    virtual void SetSwingAxis(const Vector3f& axis);

    Vector3f GetSwingAxis() const { return m_SwingAxis; }
    SoftJointLimit GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    SoftJointLimit GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    SoftJointLimit GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    SoftJointLimit GetSwing2Limit() const { return m_Swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    SoftJointLimitSpring GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    SoftJointLimitSpring GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    bool GetEnableProjection() const { return m_EnableProjection; }
    void SetEnableProjection(bool enable);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionDistance(float distance);
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    void SetProjectionAngle(float angle);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The twist pair from both stored ends, the restitution and contact distance from one.
    void WriteTwistLimit(const SoftJointLimit& end);
    void WriteSwingLimit(int swing);
    bool RefuseLimit(const SoftJointLimit& limit) const;

    Vector3f m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection = false;
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;
};

// The version-1 layout's limit pair (each with its own spring) as the limits and one spring:
// the larger spring and the larger damper, the low record's on a tie.
void ConvertOrvane4LimitPair(const SoftJointLimit_Orvane4& low, const SoftJointLimit_Orvane4& high,
                             SoftJointLimit& lowOut, SoftJointLimit& highOut, SoftJointLimitSpring& spring);

// Whether a read takes the version-1 layout, whose limits carry their springs.
template<class TransferFunction>
bool ReadsOrvane4Limits(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsSafeBinaryRead())
        return transfer.IsVersionSmallerOrEqual(1);
    return false;
}

// A limit pair with its spring: stored as the spring and the two limits, or in the version-1
// layout as the two limits each with a spring of its own.
template<class TransferFunction>
void TransferLimitPair(TransferFunction& transfer, bool orvane4, const char* springName, const char* lowName,
                       const char* highName, SoftJointLimitSpring& spring, SoftJointLimit& low, SoftJointLimit& high)
{
    if (orvane4)
    {
        SoftJointLimit_Orvane4 oldLow, oldHigh;
        transfer.Transfer(oldLow, lowName);
        transfer.Transfer(oldHigh, highName);
        ConvertOrvane4LimitPair(oldLow, oldHigh, low, high, spring);
        return;
    }
    transfer.Transfer(spring, springName);
    transfer.Transfer(low, lowName);
    transfer.Transfer(high, highName);
}

void RegisterClass_CharacterJoint();

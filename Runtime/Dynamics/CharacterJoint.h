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

void RegisterClass_CharacterJoint();

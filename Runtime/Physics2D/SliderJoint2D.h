/*
 * Declares the stored settings of a sliding joint and the overrides that build, check and clean up
 * its Box2D counterpart. The axis angle is either given or measured from the anchors: a connected
 * anchor straight above the anchor gives 90 degrees.
 */
#pragma once
// SliderJoint2D: the bodies slide along an axis (an angle in body A's frame, in degrees), with
// an optional motor and translation limits.
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"

class SliderJoint2D : public AnchoredJoint2D
{
    ORVANE_DECLARE_OBJECT(SliderJoint2D, AnchoredJoint2D, 234, "SliderJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SliderJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void Cleanup(bool resetReferenceAngle) override;

    float GetAngle() const { return m_Angle; }
    void SetAngle(float degrees);
    bool GetAutoConfigureAngle() const { return m_AutoConfigureAngle; }
    // Stores the flag and nothing else, so turning it on does not by itself measure the angle
    // again.
    void SetAutoConfigureAngle(bool flag) { m_AutoConfigureAngle = flag; }
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool flag);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool flag);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    // An upper limit below the lower one is raised to it, so {5, 2} is stored as {5, 5}. Limits
    // are switched on too.
    void SetLimits(const JointTranslationLimits2D& limits);

    // Gives 0 between the limits or with limits off.
    int GetLimitState() const;
    float GetReferenceAngle() const; // degrees
    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorForce(float dt) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    float m_Angle = 0.0f;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
    bool m_AutoConfigureAngle = true;
};

void RegisterClass_SliderJoint2D();

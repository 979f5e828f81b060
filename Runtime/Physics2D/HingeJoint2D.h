/*
 * Stores the motor, the limits and a flag for each, and mirrors them to the Box2D joint when it
 * exists. The settings outlive that joint, so they can be changed at any time, whereas the limit
 * state, angles, speed and torque are read from it and are 0 without it.
 */
#pragma once
// HingeJoint2D: the two bodies turn about a shared point, with an optional motor and angle
// limits. Scripts and data speak degrees; Box2D radians.
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"

class HingeJoint2D : public AnchoredJoint2D
{
    ORVANE_DECLARE_OBJECT(HingeJoint2D, AnchoredJoint2D, 233, "HingeJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void Cleanup(bool resetReferenceAngle) override;

    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool flag);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool flag);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Also turns the motor on, unless the values are refused as not finite.
    void SetMotor(const JointMotor2D& motor);
    const JointAngleLimits2D& GetLimits() const { return m_AngleLimits; }
    void SetLimits(const JointAngleLimits2D& limits);

    int GetLimitState() const;
    float GetReferenceAngle() const; // degrees
    float GetJointAngle() const;     // degrees
    float GetJointSpeed() const;     // degrees per second
    // dt is the step in seconds; one below 0.0001 gives 0.
    float GetMotorTorque(float dt) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ApplyLimits();

    JointMotor2D m_Motor;
    // Clamped but not sorted, so GetLimits can return a lower angle above the upper one.
    JointAngleLimits2D m_AngleLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
};

void RegisterClass_HingeJoint2D();

#pragma once
// WheelJoint2D: a sprung slide along an axis with free rotation and an optional motor: body A
// is the car, the connected body the wheel. It never auto-configures its connected anchor.
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"

class WheelJoint2D : public AnchoredJoint2D
{
    ORVANE_DECLARE_OBJECT(WheelJoint2D, AnchoredJoint2D, 235, "WheelJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    WheelJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void OnBodyMassChanged() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetSuspension(const JointSuspension2D& suspension);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool flag);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);

    float GetJointTranslation() const;
    float GetJointSpeed() const; // degrees per second
    float GetMotorTorque(float dt) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ApplySpring();

    JointSuspension2D m_Suspension;
    JointMotor2D m_Motor;
    bool m_UseMotor = false;
};

void RegisterClass_WheelJoint2D();

#pragma once
// A hinge: the two bodies turn about one axis, with optional limits, a motor and a spring
// towards a target angle. It is a kit revolute joint, except while the spring is in use and the
// motor is not: then a six-axis joint whose only free turn is the twist, driven by a spring.
// Switching between the two rebuilds the kit joint, carrying its frames over.
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointValues.h"
#include "Runtime/Math/Quaternion.h"

class HingeJoint : public Joint
{
    ORVANE_DECLARE_OBJECT(HingeJoint, Joint, 59, "HingeJoint")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~HingeJoint() override;

    void CheckConsistency() override;
    void Create() override;

    JointMotor GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor);
    JointLimits GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    JointSpring GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use);
    // Degrees in (−180, 180] from the pose at creation; 0 without a kit joint.
    float GetAngle() const;
    // Degrees per second about the axis; 0 without a kit joint.
    float GetVelocity() const;
    bool GetSpringDriveActive() const { return m_SpringDriveActive; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool IsSixAxis() const;
    void GetClampedLimits(float& lower, float& upper) const;
    void WriteJointLimits();
    void WriteUseLimits();
    void WriteJointMotor();
    void WriteJointSpring();
    void GetLocalFrames(physx::PxTransform& f0, physx::PxTransform& f1) const;
    void ReleaseAndCreateJoint();
    void WriteStateOnNewJoint(const physx::PxTransform& f0, const physx::PxTransform& f1);
    void Rebuild();
    // The kit joint's kind must change for the new flags.
    bool KindMismatch() const { return m_Joint != nullptr && IsSixAxis() != m_SpringDriveActive; }

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    Quaternionf m_InitialRelativeRotation = Quaternionf::identity;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
    bool m_SpringDriveActive = false;
};

void RegisterClass_HingeJoint();

#pragma once
// The full six-axis joint: each linear and angular axis of the joint frame locked, limited or
// free, soft limits, drives towards a target pose and velocities, a frame given in world space
// and the two bodies swappable. A kit six-axis joint whose whole parameter set one operation
// (SetupD6) writes, re-run by every setter.
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointValues.h"
#include "Runtime/Math/Quaternion.h"

class ConfigurableJoint : public Joint
{
    ORVANE_DECLARE_OBJECT(ConfigurableJoint, Joint, 153, "ConfigurableJoint")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ConfigurableJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ConfigurableJoint() override;
    static void InitializeClass() {}
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    virtual void SetSecondaryAxis(const Vector3f& axis);

    // Motions by axis: 0–2 linear x, y, z; 3–5 angular x, y, z. Stored as given.
    int GetMotion(int axis) const { return m_Motions[axis]; }
    void SetMotion(int axis, int motion);
    SoftJointLimit GetLinearLimit() const { return m_LinearLimit; }
    void SetLinearLimit(const SoftJointLimit& limit);
    SoftJointLimit GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    SoftJointLimit GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    SoftJointLimit GetAngularYLimit() const { return m_AngularYLimit; }
    void SetAngularYLimit(const SoftJointLimit& limit);
    SoftJointLimit GetAngularZLimit() const { return m_AngularZLimit; }
    void SetAngularZLimit(const SoftJointLimit& limit);
    // Drives by index: 0–2 x, y, z; 3 angular X; 4 angular YZ; 5 slerp.
    JointDrive GetDrive(int index) const { return *DriveAt(index); }
    void SetDrive(int index, const JointDrive& drive);
    SoftJointLimitSpring GetLinearLimitSpring() const { return m_LinearLimitSpring; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& spring);
    SoftJointLimitSpring GetAngularXLimitSpring() const { return m_AngularXLimitSpring; }
    void SetAngularXLimitSpring(const SoftJointLimitSpring& spring);
    SoftJointLimitSpring GetAngularYZLimitSpring() const { return m_AngularYZLimitSpring; }
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& spring);
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    void SetRotationDriveMode(int mode);
    int GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionMode(int mode);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionDistance(float distance);
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    void SetProjectionAngle(float angle);
    Vector3f GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(const Vector3f& position);
    Quaternionf GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation);
    Vector3f GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetVelocity(const Vector3f& velocity);
    Vector3f GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    Vector3f GetSecondaryAxis() const { return m_SecondaryAxis; }
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetConfiguredInWorldSpace(bool worldSpace);
    bool GetSwapBodies() const { return m_SwapBodies; }
    void SetSwapBodies(bool swap);

    // The whole parameter set onto the kit joint.
    void SetupD6();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    bool FramesSwapped() const override { return m_SwapBodies; }
    // The consistency pass, except that a drive's unlimited force (the reset value) reaches the
    // kit as the largest float rather than the clamps' ceiling.
    void MakeSafeForKit() override;

private:
    JointDrive* DriveAt(int index);
    const JointDrive* DriveAt(int index) const;
    void Refresh()
    {
        if (m_Joint != nullptr)
            SetupD6();
    }

    int m_Motions[6] = {2, 2, 2, 2, 2, 2};
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 180.0f;
    int m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_TargetRotation = Quaternionf::identity;
    Vector3f m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
};

void RegisterClass_ConfigurableJoint();

#pragma once
// JointRef and the kinds of 3D joint: a script's handle of a joint tying its object's rigid body
// to another body or to the world (the script classes "Joint", "HingeJoint", "SpringJoint",
// "FixedJoint", "CharacterJoint" and "ConfigurableJoint"). Every member is an internal call under
// "OrvaneEngine.<class>::<member>": scalars and enumerations by their accessors' names, vectors,
// rotations and value structs through "INTERNAL_get_"/"INTERNAL_set_" into a zero-filled local.
// A null or destroyed joint raises the null-reference exception before any native code runs;
// values the joint cannot take are clamped or refused by the joint itself, with its error.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Physics/JointStructs.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

class Joint;

namespace OrvaneEngine
{
class RigidbodyRef;

class JointRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    // Null for null.
    static JointRef From(::Joint* native);

    // The other body; null ties the joint to the world. Setting stores the body's reference.
    RigidbodyRef get_connectedBody() const;
    void set_connectedBody(const ObjectRefBase& body) const;
    Vector3 get_axis() const;
    void set_axis(const Vector3& value) const;
    Vector3 get_anchor() const;
    void set_anchor(const Vector3& value) const;
    Vector3 get_connectedAnchor() const;
    void set_connectedAnchor(const Vector3& value) const;
    bool get_autoConfigureConnectedAnchor() const;
    void set_autoConfigureConnectedAnchor(bool value) const;
    bool get_enableCollision() const;
    void set_enableCollision(bool value) const;
    bool get_enablePreprocessing() const;
    void set_enablePreprocessing(bool value) const;
    float get_breakForce() const;
    void set_breakForce(float value) const;
    float get_breakTorque() const;
    void set_breakTorque(float value) const;

    // Every joint class with its internal calls.
    static void Register();
};

// Turns about one axis, with an optional motor, limits and spring; the velocity and angle are
// the kit joint's (0 without one).
class HingeJointRef : public JointRef
{
public:
    using JointRef::JointRef;
    JointMotor get_motor() const;
    void set_motor(const JointMotor& value) const;
    JointLimits get_limits() const;
    void set_limits(const JointLimits& value) const;
    JointSpring get_spring() const;
    void set_spring(const JointSpring& value) const;
    bool get_useMotor() const;
    void set_useMotor(bool value) const;
    bool get_useLimits() const;
    void set_useLimits(bool value) const;
    bool get_useSpring() const;
    void set_useSpring(bool value) const;
    float get_velocity() const;
    float get_angle() const;
};

// Keeps the two bodies between a minimum and a maximum distance with a spring.
class SpringJointRef : public JointRef
{
public:
    using JointRef::JointRef;
    float get_spring() const;
    void set_spring(float value) const;
    float get_damper() const;
    void set_damper(float value) const;
    float get_minDistance() const;
    void set_minDistance(float value) const;
    float get_maxDistance() const;
    void set_maxDistance(float value) const;
    float get_tolerance() const;
    void set_tolerance(float value) const;
};

// Holds the two bodies together; it has only the joint members.
class FixedJointRef : public JointRef
{
public:
    using JointRef::JointRef;
};

// A ball-and-socket joint with twist and swing limits, for limbs.
class CharacterJointRef : public JointRef
{
public:
    using JointRef::JointRef;
    Vector3 get_swingAxis() const;
    void set_swingAxis(const Vector3& value) const;
    SoftJointLimitSpring get_twistLimitSpring() const;
    void set_twistLimitSpring(const SoftJointLimitSpring& value) const;
    SoftJointLimitSpring get_swingLimitSpring() const;
    void set_swingLimitSpring(const SoftJointLimitSpring& value) const;
    SoftJointLimit get_lowTwistLimit() const;
    void set_lowTwistLimit(const SoftJointLimit& value) const;
    SoftJointLimit get_highTwistLimit() const;
    void set_highTwistLimit(const SoftJointLimit& value) const;
    SoftJointLimit get_swing1Limit() const;
    void set_swing1Limit(const SoftJointLimit& value) const;
    SoftJointLimit get_swing2Limit() const;
    void set_swing2Limit(const SoftJointLimit& value) const;
    bool get_enableProjection() const;
    void set_enableProjection(bool value) const;
    float get_projectionDistance() const;
    void set_projectionDistance(float value) const;
    float get_projectionAngle() const;
    void set_projectionAngle(float value) const;
};

// Each of the six axes locked, limited or free, with drives towards targets.
class ConfigurableJointRef : public JointRef
{
public:
    using JointRef::JointRef;
    Vector3 get_secondaryAxis() const;
    void set_secondaryAxis(const Vector3& value) const;
    Vector3 get_targetPosition() const;
    void set_targetPosition(const Vector3& value) const;
    Vector3 get_targetVelocity() const;
    void set_targetVelocity(const Vector3& value) const;
    Vector3 get_targetAngularVelocity() const;
    void set_targetAngularVelocity(const Vector3& value) const;
    Quaternion get_targetRotation() const;
    void set_targetRotation(const Quaternion& value) const;
    ConfigurableJointMotion get_xMotion() const;
    void set_xMotion(ConfigurableJointMotion value) const;
    ConfigurableJointMotion get_yMotion() const;
    void set_yMotion(ConfigurableJointMotion value) const;
    ConfigurableJointMotion get_zMotion() const;
    void set_zMotion(ConfigurableJointMotion value) const;
    ConfigurableJointMotion get_angularXMotion() const;
    void set_angularXMotion(ConfigurableJointMotion value) const;
    ConfigurableJointMotion get_angularYMotion() const;
    void set_angularYMotion(ConfigurableJointMotion value) const;
    ConfigurableJointMotion get_angularZMotion() const;
    void set_angularZMotion(ConfigurableJointMotion value) const;
    SoftJointLimitSpring get_linearLimitSpring() const;
    void set_linearLimitSpring(const SoftJointLimitSpring& value) const;
    SoftJointLimitSpring get_angularXLimitSpring() const;
    void set_angularXLimitSpring(const SoftJointLimitSpring& value) const;
    SoftJointLimitSpring get_angularYZLimitSpring() const;
    void set_angularYZLimitSpring(const SoftJointLimitSpring& value) const;
    SoftJointLimit get_linearLimit() const;
    void set_linearLimit(const SoftJointLimit& value) const;
    SoftJointLimit get_lowAngularXLimit() const;
    void set_lowAngularXLimit(const SoftJointLimit& value) const;
    SoftJointLimit get_highAngularXLimit() const;
    void set_highAngularXLimit(const SoftJointLimit& value) const;
    SoftJointLimit get_angularYLimit() const;
    void set_angularYLimit(const SoftJointLimit& value) const;
    SoftJointLimit get_angularZLimit() const;
    void set_angularZLimit(const SoftJointLimit& value) const;
    JointDrive get_xDrive() const;
    void set_xDrive(const JointDrive& value) const;
    JointDrive get_yDrive() const;
    void set_yDrive(const JointDrive& value) const;
    JointDrive get_zDrive() const;
    void set_zDrive(const JointDrive& value) const;
    JointDrive get_angularXDrive() const;
    void set_angularXDrive(const JointDrive& value) const;
    JointDrive get_angularYZDrive() const;
    void set_angularYZDrive(const JointDrive& value) const;
    JointDrive get_slerpDrive() const;
    void set_slerpDrive(const JointDrive& value) const;
    RotationDriveMode get_rotationDriveMode() const;
    void set_rotationDriveMode(RotationDriveMode value) const;
    JointProjectionMode get_projectionMode() const;
    void set_projectionMode(JointProjectionMode value) const;
    float get_projectionDistance() const;
    void set_projectionDistance(float value) const;
    float get_projectionAngle() const;
    void set_projectionAngle(float value) const;
    bool get_configuredInWorldSpace() const;
    void set_configuredInWorldSpace(bool value) const;
    bool get_swapBodies() const;
    void set_swapBodies(bool value) const;
};
} // namespace OrvaneEngine

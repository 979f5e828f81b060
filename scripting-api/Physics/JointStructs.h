#pragma once
// The value structs of the 3D joints: a spring towards a target (the wheel's suspension reads it
// too), a motor, hinge limits, soft limits with their springs, and a drive. Their fields cross
// to the engine as bytes, in the engine's own order; the accessors are the script properties.
#include <cstdint>

namespace OrvaneEngine
{
struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

struct JointMotor
{
    float m_TargetVelocity = 0.0f;
    float m_Force = 0.0f;
    int32_t m_FreeSpin = 0;

    float get_targetVelocity() const { return m_TargetVelocity; }
    void set_targetVelocity(float value) { m_TargetVelocity = value; }
    float get_force() const { return m_Force; }
    void set_force(float value) { m_Force = value; }
    // Only a flag of exactly 1 spins freely.
    bool get_freeSpin() const { return m_FreeSpin == 1; }
    void set_freeSpin(bool value) { m_FreeSpin = value ? 1 : 0; }
};

// The engine reads and writes the first five fields; the two trailing ones are kept for older
// scripts and are never sent.
struct JointLimits
{
    float m_Min = 0.0f;
    float m_Max = 0.0f;
    float m_Bounciness = 0.0f;
    float m_BounceMinVelocity = 0.0f;
    float m_ContactDistance = 0.0f;
    float minBounce = 0.0f;
    float maxBounce = 0.0f;

    float get_min() const { return m_Min; }
    void set_min(float value) { m_Min = value; }
    float get_max() const { return m_Max; }
    void set_max(float value) { m_Max = value; }
    float get_bounciness() const { return m_Bounciness; }
    void set_bounciness(float value) { m_Bounciness = value; }
    float get_bounceMinVelocity() const { return m_BounceMinVelocity; }
    void set_bounceMinVelocity(float value) { m_BounceMinVelocity = value; }
    float get_contactDistance() const { return m_ContactDistance; }
    void set_contactDistance(float value) { m_ContactDistance = value; }
};

struct SoftJointLimit
{
    float m_Limit = 0.0f;
    float m_Bounciness = 0.0f;
    float m_ContactDistance = 0.0f;

    float get_limit() const { return m_Limit; }
    void set_limit(float value) { m_Limit = value; }
    float get_bounciness() const { return m_Bounciness; }
    void set_bounciness(float value) { m_Bounciness = value; }
    // The older spelling of bounciness.
    float get_bouncyness() const { return m_Bounciness; }
    void set_bouncyness(float value) { m_Bounciness = value; }
    float get_contactDistance() const { return m_ContactDistance; }
    void set_contactDistance(float value) { m_ContactDistance = value; }
    // Kept for older scripts: the spring moved to SoftJointLimitSpring. They read 0, and
    // setting them does nothing.
    float get_spring() const { return 0.0f; }
    void set_spring(float) {}
    float get_damper() const { return 0.0f; }
    void set_damper(float) {}
};

struct SoftJointLimitSpring
{
    float m_Spring = 0.0f;
    float m_Damper = 0.0f;

    float get_spring() const { return m_Spring; }
    void set_spring(float value) { m_Spring = value; }
    float get_damper() const { return m_Damper; }
    void set_damper(float value) { m_Damper = value; }
};

// Kept for older scripts as JointDrive.mode; drives act on position and velocity together.
enum class JointDriveMode : int
{
    None = 0,
    Position = 1,
    Velocity = 2,
    PositionAndVelocity = 3,
};

struct JointDrive
{
    float m_PositionSpring = 0.0f;
    float m_PositionDamper = 0.0f;
    float m_MaximumForce = 0.0f;

    float get_positionSpring() const { return m_PositionSpring; }
    void set_positionSpring(float value) { m_PositionSpring = value; }
    float get_positionDamper() const { return m_PositionDamper; }
    void set_positionDamper(float value) { m_PositionDamper = value; }
    float get_maximumForce() const { return m_MaximumForce; }
    void set_maximumForce(float value) { m_MaximumForce = value; }
    // Reads None whatever was set.
    JointDriveMode get_mode() const { return JointDriveMode::None; }
    void set_mode(JointDriveMode) {}
};

// How a configurable joint lets each axis move.
enum class ConfigurableJointMotion : int
{
    Locked = 0,
    Limited = 1,
    Free = 2,
};

// Whether the angular drives act per axis or by spherical interpolation.
enum class RotationDriveMode : int
{
    XYAndZ = 0,
    Slerp = 1,
};

// How a joint is pulled back when it strays past its limits.
enum class JointProjectionMode : int
{
    None = 0,
    PositionAndRotation = 1,
    PositionOnly = 2,
};
} // namespace OrvaneEngine

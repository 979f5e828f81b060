#pragma once
// The value structs the 2D joints hand to scripts: a motor, angle and translation limits and a
// wheel suspension. Each is plain floats in the order scripts lay them out, so a script copy
// crosses to native code unchanged; a struct read from a joint is a copy and changes nothing
// until it is assigned back.
#include <cstddef>
#include <type_traits>

namespace OrvaneEngine
{
struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f; // degrees
    float m_UpperAngle = 0.0f;

    float get_min() const { return m_LowerAngle; }
    void set_min(float value) { m_LowerAngle = value; }
    float get_max() const { return m_UpperAngle; }
    void set_max(float value) { m_UpperAngle = value; }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f; // world units along the slider axis
    float m_UpperTranslation = 0.0f;

    float get_min() const { return m_LowerTranslation; }
    void set_min(float value) { m_LowerTranslation = value; }
    float get_max() const { return m_UpperTranslation; }
    void set_max(float value) { m_UpperTranslation = value; }
};

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorTorque = 0.0f;

    float get_motorSpeed() const { return m_MotorSpeed; }
    void set_motorSpeed(float value) { m_MotorSpeed = value; }
    float get_maxMotorTorque() const { return m_MaximumMotorTorque; }
    void set_maxMotorTorque(float value) { m_MaximumMotorTorque = value; }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.0f;
    float m_Frequency = 0.0f; // hertz
    float m_Angle = 0.0f;     // degrees

    float get_dampingRatio() const { return m_DampingRatio; }
    void set_dampingRatio(float value) { m_DampingRatio = value; }
    float get_frequency() const { return m_Frequency; }
    void set_frequency(float value) { m_Frequency = value; }
    float get_angle() const { return m_Angle; }
    void set_angle(float value) { m_Angle = value; }
};

static_assert(std::is_standard_layout_v<JointAngleLimits2D> && sizeof(JointAngleLimits2D) == 8);
static_assert(offsetof(JointAngleLimits2D, m_LowerAngle) == 0 && offsetof(JointAngleLimits2D, m_UpperAngle) == 4);
static_assert(std::is_standard_layout_v<JointTranslationLimits2D> && sizeof(JointTranslationLimits2D) == 8);
static_assert(offsetof(JointTranslationLimits2D, m_LowerTranslation) == 0 &&
              offsetof(JointTranslationLimits2D, m_UpperTranslation) == 4);
static_assert(std::is_standard_layout_v<JointMotor2D> && sizeof(JointMotor2D) == 8);
static_assert(offsetof(JointMotor2D, m_MotorSpeed) == 0 && offsetof(JointMotor2D, m_MaximumMotorTorque) == 4);
static_assert(std::is_standard_layout_v<JointSuspension2D> && sizeof(JointSuspension2D) == 12);
static_assert(offsetof(JointSuspension2D, m_DampingRatio) == 0 && offsetof(JointSuspension2D, m_Frequency) == 4 &&
              offsetof(JointSuspension2D, m_Angle) == 8);
} // namespace OrvaneEngine

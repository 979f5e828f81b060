#pragma once
// The value structures the 2D joints share: a motor, angle and translation limits and a wheel
// suspension. Plain data; the joints clamp what they store.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cmath>
#include <limits>

struct JointMotor2D
{
    DECLARE_SERIALIZE_NO_PPTR(JointMotor2D)
    float m_MotorSpeed = 0.0f;          // degrees per second (hinge, wheel), units per second (slider)
    float m_MaximumMotorForce = 10000.0f; // torque for hinge and wheel, force for the slider
};

struct JointAngleLimits2D
{
    DECLARE_SERIALIZE_NO_PPTR(JointAngleLimits2D)
    float m_LowerAngle = 0.0f; // degrees
    float m_UpperAngle = 359.0f;
};

struct JointTranslationLimits2D
{
    DECLARE_SERIALIZE_NO_PPTR(JointTranslationLimits2D)
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
};

struct JointSuspension2D
{
    DECLARE_SERIALIZE_NO_PPTR(JointSuspension2D)
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f; // hertz
    float m_Angle = 90.0f;    // degrees: the slide axis in body A's frame
};

template<class TransferFunction>
void JointMotor2D::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_MotorSpeed);
    TRANSFER(m_MaximumMotorForce);
}

template<class TransferFunction>
void JointAngleLimits2D::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_LowerAngle);
    TRANSFER(m_UpperAngle);
}

template<class TransferFunction>
void JointTranslationLimits2D::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_LowerTranslation);
    TRANSFER(m_UpperTranslation);
}

template<class TransferFunction>
void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_DampingRatio);
    TRANSFER(m_Frequency);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // The old form held the slide axis as a vector. A version-1 node without one keeps
        // the current angle.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The reader leaves a field it does not find untouched: the marker tells absence.
            const Vector2f absent(std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
            Vector2f axis = absent;
            transfer.Transfer(axis, "m_LocalAxis");
            if (axis.x == absent.x && axis.y == absent.y)
                return;
            m_Angle = std::isfinite(axis.x) && std::isfinite(axis.y)
                          ? std::atan2(axis.y, axis.x) / (2.0f * 3.14159265f) * 360.0f
                          : 90.0f;
            return;
        }
    }
    TRANSFER(m_Angle);
}

// The joints' clamp: [lo, hi], with a value that is not a number taken as lo so that loaded
// data never hands Box2D a NaN.
inline float ClampJointValue(float value, float lo, float hi)
{
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

constexpr float kJointValueLimit = 1000000.0f;

// Loaded vectors: one that is not finite becomes (0, 0), and each component stays within the
// value limit so that anchors and offsets far out never drive Box2D's solver past the float range.
inline Vector2f ClampJointVector(const Vector2f& v)
{
    if (!std::isfinite(v.x) || !std::isfinite(v.y))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(ClampJointValue(v.x, -kJointValueLimit, kJointValueLimit),
                    ClampJointValue(v.y, -kJointValueLimit, kJointValueLimit));
}

inline JointMotor2D ClampJointMotor2D(JointMotor2D motor)
{
    motor.m_MotorSpeed = ClampJointValue(motor.m_MotorSpeed, -kJointValueLimit, kJointValueLimit);
    motor.m_MaximumMotorForce = ClampJointValue(motor.m_MaximumMotorForce, 0.0f, kJointValueLimit);
    return motor;
}

// The upper limit may stay below the lower: the hinge hands Box2D the smaller one first.
inline JointAngleLimits2D ClampJointAngleLimits2D(JointAngleLimits2D limits)
{
    limits.m_LowerAngle = ClampJointValue(limits.m_LowerAngle, -kJointValueLimit, kJointValueLimit);
    limits.m_UpperAngle = ClampJointValue(limits.m_UpperAngle, -kJointValueLimit, kJointValueLimit);
    return limits;
}

inline JointTranslationLimits2D ClampJointTranslationLimits2D(JointTranslationLimits2D limits)
{
    limits.m_LowerTranslation = ClampJointValue(limits.m_LowerTranslation, -kJointValueLimit, kJointValueLimit);
    limits.m_UpperTranslation = ClampJointValue(limits.m_UpperTranslation, -kJointValueLimit, kJointValueLimit);
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
    return limits;
}

inline JointSuspension2D ClampJointSuspension2D(JointSuspension2D suspension)
{
    suspension.m_DampingRatio = ClampJointValue(suspension.m_DampingRatio, 0.0f, 1.0f);
    suspension.m_Frequency = ClampJointValue(suspension.m_Frequency, 0.0f, kJointValueLimit);
    suspension.m_Angle = ClampJointValue(suspension.m_Angle, -kJointValueLimit, kJointValueLimit);
    return suspension;
}

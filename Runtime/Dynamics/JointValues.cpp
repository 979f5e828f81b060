/*
 * Brings joint settings into the ranges the kit is given and derives radians and contact distances
 * from them. Records go in and corrected copies come out, except that the twist pair is corrected
 * in place. Range clamping runs through two small helpers, which also replace NaN. No state is
 * kept between calls.
 */
#include "Runtime/Dynamics/JointValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float ClampJointFloat(float value, float lo, float hi)
{
    // The test is negated because a comparison with NaN is false: written as value < lo, NaN would
    // slip through both tests unchanged.
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

namespace
{
constexpr float B = kJointValueCeiling;

// A cone half or linear extent: exactly 0 means locked and stays; anything else is at least
// the smallest usable value.
float ClampLockableLimit(float value, float smallest, float largest)
{
    // Zero must be caught before the range test, which would raise it and unlock the limit. With
    // the swing range 3 to 177, 0 stays 0, 0.5 and -5 become 3, and 200 becomes 177.
    if (value == 0.0f)
        return 0.0f;
    if (!(value >= smallest))
        return smallest;
    return value > largest ? largest : value;
}
} // namespace

JointMotor EnforceJointMotorConsistency(JointMotor motor)
{
    motor.targetVelocity = ClampJointFloat(motor.targetVelocity, -B, B);
    motor.force = ClampJointFloat(motor.force, 0.0f, B);
    return motor;
}

JointLimits EnforceJointLimitsConsistency(JointLimits limits)
{
    // Both ends are clamped before they are compared, so NaN cannot defeat the swap: min 10 with
    // max NaN first gives max -B, then the range -B to 10.
    limits.min = ClampJointFloat(limits.min, -B, B);
    limits.max = ClampJointFloat(limits.max, -B, B);
    if (limits.max < limits.min)
        std::swap(limits.min, limits.max);
    limits.bounciness = ClampJointFloat(limits.bounciness, 0.0f, B);
    limits.bounceMinVelocity = ClampJointFloat(limits.bounceMinVelocity, 0.0f, B);
    limits.contactDistance = ClampJointFloat(limits.contactDistance, 0.0f, B);
    return limits;
}

JointSpring EnforceJointSpringConsistency(JointSpring spring)
{
    spring.spring = ClampJointFloat(spring.spring, 0.0f, B);
    spring.damper = ClampJointFloat(spring.damper, 0.0f, B);
    spring.targetPosition = ClampJointFloat(spring.targetPosition, -180.0f, 180.0f);
    return spring;
}

SoftJointLimit EnforceSwingLimitConsistency(SoftJointLimit limit)
{
    limit.bounciness = ClampJointFloat(limit.bounciness, 0.0f, 1.0f);
    limit.contactDistance = ClampJointFloat(limit.contactDistance, 0.0f, B);
    limit.limit = ClampLockableLimit(limit.limit, 3.0f, 177.0f);
    return limit;
}

SoftJointLimit EnforceTwistLimitConsistencyDetail(const SoftJointLimit& low, const SoftJointLimit& high,
                                                  bool returnHigh)
{
    SoftJointLimit result = returnHigh ? high : low;
    result.bounciness = ClampJointFloat(result.bounciness, 0.0f, 1.0f);
    result.contactDistance = ClampJointFloat(result.contactDistance, 0.0f, B);
    // Both ends are needed whichever half is wanted: low 50 and high 20 give 20 for the low half
    // and 50 for the high one.
    const float lo = ClampJointFloat(low.limit, -177.0f, 177.0f);
    const float hi = ClampJointFloat(high.limit, -177.0f, 177.0f);
    result.limit = returnHigh ? std::max(lo, hi) : std::min(lo, hi);
    return result;
}

void EnforceTwistLimitConsistency(SoftJointLimit& low, SoftJointLimit& high)
{
    // low is overwritten before high is worked out, so a crossed pair closes up instead of
    // swapping: low 50 and high 20 both end at 20.
    low = EnforceTwistLimitConsistencyDetail(low, high, false);
    high = EnforceTwistLimitConsistencyDetail(low, high, true);
}

SoftJointLimit EnforceLinearLimitConsistency(SoftJointLimit limit)
{
    limit.bounciness = ClampJointFloat(limit.bounciness, 0.0f, 1.0f);
    limit.contactDistance = ClampJointFloat(limit.contactDistance, 0.0f, B);
    limit.limit = ClampLockableLimit(limit.limit, 0.001f, B);
    return limit;
}

JointDrive EnforceJointDriveConsistency(JointDrive drive)
{
    drive.positionSpring = ClampJointFloat(drive.positionSpring, 0.0f, B);
    drive.positionDamper = ClampJointFloat(drive.positionDamper, 0.0f, B);
    drive.maximumForce = ClampJointFloat(drive.maximumForce, 0.0f, B);
    return drive;
}

SoftJointLimitSpring EnforceSoftJointLimitSpringConsistency(SoftJointLimitSpring spring)
{
    spring.spring = ClampJointFloat(spring.spring, 0.0f, B);
    spring.damper = ClampJointFloat(spring.damper, 0.0f, B);
    return spring;
}

float JointRadians(float degrees)
{
    // 90 degrees gives 0.25 turns, then 0.5 times π, about 1.5708. Reordering the float operations
    // could change the last bits.
    const float turns = degrees / 360.0f;
    return (turns + turns) * std::numbers::pi_v<float>;
}

float AngularContactDistance(float startRadians, float fallback, float restitution)
{
    if (restitution > 0.0f)
        return 1e-5f;
    const float c = startRadians > 0.0f ? startRadians : fallback;
    return std::max(0.2f, c);
}

float LinearContactDistance(const SoftJointLimit& limit)
{
    if (limit.bounciness > 0.0f)
        return 1e-5f;
    // An unset distance starts from 0.01; the floor below then raises anything under 0.2, while
    // 0.5 is kept.
    const float c = limit.contactDistance > 0.0f ? limit.contactDistance : 0.01f;
    return std::max(0.2f, c);
}

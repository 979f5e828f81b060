#pragma once
// The small value records the 3D joints describe motors, springs, limits and drives with, the
// clamps every setter and load passes them through (so what is stored is always in range), and
// the shared rules for turning them into kit limit parameters.
#include "Runtime/Serialize/SerializeUtility.h"

#include <limits>

// The clamps' ceiling: one step below the largest finite float.
constexpr float kJointValueCeiling = 3.4028232e38f;
constexpr float kMaxFloat = std::numeric_limits<float>::max();

struct JointSpring
{
    DECLARE_SERIALIZE_NO_PPTR(JointSpring)
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f; // degrees
};

struct JointMotor
{
    DECLARE_SERIALIZE_NO_PPTR(JointMotor)
    float targetVelocity = 0.0f; // degrees per second
    float force = 0.0f;
    int freeSpin = 0;
};

struct JointLimits
{
    DECLARE_SERIALIZE_NO_PPTR(JointLimits)
    float min = 0.0f; // degrees
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.0f;
    float contactDistance = 0.0f; // degrees
};

struct SoftJointLimit
{
    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit)
    float limit = 0.0f; // degrees, or a distance for the linear limit
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
};

struct SoftJointLimitSpring
{
    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimitSpring)
    float spring = 0.0f;
    float damper = 0.0f;
};

struct JointDrive
{
    DECLARE_SERIALIZE_NO_PPTR(JointDrive)
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = kMaxFloat;
};

// The version-1 layout of the character and configurable joints' limits, springs inside.
struct SoftJointLimit_Orvane4
{
    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit_Orvane4)
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
};

// ---- Clamps ----

// [lo, hi]; NaN becomes lo.
float ClampJointFloat(float value, float lo, float hi);
JointMotor EnforceJointMotorConsistency(JointMotor motor);
JointLimits EnforceJointLimitsConsistency(JointLimits limits);
JointSpring EnforceJointSpringConsistency(JointSpring spring);
SoftJointLimit EnforceSwingLimitConsistency(SoftJointLimit limit);
// One half of a twist pair: returnHigh picks which record comes back.
SoftJointLimit EnforceTwistLimitConsistencyDetail(const SoftJointLimit& low, const SoftJointLimit& high,
                                                  bool returnHigh);
// The pair in the two calls every user makes: low first, then high against the new low.
void EnforceTwistLimitConsistency(SoftJointLimit& low, SoftJointLimit& high);
SoftJointLimit EnforceLinearLimitConsistency(SoftJointLimit limit);
JointDrive EnforceJointDriveConsistency(JointDrive drive);
SoftJointLimitSpring EnforceSoftJointLimitSpringConsistency(SoftJointLimitSpring spring);

// ---- Kit conversions ----

// Degrees to radians as the kit is handed them: degrees / 360, doubled, times π, in floats.
float JointRadians(float degrees);
// Contact distance of an angular limit (radians): start is the record's contact distance in
// radians when above 0 (already clamped by the caller), else fallback; 1e-5 for a bouncing limit,
// otherwise at least 0.2.
float AngularContactDistance(float startRadians, float fallback, float restitution);
// The default start of a pair and of a cone.
inline float PairContactFallback(float lower, float upper)
{
    const float spread = 0.49f * (upper - lower);
    return spread < 0.1f ? spread : 0.1f;
}
inline float ConeContactFallback(float yAngle, float zAngle)
{
    const float spread = 0.49f * (yAngle < zAngle ? yAngle : zAngle);
    return spread < 0.1f ? spread : 0.1f;
}
float LinearContactDistance(const SoftJointLimit& limit);

// ---- Stored forms ----

template<class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    TRANSFER(spring);
    TRANSFER(damper);
    TRANSFER(targetPosition);
}

template<class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    TRANSFER(targetVelocity);
    TRANSFER(force);
    transfer.Transfer(freeSpin, "freeSpin", 0x100);
}

template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    TRANSFER(min);
    TRANSFER(max);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Older data bounced each end on its own; the reader leaves a field it does not find
        // untouched, so a marker tells whether "bounciness" is there.
        const float absent = -kMaxFloat;
        bounciness = absent;
        TRANSFER(bounciness);
        if (bounciness == absent)
        {
            float minBounce = 0.0f, maxBounce = 0.0f;
            transfer.Transfer(minBounce, "minBounce");
            transfer.Transfer(maxBounce, "maxBounce");
            bounciness = minBounce > maxBounce ? minBounce : maxBounce;
        }
    }
    else
        TRANSFER(bounciness);
    TRANSFER(bounceMinVelocity);
    TRANSFER(contactDistance);
}

template<class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    TRANSFER(limit);
    TRANSFER(bounciness);
    TRANSFER(contactDistance);
}

template<class TransferFunction>
void SoftJointLimitSpring::Transfer(TransferFunction& transfer)
{
    TRANSFER(spring);
    TRANSFER(damper);
}

template<class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(positionSpring);
    TRANSFER(positionDamper);
    TRANSFER(maximumForce);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // The first layout had no force limit.
        if (transfer.IsVersionSmallerOrEqual(1))
            maximumForce = kMaxFloat;
    }
}

template<class TransferFunction>
void SoftJointLimit_Orvane4::Transfer(TransferFunction& transfer)
{
    TRANSFER(limit);
    TRANSFER(bounciness);
    TRANSFER(spring);
    TRANSFER(damper);
}

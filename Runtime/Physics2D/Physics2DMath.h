#pragma once
// The angle conversions and Z rotations the 2D physics shares.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"

#include <box2d/b2_math.h>

#include <cmath>

constexpr float kPhysics2DDegreesToRadians = 0.017453292f;
constexpr float kPhysics2DRadiansToDegrees = 57.29578f;

// The rotation about Z of a quaternion, radians: 2 atan2(z, w) with w made non-negative.
inline float ZAngleOf(const Quaternionf& q)
{
    return q.w < 0.0f ? 2.0f * std::atan2(-q.z, -q.w) : 2.0f * std::atan2(q.z, q.w);
}

// The rotation about the world Z axis by angle (radians) applied before q.
inline Quaternionf RotateAboutWorldZ(const Quaternionf& q, float angle)
{
    const float s = std::sin(angle * 0.5f);
    const float c = std::cos(angle * 0.5f);
    return Quaternionf(q.x * c - q.y * s, q.x * s + q.y * c, q.z * c + q.w * s, q.w * c - q.z * s);
}

inline bool IsFiniteVector2(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

inline Vector2f ToVector2f(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

inline b2Vec2 ToB2Vec(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

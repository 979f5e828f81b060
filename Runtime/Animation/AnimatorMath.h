#pragma once
// Conversions between the engine's vectors and quaternions and the animation runtime's four-lane
// values, and the limb goals' orientation offsets, as the animator's files use them.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/torvik/human/humanbuild.h"

namespace AnimatorMath
{
inline math::float4 ToFloat4(const Vector3f& v, float w = 0.0f)
{
    return math::float4(v.x, v.y, v.z, w);
}

inline math::float4 ToFloat4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

inline Vector3f ToVector3(const math::float4& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}

inline Quaternionf ToQuaternion(const math::float4& q)
{
    return Quaternionf(q.x(), q.y(), q.z(), q.w());
}

// goal: 0 left foot, 1 right foot, 2 left hand, 3 right hand.
inline math::float4 GoalOffset(int goal)
{
    return torvik::human::HumanGetGoalOrientationOffset(torvik::human::Goal(goal));
}
} // namespace AnimatorMath

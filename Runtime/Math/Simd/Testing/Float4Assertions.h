#pragma once
// Comparisons of four-lane values for tests, with the lanes of both sides in the message.
#include "Runtime/Math/Simd/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace math_testing
{
// Every lane within epsilon (a NaN lane never is).
inline ::testing::AssertionResult Near(math::float4 a, math::float4 b, float epsilon)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure()
                   << "(" << a.x() << ", " << a.y() << ", " << a.z() << ", " << a.w() << ") vs (" << b.x() << ", "
                   << b.y() << ", " << b.z() << ", " << b.w() << ") lane " << i;
    }
    return ::testing::AssertionSuccess();
}

// The same rotation: q or -q.
inline ::testing::AssertionResult SameRotation(math::float4 a, math::float4 b, float epsilon)
{
    if (Near(a, b, epsilon) || Near(a, -b, epsilon))
        return ::testing::AssertionSuccess();
    return Near(a, b, epsilon);
}

// The angle between two rotations in degrees, sign-blind; through the relative rotation's vector
// part, which keeps small angles exact where an arc cosine of the dot product cannot.
inline float AngleDegrees(math::float4 a, math::float4 b)
{
    const math::float4 d = math::quatMul(math::quatConj(math::normalize(a)), math::normalize(b));
    const double v = std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y() + double(d.z()) * d.z());
    return float(2.0 * std::atan2(v, std::fabs(double(d.w()))) * 57.29577951308232);
}
} // namespace math_testing

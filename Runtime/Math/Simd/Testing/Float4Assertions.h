#pragma once
// Comparisons of four-lane values for tests, with the lanes of both sides in the message.
#include "Runtime/Math/Simd/float4.h"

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
} // namespace math_testing

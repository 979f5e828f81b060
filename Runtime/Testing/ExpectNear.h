#pragma once
// Component-wise closeness of vectors, with the failing component named in the report.
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

inline void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

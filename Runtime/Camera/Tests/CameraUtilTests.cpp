/*
 * Checks two pieces of camera arithmetic against values worked out by hand: the six clip planes
 * taken from a projection matrix, and the rounding of a float rectangle to integers. The plane
 * tests share a helper that compares exactly, so their matrices are chosen to avoid inexact input.
 */
#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct ExpectedPlane
{
    float x, y, z, d;
};

// The order of the planes is part of what is checked. A point p is inside a plane when dot(normal,
// p) + distance is not negative; for the identity's left plane that is x + 1 >= 0.
void ExpectPlanes(const Matrix4x4f& m, const ExpectedPlane (&expected)[6])
{
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    const char* names[6] = {"left", "right", "bottom", "top", "near", "far"};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(planes[i].normal.x, expected[i].x) << names[i];
        EXPECT_EQ(planes[i].normal.y, expected[i].y) << names[i];
        EXPECT_EQ(planes[i].normal.z, expected[i].z) << names[i];
        EXPECT_EQ(planes[i].distance, expected[i].d) << names[i];
    }
}

TEST(ExtractProjectionPlanes, IdentityGivesTheUnitCube)
{
    const ExpectedPlane cube[6] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                   {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
    ExpectPlanes(Matrix4x4f::identity, cube);
}

TEST(ExtractProjectionPlanes, PerspectiveOfNinetyDegrees)
{
    // fov 90, aspect 1, near 1, far 3, written out so that no cotangent rounding enters.
    Matrix4x4f m;
    m.SetZero();
    m.Get(0, 0) = 1.0f;
    m.Get(1, 1) = 1.0f;
    // With near 1 and far 3 these are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3. The
    // last row plus the third is (0, 0, -3, -3), which normalises to the near plane (0, 0, -1,
    // -1).
    m.Get(2, 2) = -2.0f;
    m.Get(2, 3) = -3.0f;
    m.Get(3, 2) = -1.0f;
    const float h = 0.707106769f; // 1 / sqrt(2) in float
    const ExpectedPlane expected[6] = {{h, 0, -h, 0},  {-h, 0, -h, 0}, {0, h, -h, 0},
                                       {0, -h, -h, 0}, {0, 0, -1, -1}, {0, 0, 1, 3}};
    ExpectPlanes(m, expected);
}

TEST(ExtractProjectionPlanes, ZeroNormalGivesNonFinitePlane)
{
    Matrix4x4f m;
    m.SetZero();
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    // A zero matrix gives a normal of length 0, which has no unit form, so callers cannot expect
    // finite planes from it.
    EXPECT_FALSE(std::isfinite(planes[0].normal.x));
}
} // namespace

TEST(RectfToRectInt, HalvesRoundUpAndNegativeFarEdgesBecomeZero)
{
    struct Case
    {
        Rectf in;
        RectInt out;
    };
    // Edges are rounded, not sizes. In the second row y = -1.6 rounds to -2 and the far edge -1.2
    // becomes 0, so a height of 0.4 turns into 2. In the last row the edges saturate at both ends
    // of int, and their difference, too large for an int, saturates as well.
    const Case cases[] = {
        {Rectf(0.5f, 1.5f, 2.0f, 2.0f), RectInt(1, 2, 2, 2)},
        {Rectf(-0.5f, -1.6f, 3.2f, 0.4f), RectInt(0, -2, 3, 2)},
        {Rectf(0.0f, 0.0f, 375.0f, 667.0f), RectInt(0, 0, 375, 667)},
        {Rectf(-1.0f, -1.2f, 0.2f, 0.1f), RectInt(-1, -1, 1, 1)},
        {Rectf(0.49f, 0.0f, 0.0f, 0.0f), RectInt(0, 0, 0, 0)},
        // Values no int holds saturate instead of overflowing.
        {Rectf(std::nanf(""), 0.0f, std::nanf(""), 4.0f), RectInt(0, 0, 0, 4)},
        {Rectf(0.0f, 0.0f, 1e20f, 1.0f), RectInt(0, 0, 2147483647, 1)},
        {Rectf(-3e9f, 0.0f, 6e9f, 1.0f), RectInt(-2147483647 - 1, 0, 2147483647, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectfToRectInt(c.in), c.out) << c.in.x << ", " << c.in.y << ", " << c.in.width << ", " << c.in.height;
}

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
::testing::AssertionResult Near(const Vector3f& a, const Vector3f& b, float epsilon = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
} // namespace

TEST(Vector3, ConstantsAndLayout)
{
    EXPECT_EQ(Vector3f::epsilon, 0.00001f);
    EXPECT_EQ(Vector2f::epsilon, 0.00001f);
    EXPECT_TRUE(std::isinf(Vector3f::infinity));
    EXPECT_TRUE(std::isinf(Vector3f::infinityVec.x) && std::isinf(Vector3f::infinityVec.z));
    EXPECT_EQ(Vector3f::one, Vector3f(1, 1, 1));
    Vector3f v(1, 2, 3);
    EXPECT_EQ(&v[2], &v.z);
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis);
    EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 0.000001f), Vector3f::yAxis), Vector3f::yAxis);
}

TEST(Vector3, OrthoNormalizeTwoVectors)
{
    struct Case
    {
        Vector3f u, v, expectedU, expectedV;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 0, 5), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
        // Parallel: v collapses and falls back to a perpendicular of u.
        {Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 3, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Vector3f u = c.u, v = c.v;
        OrthoNormalize(&u, &v);
        EXPECT_TRUE(Near(u, c.expectedU));
        EXPECT_TRUE(Near(v, c.expectedV));
    }
    Vector3f u(1, 2, 3), v(-2, 0.5f, 4);
    OrthoNormalize(&u, &v);
    EXPECT_NEAR(Magnitude(u), 1.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(v), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(u, v), 0.0f, 1e-6f);
}

TEST(Vector3, OrthoNormalizeThreeVectors)
{
    Vector3f u(1, 1, 0), v(0, 1, 1), w(1, 0, 1);
    OrthoNormalize(&u, &v, &w);
    EXPECT_NEAR(Dot(u, v), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(u, w), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(v, w), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(w), 1.0f, 1e-6f);
    EXPECT_TRUE(Near(w, Cross(u, v))); // right-handed for this input

    // w lying in the plane of u and v collapses to u × v.
    Vector3f a(1, 0, 0), b(0, 1, 0), c(3, -2, 0);
    OrthoNormalize(&a, &b, &c);
    EXPECT_TRUE(Near(c, Vector3f(0, 0, 1)));
}

TEST(Vector3, OrthoNormalVectorFastIsUnitAndPerpendicular)
{
    for (const Vector3f& n : {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0.6f, 0.0f, 0.8f),
                              Vector3f(0.1f, -0.99f, 0.1f), Vector3f(0, 0, -3)})
    {
        Vector3f p = OrthoNormalVectorFast(n);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
    }
    EXPECT_TRUE(Near(OrthoNormalVectorFast(Vector3f(1, 0, 0)), Vector3f(0, 1, 0)));
}

TEST(Vector3, MoveTowards)
{
    struct Case
    {
        Vector3f current, target;
        float maxDelta;
        Vector3f expected;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), 2.0f, Vector3f(1.2f, 1.6f, 0)},
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), 10.0f, Vector3f(3, 4, 0)},
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), 5.0f, Vector3f(3, 4, 0)},
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), -2.0f, Vector3f(-1.2f, -1.6f, 0)},
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0.0f, Vector3f(1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(MoveTowards(c.current, c.target, c.maxDelta), c.expected)) << c.maxDelta;
}

TEST(Vector3, RotateTowards)
{
    EXPECT_TRUE(Near(RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 3, 0), 0.5f, 0.25f),
                     Vector3f(std::cos(0.5f), std::sin(0.5f), 0) * 2.25f));
    EXPECT_TRUE(Near(RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 3, 0), 100.0f, 100.0f), Vector3f(0, 3, 0)));
    // Shrinking is limited too.
    EXPECT_TRUE(Near(RotateTowards(Vector3f(0, 0, 4), Vector3f(0, 0, 1), 1.0f, 0.5f), Vector3f(0, 0, 3.5f)));
    // Opposite directions turn about a perpendicular axis by the allowed angle.
    Vector3f turned = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.3f, 0.0f);
    EXPECT_NEAR(Magnitude(turned), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(turned, Vector3f(1, 0, 0)), std::cos(0.3f), 1e-6f);
    // A zero vector just moves.
    EXPECT_TRUE(Near(RotateTowards(Vector3f(0, 0, 0), Vector3f(0, 3, 0), 1.0f, 1.0f), Vector3f(0, 1, 0)));
}

TEST(Vector3, SlerpInterpolatesDirectionAndLength)
{
    EXPECT_TRUE(Near(Slerp(Vector3f(2, 0, 0), Vector3f(-3, 0, 0), 0.5f), Vector3f(0, 0, -2.5f)));
    EXPECT_TRUE(
        Near(Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f), Vector3f(std::sqrt(0.5f), std::sqrt(0.5f), 0) * 1.5f));
    EXPECT_TRUE(Near(Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.0f), Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 1.0f), Vector3f(0, 2, 0)));
    // Degenerate inputs blend linearly.
    EXPECT_TRUE(Near(Slerp(Vector3f(0, 0, 0), Vector3f(0, 2, 0), 0.25f), Vector3f(0, 0.5f, 0)));
    EXPECT_TRUE(Near(Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0)));
}

TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
        float invLength;
    };
    const float big = 1e30f;   // squaring would overflow
    const float small = 1e-4f; // squaring would lose precision long before this
    const Case cases[] = {
        {Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0), 0.2f},
        {Vector3f(0.000001f, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, 0, -2), Vector3f(0, 0, -1), 0.5f},
        {Vector3f(-5, 5, 0), Vector3f(-std::sqrt(0.5f), std::sqrt(0.5f), 0), std::sqrt(0.5f) / 5.0f},
        {Vector3f(big, big, 0), Vector3f(std::sqrt(0.5f), std::sqrt(0.5f), 0), std::sqrt(0.5f) / big},
        {Vector3f(0, small, small), Vector3f(0, std::sqrt(0.5f), std::sqrt(0.5f)), std::sqrt(0.5f) / small},
        // Components within 0.00001 of zero count as zero.
        {Vector3f(0.000005f, 2, 0), Vector3f(0, 1, 0), 0.5f},
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        Vector3f out = NormalizeRobust(c.in, invLength);
        EXPECT_TRUE(Near(out, c.out, 1e-6f)) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(invLength, c.invLength, std::fabs(c.invLength) * 1e-5f);
    }
    float invLength = -1.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NormalizeRobust(Vector3f(nan, nan, nan), invLength), Vector3f(0, 1, 0));
    EXPECT_EQ(invLength, 0.0f);
}

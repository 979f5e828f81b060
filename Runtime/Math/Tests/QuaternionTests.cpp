/*
 * Checks quaternion products, Euler and matrix conversions, interpolation, angular distance and
 * the builders that aim one direction at another. Expected rotations come from turns about a
 * single axis, from axis-angle matrices or from worked angles, and a round trip is judged by the
 * rotation it yields where several answers are valid. The Euler tests walk the rotation orders by
 * number, so the tables below must stay in step with the enumerators. Degenerate input has its own
 * cases, which expect the identity or an untouched output.
 */
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

namespace
{
const math::RotationOrder kAllOrders[] = {math::kOrderXYZ, math::kOrderXZY, math::kOrderYZX,
                                          math::kOrderYXZ, math::kOrderZXY, math::kOrderZYX};

// Axis index of each rotation, in the order the rotations apply.
struct OrderAxes
{
    int first, second, third;
};
// Indexed by the numeric value of the rotation order, so the rows must follow the enumerators:
// entry 4, for kOrderZXY, is {2, 0, 1}, meaning z, then x, then y.
const OrderAxes kAxesOfOrder[] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Sets one component and relies on a default-constructed Vector3f being zero: Axis(1) is (0, 1,
// 0).
Vector3f Axis(int i)
{
    Vector3f a;
    a[i] = 1.0f;
    return a;
}

// Goes through an axis-angle matrix and no quaternion, which gives the Euler test an expectation
// independent of the code it checks.
Vector3f RotateAbout(const Vector3f& v, int axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(Axis(axis), angle);
    return m.MultiplyVector3(v);
}

// Turns about one shared axis add and interpolate as plain angles, so expected values can be
// worked out by hand.
Quaternionf AboutY(float angle)
{
    return AxisAngleToQuaternion(Vector3f::yAxis, angle);
}

::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    if (CompareRotationsApproximately(a, b, epsilon))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

::testing::AssertionResult NearVector(const Vector3f& a, const Vector3f& b, float epsilon)
{
    // Compares per component, limit included. A NaN makes its comparison false and so counts as a
    // failure.
    if (std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
} // namespace

TEST(Quaternion, HamiltonProductAppliesTheRightFactorFirst)
{
    Quaternionf a = AxisAngleToQuaternion(Vector3f::xAxis, kPI * 0.5f);
    // The other order would show: turning about x first leaves the x axis in place, and z then
    // takes it to y, not z.
    Quaternionf b = AxisAngleToQuaternion(Vector3f::zAxis, kPI * 0.5f);
    // z first takes x to y, then x takes y to z.
    EXPECT_TRUE(NearVector(RotateVectorByQuat(a * b, Vector3f::xAxis), Vector3f::zAxis, 1e-6f));
    Quaternionf q = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.7f));
    Vector3f v(1.0f, 2.0f, -3.0f);
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    EXPECT_TRUE(NearVector(RotateVectorByQuat(q, v), m.MultiplyVector3(v), 1e-5f));
    EXPECT_TRUE(SameRotation(q * Inverse(q), Quaternionf::identity, 1e-6f));
}

TEST(Quaternion, EulerOfZeroIsIdentityInEveryOrder)
{
    for (math::RotationOrder order : kAllOrders)
    {
        EXPECT_EQ(EulerToQuaternion(Vector3f::zero, order), Quaternionf::identity) << order;
        // Expects exact zeros; an angle a hair below zero that got wrapped would come out near 2π.
        EXPECT_EQ(QuaternionToEuler(Quaternionf::identity, order), Vector3f::zero) << order;
    }
}

TEST(Quaternion, EulerOrdersApplyTheirAxesInTheNamedOrder)
{
    const Vector3f euler(0.4f, -1.2f, 2.5f);
    const Vector3f v(0.3f, -0.8f, 1.7f);
    for (int order = 0; order < 6; ++order)
    {
        const OrderAxes& axes = kAxesOfOrder[order];
        // Angles are looked up by axis, not by position in the order. For order 4 the vector turns
        // about z by 2.5, then about x by 0.4, then about y by −1.2.
        Vector3f expected = RotateAbout(v, axes.first, euler[axes.first]);
        expected = RotateAbout(expected, axes.second, euler[axes.second]);
        expected = RotateAbout(expected, axes.third, euler[axes.third]);
        Quaternionf q = EulerToQuaternion(euler, static_cast<math::RotationOrder>(order));
        EXPECT_TRUE(NearVector(RotateVectorByQuat(q, v), expected, 1e-5f)) << "order " << order;
    }
}

TEST(Quaternion, EulerRoundTripsInEveryOrderIncludingGimbalLock)
{
    const float half = kPI * 0.5f;
    for (int order = 0; order < 6; ++order)
    {
        // Gimbal lock happens when the middle rotation reaches ±90°, and which component that is
        // depends on the order.
        const int middle = kAxesOfOrder[order].second;
        std::vector<Vector3f> cases = {Vector3f(0.1f, 0.2f, 0.3f), Vector3f(-0.5f, 1.0f, -2.0f),
                                       Vector3f(3.0f, -0.7f, 6.0f), Vector3f(1.2f, 0.4f, -1.4f)};
        // Exactly at the lock on both sides, 0.003 short of it, and 0.2 beyond it.
        for (float middleAngle : {half, -half, half - 0.003f, -half + 0.003f, half + 0.2f})
        {
            Vector3f e(0.3f, 0.7f, -0.4f);
            e[middle] = middleAngle;
            cases.push_back(e);
        }
        for (const Vector3f& e : cases)
        {
            SCOPED_TRACE(::testing::Message() << "order " << order << " euler " << e.x << "," << e.y << "," << e.z);
            math::RotationOrder ro = static_cast<math::RotationOrder>(order);
            Quaternionf q = EulerToQuaternion(e, ro);
            // back need not equal e, since different angle triples can give the same rotation; a
            // middle angle past 90° is one such case. The check below therefore rebuilds a
            // quaternion and compares rotations.
            Vector3f back = QuaternionToEuler(q, ro);
            for (int i = 0; i < 3; ++i)
            {
                // Results lie in a range of one full turn shifted down by 0.0001, so tiny negative
                // angles may stay negative.
                EXPECT_GE(back[i], -0.0001f);
                EXPECT_LE(back[i], 2.0f * kPI - 0.0001f);
            }
            // Near the lock the float arcsine costs precision, hence the wider tolerance.
            EXPECT_TRUE(SameRotation(EulerToQuaternion(back, ro), q, 2e-3f));
        }
    }
}

TEST(Quaternion, GimbalLockPutsTheWholeTurnOnTheLastAxis)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
        float tolerance;
    };
    const float half = kPI * 0.5f;
    // At x = +90° the z and y turns share an axis and their difference counts: 0.3 − 0.2 = 0.1
    // goes to y and z becomes 0. At −90° they add up to 0.5, and x comes back as 2π − π/2 =
    // 4.712389. In the last case −0.5 + 2π = 5.7831855.
    const Case cases[] = {
        {Vector3f(half, 0.3f, 0.2f), Vector3f(1.57045f, 0.1f, 0.0f), 1e-4f},
        {Vector3f(-half, 0.3f, 0.2f), Vector3f(4.712389f, 0.5f, 0.0f), 1e-3f},
        // 0.003 below the lock the regular formulas still apply.
        {Vector3f(half - 0.003f, 0.3f, 0.2f), Vector3f(1.56785f, 0.3f, 0.2f), 1e-4f},
        // A negative angle is wrapped into the positive range.
        {Vector3f(0.0f, -0.5f, 0.0f), Vector3f(0.0f, 5.7831855f, 0.0f), 1e-5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vector3f out = QuaternionToEuler(EulerToQuaternion(c.in, math::kOrderZXY), math::kOrderZXY);
        EXPECT_TRUE(NearVector(out, c.out, c.tolerance));
    }
}

TEST(Quaternion, MatrixConversionsRoundTripThroughEveryBranch)
{
    // The last case has x = y and z = 0, so the two largest diagonal elements tie up to rounding,
    // and its w is negative.
    const Quaternionf cases[] = {
        Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)),  // trace > 0
        Quaternionf(1.0f, 0.0f, 0.0f, 0.0f),             // half turn about x: i = 0
        Normalize(Quaternionf(0.1f, 0.9f, 0.2f, 0.05f)), // i = 1
        Normalize(Quaternionf(0.2f, -0.1f, 0.9f, 0.1f)), // i = 2
        Normalize(Quaternionf(0.6f, 0.6f, 0.0f, -0.1f)),
    };
    for (const Quaternionf& q : cases)
    {
        Matrix3x3f m3;
        QuaternionToMatrix(q, m3);
        Quaternionf back;
        MatrixToQuaternion(m3, back);
        EXPECT_TRUE(SameRotation(back, q, 1e-5f));
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);

        Matrix4x4f m4;
        // The translation is there to be wiped: the conversion must write the whole 4x4 matrix,
        // not just its rotation part.
        m4.SetTranslate(Vector3f(5, 6, 7));
        QuaternionToMatrix(q, m4);
        EXPECT_EQ(m4.GetPosition(), Vector3f::zero);
        EXPECT_EQ(m4.GetRow(3), Vector4f(0, 0, 0, 1));
        MatrixToQuaternion(m4, back);
        EXPECT_TRUE(SameRotation(back, q, 1e-5f));
    }
}

TEST(Quaternion, MatrixToQuaternionNormalisesAScaledRotation)
{
    Matrix3x3f m;
    m.SetAxisAngle(Vector3f::zAxis, 0.5f);
    // The usual formula w = √(trace + 1)/2 gives about 1.13 for this matrix, more than a unit
    // quaternion can hold, so the result has to be normalised.
    m *= 1.5f;
    Quaternionf q;
    MatrixToQuaternion(m, q);
    EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f);
}

TEST(Quaternion, SlerpEndsAndMiddle)
{
    // The two turns are 1.2 apart, so t = 0.25 gives 0.3 + 0.3 = 0.6 and t = 1.5 gives 0.3 + 1.8 =
    // 2.1.
    Quaternionf a = AboutY(0.3f);
    Quaternionf b = AboutY(1.5f);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.0f), a, 1e-6f));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1.0f), b, 1e-6f));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), AboutY(0.6f), 1e-6f));
    // t is not clamped.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1.5f), AboutY(2.1f), 1e-5f));
    // Close rotations take the linear branch; its midpoint is exact by symmetry.
    EXPECT_TRUE(SameRotation(Slerp(AboutY(0.0f), AboutY(0.5f), 0.5f), AboutY(0.25f), 1e-6f));
}

TEST(Quaternion, SlerpTakesTheShorterArc)
{
    Quaternionf q = Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.8f));
    // Equal inputs enclose a zero angle, where dividing by its sine would be 0/0. Doubled inputs
    // must come out at unit length, and for q and −q, whose plain midpoint is zero, the result
    // keeps the sign of the first.
    EXPECT_TRUE(CompareApproximately(Slerp(q, q, 0.7f), q, 1e-6f));
    EXPECT_TRUE(CompareApproximately(Slerp(q * 2.0f, q * 2.0f, 0.3f), q, 1e-6f));
    EXPECT_TRUE(CompareApproximately(Slerp(q, -q, 0.5f), q, 1e-6f));

    // −AboutY(0.4) is the same rotation as AboutY(0.4), given with the opposite sign.
    EXPECT_TRUE(SameRotation(Slerp(Quaternionf::identity, -AboutY(0.4f), 0.5f), AboutY(0.2f), 1e-6f));
    // A turn of 2π − 0.2 is a turn of −0.2: the halfway point is −0.1, not π − 0.1.
    EXPECT_TRUE(SameRotation(Slerp(Quaternionf::identity, AboutY(2.0f * kPI - 0.2f), 0.5f), AboutY(-0.1f), 1e-5f));
}

TEST(Quaternion, AngularDistance)
{
    Quaternionf q = Normalize(Quaternionf(0.3f, 0.1f, 0.4f, 0.8f));
    // Near a dot product of 1 an arccosine magnifies rounding: one float step below 1, about 6e-8,
    // already means a doubled angle of about 7e-4. That is why these two checks allow 1e-3.
    EXPECT_NEAR(AngularDistance(q, -q), 0.0f, 1e-3f);
    EXPECT_NEAR(AngularDistance(q, q), 0.0f, 1e-3f);
    // The dot product is 0, so the angle is 2·π/2 = π, the largest distance two rotations can
    // have.
    EXPECT_FLOAT_EQ(AngularDistance(Quaternionf::identity, Quaternionf(1, 0, 0, 0)), kPI);
    EXPECT_NEAR(AngularDistance(AboutY(0.4f), AboutY(1.0f)), 0.6f, 1e-5f);
}

TEST(Quaternion, LookRotation)
{
    Quaternionf q(9, 9, 9, 9);
    // The forward axis is +z and the view vector need not have unit length; looking along +x is a
    // quarter turn about y.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 5), Vector3f(0, 1, 0), &q));
    EXPECT_TRUE(SameRotation(q, Quaternionf::identity, 1e-6f));
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(2, 0, 0), Vector3f(0, 1, 0), &q));
    EXPECT_TRUE(SameRotation(q, AboutY(kPI * 0.5f), 1e-6f));

    const Quaternionf untouched(9, 9, 9, 9);
    // A zero view has no direction, and one parallel to up leaves the roll undefined. Both must
    // return false without writing to q, which is reset to the marker each time.
    for (const Vector3f& view : {Vector3f(0, 0, 0), Vector3f(0, 3, 0)})
    {
        q = untouched;
        EXPECT_FALSE(LookRotationToQuaternion(view, Vector3f(0, 1, 0), &q));
        EXPECT_EQ(q, untouched);
    }
}

TEST(Quaternion, FromToQuaternionSafe)
{
    struct Case
    {
        Vector3f from;
        Vector3f to;
    };
    // Lengths differ widely because only direction may matter. The last pair is opposite, where
    // any perpendicular axis will do, so the test checks where the vector lands and not the
    // quaternion itself.
    const Case cases[] = {
        {Vector3f(5, 0, 0), Vector3f(0, 0.1f, 0)},
        {Vector3f(1, 2, 3), Vector3f(-2, 1, 0.5f)},
        {Vector3f(0, 0, 2), Vector3f(0, 0, -7)},
    };
    for (const Case& c : cases)
    {
        Quaternionf q = FromToQuaternionSafe(c.from, c.to);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f);
        EXPECT_TRUE(NearVector(RotateVectorByQuat(q, Normalize(c.from)), Normalize(c.to), 1e-5f));
    }
    EXPECT_EQ(FromToQuaternionSafe(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Quaternionf::identity);
    // A length of 0.000001 is treated like zero and gives the identity.
    EXPECT_EQ(FromToQuaternionSafe(Vector3f(1, 0, 0), Vector3f(0, 0.000001f, 0)), Quaternionf::identity);
}

TEST(Quaternion, NormalizeSafeOfAZeroQuaternionIsIdentity)
{
    EXPECT_EQ(NormalizeSafe(Quaternionf(0, 0, 0, 0)), Quaternionf::identity);
    EXPECT_EQ(NormalizeSafe(Quaternionf(0, 0, 0.000001f, 0)), Quaternionf::identity);
    // The length is 5, so 3 and 4 become 0.6 and 0.8; the shorter inputs above fall back to the
    // identity.
    EXPECT_TRUE(CompareApproximately(NormalizeSafe(Quaternionf(0, 3, 0, 4)), Quaternionf(0, 0.6f, 0, 0.8f), 1e-6f));
}

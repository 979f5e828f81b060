/*
 * Checks the script-side quaternion: its products, equality, conversions to and from angles,
 * interpolation, indexing and text. Two helpers carry most of the comparisons. One compares bit
 * patterns, for results that must be exact or must equal another call's result; the other allows a
 * tolerance, for results that pass through trigonometry or a square root. The tests share no
 * state, so they can run in any order, and only the look-rotation test reads the log.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Tests/ScriptMathTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;

// Comparing bits is stricter than comparing floats: 0.0f and -0.0f differ here, and a NaN matches
// a NaN with the same bits.
void ExpectQuaternionBits(const Quaternion& actual, const Quaternion& expected, const char* what)
{
    EXPECT_EQ(FloatBits(actual.x), FloatBits(expected.x)) << what;
    EXPECT_EQ(FloatBits(actual.y), FloatBits(expected.y)) << what;
    EXPECT_EQ(FloatBits(actual.z), FloatBits(expected.z)) << what;
    EXPECT_EQ(FloatBits(actual.w), FloatBits(expected.w)) << what;
}

// Works component by component, so q and -q do not match although they are the same rotation. The
// expected value must have the right sign.
void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

TEST(ScriptQuaternion, ProductsWithTheIdentityAndUnnormalisedRotation)
{
    // The squared length is 0.95, so a product that normalised its result would change the bits
    // and fail.
    const Quaternion q(0.1f, 0.2f, 0.3f, 0.9f);
    ExpectQuaternionBits(q * Quaternion::get_identity(), q, "q * identity");
    ExpectQuaternionBits(Quaternion::get_identity() * q, q, "identity * q");
    const Vector3 v(1.5f, 2.25f, 3);
    EXPECT_TRUE((Quaternion::get_identity() * v).Equals(v));
    // The matrix of (0, 0, 1, 1) is not a rotation: x' = -x - 2y, y' = 2x - y.
    EXPECT_TRUE((Quaternion(0, 0, 1, 1) * Vector3(1, 0, 0)).Equals(Vector3(-1, 2, 0)));
    // The Hamilton product: i * j = k.
    ExpectQuaternionBits(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0), "i j");
    // The squared length is 30, so a true inverse would also divide by 30. Inverse only negates x,
    // y and z, which inverts unit quaternions alone.
    ExpectQuaternionBits(Quaternion::Inverse(Quaternion(1, 2, 3, 4)), Quaternion(-1, -2, -3, 4), "conjugate only");
}

TEST(ScriptQuaternion, AnglesAndTolerantEquality)
{
    const Quaternion q = Quaternion::AngleAxis(40, Vector3(1, 2, 3));
    const Quaternion minusQ(-q.x, -q.y, -q.z, -q.w);
    // q and -q turn a vector the same way, so the angle between them is exactly zero, while ==
    // still tells them apart.
    EXPECT_FLOAT_BITS(Quaternion::Angle(q, minusQ), 0.0f);
    EXPECT_FALSE(q == minusQ);
    EXPECT_TRUE(q != minusQ);
    EXPECT_TRUE(q == q);
    // The dot product with the identity is cos(0.1 degrees), about 0.9999985, which is already too
    // far from 1 for ==.
    const Quaternion nearby = Quaternion::AngleAxis(0.2f, Vector3(0, 1, 0));
    EXPECT_FALSE(nearby == Quaternion::get_identity());
    const Quaternion withNaN(NAN, 0, 0, 1);
    // With a NaN both operators answer false, so != cannot be written as the negation of ==.
    // Equals differs from both and accepts a NaN as equal to itself.
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_FALSE(withNaN != withNaN);
    EXPECT_TRUE(withNaN.Equals(withNaN));
    EXPECT_TRUE(Quaternion(0, 0, 0, 1).Equals(Quaternion(-0.0f, 0, 0, 1)));
    // The zero components add nothing; 1.0f has the bits 0x3F800000, and shifted right by one they
    // give 0x1FC00000.
    EXPECT_EQ(Quaternion::get_identity().GetHashCode(), 0x1FC00000);
    EXPECT_NE(Quaternion(0, 0, 0, 1).GetHashCode(), Quaternion(-0.0f, 0, 0, 1).GetHashCode());
}

TEST(ScriptQuaternion, AngleAxisNormalisesTheAxis)
{
    // An axis without a direction cannot be normalised, so the angle is dropped and the identity
    // comes back.
    ExpectQuaternionBits(Quaternion::AngleAxis(90, Vector3()), Quaternion::get_identity(), "zero axis");
    ExpectQuaternionBits(Quaternion::AngleAxis(90, Vector3(NAN, 0, 0)), Quaternion::get_identity(), "NaN axis");
    ExpectQuaternionBits(Quaternion::AngleAxis(90, Vector3(0, 0, 2)), Quaternion::AngleAxis(90, Vector3(0, 0, 1)),
                         "axis length 2");
    ExpectQuaternionBits(Quaternion::AxisAngle(Vector3(0, 0, 1), 1.5707964f),
                         Quaternion::AngleAxis(90, Vector3(0, 0, 1)), "radians");
    float angle = -1;
    Vector3 axis;
    // The half angle is 135 degrees, so w is negative. Reading the angle as twice the arc cosine
    // of w keeps 270; taking the absolute value of w would give 90.
    Quaternion::AngleAxis(270, Vector3(0, 1, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 270.0f, 1e-4f); // not folded to 0..180
    EXPECT_NEAR(axis.y, 1.0f, 1e-6f);
    // Both outputs still hold the previous answer here, so the checks also show that the zero
    // quaternion overwrites them.
    Quaternion(0, 0, 0, 0).ToAngleAxis(angle, axis);
    EXPECT_FLOAT_BITS(angle, 0.0f);
    EXPECT_TRUE(axis.Equals(Vector3(1, 0, 0)));
}

TEST(ScriptQuaternion, EulerRoundTripsAndTheGimbalBranch)
{
    struct Case
    {
        Vector3 euler, expected;
    };
    // Angles read back in 0 to 360, so -10 becomes 350. At x = 90 the y and z turns share one axis
    // and only y - z survives: 0 - 45 gives y = 315, with z set to 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},      {{-10, 0, 0}, {350, 0, 0}},       {{30, 40, 50}, {30, 40, 50}},
        {{90, 0, 45}, {90, 315, 0}}, {{10, -20, 200}, {10, 340, 200}},
    };
    for (const Case& c : cases)
    {
        const Vector3 back = Quaternion::Euler(c.euler).get_eulerAngles();
        EXPECT_NEAR(back.x, c.expected.x, 2e-3f) << c.euler.ToString();
        EXPECT_NEAR(back.y, c.expected.y, 2e-3f) << c.euler.ToString();
        EXPECT_NEAR(back.z, c.expected.z, 2e-3f) << c.euler.ToString();
    }
    // The gimbal branch assigns z rather than computing it, hence the exact comparison.
    EXPECT_FLOAT_BITS(Quaternion::Euler(90, 0, 45).get_eulerAngles().z, 0.0f);
    EXPECT_TRUE(Quaternion::Euler(0, 0, 0).get_eulerAngles().Equals(Vector3()));
    // The order is z, then x, then y: Euler(x, y, z) = qY * qX * qZ.
    const Quaternion composed = Quaternion::Euler(0, 40, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 50);
    ExpectQuaternionNear(Quaternion::Euler(30, 40, 50), composed, 1e-6f, "ZXY");
    // A quaternion of any length reads out as its unit form.
    const Vector3 scaled = (Quaternion::Euler(30, 40, 50) * Quaternion(0, 0, 0, 3)).get_eulerAngles();
    // Multiplying by (0, 0, 0, 3) scales all four components by three and leaves the rotation
    // alone.
    EXPECT_NEAR(scaled.y, 40.0f, 2e-3f);
    Quaternion set;
    set.set_eulerAngles(Vector3(30, 40, 50));
    ExpectQuaternionBits(set, Quaternion::Euler(30, 40, 50), "setter");
    // EulerRotation takes radians: 0.5 is about 28.65 degrees. The conversion may round
    // differently, so the tolerant == is accepted as well.
    EXPECT_TRUE(Quaternion::EulerRotation(0.5f, 0, 0).Equals(Quaternion::Euler(0.5f * 57.29578f, 0, 0)) ||
                Quaternion::EulerRotation(0.5f, 0, 0) == Quaternion::Euler(0.5f * 57.29578f, 0, 0));
}

TEST(ScriptQuaternion, FromToAndLookRotationFallbacks)
{
    // Opposite vectors have no unique axis, since any perpendicular one will do. These two cases
    // pin the choice: y when starting from x, and x when starting from z.
    ExpectQuaternionNear(Quaternion::FromToRotation(Vector3(1, 0, 0), Vector3(-1, 0, 0)), Quaternion(0, 1, 0, 0), 1e-6f,
                         "half turn about y");
    ExpectQuaternionNear(Quaternion::FromToRotation(Vector3(0, 0, 1), Vector3(0, 0, -1)), Quaternion(1, 0, 0, 0), 1e-6f,
                         "half turn about x");
    ExpectQuaternionBits(Quaternion::FromToRotation(Vector3(), Vector3(0, 0, 1)), Quaternion::get_identity(),
                         "zero vector");

    CapturedLog log;
    ExpectQuaternionBits(Quaternion::LookRotation(Vector3()), Quaternion::get_identity(), "zero forward");
    EXPECT_EQ(log.Count("Look rotation viewing vector is zero"), 1u);
    // Cleared so that the empty-log check below covers only the parallel case, which must fall
    // back silently.
    log.Clear();
    // With up along forward their cross product is zero and gives no right axis, so the shortest
    // turn from +z to forward is used instead.
    ExpectQuaternionBits(Quaternion::LookRotation(Vector3(0, 1, 0), Vector3(0, 1, 0)),
                         Quaternion::FromToRotation(Vector3(0, 0, 1), Vector3(0, 1, 0)), "up parallel to forward");
    EXPECT_EQ(log.Text(), "");
    const Quaternion look = Quaternion::LookRotation(Vector3(1, 0, 0));
    const Vector3 forward = look * Vector3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    Quaternion q;
    q.SetLookRotation(Vector3(1, 0, 0));
    ExpectQuaternionBits(q, look, "SetLookRotation");
}

TEST(ScriptQuaternion, InterpolationClampsAndTakesTheShortArc)
{
    const Quaternion a = Quaternion::AngleAxis(10, Vector3(0, 1, 0));
    const Quaternion b = Quaternion::AngleAxis(70, Vector3(0, 1, 0));
    ExpectQuaternionBits(Quaternion::Slerp(a, b, 2), Quaternion::Slerp(a, b, 1), "clamped above");
    ExpectQuaternionBits(Quaternion::Slerp(a, b, -1), Quaternion::Slerp(a, b, 0), "clamped below");
    ExpectQuaternionNear(Quaternion::Slerp(a, b, 1), b, 1e-6f, "t = 1");
    ExpectQuaternionNear(Quaternion::Slerp(a, b, 0), a, 1e-6f, "t = 0");
    // t = 2 goes twice the 60 degrees from a to b, ending 120 degrees from a.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::SlerpUnclamped(a, b, 2)), 120.0f, 1e-3f);
    // b negated first, then the nearly parallel branch: a over its length.
    const Quaternion longA(0, 0.96f, 0, 0.72f);
    const Quaternion minusA(0, -0.96f, 0, -0.72f);
    // 0.96 squared plus 0.72 squared is 1.44, so the length is 1.2 and the unit form is (0, 0.8,
    // 0, 0.6).
    ExpectQuaternionNear(Quaternion::Slerp(longA, minusA, 0.5f), Quaternion(0, 0.8f, 0, 0.6f), 1e-6f, "opposite");
    ExpectQuaternionBits(Quaternion::Lerp(a, b, 3), Quaternion::Lerp(a, b, 1), "lerp clamps");
    // At t = 2 the blend is -a + 2 * (a / 2), which is zero in every component, so dividing by its
    // length gives no finite number.
    const Quaternion unclampedCancel =
        Quaternion::LerpUnclamped(a, Quaternion(a.x * 0.5f, a.y * 0.5f, a.z * 0.5f, a.w * 0.5f), 2);
    EXPECT_FALSE(std::isfinite(unclampedCancel.w));
}

TEST(ScriptQuaternion, RotateTowards)
{
    const Quaternion identity = Quaternion::get_identity();
    // The negative zero makes the target distinguishable by bits from the start, which is the same
    // rotation.
    const Quaternion other(0, 0, -0.0f, 1);
    ExpectQuaternionBits(Quaternion::RotateTowards(identity, other, 10), other, "zero angle gives the target");
    const Quaternion a = Quaternion::AngleAxis(0, Vector3(1, 0, 0));
    const Quaternion b = Quaternion::AngleAxis(30, Vector3(1, 0, 0));
    ExpectQuaternionBits(Quaternion::RotateTowards(a, b, 1000), Quaternion::SlerpUnclamped(a, b, 1), "reaches");
    // 60 degrees apart, so that the engine's slerp takes its spherical branch.
    const Quaternion c = Quaternion::AngleAxis(60, Vector3(1, 0, 0));
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, c, 10)), 10.0f, 1e-3f);
    // A negative step moves away from the target: 60 + 10 = 70 degrees.
    EXPECT_NEAR(Quaternion::Angle(c, Quaternion::RotateTowards(a, c, -10)), 70.0f, 1e-3f);
}

TEST(ScriptQuaternion, IndexerAndText)
{
    Quaternion q(1, 2, 3, 4);
    EXPECT_THROW(q.get_Item(4), System::IndexOutOfRangeException);
    EXPECT_THROW(q.set_Item(-1, 0), System::IndexOutOfRangeException);
    // The rejected write must leave the components as they were.
    EXPECT_TRUE(q.Equals(Quaternion(1, 2, 3, 4)));
    q.set_Item(3, 5);
    EXPECT_EQ(q.get_Item(3), 5.0f);
    EXPECT_EQ(q.ToString(), "(1.0, 2.0, 3.0, 5.0)");
    EXPECT_EQ(q.ToString("F2"), "(1.00, 2.00, 3.00, 5.00)");
}
} // namespace
} // namespace ScriptingApiTesting

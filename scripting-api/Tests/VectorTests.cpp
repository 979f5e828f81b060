/*
 * Pins the arithmetic of the script vectors, mostly down to the bits of each float, so that even a
 * reordered formula with different rounding fails. Tests use Equals where a plain comparison will
 * do, and a tolerance where trigonometry is involved. Most work on constants alone; the one on the
 * default time step uses a fixture, since it reads the frame's step from Time. SmoothDamp and
 * OrthoNormalize change their arguments, so those tests check the arguments as well as any result.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Tests/ScriptMathTesting.h"
#include "scripting-api/Time.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Vector4;

// Comparing bits tells 0 from -0, which == on floats would not. The label names the case, since a
// failure is reported at these lines and not at the caller's.
void ExpectVector3Bits(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_EQ(FloatBits(actual.x), FloatBits(expected.x)) << what;
    EXPECT_EQ(FloatBits(actual.y), FloatBits(expected.y)) << what;
    EXPECT_EQ(FloatBits(actual.z), FloatBits(expected.z)) << what;
}

TEST(ScriptVector, LengthsAndNormalisationThreshold)
{
    EXPECT_FLOAT_BITS(Vector3(3, 4, 0).get_magnitude(), 5.0f);
    EXPECT_FLOAT_BITS(Vector2(3, 4).get_magnitude(), 5.0f);
    ExpectVector3Bits(Vector3(0.000001f, 0, 0).get_normalized(), Vector3(), "below 1e-5");
    ExpectVector3Bits(Vector3(0.00002f, 0, 0).get_normalized(), Vector3(1, 0, 0), "above 1e-5");
    // NaN fails every ordered comparison, so the length must be tested as greater than the
    // threshold, with zero as the fallback. The reverse test would let NaN through to the
    // division.
    ExpectVector3Bits(Vector3(NAN, 0, 0).get_normalized(), Vector3(), "NaN length");
    EXPECT_TRUE(Vector2(0.000001f, 0).get_normalized().Equals(Vector2()));
    EXPECT_TRUE(Vector2(0, 0.00002f).get_normalized().Equals(Vector2(0, 1)));
    EXPECT_TRUE(Vector4(0, 0, 0, 0.000001f).get_normalized().Equals(Vector4()));
    EXPECT_TRUE(Vector4(0, 0, 0, 0.00002f).get_normalized().Equals(Vector4(0, 0, 0, 1)));
}

TEST(ScriptVector, ApproximateOperatorsAndExactEquals)
{
    struct Case
    {
        Vector3 a, b;
        // Expected results of ==, != and Equals in turn. None follows from another: with NaN both
        // operators are false, yet Equals accepts two matching NaNs.
        bool equal, unequal, equals;
    };
    // The first row differs by about 0.000001 and passes ==, the second by 0.00002 and does not,
    // so the operators' tolerance lies between them. Equals has none and rejects both.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3.000001f}, true, false, false}, {{0, 0, 0}, {0.00002f, 0, 0}, false, true, false},
        {{0, 0, 0}, {-0.0f, 0, 0}, true, false, true},      {{NAN, 0, 0}, {NAN, 0, 0}, false, false, true},
        {{1, NAN, 0}, {1, 2, 0}, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.ToString() << " " << c.b.ToString();
        EXPECT_EQ(c.a != c.b, c.unequal) << c.a.ToString() << " " << c.b.ToString();
        EXPECT_EQ(c.a.Equals(c.b), c.equals) << c.a.ToString() << " " << c.b.ToString();
        EXPECT_EQ(Vector4(c.a) == Vector4(c.b), c.equal);
        // Dropping z makes the first row's vectors identical. The formula holds only while no row
        // has x or y differing by less than the tolerance; such a row would need its own expected
        // value.
        EXPECT_EQ(Vector2(c.a) == Vector2(c.b), Vector2(c.a).Equals(Vector2(c.b)) && !std::isnan(c.a.x + c.a.y));
    }
}

TEST(ScriptVector, HashesMixTheFloatBits)
{
    // 0.5 is 0x3F000000; shifted left by two it is 0xFC000000, and XOR with 0x3F800000, the bits
    // of 1, gives 0xC3800000.
    EXPECT_EQ(Vector2(1, 0.5f).GetHashCode(), static_cast<int>(0xC3800000u));
    EXPECT_EQ(Vector3(1, 2, 3).GetHashCode(), static_cast<int>(0x2F900000u));
    // The right shift keeps the sign of a negative component.
    EXPECT_EQ(Vector3(0, 0, -1).GetHashCode(), static_cast<int>(0xEFE00000u));
    // w is shifted right by one, not two: 0xBF800000 becomes 0xDFC00000.
    EXPECT_EQ(Vector4(0, 0, 0, -1).GetHashCode(), static_cast<int>(0xDFC00000u));
    EXPECT_NE(Vector3(0, 0, 0).GetHashCode(), Vector3(-0.0f, 0, 0).GetHashCode());
}

TEST(ScriptVector, AnglesOfZeroAndOppositeVectors)
{
    // The arccosine of a zero dot product is 90 degrees, so a zero vector counts as perpendicular
    // instead of giving NaN.
    EXPECT_FLOAT_BITS(Vector2::Angle(Vector2(), Vector2(1, 0)), 90.0f);
    EXPECT_FLOAT_BITS(Vector3::Angle(Vector3::get_forward(), Vector3::get_back()), 180.0f);
    EXPECT_FLOAT_BITS(Vector3::AngleBetween(Vector3::get_forward(), Vector3::get_back()), 3.14159274f);
}

TEST(ScriptVector, LerpClampsAndUsesTheDifferenceForm)
{
    const Vector3 a(1, 2, 3);
    const Vector3 b(0.1f, 7.3f, -2);
    ExpectVector3Bits(Vector3::Lerp(a, b, 2), Vector3::Lerp(a, b, 1), "t = 2 clamps");
    // The form matters in the last bits. For x, 0.1 - 1 rounds to -0.89999998 and adding 1 gives
    // 0.10000002, not b's 0.1; weighting a and b by 1 - t and t would return b itself.
    ExpectVector3Bits(Vector3::Lerp(a, b, 1), a + (b - a), "a + (b - a)");
    ExpectVector3Bits(Vector3::LerpUnclamped(a, b, 2), a + (b - a) * 2.0f, "unclamped");
    EXPECT_TRUE(Vector4::Lerp(Vector4(a), Vector4(b), -1).Equals(Vector4(a)));
}

TEST(ScriptVector, MoveTowardsAndClampMagnitude)
{
    const Vector3 p(1.5f, -2, 7);
    // Without a check for zero distance, the direction would be 0 divided by 0.
    ExpectVector3Bits(Vector3::MoveTowards(p, p, 0), p, "zero distance");
    const Vector3 target(1.7f, 3.1f, -0.3f);
    ExpectVector3Bits(Vector3::MoveTowards(p, target, 100), target, "overshoot gives the target");
    ExpectVector3Bits(Vector3::MoveTowards(Vector3(), Vector3(0, 0, 4), 1), Vector3(0, 0, 1), "one step");
    // A negative step is not clamped: it moves away from the target.
    ExpectVector3Bits(Vector3::MoveTowards(Vector3(), Vector3(0, 0, 4), -1), Vector3(0, 0, -1), "away");
    // Length 5 is over the limit, so the unit vector (0.6, 0.8, 0) is multiplied by -1, which also
    // turns z into -0.
    ExpectVector3Bits(Vector3::ClampMagnitude(Vector3(3, 4, 0), -1), Vector3(-0.6f, -0.8f, -0.0f), "negative flips");
    ExpectVector3Bits(Vector3::ClampMagnitude(Vector3(3, 4, 0), 6), Vector3(3, 4, 0), "short enough");
    EXPECT_TRUE(Vector2::MoveTowards(Vector2(), Vector2(3, 4), 2.5f).Equals(Vector2(1.5f, 2)));
}

TEST(ScriptVector, ProjectionsOntoZeroDiffer)
{
    ExpectVector3Bits(Vector3::Project(Vector3(1, 2, 3), Vector3()), Vector3(), "guarded");
    // Unlike Vector3, Vector4 has no guard: 0 / 0 makes each component NaN, so callers must rule
    // out a zero target themselves.
    const Vector4 p = Vector4::Project(Vector4(1, 2, 3, 4), Vector4());
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z) && std::isnan(p.w));
    // The normal need not have unit length: the dot product 4 over its squared length 4 removes
    // exactly (0, 2, 0).
    ExpectVector3Bits(Vector3::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(1, 0, 3), "on plane");
    // Exclude takes the same two vectors in the opposite order, normal first.
    ExpectVector3Bits(Vector3::Exclude(Vector3(0, 2, 0), Vector3(1, 2, 3)), Vector3(1, 0, 3), "exclude");
    ExpectVector3Bits(Vector3::Reflect(Vector3(1, -1, 0), Vector3(0, 1, 0)), Vector3(1, 1, 0), "reflect");
    // Here the normal's length does count: the dot product is -2, so 4 * (0, 2) is added to (1,
    // -1), giving (1, 7).
    EXPECT_TRUE(Vector2::Reflect(Vector2(1, -1), Vector2(0, 2)).Equals(Vector2(1, 7)));
}

TEST(ScriptVector, SmoothDampFloorsTheTimeAndSnapsAfterOvershoot)
{
    Vector3 v1(0.5f, 0, 0);
    // SmoothDamp rewrites the velocity it is given, so each call needs its own copy.
    Vector3 v2 = v1;
    const Vector3 a = Vector3::SmoothDamp(Vector3(), Vector3(10, 0, 0), v1, 0, INFINITY, 0.02f);
    // A smooth time of 0 must act as 0.0001, the floor that keeps it from being a zero divisor.
    const Vector3 b = Vector3::SmoothDamp(Vector3(), Vector3(10, 0, 0), v2, 0.0001f, INFINITY, 0.02f);
    ExpectVector3Bits(a, b, "smoothTime 0");
    ExpectVector3Bits(v1, v2, "its velocity");

    // At 100 a second, a step of 0.1 would run far past the target at 1, so the result stops there
    // and the velocity is cleared.
    Vector3 velocity(100, 0, 0);
    const Vector3 out = Vector3::SmoothDamp(Vector3(), Vector3(1, 0, 0), velocity, 0.3f, INFINITY, 0.1f);
    ExpectVector3Bits(out, Vector3(1, 0, 0), "snapped to the target");
    ExpectVector3Bits(velocity, Vector3(), "velocity zero");

    Vector2 velocity2(100, 0);
    EXPECT_TRUE(Vector2::SmoothDamp(Vector2(), Vector2(1, 0), velocity2, 0.3f, INFINITY, 0.1f).Equals(Vector2(1, 0)));
    EXPECT_TRUE(velocity2.Equals(Vector2()));

    // A speed limit shortens the change.
    Vector3 slow;
    const Vector3 limited = Vector3::SmoothDamp(Vector3(), Vector3(10, 0, 0), slow, 1, 1, 0.1f);
    // 0.1 is the speed limit of 1 times the step of 0.1, the farthest such a speed can reach.
    EXPECT_LT(limited.x, 0.1f);
}

using ScriptVectorTimeTest = ScriptTimeStepTest;

TEST_F(ScriptVectorTimeTest, SmoothDampDefaultsToTheFrameStep)
{
    const float dt = OrvaneEngine::Time::get_deltaTime();
    // With a step of zero the comparisons below would say little about which step the overloads
    // use.
    ASSERT_GT(dt, 0.0f);
    Vector3 v1(1, 2, 0);
    Vector3 v2 = v1;
    Vector3 v3 = v1;
    const Vector3 shortest = Vector3::SmoothDamp(Vector3(), Vector3(5, 5, 5), v1, 0.4f);
    const Vector3 full = Vector3::SmoothDamp(Vector3(), Vector3(5, 5, 5), v2, 0.4f, INFINITY, dt);
    const Vector3 limited = Vector3::SmoothDamp(Vector3(), Vector3(5, 5, 5), v3, 0.4f, 2.0f);
    ExpectVector3Bits(shortest, full, "four arguments");
    ExpectVector3Bits(v1, v2, "four arguments, velocity");
    // Starts again from the initial velocity, as v1 to v3 have been overwritten by now.
    Vector3 v4(1, 2, 0);
    ExpectVector3Bits(limited, Vector3::SmoothDamp(Vector3(), Vector3(5, 5, 5), v4, 0.4f, 2.0f, dt), "five");
}

TEST(ScriptVector, IndexersRaiseAndLeaveTheValue)
{
    Vector2 v2(1, 2);
    Vector3 v3(1, 2, 3);
    Vector4 v4(1, 2, 3, 4);
    EXPECT_THROW(v2.get_Item(2), System::IndexOutOfRangeException);
    EXPECT_THROW(v2.set_Item(-1, 9), System::IndexOutOfRangeException);
    EXPECT_THROW(v3.get_Item(3), System::IndexOutOfRangeException);
    EXPECT_THROW(v3.set_Item(3, 9), System::IndexOutOfRangeException);
    EXPECT_THROW(v4.get_Item(-1), System::IndexOutOfRangeException);
    EXPECT_THROW(v4.set_Item(4, 9), System::IndexOutOfRangeException);
    // The failed writes of 9 must have thrown before storing anything.
    EXPECT_TRUE(v2.Equals(Vector2(1, 2)));
    EXPECT_TRUE(v3.Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(v4.Equals(Vector4(1, 2, 3, 4)));
    v3.set_Item(2, 7);
    v4.set_Item(3, 8);
    // The last valid indices still work: 7 + 8 = 15.
    EXPECT_EQ(v3.get_Item(2) + v4.get_Item(3), 15.0f);
}

TEST(ScriptVector, ConversionsAndConstructors)
{
    // Narrowing drops the trailing components; widening fills them with zero.
    EXPECT_TRUE(Vector2(Vector3(1, 2, 3)).Equals(Vector2(1, 2)));
    EXPECT_TRUE(static_cast<Vector3>(Vector2(1, 2)).Equals(Vector3(1, 2, 0)));
    EXPECT_TRUE(Vector4(1, 2).Equals(Vector4(1, 2, 0, 0)));
    EXPECT_TRUE(static_cast<Vector3>(Vector4(1, 2)).Equals(Vector3(1, 2, 0)));
    EXPECT_TRUE(Vector4(Vector3(1, 2, 3)).Equals(Vector4(1, 2, 3, 0)));
    EXPECT_TRUE(Vector3(1, 2).Equals(Vector3(1, 2, 0)));
    EXPECT_TRUE(Vector3::get_fwd().Equals(Vector3::get_forward()));
}

TEST(ScriptVector, TextForms)
{
    // 2.25 is exact in binary, so this is a true tie and must round away from zero; rounding to
    // even would print 2.2.
    EXPECT_EQ(Vector2(1, 2.25f).ToString(), "(1.0, 2.3)");
    EXPECT_EQ(Vector3(1, 2, 3).ToString(), "(1.0, 2.0, 3.0)");
    EXPECT_EQ(Vector3(1, 2, 3).ToString("F3"), "(1.000, 2.000, 3.000)");
    // The format applies to each component, and # leaves out a decimal that is zero.
    EXPECT_EQ(Vector4(1, -2, 3, 4).ToString("0.#"), "(1, -2, 3, 4)");
}

TEST(ScriptVector, EngineInterpolationAndOrthonormalisation)
{
    const Vector3 a(1, 0, 0);
    const Vector3 b(0, 1, 0);
    const Vector3 half = Vector3::Slerp(a, b, 0.5f);
    EXPECT_NEAR(half.x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(half.y, 0.70710677f, 1e-6f);
    ExpectVector3Bits(Vector3::Slerp(a, b, 2), Vector3::Slerp(a, b, 1), "clamped");
    // Twice the quarter turn from a to b is a half turn, which ends at -a.
    EXPECT_NEAR(Vector3::SlerpUnclamped(a, b, 2).x, -1.0f, 1e-6f);
    // The step is an angle in radians; the final 0 allows no change of length, and none is needed
    // between unit vectors.
    const Vector3 turned = Vector3::RotateTowards(a, b, 0.1f, 0);
    EXPECT_NEAR(Vector3::AngleBetween(a, turned), 0.1f, 1e-5f);

    Vector3 normal;
    Vector3 tangent(0, 1, 0);
    Vector3::OrthoNormalize(normal, tangent);
    // A zero normal has no direction to keep, so the x axis takes its place.
    ExpectVector3Bits(normal, Vector3(1, 0, 0), "zero normal");
    ExpectVector3Bits(tangent, Vector3(0, 1, 0), "tangent");
    Vector3 n(0, 0, 2);
    Vector3 t(1, 0, 1);
    Vector3 bn(5, 5, 5);
    Vector3::OrthoNormalize(n, t, bn);
    ExpectVector3Bits(n, Vector3(0, 0, 1), "normal");
    // Removing the part of (1, 0, 1) along the normal leaves (1, 0, 0).
    ExpectVector3Bits(t, Vector3(1, 0, 0), "tangent of three");
    // (5, 5, 5) loses its z part to the normal and its x part to the tangent; the remaining (0, 5,
    // 0) is scaled to length 1.
    ExpectVector3Bits(bn, Vector3(0, 1, 0), "binormal");
}
} // namespace
} // namespace ScriptingApiTesting

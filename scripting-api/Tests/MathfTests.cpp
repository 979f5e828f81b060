/*
 * Pins the results of the script-side Mathf down to the bit, above all where they part from the C
 * library: ties, signed zeros, NaN, infinities and integer overflow. Tables of float results go
 * through ExpectMathfCases, while integer, half-float and vector results are compared directly.
 * Functions that write back through a reference, such as SmoothDamp with its velocity, are run in
 * pairs from equal state or checked on both outputs. Random longs are read from a generator with
 * fixed bytes, so the expected values can be worked out by hand.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/Tests/ScriptMathTesting.h"
#include "scripting-api/Time.h"
#include "scripting-api/Vector2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Mathf;
using OrvaneEngine::Vector2;

struct MathfCase
{
    const char* what;
    float actual;
    float expected;
};

// Compares bit patterns because == holds between +0 and -0, which the tables need to tell apart.
// An expected NaN is met by any NaN.
void ExpectMathfCases(std::initializer_list<MathfCase> cases)
{
    for (const MathfCase& c : cases)
    {
        // The sign of a NaN from the C library is not part of the contract.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(c.actual)) << c.what << ": " << c.actual;
        else
            EXPECT_EQ(FloatBits(c.actual), FloatBits(c.expected)) << c.what << ": " << c.actual << " vs " << c.expected;
    }
}

TEST(ScriptMathf, RoundingTiesSignsAndZeros)
{
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Round and Ceil of -0.5 give +0,
    // where the C functions give -0: the floor is -1, and adding 1 makes a positive zero. Sign
    // answers as a plain >= 0 test would, so both zeros give 1 and NaN gives -1.
    ExpectMathfCases({
        {"Round 2.5", Mathf::Round(2.5f), 2.0f},
        {"Round 3.5", Mathf::Round(3.5f), 4.0f},
        {"Round -2.5", Mathf::Round(-2.5f), -2.0f},
        {"Round -0.5 by floor + 1", Mathf::Round(-0.5f), 0.0f},
        {"Round 2.5000002", Mathf::Round(2.5000002f), 3.0f},
        {"Ceil -0.5 is +0", Mathf::Ceil(-0.5f), 0.0f},
        {"Ceil -0 stays -0", Mathf::Ceil(-0.0f), -0.0f},
        {"Ceil 1.25", Mathf::Ceil(1.25f), 2.0f},
        {"Floor -0.5", Mathf::Floor(-0.5f), -1.0f},
        {"Sign 0", Mathf::Sign(0.0f), 1.0f},
        {"Sign -0", Mathf::Sign(-0.0f), 1.0f},
        {"Sign NaN", Mathf::Sign(NAN), -1.0f},
        {"Abs -0 stays -0", Mathf::Abs(-0.0f), -0.0f},
        {"Abs -3", Mathf::Abs(-3.0f), 3.0f},
    });
    EXPECT_EQ(Mathf::RoundToInt(0.5f), 0);
    EXPECT_EQ(Mathf::RoundToInt(1.5f), 2);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    // Saturating, NaN 0: never undefined behaviour.
    EXPECT_EQ(Mathf::RoundToInt(3.0e9f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-3.0e9f), INT_MIN);
    EXPECT_EQ(Mathf::CeilToInt(NAN), 0);
    EXPECT_EQ(Mathf::FloorToInt(INFINITY), INT_MAX);
}

TEST(ScriptMathf, DoublePrecisionFunctionsAndTheirSpecials)
{
    // Several rows differ from the C library on purpose of the contract: there NaN^0, 1^NaN and
    // -1^-inf are 1, -0^3 is -0, and atan2 of two infinities is a quarter of pi. Log of 1 to base
    // 0.5 divides 0 by a negative number, which alone would give -0, yet +0 is expected.
    ExpectMathfCases({
        {"Pow 2^10", Mathf::Pow(2, 10), 1024.0f},
        {"Pow NaN^0", Mathf::Pow(NAN, 0), NAN},
        {"Pow 1^NaN", Mathf::Pow(1, NAN), NAN},
        {"Pow 1^inf", Mathf::Pow(1, INFINITY), NAN},
        {"Pow -1^-inf", Mathf::Pow(-1, -INFINITY), NAN},
        {"Pow -0^3 gives +0", Mathf::Pow(-0.0f, 3), 0.0f},
        {"Pow 0^-1", Mathf::Pow(0, -1), INFINITY},
        {"Pow -8^(1/3)", Mathf::Pow(-8, 1.0f / 3.0f), NAN},
        {"Atan2 inf, inf", Mathf::Atan2(INFINITY, INFINITY), NAN},
        {"Atan2 -0, 1 gives +0", Mathf::Atan2(-0.0f, 1), 0.0f},
        {"Atan2 1, 0", Mathf::Atan2(1, 0), FloatFromBits(0x3FC90FDBu)},
        {"Atan2 -0, -1", Mathf::Atan2(-0.0f, -1), -3.14159274f},
        {"Log 0", Mathf::Log(0.0f), -INFINITY},
        {"Log -1", Mathf::Log(-1.0f), NAN},
        {"Log 8 base 2", Mathf::Log(8, 2), 3.0f},
        {"Log 1 base 0.5 gives +0", Mathf::Log(1, 0.5f), 0.0f},
        {"Log10 1000", Mathf::Log10(1000), 3.0f},
        {"Sqrt -1", Mathf::Sqrt(-1), NAN},
        {"Acos 0", Mathf::Acos(0), FloatFromBits(0x3FC90FDBu)},
        {"Exp 0", Mathf::Exp(0), 1.0f},
    });
    // The magnitude of INT_MIN is 2^31, which no int can hold, so this raises and does not wrap.
    EXPECT_THROW(Mathf::Abs(INT_MIN), System::OverflowException);
    EXPECT_EQ(Mathf::Abs(-5), 5);
}

TEST(ScriptMathf, MinMaxClampAndNaN)
{
    // A comparison with NaN is false, so the two-argument forms fall through to their second
    // argument: Min(NaN, 1) is 1 but Min(1, NaN) is NaN. The list form keeps its running value
    // instead, so only a leading NaN survives. Clamp tests the lower bound first, hence 5 in 10..0
    // gives 10.
    ExpectMathfCases({
        {"Min NaN, 1", Mathf::Min(NAN, 1.0f), 1.0f},
        {"Min 1, NaN", Mathf::Min(1.0f, NAN), NAN},
        {"Max NaN, 1", Mathf::Max(NAN, 1.0f), 1.0f},
        {"Min of nothing", Mathf::Min(std::vector<float>{}), 0.0f},
        {"Min NaN first stays", Mathf::Min(std::vector<float>{NAN, 1, 0}), NAN},
        {"Min NaN later is skipped", Mathf::Min(std::vector<float>{1, NAN, 0}), 0.0f},
        {"Max of three", Mathf::Max(std::vector<float>{1, 7, 3}), 7.0f},
        {"Clamp 5 in 10..0", Mathf::Clamp(5.0f, 10.0f, 0.0f), 10.0f},
        {"Clamp 5 in 0..3", Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f},
        {"Clamp NaN", Mathf::Clamp(NAN, 0.0f, 1.0f), NAN},
        {"Clamp01 2", Mathf::Clamp01(2), 1.0f},
    });
    EXPECT_EQ(Mathf::Min(std::vector<int>{}), 0);
    EXPECT_EQ(Mathf::Max(std::vector<int>{-3, 9, 2}), 9);
    EXPECT_EQ(Mathf::Clamp(5, 10, 0), 10);
}

TEST(ScriptMathf, InterpolationAndAngles)
{
    // DeltaAngle stays above -180 and at most 180: 190 becomes -170, and -540 wraps to 180. The
    // angle results themselves are not wrapped: from 350 to 10 is a step of +20, so halfway is 360
    // and the end is 370. Gamma works on the magnitude and restores the sign: (1 / 2)^2 * 2 = 0.5,
    // so -1 gives -0.5.
    ExpectMathfCases({
        {"InverseLerp equal ends", Mathf::InverseLerp(3, 3, 7), 0.0f},
        {"InverseLerp clamps", Mathf::InverseLerp(0, 10, 15), 1.0f},
        {"Lerp 1.5 clamps", Mathf::Lerp(0, 10, 1.5f), 10.0f},
        {"LerpUnclamped 1.5", Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f},
        {"DeltaAngle 0, 190", Mathf::DeltaAngle(0, 190), -170.0f},
        {"DeltaAngle 0, 180", Mathf::DeltaAngle(0, 180), 180.0f},
        {"DeltaAngle 0, -540", Mathf::DeltaAngle(0, -540), 180.0f},
        {"LerpAngle 350, 10", Mathf::LerpAngle(350, 10, 0.5f), 360.0f},
        {"MoveTowardsAngle 350 to 10", Mathf::MoveTowardsAngle(350, 10, 30), 370.0f},
        {"Repeat -1 by 360", Mathf::Repeat(-1, 360), 359.0f},
        {"PingPong 3 by 2", Mathf::PingPong(3, 2), 1.0f},
        {"MoveTowards step", Mathf::MoveTowards(0, 10, 3), 3.0f},
        {"MoveTowards reach", Mathf::MoveTowards(0, 10, 20), 10.0f},
        {"SmoothStep half", Mathf::SmoothStep(0, 10, 0.5f), 5.0f},
        {"Gamma beyond absMax", Mathf::Gamma(-5, 2, 2.2f), -5.0f},
        {"Gamma square", Mathf::Gamma(-1, 2, 2), -0.5f},
    });
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    // Near zero the tolerance is eight times the smallest normal float, and the difference must be
    // strictly less: seven times passes, eight times does not. 1e-30 is small but far above that.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 7.0f * 1.17549435e-38f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 8.0f * 1.17549435e-38f));
}

TEST(ScriptMathf, PowersOfTwoWrapInThirtyTwoBits)
{
    struct Case
    {
        int value, next, closest;
        bool isPower;
    };
    // 6 lies midway between 4 and 8 and goes up, while 5 is nearer to 4. Above 2^30 the next power
    // is 2^31, which wraps to INT_MIN, and -1 wraps round to 0. 0 and INT_MIN count as powers, as
    // the test value & (value - 1) == 0 has it.
    const Case cases[] = {
        {0, 0, 0, true},
        {1, 1, 1, true},
        {5, 8, 4, false},
        {6, 8, 8, false},
        {8, 8, 8, true},
        {(1 << 30) + 1, INT_MIN, 1 << 30, false},
        {INT_MIN, INT_MIN, INT_MIN, true},
        {-1, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next) << c.value;
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest) << c.value;
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower) << c.value;
    }
}

TEST(ScriptMathf, ColourSpaceAndNoise)
{
    // 0.04 lies in the linear part of the sRGB curve, just under its limit of 0.04045, so it is
    // simply divided by 12.92. Negative input to LinearToGamma gives 0. The noise at x = -0.5 has
    // the same bits as at 0.5.
    ExpectMathfCases({
        {"GammaToLinear 1", Mathf::GammaToLinearSpace(1), 1.0f},
        {"LinearToGamma 1", Mathf::LinearToGammaSpace(1), 1.0f},
        {"LinearToGamma -1", Mathf::LinearToGammaSpace(-1), 0.0f},
        {"GammaToLinear small", Mathf::GammaToLinearSpace(0.04f), 0.04f / 12.92f},
        {"PerlinNoise at a cell centre", Mathf::PerlinNoise(0.5f, 0.5f), FloatFromBits(0x3E97E886u)},
        {"PerlinNoise mirrored", Mathf::PerlinNoise(-0.5f, 0.5f), FloatFromBits(0x3E97E886u)},
    });
}

TEST(ScriptMathf, HalfPrecisionByExponentBand)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // A half has a sign bit, five exponent bits with a bias of 15 and ten mantissa bits, so 1.0 is
    // 15 << 10 = 0x3C00. 65504 is the largest finite half.
    const Case cases[] = {
        {1e-10f, 0x0000},                // below 2^-24
        {-1e-10f, 0x8000},               // the sign survives
        {std::ldexp(1.0f, -24), 0x0001}, // smallest denormal
        {std::ldexp(1.0f, -15), 0x0200}, // largest denormal band
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1.0009765625f, 0x3C01},  // 1 + 2^-10 fits
        {1.00048828125f, 0x3C00}, // 1 + 2^-11 is dropped, not rounded
        {65504.0f, 0x7BFF},
        {32768.0f, 0x7800},
        {65536.0f, 0x7C00}, // exponent 16: infinity
        {70000.0f, 0x7C00},
        {INFINITY, 0x7C00},
        {FloatFromBits(0x7FC00000u), 0x7E00}, // NaN keeps its top mantissa bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::FloatToHalf(c.value), c.half) << c.value;
    // Going back loses nothing: the smallest denormal returns as 2^-24, and 0x8000 as -0, which
    // only a comparison of bits can tell from 0.
    EXPECT_FLOAT_BITS(Mathf::HalfToFloat(Mathf::FloatToHalf(65504.0f)), 65504.0f);
    EXPECT_FLOAT_BITS(Mathf::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_FLOAT_BITS(Mathf::HalfToFloat(0x8000), -0.0f);
    EXPECT_FLOAT_BITS(Mathf::HalfToFloat(0x7C00), INFINITY);
    EXPECT_TRUE(std::isnan(Mathf::HalfToFloat(0x7E00)));
}

TEST(ScriptMathf, SmoothDampFloorsTimeAndSnaps)
{
    float v1 = 0.5f;
    float v2 = 0.5f;
    // A smoothing time of 0 is raised to 0.0001, so both calls must agree in the result and in the
    // velocity. Each call has its own velocity variable because SmoothDamp writes to it.
    EXPECT_FLOAT_BITS(Mathf::SmoothDamp(0, 10, v1, 0, INFINITY, 0.02f),
                      Mathf::SmoothDamp(0, 10, v2, 0.0001f, INFINITY, 0.02f));
    EXPECT_FLOAT_BITS(v1, v2);
    // At a speed of 100 a step of 0.1 would carry far past the target 1. The result stops on the
    // target and the velocity is cleared, so the next step does not shoot off again.
    float velocity = 100;
    EXPECT_FLOAT_BITS(Mathf::SmoothDamp(0, 1, velocity, 0.3f, INFINITY, 0.1f), 1.0f);
    EXPECT_FLOAT_BITS(velocity, 0.0f);
    // Already at the target: both comparisons false, which also snaps.
    float still = 0;
    EXPECT_FLOAT_BITS(Mathf::SmoothDamp(2, 2, still, 0.3f, INFINITY, 0.1f), 2.0f);
    float angular = 0;
    // The short way from 350 to 10 is upwards through 360, so the target becomes 370, the first
    // step stays below it and the velocity is positive.
    EXPECT_LT(Mathf::SmoothDampAngle(350, 10, angular, 0.3f, INFINITY, 0.1f), 370.0f);
    EXPECT_GT(angular, 0.0f);
}

using ScriptMathfTimeTest = ScriptTimeStepTest;

TEST_F(ScriptMathfTimeTest, SmoothDampDefaultsToTheFrameStep)
{
    const float dt = OrvaneEngine::Time::get_deltaTime();
    // The comparison below only means something with a real frame step, so a zero one ends the
    // test here.
    ASSERT_GT(dt, 0.0f);
    float a = 1;
    float b = 1;
    EXPECT_FLOAT_BITS(Mathf::SmoothDamp(0, 5, a, 0.4f), Mathf::SmoothDamp(0, 5, b, 0.4f, INFINITY, dt));
    EXPECT_FLOAT_BITS(a, b);
    // Both velocities carry on from the calls above, which were just shown to leave them equal.
    // Here the maximum speed is given and only the time step is left to its default.
    EXPECT_FLOAT_BITS(Mathf::SmoothDampAngle(0, 5, a, 0.4f, 3), Mathf::SmoothDampAngle(0, 5, b, 0.4f, 3, dt));
}

TEST(ScriptMathf, LineIntersections)
{
    // The marker (-7, -7) shows whether result was written. The directions (1, 3) and (2, 6) are
    // parallel, as 1 * 6 - 3 * 2 = 0, so there is no meeting point and result must stay untouched.
    Vector2 result(-7, -7);
    EXPECT_FALSE(Mathf::LineIntersection(Vector2(0, 0), Vector2(1, 3), Vector2(5, 0), Vector2(7, 6), result));
    EXPECT_TRUE(result.Equals(Vector2(-7, -7)));
    EXPECT_TRUE(Mathf::LineIntersection(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), result));
    EXPECT_TRUE(result.Equals(Vector2(1, 1)));
    // The successful call wrote (1, 1), so the marker is put back before the next failing one.
    result = Vector2(-7, -7);
    // The lines meet at (4, 4), beyond both segments.
    EXPECT_FALSE(Mathf::LineSegmentIntersection(Vector2(0, 0), Vector2(2, 2), Vector2(3, 5), Vector2(5, 3), result));
    EXPECT_TRUE(result.Equals(Vector2(-7, -7)));
    // The same four points taken as endless lines, y = x and x + y = 8, do meet, at (4, 4).
    EXPECT_TRUE(Mathf::LineIntersection(Vector2(0, 0), Vector2(2, 2), Vector2(3, 5), Vector2(5, 3), result));
    EXPECT_TRUE(result.Equals(Vector2(4, 4)));
    EXPECT_TRUE(Mathf::LineSegmentIntersection(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), result));
}

// A generator that hands out fixed bytes, so the byte order and the cleared top bit show.
struct FixedBytesRandom : System::Random
{
    // The seed has no effect on the bytes, since NextBytes is overridden. The list must not be
    // empty, because its size is the divisor of the index.
    explicit FixedBytesRandom(std::vector<uint8_t> bytes) : System::Random(0), m_Bytes(std::move(bytes)) {}
    void NextBytes(uint8_t* buffer, size_t count) override
    {
        // Starts again from the first byte on each call and repeats a short list, so a single 0xFF
        // fills all the bytes asked for.
        for (size_t i = 0; i < count; ++i)
            buffer[i] = m_Bytes[i % m_Bytes.size()];
    }
    std::vector<uint8_t> m_Bytes;
};

TEST(ScriptMathf, RandomToLongReadsEightLittleEndianBytesWithoutTheTopBit)
{
    // The first byte is the lowest. In the first case the last byte, 0x88, loses its top bit and
    // becomes 0x08. Eight bytes of 0xFF leave INT64_MAX, and a lone top bit leaves 0.
    struct Case
    {
        std::vector<uint8_t> bytes;
        int64_t expected;
    } cases[] = {
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88}, 0x0807060504030201},
        {{0xFF}, INT64_MAX},
        {{0x00}, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0x80}, 0},
    };
    for (const Case& c : cases)
    {
        FixedBytesRandom random(c.bytes);
        EXPECT_EQ(Mathf::RandomToLong(random), c.expected);
    }
    // The class library's generator: the same seed gives the same value, never negative.
    System::Random a(42), b(42);
    const int64_t first = Mathf::RandomToLong(a);
    EXPECT_EQ(first, Mathf::RandomToLong(b));
    EXPECT_GE(first, 0);
    // A second draw from the same generator must differ, which shows that RandomToLong moves its
    // state on.
    EXPECT_NE(first, Mathf::RandomToLong(a));
}
} // namespace
} // namespace ScriptingApiTesting

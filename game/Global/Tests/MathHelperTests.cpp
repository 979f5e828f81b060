/*
 * Checks the easing curves, interpolation helpers, vector text conversions and random generator
 * against values worked out by hand or taken from a reference sequence. Many comparisons are
 * exact, so a change in rounding or in the order of float operations can fail a test even when the
 * result looks right. The tests do not depend on each other, but inside the generator test the
 * order of draws matters, since each draw moves the state on by one word.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "game/Global/Interpolation.h"
#include "game/Global/MathHelper.h"
#include "game/Global/MathfEx.h"
#include "game/Global/Vector3Ex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using OrvaneEngine::Vector3;

namespace
{
using Ease = float (*)(float, float, float);

std::vector<uint32_t> CountingSeed()
{
    std::vector<uint32_t> seed;
    for (uint32_t i = 1; i <= 32; ++i)
        seed.push_back(i);
    return seed;
}
} // namespace

TEST(MathfEx, EveryCurveRunsFromStartToEnd)
{
    struct Curve
    {
        const char* name;
        Ease ease;
        // Zero makes EXPECT_NEAR demand the exact end value. The curves below run over a change of
        // 40, and 40 / 1024 is 0.0390625, so 0.04 leaves the exponential ones almost no slack.
        float tolerance;
    };
    // The exponential curves stop 2^-10 of the change short of their ends, as written.
    const Curve curves[] = {
        {"InQuad", MathfEx::EaseInQuad, 0},           {"OutQuad", MathfEx::EaseOutQuad, 0},
        {"InOutQuad", MathfEx::EaseInOutQuad, 0},     {"InCubic", MathfEx::EaseInCubic, 0},
        {"OutCubic", MathfEx::EaseOutCubic, 0},       {"InOutCubic", MathfEx::EaseInOutCubic, 0},
        {"InQuart", MathfEx::EaseInQuart, 0},         {"OutQuart", MathfEx::EaseOutQuart, 0},
        {"InOutQuart", MathfEx::EaseInOutQuart, 0},   {"InQuint", MathfEx::EaseInQuint, 0},
        {"OutQuint", MathfEx::EaseOutQuint, 0},       {"InOutQuint", MathfEx::EaseInOutQuint, 0},
        {"InSine", MathfEx::EaseInSine, 1e-5f},       {"OutSine", MathfEx::EaseOutSine, 1e-5f},
        {"InOutSine", MathfEx::EaseInOutSine, 1e-5f}, {"InExpo", MathfEx::EaseInExpo, 0.04f},
        {"OutExpo", MathfEx::EaseOutExpo, 0.04f},     {"InOutExpo", MathfEx::EaseInOutExpo, 0.04f},
        {"InCirc", MathfEx::EaseInCirc, 0},           {"OutCirc", MathfEx::EaseOutCirc, 0},
        {"InOutCirc", MathfEx::EaseInOutCirc, 0},     {"InBounce", MathfEx::EaseInBounce, 1e-5f},
        {"OutBounce", MathfEx::EaseOutBounce, 1e-5f}, {"InOutBounce", MathfEx::EaseInOutBounce, 1e-5f},
        {"InBack", MathfEx::EaseInBack, 1e-5f},       {"OutBack", MathfEx::EaseOutBack, 1e-5f},
        {"InOutBack", MathfEx::EaseInOutBack, 1e-5f}, {"InElastic", MathfEx::EaseInElastic, 0},
        {"OutElastic", MathfEx::EaseOutElastic, 0},   {"InOutElastic", MathfEx::EaseInOutElastic, 0},
    };
    for (const Curve& c : curves)
    {
        EXPECT_NEAR(c.ease(2, 42, 0), 2, c.tolerance) << c.name;
        EXPECT_NEAR(c.ease(2, 42, 1), 42, c.tolerance) << c.name;
    }
}

TEST(MathfEx, ValuesAtTheStatedPoints)
{
    // 7.5625 × (0.5 − 1.5 / 2.75)² + 0.75, formed in double and rounded once.
    const double bounce = 7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75;
    // The squared difference is about 0.002066, times 7.5625 gives 0.015625, and with 0.75 added
    // 0.765625. The equality can fail if the curve rounds to float at an earlier step.
    EXPECT_EQ(MathfEx::EaseOutBounce(0, 1, 0.5f), static_cast<float>(bounce));
    EXPECT_NEAR(MathfEx::EaseOutBounce(0, 1, 0.5f), 0.765625f, 1e-6f);
    // Takes the shorter way round the circle without wrapping the result: from 350 to 10 is +20,
    // so halfway is 360 and not 0; from 10 to 350 is -20, so halfway is 0.
    EXPECT_EQ(MathfEx::Clerp(350, 10, 0.5f), 360.0f);
    EXPECT_EQ(MathfEx::Clerp(10, 350, 0.5f), 0.0f);
    EXPECT_EQ(MathfEx::Clerp(10, 20, 0.5f), 15.0f);
    // Fits 1 + 4 × 0.5² = 2, so the second argument is the change; read as an end value it would
    // give 1.75.
    EXPECT_EQ(MathfEx::EaseInQuadOpt(1, 4, 0.5f), 2.0f);
    EXPECT_EQ(MathfEx::EaseInOutBounce(0, 1, 0.5f), 0.5f);
    // Back overshoots below the start before it rises.
    EXPECT_LT(MathfEx::EaseInBack(0, 1, 0.2f), 0.0f);
    EXPECT_EQ(MathfEx::Spring(3, 5, 1.5f), 5.0f);
    EXPECT_EQ(MathfEx::Spring(3, 5, -1), 3.0f);
}

TEST(Interpolation, BlendsAndSplines)
{
    // The weight runs backwards here: 0 gives the second value and 1 the first.
    EXPECT_EQ(Interpolation::LerpS3(2.0f, 8.0f, 0.0f), 8.0f);
    EXPECT_EQ(Interpolation::LerpS3(2.0f, 8.0f, 1.0f), 2.0f);
    EXPECT_EQ(Interpolation::LerpS(0.0f, 4.0f, 0.5f), 2.0f);
    EXPECT_EQ(Interpolation::LerpS2(0.0f, 8.0f, 0.5f), 5.0f);
    EXPECT_EQ(Interpolation::Lerp(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Interpolation::LerpExpN(0.0f, 1.0f, 0.5f, 3.0f), 0.125f);
    EXPECT_EQ(Interpolation::EaseInOutCubic(1, 0, 10, 2), 5.0f);
    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 1);
    for (float t : {0.0f, 1.0f})
    {
        const Vector3 at = Interpolation::CatmullRom(p0, p1, p2, p3, t);
        const Vector3& expected = t == 0 ? p1 : p2;
        EXPECT_EQ(at.x, expected.x);
        EXPECT_EQ(at.y, expected.y);
        EXPECT_EQ(at.z, expected.z);
    }
    // At 0.5 the spline weighs the points by -1, 9, 9 and -1 sixteenths: x is (0 + 9 + 27 - 4) /
    // 16 = 2 and y is (18 + 18) / 16 = 2.25.
    const Vector3 middle = Interpolation::CatmullRom(p0, p1, p2, p3, 0.5f);
    EXPECT_EQ(middle.x, 2.0f);
    EXPECT_EQ(middle.y, 2.25f);
    EXPECT_EQ(Interpolation::Cubic(p0, p1, p2, p3, 0).y, p1.y);
    // The result is the signed step and not the new position: 2 × 0.5 toward -5 is -1. On the next
    // line the step of 2 is cut to the remaining distance of 1.
    EXPECT_EQ(Interpolation::InterpolateTowards(5, -5, 2, 0.5f), -1.0f);
    EXPECT_EQ(Interpolation::InterpolateTowards(-5, -4, 2, 1), 1.0f);
}

TEST(Vector3Ex, LengthsAndTexts)
{
    EXPECT_EQ(Vector3Ex::XZMagnitude(Vector3(3, 100, 4)), 5.0f);
    // Despite the name this is the squared length, 9 + 16, with y left out.
    EXPECT_EQ(Vector3Ex::XZSqrtMagnitude(Vector3(3, 100, 4)), 25.0f);
    const Vector3 parsed = Vector3Ex::StringToVector3(Vector3Ex::Vector3ToString(Vector3(1.5f, -2, 0.25f)));
    EXPECT_EQ(parsed.x, 1.5f);
    EXPECT_EQ(parsed.y, -2.0f);
    EXPECT_EQ(parsed.z, 0.25f);
    // Too few parts give a zero vector here, while Vector3FromString below throws for them.
    const Vector3 two = Vector3Ex::StringToVector3("1,2");
    EXPECT_EQ(two.x + two.y + two.z, 0.0f);
    EXPECT_THROW(Vector3Ex::StringToVector3("1,x,2"), System::FormatException);

    const auto v2 = MathHelper::Vector2FromString("(1.5, 2)");
    EXPECT_EQ(v2.x, 1.5f);
    EXPECT_EQ(v2.y, 2.0f);
    EXPECT_EQ(MathHelper::Vector3FromString("(1,2,3)").z, 3.0f);
    EXPECT_THROW(MathHelper::Vector3FromString("(1,2)"), System::IndexOutOfRangeException);
    EXPECT_TRUE(MathHelper::IsFloatZero(0.0f));
    EXPECT_FALSE(MathHelper::FloatEqual(1.0f, std::nextafter(1.0f, 2.0f)));
    EXPECT_EQ(std::bit_cast<uint32_t>(MathHelper::MinFloat), 0x007FFFFDu);
}

// The generator's words against the published algorithm's sequence for the seed 1, 2, ..., 32.
TEST(WellRng1024a, ReferenceSequenceAndRanges)
{
    MathHelper::WELLRNG1024a generator(CountingSeed());
    const uint32_t expected[] = {0x58c982b7, 0x6cc8e0b9, 0x4001cd3b, 0x659919ef, 0xe06955c5, 0x87177fc9};
    for (uint32_t word : expected)
        EXPECT_EQ(generator.GenerateUint(), word);
    // Six words are drawn already, so 993 more make 999 and the check after the loop reads word
    // 1000.
    for (int i = 6; i < 999; ++i)
        generator.Generate();
    EXPECT_EQ(generator.GenerateUint(), 0xafb65907u);

    MathHelper::WELLRNG1024a again(CountingSeed());
    EXPECT_EQ(again.GenerateDouble(), 0x58c982b7u / 4294967296.0);
    EXPECT_EQ(again.Range(10), static_cast<int>(0x6cc8e0b9u % 10));
    // The upper bound is exclusive: this word ends in 9 in decimal, so the result is -5 + 9 = 4,
    // the highest value the range can give.
    EXPECT_EQ(again.Range(-5, 5), -5 + static_cast<int>(0x4001cd3bu % 10));
    // A negative bound counts by its size and the result is not negative: here it is 4.
    EXPECT_EQ(again.Range(-7), static_cast<int>(0x659919efu % 7));
    EXPECT_THROW(again.Range(0), System::DivideByZeroException);
    EXPECT_THROW(again.Range(3, 3), System::DivideByZeroException);
    const float scaled = again.Range(2.0f, 4.0f);
    EXPECT_GE(scaled, 2.0f);
    EXPECT_LE(scaled, 4.0f);

    MathHelper::WELLRNG1024a zeros(std::vector<uint32_t>(32, 0));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(zeros.GenerateUint(), 0u);
    EXPECT_THROW(MathHelper::WELLRNG1024a(std::vector<uint32_t>(31, 1)), System::IndexOutOfRangeException);
    // The clock seeds differ word by word.
    MathHelper::WELLRNG1024a clocked;
    EXPECT_NE(clocked.GenerateUint(), clocked.GenerateUint());
}

/*
 * Checks the script random functions against the exact state of the generator beneath them.
 * Because that generator is shared by the process, the fixture reseeds it around each test. Some
 * tests compare the state before and after a call to count draws, others plant a state so that the
 * next draw is known, and the rest sample many times and check bounds.
 */
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/ScriptingRand.h"
#include "scripting-api/Random.h"
#include "scripting-api/Tests/ScriptMathTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Random;

// Every test starts from a known sequence; the generator is process-wide.
class ScriptRandomTest : public ::testing::Test
{
protected:
    void SetUp() override { Random::set_seed(0); }
    // Leaves the shared generator at a known state for whatever runs next in the process.
    void TearDown() override { Random::set_seed(0); }

    static bool SameState(const Rand& a, const Rand& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    // Makes the next draw equal x ^ ... with x = 0, so that it is w ^ (w >> 19).
    static void SetNextDraw(uint32_t w)
    {
        // y and z can stay as they are, since they do not enter the next draw.
        Rand& rand = GetScriptingRand();
        rand.x = 0;
        rand.w = w;
    }
};

TEST_F(ScriptRandomTest, SeedZeroStateAndReadBack)
{
    const Rand& rand = GetScriptingRand();
    EXPECT_EQ(rand.x, 0u);
    EXPECT_EQ(rand.y, 1u);
    EXPECT_EQ(rand.z, 1812433254u);
    // Each word is the one before times 1812433253 plus 1, wrapping at 32 bits: 0 gives 1, and 1
    // gives 1812433254.
    EXPECT_EQ(rand.w, 1812433253u * 1812433254u + 1u);
    EXPECT_EQ(Random::get_seed(), 0);
    EXPECT_EQ(Random::get_seed(), 0);      // reading draws nothing
    // The draw is 1900725526 in decimal; modulo the span of 100 that is 26, and -10 + 26 = 16.
    EXPECT_EQ(Random::Range(-10, 90), 16); // first draw 0x714AC516
    // The seed read back is the word x, and a draw moves y, which was 1, into it.
    EXPECT_EQ(Random::get_seed(), 1);
    EXPECT_EQ(Random::Range(5, 2), 4); // second draw 0x714AC336: 5 - d % 3
}

TEST_F(ScriptRandomTest, IntegerRanges)
{
    const Rand before = GetScriptingRand();
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_TRUE(SameState(before, GetScriptingRand())) << "equal bounds draw nothing";
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(Random::Range(0, 1), 0);
        const int r = Random::RandomRange(5, 2);
        // Reversed bounds keep the first inclusive and the second exclusive, giving 3, 4 or 5.
        // This must be an ASSERT, because r - 3 indexes the array below.
        ASSERT_TRUE(r >= 3 && r <= 5) << r;
        seen[r - 3] = true;
        // The span of the extremes wraps in 32 bits without overflow.
        const int wide = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(ScriptRandomTest, UnitFloatReachesBothEnds)
{
    SetNextDraw(0x7FFFF0u); // draws 0x7FFFFF: all 23 low bits
    EXPECT_FLOAT_BITS(Random::get_value(), 1.0f);
    // The draw above advanced the state, so it has to be planted again.
    SetNextDraw(0x7FFFF0u);
    EXPECT_FLOAT_BITS(Random::Range(0.0f, 1.0f), 0.0f); // u = 1 gives min
    SetNextDraw(0u);
    EXPECT_FLOAT_BITS(Random::Range(0.0f, 1.0f), 1.0f); // u = 0 gives max
    EXPECT_FLOAT_BITS(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST_F(ScriptRandomTest, PointsAndRotationsStayInTheirSets)
{
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_NEAR(Random::get_onUnitSphere().get_magnitude(), 1.0f, 2e-6f);
        EXPECT_LE(Random::get_insideUnitSphere().get_magnitude(), 1.0f + 2e-6f);
        EXPECT_LE(Random::get_insideUnitCircle().get_magnitude(), 1.0f + 2e-6f);
        const OrvaneEngine::Quaternion q = Random::get_rotation();
        EXPECT_GE(q.w, 0.0f);
        // This is the squared length, whose error is about twice that of the length, hence twice
        // the tolerance used above.
        EXPECT_NEAR(OrvaneEngine::Quaternion::Dot(q, q), 1.0f, 4e-6f);
        const OrvaneEngine::Quaternion u = Random::get_rotationUniform();
        EXPECT_GE(u.w, 0.0f);
        EXPECT_NEAR(OrvaneEngine::Quaternion::Dot(u, u), 1.0f, 4e-6f);
    }
}

TEST_F(ScriptRandomTest, ColorHsvAlwaysDrawsFourTimes)
{
    // A copy by value, so drawing from it leaves the shared generator alone.
    Rand copy = GetScriptingRand();
    const OrvaneEngine::Color c = Random::ColorHSV();
    for (int i = 0; i < 4; ++i)
        copy.Get();
    EXPECT_TRUE(SameState(copy, GetScriptingRand()));
    EXPECT_FLOAT_BITS(c.a, 1.0f);
    // Zero saturation makes the hue irrelevant, so the colour is known although the hue is random.
    const OrvaneEngine::Color grey = Random::ColorHSV(0, 1, 0, 0, 0.5f, 0.5f, 0.25f, 0.25f);
    EXPECT_TRUE(grey.Equals(OrvaneEngine::Color(0.5f, 0.5f, 0.5f, 0.25f)));
}
} // namespace
} // namespace ScriptingApiTesting

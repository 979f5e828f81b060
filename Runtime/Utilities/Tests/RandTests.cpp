#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/ScriptingRand.h"

#include <gtest/gtest.h>

namespace
{
TEST(Rand, SeedingExpandsTheSeed)
{
    struct Case
    {
        uint32_t seed, x, y, z, w;
    };
    const Case cases[] = {
        {0, 0, 1, 0x6C078966u, 0x714ACB3Fu},
        {1, 1, 1812433254u, 1900727103u, 3690981084u},
    };
    for (const Case& c : cases)
    {
        Rand r(c.seed);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.z, c.z);
        EXPECT_EQ(r.w, c.w);
    }
}

TEST(Rand, SeedReadsBackUntilTheNextDraw)
{
    Rand r(12345);
    r.SetSeed(0);
    EXPECT_EQ(r.GetSeed(), 0u);
    const uint32_t draw = r.Get();
    EXPECT_EQ(r.GetSeed(), 1u);
    // The draw is the new last word: t = 0, w = w ^ (w >> 19).
    EXPECT_EQ(draw, 0x714ACB3Fu ^ (0x714ACB3Fu >> 19));
    EXPECT_EQ(r.w, draw);
}

TEST(Rand, FloatsLieInTheClosedUnitRange)
{
    Rand r(42);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = r.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    // All 23 low bits set gives exactly 1.
    EXPECT_EQ(static_cast<float>(0x7FFFFFu) * 1.1920930376e-07f, 1.0f);
}

TEST(ScriptingRand, OneProcessWideGenerator)
{
    EXPECT_EQ(&GetScriptingRand(), &GetScriptingRand());
}
} // namespace

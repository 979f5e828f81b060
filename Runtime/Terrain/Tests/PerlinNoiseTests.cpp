/*
 * Pins down the two-dimensional noise and its unit-range form: exact bits at chosen points, zeros
 * on the integer lattice, mirroring at the axes, a period of 256, and defined results for huge or
 * non-finite input. The functions are called directly and share no state, so the tests can run in
 * any order.
 */
#include "Runtime/Terrain/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Copies the bytes instead of casting the pointer, which would break the aliasing rules. Comparing
// bits also tells 0.0 from −0.0.
uint32_t NoiseBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(PerlinNoise, ValuesAtKnownPointsBitForBit)
{
    struct Case
    {
        float x, y;
        uint32_t raw, unitRange;
    };
    // From an independent single-precision evaluation of improved noise on z = 0.
    const Case cases[] = {
        {0.5f, 0.5f, 0xBE800000u, 0x3E97E886u},  {1.25f, 2.75f, 0x3E1E3AC0u, 0x3F11C8A7u},
        {3.7f, 0.2f, 0x3D49065Cu, 0x3EFF29F7u},  {100.3f, 50.9f, 0x3E8EF5E8u, 0x3F274F48u},
        {2.5f, 3.25f, 0xBD848000u, 0x3ED7E222u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NoiseBits(PerlinNoise::Noise(c.x, c.y)), c.raw) << c.x << ", " << c.y;
        // The unit-range value is (raw + 0.69) / 1.483: at (0.5, 0.5) the raw value is −0.25, so
        // 0.44 / 1.483 = 0.2967.
        EXPECT_EQ(NoiseBits(NoiseInUnitRange(c.x, c.y)), c.unitRange) << c.x << ", " << c.y;
    }
}

TEST(PerlinNoise, IntegerPointsAreZeroAndUnitRangeIsTheOffset)
{
    const float points[][2] = {{0, 0}, {1, 0}, {7, 3}, {255, 256}, {-4, 9}};
    for (const auto& p : points)
    {
        EXPECT_EQ(PerlinNoise::Noise(p[0], p[1]), 0.0f);
        EXPECT_EQ(NoiseBits(NoiseInUnitRange(p[0], p[1])), 0x3EEE3846u); // 0.69 / 1.483
    }
}

TEST(PerlinNoise, MirroredAtBothAxesAndPeriodicIn256)
{
    // These are short binary fractions, so adding 256 is exact in a float and the results can be
    // compared for equality.
    const float points[][2] = {{2.5f, 3.25f}, {0.375f, 0.875f}, {17.75f, 4.125f}};
    for (const auto& p : points)
    {
        const float v = PerlinNoise::Noise(p[0], p[1]);
        EXPECT_EQ(PerlinNoise::Noise(-p[0], p[1]), v);
        EXPECT_EQ(PerlinNoise::Noise(p[0], -p[1]), v);
        EXPECT_EQ(PerlinNoise::Noise(-p[0], -p[1]), v);
        EXPECT_EQ(PerlinNoise::Noise(p[0] + 256.0f, p[1]), v);
        EXPECT_EQ(PerlinNoise::Noise(p[0], p[1] + 256.0f), v);
    }
    // Not continued smoothly across an axis: the slope flips sign.
    EXPECT_NE(PerlinNoise::Noise(0.25f, 0.5f) - PerlinNoise::Noise(0.0f, 0.5f),
              PerlinNoise::Noise(0.0f, 0.5f) - PerlinNoise::Noise(-0.25f, 0.5f));
}

TEST(PerlinNoise, HugeAndNonFiniteCoordinatesStayDefined)
{
    // Floats at or beyond 2^31 are whole multiples of 256: the same cell as 0.
    EXPECT_EQ(PerlinNoise::Noise(3.0e9f, 0.3f), PerlinNoise::Noise(0.0f, 0.3f));
    EXPECT_EQ(PerlinNoise::Noise(0.3f, 1.0e30f), PerlinNoise::Noise(0.3f, 0.0f));
    EXPECT_EQ(PerlinNoise::Noise(2147483648.0f, 2147483648.0f), 0.0f);
    // Infinity and NaN must come out as NaN; converting them to an integer cell index would be
    // undefined behaviour.
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(INFINITY, 0.5f)));
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(0.5f, NAN)));
}
} // namespace

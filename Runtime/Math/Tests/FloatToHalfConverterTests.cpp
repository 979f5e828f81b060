/*
 * Checks float to half conversion against known bit patterns, against every 16-bit half taken to
 * float and back, and through a converter object whose tables are cleared. The expected values fix
 * truncation as the rounding rule, infinity as the result of overflow, and zero below the smallest
 * denormal. The last test moves one converter through several states, so its calls must stay in
 * order.
 */
#include "Runtime/Math/FloatToHalfConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace FloatToHalfConverterTests
{
namespace
{
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

TEST(FloatToHalfConverter, ConvertsByTruncation)
{
    struct Case
    {
        float in;
        uint16_t out;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF}, // largest half
        {65536.0f, 0x7C00}, // overflow: infinity
        {70000.0f, 0x7C00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {std::ldexp(1.0f, -15), 0x0200}, // denormal
        {std::ldexp(1.0f, -24), 0x0001}, // smallest denormal
        {std::ldexp(1.0f, -25), 0x0000}, // flushed
        {1e-10f, 0x0000},
        // 1 + 2^-11 + 2^-12 lies closer to 1 + 2^-10 than to 1, but truncation keeps 1.
        {1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -12), 0x3C00},
        {std::nextafter(2.0f, 0.0f), 0x3FFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.in), c.out) << c.in;

    // NaN stays NaN with its top mantissa bits.
    uint16_t nan = FloatToHalf(FromBits(0x7FC00000u));
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0);
    // The mantissa 0x200000 shifted right by 13 is 0x100, which joins the exponent bits 0x7C00 to
    // give 0x7D00.
    EXPECT_EQ(FloatToHalf(FromBits(0x7FA00000u)), 0x7D00);
}

TEST(FloatToHalfConverter, EveryHalfRoundTripsThroughFloat)
{
    // The counter is wider than 16 bits because a uint16_t can never exceed 0xFFFF, and the loop
    // would not end.
    for (uint32_t h = 0; h <= 0xFFFF; ++h)
    {
        float f = HalfToFloat(static_cast<uint16_t>(h));
        // Comparing bits instead of floats lets the NaN patterns and negative zero be checked like
        // the rest.
        ASSERT_EQ(FloatToHalf(f), h) << std::hex << h;
    }
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(FloatToHalf(65504.0f)), 65504.0f);
    EXPECT_TRUE(std::isinf(HalfToFloat(0xFC00)) && HalfToFloat(0xFC00) < 0.0f);
}

TEST(FloatToHalfConverter, FillsItsTablesOnFirstUseAfterAReset)
{
    FloatToHalfConverter converter;
    EXPECT_TRUE(converter.IsInitialized());
    converter.ResetForTests();
    EXPECT_FALSE(converter.IsInitialized());
    const float in[3] = {1.0f, -0.5f, 3.0f};
    uint16_t out[3] = {};
    converter.Convert(3, in, out);
    EXPECT_TRUE(converter.IsInitialized());
    EXPECT_EQ(out[0], 0x3C00);
    // The sign 0x8000 plus the biased exponent 14 shifted left by 10, which is 0x3800.
    EXPECT_EQ(out[1], 0xB800);
    EXPECT_EQ(out[2], 0x4200);
}
} // namespace FloatToHalfConverterTests

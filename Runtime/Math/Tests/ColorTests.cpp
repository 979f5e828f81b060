/*
 * Checks the packed and float colour types, the HTML colour parser and the gamma/linear curves
 * against fixed expected values. Table-driven cases feed a value through a conversion and compare
 * the result, with the input streamed into the failure text or set as a trace. Further checks run
 * a value out and back: bytes through float, and gamma through linear. The tests share no state,
 * so they can run in any order.
 */
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

TEST(Color, ColorRGBA32PacksBytesInMemoryOrder)
{
    ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    EXPECT_EQ(c.GetUInt32(), 0x44332211u); // little-endian host: r is the low byte
    EXPECT_EQ(ColorRGBA32(0x44332211u), c);
}

TEST(Color, FloatToByteClampsAndRoundsHalfUp)
{
    struct Case
    {
        float in;
        uint8_t out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0},          {1.0f, 255},
        {-0.5f, 0},         {7.0f, 255},
        {nan, 0},           {0.5f, 128}, // 127.5 rounds up
        {0.2f, 51},         {126.5f / 255.0f, 127},
        {1.5f / 255.0f, 2}, {1.4f / 255.0f, 1},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 packed(ColorRGBAf(c.in, c.in, c.in, c.in));
        EXPECT_EQ(packed.r, c.out) << c.in;
        EXPECT_EQ(packed.a, c.out) << c.in;
    }
    // Every byte survives the trip through float.
    for (int v = 0; v < 256; ++v)
    {
        // Green gets the complement of v, so a conversion that swapped green with another channel
        // would show up for every v.
        ColorRGBA32 c(uint8_t(v), uint8_t(255 - v), uint8_t(v), uint8_t(v));
        EXPECT_EQ(ColorRGBA32(static_cast<ColorRGBAf>(c)), c) << v;
    }
}

TEST(Color, TryParseHtmlColor)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 color;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    // Short forms double each digit, so A becomes 0xAA = 170 and 8 becomes 0x88 = 136. Without
    // alpha digits, alpha is 255. Names match in any letter case, but only as whole words.
    const Case cases[] = {
        {"#F00", true, ColorRGBA32(255, 0, 0, 255)},
        {"#F0A8", true, ColorRGBA32(255, 0, 170, 136)},
        {"#ff000080", true, ColorRGBA32(255, 0, 0, 128)},
        {"#12aBcD", true, ColorRGBA32(0x12, 0xAB, 0xCD, 255)},
        {"RED", true, ColorRGBA32(255, 0, 0, 255)},
        {"LightBlue", true, ColorRGBA32(173, 216, 230, 255)},
        {"darkblue", true, ColorRGBA32(0, 0, 160, 255)},
        {"magenta", true, ColorRGBA32(255, 0, 255, 255)},
        {"black", true, ColorRGBA32(0, 0, 0, 255)},
        {"#12345", false, white},      // 6 characters
        {"#GG0000", false, white},     // not hexadecimal
        {"#1234567890", false, white}, // longer than 9
        {"#", false, white},
        {"#12", false, white},
        {"", false, white},
        {"reddish", false, white},
        {"re", false, white},
        {"gray", false, white}, // only the spelling "grey" is known
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The starting colour differs from white and from every expected result, so a parse that
        // failed without writing white to the output would be noticed.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(TryParseHtmlColor(c.text, out), c.ok);
        EXPECT_EQ(out, c.color);
    }
    // An embedded NUL is part of the text, so "red\0" is not "red".
    ColorRGBA32 out;
    EXPECT_FALSE(TryParseHtmlColor(std::string("red\0", 4), out));
    // The literal is split because "\0" followed directly by zeros would be read as one octal
    // escape. The seven characters have the length of a valid #RRGGBB text, so the NUL itself has
    // to cause the refusal.
    EXPECT_FALSE(TryParseHtmlColor(std::string("#ff\0"
                                               "000",
                                               7),
                                   out));
}

TEST(ColorSpaceConversion, GammaAndLinearCurves)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // 0.04045 still belongs to the linear piece, which divides by 12.92. 0.5 uses the power piece,
    // ((0.5 + 0.055) / 1.055)^2.4, and values above 1 use a plain 2.2 power.
    const Case cases[] = {
        {0.0f, 0.0f}, {0.04045f, 0.04045f / 12.92f}, {0.5f, std::pow(0.555f / 1.055f, 2.4f)},
        {1.0f, 1.0f}, {2.0f, std::pow(2.0f, 2.2f)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GammaToLinearSpace(c.gamma), c.linear) << c.gamma;

    // Exact comparison is intended here: 1 must map to 1 without rounding error in both
    // directions, as the colour test below also expects for green.
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.001f), 0.01292f);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(4.0f), std::pow(4.0f, 0.45454547f));
    EXPECT_TRUE(std::isnan(GammaToLinearSpace(std::numeric_limits<float>::quiet_NaN())));
    // The two curves undo each other across the low-dynamic-range interval.
    for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(v)), v, 2e-6f) << v;
}

TEST(ColorSpaceConversion, ColorFormsKeepAlpha)
{
    ColorRGBAf c(0.5f, 1.0f, 0.0f, 0.25f);
    ColorRGBAf linear = GammaToLinearSpace(c);
    EXPECT_FLOAT_EQ(linear.r, GammaToLinearSpace(0.5f));
    EXPECT_EQ(linear.g, 1.0f);
    EXPECT_EQ(linear.a, 0.25f);
    EXPECT_EQ(LinearToGammaSpace(linear).a, 0.25f);
}

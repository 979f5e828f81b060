/*
 * Checks the script colour types for their conversions to bytes, HSV and HTML text, and for their
 * operators. Results that must be exact go through ExpectColorBits, which compares bit patterns,
 * or through SameBytes; round trips that lose a little to rounding get a small tolerance instead.
 * The tests share no state, so they can run in any order.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Color.h"
#include "scripting-api/Tests/ScriptMathTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Color32;
using OrvaneEngine::ColorUtility;

// Compares bit patterns rather than values, so 0 and -0 differ and a last-bit change fails. The
// checks are non-fatal, so a wrong colour reports each differing channel along with the caller's
// label.
void ExpectColorBits(const Color& actual, const Color& expected, const std::string& what)
{
    EXPECT_EQ(FloatBits(actual.r), FloatBits(expected.r)) << what;
    EXPECT_EQ(FloatBits(actual.g), FloatBits(expected.g)) << what;
    EXPECT_EQ(FloatBits(actual.b), FloatBits(expected.b)) << what;
    EXPECT_EQ(FloatBits(actual.a), FloatBits(expected.a)) << what;
}

bool SameBytes(const Color32& a, const Color32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(ScriptColor, BytesClampAndTruncate)
{
    // Channels are clamped to 0..1, scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so
    // 127, and 0.999 gives 254.7 and so 254.
    EXPECT_TRUE(SameBytes(Color32(Color(0.5f, 1.2f, -1, 0.999f)), Color32(127, 255, 0, 254)));
    // NaN has no place in the range, and the conversion must turn it into 0.
    EXPECT_TRUE(SameBytes(Color32(Color(NAN, 1, 0, 1)), Color32(0, 255, 0, 255)));
    ExpectColorBits(Color(Color32(255, 128, 0, 255)), Color(1, 0.501960814f, 0, 1), "bytes / 255");
    const Color32 black(0, 0, 0, 0);
    const Color32 bright(200, 200, 200, 200);
    EXPECT_TRUE(SameBytes(Color32::LerpUnclamped(black, bright, 1.5f), Color32(44, 44, 44, 44))); // 300 & 255
    EXPECT_TRUE(SameBytes(Color32::Lerp(black, bright, 1.5f), bright));
    EXPECT_TRUE(SameBytes(Color32::LerpUnclamped(bright, black, 1.5f), black)); // -100 becomes 0
    // Each byte is blended by itself, falling as well as rising: halfway from 40 to 0 is 20, and
    // from 20 to 10 is 15.
    EXPECT_TRUE(
        SameBytes(Color32::Lerp(Color32(10, 20, 30, 40), Color32(20, 10, 30, 0), 0.5f), Color32(15, 15, 30, 20)));
}

TEST(ScriptColor, HsvConversions)
{
    struct RgbCase
    {
        Color c;
        float h, s, v;
    };
    const RgbCase toHsv[] = {
        {{1, 0, 0}, 0, 1, 1},           {{0, 0, 1}, 4.0f / 6.0f, 1, 1},
        {{1, 0, 1}, 5.0f / 6.0f, 1, 1}, // red dominant: b > r fails
        {{0, 0, 0}, 0, 0, 0},           {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
    };
    for (const RgbCase& c : toHsv)
    {
        // None of the expected values is -1, so an output that RGBToHSV leaves unwritten fails the
        // case.
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.c, h, s, v);
        EXPECT_FLOAT_BITS(h, c.h) << c.c.ToString();
        EXPECT_FLOAT_BITS(s, c.s) << c.c.ToString();
        EXPECT_FLOAT_BITS(v, c.v) << c.c.ToString();
    }
    // Hue is multiplied by 6 and its whole part picks the sector. Hue 1 lands in sector 6, which
    // must give the same red as sector 0.
    ExpectColorBits(Color::HSVToRGB(1, 1, 1), Color(1, 0, 0, 1), "sector 6");
    // Hue -0.1 scales to -0.6: sector -1 with 0.4 left over. Blue is then 1 - 0.4 = 0.6, as in
    // sector 5.
    ExpectColorBits(Color::HSVToRGB(-0.1f, 1, 1), Color(1, 0, FloatFromBits(0x3F19999Au), 1), "sector -1");
    // Hue 2 scales to 12, which no sector handles, so the colour stays black with alpha 1.
    ExpectColorBits(Color::HSVToRGB(2, 1, 1), Color(0, 0, 0, 1), "out of the sectors");
    ExpectColorBits(Color::HSVToRGB(0, 0, 5, false), Color(5, 5, 5, 1), "grey skips the clamp");
    // Hue 0.5 is the start of sector 3, giving 1, 2, 2 before the clamp. The last argument decides
    // whether green and blue are cut to 1 or kept at 2, as the next two checks show.
    ExpectColorBits(Color::HSVToRGB(0.5f, 0.5f, 2, false), Color(1, 1, 1, 1), "clamped");
    EXPECT_FLOAT_BITS(Color::HSVToRGB(0.5f, 0.5f, 2, true).r, 1.0f);
    EXPECT_FLOAT_BITS(Color::HSVToRGB(0.5f, 0.5f, 2, true).g, 2.0f);
    for (const Color& c : {Color(0.2f, 0.4f, 0.6f), Color(0.9f, 0.1f, 0.3f), Color(0.25f, 0.75f, 0.5f)})
    {
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        const Color back = Color::HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.r, 1e-6f);
        EXPECT_NEAR(back.g, c.g, 1e-6f);
        EXPECT_NEAR(back.b, c.b, 1e-6f);
    }
}

TEST(ScriptColor, HtmlTextBothWays)
{
    struct Case
    {
        const char* text;
        bool ok;
        Color expected;
    };
    const Color white(1, 1, 1, 1);
    // A short form doubles each digit, so 8 becomes 88 hex, 136 / 255 = 0.5333. Names match in any
    // case. Text that fails to parse still writes the output, as opaque white.
    const Case cases[] = {
        {"#f80", true, {1, FloatFromBits(0x3F088889u), 0, 1}},
        {"#FF880080", true, {1, FloatFromBits(0x3F088889u), 0, 128.0f / 255.0f}},
        {"RED", true, {1, 0, 0, 1}},
        {"Red", true, {1, 0, 0, 1}},
        {"yellow", true, {1, 1, 0, 1}},
        {"gray", false, white},
        {"#12", false, white},
        {"#0123456789", false, white},
        {"#12345g", false, white},
        {"", false, white},
    };
    for (const Case& c : cases)
    {
        // The starting colour matches no expected one, so a parse that leaves its output alone is
        // caught.
        Color color(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, color), c.ok) << c.text;
        ExpectColorBits(color, c.expected, c.text);
    }
    Color parsedYellow;
    ColorUtility::TryParseHtmlString("yellow", parsedYellow);
    // The HTML name means pure 1, 1, 0, while the yellow property is a different colour; one must
    // not be used for the other.
    EXPECT_FALSE(Color::get_yellow() == parsedYellow);

    // Bytes are cut here too: 0.5 gives 127, or 7F, and alpha 0.25 gives 63.75, or 3F.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(1, 0.5f, 0, 0.25f)), "#FF7F00");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(1, 0.5f, 0, 0.25f)), "#FF7F003F");
    const Color c(0.2f, 0.4f, 0.8f, 0.6f);
    Color back;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(ColorUtility::ToHtmlStringRGBA(c), back));
    // The text holds eight bits a channel, so the round trip can only be compared as bytes.
    EXPECT_TRUE(SameBytes(Color32(back), Color32(c)));
}

TEST(ScriptColor, ComponentsOperatorsAndText)
{
    EXPECT_NEAR(Color::get_white().get_grayscale(), 1.0f, 1e-6f);
    // Alpha is 9 here and must not count towards the largest component.
    EXPECT_FLOAT_BITS(Color(0.5f, 3, 2, 9).get_maxColorComponent(), 3.0f);
    ExpectColorBits(Color(1, 0, 0.5f, 0.3f).get_linear(),
                    Color(1, 0, OrvaneEngine::Mathf::GammaToLinearSpace(0.5f), 0.3f), "linear keeps alpha");
    ExpectColorBits(Color(1, 2, 3, 4).RGBMultiplied(2), Color(2, 4, 6, 4), "rgb only");
    ExpectColorBits(Color(1, 2, 3, 4).AlphaMultiplied(2), Color(1, 2, 3, 8), "alpha only");
    ExpectColorBits(Color::Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 2), Color(1, 1, 1, 1), "lerp clamps");
    // The == operator accepts a tiny difference, while Equals on the same pair wants exact values.
    EXPECT_TRUE(Color(0, 0, 0, 1) == Color(0, 0, 0.000001f, 1));
    EXPECT_FALSE(Color(0, 0, 0, 1).Equals(Color(0, 0, 0.000001f, 1)));
    EXPECT_EQ(Color(1, 0, 0, 0).GetHashCode(), OrvaneEngine::Vector4(1, 0, 0, 0).GetHashCode());
    Color c(1, 2, 3, 4);
    EXPECT_THROW(c.get_Item(4), System::IndexOutOfRangeException);
    EXPECT_THROW(c.set_Item(-1, 0), System::IndexOutOfRangeException);
    // The two refused indexes must leave the colour as it was.
    EXPECT_TRUE(c.Equals(Color(1, 2, 3, 4)));
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToString(), "RGBA(1.000, 0.500, 0.000, 1.000)");
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToString("F1"), "RGBA(1.0, 0.5, 0.0, 1.0)");
    EXPECT_EQ(Color32(1, 2, 3, 255).ToString(), "RGBA(1, 2, 3, 255)");
    EXPECT_EQ(Color32(1, 2, 3, 255).ToString("X2"), "RGBA(01, 02, 03, FF)");
}
} // namespace
} // namespace ScriptingApiTesting

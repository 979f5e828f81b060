/*
 * Checks pixel reads and writes, bilinear samples and pixel rectangles against bytes and colours
 * worked out by hand. The tests start with the layout of one pixel, go on to wrapped coordinates
 * and rectangles, and end with block-compressed data that has to be decoded first. A refused call
 * is checked by its result or by an output that keeps its filler, together with a CapturedLog
 * count. Those counts add up within a test, so a refused call put in between changes the numbers
 * expected after it.
 */
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace PixelAccessTesting
{
using Bytes = std::vector<uint8_t>;

// The buffer is one byte longer than the pixel and filled with 0xEE, so a write past the pixel
// shows in the last byte and a refused write leaves the filler everywhere.
Bytes Written(const ColorRGBAf& color, TextureFormat format)
{
    Bytes out(GetBytesFromTextureFormat(format) + 1, 0xEE);
    WritePixel(out.data(), color, format);
    return out;
}

TEST(PixelAccess, WritingFloatColoursQuantisesPerField)
{
    // One field lies above 1, one below 0 and one needs rounding: 1.2 clamps to 255, -0.1 clamps
    // to 0, and 0.5 * 255 = 127.5 rounds up to 128.
    const ColorRGBAf color(1.2f, -0.1f, 0.5f, 1.0f);
    EXPECT_EQ(Written(color, kTexFormatRGBA32), (Bytes{255, 0, 128, 255, 0xEE}));
    // The word is stored low byte first: red is 31 << 11 = 0xF800 and blue is 0.5 * 31 = 15.5,
    // rounded to 16, which makes 0xF810.
    EXPECT_EQ(Written(color, kTexFormatRGB565), (Bytes{0x10, 0xF8, 0xEE}));
    EXPECT_EQ(Written(color, kTexFormatARGB32), (Bytes{255, 255, 0, 128, 0xEE}));
    EXPECT_EQ(Written(color, kTexFormatABGR8888), (Bytes{255, 128, 0, 255, 0xEE}));
    EXPECT_EQ(Written(ColorRGBAf(0, 0, 0, NAN), kTexFormatAlpha8), (Bytes{0, 0xEE}));
    EXPECT_EQ(Written(ColorRGBAf(1, 0.5f, 0, 0.2f), kTexFormatRGBA4444), (Bytes{0x03, 0xF8, 0xEE}));
    EXPECT_EQ(Written(ColorRGBAf(1, 0.5f, 0, 0.2f), kTexFormatARGB4444), (Bytes{0x80, 0x3F, 0xEE}));
    EXPECT_EQ(Written(ColorRGBAf(2, 0, 0, 0), kTexFormatRHalf), (Bytes{0x00, 0x40, 0xEE})) << "halves are not clamped";

    CapturedLog log;
    // The three expected bytes show that this format has a pixel size of two, yet it has no
    // writer. The ColorRGBA32 overload below also refuses ARGBFloat, which the ColorRGBAf overload
    // accepts, so two messages are logged.
    EXPECT_EQ(Written(color, static_cast<TextureFormat>(21)), (Bytes{0xEE, 0xEE, 0xEE}));
    Bytes argbFloat(17, 0xEE);
    WritePixel(argbFloat.data(), ColorRGBA32(1, 2, 3, 4), kTexFormatARGBFloat);
    EXPECT_EQ(argbFloat, Bytes(17, 0xEE));
    EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage), 2u);
}

TEST(PixelAccess, ReadingStoredLayouts)
{
    struct Case
    {
        TextureFormat format;
        Bytes stored;
        ColorRGBA32 expected;
    };
    // Channels that a format lacks read as 255. Narrow fields are spread over the full range: the
    // word 0x0841 holds 1, 2 and 1, which become 8, and the nibble 8 in 0xF8C3 becomes 8 * 17 =
    // 136.
    const Case cases[] = {
        {kTexFormatAlpha8, {7}, ColorRGBA32(255, 255, 255, 7)},
        {kTexFormatRGB565, {0xFF, 0xFF}, ColorRGBA32(255, 255, 255, 255)},
        {kTexFormatRGB565, {0x41, 0x08}, ColorRGBA32(8, 8, 8, 255)},
        {kTexFormatARGB4444, {0xC3, 0xF8}, ColorRGBA32(136, 204, 51, 255)},
        {kTexFormatARGB32, {1, 2, 3, 4}, ColorRGBA32(2, 3, 4, 1)},
        {kTexFormatBGR24, {1, 2, 3}, ColorRGBA32(3, 2, 1, 255)},
        {kTexFormatBGRA32, {1, 2, 3, 4}, ColorRGBA32(3, 2, 1, 4)},
        {kTexFormatRHalf, {0x00, 0x3C}, ColorRGBA32(255, 255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out(9, 9, 9, 9);
        ReadPixelImpl(c.stored.data(), c.format, out);
        EXPECT_EQ(out, c.expected) << c.format;
    }
    ColorRGBAf f;
    const uint16_t one = 0x3C00;
    ReadPixelImpl(reinterpret_cast<const uint8_t*>(&one), kTexFormatRHalf, f);
    EXPECT_EQ(f, ColorRGBAf(1, 1, 1, 1));
    const float rg[2] = {0.25f, 0.5f};
    ReadPixelImpl(reinterpret_cast<const uint8_t*>(rg), kTexFormatRGFloat, f);
    EXPECT_EQ(f, ColorRGBAf(0.25f, 0.5f, 1, 1));
    // The comparison is exact, so the float read has to scale the six-bit field itself; going
    // through 8 bits would give 8 / 255 instead of 2 / 63.
    const uint16_t bits565 = 0x0841;
    ReadPixelImpl(reinterpret_cast<const uint8_t*>(&bits565), kTexFormatRGB565, f);
    EXPECT_EQ(f.g, 2.0f * (1.0f / 63.0f));

    // ARGBFloat keeps four floats both ways.
    float stored[4];
    const ColorRGBAf exact(0.1f, -7.0f, 3.5f, 0.3f);
    WritePixel(reinterpret_cast<uint8_t*>(stored), exact, kTexFormatARGBFloat);
    ReadPixelImpl(reinterpret_cast<const uint8_t*>(stored), kTexFormatARGBFloat, f);
    EXPECT_EQ(f, exact);

    CapturedLog log;
    ColorRGBA32 untouched(9, 9, 9, 9);
    const uint8_t abgr[4] = {1, 2, 3, 4};
    ReadPixelImpl(abgr, kTexFormatABGR8888, untouched);
    EXPECT_EQ(untouched, ColorRGBA32(9, 9, 9, 9));
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 1u);
}

TEST(PixelAccess, WrappingAndBilinearSamples)
{
    const uint8_t row[4] = {10, 20, 30, 40}; // Alpha8, 4 x 1
    // The argument after the format is the wrap mode, 0 for repeat and 1 for clamp, followed by x
    // and y. Repeat must not leave a negative remainder: -1 becomes 3, -8 becomes 0 and 9 becomes
    // 1.
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, 0, -1, 0).a, 40 / 255.0f) << "repeat reads column 3";
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, 1, -1, 0).a, 10 / 255.0f) << "clamp reads column 0";
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, 0, 9, 0).a, 20 / 255.0f);
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, 0, -8, 3).a, 10 / 255.0f);
    EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatAlpha8, 1, 9, -3).a, 40 / 255.0f);

    // The coordinate times the width is the sample position, with no half-pixel shift: 0.5 / 4 * 4
    // = 0.5 lies midway between columns 0 and 1, while 0 hits column 0 exactly.
    const float a = GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, 1, 0.5f / 4, 0).a;
    EXPECT_FLOAT_EQ(a, (10 + 20) / 2 / 255.0f) << "half of pixel 0 and half of pixel 1";
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, 1, 0, 0).a, 10 / 255.0f);
    // Negative coordinates round down; repeat wraps the left corner to the last column.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, 0, -0.5f / 4, 0).a, (40 + 10) / 2 / 255.0f);

    uint8_t pixels[4 * 4] = {};
    const ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels);
    // With repeat in a 2 x 2 image, x -1 and y 3 both become 1, so the pixel starts at byte 1 * 8
    // + 1 * 4 = 12.
    SetImagePixel(image, -1, 3, 0, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(Bytes(pixels + 12, pixels + 16), (Bytes{255, 0, 0, 255}));
}

TEST(PixelAccess, RectanglesCheckTheirArguments)
{
    CapturedLog log;
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    std::vector<ColorRGBAf> colors(16);
    // Both corners are negative, but just one message is logged, for y. The later total of three
    // out-of-bounds messages from three such calls relies on this.
    EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, -1, -2, 2, 2, colors.data()));
    EXPECT_EQ(log.Count("Texture rectangle is out of bounds (-2 < 0)"), 1u);
    EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 3, 0, 2, 2, colors.data()));
    EXPECT_EQ(log.Count("Texture rectangle is out of bounds (3 + 2 > 4)"), 1u);
    EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 0, 0, 0, 2, colors.data()));
    EXPECT_EQ(log.Count("Width and height must be positive"), 1u);
    EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 4, 4, kTexFormatBGR24, 0, 0, 1, 1, colors.data()));
    EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 4, 4, kTexFormatDXT1, 0, 0, 1, 1, colors.data()));
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 2u);

    // BGRA32 takes single pixels but not rectangles.
    EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatBGRA32, 0, 0, 1, 1, 1, colors.data()));
    EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage), 1u);
    EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 0, 0, 2, 2, 3, colors.data()));
    EXPECT_EQ(log.Count("Array size must be at least width*height"), 1u);
    EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 3, 3, 2, 2, 4, colors.data()));
    EXPECT_EQ(log.Count("Texture rectangle is out of bounds"), 3u);
    EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatETC2_RGB, 0, 0, 1, 1, 1, colors.data()));
    EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage), 2u);

    // Red takes the values 0, 85, 170 and 255 in turn. colors[1] lands in column 2 of row 2, which
    // is why the byte at (2 * 4 + 2) * 4 = 40 must be 85.
    for (int i = 0; i < 4; ++i)
        colors[i] = ColorRGBAf(i / 3.0f, 1, 0, 1);
    EXPECT_TRUE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, 4, colors.data()));
    ColorRGBA32 back[4];
    EXPECT_TRUE(GetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, back));
    EXPECT_EQ(back[0], ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(back[3], ColorRGBA32(255, 255, 0, 255));
    EXPECT_EQ(pixels[(2 * 4 + 2) * 4], 85) << "row-major, the first row at y";
}

TEST(PixelAccess, CompressedReadsDecodeTheirBlocks)
{
    // 8 x 4 ETC2 RGB8: two individual-mode blocks, flat red and flat blue; table 0 and pixel
    // index 0 add 2 to every channel (255 clamps).
    const uint8_t blocks[16] = {0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0x00, 0, 0, 0, 0};
    const ColorRGBAf left = GetImagePixel(blocks, 8, 4, kTexFormatETC2_RGB, 1, 2, 3);
    EXPECT_EQ(left, ColorRGBAf(1, 2 / 255.0f, 2 / 255.0f, 1));
    ColorRGBA32 row[4];
    // Columns 2 to 5 straddle the two blocks: row[1] is column 3, the last red one, and row[2] is
    // column 4, the first blue one.
    ASSERT_TRUE(GetImagePixelBlock(blocks, 8, 4, kTexFormatETC2_RGB, 2, 1, 4, 1, row));
    EXPECT_EQ(row[1], ColorRGBA32(255, 2, 2, 255));
    EXPECT_EQ(row[2], ColorRGBA32(2, 2, 255, 255));
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(blocks, 8, 4, kTexFormatETC2_RGB, 1, 3.5f / 8, 0.5f).r,
                    (255 + 2) / 2.0f / 255.0f);

    CapturedLog log;
    // A refused single read returns white, so the log message is what tells it from a white pixel.
    EXPECT_EQ(GetImagePixel(blocks, 4, 4, kTexFormatDXT1, 1, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 1u);
}
} // namespace PixelAccessTesting

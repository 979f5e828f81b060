/*
 * Checks the blitters through image views: small pixel arrays are wrapped in a source view and
 * blitted into a zeroed target, whose bytes are compared with values worked out by hand, with a
 * one-channel blit or with the one-value half conversion. The zeroed target also shows when a
 * refused blit wrote nothing. Tests that count log lines create their CapturedLog before the call
 * they watch. The HalfPaths tests run twice, with hardware half conversions allowed and not
 * allowed, and put the old setting back.
 */
#include "Runtime/Graphics/Image/Blitter.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <Imath/half.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace BlitterTesting
{
using Bytes = std::vector<uint8_t>;

// The destination's bytes after blitting pixels of one format into a view of another.
template<class T>
Bytes Blit(TextureFormat from, const std::vector<T>& pixels, int width, int height, TextureFormat to, int toWidth,
           int toHeight, int mode = 0)
{
    const int fromBytes = GetBytesFromTextureFormat(from), toBytes = GetBytesFromTextureFormat(to);
    // Sixteen zero bytes follow the last pixel, so a load that runs a little past it stays inside
    // the vector, and a blend that wrongly used those bytes would show as a darker result.
    Bytes source(pixels.size() * sizeof(T) + 16);
    std::memcpy(source.data(), pixels.data(), pixels.size() * sizeof(T));
    Bytes target(static_cast<size_t>(toWidth) * toHeight * toBytes, 0);
    ImageReference destination(toWidth, toHeight, toWidth * toBytes, to, target.data());
    // Both views are tightly packed, and the result of the blit is dropped: callers judge by the
    // bytes alone.
    destination.BlitImage(ImageReference(width, height, width * fromBytes, from, source.data()), mode);
    return target;
}

template<class T>
std::vector<T> As(const Bytes& bytes)
{
    // The division drops trailing bytes that do not fill a whole T; 7 bytes read as uint16_t give
    // 3 values.
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

TEST(IntegerBlitter, ConversionsMatchChannelsByMeaning)
{
    struct Case
    {
        TextureFormat from;
        Bytes source;
        TextureFormat to;
        Bytes expected;
    };
    // The 16-bit pixels are listed low byte first. {0xC3, 0xF8} is 0xF8C3, so A 15, R 8, G 12, B
    // 3, and each field times 17 gives 255, 136, 204, 51. {0x34, 0x12} is 0x1234: R 1 widens to 2,
    // G 2 to 8 and B 3 to 6, which packs to 0x1106. Colours made from Alpha8 are 0, and alpha made
    // from RGB24 is 255.
    const Case cases[] = {
        {kTexFormatRGB565, {0x00, 0xF8}, kTexFormatRGB24, {255, 0, 0}},
        {kTexFormatARGB32, {9, 255, 128, 7}, kTexFormatRGB565, {0x00, 0xFC}}, // R 31, G 32, B 0
        {kTexFormatARGB4444, {0xC3, 0xF8}, kTexFormatARGB32, {255, 136, 204, 51}},
        {kTexFormatRGB24, {255, 0, 136}, kTexFormatRGBA4444, {0x8F, 0xF0}}, // through ARGB32: alpha 15
        {kTexFormatAlpha8, {77}, kTexFormatARGB32, {77, 0, 0, 0}},
        {kTexFormatARGB32, {77, 1, 2, 3}, kTexFormatAlpha8, {77}},
        {kTexFormatRGB24, {1, 2, 3}, kTexFormatAlpha8, {255}},
        {kTexFormatARGB32, {1, 2, 3, 4}, kTexFormatBGRA32, {4, 3, 2, 1}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, kTexFormatABGR8888, {4, 3, 2, 1}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, kTexFormatBGR24, {3, 2, 1}},
        {kTexFormatBGRA32, {1, 2, 3, 4}, kTexFormatRGBA32, {3, 2, 1, 4}},
        {kTexFormatRGBA4444, {0x34, 0x12}, kTexFormatRGB565, {0x06, 0x11}}, // 4 -> 5 and 4 -> 6 widen
        {kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatARGB4444, {0xFF, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blit(c.from, c.source, 1, 1, c.to, 1, 1), c.expected) << c.from << " -> " << c.to;
}

TEST(IntegerBlitter, CopyAndPointScaling)
{
    // Each byte holds its own index, so an expected value tells where it was read: pixel (x, y)
    // starts at 12 * y + 3 * x, and pixel (3, 1) is 21, 22, 23.
    Bytes source(4 * 4 * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i);
    // Mode 0 copies the top-left 2 x 2 pixels.
    EXPECT_EQ(Blit(kTexFormatRGB24, source, 4, 4, kTexFormatRGB24, 2, 2, 0),
              (Bytes{0, 1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17}));
    // Mode 1 samples pixels 1 and 3 of rows 1 and 3.
    EXPECT_EQ(Blit(kTexFormatRGB24, source, 4, 4, kTexFormatRGB24, 2, 2, 1),
              (Bytes{15, 16, 17, 21, 22, 23, 39, 40, 41, 45, 46, 47}));
    // Different formats convert the narrower side.
    EXPECT_EQ(Blit(kTexFormatRGB24, source, 4, 4, kTexFormatBGR24, 2, 2, 1),
              (Bytes{17, 16, 15, 23, 22, 21, 41, 40, 39, 47, 46, 45}));
}

TEST(IntegerBlitter, BilinearScalingPerLayout)
{
    // The outer target pixels fall on the outer source pixels and the middle one halfway between,
    // where 127.5 comes out as 127.
    EXPECT_EQ(Blit(kTexFormatAlpha8, Bytes{0, 255}, 2, 1, kTexFormatAlpha8, 3, 1, 2), (Bytes{0, 127, 255}));
    // Shrinking by two averages 2 x 2 blocks, also through conversions.
    const Bytes rgba = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 40, 40, 40, 40};
    // (0 + 100 + 200 + 40) / 4 = 85 in each channel.
    EXPECT_EQ(Blit(kTexFormatRGBA32, rgba, 2, 2, kTexFormatRGBA32, 1, 1, 2), (Bytes{85, 85, 85, 85}));
    EXPECT_EQ(Blit(kTexFormatRGBA32, rgba, 2, 2, kTexFormatRGB24, 1, 1, 2), (Bytes{85, 85, 85}));
    // 565 fields blend with 5-bit weights: red 31 and 0 halfway give 15.
    EXPECT_EQ(Blit(kTexFormatRGB565, Bytes{0x00, 0xF8, 0x00, 0x00}, 2, 1, kTexFormatRGB565, 3, 1, 2),
              (Bytes{0x00, 0xF8, 0x00, 0x78, 0x00, 0x00}));
    // 4444 fields with 4-bit weights.
    EXPECT_EQ(Blit(kTexFormatARGB4444, Bytes{0xFF, 0xFF, 0x00, 0x00}, 2, 1, kTexFormatARGB4444, 3, 1, 2),
              (Bytes{0xFF, 0xFF, 0x77, 0x77, 0x00, 0x00}));
    // One source pixel enlarged reads nothing past it.
    EXPECT_EQ(Blit(kTexFormatRGB24, Bytes{5, 6, 7}, 1, 1, kTexFormatRGB24, 2, 2, 2),
              (Bytes{5, 6, 7, 5, 6, 7, 5, 6, 7, 5, 6, 7}));
}

TEST(IntegerBlitter, FourChannelBilinearMatchesTheOneChannelFormula)
{
    // The 4-byte kernel works on several channels at once; each channel must come out as the
    // Alpha8 kernel computes it alone (exact halvings included, which take their own path).
    struct Size
    {
        int width, height, toWidth, toHeight;
    };
    // The list mixes shrinking, enlarging and one size that enlarges across while it shrinks down
    // (5 x 9 into 17 x 2). The exact halvings are 16 x 16, 30 x 10 and 64 x 62.
    const Size sizes[] = {{37, 23, 19, 11}, {13, 7, 53, 31}, {16, 16, 8, 8},
                          {5, 9, 17, 2},    {30, 10, 15, 5}, {64, 62, 32, 31}};
    // A fixed seed makes a failure repeat with the same pixels.
    uint32_t seed = 12345;
    for (const Size& size : sizes)
    {
        Bytes rgba(static_cast<size_t>(size.width) * size.height * 4);
        // The top byte of the state is used because the low bits of such a generator repeat after
        // short periods.
        for (uint8_t& b : rgba)
            b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        const Bytes scaled =
            Blit(kTexFormatRGBA32, rgba, size.width, size.height, kTexFormatRGBA32, size.toWidth, size.toHeight, 2);
        for (int c = 0; c < 4; ++c)
        {
            Bytes channel(rgba.size() / 4);
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = rgba[i * 4 + c];
            // The same sizes and mode as the four-channel blit, so the pixel numbers of both
            // results match.
            const Bytes alone = Blit(kTexFormatAlpha8, channel, size.width, size.height, kTexFormatAlpha8, size.toWidth,
                                     size.toHeight, 2);
            for (size_t i = 0; i < alone.size(); ++i)
                ASSERT_EQ(scaled[i * 4 + c], alone[i]) << size.width << "x" << size.height << " pixel " << i;
        }
    }
}

TEST(IntegerBlitter, ClearsAndFlips)
{
    // Blue starts at 31, so the clear has to remove old bits as well as set new ones. Red 255
    // becomes 31, green 128 becomes 32 and blue 0, which packs to 0xF800 | 0x0400 = 0xFC00.
    uint8_t pixel[2] = {0x1F, 0x00};
    ImageReference image(1, 1, 2, kTexFormatRGB565, pixel);
    image.ClearImage(ColorRGBA32(255, 128, 0, 7), ImageReference::CLEAR_COLOR);
    EXPECT_EQ(pixel[0] | pixel[1] << 8, 0xFC00);
    image.ClearImage(ColorRGBA32(0, 0, 0, 0), ImageReference::CLEAR_ALPHA);
    EXPECT_EQ(pixel[0] | pixel[1] << 8, 0xFC00) << "no alpha to clear";

    uint8_t argb[4] = {1, 2, 3, 4};
    // Alpha is the first byte in ARGB32, so 40 replaces the 1 and the three colours stay.
    ImageReference(1, 1, 4, kTexFormatARGB32, argb)
        .ClearImage(ColorRGBA32(10, 20, 30, 40), ImageReference::CLEAR_ALPHA);
    EXPECT_EQ(Bytes(argb, argb + 4), (Bytes{40, 2, 3, 4}));

    CapturedLog log;
    // Float images are refused: the value must survive and one line must be logged.
    float value = 0.5f;
    ImageReference(1, 1, 4, kTexFormatRFloat, &value).ClearImage(ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(log.Count("Clearing float images not supported in player"), 1u);

    // An odd number of rows: the outer two change places and the middle one stays.
    uint8_t rows[3 * 2] = {1, 1, 2, 2, 3, 3};
    ImageReference(2, 3, 2, kTexFormatAlpha8, rows).FlipImageY();
    EXPECT_EQ(Bytes(rows, rows + 6), (Bytes{3, 3, 2, 2, 1, 1}));
}

TEST(IntegerBlitter, PlacedCopiesClipToBothViews)
{
    Bytes source(16), target(16, 0);
    // Source pixels run from 1 to 16, so a 0 in the target means that nothing was written there.
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    ImageReference destination(4, 4, 4, kTexFormatAlpha8, target.data());
    // Source row 0 falls above the target, so rows 1 to 3 land on rows 0 to 2. Columns 0 and 1
    // land on columns 2 and 3, and the other two are cut off.
    destination.BlitImage(2, -1, ImageReference(4, 4, 4, kTexFormatAlpha8, source.data()));
    EXPECT_EQ(target, (Bytes{0, 0, 5, 6, 0, 0, 9, 10, 0, 0, 13, 14, 0, 0, 0, 0}));
}

// The placed copy's clip adds the corner to the source's size: corners near the ends of int
// neither wrap round into the view nor overflow.
TEST(IntegerBlitter, PlacedCopiesAtCornersNearTheIntLimitsClipWithoutWrapping)
{
    Bytes source(16);
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    const Bytes untouched(16, 0);
    struct Case
    {
        int x, y;
        Bytes expected;
    };
    // INT_MAX - 2 plus the source width of 4 does not fit an int, and INT_MIN has no positive
    // counterpart, so both sums and negations are put to the test. The last two cases still
    // overlap: at (-3, 1) source column 3 lands in column 0, and at (3, -3) only the source's
    // bottom-left pixel, 13, is left.
    const Case cases[] = {
        {INT_MAX, 0, untouched},
        {0, INT_MAX, untouched},
        {INT_MAX - 2, INT_MAX - 2, untouched},
        {INT_MIN, 0, untouched},
        {0, INT_MIN, untouched},
        {INT_MIN + 1, INT_MIN + 1, untouched},
        {INT_MIN, INT_MAX, untouched},
        {-3, 1, Bytes{0, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0}},
        {3, -3, Bytes{0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // A fresh target for each corner, so that pixels of an earlier case cannot hide a missing
        // or stray write.
        Bytes target(16, 0);
        ImageReference destination(4, 4, 4, kTexFormatAlpha8, target.data());
        destination.BlitImage(c.x, c.y, ImageReference(4, 4, 4, kTexFormatAlpha8, source.data()));
        EXPECT_EQ(target, c.expected);
    }
}

TEST(FloatBlitter, ConversionsAcrossTheIntegerBorder)
{
    // Values are clamped to 0 to 1 first, so -1 gives 0 and 2 gives 255; 0.5 * 255 = 127.5 rounds
    // up to 128. Alpha moves from last to first.
    EXPECT_EQ(Blit(kTexFormatRGBAFloat, std::vector<float>{0.5f, -1.0f, 2.0f, 1.0f}, 1, 1, kTexFormatARGB32, 1, 1),
              (Bytes{255, 128, 0, 255}));
    // Only red is kept: 51 / 255 = 0.2, whose nearest half is 0x3266, low byte first.
    EXPECT_EQ(Blit(kTexFormatARGB32, Bytes{255, 51, 0, 0}, 1, 1, kTexFormatRHalf, 1, 1),
              (std::vector<uint8_t>{0x66, 0x32}));
    // 0x3400 is 0.25 and 0x3C00 is 1, the value that missing channels get here, colours included.
    EXPECT_EQ(Blit(kTexFormatRFloat, std::vector<float>{0.25f}, 1, 1, kTexFormatRGBAHalf, 1, 1),
              (Bytes{0x00, 0x34, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C}));
    // Between float layouts nothing is clamped, so -3 passes through. The missing alpha and blue
    // become 1, and alpha comes first in the target.
    const std::vector<uint16_t> rg = {Imath::half(0.25f).bits(), Imath::half(-3.0f).bits()};
    EXPECT_EQ(As<float>(Blit(kTexFormatRGHalf, rg, 1, 1, kTexFormatARGBFloat, 1, 1)),
              (std::vector<float>{1, 0.25f, -3.0f, 1}));
    // The comparison is exact, so the expected value is a product with 1/255, as a division by 255
    // can round to a different last bit.
    const float k255 = 1.0f / 255.0f;
    EXPECT_EQ(As<float>(Blit(kTexFormatRGB24, Bytes{255, 10, 0}, 1, 1, kTexFormatRGBAFloat, 1, 1)),
              (std::vector<float>{1.0f, 10 * k255, 0.0f, 1.0f}));
    // An RFloat pixel gives alpha 255 and 255 for the channels it lacks.
    EXPECT_EQ(Blit(kTexFormatRFloat, std::vector<float>{0.5f}, 1, 1, kTexFormatRGBA32, 1, 1),
              (Bytes{128, 255, 255, 255}));
}

TEST(FloatBlitter, BilinearEnlargingKeepsTheCorners)
{
    // Four RGBA pixels, two to a row. The middle of the 3 x 3 result is the mean of all four: red
    // (0 + 4 + 8 + 12) / 4 = 6.
    const std::vector<float> source = {0, 0, 0, 0, 4, 8, 12, 16, 8, 16, 24, 32, 12, 24, 36, 48};
    const std::vector<float> out = As<float>(Blit(kTexFormatRGBAFloat, source, 2, 2, kTexFormatRGBAFloat, 3, 3, 2));
    // Pixel (x, y) starts at float (y * 3 + x) * 4, so (1, 1) starts at float 16.
    auto pixel = [&](int x, int y)
    { return std::vector<float>(out.begin() + (y * 3 + x) * 4, out.begin() + (y * 3 + x) * 4 + 4); };
    EXPECT_EQ(pixel(0, 0), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(2, 0), (std::vector<float>{4, 8, 12, 16}));
    EXPECT_EQ(pixel(0, 2), (std::vector<float>{8, 16, 24, 32}));
    EXPECT_EQ(pixel(2, 2), (std::vector<float>{12, 24, 36, 48}));
    EXPECT_EQ(pixel(1, 0), (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(pixel(1, 1), (std::vector<float>{6, 12, 18, 24}));
}

TEST(FloatBlitter, RefusedScalingLogsAndWritesNothing)
{
    CapturedLog log;
    // 0x3C00 is 1.0 in each channel, so a pixel that did get written would not look like the
    // zeroed target.
    const std::vector<uint16_t> halves(4 * 4, 0x3C00);
    EXPECT_EQ(Blit(kTexFormatRGBAHalf, halves, 2, 2, kTexFormatRGBAHalf, 1, 1, 2), Bytes(8, 0));
    EXPECT_EQ(log.Count("Bilinear floating-point blitter is only supported for RGBA float formats"), 1u);
    EXPECT_EQ(Blit(kTexFormatRGBAHalf, halves, 2, 2, kTexFormatRGBAFloat, 1, 1, 1), Bytes(16, 0));
    EXPECT_EQ(log.Count("Bilinear floating-point blitter is not supported for different pixel formats"), 1u);
    // A refused stage of a float-to-integer blit leaves transparent black.
    EXPECT_EQ(Blit(kTexFormatRGBAHalf, halves, 2, 2, kTexFormatRGBA32, 1, 1, 2), (Bytes{0, 0, 0, 0}));
    // The log counts from the start of the test, so 2 means one more line than after the first
    // refusal.
    EXPECT_EQ(log.Count("Bilinear floating-point blitter is only supported for RGBA float formats"), 2u);
}

// Runs each of its tests under one setting of the hardware half conversions. The setting outlives
// a test, so TearDown restores what SetUp found and later tests are not affected.
class HalfPaths : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { m_Previous = prcore::AllowHardwareHalfConversions(GetParam()); }
    void TearDown() override { prcore::AllowHardwareHalfConversions(m_Previous); }

private:
    bool m_Previous = true;
};

INSTANTIATE_TEST_SUITE_P(FloatBlitter, HalfPaths, ::testing::Values(true, false));

TEST_P(HalfPaths, EveryHalfWidensExactly)
{
    // One pixel for each 16-bit pattern, 256 x 256 = 65536, which takes in subnormals, infinities
    // and NaNs.
    std::vector<uint16_t> halves(65536);
    for (uint32_t i = 0; i < 65536; ++i)
        halves[i] = static_cast<uint16_t>(i);
    const std::vector<float> floats = As<float>(Blit(kTexFormatRHalf, halves, 256, 256, kTexFormatRFloat, 256, 256));
    for (uint32_t i = 0; i < 65536; ++i)
    {
        Imath::half h;
        h.setBits(static_cast<uint16_t>(i));
        const float expected = static_cast<float>(h); // NaN payloads too, bit for bit
        // Compared as bytes, because a NaN is unequal to itself and 0 equals -0 as floats.
        ASSERT_EQ(std::memcmp(&floats[i], &expected, 4), 0) << i;
    }
}

TEST(FloatBlitter, FloatToHalfRoundsTiesAwayFromZero)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // Halves near 1 are 1/1024 apart, so 1 + 1/2048 lies midway between 0x3C00 and 0x3C01 and goes
    // up, while 1 + 1/4096 is only a quarter step and goes down. At the top the step is 32: 65504
    // is the largest finite half, and 65520 is the tie above it. Negative zero loses its sign.
    const Case cases[] = {
        {1.0f + 1.0f / 2048.0f, 0x3C01}, // a tie: Imath's nearest-even gives 0x3C00
        {-(1.0f + 1.0f / 2048.0f), 0xBC01},
        {1.0f + 3.0f / 2048.0f, 0x3C02},
        {1.0f + 1.0f / 4096.0f, 0x3C00},
        {0.0f, 0x0000},
        {-0.0f, 0x0000},
        {65520.0f, 0x7C00}, // the rounding carries into infinity
        {65504.0f, 0x7BFF},
        {std::ldexp(1.0f, -20), Imath::half(std::ldexp(1.0f, -20)).bits()}, // subnormal: the library's
        {INFINITY, 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prcore::FloatToHalfRounded(c.value), c.half) << c.value;
    // The same tie through a whole blit, to show that it follows the rule of the single function.
    EXPECT_EQ(
        As<uint16_t>(Blit(kTexFormatRFloat, std::vector<float>{1.0f + 1.0f / 2048.0f}, 1, 1, kTexFormatRHalf, 1, 1)),
        (std::vector<uint16_t>{0x3C01}));
}

TEST_P(HalfPaths, WholeRowsNarrowLikeTheOneValueRule)
{
    // Rows take a bulk path; every value must come out as the one-value rule gives it,
    // including ties, carries into the next exponent and into infinity, and NaN payloads.
    std::vector<uint32_t> bits;
    // The counter has 64 bits because a 32-bit one could never exceed the limit and the loop would
    // not end. The odd step varies the low bits too and gives about a million patterns.
    for (uint64_t b = 0; b <= 0xFFFFFFFFull; b += 4093)
        bits.push_back(static_cast<uint32_t>(b));
    // A half drops the low 13 mantissa bits, so 0x001000 is a tie above an even value, 0x003000
    // one above an odd value, and 0x7FF000 a tie that carries into the exponent. Normal halves
    // span exponents 113 to 142, so the range goes past both ends; 142 with 0x7FF000 is 65520.
    for (uint32_t exponent = 100; exponent < 146; ++exponent)
        for (const uint32_t mantissa : {0x000000u, 0x001000u, 0x003000u, 0x7FF000u, 0x7FEFFFu, 0x7FFFFFu})
            for (const uint32_t sign : {0u, 0x80000000u})
                bits.push_back(sign | exponent << 23 | mantissa);
    // Padded with 1.0 to whole rows of 256, or the height computed below would cut off the last
    // values.
    while (bits.size() % 256 != 0)
        bits.push_back(0x3F800000u);
    std::vector<float> floats(bits.size());
    // The patterns are copied as bytes, which keeps NaN payloads as they were built.
    std::memcpy(floats.data(), bits.data(), bits.size() * 4);
    const int height = static_cast<int>(bits.size() / 256);
    const std::vector<uint16_t> halves =
        As<uint16_t>(Blit(kTexFormatRFloat, floats, 256, height, kTexFormatRHalf, 256, height));
    ASSERT_EQ(halves.size(), floats.size());
    // Halves are compared as integers, so NaNs must match bit for bit too. The failing input is
    // printed as hexadecimal bits.
    for (size_t i = 0; i < floats.size(); ++i)
        ASSERT_EQ(halves[i], prcore::FloatToHalfRounded(floats[i])) << std::hex << bits[i];
}

TEST(Blitter, FormatsOutsideTheListsAreRefusedWithOneLine)
{
    CapturedLog log;
    uint8_t packed[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t target[8] = {};
    ImageReference destination(2, 1, 8, kTexFormatRGBA32, target);
    // The view is called directly here, because the Blit helper drops the returned value that this
    // test needs.
    EXPECT_FALSE(destination.BlitImage(ImageReference(2, 1, 4, static_cast<TextureFormat>(21), packed), 2));
    EXPECT_EQ(Bytes(target, target + 8), Bytes(8, 0));
    EXPECT_EQ(log.Count("Cannot blit between texture formats"), 1u);
}
} // namespace BlitterTesting

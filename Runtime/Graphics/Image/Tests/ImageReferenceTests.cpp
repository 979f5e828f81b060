#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
TEST(ImageReference, BlitsConvertChannelOrderAndDepth)
{
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> bytes; // (255, 0, 136, 17) as the format stores it
    };
    const Case cases[] = {
        {kTexFormatRGBA32, {255, 0, 136, 17}}, {kTexFormatARGB32, {17, 255, 0, 136}},
        {kTexFormatBGRA32, {136, 0, 255, 17}}, {kTexFormatRGB24, {255, 0, 136}},
        {kTexFormatBGR24, {136, 0, 255}},      {kTexFormatAlpha8, {17}},
        {kTexFormatRGBA4444, {0x81, 0xF0}}, // R in the top nibble
        {kTexFormatARGB4444, {0x08, 0x1F}}, // A in the top nibble
    };
    uint8_t rgba[4] = {255, 0, 136, 17};
    const ImageReference source(1, 1, 4, kTexFormatRGBA32, rgba);
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(c.bytes.size() + 1, 0xEE);
        ImageReference target(1, 1, static_cast<int>(c.bytes.size()), c.format, out.data());
        ASSERT_TRUE(target.BlitImage(source)) << c.format;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.bytes) << c.format;
        EXPECT_EQ(out.back(), 0xEE) << c.format;

        // And back: every format with all four channels gives the colour again.
        uint8_t back[4] = {};
        ImageReference again(1, 1, 4, kTexFormatRGBA32, back);
        ASSERT_TRUE(again.BlitImage(target));
        if (c.bytes.size() == 4 || c.format == kTexFormatRGBA4444 || c.format == kTexFormatARGB4444)
            EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(rgba, rgba + 4)) << c.format;
    }
    uint8_t dxt[8] = {};
    ImageReference compressed(4, 4, 0, kTexFormatDXT1, dxt);
    EXPECT_FALSE(compressed.BlitImage(source));
}

TEST(ImageReference, ClippedViewsStayInsideTheImage)
{
    std::vector<uint8_t> pixels(4 * 3 * 4, 0);
    const ImageReference image(4, 3, 16, kTexFormatRGBA32, pixels.data());
    const ImageReference part = image.ClipImage(2, 1, 5, 5);
    EXPECT_EQ(part.GetWidth(), 2);
    EXPECT_EQ(part.GetHeight(), 2);
    EXPECT_EQ(part.GetImageData(), pixels.data() + 16 + 8);
    EXPECT_FALSE(image.ClipImage(4, 0, 2, 2).IsValid());
    EXPECT_FALSE(image.ClipImage(-3, 0, 2, 2).IsValid());
    EXPECT_EQ(image.ClipImage(-1, -1, 2, 2).GetImageData(), pixels.data());
}

TEST(TextureFormat, ImageSizesOfPlainAndBlockFormats)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        size_t bytes;
    };
    const Case cases[] = {
        {3, 5, kTexFormatRGB24, 45},
        {2, 2, kTexFormatRGBAFloat, 64},
        {5, 5, kTexFormatDXT1, 32},
        {1, 1, kTexFormatDXT5, 16},
        {8, 8, kTexFormatPVRTC_RGB2, 32},
        {0, 4, kTexFormatRGBA32, 0},
        {4, 4, static_cast<TextureFormat>(21), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes) << c.format;
    EXPECT_EQ(GetMinimumTextureMipSizeForFormat(kTexFormatDXT1), 4);
    EXPECT_EQ(GetMinimumTextureMipSizeForFormat(kTexFormatRGBA32), 1);
}

TEST(TextureDecompression, DXTBlocksDecodeToTheirPalettes)
{
    // Red and blue end points; pixel 0 takes index 1 (blue), pixel 1 index 2 (two thirds red).
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0x09, 0x00, 0x00, 0x00};
    uint8_t out[4 * 4 * 4] = {};
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT1, 4, 4, dxt1, 4, 4, out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 12),
              (std::vector<uint8_t>{0, 0, 255, 255, 170, 0, 85, 255, 255, 0, 0, 255}));
    // With the end points swapped the fourth entry is transparent black.
    const uint8_t transparent[8] = {0x1F, 0x00, 0x00, 0xF8, 0x03, 0x00, 0x00, 0x00};
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT1, 4, 4, transparent, 4, 4, out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 0, 0}));

    // DXT5: alpha end points 255 and 0; pixel 0 index 1 (0), pixel 1 index 2 (218).
    uint8_t dxt5[16] = {255, 0, 0x11, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT5, 2, 1, dxt5, 2, 1, out));
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[7], 218);
    EXPECT_EQ(out[4], 255) << "colour index 0 is red";
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 4, 4, dxt5, 4, 4, out));
}
} // namespace

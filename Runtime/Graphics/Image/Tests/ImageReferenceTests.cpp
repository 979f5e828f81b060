/*
 * Checks image views, size and mip arithmetic, owned image buffers, mip generation, padding,
 * compressed copies and blits. A view describes pixels that the test keeps in its own array, while
 * an Image allocates its buffer and may keep or replace it when its size or format changes. Many
 * tests run tables of sizes, formats and expected results worked out by hand. Where a function
 * must leave memory alone, the array is prefilled with a marker value that is compared afterwards.
 */
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ImageReferenceTesting
{
TEST(ImageReference, ViewsKeepDataOnlyForImageFormatsAndPositiveSizes)
{
    uint8_t pixels[64] = {};
    struct Case
    {
        int width, height, format;
        bool keeps;
    };
    // The pointer is the same non-null one in each case, so validity depends on the size and the
    // format number. A zero or negative side is enough to make the view invalid.
    const Case cases[] = {
        {4, 4, 9, false},   {4, 4, 21, true},  {4, 4, 0, false}, {4, 4, 22, false}, {4, 4, 23, true},
        {4, 4, 1000, true}, {4, 4, 10, false}, {0, 4, 4, false}, {4, -1, 4, false}, {1, 1, 8, true},
    };
    for (const Case& c : cases)
    {
        const ImageReference view(c.width, c.height, 16, static_cast<TextureFormat>(c.format), pixels);
        EXPECT_EQ(view.IsValid(), c.keeps) << c.format << " " << c.width << "x" << c.height;
    }
}

TEST(ImageReference, ClipsMoveANegativeCornerWithoutShortening)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
    struct Case
    {
        int x, y, width, height;
        int outWidth, outHeight;
        size_t offset;
    };
    // A negative corner moves to 0 and the size stays: x -2 with width 3 still gives 3 columns. On
    // the far side the size is cut: x 2 with width 5 leaves 4 - 2 = 2. In the last case 3 +
    // 0x7FFFFFFF would overflow an int, so the clip has to compare the width with the space left.
    // Offsets are y * 16 + x * 4.
    const Case cases[] = {
        {-2, 0, 3, 3, 3, 3, 0},
        {2, 1, 5, 5, 2, 3, 16 + 8},
        {4, 0, 2, 2, 0, 2, 0},
        {-1, -1, 2, 2, 2, 2, 0},
        {1, 1, 0, 2, 0, 2, 0},
        {0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 4, 4, 0},
        {3, 3, 0x7FFFFFFF, 1, 1, 1, 48 + 12},
    };
    for (const Case& c : cases)
    {
        const ImageReference part = image.ClipImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(part.GetWidth(), c.outWidth) << c.x << "," << c.y;
        EXPECT_EQ(part.GetHeight(), c.outHeight) << c.x << "," << c.y;
        // The part keeps the row stride of the whole image, as its rows lie inside the parent's
        // rows.
        EXPECT_EQ(part.GetRowBytes(), 16);
        if (c.outWidth > 0 && c.outHeight > 0)
            EXPECT_EQ(part.GetImageData(), pixels.data() + c.offset) << c.x << "," << c.y;
        else
            EXPECT_FALSE(part.IsValid());
    }
    const ImageReference empty = ImageReference().ClipImage(0, 0, 2, 2);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_FALSE(empty.IsValid());
}

TEST(TextureFormat, ImageSizesPerFormat)
{
    struct Case
    {
        int width, height, format;
        int bytes;
    };
    // Rows are not padded: 3 x 5 at three bytes a pixel is 45. Some formats have a smallest size,
    // so 1 x 1 and 8 x 8 both take 32 bytes in format 30. The limit is what an int can hold: 23170
    // * 23170 * 4 = 2147395600 fits, while side 23171 goes past 2147483647 and gives 0.
    const Case cases[] = {
        {1, 1, 32, 32},
        {5, 5, 10, 32},
        {13, 13, 53, 64},
        {3, 5, 3, 45},
        {2, 2, 20, 64},
        {1, 1, 12, 16},
        {8, 8, 30, 32},
        {1, 1, 30, 32},
        {1, 1, 34, 8},
        {6, 6, 45, 18},
        {1, 1, 47, 16},
        {6, 6, 43, 36},
        {4, 4, 21, 32},
        {2, 2, 23, 48},
        {2, 2, 1000, 16},
        {4, 4, 28, 0},
        {0, 4, 4, 0},
        {4, -4, 4, 0},
        {5, 5, 48, 64},
        {5, 5, 49, 16},
        {16384, 16384, 4, 0x40000000},
        {16384, 16384, 20, 0}, // 4 GiB: above the cap
        {16384, 16384, 12, 0x10000000},
        {16384, 16384, 1, 0x10000000},
        {23170, 23170, 4, 2147395600},
        {23171, 23171, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, static_cast<TextureFormat>(c.format)), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
    EXPECT_EQ(GetMinimumTextureMipSizeForFormat(kTexFormatDXT1), 4);
    EXPECT_EQ(GetMinimumTextureMipSizeForFormat(kTexFormatRGBA32), 1);
}

TEST(TextureFormat, MipChains)
{
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    // The longest side sets the count, halved and rounded down: 17, 8, 4, 2, 1 makes five levels.
    EXPECT_EQ(CalculateMipMapCount3D(3, 1, 17), 5);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32), 64 + 16 + 4);
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 2), 80);
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(CalculateMipMapOffset(0, 4, kTexFormatRGBA32, 2), 0);
    // Levels past the smallest are 1 x 1 each, also past a shift of 32.
    EXPECT_EQ(CalculateMipMapOffset(1, 1, kTexFormatRGBA32, 40), 160);
    // DXT levels below a block still take a whole block.
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    // Every side up to the largest texture, and the cap of a chain past 2^31 - 1 bytes.
    for (int side = 1; side <= 16384; side *= 2)
        EXPECT_GT(CalculateImageMipMapSize(side, side, kTexFormatRGBA32), 0) << side;
    // Level 0 alone takes 16384 * 16384 * 8 = 2^31 bytes, one more than an int holds, so the
    // result is 0. With four bytes a pixel the whole chain still fits.
    EXPECT_EQ(CalculateImageMipMapSize(16384, 16384, kTexFormatRGBAHalf), 0);
    EXPECT_EQ(CalculateImageMipMapSize(16384, 16384, kTexFormatRGBA32), 1431655764);
}

TEST(Image, SetImageKeepsOrReplacesTheBuffer)
{
    Image image(4, 4, kTexFormatRGBA32);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    uint8_t* buffer = image.GetImageData();
    // The new size needs 16 bytes and the buffer has 64, so pointers taken before stay good. The
    // row stride does shrink, to 2 * 4 = 8.
    image.SetImage(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), buffer) << "a smaller size without shrinking keeps the buffer";
    EXPECT_EQ(image.GetRowBytes(), 8);
    image.SetImage(4, 4, kTexFormatRGBA32, false);
    image.SetImage(2, 2, kTexFormatRGBA32, true);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_TRUE(image.IsValid());
    image.SetImage(3, 3, static_cast<TextureFormat>(9), false);
    EXPECT_FALSE(image.IsValid());
    Image invalid(0, 4, kTexFormatRGBA32);
    EXPECT_FALSE(invalid.IsValid());
}

TEST(Image, ReformatImageReadsItselfBeforeFreeing)
{
    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(image.GetImageData(), pixels, 8);
    // The image is both source and target here, so the old pixels have to be converted into the
    // new buffer before the old one goes. Alpha moves to the front: 10, 20, 30, 40 becomes 40, 10,
    // 20, 30.
    image.ReformatImage(2, 1, kTexFormatARGB32);
    ASSERT_EQ(image.GetFormat(), kTexFormatARGB32);
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 8),
              (std::vector<uint8_t>{40, 10, 20, 30, 80, 50, 60, 70}));
    // The centre of the single target pixel falls at 0.5 * 2 = 1 in the source, which is the
    // second pixel, with alpha 80 in its first byte.
    image.ReformatImage(1, 1, kTexFormatARGB32, ImageReference::BLIT_POINT);
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetImageData()[0], 80) << "point sampling the centre of two pixels takes the second";

    Image copy;
    copy.SetImage(image, false);
    EXPECT_EQ(copy.GetImageData()[1], 50);
}

TEST(Image, MipMapsAverageTwoByTwoBlocks)
{
    // 4 x 4 Alpha8 level 0, then 2 x 2, then 1 x 1.
    std::vector<uint8_t> chain(16 + 4 + 1 + 16, 0xEE);
    for (int i = 0; i < 16; ++i)
        chain[i] = static_cast<uint8_t>(i * 10);
    // The lower levels are written right behind level 0, so the caller has to provide room for the
    // whole chain. The last level averages the one before it: (25 + 45 + 105 + 125) / 4 = 75.
    CreateMipMap(chain.data(), 4, 4, 1, kTexFormatAlpha8);
    // The block (0, 10, 40, 50) gives 25; integer steps truncate twice.
    EXPECT_EQ(std::vector<uint8_t>(chain.begin() + 16, chain.begin() + 21),
              (std::vector<uint8_t>{25, 45, 105, 125, 75}));

    // A 4 x 4 x 3 volume makes its 2 x 2 x 1 level from slices 0 and 1 only.
    std::vector<uint8_t> volume(48 + 4 + 1 + 16, 0);
    std::memset(volume.data(), 100, 16);
    std::memset(volume.data() + 16, 50, 16);
    std::memset(volume.data() + 32, 255, 16);
    // Depth 3 halves to 1, so the slices of 100 and 50 average to 75. The 255 in slice 2 would
    // raise the result if it were read.
    CreateMipMap(volume.data(), 4, 4, 3, kTexFormatAlpha8);
    EXPECT_EQ(std::vector<uint8_t>(volume.begin() + 48, volume.begin() + 53),
              (std::vector<uint8_t>{75, 75, 75, 75, 75}));

    // Float chains are filtered; half chains are refused and keep their lower levels.
    std::vector<float> floats(4 * (4 + 1) + 4, -1.0f);
    for (int i = 0; i < 16; ++i)
        floats[i] = static_cast<float>(i % 4);
    // Level 0 fills 16 floats, so the single pixel of level 1 starts at index 16. The four pixels
    // are equal, and their average repeats 0, 1, 2, 3 in place of the -1 filler.
    CreateMipMap(reinterpret_cast<uint8_t*>(floats.data()), 2, 2, 1, kTexFormatRGBAFloat);
    EXPECT_EQ(floats[16], 0.0f);
    EXPECT_EQ(floats[19], 3.0f);
    std::vector<uint16_t> halves(4 * 5 + 8, 0x1234);
    CreateMipMap(reinterpret_cast<uint8_t*>(halves.data()), 2, 2, 1, kTexFormatRGBAHalf);
    EXPECT_EQ(halves[16], 0x1234);
}

TEST(Image, PadImageBorderReplicatesTheEdges)
{
    Image image(4, 3, kTexFormatAlpha8);
    std::memset(image.GetImageData(), 0, 12);
    image.GetImageData()[0] = 1;
    image.GetImageData()[1] = 2;
    image.GetImageData()[4] = 3;
    image.GetImageData()[5] = 4;
    // The top left 2 x 2 pixels are the content. Columns are filled from the last content column
    // and the bottom row from the last content row, so the corner gets 4.
    PadImageBorder(image, 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 12),
              (std::vector<uint8_t>{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}));
}

TEST(Image, CompressedCopiesFillTheBlockGrid)
{
    const std::vector<uint8_t> source(2 * 8, 0xAB); // 8 x 4 DXT1: two blocks
    std::vector<uint8_t> destination(3 * 2 * 8, 0xCC);
    // The target grid is 3 x 2 blocks of 8 bytes. The two source blocks fill the first 16 bytes,
    // and the third column and the second row become zero instead of keeping 0xCC.
    EXPECT_TRUE(BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 8, 4, destination.data(), 12, 8, true));
    for (size_t i = 0; i < destination.size(); ++i)
        EXPECT_EQ(destination[i], i < 16 ? 0xAB : 0) << i;
    // PVRTC's blocks lie over the whole image, not in rows: nothing is copied.
    std::vector<uint8_t> untouched(destination.size(), 0xCC);
    EXPECT_FALSE(BlitCopyCompressedImage(kTexFormatPVRTC_RGBA4, source.data(), 8, 4, untouched.data(), 12, 8, true));
    EXPECT_EQ(untouched, std::vector<uint8_t>(destination.size(), 0xCC));

    const uint8_t dxt1[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t dxt5[32];
    std::memset(dxt5, 0x11, sizeof(dxt5));
    // A DXT5 block is 16 bytes: eight for alpha, where 255 throughout means opaque, then the DXT1
    // colour block unchanged. The second target block has no source and keeps 0x11.
    BlitCopyCompressedDXT1ToDXT5(dxt1, 4, 4, dxt5, 8, 4);
    EXPECT_EQ(std::vector<uint8_t>(dxt5, dxt5 + 16),
              (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(dxt5[16], 0x11);
}

TEST(ImageReference, HighQualityScalingWorksThroughTheResamplersFormats)
{
    // A flat RGBA4444 image stays flat through RGBA32 temporaries; RGB565 through RGB24.
    struct Case
    {
        TextureFormat format;
        uint16_t value;
    };
    const Case cases[] = {{kTexFormatRGBA4444, 0x8F4C}, {kTexFormatRGB565, 0x841F}, {kTexFormatARGB4444, 0xF123}};
    for (const Case& c : cases)
    {
        // The extra element at the end shows a write past the 3 x 3 view. The exact match needs
        // widening to 8 bits and narrowing again to return the same field values.
        std::vector<uint16_t> source(8 * 8, c.value), destination(3 * 3 + 1, 0);
        const ImageReference from(8, 8, 16, c.format, source.data());
        ImageReference to(3, 3, 6, c.format, destination.data());
        EXPECT_TRUE(to.BlitImage(from, ImageReference::BLIT_HIGH_QUALITY));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(destination[i], c.value) << c.format << " " << i;
        EXPECT_EQ(destination[9], 0) << "nothing past the view";
    }
    // A gradient keeps its ends when enlarged in the resampler's own format.
    uint8_t line[2] = {0, 255};
    uint8_t wide[8] = {};
    ImageReference(8, 1, 8, kTexFormatAlpha8, wide).BlitImage(ImageReference(2, 1, 2, kTexFormatAlpha8, line), 0, 3);
    EXPECT_LT(wide[0], wide[7]);
    EXPECT_LT(wide[3], wide[5]);
}

TEST(ImageReference, UnknownBlitModesAndRefusedFormatsWriteNothing)
{
    uint8_t source[4] = {1, 2, 3, 4};
    uint8_t target[4] = {9, 9, 9, 9};
    ImageReference to(1, 1, 4, kTexFormatRGBA32, target);
    // An unknown mode still returns true although nothing is written, whereas a refused source
    // format returns false.
    EXPECT_TRUE(to.BlitImage(ImageReference(1, 1, 4, kTexFormatRGBA32, source), 7));
    EXPECT_EQ(target[0], 9);
    uint8_t packed[4] = {};
    EXPECT_FALSE(to.BlitImage(ImageReference(1, 1, 4, static_cast<TextureFormat>(21), packed)));
    EXPECT_EQ(target[0], 9);
    ImageReference(1, 1, 2, static_cast<TextureFormat>(21), packed).ClearImage(ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(packed[0], 0);
}
} // namespace ImageReferenceTesting

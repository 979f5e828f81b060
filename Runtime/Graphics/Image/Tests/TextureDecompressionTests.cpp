// The software decoders: which formats are decoded, PVRTC from hand-built blocks with
// expectations worked out from the format, and ASTC through the codec against data the same
// codec compressed.
#include "Runtime/Graphics/Image/ASTCCodec.h"
#include "Runtime/Graphics/Image/Tests/ASTCTestImages.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace TextureDecompressionTesting
{
using Pixel = std::array<uint8_t, 4>;

TextureFormat F(int value)
{
    return static_cast<TextureFormat>(value);
}

// ---- PVRTC blocks ----

// Colour A opaque: 5-bit red and green, 4-bit blue; bit 0 is the block's modulation mode.
uint32_t OpaqueA(uint32_t r, uint32_t g, uint32_t b4)
{
    return 0x8000u | r << 10 | g << 5 | b4 << 1;
}
// Colour B opaque: 5 bits each, in the high half.
uint32_t OpaqueB(uint32_t r, uint32_t g, uint32_t b)
{
    return (0x8000u | r << 10 | g << 5 | b) << 16;
}
// Colour B translucent: 3-bit alpha, 4-bit red, green, blue.
uint32_t TranslucentB(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 12 | r << 8 | g << 4 | b) << 16;
}

void PutBlock(std::vector<uint8_t>& data, size_t index, uint32_t modulation, uint32_t colour)
{
    for (int i = 0; i < 4; ++i)
    {
        data[index * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
        data[index * 8 + 4 + i] = static_cast<uint8_t>(colour >> (8 * i));
    }
}

std::vector<uint8_t> Uniform(size_t blocks, uint32_t modulation, uint32_t colour)
{
    std::vector<uint8_t> data(blocks * 8);
    for (size_t i = 0; i < blocks; ++i)
        PutBlock(data, i, modulation, colour);
    return data;
}

std::vector<Pixel> Decode(TextureFormat format, int width, int height, const std::vector<uint8_t>& data)
{
    std::vector<Pixel> out(static_cast<size_t>(width) * height, Pixel{1, 2, 3, 4});
    EXPECT_TRUE(
        DecompressNativeTextureFormat(format, width, height, data.data(), data.size(), width, height, out[0].data()));
    return out;
}

// Every 2-bit modulation value of a 4-bit block, red A to blue B: weights 0, 3, 5, 8 of 8.
TEST(PVRTCDecode, FourBitWeightsBlendColourAToColourB)
{
    struct Case
    {
        uint32_t value;
        Pixel expected;
    };
    const Case cases[] = {
        {0, {255, 0, 0, 255}},
        {1, {159, 0, 95, 255}}, // ((0 - 255) * 3 + 255 * 8) >> 3, (255 * 3) >> 3
        {2, {95, 0, 159, 255}},
        {3, {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        uint32_t modulation = 0;
        for (int i = 0; i < 16; ++i)
            modulation |= c.value << (2 * i);
        // 8x8 reads exactly its 2x2 blocks; 4x4 reads the same 2x2 blocks (the minimum).
        for (int side : {8, 4})
        {
            const std::vector<uint8_t> data = Uniform(4, modulation, OpaqueA(31, 0, 0) | OpaqueB(0, 0, 31));
            for (const Pixel& p : Decode(kTexFormatPVRTC_RGB4, side, side, data))
                ASSERT_EQ(p, c.expected) << "value " << c.value << " side " << side;
        }
    }
}

TEST(PVRTCDecode, ShortDataIsRefusedAndNothingIsWritten)
{
    const std::vector<uint8_t> data = Uniform(4, 0, OpaqueA(31, 31, 15));
    for (int side : {8, 4})
    {
        std::vector<Pixel> out(static_cast<size_t>(side) * side, Pixel{7, 7, 7, 7});
        EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, side, side, data.data(), 31, side, side,
                                                   out[0].data()));
        for (const Pixel& p : out)
            ASSERT_EQ(p, (Pixel{7, 7, 7, 7}));
    }
    // Sides that are not powers of two have no block order.
    std::vector<Pixel> out(12 * 8, Pixel{7, 7, 7, 7});
    const std::vector<uint8_t> big = Uniform(64, 0, OpaqueA(31, 31, 15));
    EXPECT_FALSE(
        DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 12, 8, big.data(), big.size(), 12, 8, out[0].data()));
    EXPECT_EQ(out[0], (Pixel{7, 7, 7, 7}));
}

// With the mode bit set, value 2 is half way and punches the pixel's alpha out; value 1 is
// half way too but keeps it.
TEST(PVRTCDecode, PunchThroughClearsAlphaOfValueTwoOnly)
{
    // Pixel (1, 0) of every block has value 2, pixel (2, 0) value 1, the rest 0.
    const uint32_t modulation = 2u << 2 | 1u << 4;
    const std::vector<uint8_t> data = Uniform(4, modulation, OpaqueA(31, 0, 0) | OpaqueB(0, 0, 31) | 1u);
    const std::vector<Pixel> out = Decode(kTexFormatPVRTC_RGBA4, 8, 8, data);
    EXPECT_EQ(out[1], (Pixel{127, 0, 127, 0}));
    EXPECT_EQ(out[2], (Pixel{127, 0, 127, 255}));
    EXPECT_EQ(out[0], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(out[8 + 1], (Pixel{255, 0, 0, 255})); // row 1
}

// A translucent colour: 4-bit channels widened to 5 bits, the 3-bit alpha doubled.
TEST(PVRTCDecode, TranslucentColoursWidenTheirChannels)
{
    const std::vector<uint8_t> data = Uniform(4, 0xFFFFFFFFu, OpaqueA(0, 0, 0) | TranslucentB(7, 15, 8, 0));
    // Red 15 -> 31 -> 255; green 8 -> 17 -> 140; alpha 7 -> 14 -> 14 * 17.
    for (const Pixel& p : Decode(kTexFormatPVRTC_RGBA4, 8, 8, data))
        ASSERT_EQ(p, (Pixel{255, 140, 0, 238}));
}

// Each block's colour sits on its centre pixel; blocks are stored in twiddled order. One red
// block at a time lands at exactly one centre.
TEST(PVRTCDecode, BlocksFollowTheTwiddledOrderOneAtATime)
{
    struct Grid
    {
        int width, height; // pixels, 4 bits a pixel
        struct Entry
        {
            int column, row;
            size_t index;
        };
        std::vector<Entry> entries;
    };
    const Grid grids[] = {
        // Square 4x4 grid: row bits to even, column bits to odd positions.
        {16, 16, {{0, 0, 0}, {1, 0, 2}, {0, 1, 1}, {3, 0, 10}, {0, 3, 5}, {2, 1, 9}, {3, 3, 15}}},
        // 8x2 grid: one shared bit, the column's upper bits above it.
        {32, 8, {{1, 0, 2}, {0, 1, 1}, {2, 0, 4}, {3, 1, 7}, {5, 0, 10}, {7, 1, 15}}},
    };
    for (const Grid& grid : grids)
    {
        const int columns = grid.width / 4, rows = grid.height / 4;
        for (const Grid::Entry& entry : grid.entries)
        {
            std::vector<uint8_t> data = Uniform(static_cast<size_t>(columns) * rows, 0, OpaqueA(0, 0, 0));
            PutBlock(data, entry.index, 0, OpaqueA(31, 0, 0));
            const std::vector<Pixel> out = Decode(kTexFormatPVRTC_RGB4, grid.width, grid.height, data);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                {
                    const Pixel p = out[static_cast<size_t>(4 * r + 2) * grid.width + 4 * c + 2];
                    const bool lit = c == entry.column && r == entry.row;
                    ASSERT_EQ(p[0], lit ? 255 : 0)
                        << grid.width << "x" << grid.height << " block " << entry.index << " centre " << c << "," << r;
                }
        }
    }
}

// Neighbouring blocks blend linearly between their centres, wrapping at the edges.
TEST(PVRTCDecode, ColoursBlendBetweenBlockCentresAndWrap)
{
    // 8x8: block column 0 red, column 1 black (twiddled indices 0, 1 are column 0).
    std::vector<uint8_t> data = Uniform(4, 0, OpaqueA(0, 0, 0));
    PutBlock(data, 0, 0, OpaqueA(31, 0, 0));
    PutBlock(data, 1, 0, OpaqueA(31, 0, 0));
    const std::vector<Pixel> out = Decode(kTexFormatPVRTC_RGB4, 8, 8, data);
    // Red 31 at centre x = 2 gives 255; x = 3 is 3/4 of it, x = 4 half, x = 0 (wrapped) half.
    EXPECT_EQ(out[2][0], 255);
    EXPECT_EQ(out[3][0], 191); // 31 * 3 * 4 = 372: (372 >> 1) + (372 >> 6)
    EXPECT_EQ(out[4][0], 127);
    EXPECT_EQ(out[0][0], 127);
    EXPECT_EQ(out[6][0], 0);
}

// 2 bits a pixel: 8x4 blocks. Without the mode bit one bit a pixel picks A or B.
TEST(PVRTCDecode, TwoBitBlocksAreEightByFourWithOneBitAPixel)
{
    for (int bit : {0, 7, 13, 31})
    {
        const std::vector<uint8_t> data = Uniform(4, 1u << bit, OpaqueA(0, 0, 0) | OpaqueB(31, 31, 31));
        const std::vector<Pixel> out = Decode(kTexFormatPVRTC_RGB2, 16, 8, data);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool white = (x % 8) + (y % 4) * 8 == bit;
                ASSERT_EQ(out[static_cast<size_t>(y) * 16 + x][0], white ? 255 : 0)
                    << "bit " << bit << " pixel " << x << "," << y;
            }
    }
}

// With the mode bit set only checkerboard pixels carry 2-bit values; the others average their
// four neighbours, the two across, or the two above and below, as flag bits 0 and 20 say.
TEST(PVRTCDecode, TwoBitInterpolatedModulationFollowsItsFlags)
{
    // Stored values 3 (weight 8) on rows 0 and 2, 0 on rows 1 and 3; the flag bits read as
    // copies of their neighbours.
    struct Case
    {
        const char* kind;
        uint32_t modulation;
        uint8_t across;    // pixel (1, 0): across 8 + 8, above and below 0 + 0
        uint8_t upAndDown; // pixel (0, 1): across 0 + 0 (wrapping left), above and below 8 + 8
    };
    const Case cases[] = {
        {"four neighbours", 0x00FF00FEu, 127, 127},
        {"across", 0x00EF00FFu, 255, 0},
        {"above and below", 0x00FF00FFu, 0, 255},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> data = Uniform(4, c.modulation, OpaqueA(0, 0, 0) | OpaqueB(31, 31, 31) | 1u);
        const std::vector<Pixel> out = Decode(kTexFormatPVRTC_RGB2, 16, 8, data);
        EXPECT_EQ(out[0][0], 255) << c.kind;          // stored, flag bit replaced
        EXPECT_EQ(out[16 + 1][0], 0) << c.kind;       // (1, 1) stored, value 0
        EXPECT_EQ(out[1][0], c.across) << c.kind;     // (1, 0)
        EXPECT_EQ(out[16][0], c.upAndDown) << c.kind; // (0, 1)
    }
}

// ---- ASTC ----

std::vector<uint8_t> CompressASTC(int width, int height, int block, std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> blocks = ASTCTestImages::Compress(width, height, block, pixels);
    EXPECT_FALSE(blocks.empty());
    return blocks;
}

TEST(ASTCDecode, TenByTenBlocksOfA25SquareImageWriteOnlyTheDestinationRows)
{
    std::vector<uint8_t> pixels;
    const std::vector<uint8_t> blocks = CompressASTC(25, 25, 10, pixels);
    ASSERT_EQ(blocks.size(), 3u * 3u * 16u);

    std::vector<uint8_t> whole(25 * 25 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(F(58), 25, 25, blocks.data(), blocks.size(), 25, 25, whole.data()));
    // The compression is lossy but close: the decode is of this image.
    int far = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        far += std::abs(whole[i] - pixels[i]) > 24;
    EXPECT_LT(far, 25 * 25 / 10);

    std::vector<uint8_t> partial(25 * 25 * 4, 0xAB);
    ASSERT_TRUE(DecompressNativeTextureFormat(F(58), 25, 25, blocks.data(), blocks.size(), 25, 16, partial.data()));
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 25 * 16 * 4, partial.begin()));
    for (size_t i = 25 * 16 * 4; i < partial.size(); ++i)
        ASSERT_EQ(partial[i], 0xAB) << "byte " << i << " past row 16";
    // The RGB and RGBA numbers of a block size decode alike.
    std::vector<uint8_t> rgb(25 * 25 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(F(52), 25, 25, blocks.data(), blocks.size(), 25, 25, rgb.data()));
    EXPECT_EQ(rgb, whole);
}

TEST(ASTCDecode, AWiderDestinationKeepsItsPitchAndShortDataIsRefused)
{
    std::vector<uint8_t> pixels;
    const std::vector<uint8_t> blocks = CompressASTC(8, 8, 4, pixels);
    std::vector<uint8_t> tight(8 * 8 * 4);
    ASSERT_TRUE(DecompressASTC(blocks.data(), blocks.size(), 8, 8, 4, 8, 8, tight.data()));
    std::vector<uint8_t> wide(12 * 8 * 4, 0x11);
    ASSERT_TRUE(DecompressASTC(blocks.data(), blocks.size(), 8, 8, 4, 12, 8, wide.data()));
    for (int y = 0; y < 8; ++y)
    {
        EXPECT_EQ(std::memcmp(&wide[y * 48], &tight[y * 32], 32), 0) << "row " << y;
        EXPECT_EQ(wide[y * 48 + 32], 0x11) << "row " << y;
    }
    std::vector<uint8_t> untouched(8 * 8 * 4, 0x22);
    EXPECT_FALSE(DecompressASTC(blocks.data(), blocks.size() - 1, 8, 8, 4, 8, 8, untouched.data()));
    EXPECT_FALSE(DecompressASTC(blocks.data(), blocks.size(), 8, 8, 7, 8, 8, untouched.data()));
    EXPECT_EQ(untouched, std::vector<uint8_t>(8 * 8 * 4, 0x22));
}

// Each thread decodes through its own contexts: two threads at once agree with one alone.
TEST(ASTCDecode, ThreadsDecodeThroughTheirOwnContexts)
{
    std::vector<uint8_t> pixels;
    const std::vector<uint8_t> blocks = CompressASTC(32, 32, 8, pixels);
    std::vector<uint8_t> expected(32 * 32 * 4);
    ASSERT_TRUE(DecompressASTC(blocks.data(), blocks.size(), 32, 32, 8, 32, 32, expected.data()));
    std::vector<uint8_t> results[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread(
            [&, t]
            {
                results[t].resize(expected.size());
                for (int i = 0; i < 20; ++i)
                    DecompressASTC(blocks.data(), blocks.size(), 32, 32, 8, 32, 32, results[t].data());
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
}

// ---- Dispatch ----

class DecompressionDecision : public ::testing::Test
{
protected:
    void TearDown() override { ResetGraphicsCapsForTests(); }
};

TEST_F(DecompressionDecision, OnlyCompressedFormatsTheDeviceCannotSample)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    for (bool supported : {false, true})
    {
        caps.supportsTextureFormat[kTexFormatRGBA32] = supported;
        caps.supportsTextureFormat[kTexFormatPVRTC_RGBA4] = supported;
        EXPECT_FALSE(NeedToDecompressTextureFormat(kTexFormatRGBA32)) << supported;
        EXPECT_EQ(NeedToDecompressTextureFormat(kTexFormatPVRTC_RGBA4), !supported);
    }
}

TEST(DecompressionDispatch, FormatsWithoutADecoderLeaveTheDestinationUntouched)
{
    const std::vector<uint8_t> source(4096, 0x5C);
    for (int format : {28, 29, 35, 36, 41, 42, 43, 44, 4, 5, 20})
    {
        std::vector<uint8_t> out(16 * 16 * 4, 0x33);
        EXPECT_FALSE(DecompressNativeTextureFormat(F(format), 16, 16, source.data(), 16, 16, out.data())) << format;
        EXPECT_FALSE(CanDecompressTextureFormat(F(format))) << format;
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0x33)) << format;
    }
    // DXT keeps its software decoder here.
    std::vector<uint8_t> out(16 * 16 * 4, 0x33);
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT5, 16, 16, source.data(), 16, 16, out.data()));
}

// Every decoder measures the data against the blocks of the size first.
TEST(DecompressionDispatch, DataShortOfTheBlocksIsRefusedByEveryDecoder)
{
    struct Case
    {
        int format;
        size_t needed; // bytes of a 16x16 image
    };
    const Case cases[] = {{10, 128}, {11, 256}, {12, 256}, {30, 64},  {31, 64}, {32, 128}, {33, 128}, {34, 128},
                          {45, 128}, {46, 128}, {47, 256}, {48, 256}, {51, 64}, {53, 64},  {57, 64},  {59, 64}};
    const std::vector<uint8_t> source(512, 0);
    for (const Case& c : cases)
    {
        EXPECT_EQ(static_cast<size_t>(CalculateImageSize(16, 16, F(c.format))), c.needed) << c.format;
        std::vector<uint8_t> out(16 * 16 * 4, 0x44);
        EXPECT_FALSE(
            DecompressNativeTextureFormat(F(c.format), 16, 16, source.data(), c.needed - 1, 16, 16, out.data()))
            << c.format;
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0x44)) << c.format;
        EXPECT_TRUE(DecompressNativeTextureFormat(F(c.format), 16, 16, source.data(), c.needed, 16, 16, out.data()))
            << c.format;
    }
}

TEST(DecompressionDispatch, TheMipLevelArgumentChangesNothing)
{
    std::vector<uint8_t> pixels;
    const std::vector<uint8_t> astc = CompressASTC(8, 8, 4, pixels);
    std::vector<uint8_t> pvrtc = Uniform(4, 0x1B1B1B1Bu, OpaqueA(20, 10, 5) | OpaqueB(3, 30, 9));
    struct Case
    {
        TextureFormat format;
        const std::vector<uint8_t>* data;
    };
    for (const Case& c : {Case{kTexFormatASTC_RGBA_4x4, &astc}, Case{kTexFormatPVRTC_RGB4, &pvrtc}})
    {
        std::vector<uint8_t> level0(8 * 8 * 4, 0), level5(8 * 8 * 4, 1);
        ASSERT_TRUE(DecompressNativeTextureFormatWithMipLevel(c.format, 8, 8, 0, c.data->data(), 8, 8, level0.data()));
        ASSERT_TRUE(DecompressNativeTextureFormatWithMipLevel(c.format, 8, 8, 5, c.data->data(), 8, 8, level5.data()));
        EXPECT_EQ(level0, level5);
    }
}
} // namespace TextureDecompressionTesting

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace ETC2Testing
{
using Pixel = std::array<uint8_t, 4>;

// A colour half from its top 32 bits and 16 pixel indices (0 to 3, index = column * 4 + row).
std::array<uint8_t, 8> ColorBlock(uint32_t high, const int (&indices)[16])
{
    uint32_t msb = 0, lsb = 0;
    for (int i = 0; i < 16; ++i)
    {
        msb |= static_cast<uint32_t>((indices[i] >> 1) & 1) << i;
        lsb |= static_cast<uint32_t>(indices[i] & 1) << i;
    }
    const uint64_t bits = uint64_t(high) << 32 | uint64_t(msb) << 16 | lsb;
    std::array<uint8_t, 8> bytes;
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    return bytes;
}

// An EAC alpha half: base, multiplier, table and 16 indices of 3 bits.
std::array<uint8_t, 8> AlphaBlock(int base, int multiplier, int table, const int (&indices)[16])
{
    uint64_t bits = uint64_t(base) << 56 | uint64_t(multiplier) << 52 | uint64_t(table) << 48;
    for (int i = 0; i < 16; ++i)
        bits |= uint64_t(indices[i]) << (45 - 3 * i);
    std::array<uint8_t, 8> bytes;
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    return bytes;
}

// Row 0 takes indices 0, 1, 2, 3 from left to right; every other pixel index 0.
const int kRowZeroIndices[16] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
const int kAllZero[16] = {};

std::vector<Pixel> Decode(TextureFormat format, const uint8_t* block, size_t size)
{
    std::vector<uint8_t> out(4 * 4 * 4, 0xEE);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, 4, 4, block, 4, 4, out.data()));
    (void)size;
    std::vector<Pixel> pixels(16);
    std::memcpy(pixels.data(), out.data(), out.size());
    return pixels;
}

Pixel At(const std::vector<Pixel>& pixels, int x, int y)
{
    return pixels[y * 4 + x];
}

TEST(ETC2Decoder, IndividualAndDifferentialModes)
{
    // Individual: R 15 and 0 in the two 2-wide halves, table 0 (+2 for index 0).
    const auto individual = ColorBlock(0xF0000000u, kAllZero);
    std::vector<Pixel> pixels = Decode(kTexFormatETC2_RGB, individual.data(), 8);
    EXPECT_EQ(At(pixels, 1, 3), (Pixel{255, 2, 2, 255}));
    EXPECT_EQ(At(pixels, 2, 0), (Pixel{2, 2, 2, 255}));

    // Differential, flipped (halves are the top and bottom two rows): R 16 and 17, G 0 and 0,
    // B 31 and 30; tables 1 ({5, 17}) and 2 ({9, 29}).
    int indices[16] = {};
    indices[0] = 3; // (0, 0): -17
    indices[2] = 1; // (0, 2): +29
    const auto differential = ColorBlock(0x8100FF2Bu, indices);
    pixels = Decode(kTexFormatETC2_RGB, differential.data(), 8);
    EXPECT_EQ(At(pixels, 0, 0), (Pixel{115, 0, 238, 255}));
    EXPECT_EQ(At(pixels, 0, 2), (Pixel{169, 29, 255, 255}));
    EXPECT_EQ(At(pixels, 1, 1), (Pixel{137, 5, 255, 255}));
    EXPECT_EQ(At(pixels, 3, 3), (Pixel{149, 9, 255, 255}));
    // ETC1 data is the same block family.
    EXPECT_EQ(Decode(kTexFormatETC_RGB4, differential.data(), 8), pixels);
}

TEST(ETC2Decoder, TAndHModes)
{
    // T: R overflows (31 + 1); C1 = (13, 2, 10), C2 = (5, 12, 7) in 4 bits, distance 5 (32).
    const auto t = ColorBlock(0xF92A5C7Bu, kRowZeroIndices);
    std::vector<Pixel> pixels = Decode(kTexFormatETC2_RGB, t.data(), 8);
    EXPECT_EQ(At(pixels, 0, 0), (Pixel{221, 34, 170, 255}));
    EXPECT_EQ(At(pixels, 1, 0), (Pixel{117, 236, 151, 255}));
    EXPECT_EQ(At(pixels, 2, 0), (Pixel{85, 204, 119, 255}));
    EXPECT_EQ(At(pixels, 3, 0), (Pixel{53, 172, 87, 255}));

    // H: G overflows (31 + 1); C1 = (6, 11, 11), C2 = (2, 9, 4); C1 >= C2 makes distance 5.
    const auto h = ColorBlock(0x35F994A6u, kRowZeroIndices);
    pixels = Decode(kTexFormatETC2_RGB, h.data(), 8);
    EXPECT_EQ(At(pixels, 0, 0), (Pixel{134, 219, 219, 255}));
    EXPECT_EQ(At(pixels, 1, 0), (Pixel{70, 155, 155, 255}));
    EXPECT_EQ(At(pixels, 2, 0), (Pixel{66, 185, 100, 255}));
    EXPECT_EQ(At(pixels, 3, 0), (Pixel{2, 121, 36, 255}));
}

TEST(ETC2Decoder, PlanarMode)
{
    // B overflows (0 - 4): origin black, horizontal corner red, vertical corner green.
    const uint8_t block[8] = {0x00, 0x00, 0x04, 0x7F, 0x00, 0x00, 0x1F, 0xC0};
    const std::vector<Pixel> pixels = Decode(kTexFormatETC2_RGB, block, 8);
    EXPECT_EQ(At(pixels, 0, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 1, 0), (Pixel{64, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 3, 0), (Pixel{191, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 0, 3), (Pixel{0, 191, 0, 255}));
    EXPECT_EQ(At(pixels, 2, 1), (Pixel{128, 64, 0, 255}));
    EXPECT_EQ(At(pixels, 3, 3), (Pixel{191, 191, 0, 255}));
}

TEST(ETC2Decoder, PunchThroughAlpha)
{
    // Opaque flag clear: index 0 has no modifier and index 2 is transparent black.
    const auto block = ColorBlock(0x80004000u, kRowZeroIndices);
    std::vector<Pixel> pixels = Decode(kTexFormatETC2_RGBA1, block.data(), 8);
    EXPECT_EQ(At(pixels, 0, 0), (Pixel{132, 0, 66, 255}));
    EXPECT_EQ(At(pixels, 1, 0), (Pixel{140, 8, 74, 255}));
    EXPECT_EQ(At(pixels, 2, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(pixels, 3, 0), (Pixel{124, 0, 58, 255}));
    // The same bits as an opaque RGB8 block: an individual-mode block, alpha 255 everywhere.
    for (const Pixel& p : Decode(kTexFormatETC2_RGB, block.data(), 8))
        EXPECT_EQ(p[3], 255);
    // With the flag set the modifiers are the usual ones.
    const auto opaque = ColorBlock(0x80004002u, kRowZeroIndices);
    pixels = Decode(kTexFormatETC2_RGBA1, opaque.data(), 8);
    EXPECT_EQ(At(pixels, 0, 0), (Pixel{134, 2, 68, 255}));
    EXPECT_EQ(At(pixels, 2, 0), (Pixel{130, 0, 64, 255}));
}

TEST(ETC2Decoder, EACAlphaIsClampedAndTheOnlyAlpha)
{
    int indices[16] = {};
    indices[0] = 3; // -10 x 3
    indices[1] = 7; // +9 x 3
    indices[4] = 4; // 0
    std::vector<uint8_t> block(16);
    const auto alpha = AlphaBlock(100, 3, 13, indices);
    const auto color = ColorBlock(0xF0000000u, kAllZero);
    std::memcpy(block.data(), alpha.data(), 8);
    std::memcpy(block.data() + 8, color.data(), 8);
    std::vector<Pixel> pixels = Decode(kTexFormatETC2_RGBA8, block.data(), 16);
    EXPECT_EQ(At(pixels, 0, 0), (Pixel{255, 2, 2, 70}));
    EXPECT_EQ(At(pixels, 0, 1), (Pixel{255, 2, 2, 127}));
    EXPECT_EQ(At(pixels, 1, 0), (Pixel{255, 2, 2, 100}));
    EXPECT_EQ(At(pixels, 3, 3), (Pixel{2, 2, 2, 97})) << "index 0 of table 13 is -1, times 3";

    int extremes[16] = {};
    extremes[0] = 7;
    const auto high = AlphaBlock(250, 15, 0, extremes); // 250 + 14 x 15
    std::memcpy(block.data(), high.data(), 8);
    pixels = Decode(kTexFormatETC2_RGBA8, block.data(), 16);
    EXPECT_EQ(At(pixels, 0, 0)[3], 255);
    EXPECT_EQ(At(pixels, 1, 0)[3], 205); // index 0: -3 x 15
    const auto low = AlphaBlock(5, 15, 0, kAllZero);
    std::memcpy(block.data(), low.data(), 8);
    pixels = Decode(kTexFormatETC2_RGBA8, block.data(), 16);
    EXPECT_EQ(At(pixels, 2, 2)[3], 0);
}

TEST(ETC2Decoder, ClipsToTheDestinationAndRefusesShortSources)
{
    // 6 x 6: four blocks, each a flat colour by its red value.
    std::vector<uint8_t> blocks;
    const uint32_t reds[4] = {0x00000000u, 0x55000000u, 0xAA000000u, 0xFF000000u};
    for (uint32_t red : reds)
    {
        const auto b = ColorBlock(red, kAllZero);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> out(6 * 6 * 4 + 4, 0xEE);
    DecompressETC2_RGB8(out.data(), blocks.data(), blocks.size(), 6, 6, 6, 6);
    EXPECT_EQ(out[6 * 6 * 4], 0xEE) << "nothing past the destination";
    auto red = [&](int x, int y) { return out[(y * 6 + x) * 4]; };
    EXPECT_EQ(red(0, 0), 2);
    EXPECT_EQ(red(5, 0), 0x55 + 2);
    EXPECT_EQ(red(0, 5), 0xAA + 2);
    EXPECT_EQ(red(5, 5), 255);
    EXPECT_EQ(out[(5 * 6 + 5) * 4 + 3], 255);

    // A source one byte short of its blocks decodes nothing; so do empty sizes.
    std::vector<uint8_t> untouched(6 * 6 * 4, 0xEE);
    DecompressETC2_RGB8(untouched.data(), blocks.data(), blocks.size() - 1, 6, 6, 6, 6);
    DecompressETC2_RGBA8(untouched.data(), blocks.data(), blocks.size(), 6, 6, 6, 6);
    DecompressETC2_RGB8_A1(untouched.data(), blocks.data(), blocks.size(), 0, 6, 6, 6);
    EXPECT_EQ(untouched, std::vector<uint8_t>(6 * 6 * 4, 0xEE));
    // Sizes that are multiples of 4 are clipped too.
    std::vector<uint8_t> small(4 * 4 * 4 + 4, 0xEE);
    DecompressETC2_RGB8(small.data(), blocks.data(), blocks.size(), 8, 8, 4, 4);
    EXPECT_EQ(small[4 * 4 * 4], 0xEE);
    EXPECT_EQ(small[0], 2);
}
} // namespace ETC2Testing

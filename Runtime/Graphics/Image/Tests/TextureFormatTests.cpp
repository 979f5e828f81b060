/*
 * Pins the answers of the texture format queries against literal tables keyed by raw format
 * number, so renumbering a format or changing a property shows up as a failure that prints the
 * number. The first tests check sizes, alpha, validity and the compressed, half and float sets.
 * The record tests then check which channel record a number resolves to and that its masks, kind
 * and byte count agree with those same queries. The last two cover render texture classes and the
 * exact text of the decompression warning. Tests share no state, so they can run in any order.
 */
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace TextureFormatTesting
{
TextureFormat F(int value)
{
    return static_cast<TextureFormat>(value);
}

// One row per format number: bytes, alpha, valid, size multiple, minimum mip side.
struct FormatRow
{
    int format;
    // 0 does not mean invalid: rows 22, 60 and 61 expect 0 bytes yet are valid, while 23 (12
    // bytes) and 1000 (4 bytes) have a size and are not.
    int bytes;
    bool alpha;
    bool valid;
    int multiple;
    // Equals the size multiple in every row except 30 to 33. There the 2-bit PVRTC formats expect
    // 16 and the 4-bit ones 8, while their multiple stays 1.
    int minimumMip;
};

TEST(TextureFormatTable, PropertiesPerFormatNumber)
{
    // A sample, not the full range: numbers left out, such as 42 or 49, have no expectations here
    // and are only swept by the set tests below.
    const FormatRow rows[] = {
        {0, 0, false, false, 1, 1},  {1, 1, true, true, 1, 1},    {2, 2, true, true, 1, 1},
        {3, 3, false, true, 1, 1},   {4, 4, true, true, 1, 1},    {5, 4, true, true, 1, 1},
        {6, 16, true, true, 1, 1},   {7, 2, false, true, 1, 1},   {8, 3, false, true, 1, 1},
        {9, 2, true, true, 1, 1},    {10, 0, false, true, 4, 4},  {11, 0, true, true, 4, 4},
        {12, 0, true, true, 4, 4},   {13, 2, true, true, 1, 1},   {14, 4, true, true, 1, 1},
        {15, 2, false, true, 1, 1},  {16, 4, false, true, 1, 1},  {17, 8, true, true, 1, 1},
        {18, 4, false, true, 1, 1},  {19, 8, false, true, 1, 1},  {20, 16, true, true, 1, 1},
        {21, 2, false, true, 1, 1},  {22, 0, false, true, 1, 1},  {23, 12, false, false, 1, 1},
        {24, 0, false, false, 1, 1}, {27, 0, false, false, 1, 1}, {28, 0, false, false, 1, 1},
        {29, 0, false, false, 1, 1}, {30, 0, false, true, 1, 16}, {31, 0, true, true, 1, 16},
        {32, 0, false, true, 1, 8},  {33, 0, true, true, 1, 8},   {34, 0, false, true, 4, 4},
        {35, 0, false, true, 4, 4},  {36, 0, true, true, 4, 4},   {37, 0, false, false, 1, 1},
        {40, 0, false, false, 1, 1}, {41, 0, false, true, 4, 4},  {44, 0, false, true, 4, 4},
        {45, 0, false, true, 4, 4},  {46, 0, true, true, 4, 4},   {47, 0, true, true, 4, 4},
        {48, 0, false, true, 1, 1},  {53, 0, false, true, 1, 1},  {54, 0, true, true, 1, 1},
        {59, 0, true, true, 1, 1},   {60, 0, false, true, 1, 1},  {61, 0, false, true, 1, 1},
        {62, 0, false, false, 1, 1}, {-1, 0, false, false, 1, 1}, {1000, 4, false, false, 1, 1},
    };
    for (const FormatRow& row : rows)
    {
        const TextureFormat f = F(row.format);
        EXPECT_EQ(GetBytesFromTextureFormat(f), row.bytes) << row.format;
        EXPECT_EQ(HasAlphaTextureFormat(f), row.alpha) << row.format;
        EXPECT_EQ(IsValidTextureFormat(f), row.valid) << row.format;
        EXPECT_EQ(GetTextureSizeAllowedMultiple(f), row.multiple) << row.format;
        EXPECT_EQ(GetMinimumTextureMipSizeForFormat(f), row.minimumMip) << row.format;
        EXPECT_EQ(GetMaxBytesPerPixel(f), 16);
    }
}

TEST(TextureFormatTable, CompressedHalfAndFloatSets)
{
    // The sweep runs past both ends of each range, so an off-by-one at 9/10, 12/13, 27/28, 36/37,
    // 40/41 or 59/60 fails. Numbers 60 and 61 are valid in the table above but must not count as
    // compressed.
    for (int f = -2; f <= 63; ++f)
    {
        const bool compressed = (f >= 10 && f <= 12) || (f >= 28 && f <= 36) || (f >= 41 && f <= 59);
        EXPECT_EQ(IsCompressedTextureFormat(F(f)), compressed) << f;
        EXPECT_EQ(IsHalfTextureFormat(F(f)), f >= 15 && f <= 17) << f;
        // 23 counts as float although it is expected to be invalid, and the half formats 15 to 17
        // are not float: the two sets are disjoint.
        EXPECT_EQ(IsFloatTextureFormat(F(f)), f == 6 || f == 18 || f == 19 || f == 20 || f == 23) << f;
        // Guards the direct array read; -2 and -1, and anything from the table's size up, have no
        // entry.
        if (f >= 0 && f < kTextureByteTableSize)
        {
            EXPECT_EQ(GetBytesFromTextureFormat(F(f)), kTextureByteTable[f]) << f;
        }
    }
    EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatABGR8888));
    // The most negative number must not overflow the range tests.
    EXPECT_FALSE(IsValidTextureFormat(F(INT32_MIN)));
    EXPECT_FALSE(IsCompressedTextureFormat(F(INT32_MIN)));
    EXPECT_EQ(GetBytesFromTextureFormat(F(INT32_MIN)), 0);
}

TEST(TextureFormatTable, RowAndOnePixelBytesOfCompressedFormats)
{
    // A compressed format has no per-pixel size, so its row size is 0 rather than an error, and a
    // buffer cannot be sized from it. Uncompressed rows are width times bytes: 100 x 3 = 300.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(100, kTexFormatDXT5), 0u);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(100, kTexFormatRGB24), 300u);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, kTexFormatRGBFloat), 84u);
    EXPECT_EQ(GetBytesForOnePixel(kTexFormatDXT5), 0);
    EXPECT_EQ(GetBytesForOnePixel(kTexFormatRGBAFloat), 16);
    EXPECT_EQ(GetBytesForOnePixel(kTexFormatPacked16), 2);
}

TEST(TextureFormatInfoRecords, EachFormatGetsItsRecord)
{
    struct Case
    {
        int format;
        // Compared by address, so the lookup has to return the shared global itself; an equal copy
        // would fail.
        const TextureFormatInfo* record;
    };
    // Unknown, negative and compressed numbers all expect the RGBA8888 record instead of null, and
    // so does 9, whose pixels are 2 bytes.
    const Case cases[] = {
        {1, &gTexFormatA8Info},          {2, &gTexFormatARGB4444Info},   {3, &gTexFormatRGB888Info},
        {4, &gTexFormatRGBA8888Info},    {5, &gTexFormatARGB8888Info},   {6, &gTexFormatARGBFloatInfo},
        {7, &gTexFormatRGB565Info},      {8, &gTexFormatBGR888Info},     {9, &gTexFormatRGBA8888Info},
        {10, &gTexFormatRGBA8888Info},   {13, &gTexFormatRGBA4444Info},  {14, &gTexFormatBGRA8888Info},
        {15, &gTexFormatRHalfInfo},      {16, &gTexFormatRGHalfInfo},    {17, &gTexFormatRGBAHalfInfo},
        {18, &gTexFormatRFloatInfo},     {19, &gTexFormatRGFloatInfo},   {20, &gTexFormatRGBAFloatInfo},
        {21, &gTexFormatRGBA8888Info},   {23, &gTexFormatRGBFloatInfo},  {0, &gTexFormatRGBA8888Info},
        {-5, &gTexFormatRGBA8888Info},   {999, &gTexFormatRGBA8888Info}, {1000, &gTexFormatABGR8888Info},
        {1001, &gTexFormatRGBA8888Info},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTextureFormatInfo(F(c.format)), c.record) << c.format;
    // A number without a record of its own answers with 4 bytes, whatever the byte table says.
    EXPECT_EQ(GetTextureFormatInfo(kTexFormatR16)->bytesPerPixel, 4u);
    // The two sources differ for this format: a buffer sized from the record would be twice as
    // large as one sized from the byte table.
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatR16), 2);
}

// Every record's masks agree with its bit counts and shifts, its bytes with the byte table, and
// no record has a luminance channel.
TEST(TextureFormatInfoRecords, ChannelsAreConsistent)
{
    // Leaves out numbers that fall back to the RGBA8888 record, such as 9 and 10: its 4 bytes
    // would not match their 2 and 0 in the byte table.
    const int formats[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 23};
    for (int f : formats)
    {
        const TextureFormatInfo& info = *GetTextureFormatInfo(F(f));
        EXPECT_EQ(static_cast<int>(info.bytesPerPixel), GetBytesFromTextureFormat(F(f))) << f;
        EXPECT_EQ(info.luminance.bits | info.luminance.shift | info.luminance.mask, 0u) << f;
        const bool half = IsHalfTextureFormat(F(f)), isFloat = IsFloatTextureFormat(F(f));
        EXPECT_EQ(info.kind, half      ? TextureFormatInfo::kKindHalf
                             : isFloat ? TextureFormatInfo::kKindFloat
                                       : TextureFormatInfo::kKindInteger)
            << f;
        for (const TextureFormatChannel& c : {info.alpha, info.red, info.green, info.blue})
        {
            // An absent channel needs a zero mask. In half and float records the shift is a
            // channel position, so shift 3 gives mask 8. Integer masks cover real bits: 6 bits at
            // shift 5 give 63 << 5 = 0x07E0. The half and float case has to come before the
            // integer one, because 1u << 32 is undefined for a 32-bit channel.
            if (c.bits == 0)
                EXPECT_EQ(c.mask, 0u) << f;
            else if (half || isFloat)
                EXPECT_EQ(c.mask, 1u << c.shift) << f;
            else
                EXPECT_EQ(c.mask, ((1u << c.bits) - 1u) << c.shift) << f;
        }
        EXPECT_EQ(info.alpha.bits != 0, HasAlphaTextureFormat(F(f))) << f;
    }
    EXPECT_EQ(gTexFormatRGB565Info.green.mask, 0x07E0u);
    EXPECT_EQ(gTexFormatRGBA4444Info.alpha.mask, 0x000Fu);
    EXPECT_EQ(gTexFormatRGBAHalfInfo.alpha.shift, 3u);
    EXPECT_EQ(gTexFormatARGBFloatInfo.alpha.shift, 0u);
    EXPECT_EQ(gTexFormatABGR8888Info.red.mask, 0xFF000000u);
}

TEST(RenderTextureFormatClasses, DepthHalfAndFloat)
{
    for (int f = 0; f <= 21; ++f)
    {
        const RenderTextureFormat rt = static_cast<RenderTextureFormat>(f);
        EXPECT_EQ(IsDepthRTFormat(rt), f == 1 || f == 3) << f;
        // Formats 1 and 3 are both depth and half; no number is both half and float.
        EXPECT_EQ(IsHalfRTFormat(rt), f == 1 || f == 2 || f == 3 || f == 13 || f == 15) << f;
        EXPECT_EQ(IsFloatRTFormat(rt), f == 11 || f == 12 || f == 14) << f;
    }
    // Ties the literal loop bound to the enum: if the count moves, this fails and the loop above
    // needs extending.
    EXPECT_EQ(kRTFormatPacked32, 21);
    EXPECT_EQ(kRTFormatCount, 22);
}

TEST(TextureDecompressionWarning, OneLinePerFamily)
{
    struct Case
    {
        int format;
        const char* line;
    };
    // 60 lies outside the compressed set, so it belongs to no family and gets the generic line
    // carrying its number.
    const Case cases[] = {
        {10, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {33, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {34, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {36, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        {42, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {45, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {59, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {28, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {60, "WARNING: Compressed texture format (60) is not supported, decompressing texture\n"},
    };
    for (const Case& c : cases)
    {
        // Created anew for each case, since the exact comparison below allows no text from an
        // earlier one.
        CapturedLog log;
        PrintWarningAboutDecompressingTexture(F(c.format));
        // The logged text ends in two newlines: the message's own and one more after it.
        EXPECT_EQ(log.Text(), std::string(c.line) + "\n") << c.format;
    }
}
} // namespace TextureFormatTesting

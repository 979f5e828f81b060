/*
 * Answers questions about a texture format from its number alone: its pixel layout, family and
 * limits, and the bytes of a pixel, row, image or mip chain. It keeps no state; the answers come
 * from constant tables, range tests and, for decompression, the device capabilities. Sizes flow
 * one way: the byte table feeds the one-image calculation, which the mip offset sums level by
 * level, and a whole chain is the offset just past its last level. That arithmetic runs in 64 bits
 * and is cut to int at the public functions, where 0 stands for both "nothing" and "too large".
 */
#include "Runtime/Graphics/Image/TextureFormat.h"

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Range tests as unsigned subtractions: negative numbers fall outside every range.
constexpr bool InRange(TextureFormat format, int first, int last)
{
    // For 10 to 12, number 11 gives 1 <= 2 and is inside, while 9 wraps to 4294967295 and is
    // outside. The bounds must be in ascending order, or last - first wraps as well.
    return static_cast<unsigned>(static_cast<int>(format)) - static_cast<unsigned>(first) <=
           static_cast<unsigned>(last - first);
}

// Zero bits and a zero mask mark a channel the format does not have.
constexpr TextureFormatChannel kAbsent = {0, 0, 0};
constexpr uint32_t kInt = TextureFormatInfo::kKindInteger;
constexpr uint32_t kFloat = TextureFormatInfo::kKindFloat;
constexpr uint32_t kHalf = TextureFormatInfo::kKindHalf;
// Component c of a half or float pixel.
constexpr TextureFormatChannel Component(uint32_t c)
{
    // Component 2 gives {1, 2, 4}: the shift is an index into the pixel's components here, not a
    // bit position.
    return {1, c, 1u << c};
}
} // namespace

// The position is the format number, so an entry can be neither inserted nor removed without
// moving all later formats. Block-compressed formats hold 0 because they have no whole number of
// bytes per pixel to multiply by.
const int kTextureByteTable[kTextureByteTableSize] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 0, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
    0,  0,                           // 60-61
};

// Channels in these records run luminance, alpha, red, green, blue, whatever order the format name
// has.
const TextureFormatInfo gTexFormatA8Info = {kInt, 1, kAbsent, {8, 0, 0xFF}, kAbsent, kAbsent, kAbsent};
// The 16-bit names read from the top bits down: alpha sits in bits 12-15 and blue in bits 0-3. The
// 8888 names read from the lowest byte up, so RGBA8888 has red at shift 0.
const TextureFormatInfo gTexFormatARGB4444Info = {
    kInt, 2, kAbsent, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}, {4, 0, 0x000F}};
const TextureFormatInfo gTexFormatRGB888Info = {
    kInt, 3, kAbsent, kAbsent, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}};
const TextureFormatInfo gTexFormatRGBA8888Info = {
    kInt, 4, kAbsent, {8, 24, 0xFF000000}, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}};
const TextureFormatInfo gTexFormatARGB8888Info = {
    kInt, 4, kAbsent, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}, {8, 24, 0xFF000000}};
// Differs from gTexFormatRGBAFloatInfo only in component order: alpha is component 0 here and
// component 3 there.
const TextureFormatInfo gTexFormatARGBFloatInfo = {kFloat,       16,           kAbsent,     Component(0),
                                                   Component(1), Component(2), Component(3)};
const TextureFormatInfo gTexFormatRGB565Info = {kInt,          2, kAbsent, kAbsent, {5, 11, 0xF800}, {6, 5, 0x07E0},
                                                {5, 0, 0x001F}};
const TextureFormatInfo gTexFormatBGR888Info = {kInt,           3,           kAbsent, kAbsent, {8, 16, 0xFF0000},
                                                {8, 8, 0xFF00}, {8, 0, 0xFF}};
const TextureFormatInfo gTexFormatRGBA4444Info = {
    kInt, 2, kAbsent, {4, 0, 0x000F}, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}};
const TextureFormatInfo gTexFormatBGRA8888Info = {
    kInt, 4, kAbsent, {8, 24, 0xFF000000}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}, {8, 0, 0xFF}};
const TextureFormatInfo gTexFormatRHalfInfo = {kHalf, 2, kAbsent, kAbsent, Component(0), kAbsent, kAbsent};
const TextureFormatInfo gTexFormatRGHalfInfo = {kHalf, 4, kAbsent, kAbsent, Component(0), Component(1), kAbsent};
const TextureFormatInfo gTexFormatRGBAHalfInfo = {kHalf,        8,           kAbsent, Component(3), Component(0),
                                                  Component(1), Component(2)};
const TextureFormatInfo gTexFormatRFloatInfo = {kFloat, 4, kAbsent, kAbsent, Component(0), kAbsent, kAbsent};
const TextureFormatInfo gTexFormatRGFloatInfo = {kFloat, 8, kAbsent, kAbsent, Component(0), Component(1), kAbsent};
const TextureFormatInfo gTexFormatRGBAFloatInfo = {kFloat,       16,           kAbsent,     Component(3),
                                                   Component(0), Component(1), Component(2)};
const TextureFormatInfo gTexFormatRGBFloatInfo = {kFloat,       12,           kAbsent,     kAbsent,
                                                  Component(0), Component(1), Component(2)};
const TextureFormatInfo gTexFormatABGR8888Info = {
    kInt, 4, kAbsent, {8, 0, 0xFF}, {8, 24, 0xFF000000}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}};

const TextureFormatInfo* GetTextureFormatInfo(TextureFormat format)
{
    // The result is never null, so it cannot be used to ask whether a format has a layout of its
    // own.
    const int f = static_cast<int>(format);
    if (f >= 1000)
        return f == 1000 ? &gTexFormatABGR8888Info : &gTexFormatRGBA8888Info;
    switch (f)
    {
    case kTexFormatAlpha8:
        return &gTexFormatA8Info;
    case kTexFormatARGB4444:
        return &gTexFormatARGB4444Info;
    case kTexFormatRGB24:
        return &gTexFormatRGB888Info;
    case kTexFormatARGB32:
        return &gTexFormatARGB8888Info;
    case kTexFormatARGBFloat:
        return &gTexFormatARGBFloatInfo;
    case kTexFormatRGB565:
        return &gTexFormatRGB565Info;
    case kTexFormatBGR24:
        return &gTexFormatBGR888Info;
    case kTexFormatRGBA4444:
        return &gTexFormatRGBA4444Info;
    case kTexFormatBGRA32:
        return &gTexFormatBGRA8888Info;
    case kTexFormatRHalf:
        return &gTexFormatRHalfInfo;
    case kTexFormatRGHalf:
        return &gTexFormatRGHalfInfo;
    case kTexFormatRGBAHalf:
        return &gTexFormatRGBAHalfInfo;
    case kTexFormatRFloat:
        return &gTexFormatRFloatInfo;
    case kTexFormatRGFloat:
        return &gTexFormatRGFloatInfo;
    case kTexFormatRGBAFloat:
        return &gTexFormatRGBAFloatInfo;
    case kTexFormatRGBFloat:
        return &gTexFormatRGBFloatInfo;
    // Plain RGBA32 ends here, and so do the compressed formats: DXT5 gets this four-byte record
    // although GetBytesFromTextureFormat gives 0 for it. Test IsCompressedTextureFormat before
    // relying on the record.
    default:
        return &gTexFormatRGBA8888Info;
    }
}

int GetBytesFromTextureFormat(TextureFormat format)
{
    // The range test comes before the lookup, so a negative or large number never indexes the
    // table.
    if (InRange(format, 0, kTextureByteTableSize - 1))
        return kTextureByteTable[format];
    return format == kTexFormatABGR8888 ? static_cast<int>(gTexFormatABGR8888Info.bytesPerPixel) : 0;
}

int GetBytesForOnePixel(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return InRange(format, 10, 12) || InRange(format, 28, 36) || InRange(format, 41, 59);
}

bool IsValidTextureFormat(TextureFormat format)
{
    // Narrower than the compressed test at one point: 28 and 29 count as compressed but are not
    // valid here.
    return InRange(format, 1, 22) || InRange(format, 30, 36) || InRange(format, 41, 61);
}

namespace
{
bool IsFourByFourBlockFormat(TextureFormat format)
{
    // PVRTC (30-33) and ASTC (48-59) are left out because their blocks or smallest sizes differ
    // from 4x4.
    return InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47);
}
} // namespace

int GetTextureSizeAllowedMultiple(TextureFormat format)
{
    // ASTC answers 1 even for its larger blocks, since ImageBytes64 rounds a partly covered ASTC
    // block up to a whole one.
    return IsFourByFourBlockFormat(format) ? 4 : 1;
}

bool IsImageTextureFormat(TextureFormat format)
{
    const int f = static_cast<int>(format);
    // 9 stays outside although the byte table gives it two bytes, so a non-zero pixel size does
    // not imply an image format.
    return (f >= 1 && f <= 8) || (f >= 13 && f <= 21) || f == 23 || f == 1000;
}

bool IsHalfTextureFormat(TextureFormat format)
{
    // Relies on the R, RG and RGBA half formats keeping consecutive numbers; a format placed
    // between them would be taken for a half format.
    return InRange(format, kTexFormatRHalf, kTexFormatRGBAHalf);
}

bool IsFloatTextureFormat(TextureFormat format)
{
    // The R, RG and RGBA floats form one run of numbers; the ARGB and RGB floats are tested
    // separately.
    return format == kTexFormatARGBFloat || InRange(format, kTexFormatRFloat, kTexFormatRGBAFloat) ||
           format == kTexFormatRGBFloat;
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatR16:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGBA4:
    case kTexFormatATC_RGBA8:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        return true;
    default:
        // The ASTC RGBA block sizes are consecutive, so one range covers them. Whatever is not
        // listed, DXT1 and the ASTC RGB formats included, answers false.
        return InRange(format, kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGBA_12x12);
    }
}

bool IsDepthRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsHalfRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatARGBHalf || format == kRTFormatRGHalf || format == kRTFormatRHalf ||
           IsDepthRTFormat(format);
}

bool IsFloatRTFormat(RenderTextureFormat format)
{
    // Depth formats are not float targets here, although IsHalfRTFormat accepts them.
    return format == kRTFormatARGBFloat || format == kRTFormatRGFloat || format == kRTFormatRFloat;
}

namespace
{
// The largest value an int holds, so a byte count up to this cap converts without loss.
constexpr uint64_t kMaxImageBytes = 0x7FFFFFFF;

// One image's bytes in 64 bits, before the cap.
uint64_t ImageBytes64(int width, int height, TextureFormat format)
{
    // Must precede the casts below: a negative side would become a huge unsigned number.
    if (width < 1 || height < 1)
        return 0;
    const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    // Counts 4x4 blocks with partial ones rounded up: a side of 5 gives (5 + 3) / 4 = 2 blocks.
    const uint64_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    switch (static_cast<int>(format))
    {
    case 11:
    case 12:
    case 36:
        // Blocks of 16 bytes: a 5x5 image takes 2 * 2 * 16 = 64 bytes.
        return bw * bh * 16;
    case 10:
    case 35:
        return bw * bh * 8;
    case 30:
    case 31:
        // Two bits a pixel with the sides raised to at least 16x8: a 4x4 level still takes 16 * 2
        // * 8 = 256 bits, 32 bytes.
        return (std::max<uint64_t>(w, 16) * 2 * std::max<uint64_t>(h, 8) + 7) / 8;
    case 32:
    case 33:
        // Four bits a pixel, at least 8x8, which also makes 32 bytes the smallest image.
        return (std::max<uint64_t>(w, 8) * 4 * std::max<uint64_t>(h, 8) + 7) / 8;
    case 34:
    case 41:
    case 42:
    case 45:
    case 46:
        // Four bits a pixel, at least 4x4: a 2x2 level takes 64 bits, one block of 8 bytes. Only
        // sides below 4 are raised, so the result is whole blocks when each side is under 4 or a
        // multiple of it.
        return (std::max<uint64_t>(w, 4) * 4 * std::max<uint64_t>(h, 4) + 7) / 8;
    case 43:
    case 44:
    case 47:
        // One byte a pixel with the same 4x4 minimum: 2x8 counts as 4 * 8 = 32 bytes.
        return std::max<uint64_t>(w, 4) * std::max<uint64_t>(h, 4);
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        // The twelve numbers are two runs of six with the same block edges, so 50 and 56 both
        // select 6. Every block takes 16 bytes: 13x13 with edge 6 is 3 * 3 * 16 = 144.
        static const uint64_t kEdges[6] = {4, 5, 6, 8, 10, 12};
        const uint64_t b = kEdges[(format - 48) % 6];
        return ((w + b - 1) / b) * ((h + b - 1) / b) * 16;
    }
    // Rows are packed without padding. A format with 0 in the byte table, crunch included, gets
    // size 0 here.
    return h * w * static_cast<uint64_t>(GetBytesFromTextureFormat(format));
}

uint64_t MipMapOffset64(int width, int height, TextureFormat format, int level)
{
    uint64_t total = 0;
    // Stops once the total passes the cap, because the caller then returns 0 whatever the
    // remaining levels add. For 4x4 pixels of four bytes, level 2 starts at 64 + 16 = 80.
    for (int i = 0; i < level && total <= kMaxImageBytes; ++i)
    {
        // Shifting an int by 32 or more is undefined, so those levels are set to 1 directly. Below
        // that, a side halves rounding down and stops at 1: 5, 2, 1, 1.
        const int w = i >= 32 ? 1 : std::max(width >> i, 1);
        const int h = i >= 32 ? 1 : std::max(height >> i, 1);
        total += ImageBytes64(w, h, format);
    }
    return total;
}
} // namespace

int CalculateImageSize(int width, int height, TextureFormat format)
{
    const uint64_t bytes = ImageBytes64(width, height, format);
    // 32768x32768 at four bytes is 2^32 bytes and gives 0, so a caller must treat 0 as "no usable
    // size".
    return bytes > kMaxImageBytes ? 0 : static_cast<int>(bytes);
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    auto highestBit = [](int value)
    {
        const uint32_t v = static_cast<uint32_t>(value);
        // __builtin_clz is undefined for 0, hence the separate answer -1, which makes the count 0
        // when all sides are 0. A negative side has bit 31 set and would count 32 levels.
        return v == 0 ? -1 : 31 - __builtin_clz(v);
    };
    // 256x64x1 has highest bits 8, 6 and 0, giving 9 levels.
    return 1 + std::max(highestBit(width), std::max(highestBit(height), highestBit(depth)));
}

int CalculateMipMapOffset(int width, int height, TextureFormat format, int level)
{
    // Level 0 starts at offset 0, so for that level 0 is a real answer and not a failure.
    if (width <= 0 || height <= 0 || level < 1)
        return 0;
    const uint64_t bytes = MipMapOffset64(width, height, format, level);
    return bytes > kMaxImageBytes ? 0 : static_cast<int>(bytes);
}

int CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    // The offset of the level after the last equals the size of the chain: 4x4 at four bytes has 3
    // levels and 64 + 16 + 4 = 84 bytes. Non-positive sides are turned away by
    // CalculateMipMapOffset.
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

size_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    // Widened before multiplying, so a long row does not overflow int. Compressed formats give 0,
    // as they have no pixel rows.
    return width > 0 ? static_cast<size_t>(width) * static_cast<size_t>(GetBytesFromTextureFormat(format)) : 0;
}

int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    // 16 is the least width ImageBytes64 charges for these formats; its least height for them is
    // 8.
    if (InRange(format, kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2))
        return 16;
    if (InRange(format, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4))
        return 8;
    return IsFourByFourBlockFormat(format) ? 4 : 1;
}

bool NeedToDecompressTextureFormat(TextureFormat format)
{
    // The bound checks protect the index below. A compressed number beyond the capability table is
    // reported as needing no decompression.
    if (!IsCompressedTextureFormat(format) || format < 0 ||
        static_cast<int>(format) >= static_cast<int>(GraphicsCaps::kTextureFormatCount))
        return false;
    return !GetGraphicsCaps().supportsTextureFormat[format];
}

void PrintWarningAboutDecompressingTexture(TextureFormat format)
{
    // The ranges do not overlap and together cover every number IsCompressedTextureFormat accepts,
    // so the numeric message is left for other formats. A new compressed range needs a name here
    // too.
    const char* family = InRange(format, 10, 12)   ? "DXT"
                         : InRange(format, 30, 33) ? "PVRTC"
                         : format == 34            ? "ETC"
                         : InRange(format, 35, 36) ? "ATC"
                         : InRange(format, 41, 44) ? "EAC"
                         : InRange(format, 45, 47) ? "ETC2"
                         : InRange(format, 48, 59) ? "ASTC"
                         : InRange(format, 28, 29) ? "Crunch"
                                                   : nullptr;
    if (family)
        printf_console("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        printf_console("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n",
                       static_cast<int>(format));
}

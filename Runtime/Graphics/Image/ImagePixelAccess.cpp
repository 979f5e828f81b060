/*
 * Reads and writes pixels, bilinear samples and rectangles in raw image memory of many formats.
 * Uncompressed reads compute an address and go to ReadPixelImpl; compressed formats that can be
 * decoded here pass through DecodeSoftwareRegion, which expands the blocks needed into temporary
 * RGBA bytes. Writes end in WritePixel and refuse compressed formats. The byte and float overloads
 * of the read and write functions hand formats to each other, so a format must never be forwarded
 * by both. Unsupported formats are logged, after which the getters return white and the block
 * functions false.
 */
#include "Runtime/Graphics/Image/ImagePixelAccess.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char kUnsupportedGetPixelOpFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char kUnsupportedSetPixelOpFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

namespace
{
constexpr float kPixel255 = 1.0f / 255.0f; // 0x3B808081
constexpr float kPixel15 = 1.0f / 15.0f;   // 0x3D888889
constexpr float kPixel31 = 1.0f / 31.0f;   // 0x3D042108
constexpr float kPixel63 = 1.0f / 63.0f;   // 0x3C820821

// Clamps to 0 to 1 and rounds to the nearest step: 0.5 with maximum 255 is 127.5 + 0.5 = 128. The
// first test is written negated because v < 0 is false for NaN, which would then reach the integer
// cast.
uint32_t Quantize(float v, uint32_t maximum)
{
    if (!(v >= 0.0f))
        return 0; // also NaN
    if (v > 1.0f)
        return maximum;
    return static_cast<uint32_t>(v * static_cast<float>(maximum) + 0.5f);
}

uint16_t PixelLoad16(const uint8_t* p)
{
    // Low byte first whatever the host's order, and without an aligned 16-bit access: bytes 0x34,
    // 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PixelStore16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

float PixelLoadFloat(const uint8_t* p, int index)
{
    float f;
    // memcpy because p need not be aligned for a float. Unlike the 16-bit helpers, this uses the
    // host's byte order.
    std::memcpy(&f, p + 4 * index, 4);
    return f;
}

void PixelStoreFloat(uint8_t* p, int index, float f)
{
    std::memcpy(p + 4 * index, &f, 4);
}

float PixelLoadHalf(const uint8_t* p, int index)
{
    return HalfToFloat(PixelLoad16(p + 2 * index));
}

void PixelStoreHalf(uint8_t* p, int index, float f)
{
    PixelStore16(p + 2 * index, FloatToHalf(f));
}

// ---- Which formats decode in software ----

int SoftwareBlockSize(TextureFormat format)
{
    // The edge of a square block, or 0 when the format is not decoded block by block here; callers
    // also use the 0 as a plain "no".
    const int f = static_cast<int>(format);
    if (f == 34 || (f >= 45 && f <= 47))
        return 4;
    if (f >= 48 && f <= 59)
    {
        // Two runs of six formats share these edges, so 50 and 56 both give 6.
        static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
        return kEdges[(f - 48) % 6];
    }
    return 0;
}

bool IsPVRTCFormat(TextureFormat format)
{
    // These formats have no block size above because their blocks cannot be decoded by region;
    // they go through the decoder as a whole image.
    return format >= 30 && format <= 33;
}

bool IsUnreadableCompressed(TextureFormat format)
{
    // Lets a caller log one error up front instead of one for each pixel it would try.
    return IsCompressedTextureFormat(format) && SoftwareBlockSize(format) == 0 && !IsPVRTCFormat(format);
}

// Decodes the blocks under (x, y, w, h) into 32-bit RGBA pixels and hands each requested
// pixel to emit(i, j, bytes).
template<class Emit>
void DecodeSoftwareRegion(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                          Emit emit)
{
    // With s == 0 the region stays the whole image, and the request is cut out of it at the end.
    const int s = IsPVRTCFormat(format) ? 0 : SoftwareBlockSize(format);
    int x0 = 0, y0 = 0, rw = width, rh = height;
    if (s != 0)
    {
        // The region grows outwards to block edges. With s = 4, x = 3 and w = 2 it starts at 0 and
        // rw is (3 + 2 - 0 + 3) / 4 * 4 = 8: two blocks, since the pixels straddle an edge.
        x0 = x / s * s;
        y0 = y / s * s;
        rw = (x + w - x0 + s - 1) / s * s;
        rh = (y + h - y0 + s - 1) / s * s;
    }
    const size_t bytes = static_cast<size_t>(rw) * static_cast<size_t>(rh) * 4;
    uint8_t* buffer = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    std::memset(buffer, 0, bytes); // what a missing decoder leaves
    if (s == 0)
        DecompressNativeTextureFormat(format, width, height, data, width, height, buffer);
    else
        for (int r = 0; r < rh; r += s)
        {
            // Skips the block rows above and then the blocks to the left, so that each pass
            // decodes one strip of rw x s pixels. With width 16 and 4x4 blocks of 8 bytes, row 8
            // and column 4 give 2 * 32 + 8 = 72. An image narrower than a block still stores a
            // whole one, hence the max, and the first row asks for no size because nothing lies
            // above it.
            const size_t offset = (y0 + r == 0 ? 0 : CalculateImageSize(std::max(width, s), y0 + r, format)) +
                                  static_cast<size_t>(CalculateImageSize(x0, s, format));
            DecompressNativeTextureFormat(format, rw, s, data + offset, rw, s,
                                          buffer + static_cast<size_t>(r) * rw * 4);
        }
    // Buffer rows are rw wide, and the request starts x - x0 pixels into them. The pointer given
    // to emit dies with the buffer, so emit must copy what it needs.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            emit(i, j, buffer + (static_cast<size_t>(y - y0 + j) * rw + (x - x0 + i)) * 4);
    ORVANE_FREE(kMemTempAlloc, buffer);
}

// Mode 0 repeats, any other mode clamps. For n = 4, coordinate 5 becomes 1 when repeating and 3
// when clamping; -1 becomes 3 or 0. C++ gives the remainder the sign of c, so a negative one needs
// n added once.
int WrapCoordinate(int c, int n, int wrapMode)
{
    if (wrapMode != 0)
        return n < 1 || c < 0 ? 0 : std::min(c, n - 1);
    if (n == 0)
        return 0;
    // The remainder first: moving a far negative coordinate up by whole widths overflows.
    const int r = c % n;
    return r < 0 ? r + n : r;
}

void Wrap(int& x, int& y, int width, int height, int wrapMode)
{
    // Most useful for interior pixels, which skip both divisions.
    if (x >= 0 && x < width && y >= 0 && y < height)
        return;
    x = WrapCoordinate(x, width, wrapMode);
    y = WrapCoordinate(y, height, wrapMode);
}

// Needs tightly packed rows, coordinates already in range and a format with a whole number of
// bytes per pixel. For width 8 and 4-byte pixels, (3, 2) is at (2 * 8 + 3) * 4 = 76.
const uint8_t* PixelAddress(const uint8_t* data, int width, TextureFormat format, int x, int y)
{
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(format));
    return data + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * bytes;
}

ColorRGBAf FromBytes(const uint8_t* rgba)
{
    return ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
}
} // namespace

void WritePixel(uint8_t* d, const ColorRGBA32& c, TextureFormat format)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
        // The colour channels are dropped; reading such a pixel gives white with this alpha.
        d[0] = c.a;
        break;
    case kTexFormatARGB4444:
        // Packed with the first-named channel in the top bits. Each channel keeps its high nibble
        // without rounding: 47 becomes 2 here, while the float overload rounds 47 / 255 to 3.
        PixelStore16(d, (c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        break;
    case kTexFormatRGB24:
        d[0] = c.r, d[1] = c.g, d[2] = c.b;
        break;
    case kTexFormatRGBA32:
        d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
        break;
    case kTexFormatARGB32:
        d[0] = c.a, d[1] = c.r, d[2] = c.g, d[3] = c.b;
        break;
    case kTexFormatRGB565:
        // Red and blue keep 5 bits and green 6: (255, 128, 0) packs as 31, 32, 0, which is 0xFC00.
        PixelStore16(d, (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
        break;
    case kTexFormatBGR24:
        d[0] = c.b, d[1] = c.g, d[2] = c.r;
        break;
    case kTexFormatRGBA4444:
        PixelStore16(d, (c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4));
        break;
    case kTexFormatBGRA32:
        d[0] = c.b, d[1] = c.g, d[2] = c.r, d[3] = c.a;
        break;
    case kTexFormatABGR8888:
        d[0] = c.a, d[1] = c.b, d[2] = c.g, d[3] = c.r;
        break;
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBFloat:
    case kTexFormatRGBAFloat:
        // The float overload stores these formats itself. Sending one of them back here would
        // recurse without end.
        WritePixel(d, ColorRGBAf(c.r * kPixel255, c.g * kPixel255, c.b * kPixel255, c.a * kPixel255), format);
        break;
    default:
        // The destination bytes stay as they were.
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        break;
    }
}

void WritePixel(uint8_t* d, const ColorRGBAf& c, TextureFormat format)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
        d[0] = static_cast<uint8_t>(Quantize(c.a, 255));
        break;
    case kTexFormatARGB4444:
        // Quantize cannot exceed the given maximum, so no field spills into its neighbour when
        // shifted.
        PixelStore16(d, Quantize(c.a, 15) << 12 | Quantize(c.r, 15) << 8 | Quantize(c.g, 15) << 4 | Quantize(c.b, 15));
        break;
    case kTexFormatRGBA4444:
        PixelStore16(d, Quantize(c.r, 15) << 12 | Quantize(c.g, 15) << 8 | Quantize(c.b, 15) << 4 | Quantize(c.a, 15));
        break;
    case kTexFormatRGB565:
        PixelStore16(d, Quantize(c.r, 31) << 11 | Quantize(c.g, 63) << 5 | Quantize(c.b, 31));
        break;
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
    case kTexFormatBGRA32:
    case kTexFormatABGR8888:
        // Rounds to bytes once, and the byte overload then puts the channels in the order of the
        // format.
        WritePixel(d,
                   ColorRGBA32(static_cast<uint8_t>(Quantize(c.r, 255)), static_cast<uint8_t>(Quantize(c.g, 255)),
                               static_cast<uint8_t>(Quantize(c.b, 255)), static_cast<uint8_t>(Quantize(c.a, 255))),
                   format);
        break;
    case kTexFormatARGBFloat:
        // Float values are stored without clamping, so colours above 1 or below 0 survive, unlike
        // in the integer formats.
        PixelStoreFloat(d, 0, c.a), PixelStoreFloat(d, 1, c.r), PixelStoreFloat(d, 2, c.g), PixelStoreFloat(d, 3, c.b);
        break;
    case kTexFormatRGBAHalf:
        // The cases run from the last channel down to red, and each format enters at its own
        // channel count: RGBAHalf stores 3, 2, 1, 0, RGHalf 1, 0. Reordering them would write
        // channels past the end of a smaller pixel.
        PixelStoreHalf(d, 3, c.a), PixelStoreHalf(d, 2, c.b);
        [[fallthrough]];
    case kTexFormatRGHalf:
        PixelStoreHalf(d, 1, c.g);
        [[fallthrough]];
    case kTexFormatRHalf:
        PixelStoreHalf(d, 0, c.r);
        break;
    case kTexFormatRGBAFloat:
        // The same descent for 32-bit floats, with RGBFloat joining at channel 2.
        PixelStoreFloat(d, 3, c.a);
        [[fallthrough]];
    case kTexFormatRGBFloat:
        PixelStoreFloat(d, 2, c.b);
        [[fallthrough]];
    case kTexFormatRGFloat:
        PixelStoreFloat(d, 1, c.g);
        [[fallthrough]];
    case kTexFormatRFloat:
        PixelStoreFloat(d, 0, c.r);
        break;
    default:
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        break;
    }
}

void ReadPixelImpl(const uint8_t* s, TextureFormat format, ColorRGBA32& out)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
        out = ColorRGBA32(255, 255, 255, s[0]);
        break;
    case kTexFormatARGB4444:
    {
        const uint16_t v = PixelLoad16(s);
        // Multiplying by 17 repeats the nibble in both halves of the byte, so 15 becomes 255 and 8
        // becomes 136 (0x88).
        out = ColorRGBA32(((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17, (v >> 12) * 17);
        break;
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = PixelLoad16(s);
        out = ColorRGBA32((v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
        break;
    }
    case kTexFormatRGB24:
        out = ColorRGBA32(s[0], s[1], s[2], 255);
        break;
    case kTexFormatRGBA32:
        out = ColorRGBA32(s[0], s[1], s[2], s[3]);
        break;
    case kTexFormatARGB32:
        out = ColorRGBA32(s[1], s[2], s[3], s[0]);
        break;
    case kTexFormatRGB565:
    {
        const uint16_t v = PixelLoad16(s);
        const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The top bits are repeated in the freed low bits so that full intensity reaches 255: red
        // 31 gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
        out = ColorRGBA32(static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                          static_cast<uint8_t>(b << 3 | b >> 2), 255);
        break;
    }
    case kTexFormatBGR24:
        out = ColorRGBA32(s[2], s[1], s[0], 255);
        break;
    case kTexFormatBGRA32:
        out = ColorRGBA32(s[2], s[1], s[0], s[3]);
        break;
    case kTexFormatARGBFloat:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBFloat:
    case kTexFormatRGBAFloat:
    {
        // Read as floats first and then converted by Set, since the float overload holds the
        // layout of these formats.
        ColorRGBAf f;
        ReadPixelImpl(s, format, f);
        out.Set(f);
        break;
    }
    default:
        // out is left unchanged, so a caller that needs a defined colour must set one beforehand,
        // as the getters below do with white.
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        break;
    }
}

void ReadPixelImpl(const uint8_t* s, TextureFormat format, ColorRGBAf& out)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
    case kTexFormatBGRA32:
    {
        ColorRGBA32 c;
        // These formats hold whole bytes, so going through the byte overload loses nothing.
        ReadPixelImpl(s, format, c);
        out = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        break;
    }
    case kTexFormatARGB4444:
    {
        const uint16_t v = PixelLoad16(s);
        // Packed fields are scaled straight from their own range, not through bytes, which avoids
        // a second rounding: a 5-bit 16 is 16 / 31 = 0.516, where the expanded byte 132 would give
        // 0.518.
        out = ColorRGBAf(((v >> 8) & 15) * kPixel15, ((v >> 4) & 15) * kPixel15, (v & 15) * kPixel15,
                         (v >> 12) * kPixel15);
        break;
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = PixelLoad16(s);
        out = ColorRGBAf((v >> 12) * kPixel15, ((v >> 8) & 15) * kPixel15, ((v >> 4) & 15) * kPixel15,
                         (v & 15) * kPixel15);
        break;
    }
    case kTexFormatRGB565:
    {
        const uint16_t v = PixelLoad16(s);
        out = ColorRGBAf((v >> 11) * kPixel31, ((v >> 5) & 63) * kPixel63, (v & 31) * kPixel31, 1.0f);
        break;
    }
    case kTexFormatARGBFloat:
        out = ColorRGBAf(PixelLoadFloat(s, 1), PixelLoadFloat(s, 2), PixelLoadFloat(s, 3), PixelLoadFloat(s, 0));
        break;
    case kTexFormatRHalf:
        // Channels that the format lacks read as 1, colour as well as alpha, so a red-only pixel
        // of 0 comes back as (0, 1, 1, 1).
        out = ColorRGBAf(PixelLoadHalf(s, 0), 1.0f, 1.0f, 1.0f);
        break;
    case kTexFormatRFloat:
        out = ColorRGBAf(PixelLoadFloat(s, 0), 1.0f, 1.0f, 1.0f);
        break;
    case kTexFormatRGHalf:
        out = ColorRGBAf(PixelLoadHalf(s, 0), PixelLoadHalf(s, 1), 1.0f, 1.0f);
        break;
    case kTexFormatRGFloat:
        out = ColorRGBAf(PixelLoadFloat(s, 0), PixelLoadFloat(s, 1), 1.0f, 1.0f);
        break;
    case kTexFormatRGBFloat:
        out = ColorRGBAf(PixelLoadFloat(s, 0), PixelLoadFloat(s, 1), PixelLoadFloat(s, 2), 1.0f);
        break;
    case kTexFormatRGBAHalf:
        out = ColorRGBAf(PixelLoadHalf(s, 0), PixelLoadHalf(s, 1), PixelLoadHalf(s, 2), PixelLoadHalf(s, 3));
        break;
    case kTexFormatRGBAFloat:
        out = ColorRGBAf(PixelLoadFloat(s, 0), PixelLoadFloat(s, 1), PixelLoadFloat(s, 2), PixelLoadFloat(s, 3));
        break;
    default:
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        break;
    }
}

void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color)
{
    if (!image.IsValid())
        return;
    // Coordinates outside the image are moved inside, not rejected, so a write at x = -1 in mode 0
    // changes the last column.
    Wrap(x, y, image.GetWidth(), image.GetHeight(), wrapMode);
    const TextureFormat format = image.GetFormat();
    if (IsCompressedTextureFormat(format))
    {
        // A compressed block encodes its pixels together, so one of them cannot be stored alone.
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return;
    }
    // The address comes from the image's own row pointer, so rows need not be packed as
    // PixelAddress requires.
    WritePixel(image.GetRowPtr(y) + static_cast<size_t>(x) * GetBytesFromTextureFormat(format), color, format);
}

ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (data == nullptr || width < 1 || height < 1)
        return white;
    Wrap(x, y, width, height, wrapMode);
    if (SoftwareBlockSize(format) != 0)
    {
        ColorRGBAf result = white;
        // Decodes the whole block around the pixel on each call. Reading many pixels is far
        // cheaper through GetImagePixelBlock, which decodes a region once.
        DecodeSoftwareRegion(data, width, height, format, x, y, 1, 1,
                             [&](int, int, const uint8_t* rgba) { result = FromBytes(rgba); });
        return result;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return white;
    }
    // ReadPixelImpl leaves its output alone for a format it does not know; starting from white
    // gives that case a defined result.
    ColorRGBAf result = white;
    if (GetBytesFromTextureFormat(format) == 0)
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return result;
    }
    ReadPixelImpl(PixelAddress(data, width, format, x, y), format, result);
    return result;
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode,
                                 float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (data == nullptr || width < 1 || height < 1)
        return white;
    // Scaled by the full size with no half-pixel shift: u = 0.5 at width 4 gives 2.0, which is
    // exactly pixel 2.
    float fx = static_cast<float>(width) * u, fy = static_cast<float>(height) * v;
    // Comes before the casts because converting such a float to int is undefined. One bad
    // coordinate resets both.
    if (!(fx > -1e9f && fx < 1e9f) || !(fy > -1e9f && fy < 1e9f))
        fx = fy = 0.0f; // a NaN or enormous coordinate samples the first pixel
    // The cast truncates towards zero, so almost 1 is subtracted first to round negatives down:
    // -0.25 becomes about -1.25 and then -1, leaving tx = 0.75.
    const int x0 = static_cast<int>(fx < 0.0f ? fx - 0.99999994f : fx);
    const int y0 = static_cast<int>(fy < 0.0f ? fy - 0.99999994f : fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    ColorRGBAf c[4] = {white, white, white, white};
    // Corner order is (x0, y0), its right neighbour, then the same pair one row on; the blend at
    // the end relies on it.
    const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
    if (IsUnreadableCompressed(format))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return white;
    }
    if (IsCompressedTextureFormat(format))
    {
        // Inside the image the four pixels are decoded in one request. At an edge the corners may
        // wrap to opposite sides, so each is fetched by itself.
        if (x0 >= 0 && x0 + 1 < width && y0 >= 0 && y0 + 1 < height)
            GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, c);
        else
            for (int i = 0; i < 4; ++i)
                c[i] = GetImagePixel(data, width, height, format, wrapMode, xs[i], ys[i]);
    }
    else
    {
        // Tested once here because a pixel size of 0 would give all four corners the same address.
        if (GetBytesFromTextureFormat(format) == 0)
        {
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
            return white;
        }
        for (int i = 0; i < 4; ++i)
        {
            int x = xs[i], y = ys[i];
            Wrap(x, y, width, height, wrapMode);
            ReadPixelImpl(PixelAddress(data, width, format, x, y), format, c[i]);
        }
    }
    ColorRGBAf result;
    // Walks each colour as four consecutive floats starting at r, so ColorRGBAf must keep r, g, b,
    // a adjacent and in that order.
    const float* p[4] = {&c[0].r, &c[1].r, &c[2].r, &c[3].r};
    float* out = &result.r;
    // Blends along x in both rows, then between the rows. With tx = 0.25 and ty = 0 the result is
    // 0.75 of corner 0 plus 0.25 of corner 1.
    for (int k = 0; k < 4; ++k)
        out[k] = (p[0][k] * (1.0f - tx) + p[1][k] * tx) * (1.0f - ty) + (p[2][k] * (1.0f - tx) + p[3][k] * tx) * ty;
    return result;
}

namespace
{
bool IsBlockReadFormat(TextureFormat format)
{
    // Narrower than what ReadPixelImpl handles: ARGB4444, for one, can be read by GetImagePixel
    // but not as a block. A format added here needs a case in both overloads of ReadPixelImpl.
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}

bool IsBlockWriteFormat(TextureFormat format)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
        return true;
    default:
        // Relies on the numeric order of the enum: every value from RHalf to RGBAFloat counts as
        // writable.
        return format >= kTexFormatRHalf && format <= kTexFormatRGBAFloat;
    }
}

// The checks shared by both result types; false after logging.
bool CheckReadRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Filled when a test below fails, and read in that case alone. A later failure overwrites an
    // earlier one, so one message is logged even if several sides are out.
    char message[255];
    bool outside = false;
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x), outside = true;
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y), outside = true;
    // The sum is formed in 64 bits, as a large x plus blockWidth could wrap in int and appear to
    // be inside.
    if (int64_t(x) + blockWidth > width)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth,
                      width),
            outside = true;
    if (int64_t(y) + blockHeight > height)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight,
                      height),
            outside = true;
    if (outside)
        ErrorString(message);
    return !outside;
}

// Has no general body: a result type other than the two specialised below would fail to link.
template<class Color>
void StoreDecoded(Color& out, const uint8_t* rgba);

template<>
void StoreDecoded(ColorRGBAf& out, const uint8_t* rgba)
{
    out = FromBytes(rgba);
}

template<>
void StoreDecoded(ColorRGBA32& out, const uint8_t* rgba)
{
    out = ColorRGBA32(rgba[0], rgba[1], rgba[2], rgba[3]);
}

template<class Color>
bool GetImagePixelBlockImpl(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                            int blockWidth, int blockHeight, Color* out)
{
    // The rectangle is checked first, so a bad one is logged even when data is null; null data
    // alone returns false without a message.
    if (!CheckReadRectangle(width, height, x, y, blockWidth, blockHeight) || data == nullptr)
        return false;
    // PVRTC pixels can be had only by decoding the complete image, so the request must cover all
    // of it.
    const bool wholePVRTC = IsPVRTCFormat(format) && x == 0 && y == 0 && blockWidth == width && blockHeight == height;
    if (SoftwareBlockSize(format) != 0 || wholePVRTC)
    {
        // out must hold blockWidth * blockHeight colours and is filled row by row without gaps:
        // with blockWidth 3, pixel (1, 1) of the rectangle is entry 4.
        DecodeSoftwareRegion(data, width, height, format, x, y, blockWidth, blockHeight,
                             [&](int i, int j, const uint8_t* rgba)
                             { StoreDecoded(out[static_cast<size_t>(j) * blockWidth + i], rgba); });
        return true;
    }
    if (IsCompressedTextureFormat(format) || !IsBlockReadFormat(format))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return false;
    }
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            ReadPixelImpl(PixelAddress(data, width, format, x + i, y + j), format,
                          out[static_cast<size_t>(j) * blockWidth + i]);
    return true;
}
} // namespace

bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* out)
{
    return GetImagePixelBlockImpl(data, width, height, format, x, y, blockWidth, blockHeight, out);
}

bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBA32* out)
{
    return GetImagePixelBlockImpl(data, width, height, format, x, y, blockWidth, blockHeight, out);
}

bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colors)
{
    // All checks come before the first write, so a false result leaves the pixels unchanged.
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // arraySize counts colours, not bytes. The product is taken in 64 bits because 65536 x 65536
    // would overflow int.
    if (int64_t(blockWidth) * blockHeight > arraySize)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (!IsBlockWriteFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (data == nullptr)
        return false;
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            WritePixel(const_cast<uint8_t*>(PixelAddress(data, width, format, x + i, y + j)),
                       colors[static_cast<size_t>(j) * blockWidth + i], format);
    return true;
}

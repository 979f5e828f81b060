/*
 * Converts rows of camera or decoded pixels to 32-bit BGRA, one pixel at a time and with no state
 * kept between calls. Each converter steps the source by its stride, which may include padding,
 * and the destination by exactly width * 4, so output rows are packed. The YUYV path computes its
 * channels in a shared fixed-point helper that clamps them; the other two only reorder bytes.
 */
#include "Platform/Camera/PixelConvert.h"

#include <algorithm>

namespace
{
uint8_t Clamp255(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Fixed-point BT.601: the coefficients times 256.
void YUVToBGRA(int y, int u, int v, uint8_t* out)
{
    const int c = (y - 16) * 298;
    const int d = u - 128;
    const int e = v - 128;
    // Adding 128 rounds to nearest before the shift: Y 200 with neutral chroma gives (184 * 298 +
    // 128) >> 8 = 214 in each colour channel.
    out[0] = Clamp255((c + 516 * d + 128) >> 8);
    out[1] = Clamp255((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = Clamp255((c + 409 * e + 128) >> 8);
    out[3] = 255;
}
} // namespace

namespace PixelConvert
{
void YUYVToBGRA(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst)
{
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* in = src + static_cast<size_t>(row) * srcStride;
        uint8_t* out = dst + static_cast<size_t>(row) * width * 4;
        for (int x = 0; x < width; ++x)
        {
            // Pixels 2 and 3 share the four bytes at offset 4. A width of 3 still reads byte 7 for
            // V, so a row must hold whole pairs.
            const uint8_t* pair = in + (x / 2) * 4;
            YUVToBGRA(pair[(x & 1) ? 2 : 0], pair[1], pair[3], out + x * 4);
        }
    }
}

void Packed32ToBGRA(const uint8_t* src, size_t srcStride, int width, int height, int blue, int green, int red,
                    uint8_t* dst)
{
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* in = src + static_cast<size_t>(row) * srcStride;
        uint8_t* out = dst + static_cast<size_t>(row) * width * 4;
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            out[0] = in[blue];
            out[1] = in[green];
            out[2] = in[red];
            out[3] = 255;
        }
    }
}

void RGBToBGRA(const uint8_t* src, size_t srcStride, int width, int height, int channels, uint8_t* dst)
{
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* in = src + static_cast<size_t>(row) * srcStride;
        uint8_t* out = dst + static_cast<size_t>(row) * width * 4;
        for (int x = 0; x < width; ++x, in += channels, out += 4)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = channels == 4 ? in[3] : 255;
        }
    }
}
} // namespace PixelConvert

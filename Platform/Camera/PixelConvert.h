#pragma once
// Conversions of camera pixel formats to 32-bit BGRA. Each reads exactly height rows of the
// source's stride and writes width * 4 bytes a row; callers check the sizes.
#include <cstddef>
#include <cstdint>

namespace PixelConvert
{
// Packed 4:2:2 Y0 U Y1 V (two pixels in four bytes), BT.601 limited range. An odd width uses
// the last pair's chroma for the last pixel.
void YUYVToBGRA(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst);
// 32-bit pixels whose colour bytes sit at the given offsets within each pixel.
void Packed32ToBGRA(const uint8_t* src, size_t srcStride, int width, int height, int blue, int green, int red,
                    uint8_t* dst);
// 8-bit RGB or RGBA (as image decoders give them) to BGRA, alpha 255 without a channel.
void RGBToBGRA(const uint8_t* src, size_t srcStride, int width, int height, int channels, uint8_t* dst);
} // namespace PixelConvert

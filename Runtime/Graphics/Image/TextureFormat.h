#pragma once
// Sizes and families of the engine's texture formats (the numbers of TextureFormat): bytes of
// an image, a row and a mip chain, the smallest mip edge of block formats, and which formats
// this device must decompress on the CPU.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// The format that views accept but no blitter or pixel operation reads (two bytes a pixel).
constexpr TextureFormat kTexFormatNoPixelAccess = static_cast<TextureFormat>(21);

// Bytes per pixel of an uncompressed format; 0 for compressed and unknown formats.
int GetBytesFromTextureFormat(TextureFormat format);
// The most bytes any pixel takes (the spare pixel past an image's last row).
constexpr int GetMaxBytesPerPixel()
{
    return 16;
}
bool IsCompressedTextureFormat(TextureFormat format);
// Formats a view keeps its data for: 1 to 8, 13 to 21, 23 and 1000.
bool IsImageTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format); // 32-bit float channels
bool HasAlphaTextureFormat(TextureFormat format);

// Bytes of one image (one mip level of one face or slice). Computed in 64 bits: 0 for a
// non-positive size, a format without a size, and anything above 2^31 - 1 bytes.
int CalculateImageSize(int width, int height, TextureFormat format);
// 1 + the highest set bit of the largest side: (1,1,1) gives 1, (0,0,0) gives 0.
int CalculateMipMapCount3D(int width, int height, int depth);
// Byte offset of a level in a chain stored level after level; 0 when it would pass 2^31 - 1.
int CalculateMipMapOffset(int width, int height, TextureFormat format, int level);
// Bytes of a whole 2D chain; 0 when it would pass 2^31 - 1.
int CalculateImageMipMapSize(int width, int height, TextureFormat format);
size_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
// Smallest edge a mip level of the format is stored with (4 for 4x4 blocks, else 1).
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
// A compressed format the current device's capabilities do not list.
bool NeedToDecompressTextureFormat(TextureFormat format);
void PrintWarningAboutDecompressingTexture(TextureFormat format);
// Decodes one image into 32-bit RGBA (bytes R, G, B, A) of destination size; the source
// holds CalculateImageSize(width, height, format) bytes. False when no decoder exists for
// the format here.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination);

// ETC2 and ETC1 blocks into 32-bit RGBA pixels of a dstWidth-pixel pitch. A source shorter
// than the blocks the size needs decodes nothing; every block is clipped to the destination.
void DecompressETC2_RGB8(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                         int dstHeight);
void DecompressETC2_RGB8_A1(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                            int dstHeight);
void DecompressETC2_RGBA8(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                          int dstHeight);

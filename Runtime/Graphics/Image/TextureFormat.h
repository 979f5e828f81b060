#pragma once
// Sizes and families of the engine's texture formats (the numbers of TextureFormat): bytes of
// an image, a row and a mip chain, the smallest mip edge of block formats, and which formats
// this device must decompress on the CPU.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// The format that views accept but no blitter or pixel operation reads (two bytes a pixel).
constexpr TextureFormat kTexFormatNoPixelAccess = static_cast<TextureFormat>(21);

// Bytes per pixel of formats 0-61 (0 for compressed, unsized and missing numbers); the numbers
// are stored in assets.
constexpr int kTextureByteTableSize = 62;
extern const int kTextureByteTable[kTextureByteTableSize];

// One channel of a TextureFormatInfo: for integer formats (bits, shift, mask) within the pixel
// read as a little-endian integer; for half and float formats (1, component, 1 << component).
struct TextureFormatChannel
{
    uint32_t bits;
    uint32_t shift;
    uint32_t mask;
};
// Channel layout of an uncompressed format, as the blitters read it.
struct TextureFormatInfo
{
    enum : uint32_t
    {
        kKindInteger = 1,
        kKindFloat = 0x100,
        kKindHalf = 0x10000,
    };
    uint32_t kind;
    uint32_t bytesPerPixel;
    TextureFormatChannel luminance;
    TextureFormatChannel alpha;
    TextureFormatChannel red;
    TextureFormatChannel green;
    TextureFormatChannel blue;
};
static_assert(sizeof(TextureFormatInfo) == 17 * sizeof(uint32_t));

extern const TextureFormatInfo gTexFormatA8Info, gTexFormatARGB4444Info, gTexFormatRGB888Info, gTexFormatRGBA8888Info,
    gTexFormatARGB8888Info, gTexFormatARGBFloatInfo, gTexFormatRGB565Info, gTexFormatBGR888Info, gTexFormatRGBA4444Info,
    gTexFormatBGRA8888Info, gTexFormatRHalfInfo, gTexFormatRGHalfInfo, gTexFormatRGBAHalfInfo, gTexFormatRFloatInfo,
    gTexFormatRGFloatInfo, gTexFormatRGBAFloatInfo, gTexFormatRGBFloatInfo, gTexFormatABGR8888Info;

// The format's record; 1000 gives the ABGR record, every number without one the RGBA8888 record.
const TextureFormatInfo* GetTextureFormatInfo(TextureFormat format);

// Bytes per pixel from kTextureByteTable. Numbers outside it give 0, except the blitter-only
// 1000, which answers from its record (4).
int GetBytesFromTextureFormat(TextureFormat format);
// 0 for compressed formats, else GetBytesFromTextureFormat.
int GetBytesForOnePixel(TextureFormat format);
// The most bytes any pixel takes (the spare pixel past an image's last row), whatever the format.
constexpr int GetMaxBytesPerPixel(TextureFormat = TextureFormat{})
{
    return 16;
}
// 10-12, 28-36 and 41-59; every texture class refuses pixel access to these.
bool IsCompressedTextureFormat(TextureFormat format);
// 1-22, 30-36 and 41-61: what a texture may be created with or read in.
bool IsValidTextureFormat(TextureFormat format);
// Sides of the format must be multiples of this (4 for the 4x4 block formats, else 1).
int GetTextureSizeAllowedMultiple(TextureFormat format);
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
// Smallest edge a mip level of the format is stored with: 16 for 2-bit PVRTC, 8 for 4-bit
// PVRTC, 4 for the 4x4 block formats, 1 for the rest (ASTC included).
int GetMinimumTextureMipSizeForFormat(TextureFormat format);

bool IsDepthRTFormat(RenderTextureFormat format);
// Half-float targets, the depth formats included: callers that must tell depth apart test
// IsDepthRTFormat first.
bool IsHalfRTFormat(RenderTextureFormat format);
bool IsFloatRTFormat(RenderTextureFormat format);
// A compressed format the current device's capabilities do not list.
bool NeedToDecompressTextureFormat(TextureFormat format);
void PrintWarningAboutDecompressingTexture(TextureFormat format);
// Decodes one image into 32-bit RGBA (bytes R, G, B, A) of destination size; the source
// holds CalculateImageSize(width, height, format) bytes. False, with the destination
// untouched, when no decoder exists for the format here (ATC, EAC, crunch, uncompressed).
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination);
// The same with the bytes the source really holds: data shorter than the blocks of the size
// need is refused (false, nothing written).
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   size_t sourceSize, int destinationWidth, int destinationHeight,
                                   uint8_t* destination);
// The mip level has no effect: width and height are already the level's.
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int mip,
                                               const uint8_t* source, int destinationWidth, int destinationHeight,
                                               uint8_t* destination);
// The formats DecompressNativeTextureFormat has a decoder for: DXT, PVRTC, ETC1, ETC2, ASTC.
bool CanDecompressTextureFormat(TextureFormat format);

// PVRTC blocks (4x4 pixels at 4 bits, 8x4 at 2 bits, in twiddled order, at least two blocks
// each way) into 32-bit RGBA rows destWidth pixels apart; power-of-two sides only, and the
// source must hold CalculatePVRTCBlockBytes. Writes min(width, destWidth) x min(height,
// destHeight) pixels.
size_t CalculatePVRTCBlockBytes(int width, int height, bool twoBit);
bool DecompressPVRTC(const uint8_t* source, size_t sourceSize, int width, int height, bool twoBit, int destWidth,
                     int destHeight, uint8_t* destination);

// ETC2 and ETC1 blocks into 32-bit RGBA pixels of a dstWidth-pixel pitch. A source shorter
// than the blocks the size needs decodes nothing; every block is clipped to the destination.
void DecompressETC2_RGB8(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                         int dstHeight);
void DecompressETC2_RGB8_A1(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                            int dstHeight);
void DecompressETC2_RGBA8(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                          int dstHeight);
// A side a power-of-two texture may have: positive, one bit set.
inline bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

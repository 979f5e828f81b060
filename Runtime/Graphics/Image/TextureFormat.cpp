#include "Runtime/Graphics/Image/TextureFormat.h"

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Block-compressed formats: block edge and bytes per block.
struct BlockInfo
{
    int blockWidth;
    int blockHeight;
    int blockBytes;
};

bool GetBlockInfo(TextureFormat format, BlockInfo* info)
{
    switch (static_cast<int>(format))
    {
    case 10: // DXT1
    case 34: // ETC
    case 35: // ATC RGB
    case 41: // EAC R
    case 42:
    case 45: // ETC2 RGB
    case 46: // ETC2 RGB + 1-bit alpha
        *info = {4, 4, 8};
        return true;
    case 11: // DXT3
    case 12: // DXT5
    case 36: // ATC RGBA
    case 43: // EAC RG
    case 44:
    case 47: // ETC2 RGBA
        *info = {4, 4, 16};
        return true;
    default:
        break;
    }
    if (format >= 48 && format <= 59) // ASTC RGB then RGBA, 4x4 to 12x12
    {
        static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
        const int edge = kEdges[(format - 48) % 6];
        *info = {edge, edge, 16};
        return true;
    }
    return false;
}

bool IsPVRTC(TextureFormat format)
{
    return format >= 30 && format <= 33;
}
} // namespace

int GetBytesFromTextureFormat(TextureFormat format)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatR16:
    case kTexFormatRGBA4444:
    case kTexFormatRHalf:
    case kTexFormatNoPixelAccess:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGHalf:
    case kTexFormatRFloat:
    case kTexFormatABGR8888:
        return 4;
    case kTexFormatRGBAHalf:
    case kTexFormatRGFloat:
        return 8;
    case kTexFormatRGBFloat:
        return 12;
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat:
        return 16;
    default:
        return 0;
    }
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    BlockInfo info;
    return IsPVRTC(format) || format == 28 || format == 29 || GetBlockInfo(format, &info);
}

bool IsImageTextureFormat(TextureFormat format)
{
    const int f = static_cast<int>(format);
    return (f >= 1 && f <= 8) || (f >= 13 && f <= 21) || f == 23 || f == 1000;
}

bool IsHalfTextureFormat(TextureFormat format)
{
    return format == kTexFormatRHalf || format == kTexFormatRGHalf || format == kTexFormatRGBAHalf;
}

bool IsFloatTextureFormat(TextureFormat format)
{
    return format == kTexFormatRFloat || format == kTexFormatRGFloat || format == kTexFormatRGBFloat ||
           format == kTexFormatRGBAFloat || format == kTexFormatARGBFloat;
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
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
    case kTexFormatABGR8888:
    case 29: // Crunch DXT5
    case 31: // PVRTC RGBA 2 bits
    case 33: // PVRTC RGBA 4 bits
    case 36: // ATC RGBA
    case 46:
    case 47:
        return true;
    default:
        return format >= 54 && format <= 59; // ASTC RGBA
    }
}

namespace
{
constexpr uint64_t kMaxImageBytes = 0x7FFFFFFF;

// One image's bytes in 64 bits, before the cap.
uint64_t ImageBytes64(int width, int height, TextureFormat format)
{
    if (width < 1 || height < 1)
        return 0;
    const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    const uint64_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    switch (static_cast<int>(format))
    {
    case 11:
    case 12:
    case 36:
        return bw * bh * 16;
    case 10:
    case 35:
        return bw * bh * 8;
    case 30:
    case 31:
        return (std::max<uint64_t>(w, 16) * 2 * std::max<uint64_t>(h, 8) + 7) / 8;
    case 32:
    case 33:
        return (std::max<uint64_t>(w, 8) * 4 * std::max<uint64_t>(h, 8) + 7) / 8;
    case 34:
    case 41:
    case 42:
    case 45:
    case 46:
        return (std::max<uint64_t>(w, 4) * 4 * std::max<uint64_t>(h, 4) + 7) / 8;
    case 43:
    case 44:
    case 47:
        return std::max<uint64_t>(w, 4) * std::max<uint64_t>(h, 4);
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        static const uint64_t kEdges[6] = {4, 5, 6, 8, 10, 12};
        const uint64_t b = kEdges[(format - 48) % 6];
        return ((w + b - 1) / b) * ((h + b - 1) / b) * 16;
    }
    return h * w * static_cast<uint64_t>(GetBytesFromTextureFormat(format));
}

uint64_t MipMapOffset64(int width, int height, TextureFormat format, int level)
{
    uint64_t total = 0;
    for (int i = 0; i < level && total <= kMaxImageBytes; ++i)
    {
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
    return bytes > kMaxImageBytes ? 0 : static_cast<int>(bytes);
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    auto highestBit = [](int value)
    {
        const uint32_t v = static_cast<uint32_t>(value);
        return v == 0 ? -1 : 31 - __builtin_clz(v);
    };
    return 1 + std::max(highestBit(width), std::max(highestBit(height), highestBit(depth)));
}

int CalculateMipMapOffset(int width, int height, TextureFormat format, int level)
{
    if (width <= 0 || height <= 0 || level < 1)
        return 0;
    const uint64_t bytes = MipMapOffset64(width, height, format, level);
    return bytes > kMaxImageBytes ? 0 : static_cast<int>(bytes);
}

int CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

size_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width > 0 ? static_cast<size_t>(width) * static_cast<size_t>(GetBytesFromTextureFormat(format)) : 0;
}

int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    if (IsPVRTC(format))
        return 8;
    BlockInfo info;
    return GetBlockInfo(format, &info) ? info.blockWidth : 1;
}

bool NeedToDecompressTextureFormat(TextureFormat format)
{
    if (!IsCompressedTextureFormat(format) || format < 0 ||
        static_cast<int>(format) >= static_cast<int>(GraphicsCaps::kTextureFormatCount))
        return false;
    return !GetGraphicsCaps().supportsTextureFormat[format];
}

void PrintWarningAboutDecompressingTexture(TextureFormat format)
{
    const char* family = format >= 10 && format <= 12   ? "DXT"
                         : IsPVRTC(format)              ? "PVRTC"
                         : format == 35 || format == 36 ? "ATC"
                         : format >= 48                 ? "ASTC"
                                                        : "ETC";
    printf_console("WARNING: %s texture format is not supported, decompressing texture\n", family);
}

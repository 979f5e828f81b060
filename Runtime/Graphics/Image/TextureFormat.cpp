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
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatR16:
    case kTexFormatRGBA4444:
    case kTexFormatRHalf:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGHalf:
    case kTexFormatRFloat:
        return 4;
    case kTexFormatRGBAHalf:
    case kTexFormatRGFloat:
        return 8;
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
    return IsPVRTC(format) || GetBlockInfo(format, &info);
}

size_t CalculateImageSize(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    if (IsPVRTC(format))
    {
        const bool twoBits = format == 30 || format == 31;
        return twoBits ? std::max<size_t>(w, 16) * std::max<size_t>(h, 8) / 4
                       : std::max<size_t>(w, 8) * std::max<size_t>(h, 8) / 2;
    }
    BlockInfo info;
    if (GetBlockInfo(format, &info))
        return ((w + info.blockWidth - 1) / info.blockWidth) * ((h + info.blockHeight - 1) / info.blockHeight) *
               static_cast<size_t>(info.blockBytes);
    return w * h * static_cast<size_t>(GetBytesFromTextureFormat(format));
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

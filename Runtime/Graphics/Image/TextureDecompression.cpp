// Software decoders for block formats the device cannot sample: the S3TC family (DXT1, DXT3,
// DXT5) here, the ETC family (TextureDecompressionETC2.cpp), PVRTC
// (TextureDecompressionPVRTC.cpp) and ASTC (ASTCCodec.cpp). Every decoder checks the data
// against the blocks the size needs before reading, and clips to the destination.
#include "Runtime/Graphics/Image/ASTCCodec.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstring>

namespace
{
using Pixel = uint8_t[4];

// Widens each field to 8 bits by repeating its top bits below it, so 0 stays 0 and full scale
// reaches 255. Red 16 becomes 128 | 4 = 132. It writes three bytes only; the alpha is left to the
// caller.
void Expand565(uint16_t value, uint8_t out[3])
{
    const uint8_t r = static_cast<uint8_t>(value >> 11), g = static_cast<uint8_t>((value >> 5) & 63),
                  b = static_cast<uint8_t>(value & 31);
    out[0] = static_cast<uint8_t>(r << 3 | r >> 2);
    out[1] = static_cast<uint8_t>(g << 2 | g >> 4);
    out[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

uint16_t LoadLittle16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The colour half of a block: 16 RGBA pixels, alpha 255 except DXT1's transparent entry.
void DecodeColorBlock(const uint8_t* block, bool allowTransparent, Pixel out[16])
{
    const uint16_t c0 = LoadLittle16(block), c1 = LoadLittle16(block + 2);
    uint8_t palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
    for (int c = 0; c < 3; ++c)
    {
        // The order of the raw endpoints picks the palette: c0 > c1 gives two blends at thirds,
        // otherwise a midpoint and a transparent black. With allowTransparent false the order is
        // ignored. Red 255 and 0 give 170 and 85 at thirds.
        if (c0 > c1 || !allowTransparent)
        {
            palette[2][c] = static_cast<uint8_t>((2 * palette[0][c] + palette[1][c]) / 3);
            palette[3][c] = static_cast<uint8_t>((palette[0][c] + 2 * palette[1][c]) / 3);
        }
        else
        {
            palette[2][c] = static_cast<uint8_t>((palette[0][c] + palette[1][c]) / 2);
            palette[3][c] = 0;
        }
    }
    if (c0 <= c1 && allowTransparent)
        palette[3][3] = 0;
    uint32_t indices = 0;
    std::memcpy(&indices, block + 4, 4);
    // Pixels run row by row from the lowest bits: pixel 5 (column 1, row 1) takes bits 10 and 11.
    for (int i = 0; i < 16; ++i)
        std::memcpy(out[i], palette[(indices >> (2 * i)) & 3], 4);
}

// Replaces only the alpha bytes, so it must run after DecodeColorBlock, which writes all four
// bytes of each pixel. The low nibble of a byte belongs to the earlier pixel, and multiplying by
// 17 maps 0..15 onto 0..255 (8 becomes 136).
void DecodeExplicitAlpha(const uint8_t* block, Pixel out[16])
{
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t nibble = static_cast<uint8_t>((block[i / 2] >> (4 * (i & 1))) & 15);
        out[i][3] = static_cast<uint8_t>(nibble * 17);
    }
}

// Like DecodeExplicitAlpha, this must follow DecodeColorBlock. With a0 > a1 the palette holds six
// blends in sevenths: 255 and 0 put 1530 / 7 = 218 in entry 2. Otherwise it holds four blends in
// fifths, and entries 6 and 7 become fixed 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, Pixel out[16])
{
    const int a0 = block[0], a1 = block[1];
    uint8_t palette[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    for (int i = 1; i < 7; ++i)
    {
        if (a0 > a1)
            palette[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1) / 7);
        else if (i < 5)
            palette[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1) / 5);
    }
    if (a0 <= a1)
    {
        palette[6] = 0;
        palette[7] = 255;
    }
    // The 3-bit indices cross byte borders (pixel 5 uses bits 15 to 17), so the six bytes are
    // joined into one number first.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i][3] = palette[(indices >> (3 * i)) & 7];
}
} // namespace

// The ranges must match the routing in DecompressNativeTextureFormat: a value accepted here that
// no branch there claims falls through to the S3TC loop.
bool CanDecompressTextureFormat(TextureFormat format)
{
    const int f = static_cast<int>(format);
    return (f >= 10 && f <= 12) || (f >= 30 && f <= 34) || (f >= 45 && f <= 59);
}

// Returns false when an argument, the format or the source size is rejected. Destination rows are
// packed at destinationWidth * 4 bytes, and pixels outside the destination are dropped.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   size_t sourceSize, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0 || !source || !destination ||
        !CanDecompressTextureFormat(format))
        return false;
    const int f = static_cast<int>(format);
    // PVRTC and ASTC leave before the size check below because they take sourceSize and have their
    // own block layouts. Values 30 and 31 select 2 bits a pixel, 32 and 33 select 4.
    if (f >= 30 && f <= 33)
        return DecompressPVRTC(source, sourceSize, width, height, f <= 31, destinationWidth, destinationHeight,
                               destination);
    if (f >= 48 && f <= 59)
    {
        // Two runs of six formats share these square block edges: 48 and 54 both give 4, 53 and 59
        // both give 12.
        static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
        return DecompressASTC(source, sourceSize, width, height, kEdges[(f - 48) % 6], destinationWidth,
                              destinationHeight, destination);
    }
    // The remaining decoders take 4x4 blocks.
    const size_t needed = static_cast<size_t>(CalculateImageSize(width, height, format));
    if (needed == 0 || sourceSize < needed)
        return false;
    // The ETC decoders return nothing, so success is reported on the strength of the checks
    // already made.
    switch (f)
    {
    case 34: // ETC1 decodes as the ETC2 subset it is
    case 45:
        DecompressETC2_RGB8(destination, source, sourceSize, width, height, destinationWidth, destinationHeight);
        return true;
    case 46:
        DecompressETC2_RGB8_A1(destination, source, sourceSize, width, height, destinationWidth, destinationHeight);
        return true;
    case 47:
        DecompressETC2_RGBA8(destination, source, sourceSize, width, height, destinationWidth, destinationHeight);
        return true;
    default:
        break;
    }
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    // Partial blocks are stored whole, hence the rounding up: a width of 5 takes 2 blocks.
    const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (int by = 0; by < blocksHigh; ++by)
    {
        for (int bx = 0; bx < blocksWide; ++bx)
        {
            const uint8_t* block = source + (static_cast<size_t>(by) * blocksWide + bx) * blockBytes;
            Pixel pixels[16];
            if (format == kTexFormatDXT1)
                DecodeColorBlock(block, true, pixels);
            else
            {
                // The alpha half comes first in the 16 bytes, but colour is decoded first because
                // it sets every alpha to 255.
                DecodeColorBlock(block + 8, false, pixels);
                if (format == kTexFormatDXT3)
                    DecodeExplicitAlpha(block, pixels);
                else
                    DecodeInterpolatedAlpha(block, pixels);
            }
            for (int i = 0; i < 16; ++i)
            {
                const int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                if (x >= destinationWidth || y >= destinationHeight)
                    continue;
                std::memcpy(destination + (static_cast<size_t>(y) * destinationWidth + x) * 4, pixels[i], 4);
            }
        }
    }
    return true;
}

// Passes the computed size as the source size, so the caller must guarantee that source really
// holds that many bytes.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination)
{
    return DecompressNativeTextureFormat(format, width, height, source,
                                         static_cast<size_t>(CalculateImageSize(width, height, format)),
                                         destinationWidth, destinationHeight, destination);
}

// No offset is added for the level, so source must already point at the level's own first block.
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int mip,
                                               const uint8_t* source, int destinationWidth, int destinationHeight,
                                               uint8_t* destination)
{
    (void)mip; // width and height are already the level's
    return DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight,
                                         destination);
}

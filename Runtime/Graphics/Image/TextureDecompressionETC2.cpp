// Software decoding of ETC1, ETC2 and EAC alpha blocks into 32-bit RGBA pixels, for devices
// that cannot sample them. Each 8-byte half of a block is a big-endian 64-bit number; pixel
// indices run down the columns (index = column * 4 + row).
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Decides who owns the alpha byte and how bit 33 is read. Punch-through reads that bit as the
// opaque flag, opaque writes 255, and colour-only leaves alpha to DecodeAlphaBlock.
enum AlphaMode
{
    kAlphaPunchThrough = 0,
    kAlphaOpaque = 1,
    kAlphaColorOnly = 2,
};

// Each row is a small and a large brightness step, picked by a block's 3-bit table number; the
// sign comes from the pixel index.
const int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// Indices 0 to 3 lower the alpha and 4 to 7 raise it or, in one row, leave it unchanged.
const int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Builds the value byte by byte, so the result does not depend on the host's byte order; p[0]
// lands in bits 63 to 56.
inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

// Takes count bits whose topmost is bit high, so Bits(block, 63, 4) is the top nibble. The field
// must not reach below bit 0: high + 1 >= count.
inline uint32_t Bits(uint64_t block, int high, int count)
{
    return static_cast<uint32_t>((block >> (high - count + 1)) & ((uint64_t(1) << count) - 1));
}

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// This and the next three widen a field to 8 bits by repeating its top bits, so the largest value
// becomes 255; 8 here becomes 136.
inline int Expand4(uint32_t v)
{
    return static_cast<int>(v << 4 | v);
}
inline int Expand5(uint32_t v)
{
    return static_cast<int>(v << 3 | v >> 2);
}
inline int Expand6(uint32_t v)
{
    return static_cast<int>(v << 2 | v >> 4);
}
inline int Expand7(uint32_t v)
{
    return static_cast<int>(v << 1 | v >> 6);
}

// Reads three bits as two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
inline int SignExtend3(uint32_t v)
{
    return v >= 4 ? static_cast<int>(v) - 8 : static_cast<int>(v);
}

// The two bits of an index lie 16 apart, the high one in the upper half-word. Pixel (1, 2) has i =
// 6 and uses bits 22 and 6.
inline int PixelIndex(uint64_t block, int x, int y)
{
    const int i = x * 4 + y;
    return static_cast<int>(((block >> (16 + i)) & 1) << 1 | ((block >> i) & 1));
}

struct Rgb
{
    int r, g, b;
};

// Clamps the colours here so that callers can pass sums outside 0..255. Alpha is stored unclamped,
// and not at all in colour-only mode.
inline void Put(uint8_t* p, int r, int g, int b, int a, AlphaMode mode)
{
    p[0] = static_cast<uint8_t>(Clamp255(r));
    p[1] = static_cast<uint8_t>(Clamp255(g));
    p[2] = static_cast<uint8_t>(Clamp255(b));
    if (mode != kAlphaColorOnly)
        p[3] = static_cast<uint8_t>(a);
}

inline void PutTransparent(uint8_t* p)
{
    std::memset(p, 0, 4);
}

// One ETC2 colour block (the 8-byte variants and the colour half of RGBA8).
void DecodeColorBlock(uint64_t block, uint8_t* dst, size_t pitch, int columns, int rows, AlphaMode mode)
{
    const bool diff = Bits(block, 33, 1) != 0;
    const bool flip = Bits(block, 32, 1) != 0;
    // Punch-through blocks have no individual mode: the bit is the opaque flag.
    const bool differential = mode == kAlphaPunchThrough || diff;
    const bool opaque = mode != kAlphaPunchThrough || diff;

    Rgb base[2];
    if (!differential)
    {
        // Individual mode: each half of the block has its own 4-bit colour, with the two colours'
        // nibbles alternating from bit 63 down.
        base[0] = {Expand4(Bits(block, 63, 4)), Expand4(Bits(block, 55, 4)), Expand4(Bits(block, 47, 4))};
        base[1] = {Expand4(Bits(block, 59, 4)), Expand4(Bits(block, 51, 4)), Expand4(Bits(block, 43, 4))};
    }
    else
    {
        const int r = static_cast<int>(Bits(block, 63, 5)), g = static_cast<int>(Bits(block, 55, 5)),
                  b = static_cast<int>(Bits(block, 47, 5));
        // The second colour is a signed step from the first, added at 5 bits. A sum outside 0..31
        // marks another mode instead: red 31 with step 1 gives 32 and selects T. Red is tested
        // first, then green (H), then blue (planar), so the order of the tests decides.
        const int r2 = r + SignExtend3(Bits(block, 58, 3)), g2 = g + SignExtend3(Bits(block, 50, 3)),
                  b2 = b + SignExtend3(Bits(block, 42, 3));
        if (r2 < 0 || r2 > 31 || g2 < 0 || g2 > 31)
        {
            // T and H modes: four paint colours from two base colours and a distance.
            Rgb c1, c2;
            int distance;
            Rgb paint[4];
            if (r2 < 0 || r2 > 31)
            {
                // The red nibble is split around bit 58, which, like bits 63 to 61, carries no
                // colour; those bits serve to push red out of range.
                c1 = {Expand4(Bits(block, 60, 2) << 2 | Bits(block, 57, 2)), Expand4(Bits(block, 55, 4)),
                      Expand4(Bits(block, 51, 4))};
                c2 = {Expand4(Bits(block, 47, 4)), Expand4(Bits(block, 43, 4)), Expand4(Bits(block, 39, 4))};
                // Bit 33 is the differential or opaque flag, so the 3-bit distance number steps
                // over it.
                distance = kEtcDistances[Bits(block, 35, 2) << 1 | Bits(block, 32, 1)];
                paint[0] = c1;
                paint[1] = {c2.r + distance, c2.g + distance, c2.b + distance};
                paint[2] = c2;
                paint[3] = {c2.r - distance, c2.g - distance, c2.b - distance};
            }
            else
            {
                c1 = {Expand4(Bits(block, 62, 4)), Expand4(Bits(block, 58, 3) << 1 | Bits(block, 52, 1)),
                      Expand4(Bits(block, 51, 1) << 3 | Bits(block, 49, 3))};
                c2 = {Expand4(Bits(block, 46, 4)), Expand4(Bits(block, 42, 4)), Expand4(Bits(block, 38, 4))};
                // The order of the two colours supplies the lowest bit of the distance number.
                // With bit 34 set, bit 32 clear and c1 >= c2 the number is 4 + 0 + 1 = 5, a
                // distance of 32.
                const int order = (c1.r << 16 | c1.g << 8 | c1.b) >= (c2.r << 16 | c2.g << 8 | c2.b) ? 1 : 0;
                distance = kEtcDistances[Bits(block, 34, 1) << 2 | Bits(block, 32, 1) << 1 | order];
                paint[0] = {c1.r + distance, c1.g + distance, c1.b + distance};
                paint[1] = {c1.r - distance, c1.g - distance, c1.b - distance};
                paint[2] = {c2.r + distance, c2.g + distance, c2.b + distance};
                paint[3] = {c2.r - distance, c2.g - distance, c2.b - distance};
            }
            // The pixel index picks a paint colour directly, so flip and the modifier tables play
            // no part. Index 2 is transparent in a non-opaque block, whatever paint[2] holds.
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                {
                    uint8_t* p = dst + y * pitch + x * 4;
                    const int index = PixelIndex(block, x, y);
                    if (!opaque && index == 2)
                        PutTransparent(p);
                    else
                        Put(p, paint[index].r, paint[index].g, paint[index].b, 255, mode);
                }
            return;
        }
        // Reached only with red and green in range. The bits that otherwise hold pixel indices
        // hold colour here, so PixelIndex is not used.
        if (b2 < 0 || b2 > 31)
        {
            // Planar: a colour gradient from three corner colours; always opaque.
            const int ro = Expand6(Bits(block, 62, 6)), go = Expand7(Bits(block, 56, 1) << 6 | Bits(block, 54, 6)),
                      bo = Expand6(Bits(block, 48, 1) << 5 | Bits(block, 44, 2) << 3 | Bits(block, 41, 2) << 1 |
                                   Bits(block, 39, 1));
            const int rh = Expand6(Bits(block, 38, 5) << 1 | Bits(block, 32, 1)), gh = Expand7(Bits(block, 31, 7)),
                      bh = Expand6(Bits(block, 24, 6));
            const int rv = Expand6(Bits(block, 18, 6)), gv = Expand7(Bits(block, 12, 7)),
                      bv = Expand6(Bits(block, 5, 6));
            // The corner colours sit at (0, 0), (4, 0) and (0, 4), the last two just outside the
            // block. Adding 2 rounds the division by 4: red 0 at the origin and below, 255 across,
            // gives (765 + 2) >> 2 = 191 at x = 3. Results may leave 0..255, and Put clamps them.
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    Put(dst + y * pitch + x * 4, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                        (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                        (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255, mode);
            return;
        }
        // Widening waits until the steps are added, since the steps count in 5-bit units.
        base[0] = {Expand5(static_cast<uint32_t>(r)), Expand5(static_cast<uint32_t>(g)),
                   Expand5(static_cast<uint32_t>(b))};
        base[1] = {Expand5(static_cast<uint32_t>(r2)), Expand5(static_cast<uint32_t>(g2)),
                   Expand5(static_cast<uint32_t>(b2))};
    }

    const uint32_t table[2] = {Bits(block, 39, 3), Bits(block, 36, 3)};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            uint8_t* p = dst + y * pitch + x * 4;
            // With flip set the halves are top and bottom, otherwise left and right; sub picks
            // both the base colour and the modifier row.
            const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int index = PixelIndex(block, x, y);
            if (!opaque && index == 2)
            {
                PutTransparent(p);
                continue;
            }
            const int* m = kEtcModifiers[table[sub]];
            // Indices: 0 +a, 1 +b, 2 -a, 3 -b; a non-opaque block has no a.
            int modifier = (index & 1) ? m[1] : m[0];
            // Index 2 has already been handled as transparent, so this leaves index 0 as the plain
            // base colour.
            if (!opaque && (index & 1) == 0)
                modifier = 0;
            if (index & 2)
                modifier = -modifier;
            // One modifier shifts all three channels. Row {9, 29} with index 3 gives -29, so a
            // base channel of 20 becomes -9 and is stored as 0.
            Put(p, base[sub].r + modifier, base[sub].g + modifier, base[sub].b + modifier, 255, mode);
        }
}

// Expects alpha to point at the fourth byte of the first pixel and writes every fourth byte from
// there, leaving colours alone.
void DecodeAlphaBlock(uint64_t block, uint8_t* alpha, size_t pitch, int columns, int rows)
{
    const int base = static_cast<int>(Bits(block, 63, 8));
    const int multiplier = static_cast<int>(Bits(block, 55, 4));
    const int* table = kEacModifiers[Bits(block, 51, 4)];
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const int i = x * 4 + y;
            // Indices run from the top down: pixel 0 uses bits 47 to 45, pixel 15 bits 2 to 0.
            const int index = static_cast<int>((block >> (45 - 3 * i)) & 7);
            // Base 128, multiplier 2 and a table entry of -15 give 98. A multiplier of 0 makes the
            // whole block the base value.
            alpha[y * pitch + x * 4] = static_cast<uint8_t>(Clamp255(base + table[index] * multiplier));
        }
}

uint64_t ReadColor8(const uint8_t* src, size_t block)
{
    return ReadBigEndian64(src + block * 8);
}
uint64_t ReadNoAlpha(const uint8_t*, size_t)
{
    return 0;
}
// The alpha half comes first in a 16-byte block, so colour starts 8 bytes in; ReadAlpha16 reads
// the other half.
uint64_t ReadColor16(const uint8_t* src, size_t block)
{
    return ReadBigEndian64(src + block * 16 + 8);
}
uint64_t ReadAlpha16(const uint8_t* src, size_t block)
{
    return ReadBigEndian64(src + block * 16);
}

void DecodeOpaque(uint64_t block, uint8_t* dst, size_t pitch, int columns, int rows)
{
    DecodeColorBlock(block, dst, pitch, columns, rows, kAlphaOpaque);
}
void DecodePunchThrough(uint64_t block, uint8_t* dst, size_t pitch, int columns, int rows)
{
    DecodeColorBlock(block, dst, pitch, columns, rows, kAlphaPunchThrough);
}
void DecodeColorOnly(uint64_t block, uint8_t* dst, size_t pitch, int columns, int rows)
{
    DecodeColorBlock(block, dst, pitch, columns, rows, kAlphaColorOnly);
}
// Does nothing, so the alpha written by the colour decoder stays; paired with ReadNoAlpha for the
// 8-byte formats.
void DecodeNoAlpha(uint64_t, uint8_t*, size_t, int, int) {}

using ReadBlock = uint64_t (*)(const uint8_t*, size_t);
using DecodeBlock = void (*)(uint64_t, uint8_t*, size_t, int, int);

// Walks the blocks of the source and hands each to the given readers and decoders, which must
// agree with blockBytes. Bad arguments or short data end it silently, with dst untouched.
void DecompressETC2Dispatch(ReadBlock readColor, ReadBlock readAlpha, DecodeBlock decodeColor, DecodeBlock decodeAlpha,
                            size_t blockBytes, uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height,
                            int dstWidth, int dstHeight)
{
    if (dst == nullptr || src == nullptr || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    const size_t blocksPerRow = (static_cast<size_t>(width) + 3) / 4;
    const size_t blockRows = (static_cast<size_t>(height) + 3) / 4;
    // Dividing counts whole blocks only, so a trailing partial block does not help to meet the
    // need.
    if (srcSize / blockBytes < blocksPerRow * blockRows)
        return; // too short for the blocks the size needs
    const size_t pitch = static_cast<size_t>(dstWidth) * 4;
    for (size_t by = 0; by < blockRows; ++by)
    {
        // Clips the last rows to the destination: a height of 6 leaves 2 rows for the second block
        // row. The decoders rely on these counts and do no clipping of their own.
        const int rows = std::min<int64_t>(4, int64_t(dstHeight) - int64_t(by) * 4);
        if (rows <= 0)
            break;
        for (size_t bx = 0; bx < blocksPerRow; ++bx)
        {
            const int columns = std::min<int64_t>(4, int64_t(dstWidth) - int64_t(bx) * 4);
            if (columns <= 0)
                break;
            // Counts by the source's blocks per row, not the destination's, so blocks skipped on
            // the right still take their place in the data.
            const size_t index = by * blocksPerRow + bx;
            uint8_t* out = dst + by * 4 * pitch + bx * 16;
            const uint64_t alpha = readAlpha(src, index);
            decodeColor(readColor(src, index), out, pitch, columns, rows);
            // The alpha decoder gets the address of the first pixel's alpha byte, which the
            // colour-only decoder has left unwritten.
            decodeAlpha(alpha, out + 3, pitch, columns, rows);
        }
    }
}
} // namespace

void DecompressETC2_RGB8(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                         int dstHeight)
{
    DecompressETC2Dispatch(ReadColor8, ReadNoAlpha, DecodeOpaque, DecodeNoAlpha, 8, dst, src, srcSize, width, height,
                           dstWidth, dstHeight);
}

void DecompressETC2_RGB8_A1(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                            int dstHeight)
{
    DecompressETC2Dispatch(ReadColor8, ReadNoAlpha, DecodePunchThrough, DecodeNoAlpha, 8, dst, src, srcSize, width,
                           height, dstWidth, dstHeight);
}

// Needs colour-only decoding paired with DecodeAlphaBlock: together they write all four bytes of
// each pixel once.
void DecompressETC2_RGBA8(uint8_t* dst, const uint8_t* src, size_t srcSize, int width, int height, int dstWidth,
                          int dstHeight)
{
    DecompressETC2Dispatch(ReadColor16, ReadAlpha16, DecodeColorOnly, DecodeAlphaBlock, 16, dst, src, srcSize, width,
                           height, dstWidth, dstHeight);
}

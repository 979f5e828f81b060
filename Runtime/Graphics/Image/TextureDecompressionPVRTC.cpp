// Software decoding of PVRTC (2 and 4 bits a pixel) into 32-bit RGBA pixels. Every 64-bit
// block holds a modulation word and a colour word with two low-resolution colours A and B;
// both colour images are upscaled bilinearly (each block's colour sits on the block's centre)
// and every pixel blends between them by its modulation weight out of 8.
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pvrtc_decode
{
// Channels at their stored precision: 5-bit red, green and blue, 4-bit alpha.
struct Colour5554
{
    int r, g, b, a;
};
struct BlockColours
{
    Colour5554 a, b;
};

inline int Widen4To5(int v)
{
    return v << 1 | v >> 3;
}

inline bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

inline int Log2(int v)
{
    int log = 0;
    while ((1 << (log + 1)) <= v)
        ++log;
    return log;
}

inline uint32_t LoadLittle32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Colour B is the high half of the colour word, colour A the low half without its bit 0 (the
// modulation mode). The top bit of each half chooses opaque 555 (A: 554) or translucent 3444
// (A: 3443).
BlockColours Unpack5554Colour(uint32_t colourWord)
{
    BlockColours out;
    const uint32_t hi = colourWord >> 16, lo = colourWord & 0xFFFFu;
    if (hi & 0x8000u)
        out.b = {static_cast<int>(hi >> 10 & 31), static_cast<int>(hi >> 5 & 31), static_cast<int>(hi & 31), 15};
    else
        out.b = {Widen4To5(hi >> 8 & 15), Widen4To5(hi >> 4 & 15), Widen4To5(hi & 15),
                 static_cast<int>(hi >> 12 & 7) * 2};
    if (lo & 0x8000u)
        out.a = {static_cast<int>(lo >> 10 & 31), static_cast<int>(lo >> 5 & 31), Widen4To5(lo >> 1 & 15), 15};
    else
    {
        const int blue3 = static_cast<int>(lo >> 1 & 7);
        out.a = {Widen4To5(lo >> 8 & 15), Widen4To5(lo >> 4 & 15), blue3 << 2 | blue3 >> 1,
                 static_cast<int>(lo >> 12 & 7) * 2};
    }
    return out;
}

struct Layout
{
    int blockWidth; // 4 or 8 pixels; blocks are 4 rows high
    int gridWidth, gridHeight;
    int log2Shorter; // of the shorter grid side
    bool twoBit;
};

// Bit i of the block row goes to bit 2i, bit i of the column to bit 2i + 1, for the bits the
// two sides share; the longer side's remaining bits follow above them.
inline uint32_t SpreadBits(uint32_t v)
{
    v &= 0xFFFFu;
    v = (v | v << 8) & 0x00FF00FFu;
    v = (v | v << 4) & 0x0F0F0F0Fu;
    v = (v | v << 2) & 0x33333333u;
    v = (v | v << 1) & 0x55555555u;
    return v;
}
inline uint32_t TwiddleY_PVRTC(uint32_t row, int log2Shorter)
{
    return SpreadBits(row & ((1u << log2Shorter) - 1u));
}
inline uint32_t TwiddleX_PVRTC(uint32_t column, int log2Shorter)
{
    return SpreadBits(column & ((1u << log2Shorter) - 1u)) << 1;
}

inline size_t BlockIndex(const Layout& layout, int column, int row)
{
    uint32_t index = TwiddleY_PVRTC(row, layout.log2Shorter) + TwiddleX_PVRTC(column, layout.log2Shorter);
    const int longer = layout.gridWidth > layout.gridHeight ? column : row;
    index |= static_cast<uint32_t>(longer >> layout.log2Shorter) << (2 * layout.log2Shorter);
    return index;
}

// One channel of the four blocks around a pixel at offset (u, v), scaled by 4 x block width.
inline int Bilinear(int p, int q, int r, int s, int u, int v, int blockWidth)
{
    const int top = p * blockWidth + (q - p) * u;
    const int bottom = r * blockWidth + (s - r) * u;
    return top * 4 + (bottom - top) * v;
}

// The interpolated colour expanded to 8 bits: 5-bit channels and the 4-bit alpha widened by
// repeating their top bits.
struct Colour8
{
    int r, g, b, a;
};
Colour8 InterpolateColoursPVRTC(const Colour5554& p, const Colour5554& q, const Colour5554& r, const Colour5554& s,
                                int u, int v, const Layout& layout)
{
    const int shift = layout.twoBit ? 5 : 4; // log2 of the scale 4 x block width
    auto colour = [&](int value) { return (value >> (shift - 3)) + (value >> (shift + 2)); };
    auto alpha = [&](int value) { return (value >> (shift - 4)) + (value >> shift); };
    const int w = layout.blockWidth;
    return {colour(Bilinear(p.r, q.r, r.r, s.r, u, v, w)), colour(Bilinear(p.g, q.g, r.g, s.g, u, v, w)),
            colour(Bilinear(p.b, q.b, r.b, s.b, u, v, w)), alpha(Bilinear(p.a, q.a, r.a, s.a, u, v, w))};
}

constexpr int kWeights[4] = {0, 3, 5, 8};

// A stored 2-bit-mode weight of pixel (x, y) on the block grid (always a pixel that carries a
// value: any pixel of a 1-bit block, a checkerboard pixel of an interpolating one).
int StoredWeight2bpp(const uint8_t* source, const Layout& layout, int x, int y)
{
    const uint8_t* block = source + BlockIndex(layout, x / 8, y / 4) * 8;
    uint32_t modulation = LoadLittle32(block);
    const int px = x & 7, py = y & 3;
    if ((LoadLittle32(block + 4) & 1u) == 0)
        return (modulation >> (py * 8 + px) & 1u) ? 8 : 0;
    // The flag bits of the interpolation kind read as copies of their neighbouring bit.
    if (modulation & 1u)
        modulation = (modulation & ~(1u << 20)) | ((modulation >> 21 & 1u) << 20);
    modulation = (modulation & ~1u) | (modulation >> 1 & 1u);
    const int index = py * 4 + px / 2;
    return kWeights[modulation >> (2 * index) & 3u];
}

// The modulation weight (out of 8) of pixel (x, y); punchThrough when it also clears alpha.
int ModulationWeight(const uint8_t* source, const Layout& layout, int x, int y, bool& punchThrough)
{
    punchThrough = false;
    const uint8_t* block = source + BlockIndex(layout, x / layout.blockWidth, y / 4) * 8;
    const uint32_t modulation = LoadLittle32(block);
    const bool modeBit = (LoadLittle32(block + 4) & 1u) != 0;
    const int px = x % layout.blockWidth, py = y & 3;
    if (!layout.twoBit)
    {
        const uint32_t value = modulation >> (2 * (py * 4 + px)) & 3u;
        if (!modeBit)
            return kWeights[value];
        punchThrough = value == 2;
        return value == 0 ? 0 : (value == 3 ? 8 : 4);
    }
    if (!modeBit || ((px ^ py) & 1) == 0)
        return StoredWeight2bpp(source, layout, x, y);
    // An interpolated pixel: the average of its four neighbours, or of the two across or the
    // two above and below, as the block's flag bits (0 and 20) choose. Neighbours wrap.
    const int extentX = layout.gridWidth * 8, extentY = layout.gridHeight * 4;
    auto at = [&](int dx, int dy)
    { return StoredWeight2bpp(source, layout, (x + dx + extentX) % extentX, (y + dy + extentY) % extentY); };
    if ((modulation & 1u) == 0)
        return (at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1) + 2) / 4;
    if ((modulation >> 20 & 1u) == 0)
        return (at(-1, 0) + at(1, 0) + 1) / 2;
    return (at(0, -1) + at(0, 1) + 1) / 2;
}
} // namespace pvrtc_decode

size_t CalculatePVRTCBlockBytes(int width, int height, bool twoBit)
{
    if (width <= 0 || height <= 0)
        return 0;
    const size_t columns = std::max(width / (twoBit ? 8 : 4), 2), rows = std::max(height / 4, 2);
    return columns * rows * 8;
}

bool DecompressPVRTC(const uint8_t* source, size_t sourceSize, int width, int height, bool twoBit, int destWidth,
                     int destHeight, uint8_t* destination)
{
    using namespace pvrtc_decode;
    // The wrap-around masks need power-of-two sides, and so does the block order.
    if (!source || !destination || !IsPowerOfTwo(width) || !IsPowerOfTwo(height) || destWidth <= 0 || destHeight <= 0)
        return false;
    if (sourceSize < CalculatePVRTCBlockBytes(width, height, twoBit))
        return false;
    Layout layout;
    layout.twoBit = twoBit;
    layout.blockWidth = twoBit ? 8 : 4;
    layout.gridWidth = std::max(width / layout.blockWidth, 2);
    layout.gridHeight = std::max(height / 4, 2);
    layout.log2Shorter = Log2(std::min(layout.gridWidth, layout.gridHeight));

    const int halfBlock = layout.blockWidth / 2;
    const int columns = std::min(width, destWidth), rows = std::min(height, destHeight);
    // The unpacked colours of the last neighbourhood: consecutive pixels mostly share it.
    int cachedColumn = -1, cachedRow = -1;
    BlockColours colours[4];
    for (int y = 0; y < rows; ++y)
    {
        const int sy = (y - 2) & (height - 1);
        const int row0 = sy / 4, row1 = (row0 + 1) % layout.gridHeight, v = sy & 3;
        uint8_t* out = destination + static_cast<size_t>(y) * destWidth * 4;
        for (int x = 0; x < columns; ++x, out += 4)
        {
            const int sx = (x - halfBlock) & (width - 1);
            const int column0 = sx / layout.blockWidth, column1 = (column0 + 1) % layout.gridWidth;
            const int u = sx % layout.blockWidth;
            if (column0 != cachedColumn || row0 != cachedRow)
            {
                cachedColumn = column0;
                cachedRow = row0;
                const size_t blocks[4] = {BlockIndex(layout, column0, row0), BlockIndex(layout, column1, row0),
                                          BlockIndex(layout, column0, row1), BlockIndex(layout, column1, row1)};
                for (int i = 0; i < 4; ++i)
                    colours[i] = Unpack5554Colour(LoadLittle32(source + blocks[i] * 8 + 4));
            }
            const Colour8 a =
                InterpolateColoursPVRTC(colours[0].a, colours[1].a, colours[2].a, colours[3].a, u, v, layout);
            const Colour8 b =
                InterpolateColoursPVRTC(colours[0].b, colours[1].b, colours[2].b, colours[3].b, u, v, layout);
            bool punchThrough = false;
            const int w = ModulationWeight(source, layout, x, y, punchThrough);
            auto blend = [w](int from, int to) { return static_cast<uint8_t>(((to - from) * w + from * 8) >> 3); };
            out[0] = blend(a.r, b.r);
            out[1] = blend(a.g, b.g);
            out[2] = blend(a.b, b.b);
            out[3] = punchThrough ? 0 : blend(a.a, b.a);
        }
    }
    return true;
}

/*
 * Copies, converts, scales, clears and flips images row by row. A blit without scaling copies
 * bytes or remaps each row between pixel layouts; a scaling blit picks a work format, converts
 * source rows into it if needed, runs a stretch kernel in it and converts the result row if the
 * destination differs. The remap functions and kernels share one InnerInfo per row, with positions
 * in 16.16 fixed point. The kernels do no bounds checks, so the callers must choose start, step
 * and count to stay inside the row.
 */
#include "Runtime/Graphics/Image/Blitter.h"

#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace prcore
{
namespace
{
// ---- Integer layouts: the channels of a pixel read as a little-endian word ----

enum Channel
{
    // The values index IntegerLayout::mask and the channel array in ClearImage, so both have to
    // keep the order A, R, G, B.
    kA = 0,
    kR = 1,
    kG = 2,
    kB = 3,
};

struct IntegerLayout
{
    TextureFormat format;
    int bytes;
    uint32_t mask[4]; // A, R, G, B
};

// The formats the integer blitters know, in the order of the remap table.
constexpr IntegerLayout kIntegerLayouts[] = {
    {kTexFormatAlpha8, 1, {0xFF, 0, 0, 0}},
    {kTexFormatRGB565, 2, {0, 0xF800, 0x07E0, 0x001F}},
    {kTexFormatRGB24, 3, {0, 0x0000FF, 0x00FF00, 0xFF0000}},
    {kTexFormatARGB4444, 2, {0xF000, 0x0F00, 0x00F0, 0x000F}},
    {kTexFormatARGB32, 4, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
    {kTexFormatBGR24, 3, {0, 0xFF0000, 0x00FF00, 0x0000FF}},
    {kTexFormatABGR8888, 4, {0x000000FF, 0xFF000000, 0x00FF0000, 0x0000FF00}},
    {kTexFormatRGBA4444, 2, {0x000F, 0xF000, 0x0F00, 0x00F0}},
    {kTexFormatBGRA32, 4, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}},
    {kTexFormatRGBA32, 4, {0xFF000000, 0x000000FF, 0x0000FF00, 0x00FF0000}},
};
constexpr int kIntegerLayoutCount = sizeof(kIntegerLayouts) / sizeof(kIntegerLayouts[0]);
// Must stay the position of kTexFormatARGB32 in kIntegerLayouts: CreateRemapAnyBlitter uses it as
// the column of the first step and the row of the second.
constexpr int kARGB32Index = 4;

int IntegerLayoutIndex(TextureFormat format)
{
    for (int i = 0; i < kIntegerLayoutCount; ++i)
        if (kIntegerLayouts[i].format == format)
            return i;
    return -1;
}

constexpr int LowestBit(uint32_t mask)
{
    // __builtin_ctz is undefined for 0, hence the separate case for an absent channel.
    return mask == 0 ? 0 : __builtin_ctz(mask);
}

constexpr int BitCount(uint32_t mask)
{
    return __builtin_popcount(mask);
}

inline uint32_t LoadPixel(const uint8_t* p, int bytes)
{
    switch (bytes)
    {
    case 1:
        return p[0];
    case 2:
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 3:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    default:
    {
        // memcpy reads the word from any address; a cast pointer would need the row to be aligned
        // to 4 bytes.
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

inline void StorePixel(uint8_t* p, uint32_t v, int bytes)
{
    switch (bytes)
    {
    case 1:
        p[0] = static_cast<uint8_t>(v);
        break;
    case 2:
        p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8);
        break;
    case 3:
        p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16);
        break;
    default:
        std::memcpy(p, &v, 4);
        break;
    }
}

// Narrowing keeps the top bits; widening replicates them (4 -> 8 is x * 17).
constexpr uint32_t ConvertBits(uint32_t v, int from, int to)
{
    // Widening needs to <= 2 * from, or the second shift would be negative; the field widths in
    // use (4, 5, 6 and 8) keep to that. Replication maps the maximum to the maximum: 5-bit 31
    // becomes (31 << 3) | (31 >> 2) = 255, and 16 becomes 128 | 4 = 132. Narrowing truncates
    // without rounding.
    if (from == to)
        return v;
    if (from > to)
        return v >> (from - to);
    return (v << (to - from)) | (v >> (2 * from - to));
}

// One destination channel from a source pixel, every mask and shift a constant.
template<int S, int D, int C>
inline uint32_t RemapChannel(uint32_t p)
{
    // A channel the destination lacks adds no bits, and a colour channel the source lacks becomes
    // 0. Alpha8 to ARGB32 therefore gives black with the source's alpha.
    constexpr uint32_t sMask = kIntegerLayouts[S].mask[C], dMask = kIntegerLayouts[D].mask[C];
    if constexpr (dMask == 0)
        return 0;
    else if constexpr (sMask == 0)
        return C == kA ? dMask : 0; // a missing alpha is opaque
    else
    {
        constexpr int sShift = LowestBit(sMask), dShift = LowestBit(dMask);
        constexpr int sBits = BitCount(sMask), dBits = BitCount(dMask);
        const uint32_t v = (p & sMask) >> sShift;
        return ConvertBits(v, sBits, dBits) << dShift;
    }
}

// S and D are positions in kIntegerLayouts. Both are template arguments so that each pair has its
// own loop with fixed pixel sizes, masks and shifts. The four remapped channels occupy separate
// bits and can simply be ORed together.
template<int S, int D>
void RemapGeneric(const InnerInfo* info)
{
    constexpr int sBytes = kIntegerLayouts[S].bytes, dBytes = kIntegerLayouts[D].bytes;
    const uint8_t* in = info->source;
    uint8_t* out = info->destination;
    for (uint32_t k = 0; k < info->count; ++k, in += sBytes, out += dBytes)
    {
        const uint32_t p = LoadPixel(in, sBytes);
        StorePixel(out,
                   RemapChannel<S, D, kA>(p) | RemapChannel<S, D, kR>(p) | RemapChannel<S, D, kG>(p) |
                       RemapChannel<S, D, kB>(p),
                   dBytes);
    }
}

// 8-bit reorders that reverse the four bytes.
void RemapReverse4(const InnerInfo* info)
{
    const uint8_t* in = info->source;
    uint8_t* out = info->destination;
    for (uint32_t k = 0; k < info->count; ++k, in += 4, out += 4)
    {
        uint32_t v;
        std::memcpy(&v, in, 4);
        // ARGB32 has its channels in the byte order A, R, G, B and BGRA32 in B, G, R, A, so one
        // byte swap converts either into the other. RGBA32 to ABGR8888 is the same reversal.
        v = __builtin_bswap32(v);
        std::memcpy(out, &v, 4);
    }
}

// Direct conversions; an empty entry goes through ARGB32 in two steps.
#define R(S, D) &RemapGeneric<S, D>
// Rows are source formats and columns destination formats, both in the order of kIntegerLayouts.
// Apart from the diagonal, the ARGB32 row and the ARGB32 column have no empty entry; the two-step
// route depends on that, so a new format needs at least its entries to and from ARGB32.
constexpr InnerFunc kRemapTable[kIntegerLayoutCount][kIntegerLayoutCount] = {
    // Alpha8
    {nullptr, nullptr, nullptr, nullptr, R(0, 4), nullptr, nullptr, nullptr, nullptr, nullptr},
    // RGB565
    {nullptr, nullptr, R(1, 2), R(1, 3), R(1, 4), R(1, 5), nullptr, nullptr, nullptr, nullptr},
    // RGB24
    {nullptr, R(2, 1), nullptr, R(2, 3), R(2, 4), nullptr, nullptr, nullptr, nullptr, nullptr},
    // ARGB4444
    {nullptr, R(3, 1), R(3, 2), nullptr, R(3, 4), nullptr, R(3, 6), nullptr, nullptr, nullptr},
    // ARGB32
    {R(4, 0), R(4, 1), R(4, 2), R(4, 3), nullptr, R(4, 5), R(4, 6), R(4, 7), &RemapReverse4, R(4, 9)},
    // BGR888
    {nullptr, nullptr, nullptr, nullptr, R(5, 4), nullptr, nullptr, nullptr, nullptr, nullptr},
    // ABGR8888
    {nullptr, nullptr, nullptr, nullptr, R(6, 4), nullptr, nullptr, nullptr, nullptr, nullptr},
    // RGBA4444
    {nullptr, nullptr, nullptr, nullptr, R(7, 4), nullptr, R(7, 6), nullptr, nullptr, nullptr},
    // BGRA32
    {nullptr, nullptr, nullptr, nullptr, &RemapReverse4, nullptr, R(8, 6), nullptr, nullptr, nullptr},
    // RGBA32
    {nullptr, nullptr, nullptr, nullptr, R(9, 4), nullptr, &RemapReverse4, nullptr, nullptr, nullptr},
};
#undef R

// ---- Stretch kernels ----

template<int N>
void inner_stretch(const InnerInfo* info)
{
    // The upper 16 bits of u are the source pixel and the lower 16 the fraction, which is dropped
    // here. With xstart 0x4000 and xstep 0x8000 the positions 0.25, 0.75, 1.25 and 1.75 give
    // pixels 0, 0, 1, 1.
    uint8_t* out = info->destination;
    uint32_t u = info->xstart;
    for (uint32_t k = 0; k < info->count; ++k, u += info->xstep, out += N)
        std::memcpy(out, info->source + (u >> 16) * N, N);
}

// Every byte a channel of 8 bits: Alpha8, the 3-byte and the 4-byte layouts.
template<int N>
void inner_stretch_bytes_bilinear(const InnerInfo* info)
{
    // The 16-bit fraction is cut to a weight of 0 to 255, and the two weights of a pair add up to
    // 256, so equal inputs come out unchanged.
    const uint32_t fy = info->yfraction >> 8;
    uint8_t* out = info->destination;
    uint32_t u = info->xstart;
    for (uint32_t k = 0; k < info->count; ++k, u += info->xstep, out += N)
    {
        const uint32_t i = u >> 16, fx = (u >> 8) & 255;
        // Pixel i + 1 is read even when fx is 0. RunStretchRow therefore keeps positions on the
        // last source pixel away from the kernel.
        const uint8_t* a = info->source + i * N;
        const uint8_t* b = info->source2 + i * N;
        for (int c = 0; c < N; ++c)
        {
            // With neighbours 100 and 200 and fx = 64 this gives (100 * 192 + 200 * 64) >> 8 =
            // 125. Each of the three steps truncates, and the faster four-channel variants have to
            // truncate at the same places to match.
            const uint32_t top = (a[c] * (256 - fx) + a[c + N] * fx) >> 8;
            const uint32_t bottom = (b[c] * (256 - fx) + b[c + N] * fx) >> 8;
            out[c] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy) >> 8);
        }
    }
}

void inner_stretch_i8_bilinear(const InnerInfo* info)
{
    inner_stretch_bytes_bilinear<1>(info);
}
void inner_stretch_rgb888_bilinear(const InnerInfo* info)
{
    inner_stretch_bytes_bilinear<3>(info);
}
#if !defined(__SSE2__)
// Four 8-bit channels at once: spread into 16-bit lanes of a 64-bit word, where every
// product of the formula fits its lane, so the result equals the per-channel one.
inline uint64_t SpreadLanes(uint32_t p)
{
    // The copy shifted by 24 moves bytes 1 and 3 into the upper half while bytes 0 and 2 stay:
    // 0x44332211 becomes 0x0044002200330011.
    return (p | (static_cast<uint64_t>(p) << 24)) & 0x00FF00FF00FF00FFull;
}

inline uint32_t PackLanes(uint64_t x)
{
    // Undoes SpreadLanes: bytes 0 and 2 are already in place, and the shift by 24 brings bytes 1
    // and 3 back between them.
    return static_cast<uint32_t>((x & 0x00FF00FFu) | ((x >> 24) & 0xFF00FF00u));
}

inline uint64_t Blend(uint64_t a, uint64_t b, uint32_t f)
{
    // The largest lane sum is 255 * 256 = 65280, so nothing carries into the next lane. The shift
    // does move low bits of a lane into the top of the one below, and the mask removes them.
    return ((a * (256 - f) + b * f) >> 8) & 0x00FF00FF00FF00FFull;
}
#endif

void inner_stretch_argb8888_bilinear(const InnerInfo* info)
{
    const uint32_t fy = info->yfraction >> 8;
    uint8_t* out = info->destination;
    uint32_t u = info->xstart;
#if defined(__SSE2__)
    // Each channel of pixels i and i + 1 side by side in 16-bit lanes, weighted and summed in
    // one multiply-add; every sum fits and every shift is the formula's own, so the result
    // equals the per-channel one.
    const __m128i zero = _mm_setzero_si128();
    // A step of exactly two pixels leaves the fraction of u unchanged, so testing it once at the
    // start covers the whole row. GetBilinearStep yields these values when a side is halved: 4 to
    // 2 gives step 0x20000 and start 0x8000.
    if (fy == 128 && info->xstep == 0x20000 && ((u >> 8) & 255) == 128)
    {
        // An exact halving: every weight is 128, so each step is (a + b) >> 1, which is
        // (a & b) + ((a ^ b) >> 1) per byte. Four outputs from eight pixels of each row.
        const __m128i low7 = _mm_set1_epi8(0x7F);
        // This mean rounds down, as the formula does: 1 and 2 give 1, where _mm_avg_epu8 would
        // give 2. The shift works on 16-bit lanes, so low7 clears the bit that falls from the
        // upper byte into the lower one.
        auto mean = [low7](__m128i a, __m128i b)
        { return _mm_add_epi8(_mm_and_si128(a, b), _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), low7)); };
        auto across = [mean](const uint8_t* p)
        {
            // The shuffle 0xD8 reorders four pixels from 0 1 2 3 to 0 2 1 3, which puts the even
            // ones in the low half and the odd ones in the high half.
            const __m128i x = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 0xD8);
            const __m128i y = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), 0xD8);
            return mean(_mm_unpacklo_epi64(x, y), _mm_unpackhi_epi64(x, y)); // pixels 0 2 4 6 with 1 3 5 7
        };
        const uint8_t* top = info->source + (u >> 16) * 4;
        const uint8_t* bottom = info->source2 + (u >> 16) * 4;
        uint32_t k = 0;
        for (; k + 4 <= info->count; k += 4, top += 32, bottom += 32, out += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), mean(across(top), across(bottom)));
        // Up to three outputs remain. They average across first and then down, truncating each
        // time like the vector loop, so a pixel's value does not depend on which loop wrote it.
        for (; k < info->count; ++k, top += 8, bottom += 8, out += 4)
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((((top[c] + top[c + 4]) >> 1) + ((bottom[c] + bottom[c + 4]) >> 1)) >> 1);
        return;
    }
    // Each 32-bit lane holds two 16-bit weights, the low one for the first value of a pair and the
    // high one for the second, in the order in which the lanes below are interleaved.
    const __m128i wy = _mm_set1_epi32(static_cast<int>(fy << 16 | (256 - fy)));
    auto pairs = [zero](const uint8_t* p)
    {
        // Exactly 8 bytes are loaded, pixels i and i + 1, so nothing beyond the second pixel is
        // touched.
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, _mm_srli_si128(two, 4)), zero);
    };
    for (uint32_t k = 0; k < info->count; ++k, u += info->xstep, out += 4)
    {
        const uint32_t i = u >> 16, fx = (u >> 8) & 255;
        const __m128i wx = _mm_set1_epi32(static_cast<int>(fx << 16 | (256 - fx)));
        // The multiply-add yields a * (256 - fx) + b * fx for each channel in a 32-bit lane.
        // Weights reach 256 and values 255, both within the signed 16-bit inputs the instruction
        // takes.
        const __m128i top = _mm_srli_epi32(_mm_madd_epi16(pairs(info->source + i * 4), wx), 8);
        const __m128i bottom = _mm_srli_epi32(_mm_madd_epi16(pairs(info->source2 + i * 4), wx), 8);
        // After the shift the values are at most 255, so the signed saturation of this pack, and
        // of the two packs below, does not alter them.
        const __m128i rows = _mm_packs_epi32(top, bottom); // top channels, then bottom ones
        // Pairs each top channel with the bottom channel of the same index, so that one
        // multiply-add with wy performs the vertical blend.
        const __m128i vertical = _mm_unpacklo_epi16(rows, _mm_unpackhi_epi64(rows, rows));
        const __m128i blended = _mm_srli_epi32(_mm_madd_epi16(vertical, wy), 8);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(blended, zero), zero);
        const uint32_t result = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(out, &result, 4);
    }
#else
    for (uint32_t k = 0; k < info->count; ++k, u += info->xstep, out += 4)
    {
        const uint32_t i = u >> 16, fx = (u >> 8) & 255;
        uint32_t a[2], b[2];
        std::memcpy(a, info->source + i * 4, 8);
        std::memcpy(b, info->source2 + i * 4, 8);
        const uint64_t top = Blend(SpreadLanes(a[0]), SpreadLanes(a[1]), fx);
        const uint64_t bottom = Blend(SpreadLanes(b[0]), SpreadLanes(b[1]), fx);
        const uint32_t result = PackLanes(Blend(top, bottom, fy));
        std::memcpy(out, &result, 4);
    }
#endif
}

// Packed 16-bit layouts: fields of the given widths, weights of `weightBits` bits.
template<int WeightBits, uint32_t M0, uint32_t M1, uint32_t M2, uint32_t M3>
void inner_stretch_packed16_bilinear(const InnerInfo* info)
{
    constexpr uint32_t kOne = 1u << WeightBits;
    constexpr uint32_t kMasks[4] = {M0, M1, M2, M3};
    // The fraction is reduced to WeightBits bits, so the weights of a pair add up to kOne. With 5
    // bits, a fraction of 0x8000 becomes 16 of 32, an even mix.
    const uint32_t fy = info->yfraction >> (16 - WeightBits);
    uint8_t* out = info->destination;
    uint32_t u = info->xstart;
    for (uint32_t k = 0; k < info->count; ++k, u += info->xstep, out += 2)
    {
        const uint32_t i = u >> 16, fx = (u >> (16 - WeightBits)) & (kOne - 1);
        const uint32_t a0 = LoadPixel(info->source + i * 2, 2), a1 = LoadPixel(info->source + i * 2 + 2, 2);
        const uint32_t b0 = LoadPixel(info->source2 + i * 2, 2), b1 = LoadPixel(info->source2 + i * 2 + 2, 2);
        uint32_t result = 0;
        for (uint32_t mask : kMasks)
        {
            // A layout with three fields passes 0 as its last mask, which has no field to blend.
            if (mask == 0)
                continue;
            const int shift = LowestBit(mask);
            const uint32_t top = (((a0 & mask) >> shift) * (kOne - fx) + ((a1 & mask) >> shift) * fx) >> WeightBits;
            const uint32_t bottom = (((b0 & mask) >> shift) * (kOne - fx) + ((b1 & mask) >> shift) * fx) >> WeightBits;
            result |= (((top * (kOne - fy) + bottom * fy) >> WeightBits) << shift) & mask;
        }
        StorePixel(out, result, 2);
    }
}

const InnerFunc inner_stretch_rgb565_bilinear = &inner_stretch_packed16_bilinear<5, 0xF800, 0x07E0, 0x001F, 0>;
// It serves RGBA4444 as well: the four nibbles are blended independently with the same weights, so
// which channel a nibble holds makes no difference.
const InnerFunc inner_stretch_argb4444_bilinear = &inner_stretch_packed16_bilinear<4, 0xF000, 0x0F00, 0x00F0, 0x000F>;

InnerFunc BilinearKernel(TextureFormat format)
{
    switch (static_cast<int>(format))
    {
    case kTexFormatAlpha8:
        return inner_stretch_i8_bilinear;
    case kTexFormatRGB565:
        return inner_stretch_rgb565_bilinear;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return inner_stretch_rgb888_bilinear;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return inner_stretch_argb4444_bilinear;
    case kTexFormatARGB32:
    case kTexFormatABGR8888:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32:
        return inner_stretch_argb8888_bilinear;
    default:
        return nullptr;
    }
}

// Indexed by bytes per pixel minus 1. Point sampling moves whole pixels, so only their size
// matters and not their channels.
const InnerFunc kPointKernels[4] = {&inner_stretch<1>, &inner_stretch<2>, &inner_stretch<3>, &inner_stretch<4>};

// Scratch rows for one blit, one allocation.
struct ScratchRows
{
    std::unique_ptr<uint8_t[]> storage;
    uint8_t* Row(int index, size_t rowBytes) const { return storage.get() + static_cast<size_t>(index) * rowBytes; }
};

// The largest side shifted by 16 is 0xFFFF0000, which still fits an unsigned 32-bit position;
// 65536 would wrap to 0.
constexpr int kMaxScaledSide = 65535; // 16.16 positions

void LogRefusedFormat(TextureFormat source, TextureFormat destination)
{
    ErrorString(
        Format("Cannot blit between texture formats %d and %d", static_cast<int>(source), static_cast<int>(destination))
            .c_str());
}
} // namespace

// ---- BlitterRemapAny ----

BlitterRemapAny::BlitterRemapAny(BlitterRemapAny&& other) noexcept
{
    *this = std::move(other);
}

BlitterRemapAny& BlitterRemapAny::operator=(BlitterRemapAny&& other) noexcept
{
    // Self-assignment has to be skipped, since the buffer is freed before the other object's
    // pointer is read.
    if (this != &other)
    {
        delete[] m_Scratch;
        m_TwoStep = other.m_TwoStep;
        m_First = other.m_First;
        m_Second = other.m_Second;
        // Ownership of the buffer moves with the pointer. The other blitter keeps its functions
        // but holds null and capacity 0, so it neither frees this buffer nor writes to it, and
        // allocates its own if used again.
        m_Scratch = std::exchange(other.m_Scratch, nullptr);
        m_Capacity = std::exchange(other.m_Capacity, 0);
        m_IntermediateBytes = other.m_IntermediateBytes;
    }
    return *this;
}

BlitterRemapAny::~BlitterRemapAny()
{
    delete[] m_Scratch;
}

void BlitterRemapAny::EnsureBuffer(uint32_t count)
{
    if (m_Capacity >= count && m_Scratch != nullptr)
        return;
    delete[] m_Scratch;
    // The capacity counts pixels, and the buffer holds one pixel more. As it is kept for later
    // calls, the rows of one image, all of the same width, cause a single allocation.
    m_Scratch = new uint8_t[(static_cast<size_t>(count) + 1) * m_IntermediateBytes];
    m_Capacity = count;
}

void BlitterRemapAny::Blit(const InnerInfo* info)
{
    if (!m_TwoStep)
    {
        m_First(info);
        return;
    }
    EnsureBuffer(info->count);
    // The copy keeps the count and the other fields; only the ends are redirected, first from
    // source to scratch and then from scratch to destination. The caller's info is left unchanged.
    InnerInfo step = *info;
    step.destination = m_Scratch;
    m_First(&step);
    step.destination = info->destination;
    step.source = m_Scratch;
    m_Second(&step);
}

// ---- Look-ups ----

bool IsIntegerBlitFormat(TextureFormat format)
{
    return IntegerLayoutIndex(format) >= 0;
}

bool IsFloatBlitFormat(TextureFormat format)
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format);
}

InnerFunc GetIntegerBlitter(TextureFormat source, TextureFormat destination, int blitMode)
{
    if (blitMode == 1)
    {
        // The point kernel depends on the source's pixel size alone, so the caller must pass a
        // destination of the same format. Pixels larger than 4 bytes have no kernel and give null.
        const int bytes = GetBytesFromTextureFormat(source);
        return bytes >= 1 && bytes <= 4 ? kPointKernels[bytes - 1] : nullptr;
    }
    const int s = IntegerLayoutIndex(source), d = IntegerLayoutIndex(destination);
    if (s < 0 || d < 0)
        return nullptr;
    if (blitMode == 0)
        return kRemapTable[s][d];
    // Bilinear kernels also work within one format; BlitImage does any conversion before or after
    // them.
    if (blitMode == 2)
        return BilinearKernel(source);
    return nullptr;
}

BlitterRemapAny CreateRemapAnyBlitter(TextureFormat source, TextureFormat destination)
{
    const int s = IntegerLayoutIndex(source), d = IntegerLayoutIndex(destination);
    if (s < 0 || d < 0)
        return BlitterRemapAny();
    if (InnerFunc direct = kRemapTable[s][d])
        return BlitterRemapAny(direct, nullptr, 4);
    // The intermediate format has 8 bits in each of the four channels, so the first step loses
    // nothing from the narrower layouts. RGB565 to RGBA32, for example, goes through it because
    // that table entry is empty.
    return BlitterRemapAny(kRemapTable[s][kARGB32Index], kRemapTable[kARGB32Index][d], 4);
}

void BlitCopyWithBlitter(const ImageReference& destination, const ImageReference& source, BlitterRemapAny& blitter)
{
    if (!blitter.IsValid())
        return;
    // Only the part common to both images is converted, starting at row 0 and column 0; the rest
    // of a larger destination keeps its pixels.
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int height = std::min(source.GetHeight(), destination.GetHeight());
    if (width <= 0)
        return;
    for (int y = 0; y < height; ++y)
    {
        const InnerInfo info = {
            destination.GetRowPtr(y), source.GetRowPtr(y), nullptr, static_cast<uint32_t>(width), 0, 0, 0};
        blitter.Blit(&info);
    }
}

void GetBilinearStep(int sourceSize, int destinationSize, uint32_t& start, uint32_t& step)
{
    const uint32_t s = static_cast<uint32_t>(sourceSize) << 16;
    if (destinationSize >= sourceSize)
    {
        // Enlarging maps the first and last outputs to the first and last source pixels: 2 to 4
        // gives step 0x10000 / 3 = 21845, and the fourth sample lands on 65535, just short of
        // pixel 1. The max avoids a division by zero for a single output.
        step = (s - 0x10000u) / static_cast<uint32_t>(std::max(destinationSize - 1, 1));
        start = 0;
    }
    else
    {
        step = s / static_cast<uint32_t>(destinationSize);
        // Shrinking samples at the centre of each output's span, less half a pixel because whole
        // positions stand for pixel centres. The step is at least 0x10000 here, so the subtraction
        // cannot wrap.
        start = (step >> 1) - 0x8000u;
    }
}

void RunStretchRow(InnerFunc kernel, const InnerInfo& info, int sourceWidth, int pixelBytes)
{
    // Output pixels that sample the last source pixel would read one past it (with weight 0);
    // they take the last pixel from a two-pixel copy instead.
    const uint32_t last = static_cast<uint32_t>(sourceWidth - 1) << 16;
    uint32_t safe = info.count;
    // Positions rise along the row, so the affected outputs are at its end. For 3 pixels to 3 the
    // positions are 0, 1 and 2 and the last output is split off; with a source one pixel wide all
    // outputs are.
    while (safe > 0 && info.xstart + (safe - 1) * info.xstep >= last)
        --safe;
    if (safe > 0)
    {
        InnerInfo head = info;
        head.count = safe;
        kernel(&head);
    }
    if (safe == info.count)
        return;
    // Each array holds the last pixel twice, so the kernel can read its right-hand neighbour and
    // find the same value there.
    uint8_t edgeA[32], edgeB[32];
    std::memcpy(edgeA, info.source + static_cast<size_t>(sourceWidth - 1) * pixelBytes, pixelBytes);
    std::memcpy(edgeA + pixelBytes, edgeA, pixelBytes);
    std::memcpy(edgeB, info.source2 + static_cast<size_t>(sourceWidth - 1) * pixelBytes, pixelBytes);
    std::memcpy(edgeB + pixelBytes, edgeB, pixelBytes);
    // A start and step of 0 make every remaining output sample the start of the edge copy. The
    // vertical fraction is passed on, so these pixels still blend between the two rows.
    const InnerInfo tail = {info.destination + static_cast<size_t>(safe) * pixelBytes,
                            edgeA,
                            edgeB,
                            info.count - safe,
                            0,
                            0,
                            info.yfraction};
    kernel(&tail);
}

// ---- Blits ----

bool BlitImage(const ImageReference& source, const ImageReference& destination, int blitMode)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const int sw = source.GetWidth(), sh = source.GetHeight(), dw = destination.GetWidth(),
              dh = destination.GetHeight();
    // An empty or invalid image counts as success with nothing to do; false is left for format
    // pairs and sizes that are refused.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !source.IsValid() || !destination.IsValid())
        return true;
    if (!CanBlitTextureFormat(sf) || !CanBlitTextureFormat(df))
    {
        LogRefusedFormat(sf, df);
        return false;
    }
    // Mode 0 never scales: images of different sizes are then copied or converted over their
    // common part only.
    const bool scaling = (sw != dw || sh != dh) && (blitMode == 1 || blitMode == 2);
    if (!scaling && blitMode > 2)
        return true;
    if (scaling && std::max(std::max(sw, sh), std::max(dw, dh)) > kMaxScaledSide)
    {
        ErrorString("Cannot scale images wider or taller than 65535 pixels");
        return false;
    }

    if (sf == df && !scaling)
    {
        const size_t bytes = static_cast<size_t>(std::min(sw, dw)) * GetBytesFromTextureFormat(sf);
        const int rows = std::min(sh, dh);
        for (int y = 0; y < rows; ++y)
            std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), bytes);
        return true;
    }
    // Must come before the integer paths, whose tables have no entry for half or float formats.
    if (IsFloatBlitFormat(sf) || IsFloatBlitFormat(df))
    {
        BlitImageFloat(source, destination, blitMode);
        return true;
    }
    if (!scaling)
    {
        BlitterRemapAny blitter = CreateRemapAnyBlitter(sf, df);
        BlitCopyWithBlitter(destination, source, blitter);
        return true;
    }

    // Scaling: the work format is the one the kernel runs in.
    TextureFormat work = sf;
    if (sf != df)
    {
        if (blitMode == 1)
            work = sw > dw ? sf : df;
        else
        {
            static const TextureFormat kOrder[] = {
                kTexFormatARGB32, kTexFormatABGR8888, kTexFormatBGRA32,   kTexFormatRGBA32,   kTexFormatRGB24,
                kTexFormatBGR24,  kTexFormatRGB565,   kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatAlpha8};
            // The first listed format that is one of the two wins, so blending runs in the one
            // with more bits per channel. From RGB565 to ARGB32 the source rows are widened before
            // they are blended, which keeps the in-between values that 5 or 6 bits would lose.
            for (TextureFormat f : kOrder)
                if (f == sf || f == df)
                {
                    work = f;
                    break;
                }
        }
    }
    InnerFunc kernel = GetIntegerBlitter(work, work, blitMode);
    if (kernel == nullptr)
    {
        work = kTexFormatARGB32;
        kernel = GetIntegerBlitter(work, work, blitMode);
    }
    const bool convertSource = work != sf;
    const bool convertOutput = work != df;
    BlitterRemapAny remapSource, remapOutput;
    if (convertSource)
        remapSource = CreateRemapAnyBlitter(sf, work);
    if (convertOutput)
        remapOutput = CreateRemapAnyBlitter(work, df);

    uint32_t xstart, xstep, ystart, ystep;
    if (blitMode == 1)
    {
        xstep = static_cast<uint32_t>((static_cast<int64_t>(sw) << 16) / dw);
        // Half a step puts each sample at the centre of its output pixel: 4 to 2 gives positions
        // 1.0 and 3.0. As the step is rounded down, the last sample stays below sw, so the point
        // kernel needs no edge handling.
        xstart = xstep >> 1;
        ystep = static_cast<uint32_t>((static_cast<int64_t>(sh) << 16) / dh);
        ystart = ystep >> 1;
    }
    else
    {
        GetBilinearStep(sw, dw, xstart, xstep);
        GetBilinearStep(sh, dh, ystart, ystep);
    }

    const int workBytes = GetBytesFromTextureFormat(work);
    const int rowPixels = std::max(convertSource ? sw : 0, convertOutput ? dw : 0) + 1;
    const size_t scratchRowBytes = static_cast<size_t>(rowPixels) * workBytes;
    // Bilinear needs two converted source rows at once and point sampling one. The output row, if
    // there is one, follows them in the same allocation.
    const int sourceRows = convertSource ? (blitMode == 2 ? 2 : 1) : 0;
    const int rows = sourceRows + (convertOutput ? 1 : 0);
    ScratchRows scratch;
    if (rows > 0)
        scratch.storage.reset(new uint8_t[scratchRowBytes * rows]);
    uint8_t* bufferA = sourceRows > 0 ? scratch.Row(0, scratchRowBytes) : nullptr;
    uint8_t* bufferB = sourceRows > 1 ? scratch.Row(1, scratchRowBytes) : bufferA;
    uint8_t* outputRow = convertOutput ? scratch.Row(sourceRows, scratchRowBytes) : nullptr;
    // The source rows now held in the two buffers; -1 matches no row, so the first pass converts.
    int heldA = -1, heldB = -1;

    auto convertRow = [&](int row, uint8_t* into)
    {
        const InnerInfo info = {into, source.GetRowPtr(row), nullptr, static_cast<uint32_t>(sw), 0, 0, 0};
        remapSource.Blit(&info);
    };

    uint32_t y = ystart;
    for (int row = 0; row < dh; ++row, y += ystep)
    {
        const int ia = std::min(static_cast<int>(y >> 16), sh - 1);
        // The row below the last one is the last one itself, so the vertical blend at the bottom
        // edge mixes equal values.
        const int ib = ia + 1 >= sh ? ia : ia + 1;
        const uint8_t* rowA;
        const uint8_t* rowB;
        if (!convertSource)
        {
            rowA = source.GetRowPtr(ia);
            rowB = source.GetRowPtr(ib);
        }
        else
        {
            if (heldA != ia)
            {
                // When the sampling moves down by one row, the former lower row becomes the upper
                // one. After rows 0 and 1, the pair 1 and 2 swaps the buffers and converts row 2
                // only; while enlarging, both rows are often still held.
                if (heldB == ia && blitMode == 2)
                {
                    std::swap(bufferA, bufferB);
                    std::swap(heldA, heldB);
                }
                else
                {
                    convertRow(ia, bufferA);
                    heldA = ia;
                }
            }
            if (blitMode == 2 && heldB != ib)
            {
                convertRow(ib, bufferB);
                heldB = ib;
            }
            rowA = bufferA;
            rowB = blitMode == 2 ? bufferB : bufferA;
        }
        uint8_t* out = convertOutput ? outputRow : destination.GetRowPtr(row);
        const InnerInfo info = {out, rowA, rowB, static_cast<uint32_t>(dw), xstart, xstep, y & 0xFFFF};
        // Only the bilinear kernel reads the pixel to the right, so only it goes through the edge
        // handling.
        if (blitMode == 2)
            RunStretchRow(kernel, info, sw, workBytes);
        else
            kernel(&info);
        if (convertOutput)
        {
            const InnerInfo outInfo = {
                destination.GetRowPtr(row), outputRow, nullptr, static_cast<uint32_t>(dw), 0, 0, 0};
            remapOutput.Blit(&outInfo);
        }
    }
    return true;
}

void BlitImage(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    if (!source.IsValid() || !destination.IsValid())
        return;
    // The destination rectangle clamped to the source placed at (x, y).
    const int left = std::max(0, x), top = std::max(0, y);
    // The sum is made in 64 bits, as x plus the width could overflow an int. With x = -5, a source
    // 20 wide and a destination 10 wide, left is 0 and right is min(10, 15) = 10.
    const int right = static_cast<int>(std::min<int64_t>(destination.GetWidth(), int64_t(x) + source.GetWidth()));
    const int bottom = static_cast<int>(std::min<int64_t>(destination.GetHeight(), int64_t(y) + source.GetHeight()));
    const int width = std::max(right - left, 0), height = std::max(bottom - top, 0);
    if (width == 0 || height == 0)
        return;
    // A negative x or y skips that many source columns or rows: for x = -5 the source is read from
    // column 5 on.
    const ImageReference from = source.ClipImage(left - x, top - y, width, height);
    const ImageReference to = destination.ClipImage(left, top, width, height);
    BlitImage(from, to, 0);
}

void ClearImage(const ImageReference& image, const ColorRGBA32& color, int clearMode)
{
    if (!image.IsValid())
        return;
    const TextureFormat format = image.GetFormat();
    if (IsFloatBlitFormat(format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const int index = IntegerLayoutIndex(format);
    if (index < 0)
    {
        LogRefusedFormat(format, format);
        return;
    }
    const IntegerLayout& layout = kIntegerLayouts[index];
    const uint8_t channels[4] = {color.a, color.r, color.g, color.b};
    uint32_t mask = 0, value = 0;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t m = layout.mask[c];
        if (m == 0)
            continue;
        // Bit 1 of clearMode selects alpha and bit 0 the three colours. Bits of unselected
        // channels stay out of the mask, so the loop below keeps them as they are in the image.
        const bool selected = c == kA ? (clearMode & 2) != 0 : (clearMode & 1) != 0;
        if (selected)
            mask |= m;
        // The channel's top bit lands on the mask's top bit.
        const int top = 31 - __builtin_clz(m);
        // For red in RGB565 top is 15, so 255 becomes 0xFF00 and the mask cuts it to 0xF800. For
        // blue top is 4, so 200 is shifted right by 3 to 25.
        const uint32_t moved = top >= 7 ? static_cast<uint32_t>(channels[c]) << (top - 7)
                                        : static_cast<uint32_t>(channels[c]) >> (7 - top);
        value |= moved & m;
    }
    const int bytes = layout.bytes;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* p = image.GetRowPtr(y);
        // Each pixel is read back and merged even if the mask covers it all, which lets one loop
        // serve every clear mode and pixel size.
        for (int x = 0; x < image.GetWidth(); ++x, p += bytes)
            StorePixel(p, (value & mask) | (LoadPixel(p, bytes) & ~mask), bytes);
    }
}

void FlipImageY(const ImageReference& image)
{
    if (!image.IsValid() || image.GetWidth() == 0 || image.GetHeight() == 0)
        return;
    // Rows are swapped as raw bytes: every unit size gives the same bytes.
    const size_t bytes = static_cast<size_t>(image.GetWidth()) * GetBytesFromTextureFormat(image.GetFormat());
    // The two rows meet in the middle, so with an odd height the centre row stays put and no row
    // is ever swapped with itself.
    for (int top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.GetRowPtr(top), image.GetRowPtr(top) + bytes, image.GetRowPtr(bottom));
}
} // namespace prcore

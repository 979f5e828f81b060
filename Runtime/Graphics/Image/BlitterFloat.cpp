// Blits with a half or float side: conversions between the float layouts, across the
// integer/float border (always through ARGB32), and a float bilinear filter.
#include "Runtime/Graphics/Image/Blitter.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ProcessorFeatures.h"

#include <Imath/half.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The F16C and AVX2 code is compiled through per-function target attributes, so the rest of the
// file keeps the baseline instruction set and the choice between paths is made at run time.
#define PRCORE_F16C_AT_RUNTIME 1
#include <immintrin.h>
#endif

namespace prcore
{
namespace
{
// Slightly above 1/255 as a float, yet 255 * k255 still rounds to exactly 1.0f, so a full byte
// becomes a full channel.
constexpr float k255 = 1.0f / 255.0f; // 0x3B808081

// Memory layout of one pixel. The position in channel is the logical channel and the value is
// where it is stored: ARGBFloat has {1, 2, 3, 0}, so R is the second float and A the first.
struct FloatLayout
{
    TextureFormat format;
    bool half;
    int components;
    int channel[4]; // component of R, G, B, A; -1 when absent
};

// The position of a row here is the S or D argument of the remap templates and the index into
// kTables, so order matters only in that all three share it.
constexpr FloatLayout kFloatLayouts[] = {
    {kTexFormatRFloat, false, 1, {0, -1, -1, -1}}, {kTexFormatRGFloat, false, 2, {0, 1, -1, -1}},
    {kTexFormatRGBFloat, false, 3, {0, 1, 2, -1}}, {kTexFormatRGBAFloat, false, 4, {0, 1, 2, 3}},
    {kTexFormatARGBFloat, false, 4, {1, 2, 3, 0}}, {kTexFormatRHalf, true, 1, {0, -1, -1, -1}},
    {kTexFormatRGHalf, true, 2, {0, 1, -1, -1}},   {kTexFormatRGBAHalf, true, 4, {0, 1, 2, 3}},
};
// Must equal the number of rows above: the search, the table sizes and the template expansion all
// run up to it.
constexpr int kFloatLayoutCount = 8;

// Gives -1 for a layout that is not listed. GetFloatBlitter checks for that; BlitIntegerToFloat
// and BlitFloatToInteger index with the result directly, so their float side must be a listed
// format.
int FloatLayoutIndex(TextureFormat format)
{
    for (int i = 0; i < kFloatLayoutCount; ++i)
        if (kFloatLayouts[i].format == format)
            return i;
    return -1;
}

// Goes through memcpy because p is a plain byte pointer, which promises neither alignment nor a
// float or uint16_t object behind it.
inline float LoadComponent(const uint8_t* p, bool half, int index)
{
    if (half)
    {
        uint16_t h;
        std::memcpy(&h, p + index * 2, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, p + index * 4, 4);
    return f;
}

// A half is rounded by FloatToHalfRounded, which also turns -0 into 0x0000; a float is stored with
// its bits unchanged.
inline void StoreComponent(uint8_t* p, bool half, int index, float value)
{
    if (half)
    {
        const uint16_t h = FloatToHalfRounded(value);
        std::memcpy(p + index * 2, &h, 2);
        return;
    }
    std::memcpy(p + index * 4, &value, 4);
}

inline uint8_t QuantizeByte(float v)
{
    // Written as a negated comparison because NaN fails every ordered test; v < 0.0f would let it
    // through to the integer cast, which is undefined for NaN.
    if (!(v >= 0.0f))
        return 0; // also NaN
    if (v > 1.0f)
        return 255;
    // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
    // 255.5, cut to 255. The two tests above keep the cast within 0 to 255.
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

// The one-value rules over values [from, to) of a row.
void WidenOneByOne(const uint8_t* in, uint8_t* out, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
    {
        uint16_t h;
        std::memcpy(&h, in + i * 2, 2);
        const float f = HalfToFloat(h);
        std::memcpy(out + i * 4, &f, 4);
    }
}

// Positions count single values, not pixels or bytes. An empty range writes nothing, so callers
// can pass whatever is left after their groups of eight, even if that is nothing.
void NarrowOneByOne(const uint8_t* in, uint8_t* out, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
    {
        float f;
        std::memcpy(&f, in + i * 4, 4);
        const uint16_t h = FloatToHalfRounded(f);
        std::memcpy(out + i * 2, &h, 2);
    }
}

#if defined(PRCORE_F16C_AT_RUNTIME)
// Relaxed access is enough: the flag guards no other data, and a thread that still sees the old
// value merely takes the other path to the same bits.
std::atomic<bool> g_HardwareHalvesAllowed{true};

bool HasF16C()
{
    return ProcessorFeatures::HasF16C() && g_HardwareHalvesAllowed.load(std::memory_order_relaxed);
}

bool HasAvx2()
{
    // Narrowing needs both features, since it combines 256-bit integer compares with the F16C
    // conversion. Going through HasF16C also lets the one switch turn off both directions.
    return ProcessorFeatures::HasAvx2() && HasF16C();
}

// The processor's conversions, in groups of eight, where they give the same bits as the
// rules here: widening of groups without infinities or NaNs (the hardware quiets signalling
// NaNs), narrowing of groups of normal halves without exact ties (the hardware rounds ties
// to even). Other groups take the one-value rules. Returns how many values were written.
__attribute__((target("avx,f16c"))) size_t HalvesToFloatsF16C(const uint8_t* in, uint8_t* out, size_t count)
{
    size_t i = 0;
    const __m128i exponentMask = _mm_set1_epi16(0x7C00);
    for (; i + 8 <= count; i += 8)
    {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 2));
        // A lane compares equal when its exponent bits are all ones, meaning infinity or NaN. One
        // such lane sends the whole group of eight to the one-value rule.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(h, exponentMask), exponentMask)) != 0)
        {
            WidenOneByOne(in, out, i, i + 8);
            continue;
        }
        _mm256_storeu_ps(reinterpret_cast<float*>(out + i * 4), _mm256_cvtph_ps(h));
    }
    // The result is count rounded down to a multiple of eight: for 19 values it is 16, and the
    // caller finishes the last three.
    return i;
}

__attribute__((target("avx2,f16c"))) size_t FloatsToHalvesF16C(const uint8_t* in, uint8_t* out, size_t count)
{
    size_t i = 0;
    // Normal halves come from the magnitudes [2^-14, 2^16).
    const __m256i magnitudeMask = _mm256_set1_epi32(0x7FFFFFFF);
    const __m256i belowNormal = _mm256_set1_epi32(0x387FFFFF);
    // Signed compares work here because the sign bit has been masked off. Infinities and NaNs have
    // larger bit patterns than this limit, so they count as special too.
    const __m256i lastNormal = _mm256_set1_epi32(0x477FFFFF);
    const __m256i droppedBits = _mm256_set1_epi32(0x1FFF);
    // Narrowing drops 13 mantissa bits, and a tie is exactly half of the last kept unit. For
    // 0x3F801000 ties-to-even would give 0x3C00, while the rule here gives 0x3C01.
    const __m256i tie = _mm256_set1_epi32(0x1000);
    for (; i + 8 <= count; i += 8)
    {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 4));
        const __m256i magnitude = _mm256_and_si256(x, magnitudeMask);
        // Out of the range or an exact tie (hardware ties go to even): the one-value rule.
        const __m256i special = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(belowNormal, magnitude), _mm256_cmpgt_epi32(magnitude, lastNormal)),
            _mm256_cmpeq_epi32(_mm256_and_si256(x, droppedBits), tie));
        // Zeros are special as well, which matters for -0: the hardware would return 0x8000, but
        // FloatToHalfRounded returns 0.
        if (!_mm256_testz_si256(special, special))
        {
            NarrowOneByOne(in, out, i, i + 8);
            continue;
        }
        // The rounding mode comes from the immediate operand, so the thread's current
        // floating-point rounding mode has no influence.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 2),
                         _mm256_cvtps_ph(_mm256_castsi256_ps(x), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    }
    return i;
}
#endif

// Whole rows of values when both layouts keep the same channels in the same order.
void HalvesToFloats(const uint8_t* in, uint8_t* out, size_t count)
{
    // i carries the progress through up to three stages: hardware groups, SSE2 groups, then single
    // values. After the hardware stage fewer than eight values remain, so the SSE2 loop does not
    // run.
    size_t i = 0;
#if defined(PRCORE_F16C_AT_RUNTIME)
    if (HasF16C())
        i = HalvesToFloatsF16C(in, out, count);
#endif
#if defined(__SSE2__)
    // Exact, and without subnormal arithmetic: the exponent is rebased by an integer add,
    // half subnormals become normal floats through one exact subtraction of 2^-14, and
    // infinities and NaNs get the all-ones exponent back with their payload untouched.
    const __m128i zero = _mm_setzero_si128();
    const __m128i magnitudeMask = _mm_set1_epi32(0x7FFF);
    const __m128i exponentMask = _mm_set1_epi32(0x7C00 << 13);
    // Difference of the exponent biases, 112, placed in the float's exponent field. For the half
    // 0x3C00, 0x07800000 + 0x38000000 = 0x3F800000, which is 1.0f.
    const __m128i rebase = _mm_set1_epi32((127 - 15) << 23);
    const __m128i oneExponent = _mm_set1_epi32(1 << 23);
    const __m128 subnormalBias = _mm_castsi128_ps(_mm_set1_epi32(113 << 23));
    const auto widen = [&](__m128i h)
    {
        // Shifting by 13 lines up the 10-bit half mantissa with the top of the 23-bit float
        // mantissa and the exponent with the float's exponent field. The sign is removed first and
        // put back at the end.
        const __m128i shifted = _mm_slli_epi32(_mm_and_si128(h, magnitudeMask), 13);
        const __m128i exponent = _mm_and_si128(shifted, exponentMask);
        const __m128i infNaN = _mm_cmpeq_epi32(exponent, exponentMask);
        const __m128i subnormal = _mm_cmpeq_epi32(exponent, zero);
        __m128i bits = _mm_add_epi32(shifted, rebase);
        // Infinities and NaNs need the rebase twice: 0x0F800000 + 2 * 0x38000000 = 0x7F800000.
        bits = _mm_add_epi32(bits, _mm_and_si128(infNaN, rebase));
        // Computed for all lanes but selected below only for zero exponents. For the half 0x0001
        // the sum is 0x38802000, or 2^-14 * (1 + 2^-10); subtracting 2^-14 leaves 2^-24, the right
        // value. A zero half ends as 0.
        const __m128 small = _mm_sub_ps(_mm_castsi128_ps(_mm_add_epi32(bits, oneExponent)), subnormalBias);
        bits = _mm_or_si128(_mm_and_si128(subnormal, _mm_castps_si128(small)), _mm_andnot_si128(subnormal, bits));
        // Relies on the upper 16 bits of each lane being zero, which the unpacking with zero
        // provides; the shift by 15 then leaves just the sign bit.
        return _mm_or_si128(bits, _mm_slli_epi32(_mm_srli_epi32(h, 15), 31));
    };
    for (; i + 8 <= count; i += 8)
    {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), widen(_mm_unpacklo_epi16(h, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4 + 16), widen(_mm_unpackhi_epi16(h, zero)));
    }
#endif
    WidenOneByOne(in, out, i, count);
}

void FloatsToHalves(const uint8_t* in, uint8_t* out, size_t count)
{
    // Same staging as in HalvesToFloats, but the hardware stage requires AVX2. With F16C alone,
    // narrowing uses the SSE2 groups.
    size_t i = 0;
#if defined(PRCORE_F16C_AT_RUNTIME)
    if (HasAvx2())
        i = FloatsToHalvesF16C(in, out, count);
#endif
#if defined(__SSE2__)
    // Eight at once when all eight are normal halves; any other group takes the scalar rule.
    const __m128i exponentMask = _mm_set1_epi32(0xFF);
    const __m128i rebase = _mm_set1_epi32(127 - 15);
    const __m128i maxExponent = _mm_set1_epi32(31);
    const __m128i mantissaMask = _mm_set1_epi32(0x007FFFFF);
    const __m128i half = _mm_set1_epi32(0x1000);
    const __m128i signMask = _mm_set1_epi32(0x8000);
    // Yields the exponent the half would have: 1.0f has 127, so 127 - 112 = 15. Zeros and values
    // too small for a normal half come out at 0 or below.
    const auto exponentOf = [&](__m128i x)
    { return _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(x, 23), exponentMask), rebase); };
    // Accepts 1 to 30, the exponents of normal halves; 0 stands for zeros and subnormals and 31
    // for infinities and NaNs.
    const auto normalIn = [&](__m128i e)
    { return _mm_and_si128(_mm_cmpgt_epi32(e, _mm_setzero_si128()), _mm_cmplt_epi32(e, maxExponent)); };
    const auto narrow = [&](__m128i x, __m128i e)
    {
        const __m128i sign = _mm_and_si128(_mm_srli_epi32(x, 16), signMask);
        const __m128i mantissa = _mm_srli_epi32(_mm_add_epi32(_mm_and_si128(x, mantissaMask), half), 13);
        // The mantissa must be added, not ORed, because rounding can carry out of its 10 bits. For
        // 0x3FFFF000 it becomes 0x400, and 0x3C00 + 0x400 = 0x4000, which is 2.0.
        const __m128i h = _mm_add_epi32(_mm_or_si128(sign, _mm_slli_epi32(e, 10)), mantissa);
        // Sign-extended from 16 bits, so the saturating pack keeps every bit.
        return _mm_srai_epi32(_mm_slli_epi32(h, 16), 16);
    };
    for (; i + 8 <= count; i += 8)
    {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4 + 16));
        const __m128i e0 = exponentOf(x0), e1 = exponentOf(x1);
        // The mask is 0xFFFF only if all eight lanes are in range, so a single zero, subnormal,
        // overflow or NaN moves the whole group to the one-value rule.
        if (_mm_movemask_epi8(_mm_and_si128(normalIn(e0), normalIn(e1))) != 0xFFFF)
        {
            NarrowOneByOne(in, out, i, i + 8);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 2), _mm_packs_epi32(narrow(x0, e0), narrow(x1, e1)));
    }
#endif
    // Handles the last zero to seven values, or the whole row in a build without SSE2.
    NarrowOneByOne(in, out, i, count);
}

// Deliberately leaves the value width out: RGBAFloat and RGBAHalf match, while RGBAFloat and
// ARGBFloat differ despite their equal component counts.
constexpr bool SameArrangement(const FloatLayout& a, const FloatLayout& b)
{
    if (a.components != b.components)
        return false;
    for (int c = 0; c < 4; ++c)
        if (a.channel[c] != b.channel[c])
            return false;
    return true;
}

// One instance per pair of layouts, with S and D as positions in kFloatLayouts. Strides and
// branches on the layouts are therefore compile-time constants.
template<int S, int D>
void RemapGenericFloat(const InnerInfo* info)
{
    constexpr FloatLayout s = kFloatLayouts[S];
    constexpr FloatLayout d = kFloatLayouts[D];
    constexpr int sBytes = s.components * (s.half ? 2 : 4), dBytes = d.components * (d.half ? 2 : 4);
    // With equal arrangements only the width differs, so pixel borders do not matter and the row
    // is converted as one flat run of values.
    if constexpr (SameArrangement(s, d) && s.half != d.half)
    {
        // Widened to size_t before multiplying, so count times components cannot wrap at 32 bits.
        // 100 RGBA pixels give 400 values.
        const size_t values = static_cast<size_t>(info->count) * s.components;
        if constexpr (s.half)
            HalvesToFloats(info->source, info->destination, values);
        else
            FloatsToHalves(info->source, info->destination, values);
        return;
    }
    const uint8_t* in = info->source;
    uint8_t* out = info->destination;
    for (uint32_t k = 0; k < info->count; ++k, in += sBytes, out += dBytes)
    {
        // Walks the logical channels R, G, B, A and looks up both storage positions, which is what
        // reorders RGBA into ARGB.
        for (int c = 0; c < 4; ++c)
        {
            if (d.channel[c] < 0)
                continue;
            // Any channel the source lacks becomes 1, not just alpha: an RFloat pixel r expands to
            // (r, 1, 1, 1) in RGBAFloat.
            if (s.channel[c] < 0)
            {
                StoreComponent(out, d.half, d.channel[c], 1.0f);
                continue;
            }
            // Equal widths copy the raw bits. Passing halves through float and back would lose the
            // sign of -0.
            if (s.half == d.half)
            {
                const int width = s.half ? 2 : 4;
                std::memcpy(out + d.channel[c] * width, in + s.channel[c] * width, width);
                continue;
            }
            StoreComponent(out, d.half, d.channel[c], LoadComponent(in, s.half, s.channel[c]));
        }
    }
}

// ARGB32 bytes (A, R, G, B) to a float layout.
template<int D>
void RemapGenericIntegerToFloat(const InnerInfo* info)
{
    constexpr FloatLayout d = kFloatLayouts[D];
    constexpr int dBytes = d.components * (d.half ? 2 : 4);
    constexpr int kByteOfChannel[4] = {1, 2, 3, 0}; // R, G, B, A in ARGB32
    const uint8_t* in = info->source;
    uint8_t* out = info->destination;
    // Source channels without a place in the destination are dropped; an RFloat destination
    // receives only the R byte, scaled to 0 to 1.
    for (uint32_t k = 0; k < info->count; ++k, in += 4, out += dBytes)
        for (int c = 0; c < 4; ++c)
            if (d.channel[c] >= 0)
                StoreComponent(out, d.half, d.channel[c], static_cast<float>(in[kByteOfChannel[c]]) * k255);
}

// A float layout to ARGB32 bytes; channels the source lacks are 255.
template<int S>
void RemapGenericFloatToInteger(const InnerInfo* info)
{
    constexpr FloatLayout s = kFloatLayouts[S];
    constexpr int sBytes = s.components * (s.half ? 2 : 4);
    constexpr int kByteOfChannel[4] = {1, 2, 3, 0};
    const uint8_t* in = info->source;
    uint8_t* out = info->destination;
    // All four output bytes are written for each pixel. An RFloat value of 0.5 becomes A, R, G, B
    // = 255, 128, 255, 255.
    for (uint32_t k = 0; k < info->count; ++k, in += sBytes, out += 4)
        for (int c = 0; c < 4; ++c)
            out[kByteOfChannel[c]] = s.channel[c] < 0 ? 255 : QuantizeByte(LoadComponent(in, s.half, s.channel[c]));
}

// Fills one table row for a fixed S. Keeping S as a class parameter lets the D pack expand by
// itself while FloatTables expands S around it. The diagonal stays null.
template<int S>
struct FloatRow
{
    template<int... D>
    static constexpr void Fill(InnerFunc (&row)[kFloatLayoutCount], std::integer_sequence<int, D...>)
    {
        ((row[D] = S == D ? nullptr : &RemapGenericFloat<S, D>), ...);
    }
};

struct FloatTables
{
    InnerFunc floatToFloat[kFloatLayoutCount][kFloatLayoutCount] = {};
    InnerFunc integerToFloat[kFloatLayoutCount] = {};
    InnerFunc floatToInteger[kFloatLayoutCount] = {};

    template<int... S>
    constexpr void Fill(std::integer_sequence<int, S...> seq)
    {
        ((FloatRow<S>::Fill(floatToFloat[S], seq)), ...);
        ((integerToFloat[S] = &RemapGenericIntegerToFloat<S>), ...);
        ((floatToInteger[S] = &RemapGenericFloatToInteger<S>), ...);
    }
    constexpr FloatTables() { Fill(std::make_integer_sequence<int, kFloatLayoutCount>()); }
};

// Built at compile time, so the pointers are ready before any dynamic initialisation runs.
constexpr FloatTables kTables;

const char kDifferentFormats[] = "Bilinear floating-point blitter is not supported for different pixel formats";
const char kOnlyRGBA[] = "Bilinear floating-point blitter is only supported for RGBA float formats";

// Four floats of a pixel at once.
struct Float4
{
    float v[4];
};

inline Float4 Load4(const uint8_t* p)
{
    Float4 f;
    std::memcpy(f.v, p, 16);
    return f;
}

// Requires equal formats with 16-byte pixels; otherwise it logs one error and leaves the
// destination untouched. The four components are filtered alike, so their order plays no part.
void BlitBilinearFloat(const ImageReference& source, const ImageReference& destination)
{
    if (source.GetFormat() != destination.GetFormat())
    {
        ErrorString(kDifferentFormats);
        return;
    }
    if (GetBytesFromTextureFormat(source.GetFormat()) != 16)
    {
        ErrorString(kOnlyRGBA);
        return;
    }
    const int sw = source.GetWidth(), sh = source.GetHeight(), dw = destination.GetWidth(),
              dh = destination.GetHeight();
    uint32_t xstart, xstep, ystart, ystep;
    GetBilinearStep(sw, dw, xstart, xstep);
    GetBilinearStep(sh, dh, ystart, ystep);
    uint32_t y = ystart;
    for (int row = 0; row < dh; ++row, y += ystep)
    {
        // The integer part of the 16.16 position selects the upper row and the low 16 bits are the
        // weight of the lower one: y = 0x18000 means row 1 with fy = 0.5. On the last row both
        // pointers name the same row.
        const int r0 = std::min(static_cast<int>(y >> 16), sh - 1);
        const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
        const uint8_t* a = source.GetRowPtr(r0);
        const uint8_t* b = source.GetRowPtr(r1);
        const float fy = static_cast<float>(y & 0xFFFF) * (1.0f / 65536.0f);
        uint8_t* out = destination.GetRowPtr(row);
        uint32_t u = xstart;
        for (int k = 0; k < dw; ++k, u += xstep, out += 16)
        {
            // Unlike the row, the column is not clamped, so xstart and xstep from GetBilinearStep
            // must keep u >> 16 below the source width.
            const int i = static_cast<int>(u >> 16);
            // The pixel after the last is never read: its weight would be 0.
            const int i1 = i + 1 < sw ? i + 1 : i;
            const float fx = static_cast<float>(u & 0xFFFF) * (1.0f / 65536.0f);
            const Float4 a0 = Load4(a + i * 16), a1 = Load4(a + i1 * 16), b0 = Load4(b + i * 16),
                         b1 = Load4(b + i1 * 16);
            float result[4];
            for (int c = 0; c < 4; ++c)
            {
                // Blends along x in both rows, then between the rows. With 2 and 4 on top, fx =
                // 0.25 gives 2.5; with a bottom of 6 and fy = 0.5 the result is 4.25.
                const float top = a0.v[c] * (1.0f - fx) + a1.v[c] * fx;
                const float bottom = b0.v[c] * (1.0f - fx) + b1.v[c] * fx;
                result[c] = top * (1.0f - fy) + bottom * fy;
            }
            std::memcpy(out, result, 16);
        }
    }
}

// Halves are never scaled.
void BlitBilinearHalf(const ImageReference& source, const ImageReference& destination)
{
    // Writes no pixels in either case; the formats decide only which message is logged.
    ErrorString(source.GetFormat() == destination.GetFormat() ? kOnlyRGBA : kDifferentFormats);
}

// Both images have the same format in the calls from BlitImageFloat, so what can still be refused
// there is a half layout or a float layout without 16-byte pixels.
void BilinearByFormat(const ImageReference& source, const ImageReference& destination, TextureFormat format)
{
    if (IsHalfTextureFormat(format))
        BlitBilinearHalf(source, destination);
    else
        BlitBilinearFloat(source, destination);
}

void BlitIntegerToFloat(const ImageReference& source, const ImageReference& destination)
{
    InnerFunc toFloat = kTables.integerToFloat[FloatLayoutIndex(destination.GetFormat())];
    BlitterRemapAny blitter =
        source.GetFormat() == kTexFormatARGB32
            ? BlitterRemapAny(toFloat, nullptr, 4)
            : BlitterRemapAny(GetIntegerBlitter(source.GetFormat(), kTexFormatARGB32, 0), toFloat, 4);
    BlitCopyWithBlitter(destination, source, blitter);
}

void BlitFloatToInteger(const ImageReference& source, const ImageReference& destination)
{
    InnerFunc toInteger = kTables.floatToInteger[FloatLayoutIndex(source.GetFormat())];
    if (destination.GetFormat() == kTexFormatARGB32)
    {
        BlitterRemapAny blitter(toInteger, nullptr, 4);
        BlitCopyWithBlitter(destination, source, blitter);
        return;
    }
    // The null check is essential: BlitterRemapAny takes a null second function to mean a one-step
    // blit, which would count as valid and write ARGB32 pixels into a destination of another
    // layout.
    if (InnerFunc fromARGB = GetIntegerBlitter(kTexFormatARGB32, destination.GetFormat(), 0))
    {
        BlitterRemapAny blitter(toInteger, fromARGB, 4);
        BlitCopyWithBlitter(destination, source, blitter);
    }
}
} // namespace

uint16_t FloatToHalfRounded(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Handled first because the exponent test below fails for zero, and the general conversion
    // would keep the sign of -0.
    if ((bits & 0x7FFFFFFFu) == 0)
        return 0;
    // Sign and exponent of a normal half; zero where the half is subnormal, infinite or NaN.
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // Moves from bias 127 to bias 15, so 1.0f gives 15. Results from 1 to 30 are rounded here; the
    // carry can turn 65520 into 0x7C00, infinity.
    const int halfExponent = static_cast<int>(exponent) - 127 + 15;
    if (halfExponent > 0 && halfExponent < 31)
    {
        const uint32_t e = ((bits >> 16) & 0x8000u) | (static_cast<uint32_t>(halfExponent) << 10);
        // Ties away from zero; a carry rolls into the exponent.
        return static_cast<uint16_t>(e + (((bits & 0x007FFFFFu) + 0x1000u) >> 13));
    }
    // Left for Imath are exponents too small for a normal half, magnitudes from 65536 up,
    // infinities and NaNs.
    return Imath::half(value).bits();
}

bool AllowHardwareHalfConversions(bool allowed)
{
#if defined(PRCORE_F16C_AT_RUNTIME)
    return g_HardwareHalvesAllowed.exchange(allowed);
#else
    (void)allowed;
    // Without the run-time path there is nothing to switch, so the argument is ignored and the
    // result is false.
    return false;
#endif
}

// Returns null both for a layout outside the table and for two identical layouts, so null does not
// by itself mean unsupported.
InnerFunc GetFloatBlitter(TextureFormat source, TextureFormat destination)
{
    const int s = FloatLayoutIndex(source), d = FloatLayoutIndex(destination);
    if (s < 0 || d < 0)
        return nullptr;
    return kTables.floatToFloat[s][d];
}

// At least one side must be a float or half layout. When scaling crosses the integer border,
// filtering takes place on the float side: a float source is scaled before quantising, an integer
// source is converted before scaling.
void BlitImageFloat(const ImageReference& source, const ImageReference& destination, int blitMode)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    // Mode 1 leads to the same bilinear filter as mode 2 here. With mode 0, differing sizes do not
    // scale; the copy covers the common area.
    const bool scaling =
        (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight()) &&
        (blitMode == 1 || blitMode == 2);
    const bool floatSource = IsFloatBlitFormat(sf), floatDestination = IsFloatBlitFormat(df);
    if (floatSource && floatDestination)
    {
        if (scaling)
        {
            if (IsHalfTextureFormat(sf) && IsHalfTextureFormat(df))
                BlitBilinearHalf(source, destination);
            else if (IsFloatTextureFormat(sf) && IsFloatTextureFormat(df))
                BlitBilinearFloat(source, destination);
            else
                ErrorString(kDifferentFormats);
            return;
        }
        // Each pair of different layouts has a direct kernel, so the two-step blit below is
        // reached only for identical formats.
        if (InnerFunc direct = GetFloatBlitter(sf, df))
        {
            BlitterRemapAny blitter(direct, nullptr, 16);
            BlitCopyWithBlitter(destination, source, blitter);
            return;
        }
        BlitterRemapAny blitter(GetFloatBlitter(sf, kTexFormatRGBAFloat), GetFloatBlitter(kTexFormatRGBAFloat, df), 16);
        BlitCopyWithBlitter(destination, source, blitter);
        return;
    }
    if (floatSource)
    {
        if (!scaling)
        {
            BlitFloatToInteger(source, destination);
            return;
        }
        // Has the destination's size but the source's format, so the filter sees equal formats and
        // quantising happens once, on the filtered values.
        Image temporary(destination.GetWidth(), destination.GetHeight(), sf);
        if (!temporary.IsValid())
            return;
        // A refused filter leaves transparent black, not stale memory.
        std::memset(temporary.GetImageData(), 0,
                    static_cast<size_t>(temporary.GetRowBytes()) * static_cast<size_t>(temporary.GetHeight()));
        BilinearByFormat(source, temporary, sf);
        BlitFloatToInteger(temporary, destination);
        return;
    }
    if (!scaling)
    {
        BlitIntegerToFloat(source, destination);
        return;
    }
    // Has the source's size and the destination's format. If the filter then refuses that format,
    // the destination keeps its old contents, unlike in the float-source case.
    Image temporary(source.GetWidth(), source.GetHeight(), df);
    if (!temporary.IsValid())
        return;
    BlitIntegerToFloat(source, temporary);
    BilinearByFormat(temporary, destination, df);
}
} // namespace prcore

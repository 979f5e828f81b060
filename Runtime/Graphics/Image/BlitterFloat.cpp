// Blits with a half or float side: conversions between the float layouts, across the
// integer/float border (always through ARGB32), and a float bilinear filter.
#include "Runtime/Graphics/Image/Blitter.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Utilities/LogAssert.h"

#include <Imath/half.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace prcore
{
namespace
{
constexpr float k255 = 1.0f / 255.0f; // 0x3B808081

struct FloatLayout
{
    TextureFormat format;
    bool half;
    int components;
    int channel[4]; // component of R, G, B, A; -1 when absent
};

constexpr FloatLayout kFloatLayouts[] = {
    {kTexFormatRFloat, false, 1, {0, -1, -1, -1}}, {kTexFormatRGFloat, false, 2, {0, 1, -1, -1}},
    {kTexFormatRGBFloat, false, 3, {0, 1, 2, -1}}, {kTexFormatRGBAFloat, false, 4, {0, 1, 2, 3}},
    {kTexFormatARGBFloat, false, 4, {1, 2, 3, 0}}, {kTexFormatRHalf, true, 1, {0, -1, -1, -1}},
    {kTexFormatRGHalf, true, 2, {0, 1, -1, -1}},   {kTexFormatRGBAHalf, true, 4, {0, 1, 2, 3}},
};
constexpr int kFloatLayoutCount = 8;

int FloatLayoutIndex(TextureFormat format)
{
    for (int i = 0; i < kFloatLayoutCount; ++i)
        if (kFloatLayouts[i].format == format)
            return i;
    return -1;
}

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
    if (!(v >= 0.0f))
        return 0; // also NaN
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

template<int S, int D>
void RemapGenericFloat(const InnerInfo* info)
{
    constexpr FloatLayout s = kFloatLayouts[S];
    constexpr FloatLayout d = kFloatLayouts[D];
    constexpr int sBytes = s.components * (s.half ? 2 : 4), dBytes = d.components * (d.half ? 2 : 4);
    const uint8_t* in = info->source;
    uint8_t* out = info->destination;
    for (uint32_t k = 0; k < info->count; ++k, in += sBytes, out += dBytes)
    {
        for (int c = 0; c < 4; ++c)
        {
            if (d.channel[c] < 0)
                continue;
            if (s.channel[c] < 0)
            {
                StoreComponent(out, d.half, d.channel[c], 1.0f);
                continue;
            }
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
    for (uint32_t k = 0; k < info->count; ++k, in += sBytes, out += 4)
        for (int c = 0; c < 4; ++c)
            out[kByteOfChannel[c]] = s.channel[c] < 0 ? 255 : QuantizeByte(LoadComponent(in, s.half, s.channel[c]));
}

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
        const int r0 = std::min(static_cast<int>(y >> 16), sh - 1);
        const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
        const uint8_t* a = source.GetRowPtr(r0);
        const uint8_t* b = source.GetRowPtr(r1);
        const float fy = static_cast<float>(y & 0xFFFF) * (1.0f / 65536.0f);
        uint8_t* out = destination.GetRowPtr(row);
        uint32_t u = xstart;
        for (int k = 0; k < dw; ++k, u += xstep, out += 16)
        {
            const int i = static_cast<int>(u >> 16);
            // The pixel after the last is never read: its weight would be 0.
            const int i1 = i + 1 < sw ? i + 1 : i;
            const float fx = static_cast<float>(u & 0xFFFF) * (1.0f / 65536.0f);
            const Float4 a0 = Load4(a + i * 16), a1 = Load4(a + i1 * 16), b0 = Load4(b + i * 16),
                         b1 = Load4(b + i1 * 16);
            float result[4];
            for (int c = 0; c < 4; ++c)
            {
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
    ErrorString(source.GetFormat() == destination.GetFormat() ? kOnlyRGBA : kDifferentFormats);
}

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
    if ((bits & 0x7FFFFFFFu) == 0)
        return 0;
    // Sign and exponent of a normal half; zero where the half is subnormal, infinite or NaN.
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const int halfExponent = static_cast<int>(exponent) - 127 + 15;
    if (halfExponent > 0 && halfExponent < 31)
    {
        const uint32_t e = ((bits >> 16) & 0x8000u) | (static_cast<uint32_t>(halfExponent) << 10);
        // Ties away from zero; a carry rolls into the exponent.
        return static_cast<uint16_t>(e + (((bits & 0x007FFFFFu) + 0x1000u) >> 13));
    }
    return Imath::half(value).bits();
}

InnerFunc GetFloatBlitter(TextureFormat source, TextureFormat destination)
{
    const int s = FloatLayoutIndex(source), d = FloatLayoutIndex(destination);
    if (s < 0 || d < 0)
        return nullptr;
    return kTables.floatToFloat[s][d];
}

void BlitImageFloat(const ImageReference& source, const ImageReference& destination, int blitMode)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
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
    Image temporary(source.GetWidth(), source.GetHeight(), df);
    if (!temporary.IsValid())
        return;
    BlitIntegerToFloat(source, temporary);
    BilinearByFormat(temporary, destination, df);
}
} // namespace prcore

#include "Runtime/Graphics/Image/ImageReference.h"

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// ---- One pixel to and from four floats (red, green, blue, alpha) ----

float Unorm(uint32_t value, uint32_t max)
{
    return static_cast<float>(value) / static_cast<float>(max);
}

uint32_t ToUnorm(float value, uint32_t max)
{
    if (!(value > 0.0f))
        return 0; // also NaN
    const float clamped = std::min(value, 1.0f);
    return static_cast<uint32_t>(std::lround(clamped * static_cast<float>(max)));
}

uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(uint8_t* p, uint32_t v)
{
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}

float LoadHalf(const uint8_t* p)
{
    Imath::half h;
    h.setBits(Load16(p));
    return static_cast<float>(h);
}

void StoreHalf(uint8_t* p, float v)
{
    Store16(p, Imath::half(v).bits());
}

float LoadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

void StoreFloat(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}

void Decode(TextureFormat format, const uint8_t* p, float c[4])
{
    c[0] = c[1] = c[2] = 0.0f;
    c[3] = 1.0f;
    switch (format)
    {
    case kTexFormatAlpha8:
        c[0] = c[1] = c[2] = 1.0f;
        c[3] = Unorm(p[0], 255);
        break;
    case kTexFormatARGB4444:
    {
        const uint16_t v = Load16(p);
        c[3] = Unorm(v >> 12, 15), c[0] = Unorm((v >> 8) & 15, 15), c[1] = Unorm((v >> 4) & 15, 15);
        c[2] = Unorm(v & 15, 15);
        break;
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = Load16(p);
        c[0] = Unorm(v >> 12, 15), c[1] = Unorm((v >> 8) & 15, 15), c[2] = Unorm((v >> 4) & 15, 15);
        c[3] = Unorm(v & 15, 15);
        break;
    }
    case kTexFormatRGB565:
    {
        const uint16_t v = Load16(p);
        c[0] = Unorm(v >> 11, 31), c[1] = Unorm((v >> 5) & 63, 63), c[2] = Unorm(v & 31, 31);
        break;
    }
    case kTexFormatRGB24:
        c[0] = Unorm(p[0], 255), c[1] = Unorm(p[1], 255), c[2] = Unorm(p[2], 255);
        break;
    case kTexFormatBGR24:
        c[2] = Unorm(p[0], 255), c[1] = Unorm(p[1], 255), c[0] = Unorm(p[2], 255);
        break;
    case kTexFormatRGBA32:
        for (int i = 0; i < 4; ++i)
            c[i] = Unorm(p[i], 255);
        break;
    case kTexFormatARGB32:
        c[3] = Unorm(p[0], 255), c[0] = Unorm(p[1], 255), c[1] = Unorm(p[2], 255), c[2] = Unorm(p[3], 255);
        break;
    case kTexFormatBGRA32:
        c[2] = Unorm(p[0], 255), c[1] = Unorm(p[1], 255), c[0] = Unorm(p[2], 255), c[3] = Unorm(p[3], 255);
        break;
    case kTexFormatR16:
        c[0] = Unorm(Load16(p), 65535);
        break;
    case kTexFormatRHalf:
        c[0] = LoadHalf(p);
        break;
    case kTexFormatRGHalf:
        c[0] = LoadHalf(p), c[1] = LoadHalf(p + 2);
        break;
    case kTexFormatRGBAHalf:
        for (int i = 0; i < 4; ++i)
            c[i] = LoadHalf(p + 2 * i);
        break;
    case kTexFormatRFloat:
        c[0] = LoadFloat(p);
        break;
    case kTexFormatRGFloat:
        c[0] = LoadFloat(p), c[1] = LoadFloat(p + 4);
        break;
    case kTexFormatRGBAFloat:
        for (int i = 0; i < 4; ++i)
            c[i] = LoadFloat(p + 4 * i);
        break;
    case kTexFormatARGBFloat:
        c[3] = LoadFloat(p);
        for (int i = 0; i < 3; ++i)
            c[i] = LoadFloat(p + 4 + 4 * i);
        break;
    default:
        break;
    }
}

void Encode(TextureFormat format, const float c[4], uint8_t* p)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = static_cast<uint8_t>(ToUnorm(c[3], 255));
        break;
    case kTexFormatARGB4444:
        Store16(p, ToUnorm(c[3], 15) << 12 | ToUnorm(c[0], 15) << 8 | ToUnorm(c[1], 15) << 4 | ToUnorm(c[2], 15));
        break;
    case kTexFormatRGBA4444:
        Store16(p, ToUnorm(c[0], 15) << 12 | ToUnorm(c[1], 15) << 8 | ToUnorm(c[2], 15) << 4 | ToUnorm(c[3], 15));
        break;
    case kTexFormatRGB565:
        Store16(p, ToUnorm(c[0], 31) << 11 | ToUnorm(c[1], 63) << 5 | ToUnorm(c[2], 31));
        break;
    case kTexFormatRGB24:
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(ToUnorm(c[i], 255));
        break;
    case kTexFormatBGR24:
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(ToUnorm(c[2 - i], 255));
        break;
    case kTexFormatRGBA32:
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(ToUnorm(c[i], 255));
        break;
    case kTexFormatARGB32:
        p[0] = static_cast<uint8_t>(ToUnorm(c[3], 255));
        for (int i = 0; i < 3; ++i)
            p[1 + i] = static_cast<uint8_t>(ToUnorm(c[i], 255));
        break;
    case kTexFormatBGRA32:
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(ToUnorm(c[2 - i], 255));
        p[3] = static_cast<uint8_t>(ToUnorm(c[3], 255));
        break;
    case kTexFormatR16:
        Store16(p, ToUnorm(c[0], 65535));
        break;
    case kTexFormatRHalf:
        StoreHalf(p, c[0]);
        break;
    case kTexFormatRGHalf:
        StoreHalf(p, c[0]), StoreHalf(p + 2, c[1]);
        break;
    case kTexFormatRGBAHalf:
        for (int i = 0; i < 4; ++i)
            StoreHalf(p + 2 * i, c[i]);
        break;
    case kTexFormatRFloat:
        StoreFloat(p, c[0]);
        break;
    case kTexFormatRGFloat:
        StoreFloat(p, c[0]), StoreFloat(p + 4, c[1]);
        break;
    case kTexFormatRGBAFloat:
        for (int i = 0; i < 4; ++i)
            StoreFloat(p + 4 * i, c[i]);
        break;
    case kTexFormatARGBFloat:
        StoreFloat(p, c[3]);
        for (int i = 0; i < 3; ++i)
            StoreFloat(p + 4 + 4 * i, c[i]);
        break;
    default:
        break;
    }
}
} // namespace

bool CanBlitTextureFormat(TextureFormat format)
{
    return GetBytesFromTextureFormat(format) != 0;
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, m_Width), y1 = std::min(y + height, m_Height);
    if (!m_Data || x1 <= x0 || y1 <= y0 || !CanBlitTextureFormat(m_Format))
        return ImageReference(0, 0, m_RowBytes, m_Format, nullptr);
    uint8_t* start = m_Data + static_cast<size_t>(y0) * static_cast<size_t>(m_RowBytes) +
                     static_cast<size_t>(x0) * static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
    return ImageReference(x1 - x0, y1 - y0, m_RowBytes, m_Format, start);
}

bool ImageReference::BlitImage(const ImageReference& source, int mode)
{
    if (!CanBlitTextureFormat(m_Format) || !CanBlitTextureFormat(source.m_Format))
        return false;
    if (!IsValid() || !source.IsValid())
        return true; // nothing to copy
    const int width = std::min(m_Width, source.m_Width);
    const int height = std::min(m_Height, source.m_Height);
    const int srcBytes = GetBytesFromTextureFormat(source.m_Format);
    const int dstBytes = GetBytesFromTextureFormat(m_Format);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* from = source.m_Data + static_cast<size_t>(y) * static_cast<size_t>(source.m_RowBytes);
        uint8_t* to = m_Data + static_cast<size_t>(y) * static_cast<size_t>(m_RowBytes);
        if (source.m_Format == m_Format)
        {
            std::memmove(to, from, static_cast<size_t>(width) * static_cast<size_t>(dstBytes));
            continue;
        }
        for (int x = 0; x < width; ++x)
        {
            float color[4];
            Decode(source.m_Format, from + static_cast<size_t>(x) * srcBytes, color);
            Encode(m_Format, color, to + static_cast<size_t>(x) * dstBytes);
        }
    }
    return true;
}

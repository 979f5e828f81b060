#pragma once
// Colours: ColorRGBAf is four floats r, g, b, a (16 bytes); ColorRGBA32 is four bytes r, g, b, a
// in that memory order (4 bytes), serialised as one 32-bit word.
#include "Runtime/Serialize/SerializeUtility.h"
#include <cstdint>
#include <cstring>

struct ColorRGBAf
{
    // "r", "g", "b", "a"; its node is marked like a vector.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float r;
    float g;
    float b;
    float a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }
    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    void Set(float inR, float inG, float inB, float inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }

    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};

static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is serialised as four floats");

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& x, float s)
{
    return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& x)
{
    return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s);
}
inline ColorRGBAf Lerp(const ColorRGBAf& x, const ColorRGBAf& y, float t)
{
    return ColorRGBAf(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t);
}

struct ColorRGBA32
{
    // One 32-bit word "rgba", version 2.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // From the packed word: the word's bytes in memory become r, g, b, a.
    explicit ColorRGBA32(uint32_t packed) { std::memcpy(&r, &packed, 4); }
    explicit ColorRGBA32(const ColorRGBAf& c) { Set(c); }

    // Each component clamped to [0, 1], times 255, rounded half up (NaN gives 0).
    void Set(const ColorRGBAf& c)
    {
        r = ToByte(c.r);
        g = ToByte(c.g);
        b = ToByte(c.b);
        a = ToByte(c.a);
    }
    void Set(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }
    // The word whose memory bytes are r, g, b, a (on this little-endian host r is the low byte).
    uint32_t GetUInt32() const
    {
        uint32_t packed;
        std::memcpy(&packed, &r, 4);
        return packed;
    }
    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    operator ColorRGBAf() const { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    static uint8_t ToByte(float v)
    {
        // Negated comparison so that NaN lands on 0.
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four bytes r, g, b, a");

template<class TransferFunction>
inline void ColorRGBAf::Transfer(TransferFunction& transfer)
{
    transfer.AddMetaFlag(kTransferAsVectorMask);
    transfer.Transfer(r, "r");
    transfer.Transfer(g, "g");
    transfer.Transfer(b, "b");
    transfer.Transfer(a, "a");
}

template<class TransferFunction>
inline void ColorRGBA32::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    uint32_t word;
    std::memcpy(&word, &r, 4);
    transfer.Transfer(word, "rgba");
    if constexpr (TransferFunction::IsReading())
        std::memcpy(&r, &word, 4);
}

#pragma once
// Color: four floats r, g, b, a (the layout of the engine's ColorRGBAf), never clamped;
// Color32: four bytes r, g, b, a (ColorRGBA32). Conversions to bytes clamp to 0..1 and
// truncate, never round.
#include "scripting-api/Vector4.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct Color32;

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}
    // The implicit conversions to and from Vector4 and Color32.
    Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    operator Vector4() const { return Vector4(r, g, b, a); }
    Color(const Color32& c);

    float get_Item(int index) const;
    void set_Item(int index, float value);

    static constexpr Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static constexpr Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static constexpr Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color get_yellow() { return Color(1.0f, 0.921568632f, 0.0156862754f, 1.0f); }
    static constexpr Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color get_magenta() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }
    static constexpr Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static constexpr Color get_grey() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static constexpr Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }

    float get_grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    Color get_linear() const;
    Color get_gamma() const;
    float get_maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    static Color Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Color LerpUnclamped(const Color& a, const Color& b, float t)
    {
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }
    Color RGBMultiplied(float multiplier) const { return Color(r * multiplier, g * multiplier, b * multiplier, a); }
    Color AlphaMultiplied(float multiplier) const { return Color(r, g, b, a * multiplier); }
    Color RGBMultiplied(const Color& multiplier) const
    {
        return Color(r * multiplier.r, g * multiplier.g, b * multiplier.b, a);
    }

    // Hue, saturation and value, each 0..1 for a colour in 0..1; alpha is ignored.
    static void RGBToHSV(const Color& rgbColor, float& H, float& S, float& V);
    static Color HSVToRGB(float H, float S, float V) { return HSVToRGB(H, S, V, true); }
    static Color HSVToRGB(float H, float S, float V, bool hdr);

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    bool Equals(const Color& other) const;
};

inline Color operator+(const Color& a, const Color& b)
{
    return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
inline Color operator-(const Color& a, const Color& b)
{
    return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}
inline Color operator*(const Color& a, const Color& b)
{
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
inline Color operator*(const Color& a, float b)
{
    return Color(a.r * b, a.g * b, a.b * b, a.a * b);
}
inline Color operator*(float b, const Color& a)
{
    return Color(a.r * b, a.g * b, a.b * b, a.a * b);
}
inline Color operator/(const Color& a, float b)
{
    return Color(a.r / b, a.g / b, a.b / b, a.a / b);
}
inline bool operator==(const Color& lhs, const Color& rhs)
{
    return Vector4(lhs) == Vector4(rhs);
}
inline bool operator!=(const Color& lhs, const Color& rhs)
{
    return !(lhs == rhs);
}

struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    Color32(const Color& c);

    static Color32 Lerp(const Color32& a, const Color32& b, float t);
    // Below 0 a channel becomes 0; at 256 and above it keeps its low eight bits.
    static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

struct ColorUtility
{
    // False, with white, for text that is neither "#" and 3, 4, 6 or 8 hex digits nor a known name.
    static bool TryParseHtmlString(std::string_view htmlString, Color& color);
    static std::string ToHtmlStringRGB(const Color& color);
    static std::string ToHtmlStringRGBA(const Color& color);

    static bool DoTryParseHtmlColor(std::string_view htmlString, Color32& color);
    static void Register();
};
} // namespace OrvaneEngine

#include "scripting-api/Color.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Math/ColorUtility.h"
#include "scripting-api/CompositeFormat.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/OrvaneString.h"
#include "scripting-api/ScriptFloat.h"

namespace OrvaneEngine
{
namespace
{
inline uint8_t ColorChannelToByte(float c)
{
    // Truncation toward zero of a value in 0..255; NaN passes the clamp and becomes 0.
    const float scaled = Mathf::Clamp01(c) * 255.0f;
    return scaled >= 0.0f ? static_cast<uint8_t>(scaled) : 0;
}

inline uint8_t LerpColor32Channel(uint8_t a, uint8_t b, float t)
{
    const float value = static_cast<float>(a) + static_cast<float>(static_cast<int>(b) - static_cast<int>(a)) * t;
    const int32_t whole = SaturatingToInt(value);
    if (whole < 0)
        return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(whole) & 0xFFu);
}
// A null text is no colour.
bool ColorUtility_DoTryParseHtmlColor(MonoString* htmlString, Color32& color)
{
    return htmlString != nullptr && ColorUtility::DoTryParseHtmlColor(htmlString->text, color);
}
} // namespace

Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

float Color::get_Item(int index) const
{
    if (static_cast<unsigned>(index) > 3u)
        ThrowScriptIndexOutOfRange("Invalid Color index!");
    return (&r)[index];
}

void Color::set_Item(int index, float value)
{
    if (static_cast<unsigned>(index) > 3u)
        ThrowScriptIndexOutOfRange("Invalid Color index!");
    (&r)[index] = value;
}

Color Color::get_linear() const
{
    return Color(Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a);
}

Color Color::get_gamma() const
{
    return Color(Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a);
}

void Color::RGBToHSV(const Color& rgbColor, float& H, float& S, float& V)
{
    float offset;
    float dominant;
    float one;
    float two;
    if (rgbColor.b > rgbColor.g && rgbColor.b > rgbColor.r)
    {
        offset = 4.0f;
        dominant = rgbColor.b;
        one = rgbColor.r;
        two = rgbColor.g;
    }
    else if (rgbColor.g > rgbColor.r)
    {
        offset = 2.0f;
        dominant = rgbColor.g;
        one = rgbColor.b;
        two = rgbColor.r;
    }
    else
    {
        offset = 0.0f;
        dominant = rgbColor.r;
        one = rgbColor.g;
        two = rgbColor.b;
    }
    V = dominant;
    if (V == 0.0f)
    {
        S = 0.0f;
        H = 0.0f;
        return;
    }
    const float small = two < one ? two : one;
    const float d = V - small;
    if (d != 0.0f)
    {
        S = d / V;
        H = offset + (one - two) / d;
    }
    else
    {
        S = 0.0f;
        H = offset + (one - two);
    }
    H /= 6.0f;
    if (H < 0.0f)
        H += 1.0f;
}

Color Color::HSVToRGB(float H, float S, float V, bool hdr)
{
    Color result = get_white();
    if (S == 0.0f)
    {
        result.r = result.g = result.b = V;
        return result;
    }
    if (V == 0.0f)
    {
        result.r = result.g = result.b = 0.0f;
        return result;
    }
    result.r = result.g = result.b = 0.0f;
    const float h6 = H * 6.0f;
    const int sector = SaturatingToInt(Mathf::Floor(h6));
    const float f = h6 - static_cast<float>(sector);
    const float p = V * (1.0f - S);
    const float q = V * (1.0f - S * f);
    const float u = V * (1.0f - S * (1.0f - f));
    switch (sector)
    {
    case 0:
    case 6:
        result.r = V, result.g = u, result.b = p;
        break;
    case 1:
        result.r = q, result.g = V, result.b = p;
        break;
    case 2:
        result.r = p, result.g = V, result.b = u;
        break;
    case 3:
        result.r = p, result.g = q, result.b = V;
        break;
    case 4:
        result.r = u, result.g = p, result.b = V;
        break;
    case 5:
    case -1:
        result.r = V, result.g = p, result.b = q;
        break;
    default:
        break;
    }
    if (!hdr)
    {
        result.r = Mathf::Clamp(result.r, 0.0f, 1.0f);
        result.g = Mathf::Clamp(result.g, 0.0f, 1.0f);
        result.b = Mathf::Clamp(result.b, 0.0f, 1.0f);
    }
    return result;
}

std::string Color::ToString() const
{
    return OrvaneString::Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}

std::string Color::ToString(std::string_view format) const
{
    return "RGBA" + FormatFloatTuple(&r, 4, format, true);
}

int Color::GetHashCode() const
{
    return Vector4(*this).GetHashCode();
}

bool Color::Equals(const Color& other) const
{
    return ScriptFloatEquals(r, other.r) && ScriptFloatEquals(g, other.g) && ScriptFloatEquals(b, other.b) &&
           ScriptFloatEquals(a, other.a);
}

Color32::Color32(const Color& c)
    : r(ColorChannelToByte(c.r)), g(ColorChannelToByte(c.g)), b(ColorChannelToByte(c.b)), a(ColorChannelToByte(c.a))
{
}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t)
{
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t)
{
    return Color32(LerpColor32Channel(a.r, b.r, t), LerpColor32Channel(a.g, b.g, t), LerpColor32Channel(a.b, b.b, t),
                   LerpColor32Channel(a.a, b.a, t));
}

std::string Color32::ToString() const
{
    return OrvaneString::Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
}

std::string Color32::ToString(std::string_view format) const
{
    std::string parts[4];
    const uint8_t channels[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        AppendFormattedValue(parts[i], FormatArgument(channels[i]), format);
    return OrvaneString::Format("RGBA({0}, {1}, {2}, {3})", parts[0], parts[1], parts[2], parts[3]);
}

bool ColorUtility::TryParseHtmlString(std::string_view htmlString, Color& color)
{
    Color32 parsed;
    const bool ok = DoTryParseHtmlColor(htmlString, parsed);
    color = parsed;
    return ok;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color)
{
    const Color32 c = color;
    return OrvaneString::Format("#{0:X2}{1:X2}{2:X2}", c.r, c.g, c.b);
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& color)
{
    const Color32 c = color;
    return OrvaneString::Format("#{0:X2}{1:X2}{2:X2}{3:X2}", c.r, c.g, c.b, c.a);
}

bool ColorUtility::DoTryParseHtmlColor(std::string_view htmlString, Color32& color)
{
    ColorRGBA32 native = ToNative(color);
    const bool parsed = TryParseHtmlColor(std::string(htmlString), native);
    color = ToScript(native);
    return parsed;
}

void ColorUtility::Register()
{
    InternalCallBinder<void>("OrvaneEngine.ColorUtility")
        .Static<&ColorUtility_DoTryParseHtmlColor>("DoTryParseHtmlColor");
}
} // namespace OrvaneEngine

#include "scripting-api/Texture2D.h"

#include "scripting-api/Mathf.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
ScriptRef<Texture2D>& WhiteTexture()
{
    static ScriptRef<Texture2D> s_White;
    return s_White;
}
} // namespace

Texture2D::Texture2D(int width, int height)
    : m_Width(std::max(width, 1)), m_Height(std::max(height, 1)),
      m_Pixels(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height))
{
}

Texture2D::~Texture2D()
{
    // Looked up by ID: the object model may have gone first (tests, the end of the process).
    if (::Object* native = ::Object::IDToPointer(m_NativeID))
        DestroySingleObject(native);
}

::Texture2D* Texture2D::Native()
{
    if (auto* native = static_cast<::Texture2D*>(::Object::IDToPointer(m_NativeID)))
        return native;
    auto* native =
        static_cast<::Texture2D*>(::Object::Produce(::Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (native == nullptr)
        return nullptr;
    native->InitTexture(m_Width, m_Height, kTexFormatRGBA32, 0, 1, 1);
    m_NativeID = native->GetInstanceID();
    UploadPixels(*native);
    return native;
}

void Texture2D::Apply()
{
    if (auto* native = static_cast<::Texture2D*>(::Object::IDToPointer(m_NativeID)))
        UploadPixels(*native);
    else
        Native();
}

void Texture2D::UploadPixels(::Texture2D& native) const
{
    std::vector<ColorRGBA32> pixels(m_Pixels.size());
    auto toByte = [](float channel)
    {
        // A NaN channel stores as 0 rather than converting NaN to a byte.
        const float value = channel > 0.0f ? Mathf::Clamp01(channel) : 0.0f;
        return static_cast<uint8_t>(value * 255.0f + 0.5f);
    };
    for (size_t i = 0; i < m_Pixels.size(); ++i)
    {
        const Color& c = m_Pixels[i];
        pixels[i] = ColorRGBA32(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
    }
    native.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    native.Apply(false, false);
}

Color Texture2D::GetPixel(int x, int y) const
{
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    return m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, const Color& color)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)] = color;
}

Color Texture2D::GetPixelBilinear(float u, float v) const
{
    // A NaN coordinate (a rectangle without area maps every point to one) reads the first
    // pixel rather than converting NaN to an index.
    if (!(u >= 0.0f))
        u = 0.0f;
    if (!(v >= 0.0f))
        v = 0.0f;
    const float fx = Mathf::Clamp01(u) * static_cast<float>(m_Width) - 0.5f;
    const float fy = Mathf::Clamp01(v) * static_cast<float>(m_Height) - 0.5f;
    const int x0 = static_cast<int>(Mathf::Floor(fx));
    const int y0 = static_cast<int>(Mathf::Floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const Color bottom = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color top = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

Texture2D* Texture2D::get_whiteTexture()
{
    if (!WhiteTexture().Get())
    {
        WhiteTexture() = Scripting::New<Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                WhiteTexture()->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    return WhiteTexture().Get();
}

void Texture2D::ResetForTests()
{
    WhiteTexture() = nullptr;
}
} // namespace OrvaneEngine

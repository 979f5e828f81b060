#include "Runtime/Graphics/Texture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Vector4.h"

#include <atomic>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Texture)
ORVANE_IMPLEMENT_OBJECT(Texture2D, false)

Texture::Texture(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Every texture gets its own device texture ID when it is made.
    static std::atomic<uint32_t> s_NextTextureID{1};
    m_TexID = TextureID(s_NextTextureID.fetch_add(1));
}

void Texture2D::InitTexture(int width, int height, TextureFormat format)
{
    m_Format = format;
    m_PixelData.clear();
    m_Width = width > 0 ? width : 0;
    m_Height = height > 0 ? height : 0;
    m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
    m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
}

namespace
{
// Bytes a pixel of level 0 takes in the formats a texture keeps; 0 for the others.
size_t KeptBytesPerPixel(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
        return 4;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatAlpha8:
        return 1;
    default:
        return 0;
    }
}
} // namespace

bool Texture2D::SetPixelData(const uint8_t* data, size_t size)
{
    m_PixelData.clear();
    const size_t bytesPerPixel = KeptBytesPerPixel(m_Format);
    const size_t expected = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * bytesPerPixel;
    if (data == nullptr || expected == 0 || size != expected)
        return false;
    m_PixelData.assign(data, data + size);
    return true;
}

ImageReference Texture2D::GetWriteImageReference()
{
    const size_t bytesPerPixel = KeptBytesPerPixel(m_Format);
    const size_t size = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * bytesPerPixel;
    if (size == 0)
        return ImageReference();
    m_PixelData.resize(size);
    return ImageReference(m_Width, m_Height, m_Width * static_cast<int>(bytesPerPixel), m_Format, m_PixelData.data());
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    if (m_PixelData.empty() || !IsGfxDevice())
        return;
    // A project in gamma space samples every texture as stored.
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    m_UploadedOnce =
        GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, m_PixelData.data(), static_cast<int>(m_PixelData.size()),
                                       m_Width, m_Height, m_Format, 1, 0, static_cast<TextureColorSpace>(colorSpace));
    ApplySettings();
}

void Texture2D::ApplySettings()
{
    if (!m_UploadedOnce || !IsGfxDevice())
        return;
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, m_FilterMode, m_WrapMode, 1, m_MipMapBias, HasMipMap(),
                                    static_cast<TextureColorSpace>(colorSpace), kShadowSamplingNone);
}

void RegisterClass_Texture()
{
    RegisterInitializeClassCallback(Texture::kClassID, &Texture::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_Texture2D()
{
    RegisterInitializeClassCallback(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}

Vector4f GetTextureDecodeValues(int usageMode, int colorSpace)
{
    // Single-precision constants: 0.01, 2.2, 2^2.2 and 5^2.2.
    const float kDecodeLow = 0.01f;
    const bool linear = colorSpace != 0;
    switch (usageMode)
    {
    case 1:
    case 7:
        return Vector4f(linear ? 4.5947938f : 2.0f, kDecodeLow, 0.0f, 0.0f);
    case 2:
    case 5:
        return linear ? Vector4f(34.493244f, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
    case 4:
        return Vector4f(2.0f, kDecodeLow, -1.0f, 0.0f);
    default:
        return Vector4f(1.0f, kDecodeLow, 0.0f, 0.0f);
    }
}

namespace
{
int gAnisoMinimum = 1;
int gAnisoMaximum = 16;
} // namespace

void Texture::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gAnisoMinimum;
    maximum = gAnisoMaximum;
}

void Texture::SetAnisoLimits(int minimum, int maximum)
{
    gAnisoMinimum = minimum;
    gAnisoMaximum = maximum;
}

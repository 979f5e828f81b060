#pragma once
// Texture and Texture2D as far as the object model's users need them: the abstract
// texture base with its graphics-device texture ID, and the 2D texture class.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct Vector4f;

class Texture : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Texture, NamedObject, kClassTexture, "Texture")
public:
    Texture(MemLabelIdentifier label, ObjectCreationMode mode);
    TextureID GetTextureID() const { return m_TexID; }

    // What property sheets read of a texture; the texture classes refine them.
    virtual TextureDimension GetDimension() const { return kTexDim2D; }
    // The ID of the texture without a scaled (downsized) copy; the own ID when there is none.
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    // The size of the pixel data, and of the texture on the device.
    virtual int GetDataWidth() const { return 0; }
    virtual int GetDataHeight() const { return 0; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    // 1/width and 1/height as the texture keeps them.
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    // The serialised "m_LightmapFormat": how shaders decode samples of this texture.
    int GetUsageMode() const { return m_UsageMode; }
    // The serialised "m_ColorSpace": 0 linear, 1 sRGB.
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The pixel format of the texture's data.
    TextureFormat GetTextureFormat() const { return m_Format; }

    // ---- Sampling settings ----
    float GetMipMapBias() const { return m_MipMapBias; }
    TextureFilterMode GetFilterMode() const { return m_FilterMode; }
    TextureWrapMode GetWrapMode() const { return m_WrapMode; }
    // Stored for the next ApplySettings.
    void SetFilterAndWrapMode(TextureFilterMode filter, TextureWrapMode wrap)
    {
        m_FilterMode = filter;
        m_WrapMode = wrap;
    }
    void SetMipMapBias(float bias) { m_MipMapBias = bias; }
    virtual bool HasMipMap() const { return false; }
    // Hands the sampling settings to the graphics device (nothing to hand without a device
    // texture).
    virtual void ApplySettings() {}
    // The anisotropic filtering limits every texture's settings are clamped to.
    static void GetAnisoLimits(int& minimum, int& maximum);
    static void SetAnisoLimits(int minimum, int maximum);

protected:
    TextureID m_TexID;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int m_UsageMode = 0;
    int m_ColorSpace = 1;
    float m_MipMapBias = 0.0f;
    TextureFilterMode m_FilterMode = kTexFilterBilinear;
    TextureWrapMode m_WrapMode = kTexWrapRepeat;
    TextureFormat m_Format = kTexFormatRGBA32;
};

// The vector shaders decode a sample of a texture with: per usage mode, and with the texture's
// colour space when the project renders in linear space (0 otherwise).
Vector4f GetTextureDecodeValues(int usageMode, int colorSpace);

class Image;
class ImageReference;

class Texture2D : public Texture
{
    ORVANE_DECLARE_OBJECT(Texture2D, Texture, kClassTexture2D, "Texture2D")
public:
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
    // The size and pixel format of the data; the image itself comes with the texture's full
    // build.
    void InitTexture(int width, int height, TextureFormat format = kTexFormatRGBA32);
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureFormat GetDataFormat() const { return m_Format; }
    // Level 0 as tightly packed rows, bottom row first, for RGBA32, ARGB32, RGB24 and Alpha8
    // textures: the bytes are kept (and uploaded by UpdateImageDataDontTouchMipmap) when there
    // are exactly width x height pixels of the format; false, keeping nothing, otherwise.
    bool SetPixelData(const uint8_t* data, size_t size);
    const std::vector<uint8_t>& GetPixelData() const { return m_PixelData; }
    // Level 0 of the kept pixels as a view to write into, sized for the data size and format;
    // a view without data for the formats the texture cannot keep.
    ImageReference GetWriteImageReference();
    // Creates the device texture from the kept pixels and applies the sampling settings;
    // nothing happens without pixels or a device.
    void UpdateImageDataDontTouchMipmap();
    // The same: level 0 is the only level kept.
    void UpdateImageData() { UpdateImageDataDontTouchMipmap(); }
    // Filter, wrap and mip bias to the device texture, once it was uploaded.
    void ApplySettings() override;
    bool HasMipMap() const override { return m_MipCount > 1; }
    void SetMipCount(int count) { m_MipCount = count; }
    // The pixels scripts read (RGBA32), or null for a texture that keeps none.
    const Image* GetReadableImage() const { return m_ReadableImage.get(); }
    void SetReadableImage(std::shared_ptr<Image> image) { m_ReadableImage = std::move(image); }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

private:
    std::shared_ptr<Image> m_ReadableImage;
    bool m_IsReadable = true;
    int m_MipCount = 1;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_PixelData;
    bool m_UploadedOnce = false;
};

void RegisterClass_Texture();
void RegisterClass_Texture2D();

#pragma once
// The abstract texture base: the graphics-device texture ID, the sampler settings and the
// process-wide texture policies (master limit, anisotropy, the ID registry).
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/StreamingInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct Vector4f;
class GfxDevice;
class ImageReference;

// A texture's sampler settings, serialised as "GLTextureSettings".
struct TextureSettings
{
    int m_FilterMode = kTexFilterBilinear;
    int m_Aniso = 1;
    float m_MipBias = 0.0f;
    int m_WrapMode = kTexWrapRepeat;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Reset() { *this = TextureSettings(); }
    // Filter mode into 0-2, wrap mode into 0-1.
    void CheckConsistency();
    // The level the device samples with: 1 for level 0 or point filtering, else the level
    // clamped to the global limits.
    int GetAniso() const;
    // Hands the settings to the device texture (the last argument has no effect).
    void Apply(GfxDevice& device, TextureID texture, TextureDimension dimension, bool hasMipMap,
               TextureColorSpace colorSpace, ShadowSamplingMode shadow, bool) const;
    void Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace,
               ShadowSamplingMode shadow) const;

    // The clamp range of every texture's anisotropic level; values outside 1-16 are logged as
    // errors and kept all the same.
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);
};

template<class TransferFunction>
void TextureSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_FilterMode);
    TRANSFER(m_Aniso);
    TRANSFER(m_MipBias);
    TRANSFER(m_WrapMode);
}

class Texture : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Texture, NamedObject, kClassTexture, "Texture")
public:
    enum AnisotropicFiltering
    {
        kAnisoDisable = 0,
        kAnisoEnable = 1,
        kAnisoForceEnable = 2,
    };

    // Takes a fresh texture ID from the real device (the process-wide counter without one).
    Texture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture() override;
    TextureID GetTextureID() const { return m_TexID; }
    // The current device's own handle of the texture (a GL name); 0 when it has none.
    intptr_t GetNativeTexturePtr() const;

    // What property sheets read of a texture; the texture classes refine them.
    virtual TextureDimension GetDimension() const { return kTexDim2D; }
    virtual ShadowSamplingMode GetShadowSamplingMode() const { return kShadowSamplingNone; }
    // The ID of the texture without a scaled (downsized) copy; the own ID when there is none.
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    // The size of the pixel data, and of the texture on the device.
    virtual int GetDataWidth() const { return 0; }
    virtual int GetDataHeight() const { return 0; }
    virtual bool IsNPOTAllowed() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int CountMipmaps() const { return m_MipCount; }
    // Hands the sampler settings to the current device.
    virtual void ApplySettings();
    // The device copy of the pixels; a texture class without one has nothing to do.
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) {}
    virtual void UploadToGfxDevice() {}
    // Copies the texture's pixels into `destination` with the given blit mode; `chooseMip` lets
    // the texture read from the smallest level that still covers the destination. False when
    // the texture keeps no pixels the CPU can read.
    virtual bool ExtractImageImpl(ImageReference* destination, int blitMode, bool chooseMip, int imageIndex) const = 0;

    // 1/width and 1/height as the texture keeps them.
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    // The serialised "m_LightmapFormat": how shaders decode samples of this texture.
    int GetUsageMode() const { return m_UsageMode; }
    // The serialised "m_ColorSpace": 0 linear, 1 sRGB.
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The pixel format of the texture's data.
    TextureFormat GetTextureFormat() const { return m_Format; }

    // ---- Sampler settings: each setter applies them when the value changes ----
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    TextureFilterMode GetFilterMode() const { return static_cast<TextureFilterMode>(m_TextureSettings.m_FilterMode); }
    TextureWrapMode GetWrapMode() const { return static_cast<TextureWrapMode>(m_TextureSettings.m_WrapMode); }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(TextureColorSpace colorSpace);
    void SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace colorSpace) { m_ColorSpace = colorSpace; }
    // Stored for the next ApplySettings.
    void SetFilterAndWrapMode(TextureFilterMode filter, TextureWrapMode wrap)
    {
        m_TextureSettings.m_FilterMode = filter;
        m_TextureSettings.m_WrapMode = wrap;
    }

    void Reset() override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Holders outside the texture classes; the last Release destroys the texture.
    void Retain() { ++m_RefCount; }
    void Release();

    // ---- Process-wide policies ----
    // How many top mip levels every 2D upload skips; a change re-uploads every texture when
    // asked to.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);
    // The anisotropic mode; a change re-applies every loaded texture's settings.
    static void SetAnisoLimit(AnisotropicFiltering mode);
    static AnisotropicFiltering GetAnisoLimit();
    // The forced minimum and the maximum level of the modes; -1 stands for the default (9, 16).
    static void SetGlobalAnisoLimits(int forcedMinimum, int globalMaximum);

    // The texture that owns a device texture ID; the first entry of an ID is kept.
    static void AddToTextureIDMap(TextureID id, Texture* texture);
    static void RemoveFromTextureIDMap(TextureID id);
    static Texture* FindTextureByID(TextureID id);
    static size_t TextureIDMapSize();

    static void InitializeClass();
    static void CleanupClass();

protected:
    TextureSettings m_TextureSettings;
    TextureID m_TexID;
    int m_UsageMode = 0;
    int m_ColorSpace = 0;
    int m_RefCount = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int m_MipCount = 1;
    TextureFormat m_Format = kTexFormatRGBA32;
};

// Uploads a 2D mip chain, first skipping up to masterTextureLimit top levels (never past an
// 8x8 level) and then the levels above the device's maximum size; a texture still too large
// becomes a 1x1 ARGB32 colour. Always true.
bool UploadTexture2DData(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int mipCount,
                         TextureFormat format, uint32_t uploadFlags, int usageMode, TextureColorSpace colorSpace,
                         int masterTextureLimit, GfxDevice& device);

// The vector shaders decode a sample of a texture with: per usage mode, and with the texture's
// colour space when the project renders in linear space (0 otherwise).
Vector4f GetTextureDecodeValues(int usageMode, int colorSpace);
// The same with a brightness folded in (gamma to linear first when colorSpace is not 0).
Vector4f GetTextureDecodeValuesWithIntensity(int usageMode, int colorSpace, float intensity);

void RegisterClass_Texture();

// Code that names Texture2D through this header keeps compiling; new code includes
// Texture2D.h itself.
#include "Runtime/Graphics/Texture2D.h"

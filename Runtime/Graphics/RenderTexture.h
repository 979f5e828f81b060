#pragma once
// RenderTexture: a texture the GPU draws into. It describes its targets (size, samples, colour
// and depth formats, dimension, mips, sRGB) and makes them on the device only when first used,
// as up to three surfaces: colour, a single-sample resolve partner of a multisampled colour,
// and depth. While the surfaces exist the description is frozen. Every awakened render texture
// is in one list, so a device reset can drop all surfaces at once.
#include "Runtime/Graphics/Texture.h"

#include <cstdint>
#include <vector>

struct GfxRenderTargetSetup;
struct RenderSurfaceBase;
class ShaderPropertySheet;
namespace Prismel
{
struct FastPropertyName;
}

class RenderTexture : public Texture
{
    ORVANE_DECLARE_OBJECT(RenderTexture, Texture, static_cast<ClassIDType>(84), "RenderTexture")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    RenderTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RenderTexture() override;

    // A read that breaks the stored rules (sizes below 1, anti-aliasing other than 1, 2, 4, 8,
    // formats out of range) is refused with an error naming the texture, which keeps what it had.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Surfaces ----
    // Makes the surfaces; true when the texture is created afterwards. Refusals are logged.
    bool Create();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // Drops the surfaces (the description stays); the active texture gives way to the screen.
    void Release();
    // Makes the screen active, then releases every render texture.
    static void ReleaseAll();
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    TextureID GetDepthTextureID() const { return m_DepthTextureID; }
    bool IsDepthTextureInUse() const { return m_DepthTextureInUse; }

    void DiscardContents();
    void DiscardContents(bool color, bool depth);
    // The next switch away keeps the contents without a resolve warning.
    void MarkRestoreExpected();
    // The multisampled colour into its resolve surface, where there is one.
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the active target into this texture (made first when needed).
    void GrabPixels(int x, int y, int width, int height);
    // Gives the vertical texel size the sign a flipped target reads with.
    void CorrectVerticalTexelSize(bool positive);
    // Binds this texture to the sheet's texture property, unscaled.
    void SetGlobalProperty(const Prismel::FastPropertyName& name, ShaderPropertySheet& sheet);

    // ---- Description (frozen while created, except the shadow sampling mode) ----
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool IsCreatedFromScript() const { return m_CreatedFromScript; }
    bool GetInvertProjection() const { return m_InvertProjection; }
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth);
    void SetDimension(TextureDimension dimension);
    void SetColorFormat(RenderTextureFormat format);
    void SetDepthFormat(DepthBufferFormat format);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool srgb);
    // What SetSRGBReadWrite keeps for a texture of the format: sRGB only in linear space and
    // never for the default HDR format.
    static bool StoredSRGBReadWrite(bool srgb, RenderTextureFormat format);
    void SetEnableRandomWrite(bool enable);
    void SetShadowSamplingMode(ShadowSamplingMode mode);
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    void SetPoolDepthFlag(bool flag) { m_PoolDepthFlag = flag; }
    bool GetPoolDepthFlag() const { return m_PoolDepthFlag; }
    // Surfaces made later start with undefined contents (discarded as soon as they exist).
    void SetDiscardOnCreate(bool discard) { m_DiscardOnCreate = discard; }
    bool GetDiscardOnCreate() const { return m_DiscardOnCreate; }
    void SetInvertProjection(bool invert) { m_InvertProjection = invert; }

    // The mip flag this device can honour for this texture's dimension.
    bool GetSupportedMipMapFlag(bool mipMap) const;
    // Refreshes texel size and mip count.
    void OnUpdateExtents(bool mipMap);

    // ---- Texture ----
    TextureDimension GetDimension() const override { return m_Dimension; }
    ShadowSamplingMode GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    // The pixels live on the GPU only: read them back through the device instead.
    bool ExtractImageImpl(ImageReference*, int, bool, int) const override { return false; }
    size_t GetRuntimeMemorySize() const override;
    // Clamps the description into range and joins the list of render textures; no surfaces.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    // ---- Active target (RenderTextureActive.cpp) ----
    // The texture (or the screen for null) at a mip level and cube face (-1: none); flags as
    // RenderTextureSwitchFlags. False when nothing was switched.
    static bool SetActive(RenderTexture* texture, int mipLevel, int cubeFace, uint32_t flags);
    // Up to eight colour surfaces and a depth surface; nulls stand for the screen's.
    static bool SetActive(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                          RenderTexture* const* textures, int mipLevel, int cubeFace, uint32_t flags);
    // A prepared setup; textures[0] is the texture of colour surface 0 (null: the screen).
    static bool SetActive(const GfxRenderTargetSetup& setup, RenderTexture* const* textures, uint32_t flags);
    // The render texture of the device's active colour surface at the index, else of its
    // active depth surface; null for the screen.
    static RenderTexture* GetActive(int index = 0);

    // Every awakened render texture.
    static const std::vector<RenderTexture*>& GetRenderTextures();

private:
    void DestroySurfaces();
    bool RefuseWhenCreated(const char* message) const;

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    RenderTextureFormat m_ColorFormat = kRTFormatARGB32;
    DepthBufferFormat m_DepthFormat = kDepthFormat24;
    TextureDimension m_Dimension = kTexDim2D;
    ShadowSamplingMode m_ShadowSamplingMode = kShadowSamplingNone;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_CreatedFromScript = false;
    bool m_PoolDepthFlag = false;
    bool m_DiscardOnCreate = false;
    bool m_InvertProjection = true;
    TextureID m_DepthTextureID;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolveSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    int64_t m_RegisteredSize = 0;
    bool m_InList = false;
    bool m_DepthTextureInUse = false;
    // The refusal as first target is logged once per texture.
    bool m_Logged3DTargetError = false;
};

// Flags of a target switch.
enum RenderTextureSwitchFlags : uint32_t
{
    kRTSwitchKeepViewport = 0x01,
    kRTSwitchSetupFlag3 = 0x02,
    kRTSwitchDontCareColor = 0x04, // every colour load action 2
    kRTSwitchDontCareDepth = 0x08, // depth load action 2; resolves even targets that stay bound
    kRTSwitchSetupFlag4 = 0x10,
};

// Null when the device has no render textures or the texture cannot be created.
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture);
// Null discards the screen's surfaces.
void RenderTextureDiscardContents(RenderTexture* texture, bool color, bool depth);
// Bytes of one sample, colour (mips add a third) and depth.
int64_t EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat color,
                                  DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMapped);
// The device has stencil and the depth format (the screen's for null) has it.
bool RenderTextureSupportsStencil(const RenderTexture* texture);

void RegisterClass_RenderTexture();

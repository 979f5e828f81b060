/*
 * Turns a stored or scripted description into device surfaces and takes them down again. Setters
 * and Transfer fill the description, AwakeFromLoad brings it into range and enters the texture in
 * gRenderTextures, and Create checks it against the device's capabilities, makes the surfaces and
 * sends the sampler settings. Release undoes Create and leaves the description, so a later Create
 * can start again from it. IsCreated is the switch between the two states: most setters refuse
 * while it is true, and ApplySettings does nothing while it is false. The bytes reported to the
 * device on creation are remembered and taken back on destruction.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

ORVANE_IMPLEMENT_OBJECT(RenderTexture, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

namespace
{
// Plain pointers without ownership. AwakeFromLoad enters a texture and MainThreadCleanup takes it
// out, which must happen before the object dies, because ReleaseAll calls into every entry.
std::vector<RenderTexture*> gRenderTextures;

// Bytes, not bits, for one pixel, indexed by RenderTextureFormat; EstimateRenderTextureSize
// multiplies them straight into a byte total. A change to the order of the enum has to be matched
// here.
constexpr int kRenderTextureFormatBPP[kRTFormatCount] = {4,  4, 8, 4, 2, 2, 2,  4, 4, 8, 8,
                                                         16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Bytes for one pixel, indexed by DepthBufferFormat; the 24 bit format is counted as 4.
constexpr int kDepthFormatBPP[kDepthFormatCount] = {0, 2, 4};

// Surface creation flags.
enum : uint32_t
{
    kCreateMips = 0x02,
    kCreateSRGB = 0x04,
    kCreateShadowMap = 0x08,
    kCreateRandomWrite = 0x10,
    kCreatePoolDepth = 0x20,
    // Set for a surface that needs no memory of its own, such as the colour side of a depth
    // texture. The device is still asked for that surface, which is why Create can treat a null
    // colour or depth surface as a failure.
    kCreateNoStorage = 0x40,
    kCreateGenerateMips = 0x80,
    kCreateResolve = 0x200,
};

bool IsPowerOfTwoExtent(int value)
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, while 96 & 95 is
    // 64. The first test is needed because 0 & -1 is 0 as well.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsOpenGLRenderer(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool DeviceHasRenderTextures()
{
    return IsGfxDevice() && GetGraphicsCaps().hasRenderToTexture;
}

void WarningObject(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, instanceID);
}

// The first accepted count of 8, 4, 2 (halving from the request) that both masks allow.
int ChooseSampleCount(int samples, uint32_t colorMask, uint32_t depthMask)
{
    // The count itself is the mask bit. With a colour mask of 6 and a depth mask of 2, a request
    // for 8 fails both, 4 fails the depth mask and 2 is taken. If 2 fails too, the loop ends at 1.
    while (samples >= 2 && !((colorMask & samples) && (depthMask & samples)))
        samples /= 2;
    return std::max(samples, 1);
}
} // namespace

RenderTexture::RenderTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The depth gets a texture id of its own at construction, whether or not Create will use it.
    // Without a device the id comes from the static generator, so textures can be constructed
    // before graphics start.
    m_DepthTextureID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : GfxDevice::NextTextureID();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

RenderTexture::~RenderTexture()
{
    // The device may already be gone when the last textures die; then there is nothing to give the
    // id back to.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FreeTextureID(m_DepthTextureID);
}

// ---- Serialisation ----

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The transfer runs on copies, so a refused read leaves these members untouched. The two
    // formats travel as int, which lets a number out of range be tested before it is cast to its
    // enum. Volume depth, dimension and random write are not stored here.
    int width = m_Width, height = m_Height, antiAliasing = m_AntiAliasing;
    int depthFormat = m_DepthFormat, colorFormat = m_ColorFormat;
    bool mipMap = m_MipMap, generateMips = m_GenerateMips, srgb = m_SRGB;
    TextureSettings settings = m_TextureSettings;
    // The stored order keeps the depth format before the colour format.
    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(antiAliasing, "m_AntiAliasing");
    transfer.Transfer(depthFormat, "m_DepthFormat");
    transfer.Transfer(colorFormat, "m_ColorFormat");
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(srgb, "m_SRGB");
    // Part of the stored layout after the three flags: without it the settings would be read from
    // the wrong offset in existing data.
    transfer.Align();
    transfer.Transfer(settings, "m_TextureSettings");
    // Writing ends here; the checks and the release below concern reads only.
    if (!transfer.IsReading())
        return;

    const char* refusal = nullptr;
    if (width <= 0 || height <= 0)
        refusal = "width and height must be larger than 0";
    else if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        refusal = "anti-aliasing must be 1, 2, 4 or 8";
    else if (colorFormat < 0 || colorFormat >= kRTFormatCount)
        refusal = "invalid colour format";
    else if (depthFormat < 0 || depthFormat >= kDepthFormatCount)
        refusal = "invalid depth format";
    if (refusal != nullptr)
    {
        ErrorStringObject(Format("RenderTexture '%s' refused: %s (%dx%d, anti-aliasing %d, colour %d, depth %d)",
                                 GetName(), refusal, width, height, antiAliasing, colorFormat, depthFormat)
                              .c_str(),
                          GetInstanceID());
        return;
    }
    // Loading over a created texture would leave surfaces of another description behind.
    Release();
    m_Width = width;
    m_Height = height;
    m_AntiAliasing = antiAliasing;
    m_DepthFormat = static_cast<DepthBufferFormat>(depthFormat);
    m_ColorFormat = static_cast<RenderTextureFormat>(colorFormat);
    m_MipMap = mipMap;
    m_GenerateMips = generateMips;
    m_SRGB = srgb;
    m_TextureSettings = settings;
    // The settings come from the file unchecked, unlike the fields above, so they are put in order
    // after the copy.
    m_TextureSettings.CheckConsistency();
}

// ---- Life cycle ----

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer has already refused bad stored sizes; the clamps also cover values that arrived
    // through the setters, which accept any width, height or volume depth.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, and the width decides: 512x300 becomes 512x512. This precedes the
    // wrap mode test below, which would otherwise see the discarded height and take repeat away
    // from a valid cube.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    if ((!IsPowerOfTwoExtent(m_Width) || !IsPowerOfTwoExtent(m_Height)) &&
        m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // An object can be awakened more than once. Taking out the old entry first keeps each texture
    // in the list a single time; it moves to the end.
    if (m_InList)
        gRenderTextures.erase(std::remove(gRenderTextures.begin(), gRenderTextures.end(), this), gRenderTextures.end());
    gRenderTextures.push_back(this);
    m_InList = true;
    // Uses the requested mip flag for now. Create calls this again with what the device really
    // granted.
    OnUpdateExtents(m_MipMap);
}

void RenderTexture::MainThreadCleanup()
{
    // Surfaces go first, while the texture is still whole, since Release may have to switch the
    // active target and tell the render manager about this object.
    Release();
    if (m_InList)
        gRenderTextures.erase(std::remove(gRenderTextures.begin(), gRenderTextures.end(), this), gRenderTextures.end());
    m_InList = false;
    // The map entry is dropped here and the id itself is freed in the destructor, so the map does
    // not point at this texture once the id can be handed out again.
    Texture::RemoveFromTextureIDMap(m_DepthTextureID);
    Super::MainThreadCleanup();
}

const std::vector<RenderTexture*>& RenderTexture::GetRenderTextures()
{
    return gRenderTextures;
}

// ---- Creation ----

bool RenderTexture::GetSupportedMipMapFlag(bool mipMap) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Capabilities can only take the flag away: a request for no mips stays false. The power of
    // two rule is not checked here but in Create, where the final size is known.
    bool supported = mipMap && caps.hasMipMappedRenderTextures;
    if (m_Dimension == kTexDimCUBE)
        supported = supported && !caps.noMipsOnCubeRenderTextures;
    if (m_Dimension == kTexDim3D)
        supported = supported && !caps.noMipsOn3DRenderTextures;
    return supported;
}

void RenderTexture::OnUpdateExtents(bool mipMap)
{
    // A size of 0 leaves one mip and the previous texel size, which avoids a division by zero.
    m_MipCount = 1;
    if (m_Width == 0 || m_Height == 0)
        return;
    m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
    // The result is positive for a valid height, so any sign set by CorrectVerticalTexelSize is
    // lost here and has to be applied again after a resize or a Create.
    m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
    if (mipMap)
        m_MipCount = CalculateMipMapCount3D(m_Width, m_Height, 1);
}

// Works in stages: refuse what cannot be made, settle size, format and sample count, decide which
// surface carries which texture id, make the surfaces, then register them. Refusals before the
// surface stage leave nothing to clean up, though a reduced size may already be stored in the
// description.
bool RenderTexture::Create()
{
    if (!DeviceHasRenderTextures())
        return false;
    if (IsCreated())
        return true;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    auto refuse = [id](const char* message)
    {
        ErrorStringObject(message, id);
        return false;
    };

    // SetWidth and SetHeight store any number, so this is where a bad size is caught.
    if (m_Width < 1 || m_Height < 1)
        return refuse("RenderTexture.Create failed: width & height must be larger than 0");
    if (m_Dimension == kTexDimCUBE &&
        (!IsPowerOfTwoExtent(m_Width) || !IsPowerOfTwoExtent(m_Height) || m_Width != m_Height))
        return refuse("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    // A power of two size that the device rejects is halved until it fits, for example 8192x2048
    // to 4096x1024; other sizes are refused, as halving could not keep their proportions exactly.
    // The smaller size is written to the members and stays after Release.
    while (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        if (!IsPowerOfTwoExtent(m_Width) || !IsPowerOfTwoExtent(m_Height))
            return refuse("RenderTexture.Create failed: requested size is too large.");
        if (caps.maxRenderTextureSize < 4)
            return refuse("RenderTexture.Create failed: maxRenderTextureSize is too small");
        // Halving stops at 4, which the maximum admits: the loop ends.
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    // The range test comes first because the format is then used as an index into the capability
    // array.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.supportsRenderTextureFormat[m_ColorFormat])
        return refuse("RenderTexture.Create failed: format unsupported.");
    const bool powerOfTwo = IsPowerOfTwoExtent(m_Width) && IsPowerOfTwoExtent(m_Height);
    if (!powerOfTwo && caps.npotRT == 0)
        return refuse("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    if (m_Dimension == kTexDimCUBE && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
        return refuse("RenderTexture.Create failed: cubemap not supported.");
    if (m_Dimension == kTexDim3D && (!caps.has3DTexture || !caps.has3DRenderTextures))
        return refuse("RenderTexture.Create failed: volume texture not supported.");

    // True when the depth surface itself is what shaders sample. On a device without native
    // support the same formats are drawn into an ordinary colour surface, and the rest of Create
    // treats them as colour.
    const bool depthTexture = (m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
                              (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadow);
    // A native depth texture has its pixels in the depth surface, so a depth format of none would
    // leave it without any.
    if (depthTexture && m_DepthFormat == kDepthFormatNone)
    {
        WarningObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing "
                      "to a 16 bit depth buffer.",
                      id);
        m_DepthFormat = kDepthFormat16;
    }
    bool mipsAllowed = GetSupportedMipMapFlag(m_MipMap) && powerOfTwo;
    // The default formats are resolved into a local, so the description keeps the symbolic format
    // and a later Create can resolve it again. The sample masks below need the concrete one as
    // index.
    RenderTextureFormat concrete = m_ColorFormat;
    if (concrete == kRTFormatDefault)
        concrete = device.GetDefaultRTFormat();
    else if (concrete == kRTFormatDefaultHDR)
        concrete = device.GetDefaultHDRRTFormat();

    int samples = std::clamp(m_AntiAliasing, 1, 8);
    if (caps.hasMultiSample && samples >= 2)
    {
        const uint32_t colorMask =
            m_SRGB ? caps.renderTextureSampleMasksSRGB[concrete] : caps.renderTextureSampleMasks[concrete];
        // Colour and depth surfaces are made with the same count, so both masks must allow it. The
        // chosen count stays local; m_AntiAliasing keeps the request.
        samples = ChooseSampleCount(samples, colorMask, caps.depthSampleMasks[m_DepthFormat]);
    }
    else
        samples = 1;
    if (m_Dimension != kTexDim2D)
        samples = 1;
    // Multisampling wins over mips: a texture that asks for both gets a single level.
    if (samples >= 2)
        mipsAllowed = false;

    // Needed only where the device does not resolve by itself. The multisampled surface is then
    // drawn into, and ResolveAntiAliasedSurface copies it to the one shaders read.
    const bool resolveSurface = samples >= 2 && !caps.hasMultiSampleAutoResolve;
    TextureID colorID, resolveID, depthID;
    m_DepthTextureInUse = false;
    // m_TexID is the id that shaders sample, and it goes to the surface holding the readable
    // pixels: depth for a single-sampled depth texture, the resolve partner where there is one,
    // otherwise colour. With 4 samples and no automatic resolve, for instance, the colour surface
    // gets no id.
    if (depthTexture)
    {
        if (samples <= 1)
            depthID = m_TexID;
    }
    else
    {
        if (resolveSurface)
            resolveID = m_TexID;
        else
            colorID = m_TexID;
        // Lets shaders read the depth of a colour texture through the second id. The flag set here
        // makes the id map and ApplySettings look after that id too.
        if (m_Dimension == kTexDim2D && samples <= 1 && m_DepthFormat != kDepthFormatNone &&
            caps.hasColorRenderTextureDepthSampling && !caps.forbidColorRenderTextureDepthSampling)
        {
            depthID = m_DepthTextureID;
            m_DepthTextureInUse = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mipsAllowed)
        colorFlags |= kCreateMips;
    if (m_GenerateMips)
        colorFlags |= kCreateGenerateMips;
    if (m_SRGB)
        colorFlags |= kCreateSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kCreateRandomWrite;
    // A missing id alone is not enough to drop the storage: a multisampled colour surface with a
    // resolve partner has no id either, yet it is the one drawn into.
    if ((colorID.m_ID == 0 && samples < 2) || depthTexture)
        colorFlags |= kCreateNoStorage;
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                     concrete, colorFlags);
    if (resolveSurface)
        m_ResolveSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
                                                           concrete, colorFlags | kCreateResolve);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        depthFlags |= kCreateShadowMap;
        // A shadow map starts with depth comparison on each creation, replacing a mode that was
        // set earlier; SetShadowSamplingMode can change it afterwards.
        m_ShadowSamplingMode = kShadowSamplingCompareDepths;
    }
    if (m_PoolDepthFlag)
        depthFlags |= kCreatePoolDepth;
    // Without a depth format and without an id to sample, the surface exists in name only.
    if (depthID.m_ID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kCreateNoStorage;
    m_DepthSurface =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);
    if (!m_ColorSurface || !m_DepthSurface)
    {
        ErrorStringObject("RenderTexture.Create failed", id);
        // DestroySurfaces returns early when neither colour nor depth was made, so the direct
        // calls after it are what reaches a resolve surface that was made alone. The registered
        // size is still 0 here, so no bytes are taken back.
        DestroySurfaces();
        device.DestroyRenderSurface(m_ColorSurface);
        device.DestroyRenderSurface(m_ResolveSurface);
        device.DestroyRenderSurface(m_DepthSurface);
        m_DepthTextureInUse = false;
        return false;
    }

    // Kept so that DestroySurfaces subtracts exactly what was added here, even if a fresh estimate
    // would differ by then.
    m_RegisteredSize = static_cast<int64_t>(GetRuntimeMemorySize());
    device.ChangeRenderTextureBytes(m_RegisteredSize);
    Texture::AddToTextureIDMap(m_TexID, this);
    if (m_DepthTextureInUse)
        Texture::AddToTextureIDMap(m_DepthTextureID, this);
    if (m_CreatedFromScript)
    {
        device.SetSurfaceFlags(m_ColorSurface, 2, ~3u);
        device.SetSurfaceFlags(m_DepthSurface, 2, ~3u);
    }
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    // Links a surface back to its texture. Only colour and depth are entered, and DestroySurfaces
    // removes the same two.
    RenderTextureMap::Update(m_ColorSurface, this);
    RenderTextureMap::Update(m_DepthSurface, this);
    // Possible only now, since DiscardContents does nothing until the surfaces exist.
    if (m_DiscardOnCreate)
        DiscardContents(true, true);
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    // Takes the granted mip flag, not the requested one, so a refused mip chain leaves a count of
    // 1. This and the colour space come before ApplySettings, which sends the sampler state for
    // both.
    OnUpdateExtents(mipsAllowed);
    ApplySettings();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    // The map entries go while the pointers are still valid keys; after the loop below they are
    // null.
    RenderTextureMap::Remove(m_ColorSurface);
    RenderTextureMap::Remove(m_DepthSurface);
    // During shut-down the device can be missing. The pointers are still cleared, so IsCreated
    // turns false either way.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device)
        device->ChangeRenderTextureBytes(-m_RegisteredSize);
    m_RegisteredSize = 0;
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface})
    {
        if (!*surface)
            continue;
        // The render manager hears of the surface before it is destroyed, while the pointer can
        // still be compared with its own.
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->OnRenderSurfaceDestroyed(*surface, this);
        if (device)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::Release()
{
    // The screen takes over before the surfaces go, or the device would be left drawing into a
    // destroyed target. The device test comes first because the active target is looked up through
    // the device.
    if (IsGfxDevice() && GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0);
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Switching to the screen once up front spares the active texture the error that Release logs.
    if (IsGfxDevice())
        SetActive(nullptr, 0, -1, 0);
    // Releasing never changes the list, but a copy keeps the walk safe if it ever does.
    const std::vector<RenderTexture*> textures = gRenderTextures;
    for (RenderTexture* texture : textures)
        texture->Release();
}

RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture)
{
    if (!texture || !DeviceHasRenderTextures())
        return nullptr;
    texture->Create();
    // The outcome is read from IsCreated, so callers may use a returned texture's surfaces without
    // further tests.
    return texture->IsCreated() ? texture : nullptr;
}

// ---- Settings ----

void RenderTexture::ApplySettings()
{
    // Create applies the settings: sent before it, they would make the device a texture under the
    // id (a GL name and its record) that no Release gives back, and that outlives the device.
    if (!IsGfxDevice() || !IsCreated())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // These formats cannot be filtered on such a device, so sampling falls back to nearest. The
    // change is made in the stored settings and therefore lasts.
    if (IsOpenGLRenderer(GetGfxDevice().GetRenderer()) &&
        ((IsHalfRTFormat(m_ColorFormat) && !caps.hasHalfFloatFiltering) ||
         (IsFloatRTFormat(m_ColorFormat) && !caps.hasFloatFiltering) ||
         (m_ColorFormat == kRTFormatDepth && !caps.hasDepthFiltering)))
        m_TextureSettings.m_FilterMode = kTexFilterNearest;
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthTextureInUse)
        m_TextureSettings.m_Aniso = 0;
    // The stored colour space counts only when the project runs in linear space; otherwise linear
    // is sent whatever the texture holds.
    const TextureColorSpace colorSpace = GetActiveColorSpace() == kLinearColorSpace
                                             ? static_cast<TextureColorSpace>(m_ColorSpace)
                                             : kTexColorSpaceLinear;
    m_TextureSettings.Apply(GetGfxDevice(), m_TexID, m_Dimension, HasMipMap(), colorSpace, m_ShadowSamplingMode, false);
    if (m_DepthTextureInUse)
        m_TextureSettings.Apply(GetGfxDevice(), m_DepthTextureID, m_Dimension, HasMipMap(), colorSpace,
                                m_ShadowSamplingMode, false);
}

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    // Returns true when the caller must stop. The setters call it before they write, because a
    // changed description would no longer match the living surfaces; Release first, then set.
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Width = width;
    OnUpdateExtents(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    OnUpdateExtents(m_MipMap);
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // The same four counts that Transfer accepts. A count such as 3 would be tested against two
    // mask bits at once in ChooseSampleCount.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (RefuseWhenCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(TextureDimension dimension)
{
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetColorFormat(RenderTextureFormat format)
{
    // With a device the default format becomes concrete at once; without one it is stored as it is
    // and Create resolves it.
    if (format == kRTFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRTFormat();
    // One unsigned comparison covers both ends of the range: -1 turns into 4294967295 and fails as
    // well.
    if (static_cast<unsigned>(format) >= static_cast<unsigned>(kRTFormatCount))
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format)
{
    if (static_cast<unsigned>(format) > static_cast<unsigned>(kDepthFormat24))
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    // Stores what the device can honour, so GetMipMap may return false after a request for true.
    // The answer depends on the dimension, which should be set first.
    m_MipMap = GetSupportedMipMapFlag(mipMap);
    OnUpdateExtents(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    // Turning generation off is overruled for a mipmapped texture with a depth buffer. The test
    // sees the mip flag and depth format of this moment, so set those two before this one.
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        WarningObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer", GetInstanceID());
        generate = true;
    }
    if (RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    m_GenerateMips = generate;
}

bool RenderTexture::StoredSRGBReadWrite(bool srgb, RenderTextureFormat format)
{
    // Without a device to ask, half float stands in as the default HDR format.
    const RenderTextureFormat hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    return srgb && GetActiveColorSpace() == kLinearColorSpace && format != hdr;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    // The result depends on the colour format and is not revised when that changes later, so the
    // format has to be set first.
    srgb = StoredSRGBReadWrite(srgb, m_ColorFormat);
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    m_SRGB = srgb;
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (RefuseWhenCreated("Setting random write mode of already created render texture is not supported!"))
        return;
    m_EnableRandomWrite = enable;
}

void RenderTexture::SetShadowSamplingMode(ShadowSamplingMode mode)
{
    // Allowed on a created texture because it changes only how the surface is sampled:
    // ApplySettings sends the mode again and no surface is rebuilt.
    if (mode == m_ShadowSamplingMode || m_ColorFormat != kRTFormatShadowMap)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

// ---- Sizes ----

namespace
{
// Sizes come from files: a product that does not fit saturates rather than wraps.
int64_t SaturatingMultiply(int64_t a, int64_t b)
{
    int64_t product = 0;
    // The builtin returns true when the exact result does not fit. Saturating upwards is right
    // because the callers pass values of 0 or more.
    return __builtin_mul_overflow(a, b, &product) ? INT64_MAX : product;
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}
} // namespace

int64_t EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat color,
                                  DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMapped)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int64_t bpp = (color >= 0 && color < kRTFormatCount) ? kRenderTextureFormatBPP[color] : 0;
    // Here the pixels live in the depth surface, which is added at the end; counting a colour part
    // too would charge them twice.
    if ((color == kRTFormatShadowMap && caps.hasNativeShadow) ||
        (color == kRTFormatDepth && caps.hasNativeDepthTexture))
        bpp = 0;
    // Multiplied in 64 bits: 65536x65536 is 4294967296, which an int could not hold.
    const int64_t pixels = SaturatingMultiply(std::max(width, 0), std::max(height, 0));
    int64_t bytes = SaturatingMultiply(bpp, pixels);
    if (dimension == kTexDimCUBE)
        bytes = SaturatingMultiply(bytes, 6);
    else if (dimension == kTexDim3D)
        bytes = SaturatingMultiply(bytes, std::max(depth, 0));
    // A full mip chain adds 1/4 + 1/16 + ..., close to a third. For 1024x512 at 4 bytes that is
    // 2097152 + 699050 = 2796202, and a 24 bit depth adds 2097152 more, 4893354 in all.
    if (mipMapped && caps.hasMipMappedRenderTextures)
        bytes = SaturatingAdd(bytes, bytes / 3);
    const int depthBpp = (depthFormat >= 0 && depthFormat < kDepthFormatCount) ? kDepthFormatBPP[depthFormat] : 0;
    return SaturatingAdd(bytes, SaturatingMultiply(pixels, depthBpp));
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    const int64_t bytes = SaturatingMultiply(EstimateRenderTextureSize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat,
                                                                       m_DepthFormat, m_Dimension, m_MipMap),
                                             std::max(m_AntiAliasing, 1));
    return static_cast<size_t>(bytes);
}

bool RenderTextureSupportsStencil(const RenderTexture* texture)
{
    if (!GetGraphicsCaps().hasStencil)
        return false;
    // Only depth formats above 16 bits come with stencil.
    if (texture)
        return texture->GetDepthFormat() > kDepthFormat16;
    // The screen's depth buffer carries stencil.
    return true;
}

// ---- Contents ----

void RenderTexture::DiscardContents()
{
    DiscardContents(true, true);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        // Both halves of a multisampled colour go together, so neither keeps old pixels that the
        // other has lost.
        if (m_ColorSurface)
            device.DiscardContents(m_ColorSurface);
        if (m_ResolveSurface)
            device.DiscardContents(m_ResolveSurface);
    }
    if (depth && m_DepthSurface)
        device.DiscardContents(m_DepthSurface);
}

void RenderTextureDiscardContents(RenderTexture* texture, bool color, bool depth)
{
    if (texture)
    {
        texture->DiscardContents(color, depth);
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
        device.DiscardContents(device.GetBackBufferColorSurface());
    if (depth)
        device.DiscardContents(device.GetBackBufferDepthSurface());
}

void RenderTexture::MarkRestoreExpected()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceBase* surface : {m_ColorSurface, m_DepthSurface, m_ResolveSurface})
        if (surface)
            device.IgnoreNextUnresolveOnRS(surface);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Single-sampled textures and devices that resolve by themselves have no partner, and the call
    // does nothing.
    if (m_ResolveSurface && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    RenderSurfaceBase* target = m_AntiAliasing > 1 ? m_ResolveSurface : m_ColorSurface;
    if (!target || !IsGfxDevice())
        return;
    // A negative origin takes its overhang off the size.
    if (x < 0)
    {
        // For x = -10 and width = 100 the copy starts at 0 with a width of 90. A rectangle wholly
        // outside ends at 0 or less and is dropped below.
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // The size is capped to this texture, which receives the pixels.
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
    device.AddGrabCall();
}

void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    if (GetGraphicsCaps().renderTexturesNeedNoVerticalFlip)
        return;
    // The sign is set rather than flipped, so repeated calls with the same argument change
    // nothing.
    m_TexelSizeY = positive ? std::fabs(m_TexelSizeY) : -std::fabs(m_TexelSizeY);
}

void RenderTexture::SetGlobalProperty(const Prismel::FastPropertyName& name, ShaderPropertySheet& sheet)
{
    sheet.SetTextureWithPlacement(name, this, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

namespace
{
// The frame's step that makes the screen the target before the onscreen cameras draw.
void SetBackBufferActiveStep()
{
    if (IsGfxDevice())
        RenderTexture::SetActive(nullptr, 0, -1, 0);
}

void InitializeRenderTextureClass()
{
    // Gives the device a way to drop all surfaces without knowing this class.
    // CleanupRenderTextureClass clears both hooks, so neither is called once the class is gone.
    GfxDevice::SetReleaseAllRenderTexturesFunction(&RenderTexture::ReleaseAll);
    gPlayerLoopCoreSteps.setBackBufferActive = &SetBackBufferActiveStep;
}

void CleanupRenderTextureClass()
{
    GfxDevice::SetReleaseAllRenderTexturesFunction(nullptr);
    gPlayerLoopCoreSteps.setBackBufferActive = nullptr;
}
} // namespace

void RegisterClass_RenderTexture()
{
    RegisterInitializeClassCallback(RenderTexture::kClassID, &RenderTexture::RegisterClass,
                                    &InitializeRenderTextureClass, nullptr, &CleanupRenderTextureClass);
}

// RenderTexture: switching the device's active targets (a texture, several surfaces, or the
// screen), with the resolves of multisampled targets left behind, the viewport of the new
// target and the projection flip.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Setup flag bits the switch flags carry over.
enum : uint32_t
{
    // Bit values of the setup's own flag word. The switch flags need not share them, so SetupFlags
    // translates bit by bit.
    kSetupDontCareColor = 0x01,
    kSetupResolveAll = 0x02,
    kSetupFlag3 = 0x08,
    kSetupFlag4 = 0x10,
};

// Bits without a counterpart here are dropped. kRTSwitchKeepViewport is one of them, which is why
// the last SetActive overload takes the raw switch flags beside the setup.
uint32_t SetupFlags(uint32_t flags)
{
    uint32_t setup = 0;
    if (flags & kRTSwitchSetupFlag3)
        setup |= kSetupFlag3;
    if (flags & kRTSwitchDontCareColor)
        setup |= kSetupDontCareColor;
    if (flags & kRTSwitchDontCareDepth)
        setup |= kSetupResolveAll;
    if (flags & kRTSwitchSetupFlag4)
        setup |= kSetupFlag4;
    return setup;
}

// A pending action applies to one switch only.
void TakePendingActions(RenderSurfaceBase& surface, bool dontCare, uint8_t& load, uint8_t& store)
{
    // A don't-care switch outranks the surface's pending load action, while the store action is
    // the surface's own in either case. Both must be read before the reset below, which wipes them
    // from the surface.
    load = static_cast<uint8_t>(dontCare ? kLoadActionDontCare : surface.loadAction);
    store = static_cast<uint8_t>(surface.storeAction);
    surface.loadAction = kLoadActionLoad;
    surface.storeAction = 0;
}

// Picks the rectangle for drawing to the screen: the current camera's if there is one, else the
// whole screen. The device offset is applied after the conversion to integers and changes the
// viewport in place.
RectInt ScreenViewport(const GfxDevice& device, const RenderSurfaceBase* backBuffer)
{
    Rectf rect;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera)
        rect = camera->GetCameraRect(false);
    else if (ScreenManager* screen = GetScreenManagerPtr())
        rect = Rectf(0.0f, 0.0f, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
    else if (backBuffer) // no screen manager (tools, tests): the back buffer's own size
        rect = Rectf(0.0f, 0.0f, static_cast<float>(backBuffer->width), static_cast<float>(backBuffer->height));
    RectInt viewport = RectfToRectInt(rect);
    ApplyViewportOffsetIfNeeded(device, viewport);
    return viewport;
}
} // namespace

// Single-texture form. A null texture, or a null result from the creation step, selects the
// screen; the rest is left to the array overload with a count of 1.
bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubeFace, uint32_t flags)
{
    // Runs before the surface reads below, because creating the texture is what gives it surfaces
    // to read.
    texture = EnsureRenderTextureIsCreated(texture);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();
    int mip = 0;
    if (texture)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        // Without mip maps the requested level is ignored: level 3 becomes 0.
        mip = texture->HasMipMap() ? mipLevel : 0;
    }
    return SetActive(1, &color, depth, &texture, mip, cubeFace, flags);
}

// Builds the setup for the overload below. Where the device cannot render to textures, the
// screen's surfaces replace all surfaces passed in.
bool RenderTexture::SetActive(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                              RenderTexture* const* textures, int mipLevel, int cubeFace, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* screenColor = device.GetBackBufferColorSurface();
    RenderSurfaceBase* screenDepth = device.GetBackBufferDepthSurface();
    const bool supported = GetGraphicsCaps().hasRenderToTexture;
    // A count of 0 or less becomes 1, so slot 0 of the setup is written on every path.
    count = supported ? std::clamp(count, 1, static_cast<int>(GfxRenderTargetSetup::kMaxColor)) : 1;

    GfxRenderTargetSetup setup;
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = supported && colors && colors[i] ? colors[i] : screenColor;
        setup.color[i] = surface;
        if (surface)
            TakePendingActions(*surface, (flags & kRTSwitchDontCareColor) != 0, setup.colorLoadAction[i],
                               setup.colorStoreAction[i]);
    }
    // A null depth falls back to the screen's depth surface, as a null colour entry falls back to
    // the screen's colour.
    setup.depth = supported && depth ? depth : screenDepth;
    if (setup.depth)
        TakePendingActions(*setup.depth, (flags & kRTSwitchDontCareDepth) != 0, setup.depthLoadAction,
                           setup.depthStoreAction);
    setup.cubeFace = cubeFace;
    int lastMip = 0;
    // The back buffer has level 0 only. Otherwise the size sets the limit: 256x256 has 9 levels,
    // so lastMip is 8, a request for 12 becomes 8 and a negative one 0.
    if (setup.color[0] && !setup.color[0]->backBuffer)
        lastMip = CalculateMipMapCount3D(setup.color[0]->width, setup.color[0]->height, 1) - 1;
    setup.mipLevel = mipLevel < 0 ? 0 : std::min(mipLevel, lastMip);
    setup.flags = SetupFlags(flags);
    // Without support the textures are withheld too: the screen is being bound, so neither the 3D
    // check nor the flip may look at them.
    return SetActive(setup, supported ? textures : nullptr, flags);
}

// Carries out the switch in a fixed order: refuse 3D textures, resolve the old targets, bind the
// new ones, then set viewport and flip. The false result comes before the device is touched, so
// the old targets stay active.
bool RenderTexture::SetActive(const GfxRenderTargetSetup& setup, RenderTexture* const* textures, uint32_t flags)
{
    RenderTexture* first = textures ? textures[0] : nullptr;
    if (first && first->GetDimension() == kTexDim3D)
    {
        // The flag limits the error to one per texture; later attempts still return false,
        // silently.
        if (!first->m_Logged3DTargetError)
            ErrorStringObject("3D RenderTexture cannot be set as active render target", first->GetInstanceID());
        first->m_Logged3DTargetError = true;
        return false;
    }
    GfxDevice& device = GetGfxDevice();

    // Multisampled textures that stop being drawn into are resolved on the way out; with the
    // resolve-all bit, also those that stay.
    const bool resolveAll = (setup.flags & kSetupResolveAll) != 0;
    // Asked before SetRenderTargets, while the device still reports the outgoing targets.
    const int activeCount = device.GetActiveRenderTargetCount();
    for (int i = 0; i < activeCount; ++i)
    {
        RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
        if (!active)
            continue;
        const bool stays =
            std::find(setup.color, setup.color + setup.colorCount, active) != setup.color + setup.colorCount;
        if (stays && !resolveAll)
            continue;
        // A surface with no map entry, such as the screen's, is skipped, and so is a texture with
        // a single sample, which has nothing to resolve.
        RenderTexture* texture = RenderTextureMap::Query(active);
        if (texture && texture->GetAntiAliasing() >= 2)
            texture->ResolveAntiAliasedSurface();
    }

    device.SetRenderTargets(setup);

    // Viewport and flip follow the first colour surface alone; a missing one counts as the screen.
    RenderSurfaceBase* color = setup.color[0];
    const bool screen = !color || color->backBuffer;
    if (!(flags & kRTSwitchKeepViewport))
    {
        // A texture's viewport covers the chosen level: 512x256 at level 2 gives 128x64.
        if (screen)
            device.SetViewport(ScreenViewport(device, color));
        else
            device.SetViewport(RectInt(0, 0, color->width >> setup.mipLevel, color->height >> setup.mipLevel));
    }

    bool invert = false;
    if (!GetGraphicsCaps().renderTexturesNeedNoVerticalFlip)
    {
        // For a texture target the surface's own map entry decides; the texture passed in is asked
        // only when the map does not know the surface.
        if (screen)
            invert = color && (color->flags & kSurfaceUpsideDown) != 0;
        else if (RenderTexture* texture = RenderTextureMap::Query(color))
            invert = texture->GetInvertProjection();
        else
            invert = first && first->GetInvertProjection();
    }
    // Set on every completed switch, false included, so the previous target's flip does not
    // linger.
    device.SetInvertProjectionMatrix(invert);
    return true;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    if (RenderTexture* texture = RenderTextureMap::Query(device.GetActiveRenderColorSurface(index)))
        return texture;
    // The depth surface finds the texture when the colour surface has no entry. With the screen
    // active both lookups miss and the result is null.
    return RenderTextureMap::Query(device.GetActiveRenderDepthSurface());
}

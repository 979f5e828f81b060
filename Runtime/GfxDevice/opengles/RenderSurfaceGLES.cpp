// GfxDeviceGLES: render textures' surfaces, the framebuffer objects made for each distinct
// attachment set (cached per context), resolves of multisampled surfaces and grabs of the
// active target into a texture.
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BlitFramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/ReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The cast is unchecked. It relies on surfaces of this device being allocated as
// RenderSurfaceGLES, as AllocRenderSurface does.
RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

int ClampSamples(int samples)
{
    // The lower bound of 1 keeps the clamp range valid while the capability is still 0. With a
    // maximum of 4, a request for 8 gives 4 and a request for 0 gives 1.
    const int maxSamples = std::max(GetGraphicsCaps().gles.maxAASamples, 1);
    return std::clamp(samples, 1, maxSamples);
}

const GraphicsCapsGLES& CapsGLES()
{
    return GetGraphicsCaps().gles;
}

// A surface's debug label (its texture's or renderbuffer's), at most 128 characters.
std::string SurfaceLabel(ApiGLES& api, const RenderSurfaceBase* base)
{
    const auto* surface = static_cast<const RenderSurfaceGLES*>(base);
    char label[129] = {};
    int length = 0;
    // A renderbuffer takes precedence over a texture here, matching the choice made when the
    // surface is attached to a framebuffer. A surface with neither yields an empty label.
    if (surface->texture && !surface->renderbuffer)
        api.GetDebugLabel(gl::kTexture, surface->texture, sizeof(label), &length, label);
    else if (surface->renderbuffer)
        api.GetDebugLabel(gl::kRenderbuffer, surface->renderbuffer, sizeof(label), &length, label);
    label[128] = '\0';
    return std::string(label, strnlen(label, 128));
}

// A framebuffer whose attachments all carry one label is named after them, so a capture
// shows which render texture it draws into.
void LabelFramebuffer(ApiGLES& api, uint32_t framebuffer, RenderSurfaceBase* const* colors, int colorCount,
                      const RenderSurfaceBase* depth)
{
    std::string common;
    bool first = true;
    bool same = true;
    auto take = [&](const RenderSurfaceBase* surface)
    {
        const std::string label = SurfaceLabel(api, surface);
        // The comparison has to come before common and first are updated. For labels A, A, B it
        // stays true for the first two and turns false at the third, after which it cannot become
        // true again.
        same = same && (first || label == common);
        common = first ? label : common;
        first = false;
    };
    for (int i = 0; i < colorCount; ++i)
        if (colors[i] && !gles::IsDummySurface(colors[i]))
            take(colors[i]);
    if (depth && !gles::IsDummySurface(depth))
        take(depth);
    // No label is set when there was no real attachment, when the labels differ, or when the
    // shared label is empty.
    if (!first && same && !common.empty())
        api.DebugLabel(gl::kFramebuffer, framebuffer, -1, common.c_str());
}
} // namespace

// ---- Surfaces (shared with the shell) ----

bool gles::IsDummySurface(const RenderSurfaceBase* surface)
{
    // A null surface is not reported as a dummy, so callers that can receive null test for it
    // separately.
    return surface && (surface->dummy || (surface->flags & kSurfaceDummy));
}

// Looks up the GL texture behind the surface's TextureID and stores its name in the surface.
// Surfaces without an ID, or already backed by a renderbuffer, are left unchanged. A texture name
// of 0 afterwards sends InitRenderSurfaceGLES down the renderbuffer route.
void gles::EnsureTextureCreated(ApiGLES&, RenderSurfaceGLES* surface)
{
    if (!surface || surface->textureID.m_ID == 0 || surface->renderbuffer)
        return;
    GLESTexture* record = gles::QueryOrCreateTexture(surface->textureID, surface->dimension);
    surface->texture = record ? record->texture : 0;
}

// Allocates the storage of a surface whose format, size and clamped sample count are already set.
// EnsureTextureCreated must have run before, because the texture name decides between texture
// storage and a renderbuffer.
void gles::InitRenderSurfaceGLES(ApiGLES& api, RenderSurfaceGLES* surface, gl::TextureSrgbDecode decode)
{
    const gl::TexFormat format = static_cast<gl::TexFormat>(surface->texFormat);
    if (!surface->texture)
    {
        // An existing renderbuffer is kept, so a wrapped one is not replaced.
        if (!surface->renderbuffer)
            surface->renderbuffer = api.CreateRenderbuffer(surface->samples, format, surface->width, surface->height);
        // Without packed depth-stencil the stencil of a depth-stencil format needs a buffer
        // of its own.
        if (GetGraphicsCaps().hasNativeDepthCubemap && !CapsGLES().hasPackedDepthStencil && !surface->stencilBuffer &&
            gl::IsFormatDepthStencil(api.translate.GetFormatDesc(format)))
            surface->stencilBuffer =
                api.CreateRenderbuffer(surface->samples, gl::kTexFormatStencil8, surface->width, surface->height);
        return;
    }
    // A stereo device may own an eye texture's storage.
    if ((surface->flags & kSurfaceVREyeTexture) && GetIVRDevice() &&
        GetIVRDevice()->CreateEyeTexture(surface->texture, surface, 0, 0))
        return;
    const int mips = (surface->flags & kSurfaceHasMips)
                         ? CalculateMipMapCount3D(surface->width, surface->height, std::max(surface->depth, 1))
                         : 1;
    api.CreateTexture(surface->texture, surface->dimension, format, mips, surface->width, surface->height,
                      std::max(surface->depth, 1));
    if (surface->dimension == kTexDim2D)
    {
        gles::BindTextureOnUnitZero(api, surface->texture, surface->dimension);
        // Depth formats of OpenGL ES 3 cannot be filtered unless they compare: sampled raw,
        // they read nearest.
        api.TextureSampler(surface->texture, surface->dimension,
                           surface->colorSurface ? kTexFilterBilinear : kTexFilterNearest, kTexWrapClamp, 0, 0.0f,
                           false, kShadowSamplingNone, decode);
    }
}

// Settles the format and sample count first, then the texture name, and allocates last, because
// the allocation reads all of them. A dummy still receives its format fields but no storage.
void gles::CreateColorRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, gl::TexFormat format)
{
    surface->texFormat = format;
    surface->format = api.translate.GetFormatDesc(format).internalFormat;
    surface->samples = ClampSamples(surface->samples);
    gles::EnsureTextureCreated(api, surface);
    if (!gles::IsDummySurface(surface))
        gles::InitRenderSurfaceGLES(
            api, surface, (surface->flags & kSurfaceSRGB) ? gl::kTextureSrgbDecode : gl::kTextureSrgbSkipDecode);
}

// Follows the same order as the colour variant, without sRGB decoding, and adds depth comparison
// for shadow maps that live in a texture.
void gles::CreateDepthRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, gl::TexFormat format)
{
    surface->texFormat = format;
    surface->format = api.translate.GetFormatDesc(format).internalFormat;
    surface->samples = ClampSamples(surface->samples);
    gles::EnsureTextureCreated(api, surface);
    if (gles::IsDummySurface(surface))
        return;
    gles::InitRenderSurfaceGLES(api, surface, gl::kTextureSrgbSkipDecode);
    if (surface->texture && (surface->flags & kSurfaceShadowMap) &&
        (surface->samples < 2 || CapsGLES().hasShadowCompareOnMultisampledDepth))
    {
        gles::BindTextureOnUnitZero(api, surface->texture, kTexDim2D);
        // With comparison on, sampling returns the result of reference <= stored depth instead of
        // the depth itself. For a stored 0.6, a reference of 0.5 passes and 0.7 fails.
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

namespace
{
// Depth and samples are raised to at least 1, so a zeroed description still gives a usable
// surface. The device's sample maximum is not applied here; callers that create or wrap real
// storage clamp afterwards.
void DescribeSurface(RenderSurfaceGLES& surface, bool color, const RenderSurfaceDesc& desc)
{
    surface.colorSurface = color;
    surface.width = desc.width;
    surface.height = desc.height;
    surface.depth = std::max(desc.depth, 1);
    surface.samples = std::max(desc.samples, 1);
}
} // namespace

// Returns a heap-allocated placeholder that carries a size but no GL object. It makes no GL call
// and needs no ApiGLES; the caller takes over the pointer.
RenderSurfaceGLES* gles::CreateDummySurface(bool color, const RenderSurfaceDesc& desc)
{
    auto* surface = new RenderSurfaceGLES();
    DescribeSurface(*surface, color, desc);
    surface->flags = kSurfaceDummy;
    surface->dummy = true;
    return surface;
}

// Makes a surface wrap an existing texture ID or renderbuffer, reusing the given object or
// allocating one for null. It records names and format but allocates no pixel storage and deletes
// no GL object. The returned pointer equals the argument unless that was null.
RenderSurfaceGLES* gles::CreateUpdateRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, bool color,
                                                   TextureDimension dimension, TextureID textureID,
                                                   uint32_t renderbuffer, gl::TexFormat format, uint32_t flags,
                                                   const RenderSurfaceDesc& desc)
{
    if (!surface)
        surface = new RenderSurfaceGLES();
    if (flags & kSurfaceDummy)
    {
        // Whatever the surface wrapped before, it now wraps nothing.
        const bool backBuffer = surface->backBuffer;
        *surface = RenderSurfaceGLES();
        DescribeSurface(*surface, color, desc);
        surface->flags = kSurfaceDummy;
        surface->dummy = true;
        surface->backBuffer = backBuffer;
        return surface;
    }
    DescribeSurface(*surface, color, desc);
    surface->textureID = textureID;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->samples = ClampSamples(surface->samples);
    surface->dummy = false;
    surface->renderbuffer = renderbuffer;
    surface->texFormat = format;
    surface->format = api.translate.GetFormatDesc(format).internalFormat;
    surface->stencilBuffer = 0;
    // The old name must be cleared first: EnsureTextureCreated returns early for a renderbuffer or
    // a zero ID, which would leave the previous texture in place.
    surface->texture = 0;
    gles::EnsureTextureCreated(api, surface);
    return surface;
}

RenderSurfaceGLES* gles::CreateUpdateRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, bool color,
                                                   TextureDimension dimension, TextureID textureID,
                                                   uint32_t renderbuffer, RenderTextureFormat format, uint32_t flags,
                                                   const RenderSurfaceDesc& desc)
{
    // The sRGB flag selects the GL format here; the other overload receives a format that is
    // already resolved.
    const gl::TexFormat glFormat =
        api.translate.GetFormat(format, (flags & kSurfaceSRGB) ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    return gles::CreateUpdateRenderSurface(api, surface, color, dimension, textureID, renderbuffer, glFormat, flags,
                                           desc);
}

// Gives the TextureID under which a surface's texture can be used, registering glName with that
// ID's record. A null surface, or one with neither an ID nor a GL name, gives the zero ID.
TextureID gles::TextureIDFromSurface(RenderSurfaceGLES* surface, uint32_t glName)
{
    if (!surface)
        return TextureID();
    TextureID id = surface->textureID;
    // The new ID is not written back into the surface, so the caller has to keep it. A second call
    // for the same ID-less surface would create another one.
    if (id.m_ID == 0 && glName != 0)
        id = GetRealGfxDevice().CreateTextureID();
    if (id.m_ID == 0)
        return id;
    if (GLESTexture* record = gles::QueryOrCreateTexture(id, kTexDimNone))
    {
        // Passing 0 keeps the texture name the record already has and updates just its dimension.
        if (glName != 0)
            record->texture = glName;
        record->dimension = surface->dimension;
    }
    return id;
}

// ---- The device's surface slots ----

RenderSurfaceBase* GfxDeviceGLES::AllocRenderSurface(bool color)
{
    // The surface starts without any GL object; the platform create calls fill it in later.
    auto* surface = new RenderSurfaceGLES();
    surface->ownsStorage = true;
    surface->colorSurface = color;
    return surface;
}

size_t GfxDeviceGLES::RenderSurfaceStructMemorySize(bool) const
{
    return sizeof(RenderSurfaceGLES);
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* base, RenderTextureFormat format)
{
    RenderSurfaceGLES* surface = AsGLES(base);
    gles::CreateColorRenderSurface(*m_Api, surface,
                                   m_Api->translate.GetFormat(format, (surface->flags & kSurfaceSRGB)
                                                                          ? kTexColorSpaceSRGB
                                                                          : kTexColorSpaceLinear));
    // The format is remembered for texture-backed surfaces under their texture ID.
    // DestroyRenderSurfacePlatform erases the entry together with the texture.
    if (surface->texture)
        m_RenderTextureFormats[surface->textureID.m_ID] = format;
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* base, DepthBufferFormat format)
{
    RenderSurfaceGLES* surface = AsGLES(base);
    // This must be decided before the create call, which then sets the format fields but skips the
    // allocation. An existing dummy mark is kept whatever the format.
    surface->dummy = surface->dummy || format == kDepthFormatNone;
    gles::CreateDepthRenderSurface(*m_Api, surface, m_Api->translate.GetFormat(format));
    return true;
}

// Takes the surface out of every user before deleting its GL objects: first the cached
// framebuffers, then the active setup, then the texture and renderbuffers. The surface structure
// itself is not freed here.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* base)
{
    if (!base)
        return;
    RenderSurfaceGLES* surface = AsGLES(base);
    // Framebuffers of this context holding the surface go now, those of the others later.
    m_Context->AddRenderSurfaceToDeferredFBOInvalidateList(surface, surface->textureID.m_ID, surface->renderbuffer,
                                                           surface->stencilBuffer);
    GfxFramebufferGLES& framebuffers = m_Context->GetFramebuffer();
    const uint32_t fallback = framebuffers.GetDefaultFBO();
    // The cache is keyed by texture ID and renderbuffer name. GL may hand out a deleted
    // renderbuffer name again, so an entry left behind could be returned for an unrelated new
    // surface.
    framebuffers.CleanupFBOMapForTextureID(*m_Api, surface->textureID.m_ID, fallback);
    framebuffers.CleanupFBOMapForRBID(*m_Api, surface->renderbuffer, fallback);
    framebuffers.CleanupFBOMapForRBID(*m_Api, surface->stencilBuffer, fallback);
    if (framebuffers.RemoveSurfaceFromSetups(base))
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    // This runs before the deletions, so the context is back on a valid target when the objects
    // go.
    FallbackToValidFramebufferState();
    if (surface->textureID.m_ID != 0 && surface->texture)
    {
        DeleteTexture(surface->textureID);
        m_RenderTextureFormats.erase(surface->textureID.m_ID);
    }
    if (surface->renderbuffer)
        m_Api->DeleteRenderbuffer(surface->renderbuffer);
    if (surface->stencilBuffer)
        m_Api->DeleteRenderbuffer(surface->stencilBuffer);
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    // Slots at or beyond the active colour count give null, whatever the array still holds there.
    if (index < 0 || index >= ActiveSetup().colorCount)
        return nullptr;
    return ActiveSetup().color[index];
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase* surface)
{
    if (!surface)
        return;
    bool active = ActiveSetup().depth == surface;
    for (int i = 0; i < ActiveSetup().colorCount; ++i)
        active = active || ActiveSetup().color[i] == surface;
    // The request is recorded for a surface of the active setup, and then only with invalidation
    // support, because the attachment is dropped while its framebuffer is bound. For other
    // surfaces an older request is cleared, and just the load action below takes effect.
    surface->discardRequested = active && GetGraphicsCaps().gles.hasInvalidateFramebuffer;
    surface->loadAction = kLoadActionDontCare;
}

// ---- Framebuffer objects ----

void GfxDeviceGLES::FallbackToValidFramebufferState()
{
    // An active setup that lost a surface gives way to the back buffer (whether or not GL's
    // current one is still whole).
    if (!m_Context->GetFramebuffer().IsActiveValid())
    {
        // Setting the default targets also replaces the active setup, so there is nothing left to
        // rebind and the function returns.
        SetRenderTargets(GetDefaultColorSurface(), GetDefaultDepthSurface());
        return;
    }
    // Active whole, current not (or bound elsewhere by the clean-up): the active one again.
    BindActiveFramebuffer();
}

// Builds the cache key from object names rather than surface pointers, so different surface
// structures wrapping the same objects share one framebuffer. The indices of the colours are part
// of the key.
GLESRenderTargetSetup GfxDeviceGLES::MakeSetupKey(RenderSurfaceBase* const* colors, int count, RenderSurfaceBase* depth,
                                                  int mipLevel, int cubeFace)
{
    GLESRenderTargetSetup key;
    count = std::clamp(colors ? count : 0, 0, static_cast<int>(GLESRenderTargetSetup::kMaxColor));
    // A lone placeholder colour is no colour at all.
    if (count == 1 && (!colors[0] || colors[0]->dummy))
        count = 0;
    key.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* c = static_cast<const RenderSurfaceGLES*>(colors[i]);
        // Among several colours a placeholder keeps its slot with zero names, so {A, dummy, B}
        // still has a count of 3 and B stays at index 2.
        if (!c || c->dummy)
            continue;
        // A renderbuffer hides the texture ID, as it does in GetFramebufferName's attachment
        // choice.
        key.color[i].textureID = c->renderbuffer ? 0 : c->textureID.m_ID;
        key.color[i].renderbuffer = c->renderbuffer;
    }
    const RenderSurfaceGLES* d = static_cast<const RenderSurfaceGLES*>(depth);
    key.hasDepth = d && !d->dummy;
    if (key.hasDepth)
    {
        key.depthTextureID = d->renderbuffer ? 0 : d->textureID.m_ID;
        key.depthRenderbuffer = d->renderbuffer;
        key.stencilRenderbuffer = d->stencilBuffer;
    }
    // The level is stored as requested, even on devices that will attach level 0 instead. The
    // warning about it therefore appears when such a key is first built, not on each cached
    // lookup.
    key.mipLevel = mipLevel;
    key.cubeFace = cubeFace;
    return key;
}

// Returns the cached framebuffer for an attachment set or builds one on a miss. Building binds the
// new object temporarily and restores the earlier draw binding, so callers must bind the returned
// name themselves.
uint32_t GfxDeviceGLES::GetFramebufferName(RenderSurfaceBase* const* colors, int count, RenderSurfaceBase* depth,
                                           int mipLevel, int cubeFace)
{
    const GLESRenderTargetSetup key = MakeSetupKey(colors, count, depth, mipLevel, cubeFace);
    std::map<GLESRenderTargetSetup, uint32_t>& cache = m_Context->GetFramebuffer().GetCache();
    if (auto found = cache.find(key); found != cache.end())
        return found->second;

    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const uint32_t framebuffer = m_Api->CreateFramebuffer();
    // The earlier binding has to be read before the new framebuffer replaces it.
    const uint32_t previous = m_Api->GetFramebufferBinding(gl::kDrawFramebuffer);
    m_Api->BindFramebuffer(gl::kDrawFramebuffer, framebuffer);
    const GLenum target = caps.drawFramebufferTarget ? caps.drawFramebufferTarget : GL_FRAMEBUFFER;

    int level = mipLevel;
    if (level != 0 && !caps.hasRenderToMipLevel)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // Entry i must name attachment i or GL_NONE, as OpenGL ES 3 requires. For {A, dummy, B} the
    // list is attachment 0, GL_NONE, attachment 2.
    std::vector<uint32_t> drawBuffers;
    for (int i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* c = static_cast<const RenderSurfaceGLES*>(colors[i]);
        if (!c || c->dummy)
        {
            drawBuffers.push_back(GL_NONE);
            continue;
        }
        drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + i);
        if (c->texture && !c->renderbuffer)
        {
            // The six face targets are consecutive enums, so a face index is a plain offset. The
            // callers that pass -1 for no face get face 0 if the texture is a cube map.
            if (c->dimension == kTexDimCUBE)
                m_Api->glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i,
                                              GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(cubeFace, 0, 5), c->texture,
                                              level);
            else if (c->samples > 1 && GetGraphicsCaps().hasMultiSampleAutoResolve)
                m_Api->glFramebufferTexture2DMultisample(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, c->texture,
                                                         level, c->samples);
            else
                m_Api->glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, c->texture, level);
        }
        else
        {
            m_Api->glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, c->renderbuffer);
        }
    }
    if (key.hasDepth)
    {
        const RenderSurfaceGLES* d = static_cast<const RenderSurfaceGLES*>(depth);
        const bool depthStencil =
            gl::IsFormatDepthStencil(m_Api->translate.GetFormatDesc(static_cast<gl::TexFormat>(d->texFormat)));
        if (d->texture && !d->renderbuffer)
        {
            m_Api->glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d->texture, 0);
            // Stencil comes from the separate buffer when there is one, otherwise from the same
            // depth-stencil texture. A format without stencil, or a device without such textures,
            // attaches 0, which leaves stencil empty.
            const bool stencilFromTexture = depthStencil && GetGraphicsCaps().hasDepthAndStencilTextures;
            if (stencilFromTexture && d->stencilBuffer)
                m_Api->glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d->stencilBuffer);
            else
                m_Api->glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                              stencilFromTexture ? d->texture : 0, 0);
        }
        else
        {
            m_Api->glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->renderbuffer);
            // A packed renderbuffer is attached to both points. A dedicated stencil buffer
            // replaces it at the stencil point, and a depth-only format attaches 0 there.
            m_Api->glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                             depthStencil ? (d->stencilBuffer ? d->stencilBuffer : d->renderbuffer)
                                                          : 0);
        }
    }
    // The draw-buffer list belongs to the framebuffer object, so setting it once while the object
    // is bound is enough for later uses from the cache.
    if (!drawBuffers.empty() && caps.hasDrawBuffers)
        m_Api->glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    else if (drawBuffers.empty() && (caps.desktopWithoutES2Compatibility || caps.hasDrawBuffers))
    {
        // Depth only: nothing may be expected of a colour attachment that is not there.
        const uint32_t none = GL_NONE;
        m_Api->glDrawBuffers(1, &none);
    }
    if (caps.hasDebugLabel)
        LabelFramebuffer(*m_Api, framebuffer, colors, key.colorCount, key.hasDepth ? depth : nullptr);
    m_Api->RestoreFramebufferBinding(gl::kDrawFramebuffer, previous);
    cache.emplace(key, framebuffer);
    return framebuffer;
}

// ---- Resolves and grabs ----

bool GfxDeviceGLES::NeedMSAAResolve(const RenderSurfaceBase* source, const RenderSurfaceBase* destination) const
{
    // Answers whether a source must go through a framebuffer resolve before its pixels can be
    // copied. That covers multisampled sources, and also single-sampled ones when just one of the
    // two formats is floating point.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // With automatic resolve the texture already holds resolved pixels.
    if (!source || !caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return false;
    // Copies cannot turn floats into fixed point or back; a framebuffer blit can.
    if (destination && caps.gles.hasBlitFramebuffer)
    {
        const auto isFloat = [&](const RenderSurfaceBase* s) {
            return gl::IsFormatIEEE754(m_Api->translate.GetFormatDesc(static_cast<gl::TexFormat>(SurfaceTexFormat(s))));
        };
        // A single-sampled half-float source and an RGBA8 destination give true here, because the
        // blit does the conversion.
        if (isFloat(source) != isFloat(destination))
            return true;
    }
    // The back buffer's sample count is asked from GL rather than read from the surface.
    // GL_SAMPLES describes the bound framebuffer, so the active target should be prepared before
    // this call.
    if (source->backBuffer)
        return m_Api->QueryCap(GL_SAMPLES) > 0;
    return source->samples > 1;
}

// Tries the stored format first, then translates the GL internal format, and finally falls back to
// the device's default render texture format. A null surface also gets that default.
int GfxDeviceGLES::SurfaceTexFormat(const RenderSurfaceBase* surface) const
{
    const RenderSurfaceGLES* s = static_cast<const RenderSurfaceGLES*>(surface);
    if (s && s->texFormat)
        return s->texFormat;
    if (s && s->format)
        return m_Api->translate.GetFormatGLES(s->format);
    return m_Api->translate.GetFormat(
        static_cast<RenderTextureFormat>(GetGraphicsCaps().gles.defaultRenderTextureFormat), kTexColorSpaceLinear);
}

// Resolves a multisampled colour renderbuffer into a texture. Both surfaces must be colour
// surfaces; a texture-backed source or a destination without a texture is refused with a warning.
void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!source || !destination || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    RenderSurfaceGLES* src = AsGLES(source);
    RenderSurfaceGLES* dst = AsGLES(destination);
    if (!dst->texture || !src->renderbuffer)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // A shader's image writes to the destination land before the resolve overwrites it.
    if (const GLESTexture* record =
            reinterpret_cast<const GLESTexture*>(TextureIdMap::QueryNativeTexture(dst->textureID)))
        gles::MemoryBarrierImmediate(*m_State, record->writeStamp, gl::kBarrierFramebuffer);
    PrepareFramebuffer();
    // Depth the active target asked to drop goes now, while its framebuffer is still bound.
    if (ActiveSetup().depth && ActiveSetup().depth->discardRequested)
    {
        // No colour is selected, so the colour about to be resolved survives this step. The flag
        // is cleared afterwards so that the same depth request is not served again.
        const bool noColor[8] = {};
        InvalidateAttachments(noColor, 0, true);
        ActiveSetup().depth->discardRequested = false;
    }
    ReadbackResolveMSAA(destination, source);
}

void GfxDeviceGLES::ReadbackResolveMSAA(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return;
    // The bound framebuffer is read where it holds the source; a source that is not bound is
    // read through its own framebuffer rather than through a slot that does not exist.
    int slot = -1;
    // The search stops at the first match and leaves -1 when the source is not part of the active
    // setup.
    for (int i = 0; i < ActiveSetup().colorCount && slot < 0; ++i)
        if (ActiveSetup().color[i] == source)
            slot = i;
    RenderSurfaceBase* const srcColors[1] = {source};
    RenderSurfaceBase* const dstColors[1] = {destination};
    const uint32_t read = slot >= 0 ? ActiveFramebufferName() : GetFramebufferName(srcColors, 1, nullptr, 0, -1);
    const uint32_t draw = GetFramebufferName(dstColors, 1, nullptr, 0, -1);
    // A source in slot 2 is read from colour attachment 2. For an unbound source, -1 becomes 0,
    // the one attachment of the framebuffer built for it.
    const auto readBuffer = static_cast<gl::FramebufferRead>(gl::kFramebufferReadColor0 + std::max(slot, 0));
    ResolveFramebuffer(read, readBuffer, draw, destination->width, destination->height);
    // Colour discards wait until here because the resolve above still needed the contents.
    InvalidateRequestedAttachments();
}

// Copies the active target's depth into the destination. The source argument is checked for its
// kind but not read from, and it may be null.
void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!destination || destination->colorSurface || destination->dummy || (source && source->colorSurface))
    {
        WarningString("RenderTexture: Resolving non-depth surfaces.");
        return;
    }
    // A shader's image writes to the destination land before the copy overwrites it.
    if (const GLESTexture* record =
            reinterpret_cast<const GLESTexture*>(TextureIdMap::QueryNativeTexture(destination->textureID)))
        gles::MemoryBarrierImmediate(*m_State, record->writeStamp, gl::kBarrierFramebuffer);
    PrepareFramebuffer();
    ReadbackDepthIntoRenderTexture(destination);
}

void GfxDeviceGLES::ReadbackDepthIntoRenderTexture(RenderSurfaceBase* destination)
{
    // Without framebuffer blits the destination keeps its old contents and nothing is reported.
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    // No colours and the destination as depth give a depth-only framebuffer to blit into. The blit
    // copies the depth bit, not stencil.
    const uint32_t draw = GetFramebufferName(nullptr, 0, destination, 0, -1);
    m_Api->BlitFramebuffer(ActiveFramebufferName(), gl::kFramebufferReadKeep, draw, destination->width,
                           destination->height, gl::kFramebufferDepthBit);
    BindActiveFramebuffer();
}

void GfxDeviceGLES::ResolveFramebuffer(uint32_t read, gl::FramebufferRead readBuffer, uint32_t draw, int width,
                                       int height)
{
    // OpenGL ES 2 drivers may resolve without having framebuffer blits: their one entry point
    // resolves the whole bound read framebuffer into the bound draw one.
    if (IsGfxLevelES2(m_Level) && !GetGraphicsCaps().gles.hasBlitFramebuffer &&
        m_Api->glResolveMultisampleFramebufferAPPLE)
    {
        // Both bindings are saved because this entry point takes no arguments and works on
        // whatever is bound. On this route readBuffer, width and height have no effect.
        const uint32_t previousRead = m_Api->GetFramebufferBinding(gl::kReadFramebuffer);
        const uint32_t previousDraw = m_Api->GetFramebufferBinding(gl::kDrawFramebuffer);
        m_Api->BindFramebuffer(gl::kReadFramebuffer, read);
        m_Api->BindFramebuffer(gl::kDrawFramebuffer, draw);
        m_Api->glResolveMultisampleFramebufferAPPLE();
        m_Api->RestoreFramebufferBinding(gl::kReadFramebuffer, previousRead);
        m_Api->RestoreFramebufferBinding(gl::kDrawFramebuffer, previousDraw);
        return;
    }
    m_Api->BlitFramebuffer(read, readBuffer, draw, width, height, gl::kFramebufferColorBit);
}

// Resolves the active first colour into a new single-sampled surface of the same size. Null means
// no resolve was needed and the active framebuffer can be read directly. A returned surface
// belongs to the caller, which must destroy it.
RenderSurfaceBase* GfxDeviceGLES::ResolveActiveIntoTemporary(const RenderSurfaceBase* destination)
{
    RenderSurfaceBase* source = ActiveSetup().color[0];
    if (!NeedMSAAResolve(source, destination))
        return nullptr;
    const gl::TexFormat format = static_cast<gl::TexFormat>(SurfaceTexFormat(source));
    // Each temporary takes the next ID, so its framebuffer key differs from that of the previous
    // temporary.
    auto* temporary = AsGLES(CreateRenderColorSurface(TextureID(m_NextTemporaryTextureID++), source->width,
                                                      source->height, 1, 1, kTexDim2D, kRTFormatARGB32, 0));
    if (format != temporary->texFormat && temporary->texture)
    {
        // Keep the source's format, so the resolve copies rather than converts.
        m_Api->CreateTexture(temporary->texture, kTexDim2D, format, 1, source->width, source->height, 1);
        // The field must follow the new storage, since SurfaceTexFormat reports it to
        // GrabIntoRenderTexture when that picks a copy route.
        temporary->texFormat = format;
    }
    RenderSurfaceBase* const colors[1] = {temporary};
    const uint32_t draw = GetFramebufferName(colors, 1, nullptr, 0, -1);
    ResolveFramebuffer(ActiveFramebufferName(), gl::kFramebufferReadKeep, draw, source->width, source->height);
    return temporary;
}

// Reads the active target into a CPU image, going through a resolved temporary when the target is
// multisampled.
bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    PrepareFramebuffer();
    RenderSurfaceBase* temporary = ResolveActiveIntoTemporary();
    if (temporary)
    {
        RenderSurfaceBase* const colors[1] = {temporary};
        // The shared readback function reads the bound draw framebuffer, so the temporary is bound
        // there. Its framebuffer comes from the cache, where the resolve put it.
        m_Api->BindFramebuffer(gl::kDrawFramebuffer, GetFramebufferName(colors, 1, nullptr, 0, -1));
    }
    const bool result = gles::ReadbackImage(*m_Api, image, x, y, width, height, destX, destY);
    if (temporary)
    {
        // The active framebuffer returns before the temporary is destroyed, so the framebuffer
        // being cleaned up is no longer the bound one.
        BindActiveFramebuffer();
        DestroyRenderSurface(temporary);
    }
    return result;
}

// Copies a rectangle of the active first colour to the destination's origin. The unnamed second
// surface is ignored. It tries a whole-surface resolve, a sampled quad, a texture copy, a
// framebuffer blit and finally a CPU round trip, in that order.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* destination, RenderSurfaceBase*, int x, int y, int width,
                                          int height)
{
    if (!destination || destination->backBuffer || !ActiveSetup().color[0] || width <= 0 || height <= 0)
        return;
    RenderSurfaceGLES* dst = AsGLES(destination);
    if (!dst->texture)
        return;
    PrepareFramebuffer();
    RenderSurfaceBase* source = ActiveSetup().color[0];
    const gl::TexFormat dstFormat = static_cast<gl::TexFormat>(SurfaceTexFormat(destination));
    gl::TexFormat srcFormat = static_cast<gl::TexFormat>(SurfaceTexFormat(source));
    RenderSurfaceBase* const dstColors[1] = {destination};
    const uint32_t current = ActiveFramebufferName();
    uint32_t readFramebuffer = current;
    RenderSurfaceBase* temporary = nullptr;
    if (NeedMSAAResolve(source, destination))
    {
        // A resolve covers the surface from its origin, so a 100 by 100 grab from a 200 by 200
        // source cannot use this shortcut and takes the temporary instead.
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (srcFormat == dstFormat || gles::AreTextureFormatsCompatibleGLES(*m_Api, srcFormat, dstFormat)))
        {
            // The resolve itself is the copy.
            ResolveFramebuffer(current, gl::kFramebufferReadKeep, GetFramebufferName(dstColors, 1, nullptr, 0, -1),
                               width, height);
            BindActiveFramebuffer();
            return;
        }
        // Passing the same destination repeats the NeedMSAAResolve test that just succeeded, so
        // the result is not null here.
        temporary = ResolveActiveIntoTemporary(destination);
        RenderSurfaceBase* const colors[1] = {temporary};
        readFramebuffer = GetFramebufferName(colors, 1, nullptr, 0, -1);
        source = temporary;
        // From here on the format choices must describe the temporary, not the multisampled
        // surface it replaced.
        srcFormat = static_cast<gl::TexFormat>(SurfaceTexFormat(temporary));
    }
    const RenderSurfaceGLES* src = static_cast<const RenderSurfaceGLES*>(source);
    const bool srcInteger = gl::IsFormatInteger(m_Api->translate.GetFormatDesc(srcFormat));
    const bool dstInteger = gl::IsFormatInteger(m_Api->translate.GetFormatDesc(dstFormat));
    // Integer textures are excluded because they need integer samplers and cannot be read through
    // an ordinary colour sampler.
    if (src->texture && !src->renderbuffer && !srcInteger)
    {
        // Sampling the source converts whatever the two formats are.
        m_Api->BindFramebuffer(gl::kDrawFramebuffer, GetFramebufferName(dstColors, 1, nullptr, 0, -1));
        if (BlitFramebufferDrawQuad* quad = m_Context->GetFramebuffer().BlitQuad(*this))
            gles::BlitFramebuffer(*quad, *this, src->texture, src->width, src->height, x, y, width, height, 0, 0, width,
                                  height);
    }
    else if (srcFormat == dstFormat ||
             (srcInteger == dstInteger &&
              (IsGfxLevelCore(m_Level) || gles::AreTextureFormatsCompatibleGLES(*m_Api, srcFormat, dstFormat))))
    {
        // glCopyTexSubImage2D takes its pixels from the read framebuffer and writes to the texture
        // bound on the active unit, hence the two bindings.
        m_Api->BindFramebuffer(gl::kReadFramebuffer, readFramebuffer);
        gles::SetTexture(*m_State, 0, kTexDim2D, dst->texture, kSamplerNone);
        m_Api->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (GetGraphicsCaps().gles.hasBlitFramebuffer && srcInteger == dstInteger)
    {
        // The grabbed rectangle goes to the destination's origin, as with the copy above.
        m_Api->BlitFramebuffer(readFramebuffer, gl::kFramebufferReadKeep,
                               GetFramebufferName(dstColors, 1, nullptr, 0, -1), 0, x, y, width, height, 0, 0, width,
                               height, gl::kFramebufferColorBit);
    }
    else if (dstFormat != gl::kTexFormatRGBA8)
    {
        ErrorString(Format("Unsupported render texture format :%d", static_cast<int>(dstFormat)).c_str());
    }
    else
    {
        // The cast makes the product size_t arithmetic: a 2 by 2 rectangle takes 16 bytes, and
        // large sizes do not overflow int.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        m_Api->BindFramebuffer(gl::kReadFramebuffer, readFramebuffer);
        m_Api->glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        m_Api->TextureImage(dst->texture, kTexDim2D, 0, dstFormat, 0, width, height, 0, pixels.size(), pixels.data());
    }
    // Whichever route ran, the active framebuffer is bound again and reading points back at it
    // before the temporary goes. Destroying the temporary first would delete a framebuffer that
    // may still be bound for reading.
    BindActiveFramebuffer();
    m_Api->RestoreFramebufferBinding(gl::kReadFramebuffer, current);
    if (temporary)
        DestroyRenderSurface(temporary);
}

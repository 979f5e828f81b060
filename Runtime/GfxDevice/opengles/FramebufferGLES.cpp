/*
 * Tracks what one GL context renders into, keeping the setup the engine asked for apart from the
 * one last bound. Activate only records a setup, resets the requested rectangles and marks the
 * state dirty; Prepare later copies it to the current setup, binds its framebuffer and sends the
 * rectangles that differ from the applied ones. The default setup points at two back-buffer
 * surfaces owned by the manager, redescribed whenever the window's buffers change. Framebuffer
 * names are cached by their attachments. When a surface dies, its pointer leaves the setups at
 * once, but queued GL names wait until this context is current and the matching framebuffers can
 * be deleted.
 */
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"

#include <algorithm>

void gles::FillRenderTargetSetup(GfxRenderTargetSetup* setup, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    *setup = GfxRenderTargetSetup();
    setup->color[0] = color;
    setup->colorCount = color ? 1 : 0;
    setup->depth = depth;
}

GfxFramebufferGLES::GfxFramebufferGLES(uint32_t defaultFramebuffer)
    : m_DefaultFramebuffer(defaultFramebuffer), m_ContextFramebuffer(defaultFramebuffer)
{
    // Null descriptions leave both surfaces in their reset state. The constructor's name also
    // stays in m_ContextFramebuffer, which is not written again, so ForgetDescribedSurface can go
    // back to it.
    SetupDefaultFramebuffer(nullptr, nullptr, defaultFramebuffer);
}

// ---- The back buffer ----

namespace
{
void ResetBackBufferSurface(RenderSurfaceGLES& surface, bool color)
{
    surface = RenderSurfaceGLES();
    surface.samples = 1;
    surface.dimension = kTexDim2D;
    surface.colorSurface = color;
    surface.backBuffer = true;
}

void DescribeBackBufferSurface(RenderSurfaceGLES& surface, const RenderSurfaceBase* from, bool color)
{
    // Resetting first keeps GL names and formats of an earlier description from surviving when the
    // new one is null or is not a RenderSurfaceGLES. It also means `from` must not be `surface`
    // itself.
    ResetBackBufferSurface(surface, color);
    if (!from)
        return;
    // Only the description: the storage belongs to the window, and nothing here is freed.
    static_cast<RenderSurfaceBase&>(surface) = *from;
    if (const auto* gles = dynamic_cast<const RenderSurfaceGLES*>(from))
    {
        surface.texture = gles->texture;
        surface.renderbuffer = gles->renderbuffer;
        surface.format = gles->format;
        surface.texFormat = gles->texFormat;
        surface.stencilBuffer = gles->stencilBuffer;
    }
    // Set after the copies, which may have brought over the source's own flags. The role comes
    // from `color`, whatever the source says.
    surface.ownsStorage = false;
    surface.colorSurface = color;
    surface.backBuffer = true;
    surface.discardRequested = false;
}
} // namespace

// The pointers handed out are to members, so they stay the same across later calls and live as
// long as this manager.
void GfxFramebufferGLES::SetupDefaultFramebuffer(RenderSurfaceBase** color, RenderSurfaceBase** depth,
                                                 uint32_t framebuffer)
{
    UpdateDefaultFramebuffer(nullptr, nullptr, framebuffer);
    if (color)
        *color = &m_BackBufferColor;
    if (depth)
        *depth = &m_BackBufferDepth;
}

void GfxFramebufferGLES::UpdateDefaultFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth,
                                                  uint32_t framebuffer)
{
    DescribeBackBufferSurface(m_BackBufferColor, color, true);
    DescribeBackBufferSurface(m_BackBufferDepth, depth, false);
    m_DescribedColor = color;
    m_DescribedDepth = depth;
    gles::FillRenderTargetSetup(&m_DefaultSetup, &m_BackBufferColor, &m_BackBufferDepth);
    // Only the default name changes here. An active or current setup that points at the
    // back-buffer surfaces sees the new description at once, but keeps its old framebuffer name
    // until it is set again.
    m_DefaultFramebuffer = framebuffer;
}

bool GfxFramebufferGLES::ForgetDescribedSurface(const RenderSurfaceBase* surface)
{
    // Null has to be refused first: the described pointers are null while nothing is described, so
    // it would match them.
    if (!surface || (surface != m_DescribedColor && surface != m_DescribedDepth))
        return false;
    // This also clears both described pointers, so a second call for the same surface returns
    // false.
    SetupDefaultFramebuffer(nullptr, nullptr, m_ContextFramebuffer);
    return true;
}

// ---- Viewport and scissor ----

void GfxFramebufferGLES::SetViewport(ApiGLES& api, const int32_t rect[4])
{
    std::copy(rect, rect + 4, m_RequestedViewport);
    ApplyViewport(api);
}

void GfxFramebufferGLES::SetScissor(ApiGLES& api, const int32_t rect[4])
{
    RequestScissor(rect);
    ApplyScissor(api);
}

void GfxFramebufferGLES::RequestScissor(const int32_t rect[4])
{
    std::copy(rect, rect + 4, m_RequestedScissor);
}

void GfxFramebufferGLES::ForgetAppliedRects()
{
    // No valid rectangle has a negative size, so the next comparison must fail. With 0, 0, 800,
    // 600 applied, the record becomes 0, 0, -1, -1 and asking for 0, 0, 800, 600 again reaches GL.
    m_AppliedViewport[2] = m_AppliedViewport[3] = -1;
    m_AppliedScissor[2] = m_AppliedScissor[3] = -1;
}

void GfxFramebufferGLES::ApplyViewport(ApiGLES& api)
{
    const int32_t* r = m_RequestedViewport;
    if (std::equal(r, r + 4, m_AppliedViewport))
        return;
    api.glViewport(r[0], r[1], r[2], r[3]);
    std::copy(r, r + 4, m_AppliedViewport);
}

void GfxFramebufferGLES::ApplyScissor(ApiGLES& api)
{
    const int32_t* r = m_RequestedScissor;
    if (std::equal(r, r + 4, m_AppliedScissor))
        return;
    api.glScissor(r[0], r[1], r[2], r[3]);
    std::copy(r, r + 4, m_AppliedScissor);
}

void GfxFramebufferGLES::InvalidateActiveFramebufferState(ApiGLES& api)
{
    m_Dirty = true;
    // GL_DRAW_FRAMEBUFFER_BINDING (the one binding on OpenGL ES 2).
    const uint32_t bound = static_cast<uint32_t>(api.QueryCap(GL_DRAW_FRAMEBUFFER_BINDING));
    m_CurrentFramebuffer = bound;
    // The call layer's record is corrected together with ours; with a stale one it could skip a
    // bind that is needed.
    api.framebufferBinding[gl::kDrawFramebuffer] = bound;
    ForgetAppliedRects();
}

void GfxFramebufferGLES::ActiveContextChanged(ApiGLES& api, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    // The back buffer keeps what the shell last described: it is the same window.
    if (color)
        *color = &m_BackBufferColor;
    if (depth)
        *depth = &m_BackBufferDepth;
    // The binding is read back before the cleanup, because the cleanup asks the call layer what is
    // bound and restores that name afterwards.
    InvalidateActiveFramebufferState(api);
    ProcessInvalidatedRenderSurfaces(api, m_DefaultFramebuffer);
}

// ---- The blit quad ----

BlitFramebufferDrawQuad* GfxFramebufferGLES::BlitQuad(GfxDeviceGLES& device)
{
    if (!gles::InitializeBlitFramebuffer(m_BlitQuad, device, BlitFramebufferDrawQuad::kAlphaKeep,
                                         BlitFramebufferDrawQuad::kConversionNone))
        return nullptr;
    return &m_BlitQuad;
}

void GfxFramebufferGLES::ReleaseBlitQuad(ApiGLES& api)
{
    gles::UninitializeBlitFramebuffer(m_BlitQuad, api);
}

void GfxFramebufferGLES::ForgetCache()
{
    m_Cache.clear();
    m_BlitQuad = BlitFramebufferDrawQuad();
}

// ---- Framebuffers of destroyed surfaces ----

void GfxFramebufferGLES::AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface,
                                                                     uint32_t textureID, uint32_t renderbuffer,
                                                                     uint32_t stencilRenderbuffer)
{
    // Surfaces are told apart by address, and one already queued is skipped, so the names given
    // the first time are the ones kept.
    if (!surface || std::find(m_Deferred.begin(), m_Deferred.end(), surface) != m_Deferred.end())
        return;
    // The setups hold raw pointers and must let go now. Deleting framebuffers has to wait, since
    // their names mean something only in their own context.
    RemoveSurfaceFromSetups(surface);
    m_Deferred.push_back(surface);
    if (textureID != 0)
        m_DeferredTextureIDs.push_back(textureID);
    for (uint32_t name : {renderbuffer, stencilRenderbuffer})
        if (name != 0)
            m_DeferredRenderbuffers.push_back(name);
}

void GfxFramebufferGLES::ProcessInvalidatedRenderSurfaces(ApiGLES& api, uint32_t fallback)
{
    // Works from the copied names and never follows the queued surface pointers, which may be
    // dangling by now. Names can overlap: with renderbuffers 7 and 8 in one framebuffer, the pass
    // for 7 erases the entry and the pass for 8 finds nothing.
    for (uint32_t id : m_DeferredTextureIDs)
        CleanupFBOMapForTextureID(api, id, fallback);
    for (uint32_t name : m_DeferredRenderbuffers)
        CleanupFBOMapForRBID(api, name, fallback);
    m_Deferred.clear();
    m_DeferredTextureIDs.clear();
    m_DeferredRenderbuffers.clear();
}

int GfxFramebufferGLES::CleanupFBOMapForTextureID(ApiGLES& api, uint32_t textureID, uint32_t fallback)
{
    return textureID ? CleanupFramebuffersUsing(api, textureID, 0, fallback) : 0;
}

int GfxFramebufferGLES::CleanupFBOMapForRBID(ApiGLES& api, uint32_t renderbuffer, uint32_t fallback)
{
    return renderbuffer ? CleanupFramebuffersUsing(api, 0, renderbuffer, fallback) : 0;
}

int GfxFramebufferGLES::CleanupFramebuffersUsing(ApiGLES& api, uint32_t textureID, uint32_t renderbuffer,
                                                 uint32_t fallback)
{
    const GraphicsCapsGLES* caps = g_GraphicsCapsGLES;
    // GL_FRAMEBUFFER serves when there are no caps or they name no draw target; it is the one
    // target OpenGL ES 2 has.
    const GLenum target = caps && caps->drawFramebufferTarget ? caps->drawFramebufferTarget : GL_FRAMEBUFFER;
    // Read before the loop, which binds each framebuffer it is about to delete.
    const uint32_t previous = api.GetFramebufferBinding(gl::kDrawFramebuffer);
    bool previousDeleted = false;
    int deleted = 0;
    for (auto it = m_Cache.begin(); it != m_Cache.end();)
    {
        if (!it->first.Uses(textureID, renderbuffer))
        {
            ++it;
            continue;
        }
        // Detached first, so no driver keeps the surface's storage alive through a name that
        // is about to go.
        uint32_t framebuffer = it->second;
        api.BindFramebuffer(gl::kDrawFramebuffer, framebuffer);
        // Attaching texture 0 detaches whatever the point holds, so this also clears a colour
        // renderbuffer. In the same way, renderbuffer 0 below clears a depth texture.
        for (int i = 0; i < it->first.colorCount && i < GLESRenderTargetSetup::kMaxColor; ++i)
            api.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (it->first.hasDepth)
        {
            api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        previousDeleted = previousDeleted || framebuffer == previous;
        api.DeleteFramebuffer(framebuffer, fallback);
        it = m_Cache.erase(it);
        ++deleted;
    }
    // Restoring is wrong if the earlier framebuffer is gone and needless if nothing was bound
    // here. Say 5 and 6 both hold the texture: with 3 bound before, 3 is bound again; with 5 bound
    // before, `fallback` stays. Both cases return 2.
    if (deleted && !previousDeleted)
        api.RestoreFramebufferBinding(gl::kDrawFramebuffer, previous);
    return deleted;
}

// ---- Active and current setups ----

namespace
{
bool HasNoSize(const RenderSurfaceBase* surface)
{
    // Null counts as having a size, so a setup without depth stays without depth instead of
    // gaining the back buffer's.
    return surface && (surface->width == 0 || surface->height == 0);
}
} // namespace

void GfxFramebufferGLES::Activate(const GfxRenderTargetSetup& setup, uint32_t framebuffer)
{
    m_Active = setup;
    // A count of -1 becomes 0 and one above kMaxColor becomes kMaxColor, so later loops stay
    // inside the arrays.
    m_Active.colorCount =
        std::clamp(static_cast<int>(setup.colorCount), 0, static_cast<int>(GfxRenderTargetSetup::kMaxColor));
    for (int i = m_Active.colorCount; i < GfxRenderTargetSetup::kMaxColor; ++i)
        m_Active.color[i] = nullptr;
    // A surface that has no size yet (a window surface not laid out) renders as the window.
    if (m_Active.colorCount > 0 && HasNoSize(m_Active.color[0]))
        m_Active.color[0] = &m_BackBufferColor;
    if (HasNoSize(m_Active.depth))
        m_Active.depth = &m_BackBufferDepth;
    const RenderSurfaceBase* color = m_Active.colorCount > 0 ? m_Active.color[0] : nullptr;
    // Measured after the substitution above, so a surface without size yields the back buffer's
    // size. A 256 by 128 colour surface gives 0, 0, 256, 128; a depth-only setup gives four zeros.
    // Rectangles requested before Activate are overwritten, so callers set their own afterwards.
    const int32_t whole[4] = {0, 0, color ? color->width : 0, color ? color->height : 0};
    std::copy(whole, whole + 4, m_RequestedViewport);
    std::copy(whole, whole + 4, m_RequestedScissor);
    m_ActiveFramebuffer = framebuffer;
    m_ActiveValid = true;
    m_Dirty = true;
}

void GfxFramebufferGLES::Activate(Builtin which, bool markDontCare)
{
    // A copy, so the load actions changed below do not reach the stored default or current setup.
    // The surfaces are shared, however: their loadAction is written through the pointer and shows
    // in every setup that holds them.
    GfxRenderTargetSetup setup = which == kBuiltinDefault  ? m_DefaultSetup
                                 : which == kBuiltinActive ? m_Active
                                                           : m_Current;
    const uint32_t framebuffer = which == kBuiltinDefault  ? m_DefaultFramebuffer
                                 : which == kBuiltinActive ? m_ActiveFramebuffer
                                                           : m_CurrentFramebuffer;
    if (markDontCare)
    {
        setup.colorLoadAction[0] = kLoadActionDontCare;
        setup.depthLoadAction = kLoadActionDontCare;
        if (setup.colorCount > 0 && setup.color[0])
            setup.color[0]->loadAction = kLoadActionDontCare;
        if (setup.depth)
            setup.depth->loadAction = kLoadActionDontCare;
    }
    Activate(setup, framebuffer);
}

// For kBuiltinCurrent neither branch runs, and the recorded setup is simply bound again. m_Dirty
// is left alone, so load actions still pending are reported by the next Prepare.
void GfxFramebufferGLES::MakeCurrentFramebuffer(ApiGLES& api, Builtin which)
{
    if (which == kBuiltinDefault)
    {
        m_Current = m_DefaultSetup;
        m_CurrentFramebuffer = m_DefaultFramebuffer;
    }
    else if (which == kBuiltinActive)
    {
        m_Current = m_Active;
        m_CurrentFramebuffer = m_ActiveFramebuffer;
    }
    m_CurrentValid = true;
    // The call layer skips the bind when GL already has it.
    api.BindFramebuffer(gl::kDrawFramebuffer, m_CurrentFramebuffer);
    ApplyViewport(api);
    ApplyScissor(api);
}

bool GfxFramebufferGLES::Prepare(ApiGLES& api, uint32_t framebuffer)
{
    // The name must be stored first, because making the active setup current copies it.
    SetActiveFramebuffer(framebuffer);
    MakeCurrentFramebuffer(api, kBuiltinActive);
    // Binding and rectangles are handled on every call; only the result depends on the flag. It
    // starts true and is also raised by MarkDirty and InvalidateActiveFramebufferState, so true
    // comes back after those too.
    if (!m_Dirty)
        return false;
    m_Dirty = false;
    return true;
}

namespace
{
// Takes the surface out of the setup; true when it was there.
bool RemoveSurface(GfxRenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    bool removed = false;
    // Survivors slide down with their load and store actions. Removing B from A, B, C keeps A in
    // slot 0, moves C to slot 1, clears slot 2 and sets the count to 2. A surface present in
    // several slots leaves all of them.
    int kept = 0;
    for (int i = 0; i < setup.colorCount && i < GfxRenderTargetSetup::kMaxColor; ++i)
    {
        if (setup.color[i] == surface)
        {
            removed = true;
            continue;
        }
        setup.color[kept] = setup.color[i];
        setup.colorLoadAction[kept] = setup.colorLoadAction[i];
        setup.colorStoreAction[kept] = setup.colorStoreAction[i];
        ++kept;
    }
    for (int i = kept; i < GfxRenderTargetSetup::kMaxColor; ++i)
        setup.color[i] = nullptr;
    setup.colorCount = kept;
    if (setup.depth == surface)
    {
        setup.depth = nullptr;
        removed = true;
    }
    return removed;
}
} // namespace

bool GfxFramebufferGLES::RemoveSurfaceFromSetups(const RenderSurfaceBase* surface)
{
    if (!surface)
        return false;
    // Both setups are always searched, as each is a separate copy that may hold the pointer. The
    // default setup needs no search: it points only at this manager's own surfaces.
    if (RemoveSurface(m_Current, surface))
        m_CurrentValid = false;
    const bool active = RemoveSurface(m_Active, surface);
    if (active)
        m_ActiveValid = false;
    return active;
}

// The strict ordering the cache map relies on, and the base of operator==. Colour slots past the
// count, and depth names without hasDepth, are ignored, so setups differing only there share a
// framebuffer. Any new field that changes the attachments must be compared here, or different
// targets would share one too.
bool GLESRenderTargetSetup::operator<(const GLESRenderTargetSetup& o) const
{
    if (colorCount != o.colorCount)
        return colorCount < o.colorCount;
    for (int i = 0; i < colorCount && i < kMaxColor; ++i)
    {
        if (color[i].textureID != o.color[i].textureID)
            return color[i].textureID < o.color[i].textureID;
        if (color[i].renderbuffer != o.color[i].renderbuffer)
            return color[i].renderbuffer < o.color[i].renderbuffer;
    }
    if (hasDepth != o.hasDepth)
        return hasDepth < o.hasDepth;
    if (hasDepth)
    {
        if (depthRenderbuffer != o.depthRenderbuffer)
            return depthRenderbuffer < o.depthRenderbuffer;
        if (depthTextureID != o.depthTextureID)
            return depthTextureID < o.depthTextureID;
        if (stencilRenderbuffer != o.stencilRenderbuffer)
            return stencilRenderbuffer < o.stencilRenderbuffer;
    }
    if (mipLevel != o.mipLevel)
        return mipLevel < o.mipLevel;
    return cubeFace < o.cubeFace;
}

bool GLESRenderTargetSetup::Uses(uint32_t textureID, uint32_t renderbuffer) const
{
    // Zero means no name on both sides: Uses(0, 7) does not match a slot whose textureID is 0,
    // only one whose renderbuffer is 7.
    for (int i = 0; i < colorCount && i < kMaxColor; ++i)
        if ((textureID && color[i].textureID == textureID) || (renderbuffer && color[i].renderbuffer == renderbuffer))
            return true;
    if (!hasDepth)
        return false;
    return (textureID && depthTextureID == textureID) ||
           (renderbuffer && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer));
}

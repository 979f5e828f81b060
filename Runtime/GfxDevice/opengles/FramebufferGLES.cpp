#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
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

void GfxFramebufferGLES::AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface,
                                                                     uint32_t textureID, uint32_t renderbuffer,
                                                                     uint32_t stencilRenderbuffer)
{
    if (!surface || std::find(m_Deferred.begin(), m_Deferred.end(), surface) != m_Deferred.end())
        return;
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
    const GLenum target = caps && caps->drawFramebufferTarget ? caps->drawFramebufferTarget : GL_FRAMEBUFFER;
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
    if (deleted && !previousDeleted)
        api.RestoreFramebufferBinding(gl::kDrawFramebuffer, previous);
    return deleted;
}

// ---- Active and current setups ----

void GfxFramebufferGLES::Activate(const GfxRenderTargetSetup& setup, uint32_t framebuffer)
{
    m_Active = setup;
    m_Active.colorCount =
        std::clamp(static_cast<int>(setup.colorCount), 0, static_cast<int>(GfxRenderTargetSetup::kMaxColor));
    for (int i = m_Active.colorCount; i < GfxRenderTargetSetup::kMaxColor; ++i)
        m_Active.color[i] = nullptr;
    m_ActiveFramebuffer = framebuffer;
    m_ActiveValid = true;
    m_Dirty = true;
}

void GfxFramebufferGLES::MakeCurrentFramebuffer(ApiGLES& api, Builtin which, const GfxRenderTargetSetup& defaultSetup,
                                                uint32_t defaultFramebuffer)
{
    if (which == kBuiltinDefault)
    {
        m_Current = defaultSetup;
        m_CurrentFramebuffer = defaultFramebuffer;
    }
    else if (which == kBuiltinActive)
    {
        m_Current = m_Active;
        m_CurrentFramebuffer = m_ActiveFramebuffer;
    }
    m_CurrentValid = true;
    // The call layer skips the bind when GL already has it.
    api.BindFramebuffer(gl::kDrawFramebuffer, m_CurrentFramebuffer);
}

bool GfxFramebufferGLES::Prepare(ApiGLES& api, uint32_t framebuffer)
{
    SetActiveFramebuffer(framebuffer);
    MakeCurrentFramebuffer(api, kBuiltinActive, m_Active, framebuffer);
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
    if (RemoveSurface(m_Current, surface))
        m_CurrentValid = false;
    const bool active = RemoveSurface(m_Active, surface);
    if (active)
        m_ActiveValid = false;
    return active;
}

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
    for (int i = 0; i < colorCount && i < kMaxColor; ++i)
        if ((textureID && color[i].textureID == textureID) || (renderbuffer && color[i].renderbuffer == renderbuffer))
            return true;
    if (!hasDepth)
        return false;
    return (textureID && depthTextureID == textureID) ||
           (renderbuffer && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer));
}

#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <algorithm>

void GfxFramebufferGLES::AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface,
                                                                     uint32_t textureID, uint32_t renderbuffer,
                                                                     uint32_t stencilRenderbuffer)
{
    if (!surface || std::find(m_Deferred.begin(), m_Deferred.end(), surface) != m_Deferred.end())
        return;
    m_Deferred.push_back(surface);
    if (textureID != 0)
        m_DeferredTextureIDs.push_back(textureID);
    for (uint32_t name : {renderbuffer, stencilRenderbuffer})
        if (name != 0)
            m_DeferredRenderbuffers.push_back(name);
}

void GfxFramebufferGLES::ProcessInvalidatedRenderSurfaces(ApiGLES& api, uint32_t fallback)
{
    for (auto it = m_Cache.begin(); it != m_Cache.end();)
    {
        bool uses = false;
        for (uint32_t id : m_DeferredTextureIDs)
            uses = uses || it->first.Uses(id, 0);
        for (uint32_t name : m_DeferredRenderbuffers)
            uses = uses || it->first.Uses(0, name);
        if (!uses)
        {
            ++it;
            continue;
        }
        uint32_t framebuffer = it->second;
        api.DeleteFramebuffer(framebuffer, fallback);
        it = m_Cache.erase(it);
    }
    m_Deferred.clear();
    m_DeferredTextureIDs.clear();
    m_DeferredRenderbuffers.clear();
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

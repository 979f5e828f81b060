#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include <algorithm>

void GfxFramebufferGLES::AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface)
{
    if (surface && std::find(m_Deferred.begin(), m_Deferred.end(), surface) == m_Deferred.end())
        m_Deferred.push_back(surface);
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

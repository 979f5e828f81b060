#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include <algorithm>

void GfxFramebufferGLES::AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface)
{
    if (surface && std::find(m_Deferred.begin(), m_Deferred.end(), surface) == m_Deferred.end())
        m_Deferred.push_back(surface);
}

#pragma once
// GfxFramebufferGLES: the framebuffer objects of one GL context (they cannot be shared
// between contexts). This holds what the contexts need of it: the context's default
// framebuffer, the cached binding state that a context switch invalidates, and the render
// surfaces whose framebuffer objects must be dropped the next time this context is current.
#include <cstdint>
#include <vector>

struct RenderSurfaceBase;
class ApiGLES;

class GfxFramebufferGLES
{
public:
    explicit GfxFramebufferGLES(uint32_t defaultFramebuffer) : m_DefaultFramebuffer(defaultFramebuffer) {}

    // The GL name of the context's default framebuffer (0 for a window's own).
    uint32_t GetDefaultFBO() const { return m_DefaultFramebuffer; }
    // Forgets what it believes is bound; the next use rebinds.
    void Invalidate() { m_CacheValid = false; }
    bool IsCacheValid() const { return m_CacheValid; }
    void MarkCacheValid() { m_CacheValid = true; }

    // Queued from another context; processed when this context is current again.
    void AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface);
    const std::vector<const RenderSurfaceBase*>& GetDeferredFBOInvalidateList() const { return m_Deferred; }
    void ProcessInvalidatedRenderSurfaces() { m_Deferred.clear(); }

private:
    uint32_t m_DefaultFramebuffer;
    bool m_CacheValid = false;
    std::vector<const RenderSurfaceBase*> m_Deferred;
};

#pragma once
// GfxContextGLES: per GL context, the objects that cannot be shared between contexts (the
// framebuffer manager and a default vertex array). MakeCurrent selects a context's instance
// and always invalidates the call layer. The handle 1 stands for the main (first) context.
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include <cstdint>
#include <map>
#include <memory>

class ApiGLES;
struct RenderSurfaceBase;

class GfxContextGLES
{
public:
    struct Instance
    {
        explicit Instance(uint32_t defaultFramebuffer) : framebuffer(defaultFramebuffer) {}
        GfxFramebufferGLES framebuffer;
        uint32_t defaultVertexArray = 0;
    };

    // The handle that names the main context once any context exists.
    static void* const kMainContext;
    // Asked for the default framebuffer of a context when its instance is made (it is current
    // then); by default the platform context's registered framebuffer.
    using DefaultFramebufferQuery = uint32_t (*)(void* context);
    static void SetDefaultFramebufferQuery(DefaultFramebufferQuery query);

    GfxContextGLES() = default;
    ~GfxContextGLES();
    GfxContextGLES(const GfxContextGLES&) = delete;
    GfxContextGLES& operator=(const GfxContextGLES&) = delete;

    Instance& MakeCurrent(ApiGLES& api, void* context);
    void Invalidate(ApiGLES& api);
    GfxFramebufferGLES& GetFramebuffer() const;
    uint32_t GetDefaultVertexArray() const;
    uint32_t GetDefaultFBO() const;
    // Every other context drops its framebuffers holding the surface when next current.
    void AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface, uint32_t textureID = 0,
                                                     uint32_t renderbuffer = 0, uint32_t stencilRenderbuffer = 0);

    // A freed surface leaves the setups of every context, and the back buffer of a context
    // described from it becomes the context's own again.
    void RemoveSurfaceFromSetups(const RenderSurfaceBase* surface);
    // Frees every context's blit quad: programs and buffers belong to the share group, so the
    // current context may delete them all.
    void ReleaseBlitQuads(ApiGLES& api);
    // The contexts were lost: every framebuffer name and blit quad is forgotten, not deleted.
    void ForgetFramebuffers();

    void* GetCurrentHandle() const { return m_Current; }
    void* GetMainHandle() const { return m_Main; }
    size_t GetInstanceCount() const { return m_Instances.size(); }

private:
    Instance& CreateInstance(ApiGLES& api, void* context);

    std::map<void*, std::unique_ptr<Instance>> m_Instances;
    void* m_Current = nullptr;
    Instance* m_CurrentInstance = nullptr;
    void* m_Main = nullptr;
    Instance* m_MainInstance = nullptr;
    ApiGLES* m_Api = nullptr;
};

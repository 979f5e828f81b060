#pragma once
// OpenGL ES rendering contexts over EGL, and a desktop OpenGL 4.5 core context for the
// desktop renderer. Contexts made with a share partner join its share group (textures and
// buffers are visible to every member). Headless: the display is Mesa's surfaceless
// platform, and a context is made current without a surface; drawing goes to framebuffer
// objects, and a context can register one of its own as its default framebuffer. EGL types
// stay behind this header.
#include <cstdint>
#include <memory>

class GlesContext
{
public:
    // The API of the desktop core context (GetApi).
    static constexpr int kDesktopCore45 = 45;

    // API 2 or 3 (OpenGL ES 2 or 3). Null when EGL has no usable display, no configuration
    // for the API or refuses the context. `share` may be null.
    static std::unique_ptr<GlesContext> Create(int api, GlesContext* share = nullptr);
    // An OpenGL 4.5 core profile context; null when the driver has none. It shares only with
    // desktop contexts.
    static std::unique_ptr<GlesContext> CreateDesktopCore(GlesContext* share = nullptr);
    ~GlesContext();
    GlesContext(const GlesContext&) = delete;
    GlesContext& operator=(const GlesContext&) = delete;

    int GetApi() const { return m_Api; }
    bool IsDesktop() const { return m_Api == kDesktopCore45; }
    bool SharesGroupWith(const GlesContext& other) const { return m_ShareGroup == other.m_ShareGroup; }

    // Closes the process's headless display once no context is left, so the driver ends the
    // threads it started for it (a test program calls it before main returns); the next
    // Create opens the display again. False, with nothing closed, while a context is alive.
    static bool ReleaseDisplay();
    // Contexts alive in the process.
    static int LiveContextCount();

    // Makes the context current on the calling thread (null releases the current one).
    // False when EGL refuses; the current context is then unchanged.
    static bool SetCurrent(GlesContext* context);
    static GlesContext* Current();
    // The GL_VERSION text of the current context, or empty.
    static const char* CurrentVersionText();

    // Makes an RGBA8 colour + 24-bit depth / 8-bit stencil framebuffer object of that size in
    // this context (which must be current) and registers it as the context's default
    // framebuffer, for rendering without a window. False when the driver refuses it.
    bool CreateDefaultFramebuffer(int width, int height);
    // The registered framebuffer's GL name; 0 (the window's own) when none is registered.
    uint32_t GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    int GetDefaultFramebufferWidth() const { return m_Width; }
    int GetDefaultFramebufferHeight() const { return m_Height; }

private:
    GlesContext() = default;
    static std::unique_ptr<GlesContext> CreateWithApi(int api, GlesContext* share);
    void DestroyDefaultFramebuffer();

    void* m_Context = nullptr; // EGLContext
    int m_Api = 0;
    std::shared_ptr<int> m_ShareGroup;
    uint32_t m_DefaultFramebuffer = 0;
    uint32_t m_Renderbuffers[2] = {};
    int m_Width = 0;
    int m_Height = 0;
};

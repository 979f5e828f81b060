#pragma once
// OpenGL ES rendering contexts over EGL. Contexts made with a share partner join its share
// group (textures and buffers are visible to every member). Headless: the display is Mesa's
// surfaceless platform, and a context is made current without a surface (drawing goes to
// framebuffer objects). EGL types stay behind this header.
#include <memory>

class GlesContext
{
public:
    // API 2 or 3 (OpenGL ES 2 or 3). Null when EGL has no usable display, no configuration
    // for the API or refuses the context. `share` may be null.
    static std::unique_ptr<GlesContext> Create(int api, GlesContext* share = nullptr);
    ~GlesContext();
    GlesContext(const GlesContext&) = delete;
    GlesContext& operator=(const GlesContext&) = delete;

    int GetApi() const { return m_Api; }
    bool SharesGroupWith(const GlesContext& other) const { return m_ShareGroup == other.m_ShareGroup; }

    // Makes the context current on the calling thread (null releases the current one).
    // False when EGL refuses; the current context is then unchanged.
    static bool SetCurrent(GlesContext* context);
    static GlesContext* Current();
    // The GL_VERSION text of the current context, or empty.
    static const char* CurrentVersionText();

private:
    GlesContext() = default;
    void* m_Context = nullptr; // EGLContext
    int m_Api = 0;
    std::shared_ptr<int> m_ShareGroup;
};

#pragma once
// A real window with its own OpenGL ES (or desktop core) context, through SDL2: under X
// (Xvfb in tests) or SDL's offscreen driver. Its default framebuffer is the window's own
// (name 0), and Present shows what was drawn. SDL types stay behind this header.
#include <memory>

class GlesWindow
{
public:
    // API 2 or 3 (OpenGL ES), or GlesContext::kDesktopCore45. Null when no video driver,
    // window or context can be had (for example without an X server).
    static std::unique_ptr<GlesWindow> Create(int api, int width, int height, const char* title);
    ~GlesWindow();
    GlesWindow(const GlesWindow&) = delete;
    GlesWindow& operator=(const GlesWindow&) = delete;

    // Makes the window's context current on the calling thread (any headless context is
    // released first). False when SDL refuses.
    bool MakeCurrent();
    // Releases the window context current on the calling thread, if any.
    static void ReleaseCurrent();
    void Present();

    int GetApi() const { return m_Api; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    GlesWindow() = default;
    void* m_Window = nullptr;  // SDL_Window*
    void* m_Context = nullptr; // SDL_GLContext
    int m_Api = 0;
    int m_Width = 0;
    int m_Height = 0;
};

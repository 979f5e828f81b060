/*
 * Opens SDL2 windows that each own a GL context, and moves that context on and off the calling
 * thread. Create validates its arguments, starts video, sets SDL's attributes, then makes the
 * window and the context from them, in that order. The new context is already current when Create
 * returns. Before a window context is bound, the headless one is released through GlesContext, so
 * the two kinds are not left bound together.
 */
#include "Platform/GLES/GlesWindow.h"

#include "Platform/GLES/GlesContext.h"

#include <SDL2/SDL.h>

namespace
{
// SDL's video subsystem, started on the first window and kept for the process: shutting it
// down while another window lives would close that one's display connection.
bool StartVideo()
{
    // Runs once, and its result is kept: if video fails to start the first time, later calls
    // return false without trying again.
    static const bool started = []
    {
        // EGL on X11 too, so that ES contexts come from the same driver as the headless ones.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    return started;
}
} // namespace

std::unique_ptr<GlesWindow> GlesWindow::Create(int api, int width, int height, const char* title)
{
    if ((api != 2 && api != 3 && api != GlesContext::kDesktopCore45) || width <= 0 || height <= 0)
        return nullptr;
    if (!StartVideo())
        return nullptr;
    // SDL keeps these attributes globally, so values left by an earlier window would otherwise
    // carry over into this one.
    SDL_GL_ResetAttributes();
    if (api == GlesContext::kDesktopCore45)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    }
    else
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, api);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    // Sizes are minimums, and SDL reads them when it creates the window, so they must be set
    // before that.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL);
    if (!window)
        return nullptr;
    // Creating the context makes it current: release any headless one first.
    GlesContext::SetCurrent(nullptr);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        // No GlesWindow exists yet to own the window, so it is destroyed by hand.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<GlesWindow> result(new GlesWindow());
    result->m_Window = window;
    result->m_Context = context;
    result->m_Api = api;
    // The size in pixels, which can differ from the requested one on a high-density display.
    SDL_GL_GetDrawableSize(window, &result->m_Width, &result->m_Height);
    return result;
}

GlesWindow::~GlesWindow()
{
    // Unbinds only this window's context; another window's stays current.
    if (SDL_GL_GetCurrentContext() == m_Context)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    if (m_Context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
    if (m_Window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
}

bool GlesWindow::MakeCurrent()
{
    GlesContext::SetCurrent(nullptr);
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_Window), static_cast<SDL_GLContext>(m_Context)) == 0;
}

void GlesWindow::ReleaseCurrent()
{
    // Without video started there can be no window context, and SDL is not asked for one.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext())
        SDL_GL_MakeCurrent(nullptr, nullptr);
}

void GlesWindow::Present()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_Window));
}

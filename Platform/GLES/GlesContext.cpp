#include "Platform/GLES/GlesContext.h"

#define EGL_EGLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <mutex>

namespace
{
thread_local GlesContext* t_Current = nullptr;

// One display for the process, opened on first use and kept: terminating it while another
// thread still holds a context would pull the context away.
EGLDisplay HeadlessDisplay()
{
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                           eglGetProcAddress("eglGetPlatformDisplayEXT"));
                       if (!getPlatformDisplay)
                           return;
                       EGLDisplay candidate =
                           getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                       if (candidate == EGL_NO_DISPLAY)
                           return;
                       EGLint major = 0, minor = 0;
                       if (!eglInitialize(candidate, &major, &minor))
                           return;
                       display = candidate;
                   });
    return display;
}

EGLConfig ConfigForApi(EGLDisplay display, int api)
{
    const EGLint renderable = api >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                                 renderable,
                                 EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}
} // namespace

std::unique_ptr<GlesContext> GlesContext::Create(int api, GlesContext* share)
{
    if (api != 2 && api != 3)
        return nullptr;
    EGLDisplay display = HeadlessDisplay();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    EGLConfig config = ConfigForApi(display, api);
    if (!config)
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext context = eglCreateContext(
        display, config, share ? static_cast<EGLContext>(share->m_Context) : EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    std::unique_ptr<GlesContext> result(new GlesContext());
    result->m_Context = context;
    result->m_Api = api;
    result->m_ShareGroup = share ? share->m_ShareGroup : std::make_shared<int>(0);
    return result;
}

GlesContext::~GlesContext()
{
    EGLDisplay display = HeadlessDisplay();
    if (t_Current == this)
        SetCurrent(nullptr);
    if (m_Context && display != EGL_NO_DISPLAY)
        eglDestroyContext(display, static_cast<EGLContext>(m_Context));
}

bool GlesContext::SetCurrent(GlesContext* context)
{
    EGLDisplay display = HeadlessDisplay();
    if (display == EGL_NO_DISPLAY)
        return context == nullptr;
    EGLContext native = context ? static_cast<EGLContext>(context->m_Context) : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, native))
        return false;
    t_Current = context;
    return true;
}

GlesContext* GlesContext::Current()
{
    return t_Current;
}

const char* GlesContext::CurrentVersionText()
{
    if (!t_Current)
        return "";
    const GLubyte* text = glGetString(GL_VERSION);
    return text ? reinterpret_cast<const char*>(text) : "";
}

/*
 * Opens EGL contexts on one surfaceless display shared by the process, and tracks per thread which
 * of them is current. Creation and SetCurrent go through HeadlessDisplay, which opens the display
 * on demand; a count kept under the same lock stops ReleaseDisplay from closing it while contexts
 * live. EGL keeps a separate binding for each client API, so the code binds the matching API
 * before creating or switching contexts. A context must be current before it can build its default
 * framebuffer, and its destructor briefly makes it current again to delete that framebuffer.
 */
#include "Platform/GLES/GlesContext.h"

#define EGL_EGLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <mutex>
#include <string>

namespace
{
// Mirrors EGL's binding for this thread. SetCurrent is the one writer, and it updates the pointer
// only after EGL has accepted the change.
thread_local GlesContext* t_Current = nullptr;

// One display for the process, opened on first use and kept while a context lives:
// terminating it while another thread still holds a context would pull the context away.
struct HeadlessDisplayState
{
    // Held while the display is opened or closed and while the count changes, so a close cannot
    // overlap an opening.
    std::mutex lock;
    // Atomic so that HeadlessDisplay can return an open display without taking the lock.
    std::atomic<EGLDisplay> display{EGL_NO_DISPLAY};
    bool unavailable = false; // the host has none: not asked again
    int contexts = 0;         // under lock
};

HeadlessDisplayState& DisplayState()
{
    static HeadlessDisplayState state;
    return state;
}

// The driver keeps process-wide state (allocations made once, reachable only from its own
// globals): once loaded it stays loaded, so closing the display neither loses that state nor
// leaves it unreachable, and reopening the display finds it again.
void KeepDriverModulesLoaded()
{
    // The callback returns 0 for each module because any other value would end the walk before
    // later driver modules are seen.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.find("_dri.so") == std::string::npos && path.find("libgallium") == std::string::npos)
                return 0;
            // A second reference that is never dropped; RTLD_NODELETE marks the module unloadable.
            dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Each failing step gives EGL_NO_DISPLAY, which HeadlessDisplay remembers as unavailable.
EGLDisplay OpenHeadlessDisplay()
{
    // Looked up at run time because an EGL library need not export extension functions for
    // linking.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (candidate == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(candidate, &major, &minor))
        return EGL_NO_DISPLAY;
    // Has to follow eglInitialize: RTLD_NOLOAD marks just the modules already mapped, and
    // initialising is what brings the driver in.
    KeepDriverModulesLoaded();
    return candidate;
}

// Double-checked opening: the first load serves the common case without the lock, and the second,
// under the lock, catches a display another thread opened in between. The acquire load pairs with
// the release store, so a thread that sees the handle also sees an initialised display.
EGLDisplay HeadlessDisplay()
{
    HeadlessDisplayState& state = DisplayState();
    EGLDisplay display = state.display.load(std::memory_order_acquire);
    if (display != EGL_NO_DISPLAY)
        return display;
    std::lock_guard<std::mutex> hold(state.lock);
    display = state.display.load(std::memory_order_relaxed);
    if (display == EGL_NO_DISPLAY && !state.unavailable)
    {
        display = OpenHeadlessDisplay();
        // A failed attempt is final for the process; later calls return EGL_NO_DISPLAY at once.
        state.unavailable = display == EGL_NO_DISPLAY;
        state.display.store(display, std::memory_order_release);
    }
    return display;
}

EGLenum EglApiOf(int api)
{
    return api == GlesContext::kDesktopCore45 ? EGL_OPENGL_API : EGL_OPENGL_ES_API;
}

EGLConfig ConfigForApi(EGLDisplay display, int api)
{
    // The desktop value is tested first because 45 would also satisfy api >= 3 and ask for an ES 3
    // configuration.
    const EGLint renderable = api == GlesContext::kDesktopCore45 ? EGL_OPENGL_BIT
                              : api >= 3                         ? EGL_OPENGL_ES3_BIT
                                                                 : EGL_OPENGL_ES2_BIT;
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
    // eglChooseConfig can succeed with zero matches, so the count is checked as well as the
    // result.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}
} // namespace

// Shared path of Create and CreateDesktopCore. EGL creates a context for the API bound on the
// thread, so that binding is switched for the call and put back before the result is examined,
// whether or not creation worked.
std::unique_ptr<GlesContext> GlesContext::CreateWithApi(int api, GlesContext* share)
{
    EGLDisplay display = HeadlessDisplay();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    // A share partner must speak the same API.
    if (share && EglApiOf(share->m_Api) != EglApiOf(api))
        return nullptr;
    if (!eglBindAPI(EglApiOf(api)))
        return nullptr;
    EGLConfig config = ConfigForApi(display, api);
    EGLContext context = EGL_NO_CONTEXT;
    if (config)
    {
        if (api == kDesktopCore45)
        {
            const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                         4,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         5,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};
            context = eglCreateContext(display, config,
                                       share ? static_cast<EGLContext>(share->m_Context) : EGL_NO_CONTEXT, attributes);
        }
        else
        {
            // The api number doubles as the major version, and the minor defaults to 0: api 3 asks
            // for ES 3.0.
            const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
            context = eglCreateContext(display, config,
                                       share ? static_cast<EGLContext>(share->m_Context) : EGL_NO_CONTEXT, attributes);
        }
    }
    // Leave the thread's API as the current context needs it.
    eglBindAPI(EglApiOf(t_Current ? t_Current->m_Api : 2));
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    {
        std::lock_guard<std::mutex> hold(DisplayState().lock);
        ++DisplayState().contexts;
    }
    std::unique_ptr<GlesContext> result(new GlesContext());
    result->m_Context = context;
    result->m_Api = api;
    // The pointer's identity is the group, and the int's value is not used. If B is made with A,
    // and C with B, all three hold A's pointer and SharesGroupWith is true between them, even
    // after A is gone.
    result->m_ShareGroup = share ? share->m_ShareGroup : std::make_shared<int>(0);
    return result;
}

std::unique_ptr<GlesContext> GlesContext::Create(int api, GlesContext* share)
{
    // Keeps kDesktopCore45 out of this entry point; desktop contexts come from CreateDesktopCore.
    if (api != 2 && api != 3)
        return nullptr;
    return CreateWithApi(api, share);
}

std::unique_ptr<GlesContext> GlesContext::CreateDesktopCore(GlesContext* share)
{
    return CreateWithApi(kDesktopCore45, share);
}

GlesContext::~GlesContext()
{
    // This context is still counted, so ReleaseDisplay refuses to close and the display it was
    // created on is still the one returned.
    EGLDisplay display = HeadlessDisplay();
    if (m_DefaultFramebuffer != 0)
    {
        // Framebuffer objects belong to their context: delete ours while it is current.
        GlesContext* previous = t_Current;
        if (SetCurrent(this))
        {
            DestroyDefaultFramebuffer();
            // Gives the thread back the context it had, unless that was this one, which is about
            // to be destroyed.
            SetCurrent(previous == this ? nullptr : previous);
        }
    }
    if (t_Current == this)
        SetCurrent(nullptr);
    // The count drops only after this call, so ReleaseDisplay cannot terminate the display while
    // the context is being destroyed.
    if (m_Context && display != EGL_NO_DISPLAY)
        eglDestroyContext(display, static_cast<EGLContext>(m_Context));
    if (m_Context)
    {
        std::lock_guard<std::mutex> hold(DisplayState().lock);
        --DisplayState().contexts;
    }
}

// Holds the lock from the count check to the final store, so no thread can open the display
// through HeadlessDisplay halfway through. With no display open it has nothing to do and reports
// success.
bool GlesContext::ReleaseDisplay()
{
    HeadlessDisplayState& state = DisplayState();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.contexts > 0)
        return false;
    EGLDisplay display = state.display.load(std::memory_order_relaxed);
    if (display == EGL_NO_DISPLAY)
        return true;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(display);
    // The calling thread's own EGL state goes too; threads that ended released theirs.
    eglReleaseThread();
    // Clearing the handle sends the next HeadlessDisplay call down its opening path; unavailable
    // is still false, so it tries again.
    state.display.store(EGL_NO_DISPLAY, std::memory_order_release);
    return true;
}

int GlesContext::LiveContextCount()
{
    std::lock_guard<std::mutex> hold(DisplayState().lock);
    return DisplayState().contexts;
}

bool GlesContext::SetCurrent(GlesContext* context)
{
    EGLDisplay display = HeadlessDisplay();
    // With no display nothing can be current, so releasing succeeds and any real context fails.
    if (display == EGL_NO_DISPLAY)
        return context == nullptr;
    // Asking again for the current context still goes to EGL, so the result reports what EGL says
    // now and not just the remembered pointer.
    if (context == t_Current)
        return context == nullptr ||
               eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->m_Context));
    // A thread holds one current context per API: release the old one under its own API
    // first, so an ES and a desktop context are never current together.
    if (t_Current)
    {
        // Releasing with EGL_NO_CONTEXT affects only the bound API's context, so the old context's
        // API must be bound first.
        eglBindAPI(EglApiOf(t_Current->m_Api));
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT))
            return false;
        t_Current = nullptr;
    }
    if (!context)
        return true;
    eglBindAPI(EglApiOf(context->m_Api));
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->m_Context)))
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
    // glGetString needs a current context. The text belongs to GL, so callers must not free it.
    if (!t_Current)
        return "";
    const GLubyte* text = glGetString(GL_VERSION);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool GlesContext::CreateDefaultFramebuffer(int width, int height)
{
    if (t_Current != this || width <= 0 || height <= 0)
        return false;
    // Runs before the bindings are read: deleting a bound object resets its binding to 0, so the
    // saved names cannot refer to the objects just deleted. It also means that after a failure no
    // default framebuffer is registered.
    DestroyDefaultFramebuffer();
    GLint previousFramebuffer = 0, previousRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    GLuint renderbuffers[2] = {};
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    // One packed renderbuffer serves both attachments: 24 bits of depth and 8 of stencil for each
    // pixel. Attaching it twice avoids the combined attachment point, which core ES 2 lacks.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    // The status is that of the bound framebuffer, so it has to be read before the caller's
    // bindings are restored.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    if (!complete)
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(2, renderbuffers);
        return false;
    }
    // Members change only once the framebuffer is known complete, so a nonzero name implies that
    // both renderbuffers and the size are valid.
    m_DefaultFramebuffer = framebuffer;
    m_Renderbuffers[0] = renderbuffers[0];
    m_Renderbuffers[1] = renderbuffers[1];
    m_Width = width;
    m_Height = height;
    return true;
}

// Expects this context to be current, since the names mean nothing in another. Zeroing them makes
// a second call do nothing.
void GlesContext::DestroyDefaultFramebuffer()
{
    if (m_DefaultFramebuffer == 0)
        return;
    GLuint framebuffer = m_DefaultFramebuffer;
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, m_Renderbuffers);
    m_DefaultFramebuffer = 0;
    m_Renderbuffers[0] = m_Renderbuffers[1] = 0;
    m_Width = m_Height = 0;
}

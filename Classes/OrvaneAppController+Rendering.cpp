// The controller's frame loop and render hooks: the rendering-API probe, the display link
// that paces frames, one engine frame per tick and the engine's rendering callbacks.
#include "Classes/OrvaneAppController+Rendering.h"

#include "Classes/Orvane/DisplayManager.h"
#include "Classes/Orvane/GlesHelper.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/WindowInput.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/DisplayLink/DisplayLink.h"
#include "Platform/GLES/GlesContext.h"
#include "Platform/Metal/MetalStandIn.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
// Zero means no API has been chosen yet: SelectRenderingAPI aborts on any other value,
// RenderingAPI aborts on zero.
int _renderingAPI = 0;
// The OpenGL ES version the run command asked for (2 to 5); 2 keeps to the OpenGL ES 2 API.
int s_RequestedGLESVersion = 3;
// Owned here; OrvaneGetDataContextEAGL hands out the bare pointer, which dangles once the context
// is reset or another probe replaces it.
std::unique_ptr<GlesContext> _GlesContext;
bool _enableRunLoopAcceptInput = false;
bool (*s_ProbeForTests)(int api) = nullptr;

[[noreturn]] void AssertionFailure(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

// A success leaves the new context in _GlesContext, a failure leaves that null. An installed test
// probe answers without making a context, so the data context is then unchanged.
bool ProbeGLES(int api)
{
    if (s_ProbeForTests)
        return s_ProbeForTests(api);
    _GlesContext = GlesContext::Create(api);
    return _GlesContext != nullptr;
}

// This host has no Metal framework to load: the probe fails and the next API is tried.
bool ProbeMetal()
{
    if (s_ProbeForTests)
        return s_ProbeForTests(kOrvaneRenderingAPIMetal);
    return false;
}

int CPUCount()
{
    // sysconf returns -1 when it cannot tell; that counts as one processor.
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}
} // namespace

GlesContext* OrvaneGetDataContextEAGL()
{
    return _GlesContext.get();
}

GlesContext* OrvaneGetMainScreenContextGLES()
{
    return DisplayManager::Instance().MainDisplay()->Context();
}

GlesContext* OrvaneGetContextEAGL()
{
    if (GlesContext* main = OrvaneGetMainScreenContextGLES())
        return main;
    return OrvaneGetDataContextEAGL();
}

GlesContext* OrvaneGetCurrentContextEAGL()
{
    return GlesContext::Current();
}

void OrvaneMakeCurrentContextEAGL(GlesContext* context)
{
    GlesContext::SetCurrent(context);
}

// The stand-in a test installed (Platform/Metal); null otherwise, as without the framework.
void* OrvaneGetMetalBundle()
{
    return mtl::InstalledStandIn().bundle;
}

void* OrvaneGetMetalDevice()
{
    return mtl::InstalledStandIn().device;
}

void* OrvaneGetMetalCommandQueue()
{
    return mtl::InstalledStandIn().queue;
}

RenderSurfaceBase* OrvaneBackbufferColor()
{
    const OrvaneDisplaySurfaceBase* surface = DisplayManager::Instance().MainDisplay()->Surface();
    return surface ? surface->engineColorBuffer : nullptr;
}

RenderSurfaceBase* OrvaneBackbufferDepth()
{
    const OrvaneDisplaySurfaceBase* surface = DisplayManager::Instance().MainDisplay()->Surface();
    return surface ? surface->engineDepthBuffer : nullptr;
}

// Display link interval in sixtieths of a second, cut to a whole number: 30 gives 2, and 25 gives
// 2.4, so 2. The target must lie between 1 and 60, because a larger one gives 0, which
// CreateDisplayLink asserts against.
int FrameIntervalForTargetFPS(int targetFPS)
{
    return static_cast<int>(60.0f / static_cast<float>(targetFPS));
}

// The variant for changes while running, which clamps instead of asserting: a rate below 1 gives
// 1, 20 gives 3, and 120 gives 0.5, cut to 0 and raised to 1.
int FrameIntervalForFramerateChange(int targetFrameRate)
{
    if (targetFrameRate < 1)
        return 1;
    const int interval = static_cast<int>(60.0 / targetFrameRate);
    return interval < 1 ? 1 : interval;
}

void OrvaneAppController::SelectRenderingAPI()
{
    if (_renderingAPI != 0)
        AssertionFailure("[OrvaneAppController selectRenderingApi] called twice");
    int apis[3] = {};
    const int count = OrvaneGetRenderingAPIs(3, apis);
    // The engine's list is in order of preference here: the first API whose probe succeeds is kept
    // and the later ones are not tried. The system version flags must be set before this, since
    // they decide whether a probe is made at all. A requested version of 2 skips the OpenGL ES 3
    // probe.
    for (int i = 0; i < count; ++i)
    {
        const int api = apis[i];
        bool ok = false;
        if (api == kOrvaneRenderingAPIGLES2)
            ok = ProbeGLES(2);
        else if (api == kOrvaneRenderingAPIGLES3)
            ok = s_RequestedGLESVersion != 2 && _ios70orNewer && ProbeGLES(3);
        else if (api == kOrvaneRenderingAPIMetal)
            ok = _ios80orNewer && ProbeMetal();
        if (ok)
        {
            _renderingAPI = api;
            return;
        }
    }
    // Nothing could be started; the value stays 0, so the next call of RenderingAPI aborts.
    _renderingAPI = 0;
}

int OrvaneAppController::RenderingAPI() const
{
    if (_renderingAPI == 0)
        AssertionFailure("[OrvaneAppController renderingAPI] called before [OrvaneAppController selectRenderingApi]");
    return _renderingAPI;
}

// StartOrvane calls this after ShowGameUI, so no tick can ask for a frame before the game's view
// is set up.
void OrvaneAppController::CreateDisplayLink()
{
    const int interval = FrameIntervalForTargetFPS(OrvaneGetTargetFPS());
    assert(interval >= 1 && "animationFrameInterval >= 1");
    m_DisplayLink = std::make_unique<DisplayLink>([this](DisplayLink&) { RepaintDisplayLink(); });
    m_DisplayLink->SetFrameInterval(interval);
    m_DisplayLink->AddToRunLoop(RunLoop::Main());
    // Input is taken inside a frame only when every refresh is used (interval 1) and there is more
    // than one processor.
    _enableRunLoopAcceptInput = interval == 1 && CPUCount() > 1;
}

void OrvaneAppController::RepaintDisplayLink()
{
    // The link is paused while the frame is made, so no tick is delivered inside it, even if the
    // frame lets the run loop accept input. It is resumed on the inactive path too, otherwise
    // frames would not come back after reactivation.
    m_DisplayLink->SetPaused(true);
    if (!_didResignActive)
        Repaint();
    m_DisplayLink->SetPaused(false);
}

void OrvaneAppController::Repaint()
{
    // Every frame the shell starts comes here: none after the engine is gone.
    if (_orvaneTornDown)
        return;
    // A pending orientation is applied before the surface check, so that a size change it causes
    // is picked up in this same frame.
    CheckOrientationRequest();
    if (m_OrvaneView)
        m_OrvaneView->RecreateGLESSurfaceIfNeeded();
    // Delivered even while the engine is paused; the pause holds back only the engine's own frame
    // below.
    OrvaneDeliverUIEvents();
    if (!OrvaneIsPaused())
        OrvaneRepaint();
}

void OrvaneAppController::CallbackGfxInited()
{
    // The steps build on each other: the OpenGL ES setup comes before the display's rendering, the
    // render delegate is attached before it can be told of the main display, and the view's
    // surface is recreated once the display has been initialised. Another API skips the OpenGL ES
    // setup.
    if (_renderingAPI == kOrvaneRenderingAPIGLES2 || _renderingAPI == kOrvaneRenderingAPIGLES3)
        InitRenderingGLES(_renderingAPI);
    _renderingInited = true;
    ShouldAttachRenderDelegate();
    if (m_MainDisplay)
        m_MainDisplay->InitRendering();
    if (m_RenderDelegate)
        m_RenderDelegate->MainDisplayInited(m_MainDisplay ? m_MainDisplay->Surface() : nullptr);
    if (m_OrvaneView)
        m_OrvaneView->RecreateGLESSurface();
    if (m_MainDisplay && m_MainDisplay->Surface())
        m_MainDisplay->Surface()->captureScreenshots = 1;
}

void OrvaneAppController::CallbackPresent()
{
    // ShowGameUI sets _skipPresent around its first frame, which is therefore rendered but not
    // shown.
    if (_skipPresent || _didResignActive)
        return;
    DisplayManager::Instance().Present();
}

void OrvaneAppController::CallbackFramerateChange(int targetFrameRate)
{
    // Before CreateDisplayLink there is no link and the change is dropped here; the link reads the
    // target rate itself when it is made.
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(FrameIntervalForFramerateChange(targetFrameRate));
}

// ---- Plain functions ----

void OrvaneRepaint()
{
    // The view's own frames (a rotation, a rebuilt surface) come here too.
    if (_orvaneTornDown)
        return;
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    // Remembered so that the caller's context can be made current again at the end. A display
    // without a context leaves the current one alone.
    GlesContext* previous = GlesContext::Current();
    if (main->Context())
        GlesContext::SetCurrent(main->Context());
    // Window input is forwarded and then processed before the player loop, so that the loop of
    // this same frame already sees it.
    OrvaneForwardWindowInput();
    OrvaneInputProcess();
    OrvaneStartFrame(OrvaneBackbufferColor(), OrvaneBackbufferDepth());
    OrvanePlayerLoop();
    DisplayManager::Instance().EndFrameRendering();
    OrvaneEndFrame();
    // Input pending now (touches) is taken inside this frame rather than on the loop's next turn.
    if (_enableRunLoopAcceptInput)
        RunLoop::Main().AcceptInput();
    // Restored only if the current context really differs from the saved one, which also covers a
    // switch made by the player loop.
    if (main->Context() && GlesContext::Current() != previous)
        GlesContext::SetCurrent(previous);
    // A frame limit counts what was shown: the frame rendered while presenting is skipped
    // (the first one of the game's view) or while the app is inactive is not one of them.
    OrvaneAppController* controller = GetAppController();
    if (controller && !_skipPresent && !_didResignActive)
        controller->CountRenderedFrame();
}

void OrvaneGfxInitedCallback()
{
    if (OrvaneAppController* controller = GetAppController())
        controller->CallbackGfxInited();
}

namespace
{
OrvaneFrameStats s_LastFrameStats;
}

void OrvanePresentContextCallback(const OrvaneFrameStats* stats)
{
    // Copied, so the engine's structure need not outlive the call; a null pointer keeps the
    // numbers of the last frame that had some.
    if (stats)
        s_LastFrameStats = *stats;
    if (OrvaneAppController* controller = GetAppController())
        controller->CallbackPresent();
}

const OrvaneFrameStats& OrvaneLastPresentedFrameStats()
{
    return s_LastFrameStats;
}

void OrvaneFramerateChangeCallback(int targetFrameRate)
{
    if (OrvaneAppController* controller = GetAppController())
        controller->CallbackFramerateChange(targetFrameRate);
}

void OrvaneInitMainScreenRenderingCallback()
{
    if (OrvaneAppController* controller = GetAppController(); controller && controller->GetMainDisplay())
        controller->GetMainDisplay()->InitRendering();
}

int OrvaneSelectedRenderingAPI()
{
    return _renderingAPI;
}

// A version outside 2 to 5 is refused and the earlier request stays. Call it before
// SelectRenderingAPI: a later request of 2 cannot undo a choice of OpenGL ES 3.
bool OrvaneSetRequestedGLESVersion(int version)
{
    if (version < 2 || version > 5)
        return false;
    s_RequestedGLESVersion = version;
    return true;
}

int OrvaneSelectedGLESVersion()
{
    // With OpenGL ES 3 selected the requested version is reported, so a request of 5 returns 5.
    // Otherwise the API constant itself is returned, which is 0 before the selection.
    return _renderingAPI == kOrvaneRenderingAPIGLES3 ? s_RequestedGLESVersion : _renderingAPI;
}

void SetRenderingProbeForTests(bool (*probe)(int api))
{
    s_ProbeForTests = probe;
}

void SetSelectedRenderingAPIForTests(int api)
{
    _renderingAPI = api;
}

void ResetRenderingForTests()
{
    _renderingAPI = 0;
    s_RequestedGLESVersion = 3;
    s_LastFrameStats = OrvaneFrameStats();
    // Frees the probe's context, so pointers obtained from OrvaneGetDataContextEAGL must not be
    // used after this.
    _GlesContext.reset();
    _enableRunLoopAcceptInput = false;
    s_ProbeForTests = nullptr;
}

/*
 * Keeps one DisplayConnection per attached screen and builds the GL surfaces it is drawn into.
 * Screen notifications add and remove connections, and the engine is then told to update its
 * display list. When the engine asks for a size or a buffer, the view and surface are made on
 * demand; RecreateSurface lets PlanSurfaceRecreate work out which parts are out of date and
 * rebuilds just those. A connection only notes a new rendering resolution at first and applies it
 * after the next frame is presented.
 */
#include "Classes/Orvane/DisplayManager.h"

#include "Classes/Orvane/GlesHelper.h"
#include "Classes/OrvaneAppController+Rendering.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/UI/OrvaneView.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/Screen.h"
#include "Platform/GLES/GlesContext.h"
#include "Platform/GLES/GlesLayer.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool _supportsMSAA = false;
bool _supportsDiscard = false;
bool _supportsPackedStencil = false;

namespace
{
// The slot is apart from Instance() so that InstanceIfCreated can look without creating and
// ResetForTests can empty it.
std::unique_ptr<DisplayManager>& ManagerSlot()
{
    static std::unique_ptr<DisplayManager> manager;
    return manager;
}

[[noreturn]] void DisplayAssertionFailure(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}
} // namespace

// ---- Change rules ----

SurfaceRebuild PlanSurfaceRecreate(OrvaneDisplaySurfaceBase& s, const RenderingSurfaceParams& p, CGSize screenSize,
                                   bool systemSurfaceMissing, bool supportsMSAA)
{
    // The comparisons read the old record and must come before the assignments below, which
    // overwrite it. The casts drop fractions: a width of 500.25 becomes 500.
    const uint32_t screenW = static_cast<uint32_t>(screenSize.width);
    const uint32_t screenH = static_cast<uint32_t>(screenSize.height);
    const bool systemChanged = screenW != s.systemWidth || screenH != s.systemHeight;
    const bool samplesChanged = supportsMSAA && p.sampleCount != s.sampleCount;
    const bool depthChanged = p.noDepthAndStencil != s.noDepthAndStencil;
    const bool cacheChanged = p.useTextureCache != s.useTextureCache;
    // A requested size of 0 or less means the screen's own size, so it counts as a change only if
    // the target differed from the old system size. With screen and target at 750 x 1334, a
    // request for 375 x 667 rebuilds the rendering surface, the depth buffer and the engine
    // surfaces, but not the system surface.
    const bool targetChanged = (p.renderW > 0 && static_cast<uint32_t>(p.renderW) != s.targetWidth) ||
                               (p.renderH > 0 && static_cast<uint32_t>(p.renderH) != s.targetHeight) ||
                               (p.renderW <= 0 && s.targetWidth != s.systemWidth) ||
                               (p.renderH <= 0 && s.targetHeight != s.systemHeight);

    s.noDepthAndStencil = p.noDepthAndStencil;
    s.systemWidth = screenW;
    s.systemHeight = screenH;
    s.targetWidth = p.renderW > 0 ? static_cast<uint32_t>(p.renderW) : s.systemWidth;
    s.targetHeight = p.renderH > 0 ? static_cast<uint32_t>(p.renderH) : s.systemHeight;
    // Without multisampling the stored count is 0 and samplesChanged stays false, so a caller
    // asking for 4 samples does not cause a rebuild each time.
    s.sampleCount = supportsMSAA ? p.sampleCount : 0;
    s.useSRGB = p.srgb;
    s.useTextureCache = p.useTextureCache;

    SurfaceRebuild rebuild;
    rebuild.systemSurface = systemChanged || systemSurfaceMissing;
    rebuild.renderingSurface = samplesChanged || cacheChanged || systemChanged || targetChanged;
    rebuild.depthBuffer = samplesChanged || depthChanged || systemChanged || targetChanged;
    // A new depth buffer needs its engine surface too: the old one would wrap a deleted buffer.
    rebuild.engineSurfaces = rebuild.systemSurface || rebuild.renderingSurface || rebuild.depthBuffer;
    return rebuild;
}

// ---- DisplayConnection ----

DisplayConnection::DisplayConnection(Screen* screen) : m_Screen(screen), m_ScreenSize(screen->ModeSize()) {}

// The GL objects go first, while the layer and context that the surface points to still exist. The
// current context is cleared only if it is this display's own, so another display's is left alone.
DisplayConnection::~DisplayConnection()
{
    if (OrvaneDisplaySurfaceGLES* surface = m_Surface.get())
    {
        DestroySystemRenderingSurfaceGLES(surface);
        DestroyRenderingSurfaceGLES(surface);
        DestroySharedDepthbufferGLES(surface);
        DestroyOrvaneRenderBuffersGLES(surface);
    }
    m_Surface.reset();
    m_Layer.reset();
    if (m_Context && GlesContext::Current() == m_Context.get())
        GlesContext::SetCurrent(nullptr);
    m_Context.reset();
}

// The view is borrowed, not owned, through this call. Points are rounded before scaling: 375.4 at
// scale 2 gives 750, not 750.8.
void DisplayConnection::CreateWithView(OrvaneRenderingView* view)
{
    m_View = view;
    const CGSize bounds = view->Bounds();
    m_ScreenSize = {std::round(bounds.width) * view->ContentScaleFactor(),
                    std::round(bounds.height) * view->ContentScaleFactor()};
}

void DisplayConnection::CreateView(bool useForRendering, bool show)
{
    if (m_Screen == &Screen::Main())
        DisplayAssertionFailure("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View)
        return;
    // A plain view and a rendering view differ only in their layer, which this host lacks.
    (void)useForRendering;
    (void)show;
    // m_OwnedView keeps the view alive, as CreateWithView takes a bare pointer.
    m_OwnedView = std::make_unique<OrvaneRenderingView>(m_Screen->Bounds(), OrvaneScreenScaleFactor(m_Screen));
    CreateWithView(m_OwnedView.get());
}

void DisplayConnection::InitRendering()
{
    if (m_Surface)
        return;
    m_Surface = std::make_unique<OrvaneDisplaySurfaceGLES>();
    const int api = OrvaneSelectedRenderingAPI();
    m_Surface->api = api;
    // A record dropped after a failed build is made again over the same context and layer:
    // the engine keeps rendering with that context.
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
    {
        if (!m_Context)
            if (GlesContext* data = OrvaneGetDataContextEAGL())
                m_Context = GlesContext::Create(api, data);
        if (!m_Layer)
            m_Layer = GlesLayer::Create(m_Screen == &Screen::Main());
    }
    m_Surface->context = m_Context.get();
    m_Surface->layer = m_Layer.get();
}

OrvaneDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    assert((!m_Surface || m_Surface->api != apiMetal) && "_surface->api != apiMetal");
    return m_Surface.get();
}

GlesContext* DisplayConnection::Context() const
{
    return m_Context.get();
}

// May leave the display with no surface: if the framebuffer check fails, everything is destroyed
// and the record dropped, so callers must test for null afterwards. The next call starts again
// from a new record.
void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    InitRendering();
    OrvaneDisplaySurfaceGLES* surface = m_Surface.get();
    if (m_View)
    {
        const CGSize bounds = m_View->Bounds();
        const float scale = OrvaneScreenScaleFactor(m_Screen);
        m_ScreenSize = {bounds.width * scale, bounds.height * scale};
    }
    const bool systemMissing = surface->systemFramebuffer == 0;
    m_LastRebuild = PlanSurfaceRecreate(*surface, params, m_ScreenSize, systemMissing, _supportsMSAA);
    // The engine surfaces come last because they wrap the buffers built in the steps before.
    if (m_LastRebuild.systemSurface)
        CreateSystemRenderingSurfaceGLES(surface);
    if (m_LastRebuild.renderingSurface)
        CreateRenderingSurfaceGLES(surface);
    if (m_LastRebuild.depthBuffer)
        CreateSharedDepthbufferGLES(surface);
    if (m_LastRebuild.engineSurfaces)
        CreateOrvaneRenderBuffersGLES(surface);
    if (!CheckSurfaceFramebufferGLES(surface))
    {
        // Rendering into an incomplete framebuffer draws nothing anyone sees: keep no surface.
        DestroySystemRenderingSurfaceGLES(surface);
        DestroyRenderingSurfaceGLES(surface);
        DestroySharedDepthbufferGLES(surface);
        DestroyOrvaneRenderBuffersGLES(surface);
        m_Surface.reset();
    }
}

// Only records the wish; the surface is rebuilt at the end of Present, so the frame in progress
// keeps its old size. Of several requests before that, the last one counts.
void DisplayConnection::RequestRenderingResolution(CGSize size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::Present()
{
    ++m_PresentCount;
    if (!m_Surface)
        return;
    PreparePresentGLES(m_Surface.get());
    // A shown web view lies above the app's pixels: on the main screen it is painted last.
    if (this == DisplayManager::Instance().MainDisplay())
        PaintShownWebViewGLES(m_Surface.get(), m_View ? m_View->ContentScaleFactor() : 1.0f);
    PresentGLES(m_Surface.get());
    if (!m_NeedRecreateSurface)
        return;
    RenderingSurfaceParams params;
    params.sampleCount = m_Surface->sampleCount;
    params.renderW = static_cast<int32_t>(m_RequestedRenderingSize.width);
    params.renderH = static_cast<int32_t>(m_RequestedRenderingSize.height);
    params.srgb = 0;
    params.noDepthAndStencil = m_Surface->noDepthAndStencil;
    params.useTextureCache = m_Surface->cvTextureCache != nullptr;
    RecreateSurface(params);
    m_NeedRecreateSurface = false;
    // The surface may be gone after a failed rebuild. Otherwise the real target size is stored, so
    // a request of 0 x 0 becomes the screen's size.
    if (m_Surface)
        m_RequestedRenderingSize = {static_cast<float>(m_Surface->targetWidth),
                                    static_cast<float>(m_Surface->targetHeight)};
}

// ---- DisplayManager ----

DisplayManager::DisplayManager()
{
    // The callbacks capture this, so the destructor has to remove the observer.
    NotificationCenter& center = NotificationCenter::Default();
    center.AddObserver(this, kScreenDidConnectNotification, nullptr,
                       [this](const Notification& n)
                       { ScreenDidConnect(static_cast<Screen*>(const_cast<void*>(n.object))); });
    center.AddObserver(this, kScreenDidDisconnectNotification, nullptr,
                       [this](const Notification& n)
                       { ScreenDidDisconnect(static_cast<Screen*>(const_cast<void*>(n.object))); });
    for (Screen* screen : Screen::Screens())
        RegisterScreen(screen);
    // Found by lookup, so it must follow the registration loop; the pointer is borrowed from
    // m_Displays.
    m_MainDisplay = Display(&Screen::Main());
}

DisplayManager::~DisplayManager()
{
    NotificationCenter::Default().RemoveObserver(this);
}

// Must come before any call of Instance(), which creates the manager on demand and would make this
// abort.
void DisplayManager::Initialize()
{
    if (ManagerSlot())
        DisplayAssertionFailure("[DisplayManager Initialize] called after creating handler");
    ManagerSlot() = std::make_unique<DisplayManager>();
}

// The slot is filled only when the constructor has returned, so code run from the constructor must
// not call Instance(): it would start building a second manager.
DisplayManager& DisplayManager::Instance()
{
    if (!ManagerSlot())
        ManagerSlot() = std::make_unique<DisplayManager>();
    return *ManagerSlot();
}

DisplayManager* DisplayManager::InstanceIfCreated()
{
    return ManagerSlot().get();
}

void DisplayManager::RegisterScreen(Screen* screen)
{
    m_Displays[m_NextOrder++] = {screen, std::make_unique<DisplayConnection>(screen)};
}

DisplayConnection* DisplayManager::Display(const Screen* screen) const
{
    for (auto& [order, entry] : m_Displays)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

void DisplayManager::Present()
{
    for (auto& [order, entry] : m_Displays)
        if (entry.second->Surface())
            entry.second->Present();
}

void DisplayManager::ScreenDidConnect(Screen* screen)
{
    RegisterScreen(screen);
    UpdateDisplayListInOrvane();
}

void DisplayManager::ScreenDidDisconnect(Screen* screen)
{
    for (auto it = m_Displays.begin(); it != m_Displays.end(); ++it)
    {
        if (it->second.first != screen)
            continue;
        // The engine has to let go of these buffers before the erase, which runs the connection's
        // destructor and destroys them.
        if (const OrvaneDisplaySurfaceBase* surface = it->second.second->Surface())
            OrvaneDisableRenderBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
        // The main display's context stays current for the engine while this one is torn down.
        m_Displays.erase(it);
        break;
    }
    UpdateDisplayListInOrvane();
}

void DisplayManager::UpdateDisplayListInOrvane()
{
    OrvaneUpdateDisplayList();
}

void DisplayManager::ResetForTests()
{
    ManagerSlot().reset();
}

// ---- Functions for the engine ----

namespace
{
// The main screen must have got its view through CreateWithView before this runs, as CreateView
// aborts for it. The surface can still be null on return, when its build failed.
void EnsureDisplayIsInited(DisplayConnection* display)
{
    if (!display->View())
        display->CreateView(true);
    const OrvaneDisplaySurfaceGLES* surface = display->SurfaceGLES();
    // An existing surface is enough, except under GL, where it must also have its system
    // framebuffer.
    if (surface && !(SurfacesUseGL() && surface->systemFramebuffer == 0))
        return;
    RenderingSurfaceParams params;
    params.sampleCount = 0;
    params.renderW = -1;
    params.renderH = -1;
    params.noDepthAndStencil = OrvaneDisableDepthAndStencilBuffers();
    display->RecreateSurface(params);
    // Whichever display was just built, the engine goes on with the main display's context.
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay(); main && main->Context())
        GlesContext::SetCurrent(main->Context());
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay(); main && main->SurfaceGLES())
        StartFrameRenderingGLES(main->SurfaceGLES());
}

DisplayConnection* KnownDisplay(const Screen* screen)
{
    // Unknown screens answer nothing: the engine may only ask about screens it was given.
    return DisplayManager::Instance().Display(screen);
}
} // namespace

unsigned OrvaneDisplayManager_DisplayCount()
{
    return DisplayManager::Instance().DisplayCount();
}

bool OrvaneDisplayManager_DisplayAvailable(const Screen* screen)
{
    return DisplayManager::Instance().DisplayAvailable(screen);
}

namespace
{
// One of a display's two sizes, its surface made first; 0 x 0 for a screen no display shows.
template<auto Width, auto Height>
void DisplaySize(Screen* screen, int* width, int* height)
{
    DisplayConnection* display = KnownDisplay(screen);
    if (display)
        EnsureDisplayIsInited(display);
    // Null for an unknown screen and for a surface whose build failed; both report 0.
    const OrvaneDisplaySurfaceBase* surface = display ? display->Surface() : nullptr;
    if (width)
        *width = surface ? static_cast<int>(surface->*Width) : 0;
    if (height)
        *height = surface ? static_cast<int>(surface->*Height) : 0;
}
} // namespace

void OrvaneDisplayManager_DisplaySystemResolution(Screen* screen, int* width, int* height)
{
    DisplaySize<&OrvaneDisplaySurfaceBase::systemWidth, &OrvaneDisplaySurfaceBase::systemHeight>(screen, width, height);
}

void OrvaneDisplayManager_DisplayRenderingResolution(Screen* screen, int* width, int* height)
{
    DisplaySize<&OrvaneDisplaySurfaceBase::targetWidth, &OrvaneDisplaySurfaceBase::targetHeight>(screen, width, height);
}

void OrvaneDisplayManager_DisplayRenderingBuffers(Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* display = KnownDisplay(screen);
    if (display)
        EnsureDisplayIsInited(display);
    const OrvaneDisplaySurfaceBase* surface = display ? display->Surface() : nullptr;
    if (color)
        *color = surface ? surface->engineColorBuffer : nullptr;
    if (depth)
        *depth = surface ? surface->engineDepthBuffer : nullptr;
}

// The surface is made first because Present returns early without one, and a noted request would
// not be applied. The main screen's request takes another path and is not stored on its connection
// here.
void OrvaneDisplayManager_SetRenderingResolution(Screen* screen, int width, int height)
{
    DisplayConnection* display = KnownDisplay(screen);
    if (!display)
        return;
    EnsureDisplayIsInited(display);
    if (screen == &Screen::Main())
        OrvaneRequestRenderingResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
    else
        display->RequestRenderingResolution({static_cast<float>(width), static_cast<float>(height)});
}

void OrvaneStartFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}

// The result multiplies view sizes that are later cast to integers, so a NaN is replaced by 1:
// casting NaN to an integer is undefined.
float OrvaneScreenScaleFactor(const Screen* screen)
{
    if (!screen)
        return 1.0f;
    if (!screen->HasNativeScale())
        return screen->Scale();
    const float scale = screen->NativeScale();
    return std::isnan(scale) ? 1.0f : scale;
}

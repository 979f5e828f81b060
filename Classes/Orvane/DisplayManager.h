#pragma once
// The displays: one connection per screen, each owning its rendering-surface record, and the
// rules by which a surface is created, resized and re-created. The shell draws nothing: it
// owns the system buffers, decides whether the engine renders straight into them or into an
// offscreen or multisampled target, wraps each buffer as an engine surface and resolves,
// blits and presents. Main thread only.
#include "Platform/Application/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>

class GlesContext;
class GlesLayer;
class OrvaneRenderingView;
class Screen;
struct RenderSurfaceBase;

enum OrvaneSurfaceAPI : int
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct OrvaneDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer = nullptr;
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    void* cvPixelBuffer = nullptr;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    uint32_t systemWidth = 0;
    uint32_t systemHeight = 0;
    int32_t sampleCount = 0;
    int32_t useTextureCache = 0;
    int32_t useSRGB = 0;
    int32_t noDepthAndStencil = 0;
    int32_t captureScreenshots = 0;
    int32_t api = 0;
};

struct OrvaneDisplaySurfaceGLES : OrvaneDisplaySurfaceBase
{
    GlesLayer* layer = nullptr;
    GlesContext* context = nullptr;
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorRT = 0;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    RenderSurfaceBase* resolvedTargetBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
    // What lies over the frame (a shown web view): its picture as a texture, uploaded again
    // only when the picture changes (its serial), and the framebuffer it is read through.
    uint32_t overlayTexture = 0;
    uint32_t overlayFramebuffer = 0;
    uint64_t overlaySerial = 0;
    int32_t overlayWidth = 0;
    int32_t overlayHeight = 0;
};

struct RenderingSurfaceParams
{
    int32_t sampleCount = 0;
    int32_t renderW = 0; // 0 or less: the system size in that dimension
    int32_t renderH = 0;
    int32_t srgb = 0;
    int32_t noDepthAndStencil = 0;
    int32_t useTextureCache = 0;
};

// Which builders a re-creation runs, in the order they run.
struct SurfaceRebuild
{
    bool systemSurface = false;
    bool renderingSurface = false;
    bool depthBuffer = false;
    bool engineSurfaces = false;
    bool operator==(const SurfaceRebuild&) const = default;
};

// The change rules of a re-creation, applied to the record (its new sizes and settings are
// stored): `screenSize` is the layer's pixel size, `systemSurfaceMissing` whether the record
// has no system surface yet.
SurfaceRebuild PlanSurfaceRecreate(OrvaneDisplaySurfaceBase& surface, const RenderingSurfaceParams& params,
                                   CGSize screenSize, bool systemSurfaceMissing, bool supportsMSAA);

// Capability flags, set once the graphics device is up.
extern bool _supportsMSAA;
extern bool _supportsDiscard;
extern bool _supportsPackedStencil;

class DisplayConnection
{
public:
    explicit DisplayConnection(Screen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main display renders into the application's view.
    void CreateWithView(OrvaneRenderingView* view);
    // A secondary display makes its own window and rendering view.
    void CreateView(bool useForRendering, bool show = true);
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    // Applied after the display's next present.
    void RequestRenderingResolution(CGSize size);
    void Present();

    Screen* GetScreen() const { return m_Screen; }
    OrvaneRenderingView* View() const { return m_View; }
    CGSize ScreenSize() const { return m_ScreenSize; }
    CGSize RequestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool NeedsRecreateSurface() const { return m_NeedRecreateSurface; }
    OrvaneDisplaySurfaceBase* Surface() const { return m_Surface.get(); }
    OrvaneDisplaySurfaceGLES* SurfaceGLES() const;
    GlesContext* Context() const;
    GlesLayer* Layer() const { return m_Layer.get(); }
    bool RenderingInited() const { return m_Surface != nullptr; }
    int PresentCount() const { return m_PresentCount; }
    // What the last re-creation rebuilt.
    const SurfaceRebuild& LastRebuild() const { return m_LastRebuild; }

private:
    Screen* m_Screen;
    OrvaneRenderingView* m_View = nullptr;
    std::unique_ptr<OrvaneRenderingView> m_OwnedView;
    CGSize m_ScreenSize;
    CGSize m_RequestedRenderingSize{-1, -1};
    bool m_NeedRecreateSurface = false;
    std::unique_ptr<OrvaneDisplaySurfaceGLES> m_Surface;
    std::unique_ptr<GlesContext> m_Context;
    std::unique_ptr<GlesLayer> m_Layer;
    SurfaceRebuild m_LastRebuild;
    int m_PresentCount = 0;
};

class DisplayManager
{
public:
    static void Initialize();
    static DisplayManager& Instance();
    static DisplayManager* InstanceIfCreated();
    DisplayManager();
    ~DisplayManager();

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    DisplayConnection* Display(const Screen* screen) const;
    bool DisplayAvailable(const Screen* screen) const { return Display(screen) != nullptr; }
    unsigned DisplayCount() const { return static_cast<unsigned>(m_Displays.size()); }
    // Every connection with a surface, main first.
    template<typename F>
    void EnumerateDisplays(F&& f) const
    {
        for (auto& [order, entry] : m_Displays)
            if (entry.second->Surface())
                f(*entry.second);
    }
    void StartFrameRendering() {}
    void EndFrameRendering() {}
    void Present();
    void UpdateDisplayListInOrvane();
    static void ResetForTests();

private:
    void RegisterScreen(Screen* screen);
    void ScreenDidConnect(Screen* screen);
    void ScreenDidDisconnect(Screen* screen);

    // Keyed by connection order: the main screen is registered first.
    std::map<uint64_t, std::pair<Screen*, std::unique_ptr<DisplayConnection>>> m_Displays;
    uint64_t m_NextOrder = 0;
    DisplayConnection* m_MainDisplay = nullptr;
};

// ---- Functions for the engine (screens are the opaque display handles) ----
unsigned OrvaneDisplayManager_DisplayCount();
bool OrvaneDisplayManager_DisplayAvailable(const Screen* screen);
void OrvaneDisplayManager_DisplaySystemResolution(Screen* screen, int* width, int* height);
void OrvaneDisplayManager_DisplayRenderingResolution(Screen* screen, int* width, int* height);
void OrvaneDisplayManager_DisplayRenderingBuffers(Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void OrvaneDisplayManager_SetRenderingResolution(Screen* screen, int width, int height);
void OrvaneStartFrameRendering();
// The screen's native scale when it answers one (1 for NaN), else its scale.
float OrvaneScreenScaleFactor(const Screen* screen);

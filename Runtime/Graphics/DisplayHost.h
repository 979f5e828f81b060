#pragma once
// DisplayHost: what the engine asks of the application that shows its frames. The application
// owns the displays, their rendering contexts and surfaces, and the present; the engine reaches
// them only through the host the application registers at start-up and removes at shut-down.
// Without one (a tool, a unit test) the base class answers: no context, no Metal device, one
// display of no recorded size, frames that go nowhere, and a view of unknown orientation.
class GlesContext;
struct RenderSurfaceBase;

// What the presented frame cost the device.
struct DisplayFrameStats
{
    int drawCalls = 0;
    int batches = 0;
    unsigned long long primitives = 0;
    unsigned long long vertices = 0;
};

// The rendering APIs an application chooses among (GetSelectedRenderingAPI).
enum OrvaneRenderingAPI : int
{
    kOrvaneRenderingAPINone = 0,
    kOrvaneRenderingAPIGLES2 = 2,
    kOrvaneRenderingAPIGLES3 = 3,
    kOrvaneRenderingAPIMetal = 4,
};

class DisplayHost
{
public:
    virtual ~DisplayHost() = default;

    // ---- The main display's rendering ----
    // The main display sets up its rendering before the device takes its context.
    virtual void InitMainScreenRendering() {}
    // The context the engine loads with; every display context shares it.
    virtual GlesContext* GetDataContext() { return nullptr; }
    // The main display's context; null before the display set up its rendering.
    virtual GlesContext* GetMainScreenContext() { return nullptr; }
    // The main display's context, else the data context.
    virtual GlesContext* GetContext() { return nullptr; }
    // The context the device works on: the one current on the calling thread.
    virtual GlesContext* GetCurrentContext();
    // False when the context could not be made current.
    virtual bool MakeCurrentContext(GlesContext*) { return false; }
    // The OpenGL ES version the application selected (2 to 5); 0 selects none.
    virtual int GetSelectedGLESVersion() { return 0; }
    // The Metal stand-in's device, queue and bundle; null without one.
    virtual void* GetMetalDevice() { return nullptr; }
    virtual void* GetMetalCommandQueue() { return nullptr; }
    virtual void* GetMetalBundle() { return nullptr; }
    // A Metal frame starts: the display makes its backbuffer surfaces current.
    virtual void StartFrameRendering() {}
    // The main display's surfaces; null while they are placeholders.
    virtual RenderSurfaceBase* GetBackbufferColor() { return nullptr; }
    virtual RenderSurfaceBase* GetBackbufferDepth() { return nullptr; }
    // The frame is finished: the application presents its displays.
    virtual void Present(const DisplayFrameStats&) {}

    // ---- Displays ----
    // The main screen's size in pixels.
    virtual void GetMainScreenSize(unsigned& width, unsigned& height) { width = height = 0; }
    // Connected displays, at least 1.
    virtual int GetDisplayCount() { return 1; }
    virtual bool IsDisplayActive(int index) { return index == 0; }
    // False for a display the application does not know; else its rendering size.
    virtual bool GetDisplayRenderingSize(unsigned, int&, int&) { return false; }
    // Scripts asked the main display for a rendering size (0 x 0: the native one).
    virtual void RequestRenderingResolution(unsigned, unsigned) {}

    // ---- The main view ----
    // The orientation the main view's content is laid out in (the screen manager's codes); 0
    // when unknown.
    virtual int GetContentOrientation() { return 0; }
    // The orientations scripts allow changed: the view turns to the device's if it may.
    virtual void AttemptRotationToDeviceOrientation() {}
    // The rendering API the application chose; none before it chose.
    virtual int GetSelectedRenderingAPI() { return kOrvaneRenderingAPINone; }
    // Scripts changed the target frame rate: the display paces its frames to it.
    virtual void SetTargetFrameRate(int targetFrameRate) {}
};

// The registered host, else the default (logged the first time it answers after start-up or
// after the host went away).
DisplayHost& GetDisplayHost();
// Not owned; null removes the host.
void SetDisplayHost(DisplayHost* host);

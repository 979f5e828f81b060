#pragma once
// The displays and their rendering surfaces, in their first form: the main screen only,
// with a placeholder engine surface; its OpenGL ES context joins the share group of the
// context the rendering-API probe made.
#include <memory>

class GlesContext;
class OrvaneView;

class DisplayConnection
{
public:
    DisplayConnection();
    ~DisplayConnection();
    void CreateWithView(OrvaneView* view) { m_View = view; }
    // The main screen's context, shared with the probe's data context.
    void InitRendering();
    void Present();
    OrvaneView* View() const { return m_View; }
    GlesContext* Context() const { return m_Context.get(); }
    bool RenderingInited() const { return m_RenderingInited; }
    int PresentCount() const { return m_PresentCount; }
    bool captureScreenshots = false;

private:
    OrvaneView* m_View = nullptr;
    std::unique_ptr<GlesContext> m_Context;
    bool m_RenderingInited = false;
    int m_PresentCount = 0;
};

class DisplayManager
{
public:
    static void Initialize();
    static DisplayManager& Instance();
    DisplayConnection* MainDisplay() { return &m_Main; }
    void Present() { m_Main.Present(); }
    void StartFrameRendering() {}
    void EndFrameRendering() {}
    // The engine learns the list of screens.
    void UpdateDisplayListInOrvane();
    static void ResetForTests();

private:
    DisplayConnection m_Main;
};

// Every display takes what it needs for the frame.
void OrvaneStartFrameRendering();

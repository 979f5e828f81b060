#pragma once
// The engine's rendering view. OrvaneRenderingView is the layer-backed view a display renders
// into (its bounds in points and its content scale); OrvaneView is the main one: it reports
// its pixel size and content orientation to the engine at every layout, turns its content with
// the interface, and re-creates the main display's surface when size or settings change.
// Main thread only.
#include "Platform/Application/Geometry.h"

#include <functional>
#include <vector>

class Screen;

class OrvaneRenderingView
{
public:
    OrvaneRenderingView(CGRect frame, float scale) : m_Bounds(frame.size), m_ContentScaleFactor(scale) {}
    virtual ~OrvaneRenderingView() = default;
    CGSize Bounds() const { return m_Bounds; }
    void SetBounds(CGSize size) { m_Bounds = size; }
    float ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(float scale) { m_ContentScaleFactor = scale; }

private:
    CGSize m_Bounds;
    float m_ContentScaleFactor;
};

class OrvaneView : public OrvaneRenderingView
{
public:
    OrvaneView(CGRect frame, float scale);
    // The main screen's bounds at its scale factor.
    static OrvaneView* InitFromMainScreen();

    void OnUpdateSurfaceSize(CGSize size);
    void LayoutSubviews();
    // Subviews that want to hear of each layout (the video view's touch catcher).
    void AddLayoutObserver(std::function<void()> observer) { m_LayoutObservers.push_back(std::move(observer)); }
    // Interface orientations; `from` 0 takes `to` as it is.
    void WillRotateToOrientation(int to, int from);
    void DidRotate();
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();

    // The engine's ScreenOrientation of the content.
    int ContentOrientation() const { return _curOrientation; }
    bool NeedsRecreate() const { return _recreateView; }
    CGSize SurfaceSize() const { return _surfaceSize; }
    int SurfaceRecreations() const { return m_SurfaceRecreations; }

private:
    CGSize _surfaceSize;
    int _curOrientation = 0;
    bool _recreateView = false;
    int m_SurfaceRecreations = 0;
    std::vector<std::function<void()>> m_LayoutObservers;
};

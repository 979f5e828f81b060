/*
 * Keeps the engine's size and orientation, and the main display's surface, in step with the view.
 * A layout only stores the new size, reports it in pixels and marks the surface stale; the rebuild
 * comes later, from DidRotate or RecreateGLESSurfaceIfNeeded. Both go through RecreateGLESSurface,
 * which clears the mark.
 */
#include "Classes/UI/OrvaneView.h"

#include "Classes/Orvane/DisplayManager.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Application/Screen.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"

OrvaneView::OrvaneView(CGRect frame, float scale) : OrvaneRenderingView(frame, scale)
{
    OnUpdateSurfaceSize(frame.size);
}

OrvaneView* OrvaneView::InitFromMainScreen()
{
    Screen& screen = Screen::Main();
    return new OrvaneView(screen.Bounds(), OrvaneScreenScaleFactor(&screen));
}

void OrvaneView::OnUpdateSurfaceSize(CGSize size)
{
    _surfaceSize = size;
    const unsigned width = static_cast<unsigned>(size.width * ContentScaleFactor());
    const unsigned height = static_cast<unsigned>(size.height * ContentScaleFactor());
    // The engine is given pixels, not points (375 points at scale 2 are 750), and its answer
    // becomes the content orientation.
    _curOrientation = OrvaneReportResizeView(width, height, _curOrientation);
}

void OrvaneView::LayoutSubviews()
{
    const CGSize bounds = Bounds();
    // Compared before OnUpdateSurfaceSize overwrites _surfaceSize; the other way round no change
    // would ever be seen. The constructor has already stored a size, so a first layout at that
    // size marks nothing.
    if (_surfaceSize.width != bounds.width || _surfaceSize.height != bounds.height)
        _recreateView = true;
    OnUpdateSurfaceSize(bounds);
    for (auto& observer : m_LayoutObservers)
        observer();
}

// With a known `from`, the content is turned by the interface's change rather than set to its new
// orientation, so a difference between the two survives: content at 3, with the interface going
// from 1 to 3, turns by 90 degrees to 2.
void OrvaneView::WillRotateToOrientation(int to, int from)
{
    const int engineTo = ConvertToOrvaneScreenOrientation(to);
    const int engineFrom = ConvertToOrvaneScreenOrientation(from);
    if (from == 0)
        _curOrientation = engineTo;
    else
        _curOrientation =
            OrientationAfterTransform(_curOrientation, TransformBetweenOrientations(engineFrom, engineTo));
}

void OrvaneView::DidRotate()
{
    if (!_recreateView)
        return;
    RecreateGLESSurface();
    // Any repaint inside RecreateGLESSurface ran with _skipPresent set; this one runs after it is
    // cleared.
    if (_orvaneAppReady && !OrvaneIsPaused())
        OrvaneRepaint();
}

void OrvaneView::RecreateGLESSurfaceIfNeeded()
{
    int width = 0, height = 0;
    OrvaneGetRenderingResolution(&width, &height);
    const int samples = OrvaneGetDesiredMSAASampleCount(0);
    const bool srgb = OrvaneGetSRGBRequested();
    const OrvaneDisplaySurfaceBase* surface = DisplayManager::Instance().MainDisplay()->Surface();
    if (!surface)
    {
        // Graphics coming up builds the first one; a build that failed is retried only when
        // the size changes, not at every tick.
        if (_recreateView)
            RecreateGLESSurface();
        return;
    }
    // Sample counts are compared only where multisampling is supported; elsewhere a requested
    // count that differs from the surface's would force a rebuild at every call.
    if (_recreateView || static_cast<unsigned>(width) != surface->targetWidth ||
        static_cast<unsigned>(height) != surface->targetHeight ||
        (surface->noDepthAndStencil != 0) != OrvaneDisableDepthAndStencilBuffers() ||
        (_supportsMSAA && samples != surface->sampleCount) || (surface->useSRGB != 0) != srgb)
        RecreateGLESSurface();
}

void OrvaneView::RecreateGLESSurface()
{
    // Before rendering is up nothing is built, yet the stale mark is still cleared below.
    if (_renderingInited)
    {
        RenderingSurfaceParams params;
        params.sampleCount = OrvaneGetDesiredMSAASampleCount(0);
        OrvaneGetRenderingResolution(&params.renderW, &params.renderH);
        params.srgb = OrvaneGetSRGBRequested();
        params.noDepthAndStencil = OrvaneDisableDepthAndStencilBuffers();
        params.useTextureCache = 0;
        OrvaneAppController* controller = GetAppController();
        RenderPluginDelegate* delegate = controller ? controller->GetRenderDelegate() : nullptr;
        // The delegate gets a pointer to the parameters, so it can change them before the surface
        // is built from them.
        if (delegate && (delegate->RespondsTo() & RenderPluginDelegate::kOnBeforeMainDisplaySurfaceRecreate))
            delegate->OnBeforeMainDisplaySurfaceRecreate(&params);
        DisplayConnection* display = DisplayManager::Instance().MainDisplay();
        display->RecreateSurface(params);
        ++m_SurfaceRecreations;
        // Fetched only after the rebuild, and null if there is no surface. The engine learns of
        // the new buffers before the delegate's second call and before the repaint.
        if (const OrvaneDisplaySurfaceBase* surface = display->Surface())
            OrvaneReportBackbufferChange(surface->engineColorBuffer, surface->engineDepthBuffer);
        if (delegate && (delegate->RespondsTo() & RenderPluginDelegate::kOnAfterMainDisplaySurfaceRecreate))
            delegate->OnAfterMainDisplaySurfaceRecreate();
        if (_orvaneAppReady)
        {
            _skipPresent = true;
            if (!OrvaneIsPaused())
                OrvaneRepaint();
            _skipPresent = false;
        }
    }
    _recreateView = false;
}

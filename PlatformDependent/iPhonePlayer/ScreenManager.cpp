/*
 * Keeps one global view record, g_ViewInfo, in step between scripts, which request a resolution or
 * orientation, and the shell, which reports what the view really is. Requests only change the
 * record; the shell reads them back, applies the orientation and confirms it with
 * ViewInfo_OrientationRequestApplied. Each layout report then settles the orientation and derives
 * the rendering size, which a back buffer report may overwrite. Nothing here locks, so all of it
 * belongs on one thread.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"

#include "PlatformDependent/iPhonePlayer/iPhoneSettings.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/ScreenManagerLifecycle.h"
#include "Runtime/Misc/DeviceHost.h"

#include <cstdio>
#include <utility>

ViewInfo g_ViewInfo;

namespace
{
// Auto-rotation names no concrete shape, so the last reported orientation decides instead.
int OrientationForExtents()
{
    return g_ViewInfo.requestedOrientation == kAutoRotation ? g_ViewInfo.orientation : g_ViewInfo.requestedOrientation;
}
} // namespace

void TweakExtentsForOrientation(int orientation, int& width, int& height)
{
    // Unset extents are -1 and must stay so, since ViewInfo_OnViewResized takes them to mean the
    // view's own size.
    if (width < 1 || height < 1)
        return;
    const bool portrait = orientation == kPortrait || orientation == kPortraitUpsideDown;
    const bool landscape = orientation == kLandscapeLeft || orientation == kLandscapeRight;
    // 1920x1080 becomes 1080x1920 in portrait and stays as it is in landscape. Any other
    // orientation value changes nothing.
    if ((portrait && height < width) || (landscape && width < height))
        std::swap(width, height);
}

void ScreenManagerIPhone::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    g_ViewInfo.requestedWidth = width;
    g_ViewInfo.requestedHeight = height;
    TweakExtentsForOrientation(OrientationForExtents(), g_ViewInfo.requestedWidth, g_ViewInfo.requestedHeight);
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution()
{
    return {g_ViewInfo.renderingWidth, g_ViewInfo.renderingHeight, 60};
}

int ScreenManagerIPhone::GetScreenTimeout() const
{
    // Only on and off are stored, so a timeout of 30 is not kept: an enabled timer reads as 15, a
    // disabled one as -1.
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetScreenTimeout(int timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetDeviceHost().GetScreenDPI();
}

void ScreenManagerIPhone::RequestOrientation(ScreenOrientation orientation)
{
    ScreenManager::RequestOrientation(orientation);
    g_ViewInfo.requestedOrientation = orientation;
    // Guards a fixed request against layouts still reported in the old orientation; asking for
    // auto-rotation drops the guard.
    g_ViewInfo.orientationRequestPending = orientation != kAutoRotation;
    TweakExtentsForOrientation(OrientationForExtents(), g_ViewInfo.requestedWidth, g_ViewInfo.requestedHeight);
}

void ScreenManagerIPhone::SetScreenOrientation(ScreenOrientation)
{
    std::printf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int ViewInfo_OnViewResized(unsigned width, unsigned height, int orientation)
{
    ViewInfo& info = g_ViewInfo;
    info.viewWidth = width;
    info.viewHeight = height;
    info.orientation = orientation;
    // The view's size is recorded, but the rendering size keeps its last value.
    if (orientation == kOrientationUnknown)
        return 0;
    int result = orientation;
    // The measured shape outranks the reported orientation: 1920x1080 reported as portrait becomes
    // landscape left, and 1080x1920 reported as landscape left becomes portrait upside down. A
    // square view keeps the report.
    if (height < width && (result == kPortrait || result == kPortraitUpsideDown))
        result = result == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (width < height && (result == kLandscapeLeft || result == kLandscapeRight))
        result = result == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    info.orientation = result;
    TweakExtentsForOrientation(result, info.requestedWidth, info.requestedHeight);
    // An applied fixed request follows the view. Auto-rotation must not be overwritten, or
    // rotation would stop.
    if (info.requestedOrientation != kAutoRotation && !info.orientationRequestPending)
        info.requestedOrientation = result;
    // Each extent falls back on its own: a request of -1 gives the view's pixels.
    info.renderingWidth = info.requestedWidth > 0 ? info.requestedWidth : static_cast<int>(width);
    info.renderingHeight = info.requestedHeight > 0 ? info.requestedHeight : static_cast<int>(height);
    return result;
}

void ViewInfo_OnBackbufferResized(unsigned width, unsigned height)
{
    g_ViewInfo.renderingWidth = static_cast<int>(width);
    g_ViewInfo.renderingHeight = static_cast<int>(height);
    // The render manager re-evaluates window-size dependants when it exists; none is built yet.
}

int ViewInfo_RequestedScreenOrientation()
{
    return g_ViewInfo.requestedOrientation == kAutoRotation ? g_ViewInfo.orientation : g_ViewInfo.requestedOrientation;
}

bool ViewInfo_ShouldAutorotate()
{
    return g_ViewInfo.requestedOrientation == kAutoRotation;
}

void ViewInfo_OrientationRequestApplied()
{
    g_ViewInfo.orientationRequestPending = false;
}

void InstallScreenManagerIPhone()
{
    ScreenManagerPlatform platform;
    platform.create = []() -> ScreenManager* { return new ScreenManagerIPhone(); };
    platform.destroy = [](ScreenManager* screenManager) { delete screenManager; };
    SetScreenManagerPlatform(platform);
    // When the allowed orientations change, the shell is asked to rotate at once.
    SetAutoOrientationChangeCallback([] { GetDisplayHost().AttemptRotationToDeviceOrientation(); });
}

void ResetViewInfoForTests()
{
    g_ViewInfo = ViewInfo();
}

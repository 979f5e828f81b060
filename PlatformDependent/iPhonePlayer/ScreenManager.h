#pragma once
// The screen manager of this platform and the view record the shell reports into. The shell
// owns the orientation: it reports the view's pixel size and orientation at every layout and
// the back buffer's size at every surface re-creation; scripts' requests wait in the record
// until the shell applies them at its next display-link tick. Main thread only.
#include "Runtime/Graphics/ScreenManager.h"

struct ViewInfo
{
    unsigned viewWidth = 0;
    unsigned viewHeight = 0;
    int renderingWidth = 0;
    int renderingHeight = 0;
    int requestedWidth = -1;
    int requestedHeight = -1;
    int orientation = 0;
    int requestedOrientation = 0;
    // A script's fixed-orientation request that the shell has not applied yet: layout reports
    // in the old orientation leave it alone.
    bool orientationRequestPending = false;
};
extern ViewInfo g_ViewInfo;

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, bool fullScreen, int refreshRate) override;
    bool SetResolutionImmediate(int, int, bool, int) override { return true; }
    Resolution GetCurrentResolution() override;
    int GetScreenTimeout() const override;
    void SetScreenTimeout(int timeout) override;
    int GetWidth() const override { return g_ViewInfo.renderingWidth; }
    int GetHeight() const override { return g_ViewInfo.renderingHeight; }
    float GetDPI() const override;
    void RequestOrientation(ScreenOrientation orientation) override;
    ScreenOrientation GetScreenOrientation() const override
    {
        return static_cast<ScreenOrientation>(g_ViewInfo.orientation);
    }
    // The orientation comes only from the shell.
    void SetScreenOrientation(ScreenOrientation orientation) override;
};

// Portrait requests are never wider than high, landscape ones never higher than wide; only
// when both values are 1 or more.
void TweakExtentsForOrientation(int orientation, int& width, int& height);

// Returns the orientation the engine settled on (0 when the report's is 0).
int ViewInfo_OnViewResized(unsigned width, unsigned height, int orientation);
void ViewInfo_OnBackbufferResized(unsigned width, unsigned height);
int ViewInfo_RequestedScreenOrientation();
bool ViewInfo_ShouldAutorotate();
// The shell switched to the requested orientation: later layouts may overwrite it again.
void ViewInfo_OrientationRequestApplied();

// Start-up hooks: the platform's screen manager (ScreenManagerLifecycle.h).
void InstallScreenManagerIPhone();
// Tests only: the record as at start-up.
void ResetViewInfoForTests();

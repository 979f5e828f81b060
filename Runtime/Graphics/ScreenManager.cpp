/*
 * Holds a pending resolution request and a mask of allowed orientations, and passes both on
 * through virtual calls that a platform subclass overrides. A request is only stored at first:
 * SetRequestedResolution later fills its gaps from the current state, hands it to
 * SetResolutionImmediate and clears it. In the pending fields -1 means nothing was asked for. The
 * current manager and the auto-rotation callback live at file scope, so a manager has to be
 * installed before GetScreenManager is called.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cstdlib>

namespace
{
ScreenManager* gScreenManager = nullptr;
void (*s_AutoOrientationChangeCallback)() = nullptr;
} // namespace

// Constructor and destructor are defined here because destroying the unique_ptr member needs the
// complete LowerResBlitTexture, which the header only forward-declares.
ScreenManager::ScreenManager() = default;
ScreenManager::~ScreenManager() = default;

LowerResBlitTexture* ScreenManager::GetBlitTexture()
{
    if (!m_BlitTexture)
    {
        m_BlitTexture = std::make_unique<LowerResBlitTexture>(kMemBaseObject, kCreateObjectDefault);
        m_BlitTexture->SetHideFlags(61);
    }
    return m_BlitTexture.get();
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    // A later request overwrites one that has not been applied yet.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullScreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

ScreenManager::RequestedResolution ScreenManager::ResolveRequestedResolution()
{
    RequestedResolution r;
    // Each field falls back on its own. If only RequestSetFullscreen(true) was called on a 1280 x
    // 720 screen, the result is 1280, 720, true and the current refresh rate, which is 0 in the
    // base class.
    r.width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    r.height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    r.fullScreen = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : IsFullScreen();
    r.refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    return r;
}

bool ScreenManager::SetRequestedResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreen == -1 &&
        m_RequestedRefreshRate == -1)
        return false;
    const RequestedResolution r = ResolveRequestedResolution();
    SetResolutionImmediate(r.width, r.height, r.fullScreen, r.refreshRate);
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
    m_RequestedFullscreen = -1;
    m_RequestedRefreshRate = -1;
    // True reports that a request was pending, whatever SetResolutionImmediate answered.
    return true;
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution()
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Visibility is worked out again from the current state: a hidden cursor stays hidden and a
    // locked one is hidden, while a confined one may still show.
    SetShowCursor(GetShowCursor() && GetLockCursor() != kCursorLocked);
}

void ScreenManager::ReapplyRequestedResolution()
{
    // Afterwards all four fields are pending, so the next SetRequestedResolution applies a
    // resolution even if nothing was pending before.
    const RequestedResolution r = ResolveRequestedResolution();
    RequestResolution(r.width, r.height, r.fullScreen, r.refreshRate);
}

void ScreenManager::SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled)
{
    // With portrait and landscape right allowed the mask is 1 | 8 = 9; disabling landscape right
    // leaves 1.
    if (enabled)
        m_EnabledOrientations |= orientation;
    else
        m_EnabledOrientations &= ~orientation;
    // Runs after the mask has changed, so the callback can read the new set. It also runs when the
    // bit already had that value.
    if (s_AutoOrientationChangeCallback != nullptr)
        s_AutoOrientationChangeCallback();
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Allowing the lock again later does not bring the old lock back.
    if (!allow)
        SetLockCursor(kCursorNone);
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings& settings = GetPlayerSettings();
    // The settings index does not follow the bit order: index 2 is landscape right (bit 8) and
    // index 3 landscape left (bit 4). Each call notifies the callback, so it runs four times here.
    SetIsOrientationEnabled(kAutorotateToPortrait, settings.GetAutoRotationAllowed(0));
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, settings.GetAutoRotationAllowed(1));
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, settings.GetAutoRotationAllowed(2));
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, settings.GetAutoRotationAllowed(3));
}

void ScreenManager::RequestConcreteOrientationFromPlayerSettings(int setting)
{
    // The settings order differs from ScreenOrientation, so adding 1 would not do: setting 2 means
    // kLandscapeRight, which is 4, and setting 3 means kLandscapeLeft, which is 3.
    switch (setting)
    {
    case 0:
        RequestOrientation(kPortrait);
        break;
    case 1:
        RequestOrientation(kPortraitUpsideDown);
        break;
    case 2:
        RequestOrientation(kLandscapeRight);
        break;
    case 3:
        RequestOrientation(kLandscapeLeft);
        break;
    default:
        break;
    }
}

ScreenManager& GetScreenManager()
{
    // Code that may run while no manager is installed has to use GetScreenManagerPtr and test for
    // null.
    if (gScreenManager == nullptr)
        std::abort();
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return gScreenManager;
}

void SetScreenManager(ScreenManager* screenManager)
{
    gScreenManager = screenManager;
}

void SetAutoOrientationChangeCallback(void (*callback)())
{
    s_AutoOrientationChangeCallback = callback;
}

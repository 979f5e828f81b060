/*
 * Gives scripts access to the display, device orientation, sleep timeout and mouse cursor. Calls
 * go to the engine's screen manager, which is fetched each time and may be absent: getters then
 * return a fixed fallback and setters do nothing. Resolution, full screen and orientation changes
 * are placed as requests with the manager, so a getter read right afterwards may still show the
 * old state. The older lockCursor property is built on the Cursor calls, and one Register binds
 * the natives of both classes.
 */
#include "scripting-api/Screen.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Cursor.h"
#include "scripting-api/OrvaneString.h"

namespace OrvaneEngine
{
namespace
{
// Tests one autorotation bit in the manager's mask; without a manager each orientation reads as
// disabled.
bool OrientationEnabled(int bit)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && (screen->GetEnabledOrientations() & bit) != 0;
}

// Changes a single orientation and leaves combining it with the others to the manager. The four
// property pairs below differ only in the bit they pass.
void EnableOrientation(int bit, bool enabled)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsOrientationEnabled(static_cast<EnabledOrientation>(bit), enabled);
}
} // namespace

std::string Resolution::ToString() const
{
    // For example, 1920, 1080 and 60 give "1920 x 1080 @ 60Hz".
    return OrvaneString::Format("{0} x {1} @ {2}Hz", m_Width, m_Height, m_RefreshRate);
}

int Screen::get_width()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen::get_height()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen::get_dpi()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

// Width and height come from the manager, but the refresh rate is the constant 60, not a measured
// value. Without a manager the result is 0 x 0 at 60.
Resolution Screen::get_currentResolution()
{
    return Resolution{get_width(), get_height(), 60};
}

std::vector<Resolution> Screen::get_resolutions()
{
    std::vector<Resolution> list;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return list;
    // The query takes the present full screen state, so the list may differ between windowed and
    // full screen mode.
    for (const ScreenManager::Resolution& r : screen->GetResolutions(0, screen->IsFullScreen()))
        list.push_back(Resolution{r.width, r.height, r.refreshRate});
    return list;
}

void Screen::SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullScreen, preferredRefreshRate);
}

bool Screen::get_fullScreen()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsFullScreen();
}

void Screen::set_fullScreen(bool fullScreen)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // A request not yet carried out counts as the current state; -1 means none is waiting. Say the
    // game is windowed, a switch to full screen is pending (1) and a script sets false: current is
    // true, so a new request for windowed mode is placed. Comparing with IsFullScreen alone would
    // see no difference and let the pending switch go ahead.
    const int pending = screen->GetRequestedFullscreen();
    const bool current = pending != -1 ? pending != 0 : screen->IsFullScreen();
    if (current != fullScreen)
        screen->RequestSetFullscreen(fullScreen);
}

int Screen::get_orientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<int>(screen->GetScreenOrientation()) : 0;
}

// The integer is cast to the enum without a range check here.
void Screen::set_orientation(int orientation)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(static_cast<ScreenOrientation>(orientation));
}

bool Screen::get_autorotateToPortrait()
{
    return OrientationEnabled(kAutorotateToPortrait);
}

void Screen::set_autorotateToPortrait(bool enabled)
{
    EnableOrientation(kAutorotateToPortrait, enabled);
}

bool Screen::get_autorotateToPortraitUpsideDown()
{
    return OrientationEnabled(kAutorotateToPortraitUpsideDown);
}

void Screen::set_autorotateToPortraitUpsideDown(bool enabled)
{
    EnableOrientation(kAutorotateToPortraitUpsideDown, enabled);
}

bool Screen::get_autorotateToLandscapeLeft()
{
    return OrientationEnabled(kAutorotateToLandscapeLeft);
}

void Screen::set_autorotateToLandscapeLeft(bool enabled)
{
    EnableOrientation(kAutorotateToLandscapeLeft, enabled);
}

bool Screen::get_autorotateToLandscapeRight()
{
    return OrientationEnabled(kAutorotateToLandscapeRight);
}

void Screen::set_autorotateToLandscapeRight(bool enabled)
{
    EnableOrientation(kAutorotateToLandscapeRight, enabled);
}

// Without a manager the answer is the NeverSleep constant, not 0 as in the size getters.
int Screen::get_sleepTimeout()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenTimeout() : SleepTimeout::NeverSleep;
}

void Screen::set_sleepTimeout(int timeout)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenTimeout(timeout);
}

// True only for the fully locked mode; another lock mode set through Cursor reads as false.
bool Screen::get_lockCursor()
{
    return Cursor::get_lockState() == kCursorLocked;
}

// Couples two cursor settings: locking also hides the cursor. Unlocking undoes both in reverse
// order and shows the cursor even if a script had hidden it before the lock.
void Screen::set_lockCursor(bool lock)
{
    if (lock)
    {
        Cursor::set_visible(false);
        Cursor::set_lockState(kCursorLocked);
        return;
    }
    Cursor::set_lockState(kCursorNone);
    Cursor::set_visible(true);
}

bool Cursor::get_visible()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The fallback is visible, unlike the false that the other boolean getters give without a
    // manager.
    return screen == nullptr || screen->GetShowCursor();
}

void Cursor::set_visible(bool visible)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(visible);
}

int Cursor::get_lockState()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<int>(screen->GetLockCursor()) : kCursorNone;
}

void Cursor::set_lockState(int mode)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetLockCursor(static_cast<CursorLockMode>(mode));
}

// Uses a default-constructed hotspot and forwards to the overload that takes one.
void Cursor::SetCursor(Texture2D* texture, int cursorMode)
{
    SetCursor(texture, Vector2(), cursorMode);
}

void Cursor::SetCursor(Texture2D*, const Vector2& hotspot, int cursorMode)
{
    // Script textures live on the CPU only so far: the cursor store gets no engine texture,
    // which it treats as the default cursor.
    Cursors::SetCursor(nullptr, Vector2f(hotspot.x, hotspot.y), static_cast<Cursors::CursorMode>(cursorMode));
}

// Entry point for managed code, which passes the hotspot by pointer; null is replaced by the
// default hotspot.
void Cursor::INTERNAL_CALL_SetCursor(Texture2D* texture, const Vector2* hotspot, int cursorMode)
{
    SetCursor(texture, hotspot != nullptr ? *hotspot : Vector2(), cursorMode);
}

void Screen::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Screen")
        .Static<&get_width>("get_width")
        .Static<&get_height>("get_height")
        .Static<&get_dpi>("get_dpi")
        .Static<&get_currentResolution>("get_currentResolution")
        .Static<&get_resolutions>("get_resolutions")
        .Static<&SetResolution>("SetResolution")
        .Static<&get_fullScreen>("get_fullScreen")
        .Static<&set_fullScreen>("set_fullScreen")
        .Static<&get_orientation>("get_orientation")
        .Static<&set_orientation>("set_orientation")
        .Static<&get_autorotateToPortrait>("get_autorotateToPortrait")
        .Static<&set_autorotateToPortrait>("set_autorotateToPortrait")
        .Static<&get_autorotateToPortraitUpsideDown>("get_autorotateToPortraitUpsideDown")
        .Static<&set_autorotateToPortraitUpsideDown>("set_autorotateToPortraitUpsideDown")
        .Static<&get_autorotateToLandscapeLeft>("get_autorotateToLandscapeLeft")
        .Static<&set_autorotateToLandscapeLeft>("set_autorotateToLandscapeLeft")
        .Static<&get_autorotateToLandscapeRight>("get_autorotateToLandscapeRight")
        .Static<&set_autorotateToLandscapeRight>("set_autorotateToLandscapeRight")
        .Static<&get_sleepTimeout>("get_sleepTimeout")
        .Static<&set_sleepTimeout>("set_sleepTimeout");
    // Cursor has no Register of its own, so its natives are bound here. SetCursor is bound only in
    // its pointer form, which avoids choosing between the two overloads.
    InternalCallBinder<void>("OrvaneEngine.Cursor")
        .Static<&Cursor::get_visible>("get_visible")
        .Static<&Cursor::set_visible>("set_visible")
        .Static<&Cursor::get_lockState>("get_lockState")
        .Static<&Cursor::set_lockState>("set_lockState")
        .Static<&Cursor::INTERNAL_CALL_SetCursor>("INTERNAL_CALL_SetCursor");
}
} // namespace OrvaneEngine

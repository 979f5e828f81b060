#pragma once
// Screen: the script face of the display, read from and requested of the engine's screen
// manager (sizes read 0 while there is none; requests then go nowhere). Cursor is inert on
// this platform: it is always visible and never locked. SleepTimeout holds the values of
// Screen.sleepTimeout.
#include "scripting-api/Vector2.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class Texture2D;

struct Resolution
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;

    int get_width() const { return m_Width; }
    void set_width(int value) { m_Width = value; }
    int get_height() const { return m_Height; }
    void set_height(int value) { m_Height = value; }
    int get_refreshRate() const { return m_RefreshRate; }
    void set_refreshRate(int value) { m_RefreshRate = value; }
    // "1024 x 768 @ 60Hz"
    std::string ToString() const;
};

struct SleepTimeout
{
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen
{
public:
    static int get_width();
    static int get_height();
    // 0 when the display does not report it.
    static float get_dpi();
    // The current size with refresh rate 60.
    static Resolution get_currentResolution();
    static std::vector<Resolution> get_resolutions();
    static void SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate = 0);
    static bool get_fullScreen();
    // Requests a change only when the value differs from the pending or current state.
    static void set_fullScreen(bool fullScreen);
    static int get_orientation();
    // 5 lets the device orientation decide within the enabled set.
    static void set_orientation(int orientation);
    static bool get_autorotateToPortrait();
    static void set_autorotateToPortrait(bool enabled);
    static bool get_autorotateToPortraitUpsideDown();
    static void set_autorotateToPortraitUpsideDown(bool enabled);
    static bool get_autorotateToLandscapeLeft();
    static void set_autorotateToLandscapeLeft(bool enabled);
    static bool get_autorotateToLandscapeRight();
    static void set_autorotateToLandscapeRight(bool enabled);
    static int get_sleepTimeout();
    static void set_sleepTimeout(int timeout);
    static bool get_lockCursor();
    static void set_lockCursor(bool lock);

    static void Register();
};

struct Cursor
{
    static bool get_visible();
    static void set_visible(bool visible);
    // 0 none, 1 locked, 2 confined.
    static int get_lockState();
    static void set_lockState(int mode);
    // Mode 0 hardware when possible, 1 software.
    static void SetCursor(Texture2D* texture, int cursorMode);
    static void SetCursor(Texture2D* texture, const Vector2& hotspot, int cursorMode);
    static void INTERNAL_CALL_SetCursor(Texture2D* texture, const Vector2* hotspot, int cursorMode);
};
} // namespace OrvaneEngine

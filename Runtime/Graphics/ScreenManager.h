#pragma once
// ScreenManager: the engine's one object that knows the screen: its size, the requested
// rendering resolution, the current and requested orientation, the orientations that
// auto-rotation may use, the cursor and focus state and the screen-sleep setting. This is
// the platform-neutral base; each platform supplies the kind that knows its screen.
#include <memory>
#include <vector>

class LowerResBlitTexture;

enum ScreenOrientation : int
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the set of orientations auto-rotation may use.
enum EnabledOrientation : int
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

enum CursorLockMode : int
{
    kCursorNone = 0,
    kCursorLocked = 1,
    kCursorConfined = 2,
};

class ScreenManager
{
public:
    struct Resolution
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };

    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the request; the frame applies it (SetRequestedResolution).
    virtual void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    // Applies a pending request (missing values from the current state); whether one was pending.
    virtual bool SetRequestedResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) { return false; }
    virtual void SetupDisplay(int display) {}
    virtual std::vector<Resolution> GetResolutions(int display, bool fullScreen) { return {}; }
    virtual Resolution GetSystemResolution() { return GetCurrentResolution(); }
    // Width and height with an unknown (0) refresh rate.
    virtual Resolution GetCurrentResolution();
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) {}
    virtual CursorLockMode GetLockCursor() const { return kCursorNone; }
    virtual void SetLockCursor(CursorLockMode mode) {}
    virtual bool GetAllowLayeredRendering() const { return true; }
    virtual void SetAllowLayeredRendering(bool allow) {}
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int timeout) {}
    virtual bool GetIsFocused() const { return true; }
    virtual void SetIsFocused(bool focused) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Stores the flag; the cursor then shows only while it is not locked.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // The pending values (else the current ones) passed to RequestResolution again.
    virtual void ReapplyRequestedResolution();
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool IsMultiDisplayEnabled() const { return false; }
    virtual void RequestOrientation(ScreenOrientation orientation) { m_RequestedOrientation = orientation; }
    virtual ScreenOrientation GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = orientation; }
    // Sets or clears the bit, then asks the shell to re-evaluate auto-rotation.
    virtual void SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled);
    virtual void OnWindowRegainedFocus() {}

    void RequestSetFullscreen(bool fullScreen) { m_RequestedFullscreen = fullScreen ? 1 : 0; }
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // Disallowing also unlocks the cursor.
    void SetAllowCursorLock(bool allow);
    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    ScreenOrientation GetRequestedOrientation() const { return m_RequestedOrientation; }
    // The four auto-rotation orientations from the player settings.
    void EnableOrientationsFromPlayerSettings();
    // The player's orientation setting (0 to 3) as a request; other values change nothing.
    void RequestConcreteOrientationFromPlayerSettings(int setting);
    // The hidden texture the back-buffer blit draws with, made on first use (hidden and never
    // saved); it lives as long as the screen manager.
    LowerResBlitTexture* GetBlitTexture();

protected:
    struct RequestedResolution
    {
        int width;
        int height;
        bool fullScreen;
        int refreshRate;
    };
    // Each pending value, or the current one where none is pending.
    RequestedResolution ResolveRequestedResolution();

    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullscreen = -1;
    int m_RequestedRefreshRate = -1;
    int m_Reserved0 = 0;
    bool m_ReservedFlag = true;
    bool m_AllowCursorLock = true;
    bool m_CursorInsideWindow = false;
    bool m_IsFullscreen = false;
    int m_EnabledOrientations = 0;
    ScreenOrientation m_ScreenOrientation = kPortrait;
    ScreenOrientation m_RequestedOrientation = kOrientationUnknown;
    std::unique_ptr<LowerResBlitTexture> m_BlitTexture;
    int m_Reserved1 = 0;
};

// The platform's screen manager; GetScreenManager requires one.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// Installs the platform's kind (not owned here); null removes it.
void SetScreenManager(ScreenManager* screenManager);

// How the base asks the shell to re-evaluate auto-rotation; none until the shell installs one.
void SetAutoOrientationChangeCallback(void (*callback)());

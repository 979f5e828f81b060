#pragma once
// Creation and release of the platform's screen manager and display set-up, as engine start-up
// (without graphics) and clean-up drive them. The shell installs its platform's kind through
// SetScreenManagerPlatform before start-up; without one, start-up installs a headless screen
// whose size is whatever resolution was last applied (0 x 0 at first).
class ScreenManager;

struct ScreenManagerPlatform
{
    ScreenManager* (*create)() = nullptr; // the platform's screen manager
    void (*destroy)(ScreenManager* screenManager) = nullptr;
    void (*initializeDisplayManager)() = nullptr; // the displays after the main screen
};

void SetScreenManagerPlatform(const ScreenManagerPlatform& platform);

// Creates and installs the screen manager, unless one is installed already (it is then left
// to whoever installed it), then initialises the display manager.
void InitScreenManager();
// Uninstalls and destroys the screen manager InitScreenManager created; one installed by
// someone else is left alone.
void ReleaseScreenManager();
// Floating-point exceptions stay masked: engine maths relies on infinities and NaNs, not traps.
void InitFloatExceptions();

// Tests only: forgets the platform hooks.
void ResetScreenManagerPlatformForTests();

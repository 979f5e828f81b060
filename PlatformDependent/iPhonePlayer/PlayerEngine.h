#pragma once
// What the engine entry functions ask of the engine, as one narrow interface. The real
// engine answers by default (RealPlayerEngine.cpp); tests install a recording engine
// (Testing/RecordingPlayerEngine.h) to see the order of the shell's calls without starting
// an engine. Engine halves that this build does not have yet answer as if they succeeded
// and log one line the first time they are skipped.
#include <cstdint>
#include <string>
#include <vector>

// The player settings the shell reads on every call.
struct ShellPlayerSettings
{
    bool disableDepthAndStencilBuffers = false;
    bool useOSAutorotation = false;
    int showActivityIndicatorOnLoading = -1;
    int accelerometerFrequency = 60;
    int appBackgroundBehavior = 0;
    int defaultScreenOrientation = 0;
    // Portrait, portrait upside down, landscape right, landscape left.
    bool allowedAutorotate[4] = {true, true, true, true};
};

class PlayerEngine
{
public:
    virtual ~PlayerEngine() = default;

    // ---- Start-up and shut-down ----
    virtual void RuntimeInitialize() = 0;
    virtual void SetupArgv(int argc, const char* const* argv) = 0;
    virtual bool InitializeScripting(const std::string& managedFolder) = 0;
    virtual void MountAssetCatalog(const std::string& bundlePath) = 0;
    virtual void UnmountAssetCatalog() = 0;
    virtual bool InitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath) = 0;
    // The screen manager's enabled orientations from the player settings, then the default
    // orientation: 5 for auto-rotation, else a concrete orientation 1 to 4.
    virtual void EnableOrientationsFromPlayerSettings() = 0;
    virtual void RequestOrientation(int orientation) = 0;
    virtual bool InitializeGfxDevice() = 0;
    virtual bool InitEngineGraphics() = 0;
    virtual void CoreMotionStart() = 0;
    virtual void InputInit() = 0;
    virtual void LoadFirstScene() = 0;
    virtual void BeginFrameStats() = 0;
    virtual void PlayerCleanup() = 0;
    virtual void RuntimeCleanup() = 0;

    // ---- Frame ----
    // One player-loop frame; the loop delivers the platform events (iphone::DeliverPlatformEvents).
    virtual void PlayerLoop() = 0;
    // Scripts asked the application to quit.
    virtual bool QuitRequested() = 0;
    virtual void InputProcess() = 0;
    virtual void FinishRendering() = 0;

    // ---- Pause, focus and messages ----
    virtual void SetPlayerPause(int state) = 0; // 0 running, 2 paused
    virtual int GetPlayerPause() = 0;
    virtual void SetPlayerFocus(bool focus) = 0;
    virtual void SyncPreferences() = 0;
    // The pause message to every object: 1 pausing, 0 resuming.
    virtual void SendPauseMessage(int paused) = 0;
    // A static script method without arguments ("Display", "FireDisplaysUpdated").
    virtual void InvokeStaticScriptMethod(const char* className, const char* methodName) = 0;
    // "Display.RecreateDisplayList" with the available screens' handles, in screen order.
    virtual void RecreateDisplayList(const std::vector<intptr_t>& nativeDisplays) = 0;
    // The camera authorisation answer, to the waiting script request.
    virtual void FireAVCaptureAuth() = 0;

    // ---- Settings ----
    virtual int GetTargetFrameRate() = 0;
    // The build settings' renderer identifiers, in order.
    virtual std::vector<int> GetGraphicsAPIs() = 0;
    virtual ShellPlayerSettings GetPlayerSettings() = 0;
    // The current quality level's anti-aliasing samples; false before quality settings exist.
    virtual bool GetQualityAntiAliasing(int& samples) = 0;
    virtual int GetActiveColorSpace() = 0; // 1 linear
    // Bit o-1 for orientation o (1 to 4).
    virtual int GetEnabledOrientationsMask() = 0;
    virtual void RequestResolution(unsigned width, unsigned height) = 0;
};

// The engine the entry functions use: the installed one, else the real engine.
PlayerEngine& GetPlayerEngine();
// Null restores the real engine. Not owned.
void SetPlayerEngine(PlayerEngine* engine);
PlayerEngine& GetRealPlayerEngine();
// The real engine draws with the null device instead of the selected API's (the run
// command's "--gfx null").
void SetNullGfxDeviceRequested(bool requested);

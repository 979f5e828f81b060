#pragma once
// A recording engine behind the entry functions: every call the entry functions make is
// appended to `calls` by name ("PlayerLoop", "SetPlayerPause(2)", "PauseMessage(1)"), and
// its answers come from the public fields. Installed for the lifetime of the object.
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"

#include <functional>
#include <string>
#include <vector>

class RecordingPlayerEngine final : public PlayerEngine
{
public:
    RecordingPlayerEngine();
    ~RecordingPlayerEngine() override;

    std::vector<std::string> calls;
    // Answers.
    bool scriptingStarts = true, engineStarts = true, gfxDeviceStarts = true, graphicsStarts = true;
    bool quitRequested = false;
    int pause = 0;
    int targetFrameRate = -1;
    std::vector<int> graphicsAPIs;
    ShellPlayerSettings settings;
    bool qualityExists = false;
    int qualitySamples = 0;
    int colorSpace = 0;
    int orientationMask = 0xF;
    // Runs inside each PlayerLoop call, after the platform events (a script's frame).
    std::function<void()> onFrame;
    // Answers InitializeGfxDevice when set (a test bringing up a real device).
    std::function<bool()> onInitializeGfxDevice;

    // The calls recorded since the last Take, cleared.
    std::vector<std::string> Take();

    void RuntimeInitialize() override;
    void SetupArgv(int argc, const char* const* argv) override;
    bool InitializeScripting(const std::string& managedFolder) override;
    void MountAssetCatalog(const std::string& bundlePath) override;
    void UnmountAssetCatalog() override;
    bool InitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath) override;
    void EnableOrientationsFromPlayerSettings() override;
    void RequestOrientation(int orientation) override;
    bool InitializeGfxDevice() override;
    bool InitEngineGraphics() override;
    void CoreMotionStart() override;
    void InputInit() override;
    void LoadFirstScene() override;
    void BeginFrameStats() override;
    void PlayerCleanup() override;
    void RuntimeCleanup() override;
    void PlayerLoop() override;
    bool QuitRequested() override;
    void InputProcess() override;
    void FinishRendering() override;
    void SetPlayerPause(int state) override;
    int GetPlayerPause() override;
    void SetPlayerFocus(bool focus) override;
    void SyncPreferences() override;
    void SendPauseMessage(int paused) override;
    void InvokeStaticScriptMethod(const char* className, const char* methodName) override;
    void RecreateDisplayList(const std::vector<intptr_t>& nativeDisplays) override;
    void FireAVCaptureAuth() override;
    int GetTargetFrameRate() override;
    std::vector<int> GetGraphicsAPIs() override;
    ShellPlayerSettings GetPlayerSettings() override;
    bool GetQualityAntiAliasing(int& samples) override;
    int GetActiveColorSpace() override;
    int GetEnabledOrientationsMask() override;
    void RequestResolution(unsigned width, unsigned height) override;
};

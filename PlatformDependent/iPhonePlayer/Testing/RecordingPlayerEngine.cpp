/*
 * Stands in for the engine so that a test can read, as strings in call order, what was asked of
 * it. Methods that act append one entry to `calls`; plain queries such as QuitRequested or
 * GetTargetFrameRate answer from the public fields and leave no entry, so polling them does not
 * disturb an expected sequence. The start-up steps record first and then return their configured
 * result, so a failing step still shows in the list. PlayerLoop goes further and drives a frame:
 * platform events first, then the test's callback.
 */
#include "PlatformDependent/iPhonePlayer/Testing/RecordingPlayerEngine.h"

#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"

RecordingPlayerEngine::RecordingPlayerEngine()
{
    // Registers a raw pointer to this object, so the recorder has to stay alive and in place for
    // as long as calls can arrive.
    SetPlayerEngine(this);
}

RecordingPlayerEngine::~RecordingPlayerEngine()
{
    // Leaves no engine registered; one that was set before this object is not put back.
    SetPlayerEngine(nullptr);
}

std::vector<std::string> RecordingPlayerEngine::Take()
{
    // Swapping with an empty list hands the entries over without copying and leaves `calls` empty
    // for the next stretch.
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
}

void RecordingPlayerEngine::RuntimeInitialize()
{
    calls.push_back("RuntimeInitialize");
}
void RecordingPlayerEngine::SetupArgv(int argc, const char* const*)
{
    // Only the count is recorded; the argument array is never read.
    calls.push_back("SetupArgv(" + std::to_string(argc) + ")");
}
bool RecordingPlayerEngine::InitializeScripting(const std::string& managedFolder)
{
    calls.push_back("InitializeScripting(" + managedFolder + ")");
    return scriptingStarts;
}
void RecordingPlayerEngine::MountAssetCatalog(const std::string&)
{
    calls.push_back("MountAssetCatalog");
}
void RecordingPlayerEngine::UnmountAssetCatalog()
{
    calls.push_back("UnmountAssetCatalog");
}
bool RecordingPlayerEngine::InitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath)
{
    calls.push_back("InitEngineNoGraphics(" + dataFolder + "," + bundlePath + ")");
    return engineStarts;
}
void RecordingPlayerEngine::EnableOrientationsFromPlayerSettings()
{
    calls.push_back("EnableOrientations");
}
void RecordingPlayerEngine::RequestOrientation(int orientation)
{
    calls.push_back("RequestOrientation(" + std::to_string(orientation) + ")");
}
bool RecordingPlayerEngine::InitializeGfxDevice()
{
    calls.push_back("InitializeGfxDevice");
    // A set callback decides the result and gfxDeviceStarts is then ignored. The entry is already
    // in, so calls made by the callback are listed after it.
    if (onInitializeGfxDevice)
        return onInitializeGfxDevice();
    return gfxDeviceStarts;
}
bool RecordingPlayerEngine::InitEngineGraphics()
{
    calls.push_back("InitEngineGraphics");
    return graphicsStarts;
}
void RecordingPlayerEngine::CoreMotionStart()
{
    calls.push_back("CoreMotionStart");
}
void RecordingPlayerEngine::InputInit()
{
    calls.push_back("InputInit");
}
void RecordingPlayerEngine::LoadFirstScene()
{
    calls.push_back("LoadFirstScene");
}
void RecordingPlayerEngine::BeginFrameStats()
{
    calls.push_back("BeginFrameStats");
}
void RecordingPlayerEngine::PlayerCleanup()
{
    calls.push_back("PlayerCleanup");
}
void RecordingPlayerEngine::RuntimeCleanup()
{
    calls.push_back("RuntimeCleanup");
}
void RecordingPlayerEngine::PlayerLoop()
{
    calls.push_back("PlayerLoop");
    // Events come after the "PlayerLoop" entry and before onFrame, so an entry they cause, such as
    // "FireAVCaptureAuth", sits inside this frame.
    iphone::DeliverPlatformEvents();
    if (onFrame)
        onFrame();
}
bool RecordingPlayerEngine::QuitRequested()
{
    return quitRequested;
}
void RecordingPlayerEngine::InputProcess()
{
    calls.push_back("InputProcess");
}
void RecordingPlayerEngine::FinishRendering()
{
    calls.push_back("FinishRendering");
}
void RecordingPlayerEngine::SetPlayerPause(int state)
{
    calls.push_back("SetPlayerPause(" + std::to_string(state) + ")");
    // Kept so that GetPlayerPause reports the last state set.
    pause = state;
}
int RecordingPlayerEngine::GetPlayerPause()
{
    return pause;
}
void RecordingPlayerEngine::SetPlayerFocus(bool focus)
{
    calls.push_back(std::string("SetPlayerFocus(") + (focus ? "1" : "0") + ")");
}
void RecordingPlayerEngine::SyncPreferences()
{
    calls.push_back("SyncPreferences");
}
void RecordingPlayerEngine::SendPauseMessage(int paused)
{
    calls.push_back("PauseMessage(" + std::to_string(paused) + ")");
}
void RecordingPlayerEngine::InvokeStaticScriptMethod(const char* className, const char* methodName)
{
    calls.push_back(std::string(className) + "." + methodName);
}
void RecordingPlayerEngine::RecreateDisplayList(const std::vector<intptr_t>& nativeDisplays)
{
    calls.push_back("Display.RecreateDisplayList(" + std::to_string(nativeDisplays.size()) + ")");
}
void RecordingPlayerEngine::FireAVCaptureAuth()
{
    calls.push_back("FireAVCaptureAuth");
}
int RecordingPlayerEngine::GetTargetFrameRate()
{
    return targetFrameRate;
}
std::vector<int> RecordingPlayerEngine::GetGraphicsAPIs()
{
    return graphicsAPIs;
}
ShellPlayerSettings RecordingPlayerEngine::GetPlayerSettings()
{
    return settings;
}
bool RecordingPlayerEngine::GetQualityAntiAliasing(int& samples)
{
    // Without a quality level, `samples` keeps the caller's value.
    if (qualityExists)
        samples = qualitySamples;
    return qualityExists;
}
int RecordingPlayerEngine::GetActiveColorSpace()
{
    return colorSpace;
}
int RecordingPlayerEngine::GetEnabledOrientationsMask()
{
    return orientationMask;
}
void RecordingPlayerEngine::RequestResolution(unsigned width, unsigned height)
{
    calls.push_back("RequestResolution(" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

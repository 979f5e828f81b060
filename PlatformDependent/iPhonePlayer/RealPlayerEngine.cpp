// The engine the entry functions drive in the app. Halves of the start-up whose owners
// this build does not have yet are skipped with one log line each.
#include "External/GameKit/GameCenter/GameCenter.h"
#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/AVCaptureAuthorization.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ReportHardware/HardwareInfoReporter.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
// InitializeGfxDevice reads this when it picks a device, so a request counts only if it is made
// before that call; a device already created stays as it is.
bool s_NullGfxDeviceRequested = false;

// Each call site keeps its own flag, so a skip inside the frame costs a test and nothing more.
#define ORVANE_SKIPPED_ONCE(step)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        static bool logged = false;                                                                                    \
        if (!logged)                                                                                                   \
            printf_console("%s: not in this build yet, skipped\n", step);                                              \
        logged = true;                                                                                                 \
    } while (false)

// Three fields stand in where the engine's managers are absent: m_EngineUp gates the calls that
// need a started engine, while m_Pause and m_OrientationMask hold the answers given without one.
// Members that share their name with an engine function must call it with a leading "::", since
// the plain name would find the member itself and recurse.
class RealPlayerEngine final : public PlayerEngine
{
public:
    void RuntimeInitialize() override { ::RuntimeInitialize(); }
    void SetupArgv(int argc, const char* const* argv) override { ::SetupArgv(argc, argv); }
    bool InitializeScripting(const std::string& managedFolder) override
    {
        const char* argv[] = {""};
        return InitializeMonoFromMain({managedFolder}, managedFolder, 1, argv, false);
    }
    // Pairs with UnmountAssetCatalog. The global holds a single handler, so a second mount needs
    // an unmount before it, or the pointer to the first handler is lost.
    void MountAssetCatalog(const std::string&) override
    {
        // The handler finds "<bundle>/Assets/" through the application folder.
        gAssetCatalogFS = ORVANE_NEW(AssetCatalogFileSystemHandler, kMemPermanent)(kAssetCatalogMountPoint);
        GetFileSystem().MountHandler(gAssetCatalogFS);
    }
    void UnmountAssetCatalog() override
    {
        // Nothing mounted, or already unmounted: the call has no effect.
        if (!gAssetCatalogFS)
            return;
        // The file system lets go of the handler before it is deleted, so it never holds a pointer
        // to freed memory.
        GetFileSystem().UnmountHandler(gAssetCatalogFS);
        ORVANE_DELETE(gAssetCatalogFS, kMemPermanent);
        // Cleared so that a second unmount returns at the test above instead of deleting twice.
        gAssetCatalogFS = nullptr;
    }
    bool InitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath) override
    {
        // The loop reaches the shell's event flags through its core steps, and the shell
        // paces its display link by the scripts' target frame rate.
        gPlayerLoopCoreSteps.deliverPlatformEvents = &iphone::DeliverPlatformEvents;
        // The player's own steps on the platform: input reset after a pause, a focus loss and
        // a scene load, and at clean-up the input shut down before the persistent manager and
        // the preferences written. These entries are the only route to those calls.
        gPlayerLoopCoreSteps.resetInput = &ResetInput;
        gPlayerLoopCoreSteps.resetInputAfterPause = &ResetInputAfterPause;
        gPlayerLoopCoreSteps.inputShutdown = &InputShutdown;
        gPlayerLoopCoreSteps.playerPrefsSync = &PlayerPrefs::Sync;
        RegisterHardwareInfoReporter();
        GameCenter::RegisterGameCenter();
        // The host is looked up at each change rather than captured here, so the frame rate goes
        // to whichever host is current at that moment.
        SetFramerateChangeCallback([](int targetFrameRate) { GetDisplayHost().SetTargetFrameRate(targetFrameRate); });
        // Only registers how to create and destroy the screen manager, so it has to come before
        // the start-up below.
        InstallScreenManagerIPhone();
        // Called last, so whatever start-up reaches finds the hooks and registrations above in
        // place. The result is kept because PlayerLoop, GetPlayerPause and SendPauseMessage choose
        // their path by it.
        m_EngineUp = PlayerInitEngineNoGraphics(dataFolder, bundlePath);
        return m_EngineUp;
    }
    void EnableOrientationsFromPlayerSettings() override
    {
        // With a screen manager its own mask is the truth, and the copy taken here is what
        // GetEnabledOrientationsMask falls back to once the manager is gone.
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->EnableOrientationsFromPlayerSettings();
            m_OrientationMask = screen->GetEnabledOrientations();
            return;
        }
        // Without a PlayerSettings object this yields the struct's defaults, all four orientations
        // allowed. Indexes 2 and 3 cross over in the mask: the settings list landscape right
        // before landscape left, the bits the other way round. Portrait plus landscape right, for
        // example, is entries 0 and 2, giving 1 | 8 = 9.
        const ShellPlayerSettings settings = GetPlayerSettings();
        // Portrait, portrait upside down, landscape left, landscape right as bits 0 to 3.
        m_OrientationMask = (settings.allowedAutorotate[0] ? 1 : 0) | (settings.allowedAutorotate[1] ? 2 : 0) |
                            (settings.allowedAutorotate[3] ? 4 : 0) | (settings.allowedAutorotate[2] ? 8 : 0);
    }
    void RequestOrientation(int orientation) override
    {
        m_RequestedOrientation = orientation;
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestOrientation(static_cast<ScreenOrientation>(orientation));
    }
    bool InitializeGfxDevice() override
    {
        const int api = GetDisplayHost().GetSelectedRenderingAPI();
        // Anything but the two GLES APIs ends in the null device, as does an explicit request for
        // it.
        if (!s_NullGfxDeviceRequested && (api == kOrvaneRenderingAPIGLES2 || api == kOrvaneRenderingAPIGLES3))
        {
            m_Device =
                CreateGLESGfxDevice(api == kOrvaneRenderingAPIGLES2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x);
            // Fails before either global is set, so no half-made device is ever registered.
            if (!m_Device)
                return false;
        }
        else
        {
            // No drawing: the main screen's context is still made, as the device would make it.
            GetDisplayHost().InitMainScreenRendering();
            printf_console("InitializeGfxDevice: the null device draws\n");
            m_Device = std::make_unique<GfxDeviceNull>();
        }
        // Both globals borrow the object m_Device owns, and RuntimeCleanup has to clear them
        // before it is freed. They are set before PostInitializeGfxDevice so that this step finds
        // a device.
        SetRealGfxDevice(m_Device.get());
        SetGfxDevice(m_Device.get());
        PostInitializeGfxDevice();
        return true;
    }
    bool InitEngineGraphics() override { return PlayerInitEngineGraphics(false); }
    void CoreMotionStart() override { OrvaneCoreMotionStart(); }
    void InputInit() override { ::InputInit(); }
    void LoadFirstScene() override
    {
        // Loaded at once; an operation comes back only when a splash screen loads it later.
        if (AsyncOperation* operation = PlayerLoadFirstScene())
            operation->Release();
    }
    void BeginFrameStats() override
    {
        // Frames may be asked for before a device exists or after it is gone; there is nothing to
        // count then.
        if (IsGfxDevice())
            GetGfxDevice().BeginFrameStats();
    }
    // The quit message, the managers, the preferences written, the scripting runtime.
    void PlayerCleanup() override
    {
        ::PlayerCleanup(true);
        // Cleared only after the clean-up has run. From here on PlayerLoop merely delivers the
        // shell's events and GetPlayerPause answers from m_Pause.
        m_EngineUp = false;
    }
    void RuntimeCleanup() override
    {
        // The order matters: resources are released while the device is still registered, then
        // both globals are cleared, and only then is the object destroyed, so neither global
        // points at a freed device. Skipped when InitializeGfxDevice never succeeded.
        if (m_Device)
        {
            CleanupGfxDeviceResources();
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            m_Device.reset();
        }
        ::RuntimeCleanup();
    }

    void PlayerLoop() override
    {
        // True before InitEngineNoGraphics, after it failed, and after PlayerCleanup.
        if (!m_EngineUp)
        {
            // Without the engine's managers a frame has nothing to run; the shell's
            // events still reach their delivery.
            ORVANE_SKIPPED_ONCE("PlayerLoop");
            // In a full frame the hook set in InitEngineNoGraphics does this; this path bypasses
            // the loop, so without the direct call the events would wait undelivered.
            iphone::DeliverPlatformEvents();
            return;
        }
        ::PlayerLoop(false, true, nullptr);
    }
    bool QuitRequested() override
    {
        // No input manager means that no script can have asked to quit, so the answer is false.
        InputManager* input = GetInputManagerPtr();
        return input && input->GetShouldQuit();
    }
    void InputProcess() override
    {
        // The gyro data is updated first, so the input step of the same frame runs after it.
        OrvaneUpdateGyroData();
        ::InputProcess();
    }
    // Waits until the GPU has finished the queued work.
    void FinishRendering() override
    {
        if (IsGfxDevice())
            GetGfxDevice().FinishRendering();
    }

    void SetPlayerPause(int state) override
    {
        // Recorded even while the engine is down, so that GetPlayerPause can return the last state
        // set. Once the engine is up, its own state is reported instead.
        m_Pause = state;
        ::SetPlayerPause(static_cast<PlayerPause>(state), true);
    }
    int GetPlayerPause() override { return m_EngineUp ? static_cast<int>(::GetPlayerPause()) : m_Pause; }
    void SetPlayerFocus(bool focus) override { ::SetPlayerFocus(focus); }
    void SyncPreferences() override { PlayerPrefs::Sync(); }
    void SendPauseMessage(int paused) override
    {
        // Without a started engine there are no objects to receive the message.
        if (!m_EngineUp)
            return;
        MessageData data;
        data.SetInt(paused);
        SendMessageToEveryone(kPlayerPause, data);
    }
    void InvokeStaticScriptMethod(const char* className, const char* methodName) override
    {
        // A class this build's engine library lacks (the ad classes) has nobody to tell.
        const ScriptingMethodMono* method = FindCoreScriptingMethod(className, methodName);
        if (method == nullptr || method->IsNull())
            return;
        ScriptingInvocationNoArgs invocation(*method);
        invocation.Invoke();
    }
    void RecreateDisplayList(const std::vector<intptr_t>& nativeDisplays) override
    {
        // A missing method drops the update quietly, as in InvokeStaticScriptMethod.
        const ScriptingMethodMono* method = FindCoreScriptingMethod("Display", "RecreateDisplayList");
        if (method == nullptr || method->IsNull())
            return;
        const intptr_t count = static_cast<intptr_t>(nativeDisplays.size());
        // The script side receives a managed IntPtr array whose elements have the size of
        // intptr_t, which is why the handles can be copied in as one raw block: two displays on a
        // 64-bit device are 2 * 8 = 16 bytes.
        ScriptingArrayPtr array = scripting_array_new(
            scripting_class_from_name(scripting_get_corlib(), "System", "IntPtr"), sizeof(intptr_t), count);
        // If the array could not be made, the script keeps the list it has.
        if (array == nullptr)
            return;
        // An empty list is still sent, as an array of length 0, but it has no element 0 whose
        // address could be taken.
        if (count != 0)
            std::memcpy(scripting_array_element_ptr(array, 0, sizeof(intptr_t)), nativeDisplays.data(),
                        nativeDisplays.size() * sizeof(intptr_t));
        ScriptingInvocation invocation(*method);
        invocation.arguments.AddArray(array);
        invocation.Invoke();
    }
    void FireAVCaptureAuth() override { ::FireAVCaptureAuth(); }

    int GetTargetFrameRate() override { return ::GetTargetFrameRate(); }
    std::vector<int> GetGraphicsAPIs() override
    {
        // Before the build settings are loaded the list is empty, so callers must cope with having
        // no API to choose from.
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings ? settings->GetGraphicsAPIs() : std::vector<int>{};
    }
    ShellPlayerSettings GetPlayerSettings() override
    {
        ShellPlayerSettings result;
        PlayerSettings* settings = GetPlayerSettingsPtr();
        // Before the settings object exists, callers get the struct's defaults, such as an
        // accelerometer frequency of 60.
        if (!settings)
            return result;
        result.disableDepthAndStencilBuffers = settings->GetDisableDepthAndStencilBuffers();
        result.useOSAutorotation = settings->GetUseOSAutorotation();
        result.showActivityIndicatorOnLoading = settings->GetShowActivityIndicatorOnLoading();
        result.accelerometerFrequency = settings->GetAccelerometerFrequency();
        result.appBackgroundBehavior = settings->GetAppBackgroundBehavior();
        result.defaultScreenOrientation = settings->GetDefaultScreenOrientation();
        // The index is passed straight through, so both sides must keep the order portrait, upside
        // down, landscape right, landscape left. EnableOrientationsFromPlayerSettings relies on it
        // when it builds the mask.
        for (int i = 0; i < 4; ++i)
            result.allowedAutorotate[i] = settings->GetAutoRotationAllowed(i);
        return result;
    }
    bool GetQualityAntiAliasing(int&) override { return false; }
    int GetActiveColorSpace() override { return ::GetActiveColorSpace(); }
    int GetEnabledOrientationsMask() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen ? screen->GetEnabledOrientations() : m_OrientationMask;
    }
    void RequestResolution(unsigned width, unsigned height) override
    {
        // The request is always for full screen, and it is dropped when no screen manager exists.
        // ScreenManagerIPhone stores the size in the view record, turned to fit the orientation.
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(static_cast<int>(width), static_cast<int>(height), true, -1);
    }

private:
    // The sole owner of the device; the engine's two device globals only point to it.
    std::unique_ptr<GfxDevice> m_Device;
    bool m_EngineUp = false;
    int m_Pause = 0;
    // All four orientations count as enabled until the settings or a screen manager say otherwise.
    int m_OrientationMask = 0xF;
    int m_RequestedOrientation = 0;
};

// Borrowed: whoever installs an engine keeps it alive until SetPlayerEngine(nullptr) or another
// engine replaces it.
PlayerEngine* s_Installed = nullptr;
} // namespace

void SetNullGfxDeviceRequested(bool requested)
{
    s_NullGfxDeviceRequested = requested;
}

PlayerEngine& GetRealPlayerEngine()
{
    // Built at first use and kept until the process ends, so its state carries over from one
    // start-up to the next.
    static RealPlayerEngine engine;
    return engine;
}

PlayerEngine& GetPlayerEngine()
{
    // Decided anew at each call, so an installed engine takes effect at once. A reference fetched
    // earlier still names the previous engine.
    return s_Installed ? *s_Installed : GetRealPlayerEngine();
}

void SetPlayerEngine(PlayerEngine* engine)
{
    s_Installed = engine;
}

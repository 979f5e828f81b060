#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

#include "Classes/Orvane/DisplayManager.h"
#include "Classes/OrvaneAppController.h"
#include "Platform/Application/Screen.h"
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/TouchScriptPlayback.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMisc.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Set from the launch to the clean-up; a second clean-up (a quit, then the terminate
// event) finds nothing left to tear down.
bool s_EngineStarted = false;

[[noreturn]] void StartupFailed(const char* text)
{
    printf_console("   %s\n", text);
    std::exit(1);
}

// The build settings' renderer identifier as the shell's API number; 0 for others.
int ShellApiForRenderer(int renderer)
{
    switch (renderer)
    {
    case 8:
        return kOrvaneRenderingAPIGLES2;
    case 11:
        return kOrvaneRenderingAPIGLES3;
    case 16:
        return kOrvaneRenderingAPIMetal;
    default:
        return 0;
    }
}

// The player setting "defaultScreenOrientation" as a concrete orientation; 0 when it names none.
int ConcreteOrientationFromPlayerSettings(int setting)
{
    switch (setting)
    {
    case 0:
        return 1; // portrait
    case 1:
        return 2; // portrait upside down
    case 2:
        return 4; // landscape right
    case 3:
        return 3; // landscape left
    default:
        return 0;
    }
}
} // namespace

// ---- Start-up, frame and shut-down ----

void OrvaneParseCommandLine(int argc, char** argv)
{
    PlayerEngine& engine = GetPlayerEngine();
    engine.RuntimeInitialize();
    engine.SetupArgv(argc, argv);
}

void OrvaneInitApplicationNoGraphics(const char* bundlePath)
{
    PlayerEngine& engine = GetPlayerEngine();
    const std::string bundle = bundlePath ? bundlePath : "";
    const std::string dataFolder = AppendPathName(bundle, "Data");
    const std::string managedFolder = AppendPathName(dataFolder, "Managed");
    if (!engine.InitializeScripting(managedFolder))
        StartupFailed("mono intialization failed");
    engine.MountAssetCatalog(bundle);
    s_EngineStarted = true;
    if (!engine.InitEngineNoGraphics(dataFolder, bundle))
        StartupFailed("engine intialization failed");

    engine.EnableOrientationsFromPlayerSettings();
    const int defaultOrientation = engine.GetPlayerSettings().defaultScreenOrientation;
    if (defaultOrientation == 4)
    {
        engine.RequestOrientation(5); // auto-rotation
        return;
    }
    if (const int concrete = ConcreteOrientationFromPlayerSettings(defaultOrientation))
        engine.RequestOrientation(concrete);
}

void OrvaneInitApplicationGraphics()
{
    PlayerEngine& engine = GetPlayerEngine();
    if (!engine.InitializeGfxDevice())
        StartupFailed("gfx device intialization failed");
    OrvaneGfxInitedCallback();
    if (!engine.InitEngineGraphics())
        StartupFailed("gfx intialization failed");
    engine.CoreMotionStart();
    engine.InputInit();
}

void OrvaneLoadApplication()
{
    PlayerEngine& engine = GetPlayerEngine();
    engine.LoadFirstScene();
    engine.BeginFrameStats();
}

void OrvanePlayerLoop()
{
    PlayerEngine& engine = GetPlayerEngine();
    engine.PlayerLoop();
    if (!engine.QuitRequested())
        return;
    // The scripts' last frame is the run's last: its picture is taken while there are still
    // pixels to read.
    if (OrvaneAppController* controller = GetAppController())
        controller->WriteLastScreenshot();
    OrvaneCleanup();
    OrvaneRequestQuit();
}

void OrvaneInputProcess()
{
    // The host's touch events of this frame arrive just before its input step.
    OrvanePlayInputScriptFrame();
    PlayerEngine& engine = GetPlayerEngine();
    if (engine.GetPlayerPause() != 0)
        return;
    engine.InputProcess();
}

void OrvaneDeliverUIEvents()
{
    iphone::DeliverOrvaneUIEvents();
}

void OrvaneEndFrame()
{
    // OpenGL ES only on this host: no command buffer to commit.
}

void OrvaneFinishRendering()
{
    GetPlayerEngine().FinishRendering();
}

void OrvaneCleanup()
{
    if (!s_EngineStarted)
        return;
    s_EngineStarted = false;
    PlayerEngine& engine = GetPlayerEngine();
    engine.UnmountAssetCatalog();
    engine.PlayerCleanup();
    engine.RuntimeCleanup();
}

void OrvaneSetLogEntryHandler(LogEntryHandler handler)
{
    SetLogEntryHandler(OrvaneInputScriptLogHandler(handler));
}

// ---- Pause and focus ----

void OrvaneSetPlayerFocus(int focus)
{
    GetPlayerEngine().SetPlayerFocus(focus != 0);
}

void OrvanePause(int pause)
{
    PlayerEngine& engine = GetPlayerEngine();
    engine.SetPlayerPause(pause ? 2 : 0);
    engine.SyncPreferences();
}

bool OrvaneIsPaused()
{
    return GetPlayerEngine().GetPlayerPause() == 2;
}

void OrvaneWillPause()
{
    iphone::ShouldFireWillPause();
}

void OrvaneWillResume()
{
    iphone::ShouldFireWillResume();
}

// ---- Rendering API, resolution, orientations and displays ----

int OrvaneGetRenderingAPIs(int max, int* apis)
{
    const std::vector<int> renderers = GetPlayerEngine().GetGraphicsAPIs();
    int count = 0;
    const int limit = std::min<int>(static_cast<int>(renderers.size()), max);
    for (int i = 0; i < limit; ++i)
    {
        if (const int api = ShellApiForRenderer(renderers[i]))
            apis[count++] = api;
    }
    if (count == 0 && max > 0)
    {
        apis[0] = kOrvaneRenderingAPIGLES2;
        count = 1;
    }
    return count;
}

int OrvaneGetSelectedGLESVersion()
{
    return OrvaneSelectedGLESVersion();
}

void OrvaneRequestRenderingResolution(unsigned width, unsigned height)
{
    if (width != 0 && height != 0)
        printf_console("Requesting Resolution: %ux%u\n", width, height);
    else
        printf_console("Requesting Native Resolution\n");
    GetPlayerEngine().RequestResolution(width, height);
}

bool OrvaneIsOrientationEnabled(unsigned orientation)
{
    if (orientation < 1 || orientation > 4)
        return false;
    return (GetPlayerEngine().GetEnabledOrientationsMask() >> (orientation - 1)) & 1;
}

void OrvaneGetRenderingResolution(int* width, int* height)
{
    if (width)
        *width = g_ViewInfo.requestedWidth > 0 ? g_ViewInfo.requestedWidth : g_ViewInfo.renderingWidth;
    if (height)
        *height = g_ViewInfo.requestedHeight > 0 ? g_ViewInfo.requestedHeight : g_ViewInfo.renderingHeight;
}

int OrvaneRequestedScreenOrientation()
{
    return ViewInfo_RequestedScreenOrientation();
}

bool OrvaneShouldAutorotate()
{
    return ViewInfo_ShouldAutorotate();
}

void OrvaneOrientationRequestApplied()
{
    ViewInfo_OrientationRequestApplied();
}

int OrvaneReportResizeView(unsigned width, unsigned height, int orientation)
{
    return ViewInfo_OnViewResized(width, height, orientation);
}

const char* OrvaneGetLaunchScreenXib()
{
    return iphone::GetLaunchScreenXib();
}

bool OrvaneDisplayManager_Initialize()
{
    return true;
}

int OrvaneDisplayManager_ActivateDisplay(int, int, int)
{
    return 0; // secondary displays are the shell's
}

int OrvaneDisplayManager_SetDisplayParam(int, int, int)
{
    return 0;
}

int OrvaneDisplayManager_RelativeMouseAt(float, float, int* rx, int* ry)
{
    if (rx)
        *rx = 0;
    if (ry)
        *ry = 0;
    return 0;
}

bool OrvaneDisplayManager_DisplayActive(int index)
{
    return index == 0;
}

namespace
{
OrvaneDisplayDevice s_DisplayDevices[8];
} // namespace

OrvaneDisplayDevice* OrvaneDisplayManager_GetDisplayDeviceAt(unsigned index)
{
    if (index > 7)
        return nullptr;
    const std::vector<Screen*> screens = Screen::Screens();
    if (index >= screens.size() || !screens[index])
        return nullptr;
    OrvaneDisplayDevice& record = s_DisplayDevices[index];
    OrvaneDisplayManager_DisplayRenderingResolution(screens[index], &record.renderingWidth, &record.renderingHeight);
    return &record;
}

void OrvaneUpdateDisplayList()
{
    iphone::ShouldFireDisplaysUpdated();
    // Before the shell's displays exist only the main screen is known.
    std::vector<intptr_t> available;
    if (!DisplayManager::InstanceIfCreated())
        available.push_back(reinterpret_cast<intptr_t>(&Screen::Main()));
    else
        for (Screen* screen : Screen::Screens())
            if (OrvaneDisplayManager_DisplayAvailable(screen))
                available.push_back(reinterpret_cast<intptr_t>(screen));
    GetPlayerEngine().RecreateDisplayList(available);
}

void OrvaneSendTouchesBegin(const TouchSet& touches, const TouchSet& allTouches)
{
    iphone::OnProcessTouchEvents(touches, allTouches);
}

void OrvaneSendTouchesEnded(const TouchSet& touches, const TouchSet& allTouches)
{
    iphone::OnProcessTouchEvents(touches, allTouches);
}

void OrvaneSendTouchesCancelled(const TouchSet& touches, const TouchSet& allTouches)
{
    iphone::OnProcessTouchEvents(touches, allTouches);
}

void OrvaneSendTouchesMoved(const TouchSet& touches, const TouchSet& allTouches)
{
    iphone::OnProcessTouchEvents(touches, allTouches);
}

void OrvaneSetViewTouchProcessing(const TouchView* view, int policy)
{
    iphone::SetTouchPolicy(view, policy);
}

void OrvaneDropViewTouchProcessing(const TouchView* view)
{
    iphone::DropTouchPolicy(view);
}

void OrvaneADBannerViewWasClicked()
{
    iphone::ShouldFireAdBannerWasClicked();
}

void OrvaneADBannerViewWasLoaded()
{
    iphone::ShouldFireAdBannerWasLoaded();
}

void OrvaneADBannerViewFailedToLoad()
{
    iphone::ShouldFireAdBannerFailedToLoad();
}

void OrvaneADInterstitialADWasLoaded()
{
    iphone::ShouldFireAdInterstitialWasLoaded();
}

void OrvaneADInterstitialADWasViewed()
{
    iphone::ShouldFireAdInterstitialWasViewed();
}

void ResetEntryPointsForTests()
{
    s_EngineStarted = false;
    iphone::ResetPlatformEventsForTests();
    ResetViewInfoForTests();
}

#pragma once
// The application controller: the delegate of the application object. It starts the engine
// in two stages (without graphics at launch, with graphics when the application first
// becomes active), pauses and resumes it around activation, forwards notifications, device
// tokens and opened URLs, paces frames with the display link and tears the engine down at
// termination. Each life-cycle callback writes one "-> ..." line to standard output. Main
// thread only.
#include "Platform/Application/Application.h"
#include "Runtime/Utilities/LogAssert.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DisplayConnection;
class DisplayLink;
class OrvaneView;
class OrvaneViewControllerBase;
class RenderPluginDelegate;

// ---- Process flags (one byte each, main thread only) ----
extern bool _ios42orNewer, _ios43orNewer, _ios50orNewer, _ios60orNewer;
extern bool _ios70orNewer, _ios80orNewer, _ios81orNewer, _ios82orNewer, _ios90orNewer, _ios91orNewer;
extern bool _orvaneAppReady;
extern bool _skipPresent;
extern bool _didResignActive;
extern bool _wasPausedExternal;
extern bool _renderingInited;
// The engine was torn down (a quit, or the terminate event): no later event or tick reaches it.
extern bool _orvaneTornDown;
extern const char* const AppControllerClassName;
extern bool gEnableGyroscope;
extern bool gEnableStylusTouch;

// ---- Notification names posted by the controller and the view controllers ----
extern const char* const kOrvaneDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kOrvaneDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kOrvaneDidReceiveRemoteNotification;
extern const char* const kOrvaneDidReceiveLocalNotification;
extern const char* const kOrvaneOnOpenURL;
extern const char* const kOrvaneViewDidLayoutSubviews;
extern const char* const kOrvaneViewWillAppear;
extern const char* const kOrvaneViewDidAppear;
extern const char* const kOrvaneViewWillDisappear;
extern const char* const kOrvaneViewDidDisappear;
extern const char* const kOrvaneInterfaceWillChangeOrientation;
extern const char* const kOrvaneInterfaceDidChangeOrientation;

class OrvaneAppController : public ApplicationDelegate
{
public:
    OrvaneAppController();
    ~OrvaneAppController() override;

    // ---- Application delegate ----
    bool WillFinishLaunching(const PlatformValue& options) override;
    bool DidFinishLaunching(const PlatformValue& options) override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;
    void DidReceiveLocalNotification(const PlatformValue& notification) override;
    void DidReceiveRemoteNotification(const PlatformValue& payload) override;
    void DidReceiveRemoteNotificationWithFetch(const PlatformValue& payload,
                                               const std::function<void(int)>& completion) override;
    void DidRegisterForRemoteNotifications(const PlatformValue& deviceToken) override;
    void DidFailToRegisterForRemoteNotifications(const PlatformValue& error) override;
    bool OpenURL(const PlatformValue& url, const PlatformValue& sourceApplication,
                 const PlatformValue& annotation) override;
    // Portrait, portrait upside down, landscape left and right (the view controllers narrow it).
    int SupportedInterfaceOrientations() const { return 30; }

    // The deferred start, scheduled by the first activation.
    void StartOrvane();
    // Hooks for subclasses.
    virtual void PreStartOrvane() {}
    virtual void ShouldAttachRenderDelegate() {}

    // ---- The paused property ----
    bool IsPaused() const;
    void SetPaused(int paused);

    // ---- Rendering (frame loop and render hooks) ----
    void SelectRenderingAPI();
    int RenderingAPI() const;
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void CallbackGfxInited();
    void CallbackPresent();
    void CallbackFramerateChange(int targetFrameRate);
    DisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }

    // ---- Views and orientation ----
    OrvaneView* CreateOrvaneView();
    OrvaneViewControllerBase* CreateAutorotatingOrvaneViewController();
    // Slots 1 to 4; null (after the assertion) for other values.
    OrvaneViewControllerBase* CreateOrvaneViewControllerForOrientation(int orientation);
    // Created once per slot and kept.
    OrvaneViewControllerBase* CreateRootViewControllerForOrientation(int orientation);
    OrvaneViewControllerBase* CreateRootViewController();
    void WillStartWithViewController(OrvaneViewControllerBase* controller);
    void CreateUI();
    void ShowGameUI();
    void UpdateAppOrientation(int orientation);
    void InterfaceWillChangeOrientationTo(int orientation);
    void InterfaceDidChangeOrientationFrom(int orientation);
    void TransitionToViewController(OrvaneViewControllerBase* controller);
    void OrientInterface(int orientation);
    void OrientOrvane(int orientation) { OrientInterface(orientation); }
    void CheckOrientationRequest();
    bool CreateSnapshotView();
    // The rotation event: the device turns to an interface orientation, and the root
    // controller rotates the interface when it supports it.
    void RotateDevice(int interfaceOrientation);
    // The system re-reads the root controller's orientations: an auto-rotating root that no
    // longer allows the shown orientation turns to the first it allows.
    void AttemptRotationToDeviceOrientation();
    OrvaneViewControllerBase* RootController() const { return m_RootController; }
    int StatusBarOrientation() const { return m_StatusBarOrientation; }
    // View changes grouped by the orientation switches (one per switch).
    int OrientationTransactions() const { return m_OrientationTransactions; }
    bool AnimationsEnabled() const { return m_AnimationsEnabled; }

    OrvaneView* GetOrvaneView() const { return m_OrvaneView.get(); }
    DisplayConnection* GetMainDisplay() const { return m_MainDisplay; }
    bool HasSnapshotView() const { return m_SnapshotView; }
    int InterfaceOrientation() const { return m_CurOrientation; }
    RenderPluginDelegate* GetRenderDelegate() const { return m_RenderDelegate; }
    void SetRenderDelegate(RenderPluginDelegate* delegate) { m_RenderDelegate = delegate; }
    std::function<void()> quitHandler;

    // After this many rendered engine frames the application terminates (0: never); the
    // run command's "--frames".
    void SetFrameLimit(int frames) { m_FrameLimit = frames; }
    int RenderedFrames() const { return m_RenderedFrames; }
    void CountRenderedFrame();
    // At termination or when scripts quit, before the engine is cleaned up, the main display's
    // system framebuffer is written to this PNG file (the run command's "--screenshot").
    void SetScreenshotPath(const std::string& path) { m_ScreenshotPath = path; }
    // Writes that screenshot, once: a failure is remembered for ScreenshotFailed.
    void WriteLastScreenshot();
    // A screenshot written once the given frame has been shown (a run can then check several
    // moments of one road instead of repeating it for each).
    void AddScreenshotAt(int frame, const std::string& path) { m_ScreenshotsAt.emplace_back(frame, path); }
    // Whether the screenshot asked for could not be written (the run then ends with status 1).
    bool ScreenshotFailed() const { return m_ScreenshotFailed; }
    // The screenshots asked for that the run ended without taking (a quit or a terminate
    // before their frame, or before the last frame's could be written); the run then ends
    // with status 1 as well.
    std::vector<std::string> UntakenScreenshots() const;
    // Writes the main display as a PNG of its system size; false (with a line on standard
    // error) without pixels to read.
    bool WriteMainDisplayScreenshot(const std::string& path) const;

    // What reached the engine's notification entries ("LocalNotification", "DeviceToken"...),
    // in order.
    const std::vector<std::string>& EngineRecord() const { return m_EngineRecord; }

private:
    void DidReceiveLocalNotificationForEngine(const PlatformValue& notification);
    void DidReceiveRemoteNotificationForEngine(const PlatformValue& payload);
    void StartServiceClients(const PlatformValue& launchOptions);
    void SensorsCleanup();

    std::vector<std::string> m_EngineRecord;
    // The root view follows the interface: landscape interfaces swap the screen's sides.
    void LayOutRootViewFor(int interfaceOrientation);

    std::unique_ptr<OrvaneView> m_OrvaneView;
    std::unique_ptr<OrvaneViewControllerBase> m_ViewControllerForOrientation[5];
    OrvaneViewControllerBase* m_RootController = nullptr;
    int m_StatusBarOrientation = 1;
    int m_OrientationTransactions = 0;
    bool m_AnimationsEnabled = true;
    std::unique_ptr<DisplayLink> m_DisplayLink;
    DisplayConnection* m_MainDisplay = nullptr;
    bool m_SnapshotView = false;
    int m_CurOrientation = 0;
    RenderPluginDelegate* m_RenderDelegate = nullptr;
    int m_FrameLimit = 0;
    std::string m_ScreenshotPath;
    std::vector<std::pair<int, std::string>> m_ScreenshotsAt;
    bool m_ScreenshotFailed = false;
    int m_RenderedFrames = 0;
};

// The application's delegate as the controller, or null.
OrvaneAppController* GetAppController();

// ---- Process entry helpers ----
// Crash handling, the system-version flags and the log route; the first call of `main`.
void OrvaneInitTrampoline();
// Before OrvaneInitTrampoline: every line of an engine log entry starts with the entry's level
// ("[error] ", "[assert] ", "[warning] ", "[log] ", "[exception] "), so that whoever reads the
// log can tell an error from its text alone (the app's --log-levels).
void OrvaneSetLogLevelTags(bool on);
// Tests only: the system version the flags are computed from instead of the device's (the
// device profile's, "9.1" by default); null or empty returns to the device's.
void OrvaneSetSystemVersionForTrampoline(const char* version);
// The system version the flags are computed from: the one set for tests, else the device's.
const char* OrvaneEffectiveSystemVersion();
// Numeric comparison of dotted versions: negative, zero or positive like strcmp.
int CompareSystemVersions(const char* a, const char* b);
// The bundle the launch starts the engine from (its "Data" folder holds the player data).
void OrvaneSetBundlePath(const char* path);
bool LogToNSLogHandler(LogType type, const char* format, va_list args);
void RegisterFeatures();

// ---- Controller-side functions ----
void AppController_SendNotificationWithArg(const char* name, const PlatformValue& arg);
void AppController_SendOrvaneViewControllerNotification(const char* name);
OrvaneView* OrvaneGetGLView();
// The window's root view controller; the view-controller notifications come from it.
OrvaneViewControllerBase* OrvaneGetGLViewController();
int OrvaneCurrentOrientation();
// Scripts asked to quit and the engine was cleaned up: stops rendering, then the quit
// handler, else the run loop ends (the process returns 0 from main).
void OrvaneRequestQuit();

// ---- Rendering callbacks the engine calls ----
void OrvaneRepaint();
void OrvaneGfxInitedCallback();
// What the presented frame cost the device.
struct OrvaneFrameStats
{
    int drawCalls = 0;
    int batches = 0;
    unsigned long long primitives = 0;
    unsigned long long vertices = 0;
};
void OrvanePresentContextCallback(const OrvaneFrameStats* stats = nullptr);
// The statistics of the last frame presented with some.
const OrvaneFrameStats& OrvaneLastPresentedFrameStats();
void OrvaneFramerateChangeCallback(int targetFrameRate);
void OrvaneInitMainScreenRenderingCallback();
int OrvaneSelectedRenderingAPI();
// The run command's OpenGL ES version, 2 to 5 (3 by default); false for another number.
bool OrvaneSetRequestedGLESVersion(int version);
// The selected OpenGL ES version: the requested one on the OpenGL ES 3 API, else the API's.
int OrvaneSelectedGLESVersion();
// The frame interval for a target frame rate: at creation (below 1 counts as 30 through
// OrvaneGetTargetFPS) and at a change (below 1 gives 1).
int FrameIntervalForTargetFPS(int targetFPS);
int FrameIntervalForFramerateChange(int targetFrameRate);

// Tests only: flags, controller and rendering state as at process start, and a probe that
// answers whether an API's context can be made (null: the real EGL probe).
void ResetAppControllerForTests();
void SetRenderingProbeForTests(bool (*probe)(int api));
void ResetRenderingForTests();
// What OrvaneSelectedRenderingAPI answers, without selecting anything.
void SetSelectedRenderingAPIForTests(int api);

#include "Classes/OrvaneAppController.h"

#include "Classes/CrashReporter/CrashReporter.h"
#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/Orvane/DisplayManager.h"
#include "Classes/Orvane/GlesHelper.h"
#include "Classes/ShellHosts.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/WindowInput.h"
#include "Libraries/Plugins/iOS/PushNotificationHandler.h"
#include "Platform/Application/BundleFacts.h"
#include "Platform/Application/Device.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Platform/DisplayLink/DisplayLink.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/TouchScriptPlayback.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureImageLoad.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool _ios42orNewer = false, _ios43orNewer = false, _ios50orNewer = false, _ios60orNewer = false;
bool _ios70orNewer = false, _ios80orNewer = false, _ios81orNewer = false, _ios82orNewer = false;
bool _ios90orNewer = false, _ios91orNewer = false;
bool _orvaneAppReady = false;
bool _skipPresent = false;
bool _didResignActive = false;
bool _wasPausedExternal = false;
bool _renderingInited = false;
bool _orvaneTornDown = false;
const char* const AppControllerClassName = "OrvaneAppController";
bool gEnableGyroscope = false;
bool gEnableStylusTouch = false;

const char* const kOrvaneDidRegisterForRemoteNotificationsWithDeviceToken =
    "kOrvaneDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kOrvaneDidFailToRegisterForRemoteNotificationsWithError =
    "kOrvaneDidFailToRegisterForRemoteNotificationsWithError";
const char* const kOrvaneDidReceiveRemoteNotification = "kOrvaneDidReceiveRemoteNotification";
const char* const kOrvaneDidReceiveLocalNotification = "kOrvaneDidReceiveLocalNotification";
const char* const kOrvaneOnOpenURL = "kOrvaneOnOpenURL";
const char* const kOrvaneViewDidLayoutSubviews = "kOrvaneViewDidLayoutSubviews";
const char* const kOrvaneViewWillAppear = "kOrvaneViewWillAppear";
const char* const kOrvaneViewDidAppear = "kOrvaneViewDidAppear";
const char* const kOrvaneViewWillDisappear = "kOrvaneViewWillDisappear";
const char* const kOrvaneViewDidDisappear = "kOrvaneViewDidDisappear";
const char* const kOrvaneInterfaceWillChangeOrientation = "kOrvaneInterfaceWillChangeOrientation";
const char* const kOrvaneInterfaceDidChangeOrientation = "kOrvaneInterfaceDidChangeOrientation";

namespace
{
bool s_StartOrvaneScheduled = false;
// Empty: the device's own (the profile's, "9.1" by default).
std::string s_SystemVersion;
std::string s_BundlePath;

void LogLifeCycle(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}
} // namespace

OrvaneAppController* GetAppController()
{
    return dynamic_cast<OrvaneAppController*>(Application::Shared().Delegate());
}

// ---- Process entry helpers ----

int CompareSystemVersions(const char* a, const char* b)
{
    // Numeric search: each dot-separated part compares as a number, a missing part as 0.
    const char* pa = a ? a : "";
    const char* pb = b ? b : "";
    while (*pa || *pb)
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long partA = std::strtol(pa, &endA, 10);
        const long partB = std::strtol(pb, &endB, 10);
        if (partA != partB)
            return partA < partB ? -1 : 1;
        pa = *endA == '.' ? endA + 1 : endA;
        pb = *endB == '.' ? endB + 1 : endB;
        if (pa == endA && *pa)
            ++pa; // a character that is neither digit nor dot ends nothing: skip it
        if (pb == endB && *pb)
            ++pb;
    }
    return 0;
}

void OrvaneSetSystemVersionForTrampoline(const char* version)
{
    s_SystemVersion = version ? version : "";
}

const char* OrvaneEffectiveSystemVersion()
{
    return s_SystemVersion.empty() ? OrvaneSystemVersion() : s_SystemVersion.c_str();
}

bool LogToNSLogHandler(LogType, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false; // handled: not written again to the console file
}

namespace
{
bool s_LogLevelTags = false;
FILE* s_TaggedLogFile = nullptr;

const char* LogLevelTag(LogType type)
{
    switch (type)
    {
    case kLogTypeError:
        return "[error] ";
    case kLogTypeAssert:
        return "[assert] ";
    case kLogTypeWarning:
        return "[warning] ";
    case kLogTypeLog:
        return "[log] ";
    case kLogTypeException:
        return "[exception] ";
    default:
        return nullptr; // plain console text is no entry
    }
}

// An entry's lines each carry its level: its message, its blank line and its "(Filename: ...)"
// line alike, so that a line read alone still says what it belongs to.
bool LogLevelTagHandler(LogType type, const char* format, va_list args)
{
    const char* tag = LogLevelTag(type);
    if (tag == nullptr)
    {
        std::vfprintf(s_TaggedLogFile, format, args);
        std::fflush(s_TaggedLogFile);
        return false;
    }
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return false;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    for (size_t at = 0; at < text.size();)
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::fprintf(s_TaggedLogFile, "%s%.*s\n", tag, static_cast<int>(end - at), text.data() + at);
        at = end + 1;
    }
    std::fflush(s_TaggedLogFile);
    return false;
}
} // namespace

void OrvaneInitTrampoline()
{
    // Crash capture is never switched on in this system; reports are only read.
    _ios42orNewer = _ios43orNewer = _ios60orNewer = _ios50orNewer = true;
    const char* version = OrvaneEffectiveSystemVersion();
    _ios70orNewer = CompareSystemVersions(version, "7.0") >= 0;
    _ios80orNewer = CompareSystemVersions(version, "8.0") >= 0;
    _ios81orNewer = CompareSystemVersions(version, "8.1") >= 0;
    _ios82orNewer = CompareSystemVersions(version, "8.2") >= 0;
    _ios90orNewer = CompareSystemVersions(version, "9.0") >= 0;
    _ios91orNewer = CompareSystemVersions(version, "9.1") >= 0;

    // When standard output is not a seekable file the engine's lines go to standard error,
    // where a terminal or a log collector sees them next to the process's other output.
    std::fputc('\n', stdout);
    const bool toStderr = std::ftell(stdout) < 0;
    if (s_LogLevelTags)
    {
        s_TaggedLogFile = toStderr ? stderr : stdout;
        OrvaneSetLogEntryHandler(LogLevelTagHandler);
    }
    else if (toStderr)
        OrvaneSetLogEntryHandler(LogToNSLogHandler);
}

void OrvaneSetLogLevelTags(bool on)
{
    s_LogLevelTags = on;
}

void OrvaneSetBundlePath(const char* path)
{
    s_BundlePath = path ? path : "";
}

void RegisterFeatures()
{
    gEnableGyroscope = false;
    gEnableStylusTouch = false;
}

// ---- Controller ----

OrvaneAppController::OrvaneAppController() = default;
OrvaneAppController::~OrvaneAppController() = default;

bool OrvaneAppController::WillFinishLaunching(const PlatformValue&)
{
    return true;
}

bool OrvaneAppController::DidFinishLaunching(const PlatformValue& options)
{
    InitCrashHandling();
    LogLifeCycle("-> applicationDidFinishLaunching()");
    if (const PlatformValue* local = options.Find(kApplicationLaunchOptionsLocalNotificationKey))
        DidReceiveLocalNotificationForEngine(*local);
    if (const PlatformValue* remote = options.Find(kApplicationLaunchOptionsRemoteNotificationKey))
        DidReceiveRemoteNotificationForEngine(*remote);
    if (!Device::Current().IsGeneratingDeviceOrientationNotifications())
        Device::Current().BeginGeneratingDeviceOrientationNotifications();

    // The engine asks the shell for its displays, keyboard and device from its first step on.
    RegisterShellHosts();
    OrvaneInitApplicationNoGraphics(s_BundlePath.c_str());
    SelectRenderingAPI();

    m_OrvaneView.reset(CreateOrvaneView());
    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance().MainDisplay();
    m_MainDisplay->CreateWithView(m_OrvaneView.get());
    CreateUI();
    PreStartOrvane();
    KeyboardDelegate::Initialize();
    StartServiceClients(options);
    return true;
}

void OrvaneAppController::DidBecomeActive()
{
    LogLifeCycle("-> applicationDidBecomeActive()");
    m_SnapshotView = false;
    // A quit whose handler keeps the process renders nothing more, whatever comes after it.
    if (_orvaneTornDown)
        return;
    if (_orvaneAppReady)
    {
        if (OrvaneIsPaused() && !_wasPausedExternal)
        {
            OrvanePause(false);
            OrvaneWillResume();
        }
        OrvaneSetPlayerFocus(true);
    }
    else if (!s_StartOrvaneScheduled)
    {
        s_StartOrvaneScheduled = true;
        RunLoop::Main().PerformAfterDelay([this] { StartOrvane(); }, 0.0);
    }
    _didResignActive = false;
}

void OrvaneAppController::StartOrvane()
{
    if (_orvaneAppReady)
    {
        std::fprintf(stderr, "[OrvaneAppController startOrvane:] called after Orvane has been initialized\n");
        std::abort();
    }
    OrvaneInitApplicationGraphics();
    DisplayManager::Instance().UpdateDisplayListInOrvane();
    OrvaneLoadApplication();
    ShowGameUI();
    CreateDisplayLink();
    // A script may quit in the game's first frame.
    if (!_orvaneTornDown)
        OrvaneSetPlayerFocus(true);
}

void OrvaneAppController::WillResignActive()
{
    LogLifeCycle("-> applicationWillResignActive()");
    if (_orvaneAppReady && !_orvaneTornDown)
    {
        OrvaneSetPlayerFocus(false);
        _wasPausedExternal = OrvaneIsPaused();
        // Compared as unsigned: a negative setting counts as large and keeps the engine running.
        const unsigned behaviour = static_cast<unsigned>(OrvaneGetAppBackgroundBehavior());
        if (!_wasPausedExternal && behaviour <= 1)
        {
            OrvaneWillPause();
            Repaint(); // the extra frame in which scripts hear of the pause
            OrvanePause(true);
            // An activation that comes first (a stop and continue handled in one turn) has
            // already uncovered the view: a snapshot then would cover the running game.
            RunLoop::Main().Post(
                [this]
                {
                    if (_didResignActive)
                        m_SnapshotView = CreateSnapshotView();
                });
        }
    }
    _didResignActive = true;
}

void OrvaneAppController::DidEnterBackground()
{
    LogLifeCycle("-> applicationDidEnterBackground()");
}

void OrvaneAppController::WillEnterForeground()
{
    LogLifeCycle("-> applicationWillEnterForeground()");
    if (_orvaneAppReady && !_orvaneTornDown && m_OrvaneView)
        m_OrvaneView->RecreateGLESSurfaceIfNeeded();
}

void OrvaneAppController::DidReceiveMemoryWarning()
{
    LogLifeCycle("WARNING -> applicationDidReceiveMemoryWarning()");
}

void OrvaneAppController::WillTerminate()
{
    LogLifeCycle("-> applicationWillTerminate()");
    WriteLastScreenshot();
    OrvaneCleanup();
    // The display link may still tick in the run loop's last turn.
    _orvaneTornDown = true;
    UnregisterShellHosts();
    SensorsCleanup();
}

void OrvaneAppController::DidReceiveLocalNotification(const PlatformValue& notification)
{
    AppController_SendNotificationWithArg(kOrvaneDidReceiveLocalNotification, notification);
    DidReceiveLocalNotificationForEngine(notification);
}

void OrvaneAppController::DidReceiveRemoteNotification(const PlatformValue& payload)
{
    AppController_SendNotificationWithArg(kOrvaneDidReceiveRemoteNotification, payload);
    DidReceiveRemoteNotificationForEngine(payload);
}

void OrvaneAppController::DidReceiveRemoteNotificationWithFetch(const PlatformValue& payload,
                                                                const std::function<void(int)>& completion)
{
    DidReceiveRemoteNotification(payload);
    if (completion)
        completion(1); // no data
}

void OrvaneAppController::DidRegisterForRemoteNotifications(const PlatformValue& deviceToken)
{
    AppController_SendNotificationWithArg(kOrvaneDidRegisterForRemoteNotificationsWithDeviceToken, deviceToken);
    m_EngineRecord.push_back("DeviceToken");
    OrvaneSendDeviceToken(deviceToken);
}

void OrvaneAppController::DidFailToRegisterForRemoteNotifications(const PlatformValue& error)
{
    AppController_SendNotificationWithArg(kOrvaneDidFailToRegisterForRemoteNotificationsWithError, error);
    m_EngineRecord.push_back("RemoteNotificationError");
    OrvaneSendRemoteNotificationError(error);
}

bool OrvaneAppController::OpenURL(const PlatformValue& url, const PlatformValue& sourceApplication,
                                  const PlatformValue& annotation)
{
    PlatformValue info(PlatformValue::Dictionary{});
    if (!url.IsNull())
        info.Set("url", url);
    if (!sourceApplication.IsNull())
        info.Set("sourceApplication", sourceApplication);
    if (!annotation.IsNull())
        info.Set("annotation", annotation);
    AppController_SendNotificationWithArg(kOrvaneOnOpenURL, info);
    return true;
}

void OrvaneAppController::DidReceiveLocalNotificationForEngine(const PlatformValue& notification)
{
    m_EngineRecord.push_back("LocalNotification");
    OrvaneSendLocalNotification(notification);
}

void OrvaneAppController::DidReceiveRemoteNotificationForEngine(const PlatformValue& payload)
{
    m_EngineRecord.push_back("RemoteNotification");
    OrvaneSendRemoteNotification(payload);
}

void OrvaneAppController::StartServiceClients(const PlatformValue& launchOptions)
{
    // The crash-report and push clients take their identifiers from the bundle's settings;
    // without them (the default) neither is started. The crash-report client is not part of
    // this build.
    const BundleFacts& facts = GetMainBundleFacts();
    if (!facts.CrashReportId().empty())
        printf_console("crash reports: no client in this build for application %s\n", facts.CrashReportId().c_str());
    PushServiceStart(facts.PushKey().c_str(), launchOptions);
}

void OrvaneAppController::SensorsCleanup()
{
    ::SensorsCleanup();
}

bool OrvaneAppController::IsPaused() const
{
    return OrvaneIsPaused();
}

void OrvaneAppController::SetPaused(int paused)
{
    OrvanePause(paused == 1 ? 1 : 0);
}

void OrvaneAppController::CountRenderedFrame()
{
    // While the input script waits for the app to log an answer from outside, the frames shown
    // are none of the run's numbered ones: a slow answer moves no screenshot and no input step.
    if (OrvaneInputScriptHolding())
        return;
    ++m_RenderedFrames;
    for (const auto& [frame, path] : m_ScreenshotsAt)
        if (frame == m_RenderedFrames && !WriteMainDisplayScreenshot(path))
            m_ScreenshotFailed = true;
    if (m_FrameLimit > 0 && m_RenderedFrames == m_FrameLimit)
        Application::Shared().PostEvent(ApplicationEvent::kTerminate);
}

void OrvaneAppController::WriteLastScreenshot()
{
    if (!m_ScreenshotPath.empty() && !WriteMainDisplayScreenshot(m_ScreenshotPath))
        m_ScreenshotFailed = true;
    m_ScreenshotPath.clear();
}

std::vector<std::string> OrvaneAppController::UntakenScreenshots() const
{
    std::vector<std::string> untaken;
    for (const auto& [frame, path] : m_ScreenshotsAt)
        if (frame > m_RenderedFrames)
            untaken.push_back(path);
    if (!m_ScreenshotPath.empty())
        untaken.push_back(m_ScreenshotPath);
    return untaken;
}

bool OrvaneAppController::WriteMainDisplayScreenshot(const std::string& path) const
{
    OrvaneDisplaySurfaceGLES* surface = m_MainDisplay ? m_MainDisplay->SurfaceGLES() : nullptr;
    if (!surface || surface->systemWidth == 0 || surface->systemHeight == 0 || !SurfacesUseGL())
    {
        std::fprintf(stderr, "screenshot: the main display has no pixels to read (null device or no surface)\n");
        return false;
    }
    Image image(static_cast<int>(surface->systemWidth), static_cast<int>(surface->systemHeight), kTexFormatRGBA32);
    const bool read = ReadSystemFramebufferGLES(surface, image.GetImageData());
    // A display shows no alpha: the picture is written opaque, as a person sees it (a camera's
    // background keeps a nearly transparent alpha in the framebuffer).
    uint8_t* pixels = image.GetImageData();
    for (size_t i = 3; read && i < size_t(surface->systemWidth) * surface->systemHeight * 4; i += 4)
        pixels[i] = 255;
    if (!read || !ConvertImageToPNGFile(image, path))
    {
        std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(stderr, "screenshot: %s (%ux%u)\n", path.c_str(), surface->systemWidth, surface->systemHeight);
    return true;
}

// ---- Controller-side functions ----

void AppController_SendNotificationWithArg(const char* name, const PlatformValue& arg)
{
    NotificationCenter::Default().Post(name, Application::Shared().Delegate(), arg);
}

void AppController_SendOrvaneViewControllerNotification(const char* name)
{
    NotificationCenter::Default().Post(name, OrvaneGetGLViewController());
}

OrvaneViewControllerBase* OrvaneGetGLViewController()
{
    OrvaneAppController* controller = GetAppController();
    return controller ? controller->RootController() : nullptr;
}

OrvaneView* OrvaneGetGLView()
{
    OrvaneAppController* controller = GetAppController();
    return controller ? controller->GetOrvaneView() : nullptr;
}

int OrvaneCurrentOrientation()
{
    OrvaneView* view = OrvaneGetGLView();
    return view ? view->ContentOrientation() : 0;
}

void OrvaneRequestQuit()
{
    _didResignActive = true;
    _orvaneTornDown = true;
    OrvaneAppController* controller = GetAppController();
    if (controller && controller->quitHandler)
    {
        controller->quitHandler();
        return;
    }
    // The run loop ends and main returns 0: the same status as exit(0), with the process's
    // own clean-up (buffers flushed, the sanitizers' checks) still running.
    RunLoop::Main().Stop();
}

void ResetAppControllerForTests()
{
    _ios42orNewer = _ios43orNewer = _ios50orNewer = _ios60orNewer = false;
    _ios70orNewer = _ios80orNewer = _ios81orNewer = _ios82orNewer = _ios90orNewer = _ios91orNewer = false;
    _orvaneAppReady = _skipPresent = _didResignActive = _wasPausedExternal = _renderingInited = false;
    _orvaneTornDown = false;
    s_StartOrvaneScheduled = false;
    s_SystemVersion.clear();
    s_BundlePath.clear();
    ResetRenderingForTests();
    DisplayManager::ResetForTests();
    KeyboardDelegate::ResetForTests();
    Screen::ResetForTests();
    HideSplashScreen();
    HideActivityIndicator();
    OrvaneViewControllerBase::ResetStatusBarForTests();
    ResetWindowInputForTests();
    _supportsMSAA = _supportsDiscard = _supportsPackedStencil = false;
    // A launch registers the shell's hosts and only the termination removes them: a run that ended
    // without it would leave the next one (and every engine test after it) talking to the shell.
    UnregisterShellHosts();
}

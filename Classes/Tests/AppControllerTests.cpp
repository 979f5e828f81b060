#include "Classes/Tests/ShellFixture.h"
#include "Platform/Application/Device.h"

#include "Classes/Orvane/DisplayManager.h"
#include "Classes/ShellHosts.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/DisplayLink/DisplayLink.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Input/KeyboardHost.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Video/CameraHost.h"
#include "Runtime/WebRequest/WebConnectionHost.h"

#include <functional>
#include <string>
#include <vector>

using namespace ShellTesting;

namespace
{
const Calls kLaunch = {"InitializeScripting(/app/Data/Managed)", "MountAssetCatalog",
                       "InitEngineNoGraphics(/app/Data,/app)", "EnableOrientations", "RequestOrientation(1)"};
const Calls kStart = {"InitializeGfxDevice", "InitEngineGraphics", "CoreMotionStart", "InputInit",
                      "Display.RecreateDisplayList(1)", "LoadFirstScene", "BeginFrameStats",
                      // Showing the game: a first frame, the displays announced, the first
                      // presented frame.
                      "PlayerLoop", "Display.FireDisplaysUpdated", "PlayerLoop", "SetPlayerFocus(1)"};
const Calls kCleanup = {"UnmountAssetCatalog", "PlayerCleanup", "RuntimeCleanup"};

Calls Join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class AppControllerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        OrvaneSetBundlePath("/app");
    }
};
} // namespace

TEST_F(AppControllerTest, LaunchActivateFramesResignActivateTerminate)
{
    Device::Current().EndGeneratingDeviceOrientationNotifications();
    Launch();
    EXPECT_EQ(Take(), kLaunch);
    EXPECT_TRUE(Device::Current().IsGeneratingDeviceOrientationNotifications());
    Dispatch(ApplicationEvent::kBecomeActive);
    EXPECT_EQ(Take(), Calls{}) << "the start waits for the next run-loop turn";
    Turn();
    EXPECT_EQ(Take(), kStart);
    EXPECT_TRUE(_orvaneAppReady);

    Frames(3);
    EXPECT_EQ(Take(), (Calls{"PlayerLoop", "PlayerLoop", "PlayerLoop"}));

    Dispatch(ApplicationEvent::kResignActive);
    EXPECT_EQ(Take(),
              (Calls{"SetPlayerFocus(0)", "PlayerLoop", "PauseMessage(1)", "SetPlayerPause(2)", "SyncPreferences"}));
    Frames(2);
    EXPECT_EQ(Take(), Calls{}) << "no frames while inactive";

    Dispatch(ApplicationEvent::kBecomeActive);
    EXPECT_EQ(Take(), (Calls{"SetPlayerPause(0)", "SyncPreferences", "SetPlayerFocus(1)"}));
    Frames(1);
    EXPECT_EQ(Take(), (Calls{"PlayerLoop", "PauseMessage(0)"}));

    Dispatch(ApplicationEvent::kTerminate);
    EXPECT_EQ(Take(), kCleanup);
    EXPECT_TRUE(RunLoop::Main().IsStopped());
}

// The reset between runs leaves no host of the shell registered, whatever the run it follows did.
TEST_F(AppControllerTest, ARunEndedWithoutTerminationLeavesNoShellHostBehind)
{
    LaunchAndStart();
    Take();
    ASSERT_EQ(&GetDeviceHost(), &GetShellDeviceHost()) << "the launch registers the shell's hosts";
    ASSERT_EQ(&GetKeyboardHost(), &GetShellKeyboardHost());
    TearDown();
    SetUp();
    EXPECT_NE(&GetDeviceHost(), &GetShellDeviceHost());
    EXPECT_NE(&GetKeyboardHost(), &GetShellKeyboardHost());
    EXPECT_NE(&GetWebConnectionHost(), &GetShellWebConnectionHost());
    EXPECT_NE(&GetCameraHost(), &GetShellCameraHost());
}

TEST_F(AppControllerTest, ResignBeforeTheFirstActivationOnlyMarksInactive)
{
    Launch();
    Take();
    Application::Shared().Dispatch(ApplicationEvent::kBecomeActive);
    Dispatch(ApplicationEvent::kResignActive); // before the deferred start ran
    EXPECT_EQ(Take(), Calls{});
    EXPECT_TRUE(_didResignActive);
    Dispatch(ApplicationEvent::kBecomeActive);
    Turn();
    EXPECT_EQ(Take(), kStart) << "the later activation's turn starts the engine once";
}

TEST_F(AppControllerTest, RepeatedActivationsScheduleOneStart)
{
    Launch();
    Take();
    for (int i = 0; i < 3; ++i)
    {
        Dispatch(ApplicationEvent::kBecomeActive);
        Dispatch(ApplicationEvent::kResignActive);
    }
    Dispatch(ApplicationEvent::kBecomeActive);
    Turn();
    Turn();
    EXPECT_EQ(Take(), kStart);
}

TEST_F(AppControllerTest, BackgroundBehaviourDecidesWhetherResigningPauses)
{
    struct Case
    {
        int behaviour;
        bool pauses;
    };
    for (const Case& c : {Case{-1, false}, Case{0, true}, Case{1, true}, Case{2, false}})
    {
        TearDown();
        SetUp();
        engine.settings.appBackgroundBehavior = c.behaviour;
        LaunchAndStart();
        Take();
        Dispatch(ApplicationEvent::kResignActive);
        const Calls paused = {"SetPlayerFocus(0)", "PlayerLoop", "PauseMessage(1)", "SetPlayerPause(2)",
                              "SyncPreferences"};
        EXPECT_EQ(Take(), c.pauses ? paused : Calls{"SetPlayerFocus(0)"}) << "behaviour " << c.behaviour;
        Turn();
        EXPECT_EQ(controller->HasSnapshotView(), c.pauses) << "behaviour " << c.behaviour;
        Dispatch(ApplicationEvent::kBecomeActive);
        EXPECT_FALSE(controller->HasSnapshotView());
    }
}

// A stop and a continue read from the signal pipe in one turn resign and activate before the
// snapshot queued by the resign runs: it must not cover the game that runs again.
TEST_F(AppControllerTest, ASnapshotQueuedBeforeAnActivationIsNotTaken)
{
    LaunchAndStart();
    Dispatch(ApplicationEvent::kResignActive);
    Dispatch(ApplicationEvent::kBecomeActive);
    Turn();
    EXPECT_FALSE(controller->HasSnapshotView());
    Dispatch(ApplicationEvent::kResignActive);
    Turn();
    EXPECT_TRUE(controller->HasSnapshotView()) << "a resign that stays takes its snapshot";
}

TEST_F(AppControllerTest, PausedFromOutsideStaysPausedAcrossResignAndActivate)
{
    LaunchAndStart();
    controller->SetPaused(1);
    Take();
    Dispatch(ApplicationEvent::kResignActive);
    Dispatch(ApplicationEvent::kBecomeActive);
    EXPECT_EQ(Take(), (Calls{"SetPlayerFocus(0)", "SetPlayerFocus(1)"}));
    EXPECT_TRUE(OrvaneIsPaused());
    Frames(2);
    EXPECT_EQ(Take(), Calls{}) << "a paused engine runs no frames";
    controller->SetPaused(2); // only exactly 1 pauses
    EXPECT_FALSE(OrvaneIsPaused());
}

TEST_F(AppControllerTest, QuitWithAndWithoutAHandler)
{
    LaunchAndStart();
    Take();
    int handled = 0;
    controller->quitHandler = [&] { ++handled; };
    engine.quitRequested = true;
    Frames(1);
    EXPECT_EQ(Take(), Join({{"PlayerLoop"}, kCleanup}));
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(_didResignActive);
    EXPECT_FALSE(RunLoop::Main().IsStopped()) << "the handler keeps the process running";
    Frames(2);
    EXPECT_EQ(Take(), Calls{}) << "nothing is rendered after the quit";

    controller->quitHandler = nullptr;
    OrvaneRequestQuit();
    EXPECT_TRUE(RunLoop::Main().IsStopped());
    Dispatch(ApplicationEvent::kTerminate);
    EXPECT_EQ(Take(), Calls{}) << "the engine is cleaned up once";
}

// Once the engine is torn down (a quit with a handler keeping the process, or the terminate
// event) nothing reaches it again: not the display link's ticks, not a later resign and
// activation, not the rest of the start that showed the game.
TEST_F(AppControllerTest, NothingReachesTheEngineAfterItIsTornDown)
{
    struct Case
    {
        const char* name;
        // Brings the engine down; returns the calls expected up to then.
        std::function<Calls()> tearDown;
    };
    int handled = 0;
    const Case cases[] = {
        {"terminate",
         [this]
         {
             LaunchAndStart();
             Take();
             Dispatch(ApplicationEvent::kTerminate);
             return kCleanup;
         }},
        {"quit with a handler",
         [this, &handled]
         {
             LaunchAndStart();
             Take();
             controller->quitHandler = [&handled] { ++handled; };
             engine.quitRequested = true;
             Frames(1);
             return Join({{"PlayerLoop"}, kCleanup});
         }},
        {"quit in the first frame of the game",
         [this, &handled]
         {
             controller->quitHandler = [&handled] { ++handled; };
             engine.onFrame = [this] { engine.quitRequested = true; };
             LaunchAndStart();
             // The start up to the first frame of the game, in which the script quits.
             const Calls start(kStart.begin(), kStart.begin() + 9);
             return Join({kLaunch, start, kCleanup});
         }},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        handled = 0;
        engine.quitRequested = false; // the recording engine outlives the cases
        engine.onFrame = nullptr;
        const Calls expected = c.tearDown();
        EXPECT_EQ(Take(), expected) << c.name;
        Frames(2);
        Dispatch(ApplicationEvent::kResignActive);
        Turn();
        Dispatch(ApplicationEvent::kBecomeActive);
        Frames(2);
        Dispatch(ApplicationEvent::kEnterBackground);
        Dispatch(ApplicationEvent::kEnterForeground);
        Frames(1);
        OrvaneRepaint(); // the frame a rotation or a rebuilt surface renders at once
        EXPECT_EQ(Take(), Calls{}) << c.name;
        EXPECT_LE(handled, 1) << c.name << ": the quit handler runs once";
    }
}

// A run that ends before a screenshot's frame names it, so that the run can fail instead of
// passing without the picture.
TEST_F(AppControllerTest, ScreenshotsTheRunEndedBeforeAreNamed)
{
    struct Case
    {
        const char* name;
        // The frame whose scripts quit (it is not one the run counts as shown); 0: the frame
        // limit of 4 ends the run.
        int quitInFrame;
        std::vector<std::string> untaken;
    };
    const Case cases[] = {
        {"the frame limit after every frame asked for", 0, {}},
        {"a quit in frame 3", 3, {"at-3.png", "at-4.png"}},
        {"a quit in frame 4", 4, {"at-4.png"}},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        engine.quitRequested = false; // the recording engine outlives the cases
        controller->SetFrameLimit(4);
        controller->AddScreenshotAt(3, "at-3.png");
        controller->AddScreenshotAt(4, "at-4.png");
        controller->SetScreenshotPath("last.png");
        LaunchAndStart(); // the game's first presented frame is frame 1
        for (int frame = 2; frame <= 4 && !RunLoop::Main().IsStopped(); ++frame)
        {
            engine.quitRequested = frame == c.quitInFrame;
            Frames(1);
        }
        Turn(); // the frame limit's terminate
        EXPECT_TRUE(RunLoop::Main().IsStopped()) << c.name;
        EXPECT_EQ(controller->UntakenScreenshots(), c.untaken) << c.name;
        // Without pixels to read in this fixture, every screenshot attempted fails: the last
        // frame's is attempted at the quit as at the terminate.
        EXPECT_TRUE(controller->ScreenshotFailed()) << c.name;
    }
}

TEST_F(AppControllerTest, AScriptQuittingDuringAFrameEndsTheFrameThenCleansUp)
{
    LaunchAndStart();
    Take();
    engine.onFrame = [&]
    {
        engine.calls.push_back("ScriptUpdate");
        engine.quitRequested = true;
    };
    Frames(1);
    EXPECT_EQ(Take(), Join({{"PlayerLoop", "ScriptUpdate"}, kCleanup}));
    EXPECT_TRUE(RunLoop::Main().IsStopped());
}

TEST_F(AppControllerTest, TwoPhasePauseDeliversEachFlagOnce)
{
    LaunchAndStart();
    Take();
    OrvaneWillPause();
    OrvaneWillPause();
    iphone::ShouldFireAdBannerWasLoaded();
    iphone::ShouldFireAVCaptureAuth();
    OrvaneWillResume();
    Frames(2);
    EXPECT_EQ(Take(), (Calls{"PlayerLoop", "ADBannerView.FireBannerWasLoaded", "FireAVCaptureAuth", "PauseMessage(1)",
                             "PauseMessage(0)", "PlayerLoop"}));
    // Pausing while paused writes the preferences again but sends no second message.
    OrvanePause(true);
    OrvanePause(true);
    EXPECT_EQ(Take(), (Calls{"SetPlayerPause(2)", "SyncPreferences", "SetPlayerPause(2)", "SyncPreferences"}));
}

TEST_F(AppControllerTest, KeyboardRequestIsDeliveredAtTheStartOfTheNextTick)
{
    LaunchAndStart();
    EXPECT_TRUE(KeyboardDelegate::IsInitialized());
    iphone::ShouldFireShowKeyboard();
    EXPECT_FALSE(KeyboardDelegate::IsShown());
    Frames(1);
    EXPECT_TRUE(KeyboardDelegate::IsShown());
}

TEST_F(AppControllerTest, StartUpFailuresPrintTheirTextAndExitWithOne)
{
    // The exit runs static destructors, and a forked child would join worker threads of the
    // earlier tests that it does not have: the child runs this test alone in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        bool RecordingPlayerEngine::*answer;
        const char* text;
        bool graphics;
    };
    const Case cases[] = {{&RecordingPlayerEngine::scriptingStarts, "   mono intialization failed", false},
                          {&RecordingPlayerEngine::engineStarts, "   engine intialization failed", false},
                          {&RecordingPlayerEngine::gfxDeviceStarts, "   gfx device intialization failed", true},
                          {&RecordingPlayerEngine::graphicsStarts, "   gfx intialization failed", true}};
    for (const Case& c : cases)
    {
        engine.*c.answer = false;
        EXPECT_EXIT(
            {
                OrvaneSetLogEntryHandler(LogToNSLogHandler); // the texts to standard error
                if (c.graphics)
                    OrvaneInitApplicationGraphics();
                else
                    OrvaneInitApplicationNoGraphics("/app");
            },
            ::testing::ExitedWithCode(1), c.text);
        engine.*c.answer = true;
    }
}

TEST_F(AppControllerTest, NotificationsReachListenersBeforeTheEngine)
{
    std::vector<std::string> seen;
    NotificationCenter::Default().AddObserver(this, kOrvaneOnOpenURL, nullptr,
                                              [&](const Notification& n)
                                              {
                                                  for (const auto& entry : n.userInfo.AsDictionary())
                                                      seen.push_back(entry.first);
                                              });
    NotificationCenter::Default().AddObserver(this, kOrvaneDidReceiveRemoteNotification, nullptr,
                                              [&](const Notification& n)
                                              {
                                                  EXPECT_EQ(n.object, controller.get());
                                                  seen.push_back("remote");
                                              });
    Launch();
    PlatformValue url;
    url.Set("url", "orvane://open");
    Application::Shared().Dispatch(ApplicationEvent::kOpenURL, url);
    EXPECT_EQ(seen, (std::vector<std::string>{"url"})) << "only the keys whose value is present";
    Application::Shared().Dispatch(ApplicationEvent::kRemoteNotificationFetch, PlatformValue("payload"));
    EXPECT_EQ(seen.back(), "remote");
    EXPECT_EQ(Application::Shared().LastFetchResult(), 1);
    EXPECT_EQ(controller->EngineRecord(), (std::vector<std::string>{"RemoteNotification"}));
}

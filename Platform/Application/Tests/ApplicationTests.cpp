/*
 * Drives the shared application through its life cycle and checks the order of delegate calls and
 * notifications. The delegate and the notification observer append to the same g_Calls, so one
 * list shows how the two interleave. Events arrive by direct dispatch, by a post to the main run
 * loop, and by signals, either handed to the handler function or raised for real. The fixture
 * resets the application, the notification centre and the main loop around each test because they
 * are process-wide.
 */
#include "Platform/Application/Application.h"
#include "Platform/Application/ApplicationSignals.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Calls;

struct RecordingDelegate : ApplicationDelegate
{
    bool DidFinishLaunching(const PlatformValue&) override
    {
        g_Calls.push_back("launch");
        return true;
    }
    void DidBecomeActive() override { g_Calls.push_back("active"); }
    void WillResignActive() override { g_Calls.push_back("resign"); }
    void DidEnterBackground() override { g_Calls.push_back("background"); }
    void WillEnterForeground() override { g_Calls.push_back("foreground"); }
    void WillTerminate() override { g_Calls.push_back("terminate"); }
    bool OpenURL(const PlatformValue& url, const PlatformValue& source, const PlatformValue& annotation) override
    {
        // A null source is written as "null", so a test can tell an absent key from an empty text.
        g_Calls.push_back("url:" + url.AsText() + ":" + (source.IsNull() ? "null" : source.AsText()));
        return true;
    }
};

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        Application::Shared().ResetForTests();
        NotificationCenter::Default().ResetForTests();
        RunLoop::ResetMainForTests();
        Application::Shared().SetDelegate(&delegate);
        // Only activation is observed, so the other events show just their delegate call in the
        // list.
        NotificationCenter::Default().AddObserver(this, kApplicationDidBecomeActiveNotification, nullptr,
                                                  [](const Notification&) { g_Calls.push_back("note:active"); });
    }
    void TearDown() override
    {
        // The delegate is a member of the fixture and dies with it, so the shared application must
        // not use it after this point.
        Application::Shared().ResetForTests();
        NotificationCenter::Default().ResetForTests();
        RunLoop::ResetMainForTests();
    }
    RecordingDelegate delegate;
};
} // namespace

TEST_F(ApplicationTest, EventsCallTheDelegateThenPostTheNotification)
{
    Application& app = Application::Shared();
    app.Dispatch(ApplicationEvent::kFinishLaunching);
    app.Dispatch(ApplicationEvent::kBecomeActive);
    app.Dispatch(ApplicationEvent::kBecomeActive); // already active: dropped
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"launch", "active", "note:active"}));
    EXPECT_EQ(app.GetState(), Application::State::kActive);
}

TEST_F(ApplicationTest, SignalsMapToLifeCycleEvents)
{
    Application& app = Application::Shared();
    app.Dispatch(ApplicationEvent::kFinishLaunching);
    app.Dispatch(ApplicationEvent::kBecomeActive);
    // Drops the launch and activation entries, so the list below holds only what the signals
    // caused.
    g_Calls.clear();
    // Without installed handlers the stop itself is skipped, so the test keeps running.
    HandleApplicationSignal(SIGTSTP);
    EXPECT_EQ(app.GetState(), Application::State::kBackground);
    HandleApplicationSignal(SIGCONT);
    HandleApplicationSignal(SIGCONT); // not in the background: nothing
    // Arrives while the application is active, and the list shows "terminate" with no "resign"
    // before it.
    HandleApplicationSignal(SIGTERM);
    HandleApplicationSignal(SIGINT); // already terminated
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"resign", "background", "foreground", "active", "note:active", "terminate"}));
    // Termination stops the main loop as well, so a Run() in progress would return.
    EXPECT_TRUE(RunLoop::Main().IsStopped());
}

TEST_F(ApplicationTest, PostedEventsRunInALaterTurnAndOpenURLPassesNullsForAbsentKeys)
{
    Application& app = Application::Shared();
    app.Dispatch(ApplicationEvent::kFinishLaunching);
    PlatformValue payload;
    payload.Set("url", "orvane://open");
    app.PostEvent(ApplicationEvent::kOpenURL, payload);
    // Still only "launch": the post has queued the event without calling the delegate.
    EXPECT_EQ(g_Calls.size(), 1u);
    RunLoop::Main().RunOnce(0.0);
    // The payload has no source key, so the delegate is given a null and records it as "null".
    EXPECT_EQ(g_Calls.back(), "url:orvane://open:null");
}

TEST_F(ApplicationTest, SignalWrittenToThePipeIsDispatchedByTheRunLoop)
{
    Application& app = Application::Shared();
    app.Dispatch(ApplicationEvent::kFinishLaunching);
    // Must come before the raise: under the default action SIGTERM would end the test process.
    InstallApplicationSignals(RunLoop::Main());
    ::raise(SIGTERM);
    RunLoop::Main().RunOnce(1.0);
    RemoveApplicationSignals(RunLoop::Main());
    EXPECT_EQ(g_Calls.back(), "terminate");
    EXPECT_EQ(app.GetState(), Application::State::kTerminated);
}

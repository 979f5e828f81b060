#include "Classes/Tests/ShellFixture.h"

#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/Orvane/DisplayManager.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/DisplayLink/DisplayLink.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

#include <unistd.h>

using namespace ShellTesting;

namespace
{
std::vector<int> s_Probed;
int s_FailingApi = 0;

bool RecordingProbe(int api)
{
    s_Probed.push_back(api);
    return api != s_FailingApi;
}

class FrameLoopTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        s_Probed.clear();
        s_FailingApi = 0;
        SetRenderingProbeForTests(&RecordingProbe);
    }

    // Starts paced for `rate`, makes one byte of input pending and renders one frame: how many
    // times the input source was read by then.
    int InputTakenByOneFrame(int rate)
    {
        engine.targetFrameRate = rate;
        LaunchAndStart();
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        int taken = 0;
        RunLoop::Main().AddReadSource(fds[0],
                                      [&](int fd)
                                      {
                                          char c = 0;
                                          if (::read(fd, &c, 1) == 1)
                                              ++taken;
                                      });
        const bool written = ::write(fds[1], "t", 1) == 1;
        OrvaneRepaint();
        RunLoop::Main().RemoveReadSource(fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
        return written ? taken : -1;
    }
};
} // namespace

TEST(FrameLoopTables, FrameIntervalAtCreationAndAtARateChange)
{
    const int creation[][2] = {{15, 4}, {30, 2}, {45, 1}, {60, 1}, {1, 60}};
    for (const auto& row : creation)
        EXPECT_EQ(FrameIntervalForTargetFPS(row[0]), row[1]) << "fps " << row[0];
    const int change[][2] = {{-1, 1}, {0, 1}, {15, 4}, {30, 2}, {45, 1}, {120, 1}};
    for (const auto& row : change)
        EXPECT_EQ(FrameIntervalForFramerateChange(row[0]), row[1]) << "rate " << row[0];
}

TEST(FrameLoopTables, SystemVersionsCompareNumerically)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {{"9.1", "9.1", 0},   {"8.10", "8.2", 1}, {"10.0", "9.1", 1}, {"7", "7.0", 0},
                          {"7.0.4", "7.0", 1}, {"6.1", "7.0", -1}, {"", "7.0", -1}};
    for (const Case& c : cases)
    {
        const int result = CompareSystemVersions(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(FrameLoopTest, SystemVersionSetsTheNewerFlags)
{
    OrvaneSetSystemVersionForTrampoline("8.1");
    OrvaneInitTrampoline();
    OrvaneSetLogEntryHandler(nullptr);
    EXPECT_TRUE(_ios60orNewer && _ios70orNewer && _ios80orNewer && _ios81orNewer);
    EXPECT_FALSE(_ios82orNewer || _ios90orNewer || _ios91orNewer);
}

TEST_F(FrameLoopTest, RenderingAPIProbeTakesTheFirstThatWorks)
{
    struct Case
    {
        std::vector<int> renderers;
        const char* version;
        int failing;
        std::vector<int> probed;
        int selected;
    };
    const Case cases[] = {
        {{16, 11, 8}, "7.1", 0, {3}, 3},    // Metal skipped on iOS 7 without loading anything
        {{16, 11, 8}, "9.1", 4, {4, 3}, 3}, // no Metal device: the next one
        {{11, 8}, "9.1", 3, {3, 2}, 2},     // no OpenGL ES 3 context
        {{11}, "6.0", 0, {}, 0},            // nothing usable
    };
    for (const Case& c : cases)
    {
        ResetAppControllerForTests();
        SetRenderingProbeForTests(&RecordingProbe);
        s_Probed.clear();
        s_FailingApi = c.failing;
        engine.graphicsAPIs = c.renderers;
        OrvaneSetSystemVersionForTrampoline(c.version);
        OrvaneInitTrampoline();
        OrvaneSetLogEntryHandler(nullptr);
        controller->SelectRenderingAPI();
        EXPECT_EQ(s_Probed, c.probed) << c.version;
        EXPECT_EQ(OrvaneSelectedRenderingAPI(), c.selected) << c.version;
        EXPECT_EQ(OrvaneGetSelectedGLESVersion(), c.selected);
    }
}

TEST_F(FrameLoopTest, TheRequestedOpenGLESVersionSelectsTheAPIAndTheVersion)
{
    struct Case
    {
        int requested;
        std::vector<int> probed;
        int api, version;
    };
    const Case cases[] = {
        {2, {2}, 2, 2}, // the OpenGL ES 3 API is never tried
        {3, {3}, 3, 3},
        {5, {3}, 3, 5},
    };
    for (const Case& c : cases)
    {
        ResetAppControllerForTests();
        SetRenderingProbeForTests(&RecordingProbe);
        s_Probed.clear();
        s_FailingApi = 0;
        engine.graphicsAPIs = {11, 8};
        OrvaneSetSystemVersionForTrampoline("9.1");
        OrvaneInitTrampoline();
        OrvaneSetLogEntryHandler(nullptr);
        ASSERT_TRUE(OrvaneSetRequestedGLESVersion(c.requested));
        controller->SelectRenderingAPI();
        EXPECT_EQ(s_Probed, c.probed) << c.requested;
        EXPECT_EQ(OrvaneSelectedRenderingAPI(), c.api) << c.requested;
        EXPECT_EQ(OrvaneGetSelectedGLESVersion(), c.version) << c.requested;
    }
    EXPECT_FALSE(OrvaneSetRequestedGLESVersion(6));
    EXPECT_FALSE(OrvaneSetRequestedGLESVersion(1));
}

TEST_F(FrameLoopTest, APresentKeepsTheFrameStatisticsItCarries)
{
    OrvaneFrameStats stats;
    stats.drawCalls = 3;
    stats.batches = 2;
    stats.primitives = 10;
    stats.vertices = 12;
    OrvanePresentContextCallback(&stats);
    OrvanePresentContextCallback(); // a present without statistics keeps the last ones
    EXPECT_EQ(OrvaneLastPresentedFrameStats().drawCalls, 3);
    EXPECT_EQ(OrvaneLastPresentedFrameStats().batches, 2);
    EXPECT_EQ(OrvaneLastPresentedFrameStats().primitives, 10u);
    EXPECT_EQ(OrvaneLastPresentedFrameStats().vertices, 12u);
}

TEST_F(FrameLoopTest, DisplayLinkPacedByTheTargetRateAndItsChanges)
{
    engine.targetFrameRate = 15;
    LaunchAndStart();
    ASSERT_NE(controller->GetDisplayLink(), nullptr);
    EXPECT_EQ(controller->GetDisplayLink()->GetFrameInterval(), 4);
    Take();
    for (int i = 0; i < 8; ++i)
        controller->GetDisplayLink()->Refresh();
    EXPECT_EQ(Take(), (Calls{"PlayerLoop", "PlayerLoop"})) << "every fourth refresh";
    OrvaneFramerateChangeCallback(-1);
    EXPECT_EQ(controller->GetDisplayLink()->GetFrameInterval(), 1);
}

TEST_F(FrameLoopTest, FirstFrameSkipsPresentingAndInactiveFramesPresentNothing)
{
    engine.onFrame = [] { OrvanePresentContextCallback(); };
    LaunchAndStart(); // showing the game renders two frames and presents only the second
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    EXPECT_TRUE(_renderingInited);
    ASSERT_NE(main->Surface(), nullptr);
    EXPECT_TRUE(main->Surface()->captureScreenshots);
    EXPECT_EQ(controller->RenderedFrames(), 1); // only what was presented counts
    EXPECT_EQ(main->PresentCount(), 1);
    Frames(2);
    EXPECT_EQ(main->PresentCount(), 3);
    EXPECT_EQ(controller->RenderedFrames(), 3);
    _didResignActive = true;
    OrvanePresentContextCallback();
    EXPECT_EQ(main->PresentCount(), 3);
    OrvaneRepaint(); // rendered while inactive: never presented, never counted
    EXPECT_EQ(controller->RenderedFrames(), 3);
}

// Paced every refresh, a frame takes the input pending at its end; paced slower, it leaves it
// to the run loop's own turn.
TEST_F(FrameLoopTest, AFramePacedEveryRefreshTakesPendingInputAtItsEnd)
{
    // A single core leaves input to the run loop as well: the frame would only wait on it.
    EXPECT_EQ(InputTakenByOneFrame(60), OrvaneDeviceCPUCount() > 1 ? 1 : 0);
}

TEST_F(FrameLoopTest, AFramePacedSlowerLeavesPendingInputToTheRunLoop)
{
    EXPECT_EQ(InputTakenByOneFrame(30), 0);
}

TEST_F(FrameLoopTest, FramesLimitTerminatesAfterThatManyFrames)
{
    controller->SetFrameLimit(3);
    LaunchAndStart(); // of the game's first two frames only the presented one counts
    Frames(1);
    EXPECT_EQ(controller->RenderedFrames(), 2);
    EXPECT_NE(Application::Shared().GetState(), Application::State::kTerminated);
    Frames(1);
    EXPECT_EQ(controller->RenderedFrames(), 3);
    EXPECT_NE(Application::Shared().GetState(), Application::State::kTerminated);
    Turn();
    EXPECT_EQ(Application::Shared().GetState(), Application::State::kTerminated);
}

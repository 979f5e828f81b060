/*
 * Feeds made-up touches into the player's touch input and checks three outputs: the touch
 * snapshot, the simulated mouse on the input manager and the GUI event queue. A test begins and
 * updates touches through the recorder, calls Frame() to close the old frame and process the new
 * one, then reads Snapshot(), GUIEvents() or the input manager. Touch slots, the input script and
 * the sensors are shared by the whole process, so the fixture resets them before or after each
 * test. The later tests replace the recorder with a script file or with window mouse events.
 */
#include "Classes/OrvaneAppController.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/Screen.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/Testing/TouchRecorder.h"
#include "PlatformDependent/iPhonePlayer/TouchScriptPlayback.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Misc/Testing/TestDeviceHost.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
// A 100 x 100-point engine view on a 200 x 200-pixel screen, an input manager and the GUI
// queue; the frame counter started as at graphics start.
class TouchInputTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // Remembers whether this fixture started the runtime, so that TearDown cleans up only what
        // SetUp began and leaves a runtime that was already running alone.
        m_StartedRuntime = !IsRuntimeInitialized();
        if (m_StartedRuntime)
            RuntimeInitialize();
        ObjectModelTest::SetUp();
        // The host's facts are kept except for the screen. 200 pixels at scale 2 make 100 points,
        // so a touch at point (10, 10) lies at pixel x 20 and, counted from the bottom, y 200 - 20
        // = 180.
        DeviceFacts facts = DeviceProfile::HostFacts();
        facts.screenWidth = 200;
        facts.screenHeight = 200;
        facts.screenScale = 2;
        SetDeviceFactsForTests(facts);
        input = Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        // A system that reports touch types and radii.
        device.newerSystem = true;
        ResetTouchInputForTests();
        ResetSensorsForTests();
        InputInit();
        // Whatever an earlier test or InputInit left in the queue must not count as an event of
        // this test.
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        // A loaded script outlives the test that loaded it, so it is dropped here too, even when a
        // failed ASSERT left that test early.
        ResetInputScriptForTests();
        ResetTouchInputForTests();
        ResetSensorsForTests();
        GetGUIEventManager().ClearEvents();
        // The context lets go of the manager before the base fixture tears down, so that it does
        // not keep pointing at this test's object.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        ObjectModelTest::TearDown();
        ResetDeviceFacts();
        if (m_StartedRuntime)
            RuntimeCleanup();
    }

    TouchRef Begin(float x, float y, const TouchView* view = nullptr, int type = kTouchRecordDirect)
    {
        return recorder.Begin(x, y, view, type);
    }
    void Update(const TouchRef& t, int phase, float dx = 0, float dy = 0) { recorder.Update(t, phase, dx, dy); }
    // One engine step. Touch changes made before the call are published by it, and the queue is
    // emptied between the two input calls, so GUIEvents() afterwards holds this frame's events
    // alone.
    void Frame()
    {
        input->InputEndFrame();
        GetGUIEventManager().ClearEvents();
        InputProcess();
    }
    // Reads indices upwards until GetTouch() refuses one, so the result is dense and in snapshot
    // order. It relies on the refusal that GetTouchRefusesIndicesBeyondTheSnapshot checks.
    std::vector<Touch> Snapshot() const
    {
        std::vector<Touch> touches;
        Touch touch;
        for (uint32_t i = 0; GetTouch(i, touch); ++i)
            touches.push_back(touch);
        return touches;
    }
    std::vector<InputEvent> GUIEvents() const
    {
        std::vector<InputEvent> events;
        for (int i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
            events.push_back(GetGUIEventManager().GetEventAtIndex(i));
        return events;
    }

    InputManager* input = nullptr;
    TouchRecorder recorder;
    // The touches the pretended system still knows. It refers into recorder and so has to be
    // declared after it. Tests clear it or erase from it to make the system lose a touch without a
    // word.
    TouchSet& live = recorder.live;
    bool m_StartedRuntime = false;
    TestDeviceHost device;
};

// Positions are scaled and flipped in floating point, so they are compared within a thousandth of
// a pixel.
void ExpectAt(const Vector2f& v, float x, float y)
{
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
}

// One update of the touch. The movement is in points: a dx of 5 is 10 pixels at the fixture's
// scale of 2.
struct Step
{
    int phase;
    float dx, dy;
};

// Several updates may arrive within one frame, yet the snapshot shows a single phase for it. The
// table fixes which one wins: moved beats stationary in either order, and an end in the frame of
// the beginning waits for the next frame, so that both phases are seen.
TEST_F(TouchInputTest, EachTouchHasOnePhasePerFrame)
{
    constexpr int B = kTouchRecordBegan, M = kTouchRecordMoved, S = kTouchRecordStationary, E = kTouchRecordEnded,
                  C = kTouchRecordCancelled, None = -1;
    struct Case
    {
        const char* name;
        // The touch's updates in each frame after the one it began in (frame 0 holds Began).
        std::vector<std::vector<Step>> frames;
        // The published phase per frame, from frame 0; None: not in the snapshot.
        std::vector<int> phases;
        float lastDeltaX; // of the last published frame, in pixels
    };
    // Deltas are summed over the frame and given in pixels: two moves of 5 points make 10 points,
    // or 20 pixels. A stationary update after a move of 3 points leaves the 6 pixels as they are.
    const Case cases[] = {
        {"began and ended in one frame", {}, {B, E, None}, 0},
        {"two moves sum", {{{M, 5, 0}, {M, 5, 0}}}, {B, M}, 20},
        {"not updated is stationary", {{}}, {B, S}, 0},
        {"stationary after moved keeps moved", {{{M, 3, 0}, {S, 0, 0}}}, {B, M}, 6},
        {"moved after stationary is moved", {{{S, 0, 0}, {M, 2, 0}}}, {B, M}, 4},
        {"cancelled after moving", {{{M, 1, 0}}, {{C, 0, 0}}}, {B, M, C, None}, 0},
        {"ended the frame after began", {{{E, 0, 0}}}, {B, E, None}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case needs empty slots, as its touch is expected to get finger id 0 again, and an
        // empty live set, or the touch of the case before would still be in it.
        ResetTouchInputForTests();
        InputInit();
        live.clear();
        TouchRef t = Begin(10, 10);
        // Without later frames the touch ends before the first Frame(): frame 0 shows began, frame
        // 1 ended, and frame 2 no touch.
        if (c.frames.empty())
            Update(t, E);
        std::vector<int> phases;
        float lastDelta = 0;
        for (size_t f = 0; f < c.phases.size(); ++f)
        {
            // frames[f - 1] holds the updates for frame f, because frame 0 has only the beginning.
            // phases may be longer than that; the extra frames run without updates and show the
            // touch leaving.
            if (f >= 1 && f - 1 < c.frames.size())
                for (const Step& step : c.frames[f - 1])
                    Update(t, step.phase, step.dx, step.dy);
            Frame();
            const std::vector<Touch> snapshot = Snapshot();
            phases.push_back(snapshot.empty() ? None : snapshot[0].phase);
            if (!snapshot.empty())
            {
                // Kept from the last frame that had the touch, so a final empty frame does not
                // overwrite it.
                lastDelta = snapshot[0].deltaPosition.x;
                EXPECT_EQ(snapshot[0].fingerId, 0);
            }
        }
        EXPECT_EQ(phases, c.phases);
        EXPECT_FLOAT_EQ(lastDelta, c.lastDeltaX);
    }
}

TEST_F(TouchInputTest, PositionsMouseAndGUIFollowTheScreen)
{
    // Points (10, 10) and (30, 50) count from the top left and become pixels (20, 20) and (60,
    // 100). Counted from the bottom of 200 pixels, y is 180 and 100. rawPosition stays in points
    // from the top.
    Begin(10, 10);
    Begin(30, 50);
    Frame();
    const std::vector<Touch> snapshot = Snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    ExpectAt(snapshot[0].position, 20, 180);
    ExpectAt(snapshot[1].position, 60, 100);
    EXPECT_EQ(snapshot[1].rawPosition, Vector2f(30, 50));
    EXPECT_EQ(snapshot[1].fingerId, 1);
    // The mouse stands at the mean of the two touches: ((20 + 60) / 2, (180 + 100) / 2) = (40,
    // 140). Two touches hold down two buttons, 0 and 1, and leave button 2 up.
    ExpectAt(input->GetMousePosition(), 40, 140);
    EXPECT_TRUE(input->GetKey(kMouseButtonKeyCode));
    EXPECT_TRUE(input->GetKey(kMouseButtonKeyCode + 1));
    EXPECT_FALSE(input->GetKey(kMouseButtonKeyCode + 2));
    // A move of the mean, then a press of each of the two buttons, at GUI y = 200 - 140.
    const std::vector<InputEvent> events = GUIEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseMove);
    EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[2].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[2].button, 1);
    for (const InputEvent& event : events)
        ExpectAt(event.mousePosition, 40, 60);
}

// Without a profile naming a screen, points are the main screen's ("--screen 400x300@2").
TEST_F(TouchInputTest, WithoutAProfileScreenTouchesMeasureTheMainScreen)
{
    DeviceFacts facts = DeviceProfile::HostFacts();
    facts.screenWidth = facts.screenHeight = 0;
    SetDeviceFactsForTests(facts);
    // 400 x 300 points at scale 2. The touch at (200, 75) gives x = 200 * 2 = 400 and y = (300 -
    // 75) * 2 = 450.
    Screen::ConfigureMain({400, 300}, 2);
    Begin(200, 75);
    Frame();
    const std::vector<Touch> snapshot = Snapshot();
    // Reset before the assertions, since a failing ASSERT leaves the test at once and later tests
    // would inherit this screen.
    Screen::ResetForTests();
    ASSERT_EQ(snapshot.size(), 1u);
    ExpectAt(snapshot[0].position, 400, 450);
}

TEST_F(TouchInputTest, EndingTheLastTouchReleasesTheMouseTwice)
{
    TouchRef t = Begin(10, 10);
    Frame();
    // The touch goes from point (10, 10) to (20, 10), which is (40, 20) in GUI pixels counted from
    // the top. The first release below is expected at that place.
    Update(t, kTouchRecordMoved, 10, 0);
    Frame();
    EXPECT_EQ(GUIEvents()[0].type, InputEvent::kMouseDrag);
    Update(t, kTouchRecordEnded);
    Frame();
    EXPECT_FALSE(input->GetKey(kMouseButtonKeyCode));
    EXPECT_TRUE(input->GetKeyUp(kMouseButtonKeyCode));
    const std::vector<InputEvent> events = GUIEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseUp);
    EXPECT_EQ(events[0].mousePosition, Vector2f(40, 20));
    EXPECT_EQ(events[1].type, InputEvent::kMouseUp);
    // The second release lies at the largest float, far outside the screen. Both come in the frame
    // of the end; the frame after it has neither a touch nor an event.
    EXPECT_EQ(events[1].mousePosition, Vector2f(FLT_MAX, FLT_MAX));
    Frame();
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_TRUE(GUIEvents().empty());
}

TEST_F(TouchInputTest, WithoutTheSimulateSwitchOnlyTheGUIHearsOfTouches)
{
    // With the switch off the touch presses no mouse button, but the mouse position still follows
    // it and the GUI still gets its press.
    input->SetSimulateMouseWithTouches(false);
    Begin(10, 10);
    Frame();
    EXPECT_FALSE(input->GetKey(kMouseButtonKeyCode));
    ExpectAt(input->GetMousePosition(), 20, 180);
    EXPECT_EQ(GUIEvents().back().type, InputEvent::kMouseDown);
}

TEST_F(TouchInputTest, IndirectTouchesNeitherPressNorPoint)
{
    Begin(10, 10);
    Begin(30, 50, nullptr, kTouchRecordIndirect);
    Frame();
    // The indirect touch is in the snapshot but does not count as active. If it pointed and
    // pressed like the direct one, button 1 would be down and the mouse at the mean (40, 140).
    EXPECT_EQ(GetTouchCount(), 2u);
    EXPECT_EQ(GetActiveTouchCount(), 1);
    EXPECT_FALSE(input->GetKey(kMouseButtonKeyCode + 1));
    // The mean of the touches that point: the direct one alone.
    ExpectAt(input->GetMousePosition(), 20, 180);
}

TEST_F(TouchInputTest, ViewPoliciesDropOrRemeasureTouches)
{
    TouchView ignored(0, 0, 100, 100);
    TouchView banner(50, 50, 20, 20);
    TouchView own(50, 50, 20, 20);
    // A policy of 0 drops the touches of the view, and 1 measures them in the engine view. The
    // last call for a view wins, so own ends with 7.
    OrvaneSetViewTouchProcessing(&ignored, 0);
    OrvaneSetViewTouchProcessing(&banner, 1);
    OrvaneSetViewTouchProcessing(&own, 1);
    OrvaneSetViewTouchProcessing(&own, 7); // neither set: its own bounds
    Begin(10, 10, &ignored);
    // Both touches are at (60, 60). For banner that is pixel x 120 and y 200 - 120 = 80. For own
    // it is 10 of 20 points inside the view, and half of the 200-pixel screen is 100.
    Begin(60, 60, &banner);
    Begin(60, 60, &own);
    Frame();
    const std::vector<Touch> snapshot = Snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    ExpectAt(snapshot[0].position, 120, 80);  // in the engine view
    ExpectAt(snapshot[1].position, 100, 100); // the middle of its own 20 points
    // Without its policy the view's new touches count again: two from before and one new make 3.
    // The touch that was dropped at its beginning does not come back, or there would be 4.
    OrvaneDropViewTouchProcessing(&ignored);
    Begin(10, 10, &ignored);
    Frame();
    EXPECT_EQ(GetTouchCount(), 3u);
}

TEST_F(TouchInputTest, The129thTouchIsRefusedAndChangesNoSlot)
{
    // Fills every slot. The remainder keeps x between 0 and 99, inside the 100-point view.
    for (int i = 0; i < kMaxTouches; ++i)
        Begin(static_cast<float>(i % 100), 1);
    Frame();
    ASSERT_EQ(GetTouchCount(), 128u);
    // Opened after the slots are full, so that it counts only what the refused touch logs.
    CapturedLog log;
    Begin(99, 99);
    EXPECT_EQ(log.Count("Out of free touches!"), 1u);
    Frame();
    const std::vector<Touch> snapshot = Snapshot();
    ASSERT_EQ(snapshot.size(), 128u);
    // Had the refused touch taken over or restarted a slot, that slot would show another phase
    // than stationary, or the last one another finger id.
    for (const Touch& touch : snapshot)
        EXPECT_EQ(touch.phase, kTouchRecordStationary);
    EXPECT_EQ(snapshot[127].fingerId, 127);
}

TEST_F(TouchInputTest, ATouchTheSystemForgotIsCancelled)
{
    TouchRef kept = Begin(10, 10);
    TouchRef forgotten = Begin(20, 20);
    Frame();
    CapturedLog log;
    // The touch vanishes from the live set without an end or a cancel. That is noticed when the
    // update of the other touch arrives; the lost one is then published as cancelled for one
    // frame, and its slot is free after that.
    std::erase(live, forgotten);
    Update(kept, kTouchRecordMoved, 1, 0);
    EXPECT_EQ(log.Count("Stale touch detected!"), 1u);
    Frame();
    const std::vector<Touch> snapshot = Snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[1].phase, kTouchRecordCancelled);
    Frame();
    EXPECT_EQ(GetTouchCount(), 1u);
    // The freed id goes to the next new touch.
    Begin(5, 5);
    Frame();
    EXPECT_EQ(Snapshot()[1].fingerId, 1);
}

TEST_F(TouchInputTest, TheInputScriptPlaysIntoTheEngineView)
{
    // The process id in the name keeps test processes that run side by side from sharing the file.
    const std::string path = "/tmp/orvane-touch-script-" + std::to_string(::getpid()) + ".txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. The third line is malformed on purpose: it must be reported by
    // number while the line after it still plays.
    std::ofstream(path) << "1 began 1 50 25\n2 moved 1 60 25\nnonsense\n3 ended 1 60 25\n";
    CapturedLog log;
    ASSERT_TRUE(OrvaneLoadInputScript(path));
    // Loading reads the whole script into memory, so the file can go before the first frame is
    // played.
    std::remove(path.c_str());
    EXPECT_TRUE(log.Contains("line 3: expected FRAME PHASE ID X Y"));
    std::vector<int> phases;
    for (int frame = 0; frame < 4; ++frame)
    {
        // The script has to deliver its touches before Frame() publishes them. Script frames count
        // from 1, so pass 0 plays frame 1. The move from 50 to 60 points in pass 1 is a delta of
        // 20 pixels.
        OrvanePlayInputScriptFrame();
        Frame();
        Touch touch;
        phases.push_back(GetTouch(0, touch) ? touch.phase : -1);
        if (frame == 1)
            ExpectAt(touch.deltaPosition, 20, 0);
    }
    EXPECT_EQ(phases, (std::vector<int>{kTouchRecordBegan, kTouchRecordMoved, kTouchRecordEnded, -1}));
    ResetInputScriptForTests();
    EXPECT_FALSE(OrvaneLoadInputScript("/nonexistent/script.txt"));
}

TEST_F(TouchInputTest, GetTouchRefusesIndicesBeyondTheSnapshot)
{
    Begin(10, 10);
    Frame();
    Touch touch;
    touch.fingerId = 77;
    EXPECT_TRUE(GetTouch(0, touch));
    // A mark that a refused call must leave alone. It is set again because the successful call
    // before has written to the struct.
    touch.fingerId = 77;
    EXPECT_FALSE(GetTouch(1, touch));
    EXPECT_EQ(touch.fingerId, 77);
}
} // namespace

#include "Classes/UI/WindowInput.h"
#include "Platform/GLES/GlesLayer.h"

namespace
{
TEST_F(TouchInputTest, AWindowsMouseIsOneDirectFingerAtTheViewsScale)
{
    // The window's mouse state is not part of the fixture's reset, so the window tests clear it
    // themselves, first and last.
    ResetWindowInputForTests();
    const auto send = [](WindowInputEvent::Kind kind, float x, float y) {
        OrvaneForwardWindowInputEvent({kind, x, y, {}}, 2.0f);
    };
    // Window positions are divided by the scale of 2: (20, 40) becomes the raw point (10, 20). The
    // phases run 0 for the press, 1 for the move, 2 for stationary and 3 for the release. The
    // second press neither adds a touch nor moves the first, so the raw position stays (30, 20).
    const struct
    {
        WindowInputEvent::Kind kind;
        float x, y;
        size_t touches;
        int phase;
        float rawX, rawY;
    } steps[] = {
        {WindowInputEvent::kMouseDown, 20, 40, 1, 0, 10, 20},
        {WindowInputEvent::kMouseMove, 60, 40, 1, 1, 30, 20},
        {WindowInputEvent::kMouseDown, 0, 0, 1, 2, 30, 20}, // a second press while down: stationary
        {WindowInputEvent::kMouseUp, 60, 80, 1, 3, 30, 40},
        {WindowInputEvent::kMouseMove, 90, 90, 0, 0, 0, 0}, // no button: nothing
    };
    for (const auto& step : steps)
    {
        send(step.kind, step.x, step.y);
        Frame();
        const std::vector<Touch> snapshot = Snapshot();
        ASSERT_EQ(snapshot.size(), step.touches) << step.kind;
        // The last step expects an empty snapshot, which has no element 0 to look at.
        if (step.touches == 0)
            continue;
        EXPECT_EQ(snapshot[0].phase, step.phase) << step.kind;
        EXPECT_EQ(snapshot[0].type, kTouchRecordDirect);
        EXPECT_EQ(snapshot[0].rawPosition, Vector2f(step.rawX, step.rawY)) << step.kind;
    }
    ResetWindowInputForTests();
}
} // namespace

namespace
{
// A window's press and its first motion often come in one frame; the motion waits a frame, so
// the press is where the button went down and a drag moves exactly as far as the mouse.
TEST_F(TouchInputTest, AWindowsMotionInThePressesFrameIsTheNextFramesDrag)
{
    ResetWindowInputForTests();
    const auto event = [](WindowInputEvent::Kind kind, float x, float y) { return WindowInputEvent{kind, x, y, {}}; };
    // The press at 40 and the motion to 42 arrive together, but the first frame shows only the
    // press. The second frame gets nothing from the window and yields the held drag to 42. By the
    // end the drag covers 60 - 40 = 20 pixels, as far as the mouse went.
    const struct
    {
        std::vector<WindowInputEvent> window;
        std::vector<std::pair<int, float>> gui; // event type and x in pixels
    } frames[] = {
        {{event(WindowInputEvent::kMouseDown, 40, 40), event(WindowInputEvent::kMouseMove, 42, 40)},
         {{InputEvent::kMouseMove, 40.0f}, {InputEvent::kMouseDown, 40.0f}}},
        {{}, {{InputEvent::kMouseDrag, 42.0f}}},
        {{event(WindowInputEvent::kMouseMove, 60, 40)}, {{InputEvent::kMouseDrag, 60.0f}}},
        {{event(WindowInputEvent::kMouseUp, 60, 40)}, {{InputEvent::kMouseUp, 60.0f}}},
    };
    int index = 0;
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(index++);
        OrvaneForwardWindowInputEvents(frame.window, 2.0f);
        input->InputEndFrame();
        GetGUIEventManager().ClearEvents();
        InputProcess();
        const std::vector<InputEvent> events = GUIEvents();
        // At least, not exactly: a frame may hold more events than the table lists, such as the
        // second release that follows the end of the last touch.
        ASSERT_GE(events.size(), frame.gui.size());
        for (size_t i = 0; i < frame.gui.size(); ++i)
        {
            EXPECT_EQ(events[i].type, frame.gui[i].first) << i;
            EXPECT_FLOAT_EQ(events[i].mousePosition.x, frame.gui[i].second) << i;
        }
    }
    ResetWindowInputForTests();
}
} // namespace

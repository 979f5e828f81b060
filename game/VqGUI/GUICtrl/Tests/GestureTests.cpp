// The drag and swipe detectors on a 1080 × 1920 portrait screen with a scripted pointer and a
// hand-moved clock: the one-frame thresholds (height / 70, width / 50), sideways winning, the
// swipe's distance, duration and drift rules from drag events and from polling.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "game/VqGUI/GUICtrl/DragGestureDetector.h"
#include "game/VqGUI/GUICtrl/HorizontalSwipeEventDetector.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace VqGUI::GUICtrl;
using OrvaneEngine::Vector2;

// Each helper plays one frame of 0.1 s. MoveTo clears the flags of the frame before, so a press or
// release lasts a single frame, and the flag must be set after MoveTo or it would be lost.
class GestureTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        SetScreen(1080, 1920);
        // The area is the middle of the screen: 540 ± 200, 960 ± 200 in pixels.
        Build("Canvas: Canvas\n  Area: size=400x400\n  Panel: size=1080x1920\n");
        // One frame passes before any test sends input or measures the area.
        Frame();
    }
    void Press(float x, float y)
    {
        pointer.MoveTo(x, y);
        pointer.touchBegan = true;
        Run(0.1f);
    }
    void Release(float x, float y)
    {
        pointer.MoveTo(x, y);
        pointer.touchEnded = true;
        Run(0.1f);
    }
    void Move(float x, float y)
    {
        pointer.MoveTo(x, y);
        Run(0.1f);
    }
};

// The area spans 340 to 740 across and 760 to 1160 up. The second point lies 5 pixels inside a
// corner; the last two each leave the area on one axis only.
TEST_F(GestureTest, TheAreaIsInScreenPixels)
{
    const auto area = OrvaneEngine::UI::StoreRect(Rect("Area"));
    EXPECT_TRUE(PointInArea(area, Vector2(540, 960)));
    EXPECT_TRUE(PointInArea(area, Vector2(345, 1155)));
    EXPECT_FALSE(PointInArea(area, Vector2(100, 960)));
    EXPECT_FALSE(PointInArea(area, Vector2(540, 1900)));
}

// ---- Drag gesture ----

class DragTest : public GestureTest
{
protected:
    // The detector sits on the full-screen panel, but only the area in the middle starts a drag,
    // so the two can be told apart.
    DragGestureDetector& MakeDetector()
    {
        DragGestureDetector& detector =
            AttachKit<DragGestureDetector>("Panel", [this](DragGestureDetector& d) { d.SetArea(Rect("Area")); });
        detector.onBegin = [this] { events.push_back("begin"); };
        detector.onEnd = [this] { events.push_back("end"); };
        detector.onDrag = [this](const Vector2& delta) { deltas.push_back(delta); };
        return detector;
    }
    std::vector<std::string> events;
    std::vector<Vector2> deltas;
};

// The limits are 1920 / 70 = 27.4 and 1080 / 50 = 21.6, so whole pixels count from 28 and from 22,
// in either direction. At (22, 28) both are passed and horizontal wins; at (21, 28) only the
// vertical one is.
TEST_F(DragTest, OneFramesMoveIsVerticalPast27PixelsAndHorizontalPast21WithSidewaysWinning)
{
    struct Case
    {
        float dx, dy;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {0, 27, false, false}, {0, 28, false, true},  {0, -28, false, true}, {21, 0, false, false},
        {22, 0, true, false},  {-22, 0, true, false}, {22, 28, true, false}, {21, 28, false, true},
    };
    DragGestureDetector& detector = MakeDetector();
    for (const Case& c : cases)
    {
        Press(540, 960);
        ASSERT_TRUE(detector.IsTracking());
        Move(540 + c.dx, 960 + c.dy);
        EXPECT_EQ(detector.IsHorizontal(), c.horizontal) << c.dx << "," << c.dy;
        EXPECT_EQ(detector.IsVertical(), c.vertical) << c.dx << "," << c.dy;
        // The release ends this drag, so that the next case starts undecided on the same detector.
        Release(540 + c.dx, 960 + c.dy);
    }
}

// The step to (570, 965) passes 21.6 and makes the drag horizontal. The next one is measured from
// the press, (580, 970) - (540, 960), so the distance used for recognition is not lost. Later
// steps count from the position before, and the release adds none.
TEST_F(DragTest, AHorizontalDragReportsItsStepsFromThePressAndEndsAtTheRelease)
{
    MakeDetector();
    Press(540, 960);
    Move(570, 965);
    EXPECT_TRUE(deltas.empty()) << "the frame that recognises the drag reports no step";
    Move(580, 970);
    Move(575, 900);
    Release(575, 900);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], Vector2(40, 10)) << "the first step counts from the press";
    EXPECT_EQ(deltas[1], Vector2(-5, -70));
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
}

// The first move of 40 pixels up fixes the drag as vertical until its release. The later 160
// pixels sideways would pass the horizontal limit but no longer matter. Begin and end are still
// reported.
TEST_F(DragTest, AVerticalDragNeverReportsStepsEvenWhenItTurnsSideways)
{
    MakeDetector();
    Press(540, 960);
    Move(540, 1000);
    Move(700, 1000);
    Move(800, 1000);
    Release(800, 1000);
    EXPECT_TRUE(deltas.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
}

// Both moves are far beyond the 21.6 pixel limit, so it is the place of the press, and then the
// disabled state, that stops them. Without a begin there is no end either.
TEST_F(DragTest, APressOutsideTheAreaOrWhileDisabledStartsNothingAndItsReleaseEndsNothing)
{
    DragGestureDetector& detector = MakeDetector();
    Press(100, 100);
    Move(300, 100);
    Release(300, 100);
    detector.SetGestureEnabled(false);
    Press(540, 960);
    Move(700, 960);
    Release(700, 960);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(deltas.empty());
}

// ---- Swipe from drag events ----

class SwipeTest : public GestureTest
{
protected:
    HorizontalSwipeEventDetector& MakeDetector()
    {
        HorizontalSwipeEventDetector& detector = AttachKit<HorizontalSwipeEventDetector>("Panel");
        detector.onSwipe = [this](bool toRight) { swipes.push_back(toRight); };
        return detector;
    }
    // One drag of events: a begin, the deltas each after the given seconds, the end.
    void Drag(HorizontalSwipeEventDetector& detector, const std::vector<std::pair<float, Vector2>>& steps)
    {
        OrvaneEngine::EventSystems::PointerEventData data(nullptr);
        detector.OnBeginDrag(data);
        for (const auto& [seconds, delta] : steps)
        {
            // The clock moves before the event is sent, so the detector sees the event at its new
            // time.
            clock.Advance(seconds);
            data.delta = delta;
            detector.OnDrag(data);
        }
        detector.OnEndDrag(data);
    }
    std::vector<bool> swipes;
};

// The distance must be more than 100, so 60 + 40 is not enough, and 2.1 s are too long for 120
// pixels. Drift is checked before an event is added: 15 lets the second event count, 50 + 60 =
// 110, although the sum then reaches 25. A drift of 25 from the first event stops the second.
TEST_F(SwipeTest, DragEventsReportASwipeOnlyPastAHundredPixelsWithinTwoSeconds)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<float, Vector2>> steps;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"exactly 100", {{0.1f, Vector2(60, 0)}, {0.1f, Vector2(40, 0)}}, {}},
        {"101 left", {{0.1f, Vector2(-60, 0)}, {0.1f, Vector2(-41, 0)}}, {false}},
        {"101 right", {{0.1f, Vector2(101, 0)}}, {true}},
        {"too slow", {{1.0f, Vector2(60, 0)}, {1.1f, Vector2(60, 0)}}, {}},
        {"the event crossing 20 still adds", {{0.1f, Vector2(50, 15)}, {0.1f, Vector2(60, 10)}}, {true}},
        {"drift gathered before cancels", {{0.1f, Vector2(50, 25)}, {0.1f, Vector2(60, 0)}}, {}},
    };
    // All cases share one detector, so a begin must clear the distance, drift and time of the drag
    // before.
    HorizontalSwipeEventDetector& detector = MakeDetector();
    for (const Case& c : cases)
    {
        swipes.clear();
        Drag(detector, c.steps);
        EXPECT_EQ(swipes, c.expected) << c.what;
    }
}

// ---- Swipe by polling ----

TEST_F(SwipeTest, PollingSumsTheVerticalOffsetEveryFrameAndIgnoresPressesInExcludedAreas)
{
    HorizontalSwipeEventDetector& detector = MakeDetector();
    detector.SetExcludedAreas({Rect("Area")});
    Press(100, 100);
    const float expectedDy[] = {5, 10, 15, 20};
    // The pointer stays 5 pixels above the press, yet the sum grows by 5 each frame. The limit of
    // 15 is checked against the sum so far: the fourth frame finds 15, which is not past it, and
    // goes on to 20; the fifth finds 20 and stops.
    for (const float dy : expectedDy)
    {
        Move(100, 105);
        EXPECT_EQ(detector.GetDy(), dy) << "the offset from the press is added again each frame";
    }
    EXPECT_TRUE(detector.IsTracking());
    Move(100, 105);
    EXPECT_FALSE(detector.IsTracking()) << "past 15";
    // 300 pixels would be plenty for a swipe, but tracking has stopped and does not resume before
    // the next press.
    Move(400, 105);
    Release(400, 105);
    EXPECT_TRUE(swipes.empty());

    // A new press starts from a clean sum, and one pixel of height in each of a few frames stays
    // far below the limit.
    Press(100, 100);
    Move(250, 101);
    Release(250, 101);
    EXPECT_EQ(swipes, std::vector<bool>{true}) << "150 px to the right";

    swipes.clear();
    Press(540, 960);
    EXPECT_TRUE(detector.IsTracking()) << "a touch beginning is no press of an excluded area";
    // MoveTo clears the touch flag first, so this frame holds a mouse press alone, at the same
    // point where the touch was accepted.
    pointer.MoveTo(540, 960);
    pointer.mouseDown = true;
    Run(0.1f);
    EXPECT_FALSE(detector.IsTracking()) << "a mouse press in an excluded area cancels";
    Move(800, 960);
    Release(800, 960);
    EXPECT_TRUE(swipes.empty());
}
} // namespace

// The scroll view: bounds and normalised positions, drags with the rubber band, inertia and
// spring-back, the wheel, scrollbar sizes, hiding and the expanding layout, and input that
// must not move or break it.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace UITesting
{
namespace
{
namespace ES = OrvaneEngine::EventSystems;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::Scrollbar;
using OrvaneEngine::UI::ScrollRect;

// Fixture for a vertical scroll view on a 400 x 600 screen, whose centre (200, 300) is where the
// tests put the pointer. Motion is driven by hand through Steps, while Frame runs the engine's own
// update.
class ScrollRectTest : public UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        SetScreen(400, 600);
    }
    // A view of the size centred on the screen, the content of the given height pivoted and
    // anchored at the view's top, so its top starts at the view's top.
    ScrollRect& MakeView(float viewHeight, float contentHeight, const std::string& extra = "")
    {
        // Lines in extra are appended as they are, so their indentation picks the parent: two
        // spaces give a sibling of View, six a child of Content. Heights are cut to whole numbers.
        Build("Canvas: Canvas\n  View: ScrollRect size=400x" + std::to_string(int(viewHeight)) +
              "\n    Content: size=400x" + std::to_string(int(contentHeight)) + "\n" + extra);
        const OrvaneEngine::RectTransformRef content = Rect("Content");
        content.set_anchorMin(Vector2(0.5f, 1.0f));
        content.set_anchorMax(Vector2(0.5f, 1.0f));
        content.set_pivot(Vector2(0.5f, 1.0f));
        content.set_anchoredPosition(Vector2(0, 0));
        ScrollRect& view = Get<ScrollRect>("View");
        view.set_content(content);
        // Only the vertical axis is left on, so ContentY tells the whole scroll state.
        view.set_horizontal(false);
        Frame();
        return view;
    }
    // 0 when the content is at the top, growing as it is scrolled towards its end, up to content
    // height minus view height. Negative values mean it was pulled down past the top edge.
    float ContentY() { return Rect("Content").get_anchoredPosition().y; }
    ScriptRef<ES::PointerEventData> Pointer(Vector2 position)
    {
        auto data = Scripting::New<ES::PointerEventData>(nullptr);
        data->position = position;
        return data;
    }
    // Steps of the view's motion at a frame rate: the engine's unscaled clock is the real one.
    static void Steps(ScrollRect& view, int framesPerSecond, int count)
    {
        for (int i = 0; i < count; ++i)
            view.StepMotion(1.0f / static_cast<float>(framesPerSecond));
    }
};

TEST_F(ScrollRectTest, ATallContentReadsOneAtTheTopZeroAtTheBottomAndHalfWayInBetween)
{
    // 1000 - 400 = 600 units are hidden, so the position reads 1 - y / 600: 1 at y = 0, 0 at y =
    // 600 and 0.5 at y = 300.
    ScrollRect& view = MakeView(400, 1000);
    EXPECT_FLOAT_EQ(view.get_verticalNormalizedPosition(), 1.0f);
    Rect("Content").set_anchoredPosition(Vector2(0, 600));
    EXPECT_FLOAT_EQ(view.get_verticalNormalizedPosition(), 0.0f);
    view.set_verticalNormalizedPosition(0.5f);
    EXPECT_NEAR(ContentY(), 300.0f, 1e-3f) << "300 hidden above and 300 below";
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()})
    {
        view.set_verticalNormalizedPosition(bad);
        EXPECT_NEAR(ContentY(), 300.0f, 1e-3f) << bad << " is ignored";
    }
    // The change of 0.00001 is worth 0.006 units over the 600 hidden ones, below the smallest move
    // that is applied.
    view.set_verticalNormalizedPosition(0.50001f);
    EXPECT_NEAR(ContentY(), 300.0f, 1e-3f) << "a move of 0.01 or less does nothing";
}

TEST_F(ScrollRectTest, ASpringBackDragBeyondTheEdgeFollowsTheRubberBandAndSpringsBack)
{
    // The movement type is not set, so this also pins spring-back as the default.
    ScrollRect& view = MakeView(500, 1000);
    auto data = Pointer(Vector2(200, 300));
    view.OnBeginDrag(*data);
    data->position = Vector2(200, 200);
    view.OnDrag(*data);
    // The shown offset grows ever more slowly with the pull: 500 * (1 - 1 / (1 + 0.55 * 100 /
    // 500)) = 500 * (1 - 1 / 1.11) = 49.5495.
    EXPECT_NEAR(ContentY(), -49.5495f, 1e-3f) << "100 beyond the top edge shows as 49.5495";
    view.OnEndDrag(*data);
    // Two seconds of motion. The spring acts only once the drag has ended, so OnEndDrag has to
    // come first.
    Steps(view, 60, 120);
    EXPECT_NEAR(ContentY(), 0.0f, 0.01f) << "back at the edge";
    EXPECT_LT(std::fabs(view.get_velocity().y), 0.01f) << "and nearly at rest";
}

TEST_F(ScrollRectTest, BoundedDragsAndWheelsStopExactlyAtTheEdgeAndShortContentStaysPut)
{
    struct Case
    {
        const char* what;
        float contentHeight;
        bool wheel;
        float wanted;
    };
    // All cases start at the top and push the content further down. The long content has to stop
    // at its edge, and the short one, 200 in a view of 400, has nothing to scroll at all.
    const Case cases[] = {
        {"drag past the top", 1000, false, 0.0f},
        {"wheel past the top", 1000, true, 0.0f},
        {"short content, drag", 200, false, 0.0f},
        {"short content, wheel", 200, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        ScrollRect& view = MakeView(400, c.contentHeight);
        view.set_movementType(ScrollRect::Bounded);
        if (c.wheel)
        {
            auto data = Pointer(Vector2(200, 300));
            data->scrollDelta = Vector2(0, 50); // up: the content moves down
            view.OnScroll(*data);
        }
        else
        {
            auto data = Pointer(Vector2(200, 300));
            view.OnBeginDrag(*data);
            // 150 pixels down, which without the bound would leave the content at -150.
            data->position = Vector2(200, 150);
            view.OnDrag(*data);
            view.OnEndDrag(*data);
        }
        EXPECT_FLOAT_EQ(ContentY(), c.wanted) << c.what;
    }
}

TEST_F(ScrollRectTest, AReleaseGlidesWithDecayingVelocityAndStopsBelowOneUnitASecond)
{
    ScrollRect& view = MakeView(400, 1000);
    view.set_verticalNormalizedPosition(0.5f);
    Steps(view, 60, 1);
    const float start = ContentY();
    view.set_velocity(Vector2(0, 1000));
    Steps(view, 60, 1);
    // One step multiplies the velocity by 0.135^(1/60) = 0.967176. The move uses the velocity
    // after the decay: 967.176 / 60 = 16.1196.
    EXPECT_NEAR(view.get_velocity().y, 967.176f, 0.01f);
    EXPECT_NEAR(ContentY() - start, 16.1196f, 1e-3f);
    // 1.01 * 0.967176 is about 0.977, which is below 1, so the velocity is set to exactly 0 in
    // this step.
    view.set_velocity(Vector2(0, 1.01f));
    Steps(view, 60, 1);
    EXPECT_EQ(view.get_velocity().y, 0.0f) << "below 1 it stops";

    struct Case
    {
        const char* what;
        bool inertia;
        float rate;
    };
    // Both cases must stop at once without moving. A negative rate raised to the power 1/60 would
    // be NaN and would spread into the position; acting as 0 it gives a factor of 0.
    for (const Case& c : {Case{"inertia off", false, 0.135f}, Case{"a negative rate acts as 0", true, -2.0f}})
    {
        view.set_inertia(c.inertia);
        view.set_decelerationRate(c.rate);
        view.set_velocity(Vector2(0, 500));
        const float before = ContentY();
        Steps(view, 60, 1);
        EXPECT_EQ(view.get_velocity().y, 0.0f) << c.what;
        EXPECT_EQ(ContentY(), before) << c.what;
    }
    // Inertia and the usual rate are restored, so that the velocity of 500 can be cleared only by
    // the touch itself and not by the settings of the last case.
    view.set_inertia(true);
    view.set_decelerationRate(0.135f);
    view.set_velocity(Vector2(0, 500));
    view.OnInitializePotentialDrag(*Pointer(Vector2(200, 300)));
    EXPECT_EQ(view.get_velocity(), Vector2(0, 0)) << "a touch stops a gliding list";
}

TEST_F(ScrollRectTest, AOneAxisViewTakesTheWheelOfTheOtherAxis)
{
    ScrollRect& view = MakeView(400, 1000);
    view.set_verticalNormalizedPosition(0.5f);
    view.set_scrollSensitivity(2.0f);
    const float start = ContentY();
    auto data = Pointer(Vector2(200, 300));
    // The horizontal wheel is used because this view does not scroll sideways: 3 * 2 = 6. It keeps
    // its sign, whereas a positive vertical wheel moves the content down.
    data->scrollDelta = Vector2(3, 0);
    view.OnScroll(*data);
    EXPECT_NEAR(ContentY() - start, 6.0f, 1e-4f);
    // One NaN component discards the whole event, including the valid 1 on the vertical axis.
    data->scrollDelta = Vector2(std::nanf(""), 1);
    view.OnScroll(*data);
    EXPECT_NEAR(ContentY() - start, 6.0f, 1e-4f) << "a NaN wheel is ignored";
}

TEST_F(ScrollRectTest, TheScrollbarShowsTheVisibleShareAndShrinksWhileDisplaced)
{
    ScrollRect& view = MakeView(400, 1000, "  Bar: Scrollbar size=20x400\n    Handle: Image size=0.0x0\n");
    Scrollbar& bar = Get<Scrollbar>("Bar");
    bar.set_handleRect(Rect("Handle"));
    bar.set_direction(Scrollbar::BottomToTop);
    view.set_verticalScrollbar(&bar);
    Frame();
    // The handle's share is view height over content height, 400 / 1000 = 0.4.
    EXPECT_FLOAT_EQ(bar.get_size(), 0.4f);
    EXPECT_FLOAT_EQ(bar.get_value(), 1.0f);
    auto data = Pointer(Vector2(200, 300));
    // The drag is begun so that the step below does not spring the content back before the bar is
    // read.
    view.OnBeginDrag(*data);
    Rect("Content").set_anchoredPosition(Vector2(0, -100));
    Steps(view, 60, 1);
    // The 100 units of empty space above the content are taken off the visible part: (400 - 100) /
    // 1000 = 0.3.
    EXPECT_NEAR(bar.get_size(), 0.3f, 1e-5f) << "100 beyond the top";
    view.OnEndDrag(*data);
    Steps(view, 60, 120);
    EXPECT_NEAR(bar.get_size(), 0.4f, 1e-4f);

    // The bar moves the content; a replaced bar no longer does.
    bar.set_value(0.0f);
    EXPECT_NEAR(ContentY(), 600.0f, 1e-3f);
    Build("Other: Scrollbar size=20x400\n");
    view.set_verticalScrollbar(&Get<Scrollbar>("Other"));
    // The old bar's value really changes here, from 0 to 1, so content that stays at 600 proves
    // that its listener was removed with the replacement.
    bar.set_value(1.0f);
    EXPECT_NEAR(ContentY(), 600.0f, 1e-3f);
    Get<Scrollbar>("Other").set_value(1.0f);
    EXPECT_NEAR(ContentY(), 0.0f, 1e-3f);

    // With a height of 0 there is no share to divide out; the bar must come out full instead of
    // holding an infinite or NaN size.
    Rect("Content").set_sizeDelta(Vector2(400, 0));
    Steps(view, 60, 1);
    EXPECT_EQ(Get<Scrollbar>("Other").get_size(), 1.0f) << "content 0 high";
}

TEST_F(ScrollRectTest, HiddenScrollbarsFollowTheNeedAndTheExpandingModeGivesTheViewTheirRoom)
{
    // View and both bars are direct children of Scroll, which the expanding mode needs. The size
    // 0.0 of each bar is along the axis its anchors stretch below.
    Build("Canvas: Canvas\n  Scroll: ScrollRect size=400x400\n    View: size=400x400\n      Content: size=1000x1000\n"
          "    H: Scrollbar size=0.0x20\n    V: Scrollbar size=30x0.0\n");
    // The horizontal bar along the bottom, the vertical one along the right.
    ScrollRect& scroll = Get<ScrollRect>("Scroll");
    scroll.set_viewport(Rect("View"));
    scroll.set_content(Rect("Content"));
    Rect("H").set_anchorMin(Vector2(0, 0));
    Rect("H").set_anchorMax(Vector2(1, 0));
    Rect("V").set_anchorMin(Vector2(1, 0));
    Rect("V").set_anchorMax(Vector2(1, 1));
    scroll.set_horizontalScrollbar(&Get<Scrollbar>("H"));
    scroll.set_verticalScrollbar(&Get<Scrollbar>("V"));
    scroll.set_horizontalScrollbarSpacing(2);
    scroll.set_verticalScrollbarSpacing(3);
    scroll.set_horizontalScrollbarVisibility(ScrollRect::HideAndExpandView);
    scroll.set_verticalScrollbarVisibility(ScrollRect::HideAndExpandView);
    Frames(2);
    // The bars are 20 high and 30 wide inside the 400 x 400 scroll view.
    EXPECT_EQ(Rect("View").get_sizeDelta(), Vector2(-33, -22)) << "narrowed by 30 + 3, shortened by 20 + 2";
    EXPECT_EQ(Rect("H").get_sizeDelta().x, -33.0f) << "the horizontal bar leaves room for the vertical one";
    EXPECT_EQ(Rect("V").get_sizeDelta().y, -22.0f);

    Rect("Content").set_sizeDelta(Vector2(100, 100));
    Frames(2);
    EXPECT_FALSE(Object("V").IsSelfActive()) << "not needed: hidden";
    EXPECT_FALSE(Object("H").IsSelfActive());
    EXPECT_EQ(Rect("View").get_sizeDelta(), Vector2(0, 0)) << "the view takes the room back";
    // Only the height exceeds the view now, which shows that each bar is decided by its own axis.
    Rect("Content").set_sizeDelta(Vector2(100, 1000));
    Frames(2);
    EXPECT_TRUE(Object("V").IsSelfActive()) << "needed again";
    EXPECT_FALSE(Object("H").IsSelfActive());
}

TEST_F(ScrollRectTest, TheExpandingModeWithAViewThatIsNotAChildOnlyHides)
{
    // Holder stands between Scroll and View, so View is no direct child and the mode may not
    // resize it.
    Build("Canvas: Canvas\n  Scroll: ScrollRect size=400x400\n    Holder: size=400x400\n      View: size=400x400\n"
          "        Content: size=100x100\n    V: Scrollbar size=30x400\n");
    ScrollRect& scroll = Get<ScrollRect>("Scroll");
    scroll.set_viewport(Rect("View"));
    scroll.set_content(Rect("Content"));
    scroll.set_verticalScrollbar(&Get<Scrollbar>("V"));
    scroll.set_verticalScrollbarVisibility(ScrollRect::HideAndExpandView);
    // A size unlike that of the parents, so that any new layout of the view would show in the
    // checks below.
    Rect("View").set_sizeDelta(Vector2(350, 400));
    Frames(2);
    EXPECT_FALSE(Object("V").IsSelfActive()) << "hidden as when unneeded";
    EXPECT_EQ(Rect("View").get_sizeDelta(), Vector2(350, 400)) << "nothing re-laid out";
    EXPECT_EQ(Rect("View").get_anchorMax(), Vector2(0.5f, 0.5f));
}

TEST_F(ScrollRectTest, AContentThatIsNotARectangleRaisesNamingIt)
{
    ScrollRect& view = MakeView(400, 1000);
    Build("Plain: Image");
    // The field is written directly because the content setter takes a rectangle. An Image is a
    // script object but not a transform, so the cast on use has to fail.
    view.m_Content = ScriptRef<MonoObject>(&Get<OrvaneEngine::UI::Image>("Plain"));
    try
    {
        // Called directly, the exception reaches the test; run by the engine in Frame below, it
        // ends up in the log instead. The log capture therefore has to exist before that frame.
        view.LateUpdate();
        FAIL() << "no exception";
    }
    catch (const System::InvalidCastException& e)
    {
        EXPECT_NE(e.GetMessage().find("Plain"), std::string::npos) << e.GetMessage();
    }
    CapturedLog log;
    Frame();
    EXPECT_TRUE(log.Contains("InvalidCastException")) << "the engine logs it and goes on";
}

// Dragging a long list moves the content only: no child is marked for a new mesh.
struct DirtyCounter
{
    void Count() { ++n; }
    // Summed over all the children, since one counter is bound to every image.
    int n = 0;
};

TEST_F(ScrollRectTest, DraggingAThousandChildContentRepopulatesNoChild)
{
    std::string description = "";
    for (int i = 0; i < 1000; ++i)
        description += "      Item" + std::to_string(i) + ": CanvasRenderer Image size=400x20\n";
    ScrollRect& view = MakeView(400, 20000, description);
    // Lets the first mesh builds finish before the callbacks are registered, so that only changes
    // caused by the drag are counted.
    Frame();
    DirtyCounter counter;
    for (int i = 0; i < 1000; ++i)
        Get<OrvaneEngine::UI::Image>("Item" + std::to_string(i))
            .RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&DirtyCounter::Count>(&counter));
    auto data = Pointer(Vector2(200, 300));
    view.OnBeginDrag(*data);
    for (int step = 1; step <= 5; ++step)
    {
        // The pointer climbs 30 per step to 450, 150 above its start. The content follows one to
        // one, as 150 is well within the 20000 - 400 = 19600 hidden units and no rubber band
        // applies.
        data->position = Vector2(200, 300 + 30.0f * step);
        view.OnDrag(*data);
        Frame();
    }
    view.OnEndDrag(*data);
    EXPECT_NEAR(ContentY(), 150.0f, 1e-3f);
    EXPECT_EQ(counter.n, 0);
}
} // namespace
} // namespace UITesting

// Sliders and scroll bars through real OnGUI calls on the manual repeat clock: where the thumb
// sits, what a press, drag and release return, how a held trough pages and a held arrow
// steps, and when the control lets go of the mouse.
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIRepeatClock.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/SliderHandler.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

namespace OrvaneEngine
{
namespace
{
using std::chrono::milliseconds;
// Event types as Send takes them.
constexpr int kSliderDown = 0, kSliderUp = 1, kSliderDrag = 3, kSliderRepaint = 7;

// A fixed size of 0 leaves that side to the control. A thumb of fixed width 0 is then sized by the
// visible part alone, as in the scroll bar tests below, where 20 of 100 on 110 pixels gives 22.
ScriptRef<GUIStyle> SliderTestStyle(float fixedWidth, float fixedHeight, const char* name = "part")
{
    ScriptRef<GUIStyle> style(new GUIStyle());
    style->set_name(name);
    style->set_fixedWidth(fixedWidth);
    style->set_fixedHeight(fixedHeight);
    return style;
}

// Runs one control at a time and carries its value from call to call as a script's own field
// would. Time moves only when a test advances the repeat clock, so the checks at 249 and 250
// milliseconds are exact.
class GUISliderScriptTest : public IMGUIScriptTesting::IMGUIScriptTest
{
protected:
    void SetUp() override
    {
        IMGUIScriptTest::SetUp();
        GUIRepeatClock::UseManualForTests();
    }
    void TearDown() override
    {
        GUIRepeatClock::ResetForTests();
        IMGUIScriptTest::TearDown();
    }
    // Every OnGUI runs the control on m_Value and keeps what it returned; a later call
    // replaces the control.
    void Run(std::function<float(float)> control)
    {
        // The probe looks up m_Control on each call, so replacing it is enough. A second probe
        // would run the control twice for each event. A control that captures locals by reference
        // must be replaced before they go out of scope and another event is sent.
        m_Control = std::move(control);
        if (m_HasProbe)
            return;
        m_HasProbe = true;
        AddProbe().draw = [this]
        {
            // Cleared first, so that m_Changed speaks for this call alone. The layout pass runs
            // the control too, but the event's own call comes last and its answer is the one kept.
            GUI::set_changed(false);
            m_Value = m_Control(m_Value);
            m_Changed = GUI::get_changed();
        };
    }
    std::function<float(float)> m_Control;
    bool m_HasProbe = false;
    // Sends one event and gives the value the control returned for it. A test may also write
    // m_Value between calls, as a script that moves its own slider would.
    float At(int type, float x, float y = 10.0f)
    {
        Send(type, x, y);
        return m_Value;
    }

    float m_Value = 0.0f;
    bool m_Changed = false;
    ScriptRef<GUIStyle> m_Trough = SliderTestStyle(0, 0, "trough");
    ScriptRef<GUIStyle> m_Thumb = SliderTestStyle(10, 10, "thumb");
};

struct ThumbCase
{
    const char* name;
    bool horizontal;
    float value, size, start, end;
    Rect thumb;
};

TEST_F(GUISliderScriptTest, TheThumbSitsAtTheClampedValueInEitherDirection)
{
    // A 110-pixel trough with a 10-pixel thumb: one pixel per value unit over 0..100.
    const ThumbCase cases[] = {
        {"middle", true, 50, 0, 0, 100, Rect(50, 0, 10, 20)},
        {"reversed range: the thumb runs the other way", true, 25, 0, 100, 0, Rect(75, 0, 10, 20)},
        {"above the range: drawn at the end", true, 150, 0, 0, 100, Rect(100, 0, 10, 20)},
        {"a visible part of 20 widens the thumb", true, 95, 20, 0, 100, Rect(80 * 100.0f / 100.0f, 0, 30, 20)},
        {"reversed with a visible part", true, 30, 20, 100, 0, Rect(50, 0, 30, 20)},
        {"vertical", false, 40, 0, 0, 100, Rect(0, 40, 20, 10)},
        {"vertical reversed", false, 40, 0, 100, 0, Rect(0, 60, 20, 10)},
    };
    // A visible part lowers the highest value to the end less the part: 95 with a part of 20
    // becomes 80, and the thumb is 20 * 1 + 10 = 30 wide. In the reversed case 30 with a part of
    // 20 spans 30..50, and the end nearer the start of the range leads, so the thumb begins at 100
    // - 50 = 50.
    for (const ThumbCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Rect position = c.horizontal ? Rect(0, 0, 110, 20) : Rect(0, 0, 20, 110);
        SliderHandler handler(position, c.value, c.size, c.start, c.end, m_Trough.Get(), m_Thumb.Get(), c.horizontal,
                              1);
        EXPECT_EQ(handler.ThumbRect(), c.thumb);
        // Drawn clamped, but handed back unchanged until someone touches it.
        EXPECT_EQ(handler.Handle(), c.value);
    }
}

TEST_F(GUISliderScriptTest, AGrabbedThumbFollowsTheMouseAndAReversedRangeRunsBackwards)
{
    m_Value = 50;
    bool reversed = false;
    Run(
        [&](float v)
        {
            return reversed ? GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, 100, 0, m_Trough.Get(), m_Thumb.Get())
                            : GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, 0, 100, m_Trough.Get(), m_Thumb.Get());
        });
    // Value 50 puts the thumb at 50..60, so the press at 55 takes hold of it 5 pixels in. That
    // offset is kept while dragging: the mouse at 75 means the thumb at 70.
    EXPECT_EQ(At(kSliderDown, 55), 50.0f);
    EXPECT_FALSE(m_Changed) << "grabbing the thumb changes nothing";
    EXPECT_NE(GUIUtility::get_hotControl(), 0);
    EXPECT_EQ(At(kSliderDrag, 75), 70.0f);
    EXPECT_TRUE(m_Changed);
    EXPECT_EQ(At(kSliderDrag, 500), 100.0f) << "clamped at the end";
    EXPECT_EQ(At(kSliderUp, 500), 100.0f);
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);
    // The release gave up the hot control, so this drag finds no owner and the value stays at 100.
    EXPECT_EQ(At(kSliderDrag, 20), 100.0f) << "a drag after the release is not the slider's";

    // The control reads the flag by reference, so the same probe now runs the range 100 to 0. Ten
    // pixels to the right then take 10 off the value.
    reversed = true;
    m_Value = 50; // the thumb at x 50..60
    At(kSliderDown, 55);
    EXPECT_EQ(At(kSliderDrag, 65), 40.0f) << "moving right lowers a reversed slider";
    At(kSliderUp, 65);
}

TEST_F(GUISliderScriptTest, ATroughClickWithoutPagingJumpsTheThumbUnderTheMouseAndKeepsDragging)
{
    for (bool scrollbar : {false, true})
    {
        SCOPED_TRACE(scrollbar ? "scroll bar of size 0" : "slider");
        m_Value = 10;
        Run(
            [&](float v)
            {
                return scrollbar ? GUI::Scroller(Rect(0, 0, 110, 20), v, 0, 0, 100, m_Trough.Get(), m_Thumb.Get(),
                                                 GUIStyle::get_none(), GUIStyle::get_none(), true)
                                 : GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, 0, 100, m_Trough.Get(), m_Thumb.Get());
            });
        // The thumb is 10 wide, so its centre under 80 puts its left edge, and the value, at 80 -
        // 5 = 75. A scroll bar of size 0 has no page to step by and jumps in the same way.
        EXPECT_EQ(At(kSliderDown, 80), 75.0f) << "the thumb's centre under the mouse";
        EXPECT_TRUE(m_Changed);
        EXPECT_EQ(At(kSliderDrag, 90), 85.0f);
        EXPECT_EQ(At(kSliderDrag, -40), 0.0f);
        // Frees the hot control before the next turn of the loop runs another control.
        At(kSliderUp, 0);
    }
}

TEST_F(GUISliderScriptTest, AThinThumbIsGrabbedWithinTwelvePixelsCentredOnIt)
{
    ScriptRef<GUIStyle> thin = SliderTestStyle(4, 4, "thin");
    // (110 - 4) / 100 pixels a unit: value 50 draws the thumb at 53..57, grabbed over 49..61.
    struct Press
    {
        float x;
        bool grabbed;
    } presses[] = {{49.5f, true}, {60.5f, true}, {48.5f, false}, {61.5f, false}};
    for (const Press& press : presses)
    {
        SCOPED_TRACE(press.x);
        m_Value = 50;
        Run([&](float v) { return GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, 0, 100, m_Trough.Get(), thin.Get()); });
        // A press outside the zone jumps as in a plain trough: 48.5 gives (48.5 - 2) / 1.06 = 43.9
        // and 61.5 gives 56.1. Neither is 50, so the value alone tells a grab from a jump.
        const float after = At(kSliderDown, press.x);
        EXPECT_EQ(m_Changed, !press.grabbed);
        if (press.grabbed)
            EXPECT_EQ(after, 50.0f);
        else
            EXPECT_NE(after, 50.0f);
        At(kSliderUp, press.x);
    }
}

TEST_F(GUISliderScriptTest, AHeldTroughPagesAtOnceThenAfter250AndEvery30MillisecondsUntilTheThumbArrives)
{
    // A scroll bar of 110 pixels over 0..100 showing 20: 1.1 pixels a unit, the thumb 22 wide.
    m_Value = 0;
    ScriptRef<GUIStyle> bare = SliderTestStyle(0, 0, "bare");
    Run(
        [&](float v)
        {
            return GUI::Scroller(Rect(0, 0, 110, 20), v, 20, 0, 100, m_Trough.Get(), bare.Get(), GUIStyle::get_none(),
                                 GUIStyle::get_none(), true);
        });
    // 0.9 * 20 = 18. The thumb then covers 19.8..41.8, still short of the mouse at 100, so the
    // trough stays held.
    EXPECT_EQ(At(kSliderDown, 100), 18.0f) << "one page is 0.9 of the visible part";
    EXPECT_TRUE(m_Changed);
    const int hot = GUIUtility::get_hotControl();
    EXPECT_NE(hot, 0);
    // Repaints do the repeated paging, with no further mouse event needed. This one comes before
    // any time has passed and so changes nothing.
    EXPECT_EQ(At(kSliderRepaint, 100), 18.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(249));
    EXPECT_EQ(At(kSliderRepaint, 100), 18.0f);
    // The clock now stands at exactly 250 milliseconds, when the first repeat falls due. Each
    // later one needs 30 more.
    GUIRepeatClock::AdvanceForTests(milliseconds(1));
    EXPECT_EQ(At(kSliderRepaint, 100), 36.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(29));
    EXPECT_EQ(At(kSliderRepaint, 100), 36.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(1));
    EXPECT_EQ(At(kSliderRepaint, 100), 54.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(30));
    EXPECT_EQ(At(kSliderRepaint, 100), 72.0f) << "the thumb now covers 79.2..101.2";
    // A page is due again, but the mouse at 100 now lies on the thumb, so the control releases the
    // mouse instead of paging past it.
    GUIRepeatClock::AdvanceForTests(milliseconds(30));
    EXPECT_EQ(At(kSliderRepaint, 100), 72.0f);
    EXPECT_EQ(GUIUtility::get_hotControl(), 0) << "the thumb reached the mouse: the trough let go";
    GUIRepeatClock::AdvanceForTests(milliseconds(300));
    EXPECT_EQ(At(kSliderRepaint, 100), 72.0f);
}

TEST_F(GUISliderScriptTest, PagingStopsWhenTheMouseCrossesToTheOtherSideOfTheThumb)
{
    m_Value = 40; // thumb at 44..66
    ScriptRef<GUIStyle> bare = SliderTestStyle(0, 0, "bare");
    Run(
        [&](float v)
        {
            return GUI::Scroller(Rect(0, 0, 110, 20), v, 20, 0, 100, m_Trough.Get(), bare.Get(), GUIStyle::get_none(),
                                 GUIStyle::get_none(), true);
        });
    // The mouse at 10 lies before the thumb, so the page goes down: 40 - 18 = 22.
    EXPECT_EQ(At(kSliderDown, 10), 22.0f) << "paged towards the start";
    GUIRepeatClock::AdvanceForTests(milliseconds(250));
    // A page is due by now, yet paging goes only in the direction of the first press, and the
    // mouse has moved to the far side.
    EXPECT_EQ(At(kSliderRepaint, 100), 22.0f) << "the mouse is past the thumb now (24.2..46.2)";
    GUIRepeatClock::AdvanceForTests(milliseconds(250));
    EXPECT_EQ(At(kSliderRepaint, 100), 22.0f);
    // No time passes before this repaint. The page held back above is still due and is taken as
    // soon as the mouse returns: 22 - 18 = 4.
    EXPECT_EQ(At(kSliderRepaint, 10), 22.0f - 18.0f) << "back on its own side it pages again";
}

TEST_F(GUISliderScriptTest, HeldArrowsStepOnThePressThenAfter250ThenEvery30AndTheReleaseStepsOnlyWhenDue)
{
    // Arrow buttons of 10 pixels at both ends, steps of 10, range 0..100 showing 10.
    ScriptRef<GUIStyle> arrow = SliderTestStyle(10, 10, "arrow");
    ScriptRef<GUIStyle> bare = SliderTestStyle(0, 0, "bare");
    bool reversed = false;
    // The 130 pixels divide into the decrease arrow at 0..10, a trough of 110 and the increase
    // arrow at 120..130. The mouse at 125 therefore holds the increase arrow and at 5 the decrease
    // arrow.
    Run(
        [&](float v)
        {
            return GUI::Scroller(Rect(0, 0, 130, 20), v, 10, reversed ? 100.0f : 0.0f, reversed ? 0.0f : 100.0f,
                                 m_Trough.Get(), bare.Get(), arrow.Get(), arrow.Get(), true);
        });
    m_Value = 50;
    // The press itself returns the old value; its step appears in the repaint that follows.
    EXPECT_EQ(At(kSliderDown, 125), 50.0f);
    EXPECT_EQ(At(kSliderRepaint, 125), 60.0f) << "the first step comes with the press";
    GUIRepeatClock::AdvanceForTests(milliseconds(249));
    EXPECT_EQ(At(kSliderRepaint, 125), 60.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(1));
    EXPECT_EQ(At(kSliderRepaint, 125), 70.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(29));
    EXPECT_EQ(At(kSliderRepaint, 125), 70.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(1));
    EXPECT_EQ(At(kSliderRepaint, 125), 80.0f);
    GUIRepeatClock::AdvanceForTests(milliseconds(10));
    // Only 10 of the 30 milliseconds have passed, so the release adds no step.
    EXPECT_EQ(At(kSliderUp, 125), 80.0f) << "released before the next step was due";
    EXPECT_EQ(GUI::ScrollControlId, 0);

    EXPECT_EQ(At(kSliderDown, 125), 80.0f);
    EXPECT_EQ(At(kSliderRepaint, 125), 90.0f);
    // Each turn waits long enough for a step to be due, so it is the limit of 100 - 10 = 90 that
    // holds the value, not the clock.
    for (int i = 0; i < 5; ++i)
    {
        GUIRepeatClock::AdvanceForTests(milliseconds(250));
        EXPECT_EQ(At(kSliderRepaint, 125), 90.0f) << "never past the end less the visible part";
    }
    GUIRepeatClock::AdvanceForTests(milliseconds(30));
    // Moved off the limit, where a further step could not be seen. From 70 the step on release
    // shows as 80.
    m_Value = 70;
    EXPECT_EQ(At(kSliderUp, 125), 80.0f) << "a release over the button when a step is due steps once more";
    EXPECT_EQ(GUI::ScrollControlId, 0);

    reversed = true;
    m_Value = 50;
    At(kSliderDown, 5);
    EXPECT_EQ(At(kSliderRepaint, 5), 60.0f) << "in a reversed bar the decrease arrow raises the value";
    At(kSliderUp, 5);
    m_Value = 5;
    At(kSliderDown, 5);
    EXPECT_EQ(At(kSliderRepaint, 5), 15.0f);
    // Close enough to the limit that a full step would pass it: 85 + 10 = 95 is cut to 90. The 250
    // milliseconds make that step due.
    m_Value = 85;
    GUIRepeatClock::AdvanceForTests(milliseconds(250));
    EXPECT_EQ(At(kSliderRepaint, 5), 90.0f) << "held between 0 and 90";
    At(kSliderUp, 5);
}

TEST_F(GUISliderScriptTest, AThumbThatFillsTheBarAlwaysAnswersTheSmallerEnd)
{
    ScriptRef<GUIStyle> bare = SliderTestStyle(0, 0, "bare");
    // The visible part equals the whole range, so the only value left is 100 - 100 = 0. The values
    // lie below, inside and above the range, and none of them survives even a plain repaint.
    for (float value : {-30.0f, 0.0f, 40.0f, 100.0f, 250.0f})
        for (bool reversed : {false, true})
        {
            m_Value = value;
            Run(
                [&](float v)
                {
                    return GUI::Scroller(Rect(0, 0, 110, 20), v, 100, reversed ? 100.0f : 0.0f,
                                         reversed ? 0.0f : 100.0f, m_Trough.Get(), bare.Get(), GUIStyle::get_none(),
                                         GUIStyle::get_none(), true);
                });
            EXPECT_EQ(At(kSliderRepaint, 50), 0.0f) << value << (reversed ? " reversed" : "");
            EXPECT_EQ(At(kSliderDown, 50), 0.0f);
            EXPECT_EQ(At(kSliderUp, 50), 0.0f);
        }
}

TEST_F(GUISliderScriptTest, AMouseUpWithAnotherHotControlLeavesItAndInertSlidersIgnoreTheMouse)
{
    m_Value = 50;
    int variant = 0;
    Run(
        [&](float v)
        {
            switch (variant)
            {
            case 0:
                return GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, 0, 100, m_Trough.Get(), m_Thumb.Get());
            case 1:
                return GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, 0, 100, nullptr, m_Thumb.Get());
            default:
                return GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, 30, 30, m_Trough.Get(), m_Thumb.Get());
            }
        });
    // An id the test made up, standing for some other control that holds the mouse.
    GUIUtility::set_hotControl(4242);
    At(kSliderUp, 55);
    EXPECT_EQ(GUIUtility::get_hotControl(), 4242);
    // Freed again, so that the presses below are ignored because the slider is inert and not
    // because the mouse is taken.
    GUIUtility::set_hotControl(0);

    for (int inert : {1, 2})
    {
        SCOPED_TRACE(inert == 1 ? "no trough style" : "empty range");
        variant = inert;
        // On a working slider this press would jump to 75. Here the value comes back untouched,
        // even with the range 30..30, which does not contain 50.
        EXPECT_EQ(At(kSliderDown, 80), 50.0f);
        EXPECT_EQ(GUIUtility::get_hotControl(), 0);
        EXPECT_FALSE(m_Changed);
    }
}
TEST_F(GUISliderScriptTest, NonFiniteNumbersFromAScriptAreClampedOrRefused)
{
    m_Value = std::nanf("");
    float start = 0;
    Run([&](float v)
        { return GUI::HorizontalSlider(Rect(0, 0, 110, 20), v, start, 100, m_Trough.Get(), m_Thumb.Get()); });
    At(kSliderDown, 5); // a NaN value is drawn at the start, where the press grabs the thumb
    EXPECT_NE(GUIUtility::get_hotControl(), 0);
    // The press at 5 holds the thumb, drawn at 0..10, by its middle, so the mouse at 25 means 20.
    // A finite result shows that the NaN has not been carried into the drag.
    EXPECT_EQ(At(kSliderDrag, 25), 20.0f) << "and the drag goes on from there";
    At(kSliderUp, 25);

    CapturedLog log;
    // An infinite end of the range gives no scale to place a thumb on. The control hands the value
    // back, takes no hot control and logs the reason.
    start = std::numeric_limits<float>::infinity();
    m_Value = 30;
    EXPECT_EQ(At(kSliderDown, 50), 30.0f);
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);
    EXPECT_TRUE(log.Contains("not a finite number"));

    // A trough with no room for the thumb: every pixel is no value at all.
    start = 0;
    m_Value = 40;
    // The trough and the thumb are both 10 wide, which leaves (10 - 10) / 100 = 0 pixels a unit,
    // and turning a pixel into a value would divide by that. The checks ask only that no NaN comes
    // out, not for a certain value.
    Run([&](float v) { return GUI::HorizontalSlider(Rect(0, 0, 10, 20), v, 0, 100, m_Trough.Get(), m_Thumb.Get()); });
    const float pressed = At(kSliderDown, 5);
    EXPECT_FALSE(std::isnan(pressed));
    EXPECT_FALSE(std::isnan(At(kSliderDrag, 8)));
    At(kSliderUp, 8);
}
} // namespace
} // namespace OrvaneEngine

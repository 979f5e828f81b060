// Toggles and toggle groups, sliders and scrollbars: values, events and their order, the
// anchors that show the value, pointer presses, drags and the click repeat, moves, and the
// refusal of NaN values.
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/ToggleGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
namespace ES = OrvaneEngine::EventSystems;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Navigation;
using OrvaneEngine::UI::Scrollbar;
using OrvaneEngine::UI::Slider;
using OrvaneEngine::UI::Toggle;
using OrvaneEngine::UI::ToggleGroup;

// Records every value event as "<name>:<value>".
struct EventLog
{
    // The target a listener is bound to: it carries the name, since the event passes just the
    // value. Booleans are logged with that name in events, floats without it in values.
    struct Entry
    {
        EventLog* log;
        std::string name;
        void OnBool(bool value) { log->events.push_back(name + ":" + (value ? "true" : "false")); }
        void OnFloat(float value) { log->values.push_back(value); }
    };
    Entry& For(const std::string& name)
    {
        // Held by pointer because listeners are bound to the entry's address, which must stay put
        // when the vector grows.
        entries.push_back(std::make_unique<Entry>(Entry{this, name}));
        return *entries.back();
    }
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<std::string> events;
    std::vector<float> values;
};

class WidgetTest : public UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        // Replaces the host's 800 x 600, putting the centre at (200, 200); the pointer positions
        // in the slider and scrollbar tests are worked out from that.
        SetScreen(400, 400);
    }
    ScriptRef<ES::PointerEventData>
    Pointer(Vector2 position = Vector2(),
            ES::PointerEventData::InputButton button = ES::PointerEventData::InputButton::Left)
    {
        // Made without an event system, which is enough for handlers that do not change the
        // selection.
        auto data = Scripting::New<ES::PointerEventData>(nullptr);
        data->button = button;
        data->position = position;
        return data;
    }
    ScriptRef<ES::AxisEventData> Move(ES::MoveDirection dir)
    {
        auto data = Scripting::New<ES::AxisEventData>(nullptr);
        data->moveDir = dir;
        return data;
    }
    void Listen(Toggle& toggle, const std::string& name)
    {
        toggle.get_onValueChanged()->AddListener(OrvaneAction<bool>::Bind<&EventLog::Entry::OnBool>(&log.For(name)));
    }
    template<class W>
    void ListenValues(W& widget)
    {
        widget.get_onValueChanged()->AddListener(OrvaneAction<float>::Bind<&EventLog::Entry::OnFloat>(&log.For("")));
    }
    // Calls the handler directly, so no raycast or input module takes part.
    void Click(Toggle& toggle) { toggle.OnPointerClick(*Pointer()); }

    EventLog log;
};

// ---- Toggles ----

class ToggleTest : public WidgetTest
{
protected:
    // A group and toggles A, B (and C) in it, A on.
    ToggleGroup& MakeGroup(bool allowSwitchOff, int count = 2)
    {
        std::string d = "Canvas: Canvas\n  G: ToggleGroup\n";
        for (int i = 0; i < count; ++i)
            d += std::string("  ") + char('A' + i) + ": Toggle\n";
        Build(d);
        ToggleGroup& group = Get<ToggleGroup>("G");
        group.set_allowSwitchOff(allowSwitchOff);
        for (int i = 0; i < count; ++i)
            Get<Toggle>(std::string(1, char('A' + i))).set_group(&group);
        // Switched on after joining the group, so the group's rules already apply to it.
        Get<Toggle>("A").set_isOn(true);
        // Listeners are added last, so the setup's own changes are not logged; the all-off test
        // relies on this, as it does not clear the log first.
        for (int i = 0; i < count; ++i)
            Listen(T(i), std::string(1, char('A' + i)));
        return group;
    }
    // Goes through the name map, so after a second MakeGroup it returns the new toggles.
    Toggle& T(int i) { return Get<Toggle>(std::string(1, char('A' + i))); }
};

TEST_F(ToggleTest, ClicksInAGroupRaiseEventsInOrder)
{
    struct Case
    {
        const char* what;
        bool allowSwitchOff;
        int click;
        std::vector<std::string> events;
        std::vector<bool> on;
    };
    // Clicking the one that is on with no switch-off leaves it on, yet still raises "A:true". When
    // B is clicked, the group switches A off before B's own event goes out, hence "A:false" first.
    const std::vector<Case> cases = {
        {"the only one on, no switch-off", false, 0, {"A:true"}, {true, false}},
        {"another one", false, 1, {"A:false", "B:true"}, {false, true}},
        {"the one on, switch-off allowed", true, 0, {"A:false"}, {false, false}},
        {"another one, switch-off allowed", true, 1, {"A:false", "B:true"}, {false, true}},
    };
    for (const Case& c : cases)
    {
        // Builds a new group for each case; the earlier toggles stay alive but belong to their own
        // group.
        MakeGroup(c.allowSwitchOff);
        log.events.clear();
        Click(T(c.click));
        EXPECT_EQ(log.events, c.events) << c.what;
        EXPECT_EQ((std::vector<bool>{T(0).get_isOn(), T(1).get_isOn()}), c.on) << c.what;
    }
}

// B starts off in a group with A on, so an input that got through would log "A:false" and
// "B:true".
TEST_F(ToggleTest, SettingTheSameValueARightClickOrANonInteractableToggleChangeNothing)
{
    MakeGroup(true);
    log.events.clear();
    T(0).set_isOn(true);
    T(1).OnPointerClick(*Pointer(Vector2(), ES::PointerEventData::InputButton::Right));
    // Not interactable from here on, which has to stop both the click and the submit below.
    T(1).set_interactable(false);
    Click(T(1));
    T(1).OnSubmit(*Scripting::New<ES::BaseEventData>(nullptr));
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(T(1).get_isOn());
}

TEST_F(ToggleTest, AllOffKeepsTheSwitchOffRuleAndEnablingDoesNotNotifyTheGroup)
{
    ToggleGroup& group = MakeGroup(false, 3);
    // Switches A off although the group forbids a click to do so, and must leave allowSwitchOff as
    // it was.
    group.SetAllTogglesOff();
    EXPECT_EQ(log.events, (std::vector<std::string>{"A:false"}));
    EXPECT_FALSE(group.get_allowSwitchOff());
    EXPECT_FALSE(group.AnyTogglesOn());

    T(0).set_isOn(true);
    OrvaneEngine::BehaviourRef(&T(1)).set_enabled(false);
    // Written to the field and not through set_isOn, so no event is raised and the group does not
    // learn of it.
    T(1).m_IsOn = true;
    log.events.clear();
    OrvaneEngine::BehaviourRef(&T(1)).set_enabled(true);
    EXPECT_TRUE(T(0).get_isOn()) << "the group is not told on enable";
    // A and B are now on together, a state the group keeps until one of its toggles reports a
    // change.
    EXPECT_EQ(group.ActiveToggles().size(), 2u);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ToggleTest, ANonMemberIsRefusedNamingToggleAndGroup)
{
    ToggleGroup& group = MakeGroup(false);
    // Added beside the existing hierarchy and given no group, so it is not a member of G.
    Build("Stray: Toggle");
    try
    {
        // The exception must come before a member is switched off, which the check on A after the
        // catch confirms.
        group.NotifyToggleOn(&Get<Toggle>("Stray"));
        FAIL() << "no exception";
    }
    catch (const System::ArgumentException& e)
    {
        EXPECT_NE(e.GetMessage().find("Stray"), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("G"), std::string::npos) << e.GetMessage();
    }
    EXPECT_TRUE(T(0).get_isOn()) << "nothing changed";
}

// A listener that disables and removes members while the group switches them off.
struct Saboteur
{
    // Disabling a toggle takes it out of its group, so this shrinks the member list while the
    // group is still walking it.
    void OnBool(bool)
    {
        for (Toggle* t : victims)
            OrvaneEngine::BehaviourRef(t).set_enabled(false);
        ++calls;
    }
    std::vector<Toggle*> victims;
    int calls = 0;
};

// A and B are on when C is switched on, so the group starts switching the others off. A's listener
// then disables B and C in the middle of that walk, which must neither fail nor reach A twice; A
// alone remains a member.
TEST_F(ToggleTest, ListenersMayRemoveMembersWhileTheGroupSwitchesThemOff)
{
    ToggleGroup& group = MakeGroup(true, 3);
    T(1).m_IsOn = true; // on without telling the group
    Saboteur saboteur{{&T(1), &T(2)}};
    T(0).get_onValueChanged()->AddListener(OrvaneAction<bool>::Bind<&Saboteur::OnBool>(&saboteur));
    T(2).set_isOn(true);
    EXPECT_EQ(saboteur.calls, 1);
    EXPECT_EQ(group.TogglesForTests().size(), 1u) << "B and C left the group";
    EXPECT_FALSE(T(0).get_isOn());
}

TEST_F(ToggleTest, MovingToAnotherGroupSwitchesItsOtherMembersOff)
{
    MakeGroup(false);
    Build("Canvas2: Canvas\n  H: ToggleGroup\n  X: Toggle\n");
    ToggleGroup& other = Get<ToggleGroup>("H");
    Get<Toggle>("X").set_group(&other);
    Get<Toggle>("X").set_isOn(true);
    // A joins while it is on, so H switches X off and A wins. This differs from enabling a toggle,
    // which does not tell the group.
    T(0).set_group(&other);
    EXPECT_FALSE(Get<Toggle>("X").get_isOn());
    EXPECT_TRUE(T(0).get_isOn());
    EXPECT_EQ(other.TogglesForTests().size(), 2u);
    // Only B is left in the old group.
    EXPECT_EQ(Get<ToggleGroup>("G").TogglesForTests().size(), 1u);
}

// Without a transition the alpha is checked right after set_isOn, with no frame between; with Fade
// it has to climb over several clock steps or reach 1 after the fade time.
TEST_F(ToggleTest, TheCheckMarkJumpsWithoutATransitionAndFadesWithOne)
{
    Build("Canvas: Canvas\n  A: Toggle\n    Check: CanvasRenderer Image\n");
    Toggle& toggle = Get<Toggle>("A");
    toggle.set_graphic(&Get<Image>("Check"));
    OrvaneEngine::CanvasRenderer& renderer = *Get<Image>("Check").get_canvasRenderer();
    toggle.set_toggleTransition(Toggle::None);
    toggle.set_isOn(true);
    EXPECT_EQ(renderer.GetColor().a, 1.0f);
    toggle.set_isOn(false);
    EXPECT_EQ(renderer.GetColor().a, 0.0f);
    toggle.set_toggleTransition(Toggle::Fade);
    // The fade runs on the real unscaled clock (which the test's frames move by their fixed
    // step), counted from the delta that began at the frame before it: frames until it ends,
    // bounded.
    const double start = m_Time->GetUnscaledTime();
    Frame();
    toggle.set_isOn(true);
    // The bound makes a fade that never finishes fail at the next check instead of hanging the
    // test.
    for (int i = 0; i < 2000 && renderer.GetColor().a < 1.0f; ++i)
        Frame();
    EXPECT_EQ(renderer.GetColor().a, 1.0f);
    // Measured from before the first frame, with a millisecond of slack for rounding.
    EXPECT_GE(m_Time->GetUnscaledTime() - start, 0.1 - 1e-3) << "over 0.1 s";
}

// ---- Sliders ----

class SliderTest : public WidgetTest
{
protected:
    // A 200 x 20 slider in the middle of the screen (100..300 x 190..210) with a fill area and
    // a handle area that span it, the fill and the handle of width 0 and 20.
    Slider& MakeSlider()
    {
        // The handle's anchors meet along the slider and span it across, so a size delta of 20x0
        // makes it 20 wide and as tall as its area. The fill takes its whole size from its
        // anchors.
        Build("Canvas: Canvas\n  S: Slider size=200x20\n    FillArea: size=200x20\n      Fill: CanvasRenderer Image "
              "size=0.0x0\n    HandleArea: size=200x20\n      Handle: CanvasRenderer Image size=20x0\n");
        Slider& slider = Get<Slider>("S");
        slider.set_fillRect(Rect("Fill"));
        slider.set_handleRect(Rect("Handle"));
        // Added after the rects are set, so just the changes a test makes are recorded.
        ListenValues(slider);
        return slider;
    }
};

TEST_F(SliderTest, ValuesClampRoundAndRaiseOnlyOnAChange)
{
    Slider& slider = MakeSlider();
    struct Step
    {
        const char* what;
        std::function<void()> change;
        float value;
        std::vector<float> events;
    };
    // The steps share one slider and depend on their order: each starts from the value the one
    // before left. 3.4 rounds to 3 when whole numbers are turned on, and raising the minimum to 5
    // pushes 4 up to 5; both raise an event although set_value was not called. NaN is refused,
    // while infinity is clamped to the maximum of 10.
    const std::vector<Step> steps = {
        {"1.5", [&] { slider.set_value(1.5f); }, 1.0f, {1.0f}},
        {"1 again", [&] { slider.set_value(1.0f); }, 1.0f, {}},
        {"range 0..10", [&] { slider.set_maxValue(10.0f); }, 1.0f, {}},
        {"3.4", [&] { slider.set_value(3.4f); }, 3.4f, {3.4f}},
        {"whole numbers", [&] { slider.set_wholeNumbers(true); }, 3.0f, {3.0f}},
        {"3.6", [&] { slider.set_value(3.6f); }, 4.0f, {4.0f}},
        {"minimum above the value", [&] { slider.set_minValue(5.0f); }, 5.0f, {5.0f}},
        {"NaN", [&] { slider.set_value(std::nanf("")); }, 5.0f, {}},
        {"NaN maximum", [&] { slider.set_maxValue(std::nanf("")); }, 5.0f, {}},
        {"infinity", [&] { slider.set_value(std::numeric_limits<float>::infinity()); }, 10.0f, {10.0f}},
    };
    // Covers both NaN steps, which together may log a single warning.
    CapturedLog captured;
    for (const Step& s : steps)
    {
        log.values.clear();
        s.change();
        EXPECT_EQ(slider.get_value(), s.value) << s.what;
        EXPECT_EQ(log.values, s.events) << s.what;
    }
    // Whole numbers make the step 1; the plain 0..1 slider in the move test steps by 0.1.
    EXPECT_EQ(slider.get_stepSize(), 1.0f);
    EXPECT_EQ(captured.Count("NaN"), 1u) << "warned once";
}

TEST_F(SliderTest, TheFillAndHandleAnchorsShowTheValueInEachDirection)
{
    Slider& slider = MakeSlider();
    struct Case
    {
        int direction;
        float value;
        Vector2 fillMin, fillMax, handleMin, handleMax;
    };
    // The reversed directions measure from the far end: RightToLeft at 0.25 fills 0.75 to 1 and
    // puts the handle at 1 - 0.25 = 0.75. The handle's two anchors meet along the slider's axis
    // and span 0 to 1 across it.
    const Case cases[] = {
        {Slider::LeftToRight, 0.25f, {0, 0}, {0.25f, 1}, {0.25f, 0}, {0.25f, 1}},
        {Slider::RightToLeft, 0.25f, {0.75f, 0}, {1, 1}, {0.75f, 0}, {0.75f, 1}},
        {Slider::BottomToTop, 0.5f, {0, 0}, {1, 0.5f}, {0, 0.5f}, {1, 0.5f}},
        {Slider::TopToBottom, 0.5f, {0, 0.5f}, {1, 1}, {0, 0.5f}, {1, 0.5f}},
    };
    for (const Case& c : cases)
    {
        slider.set_direction(c.direction);
        slider.set_value(c.value);
        const std::string what = "direction " + std::to_string(c.direction);
        EXPECT_EQ(Rect("Fill").get_anchorMin(), c.fillMin) << what;
        EXPECT_EQ(Rect("Fill").get_anchorMax(), c.fillMax) << what;
        EXPECT_EQ(Rect("Handle").get_anchorMin(), c.handleMin) << what;
        EXPECT_EQ(Rect("Handle").get_anchorMax(), c.handleMax) << what;
    }
    Image& fill = Get<Image>("Fill");
    // A filled image draws its part through fillAmount, so narrowing the anchors too would shrink
    // it twice.
    fill.set_type(Image::Fill);
    slider.set_direction(Slider::LeftToRight);
    // The last case left 0.5, so this is a real change and updates the fill.
    slider.set_value(0.6f);
    EXPECT_FLOAT_EQ(fill.get_fillAmount(), 0.6f);
    EXPECT_EQ(Rect("Fill").get_anchorMax(), Vector2(1, 1)) << "a filled image keeps full anchors";
}

TEST_F(SliderTest, MovesAlongTheAxisStepTheValueAndReverseWithTheDirection)
{
    Slider& slider = MakeSlider();
    struct Case
    {
        int direction;
        float start;
        ES::MoveDirection move;
        float value;
    };
    // The second case starts at the minimum, so the step is clamped away and no event follows. In
    // the last one Up is across a horizontal slider, so it leaves the value alone.
    const Case cases[] = {
        {Slider::LeftToRight, 0.5f, ES::MoveDirection::Right, 0.6f},
        {Slider::LeftToRight, 0.0f, ES::MoveDirection::Left, 0.0f},
        {Slider::RightToLeft, 0.5f, ES::MoveDirection::Right, 0.4f},
        {Slider::BottomToTop, 0.5f, ES::MoveDirection::Up, 0.6f},
        {Slider::TopToBottom, 0.5f, ES::MoveDirection::Up, 0.4f},
        {Slider::LeftToRight, 0.5f, ES::MoveDirection::Up, 0.5f},
    };
    for (const Case& c : cases)
    {
        slider.set_direction(c.direction);
        // Set before the log is cleared, so the event of reaching the start value is not counted.
        slider.set_value(c.start);
        log.values.clear();
        slider.OnMove(*Move(c.move));
        EXPECT_FLOAT_EQ(slider.get_value(), c.value) << c.direction << " " << int(c.move);
        // One event when the move changed the value, none when it did not; both numbers come from
        // the same literals, so comparing them exactly works.
        EXPECT_EQ(log.values.size(), c.value == c.start ? 0u : 1u);
    }
}

TEST_F(SliderTest, PressingTheHandleKeepsTheValueAndDraggingKeepsTheGrabPoint)
{
    Slider& slider = MakeSlider();
    slider.set_value(0.5f);
    // Lets the canvas take the 400 x 400 screen, without which the pointer positions below would
    // not match the slider.
    Frame();
    // The handle sits at x = 200 (190..210); grabbed 4 units right of its centre.
    auto press = Pointer(Vector2(204, 200));
    slider.OnPointerDown(*press);
    EXPECT_EQ(slider.get_value(), 0.5f);
    // 204 minus the handle's centre at 200.
    EXPECT_FLOAT_EQ(slider.OffsetForTests().x, 4.0f);
    press->position = Vector2(254, 200);
    slider.OnDrag(*press);
    // The grab offset is taken off first: (254 - 4 - 100) / 200 = 0.75.
    EXPECT_FLOAT_EQ(slider.get_value(), 0.75f) << "the grab point stays under the pointer";

    auto beside = Pointer(Vector2(150, 200));
    slider.OnPointerDown(*beside);
    // The handle is now around x = 250, so 150 misses it and no offset applies: (150 - 100) / 200
    // = 0.25.
    EXPECT_FLOAT_EQ(slider.get_value(), 0.25f) << "a press beside the handle jumps there";
    // A left press here would give (280 - 100) / 200 = 0.9, so an unchanged 0.25 shows that the
    // right button is ignored.
    slider.OnPointerDown(*Pointer(Vector2(280, 200), ES::PointerEventData::InputButton::Right));
    EXPECT_FLOAT_EQ(slider.get_value(), 0.25f);
}

TEST_F(SliderTest, ADestroyedHandleAreaIsStillChosenForDragsAndIgnoresThem)
{
    Slider& slider = MakeSlider();
    Frame();
    OrvaneEngine::ObjectRefBase::DestroyImmediate(ES::HandleOf(&Object("HandleArea")));
    // Measured against the fill area, this drag would give (250 - 100) / 200 = 0.75.
    slider.OnDrag(*Pointer(Vector2(250, 200)));
    EXPECT_EQ(slider.get_value(), 0.0f) << "the fill area is not used instead";
}

TEST_F(SliderTest, SetDirectionFlipsTheLayoutAxesOrMirrorsIt)
{
    Slider& slider = MakeSlider();
    Rect("S").set_pivot(Vector2(0.25f, 0.5f));
    slider.SetDirection(Slider::RightToLeft, true);
    // Same axis, opposite direction: the pivot becomes 1 - 0.25 and the size stays.
    EXPECT_FLOAT_EQ(Rect("S").get_pivot().x, 0.75f) << "mirrored on x";
    EXPECT_EQ(Rect("S").get_sizeDelta(), Vector2(200, 20));
    // Goes from a horizontal to a vertical direction, so width and height change places.
    slider.SetDirection(Slider::TopToBottom, true);
    EXPECT_EQ(Rect("S").get_sizeDelta(), Vector2(20, 200)) << "axes swapped";
    slider.SetDirection(Slider::BottomToTop, false);
    EXPECT_EQ(Rect("S").get_sizeDelta(), Vector2(20, 200)) << "the layout is left alone";
}

// ---- Scrollbars ----

class ScrollbarTest : public WidgetTest
{
protected:
    // A 200 x 20 scrollbar in the middle of the screen (100..300 x 190..210); its handle spans
    // its anchors.
    Scrollbar& MakeScrollbar(int direction = Scrollbar::LeftToRight)
    {
        // With a zero size delta the handle's rectangle is exactly what its anchors span, so its
        // edges can be worked out from value and size.
        Build("Canvas: Canvas\n  Bar: Scrollbar size=200x20\n    Handle: CanvasRenderer Image size=0.0x0\n");
        Scrollbar& bar = Get<Scrollbar>("Bar");
        bar.set_direction(direction);
        bar.set_handleRect(Rect("Handle"));
        ListenValues(bar);
        return bar;
    }
};

TEST_F(ScrollbarTest, ValuesClampAndStepsReportTheSteppedValue)
{
    Scrollbar& bar = MakeScrollbar();
    struct Step
    {
        const char* what;
        std::function<void()> change;
        float stored, value;
        std::vector<float> events;
    };
    // The stored value and the reported one part once there are steps: five steps allow 0, 0.25,
    // 0.5, 0.75 and 1, so 0.3 is stored as it is but read and raised as 0.25. The steps run in
    // order on one bar, so NaN is tried against that 0.3 and must leave it.
    const std::vector<Step> steps = {
        {"1.2", [&] { bar.set_value(1.2f); }, 1.0f, 1.0f, {1.0f}},
        {"1 again", [&] { bar.set_value(1.0f); }, 1.0f, 1.0f, {}},
        {"five steps", [&] { bar.set_numberOfSteps(5); }, 1.0f, 1.0f, {}},
        {"0.3", [&] { bar.set_value(0.3f); }, 0.3f, 0.25f, {0.25f}},
        {"NaN", [&] { bar.set_value(std::nanf("")); }, 0.3f, 0.25f, {}},
        {"minus infinity", [&] { bar.set_value(-std::numeric_limits<float>::infinity()); }, 0.0f, 0.0f, {0.0f}},
    };
    for (const Step& s : steps)
    {
        log.values.clear();
        s.change();
        EXPECT_FLOAT_EQ(bar.StoredValueForTests(), s.stored) << s.what;
        EXPECT_FLOAT_EQ(bar.get_value(), s.value) << s.what;
        EXPECT_EQ(log.values, s.events) << s.what;
    }
    // Five positions have four gaps between them: 1 / (5 - 1).
    EXPECT_EQ(bar.get_stepSize(), 0.25f);
    // Neither count leaves a gap to divide by, so the step falls back to 0.1.
    for (int steps : {0, 1})
    {
        bar.set_numberOfSteps(steps);
        EXPECT_FLOAT_EQ(bar.get_stepSize(), 0.1f) << steps;
    }
    bar.set_size(1.5f);
    EXPECT_EQ(bar.get_size(), 1.0f);
    // Tried while the size is 1, so the check shows that the earlier size is kept.
    bar.set_size(std::nanf(""));
    EXPECT_EQ(bar.get_size(), 1.0f) << "NaN size ignored";
}

TEST_F(ScrollbarTest, TheHandleSpansTheSizeAtTheValueOfTheFreeSpace)
{
    Scrollbar& bar = MakeScrollbar();
    struct Case
    {
        int direction;
        float value;
        float min, max;
    };
    // The handle is 0.2 long, which leaves 0.8 to move in: at 0.5 it starts at 0.5 * 0.8 = 0.4 and
    // ends at 0.6. RightToLeft mirrors this, so value 0 lies at 0.8 to 1.
    const Case cases[] = {
        {Scrollbar::LeftToRight, 0.0f, 0.0f, 0.2f},
        {Scrollbar::LeftToRight, 1.0f, 0.8f, 1.0f},
        {Scrollbar::RightToLeft, 0.0f, 0.8f, 1.0f},
        {Scrollbar::BottomToTop, 0.5f, 0.4f, 0.6f},
    };
    for (const Case& c : cases)
    {
        bar.set_direction(c.direction);
        bar.set_value(c.value);
        // Picks the axis to check, 1 for y; it relies on the vertical directions being numbered
        // from BottomToTop upwards.
        const int a = c.direction >= Scrollbar::BottomToTop ? 1 : 0;
        const Vector2 min = Rect("Handle").get_anchorMin(), max = Rect("Handle").get_anchorMax();
        EXPECT_FLOAT_EQ(a == 0 ? min.x : min.y, c.min) << c.direction << " at " << c.value;
        EXPECT_FLOAT_EQ(a == 0 ? max.x : max.y, c.max) << c.direction << " at " << c.value;
        // Across the bar the handle spans the full width, whatever the value.
        EXPECT_FLOAT_EQ(a == 0 ? min.y : min.x, 0.0f);
        EXPECT_FLOAT_EQ(a == 0 ? max.y : max.x, 1.0f);
    }
}

TEST_F(ScrollbarTest, HoldingBesideTheHandleStepsItOnceAFrameUntilItCoversThePointerOrEnds)
{
    struct Case
    {
        int direction;
        Vector2 pointer;
        std::vector<float> values; // after the press, then after each frame
    };
    // A pass moves the value by the handle's size, 0.2. In the first case the handle's left edge
    // is at 100 + 160 * value: at 0.6 it covers 196..236 and misses 250, at 0.8 it covers 228..268
    // and the steps stop. In the second, 305 lies past the bar's end at 300, so the handle does
    // not get to cover it and the value runs on to 1.
    const Case cases[] = {
        {Scrollbar::LeftToRight, Vector2(250, 200), {0.2f, 0.4f, 0.6f, 0.8f, 0.8f, 0.8f}},
        {Scrollbar::RightToLeft, Vector2(305, 200), {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        Scrollbar& bar = MakeScrollbar(c.direction);
        // Puts the bar in its place on the screen before the press is measured against it.
        Frame();
        auto press = Pointer(c.pointer);
        bar.OnPointerDown(*press);
        // The press itself makes the first step, so 0.2 is read before a frame has passed.
        std::vector<float> seen = {bar.get_value()};
        for (size_t i = 1; i < c.values.size(); ++i)
        {
            Frame();
            seen.push_back(bar.get_value());
        }
        ASSERT_EQ(seen.size(), c.values.size());
        // Compared with a tolerance because adding 0.2 repeatedly gathers rounding error.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.values[i], 1e-5f) << "direction " << c.direction << " pass " << i;
        // Starts after the passes, so it counts what is logged from the release onwards.
        CapturedLog captured;
        bar.OnPointerUp(*press);
        // The repeat runs with the frames, so it needs some after the release to notice it and
        // end.
        Frames(2);
        EXPECT_FALSE(bar.IsRepeatingForTests());
        EXPECT_EQ(captured.Count("Exception"), 0u) << "the routine stopped itself cleanly";
        const float held = bar.get_value();
        Frame();
        EXPECT_EQ(bar.get_value(), held) << "no pass after the release";
    }
}

TEST_F(ScrollbarTest, ADragKeepsTheGrabPointAndADragStartEndsTheRepeat)
{
    Scrollbar& bar = MakeScrollbar();
    Frame();
    // At value 0 the handle spans 100..140; grabbed 10 right of its centre.
    auto data = Pointer(Vector2(130, 200));
    // The pointer is on the handle, so the press leaves the value at 0 and just fixes the grab
    // point.
    bar.OnPointerDown(*data);
    // The drag must end the repeat at once, without a frame between, or both would move the value.
    bar.OnBeginDrag(*data);
    EXPECT_FALSE(bar.IsRepeatingForTests());
    // Less the 10 of the grab point the handle's centre goes to 200, and its left edge from 100 to
    // 180.
    data->position = Vector2(210, 200);
    bar.OnDrag(*data);
    // The handle's left edge moved 80 of the 160 free units.
    EXPECT_FLOAT_EQ(bar.get_value(), 0.5f);
}

TEST_F(ScrollbarTest, MovesStepOrNavigateByTheNavigationMode)
{
    Scrollbar& bar = MakeScrollbar();
    // A separate root, there to be the target of the explicit navigation below.
    Build("Next: Button");
    bar.set_value(0.5f);
    // Nothing lies to the left to navigate to yet, so the move steps the value by 0.1.
    bar.OnMove(*Move(ES::MoveDirection::Left));
    EXPECT_FLOAT_EQ(bar.get_value(), 0.4f);
    Navigation nav;
    nav.mode = Navigation::Explicit;
    // With a target on the left, the same move now selects it and must leave the value at 0.4.
    nav.selectOnLeft = &Get<OrvaneEngine::UI::Button>("Next");
    bar.set_navigation(nav);
    Build("Sys: EventSystem");
    ES::EventSystem& system = Get<ES::EventSystem>("Sys");
    // Navigating changes the selection through the event's event system, so the Move helper, which
    // passes none, will not do here.
    auto move = Scripting::New<ES::AxisEventData>(&system);
    move->moveDir = ES::MoveDirection::Left;
    bar.OnMove(*move);
    EXPECT_FLOAT_EQ(bar.get_value(), 0.4f);
    EXPECT_TRUE(system.get_currentSelectedGameObject() == ES::HandleOf(&Object("Next"))) << "navigated";
}
} // namespace
} // namespace UITesting

// The immediate-mode GUI's state: control ids stable across passes, tab bookkeeping and focus
// cycling, named controls, the display-index stack, and what each control sees of an event.
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/NamedKeyControlList.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives the GUI state of display 0 through simulated events and checks the ids, focus, names and
// event types that come back. Most tests set the current event's type, open an object with
// BeginOnGUI, ask for control ids in order and close it with EndOnGUI. The ids live in the object
// and so survive from one pass to the next, while keyboard focus, names and the hot control live
// in the state. Because that state is global, the fixture tears it down before and after each
// test.
constexpr int kKeyDown = 4, kKeyUp = 5, kScrollWheel = 6, kRepaint = 7, kLayout = 8;

class GUIStateTest : public ::testing::Test
{
protected:
    // Cleaning up before initialising means a test doesn't depend on what ran earlier in the same
    // process.
    void SetUp() override
    {
        CleanupGlobalGUIState();
        InitGUIState(0);
    }
    void TearDown() override { CleanupGlobalGUIState(); }

    GUIState& State() { return GetSpecificGUIState(0); }
    void SetType(int type) { State().GetCurrentEvent().type = type; }
    // One OnGUI call of the object: the controls' hints in order, all focusable.
    std::vector<int> Pass(ObjectGUIState& object, const std::vector<int>& hints, int type,
                          FocusType focus = kFocusTypeKeyboard)
    {
        // The type has to be in place before any id is asked for, because GetControlID depends on
        // it: a used event yields -1 instead of an id.
        SetType(type);
        State().BeginOnGUI(object);
        std::vector<int> ids;
        for (int hint : hints)
            ids.push_back(State().GetControlID(hint, focus));
        State().EndOnGUI();
        return ids;
    }
};
} // namespace

TEST_F(GUIStateTest, IdsAskedInTheSameOrderAreEqualAcrossPassesAndOutsideOnGUIArePermanent)
{
    ObjectGUIState object;
    const std::vector<int> layout = Pass(object, {10, 20, 10}, kLayout);
    EXPECT_EQ(Pass(object, {10, 20, 10}, InputEvent::kMouseDown), layout);
    EXPECT_EQ(Pass(object, {10, 20, 10}, kRepaint), layout);
    EXPECT_EQ(layout[0] + 1, layout[1]);

    // A skipped control is passed over; asking out of order makes a new id.
    const std::vector<int> skipped = Pass(object, {10, 10}, kRepaint);
    // The search for a hint resumes after the previous match. The first 10 takes entry 0; the
    // second passes over the 20 at entry 1 and takes entry 2, so a control that vanishes for one
    // pass doesn't shift the ids of those after it.
    EXPECT_EQ(skipped[0], layout[0]);
    EXPECT_EQ(skipped[1], layout[2]);
    // Here 20 matches entry 1 and the first 10 matches entry 2, which leaves nothing to search for
    // the last 10. The search doesn't wrap round to entry 0, so that control gets a fresh, higher
    // id.
    const std::vector<int> swapped = Pass(object, {20, 10, 10}, kRepaint);
    EXPECT_EQ(swapped[0], layout[1]);
    EXPECT_EQ(swapped[1], layout[2]);
    EXPECT_GT(swapped[2], layout[2]) << "the second-asked 10 after 20 finds no later entry";

    const int a = State().GetControlID(5, kFocusTypePassive);
    const int b = State().GetControlID(5, kFocusTypePassive);
    EXPECT_EQ(b, a + 1) << "outside OnGUI every request draws from the shared counter";

    ObjectGUIState other;
    SetType(InputEvent::kUsed);
    State().BeginOnGUI(other);
    EXPECT_EQ(State().GetControlID(1, kFocusTypeKeyboard), -1) << "a used event gives no id";
    State().EndOnGUI();
    // The refused request leaves no entry behind either, so a used event can't disturb the
    // matching of later passes.
    EXPECT_TRUE(other.m_IDs.empty());
}

TEST_F(GUIStateTest, BeginOnGUIResetsThePerCallStateAndCountsTheDepth)
{
    ObjectGUIState object;
    OnGUIState& call = State().m_OnGUIState;
    // Each field is given a value unlike its default, so that a reset, or the lack of one, shows
    // up below.
    call.m_Enabled = 0;
    call.m_Changed = 1;
    call.m_Color = ColorRGBAf(0, 0, 0, 0);
    call.m_ShowKeyboardControl = 0;
    EXPECT_EQ(call.m_Depth, 0);
    State().BeginOnGUI(object);
    EXPECT_EQ(call.m_Enabled, 1);
    EXPECT_EQ(call.m_Changed, 0);
    EXPECT_EQ(call.m_Depth, 1) << "a script that never sets it has depth 1";
    EXPECT_EQ(call.m_Color.a, 1.0f);
    EXPECT_EQ(call.m_ShowKeyboardControl, 0) << "carried across events, not reset";
    EXPECT_EQ(State().m_OnGUIDepth, 1);
    EXPECT_EQ(State().m_ObjectGUIState, &object);
    // Neither the name nor the tooltip is consumed by a control before the call ends. EndOnGUI has
    // to drop both, or the name would pass to a control of the next object.
    call.SetNameOfNextKeyboardControl("pending");
    call.SetMouseTooltip(UTF16String("tip"));
    State().EndOnGUI();
    EXPECT_EQ(State().m_OnGUIDepth, 0);
    EXPECT_EQ(State().m_ObjectGUIState, nullptr);
    EXPECT_EQ(call.m_NameOfNextKeyboardControl, nullptr);
    EXPECT_EQ(call.m_MouseTooltip, nullptr);
}

TEST_F(GUIStateTest, TabCyclesThroughFocusableControlsAndShiftTabGoesBack)
{
    ObjectGUIState first, second;
    // Two behaviours: 3 controls (the middle one passive), then 2.
    auto keyDownPass = [&]
    {
        SetType(kKeyDown);
        std::vector<int> ids;
        for (ObjectGUIState* object : {&first, &second})
        {
            State().BeginOnGUI(*object);
            const int n = object == &first ? 3 : 2;
            for (int i = 0; i < n; ++i)
                ids.push_back(
                    State().GetControlID(100 + i, object == &first && i == 1 ? kFocusTypePassive : kFocusTypeKeyboard));
            State().EndOnGUI();
        }
        return ids;
    };
    // This first pass allocates the ids. Later passes ask for the same hints in the same order and
    // get the same ids back, which keeps the expected values in the table valid.
    const std::vector<int> ids = keyDownPass(); // first: ids[0], (ids[1] passive), ids[2]; second: ids[3], ids[4]
    // The order of this vector is the tab order between objects: forward from ids[2], the last
    // control of the first list, leads to ids[3] in the second.
    const std::vector<IDList*> lists = {&first, &second};
    struct Case
    {
        int focused;
        bool forward;
        int expected;
    };
    // A focus of 0 means nothing is focused, so forward starts at ids[0] and backward at ids[4].
    // Both ends wrap, and ids[1] is never a result because it is passive: forward from ids[0]
    // gives ids[2].
    const Case cases[] = {
        {0, true, ids[0]},       {ids[0], true, ids[2]},  {ids[2], true, ids[3]},  {ids[3], true, ids[4]},
        {ids[4], true, ids[0]},  {0, false, ids[4]},      {ids[4], false, ids[3]}, {ids[3], false, ids[2]},
        {ids[0], false, ids[4]}, {ids[2], false, ids[0]},
    };
    for (const Case& c : cases)
    {
        State().m_MultiFrameGUIState.m_KeyboardControl = c.focused;
        // The controls are asked again after the focus changes and before the cycle, as they would
        // be while a Tab key event is handled.
        keyDownPass();
        State().CycleKeyboardFocus(lists, c.forward);
        EXPECT_EQ(State().m_MultiFrameGUIState.m_KeyboardControl, c.expected)
            << "from " << c.focused << (c.forward ? " forward" : " backward");
    }

    ObjectGUIState none;
    Pass(none, {1, 2}, kKeyDown, kFocusTypePassive);
    // 77 is an arbitrary non-zero focus, so the 0 expected below can only come from the cycle
    // clearing it.
    State().m_MultiFrameGUIState.m_KeyboardControl = 77;
    State().CycleKeyboardFocus({&none}, true);
    EXPECT_EQ(State().m_MultiFrameGUIState.m_KeyboardControl, 0) << "no focusable control: no focus";
}

TEST_F(GUIStateTest, APendingNameGoesToTheNextFocusableControlAndFocusFollowsNames)
{
    ObjectGUIState object;
    SetType(kRepaint);
    State().BeginOnGUI(object);
    State().m_OnGUIState.SetNameOfNextKeyboardControl("user");
    // A passive control can't take keyboard focus, so it leaves the pending name alone and "user"
    // goes to the field asked for next.
    const int passive = State().GetControlID(1, kFocusTypePassive);
    const int field = State().GetControlID(2, kFocusTypeKeyboard);
    State().m_OnGUIState.SetNameOfNextKeyboardControl("password");
    const int other = State().GetControlID(3, kFocusTypeKeyboard);
    State().EndOnGUI();
    (void)passive;

    State().FocusKeyboardControl("password");
    EXPECT_EQ(State().m_MultiFrameGUIState.m_KeyboardControl, other);
    EXPECT_EQ(State().GetNameOfFocusedControl(), "password");
    State().FocusKeyboardControl("user");
    EXPECT_EQ(State().m_MultiFrameGUIState.m_KeyboardControl, field);
    // An unknown name clears the focus instead of leaving it on the previous control.
    State().FocusKeyboardControl("nobody");
    EXPECT_EQ(State().m_MultiFrameGUIState.m_KeyboardControl, 0);
    EXPECT_EQ(State().GetNameOfFocusedControl(), "");

    // The list is one-to-one in both directions. Naming control 5 "a" removes "b", and giving "a"
    // to control 6 takes it away from 5.
    NamedKeyControlList names;
    names.AddNamedControl("b", 5, -1);
    names.AddNamedControl("a", 5, 2);
    EXPECT_EQ(names.GetControlNamed("b"), nullptr) << "one name per control";
    ASSERT_NE(names.GetControlNamed("a"), nullptr);
    EXPECT_EQ(names.GetControlNamed("a")->windowID, 2);
    names.AddNamedControl("a", 6, -1);
    EXPECT_EQ(names.GetNameOfControl(5), "");
    EXPECT_EQ(names.GetNameOfControl(6), "a");
}

TEST_F(GUIStateTest, TheKeyboardStateCarriesFocusAndNamesBetweenEvents)
{
    GUIKeyboardState saved;
    State().m_MultiFrameGUIState.m_KeyboardControl = 42;
    State().m_MultiFrameGUIState.AddNamedControl("n", 42, -1);
    State().m_OnGUIState.m_ShowKeyboardControl = 0;
    // Saving moves the name list out of the state, which is left with null, so the list has one
    // owner at a time.
    saved.SaveFromGUIState(State());
    EXPECT_EQ(State().m_MultiFrameGUIState.m_NamedKeyControlList, nullptr);
    // Focus and the show flag are overwritten so that the checks after loading can't pass on
    // leftover values.
    State().m_MultiFrameGUIState.m_KeyboardControl = 0;
    State().m_OnGUIState.m_ShowKeyboardControl = 1;
    saved.LoadIntoGUIState(State());
    EXPECT_EQ(State().m_MultiFrameGUIState.m_KeyboardControl, 42);
    EXPECT_EQ(State().m_OnGUIState.m_ShowKeyboardControl, 0);
    EXPECT_EQ(State().GetNameOfFocusedControl(), "n");
    EXPECT_EQ(saved.m_NamedKeyControlList, nullptr) << "the state owns the names now";
}

TEST_F(GUIStateTest, TheDisplayIndexStackRefusesOverflowAndEmptyPopsAndOutOfRangeDisplays)
{
    EXPECT_EQ(GetGUIStateCurrentDisplayIndex(), 0);
    CapturedLog log;
    EXPECT_EQ(GUIStatePopDisplayIndex(), 0);
    EXPECT_TRUE(log.Contains("popped while empty"));
    // The modulo keeps each pushed index within the valid displays while the stack fills to its
    // limit. With 128 slots and 8 displays the last push is 127 % 8 = 7, hence the 7 expected
    // below.
    for (int i = 0; i < kGUIDisplayIndexStackSize; ++i)
        ASSERT_TRUE(GUIStatePushDisplayIndex(i % kMaxGUIDisplays));
    log.Clear();
    EXPECT_FALSE(GUIStatePushDisplayIndex(3)) << "a 129th push";
    EXPECT_TRUE(log.Contains("stack is full"));
    // The refused push of 3 leaves the top unchanged, and GetGUIState follows that top entry.
    EXPECT_EQ(GetGUIStateCurrentDisplayIndex(), (kGUIDisplayIndexStackSize - 1) % kMaxGUIDisplays);
    EXPECT_EQ(&GetGUIState(), &GetSpecificGUIState(7));
    EXPECT_EQ(GetGUIState().m_DisplayIndex, 7);
    ResetGUIStateDisplayIndexStackForTests();
    log.Clear();
    // An out-of-range index is logged and answered with the state of display 0, so the caller
    // still gets a usable reference.
    EXPECT_EQ(&GetSpecificGUIState(8), &GetSpecificGUIState(0));
    EXPECT_TRUE(log.Contains("GUI display index 8 is out of range"));
}

TEST_F(GUIStateTest, ControlsSeeEventsByEnabledClipAndHotControl)
{
    InputEvent event;
    GUIState& state = State();
    struct Case
    {
        const char* name;
        int type;
        bool enabled, insideClip;
        int hot, control, keyboard;
        int expected;
    };
    const int kIgnore = InputEvent::kIgnore;
    // A disabled control sees only repaint and layout, even when it is hot. Outside the clip with
    // no hot control, a press is ignored but a drag passes. Once control 5 is hot, drags and
    // releases outside reach 5 alone, while a key goes to the control with keyboard focus, here 6.
    const Case cases[] = {
        {"disabled repaint", kRepaint, false, true, 0, 1, 0, kRepaint},
        {"disabled layout", kLayout, false, true, 0, 1, 0, kLayout},
        {"disabled mouse down", InputEvent::kMouseDown, false, true, 0, 1, 0, kIgnore},
        {"disabled key", kKeyDown, false, true, 0, 1, 0, kIgnore},
        {"press outside the clip", InputEvent::kMouseDown, true, false, 0, 1, 0, kIgnore},
        {"pointer 16 outside the clip", 16, true, false, 0, 1, 0, kIgnore},
        {"drag outside the clip", InputEvent::kMouseDrag, true, false, 0, 1, 0, InputEvent::kMouseDrag},
        {"press inside", InputEvent::kMouseDown, true, true, 0, 1, 0, InputEvent::kMouseDown},
        {"hot control keeps the drag outside", InputEvent::kMouseDrag, true, false, 5, 5, 0, InputEvent::kMouseDrag},
        {"others lose the drag outside", InputEvent::kMouseDrag, true, false, 5, 6, 0, kIgnore},
        {"hot control's up outside", InputEvent::kMouseUp, true, false, 5, 5, 0, InputEvent::kMouseUp},
        {"key outside for the focused control", kKeyUp, true, false, 5, 6, 6, kKeyUp},
        {"key outside for another", kScrollWheel, true, false, 5, 7, 6, kIgnore},
        {"key inside", kKeyDown, true, true, 5, 7, 6, kKeyDown},
        {"disabled with a hot control", InputEvent::kMouseMove, false, true, 5, 5, 0, kIgnore},
    };
    for (const Case& c : cases)
    {
        // Every input is set again for each row, so no case depends on the one before it.
        event.type = c.type;
        state.m_OnGUIState.m_Enabled = c.enabled ? 1 : 0;
        state.m_ClipState.m_Enabled = c.insideClip ? 1 : 0;
        state.m_EternalGUIState->m_HotControl = c.hot;
        state.m_MultiFrameGUIState.m_KeyboardControl = c.keyboard;
        EXPECT_EQ(IMGUI::GetEventTypeForControl(state, event, c.control), c.expected) << c.name;
    }
    state.m_EternalGUIState->m_HotControl = 0;
}

TEST_F(GUIStateTest, KeyboardRectanglesAreRecordedOutsideLayoutAndAManagedEventIsNotOwned)
{
    ObjectGUIState object;
    SetType(kLayout);
    State().BeginOnGUI(object);
    State().GetControlID(1, kFocusTypeKeyboard, Rectf(1, 2, 3, 4));
    State().EndOnGUI();
    // A layout pass creates the entry but ignores the rectangle passed in, since positions aren't
    // final until layout is done; -1 in every field marks it as not recorded.
    EXPECT_EQ(object.m_IDs[0].rect, Rectf(-1, -1, -1, -1));
    SetType(kRepaint);
    State().BeginOnGUI(object);
    State().GetControlID(1, kFocusTypeKeyboard, Rectf(1, 2, 3, 4));
    State().EndOnGUI();
    // The repaint matches the entry made during layout and fills in its rectangle, so index 0 is
    // still the same control.
    EXPECT_EQ(object.m_IDs[0].rect, Rectf(1, 2, 3, 4));

    InputEvent managed;
    managed.type = kKeyDown;
    State().Internal_SetManagedEvent(&managed);
    EXPECT_FALSE(State().m_OwnsCurrentEvent);
    EXPECT_EQ(State().GetCurrentEvent().type, kKeyDown);
    // Setting the same pointer again while it is already current must leave the event usable, as
    // the state doesn't own it.
    State().Internal_SetManagedEvent(&managed);
    InputEvent copy;
    copy.type = kRepaint;
    // The copy is written through the stored pointer, so the caller's own event changes too.
    State().SetEvent(copy);
    EXPECT_EQ(managed.type, kRepaint) << "the event is copied into the current one";
    // Done here, not left to TearDown, because the event is a local variable that is gone by the
    // time TearDown runs.
    CleanupGUIState(0); // must not free the managed event
}

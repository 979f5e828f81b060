/*
 * Feeds simulated mouse, touch, axis and button input to the input modules one frame at a time and
 * compares the events logged by probe scripts with an expected sequence. Start builds the event
 * system and a raycaster, Over chooses what the raycaster reports, and MouseFrame or TouchFrame
 * sets the input, runs a frame and returns the log. Taking the events also empties the log, so an
 * expectation covers just what happened since the last take. Several tests let a handler destroy
 * objects in the middle of a pass, and then check both the events sent and that the object is
 * gone.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/EventSystems/StandaloneInputModule.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/EventTesting.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using ES::BaseInputModule;
using ES::EventSystem;
using ES::MoveDirection;
using ES::PointerInputModule;
using ES::StandaloneInputModule;
using ES::TouchInputModule;
using OrvaneEngine::Vector2;
using Strings = std::vector<std::string>;

constexpr int kBegan = 0;
constexpr int kMoved = 1;
constexpr int kEnded = 3;

// An event system with one module over a raycaster that reports what the test says is under
// the pointer. The module is active before each test's first frame.
class InputModuleTest : public EventHostTest
{
protected:
    void Start(const char* module = "StandaloneInputModule")
    {
        // The module name becomes part of the build spec, so it must be a script name that the
        // host can create.
        Build(std::string("Sys: EventSystem ") + module);
        Build("Ray: TestRaycaster");
        // The caller picks one module type by name, so each type is looked up and the one that is
        // not there is skipped. Forcing it active means that a test need not supply real activity
        // before its first frame.
        if (auto* standalone = FindScript<StandaloneInputModule>("Sys"))
            standalone->set_forceModuleActive(true);
        if (auto* touch = FindScript<TouchInputModule>("Sys"))
            touch->set_forceModuleActive(true);
        // This frame lets the event system take up the module. Its events are thrown away so that
        // the first list a test compares starts empty.
        InputFrame();
        TakeEvents();
    }
    void Over(const std::string& name)
    {
        auto& ray = Get<TestRaycaster>("Ray");
        // Answers from the previous frame would otherwise stay in the list and keep the old object
        // under the pointer. An empty name adds no hit, which stands for empty space.
        ray.answers.clear();
        if (!name.empty())
            ray.answers.push_back(Hit(Object(name)));
    }
    EventSystem& System() { return Get<EventSystem>("Sys"); }
    // The handle tests false once its object is destroyed, so tests take it beforehand and use it
    // afterwards to check the destruction.
    OrvaneEngine::GameObjectRef Handle(const std::string& name) const { return ES::HandleOf(&Object(name)); }
    // The events of one frame with the pointer over the named object ("" for nothing).
    Strings MouseFrame(const std::string& over, float x, bool press = false, bool release = false, float dt = 0.1f)
    {
        Over(over);
        input.mouse = Vector2(x, 100.0f);
        // Both button flags are written on each call, so a press or release lasts for one
        // MouseFrame and the next call with defaults ends it without a separate reset.
        input.mouseDown[0] = press;
        input.mouseUp[0] = release;
        InputFrame(dt);
        return TakeEvents();
    }
    Strings TouchFrame(const std::string& over, int phase, float x = 100.0f, float dt = 0.1f)
    {
        Over(over);
        input.touches.clear();
        // The id is 7 in each call, so calls in successive frames continue the same touch. The
        // list is cleared on both sides of the frame, which keeps a frame to one touch and leaves
        // none behind for a later mouse frame.
        input.AddTouch(7, x, 100.0f, phase);
        InputFrame(dt);
        input.touches.clear();
        return TakeEvents();
    }
};

// ---- Hover ----

TEST_F(InputModuleTest, HoverEntersAndExitsAlongThePathBetweenTheTwoObjects)
{
    Start();
    EXPECT_FALSE(System().IsPointerOverGameObject()) << "before the mouse was ever sampled";
    Build(R"(
Root: HoverProbe
  Parent: HoverProbe
    Child: HoverProbe
    Sibling: HoverProbe
)");
    struct Step
    {
        const char* over;
        Strings events;
    };
    // Each step starts from the hover state that the one before it left, so the order matters.
    // Exits climb from the old object and enters climb from the new one, both stopping below the
    // nearest ancestor they share. Child and Sibling share Parent, so only Child exits and only
    // Sibling enters, while Parent and Root hear nothing.
    const Step steps[] = {
        {"Child", {"Child:Enter", "Parent:Enter", "Root:Enter"}}, // from nothing
        {"", {"Child:Exit", "Parent:Exit", "Root:Exit"}},         // to empty space
        {"Parent", {"Parent:Enter", "Root:Enter"}},
        {"Child", {"Child:Enter"}}, // parent to child
        {"Parent", {"Child:Exit"}}, // child to parent
        {"Child", {"Child:Enter"}},
        {"Sibling", {"Child:Exit", "Sibling:Enter"}}, // between siblings
    };
    float x = 10.0f;
    for (const Step& step : steps)
    {
        EXPECT_EQ(MouseFrame(step.over, x += 10.0f), step.events) << "over " << step.over;
    }
    EXPECT_TRUE(System().IsPointerOverGameObject()) << "over the sibling";
    // Asking about an id without any pointer data must answer false, even while the mouse is over
    // an object.
    EXPECT_FALSE(System().IsPointerOverGameObject(5)) << "a pointer never seen";
}

// A hover handler that destroys its own object: the rest of the path still gets its events.
// Entering destroyed the pointer's object, so the next move starts over from nothing.
TEST_F(InputModuleTest, AHoverHandlerDestroyingItsOwnObjectLeavesTheRestOfThePath)
{
    struct Case
    {
        const char* destroyOn;
        Strings toSibling;
        Strings toNothing;
    };
    // In the "Exit" case the shared Parent is still found, so moving to Sibling sends neither
    // Parent nor Root an event. The last exits then come as Parent, Root, Sibling: the order in
    // which the objects still hovered were entered. In the "Enter" case the path was entered
    // afresh from Sibling, so its exits start with Sibling.
    const Case cases[] = {
        {"Enter",
         {"Parent:Exit", "Root:Exit", "Sibling:Enter", "Parent:Enter", "Root:Enter"},
         {"Sibling:Exit", "Parent:Exit", "Root:Exit"}},
        {"Exit", {"Child:Exit", "Sibling:Enter"}, {"Parent:Exit", "Root:Exit", "Sibling:Exit"}},
    };
    Start();
    float x = 10.0f;
    for (const Case& c : cases)
    {
        Build(R"(
Root: HoverProbe
  Parent: HoverProbe
    Child: HoverProbe
    Sibling: HoverProbe
)");
        Get<HoverProbe>("Child").destroyOn = c.destroyOn;
        EXPECT_EQ(MouseFrame("Child", x += 10.0f), (Strings{"Child:Enter", "Parent:Enter", "Root:Enter"}))
            << c.destroyOn;
        EXPECT_EQ(MouseFrame("Sibling", x += 10.0f), c.toSibling) << c.destroyOn;
        EXPECT_EQ(MouseFrame("", x += 10.0f), c.toNothing) << c.destroyOn;
        // The next case builds the same four names again, so this tree has to go first. The
        // pointer has already left it, so no exits are pending.
        OrvaneEngine::ObjectRefBase::DestroyImmediate(Handle("Root"));
    }
}

// A handler on the event system's own object that destroys it at once, at each step of a click:
// the module ends the frame's pass on the data it started with, and a new system works after.
TEST_F(InputModuleTest, AHandlerDestroyingTheEventSystemMidClickEndsThePassSafely)
{
    struct Case
    {
        const char* destroyOn;
        Strings events;
    };
    // Each case plays three frames: press at x 10, release at x 10, then a move to x 20 over
    // nothing. Each list is the full sequence Down, Enter, Up, Click, Exit cut off after the event
    // that destroys the object, except that "Enter" also has the Down before it.
    const Case cases[] = {
        // The press comes before the move; an object gone gets nothing more.
        {"Enter", {"Sys:Down", "Sys:Enter"}},
        {"Down", {"Sys:Down"}},
        {"Up", {"Sys:Down", "Sys:Enter", "Sys:Up"}},
        {"Click", {"Sys:Down", "Sys:Enter", "Sys:Up", "Sys:Click"}},
        {"Exit", {"Sys:Down", "Sys:Enter", "Sys:Up", "Sys:Click", "Sys:Exit"}},
    };
    for (const Case& c : cases)
    {
        Start();
        // The probe sits on the event system's own object, so its destruction takes the system and
        // the module away while the module is still sending events.
        auto& probe = *static_cast<ButtonProbe*>(&AddScript(Object("Sys"), "ButtonProbe"));
        probe.destroyOn = c.destroyOn;
        // The handle is read again before each frame. Looking the object up by name is then done
        // only while it still exists.
        const OrvaneEngine::GameObjectRef system = Handle("Sys");
        // Once it is gone, nothing is under the pointer.
        const auto over = [&](const char* name) { return system ? name : ""; };
        Strings events = MouseFrame(over("Sys"), 10.0f, true);
        for (const std::string& e : MouseFrame(over("Sys"), 10.0f, false, true))
            events.push_back(e);
        for (const std::string& e : MouseFrame("", 20.0f))
            events.push_back(e);
        EXPECT_EQ(events, c.events) << c.destroyOn;
        EXPECT_FALSE(system) << c.destroyOn;
    }
    // A touch: destroyed from its press, the touch's pass ends on its own data.
    Start();
    // A touch sends Enter before Down, the reverse of the mouse press above. Destroying on Enter
    // therefore leaves Enter as the only event, and the press finds no object to go to.
    static_cast<ButtonProbe*>(&AddScript(Object("Sys"), "ButtonProbe"))->destroyOn = "Enter";
    EXPECT_EQ(TouchFrame("Sys", kBegan), (Strings{"Sys:Enter"})) << "touch";
    // The touch ends with no event system left to handle it, so nothing may be sent.
    EXPECT_TRUE(TouchFrame("", kEnded).empty()) << "touch";

    Start();
    Build("B: ButtonProbe\n");
    // The press frame's own events are dropped here, because only the release and click show that
    // the new system carries a press from one frame to the next.
    MouseFrame("B", 10.0f, true);
    EXPECT_EQ(MouseFrame("B", 10.0f, false, true), (Strings{"B:Up", "B:Click"})) << "a new system after";
}

// Turning the event system off deactivates its module, which sends each pointer's hover exits;
// an exit handler that destroys the event system's own object, or a hovered object's parent,
// at once leaves the module to finish on what it holds.
TEST_F(InputModuleTest, AnExitHandlerDestroyingObjectsWhileTheModuleDeactivates)
{
    struct Case
    {
        const char* what;
        const char* hovered;
        const char* destroyer; // whose exit handler destroys its own object
        Strings events;
    };
    // In the second case the probe on the event system's object stays silent because the pointer
    // is over Leaf. Leaf exits first, then Top, whose handler destroys the whole tree while the
    // module is still going through its hovered objects.
    const Case cases[] = {
        {"the event system's object is destroyed", "Sys", "Sys", {"Sys:Exit"}},
        {"the hovered object's parent destroys itself", "Leaf", "Top", {"Leaf:Exit", "Top:Exit"}},
    };
    for (const Case& c : cases)
    {
        Start();
        AddScript(Object("Sys"), "HoverProbe");
        Build(R"(
Top: HoverProbe
  Leaf: HoverProbe
)");
        EXPECT_FALSE(MouseFrame(c.hovered, 10.0f).empty()) << c.what;
        Get<HoverProbe>(c.destroyer).destroyOn = "Exit";
        // Taken before the module is turned off, since the object can no longer be looked up by
        // name afterwards.
        const OrvaneEngine::GameObjectRef destroyed = Handle(c.destroyer);
        // The scripts then live only as long as what counts them does, as between frames.
        mono_gc_collect(0);
        // No frame runs between this call and the check, so the exits must be sent from within the
        // disabling itself.
        OrvaneEngine::BehaviourRef(&System()).set_enabled(false);
        EXPECT_EQ(TakeEvents(), c.events) << c.what;
        EXPECT_FALSE(destroyed) << c.what;
    }
}

TEST_F(InputModuleTest, MoveDirectionAndDragThreshold)
{
    struct Direction
    {
        float x, y;
        MoveDirection expected;
    };
    // A vector of (0.3, 0.3) has a length of about 0.42 and falls in the dead zone, while (0.5,
    // 0.5), at about 0.71, does not. On a tie the vertical axis wins, giving Up. With 0.7 against
    // 0.6 the horizontal axis is the larger, giving Right.
    for (const Direction& d : {Direction{0.5f, 0.5f, MoveDirection::Up}, Direction{0.3f, 0.3f, MoveDirection::None},
                               Direction{-1.0f, 0.0f, MoveDirection::Left}, Direction{0.0f, -0.7f, MoveDirection::Down},
                               Direction{0.7f, 0.6f, MoveDirection::Right}})
        EXPECT_EQ(BaseInputModule::DetermineMoveDirection(d.x, d.y), d.expected) << d.x << ", " << d.y;

    const Vector2 press(10.0f, 10.0f);
    // The threshold is inclusive: a move of exactly 5 starts the drag and 4.9 does not. With the
    // last argument false the distance is ignored, so 0.1 is enough.
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(press, Vector2(15.0f, 10.0f), 5.0f, true));
    EXPECT_FALSE(PointerInputModule::ShouldStartDrag(press, Vector2(14.9f, 10.0f), 5.0f, true));
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(press, Vector2(10.1f, 10.0f), 5.0f, false));
}

TEST_F(InputModuleTest, AButtonInAScrollViewLosesItsClickOnceTheDragStarts)
{
    Start();
    Build(R"(
View: ScrollProbe
  Button: ButtonProbe
)");
    MouseFrame("Button", 100.0f);
    TakeEvents();
    // The press goes to Button, but the drag handler is searched for up the hierarchy and found on
    // View. The press target and the drag target therefore differ, which is what makes the later
    // drag cancel the press.
    EXPECT_EQ(MouseFrame("Button", 100.0f, true), (Strings{"Button:Down", "View:InitializePotentialDrag"}));
    EXPECT_TRUE(MouseFrame("Button", 104.9f).empty()) << "4.9 pixels: no drag yet";
    // At 105 the pointer is 5 pixels from the press at 100, which meets the threshold. View begins
    // the drag, Button gets an Up that ends its press, and the first Drag follows in the same
    // frame.
    EXPECT_EQ(MouseFrame("Button", 105.0f), (Strings{"View:BeginDrag", "Button:Up", "View:Drag"}));
    EXPECT_TRUE(MouseFrame("Button", 105.0f).empty()) << "no movement, no drag event";
    EXPECT_EQ(MouseFrame("Button", 120.0f), Strings{"View:Drag"});
    // Button already had its Up when the drag began, so the release has only the drag to end.
    EXPECT_EQ(MouseFrame("Button", 120.0f, false, true), Strings{"View:EndDrag"}) << "no click after the drag";
}

TEST_F(InputModuleTest, ScrollGoesToTheNearestScrollHandler)
{
    Start();
    // Content has no script and Item has no scroll handler, so the event has to climb two levels
    // to reach View.
    Build(R"(
View: ScrollProbe
  Content
    Item: ButtonProbe
)");
    MouseFrame("Item", 100.0f);
    TakeEvents();
    // The pointer stays at x 100 on the next frame, so the scroll event cannot come from a
    // movement.
    input.scroll = Vector2(0.0f, 1.0f);
    EXPECT_EQ(MouseFrame("Item", 100.0f), Strings{"View:Scroll"});
}

// ---- Clicks and touches ----

TEST_F(InputModuleTest, ClickCountGrowsWithinAQuarterSecondAndResetsAtThreeTenths)
{
    Start();
    Build("Button: ButtonProbe");
    auto& button = Get<ButtonProbe>("Button");
    const auto click = [&](float pressAt)
    {
        // Setting the clock directly fixes the gap between presses. The press frame then advances
        // it by 0.0625 s, so the release follows within the same click.
        input.time = pressAt;
        MouseFrame("Button", 100.0f, true, false, 0.0625f);
        MouseFrame("Button", 100.0f, false, true);
    };
    click(1.0f);
    click(1.25f);
    click(4.0f);
    click(4.3f);
    // Presses at 1.0 and 1.25 are 0.25 s apart and count 1, 2. The press at 4.0 comes much later
    // and starts again at 1, and the one at 4.3, a gap of 0.3 s, no longer continues the run.
    EXPECT_EQ(button.clickCounts, (std::vector<int>{1, 2, 1, 1}));

    Build("Other: ButtonProbe");
    click(5.0f);
    // Only 0.125 s after the click on Button, so by time alone this press would count 2. The
    // change of object is what resets it to 1.
    input.time = 5.125f;
    MouseFrame("Other", 100.0f, true, false);
    MouseFrame("Other", 100.0f, false, true);
    EXPECT_EQ(Get<ButtonProbe>("Other").clickCounts, std::vector<int>{1}) << "a press on another object";
}

TEST_F(InputModuleTest, TapsAlwaysCountOneAndATapWithinOneFrameIsPressedAndReleased)
{
    Start();
    Build("Button: ButtonProbe");
    // The touch is first seen already in its ended phase, with no began frame before it. It must
    // still produce a whole tap, with the exit last because the touch is over.
    EXPECT_EQ(TouchFrame("Button", kEnded, 100.0f, 0.05f),
              (Strings{"Button:Enter", "Button:Down", "Button:Up", "Button:Click", "Button:Exit"}));
    // The second tap starts 0.05 s after the first. Two mouse clicks that close would count 1, 2,
    // but each tap counts 1.
    TouchFrame("Button", kBegan, 100.0f, 0.05f);
    TouchFrame("Button", kEnded, 100.0f, 0.05f);
    EXPECT_EQ(Get<ButtonProbe>("Button").clickCounts, (std::vector<int>{1, 1}));
}

TEST_F(InputModuleTest, ATouchReleaseExitsOnlyTheNearestExitHandler)
{
    Start();
    Build(R"(
Parent: HoverProbe
  Child: HoverProbe
)");
    EXPECT_EQ(TouchFrame("Child", kBegan), (Strings{"Child:Enter", "Parent:Enter"}));
    EXPECT_TRUE(TouchFrame("Child", kMoved, 101.0f).empty());
    // Parent was entered with Child but gets no Exit on release, unlike the mouse, which exits the
    // whole path when it leaves.
    EXPECT_EQ(TouchFrame("Child", kEnded, 101.0f), Strings{"Child:Exit"});
}

TEST_F(InputModuleTest, ATouchFrameLeavesTheMouseUnprocessed)
{
    Start();
    Build("A: ButtonProbe\nB: ButtonProbe");
    Over("B");
    MouseFrame("B", 100.0f);
    TakeEvents();
    // A mouse press is pending while the mouse's last hover is on B. The list below holds nothing
    // but A's touch events, so neither that press nor a change of the mouse's hover was acted on.
    input.mouseDown[0] = true;
    EXPECT_EQ(TouchFrame("A", kBegan), (Strings{"A:Enter", "A:Down"}));
}

// ---- Navigation ----

class NavigationTest : public InputModuleTest
{
protected:
    void SetUp() override
    {
        InputModuleTest::SetUp();
        Start();
        Build("Sel: SelectProbe");
        System().SetSelectedGameObject(Handle("Sel"));
        // Drops what selecting the object logged, so tests start with Sel selected and an empty
        // log.
        TakeEvents();
    }
    // Times of the move events while the input holds, stepping 1/64 s.
    std::vector<std::pair<float, std::string>> Hold(float seconds)
    {
        std::vector<std::pair<float, std::string>> moves;
        for (float end = input.time + seconds; input.time < end;)
        {
            // Read before the frame because running it advances the clock; this is the time that
            // the module saw. A step of 1/64 s is exact in binary, so the times can be compared
            // for equality.
            const float now = input.time;
            InputFrame(1.0f / 64.0f);
            // The selected object also logs other events, such as UpdateSelected, and these are
            // filtered out. The prefix "Sel:Move" has 8 characters, so "Sel:MoveRight" is kept as
            // "Right".
            for (const std::string& e : TakeEvents())
                if (e.rfind("Sel:Move", 0) == 0)
                    moves.emplace_back(now, e.substr(8));
        }
        return moves;
    }
};

TEST_F(NavigationTest, AHeldDirectionMovesAtOnceAfterTheDelayThenAtTheRepeatRate)
{
    input.time = 8.0f;
    input.axes["Horizontal"] = 1.0f;
    input.buttonsDown.insert("Horizontal");
    const auto moves = Hold(0.9f);
    // Frame 32 is exactly 0.5 s after the press and not past it, so the first repeat is on frame
    // 33. After that 6 frames are 0.094 s and 7 are 0.109 s, so repeats come every 7 frames: 40,
    // 47, 54. Frame 61 would be next, but the hold ends at 0.9 s, before it.
    const std::vector<std::pair<float, std::string>> expected = {
        {8.0f, "Right"},                 // the key press
        {8.0f + 33.0f / 64.0f, "Right"}, // the first frame past 0.5 s
        {8.0f + 40.0f / 64.0f, "Right"}, // then past 0.1 s each
        {8.0f + 47.0f / 64.0f, "Right"},
        {8.0f + 54.0f / 64.0f, "Right"},
    };
    EXPECT_EQ(moves, expected);

    // Reversing the stick is a change of direction: the repeat rate, not the delay.
    input.axes["Horizontal"] = -1.0f;
    const float reversedAt = input.time;
    const auto reversed = Hold(0.2f);
    ASSERT_FALSE(reversed.empty());
    EXPECT_EQ(reversed.front().second, "Left");
    // The last move was on frame 54 and the next falls due on frame 61, 7/64 or about 0.109 s
    // later. Waiting for the full delay again would take more than 0.5 s.
    EXPECT_LT(reversed.front().first - expected.back().first, 0.12f);
    EXPECT_GE(reversed.front().first, reversedAt);

    input.axes["Horizontal"] = 0.0f;
    Hold(0.05f);
    input.axes["Vertical"] = 1.0f;
    input.buttonsDown.insert("Vertical");
    const float pressedAt = input.time;
    // A hold of 1/64 s runs exactly one frame, so the single expected move must come from the
    // press itself.
    const auto fresh = Hold(1.0f / 64.0f);
    EXPECT_EQ(fresh, (std::vector<std::pair<float, std::string>>{{pressedAt, "Up"}})) << "a new press moves at once";
}

TEST_F(NavigationTest, SubmitThenCancelInOneFrameAndNoNavigationWhenTurnedOff)
{
    input.buttonsDown = {"Submit", "Cancel"};
    InputFrame();
    // The order is fixed: the selected object is updated first, then gets Submit, then Cancel,
    // although both buttons went down together.
    EXPECT_EQ(TakeEvents(), (Strings{"Sel:UpdateSelected", "Sel:Submit", "Sel:Cancel"}));

    System().set_sendNavigationEvents(false);
    input.buttonsDown = {"Submit", "Cancel", "Horizontal"};
    input.axes["Horizontal"] = 1.0f;
    InputFrame();
    // Turning navigation off stops move, submit and cancel, but the selected object still gets its
    // update in each frame.
    EXPECT_EQ(TakeEvents(), Strings{"Sel:UpdateSelected"});
}

// The selected object is the event system's own: each of its handlers destroys that object in
// turn, and the frame's pass ends on what the module holds.
TEST_F(InputModuleTest, ASelectedHandlerDestroyingTheEventSystemEndsTheFrameSafely)
{
    // Each list ends with the event whose handler destroys the object. The frame also holds a
    // mouse press over that object, so a module that went on to it would add events to the list.
    const std::pair<const char*, Strings> cases[] = {
        {"UpdateSelected", {"Sys:UpdateSelected"}},
        {"MoveRight", {"Sys:UpdateSelected", "Sys:MoveRight"}},
        {"Submit", {"Sys:UpdateSelected", "Sys:Submit"}},
        {"Cancel", {"Sys:UpdateSelected", "Sys:Submit", "Sys:Cancel"}},
    };
    for (const auto& [destroyOn, events] : cases)
    {
        SCOPED_TRACE(destroyOn);
        Start();
        auto& probe = static_cast<SelectProbe&>(AddScript(Object("Sys"), "SelectProbe"));
        System().SetSelectedGameObject(Handle("Sys"));
        TakeEvents();
        probe.destroyOn = destroyOn;
        const OrvaneEngine::GameObjectRef system = Handle("Sys");
        mono_gc_collect(0);
        input.buttonsDown = {"Submit", "Cancel"};
        // The move case presses a direction in place of Submit and Cancel, so the move is the
        // first navigation event after the update.
        if (std::string(destroyOn) == "MoveRight")
        {
            input.buttonsDown = {"Horizontal"};
            input.axes["Horizontal"] = 1.0f;
        }
        Over("Sys");
        input.mouse = Vector2(10.0f, 100.0f);
        input.mouseDown[0] = true;
        InputFrame();
        input.buttonsDown.clear();
        input.axes.clear();
        EXPECT_EQ(TakeEvents(), events);
        EXPECT_FALSE(system);
        // Takes the destroyed object out of the raycaster's answers before another frame runs.
        // That frame must be silent, as its event system is gone.
        Over("");
        InputFrame();
        EXPECT_TRUE(TakeEvents().empty());
    }
}

TEST_F(InputModuleTest, OnlyTheStandaloneModuleSelectsTheFirstSelectedObjectOnActivation)
{
    for (const char* module : {"StandaloneInputModule", "TouchInputModule"})
    {
        // The module name is added to the object names because the first round's objects are still
        // there when the second round builds its own.
        Build(std::string("Sys") + module + ": EventSystem");
        Build(std::string("First") + module + ": SelectProbe");
        Orvane::GameObject& sys = Object(std::string("Sys") + module);
        auto& system = *OrvaneEngine::UI::GetComponent<EventSystem>(sys);
        // Two event systems exist in the second round, so the new one is made current before its
        // module is added.
        EventSystem::set_current(&system);
        system.set_firstSelectedGameObject(Handle(std::string("First") + module));
        // The module comes last, so that the first selected object is already set when it
        // activates.
        AddScript(sys, module);
        input.touches.clear();
        // Neither module is forced active here, so a touch is supplied as the activity that lets
        // the touch module activate.
        input.AddTouch(1, 5.0f, 5.0f, kBegan);
        InputFrame();
        input.touches.clear();
        const bool selects = std::string(module) == "StandaloneInputModule";
        EXPECT_EQ(system.get_currentSelectedGameObject() == Handle(std::string("First") + module), selects) << module;
        // Shows that a module did activate, so a missing selection in the touch round is the
        // module's choice and not a sign that nothing ran.
        EXPECT_NE(system.get_currentInputModule(), nullptr) << module;
        TakeEvents();
    }
}

TEST_F(InputModuleTest, AModuleWithoutAnEventSystemDoesNothingAndLogsOnce)
{
    // Capturing starts before the build, so a message logged while the component is created is
    // counted too. Creation, Process and OnEnable together may log it just once.
    CapturedLog log;
    Build("Lonely: StandaloneInputModule");
    auto& module = Get<StandaloneInputModule>("Lonely");
    module.Process();
    module.OnEnable();
    EXPECT_EQ(log.Count("needs an EventSystem"), 1u);
}
} // namespace
} // namespace UITesting

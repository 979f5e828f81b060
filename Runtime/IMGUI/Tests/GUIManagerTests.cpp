// The GUI dispatch through real script behaviours: which OnGUI calls an event causes, in
// which order, with which layout type, and what the queue keeps afterwards.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/IMGUI/MonoGUIContent.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace BehaviourScriptTesting;
using ScriptingTesting::ScriptExceptions;
using Strings = std::vector<std::string>;

constexpr int kKeyDownEvent = 4;
constexpr int kRepaintEvent = 7;

// Records "<object>:OnGUI <event type>" and then runs its per-call action.
struct GUIProbe : LifeProbe
{
    void OnGUI()
    {
        GUIState& state = GetGUIState();
        // Recorded before the action runs, so the log shows the type the script received even when
        // the action then marks the event used.
        Record("OnGUI " + std::to_string(state.GetCurrentEvent().type));
        if (action)
            action(state);
    }
    std::function<void(GUIState&)> action;
};

// The GUI API's static halves, recording.
Strings& ManagedCalls()
{
    static Strings calls;
    return calls;
}
void BeginGUI(int skin, int, int layoutType)
{
    // The log keeps the skin and the layout type. The middle argument is left out of the text.
    ManagedCalls().push_back("BeginGUI " + std::to_string(skin) + " " + std::to_string(layoutType));
}
void EndGUI(int layoutType)
{
    ManagedCalls().push_back("EndGUI " + std::to_string(layoutType));
}
// What the stub EndGUIFromException answers: whether the GUI API dealt with the exception.
bool s_HandleExceptions = false;
bool EndGUIFromException(MonoObject*)
{
    ManagedCalls().push_back("EndGUIFromException");
    return s_HandleExceptions;
}
void MakeMasterEventCurrent(int displayIndex)
{
    ManagedCalls().push_back("MakeMasterEventCurrent " + std::to_string(displayIndex));
}
// The stub query's answer, with bit n for display n and -1 for undecided.
int s_DisplayMask = 1;
bool s_QueryThrows = false;
int GetGUITargetAttrValue(MonoObject*, MonoString*)
{
    if (s_QueryThrows)
        throw System::ArgumentException("no target");
    return s_DisplayMask;
}

// The GUI API's window delegate: records the window and the event, then runs its action.
std::map<int, std::function<void(GUIState&)>>& WindowActions()
{
    static std::map<int, std::function<void(GUIState&)>> actions;
    return actions;
}
void CallWindowDelegate(MonoObject*, int id, MonoObject*, int, float, float, MonoObject*)
{
    GUIState& state = GetGUIState();
    // Written to the same log as the probes' calls and with the same ":OnGUI" part, so GUICalls
    // shows window passes and script passes in their true order.
    Events().push_back("window " + std::to_string(id) + ":OnGUI " + std::to_string(state.GetCurrentEvent().type));
    auto action = WindowActions().find(id);
    if (action != WindowActions().end())
        action->second(state);
}

InputEvent MakeEvent(int type, int displayIndex = 0, uint16_t character = 0, int modifiers = 0)
{
    InputEvent event;
    event.Init(displayIndex);
    event.type = type;
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

// Runs the real manager and module against a stub GUI API built in the test image. A test adds
// scripts, queues events or asks for a repaint, and then compares the recorded calls. SetUp and
// TearDown reset the static answers, logs and queue that the tests share.
class GUIManagerTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        // The GUI event queue; the run-time's pools outlive every object of the test.
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeInitialize();
        BehaviourScriptTest::SetUp();
        GetGUIEventManager().ClearEvents();
        ManagedCalls().clear();
        s_HandleExceptions = false;
        s_DisplayMask = 1;
        s_QueryThrows = false;
        MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
        m_GUIProbe = ManagedClassBuilder(m_TestImage, "Tests", "GUIProbe")
                         .Parent(monoBehaviour)
                         .CppType<GUIProbe>()
                         .Method<&GUIProbe::Start>("Start")
                         .Method<&GUIProbe::OnGUI>("OnGUI");
        constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
        // The stub classes have to exist before the module starts and the table is filled, as
        // entries are looked up by name and a missing one stays null.
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "GUIUtility")
            .Method<&BeginGUI>("BeginGUI", kStatic)
            .Method<&EndGUI>("EndGUI", kStatic)
            .Method<&EndGUIFromException>("EndGUIFromException", kStatic);
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "GUI")
            .Method<&CallWindowDelegate>("CallWindowDelegate", kStatic);
        WindowActions().clear();
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "Event")
            .Method<&MakeMasterEventCurrent>("Internal_MakeMasterEventCurrent", kStatic);
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "GUITargetAttribute")
            .Method<&GetGUITargetAttrValue>("GetGUITargetAttrValue", kStatic);
        InitializeModule_IMGUI();
        // Filled explicitly, because the module's initialisation skips this when an earlier test
        // already set the pair up. The table would then lack this test's classes.
        FillIMGUIScriptingClasses();
        ResetGUIStateDisplayIndexStackForTests();
    }
    void TearDown() override
    {
        // The manager goes while the scripts still exist. The table is cleared next, since its
        // entries point into classes of this test.
        CleanupModule_IMGUI();
        ClearIMGUIScriptingClasses();
        SetScreenManager(nullptr);
        GetGUIEventManager().ClearEvents();
        BehaviourScriptTest::TearDown();
        // The run-time is shut down only if this fixture started it, so one that was already
        // running is left as it was.
        if (!m_WasInitialized)
            RuntimeCleanup();
    }

    MonoBehaviour& AddScript(const char* name, int depth, bool automaticLayout = true)
    {
        // The layout flag is set through the callback given to Attach, not on the finished
        // behaviour afterwards.
        MonoBehaviour& behaviour = Attach(MakeObject(name), m_GUIProbe, true, 0,
                                          [automaticLayout](MonoBehaviour& b) { b.SetUseGUILayout(automaticLayout); });
        // The depth is set from inside OnGUI, as a script would do it. A test that replaces the
        // action has to set the depth again if the order matters.
        Probe(behaviour).action = [depth](GUIState& state) { state.m_OnGUIState.m_Depth = depth; };
        return behaviour;
    }
    static GUIProbe& Probe(MonoBehaviour& behaviour) { return Script<GUIProbe>(behaviour); }
    // The probe sets its depth and, in the given pass, uses the event.
    static void UseIn(MonoBehaviour& behaviour, int depth, int type)
    {
        // Replaces the action from AddScript, hence the depth is assigned here too. The type test
        // limits the use to one pass, so the layout pass goes through untouched.
        Probe(behaviour).action = [depth, type](GUIState& state)
        {
            state.m_OnGUIState.m_Depth = depth;
            if (state.GetCurrentEvent().type == type)
                state.GetCurrentEvent().type = InputEvent::kUsed;
        };
    }
    static Strings GUICalls()
    {
        Strings calls;
        // Keeps script and window GUI passes and drops the life-cycle entries such as Start.
        for (const std::string& event : Events())
            if (event.find(":OnGUI") != std::string::npos)
                calls.push_back(event);
        return calls;
    }
    static void Queue(const InputEvent& event) { GetGUIEventManager().QueueEvent(event); }
    // Valid between the module's initialisation and its clean-up; outside that span there is no
    // manager to dereference.
    static GUIManager& Manager() { return *GetGUIManagerPtr(); }

    MonoClass* m_GUIProbe = nullptr;
    bool m_WasInitialized = false;
};

TEST_F(GUIManagerTest, TheModuleInstallsItsInterfaceAndBehavioursWithOnGUIJoinTheScriptList)
{
    ASSERT_NE(GetIIMGUI(), nullptr);
    IIMGUI& imgui = *GetIIMGUI();
    EXPECT_FALSE(imgui.IsDeveloperConsoleVisible());
    imgui.SetDeveloperConsoleVisible(true);
    // The module's console setter does nothing, so the answer stays false after switching it on.
    EXPECT_FALSE(imgui.IsDeveloperConsoleVisible());

    MonoBehaviour& a = AddScript("a", 1);
    Events().clear();
    Manager().Repaint(0);
    // A repaint is two passes for a script with automatic layout: the layout event 8, then the
    // repaint event 7.
    EXPECT_EQ(GUICalls(), (Strings{"a:OnGUI 8", "a:OnGUI 7"}));
    // The lazy Start runs before the first GUI call.
    a.SetEnabled(false);
    Events().clear();
    Manager().Repaint(0);
    EXPECT_TRUE(GUICalls().empty()) << "a disabled behaviour leaves the list";

    // TearDown cleans the module up again, so this also relies on a second clean-up being
    // harmless.
    CleanupModule_IMGUI();
    EXPECT_EQ(GetIIMGUI(), nullptr);
    EXPECT_FALSE(a.DoGUI(1, 0, 0)) << "without the module there is no GUI";
}

TEST_F(GUIManagerTest, TheStartCallsRunBeforeTheFirstOnGUI)
{
    Attach(MakeObject("late"), m_GUIProbe, true);
    Manager().Repaint(0);
    const Strings events = EventsWithout("Awake");
    ASSERT_GE(events.size(), 2u);
    // Start is put off until the script is first needed, and the layout pass counts as that.
    EXPECT_EQ(events[0], "late:Start");
    EXPECT_EQ(events[1], "late:OnGUI 8");
}

struct OrderCase
{
    const char* name;
    std::vector<int> depths; // scripts s0, s1, ... in list order
    bool repaint;
    Strings expected;
};

TEST_F(GUIManagerTest, EventsReachTheScriptsInDepthOrderAndRepaintsInReverse)
{
    // The layout pass goes in list order, as it is where the scripts state their depths. Input
    // then follows a stable sort by depth, and the repaint walks that order backwards so the
    // lowest depth is drawn last, on top. Depths 5, -2, 5 sort to s1, s0, s2, so the repaint
    // visits s2, s0, s1.
    const OrderCase cases[] = {
        {"depth 1 then 0, repaint", {1, 0}, true, {"s0:OnGUI 8", "s1:OnGUI 8", "s0:OnGUI 7", "s1:OnGUI 7"}},
        {"depth 1 then 0, input", {1, 0}, false, {"s0:OnGUI 8", "s1:OnGUI 8", "s1:OnGUI 4", "s0:OnGUI 4"}},
        {"two of depth 0, repaint", {0, 0}, true, {"s0:OnGUI 8", "s1:OnGUI 8", "s1:OnGUI 7", "s0:OnGUI 7"}},
        {"two of depth 0, input", {0, 0}, false, {"s0:OnGUI 8", "s1:OnGUI 8", "s0:OnGUI 4", "s1:OnGUI 4"}},
        {"three, repaint",
         {5, -2, 5},
         true,
         {"s0:OnGUI 8", "s1:OnGUI 8", "s2:OnGUI 8", "s2:OnGUI 7", "s0:OnGUI 7", "s1:OnGUI 7"}},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MonoBehaviour*> scripts;
        for (size_t i = 0; i < c.depths.size(); ++i)
            scripts.push_back(&AddScript(("s" + std::to_string(i)).c_str(), c.depths[i]));
        Events().clear();
        if (c.repaint)
            Manager().Repaint(0);
        else
        {
            Queue(MakeEvent(kKeyDownEvent, 0, 'x'));
            Manager().SendQueuedEvents();
            // No probe uses the key, so it would stay queued and be sent again in the next case.
            GetGUIEventManager().ClearEvents();
        }
        EXPECT_EQ(GUICalls(), c.expected);
        // Scripts left alive would join the next case's list and its expected calls.
        for (MonoBehaviour* script : scripts)
            DestroyObjectHighLevel(&script->GetGameObject(), true);
    }
}

TEST_F(GUIManagerTest, AnInputEventStopsAtTheFirstScriptThatUsesItAndLeavesTheQueue)
{
    MonoBehaviour& back = AddScript("back", 1);
    MonoBehaviour& front = AddScript("front", 0);
    // The front script takes the press in its input pass. The layout pass has another type and so
    // still reaches both scripts.
    UseIn(front, 0, InputEvent::kMouseDown);
    Queue(MakeEvent(InputEvent::kMouseMove));
    Queue(MakeEvent(InputEvent::kMouseDown));
    Events().clear();
    Manager().SendQueuedEvents();
    // The press, type 0, is missing for the back script, and the move caused no call whatsoever.
    EXPECT_EQ(GUICalls(), (Strings{"back:OnGUI 8", "front:OnGUI 8", "front:OnGUI 0"}));
    // The used press is gone; the move, never dispatched, stays.
    ASSERT_EQ(GetGUIEventManager().GetEventCount(), 1);
    EXPECT_EQ(GetGUIEventManager().GetEventAtIndex(0).type, InputEvent::kMouseMove);
    EXPECT_TRUE(Manager().GetMouseUsed());
    (void)back;
}

TEST_F(GUIManagerTest, ABehaviourWithoutAutomaticLayoutRunsFirstOnceWithLayoutTypeZero)
{
    AddScript("sorted", 1);
    MonoBehaviour& plain = AddScript("plain", 1, false);
    Events().clear();
    ManagedCalls().clear();
    Manager().Repaint(0);
    // Both scripts have depth 1 and plain was added second, so it is the missing automatic layout
    // that puts it first, with no layout pass.
    EXPECT_EQ(GUICalls(), (Strings{"plain:OnGUI 7", "sorted:OnGUI 8", "sorted:OnGUI 7"}));
    ASSERT_GE(ManagedCalls().size(), 3u);
    // Entry 0 is the call that makes the master event current, so plain's pair begins at index 1.
    EXPECT_EQ(ManagedCalls()[1], "BeginGUI 0 0") << "plain: game skin, no automatic layout";
    EXPECT_EQ(ManagedCalls()[2], "EndGUI 0");

    // When it uses an input event, the sorted scripts lay out but never see the event.
    UseIn(plain, 1, kKeyDownEvent);
    Queue(MakeEvent(kKeyDownEvent, 0, 'k'));
    Events().clear();
    Manager().SendQueuedEvents();
    EXPECT_EQ(GUICalls(), (Strings{"plain:OnGUI 4", "sorted:OnGUI 8"}));
}

struct MaskCase
{
    const char* name;
    int answer;
    bool throws;
    Strings display0;
    Strings display1;
};

TEST_F(GUIManagerTest, TheDisplayMaskOfTheScriptClassChoosesTheDisplaysItHears)
{
    // Bit n selects display n: 2 is binary 10 and picks display 1, while 3 picks both. For -1 and
    // for a throwing query the mask falls back to 1, so the 2 in the last case has no effect.
    const MaskCase cases[] = {
        {"display 1 only", 2, false, {}, {"m:OnGUI 8", "m:OnGUI 7"}},
        {"both", 3, false, {"m:OnGUI 8", "m:OnGUI 7"}, {"m:OnGUI 8", "m:OnGUI 7"}},
        {"undecided", -1, false, {"m:OnGUI 8", "m:OnGUI 7"}, {}},
        {"throwing query", 2, true, {"m:OnGUI 8", "m:OnGUI 7"}, {}},
    };
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The answer is set before the script is added, because the mask is asked for when a
        // script joins.
        s_DisplayMask = c.answer;
        s_QueryThrows = c.throws;
        MonoBehaviour& m = AddScript("m", 1);
        Events().clear();
        Manager().Repaint(0);
        EXPECT_EQ(GUICalls(), c.display0);
        Events().clear();
        Manager().Repaint(1);
        EXPECT_EQ(GUICalls(), c.display1);
        DestroyObjectHighLevel(&m.GetGameObject(), true);
    }
}

TEST_F(GUIManagerTest, AnEventOfADisplayOutsideZeroToSevenIsRefusedAndStaysQueued)
{
    AddScript("a", 1);
    // Display 8 is the first index past the range, so no script may hear it and the event is not
    // taken off the queue.
    Queue(MakeEvent(InputEvent::kMouseDown, 8));
    Events().clear();
    CapturedLog log;
    Manager().SendQueuedEvents();
    EXPECT_TRUE(GUICalls().empty());
    EXPECT_TRUE(log.Contains("out of range 0-7"));
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1);
    EXPECT_EQ(GetGUIStateCurrentDisplayIndex(), 0) << "nothing left pushed";
}

TEST_F(GUIManagerTest, WithTheCursorLockedTheScriptsSeeTheMouseFarAway)
{
    RecordingScreenManager screen;
    SetScreenManager(&screen);
    screen.SetLockCursor(kCursorLocked);
    MonoBehaviour& a = AddScript("a", 1);
    Vector2f seen(0, 0);
    // This action runs in the layout pass and the input pass, and the value compared is from the
    // last of them.
    Probe(a).action = [&seen](GUIState& state) { seen = state.GetCurrentEvent().mousePosition; };
    InputEvent press = MakeEvent(InputEvent::kMouseDown);
    press.mousePosition = Vector2f(10, 20);
    Queue(press);
    Manager().SendQueuedEvents();
    EXPECT_EQ(seen.x, -10000.0f);
    EXPECT_EQ(seen.y, -10000.0f);
}

TEST_F(GUIManagerTest, TabMovesKeyboardFocusThroughTheScriptsControlsAndAPressOnNothingClearsIt)
{
    MonoBehaviour& a = AddScript("a", 1);
    MonoBehaviour& b = AddScript("b", 1);
    int idA = 0, idB = 0;
    Probe(a).action = [&idA](GUIState& state) { idA = state.GetControlID(7, kFocusTypeKeyboard); };
    Probe(b).action = [&idB](GUIState& state)
    {
        // A passive control placed before the focusable one shows that tab passes it by.
        state.GetControlID(3, kFocusTypePassive);
        idB = state.GetControlID(7, kFocusTypeKeyboard);
    };
    GUIKeyboardState& keyboard = Manager().GetKeyboardState(0);
    struct Step
    {
        uint16_t character;
        int modifiers;
        int* expected; // null: 0
    };
    // From no focus, a tab takes the first control. Character 25 and a tab with modifiers 1 both
    // step backward. The fourth step goes back from the first control and wraps to the last, and
    // the fifth returns to idA.
    const Step steps[] = {{'\t', 0, &idA}, {'\t', 0, &idB}, {25, 0, &idA}, {'\t', 1, &idB}, {'\t', 1, &idA}};
    for (const Step& step : steps)
    {
        Queue(MakeEvent(kKeyDownEvent, 0, step.character, step.modifiers));
        Manager().SendQueuedEvents();
        GetGUIEventManager().ClearEvents();
        // Zero also means no focus, so an id that was never assigned would make the comparison
        // below meaningless.
        ASSERT_NE(idA, 0);
        EXPECT_EQ(keyboard.m_KeyboardControl, *step.expected);
    }
    // Both scripts ask with hint 7, but each has its own id list and new ids come from a counter
    // they share.
    EXPECT_NE(idA, idB);
    // No control claims the press, so keyboard focus is dropped.
    Queue(MakeEvent(InputEvent::kMouseDown));
    Manager().SendQueuedEvents();
    EXPECT_EQ(keyboard.m_KeyboardControl, 0);
}

TEST_F(GUIManagerTest, ControlIdsStayTheSameAcrossThePassesOfAFrame)
{
    MonoBehaviour& a = AddScript("a", 1);
    std::vector<int> ids;
    Probe(a).action = [&ids](GUIState& state)
    {
        ids.push_back(state.GetControlID(1, kFocusTypePassive));
        ids.push_back(state.GetControlID(2, kFocusTypeKeyboard));
    };
    Queue(MakeEvent(InputEvent::kMouseUp));
    Manager().SendQueuedEvents();
    Manager().Repaint(0);
    ASSERT_EQ(ids.size(), 8u); // layout, input, layout, repaint
    // Four passes of two ids give eight entries. Each later pair is held against the first: ids[2]
    // with ids[0], ids[3] with ids[1].
    for (size_t i = 2; i < ids.size(); i += 2)
    {
        EXPECT_EQ(ids[i], ids[0]);
        EXPECT_EQ(ids[i + 1], ids[1]);
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(GUIManagerTest, AnExceptionFromOnGUIGoesToTheGUIAPIAndIsLoggedWhenNotHandled)
{
    for (const bool handled : {false, true})
    {
        SCOPED_TRACE(handled ? "handled" : "not handled");
        s_HandleExceptions = handled;
        ScriptExceptions().clear();
        MonoBehaviour& a = AddScript("a", 1);
        Probe(a).action = [](GUIState& state)
        {
            // The event is marked used before the throw, so a false result can only come from the
            // exception path and not from an untouched event.
            state.GetCurrentEvent().type = InputEvent::kUsed;
            throw System::ArgumentException("broken GUI");
        };
        ManagedCalls().clear();
        GUIState& state = GetSpecificGUIState(0);
        state.SetEvent(MakeEvent(InputEvent::kMouseDown));
        // Cleared a second time after SetEvent, so that the comparison covers what DoGUI itself
        // calls.
        ManagedCalls().clear();
        const bool used = a.DoGUI(1, 0, 0);
        EXPECT_EQ(used, handled) << "an unhandled exception never counts as used";
        // EndGUIFromException takes the place of EndGUI; the two are not both called.
        EXPECT_EQ(ManagedCalls(), (Strings{"BeginGUI 0 1", "EndGUIFromException"}));
        EXPECT_EQ(ScriptExceptions().size(), handled ? 0u : 1u);
        if (!handled && !ScriptExceptions().empty())
        {
            EXPECT_EQ(ScriptExceptions()[0].context, a.GetInstanceID());
        }
        // The exception skips the normal way out of the call, so the clip stack, the nesting depth
        // and the current id list must be put back on this path as well.
        EXPECT_EQ(state.m_ClipState.GetCount(), 0u) << "the clip stack is emptied";
        EXPECT_EQ(state.m_OnGUIDepth, 0);
        EXPECT_EQ(state.m_ObjectGUIState, nullptr);
        DestroyObjectHighLevel(&a.GetGameObject(), true);
    }
}

TEST_F(GUIManagerTest, EachDispatchedEventBecomesTheScriptsMasterEventOfItsDisplay)
{
    AddScript("a", 1);
    ManagedCalls().clear();
    Manager().Repaint(3);
    ASSERT_FALSE(ManagedCalls().empty());
    // The script hears display 0 only, yet the event of display 3 is still made current, and
    // before any other managed call.
    EXPECT_EQ(ManagedCalls()[0], "MakeMasterEventCurrent 3");
}

TEST_F(GUIManagerTest, WithNoGUIScriptsAnEventRunsNoScriptCodeAndClearsTheMouseUse)
{
    Queue(MakeEvent(InputEvent::kMouseDown));
    Manager().SendQueuedEvents();
    EXPECT_TRUE(ManagedCalls().empty());
    EXPECT_FALSE(Manager().GetMouseUsed());
    // With no script to use it, the press stays in the queue for other readers.
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1);
}

TEST_F(GUIManagerTest, TheRepaintStartsFromTheLastQueuedEventOfItsDisplay)
{
    MonoBehaviour& a = AddScript("a", 1);
    std::vector<Vector2f> seen;
    Probe(a).action = [&seen](GUIState& state)
    {
        // The queued mouse-up events also reach the script on display 2, so they are filtered out
        // and one repaint position remains.
        if (state.GetCurrentEvent().type == kRepaintEvent)
            seen.push_back(state.GetCurrentEvent().mousePosition);
    };
    InputEvent first = MakeEvent(InputEvent::kMouseUp, 2);
    first.mousePosition = Vector2f(1, 1);
    InputEvent last = MakeEvent(InputEvent::kMouseUp, 2);
    last.mousePosition = Vector2f(5, 6);
    Queue(first);
    Queue(last);
    // Mask 4 is bit 2, display 2. It applies to scripts added from here on: the first one joined
    // with mask 1 and stays silent on display 2, which is why one position is seen and not two.
    s_DisplayMask = 4;
    MonoBehaviour& onTwo = AddScript("two", 1);
    Probe(onTwo).action = Probe(a).action;
    Manager().SendQueuedEvents();
    Manager().Repaint(2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 5.0f);
    EXPECT_EQ(seen[0].y, 6.0f);
}

// A script of the given depth that declares window 1 at (0, 0, 50, 50) in every event.
MonoBehaviour& AddWindowScript(GUIManagerTest& test, MonoBehaviour& behaviour, int depth, bool& declare)
{
    (void)test;
    // The script's own object stands in for the callback. The stub delegate ignores it and goes by
    // the window id.
    MonoObject* callback = InstanceOf(behaviour);
    static_cast<GUIProbe&>(*static_cast<GUIProbe*>(InstanceOf(behaviour))).action =
        [depth, callback, &declare](GUIState& state)
    {
        state.m_OnGUIState.m_Depth = depth;
        // The flag is captured by reference, so a test can stop declaring the window between two
        // repaints. It has to outlive the action.
        if (!declare)
            return;
        GUIContent title;
        IMGUI::DoWindow(state, 1, Rectf(0, 0, 50, 50), callback, title, nullptr, nullptr, false, false);
    };
    return behaviour;
}

TEST_F(GUIManagerTest, WindowsSitAboveScriptsOfDepthOneAndBelowThoseOfDepthZero)
{
    bool declare = true;
    MonoBehaviour& a = AddScript("a", 1);
    AddScript("b", 0);
    AddWindowScript(*this, a, 1, declare);
    Events().clear();
    Manager().Repaint(0);
    // The window lays out after the scripts. In the repaint it comes after the depth-1 script and
    // before the depth-0 one, so it covers a and is covered by b.
    EXPECT_EQ(GUICalls(),
              (Strings{"a:OnGUI 8", "b:OnGUI 8", "window 1:OnGUI 8", "a:OnGUI 7", "window 1:OnGUI 7", "b:OnGUI 7"}));

    // Two scripts of depth 0: the windows go between them, above the one the repaint visits first.
    Probe(a).action = [&, windowAction = Probe(a).action](GUIState& state)
    {
        // The wrapped action sets depth 1 itself, so the 0 has to be assigned after it.
        windowAction(state);
        state.m_OnGUIState.m_Depth = 0;
    };
    Events().clear();
    Manager().Repaint(0);
    EXPECT_EQ(GUICalls(),
              (Strings{"a:OnGUI 8", "b:OnGUI 8", "window 1:OnGUI 8", "b:OnGUI 7", "window 1:OnGUI 7", "a:OnGUI 7"}));
    AddWindowScript(*this, a, 1, declare);

    // Input goes the other way: the depth-0 script, the window under the mouse, then depth 1.
    InputEvent press = MakeEvent(InputEvent::kMouseDown);
    // The point (10, 10) lies inside the window's 50 by 50 rectangle, so the window is offered the
    // press.
    press.mousePosition = Vector2f(10, 10);
    Queue(press);
    Events().clear();
    Manager().SendQueuedEvents();
    EXPECT_EQ(GUICalls(),
              (Strings{"a:OnGUI 8", "b:OnGUI 8", "window 1:OnGUI 8", "b:OnGUI 0", "window 1:OnGUI 0", "a:OnGUI 0"}));
    IMGUI::GUIWindowState* windows = Manager().GetKeyboardState(0).m_Windows.get();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->m_FocusedWindow, 1) << "clicking a window focuses it";

    // Not declared in a layout pass: the window goes, and its focus with it.
    declare = false;
    Manager().Repaint(0);
    // A layout pass ran without a declaration, so the window is dropped. The window state itself
    // remains, which keeps this pointer usable.
    EXPECT_TRUE(windows->m_WindowList.empty());
    EXPECT_EQ(windows->m_FocusedWindow, -1);
}

TEST_F(GUIManagerTest, TabCyclesInsideTheFocusedWindow)
{
    bool declare = true;
    MonoBehaviour& a = AddScript("a", 1);
    AddWindowScript(*this, a, 1, declare);
    int scriptControl = 0;
    auto windowAction = Probe(a).action;
    Probe(a).action = [&, windowAction](GUIState& state)
    {
        windowAction(state);
        // A focusable control outside the window, there to show that tab does not leave the window
        // once it has focus.
        scriptControl = state.GetControlID(5, kFocusTypeKeyboard);
    };
    std::vector<int> ids(2, 0);
    WindowActions()[1] = [&ids](GUIState& state)
    {
        // The same hint twice still gives two ids, because the cursor has moved past the first
        // entry when the second request comes.
        ids[0] = state.GetControlID(9, kFocusTypeKeyboard);
        ids[1] = state.GetControlID(9, kFocusTypeKeyboard);
    };
    InputEvent press = MakeEvent(InputEvent::kMouseDown);
    press.mousePosition = Vector2f(10, 10);
    Queue(press);
    // The press focuses the window, which is what confines the tabs that follow.
    Manager().SendQueuedEvents();
    GetGUIEventManager().ClearEvents();
    GUIKeyboardState& keyboard = Manager().GetKeyboardState(0);
    for (int expected : {1, 0, 1, 0})
    {
        Queue(MakeEvent(kKeyDownEvent, 0, '\t'));
        Manager().SendQueuedEvents();
        GetGUIEventManager().ClearEvents();
        (void)expected;
    }
    // Four tabs from nothing: first, second, first, second, all inside the window.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(keyboard.m_KeyboardControl, ids[1]);
    EXPECT_NE(keyboard.m_KeyboardControl, scriptControl);
    Queue(MakeEvent(kKeyDownEvent, 0, '\t'));
    Manager().SendQueuedEvents();
    EXPECT_EQ(keyboard.m_KeyboardControl, ids[0]) << "the cycle wraps inside the window";
}

TEST(GUIWindowBounds, TheUnionOfWindowsKeepsItsFarEdgesAtZeroOrBeyond)
{
    GUIState state(0);
    EXPECT_EQ(IMGUI::GetWindowsBounds(state).width, 0.0f) << "no window state";
    struct Case
    {
        Rectf window, bounds;
    };
    // The far edges do not go below 0. A window from -50 to -30 gives bounds from -50 to 0, so the
    // width is 50 and not 20. The first case ends at 110 and 60 and keeps its own size.
    const Case cases[] = {{Rectf(10, 10, 100, 50), Rectf(10, 10, 100, 50)},
                          {Rectf(-50, -50, 20, 20), Rectf(-50, -50, 50, 50)}};
    for (const Case& c : cases)
    {
        // A new window state for each case, so the union covers one window at a time.
        state.m_MultiFrameGUIState.m_Windows = std::make_unique<IMGUI::GUIWindowState>();
        auto window = std::make_unique<IMGUI::GUIWindow>();
        window->m_Position = c.window;
        state.m_MultiFrameGUIState.m_Windows->m_WindowList.push_back(std::move(window));
        const Rectf b = IMGUI::GetWindowsBounds(state);
        EXPECT_EQ(b.x, c.bounds.x);
        EXPECT_EQ(b.y, c.bounds.y);
        EXPECT_EQ(b.width, c.bounds.width);
        EXPECT_EQ(b.height, c.bounds.height);
    }
    state.m_MultiFrameGUIState.m_Windows.reset();
}

TEST_F(GUIManagerTest, ScriptContentConvertsToOwnedCopiesAndNullIsAWarnedEmptyContent)
{
    MonoClass* contentClass = ManagedClassBuilder(m_TestImage, "OrvaneEngine", "GUIContent").CppType<MonoGUIContent>();
    auto* content = static_cast<MonoGUIContent*>(mono_object_new(mono_domain_get(), contentClass));
    ASSERT_NE(content, nullptr);
    content->m_Text = mono_string_new_wrapper("Grüße");
    content->m_Tooltip = mono_string_new_wrapper("tip");
    GUIContent& native = MonoGUIContentToTempNative(content);
    EXPECT_TRUE(native.m_Text == UTF16String("Grüße"));
    EXPECT_TRUE(native.m_Text.owns) << "a copy: nothing borrows the script string";
    EXPECT_TRUE(native.m_Tooltip == UTF16String("tip"));
    // The content was given no image, which converts to instance id 0.
    EXPECT_EQ(native.m_Image.GetInstanceID(), 0);

    CapturedLog log;
    // This is the same temporary object that native refers to, so the first conversion had to be
    // checked before this call.
    GUIContent& empty = MonoGUIContentToTempNative(nullptr);
    EXPECT_TRUE(log.Contains("GUIContent is null. Use GUIContent.none."));
    EXPECT_EQ(empty.m_Text.length, 0);
    EXPECT_EQ(empty.m_Tooltip.length, 0);
}

TEST_F(GUIManagerTest, WhileTheAuthorizationDialogShowsItAloneHearsTheGUI)
{
    AddScript("game", 1);
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    authorization.RequestUserAuthorization(UserAuthorizationManager::kWebCam, nullptr);
    ASSERT_EQ(authorization.GetAuthorizationDialog(), nullptr) << "the dialog object has no script yet";
    Orvane::GameObject* dialog = authorization.GetDialogGameObjectForTests();
    ASSERT_NE(dialog, nullptr);
    dialog->SetName("dialog");
    // The probe takes the place of the dialog's script, so its calls show up in the log under the
    // object's name.
    Attach(*dialog, m_GUIProbe);
    Events().clear();
    Manager().Repaint(0);
    // The game script is enabled and in the list, but gets neither pass while the request is open.
    EXPECT_EQ(GUICalls(), (Strings{"dialog:OnGUI 8", "dialog:OnGUI 7"}));

    authorization.ReplyToUserAuthorizationRequest(true);
    Events().clear();
    Manager().Repaint(0);
    EXPECT_EQ(GUICalls(), (Strings{"game:OnGUI 8", "game:OnGUI 7"})) << "answered: the dialog is gone";
    // The authorization manager is shared by the process, so its state is reset for the tests that
    // follow.
    authorization.ResetForTests();
}
} // namespace

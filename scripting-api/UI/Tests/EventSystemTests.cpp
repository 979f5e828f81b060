#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/UI/EventSystems/BaseInputModule.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/ExecuteEvents.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/EventTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace UITesting
{
namespace
{
using ES::EventSystem;
using ES::ExecuteEvents;
using ES::PointerEventData;
using ES::RaycastResult;
using Strings = std::vector<std::string>;

void SetEnabled(MonoObject& script, bool enabled)
{
    static_cast<::Behaviour*>(OrvaneEngine::UI::NativeOf(&script))->SetEnabled(enabled);
}

// A module whose answers the test sets; it records its life in Events().
struct ProbeModule : ES::BaseInputModule
{
    void Process() override { Log("Process"); }
    bool ShouldActivateModule() override { return ES::BaseInputModule::ShouldActivateModule() && activatable; }
    bool IsModuleSupported() override { return supported; }
    void ActivateModule() override
    {
        Log("Activate");
        if (onActivate)
            onActivate();
    }
    void DeactivateModule() override
    {
        Log("Deactivate");
        if (onDeactivate)
            onDeactivate();
    }
    void Log(const std::string& what) { BehaviourScriptTesting::Events().push_back(label + ":" + what); }
    bool activatable = false;
    bool supported = true;
    std::string label;
    std::function<void()> onActivate;
    std::function<void()> onDeactivate;
};

// A script object of a component that cannot be disabled (not a behaviour).
struct PlainClickHandler : OrvaneEngine::Component, ES::IPointerClickHandler
{
    void OnPointerClick(ES::PointerEventData&) override { BehaviourScriptTesting::Events().push_back("plain:Click"); }
};

class EventSystemTest : public EventHostTest
{
protected:
    void SetUp() override
    {
        EventHostTest::SetUp();
        ManagedClassBuilder(m_TestImage, "Tests", "ProbeModule")
            .Parent(ES::BaseInputModule::Class())
            .CppType<ProbeModule>();
        data = ScriptRef<PointerEventData>(new PointerEventData(nullptr));
    }
    void TearDown() override
    {
        data = nullptr;
        EventHostTest::TearDown();
    }
    OrvaneEngine::GameObjectRef Handle(const std::string& name) const { return ES::HandleOf(&Object(name)); }

    ScriptRef<PointerEventData> data;
};

// ---- Dispatch ----

TEST_F(EventSystemTest, ExecuteSendsToEveryEnabledHandlerOfTheTargetInComponentOrder)
{
    Build(R"(
Root: HoverProbe
  Mid
    Leaf: ButtonProbe EventProbe
  Off: ButtonProbe
  Gone: ButtonProbe
  Asleep: ButtonProbe -inactive
)");
    Get<ButtonProbe>("Leaf").label = "first";
    Get<ButtonProbe>("Leaf").throwOn = "Click";
    Get<EventProbe>("Leaf").label = "second";
    SetEnabled(Get<ButtonProbe>("Off"), false);
    const OrvaneEngine::GameObjectRef gone = Handle("Gone");
    OrvaneEngine::ObjectRefBase::DestroyImmediate(gone);

    struct Case
    {
        const char* what;
        Orvane::GameObject* target;
        bool handled;
        Strings events;
    };
    const Case cases[] = {
        {"null target", nullptr, false, {}},
        {"destroyed target", ES::NativeGameObject(gone), false, {}},
        {"inactive target", &Object("Asleep"), false, {}},
        {"disabled behaviour", &Object("Off"), false, {}},
        {"two handlers, the first throwing", &Object("Leaf"), true, {"first:Click", "second:Click"}},
        {"no handler on the object itself", &Object("Mid"), false, {}},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        EXPECT_EQ(ExecuteEvents::Execute(c.target, *data, ExecuteEvents::pointerClickHandler()), c.handled) << c.what;
        EXPECT_EQ(TakeEvents(), c.events) << c.what;
        EXPECT_EQ(log.Contains("Click threw"), c.target == &Object("Leaf")) << c.what;
    }
}

TEST_F(EventSystemTest, AComponentThatCannotBeDisabledReceivesWhileItsObjectIsActive)
{
    Build("P: ButtonProbe");
    SetEnabled(Get<ButtonProbe>("P"), false);
    // The transform's script object stands for a component without an enabled state.
    Object("P").GetComponentTransform().SetCachedScriptingObject(new PlainClickHandler());
    EXPECT_TRUE(ExecuteEvents::Execute(&Object("P"), *data, ExecuteEvents::pointerClickHandler()));
    EXPECT_EQ(TakeEvents(), Strings{"plain:Click"}) << "the disabled behaviour beside it hears nothing";
    Object("P").Deactivate(Orvane::kNormalDeactivate);
    EXPECT_FALSE(ExecuteEvents::Execute(&Object("P"), *data, ExecuteEvents::pointerClickHandler()));
}

TEST_F(EventSystemTest, HierarchyDispatchReachesOnlyTheNearestHandler)
{
    Build(R"(
Root: ButtonProbe
  Mid: ButtonProbe
    Leaf
)");
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(&Object("Leaf"), *data, ExecuteEvents::pointerDownHandler()),
              &Object("Mid"));
    EXPECT_EQ(TakeEvents(), Strings{"Mid:Down"});

    SetEnabled(Get<ButtonProbe>("Mid"), false);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ES::IPointerDownHandler>(&Object("Leaf")), &Object("Root"))
        << "a disabled handler is passed over";
    EXPECT_TRUE(TakeEvents().empty()) << "a lookup sends nothing";
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(&Object("Leaf"), *data, ExecuteEvents::scrollHandler()), nullptr);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ES::IPointerDownHandler>(nullptr), nullptr);
}

TEST_F(EventSystemTest, WrongEventDataIsLoggedAndTheNextHandlerStillRuns)
{
    Build("A: ButtonProbe EventProbe");
    ScriptRef<ES::BaseEventData> plain(new ES::BaseEventData(nullptr));
    CapturedLog log;
    EXPECT_TRUE(ExecuteEvents::Execute(&Object("A"), *plain, ExecuteEvents::pointerClickHandler()));
    EXPECT_EQ(log.Count("Invalid type: BaseEventData passed to event expecting PointerEventData"), 2u);
    EXPECT_TRUE(TakeEvents().empty());
}

// ---- The event system ----

TEST_F(EventSystemTest, OnlyTheFirstEnabledSystemIsCurrentAndNoneTakesOverWhenItGoes)
{
    Build("A: EventSystem ProbeModule");
    Build("B: EventSystem ProbeModule");
    Get<ProbeModule>("A").label = "a";
    Get<ProbeModule>("B").label = "b";
    EXPECT_EQ(EventSystem::get_current(), &Get<EventSystem>("A"));
    Frame();
    Frame();
    EXPECT_EQ(TakeEvents(), (Strings{"a:Activate", "a:Process"})) << "b's system does nothing";

    SetEnabled(Get<EventSystem>("A"), false);
    EXPECT_EQ(EventSystem::get_current(), nullptr);
    EXPECT_EQ(TakeEvents(), Strings{"a:Deactivate"});
    Frame();
    EXPECT_TRUE(TakeEvents().empty());
    SetEnabled(Get<EventSystem>("B"), false);
    SetEnabled(Get<EventSystem>("B"), true);
    EXPECT_EQ(EventSystem::get_current(), &Get<EventSystem>("B"));
}

TEST_F(EventSystemTest, ModulesSwitchInOneFrameAndTheNewOneProcessesFromTheNext)
{
    Build("Sys: EventSystem ProbeModule");
    auto& first = Get<ProbeModule>("Sys");
    first.label = "first";
    first.supported = false;
    auto& second = static_cast<ProbeModule&>(AddScript(Object("Sys"), "ProbeModule"));
    second.label = "second";
    auto& system = Get<EventSystem>("Sys");
    ASSERT_EQ(system.ModulesForTests().size(), 2u);

    Frame();
    EXPECT_EQ(TakeEvents(), Strings{"second:Activate"}) << "no module asked: the first supported one";
    Frame();
    EXPECT_EQ(TakeEvents(), Strings{"second:Process"});

    first.supported = true;
    first.activatable = true;
    Frame();
    EXPECT_EQ(TakeEvents(), (Strings{"second:Deactivate", "first:Activate"}));
    EXPECT_EQ(system.get_currentInputModule(), &first);
    Frame();
    EXPECT_EQ(TakeEvents(), Strings{"first:Process"});
}

TEST_F(EventSystemTest, AModuleSwitchSurvivesEitherModuleDestroyingAModuleOrTheSystem)
{
    // The old module deactivates, then the new one activates; either may destroy the other,
    // itself, or the whole object with the system on it.
    enum Victim
    {
        OldModule,
        NewModule,
        SystemObject
    };
    struct Case
    {
        const char* what;
        bool fromDeactivate;
        Victim victim;
        Strings events;
        bool systemLives;
    };
    // A module gone from the switch leaves none current, and the same frame falls back to the
    // first supported one; a module activated on a system torn down meanwhile is deactivated.
    const Case cases[] = {
        {"old destroys itself", true, OldModule, {"old:Deactivate", "new:Activate"}, true},
        {"old destroys the new one", true, NewModule, {"old:Deactivate", "old:Activate"}, true},
        {"old destroys the system", true, SystemObject, {"old:Deactivate"}, false},
        {"new destroys itself", false, NewModule, {"old:Deactivate", "new:Activate", "old:Activate"}, true},
        {"new destroys the old one", false, OldModule, {"old:Deactivate", "new:Activate"}, true},
        {"new destroys the system", false, SystemObject, {"old:Deactivate", "new:Activate", "new:Deactivate"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Orvane::GameObject& go = Build("Sys: EventSystem ProbeModule");
        auto& newer = Get<ProbeModule>("Sys");
        newer.label = "new";
        newer.supported = false;
        auto& old = static_cast<ProbeModule&>(AddScript(go, "ProbeModule"));
        old.label = "old";
        Frame();
        ASSERT_EQ(Get<EventSystem>("Sys").get_currentInputModule(), &old);
        TakeEvents();

        const OrvaneEngine::GameObjectRef sys = Handle("Sys");
        const std::function<void()> destroy = [&sys, &old, &newer, victim = c.victim]
        {
            if (victim == SystemObject)
                OrvaneEngine::ObjectRefBase::DestroyImmediate(sys);
            else
                OrvaneEngine::ObjectRefBase::DestroyImmediate(
                    OrvaneEngine::ObjectRefBase(victim == OldModule ? &old : &newer));
        };
        (c.fromDeactivate ? old.onDeactivate : newer.onActivate) = destroy;
        newer.supported = true;
        newer.activatable = true;
        // The scripts then live only as long as what counts them does, as between frames.
        mono_gc_collect(0);
        Frame();
        EXPECT_EQ(TakeEvents(), c.events);
        EXPECT_EQ(static_cast<bool>(sys), c.systemLives);
        if (sys)
        {
            // The switch ends on a live module or on none; the next frame finds a live one.
            ES::BaseInputModule* current = Get<EventSystem>("Sys").get_currentInputModule();
            EXPECT_TRUE(current == nullptr || !current->IsDestroyed());
            Frame();
            current = Get<EventSystem>("Sys").get_currentInputModule();
            EXPECT_TRUE(current != nullptr && !current->IsDestroyed());
            OrvaneEngine::ObjectRefBase::DestroyImmediate(sys);
        }
        Frame();
        TakeEvents();
    }
}

TEST_F(EventSystemTest, SelectionSendsDeselectThenSelectAndRefusesNestedSelection)
{
    Build(R"(
Sys: EventSystem
A: SelectProbe
B: SelectProbe
C: SelectProbe
)");
    auto& system = Get<EventSystem>("Sys");
    system.SetSelectedGameObject(Handle("A"));
    EXPECT_EQ(TakeEvents(), Strings{"A:Select"});
    system.SetSelectedGameObject(Handle("A"));
    EXPECT_TRUE(TakeEvents().empty()) << "the same selection again";
    system.SetSelectedGameObject(OrvaneEngine::GameObjectRef());
    EXPECT_EQ(TakeEvents(), Strings{"A:Deselect"});

    Get<SelectProbe>("B").selectOnSelect = Handle("C");
    {
        CapturedLog log;
        system.SetSelectedGameObject(Handle("B"));
        EXPECT_TRUE(log.Contains("while already selecting an object."));
    }
    EXPECT_EQ(TakeEvents(), Strings{"B:Select"});
    EXPECT_EQ(system.get_currentSelectedGameObject(), Handle("B"));
    EXPECT_FALSE(system.get_alreadySelecting());
    Get<SelectProbe>("B").selectOnSelect = OrvaneEngine::GameObjectRef();

    Get<SelectProbe>("A").throwOn = "Select";
    {
        CapturedLog log;
        system.SetSelectedGameObject(Handle("A"));
    }
    EXPECT_FALSE(system.get_alreadySelecting()) << "a throwing handler leaves the guard clear";
    EXPECT_EQ(TakeEvents(), (Strings{"B:Deselect", "A:Select"}));
    EXPECT_EQ(system.get_lastSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, AssigningTheSelectedObjectOnEventDataSelectsAtOnce)
{
    Build("Sys: EventSystem\nA: SelectProbe");
    auto& system = Get<EventSystem>("Sys");
    ScriptRef<ES::BaseEventData> base(new ES::BaseEventData(&system));
    base->set_selectedObject(Handle("A"));
    EXPECT_EQ(TakeEvents(), Strings{"A:Select"});
    EXPECT_EQ(base->get_selectedObject(), Handle("A"));
}

// ---- Raycast order ----

class RaycastOrderTest : public EventSystemTest
{
protected:
    TestRaycaster& Raycaster(const std::string& name)
    {
        Build(name + ": TestRaycaster");
        return Get<TestRaycaster>(name);
    }
    std::vector<std::string> Order()
    {
        std::vector<RaycastResult> results;
        Get<EventSystem>("Sys").RaycastAll(*data, results);
        std::vector<std::string> names;
        for (const RaycastResult& r : results)
            names.push_back(r.gameObject.get_name());
        return names;
    }
};

TEST_F(RaycastOrderTest, CameraDepthDecidesAcrossRaycastersThenEachRaycastersOwnKeys)
{
    Build("Sys: EventSystem\nNear\nFar\nFront\nBack\nHigh\nLow");
    auto& behind = Raycaster("Behind");
    auto& above = Raycaster("Above");
    behind.camera = MakeCamera("Cam0", 0.0f);
    above.camera = MakeCamera("Cam1", 1.0f);
    behind.answers = {Hit(Object("Near"), 1.0f)};
    above.answers = {Hit(Object("Far"), 50.0f)};
    EXPECT_EQ(Order(), (Strings{"Far", "Near"})) << "depth 1 before depth 0 whatever the distance";

    auto& tags = GetTagManager();
    tags.GetSortingLayersInternal().push_back({"Middle", 11});
    tags.GetSortingLayersInternal().push_back({"Top", 22});
    above.answers.clear();
    behind.answers = {Hit(Object("Near"), 1.0f),    Hit(Object("Far"), 9.0f),  Hit(Object("Front"), 5.0f, 3),
                      Hit(Object("Back"), 5.0f, 1), Hit(Object("High"), 7.0f), Hit(Object("Low"), 7.0f)};
    behind.answers[4].sortingLayerId = 22; // value 2
    behind.answers[5].sortingLayerId = 11; // value 1
    behind.answers[5].sortingOrder = 9;
    behind.answers[2].sortingOrder = 1;
    behind.answers[3].sortingOrder = 1;
    // Layer value, then sorting order and depth descending, then distance ascending.
    EXPECT_EQ(Order(), (Strings{"High", "Low", "Front", "Back", "Near", "Far"}));
    behind.answers = {Hit(Object("Near"), 1.0f), Hit(Object("Far"), 1.0f)};
    EXPECT_EQ(Order(), (Strings{"Near", "Far"})) << "equal keys: result index";
}

TEST_F(RaycastOrderTest, ACycleAmongThreeRaycastersStillSortsToAPermutation)
{
    Build("Sys: EventSystem");
    // A before B on sort order, B before C on sort order, C before A on camera depth.
    auto& a = Raycaster("A");
    auto& b = Raycaster("B");
    auto& c = Raycaster("C");
    a.camera = MakeCamera("CamA", 0.0f);
    c.camera = MakeCamera("CamC", 1.0f);
    a.sortOrder = 10;
    b.sortOrder = 5;
    c.sortOrder = 0;
    for (TestRaycaster* r : {&a, &b, &c})
        for (int i = 0; i < 7; ++i)
            r->answers.push_back(Hit(Object("Sys"), static_cast<float>(7 - i)));

    std::vector<RaycastResult> results;
    Get<EventSystem>("Sys").RaycastAll(*data, results);
    ASSERT_EQ(results.size(), 21u);
    std::vector<std::pair<ES::BaseRaycaster*, float>> seen;
    for (const RaycastResult& r : results)
        seen.emplace_back(r.raycaster.Get(), r.distance);
    std::sort(seen.begin(), seen.end());
    std::vector<std::pair<ES::BaseRaycaster*, float>> expected;
    for (TestRaycaster* r : {&a, &b, &c})
        for (int i = 0; i < 7; ++i)
            expected.emplace_back(r, static_cast<float>(7 - i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
}

TEST_F(RaycastOrderTest, DestroyedAndDisabledRaycastersAreSkipped)
{
    Build("Sys: EventSystem\nX");
    auto& off = Raycaster("Off");
    off.answers = {Hit(Object("X"))};
    SetEnabled(off, false);
    auto& on = Raycaster("On");
    on.answers = {Hit(Object("X"))};
    EXPECT_EQ(Order(), Strings{"X"});
}

// ---- Event data ----

TEST_F(EventSystemTest, PointerPressKeepsThePreviousPressAndResultsGoInvalidWithTheirObject)
{
    Build("A\nB");
    data->set_pointerPress(Handle("A"));
    data->set_pointerPress(Handle("A"));
    EXPECT_EQ(data->get_lastPress(), nullptr) << "the same object twice";
    data->set_pointerPress(OrvaneEngine::GameObjectRef());
    EXPECT_EQ(data->get_lastPress(), Handle("A"));

    EXPECT_FALSE(RaycastResult().get_isValid());
    EXPECT_EQ(data->get_enterEventCamera(), nullptr);
    EXPECT_EQ(data->get_pressEventCamera(), nullptr);
    Build("R: TestRaycaster");
    RaycastResult hit = Hit(Object("B"));
    hit.raycaster = &Get<TestRaycaster>("R");
    EXPECT_TRUE(hit.get_isValid());
    OrvaneEngine::ObjectRefBase::DestroyImmediate(Handle("B"));
    EXPECT_FALSE(hit.get_isValid()) << "its object destroyed after the raycast";
    EXPECT_EQ(hit.gameObject, nullptr);

    data->delta = OrvaneEngine::Vector2(0.0f, 1e-20f);
    EXPECT_TRUE(data->IsPointerMoving());
    data->delta = OrvaneEngine::Vector2(0.0f, 0.0f);
    EXPECT_FALSE(data->IsPointerMoving());
}
} // namespace
} // namespace UITesting

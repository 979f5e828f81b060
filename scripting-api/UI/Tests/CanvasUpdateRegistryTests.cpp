/*
 * Runs the canvas update registry through whole updates and compares the exact sequence of calls
 * that its elements and clippers receive. Probes append to the shared Events() list; Update()
 * empties that list and sends the canvas event, so a comparison after it covers one update. The
 * sequence checked is layout phases 0 to 2 and LayoutComplete, then graphic phases 3 and 4 and
 * GraphicUpdateComplete, with the clippers called ahead of the graphic phases. Hooks on the probes
 * change the queues or throw in the middle of a pass, so a test sets them before it calls
 * Update().
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/ClipperRegistry.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace UITesting
{
namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::UI::CanvasUpdate;
using OrvaneEngine::UI::CanvasUpdateRegistry;
using OrvaneEngine::UI::ClipperRegistry;
using Steps = std::vector<std::string>;

// A queued element on a game object that records its calls as "<object>:<call>" and runs the
// hook of a call after recording it.
struct RebuildProbe : OrvaneEngine::MonoBehaviour, OrvaneEngine::UI::ICanvasElement
{
    void Rebuild(CanvasUpdate phase) override { Record("Rebuild " + std::to_string(static_cast<int>(phase))); }
    // Yields a reference to null when the object has no native transform, so a wrapper is looked
    // up for a real transform or not at all.
    OrvaneEngine::TransformRef transform() const override
    {
        Transform* t = OrvaneEngine::UI::TransformOf(this);
        return OrvaneEngine::TransformRef(
            t != nullptr ? static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(t)) : nullptr);
    }
    void LayoutComplete() override { Record("LayoutComplete"); }
    void GraphicUpdateComplete() override { Record("GraphicUpdateComplete"); }
    // The script object can outlive its native half; once that is gone the element counts as
    // destroyed.
    bool IsDestroyed() const override { return OrvaneEngine::UI::NativeOf(this) == nullptr; }
    MonoObject& ScriptObject() override { return *this; }

    // Logs before it runs the hook, so a call whose hook throws still shows in Events(). The hook
    // key is the call without the object name, for example "Rebuild 1".
    void Record(const std::string& call)
    {
        Events().push_back(name + ":" + call);
        // find() leaves the map unchanged; operator[] would insert an empty function for a call
        // without a hook, and invoking that throws.
        auto hook = hooks.find(call);
        if (hook != hooks.end())
            hook->second();
    }

    // Prefix of the recorded calls. Probe() sets it to the object's name, but a test may replace
    // it so that differently named objects share one expected list.
    std::string name;
    std::map<std::string, std::function<void()>> hooks;
};

struct ClipperProbe : OrvaneEngine::UI::IClipper
{
    explicit ClipperProbe(std::string n) : name(std::move(n)) {}
    // Recorded before the throw, so a failing clipper still appears in the list.
    void PerformClipping() override
    {
        Events().push_back(name + ":PerformClipping");
        if (throws)
            throw System::InvalidOperationException("clipping failed");
    }
    std::string name;
    bool throws = false;
};

class CanvasUpdateRegistryTest : public UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        // AddScript finds the class by this name, and CppType ties it to the struct that Probe()
        // casts to. The two names have to stay the same.
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "RebuildProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<RebuildProbe>();
    }
    // A probe on a new rectangle object under the parent.
    RebuildProbe& Probe(const std::string& name, const std::string& parent = "")
    {
        // The parent is looked up by name, so it has to be made before its children; an empty name
        // passes null.
        Orvane::GameObject& go = MakeRect(name, parent.empty() ? nullptr : &Object(parent));
        auto& probe = static_cast<RebuildProbe&>(AddScript(go, "RebuildProbe"));
        probe.name = name;
        return probe;
    }
    static void Update()
    {
        Events().clear();
        OrvaneEngine::Canvas::SendWillRenderCanvases();
    }

    MonoClass* m_Probe = nullptr;
};

TEST_F(CanvasUpdateRegistryTest, AnEmptyUpdateOnlyRunsTheClippers)
{
    ClipperProbe first("first"), second("second");
    ClipperRegistry::Register(&first);
    ClipperRegistry::Register(&second);
    ClipperRegistry::Register(&first); // one entry
    ClipperRegistry::Register(nullptr);
    // This test queues no element, so the registry is asked for explicitly before the update.
    CanvasUpdateRegistry::instance();
    Update();
    // The second registration of first and the null one add no call, and the order is that of
    // registration.
    EXPECT_EQ(Events(), (Steps{"first:PerformClipping", "second:PerformClipping"}));
    ClipperRegistry::Unregister(&first);
    ClipperRegistry::Unregister(&first); // not registered: nothing changes
    Update();
    EXPECT_EQ(Events(), (Steps{"second:PerformClipping"}));
}

TEST_F(CanvasUpdateRegistryTest, ParentsAreRebuiltBeforeChildrenInEveryLayoutPhase)
{
    RebuildProbe& root = Probe("Root");
    RebuildProbe& middle = Probe("Middle", "Root");
    RebuildProbe& leaf = Probe("Leaf", "Middle");
    // Queued out of hierarchy order, so the order Root, Middle, Leaf below can come from sorting
    // but not from registration.
    for (RebuildProbe* p : {&leaf, &root, &middle})
        EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(p));
    EXPECT_FALSE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&leaf));
    // The two queues are separate: leaf is already queued for layout and is still accepted here.
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&leaf));
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&root));
    Update();
    // A whole queue finishes one phase before the next phase starts: three elements in three
    // layout phases, three completions, then two elements in two graphic phases and two
    // completions, 18 calls in all.
    const Steps expected = {
        "Root:Rebuild 0",
        "Middle:Rebuild 0",
        "Leaf:Rebuild 0",
        "Root:Rebuild 1",
        "Middle:Rebuild 1",
        "Leaf:Rebuild 1",
        "Root:Rebuild 2",
        "Middle:Rebuild 2",
        "Leaf:Rebuild 2",
        "Root:LayoutComplete",
        "Middle:LayoutComplete",
        "Leaf:LayoutComplete",
        // The graphic queue keeps its registration order.
        "Leaf:Rebuild 3",
        "Root:Rebuild 3",
        "Leaf:Rebuild 4",
        "Root:Rebuild 4",
        "Leaf:GraphicUpdateComplete",
        "Root:GraphicUpdateComplete",
    };
    EXPECT_EQ(Events(), expected);
    Update();
    EXPECT_TRUE(Events().empty()) << "both queues are empty after an update";
}

TEST_F(CanvasUpdateRegistryTest, ElementsAddedDuringTheLayoutPassAreServedInTheSameUpdate)
{
    RebuildProbe& parent = Probe("Parent");
    RebuildProbe& child = Probe("Child", "Parent");
    RebuildProbe& late = Probe("Late");
    RebuildProbe& graphic = Probe("Graphic");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&child);
    // Registering itself again in its own Layout phase: already queued.
    child.hooks["Rebuild 1"] = [&]
    {
        EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingLayout());
        // The child stays in the queue until the layout pass is over, so a second request is a
        // duplicate even while its own rebuild runs.
        EXPECT_FALSE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&child));
    };
    // A parent added in phase 0 goes behind the sorted ones, and the graphic request is accepted.
    child.hooks["Rebuild 0"] = [&]
    {
        EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&parent));
        EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&graphic));
    };
    parent.hooks["Rebuild 2"] = [&] { CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&late); };
    Update();
    // An element appended while a phase runs is reached in that same phase. The queue is not
    // sorted again between phases, so Parent stays behind Child, and Late, added in phase 2, gets
    // that phase and its completion but not phases 0 and 1.
    const Steps expected = {
        "Child:Rebuild 0",
        "Parent:Rebuild 0",
        "Child:Rebuild 1",
        "Parent:Rebuild 1",
        "Child:Rebuild 2",
        "Parent:Rebuild 2",
        "Late:Rebuild 2",
        "Child:LayoutComplete",
        "Parent:LayoutComplete",
        "Late:LayoutComplete",
        "Graphic:Rebuild 3",
        "Graphic:Rebuild 4",
        "Graphic:GraphicUpdateComplete",
    };
    EXPECT_EQ(Events(), expected);
}

TEST_F(CanvasUpdateRegistryTest, AGraphicDirtiedInTheGraphicPassIsRefusedUntilAfterTheUpdate)
{
    RebuildProbe& graphic = Probe("Graphic");
    RebuildProbe& other = Probe("Other");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&graphic);
    // Starts as true, so the test also fails if the hook does not run.
    bool accepted = true;
    graphic.hooks["Rebuild 3"] = [&]
    {
        EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingGraphics());
        accepted = CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&other);
        // Leaving a queue during its own pass is refused as well.
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(&graphic);
    };
    CapturedLog log;
    Update();
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(log.Contains("cannot be queued for a graphic rebuild")) << log.Text();
    EXPECT_TRUE(log.Contains("cannot leave the graphic queue")) << log.Text();
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Other:Rebuild 3"), 0);
    // The refused removal left the element queued, so it still gets phase 4.
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Graphic:Rebuild 4"), 1) << "the pass went on";
    graphic.hooks.clear();
    // The refusal ends with the update. Graphic left the queue with the first update and is
    // missing from the second.
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&other));
    Update();
    EXPECT_EQ(Events(), (Steps{"Other:Rebuild 3", "Other:Rebuild 4", "Other:GraphicUpdateComplete"}));
}

TEST_F(CanvasUpdateRegistryTest, ADestroyedElementGetsItsCompletionAndNoRebuild)
{
    RebuildProbe& gone = Probe("Gone");
    RebuildProbe& stays = Probe("Stays");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&gone);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&gone);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&stays);
    // Refers to the script object across the destruction, because the update still calls its
    // completions and reads its name.
    ScriptRef<RebuildProbe> held(&gone);
    DestroyObjectHighLevel(&Object("Gone"));
    Update();
    // Both completions of Gone come before the first rebuild of Stays, so destroyed elements are
    // dropped ahead of the graphic rebuilds and not at the end of the pass.
    EXPECT_EQ(Events(), (Steps{"Gone:LayoutComplete", "Gone:GraphicUpdateComplete", "Stays:Rebuild 3",
                               "Stays:Rebuild 4", "Stays:GraphicUpdateComplete"}));
}

TEST_F(CanvasUpdateRegistryTest, AThrowingCallIsLoggedAndTheNextFrameRunsNormally)
{
    struct Case
    {
        const char* call;
        Steps expected;
    };
    // Both rows expect the full sequence: a throw in A stops neither B in the same phase nor the
    // later phases of A itself.
    const Case cases[] = {
        {"Rebuild 1",
         {"A:Rebuild 0", "B:Rebuild 0", "A:Rebuild 1", "B:Rebuild 1", "A:Rebuild 2", "B:Rebuild 2", "A:LayoutComplete",
          "B:LayoutComplete"}},
        {"LayoutComplete",
         {"A:Rebuild 0", "B:Rebuild 0", "A:Rebuild 1", "B:Rebuild 1", "A:Rebuild 2", "B:Rebuild 2", "A:LayoutComplete",
          "B:LayoutComplete"}},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        // The objects of the first round still exist in the second, so their names must differ
        // (A0, B0, then A1, B1). The recorded names are set back to A and B to match the table.
        const std::string suffix = std::to_string(round++);
        RebuildProbe& a = Probe("A" + suffix);
        RebuildProbe& b = Probe("B" + suffix);
        a.name = "A";
        b.name = "B";
        a.hooks[c.call] = [] { throw System::InvalidOperationException("element failed"); };
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&a);
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&b);
        CapturedLog log;
        Update();
        EXPECT_EQ(Events(), c.expected) << c.call;
        EXPECT_TRUE(log.Contains("element failed")) << c.call << log.Text();
        // The pass flag and the queue have to be reset although a call threw; the next
        // registration and update rely on both.
        EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
        EXPECT_EQ(CanvasUpdateRegistry::instance().LayoutQueueCountForTests(), 0);
        a.hooks.clear();
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&b);
        Update();
        EXPECT_EQ(Events(), (Steps{"B:Rebuild 0", "B:Rebuild 1", "B:Rebuild 2", "B:LayoutComplete"})) << c.call;
    }
}

TEST_F(CanvasUpdateRegistryTest, AThrowingClipperIsLoggedAndTheGraphicPassStillRuns)
{
    ClipperProbe clipper("clip");
    clipper.throws = true;
    ClipperRegistry::Register(&clipper);
    RebuildProbe& graphic = Probe("Graphic");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&graphic);
    CapturedLog log;
    Update();
    EXPECT_TRUE(log.Contains("clipping failed")) << log.Text();
    // The exception ends neither the update nor the graphic pass that follows the clippers.
    EXPECT_EQ(Events(), (Steps{"clip:PerformClipping", "Graphic:Rebuild 3", "Graphic:Rebuild 4",
                               "Graphic:GraphicUpdateComplete"}));
}

TEST_F(CanvasUpdateRegistryTest, UnregisteringOutsideTheUpdateCompletesTheElement)
{
    RebuildProbe& element = Probe("Element");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&element);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&element);
    // No Update() has run yet to empty the list, so it is emptied by hand.
    Events().clear();
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(&element);
    // Leaving the queues calls the completions at once, without waiting for an update.
    EXPECT_EQ(Events(), (Steps{"Element:LayoutComplete", "Element:GraphicUpdateComplete"}));
    Update();
    EXPECT_TRUE(Events().empty());
    // An empty reference has no parents and counts as depth 0.
    EXPECT_EQ(CanvasUpdateRegistry::ParentCount(OrvaneEngine::TransformRef()), 0);
}
} // namespace
} // namespace UITesting

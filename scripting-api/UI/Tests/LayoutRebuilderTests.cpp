/*
 * Checks how marking a rectangle finds one layout root, queues it once and later runs the
 * horizontal and vertical passes over the groups and controllers below it. Probe components append
 * their calls to the shared Events() log, so a test can compare the exact order. The usual path is
 * to Build a hierarchy, run Update to start from an empty queue, Mark something, then Update again
 * and compare. Update clears the log before it sends the canvas event, so the log then holds the
 * calls of that one update.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::UI::CanvasUpdate;
using OrvaneEngine::UI::CanvasUpdateRegistry;
using OrvaneEngine::UI::LayoutRebuilder;
using Steps = std::vector<std::string>;

// Layout participants that record each pass call as "<object>:<call>".
struct PassRecorder : OrvaneEngine::EventSystems::UIBehaviour
{
    // When GameObjectOf gives null the entry reads "?:CalcH", say, which matches no expected list:
    // such a call fails the comparison instead of crashing in GetName.
    void Note(const char* call)
    {
        Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
        Events().push_back((go != nullptr ? go->GetName() : std::string("?")) + ":" + call);
    }
};

// Being both a layout element and a group controller, one probe logs the sizing calls (CalcH,
// CalcV) as well as the control calls (SetH, SetV).
struct GroupProbe : PassRecorder, OrvaneEngine::UI::ILayoutElement, OrvaneEngine::UI::ILayoutGroupController
{
    void CalculateLayoutInputHorizontal() override { Note("CalcH"); }
    void CalculateLayoutInputVertical() override { Note("CalcV"); }
    void SetLayoutHorizontal() override { Note("SetH"); }
    void SetLayoutVertical() override { Note("SetV"); }
    // The sizes are constants and no test reads them; only the fact and order of the calls matter.
    float get_minWidth() const override { return -1.0f; }
    float get_preferredWidth() const override { return -1.0f; }
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return -1.0f; }
    float get_preferredHeight() const override { return -1.0f; }
    float get_flexibleHeight() const override { return -1.0f; }
    int get_layoutPriority() const override { return 0; }
};

// Logs under its own call names, SelfH and SelfV, so that it can be told apart from a group on the
// same object. It is no layout element and so logs no sizing call.
struct SelfProbe : PassRecorder, OrvaneEngine::UI::ILayoutSelfController
{
    void SetLayoutHorizontal() override { Note("SelfH"); }
    void SetLayoutVertical() override { Note("SelfV"); }
};

// A group whose first horizontal sizing or control call runs a hook (a script destroying
// objects at that moment).
struct HookedProbe : GroupProbe
{
    void CalculateLayoutInputHorizontal() override
    {
        // The entry is logged before the hook runs, because Note reads the name of an object that
        // the hook may destroy.
        GroupProbe::CalculateLayoutInputHorizontal();
        // The exchange empties the member before the hook is called, so the hook fires once at
        // most, and an empty member afterwards proves that it ran. During the call the function
        // lives in a temporary, not in the member.
        if (onCalc)
            std::exchange(onCalc, nullptr)();
    }
    void SetLayoutHorizontal() override
    {
        GroupProbe::SetLayoutHorizontal();
        if (onSet)
            std::exchange(onSet, nullptr)();
    }
    std::function<void()> onCalc;
    std::function<void()> onSet;
};

class LayoutRebuilderTest : public UIHostTest
{
protected:
    // Registers the probes under the names used in the Build descriptions, such as "Outer:
    // GroupProbe". The base fixture goes first, and the builders then add their classes to its
    // m_TestImage.
    void SetUp() override
    {
        UIHostTest::SetUp();
        MonoClass* base = OrvaneEngine::EventSystems::UIBehaviour::Class();
        ManagedClassBuilder(m_TestImage, "Tests", "GroupProbe").Parent(base).CppType<GroupProbe>();
        ManagedClassBuilder(m_TestImage, "Tests", "SelfProbe").Parent(base).CppType<SelfProbe>();
        ManagedClassBuilder(m_TestImage, "Tests", "HookedProbe").Parent(base).CppType<HookedProbe>();
    }
    // Only queues the layout root; no pass runs until Update.
    void Mark(const std::string& name) { LayoutRebuilder::MarkLayoutForRebuild(Rect(name)); }
    static int Queued() { return CanvasUpdateRegistry::instance().LayoutQueueCountForTests(); }
    // Runs whatever is queued. Clearing comes first so that calls from earlier steps cannot leak
    // into the next comparison.
    static void Update()
    {
        Events().clear();
        OrvaneEngine::Canvas::SendWillRenderCanvases();
    }
};

TEST_F(LayoutRebuilderTest, MarkingClimbsThroughActiveGroupsToTheLayoutRoot)
{
    struct Case
    {
        const char* what;
        bool disableOuter;
        Steps expected; // the passes of the one queued root
    };
    // Each axis sizes from the innermost group outwards and then controls from the root inwards,
    // and the horizontal axis is finished before the vertical one starts. With both groups active
    // that makes 2 groups x 4 calls = 8 entries.
    const Case cases[] = {
        {"the outer group is the root",
         false,
         {"Inner:CalcH", "Outer:CalcH", "Outer:SetH", "Inner:SetH", "Inner:CalcV", "Outer:CalcV", "Outer:SetV",
          "Inner:SetV"}},
        {"a disabled group stops the walk below it", true, {"Inner:CalcH", "Inner:SetH", "Inner:CalcV", "Inner:SetV"}},
    };
    for (const Case& c : cases)
    {
        Build(R"(
Panel
  Outer: GroupProbe
    Inner: GroupProbe
      Leaf
)");
        // With Outer disabled the climb from Leaf ends at Inner, which becomes the root, so Outer
        // must not appear in the log at all.
        if (c.disableOuter)
            OrvaneEngine::BehaviourRef(&Get<GroupProbe>("Outer")).set_enabled(false);
        Update();
        Mark("Leaf");
        Mark("Inner"); // a second mark under the same root
        // Leaf and Inner lead to the same root, so the second mark must not add a second entry.
        EXPECT_EQ(Queued(), 1) << c.what;
        Update();
        EXPECT_EQ(Events(), c.expected) << c.what;
    }
}

// Layout calls run scripts, which may destroy the rectangle being laid out, its parent or the
// layout root at once: the passes go on over what is left and call nothing destroyed.
TEST_F(LayoutRebuilderTest, ALayoutScriptDestroyingObjectsEndsTheWalkOverThem)
{
    struct Case
    {
        const char* what;
        const char* hooked;    // the object whose group runs the hook
        bool onSet;            // the hook runs on the control call, not the sizing call
        const char* destroyed; // the object the hook destroys
        Steps expected;
    };
    // What remains depends on when the hook runs. Sizing goes from the inside out, so a hook in
    // Inner's sizing that destroys Outer takes Inner along, and "Inner:CalcH" is the only entry.
    // If just Inner is destroyed, Outer still gets all four of its calls, and Inner has only the
    // one logged before its end.
    const Case cases[] = {
        {"sizing the inner group destroys the outer one", "Inner", false, "Outer", {"Inner:CalcH"}},
        {"controlling the outer group destroys it",
         "Outer",
         true,
         "Outer",
         {"Inner:CalcH", "Outer:CalcH", "Outer:SetH"}},
        {"controlling the outer group destroys the inner one",
         "Outer",
         true,
         "Inner",
         {"Inner:CalcH", "Outer:CalcH", "Outer:SetH", "Outer:CalcV", "Outer:SetV"}},
        {"sizing the inner group destroys it",
         "Inner",
         false,
         "Inner",
         {"Inner:CalcH", "Outer:CalcH", "Outer:SetH", "Outer:CalcV", "Outer:SetV"}},
    };
    for (const Case& c : cases)
    {
        Build(R"(
Panel
  Outer: HookedProbe
    Inner: HookedProbe
      Leaf
)");
        Update();
        // Looked up while the whole hierarchy is alive; the hook keeps this reference until the
        // pass calls it.
        Orvane::GameObject& doomed = Object(c.destroyed);
        HookedProbe& hooked = Get<HookedProbe>(c.hooked);
        (c.onSet ? hooked.onSet : hooked.onCalc) = [&doomed] { DestroyObjectHighLevel(&doomed); };
        // Both groups are enabled, so the mark climbs to Outer and the passes cover both hooked
        // objects.
        Mark("Leaf");
        Update();
        EXPECT_EQ(Events(), c.expected) << c.what;
        EXPECT_EQ(c.onSet ? hooked.onSet : hooked.onCalc, nullptr) << c.what; // the hook ran
    }
}

TEST_F(LayoutRebuilderTest, NothingIsQueuedOutsideAGroupWithoutAController)
{
    Build(R"(
Panel
  Leaf
)");
    // Leaf has no group above it and no controller of its own, so there is no layout root to
    // queue.
    Mark("Leaf");
    // A null rectangle is accepted and ignored.
    LayoutRebuilder::MarkLayoutForRebuild(OrvaneEngine::RectTransformRef());
    EXPECT_EQ(Queued(), 0);
}

TEST_F(LayoutRebuilderTest, AParticipantCountsWhenAnyOfItsKindOnTheObjectIsActive)
{
    // Two of a kind on one object, each enabled or not: the object takes part while either is.
    struct Case
    {
        const char* what;
        const char* kind;
        bool disableFirst, disableSecond;
        int queued;
        bool outerRuns; // the mark climbed to the outer group
    };
    // With both controllers disabled, Inner has nothing that takes part and no group above it, so
    // nothing is queued. With both groups on Outer disabled, Inner's own group is still active and
    // becomes the root: one entry is queued, yet Outer does not run.
    const Case cases[] = {
        {"both controllers enabled", "SelfProbe", false, false, 1, false},
        {"the first controller disabled", "SelfProbe", true, false, 1, false},
        {"the second controller disabled", "SelfProbe", false, true, 1, false},
        {"both controllers disabled", "SelfProbe", true, true, 0, false},
        {"the first group disabled", "GroupProbe", true, false, 1, true},
        {"both groups disabled", "GroupProbe", true, true, 1, false},
    };
    for (const Case& c : cases)
    {
        const std::string kind = c.kind;
        const bool groups = kind == "GroupProbe";
        // The pair sits on Outer for groups and on Inner for controllers. In the controller cases
        // Outer has no components, so Inner depends on its own pair alone.
        Build("Panel\n  Outer: " + (groups ? kind + " " + kind : std::string()) +
              "\n    Inner: " + (groups ? std::string("GroupProbe") : kind + " " + kind) + "\n");
        const char* twice = groups ? "Outer" : "Inner";
        std::vector<MonoObject*> scripts;
        // All scripts of the object are walked because both probes have the same type, and the
        // test has to switch each of them separately.
        OrvaneEngine::UI::ScriptComponentsOf(Object(twice), scripts);
        std::vector<OrvaneEngine::EventSystems::UIBehaviour*> probes;
        for (MonoObject* script : scripts)
            if (auto* probe = dynamic_cast<PassRecorder*>(script))
                probes.push_back(probe);
        // An assertion that ends the test, since the next lines index both probes.
        ASSERT_EQ(probes.size(), 2u) << c.what;
        OrvaneEngine::BehaviourRef(probes[0]).set_enabled(!c.disableFirst);
        OrvaneEngine::BehaviourRef(probes[1]).set_enabled(!c.disableSecond);
        Update();
        Mark("Inner");
        EXPECT_EQ(Queued(), c.queued) << c.what;
        Update();
        bool outerRan = false;
        // rfind with position 0 tests for a prefix: "Outer:CalcH" gives 0, while "Inner:CalcH"
        // gives npos.
        for (const std::string& e : Events())
            outerRan = outerRan || e.rfind("Outer:", 0) == 0;
        EXPECT_EQ(outerRan, c.outerRuns) << c.what;
    }
}

TEST_F(LayoutRebuilderTest, TwoSiblingsUnderOneGroupQueueOneRebuilder)
{
    Build(R"(
Group: GroupProbe
  A
  B
)");
    Update();
    // The pool may already hold rebuilders at this point, so the later total is compared with this
    // count, not with a fixed number.
    const int made = LayoutRebuilder::PoolCountAllForTests();
    Mark("A");
    Mark("B");
    EXPECT_EQ(Queued(), 1);
    // The second went straight back to the pool; after the update both are back.
    EXPECT_EQ(LayoutRebuilder::PoolCountAllForTests() - LayoutRebuilder::PoolCountInactiveForTests(), 1);
    Update();
    // Marking B takes a rebuilder while the one for A is still queued, so at least two must exist.
    // If made was 1 the pool grows to 2; if it was 5 it stays at 5.
    EXPECT_EQ(LayoutRebuilder::PoolCountAllForTests(), std::max(made, 2));
    EXPECT_EQ(LayoutRebuilder::PoolCountInactiveForTests(), LayoutRebuilder::PoolCountAllForTests());
    EXPECT_EQ(Events(), (Steps{"Group:CalcH", "Group:SetH", "Group:CalcV", "Group:SetV"}));
}

TEST_F(LayoutRebuilderTest, SelfControllersRunBeforeTheOtherControllersOnTheirObject)
{
    Build(R"(
Root: GroupProbe SelfProbe
  Child: GroupProbe
)");
    Update();
    // Runs all passes inside the call. No Update clears the log before the comparison, so it has
    // to be empty already.
    LayoutRebuilder::ForceRebuildLayoutImmediate(Rect("Root"));
    // On Root the self controller comes before the group on each axis, although the description
    // lists the group first. Child is controlled only after both.
    EXPECT_EQ(Events(), (Steps{"Child:CalcH", "Root:CalcH", "Root:SelfH", "Root:SetH", "Child:SetH", "Child:CalcV",
                               "Root:CalcV", "Root:SelfV", "Root:SetV", "Child:SetV"}));
    EXPECT_EQ(Queued(), 0) << "an immediate rebuild queues nothing";
}

TEST_F(LayoutRebuilderTest, OnlyTheLayoutPhaseRebuilds)
{
    Build("Root: GroupProbe");
    Update();
    // Made by hand and driven directly, without the queue, so that each phase can be passed in
    // alone.
    ScriptRef<LayoutRebuilder> rebuilder(new LayoutRebuilder());
    rebuilder->Initialize(Rect("Root"));
    for (CanvasUpdate phase : {CanvasUpdate::BeforeLayout, CanvasUpdate::AfterLayout, CanvasUpdate::BeforeRender,
                               CanvasUpdate::LateBeforeRender})
        rebuilder->Rebuild(phase);
    EXPECT_TRUE(Events().empty());
    rebuilder->Rebuild(CanvasUpdate::Layout);
    // One group gives four calls: CalcH, SetH, CalcV and SetV.
    EXPECT_EQ(Events().size(), 4u);
    // The hash comes from the root's instance id, so two rebuilders for the same root hash alike.
    EXPECT_EQ(rebuilder->GetHashCode(), Rect("Root").GetInstanceID());
}

TEST_F(LayoutRebuilderTest, TheEnginesReapplyRequestMarksTheLayout)
{
    Build(R"(
Group: GroupProbe
  Child
)");
    Update();
    // Sends the request from the engine's own transform. No Mark is called, so the queued entry
    // can come only from this request.
    static_cast<UI::RectTransform&>(Object("Child").GetComponentTransform()).SendReapplyDrivenProperties();
    EXPECT_EQ(Queued(), 1);
    Update();
    EXPECT_EQ(Events(), (Steps{"Group:CalcH", "Group:SetH", "Group:CalcV", "Group:SetV"}));
}

TEST_F(LayoutRebuilderTest, ARootDestroyedWhileQueuedIsDropped)
{
    Build(R"(
Group: GroupProbe
  Child
)");
    Update();
    Mark("Child");
    // Destroying Group between the mark and the update leaves a queued rebuilder whose root is
    // gone.
    DestroyObjectHighLevel(&Object("Group"));
    Update();
    EXPECT_TRUE(Events().empty());
    // The rebuilder has to return to the pool even though it had nothing to rebuild.
    EXPECT_EQ(LayoutRebuilder::PoolCountInactiveForTests(), LayoutRebuilder::PoolCountAllForTests());
}
} // namespace
} // namespace UITesting

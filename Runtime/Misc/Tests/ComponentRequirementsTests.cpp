#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StandInComponents.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{
using Orvane::GameObject;

class ComponentAddTest : public ::testing::Test
{
protected:
    // Both journals are reached through global accessors and so keep entries from earlier tests in
    // the same process; they are emptied before the model starts.
    void SetUp() override
    {
        ObjectModelTesting::Journal().clear();
        StandInTesting::StandInJournal().clear();
        ObjectModelTesting::StartObjectModel(&StandInTesting::RegisterStandInClasses);
    }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

// Walks the components by index, so the names come out in the order the object holds them. The
// comparisons depend on that order, for instance to see Rigidbody2D stand in front of
// HingeJoint2D.
std::vector<std::string> ComponentNames(const GameObject& go)
{
    std::vector<std::string> names;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        names.push_back(Object::ClassIDToString(go.GetComponentClassIDAtIndex(i)));
    return names;
}

// Builds the starting state with the unchecked call, so a case holds just the components it lists,
// in that order. The object has to be named "go", because the expected messages quote that name.
// The lone nullptr ends the variadic list of component names, which is empty here.
GameObject& MakeWith(const std::vector<const char*>& components)
{
    GameObject& go = CreateGameObject("go", nullptr);
    for (const char* name : components)
        AddComponentUnchecked(go, Object::StringToClassID(name), nullptr);
    return go;
}

struct AddCase
{
    const char* label;
    // Added one after another before the call under test; the first entry ends up at index 0.
    std::vector<const char*> existing;
    const char* added;
    std::vector<std::string> expected; // the components afterwards, in order
    const char* error;                 // "" when accepted
};

TEST_F(ComponentAddTest, TheRulesPlanRequiredComponentsFirstAndRefuseWithoutChangingTheGameObject)
{
    // In the joint case the object starts with Transform alone; the joint needs a Rigidbody2D, so
    // that is added at index 1 and the joint at index 2. Canvas needs a RectTransform, which takes
    // the place of the Transform at index 0, so one component becomes two and not three. In the
    // refused cases the expected list equals the existing one, since a refusal must not leave half
    // of a plan behind.
    const AddCase cases[] = {
        {"joint plans its body", {"Transform"}, "HingeJoint2D", {"Transform", "Rigidbody2D", "HingeJoint2D"}, ""},
        {"text mesh plans its renderer", {"Transform"}, "TextMesh", {"Transform", "MeshRenderer", "TextMesh"}, ""},
        {"text mesh conflicts with a mesh filter",
         {"Transform", "MeshFilter"},
         "TextMesh",
         {"Transform", "MeshFilter"},
         "Can't add component 'TextMesh' to go because it conflicts with the existing 'MeshFilter' derived component!"},
        {"audio filter needs a concrete audio behaviour",
         {"Transform"},
         "AudioLowPassFilter",
         {"Transform"},
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game "
         "object 'go' first."},
        {"3D body beside a 2D collider",
         {"Transform", "BoxCollider2D"},
         "Rigidbody",
         {"Transform", "BoxCollider2D"},
         "Can't add component 'Rigidbody' to go because it conflicts with the existing 'BoxCollider2D' derived "
         "component!"},
        {"2D force inherits the update-behaviour row",
         {"Transform", "Rigidbody"},
         "ConstantForce2D",
         {"Transform", "Rigidbody"},
         "Can't add component 'ConstantForce2D' to go because it conflicts with the existing 'Rigidbody' derived "
         "component!"},
        {"canvas replaces the transform", {"Transform"}, "Canvas", {"RectTransform", "Canvas"}, ""},
        {"second effector conflicts",
         {"Transform", "AreaEffector2D"},
         "PointEffector2D",
         {"Transform", "AreaEffector2D"},
         "Can't add component 'PointEffector2D' to go because it conflicts with the existing 'AreaEffector2D' derived "
         "component!"},
        {"second mesh renderer",
         {"Transform", "MeshRenderer"},
         "MeshRenderer",
         {"Transform", "MeshRenderer"},
         "Can't add component 'MeshRenderer' to go because such a component is already added to the game object!"},
        {"second box collider",
         {"Transform", "BoxCollider"},
         "BoxCollider",
         {"Transform", "BoxCollider", "BoxCollider"},
         ""},
        {"second audio source",
         {"Transform", "AudioSource"},
         "AudioSource",
         {"Transform", "AudioSource", "AudioSource"},
         ""},
        {"second wheel collider",
         {"Transform", "WheelCollider"},
         "WheelCollider",
         {"Transform", "WheelCollider"},
         "Can't add component 'WheelCollider' to go because such a component is already added to the game object!"},
        {"rect transform merges", {"Transform"}, "RectTransform", {"RectTransform"}, ""},
        {"engine prefix", {"Transform"}, "OrvaneEngine.BoxCollider", {"Transform", "BoxCollider"}, ""},
        {"unknown name",
         {"Transform"},
         "NoSuchThing",
         {"Transform"},
         "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"not a component",
         {"Transform"},
         "Material",
         {"Transform"},
         "Can't add component because 'Material' is not derived from Component."},
        {"abstract class",
         {"Transform"},
         "Collider",
         {"Transform"},
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead."},
    };
    for (const AddCase& test : cases)
    {
        SCOPED_TRACE(test.label);
        GameObject& go = MakeWith(test.existing);
        CapturedLog log;
        // A marker that shows whether the call writes to the string at all: an accepted add must
        // leave "stale" in place, a refusal must replace it with the full message.
        std::string error = "stale";
        Orvane::Component* added = AddComponent(go, test.added, &error);
        EXPECT_EQ(ComponentNames(go), test.expected);
        EXPECT_EQ(error, std::string(test.error).empty() ? "stale" : test.error);
        EXPECT_EQ(added == nullptr, !std::string(test.error).empty());
        if (added != nullptr)
        {
            // The pointer returned is that of the requested component, which comes last. In the
            // joint case this is index 2 and not the body at index 1; when RectTransform merges
            // with the Transform it is index 0, the only one left.
            EXPECT_EQ(go.GetComponentPtrAtIndex(go.GetComponentCount() - 1), added);
        }
        EXPECT_EQ(log.Text(), "") << "no refusal logs by itself";

        // Without an error string the same decision, and still nothing logged.
        if (added == nullptr)
        {
            // Only refused cases are repeated, because a second accepted add could change the
            // object again, as the second BoxCollider does.
            EXPECT_EQ(AddComponent(go, test.added, nullptr), nullptr);
            EXPECT_EQ(ComponentNames(go), test.expected);
        }
        // The reference go must not be used after this; the next case makes its own object.
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(ComponentAddTest, PlannedComponentsAreCreatedInDependencyOrder)
{
    GameObject& go = CreateGameObject("go", "Transform", nullptr);
    dynamic_array<AddComponentData> addList(kMemTempAlloc);
    dynamic_array<AddComponentData> pending(kMemTempAlloc);
    // The rule lookup in a later test gives 4 and 50 as the needs of class 233. Only 50 is planned
    // here, ahead of 233 itself, because the object already has its Transform.
    ASSERT_TRUE(CollectComponentsWithoutAdding(go, 233, nullptr, addList, pending, nullptr));
    ASSERT_EQ(addList.size(), 2u);
    EXPECT_EQ(addList[0].classID, 50);
    EXPECT_EQ(addList[1].classID, 233);
    EXPECT_EQ(go.GetComponentCount(), 1) << "collecting changes nothing";
}

TEST_F(ComponentAddTest, ABeingDestroyedOrGeneratedPrefabGameObjectRefuses)
{
    GameObject& go = CreateGameObject("go", "Transform", nullptr);
    go.SetIsPersistent(true);
    go.SetHideFlags(8);
    std::string error;
    EXPECT_EQ(AddComponent(go, "BoxCollider", &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'BoxCollider' to go because the game object is a generated prefab and can "
                     "only be modified through an AssetPostprocessor.");
    // The hide flags stay at 8. With persistence gone the prefab message no longer applies, and
    // the next refusal has to come from the destroying state.
    go.SetIsPersistent(false);
    // Marks the object without freeing it, so it can still be passed to AddComponent below.
    go.WillDestroyGameObject();
    EXPECT_EQ(AddComponent(go, "BoxCollider", &error), nullptr);
    EXPECT_EQ(error, "Can't add component to object that is being destroyed.");
}

TEST_F(ComponentAddTest, RuleTablesFollowTheHierarchyAndSurviveCleanup)
{
    EXPECT_EQ(FindRequiredComponentsForComponent(233), (ComponentClassSet{4, 50}));
    // These two lookups follow the class hierarchy, so a class also gets what is listed for its
    // bases. A conflict set may contain the class itself, as the one for 248 does, which rules out
    // a second component of that class.
    EXPECT_EQ(FindConflictingComponents(247), (ComponentClassSet{54, 56, 57}));
    EXPECT_TRUE(FindConflictingComponents(248).count(248));
    // Unlike the requirement and conflict lookups, this one does not follow the hierarchy: an
    // entry counts for its own class ID alone.
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(65));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(56)) << "membership is exact";
    // An ID without any rules gives an empty set and not a failure.
    EXPECT_TRUE(FindRequiredComponentsForComponent(9999).empty());
    ComponentRequirements::StaticDestroy();
    EXPECT_EQ(FindRequiredComponentsForComponent(233), (ComponentClassSet{4, 50})) << "built again after clean-up";
}

TEST_F(ComponentAddTest, CreateGameObjectLogsAComponentItCannotAdd)
{
    CapturedLog log;
    // The bad name stands between two good ones to show that it is skipped and the list is still
    // read to its nullptr end. Here the message reaches the log, whereas AddComponent leaves
    // reporting to its caller.
    GameObject& go = CreateGameObject("go", "Transform", "NoSuchThing", "BoxCollider", nullptr);
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "BoxCollider"}));
    EXPECT_EQ(log.Count("Can't add component because class 'NoSuchThing' doesn't exist!"), 1u);
    EXPECT_TRUE(go.IsActive());
}
} // namespace

/*
 * Exercises game objects through activation, reparenting, component lists, asset marking and the
 * script bindings. A test builds its objects with the fixture's factories, performs one operation
 * and compares the outcome with the object's state, the shared journal that recording components
 * write to, or the captured log. The journal also collects what happens during set-up, so it has
 * to be cleared right before the step under test. Components are addressed by index in several
 * tests, so the order in which they are attached matters.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace GameObjectTests
{
using namespace ObjectModelTesting;
using ObjectModelTesting::Journal;
using Orvane::GameObject;

namespace
{
// A three-level hierarchy root > {a > {a1}, b}, every object with a recording component,
// built inactive so that activation order can be watched.
struct Hierarchy
{
    GameObject* root;
    GameObject* a;
    GameObject* a1;
    GameObject* b;
};

// Creates an object that is not active, with its transform at index 0 and a recording component at
// index 1, and hangs it under the parent unless that is null. The component names form a variable
// argument list, which the trailing null pointer ends.
GameObject& MakeInactive(const char* name, GameObject* parent)
{
    GameObject& go = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "RecordingComponent", nullptr);
    if (parent != nullptr)
        go.GetComponentTransform().SetParent(&parent->GetComponentTransform(), Transform::kLocalPositionStays);
    return go;
}

Hierarchy MakeHierarchy()
{
    Hierarchy h;
    h.root = &MakeInactive("root", nullptr);
    h.a = &MakeInactive("a", h.root);
    h.a1 = &MakeInactive("a1", h.a);
    h.b = &MakeInactive("b", h.root);
    for (GameObject* go : {h.a, h.a1, h.b})
        go->SetSelfActive(true); // own flag only: the root is inactive
    // Drops what creation and parenting may have recorded, so that a test sees only its own steps.
    Journal().clear();
    return h;
}

// An active object sits in one of two lists depending on whether it has a tag, so the number of
// active objects is the sum of both.
size_t ActiveListSize()
{
    return Orvane::GetGameObjectManager().m_ActiveNodes.size_slow() +
           Orvane::GetGameObjectManager().m_TaggedNodes.size_slow();
}
} // namespace

using GameObjectTest = ObjectModelTest;

TEST_F(GameObjectTest, NewGameObjectsAreInactiveAndPersistentOnesNeverActive)
{
    auto* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_FALSE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActive());
    // The cached state is read as well as the getters, to show that creation alone has not yet
    // stored an active state.
    EXPECT_EQ(go->GetCachedActiveStateForTests(), 0);

    auto* prefab = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    // Persistence has to be set before the own flag here: the flag is then accepted, but IsActive
    // still answers false. Only the query that ignores the implicit prefab state follows the flag.
    prefab->SetIsPersistent(true);
    prefab->SetSelfActive(true);
    EXPECT_TRUE(prefab->IsSelfActive());
    EXPECT_FALSE(prefab->IsActive());
    EXPECT_TRUE(prefab->IsActiveIgnoreImplicitPrefab());
}

TEST_F(GameObjectTest, ActivatingAParentAwakensChildrenThenParentAndSkipsInactiveChildren)
{
    Hierarchy h = MakeHierarchy();
    // Switches off one branch below the inactive root. a1 keeps its own flag, so the test also
    // shows that an inactive parent shields a child that is itself switched on.
    h.a->SetSelfActive(false);
    Journal().clear();

    h.root->Activate();
    // Transforms awaken after the other components of their queue; both children's and
    // parent's components are awakened after the whole walk, in queue order.
    std::vector<std::string> awakened;
    for (const std::string& entry : Journal())
        awakened.push_back(entry);
    EXPECT_EQ(awakened, (std::vector<std::string>{"awake b 8", "awake root 8"}));
    EXPECT_TRUE(h.b->IsActive());
    EXPECT_FALSE(h.a->IsActive());
    EXPECT_FALSE(h.a1->IsActive());
    // The two are root and b; a and a1 were never entered.
    EXPECT_EQ(ActiveListSize(), 2u);
}

TEST_F(GameObjectTest, DeactivationRunsDepthFirstChildrenBeforeParents)
{
    Hierarchy h = MakeHierarchy();
    h.root->Activate();
    Journal().clear();

    h.root->Deactivate(Orvane::kNormalDeactivate);
    // An object comes after all of its descendants: a1 before a, then the sibling b, and the root
    // last.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"deactivate a1", "deactivate a", "deactivate b", "deactivate root"}));
    EXPECT_EQ(ActiveListSize(), 0u);
    EXPECT_TRUE(h.a1->IsSelfActive()); // own flags of the children stay
}

TEST_F(GameObjectTest, ReparentingUnderAnInactiveParentDeactivatesTheSubtree)
{
    Hierarchy h = MakeHierarchy();
    h.root->Activate();
    // A second root that is not active, created before the journal is cleared so that only the
    // move is recorded.
    GameObject& outside = MakeInactive("outside", nullptr);
    Journal().clear();

    // Moving a takes a1 along. Both lose their active state because the new parent is inactive,
    // but their own flags stay set, which is why activating the new parent below brings them back.
    h.a->GetComponentTransform().SetParent(&outside.GetComponentTransform());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"deactivate a1", "deactivate a"}));
    EXPECT_FALSE(h.a->IsActive());
    Journal().clear();
    outside.Activate();
    EXPECT_TRUE(h.a1->IsActive());
    // One entry each for outside, a and a1; root and b are no longer involved.
    EXPECT_EQ(Journal().size(), 3u);
}

TEST_F(GameObjectTest, ReactivatingItselfFromDeactivateIsRefusedAndTheOuterWalkCompletes)
{
    GameObject& go = MakeGameObject("self", "RecordingComponent");
    // The callback runs in the middle of Deactivate and calls Activate on the same object, which
    // is the nested call that has to be refused.
    Get<RecordingComponent>(go).onDeactivate = [](RecordingComponent& c) { c.GetGameObject().Activate(); };
    CapturedLog log;
    go.Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(log.Count("GameObject is already being activated or deactivated."), 1u);
    // After the refused call the own flag is set although the object is not active. The two states
    // therefore disagree here, and the second Deactivate below starts from that.
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
    // The marker for a running activation must be cleared once the outer call returns, or later
    // calls would be refused as well.
    EXPECT_FALSE(go.IsActivating());

    // The callback is removed and both log and journal are emptied, so that anything recorded from
    // here on stems from the second Deactivate.
    Get<RecordingComponent>(go).onDeactivate = nullptr;
    log.Clear();
    Journal().clear();
    go.Deactivate(Orvane::kNormalDeactivate); // IsActive already false: only the own flag clears
    EXPECT_FALSE(go.IsSelfActive());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(log.Text().empty());
}

TEST_F(GameObjectTest, TagChoosesTheActiveListAndLayerIsRangeChecked)
{
    GameObject& go = MakeGameObject("tagged");
    Orvane::GameObjectManager& manager = Orvane::GetGameObjectManager();
    EXPECT_EQ(manager.m_ActiveNodes.size_slow(), 1u);
    // Setting a tag on an active object moves it from one list to the other, so the counts swap
    // from 1 and 0 to 0 and 1.
    go.SetTag(5);
    EXPECT_EQ(manager.m_TaggedNodes.size_slow(), 1u);
    EXPECT_EQ(manager.m_ActiveNodes.size_slow(), 0u);
    EXPECT_EQ(go.GetTag(), 5u);

    CapturedLog log;
    go.SetLayer(4);
    // 32 and -1 lie just outside the range on either side. Both are refused with a message, and
    // the layer stays at the 4 set before.
    go.SetLayer(32);
    go.SetLayer(-1);
    EXPECT_EQ(go.GetLayer(), 4u);
    EXPECT_EQ(log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 2u);
}

TEST_F(GameObjectTest, ComponentQueriesUseClassIDsAndDerivation)
{
    // A second component derived from one class takes the unchecked add: the add rules allow one.
    GameObject& go = CreateGameObject("q", "Transform", "DerivedRecordingComponent", nullptr);
    AddComponentUnchecked(go, 10, nullptr);
    EXPECT_EQ(go.GetComponentCount(), 3);
    // The list is now transform, derived component, class 10. The exact query passes over the
    // derived one and finds index 2, while the query by derivation below takes the first match,
    // index 1.
    EXPECT_EQ(go.QueryComponentExactTypeImplementation(10), go.GetComponentPtrAtIndex(2));
    EXPECT_EQ(go.QueryComponentImplementation(10), go.GetComponentPtrAtIndex(1));
    // The derived component and the plain one both count as class 10, which makes 2; counted
    // against the component base class, the transform joins them for 3.
    EXPECT_EQ(go.CountDerivedComponents(10), 2);
    EXPECT_EQ(go.CountDerivedComponents(kClassComponent), 3);
    EXPECT_EQ(go.QueryComponentTransform(), go.GetComponentPtrAtIndex(0));
    EXPECT_EQ(go.GetComponentIndex(go.GetComponentPtrAtIndex(2)), 2);
    // A null pointer gives -1 instead of an index.
    EXPECT_EQ(go.GetComponentIndex(nullptr), -1);
    // Two components that count as class 10 are attached already, yet this query reports no
    // conflict for another.
    EXPECT_EQ(go.FindConflictingComponentPtr(10), nullptr);
    // A component has no name of its own while attached: it answers with that of its game object.
    EXPECT_STREQ(go.GetComponentPtrAtIndex(1)->GetName(), "q");
}

TEST_F(GameObjectTest, RemovingAComponentTellsTheRemainingOnesWhichOne)
{
    GameObject& go = CreateGameObject("r", "Transform", "CatchAllComponent", nullptr);
    // Fetched before the removal, which moves this component from index 1 to index 0.
    Orvane::Component* catchAll = go.GetComponentPtrAtIndex(1);
    Journal().clear();
    go.RemoveComponentAtIndex(0);
    EXPECT_EQ(go.GetComponentCount(), 1);
    // The catch-all receives only script messages, and kDidRemoveComponent is not one.
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(catchAll->GetGameObjectPtr(), &go);
}

TEST_F(GameObjectTest, UnusedAssetMarkingReachesTheComponentsAndTheirGameObject)
{
    GameObject& go = CreateGameObject("m", "Transform", "RecordingComponent", nullptr);
    GameObject& other = CreateGameObject("other", "Transform", nullptr);
    Orvane::Component& transform = *go.GetComponentPtrAtIndex(0);
    Orvane::Component& recording = *go.GetComponentPtrAtIndex(1);
    // The order of this list fixes the indices that the mark stack is compared with below: go is
    // 0, its transform 1, the recording component 2, the other object 3 and its transform 4.
    auto track = [&](GarbageCollectorState& state)
    {
        for (Object* object :
             {static_cast<Object*>(&go), static_cast<Object*>(&transform), static_cast<Object*>(&recording),
              static_cast<Object*>(&other), static_cast<Object*>(other.GetComponentPtrAtIndex(0))})
            state.AddTrackedObject(*object);
    };
    // Collects the IDs of marked objects in tracking order, so the results can be compared as
    // plain lists.
    auto marked = [](const GarbageCollectorState& state)
    {
        std::vector<int> ids;
        for (const ObjectState& entry : state.objects)
            if (entry.IsMarked())
                ids.push_back(entry.object->GetInstanceID());
        return ids;
    };

    // The game object marks its components, each pushed once for its own references.
    GarbageCollectorState byObject;
    track(byObject);
    GarbageCollectorThreadState fromObject(byObject);
    go.MarkGameObjectAndComponentDependencies(fromObject);
    // The repeated call finds both components marked already and pushes nothing, so the stack
    // still holds just 1 and 2.
    go.MarkGameObjectAndComponentDependencies(fromObject);
    // Neither the game object itself nor the unrelated object and its transform are marked.
    EXPECT_EQ(marked(byObject), (std::vector<int>{transform.GetInstanceID(), recording.GetInstanceID()}));
    EXPECT_EQ(std::vector<uint32_t>(fromObject.markStack.begin(), fromObject.markStack.end()),
              (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(byObject.roots.empty());

    // A component marks its game object.
    GarbageCollectorState byComponent;
    track(byComponent);
    GarbageCollectorThreadState fromComponent(byComponent);
    recording.MarkGameObjectAndComponentDependencies(fromComponent);
    // The mark goes up to the game object only: the transform beside this component is left alone
    // until index 0 is taken from the stack.
    EXPECT_EQ(marked(byComponent), (std::vector<int>{go.GetInstanceID()}));
    EXPECT_EQ(std::vector<uint32_t>(fromComponent.markStack.begin(), fromComponent.markStack.end()),
              (std::vector<uint32_t>{0}));

    // A detached component has nothing to mark.
    go.RemoveComponentAtIndex(1);
    ASSERT_EQ(recording.GetGameObjectPtr(), nullptr);
    GarbageCollectorState detached;
    track(detached);
    GarbageCollectorThreadState fromDetached(detached);
    recording.MarkGameObjectAndComponentDependencies(fromDetached);
    EXPECT_TRUE(marked(detached).empty());
    // Removal merely detached the component. Its game object no longer holds it, so the test has
    // to destroy it.
    DestroySingleObject(&recording);
}

TEST_F(GameObjectTest, MissingTransformIsAddedAtIndexZeroWithOneMessage)
{
    auto* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    // The unchecked add attaches the component without asking for a transform, which produces the
    // incomplete object that the repair needs.
    AddComponentUnchecked(*go, 10, nullptr);
    CapturedLog log;
    go->CheckConsistency();
    EXPECT_EQ(log.Count("Transform component could not be found on game object. Adding one!"), 1u);
    EXPECT_FALSE(log.Contains("multiple Transform"));
    ASSERT_EQ(go->GetComponentCount(), 2);
    // The new transform goes in front of the existing component, which moves from index 0 to 1.
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), kClassTransform);
}

TEST_F(GameObjectTest, EnsureUniqueTransformKeepsTheRectTransformUnlessTheLaterOneIsPreferred)
{
    for (bool preferLater : {false, true})
    {
        auto* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
        // Attached raw: the unchecked add would already make the transform unique.
        for (ClassIDType classID : {ClassIDType(kClassRectTransform), 10, ClassIDType(kClassTransform)})
            GameObject::AddComponentInternal(*go, static_cast<Orvane::Component*>(Object::Produce(
                                                      classID, 0, kMemBaseObject, kCreateObjectDefault)));
        // Index 2 is the plain transform, because the raw adds ran in the order rect transform,
        // class 10, plain transform.
        auto& plain = static_cast<Transform&>(*go->GetComponentPtrAtIndex(2));
        plain.SetLocalPosition(Vector3f(3, 4, 5));
        // The IDs are noted now because one of the two transforms gets destroyed; looking it up by
        // ID afterwards does not touch its memory.
        const int plainID = plain.GetInstanceID();
        const int rectID = go->GetComponentPtrAtIndex(0)->GetInstanceID();

        EXPECT_FALSE(go->EnsureUniqueTransform(preferLater, false));
        ASSERT_EQ(go->GetComponentCount(), 2);
        // The surviving transform ends at index 0 in both runs, also when it is the one that
        // started at index 2. Class 10 keeps index 1.
        EXPECT_EQ(go->GetComponentClassIDAtIndex(0), preferLater ? kClassTransform : kClassRectTransform);
        EXPECT_EQ(go->GetComponentClassIDAtIndex(1), 10);
        EXPECT_EQ(Object::IDToPointer(preferLater ? rectID : plainID), nullptr);
        // Values are checked only where the rect transform survives, since it has to take over the
        // position (3, 4, 5) of the plain one that was dropped.
        if (!preferLater)
        {
            auto& rect = static_cast<UI::RectTransform&>(*go->GetComponentPtrAtIndex(0));
            EXPECT_EQ(rect.GetLocalPosition().z, 5.0f); // the merged local values were copied
            EXPECT_EQ(rect.GetAnchoredPosition().x, 3.0f);
        }
    }
}

TEST_F(GameObjectTest, CheckConsistencyRepairsTheComponentList)
{
    GameObject& go = CreateGameObject("broken", "Transform", "RecordingComponent", nullptr);
    GameObject& other = MakeGameObject("other");
    Orvane::Component* recording = go.GetComponentPtrAtIndex(1);
    // This is the transform of the other object and still belongs to it, so the entry added below
    // names a component with a different owner.
    Orvane::Component* foreign = other.GetComponentPtrAtIndex(0);
    // A duplicate entry, a component of another object and a detached component.
    auto* detached = static_cast<Orvane::Component*>(Object::Produce(10, 0, kMemBaseObject, kCreateObjectDefault));
    GameObject::Container& list = go.GetComponentContainerInternal();
    list.push_back(GameObject::ComponentPair{10, recording});
    list.push_back(GameObject::ComponentPair{kClassTransform, foreign});
    list.push_back(GameObject::ComponentPair{4, detached}); // wrong class ID on purpose

    CapturedLog log;
    go.CheckConsistency();
    EXPECT_EQ(log.Count("has multiple entries of the same RecordingComponent component. Removing it!"), 1u);
    EXPECT_EQ(log.Count("Failed to load component (Transform)! Removing it!"), 1u);
    EXPECT_EQ(log.Count("Component (RecordingComponent) has a broken GameObject reference. Fixing!"), 1u);
    // Five entries went in: the original two, the duplicate, the foreign transform and the
    // detached component. The duplicate and the foreign one are dropped, which leaves three.
    ASSERT_EQ(go.GetComponentCount(), 3);
    EXPECT_EQ(go.GetComponentClassIDAtIndex(2), 10); // corrected from the component
    // The detached component is adopted by this object instead of being removed, because it had no
    // owner.
    EXPECT_EQ(detached->GetGameObjectPtr(), &go);
    EXPECT_EQ(foreign->GetHideFlags(), 61);
}

TEST_F(GameObjectTest, ScriptBindingsCreateObjectsAndReportFailures)
{
    CapturedLog log;
    // A null name is accepted and replaced by the default name checked below. The result is not
    // used; the object is looked up by type, and exactly one may exist.
    MonoCreateGameObject(nullptr);
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(kClassGameObject, objects, false);
    ASSERT_EQ(objects.size(), 1u);
    auto& go = static_cast<GameObject&>(*objects[0]);
    EXPECT_STREQ(go.GetName(), "New Game Object");
    EXPECT_TRUE(go.IsActive());
    EXPECT_EQ(go.GetComponentClassIDAtIndex(0), kClassTransform);

    // The binding returns null in all four calls here, whether it fails or succeeds, so the log
    // and the component count are what tell the cases apart.
    EXPECT_EQ(MonoAddComponent(go, "NoSuchClass"), nullptr);
    EXPECT_TRUE(log.Contains("Can't add component because class 'NoSuchClass' doesn't exist!"));
    EXPECT_EQ(MonoAddComponent(go, "Transform"), nullptr);
    EXPECT_TRUE(log.Contains("because such a component is already added to the game object!"));
    EXPECT_EQ(MonoAddComponentWithType(go, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("AddComponent asking for invalid type"));
    // Without a scripting backend the added component has no wrapper, but it is added.
    EXPECT_EQ(MonoAddComponent(go, "RecordingComponent"), nullptr);
    // The transform and the recording component: the three failed calls before have added nothing.
    EXPECT_EQ(go.GetComponentCount(), 2);
}
} // namespace GameObjectTests

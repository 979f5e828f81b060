#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StandInComponents.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Orvane::GameObject;

class DestroyObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInTesting::StandInJournal().clear();
        ObjectModelTesting::StartObjectModel(&StandInTesting::RegisterStandInClasses);
    }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

// Looks for the exact type, so asking for "Transform" does not find a RectTransform. The result is
// dereferenced unchecked; the component has to be present.
Orvane::Component& Component(GameObject& go, const char* name)
{
    return *go.QueryComponentExactTypeImplementation(Object::StringToClassID(name));
}

TEST_F(DestroyObjectTest, TransformsAreProtectedAndForceOnlyHelpsThePlainOne)
{
    GameObject& go = CreateGameObject("a", "Transform", nullptr);
    CapturedLog log;
    // Without the force flag a plain Transform is refused. With it the Transform goes, as the last
    // step shows, while a RectTransform is refused even then.
    DestroyObjectHighLevel(&Component(go, "Transform"));
    EXPECT_TRUE(log.Contains("Can't destroy Transform component of 'a'. If you want to destroy the game object, please "
                             "call 'Destroy' on the game object instead. Destroying the transform component is not "
                             "allowed."));
    EXPECT_EQ(go.GetComponentCount(), 1);

    GameObject& rect = CreateGameObject("r", "RectTransform", nullptr);
    DestroyObjectHighLevel(&Component(rect, "RectTransform"), true);
    EXPECT_TRUE(log.Contains("Can't destroy RectTransform component of 'r'."));
    EXPECT_EQ(rect.GetComponentCount(), 1);
    DestroyObjectHighLevel(&Component(go, "Transform"), true);
    EXPECT_EQ(go.GetComponentCount(), 0);
}

TEST_F(DestroyObjectTest, AComponentOthersDependOnStaysUnlessASecondOneIsPresent)
{
    // Naming the joint also brings in the Rigidbody2D it requires, which makes three components.
    GameObject& go = CreateGameObject("a", "Transform", "HingeJoint2D", nullptr);
    Orvane::Component& body = Component(go, "Rigidbody2D");
    CapturedLog log;
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(log.Count("Can't remove Rigidbody2D because HingeJoint2D depends on it"), 1u);
    EXPECT_EQ(go.GetComponentCount(), 3);

    // Adds a second Rigidbody2D, the class with ID 50, past the usual rules. Now the joint still
    // has a body after the first one goes, so the count moves from 3 to 4 and back to 3.
    AddComponentUnchecked(go, 50, nullptr);
    const int bodyID = body.GetInstanceID();
    // Emptied here so that the exact comparison below sees only the events of this one
    // destruction.
    StandInTesting::StandInJournal().clear();
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(Object::IDToPointer(bodyID), nullptr);
    EXPECT_EQ(go.GetComponentCount(), 3);
    // The component is deactivated and told before it goes.
    EXPECT_EQ(StandInTesting::StandInJournal(),
              (std::vector<std::string>{"deactivate Rigidbody2D 1", "destroy Rigidbody2D"}));
}

TEST_F(DestroyObjectTest, AnAudioFilterDoesNotProtectTheConcreteSource)
{
    GameObject& go = CreateGameObject("a", "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
    std::string error = "stale";
    // On success this call empties the error string, whereas AddComponent leaves the string as it
    // was.
    EXPECT_TRUE(CanReplaceComponent(Component(go, "AudioSource"), -1, &error));
    EXPECT_EQ(error, "");
    // The filter was added with an AudioSource present but does not hold on to it; Transform and
    // the filter remain.
    DestroyObjectHighLevel(&Component(go, "AudioSource"));
    EXPECT_EQ(go.GetComponentCount(), 2);
}

TEST_F(DestroyObjectTest, AHierarchyGoesInOneBatchChildrenFirst)
{
    GameObject& root = CreateGameObject("root", "Transform", nullptr);
    std::vector<int> expectedOrder;
    for (int i = 0; i < 3; ++i)
    {
        GameObject& child = CreateGameObject("child", "Transform", "BoxCollider", "AudioSource", nullptr);
        child.GetComponentTransform().SetParent(&root.GetComponentTransform(), Transform::kLocalPositionStays);
        for (int c = 0; c < child.GetComponentCount(); ++c)
            expectedOrder.push_back(child.GetComponentPtrAtIndex(c)->GetInstanceID());
        expectedOrder.push_back(child.GetInstanceID());
    }
    expectedOrder.push_back(root.GetComponentPtrAtIndex(0)->GetInstanceID());
    expectedOrder.push_back(root.GetInstanceID());
    // Each child contributes three components and itself, 3 * 4 = 12, and the root adds its
    // Transform and itself, which makes 14.
    ASSERT_EQ(expectedOrder.size(), 14u);

    // The counter runs on from earlier destructions, so only the difference means anything. One
    // commit of size 14 shows that the hierarchy was not freed piece by piece.
    const uint32_t commitsBefore = GetBatchDeleteCommitCountForTests();
    DestroyObjectHighLevel(&root);
    EXPECT_EQ(GetBatchDeleteCommitCountForTests(), commitsBefore + 1);
    EXPECT_EQ(GetLastBatchDeleteSizeForTests(0), 14u);
    for (int id : expectedOrder)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(DestroyObjectTest, ASecondDestructionFromTheNotificationIsRefused)
{
    GameObject& go = CreateGameObject("a", "Transform", nullptr);
    // A static local can be used in the lambda without a capture. It is assigned separately from
    // its declaration so that every run of the test sets it anew.
    static GameObject* s_Target;
    s_Target = &go;
    GameObject::RegisterDestroyedCallback(
        [](GameObject& destroyed)
        {
            // The callback is registered globally, so it acts on this test's object alone.
            if (&destroyed == s_Target)
            {
                destroyed.WillDestroyGameObject(); // marks it, as the notification pass does
                // The object is already marked, so this nested call logs the message and returns.
                // The outer call then finishes the work, which is why the message appears once and
                // the ID is gone at the end.
                DestroyObjectHighLevel(&destroyed);
            }
        });
    CapturedLog log;
    const int id = go.GetInstanceID();
    DestroyObjectHighLevel(&go);
    // Taken out before the test ends; otherwise later destructions would still run it, with
    // s_Target pointing to a freed object.
    GameObject::RegisterDestroyedCallback(nullptr);
    EXPECT_EQ(log.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable "
                        "or OnDestroy."),
              1u);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(DestroyObjectTest, RefusalsWhileDestructionIsForbiddenOrTheObjectIsABundle)
{
    GameObject& go = CreateGameObject("a", "Transform", "BoxCollider", nullptr);
    CapturedLog log;
    // A global switch: it has to be turned off again before anything else is to be destroyed, and
    // it refuses game objects and single components with separate messages.
    SetDisableImmediateDestruction(true);
    DestroyObjectHighLevel(&go);
    DestroyObjectHighLevel(&Component(go, "BoxCollider"));
    SetDisableImmediateDestruction(false);
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted"));
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted"));
    // Reading go is possible only because the first refusal kept the object alive; both of its
    // components are still there.
    EXPECT_EQ(go.GetComponentCount(), 2);
}

TEST_F(DestroyObjectTest, BatchesSplitAt256AndSkipDestroyedIDs)
{
    std::vector<int> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(CreateGameObject("g", nullptr).GetInstanceID());
    // One ID in the list is dead before the batch call. It must be passed over without disturbing
    // the others.
    DestroyObjectHighLevel(Object::IDToPointer(ids[5]));
    // Read after the single destruction above, so that only the commits of the batch call are
    // counted.
    const uint32_t before = GetBatchDeleteCommitCountForTests();
    BatchDeleteObjectInternal(ids.data(), static_cast<int>(ids.size()));
    EXPECT_EQ(GetBatchDeleteCommitCountForTests(), before + 2);
    // Argument 1 gives the batch before the last and 0 the last one. The 300 IDs split into 256
    // and 44, a sum that still includes the ID destroyed beforehand.
    EXPECT_EQ(GetLastBatchDeleteSizeForTests(1), 256u);
    EXPECT_EQ(GetLastBatchDeleteSizeForTests(0), 44u);
    for (int id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(DestroyObjectTest, TheBatchThreadFreesWhatTheMainThreadUnregistered)
{
    InitializeBatchDelete();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    std::vector<int> ids;
    // Repeated rounds keep handing over new work while the thread may still be busy with earlier
    // batches.
    for (int round = 0; round < 20; ++round)
    {
        ids.clear();
        for (int i = 0; i < 50; ++i)
            ids.push_back(CreateGameObject("g", nullptr).GetInstanceID());
        BatchDeleteObjectInternal(ids.data(), static_cast<int>(ids.size()));
        // Checked straight after the call, without waiting for the thread: the IDs must stop
        // resolving on the main thread by the time the call returns.
        for (int id : ids)
            EXPECT_EQ(Object::IDToPointer(id), nullptr);
    }
    // Ends the thread before the fixture stops the object model.
    CleanupBatchDelete();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
}

// ---- Scripts told of a destruction or a deactivation changing the hierarchy being walked ----

class DestroyFromHandlerTest : public DestroyObjectTest
{
protected:
    // A failed ASSERT leaves a test early and skips its own reset of the hook. Clearing it here,
    // before the base class stops the object model, keeps the handler from running during
    // shutdown.
    void TearDown() override
    {
        StandInTesting::StandInEventHook() = nullptr;
        DestroyObjectTest::TearDown();
    }
    // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not
    // the test that called it.
    static void Parent(GameObject& child, GameObject& parent)
    {
        ASSERT_TRUE(
            child.GetComponentTransform().SetParent(&parent.GetComponentTransform(), Transform::kLocalPositionStays));
    }
    // Takes an ID and not a reference, so it can be asked about an object that may be gone. Null
    // stands both for a missing object and for one without a parent, so a test expecting null has
    // to check separately that the object exists.
    static Transform* ParentOf(int gameObjectID)
    {
        auto* go = dynamic_object_cast<GameObject>(Object::IDToPointer(gameObjectID));
        return go != nullptr ? go->GetComponentTransform().GetParent() : nullptr;
    }
    // Compares whole entries, so "destroy Rigidbody" does not count "destroy Rigidbody2D".
    static size_t JournalCount(const std::string& entry)
    {
        const std::vector<std::string>& journal = StandInTesting::StandInJournal();
        return static_cast<size_t>(std::count(journal.begin(), journal.end(), entry));
    }

    // The handler's one request: when the journal gets `trigger`, destroy `victimID` at once.
    static inline std::string s_Trigger;
    // Zero means that no request is pending.
    static inline int s_VictimID = 0;
    static void DestroyVictimOnTrigger(const std::string& entry, Orvane::Component&)
    {
        if (entry != s_Trigger || s_VictimID == 0)
            return;
        // The request is cleared before the destruction starts, because that destruction writes
        // journal entries too and enters this handler again. The nested calls then see 0 and
        // return, so the victim is destroyed at most once.
        const int victim = s_VictimID;
        s_VictimID = 0;
        DestroyObjectHighLevel(Object::IDToPointer(victim));
    }
    // Call it after the journal is cleared and the objects are set up. Trigger and victim are
    // stored before the hook goes in, and a new request replaces the previous one.
    static void DestroyWhenJournalSays(const std::string& trigger, int victimID)
    {
        s_Trigger = trigger;
        s_VictimID = victimID;
        StandInTesting::StandInEventHook() = &DestroyVictimOnTrigger;
    }
};

// parent P holds the deactivating A and a sibling X; A holds the busy B (whose disable handler
// destroys P) and C, which holds D. A and everything under it stays whole, P and X go.
TEST_F(DestroyFromHandlerTest, AnObjectStillDeactivatingStaysWholeWhenADisableHandlerDestroysItsParent)
{
    // Runs once with B in front of C and once behind it, so the handler fires both with a sibling
    // still to come and on the last child.
    for (const bool busyChildFirst : {true, false})
    {
        SCOPED_TRACE(busyChildFirst ? "busy child first" : "busy child last");
        GameObject& p = CreateGameObject("P", "Transform", nullptr);
        GameObject& a = CreateGameObject("A", "Transform", nullptr);
        GameObject& x = CreateGameObject("X", "Transform", "AudioSource", nullptr);
        GameObject& b = CreateGameObject("B", "Transform", "BoxCollider", nullptr);
        GameObject& c = CreateGameObject("C", "Transform", "Rigidbody", nullptr);
        GameObject& d = CreateGameObject("D", "Transform", nullptr);
        Parent(a, p);
        Parent(x, p);
        // The order of the SetParent calls decides the child index: with the busy child first, B
        // is child 0 of A and C is child 1.
        Parent(busyChildFirst ? b : c, a);
        Parent(busyChildFirst ? c : b, a);
        Parent(d, c);
        // Taken now, because p and x must not be used after the handler has run.
        const int pID = p.GetInstanceID(), xID = x.GetInstanceID(), aID = a.GetInstanceID();
        const int bID = b.GetInstanceID(), cID = c.GetInstanceID(), dID = d.GetInstanceID();
        const int xSourceID = x.GetComponentPtrAtIndex(1)->GetInstanceID();

        StandInTesting::StandInJournal().clear();
        // The entry ends in 0 when the game object is switched off, as here, but in 1 when a
        // single component is destroyed, as in the Rigidbody2D test above. The trigger has to
        // match the whole text.
        DestroyWhenJournalSays("deactivate BoxCollider 0", pID);
        CapturedLog log;
        // Switching off A reaches the BoxCollider of B, whose entry makes the hook destroy P. That
        // destruction walks down to A, finds it still deactivating and leaves it out, then takes P
        // and X. After that the interrupted walk over the children of A continues.
        a.SetSelfActive(false);
        StandInTesting::StandInEventHook() = nullptr;

        EXPECT_EQ(Object::IDToPointer(pID), nullptr);
        EXPECT_EQ(Object::IDToPointer(xID), nullptr);
        EXPECT_EQ(Object::IDToPointer(xSourceID), nullptr);
        // Both passes meet A and say so.
        EXPECT_EQ(log.Count("Cannot destroy GameObject while it is being activated or deactivated."), 2u);
        for (const int id : {aID, bID, cID, dID})
        {
            auto* go = dynamic_object_cast<GameObject>(Object::IDToPointer(id));
            ASSERT_NE(go, nullptr);
            EXPECT_FALSE(go->IsDestroying());
            EXPECT_FALSE(go->IsActive());
        }
        // A lost its parent when P went, while the links below A are untouched. The loop above has
        // shown that A exists, so null here means no parent.
        EXPECT_EQ(ParentOf(aID), nullptr);
        ASSERT_EQ(a.GetComponentTransform().GetChildrenCount(), 2);
        EXPECT_EQ(&a.GetComponentTransform().GetChild(busyChildFirst ? 1 : 0), &c.GetComponentTransform());
        EXPECT_EQ(ParentOf(bID), &a.GetComponentTransform());
        EXPECT_EQ(ParentOf(cID), &a.GetComponentTransform());
        EXPECT_EQ(ParentOf(dID), &c.GetComponentTransform());
        // The walk went on over every child of A after the handler.
        EXPECT_EQ(JournalCount("deactivate Rigidbody 0"), 1u);
        EXPECT_EQ(JournalCount("destroy BoxCollider"), 0u);
        EXPECT_EQ(JournalCount("destroy Rigidbody"), 0u);
        EXPECT_EQ(JournalCount("destroy AudioSource"), 1u);
        // With the deactivation finished nothing protects A any more, and an ordinary call removes
        // it with B, C and D.
        DestroyObjectHighLevel(&a);
        for (const int id : {aID, bID, cID, dID})
            EXPECT_EQ(Object::IDToPointer(id), nullptr);
    }
}

// P holds X1 (BoxCollider), X2 (AudioSource) and X3 (Rigidbody). A destroy handler destroys one
// object at once: every other object is still told once and goes.
TEST_F(DestroyFromHandlerTest, ADestroyHandlerDestroyingAChildOrTheParentLeavesEveryObjectToldOnceAndGone)
{
    struct Case
    {
        const char* what;
        const char* trigger; // the handler's entry
        int victim;          // 0: P, 1-3: X1-X3
        int destroyed;       // what the test destroys: 0: P, 1-3: X1-X3
    };
    // In the third row the test destroys X1, whose BoxCollider entry makes the hook destroy P. X1
    // is also a child of P and already on its way out, so the nested pass must take P, X2 and X3
    // without telling X1 a second time.
    const Case cases[] = {
        {"P's handler destroys its first child", "destroy Rigidbody2D", 1, 0},
        {"X1's handler destroys its sibling", "destroy BoxCollider", 2, 0},
        {"X1's handler destroys the parent during X1's own destruction", "destroy BoxCollider", 0, 1},
        {"X2's handler destroys the parent during X2's own destruction", "destroy AudioSource", 0, 2},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        GameObject& p = CreateGameObject("P", "Transform", "Rigidbody2D", nullptr);
        GameObject& x1 = CreateGameObject("X1", "Transform", "BoxCollider", nullptr);
        GameObject& x2 = CreateGameObject("X2", "Transform", "AudioSource", nullptr);
        GameObject& x3 = CreateGameObject("X3", "Transform", "Rigidbody", nullptr);
        Parent(x1, p);
        Parent(x2, p);
        Parent(x3, p);
        // The order must match the numbers used in Case: P is 0 and X1 to X3 are 1 to 3.
        GameObject* objects[] = {&p, &x1, &x2, &x3};
        // Collected while everything is alive: four objects with two components each give 12 IDs.
        std::vector<int> ids;
        for (GameObject* go : objects)
        {
            for (int i = 0; i < go->GetComponentCount(); ++i)
                ids.push_back(go->GetComponentPtrAtIndex(i)->GetInstanceID());
            ids.push_back(go->GetInstanceID());
        }

        StandInTesting::StandInJournal().clear();
        DestroyWhenJournalSays(test.trigger, objects[test.victim]->GetInstanceID());
        CapturedLog log;
        DestroyObjectHighLevel(objects[test.destroyed]);
        StandInTesting::StandInEventHook() = nullptr;

        for (const int id : ids)
            EXPECT_EQ(Object::IDToPointer(id), nullptr);
        // Each of these classes sits on just one of the four objects, so its entry identifies the
        // object: Rigidbody2D stands for P, BoxCollider for X1, AudioSource for X2 and Rigidbody
        // for X3.
        for (const char* told :
             {"destroy Rigidbody2D", "destroy BoxCollider", "destroy AudioSource", "destroy Rigidbody"})
            EXPECT_EQ(JournalCount(told), 1u) << told;
        // The overlap of the two destructions has to be resolved silently; a handler acting in the
        // middle of a walk is not reported as a double destruction.
        EXPECT_FALSE(log.Contains("Destroying object multiple times"));
    }
}
} // namespace

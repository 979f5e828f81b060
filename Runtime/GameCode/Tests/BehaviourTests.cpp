/*
 * Runs the behaviour update list with a recording subclass: each Update appends the name of its
 * game object to a static list, so a pass reads as a sequence of names. Make registers a behaviour
 * by activating its game object; Pass empties the list, runs one manager update and returns what
 * ran. The object model is started anew for each test, and the list is cleared around it because
 * it outlives the fixture. The tests compare these sequences while keys, enabling, activity and
 * destruction change, also from inside a running update.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace BehaviourTests
{
using namespace ObjectModelTesting;

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Joins the update list with its key and records each call; an action may run inside it.
class RecordingBehaviour : public Behaviour
{
    ORVANE_DECLARE_OBJECT(RecordingBehaviour, Behaviour, 36, "RecordingBehaviour")
public:
    RecordingBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    void Update() override
    {
        // The name has to be read first: the action may destroy the very game object it comes
        // from.
        Calls().push_back(GetGameObject().GetName());
        if (onUpdate)
            onUpdate(*this);
    }
    void AddToManager() override
    {
        ++adds;
        // The key is handed over at the moment of adding, so it must be set before the game object
        // becomes active; Make keeps that order.
        GetBehaviourManager().AddBehaviour(m_Node, key);
    }
    void RemoveFromManager() override
    {
        ++removes;
        BaseBehaviourManager::RemoveBehaviour(m_Node);
    }

    // Asks the node itself, so a test can see the actual link apart from what IsAddedToManager
    // reports.
    bool IsListed() const { return m_Node.IsInList(); }

    int key = 0;
    int adds = 0;
    int removes = 0;
    std::function<void(RecordingBehaviour&)> onUpdate;

private:
    BehaviourListNode m_Node;
};
ORVANE_IMPLEMENT_OBJECT(RecordingBehaviour, false)

void RegisterBehaviourTestClasses()
{
    RegisterTestClasses();
    RegisterInitializeClassCallback(RecordingBehaviour::kClassID, &RecordingBehaviour::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Calls().clear();
        StartObjectModel(&RegisterBehaviourTestClasses);
    }
    void TearDown() override
    {
        StopObjectModel();
        Calls().clear();
    }

public:
    // A behaviour under a new active game object named name, registered with key.
    RecordingBehaviour& Make(const char* name, int key = 0, bool enabled = true)
    {
        Orvane::GameObject& go = CreateGameObjectWithHideFlags(name, false, 0, "Transform", nullptr);
        auto* behaviour = static_cast<RecordingBehaviour*>(AddComponent(go, "RecordingBehaviour"));
        // Key and enabled state are set before Activate, so the behaviour is registered once, with
        // its final key. With enabled false it is not registered at all.
        behaviour->key = key;
        behaviour->SetEnabled(enabled);
        go.Activate();
        return *behaviour;
    }
    static std::vector<std::string> Pass()
    {
        // Cleared first, so the result holds this pass alone. It is returned as a copy and stays
        // valid over later passes. The consistency check makes a damaged list fail the test even
        // when the names come out right.
        Calls().clear();
        GetBehaviourManager().Update();
        EXPECT_TRUE(GetBehaviourManager().CheckConsistency());
        return Calls();
    }
};
using Names = std::vector<std::string>;

TEST_F(BehaviourTest, KeysRunInAscendingOrderAndAdditionOrderWithinAKey)
{
    Make("a", 100);
    Make("b", 0);
    Make("c", -1);
    Make("d", 0);
    Make("e", 100);
    // Sorted by key this is c (-1), then b and d (0), then a and e (100), each pair in the order
    // of the Make calls. The second pass shows that running does not reorder anything.
    EXPECT_EQ(Pass(), (Names{"c", "b", "d", "a", "e"}));
    EXPECT_EQ(Pass(), (Names{"c", "b", "d", "a", "e"}));
}

TEST_F(BehaviourTest, ChangesDuringAPassAreSafeAndDeterministic)
{
    // One change made from inside the Update of first. thisPass is what the pass containing the
    // change runs, nextPass what the undisturbed pass after it runs. The loop below puts first and
    // second under key 0 and third under key 10.
    struct Case
    {
        const char* what;
        std::function<void(BehaviourTest&, RecordingBehaviour& first, RecordingBehaviour& second)> act;
        Names thisPass;
        Names nextPass;
    };
    // Removals count at once, additions only from the next pass on. The new behaviour with key 5
    // belongs between 0 and 10, and the running pass has yet to reach that place, but it still
    // sits this pass out.
    const Case cases[] = {
        {"disable a later one",
         [](BehaviourTest&, RecordingBehaviour& first, RecordingBehaviour& second) { second.SetEnabled(false); },
         {"first", "third"},
         {"first", "third"}},
        {"enable a new one under a key still to come",
         [](BehaviourTest& test, RecordingBehaviour&, RecordingBehaviour&) { test.Make("new", 5); },
         {"first", "second", "third"},
         {"first", "second", "new", "third"}},
        {"disable and enable a later one again",
         [](BehaviourTest&, RecordingBehaviour&, RecordingBehaviour& second)
         {
             // Coming back counts as a new addition: second misses the running pass although its
             // turn was still ahead, and is there again in the next one.
             second.SetEnabled(false);
             second.SetEnabled(true);
         },
         {"first", "third"},
         {"first", "second", "third"}},
        {"destroy itself",
         [](BehaviourTest&, RecordingBehaviour& first, RecordingBehaviour&)
         { DestroyObjectHighLevel(&first.GetGameObject()); },
         {"first", "second", "third"},
         {"second", "third"}},
        {"destroy a later one",
         [](BehaviourTest&, RecordingBehaviour&, RecordingBehaviour& second)
         { DestroyObjectHighLevel(&second.GetGameObject()); },
         {"first", "third"},
         {"first", "third"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case needs an object model of its own. The one already running is stopped before
        // another is started, and the fixture's final TearDown then matches the last SetUp here.
        TearDown();
        SetUp();
        RecordingBehaviour& first = Make("first", 0);
        RecordingBehaviour& second = Make("second", 0);
        Make("third", 10);
        first.onUpdate = [&, once = true](RecordingBehaviour&) mutable
        {
            // The flag is dropped before the action runs, so the change happens in the first pass
            // only and the second pass shows nothing but its effect.
            if (std::exchange(once, false))
                c.act(*this, first, second);
        };
        EXPECT_EQ(Pass(), c.thisPass);
        EXPECT_EQ(Pass(), c.nextPass);
    }
}

TEST_F(BehaviourTest, ReaddingMovesToTheEndOfItsKey)
{
    RecordingBehaviour& a = Make("a");
    Make("b");
    Make("c");
    a.SetEnabled(false);
    a.SetEnabled(true);
    // All three share key 0. Leaving and returning costs a its first place and puts it behind c.
    EXPECT_EQ(Pass(), (Names{"b", "c", "a"}));
}

TEST_F(BehaviourTest, RegistrationFollowsEnabledAndActive)
{
    RecordingBehaviour& b = Make("b");
    EXPECT_EQ(b.adds, 1);
    b.SetEnabled(true); // unchanged: neither call
    EXPECT_EQ(b.adds, 1);
    EXPECT_EQ(b.removes, 0);

    // Deactivating takes the behaviour off the list. The two SetEnabled calls after it leave adds
    // at 1, and only the activation further down raises it to 2.
    b.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_EQ(b.removes, 1);
    b.SetEnabled(false);
    b.SetEnabled(true); // enabled on an inactive game object: not registered
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_EQ(b.adds, 1);
    EXPECT_TRUE(Pass().empty());

    b.GetGameObject().Activate();
    EXPECT_TRUE(b.IsAddedToManager());
    EXPECT_EQ(b.adds, 2);
    EXPECT_EQ(Pass(), (Names{"b"}));
}

TEST_F(BehaviourTest, AnEmptyKeyStaysAndAnEmptyManagerDoesNothing)
{
    EXPECT_TRUE(Pass().empty());
    RecordingBehaviour& a = Make("a", 3);
    a.SetEnabled(false);
    EXPECT_TRUE(Pass().empty());
    // The key made for a outlives its last behaviour, so one key is counted while a pass runs
    // nothing.
    EXPECT_EQ(GetBehaviourManager().GetKeyCount(), 1u);
}

TEST_F(BehaviourTest, ClassCleanupLetsGoOfWhatIsStillListed)
{
    RecordingBehaviour& listed = Make("a");
    ASSERT_TRUE(listed.IsListed());
    Behaviour::CleanupClass();
    EXPECT_FALSE(listed.IsListed()); // no link into a freed list is left behind
    EXPECT_EQ(gPlayerLoopCoreSteps.behaviourUpdate, nullptr);
    // Sets the class up again, because TearDown still has to stop an object model that expects it.
    Behaviour::InitializeClass();
}

TEST_F(BehaviourTest, TheManagersAreThePlayerLoopsSteps)
{
    Make("a");
    ASSERT_NE(gPlayerLoopCoreSteps.behaviourUpdate, nullptr);
    // Called through the step instead of Pass, so nothing clears the list here; it is still empty
    // from SetUp.
    gPlayerLoopCoreSteps.behaviourUpdate();
    EXPECT_EQ(Calls(), (Names{"a"}));
    EXPECT_NE(gPlayerLoopCoreSteps.fixedBehaviourUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCoreSteps.lateBehaviourUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCoreSteps.updateManagerUpdate, nullptr);
}

TEST_F(BehaviourTest, EnabledRoundTripsAsOneAlignedByte)
{
    RecordingBehaviour& source = Make("a");
    source.SetEnabled(false);
    ObjectTransferTesting::ExpectRoundTripsAllWays<RecordingBehaviour>(
        source, [] { return ObjectTransferTesting::Produce<RecordingBehaviour>(); },
        [](RecordingBehaviour& read) { EXPECT_FALSE(read.GetEnabled()); });
    TypeTree tree;
    // A round trip would also succeed with a wider type, so the stored type is looked up in the
    // type tree as well.
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    TypeTreeIterator enabled = ObjectTransferTesting::FindNode(tree.Root(), "m_Enabled");
    ASSERT_FALSE(enabled.IsNull());
    EXPECT_STREQ(enabled.Type(), "UInt8");
    // Compared under a mask: bits 0 and 8 must both be set, the other flags may have any value.
    EXPECT_EQ(enabled.GetNode().m_MetaFlag & 0x101u, 0x101u);
}
} // namespace
} // namespace BehaviourTests

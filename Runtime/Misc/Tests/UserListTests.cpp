/*
 * Checks lists whose links are held at both ends: adding b to a also gives b an entry, and each
 * entry must know its partner's place in the other list. The tests clear from either side, move a
 * node between lists, remove entries by filling the gap with the last one, and send messages while
 * a receiver empties the list. Owners are real components, so deliveries show up in a journal or a
 * counter.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/UserList.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectModelTesting;

namespace
{
class UserListTest : public ObjectModelTest
{
protected:
    Object* MakeOwner(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        return AddComponentUnchecked(go, 16, nullptr); // the catch-all records what it receives
    }
};

// The message handler is a plain function, so it reaches the list under test through this global,
// which must be set before sending.
UserList* s_ListToClear = nullptr;
} // namespace

TEST_F(UserListTest, ClearingOneSideRemovesTheLinkOnBoth)
{
    UserList a(MakeOwner("a"));
    UserList b(MakeOwner("b"));
    a.AddUser(b);
    a.Clear();
    EXPECT_EQ(b.GetSize(), 0u);
    // By now b is empty, so this also clears a list without links.
    b.Clear();
    EXPECT_EQ(a.GetSize(), 0u);
}

TEST_F(UserListTest, ANodeMovesBetweenListsAndSwapRemovalKeepsBackReferences)
{
    UserList a(MakeOwner("a"));
    UserList b(MakeOwner("b"));
    UserList other(MakeOwner("other"));
    UserListNode node(MakeOwner("node"));
    a.AddUser(node);
    a.AddUser(other);
    a.AddUser(other); // the same pair may be linked twice
    b.AddUser(node);
    EXPECT_EQ(node.GetList(), &b);
    EXPECT_EQ(a.GetSize(), 2u);
    EXPECT_TRUE(a.CheckConsistency());
    EXPECT_TRUE(other.CheckConsistency());
    EXPECT_TRUE(b.CheckConsistency());
    // Drop one of the two a-other links by hand, one side at a time: the last entry of a
    // moves nothing; the first entry of other moves its last entry, whose partner follows.
    a.RemoveIndex(1);
    // When node left, the last entry of a took its slot, so a held the second link at 0 and the
    // first at 1. Index 1 of a and index 0 of other are therefore two ends of one link, and the
    // lists disagree until both are removed.
    other.RemoveIndex(0);
    EXPECT_EQ(a.GetSize(), 1u);
    EXPECT_TRUE(a.CheckConsistency());
    EXPECT_TRUE(other.CheckConsistency());
    node.Clear();
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_FALSE(node.IsInList());
}

TEST_F(UserListTest, MessagesGoToEveryPartnerOwnerFromTheLast)
{
    UserList list(MakeOwner("owner"));
    UserList first(MakeOwner("first"));
    UserListNode second(MakeOwner("second"));
    list.AddUser(first);
    list.AddUser(second);
    Journal().clear();
    list.SendMessage(kEnterTrigger);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"catchall second OnTriggerEnter", "catchall first OnTriggerEnter"}));
}

namespace
{
int s_ClearingCalls = 0;
// Runs in the middle of SendMessage, so the list empties under the loop that called it.
void ClearListAndCount(void*, int, MessageData&)
{
    ++s_ClearingCalls;
    s_ListToClear->Clear();
}
bool CanClear(void*, int, MessageData&)
{
    return true;
}

// A receiver that clears the sending list from inside its handler.
class ClearingComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(ClearingComponent, Orvane::Component, 34, "ClearingComponent")
public:
    ClearingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterAllMessagesHandler(kClassID, &ClearListAndCount, &CanClear);
    }
};
ORVANE_IMPLEMENT_OBJECT(ClearingComponent, false)

void RegisterClearing()
{
    RegisterTestClasses();
    RegisterInitializeClassCallback(ClearingComponent::kClassID, &ClearingComponent::RegisterClass,
                                    &ClearingComponent::InitializeClass, nullptr, nullptr);
}

// Needs its own start, because ClearingComponent must be registered before a game object can be
// created with it by name.
class UserListClearingTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModel(&RegisterClearing); }
    void TearDown() override { StopObjectModel(); }
};
} // namespace

TEST_F(UserListClearingTest, AReceiverThatClearsTheListEndsTheSending)
{
    Orvane::GameObject& go = CreateGameObject("owner", "Transform", "ClearingComponent", nullptr);
    // Index 0 is the Transform, index 1 the ClearingComponent.
    UserList list(go.GetComponentPtrAtIndex(1));
    std::vector<std::unique_ptr<UserList>> partners;
    for (int i = 0; i < 3; ++i)
    {
        // Held by pointer so that each list keeps its address while the vector grows. All three
        // share one owner, so a delivery to any of them would raise the count.
        partners.push_back(std::make_unique<UserList>(go.GetComponentPtrAtIndex(1)));
        list.AddUser(*partners.back());
    }
    s_ListToClear = &list;
    s_ClearingCalls = 0;
    list.SendMessage(kEnterTrigger);
    // One call out of a possible three: the first delivery empties the list, and the loop has to
    // notice that instead of going on with the size it started from.
    EXPECT_EQ(s_ClearingCalls, 1);
    EXPECT_EQ(list.GetSize(), 0u);
    for (auto& partner : partners)
        EXPECT_EQ(partner->GetSize(), 0u);
}

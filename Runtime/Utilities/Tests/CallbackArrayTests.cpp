/*
 * Checks that a fixed-capacity callback list calls its entries in registration order, with or
 * without arguments, and that the global set of such lists can be emptied. The callbacks append a
 * letter or their arguments to gCalls, so one string shows both who ran and in which order. SetUp
 * clears that string because it is shared by the fixture's tests.
 */
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gCalls;
void F()
{
    gCalls += 'f';
}
void G()
{
    gCalls += 'g';
}
void H()
{
    gCalls += 'h';
}

class CallbackArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { gCalls.clear(); }
    CallbackArray m_List;
};

TEST_F(CallbackArrayTest, UnregisterKeepsOrderOfTheOthers)
{
    m_List.Register(F);
    m_List.Register(G);
    m_List.Register(H);
    m_List.Unregister(G);
    ASSERT_EQ(m_List.GetNumRegistered(), 2u);
    EXPECT_EQ(m_List[0], &F);
    EXPECT_EQ(m_List[1], &H);
    m_List.Invoke();
    EXPECT_EQ(gCalls, "fh");
}

TEST_F(CallbackArrayTest, UnregisterRemovesOnlyTheFirstOfDuplicatesAndIgnoresUnknown)
{
    m_List.Register(F);
    m_List.Register(G);
    m_List.Register(F);
    m_List.Unregister(H);
    EXPECT_EQ(m_List.GetNumRegistered(), 3u);
    // The list is F, G, F. Dropping the first F leaves "gf"; dropping the last would have given
    // "fg".
    m_List.Unregister(F);
    m_List.Invoke();
    EXPECT_EQ(gCalls, "gf");
    EXPECT_TRUE(m_List.IsRegistered(F));
    EXPECT_FALSE(m_List.IsRegistered(H));
}

// A plain function pointer carries no state, so the callback reaches its list through this global.
CallbackArray* gSelfExtendingList = nullptr;
void RegistersH()
{
    gCalls += 'r';
    gSelfExtendingList->Register(H);
}

TEST_F(CallbackArrayTest, CallbackRegisteredWhileRunningIsCalledToo)
{
    gSelfExtendingList = &m_List;
    m_List.Register(RegistersH);
    // Invoke has to see the list grow: a count read once before the loop would stop after "r".
    m_List.Invoke();
    EXPECT_EQ(gCalls, "rh");
}

TEST_F(CallbackArrayTest, SixtyFifthRegistrationIsRefusedWithError)
{
    CapturedLog log;
    for (int i = 0; i < kMaxCallback - 1; ++i)
        ASSERT_TRUE(m_List.Register(F));
    // After 63 copies of F, G takes index 63, the last slot, which makes it a marker for the end.
    ASSERT_TRUE(m_List.Register(G));
    EXPECT_TRUE(log.Text().empty());

    EXPECT_FALSE(m_List.Register(H));
    EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1u);
    EXPECT_EQ(m_List.GetNumRegistered(), 64u);
    EXPECT_FALSE(m_List.IsRegistered(H));
    EXPECT_EQ(m_List[63], &G);

    // A freed slot takes a registration again.
    m_List.Unregister(F);
    // Removing the first F shifts G down to index 62, so H lands at 63.
    EXPECT_TRUE(m_List.Register(H));
    EXPECT_EQ(m_List[63], &H);
}

void TakesArguments(int a, bool b)
{
    gCalls += std::to_string(a) + (b ? "t" : "f");
}

TEST_F(CallbackArrayTest, ArgumentsReachEveryCallback)
{
    CallbackArrayBase<void (*)(int, bool)> list;
    list.Register(TakesArguments);
    list.Register(TakesArguments);
    list.Invoke(7, true);
    EXPECT_EQ(gCalls, "7t7t");
}

TEST(GlobalCallbacks, SingleInstanceStartsEmptyAndResets)
{
    GlobalCallbacks::ResetForTests();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &GlobalCallbacks::Get());
    EXPECT_EQ(callbacks.didDestroyWorld.GetNumRegistered(), 0u);
    callbacks.didDestroyWorld.Register(F);
    callbacks.afterCullingOfRendererType[10].Register(nullptr);
    // The reference taken earlier must see the reset, so the instance is emptied in place. The
    // null entry is counted but never invoked here.
    GlobalCallbacks::ResetForTests();
    EXPECT_EQ(callbacks.didDestroyWorld.GetNumRegistered(), 0u);
    EXPECT_EQ(callbacks.afterCullingOfRendererType[10].GetNumRegistered(), 0u);
}
} // namespace

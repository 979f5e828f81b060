/*
 * Registers callbacks with a RuntimeInitializeAndCleanupTable, walks the table and compares the
 * journal they write with the expected call order. The fixture gives each test a fresh table and
 * an empty journal. The callbacks are plain function pointers that receive only their user data,
 * so they reach the journal and the table through file-level variables that the fixture sets and
 * resets.
 */
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each entry's user data is its name; the calls land in one journal.
std::vector<std::string> s_Journal;
RuntimeInitializeAndCleanupTable* s_Table = nullptr;

void Initialize(void* userData)
{
    s_Journal.push_back(std::string("init ") + static_cast<const char*>(userData));
}
void Cleanup(void* userData)
{
    s_Journal.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}
void InitializeAndRegisterLate(void* userData)
{
    Initialize(userData);
    // This runs inside ExecuteInitializations, so the table grows while it is being walked.
    s_Table->Register(&Initialize, &Cleanup, -100, const_cast<char*>("late"));
}

class RuntimeRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table is large; keep it off the stack.
        m_Table = std::make_unique<RuntimeInitializeAndCleanupTable>();
        s_Table = m_Table.get();
        s_Journal.clear();
    }
    // The table itself lives until the fixture is destroyed; only the pointer used by the
    // callbacks is dropped here.
    void TearDown() override { s_Table = nullptr; }

    // The table receives the name as a bare pointer for its user data, so the text must outlive
    // both walks. The tests pass string literals.
    void Add(const char* name, int order, bool withInitialize = true)
    {
        ASSERT_TRUE(
            m_Table->Register(withInitialize ? &Initialize : nullptr, &Cleanup, order, const_cast<char*>(name)));
    }

    std::unique_ptr<RuntimeInitializeAndCleanupTable> m_Table;
};

using Lines = std::vector<std::string>;

TEST_F(RuntimeRegistryTest, InitialisesByAscendingOrderAndCleansUpInReverse)
{
    Add("five", 5);
    Add("zero", 0);
    Add("two", 2);
    // Without an initialise callback the entry is silent in the first walk, yet it still holds its
    // place at order 1 for the clean-up.
    Add("no-init", 1, false);

    m_Table->ExecuteInitializations();
    EXPECT_EQ(s_Journal, (Lines{"init zero", "init two", "init five"}));

    s_Journal.clear();
    m_Table->ExecuteCleanup();
    EXPECT_EQ(s_Journal, (Lines{"cleanup five", "cleanup two", "cleanup no-init", "cleanup zero"}));
}

TEST_F(RuntimeRegistryTest, EntryRegisteredDuringTheWalkRunsInTheSameWalk)
{
    ASSERT_TRUE(m_Table->Register(&InitializeAndRegisterLate, &Cleanup, 0, const_cast<char*>("first")));
    Add("second", 1);

    m_Table->ExecuteInitializations();
    // Appended behind the entries already there, despite its lower order.
    EXPECT_EQ(s_Journal, (Lines{"init first", "init second", "init late"}));
}

TEST_F(RuntimeRegistryTest, SecondWalkRunsOnlyNewEntries)
{
    Add("a", 3);
    m_Table->ExecuteInitializations();
    Add("b", 1);
    s_Journal.clear();
    m_Table->ExecuteInitializations();
    EXPECT_EQ(s_Journal, (Lines{"init b"}));

    // The re-sort put b first: clean-up runs the sorted table backwards.
    s_Journal.clear();
    m_Table->ExecuteCleanup();
    EXPECT_EQ(s_Journal, (Lines{"cleanup a", "cleanup b"}));
}

TEST_F(RuntimeRegistryTest, InitialisesAgainAfterCleanup)
{
    Add("a", 1);
    Add("b", 2);
    m_Table->ExecuteInitializations();
    m_Table->ExecuteCleanup();
    s_Journal.clear();

    m_Table->ExecuteInitializations();
    m_Table->ExecuteCleanup();
    // Clean-up leaves the entries registered and lets them be initialised anew, so both run again
    // in full.
    EXPECT_EQ(s_Journal, (Lines{"init a", "init b", "cleanup b", "cleanup a"}));
}

int s_Errors = 0;
void CountErrors(const std::string&, const std::string&, LogType type, bool)
{
    if (type == kLogTypeError)
        ++s_Errors;
}

TEST_F(RuntimeRegistryTest, RegistrationBeyondCapacityIsRefusedWithAnError)
{
    // Null callbacks and null user data are accepted, which fills the table without any journal
    // entries.
    for (int i = 0; i < RuntimeInitializeAndCleanupTable::kMaxRegistrations; ++i)
        ASSERT_TRUE(m_Table->Register(nullptr, nullptr, i, nullptr));

    s_Errors = 0;
    // The counter listens only around the refused call, so that the count of one belongs to that
    // call.
    GlobalCallbacks::Get().logMessage.Register(&CountErrors);
    EXPECT_FALSE(m_Table->Register(&Initialize, &Cleanup, -1, const_cast<char*>("overflow")));
    GlobalCallbacks::Get().logMessage.Unregister(&CountErrors);

    EXPECT_EQ(s_Errors, 1);
    EXPECT_EQ(m_Table->GetCount(), RuntimeInitializeAndCleanupTable::kMaxRegistrations);
    m_Table->ExecuteInitializations();
    m_Table->ExecuteCleanup();
    // Order -1 would have put the refused entry first, so an empty journal shows that it left no
    // trace.
    EXPECT_TRUE(s_Journal.empty());
}
} // namespace

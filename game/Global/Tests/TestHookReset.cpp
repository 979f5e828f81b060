// After every test of the game library its test seams are emptied: a hook a test installed and
// forgot reaches no later test.
#include "game/Global/TestHook.h"

#include <gtest/gtest.h>

#include <functional>

namespace TestHookResetTests
{
namespace
{
class ResetHooksAfterEachTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo&) override { TestHooks::ResetAll(); }
};

[[maybe_unused]] const bool s_ResetHooks = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetHooksAfterEachTest);
    return true;
}();

TestHook<std::function<int()>> s_Probe;

// The two tests run in this order: the first leaves its hook set on purpose.
TEST(TestHookReset, AHookLeftSetByATest)
{
    s_Probe = [] { return 7; };
    ASSERT_TRUE(s_Probe);
    EXPECT_EQ(s_Probe(), 7);
}

TEST(TestHookReset, IsEmptyInTheNextTest)
{
    EXPECT_FALSE(s_Probe);
}
} // namespace
} // namespace TestHookResetTests

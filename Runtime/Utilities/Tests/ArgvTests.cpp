/*
 * Checks option lookup over a process-wide argument array. UseArguments moves a case's array into
 * the fixture and hands SetupArgv its pointer; the queries under test then read that shared state,
 * so a case has to install its array before it asks anything. Option names match in any letter
 * case, while the value of the stack trace option must match exactly.
 */
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ArgvTest : public ::testing::Test
{
protected:
    void SetUp() override { m_SavedStackTraceType = GetStackTraceLogType(); }
    void TearDown() override
    {
        // Detach the array before the fixture and its vector are destroyed, or the stored pointer
        // would outlive the memory.
        SetupArgv(0, nullptr);
        SetStackTraceLogType(m_SavedStackTraceType);
    }

    // The stored array is not copied, so it lives in the fixture.
    void UseArguments(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

    std::vector<const char*> m_Arguments;
    StackTraceLogType m_SavedStackTraceType = kStackTraceLogScriptOnly;
};

TEST_F(ArgvTest, FlagsIgnoreCase)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool batchmode;
        bool human;
        bool nativeTests;
    };
    // The -automated row clears the human flag without turning batch mode on, and the native test
    // row leaves the human flag set, so the three answers are independent.
    const Case cases[] = {
        {{"app"}, false, true, false},
        {{"app", "-BatchMode"}, true, false, false},
        {{"app", "-automated"}, false, false, false},
        {{"app", "-RUNNATIVETESTS"}, false, true, true},
        {{"app", "batchmode"}, false, true, false}, // no dash: a value, not an option
        {{"-batchmode"}, true, false, false},       // argv[0] counts too
    };
    for (const Case& c : cases)
    {
        UseArguments(c.arguments);
        EXPECT_EQ(IsBatchmode(), c.batchmode) << c.arguments.back();
        EXPECT_EQ(IsHumanControllingUs(), c.human) << c.arguments.back();
        EXPECT_EQ(IsRunningUnitTests(), c.nativeTests) << c.arguments.back();
    }
}

TEST_F(ArgvTest, StackTraceValueComparesExactly)
{
    struct Case
    {
        std::vector<const char*> arguments;
        StackTraceLogType expected;
    };
    const Case cases[] = {
        {{"app", "-stackTraceLogType", "Full"}, kStackTraceLogFull},
        {{"app", "-stackTraceLogType", "None"}, kStackTraceLogNone},
        {{"app", "-stackTraceLogType", "full"}, kStackTraceLogScriptOnly},
        {{"app", "-stackTraceLogType"}, kStackTraceLogScriptOnly},
    };
    for (const Case& c : cases)
    {
        // Reset for every case: after the "None" row, the unmatched "full" would otherwise still
        // show None.
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        UseArguments(c.arguments);
        EXPECT_EQ(GetStackTraceLogType(), c.expected) << c.arguments.back();
    }
}

TEST_F(ArgvTest, ValuesRunToTheNextDashArgument)
{
    UseArguments({"app", "-opt", "a", "b", "-other", "c", "-opt", "late"});
    // The first -opt supplies a and b and -other ends its run. The later -opt is not merged in, so
    // "late" is absent.
    EXPECT_EQ(GetValuesForARGV("opt"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetValuesForARGV("OPT"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetFirstValueForARGV("other"), "c");
    EXPECT_TRUE(HasARGV("Other"));
    EXPECT_FALSE(HasARGV("missing"));
    EXPECT_TRUE(GetValuesForARGV("missing").empty());

    UseArguments({"app", "-opt", "-x"});
    EXPECT_TRUE(GetValuesForARGV("opt").empty());
    EXPECT_EQ(GetFirstValueForARGV("opt"), "");
    EXPECT_EQ(GetFirstValueForARGV("x"), ""); // the last argument has no values
}
} // namespace

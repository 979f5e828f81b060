// The filtered build's test macros (Runtime/Testing/FilteredTests.h): the tests its merged unit
// marks are left out of the program, every other test is registered and runs as GoogleTest's.
#include <gtest/gtest.h>

#include <set>
#include <string>

// The markers a filtered unit writes before a file, for two of the four tests below.
#define ORVANE_FILTERED_OUT_FilteredOutPlain_IsLeftOut ~,
#define ORVANE_FILTERED_OUT_FilteredOutFixture_IsLeftOut ~,
#include "Runtime/Testing/FilteredTests.h"

namespace FilteredTestsTests
{
class FilteredOutFixture : public ::testing::Test
{
protected:
    int m_Ran = 0;
};

// Left out: compiled (the body is checked as anywhere), never registered, so never run.
TEST(FilteredOutPlain, IsLeftOut)
{
    FAIL() << "a marked test was registered";
}

TEST_F(FilteredOutFixture, IsLeftOut)
{
    ++m_Ran;
    FAIL() << "a marked fixture test was registered";
}

// Not marked: GoogleTest's own tests.
TEST(FilteredOutPlain, IsKept)
{
    SUCCEED();
}

TEST_F(FilteredOutFixture, IsKept)
{
    ++m_Ran;
    EXPECT_EQ(m_Ran, 1);
}
}

// The files after this one in its unit get GoogleTest's macros back.
#undef ORVANE_FILTERED_OUT_FilteredOutPlain_IsLeftOut
#undef ORVANE_FILTERED_OUT_FilteredOutFixture_IsLeftOut
#undef TEST
#define TEST(test_suite_name, test_name) GTEST_TEST(test_suite_name, test_name)
#undef TEST_F
#define TEST_F(test_fixture, test_name) GTEST_TEST_F(test_fixture, test_name)

namespace FilteredTestsTests
{
TEST(FilteredTests, OnlyTheMarkedTestsAreLeftOutOfTheProgram)
{
    std::set<std::string> registered;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s)
    {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
        {
            registered.insert(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
        }
    }
    EXPECT_EQ(registered.count("FilteredOutPlain.IsKept"), 1u);
    EXPECT_EQ(registered.count("FilteredOutFixture.IsKept"), 1u);
    EXPECT_EQ(registered.count("FilteredOutPlain.IsLeftOut"), 0u);
    EXPECT_EQ(registered.count("FilteredOutFixture.IsLeftOut"), 0u);
    // The macros were given back: this test is GoogleTest's own.
    EXPECT_EQ(registered.count("FilteredTests.OnlyTheMarkedTestsAreLeftOutOfTheProgram"), 1u);
}
}

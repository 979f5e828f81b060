#pragma once
// Included by the merged units of a test program built for a GoogleTest filter
// (ORVANE_TEST_FILTER_<library>, cmake/Orvane.cmake), never by a test file. Before each file the
// unit defines ORVANE_FILTERED_OUT_<Suite>_<Name> for the plain and fixture tests of that file the
// filter does not match; those tests' bodies become an inline member function nothing calls, so
// they are parsed and checked as in every other build but compiled to no code and not registered
// (the program never runs them: the filter leaves them out). Every other test is GoogleTest's own.
// The class keeps GoogleTest's name for the test, so a production class's friend declaration of
// it means the same. Parameterised and typed tests are always GoogleTest's own.
#include <gtest/gtest.h>

// ORVANE_FILTERED_PICK(suite, name) is ORVANE_FILTERED_TEST_1 when the marker is defined (as
// "~,", which shifts the 1 into the selected place) and ORVANE_FILTERED_TEST_0 otherwise.
#define ORVANE_FILTERED_SECOND_(first, second, ...) second
#define ORVANE_FILTERED_IS_SET_(...) ORVANE_FILTERED_SECOND_(__VA_ARGS__ 1, 0, ~)
#define ORVANE_FILTERED_IS_SET(marker) ORVANE_FILTERED_IS_SET_(marker)
#define ORVANE_FILTERED_CAT_(a, b) a##b
#define ORVANE_FILTERED_CAT(a, b) ORVANE_FILTERED_CAT_(a, b)
#define ORVANE_FILTERED_PICK(suite, name) \
    ORVANE_FILTERED_CAT(ORVANE_FILTERED_TEST_, ORVANE_FILTERED_IS_SET(ORVANE_FILTERED_OUT_##suite##_##name))

#define ORVANE_FILTERED_TEST_0(suite, name, parent, test) test(suite, name)
#define ORVANE_FILTERED_TEST_1(suite, name, parent, test) \
    class GTEST_TEST_CLASS_NAME_(suite, name) : public parent \
    { \
        void FilteredOutBody(); \
    }; \
    inline void GTEST_TEST_CLASS_NAME_(suite, name)::FilteredOutBody()

#undef TEST
#define TEST(suite, name) ORVANE_FILTERED_PICK(suite, name)(suite, name, ::testing::Test, GTEST_TEST)
#undef TEST_F
#define TEST_F(fixture, name) ORVANE_FILTERED_PICK(fixture, name)(fixture, name, fixture, GTEST_TEST_F)

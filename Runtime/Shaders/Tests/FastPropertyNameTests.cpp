#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each test starts with an empty table and leaves one behind, as the start-up would.
class FastPropertyNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
    }
};
} // namespace

TEST_F(FastPropertyNameTest, NamesAreNumberedInTheOrderTheyAreFirstInterned)
{
    Prismel::FastPropertyName color("_Color");
    Prismel::FastPropertyName mainTex("_MainTex");
    Prismel::FastPropertyName colorAgain("_Color");
    EXPECT_EQ(color.index, 0);
    EXPECT_EQ(mainTex.index, 1);
    EXPECT_EQ(colorAgain, color);
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Cutoff"), 2); // the list grew only once per text
    EXPECT_STREQ(mainTex.GetName(), "_MainTex");

    Prismel::FastPropertyName unset;
    EXPECT_FALSE(unset.IsValid());
    EXPECT_STREQ(unset.GetName(), "<noninit>");
    Prismel::FastPropertyName beyond;
    beyond.index = 99;
    EXPECT_STREQ(beyond.GetName(), "<noninit>");
}

TEST_F(FastPropertyNameTest, NamesInitialisedBeforeTheTableWaitForIt)
{
    Prismel::CommonPropertyNames::StaticCleanup();
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Early"), -1);
    static Prismel::FastPropertyName s_First("_Glossiness");
    static Prismel::FastPropertyName s_Second("_BumpMap");
    EXPECT_EQ(s_First.index, -1);
    EXPECT_EQ(s_Second.index, -1);

    Prismel::CommonPropertyNames::StaticInitialize();
    EXPECT_EQ(s_First.index, 0); // in queue order
    EXPECT_EQ(s_Second.index, 1);
    EXPECT_STREQ(s_Second.GetName(), "_BumpMap");

    // The queue is not replayed by a later start-up.
    Prismel::CommonPropertyNames::StaticCleanup();
    Prismel::CommonPropertyNames::StaticInitialize();
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Another"), 0);
}

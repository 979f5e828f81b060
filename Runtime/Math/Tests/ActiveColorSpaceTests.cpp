/*
 * Checks that GetActiveColorSpace takes its answer from an installed provider, while
 * GetCachedActiveColorSpace repeats the last known answer without asking. The provider is a plain
 * function returning a static that the tests set, and the fixture resets the global color space
 * state before and after each test so that no provider stays installed for the next one.
 */
#include "Runtime/Math/ActiveColorSpace.h"

#include <gtest/gtest.h>

namespace
{
// The fixture does not reset this, so a test has to set it before reading through the provider.
int s_ProviderAnswer = kUninitializedColorSpace;
int Provider()
{
    return s_ProviderAnswer;
}

class ActiveColorSpaceTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetActiveColorSpaceForTests(); }
    void TearDown() override { ResetActiveColorSpaceForTests(); }
};
} // namespace

TEST_F(ActiveColorSpaceTest, UnknownUntilPlayerSettingsExist)
{
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    EXPECT_EQ(GetCachedActiveColorSpace(), kUninitializedColorSpace);
}

TEST_F(ActiveColorSpaceTest, ReadsAndCachesTheValidatedColorSpace)
{
    SetValidatedColorSpaceProvider(&Provider);
    s_ProviderAnswer = kLinearColorSpace;
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    EXPECT_EQ(GetCachedActiveColorSpace(), kLinearColorSpace);

    // Settings gone: the active space is unknown again, the cache keeps the last value.
    SetValidatedColorSpaceProvider(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    EXPECT_EQ(GetCachedActiveColorSpace(), kLinearColorSpace);

    SetValidatedColorSpaceProvider(&Provider);
    s_ProviderAnswer = kGammaColorSpace;
    EXPECT_EQ(GetCachedActiveColorSpace(), kLinearColorSpace); // not consulted
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
    EXPECT_EQ(GetCachedActiveColorSpace(), kGammaColorSpace);
}

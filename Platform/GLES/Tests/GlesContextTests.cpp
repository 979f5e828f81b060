/*
 * Checks GlesContext against a real headless EGL driver: creation by version, share groups, the
 * current context, and closing and reopening the display. Each test holds its contexts in
 * unique_ptrs, so they are gone when it ends. That matters to the last test, which expects to own
 * the only live context.
 */
#include "Platform/GLES/GlesContext.h"
#include "Platform/GLES/Testing/GlesTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Versions 2 and 3 are accepted, while their neighbours 1 and 4 must give null.
TEST(GlesContext, ProbesBothVersionsAndSharesGroups)
{
    std::unique_ptr<GlesContext> es3 = GlesContext::Create(3);
    ASSERT_NE(es3, nullptr) << "no headless EGL display or OpenGL ES 3 context";
    std::unique_ptr<GlesContext> es2 = GlesContext::Create(2);
    ASSERT_NE(es2, nullptr);
    // Passing es3 puts the new context in its group; es2 was created without a partner and stays
    // apart.
    std::unique_ptr<GlesContext> shared = GlesContext::Create(3, es3.get());
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->SharesGroupWith(*es3));
    EXPECT_FALSE(es2->SharesGroupWith(*es3));
    EXPECT_EQ(GlesContext::Create(4), nullptr);
    EXPECT_EQ(GlesContext::Create(1), nullptr);
}

// The version text is searched for a part only, since drivers add their own minor version and
// details.
TEST(GlesContext, MakeCurrentAnswersTheContextsVersion)
{
    std::unique_ptr<GlesContext> context = GlesContext::Create(3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(GlesContext::SetCurrent(context.get()));
    EXPECT_EQ(GlesContext::Current(), context.get());
    EXPECT_NE(std::string(GlesContext::CurrentVersionText()).find("OpenGL ES 3"), std::string::npos)
        << GlesContext::CurrentVersionText();
    context.reset(); // destroying the current context releases it
    EXPECT_EQ(GlesContext::Current(), nullptr);
    EXPECT_STREQ(GlesContext::CurrentVersionText(), "");
}

TEST(GlesContext, ReleasingTheDisplayEndsTheDriversThreadsAndCreateOpensItAgain)
{
    std::unique_ptr<GlesContext> context = GlesContext::Create(3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(GlesContext::SetCurrent(context.get()));
    ASSERT_TRUE(context->CreateDefaultFramebuffer(4, 4));
    // Mesa's software rasteriser runs threads of its own while the display is open.
    const int driverThreads = GlesTesting::CountThreadsNamed("llvmpipe");
    // Refused while a context lives, and the refusal must leave that context counted.
    EXPECT_FALSE(GlesContext::ReleaseDisplay()) << "a live context keeps the display";
    EXPECT_EQ(GlesContext::LiveContextCount(), 1);

    context.reset();
    EXPECT_EQ(GlesContext::LiveContextCount(), 0);
    EXPECT_TRUE(GlesContext::ReleaseDisplay());
    // A driver other than llvmpipe gives a count of 0 beforehand, and then there is nothing to
    // compare.
    if (driverThreads > 0)
    {
        EXPECT_EQ(GlesTesting::CountThreadsNamed("llvmpipe"), 0);
    }

    // Drawing setup must work again after the release, not just creation.
    std::unique_ptr<GlesContext> again = GlesContext::Create(3);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(GlesContext::SetCurrent(again.get()));
    EXPECT_TRUE(again->CreateDefaultFramebuffer(4, 4));
    EXPECT_NE(std::string(GlesContext::CurrentVersionText()).find("OpenGL ES 3"), std::string::npos);
}

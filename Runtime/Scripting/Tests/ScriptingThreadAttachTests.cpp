#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST(ScriptingThreadAttach, CountedPerThread)
{
    ResetScriptingThreadAttachmentsForTests();
    const pthread_t first = AttachScriptingThread(nullptr);
    EXPECT_TRUE(pthread_equal(first, pthread_self()));
    AttachScriptingThread(nullptr);
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 1);

    std::thread other(
        []
        {
            EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
            EXPECT_FALSE(DetachScriptingThread(pthread_self()));
            AttachScriptingThread(nullptr);
            EXPECT_EQ(GetAttachedScriptingThreadCount(), 2);
            EXPECT_TRUE(DetachScriptingThread(pthread_self()));
        });
    other.join();

    EXPECT_TRUE(DetachScriptingThread(first));
    EXPECT_TRUE(IsCurrentThreadAttachedToScripting());
    EXPECT_TRUE(DetachScriptingThread(first));
    EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
    EXPECT_FALSE(DetachScriptingThread(first));
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}
} // namespace

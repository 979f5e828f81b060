#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/ScopedThreadAttach.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST(ScopedThreadAttach, MainThreadAttachesNothing)
{
    ResetScriptingThreadAttachmentsForTests();
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    {
        ScopedThreadAttach attach(nullptr);
        EXPECT_FALSE(attach.IsAttached());
        EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
    }
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}

TEST(ScopedThreadAttach, WorkerIsAttachedForTheScopeOnly)
{
    ResetScriptingThreadAttachmentsForTests();
    std::thread worker(
        []
        {
            {
                ScopedThreadAttach outer(nullptr);
                EXPECT_TRUE(outer.IsAttached());
                {
                    ScopedThreadAttach inner(nullptr);
                    EXPECT_TRUE(inner.IsAttached());
                }
                EXPECT_TRUE(IsCurrentThreadAttachedToScripting()); // still held by outer
            }
            EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
        });
    worker.join();
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}
} // namespace

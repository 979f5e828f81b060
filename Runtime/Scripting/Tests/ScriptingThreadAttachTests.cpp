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

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
TEST(ScriptingThreadAttach, NestedAttachReachesTheRuntimeOnce)
{
    ResetScriptingThreadAttachmentsForTests();
    ResetManagedRuntimeForTests();
    std::thread worker(
        []
        {
            EXPECT_EQ(mono_thread_current(), nullptr);
            AttachScriptingThread(mono_domain_get());
            MonoThread* runtimeThread = mono_thread_current();
            ASSERT_NE(runtimeThread, nullptr);
            AttachScriptingThread(mono_domain_get());
            AttachScriptingThread(mono_domain_get());
            EXPECT_EQ(mono_thread_current(), runtimeThread);
            EXPECT_TRUE(DetachScriptingThread(0));
            EXPECT_TRUE(DetachScriptingThread(0));
            EXPECT_EQ(mono_thread_current(), runtimeThread);
            EXPECT_TRUE(DetachScriptingThread(0));
            EXPECT_EQ(mono_thread_current(), nullptr);
            EXPECT_FALSE(DetachScriptingThread(0));
        });
    worker.join();
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}

TEST(ScriptingThreadAttach, AFifthThreadStaysUnattached)
{
    ResetScriptingThreadAttachmentsForTests();
    ResetManagedRuntimeForTests();
    std::mutex mutex;
    std::condition_variable changed;
    int attached = 0;
    bool release = false;
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        holders.emplace_back(
            [&]
            {
                EXPECT_NE(AttachScriptingThread(mono_domain_get()), pthread_t(0));
                std::unique_lock<std::mutex> lock(mutex);
                ++attached;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
                lock.unlock();
                EXPECT_TRUE(DetachScriptingThread(0));
            });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return attached == 4; });
    }
    CapturedLog log;
    std::thread fifth(
        []
        {
            EXPECT_EQ(AttachScriptingThread(mono_domain_get()), pthread_t(0));
            EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
            EXPECT_EQ(mono_thread_current(), nullptr);
            EXPECT_FALSE(DetachScriptingThread(0));
        });
    fifth.join();
    EXPECT_EQ(log.Count("all 4 thread slots are in use"), 1u) << log.Text();
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}
} // namespace

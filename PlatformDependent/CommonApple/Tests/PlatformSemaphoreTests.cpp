/*
 * Checks the count, the blocking, the reset and the refusal of a semaphore not yet created. The
 * threaded tests mostly run a Waiter on a second thread, signal it as often as it waits, and read
 * the final count once that thread has ended. A lost signal therefore shows as a test that hangs,
 * not as a failed check.
 */
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Shared by a test and its waiting thread. passed is atomic because the test reads it while the
// thread runs; waits is plain, so it must be set before the thread starts. The semaphore is
// borrowed and must outlive the thread.
struct Waiter
{
    PlatformSemaphore* semaphore;
    std::atomic<int> passed{0};
    int waits = 1;
};

void* WaitSeveralTimes(void* data)
{
    Waiter* w = static_cast<Waiter*>(data);
    for (int i = 0; i < w->waits; ++i)
    {
        w->semaphore->WaitForSignal();
        // Counted only after the wait returns, so a blocked wait does not show in passed.
        w->passed.fetch_add(1);
    }
    return nullptr;
}
} // namespace

TEST(PlatformSemaphoreThreaded, TwoSignalsBeforeTheWaitsLetTwoWaitsPass)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Signal();
    // Would block for ever if a signal were lost.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
}

TEST(PlatformSemaphoreThreaded, AWaitBlocksUntilTheNextSignal)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    Waiter waiter{&semaphore};
    Thread thread;
    ASSERT_TRUE(thread.Run(WaitSeveralTimes, &waiter));
    // Gives the thread time to pass the wait wrongly. If it starts late, the check below still
    // holds, so a slow machine cannot fail a correct semaphore.
    Thread::Sleep(0.02);
    EXPECT_EQ(waiter.passed.load(), 0);
    semaphore.Signal();
    thread.WaitForExit(false);
    EXPECT_EQ(waiter.passed.load(), 1);
}

TEST(PlatformSemaphoreThreaded, ResetDropsPendingSignals)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Signal();
    // Done before the waiting thread exists, since Reset must not race with a wait.
    semaphore.Reset();
    EXPECT_TRUE(semaphore.IsCreated());

    Waiter waiter{&semaphore};
    Thread thread;
    ASSERT_TRUE(thread.Run(WaitSeveralTimes, &waiter));
    Thread::Sleep(0.02);
    EXPECT_EQ(waiter.passed.load(), 0); // the two earlier signals are gone
    semaphore.Signal();
    thread.WaitForExit(false);
    EXPECT_EQ(waiter.passed.load(), 1);
}

TEST(PlatformSemaphoreThreaded, SignalsFromSeveralThreadsEachWakeOneWait)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    const int kSignallers = 4;
    const int kSignalsEach = 500;
    Waiter waiter{&semaphore};
    // As many waits as signals, 4 x 500 = 2000: a single lost signal would leave the last wait
    // blocked.
    waiter.waits = kSignallers * kSignalsEach;
    Thread waiterThread;
    ASSERT_TRUE(waiterThread.Run(WaitSeveralTimes, &waiter));
    Thread signallers[kSignallers];
    for (Thread& thread : signallers)
    {
        // The lambda captures nothing, so it converts to a plain function pointer; it can still
        // read kSignalsEach, which is a compile-time constant.
        ASSERT_TRUE(thread.Run(
            [](void* data) -> void*
            {
                for (int i = 0; i < kSignalsEach; ++i)
                    static_cast<PlatformSemaphore*>(data)->Signal();
                return nullptr;
            },
            &semaphore));
    }
    // Every thread must end before the test returns, because they all use the semaphore on its
    // stack.
    for (Thread& thread : signallers)
        thread.WaitForExit(false);
    waiterThread.WaitForExit(false);
    EXPECT_EQ(waiter.passed.load(), kSignallers * kSignalsEach);
}

TEST(PlatformSemaphore, UseBeforeCreateIsRefusedWithAnError)
{
    CapturedLog log;
    PlatformSemaphore semaphore;
    semaphore.Signal();
    semaphore.WaitForSignal(); // returns instead of touching an uninitialised handle
    EXPECT_TRUE(log.Contains("not created"));
    // One error from the signal and one from the wait; both messages contain these words.
    EXPECT_EQ(log.Count("not created"), 2u);
}

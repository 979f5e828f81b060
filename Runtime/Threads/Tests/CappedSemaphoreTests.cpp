#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(CappedSemaphore, SignalsBeyondTheCapAreDropped)
{
    CappedSemaphore semaphore(2);
    for (int i = 0; i < 5; ++i)
        semaphore.Signal();
    EXPECT_EQ(semaphore.GetCount(), 2);
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(CappedSemaphoreThreaded, ASleepingWaiterIsWokenBySignal)
{
    CappedSemaphore semaphore(1);
    struct Shared
    {
        CappedSemaphore* semaphore;
        std::atomic<bool> woke{false};
    } shared{&semaphore};
    Thread thread;
    ASSERT_TRUE(thread.Run(
        [](void* data) -> void*
        {
            Shared* s = static_cast<Shared*>(data);
            s->semaphore->WaitForSignal();
            s->woke = true;
            return nullptr;
        },
        &shared));
    while (semaphore.GetCount() != -1) // the waiter went to sleep
        sched_yield();
    EXPECT_FALSE(shared.woke.load());
    semaphore.Signal();
    thread.WaitForExit(false);
    EXPECT_TRUE(shared.woke.load());
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(CappedSemaphoreThreaded, EveryWaiterWakesWhenSignalledOncePerWaiter)
{
    const int kWaiters = 4;
    CappedSemaphore semaphore(kWaiters);
    std::atomic<int> woke{0};
    struct Shared
    {
        CappedSemaphore* semaphore;
        std::atomic<int>* woke;
    } shared{&semaphore, &woke};
    Thread threads[kWaiters];
    for (Thread& thread : threads)
    {
        ASSERT_TRUE(thread.Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                s->semaphore->WaitForSignal();
                s->woke->fetch_add(1);
                return nullptr;
            },
            &shared));
    }
    for (int i = 0; i < kWaiters; ++i)
        semaphore.Signal();
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    EXPECT_EQ(woke.load(), kWaiters);
}

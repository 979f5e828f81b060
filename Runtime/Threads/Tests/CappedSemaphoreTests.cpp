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

// A wait begun and taken back leaves the count as a signal and a wake-up would: a signal that
// came in between is used up by the waiter that took its wait back, not left for a later one.
TEST(CappedSemaphore, AWaitTakenBackLeavesTheCountAsIfTheWaiterHadBeenWoken)
{
    struct Case
    {
        const char* steps; // S signal, W begin a wait that must sleep, P begin one that need not, C take it back
        int count;
    };
    const Case cases[] = {
        {"WC", 0},    // nobody signalled: the waiter counts as awake again
        {"WSC", 0},   // a signal came meanwhile: the cancel takes its post
        {"WSSC", 1},  // a second signal stays pending
        {"WSSSC", 2}, // and signals beyond the cap are still dropped
        {"SPWC", 0},  // a wait that found a signal pending leaves nothing to take back
        {"WWCC", 0},  // two waiters take their waits back
        {"WWSCC", 0}, // one signal between two waiters that both take theirs back
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.steps);
        CappedSemaphore semaphore(2);
        for (const char* step = c.steps; *step != 0; ++step)
        {
            if (*step == 'S')
                semaphore.Signal();
            else if (*step == 'W')
                EXPECT_TRUE(semaphore.BeginWait());
            else if (*step == 'P')
                EXPECT_FALSE(semaphore.BeginWait());
            else
                semaphore.CancelWait();
        }
        EXPECT_EQ(semaphore.GetCount(), c.count);
    }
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

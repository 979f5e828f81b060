#include "Runtime/Allocator/AllocatorLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(AllocatorLock, IsHeldByItsThreadUntilTheLastOfItsNestedUnlocks)
{
    AllocatorLock lock;
    EXPECT_FALSE(lock.IsHeldByThisThread());
    lock.Lock();
    lock.Lock();
    lock.Lock();
    EXPECT_TRUE(lock.IsHeldByThisThread());
    bool heldElsewhere = true;
    std::thread([&]() { heldElsewhere = lock.IsHeldByThisThread(); }).join();
    EXPECT_FALSE(heldElsewhere) << "another thread does not own it";
    lock.Unlock();
    lock.Unlock();
    EXPECT_TRUE(lock.IsHeldByThisThread()) << "one Lock is not yet undone";
    lock.Unlock();
    EXPECT_FALSE(lock.IsHeldByThisThread());

    // Let go wholly, it can be taken by another thread, nested there too, and then here again.
    bool tookIt = false;
    std::thread(
        [&]()
        {
            lock.Lock();
            lock.Lock();
            tookIt = lock.IsHeldByThisThread();
            lock.Unlock();
            lock.Unlock();
        })
        .join();
    EXPECT_TRUE(tookIt);
    lock.Lock();
    EXPECT_TRUE(lock.IsHeldByThisThread());
    lock.Unlock();
}

// Threads take the lock, some of them nested, around a plain two-step update that a second
// thread inside at the same time would break: each holder finds the two counts equal, and no
// update is lost. Enough rounds that threads meet the lock held and sleep on it.
TEST(AllocatorLockThreaded, OnlyOneThreadIsInsideAtATimeWhateverItsNesting)
{
    AllocatorLock lock;
    long first = 0;
    long second = 0;
    std::atomic<int> broken{0};
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]()
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    const int depth = 1 + (i + t) % 3;
                    for (int d = 0; d < depth; ++d)
                        lock.Lock();
                    if (first != second)
                        broken.fetch_add(1, std::memory_order_relaxed);
                    ++first;
                    // Unlocks before the last keep the others out as well.
                    for (int d = 1; d < depth; ++d)
                        lock.Unlock();
                    ++second;
                    lock.Unlock();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, broken.load());
    EXPECT_EQ(long(kThreads) * kRounds, first);
    EXPECT_EQ(first, second);
}

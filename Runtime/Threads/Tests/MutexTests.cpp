/*
 * Checks that a recursively locked mutex is freed only by its last unlock, that its owner can take
 * it again through TryLock, and that it protects a plain counter shared by several threads.
 * Ownership is probed from a second thread, because TryLock succeeds for the owner and would show
 * nothing there. The probe is joined before its answer is read, so the result can live on the
 * caller's stack.
 */
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

namespace
{
struct TryLockProbe
{
    Mutex* mutex;
    bool taken;
};

void* TryLockFromOtherThread(void* data)
{
    TryLockProbe* probe = static_cast<TryLockProbe*>(data);
    probe->taken = probe->mutex->TryLock();
    // A successful probe gives the mutex back before its thread ends, or the next check would find
    // it held.
    if (probe->taken)
        probe->mutex->Unlock();
    return nullptr;
}

bool TakenByAnotherThread(Mutex& mutex)
{
    TryLockProbe probe{&mutex, false};
    Thread thread;
    thread.Run(TryLockFromOtherThread, &probe);
    thread.WaitForExit(false);
    return probe.taken;
}
} // namespace

TEST(ThreadMutex, RecursiveLockNeedsOneUnlockPerLock)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_FALSE(TakenByAnotherThread(mutex));
    mutex.Unlock();
    EXPECT_FALSE(TakenByAnotherThread(mutex)); // still held after the first unlock
    mutex.Unlock();
    EXPECT_TRUE(TakenByAnotherThread(mutex));
}

TEST(ThreadMutex, TryLockByTheOwnerSucceedsAndAutoLockReleases)
{
    Mutex mutex;
    {
        Mutex::AutoLock lock(mutex);
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
        EXPECT_FALSE(TakenByAnotherThread(mutex));
    }
    EXPECT_TRUE(TakenByAnotherThread(mutex));
}

TEST(MutexThreaded, CountersGuardedByTheMutexLoseNoIncrement)
{
    struct Shared
    {
        Mutex mutex;
        long counter = 0;
    } shared;
    const int kThreads = 4;
    const int kIncrements = 20000;
    Thread threads[kThreads];
    for (Thread& thread : threads)
    {
        thread.Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                for (int i = 0; i < kIncrements; ++i)
                {
                    Mutex::AutoLock lock(s->mutex);
                    ++s->counter;
                }
                return nullptr;
            },
            &shared);
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    // Four threads times 20000 increments make 80000; a lost update would leave less.
    EXPECT_EQ(shared.counter, long(kThreads) * kIncrements);
}

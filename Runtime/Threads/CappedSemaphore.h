#pragma once
// A counting semaphore whose count never rises above a cap: signals beyond the cap are
// dropped, so waking sleepers costs nothing once enough wake-ups are pending. A negative
// count is the number of sleeping waiters.
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"

#include <atomic>

class CappedSemaphore
{
public:
    explicit CappedSemaphore(int cap);
    ~CappedSemaphore();
    CappedSemaphore(const CappedSemaphore&) = delete;
    CappedSemaphore& operator=(const CappedSemaphore&) = delete;

    // Raises the count by one unless it equals the cap; wakes a sleeper when there is one.
    void Signal();
    // Lowers the count by one and sleeps when no signal was pending.
    void WaitForSignal();
    // WaitForSignal in two steps, so that a waiter can take one last look at what it waits for
    // once it is counted asleep: BeginWait lowers the count and tells whether no signal was
    // pending; then the waiter either sleeps (FinishWait) or takes its wait back (CancelWait),
    // which leaves the count as if it had been signalled and woken at once.
    bool BeginWait();
    void FinishWait();
    void CancelWait();

    int GetCount() const { return m_Count.load(std::memory_order_acquire); }
    int GetCap() const { return m_Cap; }

private:
    std::atomic<int> m_Count{0};
    const int m_Cap;
    PlatformSemaphore m_Semaphore;
};

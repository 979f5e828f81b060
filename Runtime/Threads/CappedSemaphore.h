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

    int GetCount() const { return m_Count.load(std::memory_order_acquire); }
    int GetCap() const { return m_Cap; }

private:
    std::atomic<int> m_Count{0};
    const int m_Cap;
    PlatformSemaphore m_Semaphore;
};

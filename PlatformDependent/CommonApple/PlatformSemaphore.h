#pragma once
// A counting semaphore that starts at 0: any thread may signal, one or more may wait.
// Create, Destroy and Reset change the handle without a lock, so they must not race with
// waits or signals. Waiting or signalling on a semaphore that was not created is refused
// with an error instead of touching an uninitialised handle.
#include <semaphore.h>

class PlatformSemaphore
{
public:
    PlatformSemaphore() = default;
    ~PlatformSemaphore() { Destroy(); }
    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    void Create();
    void Destroy();
    // Blocks without time limit until the count is positive, then lowers it by one.
    void WaitForSignal();
    // Raises the count by one, waking one waiter.
    void Signal();
    // Drops pending signals: the count is 0 again.
    void Reset();

    bool IsCreated() const { return m_Created; }

private:
    sem_t m_Semaphore{};
    bool m_Created = false;
};

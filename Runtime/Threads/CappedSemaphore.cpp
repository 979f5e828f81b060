#include "Runtime/Threads/CappedSemaphore.h"

#include <climits>

CappedSemaphore::CappedSemaphore(int cap) : m_Cap(cap)
{
    m_Semaphore.Create();
}

CappedSemaphore::~CappedSemaphore()
{
    m_Semaphore.Destroy();
}

void CappedSemaphore::Signal()
{
    int count = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        if (count >= m_Cap)
            return; // enough wake-ups pending
        if (m_Count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            break;
    }
    if (count < 0)
        m_Semaphore.Signal();
}

void CappedSemaphore::WaitForSignal()
{
    int count = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        // At the floor the count cannot go lower: return rather than wrap around.
        if (count == INT_MIN)
            return;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            break;
    }
    if (count <= 0)
        m_Semaphore.WaitForSignal();
}

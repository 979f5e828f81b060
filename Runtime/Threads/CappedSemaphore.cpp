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
    if (BeginWait())
        FinishWait();
}

bool CappedSemaphore::BeginWait()
{
    int count = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        // At the floor the count cannot go lower: return rather than wrap around.
        if (count == INT_MIN)
            return false;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            break;
    }
    return count <= 0;
}

void CappedSemaphore::FinishWait()
{
    m_Semaphore.WaitForSignal();
}

void CappedSemaphore::CancelWait()
{
    int count = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        // A signal came meanwhile and was (or is being) posted for a sleeper: take it, or a
        // later waiter would wake without one.
        if (count >= 0)
        {
            m_Semaphore.WaitForSignal();
            return;
        }
        // Still counted asleep: signal this waiter and wake it in one step, without a post.
        if (m_Count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
    }
}

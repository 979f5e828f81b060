/*
 * Wraps an unnamed POSIX semaphore, with m_Created guarding each use of the handle. A second
 * Create destroys the first handle, so no thread may be waiting on it then.
 */
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>

void PlatformSemaphore::Create()
{
    if (m_Created)
        Destroy();
    // The first 0 keeps the semaphore within this process, the second is its starting count. After
    // a failure m_Created stays false, so waits and signals are refused.
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        ErrorString("Failed to create a semaphore");
        return;
    }
    m_Created = true;
}

void PlatformSemaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void PlatformSemaphore::WaitForSignal()
{
    if (!m_Created)
    {
        ErrorString("Waiting on a semaphore that was not created");
        return;
    }
    // A signal handler interrupting the wait is not a signal of the semaphore.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void PlatformSemaphore::Signal()
{
    if (!m_Created)
    {
        ErrorString("Signalling a semaphore that was not created");
        return;
    }
    sem_post(&m_Semaphore);
}

void PlatformSemaphore::Reset()
{
    // The count is dropped by replacing the handle; if creating it again fails, the semaphore is
    // left not created.
    Destroy();
    Create();
}

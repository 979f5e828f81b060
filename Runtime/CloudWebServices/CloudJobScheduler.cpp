#include "Runtime/CloudWebServices/CloudJobScheduler.h"

#include <pthread.h>

bool CloudJobScheduler::Initialize()
{
    if (m_Initialized)
        return false;
    m_Stopping = false;
    m_Worker = std::thread([this] { Run(); });
    pthread_setname_np(m_Worker.native_handle(), "Worker Thread");
    m_Initialized = true;
    return true;
}

bool CloudJobScheduler::Close()
{
    if (!m_Initialized)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Worker.get_id() == std::this_thread::get_id())
        m_Worker.detach(); // closed from one of its own jobs: it ends after this one
    else
        m_Worker.join();
    m_Initialized = false;
    return true;
}

bool CloudJobScheduler::ScheduleJob(JobFunction function, void* data)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Initialized || m_Stopping)
            return false;
        m_Jobs.push_back({function, data});
    }
    m_Wake.notify_one();
    return true;
}

void CloudJobScheduler::WaitForIdle()
{
    if (!m_Initialized || m_Worker.get_id() == std::this_thread::get_id())
        return;
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Idle.wait(lock, [this] { return m_Jobs.empty() && !m_Busy; });
}

void CloudJobScheduler::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
        if (m_Jobs.empty())
            break; // stopping, and nothing left to run
        Job job = m_Jobs.front();
        m_Jobs.pop_front();
        m_Busy = true;
        lock.unlock();
        job.function(job.data);
        lock.lock();
        m_Busy = false;
        if (m_Jobs.empty())
            m_Idle.notify_all();
    }
    m_Idle.notify_all();
}

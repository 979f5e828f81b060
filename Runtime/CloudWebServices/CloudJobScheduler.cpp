#include "Runtime/CloudWebServices/CloudJobScheduler.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The scheduler whose job runs on this thread, so that a job never waits for its own queue.
thread_local const CloudJobScheduler* t_RunningScheduler = nullptr;

constexpr int kQueueFlags = 2;
} // namespace

struct CloudJobScheduler::Job
{
    JobFunction function;
    void* data;
    CloudJobScheduler* scheduler;
};

CloudJobScheduler::CloudJobScheduler() = default;

CloudJobScheduler::~CloudJobScheduler()
{
    Close();
}

bool CloudJobScheduler::Initialize()
{
    if (m_Initialized.load())
        return false;
    m_Queue = std::make_unique<JobQueue>(1, -1, kQueueFlags, "CloudJobScheduler", "Worker Thread");
    m_Queue->SetThreadPriority(kBelowNormalPriority);
    m_Initialized.store(true);
    return true;
}

bool CloudJobScheduler::Close()
{
    if (!m_Initialized.load() || t_RunningScheduler == this)
        return false;
    {
        // No job is scheduled once this is clear; the queue then runs what it holds.
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Initialized.store(false);
    }
    m_Queue->Shutdown(JobQueue::kShutdownWhenIdle);
    m_Queue.reset();
    return true;
}

bool CloudJobScheduler::ScheduleJob(JobFunction function, void* data)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Initialized.load())
        return false;
    ++m_Outstanding;
    m_Queue->ScheduleJob(&RunJob, new Job{function, data, this});
    return true;
}

void CloudJobScheduler::RunJob(void* data)
{
    Job* job = static_cast<Job*>(data);
    CloudJobScheduler* scheduler = job->scheduler;
    const CloudJobScheduler* outer = t_RunningScheduler;
    t_RunningScheduler = scheduler;
    job->function(job->data);
    t_RunningScheduler = outer;
    delete job;
    std::lock_guard<std::mutex> guard(scheduler->m_Lock);
    if (--scheduler->m_Outstanding == 0)
        scheduler->m_Idle.notify_all();
}

void CloudJobScheduler::WaitForIdle()
{
    if (t_RunningScheduler == this)
        return;
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Idle.wait(lock, [this] { return m_Outstanding == 0; });
}

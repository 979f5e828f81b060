/*
 * Runs jobs on a worker pool and hands callbacks back to the main thread through a separate locked
 * list. The shared queue is created and initialised under one mutex, and m_Initialized then
 * decides whether worker jobs are accepted and main-thread callbacks are run.
 */
#include "Runtime/AssetBundles/BackgroundJobQueue.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Jobs/JobQueue.h"

#include <mutex>

namespace
{
BackgroundJobQueue* s_BackgroundJobQueue = nullptr;
std::mutex s_CreateMutex;

} // namespace

BackgroundJobQueue::~BackgroundJobQueue()
{
    Shutdown();
}

bool BackgroundJobQueue::Initialize()
{
    if (m_Initialized.load())
        return false;
    int processors = systeminfo::GetProcessorCount();
    if (processors < 1)
        processors = 1;
    m_Queue = new JobQueue(processors, -1, 2, "Background Workers", "BackgroundWorker");
    m_Queue->SetThreadPriority(0);
    // Set last, so a thread that sees true also sees the finished m_Queue.
    m_Initialized.store(true);
    return true;
}

void BackgroundJobQueue::ScheduleJob(JobFunction job, void* userData)
{
    if (!m_Initialized.load() || m_Queue == nullptr)
        return;
    m_Queue->ScheduleJob(job, userData);
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunction job, void* userData)
{
    Mutex::AutoLock lock(m_MainThreadJobsMutex);
    m_MainThreadJobs.push_back({job, userData});
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    if (!m_Initialized.load())
        return;
    dynamic_array<std::pair<JobFunction, void*>> jobs(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_MainThreadJobsMutex);
        // Taking the list in one swap lets a callback schedule another without deadlock; the new
        // one waits for the next call.
        jobs.swap(m_MainThreadJobs);
    }
    for (const auto& [job, userData] : jobs)
        job(userData);
}

void BackgroundJobQueue::Shutdown()
{
    // The exchange lets one caller through, so an explicit Shutdown followed by the destructor
    // deletes the pool once.
    if (!m_Initialized.exchange(false))
        return;
    m_Queue->Shutdown(JobQueue::kShutdownWhenIdle);
    delete m_Queue;
    m_Queue = nullptr;
}

BackgroundJobQueue& GetBackgroundJobQueue()
{
    std::lock_guard<std::mutex> lock(s_CreateMutex);
    if (s_BackgroundJobQueue == nullptr)
    {
        s_BackgroundJobQueue = new BackgroundJobQueue();
        s_BackgroundJobQueue->Initialize();
    }
    return *s_BackgroundJobQueue;
}

void DestroyBackgroundJobQueue()
{
    BackgroundJobQueue* queue = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_CreateMutex);
        queue = s_BackgroundJobQueue;
        s_BackgroundJobQueue = nullptr;
    }
    // Deleted outside the mutex because the destructor waits for the workers, and one of them
    // calling GetBackgroundJobQueue would otherwise block forever.
    delete queue;
}

void ExecuteMainThreadBackgroundJobs()
{
    if (s_BackgroundJobQueue != nullptr)
        s_BackgroundJobQueue->ExecuteMainThreadJobs();
}

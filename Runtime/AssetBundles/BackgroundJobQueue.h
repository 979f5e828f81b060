#pragma once
// BackgroundJobQueue: the worker pool ("Background Workers", one "BackgroundWorker" thread
// per processor) on which bundle loads do their blocking steps, and the array of callbacks
// the main thread runs once per frame. Jobs scheduled before Initialize or after Shutdown
// are dropped.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <utility>

class JobQueue;

class BackgroundJobQueue
{
public:
    using JobFunction = void (*)(void*);

    BackgroundJobQueue() = default;
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    bool Initialize();
    // Any thread, workers included.
    void ScheduleJob(JobFunction job, void* userData);
    void ScheduleMainThreadJob(JobFunction job, void* userData);
    // Main thread, once per frame: the queued callbacks in order, outside the lock.
    void ExecuteMainThreadJobs();
    // Waits for the workers to exit.
    void Shutdown();
    bool IsInitialized() const { return m_Initialized.load(); }

private:
    JobQueue* m_Queue = nullptr;
    dynamic_array<std::pair<JobFunction, void*>> m_MainThreadJobs;
    Mutex m_MainThreadJobsMutex;
    std::atomic<bool> m_Initialized{false};
};

// Created and initialised on first use.
BackgroundJobQueue& GetBackgroundJobQueue();
// Engine clean-up (and tests): shuts the queue down and destroys it.
void DestroyBackgroundJobQueue();
// The player loop's step.
void ExecuteMainThreadBackgroundJobs();

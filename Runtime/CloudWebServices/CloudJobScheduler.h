#pragma once
// CloudJobScheduler: the single worker thread of one cloud service. Its jobs run one at a
// time in the order they were scheduled, which is what keeps a session's events in order
// and lets the jobs share the service's state without locks.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ICloudJobScheduler
{
public:
    using JobFunction = void (*)(void* data);
    virtual bool Initialize() = 0;
    virtual bool Close() = 0;
    virtual bool ScheduleJob(JobFunction function, void* data) = 0;
    virtual ~ICloudJobScheduler() = default;
};

class CloudJobScheduler final : public ICloudJobScheduler
{
public:
    ~CloudJobScheduler() override { Close(); }

    bool Initialize() override;
    // Runs what is still queued, then joins the worker.
    bool Close() override;
    bool ScheduleJob(JobFunction function, void* data) override;
    bool IsInitialized() const { return m_Initialized; }

    // Tests and shutdown: returns once every job scheduled before the call has run.
    void WaitForIdle();

private:
    struct Job
    {
        JobFunction function;
        void* data;
    };
    void Run();

    std::atomic<bool> m_Initialized{false};
    std::thread m_Worker;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<Job> m_Jobs;
    bool m_Busy = false;
    bool m_Stopping = false;
};

// Schedules a closure; false (and nothing runs) when the scheduler is closed.
inline bool ScheduleCloudJob(ICloudJobScheduler* scheduler, std::function<void()> job)
{
    if (scheduler == nullptr)
        return false;
    auto* owned = new std::function<void()>(std::move(job));
    auto trampoline = [](void* data)
    {
        auto* call = static_cast<std::function<void()>*>(data);
        (*call)();
        delete call;
    };
    if (scheduler->ScheduleJob(trampoline, owned))
        return true;
    delete owned;
    return false;
}

#pragma once
// CloudJobScheduler: the single worker of one cloud service, a job queue of one thread. Its
// jobs run one at a time in the order they were scheduled, which is what keeps a session's
// events in order and lets the jobs share the service's state without locks.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class JobQueue;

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
    CloudJobScheduler();
    ~CloudJobScheduler() override;

    bool Initialize() override;
    // Runs what is still queued, then joins the worker. False from one of its own jobs,
    // which cannot wait for itself.
    bool Close() override;
    // False (and the job does not run) while the scheduler is closed.
    bool ScheduleJob(JobFunction function, void* data) override;
    bool IsInitialized() const { return m_Initialized.load(); }

    // Returns once every job scheduled before the call has run.
    void WaitForIdle();

private:
    struct Job;
    static void RunJob(void* job);

    std::atomic<bool> m_Initialized{false};
    std::unique_ptr<JobQueue> m_Queue;
    std::mutex m_Lock;
    std::condition_variable m_Idle;
    int m_Outstanding = 0;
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

#pragma once
// Batched scheduling: one-job groups collect in a chain and reach the worker queue and the
// wake semaphore once per batch instead of once per job.
#include "Runtime/Jobs/JobFence.h"

class JobBatchDispatcher
{
public:
    enum
    {
        kBatchSizeWorkerCount = -2, // the worker count, at least 1
        kBatchSizeNoAutoKick = -1,  // only KickJobs and the destructor kick
    };

    explicit JobBatchDispatcher(JobPriority priority = kNormalJobPriority, int maxBatchSize = kBatchSizeWorkerCount);
    // Kicks what remains.
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // Completes the fence, then batches one job after dependsOn (or the dispatcher's default).
    void ScheduleJobDependsInternal(JobFence& fence, JobFunc* func, void* userData, const JobFence& dependsOn);
    void ScheduleJobInternal(JobFence& fence, JobFunc* func, void* userData)
    {
        ScheduleJobDependsInternal(fence, func, userData, JobFence());
    }
    void KickJobs();

    int GetBatchedJobCount() const { return m_JobCount; }

private:
    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    JobGroupID m_DefaultDependency;
    int m_MaxBatchSize;
    int m_JobCount = 0;
};

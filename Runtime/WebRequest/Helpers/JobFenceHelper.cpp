/*
 * Ties one main-thread job to a fence, on which the scheduling thread can then block until the job
 * has run.
 */
#include "Runtime/WebRequest/Helpers/JobFenceHelper.h"

#include "Runtime/Jobs/JobSystem.h"

void JobFenceHelper::ScheduleJob(JobFunc* function, void* data)
{
    ScheduleJobInternal(m_Fence, function, data, kMainThreadJobPriority);
}

void JobFenceHelper::SyncFence()
{
    if (m_Fence.IsSet())
        CompleteFenceInternal(m_Fence);
}

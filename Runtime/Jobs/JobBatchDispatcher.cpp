/*
 * Links one-job groups into a private chain and hands it to the queue in one step, when the batch
 * is full, on request or at destruction. Without a queue, jobs run at once on the calling thread.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

JobBatchDispatcher::JobBatchDispatcher(JobPriority priority, int maxBatchSize)
{
    if (JobQueueCreated() && !(static_cast<int>(priority) & kJobPriorityNoDefaultDependency))
        m_DefaultDependency = GetJobQueue().GetDefaultDependency();
    if (maxBatchSize == kBatchSizeWorkerCount)
    {
        maxBatchSize = GetJobQueueThreadCount();
        if (maxBatchSize < 1)
            maxBatchSize = 1;
    }
    else if (maxBatchSize == 0 || maxBatchSize < kBatchSizeNoAutoKick)
        maxBatchSize = 1;
    m_MaxBatchSize = maxBatchSize;
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDependsInternal(JobFence& fence, JobFunc* func, void* userData,
                                                    const JobFence& dependsOn)
{
    // Copied because dependsOn may be the same object as fence, which is completed next.
    const JobFence dependency = dependsOn;
    CompleteFenceInternal(fence);
    if (!JobQueueCreated())
    {
        func(userData);
        return;
    }
    JobQueue& queue = GetJobQueue();
    JobGroup* group = queue.CreateGroup(
        1, dependency.IsSet() && dependency.group.version != kJobSetVersion ? dependency.group : m_DefaultDependency);
    JobInfo* job = JobQueue::FirstJob(group);
    job->func = func;
    job->userData = userData;
    job->index = 0;
    // Also sets the group's queued bit: a waiter may run the job before the kick, and the bit
    // keeps the group from being recycled while the chain still links its node.
    fence.group = queue.PrepareBatchedGroup(group);

    if (m_LastGroup != nullptr)
        m_LastGroup->queueNode->Link(group->queueNode);
    else
        m_FirstGroup = group;
    m_LastGroup = group;
    ++m_JobCount;
    // A negative size (no automatic kick) fails the first test.
    if (m_MaxBatchSize > 0 && m_JobCount >= m_MaxBatchSize)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup == nullptr)
        return;
    if (JobQueueCreated())
        GetJobQueue().EnqueueGroupChain(m_FirstGroup, m_LastGroup, m_JobCount);
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_JobCount = 0;
}

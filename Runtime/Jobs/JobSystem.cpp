/*
 * Turns fence-level calls into groups on a single shared queue, and runs the work inline when that
 * queue does not exist. A scheduling call copies its dependency, completes the target fence, fills
 * a group's jobs and stores the ID that ScheduleGroup returns. A fence can also hold an open job
 * set: its version is then kJobSetVersion and its info points to a JobSetData instead of a group,
 * so code must test for that tag before handing the ID to the queue. EndJobSet swaps the set for a
 * real group whose job waits for the collected fences and frees the set.
 */
#include "Runtime/Jobs/JobSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/PhysicalProcessorCount.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>

namespace
{
// Null means there is no job system. The pointer is not atomic, so creating and destroying the
// system must not overlap with scheduling from unrelated threads.
JobQueue* s_JobQueue = nullptr;

constexpr int kMaxJobWorkers = 128;

JobGroupID ResolveDependency(JobQueue& queue, const JobFence& dependsOn, JobPriority priority)
{
    // A fence holding an open job set has no group yet, so it is treated like an unset one; its
    // info must not reach the queue as a group pointer.
    if (dependsOn.IsSet() && dependsOn.group.version != kJobSetVersion)
        return dependsOn.group;
    if (static_cast<int>(priority) & kJobPriorityNoDefaultDependency)
        return JobGroupID();
    return queue.GetDefaultDependency();
}

// The inline counterpart of a for-each group: indices run in order on the caller, and the combine
// runs even when count is 0.
void RunForEachHere(JobForEachFunc* func, void* userData, int count, JobCombineFunc* combine)
{
    for (int i = 0; i < count; ++i)
        func(userData, static_cast<unsigned>(i));
    if (combine != nullptr)
        combine(userData);
}

// The set of fences a job set collects; allocated with room for `capacity` fences.
struct JobSetData
{
    int capacity;
    int count;
    // Trailing array: BeginJobSet allocates room for `capacity` entries, so indices up to capacity
    // - 1 are valid although one is declared.
    JobFence fences[1];
};

bool HoldsJobSet(const JobFence& fence)
{
    return fence.IsSet() && fence.group.version == kJobSetVersion;
}

// Valid only after HoldsJobSet returned true; for an ordinary fence info is a real group and the
// cast would misread it.
JobSetData* GetJobSet(const JobFence& fence)
{
    return reinterpret_cast<JobSetData*>(fence.group.info);
}

void FreeJobSet(JobSetData* set)
{
    ORVANE_FREE(kMemTempJobAlloc, set);
}

// Owns the set passed as userData. EndJobSet has already emptied the fence that pointed to it, so
// the memory can go once the last wait returns.
void WaitForJobSetJob(void* userData)
{
    JobSetData* set = static_cast<JobSetData*>(userData);
    for (int i = 0; i < set->count; ++i)
        CompleteFenceInternal(set->fences[i]);
    FreeJobSet(set);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Fences

void CompleteFenceInternal(JobFence& fence)
{
    if (!fence.IsSet())
        return;
    if (HoldsJobSet(fence))
    {
        // A set that was begun but never ended: end it here so its groups are waited for.
        EndJobSet(fence, kNormalJobPriority);
        // Ending a set that received no group leaves the fence empty, so there is nothing to wait
        // for. Otherwise the fence now holds the group of the set's waiting job.
        if (!fence.IsSet())
            return;
    }
    if (s_JobQueue != nullptr)
        s_JobQueue->WaitForJobGroup(fence.group, false);
    fence.group = JobGroupID();
}

bool IsFenceDone(const JobFence& fence)
{
    if (!fence.IsSet())
        return true;
    // An open set has no group whose completion could be asked for, so it reports unfinished until
    // EndJobSet, even if the work added so far has run.
    if (HoldsJobSet(fence))
        return false;
    return s_JobQueue == nullptr || s_JobQueue->HasJobGroupCompleted(fence.group);
}

// The jobs still run; only this handle to them is lost, so whatever userData points to must be
// kept alive by other means.
void ClearFenceWithoutSync(JobFence& fence)
{
    fence.group = JobGroupID();
}

// ---------------------------------------------------------------------------------------------
// Scheduling

void ScheduleJobInternal(JobFence& fence, JobFunc* func, void* userData, JobPriority priority)
{
    // Adding the flag means a plain job ignores the queue's default dependency. The different-jobs
    // and for-each variants without a dependsOn pass their priority through unchanged and so do
    // pick it up.
    ScheduleJobDependsInternal(fence, func, userData, JobFence(), priority | kJobPriorityNoDefaultDependency);
}

void ScheduleJobDependsInternal(JobFence& fence, JobFunc* func, void* userData, const JobFence& dependsOn,
                                JobPriority priority)
{
    // The dependency may be the very fence being completed: read it first.
    const JobFence dependency = dependsOn;
    CompleteFenceInternal(fence);
    if (s_JobQueue == nullptr)
    {
        func(userData);
        return;
    }
    JobGroup* group = s_JobQueue->CreateGroup(1, ResolveDependency(*s_JobQueue, dependency, priority));
    JobInfo* job = JobQueue::FirstJob(group);
    job->func = func;
    job->userData = userData;
    // An index of 0 leaves kJobForEachBit clear, in contrast to the for-each path, which sets that
    // bit along with forEachFunc.
    job->index = 0;
    // The job must be completely filled in by now, because a worker may start it before
    // ScheduleGroup returns.
    fence.group = s_JobQueue->ScheduleGroup(group, ToJobQueuePriority(priority));
}

void ScheduleDifferentJobsConcurrent(JobFence& fence, const Job* jobs, int count, JobPriority priority)
{
    ScheduleDifferentJobsConcurrentDepends(fence, jobs, count, JobFence(), priority);
}

void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const Job* jobs, int count, const JobFence& dependsOn,
                                            JobPriority priority)
{
    // Tested before the fence is completed, which is what leaves it untouched for an empty list.
    // The for-each variant completes the fence first, even for a count of 0.
    if (count <= 0)
        return;
    const JobFence dependency = dependsOn;
    CompleteFenceInternal(fence);
    if (s_JobQueue == nullptr)
    {
        for (int i = 0; i < count; ++i)
            jobs[i].jobFunc(jobs[i].userData);
        return;
    }
    JobGroup* group = s_JobQueue->CreateGroup(count, ResolveDependency(*s_JobQueue, dependency, priority));
    JobInfo* job = JobQueue::FirstJob(group);
    for (int i = 0; i < count; ++i, job = job->NextJob())
    {
        // Function and userData are copied into the group, so the `jobs` array may go away after
        // the call; the data behind each userData may not.
        job->func = jobs[i].jobFunc;
        job->userData = jobs[i].userData;
        job->index = 0;
    }
    fence.group = s_JobQueue->ScheduleGroup(group, ToJobQueuePriority(priority));
}

void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc* func, void* userData, int count,
                                JobCombineFunc* combine, JobPriority priority)
{
    ScheduleJobForEachDependsInternal(fence, func, userData, count, JobFence(), combine, priority);
}

void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc* func, void* userData, int count,
                                       const JobFence& dependsOn, JobCombineFunc* combine, JobPriority priority)
{
    const JobFence dependency = dependsOn;
    CompleteFenceInternal(fence);
    if (s_JobQueue == nullptr)
    {
        RunForEachHere(func, userData, count > 0 ? count : 0, combine);
        return;
    }
    if (count <= 0)
    {
        // No job to follow: the combine still runs once, after the dependency.
        if (combine != nullptr)
            ScheduleJobDependsInternal(fence, combine, userData, dependency, priority);
        return;
    }
    JobGroup* group = s_JobQueue->CreateGroup(count, ResolveDependency(*s_JobQueue, dependency, priority));
    JobInfo* job = JobQueue::FirstJob(group);
    for (int i = 0; i < count; ++i, job = job->NextJob())
    {
        job->forEachFunc = func;
        job->userData = userData;
        // Index and flag share one word: job 5 stores 5 | kJobForEachBit. The count must therefore
        // stay small enough for indices not to reach that bit.
        job->index = static_cast<uint32_t>(i) | kJobForEachBit;
    }
    // Set before ScheduleGroup, since the group could otherwise finish before its combine is
    // known.
    group->combineFunc = combine;
    group->combineUserData = userData;
    fence.group = s_JobQueue->ScheduleGroup(group, ToJobQueuePriority(priority));
}

// ---------------------------------------------------------------------------------------------
// Job sets

void BeginJobSet(JobFence& fence, int capacity)
{
    CompleteFenceInternal(fence);
    // The fence stays empty here and after a failed allocation. Adding groups then falls back to
    // ordinary scheduling, and EndJobSet does nothing.
    if (capacity <= 0)
        return;
    // Measured from the start of the array, because sizeof(JobSetData) already includes one fence:
    // capacity 3 gives the header plus exactly three fences.
    const size_t bytes = offsetof(JobSetData, fences) + sizeof(JobFence) * static_cast<size_t>(capacity);
    JobSetData* set = static_cast<JobSetData*>(ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    if (set == nullptr)
        return;
    set->capacity = capacity;
    set->count = 0;
    for (int i = 0; i < capacity; ++i)
        new (&set->fences[i]) JobFence();
    fence.group.info = reinterpret_cast<JobGroup*>(set);
    fence.group.version = kJobSetVersion;
}

void ScheduleJobForEachJobSetInternal(JobFence& fence, JobForEachFunc* func, void* userData, int count,
                                      const JobFence& dependsOn, JobCombineFunc* combine, JobPriority priority)
{
    // Without a set the group goes straight into the fence, so a second call first completes the
    // group of the previous one.
    if (!HoldsJobSet(fence))
    {
        ScheduleJobForEachDependsInternal(fence, func, userData, count, dependsOn, combine, priority);
        return;
    }
    JobSetData* set = GetJobSet(fence);
    JobFence groupFence;
    ScheduleJobForEachDependsInternal(groupFence, func, userData, count, dependsOn, combine, priority);
    // Empty when the work already ran inline, or when count was 0 and there was no combine;
    // neither takes up a slot.
    if (!groupFence.IsSet())
        return;
    if (set->count >= set->capacity)
    {
        ErrorString("Job set is full: the job group was completed at once");
        CompleteFenceInternal(groupFence);
        return;
    }
    set->fences[set->count++] = groupFence;
}

void EndJobSet(JobFence& fence, JobPriority priority)
{
    if (!HoldsJobSet(fence))
        return;
    JobSetData* set = GetJobSet(fence);
    // Must be cleared before scheduling into the same fence: ScheduleJobDependsInternal completes
    // it first, and a fence still tagged as a set would lead back into EndJobSet without end.
    fence.group = JobGroupID();
    if (set->count == 0)
    {
        FreeJobSet(set);
        return;
    }
    const JobFence first = set->fences[0];
    // The job takes over the set. Depending on the first group keeps it from occupying a thread
    // too early: with three groups it starts after group 0, then waits for 1 and 2.
    ScheduleJobDependsInternal(fence, WaitForJobSetJob, set, first, priority);
}

// ---------------------------------------------------------------------------------------------
// Queue access

ScopedSchedulingThreadRunsItsWork::ScopedSchedulingThreadRunsItsWork()
    : m_Previous(JobQueue::SetSchedulingThreadRunsItsWork(true))
{
}

// Restoring the earlier value instead of false keeps an outer scope in force after an inner one
// ends.
ScopedSchedulingThreadRunsItsWork::~ScopedSchedulingThreadRunsItsWork()
{
    JobQueue::SetSchedulingThreadRunsItsWork(m_Previous);
}

void ExecuteOneJobInMainThread()
{
    if (s_JobQueue != nullptr)
        s_JobQueue->ExecuteJobFromMainQueue();
}

bool ExecuteOneJobQueueJob()
{
    return s_JobQueue != nullptr && s_JobQueue->ExecuteOneJob();
}

int GetJobQueueThreadCount()
{
    return s_JobQueue != nullptr ? s_JobQueue->GetThreadCount() : 0;
}

// For example 8 processors give 7 workers, 0 gives -1 and is raised to 0, and 300 gives 299, which
// is cut to 128.
int CalculateJobWorkerCount(int physicalProcessorCount)
{
    int workers = physicalProcessorCount - 1;
    if (workers < 0)
        workers = 0;
    if (workers > kMaxJobWorkers)
        workers = kMaxJobWorkers;
    return workers;
}

void CreateJobSystem()
{
    CreateJobSystem(CalculateJobWorkerCount(GetPhysicalProcessorCountOfHost()));
}

void CreateJobSystem(int workerThreadCount)
{
    // A second call keeps the existing queue, even if it asks for a different worker count.
    if (s_JobQueue != nullptr)
        return;
    if (workerThreadCount > kMaxJobWorkers)
        workerThreadCount = kMaxJobWorkers;
    s_JobQueue = ORVANE_NEW_ALIGNED(JobQueue, kMemThread, alignof(JobQueue))(workerThreadCount, -1, 0,
                                                                             "Orvane Job System", "Worker Thread");
}

void DestroyJobSystem()
{
    if (s_JobQueue == nullptr)
        return;
    JobQueue* queue = s_JobQueue;
    // Jobs still queued run during shutdown and may schedule more: the queue stays reachable
    // until they are done.
    queue->Shutdown(JobQueue::kShutdownImmediate);
    // Cleared before the delete, so later calls take the inline path instead of reaching a
    // destroyed queue.
    s_JobQueue = nullptr;
    ORVANE_DELETE(queue, kMemThread);
}

bool JobQueueCreated()
{
    return s_JobQueue != nullptr;
}

// Requires an existing queue; the pointer is dereferenced without a check, so ask JobQueueCreated
// first when unsure.
JobQueue& GetJobQueue()
{
    return *s_JobQueue;
}

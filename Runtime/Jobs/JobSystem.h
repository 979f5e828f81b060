#pragma once
// The engine's job system: one process-wide JobQueue created at start-up (CreateJobSystem) and
// destroyed at shutdown (DestroyJobSystem), and the fence-level calls the engine schedules and
// waits through. Every scheduling call first completes the fence it is given when that fence
// is still set, then stores the new work's group in it.
//
// Dependency rule: a set fence to depend on is the dependency; otherwise the queue's default
// dependency, unless the priority carries kJobPriorityNoDefaultDependency, in which case there
// is none. Both let the jobs start at once.
//
// Before CreateJobSystem (and after DestroyJobSystem) scheduled work runs at once on the
// calling thread and fences stay empty.
#include "Runtime/Jobs/JobFence.h"

class JobQueue;

void ScheduleJobInternal(JobFence& fence, JobFunc* func, void* userData, JobPriority priority = kNormalJobPriority);
void ScheduleJobDependsInternal(JobFence& fence, JobFunc* func, void* userData, const JobFence& dependsOn,
                                JobPriority priority = kNormalJobPriority);
// count different jobs under one fence; a count of 0 does nothing (the fence is unchanged).
void ScheduleDifferentJobsConcurrent(JobFence& fence, const Job* jobs, int count,
                                     JobPriority priority = kNormalJobPriority);
void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const Job* jobs, int count, const JobFence& dependsOn,
                                            JobPriority priority = kNormalJobPriority);
// count jobs calling func(userData, i) for i in 0..count-1, then combine(userData) once after
// all of them and before any work that depends on the fence (combine may be null).
void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc* func, void* userData, int count,
                                JobCombineFunc* combine, JobPriority priority = kNormalJobPriority);
void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc* func, void* userData, int count,
                                       const JobFence& dependsOn, JobCombineFunc* combine,
                                       JobPriority priority = kNormalJobPriority);

// Waits until the fence's work is complete, running jobs meanwhile, and clears the fence.
void CompleteFenceInternal(JobFence& fence);
// True for an empty fence or complete work; never waits.
bool IsFenceDone(const JobFence& fence);
// Forgets the work without waiting.
void ClearFenceWithoutSync(JobFence& fence);

// Job sets: several for-each groups under one fence. BeginJobSet completes the fence and makes
// it hold a set of `capacity` groups; each ScheduleJobForEachJobSetInternal adds one group
// (with its own dependency); EndJobSet turns the fence into one that completes when all of
// the set's groups have. A set given no group ends as an empty fence; a group beyond the
// capacity is refused with an error and completed at once, so the set's fence still covers it.
void BeginJobSet(JobFence& fence, int capacity);
void ScheduleJobForEachJobSetInternal(JobFence& fence, JobForEachFunc* func, void* userData, int count,
                                      const JobFence& dependsOn, JobCombineFunc* combine,
                                      JobPriority priority = kNormalJobPriority);
void EndJobSet(JobFence& fence, JobPriority priority = kNormalJobPriority);

// While one lives on a thread, that thread promises to complete every fence it schedules before
// it goes on, running the jobs itself while it waits, so its work needs no worker to get done: a
// wake-up for it then signals a sleeping worker only while a core beside this thread would
// otherwise stand idle. A worker beyond the cores would only take turns with this thread, and
// waking one costs this thread more than the jobs it would take. Scopes nest; a job this thread
// runs meanwhile schedules its own work as usual.
class ScopedSchedulingThreadRunsItsWork
{
public:
    ScopedSchedulingThreadRunsItsWork();
    ~ScopedSchedulingThreadRunsItsWork();
    ScopedSchedulingThreadRunsItsWork(const ScopedSchedulingThreadRunsItsWork&) = delete;
    ScopedSchedulingThreadRunsItsWork& operator=(const ScopedSchedulingThreadRunsItsWork&) = delete;

private:
    bool m_Previous;
};

// Runs the jobs of one main-thread group, if any (the player loop calls it once per frame).
void ExecuteOneJobInMainThread();
// Runs one ready job, else one queued group; whether it ran one.
bool ExecuteOneJobQueueJob();
// The number of worker threads (0 when jobs run on the threads that wait for them).
int GetJobQueueThreadCount();

// Workers: physical processors - 1, at most 128.
void CreateJobSystem();
// The same with an explicit worker count (tests; 0 = every job runs on a waiting thread).
void CreateJobSystem(int workerThreadCount);
// Stops the workers after running every job still queued, and frees the pools. Fences still
// held afterwards must not be used.
void DestroyJobSystem();
bool JobQueueCreated();
JobQueue& GetJobQueue();

// The worker count CreateJobSystem() uses: processors - 1, clamped to 0..128.
int CalculateJobWorkerCount(int physicalProcessorCount);

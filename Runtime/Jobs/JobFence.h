#pragma once
// The handle of scheduled work. A JobFence names the job group last scheduled through it (a
// group pointer and the group's version); callers complete it before they use the results.
// A fence is completed or cleared before it is reused: every scheduling call first completes a
// fence that is still set. Kept light: many engine objects hold fences as members.
#include <cstdint>

struct JobGroup;

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned index);
typedef void JobCombineFunc(void* userData);

// The public priority of scheduled work. The flag kJobPriorityNoDefaultDependency (value 2)
// may be added to any of the others: the work then takes no default dependency.
enum JobPriority : int
{
    kNormalJobPriority = 0,
    kHighJobPriority = 1,
    kJobPriorityNoDefaultDependency = 2,
    kMainThreadJobPriority = 4,
};

inline JobPriority operator|(JobPriority a, JobPriority b)
{
    return static_cast<JobPriority>(static_cast<int>(a) | static_cast<int>(b));
}

// The priority a queue works with: the public one without the dependency flag.
enum JobQueuePriority : int
{
    kNormalJobQueuePriority = 0,
    kHighJobQueuePriority = 1,
    kMainThreadJobQueuePriority = 4,
};

inline JobQueuePriority ToJobQueuePriority(JobPriority priority)
{
    return static_cast<JobQueuePriority>(static_cast<int>(priority) &
                                         ~static_cast<int>(kJobPriorityNoDefaultDependency));
}

// A group and its version. Versions of one group object grow by 2 with every use, so a stale
// ID never matches a later use of the same group. Real versions are even; the odd version
// kJobSetVersion marks a fence that holds a job set under construction.
struct JobGroupID
{
    JobGroup* info = nullptr;
    uint32_t version = 0;

    bool IsNull() const { return info == nullptr; }
};

enum : uint32_t
{
    kJobSetVersion = 1
};

struct JobFence
{
    JobGroupID group;

    bool IsSet() const { return group.info != nullptr; }
};

// One entry of ScheduleDifferentJobsConcurrent.
struct Job
{
    JobFunc* jobFunc;
    void* userData;
};

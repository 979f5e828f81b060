#include "Runtime/Jobs/JobQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/PhysicalProcessorCount.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <sched.h>
#include <utility>

AtomicStack* JobQueue::g_GroupPool = nullptr;
AtomicStack* JobQueue::g_JobPool = nullptr;

namespace
{
// Guards creation and destruction of the shared pools (not their use).
std::mutex s_PoolMutex;
int s_LiveQueues = 0;

void FreeGroupNode(AtomicNode* node)
{
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    ORVANE_DELETE(group, kMemThread);
    DestroyAtomicNode(node);
}

void FreeJobNode(AtomicNode* node)
{
    JobInfo* job = static_cast<JobInfo*>(node);
    ORVANE_DELETE(job, kMemThread);
}

// ---------------------------------------------------------------------------------------------
// Per-thread fronts of the shared pools. Jobs and groups are mostly taken on the threads that
// schedule and given back on the workers that finish them; going through the shared stacks for
// each would make every job fight over their tops. Each thread keeps a short private list,
// gives the surplus back as one chain and refills by taking the whole shared stack at once.

constexpr int kMaxCachedNodes = 128;
constexpr int kSpillNodes = 64;
// Pooled nodes carry prefetch hints in the data words the pools leave free: the first word of
// a group node points at its group; job infos keep their fields outside the node's words.
constexpr int kSkipWord = 1;
constexpr int kSkipPayloadWord = 2;
constexpr int kSkipDistance = 8;
// A worker-queue entry carries its group's first job, as a prefetch hint for the taker. (The
// main-thread queue uses the same word for the group's detached jobs.)
constexpr int kFirstJobHintWord = 1;
// A job of a large group names, in the one data word the pools leave alone, the last job of
// the run that starts with it: up to kMaxRunLength jobs of its group that are taken from the
// ready stack together and finished with one decrement. Hundreds of tiny jobs popped one by
// one would have every thread fight over the stack's top and the group's count for each.
constexpr int kRunLastWord = 0;
constexpr int kMaxRunLength = 16;
// Runs are kept short enough that every thread still gets several of them.
constexpr int kRunsPerThread = 4;

// `own` holds the nodes this thread gave back, most recent first (still warm in its cache),
// counted so that the surplus can go back to the shared pool. `borrowed` is a chain taken
// whole from the shared pool; it is not counted, because counting means walking nodes that
// were last written on other cores, one miss after another.
struct PoolCache
{
    AtomicNode* own = nullptr;
    int count = 0;
    AtomicNode* borrowed = nullptr;
};

void PushChainTo(AtomicStack* pool, AtomicNode* first, void (*freeNode)(AtomicNode*))
{
    if (first == nullptr)
        return;
    if (pool == nullptr)
    {
        // The pools are gone: nothing will hand these out again.
        while (first != nullptr)
        {
            AtomicNode* next = first->Next();
            freeNode(first);
            first = next;
        }
        return;
    }
    AtomicNode* last = first;
    while (AtomicNode* next = last->Next())
        last = next;
    pool->PushAll(first, last);
}

void FlushCache(PoolCache& cache, AtomicStack* pool, void (*freeNode)(AtomicNode*))
{
    PushChainTo(pool, cache.own, freeNode);
    PushChainTo(pool, cache.borrowed, freeNode);
    cache = PoolCache();
}

struct ThreadPoolCaches
{
    PoolCache jobs;
    PoolCache groups;

    void FlushLocked()
    {
        FlushCache(jobs, JobQueue::g_JobPool, FreeJobNode);
        FlushCache(groups, JobQueue::g_GroupPool, FreeGroupNode);
    }
    ~ThreadPoolCaches()
    {
        std::lock_guard<std::mutex> lock(s_PoolMutex);
        FlushLocked();
    }
};

thread_local ThreadPoolCaches t_PoolCaches;

AtomicNode* TakeNode(PoolCache& cache, AtomicStack* pool)
{
    AtomicNode* node = cache.own;
    if (node != nullptr)
    {
        cache.own = node->Next();
        --cache.count;
        return node;
    }
    node = cache.borrowed;
    if (node == nullptr)
    {
        node = pool->PopAll();
        if (node == nullptr)
            return nullptr;
    }
    cache.borrowed = node->Next();
    // Borrowed nodes were last written on other cores: fetch ahead by the skip links the
    // spilling thread left, so that later takes find their node (and a group node its group)
    // already on the way instead of stalling on one miss after another.
    if (void* ahead = node->GetData(kSkipWord))
        __builtin_prefetch(ahead, 1);
    if (void* aheadPayload = node->GetData(kSkipPayloadWord))
        __builtin_prefetch(aheadPayload, 1);
    return node;
}

void GiveNode(PoolCache& cache, AtomicStack* pool, AtomicNode* node, bool prefetchPayload)
{
    node->Link(cache.own);
    cache.own = node;
    if (++cache.count <= kMaxCachedNodes)
        return;
    // Hand the oldest part of the surplus back in one step.
    AtomicNode* last = cache.own;
    for (int i = 1; i < kMaxCachedNodes - kSpillNodes; ++i)
        last = last->Next();
    AtomicNode* spillFirst = last->Link(nullptr);
    // Walk the spilled chain (still warm here) and leave in each node the node kSkipDistance
    // further on, and the first data word of that one (a group node's group), for the thread
    // that takes the chain to prefetch.
    AtomicNode* window[kSkipDistance];
    int walked = 0;
    AtomicNode* spillLast = spillFirst;
    for (AtomicNode* n = spillFirst; n != nullptr; n = n->Next())
    {
        AtomicNode*& slot = window[walked % kSkipDistance];
        if (walked >= kSkipDistance)
        {
            slot->SetData(kSkipWord, n);
            slot->SetData(kSkipPayloadWord, prefetchPayload ? n->GetData(0) : nullptr);
        }
        slot = n;
        spillLast = n;
        ++walked;
    }
    for (int i = walked > kSkipDistance ? walked - kSkipDistance : 0; i < walked; ++i)
    {
        window[i % kSkipDistance]->SetData(kSkipWord, nullptr);
        window[i % kSkipDistance]->SetData(kSkipPayloadWord, nullptr);
    }
    pool->PushAll(spillFirst, spillLast);
    cache.count = kMaxCachedNodes - kSpillNodes;
}

void AcquirePools()
{
    std::lock_guard<std::mutex> lock(s_PoolMutex);
    if (s_LiveQueues++ == 0)
    {
        JobQueue::g_GroupPool = CreateAtomicStack();
        JobQueue::g_JobPool = CreateAtomicStack();
    }
}

// Frees every pooled group, node and job info once the last queue is gone.
void ReleasePools()
{
    std::lock_guard<std::mutex> lock(s_PoolMutex);
    t_PoolCaches.FlushLocked();
    if (--s_LiveQueues != 0)
        return;
    while (AtomicNode* node = JobQueue::g_GroupPool->Pop())
        FreeGroupNode(node);
    while (AtomicNode* node = JobQueue::g_JobPool->Pop())
        FreeJobNode(node);
    DestroyAtomicStack(JobQueue::g_GroupPool);
    DestroyAtomicStack(JobQueue::g_JobPool);
    JobQueue::g_GroupPool = nullptr;
    JobQueue::g_JobPool = nullptr;
}

// A spinning wait's pause between two polls: a processor hint at first, then the scheduler, so
// a waiter does not starve the thread it waits for on a busy machine.
void YieldWait(int& spins)
{
    if (spins < 64)
    {
        ++spins;
        AtomicList::Relax();
        return;
    }
    sched_yield();
}

// The queue whose shutdown the calling thread is draining: it then stands in for the main
// thread, so main-thread groups and work waiting on them still complete.
thread_local const JobQueue* t_DrainingQueue = nullptr;

// Set while the calling thread runs what it schedules itself until its fences are complete
// (ScopedSchedulingThreadRunsItsWork); cleared while it runs a job, whose own work is not
// covered by that promise.
thread_local bool t_SchedulingThreadRunsItsWork = false;

// The calling worker's count of the jobs it ran; null on threads that are not workers.
thread_local std::atomic<uint64_t>* t_WorkerJobsRun = nullptr;

bool IsEvenTag(int tag)
{
    return (static_cast<uint32_t>(tag) & 1u) == 0;
}

bool IsPending(int tag, const AtomicNode* first)
{
    return first != nullptr && IsEvenTag(tag);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and shutdown

int SpinningWorkerLimit(int workers, int cores)
{
    if (workers <= 0)
        return 0;
    return std::clamp(cores - 1, 1, workers);
}

bool WatchingWorkersYield(int cores)
{
    return cores <= 1;
}

JobQueue::JobQueue(int threadCount, int firstProcessor, int flags, const char* queueName, const char* threadName)
    : m_QueueName(queueName), m_ThreadName(threadName), m_WakeSemaphore(threadCount > 0 ? threadCount : 0)
{
    AcquirePools();

    m_DefaultGroup = CreateGroup(0, JobGroupID());
    // An empty group reads as complete for ever: its list sits at the completion tag.
    const int tag = m_DefaultGroup->list.Tag();
    m_DefaultGroup->list.Reset(nullptr, tag + 2);
    m_DefaultDependency.info = m_DefaultGroup;
    m_DefaultDependency.version = static_cast<uint32_t>(tag + 2);

    if (threadCount <= 0)
        return;
    m_Threads = static_cast<Thread*>(ORVANE_MALLOC_ALIGNED(kMemThread, sizeof(Thread) * threadCount, alignof(Thread)));
    if (m_Threads == nullptr)
        return;
    m_DequeuerMarks = static_cast<DequeuerMark*>(
        ORVANE_MALLOC_ALIGNED(kMemThread, sizeof(DequeuerMark) * threadCount, alignof(DequeuerMark)));
    if (m_DequeuerMarks == nullptr)
    {
        ORVANE_FREE(kMemThread, m_Threads);
        m_Threads = nullptr;
        return;
    }
    for (int i = 0; i < threadCount; ++i)
        new (&m_DequeuerMarks[i]) DequeuerMark();
    m_ThreadSlots = threadCount;
    for (int i = 0; i < threadCount; ++i)
        new (&m_Threads[i]) Thread();
    // Set before the workers start, which read it.
    const int cores = GetPhysicalProcessorCountOfHost();
    m_SpinLimit = SpinningWorkerLimit(threadCount, cores);
    m_WatchByYielding = WatchingWorkersYield(cores);
    m_SpareCores = std::clamp(cores - 1, 0, threadCount);
    for (int i = 0; i < threadCount; ++i)
    {
        Thread& thread = m_Threads[m_ThreadCount];
        thread.SetName(threadName);
        const int processor = firstProcessor >= 0 ? firstProcessor + i : -1;
        // A worker that does not start is left out: the queue works with those that did.
        if (thread.Run(WorkerEntry, this, 0, processor))
            ++m_ThreadCount;
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kShutdownImmediate);
}

void JobQueue::Shutdown(ShutdownMode mode)
{
    int expected = kShutdownNone;
    if (mode == kShutdownNone || !m_ShutdownMode.compare_exchange_strong(expected, mode))
        return;

    for (int i = 0; i < m_ThreadCount; ++i)
        m_WakeSemaphore.Signal();
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].WaitForExit(false);
    for (int i = 0; i < m_ThreadSlots; ++i)
        m_Threads[i].~Thread();
    if (m_Threads != nullptr)
        ORVANE_FREE(kMemThread, m_Threads);
    m_Threads = nullptr;
    if (m_DequeuerMarks != nullptr)
        ORVANE_FREE(kMemThread, m_DequeuerMarks);
    m_DequeuerMarks = nullptr;
    m_ThreadSlots = 0;
    m_ThreadCount = 0;

    // Whatever the workers left behind runs here, so no fence waits for ever.
    DrainOnCallingThread();

    m_DefaultGroup->remaining.store(0, std::memory_order_relaxed);
    RecycleGroup(m_DefaultGroup);
    m_DefaultGroup = nullptr;
    m_DefaultDependency = JobGroupID();
    ReleasePools();
}

bool JobQueue::RunsMainQueueHere() const
{
    return t_DrainingQueue == this || Thread::CurrentThreadIsMainThread();
}

void JobQueue::DrainOnCallingThread()
{
    const JobQueue* previous = t_DrainingQueue;
    t_DrainingQueue = this;
    for (;;)
    {
        if (ExecuteOneJob())
            continue;
        if (ExecuteJobFromMainQueue())
            continue;
        break;
    }
    t_DrainingQueue = previous;
}

void JobQueue::SetThreadPriority(int priority)
{
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].SetPriority(static_cast<ThreadPriority>(priority));
}

void JobQueue::Wake(int count)
{
    SignalSleepers(ClaimSpinners(count));
}

void JobQueue::SignalSleepers(int count)
{
    if (count <= 0)
        return;
    m_WakeSignals.fetch_add(static_cast<uint32_t>(count), std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        m_WakeSemaphore.Signal();
}

int JobQueue::ClaimSpinners(int count)
{
    // Workers beyond the cores left beside the scheduling thread would only take turns with
    // the threads that have work: one wakes when no core is spare, and it and the waiters take
    // the rest of the jobs.
    count = std::min({count, m_ThreadCount, m_SpinLimit});
    if (count <= 0)
        return 0;
    // Idle workers that are still watching the containers find the new work without a
    // signal. Waking sleepers on top of them costs the scheduling thread a system call each,
    // and the whole crowd then fights over one queue entry or one ready job. Each spinning
    // worker stands in for one signal only: it is claimed here, because the job it takes may
    // keep it busy for as long as that job runs. The claim is a read-modify-write after the
    // work was published; a worker that stops spinning does one on the same count before it
    // looks at the containers once more, so either it sees this work or this claim finds it
    // gone (see ProcessJobs).
    int spinners = m_Spinners.load(std::memory_order_relaxed);
    for (;;)
    {
        const int claimed = spinners < count ? spinners : count;
        if (claimed <= 0)
            break;
        if (m_Spinners.compare_exchange_weak(spinners, spinners - claimed, std::memory_order_seq_cst,
                                             std::memory_order_relaxed))
        {
            count -= claimed;
            break;
        }
    }
    return count;
}

bool JobQueue::SetSchedulingThreadRunsItsWork(bool runs)
{
    return std::exchange(t_SchedulingThreadRunsItsWork, runs);
}

int JobQueue::GetAwakeWorkerCount() const
{
    // A negative count is the number of workers that went to sleep and were not signalled yet.
    const int count = m_WakeSemaphore.GetCount();
    return m_ThreadCount - (count < 0 ? -count : 0);
}

void JobQueue::WakeForScheduled(int count)
{
    count = ClaimSpinners(count);
    if (count <= 0)
        return;
    if (t_SchedulingThreadRunsItsWork)
    {
        // The work gets done without any worker: a sleeper is only worth its wake-up (a system
        // call on this thread, and on a virtual machine often a switch away from it) while a
        // spare core would otherwise stand idle. Workers that are awake take the work as soon
        // as they are free: a busy one looks at the containers before it watches or sleeps, a
        // watching one sees it, and one about to sleep looks once more after it counts itself
        // asleep (see ProcessJobs). The count is read after the work was published, as the
        // claims above are.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        count = std::min(count, m_SpareCores - GetAwakeWorkerCount());
    }
    SignalSleepers(count);
}

void JobQueue::StopSpinning()
{
    // Never below 0: a claim may already have taken this worker's unit. The exchange is made
    // even then, so that it is ordered against every claim (see Wake).
    int spinners = m_Spinners.load(std::memory_order_relaxed);
    while (!m_Spinners.compare_exchange_weak(spinners, spinners > 0 ? spinners - 1 : 0, std::memory_order_seq_cst,
                                             std::memory_order_relaxed))
    {
    }
}

// ---------------------------------------------------------------------------------------------
// Groups

JobGroup* JobQueue::CreateGroup(int jobCount, JobGroupID dependency)
{
    JobGroup* group = nullptr;
    if (AtomicNode* node = TakeNode(t_PoolCaches.groups, g_GroupPool))
    {
        group = static_cast<JobGroup*>(node->GetData(0));
        group->queueNode = node;
    }
    else
    {
        group = ORVANE_NEW_ALIGNED(JobGroup, kMemThread, alignof(JobGroup))();
        // On a line of its own, like the group: the node is written by the scheduling thread
        // and read by the one that takes the entry.
        AtomicNode* freshNode = ORVANE_NEW_ALIGNED(AtomicNode, kMemThread, 64)();
        freshNode->SetData(0, group);
        group->list.Init();
        group->queueNode = freshNode;
    }

    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    for (int i = 0; i < jobCount; ++i)
    {
        JobInfo* job = static_cast<JobInfo*>(TakeNode(t_PoolCaches.jobs, g_JobPool));
        if (job == nullptr)
            job = ORVANE_NEW_ALIGNED(JobInfo, kMemThread, alignof(JobInfo))();
        job->group = group;
        job->func = nullptr;
        job->userData = nullptr;
        job->index = 0;
        job->SetData(kRunLastWord, nullptr);
        job->Link(nullptr);
        if (last != nullptr)
            last->Link(job);
        else
            first = job;
        last = job;
    }

    MarkRuns(first, last, jobCount, RunDivisor());

    const uint32_t count = jobCount > 0 ? static_cast<uint32_t>(jobCount) : 0u;
    group->remaining.store(count, std::memory_order_relaxed);
    group->lastJob = last;
    group->combineFunc = nullptr;
    group->combineUserData = nullptr;
    group->dependency = dependency.info;
    group->dependencyID = dependency.version;
    group->priority.store(kNormalJobQueuePriority, std::memory_order_relaxed);
    group->list.Reset(first, group->list.Tag());
    return group;
}

int JobQueue::RunDivisor() const
{
    // Without workers the waiting thread runs everything one job at a time anyway.
    if (m_ThreadCount == 0)
        return 0;
    // The threads that run a group's jobs at once: the scheduling thread and the workers on
    // the cores beside it (more workers only take turns with them).
    return kRunsPerThread * (m_SpareCores + 1);
}

void JobQueue::MarkRuns(JobInfo* first, JobInfo* last, int jobCount, int divisor)
{
    if (first == nullptr || divisor <= 0 || jobCount / divisor <= 1)
        return;
    // Job k's run is a share of the jobs from k to the group's end: whichever job is at the top
    // when a thread pops, the run below it stays inside the group's own chain. Runs are long
    // while many jobs are left and single jobs at the end, so that the threads finish together
    // instead of one running a whole run while the others wait for the group. The run's end
    // never moves back as k grows.
    JobInfo* runEnd = first;
    int endIndex = 0;
    int k = 0;
    for (JobInfo* job = first;; job = job->NextJob(), ++k)
    {
        const int length = std::clamp((jobCount - k) / divisor, 1, kMaxRunLength);
        for (; endIndex < k + length - 1 && runEnd != last; ++endIndex)
            runEnd = runEnd->NextJob();
        job->SetData(kRunLastWord, runEnd != job ? runEnd : nullptr);
        if (job == last)
            break;
    }
}

const JobInfo* JobQueue::RunLast(const JobInfo& job)
{
    const void* last = job.GetData(kRunLastWord);
    return last != nullptr ? static_cast<const JobInfo*>(last) : &job;
}

JobInfo* JobQueue::FirstJob(JobGroup* group)
{
    return static_cast<JobInfo*>(group->list.Peek());
}

JobGroupID JobQueue::ScheduleGroup(JobGroup* group, JobQueuePriority priority)
{
    int tag = 0;
    AtomicNode* firstJob = group->list.Load(tag);
    // Not yet published: nobody else reads or writes the word until the group is handed out.
    const uint32_t count = group->remaining.load(std::memory_order_relaxed) & kGroupRemainingMask;
    const int jobCount = static_cast<int>(count);
    if (jobCount == 0)
    {
        RecycleGroup(group);
        return JobGroupID();
    }

    JobGroupID id;
    id.info = group;
    id.version = static_cast<uint32_t>(tag) + 2u;
    group->priority.store(priority, std::memory_order_relaxed);
    group->queueNode->SetData(0, group);

    switch (priority)
    {
    case kHighJobQueuePriority:
    {
        JobInfo* first = static_cast<JobInfo*>(group->list.Touch(tag + 1));
        if (IsRealDependency(group->dependency))
            ScheduleDependencies(group, first, group->lastJob);
        else
            PushReady(first, group->lastJob);
        WakeForScheduled(jobCount);
        break;
    }
    case kMainThreadJobQueuePriority:
    {
        // Main-thread groups go straight to running, keeping their jobs aside: nothing may
        // claim them for a worker, and later work can wait on them like on any running group.
        group->queueNode->SetData(1, group->list.Touch(tag + 1));
        group->remaining.store(count | kGroupQueuedBit, std::memory_order_relaxed);
        m_MainQueue.Enqueue(group->queueNode);
        break;
    }
    default:
        // The enqueue publishes the word (and the jobs) to the thread that takes the entry.
        group->remaining.store(count | kGroupQueuedBit, std::memory_order_relaxed);
        group->queueNode->SetData(kFirstJobHintWord, firstJob);
        m_Queue.Enqueue(group->queueNode);
        WakeForScheduled(jobCount);
        break;
    }
    return id;
}

JobGroupID JobQueue::ScheduleJob(JobFunc* func, void* userData, JobGroupID dependency, JobQueuePriority priority)
{
    JobGroup* group = CreateGroup(1, dependency);
    JobInfo* job = FirstJob(group);
    job->func = func;
    job->userData = userData;
    job->index = 0;
    return ScheduleGroup(group, priority);
}

bool JobQueue::HasJobGroupCompleted(JobGroupID id) const
{
    if (id.info == nullptr)
        return true;
    const uint32_t tag = static_cast<uint32_t>(id.info->list.Tag());
    return tag != id.version - 2u && tag != id.version - 1u;
}

void JobQueue::RecycleGroup(JobGroup* group)
{
    AtomicNode* node = group->queueNode;
    node->SetData(0, group);
    GiveNode(t_PoolCaches.groups, g_GroupPool, node, true);
}

void JobQueue::ReleaseQueueReference(JobGroup* group)
{
    const uint32_t previous = group->remaining.fetch_sub(kGroupQueuedBit, std::memory_order_acq_rel);
    if ((previous & kGroupCompletedBit) != 0)
        RecycleGroup(group);
}

void JobQueue::PushReady(JobInfo* first, JobInfo* last)
{
    if (first == nullptr)
        return;
    m_ReadyStack.PushAll(first, last);
}

// ---------------------------------------------------------------------------------------------
// Dependencies

void JobQueue::ScheduleDependencies(JobGroup* group, JobInfo* first, JobInfo* last)
{
    for (;;)
    {
        JobGroup* dependency = group->dependency;
        if (!IsRealDependency(dependency))
        {
            PushReady(first, last);
            return;
        }
        const int pendingTag = static_cast<int>(group->dependencyID - 2u);
        const int runningTag = static_cast<int>(group->dependencyID - 1u);

        int tag = 0;
        AtomicNode* dependencyJobs = dependency->list.Load(tag);
        if (tag == pendingTag && dependencyJobs != nullptr)
        {
            // Claim the dependency's own jobs, wait on it, and go on with its jobs and its own
            // dependency: a chain of pending groups is claimed from the newest to the oldest.
            if (dependency->list.Clear(dependencyJobs, pendingTag) != nullptr)
            {
                if (!dependency->list.Add(first, last, runningTag))
                    PushReady(first, last);
                first = static_cast<JobInfo*>(dependencyJobs);
                last = dependency->lastJob;
                group = dependency;
                continue;
            }
            if (!dependency->list.Add(first, last, runningTag))
                PushReady(first, last);
            return;
        }
        if (tag == runningTag)
        {
            if (!dependency->list.Add(first, last, runningTag))
                PushReady(first, last); // it completed meanwhile
            return;
        }
        PushReady(first, last);
        return;
    }
}

void JobQueue::WaitForDependency(JobGroup* group)
{
    JobGroup* dependency = group->dependency;
    if (!IsRealDependency(dependency))
        return;
    const int pendingTag = static_cast<int>(group->dependencyID - 2u);
    const int runningTag = static_cast<int>(group->dependencyID - 1u);
    int spins = 0;
    for (;;)
    {
        int tag = 0;
        AtomicNode* jobs = dependency->list.Load(tag);
        if (tag == pendingTag && jobs != nullptr)
        {
            Steal(dependency, static_cast<JobInfo*>(jobs), tag, 1, nullptr);
            continue;
        }
        if (tag != runningTag)
            return;
        if (dependency->priority.load(std::memory_order_relaxed) == kMainThreadJobQueuePriority &&
            RunsMainQueueHere() && ExecuteJobFromMainQueue())
            continue;
        if (!RunOneReadyJob())
            YieldWait(spins);
    }
}

// ---------------------------------------------------------------------------------------------
// Running jobs

namespace
{
void CallJob(const JobInfo* job)
{
    if (std::atomic<uint64_t>* jobsRun = t_WorkerJobsRun)
        jobsRun->store(jobsRun->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const bool runsItsWork = std::exchange(t_SchedulingThreadRunsItsWork, false);
    if (job->index & kJobForEachBit)
        job->forEachFunc(job->userData, job->index & ~kJobForEachBit);
    else
        job->func(job->userData);
    t_SchedulingThreadRunsItsWork = runsItsWork;
}
} // namespace

bool JobQueue::Exec(JobInfo* job, uint32_t decrement)
{
    JobGroup* group = job->group;
    WaitForDependency(group);
    CallJob(job);
    const bool completed = FinishJobs(group, decrement);
    GiveNode(t_PoolCaches.jobs, g_JobPool, job, false);
    return completed;
}

bool JobQueue::ExecRun(JobInfo* first, JobInfo* last)
{
    // Every job of a run belongs to one group, which cannot complete while any of them is
    // still to run: holding the run's count back until its last job has run delays nothing
    // that could otherwise go on, even when a job of the run waits for other work meanwhile.
    JobGroup* group = first->group;
    WaitForDependency(group);
    uint32_t count = 0;
    for (JobInfo* job = first;;)
    {
        // Read before the job goes back to the pool; the last job's link points past the run.
        JobInfo* next = job != last ? job->NextJob() : nullptr;
        CallJob(job);
        ++count;
        GiveNode(t_PoolCaches.jobs, g_JobPool, job, false);
        if (next == nullptr)
            break;
        job = next;
    }
    return FinishJobs(group, count);
}

bool JobQueue::FinishJobs(JobGroup* group, uint32_t decrement)
{
    // The group is running until this decrement can complete it, so its tag is stable here.
    const int completionTag = group->list.Tag() + 1;
    const uint32_t remaining = group->remaining.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    const bool completed = (remaining & kGroupRemainingMask) == 0;
    if (completed)
    {
        if (group->combineFunc != nullptr)
            group->combineFunc(group->combineUserData);
        // Marks the group complete and takes the work that waited for it.
        JobInfo* waiters = static_cast<JobInfo*>(group->list.Touch(completionTag));
        if (waiters != nullptr)
        {
            int count = 1;
            JobInfo* last = waiters;
            while (JobInfo* next = last->NextJob())
            {
                last = next;
                ++count;
            }
            PushReady(waiters, last);
            Wake(count);
        }
        // Nothing below may touch the group: once both references are gone it is recycled.
        // When the queue's reference was already gone at the decrement, nobody else can
        // recycle it and the completion bit is not needed.
        if ((remaining & kGroupQueuedBit) == 0)
            RecycleGroup(group);
        else if ((group->remaining.fetch_or(kGroupCompletedBit, std::memory_order_acq_rel) & kGroupQueuedBit) == 0)
            RecycleGroup(group);
    }
    return completed;
}

int JobQueue::Steal(JobGroup* group, JobInfo* first, int tag, uint32_t decrement, DequeuerMark* mark)
{
    const bool fromQueue = (decrement & kGroupQueuedBit) != 0;
    if (group->list.Clear(first, tag) == nullptr)
    {
        if (mark != nullptr)
            mark->active.store(0, std::memory_order_release);
        if (fromQueue)
            ReleaseQueueReference(group);
        return 0;
    }

    JobInfo* last = group->lastJob;
    if (IsRealDependency(group->dependency))
    {
        ScheduleDependencies(group, first, last);
        if (mark != nullptr)
            mark->active.store(0, std::memory_order_release);
        if (fromQueue)
            ReleaseQueueReference(group);
        return 0;
    }

    JobInfo* rest = first->NextJob();
    if (rest != nullptr)
        PushReady(rest, last);
    // Other workers spin rather than sleep while a dequeuer may still publish ready jobs; that
    // is over once the rest are on the ready stack, before the first job runs.
    if (mark != nullptr)
        mark->active.store(0, std::memory_order_release);
    Exec(first, decrement);
    return rest != nullptr ? -1 : 1;
}

bool JobQueue::RunOneReadyJob()
{
    AtomicNode* last = nullptr;
    JobInfo* job = static_cast<JobInfo*>(m_ReadyStack.PopRun(kRunLastWord, last));
    if (job == nullptr)
        return false;
    if (last == job)
        Exec(job, 1);
    else
        ExecRun(job, static_cast<JobInfo*>(last));
    return true;
}

void JobQueue::HandleDequeuedGroup(AtomicNode* node, DequeuerMark* mark, bool& ranJob)
{
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    // Both lines were written on the scheduling core: fetch the first job together with the
    // group instead of one after the other (the hint may be stale; it is only a prefetch).
    __builtin_prefetch(node->GetData(kFirstJobHintWord), 1);
    group->queueNode = node;
    int tag = 0;
    AtomicNode* first = group->list.Load(tag);
    if (IsPending(tag, first))
    {
        ranJob = Steal(group, static_cast<JobInfo*>(first), tag, 1u | kGroupQueuedBit, mark) != 0;
        return;
    }
    // Its jobs were taken elsewhere; only the queue's reference is left to drop.
    if (mark != nullptr)
        mark->active.store(0, std::memory_order_release);
    ReleaseQueueReference(group);
    ranJob = false;
}

bool JobQueue::RunSingleReadyJob()
{
    JobInfo* job = static_cast<JobInfo*>(m_ReadyStack.Pop());
    if (job == nullptr)
        return false;
    Exec(job, 1);
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    // One job, as the callers count on; the rest of its run stays on the stack, still marked.
    if (RunSingleReadyJob())
        return true;
    while (AtomicNode* node = m_Queue.Dequeue())
    {
        bool ranJob = false;
        HandleDequeuedGroup(node, nullptr, ranJob);
        if (ranJob || !m_ReadyStack.IsEmpty())
            return ranJob || RunSingleReadyJob();
    }
    return false;
}

bool JobQueue::ExecuteJobFromMainQueue()
{
    AtomicNode* node = m_MainQueue.Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    group->queueNode = node;
    JobInfo* job = static_cast<JobInfo*>(node->GetData(1));
    node->SetData(1, nullptr);
    uint32_t decrement = 1u | kGroupQueuedBit;
    while (job != nullptr)
    {
        // Read before Exec hands the job back to the pool.
        JobInfo* next = job->NextJob();
        Exec(job, decrement);
        decrement = 1u;
        job = next;
    }
    return true;
}

void JobQueue::TakeOneQueueEntry()
{
    // One attempt only: when it loses, another thread has just taken an entry out, which keeps
    // the backlog bounded just as well, and a waiter that joined the workers' fight over the
    // queue head would spend most of its time backing off.
    AtomicNode* node = m_Queue.TryDequeue();
    if (node == nullptr)
        return;
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    group->queueNode = node;
    int tag = 0;
    AtomicNode* first = group->list.Load(tag);
    if (IsPending(tag, first) && group->list.Clear(first, tag) != nullptr)
    {
        if (IsRealDependency(group->dependency))
            ScheduleDependencies(group, static_cast<JobInfo*>(first), group->lastJob);
        else
            PushReady(static_cast<JobInfo*>(first), group->lastJob);
    }
    ReleaseQueueReference(group);
}

// ---------------------------------------------------------------------------------------------
// Workers and waiting

bool JobQueue::SpinForWork() const
{
    // About 20-50 microseconds of pause hints on current processors. The gap between two looks
    // grows to about a microsecond: every look shares the lines of the queue's head and of the
    // ready stack's top, and each time, the next thread to change them pays to take them back,
    // a price that a scheduling thread watched by several idle workers would pay on every job.
    const int kIdlePauses = 2000;
    const int kMaxPausesBetweenLooks = 64;
    if (m_WatchByYielding)
    {
        // On the only core: every look hands the core to a thread with work, if there is one,
        // so the watch costs that thread a switch now and then rather than its time. Alone on
        // the core, the looks take about as long as the pauses would.
        const int kIdleYields = 128;
        for (int look = 0; look < kIdleYields; ++look)
        {
            if (m_ShutdownMode.load(std::memory_order_relaxed) != kShutdownNone)
                return false;
            if (!m_ReadyStack.IsEmpty() || !m_Queue.IsEmpty())
                return true;
            sched_yield();
        }
        return false;
    }
    int gap = 1;
    for (int paused = 0; paused < kIdlePauses; paused += gap)
    {
        if (m_ShutdownMode.load(std::memory_order_relaxed) != kShutdownNone)
            return false;
        if (!m_ReadyStack.IsEmpty() || !m_Queue.IsEmpty())
            return true;
        for (int i = 0; i < gap; ++i)
            AtomicList::Relax();
        if (gap < kMaxPausesBetweenLooks)
            gap *= 2;
    }
    return false;
}

void* JobQueue::WorkerEntry(void* queue)
{
    static_cast<JobQueue*>(queue)->ProcessJobs();
    return nullptr;
}

bool JobQueue::AnyDequeuer() const
{
    for (int i = 0; i < m_ThreadSlots; ++i)
    {
        if (m_DequeuerMarks[i].active.load(std::memory_order_acquire) != 0)
            return true;
    }
    return false;
}

bool JobQueue::ShouldLeaveHeadToStreamer(int slot, StreamWatch& watch)
{
    // Every dequeue by a different core than the last one moves the queue's head and the
    // entry's lines between cores, which costs more than a tiny job: workers that take turns
    // at the head drain a queue of tiny groups several times more slowly than one worker
    // alone. So while one worker takes entries out in a stream, the others leave the head to
    // it and look again a little later; they join as soon as the stream slows to at most one
    // entry per look, i.e. when the streaming worker is held up by a longer job. Entries
    // still leave the queue only at its head, in order, and an entry behind a held-up worker
    // waits at most one look (up to about ten microseconds) for a free one.
    const int streamer = m_Streamer.load(std::memory_order_relaxed);
    if (streamer < 0 || streamer == slot)
    {
        watch.watching = false;
        watch.joined = false;
        return false;
    }
    const uint32_t dequeues = m_Queue.DequeueCount();
    if (watch.watching && dequeues - watch.seenDequeues <= 1u)
    {
        watch.watching = false;
        watch.joined = true;
        return false;
    }
    // Each look shares the head's line, which the streaming worker then has to take back, so
    // looks grow further apart (from about one to about ten microseconds) while the stream
    // goes on.
    const int kFirstLookPauses = 64;
    const int kMaxLookPauses = 512;
    watch.lookPauses = watch.watching ? std::min(watch.lookPauses * 2, kMaxLookPauses) : kFirstLookPauses;
    watch.seenDequeues = dequeues;
    watch.watching = true;
    for (int i = 0; i < watch.lookPauses; ++i)
        AtomicList::Relax();
    return true;
}

void JobQueue::StopStreaming(int slot)
{
    if (m_Streamer.load(std::memory_order_relaxed) == slot)
        m_Streamer.store(-1, std::memory_order_relaxed);
}

void JobQueue::ProcessJobs()
{
    const int slot = m_NextWorkerSlot.fetch_add(1, std::memory_order_relaxed);
    DequeuerMark* mark = &m_DequeuerMarks[slot];
    t_WorkerJobsRun = &mark->jobsRun;
    StreamWatch watch;
    int spins = 0;
    while (m_ShutdownMode.load(std::memory_order_acquire) != kShutdownImmediate)
    {
        if (RunOneReadyJob())
        {
            spins = 0;
            continue;
        }

        // Idle workers only read until work shows up: read-modify-writes of the shared
        // counters by every idle worker would slow down the threads that have work.
        // A worker watching a stream reads only the head's counter until it joins.
        if (watch.watching || !m_Queue.IsEmpty())
        {
            if (ShouldLeaveHeadToStreamer(slot, watch))
                continue;
            // Full barrier: the mark must be visible before the dequeue can be.
            mark->active.store(1, std::memory_order_seq_cst);
            if (AtomicNode* node = m_Queue.Dequeue())
            {
                // The first worker to take an entry streams; one that joined a stream
                // because it had slowed down takes it over from the held-up worker.
                const int streamer = m_Streamer.load(std::memory_order_relaxed);
                if (streamer != slot && (streamer < 0 || watch.joined))
                    m_Streamer.store(slot, std::memory_order_relaxed);
                watch.joined = false;
                bool ranJob = false;
                HandleDequeuedGroup(node, mark, ranJob);
                spins = 0;
                continue;
            }
            mark->active.store(0, std::memory_order_release);
        }

        StopStreaming(slot);
        // Work often follows work closely: watch the containers for a short while before
        // paying for a sleep and a wake-up. While this worker is counted as spinning, new
        // work may skip signalling it, so it looks once more after it stops counting.
        const int alreadySpinning = m_Spinners.fetch_add(1, std::memory_order_seq_cst);
        const bool found = alreadySpinning < m_SpinLimit && SpinForWork();
        StopSpinning();
        if (found || !m_ReadyStack.IsEmpty() || !m_Queue.IsEmpty())
        {
            spins = 0;
            continue;
        }
        if (AnyDequeuer())
        {
            // Another thread is between taking a group and publishing its jobs.
            YieldWait(spins);
            continue;
        }
        if (m_ShutdownMode.load(std::memory_order_acquire) == kShutdownWhenIdle)
            break;
        spins = 0;
        if (!m_WakeSemaphore.BeginWait())
            continue;
        // Counted asleep from here on, so one more look: work published just before the count
        // went down was scheduled while this worker still counted as awake, and a thread that
        // runs its own work signals no worker it counts awake (see WakeForScheduled). Both
        // sides order their write before their read with a full fence, so either that thread
        // reads this worker asleep and signals it, or this look finds its work.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!m_ReadyStack.IsEmpty() || !m_Queue.IsEmpty() ||
            m_ShutdownMode.load(std::memory_order_relaxed) != kShutdownNone)
        {
            m_WakeSemaphore.CancelWait();
            continue;
        }
        m_WakeSemaphore.FinishWait();
    }
    t_WorkerJobsRun = nullptr;
    std::lock_guard<std::mutex> lock(s_PoolMutex);
    t_PoolCaches.FlushLocked();
}

uint64_t JobQueue::GetWorkerJobCount() const
{
    uint64_t total = 0;
    for (int i = 0; i < m_ThreadSlots; ++i)
        total += m_DequeuerMarks[i].jobsRun.load(std::memory_order_relaxed);
    return total;
}

void JobQueue::WaitForJobGroup(JobGroupID id, bool runMainQueue)
{
    if (id.info == nullptr)
        return;
    JobGroup* group = id.info;
    const int pendingTag = static_cast<int>(id.version - 2u);
    const int runningTag = static_cast<int>(id.version - 1u);
    const bool onMainThread = RunsMainQueueHere();
    int spins = 0;

    if (!HasJobGroupCompleted(id) && group->priority.load(std::memory_order_relaxed) == kMainThreadJobQueuePriority)
    {
        while (!HasJobGroupCompleted(id))
        {
            if (onMainThread && ExecuteJobFromMainQueue())
                continue;
            if (!RunOneReadyJob())
                YieldWait(spins);
        }
        return;
    }

    bool stole = false;
    for (;;)
    {
        int tag = 0;
        AtomicNode* first = group->list.Load(tag);
        if (tag == pendingTag && first != nullptr)
        {
            Steal(group, static_cast<JobInfo*>(first), tag, 1, nullptr);
            stole = true;
            continue;
        }
        if (tag != runningTag)
            break;
        if (runMainQueue && onMainThread && ExecuteJobFromMainQueue())
            continue;
        if (!RunOneReadyJob())
            YieldWait(spins);
    }

    // A group stolen by a waiter leaves its entry behind in the worker queue, and the group is
    // recycled only once that entry is dequeued. A thread that schedules and waits in a tight
    // loop makes such entries faster than busy workers drop them, so the backlog (and the
    // group pool) would grow without bound: each stealing wait takes one entry out itself.
    // Without workers nobody else takes entries out at all.
    if (stole || m_ThreadCount == 0)
        TakeOneQueueEntry();
}

// ---------------------------------------------------------------------------------------------
// Batches

JobGroupID JobQueue::PrepareBatchedGroup(JobGroup* group)
{
    JobGroupID id;
    id.info = group;
    id.version = static_cast<uint32_t>(group->list.Tag()) + 2u;
    group->priority.store(kNormalJobQueuePriority, std::memory_order_relaxed);
    group->queueNode->SetData(0, group);
    group->queueNode->SetData(kFirstJobHintWord, group->list.Peek());
    // Still private to the batching thread: the chain's enqueue publishes it.
    group->remaining.store((group->remaining.load(std::memory_order_relaxed) & kGroupRemainingMask) | kGroupQueuedBit,
                           std::memory_order_relaxed);
    return id;
}

void JobQueue::EnqueueGroupChain(JobGroup* first, JobGroup* last, int jobCount)
{
    if (first == nullptr)
        return;
    m_Queue.EnqueueAll(first->queueNode, last->queueNode);
    WakeForScheduled(jobCount);
}

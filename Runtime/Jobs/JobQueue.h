#pragma once
// JobQueue: a pool of worker threads running short jobs (a function and a user-data pointer).
//
// Work is scheduled as job groups. A group's state lives in the tag of its job list
// (T = the tag at creation, its ID = T + 2):
//   T       pending   the list holds the group's own jobs, nobody took them yet
//   T + 1   running   jobs taken, not all finished; the list holds work waiting for the group
//   T + 2+  complete  (or reused by a later use of the same group object)
// Scheduling, running and waiting are lock-free: jobs and groups move through atomic stacks,
// atomic queues and tagged lists, and come from process-wide pools shared by every queue, so
// steady-state scheduling allocates nothing. Only idle workers block, on one capped semaphore.
// A thread that waits for a group never sleeps: it runs ready jobs itself until the group is
// done, so with no workers at all every job runs on the thread that waits for it.
// The jobs of a large group are taken off the ready stack in short runs of consecutive jobs,
// each finished with one decrement of the group's count, so that hundreds of tiny jobs do not
// cost every thread a fight over the stack's top and the count per job; runs shorten towards
// the group's end, so that the threads running it finish together. Idle workers watch
// for work for a while before they sleep; work that they can take wakes no sleeper. Only as
// many watch, and a wake-up signals only as many, as the process has cores beside the
// scheduling thread (at least one): more would take turns on those cores with the threads
// that have work. Work whose scheduling thread runs it itself until its fence is complete
// (ScopedSchedulingThreadRunsItsWork) wakes a sleeper only for a core no awake worker takes.
// While one worker takes groups out of the worker queue one after the other, the other
// workers leave the queue's head to it (every change of consumer moves the head's lines
// between cores, which costs more than a tiny job) and join as soon as that stream slows down.
//
// Dependencies must stay within one queue. Jobs must not wait on their own fence, and jobs of a
// main-thread group run only on the thread that calls ExecuteJobFromMainQueue.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/CappedSemaphore.h"

#include <atomic>
#include <cstdint>

class Thread;
struct JobGroup;

// How many of `workers` idle workers may watch for work at once on `cores` cores: one core is
// left to the thread that schedules, as a watching worker keeps its core busy. One watches even
// without a core to spare: a sleeping one would cost every schedule a system call to wake it.
int SpinningWorkerLimit(int workers, int cores);
// Whether that watching worker gives its core away between looks instead of pausing on it:
// without a core to spare it shares one with the thread that has work, which a pausing watch
// would hold off the core for the watch's whole length.
bool WatchingWorkersYield(int cores);

// One job: the next link, the function, its user data, the index word and the owning group.
// Bit 31 of the index word marks a for-each job, called with (user data, index).
// One cache line: a job is written by the thread that schedules it and read by the one that
// runs it, and every extra line is one more miss between the two cores. The index word comes
// first so that it fills the tail padding of the node.
struct alignas(64) JobInfo : AtomicNode
{
    uint32_t index = 0;
    union
    {
        JobFunc* func = nullptr;
        JobForEachFunc* forEachFunc; // when bit 31 of the index word is set
    };
    void* userData = nullptr;
    JobGroup* group = nullptr;

    JobInfo* NextJob() const { return static_cast<JobInfo*>(Next()); }
};
static_assert(sizeof(JobInfo) == 64, "a job is one cache line");

// A group's remaining word: the count of its unfinished jobs in the low 30 bits, and two
// references that both must be gone before the group is recycled: bit 31 while a queue entry
// (or a batch) still refers to the group, bit 30 once the group's completion has finished.
// Whichever of the two steps comes second recycles the group, so neither waits for the other.
enum : uint32_t
{
    kJobForEachBit = 0x80000000u,
    kGroupQueuedBit = 0x80000000u,
    kGroupCompletedBit = 0x40000000u,
    kGroupRemainingMask = 0x3fffffffu,
};

// One cache line, for the same reason as JobInfo. The job count is the remaining word until
// the group is scheduled; the detached jobs of a main-thread group travel in the second data
// word of its queue node.
struct alignas(64) JobGroup
{
    AtomicList list;
    std::atomic<uint32_t> remaining{0};
    uint32_t dependencyID = 0;
    JobInfo* lastJob = nullptr;
    JobCombineFunc* combineFunc = nullptr;
    void* combineUserData = nullptr;
    // The node that carries the group through the queues and the group pool; its first data
    // word points back to the group. A dequeue hands out another node, which becomes this one.
    AtomicNode* queueNode = nullptr;
    JobGroup* dependency = nullptr;
    // Read by waiters that may hold a stale ID, hence atomic.
    std::atomic<int> priority{kNormalJobQueuePriority};
};
static_assert(sizeof(JobGroup) == 64, "a group is one cache line");

class JobQueue
{
public:
    enum ShutdownMode : int
    {
        kShutdownNone = 0,
        kShutdownImmediate = 1, // workers stop after their current job
        kShutdownWhenIdle = 2,  // workers stop once they find no work
    };

    // threadCount workers, named threadName. firstProcessor -1 lets them run anywhere (this
    // platform never pins threads). flags are reserved.
    JobQueue(int threadCount, int firstProcessor = -1, int flags = 0, const char* queueName = "Job Queue",
             const char* threadName = "Worker Thread");
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // --- groups ----------------------------------------------------------------------------
    // A group of jobCount jobs (fill each job's func, userData and index) after `dependency`
    // (null, the default dependency, or any group ID).
    JobGroup* CreateGroup(int jobCount, JobGroupID dependency);
    static JobInfo* FirstJob(JobGroup* group);
    // Hands the group to the workers (or to the main queue); a group without jobs returns an
    // empty ID.
    JobGroupID ScheduleGroup(JobGroup* group, JobQueuePriority priority);
    // One job after `dependency`: the simple form other subsystems' worker pools use.
    JobGroupID ScheduleJob(JobFunc* func, void* userData, JobGroupID dependency = JobGroupID(),
                           JobQueuePriority priority = kNormalJobQueuePriority);

    bool HasJobGroupCompleted(JobGroupID id) const;
    // Runs jobs on the calling thread until the group is complete; with runMainQueue, the main
    // thread also runs main-thread groups meanwhile.
    void WaitForJobGroup(JobGroupID id, bool runMainQueue);

    // Runs the jobs of one main-thread group; false when there was none.
    bool ExecuteJobFromMainQueue();
    // Runs one ready job, else one group from the worker queue; false when there was no work.
    bool ExecuteOneJob();

    // --- batches (JobBatchDispatcher) ------------------------------------------------------
    // Marks a pending group as held by a queue entry and returns its ID; the group's node may
    // then be linked into a chain for EnqueueGroupChain.
    JobGroupID PrepareBatchedGroup(JobGroup* group);
    void EnqueueGroupChain(JobGroup* first, JobGroup* last, int jobCount);

    // --- life cycle ------------------------------------------------------------------------
    // Stops the workers and then runs, on the calling thread, every job still queued, ready or
    // waiting, main-thread groups included, so that no fence waits for ever. Does nothing when
    // a mode is already set.
    void Shutdown(ShutdownMode mode);
    void SetThreadPriority(int priority);
    int GetThreadCount() const { return m_ThreadCount; }
    // The most idle workers that watch for work at once, and the most one wake-up signals:
    // the cores this process may use, less the scheduling thread's, but at least one.
    int GetSpinLimit() const { return m_SpinLimit; }
    // The cores this process may use beside the scheduling thread's, at most one per worker.
    int GetSpareCores() const { return m_SpareCores; }
    JobGroupID GetDefaultDependency() const { return m_DefaultDependency; }
    const char* GetQueueName() const { return m_QueueName; }
    void Wake(int count);
    // Workers not asleep on the wake semaphore (busy, watching, or woken and on their way).
    int GetAwakeWorkerCount() const;
    // Signals sent to sleeping workers for new work since the queue was made.
    uint32_t GetWakeSignalCount() const { return m_WakeSignals.load(std::memory_order_relaxed); }
    // Jobs the queue's workers have run since it was made; jobs run by threads that wait for
    // their fences are not counted. Tells whether the workers took a share of some work.
    uint64_t GetWorkerJobCount() const;

    // Marks the runs of a group's chain of jobCount jobs: the run starting at job k holds the
    // jobs left from k on divided by `divisor`, between 1 and 16 of them, and never leaves the
    // chain. No runs when the first would hold one job. RunLast gives the last job of the run
    // starting at a job (the job itself for a run of one).
    static void MarkRuns(JobInfo* first, JobInfo* last, int jobCount, int divisor);
    static const JobInfo* RunLast(const JobInfo& job);

    // Marks the calling thread as one that runs what it schedules itself until its fences are
    // complete (see ScopedSchedulingThreadRunsItsWork); returns the previous mark.
    static bool SetSchedulingThreadRunsItsWork(bool runs);

    // Process-wide pools shared by every queue: group queue nodes and job infos. Created with
    // the first queue, freed with the last. Each thread keeps a short private list in front of
    // them, given back when the thread ends or shuts a queue down.
    static AtomicStack* g_GroupPool;
    static AtomicStack* g_JobPool;

private:
    static void* WorkerEntry(void* queue);
    void ProcessJobs();
    bool SpinForWork() const;
    // Wake for work just scheduled by the calling thread: while that thread has promised to run
    // its work itself (ScopedSchedulingThreadRunsItsWork), only sleepers a spare core can run.
    void WakeForScheduled(int count);
    // Caps a wake-up at the workers the cores can run and takes off the watching workers that
    // will find the work; the signals still to send.
    int ClaimSpinners(int count);
    void SignalSleepers(int count);
    // A worker's view of another worker taking entries out of the worker queue one after
    // the other.
    struct StreamWatch
    {
        uint32_t seenDequeues = 0;
        bool watching = false;
        bool joined = false;
        int lookPauses = 0;
    };
    bool ShouldLeaveHeadToStreamer(int slot, StreamWatch& watch);
    void StopStreaming(int slot);
    void StopSpinning();

    bool IsRealDependency(const JobGroup* group) const { return group != nullptr && group != m_DefaultGroup; }
    bool Exec(JobInfo* job, uint32_t decrement);
    // Runs first..last, jobs of one group popped together, and finishes them with one
    // decrement; whether they completed the group.
    bool ExecRun(JobInfo* first, JobInfo* last);
    // Takes `decrement` off the group's remaining word and completes the group when that was
    // the last of its jobs; whether it did.
    bool FinishJobs(JobGroup* group, uint32_t decrement);
    // What a run's share of the jobs left in its group is divided by; 0 for no runs.
    int RunDivisor() const;
    // A worker's mark while it is between taking a group from the queue and publishing its
    // jobs, and the count of jobs it ran; each worker's on its own line, so that neither costs
    // a shared write.
    struct alignas(64) DequeuerMark
    {
        std::atomic<int> active{0};
        // Written only by its worker.
        std::atomic<uint64_t> jobsRun{0};
    };

    int Steal(JobGroup* group, JobInfo* first, int tag, uint32_t decrement, DequeuerMark* mark);
    void ScheduleDependencies(JobGroup* group, JobInfo* first, JobInfo* last);
    void WaitForDependency(JobGroup* group);
    void PushReady(JobInfo* first, JobInfo* last);
    // A run of ready jobs (one job or several of one group); false when there was none.
    bool RunOneReadyJob();
    bool RunSingleReadyJob();
    void TakeOneQueueEntry();
    void HandleDequeuedGroup(AtomicNode* node, DequeuerMark* mark, bool& ranJob);
    bool AnyDequeuer() const;
    void ReleaseQueueReference(JobGroup* group);
    void RecycleGroup(JobGroup* group);
    void DrainOnCallingThread();
    bool RunsMainQueueHere() const;

    // The containers each on their own lines (the queues align themselves): the ready stack is
    // hit by every job, the rest below is read on every job and must not share its line.
    alignas(64) AtomicStack m_ReadyStack;
    AtomicQueue m_Queue;
    AtomicQueue m_MainQueue;
    // Read-mostly.
    alignas(64) JobGroup* m_DefaultGroup = nullptr;
    JobGroupID m_DefaultDependency;
    int m_ThreadCount = 0;
    // The most idle workers that watch the containers at once (see ProcessJobs).
    int m_SpinLimit = 0;
    // Set with the limit: watching workers yield their core between looks (see SpinForWork).
    bool m_WatchByYielding = false;
    // The cores beside the scheduling thread (0 on one core), at most the worker count.
    int m_SpareCores = 0;
    Thread* m_Threads = nullptr;
    int m_ThreadSlots = 0;
    DequeuerMark* m_DequeuerMarks = nullptr;
    std::atomic<int> m_NextWorkerSlot{0};
    std::atomic<int> m_ShutdownMode{kShutdownNone};
    const char* m_QueueName;
    // The workers take their name when they are made; the queue keeps it only as its record.
    [[maybe_unused]] const char* m_ThreadName;
    // Changed by every worker that goes to sleep or is woken.
    alignas(64) CappedSemaphore m_WakeSemaphore;
    // Counted beside the semaphore: a signal is a system call, this count is nothing next to it.
    std::atomic<uint32_t> m_WakeSignals{0};
    // Idle workers watching the containers before they sleep, less those already claimed by
    // new work; Wake signals only for work beyond what they can take.
    alignas(64) std::atomic<int> m_Spinners{0};
    // The slot of the worker that took the last entry out of the worker queue and still
    // takes them, or -1 when none does (see ShouldLeaveHeadToStreamer).
    alignas(64) std::atomic<int> m_Streamer{-1};
};

/*
 * Exercises the job system through its public fence calls, with no workers and with three, and in
 * a few cases with no system at all. Jobs report through atomics, a locked journal or a recorded
 * thread ID, and a test reads those after completing the fence concerned. Where the outcome
 * depends on who runs a job, HoldWorkers parks the workers at a gate so that the test thread is
 * the one left to act; the gate has to be opened before the parked jobs' fences are completed. The
 * fixture compares live node counts around each parameterised test.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Tests/WorkerGate.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/PhysicalProcessorCount.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sched.h>
#include <string>
#include <vector>

namespace JobSystemTests
{
namespace
{
void Increment(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

// Appends its id to a shared journal, so tests can check the order jobs ran in.
struct Journal
{
    std::mutex mutex;
    std::vector<int> entries;

    void Add(int id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(id);
    }
    // Returns a copy made under the lock, so a test can compare it while jobs might still be
    // writing.
    std::vector<int> Get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
};

struct JournalEntry
{
    Journal* journal;
    int id;
    double sleep = 0.0;
};

void WriteJournal(void* data)
{
    JournalEntry* entry = static_cast<JournalEntry*>(data);
    // Sleeps before writing, so a dependent job that started too early would get its id into the
    // journal first and the order check would fail.
    if (entry->sleep > 0.0)
        Thread::Sleep(entry->sleep);
    entry->journal->Add(entry->id);
}

// The ID is written without synchronisation, so a test may read it only once the job's fence is
// done.
void RecordThread(void* data)
{
    *static_cast<Thread::ThreadID*>(data) = Thread::GetCurrentThreadID();
}

struct ForEachData
{
    // Sized once in the constructor, because atomics cannot be moved when a vector grows. One
    // counter per index shows both skipped and repeated calls.
    std::vector<std::atomic<int>> hits;
    std::atomic<int> combines{0};
    // Stays -1 until a combine runs, which separates "never ran" from "ran and saw 0 hits".
    std::atomic<int> hitsSeenByCombine{-1};
    explicit ForEachData(int count) : hits(count) {}
};

void HitIndex(void* data, unsigned index)
{
    static_cast<ForEachData*>(data)->hits[index].fetch_add(1);
}

// Sums the hits at the moment the combine runs. With 100 indices a total below 100 means it ran
// before the group was finished.
void CombineHits(void* data)
{
    ForEachData* d = static_cast<ForEachData*>(data);
    int total = 0;
    for (auto& hit : d->hits)
        total += hit.load();
    d->hitsSeenByCombine = total;
    d->combines.fetch_add(1);
}

struct CombineObserver
{
    ForEachData* forEach;
    // Also starts at -1: a result of 0 would mean the observer ran ahead of the combine, and -1
    // that it did not run.
    int combinesSeen = -1;
};

void ObserveCombine(void* data)
{
    CombineObserver* o = static_cast<CombineObserver*>(data);
    o->combinesSeen = o->forEach->combines.load();
}

// Every test starts and ends without a job system and checks that shutdown gives every node
// back: a leak or a double recycle of a group shows up here.
class JobSystemTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(JobQueueCreated());
        // Taken before the queue exists, so the comparison in TearDown also covers nodes the queue
        // allocates for itself.
        m_NodesBefore = AtomicNode::GetLiveNodeCount();
        CreateJobSystem(GetParam());
        ASSERT_TRUE(JobQueueCreated());
    }
    void TearDown() override
    {
        DestroyJobSystem();
        EXPECT_FALSE(JobQueueCreated());
        EXPECT_EQ(AtomicNode::GetLiveNodeCount(), m_NodesBefore);
    }

    uint32_t m_NodesBefore = 0;
};

// With 0 workers a job runs only when the test thread waits or asks for one, which exposes waits
// that rely on a worker. With 3 the same tests meet real concurrency.
INSTANTIATE_TEST_SUITE_P(Workers, JobSystemTest, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Workers"; });
} // namespace

TEST_P(JobSystemTest, WorkerCountIsTheRequestedOne)
{
    EXPECT_EQ(GetJobQueueThreadCount(), GetParam());
    EXPECT_STREQ(GetJobQueue().GetQueueName(), "Orvane Job System");
}

TEST_P(JobSystemTest, AScheduledJobRunsOnceAndCompletingClearsTheFence)
{
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJobInternal(fence, Increment, &count);
    // IsSet says that the fence holds an ID, not that work is pending: a worker may have finished
    // the job already.
    EXPECT_TRUE(fence.IsSet());
    CompleteFenceInternal(fence);
    EXPECT_EQ(count.load(), 1);
    EXPECT_FALSE(fence.IsSet());
    EXPECT_TRUE(IsFenceDone(fence));
}

TEST_P(JobSystemTest, CompletingAnEmptyFenceReturnsAtOnce)
{
    JobFence fence;
    CompleteFenceInternal(fence);
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_FALSE(fence.IsSet());
}

TEST_P(JobSystemTest, SchedulingThroughASetFenceCompletesItFirst)
{
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJobInternal(fence, Increment, &count);
    // The count is compared with "at least 1" afterwards, because a worker may already have run
    // this second job as well.
    ScheduleJobInternal(fence, Increment, &count);
    // The first job is done by the time the second is scheduled.
    EXPECT_GE(count.load(), 1);
    CompleteFenceInternal(fence);
    EXPECT_EQ(count.load(), 2);
}

// Each link depends on the one before it, so any link starting early puts the journal out of
// ascending order.
TEST_P(JobSystemTest, DependentJobsRunAfterTheirDependenciesAtEveryPriority)
{
    const JobPriority priorities[] = {kNormalJobPriority, kHighJobPriority,
                                      kNormalJobPriority | kJobPriorityNoDefaultDependency};
    for (JobPriority priority : priorities)
    {
        const int kChain = 40;
        Journal journal;
        std::vector<JournalEntry> entries(kChain);
        std::vector<JobFence> fences(kChain);
        for (int i = 0; i < kChain; ++i)
        {
            // Early links sleep a little, so an ordering fault has time to show.
            entries[i] = {&journal, i, i < 3 ? 0.002 : 0.0};
            if (i == 0)
                ScheduleJobInternal(fences[i], WriteJournal, &entries[i], priority);
            else
                ScheduleJobDependsInternal(fences[i], WriteJournal, &entries[i], fences[i - 1], priority);
        }
        // Waiting for the last link alone must bring about all 40 jobs; with 0 workers this thread
        // has to work its way back through the dependencies.
        CompleteFenceInternal(fences[kChain - 1]);
        std::vector<int> expected(kChain);
        for (int i = 0; i < kChain; ++i)
            expected[i] = i;
        EXPECT_EQ(journal.Get(), expected) << "priority " << priority;
        for (JobFence& fence : fences)
            CompleteFenceInternal(fence);
    }
}

TEST_P(JobSystemTest, AJobDependingOnAPendingFenceRunsItsDependencyFirstWhenWaitedFor)
{
    Journal journal;
    JournalEntry first{&journal, 1}, second{&journal, 2};
    JobFence a, b;
    ScheduleJobInternal(a, WriteJournal, &first);
    // The dependent has the higher priority, yet it must not overtake the normal-priority job it
    // depends on.
    ScheduleJobDependsInternal(b, WriteJournal, &second, a, kHighJobPriority);
    CompleteFenceInternal(b);
    EXPECT_EQ(journal.Get(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(IsFenceDone(a));
    CompleteFenceInternal(a);
}

TEST_P(JobSystemTest, AJobDependingOnACompleteFenceRunsAtOnce)
{
    std::atomic<int> count{0};
    JobFence done, dependent;
    ScheduleJobInternal(done, Increment, &count);
    JobFence kept = done; // completing clears the fence, so keep the ID
    CompleteFenceInternal(done);
    // The kept ID names a group that is already complete, so it must not hold the new job back.
    ScheduleJobDependsInternal(dependent, Increment, &count, kept);
    CompleteFenceInternal(dependent);
    EXPECT_EQ(count.load(), 2);
}

TEST_P(JobSystemTest, AFenceMayDependOnItself)
{
    Journal journal;
    JournalEntry first{&journal, 1, 0.002}, second{&journal, 2};
    JobFence fence;
    ScheduleJobInternal(fence, WriteJournal, &first);
    // Target and dependency are the same object here. ScheduleJobDependsInternal copies the
    // dependency before completing the fence, as that step clears the original.
    ScheduleJobDependsInternal(fence, WriteJournal, &second, fence);
    CompleteFenceInternal(fence);
    EXPECT_EQ(journal.Get(), (std::vector<int>{1, 2}));
}

TEST_P(JobSystemTest, ForEachRunsEveryIndexOnceAndTheCombineOnceAfterAllAndBeforeDependents)
{
    const int kCount = 100;
    ForEachData data(kCount);
    CombineObserver observer{&data};
    JobFence forEach, after;
    ScheduleJobForEachInternal(forEach, HitIndex, &data, kCount, CombineHits);
    ScheduleJobDependsInternal(after, ObserveCombine, &observer, forEach);
    // Waits only for the dependent job. The 100 indices, the combine and the observer must then
    // have run in that order, so hitsSeenByCombine is 100 and combinesSeen is 1.
    CompleteFenceInternal(after);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(data.hits[i].load(), 1) << i;
    EXPECT_EQ(data.combines.load(), 1);
    EXPECT_EQ(data.hitsSeenByCombine.load(), kCount);
    EXPECT_EQ(observer.combinesSeen, 1);
    EXPECT_TRUE(IsFenceDone(forEach));
    CompleteFenceInternal(forEach);
}

TEST_P(JobSystemTest, ForEachOfZeroItemsStillRunsItsCombineOnce)
{
    ForEachData data(0);
    JobFence fence;
    // With no indices the combine is scheduled as an ordinary job, so there is still a fence to
    // complete.
    ScheduleJobForEachInternal(fence, HitIndex, &data, 0, CombineHits);
    CompleteFenceInternal(fence);
    EXPECT_EQ(data.combines.load(), 1);

    // With neither indices nor a combine nothing is scheduled, and the fence stays empty.
    ScheduleJobForEachInternal(fence, HitIndex, &data, 0, nullptr);
    EXPECT_FALSE(fence.IsSet());
}

TEST_P(JobSystemTest, DifferentJobsRunUnderOneFenceAndZeroJobsLeaveTheFenceAlone)
{
    std::atomic<int> counts[3] = {};
    Job jobs[3] = {{Increment, &counts[0]}, {Increment, &counts[1]}, {Increment, &counts[2]}};
    JobFence fence;
    ScheduleDifferentJobsConcurrent(fence, jobs, 3);
    // Compared by info and version after the zero-job call, which has to return before completing
    // or replacing the pending group.
    const JobFence before = fence;
    ScheduleDifferentJobsConcurrent(fence, jobs, 0);
    EXPECT_EQ(fence.group.info, before.group.info);
    EXPECT_EQ(fence.group.version, before.group.version);
    CompleteFenceInternal(fence);
    for (auto& count : counts)
        EXPECT_EQ(count.load(), 1);
}

TEST_P(JobSystemTest, AStaleFenceReportsCompleteAfterItsGroupIsReused)
{
    // Hold every worker, so this thread runs the first job and gets its group back at once.
    Gate blockers;
    std::vector<JobFence> held = HoldWorkers(blockers, GetParam());

    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJobInternal(fence, Increment, &count, kHighJobPriority);
    const JobFence stale = fence;
    CompleteFenceInternal(fence);
    EXPECT_EQ(count.load(), 1);

    // The next group comes from the same pool: the stale fence's group, now pending again.
    Gate gate;
    JobFence later;
    ScheduleJobInternal(later, WaitAtGate, &gate);
    EXPECT_EQ(later.group.info, stale.group.info);
    // The same group pointer with a different version is how an old ID is told apart from the
    // group's next use.
    EXPECT_NE(later.group.version, stale.group.version);
    EXPECT_FALSE(IsFenceDone(later));
    EXPECT_TRUE(IsFenceDone(stale));
    JobFence copy = stale;
    CompleteFenceInternal(copy); // must not wait for the later use

    // Both gates open before the waits below, since the parked jobs cannot finish while their gate
    // is closed.
    gate.open = true;
    blockers.open = true;
    CompleteFenceInternal(later);
    for (JobFence& f : held)
        CompleteFenceInternal(f);
}

TEST_P(JobSystemTest, MainThreadJobsRunOnlyWhenTheMainThreadRunsThem)
{
    Thread::ThreadID ranOn{};
    std::atomic<int> after{0};
    JobFence mainJob, dependent;
    ScheduleJobInternal(mainJob, RecordThread, &ranOn, kMainThreadJobPriority);
    ScheduleJobDependsInternal(dependent, Increment, &after, mainJob);
    // Leaves the workers time to take the main-thread job wrongly. Its dependent has normal
    // priority but must stay blocked along with it.
    Thread::Sleep(0.01);
    EXPECT_FALSE(IsFenceDone(mainJob));
    EXPECT_FALSE(IsFenceDone(dependent));
    EXPECT_EQ(after.load(), 0);

    ExecuteOneJobInMainThread();
    EXPECT_TRUE(IsFenceDone(mainJob));
    // Reading ranOn is fine here because the check above found the job's fence done.
    EXPECT_TRUE(pthread_equal(ranOn, Thread::mainThreadId));
    CompleteFenceInternal(dependent);
    EXPECT_EQ(after.load(), 1);
    CompleteFenceInternal(mainJob);
}

TEST_P(JobSystemTest, CompletingAMainThreadFenceOnTheMainThreadRunsIt)
{
    std::atomic<int> count{0};
    JobFence a, b;
    ScheduleJobInternal(a, Increment, &count, kMainThreadJobPriority);
    ScheduleJobInternal(b, Increment, &count, kMainThreadJobPriority);
    CompleteFenceInternal(b); // runs main-thread groups in order until b is done
    // Both jobs have run although only b was waited for, since a was queued ahead of it.
    EXPECT_EQ(count.load(), 2);
    EXPECT_TRUE(IsFenceDone(a));
    CompleteFenceInternal(a);
}

TEST_P(JobSystemTest, AMainThreadJobWaitsForItsDependency)
{
    Journal journal;
    JournalEntry first{&journal, 1, 0.002}, second{&journal, 2};
    JobFence a, b;
    ScheduleJobInternal(a, WriteJournal, &first);
    ScheduleJobDependsInternal(b, WriteJournal, &second, a, kMainThreadJobPriority);
    // The main thread waits for b, whose dependency is a normal job: with 0 workers it has to run
    // that one too before its own main-thread job.
    CompleteFenceInternal(b);
    EXPECT_EQ(journal.Get(), (std::vector<int>{1, 2}));
    CompleteFenceInternal(a);
}

TEST_P(JobSystemTest, BatchedJobsRunWithTheirDependencies)
{
    Journal journal;
    const int kJobs = 10;
    std::vector<JournalEntry> entries(kJobs);
    std::vector<JobFence> fences(kJobs);
    {
        // The inner scope matters: the dispatcher must be destroyed, and its last jobs kicked,
        // before the chain's final fence is waited for.
        JobBatchDispatcher dispatcher(kNormalJobPriority, 4);
        for (int i = 0; i < kJobs; ++i)
        {
            entries[i] = {&journal, i};
            if (i == 0)
                dispatcher.ScheduleJobDependsInternal(fences[i], WriteJournal, &entries[i], JobFence());
            else
                dispatcher.ScheduleJobDependsInternal(fences[i], WriteJournal, &entries[i], fences[i - 1]);
        }
        // With batches of 4, jobs 0-3 and 4-7 leave during the loop, and jobs 8 and 9 remain: 10 %
        // 4 = 2.
        EXPECT_EQ(dispatcher.GetBatchedJobCount(), kJobs % 4); // two batches went out by themselves
    }                                                          // the destructor kicks the rest
    CompleteFenceInternal(fences[kJobs - 1]);
    std::vector<int> expected(kJobs);
    for (int i = 0; i < kJobs; ++i)
        expected[i] = i;
    EXPECT_EQ(journal.Get(), expected);
    for (JobFence& fence : fences)
        CompleteFenceInternal(fence);
}

TEST_P(JobSystemTest, ABatchedJobWaitedForBeforeTheKickRunsOnTheWaitingThread)
{
    Thread::ThreadID ranOn{};
    JobFence fence;
    JobBatchDispatcher dispatcher(kNormalJobPriority, JobBatchDispatcher::kBatchSizeNoAutoKick);
    dispatcher.ScheduleJobInternal(fence, RecordThread, &ranOn);
    // Holds with 3 workers too, because the dispatcher has not yet handed the job to the queue.
    EXPECT_FALSE(IsFenceDone(fence));
    CompleteFenceInternal(fence);
    EXPECT_TRUE(pthread_equal(ranOn, Thread::GetCurrentThreadID()));
    dispatcher.KickJobs(); // its queue entry is stale now and must be dropped cleanly
}

TEST_P(JobSystemTest, AJobSetCompletesWhenAllItsGroupsHave)
{
    const int kGroups = 3;
    const int kCount = 20;
    ForEachData data0(kCount), data1(kCount), data2(kCount);
    ForEachData* datas[kGroups] = {&data0, &data1, &data2};
    JobFence set;
    BeginJobSet(set, kGroups);
    // Each group brings its own combine, so every data object should report one combine that saw
    // all 20 hits, whatever order the groups finish in.
    for (ForEachData* d : datas)
        ScheduleJobForEachJobSetInternal(set, HitIndex, d, kCount, JobFence(), CombineHits);
    EndJobSet(set);
    CompleteFenceInternal(set);
    for (ForEachData* d : datas)
    {
        EXPECT_EQ(d->combines.load(), 1);
        EXPECT_EQ(d->hitsSeenByCombine.load(), kCount);
    }
}

TEST_P(JobSystemTest, AnEmptyJobSetEndsAsAnEmptyFenceAndAnOverfullOneRefusesTheExtraGroup)
{
    JobFence empty;
    BeginJobSet(empty, 2);
    EndJobSet(empty);
    EXPECT_FALSE(empty.IsSet());

    CapturedLog log;
    ForEachData a(5), b(5);
    JobFence set;
    // Room for one group: the first add fills the set, and the second is the one refused.
    BeginJobSet(set, 1);
    ScheduleJobForEachJobSetInternal(set, HitIndex, &a, 5, JobFence(), CombineHits);
    ScheduleJobForEachJobSetInternal(set, HitIndex, &b, 5, JobFence(), CombineHits);
    EXPECT_TRUE(log.Contains("Job set is full"));
    // Read before EndJobSet on purpose: the refused group must have finished inside the call that
    // refused it.
    EXPECT_EQ(b.combines.load(), 1); // completed at once
    EndJobSet(set);
    CompleteFenceInternal(set);
    EXPECT_EQ(a.combines.load(), 1);
}

TEST_P(JobSystemTest, ExecuteOneJobQueueJobRunsQueuedWork)
{
    Gate gate;
    // With the workers parked, only this thread can take the job, so the results below do not
    // depend on timing.
    std::vector<JobFence> blockers = HoldWorkers(gate, GetParam());

    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJobInternal(fence, Increment, &count);
    EXPECT_FALSE(IsFenceDone(fence)); // every worker is held at the gate
    EXPECT_TRUE(ExecuteOneJobQueueJob());
    EXPECT_EQ(count.load(), 1);
    EXPECT_TRUE(IsFenceDone(fence));
    // The parked jobs are already running rather than queued, so after the single job there is
    // nothing left to take.
    EXPECT_FALSE(ExecuteOneJobQueueJob());
    gate.open = true;
    for (JobFence& f : blockers)
        CompleteFenceInternal(f);
    CompleteFenceInternal(fence);
}

TEST_P(JobSystemTest, ExecuteOneJobQueueJobRunsASingleJobOfALargeGroup)
{
    Gate gate;
    std::vector<JobFence> blockers = HoldWorkers(gate, GetParam());

    // High priority puts every job on the ready stack at once, where a large group's jobs are
    // taken in runs; the caller of ExecuteOneJobQueueJob still gets exactly one job.
    const int kCount = 200;
    ForEachData data(kCount);
    JobFence fence;
    ScheduleJobForEachInternal(fence, HitIndex, &data, kCount, CombineHits, kHighJobPriority);
    EXPECT_TRUE(ExecuteOneJobQueueJob());
    int hits = 0;
    for (auto& hit : data.hits)
        hits += hit.load();
    EXPECT_EQ(hits, 1);
    // One of 200 jobs has run, so the group is unfinished and its combine must not have started.
    EXPECT_EQ(data.combines.load(), 0);

    // The workers are still parked, so this thread runs the other 199 jobs and the combine.
    CompleteFenceInternal(fence);
    EXPECT_EQ(data.hitsSeenByCombine.load(), kCount);
    EXPECT_EQ(data.combines.load(), 1);
    gate.open = true;
    for (JobFence& f : blockers)
        CompleteFenceInternal(f);
}

namespace
{
struct ParentCounts
{
    std::atomic<int> parents{0};
    std::atomic<int> children{0};
};

void CountChild(void* data)
{
    static_cast<ParentCounts*>(data)->children.fetch_add(1);
}

// A job that waits for a job of its own while the rest of its run is held by the same thread.
void ScheduleAndWaitForChild(void* data)
{
    ParentCounts* counts = static_cast<ParentCounts*>(data);
    JobFence child;
    // Each parent has its own child fence on its stack, so the parent cannot return before that
    // child is done.
    ScheduleJobInternal(child, CountChild, counts);
    // Waiting inside a job may run other queued jobs on the same stack, so parents can nest within
    // one another.
    CompleteFenceInternal(child);
    counts->parents.fetch_add(1);
}
} // namespace

// If a waiting parent kept the rest of its run out of reach, some jobs would be lost or the wait
// would hang. Equal totals of 400 parents and 400 children show that neither happened.
TEST_P(JobSystemTest, JobsOfALargeGroupThatWaitForOtherJobsAllRun)
{
    const int kCount = 400;
    ParentCounts counts;
    std::vector<Job> jobs(kCount, Job{ScheduleAndWaitForChild, &counts});
    JobFence fence;
    ScheduleDifferentJobsConcurrent(fence, jobs.data(), kCount);
    CompleteFenceInternal(fence);
    EXPECT_EQ(counts.parents.load(), kCount);
    EXPECT_EQ(counts.children.load(), kCount);
}

TEST_P(JobSystemTest, AWaitingThreadRunsTheJobItselfWhenNoWorkerIsFree)
{
    Gate gate;
    std::vector<JobFence> blockers = HoldWorkers(gate, GetParam());

    const int kCount = 10;
    ForEachData data(kCount);
    JobFence fence;
    ScheduleJobForEachInternal(fence, HitIndex, &data, kCount, CombineHits);
    CompleteFenceInternal(fence); // every worker is held: this thread must run all of it
    EXPECT_EQ(data.combines.load(), 1);
    EXPECT_EQ(data.hitsSeenByCombine.load(), kCount);
    // Opened only after the checks, so no worker could have helped with the group.
    gate.open = true;
    for (JobFence& f : blockers)
        CompleteFenceInternal(f);
}

TEST_P(JobSystemTest, ShutdownRunsEveryJobStillQueued)
{
    Gate gate;
    std::vector<JobFence> blockers = HoldWorkers(gate, GetParam());

    std::atomic<int> count{0};
    ForEachData data(8);
    JobFence normal, high, forEach, mainThread, dependent;
    ScheduleJobInternal(normal, Increment, &count);
    ScheduleJobInternal(high, Increment, &count, kHighJobPriority);
    ScheduleJobForEachInternal(forEach, HitIndex, &data, 8, CombineHits);
    ScheduleJobInternal(mainThread, Increment, &count, kMainThreadJobPriority);
    // Depends on a main-thread job, so shutdown has to run main-thread work first and then what
    // that work releases.
    ScheduleJobDependsInternal(dependent, Increment, &count, mainThread);

    // Shut down from another thread while the workers are still held.
    Thread opener;
    // This thread is about to block in DestroyJobSystem, so another one has to open the gate. Its
    // short sleep lets shutdown begin while the workers are still parked.
    ASSERT_TRUE(opener.Run(
        [](void* data) -> void*
        {
            Thread::Sleep(0.01);
            static_cast<Gate*>(data)->open = true;
            return nullptr;
        },
        &gate));
    DestroyJobSystem();
    // The opener uses the gate on this stack, so it must be finished before the test returns.
    opener.WaitForExit(false);
    // Four counted jobs: normal, high, main-thread and dependent. The for-each group is checked
    // through its combine instead.
    EXPECT_EQ(count.load(), 4);
    EXPECT_EQ(data.combines.load(), 1);
    // The fences are unusable now; start again for TearDown.
    CreateJobSystem(GetParam());
}

TEST(JobSystem, WithoutWorkersAFenceStaysOpenUntilSomeoneRunsTheJob)
{
    CreateJobSystem(0);
    Thread::ThreadID ranOn{};
    JobFence fence;
    ScheduleJobInternal(fence, RecordThread, &ranOn);
    // Gives a stray thread the chance to run the job; with no workers the fence must still be open
    // afterwards.
    Thread::Sleep(0.005);
    EXPECT_FALSE(IsFenceDone(fence));
    CompleteFenceInternal(fence);
    EXPECT_TRUE(pthread_equal(ranOn, Thread::GetCurrentThreadID()));
    DestroyJobSystem();
}

TEST(JobSystem, WithoutAJobSystemWorkRunsAtOnceOnTheCallingThread)
{
    ASSERT_FALSE(JobQueueCreated());
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJobInternal(fence, Increment, &count);
    // Checked without completing the fence first: the job ran inside the scheduling call itself.
    EXPECT_EQ(count.load(), 1);
    EXPECT_FALSE(fence.IsSet());
    ForEachData data(4);
    ScheduleJobForEachInternal(fence, HitIndex, &data, 4, CombineHits);
    EXPECT_EQ(data.hitsSeenByCombine.load(), 4);
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_EQ(GetJobQueueThreadCount(), 0);
    // The remaining queue calls must also cope without a queue: this one reports that nothing ran,
    // and the next simply returns.
    EXPECT_FALSE(ExecuteOneJobQueueJob());
    ExecuteOneJobInMainThread();
}

TEST(JobSystem, WorkerCountIsPhysicalProcessorsMinusOneUpTo128)
{
    struct Case
    {
        int processors;
        int workers;
    };
    // 129 processors reach the limit exactly and 300 exceed it, while 0 would give -1 and is
    // raised to 0.
    const Case cases[] = {{1, 0}, {2, 1}, {8, 7}, {129, 128}, {300, 128}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CalculateJobWorkerCount(c.processors), c.workers) << c.processors;
}

TEST(JobSystem, CreateAndDestroyTwiceLeavesNoNodeBehind)
{
    const uint32_t before = AtomicNode::GetLiveNodeCount();
    // The second round shows that the first one cleared the global queue; otherwise
    // CreateJobSystem would keep the old one and return early.
    for (int i = 0; i < 2; ++i)
    {
        CreateJobSystem();
        EXPECT_EQ(GetJobQueueThreadCount(), CalculateJobWorkerCount(GetPhysicalProcessorCountOfHost()));
        std::atomic<int> count{0};
        JobFence fence;
        ScheduleJobInternal(fence, Increment, &count);
        CompleteFenceInternal(fence);
        EXPECT_EQ(count.load(), 1);
        DestroyJobSystem();
    }
    EXPECT_EQ(AtomicNode::GetLiveNodeCount(), before);
}

TEST(JobSystemPrivateQueue, SharesThePoolsAndOutlivesTheGlobalQueue)
{
    const uint32_t before = AtomicNode::GetLiveNodeCount();
    // Built directly rather than through CreateJobSystem, so the global pointer does not refer to
    // it and DestroyJobSystem leaves it running.
    JobQueue* background = new JobQueue(1, -1, 0, "Background Workers", "Background Worker");
    CreateJobSystem(2);
    std::atomic<int> count{0};
    JobGroupID id = background->ScheduleJob(Increment, &count);
    DestroyJobSystem(); // the shared pools must survive for the other queue
    // Scheduled after the global queue is gone, so the group for this job must still be obtainable
    // from the shared pools.
    JobGroupID second = background->ScheduleJob(Increment, &count);
    background->WaitForJobGroup(id, false);
    background->WaitForJobGroup(second, false);
    EXPECT_EQ(count.load(), 2);
    // The node count is compared after this delete, when no queue is left to keep the pools alive.
    delete background;
    EXPECT_EQ(AtomicNode::GetLiveNodeCount(), before);
}
} // namespace JobSystemTests

// A large group's jobs are taken in runs: long while many jobs are left, single jobs at the end,
// so that the threads running the group finish together, and a run never leaves the group.
TEST(JobSystem, RunsOfAGroupShortenTowardsItsEndAndStayInsideIt)
{
    struct Case
    {
        // firstRun is the expected length at job 0: 128 / 20 gives 6, while 1000 / 8 gives 125 and
        // is cut to 16. A 0 stands for no run, which the loop checks as a length of 1.
        int jobs, divisor, firstRun;
    };
    // The divisor is four runs for each thread that runs the group at once.
    const Case cases[] = {{128, 8, 16}, {128, 20, 6}, {29, 8, 3}, {40, 20, 2}, {39, 20, 0}, {1000, 8, 16}, {5, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs, divisor " + std::to_string(c.divisor));
        std::vector<JobInfo> jobs(static_cast<size_t>(c.jobs));
        // MarkRuns follows links, so the array is chained first. The jobs also lie next to each
        // other in memory, which lets the loop below turn a pointer back into an index.
        for (int k = 0; k + 1 < c.jobs; ++k)
            jobs[size_t(k)].Link(&jobs[size_t(k) + 1]);
        JobQueue::MarkRuns(&jobs.front(), &jobs.back(), c.jobs, c.divisor);
        // Starts at the longest run allowed, so the first comparison also checks the cap of 16.
        int previous = 16;
        for (int k = 0; k < c.jobs; ++k)
        {
            const int end = static_cast<int>(JobQueue::RunLast(jobs[size_t(k)]) - jobs.data());
            ASSERT_GE(end, k) << "job " << k;
            ASSERT_LT(end, c.jobs) << "job " << k;
            // Counts job k and the run's last job, so a job that ends its own run has length 1.
            const int length = end - k + 1;
            if (k == 0)
            {
                EXPECT_EQ(length, c.firstRun == 0 ? 1 : c.firstRun);
            }
            EXPECT_LE(length, previous) << "job " << k;
            // With fewer than twice the divisor left, the whole-number quotient is below 2 and
            // jobs go singly. For divisor 8 that is the last 15 jobs: 15 / 8 = 1.
            if (c.divisor != 0 && c.jobs - k < 2 * c.divisor)
            {
                EXPECT_EQ(length, 1) << "job " << k << " is among the group's last";
            }
            previous = length;
        }
    }
}

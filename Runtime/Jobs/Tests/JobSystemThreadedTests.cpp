#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Tests/ConfinedToCores.h"
#include "Runtime/Jobs/Tests/WorkerGate.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

namespace
{
// Polls without completing anything (completing a fence would run its job on this thread) until
// the workers have done what is waited for. Only the hang guard ends it otherwise: a loaded host
// may keep a worker off its core for seconds.
template<class Condition>
void PollJobsUntil(Condition condition)
{
    HangGuard::StepUntil(condition, [] { Thread::Sleep(0.0001); });
}

// One client's bookkeeping: what ran, and whether anything ran out of order.
struct ClientState
{
    int id = 0;
    int rounds = 0;
    std::atomic<int> forEachHits{0};
    std::atomic<int> combines{0};
    std::atomic<int> stage{0}; // 0 -> 1 (combine) -> 2 (high job) -> 3 (normal job) per round
    std::atomic<int> orderErrors{0};
    std::atomic<int> differentJobs{0};
    std::atomic<int> batched{0};
    std::atomic<int> nested{0};
};

void ForEachHit(void* data, unsigned)
{
    ClientState* s = static_cast<ClientState*>(data);
    if (s->stage.load() != 0)
        s->orderErrors.fetch_add(1);
    s->forEachHits.fetch_add(1);
}

void Combine(void* data)
{
    ClientState* s = static_cast<ClientState*>(data);
    int expected = 0;
    if (!s->stage.compare_exchange_strong(expected, 1))
        s->orderErrors.fetch_add(1);
    s->combines.fetch_add(1);
}

void HighStage(void* data)
{
    ClientState* s = static_cast<ClientState*>(data);
    int expected = 1;
    if (!s->stage.compare_exchange_strong(expected, 2))
        s->orderErrors.fetch_add(1);
}

void NormalStage(void* data)
{
    ClientState* s = static_cast<ClientState*>(data);
    int expected = 2;
    if (!s->stage.compare_exchange_strong(expected, 3))
        s->orderErrors.fetch_add(1);
}

void CountDifferent(void* data)
{
    static_cast<ClientState*>(data)->differentJobs.fetch_add(1);
}

void CountBatched(void* data)
{
    static_cast<ClientState*>(data)->batched.fetch_add(1);
}

void NestedLeaf(void* data)
{
    static_cast<ClientState*>(data)->nested.fetch_add(1);
}

// A job that schedules more jobs and waits for them: the worker must help, not block.
void NestedParent(void* data)
{
    JobFence children;
    ScheduleJobForEachInternal(
        children, [](void* d, unsigned) { NestedLeaf(d); }, data, 4, nullptr);
    CompleteFenceInternal(children);
}

void* RunClient(void* data)
{
    ClientState* s = static_cast<ClientState*>(data);
    for (int round = 0; round < s->rounds; ++round)
    {
        s->stage = 0;
        JobFence forEach, high, normal;
        ScheduleJobForEachInternal(forEach, ForEachHit, s, 8, Combine);
        ScheduleJobDependsInternal(high, HighStage, s, forEach, kHighJobPriority);
        ScheduleJobDependsInternal(normal, NormalStage, s, high);

        Job jobs[3] = {{CountDifferent, s}, {CountDifferent, s}, {NestedParent, s}};
        JobFence different;
        ScheduleDifferentJobsConcurrent(different, jobs, 3);

        JobFence batchedFences[5];
        {
            JobBatchDispatcher dispatcher(kNormalJobPriority, 2);
            for (JobFence& f : batchedFences)
                dispatcher.ScheduleJobInternal(f, CountBatched, s);
        }

        // Vary which fences are waited for and in which order.
        if (round % 3 == 0)
        {
            CompleteFenceInternal(normal);
        }
        else
        {
            CompleteFenceInternal(forEach);
            CompleteFenceInternal(normal);
            CompleteFenceInternal(high);
        }
        if (s->stage.load() != 3)
            s->orderErrors.fetch_add(1);
        CompleteFenceInternal(forEach);
        CompleteFenceInternal(high);
        CompleteFenceInternal(different);
        for (int i = 4; i >= 0; --i)
            CompleteFenceInternal(batchedFences[i]);
    }
    return nullptr;
}
} // namespace

TEST(JobSystemThreaded, ConcurrentClientsLoseNoJobAndKeepEveryDependencyOrder)
{
    const uint32_t nodesBefore = AtomicNode::GetLiveNodeCount();
    CreateJobSystem(3);
    const int kClients = 3;
    const int kRounds = 300;
    ClientState states[kClients];
    Thread clients[kClients];
    for (int c = 0; c < kClients; ++c)
    {
        states[c].id = c;
        states[c].rounds = kRounds;
        ASSERT_TRUE(clients[c].Run(RunClient, &states[c]));
    }
    // The main thread is a client too.
    ClientState mainState;
    mainState.rounds = kRounds;
    RunClient(&mainState);
    for (Thread& client : clients)
        client.WaitForExit(false);
    DestroyJobSystem();

    auto check = [&](ClientState& s)
    {
        EXPECT_EQ(s.orderErrors.load(), 0);
        EXPECT_EQ(s.forEachHits.load(), kRounds * 8);
        EXPECT_EQ(s.combines.load(), kRounds);
        EXPECT_EQ(s.differentJobs.load(), kRounds * 2);
        EXPECT_EQ(s.nested.load(), kRounds * 4);
        EXPECT_EQ(s.batched.load(), kRounds * 5);
    };
    for (ClientState& s : states)
        check(s);
    check(mainState);
    EXPECT_EQ(AtomicNode::GetLiveNodeCount(), nodesBefore);
}

TEST(JobSystemThreaded, WorkersSleepAndWakeAcrossIdlePeriods)
{
    CreateJobSystem(3);
    std::atomic<int> count{0};
    for (int burst = 0; burst < 20; ++burst)
    {
        Thread::Sleep(0.001); // long enough for the workers to go to sleep
        JobFence fences[4];
        for (JobFence& f : fences)
            ScheduleJobInternal(
                f, [](void* d) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, &count);
        for (JobFence& f : fences)
            CompleteFenceInternal(f);
    }
    DestroyJobSystem();
    EXPECT_EQ(count.load(), 80);
}

namespace
{
void IncrementAtomic(void* data)
{
    ++*static_cast<int*>(data);
}
} // namespace

// A waiter that takes its own group's job leaves the group's entry in the worker queue. With
// every worker busy nobody else dequeues those entries, so a schedule-and-wait loop must clear
// them itself, or each round keeps a group and its queue node alive until the workers are free.
TEST(JobSystemThreaded, ScheduleAndWaitLoopWithBusyWorkersKeepsNodeCountBounded)
{
    const uint32_t nodesBefore = AtomicNode::GetLiveNodeCount();
    CreateJobSystem(3);
    Gate gate;
    std::vector<JobFence> held = HoldWorkers(gate, 3);

    const uint32_t nodesAtStart = AtomicNode::GetLiveNodeCount();
    int ran = 0;
    constexpr int kRounds = 5000;
    for (int i = 0; i < kRounds; ++i)
    {
        JobFence fence;
        ScheduleJobInternal(fence, IncrementAtomic, &ran);
        CompleteFenceInternal(fence);
    }
    EXPECT_EQ(kRounds, ran);
    // Per-thread pool caches may hold a few nodes; one per round would be thousands.
    EXPECT_LT(AtomicNode::GetLiveNodeCount() - nodesAtStart, 256u);

    gate.open = true;
    for (JobFence& fence : held)
        CompleteFenceInternal(fence);
    DestroyJobSystem();
    EXPECT_EQ(AtomicNode::GetLiveNodeCount(), nodesBefore);
}

// Wake-ups are skipped while idle workers are still watching for work. A one-job group that
// nobody waits for must still run, whether the workers were spinning or had gone to sleep.
TEST(JobSystemThreaded, AOneJobGroupRunsWithoutAWaiterWhetherIdleWorkersSpinOrSleep)
{
    CreateJobSystem(3);
    std::atomic<int> count{0};
    const int kRounds = 40;
    for (int round = 0; round < kRounds; ++round)
    {
        if (round % 2 == 1)
            Thread::Sleep(0.002); // long enough for the workers to go to sleep
        JobFence fence;
        ScheduleJobInternal(
            fence, [](void* d) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, &count);
        // Poll only: completing the fence would run the job on this thread.
        PollJobsUntil([&] { return IsFenceDone(fence); });
        EXPECT_TRUE(IsFenceDone(fence)) << "round " << round;
        CompleteFenceInternal(fence);
        if (::testing::Test::HasFailure())
            break; // a stalled round waited out the hang guard; the next would as well
    }
    DestroyJobSystem();
    EXPECT_EQ(count.load(), kRounds);
}

namespace
{
struct LargeGroupClient
{
    int rounds = 0;
    std::vector<std::atomic<int>> hits;
    std::atomic<int> combines{0};
    std::atomic<int> orderErrors{0};
    LargeGroupClient() : hits(300) {}
};

void LargeGroupHit(void* data, unsigned index)
{
    static_cast<LargeGroupClient*>(data)->hits[index].fetch_add(1);
}

void LargeGroupCombine(void* data)
{
    LargeGroupClient* c = static_cast<LargeGroupClient*>(data);
    c->combines.fetch_add(1);
}

void LargeGroupAfter(void* data)
{
    // Runs after the combine of the same round.
    LargeGroupClient* c = static_cast<LargeGroupClient*>(data);
    if (c->combines.load() == 0)
        c->orderErrors.fetch_add(1);
}

void* RunLargeGroupClient(void* data)
{
    LargeGroupClient* c = static_cast<LargeGroupClient*>(data);
    for (int round = 0; round < c->rounds; ++round)
    {
        c->combines = 0;
        JobFence forEach, after;
        ScheduleJobForEachInternal(forEach, LargeGroupHit, c, static_cast<int>(c->hits.size()), LargeGroupCombine);
        ScheduleJobDependsInternal(after, LargeGroupAfter, c, forEach);
        CompleteFenceInternal(after);
        CompleteFenceInternal(forEach);
        if (c->combines.load() != 1)
            c->orderErrors.fetch_add(1);
    }
    return nullptr;
}
} // namespace

// Large groups are taken from the ready stack in runs by several threads at once: every index
// runs exactly once per round and the combine only after all of them.
TEST(JobSystemThreaded, LargeGroupsFromSeveralClientsRunEveryJobExactlyOnce)
{
    const uint32_t nodesBefore = AtomicNode::GetLiveNodeCount();
    CreateJobSystem(3);
    const int kClients = 3;
    const int kRounds = 60;
    LargeGroupClient clients[kClients + 1];
    Thread threads[kClients];
    for (int c = 0; c < kClients; ++c)
    {
        clients[c].rounds = kRounds;
        ASSERT_TRUE(threads[c].Run(RunLargeGroupClient, &clients[c]));
    }
    clients[kClients].rounds = kRounds;
    RunLargeGroupClient(&clients[kClients]);
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    DestroyJobSystem();

    for (LargeGroupClient& c : clients)
    {
        EXPECT_EQ(c.orderErrors.load(), 0);
        for (size_t i = 0; i < c.hits.size(); ++i)
            ASSERT_EQ(c.hits[i].load(), kRounds) << "index " << i;
    }
    EXPECT_EQ(AtomicNode::GetLiveNodeCount(), nodesBefore);
}

// A spinning worker stands in for one wake-up only: when several one-job groups arrive while
// fewer workers spin than there are groups, sleepers must still be woken for the rest. Each
// round leaves the workers in a different mix of spinning and sleeping, then asks for all of
// them at once with jobs that hold them; the round fails, instead of hanging, when a group is
// left without a worker.
TEST(JobSystemThreaded, OneJobGroupsArrivingTogetherEachGetAWorkerWhateverTheWorkersWereDoing)
{
    const int kWorkers = 3;
    CreateJobSystem(kWorkers);
    const double kPauses[] = {0.0, 0.00001, 0.00003, 0.00005, 0.0001, 0.002};
    for (int round = 0; round < 60; ++round)
    {
        // Wake some of the workers, then give them a while to drift towards sleep.
        const int warm = 1 + round % kWorkers;
        std::vector<JobFence> warmFences(warm);
        std::atomic<int> warmed{0};
        for (JobFence& f : warmFences)
            ScheduleJobInternal(
                f, [](void* d) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, &warmed);
        for (JobFence& f : warmFences)
            CompleteFenceInternal(f);
        Thread::Sleep(kPauses[round % 6]);

        Gate gate;
        std::vector<JobFence> held(kWorkers);
        for (JobFence& f : held)
            ScheduleJobInternal(f, WaitAtGate, &gate);
        PollJobsUntil([&] { return gate.entered.load() >= kWorkers; });
        EXPECT_EQ(gate.entered.load(), kWorkers) << "round " << round;
        gate.open = true;
        for (JobFence& f : held)
            CompleteFenceInternal(f);
        if (::testing::Test::HasFailure())
            break; // a stalled round waited out the hang guard; the next would as well
    }
    DestroyJobSystem();
}

// While one worker takes tiny groups out of the worker queue in a stream, the other workers
// leave the queue to it. A worker held up in a long job must not keep the groups behind it
// waiting: the others take them although nobody waits for them. Each round holds one or two
// workers in the middle of a stream and fails, instead of hanging, when the rest stall.
TEST(JobSystemThreaded, GroupsBehindAWorkerHeldInALongJobGoToTheOtherWorkers)
{
    const int kWorkers = 3;
    const int kTinyJobs = 100;
    CreateJobSystem(kWorkers);
    for (int round = 0; round < 20; ++round)
    {
        const int heldWorkers = 1 + round % (kWorkers - 1);
        std::atomic<int> count{0};
        Gate gate;
        std::vector<JobFence> before(kTinyJobs), held(heldWorkers), after(kTinyJobs);
        for (JobFence& f : before)
            ScheduleJobInternal(
                f, [](void* d) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, &count);
        for (JobFence& f : held)
            ScheduleJobInternal(f, WaitAtGate, &gate);
        for (JobFence& f : after)
            ScheduleJobInternal(
                f, [](void* d) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, &count);
        // Poll only: completing a fence would run its job on this thread.
        PollJobsUntil([&] { return count.load() >= 2 * kTinyJobs; });
        EXPECT_EQ(count.load(), 2 * kTinyJobs) << "round " << round;
        gate.open = true;
        for (JobFence& f : before)
            CompleteFenceInternal(f);
        for (JobFence& f : held)
            CompleteFenceInternal(f);
        for (JobFence& f : after)
            CompleteFenceInternal(f);
        if (::testing::Test::HasFailure())
            break; // a stalled round waited out the hang guard; the next would as well
    }
    DestroyJobSystem();
}

TEST(JobSystemThreaded, IdleWorkersSpinOnlyOnCoresLeftBesideTheSchedulingThread)
{
    struct Case
    {
        int workers, cores, limit;
    };
    const Case cases[] = {{3, 1, 1}, {3, 2, 1}, {4, 2, 1}, {3, 3, 2}, {3, 4, 3}, {3, 16, 3}, {0, 8, 0}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(SpinningWorkerLimit(c.workers, c.cores), c.limit) << c.workers << " workers, " << c.cores << " cores";
}

// With more workers than spare cores, the workers beyond them sleep instead of watching, and a
// wake-up signals only as many as the cores can run. Work that nobody waits for must still find
// a worker, and groups that hold every worker at once must still get them all, one signal each.
TEST(JobSystemThreaded, WorkersBeyondTheSpareCoresSleepAndStillTakeEveryGroup)
{
    for (int cores : {1, 2})
    {
        ConfinedToCores confined(cores);
        // A process allowed one processor only runs the one-core case.
        if (!confined.Ok() && cores > 1)
            continue;
        ASSERT_TRUE(confined.Ok());
        const int kWorkers = 3;
        CreateJobSystem(kWorkers);
        EXPECT_EQ(GetJobQueue().GetSpinLimit(), 1);
        for (int round = 0; round < 20; ++round)
        {
            if (round % 2 == 1)
                Thread::Sleep(0.002); // long enough for the workers to go to sleep
            // A group nobody waits for.
            std::atomic<int> count{0};
            JobFence fence;
            ScheduleJobInternal(
                fence, [](void* d) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, &count);
            PollJobsUntil([&] { return IsFenceDone(fence); });
            EXPECT_TRUE(IsFenceDone(fence)) << cores << " cores, round " << round;
            CompleteFenceInternal(fence);

            // Every worker held at once, by groups scheduled one after the other.
            Gate gate;
            std::vector<JobFence> held(kWorkers);
            for (JobFence& f : held)
                ScheduleJobInternal(f, WaitAtGate, &gate);
            PollJobsUntil([&] { return gate.entered.load() >= kWorkers; });
            EXPECT_EQ(gate.entered.load(), kWorkers) << cores << " cores, round " << round;
            gate.open = true;
            for (JobFence& f : held)
                CompleteFenceInternal(f);
            if (::testing::Test::HasFailure())
                break; // a stalled round waited out the hang guard; the next would as well
        }
        // A large group waited for: the waiter and the one woken worker run all of it.
        std::vector<std::atomic<int>> hits(1000);
        JobFence forEach;
        ScheduleJobForEachInternal(
            forEach, [](void* d, unsigned i) { (*static_cast<std::vector<std::atomic<int>>*>(d))[i].fetch_add(1); },
            &hits, static_cast<int>(hits.size()), nullptr);
        CompleteFenceInternal(forEach);
        for (size_t i = 0; i < hits.size(); ++i)
            ASSERT_EQ(hits[i].load(), 1) << cores << " cores, index " << i;
        DestroyJobSystem();
    }
}

namespace
{
// The signals one schedule of 100 jobs sends, with `held` workers busy at a gate and the rest
// asleep, inside a scope where the scheduling thread runs its own work or outside one. The
// jobs all run either way.
uint32_t SignalsForOneSchedule(int held, bool runsItsWork)
{
    EXPECT_TRUE(WaitUntilWorkersAwake(0));
    Gate gate;
    std::vector<JobFence> holding = HoldWorkers(gate, held);
    EXPECT_TRUE(WaitUntilWorkersAwake(held));
    std::vector<std::atomic<int>> hits(100);
    const uint32_t before = GetJobQueue().GetWakeSignalCount();
    JobFence fence;
    {
        std::optional<ScopedSchedulingThreadRunsItsWork> scope;
        if (runsItsWork)
            scope.emplace();
        ScheduleJobForEachInternal(
            fence, [](void* d, unsigned i) { (*static_cast<std::vector<std::atomic<int>>*>(d))[i].fetch_add(1); },
            &hits, static_cast<int>(hits.size()), nullptr);
    }
    const uint32_t signals = GetJobQueue().GetWakeSignalCount() - before;
    CompleteFenceInternal(fence);
    gate.open = true;
    for (JobFence& f : holding)
        CompleteFenceInternal(f);
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits[i].load(), 1) << "index " << i;
    return signals;
}
} // namespace

// Work whose scheduling thread runs it itself until its fence is complete wakes a sleeping
// worker only for a core beside that thread that no awake worker takes: none on one core, none
// when the one spare core already has a busy worker. Other work wakes as many as the cores run.
TEST(JobSystemThreaded, WorkTheSchedulingThreadRunsItselfWakesSleepersOnlyForIdleCores)
{
    struct Case
    {
        int cores, held;
        uint32_t signalsRunningItsWork, signalsOtherwise;
    };
    const Case cases[] = {{1, 0, 0, 1}, {2, 0, 1, 1}, {2, 1, 0, 1}, {4, 1, 2, 3}, {4, 3, 0, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cores) + " cores, " + std::to_string(c.held) + " workers held");
        ConfinedToCores confined(c.cores);
        if (!confined.Ok() && c.cores > 1)
            continue;
        ASSERT_TRUE(confined.Ok());
        CreateJobSystem(3);
        ASSERT_EQ(GetJobQueue().GetSpareCores(), std::min(c.cores - 1, 3));
        EXPECT_EQ(SignalsForOneSchedule(c.held, true), c.signalsRunningItsWork);
        EXPECT_EQ(SignalsForOneSchedule(c.held, false), c.signalsOtherwise);
        DestroyJobSystem();
    }
}

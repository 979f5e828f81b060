// The preload manager with recording operations: the loading thread's choice by priority,
// integration in start order, held-back activation, non-parallel operations and Stop. The
// thread really runs (this file is part of the ThreadSanitizer pass).
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/PreloadManagerTiming.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Perform records from the loading thread and the tests work on the main thread, so the journal
// needs a lock.
std::mutex gPreloadTestJournalMutex;
std::vector<std::string> gPreloadTestJournal;

void RecordPreloadTest(const std::string& line)
{
    std::lock_guard<std::mutex> lock(gPreloadTestJournalMutex);
    gPreloadTestJournal.push_back(line);
}

// Returns a copy, so a test can walk the lines while operations go on recording.
std::vector<std::string> PreloadTestJournal()
{
    std::lock_guard<std::mutex> lock(gPreloadTestJournalMutex);
    return gPreloadTestJournal;
}

// Journals its calls and gives the answers the test sets. holdPerform is atomic because the test
// clears it while the loading thread spins on it. parallel is plain though that thread reads it
// too, so it must be set before AddToQueue, whose mutex hands it over.
class RecordingOperation : public PreloadManagerOperation
{
public:
    explicit RecordingOperation(std::string name, int priority = 0) : m_Name(std::move(name)) { SetPriority(priority); }
    ~RecordingOperation() override { RecordPreloadTest("destroy " + m_Name); }

    void Perform() override
    {
        // Keeps the status at kQueued while the operation already sits in the integration queue.
        while (holdPerform.load())
            std::this_thread::yield();
        RecordPreloadTest("perform " + m_Name);
    }
    bool IntegrateTimeSliced(int budgetMs) override
    {
        lastBudget = budgetMs;
        // Slices never hold completion back, so status and activation alone decide it.
        return true;
    }
    void IntegrateMainThread() override { RecordPreloadTest("integrate " + m_Name); }
    bool GetAllowSceneActivation() override { return allowActivation; }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool GetAllowParallelExecution() const override { return parallel; }

    std::atomic<bool> holdPerform{false};
    bool allowActivation = true;
    bool mustComplete = false;
    bool parallel = true;
    // Shows which budget the latest step passed; -1 means that no step has reached the operation.
    int lastBudget = -1;

private:
    std::string m_Name;
};

// Steps frames until the condition holds or a generous deadline passes.
template<class Condition>
bool StepUntil(Condition condition)
{
    // A condition that never comes true ends as a false result the caller can assert on, not as a
    // loop without end.
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class PreloadManagerThreaded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(gPreloadTestJournalMutex);
        gPreloadTestJournal.clear();
    }
    void TearDown() override
    {
        // Goes first: Stop runs inside it and still sleeps through the timing table that the next
        // line resets.
        ReleasePreloadManager();
        ResetPreloadManagerTimingForTests();
    }
};
} // namespace

TEST(PreloadManagerBudget, FollowsTheLoadingThreadsPriority)
{
    const struct
    {
        int priority;
        int budget;
    } cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {7, 4}, {-1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPreloadIntegrationBudgetMs(static_cast<ThreadPriority>(c.priority)), c.budget) << c.priority;
}

TEST_F(PreloadManagerThreaded, PerformsByPriorityTiesToTheFirstQueuedAndIntegratesInStartOrder)
{
    // Each operation starts with one reference, the test's own. It is the one left after
    // completion, and the test drops it.
    RecordingOperation* ops[] = {new RecordingOperation("a", 0), new RecordingOperation("b", 5),
                                 new RecordingOperation("c", 5), new RecordingOperation("d", 3)};
    PreloadManager& manager = GetPreloadManager();
    EXPECT_EQ(manager.GetLoadingThread().GetName(), std::string("OrvanePreload"));
    EXPECT_EQ(manager.GetThreadPriority(), kBelowNormalPriority);
    // AddToQueue does not launch the thread; the first step of the wait does. So all four are
    // queued before the first choice is made, and the order is fixed.
    for (RecordingOperation* op : ops)
        manager.AddToQueue(op);
    EXPECT_TRUE(manager.IsLoadingOrQueued());
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    for (RecordingOperation* op : ops)
    {
        EXPECT_TRUE(op->IsDone());
        EXPECT_EQ(op->GetRefCountForTests(), 1);
        op->Release();
    }
    std::vector<std::string> performs;
    for (const std::string& line : PreloadTestJournal())
    {
        if (line.rfind("perform", 0) == 0)
            performs.push_back(line);
    }
    // b at index 1 beats a, and c does not replace it on equal priority. Then c leads a and d, d
    // leads a, and a comes last.
    EXPECT_EQ(performs, (std::vector<std::string>{"perform b", "perform c", "perform d", "perform a"}));
    EXPECT_EQ(manager.GetThreadPriority(), kBelowNormalPriority); // restored after the wait
}

TEST_F(PreloadManagerThreaded, AnOperationStillAtStatusZeroIsNeverCompleted)
{
    RecordingOperation* op = new RecordingOperation("slow");
    op->holdPerform = true;
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(op);
    // The thread moves the operation to the integration queue before Perform, so it shows up here
    // while still held.
    ASSERT_TRUE(StepUntil([&] { return manager.PeekIntegrateQueue() == op; }));
    // The step reads the status as kQueued, and kUpdatePreloadingCompleteAll overrides only
    // held-back activation, not an unfinished Perform.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(manager.UpdatePreloadingSingleStep(kUpdatePreloadingCompleteAll, 100));
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(op->lastBudget, 100); // its slices ran and said "done"
    op->holdPerform = false;
    EXPECT_TRUE(StepUntil([&] { return op->IsDone(); }));
    op->Release();
}

TEST_F(PreloadManagerThreaded, HeldBackActivationBlocksLaterOperationsUntilABlockingWait)
{
    RecordingOperation* held = new RecordingOperation("held");
    RecordingOperation* later = new RecordingOperation("later");
    held->allowActivation = false;
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(held);
    manager.AddToQueue(later);
    // held allows parallel execution, so the thread goes on to later without waiting for its
    // integration.
    ASSERT_TRUE(StepUntil([&] { return later->GetStatus() == PreloadManagerOperation::kPerformed; }));
    for (int i = 0; i < 5; ++i)
        manager.UpdatePreloading();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_TRUE(manager.IsLoadingOrQueued());

    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(later->IsDone());
    held->Release();
    later->Release();
}

TEST_F(PreloadManagerThreaded, StopForcesHeldBackActivationAndDropsOperationsNeverStarted)
{
    RecordingOperation* held = new RecordingOperation("held");
    held->allowActivation = false;
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(held);
    ASSERT_TRUE(StepUntil([&] { return held->GetStatus() == PreloadManagerOperation::kPerformed; }));
    manager.Stop();
    EXPECT_TRUE(held->IsDone());
    EXPECT_FALSE(manager.IsLoadingThreadRunning());

    // Queued after Stop: the thread is not launched again by Stop itself, and a second Stop
    // drops it without completing it, cleaning up its waiting coroutine.
    RecordingOperation* never = new RecordingOperation("never");
    // Static, so the lambda can set it without a capture and stay convertible to a plain function
    // pointer; it is reset because it outlives one run of the test.
    static bool s_CleanedUp;
    s_CleanedUp = false;
    never->SetCoroutineCallback([](Object*, void*) { RecordPreloadTest("resumed"); }, nullptr, nullptr,
                                [](void*) { s_CleanedUp = true; });
    manager.AddToQueue(never);
    EXPECT_EQ(never->GetRefCountForTests(), 2);
    // The thread has already ended and nothing awaits integration, so the loop in Stop exits on
    // its first pass and the queue is cleared.
    manager.Stop();
    EXPECT_FALSE(never->IsDone());
    EXPECT_TRUE(s_CleanedUp);
    EXPECT_EQ(never->GetRefCountForTests(), 1);
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    held->Release();
    never->Release();
    for (const std::string& line : PreloadTestJournal())
        EXPECT_NE(line, "perform never");
}

TEST_F(PreloadManagerThreaded, StopWhileTheThreadWaitsForANonParallelIntegration)
{
    RecordingOperation* sweep = new RecordingOperation("sweep");
    // After Perform the thread parks on the integration semaphore, and the held-back activation
    // keeps ordinary frames from releasing it.
    sweep->parallel = false;
    sweep->allowActivation = false;
    RecordingOperation* next = new RecordingOperation("next");
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(sweep);
    manager.AddToQueue(next);
    ASSERT_TRUE(StepUntil([&] { return sweep->GetStatus() == PreloadManagerOperation::kPerformed; }));
    for (int i = 0; i < 3; ++i)
        manager.UpdatePreloading();
    // The thread waits on the sweep's integration: it performs nothing else.
    EXPECT_EQ(next->GetStatus(), PreloadManagerOperation::kQueued);
    // Completing the sweep signals the parked thread, which then meets the quit request before it
    // can take next; next is dropped unperformed.
    manager.Stop();
    EXPECT_TRUE(sweep->IsDone());
    EXPECT_FALSE(manager.IsLoadingThreadRunning());
    sweep->Release();
    next->Release();
}

TEST_F(PreloadManagerThreaded, IsLoadingOrQueuedUntilTheLastIntegration)
{
    RecordingOperation* op = new RecordingOperation("one");
    // Held back until checked: a frame stepped while waiting could otherwise integrate it
    // straight after the thread performs it, and the performed state would never be seen.
    op->allowActivation = false;
    PreloadManager& manager = GetPreloadManager();
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    manager.AddToQueue(op);
    EXPECT_TRUE(manager.IsLoadingOrQueued());
    ASSERT_TRUE(StepUntil([&] { return op->GetStatus() == PreloadManagerOperation::kPerformed; }));
    manager.UpdatePreloading();
    EXPECT_TRUE(manager.IsLoadingOrQueued());
    op->allowActivation = true;
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    op->Release();
}

namespace
{
// fetch_add returns the value before the addition, so the clock adds the step once more: the first
// reading is 3 ms, the second 6 ms.
std::atomic<uint64_t> gPreloadFakeNanoseconds{0};
uint64_t PreloadFakeClock()
{
    // Every reading moves the clock by 3 ms.
    return gPreloadFakeNanoseconds.fetch_add(3000000) + 3000000;
}
} // namespace

TEST_F(PreloadManagerThreaded, AFrameIntegratesWithinTheBudgetOfThePriority)
{
    // The null entries keep the host's sleep and the real budget function, which is what the test
    // measures.
    SetPreloadManagerTimingForTests({&PreloadFakeClock, nullptr, nullptr});
    std::vector<RecordingOperation*> ops;
    PreloadManager& manager = GetPreloadManager();
    manager.SetThreadPriority(kNormalPriority);
    for (int i = 0; i < 8; ++i)
    {
        ops.push_back(new RecordingOperation("op" + std::to_string(i)));
        manager.AddToQueue(ops.back());
    }
    // The first operation holds the thread until every one is queued, so no frame integrates
    // before the one measured.
    ops[0]->holdPerform = true;
    // Launches the thread. The head, if there is one yet, is still at kQueued, so nothing
    // completes.
    manager.UpdatePreloading();
    ops[0]->holdPerform = false;
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    // Sleeps without stepping frames, since a step would integrate. Equal priorities run in queue
    // order, so the last one performed means all eight are.
    while (ops.back()->GetStatus() != PreloadManagerOperation::kPerformed &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(ops.back()->GetStatus(), PreloadManagerOperation::kPerformed);

    // Each clock reading costs 3 ms: the 10 ms frame of priority 2 gives its steps 10, 7, 4
    // and 1 ms, then ends.
    manager.UpdatePreloading();
    std::vector<int> budgets;
    for (RecordingOperation* op : ops)
    {
        if (op->IsDone())
            budgets.push_back(op->lastBudget);
    }
    // The readings after each completion show 3, 6, 9 and 12 ms elapsed; the last leaves -2, so
    // the fifth operation waits.
    EXPECT_EQ(budgets, (std::vector<int>{10, 7, 4, 1}));
    manager.SetThreadPriority(static_cast<ThreadPriority>(7));
    manager.UpdatePreloading();
    // Priority 7 falls to the 4 ms default, and the fifth operation, now at the head, gets all of
    // it.
    EXPECT_EQ(ops[4]->lastBudget, 4);
    manager.WaitForAllAsyncOperationsToComplete();
    for (RecordingOperation* op : ops)
        op->Release();
}

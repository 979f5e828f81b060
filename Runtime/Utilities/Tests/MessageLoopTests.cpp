#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Records its run and destruction; optionally posts a follow-up from inside Run.
class RecordingJob : public MessageLoopJob
{
public:
    RecordingJob(std::vector<int>& journal, int id, MessageLoop* postTo = nullptr)
        : m_Journal(journal), m_Id(id), m_PostTo(postTo)
    {
    }
    ~RecordingJob() override { m_Journal.push_back(-m_Id); }
    void Run() override
    {
        m_Journal.push_back(m_Id);
        if (m_PostTo != nullptr)
            m_PostTo->QueueJob(ORVANE_NEW(RecordingJob, kMemMessageLoop)(m_Journal, m_Id * 10));
    }

private:
    std::vector<int>& m_Journal;
    int m_Id;
    MessageLoop* m_PostTo;
};

TEST(MessageLoop, RunsJobsInOrderAndDestroysEachAfterItsRun)
{
    std::vector<int> journal;
    MessageLoop loop;
    loop.ExecuteQueuedJobs(); // empty: returns at once
    EXPECT_TRUE(journal.empty());

    loop.QueueJob(ORVANE_NEW(RecordingJob, kMemMessageLoop)(journal, 1));
    loop.QueueJob(ORVANE_NEW(RecordingJob, kMemMessageLoop)(journal, 2, &loop));
    loop.QueueJob(nullptr);
    loop.ExecuteQueuedJobs();
    // The job posted by job 2 runs in the same call.
    EXPECT_EQ(journal, (std::vector<int>{1, -1, 2, -2, 20, -20}));

    journal.clear();
    loop.ExecuteQueuedJobs();
    EXPECT_TRUE(journal.empty());
}

TEST(MessageLoop, PendingJobsAreDestroyedWithoutRunning)
{
    std::vector<int> journal;
    {
        MessageLoop loop;
        loop.QueueJob(ORVANE_NEW(RecordingJob, kMemMessageLoop)(journal, 5));
    }
    EXPECT_EQ(journal, (std::vector<int>{-5}));
}

TEST(MessageLoop, ExistsBetweenRuntimeInitialisationAndCleanup)
{
    const bool wasInitialized = IsRuntimeInitialized();
    RuntimeCleanup();
    EXPECT_EQ(GetMessageLoop(), nullptr);
    RuntimeInitialize();
    EXPECT_NE(GetMessageLoop(), nullptr);
    RuntimeCleanup();
    EXPECT_EQ(GetMessageLoop(), nullptr);
    if (wasInitialized)
        RuntimeInitialize();
}

class CountingJob : public MessageLoopJob
{
public:
    CountingJob(std::atomic<int>& ran, std::atomic<int>& offMain) : m_Ran(ran), m_OffMain(offMain) {}
    void Run() override
    {
        m_Ran.fetch_add(1);
        if (!Thread::CurrentThreadIsMainThread())
            m_OffMain.fetch_add(1);
    }

private:
    std::atomic<int>& m_Ran;
    std::atomic<int>& m_OffMain;
};

TEST(MessageLoopThreaded, JobsPostedFromSeveralThreadsAllRunOnTheMainThread)
{
    const int kThreads = 4;
    const int kJobsPerThread = 2000;
    std::atomic<int> ran{0};
    std::atomic<int> offMain{0};
    std::atomic<int> postersDone{0};
    MessageLoop loop;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
    {
        posters.emplace_back(
            [&]
            {
                for (int i = 0; i < kJobsPerThread; ++i)
                    loop.QueueJob(ORVANE_NEW(CountingJob, kMemMessageLoop)(ran, offMain));
                postersDone.fetch_add(1);
            });
    }
    // The main thread keeps draining while the posters run, as the player loop does.
    while (postersDone.load() < kThreads)
        loop.ExecuteQueuedJobs();
    for (std::thread& poster : posters)
        poster.join();
    loop.ExecuteQueuedJobs();

    EXPECT_EQ(ran.load(), kThreads * kJobsPerThread);
    EXPECT_EQ(offMain.load(), 0);
}
} // namespace

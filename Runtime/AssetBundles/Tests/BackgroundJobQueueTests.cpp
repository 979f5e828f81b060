#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Chain
{
    BackgroundJobQueue* queue = nullptr;
    std::atomic<int> steps{0};
    std::atomic<bool> ranOffMainThread{false};
    std::thread::id mainThread;
};

// A job that schedules its own next step from the worker, as bundle loads do.
void ChainStep(void* userData)
{
    Chain& chain = *static_cast<Chain*>(userData);
    if (std::this_thread::get_id() != chain.mainThread)
        chain.ranOffMainThread = true;
    if (chain.steps.fetch_add(1) + 1 < 3)
        chain.queue->ScheduleJob(&ChainStep, userData);
}

bool WaitFor(const std::atomic<int>& value, int wanted)
{
    return HangGuard::StepUntil([&] { return value.load() >= wanted; },
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

TEST(BackgroundJobQueueThreaded, JobsRunOnWorkersAndMayScheduleTheirNextStep)
{
    BackgroundJobQueue queue;
    EXPECT_TRUE(queue.Initialize());
    EXPECT_FALSE(queue.Initialize());
    Chain chain;
    chain.queue = &queue;
    chain.mainThread = std::this_thread::get_id();
    queue.ScheduleJob(&ChainStep, &chain);
    EXPECT_TRUE(WaitFor(chain.steps, 3));
    queue.Shutdown();
    EXPECT_EQ(chain.steps.load(), 3);
    EXPECT_TRUE(chain.ranOffMainThread.load());

    // Dropped after shutdown, without running anywhere.
    queue.ScheduleJob(&ChainStep, &chain);
    EXPECT_EQ(chain.steps.load(), 3);
}

TEST(BackgroundJobQueueThreaded, MainThreadJobsRunInOrderOncePerCall)
{
    BackgroundJobQueue queue;
    std::vector<std::string> seen;
    struct Entry
    {
        std::vector<std::string>* seen;
        const char* name;
    } first{&seen, "first"}, second{&seen, "second"};
    auto record = [](void* user)
    {
        auto* entry = static_cast<Entry*>(user);
        entry->seen->push_back(entry->name);
    };
    queue.ScheduleMainThreadJob(record, &first);
    queue.ExecuteMainThreadJobs(); // not initialised: nothing runs yet
    EXPECT_TRUE(seen.empty());
    queue.Initialize();
    queue.ScheduleMainThreadJob(record, &second);
    queue.ExecuteMainThreadJobs();
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}
} // namespace

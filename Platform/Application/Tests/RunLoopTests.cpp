/*
 * Exercises posted work, delayed work, timers, read sources and posts from other threads, each on
 * a local RunLoop. Callbacks run only inside RunOnce, Run or AcceptInput, so the tests control
 * exactly when work happens. A turn takes just the work that was queued before it, which keeps a
 * callback that posts again from holding the loop for ever.
 */
#include "Platform/Application/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

TEST(RunLoop, WorkPostedDuringATurnRunsInTheNextTurn)
{
    RunLoop loop;
    std::vector<std::string> order;
    loop.Post(
        [&]
        {
            order.push_back("a");
            loop.Post([&] { order.push_back("c"); });
            // A delay of zero still means a later turn, not a call on the spot.
            loop.PerformAfterDelay([&] { order.push_back("d"); }, 0.0);
        });
    loop.Post([&] { order.push_back("b"); });
    loop.RunOnce(0.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    loop.RunOnce(0.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(RunLoop, StopEndsRunAndLaterTurns)
{
    RunLoop loop;
    int turns = 0;
    loop.Post(
        [&]
        {
            ++turns;
            loop.Stop();
        });
    // Returns only because the callback stops the loop.
    loop.Run();
    EXPECT_EQ(turns, 1);
    // The stop lasts: a further turn is refused with false.
    EXPECT_FALSE(loop.RunOnce(0.0));
}

TEST(RunLoop, RepeatingTimerFiresUntilRemoved)
{
    RunLoop loop;
    int fired = 0;
    // Declared before the timer and captured by reference, so the callback sees the id that
    // AddTimer returns. It cannot run earlier, as it waits for a turn.
    int id = 0;
    id = loop.AddTimer(std::chrono::milliseconds(1),
                       [&]
                       {
                           if (++fired == 3)
                               loop.RemoveTimer(id);
                       });
    // The limit of 50 turns makes a timer that does not fire fail the test instead of hanging it.
    for (int i = 0; i < 50 && fired < 3; ++i)
        loop.RunOnce(0.05);
    EXPECT_EQ(fired, 3);
    // One more turn, in which a timer still in place could fire a fourth time.
    loop.RunOnce(0.01);
    EXPECT_EQ(fired, 3);
}

TEST(RunLoop, ReadableSourceRunsItsCallback)
{
    RunLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    char got = 0;
    loop.AddReadSource(fds[0], [&](int fd) { ASSERT_EQ(::read(fd, &got, 1), 1); });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop.RunOnce(1.0);
    EXPECT_EQ(got, 'x');
    // Removed before the close, because the system may give the same descriptor number to the next
    // file opened.
    loop.RemoveReadSource(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(RunLoop, AcceptInputTakesReadableSourcesOnlyAndNeverWaits)
{
    RunLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string got;
    bool posted = false;
    loop.AddReadSource(fds[0],
                       [&](int fd)
                       {
                           char c = 0;
                           ASSERT_EQ(::read(fd, &c, 1), 1);
                           got += c;
                       });
    // Queued ahead of both AcceptInput calls, so it would show if either of them ran posted work.
    loop.Post([&] { posted = true; });
    loop.AcceptInput(); // nothing readable: returns at once
    EXPECT_EQ(got, "");
    ASSERT_EQ(::write(fds[1], "t", 1), 1);
    loop.AcceptInput();
    EXPECT_EQ(got, "t");
    EXPECT_FALSE(posted); // posted work waits for the loop's own turn
    loop.RunOnce(0);
    EXPECT_TRUE(posted);
    loop.RemoveReadSource(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(RunLoop, ConcurrentPostsFromOtherThreadsAllRunInPostingOrderPerThread)
{
    RunLoop loop;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // One slot per posting thread. The posted callbacks alone touch it and inOrder, and they run
    // on the looping thread, so neither has to be atomic.
    std::vector<int> last(kThreads, -1);
    std::atomic<int> done{0};
    bool inOrder = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    loop.Post(
                        [&, t, i]
                        {
                            // Item i of a thread must find i - 1 here: item 0 finds the initial
                            // -1, while an item 6 that overtook 5 would find 4 and clear the flag.
                            inOrder = inOrder && last[t] == i - 1;
                            last[t] = i;
                            done.fetch_add(1);
                        });
                }
            });
    }
    // Turns run while the threads are still posting, so posting and running overlap.
    while (done.load() < kThreads * kPerThread)
        loop.RunOnce(0.1);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(done.load(), kThreads * kPerThread);
}

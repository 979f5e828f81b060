/*
 * Exercises the thread wrapper from start to join: quit requests, repeated runs, refused runs,
 * self-join, names, priorities and sleeping, and then the host clock. The entry functions take a
 * pointer to a small struct on the test's stack, so the thread has to end before that struct goes
 * out of scope. Atomics carry what the two sides exchange while both run, and plain fields are
 * read once the thread is done with them. Log output is captured where a refusal or an error
 * message is part of the expected behaviour.
 */
#include "Runtime/Testing/Sanitizers.h"
#include "Runtime/Threads/HostClock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sched.h>

namespace ThreadTests
{
namespace
{
// Spins until quit is requested, counting its polls.
struct QuitPoller
{
    // Must be set before Run, since the entry function dereferences it at once.
    Thread* thread = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> sawQuit{false};
};

void* PollUntilQuit(void* data)
{
    QuitPoller* poller = static_cast<QuitPoller*>(data);
    poller->started = true;
    while (!poller->thread->IsQuitSignaled())
        sched_yield();
    poller->sawQuit = true;
    return nullptr;
}

// Returns once released, without looking at the quit flag.
struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<bool> finished{false};
    Thread* thread = nullptr;
    // Needs no atomic: it is written before the thread ends and read after the join.
    bool quitSeenAtExit = false;
};

void* WaitForGate(void* data)
{
    Gate* gate = static_cast<Gate*>(data);
    while (!gate->open)
        sched_yield();
    gate->quitSeenAtExit = gate->thread->IsQuitSignaled();
    gate->finished = true;
    return nullptr;
}

void* ReadOwnName(void* data)
{
    char* out = static_cast<char*>(data);
    // On Linux a thread name takes at most 16 bytes with its terminator, so the caller's buffer
    // must hold that many.
    pthread_getname_np(pthread_self(), out, 16);
    return nullptr;
}

void* RecordThreadID(void* data)
{
    *static_cast<Thread::ThreadID*>(data) = Thread::GetCurrentThreadID();
    return nullptr;
}

struct SelfJoiner
{
    Thread* thread;
    // Kept so that the test can still join the system thread after the wrapper has dropped its
    // handle. It is written before done is set, which makes it visible to the test.
    pthread_t self;
    std::atomic<bool> done{false};
};

void* JoinSelf(void* data)
{
    SelfJoiner* joiner = static_cast<SelfJoiner*>(data);
    joiner->self = pthread_self();
    joiner->thread->WaitForExit(false);
    joiner->done = true;
    return nullptr;
}

void* DoNothing(void*)
{
    return nullptr;
}
} // namespace

TEST(Thread, WaitForExitWithoutSignalWaitsForTheEntryToReturnWithoutRequestingQuit)
{
    Thread thread;
    Gate gate;
    gate.thread = &thread;
    ASSERT_TRUE(thread.Run(WaitForGate, &gate));
    EXPECT_TRUE(thread.IsRunning());

    Thread opener;
    ASSERT_TRUE(opener.Run(
        [](void* data) -> void*
        {
            // The delay lets the wait below begin while the gate is still shut. A wait that
            // returned early would then find finished still false.
            Thread::Sleep(0.02);
            static_cast<Gate*>(data)->open = true;
            return nullptr;
        },
        &gate));

    thread.WaitForExit(false);
    EXPECT_TRUE(gate.finished);
    EXPECT_FALSE(gate.quitSeenAtExit);
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
    opener.WaitForExit(false);
}

TEST(Thread, WaitForExitWithSignalRequestsQuitFirst)
{
    Thread thread;
    QuitPoller poller;
    poller.thread = &thread;
    ASSERT_TRUE(thread.Run(PollUntilQuit, &poller));
    thread.WaitForExit(true); // would hang if quit were not requested
    EXPECT_TRUE(poller.sawQuit);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, SignalQuitIsSeenByTheRunningThread)
{
    Thread thread;
    QuitPoller poller;
    poller.thread = &thread;
    ASSERT_TRUE(thread.Run(PollUntilQuit, &poller));
    thread.SignalQuit();
    thread.WaitForExit(false);
    EXPECT_TRUE(poller.sawQuit);
}

TEST(Thread, WaitForExitOnANeverStartedThreadReturnsAtOnce)
{
    CapturedLog log;
    Thread thread;
    thread.WaitForExit(true);
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(log.Text(), "");
}

TEST(Thread, ThreadClearsRunningItselfAndCanBeRunAgainAfterJoin)
{
    Thread thread;
    Thread::ThreadID first{}, second{};
    ASSERT_TRUE(thread.Run(RecordThreadID, &first));
    // No join has happened yet, so this loop ends only if the thread clears the running flag by
    // itself.
    while (thread.IsRunning())
        sched_yield();
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsQuitSignaled() && thread.IsRunning());

    // Run clears the quit request of the previous run.
    ASSERT_TRUE(thread.Run(RecordThreadID, &second));
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(false);
    // The two ids are compared with the current thread and not with each other, because the system
    // may reuse an id once its thread has been joined.
    EXPECT_FALSE(pthread_equal(first, Thread::GetCurrentThreadID()));
    EXPECT_FALSE(pthread_equal(second, Thread::GetCurrentThreadID()));
}

TEST(Thread, RunOnAThreadThatIsStillAttachedIsRefused)
{
    Thread thread;
    QuitPoller poller;
    poller.thread = &thread;
    ASSERT_TRUE(thread.Run(PollUntilQuit, &poller));
    {
        CapturedLog log;
        EXPECT_FALSE(thread.Run(DoNothing, nullptr));
        EXPECT_TRUE(log.Contains("already running"));
    }
    thread.WaitForExit(true);
    EXPECT_TRUE(poller.sawQuit);
}

TEST(Thread, DestroyingARunningThreadJoinsIt)
{
    // Declared outside the block so that it outlives the thread, which writes to it until the
    // destructor has joined it. The poller stops only on a quit request, so the destructor has to
    // make one or the test would hang.
    QuitPoller poller;
    {
        Thread thread;
        poller.thread = &thread;
        ASSERT_TRUE(thread.Run(PollUntilQuit, &poller));
        while (!poller.started)
            sched_yield();
    }
    EXPECT_TRUE(poller.sawQuit);
}

TEST(Thread, SelfJoinLogsBothErrorsAndReturns)
{
#if ORVANE_UNDER_TSAN
    // ThreadSanitizer takes the refused self-join for the join itself and then neither lets
    // the owner reap the thread nor forgives leaving it: it cannot model this case.
    GTEST_SKIP() << "self-join is not modelled by ThreadSanitizer";
#endif
    CapturedLog log;
    Thread thread;
    thread.SetName("Selfish");
    SelfJoiner joiner{&thread, {}};
    ASSERT_TRUE(thread.Run(JoinSelf, &joiner));
    // Waits on the flag and not through WaitForExit, which would compete with the self-join for
    // the same handle.
    while (!joiner.done)
        sched_yield();
    EXPECT_TRUE(log.Contains("***Thread 'Selfish' tried to join itself!***"));
    EXPECT_TRUE(log.Contains("Error joining threads: "));
    // The failed self-join cleared the handle: the owner's join returns at once.
    EXPECT_FALSE(thread.GetPlatformThread().HasHandle());
    thread.WaitForExit(false);
    pthread_join(joiner.self, nullptr); // reap the system thread so it does not linger
}

TEST(Thread, NamesAreGivenToTheSystemThreadAndShortenedTo15Characters)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Worker Thread", "Worker Thread"},
        {"123456789012345", "123456789012345"},
        {"BatchDeleteObjects", "BatchDeleteObje"},
    };
    for (const Case& c : cases)
    {
        Thread thread;
        thread.SetName(c.name);
        // GetName keeps the full text; the limit applies to the name handed to the system. The 18
        // characters of BatchDeleteObjects lose their last three there.
        EXPECT_STREQ(thread.GetName(), c.name);
        char seen[16] = {};
        ASSERT_TRUE(thread.Run(ReadOwnName, seen));
        thread.WaitForExit(false);
        EXPECT_STREQ(seen, c.expected) << c.name;
    }
}

TEST(Thread, GetCurrentThreadIDTellsTheMainThreadApart)
{
    // Relies on the test runner calling the tests on the main thread.
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    Thread thread;
    Thread::ThreadID seen{};
    ASSERT_TRUE(thread.Run(RecordThreadID, &seen));
    thread.WaitForExit(false);
    EXPECT_FALSE(pthread_equal(seen, Thread::mainThreadId));
}

TEST(Thread, PriorityLevelsMapOntoThePolicyRange)
{
    struct Case
    {
        int level;
        int creation;
        int min;
        int max;
        int expected;
    };
    // Below normal lies halfway between the minimum and the creation priority: 15 + (31 - 15) / 2
    // = 23. Low, normal and high map to the minimum, the creation priority and the maximum.
    const Case cases[] = {
        {kBelowNormalPriority, 31, 15, 47, 23},
        {kLowPriority, 31, 15, 47, 15},
        {kNormalPriority, 31, 15, 47, 31},
        {kHighPriority, 31, 15, 47, 47},
        {3, 31, 15, 47, 15},                    // no level 3: the minimum
        {-1, 31, 15, 47, 15},                   // unknown values: the minimum
        {kBelowNormalPriority, 14, 15, 47, 15}, // (14 - 15) / 2 truncates toward zero
        {kBelowNormalPriority, 0, 0, 0, 0},     // the default time-sharing policy has one level
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ThreadHelper::TargetSchedulerPriority(c.level, c.creation, c.min, c.max), c.expected)
            << "level " << c.level << " creation " << c.creation;
    }
}

TEST(Thread, SetPriorityStoresTheLevelAndAppliesItToARunningThread)
{
    Thread thread;
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
    thread.SetPriority(kBelowNormalPriority); // before Run: applied at creation
    QuitPoller poller;
    poller.thread = &thread;
    ASSERT_TRUE(thread.Run(PollUntilQuit, &poller));

    thread.SetPriority(kHighPriority);
    EXPECT_EQ(thread.GetPriority(), kHighPriority);
    int policy = 0;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(thread.GetPlatformThread().GetHandle(), &policy, &param), 0);
    // The expected value comes from the policy really in force, so the test needs no real-time
    // privileges: under Linux's default policy both limits are 0, and so is the result.
    EXPECT_EQ(param.sched_priority,
              ThreadHelper::TargetSchedulerPriority(kHighPriority, thread.GetPlatformThread().GetCreationPriority(),
                                                    sched_get_priority_min(policy), sched_get_priority_max(policy)));
    thread.WaitForExit(true);
}

TEST(Thread, SleepDurationHasMicrosecondResolution)
{
    struct Case
    {
        double seconds;
        bool sleeps;
        long long whole;
        long nanoseconds;
    };
    // Fractions are cut to whole microseconds: 0.0000015 s is 1500 ns and yields 1000. Zero still
    // counts as a sleep, whereas a negative value or NaN does not.
    const Case cases[] = {
        {2.5, true, 2, 500000000}, {0.0000015, true, 0, 1000}, {0.0, true, 0, 0},
        {1.0, true, 1, 0},         {-0.5, false, 0, 0},        {std::numeric_limits<double>::quiet_NaN(), false, 0, 0},
        {1e12, true, INT_MAX, 0}, // beyond the int range: clamped, never undefined
    };
    for (const Case& c : cases)
    {
        // The start value -7 matches no expected result, so it shows that both outputs are written
        // even when the function returns false.
        long long whole = -7;
        long ns = -7;
        EXPECT_EQ(ThreadHelper::SleepDuration(c.seconds, whole, ns), c.sleeps) << c.seconds;
        EXPECT_EQ(whole, c.whole) << c.seconds;
        EXPECT_EQ(ns, c.nanoseconds) << c.seconds;
    }
}

TEST(Thread, SleepWaitsAboutThatLongAndANegativeDurationReturnsAtOnce)
{
    const uint64_t start = GetHostClockTicks();
    Thread::Sleep(0.01);
    const uint64_t slept = TimeToNanoseconds(GetHostClockTicks() - start);
    // Only a lower bound is checked, because a busy machine may wake the thread much later.
    EXPECT_GE(slept, 10000000u);

    const uint64_t before = GetHostClockTicks();
    Thread::Sleep(-5.0);
    // One second is far below the five that a sleep with the sign dropped would take, yet leaves
    // room for a slow machine.
    EXPECT_LT(TimeToNanoseconds(GetHostClockTicks() - before), 1000000000u);
}

TEST(HostClock, TicksConvertToNanosecondsAndNeverGoBack)
{
    EXPECT_EQ(TimeToNanoseconds(0), 0u);
    EXPECT_EQ(TimeToNanoseconds(123456789), 123456789u); // the monotonic clock counts nanoseconds
    // A conversion has run by now, so the flag has to be set.
    EXPECT_TRUE(g_ProfileTimeInited.load());
    const uint64_t a = GetHostClockTicks();
    const uint64_t b = GetHostClockTicks();
    EXPECT_LE(a, b);
}
} // namespace ThreadTests

// What a thread asks of the thread layer without a Thread object: whether it is the main thread,
// and to sleep. The allocators stand on these alone, so they live apart from the thread object,
// whose start-up also prepares the crash capture of the platform layer.
#include "Runtime/Threads/Thread.h"

#include <climits>
#include <ctime>

Thread::ThreadID Thread::mainThreadId = Thread::ThreadID();

namespace
{
// The thread that makes the program's static objects is its main thread. It is known before every
// other static constructor runs, whatever library that sits in: one that allocates starts the
// memory manager, which gives the main thread its own allocators only when it knows it is on it.
struct MainThreadAtStart
{
    MainThreadAtStart() { Thread::mainThreadId = pthread_self(); }
};
#if defined(__GNUC__) || defined(__clang__)
const MainThreadAtStart g_MainThreadAtStart __attribute__((init_priority(101)));
#else
const MainThreadAtStart g_MainThreadAtStart;
#endif
} // namespace

void Thread::Sleep(double seconds)
{
    ThreadHelper::Sleep(seconds);
}

bool ThreadHelper::SleepDuration(double seconds, long long& wholeSeconds, long& nanoseconds)
{
    wholeSeconds = 0;
    nanoseconds = 0;
    if (!(seconds >= 0.0))
        return false; // negative or NaN: nothing to wait for

    // Durations beyond the int range would overflow the truncations below.
    if (seconds >= static_cast<double>(INT_MAX))
    {
        wholeSeconds = INT_MAX;
        return true;
    }
    const float f = static_cast<float>(seconds);
    int whole = f >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(f);
    long ns = static_cast<long>(static_cast<int>((seconds - whole) * 1000000.0)) * 1000;
    // The float rounding of a large duration can overshoot it by up to a second or so.
    while (ns < 0 && whole > 0)
    {
        --whole;
        ns += 1000000000L;
    }
    if (ns < 0)
        ns = 0;
    if (ns >= 1000000000L)
        ns = 999999000L;
    wholeSeconds = whole;
    nanoseconds = ns;
    return true;
}

void ThreadHelper::Sleep(double seconds)
{
    long long whole = 0;
    long ns = 0;
    if (!SleepDuration(seconds, whole, ns))
        return;
    timespec request;
    request.tv_sec = static_cast<time_t>(whole);
    request.tv_nsec = ns;
    nanosleep(&request, nullptr); // an interrupted sleep is not resumed
}

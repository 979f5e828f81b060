/*
 * Reads CLOCK_MONOTONIC as one 64-bit count of nanoseconds and scales tick counts by a timebase
 * that the first conversion stores as 1/1.
 */
#include "Runtime/Threads/HostClock.h"

#include <ctime>

std::atomic<bool> g_ProfileTimeInited{false};

namespace
{
// Two threads making their first call at once both store the same values.
std::atomic<uint64_t> s_TimebaseNumerator{0};
std::atomic<uint64_t> s_TimebaseDenominator{1};
} // namespace

uint64_t GetHostClockTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t TimeToNanoseconds(uint64_t ticks)
{
    if (!g_ProfileTimeInited.load(std::memory_order_acquire))
    {
        // CLOCK_MONOTONIC counts nanoseconds.
        s_TimebaseNumerator.store(1, std::memory_order_relaxed);
        s_TimebaseDenominator.store(1, std::memory_order_relaxed);
        // The release store pairs with the acquire load above: a thread that reads true also sees
        // both timebase values, so their own accesses can stay relaxed.
        g_ProfileTimeInited.store(true, std::memory_order_release);
    }
    return ticks * s_TimebaseNumerator.load(std::memory_order_relaxed) /
           s_TimebaseDenominator.load(std::memory_order_relaxed);
}

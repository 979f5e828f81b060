/*
 * Reads the clock in whole milliseconds, from a test's hook if one is set: 2 s and 3999999 ns on
 * the system clock give 2003.
 */
#include "Platform/Transport/GetTime.h"

#include <atomic>
#include <ctime>

namespace PeerKit
{
namespace
{
std::atomic<ClockHook> s_ClockHook{nullptr};
}

Time GetTime()
{
    if (ClockHook hook = s_ClockHook.load(std::memory_order_acquire))
        return hook();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Time>(now.tv_sec) * 1000u + static_cast<Time>(now.tv_nsec) / 1000000u;
}

void SetClockHookForTests(ClockHook hook)
{
    s_ClockHook.store(hook, std::memory_order_release);
}

} // namespace PeerKit

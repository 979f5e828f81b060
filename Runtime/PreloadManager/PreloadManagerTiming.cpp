/*
 * Keeps the clock, sleep and budget functions in one mutable table; the setter swaps entries and
 * the reset copies the constant host table back.
 */
#include "Runtime/PreloadManager/PreloadManagerTiming.h"

#include "Runtime/Threads/HostClock.h"

namespace
{
uint64_t PreloadHostClockNanoseconds()
{
    return TimeToNanoseconds(GetHostClockTicks());
}

constexpr PreloadManagerTiming kHostPreloadTiming = {&PreloadHostClockNanoseconds, &Thread::Sleep,
                                                     &GetPreloadIntegrationBudgetMs};
PreloadManagerTiming s_PreloadTiming = kHostPreloadTiming;
} // namespace

int GetPreloadIntegrationBudgetMs(ThreadPriority priority)
{
    // Switching on the integer lets values outside the enumeration reach the default, which also
    // serves 1 and 3.
    switch (static_cast<int>(priority))
    {
    case 0:
        return 2;
    case 2:
        return 10;
    case 4:
        return 50;
    default:
        return 4;
    }
}

const PreloadManagerTiming& GetPreloadManagerTiming()
{
    return s_PreloadTiming;
}

void SetPreloadManagerTimingForTests(const PreloadManagerTiming& timing)
{
    // A null entry goes back to the host's function, not to one installed by an earlier call.
    s_PreloadTiming.clockNanoseconds =
        timing.clockNanoseconds != nullptr ? timing.clockNanoseconds : kHostPreloadTiming.clockNanoseconds;
    s_PreloadTiming.sleep = timing.sleep != nullptr ? timing.sleep : kHostPreloadTiming.sleep;
    s_PreloadTiming.budgetMs = timing.budgetMs != nullptr ? timing.budgetMs : kHostPreloadTiming.budgetMs;
}

void ResetPreloadManagerTimingForTests()
{
    s_PreloadTiming = kHostPreloadTiming;
}

#pragma once
// The one seam through which the loading code reads the clock, sleeps and chooses its
// per-frame integration budget. Tests install their own clock and budget.
#include "Runtime/Threads/Thread.h"

#include <cstdint>

struct PreloadManagerTiming
{
    // Nanoseconds of a monotonic clock.
    uint64_t (*clockNanoseconds)();
    void (*sleep)(double seconds);
    // Milliseconds of integration per frame for the loading thread's priority.
    int (*budgetMs)(ThreadPriority priority);
};

// 2, 4, 10, 4 and 50 ms for the priorities 0 to 4; 4 ms for any other value.
int GetPreloadIntegrationBudgetMs(ThreadPriority priority);

const PreloadManagerTiming& GetPreloadManagerTiming();
// Tests only: entries left null keep the host's.
void SetPreloadManagerTimingForTests(const PreloadManagerTiming& timing);
void ResetPreloadManagerTimingForTests();

// Whole milliseconds since a clock reading, truncated.
inline int PreloadElapsedMs(uint64_t startNanoseconds)
{
    return static_cast<int>((GetPreloadManagerTiming().clockNanoseconds() - startNanoseconds) / 1000000u);
}

#pragma once
// The host's monotonic clock, in ticks, and their conversion to nanoseconds. Timed waits and
// per-frame budgets measure with it. Here a tick is one nanosecond of CLOCK_MONOTONIC, so the
// timebase is 1/1; code still converts through TimeToNanoseconds so it does not depend on that.
#include <atomic>
#include <cstdint>

// Ticks of the monotonic clock since an arbitrary start.
uint64_t GetHostClockTicks();
// ticks * numerator / denominator in unsigned 64-bit arithmetic (the product keeps its low
// 64 bits). Reads the timebase on first use.
uint64_t TimeToNanoseconds(uint64_t ticks);

// Whether the timebase was read.
extern std::atomic<bool> g_ProfileTimeInited;

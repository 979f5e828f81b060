#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include "Runtime/Threads/HostClock.h"

namespace
{
// Taken during static initialisation, which is as close to process start as code can get.
const uint64_t s_ProcessStartTicks = GetHostClockTicks();

double MonotonicSecondsSinceStartup()
{
    return static_cast<double>(TimeToNanoseconds(GetHostClockTicks() - s_ProcessStartTicks)) * 1e-9;
}

TimeSinceStartupSource s_TimeSinceStartupSource = &MonotonicSecondsSinceStartup;
} // namespace

double GetTimeSinceStartup()
{
    return s_TimeSinceStartupSource();
}

void SetTimeSinceStartupSource(TimeSinceStartupSource source)
{
    s_TimeSinceStartupSource = source != nullptr ? source : &MonotonicSecondsSinceStartup;
}

bool IsTimeSinceStartupSourceReplaced()
{
    return s_TimeSinceStartupSource != &MonotonicSecondsSinceStartup;
}

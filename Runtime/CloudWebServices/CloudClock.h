#pragma once
// The clocks of the cloud services: seconds since start-up (the engine's clock, which tests
// drive by hand) for retry delays and session timers, and seconds since 1970 for session ids
// and archive expiry, replaceable for tests.
#include <cstdint>

namespace CloudClock
{
using WallClockSource = int64_t (*)();

double TimeSinceStartup();
int64_t SecondsSince1970();
// Null restores the system clock.
void SetWallClockSourceForTests(WallClockSource source);
} // namespace CloudClock

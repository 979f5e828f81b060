#pragma once
// The kit's clock: monotonic milliseconds, shared by timestamps, resends and time-outs. Tests
// replace it with a clock of their own so that time-outs happen when the test says, not when
// the machine gets round to them.
#include <cstdint>

namespace PeerKit
{
using Time = uint64_t;

Time GetTime();

// nullptr restores the system's monotonic clock.
using ClockHook = Time (*)();
void SetClockHookForTests(ClockHook hook);

} // namespace PeerKit

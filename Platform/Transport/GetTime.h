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

// Runs the pending socket and timer work of every live peer once, then sleeps. The kit has no
// thread of its own, so a caller that stops receiving still keeps its connections alive here.
// (Defined with the peers.)
void RakSleep(unsigned int milliseconds);

} // namespace PeerKit

#pragma once
// Seconds since the process started, from the host's monotonic clock. The source can be
// replaced, so that tests drive the engine's clocks by hand.
using TimeSinceStartupSource = double (*)();

double GetTimeSinceStartup();
// Null restores the monotonic clock.
void SetTimeSinceStartupSource(TimeSinceStartupSource source);
// Whether a source other than the monotonic clock is in use (a test's clock).
bool IsTimeSinceStartupSourceReplaced();

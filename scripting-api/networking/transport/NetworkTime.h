#pragma once
// The two clocks of the library: real time since start-up (the channel buffers' flushes; tests
// replace its source) and the script time of the frame (Time::time; 0 before the engine's time
// manager exists, as in a tool without one; tests may replace its source too).
namespace OrvaneEngine::Networking
{
float NetworkRealTime();
float NetworkScriptTime();
// Tests only: the script time from the source (none restores Time::time).
void SetNetworkScriptTimeForTests(float (*source)());
} // namespace OrvaneEngine::Networking

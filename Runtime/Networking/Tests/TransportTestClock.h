#pragma once
// The transport tests' clock: the engine's time since start-up, set by hand in milliseconds.
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

namespace TransportTestClock
{
inline double s_NowMs = 0;

inline double Read()
{
    return s_NowMs / 1000.0;
}

struct Scope
{
    explicit Scope(double startMs = 100000)
    {
        s_NowMs = startMs;
        SetTimeSinceStartupSource(&Read);
    }
    ~Scope() { SetTimeSinceStartupSource(nullptr); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};
} // namespace TransportTestClock

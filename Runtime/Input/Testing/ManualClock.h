#pragma once
// Test helper: while alive, the engine's time since start-up is whatever the test sets.
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

class ManualClock
{
public:
    explicit ManualClock(double start = 100.0)
    {
        s_Now = start;
        SetTimeSinceStartupSource(&Now);
    }
    ~ManualClock() { SetTimeSinceStartupSource(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(double seconds) { s_Now = seconds; }
    void Advance(double seconds) { s_Now += seconds; }
    double Get() const { return s_Now; }

private:
    static double Now() { return s_Now; }
    static inline double s_Now = 0.0;
};

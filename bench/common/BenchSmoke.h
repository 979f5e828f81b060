#pragma once
// scripts/bench-smoke.sh runs every row once under the sanitizers to see that it runs, not to
// measure it, and says so with ORVANE_BENCH_SMOKE=1. A row whose set-up dwarfs its measured work
// (a crowd walked for 30 frames, a thousand players added) builds a small world of the same kind
// then, so the smoke pass still runs every code path of the row in a fraction of the time. A
// measured run never sets it and keeps the sizes the figures are quoted for.
#include <cstdlib>
#include <cstring>

namespace BenchSmoke
{
inline bool IsSmokeRun()
{
    static const bool smoke = []
    {
        const char* value = std::getenv("ORVANE_BENCH_SMOKE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return smoke;
}

// measured in a measured run, smoke in a smoke run.
inline int Size(int measured, int smoke)
{
    return IsSmokeRun() ? smoke : measured;
}
} // namespace BenchSmoke

#pragma once
// The start of a 2D physics benchmark program of its own: the module's classes (and a
// program's extra ones) register and the 2D world with its settings comes up before any row.
#include "Runtime/Physics2D/Testing/Physics2DWorldStart.h"

#include <benchmark/benchmark.h>

// before runs once the world is up, before the first row (the script classes, say).
inline int RunPhysics2DBenchmarks(int argc, char** argv, void (*extraClasses)() = nullptr, void (*before)() = nullptr)
{
    StartPhysics2DWorld(extraClasses).AwakeFromLoad(kDefaultAwakeFromLoad);
    if (before != nullptr)
        before();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// The start of a 2D physics benchmark program of its own: the module's classes (and a
// program's extra ones) register and the 2D world with its settings comes up before any row.
#include "Runtime/Physics2D/Testing/Physics2DWorldStart.h"

#include <benchmark/benchmark.h>

inline int RunPhysics2DBenchmarks(int argc, char** argv, void (*extraClasses)() = nullptr)
{
    StartPhysics2DWorld(extraClasses).AwakeFromLoad(kDefaultAwakeFromLoad);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

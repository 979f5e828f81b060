#pragma once
// The start of a 3D physics benchmark program of its own: the physics world (object model,
// time and physics managers, the kit) comes up before any row, since the kit holds one
// foundation per process and every row shares it.
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"

#include <benchmark/benchmark.h>

// extraRegistration: classes of other modules the rows' objects carry (StartPhysicsWorld);
// before runs once the world is up, before the first row (the script classes, say).
inline int RunPhysicsBenchmarks(int argc, char** argv, void (*before)() = nullptr,
                                void (*extraRegistration)() = nullptr)
{
    StartPhysicsWorld(extraRegistration);
    if (before != nullptr)
        before();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

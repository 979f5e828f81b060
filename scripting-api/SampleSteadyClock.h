#pragma once
// SampleSteadyClock: a small game script that makes every frame advance the game's clock by the
// same amount (1/30 s), whatever the frame really took. A scene whose picture after N frames
// depends on simulated time (bodies falling and settling) then shows the same picture on a fast
// and on a slow machine.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleSteadyClock : OrvaneEngine::MonoBehaviour
{
    static constexpr int kFramesPerSecond = 30;

    void Awake();
};

// The class "Samples.SampleSteadyClock" in the given assembly image, with Awake.
MonoClass* RegisterSampleSteadyClock(MonoImage* image);
} // namespace Samples

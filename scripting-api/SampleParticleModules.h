#pragma once
// SampleParticleModules: a small game script that fixes the particle-modules sample's frame. At
// its start it fast-forwards every particle system below its object to the same time from a
// restart and leaves each paused, so what shows does not depend on how fast frames come: a
// particle half way through its life, a sheet animation's frame, particles at rest on a
// collision plane, and the ring a dead particle's sub-emitter left.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleParticleModules : OrvaneEngine::MonoBehaviour
{
    void Start();
};

// The class "Samples.SampleParticleModules" in the given assembly image, with Start.
MonoClass* RegisterSampleParticleModules(MonoImage* image);
} // namespace Samples

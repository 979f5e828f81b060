#pragma once
// SampleParticleScript: a small game script that drives the script-particles sample's particle
// system through its script face and module structs alone. At its start it sets the main
// settings (orange, half a unit, two-second lives, no gravity), a cone shape, a burst of 50 at
// the cycle's start and a size-over-lifetime curve, runs the system from its start to a fixed
// moment and pauses it, so the picture does not depend on how fast frames come; and it plays a
// short tone it computes itself through the object's audio source.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleParticleScript : OrvaneEngine::MonoBehaviour
{
    // The burst, the cone's half angle and the moment the system is held at.
    static constexpr int kBurstCount = 50;
    static constexpr float kConeHalfAngleDegrees = 20.0f;
    static constexpr float kHeldAtSeconds = 0.6f;

    void Start();
};

// The class "Samples.SampleParticleScript" in the given assembly image, with Start.
MonoClass* RegisterSampleParticleScript(MonoImage* image);
} // namespace Samples

#pragma once
// SampleParticlePair: a small game script that hands its object's particle system two still
// particles, as a script setting particles would: a near yellow one stored first and a larger
// far blue one behind it. The renderer's distance sort draws the far one first, so the yellow
// one shows in front; unsorted, the blue one (drawn last) would cover it.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleParticlePair : OrvaneEngine::MonoBehaviour
{
    void Start();
};

// The class "Samples.SampleParticlePair" in the given assembly image, with Start.
MonoClass* RegisterSampleParticlePair(MonoImage* image);
} // namespace Samples

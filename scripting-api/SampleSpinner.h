#pragma once
// SampleSpinner: a small game script showing the two ways a behaviour runs over time. Its
// Update turns the object about the world's up axis at a steady rate, scaled by the frame's
// delta time; its Start is a coroutine that pulses every half second, counting each pulse
// and flipping the object's scale between one and the pulse scale.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"

namespace Samples
{
struct SampleSpinner : OrvaneEngine::MonoBehaviour
{
    static constexpr float kDegreesPerSecond = 90.0f;
    static constexpr float kPulseSeconds = 0.5f;
    static constexpr float kPulseScale = 1.25f;

    void Update();
    System::Collections::EnumeratorRoutine Start();

    int m_Pulses = 0;
};

// The class "Samples.SampleSpinner" in the given assembly image, with Update and Start.
MonoClass* RegisterSampleSpinner(MonoImage* image);
} // namespace Samples

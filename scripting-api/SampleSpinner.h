#pragma once
// SampleSpinner: a small game script showing the two ways a behaviour runs over time. Its
// Update turns the object about the world's up axis at a steady rate, scaled by the frame's
// delta time; its Start is a coroutine that pulses every half second, counting each pulse
// and flipping the object's scale between one and the pulse scale. When the application quits
// it logs how far it has turned, so a run of the app shows that both have been running.
// It also counts the app's runs in the preferences ("SampleSpinner: run <n>" at its start), and
// quits the app itself after the number of pulses the preference "SampleSpinner quit after
// pulses" names, when that is above 0.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"

namespace Samples
{
struct SampleSpinner : OrvaneEngine::MonoBehaviour
{
    static constexpr float kDegreesPerSecond = 90.0f;
    static constexpr float kPulseSeconds = 0.5f;
    static constexpr float kPulseScale = 1.25f;
    static constexpr const char* kRunsKey = "SampleSpinner runs";
    static constexpr const char* kQuitAfterPulsesKey = "SampleSpinner quit after pulses";

    void Update();
    System::Collections::EnumeratorRoutine Start();
    // "SampleSpinner: <updates> updates, <pulses> pulses, turned to <degrees> degrees"
    void OnApplicationQuit();

    int m_Updates = 0;
    int m_Pulses = 0;
};

// The class "Samples.SampleSpinner" in the given assembly image, with Update and Start.
MonoClass* RegisterSampleSpinner(MonoImage* image);
} // namespace Samples

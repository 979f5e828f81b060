#pragma once
// SampleAnimatorTrigger: a small game script on an object with an animator. At Awake it fixes
// the frame rate the game clock captures at (30 frames a second), so frame N shows game time
// N / 30 on any machine; in its tenth Update it sets the animator's "Wave" trigger and logs
// "SampleAnimatorTrigger: Wave at frame 10". The script's Animator class does not yet carry the
// parameter setters, so the trigger goes to the engine's animator component of the object.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleAnimatorTrigger : OrvaneEngine::MonoBehaviour
{
    static constexpr int kCaptureFramerate = 30;
    static constexpr int kTriggerFrame = 10;

    void Awake();
    void Update();

    int m_Updates = 0;
};

// The class "Samples.SampleAnimatorTrigger" (Awake, Update) in the given assembly image.
MonoClass* RegisterSampleAnimatorTrigger(MonoImage* image);
} // namespace Samples

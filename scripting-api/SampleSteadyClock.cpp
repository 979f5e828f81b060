/*
 * Fixes the time step once, as the script awakes, and has no per-frame work.
 */
#include "scripting-api/SampleSteadyClock.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Time.h"

namespace Samples
{
void SampleSteadyClock::Awake()
{
    // Time is global, so this affects every script in the game, not just this object; another
    // script setting the rate later replaces the value.
    OrvaneEngine::Time::set_captureFramerate(kFramesPerSecond);
}

MonoClass* RegisterSampleSteadyClock(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleSteadyClock")
        .Parent(monoBehaviour)
        .CppType<SampleSteadyClock>()
        .Method<&SampleSteadyClock::Awake>("Awake");
}
} // namespace Samples

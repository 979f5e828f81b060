/*
 * Turns and pulses an object while counting both activities for a closing log line. Update and the
 * Start coroutine work side by side on the same transform, one setting rotation and the other
 * scale, so neither disturbs the other. OnApplicationQuit reads the counters they leave behind.
 */
#include "scripting-api/SampleSpinner.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Application.h"
#include "scripting-api/Debug.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"

#include <cstdio>
#include <string>

namespace Samples
{
void SampleSpinner::Update()
{
    ++m_Updates;
    const OrvaneEngine::TransformRef transform(OrvaneEngine::MonoBehaviourRef(this).get_transform());
    // Scaling by the frame time keeps the speed independent of frame rate: a frame of 1/30 s turns
    // the object 3 degrees.
    transform.Rotate(OrvaneEngine::Vector3::get_up(), kDegreesPerSecond * OrvaneEngine::Time::get_deltaTime(),
                     OrvaneEngine::Space::World);
}

System::Collections::EnumeratorRoutine SampleSpinner::Start()
{
    // The runs are counted in the preferences, so a run shows whether the last one's values
    // were written when it ended.
    const int run = OrvaneEngine::PlayerPrefs::GetInt(kRunsKey, 0) + 1;
    OrvaneEngine::PlayerPrefs::SetInt(kRunsKey, run);
    OrvaneEngine::Debug::Log("SampleSpinner: run " + std::to_string(run));
    // Read once, before the loop, so a later change to the preference does not affect this run.
    // The default 0 means no automatic quit.
    const int quitAfterPulses = OrvaneEngine::PlayerPrefs::GetInt(kQuitAfterPulsesKey, 0);
    // The loop has no exit of its own; each co_yield hands control back to the engine until the
    // wait is over.
    for (;;)
    {
        co_yield OrvaneEngine::WaitForSeconds(kPulseSeconds);
        ++m_Pulses;
        // Equality makes the request once. The rest of this pulse still runs after it.
        if (quitAfterPulses > 0 && m_Pulses == quitAfterPulses)
            OrvaneEngine::Application::Quit();
        const OrvaneEngine::TransformRef transform(OrvaneEngine::MonoBehaviourRef(this).get_transform());
        // Odd pulses enlarge and even ones restore: pulse 1 sets 1.25, pulse 2 sets 1.
        const float scale = m_Pulses % 2 == 1 ? kPulseScale : 1.0f;
        transform.set_localScale(OrvaneEngine::Vector3(scale, scale, scale));
    }
}

void SampleSpinner::OnApplicationQuit()
{
    const OrvaneEngine::TransformRef transform(OrvaneEngine::MonoBehaviourRef(this).get_transform());
    char line[128];
    // The angle is the present orientation, in which whole turns vanish: 450 degrees of turning
    // from zero reads as 90.
    std::snprintf(line, sizeof(line), "SampleSpinner: %d updates, %d pulses, turned to %.1f degrees", m_Updates,
                  m_Pulses, static_cast<double>(transform.get_eulerAngles().y));
    OrvaneEngine::Debug::Log(std::string(line));
}

MonoClass* RegisterSampleSpinner(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleSpinner")
        .Parent(monoBehaviour)
        .CppType<SampleSpinner>()
        .Method<&SampleSpinner::Update>("Update")
        .Method<&SampleSpinner::Start>("Start")
        .Method<&SampleSpinner::OnApplicationQuit>("OnApplicationQuit");
}
} // namespace Samples

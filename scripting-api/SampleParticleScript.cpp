/*
 * Configures the object's particle system, runs it to a fixed moment and freezes it there, then
 * plays a generated tone if the object has an audio source. The order matters: the system is
 * stopped and emptied first, every setting is made next, and only then does Simulate run, because
 * start values are given to particles as they are emitted. The sound comes last and does not
 * affect the picture.
 */
#include "scripting-api/SampleParticleScript.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Particles/MinMaxValues.h"
#include "scripting-api/Particles/ParticleModules.h"
#include "scripting-api/Particles/ParticleSystem.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Samples
{
namespace
{
constexpr int kToneFrequency = 44100;
// A quarter of a second: 11025 samples. At 660 Hz that is exactly 165 whole waves, so the tone
// ends where a wave would begin again, near zero, and does not click. Another pitch or length may
// lose this.
constexpr int kToneSamples = kToneFrequency / 4;
constexpr float kToneHz = 660.0f;
constexpr float kParticleSpeed = 1.0f;
constexpr int kConeVolumeShape = 8;
constexpr float kConeLength = 4.5f;
// A fixed seed, so each run scatters the particles the same way and the held picture can be
// compared.
constexpr uint32_t kRandomSeed = 3;
} // namespace

void SampleParticleScript::Start()
{
    Transform* own = OrvaneEngine::UI::TransformOf(this);
    if (own == nullptr)
        return;
    Orvane::GameObject& go = own->GetGameObject();
    const OrvaneEngine::ParticleSystem system =
        OrvaneEngine::ParticleSystem::From(go.QueryComponent<::ParticleSystem>());
    // One check for both cases: the object has no particle system, so From was given null, or the
    // face has no wrapper. Nothing has been changed yet.
    if (system.GetWrapper() == nullptr)
        return;
    // The system may already be playing with its stored settings. Particles from that time would
    // otherwise mix with the new ones.
    system.Stop();
    system.Clear();
    system.set_loop(false);
    system.set_startColor(OrvaneEngine::Color(1.0f, 0.55f, 0.1f, 1.0f));
    system.set_startSize(0.3f);
    system.set_startLifetime(2.0f);
    system.set_gravityModifier(0.0f);
    // The cap equals the burst, so all 50 fit. A larger kBurstCount raises both together, but it
    // must still fit the int16_t the burst takes.
    system.set_maxParticles(kBurstCount);

    system.set_startSpeed(kParticleSpeed);
    system.set_randomSeed(kRandomSeed);

    // The cone, its axis the object's up: particles start anywhere inside its first units, so
    // it is full from near its tip to its rim, and fly on along their own directions.
    const OrvaneEngine::ParticleSystem::ShapeModule shape = system.get_shape();
    shape.set_enabled(true);
    shape.set_shapeType(kConeVolumeShape);
    shape.set_angle(kConeHalfAngleDegrees);
    shape.set_radius(0.05f);
    shape.set_length(kConeLength);
    shape.set_randomDirection(false);

    // No steady emission: one burst of all the particles at the cycle's start.
    const OrvaneEngine::ParticleSystem::EmissionModule emission = system.get_emission();
    emission.set_enabled(true);
    emission.set_rate(OrvaneEngine::MinMaxCurve(0.0f));
    const ScriptRef<MonoArray> bursts = OrvaneEngine::Burst::NewArray(1);
    // The array is made with one slot, which has to be filled before SetBursts is given the array.
    OrvaneEngine::BurstElements(bursts.Get())[0] = OrvaneEngine::Burst(0.0f, static_cast<int16_t>(kBurstCount));
    emission.SetBursts(bursts.Get());

    // The particles grow over their lives.
    const OrvaneEngine::ParticleSystem::SizeOverLifetimeModule size = system.get_sizeOverLifetime();
    size.set_enabled(true);
    // A factor on the start size, from 1 at birth to 1.6 at death. At the held moment a particle
    // is 0.6 of 2 seconds old, 0.3 of its life, so the factor is 1.18 and the size about 0.354.
    size.set_size(OrvaneEngine::MinMaxCurve(1.0f, OrvaneEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.6f)));

    // The held moment must stay below the start lifetime of 2 seconds, or the burst would be gone
    // by then. At speed 1 each particle has flown about 0.6 units.
    system.Simulate(kHeldAtSeconds, true, true);
    system.Pause();

    // A quarter second of a tone, made here and played once.
    if (::AudioSource* native = go.QueryComponent<::AudioSource>())
    {
        // One channel, so the sample count is also the clip's length in frames. The data is set
        // before the clip is played.
        const ScriptRef<OrvaneEngine::AudioClip> clip =
            OrvaneEngine::AudioClip::Create(std::string("burst"), kToneSamples, 1, kToneFrequency, false);
        std::vector<float> samples(kToneSamples);
        for (int i = 0; i < kToneSamples; ++i)
            samples[static_cast<size_t>(i)] =
                0.5f * std::sin(6.2831853f * kToneHz * static_cast<float>(i) / static_cast<float>(kToneFrequency));
        clip->SetData(samples.data(), kToneSamples, 0);
        OrvaneEngine::FaceOf<OrvaneEngine::AudioSource>(native).PlayOneShot(clip.Get());
    }
}

MonoClass* RegisterSampleParticleScript(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleParticleScript")
        .Parent(monoBehaviour)
        .CppType<SampleParticleScript>()
        .Method<&SampleParticleScript::Start>("Start");
}
} // namespace Samples

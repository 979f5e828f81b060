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
#include "scripting-api/Particles/ParticleSystem.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cmath>
#include <vector>

namespace Samples
{
namespace
{
constexpr int kToneFrequency = 44100;
constexpr int kToneSamples = kToneFrequency / 4;
constexpr float kToneHz = 660.0f;
constexpr float kParticleSpeed = 5.0f;
} // namespace

void SampleParticleScript::Start()
{
    Transform* own = OrvaneEngine::UI::TransformOf(this);
    if (own == nullptr)
        return;
    Orvane::GameObject& go = own->GetGameObject();
    const OrvaneEngine::ParticleSystem system =
        OrvaneEngine::ParticleSystem::From(go.QueryComponent<::ParticleSystem>());
    if (system.GetWrapper() == nullptr)
        return;
    system.Stop();
    system.Clear();
    system.set_loop(false);
    system.set_startColor(OrvaneEngine::Color(1.0f, 0.55f, 0.1f, 1.0f));
    system.set_startSize(0.5f);
    system.set_startLifetime(2.0f);
    system.set_gravityModifier(0.0f);
    system.set_maxParticles(kBurstCount);

    // The burst: every particle from the object's origin, its direction on rings around the
    // cone's axis (up), the outer ring at the cone's half angle.
    OrvaneEngine::EmitParams params;
    params.set_startColor(OrvaneEngine::Color32(255, 140, 26, 255));
    params.set_startSize(0.5f);
    params.set_startLifetime(2.0f);
    params.set_position(OrvaneEngine::Vector3(0, 0, 0));
    const float halfAngle = kConeHalfAngleDegrees * 0.017453292f;
    for (int i = 0; i < kBurstCount; ++i)
    {
        const float ring = static_cast<float>(i % 5 + 1) / 5.0f;
        const float around = static_cast<float>(i) * 2.3999632f; // the golden angle spreads them
        const float tilt = halfAngle * ring;
        // Speeds from 40 % to all of the fastest fill the cone from its tip up.
        const float speed = kParticleSpeed * (0.4f + 0.6f * static_cast<float>(i * 7 % 10) / 9.0f);
        params.set_velocity(OrvaneEngine::Vector3(std::sin(tilt) * std::cos(around) * speed, std::cos(tilt) * speed,
                                                  std::sin(tilt) * std::sin(around) * speed));
        params.set_randomSeed(static_cast<uint32_t>(i + 1));
        system.Emit(params, 1);
    }
    system.Simulate(kHeldAtSeconds, true, false);
    system.Pause();

    // A quarter second of a tone, made here and played once.
    if (::AudioSource* native = go.QueryComponent<::AudioSource>())
    {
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

#include "scripting-api/SampleParticleModules.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <vector>

namespace Samples
{
namespace
{
// Where every system of the sample is shown: one second after its start.
constexpr float kSampleModulesTime = 1.0f;
// Long enough a step for a system fed by another to take in what it was given.
constexpr float kSampleModulesSettle = 0.001f;
} // namespace

void SampleParticleModules::Start()
{
    Transform* own = OrvaneEngine::UI::TransformOf(this);
    if (own == nullptr)
        return;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < own->GetChildrenCount(); ++i)
        if (ParticleSystem* system = own->GetChild(i).GetGameObject().QueryComponent<ParticleSystem>())
            systems.push_back(system);
    // A system that is another's sub-emitter restarts empty; its parent then fills it.
    for (ParticleSystem* system : systems)
        system->Simulate(kSampleModulesTime, true);
    // What a parent handed to a sub-emitter waits in that system's staging buffer until it
    // steps once; a step this short moves nothing that shows.
    for (ParticleSystem* system : systems)
        if (system->GetState().playing || system->GetStagingParticles().array_size() != 0)
            system->Simulate(kSampleModulesSettle, false);
    for (ParticleSystem* system : systems)
        system->Pause();
}

MonoClass* RegisterSampleParticleModules(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleParticleModules")
        .Parent(monoBehaviour)
        .CppType<SampleParticleModules>()
        .Method<&SampleParticleModules::Start>("Start");
}
} // namespace Samples

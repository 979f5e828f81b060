/*
 * Puts two hand-made particles straight into the particle system on the script's own object,
 * bypassing emission. BlankRecord supplies complete records, Start changes only what differs, and
 * the pair goes in after the frame's particle jobs have finished. The system's state is then
 * flagged, so that later steps work from the stored particles.
 */
#include "scripting-api/SampleParticlePair.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "scripting-api/UI/ScriptComponents.h"


namespace Samples
{
namespace
{
// Every field set: the record is copied whole into the streams.
ParticleSystemParticle BlankRecord()
{
    ParticleSystemParticle r;
    r.position = r.velocity = r.animatedVelocity = r.initialVelocity = r.angularVelocity = Vector3f(0, 0, 0);
    r.axisOfRotation = Vector3f(0, 1, 0);
    r.rotation = Vector3f(0, 0, 0);
    r.size = 1.0f;
    r.color = ColorRGBA32(255, 255, 255, 255);
    r.randomSeed = 0;
    // Both lifetimes are equal, so a record starts with its whole life ahead. Whoever changes one
    // must change the other, as Start does.
    r.lifetime = r.startLifetime = 1.0f;
    r.emitAccumulator[0] = r.emitAccumulator[1] = 0.0f;
    return r;
}
} // namespace

void SampleParticlePair::Start()
{
    Transform* own = OrvaneEngine::UI::TransformOf(this);
    // Asks only this object, not its children. A missing transform and a missing system end the
    // same way, with nothing added.
    ParticleSystem* system = own != nullptr ? own->GetGameObject().QueryComponent<ParticleSystem>() : nullptr;
    if (system == nullptr)
        return;
    // The jobs of this frame may still be stepping the particles.
    ParticleSystem::SyncJobs();
    ParticleSystemParticle pair[2] = {BlankRecord(), BlankRecord()};
    // The centres lie 0.3 apart in x and 0.2 in y, while the half sizes are 0.4 and 0.65, so the
    // two overlap when seen along z. Without the overlap the drawing order would not show.
    pair[0].position = Vector3f(0.15f, -0.1f, -1.0f);
    pair[0].size = 0.8f;
    pair[0].color = ColorRGBA32(255, 230, 0, 255);
    pair[1].position = Vector3f(-0.15f, 0.1f, 1.0f);
    pair[1].size = 1.3f;
    pair[1].color = ColorRGBA32(30, 60, 255, 255);
    for (ParticleSystemParticle& p : pair)
    {
        // Long enough that neither dies while the sample is being watched; the blank record's one
        // second would not be.
        p.lifetime = p.startLifetime = 1000.0f;
        p.randomSeed = 1;
    }
    system->GetParticles().AddParticles(pair, 2, Vector3f(0.0f, 0.0f, 0.0f));
    // Particles from outside are not what the settings would emit: the steps keep them.
    system->GetState().invalidateProcedural = true;
}

MonoClass* RegisterSampleParticlePair(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleParticlePair")
        .Parent(monoBehaviour)
        .CppType<SampleParticlePair>()
        .Method<&SampleParticlePair::Start>("Start");
}
} // namespace Samples

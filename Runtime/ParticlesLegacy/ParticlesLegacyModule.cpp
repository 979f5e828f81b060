// The legacy particle module: its classes, the per-frame update phase and the update that
// follows every scene load.
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Hands the module manager its four start-up and shut-down callbacks, hooks the emitters' update
// into the player loop and the after-load callbacks, and keeps one lazily filled table of script
// classes. The table has a fill and a clear function that are set up as a pair the first time the
// getter runs.
ParticlesLegacyScriptingClasses s_ScriptingClasses;

void FillParticlesLegacyScriptingClasses()
{
    s_ScriptingClasses.particle = OptionalType("OrvaneEngine.dll", "OrvaneEngine", "Particle");
}

void ClearParticlesLegacyScriptingClasses()
{
    s_ScriptingClasses = ParticlesLegacyScriptingClasses();
}

void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext&)
{
    RegisterParticlesLegacyClasses();
}

void RegisterModuleICalls_ParticlesLegacy() {}

void InitializeModule_ParticlesLegacy()
{
    gPlayerLoopCallbacks.ParticlesLegacyUpdateAllParticleSystems = &ParticleEmitter::UpdateAllParticleSystems;
    CallbackArray& afterLoad = GlobalCallbacks::Get().cleanupAfterLoad;
    // The check keeps a repeated initialization from adding the update twice, which would run it
    // twice after one load. The player loop slot above is a plain assignment and needs no such
    // check.
    if (!afterLoad.IsRegistered(&ParticleEmitter::UpdateAllParticleSystems))
        afterLoad.Register(&ParticleEmitter::UpdateAllParticleSystems);
}

void CleanupModule_ParticlesLegacy() {}
} // namespace

void RegisterParticlesLegacyClasses()
{
    // ParticleEmitter comes last, after the ellipsoid and mesh emitters; the header documents this
    // order, so keep it.
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_ParticleRenderer();
    RegisterClass_WorldParticleCollider();
    RegisterClass_MeshParticleEmitter();
    RegisterClass_ParticleEmitter();
}

ParticlesLegacyScriptingClasses& GetParticlesLegacyScriptingClasses()
{
    if (!AreModuleScriptingClassesSetUp(&FillParticlesLegacyScriptingClasses, &ClearParticlesLegacyScriptingClasses))
    {
        SetupModuleScriptingClasses(&FillParticlesLegacyScriptingClasses, &ClearParticlesLegacyScriptingClasses);
        // Filling directly after the set-up gives the first caller a filled table. The getter
        // returns a reference to shared state, so a copied class pointer can outlive the clear
        // function's reset to null.
        FillParticlesLegacyScriptingClasses();
    }
    return s_ScriptingClasses;
}

void RegisterModule_ParticlesLegacy()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_ParticlesLegacy, &RegisterModuleICalls_ParticlesLegacy,
                                        &InitializeModule_ParticlesLegacy, &CleanupModule_ParticlesLegacy);
}

// The particle module's registration with the engine and its interface for the core.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// The core reaches particles through the IParticleSystem pointer, so this object holds no data and
// forwards to the particle system class.
class ParticlesModule : public IParticleSystem
{
public:
    void SyncJobs() override { ParticleSystem::SyncJobs(); }
};

void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext&)
{
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

// Empty, yet RegisterModule takes a callback in this position.
void RegisterModuleICalls_ParticleSystem() {}

void InitializeModule_ParticleSystem()
{
    // The memory label must match the one given to ORVANE_DELETE in the clean-up.
    SetIParticleSystem(ORVANE_NEW(ParticlesModule, kMemParticles)());
}

void CleanupModule_ParticleSystem()
{
    auto* module = static_cast<ParticlesModule*>(GetIParticleSystem());
    // Cleared before the delete, so the getter cannot hand out a pointer to a freed object.
    SetIParticleSystem(nullptr);
    // Null when initialisation has not run or the clean-up already has.
    if (module != nullptr)
        ORVANE_DELETE(module, kMemParticles);
}
} // namespace

void RegisterModule_ParticleSystem()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_ParticleSystem, &RegisterModuleICalls_ParticleSystem,
                                        &InitializeModule_ParticleSystem, &CleanupModule_ParticleSystem);
}

/*
 * Hands the module manager four functions for the physics module: one registers its classes, one
 * its script calls, and two start and stop the physics module itself.
 */
#include "Runtime/Dynamics/DynamicsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Modules/ModuleManager.h"

namespace
{
void RegisterModuleClasses_Physics(ClassRegistrationContext&)
{
    RegisterDynamicsClasses();
}

// Empty, but the manager is still given a function for this slot.
void RegisterModuleICalls_Physics() {}
void InitializeModule_Physics()
{
    InitializePhysicsModule();
}
void CleanupModule_Physics()
{
    CleanupPhysicsModule();
}
} // namespace

void RegisterModule_Physics()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Physics, &RegisterModuleICalls_Physics,
                                        &InitializeModule_Physics, &CleanupModule_Physics);
}

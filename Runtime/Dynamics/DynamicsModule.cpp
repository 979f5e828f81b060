#include "Runtime/Dynamics/DynamicsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Modules/ModuleManager.h"

namespace
{
void RegisterModuleClasses_Dynamics(ClassRegistrationContext&)
{
    RegisterDynamicsClasses();
}

void RegisterModuleICalls_Dynamics() {}
void InitializeModule_Dynamics()
{
    InitializePhysicsModule();
}
void CleanupModule_Dynamics()
{
    CleanupPhysicsModule();
}
} // namespace

void RegisterModule_Dynamics()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Dynamics, &RegisterModuleICalls_Dynamics,
                                        &InitializeModule_Dynamics, &CleanupModule_Dynamics);
}

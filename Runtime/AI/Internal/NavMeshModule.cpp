/*
 * Hands the module manager four callbacks for navigation, of which only the class registration
 * does any work. The manager of the navigation mesh is not set up here: it is created and
 * destroyed by the class callbacks that RegisterClass_NavMeshSettings installs, so the initialize
 * and cleanup callbacks stay empty.
 */
#include "Runtime/AI/Internal/NavMeshModule.h"

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/Modules/ModuleManager.h"

namespace
{
// The module's classes in their registration order.
void RegisterModuleClasses_AI(ClassRegistrationContext&)
{
    RegisterClass_NavMeshAreas();
    RegisterClass_NavMeshData();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshSettings();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObstacle();
}

void RegisterModuleICalls_AI() {}
void InitializeModule_AI() {}
void CleanupModule_AI() {}
} // namespace

void RegisterModule_AI()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_AI, &RegisterModuleICalls_AI, &InitializeModule_AI,
                                        &CleanupModule_AI);
}

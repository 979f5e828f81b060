#include "Runtime/AI/Internal/NavMeshModule.h"

#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/Modules/ModuleManager.h"

namespace
{
// The module's classes in their registration order; the agent, link and obstacle components
// join between them as they land.
void RegisterModuleClasses_AI(ClassRegistrationContext&)
{
    RegisterClass_NavMeshAreas();
    RegisterClass_NavMeshData();
    RegisterClass_NavMeshSettings();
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

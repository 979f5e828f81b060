#include "Runtime/Modules/ModuleManager.h"

#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Created by the first Get, destroyed at run-time clean-up.
RuntimeStatic<ModuleManager> s_ModuleManager(kMemManager, 16, "", "ModuleManager",
                                             RuntimeStatic<ModuleManager>::kInitializeOnFirstUse, 0);
} // namespace

ModuleManager& ModuleManager::Get()
{
    if (!s_ModuleManager.IsInitialized())
        s_ModuleManager.Initialize();
    return *s_ModuleManager;
}

void ModuleManager::ResetForTests()
{
    // A test that set the modules up without cleaning them up must not leave their
    // interfaces and callbacks installed for the next one.
    if (s_ModuleManager.IsInitialized() && s_ModuleManager->m_SetUp)
        s_ModuleManager->InvokeCleanupAllModules();
    s_ModuleManager.Destroy();
}

void ModuleManager::Load()
{
    if (m_Loaded)
        return;
    // Set first: a module that asks for the manager while loading must not load again.
    m_Loaded = true;
    RegisterStaticallyLinkedModules();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    m_ModulesLoaded.Invoke(*this);
}

void ModuleManager::InvokeSetup()
{
    Load();
    m_InitializeModule.Invoke();
    m_SetUp = true;
}

void ModuleManager::InvokeRegisterClasses(ClassRegistrationContext& context)
{
    m_RegisterClasses.Invoke(context);
}

void ModuleManager::InvokeCleanupAllModules()
{
    m_CleanupModule.Invoke();
    m_SetUp = false;
}

void ModuleManager::RegisterModule(RegisterClassesCallback registerClasses, void (*registerICalls)(),
                                   void (*initialize)(), void (*cleanup)())
{
    if (registerClasses != nullptr)
        m_RegisterClasses.Register(registerClasses);
    if (registerICalls != nullptr)
        m_RegisterICalls.Register(registerICalls);
    if (initialize != nullptr)
        m_InitializeModule.Register(initialize);
    if (cleanup != nullptr)
        m_CleanupModule.Register(cleanup);
}

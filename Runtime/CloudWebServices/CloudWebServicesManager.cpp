#include "Runtime/CloudWebServices/CloudWebServicesManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>

namespace
{
void CloudWebServicesUpdate()
{
    if (CloudWebServicesManager* manager = CloudWebServicesManager::GetIfExists())
        manager->PlayerLoopHandler();
}

void OnExitPlayModeStatic()
{
    if (CloudWebServicesManager* manager = CloudWebServicesManager::GetIfExists())
        manager->CloseServicesOnExit();
}

void RegisterModuleClasses_CloudWebServices(ClassRegistrationContext&)
{
    RegisterClass_CloudWebServicesManager();
}
} // namespace

CloudWebServicesManager::CloudWebServicesManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (!callbacks.exitPlayMode.IsRegistered(&OnExitPlayModeStatic))
        callbacks.exitPlayMode.Register(&OnExitPlayModeStatic);
    if (!callbacks.didReloadMonoDomain.IsRegistered(&OnExitPlayModeStatic))
        callbacks.didReloadMonoDomain.Register(&OnExitPlayModeStatic);
    gPlayerLoopCallbacks.CloudWebServicesUpdate = &CloudWebServicesUpdate;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    ThreadedCleanup();
}

CloudWebServicesManager* CloudWebServicesManager::GetIfExists()
{
    return dynamic_object_cast<CloudWebServicesManager>(
        GetManagerPtrFromContext(ManagerContext::kCloudWebServicesManager));
}

CloudServiceHandler* CloudWebServicesManager::GetCloudService(int type)
{
    if (type != CloudServiceHandler::kAnalytics && type != CloudServiceHandler::kEditorAnalytics)
        return nullptr;
    auto found = m_Handlers.find(type);
    if (found != m_Handlers.end())
        return found->second;
    auto* handler = new CloudServiceHandler();
    m_Handlers[type] = handler;
    handler->SetServiceInfo(type);
    return handler;
}

void CloudWebServicesManager::RemoveCloudServiceHandler(CloudServiceHandler* handler)
{
    auto found = m_Handlers.find(handler->GetServiceType());
    if (found != m_Handlers.end() && found->second == handler)
        m_Handlers.erase(found);
    UnregisterPlayerLoopHandler(handler);
}

void CloudWebServicesManager::RegisterPlayerLoopHandler(CloudServiceHandler* handler)
{
    if (std::find(m_PlayerLoopHandlers.begin(), m_PlayerLoopHandlers.end(), handler) == m_PlayerLoopHandlers.end())
        m_PlayerLoopHandlers.push_back(handler);
}

void CloudWebServicesManager::UnregisterPlayerLoopHandler(CloudServiceHandler* handler)
{
    m_PlayerLoopHandlers.erase(std::remove(m_PlayerLoopHandlers.begin(), m_PlayerLoopHandlers.end(), handler),
                               m_PlayerLoopHandlers.end());
}

void CloudWebServicesManager::PlayerLoopHandler()
{
    // A copy: a handler may leave the list, or close, while it runs.
    const std::vector<CloudServiceHandler*> handlers = m_PlayerLoopHandlers;
    for (CloudServiceHandler* handler : handlers)
        if (handler->PlayerLoopHandler())
            UnregisterPlayerLoopHandler(handler);
}

void CloudWebServicesManager::CloseServicesOnExit()
{
    const std::map<int, CloudServiceHandler*> handlers = m_Handlers;
    for (const auto& [type, handler] : handlers)
        if (type != CloudServiceHandler::kEditorAnalytics)
            handler->CloseService();
}

void CloudWebServicesManager::ThreadedCleanup()
{
    if (m_CleanedUp)
        return;
    m_CleanedUp = true;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.exitPlayMode.Unregister(&OnExitPlayModeStatic);
    callbacks.didReloadMonoDomain.Unregister(&OnExitPlayModeStatic);
    if (gPlayerLoopCallbacks.CloudWebServicesUpdate == &CloudWebServicesUpdate)
        gPlayerLoopCallbacks.CloudWebServicesUpdate = nullptr;
    const std::map<int, CloudServiceHandler*> handlers = m_Handlers;
    m_Handlers.clear();
    m_PlayerLoopHandlers.clear();
    for (const auto& [type, handler] : handlers)
    {
        handler->CloseService();
        handler->Release();
    }
}

ORVANE_IMPLEMENT_OBJECT(CloudWebServicesManager, false)

void RegisterModule_CloudWebServices()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_CloudWebServices, nullptr, nullptr, nullptr);
}

void RegisterClass_CloudWebServicesManager()
{
    RegisterInitializeClassCallback(CloudWebServicesManager::kClassID, &CloudWebServicesManager::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

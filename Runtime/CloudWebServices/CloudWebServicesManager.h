#pragma once
// CloudWebServicesManager: the global manager that owns one handler per cloud service type
// and gives each a frame (callback slot 34, after the uploads, before the web requests).
// Leaving play mode or reloading the scripting domain closes the analytics service.
#include "Runtime/BaseClasses/GameManager.h"

#include <map>
#include <vector>

class CloudServiceHandler;

class CloudWebServicesManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(CloudWebServicesManager, GlobalGameManager, 301, "CloudWebServicesManager")
public:
    CloudWebServicesManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CloudWebServicesManager() override;

    // The manager in the context, or null when it is not loaded.
    static CloudWebServicesManager* GetIfExists();

    // Null for types without a service.
    CloudServiceHandler* GetCloudService(int type);
    void RemoveCloudServiceHandler(CloudServiceHandler* handler);
    void RegisterPlayerLoopHandler(CloudServiceHandler* handler);
    void UnregisterPlayerLoopHandler(CloudServiceHandler* handler);
    void PlayerLoopHandler();
    // Closes every service except the editor's.
    void CloseServicesOnExit();
    void ThreadedCleanup();

private:
    std::map<int, CloudServiceHandler*> m_Handlers;
    std::vector<CloudServiceHandler*> m_PlayerLoopHandlers;
    bool m_CleanedUp = false;
};

void RegisterClass_CloudWebServicesManager();
void RegisterModule_CloudWebServices();

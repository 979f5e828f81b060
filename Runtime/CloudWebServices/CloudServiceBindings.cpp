#include "Runtime/CloudWebServices/CloudServiceBindings.h"

#include "Runtime/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace CloudServiceBindings
{
namespace
{
CloudServiceHandler& Handler(CloudServiceObject& self)
{
    if (self.m_Handler == nullptr)
        Scripting::RaiseNullException("CloudServiceHandler has already been destroyed");
    return *self.m_Handler;
}

void RequireNotNull(const void* value, const char* message)
{
    if (value == nullptr)
        Scripting::RaiseNullException("%s", message);
}
} // namespace

void InternalCreate(CloudServiceObject& self, int type)
{
    CloudWebServicesManager* manager = CloudWebServicesManager::GetIfExists();
    CloudServiceHandler* handler = manager != nullptr ? manager->GetCloudService(type) : nullptr;
    if (handler == nullptr)
    {
        DebugStringToFile("Unable to initialize CloudServiceHandler", 0, "", __LINE__, 17);
        return;
    }
    handler->Retain();
    self.m_Handler = handler;
}

void InternalDestroy(CloudServiceObject& self)
{
    if (self.m_Handler != nullptr)
        self.m_Handler->Release();
    self.m_Handler = nullptr;
}

bool Initialize(CloudServiceObject& self, const char* projectId)
{
    CloudServiceHandler& handler = Handler(self);
    RequireNotNull(projectId, "ProjectId is null");
    return handler.Initialize(projectId);
}

bool StartEventHandler(CloudServiceObject& self, const char* sessionInfo, int maxEvents, int timeoutSeconds)
{
    CloudServiceHandler& handler = Handler(self);
    RequireNotNull(sessionInfo, "sessionInfo is null");
    return handler.StartEventHandler(sessionInfo, maxEvents, timeoutSeconds);
}

bool PauseEventHandler(CloudServiceObject& self, bool flush)
{
    return Handler(self).PauseEventHandler(flush);
}

bool StopEventHandler(CloudServiceObject& self)
{
    return Handler(self).StopEventHandler();
}

bool InternalStartEventDispatcher(CloudServiceObject& self, const CloudServiceConfig* config,
                                  const std::vector<std::string>& headers)
{
    CloudServiceHandler& handler = Handler(self);
    RequireNotNull(config, "serviceConfig is null");
    return handler.StartEventDispatcher(*config, headers);
}

bool PauseEventDispatcher(CloudServiceObject& self)
{
    return Handler(self).PauseEventDispatcher();
}

bool StopEventDispatcher(CloudServiceObject& self)
{
    return Handler(self).StopEventDispatcher();
}

void ResetNetworkRetryIndex(CloudServiceObject& self)
{
    Handler(self).ResetNetworkRetryIndex();
}

bool QueueEvent(CloudServiceObject& self, const char* eventData, int flags)
{
    CloudServiceHandler& handler = Handler(self);
    RequireNotNull(eventData, "eventData is null");
    auto* event = new CloudEventInfo(eventData, flags);
    const bool queued = handler.QueueEvent(event);
    event->Release();
    return queued;
}

bool InternalSaveFileFromServer(CloudServiceObject& self, const char* fileName, const char* url,
                                const std::vector<std::string>& headers, ScriptingObjectPtr callback,
                                const char* methodName)
{
    CloudServiceHandler& handler = Handler(self);
    RequireNotNull(fileName, "fileName is null");
    RequireNotNull(url, "url is null");
    return handler.SaveFileFromServer(fileName, url, headers, callback, methodName != nullptr ? methodName : "");
}

bool SaveFile(CloudServiceObject& self, const char* fileName, const char* data)
{
    CloudServiceHandler& handler = Handler(self);
    RequireNotNull(fileName, "fileName is null");
    RequireNotNull(data, "data is null");
    return handler.SaveFile(fileName, std::string(data));
}

const char* RestoreFile(CloudServiceObject& self, const char* fileName)
{
    CloudServiceHandler& handler = Handler(self);
    RequireNotNull(fileName, "fileName is null");
    static thread_local std::string s_Text;
    s_Text.clear();
    return handler.RestoreDataFile(fileName, s_Text) ? s_Text.c_str() : nullptr;
}

std::string get_serviceFolderName(CloudServiceObject& self)
{
    return Handler(self).GetServiceFolder();
}
} // namespace CloudServiceBindings

#pragma once
// OrvaneEngine.Cloud.Service.CloudService: a script's handle of one of the engine's cloud
// service handlers, held until Dispose or the finaliser. Null arguments raise the
// null-argument exceptions the script API names ("ProjectId is null", ...); every call after
// the handler went raises "CloudServiceHandler has already been destroyed". A script null text
// is a null pointer here.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/CloudWebServices/CloudServiceBindings.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvaneEngine::Cloud::Service
{
class CloudServiceConfig;

class CloudService : public MonoObject
{
public:
    // A dictionary of header names and values, in its enumeration order.
    using Headers = std::vector<std::pair<std::string, std::string>>;

    explicit CloudService(int serviceType);
    ~CloudService() override;
    void Dispose();

    bool Initialize(const char* projectId);
    bool StartEventHandler(const char* sessionInfo, int maxNumberOfEventInQueue, int maxEventTimeoutInSec);
    bool PauseEventHandler(bool flushEvents);
    bool StopEventHandler();
    bool StartEventDispatcher(const CloudServiceConfig* serviceConfig, const Headers* headers);
    bool PauseEventDispatcher();
    bool StopEventDispatcher();
    void ResetNetworkRetryIndex();
    bool QueueEvent(const char* eventData, int flags);
    // A null method name is the empty one.
    bool SaveFileFromServer(const char* fileName, const char* url, const Headers* headers, MonoObject* stateObject,
                            const char* methodName);
    bool SaveFile(const char* fileName, const char* data);
    // None when the file cannot be restored.
    std::optional<std::string> RestoreFile(const char* fileName);
    std::string get_serviceFolderName();

    // Null gives null; else key and value of each entry at 2i and 2i + 1.
    static std::optional<std::vector<std::string>> FlattenedHeadersFrom(const Headers* headers);

private:
    CloudServiceObject m_Handle;
};
} // namespace OrvaneEngine::Cloud::Service

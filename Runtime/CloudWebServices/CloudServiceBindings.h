#pragma once
// The native side of the script class CloudService (namespace OrvaneEngine.Cloud.Service).
// A script null arrives as a null pointer; argument checks raise the script exceptions, and
// any call on an object whose handler is gone raises a null-reference exception.
#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

class CloudServiceHandler;
struct CloudServiceConfig;

struct CloudServiceObject
{
    CloudServiceHandler* m_Handler = nullptr;
};

namespace CloudServiceBindings
{
void InternalCreate(CloudServiceObject& self, int type);
void InternalDestroy(CloudServiceObject& self);
bool Initialize(CloudServiceObject& self, const char* projectId);
bool StartEventHandler(CloudServiceObject& self, const char* sessionInfo, int maxEvents, int timeoutSeconds);
bool PauseEventHandler(CloudServiceObject& self, bool flush);
bool StopEventHandler(CloudServiceObject& self);
bool InternalStartEventDispatcher(CloudServiceObject& self, const CloudServiceConfig* config,
                                  const std::vector<std::string>& headers);
bool PauseEventDispatcher(CloudServiceObject& self);
bool StopEventDispatcher(CloudServiceObject& self);
void ResetNetworkRetryIndex(CloudServiceObject& self);
bool QueueEvent(CloudServiceObject& self, const char* eventData, int flags);
bool InternalSaveFileFromServer(CloudServiceObject& self, const char* fileName, const char* url,
                                const std::vector<std::string>& headers, ScriptingObjectPtr callback,
                                const char* methodName);
bool SaveFile(CloudServiceObject& self, const char* fileName, const char* data);
// Null when the file cannot be restored; the text lives until the next call.
const char* RestoreFile(CloudServiceObject& self, const char* fileName);
std::string get_serviceFolderName(CloudServiceObject& self);
} // namespace CloudServiceBindings

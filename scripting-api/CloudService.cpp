/*
 * Forwards a script's calls to the cloud service bindings, passing the one handle that the
 * constructor has filled in. Required pointers are checked here first, so a null argument is
 * reported before the binding sees the call. Configuration and headers are converted to native
 * form on the way in, and restored text is copied on the way out.
 */
#include "scripting-api/CloudService.h"

#include "Runtime/CloudWebServices/CloudServiceConfig.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/CloudServiceConfig.h"

namespace OrvaneEngine::Cloud::Service
{
namespace
{
// Tests for null only; an empty text passes and reaches the binding.
void RequireArgument(const void* value, const char* message)
{
    if (value == nullptr)
        Scripting::RaiseArgumentNullException(message);
}

// The bindings take a plain list, so null headers and an empty dictionary both arrive as an empty
// vector.
std::vector<std::string> NativeHeaders(const CloudService::Headers* headers)
{
    return CloudService::FlattenedHeadersFrom(headers).value_or(std::vector<std::string>());
}
} // namespace

CloudService::CloudService(int serviceType)
{
    CloudServiceBindings::InternalCreate(m_Handle, serviceType);
}

CloudService::~CloudService()
{
    CloudServiceBindings::InternalDestroy(m_Handle);
}

// Makes the same binding call as the destructor, letting a script release the handler before the
// object itself goes.
void CloudService::Dispose()
{
    CloudServiceBindings::InternalDestroy(m_Handle);
}

bool CloudService::Initialize(const char* projectId)
{
    RequireArgument(projectId, "ProjectId is null");
    return CloudServiceBindings::Initialize(m_Handle, projectId);
}

bool CloudService::StartEventHandler(const char* sessionInfo, int maxNumberOfEventInQueue, int maxEventTimeoutInSec)
{
    RequireArgument(sessionInfo, "sessionInfo is null");
    return CloudServiceBindings::StartEventHandler(m_Handle, sessionInfo, maxNumberOfEventInQueue,
                                                   maxEventTimeoutInSec);
}

bool CloudService::PauseEventHandler(bool flushEvents)
{
    return CloudServiceBindings::PauseEventHandler(m_Handle, flushEvents);
}

bool CloudService::StopEventHandler()
{
    return CloudServiceBindings::StopEventHandler(m_Handle);
}

bool CloudService::StartEventDispatcher(const CloudServiceConfig* serviceConfig, const Headers* headers)
{
    RequireArgument(serviceConfig, "serviceConfig is null");
    // The native copy is a local that lives until this call returns; later changes to the script's
    // configuration do not reach it.
    const ::CloudServiceConfig config = serviceConfig->ToNative();
    return CloudServiceBindings::InternalStartEventDispatcher(m_Handle, &config, NativeHeaders(headers));
}

bool CloudService::PauseEventDispatcher()
{
    return CloudServiceBindings::PauseEventDispatcher(m_Handle);
}

bool CloudService::StopEventDispatcher()
{
    return CloudServiceBindings::StopEventDispatcher(m_Handle);
}

void CloudService::ResetNetworkRetryIndex()
{
    CloudServiceBindings::ResetNetworkRetryIndex(m_Handle);
}

bool CloudService::QueueEvent(const char* eventData, int flags)
{
    RequireArgument(eventData, "eventData is null");
    return CloudServiceBindings::QueueEvent(m_Handle, eventData, flags);
}

bool CloudService::SaveFileFromServer(const char* fileName, const char* url, const Headers* headers,
                                      MonoObject* stateObject, const char* methodName)
{
    // Checks run in parameter order, so when both are null the exception names fileName. Headers,
    // stateObject and methodName are not checked and may be null.
    RequireArgument(fileName, "fileName is null");
    RequireArgument(url, "url is null");
    return CloudServiceBindings::InternalSaveFileFromServer(m_Handle, fileName, url, NativeHeaders(headers),
                                                            stateObject, methodName != nullptr ? methodName : "");
}

bool CloudService::SaveFile(const char* fileName, const char* data)
{
    RequireArgument(fileName, "fileName is null");
    RequireArgument(data, "data is null");
    return CloudServiceBindings::SaveFile(m_Handle, fileName, data);
}

std::optional<std::string> CloudService::RestoreFile(const char* fileName)
{
    RequireArgument(fileName, "fileName is null");
    const char* text = CloudServiceBindings::RestoreFile(m_Handle, fileName);
    // Null means the file could not be restored, while an empty file text still gives an engaged,
    // empty string.
    if (text == nullptr)
        return std::nullopt;
    // Copied so that the result does not depend on how long the binding keeps its buffer.
    return std::string(text);
}

std::string CloudService::get_serviceFolderName()
{
    return CloudServiceBindings::get_serviceFolderName(m_Handle);
}

std::optional<std::vector<std::string>> CloudService::FlattenedHeadersFrom(const Headers* headers)
{
    if (headers == nullptr)
        return std::nullopt;
    // The pairs (A, 1) and (B, 2) become A, 1, B, 2. Order and repeated names are kept, and an
    // empty dictionary gives an engaged, empty list, unlike null.
    std::vector<std::string> flattened;
    flattened.reserve(headers->size() * 2);
    for (const auto& [key, value] : *headers)
    {
        flattened.push_back(key);
        flattened.push_back(value);
    }
    return flattened;
}
} // namespace OrvaneEngine::Cloud::Service

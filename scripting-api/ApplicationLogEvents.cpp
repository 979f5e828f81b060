// Application's log events, its advertising-identifier delegates and its registration with
// the engine.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Misc/AdsIdHandler.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "scripting-api/Application.h"
#include "scripting-api/InternalCalls.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace OrvaneEngine
{
namespace
{
using HandlerList = std::vector<Application::LogCallback>;
using SharedHandlerList = std::shared_ptr<const HandlerList>;

// Swapped whole on every change, read without a lock from any thread that logs.
struct LogEvent
{
    std::atomic<SharedHandlerList> handlers;

    void Add(Application::LogCallback handler)
    {
        SharedHandlerList current = handlers.load();
        for (;;)
        {
            auto next = std::make_shared<HandlerList>(current ? *current : HandlerList());
            next->push_back(handler);
            if (handlers.compare_exchange_weak(current, std::move(next)))
                return;
        }
    }
    // A multicast removal drops the last entry of that method and target.
    void Remove(Application::LogCallback handler)
    {
        SharedHandlerList current = handlers.load();
        for (;;)
        {
            if (!current)
                return;
            auto found = std::find(current->rbegin(), current->rend(), handler);
            if (found == current->rend())
                return;
            auto next = std::make_shared<HandlerList>(*current);
            next->erase(next->begin() + (std::distance(found, current->rend()) - 1));
            SharedHandlerList replacement = next->empty() ? SharedHandlerList() : SharedHandlerList(std::move(next));
            if (handlers.compare_exchange_weak(current, std::move(replacement)))
                return;
        }
    }
    void Invoke(const std::string& condition, const std::string& stackTrace, LogType type) const
    {
        const SharedHandlerList list = handlers.load();
        if (!list)
            return;
        for (const Application::LogCallback& handler : *list)
            handler.method(handler.target, condition, stackTrace, type);
    }
    bool HasHandlers() const { return handlers.load() != nullptr; }
};

LogEvent s_MainThreadLogHandler;
LogEvent s_ThreadedLogHandler;
// Only the main thread registers.
Application::LogCallback s_RegisteredLogCallback;

// The native forwarder in the engine's list of log callbacks.
void ForwardLogMessage(const std::string& condition, const std::string& stackTrace, ::LogType type, bool isMainThread)
{
    if (GetMonoManagerPtr() == nullptr || mono_domain_get() == nullptr)
        return;
    try
    {
        Application::CallLogCallback(condition, stackTrace, static_cast<LogType>(type), isMainThread);
    }
    catch (...)
    {
        // As for any call into scripts: logged as a script exception (which the engine drops
        // here, since this thread is still inside its log entry).
        Scripting::LogException(mono_orvane_capture_exception(nullptr), 0, std::string());
    }
}

// The advertising-identifier delegate as the engine's handler calls it: by its "Invoke".
struct AdvertisingIdentifierDelegate : System::MulticastDelegate
{
    Application::AdvertisingIdentifierCallback method = nullptr;
    void* target = nullptr;
    void Invoke(MonoString* advertisingId, bool trackingEnabled, MonoString* errorMessage)
    {
        method(target, advertisingId != nullptr ? advertisingId->text : std::string(), trackingEnabled,
               errorMessage != nullptr ? errorMessage->text : std::string());
    }
};

Application::AdvertisingIdentifierCallback s_AdvertisingIdentifierCallback = nullptr;
void* s_AdvertisingIdentifierTarget = nullptr;

void CallLogCallbackBinding(MonoString* condition, MonoString* stackTrace, int type, bool invokedOnMainThread)
{
    Application::CallLogCallback(condition != nullptr ? condition->text : std::string(),
                                 stackTrace != nullptr ? stackTrace->text : std::string(), static_cast<LogType>(type),
                                 invokedOnMainThread);
}
} // namespace

void Application::add_logMessageReceived(LogCallback handler)
{
    if (handler)
        s_MainThreadLogHandler.Add(handler);
    SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceived(LogCallback handler)
{
    s_MainThreadLogHandler.Remove(handler);
}

void Application::add_logMessageReceivedThreaded(LogCallback handler)
{
    if (handler)
        s_ThreadedLogHandler.Add(handler);
    SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceivedThreaded(LogCallback handler)
{
    s_ThreadedLogHandler.Remove(handler);
}

void Application::RegisterLogCallback(LogCallback handler)
{
    RegisterLogCallback(handler, false);
}

void Application::RegisterLogCallbackThreaded(LogCallback handler)
{
    RegisterLogCallback(handler, true);
}

void Application::RegisterLogCallback(LogCallback handler, bool threaded)
{
    if (s_RegisteredLogCallback)
    {
        remove_logMessageReceived(s_RegisteredLogCallback);
        remove_logMessageReceivedThreaded(s_RegisteredLogCallback);
    }
    s_RegisteredLogCallback = handler;
    if (!handler)
        return;
    if (threaded)
        add_logMessageReceivedThreaded(handler);
    else
        add_logMessageReceived(handler);
}

void Application::SetLogCallbackDefined(bool defined)
{
    auto& callbacks = GlobalCallbacks::Get().logMessage;
    if (!defined)
    {
        callbacks.Unregister(&ForwardLogMessage);
        return;
    }
    if (!callbacks.IsRegistered(&ForwardLogMessage))
        callbacks.Register(&ForwardLogMessage);
}

void Application::CallLogCallback(const std::string& condition, const std::string& stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    if (invokedOnMainThread)
        s_MainThreadLogHandler.Invoke(condition, stackTrace, type);
    s_ThreadedLogHandler.Invoke(condition, stackTrace, type);
}

bool Application::RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback, void* target)
{
    AdsIdHandler* handler = GetAdsIdHandler();
    if (handler == nullptr || callback == nullptr)
        return false;
    auto* made = new AdvertisingIdentifierDelegate();
    made->method = callback;
    made->target = target;
    // The collector's reference keeps it until the handler holds its own handle.
    mono_orvane_object_register_new(made);
    return handler->RequestAdsIdAsync(made);
}

void Application::SetAdvertisingIdentifierCallback(AdvertisingIdentifierCallback callback, void* target)
{
    s_AdvertisingIdentifierCallback = callback;
    s_AdvertisingIdentifierTarget = target;
}

void Application::InvokeOnAdvertisingIdentifierCallback(const std::string& advertisingId, bool trackingEnabled)
{
    if (s_AdvertisingIdentifierCallback != nullptr)
        s_AdvertisingIdentifierCallback(s_AdvertisingIdentifierTarget, advertisingId, trackingEnabled, std::string());
}

void Application::ResetForTests()
{
    SetAdvertisingIdentifierCallback(nullptr, nullptr);
    s_MainThreadLogHandler.handlers.store(nullptr);
    s_ThreadedLogHandler.handlers.store(nullptr);
    s_RegisteredLogCallback = LogCallback();
    SetLogCallbackDefined(false);
}

void Application::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder application = ManagedClassBuilder::FindOrDeclare(image, "OrvaneEngine", "Application");
    application.Parent(mono_orvane_defaults().objectClass).Sealed();
    application.Method<&CallLogCallbackBinding>("CallLogCallback", METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
    if (mono_class_from_name(image, "OrvaneEngine", "AdvertisingIdentifierCallback") == nullptr)
        ManagedClassBuilder(image, "OrvaneEngine", "AdvertisingIdentifierCallback")
            .Parent(mono_orvane_defaults().objectClass)
            .NestedIn(application)
            .Sealed()
            .CppType<AdvertisingIdentifierDelegate>()
            .Method<&AdvertisingIdentifierDelegate::Invoke>("Invoke");

    const InternalCallEntry entries[] = {
        {"get_dataPath", InternalCallAddress(&get_dataPath)},
        {"get_streamingAssetsPath", InternalCallAddress(&get_streamingAssetsPath)},
        {"get_persistentDataPath", InternalCallAddress(&get_persistentDataPath)},
        {"get_temporaryCachePath", InternalCallAddress(&get_temporaryCachePath)},
        {"get_platform", InternalCallAddress(&get_platform)},
        {"get_isMobilePlatform", InternalCallAddress(&get_isMobilePlatform)},
        {"get_isEditor", InternalCallAddress(&get_isEditor)},
        {"get_isWebPlayer", InternalCallAddress(&get_isWebPlayer)},
        {"get_isConsolePlatform", InternalCallAddress(&get_isConsolePlatform)},
        {"get_isPlaying", InternalCallAddress(&get_isPlaying)},
        {"get_isBatchmode", InternalCallAddress(&get_isBatchmode)},
        {"get_isHumanControllingUs", InternalCallAddress(&get_isHumanControllingUs)},
        {"get_isRunningUnitTests", InternalCallAddress(&get_isRunningUnitTests)},
        {"get_isLoadingLevel", InternalCallAddress(&get_isLoadingLevel)},
        {"get_levelCount", InternalCallAddress(&get_levelCount)},
        {"get_streamedBytes", InternalCallAddress(&get_streamedBytes)},
        {"get_orvaneVersion", InternalCallAddress(&get_orvaneVersion)},
        {"GetBuildOrvaneVersion", InternalCallAddress(&GetBuildOrvaneVersion)},
        {"GetNumericOrvaneVersion", InternalCallAddress(&GetNumericOrvaneVersion)},
        {"get_version", InternalCallAddress(&get_version)},
        {"get_bundleIdentifier", InternalCallAddress(&get_bundleIdentifier)},
        {"get_installMode", InternalCallAddress(&get_installMode)},
        {"get_productName", InternalCallAddress(&get_productName)},
        {"get_companyName", InternalCallAddress(&get_companyName)},
        {"get_cloudProjectId", InternalCallAddress(&get_cloudProjectId)},
        {"get_absoluteURL", InternalCallAddress(&get_absoluteURL)},
        {"get_srcValue", InternalCallAddress(&get_srcValue)},
        {"get_webSecurityEnabled", InternalCallAddress(&get_webSecurityEnabled)},
        {"get_webSecurityHostUrl", InternalCallAddress(&get_webSecurityHostUrl)},
        {"get_submitAnalytics", InternalCallAddress(&get_submitAnalytics)},
        {"get_systemLanguage", InternalCallAddress(&get_systemLanguage)},
        {"get_internetReachability", InternalCallAddress(&get_internetReachability)},
        {"HasARGV", InternalCallAddress(&HasARGV)},
        {"GetValueForARGV", InternalCallAddress(&GetValueForARGV)},
        {"get_targetFrameRate", InternalCallAddress(&get_targetFrameRate)},
        {"set_targetFrameRate", InternalCallAddress(&set_targetFrameRate)},
        {"get_runInBackground", InternalCallAddress(&get_runInBackground)},
        {"set_runInBackground", InternalCallAddress(&set_runInBackground)},
        {"get_backgroundLoadingPriority", InternalCallAddress(&get_backgroundLoadingPriority)},
        {"set_backgroundLoadingPriority", InternalCallAddress(&set_backgroundLoadingPriority)},
        {"get_stackTraceLogType", InternalCallAddress(&get_stackTraceLogType)},
        {"set_stackTraceLogType", InternalCallAddress(&set_stackTraceLogType)},
        {"Quit", InternalCallAddress(&Quit)},
        {"CancelQuit", InternalCallAddress(&CancelQuit)},
        {"OpenURL", InternalCallAddress(&OpenURL)},
        {"CaptureScreenshot", InternalCallAddress(&CaptureScreenshot)},
        {"DontDestroyOnLoad", InternalCallAddress(&DontDestroyOnLoad)},
        {"ForceCrash", InternalCallAddress(&ForceCrash)},
        {"GetStreamProgressForLevel", InternalCallAddress(static_cast<float (*)(int)>(&GetStreamProgressForLevel))},
        {"GetStreamProgressForLevelByName",
         InternalCallAddress(static_cast<float (*)(const std::string&)>(&GetStreamProgressForLevel))},
        {"CanStreamedLevelBeLoaded", InternalCallAddress(static_cast<bool (*)(int)>(&CanStreamedLevelBeLoaded))},
        {"CanStreamedLevelBeLoadedByName",
         InternalCallAddress(static_cast<bool (*)(const std::string&)>(&CanStreamedLevelBeLoaded))},
        {"Internal_ExternalCall", InternalCallAddress(&Internal_ExternalCall)},
        {"SetLogCallbackDefined", InternalCallAddress(&SetLogCallbackDefined)},
        {"RequestUserAuthorization", InternalCallAddress(&RequestUserAuthorization)},
        {"HasUserAuthorization", InternalCallAddress(&HasUserAuthorization)},
        {"GetUserAuthorizationRequestMode_Internal", InternalCallAddress(&GetUserAuthorizationRequestMode)},
        {"ReplyToUserAuthorizationRequest", InternalCallAddress(&ReplyToUserAuthorizationRequest)},
    };
    RegisterInternalCalls("OrvaneEngine.Application", entries);
}
} // namespace OrvaneEngine

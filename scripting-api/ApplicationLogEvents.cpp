// Application's log events, its advertising-identifier delegates and its registration with
// the engine.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Misc/AdsIdHandler.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "scripting-api/Application.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/ScriptString.h"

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
    // Null stands for no handlers at all: Remove stores null instead of an empty list, so readers
    // need only test the pointer. A list that has been published here is never edited. Writers
    // change a private copy and then exchange the pointers.
    std::atomic<SharedHandlerList> handlers;

    // Handlers run in the order they were added, and duplicates are kept: a handler added twice
    // runs twice per entry. The caller must screen out an empty handler, because Invoke calls the
    // method pointer unchecked.
    void Add(Application::LogCallback handler)
    {
        SharedHandlerList current = handlers.load();
        for (;;)
        {
            auto next = std::make_shared<HandlerList>(current ? *current : HandlerList());
            next->push_back(handler);
            // When another thread has changed the list since it was read, the exchange fails and
            // reloads current with the newer list. The next pass then copies that one, so neither
            // thread's change is lost. The weak form may also fail for no reason, which the loop
            // absorbs.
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
            // Tested on every pass, since a failed exchange may have reloaded current as null
            // after another thread removed the last handler.
            if (!current)
                return;
            auto found = std::find(current->rbegin(), current->rend(), handler);
            if (found == current->rend())
                return;
            auto next = std::make_shared<HandlerList>(*current);
            // The reverse position is turned into an index because found points into the old list,
            // not the copy. With [A, B, A] and A to remove, found is the last element, its
            // distance to rend is 3, and index 2 is erased, leaving [A, B].
            next->erase(next->begin() + (std::distance(found, current->rend()) - 1));
            // The last removal publishes null rather than an empty list, which keeps the rule that
            // a non-null list has at least one handler.
            SharedHandlerList replacement = next->empty() ? SharedHandlerList() : SharedHandlerList(std::move(next));
            if (handlers.compare_exchange_weak(current, std::move(replacement)))
                return;
        }
    }
    void Invoke(const std::string& condition, const std::string& stackTrace, LogType type) const
    {
        // This reference keeps the list alive for the whole walk, even if a handler adds or
        // removes handlers meanwhile. Such changes show from the next entry on: a handler removed
        // during the walk may still be called for this one.
        const SharedHandlerList list = handlers.load();
        if (!list)
            return;
        for (const Application::LogCallback& handler : *list)
            handler.method(handler.target, condition, stackTrace, type);
    }
    bool HasHandlers() const { return handlers.load() != nullptr; }
};

// An entry logged on the main thread reaches both events, one from another thread only the second.
// CallLogCallback makes that choice.
LogEvent s_MainThreadLogHandler;
LogEvent s_ThreadedLogHandler;
// Only the main thread registers.
Application::LogCallback s_RegisteredLogCallback;

// The native forwarder in the engine's list of log callbacks.
void ForwardLogMessage(const std::string& condition, const std::string& stackTrace, ::LogType type, bool isMainThread)
{
    // Handlers are script code, so without a script manager or a current domain the entry is not
    // passed on.
    if (GetMonoManagerPtr() == nullptr || mono_domain_get() == nullptr)
        return;
    // The caller is the engine's own logging, so an exception from a handler is caught here
    // instead of unwinding through it.
    try
    {
        // The engine's log type and the script one are matched by number alone, so the two
        // enumerations must keep the same values.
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
    // Invoke calls this without a test; RequestAdvertisingIdentifierAsync refuses a null callback
    // before it creates a delegate.
    Application::AdvertisingIdentifierCallback method = nullptr;
    // A plain pointer that is not owned: the requester must keep the target valid until the
    // identifier has been delivered.
    void* target = nullptr;
    void Invoke(MonoString* advertisingId, bool trackingEnabled, MonoString* errorMessage)
    {
        // Script strings may be null, but the callback takes references, so null becomes an empty
        // text.
        method(target, advertisingId != nullptr ? advertisingId->text : std::string(), trackingEnabled,
               errorMessage != nullptr ? errorMessage->text : std::string());
    }
};

// One slot for the whole program, apart from the delegates made per request: setting a callback
// replaces the one before.
Application::AdvertisingIdentifierCallback s_AdvertisingIdentifierCallback = nullptr;
void* s_AdvertisingIdentifierTarget = nullptr;

// The native of Application.DontDestroyOnLoad: the object's wrapper, or null.
void Application_DontDestroyOnLoad(Object* wrapper)
{
    ObjectRefBase::DontDestroyOnLoad(ObjectRefBase(wrapper));
}

// The form bound for calls from the runtime: it unwraps the script strings, null becoming empty,
// and takes the type as its plain number.
void CallLogCallbackBinding(MonoString* condition, MonoString* stackTrace, int type, bool invokedOnMainThread)
{
    Application::CallLogCallback(condition != nullptr ? condition->text : std::string(),
                                 stackTrace != nullptr ? stackTrace->text : std::string(), static_cast<LogType>(type),
                                 invokedOnMainThread);
}
} // namespace

// The handler goes into the list before the forwarder is registered, so the first entry forwarded
// already finds it. An empty handler is not stored, yet the forwarder is still put in place.
void Application::add_logMessageReceived(LogCallback handler)
{
    if (handler)
        s_MainThreadLogHandler.Add(handler);
    SetLogCallbackDefined(true);
}

// The forwarder stays registered even when the last handler leaves; later entries then end at the
// null list in Invoke.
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
    // Which event the earlier handler joined is not recorded, so it is removed from both; removing
    // a handler that a list does not hold changes nothing. Registering A for the main thread and
    // then B as threaded leaves A in neither list and B in the threaded one.
    if (s_RegisteredLogCallback)
    {
        remove_logMessageReceived(s_RegisteredLogCallback);
        remove_logMessageReceivedThreaded(s_RegisteredLogCallback);
    }
    // Stored before the test for an empty handler, so registering an empty one simply withdraws
    // the previous handler and leaves nothing to remove next time.
    s_RegisteredLogCallback = handler;
    if (!handler)
        return;
    if (threaded)
        add_logMessageReceivedThreaded(handler);
    else
        add_logMessageReceived(handler);
}

// Turning this off stops both events but leaves the handler lists alone, so turning it on again
// resumes the same handlers.
void Application::SetLogCallbackDefined(bool defined)
{
    auto& callbacks = GlobalCallbacks::Get().logMessage;
    if (!defined)
    {
        callbacks.Unregister(&ForwardLogMessage);
        return;
    }
    // Every add call comes through here. A second registration of the forwarder would run each
    // handler twice per entry.
    if (!callbacks.IsRegistered(&ForwardLogMessage))
        callbacks.Register(&ForwardLogMessage);
}

void Application::CallLogCallback(const std::string& condition, const std::string& stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    // Main-thread handlers run first. A handler added to both events is called twice for an entry
    // logged on the main thread.
    if (invokedOnMainThread)
        s_MainThreadLogHandler.Invoke(condition, stackTrace, type);
    s_ThreadedLogHandler.Invoke(condition, stackTrace, type);
}

bool Application::RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback, void* target)
{
    AdsIdHandler* handler = GetAdsIdHandler();
    // False here means that no request was made and the callback will not be called.
    if (handler == nullptr || callback == nullptr)
        return false;
    // Each request gets its own delegate, so overlapping requests keep their own callback and
    // target. It is handed to the collector below, hence no delete.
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
    // The callback stays set after the call, so each further call from the engine reports to it
    // again, until it is replaced or set to null.
    if (s_AdvertisingIdentifierCallback != nullptr)
        s_AdvertisingIdentifierCallback(s_AdvertisingIdentifierTarget, advertisingId, trackingEnabled, std::string());
}

void Application::ResetForTests()
{
    SetAdvertisingIdentifierCallback(nullptr, nullptr);
    s_MainThreadLogHandler.handlers.store(nullptr);
    s_ThreadedLogHandler.handlers.store(nullptr);
    s_RegisteredLogCallback = LogCallback();
    // Emptying the lists does not take the forwarder out of the engine's callbacks; this does.
    SetLogCallbackDefined(false);
}

void Application::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    // Kept in a variable because the delegate class below is nested in it.
    ManagedClassBuilder application = ManagedClassBuilder(image, "OrvaneEngine", "Application");
    application.Parent(mono_orvane_defaults().objectClass).Sealed();
    // The binding with script strings is registered, not the C++ member of the same name, whose
    // parameters are std::string.
    application.Method<&CallLogCallbackBinding>("CallLogCallback", METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
    // Ties the script class to the C++ struct and exposes Invoke under that name, by which the
    // engine's handler calls the delegate.
    ManagedClassBuilder(image, "OrvaneEngine", "AdvertisingIdentifierCallback")
        .Parent(mono_orvane_defaults().objectClass)
        .NestedIn(application)
        .Sealed()
        .CppType<AdvertisingIdentifierDelegate>()
        .Method<&AdvertisingIdentifierDelegate::Invoke>("Invoke");

    // Each name must match the script side's declaration exactly. Members that take or return text
    // go through ScriptStringNative, the others are bound directly. Where a member has an index
    // and a name form, the cast picks the overload and the text form gets its own name ending in
    // ByName.
    InternalCallBinder<void>("OrvaneEngine.Application")
        .Static<ScriptStringNative<&get_dataPath>>("get_dataPath")
        .Static<ScriptStringNative<&get_streamingAssetsPath>>("get_streamingAssetsPath")
        .Static<ScriptStringNative<&get_persistentDataPath>>("get_persistentDataPath")
        .Static<ScriptStringNative<&get_temporaryCachePath>>("get_temporaryCachePath")
        .Static<&get_platform>("get_platform")
        .Static<&get_isMobilePlatform>("get_isMobilePlatform")
        .Static<&get_isEditor>("get_isEditor")
        .Static<&get_isWebPlayer>("get_isWebPlayer")
        .Static<&get_isConsolePlatform>("get_isConsolePlatform")
        .Static<&get_isPlaying>("get_isPlaying")
        .Static<&get_isBatchmode>("get_isBatchmode")
        .Static<&get_isHumanControllingUs>("get_isHumanControllingUs")
        .Static<&get_isRunningUnitTests>("get_isRunningUnitTests")
        .Static<&get_isLoadingLevel>("get_isLoadingLevel")
        .Static<&get_levelCount>("get_levelCount")
        .Static<&get_streamedBytes>("get_streamedBytes")
        .Static<ScriptStringNative<&get_orvaneVersion>>("get_orvaneVersion")
        .Static<&GetBuildOrvaneVersion>("GetBuildOrvaneVersion")
        .Static<ScriptStringNative<&GetNumericOrvaneVersion>>("GetNumericOrvaneVersion")
        .Static<ScriptStringNative<&get_version>>("get_version")
        .Static<ScriptStringNative<&get_bundleIdentifier>>("get_bundleIdentifier")
        .Static<&get_installMode>("get_installMode")
        .Static<ScriptStringNative<&get_productName>>("get_productName")
        .Static<ScriptStringNative<&get_companyName>>("get_companyName")
        .Static<ScriptStringNative<&get_cloudProjectId>>("get_cloudProjectId")
        .Static<ScriptStringNative<&get_absoluteURL>>("get_absoluteURL")
        .Static<ScriptStringNative<&get_srcValue>>("get_srcValue")
        .Static<&get_webSecurityEnabled>("get_webSecurityEnabled")
        .Static<ScriptStringNative<&get_webSecurityHostUrl>>("get_webSecurityHostUrl")
        .Static<&get_submitAnalytics>("get_submitAnalytics")
        .Static<&get_systemLanguage>("get_systemLanguage")
        .Static<&get_internetReachability>("get_internetReachability")
        .Static<ScriptStringNative<&HasARGV>>("HasARGV")
        .Static<ScriptStringNative<&GetValueForARGV>>("GetValueForARGV")
        .Static<&get_targetFrameRate>("get_targetFrameRate")
        .Static<&set_targetFrameRate>("set_targetFrameRate")
        .Static<&get_runInBackground>("get_runInBackground")
        .Static<&set_runInBackground>("set_runInBackground")
        .Static<&get_backgroundLoadingPriority>("get_backgroundLoadingPriority")
        .Static<&set_backgroundLoadingPriority>("set_backgroundLoadingPriority")
        .Static<&get_stackTraceLogType>("get_stackTraceLogType")
        .Static<&set_stackTraceLogType>("set_stackTraceLogType")
        .Static<&Quit>("Quit")
        .Static<&CancelQuit>("CancelQuit")
        .Static<ScriptStringNative<&OpenURL>>("OpenURL")
        .Static<ScriptStringNative<&CaptureScreenshot>>("CaptureScreenshot")
        .Static<&Application_DontDestroyOnLoad>("DontDestroyOnLoad")
        .Static<&ForceCrash>("ForceCrash")
        .Static<static_cast<float (*)(int)>(&GetStreamProgressForLevel)>("GetStreamProgressForLevel")
        .Static<ScriptStringNative<static_cast<float (*)(const std::string&)>(&GetStreamProgressForLevel)>>(
            "GetStreamProgressForLevelByName")
        .Static<static_cast<bool (*)(int)>(&CanStreamedLevelBeLoaded)>("CanStreamedLevelBeLoaded")
        .Static<ScriptStringNative<static_cast<bool (*)(const std::string&)>(&CanStreamedLevelBeLoaded)>>(
            "CanStreamedLevelBeLoadedByName")
        .Static<ScriptStringNative<&Internal_ExternalCall>>("Internal_ExternalCall")
        .Static<&SetLogCallbackDefined>("SetLogCallbackDefined")
        .Static<&RequestUserAuthorization>("RequestUserAuthorization")
        .Static<&HasUserAuthorization>("HasUserAuthorization")
        .Static<&GetUserAuthorizationRequestMode>("GetUserAuthorizationRequestMode_Internal")
        .Static<&ReplyToUserAuthorizationRequest>("ReplyToUserAuthorizationRequest");
}
} // namespace OrvaneEngine

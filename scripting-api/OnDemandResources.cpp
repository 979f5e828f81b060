/*
 * Wraps a native resource request in a managed object that a script can wait on, query and
 * dispose. PreloadAsync creates the pair, the members reach the native side through LiveRequest,
 * and Dispose ends that access. The internal calls at the end adapt managed arrays and strings to
 * the same members.
 */
#include "scripting-api/OnDemandResources.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Export/iOS/OnDemandResources.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ScriptString.h"

namespace OrvaneEngine::iOS
{
namespace
{
::OnDemandResourcesRequest& LiveRequest(const OnDemandResourcesRequest& request)
{
    // A null handle marks a disposed request, so this check is what turns use after Dispose into a
    // script exception.
    if (request.m_Handle == nullptr)
        Scripting::RaiseObjectDisposedException("OnDemandResourcesRequest");
    return *request.m_Handle;
}
} // namespace

OnDemandResourcesRequest::~OnDemandResourcesRequest()
{
    // Covers a request the script never disposed; after an explicit Dispose this does nothing.
    Dispose();
}

ScriptRef<MonoString> OnDemandResourcesRequest::get_error() const
{
    const std::string& error = LiveRequest(*this).GetError();
    // No error is reported as null rather than as an empty string, so a script can test for null.
    return error.empty() ? nullptr : NewScriptString(error);
}

float OnDemandResourcesRequest::get_loadingPriority() const
{
    return LiveRequest(*this).GetLoadingPriority();
}

void OnDemandResourcesRequest::set_loadingPriority(float value) const
{
    LiveRequest(*this).SetLoadingPriority(value);
}

std::string OnDemandResourcesRequest::GetResourcePath(const std::string& resourceName) const
{
    return LiveRequest(*this).GetResourcePath(resourceName);
}

void OnDemandResourcesRequest::Dispose()
{
    if (m_Handle == nullptr)
        return;
    // Gives up only the handle's reference; the one behind m_Ptr is separate. Clearing the handle
    // afterwards keeps a second call from releasing twice.
    m_Handle->Release();
    m_Handle = nullptr;
}

bool OnDemandResources::get_enabled()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without loaded player settings the feature reads as off.
    return settings != nullptr && settings->GetUseOnDemandResources();
}

ScriptRef<OnDemandResourcesRequest> OnDemandResources::PreloadAsync(const std::vector<std::string>& tags)
{
    auto* native = new ::OnDemandResourcesRequest(tags);
    ScriptRef<OnDemandResourcesRequest> request(new OnDemandResourcesRequest());
    // One reference for the AsyncOperation the script waits on, one for the request's own handle.
    request->m_Ptr = native;
    // Must come before the handle is stored for use: Dispose releases one reference, and without
    // this extra one it would take the reference that the AsyncOperation relies on.
    native->Retain();
    request->m_Handle = native;
    return request;
}

namespace
{
using Request = OnDemandResourcesRequest*;

OnDemandResourcesRequest* PreloadAsyncInternal(MonoArray* tags)
{
    std::vector<std::string> texts;
    // Copies the tags into native strings, in order; the element's text goes through TextOrEmpty,
    // so the vector keeps one entry per array element.
    for (intptr_t i = 0; i < mono_array_length_safe(tags); ++i)
        texts.push_back(TextOrEmpty(Scripting::GetScriptingArrayStringElementNoRefImpl(tags, i)));
    ScriptRef<OnDemandResourcesRequest> request = OnDemandResources::PreloadAsync(texts);
    // Handed back as a borrowed object the collector keeps until the caller holds it.
    mono_orvane_object_register_new(request.Get());
    // The local counted reference ends on return, so the registration above has to come first.
    return request.Get();
}
MonoString* GetError(Request self)
{
    // Repeats the logic of get_error because the internal call returns a plain managed pointer,
    // not a counted reference.
    const std::string& error = LiveRequest(*self).GetError();
    return error.empty() ? nullptr : ScriptStringResult(error);
}
float GetLoadingPriority(Request self)
{
    return self->get_loadingPriority();
}
void SetLoadingPriority(Request self, float value)
{
    self->set_loadingPriority(value);
}
std::string GetResourcePath(Request self, const std::string& name)
{
    return self->GetResourcePath(name);
}
void Dispose(Request self)
{
    self->Dispose();
}
} // namespace

void OnDemandResources::Register()
{
    // Declares the managed class with its parent and its C++ type; the binders below then attach
    // functions by class and method name.
    EngineClassBuilder("OrvaneEngine.iOS", "OnDemandResourcesRequest")
        .Parent(EngineClass("AsyncOperation"))
        .Sealed()
        .CppType<OnDemandResourcesRequest>();
    InternalCallBinder<void>("OrvaneEngine.iOS.OnDemandResources")
        .Static<&get_enabled>("get_enabled")
        .Static<&PreloadAsyncInternal>("PreloadAsyncInternal");
    InternalCallBinder<Request>("OrvaneEngine.iOS.OnDemandResourcesRequest")
        .Instance<&GetError>("get_error")
        .Instance<&GetLoadingPriority>("get_loadingPriority")
        .Instance<&SetLoadingPriority>("set_loadingPriority")
        .Instance<ScriptStringNative<&GetResourcePath>>("GetResourcePath")
        .Instance<&Dispose>("Dispose");
}
} // namespace OrvaneEngine::iOS

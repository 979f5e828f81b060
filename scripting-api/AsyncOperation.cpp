/*
 * Connects script handles to native asynchronous operations. WrapAsyncOperation puts a native
 * operation into a new handle, which then owns one reference; the getters and setters reach the
 * operation through NativeOperationOrRaise, and the finaliser gives the reference back. The bundle
 * requests add results that stay empty until the operation is done, while ResourceRequest gets its
 * asset from Resources when it is read. RegisterAsyncOperations sets the finaliser and binds the
 * calls to the script classes.
 */
#include "scripting-api/AsyncOperation.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Resources.h"

namespace
{
using OrvaneEngine::NativeOperationOrRaise;

// The finaliser's InternalDestroy: the handle's one reference goes. The loading side may
// hold the last one and free the operation later, on its own thread.
void AsyncOperation_InternalDestroy(void* native)
{
    // The cast from void* adjusts nothing, so the pointer must have been stored as an
    // ::AsyncOperation*. WrapAsyncOperation sees to that by taking its parameter as this type,
    // even for derived operations.
    static_cast<::AsyncOperation*>(native)->Release();
}

bool AsyncOperation_get_isDone(const OrvaneEngine::AsyncOperation* self)
{
    return NativeOperationOrRaise(*self).IsDone();
}

float AsyncOperation_get_progress(const OrvaneEngine::AsyncOperation* self)
{
    return NativeOperationOrRaise(*self).GetProgress();
}

int AsyncOperation_get_priority(const OrvaneEngine::AsyncOperation* self)
{
    return NativeOperationOrRaise(*self).GetPriority();
}

void AsyncOperation_set_priority(const OrvaneEngine::AsyncOperation* self, int value)
{
    ::AsyncOperation& native = NativeOperationOrRaise(*self);
    // A negative value is logged and replaced, not ignored: setting -5 on an operation with
    // priority 3 leaves it at 0, not 3.
    if (value < 0)
    {
        ErrorString("Priority can't be set to negative value");
        value = 0;
    }
    native.SetPriority(value);
}

bool AsyncOperation_get_allowSceneActivation(const OrvaneEngine::AsyncOperation* self)
{
    return NativeOperationOrRaise(*self).GetAllowSceneActivation();
}

void AsyncOperation_set_allowSceneActivation(const OrvaneEngine::AsyncOperation* self, bool value)
{
    NativeOperationOrRaise(*self).SetAllowSceneActivation(value);
}

MonoObject* AssetBundleCreateRequest_get_assetBundle(const OrvaneEngine::AsyncOperation* self)
{
    // The downcast is unchecked. It holds because this getter is bound to AssetBundleCreateRequest
    // alone, and CreateRequestOf accepts no other kind of operation for that handle.
    auto& load = static_cast<AssetBundleLoadFromAsyncOperation&>(NativeOperationOrRaise(*self));
    // Asking early gives null at once and does not wait for the load.
    if (!load.IsDone())
        return nullptr;
    ::AssetBundle* bundle = load.GetAssetBundle();
    // A finished load may still have no bundle, so null after isDone means that the load failed.
    return bundle != nullptr ? Scripting::ScriptingWrapperFor(bundle) : nullptr;
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(const OrvaneEngine::AsyncOperation* self)
{
    static_cast<AssetBundleLoadFromAsyncOperation&>(NativeOperationOrRaise(*self)).DisableCompatibilityChecks();
}

// Loaded objects of the requested type; nothing before the load is done.
dynamic_array<Object*> LoadedAssets(const OrvaneEngine::AsyncOperation* self, bool firstOnly)
{
    // Relies on the handle being an AssetBundleRequest, whose operations come from the two
    // asynchronous asset loads.
    auto& load = static_cast<AssetBundleLoadAssetOperation&>(NativeOperationOrRaise(*self));
    // Temporary memory is enough, as both callers use the result up before they return.
    dynamic_array<Object*> found(kMemTempAlloc);
    if (load.IsDone())
        load.GetLoadedAssets(found, firstOnly);
    return found;
}

MonoObject* AssetBundleRequest_get_asset(const OrvaneEngine::AsyncOperation* self)
{
    dynamic_array<Object*> found = LoadedAssets(self, true);
    // The list is empty both before the load is done and when nothing matched; a script has to
    // read isDone to tell these apart.
    return found.empty() ? nullptr : Scripting::ScriptingWrapperFor(found[0]);
}

MonoArray* AssetBundleRequest_get_allAssets(const OrvaneEngine::AsyncOperation* self)
{
    // Before the load is done this hands zero objects to ObjectArrayOf, where get_asset gives
    // null.
    dynamic_array<Object*> found = LoadedAssets(self, false);
    return OrvaneEngine::ObjectArrayOf(found.data(), found.size()).Get();
}
} // namespace

namespace OrvaneEngine
{
::AsyncOperation& NativeOperationOrRaise(const AsyncOperation& handle)
{
    // The one check that the members share: a handle with no native operation raises here, before
    // the pointer is used.
    if (handle.m_Ptr == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *static_cast<::AsyncOperation*>(handle.m_Ptr);
}

bool AsyncOperation::get_isDone() const
{
    return AsyncOperation_get_isDone(this);
}

float AsyncOperation::get_progress() const
{
    return AsyncOperation_get_progress(this);
}

int AsyncOperation::get_priority() const
{
    return AsyncOperation_get_priority(this);
}

void AsyncOperation::set_priority(int value) const
{
    AsyncOperation_set_priority(this, value);
}

bool AsyncOperation::get_allowSceneActivation() const
{
    return AsyncOperation_get_allowSceneActivation(this);
}

void AsyncOperation::set_allowSceneActivation(bool value) const
{
    AsyncOperation_set_allowSceneActivation(this, value);
}

AssetBundleRef AssetBundleCreateRequest::get_assetBundle() const
{
    // A null wrapper stays null through the cast and becomes a null handle.
    return AssetBundleRef(static_cast<AssetBundle*>(AssetBundleCreateRequest_get_assetBundle(this)));
}

void AssetBundleCreateRequest::DisableCompatibilityChecks() const
{
    AssetBundleCreateRequest_DisableCompatibilityChecks(this);
}

ObjectRef<> AssetBundleRequest::get_asset() const
{
    return ObjectRef<>(static_cast<Object*>(AssetBundleRequest_get_asset(this)));
}

ScriptRef<MonoArray> AssetBundleRequest::get_allAssets() const
{
    return AssetBundleRequest_get_allAssets(this);
}

ObjectRef<> ResourceRequest::get_asset() const
{
    // Called just for its exception; the operation itself is not used.
    NativeOperationOrRaise(*this);
    // The asset is looked up by path and type on each read, and isDone is not consulted.
    return Resources::Load(m_Path, m_Type.Get());
}

// Takes over the caller's reference without adding one, and the finaliser's Release balances it.
// Wrapping one operation twice without a further reference would release it twice.
template<class T>
ScriptRef<T> WrapAsyncOperation(::AsyncOperation* native)
{
    if (native == nullptr)
        return nullptr;
    ScriptRef<T> handle(new T());
    handle->m_Ptr = native;
    return handle;
}
// The template's body is in this file, so a request type wrapped from another file needs a line
// here, or linking fails.
template ScriptRef<AssetBundleCreateRequest> WrapAsyncOperation<AssetBundleCreateRequest>(::AsyncOperation*);
template ScriptRef<AssetBundleRequest> WrapAsyncOperation<AssetBundleRequest>(::AsyncOperation*);
template ScriptRef<ResourceRequest> WrapAsyncOperation<ResourceRequest>(::AsyncOperation*);

ScriptRef<AsyncOperation> WrapAsyncOperation(::AsyncOperation* native)
{
    // The explicit template argument selects the template; without it the call would pick this
    // overload again and recurse.
    return WrapAsyncOperation<AsyncOperation>(native);
}

void RegisterAsyncOperations()
{
    // Handles give up their native reference through this pointer, so it is set before anything
    // else is registered.
    AsyncOperation::s_Finalize = &AsyncOperation_InternalDestroy;
    MonoClass* base = EngineClass("AsyncOperation");
    EngineClassBuilder("OrvaneEngine", "AssetBundleCreateRequest")
        .Parent(base)
        .Sealed()
        .CppType<AssetBundleCreateRequest>();
    EngineClassBuilder("OrvaneEngine", "AssetBundleRequest").Parent(base).Sealed().CppType<AssetBundleRequest>();
    // ResourceRequest gets no call binder below, because its asset getter works through Resources
    // and not through an internal call.
    EngineClassBuilder("OrvaneEngine", "ResourceRequest").Parent(base).Sealed().CppType<ResourceRequest>();

    // InternalDestroy is bound as static since it takes the raw native pointer, while the others
    // take the handle.
    InternalCallBinder<const OrvaneEngine::AsyncOperation*>("OrvaneEngine.AsyncOperation")
        .Static<&AsyncOperation_InternalDestroy>("InternalDestroy")
        .Instance<&AsyncOperation_get_isDone>("get_isDone")
        .Instance<&AsyncOperation_get_progress>("get_progress")
        .Instance<&AsyncOperation_get_priority>("get_priority")
        .Instance<&AsyncOperation_set_priority>("set_priority")
        .Instance<&AsyncOperation_get_allowSceneActivation>("get_allowSceneActivation")
        .Instance<&AsyncOperation_set_allowSceneActivation>("set_allowSceneActivation");
    InternalCallBinder<const OrvaneEngine::AsyncOperation*>("OrvaneEngine.AssetBundleCreateRequest")
        .Instance<&AssetBundleCreateRequest_get_assetBundle>("get_assetBundle")
        .Instance<&AssetBundleCreateRequest_DisableCompatibilityChecks>("DisableCompatibilityChecks");
    InternalCallBinder<const OrvaneEngine::AsyncOperation*>("OrvaneEngine.AssetBundleRequest")
        .Instance<&AssetBundleRequest_get_asset>("get_asset")
        .Instance<&AssetBundleRequest_get_allAssets>("get_allAssets");
}
} // namespace OrvaneEngine

#pragma once
// The script handles of the engine's asynchronous operations. The base AsyncOperation
// (EngineAssembly.h) holds one reference of its native operation; the three requests add what
// their loads produce. Each result reads null (or an empty array) until the operation is done,
// and reading never waits. Every member of a handle without a native operation raises
// "NullReferenceException" with the message "GetRef".
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/ObjectRef.h"

#include <string>

class AsyncOperation;

namespace OrvaneEngine
{
class AssetBundleRef;

// A bundle load from a file or from memory.
struct AssetBundleCreateRequest : AsyncOperation
{
    // Null while the load runs and after it failed.
    AssetBundleRef get_assetBundle() const;
    // Loads a bundle built for another version or target too.
    void DisableCompatibilityChecks() const;
};

// An asset load out of a bundle.
struct AssetBundleRequest : AsyncOperation
{
    // The first loaded object of the requested type; null while loading or when none matched.
    ObjectRef<> get_asset() const;
    // Every loaded object of the requested type, as Object[]; empty while loading.
    ScriptRef<MonoArray> get_allAssets() const;
};

// A resource load; the asset itself is looked up again, synchronously, once asked for.
struct ResourceRequest : AsyncOperation
{
    ObjectRef<> get_asset() const;

    std::string m_Path;           // as the script passed it
    ScriptRef<MonoObject> m_Type; // the System.Type asked for
};

// A new handle of the class T holding the reference the caller owned; null for no operation.
template<class T>
ScriptRef<T> WrapAsyncOperation(::AsyncOperation* native);
ScriptRef<AsyncOperation> WrapAsyncOperation(::AsyncOperation* native);

// The native operation of a handle, or "NullReferenceException" "GetRef".
::AsyncOperation& NativeOperationOrRaise(const AsyncOperation& handle);

void RegisterAsyncOperations();
} // namespace OrvaneEngine

/*
 * Finds, loads and unloads resources for both scripts and C++ callers. The functions in the
 * unnamed namespace do the work on raw managed strings and objects, and Register binds them to the
 * script class. The public Resources members mostly wrap the same functions: they turn C++ strings
 * and types into managed ones and put the results in reference holders. Typed lookups go through
 * LoadEntry, which loads an entry and then tests its type. Arrays of found resources are built by
 * ObjectArrayOf as plain Object arrays, and ConvertObjects turns such an array into one of a
 * narrower class.
 */
#include "scripting-api/Resources.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Word.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ScriptString.h"

#include <algorithm>
#include <vector>

namespace
{
using OrvaneEngine::ObjectArrayOf;

// The path is taken by value, so the replacement works on a copy and the caller's string keeps its
// backslashes.
std::string WithForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The object itself when it is of the class; for a game object, its first component of the
// type. Null otherwise.
MonoObject* WrapperOfType(Object* object, MonoObject* type, ScriptingClassPtr klass)
{
    if (object == nullptr)
        return nullptr;
    // This test comes before the component search, so a stored game object asked for as Object
    // comes back as itself and not as its first component.
    if (IsObjectOfScriptingClass(object, klass))
        return Scripting::ScriptingWrapperFor(object);
    if (auto* gameObject = dynamic_object_cast<Orvane::GameObject>(object))
        return OrvaneEngine::SearchComponentsOf(*gameObject, type, false, true, true, false, false);
    return nullptr;
}

// Dependencies are preloaded before the entry itself is forced in. The type is tested only after
// the load, so an entry of the wrong type has been loaded too, even though the result is null.
MonoObject* LoadEntry(ResourceManager& manager, const PPtr<Object>& entry, MonoObject* type, ScriptingClassPtr klass)
{
    manager.PreloadDependencies(entry.GetInstanceID());
    return WrapperOfType(ForceLoadPtr(entry), type, klass);
}

// The folder is a prefix of the path, compared without regard to case, that ends at a "/" of
// the path or at its end; the empty folder holds everything.
bool IsInsideFolder(const std::string& lowerPath, const std::string& lowerFolder)
{
    // Both arguments must already be in lower case, since the comparison below is exact.
    if (lowerFolder.empty())
        return true;
    // The compared range is clipped to the path's length, so a path shorter than the folder is
    // unequal here and the index in the last line stays within the path.
    if (lowerPath.compare(0, lowerFolder.size(), lowerFolder) != 0)
        return false;
    // With the folder "ui/icons" (8 characters), "ui/icons/a" has "/" at index 8 and is inside,
    // while "ui/icons2/a" has "2" there and is not.
    return lowerPath.size() == lowerFolder.size() || lowerPath[lowerFolder.size()] == '/';
}

// One path can hold several entries of different types, so the range is walked until an entry
// yields a wrapper of the requested type. The type is checked first: a null type raises even when
// the path is null as well, while a null path alone gives null.
MonoObject* Resources_Load(MonoString* path, MonoObject* systemTypeInstance)
{
    Scripting::RaiseIfNull(systemTypeInstance);
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr || path == nullptr)
        return nullptr;
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    // Slashes are unified here but case is not, unlike in Resources_LoadAll; the path reaches
    // GetPathRange with its case as given.
    const ResourceManager::range found = manager->GetPathRange(WithForwardSlashes(path->text));
    for (auto it = found.first; it != found.second; ++it)
    {
        if (MonoObject* wrapper = LoadEntry(*manager, it->second, systemTypeInstance, klass))
            return wrapper;
    }
    // No procedural material generation exists in this build, so nothing is pending here.
    return nullptr;
}

// Walks every stored resource and loads those inside the folder, so entries outside it are never
// loaded. The path is checked before the type, so with both null the argument exception is the one
// raised. Without a resource manager the result is an empty array, not null.
MonoArray* Resources_LoadAll(MonoString* path, MonoObject* systemTypeInstance)
{
    if (path == nullptr)
        Scripting::RaiseArgumentException("Input path is null.");
    Scripting::RaiseIfNull(systemTypeInstance);
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    std::vector<Object*> objects;
    if (ResourceManager* manager = GetResourceManagerPtr())
    {
        // The folder is lowered once before the loop, and each entry's path is lowered as it is
        // compared, which meets the lower-case rule of IsInsideFolder.
        const std::string folder = ToLower(WithForwardSlashes(path->text));
        const ResourceManager::range all = manager->GetAll();
        for (auto it = all.first; it != all.second; ++it)
        {
            if (!IsInsideFolder(ToLower(it->first), folder))
                continue;
            MonoObject* wrapper = LoadEntry(*manager, it->second, systemTypeInstance, klass);
            // The native object is taken back from the wrapper and not from the entry, because for
            // a stored game object the wrapper may be that of one of its components.
            if (wrapper != nullptr)
                objects.push_back(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)));
        }
    }
    // The elements match the requested type, but the array's own class is Object[]; the typed
    // LoadAll passes it through ConvertObjects.
    return ObjectArrayOf(objects.data(), objects.size()).Get();
}

::AsyncOperation* Resources_LoadAsyncInternal(MonoString* path)
{
    // A null path is treated as an empty one. The operation is started from the path alone; the
    // requested type is recorded on the request by Resources::LoadAsync.
    return LoadResourceOperation::LoadResource(WithForwardSlashes(path != nullptr ? path->text : std::string()));
}

MonoArray* Resources_FindObjectsOfTypeAll(MonoObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::FindAll);
}

MonoObject* Resources_GetBuiltinResource(MonoObject* type, MonoString* path)
{
    // The type is mandatory, but a null path is passed on as an empty string.
    Scripting::RaiseIfNull(type);
    return GetScriptingBuiltinResource(type, path != nullptr ? path->text : std::string());
}

void Resources_UnloadAsset(OrvaneEngine::Object* assetToUnload)
{
    if (assetToUnload == nullptr)
        return;
    // The acquire load pairs with a release store of the pointer, so whatever the storing thread
    // wrote before it is visible here.
    Scripting::UnloadAssetFromScripting(
        static_cast<Object*>(assetToUnload->m_CachedPtr.load(std::memory_order_acquire)));
}

::AsyncOperation* Resources_UnloadUnusedAssets()
{
    return CreateUnloadUnusedAssetsOperation(true);
}

} // namespace

namespace OrvaneEngine
{
// With a count of 0 the pointer is never read, so the data() of an empty vector will do even when
// it is null.
ScriptRef<MonoArray> ObjectArrayOf(::Object* const* objects, size_t count)
{
    ScriptingArrayPtr array =
        scripting_array_new(EngineClass("Object"), static_cast<int>(sizeof(void*)), static_cast<intptr_t>(count));
    for (size_t i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<intptr_t>(i),
                                                      Scripting::ScriptingWrapperFor(objects[i]));
    return ScriptRef<MonoArray>(array);
}

ObjectRef<> Resources::Load(const std::string& path)
{
    // Inside this namespace Object means OrvaneEngine::Object, the script-side class, and not the
    // engine's ::Object.
    return Load(path, TypeOf(typeid(Object)));
}

ObjectRef<> Resources::Load(const std::string& path, MonoObject* systemTypeInstance)
{
    // The string made here is a temporary that lasts until the end of the full expression, so it
    // outlives the call that uses its raw pointer. The cast is unchecked and relies on
    // Resources_Load giving an engine object's wrapper or null.
    return ObjectRef<>(static_cast<Object*>(Resources_Load(NewScriptString(path).Get(), systemTypeInstance)));
}

ScriptRef<ResourceRequest> Resources::LoadAsync(const std::string& path)
{
    return LoadAsync(path, TypeOf(typeid(Object)));
}

// Starts the operation first and fills in the request afterwards. The stored path is the caller's
// own spelling, backslashes included, while the operation received the converted one.
ScriptRef<ResourceRequest> Resources::LoadAsync(const std::string& path, MonoObject* type)
{
    ScriptRef<ResourceRequest> request =
        WrapAsyncOperation<ResourceRequest>(Resources_LoadAsyncInternal(NewScriptString(path).Get()));
    // Without a request there is nothing to write the path and type to, and the empty reference is
    // returned as it is.
    if (request)
    {
        request->m_Path = path;
        request->m_Type = type;
    }
    return request;
}

ScriptRef<MonoArray> Resources::LoadAll(const char* path)
{
    return LoadAll(path, TypeOf(typeid(Object)));
}

ScriptRef<MonoArray> Resources::LoadAll(const char* path, MonoObject* systemTypeInstance)
{
    // A null path stays null instead of becoming an empty string, because an empty path would mean
    // every resource; Resources_LoadAll then raises for it.
    return Resources_LoadAll(path != nullptr ? NewScriptString(path).Get() : nullptr, systemTypeInstance);
}

ScriptRef<MonoArray> Resources::FindObjectsOfTypeAll(MonoObject* type)
{
    return Resources_FindObjectsOfTypeAll(type);
}

ObjectRef<> Resources::GetBuiltinResource(MonoObject* type, const std::string& path)
{
    return ObjectRef<>(static_cast<Object*>(Resources_GetBuiltinResource(type, NewScriptString(path).Get())));
}

void Resources::UnloadAsset(const ObjectRefBase& assetToUnload)
{
    Resources_UnloadAsset(assetToUnload.GetWrapper());
}

ScriptRef<AsyncOperation> Resources::UnloadUnusedAssets()
{
    return WrapAsyncOperation(Resources_UnloadUnusedAssets());
}

// Copies the references into a new array of the requested class and leaves the source array
// untouched. A failed check throws before anything is allocated, and an empty source gives an
// empty typed array.
ScriptRef<MonoArray> Resources::ConvertObjects(MonoArray* rawObjects, const std::type_info& type)
{
    if (rawObjects == nullptr)
        return nullptr;
    const intptr_t length = mono_array_length_safe(rawObjects);
    MonoClass* elementClass = mono_orvane_class_for_cpp_type(type);
    // Every element is checked before the typed array is made: a typed array holding an object
    // of another class would be read as the wrong type.
    for (intptr_t i = 0; i < length; ++i)
    {
        // Null elements are allowed and are copied as null. An element of exactly the target class
        // passes, and the last argument lets an implemented interface count as well.
        MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(rawObjects, i);
        if (element != nullptr && !mono_class_is_subclass_of(mono_object_get_class(element), elementClass, true))
            throw System::InvalidCastException(
                "At least one element in the source array could not be cast down to the destination array type.");
    }
    ScriptingArrayPtr converted = scripting_array_new(elementClass, static_cast<int>(sizeof(void*)), length);
    for (intptr_t i = 0; i < length; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(
            converted, i, Scripting::GetScriptingArrayObjectElementNoRefImpl(rawObjects, i));
    return ScriptRef<MonoArray>(converted);
}

// Gives the managed type object for a C++ type, the form in which the functions above take their
// type argument.
MonoObject* Resources::TypeOf(const std::type_info& type)
{
    return scripting_class_get_object(mono_orvane_class_for_cpp_type(type));
}

// Binds the raw functions, not the public members, so calls from scripts arrive there directly and
// the null checks have to be made there. Each string is the script method's name and has to match
// it.
void Resources::Register()
{
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.Resources")
        .Static<&Resources_Load>("Load")
        .Static<&Resources_LoadAll>("LoadAll")
        .Static<&Resources_LoadAsyncInternal>("LoadAsyncInternal")
        .Static<&Resources_FindObjectsOfTypeAll>("FindObjectsOfTypeAll")
        .Static<&Resources_GetBuiltinResource>("GetBuiltinResource")
        .Static<&Resources_UnloadAsset>("UnloadAsset")
        .Static<&Resources_UnloadUnusedAssets>("UnloadUnusedAssets");
}
} // namespace OrvaneEngine

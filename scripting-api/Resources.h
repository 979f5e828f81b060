#pragma once
// Resources: the objects a build placed in its Resources folders, looked up by path (case does
// not matter, backslashes count as "/"), plus the searches and unloads of loaded assets. A
// path that matches nothing gives null, never an exception; a null type raises
// "NullReferenceException" "(null)".
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/ObjectRef.h"

#include <cstddef>
#include <string>
#include <typeinfo>

class Object;

namespace OrvaneEngine
{
// An Object[] of the wrappers of the objects, in order.
ScriptRef<MonoArray> ObjectArrayOf(::Object* const* objects, size_t count);

struct Resources
{
    static ObjectRef<> Load(const std::string& path);
    // The first object stored under the path of the type (or the first component of the type of
    // a stored game object); dependencies are loaded first.
    static ObjectRef<> Load(const std::string& path, MonoObject* systemTypeInstance);
    template<class T>
    static ObjectRef<T> Load(const std::string& path)
    {
        return ObjectRef<T>(static_cast<T*>(Load(path, TypeOf(typeid(T))).GetWrapper()));
    }
    static ScriptRef<ResourceRequest> LoadAsync(const std::string& path);
    static ScriptRef<ResourceRequest> LoadAsync(const std::string& path, MonoObject* type);
    template<class T>
    static ScriptRef<ResourceRequest> LoadAsync(const std::string& path)
    {
        return LoadAsync(path, TypeOf(typeid(T)));
    }
    // Everything inside the folder ("" is every resource); a null path raises "ArgumentException".
    static ScriptRef<MonoArray> LoadAll(const char* path);
    static ScriptRef<MonoArray> LoadAll(const char* path, MonoObject* systemTypeInstance);
    template<class T>
    static ScriptRef<MonoArray> LoadAll(const char* path)
    {
        return ConvertObjects(LoadAll(path, TypeOf(typeid(T))).Get(), typeid(T));
    }
    static ScriptRef<MonoArray> FindObjectsOfTypeAll(MonoObject* type);
    template<class T>
    static ScriptRef<MonoArray> FindObjectsOfTypeAll()
    {
        return ConvertObjects(FindObjectsOfTypeAll(TypeOf(typeid(T))).Get(), typeid(T));
    }
    static ObjectRef<> GetBuiltinResource(MonoObject* type, const std::string& path);
    // Null does nothing; game objects, components, bundles and non-assets are refused (logged).
    static void UnloadAsset(const ObjectRefBase& assetToUnload);
    // Queued: every asset nothing references any more.
    static ScriptRef<AsyncOperation> UnloadUnusedAssets();
    // Null gives null; else an array of the element class of the same length.
    static ScriptRef<MonoArray> ConvertObjects(MonoArray* rawObjects, const std::type_info& type);

    static MonoObject* TypeOf(const std::type_info& type);
    static void Register();
};
} // namespace OrvaneEngine

#pragma once
// Lookups the UI makes on engine objects without creating wrappers: the script components of
// a game object (a UI interface is implemented only by scripts), whether one is an active and
// enabled behaviour, and the native transform of a handle. Used in every layout query, so they
// read the engine's lists directly and fill caller-owned (pooled) lists.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/UI/ListPool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class Object;
class Transform;
namespace Orvane
{
class GameObject;
class Component;
} // namespace Orvane

namespace OrvaneEngine
{
class ObjectRefBase;
class RectTransformRef;
} // namespace OrvaneEngine

namespace OrvaneEngine::UI
{
// A dynamic_cast that remembers, per vtable, where it found the target. Every layout query
// casts the same few script and engine types, and a cross-cast through the UI's multiply
// derived classes walks their bases with a name comparison per step. What a cast answers is a
// function of the vtable the object points to (its complete type and which of its subobjects
// the pointer names, or the construction stage), so an offset learned for that vtable is the
// answer for every object that points to it.
template<class To, class From>
To* CachedDynamicCast(From* object)
{
    if (object == nullptr)
        return nullptr;
    struct Entry
    {
        const void* vtable;
        std::ptrdiff_t offset;
    };
    constexpr std::ptrdiff_t kNotTarget = PTRDIFF_MIN;
    constexpr size_t kEntries = 64;
    thread_local Entry cache[kEntries] = {};
    const void* vtable;
    std::memcpy(&vtable, static_cast<const void*>(object), sizeof(vtable));
    const uintptr_t key = reinterpret_cast<uintptr_t>(vtable);
    Entry& entry = cache[(key >> 3 ^ key >> 9) & (kEntries - 1)];
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    Byte* const from = reinterpret_cast<Byte*>(object);
    if (entry.vtable == vtable)
        return entry.offset == kNotTarget ? nullptr : reinterpret_cast<To*>(from + entry.offset);
    To* const to = dynamic_cast<To*>(object);
    entry.vtable = vtable;
    entry.offset = to != nullptr ? reinterpret_cast<Byte*>(to) - from : kNotTarget;
    return to;
}

// The native object behind a live script wrapper; null when unbound or destroyed.
::Object* NativeOf(const MonoObject* script);
Orvane::GameObject* GameObjectOf(const MonoObject* script);
Transform* TransformOf(const MonoObject* script);
Transform* NativeTransform(const ObjectRefBase& handle);
// The rectangle transform of a component's own object; empty when it has none.
RectTransformRef OwnRectTransform(const MonoObject* component);
// The live script objects of the game object's components, in component order.
void ScriptComponentsOf(const Orvane::GameObject& go, std::vector<MonoObject*>& out);
// The same, each held counted: for walks that call scripts, which may destroy any of them.
void ScriptComponentsOf(const Orvane::GameObject& go, std::vector<ScriptRef<MonoObject>>& out);
// False for a script behaviour that is disabled or whose object is inactive; true for every
// other object.
bool IsActiveOrNotBehaviour(const MonoObject* script);
// Enabled, and its game object active in the hierarchy.
bool IsActiveAndEnabled(const MonoObject* script);
// The engine component of that class on the script's object, added (and logged on failure,
// naming what) when the object lacks it; null without an object or when it cannot be added.
::Object* EngineComponentOf(const MonoObject* script, int classID, const char* what);

// The script components of type T on the transform's object and its ancestors, nearest first,
// skipping objects that are inactive in the hierarchy.
template<class T>
void GetComponentsInParent(Transform* start, std::vector<T*>& out);

Transform* ParentOf(const Transform& transform);
// False when the transform's object is inactive in the hierarchy; else its script components.
bool ActiveScriptComponentsAt(const Transform& transform, std::vector<MonoObject*>& out);

template<class T>
void GetComponentsInParent(Transform* start, std::vector<T*>& out)
{
    out.clear();
    PooledList<MonoObject*> scratch;
    for (Transform* t = start; t != nullptr; t = ParentOf(*t))
    {
        if (!ActiveScriptComponentsAt(*t, *scratch))
            continue;
        for (MonoObject* object : *scratch)
            if (T* found = CachedDynamicCast<T>(object))
                out.push_back(found);
    }
}

template<class T>
T* GetComponent(const Orvane::GameObject& go)
{
    PooledList<MonoObject*> scratch;
    ScriptComponentsOf(go, *scratch);
    for (MonoObject* object : *scratch)
        if (T* found = CachedDynamicCast<T>(object))
            return found;
    return nullptr;
}
} // namespace OrvaneEngine::UI
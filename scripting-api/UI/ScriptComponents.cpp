#include "scripting-api/UI/ScriptComponents.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/RectTransformRef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace OrvaneEngine::UI
{
namespace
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
} // namespace

::Object* NativeOf(const MonoObject* script)
{
    auto* wrapper = CachedDynamicCast<const OrvaneEngine::Object>(script);
    if (wrapper == nullptr)
        return nullptr;
    return static_cast<::Object*>(wrapper->m_CachedPtr.load(std::memory_order_acquire));
}

Orvane::GameObject* GameObjectOf(const MonoObject* script)
{
    ::Object* native = NativeOf(script);
    if (auto* component = CachedDynamicCast<Orvane::Component>(native))
        return component->GetGameObjectPtr();
    return CachedDynamicCast<Orvane::GameObject>(native);
}

Transform* TransformOf(const MonoObject* script)
{
    Orvane::GameObject* go = GameObjectOf(script);
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

Transform* NativeTransform(const ObjectRefBase& handle)
{
    if (!handle)
        return nullptr;
    return CachedDynamicCast<Transform>(static_cast<::Object*>(handle.GetCachedPtr()));
}

RectTransformRef OwnRectTransform(const MonoObject* component)
{
    Transform* transform = TransformOf(component);
    if (transform == nullptr)
        return RectTransformRef();
    return RectTransformRef::From(
        ObjectRefBase(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(transform))));
}

void ScriptComponentsOf(const Orvane::GameObject& go, std::vector<MonoObject*>& out)
{
    out.clear();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvane::Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        if (MonoObject* script = component->GetCachedScriptingObject())
            out.push_back(script);
    }
}

bool IsActiveAndEnabled(const MonoObject* script)
{
    auto* behaviour = CachedDynamicCast<::Behaviour>(NativeOf(script));
    return behaviour != nullptr && behaviour->GetEnabled() && behaviour->GetGameObjectPtr() != nullptr &&
           behaviour->GetGameObject().IsActive();
}

bool IsActiveOrNotBehaviour(const MonoObject* script)
{
    if (CachedDynamicCast<const OrvaneEngine::Behaviour>(script) == nullptr)
        return true;
    return IsActiveAndEnabled(script);
}

Transform* ParentOf(const Transform& transform)
{
    return transform.GetParent();
}

bool ActiveScriptComponentsAt(const Transform& transform, std::vector<MonoObject*>& out)
{
    out.clear();
    const Orvane::GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    ScriptComponentsOf(*go, out);
    return true;
}

::Object* EngineComponentOf(const MonoObject* script, int classID, const char* what)
{
    Orvane::GameObject* go = GameObjectOf(script);
    if (go == nullptr)
        return nullptr;
    if (Orvane::Component* existing = go->QueryComponentExactTypeImplementation(classID))
        return existing;
    std::string error;
    Orvane::Component* added = AddComponent(*go, classID, nullptr, &error);
    if (added == nullptr)
        ErrorString((std::string(what) + ": the engine component could not be added: " + error).c_str());
    return added;
}
} // namespace OrvaneEngine::UI

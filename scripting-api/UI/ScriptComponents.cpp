/*
 * Leads from script objects to the engine objects behind them and answers the questions the UI
 * code asks there. NativeOf is the base step: the game object, transform and active-state lookups
 * build on it, so a script object whose engine object is gone yields null or false in them. The
 * component listings go the other way, from a game object to the script objects of its components.
 */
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
::Object* NativeOf(const MonoObject* script)
{
    auto* wrapper = CachedDynamicCast<const OrvaneEngine::Object>(script);
    if (wrapper == nullptr)
        return nullptr;
    // Acquire order keeps reads made through the pointer from moving ahead of the load.
    return static_cast<::Object*>(wrapper->m_CachedPtr.load(std::memory_order_acquire));
}

Orvane::GameObject* GameObjectOf(const MonoObject* script)
{
    ::Object* native = NativeOf(script);
    // The script object may stand for a component or for a game object itself; a component leads
    // to its owner, and anything else gives null.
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
    // A handle to something other than a transform also gives null.
    return CachedDynamicCast<Transform>(static_cast<::Object*>(handle.GetCachedPtr()));
}

RectTransformRef OwnRectTransform(const MonoObject* component)
{
    Transform* transform = TransformOf(component);
    // An empty reference stands for a missing transform, so no wrapper is requested for null.
    if (transform == nullptr)
        return RectTransformRef();
    return RectTransformRef::From(
        ObjectRefBase(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(transform))));
}

namespace
{
// One body serves both list types: raw pointers for brief use, and counted references for callers
// that must keep the script objects alive while they work through the list.
template<class Entry>
void ListScriptComponents(const Orvane::GameObject& go, std::vector<Entry>& out)
{
    // The caller's list is replaced, not extended, which lets a borrowed list be reused.
    out.clear();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvane::Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // Components that have no script object yet are left out; none is created for them here.
        if (MonoObject* script = component->GetCachedScriptingObject())
            out.emplace_back(script);
    }
}
} // namespace

void ScriptComponentsOf(const Orvane::GameObject& go, std::vector<MonoObject*>& out)
{
    ListScriptComponents(go, out);
}

void ScriptComponentsOf(const Orvane::GameObject& go, std::vector<ScriptRef<MonoObject>>& out)
{
    ListScriptComponents(go, out);
}

bool IsActiveAndEnabled(const MonoObject* script)
{
    auto* behaviour = CachedDynamicCast<::Behaviour>(NativeOf(script));
    // The game object pointer is tested before GetGameObject is used, so a behaviour without an
    // owner counts as inactive. An object that is not a behaviour also gives false.
    return behaviour != nullptr && behaviour->GetEnabled() && behaviour->GetGameObjectPtr() != nullptr &&
           behaviour->GetGameObject().IsActive();
}

bool IsActiveOrNotBehaviour(const MonoObject* script)
{
    // Script objects that are not behaviours cannot be disabled, so they pass without a look at
    // their game object.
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
    // Cleared before the test, so a false result leaves an empty list and not the components of
    // the object visited before.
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
    // An existing component is reused, so repeated calls do not add a second one.
    if (Orvane::Component* existing = go->QueryComponentExactTypeImplementation(classID))
        return existing;
    std::string error;
    Orvane::Component* added = AddComponent(*go, classID, nullptr, &error);
    // The failure is logged under the caller's name in what, and the null goes back to the caller,
    // which must handle it.
    if (added == nullptr)
        ErrorString((std::string(what) + ": the engine component could not be added: " + error).c_str());
    return added;
}
} // namespace OrvaneEngine::UI

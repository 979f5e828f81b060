#include "scripting-api/ComponentRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

namespace
{
using OrvaneEngine::ObjectRefBase;

Orvane::Component& ComponentOrRaise(OrvaneEngine::Object* self)
{
    return static_cast<Orvane::Component&>(ObjectRefBase::NativeObjectOrRaise(self));
}

MonoObject* Component_get_gameObject(OrvaneEngine::Object* self)
{
    Orvane::GameObject* go = ComponentOrRaise(self).GetGameObjectPtr();
    return go != nullptr ? Scripting::ScriptingWrapperFor(go) : nullptr;
}

MonoObject* Component_get_transform(OrvaneEngine::Object* self)
{
    Orvane::GameObject* go = ComponentOrRaise(self).GetGameObjectPtr();
    if (go == nullptr)
        Scripting::RaiseMonoException("The component is not attached to any game object!");
    return go->GetComponentCount() > 0 ? Scripting::ScriptingWrapperFor(go->GetComponentPtrAtIndex(0)) : nullptr;
}

// By class name, on the component's game object; none without one.
MonoObject* Component_GetComponent(OrvaneEngine::Object* self, MonoString* name)
{
    Orvane::GameObject* go = ComponentOrRaise(self).GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    return Scripting::GetScriptingWrapperOfComponentOfGameObject(*go, name != nullptr ? name->text : std::string());
}

// A component on no game object has nothing to search: as a search on a null game object.
Orvane::GameObject& GameObjectOfOrRaise(OrvaneEngine::Object* self)
{
    Orvane::GameObject* go = ComponentOrRaise(self).GetGameObjectPtr();
    if (go == nullptr)
        ObjectRefBase::RaiseNullReference();
    return *go;
}

// The found handle goes into the slot that ends at the given address.
void Component_GetComponentFastPath(OrvaneEngine::Object* self, MonoObject* type, void* oneFurtherThanResultValue)
{
    Orvane::GameObject& go = GameObjectOfOrRaise(self);
    MonoObject** slot = static_cast<MonoObject**>(oneFurtherThanResultValue) - 1;
    *slot = ScriptingGetComponentsOfTypeFromGameObjectFastPath(&go, type);
}

void Component_GetComponentsForListInternal(OrvaneEngine::Object* self, MonoObject* searchType, MonoObject* resultList)
{
    OrvaneEngine::SearchComponentsOf(GameObjectOfOrRaise(self), searchType, false, false, true, false, false,
                                     resultList);
}
} // namespace

namespace OrvaneEngine
{
GameObjectRef ComponentRef::get_gameObject() const
{
    return GameObjectRef(static_cast<Object*>(Component_get_gameObject(GetWrapper())));
}

ObjectRef<> ComponentRef::get_transform() const
{
    return ObjectRef<>(static_cast<Object*>(Component_get_transform(GetWrapper())));
}

ObjectRef<> ComponentRef::GetComponent(const std::string& className) const
{
    ScriptRef<MonoString> name(mono_string_new_len(mono_domain_get(), className.data(), className.size()));
    return ObjectRef<>(static_cast<Object*>(Component_GetComponent(GetWrapper(), name.Get())));
}

ObjectRef<> ComponentRef::GetComponentFastPath(const std::type_info& type) const
{
    MonoObject* found[1] = {nullptr};
    Component_GetComponentFastPath(GetWrapper(), GameObjectRef::TypeObjectOf(type), found + 1);
    return ObjectRef<>(static_cast<Object*>(found[0]));
}

void ComponentRef::GetComponents(MonoObject* type, MonoObject* results) const
{
    Component_GetComponentsForListInternal(GetWrapper(), type, results);
}

ScriptRef<MonoArray> ComponentRef::GetComponents(MonoObject* type) const
{
    return get_gameObject().GetComponents(type);
}

ScriptRef<MonoArray> ComponentRef::GetComponentsInChildren(MonoObject* type, bool includeInactive) const
{
    return get_gameObject().GetComponentsInChildren(type, includeInactive);
}

ScriptRef<MonoArray> ComponentRef::GetComponentsInParent(MonoObject* type, bool includeInactive) const
{
    return get_gameObject().GetComponentsInParent(type, includeInactive);
}

void ComponentRef::Register()
{
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.Component")
        .Instance<&Component_get_gameObject>("get_gameObject")
        .Instance<&Component_get_transform>("get_transform")
        .Instance<&Component_GetComponent>("GetComponent")
        .Instance<&Component_GetComponentFastPath>("GetComponentFastPath")
        .Instance<&Component_GetComponentsForListInternal>("GetComponentsForListInternal");
}
} // namespace OrvaneEngine

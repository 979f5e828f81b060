#include "scripting-api/ComponentRef.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/InternalCalls.h"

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
    static const InternalCallEntry kCalls[] = {
        {"get_gameObject", InternalCallAddress(&Component_get_gameObject)},
        {"get_transform", InternalCallAddress(&Component_get_transform)},
        {"GetComponent", InternalCallAddress(&Component_GetComponent)},
    };
    RegisterInternalCalls("OrvaneEngine.Component", kCalls);
}
} // namespace OrvaneEngine

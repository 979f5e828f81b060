/*
 * Creates script data objects from a class name, a type object or an existing script instance, and
 * checks handles. The file-local functions do the work: Register binds them as internal calls and
 * the C++ methods call the same ones, so scripts and C++ share one path.
 */
#include "scripting-api/ScriptableObjectRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"

namespace
{
void ScriptableObject_Internal_CreateScriptableObject(OrvaneEngine::ScriptableObject* self)
{
    Scripting::CreateEngineScriptableObject(self);
}

MonoObject* ScriptableObject_CreateInstance(MonoString* className)
{
    // A null name is looked up as the empty text, so the null string is never dereferenced.
    return Scripting::CreateScriptableObject(className != nullptr ? className->text : std::string());
}

MonoObject* ScriptableObject_CreateInstanceFromType(MonoObject* type)
{
    return Scripting::CreateScriptableObjectWithType(type, true);
}

void ScriptableObject_INTERNAL_CALL_SetDirty(OrvaneEngine::Object* self)
{
    // The result is dropped: the call is made for its check of the handle.
    OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self);
}

OrvaneEngine::ScriptableObjectRef Handle(MonoObject* instance)
{
    // The cast is unchecked, so instance must be an engine object or null; null stays null.
    return OrvaneEngine::ScriptableObjectRef(static_cast<OrvaneEngine::Object*>(instance));
}
} // namespace

namespace OrvaneEngine
{
void ScriptableObjectRef::Internal_CreateScriptableObject(ScriptableObject* self)
{
    ScriptableObject_Internal_CreateScriptableObject(self);
}

ScriptableObjectRef ScriptableObjectRef::CreateInstance(const std::string& className)
{
    // A named local, so that the reference lives until the creation call below has returned.
    ScriptRef<MonoString> name(mono_string_new_len(mono_domain_get(), className.data(), className.size()));
    return Handle(ScriptableObject_CreateInstance(name.Get()));
}

ScriptableObjectRef ScriptableObjectRef::CreateInstance(MonoObject* type)
{
    return Handle(ScriptableObject_CreateInstanceFromType(type));
}

void ScriptableObjectRef::SetDirty() const
{
    ScriptableObject_INTERNAL_CALL_SetDirty(GetWrapper());
}

MonoObject* ScriptableObjectRef::TypeObjectOf(const std::type_info& type)
{
    MonoClass* klass = mono_orvane_class_for_cpp_type(type);
    // A C++ type without a script class gives null, which CreateInstance<T>() hands on as its type
    // argument.
    return klass != nullptr ? scripting_class_get_object(klass) : nullptr;
}

void ScriptableObjectRef::Register()
{
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.ScriptableObject")
        .Static<&ScriptableObject_Internal_CreateScriptableObject>("Internal_CreateScriptableObject")
        .Static<&ScriptableObject_CreateInstance>("CreateInstance")
        .Static<&ScriptableObject_CreateInstanceFromType>("CreateInstanceFromType")
        .Instance<&ScriptableObject_INTERNAL_CALL_SetDirty>("INTERNAL_CALL_SetDirty");
}
} // namespace OrvaneEngine

/*
 * Gives scripts and native code one path to an engine object's name, flags and text form. The
 * internal calls in the unnamed namespace do the work, and the reference's members call the same
 * functions, so both callers meet the same null and dead rules. Calls that need the native object
 * go through NativeObjectOrRaise, while equality and the instance ID read only the wrapper.
 */
#include "scripting-api/ObjectRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
using OrvaneEngine::ObjectRefBase;

// ---- The internal calls; the members call these too ----

MonoString* Object_get_name(OrvaneEngine::Object* self)
{
    const char* name = ObjectRefBase::NativeObjectOrRaise(self).GetName();
    // A native object without a name yields an empty managed string, never a null one.
    return mono_string_new_wrapper(name != nullptr ? name : "");
}

void Object_set_name(OrvaneEngine::Object* self, MonoString* name)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(self);
    native.SetName(name != nullptr ? name->text.c_str() : "");
}

int Object_get_hideFlags(OrvaneEngine::Object* self)
{
    return ObjectRefBase::NativeObjectOrRaise(self).GetHideFlags();
}

void Object_set_hideFlags(OrvaneEngine::Object* self, int flags)
{
    ObjectRefBase::NativeObjectOrRaise(self).SetHideFlags(flags);
}

std::string ObjectTypeName(OrvaneEngine::Object* wrapper, ::Object& native)
{
    // Native code sees one class ID for script components, so the script's own type name has to
    // come from the wrapper's managed class. A class Enemy in namespace Game gives "Game.Enemy",
    // and without a namespace just "Enemy". If no managed class is found, the native class name
    // below is used.
    if (native.GetClassID() == kClassMonoBehaviour)
    {
        MonoClass* klass = mono_object_get_class(wrapper);
        if (klass != nullptr)
            return klass->nameSpace.empty() ? klass->name : klass->nameSpace + "." + klass->name;
    }
    const char* className = native.GetClassName();
    return std::string("OrvaneEngine.") + (className != nullptr ? className : "Object");
}

MonoString* Object_ToString(OrvaneEngine::Object* self)
{
    if (self == nullptr)
        ObjectRefBase::RaiseNullReference();
    // Read directly instead of through NativeObjectOrRaise, because a dead object must print as
    // "null" here and not raise.
    auto* native = static_cast<::Object*>(self->m_CachedPtr.load(std::memory_order_acquire));
    if (native == nullptr)
        return mono_string_new_wrapper("null");
    // A camera object named Main reads "Main (OrvaneEngine.Camera)".
    const std::string text = std::string(native->GetName()) + " (" + ObjectTypeName(self, *native) + ")";
    return mono_string_new_len(mono_domain_get(), text.data(), text.size());
}

std::string TextOf(MonoString* string)
{
    // Takes a counted reference for the length of the call. The text is copied into the result
    // before this reference is dropped.
    ScriptRef<MonoString> held(string);
    return string != nullptr ? string->text : "";
}
} // namespace

namespace OrvaneEngine
{
bool ObjectRefBase::Equals(MonoObject* other) const
{
    if (!m_Slot)
        RaiseNullReference();
    // The cast gives null for an object of another type, so comparing with a string is true on a
    // dead reference and false on a live one.
    return CompareBaseObjects(m_Slot.Get(), dynamic_cast<Object*>(other));
}

int ObjectRefBase::GetInstanceID() const
{
    if (!m_Slot)
        RaiseNullReference();
    return m_Slot->m_InstanceID.load(std::memory_order_relaxed);
}

void* ObjectRefBase::GetCachedPtr() const
{
    if (!m_Slot)
        RaiseNullReference();
    return m_Slot->m_CachedPtr.load(std::memory_order_acquire);
}

std::string ObjectRefBase::get_name() const
{
    // A null slot is passed on as it is; the internal call raises for it.
    return TextOf(Object_get_name(m_Slot.Get()));
}

void ObjectRefBase::set_name(const std::string& name) const
{
    // Holds the new managed string until the setter has read it.
    ScriptRef<MonoString> text(mono_string_new_len(mono_domain_get(), name.data(), name.size()));
    Object_set_name(m_Slot.Get(), text.Get());
}

int ObjectRefBase::get_hideFlags() const
{
    return Object_get_hideFlags(m_Slot.Get());
}

void ObjectRefBase::set_hideFlags(int flags) const
{
    Object_set_hideFlags(m_Slot.Get(), flags);
}

std::string ObjectRefBase::ToString() const
{
    return TextOf(Object_ToString(m_Slot.Get()));
}

::Object& ObjectRefBase::NativeObjectOrRaise(const Object* wrapper)
{
    if (wrapper == nullptr)
        RaiseNullReference();
    void* native = wrapper->m_CachedPtr.load(std::memory_order_acquire);
    // This call must not return, since the pointer is dereferenced right after it.
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(const_cast<Object*>(wrapper));
    return *static_cast<::Object*>(native);
}

void ObjectRefBase::RaiseNullReference()
{
    throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
}

void ObjectRefBase::Register()
{
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.Object")
        .Instance<&Object_get_name>("get_name")
        .Instance<&Object_set_name>("set_name")
        .Instance<&Object_get_hideFlags>("get_hideFlags")
        .Instance<&Object_set_hideFlags>("set_hideFlags")
        .Instance<&Object_ToString>("ToString");
    RegisterLifetimeCalls();
}
} // namespace OrvaneEngine

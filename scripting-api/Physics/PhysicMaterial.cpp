/*
 * Creates script-side surface materials and forwards their friction, bounciness and combine
 * settings to the native material. A forwarded accessor resolves its script object to the native
 * one on the call itself, so no native pointer is kept between calls. The C++ accessors and the
 * internal calls bound in Register go through the same template functions, so both raise the same
 * exceptions. Construction keeps an order: the script wrapper is made first, then the native
 * material is produced, reset, named, bound to that wrapper and awakened.
 */
#include "scripting-api/Physics/PhysicMaterial.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/EngineClassRegistration.h"

namespace
{
::PhysicMaterial& MaterialOrRaise(OrvaneEngine::Object* self)
{
    ::Object& native = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self);
    // The reference above is already a live object, so null here means an object of another class,
    // which gets its own exception.
    auto* material = dynamic_object_cast<::PhysicMaterial>(&native);
    if (material == nullptr)
        throw System::InvalidCastException("The object is not a PhysicMaterial");
    return *material;
}

// A fresh native material at its defaults, named, bound to the new script object.
void PhysicMaterial_Internal_CreateDynamicsMaterial(OrvaneEngine::Object* self, MonoString* name)
{
    // Checked before Produce, so a null script object does not leave behind a native material that
    // nothing is bound to.
    if (self == nullptr)
        OrvaneEngine::ObjectRefBase::RaiseNullReference();
    auto* native = static_cast<::PhysicMaterial*>(
        ::Object::Produce(::PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset sets the defaults first; the name and the binding follow it.
    native->Reset();
    // A null string, which is what the parameterless constructor passes, becomes the empty name.
    native->SetName(name != nullptr ? name->text.c_str() : "");
    Scripting::ConnectScriptingWrapperToObject(self, native);
    // Runs last, so the awakening sees a material that already has its values, its name and its
    // script object.
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The native accessor is a template argument, so an instantiation is a plain function with no
// state, whose address the binder can take. T must match the native signature exactly, which is
// why the combine modes use int and not the script enumeration.
template<class T, T (::PhysicMaterial::*Get)() const>
T Material_Get(OrvaneEngine::Object* self)
{
    return (MaterialOrRaise(self).*Get)();
}
template<class T, void (::PhysicMaterial::*Set)(T)>
void Material_Set(OrvaneEngine::Object* self, T value)
{
    (MaterialOrRaise(self).*Set)(value);
}
// The second friction axis: not simulated, and not even resolved.
float Material_GetUnbacked(OrvaneEngine::Object*)
{
    // The object parameter stays so that the signature fits an instance call; since it is never
    // resolved, a null or destroyed material reads 0 here and does not raise.
    return 0.0f;
}
void Material_SetUnbacked(OrvaneEngine::Object*, float) {}

OrvaneEngine::PhysicMaterial NewMaterial(const std::string* name)
{
    // The wrapper comes from the runtime with no native object behind it yet; the create call
    // below supplies one.
    ScriptingObjectPtr wrapper = MonoInstantiateScriptingWrapperForClassID(::PhysicMaterial::kClassID);
    // Without a script runtime there is no handle to hold a material.
    if (wrapper == nullptr)
        return OrvaneEngine::PhysicMaterial(nullptr);
    // mono_string_new_len allocates and so may start a collection. The wrapper is put into the
    // handle before that, and is read again through GetWrapper for the create call.
    const OrvaneEngine::PhysicMaterial handle(static_cast<OrvaneEngine::Object*>(wrapper));
    ScriptRef<MonoString> text;
    if (name != nullptr)
        text = ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), name->data(), name->size()));
    PhysicMaterial_Internal_CreateDynamicsMaterial(handle.GetWrapper(), text.Get());
    return handle;
}
} // namespace

namespace OrvaneEngine
{
// Default construction makes a real native material. Code that wants an empty handle must
// construct from nullptr instead.
PhysicMaterial::PhysicMaterial() : PhysicMaterial(NewMaterial(nullptr)) {}
PhysicMaterial::PhysicMaterial(const std::string& name) : PhysicMaterial(NewMaterial(&name)) {}

PhysicMaterial PhysicMaterial::Of(::PhysicMaterial* native)
{
    // Null is tested first, so the wrapper lookup is reached with a real material.
    return native != nullptr ? PhysicMaterial(static_cast<Object*>(Scripting::ScriptingWrapperFor(native)))
                             : PhysicMaterial(nullptr);
}

::PhysicMaterial* PhysicMaterial::NativeOrNull(const PhysicMaterial& material)
{
    // Never raises, unlike the accessors: a live object of another class gives null through the
    // cast, where MaterialOrRaise would throw.
    return material ? dynamic_cast<::PhysicMaterial*>(static_cast<::Object*>(material.GetCachedPtr())) : nullptr;
}

// Defines one get_/set_ pair for a float property by pasting the name onto both prefixes.
#define ORVANE_MATERIAL_FLOAT(name, Getter, Setter)                                                                    \
    float PhysicMaterial::get_##name() const                                                                           \
    {                                                                                                                  \
        return Material_Get<float, &::PhysicMaterial::Getter>(GetWrapper());                                           \
    }                                                                                                                  \
    void PhysicMaterial::set_##name(float value) const                                                                 \
    {                                                                                                                  \
        Material_Set<float, &::PhysicMaterial::Setter>(GetWrapper(), value);                                           \
    }
// Expands to get_dynamicFriction and set_dynamicFriction over the native GetDynamicFriction and
// SetDynamicFriction.
ORVANE_MATERIAL_FLOAT(dynamicFriction, GetDynamicFriction, SetDynamicFriction)
ORVANE_MATERIAL_FLOAT(staticFriction, GetStaticFriction, SetStaticFriction)
ORVANE_MATERIAL_FLOAT(bounciness, GetBounciness, SetBounciness)
#undef ORVANE_MATERIAL_FLOAT

PhysicMaterialCombine PhysicMaterial::get_frictionCombine() const
{
    return static_cast<PhysicMaterialCombine>(Material_Get<int, &::PhysicMaterial::GetFrictionCombine>(GetWrapper()));
}
void PhysicMaterial::set_frictionCombine(PhysicMaterialCombine value) const
{
    // The mode crosses as its number, so Maximum arrives as 3; no range check is made on this
    // side.
    Material_Set<int, &::PhysicMaterial::SetFrictionCombine>(GetWrapper(), static_cast<int>(value));
}
PhysicMaterialCombine PhysicMaterial::get_bounceCombine() const
{
    return static_cast<PhysicMaterialCombine>(Material_Get<int, &::PhysicMaterial::GetBounceCombine>(GetWrapper()));
}
void PhysicMaterial::set_bounceCombine(PhysicMaterialCombine value) const
{
    Material_Set<int, &::PhysicMaterial::SetBounceCombine>(GetWrapper(), static_cast<int>(value));
}
float PhysicMaterial::get_dynamicFriction2() const
{
    // Goes through the same unbacked function as the script call, so both give 0 even for a null
    // handle.
    return Material_GetUnbacked(GetWrapper());
}
void PhysicMaterial::set_dynamicFriction2(float value) const
{
    Material_SetUnbacked(GetWrapper(), value);
}
float PhysicMaterial::get_staticFriction2() const
{
    return Material_GetUnbacked(GetWrapper());
}
void PhysicMaterial::set_staticFriction2(float value) const
{
    Material_SetUnbacked(GetWrapper(), value);
}

void PhysicMaterial::Register()
{
    EngineClassBuilder("OrvaneEngine", "PhysicMaterial")
        .Parent(EngineClass("Object"))
        .Sealed()
        .CppType<PhysicMaterialObject>();
    using M = ::PhysicMaterial;
    // The strings must equal the method names of the script class, since Mono finds internal calls
    // by class and method name. The create call is bound as static and gets the new object as an
    // ordinary argument, so it makes its own null check.
    InternalCallBinder<Object*>("OrvaneEngine.PhysicMaterial")
        .Static<&PhysicMaterial_Internal_CreateDynamicsMaterial>("Internal_CreateDynamicsMaterial")
        .Instance<&Material_Get<float, &M::GetDynamicFriction>>("get_dynamicFriction")
        .Instance<&Material_Set<float, &M::SetDynamicFriction>>("set_dynamicFriction")
        .Instance<&Material_Get<float, &M::GetStaticFriction>>("get_staticFriction")
        .Instance<&Material_Set<float, &M::SetStaticFriction>>("set_staticFriction")
        .Instance<&Material_Get<float, &M::GetBounciness>>("get_bounciness")
        .Instance<&Material_Set<float, &M::SetBounciness>>("set_bounciness")
        .Instance<&Material_Get<int, &M::GetFrictionCombine>>("get_frictionCombine")
        .Instance<&Material_Set<int, &M::SetFrictionCombine>>("set_frictionCombine")
        .Instance<&Material_Get<int, &M::GetBounceCombine>>("get_bounceCombine")
        .Instance<&Material_Set<int, &M::SetBounceCombine>>("set_bounceCombine")
        .Instance<&Material_GetUnbacked>("get_dynamicFriction2")
        .Instance<&Material_SetUnbacked>("set_dynamicFriction2")
        .Instance<&Material_GetUnbacked>("get_staticFriction2")
        .Instance<&Material_SetUnbacked>("set_staticFriction2");
}
} // namespace OrvaneEngine

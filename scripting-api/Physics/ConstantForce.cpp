/*
 * Exposes the four vectors of a constant force component to native handles and to managed scripts.
 * Both routes use the same functions, which resolve the component, then read or write a native
 * field chosen by a template argument. Writes share one check that refuses non-finite values, so a
 * new vector property should go through ConstantForce_SetVector to keep that rule. Register
 * creates the managed class before it binds the accessors.
 */
#include "scripting-api/Physics/ConstantForce.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>
#include <string>

namespace
{
::ConstantForce& ConstantForceOrRaise(OrvaneEngine::Object* self)
{
    ::Object& native = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self);
    auto* force = dynamic_object_cast<::ConstantForce>(&native);
    // A null or destroyed handle has already raised by now, so a null here means a live component
    // of another type.
    if (force == nullptr)
        throw System::InvalidCastException("The component is not a ConstantForce");
    return *force;
}

// The four vectors by the field each names; the name is the property's, for the refusal.
template<Vector3f ConstantForce::*Field>
void ConstantForce_GetVector(OrvaneEngine::Object* self, OrvaneEngine::Vector3& value)
{
    // The member pointer is a template argument, so each field gets its own function with the
    // two-parameter shape that Register binds.
    value = OrvaneEngine::ToScript(ConstantForceOrRaise(self).*Field);
}
// Resolves the component before looking at the value, so a null handle raises even when the value
// would be refused, and the log entry can name the component. The name parameter serves only the
// message.
template<Vector3f ConstantForce::*Field>
void ConstantForce_SetVector(OrvaneEngine::Object* self, const OrvaneEngine::Vector3& value, const char* name)
{
    ::ConstantForce& force = ConstantForceOrRaise(self);
    // A non-finite push would turn the body's whole state into NaN on the next step.
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
    {
        // A refusal is logged, not raised, and covers the whole vector: writing (1, NaN, 0) leaves
        // the old x, y and z in place. The script carries on after the call, so it learns of the
        // refusal only from the log.
        ErrorStringObject((std::string("ConstantForce.") + name + ": the value is not finite; it was refused.").c_str(),
                          force.GetInstanceID());
        return;
    }
    // The field is assigned directly, with no native setter in between, so the check above is the
    // only one made on this path.
    force.*Field = OrvaneEngine::ToNative(value);
}
// The bound setters take just the object and the value. These small functions supply the property
// name that the shared template also needs, so field and name must be kept in step.
void ConstantForce_INTERNAL_set_force(OrvaneEngine::Object* self, const OrvaneEngine::Vector3& value)
{
    ConstantForce_SetVector<&::ConstantForce::m_Force>(self, value, "force");
}
void ConstantForce_INTERNAL_set_relativeForce(OrvaneEngine::Object* self, const OrvaneEngine::Vector3& value)
{
    ConstantForce_SetVector<&::ConstantForce::m_RelativeForce>(self, value, "relativeForce");
}
void ConstantForce_INTERNAL_set_torque(OrvaneEngine::Object* self, const OrvaneEngine::Vector3& value)
{
    ConstantForce_SetVector<&::ConstantForce::m_Torque>(self, value, "torque");
}
void ConstantForce_INTERNAL_set_relativeTorque(OrvaneEngine::Object* self, const OrvaneEngine::Vector3& value)
{
    ConstantForce_SetVector<&::ConstantForce::m_RelativeTorque>(self, value, "relativeTorque");
}
} // namespace

namespace OrvaneEngine
{
ConstantForceRef ConstantForceRef::From(::ConstantForce* native)
{
    return FaceOf<ConstantForceRef>(native);
}

// Builds one property's accessor pair. For force and m_Force, the getter instantiates the read
// template on the field, while the setter calls ConstantForce_INTERNAL_set_force by pasting the
// name. A new property therefore needs a setter function of that exact form, or the macro will not
// compile.
#define ORVANE_CONSTANT_FORCE_VECTOR(name, Field)                                                                      \
    Vector3 ConstantForceRef::get_##name() const                                                                       \
    {                                                                                                                  \
        Vector3 value{};                                                                                               \
        ConstantForce_GetVector<&::ConstantForce::Field>(GetWrapper(), value);                                         \
        return value;                                                                                                  \
    }                                                                                                                  \
    void ConstantForceRef::set_##name(const Vector3& value) const                                                      \
    {                                                                                                                  \
        ConstantForce_INTERNAL_set_##name(GetWrapper(), value);                                                        \
    }
ORVANE_CONSTANT_FORCE_VECTOR(force, m_Force)
ORVANE_CONSTANT_FORCE_VECTOR(relativeForce, m_RelativeForce)
ORVANE_CONSTANT_FORCE_VECTOR(torque, m_Torque)
ORVANE_CONSTANT_FORCE_VECTOR(relativeTorque, m_RelativeTorque)
#undef ORVANE_CONSTANT_FORCE_VECTOR

void ConstantForceRef::Register()
{
    // The parent is Behaviour, looked up by name, so that class has to be available when this
    // runs.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "ConstantForce").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // Getters are bound straight from the template, since reading needs no name, and setters
    // through the named functions. Each "INTERNAL_" pair must refer to the same native field, or a
    // script would read back something other than what it wrote.
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.ConstantForce")
        .Instance<&ConstantForce_GetVector<&::ConstantForce::m_Force>>("INTERNAL_get_force")
        .Instance<&ConstantForce_INTERNAL_set_force>("INTERNAL_set_force")
        .Instance<&ConstantForce_GetVector<&::ConstantForce::m_RelativeForce>>("INTERNAL_get_relativeForce")
        .Instance<&ConstantForce_INTERNAL_set_relativeForce>("INTERNAL_set_relativeForce")
        .Instance<&ConstantForce_GetVector<&::ConstantForce::m_Torque>>("INTERNAL_get_torque")
        .Instance<&ConstantForce_INTERNAL_set_torque>("INTERNAL_set_torque")
        .Instance<&ConstantForce_GetVector<&::ConstantForce::m_RelativeTorque>>("INTERNAL_get_relativeTorque")
        .Instance<&ConstantForce_INTERNAL_set_relativeTorque>("INTERNAL_set_relativeTorque");
}
} // namespace OrvaneEngine

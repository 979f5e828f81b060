#include "scripting-api/Physics/Rigidbody.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RendererFaceSupport.h"

namespace
{
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::Vector3;
using Wrapper = OrvaneEngine::Object;

::Rigidbody& BodyOrRaise(Wrapper* self)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(self);
    auto* body = dynamic_cast<::Rigidbody*>(&native);
    if (body == nullptr)
        throw System::InvalidCastException("The component is not a Rigidbody");
    return *body;
}

// ---- Internal calls ----
void Body_INTERNAL_get_velocity(Wrapper* self, Vector3& value)
{
    value = OrvaneEngine::ToScript(BodyOrRaise(self).GetVelocity());
}
void Body_INTERNAL_set_velocity(Wrapper* self, const Vector3& value)
{
    BodyOrRaise(self).SetVelocity(OrvaneEngine::ToNative(value));
}
void Body_INTERNAL_CALL_AddForce(Wrapper* self, const Vector3& force, int mode)
{
    BodyOrRaise(self).AddForce(OrvaneEngine::ToNative(force), mode);
}
} // namespace

namespace OrvaneEngine
{
RigidbodyRef RigidbodyRef::From(::Rigidbody* native)
{
    return FaceOf<RigidbodyRef>(native);
}

Vector3 RigidbodyRef::get_velocity() const
{
    Vector3 value{};
    Body_INTERNAL_get_velocity(GetWrapper(), value);
    return value;
}
void RigidbodyRef::set_velocity(const Vector3& value) const
{
    Body_INTERNAL_set_velocity(GetWrapper(), value);
}

void RigidbodyRef::AddForce(const Vector3& force, ForceMode mode) const
{
    Body_INTERNAL_CALL_AddForce(GetWrapper(), force, static_cast<int>(mode));
}
void RigidbodyRef::AddForce(float x, float y, float z, ForceMode mode) const
{
    AddForce(Vector3(x, y, z), mode);
}

void RigidbodyRef::Register()
{
    ManagedClassBuilder body = EngineClassBuilder("OrvaneEngine", "Rigidbody").Parent(EngineClass("Component"));
    body.Sealed();
    RegisterRendererFaceClass(body);
    InternalCallBinder<Wrapper*>("OrvaneEngine.Rigidbody")
        .Instance<&Body_INTERNAL_get_velocity>("INTERNAL_get_velocity")
        .Instance<&Body_INTERNAL_set_velocity>("INTERNAL_set_velocity")
        .Instance<&Body_INTERNAL_CALL_AddForce>("INTERNAL_CALL_AddForce");
}
} // namespace OrvaneEngine

#include "scripting-api/Physics/Colliders.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/RendererFaceSupport.h"

namespace
{
using OrvaneEngine::ObjectRefBase;
using Wrapper = OrvaneEngine::Object;

::Collider& ColliderOrRaise(Wrapper* self)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(self);
    auto* collider = dynamic_cast<::Collider*>(&native);
    if (collider == nullptr)
        throw System::InvalidCastException("The component is not a Collider");
    return *collider;
}

MonoObject* Collider_get_attachedRigidbody(Wrapper* self)
{
    ::Rigidbody* body = ColliderOrRaise(self).GetRigidbody();
    return body != nullptr ? Scripting::ScriptingWrapperFor(body) : nullptr;
}
} // namespace

namespace OrvaneEngine
{
ColliderRef ColliderRef::From(::Collider* native)
{
    return FaceOf<ColliderRef>(native);
}

::Collider* ColliderRef::NativeOrNull(const ColliderRef& collider)
{
    return collider ? dynamic_cast<::Collider*>(static_cast<::Object*>(collider.GetCachedPtr())) : nullptr;
}

RigidbodyRef ColliderRef::get_attachedRigidbody() const
{
    return RigidbodyRef(static_cast<Object*>(Collider_get_attachedRigidbody(GetWrapper())));
}

void ColliderRef::Register()
{
    // The wheel and every other collider's objects are wrappers of this class.
    ManagedClassBuilder collider = EngineClassBuilder("OrvaneEngine", "Collider").Parent(EngineClass("Component"));
    RegisterRendererFaceClass(collider);
    InternalCallBinder<Wrapper*>("OrvaneEngine.Collider")
        .Instance<&Collider_get_attachedRigidbody>("get_attachedRigidbody");
}
} // namespace OrvaneEngine

/*
 * Gives 3D colliders two entrances to one set of functions: the handle classes that native code
 * calls, and the internal calls that managed code reaches by name. A property read or write passes
 * its wrapper to a function or template instance that finds the native collider, raises if there
 * is none of the right type, and converts vectors, bounds and object references on the way in or
 * out. Register binds those same functions by name, so a change to one shows on both sides. No
 * state is kept here; the values live on the native collider.
 */
#include "scripting-api/Physics/Colliders.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/ColliderBinding.h"
#include "scripting-api/Physics/PhysicMaterial.h"
#include "scripting-api/Physics/RaycastHit.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/RendererFaceSupport.h"

namespace
{
using ColliderBinding::ColliderOrRaise;
using ColliderBinding::Shape_Get;
using ColliderBinding::Shape_GetVector;
using ColliderBinding::Shape_Set;
using ColliderBinding::Shape_SetVector;
using Wrapper = OrvaneEngine::Object;

void Collider_INTERNAL_get_bounds(Wrapper* self, OrvaneEngine::Bounds& value)
{
    // The collider is resolved and its bounds converted before the assignment, so a raised
    // exception leaves value as the caller had it.
    value = OrvaneEngine::ScriptBoundsOf(ColliderOrRaise(self).GetBounds());
}
void Collider_INTERNAL_CALL_ClosestPointOnBounds(Wrapper* self, const OrvaneEngine::Vector3& position,
                                                 OrvaneEngine::Vector3& value)
{
    Vector3f closest;
    float sqrDistance = 0.0f;
    // The native call fills two outputs, but only the point is handed back; the float is there
    // because the call needs somewhere to write it.
    ColliderOrRaise(self).ClosestPointOnBounds(OrvaneEngine::ToNative(position), closest, sqrDistance);
    value = OrvaneEngine::ToScript(closest);
}
bool Collider_INTERNAL_CALL_Internal_Raycast(Wrapper* self, const OrvaneEngine::Ray& ray,
                                             OrvaneEngine::RaycastHit& hitInfo, float maxDistance)
{
    // Cleared before the handle is resolved, so a miss or a raised exception leaves no stale
    // collider in a reused hitInfo. The other fields keep their old contents on a miss, so a
    // caller must go by the return value before reading them.
    hitInfo.m_Collider = OrvaneEngine::ColliderRef();
    ::Collider& collider = ColliderOrRaise(self);
    // Origin and direction are converted one by one, and the direction is taken as the script's
    // ray returns it, with no scaling here.
    const ::Ray nativeRay(OrvaneEngine::ToNative(ray.get_origin()), OrvaneEngine::ToNative(ray.get_direction()));
    ::RaycastHit native;
    if (!collider.Raycast(nativeRay, maxDistance, native))
        return false;
    // FromNative replaces the whole struct, so the collider has to be assigned after it; in the
    // other order the assignment would be overwritten.
    hitInfo = OrvaneEngine::RaycastHit::FromNative(native);
    // The handle is built from the wrapper the call was made on, so the hit names the very object
    // the script asked about.
    hitInfo.m_Collider = OrvaneEngine::ColliderRef(self);
    return true;
}

MonoObject* Collider_get_attachedRigidbody(Wrapper* self)
{
    ::Rigidbody* body = ColliderOrRaise(self).GetRigidbody();
    // A collider without a body is an ordinary case and gives a null object, unlike a null
    // collider handle, which has already raised above.
    return body != nullptr ? Scripting::ScriptingWrapperFor(body) : nullptr;
}

// A script object as the engine reference it stands for: its instance ID, 0 for null.
template<class Native>
PPtr<Native> ReferenceOf(MonoObject* object)
{
    // The cast is unchecked, so callers must pass either null or the wrapper of an engine object;
    // the type named by Native is not verified here.
    auto* wrapper = static_cast<Wrapper*>(object);
    // Only the ID is read and no native object is looked up. A wrapper whose ID is 42 gives a
    // reference to 42, and a null wrapper gives a reference to 0. The relaxed load makes the read
    // of the ID atomic but orders no other memory access around it.
    return PPtr<Native>::FromInstanceID(wrapper != nullptr ? wrapper->m_InstanceID.load(std::memory_order_relaxed) : 0);
}

MonoObject* Collider_get_sharedMaterial(Wrapper* self)
{
    ::PhysicMaterial* material = ColliderOrRaise(self).GetMaterial();
    // Reads the current material without creating one, so a collider that has none gives null.
    // Collider_get_material is the variant that instantiates.
    return material != nullptr ? Scripting::ScriptingWrapperFor(material) : nullptr;
}
void Collider_set_sharedMaterial(Wrapper* self, MonoObject* material)
{
    // Null travels as instance ID 0, so clearing the material takes the same path as setting one.
    // The collider is resolved as well, so a null or destroyed handle raises even when the new
    // material is null.
    ColliderOrRaise(self).SetMaterial(ReferenceOf<::PhysicMaterial>(material));
}
// A getter that can change the collider: it asks for an instance belonging to this collider and,
// if that is a different object, stores it as the collider's material. A caller that only wants to
// look should use Collider_get_sharedMaterial.
MonoObject* Collider_get_material(Wrapper* self)
{
    ::Collider& collider = ColliderOrRaise(self);
    ::PhysicMaterial* shared = collider.GetMaterial();
    ::PhysicMaterial& own = ::PhysicMaterial::GetInstantiatedMaterial(shared, collider);
    // The two addresses are equal when the collider already holds its own instance, and then
    // nothing is written. When they differ, the store is what lets later reads find the instance;
    // without it the collider would go on using the shared material while the script edited
    // another.
    if (&own != shared)
        collider.SetMaterial(&own);
    // The result comes from a reference, so no null test is needed here, unlike in the shared
    // getter.
    return Scripting::ScriptingWrapperFor(&own);
}

// ShapeOrRaise narrows in steps: a null or destroyed handle raises first, then a component that is
// no collider, then a collider of another shape. A mesh is therefore read only from a real
// MeshCollider.
MonoObject* MeshCollider_get_sharedMesh(Wrapper* self)
{
    ::Mesh* mesh = ColliderBinding::ShapeOrRaise<::MeshCollider>(self).GetSharedMesh();
    return mesh != nullptr ? Scripting::ScriptingWrapperFor(mesh) : nullptr;
}
void MeshCollider_set_sharedMesh(Wrapper* self, MonoObject* mesh)
{
    // The mesh is handed over as an ID-based reference, with null as 0, in the same way as a
    // shared material.
    ColliderBinding::ShapeOrRaise<::MeshCollider>(self).SetSharedMesh(ReferenceOf<::Mesh>(mesh));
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
    // The handle is tested first, so the cached pointer is read only for a live object. The
    // pointer is then viewed as the native base class, from which dynamic_cast can check the real
    // type; a component that is no collider gives null here instead of an exception.
    return collider ? dynamic_cast<::Collider*>(static_cast<::Object*>(collider.GetCachedPtr())) : nullptr;
}

bool ColliderRef::get_enabled() const
{
    // This is the same template instance that Register binds as "get_enabled". Type and accessor
    // are template arguments, so each property gets a plain function of its own without a
    // handwritten body.
    return Shape_Get<::Collider, bool, &::Collider::GetEnabled>(GetWrapper());
}
void ColliderRef::set_enabled(bool value) const
{
    Shape_Set<::Collider, bool, &::Collider::SetEnabled>(GetWrapper(), value);
}
bool ColliderRef::get_isTrigger() const
{
    return Shape_Get<::Collider, bool, &::Collider::GetIsTrigger>(GetWrapper());
}
void ColliderRef::set_isTrigger(bool value) const
{
    Shape_Set<::Collider, bool, &::Collider::SetIsTrigger>(GetWrapper(), value);
}
float ColliderRef::get_contactOffset() const
{
    return Shape_Get<::Collider, float, &::Collider::GetContactOffset>(GetWrapper());
}
void ColliderRef::set_contactOffset(float value) const
{
    Shape_Set<::Collider, float, &::Collider::SetContactOffset>(GetWrapper(), value);
}
Bounds ColliderRef::get_bounds() const
{
    Bounds value{};
    // Calls the bound function directly, with a zeroed local standing in for the out parameter of
    // the managed call.
    Collider_INTERNAL_get_bounds(GetWrapper(), value);
    return value;
}
Vector3 ColliderRef::ClosestPointOnBounds(const Vector3& position) const
{
    Vector3 value{};
    Collider_INTERNAL_CALL_ClosestPointOnBounds(GetWrapper(), position, value);
    return value;
}
bool ColliderRef::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const
{
    // The handle adds no checks of its own; the clearing and filling of hitInfo happen in the
    // function called here.
    return Collider_INTERNAL_CALL_Internal_Raycast(GetWrapper(), ray, hitInfo, maxDistance);
}

// Defines the getter and setter of one vector property. With BoxColliderRef, BoxCollider, size,
// GetSize and SetSize it yields BoxColliderRef::get_size and set_size. The "::" before Native
// picks the global engine class, which matters because this code sits inside the OrvaneEngine
// namespace.
#define ORVANE_SHAPE_VECTOR(Face, Native, name, Getter, Setter)                                                        \
    Vector3 Face::get_##name() const                                                                                   \
    {                                                                                                                  \
        Vector3 value{};                                                                                               \
        Shape_GetVector<::Native, &::Native::Getter>(GetWrapper(), value);                                             \
        return value;                                                                                                  \
    }                                                                                                                  \
    void Face::set_##name(const Vector3& value) const                                                                  \
    {                                                                                                                  \
        Shape_SetVector<::Native, &::Native::Setter>(GetWrapper(), value);                                             \
    }
// The scalar counterpart: Type is both the return type of the getter and the parameter type of the
// setter, and the value passes through without conversion.
#define ORVANE_SHAPE_VALUE(Face, Native, Type, name, Getter, Setter)                                                   \
    Type Face::get_##name() const                                                                                      \
    {                                                                                                                  \
        return Shape_Get<::Native, Type, &::Native::Getter>(GetWrapper());                                             \
    }                                                                                                                  \
    void Face::set_##name(Type value) const                                                                            \
    {                                                                                                                  \
        Shape_Set<::Native, Type, &::Native::Setter>(GetWrapper(), value);                                             \
    }
// Each line here must match a pair declared in the header, and its accessors should be the ones
// bound in Register, or the native and managed sides would reach different values.
ORVANE_SHAPE_VECTOR(BoxColliderRef, BoxCollider, center, GetCenter, SetCenter)
ORVANE_SHAPE_VECTOR(BoxColliderRef, BoxCollider, size, GetSize, SetSize)
ORVANE_SHAPE_VECTOR(SphereColliderRef, SphereCollider, center, GetCenter, SetCenter)
ORVANE_SHAPE_VALUE(SphereColliderRef, SphereCollider, float, radius, GetRadius, SetRadius)
ORVANE_SHAPE_VECTOR(CapsuleColliderRef, CapsuleCollider, center, GetCenter, SetCenter)
ORVANE_SHAPE_VALUE(CapsuleColliderRef, CapsuleCollider, float, radius, GetRadius, SetRadius)
ORVANE_SHAPE_VALUE(CapsuleColliderRef, CapsuleCollider, float, height, GetHeight, SetHeight)
ORVANE_SHAPE_VALUE(CapsuleColliderRef, CapsuleCollider, int, direction, GetDirection, SetDirection)
#undef ORVANE_SHAPE_VECTOR
#undef ORVANE_SHAPE_VALUE

RigidbodyRef ColliderRef::get_attachedRigidbody() const
{
    // The internal functions return the runtime's base object type, so the result is cast to the
    // engine object type before it is wrapped. A null result simply becomes a null handle.
    return RigidbodyRef(static_cast<Object*>(Collider_get_attachedRigidbody(GetWrapper())));
}
PhysicMaterial ColliderRef::get_sharedMaterial() const
{
    return PhysicMaterial(static_cast<Object*>(Collider_get_sharedMaterial(GetWrapper())));
}
void ColliderRef::set_sharedMaterial(const ObjectRefBase& material) const
{
    Collider_set_sharedMaterial(GetWrapper(), material.GetWrapper());
}
PhysicMaterial ColliderRef::get_material() const
{
    // Reading through this handle may instantiate and store a material, just as the managed call
    // does.
    return PhysicMaterial(static_cast<Object*>(Collider_get_material(GetWrapper())));
}
void ColliderRef::set_material(const ObjectRefBase& material) const
{
    // Uses the shared setter, so the given material itself is stored and no copy is made at this
    // point. A later get_material decides whether an instance is needed.
    Collider_set_sharedMaterial(GetWrapper(), material.GetWrapper());
}

MeshColliderRef MeshColliderRef::From(::MeshCollider* native)
{
    return FaceOf<MeshColliderRef>(native);
}
Mesh MeshColliderRef::get_sharedMesh() const
{
    return Mesh(static_cast<Object*>(MeshCollider_get_sharedMesh(GetWrapper())));
}
void MeshColliderRef::set_sharedMesh(const ObjectRefBase& mesh) const
{
    MeshCollider_set_sharedMesh(GetWrapper(), mesh.GetWrapper());
}
bool MeshColliderRef::get_convex() const
{
    return Shape_Get<::MeshCollider, bool, &::MeshCollider::GetConvex>(GetWrapper());
}
void MeshColliderRef::set_convex(bool value) const
{
    Shape_Set<::MeshCollider, bool, &::MeshCollider::SetConvex>(GetWrapper(), value);
}

void ColliderRef::Register()
{
    // The wheel and every other collider's objects are wrappers of this class.
    ManagedClassBuilder collider = EngineClassBuilder("OrvaneEngine", "Collider").Parent(EngineClass("Component"));
    // Collider is registered before the loop below, which looks it up by name as the parent of the
    // shape classes.
    RegisterRendererFaceClass(collider);
    // Scalars and object references are bound under their accessor names, while vectors and bounds
    // use the "INTERNAL_" names and pass through reference parameters. "set_material" and
    // "set_sharedMaterial" share one function; only their getters differ. The names must match the
    // managed declarations exactly.
    InternalCallBinder<Wrapper*>("OrvaneEngine.Collider")
        .Instance<&Shape_Get<::Collider, bool, &::Collider::GetEnabled>>("get_enabled")
        .Instance<&Shape_Set<::Collider, bool, &::Collider::SetEnabled>>("set_enabled")
        .Instance<&Shape_Get<::Collider, bool, &::Collider::GetIsTrigger>>("get_isTrigger")
        .Instance<&Shape_Set<::Collider, bool, &::Collider::SetIsTrigger>>("set_isTrigger")
        .Instance<&Shape_Get<::Collider, float, &::Collider::GetContactOffset>>("get_contactOffset")
        .Instance<&Shape_Set<::Collider, float, &::Collider::SetContactOffset>>("set_contactOffset")
        .Instance<&Collider_get_attachedRigidbody>("get_attachedRigidbody")
        .Instance<&Collider_get_sharedMaterial>("get_sharedMaterial")
        .Instance<&Collider_set_sharedMaterial>("set_sharedMaterial")
        .Instance<&Collider_get_material>("get_material")
        .Instance<&Collider_set_sharedMaterial>("set_material")
        .Instance<&Collider_INTERNAL_get_bounds>("INTERNAL_get_bounds")
        .Instance<&Collider_INTERNAL_CALL_ClosestPointOnBounds>("INTERNAL_CALL_ClosestPointOnBounds")
        .Instance<&Collider_INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast");
    // The shapes differ only in name at this stage; their own members are bound afterwards.
    for (const char* shape : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"})
    {
        ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", shape).Parent(EngineClass("Collider"));
        // Sealing comes before the builder is handed over for registration. Collider itself is
        // left unsealed, since these classes derive from it.
        builder.Sealed();
        RegisterRendererFaceClass(builder);
    }
    // Extents have no entry because the handle derives them from size: a size of (2, 4, 6) reads
    // as extents (1, 2, 3), and writing those extents stores (2, 4, 6) again.
    InternalCallBinder<Wrapper*>("OrvaneEngine.BoxCollider")
        .Instance<&Shape_GetVector<::BoxCollider, &::BoxCollider::GetCenter>>("INTERNAL_get_center")
        .Instance<&Shape_SetVector<::BoxCollider, &::BoxCollider::SetCenter>>("INTERNAL_set_center")
        .Instance<&Shape_GetVector<::BoxCollider, &::BoxCollider::GetSize>>("INTERNAL_get_size")
        .Instance<&Shape_SetVector<::BoxCollider, &::BoxCollider::SetSize>>("INTERNAL_set_size");
    InternalCallBinder<Wrapper*>("OrvaneEngine.SphereCollider")
        .Instance<&Shape_GetVector<::SphereCollider, &::SphereCollider::GetCenter>>("INTERNAL_get_center")
        .Instance<&Shape_SetVector<::SphereCollider, &::SphereCollider::SetCenter>>("INTERNAL_set_center")
        .Instance<&Shape_Get<::SphereCollider, float, &::SphereCollider::GetRadius>>("get_radius")
        .Instance<&Shape_Set<::SphereCollider, float, &::SphereCollider::SetRadius>>("set_radius");
    // The centre goes through the vector templates and the rest through the scalar ones, with
    // direction as an int, matching the types used by the handle.
    InternalCallBinder<Wrapper*>("OrvaneEngine.CapsuleCollider")
        .Instance<&Shape_GetVector<::CapsuleCollider, &::CapsuleCollider::GetCenter>>("INTERNAL_get_center")
        .Instance<&Shape_SetVector<::CapsuleCollider, &::CapsuleCollider::SetCenter>>("INTERNAL_set_center")
        .Instance<&Shape_Get<::CapsuleCollider, float, &::CapsuleCollider::GetRadius>>("get_radius")
        .Instance<&Shape_Set<::CapsuleCollider, float, &::CapsuleCollider::SetRadius>>("set_radius")
        .Instance<&Shape_Get<::CapsuleCollider, float, &::CapsuleCollider::GetHeight>>("get_height")
        .Instance<&Shape_Set<::CapsuleCollider, float, &::CapsuleCollider::SetHeight>>("set_height")
        .Instance<&Shape_Get<::CapsuleCollider, int, &::CapsuleCollider::GetDirection>>("get_direction")
        .Instance<&Shape_Set<::CapsuleCollider, int, &::CapsuleCollider::SetDirection>>("set_direction");
    // The mesh needs handwritten functions because a script object must be turned into a reference
    // and back; the convex flag fits the scalar templates.
    InternalCallBinder<Wrapper*>("OrvaneEngine.MeshCollider")
        .Instance<&MeshCollider_get_sharedMesh>("get_sharedMesh")
        .Instance<&MeshCollider_set_sharedMesh>("set_sharedMesh")
        .Instance<&Shape_Get<::MeshCollider, bool, &::MeshCollider::GetConvex>>("get_convex")
        .Instance<&Shape_Set<::MeshCollider, bool, &::MeshCollider::SetConvex>>("set_convex");
}
} // namespace OrvaneEngine

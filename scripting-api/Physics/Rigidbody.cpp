/*
 * Gives scripts their handle on the engine's rigid body: property access, forces, moves, sleep
 * control and sweeps. A call on RigidbodyRef passes the script object to one of the free functions
 * at the top; that function resolves it to the native body through BodyOrRaise, converts vectors
 * and rotations with ToNative, calls the engine and converts structures in the answer back to
 * script types. Register binds those same functions under their internal-call names, so script
 * calls and C++ calls share one set of checks. No body is stored here: it is looked up afresh
 * whenever it is needed.
 */
#include "scripting-api/Physics/Rigidbody.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>

namespace
{
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;
using Wrapper = OrvaneEngine::Object;

::Rigidbody& BodyOrRaise(Wrapper* self)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(self);
    // A live object can still be of the wrong type, so the cast is checked: a wrapper around some
    // other component ends in InvalidCastException and not in a call on a foreign object.
    auto* body = dynamic_object_cast<::Rigidbody>(&native);
    if (body == nullptr)
        throw System::InvalidCastException("The component is not a Rigidbody");
    // The reference is only borrowed: callers use it within one call and do not keep it, since the
    // body may be destroyed between calls.
    return *body;
}

// ---- Internal calls ----
// Scalars by their accessors' names; vectors and rotations through INTERNAL_get_/INTERNAL_set_.
template<class T, T (::Rigidbody::*Get)() const>
T Body_Get(Wrapper* self)
{
    // The accessor is a template argument, not a run-time one, so each property becomes a plain
    // function with its own address, which is what Register hands to the binder. T must match the
    // engine getter's return type exactly, and the getter must be const, or the instantiation does
    // not compile.
    return (BodyOrRaise(self).*Get)();
}
// The value goes to the engine's setter as it came. T must be exactly the setter's parameter type,
// so a setter that takes a converted structure goes through Body_SetValue instead.
template<class T, void (::Rigidbody::*Set)(T)>
void Body_Set(Wrapper* self, T value)
{
    (BodyOrRaise(self).*Set)(value);
}
// Get is auto because the engine's type differs from Script: any getter will do whose result a
// ToScript overload turns into Script. The answer leaves through a reference parameter, the form
// in which the INTERNAL_get_ calls hand over structures.
template<class Script, auto Get>
void Body_GetValue(Wrapper* self, Script& value)
{
    // The body is resolved before the assignment, so an exception leaves value as it was.
    value = OrvaneEngine::ToScript((BodyOrRaise(self).*Get)());
}
// The mirror of Body_GetValue: the value comes in by reference, and ToNative picks the engine's
// type from Script, so one template serves both the Vector3 and the Quaternion properties.
template<class Script, auto Set>
void Body_SetValue(Wrapper* self, const Script& value)
{
    (BodyOrRaise(self).*Set)(OrvaneEngine::ToNative(value));
}
// The settings the body does not keep: resolved (so a dead body still raises), then 0.
template<class T>
T Body_Unbacked(Wrapper* self)
{
    (void)BodyOrRaise(self);
    // Value-initialised: 0 for float and false for bool.
    return T();
}
// The value is dropped after the check, so a script that writes 5 and reads the property back gets
// 0.
template<class T>
void Body_SetUnbacked(Wrapper* self, T)
{
    (void)BodyOrRaise(self);
}

// One template serves AddForce, AddRelativeForce, AddTorque and AddRelativeTorque, which share one
// shape. The fixed member type makes the compiler refuse an engine method with other parameters.
// mode travels as the number of a ForceMode.
template<void (::Rigidbody::*Apply)(const Vector3f&, int)>
void Body_Force(Wrapper* self, const Vector3& force, int mode)
{
    (BodyOrRaise(self).*Apply)(OrvaneEngine::ToNative(force), mode);
}
// Two vectors of one type stand side by side here, so a swapped call would still compile: the
// force comes first, then the position.
void Body_INTERNAL_CALL_AddForceAtPosition(Wrapper* self, const Vector3& force, const Vector3& position, int mode)
{
    BodyOrRaise(self).AddForceAtPosition(OrvaneEngine::ToNative(force), OrvaneEngine::ToNative(position), mode);
}
// radius and upwardsModifier are both floats, so the compiler would not notice a swap; the order
// here must stay the one that callers of the bound name use.
void Body_INTERNAL_CALL_AddExplosionForce(Wrapper* self, float force, const Vector3& position, float radius,
                                          float upwardsModifier, int mode)
{
    BodyOrRaise(self).AddExplosionForce(force, OrvaneEngine::ToNative(position), radius, upwardsModifier, mode);
}
void Body_INTERNAL_CALL_ClosestPointOnBounds(Wrapper* self, const Vector3& position, Vector3& value)
{
    Vector3f closest;
    // The engine reports the squared distance along with the point; scripts get only the point, so
    // the distance is received in a local and dropped.
    float sqrDistance = 0.0f;
    BodyOrRaise(self).ClosestPointOnBounds(OrvaneEngine::ToNative(position), closest, sqrDistance);
    value = OrvaneEngine::ToScript(closest);
}
void Body_INTERNAL_CALL_GetPointVelocity(Wrapper* self, const Vector3& point, Vector3& value)
{
    value = OrvaneEngine::ToScript(BodyOrRaise(self).GetPointVelocity(OrvaneEngine::ToNative(point)));
}
// Same shape as the point query above. The engine method alone decides how the relative point is
// read; no transform is applied to it here.
void Body_INTERNAL_CALL_GetRelativePointVelocity(Wrapper* self, const Vector3& point, Vector3& value)
{
    value = OrvaneEngine::ToScript(BodyOrRaise(self).GetRelativePointVelocity(OrvaneEngine::ToNative(point)));
}
void Body_INTERNAL_CALL_MovePosition(Wrapper* self, const Vector3& position)
{
    BodyOrRaise(self).MovePosition(OrvaneEngine::ToNative(position));
}
void Body_INTERNAL_CALL_MoveRotation(Wrapper* self, const OrvaneEngine::Quaternion& rotation)
{
    BodyOrRaise(self).MoveRotation(OrvaneEngine::ToNative(rotation));
}
// For engine methods with neither argument nor result: Sleep, WakeUp and the two resets.
// IsSleeping answers a value and so has a function of its own.
template<void (::Rigidbody::*Action)()>
void Body_Action(Wrapper* self)
{
    (BodyOrRaise(self).*Action)();
}
bool Body_INTERNAL_CALL_IsSleeping(Wrapper* self)
{
    return BodyOrRaise(self).IsSleeping();
}
void Body_INTERNAL_CALL_SetDensity(Wrapper* self, float density)
{
    BodyOrRaise(self).SetDensity(density);
}

// The sweeps test the direction before they resolve the body.
bool BodySweepDirection(const Vector3& direction, Vector3f& unit)
{
    const float length = direction.get_magnitude();
    // Written as a negated greater-than so that NaN fails too, since comparing NaN this way is
    // false. Infinity is turned away separately, because dividing by it would give zeros or NaN.
    // unit stays unwritten on this path, so callers must stop on false.
    if (!(length > 1e-5f) || !std::isfinite(length))
        return false;
    // (0, 0, 5) has length 5 and goes on as (0, 0, 1): the length of the direction does not scale
    // the sweep, and maxDistance alone sets its reach.
    unit = OrvaneEngine::ToNative(direction / length);
    return true;
}
// The steps have a fixed order: clear the collider, test the direction, resolve the body, ask the
// world. A direction that is too short thus answers false even on a dead body, while a usable one
// raises there.
bool Body_INTERNAL_CALL_SweepTest(Wrapper* self, const Vector3& direction, OrvaneEngine::RaycastHit& hitInfo,
                                  float maxDistance, int q)
{
    // Cleared ahead of every exit, so neither a false answer nor an exception leaves a collider
    // from an earlier query. The other fields keep what the caller had until a hit is found.
    hitInfo.m_Collider = OrvaneEngine::ColliderRef();
    Vector3f unit;
    if (!BodySweepDirection(direction, unit))
        return false;
    ::Rigidbody& body = BodyOrRaise(self);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    ::RaycastHit native;
    // The tests run left to right: the manager is checked before it is used, and a NaN distance is
    // turned away before the engine sees it, while +infinity passes on. kAllLayers is -1, all bits
    // set, so unlike the default of the ray queries the mask also includes layer 2; this call
    // offers no mask to narrow it.
    if (manager == nullptr || std::isnan(maxDistance) ||
        !manager->GetPhysicsQuery().SweepRigidbodyTest(body.GetActor(), unit, maxDistance, native,
                                                       OrvaneEngine::Physics::kAllLayers, q))
        return false;
    // The engine wrote to a local record, so hitInfo is replaced as a whole and only after a
    // success.
    hitInfo = OrvaneEngine::RaycastHit::FromNative(native);
    return true;
}
// Makes the same checks in the same order as the single sweep, but has no record to clear. A
// rejected direction, an absent manager and a NaN distance give an empty list, which reads the
// same as a sweep that met nothing.
OrvaneEngine::Physics::Hits Body_SweepTestAll(Wrapper* self, const Vector3& direction, float maxDistance, int q)
{
    Vector3f unit;
    if (!BodySweepDirection(direction, unit))
        return {};
    ::Rigidbody& body = BodyOrRaise(self);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || std::isnan(maxDistance))
        return {};
    // No sort or filter is applied: the list gets one script record for each engine hit, in the
    // engine's order.
    OrvaneEngine::Physics::Hits hits;
    for (const ::RaycastHit& hit : manager->GetPhysicsQuery().SweepRigidbodyTestAll(
             body.GetActor(), unit, maxDistance, OrvaneEngine::Physics::kAllLayers, q))
        hits.push_back(OrvaneEngine::RaycastHit::FromNative(hit));
    return hits;
}
} // namespace

namespace OrvaneEngine
{
RigidbodyRef RigidbodyRef::From(::Rigidbody* native)
{
    return FaceOf<RigidbodyRef>(native);
}

// Writes the getter and setter of one plain-value property. With (float, drag, GetDrag, SetDrag)
// it yields get_drag, which runs Body_Get on GetDrag, and set_drag, which runs Body_Set on
// SetDrag. The setter is const because it changes the engine's body and not the reference. Type
// must match the engine's accessors exactly; constraints and interpolation, for example, pass as
// int.
#define ORVANE_BODY_SCALAR(Type, name, Getter, Setter)                                                                 \
    Type RigidbodyRef::get_##name() const                                                                              \
    {                                                                                                                  \
        return Body_Get<Type, &::Rigidbody::Getter>(GetWrapper());                                                     \
    }                                                                                                                  \
    void RigidbodyRef::set_##name(Type value) const                                                                    \
    {                                                                                                                  \
        Body_Set<Type, &::Rigidbody::Setter>(GetWrapper(), value);                                                     \
    }
// Takes no accessor names, because the pair ends in the functions that only resolve the body.
// Giving such a property an effect means moving it to ORVANE_BODY_SCALAR and changing its two
// entries in Register as well.
#define ORVANE_BODY_UNBACKED(Type, name)                                                                               \
    Type RigidbodyRef::get_##name() const                                                                              \
    {                                                                                                                  \
        return Body_Unbacked<Type>(GetWrapper());                                                                      \
    }                                                                                                                  \
    void RigidbodyRef::set_##name(Type value) const                                                                    \
    {                                                                                                                  \
        Body_SetUnbacked<Type>(GetWrapper(), value);                                                                   \
    }
// The structure form: the getter passes a value-initialised local as the out parameter and returns
// it by value, and the setter takes a reference. Type is the script type; the engine's own type
// appears only inside Body_GetValue and Body_SetValue.
#define ORVANE_BODY_VECTOR(Type, name, Getter, Setter)                                                                 \
    Type RigidbodyRef::get_##name() const                                                                              \
    {                                                                                                                  \
        Type value{};                                                                                                  \
        Body_GetValue<Type, &::Rigidbody::Getter>(GetWrapper(), value);                                                \
        return value;                                                                                                  \
    }                                                                                                                  \
    void RigidbodyRef::set_##name(const Type& value) const                                                             \
    {                                                                                                                  \
        Body_SetValue<Type, &::Rigidbody::Setter>(GetWrapper(), value);                                                \
    }
// Each property stands in two places: here for C++ callers and in Register for scripts. The
// compiler does not compare the two lists, so a property added or retyped in one must be changed
// in the other by hand.
ORVANE_BODY_VECTOR(Vector3, velocity, GetVelocity, SetVelocity)
ORVANE_BODY_VECTOR(Vector3, angularVelocity, GetAngularVelocity, SetAngularVelocity)
ORVANE_BODY_VECTOR(Vector3, position, GetPosition, SetPosition)
ORVANE_BODY_VECTOR(Quaternion, rotation, GetRotation, SetRotation)
ORVANE_BODY_VECTOR(Vector3, centerOfMass, GetCenterOfMass, SetCenterOfMass)
ORVANE_BODY_VECTOR(Vector3, inertiaTensor, GetInertiaTensor, SetInertiaTensor)
ORVANE_BODY_VECTOR(Quaternion, inertiaTensorRotation, GetInertiaTensorRotation, SetInertiaTensorRotation)
ORVANE_BODY_SCALAR(float, drag, GetDrag, SetDrag)
ORVANE_BODY_SCALAR(float, angularDrag, GetAngularDrag, SetAngularDrag)
ORVANE_BODY_SCALAR(float, mass, GetMass, SetMass)
ORVANE_BODY_SCALAR(float, maxAngularVelocity, GetMaxAngularVelocity, SetMaxAngularVelocity)
ORVANE_BODY_SCALAR(float, sleepThreshold, GetSleepThreshold, SetSleepThreshold)
ORVANE_BODY_SCALAR(bool, useGravity, GetUseGravity, SetUseGravity)
ORVANE_BODY_SCALAR(bool, isKinematic, GetIsKinematic, SetIsKinematic)
ORVANE_BODY_SCALAR(bool, freezeRotation, GetFreezeRotation, SetFreezeRotation)
ORVANE_BODY_SCALAR(bool, detectCollisions, GetDetectCollisions, SetDetectCollisions)
ORVANE_BODY_SCALAR(int, constraints, GetConstraints, SetConstraints)
ORVANE_BODY_SCALAR(int, collisionDetectionMode, GetCollisionDetectionMode, SetCollisionDetectionMode)
ORVANE_BODY_SCALAR(int, interpolation, GetInterpolation, SetInterpolation)
ORVANE_BODY_SCALAR(int, solverIterationCount, GetSolverIterationCount, SetSolverIterationCount)
ORVANE_BODY_UNBACKED(float, maxDepenetrationVelocity)
ORVANE_BODY_UNBACKED(float, sleepVelocity)
ORVANE_BODY_UNBACKED(float, sleepAngularVelocity)
ORVANE_BODY_UNBACKED(bool, useConeFriction)
#undef ORVANE_BODY_SCALAR
#undef ORVANE_BODY_UNBACKED
#undef ORVANE_BODY_VECTOR

Vector3 RigidbodyRef::get_worldCenterOfMass() const
{
    // Written out by hand, since the pair macro would also need a setter and this value is only
    // read.
    Vector3 value{};
    Body_GetValue<Vector3, &::Rigidbody::GetWorldCenterOfMass>(GetWrapper(), value);
    return value;
}

// ForceMode becomes an int here because the internal calls carry it as a number. The overload with
// three floats builds a vector and calls this form, so a change made here reaches both; the
// relative and torque pairs below are built the same way.
void RigidbodyRef::AddForce(const Vector3& force, ForceMode mode) const
{
    Body_Force<&::Rigidbody::AddForce>(GetWrapper(), force, static_cast<int>(mode));
}
void RigidbodyRef::AddForce(float x, float y, float z, ForceMode mode) const
{
    AddForce(Vector3(x, y, z), mode);
}
// The vector is passed on in the caller's relative axes; it is not rotated here, and the engine
// method deals with its frame.
void RigidbodyRef::AddRelativeForce(const Vector3& force, ForceMode mode) const
{
    Body_Force<&::Rigidbody::AddRelativeForce>(GetWrapper(), force, static_cast<int>(mode));
}
void RigidbodyRef::AddRelativeForce(float x, float y, float z, ForceMode mode) const
{
    AddRelativeForce(Vector3(x, y, z), mode);
}
void RigidbodyRef::AddTorque(const Vector3& torque, ForceMode mode) const
{
    Body_Force<&::Rigidbody::AddTorque>(GetWrapper(), torque, static_cast<int>(mode));
}
void RigidbodyRef::AddTorque(float x, float y, float z, ForceMode mode) const
{
    AddTorque(Vector3(x, y, z), mode);
}
void RigidbodyRef::AddRelativeTorque(const Vector3& torque, ForceMode mode) const
{
    Body_Force<&::Rigidbody::AddRelativeTorque>(GetWrapper(), torque, static_cast<int>(mode));
}
void RigidbodyRef::AddRelativeTorque(float x, float y, float z, ForceMode mode) const
{
    AddRelativeTorque(Vector3(x, y, z), mode);
}
void RigidbodyRef::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) const
{
    Body_INTERNAL_CALL_AddForceAtPosition(GetWrapper(), force, position, static_cast<int>(mode));
}
void RigidbodyRef::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                     float upwardsModifier, ForceMode mode) const
{
    Body_INTERNAL_CALL_AddExplosionForce(GetWrapper(), explosionForce, explosionPosition, explosionRadius,
                                         upwardsModifier, static_cast<int>(mode));
}
Vector3 RigidbodyRef::ClosestPointOnBounds(const Vector3& position) const
{
    // The answer comes through an out parameter, as the bound function returns void; the two
    // velocity queries below work in the same way.
    Vector3 value{};
    Body_INTERNAL_CALL_ClosestPointOnBounds(GetWrapper(), position, value);
    return value;
}
Vector3 RigidbodyRef::GetPointVelocity(const Vector3& worldPoint) const
{
    Vector3 value{};
    Body_INTERNAL_CALL_GetPointVelocity(GetWrapper(), worldPoint, value);
    return value;
}
Vector3 RigidbodyRef::GetRelativePointVelocity(const Vector3& relativePoint) const
{
    Vector3 value{};
    Body_INTERNAL_CALL_GetRelativePointVelocity(GetWrapper(), relativePoint, value);
    return value;
}
void RigidbodyRef::MovePosition(const Vector3& position) const
{
    Body_INTERNAL_CALL_MovePosition(GetWrapper(), position);
}
void RigidbodyRef::MoveRotation(const Quaternion& rotation) const
{
    Body_INTERNAL_CALL_MoveRotation(GetWrapper(), rotation);
}
void RigidbodyRef::Sleep() const
{
    Body_Action<&::Rigidbody::Sleep>(GetWrapper());
}
void RigidbodyRef::WakeUp() const
{
    Body_Action<&::Rigidbody::WakeUp>(GetWrapper());
}
bool RigidbodyRef::IsSleeping() const
{
    return Body_INTERNAL_CALL_IsSleeping(GetWrapper());
}
void RigidbodyRef::ResetCenterOfMass() const
{
    Body_Action<&::Rigidbody::ResetCenterOfMass>(GetWrapper());
}
void RigidbodyRef::ResetInertiaTensor() const
{
    Body_Action<&::Rigidbody::ResetInertiaTensor>(GetWrapper());
}
void RigidbodyRef::SetDensity(float density) const
{
    Body_INTERNAL_CALL_SetDensity(GetWrapper(), density);
}
// False stands both for a miss and for a sweep that was not made, so the point, normal and
// distance in hitInfo count only when the answer is true.
bool RigidbodyRef::SweepTest(const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                             QueryTriggerInteraction q) const
{
    return Body_INTERNAL_CALL_SweepTest(GetWrapper(), direction, hitInfo, maxDistance, static_cast<int>(q));
}
Physics::Hits RigidbodyRef::SweepTestAll(const Vector3& direction, float maxDistance, QueryTriggerInteraction q) const
{
    return Body_SweepTestAll(GetWrapper(), direction, maxDistance, static_cast<int>(q));
}

// Declares the class to the script runtime, as a sealed child of Component, and then binds its
// internal calls. The strings are the contract with the script side: they are matched by name at
// run time, so a misspelt one still compiles.
void RigidbodyRef::Register()
{
    ManagedClassBuilder body = EngineClassBuilder("OrvaneEngine", "Rigidbody").Parent(EngineClass("Component"));
    body.Sealed();
    RegisterRendererFaceClass(body);
    using B = ::Rigidbody;
    // Each bound function takes the script object as its first parameter, which is the Wrapper*
    // named here. Structures use the INTERNAL_get_ and INTERNAL_set_ names and most methods
    // INTERNAL_CALL_, while scalars keep the bare accessor name. worldCenterOfMass has a getter
    // alone. The unbacked float properties share one getter and one setter function between them,
    // so they differ in name only.
    InternalCallBinder<Wrapper*>("OrvaneEngine.Rigidbody")
        .Instance<&Body_GetValue<Vector3, &B::GetVelocity>>("INTERNAL_get_velocity")
        .Instance<&Body_SetValue<Vector3, &B::SetVelocity>>("INTERNAL_set_velocity")
        .Instance<&Body_GetValue<Vector3, &B::GetAngularVelocity>>("INTERNAL_get_angularVelocity")
        .Instance<&Body_SetValue<Vector3, &B::SetAngularVelocity>>("INTERNAL_set_angularVelocity")
        .Instance<&Body_GetValue<Vector3, &B::GetPosition>>("INTERNAL_get_position")
        .Instance<&Body_SetValue<Vector3, &B::SetPosition>>("INTERNAL_set_position")
        .Instance<&Body_GetValue<Quaternion, &B::GetRotation>>("INTERNAL_get_rotation")
        .Instance<&Body_SetValue<Quaternion, &B::SetRotation>>("INTERNAL_set_rotation")
        .Instance<&Body_GetValue<Vector3, &B::GetCenterOfMass>>("INTERNAL_get_centerOfMass")
        .Instance<&Body_SetValue<Vector3, &B::SetCenterOfMass>>("INTERNAL_set_centerOfMass")
        .Instance<&Body_GetValue<Vector3, &B::GetWorldCenterOfMass>>("INTERNAL_get_worldCenterOfMass")
        .Instance<&Body_GetValue<Vector3, &B::GetInertiaTensor>>("INTERNAL_get_inertiaTensor")
        .Instance<&Body_SetValue<Vector3, &B::SetInertiaTensor>>("INTERNAL_set_inertiaTensor")
        .Instance<&Body_GetValue<Quaternion, &B::GetInertiaTensorRotation>>("INTERNAL_get_inertiaTensorRotation")
        .Instance<&Body_SetValue<Quaternion, &B::SetInertiaTensorRotation>>("INTERNAL_set_inertiaTensorRotation")
        .Instance<&Body_Get<float, &B::GetDrag>>("get_drag")
        .Instance<&Body_Set<float, &B::SetDrag>>("set_drag")
        .Instance<&Body_Get<float, &B::GetAngularDrag>>("get_angularDrag")
        .Instance<&Body_Set<float, &B::SetAngularDrag>>("set_angularDrag")
        .Instance<&Body_Get<float, &B::GetMass>>("get_mass")
        .Instance<&Body_Set<float, &B::SetMass>>("set_mass")
        .Instance<&Body_Get<float, &B::GetMaxAngularVelocity>>("get_maxAngularVelocity")
        .Instance<&Body_Set<float, &B::SetMaxAngularVelocity>>("set_maxAngularVelocity")
        .Instance<&Body_Get<float, &B::GetSleepThreshold>>("get_sleepThreshold")
        .Instance<&Body_Set<float, &B::SetSleepThreshold>>("set_sleepThreshold")
        .Instance<&Body_Get<bool, &B::GetUseGravity>>("get_useGravity")
        .Instance<&Body_Set<bool, &B::SetUseGravity>>("set_useGravity")
        .Instance<&Body_Get<bool, &B::GetIsKinematic>>("get_isKinematic")
        .Instance<&Body_Set<bool, &B::SetIsKinematic>>("set_isKinematic")
        .Instance<&Body_Get<bool, &B::GetFreezeRotation>>("get_freezeRotation")
        .Instance<&Body_Set<bool, &B::SetFreezeRotation>>("set_freezeRotation")
        .Instance<&Body_Get<bool, &B::GetDetectCollisions>>("get_detectCollisions")
        .Instance<&Body_Set<bool, &B::SetDetectCollisions>>("set_detectCollisions")
        .Instance<&Body_Get<int, &B::GetConstraints>>("get_constraints")
        .Instance<&Body_Set<int, &B::SetConstraints>>("set_constraints")
        .Instance<&Body_Get<int, &B::GetCollisionDetectionMode>>("get_collisionDetectionMode")
        .Instance<&Body_Set<int, &B::SetCollisionDetectionMode>>("set_collisionDetectionMode")
        .Instance<&Body_Get<int, &B::GetInterpolation>>("get_interpolation")
        .Instance<&Body_Set<int, &B::SetInterpolation>>("set_interpolation")
        .Instance<&Body_Get<int, &B::GetSolverIterationCount>>("get_solverIterationCount")
        .Instance<&Body_Set<int, &B::SetSolverIterationCount>>("set_solverIterationCount")
        .Instance<&Body_Unbacked<float>>("get_maxDepenetrationVelocity")
        .Instance<&Body_SetUnbacked<float>>("set_maxDepenetrationVelocity")
        .Instance<&Body_Unbacked<float>>("get_sleepVelocity")
        .Instance<&Body_SetUnbacked<float>>("set_sleepVelocity")
        .Instance<&Body_Unbacked<float>>("get_sleepAngularVelocity")
        .Instance<&Body_SetUnbacked<float>>("set_sleepAngularVelocity")
        .Instance<&Body_Unbacked<bool>>("get_useConeFriction")
        .Instance<&Body_SetUnbacked<bool>>("set_useConeFriction")
        .Instance<&Body_Force<&B::AddForce>>("INTERNAL_CALL_AddForce")
        .Instance<&Body_Force<&B::AddRelativeForce>>("INTERNAL_CALL_AddRelativeForce")
        .Instance<&Body_Force<&B::AddTorque>>("INTERNAL_CALL_AddTorque")
        .Instance<&Body_Force<&B::AddRelativeTorque>>("INTERNAL_CALL_AddRelativeTorque")
        .Instance<&Body_INTERNAL_CALL_AddForceAtPosition>("INTERNAL_CALL_AddForceAtPosition")
        .Instance<&Body_INTERNAL_CALL_AddExplosionForce>("INTERNAL_CALL_AddExplosionForce")
        .Instance<&Body_INTERNAL_CALL_ClosestPointOnBounds>("INTERNAL_CALL_ClosestPointOnBounds")
        .Instance<&Body_INTERNAL_CALL_GetPointVelocity>("INTERNAL_CALL_GetPointVelocity")
        .Instance<&Body_INTERNAL_CALL_GetRelativePointVelocity>("INTERNAL_CALL_GetRelativePointVelocity")
        .Instance<&Body_INTERNAL_CALL_MovePosition>("INTERNAL_CALL_MovePosition")
        .Instance<&Body_INTERNAL_CALL_MoveRotation>("INTERNAL_CALL_MoveRotation")
        .Instance<&Body_Action<&B::Sleep>>("INTERNAL_CALL_Sleep")
        .Instance<&Body_Action<&B::WakeUp>>("INTERNAL_CALL_WakeUp")
        .Instance<&Body_INTERNAL_CALL_IsSleeping>("INTERNAL_CALL_IsSleeping")
        .Instance<&Body_Action<&B::ResetCenterOfMass>>("INTERNAL_CALL_ResetCenterOfMass")
        .Instance<&Body_Action<&B::ResetInertiaTensor>>("INTERNAL_CALL_ResetInertiaTensor")
        .Instance<&Body_INTERNAL_CALL_SetDensity>("INTERNAL_CALL_SetDensity")
        .Instance<&Body_INTERNAL_CALL_SweepTest>("INTERNAL_CALL_SweepTest")
        .Instance<&Body_SweepTestAll>("INTERNAL_CALL_SweepTestAll");
}
} // namespace OrvaneEngine

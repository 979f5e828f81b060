/*
 * Forwards a script's calls on a 2D body to the engine body behind its handle. The members resolve
 * that handle through Native(), which raises a script error when the body is gone, convert vectors
 * and enumerations between the script's types and the engine's, and make the matching engine call.
 * Nothing about the body is stored here, so a getter reads what the engine holds at that moment,
 * including values it has clamped or replaced. The contact tests are put together from the body's
 * attached colliders. Register() declares the class and ties the members to the names scripts call
 * them by.
 */
#include "scripting-api/Physics2D/Rigidbody2D.h"

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Physics2D/Colliders2D.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cstdint>
#include <vector>

// The engine body refuses forces, velocities and poses that are not finite with a log line of
// its own; the face passes them on.
namespace OrvaneEngine
{
namespace
{
// Copies the two components unchanged, as does EngineBodyVector the other way, so a NaN or an
// infinity passes through and is left for the engine body to judge.
Vector2 ScriptBodyVector(const Vector2f& v)
{
    return Vector2(v.x, v.y);
}

Vector2f EngineBodyVector(const Vector2& v)
{
    return Vector2f(v.x, v.y);
}

::ForceMode2D EngineMode(ForceMode2D mode)
{
    // Any value other than Impulse counts as a plain force, so a stray script integer such as 7
    // acts as Force and never reaches the engine as an unknown mode.
    return mode == ForceMode2D::Impulse ? kForceMode2DImpulse : kForceMode2DForce;
}
} // namespace

::Rigidbody2D& Rigidbody2DRef::Native() const
{
    // Raises on a dead handle instead of returning, so the engine call chained onto the result is
    // not reached and callers need no null test.
    return static_cast<::Rigidbody2D&>(NativeObjectOrRaise(GetWrapper()));
}

::Rigidbody2D* Rigidbody2DRef::NativeOrNull() const
{
    // The handle is tested before the cached pointer is read; a handle that tests false gives null
    // here, where Native() would raise. It suits callers for whom a missing body is an ordinary
    // answer.
    return *this ? static_cast<::Rigidbody2D*>(GetCachedPtr()) : nullptr;
}

Rigidbody2DRef Rigidbody2DRef::From(::Rigidbody2D* native)
{
    return FaceOf<Rigidbody2DRef>(native);
}

float Rigidbody2DRef::get_mass() const
{
    return Native().GetMass();
}

void Rigidbody2DRef::set_mass(float value) const
{
    Native().SetMass(value);
}

float Rigidbody2DRef::get_gravityScale() const
{
    return Native().GetGravityScale();
}

void Rigidbody2DRef::set_gravityScale(float value) const
{
    Native().SetGravityScale(value);
}

bool Rigidbody2DRef::get_isKinematic() const
{
    return Native().GetIsKinematic();
}

void Rigidbody2DRef::set_isKinematic(bool value) const
{
    Native().SetIsKinematic(value);
}

// The same state shows as the rotation bit of the constraints: after set_constraints(FreezeAll)
// this answers true.
bool Rigidbody2DRef::get_freezeRotation() const
{
    return Native().GetFreezeRotation();
}

void Rigidbody2DRef::set_freezeRotation(bool value) const
{
    Native().SetFreezeRotation(value);
}

Vector2 Rigidbody2DRef::get_position() const
{
    return ScriptBodyVector(Native().GetPosition());
}

void Rigidbody2DRef::set_position(const Vector2& value) const
{
    Native().SetPosition(EngineBodyVector(value));
}

float Rigidbody2DRef::get_rotation() const
{
    return Native().GetRotation();
}

// In degrees: 90 is a quarter turn, after which the body's local +x points along world +y.
void Rigidbody2DRef::set_rotation(float value) const
{
    Native().SetRotation(value);
}

Vector2 Rigidbody2DRef::get_velocity() const
{
    return ScriptBodyVector(Native().GetVelocity());
}

void Rigidbody2DRef::set_velocity(const Vector2& value) const
{
    Native().SetVelocity(EngineBodyVector(value));
}

// In degrees per second; multiply by pi / 180 before using it in a formula such as v + w x r.
float Rigidbody2DRef::get_angularVelocity() const
{
    return Native().GetAngularVelocity();
}

void Rigidbody2DRef::set_angularVelocity(float value) const
{
    Native().SetAngularVelocity(value);
}

bool Rigidbody2DRef::IsSleeping() const
{
    return Native().IsSleeping();
}

void Rigidbody2DRef::MovePosition(const Vector2& position) const
{
    Native().MovePosition(EngineBodyVector(position));
}

// As an impulse, (4, -1) on a mass of 2 adds (2, -0.5) to the velocity without waiting for a step.
void Rigidbody2DRef::AddForce(const Vector2& force, ForceMode2D mode) const
{
    Native().AddForce(EngineBodyVector(force), EngineMode(mode));
}

void Rigidbody2DRef::AddTorque(float torque, ForceMode2D mode) const
{
    Native().AddTorque(torque, EngineMode(mode));
}

// The force is turned by the body's rotation before it acts: at 90 degrees, an impulse of (4, 0)
// on a mass of 2 gives a world velocity of (0, 2).
void Rigidbody2DRef::AddRelativeForce(const Vector2& relativeForce, ForceMode2D mode) const
{
    Native().AddRelativeForce(EngineBodyVector(relativeForce), EngineMode(mode));
}

// The position is a world point. Away from the centre of mass the push also turns the body: an
// impulse of (0, 1) at (4, 1) on a body centred at (3, 1) has an arm of 1 along x and gives a
// positive spin.
void Rigidbody2DRef::AddForceAtPosition(const Vector2& force, const Vector2& position, ForceMode2D mode) const
{
    Native().AddForceAtPosition(EngineBodyVector(force), EngineBodyVector(position), EngineMode(mode));
}

void Rigidbody2DRef::MoveRotation(float angle) const
{
    Native().MoveRotation(angle);
}

void Rigidbody2DRef::Sleep() const
{
    Native().SetSleeping(true);
}

void Rigidbody2DRef::WakeUp() const
{
    Native().SetSleeping(false);
}

// Native() runs before the collider is looked at, so a dead body raises even when the collider is
// null, while a null collider on a living body is merely not touched.
bool Rigidbody2DRef::IsTouching(const Collider2DRef& collider) const
{
    ::Rigidbody2D& native = Native();
    ::Collider2D* other = collider.NativeOrNull();
    if (other == nullptr)
        return false;
    // Attached colliders may sit on child objects, so the list comes from the engine and not from
    // the body's own game object. It is gathered anew on each call, and the search ends at the
    // first collider that touches.
    std::vector<::Collider2D*> attached;
    native.GetAttachedColliders(attached);
    for (::Collider2D* own : attached)
        if (own->IsTouching(other))
            return true;
    return false;
}

// Each bit stands for a layer of the other collider, not of the body's own. A body on layer 3 that
// rests on a layer 0 floor answers true for -1 and false for 1 << 3.
bool Rigidbody2DRef::IsTouchingLayers(int layerMask) const
{
    std::vector<::Collider2D*> attached;
    Native().GetAttachedColliders(attached);
    for (::Collider2D* own : attached)
        if (own->IsTouchingLayers(layerMask))
            return true;
    return false;
}

// One argument names both the face's member and the engine method, so the two must be spelled
// alike. For a body at (3, 1) turned by 90 degrees, GetRelativePoint((1, 0)) gives (3, 2), and
// GetPoint((3, 2)) gives (1, 0) again.
#define ORVANE_BODY_CONVERSION(Name)                                                                                   \
    Vector2 Rigidbody2DRef::Name(const Vector2& value) const                                                           \
    {                                                                                                                  \
        return ScriptBodyVector(Native().Name(EngineBodyVector(value)));                                               \
    }
// The vector forms leave out the body's position: at (3, 1) and 90 degrees, GetRelativeVector((0,
// 1)) is (-1, 0), while GetRelativePoint((0, 1)) is (2, 1).
ORVANE_BODY_CONVERSION(GetPoint)
ORVANE_BODY_CONVERSION(GetRelativePoint)
ORVANE_BODY_CONVERSION(GetVector)
ORVANE_BODY_CONVERSION(GetRelativeVector)
ORVANE_BODY_CONVERSION(GetPointVelocity)
ORVANE_BODY_CONVERSION(GetRelativePointVelocity)
#undef ORVANE_BODY_CONVERSION

Vector2 Rigidbody2DRef::get_centerOfMass() const
{
    return ScriptBodyVector(Native().GetCenterOfMass());
}

void Rigidbody2DRef::set_centerOfMass(const Vector2& value) const
{
    Native().SetCenterOfMass(EngineBodyVector(value));
}

// Has no setter, since it follows from the local centre of mass and the body's pose: a body at (3,
// 1) with its centre at its own origin answers (3, 1).
Vector2 Rigidbody2DRef::get_worldCenterOfMass() const
{
    return ScriptBodyVector(Native().GetWorldCenterOfMass());
}

// Makes a getter and setter pair for settings whose type is the same on both sides, so no
// conversion is needed. Limits are the engine's business: set_drag(-3) reads back as 0.
#define ORVANE_BODY_SETTING(Type, name, Getter, Setter)                                                                \
    Type Rigidbody2DRef::get_##name() const                                                                            \
    {                                                                                                                  \
        return Native().Getter();                                                                                      \
    }                                                                                                                  \
    void Rigidbody2DRef::set_##name(Type value) const                                                                  \
    {                                                                                                                  \
        Native().Setter(value);                                                                                        \
    }
// The second argument is pasted into the member names, so inertia makes get_inertia and
// set_inertia; the header's declarations and the bindings in Register() rely on exactly those
// names.
ORVANE_BODY_SETTING(float, inertia, GetInertia, SetInertia)
ORVANE_BODY_SETTING(float, drag, GetDrag, SetDrag)
ORVANE_BODY_SETTING(float, angularDrag, GetAngularDrag, SetAngularDrag)
ORVANE_BODY_SETTING(bool, useAutoMass, GetUseAutoMass, SetUseAutoMass)
ORVANE_BODY_SETTING(bool, simulated, GetSimulated, SetSimulated)
#undef ORVANE_BODY_SETTING

RigidbodyConstraints2D Rigidbody2DRef::get_constraints() const
{
    return static_cast<RigidbodyConstraints2D>(Native().GetConstraints());
}

// The whole integer is handed over and the engine keeps the three known bits: 0xFF reads back as
// 7, FreezeAll.
void Rigidbody2DRef::set_constraints(RigidbodyConstraints2D value) const
{
    Native().SetConstraints(static_cast<int>(value));
}

namespace
{
// A script mode inside 0..2 as the engine's byte, anything else as 3, which the engine body
// replaces with its own default.
uint8_t BodyModeByte(int value)
{
    // The range test has to come before the cast. Cast first, 257 would become 1 and pass for a
    // mode the script never asked for; tested first, it becomes 3, as do -1 and 256.
    return value >= 0 && value <= 2 ? static_cast<uint8_t>(value) : uint8_t(3);
}
} // namespace

RigidbodyInterpolation2D Rigidbody2DRef::get_interpolation() const
{
    return static_cast<RigidbodyInterpolation2D>(Native().GetInterpolation());
}

// With 7 from a script the engine is given 3, and the getter then answers None.
void Rigidbody2DRef::set_interpolation(RigidbodyInterpolation2D value) const
{
    Native().SetInterpolation(static_cast<::RigidbodyInterpolation2D>(BodyModeByte(static_cast<int>(value))));
}

RigidbodySleepMode2D Rigidbody2DRef::get_sleepMode() const
{
    return static_cast<RigidbodySleepMode2D>(Native().GetSleepMode());
}

// The same byte 3 ends as StartAwake here, because the fallback belongs to each engine setting and
// not to BodyModeByte.
void Rigidbody2DRef::set_sleepMode(RigidbodySleepMode2D value) const
{
    Native().SetSleepMode(static_cast<::RigidbodySleepMode2D>(BodyModeByte(static_cast<int>(value))));
}

CollisionDetectionMode2D Rigidbody2DRef::get_collisionDetectionMode() const
{
    return static_cast<CollisionDetectionMode2D>(Native().GetCollisionDetectionMode());
}

// Goes over as a full int without BodyModeByte, so nothing is narrowed on the way; 9 reads back as
// None.
void Rigidbody2DRef::set_collisionDetectionMode(CollisionDetectionMode2D value) const
{
    Native().SetCollisionDetectionMode(static_cast<int>(value));
}

// Declares the script class under Component first and then binds its calls.
void Rigidbody2DRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Rigidbody2D").Parent(EngineClass("Component"));
    // Sealed, so no script class can derive from the body class.
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // These strings are what scripts look up, joined to the class name as in
    // OrvaneEngine.Rigidbody2D::set_mass. A changed string breaks the lookup, while the C++ member
    // behind it may be renamed freely. The prefixes are not uniform, AddTorque having none where
    // AddForce has one, so copy a name exactly.
    FaceCalls("OrvaneEngine.Rigidbody2D")
        .Bind<&Rigidbody2DRef::get_mass>("get_mass")
        .Bind<&Rigidbody2DRef::set_mass>("set_mass")
        .Bind<&Rigidbody2DRef::get_gravityScale>("get_gravityScale")
        .Bind<&Rigidbody2DRef::set_gravityScale>("set_gravityScale")
        .Bind<&Rigidbody2DRef::get_isKinematic>("get_isKinematic")
        .Bind<&Rigidbody2DRef::set_isKinematic>("set_isKinematic")
        .Bind<&Rigidbody2DRef::get_freezeRotation>("get_freezeRotation")
        .Bind<&Rigidbody2DRef::set_freezeRotation>("set_freezeRotation")
        .Bind<&Rigidbody2DRef::get_fixedAngle>("get_fixedAngle")
        .Bind<&Rigidbody2DRef::set_fixedAngle>("set_fixedAngle")
        .Bind<&Rigidbody2DRef::get_rotation>("get_rotation")
        .Bind<&Rigidbody2DRef::set_rotation>("set_rotation")
        .Bind<&Rigidbody2DRef::get_angularVelocity>("get_angularVelocity")
        .Bind<&Rigidbody2DRef::set_angularVelocity>("set_angularVelocity")
        .Bind<&Rigidbody2DRef::get_inertia>("get_inertia")
        .Bind<&Rigidbody2DRef::set_inertia>("set_inertia")
        .Bind<&Rigidbody2DRef::get_drag>("get_drag")
        .Bind<&Rigidbody2DRef::set_drag>("set_drag")
        .Bind<&Rigidbody2DRef::get_angularDrag>("get_angularDrag")
        .Bind<&Rigidbody2DRef::set_angularDrag>("set_angularDrag")
        .Bind<&Rigidbody2DRef::get_useAutoMass>("get_useAutoMass")
        .Bind<&Rigidbody2DRef::set_useAutoMass>("set_useAutoMass")
        .Bind<&Rigidbody2DRef::get_simulated>("get_simulated")
        .Bind<&Rigidbody2DRef::set_simulated>("set_simulated")
        .Bind<&Rigidbody2DRef::get_position>("INTERNAL_get_position")
        .Bind<&Rigidbody2DRef::set_position>("INTERNAL_set_position")
        .Bind<&Rigidbody2DRef::get_velocity>("INTERNAL_get_velocity")
        .Bind<&Rigidbody2DRef::set_velocity>("INTERNAL_set_velocity")
        .Bind<&Rigidbody2DRef::get_centerOfMass>("INTERNAL_get_centerOfMass")
        .Bind<&Rigidbody2DRef::set_centerOfMass>("INTERNAL_set_centerOfMass")
        .Bind<&Rigidbody2DRef::get_worldCenterOfMass>("INTERNAL_get_worldCenterOfMass")
        .Bind<&Rigidbody2DRef::get_constraints>("get_constraints")
        .Bind<&Rigidbody2DRef::set_constraints>("set_constraints")
        .Bind<&Rigidbody2DRef::get_interpolation>("get_interpolation")
        .Bind<&Rigidbody2DRef::set_interpolation>("set_interpolation")
        .Bind<&Rigidbody2DRef::get_sleepMode>("get_sleepMode")
        .Bind<&Rigidbody2DRef::set_sleepMode>("set_sleepMode")
        .Bind<&Rigidbody2DRef::get_collisionDetectionMode>("get_collisionDetectionMode")
        .Bind<&Rigidbody2DRef::set_collisionDetectionMode>("set_collisionDetectionMode")
        .Bind<&Rigidbody2DRef::IsSleeping>("IsSleeping")
        .Bind<&Rigidbody2DRef::IsAwake>("IsAwake")
        .Bind<&Rigidbody2DRef::Sleep>("Sleep")
        .Bind<&Rigidbody2DRef::WakeUp>("WakeUp")
        .Bind<&Rigidbody2DRef::IsTouching>("IsTouching")
        .Bind<&Rigidbody2DRef::IsTouchingLayers>("IsTouchingLayers")
        .Bind<&Rigidbody2DRef::MovePosition>("INTERNAL_CALL_MovePosition")
        .Bind<&Rigidbody2DRef::MoveRotation>("INTERNAL_CALL_MoveRotation")
        .Bind<&Rigidbody2DRef::AddForce>("INTERNAL_CALL_AddForce")
        .Bind<&Rigidbody2DRef::AddRelativeForce>("INTERNAL_CALL_AddRelativeForce")
        .Bind<&Rigidbody2DRef::AddForceAtPosition>("INTERNAL_CALL_AddForceAtPosition")
        .Bind<&Rigidbody2DRef::AddTorque>("AddTorque")
        .Bind<&Rigidbody2DRef::GetPoint>("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint")
        .Bind<&Rigidbody2DRef::GetRelativePoint>("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint")
        .Bind<&Rigidbody2DRef::GetVector>("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector")
        .Bind<&Rigidbody2DRef::GetRelativeVector>("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector")
        .Bind<&Rigidbody2DRef::GetPointVelocity>("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity")
        .Bind<&Rigidbody2DRef::GetRelativePointVelocity>(
            "INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity");
}
} // namespace OrvaneEngine

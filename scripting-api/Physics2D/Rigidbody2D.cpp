#include "scripting-api/Physics2D/Rigidbody2D.h"

#include "Runtime/Physics2D/Rigidbody2D.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

// The engine body refuses forces, velocities and poses that are not finite with a log line of
// its own; the face passes them on.
namespace OrvaneEngine
{
namespace
{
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
    return mode == ForceMode2D::Impulse ? kForceMode2DImpulse : kForceMode2DForce;
}
} // namespace

::Rigidbody2D& Rigidbody2DRef::Native() const
{
    return static_cast<::Rigidbody2D&>(NativeObjectOrRaise(GetWrapper()));
}

::Rigidbody2D* Rigidbody2DRef::NativeOrNull() const
{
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

void Rigidbody2DRef::AddForce(const Vector2& force, ForceMode2D mode) const
{
    Native().AddForce(EngineBodyVector(force), EngineMode(mode));
}

void Rigidbody2DRef::AddTorque(float torque, ForceMode2D mode) const
{
    Native().AddTorque(torque, EngineMode(mode));
}

void Rigidbody2DRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Rigidbody2D").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine

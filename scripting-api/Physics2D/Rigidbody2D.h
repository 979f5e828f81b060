#pragma once
// Rigidbody2D: the script face of a 2D rigid body. Forces, velocities and positions that are
// not finite are refused with a log line before they reach the engine body; the old name
// fixedAngle is kept for older scripts and is freezeRotation.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Vector2.h"

class Rigidbody2D;

namespace OrvaneEngine
{
enum class ForceMode2D : int
{
    Force = 0,
    Impulse = 1,
};

class Rigidbody2DRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::Rigidbody2D& Native() const;
    ::Rigidbody2D* NativeOrNull() const;
    static Rigidbody2DRef From(::Rigidbody2D* native);

    float get_mass() const;
    void set_mass(float value) const;
    float get_gravityScale() const;
    void set_gravityScale(float value) const;
    bool get_isKinematic() const;
    void set_isKinematic(bool value) const;
    bool get_freezeRotation() const;
    void set_freezeRotation(bool value) const;
    bool get_fixedAngle() const { return get_freezeRotation(); }
    void set_fixedAngle(bool value) const { set_freezeRotation(value); }
    Vector2 get_position() const;
    void set_position(const Vector2& value) const;
    float get_rotation() const;
    void set_rotation(float value) const;
    Vector2 get_velocity() const;
    void set_velocity(const Vector2& value) const;
    float get_angularVelocity() const;
    void set_angularVelocity(float value) const;
    bool IsSleeping() const;
    void MovePosition(const Vector2& position) const;
    // mode: 0 a force over the step, 1 an impulse (the velocity changes by force / mass at once).
    void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force) const;
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force) const;

    static void Register();
};
} // namespace OrvaneEngine

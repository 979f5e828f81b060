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

// Flags: freeze x, freeze y, freeze rotation.
enum class RigidbodyConstraints2D : int
{
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};

enum class RigidbodyInterpolation2D : int
{
    None = 0,
    Interpolate = 1,
    Extrapolate = 2,
};

enum class RigidbodySleepMode2D : int
{
    NeverSleep = 0,
    StartAwake = 1,
    StartAsleep = 2,
};

enum class CollisionDetectionMode2D : int
{
    None = 0,
    Continuous = 1,
};

class Collider2DRef;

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
    Vector2 get_centerOfMass() const;
    void set_centerOfMass(const Vector2& value) const;
    Vector2 get_worldCenterOfMass() const;
    float get_inertia() const;
    void set_inertia(float value) const;
    float get_drag() const;
    void set_drag(float value) const;
    float get_angularDrag() const;
    void set_angularDrag(float value) const;
    bool get_useAutoMass() const;
    void set_useAutoMass(bool value) const;
    bool get_simulated() const;
    void set_simulated(bool value) const;
    // Bits outside the three flags are dropped.
    RigidbodyConstraints2D get_constraints() const;
    void set_constraints(RigidbodyConstraints2D value) const;
    // A mode outside the enumeration is the engine body's fallback (no interpolation; start
    // awake; discrete detection), never a narrowed script integer.
    RigidbodyInterpolation2D get_interpolation() const;
    void set_interpolation(RigidbodyInterpolation2D value) const;
    RigidbodySleepMode2D get_sleepMode() const;
    void set_sleepMode(RigidbodySleepMode2D value) const;
    CollisionDetectionMode2D get_collisionDetectionMode() const;
    void set_collisionDetectionMode(CollisionDetectionMode2D value) const;

    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void Sleep() const;
    void WakeUp() const;
    // Through the body's attached colliders.
    bool IsTouching(const Collider2DRef& collider) const;
    bool IsTouchingLayers(int layerMask = -1) const;
    void MovePosition(const Vector2& position) const;
    // Degrees; the body turns there within one fixed step.
    void MoveRotation(float angle) const;
    // mode: 0 a force over the step, 1 an impulse (the velocity changes by force / mass at once).
    void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force) const;
    void AddRelativeForce(const Vector2& relativeForce, ForceMode2D mode = ForceMode2D::Force) const;
    void AddForceAtPosition(const Vector2& force, const Vector2& position, ForceMode2D mode = ForceMode2D::Force) const;
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force) const;
    // World point to body-local point and back, world vector to local and back, and the body's
    // velocity at a world or a local point.
    Vector2 GetPoint(const Vector2& point) const;
    Vector2 GetRelativePoint(const Vector2& relativePoint) const;
    Vector2 GetVector(const Vector2& vector) const;
    Vector2 GetRelativeVector(const Vector2& relativeVector) const;
    Vector2 GetPointVelocity(const Vector2& point) const;
    Vector2 GetRelativePointVelocity(const Vector2& relativePoint) const;

    static void Register();
};
} // namespace OrvaneEngine

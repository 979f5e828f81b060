#pragma once
// RigidbodyRef: a script's handle of a 3D rigid body (the script class "Rigidbody"). Vectors
// cross through "INTERNAL_get_"/"INTERNAL_set_" and "INTERNAL_CALL_" internal calls; a null or
// destroyed body raises the null-reference exception before any native code runs. Forces and
// velocities that are not finite are refused by the body itself, with its error, and change
// nothing.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

class Rigidbody;

namespace OrvaneEngine
{
// How a force is applied: 0 a force (N over the step), 1 an impulse, 2 a velocity change, 5 an
// acceleration. Other values (3 and 4 included) act as 0.
enum class ForceMode : int
{
    Force = 0,
    Acceleration = 5,
    Impulse = 1,
    VelocityChange = 2,
};

class RigidbodyRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    // Null for null.
    static RigidbodyRef From(::Rigidbody* native);

#define ORVANE_RIGIDBODY_VALUE(Type, name)                                                                             \
    Type get_##name() const;                                                                                           \
    void set_##name(Type value) const;
#define ORVANE_RIGIDBODY_VECTOR(Type, name)                                                                            \
    Type get_##name() const;                                                                                           \
    void set_##name(const Type& value) const;
    ORVANE_RIGIDBODY_VECTOR(Vector3, velocity)
    ORVANE_RIGIDBODY_VECTOR(Vector3, angularVelocity)
    ORVANE_RIGIDBODY_VECTOR(Vector3, position)
    ORVANE_RIGIDBODY_VECTOR(Quaternion, rotation)
    ORVANE_RIGIDBODY_VECTOR(Vector3, centerOfMass)
    ORVANE_RIGIDBODY_VECTOR(Vector3, inertiaTensor)
    ORVANE_RIGIDBODY_VECTOR(Quaternion, inertiaTensorRotation)
    ORVANE_RIGIDBODY_VALUE(float, drag)
    ORVANE_RIGIDBODY_VALUE(float, angularDrag)
    ORVANE_RIGIDBODY_VALUE(float, mass)
    ORVANE_RIGIDBODY_VALUE(float, maxAngularVelocity)
    ORVANE_RIGIDBODY_VALUE(float, sleepThreshold)
    ORVANE_RIGIDBODY_VALUE(bool, useGravity)
    ORVANE_RIGIDBODY_VALUE(bool, isKinematic)
    ORVANE_RIGIDBODY_VALUE(bool, freezeRotation)
    ORVANE_RIGIDBODY_VALUE(bool, detectCollisions)
    ORVANE_RIGIDBODY_VALUE(int, constraints)
    ORVANE_RIGIDBODY_VALUE(int, collisionDetectionMode)
    ORVANE_RIGIDBODY_VALUE(int, interpolation)
    ORVANE_RIGIDBODY_VALUE(int, solverIterationCount)
    // Kept for older scripts with no backing in the body: they read 0 (false) and setting them
    // does nothing.
    ORVANE_RIGIDBODY_VALUE(float, maxDepenetrationVelocity)
    ORVANE_RIGIDBODY_VALUE(float, sleepVelocity)
    ORVANE_RIGIDBODY_VALUE(float, sleepAngularVelocity)
    ORVANE_RIGIDBODY_VALUE(bool, useConeFriction)
#undef ORVANE_RIGIDBODY_VALUE
#undef ORVANE_RIGIDBODY_VECTOR
    Vector3 get_worldCenterOfMass() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force) const;
    void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) const;
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force) const;
    void AddRelativeForce(float x, float y, float z, ForceMode mode = ForceMode::Force) const;
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) const;
    void AddTorque(float x, float y, float z, ForceMode mode = ForceMode::Force) const;
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) const;
    void AddRelativeTorque(float x, float y, float z, ForceMode mode = ForceMode::Force) const;
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force) const;
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force) const;
    Vector3 ClosestPointOnBounds(const Vector3& position) const;
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& relativePoint) const;
    void MovePosition(const Vector3& position) const;
    void MoveRotation(const Quaternion& rotation) const;
    void Sleep() const;
    void WakeUp() const;
    bool IsSleeping() const;
    void ResetCenterOfMass() const;
    void ResetInertiaTensor() const;
    void SetDensity(float density) const;
    void SetMaxAngularVelocity(float value) const { set_maxAngularVelocity(value); }
    // A direction of length 1e-5 or less answers no hit before the body is resolved, so it never
    // raises; otherwise every collider of the body is swept.
    bool SweepTest(const Vector3& direction, RaycastHit& hitInfo, float maxDistance = Physics::kInfinity,
                   QueryTriggerInteraction q = Physics::kUseGlobal) const;
    Physics::Hits SweepTestAll(const Vector3& direction, float maxDistance = Physics::kInfinity,
                               QueryTriggerInteraction q = Physics::kUseGlobal) const;

    static void Register();
};
} // namespace OrvaneEngine

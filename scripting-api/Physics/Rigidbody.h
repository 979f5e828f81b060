#pragma once
// RigidbodyRef: a script's handle of a 3D rigid body (the script class "Rigidbody"). Vectors
// cross through "INTERNAL_get_"/"INTERNAL_set_" and "INTERNAL_CALL_" internal calls; a null or
// destroyed body raises the null-reference exception before any native code runs. Forces and
// velocities that are not finite are refused by the body itself, with its error, and change
// nothing.
#include "scripting-api/ComponentRef.h"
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

    Vector3 get_velocity() const;
    void set_velocity(const Vector3& value) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force) const;
    void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) const;

    static void Register();
};
} // namespace OrvaneEngine

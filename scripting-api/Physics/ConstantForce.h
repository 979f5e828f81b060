#pragma once
// ConstantForceRef: a script's handle of a constant force (the script class "ConstantForce"),
// which pushes and turns its object's rigid body by the same amounts every fixed step. The four
// vectors cross through "OrvaneEngine.ConstantForce::INTERNAL_get_<name>"/"INTERNAL_set_<name>";
// a null or destroyed component raises the null-reference exception before any native code
// runs, and a vector that is not finite is refused with a log line and changes nothing.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Vector3.h"

class ConstantForce;

namespace OrvaneEngine
{
class ConstantForceRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    // Null for null.
    static ConstantForceRef From(::ConstantForce* native);

    // World-space force, force in the body's space, world-space torque, torque in the body's
    // space.
    Vector3 get_force() const;
    void set_force(const Vector3& value) const;
    Vector3 get_relativeForce() const;
    void set_relativeForce(const Vector3& value) const;
    Vector3 get_torque() const;
    void set_torque(const Vector3& value) const;
    Vector3 get_relativeTorque() const;
    void set_relativeTorque(const Vector3& value) const;

    static void Register();
};
} // namespace OrvaneEngine

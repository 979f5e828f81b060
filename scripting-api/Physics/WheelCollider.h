#pragma once
// WheelColliderRef: a script's handle of a wheel collider (the script class "WheelCollider").
// Its members are internal calls under "OrvaneEngine.WheelCollider::<member>": floats by their
// accessors' names, vectors and structs through "INTERNAL_get_"/"INTERNAL_set_" into a zero-filled
// local. A null or destroyed wheel raises the null-reference exception before any native code
// runs; values the wheel refuses (not finite) are refused by the wheel itself, with its error.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Physics/JointStructs.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

class WheelCollider;

namespace OrvaneEngine
{
// A tire's grip against slip; the layout is the engine's curve's.
struct WheelFrictionCurve
{
    float extremumSlip = 0.0f;
    float extremumValue = 0.0f;
    float asymptoteSlip = 0.0f;
    float asymptoteValue = 0.0f;
    float stiffness = 0.0f;
};

// A wheel's ground contact; the collider is the script object of what the wheel stands on, null
// when that is no collider of a game object.
struct WheelHit
{
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;
    Vector3 sidewaysDir;
    float force = 0.0f;
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    ComponentRef collider;
};

class WheelColliderRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static WheelColliderRef From(::WheelCollider* native);

    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    float get_radius() const;
    void set_radius(float value) const;
    float get_suspensionDistance() const;
    void set_suspensionDistance(float value) const;
    JointSpring get_suspensionSpring() const;
    void set_suspensionSpring(const JointSpring& value) const;
    float get_forceAppPointDistance() const;
    void set_forceAppPointDistance(float value) const;
    float get_mass() const;
    void set_mass(float value) const;
    float get_wheelDampingRate() const;
    void set_wheelDampingRate(float value) const;
    WheelFrictionCurve get_forwardFriction() const;
    void set_forwardFriction(const WheelFrictionCurve& value) const;
    WheelFrictionCurve get_sidewaysFriction() const;
    void set_sidewaysFriction(const WheelFrictionCurve& value) const;
    float get_motorTorque() const;
    void set_motorTorque(float value) const;
    float get_brakeTorque() const;
    void set_brakeTorque(float value) const;
    float get_steerAngle() const;
    void set_steerAngle(float value) const;
    bool get_isGrounded() const;
    float get_rpm() const;
    float get_sprungMass() const;

    // False, with the hit untouched, while the wheel touches nothing.
    bool GetGroundHit(WheelHit& hit) const;
    // The wheel's world position and rotation, written straight into the arguments (neither is
    // written when the wheel has no slot in a vehicle yet).
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) const;

    static void Register();
};
} // namespace OrvaneEngine

/*
 * Exposes the native wheel collider to scripts through a set of internal calls and a thin face
 * over them. A face method passes its wrapper to an internal call, which first turns the wrapper
 * into the native wheel or raises, then converts the values and calls the wheel's own accessor.
 * Limits and refusals are left to the wheel, so nothing is clamped here. Register binds the same
 * internal calls by name for managed code, so both ways in share one behaviour. It has to run
 * after the collider base class is registered.
 */
#include "scripting-api/Physics/WheelCollider.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/JointLayout.h"
#include "scripting-api/RendererFaceSupport.h"


namespace OrvaneEngine
{
// The curve crosses as a copy of its bytes, as the other script value types do.
inline ::WheelFrictionCurve ToNative(const WheelFrictionCurve& value)
{
    // The copy matches by position and not by field name, so a field added, moved or resized in
    // one of the two curve structs needs the same change in the other.
    return SameLayoutCopy<::WheelFrictionCurve>(value);
}
inline WheelFrictionCurve ToScript(const ::WheelFrictionCurve& value)
{
    return SameLayoutCopy<WheelFrictionCurve>(value);
}
} // namespace OrvaneEngine

namespace
{
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;
using Wrapper = OrvaneEngine::Object;

::WheelCollider& WheelOrRaise(Wrapper* self)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(self);
    // The line above deals with a missing or destroyed object. This cast deals with a live object
    // of another type, which the wrapper alone does not rule out. Both raise, so callers can use
    // the returned reference without a check.
    auto* wheel = dynamic_object_cast<::WheelCollider>(&native);
    if (wheel == nullptr)
        throw System::InvalidCastException("The component is not a WheelCollider");
    return *wheel;
}

// ---- Internal calls ----
// The float properties, each a getter and a setter over the wheel's accessors.
template<float (::WheelCollider::*Get)() const>
float Wheel_GetFloat(Wrapper* self)
{
    // The accessor is a template argument, so each property gets a function of its own with one
    // common signature, which can be bound by name without a hand-written wrapper.
    return (WheelOrRaise(self).*Get)();
}
// The value goes on as it came, NaN and infinity included. The wheel decides: it may store the
// value, clamp it, or log an error and keep the old one.
template<void (::WheelCollider::*Set)(float)>
void Wheel_SetFloat(Wrapper* self, float value)
{
    (WheelOrRaise(self).*Set)(value);
}

void Wheel_INTERNAL_get_center(Wrapper* self, Vector3& value)
{
    // The wheel is resolved before the assignment, so a dead wrapper raises with value untouched.
    // The other struct getters work the same way.
    value = OrvaneEngine::ToScript(WheelOrRaise(self).GetCenter());
}
void Wheel_INTERNAL_set_center(Wrapper* self, const Vector3& value)
{
    // The conversion hands the wheel the whole vector, and a NaN in one component makes it refuse
    // all three.
    WheelOrRaise(self).SetCenter(OrvaneEngine::ToNative(value));
}
void Wheel_INTERNAL_get_suspensionSpring(Wrapper* self, OrvaneEngine::JointSpring& value)
{
    value = OrvaneEngine::ToScript(WheelOrRaise(self).GetSuspensionSpring());
}
void Wheel_INTERNAL_set_suspensionSpring(Wrapper* self, const OrvaneEngine::JointSpring& value)
{
    WheelOrRaise(self).SetSuspensionSpring(OrvaneEngine::ToNative(value));
}
void Wheel_INTERNAL_get_forwardFriction(Wrapper* self, OrvaneEngine::WheelFrictionCurve& value)
{
    value = OrvaneEngine::ToScript(WheelOrRaise(self).GetForwardFriction());
}
void Wheel_INTERNAL_set_forwardFriction(Wrapper* self, const OrvaneEngine::WheelFrictionCurve& value)
{
    // Forward and sideways friction have the same type, so the compiler will not notice if a call
    // reaches the wrong accessor of the two.
    WheelOrRaise(self).SetForwardFriction(OrvaneEngine::ToNative(value));
}
void Wheel_INTERNAL_get_sidewaysFriction(Wrapper* self, OrvaneEngine::WheelFrictionCurve& value)
{
    value = OrvaneEngine::ToScript(WheelOrRaise(self).GetSidewaysFriction());
}
void Wheel_INTERNAL_set_sidewaysFriction(Wrapper* self, const OrvaneEngine::WheelFrictionCurve& value)
{
    WheelOrRaise(self).SetSidewaysFriction(OrvaneEngine::ToNative(value));
}
bool Wheel_get_isGrounded(Wrapper* self)
{
    return WheelOrRaise(self).IsGrounded();
}
bool Wheel_GetGroundHit(Wrapper* self, OrvaneEngine::WheelHit& hit)
{
    ::WheelHit native;
    // The native hit is filled first and copied on success alone. For a wheel in the air the
    // caller's hit therefore keeps what it held, and scripts must check the result before reading
    // it.
    if (!WheelOrRaise(self).GetGroundHit(native))
        return false;
    hit.point = OrvaneEngine::ToScript(native.point);
    hit.normal = OrvaneEngine::ToScript(native.normal);
    hit.forwardDir = OrvaneEngine::ToScript(native.forwardDir);
    hit.sidewaysDir = OrvaneEngine::ToScript(native.sidewaysDir);
    hit.force = native.force;
    hit.forwardSlip = native.forwardSlip;
    hit.sidewaysSlip = native.sidewaysSlip;
    // The native pointer becomes a script reference here, so a script can go from the hit to the
    // collider's game object.
    hit.collider = OrvaneEngine::FaceOf<OrvaneEngine::ComponentRef>(native.collider);
    return true;
}
void Wheel_GetWorldPose(Wrapper* self, Vector3& position, Quaternion& rotation)
{
    // Resolved before the outputs are touched, so a destroyed wheel raises and leaves position and
    // rotation as they were.
    const ::WheelCollider& wheel = WheelOrRaise(self);
    // The locals start from the caller's values, so whatever the wheel does not write comes back
    // converted but otherwise unchanged.
    Vector3f nativePosition = OrvaneEngine::ToNative(position);
    Quaternionf nativeRotation = OrvaneEngine::ToNative(rotation);
    wheel.GetWorldPose(&nativePosition, &nativeRotation);
    position = OrvaneEngine::ToScript(nativePosition);
    rotation = OrvaneEngine::ToScript(nativeRotation);
}
void Wheel_ConfigureVehicleSubsteps(Wrapper* self, float speedThreshold, int stepsBelowThreshold,
                                    int stepsAboveThreshold)
{
    // Counts are not checked here. The wheel refuses bad ones, such as 0 or 1001, with a logged
    // error and no exception, and keeps its earlier counts.
    WheelOrRaise(self).ConfigureVehicleSubsteps(speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
}
} // namespace

namespace OrvaneEngine
{
WheelColliderRef WheelColliderRef::From(::WheelCollider* native)
{
    // Makes a face for a wheel that native code already holds; the tests use it to pair each
    // native wheel with a script reference.
    return FaceOf<WheelColliderRef>(native);
}

// The script bodies: each calls its internal call, struct getters into a zero-filled local.
Vector3 WheelColliderRef::get_center() const
{
    // The zero fill gives the internal call a defined value to overwrite. If that call raises, the
    // exception leaves this method and the zeros are not returned.
    Vector3 value{};
    Wheel_INTERNAL_get_center(GetWrapper(), value);
    return value;
}
void WheelColliderRef::set_center(const Vector3& value) const
{
    Wheel_INTERNAL_set_center(GetWrapper(), value);
}
float WheelColliderRef::get_radius() const
{
    // This is the same template instance that Register binds as get_radius, so a change to the
    // shared template reaches C++ callers and scripts together.
    return Wheel_GetFloat<&::WheelCollider::GetRadius>(GetWrapper());
}
void WheelColliderRef::set_radius(float value) const
{
    Wheel_SetFloat<&::WheelCollider::SetRadius>(GetWrapper(), value);
}
float WheelColliderRef::get_suspensionDistance() const
{
    return Wheel_GetFloat<&::WheelCollider::GetSuspensionDistance>(GetWrapper());
}
void WheelColliderRef::set_suspensionDistance(float value) const
{
    Wheel_SetFloat<&::WheelCollider::SetSuspensionDistance>(GetWrapper(), value);
}
JointSpring WheelColliderRef::get_suspensionSpring() const
{
    JointSpring value{};
    Wheel_INTERNAL_get_suspensionSpring(GetWrapper(), value);
    return value;
}
void WheelColliderRef::set_suspensionSpring(const JointSpring& value) const
{
    // Spring, damper and target position travel as one value. To change one of them, a caller
    // reads the struct, edits it and sets it back.
    Wheel_INTERNAL_set_suspensionSpring(GetWrapper(), value);
}
float WheelColliderRef::get_forceAppPointDistance() const
{
    return Wheel_GetFloat<&::WheelCollider::GetForceAppPointDistance>(GetWrapper());
}
void WheelColliderRef::set_forceAppPointDistance(float value) const
{
    Wheel_SetFloat<&::WheelCollider::SetForceAppPointDistance>(GetWrapper(), value);
}
float WheelColliderRef::get_mass() const
{
    return Wheel_GetFloat<&::WheelCollider::GetMass>(GetWrapper());
}
void WheelColliderRef::set_mass(float value) const
{
    // A mass of 0 is not kept: the wheel raises it to 1e-5, so a read after a write can differ
    // from what was written.
    Wheel_SetFloat<&::WheelCollider::SetMass>(GetWrapper(), value);
}
float WheelColliderRef::get_wheelDampingRate() const
{
    return Wheel_GetFloat<&::WheelCollider::GetWheelDampingRate>(GetWrapper());
}
void WheelColliderRef::set_wheelDampingRate(float value) const
{
    // The wheel puts a floor under this value too; 0 reads back as 0.001.
    Wheel_SetFloat<&::WheelCollider::SetWheelDampingRate>(GetWrapper(), value);
}
WheelFrictionCurve WheelColliderRef::get_forwardFriction() const
{
    WheelFrictionCurve value{};
    Wheel_INTERNAL_get_forwardFriction(GetWrapper(), value);
    return value;
}
void WheelColliderRef::set_forwardFriction(const WheelFrictionCurve& value) const
{
    Wheel_INTERNAL_set_forwardFriction(GetWrapper(), value);
}
WheelFrictionCurve WheelColliderRef::get_sidewaysFriction() const
{
    WheelFrictionCurve value{};
    Wheel_INTERNAL_get_sidewaysFriction(GetWrapper(), value);
    return value;
}
void WheelColliderRef::set_sidewaysFriction(const WheelFrictionCurve& value) const
{
    Wheel_INTERNAL_set_sidewaysFriction(GetWrapper(), value);
}
float WheelColliderRef::get_motorTorque() const
{
    return Wheel_GetFloat<&::WheelCollider::GetMotorTorque>(GetWrapper());
}
void WheelColliderRef::set_motorTorque(float value) const
{
    // Acts on this wheel alone, so a driven axle needs the call on each of its wheels.
    Wheel_SetFloat<&::WheelCollider::SetMotorTorque>(GetWrapper(), value);
}
float WheelColliderRef::get_brakeTorque() const
{
    return Wheel_GetFloat<&::WheelCollider::GetBrakeTorque>(GetWrapper());
}
void WheelColliderRef::set_brakeTorque(float value) const
{
    Wheel_SetFloat<&::WheelCollider::SetBrakeTorque>(GetWrapper(), value);
}
float WheelColliderRef::get_steerAngle() const
{
    return Wheel_GetFloat<&::WheelCollider::GetSteerAngle>(GetWrapper());
}
void WheelColliderRef::set_steerAngle(float value) const
{
    // The wheel limits the angle to -360..360, so 400 reads back as 360. NaN and tiny angles such
    // as 1e-6 read back as 0.
    Wheel_SetFloat<&::WheelCollider::SetSteerAngle>(GetWrapper(), value);
}
bool WheelColliderRef::get_isGrounded() const
{
    return Wheel_get_isGrounded(GetWrapper());
}
float WheelColliderRef::get_rpm() const
{
    // A result of the simulation with no setter: positive while the car drives forward and near 0
    // once it is braked to a stop.
    return Wheel_GetFloat<&::WheelCollider::GetRpm>(GetWrapper());
}
float WheelColliderRef::get_sprungMass() const
{
    // The share of the body's mass that this wheel carries, also without a setter: 250 for each
    // wheel of a 1,000 kg car resting evenly on four.
    return Wheel_GetFloat<&::WheelCollider::GetSprungMass>(GetWrapper());
}
bool WheelColliderRef::GetGroundHit(WheelHit& hit) const
{
    // True means that hit was filled; on false it still holds the caller's earlier contents.
    return Wheel_GetGroundHit(GetWrapper(), hit);
}
void WheelColliderRef::GetWorldPose(Vector3& position, Quaternion& rotation) const
{
    Wheel_GetWorldPose(GetWrapper(), position, rotation);
}
void WheelColliderRef::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                                int stepsAboveThreshold) const
{
    Wheel_ConfigureVehicleSubsteps(GetWrapper(), speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
}

void WheelColliderRef::Register()
{
    // After the collider base (registered with the physics face).
    ManagedClassBuilder wheel = EngineClassBuilder("OrvaneEngine", "WheelCollider").Parent(EngineClass("Collider"));
    // Sealed, so scripts cannot derive a class of their own from WheelCollider.
    wheel.Sealed();
    RegisterRendererFaceClass(wheel);

    using W = ::WheelCollider;
    // The strings must match the names that the managed class declares. Floats, the grounded flag
    // and the methods are bound under their plain names, while properties of struct type use
    // INTERNAL_ names and pass the value by reference. The float getters share one signature, as
    // do the setters, so a name paired with the wrong accessor still compiles. A new property
    // needs its line here as well as its face method.
    InternalCallBinder<Wrapper*>("OrvaneEngine.WheelCollider")
        .Instance<&Wheel_INTERNAL_get_center>("INTERNAL_get_center")
        .Instance<&Wheel_INTERNAL_set_center>("INTERNAL_set_center")
        .Instance<&Wheel_GetFloat<&W::GetRadius>>("get_radius")
        .Instance<&Wheel_SetFloat<&W::SetRadius>>("set_radius")
        .Instance<&Wheel_GetFloat<&W::GetSuspensionDistance>>("get_suspensionDistance")
        .Instance<&Wheel_SetFloat<&W::SetSuspensionDistance>>("set_suspensionDistance")
        .Instance<&Wheel_INTERNAL_get_suspensionSpring>("INTERNAL_get_suspensionSpring")
        .Instance<&Wheel_INTERNAL_set_suspensionSpring>("INTERNAL_set_suspensionSpring")
        .Instance<&Wheel_GetFloat<&W::GetForceAppPointDistance>>("get_forceAppPointDistance")
        .Instance<&Wheel_SetFloat<&W::SetForceAppPointDistance>>("set_forceAppPointDistance")
        .Instance<&Wheel_GetFloat<&W::GetMass>>("get_mass")
        .Instance<&Wheel_SetFloat<&W::SetMass>>("set_mass")
        .Instance<&Wheel_GetFloat<&W::GetWheelDampingRate>>("get_wheelDampingRate")
        .Instance<&Wheel_SetFloat<&W::SetWheelDampingRate>>("set_wheelDampingRate")
        .Instance<&Wheel_INTERNAL_get_forwardFriction>("INTERNAL_get_forwardFriction")
        .Instance<&Wheel_INTERNAL_set_forwardFriction>("INTERNAL_set_forwardFriction")
        .Instance<&Wheel_INTERNAL_get_sidewaysFriction>("INTERNAL_get_sidewaysFriction")
        .Instance<&Wheel_INTERNAL_set_sidewaysFriction>("INTERNAL_set_sidewaysFriction")
        .Instance<&Wheel_GetFloat<&W::GetMotorTorque>>("get_motorTorque")
        .Instance<&Wheel_SetFloat<&W::SetMotorTorque>>("set_motorTorque")
        .Instance<&Wheel_GetFloat<&W::GetBrakeTorque>>("get_brakeTorque")
        .Instance<&Wheel_SetFloat<&W::SetBrakeTorque>>("set_brakeTorque")
        .Instance<&Wheel_GetFloat<&W::GetSteerAngle>>("get_steerAngle")
        .Instance<&Wheel_SetFloat<&W::SetSteerAngle>>("set_steerAngle")
        .Instance<&Wheel_get_isGrounded>("get_isGrounded")
        .Instance<&Wheel_GetFloat<&W::GetRpm>>("get_rpm")
        .Instance<&Wheel_GetFloat<&W::GetSprungMass>>("get_sprungMass")
        .Instance<&Wheel_GetGroundHit>("GetGroundHit")
        .Instance<&Wheel_GetWorldPose>("GetWorldPose")
        .Instance<&Wheel_ConfigureVehicleSubsteps>("ConfigureVehicleSubsteps");
}
} // namespace OrvaneEngine

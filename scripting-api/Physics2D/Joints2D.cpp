/*
 * Connects scripts to the engine's 2D joints. Face methods resolve their component through
 * Joint2DRef::NativeAs, which raises for a destroyed joint, and then forward single values
 * directly, convert vectors, or copy structs field by field between the script's type and the
 * engine's type of the same name. Structs coming from scripts first pass FiniteFields and are
 * stored whole or not at all. Joint2DRef::Register registers the joint classes, bases first, and
 * binds the methods under the names that scripts call.
 */
#include "scripting-api/Physics2D/Joints2D.h"

#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/FixedJoint2D.h"
#include "Runtime/Physics2D/FrictionJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/RelativeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/TargetJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Physics2D/FaceProperties2D.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/Time.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace OrvaneEngine
{
namespace
{
// The engine joints clamp a NaN in a struct to the field's lower bound; a script that hands one
// in has a fault of its own, so the whole struct is refused rather than half stored.
bool FiniteFields(const char* member, std::initializer_list<float> fields)
{
    // The first bad field ends the check, so one assignment logs at most one warning however many
    // fields are bad. With {90, NaN}, 90 passes, NaN logs and the result is false.
    for (float field : fields)
    {
        // False for NaN and for both infinities. A range comparison would not do here, since
        // comparisons with NaN are false.
        if (!std::isfinite(field))
        {
            // member names the property in the log, for example "HingeJoint2D.motor". The joined
            // string is a temporary that lives until the call returns, which keeps its c_str()
            // valid for the duration of the call.
            WarningString((std::string(member) + ": a value that is not finite was refused.").c_str());
            return false;
        }
    }
    // Finite is the sole condition: negative, zero or reversed values pass and are left to the
    // engine's setter.
    return true;
}

// Shared by the hinge, slider and wheel getters. The unqualified JointMotor2D is the script's
// struct and the one with :: the engine's; they differ in a field name, so they are copied by
// field and not cast.
JointMotor2D ScriptMotor(const ::JointMotor2D& motor)
{
    JointMotor2D out;
    out.m_MotorSpeed = motor.m_MotorSpeed;
    // The script calls this field a torque and the engine a force; the number crosses without
    // scaling, so 50 stays 50.
    out.m_MaximumMotorTorque = motor.m_MaximumMotorForce;
    return out;
}

// The reverse of ScriptMotor, with the finite check in front. The result says whether out was
// filled; on false it is untouched, and the caller must not pass it on.
bool EngineMotor(const char* member, const JointMotor2D& motor, ::JointMotor2D& out)
{
    // Checks before the first write, so a good speed beside a NaN torque does not leave out half
    // changed.
    if (!FiniteFields(member, {motor.m_MotorSpeed, motor.m_MaximumMotorTorque}))
        return false;
    out.m_MotorSpeed = motor.m_MotorSpeed;
    // The field names differ here as in ScriptMotor, so a script motor of speed 100 and torque 50
    // becomes an engine motor of speed 100 and force 50.
    out.m_MaximumMotorForce = motor.m_MaximumMotorTorque;
    return true;
}
} // namespace

// The one lookup for the whole joint family. Native must be the component's class or a base of it,
// as the static_cast checks nothing at run time; members common to the joints ask for ::Joint2D,
// the rest for their own class.
template<class Native>
Native& Joint2DRef::NativeAs() const
{
    // A destroyed joint raises here, before the engine call is made.
    return static_cast<Native&>(NativeObjectOrRaise(GetWrapper()));
}

// ---- Joint2D ----
Rigidbody2DRef Joint2DRef::get_connectedBody() const
{
    // Wraps the engine's body in a new script face; the joint's own link is not changed by what
    // the caller does with that face variable.
    return Rigidbody2DRef::From(NativeAs<::Joint2D>().GetConnectedBody());
}

void Joint2DRef::set_connectedBody(const Rigidbody2DRef& body) const
{
    ::Joint2D& native = NativeAs<::Joint2D>();
    // The joint itself is resolved with the raising lookup, but the body with NativeOrNull, so a
    // reference without a native body is passed on as a null pointer and does not raise.
    native.SetConnectedBody(PPtr<::Rigidbody2D>(body.NativeOrNull()));
}

// Each line defines a get_ and a set_ method. Single values go to the engine setter directly; the
// FiniteFields test applies to the struct properties below.
ORVANE_FACE2D_VALUE(Joint2DRef, Joint2D, bool, enableCollision, GetEnableCollision, SetEnableCollision)
ORVANE_FACE2D_VALUE(Joint2DRef, Joint2D, float, breakForce, GetBreakForce, SetBreakForce)
ORVANE_FACE2D_VALUE(Joint2DRef, Joint2D, float, breakTorque, GetBreakTorque, SetBreakTorque)

Vector2 Joint2DRef::get_reactionForce() const
{
    // The property form of GetReactionForce, with the fixed time step filled in. The step is read
    // on each call, so a change to it takes effect at the next read.
    return GetReactionForce(Time::get_fixedDeltaTime());
}

// Pairs with get_reactionForce and uses the same step, so the two can be read together. Register
// binds the forms that take a timeStep, not these two.
float Joint2DRef::get_reactionTorque() const
{
    return GetReactionTorque(Time::get_fixedDeltaTime());
}

// The caller picks the step, and it goes to the engine as given, with no test for zero or negative
// values here.
Vector2 Joint2DRef::GetReactionForce(float timeStep) const
{
    return ScriptFaceVector2(NativeAs<::Joint2D>().GetReactionForce(timeStep));
}

// The counterpart for rotation: a single float, so it needs no vector conversion.
float Joint2DRef::GetReactionTorque(float timeStep) const
{
    return NativeAs<::Joint2D>().GetReactionTorque(timeStep);
}

// ---- AnchoredJoint2D ----
ORVANE_FACE2D_VECTOR(AnchoredJoint2DRef, AnchoredJoint2D, anchor, GetAnchor, SetAnchor)
ORVANE_FACE2D_VECTOR(AnchoredJoint2DRef, AnchoredJoint2D, connectedAnchor, GetConnectedAnchor, SetConnectedAnchor)
ORVANE_FACE2D_VALUE(AnchoredJoint2DRef, AnchoredJoint2D, bool, autoConfigureConnectedAnchor,
                    GetAutoConfigureConnectedAnchor, SetAutoConfigureConnectedAnchor)

// ---- SpringJoint2D, DistanceJoint2D, FrictionJoint2D ----
ORVANE_FACE2D_VALUE(SpringJoint2DRef, SpringJoint2D, float, distance, GetDistance, SetDistance)
ORVANE_FACE2D_VALUE(SpringJoint2DRef, SpringJoint2D, float, dampingRatio, GetDampingRatio, SetDampingRatio)
ORVANE_FACE2D_VALUE(SpringJoint2DRef, SpringJoint2D, float, frequency, GetFrequency, SetFrequency)
ORVANE_FACE2D_VALUE(SpringJoint2DRef, SpringJoint2D, bool, autoConfigureDistance, GetAutoConfigureDistance,
                    SetAutoConfigureDistance)
ORVANE_FACE2D_VALUE(DistanceJoint2DRef, DistanceJoint2D, float, distance, GetDistance, SetDistance)
ORVANE_FACE2D_VALUE(DistanceJoint2DRef, DistanceJoint2D, bool, autoConfigureDistance, GetAutoConfigureDistance,
                    SetAutoConfigureDistance)
ORVANE_FACE2D_VALUE(DistanceJoint2DRef, DistanceJoint2D, bool, maxDistanceOnly, GetMaxDistanceOnly, SetMaxDistanceOnly)
ORVANE_FACE2D_VALUE(FrictionJoint2DRef, FrictionJoint2D, float, maxForce, GetMaxForce, SetMaxForce)
ORVANE_FACE2D_VALUE(FrictionJoint2DRef, FrictionJoint2D, float, maxTorque, GetMaxTorque, SetMaxTorque)

// ---- HingeJoint2D ----
ORVANE_FACE2D_VALUE(HingeJoint2DRef, HingeJoint2D, bool, useMotor, GetUseMotor, SetUseMotor)
ORVANE_FACE2D_VALUE(HingeJoint2DRef, HingeJoint2D, bool, useLimits, GetUseLimits, SetUseLimits)

JointMotor2D HingeJoint2DRef::get_motor() const
{
    // The script gets a copy. Changing its speed leaves the joint alone until the struct is
    // assigned through set_motor.
    return ScriptMotor(NativeAs<::HingeJoint2D>().GetMotor());
}

// The joint is resolved before the value is checked, so a destroyed joint raises even when the
// motor holds a NaN, and no warning about the value is logged first.
void HingeJoint2DRef::set_motor(const JointMotor2D& value) const
{
    ::HingeJoint2D& native = NativeAs<::HingeJoint2D>();
    ::JointMotor2D motor;
    // A refused motor leaves the joint's previous one in place, and the script sees a warning, not
    // an exception.
    if (EngineMotor("HingeJoint2D.motor", value, motor))
        native.SetMotor(motor);
}

// Copies the engine struct into the script's struct of the same name, field by field, so neither
// layout has to match the other.
JointAngleLimits2D HingeJoint2DRef::get_limits() const
{
    // Bound by const reference to read from; the values are copied out before the method returns,
    // so no reference to the joint's data escapes.
    const ::JointAngleLimits2D& limits = NativeAs<::HingeJoint2D>().GetLimits();
    JointAngleLimits2D out;
    out.m_LowerAngle = limits.m_LowerAngle;
    out.m_UpperAngle = limits.m_UpperAngle;
    return out;
}

// Follows the order of set_motor: resolve, check, copy, store. Both angles arrive in a single
// SetLimits call, so the joint is never given a new lower limit with an old upper one.
void HingeJoint2DRef::set_limits(const JointAngleLimits2D& value) const
{
    ::HingeJoint2D& native = NativeAs<::HingeJoint2D>();
    // One bad angle refuses the pair: {NaN, 45} leaves both old limits standing.
    if (!FiniteFields("HingeJoint2D.limits", {value.m_LowerAngle, value.m_UpperAngle}))
        return;
    ::JointAngleLimits2D limits;
    // Lower and upper are not compared here; limits given as {30, -30} reach SetLimits in that
    // order.
    limits.m_LowerAngle = value.m_LowerAngle;
    limits.m_UpperAngle = value.m_UpperAngle;
    native.SetLimits(limits);
}

// The engine's state crosses by its number, so both enums must list the same states with the same
// values.
JointLimitState2D HingeJoint2DRef::get_limitState() const
{
    return static_cast<JointLimitState2D>(NativeAs<::HingeJoint2D>().GetLimitState());
}

// This and the following readouts come from the joint and have no setter, so they are written out
// by hand; the property macro would define both halves.
float HingeJoint2DRef::get_referenceAngle() const
{
    return NativeAs<::HingeJoint2D>().GetReferenceAngle();
}

// Read from the joint at the time of the call, not remembered by the face.
float HingeJoint2DRef::get_jointAngle() const
{
    return NativeAs<::HingeJoint2D>().GetJointAngle();
}

// The joint's measured speed, not the motor setting, which is read through get_motor.
float HingeJoint2DRef::get_jointSpeed() const
{
    return NativeAs<::HingeJoint2D>().GetJointSpeed();
}

// Takes its step from the caller as GetReactionTorque does; no overload here fills in the fixed
// step.
float HingeJoint2DRef::GetMotorTorque(float timeStep) const
{
    return NativeAs<::HingeJoint2D>().GetMotorTorque(timeStep);
}

// ---- SliderJoint2D ----
ORVANE_FACE2D_VALUE(SliderJoint2DRef, SliderJoint2D, float, angle, GetAngle, SetAngle)
ORVANE_FACE2D_VALUE(SliderJoint2DRef, SliderJoint2D, bool, autoConfigureAngle, GetAutoConfigureAngle,
                    SetAutoConfigureAngle)
ORVANE_FACE2D_VALUE(SliderJoint2DRef, SliderJoint2D, bool, useMotor, GetUseMotor, SetUseMotor)
ORVANE_FACE2D_VALUE(SliderJoint2DRef, SliderJoint2D, bool, useLimits, GetUseLimits, SetUseLimits)

JointMotor2D SliderJoint2DRef::get_motor() const
{
    // Goes through the same converter as the hinge, so the slider's limit on motor strength also
    // appears to scripts under the name maxMotorTorque.
    return ScriptMotor(NativeAs<::SliderJoint2D>().GetMotor());
}

// The same steps as for the hinge. The string passed to EngineMotor has to name this joint, or the
// warning would send the reader to the wrong component.
void SliderJoint2DRef::set_motor(const JointMotor2D& value) const
{
    ::SliderJoint2D& native = NativeAs<::SliderJoint2D>();
    ::JointMotor2D motor;
    if (EngineMotor("SliderJoint2D.motor", value, motor))
        native.SetMotor(motor);
}

// Same pattern as the hinge limits, but with the translation struct: these are distances along the
// axis, not angles, and the separate type keeps the two from being mixed up.
JointTranslationLimits2D SliderJoint2DRef::get_limits() const
{
    const ::JointTranslationLimits2D& limits = NativeAs<::SliderJoint2D>().GetLimits();
    JointTranslationLimits2D out;
    out.m_LowerTranslation = limits.m_LowerTranslation;
    out.m_UpperTranslation = limits.m_UpperTranslation;
    return out;
}

// Resolves first and stores last, so a return in between leaves the joint unchanged. For {0,
// infinity} the check fails on the second value and the old limits remain.
void SliderJoint2DRef::set_limits(const JointTranslationLimits2D& value) const
{
    ::SliderJoint2D& native = NativeAs<::SliderJoint2D>();
    if (!FiniteFields("SliderJoint2D.limits", {value.m_LowerTranslation, value.m_UpperTranslation}))
        return;
    ::JointTranslationLimits2D limits;
    limits.m_LowerTranslation = value.m_LowerTranslation;
    limits.m_UpperTranslation = value.m_UpperTranslation;
    native.SetLimits(limits);
}

// Shares the JointLimitState2D enum with the hinge, so a change to its numbering affects both
// getters.
JointLimitState2D SliderJoint2DRef::get_limitState() const
{
    return static_cast<JointLimitState2D>(NativeAs<::SliderJoint2D>().GetLimitState());
}

// Asked of ::SliderJoint2D directly; the hinge and the fixed joint have getters of the same name
// that each go to their own engine class.
float SliderJoint2DRef::get_referenceAngle() const
{
    return NativeAs<::SliderJoint2D>().GetReferenceAngle();
}

// The position the limits apply to is a distance here, where the hinge reports an angle.
float SliderJoint2DRef::get_jointTranslation() const
{
    return NativeAs<::SliderJoint2D>().GetJointTranslation();
}

// Read-only; to drive the joint, a script assigns a motor.
float SliderJoint2DRef::get_jointSpeed() const
{
    return NativeAs<::SliderJoint2D>().GetJointSpeed();
}

// A force where the hinge and the wheel report a torque, hence the different method name and the
// different string in Register.
float SliderJoint2DRef::GetMotorForce(float timeStep) const
{
    return NativeAs<::SliderJoint2D>().GetMotorForce(timeStep);
}

// ---- FixedJoint2D ----
ORVANE_FACE2D_VALUE(FixedJoint2DRef, FixedJoint2D, float, dampingRatio, GetDampingRatio, SetDampingRatio)
ORVANE_FACE2D_VALUE(FixedJoint2DRef, FixedJoint2D, float, frequency, GetFrequency, SetFrequency)

float FixedJoint2DRef::get_referenceAngle() const
{
    // Asks the engine class itself, because the reference angle is not part of ::AnchoredJoint2D's
    // accessors here.
    return NativeAs<::FixedJoint2D>().GetReferenceAngle();
}

// ---- WheelJoint2D ----
JointSuspension2D WheelJoint2DRef::get_suspension() const
{
    // The three fields are copied one at a time, so a script changing the result has to assign the
    // whole struct back to alter the joint.
    const ::JointSuspension2D& suspension = NativeAs<::WheelJoint2D>().GetSuspension();
    JointSuspension2D out;
    out.m_DampingRatio = suspension.m_DampingRatio;
    out.m_Frequency = suspension.m_Frequency;
    out.m_Angle = suspension.m_Angle;
    return out;
}

// Stored as a unit: a script that wants to change the frequency alone reads the struct, edits it
// and assigns it back, which keeps the other two values.
void WheelJoint2DRef::set_suspension(const JointSuspension2D& value) const
{
    ::WheelJoint2D& native = NativeAs<::WheelJoint2D>();
    // The list has to name each field that is copied below; one left out would reach the engine
    // without the check.
    if (!FiniteFields("WheelJoint2D.suspension", {value.m_DampingRatio, value.m_Frequency, value.m_Angle}))
        return;
    ::JointSuspension2D suspension;
    suspension.m_DampingRatio = value.m_DampingRatio;
    suspension.m_Frequency = value.m_Frequency;
    suspension.m_Angle = value.m_Angle;
    native.SetSuspension(suspension);
}

// The wheel has a motor switch but no useLimits or limits pair, unlike the hinge and the slider.
ORVANE_FACE2D_VALUE(WheelJoint2DRef, WheelJoint2D, bool, useMotor, GetUseMotor, SetUseMotor)

JointMotor2D WheelJoint2DRef::get_motor() const
{
    // Uses the converter shared with the hinge and the slider, so a motor struct read from one
    // joint can be assigned to another.
    return ScriptMotor(NativeAs<::WheelJoint2D>().GetMotor());
}

// A refused motor leaves the useMotor switch alone too; the two are set separately.
void WheelJoint2DRef::set_motor(const JointMotor2D& value) const
{
    ::WheelJoint2D& native = NativeAs<::WheelJoint2D>();
    ::JointMotor2D motor;
    if (EngineMotor("WheelJoint2D.motor", value, motor))
        native.SetMotor(motor);
}

// Read-only, and taken from ::WheelJoint2D although the slider has a readout of the same name.
float WheelJoint2DRef::get_jointTranslation() const
{
    return NativeAs<::WheelJoint2D>().GetJointTranslation();
}

// Returns the engine's figure without converting its unit.
float WheelJoint2DRef::get_jointSpeed() const
{
    return NativeAs<::WheelJoint2D>().GetJointSpeed();
}

// Bound under the same string as the hinge's method; the class name passed to FaceCalls tells them
// apart.
float WheelJoint2DRef::GetMotorTorque(float timeStep) const
{
    return NativeAs<::WheelJoint2D>().GetMotorTorque(timeStep);
}

// ---- RelativeJoint2D ----
ORVANE_FACE2D_VALUE(RelativeJoint2DRef, RelativeJoint2D, float, maxForce, GetMaxForce, SetMaxForce)
ORVANE_FACE2D_VALUE(RelativeJoint2DRef, RelativeJoint2D, float, maxTorque, GetMaxTorque, SetMaxTorque)
ORVANE_FACE2D_VALUE(RelativeJoint2DRef, RelativeJoint2D, float, correctionScale, GetCorrectionScale, SetCorrectionScale)
ORVANE_FACE2D_VALUE(RelativeJoint2DRef, RelativeJoint2D, float, angularOffset, GetAngularOffset, SetAngularOffset)
ORVANE_FACE2D_VALUE(RelativeJoint2DRef, RelativeJoint2D, bool, autoConfigureOffset, GetAutoConfigureOffset,
                    SetAutoConfigureOffset)
ORVANE_FACE2D_VECTOR(RelativeJoint2DRef, RelativeJoint2D, linearOffset, GetLinearOffset, SetLinearOffset)

Vector2 RelativeJoint2DRef::get_target() const
{
    // Read-only for the relative joint, so it stands outside the macros. The TargetJoint2D
    // property of the same name can be assigned as well.
    return ScriptFaceVector2(NativeAs<::RelativeJoint2D>().GetTarget());
}

// ---- TargetJoint2D ----
ORVANE_FACE2D_VALUE(TargetJoint2DRef, TargetJoint2D, float, maxForce, GetMaxForce, SetMaxForce)
ORVANE_FACE2D_VALUE(TargetJoint2DRef, TargetJoint2D, float, dampingRatio, GetDampingRatio, SetDampingRatio)
ORVANE_FACE2D_VALUE(TargetJoint2DRef, TargetJoint2D, float, frequency, GetFrequency, SetFrequency)
ORVANE_FACE2D_VECTOR(TargetJoint2DRef, TargetJoint2D, anchor, GetAnchor, SetAnchor)
ORVANE_FACE2D_VECTOR(TargetJoint2DRef, TargetJoint2D, target, GetTarget, SetTarget)
ORVANE_FACE2D_VALUE(TargetJoint2DRef, TargetJoint2D, bool, autoConfigureTarget, GetAutoConfigureTarget,
                    SetAutoConfigureTarget)

void Joint2DRef::Register()
{
    // A row's parent is looked up when the row is handled, so Joint2D comes first and
    // AnchoredJoint2D before the seven joints built on it. The relative and target joints hang
    // directly from Joint2D. Behaviour must already be registered. The two bases stay unsealed,
    // and the concrete joints are sealed.
    RegisterFaceClasses2D({
        {"Joint2D", "Behaviour", false},
        {"AnchoredJoint2D", "Joint2D", false},
        {"SpringJoint2D", "AnchoredJoint2D", true},
        {"DistanceJoint2D", "AnchoredJoint2D", true},
        {"FrictionJoint2D", "AnchoredJoint2D", true},
        {"HingeJoint2D", "AnchoredJoint2D", true},
        {"SliderJoint2D", "AnchoredJoint2D", true},
        {"FixedJoint2D", "AnchoredJoint2D", true},
        {"WheelJoint2D", "AnchoredJoint2D", true},
        {"RelativeJoint2D", "Joint2D", true},
        {"TargetJoint2D", "Joint2D", true},
    });
    // Bodies and single values use plain names; the two reaction methods use longer internal ones
    // that must match the script side exactly.
    FaceCalls("OrvaneEngine.Joint2D")
        .Bind<&Joint2DRef::get_connectedBody>("get_connectedBody")
        .Bind<&Joint2DRef::set_connectedBody>("set_connectedBody")
        .Bind<&Joint2DRef::get_enableCollision>("get_enableCollision")
        .Bind<&Joint2DRef::set_enableCollision>("set_enableCollision")
        .Bind<&Joint2DRef::get_breakForce>("get_breakForce")
        .Bind<&Joint2DRef::set_breakForce>("set_breakForce")
        .Bind<&Joint2DRef::get_breakTorque>("get_breakTorque")
        .Bind<&Joint2DRef::set_breakTorque>("set_breakTorque")
        .Bind<&Joint2DRef::GetReactionForce>("Joint2D_CUSTOM_INTERNAL_GetReactionForce")
        .Bind<&Joint2DRef::GetReactionTorque>("INTERNAL_CALL_GetReactionTorque");
    // Vectors carry the INTERNAL_ prefix, the bool does not. Bound on this base, they are not
    // repeated for the joints derived from it.
    FaceCalls("OrvaneEngine.AnchoredJoint2D")
        .Bind<&AnchoredJoint2DRef::get_anchor>("INTERNAL_get_anchor")
        .Bind<&AnchoredJoint2DRef::set_anchor>("INTERNAL_set_anchor")
        .Bind<&AnchoredJoint2DRef::get_connectedAnchor>("INTERNAL_get_connectedAnchor")
        .Bind<&AnchoredJoint2DRef::set_connectedAnchor>("INTERNAL_set_connectedAnchor")
        .Bind<&AnchoredJoint2DRef::get_autoConfigureConnectedAnchor>("get_autoConfigureConnectedAnchor")
        .Bind<&AnchoredJoint2DRef::set_autoConfigureConnectedAnchor>("set_autoConfigureConnectedAnchor");
    // The anchors come from the AnchoredJoint2D bindings, so the spring's own four properties are
    // bound here.
    FaceCalls("OrvaneEngine.SpringJoint2D")
        .Bind<&SpringJoint2DRef::get_distance>("get_distance")
        .Bind<&SpringJoint2DRef::set_distance>("set_distance")
        .Bind<&SpringJoint2DRef::get_dampingRatio>("get_dampingRatio")
        .Bind<&SpringJoint2DRef::set_dampingRatio>("set_dampingRatio")
        .Bind<&SpringJoint2DRef::get_frequency>("get_frequency")
        .Bind<&SpringJoint2DRef::set_frequency>("set_frequency")
        .Bind<&SpringJoint2DRef::get_autoConfigureDistance>("get_autoConfigureDistance")
        .Bind<&SpringJoint2DRef::set_autoConfigureDistance>("set_autoConfigureDistance");
    // Shares two property names with the spring, but each Bind names the DistanceJoint2DRef
    // method.
    FaceCalls("OrvaneEngine.DistanceJoint2D")
        .Bind<&DistanceJoint2DRef::get_distance>("get_distance")
        .Bind<&DistanceJoint2DRef::set_distance>("set_distance")
        .Bind<&DistanceJoint2DRef::get_autoConfigureDistance>("get_autoConfigureDistance")
        .Bind<&DistanceJoint2DRef::set_autoConfigureDistance>("set_autoConfigureDistance")
        .Bind<&DistanceJoint2DRef::get_maxDistanceOnly>("get_maxDistanceOnly")
        .Bind<&DistanceJoint2DRef::set_maxDistanceOnly>("set_maxDistanceOnly");
    // Two limits with a getter and setter each; RelativeJoint2D binds the same names on its own
    // class.
    FaceCalls("OrvaneEngine.FrictionJoint2D")
        .Bind<&FrictionJoint2DRef::get_maxForce>("get_maxForce")
        .Bind<&FrictionJoint2DRef::set_maxForce>("set_maxForce")
        .Bind<&FrictionJoint2DRef::get_maxTorque>("get_maxTorque")
        .Bind<&FrictionJoint2DRef::set_maxTorque>("set_maxTorque");
    // Structs take the INTERNAL_ prefix as vectors do. The limit state is an enum and keeps a
    // plain name, and the readouts have no setter line.
    FaceCalls("OrvaneEngine.HingeJoint2D")
        .Bind<&HingeJoint2DRef::get_useMotor>("get_useMotor")
        .Bind<&HingeJoint2DRef::set_useMotor>("set_useMotor")
        .Bind<&HingeJoint2DRef::get_useLimits>("get_useLimits")
        .Bind<&HingeJoint2DRef::set_useLimits>("set_useLimits")
        .Bind<&HingeJoint2DRef::get_motor>("INTERNAL_get_motor")
        .Bind<&HingeJoint2DRef::set_motor>("INTERNAL_set_motor")
        .Bind<&HingeJoint2DRef::get_limits>("INTERNAL_get_limits")
        .Bind<&HingeJoint2DRef::set_limits>("INTERNAL_set_limits")
        .Bind<&HingeJoint2DRef::get_limitState>("get_limitState")
        .Bind<&HingeJoint2DRef::get_referenceAngle>("get_referenceAngle")
        .Bind<&HingeJoint2DRef::get_jointAngle>("get_jointAngle")
        .Bind<&HingeJoint2DRef::get_jointSpeed>("get_jointSpeed")
        .Bind<&HingeJoint2DRef::GetMotorTorque>("INTERNAL_CALL_GetMotorTorque");
    // Follows the hinge, with a translation in place of the joint angle and a motor force in place
    // of the torque.
    FaceCalls("OrvaneEngine.SliderJoint2D")
        .Bind<&SliderJoint2DRef::get_angle>("get_angle")
        .Bind<&SliderJoint2DRef::set_angle>("set_angle")
        .Bind<&SliderJoint2DRef::get_autoConfigureAngle>("get_autoConfigureAngle")
        .Bind<&SliderJoint2DRef::set_autoConfigureAngle>("set_autoConfigureAngle")
        .Bind<&SliderJoint2DRef::get_useMotor>("get_useMotor")
        .Bind<&SliderJoint2DRef::set_useMotor>("set_useMotor")
        .Bind<&SliderJoint2DRef::get_useLimits>("get_useLimits")
        .Bind<&SliderJoint2DRef::set_useLimits>("set_useLimits")
        .Bind<&SliderJoint2DRef::get_motor>("INTERNAL_get_motor")
        .Bind<&SliderJoint2DRef::set_motor>("INTERNAL_set_motor")
        .Bind<&SliderJoint2DRef::get_limits>("INTERNAL_get_limits")
        .Bind<&SliderJoint2DRef::set_limits>("INTERNAL_set_limits")
        .Bind<&SliderJoint2DRef::get_limitState>("get_limitState")
        .Bind<&SliderJoint2DRef::get_referenceAngle>("get_referenceAngle")
        .Bind<&SliderJoint2DRef::get_jointTranslation>("get_jointTranslation")
        .Bind<&SliderJoint2DRef::get_jointSpeed>("get_jointSpeed")
        .Bind<&SliderJoint2DRef::GetMotorForce>("INTERNAL_CALL_GetMotorForce");
    // The reference angle has a getter only, matching the face.
    FaceCalls("OrvaneEngine.FixedJoint2D")
        .Bind<&FixedJoint2DRef::get_dampingRatio>("get_dampingRatio")
        .Bind<&FixedJoint2DRef::set_dampingRatio>("set_dampingRatio")
        .Bind<&FixedJoint2DRef::get_frequency>("get_frequency")
        .Bind<&FixedJoint2DRef::set_frequency>("set_frequency")
        .Bind<&FixedJoint2DRef::get_referenceAngle>("get_referenceAngle");
    // The suspension and motor are structs and so are bound with the prefix.
    FaceCalls("OrvaneEngine.WheelJoint2D")
        .Bind<&WheelJoint2DRef::get_suspension>("INTERNAL_get_suspension")
        .Bind<&WheelJoint2DRef::set_suspension>("INTERNAL_set_suspension")
        .Bind<&WheelJoint2DRef::get_useMotor>("get_useMotor")
        .Bind<&WheelJoint2DRef::set_useMotor>("set_useMotor")
        .Bind<&WheelJoint2DRef::get_motor>("INTERNAL_get_motor")
        .Bind<&WheelJoint2DRef::set_motor>("INTERNAL_set_motor")
        .Bind<&WheelJoint2DRef::get_jointTranslation>("get_jointTranslation")
        .Bind<&WheelJoint2DRef::get_jointSpeed>("get_jointSpeed")
        .Bind<&WheelJoint2DRef::GetMotorTorque>("INTERNAL_CALL_GetMotorTorque");
    // target has no setter binding here, as the face defines none.
    FaceCalls("OrvaneEngine.RelativeJoint2D")
        .Bind<&RelativeJoint2DRef::get_maxForce>("get_maxForce")
        .Bind<&RelativeJoint2DRef::set_maxForce>("set_maxForce")
        .Bind<&RelativeJoint2DRef::get_maxTorque>("get_maxTorque")
        .Bind<&RelativeJoint2DRef::set_maxTorque>("set_maxTorque")
        .Bind<&RelativeJoint2DRef::get_correctionScale>("get_correctionScale")
        .Bind<&RelativeJoint2DRef::set_correctionScale>("set_correctionScale")
        .Bind<&RelativeJoint2DRef::get_angularOffset>("get_angularOffset")
        .Bind<&RelativeJoint2DRef::set_angularOffset>("set_angularOffset")
        .Bind<&RelativeJoint2DRef::get_autoConfigureOffset>("get_autoConfigureOffset")
        .Bind<&RelativeJoint2DRef::set_autoConfigureOffset>("set_autoConfigureOffset")
        .Bind<&RelativeJoint2DRef::get_linearOffset>("INTERNAL_get_linearOffset")
        .Bind<&RelativeJoint2DRef::set_linearOffset>("INTERNAL_set_linearOffset")
        .Bind<&RelativeJoint2DRef::get_target>("INTERNAL_get_target");
    // Binds its own anchor because this class derives from Joint2D and does not inherit the one
    // bound on AnchoredJoint2D.
    FaceCalls("OrvaneEngine.TargetJoint2D")
        .Bind<&TargetJoint2DRef::get_maxForce>("get_maxForce")
        .Bind<&TargetJoint2DRef::set_maxForce>("set_maxForce")
        .Bind<&TargetJoint2DRef::get_dampingRatio>("get_dampingRatio")
        .Bind<&TargetJoint2DRef::set_dampingRatio>("set_dampingRatio")
        .Bind<&TargetJoint2DRef::get_frequency>("get_frequency")
        .Bind<&TargetJoint2DRef::set_frequency>("set_frequency")
        .Bind<&TargetJoint2DRef::get_anchor>("INTERNAL_get_anchor")
        .Bind<&TargetJoint2DRef::set_anchor>("INTERNAL_set_anchor")
        .Bind<&TargetJoint2DRef::get_target>("INTERNAL_get_target")
        .Bind<&TargetJoint2DRef::set_target>("INTERNAL_set_target")
        .Bind<&TargetJoint2DRef::get_autoConfigureTarget>("get_autoConfigureTarget")
        .Bind<&TargetJoint2DRef::set_autoConfigureTarget>("set_autoConfigureTarget");
}
} // namespace OrvaneEngine

/*
 * Gives joints two entrances to the same code: the C++ handles' accessors, generated by macros,
 * and the internal calls that JointRef::Register binds for the script classes. Both end in small
 * functions that take the wrapper, have JointOrRaise turn it into a native joint of the wanted
 * kind, and call a native member. Scalars and enumerations cross by value, while vectors,
 * rotations and joint structs go through ToScript and ToNative. No state is kept here. A property
 * is spelled out twice, in the macro list and in Register, and the two must name the same native
 * members.
 */
#include "scripting-api/Physics/Joints.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/JointLayout.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/RendererFaceSupport.h"

#include <atomic>

namespace
{
// Turns a wrapper into the native joint that an accessor needs, in two steps. NativeObjectOrRaise
// hands back a reference, so a wrapper it rejects leaves by exception, and the cast then checks
// the kind. The test also accepts classes derived from Native, so the ::Joint form serves the
// members shared by the joint kinds, while the ::HingeJoint form refuses a component that is not a
// hinge. The accessors resolve their joint here before they read or write a value.
template<class Native>
Native& JointOrRaise(OrvaneEngine::Object* self)
{
    ::Object& native = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self);
    // The pointer form of dynamic_cast yields null on a mismatch, which leaves the choice of
    // exception to the next step; the reference form would throw std::bad_cast instead.
    auto* joint = dynamic_cast<Native*>(&native);
    // Reached when the wrapper has a native object but of another class, for example when a hinge
    // accessor is given the wrapper of a rigid body.
    if (joint == nullptr)
        throw System::InvalidCastException("The component is not a joint of this kind");
    // The reference is borrowed from the engine. Callers use it within one call and do not store
    // it, so a joint destroyed between two calls is looked up afresh by the second.
    return *joint;
}

// Scalars and enumerations by their accessors' names.
template<class Native, class T, auto Get>
T Joint_Get(OrvaneEngine::Object* self)
{
    // The cast brings whatever the native getter returns to T, the type that crosses to scripts.
    // It matters for enumerations, which are instantiated with T as int, because a scoped native
    // enumeration would not convert on its own. Get is a template argument rather than a
    // parameter, so each combination is a separate function with a plain signature whose address
    // the binder can take.
    return static_cast<T>((JointOrRaise<Native>(self).*Get)());
}
// There is no cast here, unlike in the getter: value reaches the setter by implicit conversion, so
// a native setter used with T as int, such as SetRotationDriveMode, must accept an int. The number
// is not adjusted at this level; a break force of 250 is handed over as 250, and any limit on it
// is the native setter's business.
template<class Native, class T, auto Set>
void Joint_Set(OrvaneEngine::Object* self, T value)
{
    (JointOrRaise<Native>(self).*Set)(value);
}
// Vectors, rotations and value structs, as copies of their bytes.
template<class Native, class Script, auto Get>
void Joint_GetValue(OrvaneEngine::Object* self, Script& value)
{
    // The right side is finished before the assignment, so when the joint is refused the caller's
    // value keeps what it held. ToScript is picked by the type the native getter returns. As the
    // call is qualified, overloads are found only if declared above this template, so the
    // conversion headers must stay included before it. JointLimits is the joint struct that
    // changes size: five floats become seven, with minBounce and maxBounce at 0.
    value = OrvaneEngine::ToScript((JointOrRaise<Native>(self).*Get)());
}
// ToNative makes a temporary that lives until the setter returns, so a setter that keeps the value
// must copy it. The struct is handed over as a whole; changing one field takes a get, an edit of
// the copy and a set. With JointLimits the two trailing fields are dropped on the way: limits set
// with maxBounce at 0.5 read back with maxBounce at 0.
template<class Native, class Script, auto Set>
void Joint_SetValue(OrvaneEngine::Object* self, const Script& value)
{
    (JointOrRaise<Native>(self).*Set)(OrvaneEngine::ToNative(value));
}
// The configurable joint keeps its six motions and six drives by index.
template<int Axis>
int Configurable_GetMotion(OrvaneEngine::Object* self)
{
    // Axis is the slot in the joint's motions: 0 to 2 are x, y and z, and 3 to 5 are angular x, y
    // and z, as the accessor list below assigns them. Being a template argument, it is fixed at
    // compile time, so a script chooses a property and cannot pass an index of its own.
    return JointOrRaise<::ConfigurableJoint>(self).GetMotion(Axis);
}
// The motion travels as a plain int with the numbers of ConfigurableJointMotion: 0 for Locked, 1
// for Limited, 2 for Free. A call bound for scripts does not pass through the C++ enumeration, so
// this function hands on whatever number it is given.
template<int Axis>
void Configurable_SetMotion(OrvaneEngine::Object* self, int value)
{
    // The slot goes first and the motion second. Both are passed as ints, so the compiler would
    // not notice them swapped. Setting zMotion to Locked calls SetMotion(2, 0), and setting
    // angularXMotion to Limited calls SetMotion(3, 1).
    JointOrRaise<::ConfigurableJoint>(self).SetMotion(Axis, value);
}
// Drives are numbered separately from motions. Both start with x, y and z at 0 to 2 and have
// angular x at 3, but drive 4 serves angular y and z together and drive 5 is the slerp drive,
// whereas motion 4 is angular y alone and motion 5 is angular z.
template<int Index>
void Configurable_GetDrive(OrvaneEngine::Object* self, OrvaneEngine::JointDrive& value)
{
    // Three floats come across: spring, damper and maximum force. The mode of a JointDrive has no
    // field behind it, so a drive read here reports None even after a script has set another mode.
    value = OrvaneEngine::ToScript(JointOrRaise<::ConfigurableJoint>(self).GetDrive(Index));
}
// Hands over the three floats of one drive together. To change the spring alone, read the drive
// first, edit that copy and set it; with a fresh JointDrive the damper and the maximum force would
// go in as 0.
template<int Index>
void Configurable_SetDrive(OrvaneEngine::Object* self, const OrvaneEngine::JointDrive& value)
{
    // The conversion is a byte copy whose static_asserts compare size and alignment. A field added
    // to one of the two JointDrive structs alone therefore stops the build, but two floats swapped
    // in one of them would compile and exchange their values, so the field order has to be kept
    // equal by hand.
    JointOrRaise<::ConfigurableJoint>(self).SetDrive(Index, OrvaneEngine::ToNative(value));
}

// Serves both the script call and JointRef::get_connectedBody, hence the MonoObject pointer as its
// result: callers receive the body's wrapper and not the native pointer. A joint without a
// connected body is an ordinary answer, null, while a null or unsuitable joint still raises.
MonoObject* Joint_get_connectedBody(OrvaneEngine::Object* self)
{
    ::Rigidbody* body = JointOrRaise<::Joint>(self).GetConnectedBody();
    // The test keeps ScriptingWrapperFor from being asked about an absent body, whatever it would
    // do with null.
    return body != nullptr ? Scripting::ScriptingWrapperFor(body) : nullptr;
}
// By the body's instance ID: 0, none, for null.
void Joint_set_connectedBody(OrvaneEngine::Object* self, MonoObject* body)
{
    ::Joint& joint = JointOrRaise<::Joint>(self);
    // The wrapper is read for its instance ID alone; the native body is not looked up here. A
    // wrapper with ID 1200 gives a PPtr for 1200. The load is relaxed because just the number is
    // wanted and no other memory is read on the strength of it. The joint was resolved one step
    // earlier, so a refused joint raises before the body's wrapper is touched.
    auto* wrapper = static_cast<OrvaneEngine::Object*>(body);
    joint.SetConnectedBody(PPtr<::Rigidbody>::FromInstanceID(
        wrapper != nullptr ? wrapper->m_InstanceID.load(std::memory_order_relaxed) : 0));
}
} // namespace

namespace OrvaneEngine
{
// Takes the native joint by its base class and gives the base handle, whichever kind it is. The
// kind is not examined here; it is checked by JointOrRaise when a member of a handle is called.
JointRef JointRef::From(::Joint* native)
{
    return FaceOf<JointRef>(native);
}

RigidbodyRef JointRef::get_connectedBody() const
{
    // The helper returns the general MonoObject pointer, so it is cast down to the type that
    // handles hold. static_cast leaves null as null, and a joint without a connected body
    // therefore gives a handle over null rather than an exception.
    return RigidbodyRef(static_cast<Object*>(Joint_get_connectedBody(GetWrapper())));
}
// The parameter is the base of the handles, so the compiler does not insist on a rigid body's
// handle here; the caller has to pass one. What goes on is the wrapper, and a null wrapper ends as
// instance ID 0, which leaves the joint with no connected body.
void JointRef::set_connectedBody(const ObjectRefBase& body) const
{
    Joint_set_connectedBody(GetWrapper(), body.GetWrapper());
}

// The script bodies: each calls its internal call, value getters into a zero-filled local.
#define ORVANE_JOINT_SCALAR(Face, Native, Type, name, Getter, Setter)                                                  \
    Type Face::get_##name() const                                                                                      \
    {                                                                                                                  \
        return Joint_Get<::Native, Type, &::Native::Getter>(GetWrapper());                                             \
    }                                                                                                                  \
    void Face::set_##name(Type value) const                                                                            \
    {                                                                                                                  \
        Joint_Set<::Native, Type, &::Native::Setter>(GetWrapper(), value);                                             \
    }
// For values the joint reports and scripts cannot assign. It differs from the scalar macro by the
// absent setter, so an assignment through a handle fails to compile. The hinge's velocity and
// angle use it, and Register likewise binds no setter for them.
#define ORVANE_JOINT_READ_ONLY(Face, Native, Type, name, Getter)                                                       \
    Type Face::get_##name() const                                                                                      \
    {                                                                                                                  \
        return Joint_Get<::Native, Type, &::Native::Getter>(GetWrapper());                                             \
    }
// Goes through int in both directions, so the handle uses the same Joint_Get and Joint_Set
// instantiations that Register binds. The casts keep the number and do not check it against the
// enumerators: JointProjectionMode::PositionOnly goes down as 2, and a 2 from the engine comes
// back as PositionOnly. The header's enumerations must therefore keep the engine's numbering.
#define ORVANE_JOINT_ENUM(Face, Native, Type, name, Getter, Setter)                                                    \
    Type Face::get_##name() const                                                                                      \
    {                                                                                                                  \
        return static_cast<Type>(Joint_Get<::Native, int, &::Native::Getter>(GetWrapper()));                           \
    }                                                                                                                  \
    void Face::set_##name(Type value) const                                                                            \
    {                                                                                                                  \
        Joint_Set<::Native, int, &::Native::Setter>(GetWrapper(), static_cast<int>(value));                            \
    }
// Type is looked up inside OrvaneEngine and Native is prefixed with ::, so for the hinge's motor
// the local is the script struct JointMotor while the getter belongs to the engine's class. The
// caller receives a copy, and editing it does not touch the joint until it is passed to the
// setter. JointLayout.h uses the same macro name with one parameter and undefines it at its end;
// without that, this definition would clash.
#define ORVANE_JOINT_VALUE(Face, Native, Type, name, Getter, Setter)                                                   \
    Type Face::get_##name() const                                                                                      \
    {                                                                                                                  \
        Type value{};                                                                                                  \
        Joint_GetValue<::Native, Type, &::Native::Getter>(GetWrapper(), value);                                        \
        return value;                                                                                                  \
    }                                                                                                                  \
    void Face::set_##name(const Type& value) const                                                                     \
    {                                                                                                                  \
        Joint_SetValue<::Native, Type, &::Native::Setter>(GetWrapper(), value);                                        \
    }
// The handle class is fixed because motions belong to the configurable joint alone. The name makes
// the accessor and the axis picks the slot, and nothing ties the two together except the list
// below. The axis must be a constant expression, since it becomes a template argument.
#define ORVANE_JOINT_MOTION(name, axis)                                                                                \
    ConfigurableJointMotion ConfigurableJointRef::get_##name() const                                                   \
    {                                                                                                                  \
        return static_cast<ConfigurableJointMotion>(Configurable_GetMotion<axis>(GetWrapper()));                       \
    }                                                                                                                  \
    void ConfigurableJointRef::set_##name(ConfigurableJointMotion value) const                                         \
    {                                                                                                                  \
        Configurable_SetMotion<axis>(GetWrapper(), static_cast<int>(value));                                           \
    }
// Works like the motion macro but moves a whole struct, so the getter fills a local and returns it
// by value. The index follows the drives' own numbering, which parts from the motions' at 4.
#define ORVANE_JOINT_DRIVE(name, index)                                                                                \
    JointDrive ConfigurableJointRef::get_##name() const                                                                \
    {                                                                                                                  \
        JointDrive value{};                                                                                            \
        Configurable_GetDrive<index>(GetWrapper(), value);                                                             \
        return value;                                                                                                  \
    }                                                                                                                  \
    void ConfigurableJointRef::set_##name(const JointDrive& value) const                                               \
    {                                                                                                                  \
        Configurable_SetDrive<index>(GetWrapper(), value);                                                             \
    }
// From here on each entry defines the accessors of one property, and an entry takes no semicolon.
// A new property needs its declaration in the header, an entry here and its calls in Register.
// Check the getter and setter names with care: two properties of the same type, such as
// swing1Limit and swing2Limit, still compile when their native members are mixed up. JointSpring
// appears as the hinge's spring, whereas SpringJoint's spring is a single float.
ORVANE_JOINT_VALUE(JointRef, Joint, Vector3, axis, GetAxis, SetAxis)
ORVANE_JOINT_VALUE(JointRef, Joint, Vector3, anchor, GetAnchor, SetAnchor)
ORVANE_JOINT_VALUE(JointRef, Joint, Vector3, connectedAnchor, GetConnectedAnchor, SetConnectedAnchor)
ORVANE_JOINT_SCALAR(JointRef, Joint, bool, autoConfigureConnectedAnchor, GetAutoConfigureConnectedAnchor,
                    SetAutoConfigureConnectedAnchor)
ORVANE_JOINT_SCALAR(JointRef, Joint, bool, enableCollision, GetEnableCollision, SetEnableCollision)
ORVANE_JOINT_SCALAR(JointRef, Joint, bool, enablePreprocessing, GetEnablePreprocessing, SetEnablePreprocessing)
ORVANE_JOINT_SCALAR(JointRef, Joint, float, breakForce, GetBreakForce, SetBreakForce)
ORVANE_JOINT_SCALAR(JointRef, Joint, float, breakTorque, GetBreakTorque, SetBreakTorque)
ORVANE_JOINT_VALUE(HingeJointRef, HingeJoint, JointMotor, motor, GetMotor, SetMotor)
ORVANE_JOINT_VALUE(HingeJointRef, HingeJoint, JointLimits, limits, GetLimits, SetLimits)
ORVANE_JOINT_VALUE(HingeJointRef, HingeJoint, JointSpring, spring, GetSpring, SetSpring)
ORVANE_JOINT_SCALAR(HingeJointRef, HingeJoint, bool, useMotor, GetUseMotor, SetUseMotor)
ORVANE_JOINT_SCALAR(HingeJointRef, HingeJoint, bool, useLimits, GetUseLimits, SetUseLimits)
ORVANE_JOINT_SCALAR(HingeJointRef, HingeJoint, bool, useSpring, GetUseSpring, SetUseSpring)
ORVANE_JOINT_READ_ONLY(HingeJointRef, HingeJoint, float, velocity, GetVelocity)
ORVANE_JOINT_READ_ONLY(HingeJointRef, HingeJoint, float, angle, GetAngle)
ORVANE_JOINT_SCALAR(SpringJointRef, SpringJoint, float, spring, GetSpring, SetSpring)
ORVANE_JOINT_SCALAR(SpringJointRef, SpringJoint, float, damper, GetDamper, SetDamper)
ORVANE_JOINT_SCALAR(SpringJointRef, SpringJoint, float, minDistance, GetMinDistance, SetMinDistance)
ORVANE_JOINT_SCALAR(SpringJointRef, SpringJoint, float, maxDistance, GetMaxDistance, SetMaxDistance)
ORVANE_JOINT_SCALAR(SpringJointRef, SpringJoint, float, tolerance, GetTolerance, SetTolerance)
ORVANE_JOINT_VALUE(CharacterJointRef, CharacterJoint, Vector3, swingAxis, GetSwingAxis, SetSwingAxis)
ORVANE_JOINT_VALUE(CharacterJointRef, CharacterJoint, SoftJointLimitSpring, twistLimitSpring, GetTwistLimitSpring,
                   SetTwistLimitSpring)
ORVANE_JOINT_VALUE(CharacterJointRef, CharacterJoint, SoftJointLimitSpring, swingLimitSpring, GetSwingLimitSpring,
                   SetSwingLimitSpring)
ORVANE_JOINT_VALUE(CharacterJointRef, CharacterJoint, SoftJointLimit, lowTwistLimit, GetLowTwistLimit, SetLowTwistLimit)
ORVANE_JOINT_VALUE(CharacterJointRef, CharacterJoint, SoftJointLimit, highTwistLimit, GetHighTwistLimit,
                   SetHighTwistLimit)
ORVANE_JOINT_VALUE(CharacterJointRef, CharacterJoint, SoftJointLimit, swing1Limit, GetSwing1Limit, SetSwing1Limit)
ORVANE_JOINT_VALUE(CharacterJointRef, CharacterJoint, SoftJointLimit, swing2Limit, GetSwing2Limit, SetSwing2Limit)
ORVANE_JOINT_SCALAR(CharacterJointRef, CharacterJoint, bool, enableProjection, GetEnableProjection, SetEnableProjection)
ORVANE_JOINT_SCALAR(CharacterJointRef, CharacterJoint, float, projectionDistance, GetProjectionDistance,
                    SetProjectionDistance)
ORVANE_JOINT_SCALAR(CharacterJointRef, CharacterJoint, float, projectionAngle, GetProjectionAngle, SetProjectionAngle)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, Vector3, secondaryAxis, GetSecondaryAxis, SetSecondaryAxis)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, Vector3, targetPosition, GetTargetPosition,
                   SetTargetPosition)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, Vector3, targetVelocity, GetTargetVelocity,
                   SetTargetVelocity)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, Vector3, targetAngularVelocity, GetTargetAngularVelocity,
                   SetTargetAngularVelocity)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, Quaternion, targetRotation, GetTargetRotation,
                   SetTargetRotation)
ORVANE_JOINT_MOTION(xMotion, 0)
ORVANE_JOINT_MOTION(yMotion, 1)
ORVANE_JOINT_MOTION(zMotion, 2)
ORVANE_JOINT_MOTION(angularXMotion, 3)
ORVANE_JOINT_MOTION(angularYMotion, 4)
ORVANE_JOINT_MOTION(angularZMotion, 5)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimitSpring, linearLimitSpring,
                   GetLinearLimitSpring, SetLinearLimitSpring)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimitSpring, angularXLimitSpring,
                   GetAngularXLimitSpring, SetAngularXLimitSpring)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimitSpring, angularYZLimitSpring,
                   GetAngularYZLimitSpring, SetAngularYZLimitSpring)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimit, linearLimit, GetLinearLimit, SetLinearLimit)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimit, lowAngularXLimit, GetLowAngularXLimit,
                   SetLowAngularXLimit)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimit, highAngularXLimit, GetHighAngularXLimit,
                   SetHighAngularXLimit)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimit, angularYLimit, GetAngularYLimit,
                   SetAngularYLimit)
ORVANE_JOINT_VALUE(ConfigurableJointRef, ConfigurableJoint, SoftJointLimit, angularZLimit, GetAngularZLimit,
                   SetAngularZLimit)
ORVANE_JOINT_DRIVE(xDrive, 0)
ORVANE_JOINT_DRIVE(yDrive, 1)
ORVANE_JOINT_DRIVE(zDrive, 2)
ORVANE_JOINT_DRIVE(angularXDrive, 3)
ORVANE_JOINT_DRIVE(angularYZDrive, 4)
ORVANE_JOINT_DRIVE(slerpDrive, 5)
ORVANE_JOINT_ENUM(ConfigurableJointRef, ConfigurableJoint, RotationDriveMode, rotationDriveMode, GetRotationDriveMode,
                  SetRotationDriveMode)
ORVANE_JOINT_ENUM(ConfigurableJointRef, ConfigurableJoint, JointProjectionMode, projectionMode, GetProjectionMode,
                  SetProjectionMode)
ORVANE_JOINT_SCALAR(ConfigurableJointRef, ConfigurableJoint, float, projectionDistance, GetProjectionDistance,
                    SetProjectionDistance)
ORVANE_JOINT_SCALAR(ConfigurableJointRef, ConfigurableJoint, float, projectionAngle, GetProjectionAngle,
                    SetProjectionAngle)
ORVANE_JOINT_SCALAR(ConfigurableJointRef, ConfigurableJoint, bool, configuredInWorldSpace, GetConfiguredInWorldSpace,
                    SetConfiguredInWorldSpace)
ORVANE_JOINT_SCALAR(ConfigurableJointRef, ConfigurableJoint, bool, swapBodies, GetSwapBodies, SetSwapBodies)
#undef ORVANE_JOINT_SCALAR
#undef ORVANE_JOINT_READ_ONLY
#undef ORVANE_JOINT_ENUM
#undef ORVANE_JOINT_VALUE
#undef ORVANE_JOINT_MOTION
#undef ORVANE_JOINT_DRIVE

void JointRef::Register()
{
    // Describes the script class Joint as a child of Component. It comes first because the loop
    // below looks up Joint by name as the parent of the joint kinds.
    ManagedClassBuilder base = EngineClassBuilder("OrvaneEngine", "Joint").Parent(EngineClass("Component"));
    // This has to precede the loop, so that Joint is registered by the time the kinds ask for it.
    RegisterRendererFaceClass(base);
    // FixedJoint is in this list but has no binder further down: it adds no members of its own and
    // lives on those of Joint. A further joint kind would need its name here as well as a binder
    // for its own calls.
    for (const char* kind : {"HingeJoint", "SpringJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint"})
    {
        // With Joint as parent, a script class inherits the common properties, so axis, anchor,
        // break force and the rest are bound once under Joint and not again for each kind. That
        // works because their functions resolve ::Joint and not a particular kind.
        ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", kind).Parent(EngineClass("Joint"));
        // Sealed keeps scripts from deriving from a concrete kind. The base Joint is not sealed,
        // since these five classes derive from it. The mark is set before the builder is handed
        // over for registration.
        builder.Sealed();
        RegisterRendererFaceClass(builder);
    }
    // The names follow how a value crosses. Bools, numbers, enumerations and object references use
    // plain get_ and set_, while structs passed by reference carry the INTERNAL_ prefix. Class and
    // name together form the key, as in OrvaneEngine.Joint::get_breakForce, and must match the
    // script side's declaration letter for letter; the compiler cannot check these strings. The
    // template arguments have to agree with the macro list above, or a script and a C++ handle
    // would reach different native members.
    InternalCallBinder<Object*>("OrvaneEngine.Joint")
        .Instance<&Joint_get_connectedBody>("get_connectedBody")
        .Instance<&Joint_set_connectedBody>("set_connectedBody")
        .Instance<&Joint_GetValue<::Joint, Vector3, &::Joint::GetAxis>>("INTERNAL_get_axis")
        .Instance<&Joint_SetValue<::Joint, Vector3, &::Joint::SetAxis>>("INTERNAL_set_axis")
        .Instance<&Joint_GetValue<::Joint, Vector3, &::Joint::GetAnchor>>("INTERNAL_get_anchor")
        .Instance<&Joint_SetValue<::Joint, Vector3, &::Joint::SetAnchor>>("INTERNAL_set_anchor")
        .Instance<&Joint_GetValue<::Joint, Vector3, &::Joint::GetConnectedAnchor>>("INTERNAL_get_connectedAnchor")
        .Instance<&Joint_SetValue<::Joint, Vector3, &::Joint::SetConnectedAnchor>>("INTERNAL_set_connectedAnchor")
        .Instance<&Joint_Get<::Joint, bool, &::Joint::GetAutoConfigureConnectedAnchor>>(
            "get_autoConfigureConnectedAnchor")
        .Instance<&Joint_Set<::Joint, bool, &::Joint::SetAutoConfigureConnectedAnchor>>(
            "set_autoConfigureConnectedAnchor")
        .Instance<&Joint_Get<::Joint, bool, &::Joint::GetEnableCollision>>("get_enableCollision")
        .Instance<&Joint_Set<::Joint, bool, &::Joint::SetEnableCollision>>("set_enableCollision")
        .Instance<&Joint_Get<::Joint, bool, &::Joint::GetEnablePreprocessing>>("get_enablePreprocessing")
        .Instance<&Joint_Set<::Joint, bool, &::Joint::SetEnablePreprocessing>>("set_enablePreprocessing")
        .Instance<&Joint_Get<::Joint, float, &::Joint::GetBreakForce>>("get_breakForce")
        .Instance<&Joint_Set<::Joint, float, &::Joint::SetBreakForce>>("set_breakForce")
        .Instance<&Joint_Get<::Joint, float, &::Joint::GetBreakTorque>>("get_breakTorque")
        .Instance<&Joint_Set<::Joint, float, &::Joint::SetBreakTorque>>("set_breakTorque");
    // The motor, limits and spring are structs and so take the INTERNAL_ form, while their use
    // flags are separate bools: setting a motor through these calls does not set useMotor.
    // Velocity and angle are bound as getters alone, in step with the read-only macro.
    InternalCallBinder<Object*>("OrvaneEngine.HingeJoint")
        .Instance<&Joint_GetValue<::HingeJoint, JointMotor, &::HingeJoint::GetMotor>>("INTERNAL_get_motor")
        .Instance<&Joint_SetValue<::HingeJoint, JointMotor, &::HingeJoint::SetMotor>>("INTERNAL_set_motor")
        .Instance<&Joint_GetValue<::HingeJoint, JointLimits, &::HingeJoint::GetLimits>>("INTERNAL_get_limits")
        .Instance<&Joint_SetValue<::HingeJoint, JointLimits, &::HingeJoint::SetLimits>>("INTERNAL_set_limits")
        .Instance<&Joint_GetValue<::HingeJoint, JointSpring, &::HingeJoint::GetSpring>>("INTERNAL_get_spring")
        .Instance<&Joint_SetValue<::HingeJoint, JointSpring, &::HingeJoint::SetSpring>>("INTERNAL_set_spring")
        .Instance<&Joint_Get<::HingeJoint, bool, &::HingeJoint::GetUseMotor>>("get_useMotor")
        .Instance<&Joint_Set<::HingeJoint, bool, &::HingeJoint::SetUseMotor>>("set_useMotor")
        .Instance<&Joint_Get<::HingeJoint, bool, &::HingeJoint::GetUseLimits>>("get_useLimits")
        .Instance<&Joint_Set<::HingeJoint, bool, &::HingeJoint::SetUseLimits>>("set_useLimits")
        .Instance<&Joint_Get<::HingeJoint, bool, &::HingeJoint::GetUseSpring>>("get_useSpring")
        .Instance<&Joint_Set<::HingeJoint, bool, &::HingeJoint::SetUseSpring>>("set_useSpring")
        .Instance<&Joint_Get<::HingeJoint, float, &::HingeJoint::GetVelocity>>("get_velocity")
        .Instance<&Joint_Get<::HingeJoint, float, &::HingeJoint::GetAngle>>("get_angle");
    // All five properties are floats, so no INTERNAL_ names occur. get_spring here and the hinge's
    // INTERNAL_get_spring are unrelated calls, a float against a JointSpring, kept apart by the
    // class name in the binder.
    InternalCallBinder<Object*>("OrvaneEngine.SpringJoint")
        .Instance<&Joint_Get<::SpringJoint, float, &::SpringJoint::GetSpring>>("get_spring")
        .Instance<&Joint_Set<::SpringJoint, float, &::SpringJoint::SetSpring>>("set_spring")
        .Instance<&Joint_Get<::SpringJoint, float, &::SpringJoint::GetDamper>>("get_damper")
        .Instance<&Joint_Set<::SpringJoint, float, &::SpringJoint::SetDamper>>("set_damper")
        .Instance<&Joint_Get<::SpringJoint, float, &::SpringJoint::GetMinDistance>>("get_minDistance")
        .Instance<&Joint_Set<::SpringJoint, float, &::SpringJoint::SetMinDistance>>("set_minDistance")
        .Instance<&Joint_Get<::SpringJoint, float, &::SpringJoint::GetMaxDistance>>("get_maxDistance")
        .Instance<&Joint_Set<::SpringJoint, float, &::SpringJoint::SetMaxDistance>>("set_maxDistance")
        .Instance<&Joint_Get<::SpringJoint, float, &::SpringJoint::GetTolerance>>("get_tolerance")
        .Instance<&Joint_Set<::SpringJoint, float, &::SpringJoint::SetTolerance>>("set_tolerance");
    // The joint has four limits but two springs, one named for twist and one for swing, because
    // SoftJointLimit carries no spring of its own: its spring accessors read 0 and ignore what is
    // set. A script that wants a soft limit has to set twistLimitSpring or swingLimitSpring. The
    // projection names recur on the configurable joint below, where they are bound to that class's
    // own members.
    InternalCallBinder<Object*>("OrvaneEngine.CharacterJoint")
        .Instance<&Joint_GetValue<::CharacterJoint, Vector3, &::CharacterJoint::GetSwingAxis>>("INTERNAL_get_swingAxis")
        .Instance<&Joint_SetValue<::CharacterJoint, Vector3, &::CharacterJoint::SetSwingAxis>>("INTERNAL_set_swingAxis")
        .Instance<&Joint_GetValue<::CharacterJoint, SoftJointLimitSpring, &::CharacterJoint::GetTwistLimitSpring>>(
            "INTERNAL_get_twistLimitSpring")
        .Instance<&Joint_SetValue<::CharacterJoint, SoftJointLimitSpring, &::CharacterJoint::SetTwistLimitSpring>>(
            "INTERNAL_set_twistLimitSpring")
        .Instance<&Joint_GetValue<::CharacterJoint, SoftJointLimitSpring, &::CharacterJoint::GetSwingLimitSpring>>(
            "INTERNAL_get_swingLimitSpring")
        .Instance<&Joint_SetValue<::CharacterJoint, SoftJointLimitSpring, &::CharacterJoint::SetSwingLimitSpring>>(
            "INTERNAL_set_swingLimitSpring")
        .Instance<&Joint_GetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::GetLowTwistLimit>>(
            "INTERNAL_get_lowTwistLimit")
        .Instance<&Joint_SetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::SetLowTwistLimit>>(
            "INTERNAL_set_lowTwistLimit")
        .Instance<&Joint_GetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::GetHighTwistLimit>>(
            "INTERNAL_get_highTwistLimit")
        .Instance<&Joint_SetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::SetHighTwistLimit>>(
            "INTERNAL_set_highTwistLimit")
        .Instance<&Joint_GetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::GetSwing1Limit>>(
            "INTERNAL_get_swing1Limit")
        .Instance<&Joint_SetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::SetSwing1Limit>>(
            "INTERNAL_set_swing1Limit")
        .Instance<&Joint_GetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::GetSwing2Limit>>(
            "INTERNAL_get_swing2Limit")
        .Instance<&Joint_SetValue<::CharacterJoint, SoftJointLimit, &::CharacterJoint::SetSwing2Limit>>(
            "INTERNAL_set_swing2Limit")
        .Instance<&Joint_Get<::CharacterJoint, bool, &::CharacterJoint::GetEnableProjection>>("get_enableProjection")
        .Instance<&Joint_Set<::CharacterJoint, bool, &::CharacterJoint::SetEnableProjection>>("set_enableProjection")
        .Instance<&Joint_Get<::CharacterJoint, float, &::CharacterJoint::GetProjectionDistance>>(
            "get_projectionDistance")
        .Instance<&Joint_Set<::CharacterJoint, float, &::CharacterJoint::SetProjectionDistance>>(
            "set_projectionDistance")
        .Instance<&Joint_Get<::CharacterJoint, float, &::CharacterJoint::GetProjectionAngle>>("get_projectionAngle")
        .Instance<&Joint_Set<::CharacterJoint, float, &::CharacterJoint::SetProjectionAngle>>("set_projectionAngle");
    // The numbers in the motion and drive calls must be the ones used in the macro list:
    // angularYZDrive is 4 in both places, and a differing number here would have scripts and C++
    // handles work on different drives without a build error. The two modes are bound with int,
    // matching the enumeration macro. As with the character joint, limits and their springs are
    // separate properties, with angularYZLimitSpring standing beside the two limits angularYLimit
    // and angularZLimit.
    InternalCallBinder<Object*>("OrvaneEngine.ConfigurableJoint")
        .Instance<&Joint_GetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::GetSecondaryAxis>>(
            "INTERNAL_get_secondaryAxis")
        .Instance<&Joint_SetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::SetSecondaryAxis>>(
            "INTERNAL_set_secondaryAxis")
        .Instance<&Joint_GetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::GetTargetPosition>>(
            "INTERNAL_get_targetPosition")
        .Instance<&Joint_SetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::SetTargetPosition>>(
            "INTERNAL_set_targetPosition")
        .Instance<&Joint_GetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::GetTargetVelocity>>(
            "INTERNAL_get_targetVelocity")
        .Instance<&Joint_SetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::SetTargetVelocity>>(
            "INTERNAL_set_targetVelocity")
        .Instance<&Joint_GetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::GetTargetAngularVelocity>>(
            "INTERNAL_get_targetAngularVelocity")
        .Instance<&Joint_SetValue<::ConfigurableJoint, Vector3, &::ConfigurableJoint::SetTargetAngularVelocity>>(
            "INTERNAL_set_targetAngularVelocity")
        .Instance<&Joint_GetValue<::ConfigurableJoint, Quaternion, &::ConfigurableJoint::GetTargetRotation>>(
            "INTERNAL_get_targetRotation")
        .Instance<&Joint_SetValue<::ConfigurableJoint, Quaternion, &::ConfigurableJoint::SetTargetRotation>>(
            "INTERNAL_set_targetRotation")
        .Instance<&Configurable_GetMotion<0>>("get_xMotion")
        .Instance<&Configurable_SetMotion<0>>("set_xMotion")
        .Instance<&Configurable_GetMotion<1>>("get_yMotion")
        .Instance<&Configurable_SetMotion<1>>("set_yMotion")
        .Instance<&Configurable_GetMotion<2>>("get_zMotion")
        .Instance<&Configurable_SetMotion<2>>("set_zMotion")
        .Instance<&Configurable_GetMotion<3>>("get_angularXMotion")
        .Instance<&Configurable_SetMotion<3>>("set_angularXMotion")
        .Instance<&Configurable_GetMotion<4>>("get_angularYMotion")
        .Instance<&Configurable_SetMotion<4>>("set_angularYMotion")
        .Instance<&Configurable_GetMotion<5>>("get_angularZMotion")
        .Instance<&Configurable_SetMotion<5>>("set_angularZMotion")
        .Instance<
            &Joint_GetValue<::ConfigurableJoint, SoftJointLimitSpring, &::ConfigurableJoint::GetLinearLimitSpring>>(
            "INTERNAL_get_linearLimitSpring")
        .Instance<
            &Joint_SetValue<::ConfigurableJoint, SoftJointLimitSpring, &::ConfigurableJoint::SetLinearLimitSpring>>(
            "INTERNAL_set_linearLimitSpring")
        .Instance<
            &Joint_GetValue<::ConfigurableJoint, SoftJointLimitSpring, &::ConfigurableJoint::GetAngularXLimitSpring>>(
            "INTERNAL_get_angularXLimitSpring")
        .Instance<
            &Joint_SetValue<::ConfigurableJoint, SoftJointLimitSpring, &::ConfigurableJoint::SetAngularXLimitSpring>>(
            "INTERNAL_set_angularXLimitSpring")
        .Instance<
            &Joint_GetValue<::ConfigurableJoint, SoftJointLimitSpring, &::ConfigurableJoint::GetAngularYZLimitSpring>>(
            "INTERNAL_get_angularYZLimitSpring")
        .Instance<
            &Joint_SetValue<::ConfigurableJoint, SoftJointLimitSpring, &::ConfigurableJoint::SetAngularYZLimitSpring>>(
            "INTERNAL_set_angularYZLimitSpring")
        .Instance<&Joint_GetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::GetLinearLimit>>(
            "INTERNAL_get_linearLimit")
        .Instance<&Joint_SetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::SetLinearLimit>>(
            "INTERNAL_set_linearLimit")
        .Instance<&Joint_GetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::GetLowAngularXLimit>>(
            "INTERNAL_get_lowAngularXLimit")
        .Instance<&Joint_SetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::SetLowAngularXLimit>>(
            "INTERNAL_set_lowAngularXLimit")
        .Instance<&Joint_GetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::GetHighAngularXLimit>>(
            "INTERNAL_get_highAngularXLimit")
        .Instance<&Joint_SetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::SetHighAngularXLimit>>(
            "INTERNAL_set_highAngularXLimit")
        .Instance<&Joint_GetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::GetAngularYLimit>>(
            "INTERNAL_get_angularYLimit")
        .Instance<&Joint_SetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::SetAngularYLimit>>(
            "INTERNAL_set_angularYLimit")
        .Instance<&Joint_GetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::GetAngularZLimit>>(
            "INTERNAL_get_angularZLimit")
        .Instance<&Joint_SetValue<::ConfigurableJoint, SoftJointLimit, &::ConfigurableJoint::SetAngularZLimit>>(
            "INTERNAL_set_angularZLimit")
        .Instance<&Configurable_GetDrive<0>>("INTERNAL_get_xDrive")
        .Instance<&Configurable_SetDrive<0>>("INTERNAL_set_xDrive")
        .Instance<&Configurable_GetDrive<1>>("INTERNAL_get_yDrive")
        .Instance<&Configurable_SetDrive<1>>("INTERNAL_set_yDrive")
        .Instance<&Configurable_GetDrive<2>>("INTERNAL_get_zDrive")
        .Instance<&Configurable_SetDrive<2>>("INTERNAL_set_zDrive")
        .Instance<&Configurable_GetDrive<3>>("INTERNAL_get_angularXDrive")
        .Instance<&Configurable_SetDrive<3>>("INTERNAL_set_angularXDrive")
        .Instance<&Configurable_GetDrive<4>>("INTERNAL_get_angularYZDrive")
        .Instance<&Configurable_SetDrive<4>>("INTERNAL_set_angularYZDrive")
        .Instance<&Configurable_GetDrive<5>>("INTERNAL_get_slerpDrive")
        .Instance<&Configurable_SetDrive<5>>("INTERNAL_set_slerpDrive")
        .Instance<&Joint_Get<::ConfigurableJoint, int, &::ConfigurableJoint::GetRotationDriveMode>>(
            "get_rotationDriveMode")
        .Instance<&Joint_Set<::ConfigurableJoint, int, &::ConfigurableJoint::SetRotationDriveMode>>(
            "set_rotationDriveMode")
        .Instance<&Joint_Get<::ConfigurableJoint, int, &::ConfigurableJoint::GetProjectionMode>>("get_projectionMode")
        .Instance<&Joint_Set<::ConfigurableJoint, int, &::ConfigurableJoint::SetProjectionMode>>("set_projectionMode")
        .Instance<&Joint_Get<::ConfigurableJoint, float, &::ConfigurableJoint::GetProjectionDistance>>(
            "get_projectionDistance")
        .Instance<&Joint_Set<::ConfigurableJoint, float, &::ConfigurableJoint::SetProjectionDistance>>(
            "set_projectionDistance")
        .Instance<&Joint_Get<::ConfigurableJoint, float, &::ConfigurableJoint::GetProjectionAngle>>(
            "get_projectionAngle")
        .Instance<&Joint_Set<::ConfigurableJoint, float, &::ConfigurableJoint::SetProjectionAngle>>(
            "set_projectionAngle")
        .Instance<&Joint_Get<::ConfigurableJoint, bool, &::ConfigurableJoint::GetConfiguredInWorldSpace>>(
            "get_configuredInWorldSpace")
        .Instance<&Joint_Set<::ConfigurableJoint, bool, &::ConfigurableJoint::SetConfiguredInWorldSpace>>(
            "set_configuredInWorldSpace")
        .Instance<&Joint_Get<::ConfigurableJoint, bool, &::ConfigurableJoint::GetSwapBodies>>("get_swapBodies")
        .Instance<&Joint_Set<::ConfigurableJoint, bool, &::ConfigurableJoint::SetSwapBodies>>("set_swapBodies");
}
} // namespace OrvaneEngine

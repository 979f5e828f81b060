/*
 * Declares the handles through which native code and scripts reach the 2D effectors and the
 * constant force. The classes follow the script hierarchy and add no data members of their own, so
 * a face is as light as a BehaviourRef and the values live in the engine component. That is why
 * setters are const: they change the component, not the handle. Accessors go through NativeAs,
 * which raises for a destroyed component, and Effector2DRef::Register makes the whole family known
 * to scripts.
 */
#pragma once
// The script faces of the 2D constant force and the effectors. Vectors pass by copy; the
// engine components refuse values that are not finite with a log line of their own and clamp
// the rest. The two selection enumerations cross as 32-bit integers: a selection other than the
// collider is the body, a force mode past the last is the last and one below the first the first.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine
{
// The numbers are what scripts store and pass, so they must not change; the conversion to the
// engine's enum goes by name.
enum class EffectorSelection2D : int
{
    Rigidbody = 0,
    Collider = 1,
};

// Order matters as well as the numbers: the setter clamps to this range, and the getter casts the
// engine's number straight into it, so both enums must count alike.
enum class EffectorForceMode2D : int
{
    Constant = 0,
    InverseLinear = 1,
    InverseSquared = 2,
};

// Adds nothing to BehaviourRef; it mirrors the unsealed script class that stands between Behaviour
// and ConstantForce2D.
class PhysicsUpdateBehaviour2DRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
};

// Not an effector, though Effector2DRef::Register also registers and binds it.
class ConstantForce2DRef : public PhysicsUpdateBehaviour2DRef
{
public:
    using PhysicsUpdateBehaviour2DRef::PhysicsUpdateBehaviour2DRef;
    Vector2 get_force() const;
    void set_force(const Vector2& value) const;
    Vector2 get_relativeForce() const;
    void set_relativeForce(const Vector2& value) const;
    float get_torque() const;
    void set_torque(float value) const;

private:
    // Private, as no face derives from this one; defined in the source file, where its callers
    // are.
    template<class Native>
    Native& NativeAs() const;
};

// Base of the five effector faces. What is declared here works on whichever effector the handle
// holds.
class Effector2DRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    bool get_useColliderMask() const;
    void set_useColliderMask(bool value) const;
    int get_colliderMask() const;
    void set_colliderMask(int value) const;
    // This and the next two are answers from the component and have no setters.
    bool get_requiresCollider() const;
    bool get_designedForTrigger() const;
    bool get_designedForNonTrigger() const;

    // Call it once the Behaviour class is registered, as the classes here are parented to it.
    static void Register();

protected:
    // Protected so the derived faces can ask for their own component class; the type is not
    // checked at run time.
    template<class Native>
    Native& NativeAs() const;
};

// Drag and selection are declared again in PointEffector2DRef, because the engine getters belong
// to separate classes.
class AreaEffector2DRef : public Effector2DRef
{
public:
    using Effector2DRef::Effector2DRef;
    float get_forceAngle() const;
    void set_forceAngle(float value) const;
    bool get_useGlobalAngle() const;
    void set_useGlobalAngle(bool value) const;
    float get_forceMagnitude() const;
    void set_forceMagnitude(float value) const;
    float get_forceVariation() const;
    void set_forceVariation(float value) const;
    float get_drag() const;
    void set_drag(float value) const;
    float get_angularDrag() const;
    void set_angularDrag(float value) const;
    EffectorSelection2D get_forceTarget() const;
    void set_forceTarget(EffectorSelection2D value) const;
};

// Holds plain floats alone, passed to the component without conversion.
class BuoyancyEffector2DRef : public Effector2DRef
{
public:
    using Effector2DRef::Effector2DRef;
    float get_surfaceLevel() const;
    void set_surfaceLevel(float value) const;
    float get_density() const;
    void set_density(float value) const;
    float get_linearDrag() const;
    void set_linearDrag(float value) const;
    float get_angularDrag() const;
    void set_angularDrag(float value) const;
    float get_flowAngle() const;
    void set_flowAngle(float value) const;
    float get_flowMagnitude() const;
    void set_flowMagnitude(float value) const;
    float get_flowVariation() const;
    void set_flowVariation(float value) const;
};

// Has two selections, source and target, and is the one face with a force mode.
class PointEffector2DRef : public Effector2DRef
{
public:
    using Effector2DRef::Effector2DRef;
    float get_forceMagnitude() const;
    void set_forceMagnitude(float value) const;
    float get_forceVariation() const;
    void set_forceVariation(float value) const;
    float get_distanceScale() const;
    void set_distanceScale(float value) const;
    float get_drag() const;
    void set_drag(float value) const;
    float get_angularDrag() const;
    void set_angularDrag(float value) const;
    EffectorSelection2D get_forceSource() const;
    void set_forceSource(EffectorSelection2D value) const;
    EffectorSelection2D get_forceTarget() const;
    void set_forceTarget(EffectorSelection2D value) const;
    EffectorForceMode2D get_forceMode() const;
    void set_forceMode(EffectorForceMode2D value) const;
};

// The bools switch behaviours on and off; the two arcs are separate floats that stay stored
// independently of them.
class PlatformEffector2DRef : public Effector2DRef
{
public:
    using Effector2DRef::Effector2DRef;
    bool get_useOneWay() const;
    void set_useOneWay(bool value) const;
    bool get_useOneWayGrouping() const;
    void set_useOneWayGrouping(bool value) const;
    bool get_useSideFriction() const;
    void set_useSideFriction(bool value) const;
    bool get_useSideBounce() const;
    void set_useSideBounce(bool value) const;
    float get_surfaceArc() const;
    void set_surfaceArc(float value) const;
    float get_sideArc() const;
    void set_sideArc(float value) const;
};

// Each accessor forwards one value to its component; the face relates none of them to another.
class SurfaceEffector2DRef : public Effector2DRef
{
public:
    using Effector2DRef::Effector2DRef;
    float get_speed() const;
    void set_speed(float value) const;
    float get_speedVariation() const;
    void set_speedVariation(float value) const;
    float get_forceScale() const;
    void set_forceScale(float value) const;
    bool get_useContactForce() const;
    void set_useContactForce(bool value) const;
    bool get_useFriction() const;
    void set_useFriction(bool value) const;
    bool get_useBounce() const;
    void set_useBounce(bool value) const;
};
} // namespace OrvaneEngine

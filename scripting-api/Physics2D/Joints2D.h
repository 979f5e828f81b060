/*
 * Declares the handle classes through which scripts reach the engine's 2D joints. Joint2DRef
 * carries what the joint kinds share, namely the connected body, break limits and reaction
 * queries, and AnchoredJoint2DRef adds the anchor pair; the concrete joints derive from one of
 * these two and add their own settings and read-outs. The setters are const because the change
 * lands in the engine joint and leaves the handle as it was.
 */
#pragma once
// The script faces of the 2D joints. Vectors and the value structs pass by copy: a struct read
// from a joint changes nothing until it is assigned back. Vectors and structs holding a value
// that is not finite are refused with a log line; the engine joints clamp the rest. The reaction
// and motor queries answer zero for a step below 0.0001 or a joint not in the simulation.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Physics2D/JointStructs2D.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine
{
// A forward declaration is enough here, since the class appears below only as a return type and a
// reference parameter. Code that calls either accessor needs the full definition.
class Rigidbody2DRef;

// The numbers run in the same order as Box2D's b2LimitState, and EqualLimits (3) is also
// LowerLimit | UpperLimit (1 | 2). Renumbering would change the meaning of a value cast from one
// enum to the other.
enum class JointLimitState2D : int
{
    Inactive = 0,
    LowerLimit = 1,
    UpperLimit = 2,
    EqualLimits = 3,
};

// Neither this class nor the joints derived from it below add a data member, so copying one of
// them down to a Joint2DRef drops no state of theirs.
class Joint2DRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;

    Rigidbody2DRef get_connectedBody() const;
    void set_connectedBody(const Rigidbody2DRef& body) const;
    bool get_enableCollision() const;
    void set_enableCollision(bool value) const;
    float get_breakForce() const;
    void set_breakForce(float value) const;
    float get_breakTorque() const;
    void set_breakTorque(float value) const;
    // Over the fixed time step.
    Vector2 get_reactionForce() const;
    float get_reactionTorque() const;
    // Box2D reports a joint's reaction as its impulse times the inverse step, so the step passed
    // in scales the answer: an impulse of 2 reads as 100 for a step of 0.02 and as 200 for 0.01.
    Vector2 GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

    // No joint below declares its own Register, so HingeJoint2DRef::Register would name this same
    // function. Physics2D::Register calls it once, through the base.
    static void Register();

protected:
    // Returns a reference, so a caller gets no null to test. The template is only declared here;
    // its definition must be visible wherever it is instantiated.
    template<class Native>
    Native& NativeAs() const;
};

class AnchoredJoint2DRef : public Joint2DRef
{
public:
    using Joint2DRef::Joint2DRef;
    Vector2 get_anchor() const;
    void set_anchor(const Vector2& value) const;
    Vector2 get_connectedAnchor() const;
    void set_connectedAnchor(const Vector2& value) const;
    bool get_autoConfigureConnectedAnchor() const;
    void set_autoConfigureConnectedAnchor(bool value) const;
};

class SpringJoint2DRef : public AnchoredJoint2DRef
{
public:
    using AnchoredJoint2DRef::AnchoredJoint2DRef;
    float get_distance() const;
    void set_distance(float value) const;
    float get_dampingRatio() const;
    void set_dampingRatio(float value) const;
    float get_frequency() const;
    void set_frequency(float value) const;
    bool get_autoConfigureDistance() const;
    void set_autoConfigureDistance(bool value) const;
};

class DistanceJoint2DRef : public AnchoredJoint2DRef
{
public:
    using AnchoredJoint2DRef::AnchoredJoint2DRef;
    float get_distance() const;
    void set_distance(float value) const;
    bool get_autoConfigureDistance() const;
    void set_autoConfigureDistance(bool value) const;
    bool get_maxDistanceOnly() const;
    void set_maxDistanceOnly(bool value) const;
};

class FrictionJoint2DRef : public AnchoredJoint2DRef
{
public:
    using AnchoredJoint2DRef::AnchoredJoint2DRef;
    float get_maxForce() const;
    void set_maxForce(float value) const;
    float get_maxTorque() const;
    void set_maxTorque(float value) const;
};

// Motor and limits are each split between a use flag and a struct, set by separate calls.
class HingeJoint2DRef : public AnchoredJoint2DRef
{
public:
    using AnchoredJoint2DRef::AnchoredJoint2DRef;
    bool get_useMotor() const;
    void set_useMotor(bool value) const;
    bool get_useLimits() const;
    void set_useLimits(bool value) const;
    JointMotor2D get_motor() const;
    void set_motor(const JointMotor2D& value) const;
    JointAngleLimits2D get_limits() const;
    void set_limits(const JointAngleLimits2D& value) const;
    JointLimitState2D get_limitState() const;
    float get_referenceAngle() const;
    float get_jointAngle() const;
    float get_jointSpeed() const;
    float GetMotorTorque(float timeStep) const;
};

// Slides along a line instead of turning, hence translation limits where the hinge has angle
// limits, and a motor force where it has a torque.
class SliderJoint2DRef : public AnchoredJoint2DRef
{
public:
    using AnchoredJoint2DRef::AnchoredJoint2DRef;
    float get_angle() const;
    void set_angle(float value) const;
    bool get_autoConfigureAngle() const;
    void set_autoConfigureAngle(bool value) const;
    bool get_useMotor() const;
    void set_useMotor(bool value) const;
    bool get_useLimits() const;
    void set_useLimits(bool value) const;
    JointMotor2D get_motor() const;
    void set_motor(const JointMotor2D& value) const;
    JointTranslationLimits2D get_limits() const;
    void set_limits(const JointTranslationLimits2D& value) const;
    JointLimitState2D get_limitState() const;
    float get_referenceAngle() const;
    float get_jointTranslation() const;
    float get_jointSpeed() const;
    float GetMotorForce(float timeStep) const;
};

class FixedJoint2DRef : public AnchoredJoint2DRef
{
public:
    using AnchoredJoint2DRef::AnchoredJoint2DRef;
    float get_dampingRatio() const;
    void set_dampingRatio(float value) const;
    float get_frequency() const;
    void set_frequency(float value) const;
    float get_referenceAngle() const;
};

class WheelJoint2DRef : public AnchoredJoint2DRef
{
public:
    using AnchoredJoint2DRef::AnchoredJoint2DRef;
    JointSuspension2D get_suspension() const;
    void set_suspension(const JointSuspension2D& value) const;
    bool get_useMotor() const;
    void set_useMotor(bool value) const;
    JointMotor2D get_motor() const;
    void set_motor(const JointMotor2D& value) const;
    float get_jointTranslation() const;
    float get_jointSpeed() const;
    float GetMotorTorque(float timeStep) const;
};

// Derives from Joint2DRef directly, so it has offsets in place of the anchor pair. Its target can
// be read but has no setter, unlike that of TargetJoint2DRef.
class RelativeJoint2DRef : public Joint2DRef
{
public:
    using Joint2DRef::Joint2DRef;
    float get_maxForce() const;
    void set_maxForce(float value) const;
    float get_maxTorque() const;
    void set_maxTorque(float value) const;
    float get_correctionScale() const;
    void set_correctionScale(float value) const;
    float get_angularOffset() const;
    void set_angularOffset(float value) const;
    bool get_autoConfigureOffset() const;
    void set_autoConfigureOffset(bool value) const;
    Vector2 get_linearOffset() const;
    void set_linearOffset(const Vector2& value) const;
    Vector2 get_target() const;
};

// Declares its own anchor because it does not derive from AnchoredJoint2DRef; there is no
// connected anchor here, and the target takes that place.
class TargetJoint2DRef : public Joint2DRef
{
public:
    using Joint2DRef::Joint2DRef;
    float get_maxForce() const;
    void set_maxForce(float value) const;
    float get_dampingRatio() const;
    void set_dampingRatio(float value) const;
    float get_frequency() const;
    void set_frequency(float value) const;
    Vector2 get_anchor() const;
    void set_anchor(const Vector2& value) const;
    Vector2 get_target() const;
    void set_target(const Vector2& value) const;
    bool get_autoConfigureTarget() const;
    void set_autoConfigureTarget(bool value) const;
};
} // namespace OrvaneEngine

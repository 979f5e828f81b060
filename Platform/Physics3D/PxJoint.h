#pragma once
// The kit's joints: one constraint between two actors (or an actor and the world, a null actor),
// each side held by a local frame on its actor. Every joint keeps what it was given, so a getter
// answers what the engine set; the scene its actors are in mirrors it as one Bullet constraint,
// rebuilt whenever its actors or parameters change. Projection and preprocessing are stored
// only. A joint whose force or torque passes its break limits in a step is taken out of the
// simulation, flagged broken and reported to onConstraintBreak in the next fetchResults.
#include "Platform/Physics3D/PxPhysics.h"

#include <limits>

namespace physx
{
struct JointMirror;

struct PxJointActorIndex
{
    enum Enum : PxU32
    {
        eACTOR0 = 0,
        eACTOR1 = 1,
    };
};

using PxConstraintFlags = PxU16;
struct PxConstraintFlag
{
    enum Enum : PxU16
    {
        eBROKEN = 1 << 0,
        ePROJECT_TO_ACTOR0 = 1 << 1,
        ePROJECT_TO_ACTOR1 = 1 << 2,
        ePROJECTION = ePROJECT_TO_ACTOR0 | ePROJECT_TO_ACTOR1,
        eCOLLISION_ENABLED = 1 << 3,
        eVISUALIZATION = 1 << 5,
        eDISABLE_PREPROCESSING = 1 << 9,
    };
};

class PxJoint;

// The solver side of a joint: its flags, the force it applied in the last step (world axes,
// torque about the joint's anchor on actor 0) and its response threshold.
class PxConstraint
{
public:
    void getForce(PxVec3& linear, PxVec3& angular) const
    {
        linear = m_Force;
        angular = m_Torque;
    }
    PxConstraintFlags getFlags() const { return m_Flags; }
    void setFlags(PxConstraintFlags flags);
    void setFlag(PxConstraintFlag::Enum flag, bool value);
    PxReal getMinResponseThreshold() const { return m_MinResponseThreshold; }
    void setMinResponseThreshold(PxReal threshold) { m_MinResponseThreshold = threshold; }
    PxJoint* getJoint() const { return m_Joint; }

private:
    friend class PxJoint;
    friend struct JointMirror;
    explicit PxConstraint(PxJoint* joint) : m_Joint(joint) {}
    PxJoint* m_Joint;
    PxConstraintFlags m_Flags = 0;
    PxReal m_MinResponseThreshold = 0.0f;
    PxVec3 m_Force, m_Torque;
};

struct PxJointType
{
    enum Enum : PxU32
    {
        eNONE = 0,
        eREVOLUTE,
        eFIXED,
        eDISTANCE,
        eD6,
    };
};

class PxJoint
{
public:
    virtual ~PxJoint();
    PxJoint(const PxJoint&) = delete;
    PxJoint& operator=(const PxJoint&) = delete;

    PxJointType::Enum getType() const { return m_Type; }
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const
    {
        actor0 = m_Actors[0];
        actor1 = m_Actors[1];
    }
    // Both null, or the same actor twice, is refused with an error; the actors stay as they were.
    void setActors(PxRigidActor* actor0, PxRigidActor* actor1);
    PxTransform getLocalPose(PxJointActorIndex::Enum actor) const { return m_LocalPose[actor & 1u]; }
    // A pose that is not finite or whose rotation is not a unit quaternion is refused.
    void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose);
    // NaN or negative limits are refused; both are written together.
    void setBreakForce(PxReal force, PxReal torque);
    void getBreakForce(PxReal& force, PxReal& torque) const
    {
        force = m_BreakForce;
        torque = m_BreakTorque;
    }
    PxConstraint* getConstraint() { return &m_Constraint; }
    const PxConstraint* getConstraint() const { return &m_Constraint; }
    // The force and torque the joint applied in the last step.
    virtual void getConstraintForce(PxVec3& linear, PxVec3& angular) const { m_Constraint.getForce(linear, angular); }
    // Takes the joint out of its scene and frees it.
    void release();

    void* userData = nullptr;

protected:
    // A joint of the engine's tests: no actors, never simulated.
    PxJoint() : PxJoint(PxJointType::eNONE) {}
    explicit PxJoint(PxJointType::Enum type);
    // A parameter the mirror depends on changed: the constraint is built again before the next
    // step.
    void ParametersChanged();
    // Refuses (with an error naming the call) a value that is not finite, or negative when
    // nonNegative; true when the value may be stored.
    static bool Accept(bool valid, const char* call);

private:
    friend struct JointMirror;
    friend class PxConstraint;
    PxJointType::Enum m_Type;
    PxRigidActor* m_Actors[2] = {nullptr, nullptr};
    PxTransform m_LocalPose[2];
    PxReal m_BreakForce = std::numeric_limits<PxReal>::max();
    PxReal m_BreakTorque = std::numeric_limits<PxReal>::max();
    PxConstraint m_Constraint{this};
    JointMirror* m_Mirror = nullptr;
};

// ---- Limits ----

// A limit pair about one axis (radians), with the shared soft-limit parameters.
struct PxJointLimitParameters
{
    PxReal restitution = 0.0f;
    PxReal bounceThreshold = 0.0f;
    PxReal stiffness = 0.0f;
    PxReal damping = 0.0f;
    PxReal contactDistance = 0.0f;
    bool operator==(const PxJointLimitParameters&) const = default;
};
struct PxJointAngularLimitPair : PxJointLimitParameters
{
    PxJointAngularLimitPair(PxReal lowerLimit, PxReal upperLimit, PxReal contactDist = -1.0f);
    PxReal upper = 0.0f, lower = 0.0f;
    bool operator==(const PxJointAngularLimitPair&) const = default;
};
// An elliptical cone: the half angles about the frame's y and z axes.
struct PxJointLimitCone : PxJointLimitParameters
{
    PxJointLimitCone(PxReal yLimitAngle, PxReal zLimitAngle, PxReal contactDist = -1.0f);
    PxReal yAngle = 0.0f, zAngle = 0.0f;
    bool operator==(const PxJointLimitCone&) const = default;
};
// A linear extent: the distance the frames may part.
struct PxJointLinearLimit : PxJointLimitParameters
{
    explicit PxJointLinearLimit(PxReal extent, PxReal contactDist = -1.0f);
    PxReal value = 0.0f;
    bool operator==(const PxJointLinearLimit&) const = default;
};

// ---- Revolute ----

using PxRevoluteJointFlags = PxU16;
struct PxRevoluteJointFlag
{
    enum Enum : PxU16
    {
        eLIMIT_ENABLED = 1 << 0,
        eDRIVE_ENABLED = 1 << 1,
        eDRIVE_FREESPIN = 1 << 2,
    };
};

// Frame 1 turns against frame 0 about their common x axis; the angle is frame 1's turn.
class PxRevoluteJoint final : public PxJoint
{
public:
    // Made by the creation functions below.
    PxRevoluteJoint() : PxJoint(PxJointType::eREVOLUTE) {}
    PxReal getAngle() const;
    PxReal getVelocity() const;
    const PxJointAngularLimitPair& getLimit() const { return m_Limit; }
    void setLimit(const PxJointAngularLimitPair& limit);
    PxReal getDriveVelocity() const { return m_DriveVelocity; }
    void setDriveVelocity(PxReal velocity);
    PxReal getDriveForceLimit() const { return m_DriveForceLimit; }
    void setDriveForceLimit(PxReal limit);
    PxReal getDriveGearRatio() const { return m_DriveGearRatio; }
    void setDriveGearRatio(PxReal ratio);
    PxRevoluteJointFlags getRevoluteJointFlags() const { return m_Flags; }
    void setRevoluteJointFlags(PxRevoluteJointFlags flags);
    void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value);
    PxReal getProjectionLinearTolerance() const { return m_ProjectionLinearTolerance; }
    void setProjectionLinearTolerance(PxReal tolerance) { m_ProjectionLinearTolerance = tolerance; }
    PxReal getProjectionAngularTolerance() const { return m_ProjectionAngularTolerance; }
    void setProjectionAngularTolerance(PxReal tolerance) { m_ProjectionAngularTolerance = tolerance; }

private:
    friend struct JointMirror;
    PxJointAngularLimitPair m_Limit{-3.14159265f / 2.0f, 3.14159265f / 2.0f};
    PxReal m_DriveVelocity = 0.0f;
    PxReal m_DriveForceLimit = std::numeric_limits<PxReal>::max();
    PxReal m_DriveGearRatio = 1.0f;
    PxRevoluteJointFlags m_Flags = 0;
    PxReal m_ProjectionLinearTolerance = 1e10f;
    PxReal m_ProjectionAngularTolerance = 3.14159265f;
};

// ---- Fixed ----

class PxFixedJoint final : public PxJoint
{
public:
    // Made by the creation functions below.
    PxFixedJoint() : PxJoint(PxJointType::eFIXED) {}
    PxReal getProjectionLinearTolerance() const { return m_ProjectionLinearTolerance; }
    void setProjectionLinearTolerance(PxReal tolerance) { m_ProjectionLinearTolerance = tolerance; }
    PxReal getProjectionAngularTolerance() const { return m_ProjectionAngularTolerance; }
    void setProjectionAngularTolerance(PxReal tolerance) { m_ProjectionAngularTolerance = tolerance; }

private:
    PxReal m_ProjectionLinearTolerance = 1e10f;
    PxReal m_ProjectionAngularTolerance = 3.14159265f;
};

// ---- Distance ----

using PxDistanceJointFlags = PxU16;
struct PxDistanceJointFlag
{
    enum Enum : PxU16
    {
        eMAX_DISTANCE_ENABLED = 1 << 1,
        eMIN_DISTANCE_ENABLED = 1 << 2,
        eSPRING_ENABLED = 1 << 3,
    };
};

// Keeps the distance between the two frames' origins between its minimum and maximum (each when
// enabled), engaging once the distance leaves that range by more than the tolerance; with the
// spring enabled the range is held by a spring of the stiffness and damping instead.
class PxDistanceJoint final : public PxJoint
{
public:
    // Made by the creation functions below.
    PxDistanceJoint() : PxJoint(PxJointType::eDISTANCE) {}
    PxReal getDistance() const;
    PxReal getMinDistance() const { return m_MinDistance; }
    void setMinDistance(PxReal distance);
    PxReal getMaxDistance() const { return m_MaxDistance; }
    void setMaxDistance(PxReal distance);
    PxReal getTolerance() const { return m_Tolerance; }
    void setTolerance(PxReal tolerance);
    PxReal getStiffness() const { return m_Stiffness; }
    void setStiffness(PxReal stiffness);
    PxReal getDamping() const { return m_Damping; }
    void setDamping(PxReal damping);
    PxDistanceJointFlags getDistanceJointFlags() const { return m_Flags; }
    void setDistanceJointFlags(PxDistanceJointFlags flags);
    void setDistanceJointFlag(PxDistanceJointFlag::Enum flag, bool value);

private:
    friend struct JointMirror;
    PxReal m_MinDistance = 0.0f;
    PxReal m_MaxDistance = 0.0f;
    PxReal m_Tolerance = 0.025f;
    PxReal m_Stiffness = 0.0f;
    PxReal m_Damping = 0.0f;
    PxDistanceJointFlags m_Flags = PxDistanceJointFlag::eMAX_DISTANCE_ENABLED;
};

// ---- Six axes ----

struct PxD6Axis
{
    enum Enum : PxU32
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eTWIST = 3,
        eSWING1 = 4,
        eSWING2 = 5,
        eCOUNT = 6,
    };
};
struct PxD6Motion
{
    enum Enum : PxU32
    {
        eLOCKED = 0,
        eLIMITED = 1,
        eFREE = 2,
    };
};
struct PxD6Drive
{
    enum Enum : PxU32
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eSWING = 3,
        eTWIST = 4,
        eSLERP = 5,
        eCOUNT = 6,
    };
};
using PxD6JointDriveFlags = PxU32;
struct PxD6JointDriveFlag
{
    enum Enum : PxU32
    {
        eACCELERATION = 1,
    };
};
// A drive towards the drive pose and velocity: force = stiffness × error + damping × velocity
// error, at most forceLimit.
struct PxD6JointDrive
{
    PxD6JointDrive() = default;
    PxD6JointDrive(PxReal driveStiffness, PxReal driveDamping, PxReal driveForceLimit, bool isAcceleration = false)
        : stiffness(driveStiffness), damping(driveDamping), forceLimit(driveForceLimit),
          flags(isAcceleration ? PxD6JointDriveFlag::eACCELERATION : 0u)
    {
    }
    PxReal stiffness = 0.0f;
    PxReal damping = 0.0f;
    PxReal forceLimit = std::numeric_limits<PxReal>::max();
    PxD6JointDriveFlags flags = 0;
    bool operator==(const PxD6JointDrive&) const = default;
};

// Each of the six axes of frame 1 against frame 0 locked, limited or free: the linear axes share
// one extent, the twist (about x) a limit pair, the two swings an elliptical cone; six drives
// towards the drive pose and velocity (frame 1's against frame 0, in frame 0's axes). The kit
// simulates it with a constraint of its own (SixAxisConstraint.h).
class PxD6Joint final : public PxJoint
{
public:
    // Made by the creation functions below.
    PxD6Joint() : PxJoint(PxJointType::eD6) {}
    PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const;
    // An axis or motion outside its range is refused with an error; the axis keeps its motion.
    void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion);
    PxReal getTwist() const;
    PxReal getSwingYAngle() const;
    PxReal getSwingZAngle() const;
    const PxJointLinearLimit& getLinearLimit() const { return m_LinearLimit; }
    void setLinearLimit(const PxJointLinearLimit& limit);
    const PxJointAngularLimitPair& getTwistLimit() const { return m_TwistLimit; }
    void setTwistLimit(const PxJointAngularLimitPair& limit);
    const PxJointLimitCone& getSwingLimit() const { return m_SwingLimit; }
    void setSwingLimit(const PxJointLimitCone& limit);
    PxD6JointDrive getDrive(PxD6Drive::Enum index) const;
    void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive);
    PxTransform getDrivePosition() const { return m_DrivePosition; }
    void setDrivePosition(const PxTransform& pose);
    void getDriveVelocity(PxVec3& linear, PxVec3& angular) const
    {
        linear = m_DriveLinearVelocity;
        angular = m_DriveAngularVelocity;
    }
    void setDriveVelocity(const PxVec3& linear, const PxVec3& angular);
    PxReal getProjectionLinearTolerance() const { return m_ProjectionLinearTolerance; }
    void setProjectionLinearTolerance(PxReal tolerance) { m_ProjectionLinearTolerance = tolerance; }
    PxReal getProjectionAngularTolerance() const { return m_ProjectionAngularTolerance; }
    void setProjectionAngularTolerance(PxReal tolerance) { m_ProjectionAngularTolerance = tolerance; }

private:
    friend struct JointMirror;
    PxD6Motion::Enum m_Motion[PxD6Axis::eCOUNT] = {PxD6Motion::eLOCKED, PxD6Motion::eLOCKED, PxD6Motion::eLOCKED,
                                                   PxD6Motion::eLOCKED, PxD6Motion::eLOCKED, PxD6Motion::eLOCKED};
    PxJointLinearLimit m_LinearLimit{std::numeric_limits<PxReal>::max()};
    PxJointAngularLimitPair m_TwistLimit{-3.14159265f / 2.0f, 3.14159265f / 2.0f};
    PxJointLimitCone m_SwingLimit{3.14159265f / 2.0f, 3.14159265f / 2.0f};
    PxD6JointDrive m_Drive[PxD6Drive::eCOUNT];
    PxTransform m_DrivePosition;
    PxVec3 m_DriveLinearVelocity, m_DriveAngularVelocity;
    PxReal m_ProjectionLinearTolerance = 1e10f;
    PxReal m_ProjectionAngularTolerance = 3.14159265f;
};

// Null, with an error, when both actors are null or the same, or a frame is not a finite pose.
PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1);
PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                 PxRigidActor* actor1, const PxTransform& localFrame1);
PxDistanceJoint* PxDistanceJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1);
PxD6Joint* PxD6JointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                           PxRigidActor* actor1, const PxTransform& localFrame1);
} // namespace physx

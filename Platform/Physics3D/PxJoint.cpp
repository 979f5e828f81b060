/*
 * Stores joints between two actors, or an actor and the world, and turns them into Bullet
 * constraints. Setters validate and store values on the joint; a change that a constraint was
 * built from marks the joint's mirror dirty. SyncJoints, run before a step, walks the shared joint
 * list and builds, refreshes or detaches the constraints of one scene, and ReportJointBreaks, run
 * after it, reads back the forces and removes joints past their limits. Constraints refer to
 * Bullet bodies directly, so they have to be detached before an actor's body goes away. The angle,
 * velocity and distance getters work from actor poses and velocities, so they need no constraint.
 */
#include "Platform/Physics3D/PxJoint.h"

#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/SixAxisConstraint.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace physx
{
// Named: the kit's sources are compiled together, and their unnamed helpers share one scope.
namespace jointkit
{
// Every live kit joint, in creation order: the scenes simulate the ones whose actors they hold.
std::vector<PxJoint*>& Joints()
{
    // Holds plain pointers and owns none of them: the PxJoint constructor adds an entry and the
    // destructor erases it. As a function-local static it is built on first use, whatever the
    // initialization order of other globals.
    static std::vector<PxJoint*> joints;
    return joints;
}

bool FiniteVector(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Accepts a pose whose numbers are finite and whose quaternion is close to unit length, since the
// frame arithmetic treats it as a pure rotation.
bool FiniteJointPose(const PxTransform& pose)
{
    const PxQuat& q = pose.q;
    if (!FiniteVector(pose.p) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
        !std::isfinite(q.w))
        return false;
    // This is the squared length, so the tolerance on the length itself is about half as wide: a
    // length of 1.0004 gives 1.0008 and passes, 1.001 gives 1.002 and fails.
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::fabs(length - 1.0f) < 1e-3f;
}

// The frame's pose in the world as the kit holds its actor (a null actor is the world).
btTransform WorldFrame(const PxRigidActor* actor, const PxTransform& local)
{
    // The local pose is applied first, then the actor's. With no actor the local pose is already a
    // world pose.
    return actor != nullptr ? ToBullet(actor->getGlobalPose()) * ToBullet(local) : ToBullet(local);
}

// Bullet's hinge turns about its frames' z axis; the kit's joints about x.
const btTransform& HingeFromKitFrame()
{
    // A quarter turn about y carries z onto x. Multiplied on the right of a kit frame, it gives a
    // frame with the same origin whose z axis is the kit frame's x axis.
    static const btTransform turn(btQuaternion(btVector3(0, 1, 0), btScalar(std::numbers::pi / 2.0)));
    return turn;
}

// Halves of the turn come from atan2, so the doubled angle spans −2π to 2π and needs one wrap.
// Example: x = 0.707, w = −0.707 gives 3π/4, doubled 3π/2, wrapped −π/2, the same answer as for
// the negated quaternion, which is the same rotation.
float TwistAngle(const btQuaternion& relative)
{
    // The turn about x of the relative rotation's twist part, in (−π, π].
    float angle = 2.0f * std::atan2(relative.x(), relative.w());
    if (angle > std::numbers::pi_v<float>)
        angle -= 2.0f * std::numbers::pi_v<float>;
    else if (angle <= -std::numbers::pi_v<float>)
        angle += 2.0f * std::numbers::pi_v<float>;
    return angle;
}

// Keeps the distance of two points (one on each body) within a range: one row along the line
// between them, engaged only while the distance is outside the range by more than the tolerance.
// With a spring the row is soft: stiffness and damping become the row's error reduction and
// force mixing for the step.
class DistanceConstraint final : public btTypedConstraint
{
public:
    // The pivots are given in each body's own space, whose origin is its centre of mass; Side
    // produces the frames they come from.
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(D6_SPRING_2_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
    {
    }
    // A negative minimum or maximum means that end is switched off. Tolerance, stiffness and
    // damping have an effect only when spring is true.
    void SetRange(float minimum, float maximum, float tolerance, bool spring, float stiffness, float damping)
    {
        m_Min = minimum;
        m_Max = maximum;
        m_Tolerance = tolerance;
        m_Spring = spring;
        m_Stiffness = stiffness;
        m_Damping = damping;
    }
    // Bullet asks for the row count first and fills the rows afterwards, so Measure runs here and
    // getInfo2 relies on the normal, distance, target and direction it stored.
    void getInfo1(btConstraintInfo1* info) override
    {
        Measure();
        const bool active = m_Target >= 0.0f;
        info->m_numConstraintRows = active ? 1 : 0;
        // The count of unconstrained directions: six less the rows in use.
        info->nub = active ? 5 : 6;
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        // Lever arms from each centre of mass to its pivot, turned to world axes but not moved.
        const btVector3 rA = m_rbA.getWorldTransform().getBasis() * m_PivotA;
        const btVector3 rB = m_rbB.getWorldTransform().getBasis() * m_PivotB;
        const btVector3 n = m_Normal;
        // The row measures how fast the distance grows, n · (velocity of B's point − velocity of
        // A's point). Since n · (ω × r) equals ω · (r × n), B's angular part is rB × n and A's is
        // the negative of rA × n.
        const btVector3 angularA = -rA.cross(n);
        const btVector3 angularB = rB.cross(n);
        for (int k = 0; k < 3; ++k)
        {
            info->m_J1linearAxis[k] = -n[k];
            info->m_J1angularAxis[k] = angularA[k];
            info->m_J2linearAxis[k] = n[k];
            info->m_J2angularAxis[k] = angularB[k];
        }
        const float gap = m_Target - m_Distance; // positive: shorter than the target
        if (m_Spring)
        {
            // The spring's impulse for the step, from the stretch and its rate, taken as it is.
            const btVector3 rate = m_rbB.getLinearVelocity() + m_rbB.getAngularVelocity().cross(rB) -
                                   m_rbA.getLinearVelocity() - m_rbA.getAngularVelocity().cross(rA);
            const float h = 1.0f / info->fps;
            // A positive impulse pushes the points apart, a negative one pulls them together.
            // Example: h = 1/60, stiffness 100, gap −0.5, damping 10 and the points parting at 0.6
            // give (−50 − 6) / 60 = −0.93.
            float impulse = h * (m_Stiffness * gap - m_Damping * n.dot(rate));
            // Keeps damping from reversing the spring. In the same example, points already closing
            // at 10 would give (−50 + 100) / 60 = +0.83, a push at the maximum end, so it becomes
            // 0.
            impulse = m_Pull ? std::min(impulse, 0.0f) : std::max(impulse, 0.0f);
            info->m_constraintError[0] = 0.0f;
            // With both limits equal the solver has no choice left: the row applies exactly this
            // impulse, whatever its velocity error.
            info->m_lowerLimit[0] = info->m_upperLimit[0] = impulse;
            return;
        }
        // Within the range the row only caps the speed towards its end, so that the end is
        // reached and not passed in this step; past it the row pulls back.
        const bool inside = m_Pull ? gap > 0.0f : gap < 0.0f;
        // The error is a target speed. At 60 steps a second, 0.1 short of the maximum allows
        // parting at up to 6 per second, which just reaches the end in one step; 0.1 past it with
        // an erp of 0.2 asks for closing at 1.2 per second.
        info->m_constraintError[0] = info->fps * (inside ? 1.0f : info->erp) * gap;
        // Pulling in when too long, pushing apart when too short.
        info->m_lowerLimit[0] = m_Pull ? -SIMD_INFINITY : 0.0f;
        info->m_upperLimit[0] = m_Pull ? 0.0f : SIMD_INFINITY;
    }
    // Bullet's base class declares both as pure virtual, so they must exist. Parameters reach this
    // constraint through SetRange instead.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    // Finds the line between the two pivots in the world and chooses which end of the range, if
    // any, the row works on in this step.
    void Measure()
    {
        const btVector3 a = m_rbA.getWorldTransform() * m_PivotA;
        const btVector3 b = m_rbB.getWorldTransform() * m_PivotB;
        const btVector3 d = b - a;
        m_Distance = d.length();
        // Coinciding points have no direction, so a fixed axis stands in and the division by zero
        // is avoided.
        m_Normal = m_Distance > 1e-6f ? d / m_Distance : btVector3(1, 0, 0);
        // The nearer end of the range. A spring acts only outside the range by more than the
        // tolerance; a hard end always caps the speed towards it.
        m_Target = -1.0f;
        // With both ends on, the midpoint decides. For a range of 1 to 3, a distance of 2.5 lies
        // past 2 and picks the maximum. With a spring and a tolerance of 0.1 that still gives no
        // row; at 3.2 the row engages with target 3.
        const bool nearMax = m_Max >= 0.0f && (m_Min < 0.0f || m_Distance > 0.5f * (m_Min + m_Max));
        if (nearMax && (!m_Spring || m_Distance > m_Max + m_Tolerance))
        {
            m_Target = m_Max;
            m_Pull = true;
        }
        else if (!nearMax && m_Min >= 0.0f && (!m_Spring || m_Distance < m_Min - m_Tolerance))
        {
            m_Target = m_Min;
            m_Pull = false;
        }
    }

    btVector3 m_PivotA, m_PivotB;
    btVector3 m_Normal{1, 0, 0};
    float m_Distance = 0.0f;
    // Negative means no row is wanted. That works as a marker because the distance setters refuse
    // negative values.
    float m_Target = -1.0f;
    // True when working on the maximum end, where the row may only pull the points together; false
    // at the minimum, where it may only push them apart.
    bool m_Pull = true;
    float m_Min = -1.0f, m_Max = -1.0f, m_Tolerance = 0.0f;
    bool m_Spring = false;
    float m_Stiffness = 0.0f, m_Damping = 0.0f;
};
} // namespace jointkit
using namespace jointkit;

// ---- The mirror ----

// A joint's Bullet constraint in the world of its actors' scene, built anew when anything it
// depends on changed.
struct JointMirror
{
    explicit JointMirror(PxJoint& owner) : joint(owner) {}
    ~JointMirror() { Detach(); }

    // Takes the constraint out of the Bullet world and frees it; harmless to repeat. It leaves the
    // mirror dirty, so a joint that should stay down needs dirty cleared afterwards, as Build and
    // ReportBreaks do.
    void Detach()
    {
        // The world keeps a bare pointer to the constraint, so removal has to come before the
        // reset below.
        if (constraint != nullptr && world != nullptr)
            world->removeConstraint(constraint.get());
        constraint.reset();
        world = nullptr;
        dirty = true;
    }

    // The scene that simulates the joint: the actors' common scene, when at least one actor is
    // a dynamic body in it.
    PxScene* SceneOf() const
    {
        // A null actor stands for the world and fits in whatever scene the other one is in. Two
        // nulls, an actor outside a scene, or actors in different scenes give null.
        PxRigidActor* a0 = joint.m_Actors[0];
        PxRigidActor* a1 = joint.m_Actors[1];
        if (a0 == nullptr && a1 == nullptr)
            return nullptr;
        PxScene* scene = a0 != nullptr ? a0->getScene() : a1->getScene();
        if (scene == nullptr || (a0 != nullptr && a0->getScene() != scene) ||
            (a1 != nullptr && a1->getScene() != scene))
            return nullptr;
        return scene;
    }

    // The Bullet body standing for one side and the side's frame in that body's space.
    static btRigidBody& Side(PxRigidActor* actor, const PxTransform& local, btTransform& frame)
    {
        if (auto* dynamic = dynamic_cast<PxRigidDynamic*>(actor); dynamic != nullptr && dynamic->m_Mirror != nullptr)
        {
            // Bullet places a body's origin at its centre of mass, while the kit's frame is
            // relative to the actor. With the mass centre at (0, 1, 0), a joint frame at (0, 3, 0)
            // becomes (0, 2, 0).
            frame = ToBullet(dynamic->getCMassLocalPose()).inverse() * ToBullet(local);
            return *dynamic->m_Mirror->Body();
        }
        // A side without a dynamic body is tied to Bullet's shared fixed body, so its frame is
        // expressed in world space, using the actor's pose at the time of the build.
        frame = WorldFrame(actor, local);
        return btTypedConstraint::getFixedBody();
    }

    // Replaces whatever constraint the joint had with one made from its current actors, frames and
    // parameters.
    void Build(SceneMirror& scene)
    {
        Detach();
        btTransform frameA, frameB;
        btRigidBody& a = Side(joint.m_Actors[0], joint.m_LocalPose[0], frameA);
        btRigidBody& b = Side(joint.m_Actors[1], joint.m_LocalPose[1], frameB);
        // Has to come after Detach, which sets the flag. Clearing it before the early returns also
        // stops SyncAll from trying again on each call while nothing has changed.
        dirty = false;
        // Both sides resolve to the same shared fixed body when neither has a dynamic one.
        if (&a == &b)
            return; // nothing of it moves
        constraint = Make(a, b, frameA, frameB, scene.stepLength);
        if (constraint == nullptr)
            return;
        // Clears the forces of the previous constraint, so they are not read as this one's.
        feedback = btJointFeedback();
        constraint->setJointFeedback(&feedback);
        constraint->enableFeedback(true);
        pivotA = frameA.getOrigin();
        world = &scene.world;
        // The second argument turns off collisions between the two joined bodies, hence the test
        // for a clear flag. Bullet takes it when the constraint is added, which is why
        // PxConstraint::setFlags asks for a rebuild when this bit changes.
        world->addConstraint(constraint.get(),
                             (joint.m_Constraint.m_Flags & PxConstraintFlag::eCOLLISION_ENABLED) == 0);
        // A sleeping body would not react to the new or changed joint until something else woke
        // it.
        a.activate(true);
        b.activate(true);
    }

    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB, float step) const
    {
        // The casts rely on m_Type naming the joint's real class. Step length matters to the
        // revolute and six-axis kinds here; a type without a constraint yields null, and Build
        // then leaves the joint without one.
        switch (joint.m_Type)
        {
        case PxJointType::eREVOLUTE:
            return MakeRevolute(static_cast<const PxRevoluteJoint&>(joint), a, b, frameA, frameB, step);
        case PxJointType::eFIXED:
            return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
        case PxJointType::eDISTANCE:
        {
            const auto& distance = static_cast<const PxDistanceJoint&>(joint);
            auto made = std::make_unique<DistanceConstraint>(a, b, frameA.getOrigin(), frameB.getOrigin());
            UpdateDistance(distance, *made);
            return made;
        }
        case PxJointType::eD6:
            return std::make_unique<SixAxisConstraint>(static_cast<const PxD6Joint&>(joint), a, b, frameA, frameB,
                                                       step);
        case PxJointType::eNONE:
            break;
        }
        return nullptr;
    }

    static std::unique_ptr<btTypedConstraint> MakeRevolute(const PxRevoluteJoint& revolute, btRigidBody& a,
                                                           btRigidBody& b, const btTransform& frameA,
                                                           const btTransform& frameB, float step)
    {
        // Both frames get the same turn, so their relative rotation about the joint axis is kept
        // while Bullet's hinge axis falls on the kit's x.
        auto hinge =
            std::make_unique<btHingeConstraint>(a, b, frameA * HingeFromKitFrame(), frameB * HingeFromKitFrame(), true);
        UpdateRevolute(revolute, *hinge, step);
        return hinge;
    }

    // Writes limits and drive into an existing hinge. SyncAll calls it for clean revolute joints
    // too, so their setters only store values and need no rebuild.
    static void UpdateRevolute(const PxRevoluteJoint& revolute, btHingeConstraint& hinge, float step)
    {
        // Bullet treats a lower limit above the upper one as a free hinge, which is what the pair
        // 1, −1 is for.
        const PxJointAngularLimitPair& limit = revolute.m_Limit;
        if ((revolute.m_Flags & PxRevoluteJointFlag::eLIMIT_ENABLED) != 0)
            hinge.setLimit(limit.lower, limit.upper, 0.9f, 0.3f, 1.0f);
        else
            hinge.setLimit(1.0f, -1.0f);
        if ((revolute.m_Flags & PxRevoluteJointFlag::eDRIVE_ENABLED) != 0)
        {
            // Bullet's motor takes a largest impulse per step, so the limit is multiplied by the
            // step length: 600 at 1/60 s gives 10. The cap keeps an infinite limit finite.
            const float impulse = std::min(revolute.m_DriveForceLimit * step, 1e30f);
            hinge.enableAngularMotor(true, revolute.m_DriveVelocity * revolute.m_DriveGearRatio, impulse);
        }
        else
            hinge.enableMotor(false);
    }

    static void UpdateDistance(const PxDistanceJoint& distance, DistanceConstraint& made)
    {
        // Each end is passed on only when its flag is set; otherwise −1 switches it off in
        // Measure. The stored distance stays on the joint, ready for when the flag is turned on.
        const PxDistanceJointFlags flags = distance.m_Flags;
        const float minimum =
            (flags & PxDistanceJointFlag::eMIN_DISTANCE_ENABLED) != 0 ? distance.m_MinDistance : -1.0f;
        const float maximum =
            (flags & PxDistanceJointFlag::eMAX_DISTANCE_ENABLED) != 0 ? distance.m_MaxDistance : -1.0f;
        made.SetRange(minimum, maximum, distance.m_Tolerance, (flags & PxDistanceJointFlag::eSPRING_ENABLED) != 0,
                      distance.m_Stiffness, distance.m_Damping);
    }

    // After a step: the force and torque the joint applied on actor 0 (the torque about the
    // anchor), and whether they pass the break limits.
    bool ReadForces()
    {
        // A joint without a constraint keeps its last stored force and torque and does not count
        // as breaking.
        if (constraint == nullptr)
            return false;
        const btRigidBody& a = constraint->getRigidBodyA();
        const btVector3 force = feedback.m_appliedForceBodyA;
        const btVector3 anchor = a.getWorldTransform() * pivotA;
        // Bullet reports the torque about the centre of mass; removing the force's lever part
        // moves it to the anchor. With the anchor 2 along x and a force of 10 along y, the lever
        // part is 20 about z, so a reported torque of 20 about z leaves 0.
        const btVector3 torque = feedback.m_appliedTorqueBodyA - (anchor - a.getCenterOfMassPosition()).cross(force);
        joint.m_Constraint.m_Force = FromBullet(force);
        joint.m_Constraint.m_Torque = FromBullet(torque);
        // Reaching a limit exactly does not break the joint, and either limit alone is enough. An
        // infinite limit cannot be passed.
        return force.length() > joint.m_BreakForce || torque.length() > joint.m_BreakTorque;
    }

    // Goes through the whole shared list, since joints are not stored by scene. Broken joints are
    // skipped, so they are not rebuilt.
    static void SyncAll(SceneMirror& scene)
    {
        for (PxJoint* joint : Joints())
        {
            JointMirror* mirror = joint->m_Mirror;
            if (mirror == nullptr || (joint->m_Constraint.m_Flags & PxConstraintFlag::eBROKEN) != 0)
                continue;
            // The actors may have moved to another scene or none. A constraint still in this world
            // is removed; one in another world is left for that scene's own sync.
            if (mirror->SceneOf() != &scene.scene)
            {
                if (mirror->world == &scene.world)
                    mirror->Detach();
                continue;
            }
            // A new build already applies the current revolute settings. Otherwise they are
            // refreshed here, which also keeps the motor impulse right when the step length
            // changes.
            if (mirror->dirty)
                mirror->Build(scene);
            else if (joint->m_Type == PxJointType::eREVOLUTE && mirror->constraint != nullptr)
                UpdateRevolute(static_cast<PxRevoluteJoint&>(*joint),
                               static_cast<btHingeConstraint&>(*mirror->constraint), scene.stepLength);
        }
    }

    // Removes this scene's constraints that touch the actor but keeps the joints and their actor
    // pointers. They are left dirty, so a later sync rebuilds them if the actors share a scene
    // again.
    static void DetachAll(SceneMirror& scene, const PxRigidActor& actor)
    {
        for (PxJoint* joint : Joints())
            if (joint->m_Mirror != nullptr && joint->m_Mirror->world == &scene.world &&
                (joint->m_Actors[0] == &actor || joint->m_Actors[1] == &actor))
                joint->m_Mirror->Detach();
    }

    // Clears pointers to an actor about to disappear. It must be called while the actor's Bullet
    // body still exists, because removing a constraint from the world touches both of its bodies.
    static void ActorReleased(const PxRigidActor& actor)
    {
        for (PxJoint* joint : Joints())
            for (PxRigidActor*& side : joint->m_Actors)
                if (side == &actor)
                {
                    // The loop variable is a reference to the joint's own slot, so this changes
                    // the joint. From here on the side reads as the world.
                    side = nullptr;
                    if (joint->m_Mirror != nullptr)
                        joint->m_Mirror->Detach();
                }
    }

    static void ReportBreaks(SceneMirror& scene, PxSimulationEventCallback* callback)
    {
        std::vector<PxConstraintInfo> broken;
        for (PxJoint* joint : Joints())
        {
            // The order of the tests matters: ReadForces stores the step's force and torque on the
            // joint, so it should run just for joints whose constraint is in this world.
            JointMirror* mirror = joint->m_Mirror;
            if (mirror == nullptr || mirror->world != &scene.world || !mirror->ReadForces())
                continue;
            mirror->Detach();
            // Undoes the dirty mark that Detach has just set.
            mirror->dirty = false;
            joint->m_Constraint.m_Flags |= PxConstraintFlag::eBROKEN;
            broken.push_back({joint->getConstraint(), joint, PxConstraintExtIDs::eJOINT});
        }
        // Called once for the whole batch, after the loop, so user code does not run while the
        // joint list is being walked. Joints break in the same way without a callback.
        if (callback != nullptr && !broken.empty())
            callback->onConstraintBreak(broken.data(), static_cast<PxU32>(broken.size()));
    }

    PxJoint& joint;
    std::unique_ptr<btTypedConstraint> constraint;
    // The solver writes here through the pointer given in Build, so it must stay in place for as
    // long as the constraint is in the world.
    btJointFeedback feedback;
    // The anchor in body A's centre-of-mass space, kept for ReadForces.
    btVector3 pivotA{0, 0, 0};
    // The world that holds the constraint, or null when the joint is not being simulated.
    btDiscreteDynamicsWorld* world = nullptr;
    // Starts true so that the first sync with both actors in place builds the constraint.
    bool dirty = true;
};

// Setter changes reach Bullet here, so the call belongs before the scene's step.
void kit::SyncJoints(SceneMirror& scene)
{
    JointMirror::SyncAll(scene);
}

void kit::DetachJoints(SceneMirror& scene, const PxRigidActor& actor)
{
    JointMirror::DetachAll(scene, actor);
}

void kit::ActorReleased(const PxRigidActor& actor)
{
    JointMirror::ActorReleased(actor);
}

// Reads what the solver wrote during the step, so it has to follow the step.
void kit::ReportJointBreaks(SceneMirror& scene, PxSimulationEventCallback* callback)
{
    JointMirror::ReportBreaks(scene, callback);
}

// ---- Joint base ----

PxJoint::PxJoint(PxJointType::Enum type) : m_Type(type)
{
    // A joint of no type gets no mirror and is not listed; the destructor uses the missing mirror
    // to tell the two cases apart.
    if (type == PxJointType::eNONE)
        return;
    m_Mirror = new JointMirror(*this);
    Joints().push_back(this);
}

PxJoint::~PxJoint()
{
    if (m_Mirror == nullptr)
        return;
    // Leaves the list first, so a later walk cannot meet a dead joint; deleting the mirror then
    // removes the constraint from its world.
    std::erase(Joints(), this);
    delete m_Mirror;
}

void PxJoint::release()
{
    kit::LogCall("PxJoint::release");
    // CreateJoint builds joints in memory from kit::Allocate, so destruction and freeing are
    // separate steps. The pointer is dead after this call.
    this->~PxJoint();
    kit::Free(this);
}

// Shared check of the setters: a failed condition is reported under the given text and false
// returned, and the caller leaves before storing anything.
bool PxJoint::Accept(bool valid, const char* call)
{
    if (!valid)
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, call, __FILE__, __LINE__);
    return valid;
}

// Only marks the joint, so several setter calls in a row cost a single rebuild at the next sync.
// That rebuild also wakes the bodies.
void PxJoint::ParametersChanged()
{
    if (m_Mirror != nullptr)
        m_Mirror->dirty = true;
}

void PxJoint::setActors(PxRigidActor* actor0, PxRigidActor* actor1)
{
    kit::LogCall("PxJoint::setActors %s %s", actor0 != nullptr ? "actor" : "null",
                 actor1 != nullptr ? "actor" : "null");
    // One null actor is fine and means the world, but two nulls compare equal and are refused
    // along with the same actor given twice.
    if (!Accept(actor0 != actor1, "PxJoint::setActors: actors must be different"))
        return;
    m_Actors[0] = actor0;
    m_Actors[1] = actor1;
    ParametersChanged();
}

void PxJoint::setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose)
{
    kit::LogCall("PxJoint::setLocalPose %u %g %g %g %g %g %g %g", actor, pose.p.x, pose.p.y, pose.p.z, pose.q.x,
                 pose.q.y, pose.q.z, pose.q.w);
    if (!Accept(FiniteJointPose(pose), "PxJoint::setLocalPose: pose is not valid"))
        return;
    // The mask keeps the index within the two slots: 2 would land in slot 0 and 3 in slot 1.
    m_LocalPose[actor & 1u] = pose;
    ParametersChanged();
}

void PxJoint::setBreakForce(PxReal force, PxReal torque)
{
    kit::LogCall("PxJoint::setBreakForce %.9g %.9g", force, torque);
    // The comparisons also refuse NaN, while infinity passes and means unbreakable. No rebuild is
    // needed, because ReadForces compares against the stored limits after each step.
    if (!Accept(force >= 0.0f && torque >= 0.0f, "PxJoint::setBreakForce: invalid float"))
        return;
    m_BreakForce = force;
    m_BreakTorque = torque;
}

void PxConstraint::setFlags(PxConstraintFlags flags)
{
    kit::LogCall("PxConstraint::setFlags 0x%x", flags);
    // XOR leaves the bits that differ. Of these only the collision bit is fixed when the
    // constraint is added, so the other flags change without a rebuild.
    const bool collisionChanged = ((flags ^ m_Flags) & PxConstraintFlag::eCOLLISION_ENABLED) != 0;
    m_Flags = flags;
    if (collisionChanged)
        m_Joint->ParametersChanged();
}

void PxConstraint::setFlag(PxConstraintFlag::Enum flag, bool value)
{
    setFlags(value ? PxConstraintFlags(m_Flags | flag) : PxConstraintFlags(m_Flags & ~flag));
}

// ---- Limits ----

PxJointAngularLimitPair::PxJointAngularLimitPair(PxReal lowerLimit, PxReal upperLimit, PxReal contactDist)
    : upper(upperLimit), lower(lowerLimit)
{
    bounceThreshold = 0.5f;
    // A negative argument asks for a default: 0.1, or 49% of the range if that is smaller, so the
    // zones at the two ends cannot meet. A range of 0.1 gives 0.049, a range of 3 gives 0.1.
    contactDistance = contactDist >= 0.0f ? contactDist : std::min(0.1f, 0.49f * (upperLimit - lowerLimit));
}

PxJointLimitCone::PxJointLimitCone(PxReal yLimitAngle, PxReal zLimitAngle, PxReal contactDist)
    : yAngle(yLimitAngle), zAngle(zLimitAngle)
{
    bounceThreshold = 0.5f;
    // Same rule, with the narrower of the two swing angles as the range: angles of 0.1 and 0.5
    // give 0.049.
    contactDistance = contactDist >= 0.0f ? contactDist : std::min(0.1f, 0.49f * std::min(yLimitAngle, zLimitAngle));
}

PxJointLinearLimit::PxJointLinearLimit(PxReal extent, PxReal contactDist) : value(extent)
{
    contactDistance = contactDist >= 0.0f ? contactDist : 0.01f;
}

namespace jointkit
{
// Checks the part shared by all limit kinds; setters test their own angles or extent beside it.
// Bounce threshold and contact distance need only be finite.
bool ValidLimit(const PxJointLimitParameters& limit)
{
    return std::isfinite(limit.restitution) && std::isfinite(limit.bounceThreshold) && std::isfinite(limit.stiffness) &&
           std::isfinite(limit.damping) && std::isfinite(limit.contactDistance) && limit.restitution >= 0.0f &&
           limit.restitution <= 1.0f && limit.stiffness >= 0.0f && limit.damping >= 0.0f;
}

// Frame i of the joint in the world.
btTransform JointFrame(const PxJoint& joint, PxJointActorIndex::Enum index)
{
    PxRigidActor* actors[2];
    joint.getActors(actors[0], actors[1]);
    return WorldFrame(actors[index], joint.getLocalPose(index));
}

// Frame 1 as seen from frame 0. It uses the actors' poses, so it also answers for joints that are
// not in a scene.
btQuaternion RelativeRotation(const PxJoint& joint)
{
    return JointFrame(joint, PxJointActorIndex::eACTOR0).getRotation().inverse() *
           JointFrame(joint, PxJointActorIndex::eACTOR1).getRotation();
}

PxVec3 AngularVelocityOf(const PxRigidActor* actor)
{
    // The cast gives null for the world and for actors that are not dynamic, which then take the
    // default vector.
    const auto* dynamic = dynamic_cast<const PxRigidDynamic*>(actor);
    return dynamic != nullptr ? dynamic->getAngularVelocity() : PxVec3();
}

template<class JointType>
JointType* CreateJoint(PxPhysics&, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1,
                       const PxTransform& frame1, const char* name)
{
    kit::LogCall("%sCreate", name);
    // Repeats the setters' conditions before allocating: a setter could only refuse a bad value,
    // while here the whole creation fails and returns null.
    if (actor0 == actor1 || !FiniteJointPose(frame0) || !FiniteJointPose(frame1))
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, "PxJointCreate: invalid actors or local frames", __FILE__,
                         __LINE__);
        return nullptr;
    }
    auto* joint = new (kit::Allocate(sizeof(JointType), name)) JointType();
    // Values go through the setters, so they are logged like later changes. No Bullet object is
    // made yet; that waits for a sync.
    joint->setActors(actor0, actor1);
    joint->setLocalPose(PxJointActorIndex::eACTOR0, frame0);
    joint->setLocalPose(PxJointActorIndex::eACTOR1, frame1);
    return joint;
}
} // namespace jointkit

// ---- Revolute ----

PxReal PxRevoluteJoint::getAngle() const
{
    // Whole turns are not counted: a joint turned by 3π/2 reads −π/2.
    return TwistAngle(RelativeRotation(*this));
}

PxReal PxRevoluteJoint::getVelocity() const
{
    PxRigidActor* actors[2];
    getActors(actors[0], actors[1]);
    // The hinge axis in the world is the x column of frame 0. Taking actor 0's velocity from actor
    // 1's makes the result relative: 3 and 1 about the axis give 2.
    const btVector3 axis = JointFrame(*this, PxJointActorIndex::eACTOR0).getBasis().getColumn(0);
    return (ToBullet(AngularVelocityOf(actors[1])) - ToBullet(AngularVelocityOf(actors[0]))).dot(axis);
}

void PxRevoluteJoint::setLimit(const PxJointAngularLimitPair& limit)
{
    kit::LogCall("PxRevoluteJoint::setLimit %.9g %.9g %g %g %g %g %.9g", limit.lower, limit.upper, limit.restitution,
                 limit.bounceThreshold, limit.stiffness, limit.damping, limit.contactDistance);
    // Equal limits are allowed and hold the joint at one angle. Both must lie strictly within one
    // full turn either way.
    if (!Accept(ValidLimit(limit) && std::isfinite(limit.lower) && std::isfinite(limit.upper) &&
                    limit.lower <= limit.upper && limit.lower > -2.0f * std::numbers::pi_v<float> &&
                    limit.upper < 2.0f * std::numbers::pi_v<float>,
                "PxRevoluteJoint::setLimit: invalid parameter"))
        return;
    // Stored only; the next sync copies it into the hinge through UpdateRevolute, as with the
    // drive values and flags below.
    m_Limit = limit;
}

void PxRevoluteJoint::setDriveVelocity(PxReal velocity)
{
    kit::LogCall("PxRevoluteJoint::setDriveVelocity %.9g", velocity);
    if (Accept(std::isfinite(velocity), "PxRevoluteJoint::setDriveVelocity: invalid float"))
        m_DriveVelocity = velocity;
}

void PxRevoluteJoint::setDriveForceLimit(PxReal limit)
{
    kit::LogCall("PxRevoluteJoint::setDriveForceLimit %.9g", limit);
    // Infinity is accepted, and UpdateRevolute caps the resulting impulse.
    if (Accept(limit >= 0.0f, "PxRevoluteJoint::setDriveForceLimit: invalid float"))
        m_DriveForceLimit = limit;
}

void PxRevoluteJoint::setDriveGearRatio(PxReal ratio)
{
    // Multiplied into the drive velocity at each sync: a velocity of 2 with a ratio of 3 drives
    // the hinge at 6.
    if (Accept(std::isfinite(ratio) && ratio >= 0.0f, "PxRevoluteJoint::setDriveGearRatio: invalid float"))
        m_DriveGearRatio = ratio;
}

void PxRevoluteJoint::setRevoluteJointFlags(PxRevoluteJointFlags flags)
{
    kit::LogCall("PxRevoluteJoint::setRevoluteJointFlags 0x%x", flags);
    m_Flags = flags;
}

void PxRevoluteJoint::setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value)
{
    setRevoluteJointFlags(value ? PxRevoluteJointFlags(m_Flags | flag) : PxRevoluteJointFlags(m_Flags & ~flag));
}

// ---- Distance ----

PxReal PxDistanceJoint::getDistance() const
{
    // Measures between the origins of the two joint frames, the same points the constraint uses as
    // pivots.
    return (JointFrame(*this, PxJointActorIndex::eACTOR1).getOrigin() -
            JointFrame(*this, PxJointActorIndex::eACTOR0).getOrigin())
        .length();
}

void PxDistanceJoint::setMinDistance(PxReal distance)
{
    kit::LogCall("PxDistanceJoint::setMinDistance %.9g", distance);
    if (Accept(distance >= 0.0f && std::isfinite(distance), "PxDistanceJoint::setMinDistance: invalid parameter"))
    {
        m_MinDistance = distance;
        // SetRange is called only while the constraint is made, so a new value needs a rebuild.
        // This holds for the distance setters below as well.
        ParametersChanged();
    }
}

void PxDistanceJoint::setMaxDistance(PxReal distance)
{
    kit::LogCall("PxDistanceJoint::setMaxDistance %.9g", distance);
    if (Accept(distance >= 0.0f && std::isfinite(distance), "PxDistanceJoint::setMaxDistance: invalid parameter"))
    {
        m_MaxDistance = distance;
        ParametersChanged();
    }
}

void PxDistanceJoint::setTolerance(PxReal tolerance)
{
    kit::LogCall("PxDistanceJoint::setTolerance %.9g", tolerance);
    if (Accept(tolerance >= 0.0f && std::isfinite(tolerance), "PxDistanceJoint::setTolerance: invalid parameter"))
    {
        // Matters only with the spring flag set; a hard end ignores it.
        m_Tolerance = tolerance;
        ParametersChanged();
    }
}

void PxDistanceJoint::setStiffness(PxReal stiffness)
{
    kit::LogCall("PxDistanceJoint::setStiffness %.9g", stiffness);
    if (Accept(stiffness >= 0.0f && std::isfinite(stiffness), "PxDistanceJoint::setStiffness: invalid parameter"))
    {
        m_Stiffness = stiffness;
        ParametersChanged();
    }
}

void PxDistanceJoint::setDamping(PxReal damping)
{
    kit::LogCall("PxDistanceJoint::setDamping %.9g", damping);
    if (Accept(damping >= 0.0f && std::isfinite(damping), "PxDistanceJoint::setDamping: invalid parameter"))
    {
        m_Damping = damping;
        ParametersChanged();
    }
}

void PxDistanceJoint::setDistanceJointFlags(PxDistanceJointFlags flags)
{
    kit::LogCall("PxDistanceJoint::setDistanceJointFlags 0x%x", flags);
    m_Flags = flags;
    // The flags decide which ends are active and whether the row is a spring, all settled at build
    // time.
    ParametersChanged();
}

void PxDistanceJoint::setDistanceJointFlag(PxDistanceJointFlag::Enum flag, bool value)
{
    setDistanceJointFlags(value ? PxDistanceJointFlags(m_Flags | flag) : PxDistanceJointFlags(m_Flags & ~flag));
}

// ---- Six axes ----

PxD6Motion::Enum PxD6Joint::getMotion(PxD6Axis::Enum axis) const
{
    // An axis out of range reads as locked instead of indexing past the array.
    return axis < PxD6Axis::eCOUNT ? m_Motion[axis] : PxD6Motion::eLOCKED;
}

void PxD6Joint::setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion)
{
    kit::LogCall("PxD6Joint::setMotion %u %u", axis, motion);
    if (!Accept(axis < PxD6Axis::eCOUNT && motion <= PxD6Motion::eFREE, "PxD6Joint::setMotion: invalid axis or motion"))
        return;
    m_Motion[axis] = motion;
    ParametersChanged();
}

PxReal PxD6Joint::getTwist() const
{
    return TwistAngle(RelativeRotation(*this));
}

PxReal PxD6Joint::getSwingYAngle() const
{
    // The swing part's tangent-quarter angles, as the cone measures them.
    const btQuaternion q = RelativeRotation(*this);
    // Keeps just the x and w parts and normalizes them, which is the rotation about x; taking it
    // off on the right leaves the swing.
    const btQuaternion twist = btQuaternion(q.x(), 0, 0, q.w()).normalized();
    const btQuaternion swing = q * twist.inverse();
    // For a swing of θ about y, y / (1 + w) is tan(θ/4), so four times the arctangent gives θ
    // back: 90° has y = w = 0.707, a ratio of 0.414, and 4 × 22.5° = 90°. The swing's w cannot be
    // negative here, so q and −q give the same angle.
    return 4.0f * std::atan2(swing.y(), 1.0f + swing.w());
}

PxReal PxD6Joint::getSwingZAngle() const
{
    const btQuaternion q = RelativeRotation(*this);
    const btQuaternion twist = btQuaternion(q.x(), 0, 0, q.w()).normalized();
    const btQuaternion swing = q * twist.inverse();
    // The same measure as getSwingYAngle, taken from the z part.
    return 4.0f * std::atan2(swing.z(), 1.0f + swing.w());
}

void PxD6Joint::setLinearLimit(const PxJointLinearLimit& limit)
{
    kit::LogCall("PxD6Joint::setLinearLimit %.9g %g %g %g %.9g", limit.value, limit.restitution, limit.stiffness,
                 limit.damping, limit.contactDistance);
    // An extent of 0 is allowed.
    if (!Accept(ValidLimit(limit) && limit.value >= 0.0f && std::isfinite(limit.value),
                "PxD6Joint::setLinearLimit: invalid parameter"))
        return;
    m_LinearLimit = limit;
    ParametersChanged();
}

void PxD6Joint::setTwistLimit(const PxJointAngularLimitPair& limit)
{
    kit::LogCall("PxD6Joint::setTwistLimit %.9g %.9g %g %g %g %g %.9g", limit.lower, limit.upper, limit.restitution,
                 limit.bounceThreshold, limit.stiffness, limit.damping, limit.contactDistance);
    if (!Accept(ValidLimit(limit) && std::isfinite(limit.lower) && std::isfinite(limit.upper) &&
                    limit.lower <= limit.upper && limit.lower > -2.0f * std::numbers::pi_v<float> &&
                    limit.upper < 2.0f * std::numbers::pi_v<float>,
                "PxD6Joint::setTwistLimit: invalid parameter"))
        return;
    m_TwistLimit = limit;
    ParametersChanged();
}

void PxD6Joint::setSwingLimit(const PxJointLimitCone& limit)
{
    kit::LogCall("PxD6Joint::setSwingLimit %.9g %.9g %g %g %g %g %.9g", limit.yAngle, limit.zAngle, limit.restitution,
                 limit.bounceThreshold, limit.stiffness, limit.damping, limit.contactDistance);
    // Both angles must lie strictly between 0 and π; the comparisons refuse NaN too.
    if (!Accept(ValidLimit(limit) && limit.yAngle > 0.0f && limit.zAngle > 0.0f &&
                    limit.yAngle < std::numbers::pi_v<float> && limit.zAngle < std::numbers::pi_v<float>,
                "PxD6Joint::setSwingLimit: invalid parameter"))
        return;
    m_SwingLimit = limit;
    ParametersChanged();
}

PxD6JointDrive PxD6Joint::getDrive(PxD6Drive::Enum index) const
{
    return index < PxD6Drive::eCOUNT ? m_Drive[index] : PxD6JointDrive();
}

void PxD6Joint::setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive)
{
    kit::LogCall("PxD6Joint::setDrive %u %.9g %.9g %.9g %u", index, drive.stiffness, drive.damping, drive.forceLimit,
                 drive.flags);
    // The force limit alone may be infinite, for a drive without a cap.
    if (!Accept(index < PxD6Drive::eCOUNT && drive.stiffness >= 0.0f && drive.damping >= 0.0f &&
                    drive.forceLimit >= 0.0f && std::isfinite(drive.stiffness) && std::isfinite(drive.damping),
                "PxD6Joint::setDrive: invalid parameter"))
        return;
    m_Drive[index] = drive;
    ParametersChanged();
}

void PxD6Joint::setDrivePosition(const PxTransform& pose)
{
    kit::LogCall("PxD6Joint::setDrivePosition %g %g %g %g %g %g %g", pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y,
                 pose.q.z, pose.q.w);
    if (!Accept(FiniteJointPose(pose), "PxD6Joint::setDrivePosition: pose is not valid"))
        return;
    // A target pose for the drives, checked like a joint frame because its rotation must be a unit
    // quaternion.
    m_DrivePosition = pose;
    ParametersChanged();
}

void PxD6Joint::setDriveVelocity(const PxVec3& linear, const PxVec3& angular)
{
    kit::LogCall("PxD6Joint::setDriveVelocity %g %g %g %g %g %g", linear.x, linear.y, linear.z, angular.x, angular.y,
                 angular.z);
    if (!Accept(FiniteVector(linear) && FiniteVector(angular), "PxD6Joint::setDriveVelocity: invalid parameter"))
        return;
    m_DriveLinearVelocity = linear;
    m_DriveAngularVelocity = angular;
    ParametersChanged(); // which wakes the bodies: the constraint reads the velocities each step
}

// ---- Creation ----

PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1)
{
    // The name serves as the allocation's tag and the start of the log line, which reads
    // PxRevoluteJointCreate. Null comes back for equal actors or a bad frame.
    return CreateJoint<PxRevoluteJoint>(physics, actor0, localFrame0, actor1, localFrame1, "PxRevoluteJoint");
}

PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                 PxRigidActor* actor1, const PxTransform& localFrame1)
{
    return CreateJoint<PxFixedJoint>(physics, actor0, localFrame0, actor1, localFrame1, "PxFixedJoint");
}

PxDistanceJoint* PxDistanceJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1)
{
    return CreateJoint<PxDistanceJoint>(physics, actor0, localFrame0, actor1, localFrame1, "PxDistanceJoint");
}

PxD6Joint* PxD6JointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                           PxRigidActor* actor1, const PxTransform& localFrame1)
{
    return CreateJoint<PxD6Joint>(physics, actor0, localFrame0, actor1, localFrame1, "PxD6Joint");
}
} // namespace physx

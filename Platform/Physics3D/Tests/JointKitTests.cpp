// The kit's joints in Bullet: each kind holds its bodies as the kit describes it (angles in the
// kit's own sign), and a joint past its break force is broken and reported once.
#include "Platform/Physics3D/PxJoint.h"
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace JointKitTests
{
using namespace physx;

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// A frame whose x axis is the world's z axis.
PxTransform AboutZ(const PxVec3& at)
{
    const float s = std::sqrt(0.5f);
    return PxTransform(at, PxQuat(0.0f, -s, 0.0f, s));
}

struct BreakRecorder : PxSimulationEventCallback
{
    std::vector<PxConstraintInfo> breaks;
    std::vector<PxVec3> forces;
    void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            breaks.push_back(constraints[i]);
            PxVec3 linear, angular;
            static_cast<PxJoint*>(constraints[i].externalReference)->getConstraintForce(linear, angular);
            forces.push_back(linear);
        }
    }
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair*, PxU32) override {}
    void onTrigger(PxTriggerPair*, PxU32) override {}
};

class JointKitTest : public physx::testing::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        MakeScene();
    }
    static float Length(const PxVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    // One link of a test chain: a 0.2 × 0.4 × 0.2 m box of `mass` at `centre` that never sleeps,
    // joined to `previous` (the world point `centre - halfLink` for the first) by a six-axis joint
    // with its linear axes locked and its turns free, `halfLink` from each link's centre.
    PxRigidDynamic* AddChainLink(PxRigidDynamic* previous, const PxVec3& centre, const PxVec3& halfLink, float mass,
                                 PxU32 positionIterations, std::vector<PxJoint*>& joints)
    {
        PxRigidDynamic* link = physics->createRigidDynamic(PxTransform(centre));
        link->createShape(PxBoxGeometry(0.1f, 0.2f, 0.1f), *material, PxShapeFlag::eSCENE_QUERY_SHAPE);
        link->setMass(mass);
        link->setMassSpaceInertiaTensor(PxVec3(mass * 0.2f / 12.0f, mass * 0.08f / 12.0f, mass * 0.2f / 12.0f));
        link->setSleepThreshold(0.0f);
        link->setSolverIterationCounts(positionIterations, 1);
        scene->addActor(*link);
        const PxVec3 back(-halfLink.x, -halfLink.y, -halfLink.z);
        const PxVec3 anchor(centre.x + back.x, centre.y + back.y, centre.z + back.z);
        PxD6Joint* joint = PxD6JointCreate(*physics, previous, PxTransform(previous != nullptr ? halfLink : anchor),
                                           link, PxTransform(back));
        EXPECT_NE(joint, nullptr);
        if (joint == nullptr)
            return link;
        for (PxD6Axis::Enum axis : {PxD6Axis::eTWIST, PxD6Axis::eSWING1, PxD6Axis::eSWING2})
            joint->setMotion(axis, PxD6Motion::eFREE);
        joints.push_back(joint);
        return link;
    }
};

TEST_F(JointKitTest, HingeLimitStopsAFallingBoxAtItsLimit)
{
    // A box beside its hinge at the world origin falls about z; the kit's angle is the world
    // frame's turn against the box's, so falling (−z turn of the box) is a positive angle.
    PxRigidDynamic* box = DropBox(PxVec3(1.0f, 0.0f, 0.0f));
    PxRevoluteJoint* hinge =
        PxRevoluteJointCreate(*physics, box, AboutZ(PxVec3(-1.0f, 0.0f, 0.0f)), nullptr, AboutZ(PxVec3()));
    ASSERT_NE(hinge, nullptr);
    hinge->setLimit(PxJointAngularLimitPair(-30.0f * kDegree, 30.0f * kDegree));
    hinge->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, true);
    Step(150);
    EXPECT_NEAR(hinge->getAngle(), 30.0f * kDegree, 1.0f * kDegree);
    // The box hangs at its limit: 30° below the horizontal, 1 from the hinge.
    const PxVec3 p = box->getGlobalPose().p;
    EXPECT_NEAR(p.x, std::cos(30.0f * kDegree), 0.02f);
    EXPECT_NEAR(p.y, -std::sin(30.0f * kDegree), 0.02f);
    hinge->release();
}

TEST_F(JointKitTest, HingeMotorTurnsAtItsVelocityInTheKitsSense)
{
    scene->setGravity(PxVec3());
    PxRigidDynamic* box = DropBox(PxVec3());
    box->setAngularDamping(0.0f);
    PxRevoluteJoint* hinge = PxRevoluteJointCreate(*physics, box, AboutZ(PxVec3()), nullptr, AboutZ(PxVec3()));
    hinge->setDriveVelocity(90.0f * kDegree);
    hinge->setDriveForceLimit(100.0f);
    hinge->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED, true);
    Step(25); // half a second
    EXPECT_NEAR(hinge->getVelocity(), 90.0f * kDegree, 0.05f * 90.0f * kDegree);
    EXPECT_NEAR(hinge->getAngle(), 45.0f * kDegree, 0.05f * 45.0f * kDegree);
    hinge->release();
}

TEST_F(JointKitTest, FixedJointHoldsItsPoseUnderGravity)
{
    PxRigidDynamic* anchor = DropBox(PxVec3(0.0f, 2.0f, 0.0f));
    anchor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    PxRigidDynamic* box = DropBox(PxVec3(0.5f, 1.0f, 0.0f));
    box->setSolverIterationCounts(6, 1); // what the physics manager gives every body
    PxFixedJoint* fixed = PxFixedJointCreate(*physics, anchor, PxTransform(PxVec3(0.0f, -1.0f, 0.0f)), box,
                                             PxTransform(PxVec3(-0.5f, 0.0f, 0.0f)));
    Step(100);
    const PxVec3 p = box->getGlobalPose().p;
    EXPECT_NEAR(p.x, 0.5f, 0.001f);
    EXPECT_NEAR(p.y, 1.0f, 0.001f);
    fixed->release();
}

TEST_F(JointKitTest, DistanceJointKeepsItsRange)
{
    struct Case
    {
        PxVec3 start;
        PxDistanceJointFlags flags;
        float low, high;
    };
    const Case cases[] = {
        {PxVec3(0.0f, -0.5f, 0.0f),
         PxDistanceJointFlag::eMAX_DISTANCE_ENABLED | PxDistanceJointFlag::eMIN_DISTANCE_ENABLED, 1.0f,
         2.0f},                                                                             // pushed out to the minimum
        {PxVec3(1.5f, 0.0f, 0.0f), PxDistanceJointFlag::eMAX_DISTANCE_ENABLED, 0.0f, 2.0f}, // swings on the maximum
    };
    for (const Case& c : cases)
    {
        PxRigidDynamic* box = DropBox(c.start);
        PxDistanceJoint* joint = PxDistanceJointCreate(*physics, box, PxTransform(), nullptr, PxTransform());
        joint->setMinDistance(1.0f);
        joint->setMaxDistance(2.0f);
        joint->setDistanceJointFlags(c.flags);
        float longest = 0.0f, shortest = 1e9f;
        for (int i = 0; i < 100; ++i)
        {
            Step(1);
            if (i >= 10)
            {
                longest = std::max(longest, joint->getDistance());
                shortest = std::min(shortest, joint->getDistance());
            }
        }
        EXPECT_LE(longest, c.high + joint->getTolerance() + 0.02f);
        EXPECT_GE(shortest, c.low - joint->getTolerance() - 0.02f);
        joint->release();
        box->release();
    }
}

TEST_F(JointKitTest, JointPastItsBreakForceBreaksInTheFirstStepAndIsReportedOnce)
{
    BreakRecorder recorder;
    scene->setSimulationEventCallback(&recorder);
    PxRigidDynamic* box = DropBox(PxVec3(0.0f, 1.0f, 0.0f));
    box->setMass(2.0f);
    PxFixedJoint* fixed =
        PxFixedJointCreate(*physics, box, PxTransform(), nullptr, PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    fixed->setBreakForce(10.0f, std::numeric_limits<float>::max());
    PxRigidDynamic* held = DropBox(PxVec3(5.0f, 1.0f, 0.0f));
    held->setMass(2.0f);
    PxFixedJoint* strong =
        PxFixedJointCreate(*physics, held, PxTransform(), nullptr, PxTransform(PxVec3(5.0f, 1.0f, 0.0f)));
    Step(1);
    ASSERT_EQ(recorder.breaks.size(), 1u);
    EXPECT_EQ(recorder.breaks[0].externalReference, fixed);
    EXPECT_EQ(recorder.breaks[0].type, PxConstraintExtIDs::eJOINT);
    EXPECT_NEAR(Length(recorder.forces[0]), 2.0f * 9.81f, 0.5f);
    EXPECT_NE(fixed->getConstraint()->getFlags() & PxConstraintFlag::eBROKEN, 0);
    Step(20);
    EXPECT_EQ(recorder.breaks.size(), 1u);
    EXPECT_LT(box->getGlobalPose().p.y, 0.9f);            // falls free
    EXPECT_NEAR(held->getGlobalPose().p.y, 1.0f, 0.001f); // still held
    fixed->release();
    strong->release();
}

TEST_F(JointKitTest, ReleasedActorLeavesItsJointAndRebuiltActorsKeepIt)
{
    PxRigidDynamic* a = DropBox(PxVec3(0.0f, 1.0f, 0.0f));
    PxRigidDynamic* b = DropBox(PxVec3(2.0f, 1.0f, 0.0f));
    PxFixedJoint* fixed =
        PxFixedJointCreate(*physics, a, PxTransform(), nullptr, PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    Step(2);
    // Changing the actor's shapes rebuilds its Bullet body: the joint follows it.
    a->createShape(PxSphereGeometry(0.2f), *material);
    Step(20);
    EXPECT_NEAR(a->getGlobalPose().p.y, 1.0f, 0.01f);
    fixed->setActors(b, nullptr);
    a->release();
    PxRigidActor* actors[2];
    fixed->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], b);
    Step(5);
    b->release();
    fixed->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], nullptr);
    Step(2);
    fixed->release();
}

TEST_F(JointKitTest, SettersRefuseWhatTheKitCannotSimulate)
{
    PxRigidDynamic* box = DropBox(PxVec3());
    EXPECT_EQ(PxFixedJointCreate(*physics, box, PxTransform(), box, PxTransform()), nullptr);
    PxD6Joint* d6 = PxD6JointCreate(*physics, box, PxTransform(), nullptr, PxTransform());
    d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eFREE);
    d6->setMotion(PxD6Axis::eTWIST, static_cast<PxD6Motion::Enum>(3));
    EXPECT_EQ(d6->getMotion(PxD6Axis::eTWIST), PxD6Motion::eFREE);
    d6->setLocalPose(PxJointActorIndex::eACTOR0, PxTransform(PxVec3(std::nanf(""), 0.0f, 0.0f)));
    EXPECT_EQ(d6->getLocalPose(PxJointActorIndex::eACTOR0), PxTransform());
    d6->setBreakForce(std::nanf(""), 1.0f);
    float force = 0.0f, torque = 0.0f;
    d6->getBreakForce(force, torque);
    EXPECT_EQ(force, std::numeric_limits<float>::max());
    EXPECT_EQ(errors.messages.size(), 4u);
    d6->release();
}

TEST_F(JointKitTest, SixAxisTwistDriveSettlesAtItsTarget)
{
    scene->setGravity(PxVec3());
    PxRigidDynamic* box = DropBox(PxVec3());
    PxD6Joint* d6 = PxD6JointCreate(*physics, box, AboutZ(PxVec3()), nullptr, AboutZ(PxVec3()));
    d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eFREE);
    d6->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(20.0f, 2.0f, 1e30f));
    const float half = 0.5f * 40.0f * kDegree;
    d6->setDrivePosition(PxTransform(PxVec3(), PxQuat(std::sin(half), 0.0f, 0.0f, std::cos(half))));
    Step(300);
    // The drive turns frame 0 against frame 1; the twist is frame 1's turn.
    EXPECT_NEAR(std::fabs(d6->getTwist()), 40.0f * kDegree, 1.0f * kDegree);
    d6->release();
}

// A unit box held at the world origin by a six-axis joint from the world (frame 1 on the box, so
// the joint's relative rotation and offset are the box's own), with no gravity.
class SixAxisKitTest : public JointKitTest
{
protected:
    void SetUp() override
    {
        JointKitTest::SetUp();
        scene->setGravity(PxVec3());
        box = DropBox(PxVec3());
        d6 = PxD6JointCreate(*physics, nullptr, PxTransform(), box, PxTransform());
    }
    void TearDown() override
    {
        d6->release();
        JointKitTest::TearDown();
    }
    void Motions(PxD6Motion::Enum linear, PxD6Motion::Enum twist, PxD6Motion::Enum swing)
    {
        for (PxD6Axis::Enum axis : {PxD6Axis::eX, PxD6Axis::eY, PxD6Axis::eZ})
            d6->setMotion(axis, linear);
        d6->setMotion(PxD6Axis::eTWIST, twist);
        d6->setMotion(PxD6Axis::eSWING1, swing);
        d6->setMotion(PxD6Axis::eSWING2, swing);
    }
    void Push(const PxVec3& force, const PxVec3& torque, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            box->addForce(force);
            box->addTorque(torque);
            Step(1);
        }
    }
    static PxQuat Turn(const PxVec3& axis, float degrees)
    {
        const float half = 0.5f * degrees * kDegree, s = std::sin(half) / Length(axis);
        return PxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    }
    // The angle in degrees of the turn between two rotations.
    static float AngleBetween(const PxQuat& a, const PxQuat& b)
    {
        const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        return 2.0f * std::acos(std::min(dot, 1.0f)) / kDegree;
    }

    PxRigidDynamic* box = nullptr;
    PxD6Joint* d6 = nullptr;
};

// A cone of 30° about y and 60° about z: a box turned about either axis stops at that axis's own
// limit, and turned between them stops on the ellipse, well inside the corner a pair of angle
// ranges would allow (there the ellipse's sum reads 2).
TEST_F(SixAxisKitTest, TheSwingConeIsAnEllipseAndEachAxisStopsAtItsOwnLimit)
{
    struct Case
    {
        const char* what;
        PxVec3 torque;
        float swingY, swingZ; // degrees, where only one axis is pushed
    };
    const Case cases[] = {
        {"about +y", PxVec3(0.0f, 1.0f, 0.0f), 30.0f, 0.0f},
        {"about -y", PxVec3(0.0f, -1.0f, 0.0f), -30.0f, 0.0f},
        {"about +z", PxVec3(0.0f, 0.0f, 1.0f), 0.0f, 60.0f},
        {"about -z", PxVec3(0.0f, 0.0f, -1.0f), 0.0f, -60.0f},
        {"between y and z", PxVec3(0.0f, 0.7f, 0.7f), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        box->setGlobalPose(PxTransform());
        box->setAngularVelocity(PxVec3());
        box->setAngularDamping(0.8f);
        Motions(PxD6Motion::eLOCKED, PxD6Motion::eLOCKED, PxD6Motion::eLIMITED);
        d6->setSwingLimit(PxJointLimitCone(30.0f * kDegree, 60.0f * kDegree, 0.05f));
        // Pushed between the axes it slides along the cone's edge to where the push is normal
        // to it; some damping lets it settle there. The twist stays locked all the way.
        float worstTwist = 0.0f;
        for (int i = 0; i < 400; ++i)
        {
            Push(PxVec3(), c.torque, 1);
            worstTwist = std::max(worstTwist, std::fabs(d6->getTwist()));
        }
        EXPECT_LT(worstTwist, 0.5f * kDegree);
        const float y = d6->getSwingYAngle(), z = d6->getSwingZAngle();
        const float ellipse = std::pow(std::tan(y / 4.0f) / std::tan(30.0f * kDegree / 4.0f), 2.0f) +
                              std::pow(std::tan(z / 4.0f) / std::tan(60.0f * kDegree / 4.0f), 2.0f);
        EXPECT_NEAR(ellipse, 1.0f, 0.03f);
        if (c.swingY != 0.0f || c.swingZ != 0.0f)
        {
            EXPECT_NEAR(y / kDegree, c.swingY, 1.0f);
            EXPECT_NEAR(z / kDegree, c.swingZ, 1.0f);
        }
        else
        {
            EXPECT_GT(y, 5.0f * kDegree);
            EXPECT_GT(z, 5.0f * kDegree);
        }
        EXPECT_LT(Length(box->getGlobalPose().p), 0.005f);
    }
}

// The limited linear axes share one extent: a box pushed along x, or between x and y, stops at
// the extent's distance (a circle, not a square), z stays locked; a soft extent rests where its
// spring carries the push.
TEST_F(SixAxisKitTest, TheLinearExtentIsOneDistanceAndASoftExtentGivesLikeASpring)
{
    struct Case
    {
        const char* what;
        PxVec3 force;
        float stiffness;
        float distance;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"along x", PxVec3(5.0f, 0.0f, 0.0f), 0.0f, 0.5f},
        {"along -y", PxVec3(0.0f, -5.0f, 0.0f), 0.0f, 0.5f},
        {"between x and y", PxVec3(5.0f * s, 5.0f * s, 0.0f), 0.0f, 0.5f},
        {"soft, along x", PxVec3(10.0f, 0.0f, 0.0f), 100.0f, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        box->setGlobalPose(PxTransform());
        box->setLinearVelocity(PxVec3());
        Motions(PxD6Motion::eLOCKED, PxD6Motion::eLOCKED, PxD6Motion::eLOCKED);
        d6->setMotion(PxD6Axis::eX, PxD6Motion::eLIMITED);
        d6->setMotion(PxD6Axis::eY, PxD6Motion::eLIMITED);
        PxJointLinearLimit extent(0.5f, 0.01f);
        extent.stiffness = c.stiffness;
        extent.damping = c.stiffness > 0.0f ? 20.0f : 0.0f;
        d6->setLinearLimit(extent);
        Push(c.force, PxVec3(), 200);
        const PxVec3 at = box->getGlobalPose().p;
        EXPECT_NEAR(std::sqrt(at.x * at.x + at.y * at.y), c.distance, 0.01f);
        EXPECT_NEAR(at.z, 0.0f, 1e-3f);
        // Pushed straight, it stays on its line.
        if (c.force.y == 0.0f)
        {
            EXPECT_NEAR(at.y, 0.0f, 1e-3f);
        }
        EXPECT_LT(AngleBetween(box->getGlobalPose().q, PxQuat()), 0.5f);
    }
}

// The slerp drive turns the box along the shortest arc to its target: the turn so far is about
// the target's own axis at every step, and it settles on the target.
TEST_F(SixAxisKitTest, TheSlerpDriveTurnsAlongTheShortestArcToItsTarget)
{
    Motions(PxD6Motion::eLOCKED, PxD6Motion::eFREE, PxD6Motion::eFREE);
    const PxVec3 axis(1.0f, 1.0f, 0.5f);
    const PxQuat target = Turn(axis, 100.0f);
    d6->setDrivePosition(PxTransform(PxVec3(), target));
    d6->setDrive(PxD6Drive::eSLERP, PxD6JointDrive(40.0f, 4.0f, 1e30f));
    // Twist and swing drives would act only without the slerp drive.
    d6->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(1000.0f, 0.0f, 1e30f));
    float worstAxis = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
        Step(1);
        const PxQuat q = box->getGlobalPose().q;
        const PxVec3 v(q.x, q.y, q.z);
        if (Length(v) > 0.05f)
        {
            const float cosine = std::fabs(v.x * axis.x + v.y * axis.y + v.z * axis.z) / (Length(v) * Length(axis));
            worstAxis = std::max(worstAxis, std::acos(std::min(cosine, 1.0f)) / kDegree);
        }
    }
    EXPECT_LT(worstAxis, 1.0f);
    EXPECT_LT(AngleBetween(box->getGlobalPose().q, target), 0.5f);
}

// Drive velocities: a damping-only drive brings the box to its target speed, linear along x and
// turning about x, each in the frame of actor 0.
TEST_F(SixAxisKitTest, DriveVelocitiesAreReachedByDampingDrives)
{
    Motions(PxD6Motion::eLOCKED, PxD6Motion::eFREE, PxD6Motion::eLOCKED);
    d6->setMotion(PxD6Axis::eX, PxD6Motion::eFREE);
    d6->setDrive(PxD6Drive::eX, PxD6JointDrive(0.0f, 50.0f, 1e30f));
    d6->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(0.0f, 5.0f, 1e30f));
    d6->setDriveVelocity(PxVec3(1.5f, 0.0f, 0.0f), PxVec3(2.0f, 0.0f, 0.0f));
    Step(100);
    EXPECT_NEAR(box->getLinearVelocity().x, 1.5f, 0.02f);
    EXPECT_NEAR(box->getAngularVelocity().x, 2.0f, 0.03f);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.0f, 1e-3f);
    // A force limit caps the drive: 1 N on a 1 kg box gains 1 m/s a second, not the target at once.
    d6->setDrive(PxD6Drive::eX, PxD6JointDrive(0.0f, 50.0f, 1.0f));
    d6->setDriveVelocity(PxVec3(-1.5f, 0.0f, 0.0f), PxVec3(2.0f, 0.0f, 0.0f));
    Step(25);
    EXPECT_NEAR(box->getLinearVelocity().x, 1.0f, 0.03f);
}
} // namespace JointKitTests

namespace JointKitTests
{
// The chain of the joints benchmark: 200 links of 16 g on six-axis joints (linear axes locked,
// turns free), dropped from the horizontal and swinging for 10 s. Ten solver iterations cannot
// hold a chain this long, so it stretches (Bullet's own generic six-axis constraint takes this
// chain to about 470 m from its anchor in the same time), but it must not blow up: a locked
// axis's row that pushed body 0 at body 1's point turned each link faster the wider its gap grew,
// until links flew off at thousands of metres a second.
class SixAxisChainTest : public JointKitTest
{
protected:
    static constexpr int kLinks = 200;
    static constexpr float kLink = 0.5f;

    // Links 0.2 × 0.4 × 0.2 m, their joints 0.25 m either side along x, laid out along +x from
    // the anchor at the world origin.
    void MakeChain(PxU32 iterations = 10)
    {
        PxRigidDynamic* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            // Ten solver passes, as Bullet's own constraint chain takes by default.
            previous = AddChainLink(previous, PxVec3(kLink * (static_cast<float>(i) + 0.5f), 0.0f, 0.0f),
                                    PxVec3(0.5f * kLink, 0.0f, 0.0f), 0.016f, iterations - 1, joints);
            links.push_back(previous);
        }
    }
    void TearDown() override
    {
        for (PxJoint* joint : joints)
            joint->release();
        JointKitTest::TearDown();
    }

    std::vector<PxRigidDynamic*> links;
    std::vector<PxJoint*> joints;
};

TEST_F(SixAxisChainTest, ALongSwingingChainStretchesButDoesNotBlowUp)
{
    MakeChain();
    const float reach = kLinks * kLink;
    // Ten times the speed of a fall from the anchor to the chain's reach (the blown-up chain
    // passed 1,600 m/s here; Bullet's own constraint stays below 150 m/s).
    const float fastest = 10.0f * std::sqrt(2.0f * 9.81f * reach);
    float farthest = 0.0f, quickest = 0.0f;
    for (int step = 0; step < 500; ++step)
    {
        Step(1);
        for (PxRigidDynamic* link : links)
        {
            const float at = Length(link->getGlobalPose().p), speed = Length(link->getLinearVelocity());
            ASSERT_TRUE(std::isfinite(at) && std::isfinite(speed)) << "step " << step;
            farthest = std::max(farthest, at);
            quickest = std::max(quickest, speed);
        }
    }
    EXPECT_LT(farthest, 10.0f * reach);
    EXPECT_LT(quickest, fastest);
}
} // namespace JointKitTests

namespace JointKitTests
{
// A chain of light links hanging straight down from a fixed point with a heavy weight at its end,
// each link on a ball joint (six-axis, linear axes locked, turns free). An iterative solver lets
// such a chain stretch; more solver passes hold it closer to its length.
class HangingChainTest : public JointKitTest
{
protected:
    static constexpr int kLinks = 20;
    static constexpr float kLink = 0.5f;

    // The chain's stretch after two seconds at rest: how far the weight hangs past the chain's
    // length, over that length. iterations[i] is link i's (position) iteration count.
    float Stretch(const std::vector<PxU32>& iterations)
    {
        std::vector<PxRigidDynamic*> links;
        std::vector<PxJoint*> joints;
        PxRigidDynamic* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            const bool weight = i == kLinks - 1;
            previous = AddChainLink(previous, PxVec3(0.0f, -kLink * (static_cast<float>(i) + 0.5f), 0.0f),
                                    PxVec3(0.0f, -0.5f * kLink, 0.0f), weight ? 10.0f : 0.1f,
                                    iterations[static_cast<size_t>(i)], joints);
            links.push_back(previous);
        }
        Step(100);
        const float length = kLinks * kLink;
        // The weight's far end: its joint point is half a link above its centre.
        const float stretch = (-links.back()->getGlobalPose().p.y + 0.5f * kLink - length) / length;
        for (PxJoint* joint : joints)
            joint->release();
        for (PxRigidDynamic* link : links)
            link->release();
        return stretch;
    }
};

// The solver takes each body's own iteration count, and a chain solved together takes the most
// any of its links asks for.
TEST_F(HangingChainTest, MoreSolverIterationsHoldTheChainCloserToItsLength)
{
    const float many = Stretch(std::vector<PxU32>(kLinks, 40));
    const float few = Stretch(std::vector<PxU32>(kLinks, 4)); // the kit's default
    EXPECT_LT(many, 0.10f);
    EXPECT_GT(few, 0.50f);
    std::vector<PxU32> oneLink(kLinks, 4);
    oneLink[3] = 40;
    EXPECT_EQ(Stretch(oneLink), many);
}
} // namespace JointKitTests

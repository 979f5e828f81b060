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
} // namespace JointKitTests

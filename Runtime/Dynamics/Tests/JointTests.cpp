// The 3D joints: the value records and their clamps, the joint base's frames, actors and kit
// state, the hinge, fixed and spring joints' kit writes, and their behaviour stepped in Bullet.
#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/JointValues.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace JointTests
{
using namespace PhysicsTesting;
using namespace physx;

// Turns degrees into radians for expected values that are compared with a tolerance. The exact
// comparisons go through JointRadians instead, because a different order of float operations can
// change the last bit.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
// Slightly below the largest float, so comparing with it tells a value that was clamped from an
// infinity or a maximum that passed through untouched.
constexpr float kB = 3.4028232e38f;

// Filled by the static message handler and read by the tests. It outlives each fixture, so SetUp
// empties it, or breaks heard in an earlier test would be counted again.
std::vector<std::string> s_Breaks;

// Class 326: records the joint breaks its object hears.
class JointBreakListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(JointBreakListener, Orvane::Component, 326, "JointBreakListener")
public:
    JointBreakListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    // The receiver arrives untyped, so the cast relies on this handler being registered for this
    // class only. Each break adds one entry of the form "load 19.620000": the object's name, one
    // space, then the float the message carries. The break test cuts the string at that space by
    // position, so the format must stay.
    static void OnBreak(void* receiver, int, MessageData& data)
    {
        auto& self = *static_cast<JointBreakListener*>(receiver);
        s_Breaks.push_back(std::string(self.GetGameObject().GetName()) + " " + std::to_string(data.GetFloat()));
    }
    static void InitializeClass()
    {
        // The handler is registered with a float parameter, which is what lets OnBreak read the
        // data with GetFloat.
        Orvane::GameObject::RegisterMessageHandler(kClassID, kJointBreak, &OnBreak, MessageIdentifier::kFloat);
    }
};
ORVANE_IMPLEMENT_OBJECT(JointBreakListener, false)

// Class 325: a character joint as the first layout stored it, each limit with its spring.
class OldCharacterJoint : public Joint
{
    // Derives from Joint rather than from CharacterJoint, so the base part of the stored bytes
    // comes from the real joint base while the limits keep their own layout.
    ORVANE_DECLARE_OBJECT(OldCharacterJoint, Joint, 325, "OldCharacterJoint")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    OldCharacterJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}
    // Left empty, so this class makes no kit joint. It exists to be written out and to describe
    // its layout.
    void Create() override {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the transfers below is the byte layout. The base comes first, and the axis
        // fields from JointTransferPre precede the swing axis, so moving a line changes what the
        // old form means.
        Super::Transfer(transfer);
        // This number ends up as the root node's version in the type tree. CharacterJoint's reader
        // has nothing else to tell these bytes from its present layout, so the test asserts it
        // before reading.
        transfer.SetVersion(1);
        JointTransferPre(transfer, true);
        transfer.Transfer(swingAxis, "m_SwingAxis");
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
        transfer.Transfer(projection, "m_EnableProjection");
        // The bool above takes one byte. Without the alignment the two floats that follow would
        // start at an odd offset.
        transfer.Align();
        transfer.Transfer(distance, "m_ProjectionDistance");
        transfer.Transfer(angle, "m_ProjectionAngle");
        JointTransferPost(transfer);
    }
    Vector3f swingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    // The four numbers are limit, bounciness, spring and damper. The larger spring is on the high
    // end (80 against 50) and the larger damper on the low end (2 against 1), so a conversion that
    // copied one end whole would be noticed.
    SoftJointLimit_Orvane4 low{-30.0f, 0.25f, 50.0f, 2.0f}, high{60.0f, 0.0f, 80.0f, 1.0f};
    SoftJointLimit_Orvane4 swing1{20.0f, 0.0f, 5.0f, 0.5f}, swing2{25.0f, 0.0f, 5.0f, 0.75f};
    bool projection = true;
    float distance = 0.5f, angle = 90.0f;
};
ORVANE_IMPLEMENT_OBJECT(OldCharacterJoint, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(OldCharacterJoint)

void RegisterJointTestClasses()
{
    // Has no class initialiser to run, unlike the listener below, whose message handler is
    // registered in that step.
    RegisterInitializeClassCallback(OldCharacterJoint::kClassID, &OldCharacterJoint::RegisterClass, nullptr, nullptr,
                                    nullptr);
    RegisterInitializeClassCallback(JointBreakListener::kClassID, &JointBreakListener::RegisterClass,
                                    &JointBreakListener::InitializeClass, nullptr, nullptr);
}

// ---- Records ----

TEST(JointValuesTest, ClampsKeepRecordsInRange)
{
    JointLimits limits;
    // The ends are given the wrong way round and come back swapped as -30 and 30. Clamping one end
    // to the other would have lost the range.
    limits.min = 30.0f;
    limits.max = -30.0f;
    limits.bounciness = -1.0f;
    limits = EnforceJointLimitsConsistency(limits);
    EXPECT_EQ(limits.min, -30.0f);
    EXPECT_EQ(limits.max, 30.0f);
    EXPECT_EQ(limits.bounciness, 0.0f);

    // One input with the limit expected from the swing clamp, in degrees, and from the linear
    // clamp, in units of length.
    struct LockableCase
    {
        float in, swing, linear;
    };
    // Zero is kept, because a zero limit means a locked axis. Other values under the minimum,
    // negative ones included, are raised to it: -5 and 0.0005 both become 3 for a swing and 0.001
    // for a length. Only the swing has an upper bound, so 200 becomes 177 there and stays 200 as a
    // length.
    for (const LockableCase& c : {LockableCase{-5.0f, 3.0f, 0.001f}, LockableCase{0.0f, 0.0f, 0.0f},
                                  LockableCase{200.0f, 177.0f, 200.0f}, LockableCase{0.0005f, 3.0f, 0.001f}})
    {
        SoftJointLimit limit;
        limit.limit = c.in;
        EXPECT_EQ(EnforceSwingLimitConsistency(limit).limit, c.swing) << c.in;
        EXPECT_EQ(EnforceLinearLimitConsistency(limit).limit, c.linear) << c.in;
    }
    SoftJointLimit bouncy;
    // Bounciness is held to at most 1 and the contact distance to at least 0. Each is checked
    // through a different clamp function.
    bouncy.bounciness = 2.0f;
    bouncy.contactDistance = -1.0f;
    EXPECT_EQ(EnforceSwingLimitConsistency(bouncy).bounciness, 1.0f);
    EXPECT_EQ(EnforceLinearLimitConsistency(bouncy).contactDistance, 0.0f);

    SoftJointLimit low, high;
    // With the low end at 50 above the high end at 20, the low end gives way and both become 20.
    // They are not swapped, unlike the hinge limits above. Ends out of range are clamped
    // separately to -177 and 177.
    low.limit = 50.0f;
    high.limit = 20.0f;
    EnforceTwistLimitConsistency(low, high);
    EXPECT_EQ(low.limit, 20.0f);
    EXPECT_EQ(high.limit, 20.0f);
    low.limit = -500.0f;
    high.limit = 500.0f;
    EnforceTwistLimitConsistency(low, high);
    EXPECT_EQ(low.limit, -177.0f);
    EXPECT_EQ(high.limit, 177.0f);

    JointMotor motor;
    motor.force = -1.0f;
    // An infinite velocity becomes the largest value allowed and keeps its sign, while a negative
    // force becomes 0.
    motor.targetVelocity = std::numeric_limits<float>::infinity();
    motor = EnforceJointMotorConsistency(motor);
    EXPECT_EQ(motor.force, 0.0f);
    EXPECT_EQ(motor.targetVelocity, kB);
    JointSpring spring;
    // The target is clamped, not wrapped: 270 becomes 180 and not -90. A NaN spring becomes 0,
    // which a plain min and max might let through, since comparisons with NaN are false.
    spring.targetPosition = 270.0f;
    spring.spring = std::nanf("");
    spring = EnforceJointSpringConsistency(spring);
    EXPECT_EQ(spring.targetPosition, 180.0f);
    EXPECT_EQ(spring.spring, 0.0f);
    JointDrive drive;
    EXPECT_EQ(EnforceJointDriveConsistency(drive).maximumForce, kB);
}

TEST(JointValuesTest, AnglesAndContactDistances)
{
    // Degrees / 360, doubled, times π in floats: 90° is exactly the float π / 2.
    EXPECT_EQ(JointRadians(90.0f), std::numbers::pi_v<float> / 2.0f);
    // Written as the same sum and product that the function is expected to use, so the floats
    // match exactly. Multiplying 30 by π / 180 could differ in the last bit.
    EXPECT_EQ(JointRadians(-30.0f), -(30.0f / 360.0f + 30.0f / 360.0f) * std::numbers::pi_v<float>);
    // The limit's own contact distance, the fallback for a zero one, the bounciness, and the
    // distance that should reach the kit.
    struct Case
    {
        float start, fallback, restitution, written;
    };
    // A distance that is set is used as it is (0.5). A zero takes the fallback but not less than
    // 0.2, so 0.1 becomes 0.2 while 0.3 stays. A limit that bounces gets 1e-5 in place of the
    // fallback.
    for (const Case& c : {Case{0.0f, 0.1f, 0.0f, 0.2f}, Case{0.5f, 0.1f, 0.0f, 0.5f}, Case{0.0f, 0.1f, 0.5f, 1e-5f},
                          Case{0.0f, 0.3f, 0.0f, 0.3f}})
        EXPECT_EQ(AngularContactDistance(c.start, c.fallback, c.restitution), c.written);
    // The fallback is 0.49 of the range's width, capped at 0.1. From -0.1 to 0.1 the width is 0.2
    // and gives 0.098; from -1 to 1 it would be 0.98, so the cap applies. Staying under half the
    // width keeps the contact zones of the two ends from meeting.
    EXPECT_EQ(PairContactFallback(-0.1f, 0.1f), 0.49f * 0.2f);
    EXPECT_EQ(PairContactFallback(-1.0f, 1.0f), 0.1f);
    // The narrower half of the cone decides: 0.49 of 0.1 is 0.049, while the wide half alone would
    // have reached the cap of 0.1.
    EXPECT_EQ(ConeContactFallback(0.1f, 1.0f), 0.49f * 0.1f);
    SoftJointLimit linear;
    EXPECT_EQ(LinearContactDistance(linear), 0.2f);
    linear.contactDistance = 0.7f;
    EXPECT_EQ(LinearContactDistance(linear), 0.7f);
    // Bouncing wins even over a distance that was set: the 0.7 from above is still stored, yet
    // 1e-5 comes out.
    linear.bounciness = 0.1f;
    EXPECT_EQ(LinearContactDistance(linear), 1e-5f);
}

// ---- Components ----

class JointTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // Set before the base's SetUp, so that the callback is already in place when the base sets
        // up its classes.
        s_ExtraPhysicsTestClasses = &RegisterJointTestClasses;
        PhysicsTest::SetUp();
        s_Breaks.clear();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        // Cleared after the base's TearDown, because the pointer is global and would otherwise
        // carry these classes over into fixtures that know nothing of them.
        s_ExtraPhysicsTestClasses = nullptr;
    }
    // Adds the component through its class name, as AddComponents expects, with a null pointer
    // ending the list, then fetches it back by type. The tests put at most one joint of a type on
    // a body, so the type is enough to find it.
    template<class T>
    static T& AddJoint(Rigidbody& body)
    {
        AddComponents(body.GetGameObject(), T::GetClassStringStatic(), nullptr);
        return ObjectModelTesting::Get<T>(body.GetGameObject());
    }
    // The last line of the kit's log starting with the text.
    std::string LastCall(const std::string& prefix) const
    {
        // Searched from the end, so calls made while the joint was created do not hide the latest
        // one. Calling rfind with position 0 tests only the start of the line.
        const auto& lines = callLog->Lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return *it;
        // With no such call the result is empty, so the caller's comparison fails with a readable
        // message.
        return {};
    }
    // Steps the fixed steps of `seconds` of game time.
    void Run(float seconds)
    {
        // The clock is a member and runs on from call to call, so several runs in one test follow
        // each other without a gap.
        const double start = now;
        // The small slack absorbs rounding in the repeated sum of 0.02. Without it, a sum that
        // lands just short of the end would cost one extra frame. Run(0.02f) makes exactly one
        // step, which the break test depends on.
        while (now < start + seconds - 1e-6)
        {
            now += 0.02;
            Frame(now);
        }
    }
    // Compares positions per axis and rotations by the dot product of their quaternions. That
    // product is the cosine of half the angle between them, so the default tolerance of 1e-4
    // admits about 1.6 degrees of rotation and is much looser there than for positions.
    static void ExpectPose(const PxTransform& actual, const PxTransform& expected, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.p.x, expected.p.x, tolerance);
        EXPECT_NEAR(actual.p.y, expected.p.y, tolerance);
        EXPECT_NEAR(actual.p.z, expected.p.z, tolerance);
        // q and −q are the same rotation.
        const float dot = actual.q.x * expected.q.x + actual.q.y * expected.q.y + actual.q.z * expected.q.z +
                          actual.q.w * expected.q.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, tolerance);
    }
    double now = 100.0;
};

// The component keeps infinity for "does not break", while the kit is given the largest finite
// float. Force and torque travel in the same call, so changing either must write both.
TEST_F(JointTest, DefaultBreakLimitsReachTheKitAsTheLargestFloatInOneCall)
{
    Rigidbody& body = AddBox("door", Vector3f(0.0f, 1.0f, 0.0f));
    // Emptied before the joint is added, so the count below covers only what its creation wrote.
    callLog->Clear();
    HingeJoint& hinge = AddJoint<HingeJoint>(body);
    EXPECT_EQ(hinge.GetBreakForce(), std::numeric_limits<float>::infinity());
    EXPECT_GE(callLog->Count("PxJoint::setBreakForce"), 1);
    EXPECT_EQ(LastCall("PxJoint::setBreakForce"), "PxJoint::setBreakForce 3.40282347e+38 3.40282347e+38");
    hinge.SetBreakTorque(12.5f);
    // Setting the torque alone repeats the force limit unchanged, still as the largest float.
    EXPECT_EQ(LastCall("PxJoint::setBreakForce"), "PxJoint::setBreakForce 3.40282347e+38 12.5");
    ASSERT_NE(hinge.GetPxJoint(), nullptr);
    // The kit joint points back at its component, which is how a kit joint can be traced to the
    // object that owns it.
    EXPECT_EQ(hinge.GetPxJoint()->userData, &hinge);
}

TEST_F(JointTest, AutoConfiguredConnectedAnchorWithAndWithoutABody)
{
    Rigidbody& own = AddBox("own", Vector3f(1.0f, 2.0f, 3.0f));
    FixedJoint& world = AddJoint<FixedJoint>(own);
    // The body is at (1, 2, 3), so an anchor of (0.5, 0, 0) lies at (1.5, 2, 3) in the world. The
    // getter and frame 1 of the kit joint must agree on that.
    world.SetAnchor(Vector3f(0.5f, 0.0f, 0.0f));
    // Without a connected body the connected anchor is the anchor's world place.
    EXPECT_TRUE(CompareApproximately(world.GetConnectedAnchor(), Vector3f(1.5f, 2.0f, 3.0f)));
    ExpectPose(world.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR1), PxTransform(PxVec3(1.5f, 2.0f, 3.0f)));

    Rigidbody& other = AddBox("other", Vector3f(-1.0f, 2.0f, 3.0f));
    HingeJoint& hinge = AddJoint<HingeJoint>(own);
    // The anchor's world place is (1, 2, 3) + (0, 1, 0) = (1, 3, 3). Seen from the other body at
    // (-1, 2, 3), that is (2, 1, 0).
    hinge.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    hinge.SetConnectedBody(&other);
    EXPECT_TRUE(CompareApproximately(hinge.GetConnectedAnchor(), Vector3f(2.0f, 1.0f, 0.0f)));
    // Off: the stored connected anchor is taken as it is, in the world without a body.
    hinge.SetConnectedBody(nullptr);
    hinge.SetAutoConfigureConnectedAnchor(false);
    hinge.SetConnectedAnchor(Vector3f(7.0f, 8.0f, 9.0f));
    // (7, 8, 9) has nothing to do with where the body's anchor is, so finding it in frame 1 shows
    // that no automatic value replaced it.
    EXPECT_EQ(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR1).p, PxVec3(7.0f, 8.0f, 9.0f));
}

// A refused connection must leave the previous one in place, both in the component and in the kit
// joint's actors.
TEST_F(JointTest, ConnectedBodyRules)
{
    Rigidbody& own = AddBox("own", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& other = AddBox("other", Vector3f(2.0f, 0.0f, 0.0f));
    HingeJoint& hinge = AddJoint<HingeJoint>(own);
    hinge.SetConnectedBody(&other);
    {
        CapturedLog log;
        hinge.SetConnectedBody(&own);
        EXPECT_EQ(log.Count("It is illegal for a joint to connect a rigid body to itself."), 1) << log.Text();
        // The second attempt counts too: the refusal is logged each time and not just once per
        // joint.
        hinge.SetConnectedBody(&own);
        EXPECT_EQ(log.Count("It is illegal for a joint to connect a rigid body to itself."), 2);
    }
    EXPECT_EQ(hinge.GetConnectedBody(), PPtr<Rigidbody>(&other));
    PxRigidActor* actors[2];
    // Slot 0 holds the joint's own body and slot 1 the connected one. PhysX reports the world as a
    // null actor.
    hinge.GetPxJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], own.GetActor());
    EXPECT_EQ(actors[1], other.GetActor());
    // An inactive connected body is the world until the joint is created again.
    other.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    hinge.Create();
    hinge.GetPxJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[1], nullptr);
}

TEST_F(JointTest, ReenablingRecomputesBothFrames)
{
    Rigidbody& own = AddBox("own", Vector3f(0.0f, 1.0f, 0.0f));
    HingeJoint& hinge = AddJoint<HingeJoint>(own);
    hinge.SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
    // Going inactive releases the kit joint and marks the axes dirty. That mark makes activation
    // compute the frames afresh instead of reusing the old ones.
    own.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(hinge.GetPxJoint(), nullptr);
    EXPECT_TRUE(hinge.GetAxesDirty());
    // Moved while no kit joint exists. If frame 1 kept its old world place (0, 1.5, 0), the joint
    // would drag the body back on activation. It must become (3, 1, 0) + (0, 0.5, 0) = (3, 1.5,
    // 0), while frame 0 stays at the local anchor.
    TransformOf(own).SetPosition(Vector3f(3.0f, 1.0f, 0.0f));
    callLog->Clear();
    own.GetGameObject().Activate();
    ASSERT_NE(hinge.GetPxJoint(), nullptr);
    EXPECT_FALSE(hinge.GetAxesDirty());
    EXPECT_EQ(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR1).p, PxVec3(3.0f, 1.5f, 0.0f));
    EXPECT_EQ(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR0).p, PxVec3(0.0f, 0.5f, 0.0f));
}

TEST_F(JointTest, PreprocessingFlagAndThreshold)
{
    Rigidbody& own = AddBox("own", Vector3f());
    FixedJoint& fixed = AddJoint<FixedJoint>(own);
    // The reference is held across all the setters below, so the test also relies on them changing
    // the constraint in place and not making the kit joint again.
    const PxConstraint& constraint = *fixed.GetPxJoint()->getConstraint();
    EXPECT_EQ(constraint.getFlags() & PxConstraintFlag::eDISABLE_PREPROCESSING, 0);
    fixed.SetEnablePreprocessing(false);
    EXPECT_NE(constraint.getFlags() & PxConstraintFlag::eDISABLE_PREPROCESSING, 0);
    // The response threshold goes with the flag: 1e-8 while preprocessing is off and back to 0
    // when it is on again.
    EXPECT_EQ(constraint.getMinResponseThreshold(), 1e-8f);
    fixed.SetEnablePreprocessing(true);
    EXPECT_EQ(constraint.getFlags() & PxConstraintFlag::eDISABLE_PREPROCESSING, 0);
    EXPECT_EQ(constraint.getMinResponseThreshold(), 0.0f);
    fixed.SetEnableCollision(true);
    EXPECT_NE(constraint.getFlags() & PxConstraintFlag::eCOLLISION_ENABLED, 0);
}

TEST_F(JointTest, FramesOfARotatedTranslatedScaledParent)
{
    Transform& parent = ObjectModelTesting::MakeTransform("parent");
    parent.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    parent.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), std::numbers::pi_v<float> / 2.0f));
    parent.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Rigidbody& own = AddBox("own", Vector3f(1.0f, 2.0f, 3.0f), 0, &parent);
    HingeJoint& hinge = AddJoint<HingeJoint>(own);
    hinge.SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    hinge.SetAnchor(Vector3f(1.0f, 0.0f, 0.0f));
    // By hand: the body sits at the parent's origin, turned a quarter about y and scaled by 2.
    // The anchor (1, 0, 0) is 2 along the turned x, the world's −z: (1, 2, 1). Frame 0 carries
    // it unscaled in the body's axes: (2, 0, 0). The axis z turns to the world's x; the normal
    // z × (1, 0, 0) = y stays y; frame 0's columns are the local z, y and z × y = −x.
    // The anchor's setter places the frames only; both parts are computed anew here.
    hinge.SetupAxes(3);
    // The sine and cosine of 45 degrees, half of a quarter turn. The quaternion (0, -s, 0, s)
    // turns by -90 degrees about y, which takes x to z and z to -x, as the columns above require.
    const float s = std::sqrt(0.5f);
    const PxTransform expected0(PxVec3(2.0f, 0.0f, 0.0f), PxQuat(0.0f, -s, 0.0f, s));
    ExpectPose(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR0), expected0);
    // Frame 1 is in the world: at (1, 2, 1), columns x, y and x × y = z: the identity.
    ExpectPose(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR1), PxTransform(PxVec3(1.0f, 2.0f, 1.0f)));
}

TEST_F(JointTest, AJointWithoutItsBodyMakesNoKitJoint)
{
    Rigidbody& own = AddBox("own", Vector3f());
    FixedJoint& fixed = AddJoint<FixedJoint>(own);
    // Deactivated first, so the body goes away while the joint holds no kit joint, and the
    // activation below is the first attempt to make one without a body.
    fixed.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    DestroyObjectHighLevel(&own, true);
    CapturedLog log;
    fixed.GetGameObject().Activate();
    // Creation gives up with a message and leaves the pointer null, so code that reads GetPxJoint
    // has to allow for null.
    EXPECT_EQ(fixed.GetPxJoint(), nullptr);
    EXPECT_TRUE(log.Contains("A Joint requires a Rigidbody on the same game object.")) << log.Text();
    // Going inactive must also work when there is no kit joint to release.
    fixed.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
}

TEST_F(JointTest, HingeKitWrites)
{
    Rigidbody& own = AddBox("own", Vector3f(0.0f, 1.0f, 0.0f));
    HingeJoint& hinge = AddJoint<HingeJoint>(own);
    EXPECT_EQ(hinge.GetAngle(), 0.0f);
    EXPECT_EQ(hinge.GetPxJoint()->getType(), PxJointType::eREVOLUTE);

    // The limits as a script sets them, in degrees, and what the kit joint should then hold, in
    // radians.
    struct LimitCase
    {
        float min, max, bounciness;
        float lower, upper, contact;
    };
    // The kit measures the hinge angle in the opposite direction, so the range is negated and its
    // ends change places: -30 to 60 becomes -60 to 30. The second case is clamped to 177 before
    // that. The third bounces and therefore gets the tiny contact distance.
    const LimitCase cases[] = {
        {-30.0f, 60.0f, 0.0f, -JointRadians(60.0f), JointRadians(30.0f), 0.2f},
        {-200.0f, 200.0f, 0.0f, -JointRadians(177.0f), JointRadians(177.0f), 0.2f},
        {-10.0f, 10.0f, 0.5f, -JointRadians(10.0f), JointRadians(10.0f), 1e-5f},
    };
    for (const LimitCase& c : cases)
    {
        JointLimits limits;
        limits.min = c.min;
        limits.max = c.max;
        limits.bounciness = c.bounciness;
        hinge.SetLimits(limits);
        const auto& kit = static_cast<PxRevoluteJoint*>(hinge.GetPxJoint())->getLimit();
        EXPECT_EQ(kit.lower, c.lower) << c.min;
        EXPECT_EQ(kit.upper, c.upper) << c.max;
        EXPECT_EQ(kit.contactDistance, c.contact) << c.min;
        EXPECT_EQ(kit.restitution, c.bounciness);
    }
    // The limits above reached the kit while limits were off. Switching them on only has to set
    // the flag.
    hinge.SetUseLimits(true);
    EXPECT_NE(static_cast<PxRevoluteJoint*>(hinge.GetPxJoint())->getRevoluteJointFlags() &
                  PxRevoluteJointFlag::eLIMIT_ENABLED,
              0);
    JointMotor motor;
    // The sign is turned as for the limits: 90 degrees a second becomes -π / 2 radians a second.
    // The force limit is a magnitude and keeps its sign.
    motor.targetVelocity = 90.0f;
    motor.force = 5.0f;
    motor.freeSpin = 1;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    const auto* revolute = static_cast<PxRevoluteJoint*>(hinge.GetPxJoint());
    EXPECT_EQ(revolute->getDriveVelocity(), -std::numbers::pi_v<float> / 2.0f);
    EXPECT_EQ(revolute->getDriveForceLimit(), 5.0f);
    // Compared as a whole, so a flag set by mistake fails as well as one that is missing.
    EXPECT_EQ(revolute->getRevoluteJointFlags(), PxRevoluteJointFlag::eLIMIT_ENABLED |
                                                     PxRevoluteJointFlag::eDRIVE_ENABLED |
                                                     PxRevoluteJointFlag::eDRIVE_FREESPIN);
    // Motor and spring together: still revolute; the spring has no effect.
    hinge.SetUseSpring(true);
    EXPECT_EQ(hinge.GetPxJoint()->getType(), PxJointType::eREVOLUTE);
}

// PxRevoluteJoint has no angular spring, so the hinge is built as a six-axis joint when the spring
// is used. The kit joint is replaced in that step, and frames, limits and spring must all carry
// over.
TEST_F(JointTest, HingeSpringSwitchesToSixAxesKeepingTheFrames)
{
    Rigidbody& own = AddBox("own", Vector3f(0.0f, 1.0f, 0.0f));
    HingeJoint& hinge = AddJoint<HingeJoint>(own);
    hinge.SetAnchor(Vector3f(0.5f, 0.0f, 0.0f));
    hinge.SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    // Copied by value, because the joint they come from is replaced below. They are compared
    // exactly: recomputing the frames from the body's present pose could change them.
    const PxTransform f0 = hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR0);
    const PxTransform f1 = hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR1);
    JointLimits limits;
    limits.min = limits.max = 20.0f;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    JointSpring spring;
    spring.spring = 5.0f;
    spring.targetPosition = 30.0f;
    hinge.SetSpring(spring);
    hinge.SetUseSpring(true);
    // Asserted, since the casts to PxD6Joint that follow are valid only for this type.
    ASSERT_EQ(hinge.GetPxJoint()->getType(), PxJointType::eD6);
    EXPECT_EQ(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR0), f0);
    EXPECT_EQ(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR1), f1);
    const auto& d6 = *static_cast<PxD6Joint*>(hinge.GetPxJoint());
    EXPECT_EQ(d6.getMotion(PxD6Axis::eTWIST), PxD6Motion::eLOCKED); // min = max locks
    EXPECT_EQ(d6.getMotion(PxD6Axis::eSWING1), PxD6Motion::eLOCKED);
    EXPECT_EQ(d6.getDrive(PxD6Drive::eTWIST).stiffness, 5.0f);
    // The 30 degree target is negated like the hinge's other angles. A quaternion takes half the
    // angle, so the sine and cosine are those of -15 degrees, about the twist axis x.
    const float half = -JointRadians(30.0f) / 2.0f;
    EXPECT_EQ(d6.getDrivePosition().q, PxQuat(std::sin(half), 0.0f, 0.0f, std::cos(half)));
    // Spring off with the motor off keeps the six axes, the drive zeroed.
    hinge.SetUseSpring(false);
    EXPECT_EQ(hinge.GetPxJoint()->getType(), PxJointType::eD6);
    // Cast afresh from the component and not read through the earlier reference, which would
    // dangle if the setter had made the joint again.
    EXPECT_EQ(static_cast<PxD6Joint*>(hinge.GetPxJoint())->getDrive(PxD6Drive::eTWIST).stiffness, 0.0f);
    // The motor needs the revolute joint's drive, so the hinge changes back, again with frame 0
    // untouched.
    hinge.SetUseMotor(true);
    EXPECT_EQ(hinge.GetPxJoint()->getType(), PxJointType::eREVOLUTE);
    EXPECT_EQ(hinge.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR0), f0);
}

// Each refused value logs one message and leaves the stored value as it was. Refusing differs from
// the clamps on records, which replace a bad number.
TEST_F(JointTest, HingeRefusesNonFiniteScriptValues)
{
    Rigidbody& own = AddBox("own", Vector3f());
    HingeJoint& hinge = AddJoint<HingeJoint>(own);
    CapturedLog log;
    JointMotor motor;
    motor.targetVelocity = std::nanf("");
    hinge.SetMotor(motor);
    hinge.SetAnchor(Vector3f(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    hinge.SetBreakForce(std::nanf(""));
    EXPECT_EQ(log.Count("must be finite"), 3) << log.Text();
    EXPECT_EQ(hinge.GetMotor().targetVelocity, 0.0f);
    EXPECT_EQ(hinge.GetAnchor(), Vector3f(0.0f, 0.0f, 0.0f));
    // Infinity is valid here, though not for the anchor, because it is the value for a joint that
    // does not break. Only NaN was refused above.
    hinge.SetBreakForce(std::numeric_limits<float>::infinity());
    EXPECT_EQ(LastCall("PxJoint::setBreakForce"), "PxJoint::setBreakForce 3.40282347e+38 3.40282347e+38");
}

TEST_F(JointTest, SpringJointKitWrites)
{
    Rigidbody& own = AddBox("own", Vector3f());
    SpringJoint& spring = AddJoint<SpringJoint>(own);
    EXPECT_EQ(spring.GetSpring(), 10.0f);
    EXPECT_EQ(spring.GetDamper(), 0.2f);
    EXPECT_EQ(spring.GetTolerance(), 0.025f);
    // One reference serves the whole test, so the setters must write to the existing kit joint.
    const auto& kit = *static_cast<PxDistanceJoint*>(spring.GetPxJoint());
    EXPECT_EQ(kit.getMinDistance(), 0.0f);
    EXPECT_EQ(kit.getMaxDistance(), 0.0f);
    EXPECT_EQ(kit.getDistanceJointFlags(), PxDistanceJointFlag::eMAX_DISTANCE_ENABLED |
                                               PxDistanceJointFlag::eMIN_DISTANCE_ENABLED |
                                               PxDistanceJointFlag::eSPRING_ENABLED);
    spring.SetSpring(-3.0f);
    // A zero tolerance is raised to a tiny positive number, in the component as well as in the
    // kit.
    spring.SetTolerance(0.0f);
    EXPECT_EQ(spring.GetSpring(), 0.0f);
    EXPECT_EQ(kit.getStiffness(), 0.0f);
    EXPECT_EQ(spring.GetTolerance(), 1e-20f);
    EXPECT_EQ(kit.getTolerance(), 1e-20f);
    // The component keeps the distances as the script gave them, even with the minimum 3 above the
    // maximum 2. Only the kit's copy is put in order, so a script can set the two in any order
    // without losing a value.
    spring.SetMinDistance(3.0f);
    spring.SetMaxDistance(2.0f);
    EXPECT_EQ(spring.GetMinDistance(), 3.0f);
    EXPECT_EQ(spring.GetMaxDistance(), 2.0f);
    EXPECT_EQ(kit.getMinDistance(), 2.0f);
    EXPECT_EQ(kit.getMaxDistance(), 3.0f);
}

TEST_F(JointTest, CharacterJointKitWrites)
{
    Rigidbody& own = AddBox("limb", Vector3f());
    CharacterJoint& joint = AddJoint<CharacterJoint>(own);
    ASSERT_EQ(joint.GetPxJoint()->getType(), PxJointType::eD6);
    const auto& d6 = *static_cast<PxD6Joint*>(joint.GetPxJoint());
    // The twist range goes to the kit with its signs as they are, unlike the hinge, where the
    // range is negated.
    EXPECT_EQ(d6.getTwistLimit().lower, JointRadians(-20.0f));
    EXPECT_EQ(d6.getTwistLimit().upper, JointRadians(70.0f));
    EXPECT_EQ(d6.getTwistLimit().contactDistance, 0.2f);
    EXPECT_EQ(d6.getSwingLimit().yAngle, JointRadians(40.0f));
    EXPECT_EQ(d6.getSwingLimit().zAngle, JointRadians(40.0f));
    for (PxD6Axis::Enum axis : {PxD6Axis::eTWIST, PxD6Axis::eSWING1, PxD6Axis::eSWING2})
        EXPECT_EQ(d6.getMotion(axis), PxD6Motion::eLIMITED);
    for (PxD6Axis::Enum axis : {PxD6Axis::eX, PxD6Axis::eY, PxD6Axis::eZ})
        EXPECT_EQ(d6.getMotion(axis), PxD6Motion::eLOCKED);

    // A limit as constructed is zero, which locks the axis. The cone's half angle is then written
    // as π / 2 and not as 0; with the swing locked, that width does not matter.
    SoftJointLimit locked;
    joint.SetSwing1Limit(locked);
    EXPECT_EQ(d6.getMotion(PxD6Axis::eSWING1), PxD6Motion::eLOCKED);
    EXPECT_EQ(d6.getSwingLimit().yAngle, std::numbers::pi_v<float> / 2.0f);
    // A low end of 80 above the high end of 70 is pulled down to 70. The range is then empty, and
    // the twist is locked instead of limited.
    SoftJointLimit low{80.0f, 0.0f, 0.0f};
    joint.SetLowTwistLimit(low);
    EXPECT_EQ(joint.GetLowTwistLimit().limit, 70.0f);
    EXPECT_EQ(d6.getMotion(PxD6Axis::eTWIST), PxD6Motion::eLOCKED);
    // Opens the range again, from -10 to 70, and the axis goes back to limited. Bounciness set on
    // the low end alone is enough to give the whole twist limit its restitution and the tiny
    // contact distance.
    SoftJointLimit bouncy{-10.0f, 0.3f, 0.0f};
    joint.SetLowTwistLimit(bouncy);
    EXPECT_EQ(d6.getTwistLimit().contactDistance, 1e-5f);
    EXPECT_EQ(d6.getTwistLimit().restitution, 0.3f);
    EXPECT_EQ(d6.getMotion(PxD6Axis::eTWIST), PxD6Motion::eLIMITED);
    SoftJointLimitSpring spring{25.0f, 2.0f};
    joint.SetSwingLimitSpring(spring);
    EXPECT_EQ(d6.getSwingLimit().stiffness, 25.0f);

    joint.SetProjectionDistance(-1.0f);
    EXPECT_EQ(joint.GetProjectionDistance(), 0.0f);
    // Clamped to 180 and not wrapped to -90; in radians that is exactly the float π.
    joint.SetProjectionAngle(270.0f);
    EXPECT_EQ(joint.GetProjectionAngle(), 180.0f);
    EXPECT_EQ(d6.getProjectionAngularTolerance(), std::numbers::pi_v<float>);
    joint.SetEnableProjection(true);
    EXPECT_EQ(d6.getConstraint()->getFlags() & PxConstraintFlag::ePROJECTION, PxConstraintFlag::ePROJECTION);
}

// The bytes come from a different class and are read through that class's type tree, so fields are
// matched by name and the version tells CharacterJoint to convert.
TEST_F(JointTest, CharacterJointReadsItsVersionOneLayout)
{
    auto& old = *ObjectTransferTesting::Produce<OldCharacterJoint>();
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(old);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(old, tree);
    ASSERT_EQ(tree.GetNode(0).m_Version, 1);
    auto& joint = *ObjectTransferTesting::Produce<CharacterJoint>();
    ObjectTransferTesting::SafeReadObject(joint, tree, bytes);
    // Two limits had a spring each, and now they share one. The stiffer spring and the stronger
    // damper are taken separately: 80 from the high end and 2 from the low end.
    EXPECT_EQ(joint.GetTwistLimitSpring().spring, 80.0f);
    EXPECT_EQ(joint.GetTwistLimitSpring().damper, 2.0f);
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -30.0f);
    EXPECT_EQ(joint.GetLowTwistLimit().bounciness, 0.25f);
    EXPECT_EQ(joint.GetHighTwistLimit().limit, 60.0f);
    // The swing pair follows the same rule, with 0.75 as the larger of 0.5 and 0.75.
    EXPECT_EQ(joint.GetSwingLimitSpring().damper, 0.75f);
    EXPECT_EQ(joint.GetSwing2Limit().limit, 25.0f);
    EXPECT_TRUE(joint.GetEnableProjection());
    EXPECT_EQ(joint.GetProjectionAngle(), 90.0f);
}

// Checks the conversion by itself, without reading or writing. Limit and bounciness stay with
// their end, spring and damper become the larger of the two, and the contact distance is 0 because
// the old record has none.
TEST_F(JointTest, CharacterJointVersionOneSpringsBecomeOne)
{
    SoftJointLimit low, high;
    SoftJointLimitSpring spring;
    ConvertOrvane4LimitPair(SoftJointLimit_Orvane4{-30.0f, 0.5f, 50.0f, 3.0f},
                            SoftJointLimit_Orvane4{60.0f, 0.25f, 80.0f, 1.0f}, low, high, spring);
    EXPECT_EQ(spring.spring, 80.0f);
    EXPECT_EQ(spring.damper, 3.0f);
    EXPECT_EQ(low.limit, -30.0f);
    EXPECT_EQ(low.bounciness, 0.5f);
    EXPECT_EQ(high.limit, 60.0f);
    EXPECT_EQ(high.contactDistance, 0.0f);
}

TEST_F(JointTest, CharacterJointSwingStaysInsideItsCone)
{
    // A limb sticking out sideways from its socket falls about the cone's z half.
    Rigidbody& limb = AddBox("limb", Vector3f(1.0f, 2.0f, 0.0f));
    CharacterJoint& joint = AddJoint<CharacterJoint>(limb);
    // Puts the socket at (0, 2, 0), one unit to the side of the limb's centre, so gravity has a
    // lever to swing it with.
    joint.SetAnchor(Vector3f(-1.0f, 0.0f, 0.0f));
    // The anchor's setter places the frames without turning them, so both parts are computed here
    // before the run.
    joint.SetupAxes(3);
    // Starts above any angle the limb will reach, so the first step already replaces it.
    float lowest = 90.0f;
    for (int i = 0; i < 100; ++i)
    {
        Run(0.02f);
        const Vector3f p = TransformOf(limb).GetPosition();
        // The limb's direction seen from the socket, in degrees: 0 while it sticks out sideways
        // and negative as it drops.
        lowest = std::min(lowest, std::atan2(p.y - 2.0f, p.x) / kDegree);
    }
    // Two checks are needed. The lowest angle shows that the limb did not overshoot the 40 degree
    // cone by more than 2 degrees at any step, and the last angle shows that it really fell to the
    // limit and did not hang above it.
    EXPECT_GT(lowest, -40.0f - 2.0f);
    EXPECT_LT(std::atan2(TransformOf(limb).GetPosition().y - 2.0f, TransformOf(limb).GetPosition().x) / kDegree,
              -40.0f + 2.0f);
}

TEST_F(JointTest, ConfigurableJointKitWrites)
{
    Rigidbody& own = AddBox("own", Vector3f());
    Rigidbody& other = AddBox("other", Vector3f(2.0f, 0.0f, 0.0f));
    ConfigurableJoint& joint = AddJoint<ConfigurableJoint>(own);
    const auto* d6 = static_cast<PxD6Joint*>(joint.GetPxJoint());
    // The component numbers its axes as the kit does: 0 to 2 are linear x, y and z, 3 is twist, 4
    // and 5 are the two swings.
    for (int axis = 0; axis < 6; ++axis)
        EXPECT_EQ(d6->getMotion(static_cast<PxD6Axis::Enum>(axis)), PxD6Motion::eFREE);
    EXPECT_EQ(d6->getDrive(PxD6Drive::eX).forceLimit, kMaxFloat);
    EXPECT_EQ(d6->getDrive(PxD6Drive::eTWIST).stiffness, 0.0f);

    joint.SetMotion(0, 1); // linear X limited with a zero limit: locked
    EXPECT_EQ(d6->getMotion(PxD6Axis::eX), PxD6Motion::eLOCKED);
    joint.SetMotion(4, 1); // angular Y limited at 0: swing 1 locked, the cone's y half π/2
    EXPECT_EQ(d6->getMotion(PxD6Axis::eSWING1), PxD6Motion::eLOCKED);
    EXPECT_EQ(d6->getSwingLimit().yAngle, std::numbers::pi_v<float> / 2.0f);
    joint.SetMotion(3, 1);
    SoftJointLimit low{30.0f, 0.0f, 0.0f};
    // With both ends at 30 the range is empty, so the twist locks although its motion is
    // "limited".
    joint.SetHighAngularXLimit(low);
    joint.SetLowAngularXLimit(low);
    EXPECT_EQ(d6->getMotion(PxD6Axis::eTWIST), PxD6Motion::eLOCKED);
    {
        // A motion from a script outside 0–2 is kept, refused by the kit; the axis keeps its own.
        CapturedLog log;
        joint.SetMotion(5, 3);
        EXPECT_EQ(joint.GetMotion(5), 3);
        EXPECT_EQ(d6->getMotion(PxD6Axis::eSWING2), PxD6Motion::eFREE);
    }
    JointDrive slerp;
    slerp.positionSpring = 7.0f;
    joint.SetDrive(5, slerp);
    JointDrive twist;
    twist.positionSpring = 3.0f;
    joint.SetDrive(3, twist);
    // Mode 1 uses the slerp drive, set above while the mode was still 0, so changing the mode must
    // write the drive that was stored.
    joint.SetRotationDriveMode(1);
    EXPECT_EQ(d6->getDrive(PxD6Drive::eSLERP).stiffness, 7.0f);
    EXPECT_EQ(d6->getDrive(PxD6Drive::eTWIST).stiffness, 3.0f); // written while the mode was 0, kept
    // Only mode 1 turns projection on; 2 is stored but leaves the flag off.
    joint.SetProjectionMode(2);
    EXPECT_EQ(d6->getConstraint()->getFlags() & PxConstraintFlag::ePROJECTION, 0);
    joint.SetProjectionMode(1);
    EXPECT_EQ(d6->getConstraint()->getFlags() & PxConstraintFlag::ePROJECTION, PxConstraintFlag::ePROJECTION);
    // A quaternion with a NaN part becomes the identity, in the component and in the kit's drive
    // target.
    joint.SetTargetRotation(Quaternionf(std::nanf(""), 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf::identity);
    EXPECT_EQ(d6->getDrivePosition().q, PxQuat());

    // Swapped bodies: the connected body is actor 0 and the own body's frame sits in slot 1.
    joint.SetConnectedBody(&other);
    joint.SetAnchor(Vector3f(0.25f, 0.0f, 0.0f));
    joint.SetSwapBodies(true);
    // Fetched again, because swapping the bodies changes the actors and the old pointer may not
    // outlive that.
    d6 = static_cast<PxD6Joint*>(joint.GetPxJoint());
    PxRigidActor* actors[2];
    d6->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], other.GetActor());
    EXPECT_EQ(actors[1], own.GetActor());
    const PxTransform ownFrame = d6->getLocalPose(PxJointActorIndex::eACTOR1);
    EXPECT_EQ(ownFrame.p, PxVec3(0.25f, 0.0f, 0.0f));
    // Setting the same value again must not swap the frames back.
    joint.SetSwapBodies(true);
    EXPECT_EQ(d6->getLocalPose(PxJointActorIndex::eACTOR1), ownFrame);
    // With the bodies swapped, the anchor's setter has to write to slot 1. Writing to slot 0 would
    // move the frame on the connected body.
    joint.SetAnchor(Vector3f(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(d6->getLocalPose(PxJointActorIndex::eACTOR1).p, PxVec3(0.5f, 0.0f, 0.0f));
}

TEST_F(JointTest, ConfigurableJointInWorldSpaceKeepsItsAxis)
{
    Rigidbody& own = AddBox("own", Vector3f());
    ConfigurableJoint& joint = AddJoint<ConfigurableJoint>(own);
    joint.SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    // From here on the axis is taken as a world direction. The quarter turn about y below would
    // carry a body axis z to the world's x, so an axis still at z shows that the body's rotation
    // was left out.
    joint.SetConfiguredInWorldSpace(true);
    TransformOf(own).SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), std::numbers::pi_v<float> / 2.0f));
    // The transform was turned directly, without the joint being told, so the frames have to be
    // computed by hand.
    joint.SetupAxes(3);
    Vector3f anchor, axis, normal;
    joint.CalculateGlobalHingeSpace(anchor, axis, normal);
    EXPECT_TRUE(CompareApproximately(axis, Vector3f(0.0f, 0.0f, 1.0f))) << axis.x << " " << axis.z;
    // In frame 1 (the world) the x axis is the world's z.
    const PxQuat q = joint.GetPxJoint()->getLocalPose(PxJointActorIndex::eACTOR1).q;
    const Vector3f x = RotateVectorByQuat(FromPx(q), Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(CompareApproximately(x, Vector3f(0.0f, 0.0f, 1.0f)));
}

// ---- Stored forms ----

TEST_F(JointTest, StoredFormsRoundTripAndReadOldLimits)
{
    auto& hinge = *ObjectTransferTesting::Produce<HingeJoint>();
    JointLimits limits;
    // The values are all set before the object is written, so a field that is skipped in reading
    // should show up as a default.
    limits.min = -10.0f;
    limits.max = 40.0f;
    limits.bounciness = 0.3f;
    limits.bounceMinVelocity = 0.6f;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    hinge.SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    hinge.SetBreakForce(50.0f);
    ObjectTransferTesting::ExpectRoundTripsAllWays<HingeJoint>(
        hinge, [] { return ObjectTransferTesting::Produce<HingeJoint>(); },
        [](HingeJoint& read)
        {
            EXPECT_EQ(read.GetLimits().max, 40.0f);
            EXPECT_TRUE(read.GetUseLimits());
            EXPECT_EQ(read.GetAxis(), Vector3f(0.0f, 1.0f, 0.0f));
            EXPECT_EQ(read.GetBreakForce(), 50.0f);
        });
    // An older layout bounced each end: "minBounce" 0.3, "maxBounce" 0.6, no "bounciness".
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(hinge);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(hinge, tree);
    ObjectTransferTesting::RenameNodes(tree, "bounciness", "minBounce");
    ObjectTransferTesting::RenameNodes(tree, "bounceMinVelocity", "maxBounce");
    auto& old = *ObjectTransferTesting::Produce<HingeJoint>();
    ObjectTransferTesting::SafeReadObject(old, tree, bytes);
    // The larger of the two old bounces is kept. The old form has no "bounceMinVelocity", so that
    // field stays at its default of 0.2 and must not pick up the 0.6.
    EXPECT_EQ(old.GetLimits().bounciness, 0.6f);
    EXPECT_EQ(old.GetLimits().bounceMinVelocity, 0.2f);

    auto& spring = *ObjectTransferTesting::Produce<SpringJoint>();
    spring.Reset();
    TypeTree springTree;
    ObjectTransferTesting::GenerateObjectTree(spring, springTree);
    EXPECT_EQ(springTree.GetNode(0).m_Version, 2);
    // Fields that a joint has no use for are left out of its stored form: the spring joint has no
    // axis and the fixed joint no anchor, though both share the joint base.
    EXPECT_TRUE(ObjectTransferTesting::FindNode(springTree.Root(), "m_Axis").IsNull());
    auto& fixed = *ObjectTransferTesting::Produce<FixedJoint>();
    TypeTree fixedTree;
    ObjectTransferTesting::GenerateObjectTree(fixed, fixedTree);
    EXPECT_TRUE(ObjectTransferTesting::FindNode(fixedTree.Root(), "m_Anchor").IsNull());
    EXPECT_FALSE(ObjectTransferTesting::FindNode(fixedTree.Root(), "m_ConnectedBody").IsNull());
}

TEST_F(JointTest, JointDriveVersionOneReadsWithoutAForceLimit)
{
    JointDrive drive;
    drive.maximumForce = 5.0f;
    drive.positionSpring = 2.0f;
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(drive);
    TypeTree tree;
    serialize_test::GenerateTree(drive, tree);
    EXPECT_EQ(tree.GetNode(0).m_Version, 3);
    JointDrive current;
    serialize_test::SafeReadFromBytes(tree, bytes, current);
    EXPECT_EQ(current.maximumForce, 5.0f);
    // Only the version changes. The bytes still hold a force limit of 5, so getting the maximum
    // shows that the reader goes by the version and drops the stored number, while the spring is
    // read as usual.
    tree.GetNode(0).m_Version = 1;
    JointDrive old;
    serialize_test::SafeReadFromBytes(tree, bytes, old);
    EXPECT_EQ(old.maximumForce, kMaxFloat);
    EXPECT_EQ(old.positionSpring, 2.0f);
}

// ---- Behaviour in Bullet ----

TEST_F(JointTest, DoorOnLimitedHingeStopsWithinADegree)
{
    // A door hanging out sideways from a hinge with a horizontal axis swings down to its limit.
    Rigidbody& door = AddBox("door", Vector3f(1.0f, 2.0f, 0.0f));
    HingeJoint& hinge = AddJoint<HingeJoint>(door);
    hinge.SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    // The hinge is at (0, 2, 0), one unit from the door's centre. At the limit the centre has
    // dropped by sin 30° = 0.5, to a height of 1.5.
    hinge.SetAnchor(Vector3f(-1.0f, 0.0f, 0.0f));
    JointLimits limits;
    limits.min = -30.0f;
    limits.max = 30.0f;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    Run(3.0f);
    // Falling is the negative direction, so the door rests at the lower end of its range in the
    // script's angles, although the kit holds the range negated.
    EXPECT_NEAR(hinge.GetAngle(), -30.0f, 1.0f);
    const Vector3f p = TransformOf(door).GetPosition();
    EXPECT_NEAR(p.y, 2.0f - std::sin(30.0f * kDegree), 0.02f);
}

TEST_F(JointTest, HingeMotorReachesItsVelocity)
{
    // Gravity and drag are removed so that only the motor acts. At 90 degrees a second, half a
    // second gives 45 degrees, and both checks allow 5 percent.
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& wheel = AddBox("wheel", Vector3f(0.0f, 1.0f, 0.0f));
    wheel.SetAngularDrag(0.0f);
    HingeJoint& hinge = AddJoint<HingeJoint>(wheel);
    JointMotor motor;
    motor.targetVelocity = 90.0f;
    motor.force = 100.0f;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    Run(0.5f);
    EXPECT_NEAR(hinge.GetVelocity(), 90.0f, 4.5f);
    EXPECT_NEAR(hinge.GetAngle(), 45.0f, 0.05f * 45.0f);
}

TEST_F(JointTest, SpringHingeSettlesAtItsTarget)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& flap = AddBox("flap", Vector3f(0.0f, 1.0f, 0.0f));
    HingeJoint& hinge = AddJoint<HingeJoint>(flap);
    JointSpring spring;
    spring.spring = 20.0f;
    // The damper takes the energy out of the swing. With the spring alone the flap would keep
    // swinging about 40 degrees instead of settling there.
    spring.damper = 2.0f;
    spring.targetPosition = 40.0f;
    hinge.SetSpring(spring);
    hinge.SetUseSpring(true);
    Run(6.0f);
    EXPECT_NEAR(hinge.GetAngle(), 40.0f, 1.0f);
}

TEST_F(JointTest, FixedJointHoldsItsRelativePose)
{
    Rigidbody& anchor = AddBox("anchor", Vector3f(0.0f, 3.0f, 0.0f));
    anchor.SetIsKinematic(true);
    Rigidbody& held = AddBox("held", Vector3f(1.0f, 2.0f, 0.0f));
    FixedJoint& fixed = AddJoint<FixedJoint>(held);
    fixed.SetConnectedBody(&anchor);
    // A free body would fall nearly 20 units in these two seconds, so a drift within 0.001 is the
    // joint's work.
    Run(2.0f);
    const Vector3f p = TransformOf(held).GetPosition();
    EXPECT_NEAR(p.x, 1.0f, 0.001f);
    EXPECT_NEAR(p.y, 2.0f, 0.001f);
}

TEST_F(JointTest, AConnectedBodyThatGoesInactiveLeavesItsJointHoldingWhereItIs)
{
    // Each kind that holds its body in place, hanging from a turned kinematic body far away.
    struct Case
    {
        // The kind names the failing case in the output, and the function adds that joint to a
        // body. The lambdas return the base type so that one loop can handle all kinds.
        const char* kind;
        Joint& (*add)(Rigidbody& body);
    };
    const Case cases[] = {
        {"fixed", [](Rigidbody& body) -> Joint& { return AddJoint<FixedJoint>(body); }},
        {"hinge", [](Rigidbody& body) -> Joint& { return AddJoint<HingeJoint>(body); }},
        {"character", [](Rigidbody& body) -> Joint& { return AddJoint<CharacterJoint>(body); }},
        {"configurable",
         [](Rigidbody& body) -> Joint&
         {
             ConfigurableJoint& joint = AddJoint<ConfigurableJoint>(body);
             // A configurable joint starts with its axes free and would let the body fall, so its
             // three linear axes are locked to make it comparable with the others.
             for (int axis = 0; axis < 3; ++axis)
                 joint.SetMotion(axis, 0);
             return joint;
         }},
    };
    const auto Where = [](Rigidbody& body)
    {
        const Vector3f p = TransformOf(body).GetPosition();
        return std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Far away and turned, so that mixing up the two spaces shows. The held body's place (0,
        // 2, 0) is (2, 10, 0) in this body's space. If that stored frame were read as a world
        // place after the body goes inactive, the held body would be pulled there.
        Rigidbody& anchor = AddBox("anchor", Vector3f(10.0f, 0.0f, 0.0f));
        anchor.SetIsKinematic(true);
        TransformOf(anchor).SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 90.0f * kDegree));
        Rigidbody& held = AddBox("held", Vector3f(0.0f, 2.0f, 0.0f));
        Joint& joint = c.add(held);
        joint.SetConnectedBody(&anchor);
        Run(0.2f);

        // Nothing touches the joint itself here: it has to notice that its connected body is gone
        // and move its frame into the world.
        anchor.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
        Run(0.5f);
        PxRigidActor* actors[2] = {nullptr, nullptr};
        joint.GetPxJoint()->getActors(actors[0], actors[1]);
        EXPECT_EQ(actors[1], nullptr);
        EXPECT_TRUE(CompareApproximately(TransformOf(held).GetPosition(), Vector3f(0.0f, 2.0f, 0.0f), 0.01f))
            << Where(held);
        EXPECT_GT(std::fabs(Dot(TransformOf(held).GetRotation(), Quaternionf::identity)), 0.9999f);
        // A script changing the joint meanwhile keeps the world hold.
        joint.SetAnchor(joint.GetAnchor());
        Run(0.2f);
        EXPECT_TRUE(CompareApproximately(TransformOf(held).GetPosition(), Vector3f(0.0f, 2.0f, 0.0f), 0.01f))
            << Where(held);

        // Active again, moved while away: the joint takes it back as it now is, and follows it.
        TransformOf(anchor).SetPosition(Vector3f(10.0f, 3.0f, 0.0f));
        anchor.GetGameObject().Activate();
        joint.GetPxJoint()->getActors(actors[0], actors[1]);
        EXPECT_EQ(actors[1], anchor.GetActor());
        Run(0.2f);
        EXPECT_TRUE(CompareApproximately(TransformOf(held).GetPosition(), Vector3f(0.0f, 2.0f, 0.0f), 0.01f))
            << Where(held);
        // The offset taken at activation is from (10, 3, 0), so moving up by 1 must lift the held
        // body from 2 to 3.
        anchor.MovePosition(Vector3f(10.0f, 4.0f, 0.0f));
        Run(1.0f);
        EXPECT_TRUE(CompareApproximately(TransformOf(held).GetPosition(), Vector3f(0.0f, 3.0f, 0.0f), 0.02f))
            << Where(held);
        // Both bodies are removed, so the next case starts without leftovers that could collide
        // with its boxes or pull on them.
        DestroyObjectHighLevel(&held.GetGameObject());
        DestroyObjectHighLevel(&anchor.GetGameObject());
    }
}

TEST_F(JointTest, SpringJointLengthStaysInItsRange)
{
    Rigidbody& weight = AddBox("weight", Vector3f(0.0f, 2.0f, 0.0f));
    SpringJoint& spring = AddJoint<SpringJoint>(weight);
    // Switched off first, so the connected anchor below is kept as given and not derived from the
    // weight's place.
    spring.SetAutoConfigureConnectedAnchor(false);
    spring.SetConnectedAnchor(Vector3f(0.0f, 3.0f, 0.0f));
    spring.SetSpring(1000.0f);
    spring.SetDamper(20.0f);
    spring.SetMinDistance(1.0f);
    spring.SetMaxDistance(1.5f);
    float longest = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        Run(0.02f);
        longest = std::max(longest, 3.0f - TransformOf(weight).GetPosition().y);
    }
    // A stiff spring catches the falling weight just past the range's end and holds it at the
    // end of its tolerance, where it starts to pull.
    EXPECT_LT(longest, 1.5f + 0.12f);
    // The spring starts to pull at 1.5 + 0.025 = 1.525. At rest the weight stretches it further by
    // its weight over the stiffness, 9.81 / 1000 or about 0.01 for each unit of mass, which for a
    // mass of 1 fits in the 0.015 allowed.
    EXPECT_NEAR(3.0f - TransformOf(weight).GetPosition().y, 1.5f + spring.GetTolerance(), 0.015f);
}

TEST_F(JointTest, JointPulledTooHardBreaksOnceAndIsDestroyed)
{
    Rigidbody& load = AddBox("load", Vector3f(0.0f, 2.0f, 0.0f));
    // A mass of 2 weighs about 19.6, well over the break force of 10, so the joint gives way in
    // the first step.
    load.SetMass(2.0f);
    AddComponents(load.GetGameObject(), "JointBreakListener", nullptr);
    FixedJoint& fixed = AddJoint<FixedJoint>(load);
    fixed.SetBreakForce(10.0f);
    // Kept because the component is destroyed by the break. After the step the reference must not
    // be used, and the id is the way to ask whether the object still exists.
    const int id = fixed.GetInstanceID();
    Run(0.02f);
    ASSERT_EQ(s_Breaks.size(), 1u);
    // Skips the name "load" and the space, five characters, and parses the rest as the force.
    const float force = std::stof(s_Breaks[0].substr(5));
    EXPECT_NEAR(force, 2.0f * 9.81f, 0.5f);
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    Run(0.2f);
    // Further steps must not report the same break again. The load has meanwhile fallen freely by
    // about 0.2, which shows that nothing holds it any more.
    EXPECT_EQ(s_Breaks.size(), 1u);
    EXPECT_LT(TransformOf(load).GetPosition().y, 1.9f);
}
} // namespace JointTests

// The joints' faces over the real module: the value structs' kept members and flag rules, a
// hinge's limits, motor and spring through the engine and back (the limits' two trailing fields
// never sent), the base members on every kind, each configurable axis and drive by its own index,
// and null or destroyed joints raising.
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "scripting-api/Physics/Joints.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace JointScriptTests
{
using OrvaneEngine::ConfigurableJointMotion;
using OrvaneEngine::JointDrive;
using OrvaneEngine::JointLimits;
using OrvaneEngine::JointMotor;
using OrvaneEngine::JointRef;
using OrvaneEngine::SoftJointLimit;
using OrvaneEngine::SoftJointLimitSpring;
using OrvaneEngine::Vector3;

// Adds one helper to the shared physics fixture, so that a test can ask for a joint by its
// component name and get it back as whichever script face it wants to exercise.
class JointFaceTest : public PhysicsScriptTesting::PhysicsScriptTest
{
protected:
    // A body at the position carrying a joint of the kind.
    template<class Face>
    Face AddJoint(const char* kind, const Vector3f& position = Vector3f(0, 5, 0))
    {
        // The kind serves twice, as the name given to the body and as the component class to add.
        // The body comes first because the joint is added to its game object and looked up there.
        Rigidbody& body = AddBody(kind, position);
        AddComponents(body.GetGameObject(), kind, nullptr);
        // Asking for the base class finds a joint of whatever kind was added. The base reference's
        // wrapper is then put into the requested face, so the caller must pair Face with a
        // matching kind, or with JointRef, which fits them all.
        auto* joint = body.GetGameObject().QueryComponent<::Joint>();
        return Face(JointRef::From(joint).GetWrapper());
    }
};

// These structs are plain values that no engine object backs, so the test runs without the physics
// fixture.
TEST(JointStructTest, TheStructsKeepTheirOlderMembersAndFlagRules)
{
    JointMotor motor;
    // The raw field is written directly to reach a state the setter does not produce: a flag of 2
    // reads as false, and set_freeSpin(true) then stores exactly 1.
    motor.m_FreeSpin = 2;
    EXPECT_FALSE(motor.get_freeSpin()) << "only a flag of 1 spins freely";
    motor.set_freeSpin(true);
    EXPECT_EQ(motor.m_FreeSpin, 1);
    EXPECT_TRUE(motor.get_freeSpin());

    SoftJointLimit limit;
    limit.set_bouncyness(0.4f);
    EXPECT_EQ(limit.get_bounciness(), 0.4f);
    // A copy taken before the calls lets the whole struct be compared byte by byte, which would
    // also show a change in a field that no getter reports.
    const SoftJointLimit before = limit;
    limit.set_spring(10.0f);
    limit.set_damper(3.0f);
    EXPECT_EQ(std::memcmp(&before, &limit, sizeof limit), 0) << "the old spring members store nothing";
    EXPECT_EQ(limit.get_spring(), 0.0f);
    EXPECT_EQ(limit.get_damper(), 0.0f);

    JointDrive drive;
    // The mode is accepted and dropped, so the getter still answers None after PositionAndVelocity
    // was set.
    drive.set_mode(OrvaneEngine::JointDriveMode::PositionAndVelocity);
    EXPECT_EQ(drive.get_mode(), OrvaneEngine::JointDriveMode::None);
    // The layout is fixed at 7 floats: the five values with setters plus minBounce and maxBounce.
    // An added or removed field would change the size and stop the build.
    static_assert(sizeof(JointLimits) == 7 * sizeof(float));
    static_assert(sizeof(JointMotor) == 3 * sizeof(float));
}

TEST_F(JointFaceTest, AHingeTakesItsLimitsMotorAndSpringAndNeverSendsTheTrailingFields)
{
    const auto hinge = AddJoint<OrvaneEngine::HingeJointRef>("HingeJoint");
    JointLimits limits;
    limits.set_min(-30.0f);
    limits.set_max(45.0f);
    limits.set_bounciness(0.5f);
    limits.set_bounceMinVelocity(0.2f);
    limits.set_contactDistance(1.0f);
    // Non-zero values go into the two trailing fields so that their loss shows: they leave as 7
    // and 8 and come back as 0, while the five values before them survive the round trip.
    limits.minBounce = 7.0f;
    limits.maxBounce = 8.0f;
    hinge.set_limits(limits);
    const JointLimits back = hinge.get_limits();
    EXPECT_EQ(back.get_min(), -30.0f);
    EXPECT_EQ(back.get_max(), 45.0f);
    EXPECT_EQ(back.get_bounciness(), 0.5f);
    EXPECT_EQ(back.get_bounceMinVelocity(), 0.2f);
    EXPECT_EQ(back.get_contactDistance(), 1.0f);
    EXPECT_EQ(back.minBounce, 0.0f);
    EXPECT_EQ(back.maxBounce, 0.0f);
    hinge.set_limits(back);
    EXPECT_EQ(hinge.get_limits().minBounce, 0.0f) << "a read written back keeps them at 0";
    // The engine's clamp orders the pair.
    limits.set_min(60.0f);
    // The struct still holds the maximum of 45 from above, so the pair sent is (60, 45). It comes
    // back as (45, 60): the two are exchanged, not cut to one value.
    hinge.set_limits(limits);
    EXPECT_EQ(hinge.get_limits().get_min(), 45.0f);
    EXPECT_EQ(hinge.get_limits().get_max(), 60.0f);

    JointMotor motor;
    motor.set_targetVelocity(90.0f);
    motor.set_force(5.0f);
    motor.set_freeSpin(true);
    hinge.set_motor(motor);
    EXPECT_EQ(hinge.get_motor().get_targetVelocity(), 90.0f);
    EXPECT_EQ(hinge.get_motor().get_force(), 5.0f);
    EXPECT_TRUE(hinge.get_motor().get_freeSpin());
    // The aggregate is filled in field order, so the third number, 15, is the target position read
    // back below.
    hinge.set_spring(OrvaneEngine::JointSpring{2.0f, 1.0f, 15.0f});
    EXPECT_EQ(hinge.get_spring().targetPosition, 15.0f);
    // The limits flag takes the opposite value of the other two, so a call that reached the wrong
    // one of them would show. Running both values means that a flag's starting state cannot
    // satisfy the checks by itself.
    for (bool on : {true, false})
    {
        hinge.set_useMotor(on);
        hinge.set_useLimits(!on);
        hinge.set_useSpring(on);
        EXPECT_EQ(hinge.get_useMotor(), on);
        EXPECT_EQ(hinge.get_useLimits(), !on);
        EXPECT_EQ(hinge.get_useSpring(), on);
    }
    // The test sets values without advancing the simulation, so the angle is still exactly 0 even
    // with the motor having been switched on.
    EXPECT_EQ(hinge.get_angle(), 0.0f) << "the hinge has not turned";
}

TEST_F(JointFaceTest, EveryKindHasTheJointMembers)
{
    // One body serves as the other end for all five kinds. It is made outside the loop because
    // each joint is tied to it and then released again before the next kind begins.
    Rigidbody& anchor = AddBody("anchor", Vector3f(0, 8, 0));
    for (const char* kind : {"HingeJoint", "SpringJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint"})
    {
        // The trace adds the kind to a failure message, since the same checks run once for each of
        // the five components.
        SCOPED_TRACE(kind);
        const JointRef joint = AddJoint<JointRef>(kind);
        EXPECT_FALSE(joint.get_connectedBody());
        joint.set_connectedBody(OrvaneEngine::RigidbodyRef::From(&anchor));
        EXPECT_EQ(joint.get_connectedBody().GetInstanceID(), anchor.GetInstanceID());
        joint.set_connectedBody(OrvaneEngine::RigidbodyRef());
        EXPECT_FALSE(joint.get_connectedBody()) << "null ties the joint to the world";
        joint.set_anchor(Vector3(0, 0.5f, 0));
        EXPECT_EQ(joint.get_anchor().y, 0.5f);
        joint.set_axis(Vector3(0, 0, 1));
        EXPECT_EQ(joint.get_axis().z, 1.0f);
        // Automatic configuration is switched off before the connected anchor is written, so that
        // the value read back is the one set here and not one worked out by the engine.
        joint.set_autoConfigureConnectedAnchor(false);
        joint.set_connectedAnchor(Vector3(1, 2, 3));
        EXPECT_EQ(joint.get_connectedAnchor().z, 3.0f);
        EXPECT_FALSE(joint.get_autoConfigureConnectedAnchor());
        joint.set_breakForce(100.0f);
        joint.set_breakTorque(50.0f);
        EXPECT_EQ(joint.get_breakForce(), 100.0f);
        EXPECT_EQ(joint.get_breakTorque(), 50.0f);
        joint.set_enableCollision(true);
        joint.set_enablePreprocessing(false);
        EXPECT_TRUE(joint.get_enableCollision());
        EXPECT_FALSE(joint.get_enablePreprocessing());
    }
}

TEST_F(JointFaceTest, SpringAndCharacterJointsTakeTheirOwnSettings)
{
    const auto spring = AddJoint<OrvaneEngine::SpringJointRef>("SpringJoint");
    // Each row pairs a setter with its getter so that one loop can test five properties. The
    // lambdas capture the joint's face by reference, so the table must not outlive it.
    const std::pair<std::function<void(float)>, std::function<float()>> floats[] = {
        {[&](float v) { spring.set_spring(v); }, [&] { return spring.get_spring(); }},
        {[&](float v) { spring.set_damper(v); }, [&] { return spring.get_damper(); }},
        {[&](float v) { spring.set_minDistance(v); }, [&] { return spring.get_minDistance(); }},
        {[&](float v) { spring.set_maxDistance(v); }, [&] { return spring.get_maxDistance(); }},
        {[&](float v) { spring.set_tolerance(v); }, [&] { return spring.get_tolerance(); }},
    };
    // The values run 0.5, 0.75, 1, 1.25 and 1.5, so no two properties share one. The minimum
    // distance gets 1 and the maximum 1.25, which keeps the pair in order, and all five are exact
    // in binary, so equality can be tested without a tolerance.
    float value = 0.5f;
    for (const auto& [set, get] : floats)
    {
        set(value);
        EXPECT_EQ(get(), value);
        value += 0.25f;
    }

    const auto character = AddJoint<OrvaneEngine::CharacterJointRef>("CharacterJoint");
    character.set_swingAxis(Vector3(1, 0, 0));
    EXPECT_EQ(character.get_swingAxis().x, 1.0f);
    // One struct is reused for both limits. The first still reads 40 after the second was given
    // 20, so the joint keeps them apart, and the bounciness of 0.25 carries over because only the
    // limit was changed in between.
    SoftJointLimit swing;
    swing.set_limit(40.0f);
    swing.set_bounciness(0.25f);
    character.set_swing1Limit(swing);
    swing.set_limit(20.0f);
    character.set_swing2Limit(swing);
    EXPECT_EQ(character.get_swing1Limit().get_limit(), 40.0f);
    EXPECT_EQ(character.get_swing2Limit().get_limit(), 20.0f);
    EXPECT_EQ(character.get_swing2Limit().get_bounciness(), 0.25f);
    SoftJointLimit twist;
    // The low limit is negative and the high one positive, -10 and 30, so the pair is in order and
    // a mix-up of the two would show.
    twist.set_limit(-10.0f);
    character.set_lowTwistLimit(twist);
    twist.set_limit(30.0f);
    character.set_highTwistLimit(twist);
    EXPECT_EQ(character.get_lowTwistLimit().get_limit(), -10.0f);
    EXPECT_EQ(character.get_highTwistLimit().get_limit(), 30.0f);
    SoftJointLimitSpring limitSpring;
    limitSpring.set_spring(4.0f);
    limitSpring.set_damper(2.0f);
    character.set_twistLimitSpring(limitSpring);
    limitSpring.set_spring(6.0f);
    character.set_swingLimitSpring(limitSpring);
    EXPECT_EQ(character.get_twistLimitSpring().get_spring(), 4.0f);
    EXPECT_EQ(character.get_swingLimitSpring().get_spring(), 6.0f);
    character.set_enableProjection(true);
    character.set_projectionDistance(0.3f);
    character.set_projectionAngle(30.0f);
    EXPECT_TRUE(character.get_enableProjection());
    EXPECT_EQ(character.get_projectionDistance(), 0.3f);
    EXPECT_EQ(character.get_projectionAngle(), 30.0f);
}

TEST_F(JointFaceTest, AConfigurableJointKeepsEachAxisAndDriveApart)
{
    const auto joint = AddJoint<OrvaneEngine::ConfigurableJointRef>("ConfigurableJoint");
    using Motion = ConfigurableJointMotion;
    // All six motions are written before any is read. If two axes shared an index, the later write
    // would replace the earlier one and the read would show it; reading straight after each write
    // would miss that.
    joint.set_xMotion(Motion::Locked);
    joint.set_yMotion(Motion::Limited);
    joint.set_zMotion(Motion::Free);
    joint.set_angularXMotion(Motion::Limited);
    joint.set_angularYMotion(Motion::Locked);
    joint.set_angularZMotion(Motion::Free);
    EXPECT_EQ(joint.get_xMotion(), Motion::Locked);
    EXPECT_EQ(joint.get_yMotion(), Motion::Limited);
    EXPECT_EQ(joint.get_zMotion(), Motion::Free);
    EXPECT_EQ(joint.get_angularXMotion(), Motion::Limited);
    EXPECT_EQ(joint.get_angularYMotion(), Motion::Locked);
    EXPECT_EQ(joint.get_angularZMotion(), Motion::Free);

    const std::pair<std::function<void(const JointDrive&)>, std::function<JointDrive()>> drives[] = {
        {[&](const JointDrive& d) { joint.set_xDrive(d); }, [&] { return joint.get_xDrive(); }},
        {[&](const JointDrive& d) { joint.set_yDrive(d); }, [&] { return joint.get_yDrive(); }},
        {[&](const JointDrive& d) { joint.set_zDrive(d); }, [&] { return joint.get_zDrive(); }},
        {[&](const JointDrive& d) { joint.set_angularXDrive(d); }, [&] { return joint.get_angularXDrive(); }},
        {[&](const JointDrive& d) { joint.set_angularYZDrive(d); }, [&] { return joint.get_angularYZDrive(); }},
        {[&](const JointDrive& d) { joint.set_slerpDrive(d); }, [&] { return joint.get_slerpDrive(); }},
    };
    // The drives get springs 1 to 6 and dampers of half that, 0.5 to 3. The first loop writes them
    // all and the second restarts at 1 and reads in the same table order, so a drive stored under
    // another's index gives the wrong number.
    float spring = 1.0f;
    for (const auto& [set, get] : drives)
    {
        JointDrive drive;
        drive.set_positionSpring(spring);
        drive.set_positionDamper(spring / 2);
        drive.set_maximumForce(100.0f);
        set(drive);
        spring += 1.0f;
    }
    spring = 1.0f;
    for (const auto& [set, get] : drives)
    {
        EXPECT_EQ(get().get_positionSpring(), spring);
        EXPECT_EQ(get().get_positionDamper(), spring / 2);
        EXPECT_EQ(get().get_maximumForce(), 100.0f);
        spring += 1.0f;
    }

    // The three limit springs get 3, 4 and 5 and are read only after the last write, for the same
    // reason as the drives.
    SoftJointLimitSpring limitSpring;
    limitSpring.set_spring(3.0f);
    joint.set_linearLimitSpring(limitSpring);
    limitSpring.set_spring(4.0f);
    joint.set_angularXLimitSpring(limitSpring);
    limitSpring.set_spring(5.0f);
    joint.set_angularYZLimitSpring(limitSpring);
    EXPECT_EQ(joint.get_linearLimitSpring().get_spring(), 3.0f);
    EXPECT_EQ(joint.get_angularXLimitSpring().get_spring(), 4.0f);
    EXPECT_EQ(joint.get_angularYZLimitSpring().get_spring(), 5.0f);
    SoftJointLimit linear;
    linear.set_limit(2.0f);
    joint.set_linearLimit(linear);
    EXPECT_EQ(joint.get_linearLimit().get_limit(), 2.0f);
    // Each of these vectors is non-zero in a different component, so the checks on x, y and z also
    // tell the three targets apart.
    joint.set_targetPosition(Vector3(1, 0, 0));
    joint.set_targetVelocity(Vector3(0, 2, 0));
    joint.set_targetAngularVelocity(Vector3(0, 0, 3));
    // The quaternion already has unit length, so normalising it would leave z at 1.
    joint.set_targetRotation(OrvaneEngine::Quaternion(0, 0, 1, 0));
    joint.set_secondaryAxis(Vector3(0, 0, 1));
    EXPECT_EQ(joint.get_targetPosition().x, 1.0f);
    EXPECT_EQ(joint.get_targetVelocity().y, 2.0f);
    EXPECT_EQ(joint.get_targetAngularVelocity().z, 3.0f);
    EXPECT_EQ(joint.get_targetRotation().z, 1.0f);
    EXPECT_EQ(joint.get_secondaryAxis().z, 1.0f);
    joint.set_rotationDriveMode(OrvaneEngine::RotationDriveMode::Slerp);
    joint.set_projectionMode(OrvaneEngine::JointProjectionMode::PositionOnly);
    EXPECT_EQ(joint.get_rotationDriveMode(), OrvaneEngine::RotationDriveMode::Slerp);
    EXPECT_EQ(joint.get_projectionMode(), OrvaneEngine::JointProjectionMode::PositionOnly);
    joint.set_configuredInWorldSpace(true);
    joint.set_swapBodies(true);
    EXPECT_TRUE(joint.get_configuredInWorldSpace());
    EXPECT_TRUE(joint.get_swapBodies());
}

TEST_F(JointFaceTest, ANullOrDestroyedJointRaises)
{
    const auto hinge = AddJoint<OrvaneEngine::HingeJointRef>("HingeJoint");
    // The cached pointer is the native joint behind the wrapper. Destroying it leaves hinge with a
    // wrapper but no native object, which is the state the calls below must refuse.
    DestroyObjectHighLevel(static_cast<::Object*>(hinge.GetCachedPtr()));
    // The list mixes a getter and a setter of the hinge, a member of the joint base and a computed
    // value, so the refusal is tested for inherited members as well as the hinge's own.
    for (const auto& call :
         std::initializer_list<std::function<void()>>{
             [&] { (void)hinge.get_limits(); },
             [&] { hinge.set_motor(JointMotor()); },
             [&] { (void)hinge.get_connectedBody(); },
             [&] { (void)hinge.get_angle(); },
         })
        EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(call), "NullReferenceException: ");
    // A default-made face has no wrapper at all, unlike the destroyed joint above. Here it is
    // enough that something is raised; the text is not compared.
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([] { (void)OrvaneEngine::SpringJointRef().get_spring(); }),
              "");
}
} // namespace JointScriptTests

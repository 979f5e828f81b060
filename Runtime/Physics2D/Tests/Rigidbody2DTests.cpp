/*
 * Drives Rigidbody2D through its public setters and compares its getters with the underlying Box2D
 * body, so a value that is stored but not simulated, or the reverse, shows up. A test gets its
 * body from the fixture's MakeBody, and Step advances the physics where a result appears only
 * after simulation. Tests that make a new body for each case destroy it at the end of the loop, so
 * that the next case starts alone. The later tests cover mass and inertia from fixtures and the
 * reading of older stored data.
 */
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

namespace Rigidbody2DTests
{
namespace
{
using Physics2DTesting::Physics2DTest;

// Runs whole fixed updates; the expected values below take one as 0.02 s, so 50 steps are one
// second.
void Step(int steps = 1)
{
    for (int i = 0; i < steps; ++i)
        GetIPhysics2D()->FixedUpdate();
}

// Counts the wheel joints of the whole world, not of one body, so the numbers hold while the
// test's body is the only one that has such joints.
int CountWheelJoints()
{
    int count = 0;
    for (b2Joint* joint = GetPhysicsWorld2D().GetJointList(); joint != nullptr; joint = joint->GetNext())
        count += joint->GetType() == e_wheelJoint ? 1 : 0;
    return count;
}
} // namespace

TEST_F(Physics2DTest, DefaultBodyIsAnAwakeDynamicUnitMass)
{
    Rigidbody2D& body = MakeBody("default", 1.0f, 2.0f);
    EXPECT_EQ(body.GetMass(), 1.0f);
    EXPECT_EQ(body.GetDrag(), 0.0f);
    EXPECT_EQ(body.GetAngularDrag(), 0.05f);
    EXPECT_EQ(body.GetGravityScale(), 1.0f);
    EXPECT_FALSE(body.GetIsKinematic());
    EXPECT_EQ(body.GetInterpolation(), kRigidbodyInterpolationNone);
    EXPECT_EQ(body.GetSleepMode(), kRigidbodyStartAwake);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 0);
    EXPECT_EQ(body.GetConstraints(), 0);
    ASSERT_NE(body.GetBody(), nullptr);
    EXPECT_EQ(body.GetBody()->GetType(), b2_dynamicBody);
    EXPECT_TRUE(body.GetSimulated());
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_EQ(body.GetBody()->GetMass(), 1.0f);
    EXPECT_EQ(body.GetPosition().x, 1.0f);
    EXPECT_EQ(body.GetPosition().y, 2.0f);
}

TEST_F(Physics2DTest, MassClampsAndAutoMassRefusesASetMass)
{
    Rigidbody2D& body = MakeBody("mass", 0.0f, 0.0f);
    // Mass is kept within 0.0001 to 1000000. NaN ends at the lower limit instead of being ignored,
    // which differs from how position and velocity treat it.
    const struct
    {
        float set;
        float stored;
    } cases[] = {{0.0f, 0.0001f}, {5000000.0f, 1000000.0f}, {NAN, 0.0001f}, {3.0f, 3.0f}};
    for (const auto& test : cases)
    {
        body.SetMass(test.set);
        EXPECT_EQ(body.GetMass(), test.stored);
        EXPECT_EQ(body.GetBody()->GetMass(), test.stored);
    }
    body.SetUseAutoMass(true);
    // Read after the switch, because auto-mass may already have changed the value. The refused
    // call must leave exactly this mass.
    const float computed = body.GetMass();
    CapturedLog log;
    body.SetMass(7.0f);
    EXPECT_TRUE(log.Contains("Mass cannot be set on the rigid-body when it is using auto-mass."));
    EXPECT_EQ(body.GetMass(), computed);
}

TEST_F(Physics2DTest, FreezingPositionXUsesOneWheelJointAndKeepsX)
{
    Rigidbody2D& body = MakeBody("frozen", 2.0f, 10.0f);
    body.SetConstraints(Rigidbody2D::kFreezePositionX);
    ASSERT_EQ(CountWheelJoints(), 1);
    const auto* wheel = static_cast<b2WheelJoint*>(body.GetConstraintJoint(0));
    ASSERT_NE(wheel, nullptr);
    // A wheel joint lets the body slide along its axis and blocks movement across it, so freezing
    // X needs the vertical axis (0, 1).
    EXPECT_EQ(wheel->GetLocalAxisA().x, 0.0f);
    EXPECT_EQ(wheel->GetLocalAxisA().y, 1.0f);
    // Without the joint, a speed of 3 would carry the body 3 units sideways in the 50 steps.
    body.SetVelocity(Vector2f(3.0f, 0.0f));
    Step(50);
    EXPECT_NEAR(body.GetPosition().x, 2.0f, 1e-3);
    // Y stays free: one second at 9.81 drops the body about 5 units, from 10 to about 5.
    EXPECT_LT(body.GetPosition().y, 6.0f);

    // Each frozen axis takes a joint of its own. Freezing rotation takes none, since it uses
    // Box2D's fixed-rotation flag, so switching to it must remove both joints.
    body.SetConstraints(Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezePositionY);
    EXPECT_EQ(CountWheelJoints(), 2);
    body.SetConstraints(Rigidbody2D::kFreezeRotation);
    EXPECT_EQ(CountWheelJoints(), 0);
    EXPECT_TRUE(body.GetBody()->IsFixedRotation());
}

TEST_F(Physics2DTest, KinematicSwitchZeroesVelocity)
{
    Rigidbody2D& body = MakeBody("switch", 0.0f, 0.0f);
    body.SetVelocity(Vector2f(4.0f, 1.0f));
    body.SetAngularVelocity(30.0f);
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(body.GetVelocity().y, 0.0f);
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    // Going back to dynamic does not bring back the velocity held before the switch.
    body.SetIsKinematic(false);
    EXPECT_EQ(body.GetBody()->GetType(), b2_dynamicBody);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(body.GetBody()->GetMass(), 1.0f); // our mass, not 2.4's fixture sum
}

TEST_F(Physics2DTest, MovePositionArrivesInOneStepThenStands)
{
    Rigidbody2D& body = MakeBody("mover", 0.0f, 0.0f);
    body.SetIsKinematic(true);
    // Targets within the compiled per-step translation cap (2 units a step).
    body.MovePosition(Vector2f(5.0f, 0.0f));
    // A second call before the step replaces the first target. This one is about 1.8 units away,
    // so a single step can reach it.
    body.MovePosition(Vector2f(1.0f, 1.5f));
    EXPECT_EQ(body.GetVelocity().x, 0.0f); // the saved velocity while the move is pending
    Step();
    EXPECT_NEAR(body.GetPosition().x, 1.0f, 1e-5);
    EXPECT_NEAR(body.GetPosition().y, 1.5f, 1e-5);
    // The speed used for the move must be gone by now, or this step would carry the body on to (2,
    // 3).
    Step();
    EXPECT_NEAR(body.GetPosition().x, 1.0f, 1e-5);
    EXPECT_NEAR(body.GetPosition().y, 1.5f, 1e-5);
    // The step also writes the new position back to the Transform.
    const Vector3f written = body.GetGameObject().GetComponentTransform().GetPosition();
    EXPECT_NEAR(written.x, 1.0f, 1e-5);
}

TEST_F(Physics2DTest, MoveRotationTurnsTheShortWay)
{
    Rigidbody2D& body = MakeBody("turner", 0.0f, 0.0f);
    body.SetIsKinematic(true);
    body.SetRotation(10.0f);
    body.MoveRotation(350.0f);
    // From 10 to 350 the short way is -20 degrees, not +340. Multiplying the speed by the step of
    // 0.02 s and by degrees per radian gives back the angle turned in one step.
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity() * 0.02f * 57.29578f, -20.0f, 1e-3);
    Step();
    // The angle is not wrapped: 10 - 20 reads as -10, not 350.
    EXPECT_NEAR(body.GetRotation(), -10.0f, 1e-3);

    body.MoveRotation(0.0f);
    // A velocity set while a turn is pending is reported at once, and must be what the body has
    // after the step, not the speed of the turn itself (10 degrees in 0.02 s is 500 a second).
    body.SetAngularVelocity(90.0f);
    EXPECT_NEAR(body.GetAngularVelocity(), 90.0f, 1e-4);
    Step();
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity() * 57.29578f, 90.0f, 1e-3);
}

TEST_F(Physics2DTest, ExtremeScriptInputIsClamped)
{
    Rigidbody2D& body = MakeBody("far", 0.0f, 0.0f);
    // Finite values that are too large are clamped, here to 1000000. Values that are not finite
    // are ignored with a message, so the NaN below leaves the position at the clamped value.
    body.SetPosition(Vector2f(2e6f, 0.0f));
    EXPECT_EQ(body.GetPosition().x, 1000000.0f);
    CapturedLog log;
    body.SetPosition(Vector2f(NAN, 0.0f));
    EXPECT_EQ(body.GetPosition().x, 1000000.0f);
    body.SetVelocity(Vector2f(INFINITY, 0.0f));
    EXPECT_TRUE(std::isfinite(body.GetVelocity().x));
    body.AddTorque(NAN, kForceMode2DImpulse);
    EXPECT_TRUE(std::isfinite(body.GetAngularVelocity()));
    EXPECT_TRUE(log.Contains("Rigidbody2D.position: the value is not finite and is ignored."));
    EXPECT_TRUE(log.Contains("Rigidbody2D.velocity: the value is not finite and is ignored."));
    EXPECT_TRUE(log.Contains("Rigidbody2D.AddTorque: the value is not finite and is ignored."));
}

TEST_F(Physics2DTest, RotationWithoutABodyReadsTheTransform)
{
    Transform& transform = ObjectModelTesting::MakeTransform("nobody");
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), -30.0f * 0.017453292f));
    Orvane::GameObject& go = transform.GetGameObject();
    // The object is deactivated before the component is added, so no Box2D body is made and the
    // getters must answer without one.
    go.Deactivate(Orvane::kNormalDeactivate);
    AddComponents(go, "Rigidbody2D", nullptr);
    Rigidbody2D& body = ObjectModelTesting::Get<Rigidbody2D>(go);
    ASSERT_EQ(body.GetBody(), nullptr);
    EXPECT_NEAR(body.GetRotation(), -30.0f, 1e-4);
    EXPECT_FALSE(body.GetSimulated());
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
}

TEST_F(Physics2DTest, RootMotionBlendsTheBodysVerticalVelocityByGravityWeight)
{
    struct Case
    {
        float gravityWeight;
        Vector2f velocity;
        Vector2f force;
    };
    // The delta (0.3, 0.4) over a 0.1 s frame is a velocity of (3, 4). Y is blended towards the
    // body's own 2 by the weight: 0 gives 4, 0.5 gives 3, 1 gives 2. The force offsets the
    // remaining share of gravity: (1 - weight) * mass 2 * 9.81, so 19.62, 9.81 and 0.
    const Case cases[] = {{0.0f, Vector2f(3.0f, 4.0f), Vector2f(0.0f, 19.62f)},
                          {1.0f, Vector2f(3.0f, 2.0f), Vector2f(0.0f, 0.0f)},
                          {0.5f, Vector2f(3.0f, 3.0f), Vector2f(0.0f, 9.81f)}};
    m_Time->SetCaptureFramerate(10);
    m_Time->Update(); // one frame of 0.1 s: inverse delta time 10
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.gravityWeight);
        Rigidbody2D& body = MakeBody("rooted", 0.0f, 0.0f);
        body.SetMass(2.0f);
        body.SetVelocity(Vector2f(1.0f, 2.0f));
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.3f, 0.4f, 0.0f);
        motion.gravityWeight = test.gravityWeight;
        MessageData data;
        data.type = 100006;
        // The message carries the address of the local struct, and the handler reports back
        // through it by setting didApply.
        data.data = reinterpret_cast<intptr_t>(&motion);
        body.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
        EXPECT_TRUE(motion.didApply);
        EXPECT_NEAR(body.GetBody()->GetLinearVelocity().x, test.velocity.x, 1e-4);
        EXPECT_NEAR(body.GetBody()->GetLinearVelocity().y, test.velocity.y, 1e-4);
        // Box2D 2.4 has no force getter: the force shows as the velocity one step adds.
        const float before = body.GetBody()->GetLinearVelocity().y;
        // Gravity is switched off after the message was handled, so the velocity gained in the
        // step comes from the applied force alone.
        body.SetGravityScale(0.0f);
        Step();
        // Force is the change in velocity times mass over time: 19.62 on mass 2 adds 0.1962 in
        // 0.02 s, and 0.1962 * 2 / 0.02 is 19.62 again.
        const float added = (body.GetVelocity().y - before) * body.GetMass() / m_Time->GetFixedDeltaTime();
        EXPECT_NEAR(added, test.force.y, 1e-2);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

TEST_F(Physics2DTest, MovingTheTransformTeleportsTheBody)
{
    Rigidbody2D& body = MakeBody("teleport", 0.0f, 0.0f);
    Transform& transform = body.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(4.0f, -1.0f, 0.0f));
    // No step runs in between: the body must report the Transform's new position straight away.
    EXPECT_EQ(body.GetPosition().x, 4.0f);
    EXPECT_EQ(body.GetPosition().y, -1.0f);
}

TEST_F(Physics2DTest, DeactivatingTheGameObjectDestroysTheBody)
{
    Rigidbody2D& body = MakeBody("gone", 0.0f, 0.0f);
    // One of the two bodies is not this component's; it is the one still counted after the
    // deactivation.
    EXPECT_EQ(GetPhysicsWorld2D().GetBodyCount(), 2);
    body.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_EQ(GetPhysicsWorld2D().GetBodyCount(), 1);
    // A depth of -1 means the manager no longer lists the body.
    EXPECT_EQ(GetPhysicsManager2D().GetRigidbodyDepthList(body), -1);
    body.GetGameObject().Activate();
    // The component outlives its Box2D body and gets one again on activation, so a pointer from
    // GetBody must not be kept across the two calls.
    EXPECT_NE(body.GetBody(), nullptr);
}
} // namespace Rigidbody2DTests

namespace Rigidbody2DTests
{
namespace
{
// A unit box (area 1) of the given density on the body, as a collider would add it: made at
// density 0, given its density afterwards, the mass then recomputed by the rigid body.
void AddUnitBox(Rigidbody2D& body, float density, float centerX)
{
    b2PolygonShape box;
    // SetAsBox takes half extents, so 0.5 makes a 1 x 1 box.
    box.SetAsBox(0.5f, 0.5f, b2Vec2(centerX, 0.0f), 0.0f);
    b2FixtureDef def;
    def.shape = &box;
    // Box2D recomputes the body's mass in CreateFixture only for a density above 0, so this keeps
    // it from overwriting the mass.
    def.density = 0.0f;
    // SetDensity does not update the body's mass by itself, which is why ResetMassData must
    // follow.
    body.GetBody()->CreateFixture(&def)->SetDensity(density);
    body.ResetMassData();
}
} // namespace

TEST_F(Physics2DTest, AutoMassSumsTheFixturesAndKeepsItWhenTurnedOff)
{
    Rigidbody2D& body = MakeBody("auto", 0.0f, 0.0f);
    body.SetUseAutoMass(true);
    AddUnitBox(body, 1.0f, -1.0f);
    AddUnitBox(body, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.0f);
    // Turning auto-mass off adopts the computed sum of 2 as the body's own mass; it does not
    // return to the default of 1.
    body.SetUseAutoMass(false);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.0f);
}

// Box2D recomputes a body's mass from its fixtures when its rotation is fixed or freed, and
// they hold density 0 (or there are none): the body's own mass must survive both switches, and
// a body without colliders must still fall.
TEST_F(Physics2DTest, FreezingRotationKeepsTheBodysMass)
{
    const struct
    {
        const char* name;
        bool withBox;
        float mass;
        // A 1 x 1 box of mass m has inertia m * (1 + 1) / 12, so 2 / 6 for mass 2; a body without
        // fixtures gets 1.
        float freeInertia; // about the centre, once unfrozen
    } cases[] = {{"bare", false, 3.0f, 1.0f}, {"boxed", true, 2.0f, 2.0f / 6.0f}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        Rigidbody2D& body = MakeBody(test.name, 0.0f, 0.0f);
        body.SetMass(test.mass);
        if (test.withBox)
            AddUnitBox(body, 1.0f, 0.0f);
        body.SetFreezeRotation(true);
        EXPECT_TRUE(body.GetBody()->IsFixedRotation());
        EXPECT_EQ(body.GetBody()->GetMass(), test.mass);
        EXPECT_EQ(body.GetBody()->GetInertia(), 0.0f);
        Step();
        // With its mass lost, the body would have an inverse mass of 0 and gravity would not move
        // it.
        EXPECT_LT(body.GetVelocity().y, 0.0f);
        body.SetFreezeRotation(false);
        EXPECT_FALSE(body.GetBody()->IsFixedRotation());
        EXPECT_EQ(body.GetBody()->GetMass(), test.mass);
        EXPECT_FLOAT_EQ(body.GetInertia(), test.freeInertia);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

TEST_F(Physics2DTest, InertiaScalesWithTheOwnMassUnlessSetExplicitly)
{
    Rigidbody2D& scaled = MakeBody("scaled", 0.0f, 0.0f);
    scaled.SetMass(2.0f);
    AddUnitBox(scaled, 1.0f, 0.0f); // fixtures' mass 1, inertia 1/6 about the centre
    // The fixtures' inertia is scaled by own mass over fixture mass: 1/6 * 2 / 1 = 2/6.
    EXPECT_FLOAT_EQ(scaled.GetInertia(), 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(scaled.GetBody()->GetMass(), 2.0f);

    Rigidbody2D& fixed = MakeBody("explicit", 5.0f, 0.0f);
    fixed.SetInertia(3.0f);
    AddUnitBox(fixed, 1.0f, 0.0f);
    // The second box sits off centre to move the centre of mass away from the origin; otherwise
    // the two ways of stating inertia would agree.
    AddUnitBox(fixed, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(fixed.GetInertia(), 3.0f);
    // Box2D holds it about the origin: 3 plus mass times the centre's squared distance.
    const b2Vec2 center = fixed.GetBody()->GetLocalCenter();
    // With the centre midway between the equal boxes, at x = 1, the expected value is 3 + 1 * 1 =
    // 4.
    EXPECT_NEAR(fixed.GetBody()->GetInertia(), 3.0f + 1.0f * b2Dot(center, center), 1e-5);
}
} // namespace Rigidbody2DTests

namespace Rigidbody2DTests
{
// Data of version 1 stores "m_FixedAngle" after the constraints: it sets or clears the
// freeze-rotation bit.
TEST_F(Physics2DTest, VersionOneFixedAngleBecomesTheFreezeRotationBit)
{
    for (const bool fixedAngle : {true, false})
    {
        SCOPED_TRACE(fixedAngle);
        Rigidbody2D& body = MakeBody("old", 0.0f, 0.0f);
        // The stored bits are the opposite of the wanted result: the bit is missing when the old
        // field is true and present when it is false, so only reading that field can make the test
        // pass.
        body.SetConstraints(fixedAngle ? Rigidbody2D::kFreezePositionX : Rigidbody2D::kFreezeRotation);
        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(body);
        TypeTree stored;
        ObjectTransferTesting::GenerateObjectTree(body, stored);
        // The current layout is turned into a version 1 layout: the version is lowered and a
        // one-byte bool is appended as the root's last child.
        stored.GetNode(0).m_Version = 1;
        TypeTreeIterator node = stored.AddChild(stored.Root());
        stored.AssignTypeString(node, "bool");
        stored.AssignNameString(node, "m_FixedAngle");
        stored.GetNode(stored.GetNodeCount() - 1).m_ByteSize = 1;
        // The value goes at the end of the data because its node is last in the tree; the two must
        // stay in step.
        bytes.push_back(fixedAngle ? 1 : 0);
        // Cleared so that whatever is found afterwards came from the read.
        body.SetConstraints(0);
        ObjectTransferTesting::SafeReadObject(body, stored, bytes);
        EXPECT_EQ(body.GetFreezeRotation(), fixedAngle);
        // The old field may touch only the rotation bit, so a stored X freeze must survive.
        EXPECT_EQ((body.GetConstraints() & Rigidbody2D::kFreezePositionX) != 0, fixedAngle);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}
} // namespace Rigidbody2DTests

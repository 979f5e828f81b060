/*
 * Exercises 2D joint components through their setters and compares what the component reports with
 * the Box2D joint underneath. The tests build bodies with the shared fixture, attach a joint by
 * class name, and step the world by hand where motion matters. They check which changes rebuild
 * the Box2D joint and which reach the live one, and how offsets, angles and targets are measured,
 * kept or clamped. The last part builds one scene of joints, effectors and a constant force twice
 * and compares the final poses bit for bit, which needs identical creation order and a fresh world
 * for each run.
 */
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/FixedJoint2D.h"
#include "Runtime/Physics2D/FrictionJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/RelativeJoint2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/TargetJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace FreeJoint2DTests
{
namespace
{
using Physics2DTesting::Physics2DTest;

} // namespace

// A fresh target joint takes its target from the body's current position, so adding it causes no
// pull. In Box2D the ground is body A and the dragged body is body B.
TEST_F(Physics2DTest, NewTargetJointHoldsItsBodyWhereItIs)
{
    Rigidbody2D& body = MakeBody("dragged", 3.0f, 4.0f);
    // Repeats the body's x and y and adds a depth of 7, which must not disturb the 2D target.
    body.GetGameObject().GetComponentTransform().SetPosition(Vector3f(3.0f, 4.0f, 7.0f));
    auto& target = Physics2DTesting::AddToBody<TargetJoint2D>(body, "TargetJoint2D");
    EXPECT_EQ(target.GetTarget().x, 3.0f);
    EXPECT_EQ(target.GetTarget().y, 4.0f);
    EXPECT_EQ(target.GetMaxForce(), 10000.0f);
    EXPECT_EQ(target.GetDampingRatio(), 1.0f);
    EXPECT_EQ(target.GetFrequency(), 5.0f);
    ASSERT_NE(target.GetJoint(), nullptr);
    EXPECT_EQ(target.GetJoint()->GetBodyA(), GetPhysicsGroundBody2D());
    EXPECT_EQ(target.GetJoint()->GetBodyB(), body.GetBody());
    EXPECT_TRUE(target.GetEnableCollision());
    EXPECT_TRUE(target.GetJoint()->GetCollideConnected());
}

// A target joint takes no connected body and no collision flag: the warnings name its class.
TEST_F(Physics2DTest, TargetJointRefusesConnectedBodyAndCollisionFlag)
{
    Rigidbody2D& body = MakeBody("dragged", 0.0f, 0.0f);
    Rigidbody2D& other = MakeBody("other", 2.0f, 0.0f);
    auto& target = Physics2DTesting::AddToBody<TargetJoint2D>(body, "TargetJoint2D");
    // Kept to compare at the end: a refused setter must leave the very same Box2D joint in place,
    // not build an equal one.
    b2Joint* joint = target.GetJoint();
    CapturedLog log;
    target.SetConnectedBody(&other);
    target.SetEnableCollision(false);
    EXPECT_TRUE(log.Contains("The connected body for the 'TargetJoint2D' type cannot be set."));
    EXPECT_TRUE(log.Contains("The enable collision flag for the 'TargetJoint2D' type cannot be changed."));
    EXPECT_EQ(target.GetConnectedBody(), PPtr<Rigidbody2D>());
    EXPECT_TRUE(target.GetEnableCollision());
    EXPECT_EQ(target.GetJoint(), joint);
}

// The anchor re-creates the joint, the target moves it live; re-enabling with the automatic
// target takes the body's current position, without it the target stays.
TEST_F(Physics2DTest, TargetJointAnchorRebuildsAndTargetFollowsTheFlag)
{
    Rigidbody2D& body = MakeBody("dragged", 0.0f, 0.0f);
    body.SetGravityScale(0.0f);
    auto& target = Physics2DTesting::AddToBody<TargetJoint2D>(body, "TargetJoint2D");
    // This pointer is read only before the loop, because switching the component off and on there
    // can replace the Box2D joint.
    auto* joint = static_cast<b2MouseJoint*>(target.GetJoint());
    target.SetTarget(Vector2f(5.0f, 0.0f));
    EXPECT_EQ(target.GetJoint(), joint);
    EXPECT_EQ(joint->GetTarget().x, 5.0f);
    for (const bool automatic : {true, false})
    {
        SCOPED_TRACE(automatic);
        target.SetAutoConfigureTarget(automatic);
        // Set after the flag, so both passes start from a target of (5, 0) whatever changing the
        // flag did to it.
        target.SetTarget(Vector2f(5.0f, 0.0f));
        body.SetPosition(Vector2f(1.0f, 2.0f));
        Physics2DTesting::StepPhysics2D();
        target.SetEnabled(false);
        // The step may already have pulled the body from (1, 2) towards the target, so the
        // expected position is read here, with the joint off, instead of being assumed.
        const Vector2f at = body.GetPosition();
        target.SetEnabled(true);
        EXPECT_EQ(target.GetTarget().x, automatic ? at.x : 5.0f);
        EXPECT_EQ(target.GetTarget().y, automatic ? at.y : 0.0f);
    }
}

// The scaled anchor, not the body's origin, is dragged to the target.
TEST_F(Physics2DTest, TargetJointBringsItsScaledAnchorToTheTarget)
{
    Rigidbody2D& body = MakeBody("dragged", 0.0f, 0.0f);
    body.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    body.SetGravityScale(0.0f);
    auto& target = Physics2DTesting::AddToBody<TargetJoint2D>(body, "TargetJoint2D");
    // With the automatic target left on, a re-creation of the joint could replace the target with
    // the body's position.
    target.SetAutoConfigureTarget(false);
    target.SetAnchor(Vector2f(0.5f, 0.0f));
    // Fetched after SetAnchor, which re-creates the joint; a pointer taken earlier would dangle.
    // The later SetTarget keeps this joint, so the pointer stays good to the end.
    auto* joint = static_cast<b2MouseJoint*>(target.GetJoint());
    ASSERT_NE(joint, nullptr);
    // The local anchor 0.5 times the scale 2 gives 1.0 in world units, with the body unrotated at
    // the origin.
    EXPECT_NEAR(joint->GetAnchorB().x, 1.0f, 1e-5);
    EXPECT_NEAR(joint->GetAnchorB().y, 0.0f, 1e-5);
    target.SetTarget(Vector2f(4.0f, 3.0f));
    // The joint is a damped spring that closes the distance gradually, hence many steps and a
    // tolerance of 0.05.
    Physics2DTesting::StepPhysics2D(200);
    EXPECT_NEAR(joint->GetAnchorB().x, 4.0f, 0.05f);
    EXPECT_NEAR(joint->GetAnchorB().y, 3.0f, 0.05f);
    // The anchor sits 1 unit from the origin however the body turns, so once the anchor is on the
    // target the origin must still be about 1 away. Had the origin been dragged there, this
    // distance would be near 0.
    EXPECT_GT(Magnitude(body.GetPosition() - Vector2f(4.0f, 3.0f)), 0.5f); // not the origin
}

// Covers both sources of the offsets: first measured from the bodies' poses on connecting, then
// set by hand and driven by stepping.
TEST_F(Physics2DTest, RelativeJointConfiguresAndDrivesItsOffsets)
{
    struct Case
    {
        float turnB; // degrees
        float angular;
    };
    const Case cases[] = {{0.0f, 0.0f}, {90.0f, 90.0f}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.turnB);
        Rigidbody2D& a = MakeBody("a", 0.0f, 0.0f);
        Rigidbody2D& b = MakeBody("b", 1.0f, 0.0f);
        // Turned before connecting, since the offsets are measured at that moment: b at (1, 0)
        // turned by 90 degrees against an unturned a gives a linear offset of (1, 0) and an
        // angular one of 90.
        b.SetRotation(test.turnB);
        auto& relative = Physics2DTesting::AddToBody<RelativeJoint2D>(a, "RelativeJoint2D");
        relative.SetConnectedBody(&b);
        EXPECT_NEAR(relative.GetLinearOffset().x, 1.0f, 1e-5);
        EXPECT_NEAR(relative.GetLinearOffset().y, 0.0f, 1e-5);
        EXPECT_NEAR(relative.GetAngularOffset(), test.angular, 1e-3);
        DestroyObjectHighLevel(&a.GetGameObject(), true);
        DestroyObjectHighLevel(&b.GetGameObject(), true);
    }

    Rigidbody2D& a = MakeBody("a", 0.0f, 0.0f);
    // A kinematic a isn't moved by the joint, so the whole correction has to show up in b.
    a.SetIsKinematic(true);
    Rigidbody2D& b = MakeBody("b", 0.0f, 0.0f);
    b.SetGravityScale(0.0f);
    auto& relative = Physics2DTesting::AddToBody<RelativeJoint2D>(a, "RelativeJoint2D");
    relative.SetEnabled(false);
    // Must come before the bodies are connected: both have the same pose, so automatic
    // configuration would measure an angle of 0 and overwrite the 45 set below.
    relative.SetAutoConfigureOffset(false);
    relative.SetAngularOffset(45.0f);
    EXPECT_EQ(relative.GetAngularOffset(), 45.0f);
    // Out-of-range values are clamped, not refused: the scale 1.5 is stored as 1 and the torque -1
    // as 0.
    relative.SetCorrectionScale(1.5f);
    relative.SetMaxTorque(-1.0f);
    EXPECT_EQ(relative.GetCorrectionScale(), 1.0f);
    EXPECT_EQ(relative.GetMaxTorque(), 0.0f);
    // The clamp above left a maximum torque of 0, with which the joint could not turn b at all.
    relative.SetMaxTorque(100.0f);
    relative.SetConnectedBody(&b);
    relative.SetEnabled(true);
    ASSERT_NE(relative.GetJoint(), nullptr);
    Physics2DTesting::StepPhysics2D(100);
    EXPECT_NEAR(b.GetRotation() - a.GetRotation(), 45.0f, 0.5f);
}

// A rigid weld keeps its reference angle across disable and enable, and measures it anew for
// a new connected body.
TEST_F(Physics2DTest, FixedJointKeepsItsReferenceAngle)
{
    Rigidbody2D& body = MakeBody("welded", 0.0f, 0.0f);
    body.SetGravityScale(0.0f);
    auto& fixed = Physics2DTesting::AddToBody<FixedJoint2D>(body, "FixedJoint2D");
    EXPECT_EQ(fixed.GetFrequency(), 0.0f);
    // A frequency of 0 means a rigid weld, which Box2D expresses as zero stiffness.
    EXPECT_EQ(static_cast<b2WeldJoint*>(fixed.GetJoint())->GetStiffness(), 0.0f);
    // The weld was made at angle 0. Turning the body now makes a wrongly repeated measurement
    // visible, as it would no longer give 0. No step runs in this test, so the body stays at 30
    // degrees throughout.
    body.SetRotation(30.0f);
    fixed.SetAnchor(Vector2f(0.0f, 0.0f)); // a re-creation keeps the angle
    EXPECT_NEAR(fixed.GetReferenceAngle(), 0.0f, 1e-4);
    fixed.SetEnabled(false);
    fixed.SetEnabled(true);
    EXPECT_NEAR(fixed.GetReferenceAngle(), 0.0f, 1e-4);
    Rigidbody2D& other = MakeBody("other", 1.0f, 0.0f);
    fixed.SetConnectedBody(&other);
    // The reference is the connected body's angle minus the joint's own body's: 0 - 30 = -30.
    EXPECT_NEAR(fixed.GetReferenceAngle(), -30.0f, 1e-3);
    // Any positive frequency makes the weld springy, so the Box2D joint must now carry a
    // stiffness.
    fixed.SetFrequency(3.0f);
    EXPECT_GT(static_cast<b2WeldJoint*>(fixed.GetJoint())->GetStiffness(), 0.0f);
}

// Both limits start at 1 and are clamped to between 0 and 1000000: -2 becomes 0 and 3000000
// becomes 1000000.
TEST_F(Physics2DTest, FrictionJointDefaultsAndClamps)
{
    Rigidbody2D& body = MakeBody("rubbing", 0.0f, 0.0f);
    auto& friction = Physics2DTesting::AddToBody<FrictionJoint2D>(body, "FrictionJoint2D");
    EXPECT_EQ(friction.GetMaxForce(), 1.0f);
    EXPECT_EQ(friction.GetMaxTorque(), 1.0f);
    friction.SetMaxForce(-2.0f);
    friction.SetMaxTorque(3000000.0f);
    EXPECT_EQ(friction.GetMaxForce(), 0.0f);
    EXPECT_EQ(friction.GetMaxTorque(), 1000000.0f);
    // Fetched after the setters, so these checks show that the clamped values, not the raw ones,
    // reached the Box2D joint.
    auto* joint = static_cast<b2FrictionJoint*>(friction.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetMaxForce(), 0.0f);
    EXPECT_EQ(joint->GetMaxTorque(), 1000000.0f);
}

// Non-finite script values are refused with a warning naming the component; nothing changes.
TEST_F(Physics2DTest, NonFiniteJointSettingsAreRefused)
{
    Rigidbody2D& body = MakeBody("guarded", 0.0f, 0.0f);
    auto& relative = Physics2DTesting::AddToBody<RelativeJoint2D>(body, "RelativeJoint2D");
    auto& target = Physics2DTesting::AddToBody<TargetJoint2D>(MakeBody("dragged", 0.0f, 0.0f), "TargetJoint2D");
    const float nan = std::nanf("");
    CapturedLog log;
    // One bad component is enough to refuse a whole vector: here x is NaN beside a finite y, and
    // the target below has a finite x beside an infinite y.
    relative.SetLinearOffset(Vector2f(nan, 1.0f));
    relative.SetAngularOffset(INFINITY);
    target.SetTarget(Vector2f(1.0f, INFINITY));
    target.SetFrequency(nan);
    // One warning for each of the four calls above, so none is dropped or reported twice.
    EXPECT_EQ(log.Count("not finite"), 4u);
    EXPECT_TRUE(log.Contains("RelativeJoint2D.linearOffset"));
    EXPECT_TRUE(log.Contains("TargetJoint2D.target"));
    EXPECT_TRUE(std::isfinite(relative.GetLinearOffset().x));
    EXPECT_TRUE(std::isfinite(relative.GetAngularOffset()));
    EXPECT_TRUE(std::isfinite(target.GetTarget().y));
    EXPECT_EQ(target.GetFrequency(), 5.0f);
}
} // namespace FreeJoint2DTests

namespace FreeJoint2DTests
{
namespace
{
// Adds the scene builder to the common fixture. It holds no state of its own, so nothing carries
// over between runs through the fixture.
class JointSceneTest : public Physics2DTest
{
protected:
    // Every joint kind between pairs of bodies, every effector with a body in it and a
    // constant force, stepped; the poses' bits, in order.
    std::vector<uint32_t> RunJointScene();
};

// Builds, steps, records and destroys the whole scene. The poses come back as raw 32-bit words, x,
// y and rotation for each body in creation order, so the result stays usable after the objects are
// gone.
std::vector<uint32_t> JointSceneTest::RunJointScene()
{
    // Box2D's results follow the order its broad phase meets pairs in, which a world that held
    // other shapes before changes: each run starts from a fresh (empty) world.
    RecreatePhysicsWorld2D();
    // The order is part of the scene: it fixes both the creation order and the place of each pose
    // in the result.
    const char* const kinds[] = {"SpringJoint2D", "DistanceJoint2D", "HingeJoint2D",
                                 "SliderJoint2D", "WheelJoint2D",    "RelativeJoint2D",
                                 "FixedJoint2D",  "FrictionJoint2D", "TargetJoint2D"};
    std::vector<Orvane::GameObject*> objects;
    std::vector<Rigidbody2D*> bodies;
    // Advances by 3 after each group to keep the groups apart: the joint pairs stand at 0 to 24,
    // the effectors at 27 to 39 and the pushed body at 42.
    float x = 0.0f;
    for (const char* kind : kinds)
    {
        Rigidbody2D& a = MakeBody("a", x, 0.0f);
        Rigidbody2D& b = MakeBody("b", x + 0.7f, -0.9f);
        // The spin, like the offset between the two bodies, gives the joints something to work
        // against.
        b.SetAngularVelocity(40.0f);
        AddComponents(a.GetGameObject(), kind, nullptr);
        auto* joint = a.GetGameObject().QueryComponent<Joint2D>();
        // A kind that uses no connected body skips this, and its b stays unattached; b is still
        // stepped and recorded, so the number of poses doesn't depend on the kind.
        if (joint->UseConnectedBody())
            joint->SetConnectedBody(&b);
        objects.push_back(&a.GetGameObject());
        objects.push_back(&b.GetGameObject());
        bodies.push_back(&a);
        bodies.push_back(&b);
        x += 3.0f;
    }
    // Each effector (on a trigger, or a solid box for the surface and the platform) with a box
    // body dropped into or onto it; a constant force on one more.
    const char* const effectors[] = {"AreaEffector2D", "PointEffector2D", "SurfaceEffector2D", "BuoyancyEffector2D",
                                     "PlatformEffector2D"};
    for (const char* kind : effectors)
    {
        const bool solid = std::strcmp(kind, "SurfaceEffector2D") == 0 || std::strcmp(kind, "PlatformEffector2D") == 0;
        // The field gets no rigid body, so its collider stays still. It is listed for destruction
        // but adds no pose to the result.
        Transform& field = ObjectModelTesting::MakeTransform(kind);
        field.SetPosition(Vector3f(x, -1.0f, 0.0f));
        AddComponents(field.GetGameObject(), "BoxCollider2D", nullptr);
        auto& box = ObjectModelTesting::Get<BoxCollider2D>(field.GetGameObject());
        box.SetSize(Vector2f(2.0f, solid ? 0.5f : 2.0f));
        box.SetIsTrigger(!solid);
        box.SetUsedByEffector(true);
        AddComponents(field.GetGameObject(), kind, nullptr);
        objects.push_back(&field.GetGameObject());
        // A solid box has its top at -1 + 0.25 = -0.75, so a visitor at 0.5 falls onto it. A
        // trigger spans -2 to 0, so a visitor at -0.5 starts inside.
        Rigidbody2D& body = MakeBody("visitor", x + 0.3f, solid ? 0.5f : -0.5f);
        body.SetAngularVelocity(30.0f);
        AddComponents(body.GetGameObject(), "BoxCollider2D", nullptr);
        ObjectModelTesting::Get<BoxCollider2D>(body.GetGameObject()).SetSize(Vector2f(0.4f, 0.4f));
        objects.push_back(&body.GetGameObject());
        bodies.push_back(&body);
        x += 3.0f;
    }
    Rigidbody2D& pushed = MakeBody("pushed", x, 0.0f);
    AddComponents(pushed.GetGameObject(), "ConstantForce2D", nullptr);
    auto& force = ObjectModelTesting::Get<ConstantForce2D>(pushed.GetGameObject());
    // The relative force turns with the body, so the torque below keeps changing the direction of
    // the push and ties the position to the rotation.
    force.SetRelativeForce(Vector2f(3.0f, 12.0f));
    force.SetTorque(20.0f);
    objects.push_back(&pushed.GetGameObject());
    bodies.push_back(&pushed);
    // No player loop runs here, so the force's fixed update is called by hand; without it the
    // constant force would never be applied.
    for (int step = 0; step < 120; ++step)
    {
        // The fixed behaviours run before the physics step, as in the player loop.
        force.FixedUpdate();
        Physics2DTesting::StepPhysics2D();
    }
    std::vector<uint32_t> bits;
    for (Rigidbody2D* body : bodies)
    {
        // Copied as bits because comparing floats would be looser in one case and stricter in
        // another: 0 equals -0, while NaN differs from itself.
        const float values[] = {body->GetPosition().x, body->GetPosition().y, body->GetRotation()};
        for (const float value : values)
        {
            uint32_t word;
            std::memcpy(&word, &value, 4);
            bits.push_back(word);
        }
    }
    // Only after the poses are read, since the body pointers die with their game objects.
    for (Orvane::GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
    return bits;
}
} // namespace

// The same scene of every joint and effector, run twice, ends in bit-identical poses.
TEST_F(JointSceneTest, EveryJointAndEffectorKindIsDeterministic)
{
    const std::vector<uint32_t> first = RunJointScene();
    const std::vector<uint32_t> second = RunJointScene();
    // 9 joint pairs give 18 bodies, plus 5 visitors and the pushed one: 24 bodies with 3 values
    // each make 72. Checked first, so that two empty or shortened results can't pass as equal.
    ASSERT_EQ(first.size(), 72u);
    EXPECT_EQ(first, second);
}
} // namespace FreeJoint2DTests

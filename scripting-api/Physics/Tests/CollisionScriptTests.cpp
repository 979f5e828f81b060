// The collision report's and the contact's faces over reports the module builds from a contact
// record: each side names the other party, `other` is the body when there is one and the
// collider when not, the kept-for-older-scripts sums, contacts in order through the enumerator,
// and contact colliders found again by instance ID (null once destroyed).
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "scripting-api/Physics/Collision.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CollisionScriptTests
{
using OrvaneEngine::CollisionRef;
using CollisionFaceTest = PhysicsScriptTesting::PhysicsScriptTest;

CollisionRef ReportOf(::Collision& record, bool flipped)
{
    record.flipped = flipped;
    const ScriptRef<MonoObject> made(ConvertContactToMono(&record));
    return CollisionRef(dynamic_cast<OrvaneEngine::Collision*>(made.Get()));
}

Collider& SphereOf(Rigidbody& body)
{
    return *static_cast<Collider*>(
        body.GetGameObject().QueryComponentExactTypeImplementation(SphereCollider::kClassID));
}

TEST_F(CollisionFaceTest, EachSideNamesTheOtherPartyByItsBodyOrItsCollider)
{
    // A ball on a body hits a static wall.
    Rigidbody& ball = AddBody("ball", Vector3f(0, 0, 0));
    BoxCollider& wall = AddBox("wall", Vector3f(1, 0, 0));
    ::Collision record;
    record.rigidbodies[0] = &ball;
    record.colliders[0] = &SphereOf(ball);
    record.colliders[1] = &wall;
    record.impulse = Vector3f(-4, 0, 0);
    record.relativeVelocity = Vector3f(3, 0, 0);
    record.contacts.push_back({{&SphereOf(ball), &wall}, Vector3f(0.5f, 0, 0), Vector3f(-1, 0, 0)});

    const CollisionRef atBall = ReportOf(record, false);
    const CollisionRef atWall = ReportOf(record, true);
    ASSERT_TRUE(atBall);
    ASSERT_TRUE(atWall);
    // The ball hears of the wall, which has no body: `other` is its collider.
    EXPECT_FALSE(atBall.get_rigidbody());
    EXPECT_EQ(atBall.get_collider().GetInstanceID(), wall.GetInstanceID());
    EXPECT_EQ(atBall.get_other().GetInstanceID(), wall.GetInstanceID());
    EXPECT_EQ(atBall.get_gameObject().get_name(), "wall");
    EXPECT_EQ(atBall.get_transform().GetInstanceID(), wall.GetGameObject().GetComponentTransform().GetInstanceID());
    // The wall hears of the ball's body.
    EXPECT_EQ(atWall.get_rigidbody().GetInstanceID(), ball.GetInstanceID());
    EXPECT_EQ(atWall.get_other().GetInstanceID(), ball.GetInstanceID());
    EXPECT_EQ(atWall.get_gameObject().get_name(), "ball");

    for (const CollisionRef& report : {atBall, atWall})
    {
        EXPECT_EQ(report.get_impulse().x, -4.0f) << "the impulse is the same on both sides";
        EXPECT_EQ(report.get_impactForceSum().x, report.get_relativeVelocity().x);
        EXPECT_EQ(report.get_frictionForceSum().x, 0.0f);
        EXPECT_EQ(report.get_frictionForceSum().y, 0.0f);
        EXPECT_EQ(report.get_frictionForceSum().z, 0.0f);
    }
    EXPECT_EQ(atBall.get_relativeVelocity().x, -atWall.get_relativeVelocity().x);
    // The contact seen from each side: its own collider first, the normal towards itself.
    const OrvaneEngine::ContactPointValue ballSide = atBall.get_contacts().at(0);
    const OrvaneEngine::ContactPointValue wallSide = atWall.get_contacts().at(0);
    EXPECT_EQ(ballSide.get_thisCollider().GetInstanceID(), SphereOf(ball).GetInstanceID());
    EXPECT_EQ(ballSide.get_otherCollider().GetInstanceID(), wall.GetInstanceID());
    EXPECT_EQ(wallSide.get_thisCollider().GetInstanceID(), wall.GetInstanceID());
    EXPECT_EQ(ballSide.get_normal().x, -wallSide.get_normal().x);
    EXPECT_EQ(wallSide.get_point().x, 0.5f);
}

TEST_F(CollisionFaceTest, AReportWalksItsContactsInOrderAndLosesDestroyedColliders)
{
    BoxCollider& first = AddBox("first", Vector3f(0, 0, 0));
    BoxCollider& second = AddBox("second", Vector3f(1, 0, 0));
    ::Collision record;
    record.colliders[0] = &first;
    record.colliders[1] = &second;
    for (float x : {0.1f, 0.2f, 0.3f})
        record.contacts.push_back({{&first, &second}, Vector3f(x, 0, 0), Vector3f(0, 1, 0)});
    const CollisionRef report = ReportOf(record, false);

    CollisionRef::Enumerator walk = report.GetEnumerator();
    EXPECT_EQ(
        ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)walk.get_Current(); }).rfind("InvalidOperation", 0),
        0u)
        << "no current contact before the first step";
    std::vector<float> seen;
    while (walk.MoveNext())
        seen.push_back(walk.get_Current().get_point().x);
    EXPECT_EQ(seen, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    walk.Reset();
    ASSERT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.get_Current().get_point().x, 0.1f);

    const OrvaneEngine::ContactPointValue contact = report.get_contacts().at(2);
    DestroyObjectHighLevel(&second);
    EXPECT_FALSE(contact.get_otherCollider()) << "the id names no collider any more";
    EXPECT_EQ(contact.get_thisCollider().GetInstanceID(), first.GetInstanceID());
    EXPECT_FALSE(OrvaneEngine::ContactPointValue::ColliderFromInstanceId(0));
    // An id of an object that is no collider.
    EXPECT_FALSE(OrvaneEngine::ContactPointValue::ColliderFromInstanceId(
        first.GetGameObject().GetComponentTransform().GetInstanceID()));
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([] { (void)CollisionRef().get_collider(); }), "");
}
} // namespace CollisionScriptTests

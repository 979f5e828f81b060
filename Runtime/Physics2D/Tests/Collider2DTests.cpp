#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

namespace Collider2DTests
{
namespace
{
using Physics2DTesting::Physics2DTest;

Quaternionf ZRotation(float degrees)
{
    const float half = degrees * 0.017453292f * 0.5f;
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}

BoxCollider2D& AddBox(Orvane::GameObject& go)
{
    AddComponents(go, "BoxCollider2D", nullptr);
    return ObjectModelTesting::Get<BoxCollider2D>(go);
}

BoxCollider2D& MakeBox(const char* name, Transform* parent = nullptr)
{
    return AddBox(ObjectModelTesting::MakeTransform(name, parent).GetGameObject());
}

const b2PolygonShape& PolygonOf(const Collider2D& collider, size_t fixture = 0)
{
    return *static_cast<const b2PolygonShape*>(collider.GetFixtures()[fixture]->GetShape());
}

// A rebuild makes fresh fixtures with the material's friction: a marker friction written
// straight into the fixture survives only while nothing was rebuilt.
constexpr float kMarker = 0.77f;
void MarkFixtures(Collider2D& collider)
{
    for (b2Fixture* fixture : collider.GetFixtures())
        fixture->SetFriction(kMarker);
}
bool WasRebuilt(const Collider2D& collider)
{
    return collider.GetFixtures().empty() || collider.GetFixtures()[0]->GetFriction() != kMarker;
}
} // namespace

// A child collider of a body lives in the body's space, not in the world's.
TEST_F(Physics2DTest, ChildColliderFixtureLiesInBodySpace)
{
    Rigidbody2D& body = MakeBody("body", 10.0f, 0.0f);
    Transform& bodyTransform = body.GetGameObject().GetComponentTransform();
    bodyTransform.SetRotation(ZRotation(90.0f));
    Transform& child = ObjectModelTesting::MakeTransform("child", &bodyTransform);
    child.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    BoxCollider2D& box = AddBox(child.GetGameObject());

    ASSERT_EQ(box.GetShapeCount(), 1u);
    EXPECT_EQ(box.GetAttachedBody(), body.GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(false), &body);
    const b2Vec2 centroid = PolygonOf(box).m_centroid;
    EXPECT_NEAR(centroid.x, 1.0f, 1e-5);
    EXPECT_NEAR(centroid.y, 0.0f, 1e-5);
    // In the world the box sits at (10, 1).
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(bounds.m_Center.x, 10.0f, 1e-5);
    EXPECT_NEAR(bounds.m_Center.y, 1.0f, 1e-5);
}

// A collider on its body's own object rebuilds for scale, never for moves in the plane;
// re-parenting rebuilds only when the body changes.
TEST_F(Physics2DTest, TransformChangesRebuildOnlyWhenTheBodySpaceGeometryChanges)
{
    Rigidbody2D& body = MakeBody("body", 0.0f, 0.0f);
    BoxCollider2D& box = AddBox(body.GetGameObject());
    Transform& transform = body.GetGameObject().GetComponentTransform();
    MarkFixtures(box);
    transform.SetPosition(Vector3f(3.0f, 4.0f, 0.0f));
    transform.SetRotation(ZRotation(30.0f));
    EXPECT_FALSE(WasRebuilt(box));

    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    ASSERT_TRUE(WasRebuilt(box));
    b2AABB extent;
    PolygonOf(box).ComputeAABB(&extent, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)), 0);
    EXPECT_NEAR(extent.upperBound.x - extent.lowerBound.x, 2.0f + 2.0f * g_Box2DTuning.polygonRadius, 1e-5);

    // Under another body: the fixtures move to it at once.
    Rigidbody2D& other = MakeBody("other", 5.0f, 0.0f);
    BoxCollider2D& child = MakeBox("child", &transform);
    ASSERT_EQ(child.GetAttachedBody(), body.GetBody());
    child.GetGameObject().GetComponentTransform().SetParent(&other.GetGameObject().GetComponentTransform());
    EXPECT_EQ(child.GetAttachedBody(), other.GetBody());

    // Under a plain object below the same body: nothing is rebuilt.
    Transform& plain = ObjectModelTesting::MakeTransform("plain", &other.GetGameObject().GetComponentTransform());
    MarkFixtures(child);
    child.GetGameObject().GetComponentTransform().SetParent(&plain);
    EXPECT_FALSE(WasRebuilt(child));
    EXPECT_EQ(child.GetAttachedBody(), other.GetBody());
}

// The fixture life follows the collider's enabled state, and the base's answers.
TEST_F(Physics2DTest, ColliderBaseAnswers)
{
    BoxCollider2D& box = MakeBox("ground box");
    box.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0.0f, 0.0f, 3.0f));
    ASSERT_EQ(box.GetShapeCount(), 1u);
    EXPECT_EQ(box.GetAttachedBody(), GetPhysicsGroundBody2D());
    EXPECT_EQ(box.GetAttachedRigidbody(true), nullptr);

    // Bounds without the skin.
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(bounds.m_Center.x, 0.0f, 1e-6);
    EXPECT_NEAR(bounds.m_Center.y, 0.0f, 1e-6);
    EXPECT_EQ(bounds.m_Center.z, 3.0f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.5f, 1e-6);
    EXPECT_NEAR(bounds.m_Extent.y, 0.5f, 1e-6);
    EXPECT_EQ(bounds.m_Extent.z, 0.0f);

    // No material anywhere: 0.4 and 0; a material gives its own.
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.0f);
    auto* material = static_cast<PhysicsMaterial2D*>(
        Object::Produce(PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->SetFriction(0.9f);
    material->SetBounciness(0.5f);
    box.SetMaterial(PPtr<PhysicsMaterial2D>(material));
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.9f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.5f);

    EXPECT_TRUE(box.OverlapPoint(Vector2f(0.4f, -0.4f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.6f, 0.0f)));
    EXPECT_FALSE(box.IsTouching(&box));

    box.SetEnabled(false);
    EXPECT_EQ(box.GetShapeCount(), 0u);
    EXPECT_EQ(box.GetBounds().m_Extent.x, 0.0f);
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.0f, 0.0f)));
    EXPECT_EQ(GetPhysicsGroundBody2D()->GetFixtureList(), nullptr);
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShapeCount(), 1u);

    // The offset moves the geometry; a trigger rebuilds as a sensor.
    box.SetOffset(Vector2f(2.0f, 0.0f));
    EXPECT_NEAR(box.GetBounds().m_Center.x, 2.0f, 1e-6);
    box.SetIsTrigger(true);
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());

    // Edges contain no points.
    Orvane::GameObject& edgeObject = ObjectModelTesting::MakeGameObject("edge", "EdgeCollider2D");
    EXPECT_FALSE(ObjectModelTesting::Get<EdgeCollider2D>(edgeObject).OverlapPoint(Vector2f(0.0f, 0.0f)));
}

// Density reaches the fixtures only through a body with auto mass.
TEST_F(Physics2DTest, DensityNeedsABodyWithAutoMass)
{
    Rigidbody2D& body = MakeBody("body", 0.0f, 0.0f);
    BoxCollider2D& box = AddBox(body.GetGameObject());
    {
        CapturedLog log;
        box.SetDensity(2.0f);
        EXPECT_TRUE(log.Contains("Density cannot be set on the collider unless it is attached to a rigid-body that "
                                 "is using auto-mass."));
    }
    EXPECT_EQ(box.GetDensity(), 1.0f);
    EXPECT_EQ(box.GetFixtureDensity(), 1.0f);

    body.SetUseAutoMass(true);
    box.SetDensity(2.0f);
    EXPECT_EQ(box.GetFixtureDensity(), 2.0f);
    EXPECT_NEAR(body.GetMass(), 2.0f, 1e-5);
    box.SetDensity(5e6f);
    EXPECT_EQ(box.GetDensity(), Collider2D::kMaxDensity);
}

// Leaving a body: the collider falls back to the ground body when its rigid body goes.
TEST_F(Physics2DTest, ColliderFollowsItsBodyAway)
{
    Rigidbody2D& body = MakeBody("body", 1.0f, 2.0f);
    BoxCollider2D& box = AddBox(body.GetGameObject());
    ASSERT_EQ(box.GetAttachedBody(), body.GetBody());
    DestroyObjectHighLevel(&body, true);
    ASSERT_EQ(box.GetShapeCount(), 1u);
    EXPECT_EQ(box.GetAttachedBody(), GetPhysicsGroundBody2D());
    EXPECT_NEAR(box.GetBounds().m_Center.x, 1.0f, 1e-5);
    EXPECT_NEAR(box.GetBounds().m_Center.y, 2.0f, 1e-5);
}
} // namespace Collider2DTests

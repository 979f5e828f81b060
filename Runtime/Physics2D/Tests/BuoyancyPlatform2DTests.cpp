#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace BuoyancyPlatform2DTests
{
namespace
{
using Physics2DTesting::MakeEffector;
using Physics2DTesting::Physics2DTest;
using Physics2DTesting::StepPhysics2D;

constexpr float kDt = 0.02f;

// A water pool 10 wide whose surface is at y = 0, without drag.
BuoyancyEffector2D& MakePool()
{
    auto& pool = MakeEffector<BuoyancyEffector2D>("pool", 0.0f, -5.0f, 10.0f, 10.0f, true);
    pool.SetSurfaceLevel(5.0f);
    pool.SetLinearDrag(0.0f);
    pool.SetAngularDrag(0.0f);
    return pool;
}

// The area and centroid of the part of a convex polygon (world points, counter-clockwise) below
// y = surface, by clipping it against the half-plane (Sutherland-Hodgman) and a shoelace sum.
float ClippedArea(const std::vector<b2Vec2>& polygon, float surface, b2Vec2& centroid)
{
    std::vector<b2Vec2> clipped;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const b2Vec2& a = polygon[i];
        const b2Vec2& b = polygon[(i + 1) % polygon.size()];
        const bool aIn = a.y < surface;
        const bool bIn = b.y < surface;
        if (aIn)
            clipped.push_back(a);
        if (aIn != bIn)
        {
            const float t = (surface - a.y) / (b.y - a.y);
            clipped.push_back(a + t * (b - a));
        }
    }
    double area = 0.0, cx = 0.0, cy = 0.0;
    for (size_t i = 0; i < clipped.size(); ++i)
    {
        const b2Vec2& a = clipped[i];
        const b2Vec2& b = clipped[(i + 1) % clipped.size()];
        const double cross = double(a.x) * b.y - double(b.x) * a.y;
        area += cross;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    area *= 0.5;
    if (area > 0.0)
        centroid.Set(float(cx / (6.0 * area)), float(cy / (6.0 * area)));
    return float(area);
}
} // namespace

// A unit box fully under the surface of a pool of density 2 under gravity (0, -9.81) is lifted
// by 19.62 a step at its centre: with its own weight 9.81 it gains 9.81 dt a step.
TEST_F(Physics2DTest, BuoyancyLiftsASubmergedBoxByItsDisplacedWeight)
{
    MakePool();
    Rigidbody2D& box = MakeBody("box", 0.0f, -3.0f);
    Physics2DTesting::AddToBody<BoxCollider2D>(box, "BoxCollider2D");
    box.SetAngularDrag(0.0f);
    StepPhysics2D(2);
    const float before = box.GetVelocity().y;
    StepPhysics2D();
    EXPECT_NEAR(box.GetVelocity().y - before, (19.62f - 9.81f) * kDt, 1e-5);
    EXPECT_NEAR(box.GetBody()->GetAngularVelocity(), 0.0f, 1e-6);
}

// The circle formula: a unit circle centred on the surface has half its area under, its
// centroid 4 / (3 pi) below the centre; wholly under or above gives pi or nothing.
TEST_F(Physics2DTest, SubmergedCircleAreaAndCentroid)
{
    b2Vec2 centroid(0.0f, 0.0f);
    EXPECT_NEAR(CalculateCircleSubmergedArea(b2Vec2(0.0f, 0.0f), 1.0f, 0.0f, centroid), 1.5707964f, 1e-6);
    EXPECT_NEAR(centroid.y, -4.0f / (3.0f * 3.1415927f), 1e-6);
    EXPECT_EQ(centroid.x, 0.0f);
    EXPECT_FLOAT_EQ(CalculateCircleSubmergedArea(b2Vec2(2.0f, -3.0f), 1.0f, 0.0f, centroid), 3.1415927f);
    EXPECT_EQ(centroid.y, -3.0f);
    EXPECT_EQ(CalculateCircleSubmergedArea(b2Vec2(0.0f, 3.0f), 1.0f, 0.0f, centroid), 0.0f);
}

// Random convex polygons at random poses against a clip of their world outline: the submerged
// area and centroid agree within 1e-4.
TEST_F(Physics2DTest, SubmergedPolygonAreaMatchesAClip)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    b2BodyDef def;
    b2Body* body = GetPhysicsWorld2D().CreateBody(&def);
    int partly = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        SCOPED_TRACE(trial);
        const int count = 3 + trial % 6;
        std::vector<b2Vec2> local;
        for (int i = 0; i < count; ++i)
        {
            const float angle = (float(i) + 0.8f * unit(random)) * 6.2831855f / float(count);
            const float radius = 0.5f + unit(random);
            local.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
        }
        b2PolygonShape shape;
        shape.Set(local.data(), count);
        b2FixtureDef fixtureDef;
        fixtureDef.shape = &shape;
        b2Fixture* fixture = body->CreateFixture(&fixtureDef);
        const b2Transform transform{b2Vec2{4.0f * unit(random) - 2.0f, 4.0f * unit(random) - 2.0f},
                                    b2Rot(6.2831855f * unit(random))};
        const float surface = 2.0f * unit(random) - 1.0f;
        b2MassData mass;
        shape.ComputeMass(&mass, 1.0f);
        b2Vec2 centroid(0.0f, 0.0f);
        const float area =
            CalculatePolygonSubmergedArea(transform, *fixture, mass.mass, mass.center, surface, centroid);
        std::vector<b2Vec2> world;
        for (int i = 0; i < shape.m_count; ++i)
            world.push_back(b2Mul(transform, shape.m_vertices[i]));
        b2Vec2 expectedCentroid(0.0f, 0.0f);
        const float expected = ClippedArea(world, surface, expectedCentroid);
        EXPECT_NEAR(area, expected, 1e-4);
        if (expected > 1e-3f && expected < mass.mass - 1e-3f)
            ++partly;
        if (expected > 1e-3f)
        {
            EXPECT_NEAR(centroid.x, expectedCentroid.x, 1e-4);
            EXPECT_NEAR(centroid.y, expectedCentroid.y, 1e-4);
        }
        body->DestroyFixture(fixture);
    }
    EXPECT_GT(partly, 50);
    GetPhysicsWorld2D().DestroyBody(body);
}

// What the pool leaves alone: a trigger fixture, a kinematic body and an edge collider get no
// buoyancy, and a force under the linear sleep tolerance wakes nobody.
TEST_F(Physics2DTest, BuoyancySkipsSensorsKinematicsEdgesAndTinyForces)
{
    BuoyancyEffector2D& pool = MakePool();
    Rigidbody2D& sensor = MakeBody("sensor", -3.0f, -3.0f);
    Physics2DTesting::AddToBody<BoxCollider2D>(sensor, "BoxCollider2D").SetIsTrigger(true);
    Rigidbody2D& kinematic = MakeBody("kinematic", 0.0f, -3.0f);
    Physics2DTesting::AddToBody<BoxCollider2D>(kinematic, "BoxCollider2D");
    kinematic.SetIsKinematic(true);
    Rigidbody2D& edge = MakeBody("edge", 3.0f, -3.0f);
    const Vector2f points[] = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
    Physics2DTesting::AddToBody<EdgeCollider2D>(edge, "EdgeCollider2D").SetPoints(points, 2);
    StepPhysics2D(2);
    // Box2D makes no contact between a kinematic and a static body: the pool holds two.
    EXPECT_EQ(pool.GetContacts().size(), 2u);
    const float sensorBefore = sensor.GetVelocity().y;
    const float edgeBefore = edge.GetVelocity().y;
    StepPhysics2D();
    EXPECT_NEAR(sensor.GetVelocity().y - sensorBefore, -9.81f * kDt, 1e-5);
    EXPECT_NEAR(edge.GetVelocity().y - edgeBefore, -9.81f * kDt, 1e-5);
    EXPECT_EQ(kinematic.GetVelocity().y, 0.0f);

    // Weightless and still: the force is 0, so the sleeping body stays asleep.
    Rigidbody2D& still = MakeBody("still", 0.0f, -7.0f);
    Physics2DTesting::AddToBody<BoxCollider2D>(still, "BoxCollider2D");
    still.SetGravityScale(0.0f);
    StepPhysics2D(2);
    still.SetSleeping(true);
    StepPhysics2D(2);
    EXPECT_TRUE(still.IsSleeping());
    still.SetGravityScale(1.0f);
    StepPhysics2D();
    EXPECT_FALSE(still.IsSleeping());
}

// The surface follows the object's position and Y scale, never its rotation; a drag too large
// for a light body is capped at mass / dt, so one step stops the body without reversing it.
TEST_F(Physics2DTest, BuoyancySurfaceScaleAndDragCap)
{
    BuoyancyEffector2D& pool = MakePool();
    Transform& transform = pool.GetGameObject().GetComponentTransform();
    transform.SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    pool.SetSurfaceLevel(1.0f);
    EXPECT_FLOAT_EQ(pool.GetSurfaceHeight(), -3.0f);
    transform.SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f)));
    EXPECT_FLOAT_EQ(pool.GetSurfaceHeight(), -3.0f);
    transform.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    pool.SetSurfaceLevel(5.0f);

    pool.SetLinearDrag(1000000.0f);
    Rigidbody2D& light = MakeBody("light", 0.0f, -3.0f);
    Physics2DTesting::AddToBody<BoxCollider2D>(light, "BoxCollider2D");
    light.SetGravityScale(0.0f);
    StepPhysics2D(2);
    light.SetVelocity(Vector2f(3.0f, 0.0f));
    StepPhysics2D(2);
    EXPECT_NEAR(light.GetVelocity().x, 0.0f, 1e-4);
    EXPECT_GE(light.GetVelocity().x, -1e-5);
}

namespace
{
// A platform 4 wide and 0.5 thick at the origin, and a unit box body at height y moving at vy.
struct PlatformScene
{
    PlatformEffector2D* platform = nullptr;
    Rigidbody2D* box = nullptr;
};

PlatformScene MakePlatformScene(Physics2DTesting::Physics2DTest&, Rigidbody2D& box, float vy)
{
    PlatformScene scene;
    scene.platform = &MakeEffector<PlatformEffector2D>("platform", 0.0f, 0.0f, 4.0f, 0.5f, false);
    scene.box = &box;
    Physics2DTesting::AddToBody<BoxCollider2D>(box, "BoxCollider2D");
    box.SetFreezeRotation(true);
    box.SetVelocity(Vector2f(0.0f, vy));
    return scene;
}
} // namespace

// One-way platforms: a box thrown up from below passes through and one falling from above
// lands; with a surface arc of 0 the falling box passes too; turning one-way off while a box
// is passing through does not stop it.
TEST_F(Physics2DTest, PlatformLetsBodiesUpThroughAndHoldsThemOnTop)
{
    const struct
    {
        const char* name;
        float startY;
        float velocity;
        float surfaceArc;
        bool offMidway;
        bool passes;
    } cases[] = {{"up from below", -1.0f, 9.0f, 180.0f, false, true},
                 {"falling on top", 1.5f, 0.0f, 180.0f, false, false},
                 {"arc 0", 1.5f, 0.0f, 0.0f, false, true},
                 {"one-way off midway", -1.0f, 9.0f, 180.0f, true, true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        Rigidbody2D& box = MakeBody("box", 0.0f, test.startY);
        PlatformScene scene = MakePlatformScene(*this, box, test.velocity);
        scene.platform->SetSurfaceArc(test.surfaceArc);
        for (int step = 0; step < 60; ++step)
        {
            StepPhysics2D();
            if (test.offMidway && std::fabs(box.GetPosition().y) < 0.3f)
                scene.platform->SetUseOneWay(false);
        }
        if (test.startY < 0.0f)
        {
            // Up through, then back down onto the top (or still above it).
            EXPECT_GT(box.GetPosition().y, 0.7f) << box.GetPosition().y;
        }
        else if (test.passes)
        {
            EXPECT_LT(box.GetPosition().y, -1.0f);
        }
        else
        {
            EXPECT_NEAR(box.GetPosition().y, 0.75f, 0.02f);
        }
        if (test.offMidway)
        {
            EXPECT_FALSE(scene.platform->GetUseOneWay());
        }
        DestroyObjectHighLevel(&box.GetGameObject(), true);
        DestroyObjectHighLevel(&scene.platform->GetGameObject(), true);
    }
}

// Side contacts with side arc 1 and side friction off: a ball pressed against the platform's
// vertical side touches with friction 0; one touching its corner along a normal 10 degrees
// above the horizontal keeps the mixed friction.
TEST_F(Physics2DTest, PlatformSideFrictionByTheContactNormal)
{
    const struct
    {
        float degrees;
        bool side;
    } cases[] = {{0.0f, true}, {10.0f, false}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.degrees);
        auto& platform = MakeEffector<PlatformEffector2D>("platform", 0.0f, 0.0f, 4.0f, 2.0f, false);
        const float radians = test.degrees * 0.017453292f;
        // The corner (2, 1) for the 10-degree normal; the side's middle (2, 0) for the level one.
        const b2Vec2 from = test.degrees == 0.0f ? b2Vec2(2.0f, 0.0f) : b2Vec2(2.0f, 1.0f);
        const float reach = 0.49f;
        Rigidbody2D& ball = MakeBody("ball", from.x + reach * std::cos(radians), from.y + reach * std::sin(radians));
        auto& circle = Physics2DTesting::AddToBody<CircleCollider2D>(ball, "CircleCollider2D");
        circle.SetRadius(0.5f);
        ball.SetGravityScale(0.0f);
        StepPhysics2D();
        const b2ContactEdge* edge = ball.GetBody()->GetContactList();
        ASSERT_NE(edge, nullptr);
        ASSERT_TRUE(edge->contact->IsTouching());
        const b2Contact& contact = *edge->contact;
        const float mixed = std::sqrt(contact.GetFixtureA()->GetFriction() * contact.GetFixtureB()->GetFriction());
        EXPECT_FLOAT_EQ(contact.GetFriction(), test.side ? 0.0f : mixed);
        EXPECT_TRUE(contact.IsEnabled());
        DestroyObjectHighLevel(&ball.GetGameObject(), true);
        DestroyObjectHighLevel(&platform.GetGameObject(), true);
    }
}
} // namespace BuoyancyPlatform2DTests

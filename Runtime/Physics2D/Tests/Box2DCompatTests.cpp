#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace Box2DCompatTests
{
namespace
{
struct BeginCounter : b2ContactListener
{
    void BeginContact(b2Contact*) override { ++begins; }
    int begins = 0;
};

// A static sensor box around x = 0 and a dynamic body coming from x = -2 at 60 units/s with no
// gravity: it enters the sensor during the second step (0.02 s each). Answers the number of
// the step whose events first report the contact.
int StepOfFirstBegin(bool extraSensorPass)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    BeginCounter listener;
    world.SetContactListener(&listener);
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef sensor;
    sensor.shape = &box;
    sensor.isSensor = true;
    ground->CreateFixture(&sensor);

    b2BodyDef moverDef;
    moverDef.type = b2_dynamicBody;
    moverDef.position.Set(-2.0f, 0.0f);
    moverDef.linearVelocity.Set(60.0f, 0.0f);
    b2Body* mover = world.CreateBody(&moverDef);
    b2CircleShape circle;
    circle.m_radius = 0.1f;
    b2FixtureDef solid;
    solid.shape = &circle;
    solid.density = 1.0f;
    mover->CreateFixture(&solid);

    for (int step = 1; step <= 5; ++step)
    {
        if (extraSensorPass)
            Box2DCompat::Step(world, 0.02f, 8, 3);
        else
            world.Step(0.02f, 8, 3);
        if (listener.begins > 0)
            return step;
    }
    return 0;
}

// Refuses every call while its world is locked.
struct LockedCaller : b2ContactListener
{
    void BeginContact(b2Contact* contact) override
    {
        b2Body* body = contact->GetFixtureA()->GetBody();
        b2BodyDef def;
        created = Box2DCompat::CreateBody(*body->GetWorld(), def);
        moved = Box2DCompat::SetTransform(*body, 1.0f, 1.0f, 0.0f);
        ++calls;
    }
    b2Body* created = reinterpret_cast<b2Body*>(1);
    bool moved = true;
    int calls = 0;
};
} // namespace

// Without the pass Box2D reports the entry one step late; with it, in the step that moved the
// body in.
TEST(Box2DCompat, SensorPassReportsAnEntryInTheStepThatMadeIt)
{
    EXPECT_EQ(StepOfFirstBegin(false), 3);
    EXPECT_EQ(StepOfFirstBegin(true), 2);
}

TEST(Box2DCompat, MutatorsAreRefusedWhileTheWorldSteps)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    LockedCaller listener;
    world.SetContactListener(&listener);
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape box;
    box.SetAsBox(5.0f, 0.5f);
    ground->CreateFixture(&box, 0.0f);
    b2BodyDef fallerDef;
    fallerDef.type = b2_dynamicBody;
    fallerDef.position.Set(0.0f, 0.55f);
    b2Body* faller = world.CreateBody(&fallerDef);
    b2CircleShape circle;
    circle.m_radius = 0.1f;
    faller->CreateFixture(&circle, 1.0f);
    CapturedLog log;
    world.Step(0.02f, 8, 3);
    ASSERT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.created, nullptr);
    EXPECT_FALSE(listener.moved);
    EXPECT_TRUE(log.Contains("refused while the world is stepping"));
    EXPECT_EQ(world.GetBodyCount(), 2);
}
} // namespace Box2DCompatTests

#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace AnchoredJoint2DTests
{
namespace
{
using Physics2DTesting::Physics2DTest;


void MakeFreeMass(Rigidbody2D& body, float mass)
{
    body.SetUseAutoMass(false);
    body.SetMass(mass);
    body.SetInertia(0.0001f);
    body.SetDrag(0.0f);
    body.SetAngularDrag(0.0f);
}

// The mean period between upward zero crossings of a sampled signal, each crossing placed by
// linear interpolation within its step.
class CrossingClock
{
public:
    void Sample(float value, float dt)
    {
        if (m_Time > 0.0f && m_Previous < 0.0f && value >= 0.0f)
        {
            const float at = m_Time - dt + dt * (-m_Previous / (value - m_Previous));
            if (m_First < 0.0f)
                m_First = at;
            m_Last = at;
            ++m_Crossings;
        }
        m_Previous = value;
        m_Time += dt;
    }
    float Period() const { return m_Crossings > 1 ? (m_Last - m_First) / float(m_Crossings - 1) : 0.0f; }

private:
    float m_Previous = 0.0f;
    float m_Time = 0.0f;
    float m_First = -1.0f;
    float m_Last = -1.0f;
    int m_Crossings = 0;
};
} // namespace

TEST_F(Physics2DTest, NewHingeHasItsDefaults)
{
    Rigidbody2D& body = MakeBody("hinge", 0.0f, 0.0f);
    auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
    EXPECT_EQ(hinge.GetLimits().m_LowerAngle, 0.0f);
    EXPECT_EQ(hinge.GetLimits().m_UpperAngle, 359.0f);
    EXPECT_EQ(hinge.GetMotor().m_MaximumMotorForce, 10000.0f);
    EXPECT_EQ(hinge.GetMotor().m_MotorSpeed, 0.0f);
    EXPECT_FALSE(hinge.GetUseMotor());
    EXPECT_FALSE(hinge.GetUseLimits());
    EXPECT_TRUE(hinge.GetAutoConfigureConnectedAnchor());
    auto& distance = Physics2DTesting::AddToBody<DistanceJoint2D>(MakeBody("distance", 0.0f, 0.0f), "DistanceJoint2D");
    EXPECT_FALSE(distance.GetAutoConfigureConnectedAnchor());
    EXPECT_TRUE(distance.GetAutoConfigureDistance());
    auto& spring = Physics2DTesting::AddToBody<SpringJoint2D>(MakeBody("spring", 0.0f, 0.0f), "SpringJoint2D");
    EXPECT_FALSE(spring.GetAutoConfigureConnectedAnchor());
    EXPECT_EQ(spring.GetFrequency(), 1.0f);
    EXPECT_EQ(spring.GetDampingRatio(), 0.0f);
}

// Setting the motor or the limits turns them on, clamped, and reaches the live joint (in
// radians, the smaller limit first); an animation awake re-applies them without turning on
// what was off.
TEST_F(Physics2DTest, HingeSettersClampTurnOnAndReachTheLiveJoint)
{
    Rigidbody2D& body = MakeBody("hinge", 0.0f, 0.0f);
    auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
    hinge.SetMotor(JointMotor2D{2000000.0f, -3.0f});
    EXPECT_TRUE(hinge.GetUseMotor());
    EXPECT_EQ(hinge.GetMotor().m_MotorSpeed, 1000000.0f);
    EXPECT_EQ(hinge.GetMotor().m_MaximumMotorForce, 0.0f);
    hinge.SetMotor(JointMotor2D{90.0f, 5.0f});
    hinge.SetLimits(JointAngleLimits2D{30.0f, -45.0f});
    EXPECT_TRUE(hinge.GetUseLimits());
    EXPECT_EQ(hinge.GetLimits().m_LowerAngle, 30.0f); // the order given is kept
    auto* joint = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(joint->IsMotorEnabled());
    EXPECT_NEAR(joint->GetMotorSpeed(), 1.5707964f, 1e-6);
    EXPECT_EQ(joint->GetMaxMotorTorque(), 5.0f);
    EXPECT_NEAR(joint->GetLowerLimit(), -45.0f * 0.017453292f, 1e-6);
    EXPECT_NEAR(joint->GetUpperLimit(), 30.0f * 0.017453292f, 1e-6);

    hinge.SetUseMotor(false);
    hinge.SetUseLimits(false);
    hinge.AwakeFromLoad(kAnimationAwakeFromLoad);
    EXPECT_FALSE(hinge.GetUseMotor());
    EXPECT_FALSE(hinge.GetUseLimits());
    joint = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    EXPECT_FALSE(joint->IsMotorEnabled());
    EXPECT_FALSE(joint->IsLimitEnabled());
}

// The limit state Box2D 2.4 no longer keeps, from the angle against the limits.
TEST_F(Physics2DTest, HingeLimitStateFollowsTheAngle)
{
    struct Case
    {
        bool useLimits;
        float lower;
        float upper;
        float bodyAngle; // degrees; the joint angle is the ground's less the body's
        int state;
    };
    const Case cases[] = {
        {false, -10.0f, 10.0f, 20.0f, 0}, {true, -10.0f, 10.0f, 0.0f, 0},  {true, -10.0f, 10.0f, 20.0f, 1},
        {true, -10.0f, 10.0f, -20.0f, 2}, {true, 5.0f, 5.0f, 0.0f, 3},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.lower << " " << test.upper << " " << test.bodyAngle);
        Rigidbody2D& body = MakeBody("limited", 0.0f, 0.0f);
        auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
        hinge.SetLimits(JointAngleLimits2D{test.lower, test.upper});
        hinge.SetUseLimits(test.useLimits);
        body.GetBody()->SetTransform(body.GetBody()->GetPosition(), test.bodyAngle * 0.017453292f);
        EXPECT_EQ(hinge.GetLimitState(), test.state);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

// A pendulum of length 1 swinging 5 degrees has the period 2 pi sqrt(L / g).
TEST_F(Physics2DTest, HingePendulumSwingsWithTheAnalyticPeriod)
{
    const float angle = 5.0f * 0.017453292f;
    Rigidbody2D& bob = MakeBody("bob", std::sin(angle), 1.0f - std::cos(angle));
    MakeFreeMass(bob, 1.0f);
    auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(bob, "HingeJoint2D");
    hinge.SetAnchor(Vector2f(-std::sin(angle), std::cos(angle)));
    ASSERT_NEAR(hinge.GetConnectedAnchor().x, 0.0f, 1e-5);
    ASSERT_NEAR(hinge.GetConnectedAnchor().y, 1.0f, 1e-5);
    CrossingClock clock;
    for (int i = 0; i < 500; ++i)
    {
        Physics2DTesting::StepPhysics2D();
        clock.Sample(bob.GetPosition().x, 0.02f);
    }
    const float expected = 2.0f * 3.14159265f * std::sqrt((1.0f + 0.0001f) / 9.81f);
    EXPECT_NEAR(clock.Period(), expected, expected * 0.02f);
}

// Disabling and enabling keeps the reference angle (the joint angle goes on where it was);
// a new connected body measures it anew, so the joint angle starts at 0.
TEST_F(Physics2DTest, HingeKeepsItsReferenceAngleUntilTheBodiesChange)
{
    Rigidbody2D& body = MakeBody("turning", 0.0f, 0.0f);
    body.SetGravityScale(0.0f);
    auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
    body.GetBody()->SetTransform(body.GetBody()->GetPosition(), 0.5f);
    const float before = hinge.GetJointAngle();
    ASSERT_NEAR(before, -0.5f * 57.29578f, 1e-3);
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_NEAR(hinge.GetJointAngle(), before, 1e-3);
    hinge.SetAnchor(Vector2f(0.0f, 0.0f)); // a re-creation for an anchor keeps it too
    EXPECT_NEAR(hinge.GetJointAngle(), before, 1e-3);

    Rigidbody2D& other = MakeBody("other", 3.0f, 0.0f);
    other.SetGravityScale(0.0f);
    hinge.SetConnectedBody(&other);
    EXPECT_NEAR(hinge.GetJointAngle(), 0.0f, 1e-4);
}

TEST_F(Physics2DTest, DistanceSettersClampAndSwitchToARope)
{
    Rigidbody2D& body = MakeBody("link", 0.0f, 0.0f);
    auto& distance = Physics2DTesting::AddToBody<DistanceJoint2D>(body, "DistanceJoint2D");
    distance.SetAutoConfigureDistance(false); // else each re-creation measures it anew
    struct Case
    {
        float given;
        float stored;
    };
    const Case cases[] = {{0.0f, 0.005f}, {2000000.0f, 1000000.0f}, {2.5f, 2.5f}};
    for (const Case& test : cases)
    {
        distance.SetDistance(test.given);
        EXPECT_EQ(distance.GetDistance(), test.stored);
    }
    auto* joint = static_cast<b2DistanceJoint*>(distance.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetMinLength(), 2.5f);
    EXPECT_EQ(joint->GetMaxLength(), 2.5f);
    distance.SetMaxDistanceOnly(true);
    joint = static_cast<b2DistanceJoint*>(distance.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetMaxLength(), 2.5f);
    EXPECT_LT(joint->GetMinLength(), 0.01f);
    distance.SetDistance(4.0f);
    EXPECT_EQ(joint->GetMaxLength(), 4.0f);
}

// A rigid link auto-configured from anchors 3 apart stores 3 and holds it under gravity.
TEST_F(Physics2DTest, RigidDistanceHoldsItsAutoConfiguredLength)
{
    Rigidbody2D& anchor = MakeBody("anchor", 0.0f, 0.0f);
    anchor.SetIsKinematic(true);
    Rigidbody2D& weight = MakeBody("weight", 3.0f, 0.0f);
    MakeFreeMass(weight, 1.0f);
    auto& distance = Physics2DTesting::AddToBody<DistanceJoint2D>(weight, "DistanceJoint2D");
    distance.SetConnectedBody(&anchor);
    EXPECT_NEAR(distance.GetDistance(), 3.0f, 1e-5);
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        Physics2DTesting::StepPhysics2D();
        worst = std::max(worst, std::fabs(Magnitude(weight.GetPosition()) - 3.0f));
    }
    EXPECT_LT(worst, b2_linearSlop);
    EXPECT_LT(weight.GetPosition().y, -1.0f); // it swung down
}

// A spring's period is 1 / f, and stays so when its body's mass doubles: the stiffness
// follows the mass.
TEST_F(Physics2DTest, SpringPeriodFollowsItsFrequencyAcrossMassChanges)
{
    Rigidbody2D& body = MakeBody("bouncer", 2.5f, 0.0f);
    MakeFreeMass(body, 1.0f);
    body.SetGravityScale(0.0f);
    auto& spring = Physics2DTesting::AddToBody<SpringJoint2D>(body, "SpringJoint2D");
    spring.SetAutoConfigureDistance(false);
    spring.SetConnectedAnchor(Vector2f(0.0f, 0.0f));
    spring.SetDistance(2.0f);
    spring.SetFrequency(1.0f);
    for (const float mass : {1.0f, 2.0f})
    {
        SCOPED_TRACE(mass);
        body.SetMass(mass);
        body.SetPosition(Vector2f(2.5f, 0.0f));
        body.SetVelocity(Vector2f(0.0f, 0.0f));
        CrossingClock clock;
        for (int i = 0; i < 300; ++i)
        {
            Physics2DTesting::StepPhysics2D();
            clock.Sample(body.GetPosition().x - 2.0f, 0.02f);
        }
        EXPECT_NEAR(clock.Period(), 1.0f, 0.05f);
    }
}

TEST_F(Physics2DTest, SpringSettersClamp)
{
    Rigidbody2D& body = MakeBody("spring", 0.0f, 0.0f);
    auto& spring = Physics2DTesting::AddToBody<SpringJoint2D>(body, "SpringJoint2D");
    struct Case
    {
        float given;
        float ratio;
        float frequency;
    };
    const Case cases[] = {{-1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f}, {2000000.0f, 1.0f, 1000000.0f}};
    for (const Case& test : cases)
    {
        spring.SetDampingRatio(test.given);
        spring.SetFrequency(test.given);
        EXPECT_EQ(spring.GetDampingRatio(), test.ratio);
        EXPECT_EQ(spring.GetFrequency(), test.frequency);
    }
}

// Joints do not keep their bodies awake: a chain hanging still from the ground and a spring
// settling below its anchor fall asleep in the fixed step, and stay asleep, while their
// finite break limits keep both joints in the break walk. Each is its own island.
TEST_F(Physics2DTest, RestingHingeChainAndSpringFallAsleep)
{
    std::vector<Rigidbody2D*> bodies;
    Rigidbody2D* previous = nullptr;
    for (int i = 0; i < 10; ++i)
    {
        Rigidbody2D& link = MakeBody("link", 0.0f, -0.5f * float(i));
        auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(link, "HingeJoint2D");
        hinge.SetAnchor(Vector2f(0.0f, 0.25f));
        hinge.SetConnectedBody(previous);
        hinge.SetBreakForce(1e6f);
        previous = &link;
        bodies.push_back(&link);
    }
    Rigidbody2D& weight = MakeBody("weight", 10.0f, -2.0f);
    auto& spring = Physics2DTesting::AddToBody<SpringJoint2D>(weight, "SpringJoint2D");
    spring.SetConnectedAnchor(Vector2f(10.0f, 0.0f));
    spring.SetDampingRatio(0.5f);
    spring.SetBreakTorque(1e6f);
    bodies.push_back(&weight);
    const auto sleepers = [&bodies]()
    {
        int asleep = 0;
        for (const Rigidbody2D* body : bodies)
            asleep += body->IsSleeping() ? 1 : 0;
        return asleep;
    };
    Physics2DTesting::StepPhysics2D();
    ASSERT_EQ(sleepers(), 0);
    int steps = 1;
    while (sleepers() < int(bodies.size()) && steps < 300)
    {
        Physics2DTesting::StepPhysics2D();
        ++steps;
    }
    EXPECT_EQ(sleepers(), int(bodies.size())) << "after " << steps << " steps";
    Physics2DTesting::StepPhysics2D(100);
    EXPECT_EQ(sleepers(), int(bodies.size()));
    EXPECT_NEAR(bodies[9]->GetPosition().y, -4.5f, 0.05f);
}

// Distance and spring data of version 3 or older had no auto-configured distance.
TEST_F(Physics2DTest, OldDistanceDataTurnsAutoDistanceOff)
{
    for (const int version : {3, 4})
    {
        SCOPED_TRACE(version);
        Rigidbody2D& body = MakeBody("old", 0.0f, 0.0f);
        auto& distance = Physics2DTesting::AddToBody<DistanceJoint2D>(body, "DistanceJoint2D");
        auto& spring = Physics2DTesting::AddToBody<SpringJoint2D>(body, "SpringJoint2D");
        for (Joint2D* joint : {static_cast<Joint2D*>(&distance), static_cast<Joint2D*>(&spring)})
        {
            dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*joint);
            TypeTree stored;
            ObjectTransferTesting::GenerateObjectTree(*joint, stored);
            stored.GetNode(0).m_Version = version;
            ObjectTransferTesting::SafeReadObject(*joint, stored, bytes);
        }
        EXPECT_EQ(distance.GetAutoConfigureDistance(), version == 4);
        EXPECT_EQ(spring.GetAutoConfigureDistance(), version == 4);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}
} // namespace AnchoredJoint2DTests

namespace AnchoredJoint2DTests
{
TEST_F(Physics2DTest, SliderClampsItsLimitsAndMeasuresItsAngle)
{
    struct Case
    {
        JointTranslationLimits2D given;
        JointTranslationLimits2D stored;
    };
    const Case cases[] = {{{5.0f, 2.0f}, {5.0f, 5.0f}},
                          {{-2000000.0f, 3.0f}, {-1000000.0f, 3.0f}},
                          {{1.0f, 2000000.0f}, {1.0f, 1000000.0f}}};
    Rigidbody2D& body = MakeBody("slider", 0.0f, 0.0f);
    auto& slider = Physics2DTesting::AddToBody<SliderJoint2D>(body, "SliderJoint2D");
    for (const Case& test : cases)
    {
        slider.SetLimits(test.given);
        EXPECT_EQ(slider.GetLimits().m_LowerTranslation, test.stored.m_LowerTranslation);
        EXPECT_EQ(slider.GetLimits().m_UpperTranslation, test.stored.m_UpperTranslation);
    }
    EXPECT_TRUE(slider.GetUseLimits());
    // The connected anchor straight above the anchor: the axis points up.
    slider.SetConnectedAnchor(Vector2f(0.0f, 2.0f));
    EXPECT_NEAR(slider.GetAngle(), 90.0f, 1e-4);
}

// A motor drives the slider at its speed until the limit; the limit state reads 1 at the
// lower limit, 2 at the upper and 3 for equal limits.
TEST_F(Physics2DTest, SliderMotorRunsAtSpeedIntoItsLimits)
{
    Rigidbody2D& body = MakeBody("carriage", 0.0f, 0.0f);
    MakeFreeMass(body, 1.0f);
    body.SetGravityScale(0.0f);
    auto& slider = Physics2DTesting::AddToBody<SliderJoint2D>(body, "SliderJoint2D");
    slider.SetAutoConfigureAngle(false);
    slider.SetAngle(0.0f);
    slider.SetLimits(JointTranslationLimits2D{-1.0f, 1.0f});
    slider.SetMotor(JointMotor2D{-2.0f, 1000.0f});
    Physics2DTesting::StepPhysics2D(10);
    // The joint translation is body B's (the ground's) along the axis less body A's.
    EXPECT_NEAR(std::fabs(slider.GetJointSpeed()), 2.0f, 0.05f);
    EXPECT_EQ(slider.GetLimitState(), 0);
    Physics2DTesting::StepPhysics2D(60);
    const int firstEnd = slider.GetLimitState();
    EXPECT_TRUE(firstEnd == 1 || firstEnd == 2);
    slider.SetMotor(JointMotor2D{2.0f, 1000.0f});
    Physics2DTesting::StepPhysics2D(120);
    EXPECT_EQ(slider.GetLimitState(), 3 - firstEnd);
    slider.SetLimits(JointTranslationLimits2D{0.5f, 0.5f});
    EXPECT_EQ(slider.GetLimitState(), 3);
    slider.SetUseLimits(false);
    EXPECT_EQ(slider.GetLimitState(), 0);
}

// Version 1 measured the angle from the vertical; versions 2 and 3 gave the motor in degrees
// and had no automatic angle.
TEST_F(Physics2DTest, OldSliderDataIsConverted)
{
    struct Case
    {
        int version;
        float angle;
        float speed;
        bool autoAngle;
    };
    const Case cases[] = {{1, 0.0f, 180.0f, true}, {3, 90.0f, 3.1415927f, false}, {4, 90.0f, 180.0f, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.version);
        Rigidbody2D& body = MakeBody("old", 0.0f, 0.0f);
        auto& slider = Physics2DTesting::AddToBody<SliderJoint2D>(body, "SliderJoint2D");
        slider.SetEnabled(false);
        slider.SetAngle(90.0f);
        slider.SetMotor(JointMotor2D{180.0f, 10.0f});
        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(slider);
        TypeTree stored;
        ObjectTransferTesting::GenerateObjectTree(slider, stored);
        stored.GetNode(0).m_Version = test.version;
        ObjectTransferTesting::SafeReadObject(slider, stored, bytes);
        EXPECT_NEAR(slider.GetAngle(), test.angle, 1e-4);
        EXPECT_NEAR(slider.GetMotor().m_MotorSpeed, test.speed, 1e-5);
        EXPECT_EQ(slider.GetAutoConfigureAngle(), test.autoAngle);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

// A wheel needs a connected body; its suspension re-creates the joint, its motor does not,
// and its spring keeps the suspension frequency when the wheel's mass changes.
TEST_F(Physics2DTest, WheelRebuildsForSuspensionOnly)
{
    Rigidbody2D& car = MakeBody("car", 0.0f, 0.0f);
    auto& wheel = Physics2DTesting::AddToBody<WheelJoint2D>(car, "WheelJoint2D");
    EXPECT_EQ(wheel.GetJoint(), nullptr);
    EXPECT_EQ(wheel.GetJointSpeed(), 0.0f);
    Rigidbody2D& tyre = MakeBody("tyre", 1.0f, -1.0f);
    wheel.SetConnectedBody(&tyre);
    auto* joint = static_cast<b2WheelJoint*>(wheel.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->GetLocalAxisA().x, 0.0f, 1e-6);
    EXPECT_NEAR(joint->GetLocalAxisA().y, 1.0f, 1e-6);
    EXPECT_FALSE(joint->IsLimitEnabled());
    const float stiffness = joint->GetStiffness();
    EXPECT_GT(stiffness, 0.0f);
    joint->SetMotorSpeed(7.0f); // a marker that a re-creation would lose
    wheel.SetMotor(JointMotor2D{90.0f, 3.0f});
    EXPECT_EQ(wheel.GetJoint(), joint);
    EXPECT_NEAR(joint->GetMotorSpeed(), 1.5707964f, 1e-6);
    tyre.SetUseAutoMass(false);
    tyre.SetMass(4.0f);
    EXPECT_GT(static_cast<b2WheelJoint*>(wheel.GetJoint())->GetStiffness(), stiffness * 1.5f);
    JointSuspension2D suspension;
    suspension.m_Angle = 0.0f;
    wheel.SetSuspension(suspension);
    joint = static_cast<b2WheelJoint*>(wheel.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->GetLocalAxisA().x, 1.0f, 1e-6);
}
} // namespace AnchoredJoint2DTests

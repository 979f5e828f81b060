#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Joint2DTests
{
namespace
{
using Physics2DTesting::Physics2DTest;
constexpr float kInf = std::numeric_limits<float>::infinity();


// A body that behaves as a point mass: explicit mass and a tiny inertia, no drag.
void MakePointMass(Rigidbody2D& body, float mass)
{
    body.SetUseAutoMass(false);
    body.SetMass(mass);
    body.SetInertia(0.0001f);
    body.SetDrag(0.0f);
    body.SetAngularDrag(0.0f);
}

bool InBreakList(Joint2D& joint)
{
    return joint.GetBreakLimitNode().IsInList();
}
} // namespace

// ---- The base: bodies, anchors, break list, reactions, warnings ----

// A joint without a connected body pins itself to the ground body, its connected anchor being
// the world position of its anchor.
TEST_F(Physics2DTest, JointWithoutConnectedBodyUsesGroundWithAutoConfiguredAnchor)
{
    Rigidbody2D& body = MakeBody("swing", 2.0f, 3.0f);
    auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
    hinge.SetAnchor(Vector2f(1.0f, 0.0f));
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetJoint()->GetBodyA(), body.GetBody());
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), GetPhysicsGroundBody2D());
    EXPECT_NEAR(hinge.GetConnectedAnchor().x, 3.0f, 1e-5);
    EXPECT_NEAR(hinge.GetConnectedAnchor().y, 3.0f, 1e-5);
    EXPECT_EQ(Box2DCompat::GetUserData(*hinge.GetJoint()), &hinge);
}

// Membership of the break list follows the limits: both infinite leave it, a finite one
// (re)joins at the end; negative limits are stored as 0.
TEST_F(Physics2DTest, BreakLimitsDecideBreakListMembership)
{
    Rigidbody2D& a = MakeBody("a", 0.0f, 0.0f);
    Rigidbody2D& b = MakeBody("b", 5.0f, 0.0f);
    auto& first = Physics2DTesting::AddToBody<HingeJoint2D>(a, "HingeJoint2D");
    auto& second = Physics2DTesting::AddToBody<HingeJoint2D>(b, "HingeJoint2D");
    struct Case
    {
        const char* what;
        float force;
        float torque;
        bool listed;
        float storedForce;
    };
    const Case cases[] = {
        {"finite force", 10.0f, kInf, true, 10.0f},
        {"finite torque", kInf, 3.0f, true, kInf},
        {"both infinite", kInf, kInf, false, kInf},
        {"negative force", -5.0f, kInf, true, 0.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        first.SetBreakForce(test.force);
        first.SetBreakTorque(test.torque);
        EXPECT_EQ(InBreakList(first), test.listed);
        EXPECT_EQ(first.GetBreakForce(), test.storedForce);
    }
    // A joint that changes a limit moves to the end of the list.
    second.SetBreakForce(1.0f);
    first.SetBreakForce(2.0f);
    EXPECT_EQ(first.GetBreakLimitNode().GetNext(), second.GetBreakLimitNode().GetNext()->GetNext());
    second.SetBreakTorque(4.0f);
    EXPECT_EQ(first.GetBreakLimitNode().GetNext(), &second.GetBreakLimitNode());
}

// Reactions are zero for steps below 0.0001 and without a Box2D joint; above, a hinge holding
// a hanging body reports its weight.
TEST_F(Physics2DTest, ReactionReadOutsFollowTheStep)
{
    Rigidbody2D& body = MakeBody("hanging", 0.0f, -1.0f);
    MakePointMass(body, 2.0f);
    auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
    hinge.SetAnchor(Vector2f(0.0f, 1.0f));
    Physics2DTesting::StepPhysics2D(5);
    struct Case
    {
        float dt;
        bool zero;
    };
    const Case cases[] = {{0.0f, true}, {0.00005f, true}, {std::nanf(""), true}, {0.02f, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.dt);
        const Vector2f force = hinge.GetReactionForce(test.dt);
        if (test.zero)
        {
            EXPECT_EQ(force.x, 0.0f);
            EXPECT_EQ(force.y, 0.0f);
            EXPECT_EQ(hinge.GetReactionTorque(test.dt), 0.0f);
        }
        else
            EXPECT_NEAR(std::fabs(force.y), 2.0f * 9.81f, 0.2f); // the weight, on body B
    }
    hinge.SetEnabled(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetReactionForce(0.02f).y, 0.0f);
}

// A joint connected to its own rigid body creates nothing and says so.
TEST_F(Physics2DTest, SelfConnectedJointWarnsAndCreatesNothing)
{
    Rigidbody2D& body = MakeBody("loop", 0.0f, 0.0f);
    auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
    CapturedLog log;
    hinge.SetConnectedBody(&body);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_TRUE(log.Contains("Cannot create 2D joint on 'loop' as it connects to itself.\n"));
}

// Loaded anchors that are not finite become (0, 0); far ones stay within a million, so the
// solver never runs past the float range.
TEST_F(Physics2DTest, ConsistencyReplacesNonFiniteAnchors)
{
    constexpr float kMarker = 123.5f;
    struct Case
    {
        float stored;
        Vector2f expected;
    };
    const Case cases[] = {{std::nanf(""), Vector2f(0.0f, 0.0f)},
                          {kInf, Vector2f(0.0f, 0.0f)},
                          {-kInf, Vector2f(0.0f, 0.0f)},
                          {-4.5e11f, Vector2f(-1000000.0f, 1.0f)},
                          {4.0f, Vector2f(4.0f, 1.0f)}};
    for (const Case& test : cases)
    {
        const float stored = test.stored;
        SCOPED_TRACE(stored);
        Rigidbody2D& body = MakeBody("loaded", 0.0f, 0.0f);
        auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
        hinge.SetAutoConfigureConnectedAnchor(false);
        hinge.SetAnchor(Vector2f(kMarker, 1.0f));
        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(hinge);
        int replaced = 0;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            float word;
            std::memcpy(&word, &bytes[at], 4);
            if (word == kMarker)
            {
                std::memcpy(&bytes[at], &stored, 4);
                ++replaced;
            }
        }
        ASSERT_EQ(replaced, 1);
        ObjectTransferTesting::ReadObject<false>(hinge, bytes);
        hinge.CheckConsistency();
        EXPECT_EQ(hinge.GetAnchor().x, test.expected.x);
        EXPECT_EQ(hinge.GetAnchor().y, test.expected.y);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

// Anchored-joint data of version 3 or older predates the auto-configured connected anchor:
// the checked reader turns it off; newer data keeps what it holds.
TEST_F(Physics2DTest, OldAnchoredJointDataTurnsAutoConfigurationOff)
{
    for (const int version : {1, 3, 4})
    {
        SCOPED_TRACE(version);
        Rigidbody2D& body = MakeBody("old", 0.0f, 0.0f);
        auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
        ASSERT_TRUE(hinge.GetAutoConfigureConnectedAnchor());
        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(hinge);
        TypeTree stored;
        ObjectTransferTesting::GenerateObjectTree(hinge, stored);
        stored.GetNode(0).m_Version = version;
        ObjectTransferTesting::SafeReadObject(hinge, stored, bytes);
        EXPECT_EQ(hinge.GetAutoConfigureConnectedAnchor(), version == 4);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

// The break walk on a real hinge locked by equal limits and turned by a torque, so that the
// reaction torque has a known sign. A negative torque never exceeds the limit; a positive one
// breaks the joint after every component of its object heard "OnJointBreak2D", and a
// handler's immediate destroy is refused while the message is delivered.
TEST_F(Physics2DTest, HingeBreaksOnSignedTorqueAfterTheMessage)
{
    const float torques[] = {-100.0f, 100.0f};
    for (const float torque : torques)
    {
        SCOPED_TRACE(torque);
        const bool breaks = torque > 0.0f;
        Rigidbody2D& body = MakeBody("wheel", 0.0f, 0.0f);
        body.SetGravityScale(0.0f);
        auto& hinge = Physics2DTesting::AddToBody<HingeJoint2D>(body, "HingeJoint2D");
        hinge.SetLimits(JointAngleLimits2D{0.0f, 0.0f});
        hinge.SetBreakTorque(50.0f);
        AddComponents(body.GetGameObject(), "JointStandIn", nullptr);
        auto& listener = ObjectModelTesting::Get<Physics2DTesting::JointStandIn>(body.GetGameObject());
        listener.destroyOnBreak = &listener;
        const int hingeID = hinge.GetInstanceID();
        ObjectModelTesting::Journal().clear();
        CapturedLog log;
        for (int i = 0; i < 3 && Object::IDToPointer(hingeID) != nullptr; ++i)
        {
            body.AddTorque(torque, kForceMode2DForce);
            Physics2DTesting::StepPhysics2D();
        }
        if (breaks)
        {
            EXPECT_EQ(ObjectModelTesting::Journal(),
                      (std::vector<std::string>{"break wheel", "destroy refused"}));
            EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted"));
            EXPECT_EQ(Object::IDToPointer(hingeID), nullptr);
            EXPECT_EQ(GetPhysicsWorld2D().GetJointCount(), 0);
        }
        else
        {
            EXPECT_TRUE(ObjectModelTesting::Journal().empty());
            ASSERT_EQ(Object::IDToPointer(hingeID), &hinge);
            EXPECT_NEAR(hinge.GetReactionTorque(0.02f), -100.0f, 1.0f);
        }
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}
} // namespace Joint2DTests

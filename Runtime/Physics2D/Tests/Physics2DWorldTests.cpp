#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Physics2DWorldTests
{
namespace
{
using Physics2DTesting::Physics2DTest;

float ZAngleDegrees(const Quaternionf& q)
{
    const Quaternionf p = q.w < 0.0f ? Quaternionf(-q.x, -q.y, -q.z, -q.w) : q;
    return 2.0f * std::atan2(p.z, p.w) * 57.29578f;
}
} // namespace

TEST_F(Physics2DTest, StartUpMakesTheWorldTheGroundBodyAndTheHooks)
{
    ASSERT_NE(g_Physics2DState, nullptr);
    EXPECT_EQ(g_Physics2DState->m_Manager, GetIPhysics2D());
    EXPECT_EQ(GetPhysicsWorld2D().GetBodyCount(), 1);
    ASSERT_NE(GetPhysicsGroundBody2D(), nullptr);
    EXPECT_EQ(GetPhysicsGroundBody2D()->GetType(), b2_staticBody);
    EXPECT_NE(gPlayerLoopCallbacks.Physics2DUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.Physics2DFixedUpdate, nullptr);
    EXPECT_FLOAT_EQ(GetPhysicsWorld2D().GetGravity().y, -9.81f);
}

// The solver keeps its compiled per-step cap whatever the settings say; a Box2D that reads
// the tuning value instead changes this figure.
TEST_F(Physics2DTest, CompiledTranslationCapIsPinned)
{
    EXPECT_FLOAT_EQ(Box2DCompat::CompiledMaxTranslation(), 2.0f);
}

TEST_F(Physics2DTest, WriteBackVisitsShallowBodiesBeforeDeepOnes)
{
    Transform* parent = nullptr;
    for (int depth = 0; depth < 70; ++depth)
        parent = &ObjectModelTesting::MakeTransform("link", parent);
    Rigidbody2D& deep = MakeBody("deep", 0.0f, 0.0f, parent);
    Rigidbody2D& shallow = MakeBody("shallow", 1.0f, 0.0f);
    Physics2DManager& manager = GetPhysicsManager2D();
    EXPECT_EQ(manager.GetRigidbodyDepthList(deep), 63);
    EXPECT_EQ(manager.GetRigidbodyDepthList(shallow), 0);
}

TEST_F(Physics2DTest, FreeFallMatchesRawBox2DAndTheSemiImplicitSum)
{
    Rigidbody2D& body = MakeBody("faller", 0.0f, 10.0f);
    body.SetDrag(0.0f);

    b2World raw(b2Vec2(0.0f, -9.81f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.0f, 10.0f);
    def.angularDamping = 0.05f;
    b2Body* rawBody = raw.CreateBody(&def);
    b2MassData mass{1.0f, b2Vec2(0.0f, 0.0f), 1.0f};
    rawBody->SetMassData(&mass);

    double y = 10.0;
    double v = 0.0;
    for (int step = 0; step < 50; ++step)
    {
        GetIPhysics2D()->FixedUpdate();
        raw.Step(0.02f, 8, 3);
        v += -9.81 * 0.02;
        y += v * 0.02;
    }
    const Vector3f position = body.GetGameObject().GetComponentTransform().GetPosition();
    EXPECT_EQ(position.y, rawBody->GetPosition().y);
    EXPECT_NEAR(position.y, y, 1e-4);
    EXPECT_NEAR(body.GetVelocity().y, v, 1e-4);
}

TEST_F(Physics2DTest, WriteBackKeepsTheTiltAndTakesTheBodyAngle)
{
    struct Case
    {
        Quaternionf start;
        float leanDegrees;
        const char* what;
    };
    const float s = std::sin(15.0f * 0.017453292f);
    const float c = std::cos(15.0f * 0.017453292f);
    const Case cases[] = {
        {Quaternionf(s, 0.0f, 0.0f, c), 30.0f, "30 degrees about X"},
        {Quaternionf(-s, 0.0f, 0.0f, -c), 30.0f, "the same with w < 0"},
        {Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, "no turn"},
        {Quaternionf(0.0f, 0.0f, std::sin(1.7453292f), std::cos(1.7453292f)), 0.0f, "200 degrees about Z, w < 0"}};
    for (const Case& test : cases)
    {
        Rigidbody2D& body = MakeBody(test.what, 0.0f, 0.0f);
        body.SetGravityScale(0.0f);
        Transform& transform = body.GetGameObject().GetComponentTransform();
        transform.SetRotation(test.start);
        body.SetRotation(40.0f);
        GetIPhysics2D()->FixedUpdate();
        const Quaternionf q = transform.GetRotation();
        // The tilt about X stays: the local Y axis keeps its lean out of the plane.
        const Vector3f up = RotateVectorByQuat(q, Vector3f(0.0f, 1.0f, 0.0f));
        EXPECT_NEAR(up.z, std::sin(test.leanDegrees * 0.017453292f), 1e-5) << test.what;
        EXPECT_NEAR(ZAngleDegrees(q), 40.0f, 1e-3) << test.what;
        EXPECT_NEAR(SqrMagnitude(q), 1.0f, 1e-5) << test.what;
    }
}

TEST_F(Physics2DTest, SleepingBodyIsNotWrittenButItsMoveEnds)
{
    Rigidbody2D& body = MakeBody("sleeper", 0.0f, 5.0f);
    body.MovePosition(Vector2f(3.0f, 5.0f));
    body.SetSleeping(true);
    Transform& transform = body.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    GetIPhysics2D()->FixedUpdate();
    EXPECT_FALSE(body.GetMovementState().m_PositionMovePending);
    EXPECT_EQ(transform.GetPosition().y, 5.0f);
}

TEST_F(Physics2DTest, NonFiniteBodyPoseIsRepaired)
{
    Rigidbody2D& body = MakeBody("broken", 2.0f, 3.0f);
    body.GetBody()->SetTransform(b2Vec2(NAN, 1.0f), 0.0f);
    GetIPhysics2D()->FixedUpdate();
    const Vector3f position = body.GetGameObject().GetComponentTransform().GetPosition();
    EXPECT_TRUE(std::isfinite(position.x));
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
}

TEST_F(Physics2DTest, EmptyWorldIsReplacedAndAnOccupiedOneKept)
{
    m_Settings->SetGravity(Vector2f(1.0f, -2.0f));
    b2World* before = &GetPhysicsWorld2D();
    Rigidbody2D& body = MakeBody("persistent", 0.0f, 0.0f);
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
    EXPECT_EQ(&GetPhysicsWorld2D(), before);
    DestroyObjectHighLevel(&body.GetGameObject(), true);
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
    EXPECT_EQ(GetPhysicsWorld2D().GetBodyCount(), 1);
    EXPECT_FLOAT_EQ(GetPhysicsWorld2D().GetGravity().x, 1.0f);
    EXPECT_FLOAT_EQ(GetPhysicsWorld2D().GetGravity().y, -2.0f);
}

TEST_F(Physics2DTest, DynamicUpdateWithoutInterpolatingBodiesChangesNoMessageBit)
{
    MakeBody("plain", 0.0f, 0.0f);
    Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
    const bool before = handler.HasMessageCallback(Rigidbody2D::kClassID, kTransformChanged.messageID);
    GetIPhysics2D()->FixedUpdate();
    GetIPhysics2D()->DynamicUpdate();
    EXPECT_TRUE(before);
    EXPECT_EQ(handler.HasMessageCallback(Rigidbody2D::kClassID, kTransformChanged.messageID), before);
}
} // namespace Physics2DWorldTests

namespace Physics2DWorldTests
{
TEST_F(Physics2DTest, CollidersHearNoTransformChangeWhileTheManagerWrites)
{
    Rigidbody2D& body = MakeBody("body", 0.0f, 5.0f);
    Transform& child =
        ObjectModelTesting::MakeTransform("child", &body.GetGameObject().GetComponentTransform(), "ColliderStandIn");
    ObjectModelTesting::Journal().clear();
    GetIPhysics2D()->FixedUpdate();
    EXPECT_TRUE(ObjectModelTesting::Journal().empty());
    EXPECT_LT(child.GetPosition().y, 5.0f); // the child moved with the body

    child.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ObjectModelTesting::Journal(), std::vector<std::string>{"transform child 1"});
}

struct InterpolationCase
{
    float elapsedSteps;
    float expectedFraction;
};

TEST_F(Physics2DTest, InterpolationBlendsFromThePoseBeforeTheStep)
{
    const InterpolationCase cases[] = {{0.25f, 0.25f}, {-0.1f, 0.0f}, {1.5f, 1.0f}};
    for (const InterpolationCase& test : cases)
    {
        SCOPED_TRACE(test.elapsedSteps);
        Rigidbody2D& body = MakeBody("smooth", 0.0f, 0.0f);
        body.SetGravityScale(0.0f);
        body.SetInterpolation(kRigidbodyInterpolate);
        body.SetVelocity(Vector2f(0.0f, 0.0f));
        GetIPhysics2D()->FixedUpdate(); // joins the interpolation list
        body.SetVelocity(Vector2f(10.0f, 0.0f));
        body.SetAngularVelocity(900.0f);
        const RigidbodyMovementState2D& state = body.GetMovementState();
        GetIPhysics2D()->FixedUpdate();
        const RigidbodyPose2D before = state.m_BeforeStep;
        const RigidbodyPose2D stepped = state.m_Stepped;
        ASSERT_TRUE(state.m_InterpolationValid);
        ASSERT_GT(stepped.position.x, before.position.x);
        m_Time->SetTimesForTests(1.0 + test.elapsedSteps * 0.02, 1.0);
        GetIPhysics2D()->DynamicUpdate();
        const Transform& transform = body.GetGameObject().GetComponentTransform();
        const float expectedX = before.position.x + (stepped.position.x - before.position.x) * test.expectedFraction;
        EXPECT_NEAR(transform.GetPosition().x, expectedX, 1e-5);
        const Quaternionf expected = Slerp(before.rotation, stepped.rotation, test.expectedFraction);
        EXPECT_NEAR(transform.GetRotation().z, expected.z, 1e-5);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

TEST_F(Physics2DTest, ExtrapolationTurnsByTheAngularVelocity)
{
    const float cases[] = {0.0f, 90.0f, -90.0f};
    for (const float degreesPerSecond : cases)
    {
        SCOPED_TRACE(degreesPerSecond);
        Rigidbody2D& body = MakeBody("ahead", 0.0f, 0.0f);
        body.SetGravityScale(0.0f);
        body.SetAngularDrag(0.0f);
        body.SetInterpolation(kRigidbodyExtrapolate);
        body.SetAngularVelocity(degreesPerSecond);
        GetIPhysics2D()->FixedUpdate(); // joins the interpolation list
        GetIPhysics2D()->FixedUpdate(); // valid from here on
        ASSERT_TRUE(body.GetMovementState().m_InterpolationValid);
        const Quaternionf stepped = body.GetMovementState().m_Stepped.rotation;
        m_Time->SetTimesForTests(1.5, 1.0);
        GetIPhysics2D()->DynamicUpdate();
        const Quaternionf q = body.GetGameObject().GetComponentTransform().GetRotation();
        if (degreesPerSecond == 0.0f)
        {
            EXPECT_EQ(q.z, stepped.z);
            EXPECT_EQ(q.w, stepped.w);
        }
        else
        {
            const float stepAngle = 2.0f * std::atan2(stepped.z, stepped.w) * 57.29578f;
            EXPECT_NEAR(ZAngleDegrees(q) - stepAngle, degreesPerSecond * 0.5f, 1e-3);
        }
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}
} // namespace Physics2DWorldTests

namespace Physics2DWorldTests
{
TEST_F(Physics2DTest, JointBreaksOnceAboveItsForceAndIsDestroyedInTheSameStep)
{
    // The walk holds immediate destruction off while the message is delivered, destroys the
    // joint with it on, and gives the caller's setting back afterwards, whichever it was.
    struct Case
    {
        float reaction;
        bool breaks;
        bool heldOff;
    };
    const Case cases[] = {{10.0f, false, false}, {10.01f, true, false}, {10.01f, true, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.reaction << (test.heldOff ? " held off" : ""));
        Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("hinge", "JointStandIn");
        auto& joint = ObjectModelTesting::Get<Physics2DTesting::JointStandIn>(go);
        const int instanceID = joint.GetInstanceID();
        joint.SetBreakLimits(10.0f, std::numeric_limits<float>::infinity());
        joint.reactionForce = Vector2f(0.0f, test.reaction);
        GetPhysicsManager2D().AddJointBreakLimitUpdates(joint);
        ObjectModelTesting::Journal().clear();
        SetDisableImmediateDestruction(test.heldOff);
        GetIPhysics2D()->FixedUpdate();
        EXPECT_EQ(GetDisableImmediateDestruction(), test.heldOff);
        SetDisableImmediateDestruction(false);
        if (test.breaks)
        {
            EXPECT_EQ(ObjectModelTesting::Journal(), std::vector<std::string>{"break hinge"});
            EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
        }
        else
        {
            EXPECT_TRUE(ObjectModelTesting::Journal().empty());
            EXPECT_EQ(Object::IDToPointer(instanceID), &joint);
        }
        if (Object::IDToPointer(instanceID) != nullptr)
            GetPhysicsManager2D().RemoveJointBreakLimitUpdates(joint);
        DestroyObjectHighLevel(&go, true);
    }
}

TEST_F(Physics2DTest, UnbreakableJointIsNeverExamined)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("rigid", "JointStandIn");
    auto& joint = ObjectModelTesting::Get<Physics2DTesting::JointStandIn>(go);
    joint.reactionForce = Vector2f(1e9f, 0.0f);
    GetPhysicsManager2D().AddJointBreakLimitUpdates(joint);
    GetIPhysics2D()->FixedUpdate();
    EXPECT_EQ(joint.examined, 0);
    EXPECT_NE(Object::IDToPointer(joint.GetInstanceID()), nullptr);
    GetPhysicsManager2D().RemoveJointBreakLimitUpdates(joint);
}
} // namespace Physics2DWorldTests

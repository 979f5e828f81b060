/*
 * Runs NavMeshAgent components on a generated 16 x 16 floor and checks them from two sides: the
 * component's getters and transform, and the crowd agent behind its handle. A floor has to be
 * loaded before an agent can join the crowd; an agent made earlier stays outside until one is
 * loaded. Settings, moves and scale changes are expected in the crowd at once, while paths and
 * walking need frames, which RunFramesUntil drives through the manager's update. Several tests
 * compare rotations and poses bit for bit, so they constrain how the agent computes its result as
 * well as its value.
 */
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace NavMeshAgentTests
{
namespace
{
using NavMeshManagerTesting::NavMeshManagerTest;
using NavMeshManagerTesting::StartClock;
using ObjectModelTesting::Get;
using ObjectModelTesting::MakeGameObject;

constexpr float kAgentTestPi = 3.14159265358979f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The log texts an agent leaves when it cannot join: the first with no mesh loaded, the second
// when it stands too far from the one there is. The tests count them in a captured log.
const char* const kNoMesh = "Failed to create agent because there is no valid NavMesh";
const char* const kTooFar = "Failed to create agent because it is not close enough to the NavMesh";

// 16 x 16 units of 2-unit cells; with a gap, column 4 is left out and only a link crosses it.
navmeshtiles::TileDescription Floor(bool gap = false)
{
    navmeshtiles::TileDescription d;
    d.gridX = d.gridZ = 8;
    if (gap)
    {
        // Cells are 16 / 8 = 2 units wide, so column 4 takes out x from 8 to 10 over the full
        // depth and cuts the floor in two.
        for (int z = 0; z < 8; ++z)
            d.holes.push_back({4, z});
    }
    return d;
}

class NavMeshAgentTest : public NavMeshManagerTest
{
protected:
    // A failed assertion in a helper leaves only the helper, so the test itself runs on. LoadData
    // answers 0 when it fails.
    void LoadFloor(bool gap = false) { ASSERT_NE(Manager().LoadData(&MakeData("floor", {Floor(gap)})), 0); }

    NavMeshAgent& MakeAgent(const Vector3f& at)
    {
        // Placed before the agent is added, so that it joins the crowd where it stands.
        Orvane::GameObject& go = MakeGameObject("agent");
        go.GetComponentTransform().SetPosition(at);
        AddComponents(go, "NavMeshAgent", nullptr);
        return Get<NavMeshAgent>(go);
    }

    // For agents in the crowd only. What it returns is the crowd's own record, so reading through
    // it shows whether a setting got past the component.
    const dtCrowdAgent& CrowdAgentOf(const NavMeshAgent& agent)
    {
        const dtCrowdAgent* crowdAgent = Manager().GetCrowd()->getAgent(agent.GetCrowdHandle());
        EXPECT_NE(crowdAgent, nullptr);
        return *crowdAgent;
    }

    static Transform& TransformOf(NavMeshAgent& agent) { return agent.GetGameObject().GetComponentTransform(); }

    // Frames of the manager until done() holds; false when it never did within the frames.
    static bool RunFramesUntil(const std::function<bool()>& done, int frames)
    {
        // The frame runs before the check, so at least one frame passes even when the condition
        // already holds.
        for (int i = 0; i < frames; ++i)
        {
            gPlayerLoopCallbacks.AIUpdate();
            if (done())
                return true;
        }
        return false;
    }
};

// Yaw 0 looks along +z, and a yaw of a gives (sin a, 0, cos a), the form the turning test compares
// with.
Vector3f Forward(const Quaternionf& rotation)
{
    return RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
}
} // namespace

TEST_F(NavMeshAgentTest, ANewAgentHasTheDefaultSettingsAndJoinsTheCrowdWithImportance49)
{
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    EXPECT_EQ(agent.GetRadius(), 0.5f);
    EXPECT_EQ(agent.GetHeight(), 2.0f);
    EXPECT_EQ(agent.GetSpeed(), 3.5f);
    EXPECT_EQ(agent.GetAngularSpeed(), 120.0f);
    EXPECT_EQ(agent.GetAcceleration(), 8.0f);
    EXPECT_EQ(agent.GetStoppingDistance(), 0.0f);
    EXPECT_EQ(agent.GetAvoidancePriority(), 50);
    EXPECT_EQ(agent.GetObstacleAvoidanceType(), 4);
    EXPECT_EQ(agent.GetAreaMask(), 0xFFFFFFFFu);
    EXPECT_EQ(agent.GetBaseOffset(), 0.0f);
    EXPECT_TRUE(agent.GetAutoTraverseOffMeshLink());
    EXPECT_TRUE(agent.GetAutoBraking());
    EXPECT_TRUE(agent.GetAutoRepath());
    EXPECT_TRUE(agent.GetUpdatePosition());
    EXPECT_TRUE(agent.GetUpdateRotation());

    ASSERT_TRUE(agent.InCrowd());
    const dtCrowdAgentParams& p = CrowdAgentOf(agent).params;
    // A low priority number means a more important agent, so the crowd gets 99 - 50 = 49.
    EXPECT_EQ(p.avoidanceImportance, 49);
    // The avoidance flag is there because the avoidance type is not 0; the clamping test shows it
    // going away at type 0.
    EXPECT_EQ(p.updateFlags, kObstacleAvoidance | kAutoTraverseOffMeshLink | kAutoBraking | kAutoRepath);
    EXPECT_EQ(p.obstacleAvoidanceType, 4);
    EXPECT_EQ(p.radius, 0.5f);
    EXPECT_EQ(p.maxSpeed, 3.5f);
    EXPECT_EQ(agent.GetAreaCost(3), 1.0f);
    EXPECT_FALSE(agent.HasPath());
    // With no path yet, an agent in the crowd still reports a complete status. Outside the crowd
    // the status is invalid, so it cannot tell whether a path exists; HasPath does.
    EXPECT_EQ(agent.GetPathStatus(), NavMeshPath::kPathComplete);
}

TEST_F(NavMeshAgentTest, SettingsAreClampedAndReachTheCrowdAgent)
{
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::function<float()> get;
        float expected;
    };
    // The order counts: the last case for each setting leaves the value that the crowd agent is
    // checked for below, such as speed 1e20 stored as 1e15 and priority -3 stored as 0.
    const Case cases[] = {
        {"priority 150", [&] { agent.SetAvoidancePriority(150); }, [&] { return float(agent.GetAvoidancePriority()); },
         99.0f},
        {"priority -3", [&] { agent.SetAvoidancePriority(-3); }, [&] { return float(agent.GetAvoidancePriority()); },
         0.0f},
        {"speed -1", [&] { agent.SetSpeed(-1.0f); }, [&] { return agent.GetSpeed(); }, 0.0f},
        {"speed NaN", [&] { agent.SetSpeed(kNaN); }, [&] { return agent.GetSpeed(); }, 0.0f},
        {"speed 1e20", [&] { agent.SetSpeed(1e20f); }, [&] { return agent.GetSpeed(); }, 1e15f},
        {"radius 0", [&] { agent.SetRadius(0.0f); }, [&] { return agent.GetRadius(); }, 1e-5f},
        {"radius NaN", [&] { agent.SetRadius(kNaN); }, [&] { return agent.GetRadius(); }, 1e-5f},
        {"height -2", [&] { agent.SetHeight(-2.0f); }, [&] { return agent.GetHeight(); }, 1e-5f},
        {"acceleration NaN", [&] { agent.SetAcceleration(kNaN); }, [&] { return agent.GetAcceleration(); }, 0.0f},
        {"angular speed -5", [&] { agent.SetAngularSpeed(-5.0f); }, [&] { return agent.GetAngularSpeed(); }, 0.0f},
        {"stopping distance -1", [&] { agent.SetStoppingDistance(-1.0f); }, [&] { return agent.GetStoppingDistance(); },
         0.0f},
    };
    for (const Case& c : cases)
    {
        c.set();
        EXPECT_EQ(c.get(), c.expected) << c.what;
    }
    // No frame has run since the setters, so these values were handed on by the setters
    // themselves.
    const dtCrowdAgentParams& p = CrowdAgentOf(agent).params;
    EXPECT_EQ(p.avoidanceImportance, 99) << "priority 0 is the most important";
    EXPECT_EQ(p.maxSpeed, 1e15f);
    EXPECT_EQ(p.radius, 1e-5f);
    EXPECT_EQ(p.height, 1e-5f);
    agent.SetObstacleAvoidanceType(0);
    agent.SetAutoBraking(false);
    // Type 0 took away the avoidance flag and the second call the braking flag; the other two must
    // survive.
    EXPECT_EQ(CrowdAgentOf(agent).params.updateFlags, kAutoTraverseOffMeshLink | kAutoRepath);
    // A base offset that is not a number keeps the old one.
    agent.SetBaseOffset(0.25f);
    agent.SetBaseOffset(kNaN);
    EXPECT_EQ(agent.GetBaseOffset(), 0.25f);
}

TEST_F(NavMeshAgentTest, RadiusAndHeightFollowTheWorldScale)
{
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    TransformOf(agent).SetLocalScale(Vector3f(2, 1, 3));
    // The radius takes the larger of the x and z scale, 0.5 * 3 = 1.5, and the height takes y
    // alone, 2 * 1 = 2. No frame runs in between: changing the scale is enough to update the
    // crowd.
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).params.radius, 1.5f);
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).params.height, 2.0f);
    TransformOf(agent).SetLocalScale(Vector3f(1, -4, 1));
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).params.radius, 0.5f);
    // A mirrored scale counts by its size, so y = -4 gives 2 * 4 = 8 and not a negative height.
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).params.height, 8.0f);
}

TEST_F(NavMeshAgentTest, TheBaseOffsetLiftsTheTransformAboveTheCrowdPosition)
{
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    agent.SetBaseOffset(1.0f);
    // Copied by value, as the place to compare with. The offset moves only the transform; the
    // crowd position stays on the ground.
    const Vector3f crowd(CrowdAgentOf(agent).position[0], CrowdAgentOf(agent).position[1],
                         CrowdAgentOf(agent).position[2]);
    EXPECT_FLOAT_EQ(TransformOf(agent).GetPosition().y, crowd.y + 1.0f);
    EXPECT_FLOAT_EQ(agent.GetPosition().y, crowd.y + 1.0f) << "nextPosition is the pivot";
    // The write-back puts the pivot in the same place, and names the position and rotation.
    TransformOf(agent).SetPositionWithoutNotification(Vector3f(0, 5, 0));
    // The transform was just displaced without a notification, so the crowd did not follow it and
    // the write-back has something to put right.
    Transform* written = nullptr;
    EXPECT_EQ(agent.UpdateTransformGetMessageMask(0.02f, &written), kPositionChanged | kRotationChanged);
    EXPECT_EQ(written, &TransformOf(agent));
    EXPECT_FLOAT_EQ(TransformOf(agent).GetPosition().x, crowd.x);
    EXPECT_FLOAT_EQ(TransformOf(agent).GetPosition().y, crowd.y + 1.0f);
    // Moving the transform from outside moves the crowd agent to the new feet.
    TransformOf(agent).SetPosition(Vector3f(4, 1, 4));
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).position[0], 4.0f);
    // The pivot at y = 1 less the offset of 1 puts the feet at 0.
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).position[1], 0.0f);
    agent.SetUpdatePosition(false);
    agent.SetUpdateRotation(false);
    // With both updates off nothing is written, so no change may be announced.
    EXPECT_EQ(agent.UpdateTransformGetMessageMask(0.02f, &written), 0);
}

TEST_F(NavMeshAgentTest, TheYawTurnsTowardsTheVelocityAtTheAngularSpeed)
{
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    Transform& transform = TransformOf(agent);
    struct Case
    {
        const char* what;
        float startYaw;
        Vector3f velocity;
        float dt;
        float expectedYaw;
    };
    // 120 degrees a second in radians, the most an agent with default settings turns: 0.5 s allows
    // 1.0472 rad.
    const float rate = 120.0f / 360.0f * 2.0f * kAgentTestPi; // 2.0944 rad/s
    // In the second case 10 s would allow about 21 rad, but the turn ends at the heading, pi / 2.
    // In the last, -3 is the same heading as 3.283, so the way is 0.283 rad and 0.1 s covers 0.209
    // of it.
    const Case cases[] = {
        {"at most 2.0944 rad/s", 0.0f, Vector3f(3, 0, 0), 0.5f, rate * 0.5f},
        {"+x is yaw pi/2", 0.0f, Vector3f(3, 0, 0), 10.0f, kAgentTestPi / 2.0f},
        {"speed 0.01 does not turn", 0.5f, Vector3f(0.01f, 0, 0), 1.0f, 0.5f},
        // From 3 towards -3 the short way (0.28 rad) runs through pi.
        {"the short way", 3.0f, Vector3f(std::sin(-3.0f), 0, std::cos(-3.0f)) * 10.0f, 0.1f, 3.0f + rate * 0.1f},
    };
    for (const Case& c : cases)
    {
        transform.SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, c.startYaw));
        // Infinity stands for an unknown yaw. Setting the rotation from outside drops the cached
        // one, so the next update starts from the transform; this is what lets the cases share one
        // agent.
        EXPECT_EQ(agent.GetCachedYaw(), std::numeric_limits<float>::infinity()) << c.what;
        agent.SetVelocity(c.velocity);
        agent.UpdateRotation(transform, c.dt);
        // Compares directions and not angles, because 3.209 and 3.209 - 2 pi are the same heading.
        const Vector3f expected(std::sin(c.expectedYaw), 0.0f, std::cos(c.expectedYaw));
        const Vector3f forward = Forward(transform.GetRotation());
        EXPECT_NEAR(forward.x, expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(forward.z, expected.z, 1e-4f) << c.what;
        const Quaternionf q = transform.GetRotation();
        // Exactly zero, not nearly: the rotation is built from the yaw alone, so x and z pick up
        // no rounding.
        EXPECT_EQ(q.x, 0.0f) << c.what;
        EXPECT_EQ(q.z, 0.0f) << c.what;
    }
    // A tilt is replaced by the rotation about the up axis alone.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f::xAxis, 0.7f));
    // No velocity means no turn, yet the tilt still has to go: the rotation is rewritten for a
    // standing agent too.
    agent.SetVelocity(Vector3f(0, 0, 0));
    agent.UpdateRotation(transform, 0.02f);
    EXPECT_NEAR(Forward(transform.GetRotation()).y, 0.0f, 1e-6f);
}

// Frame after frame, turning, holding a heading and after a script turned the transform, the
// written rotation is the one about the up axis made from the yaw, bit for bit.
TEST_F(NavMeshAgentTest, TheWrittenRotationIsTheYawsOwnEveryFrame)
{
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    Transform& transform = TransformOf(agent);
    struct Frame
    {
        const char* what;
        Vector3f velocity;
        bool tiltFirst;
    };
    // At 0.4 s a frame an agent turns up to 0.838 rad. From yaw 0 towards pi / 2 = 1.571 that
    // takes one full step and a second of 0.733, and the frames after it hold the heading.
    const Frame frames[] = {
        {"turning", Vector3f(3, 0, 0), false},          {"still turning", Vector3f(3, 0, 0), false},
        {"arrived at the heading", Vector3f(3, 0, 0), false}, {"holding it", Vector3f(3, 0, 0), false},
        {"standing", Vector3f(0, 0, 0), false},         {"a script tilted it", Vector3f(0, 0, 0), true},
        {"turning back", Vector3f(0, 0, 2), false},     {"standing again", Vector3f(0, 0, 0), true},
    };
    for (const Frame& f : frames)
    {
        if (f.tiltFirst)
            transform.SetRotation(AxisAngleToQuaternion(Vector3f::xAxis, 0.7f));
        agent.SetVelocity(f.velocity);
        agent.UpdateRotation(transform, 0.4f);
        const float yaw = agent.GetCachedYaw();
        // Made from the yaw the agent keeps after the update, by half-angle sine and cosine. Since
        // the bytes are compared, reaching the same rotation by another formula could fail here
        // through rounding alone.
        const Quaternionf expected(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
        const Quaternionf written = transform.GetRotation();
        EXPECT_EQ(std::memcmp(&written, &expected, sizeof(Quaternionf)), 0)
            << f.what << ": yaw " << yaw << ", y " << written.y << " against " << expected.y;
    }
}

// The manager's write-back stores a root transform's pose in place; it must give what the write
// through the hierarchy gives, bit for bit, frame after frame: twin agents, one written each way.
TEST_F(NavMeshAgentTest, TheRootWriteBackMatchesTheWriteThroughTheHierarchyBitForBit)
{
    LoadFloor();
    struct Case
    {
        const char* what;
        bool nested;
        Vector3f scale;
        float startYaw;
        float tilt; // about x, before the first frame: the first pivot is taken under it
        float baseOffset;
        Vector3f velocity;
        bool updatePosition;
        bool updateRotation;
    };
    const Case cases[] = {
        {"standing, no offset", false, Vector3f(1, 1, 1), 0.0f, 0.0f, 0.0f, Vector3f(0, 0, 0), true, true},
        {"standing, offset", false, Vector3f(1, 1, 1), 0.4f, 0.0f, 1.0f, Vector3f(0, 0, 0), true, true},
        {"walking, offset, scaled", false, Vector3f(2, 0.5f, 3), 0.0f, 0.0f, 0.37f, Vector3f(1.3f, 0, -2.1f), true,
         true},
        {"walking, tilted and scaled", false, Vector3f(1.7f, 2.3f, 0.9f), 1.1f, 0.7f, 1.9f, Vector3f(-2.2f, 0, 0.3f),
         true, true},
        {"walking across pi", false, Vector3f(1, 1, 1), 3.0f, 0.0f, 0.61f,
         Vector3f(std::sin(-3.0f), 0, std::cos(-3.0f)) * 3.0f, true, true},
        {"walking across -pi", false, Vector3f(1.1f, 1.3f, 1.2f), -3.0f, 0.0f, 0.73f,
         Vector3f(std::sin(3.0f), 0, std::cos(3.0f)) * 3.0f, true, true},
        {"position only", false, Vector3f(1, 0.8f, 1), 0.5f, 0.3f, 0.53f, Vector3f(1, 0, 1), true, false},
        {"rotation only", false, Vector3f(1, 1, 1), 0.5f, 0.3f, 0.53f, Vector3f(1, 0, 1), false, true},
        {"nested, scaled", true, Vector3f(1.5f, 0.7f, 1.2f), 0.9f, 0.0f, 0.83f, Vector3f(0.5f, 0, 2.5f), true, true},
        {"nested, standing", true, Vector3f(1, 1, 1), -2.0f, 0.4f, 0.0f, Vector3f(0, 0, 0), true, true},
    };
    // Both parents get the same pose, so nested twins start with the same local values and any
    // difference comes from the way they are written.
    Transform& parentA = ObjectModelTesting::MakeTransform("parent A");
    Transform& parentB = ObjectModelTesting::MakeTransform("parent B");
    for (Transform* parent : {&parentA, &parentB})
    {
        parent->SetLocalPosition(Vector3f(0.3f, 0.1f, -0.2f));
        parent->SetLocalRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.6f));
        parent->SetLocalScale(Vector3f(1.3f, 0.9f, 1.1f));
    }
    // Compares bytes, so 0 and -0 count as different, which a comparison of floats would let
    // through.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    float x = 2.3f;
    for (const Case& c : cases)
    {
        // Each case gets its own place on a line across the floor: the first at about (2.3, 11.6),
        // the tenth at about (12.2, 2.7), all within the 16 x 16 tile. The twins of a case share a
        // place, and as no crowd frame runs here they do not push each other apart.
        const Vector3f at(x, 0.0f, 13.7f - x * 0.9f);
        x += 1.1f;
        NavMeshAgent* twins[2];
        for (int k = 0; k < 2; ++k)
        {
            Orvane::GameObject& go = MakeGameObject("agent");
            Transform& t = go.GetComponentTransform();
            if (c.nested)
                t.SetParent(k == 0 ? &parentA : &parentB);
            // Parent, position and scale come before the component, because the agent joins the
            // crowd at the place and size its transform has at that moment.
            t.SetPosition(at);
            t.SetLocalScale(c.scale);
            AddComponents(go, "NavMeshAgent", nullptr);
            twins[k] = &Get<NavMeshAgent>(go);
            twins[k]->SetBaseOffset(c.baseOffset);
            twins[k]->SetUpdatePosition(c.updatePosition);
            twins[k]->SetUpdateRotation(c.updateRotation);
            // Turned by a script: the cached yaw is unknown at the first frame.
            t.SetRotation(AxisAngleToQuaternion(Vector3f::xAxis, c.tilt) *
                          AxisAngleToQuaternion(Vector3f::yAxis, c.startYaw));
            twins[k]->SetVelocity(c.velocity);
            // Away from the crowd position, so that the first frame has a pivot to move.
            t.SetPositionWithoutNotification(at + Vector3f(37.1f, 291.3f, -53.7f));
        }
        ASSERT_TRUE(twins[0]->InCrowd() && twins[1]->InCrowd()) << c.what;
        // Both twins must begin with an unknown yaw, so that the first frame tests reading it back
        // from the rotation.
        ASSERT_EQ(twins[0]->GetCachedYaw(), std::numeric_limits<float>::infinity()) << c.what;
        Transform& a = TransformOf(*twins[0]);
        Transform& b = TransformOf(*twins[1]);
        float firstYaw = 0.0f;
        // Six frames cover the first one with an unknown yaw, some with a cached one, and after
        // the turn at frame 4 an unknown one again, followed by one more cached.
        for (int frame = 0; frame < 6; ++frame)
        {
            if (frame == 4)
            {
                // A script turns both again mid-walk: unknown yaw once more.
                a.SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, c.startYaw + 2.5f));
                b.SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, c.startYaw + 2.5f));
            }
            Transform* writtenA = nullptr;
            Transform* writtenB = nullptr;
            // Twin 0 is written by the usual write-back and twin 1 through the hierarchy, with the
            // same time step. For nested agents the two must agree as well.
            const int maskA = twins[0]->UpdateTransformGetMessageMask(0.1f, &writtenA);
            const int maskB = twins[1]->UpdateTransformThroughHierarchyGetMessageMask(0.1f, &writtenB);
            EXPECT_EQ(maskA, maskB) << c.what << ", frame " << frame;
            EXPECT_EQ(writtenA, &a) << c.what;
            EXPECT_EQ(writtenB, &b) << c.what;
            // Comparing the local pose is enough, since the twins' parents, where they have them,
            // share one pose.
            EXPECT_TRUE(same(a.GetLocalPosition(), b.GetLocalPosition()))
                << c.what << ", frame " << frame << ": " << a.GetLocalPosition().x << " " << a.GetLocalPosition().y
                << " " << a.GetLocalPosition().z << " against " << b.GetLocalPosition().x << " "
                << b.GetLocalPosition().y << " " << b.GetLocalPosition().z;
            EXPECT_TRUE(same(a.GetLocalRotation(), b.GetLocalRotation())) << c.what << ", frame " << frame;
            const float yawA = twins[0]->GetCachedYaw();
            const float yawB = twins[1]->GetCachedYaw();
            EXPECT_TRUE(same(yawA, yawB)) << c.what << ", frame " << frame << ": " << yawA << " against " << yawB;
            // The walkers across pi do turn past it, the short way (the yaw read back from the
            // rotation lies in [0, 2 pi), so both approach it, from below and from above).
            if (frame == 0)
                firstYaw = yawA;
            if (frame == 3 && std::fabs(c.startYaw) == 3.0f)
            {
                EXPECT_LT((firstYaw - kAgentTestPi) * (yawA - kAgentTestPi), 0.0f) << c.what;
            }
        }
    }
}

TEST_F(NavMeshAgentTest, AnAgentWalksToItsDestinationAndItsTransformFollows)
{
    StartClock();
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 2));
    agent.SetStoppingDistance(0.2f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(13, 0, 11)));
    // The request only queues the search; the path appears in a later frame.
    EXPECT_TRUE(agent.PathPending());
    const Vector3f goal(13, 0, 11);
    // The way is about 14.2 units, a little over 4 s at the default speed of 3.5. The agent may
    // stop anywhere within its stopping distance of 0.2, so the goal itself is not required.
    ASSERT_TRUE(
        RunFramesUntil([&] { return Magnitude(TransformOf(agent).GetPosition() - goal) <= 0.2f + 1e-3f; }, 600));
    EXPECT_FALSE(agent.PathPending());
    EXPECT_LT(agent.GetRemainingDistance(), 0.21f);
    EXPECT_EQ(agent.GetPathStatus(), NavMeshPath::kPathComplete);
    EXPECT_FLOAT_EQ(agent.GetDestination().x, 13.0f);
    EXPECT_FLOAT_EQ(agent.GetEndPositionOfCurrentPath().z, 11.0f);
    // It faced the way it went: mostly +x, some +z.
    const Vector3f forward = Forward(TransformOf(agent).GetRotation());
    // The straight way runs along (11, 9), or about (0.77, 0.63) at unit length, so both bounds
    // leave room for a last small turn.
    EXPECT_GT(forward.x, 0.5f);
    EXPECT_GT(forward.z, 0.0f);
    NavMeshPath path;
    agent.CopyPath(path);
    EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathComplete);
    EXPECT_GE(path.GetPolygonCount(), 1);
}

TEST_F(NavMeshAgentTest, PathsQueriesAndMovesByScript)
{
    StartClock();
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    NavMeshPath path;
    ASSERT_TRUE(agent.CalculatePolygonPath(Vector3f(13, 0, 3), path));
    // A target that is not a number is refused, and the path given to this call can still be set
    // on the agent right after.
    EXPECT_FALSE(agent.CalculatePolygonPath(Vector3f(kNaN, 0, 3), path));
    ASSERT_TRUE(agent.SetPath(path));
    // No frame has run: a path that was already calculated takes effect at once, unlike a
    // destination.
    EXPECT_TRUE(agent.HasPath());
    // Nothing stands between the agent and the goal, so the next corner to steer for is the goal
    // itself.
    EXPECT_FLOAT_EQ(agent.GetSteeringTarget().x, 13.0f);

    // Along the path from (3, 0, 3) to the east: 2 units walk to no wall.
    NavMeshHit hit;
    // False means that the whole distance can be walked without being stopped, and the mask -1
    // admits all areas.
    EXPECT_FALSE(agent.SamplePathPosition(-1, 2.0f, hit));
    EXPECT_FLOAT_EQ(hit.distance, 2.0f);
    EXPECT_FALSE(agent.SamplePathPosition(-1, 0.0f, hit));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_FLOAT_EQ(hit.position.x, 3.0f);
    EXPECT_FLOAT_EQ(hit.position.z, 3.0f);
    EXPECT_EQ(hit.hit, 0);
    // No area of the mask under the agent: it is there at once.
    EXPECT_TRUE(agent.SamplePathPosition(0, 2.0f, hit));
    EXPECT_EQ(hit.distance, 0.0f);

    EXPECT_TRUE(agent.Raycast(Vector3f(3, 0, -5), hit));
    // The ray heads for z = -5, but the floor ends at z = 0, so it stops there.
    EXPECT_NEAR(hit.position.z, 0.0f, 1e-3f);
    EXPECT_TRUE(agent.DistanceToEdge(hit));
    // From (3, 0, 3) the nearest borders are x = 0 and z = 0, both 3 units away.
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);

    agent.Move(Vector3f(1, 0, 0));
    // Move and SetPosition show at once, without a frame in between.
    EXPECT_FLOAT_EQ(TransformOf(agent).GetPosition().x, 4.0f);
    agent.SetPosition(Vector3f(5, 0, 3));
    EXPECT_FLOAT_EQ(agent.GetPosition().x, 5.0f);
    agent.SetAreaCost(2, 4.0f);
    EXPECT_EQ(agent.GetAreaCost(2), 4.0f);
    EXPECT_EQ(Manager().GetCrowd()->GetFilterCost(2), 1.0f) << "this agent's filter only";
    {
        CapturedLog log;
        agent.SetAreaCost(32, 1.0f);
        // Both calls name an area out of range. Each logs the same text, which is why two are
        // counted, and the getter answers 0.
        EXPECT_EQ(agent.GetAreaCost(40), 0.0f);
        EXPECT_EQ(log.Count("Area index out of bounds"), 2u);
    }
    agent.Stop();
    // Stopping sets a flag on the crowd agent, and resuming clears it.
    EXPECT_NE(CrowdAgentOf(agent).flags & AgentFlagStopped, 0);
    agent.Resume();
    EXPECT_EQ(CrowdAgentOf(agent).flags & AgentFlagStopped, 0);
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    // An invalid path resets the agent's and is refused.
    NavMeshPath invalid;
    // An empty path is not a valid one, so SetPath answers false.
    EXPECT_FALSE(agent.SetPath(invalid));
}

TEST_F(NavMeshAgentTest, WarpFarFromTheMeshLeavesTheCrowd)
{
    LoadFloor();
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    ASSERT_TRUE(agent.InCrowd());
    CapturedLog log;
    // The target is far outside the 16 x 16 floor, so the agent cannot be placed on the mesh.
    EXPECT_FALSE(agent.Warp(Vector3f(100, 0, 100)));
    EXPECT_FALSE(agent.InCrowd());
    EXPECT_EQ(log.Count(kTooFar), 1u);
    // The transform goes to the target although the warp fails: false means only that the agent is
    // on no mesh, not that it stayed where it was.
    EXPECT_FLOAT_EQ(TransformOf(agent).GetPosition().x, 100.0f);
    // An infinite destination is the answer of an agent outside the crowd, without a log entry.
    EXPECT_EQ(agent.GetDestination().x, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(agent.Warp(Vector3f(kNaN, 0, 0)));
    EXPECT_TRUE(agent.Warp(Vector3f(4, 0, 4)));
    // A warp back onto the floor is enough to rejoin the crowd, with no need to enable the agent
    // again.
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).position[0], 4.0f);
    // Unloading the mesh takes it out; loading one brings it back.
    Manager().UnloadData(1);
    EXPECT_FALSE(agent.InCrowd());
    LoadFloor();
    // Nothing was called on the agent here; loading a mesh makes it try again from where its
    // transform stands.
    EXPECT_TRUE(agent.InCrowd());
}

TEST_F(NavMeshAgentTest, OperationsThatNeedTheCrowdLogTheirTextOutsideIt)
{
    // Has to exist before the agent is made, because the failed attempt to join is logged during
    // creation. No floor is loaded in this test.
    CapturedLog joining;
    NavMeshAgent& agent = MakeAgent(Vector3f(8, 0, 8));
    EXPECT_EQ(joining.Count(kNoMesh), 1u);
    ASSERT_FALSE(agent.InCrowd());
    NavMeshPath path;
    NavMeshHit hit;
    struct Case
    {
        const char* operation;
        std::function<void()> call;
    };
    // The name in each entry is built into the expected log text, so it must match the text the
    // operation logs letter for letter.
    const Case cases[] = {
        {"SetDestination", [&] { EXPECT_FALSE(agent.SetDestination(Vector3f(1, 0, 1))); }},
        {"GetRemainingDistance",
         [&] { EXPECT_EQ(agent.GetRemainingDistance(), std::numeric_limits<float>::infinity()); }},
        {"CalculatePolygonPath", [&] { EXPECT_FALSE(agent.CalculatePolygonPath(Vector3f(1, 0, 1), path)); }},
        {"SetPath", [&] { EXPECT_FALSE(agent.SetPath(path)); }},
        {"ResetPath", [&] { agent.ResetPath(); }},
        {"DistanceToEdge", [&] { EXPECT_FALSE(agent.DistanceToEdge(hit)); }},
        {"Raycast", [&] { EXPECT_FALSE(agent.Raycast(Vector3f(1, 0, 1), hit)); }},
        {"SamplePathPosition", [&] { EXPECT_FALSE(agent.SamplePathPosition(-1, 1.0f, hit)); }},
        {"Move", [&] { agent.Move(Vector3f(1, 0, 0)); }},
        {"Stop", [&] { agent.Stop(); }},
        {"Resume", [&] { agent.Resume(); }},
        {"CompleteOffMeshLink", [&] { agent.CompleteOffMeshLink(); }},
        {"SetAreaCost", [&] { agent.SetAreaCost(1, 2.0f); }},
        {"GetAreaCost", [&] { EXPECT_EQ(agent.GetAreaCost(1), 0.0f); }},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        c.call();
        const std::string text = std::string("\"") + c.operation +
                                 "\" can only be called on an active agent that has been placed on a NavMesh.";
        EXPECT_EQ(log.Count(text), 1u) << c.operation;
        // The first count looks for the exact text and this one for the part the messages share.
        // An operation that ran into a second one with the same demand would log twice and be
        // caught here.
        EXPECT_EQ(log.Count("can only be called"), 1u) << c.operation;
    }
    // The others answer quietly.
    CapturedLog quiet;
    EXPECT_EQ(agent.GetDestination().x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(agent.GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_EQ(agent.GetDesiredVelocity(), Vector3f(0, 0, 0));
    // Outside the crowd the positions come from the transform, which stands at (8, 0, 8).
    EXPECT_EQ(agent.GetPosition(), Vector3f(8, 0, 8));
    EXPECT_EQ(agent.GetSteeringTarget(), Vector3f(8, 0, 8));
    EXPECT_EQ(agent.GetEndPositionOfCurrentPath(), Vector3f(8, 0, 8));
    EXPECT_EQ(agent.GetPathStatus(), NavMeshPath::kPathInvalid);
    EXPECT_FALSE(agent.HasPath() || agent.PathPending() || agent.IsPathStale() || agent.IsOnOffMeshLink());
    OffMeshLinkData data;
    EXPECT_FALSE(agent.GetCurrentOffMeshLinkData(data) || agent.GetNextOffMeshLinkData(data));
    // Filled in beforehand so that the copy has something to clear; an untouched path would pass
    // without being emptied.
    path.SetPolygonCount(3);
    path.SetStatus(NavMeshPath::kPathComplete);
    agent.CopyPath(path);
    EXPECT_EQ(path.GetPolygonCount(), 0);
    EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathInvalid);
    // These three neither log nor need a crowd, in contrast to the operations in the table above.
    agent.SetVelocity(Vector3f(1, 0, 0));
    agent.SetPosition(Vector3f(1, 0, 1));
    agent.ActivateCurrentOffMeshLink(false);
    EXPECT_EQ(quiet.Entries(), 0u) << quiet.Text();
}

TEST_F(NavMeshAgentTest, OffMeshLinksAreReportedAndSwitchedByTheAgentOnThem)
{
    StartClock();
    // The gap takes out x from 8 to 10, and the link made next leads from 7 to 11 across it, the
    // only way to the far side.
    LoadFloor(true);
    OffMeshLink& link = NavMeshManagerTesting::MakeLink("link", Vector3f(7, 0, 9), Vector3f(11, 0, 9));
    gPlayerLoopCallbacks.AIUpdate();
    // Read after a frame of the manager has run; a reference of 0 would mean that the link is not
    // connected to the mesh.
    const uint64_t connection = link.GetConnectionRef();
    ASSERT_NE(connection, 0u);
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 9));
    ASSERT_TRUE(agent.SetDestination(Vector3f(14, 0, 9)));
    ASSERT_TRUE(RunFramesUntil([&] { return agent.HasPath() && !agent.PathPending(); }, 20));
    OffMeshLinkData next;
    // The link ahead is known as soon as the path is, long before the agent steps on it.
    ASSERT_TRUE(agent.GetNextOffMeshLinkData(next));
    EXPECT_EQ(next.valid, 1);
    EXPECT_EQ(next.activated, 1);
    EXPECT_EQ(next.GetOffMeshLink(), &link);
    EXPECT_NEAR(next.startPos.x, 7.0f, 1e-3f);
    EXPECT_NEAR(next.endPos.x, 11.0f, 1e-3f);

    ASSERT_TRUE(RunFramesUntil([&] { return agent.IsOnOffMeshLink(); }, 300));
    OffMeshLinkData current;
    ASSERT_TRUE(agent.GetCurrentOffMeshLinkData(current));
    EXPECT_EQ(current.instanceID, link.GetInstanceID());
    // While on the link, the agent names the link's connection as the polygon it is crossing.
    EXPECT_EQ(agent.GetInternalAnimationPolyRef(), connection);
    const dtNavMesh& mesh = *Manager().GetInternalNavMesh();
    // Activating with nothing turned off before changes nothing.
    agent.ActivateCurrentOffMeshLink(true);
    // The link was active all along, so turning it on again must leave both the component and the
    // connection as they were.
    EXPECT_TRUE(link.GetActivated());
    EXPECT_NE(mesh.getOffMeshConnection(connection)->flags, 0u);
    agent.ActivateCurrentOffMeshLink(false);
    // Switching acts in two places, the link component and the flags of its connection in the
    // mesh, and they have to change together; zero flags are the connection turned off.
    EXPECT_FALSE(link.GetActivated());
    EXPECT_EQ(mesh.getOffMeshConnection(connection)->flags, 0u);
    // The agent stays on the link it has just turned off and can still ask about it. Being able to
    // turn it on again depends on that.
    EXPECT_TRUE(agent.GetCurrentOffMeshLinkData(current));
    EXPECT_EQ(current.activated, 0);
    agent.ActivateCurrentOffMeshLink(true);
    EXPECT_TRUE(link.GetActivated());
    EXPECT_NE(mesh.getOffMeshConnection(connection)->flags, 0u);

    // Completing the link puts the agent at its end, walking on.
    agent.CompleteOffMeshLink();
    EXPECT_FALSE(agent.IsOnOffMeshLink());
    // The link ends at x = 11; the tolerance allows the agent to stand a little off that point.
    EXPECT_NEAR(CrowdAgentOf(agent).position[0], 11.0f, 0.6f);
    const Vector3f goal(14, 0, 9);
    // No new destination is set: the path survives the crossing and leads on to the goal.
    EXPECT_TRUE(RunFramesUntil([&] { return Magnitude(TransformOf(agent).GetPosition() - goal) < 0.05f; }, 300));
}

TEST_F(NavMeshAgentTest, TheStoredFormKeepsTheFieldsInOrderAndStoredBadValuesAreClamped)
{
    NavMeshAgent& source = MakeAgent(Vector3f(8, 0, 8));
    // Values unlike the defaults, so a field that is not stored shows up after reading. They also
    // differ from one another, which the search for bytes below relies on.
    source.SetRadius(0.75f);
    source.SetSpeed(6.25f);
    source.SetAvoidancePriority(7);
    source.SetAutoBraking(false);
    source.SetBaseOffset(0.5f);
    source.SetAreaMask(0x5u);
    source.SetObstacleAvoidanceType(2);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The order is the layout of the stored bytes. A field added, dropped or moved changes stored
    // data and shifts the offsets used further down.
    const std::vector<std::string> expected = {"m_GameObject",   "m_Enabled",          "m_Radius",
                                               "m_Speed",        "m_Acceleration",     "avoidancePriority",
                                               "m_AngularSpeed", "m_StoppingDistance", "m_AutoTraverseOffMeshLink",
                                               "m_AutoBraking",  "m_AutoRepath",       "m_Height",
                                               "m_BaseOffset",   "m_WalkableMask",     "m_ObstacleAvoidanceType"};
    EXPECT_EQ(names, expected);
    ObjectTransferTesting::ExpectRoundTripsAllWays<NavMeshAgent>(
        source, [] { return ObjectTransferTesting::Produce<NavMeshAgent>(); },
        [](NavMeshAgent& read)
        {
            EXPECT_EQ(read.GetRadius(), 0.75f);
            EXPECT_EQ(read.GetSpeed(), 6.25f);
            EXPECT_EQ(read.GetAvoidancePriority(), 7);
            EXPECT_FALSE(read.GetAutoBraking());
            EXPECT_TRUE(read.GetAutoRepath());
            EXPECT_EQ(read.GetBaseOffset(), 0.5f);
            EXPECT_EQ(read.GetAreaMask(), 0x5u);
            EXPECT_EQ(read.GetObstacleAvoidanceType(), 2);
        });

    // Stored NaN, negative and huge values read back clamped once the agent wakes.
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // The reference to the game object (12 bytes), the enabled flag padded to 4, then the
    // settings: 60 bytes, the radius at 16 and the area mask at 52.
    ASSERT_EQ(bytes.size(), 60u);
    float radius = 0.0f;
    uint32_t mask = 0;
    std::memcpy(&radius, bytes.data() + 16, 4);
    std::memcpy(&mask, bytes.data() + 52, 4);
    EXPECT_EQ(radius, 0.75f);
    EXPECT_EQ(mask, 0x5u);
    // Replaces the first aligned four-byte word that equals the given float, and answers false if
    // there is none. It needs the value to occur once: with the radius left at its default of 0.5,
    // looking for the base offset's 0.5 would hit the radius instead.
    const auto patch = [&bytes](float from, auto to)
    {
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            if (std::memcmp(bytes.data() + at, &from, 4) == 0)
            {
                std::memcpy(bytes.data() + at, &to, 4);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(patch(0.75f, kNaN));
    ASSERT_TRUE(patch(6.25f, 1e30f));
    ASSERT_TRUE(patch(0.5f, std::numeric_limits<float>::infinity()));
    // The radius is at 16, speed at 20 and acceleration at 24, which puts the priority at 28. The
    // lowest int is the hard case: 99 minus it does not fit an int, so the clamp has to come
    // before the importance is worked out.
    const int lowest = std::numeric_limits<int>::min();
    std::memcpy(bytes.data() + 28, &lowest, 4); // avoidancePriority
    auto* read = ObjectTransferTesting::Produce<NavMeshAgent>();
    // Reading alone keeps the bad values; the clamps belong to the consistency check that follows.
    ObjectTransferTesting::ReadObject<false>(*read, bytes);
    read->CheckConsistency(); // what waking after the load runs first
    EXPECT_EQ(read->GetRadius(), 1e-5f);
    EXPECT_EQ(read->GetSpeed(), 1e15f);
    // There is no earlier value to keep after a load, so an offset that is not finite becomes 0,
    // whereas SetBaseOffset keeps the old one when given NaN.
    EXPECT_EQ(read->GetBaseOffset(), 0.0f);
    EXPECT_EQ(read->GetAvoidancePriority(), 0);

    // An agent woken on its object after the read joins the crowd, which is given the clamped
    // values: the behaviour's waking adds it before the agent's own waking checks them.
    LoadFloor();
    NavMeshAgent& woken = MakeAgent(Vector3f(8, 0, 8));
    // Disabled first, so that the waking below, which reads the enabled flag back from the bytes,
    // is what brings the agent into the crowd.
    woken.SetEnabled(false);
    // Fetched before the read, which replaces the agent's reference to its object by the stored
    // one. It is put back before waking.
    Orvane::GameObject& go = woken.GetGameObject();
    ObjectTransferTesting::ReadObject<false>(woken, bytes);
    woken.SetGameObjectInternal(&go);
    woken.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(woken.InCrowd());
    // The stored priority ends up as 0 after clamping, and 99 - 0 = 99 reaches the crowd.
    EXPECT_EQ(CrowdAgentOf(woken).params.avoidanceImportance, 99);
    EXPECT_EQ(CrowdAgentOf(woken).params.radius, 1e-5f);
    EXPECT_EQ(CrowdAgentOf(woken).params.maxSpeed, 1e15f);
}
} // namespace NavMeshAgentTests

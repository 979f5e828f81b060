// The network transform child: finding its root and its index among the root's child
// components, the server's checks of the owner's child message, and how a client, a host and a
// dedicated server take a record in.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/components/Tests/NetworkTransformFixture.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace NetworkTransformChildTests
{
namespace
{
using NetworkTransformTesting::AxisMode;
using NetworkTransformTesting::NetworkTransformTest;
using NetworkTransformTesting::TransformMode;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::Quaternion;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkTransformChild;
using OrvaneEngine::Networking::NetworkWriter;

// Exercises the component that syncs a child transform's local pose, on a tank whose turret sits
// below the root and whose barrel sits below the turret. Two such components live on the root, and
// a message names its component by index. Movement arrives either as a record read by
// OnDeserialize or as an owner's message that Deliver hands to HandleChildTransform. A client or
// host only notes the new pose and approaches it in FixedUpdate, while a dedicated server applies
// it at once. Which of these a test gets depends on the client and server flags, set before the
// tank is started.
class NetworkTransformChildTest : public NetworkTransformTest
{
protected:
    void SetUp() override
    {
        NetworkTransformTest::SetUp();
        owner = MakeConnection(1, true);
        other = MakeConnection(2, true);
    }
    void TearDown() override
    {
        // The client flag is static. Left on by one test, it would turn the dedicated server of a
        // later one into a host.
        NetworkClient::SetActive(false);
        NetworkTransformTest::TearDown();
    }
    // A tank (the root, with its network transform) with a turret and a barrel below it and
    // two child components, in that order.
    struct Tank
    {
        Mover root;
        TransformRef turret;
        TransformRef barrel;
        NetworkTransformChild* first = nullptr;
        NetworkTransformChild* second = nullptr;
    };
    Tank MakeTank(bool localPlayerAuthority = true)
    {
        Tank tank;
        tank.root = MakeMover("Tank", TransformMode::ModeTransform);
        tank.root.object.identity->set_localPlayerAuthority(localPlayerAuthority);
        auto& native = *static_cast<Orvane::GameObject*>(tank.root.object.gameObject.GetCachedPtr());
        MonoClass* childClass = mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild));
        // The order of these two attachments fixes the indices: the first component gets 0 and the
        // second 1.
        tank.first = &Script<NetworkTransformChild>(Attach(native, childClass));
        tank.second = &Script<NetworkTransformChild>(Attach(native, childClass));
        const TransformRef body(tank.root.object.gameObject.get_transform());
        tank.turret = TransformRef(MakePlainObject("Turret").get_transform());
        // Parents are linked before any target is set, because set_target looks for the root above
        // the target and refuses one without a parent. The barrel lies two levels down, so that
        // search has to go past the immediate parent.
        tank.turret.set_parent(body);
        tank.barrel = TransformRef(MakePlainObject("Barrel").get_transform());
        tank.barrel.set_parent(tank.turret);
        tank.first->set_target(tank.turret);
        tank.second->set_target(tank.barrel);
        // As a loaded scene does: the targets are set before the components awake.
        tank.first->Awake();
        tank.second->Awake();
        return tank;
    }
    // Writes the body in the order the handler reads it: instance id, packed index, local
    // position, then three angles in degrees as plain floats. The index is not checked here, so
    // tests can also name components that do not exist.
    static NetworkWriter ChildMove(NetworkInstanceId id, uint32_t index, Vector3 position, Vector3 euler)
    {
        NetworkWriter writer;
        writer.Write(id);
        writer.WritePackedUInt32(index);
        writer.Write(position);
        writer.Write(euler.x);
        writer.Write(euler.y);
        writer.Write(euler.z);
        return writer;
    }
    static void Deliver(const std::shared_ptr<NetworkConnection>& from, const NetworkWriter& body)
    {
        // This method hides the base one of the same name, so the call must be qualified;
        // unqualified, it would find only the two-argument version.
        NetworkObjectsTest::Deliver(from, body, &NetworkTransformChild::HandleChildTransform);
    }
    std::shared_ptr<NetworkConnection> owner;
    std::shared_ptr<NetworkConnection> other;
};

TEST_F(NetworkTransformChildTest, ChildrenFindTheirRootAndTakeTheirIndicesInComponentOrder)
{
    Tank tank = MakeTank();
    EXPECT_EQ(tank.first->get_childIndex(), 0u);
    EXPECT_EQ(tank.second->get_childIndex(), 1u);
    EXPECT_EQ(tank.first->get_root(), tank.root.transform);

    struct Case
    {
        const char* what;
        TransformRef target;
        const char* logged;
    };
    const TransformRef loose(MakePlainObject("LooseRoot").get_transform());
    const TransformRef underLoose(MakePlainObject("UnderLoose").get_transform());
    underLoose.set_parent(loose);
    // Each target fails at a different point. The tank's own transform is a root and has no parent
    // at all; the other has a parent, but the root found above it carries no NetworkTransform.
    const Case refused[] = {
        {"a target without a parent", TransformRef(tank.root.object.gameObject.get_transform()), "no parent"},
        {"a root without a network transform", underLoose, "no NetworkTransform"},
    };
    for (const Case& c : refused)
    {
        CapturedLog log;
        tank.second->set_target(c.target);
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        // The second component was already following the barrel. A refused target clears the old
        // one and does not leave it in force.
        EXPECT_FALSE(tank.second->get_target()) << c.what;
    }
    // A child component elsewhere than on its target's root is not among the root's children.
    Networked elsewhere = MakeNetworked("Elsewhere", {mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild))});
    auto& stray = elsewhere.Get<NetworkTransformChild>(0);
    CapturedLog log;
    // The turret is a valid target whose root has a network transform, so the one thing wrong is
    // that this component sits on another object.
    stray.set_target(tank.turret);
    EXPECT_TRUE(log.Contains("not on the root")) << log.Text();
    EXPECT_EQ(stray.get_childIndex(), NetworkTransformChild::kNoChildIndex);
    EXPECT_FALSE(stray.get_target());

    // Awake without a target and without a root: no search, no error.
    log.Clear();
    Networked unset = MakeNetworked("Unset", {mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild))});
    unset.Get<NetworkTransformChild>(0).Awake();
    EXPECT_EQ(unset.Get<NetworkTransformChild>(0).get_childIndex(), NetworkTransformChild::kNoChildIndex);
    // This counts every entry and not one text, so the refusal logged for the stray component had
    // to be cleared first.
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
}

TEST_F(NetworkTransformChildTest, AwakeClampsTheFactorsAndAFactorOfOneJumpsInOneStep)
{
    Tank tank = MakeTank();
    NetworkTransformChild& child = *tank.first;
    child.interpolateRotation = 3.0f;
    child.interpolateMovement = -2.0f;
    child.sendInterval = -1.0f;
    child.syncRotationAxis = static_cast<AxisMode>(11);
    // MakeTank has already woken this child; the second call puts the bad values through the
    // checks. 3 comes down to 1, -2 comes up to 0.01, the interval of -1 becomes 0 and the unknown
    // axis mode becomes None. The movement factor stops above zero, since a factor of zero would
    // never close a gap.
    child.Awake();
    EXPECT_EQ(child.interpolateRotation, 1.0f);
    EXPECT_FLOAT_EQ(child.interpolateMovement, 0.01f);
    EXPECT_EQ(child.sendInterval, 0.0f);
    EXPECT_EQ(child.syncRotationAxis, AxisMode::None);

    // Rotation has to be synced again for the record's angles to count. The rotation factor keeps
    // its clamped 1, which the single step below relies on.
    child.syncRotationAxis = AxisMode::XYZ;
    child.sendInterval = 0.1f;
    NetworkClient::SetActive(true);
    tank.root.object.identity->SetNetworkInstanceId(NetworkInstanceId(8));
    tank.root.object.identity->OnStartClient();
    SetClock(1.0f);
    NetworkWriter update;
    // A record holds the position and the three angles with no id or index before them, since it
    // is handed straight to its component.
    update.Write(Vector3());
    update.Write(0.0f);
    update.Write(90.0f);
    update.Write(0.0f);
    NetworkReader reader(update.ToArray());
    child.OnDeserialize(reader, true);
    child.FixedUpdate();
    // A factor of 1 covers the whole quarter turn in one step. With one half, about 45 degrees
    // would be left and the check would fail.
    EXPECT_LT(Quaternion::Angle(tank.turret.get_localRotation(), Quaternion::Euler(0.0f, 90.0f, 0.0f)), 0.1f);
}

TEST_F(NetworkTransformChildTest, AClientBlendsHalfTheGapEachStep)
{
    Tank tank = MakeTank();
    NetworkClient::SetActive(true);
    tank.root.object.identity->SetNetworkInstanceId(NetworkInstanceId(8));
    tank.root.object.identity->OnStartClient();
    SetClock(1.0f);
    NetworkWriter update;
    update.Write(Vector3(1.0f, 0.0f, 0.0f));
    update.Write(0.0f);
    update.Write(0.0f);
    update.Write(0.0f);
    NetworkReader reader(update.ToArray());
    tank.first->OnDeserialize(reader, true);
    EXPECT_EQ(tank.turret.get_localPosition().x, 0.0f) << "nothing is applied on arrival";
    // The stamp is the clock at arrival, before any step has moved the turret.
    EXPECT_EQ(tank.first->get_lastSyncTime(), 1.0f);
    tank.first->FixedUpdate();
    // Each step covers half of what is left: 0 + 0.5 * (1 - 0) = 0.5, then 0.5 + 0.5 * (1 - 0.5) =
    // 0.75.
    EXPECT_FLOAT_EQ(tank.turret.get_localPosition().x, 0.5f);
    tank.first->FixedUpdate();
    EXPECT_FLOAT_EQ(tank.turret.get_localPosition().x, 0.75f);
    EXPECT_EQ(tank.barrel.get_localPosition().x, 0.0f) << "the other child has had no record";
}

TEST_F(NetworkTransformChildTest, TheServerTakesAChildMoveOnlyFromTheOwnerAndAtAnIndexItHas)
{
    NetworkServer::SetActiveForTests(true);
    Tank tank = MakeTank();
    tank.root.object.identity->OnStartServer(false);
    tank.root.object.identity->SetClientOwner(owner);
    Networked others = MakeNetworked("OthersThing", {});
    others.identity->OnStartServer(false);
    // The second connection is a proper owner, only of another object, so its refusal below rests
    // on who owns the tank and not on owning nothing.
    others.identity->SetClientOwner(other);
    // Read only after OnStartServer, because this test sets no id of its own.
    const NetworkInstanceId id = tank.root.object.identity->get_netId();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        std::shared_ptr<NetworkConnection> from;
        uint32_t index;
        Vector3 position;
        const char* logged;
    };
    // The tank has indices 0 and 1, so 2 is the first one past the end, and 2^32 - 1 is the
    // largest the field can hold, which would become -1 if read as signed. Where the position is
    // finite it is not zero, so a move taken by mistake would show on the turret.
    const Case refused[] = {
        {"index 2", owner, 2, Vector3(1, 0, 0), "no child component 2"},
        {"index 2^32 - 1", owner, 4294967295u, Vector3(1, 0, 0), "no child component 4294967295"},
        {"another connection", other, 0, Vector3(1, 0, 0), "does not own"},
        {"a NaN position", owner, 0, Vector3(nan, 0, 0), "not finite"},
    };
    // Set away from zero, so that a refused message that still stamped its component would be seen
    // as 2 instead of 0.
    SetClock(2.0f);
    for (const Case& c : refused)
    {
        CapturedLog log;
        Deliver(c.from, ChildMove(id, c.index, c.position, Vector3()));
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        EXPECT_TRUE(log.Contains(id.ToString())) << c.what << ": " << log.Text();
        EXPECT_EQ(tank.turret.get_localPosition(), Vector3()) << c.what;
        EXPECT_EQ(tank.first->get_lastSyncTime(), 0.0f) << c.what;
    }
    // A dedicated server applies the owner's move at once, to the component at the index.
    Deliver(owner, ChildMove(id, 1, Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 0.0f, 45.0f)));
    // No FixedUpdate runs between the delivery and this check, so the pose can only come from the
    // handler itself.
    EXPECT_EQ(tank.barrel.get_localPosition(), Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_LT(Quaternion::Angle(tank.barrel.get_localRotation(), Quaternion::Euler(0.0f, 0.0f, 45.0f)), 0.1f);
    EXPECT_EQ(tank.second->get_lastSyncTime(), 2.0f);
    EXPECT_EQ(tank.turret.get_localPosition(), Vector3());
}

TEST_F(NetworkTransformChildTest, AHostBlendsTheOwnersMoveLikeAnyClient)
{
    NetworkClient::SetActive(true);
    NetworkServer::SetActiveForTests(true, true);
    Tank tank = MakeTank();
    tank.root.object.identity->OnStartServer(false);
    // A precondition for the rest: a child not counted as a client's would take the move at once,
    // as on a dedicated server, and the checks below would fail for another reason.
    ASSERT_TRUE(tank.first->get_isClient());
    tank.root.object.identity->SetClientOwner(owner);
    SetClock(1.0f);
    Deliver(owner, ChildMove(tank.root.object.identity->get_netId(), 0, Vector3(1.0f, 0.0f, 0.0f), Vector3()));
    EXPECT_EQ(tank.turret.get_localPosition().x, 0.0f);
    // The same half step as on a plain client: the gap of 1 shrinks to 0.5.
    tank.first->FixedUpdate();
    EXPECT_FLOAT_EQ(tank.turret.get_localPosition().x, 0.5f);
}

TEST_F(NetworkTransformChildTest, TheOwnerSendsItsChildIndexAndTheTargetsLocalPose)
{
    Tank tank = MakeTank();
    // Neither a server nor a client start gives this tank an id, so it is set by hand; the message
    // must carry it.
    tank.root.object.identity->SetNetworkInstanceId(NetworkInstanceId(5));
    tank.root.object.identity->ForceAuthority(true);
    // Moves leave through the ready connection, so it has to be in place before Update.
    ClientScene::SetReady(owner);
    // Only the barrel moves, so only the second component has something to send.
    tank.barrel.set_localPosition(Vector3(0.0f, 0.0f, 3.0f));
    // The clock is moved on before the updates so that a send is due.
    SetClock(0.2f);
    tank.first->Update();
    tank.second->Update();
    std::vector<SentFrame> frames;
    // Frames of other types may have been sent as well; only child moves are counted.
    for (const SentFrame& frame : SentFrames())
        if (frame.msgType == MsgType::ChildTransformSync)
            frames.push_back(frame);
    ASSERT_EQ(frames.size(), 1u) << "the turret has not moved";
    EXPECT_EQ(frames[0].channelId, 1);
    // The captured bytes go through a writer to reach the form a reader is built from.
    NetworkWriter body;
    for (uint8_t byte : frames[0].body)
        body.Write(byte);
    NetworkReader reader(body.ToArray());
    EXPECT_EQ(reader.ReadNetworkId(), NetworkInstanceId(5));
    EXPECT_EQ(reader.ReadPackedUInt32(), 1u);
    EXPECT_EQ(reader.ReadVector3(), Vector3(0.0f, 0.0f, 3.0f));
    // Twelve bytes are three floats of four bytes each: the angles that follow the position, with
    // nothing after them.
    EXPECT_EQ(reader.Remaining(), 12u);
}
} // namespace
} // namespace NetworkTransformChildTests

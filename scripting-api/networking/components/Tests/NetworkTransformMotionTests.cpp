// The network transform in motion over the fake transport, with the script clock and the fixed
// steps stepped by hand: the owner's sending rules, the server's checks of who may move an
// object, records that are cut short or hold values that are not finite, the relay, snapping
// and steering of 3D and 2D bodies.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/components/Tests/NetworkTransformFixture.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace NetworkTransformMotionTests
{
namespace
{
using NetworkTransformTesting::AxisMode;
using NetworkTransformTesting::CompressionMode;
using NetworkTransformTesting::NetworkTransformTest;
using NetworkTransformTesting::TransformMode;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Time;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkTransform;
using OrvaneEngine::Networking::NetworkWriter;

// Two connections are ready from the start: 1 is used as the owner and 2 as a connection that owns
// something else.
class NetworkTransformMotionTest : public NetworkTransformTest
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
        // OnClient and some tests switch the client on, and that state is static, so it is
        // switched off here before the next test can see it.
        NetworkClient::SetActive(false);
        NetworkTransformTest::TearDown();
    }
    // An object of the owner's, held by the server; the other connection owns another.
    Mover OnServer(const char* name, TransformMode mode, AxisMode axis = AxisMode::XYZ, bool spin = false,
                   bool localPlayerAuthority = true)
    {
        // The server is made active before the object is built and started. The authority flag is
        // set before the owner, so the object is already marked as player controlled, or not, when
        // the owner is assigned.
        NetworkServer::SetActiveForTests(true);
        Mover mover = MakeMover(name, mode, axis, CompressionMode::Uncompressed, spin);
        mover.object.identity->set_localPlayerAuthority(localPlayerAuthority);
        mover.object.identity->OnStartServer(false);
        mover.object.identity->SetClientOwner(owner);
        // Gives the other connection an object of its own. Without it a move from that connection
        // would be refused for owning nothing, and the check for owning the wrong object would not
        // be reached.
        Networked others = MakeNetworked("OthersThing", {});
        others.identity->OnStartServer(false);
        others.identity->SetClientOwner(other);
        return mover;
    }
    // A copy on a client that does not own it.
    Mover OnClient(const char* name, TransformMode mode, AxisMode axis = AxisMode::XYZ, bool spin = false)
    {
        // No owner or authority is given, so the copy follows the records it reads. The id 40 is
        // fixed because the tests look for "object 40" in the log.
        NetworkClient::SetActive(true);
        Mover mover = MakeMover(name, mode, axis, CompressionMode::Uncompressed, spin);
        mover.object.identity->SetNetworkInstanceId(NetworkInstanceId(40));
        mover.object.identity->OnStartClient();
        return mover;
    }
    // A 3D record with all angles uncompressed (and the spin when given).
    static void Write3D(NetworkWriter& writer, Vector3 position, Vector3 velocity, Vector3 euler,
                        const Vector3* spin = nullptr)
    {
        // The order is the one the transform reads: position, velocity, then the angles as three
        // separate floats. That makes 36 bytes, or 48 with the spin. The spin may be written only
        // for a transform made with syncSpin on, as otherwise it would be left over in the reader.
        writer.Write(position);
        writer.Write(velocity);
        writer.Write(euler.x);
        writer.Write(euler.y);
        writer.Write(euler.z);
        if (spin != nullptr)
        {
            writer.Write(spin->x);
            writer.Write(spin->y);
            writer.Write(spin->z);
        }
    }
    static NetworkWriter Move3D(NetworkInstanceId id, Vector3 position, Vector3 velocity = {}, Vector3 euler = {},
                                const Vector3* spin = nullptr)
    {
        // A message to the server starts with the object's id, which the handler uses to find the
        // target. A state update handed to OnDeserialize has no id, so those tests call Write3D
        // directly.
        NetworkWriter writer;
        writer.Write(id);
        Write3D(writer, position, velocity, euler, spin);
        return writer;
    }
    // A body (a writer's, or the rest of a reader) handed to the transform's handler.
    template<class Body>
    static void Deliver(const std::shared_ptr<NetworkConnection>& from, Body&& body)
    {
        // The body is passed on as an lvalue, so a reader given by the caller is advanced in place
        // and the caller can look at what is left in it. The base class is named because this
        // overload hides its Deliver.
        NetworkObjectsTest::Deliver(from, body, &NetworkTransform::HandleTransform);
    }
    // Counts from the start of the test and is not reset, so a later check that nothing more was
    // sent expects the earlier count again.
    size_t TransformMessagesSent() const { return SentFrames(MsgType::TransformSync).size(); }
    // Also serves as the client's own connection in the sending tests, where it is handed to
    // ClientScene::SetReady.
    std::shared_ptr<NetworkConnection> owner;
    std::shared_ptr<NetworkConnection> other;
};

TEST_F(NetworkTransformMotionTest, TheServerTakesAMoveOnlyFromTheConnectionThatOwnsTheObject)
{
    Mover mover = OnServer("Player", TransformMode::Mode3D);
    // Has the same client owner as the first object but no local player authority, so only the
    // authority check can refuse its moves.
    Mover unauthorised = OnServer("ServerDriven", TransformMode::Mode3D, AxisMode::XYZ, false, false);
    Networked plain = MakeNetworked("NoTransform", {});
    plain.identity->OnStartServer(false);
    plain.identity->SetClientOwner(owner);
    // Owns no object at all, unlike the other connection, and so meets a different refusal.
    const std::shared_ptr<NetworkConnection> stranger = MakeConnection(3, true);
    const NetworkInstanceId id = mover.object.identity->get_netId();

    struct Case
    {
        const char* what;
        std::shared_ptr<NetworkConnection> from;
        NetworkInstanceId target;
        const char* logged;
    };
    // Each row breaks one condition and keeps the sender or the target otherwise valid, so the
    // logged reason shows which check refused the move.
    const Case refused[] = {
        {"another connection", other, id, "does not own"},
        {"a connection owning nothing", stranger, id, "owns no objects"},
        {"an unknown object", owner, NetworkInstanceId(99), "no object"},
        {"an object without a network transform", owner, plain.identity->get_netId(), "has no NetworkTransform"},
        {"an object without local player authority", owner, unauthorised.object.identity->get_netId(),
         "no local player authority"},
    };
    // A clock other than 0 is needed here: a refused move must leave the last sync time at 0, and
    // an accepted one would set it to 3.
    SetClock(3.0f);
    for (const Case& c : refused)
    {
        // A new log for each row, so a message from an earlier row cannot satisfy this one.
        CapturedLog log;
        Deliver(c.from, Move3D(c.target, Vector3(1.0f, 0.0f, 0.0f)));
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.target.ToString())) << c.what << ": " << log.Text();
        EXPECT_EQ(mover.transform->get_lastSyncTime(), 0.0f) << c.what;
        EXPECT_EQ(mover.transform->get_targetSyncPosition(), Vector3()) << c.what;
        EXPECT_EQ(unauthorised.transform->get_targetSyncPosition(), Vector3()) << c.what;
    }
    // The same kind of move from the rightful owner goes through, which shows that the rows above
    // were refused for their own reason and not because of the setup.
    Deliver(owner, Move3D(id, Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f)));
    EXPECT_EQ(mover.transform->get_lastSyncTime(), 3.0f);
    EXPECT_EQ(mover.transform->get_targetSyncPosition(), Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover.transform->get_targetSyncVelocity(), Vector3(0.0f, 2.0f, 0.0f));
}

TEST_F(NetworkTransformMotionTest, RecordsHoldingValuesThatAreNotFiniteAreDroppedOnBothSides)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Vector3 position;
        Vector3 velocity;
        Vector3 euler;
        Vector3 spin;
    };
    // Each row spoils a single component and leaves the others at zero, so a check that skips
    // position, velocity, angles or spin fails on a row of its own.
    const Case cases[] = {
        {"NaN position", {nan, 0, 0}, {}, {}, {}}, {"+Inf velocity", {}, {0, inf, 0}, {}, {}},
        {"-Inf angle", {}, {}, {0, 0, -inf}, {}},  {"NaN spin", {}, {}, {}, {0, nan, 0}},
        {"+Inf spin", {}, {}, {}, {inf, 0, 0}},
    };
    // Spin sync is on for both sides. Without it the spin would not be read, and the last two rows
    // would test nothing.
    Mover server = OnServer("Player", TransformMode::Mode3D, AxisMode::XYZ, true);
    // The bodies stand at 7 while most rows carry position 0. A client that applied such a record
    // would find a gap of 7, which is beyond the snap distance, and the body would visibly jump to
    // 0.
    server.transform->get_rigidbody3D().set_position(Vector3(7.0f, 0.0f, 0.0f));
    Mover client = OnClient("Copy", TransformMode::Mode3D, AxisMode::XYZ, true);
    client.transform->get_rigidbody3D().set_position(Vector3(7.0f, 0.0f, 0.0f));
    SetClock(2.0f);
    for (const Case& c : cases)
    {
        CapturedLog log;
        const NetworkInstanceId id = server.object.identity->get_netId();
        Deliver(owner, Move3D(id, c.position, c.velocity, c.euler, &c.spin));
        EXPECT_TRUE(log.Contains("object " + id.ToString() + " from connection 1")) << c.what << ": " << log.Text();
        EXPECT_EQ(server.transform->get_lastSyncTime(), 0.0f) << c.what;
        EXPECT_EQ(server.transform->get_targetSyncPosition(), Vector3()) << c.what;
        EXPECT_EQ(server.transform->get_rigidbody3D().get_position(), Vector3(7.0f, 0.0f, 0.0f)) << c.what;

        // Cleared so that the client's check below cannot be met by what the server logged for the
        // same row.
        log.Clear();
        NetworkWriter update;
        Write3D(update, c.position, c.velocity, c.euler, &c.spin);
        NetworkReader reader(update.ToArray());
        // With true as the second argument the record begins directly with the position, with
        // nothing in front of it.
        client.transform->OnDeserialize(reader, true);
        EXPECT_TRUE(log.Contains("object 40")) << c.what << ": " << log.Text();
        // A dropped record must still be read to its end, or whatever follows it in the same
        // reader would be read from the wrong place.
        EXPECT_EQ(reader.Remaining(), 0u) << c.what << ": the whole record is read";
        EXPECT_EQ(client.transform->get_lastSyncTime(), 0.0f) << c.what;
        EXPECT_EQ(client.transform->get_rigidbody3D().get_position(), Vector3(7.0f, 0.0f, 0.0f)) << c.what;
        EXPECT_TRUE(std::isfinite(client.transform->get_rigidbody3D().get_velocity().y)) << c.what;
    }
}

TEST_F(NetworkTransformMotionTest, ARecordCutShortChangesNothing)
{
    Mover mover = OnServer("Player", TransformMode::Mode3D, AxisMode::XYZ, true);
    bool called = false;
    // Accepts any move and notes that it ran, so the loop can tell whether a cut record got as far
    // as the callback.
    mover.transform->clientMoveCallback3D = [&called](Vector3&, Vector3&, Quaternion&)
    {
        called = true;
        return true;
    };
    const Vector3 spin(1.0f, 2.0f, 3.0f);
    const NetworkWriter whole = Move3D(mover.object.identity->get_netId(), Vector3(1.0f, 2.0f, 3.0f),
                                       Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 90.0f, 0.0f), &spin);
    // The full message: the object's id followed by 48 bytes of record, spin included.
    const std::vector<uint8_t> bytes = Bytes(whole);
    SetClock(1.0f);
    // Tries each proper prefix except the empty one, so the cut falls inside the id, the position,
    // the velocity, the angles and the spin in turn. The longest prefix lacks only the last byte
    // of spin.z.
    for (size_t length = 1; length < bytes.size(); ++length)
    {
        NetworkWriter cut;
        for (size_t i = 0; i < length; ++i)
            cut.Write(bytes[i]);
        bool raised = false;
        // What matters is that reading past the end raises something; the type of the exception is
        // left open.
        try
        {
            Deliver(owner, cut);
        }
        catch (...)
        {
            raised = true;
        }
        EXPECT_TRUE(raised) << length;
        // This holds even when only the spin is short. The callback runs before the spin is read,
        // as the rejected move in the next test shows, so the missing length has to be noticed
        // before the callback is asked.
        EXPECT_FALSE(called) << length << ": the callback runs only for a whole move";
        EXPECT_EQ(mover.transform->get_lastSyncTime(), 0.0f) << length;
        EXPECT_EQ(mover.transform->get_targetSyncPosition(), Vector3()) << length;
    }
    // The uncut message is delivered last to show that the earlier failures came from the cuts
    // alone and left the transform able to take a move.
    Deliver(owner, whole);
    EXPECT_TRUE(called);
    EXPECT_EQ(mover.transform->get_targetSyncAngularVelocity3D(), spin);
}

TEST_F(NetworkTransformMotionTest, TheMoveCallbackMayChangeOrRejectAMoveAndARejectedOneStillCounts)
{
    Mover mover = OnServer("Player", TransformMode::Mode3D, AxisMode::XYZ, true);
    const NetworkInstanceId id = mover.object.identity->get_netId();
    const Vector3 spin(0.0f, 5.0f, 0.0f);
    // Position and velocity come by reference, so what is written here is what the transform
    // stores. The return value decides on the changed position: x = 2 is accepted, x = 20 is not.
    mover.transform->clientMoveCallback3D = [](Vector3& position, Vector3& velocity, Quaternion&)
    {
        position.y = 0.0f;
        velocity = Vector3();
        return position.x < 10.0f;
    };
    SetClock(1.0f);
    // The sent position (2, 3, 0) is stored as (2, 0, 0) and the velocity of 4 as zero. The spin
    // is not among the callback's arguments and arrives as it was sent.
    Deliver(owner, Move3D(id, Vector3(2.0f, 3.0f, 0.0f), Vector3(4.0f, 0.0f, 0.0f), {}, &spin));
    EXPECT_EQ(mover.transform->get_targetSyncPosition(), Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover.transform->get_targetSyncVelocity(), Vector3());
    EXPECT_EQ(mover.transform->get_targetSyncAngularVelocity3D(), spin);

    SetClock(2.0f);
    const NetworkWriter rejected = Move3D(id, Vector3(20.0f, 0.0f, 0.0f), {}, {}, &spin);
    // A named reader instead of the writer, so the bytes that the handler did not read can be
    // counted afterwards.
    NetworkReader reader(rejected.ToArray());
    Deliver(owner, reader);
    EXPECT_EQ(mover.transform->get_targetSyncPosition(), Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover.transform->get_lastSyncTime(), 2.0f) << "a rejected move still sets the time";
    // The three spin floats of 4 bytes each make the 12.
    EXPECT_EQ(reader.Remaining(), 12u) << "its spin stays unread";
}

TEST_F(NetworkTransformMotionTest, AReceiverSnapsOnlyBeyondTheThresholdAndSteersTowardTheTarget)
{
    // With AxisMode::None a 3D record is only a position and a velocity, which is why the records
    // below carry no angles.
    Mover copy = OnClient("Copy", TransformMode::Mode3D, AxisMode::None);
    const auto& body = copy.transform->get_rigidbody3D();
    SetClock(1.0f);
    struct Case
    {
        float distance;
        bool snaps;
    };
    // A gap of 6 snaps and a gap of exactly 5 does not, so the comparison with the threshold is
    // strict. On a snap the body takes over the record's velocity as well; otherwise both stay
    // untouched until FixedUpdate steers.
    for (const Case c : {Case{6.0f, true}, Case{5.0f, false}})
    {
        // Put back on each pass, because the snap of the first pass has left the body at 6 and
        // moving.
        body.set_position(Vector3());
        body.set_velocity(Vector3());
        NetworkWriter update;
        update.Write(Vector3(c.distance, 0.0f, 0.0f));
        update.Write(Vector3(0.0f, 0.0f, 1.0f));
        NetworkReader reader(update.ToArray());
        copy.transform->OnDeserialize(reader, true);
        EXPECT_EQ(body.get_position().x, c.snaps ? c.distance : 0.0f) << c.distance;
        EXPECT_EQ(body.get_velocity().z, c.snaps ? 1.0f : 0.0f) << c.distance;
    }

    // Half a unit behind with interval 0.1 and factor 1: velocity 5 toward the target, and the
    // target itself runs on by a tenth of its velocity per step.
    body.set_position(Vector3());
    NetworkWriter update;
    update.Write(Vector3(0.5f, 0.0f, 0.0f));
    update.Write(Vector3(1.0f, 0.0f, 0.0f));
    NetworkReader reader(update.ToArray());
    copy.transform->OnDeserialize(reader, true);
    copy.transform->FixedUpdate();
    // 0.5 / 0.1 = 5. The record's own velocity of 1 does not enter the body's speed; it only
    // carries the target onward.
    EXPECT_NEAR(body.get_velocity().x, 5.0f, 1e-4f);
    EXPECT_NEAR(copy.transform->get_targetSyncPosition().x, 0.5f + Time::get_fixedDeltaTime() * 0.1f, 1e-6f);

    // An owner's copy reads the record and leaves its body alone.
    copy.object.identity->ForceAuthority(true);
    // Stopped first, since the steering above left it at 5 and the check after FixedUpdate expects
    // 0.
    body.set_velocity(Vector3());
    NetworkWriter own;
    // A gap of 9 would snap a copy without authority, so a position that stays at 0 shows that
    // authority is what holds the record back.
    own.Write(Vector3(9.0f, 0.0f, 0.0f));
    own.Write(Vector3(1.0f, 0.0f, 0.0f));
    NetworkReader ownReader(own.ToArray());
    copy.transform->OnDeserialize(ownReader, true);
    EXPECT_EQ(ownReader.Remaining(), 0u);
    EXPECT_EQ(body.get_position().x, 0.0f);
    copy.transform->FixedUpdate();
    EXPECT_EQ(body.get_velocity().x, 0.0f);
}

TEST_F(NetworkTransformMotionTest, WithIntervalZeroTheOwnerSendsEachMovedFrameAndTheServerNeverMarks)
{
    // The owner: a client with authority over its player.
    NetworkClient::SetActive(true);
    Mover player = MakeMover("Player", TransformMode::ModeTransform, AxisMode::None);
    player.object.identity->set_localPlayerAuthority(true);
    player.object.identity->SetNetworkInstanceId(NetworkInstanceId(5));
    player.object.identity->ForceAuthority(true);
    player.transform->sendInterval = 0.0f;
    // The owner sends over the ready connection, so without this call no message would go out.
    ClientScene::SetReady(owner);
    const TransformRef transform(player.object.gameObject.get_transform());
    for (int frame = 1; frame <= 4; ++frame)
    {
        // The clock moves on in every frame, so with interval 0 the only reason left not to send
        // is that nothing moved. Frame 4 sets the last sync time to 0.02 * 4 = 0.08.
        SetClock(0.02f * static_cast<float>(frame));
        if (frame != 3)
            transform.set_position(Vector3(static_cast<float>(frame), 0.0f, 0.0f));
        player.transform->Update();
    }
    EXPECT_EQ(TransformMessagesSent(), 3u) << "frame 3 did not move";
    EXPECT_EQ(player.transform->get_lastClientSyncTime(), 0.08f);
    EXPECT_EQ(player.transform->get_prevPosition(), Vector3(4.0f, 0.0f, 0.0f));

    // A server with interval 0 never marks its behaviour for the state update.
    Mover held = OnServer("Held", TransformMode::ModeTransform, AxisMode::None);
    held.transform->sendInterval = 0.0f;
    // Moved before the first FixedUpdate, so there is a change to report and only the interval of
    // 0 can keep the dirty bits at 0.
    TransformRef(held.object.gameObject.get_transform()).set_position(Vector3(3.0f, 0.0f, 0.0f));
    held.transform->FixedUpdate();
    EXPECT_EQ(held.transform->get_syncVarDirtyBits(), 0u);
    // Nothing else is changed: the same unreported move is marked as soon as the interval is above
    // 0.
    held.transform->sendInterval = 0.1f;
    held.transform->FixedUpdate();
    EXPECT_EQ(held.transform->get_syncVarDirtyBits(), 1u);

    // A receiver with interval 0 applies a body record at once.
    Mover copy = OnClient("Copy", TransformMode::Mode3D, AxisMode::None);
    copy.transform->sendInterval = 0.0f;
    NetworkWriter update;
    // Half a unit is within the snap distance, so the velocity of 2 does not come from a snap. It
    // is checked without a FixedUpdate, so it does not come from steering either, which would aim
    // for a speed worked out from the gap.
    update.Write(Vector3(0.5f, 0.0f, 0.0f));
    update.Write(Vector3(2.0f, 0.0f, 0.0f));
    NetworkReader reader(update.ToArray());
    copy.transform->OnDeserialize(reader, true);
    EXPECT_EQ(copy.transform->get_rigidbody3D().get_velocity().x, 2.0f);
}

TEST_F(NetworkTransformMotionTest, AnUnmovedOwnerSendsNothingThoughItsClockAdvances)
{
    NetworkClient::SetActive(true);
    Mover player = MakeMover("Player", TransformMode::Mode3D);
    player.object.identity->set_localPlayerAuthority(true);
    player.object.identity->SetNetworkInstanceId(NetworkInstanceId(5));
    player.object.identity->ForceAuthority(true);
    ClientScene::SetReady(owner);
    const auto& body = player.transform->get_rigidbody3D();
    // The default interval is 0.1 and the last sync time is 0, so exactly 0.1 has passed. That is
    // not more than the interval, and Update leaves the time alone.
    SetClock(0.1f);
    player.transform->Update();
    EXPECT_EQ(player.transform->get_lastClientSyncTime(), 0.0f) << "not strictly past the interval yet";
    SetClock(0.25f);
    body.set_position(Vector3(0.000005f, 0.0f, 0.0f));
    player.transform->Update();
    EXPECT_EQ(TransformMessagesSent(), 0u) << "a move of 0.000005 is no move";
    // The time advances although no message went out, so the next interval is counted from 0.25
    // and not from the last message.
    EXPECT_EQ(player.transform->get_lastClientSyncTime(), 0.25f);
    SetClock(0.4f);
    // The position stays as it was, so the speed alone triggers this message: 0.01 squared is
    // 0.0001. The time since the last sync is 0.4 - 0.25 = 0.15, again past the interval.
    body.set_velocity(Vector3(0.0f, 0.01f, 0.0f));
    player.transform->Update();
    EXPECT_EQ(TransformMessagesSent(), 1u) << "a change of squared speed of 0.0001 is one";
    EXPECT_EQ(player.transform->get_prevSqrVelocity(), body.get_velocity().get_sqrMagnitude());
    // Without a ready connection nothing goes, whatever moved.
    ClientScene::SetReady(nullptr);
    body.set_position(Vector3(3.0f, 0.0f, 0.0f));
    SetClock(0.6f);
    player.transform->Update();
    EXPECT_EQ(TransformMessagesSent(), 1u);
    EXPECT_EQ(player.transform->get_lastClientSyncTime(), 0.6f);
}

TEST_F(NetworkTransformMotionTest, AServerThatHeardTheOwnerRelaysWhatItHeardInEachBodyMode)
{
    struct Case
    {
        const char* what;
        TransformMode mode;
    };
    for (const Case c : {Case{"3D", TransformMode::Mode3D}, Case{"2D", TransformMode::Mode2D},
                         Case{"controller", TransformMode::ModeCharacterController}})
    {
        Mover mover = OnServer(c.what, c.mode, AxisMode::None);
        const TransformRef transform(mover.object.gameObject.get_transform());
        // The record differs by mode: 2D has two Vector2, 3D has two Vector3 and the controller
        // has a single Vector3 for the position. A layout that does not fit the mode would be read
        // wrongly.
        NetworkWriter heard;
        heard.Write(mover.object.identity->get_netId());
        if (c.mode == TransformMode::Mode2D)
        {
            heard.Write(Vector2(4.0f, 5.0f));
            heard.Write(Vector2(1.0f, 0.0f));
        }
        else
        {
            heard.Write(Vector3(4.0f, 5.0f, 0.0f));
            if (c.mode == TransformMode::Mode3D)
                heard.Write(Vector3(1.0f, 0.0f, 0.0f));
        }
        // Before it heard anything the server writes its own state.
        transform.set_position(Vector3(-1.0f, -1.0f, 0.0f));
        if (mover.transform->get_rigidbody3D())
            mover.transform->get_rigidbody3D().set_position(Vector3(-1.0f, -1.0f, 0.0f));
        if (mover.transform->get_rigidbody2D())
            mover.transform->get_rigidbody2D().set_position(Vector2(-1.0f, -1.0f));
        NetworkWriter before;
        mover.transform->OnSerialize(before, true);
        // The first float of the record is the position's x in all three layouts, so one read is
        // enough to tell the server's own -1 from the 4 it will hear.
        EXPECT_EQ(NetworkReader(before.ToArray()).ReadSingle(), -1.0f) << c.what;

        SetClock(1.0f);
        Deliver(owner, heard);
        // The object is put back at -1 after the move is delivered. If the relayed record then
        // says 4 and 5, those values can only come from the message, not from where the object now
        // stands.
        transform.set_position(Vector3(-1.0f, -1.0f, 0.0f));
        if (mover.transform->get_rigidbody3D())
            mover.transform->get_rigidbody3D().set_position(Vector3(-1.0f, -1.0f, 0.0f));
        if (mover.transform->get_rigidbody2D())
            mover.transform->get_rigidbody2D().set_position(Vector2(-1.0f, -1.0f));
        NetworkWriter relayed;
        mover.transform->OnSerialize(relayed, true);
        NetworkReader reader(relayed.ToArray());
        EXPECT_EQ(reader.ReadSingle(), 4.0f) << c.what;
        EXPECT_EQ(reader.ReadSingle(), 5.0f) << c.what;
        // A new start as server writes its own state again.
        mover.transform->OnStartServer();
        NetworkWriter restarted;
        mover.transform->OnSerialize(restarted, true);
        EXPECT_EQ(NetworkReader(restarted.ToArray()).ReadSingle(), -1.0f) << c.what;
    }
}

TEST_F(NetworkTransformMotionTest, InTwoDimensionsAnUngroundedBodyKeepsItsOwnFall)
{
    Mover copy = OnClient("Copy", TransformMode::Mode2D, AxisMode::None);
    const auto& body = copy.transform->get_rigidbody2D();
    SetClock(1.0f);
    // The same body and record are run twice and only the flag differs, so it alone explains the
    // two results.
    for (bool grounded : {false, true})
    {
        copy.transform->grounded = grounded;
        body.set_position(Vector2(0.0f, 0.0f));
        // The body's own fall of -3 differs from the steering speed, which would be -1 / 0.1 =
        // -10. Ungrounded keeps the -3; grounded takes the -10.
        body.set_velocity(Vector2(0.0f, -3.0f));
        NetworkWriter update;
        // One unit below is within the snap distance, so the body is steered and not placed.
        update.Write(Vector2(0.0f, -1.0f));
        update.Write(Vector2(0.0f, 0.0f));
        NetworkReader reader(update.ToArray());
        copy.transform->OnDeserialize(reader, true);
        copy.transform->FixedUpdate();
        EXPECT_NEAR(body.get_velocity().y, grounded ? -10.0f : -3.0f, 1e-4f) << grounded;
    }
}
TEST_F(NetworkTransformMotionTest, AControllerStepsTowardTheTargetAndClosesTheGapOnceTheNextRecordIsOverdue)
{
    Mover walker = OnClient("Walker", TransformMode::ModeCharacterController, AxisMode::None);
    // Stops the test here if no controller was picked up, since the steps below depend on it.
    ASSERT_TRUE(walker.transform->get_characterContoller());
    const TransformRef transform(walker.object.gameObject.get_transform());
    // The expected distances are worked out from the real fixed step, so they hold whatever its
    // length is.
    const float dt = Time::get_fixedDeltaTime();
    SetClock(1.0f);
    NetworkWriter update;
    update.Write(Vector3(1.0f, 0.0f, 0.0f));
    NetworkReader reader(update.ToArray());
    walker.transform->OnDeserialize(reader, true);
    // A tenth of a second to cover the unit: 10 units a second, one fixed step of it per step.
    EXPECT_NEAR(walker.transform->get_fixedStepMove().x, 10.0f * dt, 1e-5f);
    EXPECT_EQ(transform.get_position().x, 0.0f) << "within the snap distance nothing jumps";

    // 0.05 after the record, still inside the 0.1 interval, so FixedUpdate makes one ordinary
    // step.
    SetClock(1.05f);
    walker.transform->FixedUpdate();
    EXPECT_NEAR(transform.get_position().x, 10.0f * dt, 0.01f);
    // 0.2 after the record, past the interval with no newer one read. The step covers all that
    // remains up to 1, and the stored step is cleared so that later updates do not carry the
    // walker beyond the target.
    SetClock(1.2f);
    walker.transform->FixedUpdate();
    EXPECT_NEAR(transform.get_position().x, 1.0f, 0.01f) << "overdue: the rest of the gap in one move";
    EXPECT_EQ(walker.transform->get_fixedStepMove(), Vector3());

    // A server's move callback sees the controller's velocity; without a controller it is not asked.
    Mover held = OnServer("Held", TransformMode::ModeCharacterController, AxisMode::None);
    int asked = 0;
    // Controller moves go through the 3D callback too. The message holds no velocity, so the 7
    // that is later found in the target can only be the value written here.
    held.transform->clientMoveCallback3D = [&asked](Vector3&, Vector3& velocity, Quaternion&)
    {
        ++asked;
        velocity = Vector3(0.0f, 0.0f, 7.0f);
        return true;
    };
    NetworkWriter move;
    move.Write(held.object.identity->get_netId());
    move.Write(Vector3(2.0f, 0.0f, 0.0f));
    // No FixedUpdate runs between the delivery and the checks, so the position of 2 is set by the
    // handler itself.
    Deliver(owner, move);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(held.transform->get_targetSyncVelocity(), Vector3(0.0f, 0.0f, 7.0f));
    EXPECT_EQ(TransformRef(held.object.gameObject.get_transform()).get_position().x, 2.0f)
        << "a dedicated server places it at once";
}
} // namespace
} // namespace NetworkTransformMotionTests

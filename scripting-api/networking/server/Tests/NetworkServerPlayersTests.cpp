// The server's players and readiness: the command authority table, the spawn-finished brackets
// of a ready connection, not-ready, the remove-player handler and the player id limits.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/objects/Testing/TestBehaviours.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NetworkServerPlayersTests
{
namespace
{
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkWriter;
using OrvaneEngine::Networking::PlayerController;
using OrvaneEngine::Networking::Testing::kCmdSetValueHash;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;
using OrvaneEngine::Networking::Testing::TestCalls;

// Gives the tests an active server with two connections, alice as 1 and bob as 2, without opening
// a host. Tests call the server directly or deliver messages to its handlers, then look at the
// connections' state and the frames sent.
class NetworkServerPlayersTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below use what the base fixture provides.
        NetworkObjectsTest::SetUp();
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        alice = MakeConnection(1, false);
        bob = MakeConnection(2, false);
        NetworkServer::AddConnectionForTests(alice);
        NetworkServer::AddConnectionForTests(bob);
    }
    // Starts the object on the server directly instead of through Spawn. It has a net id and can
    // be found by it from here on, while no player slot or owner is set.
    Networked Spawned(const char* name)
    {
        Networked object = MakeNetworked(name, {m_Classes.a});
        object.identity->OnStartServer(false);
        return object;
    }
    // Builds a command's body in the order written here: the hash that picks the command, the net
    // id of the target, then the argument. The casts keep the bits of a negative value, as the
    // packed form takes unsigned numbers.
    static NetworkWriter Command(NetworkInstanceId netId, int32_t value)
    {
        NetworkWriter writer;
        writer.WritePackedUInt32(static_cast<uint32_t>(kCmdSetValueHash));
        writer.Write(netId);
        writer.WritePackedUInt32(static_cast<uint32_t>(value));
        return writer;
    }
    // Lists the frame types for one connection in sending order, from the start of the test. Later
    // checks therefore look at the last entry or at the running total.
    std::vector<int16_t> FrameIds(int connectionId) const
    {
        std::vector<int16_t> ids;
        for (const SentFrame& frame : SentFrames())
            if (frame.connectionId == connectionId)
                ids.push_back(frame.msgType);
        return ids;
    }
    std::shared_ptr<NetworkConnection> alice;
    std::shared_ptr<NetworkConnection> bob;
};

TEST_F(NetworkServerPlayersTest, ACommandRunsOnlyForTheSendersPlayerOrAnObjectItOwns)
{
    Networked alicesPlayer = Spawned("AlicesPlayer");
    Networked alicesThing = Spawned("AlicesThing");
    Networked bobsPlayer = Spawned("BobsPlayer");
    Networked nobodys = Spawned("Nobodys");
    Networked identityLess = MakeNetworked("NoIdentity", {}, false);
    // The two ways to hold authority are set up on separate objects: a player slot here, client
    // ownership for alicesThing below. Each can then be seen to be enough without the other.
    alice->SetPlayerController(PlayerController(alicesPlayer.gameObject, 0));
    bob->SetPlayerController(PlayerController(bobsPlayer.gameObject, 0));
    alicesThing.identity->SetClientOwner(alice);
    // An id the server maps to an object that has no identity.
    const NetworkInstanceId strayId(90);
    NetworkServer::get_instance().get_networkScene().SetLocalObject(strayId, identityLess.gameObject, false, true);

    struct Case
    {
        const char* what;
        NetworkInstanceId target;
        bool runs;
    };
    // Alice sends in all six rows and only the target changes. Bob's player is a valid player, but
    // not the sender's, so it is refused like an object nobody owns.
    const Case cases[] = {
        {"own player", alicesPlayer.identity->get_netId(), true},
        {"owned object", alicesThing.identity->get_netId(), true},
        {"another connection's player", bobsPlayer.identity->get_netId(), false},
        {"unowned object", nobodys.identity->get_netId(), false},
        {"unknown net id", NetworkInstanceId(77), false},
        {"object without identity", strayId, false},
    };
    for (const Case& c : cases)
    {
        // The call record is shared between rows. Clearing it makes the expected size 0 or 1 for
        // this row alone.
        TestCalls().lines.clear();
        CapturedLog log;
        // A refused command must send nothing to anyone, so the row compares the total on the
        // transport before and after.
        const size_t sentBefore = (*m_Fake)->sent.size();
        Deliver(alice, Command(c.target, 5), &NetworkServer::OnCommandMessage);
        EXPECT_EQ(TestCalls().lines.size(), c.runs ? 1u : 0u) << c.what;
        if (!c.runs)
        {
            // The refusal's log line names the target's net id, which lets the row tell which
            // command was refused.
            EXPECT_TRUE(log.Contains(c.target.ToString())) << c.what << ": " << log.Text();
            EXPECT_EQ((*m_Fake)->sent.size(), sentBefore) << c.what;
        }
    }
}

// An unspawned object leaves its owner's set: its owner loses it with it, so that once spawned
// again (a pooled object) it commands it no more and the server may hand it to another client.
TEST_F(NetworkServerPlayersTest, AnUnspawnedObjectSpawnedAgainHasNoOwnerFromBefore)
{
    Networked pooled = MakeNetworked("Pooled", {m_Classes.a});
    // Set before the spawn, as the spawn hands client authority to alice.
    pooled.identity->set_localPlayerAuthority(true);
    ASSERT_TRUE(NetworkServer::SpawnWithClientAuthority(pooled.gameObject, alice));
    NetworkServer::UnSpawn(pooled.gameObject);
    NetworkServer::Spawn(pooled.gameObject);
    ASSERT_TRUE(pooled.identity->get_isServer());
    EXPECT_FALSE(pooled.identity->get_clientAuthorityOwner());

    TestCalls().lines.clear();
    // The net id is read after the second spawn, so the command names the object as it is now and
    // is refused for lack of ownership, not for an outdated id.
    Deliver(alice, Command(pooled.identity->get_netId(), 5), &NetworkServer::OnCommandMessage);
    EXPECT_TRUE(TestCalls().lines.empty());
    // Succeeds because no earlier owner is left on the object.
    EXPECT_TRUE(pooled.identity->AssignClientAuthority(bob));
    EXPECT_TRUE(pooled.identity->get_clientAuthorityOwner() == bob);
    Deliver(bob, Command(pooled.identity->get_netId(), 6), &NetworkServer::OnCommandMessage);
    // Alice's command left no line, so the one counted here is bob's.
    EXPECT_EQ(TestCalls().lines.size(), 1u);
}

TEST_F(NetworkServerPlayersTest, AReadyRemoteConnectionIsBracketedBySpawnFinishedAndObservesActiveObjects)
{
    Networked shown = Spawned("Shown");
    Networked alsoShown = Spawned("AlsoShown");
    Networked inactive = Spawned("Inactive");
    // The object stays started on the server; being inactive is what keeps it out of alice's
    // spawns and without observers.
    inactive.gameObject.SetActive(false);
    NetworkServer::SetClientReady(*alice);
    EXPECT_TRUE(alice->isReady);
    // State 0, the two active objects' spawns, state 1; the inactive one sends nothing.
    EXPECT_EQ(FrameIds(1), (std::vector<int16_t>{MsgType::ObjectSpawnFinished, MsgType::ObjectSpawn,
                                                 MsgType::ObjectSpawn, MsgType::ObjectSpawnFinished}));
    const std::vector<SentFrame> frames = SentFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].body, std::vector<uint8_t>{0});
    EXPECT_EQ(frames[3].body, std::vector<uint8_t>{1});
    ASSERT_FALSE(frames[1].body.empty());
    // The net id comes first in the spawn body, and a small id takes a single byte there, so the
    // first byte can be compared with the whole value. The two spawns arrive in the order the
    // objects were started.
    EXPECT_EQ(frames[1].body[0], shown.identity->get_netId().get_Value());
    EXPECT_EQ(frames[2].body[0], alsoShown.identity->get_netId().get_Value());
    ASSERT_NE(shown.identity->get_observers(), nullptr);
    EXPECT_EQ(shown.identity->get_observers()->size(), 1u);
    // An object nobody observes may have no list or an empty one, and either is accepted.
    EXPECT_TRUE(inactive.identity->get_observers() == nullptr || inactive.identity->get_observers()->empty());
    // Hiding one object from the connection tells it so.
    alsoShown.identity->RemoveObserver(*alice);
    EXPECT_EQ(FrameIds(1).back(), MsgType::ObjectHide);
    // The four frames of the bracket and one hide.
    ASSERT_EQ(SentFrames().size(), 5u);

    // Ready again: nothing more is sent.
    NetworkServer::SetClientReady(*alice);
    EXPECT_EQ(SentFrames().size(), 5u);

    // Not ready: out of the observer lists and told so; a second time is left alone.
    NetworkServer::SetClientNotReady(*alice);
    EXPECT_FALSE(alice->isReady);
    EXPECT_TRUE(shown.identity->get_observers()->empty());
    EXPECT_EQ(FrameIds(1).back(), MsgType::NotReady);
    NetworkServer::SetAllClientsNotReady();
    // Not ready (36) once; a second time sends nothing.
    EXPECT_EQ(FrameIds(1).size(), 6u);
}

TEST_F(NetworkServerPlayersTest, ReadyAndRemovePlayerMessagesActOnTheSendersOwnSlotsOnly)
{
    // The ready message carries no data: the handler goes by the connection it came from, so bob
    // becomes ready and alice does not.
    NetworkWriter empty;
    Deliver(bob, empty, &NetworkServer::OnClientReadyMessage);
    EXPECT_TRUE(bob->isReady);
    EXPECT_FALSE(alice->isReady);

    Networked player = Spawned("Player");
    alice->SetPlayerController(PlayerController(player.gameObject, 0));
    struct Case
    {
        // Points at the fixture's alice or bob, so that a row can name its sender.
        const std::shared_ptr<NetworkConnection>* from;
        int16_t id;
        bool removes;
    };
    // The removing row must stay last, because the four before it expect alice's player still in
    // slot 0. Bob's request for id 0 looks in his own slots, finds none, and leaves alice's player
    // alone.
    for (const Case c : {Case{&bob, 0, false}, Case{&alice, 32, false}, Case{&alice, 33, false},
                         Case{&alice, -1, false}, Case{&alice, 0, true}})
    {
        CapturedLog log;
        NetworkWriter body;
        body.Write(c.id);
        Deliver(*c.from, body, &NetworkServer::OnRemovePlayerMessage);
        PlayerController found;
        // Looks at alice's slot 0 whoever sent the message, which is how a removal reaching across
        // connections would show.
        EXPECT_EQ(alice->GetPlayerController(0, found), !c.removes) << c.id;
        if (!c.removes)
        {
            EXPECT_TRUE(log.Contains("has no such player")) << log.Text();
        }
    }
    // Removing the player also takes its object off the server, not just out of the connection's
    // slot.
    EXPECT_EQ(NetworkServer::FindLocalObject(player.identity->get_netId()), nullptr);
}

TEST_F(NetworkServerPlayersTest, PlayerIdsRunFromZeroToThirtyTwoWithAWarningAboveSixteen)
{
    struct Case
    {
        int16_t id;
        bool accepted;
        // Null means the id passes quietly, and then no line starting a "Player id" warning may be
        // logged.
        const char* line;
    };
    // The rows sit on both sides of each limit: 16 is quiet and 17 warns, 32 is still accepted and
    // 33 is refused. A warning does not refuse the id.
    for (const Case c : {Case{0, true, nullptr}, Case{16, true, nullptr}, Case{17, true, "Player id 17 is high"},
                         Case{32, true, "Player id 32 is high"}, Case{33, false, "the highest is 32"},
                         Case{-1, false, "ids are not negative"}})
    {
        CapturedLog log;
        EXPECT_EQ(NetworkServer::CheckPlayerControllerIdForConnection(*alice, c.id), c.accepted) << c.id;
        if (c.line != nullptr)
            EXPECT_TRUE(log.Contains(c.line)) << c.id << ": " << log.Text();
        else
            EXPECT_FALSE(log.Contains("Player id")) << c.id << ": " << log.Text();
    }
}
TEST_F(NetworkServerPlayersTest, AddingAPlayerReadiesTheConnectionSpawnsItAndTellsTheOwner)
{
    // Not started on the server, unlike the objects from Spawned, so the net id checked below must
    // come from adding the player.
    Networked player = MakeNetworked("Player", {m_Classes.a});
    player.identity->set_localPlayerAuthority(true);
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(alice, player.gameObject, 0));
    EXPECT_TRUE(alice->isReady);
    ASSERT_FALSE(player.identity->get_netId().IsEmpty());
    EXPECT_EQ(player.identity->get_connectionToClient(), alice);
    EXPECT_EQ(player.identity->get_clientAuthorityOwner(), alice);
    // State 0, state 1 (nothing spawned yet), the player's spawn, its owner message.
    EXPECT_EQ(FrameIds(1), (std::vector<int16_t>{MsgType::ObjectSpawnFinished, MsgType::ObjectSpawnFinished,
                                                 MsgType::ObjectSpawn, MsgType::Owner}));
    const std::vector<SentFrame> frames = SentFrames();
    // The owner message is two bytes here: the player's net id, small enough for one byte, and the
    // player id 0 given to the add.
    EXPECT_EQ(frames.back().body,
              (std::vector<uint8_t>{static_cast<uint8_t>(player.identity->get_netId().get_Value()), 0}));

    // The slot holds a live player: a second add is refused; a replace takes it.
    Networked second = MakeNetworked("Second", {m_Classes.a});
    {
        CapturedLog log;
        EXPECT_FALSE(NetworkServer::AddPlayerForConnection(alice, second.gameObject, 0));
        EXPECT_TRUE(log.Contains("already holds a player")) << log.Text();
    }
    // Replacing skips the refusal met above: slot 0 now holds the second object in place of the
    // first.
    EXPECT_TRUE(NetworkServer::ReplacePlayerForConnection(alice, second.gameObject, 0));
    PlayerController now;
    ASSERT_TRUE(alice->GetPlayerController(0, now));
    EXPECT_EQ(now.gameObject, second.gameObject);
    // Slot 1 is free, so the refusal comes from the object having no identity, not from an
    // occupied slot.
    EXPECT_FALSE(NetworkServer::AddPlayerForConnection(alice, MakeNetworked("NoId", {}, false).gameObject, 1));
}

TEST_F(NetworkServerPlayersTest, DestroyingAConnectionsPlayersTakesItsOwnedObjectsOnlyWhenItHasPlayers)
{
    Networked owned = Spawned("Owned");
    // Bob owns an object but has no player yet, which is the case where the call stops early.
    owned.identity->SetClientOwner(bob);
    {
        CapturedLog log;
        NetworkServer::DestroyPlayersForConnection(*bob);
        EXPECT_TRUE(log.Contains("has no players to destroy")) << log.Text();
        // The early stop comes before owned objects are looked at, so the object is still on the
        // server.
        EXPECT_NE(NetworkServer::FindLocalObject(owned.identity->get_netId()), nullptr);
    }
    Networked player = Spawned("BobsPlayer");
    bob->SetPlayerController(PlayerController(player.gameObject, 0));
    // The ids are copied first because the call below destroys the objects they are read from.
    const NetworkInstanceId ownedId = owned.identity->get_netId();
    const NetworkInstanceId playerId = player.identity->get_netId();
    NetworkServer::DestroyPlayersForConnection(*bob);
    EXPECT_EQ(NetworkServer::FindLocalObject(ownedId), nullptr);
    EXPECT_EQ(NetworkServer::FindLocalObject(playerId), nullptr);
    // The slots are cleared too, so the connection keeps no reference to a destroyed player.
    EXPECT_TRUE(bob->get_playerControllers().empty());
}
// A new owner takes the object from the old one's set too: the old owner neither moves it (the
// transform and animator handlers go by that set) nor takes it with it when it goes.
TEST_F(NetworkServerPlayersTest, AnObjectMadeAnothersPlayerLeavesItsOldOwnersSet)
{
    Networked car = Spawned("Car");
    car.identity->set_localPlayerAuthority(true);
    ASSERT_TRUE(car.identity->AssignClientAuthority(alice));
    // The car is already on the server and owned by alice. Making it bob's player moves its
    // ownership in the same step, with no separate removal from alice.
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(bob, car.gameObject, 0));
    EXPECT_TRUE(car.identity->get_clientAuthorityOwner() == bob);
    const NetworkInstanceId carId = car.identity->get_netId();
    // The owned set is optional, so its presence is asserted before it is read.
    ASSERT_TRUE(bob->get_clientOwnedObjects().has_value());
    EXPECT_EQ(bob->get_clientOwnedObjects()->count(carId), 1u);
    ASSERT_TRUE(alice->get_clientOwnedObjects().has_value());
    // Alice's set still exists after the move; only the car's id has left it.
    EXPECT_EQ(alice->get_clientOwnedObjects()->count(carId), 0u);

    Networked alicesPlayer = Spawned("AlicesPlayer");
    // Alice needs a player of her own here. Without one the destroy call would stop early, as for
    // a connection with no players, and the car's survival would prove nothing about her owned
    // set.
    alice->SetPlayerController(PlayerController(alicesPlayer.gameObject, 0));
    NetworkServer::DestroyPlayersForConnection(*alice);
    EXPECT_NE(NetworkServer::FindLocalObject(carId), nullptr);
}
} // namespace
} // namespace NetworkServerPlayersTests

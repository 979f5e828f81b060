// Host migration over the fake transport: the new-host rule, peer lists sent and received (only
// from the client's own server), losing the host before and after a list, the offline-scene
// override, a lone host, authority changes patched into the list, and the claims a new host
// takes or refuses (foreign address, bound claimant, bound old owner, a second claim).
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NetworkMigrationTests
{
namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkGUIControl;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMigrationManager;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkWriter;
using OrvaneEngine::Networking::PlayerController;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;
namespace NetworkSystem = OrvaneEngine::Networking::NetworkSystem;
using Kind = NetworkGUIControl::Kind;

// Stands in for the component under test. It replaces two callbacks with entries in `calls`, which
// the tests compare as an exact sequence, so both the order and the number of callbacks count.
// Neither of those two passes the call on to the base class.
class RecordingMigration : public NetworkMigrationManager
{
public:
    std::vector<std::string> calls;
    // When set, losing the host on the client ends in the offline-scene option whatever the base
    // handler picked.
    bool leaveToOfflineScene = false;
    void OnClientDisconnectedFromHost(NetworkConnection& conn, SceneChangeOption& option) override
    {
        // The base handler goes first so that the override below has the last word on `option`.
        NetworkMigrationManager::OnClientDisconnectedFromHost(conn, option);
        if (leaveToOfflineScene)
            option = SceneChangeOption::LoadOfflineScene;
    }
    void OnAuthorityUpdated(const GameObjectRef&, int connectionId, bool granted) override
    {
        calls.push_back("Authority " + std::to_string(connectionId) + (granted ? " granted" : " removed"));
    }
    void OnPeersUpdated(const NetworkSystem::PeerListMessage&) override { calls.push_back("PeersUpdated"); }
};

// Builds one list entry. The port is the same for each peer and `isYou` is left alone, because
// marking the receiver is the job of the code that takes the list in.
NetworkSystem::PeerInfoMessage Peer(int id, const std::string& address, bool isHost,
                                    std::vector<std::pair<uint32_t, int16_t>> players = {})
{
    NetworkSystem::PeerInfoMessage peer;
    peer.connectionId = id;
    peer.address = address;
    peer.port = 7777;
    peer.isHost = isHost;
    // `playerIds` is left without a value when there are no players, rather than set to an empty
    // list. The two states differ to the tests: a grant to a peer without the list has to create
    // it first.
    if (!players.empty())
    {
        peer.playerIds.emplace();
        for (const auto& [netId, controller] : players)
            peer.playerIds->push_back({NetworkInstanceId(netId), controller});
    }
    return peer;
}

// Serialises a peer list as the old host would have sent it. `you` travels as
// `oldServerConnectionId`, the id the receiver had on the old server, and is what decides which
// entry becomes the receiver's own.
NetworkWriter ListBody(std::vector<NetworkSystem::PeerInfoMessage> peers, int you)
{
    NetworkSystem::PeerListMessage msg;
    msg.peers = std::move(peers);
    msg.oldServerConnectionId = you;
    NetworkWriter writer;
    msg.Serialize(writer);
    return writer;
}

// Drives the migration handlers directly. The usual order in a test is Connected, Object for the
// networked objects, Deliver with a peer list, LostHostOnClient, then BecomeNewHost and the
// reconnect claims. Each step relies on state left by the one before.
class NetworkMigrationTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        // Registers a managed class derived from the migration manager's own and backed by
        // RecordingMigration, so that attaching `m_Recording` gives a component whose overrides
        // run. Connected and the server test both need it in place.
        m_Recording = ManagedClassBuilder(m_TestImage, "Tests", "RecordingMigration")
                          .Parent(mono_orvane_class_for_cpp_type(typeid(NetworkMigrationManager)))
                          .CppType<RecordingMigration>();
    }
    // Manager, clients and server are reached through static calls, so what they hold would
    // otherwise carry over into the next test. They are closed before the base fixture is torn
    // down, the reverse of SetUp.
    void TearDown() override
    {
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        NetworkObjectsTest::TearDown();
    }
    // A manager with a migration manager, its client connected to the old host.
    // Any address but the local one is looked up first, off the main thread.
    RecordingMigration& Connected(const std::string& oldHost = "127.0.0.1")
    {
        Orvane::GameObject& go = MakeObject("Manager");
        manager = &Script<NetworkManager>(Attach(go, NetworkManager::ManagedClass(), true, 0,
                                                 [&](MonoBehaviour& b)
                                                 {
                                                     NetworkManager& m = Script<NetworkManager>(b);
                                                     m.networkAddress = oldHost;
                                                     // No player is to be created by the manager itself;
                                                     // the tests add the objects they need under ids they
                                                     // choose.
                                                     m.autoCreatePlayer = false;
                                                     m.maxDelay = 0.0f;
                                                 }));
        RecordingMigration& migration = Script<RecordingMigration>(Attach(go, m_Recording));
        // Start is called by hand, and the check after it confirms that the manager now points at
        // this component.
        migration.Start();
        EXPECT_EQ(manager->get_migrationManager(), &migration);
        EXPECT_NE(manager->StartClient(), nullptr);
        // The transport connection id stays -1 until the address is resolved, so clients are
        // updated until it changes. The event pushed next is addressed by that id and could not be
        // queued any earlier.
        EXPECT_TRUE(HangGuard::StepUntil([&] { return manager->client->get_transportConnectionId() != -1; },
                                         [] { NetworkClient::UpdateClients(); }));
        (*m_Fake)->PushKind(manager->client->get_hostId(), 1, manager->client->get_transportConnectionId());
        // This update takes the pushed event from the fake transport, which turns the client from
        // connecting to connected.
        NetworkClient::UpdateClients();
        EXPECT_TRUE(manager->client->get_isConnected());
        return migration;
    }
    // Calls a handler through a member pointer, with no transport or message dispatch in between.
    // `from` becomes the sender the handler sees, and so decides whether a list is accepted or
    // whose claim it is. The reader and the message live on the stack and are gone once the
    // handler returns.
    void Deliver(const std::shared_ptr<NetworkConnection>& from, const NetworkWriter& body,
                 void (NetworkMigrationManager::*handler)(NetworkMessage&), NetworkMigrationManager& migration)
    {
        NetworkReader reader(body);
        NetworkMessage message;
        message.conn = from.get();
        message.reader = &reader;
        (migration.*handler)(message);
    }
    // The client's own connection to the old host. Messages delivered from it count as coming from
    // the server. Connected has to run first, since `manager` is null until then.
    std::shared_ptr<NetworkConnection> Server() const { return manager->client->get_connection(); }
    // A client-side object with the id.
    GameObjectRef Object(uint32_t netId)
    {
        Networked made = MakeNetworked(("Object" + std::to_string(netId)).c_str(), {m_Classes.a});
        made.identity->SetNetworkInstanceId(NetworkInstanceId(netId));
        // Migration knows objects by network id, so the object has to be registered in ClientScene
        // under the id that the peer list will name. This must happen before the host is lost,
        // when the listed ids are turned into objects.
        ClientScene::SetLocalObject(NetworkInstanceId(netId), made.gameObject);
        return made.gameObject;
    }

    MonoClass* m_Recording = nullptr;
    // Set by Connected, and set again on each call; a test that connects in a loop sees the latest
    // manager.
    NetworkManager* manager = nullptr;
};

// Feeds several lists to one component and asks for the new host after each. With non-host ids 3,
// 1 and 2 the answer is 1, whatever their order in the list, and `youAreIt` is true just for the
// receiver whose id is 1. With 50000 and 60000 as the sole candidates nothing is found, so ids
// that large do not qualify.
TEST_F(NetworkMigrationTest, TheNewHostIsTheLowestNonHostPeer)
{
    // `newHost` and `youAreIt` are compared when `found` is true; in the other cases their values
    // are placeholders.
    struct Case
    {
        std::vector<NetworkSystem::PeerInfoMessage> peers;
        int you;
        bool found;
        int newHost;
        bool youAreIt;
    };
    const Case cases[] = {
        {{Peer(0, "localhost", true), Peer(3, "a", false), Peer(1, "b", false), Peer(2, "c", false)}, 2, true, 1,
         false},
        {{Peer(0, "localhost", true), Peer(3, "a", false), Peer(1, "b", false), Peer(2, "c", false)}, 1, true, 1, true},
        {{Peer(0, "localhost", true)}, 0, false, 0, false},
        {{Peer(0, "localhost", true), Peer(50000, "a", false), Peer(60000, "b", false)}, 50000, false, 0, false},
        // A host entry is never chosen, whatever its id.
        {{Peer(4, "h", true), Peer(5, "a", false)}, 5, true, 5, true},
    };
    RecordingMigration& migration = Connected();
    for (const Case& c : cases)
    {
        // Each delivery replaces the previous list, so the cases do not affect one another.
        Deliver(Server(), ListBody(c.peers, c.you), &NetworkMigrationManager::OnPeerInfo, migration);
        NetworkSystem::PeerInfoMessage newHost;
        bool youAreIt = false;
        ASSERT_EQ(migration.FindNewHost(newHost, youAreIt), c.found) << c.you;
        if (c.found)
        {
            EXPECT_EQ(newHost.connectionId, c.newHost);
            EXPECT_EQ(youAreIt, c.youAreIt);
        }
    }
}

TEST_F(NetworkMigrationTest, APeerListMarksOnlyTheReceiversEntryAndComesOnlyFromTheServer)
{
    RecordingMigration& migration = Connected();
    NetworkSystem::PeerInfoMessage forged = Peer(1, "b", false);
    // The sender claims that entry 1 is the receiver while the list's own id says 2. The handler
    // has to work out the mark from the id and clear the forged one, which leaves 2 as the single
    // marked entry.
    forged.isYou = true;
    Deliver(Server(), ListBody({Peer(0, "localhost", true), forged, Peer(2, "c", false), Peer(3, "d", false)}, 2),
            &NetworkMigrationManager::OnPeerInfo, migration);
    ASSERT_TRUE(migration.get_peers().has_value());
    EXPECT_EQ(migration.get_oldServerConnectionId(), 2);
    std::vector<int> marked;
    for (const NetworkSystem::PeerInfoMessage& peer : *migration.get_peers())
        if (peer.isYou)
            marked.push_back(peer.connectionId);
    EXPECT_EQ(marked, (std::vector<int>{2}));
    EXPECT_EQ(migration.calls, (std::vector<std::string>{"PeersUpdated"}));

    CapturedLog log;
    // A connection other than the client's own. Its list has one entry, so a size still at 4 shows
    // that the earlier list was kept and not replaced.
    std::shared_ptr<NetworkConnection> stranger = MakeConnection(9, true);
    Deliver(stranger, ListBody({Peer(0, "x", true)}, 0), &NetworkMigrationManager::OnPeerInfo, migration);
    EXPECT_EQ(migration.get_peers()->size(), 4u);
    EXPECT_TRUE(log.Contains("did not come from this client's server"));
}

// Checks the sending side without a client: the server is switched on through test hooks, three
// connections are added by hand, and the frames recorded by the fake transport are decoded again.
TEST_F(NetworkMigrationTest, TheServerSendsEachConnectionEveryPeersAddressAndItsOwnId)
{
    Orvane::GameObject& go = MakeObject("Server");
    RecordingMigration& migration = Script<RecordingMigration>(Attach(go, m_Recording));
    NetworkServer::SetActiveForTests(true);
    NetworkServer::SetConfigurationForTests(2, 1400);
    // Connection 0 plays the host's local client. It gets no entry in the fake address table, and
    // its peer entry is expected to read "localhost".
    std::shared_ptr<NetworkConnection> local = MakeConnection(0, true);
    std::shared_ptr<NetworkConnection> b = MakeConnection(1, true);
    std::shared_ptr<NetworkConnection> c = MakeConnection(2, true);
    for (const auto& conn : {local, b, c})
        NetworkServer::AddConnectionForTests(conn);
    const int host = NetworkServer::get_serverHostId();
    (*m_Fake)->connectionAddresses[{host, 1}] = "127.0.0.2";
    (*m_Fake)->connectionAddresses[{host, 2}] = "127.0.0.3";
    Networked player = MakeNetworked("Player", {m_Classes.a});
    player.identity->SetNetworkInstanceId(NetworkInstanceId(21));
    // The player is put straight into the controller list of connection 1. Connection 2 has none,
    // so its entry must arrive with no `playerIds` value at all.
    b->get_playerControllers().push_back(PlayerController(player.gameObject, 0));
    (*m_Fake)->sent.clear();
    migration.SendPeerInfo();
    std::vector<int> ownIds;
    for (const SentFrame& frame : SentFrames())
    {
        ASSERT_EQ(frame.msgType, MsgType::PeerInfo);
        NetworkReader reader(std::make_shared<std::vector<uint8_t>>(frame.body));
        const auto list = reader.ReadMessage<NetworkSystem::PeerListMessage>();
        ownIds.push_back(list.oldServerConnectionId);
        EXPECT_EQ(list.oldServerConnectionId, frame.connectionId);
        ASSERT_TRUE(list.peers.has_value());
        ASSERT_EQ(list.peers->size(), 3u);
        EXPECT_TRUE((*list.peers)[0].isHost);
        EXPECT_EQ((*list.peers)[0].address, "localhost");
        EXPECT_EQ((*list.peers)[1].address, "127.0.0.2");
        EXPECT_EQ((*list.peers)[2].address, "127.0.0.3");
        ASSERT_TRUE((*list.peers)[1].playerIds.has_value());
        EXPECT_EQ((*list.peers)[1].playerIds->at(0).netId.get_Value(), 21u);
        EXPECT_FALSE((*list.peers)[2].playerIds.has_value());
        // Byte for byte the whole record serialised for this connection, with nothing after it.
        NetworkWriter whole;
        list.Serialize(whole);
        // The comparison stops at the written position, because the writer's array may be longer
        // than what was written to it.
        EXPECT_EQ(std::vector<uint8_t>(whole.AsArray()->begin(), whole.AsArray()->begin() + whole.get_FullPosition()),
                  frame.body);
    }
    // This also proves that the loop ran: with no frames sent, all the checks inside it would have
    // passed unseen.
    EXPECT_EQ(ownIds, (std::vector<int>{0, 1, 2}));
    // Migration off: nothing.
    migration.hostMigration = false;
    (*m_Fake)->sent.clear();
    migration.SendPeerInfo();
    EXPECT_TRUE(SentFrames().empty());
}

// Without a list there is nothing to migrate to, so the result is false and the object stays
// visible. With a list the object is hidden and kept as pending. The offline-scene override turns
// the result to false, yet the object is still hidden, so a false result does not mean that
// nothing was touched.
TEST_F(NetworkMigrationTest, LosingTheHostHidesTheListedObjectsOnlyOnceAListCame)
{
    struct Case
    {
        bool list;
        bool offlineOverride;
        bool result;
        bool hidden;
    };
    for (const Case c : {Case{false, false, false, false}, Case{true, false, true, true}, Case{true, true, false, true}})
    {
        RecordingMigration& migration = Connected();
        migration.leaveToOfflineScene = c.offlineOverride;
        const GameObjectRef object = Object(31);
        if (c.list)
            Deliver(Server(), ListBody({Peer(0, "localhost", true, {{31, 0}}), Peer(1, "b", false)}, 1),
                    &NetworkMigrationManager::OnPeerInfo, migration);
        EXPECT_EQ(migration.LostHostOnClient(*Server()), c.result) << c.list << c.offlineOverride;
        EXPECT_EQ(!object.get_activeSelf(), c.hidden);
        // Pending players are found by old connection id, network id and controller id together,
        // here 0, 31 and 0. The object must be pending in exactly the cases where it is hidden.
        EXPECT_EQ(migration.FindPendingPlayer(0, NetworkInstanceId(31), 0) == object, c.hidden);
        EXPECT_TRUE(migration.get_disconnectedFromHost());
        // The connection is dropped once in each case. The count holds per case because `calls` is
        // cleared at the end of the loop body.
        EXPECT_EQ((*m_Fake)->CountCalls("Disconnect"), 1u);
        // The next case connects from scratch, so the manager, the clients and the registered
        // scene objects of this one have to go first. Object 31 is created again under the same
        // id.
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        ClientScene::ResetForTests();
        NetworkManager::ResetForTests();
        (*m_Fake)->calls.clear();
    }
}

// Follows the old host's panel through its states: absent when the host was alone, then a button
// that looks up the new host, then one that reconnects to it, then absent again.
TEST_F(NetworkMigrationTest, OnlyAHostWithOtherPeersOffersThePanel)
{
    RecordingMigration& migration = Connected();
    Deliver(Server(), ListBody({Peer(0, "localhost", true)}, 0), &NetworkMigrationManager::OnPeerInfo, migration);
    migration.LostHostOnHost();
    EXPECT_FALSE(migration.get_hostWasShutdown());
    EXPECT_TRUE(migration.Layout().empty());
    Deliver(Server(), ListBody({Peer(0, "localhost", true), Peer(1, "10.0.0.1", false)}, 0),
            &NetworkMigrationManager::OnPeerInfo, migration);
    migration.LostHostOnHost();
    ASSERT_TRUE(migration.get_hostWasShutdown());
    std::vector<NetworkGUIControl> page = migration.Layout();
    // The button is entry 1 of the three controls, which is the index that the later presses rely
    // on.
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[1].kind, Kind::Button);
    EXPECT_EQ(page[1].rect.get_x(), 10.0f);
    EXPECT_EQ(page[1].rect.get_y(), 325.0f);
    // The first press just finds the new host, peer 1, and stores its address; no reconnect is
    // made yet.
    page[1].pressed();
    EXPECT_TRUE(migration.waitingReconnectToNewHost);
    EXPECT_EQ(migration.newHostAddress, "10.0.0.1");
    // The old host, its client stopped with the host, rejoins at the new host's address, not its
    // own "localhost".
    manager->StopClient();
    // Layout is asked again because the controls depend on the state the first press changed.
    // Entry 1 is now the reconnect button, and pressing it ends the shut-down state and empties
    // the panel.
    migration.Layout()[1].pressed();
    EXPECT_EQ(manager->networkAddress, "10.0.0.1");
    EXPECT_FALSE(migration.get_hostWasShutdown());
    EXPECT_TRUE(migration.Layout().empty());
}

// Authority messages edit the stored list in place, so a client knows the owners at the moment the
// host is lost and not just at the time of the last full list.
TEST_F(NetworkMigrationTest, AuthorityChangesArePatchedIntoTheList)
{
    RecordingMigration& migration = Connected();
    // Id 5 is listed twice on purpose, to show how many entries one removal takes out.
    Deliver(Server(), ListBody({Peer(0, "localhost", true), Peer(1, "b", false, {{5, -1}, {6, -1}, {5, -1}})}, 1),
            &NetworkMigrationManager::OnPeerInfo, migration);
    // Drops the PeersUpdated entry left by the list, so that the recorded calls are those of
    // authority changes.
    migration.calls.clear();
    const auto change = [&](int conn, uint32_t netId, bool granted) {
        NetworkSystem::PeerAuthorityMessage msg;
        msg.connectionId = conn;
        msg.netId = NetworkInstanceId(netId);
        msg.authorityState = granted;
        NetworkWriter writer;
        msg.Serialize(writer);
        Deliver(Server(), writer, &NetworkMigrationManager::OnPeerClientAuthority, migration);
    };
    // Reads the ids of the peer at index 1, which is connection 1, in list order. The position
    // matters for the checks that follow.
    const auto ids = [&] {
        std::vector<uint32_t> out;
        for (const auto& p : *(*migration.get_peers())[1].playerIds)
            out.push_back(p.netId.get_Value());
        return out;
    };
    change(1, 5, true); // listed already: the handler stops, no callback
    EXPECT_TRUE(migration.calls.empty());
    // A new id is appended at the end, so 5, 6, 5 becomes 5, 6, 5, 7.
    change(1, 7, true);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{5, 6, 5, 7}));
    // One removal takes out the first match and leaves the second: 5, 6, 5, 7 becomes 6, 5, 7.
    change(1, 5, false);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{6, 5, 7}));
    // Peer 0 came without a `playerIds` value, so the grant has to create the list before adding
    // to it.
    change(0, 8, true);
    EXPECT_TRUE((*migration.get_peers())[0].playerIds.has_value());
    EXPECT_EQ(migration.calls,
              (std::vector<std::string>{"Authority 1 granted", "Authority 1 removed", "Authority 0 granted"}));
}

// Runs a whole takeover and then sends nine claims in a fixed order. A claim that is taken ties
// the claimant and the old connection to each other, and later claims are judged against that tie.
TEST_F(NetworkMigrationTest, TheNewHostHandsEachObjectBackOnceAndOnlyToItsOwnersAddress)
{
    RecordingMigration& migration = Connected();
    std::map<uint32_t, GameObjectRef> objects;
    // All the objects must exist before the host is lost, since that is when they are hidden and
    // stored as pending under their owners.
    for (uint32_t id : {10u, 11u, 12u, 13u})
        objects[id] = Object(id);
    // Object 10 belongs to the old host, 11 to this client, and 12 and 13 to peer 2. Object 13 has
    // controller id -1, so it is an owned object and not a player.
    Deliver(Server(),
            ListBody({Peer(0, "localhost", true, {{10, 0}}), Peer(1, "10.0.0.1", false, {{11, 0}}),
                      Peer(2, "10.0.0.2", false, {{12, 0}, {13, -1}})},
                     1),
            &NetworkMigrationManager::OnPeerInfo, migration);
    ASSERT_TRUE(migration.LostHostOnClient(*Server()));
    NetworkSystem::PeerInfoMessage newHost;
    bool youAreIt = false;
    ASSERT_TRUE(migration.FindNewHost(newHost, youAreIt));
    ASSERT_TRUE(youAreIt);
    // Needs the pending objects gathered by LostHostOnClient just before. After it this process is
    // the server, and the claims are handled against its new connections.
    ASSERT_TRUE(migration.BecomeNewHost(7777));
    ASSERT_TRUE(NetworkServer::get_active());
    EXPECT_EQ(migration.get_pendingPlayers().count(1), 0u) << "the new host's own entry is dropped";

    const int host = NetworkServer::get_serverHostId();
    // Adds a connection to the new server with a chosen remote address. The new ids 5, 6 and 7
    // differ from the old ones, so a claimant has to name its old id in the message.
    const auto join = [&](int id, const char* address) {
        (*m_Fake)->connectionAddresses[{host, id}] = address;
        std::shared_ptr<NetworkConnection> conn = MakeConnection(id, true);
        NetworkServer::AddConnectionForTests(conn);
        return conn;
    };
    const std::shared_ptr<NetworkConnection> c = join(5, "10.0.0.2");
    const std::shared_ptr<NetworkConnection> thief = join(6, "10.0.0.9");
    // The peer list calls the old host "localhost", which is no use as a remote address. What
    // counts is the address this client used to reach it, here 127.0.0.1.
    const std::shared_ptr<NetworkConnection> oldHost = join(7, "127.0.0.1");
    // `log` is a fragment expected in the log when the claim is refused; it is not looked at when
    // `taken` is true.
    struct Claim
    {
        std::shared_ptr<NetworkConnection> from;
        int oldId;
        uint32_t netId;
        int16_t controller;
        bool taken;
        const char* log;
    };
    // The order matters. The first two refusals tie nobody, so `c` can still take 12 in the third
    // claim. From then on `c` is bound to old connection 2: it may not claim for 0, and `oldHost`
    // may not claim for 2. That refusal leaves `oldHost` free to take 10 later. The last claim
    // shows that a bound claimant may still collect a further object of the same old connection.
    const Claim claims[] = {
        {thief, 2, 12, 0, false, "another address"},
        {c, 9, 12, 0, false, "player null"},
        {c, 2, 12, 0, true, ""},
        {c, 0, 10, 0, false, "the claimant claimed another old connection"},
        {oldHost, 2, 13, -1, false, "the old connection is claimed by another"},
        {c, 2, 12, 0, false, "already active"},
        {thief, 0, 10, 0, false, "another address"},
        {oldHost, 0, 10, 0, true, ""},
        {c, 2, 13, -1, true, ""},
    };
    for (const Claim& claim : claims)
    {
        // A refused claim must leave the object as it was, which is not always hidden: in the
        // repeated claim for 12 it is already active.
        const bool activeBefore = objects[claim.netId].get_activeSelf();
        NetworkSystem::ReconnectMessage msg;
        msg.oldConnectionId = claim.oldId;
        msg.netId = NetworkInstanceId(claim.netId);
        msg.playerControllerId = claim.controller;
        NetworkWriter writer;
        msg.Serialize(writer);
        // A fresh log for each claim, so a message from an earlier refusal cannot satisfy this
        // one.
        CapturedLog log;
        Deliver(claim.from, writer, &NetworkMigrationManager::OnServerReconnectPlayerMessage, migration);
        const std::string what = std::to_string(claim.from->connectionId) + " for " + std::to_string(claim.oldId) +
                                 "/" + std::to_string(claim.netId);
        if (claim.taken)
        {
            EXPECT_TRUE(objects[claim.netId].get_activeSelf()) << what;
        }
        else
        {
            EXPECT_EQ(objects[claim.netId].get_activeSelf(), activeBefore) << what;
            EXPECT_TRUE(log.Contains(claim.log)) << what << ": " << log.Text();
        }
    }
    PlayerController player;
    // An object taken back with controller id 0 also becomes the player of the claiming
    // connection, not merely visible again.
    ASSERT_TRUE(c->GetPlayerController(0, player));
    EXPECT_EQ(player.gameObject, objects[12]);
    ASSERT_TRUE(oldHost->GetPlayerController(0, player));
    EXPECT_EQ(player.gameObject, objects[10]);
    EXPECT_FALSE(thief->GetPlayerController(0, player));
}
// An old host reached at an address that had to be looked up: its own claim comes from that
// address and is taken, an impostor's from the local one is not.
TEST_F(NetworkMigrationTest, TheOldHostsClaimIsCheckedAgainstTheAddressTheClientLookedUp)
{
    RecordingMigration& migration = Connected("10.0.0.7");
    const GameObjectRef hostPlayer = Object(10);
    // This client's own player. It is registered because the list names it, but nothing is claimed
    // for it.
    Object(11);
    Deliver(Server(), ListBody({Peer(0, "localhost", true, {{10, 0}}), Peer(1, "10.0.0.1", false, {{11, 0}})}, 1),
            &NetworkMigrationManager::OnPeerInfo, migration);
    ASSERT_TRUE(migration.LostHostOnClient(*Server()));
    ASSERT_TRUE(migration.BecomeNewHost(7777));
    const int host = NetworkServer::get_serverHostId();
    const auto join = [&](int id, const char* address)
    {
        (*m_Fake)->connectionAddresses[{host, id}] = address;
        std::shared_ptr<NetworkConnection> conn = MakeConnection(id, true);
        NetworkServer::AddConnectionForTests(conn);
        return conn;
    };
    // This address would match if the "localhost" in the peer list were taken as the old host's
    // address.
    const std::shared_ptr<NetworkConnection> impostor = join(5, "127.0.0.1");
    const std::shared_ptr<NetworkConnection> oldHost = join(6, "10.0.0.7");
    NetworkSystem::ReconnectMessage msg;
    msg.oldConnectionId = 0;
    msg.netId = NetworkInstanceId(10);
    msg.playerControllerId = 0;
    // One serialised claim serves both senders, as Deliver opens a new reader on it each time. The
    // connection it comes from is the only difference between the two.
    NetworkWriter writer;
    msg.Serialize(writer);
    {
        CapturedLog log;
        Deliver(impostor, writer, &NetworkMigrationManager::OnServerReconnectPlayerMessage, migration);
        EXPECT_TRUE(log.Contains("another address")) << log.Text();
    }
    // The refusal above was captured in an inner scope that has ended, so its text does not reach
    // this log.
    CapturedLog log;
    Deliver(oldHost, writer, &NetworkMigrationManager::OnServerReconnectPlayerMessage, migration);
    EXPECT_FALSE(log.Contains("claim refused")) << log.Text();
    PlayerController player;
    // The refused claim came first and must not have used up the pending player, which the old
    // host still receives.
    EXPECT_FALSE(impostor->GetPlayerController(0, player));
    ASSERT_TRUE(oldHost->GetPlayerController(0, player));
    EXPECT_EQ(player.gameObject, hostPlayer);
}
// Through the match service's relay every peer shows the relay's address: the claim of the
// owner's player passes from any address, but the binding still holds.
TEST_F(NetworkMigrationTest, ARelayedGameSkipsTheAddressTestButKeepsTheBinding)
{
    RecordingMigration& migration = Connected();
    const GameObjectRef owned = Object(12);
    const GameObjectRef other = Object(14);
    Deliver(Server(),
            ListBody({Peer(0, "localhost", true), Peer(1, "10.0.0.1", false),
                      Peer(2, "10.0.0.2", false, {{12, 0}}), Peer(3, "10.0.0.3", false, {{14, 0}})},
                     1),
            &NetworkMigrationManager::OnPeerInfo, migration);
    OrvaneEngine::Networking::MatchInfo relay;
    relay.address = "127.0.0.1";
    relay.port = 9000;
    relay.networkId = static_cast<OrvaneEngine::Networking::Types::NetworkID>(5);
    relay.nodeId = static_cast<OrvaneEngine::Networking::Types::NodeID>(2);
    relay.usingRelay = true;
    // Hands the match data to the migration component before the host is lost, so the takeover and
    // the claims after it run as a relayed game.
    migration.Initialize(manager->client, &relay);
    ASSERT_TRUE(migration.LostHostOnClient(*Server()));
    ASSERT_TRUE(migration.BecomeNewHost(7777));
    const int host = NetworkServer::get_serverHostId();
    (*m_Fake)->connectionAddresses[{host, 5}] = "10.9.9.9";
    std::shared_ptr<NetworkConnection> claimant = MakeConnection(5, true);
    NetworkServer::AddConnectionForTests(claimant);
    const auto claim = [&](uint32_t netId, int oldId) {
        NetworkSystem::ReconnectMessage msg;
        msg.oldConnectionId = oldId;
        msg.netId = NetworkInstanceId(netId);
        msg.playerControllerId = 0;
        NetworkWriter writer;
        msg.Serialize(writer);
        Deliver(claimant, writer, &NetworkMigrationManager::OnServerReconnectPlayerMessage, migration);
    };
    // Taken in spite of the address, and it binds this connection to old connection 2.
    claim(12, 2);
    EXPECT_TRUE(owned.get_activeSelf());
    CapturedLog log;
    // Object 14 belongs to old connection 3. The address plays no part here, so it is the binding
    // made by the first claim that refuses this one, and the object stays hidden.
    claim(14, 3);
    EXPECT_FALSE(other.get_activeSelf());
    EXPECT_TRUE(log.Contains("the claimant claimed another old connection")) << log.Text();
}
} // namespace
} // namespace NetworkMigrationTests

// The client scene over a connection on the fake transport: players and readiness with their
// refusals, reconnecting after a host migration, and the server's spawn, destroy, owner and
// per-object messages delivered as received frames, with the bounds a server cannot push past.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Resources.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ClientSceneTests
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;
using Testing::NetworkObjectsTest;
using Testing::TestBehaviourA;
using Testing::TestCalls;

// Asset ids that differ in their first byte are enough to tell the tests' prefabs and handlers
// apart.
NetworkHash128 Asset(uint8_t first)
{
    NetworkHash128 id;
    id.byte0 = first;
    return id;
}

// Drives ClientScene from both sides: tests call its methods directly, or build server messages
// that go through the connection as bytes. What the client sends back is read from the recorded
// frames.
class ClientSceneTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        connection = MakeConnection(1, false);
        client = std::make_unique<NetworkClient>(connection);
    }
    void TearDown() override
    {
        // The client goes before the base fixture is torn down, so it does not outlive what the
        // base set up for it.
        client.reset();
        NetworkObjectsTest::TearDown();
    }
    // One frame from the server, as the receive loop hands it over.
    void Receive(int16_t msgType, const MessageBase& message)
    {
        // The order is fixed: the header is started before the body is serialized, and the frame
        // is finished before its bytes are taken. Handing bytes to the connection, not the message
        // object, puts parsing and dispatch under test as well. The effects can be checked as soon
        // as this returns.
        NetworkWriter writer;
        writer.StartMessage(msgType);
        message.Serialize(writer);
        writer.FinishMessage();
        const ByteArray bytes = writer.ToArray();
        connection->HandleBytes(bytes, static_cast<int>(bytes->size()), 0);
    }
    // State 0 opens the initial burst of spawns and state 1 closes it; objects spawned in between
    // are started at the closing one.
    void SpawnFinished(uint32_t state)
    {
        NetworkSystem::ObjectSpawnFinishedMessage message;
        message.state = state;
        Receive(MsgType::ObjectSpawnFinished, message);
    }
    // The position is fixed, so a test can check that it reached the copy. A null payload stands
    // for an object sent without state.
    void Spawn(uint32_t netId, const NetworkHash128& assetId, ByteArray payload = nullptr)
    {
        NetworkSystem::ObjectSpawnMessage message;
        message.netId = NetworkInstanceId(netId);
        message.assetId = assetId;
        message.position = OrvaneEngine::Vector3(1.0f, 2.0f, 3.0f);
        message.payload = std::move(payload);
        Receive(MsgType::ObjectSpawn, message);
    }
    // Tells the client that the object with this net id is its player in the given slot. It may be
    // sent before the object's spawn.
    void Owner(uint32_t netId, int16_t player)
    {
        NetworkSystem::OwnerMessage message;
        message.netId = NetworkInstanceId(netId);
        message.playerControllerId = player;
        Receive(MsgType::Owner, message);
    }
    // An inactive prefab with the test behaviour, registered under the asset id.
    Networked RegisterTestPrefab(uint8_t asset)
    {
        Networked prefab = MakeNetworked("Prefab", {m_Classes.a});
        prefab.gameObject.SetActive(false);
        ClientScene::RegisterPrefab(prefab.gameObject, Asset(asset));
        return prefab;
    }
    // Compares whole lines, so a recorded call that carries an argument matches only if the
    // argument is in the text.
    size_t CountCalls(const std::string& line) const
    {
        const auto& lines = TestCalls().lines;
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Ids in the order of sending, which lets one comparison check both what was sent and that
    // nothing else was.
    std::vector<int16_t> SentIds() const
    {
        std::vector<int16_t> ids;
        for (const SentFrame& frame : SentFrames())
            ids.push_back(frame.msgType);
        return ids;
    }

    std::shared_ptr<NetworkConnection> connection;
    std::unique_ptr<NetworkClient> client;
};

// ---- players and readiness ----------------------------------------------------------------------

TEST_F(ClientSceneTest, AddPlayerBoundsTheIdAndRecordsTheReadyConnectionOnly)
{
    struct Case
    {
        int16_t id;
        bool answer;
        const char* logged;
    };
    // 32 and 33 sit on the two sides of the upper bound, and -1 just below the lower one. 17 is
    // accepted but logged, so a high id is a warning and not a refusal.
    const Case cases[] = {
        {-1, false, "is negative"},
        {33, false, "above the maximum 32"},
        {32, true, ""},
        {17, true, "is high"},
        {5, true, ""},
    };
    for (const Case& c : cases)
    {
        // Without the reset the player list of one case would carry over, and the size check below
        // would measure the largest id so far.
        ClientScene::ResetForTests();
        CapturedLog log;
        EXPECT_EQ(ClientScene::AddPlayer(connection, c.id), c.answer) << c.id;
        if (*c.logged != '\0')
            EXPECT_TRUE(log.Contains(c.logged)) << c.id << log.Text();
        // The list grows up to the slot used: id 32 gives 33 entries and id 5 gives 6.
        if (c.answer)
            EXPECT_EQ(ClientScene::get_localPlayers().size(), static_cast<size_t>(c.id) + 1) << c.id;
    }
    // Slots before the one added hold empty controllers; readiness is only recorded.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(ClientScene::get_localPlayers()[i].IsValid());
    // The scene counts as ready while the connection's own flag stays false, because AddPlayer
    // took the connection without going through Ready.
    EXPECT_TRUE(ClientScene::get_ready());
    EXPECT_EQ(ClientScene::get_readyConnection(), connection);
    EXPECT_FALSE(connection->isReady);
    // Three accepted ids gave three messages. The two refused ones sent nothing, and no readiness
    // message went out either.
    EXPECT_EQ(SentIds(), (std::vector<int16_t>{MsgType::AddPlayer, MsgType::AddPlayer, MsgType::AddPlayer}));

    // Not ready and no connection: refused.
    ClientScene::ResetForTests();
    EXPECT_FALSE(ClientScene::AddPlayer(0));
    // A live player in the slot: refused.
    Networked player = MakeNetworked("Player", {});
    // The player is placed on the connection itself, so the refusal below comes from the
    // connection's slot and not from the scene's list.
    connection->SetPlayerController(PlayerController(player.gameObject, 0));
    EXPECT_FALSE(ClientScene::AddPlayer(connection, 0));
}

TEST_F(ClientSceneTest, ReconnectSendsOneMessagePerPlayerOfTheMatchingPeerAndClearsTheState)
{
    NetworkSystem::PeerInfoMessage mine;
    mine.connectionId = 4;
    mine.playerIds = std::vector<NetworkSystem::PeerInfoPlayer>{{NetworkInstanceId(7), 0}, {NetworkInstanceId(8), 1}};
    NetworkSystem::PeerInfoMessage other;
    other.connectionId = 5;
    other.playerIds = std::vector<NetworkSystem::PeerInfoPlayer>{{NetworkInstanceId(9), 0}};
    // The matching peer is put second, so picking the first entry instead of comparing connection
    // ids with 4 would fail the test.
    ClientScene::SetReconnectId(4, std::vector<NetworkSystem::PeerInfoMessage>{other, mine});
    // With a reconnect pending, the id 3 is not used for a new player: the messages below carry
    // the peer's player ids 0 and 1.
    EXPECT_TRUE(ClientScene::AddPlayer(connection, 3));
    const std::vector<SentFrame> frames = SentFrames();
    // Two frames for the two players of peer 4; neither peer 5 nor an ordinary add request
    // contributes one. It is an assertion that stops the test, as the loop depends on the frames.
    ASSERT_EQ(frames.size(), 2u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i].msgType, MsgType::ReconnectPlayer);
        const auto body = std::make_shared<std::vector<uint8_t>>(frames[i].body);
        NetworkReader reader(body);
        NetworkSystem::ReconnectMessage message;
        message.Deserialize(reader);
        EXPECT_EQ(message.oldConnectionId, 4);
        EXPECT_EQ(message.playerControllerId, static_cast<int16_t>(i));
        // Frame 0 must carry player 0 with net id 7, and frame 1 player 1 with net id 8, so the
        // peer's order is kept as well.
        EXPECT_EQ(message.netId, NetworkInstanceId(7 + static_cast<uint32_t>(i)));
    }
    // Back to -1 with no peers, so the next AddPlayer is an ordinary one and the reconnect
    // messages are not sent twice.
    EXPECT_EQ(ClientScene::get_reconnectId(), -1);
    EXPECT_FALSE(ClientScene::get_peers().has_value());

    // Without a peer list: refused, and the reconnect id is still reset.
    ClientScene::SetReconnectId(4, nullptr);
    EXPECT_FALSE(ClientScene::AddPlayer(connection, 3));
    EXPECT_EQ(ClientScene::get_reconnectId(), -1);
}

TEST_F(ClientSceneTest, ReadinessPlayerLookupAndRemoval)
{
    EXPECT_FALSE(ClientScene::Ready(nullptr));
    EXPECT_TRUE(ClientScene::Ready(connection));
    EXPECT_TRUE(connection->isReady);
    // Asking again while already ready is refused, even for the same connection.
    EXPECT_FALSE(ClientScene::Ready(connection));
    ClientScene::SetNotReady();
    // SetNotReady drops the state but keeps the connection, which is why Ready can be called with
    // it again on the next line.
    EXPECT_EQ(ClientScene::get_readyConnection(), connection);
    EXPECT_TRUE(ClientScene::Ready(connection));

    // Another connection going away changes nothing; the ready one ends readiness.
    const std::shared_ptr<NetworkConnection> other = MakeConnection(2, true);
    ClientScene::HandleClientDisconnect(other.get());
    EXPECT_TRUE(ClientScene::get_ready());

    PlayerController found;
    EXPECT_FALSE(ClientScene::GetPlayerController(3, found));
    EXPECT_FALSE(found.IsValid());
    Networked player = MakeNetworked("Player", {});
    // Slot 2 is filled in an empty list, which grows it to three entries with slots 0 and 1 left
    // empty.
    ClientScene::InternalAddPlayer(player.identity, 2);
    ASSERT_TRUE(ClientScene::GetPlayerController(2, found));
    EXPECT_TRUE(found.gameObject == player.gameObject);
    PlayerController onConnection;
    // The player is recorded on the ready connection as well as in the scene's list; the two have
    // to agree, and removal below is checked in both.
    EXPECT_TRUE(connection->GetPlayerController(2, onConnection));

    // Ids from the wire outside 0..32 never grow the list.
    ClientScene::InternalAddPlayer(player.identity, 33);
    ClientScene::InternalAddPlayer(player.identity, -1);
    // Still the three entries made by slot 2.
    EXPECT_EQ(ClientScene::get_localPlayers().size(), 3u);

    (*m_Fake)->sent.clear();
    // Removal sends one message and empties the slot, but the list does not shrink: index 2 is
    // still read below.
    EXPECT_TRUE(ClientScene::RemovePlayer(2));
    EXPECT_EQ(SentIds(), (std::vector<int16_t>{MsgType::RemovePlayer}));
    EXPECT_FALSE(ClientScene::get_localPlayers()[2].IsValid());
    EXPECT_FALSE(connection->GetPlayerController(2, onConnection));
    // The slot is empty by now, so a second removal finds no player.
    EXPECT_FALSE(ClientScene::RemovePlayer(2));

    // A slot whose object is gone: false, but the controller is handed out.
    Networked gone = MakeNetworked("Gone", {});
    ClientScene::InternalAddPlayer(gone.identity, 1);
    // The immediate form is needed: Destroy would leave the object alive until the end of the
    // frame, and the lookup would still succeed.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(gone.gameObject);
    EXPECT_FALSE(ClientScene::GetPlayerController(1, found));
    // IsValid speaks of the slot and not of the object, so it stays true for a controller whose
    // object was destroyed.
    EXPECT_TRUE(found.IsValid());

    ClientScene::HandleClientDisconnect(connection.get());
    EXPECT_FALSE(ClientScene::get_ready());
    EXPECT_EQ(ClientScene::get_readyConnection(), nullptr);
    CapturedLog log;
    EXPECT_FALSE(ClientScene::RemovePlayer(0));
    ClientScene::InternalAddPlayer(player.identity, 0);
    // One line from RemovePlayer and one from InternalAddPlayer; both need a ready connection and
    // write a log line instead of acting.
    EXPECT_EQ(log.Count("no ready connection"), 2u) << log.Text();
}

// ---- spawning ---------------------------------------------------------------------------------

TEST_F(ClientSceneTest, TheInitialBurstStartsEachObjectOnceAfterTheFinalBracket)
{
    RegisterTestPrefab(1);
    ClientScene::Ready(connection);
    // Opens the burst. The two spawns that follow create their objects at once but hold back the
    // client start.
    SpawnFinished(0);
    Spawn(5, Asset(1));
    Spawn(6, Asset(1));
    NetworkIdentity* first = NetworkIdentity::FindOn(ClientScene::FindLocalObject(NetworkInstanceId(5)));
    ASSERT_NE(first, nullptr);
    // The object can already be found under its net id, yet it is neither marked as a client nor
    // told to start.
    EXPECT_FALSE(first->get_isClient());
    EXPECT_EQ(CountCalls("A.OnStartClient"), 0u);
    const GameObjectRef made = first->get_gameObject();
    // The prefab was inactive, so the copy being active shows that spawning switched it on.
    EXPECT_TRUE(made.get_activeSelf());
    // The copy carries the asset id it was made under: a client that becomes the host spawns it
    // to the others with it.
    EXPECT_EQ(first->get_assetId(), Asset(1));
    EXPECT_EQ(OrvaneEngine::TransformRef(made.get_transform()).get_position(), OrvaneEngine::Vector3(1.0f, 2.0f, 3.0f));

    SpawnFinished(1);
    EXPECT_TRUE(first->get_isClient());
    // Two objects, two calls: the closing message starts each one once.
    EXPECT_EQ(CountCalls("A.OnStartClient"), 2u);
    EXPECT_TRUE(ClientScene::get_isSpawnFinished());

    // A spawn for an existing id only refreshes it; a later new one starts at once.
    Spawn(5, Asset(1));
    // The count stays at 2, so a repeated spawn does not start the object again.
    EXPECT_EQ(CountCalls("A.OnStartClient"), 2u);
    Spawn(7, Asset(1));
    EXPECT_EQ(CountCalls("A.OnStartClient"), 3u);
    // Net ids 5, 6 and 7; the repeated 5 added no entry.
    EXPECT_EQ(ClientScene::get_objects().size(), 3u);
}

TEST_F(ClientSceneTest, RefusedSpawnsLeaveNothingBehind)
{
    RegisterTestPrefab(1);
    // A handler that returns a null object, to reach the refusal for a spawn callback that makes
    // nothing.
    ClientScene::RegisterSpawnHandler(Asset(2),
                                      SpawnDelegate([](const OrvaneEngine::Vector3&, const NetworkHash128&)
                                                    { return GameObjectRef(); },
                                                    "MakeNothing"),
                                      UnSpawnDelegate([](const GameObjectRef&) {}, "KeepNothing"));
    struct Case
    {
        const char* what;
        uint32_t netId;
        NetworkHash128 asset;
        ByteArray payload;
        const char* logged;
    };
    // Each case stops at a later step: the id check, the callback, the search for a prefab, and
    // last the state read, when a copy already exists and has to be removed again.
    const Case cases[] = {
        {"invalid asset id", 10, NetworkHash128(), nullptr, "asset id is not valid"},
        {"handler makes nothing", 11, Asset(2), nullptr, "made no object"},
        {"unknown asset", 12, Asset(3), nullptr, "no prefab or spawn handler"},
        // A value, then a net id cut short: the state read raises.
        {"payload cut short", 13, Asset(1), std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{5}),
         "its state did not read"},
    };
    // FindObjectsOfTypeAll also returns inactive objects, so a half-made copy is counted even if
    // it was never activated.
    const auto liveIdentities = []
    { return mono_array_length_safe(OrvaneEngine::Resources::FindObjectsOfTypeAll<NetworkIdentity>().Get()); };
    // Taken after the prefab was registered, so the prefab's own identity is part of the baseline.
    const intptr_t before = liveIdentities();
    for (const Case& c : cases)
    {
        CapturedLog log;
        Spawn(c.netId, c.asset, c.payload);
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << log.Text();
        EXPECT_EQ(liveIdentities(), before) << c.what << ": an object was left behind";
        EXPECT_FALSE(static_cast<bool>(ClientScene::FindLocalObject(NetworkInstanceId(c.netId)))) << c.what;
        // The lookup above would also fail for an entry with an empty reference; counting the key
        // proves that no such entry remains.
        EXPECT_EQ(ClientScene::get_objects().count(NetworkInstanceId(c.netId)), 0u) << c.what;
    }

    // A full table refuses a new id (its entries may be empty), not an existing one.
    for (uint32_t id = 100; ClientScene::get_objects().size() < ClientScene::kMaxLocalObjects; ++id)
        ClientScene::Scene().SetLocalObject(NetworkInstanceId(id), GameObjectRef(), false, false);
    // The fill started at id 100 in an empty table, so its 65536 entries end at 65635 and id 1 is
    // new. The log is captured only now, to hold the message of this one spawn.
    CapturedLog log;
    Spawn(1, Asset(1));
    EXPECT_TRUE(log.Contains("holds 65536 objects already")) << log.Text();
    EXPECT_EQ(ClientScene::get_objects().size(), ClientScene::kMaxLocalObjects);
}

TEST_F(ClientSceneTest, OwnersWaitForTheirObjectAndAreBounded)
{
    RegisterTestPrefab(1);
    ClientScene::Ready(connection);
    SpawnFinished(0);
    // The owner message comes before its object exists, so it can only be kept until the spawn
    // arrives.
    Owner(5, 0);
    EXPECT_EQ(ClientScene::get_pendingOwnerIds().size(), 1u);
    Spawn(5, Asset(1));
    SpawnFinished(1);
    NetworkIdentity* player = NetworkIdentity::FindOn(ClientScene::FindLocalObject(NetworkInstanceId(5)));
    ASSERT_NE(player, nullptr);
    // The waiting owner was applied once its object was there, and its pending entry was taken
    // out.
    EXPECT_TRUE(player->get_isLocalPlayer());
    EXPECT_TRUE(ClientScene::get_pendingOwnerIds().empty());
    PlayerController local;
    EXPECT_TRUE(ClientScene::GetPlayerController(0, local));

    // Ids outside 0..32 are refused; the pending list stops at 64.
    CapturedLog log;
    // One id just below the range, one just above it, and the largest an int16_t can hold, which
    // would ask for 32768 slots if it were let through.
    for (int16_t id : {int16_t(-1), int16_t(33), int16_t(32767)})
        Owner(900, id);
    EXPECT_EQ(log.Count("outside 0 to 32"), 3u) << log.Text();
    // One more than the limit, that is 65 messages for net ids 1000 to 1064. None of these objects
    // exists, so each owner would have to wait and the last finds the list full.
    for (uint32_t i = 0; i < ClientScene::kMaxPendingOwners + 1; ++i)
        Owner(1000 + i, 1);
    EXPECT_EQ(ClientScene::get_pendingOwnerIds().size(), ClientScene::kMaxPendingOwners);
    EXPECT_TRUE(log.Contains("owners wait already")) << log.Text();
    // The owners that wait name player 1, but no slot is made until their object arrives; the
    // single entry is player 0.
    EXPECT_EQ(ClientScene::get_localPlayers().size(), 1u);
}

TEST_F(ClientSceneTest, DestroyAndHideRemoveOrPutBackObjects)
{
    RegisterTestPrefab(1);
    Networked scene = MakeNetworked("SceneObject", {m_Classes.a});
    // A scene id and an inactive object are both needed for it to be collected as spawnable when
    // the burst opens.
    scene.identity->ForceSceneId(7);
    scene.gameObject.SetActive(false);
    ClientScene::Ready(connection);
    SpawnFinished(0);
    // Asserted because the next lines dereference the optional.
    ASSERT_TRUE(ClientScene::get_spawnableObjects().has_value());
    EXPECT_EQ(ClientScene::get_spawnableObjects()->count(NetworkSceneId(7)), 1u);
    NetworkSystem::ObjectSpawnSceneMessage sceneSpawn;
    sceneSpawn.netId = NetworkInstanceId(3);
    sceneSpawn.sceneId = NetworkSceneId(7);
    Receive(MsgType::ObjectSpawnScene, sceneSpawn);
    Spawn(4, Asset(1));
    SpawnFinished(1);
    EXPECT_TRUE(scene.gameObject.get_activeSelf());
    // Once spawned, the scene object is no longer on offer, so a second net id cannot claim it.
    EXPECT_EQ(ClientScene::get_spawnableObjects()->count(NetworkSceneId(7)), 0u);
    // A scene spawn for an existing id registers and, spawning finished, starts it again.
    const size_t starts = CountCalls("A.OnStartClient");
    Receive(MsgType::ObjectSpawnScene, sceneSpawn);
    EXPECT_EQ(CountCalls("A.OnStartClient"), starts + 1);

    // The scene object is deactivated and waits again; the prefab copy is destroyed. A hide
    // does on a remote client what a destroy does.
    NetworkSystem::ObjectDestroyMessage destroy;
    destroy.netId = NetworkInstanceId(3);
    Receive(MsgType::ObjectDestroy, destroy);
    EXPECT_FALSE(scene.gameObject.get_activeSelf());
    EXPECT_EQ(ClientScene::get_spawnableObjects()->count(NetworkSceneId(7)), 1u);
    // Fetched before the hide, since afterwards the net id no longer leads to the object.
    const GameObjectRef copy = ClientScene::FindLocalObject(NetworkInstanceId(4));
    destroy.netId = NetworkInstanceId(4);
    Receive(MsgType::ObjectHide, destroy);
    EXPECT_TRUE(ClientScene::get_objects().empty());
    // One call for the scene object and one for the copy, so the hide notifies in the same way as
    // the destroy.
    EXPECT_EQ(CountCalls("A.OnNetworkDestroy"), 2u);

    // An unspawn handler replaces both.
    std::vector<std::string> unspawned;
    // Registration refuses half a pair, so a spawn callback is given although the messages that
    // follow are a scene spawn and a destroy. The lambdas refer to locals of this test while the
    // handler tables are process-wide, so nothing may invoke them after the test body ends.
    ClientScene::RegisterSpawnHandler(
        Asset(9), SpawnDelegate([&](const OrvaneEngine::Vector3&, const NetworkHash128&) { return copy; }, "Reuse"),
        UnSpawnDelegate([&](const GameObjectRef& g) { unspawned.push_back(g.get_name()); }, "Keep"));
    Receive(MsgType::ObjectSpawnScene, sceneSpawn);
    EXPECT_TRUE(scene.gameObject.get_activeSelf());
    // The handler is looked up by the identity's asset id, so the scene object has to carry id 9
    // before the destroy arrives.
    scene.identity->SetDynamicAssetId(Asset(9));
    destroy.netId = NetworkInstanceId(3);
    Receive(MsgType::ObjectDestroy, destroy);
    EXPECT_EQ(unspawned, (std::vector<std::string>{"SceneObject"}));
    // Earlier the same message deactivated this object. It stays active now because the handler
    // took over and merely recorded the name.
    EXPECT_TRUE(scene.gameObject.get_activeSelf());
}

TEST_F(ClientSceneTest, SceneObjectPreparationSkipsActiveUnnumberedAndHiddenObjects)
{
    struct Case
    {
        const char* name;
        int sceneId;
        bool active;
        int hideFlags;
        bool spawnable;
    };
    // Hide flags 8 and 61 keep an object out while 9 does not. As 9 contains bit 8, the flags must
    // be compared as whole values; a bit test would drop the last case too.
    const Case cases[] = {
        {"Waiting", 1, false, 0, true},   {"Active", 2, true, 0, false},   {"NoId", 0, false, 0, false},
        {"DontSave", 4, false, 8, false}, {"Editor", 5, false, 61, false}, {"Other", 6, false, 9, true},
    };
    for (const Case& c : cases)
    {
        Networked made = MakeNetworked(c.name, {});
        made.identity->ForceSceneId(c.sceneId);
        made.gameObject.SetActive(c.active);
        made.gameObject.set_hideFlags(c.hideFlags);
    }
    ClientScene::PrepareToSpawnSceneObjects();
    // The case without a scene id is left out, as it has no number to be looked up by.
    for (const Case& c : cases)
        if (c.sceneId != 0)
            EXPECT_EQ(ClientScene::get_spawnableObjects()->count(NetworkSceneId(static_cast<uint32_t>(c.sceneId))),
                      c.spawnable ? 1u : 0u)
                << c.name;
    EXPECT_EQ(ClientScene::SpawnSceneObject(NetworkSceneId(2)), nullptr);
    // The first request takes object 1 out of the waiting set, so the same request right after it
    // gets null.
    EXPECT_NE(ClientScene::SpawnSceneObject(NetworkSceneId(1)), nullptr);
    EXPECT_EQ(ClientScene::SpawnSceneObject(NetworkSceneId(1)), nullptr);
}

TEST_F(ClientSceneTest, PerObjectMessagesReachTheirIdentityOrWarn)
{
    RegisterTestPrefab(1);
    ClientScene::Ready(connection);
    Spawn(5, Asset(1));
    // Spawning has recorded calls of its own; they are dropped so the comparison below sees just
    // the two messages.
    TestCalls().lines.clear();
    // Each field packed: a state update (net id, dirty mask 1, value 9), a remote call (hash,
    // net id, argument 4), list operations for an unknown object.
    auto frame = [&](int16_t msgType, std::vector<uint32_t> fields)
    {
        NetworkWriter writer;
        writer.StartMessage(msgType);
        for (uint32_t field : fields)
            writer.WritePackedUInt32(field);
        writer.FinishMessage();
        const ByteArray bytes = writer.ToArray();
        connection->HandleBytes(bytes, static_cast<int>(bytes->size()), 0);
    };
    frame(MsgType::UpdateVars, {5, 1, 9});
    frame(MsgType::Rpc, {static_cast<uint32_t>(Testing::kRpcShowHash), 5, 4});
    // Shows that both frames reached object 5, in the order received, with the values 9 and 4 read
    // from behind its net id.
    EXPECT_EQ(TestCalls().lines, (std::vector<std::string>{"A.OnDeserialize 9", "A.RpcShow 4"}));
    CapturedLog log;
    // The same update as before but for id 6, which was never spawned: it must end in a warning
    // and not in a call.
    frame(MsgType::UpdateVars, {6, 1, 9});
    frame(MsgType::SyncList, {6, 0});
    EXPECT_TRUE(log.Contains("State update for unknown object 6")) << log.Text();
    EXPECT_TRUE(log.Contains("List operation for unknown object 6")) << log.Text();
    // Authority for an unknown object writes nothing.
    log.Clear();
    NetworkSystem::ClientAuthorityMessage authority;
    authority.netId = NetworkInstanceId(6);
    authority.authority = true;
    Receive(MsgType::ClientAuthority, authority);
    // Counts all entries instead of searching for a text, so a message in any wording would fail
    // here.
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
}
} // namespace ClientSceneTests

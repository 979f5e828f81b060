// The lobby over the fake transport: the settings' clamps, refused connections and players,
// slots, ready states and the start rule, the play-scene switch with its pending players, the
// return to the lobby, the client's add-player ids, and the lobby player's state, slots and
// panel.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkLobbyManager.h"
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"
#include "scripting-api/networking/messages/MsgType.h"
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

namespace NetworkLobbyTests
{
namespace
{
using OrvaneEngine::ComponentRef;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkGUIControl;
using OrvaneEngine::Networking::NetworkIdentity;
using OrvaneEngine::Networking::NetworkLobbyManager;
using OrvaneEngine::Networking::NetworkLobbyPlayer;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkSceneAccess;
using OrvaneEngine::Networking::NetworkSceneLoad;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkWriter;
using OrvaneEngine::Networking::PlayerController;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;
namespace NetworkSystem = OrvaneEngine::Networking::NetworkSystem;
using Kind = NetworkGUIControl::Kind;

// Records the lobby callbacks by name in call order, so a test can compare the whole list and also
// catch a callback that should not have run.
class RecordingLobby : public NetworkLobbyManager
{
public:
    std::vector<std::string> calls;
    // The answer of the scene-loaded callback: true lets the game player take the lobby player's
    // place, false keeps the lobby player.
    bool replaceGamePlayer = true;
    void OnLobbyServerPlayersReady() override
    {
        calls.push_back("PlayersReady");
        // The base handling still runs after the recording, so the lobby goes on as it would
        // without this override.
        NetworkLobbyManager::OnLobbyServerPlayersReady();
    }
    bool OnLobbyServerSceneLoadedForPlayer(const GameObjectRef&, const GameObjectRef&) override
    {
        calls.push_back("SceneLoadedForPlayer");
        return replaceGamePlayer;
    }
    void OnLobbyServerPlayerRemoved(NetworkConnection&, int16_t id) override
    {
        calls.push_back("PlayerRemoved " + std::to_string(id));
    }
    void OnLobbyClientAddPlayerFailed() override { calls.push_back("AddPlayerFailed"); }
};

// Scene loading without any scenes: it keeps the name of the loaded scene and the list of loads
// the manager asked for. A load stays unfinished until the test calls Finish, which makes the time
// during a load testable. Some tests set the loaded name directly to be in another scene with no
// load at all.
struct Scenes
{
    // Holds no state of its own and reads its owner by reference, so the owner has to outlive each
    // load and must not be moved. Since done is shared, a load that was replaced by a newer one
    // reports the newer one's progress.
    struct Load final : NetworkSceneLoad
    {
        explicit Load(Scenes& owner) : scenes(owner) {}
        bool IsDone() const override { return scenes.done; }
        void AllowSceneActivation() override { scenes.loaded = scenes.started.back(); }
        Scenes& scenes;
    };
    std::string loaded = "Lobby";
    std::vector<std::string> started;
    bool done = false;
    // Both functions capture this. The manager holds on to them, so the Scenes object has to live
    // until the manager is shut down or given another access.
    NetworkSceneAccess Access()
    {
        NetworkSceneAccess access;
        access.loadedSceneName = [this] { return loaded; };
        access.load = [this](const std::string& name) -> std::unique_ptr<NetworkSceneLoad> {
            started.push_back(name);
            // A new load begins unfinished, even when an earlier one has completed.
            done = false;
            return std::make_unique<Load>(*this);
        };
        return access;
    }
    // The running load finishes: the manager completes it in its frame.
    void Finish()
    {
        // Done means loaded and active.
        done = true;
        // The name changes before UpdateScene, so that the manager already finds the new scene
        // loaded when it completes the load. Needs at least one started load, because back() on an
        // empty list is undefined.
        loaded = started.back();
        NetworkManager::UpdateScene();
    }
};

class NetworkLobbyTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        m_Recording = ManagedClassBuilder(m_TestImage, "Tests", "RecordingLobby")
                          .Parent(NetworkLobbyManager::ManagedClass())
                          .CppType<RecordingLobby>();
        m_LobbyPlayerClass = mono_orvane_class_for_cpp_type(typeid(NetworkLobbyPlayer));
        // Installed before any lobby is made, because the lobby asks for the loaded scene's name
        // in nearly everything it does.
        NetworkManager::SetSceneAccessForTests(scenes.Access());
    }
    void TearDown() override
    {
        // The manager goes first, while the scenes member that its scene access points to is still
        // alive.
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        NetworkObjectsTest::TearDown();
    }
    // The settings are applied in the callback of Attach, before Awake runs, so Awake clamps these
    // values and not the defaults. The prepare function comes last and can therefore override any
    // of them.
    RecordingLobby& MakeLobby(int maxPlayers = 4, int minPlayers = 0,
                              const std::function<void(RecordingLobby&)>& prepare = {})
    {
        Orvane::GameObject& go = MakeObject("Lobby");
        return Script<RecordingLobby>(Attach(go, m_Recording, true, 0, [&](MonoBehaviour& behaviour) {
            RecordingLobby& lobby = Script<RecordingLobby>(behaviour);
            lobby.set_lobbyScene("Lobby");
            lobby.set_playScene("Arena");
            lobby.maxPlayers = maxPlayers;
            lobby.minPlayers = minPlayers;
            lobby.lobbyPlayerPrefab = ObjectRef<NetworkLobbyPlayer>(
                &MakeNetworked("LobbyPlayerPrefab", {m_LobbyPlayerClass}).Get<NetworkLobbyPlayer>(0));
            // The game prefab carries no NetworkLobbyPlayer. That is how LobbyPlayerOf tells the
            // two apart: it finds nothing once the game player has taken over.
            lobby.gamePlayerPrefab = MakeNetworked("GamePlayerPrefab", {m_Classes.a}).gameObject;
            if (prepare)
                prepare(lobby);
        }));
    }
    // A lobby server with the connections, none of them with a player yet.
    RecordingLobby& Server(int maxPlayers, int minPlayers, int connections)
    {
        RecordingLobby& lobby = MakeLobby(maxPlayers, minPlayers);
        // Marks the server as active without listening on a port, which is why OnStartServer is
        // called by hand below.
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        lobby.OnStartServer();
        // Connection ids begin at 1 and the vector at 0, so m_Connections[0] is connection 1 in
        // the sent frames and in the recorded transport calls.
        for (int i = 1; i <= connections; ++i)
        {
            m_Connections.push_back(MakeConnection(i, true));
            NetworkServer::AddConnectionForTests(m_Connections.back());
        }
        return lobby;
    }
    // The body of a ready message as a client would send it. On the way to the server the slotId
    // field carries the sender's player controller id, not a lobby slot; an id the sender does not
    // own is refused.
    static NetworkWriter Ready(uint8_t slotId, bool state)
    {
        NetworkSystem::LobbyReadyToBeginMessage msg;
        msg.slotId = slotId;
        msg.readyState = state;
        NetworkWriter writer;
        msg.Serialize(writer);
        return writer;
    }
    // The body of a scene-loaded report, which is just the player controller id as an integer
    // message.
    static NetworkWriter Integer(int32_t value)
    {
        NetworkWriter writer;
        NetworkSystem::IntegerMessage(value).Serialize(writer);
        return writer;
    }
    // Returns null in three cases: the connection has no player with this id, the player's object
    // is gone, or the object is not a lobby player. Tests use the last case to see that the game
    // player has replaced it.
    static NetworkLobbyPlayer* LobbyPlayerOf(const NetworkConnection& conn, int16_t id)
    {
        PlayerController player;
        if (!conn.GetPlayerController(id, player) || !player.gameObject)
            return nullptr;
        const ObjectRef<NetworkLobbyPlayer> found = player.gameObject.GetComponent<NetworkLobbyPlayer>();
        return found ? found.GetWrapper() : nullptr;
    }
    // The (slot, state) of every id-43 message sent.
    std::vector<std::pair<int, bool>> ReadyBroadcasts() const
    {
        std::vector<std::pair<int, bool>> out;
        for (const SentFrame& frame : SentFrames())
            if (frame.msgType == MsgType::LobbyReadyToBegin && frame.body.size() == 2)
                out.emplace_back(frame.body[0], frame.body[1] != 0);
        return out;
    }
    // With the default of -1 the frames to all connections are counted.
    size_t CountSent(int16_t msgType, int connectionId = -1) const
    {
        size_t count = 0;
        for (const SentFrame& frame : SentFrames())
            if (frame.msgType == msgType && (connectionId == -1 || frame.connectionId == connectionId))
                ++count;
        return count;
    }

    MonoClass* m_Recording = nullptr;
    MonoClass* m_LobbyPlayerClass = nullptr;
    Scenes scenes;
    // Server() appends to this list, so a test that calls it more than once has to clear it in
    // between or its indices refer to the older connections.
    std::vector<std::shared_ptr<NetworkConnection>> m_Connections;
};

TEST_F(NetworkLobbyTest, AwakeClampsTheSettingsAndAStartReplacesSlotsOfAnotherLength)
{
    struct Case
    {
        int maxPlayers, perConnection, minPlayers;
        int wantMax, wantPer, wantMin;
    };
    // Row by row: a maximum of 0 is raised to 1; 5 players per connection are cut to the maximum
    // of 3; a minimum of -2 becomes 0; 0 per connection is raised to 1 and a minimum of 9 is cut
    // to the maximum of 4; a maximum of 300 is cut to 255. The other two limits are thus bounded
    // by the clamped maximum.
    const Case cases[] = {
        {0, 1, 0, 1, 1, 0},
        {3, 5, 0, 3, 3, 0},
        {4, 1, -2, 4, 1, 0},
        {4, 0, 9, 4, 1, 4},
        {300, 1, 0, 255, 1, 0},
    };
    for (const Case& c : cases)
    {
        RecordingLobby& lobby = MakeLobby(c.maxPlayers, c.minPlayers, [&](RecordingLobby& l) {
            l.maxPlayersPerConnection = c.perConnection;
        });
        EXPECT_EQ(lobby.maxPlayers, c.wantMax) << c.maxPlayers;
        EXPECT_EQ(lobby.maxPlayersPerConnection, c.wantPer) << c.perConnection;
        EXPECT_EQ(lobby.minPlayers, c.wantMin) << c.minPlayers;
        // MakeLobby does not set the offline scene; the lobby takes it over from its lobby scene.
        EXPECT_EQ(lobby.offlineScene, "Lobby");
        // Each case needs a manager that starts from nothing. The scene access is installed again
        // after the reset, so that the next lobby works on the same scenes.
        NetworkManager::ResetForTests();
        NetworkManager::SetSceneAccessForTests(scenes.Access());
    }
    RecordingLobby& lobby = MakeLobby(3);
    // Seven stored slots do not match the maximum of 3. Starting the server replaces the list with
    // one of the right length and logs it.
    lobby.lobbySlots.resize(7);
    CapturedLog log;
    NetworkServer::SetActiveForTests(true);
    lobby.OnStartServer();
    EXPECT_EQ(lobby.lobbySlots.size(), 3u);
    EXPECT_TRUE(log.Contains("7 stored lobby slots")) << log.Text();
}

TEST_F(NetworkLobbyTest, AFullLobbyDropsNewConnectionsAndRefusesNewPlayersWith45)
{
    // Three connections for two slots, so the third one finds the lobby full.
    RecordingLobby& lobby = Server(2, 0, 3);
    lobby.OnServerAddPlayer(*m_Connections[0], 0);
    lobby.OnServerAddPlayer(*m_Connections[1], 0);
    ASSERT_NE(LobbyPlayerOf(*m_Connections[0], 0), nullptr);
    EXPECT_EQ(LobbyPlayerOf(*m_Connections[0], 0)->slot, 0);
    EXPECT_EQ(LobbyPlayerOf(*m_Connections[1], 0)->slot, 1);
    // With no free slot the search returns the kNoSlot marker, which has to be checked before the
    // result is used as an index.
    EXPECT_EQ(lobby.FindSlot(), NetworkLobbyManager::kNoSlot);

    // The full lobby answers a new connection by dropping it, seen here as a disconnect of
    // connection 3. The player requests below test the second barrier, for a connection that is
    // already there.
    lobby.OnServerConnect(*m_Connections[2]);
    EXPECT_EQ((*m_Fake)->CountCalls("Disconnect 1 3"), 1u);
    // Both slots taken: a new player gets 45; so does a second player on a one-player connection.
    lobby.OnServerAddPlayer(*m_Connections[2], 0);
    // Connection 1 already has its one allowed player, so it is refused for its own limit and
    // would be even with a slot free.
    lobby.OnServerAddPlayer(*m_Connections[0], 1);
    EXPECT_EQ(CountSent(MsgType::LobbyAddPlayerFailed, 3), 1u);
    EXPECT_EQ(CountSent(MsgType::LobbyAddPlayerFailed, 1), 1u);
    EXPECT_EQ(LobbyPlayerOf(*m_Connections[2], 0), nullptr);

    // Out of the lobby scene a connection is dropped and a player is not made.
    scenes.loaded = "Arena";
    // Connection 2 holds a slot, so the drop comes from the loaded scene and not from a lack of
    // room.
    lobby.OnServerConnect(*m_Connections[1]);
    EXPECT_EQ((*m_Fake)->CountCalls("Disconnect 1 2"), 1u);
}

TEST_F(NetworkLobbyTest, ADisconnectFreesTheConnectionsSlotOnce)
{
    RecordingLobby& lobby = Server(2, 0, 2);
    lobby.OnServerAddPlayer(*m_Connections[0], 0);
    lobby.OnServerAddPlayer(*m_Connections[1], 0);
    // Taken before the disconnect, since afterwards the connection no longer leads to the object.
    const GameObjectRef first = ComponentRef(LobbyPlayerOf(*m_Connections[0], 0)).get_gameObject();
    CapturedLog log;
    lobby.OnServerDisconnect(*m_Connections[0]);
    // The destruction takes effect in a frame, so the object is only checked after one has run.
    Frame();
    EXPECT_FALSE(lobby.lobbySlots[0]);
    EXPECT_TRUE(lobby.lobbySlots[1]);
    EXPECT_FALSE(first) << "the lobby player is destroyed";
    EXPECT_EQ(lobby.FindSlot(), 0);
    // Leaving out the first letter lets the search match both "Error" and "error".
    EXPECT_FALSE(log.Contains("rror")) << log.Text();
}

TEST_F(NetworkLobbyTest, FindSlotTakesTheFirstFreeSlotAndRemovingAPlayerResetsEveryReadyState)
{
    RecordingLobby& lobby = Server(3, 0, 3);
    for (int i = 0; i < 3; ++i)
        lobby.OnServerAddPlayer(*m_Connections[static_cast<size_t>(i)], 0);
    const ObjectRef<NetworkLobbyPlayer> middle = lobby.lobbySlots[1];
    // Empties the middle slot while the last one stays taken. The search has to return the hole at
    // 1, so counting the players would not be enough.
    lobby.lobbySlots[1] = ObjectRef<NetworkLobbyPlayer>();
    EXPECT_EQ(lobby.FindSlot(), 1);
    lobby.lobbySlots[1] = middle;
    EXPECT_EQ(lobby.FindSlot(), NetworkLobbyManager::kNoSlot);

    // Set directly rather than by a message, so the start rule does not run. With a minimum of 0 a
    // ready message would start the play scene at once.
    LobbyPlayerOf(*m_Connections[1], 0)->readyToBegin = true;
    (*m_Fake)->sent.clear();
    PlayerController first;
    // The removal gets a copy of the controller entry, and the callback reports the id found in
    // it.
    ASSERT_TRUE(m_Connections[0]->GetPlayerController(0, first));
    lobby.OnServerRemovePlayer(*m_Connections[0], &first);
    EXPECT_FALSE(lobby.lobbySlots[0]);
    EXPECT_FALSE(LobbyPlayerOf(*m_Connections[1], 0)->readyToBegin);
    // One message per remaining player to each of the three ready connections.
    const std::vector<std::pair<int, bool>> sent = ReadyBroadcasts();
    // Two players remain and each one's reset goes to all three connections, 2 * 3 = 6. The
    // connection that just lost its player is told as well, since it still shows the others.
    ASSERT_EQ(sent.size(), 6u);
    for (const auto& [slot, state] : sent)
    {
        EXPECT_TRUE(slot == 1 || slot == 2) << slot;
        EXPECT_FALSE(state);
    }
    // The 0 is the player controller id on its connection, not the lobby slot; here the two happen
    // to be equal.
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"PlayerRemoved 0"}));
}

TEST_F(NetworkLobbyTest, TheGameStartsWhenEnoughPlayersAreReadyAndNotReadyStartsNothing)
{
    struct Case
    {
        int minPlayers;
        std::vector<std::pair<int, bool>> messages; // (connection index, state)
        bool starts;
    };
    // With a minimum of 2, one ready player is not enough, two are, and one player who reports
    // twice still counts once. With a minimum of 0 a message that says not ready starts nothing,
    // while a single ready player starts the game even though the other one has not answered.
    const Case cases[] = {
        {2, {{0, true}}, false},
        {2, {{0, true}, {1, true}}, true},
        {2, {{0, true}, {0, true}}, false},
        {0, {{0, false}}, false},
        {0, {{0, true}}, true},
    };
    for (const Case& c : cases)
    {
        RecordingLobby& lobby = Server(2, c.minPlayers, 2);
        lobby.OnServerAddPlayer(*m_Connections[0], 0);
        lobby.OnServerAddPlayer(*m_Connections[1], 0);
        for (const auto& [index, state] : c.messages)
            Deliver(m_Connections[static_cast<size_t>(index)], Ready(0, state),
                    &NetworkLobbyManager::OnServerReadyToBeginMessage, lobby);
        EXPECT_EQ(scenes.started == std::vector<std::string>{"Arena"}, c.starts) << c.minPlayers;
        // A late ready message during the load starts no second one.
        Deliver(m_Connections[1], Ready(0, true), &NetworkLobbyManager::OnServerReadyToBeginMessage, lobby);
        // The late message may itself complete the count: in the first case it is the second ready
        // player and starts the load. So one load is fine in each case and only a second one is
        // wrong.
        EXPECT_LE(scenes.started.size(), 1u);
        // Takes everything down so that the next case begins without a manager or server. The
        // started list is cleared because it is compared as a whole, and the connections because
        // Server() appends and the messages pick them by index.
        NetworkManager::Shutdown();
        NetworkServer::Shutdown();
        NetworkManager::ResetForTests();
        NetworkManager::SetSceneAccessForTests(scenes.Access());
        scenes.started.clear();
        m_Connections.clear();
    }
}

TEST_F(NetworkLobbyTest, AReadyMessageForAnIdTheSenderDoesNotHaveChangesNothing)
{
    RecordingLobby& lobby = Server(2, 0, 2);
    lobby.OnServerAddPlayer(*m_Connections[0], 0);
    CapturedLog log;
    // Connection 2 has no player 0: it cannot ready connection 1's player.
    Deliver(m_Connections[1], Ready(0, true), &NetworkLobbyManager::OnServerReadyToBeginMessage, lobby);
    // The sender has a player, but not one with id 7.
    Deliver(m_Connections[0], Ready(7, true), &NetworkLobbyManager::OnServerReadyToBeginMessage, lobby);
    EXPECT_FALSE(LobbyPlayerOf(*m_Connections[0], 0)->readyToBegin);
    // The minimum is 0, so either message would have started the play scene had it been accepted.
    EXPECT_TRUE(scenes.started.empty());
    EXPECT_EQ(log.Count("invalid playerControllerId"), 2u);
}

TEST_F(NetworkLobbyTest, PlayersLoadedBeforeTheServerWaitAndAreReplacedOnceTheServerHasLoaded)
{
    // A minimum of 2 lets both players be ready before the load begins, which the steps below
    // depend on.
    RecordingLobby& lobby = Server(2, 2, 2);
    lobby.OnServerAddPlayer(*m_Connections[0], 0);
    lobby.OnServerAddPlayer(*m_Connections[1], 0);
    // Kept so that the object can be compared twice: the player must be another object in the play
    // scene and this same one again after the return.
    const GameObjectRef lobbyPlayerA = ComponentRef(LobbyPlayerOf(*m_Connections[0], 0)).get_gameObject();
    Deliver(m_Connections[0], Ready(0, true), &NetworkLobbyManager::OnServerReadyToBeginMessage, lobby);
    Deliver(m_Connections[1], Ready(0, true), &NetworkLobbyManager::OnServerReadyToBeginMessage, lobby);
    ASSERT_EQ(scenes.started, (std::vector<std::string>{"Arena"}));
    // A's report arrives (twice) while the server still shows the lobby: it waits once.
    Deliver(m_Connections[0], Integer(0), &NetworkLobbyManager::OnServerSceneLoadedMessage, lobby);
    Deliver(m_Connections[0], Integer(0), &NetworkLobbyManager::OnServerSceneLoadedMessage, lobby);
    // The second report of the same player adds no second entry; otherwise the player would be
    // replaced twice when the load finishes.
    ASSERT_EQ(lobby.pendingPlayers.size(), 1u);
    // Finishing the load works off the waiting list, so A is replaced here without sending another
    // report.
    scenes.Finish();
    EXPECT_TRUE(lobby.pendingPlayers.empty());
    PlayerController a;
    ASSERT_TRUE(m_Connections[0]->GetPlayerController(0, a));
    EXPECT_NE(a.gameObject, lobbyPlayerA);
    EXPECT_EQ(LobbyPlayerOf(*m_Connections[0], 0), nullptr) << "A's player is the game player now";
    // B reports after the load: replaced at once.
    Deliver(m_Connections[1], Integer(0), &NetworkLobbyManager::OnServerSceneLoadedMessage, lobby);
    EXPECT_EQ(LobbyPlayerOf(*m_Connections[1], 0), nullptr);

    // Back to the lobby: each game player is destroyed and the lobby player returns, not ready.
    const GameObjectRef gameA = a.gameObject;
    // The swap back happens in this call, before the lobby scene has finished loading; the checks
    // below run without another Finish(). It works only because the lobby player was kept alive
    // during the game.
    lobby.ServerReturnToLobby();
    PlayerController back;
    ASSERT_TRUE(m_Connections[0]->GetPlayerController(0, back));
    EXPECT_EQ(back.gameObject, lobbyPlayerA);
    EXPECT_FALSE(LobbyPlayerOf(*m_Connections[0], 0)->readyToBegin);
    EXPECT_EQ(scenes.started.back(), "Lobby");
    // As with the disconnect, the destroyed game player is gone only after a frame.
    Frame();
    EXPECT_FALSE(gameA) << "the game player is destroyed";
}

TEST_F(NetworkLobbyTest, AFalseSceneLoadedCallbackKeepsTheLobbyPlayer)
{
    RecordingLobby& lobby = Server(2, 0, 1);
    lobby.replaceGamePlayer = false;
    lobby.OnServerAddPlayer(*m_Connections[0], 0);
    // Sets the scene directly, so the report is handled at once instead of waiting for a load to
    // finish.
    scenes.loaded = "Arena";
    Deliver(m_Connections[0], Integer(0), &NetworkLobbyManager::OnServerSceneLoadedMessage, lobby);
    EXPECT_NE(LobbyPlayerOf(*m_Connections[0], 0), nullptr);
    // The callback was asked once and its false answer was followed: the connection still has its
    // lobby player.
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"SceneLoadedForPlayer"}));
}

TEST_F(NetworkLobbyTest, AReturnRequestCountsOnlyOutOfTheLobbyWithNoLoadRunning)
{
    RecordingLobby& lobby = Server(2, 0, 1);
    lobby.OnServerAddPlayer(*m_Connections[0], 0);
    CapturedLog log;
    Deliver(m_Connections[0], NetworkWriter(), &NetworkLobbyManager::OnServerReturnToLobbyMessage, lobby);
    EXPECT_TRUE(scenes.started.empty());
    // With a minimum of 0 this one ready message starts the play scene, which gives the running
    // load the next request falls into.
    Deliver(m_Connections[0], Ready(0, true), &NetworkLobbyManager::OnServerReadyToBeginMessage, lobby);
    ASSERT_EQ(scenes.started.size(), 1u);
    // During the play scene's load: ignored.
    Deliver(m_Connections[0], NetworkWriter(), &NetworkLobbyManager::OnServerReturnToLobbyMessage, lobby);
    EXPECT_EQ(scenes.started.size(), 1u);
    // One refusal came from the lobby and one from the time during the load; both use the same log
    // line.
    EXPECT_EQ(log.Count("return request in the lobby or during a load"), 2u);
    scenes.Finish();
    Deliver(m_Connections[0], NetworkWriter(), &NetworkLobbyManager::OnServerReturnToLobbyMessage, lobby);
    // After the load the same request is accepted and starts the lobby scene. The list shows one
    // load each way, so the two ignored requests left nothing behind.
    EXPECT_EQ(scenes.started, (std::vector<std::string>{"Arena", "Lobby"}));
}

TEST_F(NetworkLobbyTest, TryToAddPlayerAsksForTheNextOrFirstFreeId)
{
    struct Case
    {
        std::vector<int16_t> controllers;
        int16_t asked; // -1: nothing sent
    };
    // One player with id 0 leads to the next id, 1. In the second row the entry at index 2 has the
    // id -1 and counts as free, so 2 is asked for although an entry with id 3 follows. In the last
    // row all four ids are taken and no request goes out.
    const Case cases[] = {
        {{0}, 1},
        {{0, 1, -1, 3}, 2},
        {{0, 1, 2, 3}, -1},
    };
    for (const Case& c : cases)
    {
        RecordingLobby& lobby = MakeLobby(4, 0, [](RecordingLobby& l) {
            l.networkAddress = "127.0.0.1";
            // Each message goes out at once.
            l.maxDelay = 0.0f;
        });
        ASSERT_NE(lobby.StartClient(), nullptr);
        // The first update takes the client as far as having a connection. The second one, after
        // the pushed event, makes it connected and the client scene ready.
        NetworkClient::UpdateClients();
        const std::shared_ptr<NetworkConnection> server = lobby.client->get_connection();
        ASSERT_NE(server, nullptr);
        (*m_Fake)->PushKind(lobby.client->get_hostId(), 1, lobby.client->get_transportConnectionId());
        NetworkClient::UpdateClients();
        ASSERT_TRUE(ClientScene::get_ready());
        for (const int16_t id : c.controllers)
        {
            PlayerController controller;
            controller.playerControllerId = id;
            // The entries go straight into the connection's list without any objects, because only
            // their ids matter for the choice.
            server->get_playerControllers().push_back(controller);
        }
        (*m_Fake)->sent.clear();
        lobby.TryToAddPlayer();
        // Sends out what is still held in the channels, so that the request shows up among the
        // frames.
        server->FlushChannels();
        std::vector<int16_t> asked;
        for (const SentFrame& frame : SentFrames())
        {
            if (frame.msgType != MsgType::AddPlayer)
                continue;
            NetworkReader reader(std::make_shared<std::vector<uint8_t>>(frame.body));
            asked.push_back(reader.ReadMessage<NetworkSystem::AddPlayerMessage>().playerControllerId);
        }
        // Compares the whole list, so a second request would fail the test as well as a wrong id.
        EXPECT_EQ(asked, c.asked == -1 ? std::vector<int16_t>{} : std::vector<int16_t>{c.asked});
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        // The client scene keeps its ready state outside the manager, so it is reset separately;
        // otherwise the next case would begin as ready.
        ClientScene::ResetForTests();
        NetworkManager::ResetForTests();
        NetworkManager::SetSceneAccessForTests(scenes.Access());
    }
}

TEST_F(NetworkLobbyTest, TheLobbyBoxShowsOnlyInTheLobbyAndTheAddButtonOnlyWithAnActiveClient)
{
    RecordingLobby& lobby = MakeLobby(2, 0, [](RecordingLobby& l) {
            l.networkAddress = "127.0.0.1";
            // Each message goes out at once.
            l.maxDelay = 0.0f;
        });
    std::vector<NetworkGUIControl> page = lobby.Layout();
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].kind, Kind::Box);
    EXPECT_EQ(page[0].rect.get_x(), 90.0f);
    EXPECT_EQ(page[0].rect.get_y(), 180.0f);
    EXPECT_EQ(page[0].rect.get_width(), 500.0f);
    // Starting the client is enough for the add button. No connect event is pushed here, so the
    // button does not wait for a connection.
    ASSERT_NE(lobby.StartClient(), nullptr);
    page = lobby.Layout();
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[1].rect.get_x(), 100.0f);
    EXPECT_EQ(page[1].rect.get_y(), 300.0f);
    scenes.loaded = "Arena";
    // The client is still active, so the empty page comes from the scene alone.
    EXPECT_TRUE(lobby.Layout().empty());
}

TEST_F(NetworkLobbyTest, TheLobbyPlayersStateTravelsAsPackedOneSlotAndFlag)
{
    RecordingLobby& lobby = MakeLobby(4, 0, [](RecordingLobby& l) {
            l.networkAddress = "127.0.0.1";
            // Each message goes out at once.
            l.maxDelay = 0.0f;
        });
    ASSERT_NE(lobby.StartClient(), nullptr);
    Networked made = MakeNetworked("Player", {m_LobbyPlayerClass});
    NetworkLobbyPlayer& player = made.Get<NetworkLobbyPlayer>(0);
    player.slot = 3;
    player.readyToBegin = true;
    NetworkWriter writer;
    EXPECT_TRUE(player.OnSerialize(writer, false));
    // The first byte is the packed 1 that says a state follows, then slot 3 and the ready flag.
    EXPECT_EQ(*writer.ToArray(), (std::vector<uint8_t>{0x01, 0x03, 0x01}));
    // The leading 0 says nothing changed. The two bytes behind it would mean slot 2 and not ready,
    // so the player keeping 3 and ready shows that they were not applied.
    NetworkReader unchanged(std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0x00, 0x02, 0x00}));
    player.OnDeserialize(unchanged, false);
    EXPECT_EQ(player.slot, 3);
    EXPECT_TRUE(player.readyToBegin);
    NetworkReader changed(std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0x01, 0x02, 0x00}));
    // A leading 1 applies both values, here with the initial state flag set.
    player.OnDeserialize(changed, true);
    EXPECT_EQ(player.slot, 2);
    EXPECT_FALSE(player.readyToBegin);

    // Appearing on a client: stored at its slot; a slot the client does not have is stored nowhere.
    player.readyToBegin = true;
    player.OnStartClient();
    EXPECT_EQ(lobby.lobbySlots[2].GetWrapper(), &player);
    // A player that appears on a client begins as not ready, whatever flag it had before.
    EXPECT_FALSE(player.readyToBegin);
    // Moved by the server: it leaves its old slot.
    player.slot = 1;
    // A second call with another slot has to clear the old entry too, or the same player would be
    // listed twice.
    player.OnStartClient();
    EXPECT_EQ(lobby.lobbySlots[1].GetWrapper(), &player);
    EXPECT_FALSE(lobby.lobbySlots[2]);
    Networked stray = MakeNetworked("Stray", {m_LobbyPlayerClass});
    // Slot 9 does not exist in a lobby of four. The number comes from the network, so it is
    // checked against the list's length before it is used as an index, and the player is logged
    // and left out.
    stray.Get<NetworkLobbyPlayer>(0).slot = 9;
    CapturedLog log;
    stray.Get<NetworkLobbyPlayer>(0).OnStartClient();
    EXPECT_TRUE(log.Contains("slot 9 is outside the 4 lobby slots")) << log.Text();
    for (const ObjectRef<NetworkLobbyPlayer>& entry : lobby.lobbySlots)
        EXPECT_NE(entry.GetWrapper(), &stray.Get<NetworkLobbyPlayer>(0));
}

TEST_F(NetworkLobbyTest, ThePanelShowsTheLocalPlayersControlsAtItsSlot)
{
    // The returned lobby is not used, but a player's panel shows only while a lobby manager is in
    // its lobby scene.
    MakeLobby(4);
    struct Case
    {
        bool local;
        bool ready;
        std::vector<Kind> kinds;
        std::vector<std::string> texts;
    };
    // Another player gets two labels and nothing to press; their texts are not compared. The local
    // player gets Ready and Remove until it is ready, and then only STOP, so a ready player has to
    // step back before it can leave through the panel.
    const Case cases[] = {
        {false, false, {Kind::Label, Kind::Label}, {}},
        {true, false, {Kind::Label, Kind::Button, Kind::Button}, {"(Not Ready)", "Ready", "Remove"}},
        {true, true, {Kind::Label, Kind::Button}, {"(Ready)", "STOP"}},
    };
    for (const Case& c : cases)
    {
        Networked made = MakeNetworked("Player", {m_LobbyPlayerClass});
        NetworkLobbyPlayer& player = made.Get<NetworkLobbyPlayer>(0);
        player.slot = 2;
        player.readyToBegin = c.ready;
        if (c.local)
            made.identity->SetLocalPlayer(0);
        const std::vector<NetworkGUIControl> page = player.Layout();
        ASSERT_EQ(page.size(), c.kinds.size()) << c.local << c.ready;
        for (size_t i = 0; i < page.size(); ++i)
        {
            EXPECT_EQ(page[i].kind, c.kinds[i]);
            EXPECT_EQ(page[i].rect.get_x(), 300.0f);
            // Slot 2 puts the panel at x = 300, and its rows are 25 apart: 200, 225 and 250.
            EXPECT_EQ(page[i].rect.get_y(), 200.0f + 25.0f * static_cast<float>(i));
            if (!c.texts.empty())
            {
                EXPECT_EQ(page[i].text, c.texts[i]);
            }
        }
    }
    // The same kind of player shows no panel at all once the play scene is loaded.
    scenes.loaded = "Arena";
    Networked made = MakeNetworked("Player", {m_LobbyPlayerClass});
    EXPECT_TRUE(made.Get<NetworkLobbyPlayer>(0).Layout().empty());
}

TEST_F(NetworkLobbyTest, ALocalPlayerReportsOnlyScenesOutsideTheLobby)
{
    RecordingLobby& lobby = MakeLobby(4, 0, [](RecordingLobby& l) {
            l.networkAddress = "127.0.0.1";
            // Each message goes out at once.
            l.maxDelay = 0.0f;
        });
    ASSERT_NE(lobby.StartClient(), nullptr);
    NetworkClient::UpdateClients();
    (*m_Fake)->PushKind(lobby.client->get_hostId(), 1, lobby.client->get_transportConnectionId());
    NetworkClient::UpdateClients();
    ASSERT_TRUE(lobby.client->get_isConnected());
    Networked made = MakeNetworked("Player", {m_LobbyPlayerClass});
    // Id 1 instead of 0, so that the body of the report below can be told from a default value.
    made.identity->SetLocalPlayer(1);
    NetworkLobbyPlayer& player = made.Get<NetworkLobbyPlayer>(0);
    (*m_Fake)->sent.clear();
    player.OnLevelWasLoaded();
    // Flushed before counting, so that zero means nothing was sent and not that a message is still
    // waiting in a channel.
    lobby.client->get_connection()->FlushChannels();
    EXPECT_EQ(CountSent(MsgType::LobbySceneLoaded), 0u);
    scenes.loaded = "Arena";
    player.OnLevelWasLoaded();
    lobby.client->get_connection()->FlushChannels();
    // Exactly one report after two scene changes: the one in the lobby sent nothing, the one in
    // the play scene did.
    ASSERT_EQ(CountSent(MsgType::LobbySceneLoaded), 1u);
    for (const SentFrame& frame : SentFrames())
    {
        if (frame.msgType == MsgType::LobbySceneLoaded)
        {
            // The body is the player's controller id as a packed integer; 1 fits in a single byte.
            EXPECT_EQ(frame.body, (std::vector<uint8_t>{0x01}));
        }
    }
    player.SendReadyToBeginMessage();
    lobby.client->get_connection()->FlushChannels();
    EXPECT_EQ(CountSent(MsgType::LobbyReadyToBegin), 1u);
}
} // namespace
} // namespace NetworkLobbyTests

// The stored settings of the lobby manager, the lobby player, discovery and migration: a copy of
// the object keeps every setting (the copy is made through the stored fields alone), and stored
// values no setting could hold take their defaults with one warning.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/networking/components/NetworkDiscovery.h"
#include "scripting-api/networking/components/NetworkLobbyManager.h"
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace NetworkSessionStoredTests
{
namespace
{
using OrvaneEngine::ComponentRef;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkDiscovery;
using OrvaneEngine::Networking::NetworkLobbyManager;
using OrvaneEngine::Networking::NetworkLobbyPlayer;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkMigrationManager;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

// Round-trips networking components through instantiation and compares each copy with what was set
// on the original. Make attaches a component and fills it through a callback, CopyOf instantiates
// its game object and fetches the same component from the copy, and the tests read the fields
// there. Where the stored values matter to the log, a CapturedLog is opened after the original is
// prepared, so that it sees the copying alone. Manager, clients and server are ended by static
// calls in TearDown, before the base fixture is taken down.
class NetworkSessionStoredTest : public NetworkObjectsTest
{
protected:
    void TearDown() override
    {
        // What these static calls end is not held by any member of the fixture, so leaving them
        // out could carry a session into the next test.
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        NetworkObjectsTest::TearDown();
    }
    // The callback runs inside Attach, on the script behind the behaviour being attached, so the
    // fields are filled as part of attaching and not after it.
    template<class T>
    T& Make(const std::function<void(T&)>& prepare)
    {
        MonoClass* klass = mono_orvane_class_for_cpp_type(typeid(T));
        return Script<T>(Attach(MakeObject("Stored"), klass, true, 0, [&](MonoBehaviour& behaviour) {
            T& made = Script<T>(behaviour);
            // The compile-time branch lets Make serve types that do not derive from
            // NetworkManager. It comes before prepare, so a test can still choose another value.
            if constexpr (std::is_base_of_v<NetworkManager, T>)
                made.dontDestroyOnLoad = false;
            prepare(made);
        }));
    }
    // The copy's component of T, the copy made from the component's game object.
    template<class T>
    static T& CopyOf(T& original)
    {
        // The whole game object is instantiated, not the component alone, which is why the
        // component has to be looked up again on the copy.
        const GameObjectRef copy(ObjectRefBase::Instantiate(ComponentRef(&original).get_gameObject()).GetWrapper());
        const ObjectRef<T> made = copy.GetComponent<T>();
        EXPECT_TRUE(made);
        // If the lookup gave back the original, every comparison in the tests would pass without a
        // copy having been read.
        EXPECT_NE(made.GetWrapper(), &original);
        return *made.GetWrapper();
    }
    NetworkLobbyPlayer& LobbyPlayer(const char* name)
    {
        // Made through MakeNetworked and not Make, so that the player comes with a network
        // identity.
        return MakeNetworked(name, {NetworkLobbyPlayer::ManagedClass()}).Get<NetworkLobbyPlayer>(0);
    }
};

TEST_F(NetworkSessionStoredTest, ACopyOfTheLobbyManagerKeepsItsScenesPrefabsLimitsAndSlots)
{
    NetworkLobbyPlayer& lobbyPrefab = LobbyPlayer("LobbyPlayerPrefab");
    NetworkLobbyPlayer& seated = LobbyPlayer("Seated");
    const GameObjectRef gamePrefab = MakeNetworked("GamePlayerPrefab", {m_Classes.a}).gameObject;
    auto& lobby = Make<NetworkLobbyManager>([&](NetworkLobbyManager& l) {
        l.set_lobbyScene("NetLobby");
        l.set_playScene("NetPlay");
        l.onlineScene = "NetLobby";
        l.maxPlayers = 3;
        l.maxPlayersPerConnection = 2;
        l.minPlayers = 2;
        l.showLobbyGUI = false;
        l.networkPort = 7788;
        l.lobbyPlayerPrefab = ObjectRef<NetworkLobbyPlayer>(&lobbyPrefab);
        l.gamePlayerPrefab = gamePrefab;
        // One slot for each of the three players allowed, with only the middle one filled: the
        // copy has to keep the position and the empty places, not just the list of seated players.
        l.lobbySlots.resize(3);
        l.lobbySlots[1] = ObjectRef<NetworkLobbyPlayer>(&seated);
    });
    CapturedLog log;
    NetworkLobbyManager& made = CopyOf(lobby);
    EXPECT_EQ(made.get_lobbyScene(), "NetLobby");
    EXPECT_EQ(made.get_playScene(), "NetPlay");
    // The callback never assigns offlineScene. The lobby scene's name is expected in it all the
    // same, so it has to follow from setting the lobby scene.
    EXPECT_EQ(made.offlineScene, "NetLobby");
    EXPECT_EQ(made.onlineScene, "NetLobby");
    EXPECT_EQ(made.maxPlayers, 3);
    EXPECT_EQ(made.maxPlayersPerConnection, 2);
    EXPECT_EQ(made.minPlayers, 2);
    EXPECT_FALSE(made.showLobbyGUI);
    EXPECT_EQ(made.networkPort, 7788);
    // The prefab and the seated player lie outside the copied object, so the copy must refer to
    // the very same ones and not to clones of them.
    EXPECT_EQ(made.lobbyPlayerPrefab.GetWrapper(), &lobbyPrefab);
    EXPECT_TRUE(made.gamePlayerPrefab == gamePrefab);
    ASSERT_EQ(made.lobbySlots.size(), 3u);
    EXPECT_FALSE(made.lobbySlots[0]);
    EXPECT_EQ(made.lobbySlots[1].GetWrapper(), &seated);
    EXPECT_FALSE(made.lobbySlots[2]);
    // Values within their limits must come through without the warning.
    EXPECT_FALSE(log.Contains("out of range")) << log.Text();
}

TEST_F(NetworkSessionStoredTest, StoredLobbyLimitsNoSettingCouldHoldTakeTheirDefaultsWithAWarning)
{
    auto& lobby = Make<NetworkLobbyManager>([](NetworkLobbyManager&) {});
    // As a stored scene could say them: past the manager's own settings check.
    lobby.maxPlayers = 0;
    lobby.maxPlayersPerConnection = -1;
    lobby.minPlayers = -3;
    // More slots than the limit: the copy is expected with exactly kMaxSlots, so a list that is
    // too long is cut and not emptied.
    lobby.lobbySlots.resize(300);
    CapturedLog log;
    NetworkLobbyManager& made = CopyOf(lobby);
    // The settings check alone would have made a lobby of one.
    EXPECT_EQ(made.maxPlayers, 4);
    // Each limit falls back to its own default and not to the nearest allowed value: 0 players
    // becomes 4, -1 per connection becomes 1, and a minimum of -3 becomes 0.
    EXPECT_EQ(made.maxPlayersPerConnection, 1);
    EXPECT_EQ(made.minPlayers, 0);
    EXPECT_EQ(made.lobbySlots.size(), size_t(NetworkLobbyManager::kMaxSlots));
    EXPECT_TRUE(log.Contains("Stored values out of range were replaced")) << log.Text();
}

TEST_F(NetworkSessionStoredTest, ACopyOfALobbyPlayerKeepsItsPanelSetting)
{
    NetworkLobbyPlayer& player = LobbyPlayer("LobbyPlayer");
    player.showLobbyGUI = false;
    // CopyOf needs only a component with a game object, so it also serves players that Make did
    // not build.
    EXPECT_FALSE(CopyOf(player).showLobbyGUI);
}

TEST_F(NetworkSessionStoredTest, ACopyOfDiscoveryKeepsItsSettingsAndItsEncodedData)
{
    auto& discovery = Make<NetworkDiscovery>([](NetworkDiscovery& d) {
        d.useNetworkManager = false;
        d.set_broadcastData("lobby:A");
        // The numbers all differ from one another, so two settings swapped on the way to the copy
        // would be noticed.
        d.broadcastPort = 47800;
        d.broadcastKey = 99;
        d.broadcastVersion = 3;
        d.broadcastSubVersion = 4;
        d.broadcastInterval = 250;
        d.showGUI = false;
        d.offsetX = 12;
        d.offsetY = 34;
    });
    CapturedLog log;
    NetworkDiscovery& made = CopyOf(discovery);
    EXPECT_EQ(made.get_broadcastData(), "lobby:A");
    // The encoded bytes are compared with a fresh encoding of the same text. A copy that kept the
    // string but lost its bytes would fail here.
    EXPECT_EQ(made.get_broadcastBytes(), NetworkDiscovery::StringToBytes("lobby:A"));
    EXPECT_FALSE(made.useNetworkManager);
    EXPECT_EQ(made.broadcastPort, 47800);
    EXPECT_EQ(made.broadcastKey, 99);
    EXPECT_EQ(made.broadcastVersion, 3);
    EXPECT_EQ(made.broadcastSubVersion, 4);
    EXPECT_EQ(made.broadcastInterval, 250);
    EXPECT_FALSE(made.showGUI);
    EXPECT_EQ(made.offsetX, 12);
    EXPECT_EQ(made.offsetY, 34);
    EXPECT_FALSE(log.Contains("out of range")) << log.Text();
}

TEST_F(NetworkSessionStoredTest, AStoredDiscoveryPortOrIntervalNoSettingCouldHoldTakesItsDefault)
{
    struct Case
    {
        int port, interval, wantPort, wantInterval;
        bool warned;
    };
    // Ports hold from 1 to 65535, so 0 and 65536 take the default while both ends pass. Intervals
    // must be above zero: 1 is kept, 0 and -5 become 1000. Each refused row has just one bad
    // value, which shows that the good one beside it is not replaced too: port 1 with interval 0
    // gives 1 and 1000.
    const Case cases[] = {
        {0, 1000, NetworkDiscovery::kDefaultBroadcastPort, 1000, true},
        {65536, 1000, NetworkDiscovery::kDefaultBroadcastPort, 1000, true},
        {65535, 1, 65535, 1, false},
        {1, 0, 1, 1000, true},
        {1, -5, 1, 1000, true},
    };
    for (const Case& c : cases)
    {
        auto& discovery = Make<NetworkDiscovery>([&](NetworkDiscovery& d) {
            d.broadcastPort = c.port;
            d.broadcastInterval = c.interval;
        });
        // A new log for each case, so a warning from an earlier row cannot satisfy a later one.
        CapturedLog log;
        NetworkDiscovery& made = CopyOf(discovery);
        EXPECT_EQ(made.broadcastPort, c.wantPort) << c.port;
        EXPECT_EQ(made.broadcastInterval, c.wantInterval) << c.interval;
        // Checked in both directions: the row with 65535 and 1 must stay silent.
        EXPECT_EQ(log.Contains("Stored values out of range"), c.warned) << c.port << " " << c.interval;
    }
}

TEST_F(NetworkSessionStoredTest, ACopyOfTheMigrationManagerKeepsItsSettingsButNotTheSession)
{
    auto& migration = Make<NetworkMigrationManager>([](NetworkMigrationManager& m) {
        m.hostMigration = false;
        m.showGUI = false;
        m.offsetX = 40;
        m.offsetY = 50;
        // Unlike the four settings above it, this address belongs to the session under way and is
        // expected not to reach the copy.
        m.newHostAddress = "10.0.0.9";
    });
    NetworkMigrationManager& made = CopyOf(migration);
    EXPECT_FALSE(made.hostMigration);
    EXPECT_FALSE(made.showGUI);
    EXPECT_EQ(made.offsetX, 40);
    EXPECT_EQ(made.offsetY, 50);
    EXPECT_EQ(made.newHostAddress, "");
}
} // namespace
} // namespace NetworkSessionStoredTests

// The network manager over the fake transport: its defaults and clamps, the single instance,
// the start and stop sequences with the callback order a recording subclass sees, scene changes
// with a scene loader the test finishes, start positions and player creation for add-player
// requests, hostile ones included.
#include "Runtime/Networking/QosType.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkStartPosition.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include <memory>
#include <string>
#include <vector>

namespace NetworkManagerTests
{
namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::LogFilter;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkCRC;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkSceneAccess;
using OrvaneEngine::Networking::NetworkSceneLoad;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkStartPosition;
using OrvaneEngine::Networking::NetworkWriter;
using OrvaneEngine::Networking::PlayerController;
using OrvaneEngine::Networking::PlayerSpawnMethod;
using OrvaneEngine::Networking::NetworkSystem::AddPlayerMessage;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

// Records every callback it is given, then runs the default.
class RecordingManager : public NetworkManager
{
public:
    // Callback names in the order the manager made the calls. Tests compare the whole list, so an
    // extra, absent or reordered callback fails, and they clear it between phases to look at one
    // start or stop on its own.
    std::vector<std::string> calls;
    // One entry for each call of the three-argument add-player callback, holding the first 32-bit
    // value found in the extra bytes.
    std::vector<int> extraBytesRead;
    // The start and stop overrides below only record and do not call the base. The sequences the
    // tests check therefore come from the manager's own start and stop code, not from what a
    // default callback would do.
    void OnStartHost() override { calls.push_back("OnStartHost"); }
    void OnStartServer() override { calls.push_back("OnStartServer"); }
    void OnStartClient(NetworkClient&) override { calls.push_back("OnStartClient"); }
    void OnStopHost() override { calls.push_back("OnStopHost"); }
    void OnStopServer() override { calls.push_back("OnStopServer"); }
    void OnStopClient() override { calls.push_back("OnStopClient"); }
    // The base runs after the name is stored, so anything it triggers is listed behind this entry.
    void OnServerConnect(NetworkConnection& conn) override
    {
        calls.push_back("OnServerConnect");
        NetworkManager::OnServerConnect(conn);
    }
    // The scene name is part of the entry, so one comparison checks both that the callback ran and
    // which scene it was given.
    void OnServerSceneChanged(const std::string& name) override { calls.push_back("OnServerSceneChanged " + name); }
    void OnServerAddPlayer(NetworkConnection& conn, int16_t id, NetworkReader& extra) override
    {
        calls.push_back("OnServerAddPlayer3");
        // The read moves the shared reader on by four bytes before the base sees it. A test that
        // sends extra bytes therefore has to send at least four.
        extraBytesRead.push_back(extra.ReadInt32());
        NetworkManager::OnServerAddPlayer(conn, id, extra);
    }
    // The entry names end in 2 and 3 to tell the two overloads apart. The tests expect a request
    // without extra bytes to land here and one with them to land in the other form.
    void OnServerAddPlayer(NetworkConnection& conn, int16_t id) override
    {
        calls.push_back("OnServerAddPlayer2");
        NetworkManager::OnServerAddPlayer(conn, id);
    }
    // A game that tries again at once when the server drops it.
    bool reconnectOnDisconnect = false;
    void OnClientDisconnect(NetworkConnection& conn) override
    {
        // The default has to run first because it stops the current client. The restart below then
        // begins from a stopped manager, while the old client is still inside the update that
        // delivered the disconnect.
        NetworkManager::OnClientDisconnect(conn);
        if (reconnectOnDisconnect)
            StartClient();
    }
};

// A scene load that is done when the test says so.
struct SceneLoads
{
    // Every load reads the one done flag and bumps the one counter of its owner, so the test
    // steers whichever load is current without holding a pointer to it. The owner must outlive
    // each load.
    struct Load final : NetworkSceneLoad
    {
        explicit Load(SceneLoads& owner) : loads(owner) {}
        bool IsDone() const override { return loads.done; }
        void AllowSceneActivation() override { ++loads.activated; }
        SceneLoads& loads;
    };
    // What the manager is told is the scene now loaded. Finishing a load does not change it: after
    // NetArena has loaded it still says NetOffline, unless a test writes to it.
    std::string loaded = "NetOffline";
    // Names of the accepted loads in order. A refused name is not added, so an empty list proves
    // that nothing was loaded.
    std::vector<std::string> started;
    // Set by the test once a load is running and read at the next UpdateScene.
    bool done = false;
    int activated = 0;
    // Both callbacks capture this object's address, so it must stay in place and alive for as long
    // as the manager may call them. The fixture keeps it as a member for that reason.
    NetworkSceneAccess Access()
    {
        NetworkSceneAccess access;
        access.loadedSceneName = [this] { return loaded; };
        access.load = [this](const std::string& name) -> std::unique_ptr<NetworkSceneLoad>
        {
            // A null load is how the access reports a scene that is not in the build. Returning
            // here first leaves the started list and the done flag as they were.
            if (name == "NotInBuild")
                return nullptr;
            started.push_back(name);
            // Each new load starts unfinished even if the one before it was completed. A test must
            // therefore set done after the call that starts the load; setting it earlier is undone
            // here.
            done = false;
            return std::make_unique<Load>(*this);
        };
        return access;
    }
};

// Fixture for all tests below. It adds a managed class for the recording subclass, a scene loader
// under the test's control, and helpers for managers, start positions and message bodies.
class NetworkManagerTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the class built next needs the test image.
        NetworkObjectsTest::SetUp();
        // The parent class makes the recording manager a NetworkManager to the managed side, so a
        // lookup by the base type finds it. The C++ type ties the class to the subclass whose
        // overrides do the recording.
        m_Recording = ManagedClassBuilder(m_TestImage, "Tests", "RecordingManager")
                          .Parent(NetworkManager::ManagedClass())
                          .CppType<RecordingManager>();
        // Installed before any manager exists, so that a scene change in a test goes to the fake
        // loader from the first start on.
        NetworkManager::SetSceneAccessForTests(loads.Access());
    }
    void TearDown() override
    {
        // The singleton, the start positions, the clients and the server are static state that
        // would leak into the next test. The manager goes first because it refers to the clients
        // and the server, and the base goes last because the others may still refer to its
        // objects.
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        NetworkObjectsTest::TearDown();
    }
    // A manager on its own game object; prepare runs before Awake.
    RecordingManager& MakeManager(const char* name, const std::function<void(RecordingManager&)>& prepare = {})
    {
        // Each manager gets a game object of its own, because a surplus manager destroys the whole
        // object it sits on.
        Orvane::GameObject& go = MakeObject(name);
        return Script<RecordingManager>(Attach(go, m_Recording, true, 0,
                                               [&](MonoBehaviour& behaviour)
                                               {
                                                   // Settings made here are in place when Awake clamps
                                                   // and checks them. Settings made on the returned
                                                   // reference come after that and are not clamped by
                                                   // Awake.
                                                   if (prepare)
                                                       prepare(Script<RecordingManager>(behaviour));
                                               }));
    }
    // An ordinary networked object in the scene serves as the prefab. Each call makes a new one,
    // so two calls give two objects that do not compare equal.
    GameObjectRef PlayerPrefab() { return MakeNetworked("PlayerPrefab", {m_Classes.a}).gameObject; }
    // Returns the transform, which is what the manager lists as a start position. The differing x
    // values let a test tell from a player's position where it was placed.
    ObjectRef<> StartAt(const char* name, float x)
    {
        GameObjectRef go = MakePlainObject(name);
        TransformRef transform(go.get_transform());
        transform.set_position(OrvaneEngine::Vector3(x, 0.0f, 0.0f));
        return go.get_transform();
    }
    // Builds the body of an add-player request the way a client would send it. Ids are not checked
    // here, so hostile values reach the server's handler unchanged.
    static NetworkWriter AddPlayerBody(int16_t id, const std::vector<uint8_t>& extra)
    {
        AddPlayerMessage msg;
        msg.playerControllerId = id;
        // With no extra bytes the message's buffer and size are left untouched, which gives the
        // plain request that leads to the two-argument callback.
        if (!extra.empty())
        {
            msg.extraMessageBytes = std::make_shared<std::vector<uint8_t>>(extra);
            msg.extraMessageSize = static_cast<int32_t>(extra.size());
        }
        NetworkWriter writer;
        msg.Serialize(writer);
        return writer;
    }
    // Counts valid entries instead of taking the list's size, so an empty slot left in the list
    // does not count as a player.
    static int PlayersOf(const NetworkConnection& conn)
    {
        int count = 0;
        for (const PlayerController& player : conn.get_playerControllers())
            if (player.IsValid())
                ++count;
        return count;
    }

    // The fake answers the client's connect attempt with its connect event.
    bool HasConnectState(RecordingManager& manager)
    {
        (*m_Fake)->PushKind(manager.client->get_hostId(), 1, manager.client->get_transportConnectionId());
        // The pushed event takes effect only when the clients are updated, so the state is asked
        // for afterwards. The helper changes state: it needs a started client and feeds one more
        // connect event at each call.
        NetworkClient::UpdateClients();
        return manager.IsClientConnected();
    }

    MonoClass* m_Recording = nullptr;
    SceneLoads loads;
};

TEST_F(NetworkManagerTest, AFreshManagerHasTheDocumentedDefaultsAndIgnoresSendPeerInfo)
{
    // No prepare function is given, so the values below are the constructor's after they have
    // passed through Awake unchanged.
    RecordingManager& manager = MakeManager("Manager");
    EXPECT_EQ(manager.networkPort, 7777);
    EXPECT_EQ(manager.maxConnections, 4);
    EXPECT_FLOAT_EQ(manager.maxDelay, 0.01f);
    EXPECT_EQ(manager.get_logLevel(), 2);
    EXPECT_EQ(manager.matchPort, 443);
    EXPECT_EQ(manager.matchSize, 4u);
    EXPECT_EQ(manager.simulatedLatency, 1);
    EXPECT_EQ(manager.networkAddress, "localhost");
    EXPECT_EQ(manager.matchName, "default");
    EXPECT_TRUE(manager.autoCreatePlayer);
    EXPECT_TRUE(manager.runInBackground);
    EXPECT_TRUE(manager.scriptCRCCheck);
    EXPECT_TRUE(manager.dontDestroyOnLoad);
    EXPECT_EQ(manager.playerSpawnMethod, PlayerSpawnMethod::Random);
    // The setter accepts the call but the getter goes on answering false.
    manager.set_sendPeerInfo(true);
    EXPECT_FALSE(manager.get_sendPeerInfo());
    EXPECT_EQ(NetworkManager::get_singleton(), &manager);
    // The level is not private to the manager: setting it also changes the level of the global log
    // filter.
    manager.set_logLevel(4);
    EXPECT_EQ(LogFilter::get_currentLogLevel(), 4);
}

// Checks both ends of three ranges and a value inside each. Latency goes to 1 to 500, packet loss
// to 0 to 99 and the connection count to 1 to 32000.
TEST_F(NetworkManagerTest, AwakeClampsTheSettings)
{
    struct Case
    {
        int latency;
        float loss;
        int connections;
        int wantLatency;
        float wantLoss;
        int wantConnections;
    };
    // The first row lies below every range, the second above every range and the third inside,
    // where nothing may change. For example, a latency of 600 becomes 500, while 250 stays 250.
    const Case cases[] = {
        {0, -5.0f, 0, 1, 0.0f, 1},
        {600, 150.0f, 40000, 500, 99.0f, 32000},
        {250, 12.5f, 64, 250, 12.5f, 64},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "Manager" + std::to_string(n++);
        RecordingManager& manager = MakeManager(name.c_str(),
                                                [&](RecordingManager& m)
                                                {
                                                    // With the default of true, the second and third
                                                    // manager would count as surplus beside the first
                                                    // and be destroyed. With false each one takes over
                                                    // as the singleton.
                                                    m.dontDestroyOnLoad = false;
                                                    m.simulatedLatency = c.latency;
                                                    m.packetLossPercentage = c.loss;
                                                    m.maxConnections = c.connections;
                                                });
        // The value streamed after each check is the input, which tells the failing row.
        EXPECT_EQ(manager.simulatedLatency, c.wantLatency) << c.latency;
        EXPECT_FLOAT_EQ(manager.packetLossPercentage, c.wantLoss) << c.loss;
        EXPECT_EQ(manager.maxConnections, c.wantConnections) << c.connections;
    }
}

TEST_F(NetworkManagerTest, APlayerPrefabWithoutIdentityIsClearedWithAnError)
{
    GameObjectRef plain = MakePlainObject("NoIdentity");
    // Opened before the manager is made, because the error is logged while it wakes.
    CapturedLog log;
    RecordingManager& manager = MakeManager("Manager", [&](RecordingManager& m) { m.playerPrefab = plain; });
    EXPECT_FALSE(manager.playerPrefab);
    EXPECT_TRUE(log.Contains("no NetworkIdentity"));
}

// Instantiate carries a component over through its stored fields, so a setting that is not written
// to them or not read back shows up here as its default.
TEST_F(NetworkManagerTest, ACopyOfTheManagerKeepsItsStoredSettings)
{
    // Two separate objects, so that a mix-up between the player prefab and the spawn list would
    // fail the comparisons.
    GameObjectRef player = PlayerPrefab();
    GameObjectRef extra = PlayerPrefab();
    RecordingManager& manager = MakeManager("Manager",
                                            [&](RecordingManager& m)
                                            {
                                                // The copy is a second manager. Had it kept the
                                                // default of true, it would destroy its own game
                                                // object as surplus.
                                                m.dontDestroyOnLoad = false;
                                                // Each setting differs from the default where the
                                                // fresh-manager test states one, so a lost value
                                                // cannot pass by luck.
                                                m.networkPort = 9001;
                                                m.networkAddress = "10.0.0.5";
                                                m.serverBindAddress = "127.0.0.1";
                                                m.onlineScene = "NetArena";
                                                m.offlineScene = "NetOffline";
                                                m.matchHost = "match.example";
                                                m.matchName = "Arena";
                                                m.playerPrefab = player;
                                                m.get_spawnPrefabs().push_back(extra);
                                                m.playerSpawnMethod = PlayerSpawnMethod::RoundRobin;
                                                m.set_logLevel(LogFilter::Error);
                                                m.maxDelay = 0.05f;
                                                m.simulatedLatency = 40;
                                            });
    const GameObjectRef copy(
        OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::ComponentRef(&manager).get_gameObject()).GetWrapper());
    // The lookup uses the base type although the component is the recording subclass, which works
    // because its managed class names NetworkManager as its parent.
    auto* made = static_cast<NetworkManager*>(copy.GetComponent<NetworkManager>().GetWrapper());
    ASSERT_NE(made, nullptr);
    // Makes sure the lookup gave the new component. Comparing the source with itself would pass
    // every check below.
    ASSERT_NE(made, &manager);
    EXPECT_EQ(made->networkPort, 9001);
    EXPECT_EQ(made->networkAddress, "10.0.0.5");
    EXPECT_EQ(made->serverBindAddress, "127.0.0.1");
    EXPECT_EQ(made->onlineScene, "NetArena");
    EXPECT_EQ(made->offlineScene, "NetOffline");
    EXPECT_EQ(made->matchHost, "match.example");
    EXPECT_EQ(made->matchName, "Arena");
    // Prefab references must name the same objects as before; the copy may not bring clones of
    // them.
    EXPECT_TRUE(made->playerPrefab == player);
    ASSERT_EQ(made->get_spawnPrefabs().size(), 1u);
    EXPECT_TRUE(made->get_spawnPrefabs()[0] == extra);
    EXPECT_EQ(made->playerSpawnMethod, PlayerSpawnMethod::RoundRobin);
    EXPECT_EQ(made->get_logLevel(), LogFilter::Error);
    EXPECT_FLOAT_EQ(made->maxDelay, 0.05f);
    EXPECT_EQ(made->simulatedLatency, 40);
    EXPECT_FALSE(made->dontDestroyOnLoad);
}

// The channel list and the custom configuration decide what a started manager's connections
// deliver: a copy that lost them would give every client an unreliable channel 1.
TEST_F(NetworkManagerTest, ACopyOfTheManagerKeepsItsChannelsAndTheirConfiguration)
{
    using Zarnet::QosType;
    struct Case
    {
        std::vector<int> channels;
        std::vector<int> want;
        bool warns;
    };
    // A list of 300 is longer than the limit. The last case expects it to be cut to kMaxChannels
    // entries, with a warning.
    std::vector<int> many(300, Zarnet::kQosReliableSequenced);
    // Covers a list of valid kinds, an empty one, one with an unknown kind in the middle and one
    // that is too long. Only the last two change something, so only they warn.
    const Case cases[] = {
        {{Zarnet::kQosReliableSequenced, Zarnet::kQosReliable, Zarnet::kQosAllCostDelivery},
         {Zarnet::kQosReliableSequenced, Zarnet::kQosReliable, Zarnet::kQosAllCostDelivery},
         false},
        {{}, {}, false},
        // A kind no configuration knows keeps its place as a reliable channel.
        {{Zarnet::kQosUnreliable, Zarnet::kQosTypeCount, Zarnet::kQosStateUpdate},
         {Zarnet::kQosUnreliable, Zarnet::kQosReliable, Zarnet::kQosStateUpdate},
         true},
        {many, std::vector<int>(Zarnet::kMaxChannels, Zarnet::kQosReliableSequenced), true},
    };
    for (const Case& c : cases)
    {
        RecordingManager& manager = MakeManager("Manager",
                                                [&](RecordingManager& m)
                                                {
                                                    m.dontDestroyOnLoad = false;
                                                    m.customConfig = true;
                                                    // Above 2147483647, the largest signed 32-bit value,
                                                    // so it shows that the unsigned size survives a trip
                                                    // through storage.
                                                    m.matchSize = 3000000000u;
                                                    for (int kind : c.channels)
                                                        m.get_channels().push_back(static_cast<QosType>(kind));
                                                });
        // Opened after the source manager is made, so the warnings it sees come from making the
        // copy.
        CapturedLog log;
        const GameObjectRef copy(
            OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::ComponentRef(&manager).get_gameObject())
                .GetWrapper());
        auto* made = static_cast<NetworkManager*>(copy.GetComponent<NetworkManager>().GetWrapper());
        ASSERT_NE(made, nullptr);
        std::vector<int> got;
        // The kinds are turned into plain integers to compare with the expected list and to print
        // readably on failure.
        for (QosType kind : made->get_channels())
            got.push_back(kind);
        EXPECT_EQ(got, c.want) << c.channels.size();
        EXPECT_TRUE(made->customConfig);
        EXPECT_TRUE(made->HasConnectionConfig()) << "the start applies the channels only to a configuration";
        EXPECT_EQ(made->matchSize, 3000000000u);
        // Compares two booleans, so an unwanted warning fails as well as an absent one.
        EXPECT_EQ(log.Contains("Stored values out of range"), c.warns) << c.channels.size();
    }
}

TEST_F(NetworkManagerTest, StoredSettingsOutOfRangeTakeTheirDefaultsWithAWarning)
{
    RecordingManager& manager = MakeManager("Manager",
                                            [&](RecordingManager& m)
                                            {
                                                m.dontDestroyOnLoad = false;
                                                // The cast lets the enum hold a value that names no
                                                // spawn method, as a damaged or foreign stored value
                                                // could.
                                                m.playerSpawnMethod = static_cast<PlayerSpawnMethod>(7);
                                                m.set_logLevel(9);
                                                // Every ordered comparison with a NaN is false, so a
                                                // plain test for too small or too large lets it
                                                // through. This case makes sure it is caught all the
                                                // same.
                                                m.maxDelay = std::numeric_limits<float>::quiet_NaN();
                                                m.get_globalConfig().ReactorModelValue =
                                                    static_cast<OrvaneEngine::Networking::ReactorModel>(7);
                                            });
    // The bad values are already in the source manager. What is checked is how they are read into
    // the copy.
    CapturedLog log;
    const GameObjectRef copy(
        OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::ComponentRef(&manager).get_gameObject()).GetWrapper());
    auto* made = static_cast<NetworkManager*>(copy.GetComponent<NetworkManager>().GetWrapper());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->playerSpawnMethod, PlayerSpawnMethod::Random);
    EXPECT_EQ(made->get_logLevel(), LogFilter::Info);
    // A NaN has no nearest valid delay, so the default takes its place.
    EXPECT_FLOAT_EQ(made->maxDelay, NetworkManager::kDefaultMaxDelay);
    EXPECT_EQ(made->get_globalConfig().ReactorModelValue, OrvaneEngine::Networking::ReactorModel::SelectReactor);
    EXPECT_FALSE(log.Text().empty());
}

// Values a scene may hold that the configurations refuse (their setters raise): each takes the
// nearest one they accept, with the stored-values warning. The stored record is written where the
// serializer writes it, found through the registered fields.
TEST_F(NetworkManagerTest, StoredConfigurationValuesTheConfigurationsRefuseAreReplacedWithAWarning)
{
    // One value to damage: the manager's field that holds the record, the field inside it, the raw
    // value and the number of bytes to write.
    struct Case
    {
        const char* record;
        const char* field;
        uint32_t stored;
        size_t size;
    };
    // The first two rows store a zero timeout, which is refused in favour of 1. The third stores
    // true for a flag that is expected to come back false.
    const Case cases[] = {
        {"m_ConnectionConfig", "m_MinUpdateTimeout", 0, sizeof(uint32_t)},
        {"m_GlobalConfig", "m_ThreadAwakeTimeout", 0, sizeof(uint32_t)},
        {"m_ConnectionConfig", "m_UsePlatformSpecificProtocols", 1, sizeof(bool)},
    };
    for (const Case& c : cases)
    {
        RecordingManager& manager = MakeManager("Manager", [](RecordingManager& m) { m.dontDestroyOnLoad = false; });
        // Fills the stored records from the live settings first, so that the one field overwritten
        // below is the only bad value. Called after the overwrite, it would wipe out the damage.
        manager.OnBeforeSerialize();
        MonoClass* managerClass = NetworkManager::ManagedClass();
        MonoClassField* record = mono_class_get_field_from_name(managerClass, c.record);
        ASSERT_NE(record, nullptr) << c.field;
        // The class name is the field name without its first two characters: m_ConnectionConfig
        // gives ConnectionConfig. It is looked up in the image that holds the manager's class.
        MonoClass* recordClass =
            mono_class_from_name(mono_class_get_image(managerClass), "OrvaneEngine.Networking", c.record + 2);
        ASSERT_NE(recordClass, nullptr) << c.field;
        MonoClassField* field = mono_class_get_field_from_name(recordClass, c.field);
        ASSERT_NE(field, nullptr) << c.field;
        // A bool takes one byte. Copying one byte out of the 32-bit value would depend on the
        // machine's byte order, so a separate byte holds the 1.
        const uint8_t one = 1;
        // The target is the start of the manager object plus the record's offset in the manager
        // plus the field's offset in the record. This relies on the record being stored inline and
        // not behind a reference.
        std::memcpy(reinterpret_cast<char*>(static_cast<MonoObject*>(&manager)) + mono_field_get_offset(record) +
                        mono_field_get_offset(field),
                    c.size == sizeof(bool) ? static_cast<const void*>(&one) : static_cast<const void*>(&c.stored),
                    c.size);
        CapturedLog log;
        // Reads the damaged record back into the same manager, which is the step that must replace
        // the value and warn.
        manager.OnAfterDeserialize();
        EXPECT_TRUE(log.Contains("Stored values out of range")) << c.field << ": " << log.Text();
        // Index 2 is the first letter after the prefix, C for the connection record and G for the
        // global one. Only the first row has both a stored 0 and a C, so it expects the
        // replacement 1. The other two leave this timeout alone and expect its default of 10.
        EXPECT_EQ(manager.get_connectionConfig().get_MinUpdateTimeout(), c.stored == 0 && c.record[2] == 'C' ? 1u : 10u)
            << c.field;
        // Holds for every row: the damaged zero is raised to 1, and 1 is also the value an
        // untouched configuration has.
        EXPECT_EQ(manager.get_globalConfig().get_ThreadAwakeTimeout(), 1u) << c.field;
        EXPECT_FALSE(manager.get_connectionConfig().get_UsePlatformSpecificProtocols()) << c.field;
    }
}

// Both configurations are stored settings: a copy, or a manager loaded from a scene, starts its
// transport and its connections with what it was given, and one that never read either has both
// at their defaults.
TEST_F(NetworkManagerTest, ACopyOfTheManagerKeepsBothConfigurations)
{
    using OrvaneEngine::Networking::ConnectionConfig;
    using OrvaneEngine::Networking::GlobalConfig;
    using OrvaneEngine::Networking::ReactorModel;
    // The numbers in this configuration are all different, so two fields swapped on the way
    // through storage would fail as surely as a lost one.
    ConnectionConfig given;
    given.PacketSize = 1200;
    given.FragmentSize = 400;
    given.ResendTimeout = 900;
    given.DisconnectTimeout = 7000;
    given.ConnectTimeout = 3000;
    // Set through a method because the configuration refuses some values, zero among them. The
    // plain fields beside it are assigned directly.
    given.set_MinUpdateTimeout(25);
    given.PingTimeout = 250;
    given.ReducedPingTimeout = 50;
    given.AllCostTimeout = 30;
    given.NetworkDropThreshold = 40;
    given.OverflowDropThreshold = 60;
    given.MaxConnectionAttempt = 3;
    given.AckDelay = 12;
    given.MaxCombinedReliableMessageSize = 80;
    given.MaxCombinedReliableMessageCount = 7;
    given.MaxSentMessageQueueSize = 512;
    given.IsAcksLong = true;
    GlobalConfig givenGlobal;
    givenGlobal.set_ThreadAwakeTimeout(4);
    givenGlobal.ReactorModelValue = ReactorModel::FixRateReactor;
    givenGlobal.ReactorMaximumReceivedMessages = 300;
    givenGlobal.ReactorMaximumSentMessages = 200;
    givenGlobal.MaxPacketSize = 1800;
    struct Case
    {
        const char* what;
        bool set;
        ConnectionConfig connection;
        GlobalConfig global;
    };
    // The second row compares the copy with default-constructed configurations, so a stored record
    // of zeros in their place would be noticed.
    const Case cases[] = {{"both set", true, given, givenGlobal}, {"neither read", false, {}, {}}};
    for (const Case& c : cases)
    {
        RecordingManager& manager = MakeManager("Manager",
                                                [&](RecordingManager& m)
                                                {
                                                    m.dontDestroyOnLoad = false;
                                                    // Leaves before either getter is called, so this
                                                    // manager is stored without its configurations
                                                    // having been read.
                                                    if (!c.set)
                                                        return;
                                                    m.get_connectionConfig() = c.connection;
                                                    m.get_globalConfig() = c.global;
                                                });
        CapturedLog log;
        const GameObjectRef copy(
            OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::ComponentRef(&manager).get_gameObject())
                .GetWrapper());
        auto* made = static_cast<NetworkManager*>(copy.GetComponent<NetworkManager>().GetWrapper());
        ASSERT_NE(made, nullptr) << c.what;
        // Asked before the getters below, so the answer tells what the copy was given and cannot
        // be affected by reading it.
        ASSERT_TRUE(made->HasConnectionConfig()) << c.what;
        ASSERT_TRUE(made->HasGlobalConfig()) << c.what;
        const ConnectionConfig& want = c.connection;
        const ConnectionConfig& got = made->get_connectionConfig();
        EXPECT_EQ(got.PacketSize, want.PacketSize) << c.what;
        EXPECT_EQ(got.FragmentSize, want.FragmentSize) << c.what;
        EXPECT_EQ(got.ResendTimeout, want.ResendTimeout) << c.what;
        EXPECT_EQ(got.DisconnectTimeout, want.DisconnectTimeout) << c.what;
        EXPECT_EQ(got.ConnectTimeout, want.ConnectTimeout) << c.what;
        EXPECT_EQ(got.get_MinUpdateTimeout(), want.get_MinUpdateTimeout()) << c.what;
        EXPECT_EQ(got.PingTimeout, want.PingTimeout) << c.what;
        EXPECT_EQ(got.ReducedPingTimeout, want.ReducedPingTimeout) << c.what;
        EXPECT_EQ(got.AllCostTimeout, want.AllCostTimeout) << c.what;
        EXPECT_EQ(got.NetworkDropThreshold, want.NetworkDropThreshold) << c.what;
        EXPECT_EQ(got.OverflowDropThreshold, want.OverflowDropThreshold) << c.what;
        EXPECT_EQ(got.MaxConnectionAttempt, want.MaxConnectionAttempt) << c.what;
        EXPECT_EQ(got.AckDelay, want.AckDelay) << c.what;
        EXPECT_EQ(got.MaxCombinedReliableMessageSize, want.MaxCombinedReliableMessageSize) << c.what;
        EXPECT_EQ(got.MaxCombinedReliableMessageCount, want.MaxCombinedReliableMessageCount) << c.what;
        EXPECT_EQ(got.MaxSentMessageQueueSize, want.MaxSentMessageQueueSize) << c.what;
        EXPECT_EQ(got.IsAcksLong, want.IsAcksLong) << c.what;
        EXPECT_FALSE(got.get_UsePlatformSpecificProtocols()) << c.what;
        const GlobalConfig& wantGlobal = c.global;
        const GlobalConfig& gotGlobal = made->get_globalConfig();
        EXPECT_EQ(gotGlobal.get_ThreadAwakeTimeout(), wantGlobal.get_ThreadAwakeTimeout()) << c.what;
        EXPECT_EQ(gotGlobal.ReactorModelValue, wantGlobal.ReactorModelValue) << c.what;
        EXPECT_EQ(gotGlobal.ReactorMaximumReceivedMessages, wantGlobal.ReactorMaximumReceivedMessages) << c.what;
        EXPECT_EQ(gotGlobal.ReactorMaximumSentMessages, wantGlobal.ReactorMaximumSentMessages) << c.what;
        EXPECT_EQ(gotGlobal.MaxPacketSize, wantGlobal.MaxPacketSize) << c.what;
        // The chosen values are all acceptable, so neither they nor the defaults may be reported
        // as replaced.
        EXPECT_FALSE(log.Contains("Stored values out of range")) << c.what << ": " << log.Text();
    }
}

TEST_F(NetworkManagerTest, ASecondManagerIsDestroyedOnlyWhenItKeepsAcrossLoads)
{
    RecordingManager& first = MakeManager("First");
    // A precondition: without a first singleton the second manager would not be surplus.
    ASSERT_EQ(NetworkManager::get_singleton(), &first);
    MakeManager("Second");
    // Checked before the frame runs, which shows that the second manager does not hold the
    // singleton even while its object still exists.
    EXPECT_EQ(NetworkManager::get_singleton(), &first);
    // The destruction takes effect as the frame runs, so the object is looked for afterwards.
    Frame();
    EXPECT_FALSE(GameObjectRef::Find("Second")) << "the second manager destroys its own game object";

    // The first manager is still alive here. A manager that does not persist across loads takes
    // over from it instead of giving way.
    RecordingManager& third = MakeManager("Third", [](RecordingManager& m) { m.dontDestroyOnLoad = false; });
    EXPECT_EQ(NetworkManager::get_singleton(), &third) << "without dontDestroyOnLoad it replaces the singleton";
}

TEST_F(NetworkManagerTest, TheLastAddressIsCarriedOverToAManagerWithoutOne)
{
    MakeManager("First",
                [](RecordingManager& m)
                {
                    m.dontDestroyOnLoad = false;
                    m.networkAddress = "10.0.0.9";
                });
    RecordingManager& second = MakeManager("Second",
                                           [](RecordingManager& m)
                                           {
                                               m.dontDestroyOnLoad = false;
                                               // A new manager starts with localhost, which would
                                               // count as an address of its own. It has to be
                                               // emptied for the carried-over one to be used.
                                               m.networkAddress.clear();
                                           });
    EXPECT_EQ(second.networkAddress, "10.0.0.9");
    // Stops the test before the next line reads an empty optional.
    ASSERT_TRUE(NetworkManager::get_savedAddress().has_value());
    EXPECT_EQ(*NetworkManager::get_savedAddress(), "10.0.0.9");
}

TEST_F(NetworkManagerTest, AFailedListenReportsFalseRegistersNothingAndStaysInactive)
{
    // The default is true, so turning the check off gives the failed start a visible trace: the
    // global flag must have become false.
    RecordingManager& manager = MakeManager("Manager", [](RecordingManager& m) { m.scriptCRCCheck = false; });
    (*m_Fake)->refuseHost = true;
    CapturedLog log;
    EXPECT_FALSE(manager.StartServer());
    // The callback runs before the listen attempt, so a subclass hears of a start that then fails.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"OnStartServer"}));
    EXPECT_FALSE(NetworkCRC::get_scriptCRCCheck()) << "the steps before listening stay done";
    EXPECT_FALSE(manager.networkActive);
    // A handler left behind by a failed start would answer messages for a server that is not
    // running. A successful start registers one, as the host test shows.
    EXPECT_EQ(NetworkServer::get_handlers().count(MsgType::AddPlayer), 0u);
    EXPECT_TRUE(log.Contains("listen failed"));
}

TEST_F(NetworkManagerTest, AClientWithoutAnAddressIsKeptUnconnected)
{
    RecordingManager& manager = MakeManager("Manager");
    // Emptied after Awake, where a saved address could still have been filled in.
    manager.networkAddress.clear();
    CapturedLog log;
    // The null result does not mean that nothing happened: the manager is active and holds a
    // client that is not connected, so it still has something to stop.
    EXPECT_EQ(manager.StartClient(), nullptr);
    EXPECT_TRUE(manager.networkActive);
    ASSERT_NE(manager.client, nullptr);
    EXPECT_FALSE(manager.IsClientConnected());
    EXPECT_TRUE(log.Contains("Network Address"));
    EXPECT_TRUE(manager.calls.empty()) << "OnStartClient runs only for a connecting client";
}

TEST_F(NetworkManagerTest, HostStartAndStopRunTheCallbacksInOrder)
{
    RecordingManager& manager = MakeManager("Manager");
    // The returned client and the manager's member are the same object. It belongs to the
    // networking side, and the test does not free it.
    NetworkClient* local = manager.StartHost();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(manager.client, local);
    EXPECT_TRUE(manager.networkActive);
    EXPECT_TRUE(NetworkServer::get_active());
    // The server's connect handler hears the host's local connection, then the host start names
    // its client's end.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"OnStartHost", "OnStartServer", "OnServerConnect",
                                                       "OnServerConnect", "OnStartClient"}));
    EXPECT_EQ(NetworkServer::get_handlers().count(MsgType::AddPlayer), 1u);

    // Drops the start entries so the next comparison shows the stop sequence alone.
    manager.calls.clear();
    manager.StopHost();
    // The host callback comes first, then the server part, then the client part.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"OnStopHost", "OnStopServer", "OnStopClient"}));
    EXPECT_FALSE(NetworkServer::get_active());
    EXPECT_FALSE(manager.networkActive);
    // The manager lets go of its client, so the pointer named local must not be used from here on.
    EXPECT_EQ(manager.client, nullptr);
}

TEST_F(NetworkManagerTest, StopHostOnAPureClientSkipsTheServerPart)
{
    RecordingManager& manager = MakeManager("Manager");
    ASSERT_NE(manager.StartClient(), nullptr);
    manager.calls.clear();
    manager.StopHost();
    // No server was started, so OnStopServer must be absent, although the call is the same one a
    // host makes.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"OnStopHost", "OnStopClient"}));
    EXPECT_EQ(manager.client, nullptr);
    // The client also has to leave the static list, or later updates would go on visiting it.
    EXPECT_TRUE(NetworkClient::get_allClients().empty());
}

TEST_F(NetworkManagerTest, TheLoadedOnlineSceneSpawnsAtOnceAnotherIsLoadedAndFinishedByTheFrame)
{
    // Online scene already loaded: nothing loads.
    RecordingManager& manager = MakeManager("Manager", [](RecordingManager& m) { m.onlineScene = "NetOffline"; });
    // The online scene equals the name the fake reports as loaded, which is why the start needs no
    // load.
    ASSERT_TRUE(manager.StartServer());
    EXPECT_TRUE(loads.started.empty());
    manager.StopServer();

    manager.onlineScene = "NetArena";
    manager.offlineScene.clear();
    // Removes the entries of the first start, so the final comparison covers the second one only.
    manager.calls.clear();
    ASSERT_TRUE(manager.StartServer());
    EXPECT_EQ(loads.started, (std::vector<std::string>{"NetArena"}));
    // The network scene name changes as soon as the load begins, not when it is finished.
    EXPECT_EQ(NetworkManager::get_networkSceneName(), "NetArena");
    NetworkManager::UpdateScene();
    EXPECT_EQ(loads.activated, 0) << "not done yet";
    // Set after the start, because beginning the load resets the flag.
    loads.done = true;
    NetworkManager::UpdateScene();
    EXPECT_EQ(loads.activated, 1);
    EXPECT_FALSE(NetworkManager::IsLoadingScene());
    // The scene callback comes from the update that finished the load. It is not part of the start
    // itself.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"OnStartServer", "OnServerSceneChanged NetArena"}));
}

TEST_F(NetworkManagerTest, ClientSceneChangesLoadOnlyWhenNeededAndRefuseUnknownScenes)
{
    RecordingManager& manager = MakeManager("Manager");
    manager.ClientChangeScene("NetArena", false);
    EXPECT_EQ(loads.started, (std::vector<std::string>{"NetArena"}));
    loads.done = true;
    // Completes the load, so that the next request does not arrive while one is still running.
    NetworkManager::UpdateScene();

    // The same scene without a forced reload finishes at once.
    manager.ClientChangeScene("NetArena", false);
    // No second load starts although the fake still reports NetOffline as loaded. The request is
    // compared with the network scene name.
    EXPECT_EQ(loads.started.size(), 1u);
    manager.ClientChangeScene("NetArena", true);
    EXPECT_EQ(loads.started.size(), 2u);

    CapturedLog log;
    manager.ClientChangeScene("NotInBuild", true);
    manager.ClientChangeScene("", true);
    // Both refused names leave the current scene name alone, even though a reload was forced.
    EXPECT_EQ(NetworkManager::get_networkSceneName(), "NetArena");
    EXPECT_TRUE(log.Contains("not a scene of the build"));
    EXPECT_TRUE(log.Contains("empty scene name"));
}

TEST_F(NetworkManagerTest, RoundRobinCyclesSkipsDestroyedPositionsAndIsResetByASceneChange)
{
    RecordingManager& manager = MakeManager("Manager");
    manager.playerSpawnMethod = PlayerSpawnMethod::RoundRobin;
    const ObjectRef<> a = StartAt("A", -2.0f);
    const ObjectRef<> b = StartAt("B", 0.0f);
    const ObjectRef<> c = StartAt("C", 2.0f);
    for (const ObjectRef<>& start : {a, b, c})
        NetworkManager::RegisterStartPosition(start);
    std::vector<ObjectRef<>> chosen;
    // Three positions and four picks: the index goes 0, 1, 2 and wraps to 0, so A comes round
    // again and the index is left at 1.
    for (int i = 0; i < 4; ++i)
        chosen.push_back(manager.GetStartPosition());
    EXPECT_EQ(chosen, (std::vector<ObjectRef<>>{a, b, c, a}));

    // B destroyed: the index (now 1) counts over A and C.
    ObjectRefBase::DestroyImmediate(GameObjectRef(TransformRef(b).get_gameObject()));
    // With B gone the list is A and C, and index 1 now means C. Counting over the old list would
    // have picked the destroyed B.
    EXPECT_EQ(manager.GetStartPosition(), c);
    // The destroyed position has been taken out of the list, not merely passed over.
    EXPECT_EQ(NetworkManager::get_startPositions().size(), 2u);

    manager.ServerChangeScene("NetArena");
    EXPECT_TRUE(NetworkManager::get_startPositions().empty());
    EXPECT_EQ(NetworkManager::get_startPositionIndex(), 0);
    // The scene change has already emptied the list, so this unregisters a position that is no
    // longer in it. The call has to cope with that.
    NetworkManager::UnRegisterStartPosition(a);
}

TEST_F(NetworkManagerTest, PlayersAreMadeAtTheirStartPositionOrAtTheOriginAndHostileIdsCloneNothing)
{
    RecordingManager& manager = MakeManager("Manager");
    manager.playerPrefab = PlayerPrefab();
    manager.playerSpawnMethod = PlayerSpawnMethod::RoundRobin;
    // Puts the server into its active state directly, without a listen or a start. The callback
    // list therefore holds only what the delivered messages cause.
    NetworkServer::SetActiveForTests(true);
    NetworkServer::SetConfigurationForTests(2, 1400);
    std::shared_ptr<NetworkConnection> alice = MakeConnection(1, true);
    NetworkServer::AddConnectionForTests(alice);

    // No start position: the origin.
    Deliver(alice, AddPlayerBody(0, {}), &NetworkManager::OnServerAddPlayerMessageInternal, manager);
    // Stops here if no player was made, since the lookups below need one.
    ASSERT_EQ(PlayersOf(*alice), 1);
    PlayerController first;
    ASSERT_TRUE(alice->GetPlayerController(0, first));
    EXPECT_FLOAT_EQ(TransformRef(first.gameObject.get_transform()).get_position().x, 0.0f);

    // Extra bytes reach the three-argument form, bounded to their length.
    NetworkManager::RegisterStartPosition(StartAt("Start", 2.0f));
    Deliver(alice, AddPlayerBody(1, {7, 0, 0, 0}), &NetworkManager::OnServerAddPlayerMessageInternal, manager);
    // The four bytes 7, 0, 0, 0 are read with the lowest byte first and give 7.
    EXPECT_EQ(manager.extraBytesRead, (std::vector<int>{7}));
    PlayerController second;
    ASSERT_TRUE(alice->GetPlayerController(1, second));
    EXPECT_FLOAT_EQ(TransformRef(second.gameObject.get_transform()).get_position().x, 2.0f);

    // An occupied slot and ids beyond the limits are refused before cloning.
    CapturedLog log;
    // Id 0 is taken by the first player, -1 is negative, and 33 and 32767 are too high, the last
    // being the largest value the type can hold.
    for (int16_t id : {int16_t(0), int16_t(-1), int16_t(33), int16_t(32767)})
        Deliver(alice, AddPlayerBody(id, {}), &NetworkManager::OnServerAddPlayerMessageInternal, manager);
    EXPECT_EQ(PlayersOf(*alice), 2);
    EXPECT_TRUE(log.Contains("already a player"));
    // Six requests give six entries, one each. The four refused ones still reach the callback, so
    // the refusal happens in the default behind it and an override sees the hostile ids too.
    EXPECT_EQ(manager.calls,
              (std::vector<std::string>{"OnServerAddPlayer2", "OnServerAddPlayer3", "OnServerAddPlayer2",
                                        "OnServerAddPlayer2", "OnServerAddPlayer2", "OnServerAddPlayer2"}));
}

TEST_F(NetworkManagerTest, RemovePlayerActsOnTheSendersOwnPlayerAndAnUnknownIdDoesNothing)
{
    RecordingManager& manager = MakeManager("Manager");
    manager.playerPrefab = PlayerPrefab();
    NetworkServer::SetActiveForTests(true);
    NetworkServer::SetConfigurationForTests(2, 1400);
    std::shared_ptr<NetworkConnection> alice = MakeConnection(1, true);
    std::shared_ptr<NetworkConnection> bob = MakeConnection(2, true);
    NetworkServer::AddConnectionForTests(alice);
    NetworkServer::AddConnectionForTests(bob);
    Deliver(alice, AddPlayerBody(0, {}), &NetworkManager::OnServerAddPlayerMessageInternal, manager);
    ASSERT_EQ(PlayersOf(*alice), 1);

    // The body holds the controller id and nothing about its owner. The server has to take the
    // owner from the connection the message came in on.
    NetworkWriter remove;
    remove.Write(int16_t(0));
    // The same bytes are sent first by bob, who has no player with id 0, and then by alice. Only
    // the sender differs between the two results.
    Deliver(bob, remove, &NetworkManager::OnServerRemovePlayerMessageInternal, manager);
    EXPECT_EQ(PlayersOf(*alice), 1) << "bob cannot remove alice's player";
    Deliver(alice, remove, &NetworkManager::OnServerRemovePlayerMessageInternal, manager);
    EXPECT_EQ(PlayersOf(*alice), 0);
    // The manager's total must agree with the per-connection count once the last player is gone.
    EXPECT_EQ(manager.get_numPlayers(), 0);
}
TEST_F(NetworkManagerTest, AJoiningClientBecomesReadyOnlyAfterTheOnlineSceneHasLoaded)
{
    RecordingManager& manager = MakeManager("Manager",
                                            [](RecordingManager& m)
                                            {
                                                m.onlineScene = "NetArena";
                                                // Keeps the manager from asking for a player once
                                                // the client is ready, so that readiness alone is
                                                // observed.
                                                m.autoCreatePlayer = false;
                                                m.networkAddress = "127.0.0.1";
                                            });
    ASSERT_NE(manager.StartClient(), nullptr);
    NetworkClient::UpdateClients();
    // Held as a shared pointer, so the connection can be compared by identity until the end of the
    // test.
    const std::shared_ptr<NetworkConnection> server = manager.client->get_connection();
    ASSERT_NE(server, nullptr);
    // Connected, in the offline scene: waits for the scene.
    Deliver(server, NetworkWriter(), &NetworkManager::OnClientConnectInternal, manager);
    // The connection is kept aside as the one to make ready when the scene has finished loading.
    EXPECT_EQ(NetworkManager::get_clientReadyConnection(), server);
    EXPECT_FALSE(ClientScene::get_ready());

    // The scene message from another connection is refused and loads nothing.
    NetworkWriter scene;
    OrvaneEngine::Networking::NetworkSystem::StringMessage("NetArena").Serialize(scene);
    // A connection that is not the client's own. Its message has the same body as the valid one
    // below, so the refusal can only rest on the sender.
    std::shared_ptr<NetworkConnection> stranger = MakeConnection(9, false);
    CapturedLog log;
    Deliver(stranger, scene, &NetworkManager::OnClientSceneInternal, manager);
    EXPECT_TRUE(loads.started.empty());
    EXPECT_TRUE(log.Contains("did not come from this client's server"));

    // The client is connected once the transport says so; then the server's scene message loads.
    ASSERT_TRUE(HasConnectState(manager));
    Deliver(server, scene, &NetworkManager::OnClientSceneInternal, manager);
    EXPECT_EQ(loads.started, (std::vector<std::string>{"NetArena"}));
    // The load has started but is not done, and becoming ready now would be too early.
    EXPECT_FALSE(ClientScene::get_ready());
    loads.done = true;
    // Finishing the load is what makes the client ready, marks the scene as loaded and releases
    // the connection that was kept aside.
    NetworkManager::UpdateScene();
    EXPECT_TRUE(ClientScene::get_ready());
    EXPECT_TRUE(manager.clientLoadedScene);
    EXPECT_EQ(NetworkManager::get_clientReadyConnection(), nullptr);
}

TEST_F(NetworkManagerTest, AStartPositionIsListedFromItsWakingUntilItIsDestroyed)
{
    Orvane::GameObject& go = MakeObject("Spawn");
    // Attaching wakes the component, and that alone puts it on the list; the test makes no
    // registering call.
    Attach(go, mono_orvane_class_for_cpp_type(typeid(NetworkStartPosition)));
    ASSERT_EQ(NetworkManager::get_startPositions().size(), 1u);
    const GameObjectRef spawn = GameObjectRef::Find("Spawn");
    // The list holds the transform of the object, not the component that registered it.
    EXPECT_EQ(NetworkManager::get_startPositions()[0], spawn.get_transform());
    // Destroys at once instead of waiting for a frame, so the list can be checked on the next
    // line.
    ObjectRefBase::DestroyImmediate(spawn);
    EXPECT_TRUE(NetworkManager::get_startPositions().empty());
}
// The disconnect comes inside the client's own update: the manager stops the client there, and
// the update reads the client on once the handler returns, so the client outlives the stop.
TEST_F(NetworkManagerTest, AServerDroppingTheClientStopsItFromInsideItsOwnUpdate)
{
    RecordingManager& manager = MakeManager("Manager", [](RecordingManager& m) { m.networkAddress = "127.0.0.1"; });
    ASSERT_NE(manager.StartClient(), nullptr);
    NetworkClient::UpdateClients();
    ASSERT_TRUE(HasConnectState(manager));
    // Read while the client still exists, because the manager's pointer is null after the update
    // below.
    const int host = manager.client->get_hostId();
    (*m_Fake)->PushKind(host, 2, manager.client->get_transportConnectionId());
    (*m_Fake)->PushKind(host, 3, 0);
    // Both queued events are handled in this one call. The stop happens in the middle of it, and
    // the rest of the call still uses the client.
    NetworkClient::UpdateClients();
    EXPECT_EQ(manager.client, nullptr);
    EXPECT_FALSE(manager.networkActive);
    // The next start frees the stopped client and makes a new one.
    ASSERT_NE(manager.StartClient(), nullptr);
}
// The stopped client is still running its update when the handler starts the next one: that
// start must not free it.
TEST_F(NetworkManagerTest, AClientStartedAgainFromTheDisconnectHandlerLeavesTheStoppedOneRunning)
{
    RecordingManager& manager = MakeManager("Manager",
                                            [](RecordingManager& m)
                                            {
                                                m.networkAddress = "127.0.0.1";
                                                m.reconnectOnDisconnect = true;
                                            });
    ASSERT_NE(manager.StartClient(), nullptr);
    NetworkClient::UpdateClients();
    ASSERT_TRUE(HasConnectState(manager));
    // Kept to compare addresses only. It is not read after the update, since the stopped client
    // may be freed by a later start.
    NetworkClient* first = manager.client;
    const int host = first->get_hostId();
    (*m_Fake)->PushKind(host, 2, first->get_transportConnectionId());
    (*m_Fake)->PushKind(host, 3, 0);
    // Inside this one call the disconnect stops the first client and the override starts the
    // second.
    NetworkClient::UpdateClients();
    ASSERT_NE(manager.client, nullptr);
    // The addresses must differ because the stopped client still exists when its successor is
    // made. Had it been freed first, the new one could have received the same address.
    EXPECT_NE(manager.client, first);
    EXPECT_TRUE(manager.networkActive);
    // Runs an ordinary update over the clients after the switch, before the new one is given its
    // connect event.
    NetworkClient::UpdateClients();
    EXPECT_TRUE(HasConnectState(manager));
}
// The manager still names its host client after every client was shut down: stopping the host
// then stops what is left and touches no freed client.
TEST_F(NetworkManagerTest, AHostStopsAfterEveryClientWasShutDown)
{
    RecordingManager& manager = MakeManager("Manager");
    ASSERT_NE(manager.StartHost(), nullptr);
    // From here until the host is stopped, the manager's pointer names a client that no longer
    // exists, so the test must not read through it.
    NetworkClient::ShutdownAll();
    // The server has dropped the local connection along with its client, which leaves StopHost
    // only the server part and the manager's own state to clear.
    EXPECT_EQ(NetworkServer::get_instance().get_localConnection(), nullptr);
    manager.StopHost();
    EXPECT_EQ(manager.client, nullptr);
    EXPECT_FALSE(NetworkServer::get_active());
    // A new host starts afresh.
    ASSERT_NE(manager.StartHost(), nullptr);
    // The local client counts as active again, so the earlier shutdown left nothing behind that
    // blocks a second host.
    EXPECT_TRUE(NetworkServer::get_localClientActive());
}
} // namespace
} // namespace NetworkManagerTests

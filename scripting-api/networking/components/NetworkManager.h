#pragma once
// NetworkManager: the scene component that runs a networked game without its own plumbing. It
// holds the networking settings, starts and stops a server, a client or both in one process (a
// host), handles the built-in system messages, changes scenes together with its clients, makes a
// player object for every add-player request and offers overridable callbacks for each step.
// One manager is the singleton; class-wide state (the scene being loaded, the start positions,
// the last address) outlives managers. Main thread only.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/Match/MatchInfo.h"
#include "scripting-api/networking/messages/SystemMessages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
class EndPoint;
class NetworkClient;
class NetworkConnection;
class NetworkMessage;
class NetworkMigrationManager;
class NetworkReader;
class PlayerController;
namespace Match
{
class NetworkMatch;
}

enum class PlayerSpawnMethod : int
{
    Random = 0,
    RoundRobin = 1,
};

// A scene load the manager polls once per frame. The engine's own is an asynchronous scene load;
// tests put in one that finishes when they say.
class NetworkSceneLoad
{
public:
    virtual ~NetworkSceneLoad() = default;
    virtual bool IsDone() const = 0;
    virtual void AllowSceneActivation() = 0;
};

// The two scene services the manager uses, replaceable as one for tests.
struct NetworkSceneAccess
{
    // The name of the scene at index 0 of the loaded scenes.
    std::function<std::string()> loadedSceneName;
    // Starts loading the scene in single mode; none when the load could not start.
    std::function<std::unique_ptr<NetworkSceneLoad>(const std::string& sceneName)> load;
};

class NetworkManager : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kDefaultPort = 7777;
    static constexpr float kDefaultMaxDelay = 0.01f;
    static constexpr int kDefaultMaxConnections = 4;
    static constexpr int kDefaultMatchPort = 443;
    static constexpr uint32_t kDefaultMatchSize = 4;
    static constexpr int kMinLatency = 1;
    static constexpr int kMaxLatency = 500;
    static constexpr float kMaxPacketLoss = 99.0f;
    static constexpr int kMaxConnectionLimit = 32000;
    // The platform whose configurations may ask for platform-specific protocols.
    static constexpr int kPlatformWithSpecificProtocols = 25;
    static const char* const kDefaultNetworkAddress;
    static const char* const kDefaultMatchHost;
    static const char* const kDefaultMatchName;

    NetworkManager();
    ~NetworkManager() override;
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // ---- settings ----
    int networkPort = kDefaultPort;
    bool serverBindToIP = false;
    std::string serverBindAddress;
    std::string networkAddress = kDefaultNetworkAddress;
    bool dontDestroyOnLoad = true;
    bool runInBackground = true;
    bool scriptCRCCheck = true;
    bool get_sendPeerInfo() const { return false; }
    void set_sendPeerInfo(bool) {}
    float maxDelay = kDefaultMaxDelay;
    int get_logLevel() const { return m_LogLevel; }
    void set_logLevel(int value);
    GameObjectRef playerPrefab;
    bool autoCreatePlayer = true;
    PlayerSpawnMethod playerSpawnMethod = PlayerSpawnMethod::Random;
    std::string offlineScene;
    std::string onlineScene;
    std::vector<GameObjectRef>& get_spawnPrefabs() { return m_SpawnPrefabs; }
    bool customConfig = false;
    ConnectionConfig& get_connectionConfig();
    GlobalConfig& get_globalConfig();
    bool HasConnectionConfig() const { return m_ConnectionConfig.has_value(); }
    bool HasGlobalConfig() const { return m_GlobalConfig.has_value(); }
    int maxConnections = kDefaultMaxConnections;
    std::vector<QosType>& get_channels() { return m_Channels; }
    std::shared_ptr<EndPoint> secureTunnelEndpoint;
    bool useWebSockets = false;
    bool useSimulator = false;
    int simulatedLatency = kMinLatency;
    float packetLossPercentage = 0.0f;
    std::string matchHost = kDefaultMatchHost;
    int matchPort = kDefaultMatchPort;
    bool clientLoadedScene = false;
    NetworkMigrationManager* get_migrationManager() const { return m_MigrationManager; }
    int get_numPlayers() const;

    // Fields the on-screen controls and the lobby read and write directly.
    NetworkClient* client = nullptr;
    bool networkActive = false;
    std::optional<MatchInfo> matchInfo;
    // The match-making client, from the first SetMatchHost until StopMatchMaker.
    ObjectRef<Match::NetworkMatch> matchMaker;
    // The last list of matches received; none until one comes and after StopMatchMaker.
    std::optional<std::vector<Match::MatchDesc>> matches;
    std::string matchName = kDefaultMatchName;
    uint32_t matchSize = kDefaultMatchSize;

    // ---- class-wide state ----
    static NetworkManager* get_singleton() { return s_Singleton; }
    static const std::string& get_networkSceneName() { return s_NetworkSceneName; }
    static std::vector<ObjectRef<>>& get_startPositions() { return s_StartPositions; }
    static int get_startPositionIndex() { return s_StartPositionIndex; }
    static const std::optional<std::string>& get_savedAddress() { return s_SavedAddress; }
    static bool IsLoadingScene() { return s_LoadingSceneOperation != nullptr; }
    static const std::shared_ptr<NetworkConnection>& get_clientReadyConnection() { return s_ClientReadyConnection; }

    // ---- lifecycle messages ----
    void Awake();
    // Clamps the settings; the player runs it from Awake, before the singleton rule.
    virtual void OnValidate();
    void OnDestroy();
    void InitializeSingleton();

    // ---- start and stop ----
    bool StartServer();
    bool StartServer(const MatchInfo& info);
    bool StartServer(const ConnectionConfig& config, int maxConnectionsArg);
    NetworkClient* StartClient();
    NetworkClient* StartClient(const MatchInfo& info);
    NetworkClient* StartClient(const MatchInfo* info, const ConnectionConfig* config);
    virtual NetworkClient* StartHost(const ConnectionConfig& config, int maxConnectionsArg);
    virtual NetworkClient* StartHost(const MatchInfo& info);
    virtual NetworkClient* StartHost();
    void StopHost();
    void StopServer();
    void StopClient();
    void UseExternalClient(NetworkClient* externalClient);
    void SetupMigrationManager(NetworkMigrationManager* man) { m_MigrationManager = man; }
    bool IsClientConnected() const;
    static void Shutdown();

    // ---- match-making ----
    static const char* const kSecondLocalAddress;
    static const char* const kSecureScheme;
    static const char* const kPlainScheme;
    static const char* const kPortSeparator;
    void StartMatchMaker();
    // Destroys the match-making client and forgets the match and the list.
    void StopMatchMaker();
    // Adds the match-making client when there is none; the local machine's names become its host
    // name, and the client's address is the scheme, that host and the port.
    void SetMatchHost(const std::string& newHost, int port, bool useSecureScheme);
    // A created match starts a host for it; a refused one is logged and starts nothing.
    virtual void OnMatchCreate(const Match::CreateMatchResponse& matchInfo);
    // The list is kept in matches for the on-screen controls.
    virtual void OnMatchList(const Match::ListMatchResponse& matchList);
    // A joined match starts a client for it; a refused one is logged and starts nothing.
    void OnMatchJoined(const Match::JoinMatchResponse& matchInfo);
    // The callbacks the match-making requests are given: each calls its handler while this
    // manager exists and does nothing once it is gone.
    std::function<void(const Match::CreateMatchResponse&)> MatchCreateCallback();
    std::function<void(const Match::ListMatchResponse&)> MatchListCallback();
    std::function<void(const Match::JoinMatchResponse&)> MatchJoinedCallback();

    // ---- scenes ----
    virtual void ServerChangeScene(const std::string& newSceneName);
    void ClientChangeScene(const std::string& newSceneName, bool forceReload);
    void FinishLoadScene();
    // The per-frame entry: finishes a scene load once it is done.
    static void UpdateScene();
    // The name of the scene at index 0 of the loaded scenes.
    static std::string LoadedSceneName() { return Scenes().loadedSceneName(); }
    void RegisterServerMessages();
    void RegisterClientMessages(NetworkClient& target);

    // ---- start positions ----
    static void RegisterStartPosition(const ObjectRef<>& start);
    static void UnRegisterStartPosition(const ObjectRef<>& start);
    ObjectRef<> GetStartPosition();

    // ---- overridable callbacks ----
    virtual void OnServerConnect(NetworkConnection& conn);
    virtual void OnServerDisconnect(NetworkConnection& conn);
    virtual void OnServerReady(NetworkConnection& conn);
    virtual void OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId,
                                   NetworkReader& extraMessageReader);
    virtual void OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId);
    virtual void OnServerRemovePlayer(NetworkConnection& conn, const PlayerController* player);
    virtual void OnServerError(NetworkConnection& conn, int errorCode);
    virtual void OnServerSceneChanged(const std::string& sceneName);
    virtual void OnClientConnect(NetworkConnection& conn);
    virtual void OnClientDisconnect(NetworkConnection& conn);
    virtual void OnClientError(NetworkConnection& conn, int errorCode);
    virtual void OnClientNotReady(NetworkConnection& conn);
    virtual void OnClientSceneChanged(NetworkConnection& conn);
    virtual void OnStartHost() {}
    virtual void OnStartServer() {}
    virtual void OnStartClient(NetworkClient&) {}
    virtual void OnStopServer() {}
    virtual void OnStopClient() {}
    virtual void OnStopHost() {}

    // ---- the built-in message handlers ----
    void OnServerConnectInternal(NetworkMessage& netMsg);
    void OnServerDisconnectInternal(NetworkMessage& netMsg);
    void OnServerReadyMessageInternal(NetworkMessage& netMsg);
    void OnServerAddPlayerMessageInternal(NetworkMessage& netMsg);
    void OnServerRemovePlayerMessageInternal(NetworkMessage& netMsg);
    void OnServerErrorInternal(NetworkMessage& netMsg);
    void OnClientConnectInternal(NetworkMessage& netMsg);
    void OnClientDisconnectInternal(NetworkMessage& netMsg);
    void OnClientNotReadyMessageInternal(NetworkMessage& netMsg);
    void OnClientErrorInternal(NetworkMessage& netMsg);
    void OnClientSceneInternal(NetworkMessage& netMsg);

    // The settings a scene stores: the texts and the prefab list go through their stored forms
    // when the manager is saved, copied or loaded.
    void OnBeforeSerialize();
    void OnAfterDeserialize();

    // The managed class "OrvaneEngine.Networking.NetworkManager"; subclasses derive from it.
    static MonoClass* Register(MonoImage* image);
    static MonoClass* ManagedClass();
    static void SetSceneAccessForTests(std::optional<NetworkSceneAccess> access);
    static void ResetForTests();

protected:
    GameObjectRef OwnGameObject() const;
    // A networked clone of the prefab at the next start position (the origin without one), and
    // at the origin; either carries the prefab's asset id.
    GameObjectRef InstantiateAtStart(const GameObjectRef& prefab);
    static GameObjectRef InstantiateNetworked(const GameObjectRef& prefab);
    // Mirrors the settings into their stored forms, and back; the load returns whether a value
    // out of range was replaced (one warning names the component). A subclass adds its own.
    virtual void SaveStored();
    virtual bool LoadStored();

private:
    bool ServerStart(const MatchInfo* info, const ConnectionConfig* config, int maxConnectionsArg);
    NetworkClient* HostStart(const MatchInfo* info, const ConnectionConfig* config, int maxConnectionsArg);
    NetworkClient* ConnectLocalClient();
    void RebuildChannels(ConnectionConfig& config) const;
    void CreatePlayer(NetworkConnection& conn, int16_t playerControllerId);
    std::shared_ptr<NetworkConnection> SharedOf(NetworkConnection& conn) const;
    void ReleaseOwnedClients();
    // Frees the retired clients, all but one whose own update is still running.
    void FreeRetiredClients();
    static const NetworkSceneAccess& Scenes();
    static void RegisterStoredFields(MonoImage* image, ManagedClassBuilder& builder);

    // The two configurations' settings as stored, each a value record of its own (a loaded
    // manager has both). The custom configuration's channels are the manager's list.
    struct StoredConnectionConfig
    {
        uint16_t packetSize, fragmentSize;
        uint32_t resendTimeout, disconnectTimeout, connectTimeout, minUpdateTimeout, pingTimeout, reducedPingTimeout,
            allCostTimeout;
        uint8_t networkDropThreshold, overflowDropThreshold, maxConnectionAttempt;
        uint32_t ackDelay;
        uint16_t maxCombinedReliableMessageSize, maxCombinedReliableMessageCount, maxSentMessageQueueSize;
        bool isAcksLong, usePlatformSpecificProtocols;
    };
    struct StoredGlobalConfig
    {
        uint32_t threadAwakeTimeout;
        int32_t reactorModel;
        uint16_t reactorMaximumReceivedMessages, reactorMaximumSentMessages, maxPacketSize;
    };
    static StoredConnectionConfig Stored(const ConnectionConfig& config);
    static StoredGlobalConfig Stored(const GlobalConfig& config);
    // Both configurations from their stored records; whether a value had to be replaced.
    bool LoadConfigurations();

    // The stored forms of the text settings and the prefab list (the scripting runtime's
    // serializer holds script strings and arrays, not the library's own types).
    struct StoredTexts
    {
        ScriptRef<MonoString> serverBindAddress, networkAddress, offlineScene, onlineScene, matchHost, matchName;
    } m_StoredTexts;
    ScriptRef<MonoArray> m_StoredSpawnPrefabs;
    // The channel kinds as a script array of integers.
    ScriptRef<MonoArray> m_StoredChannels;
    // What a stored form that names neither configuration gives: the defaults.
    StoredConnectionConfig m_StoredConnectionConfig = Stored(ConnectionConfig());
    StoredGlobalConfig m_StoredGlobalConfig = Stored(GlobalConfig());

    int m_LogLevel = 2;
    std::vector<GameObjectRef> m_SpawnPrefabs;
    std::optional<ConnectionConfig> m_ConnectionConfig;
    std::optional<GlobalConfig> m_GlobalConfig;
    std::vector<QosType> m_Channels;
    NetworkMigrationManager* m_MigrationManager = nullptr;
    // The clients this manager made itself (a host's local client belongs to the client scene);
    // each is freed once it has left the client list.
    std::vector<std::unique_ptr<NetworkClient>> m_OwnedClients;
    // Shut-down clients, freed at the next client start or with the manager.
    std::vector<std::unique_ptr<NetworkClient>> m_RetiredClients;

    static NetworkManager* s_Singleton;
    static std::string s_NetworkSceneName;
    static std::vector<ObjectRef<>> s_StartPositions;
    static int s_StartPositionIndex;
    static std::unique_ptr<NetworkSceneLoad> s_LoadingSceneOperation;
    static std::shared_ptr<NetworkConnection> s_ClientReadyConnection;
    static std::optional<std::string> s_SavedAddress;
    static NetworkSystem::AddPlayerMessage s_AddPlayerMessage;
    static NetworkSystem::RemovePlayerMessage s_RemovePlayerMessage;
    static NetworkSystem::ErrorMessage s_ErrorMessage;
    static std::optional<NetworkSceneAccess> s_SceneAccessForTests;
};
} // namespace OrvaneEngine::Networking

/*
 * Runs the server, client and host sides of a networked game from one component, and decides which
 * manager is the singleton. The public start overloads lead into ServerStart, HostStart or the
 * two-argument StartClient; a host is a listening server followed by a local client. Each start
 * claims the singleton first, then applies settings, and message handlers are registered on a
 * client before it connects. Clients made here are owned by the manager, set aside when stopped
 * and freed later, because a stop may come from inside a client's own update. The singleton and
 * the last address are static, so they pass from one manager to the next.
 */
#include "scripting-api/networking/components/NetworkManager.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Application.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Transport/NetworkTransport.h"
#include "scripting-api/networking/ManagedBase.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <memory>
#include <utility>
#include <vector>

namespace OrvaneEngine::Networking
{
const char* const NetworkManager::kDefaultNetworkAddress = "localhost";
// No match service exists for this system; the default names a host that never resolves.
const char* const NetworkManager::kDefaultMatchHost = "match.orvane.invalid";
const char* const NetworkManager::kDefaultMatchName = "default";

NetworkManager* NetworkManager::s_Singleton = nullptr;
std::string NetworkManager::s_NetworkSceneName;
std::vector<ObjectRef<>> NetworkManager::s_StartPositions;
int NetworkManager::s_StartPositionIndex = 0;
std::unique_ptr<NetworkSceneLoad> NetworkManager::s_LoadingSceneOperation;
std::shared_ptr<NetworkConnection> NetworkManager::s_ClientReadyConnection;
// Lets a later manager whose own address is empty take over the last one used; InitializeSingleton
// does the exchange.
std::optional<std::string> NetworkManager::s_SavedAddress;
NetworkSystem::AddPlayerMessage NetworkManager::s_AddPlayerMessage;
NetworkSystem::RemovePlayerMessage NetworkManager::s_RemovePlayerMessage;
NetworkSystem::ErrorMessage NetworkManager::s_ErrorMessage;

// Defined here rather than in the header, where NetworkClient is only declared: destroying the
// owned client pointers needs the complete type.
NetworkManager::NetworkManager() = default;

NetworkManager::~NetworkManager()
{
    // The singleton names this object; once its memory goes, nothing may reach it.
    if (s_Singleton == this)
        s_Singleton = nullptr;
}

void NetworkManager::set_logLevel(int value)
{
    m_LogLevel = value;
    // The filter is shared by all managers, so the level is also kept in the member for
    // InitializeSingleton to apply again.
    LogFilter::set_currentLogLevel(value);
}

ConnectionConfig& NetworkManager::get_connectionConfig()
{
    // The first access creates the configuration, so even a read makes HasConnectionConfig true.
    // With customConfig set, later starts then use it.
    if (!m_ConnectionConfig.has_value())
        m_ConnectionConfig.emplace();
    return *m_ConnectionConfig;
}

GlobalConfig& NetworkManager::get_globalConfig()
{
    // Created on first access as well; from then on each server or client start hands it to
    // NetworkTransport::Init.
    if (!m_GlobalConfig.has_value())
        m_GlobalConfig.emplace();
    return *m_GlobalConfig;
}

int NetworkManager::get_numPlayers() const
{
    int count = 0;
    // Without a server instance there are no players to count, and the connection list is not
    // asked for.
    if (NetworkServer::TryGetInstance() == nullptr)
        return 0;
    for (const std::shared_ptr<NetworkConnection>& conn : NetworkServer::get_connections())
    {
        if (conn == nullptr)
            continue;
        // An id of -1 marks an entry that is not a player. Two connections holding ids 0, 1 and 0,
        // -1 give a count of 3.
        for (const PlayerController& player : conn->get_playerControllers())
            if (player.playerControllerId != -1)
                ++count;
    }
    return count;
}

GameObjectRef NetworkManager::OwnGameObject() const
{
    return ComponentRef(const_cast<NetworkManager*>(this)).get_gameObject();
}

// ---- lifecycle -----------------------------------------------------------------------------

void NetworkManager::Awake()
{
    // The player never sends OnValidate, so the clamps run here, before the singleton rule.
    OnValidate();
    InitializeSingleton();
}

// Brings each setting to its nearest bound: a latency of 0 becomes 1 and one of 900 becomes 500,
// while a loss of 120 becomes 99. A second run changes nothing more, so it can be called at any
// time.
void NetworkManager::OnValidate()
{
    if (simulatedLatency < kMinLatency)
        simulatedLatency = kMinLatency;
    if (simulatedLatency > kMaxLatency)
        simulatedLatency = kMaxLatency;
    // Written so that NaN ends at 0 too.
    if (!(packetLossPercentage >= 0.0f))
        packetLossPercentage = 0.0f;
    if (packetLossPercentage > kMaxPacketLoss)
        packetLossPercentage = kMaxPacketLoss;
    if (maxConnections < 1)
        maxConnections = 1;
    if (maxConnections > kMaxConnectionLimit)
        maxConnections = kMaxConnectionLimit;
    // An unset prefab is left alone without an error; only one that is set but lacks a
    // NetworkIdentity is dropped.
    if (playerPrefab && NetworkIdentity::FindOn(playerPrefab) == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkManager: the player prefab has no NetworkIdentity; it is cleared");
        playerPrefab = GameObjectRef();
    }
    // The optional is tested directly because get_connectionConfig would create a configuration
    // that nobody asked for. The global one below is treated alike.
    if (m_ConnectionConfig.has_value() && m_ConnectionConfig->get_MinUpdateTimeout() == 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkManager: MinUpdateTimeout of 0 is not allowed; 1 is used");
        m_ConnectionConfig->set_MinUpdateTimeout(1);
    }
    if (m_GlobalConfig.has_value() && m_GlobalConfig->get_ThreadAwakeTimeout() == 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkManager: ThreadAwakeTimeout of 0 is not allowed; 1 is used");
        m_GlobalConfig->set_ThreadAwakeTimeout(1);
    }
}

void NetworkManager::OnDestroy()
{
    if (LogFilter::get_logDev())
        Debug::Log("NetworkManager destroyed");
    m_RetiredClients.clear();
}

void NetworkManager::InitializeSingleton()
{
    // Awake and the server and client starts all come through here, so a manager that is already
    // the singleton must leave at once; otherwise it would meet itself below as a duplicate and
    // destroy its own object.
    if (s_Singleton == this)
        return;
    LogFilter::set_currentLogLevel(m_LogLevel);
    if (dontDestroyOnLoad)
    {
        // With dontDestroyOnLoad the first manager wins. A later one destroys its game object and
        // returns before it can touch the saved address.
        if (s_Singleton != nullptr)
        {
            if (LogFilter::get_logDev())
                Debug::Log("NetworkManager: a manager exists already; this one destroys its game object");
            if (GameObjectRef own = OwnGameObject())
                ObjectRefBase::Destroy(own);
            return;
        }
        if (LogFilter::get_logDev())
            Debug::Log("NetworkManager: the singleton, kept across scene loads");
        s_Singleton = this;
        if (GameObjectRef own = OwnGameObject())
            ObjectRefBase::DontDestroyOnLoad(own);
    }
    else
    {
        if (LogFilter::get_logDev())
            Debug::Log("NetworkManager: the singleton");
        // Without dontDestroyOnLoad the newest manager takes over, even from a living one. The
        // older one's destructor then leaves the pointer alone, since it no longer names that
        // manager.
        s_Singleton = this;
    }
    // The address travels in one direction only: a manager that has one saves it, and a manager
    // with an empty one takes the saved text. After a manager with "localhost", one with an empty
    // field also ends up with "localhost".
    if (!networkAddress.empty())
        s_SavedAddress = networkAddress;
    else if (s_SavedAddress.has_value() && !s_SavedAddress->empty())
        networkAddress = *s_SavedAddress;
}

// ---- start ---------------------------------------------------------------------------------

bool NetworkManager::StartServer()
{
    // The -1 is never used as a limit: ServerStart reads that argument only when a configuration
    // is passed with it.
    return ServerStart(nullptr, nullptr, -1);
}

bool NetworkManager::StartServer(const MatchInfo& info)
{
    return ServerStart(&info, nullptr, -1);
}

bool NetworkManager::StartServer(const ConnectionConfig& config, int maxConnectionsArg)
{
    return ServerStart(nullptr, &config, maxConnectionsArg);
}

void NetworkManager::RebuildChannels(ConnectionConfig& config) const
{
    // Cleared first because the same configuration is rebuilt at each start; with two channels, a
    // second start would otherwise leave four.
    config.ClearChannels();
    for (QosType channel : m_Channels)
        config.AddChannel(channel);
}

bool NetworkManager::ServerStart(const MatchInfo* info, const ConnectionConfig* config, int maxConnectionsArg)
{
    InitializeSingleton();
    // Runs before the settings below are read, so an override can still change the port or the
    // configuration. It is also called for a start whose Listen then fails.
    OnStartServer();
    if (runInBackground)
        Application::set_runInBackground(true);
    NetworkCRC::set_scriptCRCCheck(scriptCRCCheck);
    NetworkServer::set_useWebSockets(useWebSockets);
    if (m_GlobalConfig.has_value())
        NetworkTransport::Init(*m_GlobalConfig);
    // The manager's own configuration applies only with customConfig set and no configuration
    // passed in; a passed one takes its place, together with its own connection limit.
    if (customConfig && m_ConnectionConfig.has_value() && config == nullptr)
    {
        RebuildChannels(*m_ConnectionConfig);
        NetworkServer::Configure(*m_ConnectionConfig, maxConnections);
    }
    if (config != nullptr)
        NetworkServer::Configure(*config, maxConnectionsArg);

    // The place to listen is chosen in order: the match, then the bind address, then the port
    // alone. serverBindToIP with an empty address falls through to the port. A failure returns
    // before the handlers are registered and before networkActive is set.
    if (info != nullptr)
    {
        if (!NetworkServer::Listen(*info, networkPort))
        {
            if (LogFilter::get_logError())
                Debug::LogError("StartServer listen failed.");
            return false;
        }
    }
    else if (serverBindToIP && !serverBindAddress.empty())
    {
        if (!NetworkServer::Listen(serverBindAddress, networkPort))
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format("StartServer listen on %s failed.", serverBindAddress.c_str()));
            return false;
        }
    }
    else if (!NetworkServer::Listen(networkPort))
    {
        if (LogFilter::get_logError())
            Debug::LogError("StartServer listen failed.");
        return false;
    }

    RegisterServerMessages();
    if (LogFilter::get_logDebug())
        Debug::Log(Format("NetworkManager StartServer port:%d", networkPort));
    networkActive = true;

    // With "Menu" loaded and "Arena" as the online scene, the server changes scene and does not
    // spawn here, as the present scene is about to be replaced. If "Arena" is loaded already, or
    // is also the offline scene, the objects present are spawned at once.
    const std::string loadedScene = Scenes().loadedSceneName();
    if (!onlineScene.empty() && onlineScene != loadedScene && onlineScene != offlineScene)
        ServerChangeScene(onlineScene);
    else
        NetworkServer::SpawnObjects();
    return true;
}

NetworkClient* NetworkManager::StartClient()
{
    return StartClient(nullptr, nullptr);
}

NetworkClient* NetworkManager::StartClient(const MatchInfo& info)
{
    return StartClient(&info, nullptr);
}

NetworkClient* NetworkManager::StartClient(const MatchInfo* info, const ConnectionConfig* config)
{
    InitializeSingleton();
    // A start without a match forgets the earlier one, so the choice of connection below can rest
    // on matchInfo alone.
    if (info != nullptr)
        matchInfo = *info;
    else
        matchInfo.reset();
    if (runInBackground)
        Application::set_runInBackground(true);
    networkActive = true;
    if (m_GlobalConfig.has_value())
        NetworkTransport::Init(*m_GlobalConfig);

    // An earlier client of this manager stays with the client list until it is shut down, and
    // one whose own update is running (a start from its disconnect handler) until that returns.
    FreeRetiredClients();
    m_OwnedClients.push_back(std::make_unique<NetworkClient>());
    // A plain pointer to the client just added. It stays valid when the list grows, since only the
    // owning pointers move and not the clients.
    client = m_OwnedClients.back().get();

    if (config != nullptr)
    {
        if (config->get_UsePlatformSpecificProtocols() && NetworkPlatform() != kPlatformWithSpecificProtocols)
            throw System::ArgumentOutOfRangeException("Platform specific protocols are not supported on this platform");
        client->Configure(*config, 1);
    }
    else if (customConfig && m_ConnectionConfig.has_value())
    {
        RebuildChannels(*m_ConnectionConfig);
        if (m_ConnectionConfig->get_UsePlatformSpecificProtocols() &&
            NetworkPlatform() != kPlatformWithSpecificProtocols)
            throw System::ArgumentOutOfRangeException("Platform specific protocols are not supported on this platform");
        client->Configure(*m_ConnectionConfig, maxConnections);
    }

    // Registered before any Connect below, so the handlers are in place for the first message the
    // connection brings.
    RegisterClientMessages(*client);
    // A match comes first, then the secure tunnel end point, then the network address. Only the
    // last route needs networkAddress to be set, and only it can use the simulator.
    if (matchInfo.has_value())
    {
        if (LogFilter::get_logDebug())
            Debug::Log(Format("NetworkManager StartClient match: %s:%d", matchInfo->address.c_str(), matchInfo->port));
        client->Connect(*matchInfo);
    }
    else if (secureTunnelEndpoint != nullptr)
    {
        if (LogFilter::get_logDebug())
            Debug::Log("NetworkManager StartClient using the secure tunnel end point");
        client->Connect(secureTunnelEndpoint.get());
    }
    else
    {
        if (networkAddress.empty())
        {
            if (LogFilter::get_logError())
                Debug::LogError("Must set the Network Address field in the manager");
            return nullptr;
        }
        if (LogFilter::get_logDebug())
            Debug::Log(Format("NetworkManager StartClient address:%s port:%d", networkAddress.c_str(), networkPort));
        if (useSimulator)
            client->ConnectWithSimulator(networkAddress, networkPort, simulatedLatency, packetLossPercentage);
        else
            client->Connect(networkAddress, networkPort);
    }
    if (m_MigrationManager != nullptr)
        m_MigrationManager->Initialize(client, matchInfo.has_value() ? &*matchInfo : nullptr);
    OnStartClient(*client);
    s_SavedAddress = networkAddress;
    return client;
}

NetworkClient* NetworkManager::StartHost(const ConnectionConfig& config, int maxConnectionsArg)
{
    return HostStart(nullptr, &config, maxConnectionsArg);
}

NetworkClient* NetworkManager::StartHost(const MatchInfo& info)
{
    return HostStart(&info, nullptr, -1);
}

NetworkClient* NetworkManager::StartHost()
{
    return HostStart(nullptr, nullptr, -1);
}

NetworkClient* NetworkManager::HostStart(const MatchInfo* info, const ConnectionConfig* config, int maxConnectionsArg)
{
    // Called before the server is started, so it runs even when listening fails; in that case no
    // local client is made and the result is null.
    OnStartHost();
    if (info != nullptr)
        matchInfo = *info;
    bool listening = false;
    if (info != nullptr)
        listening = StartServer(*info);
    else if (config != nullptr)
        listening = StartServer(*config, maxConnectionsArg);
    else
        listening = StartServer();
    if (!listening)
        return nullptr;
    NetworkClient* local = ConnectLocalClient();
    // The host's own connection is announced to the server callback directly, after the client's
    // handlers are registered and before OnStartClient.
    if (local->get_connection() != nullptr)
        OnServerConnect(*local->get_connection());
    OnStartClient(*local);
    return local;
}

NetworkClient* NetworkManager::ConnectLocalClient()
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("NetworkManager StartHost port:%d", networkPort));
    // The host's client talks to the server in its own process, so an address set earlier is
    // overwritten.
    networkAddress = kDefaultNetworkAddress;
    // This client is not added to m_OwnedClients, so ReleaseOwnedClients does not retire it.
    client = ClientScene::ConnectLocalServer();
    RegisterClientMessages(*client);
    if (m_MigrationManager != nullptr)
        m_MigrationManager->Initialize(client, matchInfo.has_value() ? &*matchInfo : nullptr);
    return client;
}

void NetworkManager::UseExternalClient(NetworkClient* externalClient)
{
    if (runInBackground)
        Application::set_runInBackground(true);
    if (externalClient != nullptr)
    {
        // The caller keeps ownership: the client is used but never enters m_OwnedClients, so it
        // must outlive its use here.
        client = externalClient;
        networkActive = true;
        RegisterClientMessages(*client);
        OnStartClient(*client);
    }
    else
    {
        // Null lets go of the current client. Unlike StopClient, this path neither disconnects nor
        // shuts it down. The pointer is cleared only after HandleClientDisconnect, whose argument
        // is read from it.
        OnStopClient();
        ClientScene::DestroyAllClientObjects();
        if (client != nullptr)
            ClientScene::HandleClientDisconnect(client->get_connection().get());
        client = nullptr;
        if (!offlineScene.empty())
            ClientChangeScene(offlineScene, false);
    }
    s_SavedAddress = networkAddress;
}

// ---- stop ----------------------------------------------------------------------------------

void NetworkManager::StopHost()
{
    // Read before StopServer, which shuts the server down; asked afterwards, it could no longer
    // tell whether a host was lost. The migration manager is told only if there was a server, and
    // only after both sides have stopped.
    const bool serverWasActive = NetworkServer::get_active();
    OnStopHost();
    StopServer();
    StopClient();
    if (m_MigrationManager != nullptr && serverWasActive)
        m_MigrationManager->LostHostOnHost();
}

void NetworkManager::StopServer()
{
    // A server that is not running gets no OnStopServer and no scene change, so a repeated stop
    // does nothing. StopClient has no such test and calls OnStopClient each time.
    if (!NetworkServer::get_active())
        return;
    OnStopServer();
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager StopServer");
    networkActive = false;
    NetworkServer::Shutdown();
    StopMatchMaker();
    if (!offlineScene.empty())
        ServerChangeScene(offlineScene);
}

void NetworkManager::StopClient()
{
    OnStopClient();
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager StopClient");
    networkActive = false;
    if (client != nullptr)
    {
        client->Disconnect();
        client->Shutdown();
        client = nullptr;
    }
    // Has to follow Shutdown, which takes the client off the client list; called earlier, it would
    // find the client there and keep it as owned. The client pointer is null by now, so it cannot
    // name a client that is freed later.
    ReleaseOwnedClients();
    StopMatchMaker();
    ClientScene::DestroyAllClientObjects();
    if (!offlineScene.empty())
        ClientChangeScene(offlineScene, false);
}

void NetworkManager::ReleaseOwnedClients()
{
    // Clients this manager made and that are shut down are no longer in the client list.
    // They are freed only at the next start: a stop can come from a handler that the client's
    // own update runs, which goes on reading the client once the handler returns.
    std::vector<std::unique_ptr<NetworkClient>> kept;
    // Only ownership moves; the client objects stay where they are in memory. If A is shut down
    // and B is still listed, A goes to m_RetiredClients and B stays in m_OwnedClients.
    for (std::unique_ptr<NetworkClient>& owned : m_OwnedClients)
    {
        const std::vector<NetworkClient*>& all = NetworkClient::get_allClients();
        if (std::find(all.begin(), all.end(), owned.get()) != all.end())
            kept.push_back(std::move(owned));
        else
            m_RetiredClients.push_back(std::move(owned));
    }
    m_OwnedClients = std::move(kept);
}

void NetworkManager::FreeRetiredClients()
{
    // A client whose update is still running stays in the list and is tried again at the next
    // call.
    std::erase_if(m_RetiredClients,
                  [](const std::unique_ptr<NetworkClient>& retired) { return !retired->get_updating(); });
}

void NetworkManager::Shutdown()
{
    if (s_Singleton == nullptr)
        return;
    s_StartPositions.clear();
    s_StartPositionIndex = 0;
    s_ClientReadyConnection.reset();
    // StopHost works on the singleton and may retire its clients, so the freeing comes after it
    // and the pointer is cleared last. The manager object itself is not destroyed here.
    s_Singleton->StopHost();
    s_Singleton->FreeRetiredClients();
    s_Singleton = nullptr;
}

bool NetworkManager::IsClientConnected() const
{
    return client != nullptr && client->get_isConnected();
}

// ---- registration --------------------------------------------------------------------------

namespace
{
// Null until Register has run; subclasses that name this class as their parent have to be
// registered after it.
MonoClass* g_ManagerClass = nullptr;
}

MonoClass* NetworkManager::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkManager");
    builder.Parent(MonoBehaviourBaseClass())
        .CppType<NetworkManager>()
        .Method<&NetworkManager::Awake>("Awake", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkManager::OnValidate>("OnValidate", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkManager::OnDestroy>("OnDestroy", METHOD_ATTRIBUTE_PRIVATE);
    RegisterStoredFields(image, builder);
    g_ManagerClass = builder.Get();
    return g_ManagerClass;
}

MonoClass* NetworkManager::ManagedClass()
{
    return g_ManagerClass;
}

void NetworkManager::ResetForTests()
{
    // Unlike Shutdown, this stops nothing: a running server or client must be stopped beforehand.
    // It drops the static state, including the scene services put in for a test, and leaves the
    // registered class in place.
    s_Singleton = nullptr;
    s_NetworkSceneName.clear();
    s_StartPositions.clear();
    s_StartPositionIndex = 0;
    s_LoadingSceneOperation.reset();
    s_ClientReadyConnection.reset();
    s_SavedAddress.reset();
    s_AddPlayerMessage = NetworkSystem::AddPlayerMessage();
    s_RemovePlayerMessage = NetworkSystem::RemovePlayerMessage();
    s_ErrorMessage = NetworkSystem::ErrorMessage();
    s_SceneAccessForTests.reset();
}
} // namespace OrvaneEngine::Networking

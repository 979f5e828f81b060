#pragma once
// NetworkServer: the process-wide game server. It hosts a transport listener through a private
// simple server, accepts remote connections, at most one local connection for the host's own
// client and external connections handed over by their owners, keeps the table of spawned
// objects and once per frame pumps the transport, updates every spawned object and prunes
// destroyed ones. Main thread only; the lock guards nothing but the singleton's birth.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"
#include "scripting-api/networking/client/NetworkScene.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/transport/NetworkServerSimple.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkClient;
class NetworkIdentity;
class NetworkWriter;
class LocalClient;
class ZLocalConnectionToClient;
class ZLocalConnectionToServer;
struct NetworkHash128;
class MatchInfo;
namespace NetworkSystem
{
class PeerInfoMessage;
}

class NetworkServer
{
public:
    // The transport server, reporting its events to the owning game server.
    class ServerSimpleWrapper : public NetworkServerSimple
    {
    public:
        explicit ServerSimpleWrapper(NetworkServer& owner) : m_OwnerServer(owner) {}
        void OnConnectError(int connectionId, uint8_t error) override;
        void OnDataError(NetworkConnection& connection, uint8_t error) override;
        // A connection that ended with an error still goes the normal disconnect way, so the
        // application's handler and the observer lists hear of it.
        void OnDisconnectError(NetworkConnection& connection, uint8_t error) override;
        void OnConnected(NetworkConnection& connection) override;
        void OnDisconnected(NetworkConnection& connection) override;
        void OnData(NetworkConnection& connection, int receivedSize, int channelId) override;

    private:
        NetworkServer& m_OwnerServer;
    };

    // Updates between two prunes of destroyed objects.
    static constexpr int kPruneInterval = 100;

    NetworkServer();
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    // ---- the singleton and class-wide state ----
    static NetworkServer& get_instance();
    static NetworkServer* TryGetInstance() { return s_Instance.load(std::memory_order_acquire); }
    static bool get_active() { return s_Active; }
    static bool get_dontListen() { return s_DontListen; }
    static void set_dontListen(bool value) { s_DontListen = value; }
    static bool get_localClientActive() { return s_LocalClientActive; }
    static uint16_t get_maxPacketSize() { return s_MaxPacketSize; }
    static int get_numChannels();
    static float get_maxDelay() { return get_instance().m_MaxDelay; }
    static void set_maxDelay(float value) { get_instance().InternalSetMaxDelay(value); }
    static bool get_sendPeerInfo() { return false; }
    static void set_sendPeerInfo(bool) {}

    // ---- forwarded to the transport server ----
    // Indexed by connection id; entries may be absent.
    static const std::vector<std::shared_ptr<NetworkConnection>>& get_connections();
    static const std::vector<std::shared_ptr<NetworkConnection>>& get_localConnections();
    static NetworkHandlerMap& get_handlers() { return get_instance().m_SimpleServer.get_handlers(); }
    static const std::optional<HostTopology>& get_hostTopology()
    {
        return get_instance().m_SimpleServer.get_hostTopology();
    }
    static int get_listenPort() { return get_instance().m_SimpleServer.get_listenPort(); }
    static int get_serverHostId() { return get_instance().m_SimpleServer.get_serverHostId(); }
    static bool get_useWebSockets() { return get_instance().m_SimpleServer.get_useWebSockets(); }
    static void set_useWebSockets(bool value) { get_instance().m_SimpleServer.set_useWebSockets(value); }
    template<class T>
    static void SetNetworkConnectionClass()
    {
        get_instance().m_SimpleServer.SetNetworkConnectionClass<T>();
    }
    static const NetworkScene::LocalObjects& get_objects() { return get_instance().m_NetworkScene.get_localObjects(); }

    // ---- hosting ----
    static bool Listen(int serverPort);
    static bool Listen(const std::string& ipAddress, int serverPort);
    static bool Listen(const MatchInfo& matchInfo, int listenPort);
    static void ListenRelay(const std::string& relayIp, int relayPort, Types::NetworkID netGuid,
                            Types::SourceID sourceId, Types::NodeID nodeId);
    static bool Configure(const ConnectionConfig& config, int maxConnections);
    static bool Configure(const HostTopology& topology);
    // The new local client after a host migration, or none.
    static NetworkClient* BecomeHost(NetworkClient* oldClient, int port, const MatchInfo* matchInfo,
                                     int oldConnectionId, const std::vector<NetworkSystem::PeerInfoMessage>& peers);
    // The per-frame entry; never creates the server.
    static void Update();
    static void Shutdown();
    // Restarts the whole transport: every host of the process closes, not only the server's.
    static void Reset();
    static void DisconnectAll();

    static void RegisterHandler(int16_t msgType, const NetworkMessageDelegate& handler)
    {
        get_instance().m_SimpleServer.RegisterHandler(msgType, handler);
    }
    static void UnregisterHandler(int16_t msgType) { get_instance().m_SimpleServer.UnregisterHandler(msgType); }
    static void ClearHandlers() { get_instance().m_SimpleServer.ClearHandlers(); }
    static void ClearSpawners() { NetworkScene::ClearSpawners(); }
    static void ClearLocalObjects() { get_instance().m_NetworkScene.ClearLocalObjects(); }

    static bool AddExternalConnection(const std::shared_ptr<NetworkConnection>& connection);
    static bool RemoveExternalConnection(int connectionId);

    // ---- used by the rest of the library ----
    // 0, or -1 when a local connection exists.
    int AddLocalClient(LocalClient* localClient);
    void RemoveLocalClient(const NetworkConnection& localClientConnection);
    void ActivateLocalClientScene();
    void SetLocalObjectOnServer(NetworkInstanceId netId, const GameObjectRef& obj);
    static void SendCrc(NetworkConnection& connection);
    static void SendNetworkInfo(NetworkConnection&) {}
    void GenerateConnectError(int error);
    void GenerateDataError(NetworkConnection& connection, int error);
    void GenerateDisconnectError(NetworkConnection& connection, int error);
    void GenerateError(NetworkConnection* connection, int error);

    // ---- players and readiness ----
    static void SetClientReady(NetworkConnection& connection) { get_instance().SetClientReadyInternal(connection); }
    static void SetClientNotReady(NetworkConnection& connection)
    {
        get_instance().InternalSetClientNotReady(connection);
    }
    static void SetAllClientsNotReady();
    static bool AddPlayerForConnection(const std::shared_ptr<NetworkConnection>& conn, const GameObjectRef& player,
                                       int16_t playerControllerId);
    static bool AddPlayerForConnection(const std::shared_ptr<NetworkConnection>& conn, const GameObjectRef& player,
                                       int16_t playerControllerId, const NetworkHash128& assetId);
    static bool ReplacePlayerForConnection(const std::shared_ptr<NetworkConnection>& conn, const GameObjectRef& player,
                                           int16_t playerControllerId);
    static bool ReplacePlayerForConnection(const std::shared_ptr<NetworkConnection>& conn, const GameObjectRef& player,
                                           int16_t playerControllerId, const NetworkHash128& assetId);
    // Destroys the connection's players and the objects it has authority over.
    static void DestroyPlayersForConnection(NetworkConnection& conn);
    // Player ids 0..32; above 16 with a warning.
    static bool CheckPlayerControllerIdForConnection(const NetworkConnection& connection, int16_t playerControllerId);
    static void OnClientReadyMessage(NetworkMessage& netMsg);
    static void OnRemovePlayerMessage(NetworkMessage& netMsg);
    // Runs a command only for the sender's own player or an object the sender has authority over.
    static void OnCommandMessage(NetworkMessage& netMsg);

    // ---- group sends, the host client's direct invokes and statistics ----
    static bool SendToAll(int16_t msgType, const MessageBase& msg);
    static bool SendUnreliableToAll(int16_t msgType, const MessageBase& msg);
    static bool SendByChannelToAll(int16_t msgType, const MessageBase& msg, int channelId);
    // Without an object: true only when every send to a ready connection succeeded.
    static bool SendToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg);
    static bool SendUnreliableToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg);
    static bool SendByChannelToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg,
                                     int channelId);
    static bool SendToObservers(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg);
    static void SendToClient(int connectionId, int16_t msgType, const MessageBase& msg);
    static void SendToClientOfPlayer(const GameObjectRef& player, int16_t msgType, const MessageBase& msg);
    static void SendBytesToPlayer(const GameObjectRef& player, const uint8_t* buffer, int numBytes, int channelId);
    // Runs the handler of the framed bytes on the local connection, inside the call.
    static bool InvokeBytes(ZLocalConnectionToServer& conn, const uint8_t* buffer, int numBytes, int channelId);
    static bool InvokeHandlerOnServer(ZLocalConnectionToServer& conn, int16_t msgType, const MessageBase& msg,
                                      int channelId);
    static void GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond);
    static void GetStatsIn(int& numMsgs, int& numBytes);
    static std::map<int16_t, NetworkConnection::PacketStat> GetConnectionStats();
    static void ResetConnectionStats();

    static void ShowForConnection(NetworkIdentity& identity, NetworkConnection& connection);
    static void HideForConnection(NetworkIdentity& identity, NetworkConnection& connection);
    // The spawned object with the id, or none.
    static NetworkIdentity* FindLocalObject(NetworkInstanceId netId);
    static GameObjectRef FindLocalGameObject(NetworkInstanceId netId);
    // The bytes to every ready observer of the object, or without one to every present ready
    // connection; a warning when a send fails.
    static void SendBytesToReady(const GameObjectRef& contextObject, const uint8_t* buffer, int numBytes,
                                 int channelId);
    // The writer's bytes as SendBytesToReady sends them; more than 32767 bytes raise, a writer
    // marked unsendable is refused with an error line.
    static void SendWriterToReady(const GameObjectRef& contextObject, const NetworkWriter& writer, int channelId);
    // The same for an object whose identity the caller holds (its update pass).
    static void SendWriterToObservers(NetworkIdentity& identity, const NetworkWriter& writer, int channelId);
    // ---- spawning ----
    static void Spawn(const GameObjectRef& obj);
    static void Spawn(const GameObjectRef& obj, const NetworkHash128& assetId);
    static bool SpawnWithClientAuthority(const GameObjectRef& obj, const GameObjectRef& player);
    static bool SpawnWithClientAuthority(const GameObjectRef& obj, const std::shared_ptr<NetworkConnection>& conn);
    static bool SpawnWithClientAuthority(const GameObjectRef& obj, const NetworkHash128& assetId,
                                         const std::shared_ptr<NetworkConnection>& conn);
    // The object's spawn message to the connection, or to every ready observer without one.
    static void SendSpawnMessage(NetworkIdentity& identity, NetworkConnection* conn);
    // Off the network, kept on the server.
    // Activates and spawns the scene's networked objects (non-empty scene id) not yet serving;
    // true at once while the server is not active.
    static bool SpawnObjects();
    static void UnSpawn(const GameObjectRef& obj);
    // Off the network and destroyed on the server too.
    static void Destroy(const GameObjectRef& obj);
    static void DestroyObject(NetworkIdentity& identity, bool destroyServerObject);

    NetworkScene& get_networkScene() { return m_NetworkScene; }
    ZLocalConnectionToClient* get_localConnection() const { return m_LocalConnection.get(); }
    const std::set<int>& get_externalConnections() const { return m_ExternalConnections; }
    int get_updateCount() const { return m_UpdateCount; }

    // What hosting sets, for the tools and tests that stand in for it.
    static void SetActiveForTests(bool active, bool localClientActive = false);
    static void SetConfigurationForTests(int numChannels, uint16_t maxPacketSize);
    // Places a connection in its slot without raising its connect message.
    static bool AddConnectionForTests(const std::shared_ptr<NetworkConnection>& connection);
    static void SetLocalConnectionsForTests(std::vector<std::shared_ptr<NetworkConnection>> connections);
    static void ResetForTests();

private:
    bool InternalListen(const std::string* ipAddress, int serverPort);
    void InternalListenRelay(const std::string& relayIp, int relayPort, Types::NetworkID netGuid,
                             Types::SourceID sourceId, Types::NodeID nodeId);
    NetworkClient* BecomeHostInternal(NetworkClient* oldClient, int port, const MatchInfo* matchInfo,
                                      int oldConnectionId, const std::vector<NetworkSystem::PeerInfoMessage>& peers);
    void RegisterMessageHandlers();
    void SetMaxPacketSizeFromTopology();
    void InternalSetMaxDelay(float seconds);
    void SetClientReadyInternal(NetworkConnection& connection);
    // Disconnects, leaves every observer list and disposes the server's end of the host client.
    static void EndLocalConnection(ZLocalConnectionToClient& local);
    void InternalSetClientNotReady(NetworkConnection& connection);
    bool InternalPlayerForConnection(const std::shared_ptr<NetworkConnection>& conn, const GameObjectRef& player,
                                     int16_t playerControllerId, bool replace);
    bool SetupLocalPlayerForConnection(NetworkConnection& conn, NetworkIdentity& identity,
                                       const PlayerController& newPlayerController);
    static void FinishPlayerForConnection(NetworkConnection& conn, NetworkIdentity& identity,
                                          const GameObjectRef& playerGameObject);
    static void SendBytesToReadyObservers(NetworkIdentity& identity, const uint8_t* bytes, int count, int channelId);
    void InternalUpdate();
    void UpdateServerObjects();
    void CheckForNullObjects();
    void InternalDisconnectAll();
    void OnConnected(NetworkConnection& connection);
    void OnDisconnected(NetworkConnection& connection);
    void OnData(NetworkConnection& connection, int receivedSize, int channelId);
    static void ClearInstance();

    std::vector<std::shared_ptr<NetworkConnection>> m_LocalConnections;
    std::shared_ptr<ZLocalConnectionToClient> m_LocalConnection;
    NetworkScene m_NetworkScene;
    std::set<int> m_ExternalConnections;
    ServerSimpleWrapper m_SimpleServer;
    std::vector<NetworkInstanceId> m_RemoveList;
    std::vector<std::pair<NetworkInstanceId, ObjectRef<NetworkIdentity>>> m_UpdateList;
    float m_MaxDelay = 0.1f;
    int m_UpdateCount = 0;
    // Nonzero while Update runs on this server: a handler it reaches may shut the server down.
    int m_UpdateDepth = 0;

    static std::atomic<NetworkServer*> s_Instance;
    // A server shut down from inside its own update, freed once that update has returned.
    static NetworkServer* s_Retired;
    static std::mutex s_InstanceLock;
    static bool s_Active;
    static bool s_DontListen;
    static bool s_LocalClientActive;
    static uint16_t s_MaxPacketSize;
    static int s_NumChannelsForTests;
};
} // namespace OrvaneEngine::Networking

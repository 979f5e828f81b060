#pragma once
// NetworkMigrationManager: keeps a game alive when its host goes away. While the game runs the
// server tells every client who the peers are (address, port, players and owned objects). A
// client that loses its host hides every object of that list, files it by its old owner, and the
// peers choose the non-host peer with the lowest connection id as the new host, each from the
// same list. The chosen one becomes a server with a local client on the game's port; the others
// reconnect and claim their old objects, which the new host hands back once each. A claim counts
// only from the address the last list held for its old owner, and binds claimant and old owner
// to each other. Main thread only.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Transport/Match/MatchInfo.h"
#include "scripting-api/networking/components/NetworkGUIControls.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkClient;
class NetworkConnection;
class NetworkIdentity;
class NetworkMessage;
class NetworkReader;

class NetworkMigrationManager : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kPlatformWithoutMigration = 17;
    // No peer can have this connection id or more.
    static constexpr int kNoNewHost = 50000;
    // The host's own entry in a peer list: its clients reach it at whatever address they used.
    static const char* const kHostAddressPlaceholder;

    enum class SceneChangeOption : int
    {
        StayInCurrentScene = 0,
        LoadOfflineScene = 1,
    };
    struct PendingPlayerInfo
    {
        NetworkInstanceId netId;
        int16_t playerControllerId = -1;
        GameObjectRef obj;
    };
    struct ConnectionPendingPlayers
    {
        std::vector<PendingPlayerInfo> players;
    };

    NetworkMigrationManager();
    ~NetworkMigrationManager() override;
    NetworkMigrationManager(const NetworkMigrationManager&) = delete;
    NetworkMigrationManager& operator=(const NetworkMigrationManager&) = delete;

    // ---- settings and state ----
    bool hostMigration = true;
    bool showGUI = true;
    int offsetX = 10;
    int offsetY = 300;
    std::string newHostAddress;
    NetworkSystem::PeerInfoMessage newHostInfo;
    NetworkSystem::PeerListMessage peerListMessage;
    bool waitingToBecomeNewHost = false;
    bool waitingReconnectToNewHost = false;
    NetworkClient* get_client() const { return m_Client; }
    const std::optional<MatchInfo>& get_matchInfo() const { return m_MatchInfo; }
    const std::optional<std::vector<NetworkSystem::PeerInfoMessage>>& get_peers() const { return m_Peers; }
    const std::map<int, ConnectionPendingPlayers>& get_pendingPlayers() const { return m_PendingPlayers; }
    bool get_disconnectedFromHost() const { return m_DisconnectedFromHost; }
    bool get_hostWasShutdown() const { return m_HostWasShutdown; }
    int get_oldServerConnectionId() const { return m_OldServerConnectionId; }

    // ---- operations ----
    void Start();
    void OnDestroy();
    void Reset(int reconnectId);
    void Initialize(NetworkClient* newClient, const MatchInfo* newMatchInfo);
    void SendPeerInfo();
    // True when migration takes the lost connection over (the manager then skips its offline
    // scene and disconnect callback).
    bool LostHostOnClient(NetworkConnection& conn);
    void LostHostOnHost();
    bool BecomeNewHost(int port);
    bool ReconnectObjectForConnection(NetworkConnection& newConnection, const GameObjectRef& oldObject,
                                      int oldConnectionId);
    bool ReconnectPlayerForConnection(NetworkConnection& newConnection, const GameObjectRef& oldPlayer,
                                      int oldConnectionId, int16_t playerControllerId);
    void AddPendingPlayer(const GameObjectRef& obj, int connectionId, NetworkInstanceId netId,
                          int16_t playerControllerId);
    GameObjectRef FindPendingPlayer(int connectionId, NetworkInstanceId netId, int16_t playerControllerId) const;
    void RemovePendingPlayer(int connectionId);
    void DisablePlayerObjects();
    void AssignAuthorityCallback(const std::shared_ptr<NetworkConnection>& conn, NetworkIdentity& identity,
                                 bool authorityState);

    // ---- message handlers ----
    void OnPeerInfo(NetworkMessage& netMsg);
    void OnPeerClientAuthority(NetworkMessage& netMsg);
    void OnServerReconnectPlayerMessage(NetworkMessage& netMsg);

    // ---- controls ----
    void OnGUI();
    std::vector<NetworkGUIControl> Layout();

    // ---- overridable ----
    virtual void OnClientDisconnectedFromHost(NetworkConnection& conn, SceneChangeOption& sceneChange);
    virtual void OnServerHostShutdown() {}
    virtual void OnServerReconnectPlayer(NetworkConnection& newConnection, const GameObjectRef& oldPlayer,
                                         int oldConnectionId, int16_t playerControllerId);
    virtual void OnServerReconnectPlayer(NetworkConnection& newConnection, const GameObjectRef& oldPlayer,
                                         int oldConnectionId, int16_t playerControllerId,
                                         NetworkReader& extraMessageReader);
    virtual void OnServerReconnectObject(NetworkConnection& newConnection, const GameObjectRef& oldObject,
                                         int oldConnectionId);
    virtual void OnPeersUpdated(const NetworkSystem::PeerListMessage& peers);
    virtual void OnAuthorityUpdated(const GameObjectRef& go, int connectionId, bool authorityGranted);
    virtual bool FindNewHost(NetworkSystem::PeerInfoMessage& newHost, bool& youAreNewHost);

    static MonoClass* Register(MonoImage* image);
    // Tests and benchmarks: a peer list as if the server had sent it.
    void SetPeersForTests(std::vector<NetworkSystem::PeerInfoMessage> peers) { m_Peers = std::move(peers); }

private:
    bool FromServer(const NetworkMessage& netMsg, const char* what) const;
    // Whether a claim may take the old owner's object; logs the refusal.
    bool ClaimAllowed(const NetworkConnection& claimant, int oldConnectionId, NetworkInstanceId netId) const;
    bool CanReconnect(const char* what, const NetworkConnection& newConnection, const GameObjectRef& oldObject,
                      int oldConnectionId) const;
    void LeaveGame();
    // The panel's title line, then false with a notice on the platform without migration.
    bool LayoutHeader(std::vector<NetworkGUIControl>& page, const char* title, int& y) const;
    void LayoutHost(std::vector<NetworkGUIControl>& page);
    void LayoutClient(std::vector<NetworkGUIControl>& page);

    NetworkClient* m_Client = nullptr;
    std::optional<MatchInfo> m_MatchInfo;
    std::optional<std::vector<NetworkSystem::PeerInfoMessage>> m_Peers;
    std::map<int, ConnectionPendingPlayers> m_PendingPlayers;
    bool m_DisconnectedFromHost = false;
    bool m_HostWasShutdown = false;
    int m_OldServerConnectionId = -1;
    // The old list's address of each old connection id, kept when this process became the host.
    std::map<int, std::string> m_ClaimAddresses;
    // This process's connection id on the old host, claimed back by its own local client.
    int m_OwnOldId = -1;
    // Accepted claims, both ways: old connection id to claimant, claimant to old connection id.
    std::map<int, int> m_ClaimantOfOldId;
    std::map<int, int> m_OldIdOfClaimant;
};
} // namespace OrvaneEngine::Networking

#include "scripting-api/networking/components/NetworkMigrationManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/networking/ManagedBase.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"
#include "scripting-api/networking/transport/TransportCalls.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <utility>

namespace OrvaneEngine::Networking
{
const char* const NetworkMigrationManager::kHostAddressPlaceholder = "localhost";

namespace
{
// The most entries one peer's object list takes from authority changes.
constexpr size_t kMaxPeerObjects = 65535;

// A peer list whose peers are written already: its connection id, then those bytes.
class WrittenPeerList : public MessageBase
{
public:
    explicit WrittenPeerList(const NetworkWriter& peers) : m_Peers(peers) {}
    void Serialize(NetworkWriter& writer) const override
    {
        writer.WritePackedUInt32(static_cast<uint32_t>(oldServerConnectionId));
        writer.Write(m_Peers.AsArray(), static_cast<int>(m_Peers.get_FullPosition()));
    }

    int32_t oldServerConnectionId = 0;

private:
    const NetworkWriter& m_Peers;
};

bool SameHostAddress(const std::string& a, const std::string& b)
{
    const auto canonical = [](const std::string& address) {
        return address == "localhost" ? std::string("127.0.0.1") : address;
    };
    return canonical(a) == canonical(b);
}
} // namespace

NetworkMigrationManager::NetworkMigrationManager() = default;
NetworkMigrationManager::~NetworkMigrationManager() = default;

void NetworkMigrationManager::Start()
{
    Reset(-1);
}

void NetworkMigrationManager::OnDestroy()
{
    if (NetworkManager* manager = NetworkManager::get_singleton())
        if (manager->get_migrationManager() == this)
            manager->SetupMigrationManager(nullptr);
}

void NetworkMigrationManager::Reset(int reconnectId)
{
    m_OldServerConnectionId = -1;
    waitingToBecomeNewHost = false;
    waitingReconnectToNewHost = false;
    m_DisconnectedFromHost = false;
    m_HostWasShutdown = false;
    ClientScene::SetReconnectId(reconnectId, m_Peers ? &*m_Peers : nullptr);
    if (NetworkManager* manager = NetworkManager::get_singleton())
        manager->SetupMigrationManager(this);
}

void NetworkMigrationManager::Initialize(NetworkClient* newClient, const MatchInfo* newMatchInfo)
{
    if (LogFilter::get_logDev())
        Debug::Log("NetworkMigrationManager initialize");
    m_Client = newClient;
    if (newMatchInfo != nullptr)
        m_MatchInfo = *newMatchInfo;
    else
        m_MatchInfo.reset();
    if (newClient == nullptr)
        return;
    using D = NetworkMessageDelegate;
    newClient->RegisterHandlerSafe(MsgType::PeerInfo, D::Bind<&NetworkMigrationManager::OnPeerInfo>(this, "OnPeerInfo"));
    newClient->RegisterHandlerSafe(MsgType::PeerClientAuthority,
                                   D::Bind<&NetworkMigrationManager::OnPeerClientAuthority>(this,
                                                                                            "OnPeerClientAuthority"));
    // The callback outlives no manager: it checks that this one still exists.
    const ObjectRef<NetworkMigrationManager> self(this);
    NetworkIdentity::clientAuthorityCallback = [self](const std::shared_ptr<NetworkConnection>& conn,
                                                      NetworkIdentity& identity, bool authorityState) {
        if (self)
            self.GetWrapper()->AssignAuthorityCallback(conn, identity, authorityState);
    };
}

void NetworkMigrationManager::AssignAuthorityCallback(const std::shared_ptr<NetworkConnection>& conn,
                                                      NetworkIdentity& identity, bool authorityState)
{
    NetworkSystem::PeerAuthorityMessage msg;
    msg.connectionId = conn != nullptr ? conn->connectionId : -1;
    msg.netId = identity.get_netId();
    msg.authorityState = authorityState;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("AssignAuthorityCallback send for netId%u", identity.get_netId().get_Value()));
    // A copy: a send may reach a handler that changes the list.
    const std::vector<std::shared_ptr<NetworkConnection>> connections = NetworkServer::get_connections();
    for (const std::shared_ptr<NetworkConnection>& each : connections)
        if (each != nullptr)
            each->Send(MsgType::PeerClientAuthority, msg);
}

void NetworkMigrationManager::SendPeerInfo()
{
    if (!hostMigration || NetworkServer::TryGetInstance() == nullptr)
        return;
    NetworkSystem::PeerListMessage listMsg;
    std::vector<NetworkSystem::PeerInfoMessage> addresses;
    const std::vector<std::shared_ptr<NetworkConnection>> connections = NetworkServer::get_connections();
    addresses.reserve(connections.size());
    for (size_t i = 0; i < connections.size(); ++i)
    {
        const std::shared_ptr<NetworkConnection>& conn = connections[i];
        if (conn == nullptr)
            continue;
        NetworkSystem::PeerInfoMessage peerInfo;
        std::string address;
        int port = 0;
        uint8_t error = 0;
        GetTransportCalls().GetConnectionInfo(NetworkServer::get_serverHostId(), conn->connectionId, address, port,
                                              error);
        peerInfo.connectionId = conn->connectionId;
        peerInfo.port = port;
        if (i == 0)
        {
            peerInfo.port = NetworkServer::get_listenPort();
            peerInfo.isHost = true;
            peerInfo.address = kHostAddressPlaceholder;
        }
        else
        {
            peerInfo.address = std::move(address);
            peerInfo.isHost = false;
        }
        std::vector<NetworkSystem::PeerInfoPlayer> players;
        const auto& owned = conn->get_clientOwnedObjects();
        players.reserve(conn->get_playerControllers().size() + (owned ? owned->size() : 0));
        for (const PlayerController& player : conn->get_playerControllers())
        {
            if (!player.IsValid() || !player.gameObject)
                continue;
            NetworkIdentity* identity = NetworkIdentity::FindOn(player.gameObject);
            if (identity == nullptr)
                continue;
            players.push_back({identity->get_netId(), player.playerControllerId});
        }
        if (owned)
        {
            for (const NetworkInstanceId& netId : *owned)
            {
                NetworkIdentity* identity = NetworkServer::FindLocalObject(netId);
                if (identity != nullptr && identity->get_playerControllerId() == -1)
                    players.push_back({netId, -1});
            }
        }
        if (!players.empty())
            peerInfo.playerIds = std::move(players);
        addresses.push_back(std::move(peerInfo));
    }
    listMsg.peers = std::move(addresses);
    // Every connection's copy differs only in its leading id: the peers are written once and each
    // send puts its own id before a copy of them, the bytes a whole serialisation per send writes.
    // A list that cannot be written, or is too long to send, goes the long way, so that each send
    // refuses it as it would.
    const auto sendToEach = [&connections](auto& message)
    {
        for (const std::shared_ptr<NetworkConnection>& conn : connections)
        {
            if (conn == nullptr)
                continue;
            message.oldServerConnectionId = conn->connectionId;
            conn->Send(MsgType::PeerInfo, message);
        }
    };
    NetworkWriter peersWriter;
    listMsg.SerializePeers(peersWriter);
    if (peersWriter.IsUnsendable() ||
        peersWriter.get_FullPosition() > static_cast<uint32_t>(NetworkWriter::kMaxArrayBytes))
    {
        sendToEach(listMsg);
        return;
    }
    WrittenPeerList written(peersWriter);
    sendToEach(written);
}

bool NetworkMigrationManager::FromServer(const NetworkMessage& netMsg, const char* what) const
{
    // Lists and authority changes are the host's word: no other connection gives them.
    if (m_Client != nullptr && m_Client->get_connection() != nullptr && netMsg.conn == m_Client->get_connection().get())
        return true;
    if (LogFilter::get_logError())
        Debug::LogError(Format("NetworkMigrationManager: %s refused: it did not come from this client's server", what));
    return false;
}

void NetworkMigrationManager::OnPeerInfo(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("OnPeerInfo");
    if (!FromServer(netMsg, "a peer list"))
        return;
    netMsg.ReadMessage(peerListMessage);
    m_Peers = peerListMessage.peers;
    m_OldServerConnectionId = peerListMessage.oldServerConnectionId;
    if (m_Peers)
    {
        // Only this client's own entry is marked, whatever the list carried.
        for (NetworkSystem::PeerInfoMessage& peer : *m_Peers)
            peer.isYou = false;
        for (NetworkSystem::PeerInfoMessage& peer : *m_Peers)
        {
            if (LogFilter::get_logDebug())
                Debug::Log(Format("peer conn %d your conn %d", peer.connectionId, m_OldServerConnectionId));
            if (peer.connectionId == m_OldServerConnectionId)
            {
                peer.isYou = true;
                break;
            }
        }
    }
    OnPeersUpdated(peerListMessage);
}

void NetworkMigrationManager::OnPeerClientAuthority(NetworkMessage& netMsg)
{
    if (!FromServer(netMsg, "an authority change"))
        return;
    const auto msg = netMsg.ReadMessage<NetworkSystem::PeerAuthorityMessage>();
    if (LogFilter::get_logDebug())
        Debug::Log(Format("OnPeerClientAuthority for netId:%u", msg.netId.get_Value()));
    if (!m_Peers)
        return;
    for (NetworkSystem::PeerInfoMessage& peer : *m_Peers)
    {
        if (peer.connectionId != msg.connectionId)
            continue;
        if (!peer.playerIds)
            peer.playerIds.emplace();
        std::vector<NetworkSystem::PeerInfoPlayer>& players = *peer.playerIds;
        const auto found = std::find_if(players.begin(), players.end(),
                                        [&](const NetworkSystem::PeerInfoPlayer& p) { return p.netId == msg.netId; });
        if (msg.authorityState)
        {
            if (found != players.end())
                return;
            if (players.size() < kMaxPeerObjects)
                players.push_back({msg.netId, -1});
        }
        else if (found != players.end())
        {
            players.erase(found);
        }
    }
    OnAuthorityUpdated(ClientScene::FindLocalObject(msg.netId), msg.connectionId, msg.authorityState);
}

bool NetworkMigrationManager::LostHostOnClient(NetworkConnection& conn)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkMigrationManager client OnDisconnectedFromHost");
    if (NetworkPlatform() == kPlatformWithoutMigration)
    {
        if (LogFilter::get_logError())
            Debug::LogError("LostHostOnClient: Host migration not supported on this platform");
        return false;
    }
    if (m_Client == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkMigrationManager LostHostOnHost client was never initialized.");
        return false;
    }
    if (!hostMigration)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkMigrationManager LostHostOnHost migration not enabled.");
        return false;
    }
    m_DisconnectedFromHost = true;
    DisablePlayerObjects();
    uint8_t error = 0;
    if (m_Client->get_connection() != nullptr)
        GetTransportCalls().Disconnect(m_Client->get_hostId(), m_Client->get_connection()->connectionId, error);
    if (m_OldServerConnectionId == -1)
        return false;
    SceneChangeOption sceneChange = SceneChangeOption::StayInCurrentScene;
    OnClientDisconnectedFromHost(conn, sceneChange);
    return sceneChange == SceneChangeOption::StayInCurrentScene;
}

void NetworkMigrationManager::LostHostOnHost()
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkMigrationManager LostHostOnHost");
    if (NetworkPlatform() == kPlatformWithoutMigration)
    {
        if (LogFilter::get_logError())
            Debug::LogError("LostHostOnHost: Host migration not supported on this platform");
        return;
    }
    OnServerHostShutdown();
    if (!m_Peers)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkMigrationManager LostHostOnHost no peers");
        return;
    }
    if (m_Peers->size() != 1)
        m_HostWasShutdown = true;
}

void NetworkMigrationManager::DisablePlayerObjects()
{
    if (LogFilter::get_logDev())
        Debug::Log("NetworkMigrationManager DisablePlayerObjects");
    if (!m_Peers)
        return;
    for (const NetworkSystem::PeerInfoMessage& peer : *m_Peers)
    {
        if (!peer.playerIds)
            continue;
        for (const NetworkSystem::PeerInfoPlayer& player : *peer.playerIds)
        {
            if (LogFilter::get_logDev())
                Debug::Log(Format("DisablePlayerObjects disable player for %s netId:%u control:%d",
                                  peer.address.c_str(), player.netId.get_Value(), player.playerControllerId));
            const GameObjectRef obj = ClientScene::FindLocalObject(player.netId);
            if (!obj)
            {
                if (LogFilter::get_logWarn())
                    Debug::LogWarning(Format("DisablePlayerObjects didnt find local object for conn %d netId:%u",
                                             peer.connectionId, player.netId.get_Value()));
                continue;
            }
            obj.SetActive(false);
            AddPendingPlayer(obj, peer.connectionId, player.netId, player.playerControllerId);
        }
    }
}

void NetworkMigrationManager::AddPendingPlayer(const GameObjectRef& obj, int connectionId, NetworkInstanceId netId,
                                               int16_t playerControllerId)
{
    m_PendingPlayers[connectionId].players.push_back({netId, playerControllerId, obj});
}

GameObjectRef NetworkMigrationManager::FindPendingPlayer(int connectionId, NetworkInstanceId netId,
                                                         int16_t playerControllerId) const
{
    const auto entry = m_PendingPlayers.find(connectionId);
    if (entry == m_PendingPlayers.end())
        return GameObjectRef();
    for (const PendingPlayerInfo& info : entry->second.players)
        if (info.netId == netId && info.playerControllerId == playerControllerId)
            return info.obj;
    return GameObjectRef();
}

void NetworkMigrationManager::RemovePendingPlayer(int connectionId)
{
    m_PendingPlayers.erase(connectionId);
}

bool NetworkMigrationManager::FindNewHost(NetworkSystem::PeerInfoMessage& newHost, bool& youAreNewHost)
{
    if (!m_Peers)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkMigrationManager FindLowestHost no peers");
        newHost = NetworkSystem::PeerInfoMessage();
        youAreNewHost = false;
        return false;
    }
    if (LogFilter::get_logDev())
        Debug::Log("NetworkMigrationManager FindLowestHost");
    newHost = NetworkSystem::PeerInfoMessage();
    newHost.connectionId = kNoNewHost;
    youAreNewHost = false;
    int ownId = -1;
    for (const NetworkSystem::PeerInfoMessage& peer : *m_Peers)
    {
        if (peer.connectionId == 0 || peer.isHost)
            continue;
        if (peer.isYou)
            ownId = peer.connectionId;
        if (peer.connectionId < newHost.connectionId)
            newHost = peer;
    }
    if (newHost.connectionId == kNoNewHost)
        return false;
    youAreNewHost = newHost.connectionId == ownId;
    if (LogFilter::get_logDev())
        Debug::Log(Format("FindNewHost new host is %s", newHost.address.c_str()));
    return true;
}

bool NetworkMigrationManager::BecomeNewHost(int port)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("NetworkMigrationManager BecomeNewHost %s",
                          m_MatchInfo ? m_MatchInfo->ToString().c_str() : "(none)"));
    NetworkServer::RegisterHandler(MsgType::ReconnectPlayer,
                                   NetworkMessageDelegate::Bind<&NetworkMigrationManager::OnServerReconnectPlayerMessage>(
                                       this, "OnServerReconnectPlayerMessage"));
    // Claims are checked against the old host's last list: the new one is about to replace it.
    // They start during BecomeHost: this process's own client claims its player back at once.
    m_ClaimAddresses.clear();
    m_ClaimantOfOldId.clear();
    m_OldIdOfClaimant.clear();
    m_OwnOldId = m_OldServerConnectionId;
    // The old host's own claims come from where this process's client reached it. That address is
    // read now, not when the client started: any address but the local one is looked up after
    // Connect returns, so at the start it is not known yet.
    const std::string oldHostAddress = m_Client != nullptr ? m_Client->get_serverIp() : std::string();
    if (m_Peers)
        for (const NetworkSystem::PeerInfoMessage& peer : *m_Peers)
            m_ClaimAddresses[peer.connectionId] = peer.connectionId == 0 ? oldHostAddress : peer.address;
    static const std::vector<NetworkSystem::PeerInfoMessage> kNoPeers;
    NetworkClient* newClient = NetworkServer::BecomeHost(m_Client, port, m_MatchInfo ? &*m_MatchInfo : nullptr,
                                                         m_OldServerConnectionId, m_Peers ? *m_Peers : kNoPeers);
    if (newClient == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkMigrationManager NetworkServer.BecomeHost failed");
        return false;
    }
    if (NetworkManager* manager = NetworkManager::get_singleton())
    {
        manager->RegisterServerMessages();
        manager->UseExternalClient(newClient);
    }
    else
    {
        Debug::LogWarning("MigrationManager BecomeNewHost - no NetworkManager.");
    }
    newClient->RegisterHandlerSafe(MsgType::PeerInfo,
                                   NetworkMessageDelegate::Bind<&NetworkMigrationManager::OnPeerInfo>(this, "OnPeerInfo"));
    // Lists now come from this process's own server, through the new local client.
    m_Client = newClient;
    RemovePendingPlayer(m_OldServerConnectionId);
    Reset(-1);
    SendPeerInfo();
    return true;
}

bool NetworkMigrationManager::ClaimAllowed(const NetworkConnection& claimant, int oldConnectionId,
                                           NetworkInstanceId netId) const
{
    const auto refuse = [&](const char* why) {
        Debug::LogWarning(Format("NetworkMigrationManager: claim refused (%s): claimant %d, old connection %d, "
                                 "netId %u",
                                 why, claimant.connectionId, oldConnectionId, netId.get_Value()));
        return false;
    };
    const auto boundOld = m_ClaimantOfOldId.find(oldConnectionId);
    if (boundOld != m_ClaimantOfOldId.end() && boundOld->second != claimant.connectionId)
        return refuse("the old connection is claimed by another");
    const auto boundClaimant = m_OldIdOfClaimant.find(claimant.connectionId);
    if (boundClaimant != m_OldIdOfClaimant.end() && boundClaimant->second != oldConnectionId)
        return refuse("the claimant claimed another old connection");
    // This process's own client, through its local connection, takes back only its own objects.
    if (dynamic_cast<const ZLocalConnectionToClient*>(&claimant) != nullptr)
        return oldConnectionId == m_OwnOldId ? true : refuse("the local client claims another's objects");
    // A relay hides the peers' own addresses.
    if (m_MatchInfo && m_MatchInfo->usingRelay)
        return true;
    const auto expected = m_ClaimAddresses.find(oldConnectionId);
    if (expected == m_ClaimAddresses.end())
        return refuse("no address for the old connection");
    std::string address;
    int port = 0;
    uint8_t error = 0;
    GetTransportCalls().GetConnectionInfo(NetworkServer::get_serverHostId(), claimant.connectionId, address, port,
                                          error);
    if (!SameHostAddress(address, expected->second))
        return refuse("another address");
    return true;
}

void NetworkMigrationManager::OnServerReconnectPlayerMessage(NetworkMessage& netMsg)
{
    const auto msg = netMsg.ReadMessage<NetworkSystem::ReconnectMessage>();
    if (LogFilter::get_logDev())
        Debug::Log(Format("OnReconnectMessage: connId=%d playerControllerId:%d netId:%u", msg.oldConnectionId,
                          msg.playerControllerId, msg.netId.get_Value()));
    if (netMsg.conn == nullptr)
        return;
    const GameObjectRef playerObject = FindPendingPlayer(msg.oldConnectionId, msg.netId, msg.playerControllerId);
    if (!playerObject)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("OnReconnectMessage connId=%d player null for netId:%u msg.playerControllerId:%d",
                                   msg.oldConnectionId, msg.netId.get_Value(), msg.playerControllerId));
        return;
    }
    if (playerObject.get_activeSelf())
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("OnReconnectMessage connId=%d player already active?", msg.oldConnectionId));
        return;
    }
    if (!ClaimAllowed(*netMsg.conn, msg.oldConnectionId, msg.netId))
        return;
    m_ClaimantOfOldId[msg.oldConnectionId] = netMsg.conn->connectionId;
    m_OldIdOfClaimant[netMsg.conn->connectionId] = msg.oldConnectionId;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("OnReconnectMessage: player=%s", playerObject.get_name().c_str()));
    NetworkConnection& claimant = *netMsg.conn;
    if (msg.playerControllerId == -1)
    {
        OnServerReconnectObject(claimant, playerObject, msg.oldConnectionId);
    }
    else if (msg.extraMessageSize != 0 && msg.extraMessageBytes != nullptr)
    {
        NetworkReader extraReader(msg.extraMessageBytes);
        OnServerReconnectPlayer(claimant, playerObject, msg.oldConnectionId, msg.playerControllerId, extraReader);
    }
    else
    {
        OnServerReconnectPlayer(claimant, playerObject, msg.oldConnectionId, msg.playerControllerId);
    }
}

bool NetworkMigrationManager::CanReconnect(const char* what, const NetworkConnection& newConnection,
                                           const GameObjectRef& oldObject, int oldConnectionId) const
{
    if (!NetworkServer::get_active())
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("%s must have active server", what));
        return false;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("%s: oldConnId=%d obj=%s conn:%d", what, oldConnectionId, oldObject.get_name().c_str(),
                          newConnection.connectionId));
    if (m_PendingPlayers.count(oldConnectionId) == 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("%s oldConnId=%d not found.", what, oldConnectionId));
        return false;
    }
    return true;
}

bool NetworkMigrationManager::ReconnectObjectForConnection(NetworkConnection& newConnection,
                                                           const GameObjectRef& oldObject, int oldConnectionId)
{
    if (!CanReconnect("ReconnectObjectForConnection", newConnection, oldObject, oldConnectionId))
        return false;
    oldObject.SetActive(true);
    if (NetworkIdentity* identity = NetworkIdentity::FindOn(oldObject))
        identity->SetNetworkInstanceId(NetworkInstanceId(0));
    if (!NetworkServer::SpawnWithClientAuthority(oldObject, newConnection.shared_from_this()))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("ReconnectObjectForConnection oldConnId=%d SpawnWithClientAuthority failed.",
                                   oldConnectionId));
        return false;
    }
    return true;
}

bool NetworkMigrationManager::ReconnectPlayerForConnection(NetworkConnection& newConnection,
                                                           const GameObjectRef& oldPlayer, int oldConnectionId,
                                                           int16_t playerControllerId)
{
    if (!CanReconnect("ReconnectPlayerForConnection", newConnection, oldPlayer, oldConnectionId))
        return false;
    oldPlayer.SetActive(true);
    NetworkServer::Spawn(oldPlayer);
    if (!NetworkServer::AddPlayerForConnection(newConnection.shared_from_this(), oldPlayer, playerControllerId))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("ReconnectPlayerForConnection oldConnId=%d AddPlayerForConnection failed.",
                                   oldConnectionId));
        return false;
    }
    if (NetworkServer::get_localClientActive())
        SendPeerInfo();
    return true;
}

// ---- overridable defaults -------------------------------------------------------------------

void NetworkMigrationManager::OnClientDisconnectedFromHost(NetworkConnection&, SceneChangeOption& sceneChange)
{
    sceneChange = SceneChangeOption::StayInCurrentScene;
}

void NetworkMigrationManager::OnServerReconnectPlayer(NetworkConnection& newConnection, const GameObjectRef& oldPlayer,
                                                      int oldConnectionId, int16_t playerControllerId)
{
    ReconnectPlayerForConnection(newConnection, oldPlayer, oldConnectionId, playerControllerId);
}

void NetworkMigrationManager::OnServerReconnectPlayer(NetworkConnection& newConnection, const GameObjectRef& oldPlayer,
                                                      int oldConnectionId, int16_t playerControllerId, NetworkReader&)
{
    ReconnectPlayerForConnection(newConnection, oldPlayer, oldConnectionId, playerControllerId);
}

void NetworkMigrationManager::OnServerReconnectObject(NetworkConnection& newConnection, const GameObjectRef& oldObject,
                                                      int oldConnectionId)
{
    ReconnectObjectForConnection(newConnection, oldObject, oldConnectionId);
}

void NetworkMigrationManager::OnPeersUpdated(const NetworkSystem::PeerListMessage& peers)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("NetworkMigrationManager NumPeers %zu", peers.peers ? peers.peers->size() : size_t{0}));
}

void NetworkMigrationManager::OnAuthorityUpdated(const GameObjectRef& go, int connectionId, bool authorityGranted)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("NetworkMigrationManager OnAuthorityUpdated for %s conn:%d state:%d",
                          go ? go.get_name().c_str() : "(none)", connectionId, authorityGranted ? 1 : 0));
}

// ---- controls -------------------------------------------------------------------------------

void NetworkMigrationManager::LeaveGame()
{
    if (NetworkManager* manager = NetworkManager::get_singleton())
    {
        manager->SetupMigrationManager(nullptr);
        manager->StopHost();
    }
    else
    {
        Debug::LogWarning("MigrationManager LeaveGame - No NetworkManager.");
    }
    Reset(-1);
}

bool NetworkMigrationManager::LayoutHeader(std::vector<NetworkGUIControl>& page, const char* title, int& y) const
{
    using Kind = NetworkGUIControl::Kind;
    const float x = static_cast<float>(offsetX);
    AddControl(page, Kind::Label, x, static_cast<float>(y), 200, 40,
               title + std::to_string(m_OldServerConnectionId) + ")");
    y += 25;
    if (NetworkPlatform() != kPlatformWithoutMigration)
        return true;
    AddControl(page, Kind::Label, x, static_cast<float>(y), 200, 40, "Host Migration not supported here");
    return false;
}

void NetworkMigrationManager::LayoutHost(std::vector<NetworkGUIControl>& page)
{
    using Kind = NetworkGUIControl::Kind;
    const float x = static_cast<float>(offsetX);
    int y = offsetY;
    if (!LayoutHeader(page, "Host Was Shutdown ID(", y))
        return;
    if (!waitingReconnectToNewHost)
    {
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Pick New Host").pressed = [this] {
            bool youAreNewHost = false;
            if (!FindNewHost(newHostInfo, youAreNewHost))
                return;
            newHostAddress = newHostInfo.address;
            if (youAreNewHost)
                Debug::LogWarning("New host is this host, which was shut down");
            else
                waitingReconnectToNewHost = true;
        };
    }
    else
    {
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Reconnect as Client").pressed = [this] {
            Reset(0);
            NetworkManager* manager = NetworkManager::get_singleton();
            if (manager == nullptr)
            {
                Debug::LogWarning("MigrationManager Old Host Reconnect - No NetworkManager.");
                return;
            }
            // The new host's address: the manager's own is "localhost" since it hosted.
            manager->networkAddress = newHostAddress;
            manager->StartClient();
        };
    }
    y += 25;
    AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Leave Game").pressed = [this] { LeaveGame(); };
}

void NetworkMigrationManager::LayoutClient(std::vector<NetworkGUIControl>& page)
{
    using Kind = NetworkGUIControl::Kind;
    const float x = static_cast<float>(offsetX);
    int y = offsetY;
    if (!LayoutHeader(page, "Lost Connection To Host ID(", y))
        return;
    if (!waitingToBecomeNewHost && !waitingReconnectToNewHost)
    {
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Pick New Host").pressed = [this] {
            bool youAreNewHost = false;
            if (!FindNewHost(newHostInfo, youAreNewHost))
                return;
            newHostAddress = newHostInfo.address;
            if (youAreNewHost)
                waitingToBecomeNewHost = true;
            else
                waitingReconnectToNewHost = true;
        };
        y += 25;
    }
    else if (waitingReconnectToNewHost)
    {
        AddControl(page, Kind::Label, x, static_cast<float>(y), 200, 40, "New Host is " + newHostAddress);
        y += 25;
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Reconnect To New Host").pressed = [this] {
            Reset(m_OldServerConnectionId);
            NetworkManager* manager = NetworkManager::get_singleton();
            if (manager == nullptr || manager->client == nullptr)
            {
                Debug::LogWarning("MigrationManager Reconnect - No NetworkManager.");
                return;
            }
            manager->networkAddress = newHostAddress;
            manager->client->ReconnectToNewHost(newHostAddress, manager->networkPort);
        };
        y += 25;
    }
    else
    {
        AddControl(page, Kind::Label, x, static_cast<float>(y), 200, 40, "You are the new host");
        y += 25;
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Become The New Host").pressed = [this] {
            if (NetworkManager* manager = NetworkManager::get_singleton())
                BecomeNewHost(manager->networkPort);
            else
                Debug::LogWarning("MigrationManager BecomeNewHost - No NetworkManager.");
        };
        y += 25;
    }
    AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Leave Game").pressed = [this] { LeaveGame(); };
}

std::vector<NetworkGUIControl> NetworkMigrationManager::Layout()
{
    std::vector<NetworkGUIControl> page;
    if (!showGUI)
        return page;
    if (m_HostWasShutdown)
        LayoutHost(page);
    else if (m_DisconnectedFromHost)
        LayoutClient(page);
    return page;
}

void NetworkMigrationManager::OnGUI()
{
    DrawControls(Layout());
}

MonoClass* NetworkMigrationManager::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkMigrationManager");
    builder.Parent(MonoBehaviourBaseClass())
        .CppType<NetworkMigrationManager>()
        .Method<&NetworkMigrationManager::Start>("Start", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkMigrationManager::OnDestroy>("OnDestroy", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkMigrationManager::OnGUI>("OnGUI", METHOD_ATTRIBUTE_PRIVATE);
    // The settings only: the peers, the new host and the pending players are the session's.
    UI::StoredFields fields(builder);
    fields.Bool("m_HostMigration", ORVANE_SCRIPT_FIELD_OFFSET(NetworkMigrationManager, hostMigration));
    fields.Bool("m_ShowGUI", ORVANE_SCRIPT_FIELD_OFFSET(NetworkMigrationManager, showGUI));
    fields.Int("m_OffsetX", ORVANE_SCRIPT_FIELD_OFFSET(NetworkMigrationManager, offsetX));
    fields.Int("m_OffsetY", ORVANE_SCRIPT_FIELD_OFFSET(NetworkMigrationManager, offsetY));
    return builder.Get();
}
} // namespace OrvaneEngine::Networking

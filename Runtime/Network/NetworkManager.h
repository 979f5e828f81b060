#pragma once
// NetworkManager: the legacy multiplayer layer's one manager. It owns the peer and through it is
// disconnected, a server or a client; it keeps the players, the network views, the group
// switches and the view-ID allocator, pumps the peer's packets once per frame into the handlers
// and sends the state of synchronised views at the send rate. Everything runs on the main thread.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PeerKit
{
class NatPunchthroughClient;
class RakPeerInterface;
struct Packet;
} // namespace PeerKit

namespace Orvane
{
class GameObject;
}

class ConnectionTester;
class MasterServerInterface;
class NetworkView;
class Ping;
struct MessageIdentifier;

// The layer's own message identifiers: the first byte of a message, or a call's relay header.
enum LegacyNetMessage : uint8_t
{
    kStateUpdate = 127,
    kInitialState = 128,
    kClientInit = 129,
    kRemoveRPCsMessage = 130,
    kInitRequest = 131,
    kProxyInitRequest = 132,
    kProxyToServer = 133,
    kProxyToClient = 134,
    kProxyRelayed = 135,
    kProxyServerInit = 136,
};

// One connected peer. On a client the table holds the server's entry alone.
struct PlayerTable
{
    int playerIndex = -1;
    int initIndex = -1;
    PeerKit::SystemAddress address;
    uint32_t receivingGroupMask = 0xFFFFFFFFu;
    uint32_t sendingGroupMask = 0xFFFFFFFFu;
    bool disconnecting = false;
    bool relayed = false;
    std::string guid;
};

// One buffered remote call: replayed, in the order added, to every player that joins later.
struct RPCMsg
{
    std::string name;
    NetworkViewID viewID;
    uint32_t group = 0;
    int sender = 0;
    PeerKit::BitStream stream; // a copy of the call's argument bytes
};

// What a network instantiation carries: the prefab by asset GUID, where to put the clone and
// the view IDs its views take in hierarchy order.
struct InstantiateRecord
{
    uint32_t group = 0;
    OrvaneGUID prefab;
    uint8_t componentIndex = 255; // 255: the prefab game object itself
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    std::vector<NetworkViewID> viewIDs;
};
// False for a record cut short or announcing more view IDs than the bound or its bits allow.
bool ReadInstantiateRecord(PeerKit::BitStream& stream, InstantiateRecord& record);
void WriteInstantiateRecord(PeerKit::BitStream& stream, InstantiateRecord record);

class NetworkManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(NetworkManager, GlobalGameManager, 149, "NetworkManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    // Bounds on what a peer may make us do (a message beyond them is refused and logged).
    static constexpr uint32_t kMaxClientInitBatches = 4096;
    // View IDs one instantiation may carry, and batches one player may hold.
    static constexpr uint32_t kMaxInstantiateViewIDs = 1024;
    static constexpr uint32_t kMaxBatchesPerPlayer = 1024;

    NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NetworkManager() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Connections (the connection set-up) ----
    int InitializeServer(int connections, int listenPort, bool useNat);
    int Connect(const std::string& ip, int remotePort, int listenPort, const std::string& password);
    int Connect(const std::string& ip, int remotePort, const std::string& password);
    int Connect(const std::vector<std::string>& ips, int remotePort, int listenPort, const std::string& password);
    int Connect(const PeerKit::RakNetGUID& server, int listenPort, const std::string& password);
    // Attaches the punch-through plug-in while on.
    void SetUseNat(bool useNat);
    bool GetUseNat() const { return m_UseNat; }
    void SetFacilitatorAddress(const PeerKit::SystemAddress& address) { m_FacilitatorAddress = address; }
    PeerKit::SystemAddress GetFacilitatorAddress(bool resolve);
    void Disconnect(int timeoutMs, bool reset = true);
    void CloseConnection(int player, bool sendDisconnectionNotification);
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    bool IsPasswordProtected() const;
    void InitializeSecurity();
    void SetMaxConnections(int connections);
    int GetMaxConnections() const { return m_MaxConnections; }
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyAddress(const PeerKit::SystemAddress& address) { m_ProxyAddress = address; }
    const PeerKit::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    void SetConnTesterAddress(const PeerKit::SystemAddress& address);
    // A master-server redirect: move to the new facilitator; ignore the old ones' disconnections.
    void SwapFacilitatorID(const PeerKit::SystemAddress& newAddress);
    void SetOldMasterServerAddress(const PeerKit::SystemAddress& address) { m_OldMasterServerAddress = address; }
    const PeerKit::SystemAddress& GetConnTesterAddress() const { return m_ConnTesterAddress; }
    // The connection test's result code (see ConnectionTester); -1 while undetermined.
    int TestConnection(bool natTest, bool force);
    int GetLastTestResult() const { return m_LastTestResult; }
    // Measures the ping on the ping thread, one ping at a time in request order; the manager
    // holds a reference until the thread has it.
    void PingWrapper(Ping& ping);

    // ---- Players and roles ----
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int GetPeerType() const { return m_PeerType; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetConnectionCount() const { return static_cast<int>(m_Players.size()); }
    void GetConnections(int* out) const;
    const std::vector<PlayerTable>& GetPlayerAddresses() const { return m_Players; }

    // The call buffer. A call past either cap is refused (and logged): a server otherwise keeps
    // whatever its clients buffer for as long as it runs.
    static constexpr size_t kMaxBufferedRPCs = 10000;
    static constexpr size_t kMaxBufferedRPCBytes = 8u * 1024u * 1024u;
    bool AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group,
                const PeerKit::BitStream& stream);
    // Client: asks the server. Server (and disconnected): removes each call whose group bit is in
    // the mask, whose view ID matches (the zero ID matches any) and whose sender matches (-1: any).
    void RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<RPCMsg>& GetRPCBuffer() const { return m_RPCBuffer; }
    // Sends a call to every player but the excluded address whose group is open and which is not
    // leaving; a relayed player gets it through the proxy.
    void BroadcastRPC(const char* name, const PeerKit::BitStream& stream, PeerKit::PacketPriority priority,
                      const PeerKit::SystemAddress& excluded, const PeerKit::Time* timestamp, uint32_t group);
    // A server passes a received call on to the other players (modes 1, 2, 5 and 6) and buffers
    // it when the mode asks (bit 2).
    void PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group,
                           PeerKit::Time timestamp, const PeerKit::SystemAddress& sender,
                           const PeerKit::BitStream& stream);
    // Sends a call from this peer: a server to every player (buffering it when the mode asks),
    // a client to the server (through the proxy when it uses one).
    void PerformRPC(const std::string& name, int mode, const PeerKit::BitStream& stream, const NetworkViewID& viewID,
                    uint32_t group);
    void PerformRPCSpecificTarget(const char* name, const PlayerTable& target, const PeerKit::BitStream& stream,
                                  uint32_t group);
    // The server's onward step of a targeted call a client asked it to pass on.
    void PerformRPCRelaySpecific(const char* name, const PeerKit::BitStream& stream, int player);
    // The peer's handler for a remote procedure of that name.
    void RegisterRPC(const char* name, PeerKit::RPCFunction function);
    PlayerTable* GetPlayerEntry(const PeerKit::SystemAddress& address);
    PlayerTable* GetPlayerEntry(int player);
    int GetIndexFromSystemAddress(const PeerKit::SystemAddress& address) const;
    PeerKit::SystemAddress GetSystemAddressFromIndex(int player) const;
    std::string GetIPAddress(int player) const;
    int GetPort(int player) const;
    std::string GetGUID(int player) const;
    int GetPort() const;
    std::string GetGUID() const;
    PeerKit::SystemAddress GetPlayerAddress() const;
    // This peer's address as the systems it is connected to see it (the unassigned address's
    // text and port while none has told it).
    std::string GetExternalIP() const;
    int GetExternalPort() const;
    int GetLastPing(int player) const;
    int GetAveragePing(int player) const { return GetLastPing(player); }
    const PeerKit::SystemAddress& GetServerAddress() const { return m_ServerAddress; }

    // ---- Groups ----
    void SetSendingGroupEnabled(uint32_t group, bool enabled);
    void SetSendingGroupEnabled(int player, uint32_t group, bool enabled);
    void SetReceivingGroupEnabled(int player, uint32_t group, bool enabled);
    bool MaySend(uint32_t group) const;
    bool MaySendToPlayer(const PeerKit::SystemAddress& address, uint32_t group) const;
    bool MayReceiveFromPlayer(const PeerKit::SystemAddress& address, uint32_t group) const;

    // ---- Views and view IDs ----
    void AddNetworkView(ListNode<NetworkView>& node) { m_Views.push_back(node); }
    void AddNonSyncNetworkView(ListNode<NetworkView>& node) { m_NonSyncViews.push_back(node); }
    void AddAllNetworkView(ListNode<NetworkView>& node) { m_AllViews.push_back(node); }
    bool WasViewIdAllocatedByMe(const NetworkViewID& id) const;
    int GetNetworkViewIDOwner(const NetworkViewID& id) const { return m_Allocator.FindOwner(id); }
    NetworkView* ViewIDToNetworkView(const NetworkViewID& id);
    // The highest scene ID number among all views plus 1.
    NetworkViewID AllocateSceneViewID();
    // A new scene ID when another view already has this one, else the ID itself.
    NetworkViewID ValidateSceneViewID(const NetworkView* view, const NetworkViewID& id);
    size_t GetInitIndexCount() const { return m_UsedInitIndices.size(); }
    int GetValidInitIndex();
    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_Allocator; }
    void SetMinimumAllocatableViewIDs(int count);
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }

    // ---- Instantiation and destruction ----
    // The prefabs network instantiation may create, by asset GUID (null removes the entry).
    void SetAssetToPrefab(const OrvaneGUID& guid, Orvane::GameObject* prefab);
    const std::map<OrvaneGUID, PPtr<Orvane::GameObject>>& GetAssetToPrefab() const { return m_AssetToPrefab; }
    // Clones the prefab (a game object or one of its components) here and on every peer; null
    // (logged) when disconnected or the prefab is not in the map.
    Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group);
    Object* NetworkInstantiateImpl(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender,
                                   PeerKit::Time timestamp);
    void DestroyDelayed(const NetworkViewID& viewID);
    void DestroyPlayerObjects(int player);
    NetworkViewID AllocateViewID();
    // The registered procedures' bodies, over the call's arguments.
    void RPCNetworkInstantiate(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender,
                               PeerKit::Time timestamp);
    void RPCNetworkDestroy(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender);
    void RPCRequestViewIDBatch(const PeerKit::SystemAddress& sender);
    void RPCReceiveViewIDBatch(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender);

    // ---- Plain state ----
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    float GetLastStateSendTime() const { return m_LastSendTime; }
    PeerKit::RakPeerInterface* GetPeer() const { return m_Peer; }
    double GetTime() const;
    uint64_t GetTimestamp() const;

    // ---- Events ----
    // Every event also goes to this listener (tools without scripts print them); null: none.
    // hasValue is false for the events without a parameter.
    using EventListener = void (*)(NetworkManager& manager, const char* name, int value, bool hasValue);
    static void SetEventListener(EventListener listener);

    // ---- Dispatch ----
    // Handles the current packet by its identifier.
    void ProcessPacket(uint8_t id);
    // A packet from the peer: the master server's go to its interface, the rest to the dispatch.
    void HandlePacket(PeerKit::Packet& packet);
    // Tests and fuzzing: dispatches a packet as if the peer had received it.
    void DispatchPacketForTests(PeerKit::Packet& packet);
    // Tests and fuzzing: puts the manager into a role without a peer connection behind it.
    void SetRoleForTests(int peerType, const PeerKit::SystemAddress& serverAddress, bool connecting);
    void SetProxyInitRequestedForTests(bool requested) { m_ProxyInitRequested = requested; }

private:
    void HandlePacket(PeerKit::Packet& packet, MasterServerInterface* master);

    // Connection set-up (NetworkConnectionSetup.cpp).
    bool StandardStartup(int maxConnections, int listenPort);
    bool StandardConnect(const PeerKit::SystemAddress& address, const std::string& password);
    bool StandardReliableSend(const PeerKit::SystemAddress& target);
    void ResolveProxy();
    void StartPing(Ping& ping);
    void ReleaseQueuedPings();
    // The service addresses back to 0 with the configured default ports.
    void ResetServiceAddresses();
    void MsgConnectionAccepted();
    void MsgPong();
    void MsgNatResult(uint8_t id);
    void MsgNewConnection(const PeerKit::SystemAddress& relayedAddress);
    void MsgClientInit();
    void MsgProxyServerInit();
    void MsgProxyRelayed();

    // Players.
    void MsgDisconnection(uint8_t id);
    void MsgClientDidDisconnect(const PeerKit::SystemAddress& address);
    void ClientConnectionDisconnected(int reason);
    void MsgStateUpdate(const PeerKit::SystemAddress& sender);
    void SendStateUpdates();
    void CheckPongWait();
    void SendEvent(const MessageIdentifier& message, int value);
    void SendEvent(const MessageIdentifier& message);
    void SendRPCBuffer(const PlayerTable& player);
    void MsgRemoveRPCs();
    void FreeInitIndex(int initIndex);
    void RebuildPrefabToAsset();

    PeerKit::RakPeerInterface* m_Peer = nullptr;
    PeerKit::Packet* m_Packet = nullptr;
    PeerKit::BitStream m_Stream;
    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    float m_LastSendTime = -1.0f;
    int m_PeerType = kDisconnected;
    int m_PlayerID = -1;
    int m_HighestPlayerID = 0;
    int m_MinimumAllocatableViewIDs = 100;
    int m_LevelPrefix = 0;
    int m_DebugLevel = 0;
    int m_MaxConnections = 0;
    PeerKit::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    PeerKit::RakNetGUID m_NatTargetGuid;
    List<NetworkView> m_Views;
    List<NetworkView> m_NonSyncViews;
    List<NetworkView> m_AllViews;
    std::vector<PlayerTable> m_Players;
    std::vector<RPCMsg> m_RPCBuffer;
    std::map<OrvaneGUID, PPtr<Orvane::GameObject>> m_AssetToPrefab;
    std::map<int, OrvaneGUID> m_PrefabToAsset; // by the prefab's instance ID; not stored
    size_t m_RPCBufferBytes = 0;
    NetworkViewIDAllocator m_Allocator;
    std::vector<bool> m_UsedInitIndices;
    uint32_t m_SendingGroups = 0;
    bool m_UseNat = false;
    std::unique_ptr<PeerKit::NatPunchthroughClient> m_NatPunchthrough;
    PeerKit::SystemAddress m_FacilitatorAddress{0u, 50005};
    bool m_WaitingForPong = false;
    bool m_ConnectInProgress = false; // a client between its connect call and ClientInit
    int64_t m_PongWaitStart = 0;
    PeerKit::SystemAddress m_OldMasterServerAddress;
    PeerKit::SystemAddress m_OldFacilitatorAddress;
    PeerKit::SystemAddress m_ConnTesterAddress{0u, 10737};
    std::unique_ptr<ConnectionTester> m_ConnTester;
    // The ping thread and the pings waiting for it, each retained.
    Thread m_PingThread;
    std::deque<Ping*> m_PingQueue;
    int m_LastTestResult = -1;
    PeerKit::SystemAddress m_ProxyAddress{0u, 10746};
    bool m_UseProxy = false;
    bool m_ProxyInitRequested = false; // our 136 went out and its answer is due
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    // Connections and relayed clients whose init request was answered (a repeat is dropped).
    std::vector<PeerKit::SystemAddress> m_InitRequestsSeen;
};

// The layer's own remote procedures, registered with every manager's peer.
void RPCNetworkInstantiate(PeerKit::RPCParameters* parameters);
void RPCReceiveViewIDBatch(PeerKit::RPCParameters* parameters);
void RPCRequestViewIDBatch(PeerKit::RPCParameters* parameters);
void RPCNetworkDestroy(PeerKit::RPCParameters* parameters);

NetworkManager& GetNetworkManager();
NetworkManager* GetNetworkManagerPtr();
void RegisterClass_NetworkManager();

// The layer's log: errors and warnings always, info from debug level 1, the rest from level 2.
void NetworkError(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkWarning(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkInfo(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLog(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

#pragma once
// The user side of one transport host: its connection slots and channels, send calls turned
// into message events for the reactor (long messages cut into fragments), and received events
// turned back into messages (fragments joined, combined messages split). Runs on the caller's
// thread; meets the reactor only through the queues, buses and slot words.
#include "Runtime/Networking/Host.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zarnet
{
enum TransportEventKind : int
{
    kEventData = 0,
    kEventConnect = 1,
    kEventDisconnect = 2,
    kEventNothing = 3,
    kEventBroadcast = 4,
};

struct FragmentedMessageContext
{
    static constexpr uint32_t kMaxFragments = 128;
    uint8_t m_OutgoingGroup = 1;
    uint8_t m_Group = 0; // 0: none being joined
    uint8_t m_Received = 0;
    uint8_t m_Expected = 0;
    UserMessageEvent* m_Fragments[kMaxFragments] = {};
    // Reliable channels: fragments of later groups that arrived while a group was incomplete.
    // Its missing fragments are on their way, so they wait instead of ending it.
    std::vector<UserMessageEvent*> m_Deferred;
};

struct UsrChannel
{
    uint8_t m_ChannelId = 0;
    const QosRow* m_Qos = nullptr;
    std::atomic<UserMessageEvent*> m_PendingReceived{nullptr};
    std::atomic<UserMessageEvent*> m_PendingSend{nullptr};
    std::unique_ptr<FragmentedMessageContext> m_Fragments;
    std::unique_ptr<SequencedArray> m_Sequenced; // the reactor's, kept here with the channel
};

struct UsrConnection
{
    uint16_t m_ConnectionId = 0;
    ConnectionSlot m_Slot;
    std::unique_ptr<UsrChannel[]> m_Channels;
    uint8_t m_ChannelCount = 0;
    const ConnectionConfig* m_Config = nullptr;
    MessageQueue<UserMessageEvent> m_SendQueue{255};
    // The bandwidth bucket of a rate-limited connection, 0 for none: the caller's copy, so a
    // send is judged without reading the reactor's regulator.
    uint32_t m_SendBucket = 0;
};

// A message prepared once and queued to each chosen connection in turn.
struct MulticastState
{
    static constexpr uint32_t kMaxBuffers = 32;
    bool m_Active = false;
    uint8_t m_ChannelId = 0;
    std::vector<uint8_t> m_Data;
};

class VirtualUserHost : public ReactorOrder
{
public:
    VirtualUserHost(const ZarnetHostTopology& topology, CommunicationBuses& buses,
                    std::atomic<uint32_t>* incomingMessages = nullptr,
                    std::atomic<uint32_t>* outgoingMessages = nullptr);
    ~VirtualUserHost() override;
    VirtualUserHost(const VirtualUserHost&) = delete;
    VirtualUserHost& operator=(const VirtualUserHost&) = delete;

    // Makes the slots and the network side; false when the topology has no slot or the socket
    // could not be opened.
    bool Init(const char* address, uint16_t port);

    uint16_t Connect(const char* address, uint16_t port, uint16_t exceptionId, uint8_t& error);
    // A connection to a peer through a relay: the relay is asked for the peer's relay slot with
    // our network, source and node, then the connect request goes through it. A rate of 0
    // sends unlimited; otherwise the bucket holds rate × max(factor, 1) bytes.
    uint16_t ConnectToNetworkPeer(const char* relayAddress, uint16_t port, uint16_t exceptionId, uint16_t relaySlotId,
                                  uint64_t networkId, uint64_t sourceId, uint16_t nodeId, uint32_t bytesPerSec,
                                  float bucketSizeFactor, uint8_t& error);
    uint16_t ConnectSockAddr(const sockaddr* address, uint32_t length, uint16_t exceptionId, uint8_t& error);
    bool Disconnect(uint16_t connectionId, uint8_t& error);
    bool Send(uint16_t connectionId, uint8_t channelId, const uint8_t* data, uint16_t length, uint8_t& error);
    // One message for several default connections: prepared, queued to each, then finished.
    // While one is prepared, Send and PopData are refused (error 8).
    bool StartSendMulticast(uint8_t channelId, const uint8_t* data, uint16_t length, uint8_t& error);
    bool SendMulticast(uint16_t connectionId, uint8_t& error);
    bool FinishSendMulticast(uint8_t& error);
    // One event per call (TransportEventKind).
    int PopData(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize, uint16_t& received,
                uint8_t& error);

    // Registration of this host with a relay server, as a host of a network.
    bool ConnectAsNetworkHost(const char* relayAddress, uint16_t port, uint64_t networkId, uint64_t sourceId,
                              uint16_t nodeId, uint8_t& error);
    bool DisconnectNetworkHost(uint8_t& error);
    // Kind 1 once registered, kind 2 once the registration failed or ended, else kind 3.
    int PopRelayHostData();
    int32_t GetRelayHostStateForTests() const { return m_RelayHost.m_State.load(); }
    uint16_t GetRelayHostNodeForTests() const { return m_RelayHost.m_SourceNode; }

    // Broadcasts are taken only with this key, version and subversion.
    void SetBroadcastCredentials(uint32_t key, uint32_t version, uint32_t subversion);
    // The held broadcast (the last PopData gave kind 4): its sender at the advertised port, and
    // its payload. Without one: error 8; a payload larger than the buffer: error 7.
    bool GetBroadcastConnectionInfo(std::string& address, int& port, uint8_t& error) const;
    bool GetBroadcastConnectionMessage(uint8_t* buffer, uint16_t bufferSize, uint16_t& received, uint8_t& error) const;

    uint32_t GetCurrentRtt(uint16_t connectionId, uint8_t& error);
    // The peer's dotted IPv4 address and port (the relay's when relayed); error 2 for a
    // connection that is not connected.
    bool GetConnectionInfo(uint16_t connectionId, std::string& address, int& port, uint8_t& error) const;
    uint32_t GetNetworkLostPacketNum(uint16_t connectionId, uint8_t& error);
    // Packets sent or received in the last ping interval, scaled to a second of PingTimeout.
    uint32_t GetPacketSentRate(uint16_t connectionId, uint8_t& error);
    uint32_t GetPacketReceivedRate(uint16_t connectionId, uint8_t& error);
    // What the peer receives of ours: its count is not reported, so our sent rate stands in.
    uint32_t GetRemotePacketReceivedRate(uint16_t connectionId, uint8_t& error)
    {
        return GetPacketSentRate(connectionId, error);
    }
    // How long ago, on our clock, the peer's clock read remoteTime; 0 when not positive, and
    // error 8 before the first round-trip sample has set the clock offset.
    uint32_t GetRemoteDelayTimeMS(uint16_t connectionId, uint32_t remoteTime, uint8_t& error);

    ReactorHost* GetReactorHost() override { return m_Host.get(); }
    Host* GetHost() { return m_Host.get(); }
    int32_t GetId() const { return m_Id; }
    void SetId(int32_t id) { m_Id = id; }
    uint32_t GetSlotCount() const { return m_SlotCount; }
    int32_t GetSlotStateForTests(uint16_t id) const { return m_Connections[id].m_Slot.state.load(); }
    const HostTopology& GetTopology() const { return m_Topology; }
    EventBus& GetReceivedEventBusForTests() { return m_ReceivedEvents; }
    EventBus& GetSentEventBusForTests() { return m_SentEvents; }

private:
    uint16_t FindFreeSlot(uint16_t exceptionId);
    uint16_t ClaimForConnect(uint16_t exceptionId, uint8_t& error);
    // A reserved slot with the peer's address, not yet requested.
    uint16_t ClaimWithAddress(const char* address, uint16_t port, uint16_t exceptionId, uint8_t& error);
    // Send after the argument checks: the slot, queue, size and bandwidth checks, then queued.
    bool QueueMessage(uint16_t connectionId, uint8_t channelId, const uint8_t* data, uint16_t length,
                      uint8_t& error);
    bool SendFragmented(UsrConnection& c, UsrChannel& channel, const uint8_t* data, uint16_t length, uint8_t& error);
    UserMessageEvent* MakeSendEvent(UsrConnection& c, uint8_t channelId, const uint8_t* data, uint16_t length);
    void ReleaseSent(UserMessageEvent* event);
    void ReleaseReceived(UserMessageEvent* event);
    void CleanupConnection(UsrConnection& c);
    // Results of the steps of PopData; each returns a kind, or -1 to take the next event.
    int DeliverHeld(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                    uint16_t& received, uint8_t& error, bool freshlyTaken);
    int GetLongMessage(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                       uint16_t& received, uint8_t& error);
    int GetArrayEncodedMessage(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                               uint16_t& received, uint8_t& error, bool freshlyTaken);
    int RedeliverDeferred(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                          uint16_t& received, uint8_t& error);
    int AddFragment(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                    uint16_t& received, uint8_t& error);
    int GetFragmentedMessage(UsrChannel& channel, uint16_t connectionId, uint8_t channelId, uint8_t* buffer,
                             uint16_t bufferSize, uint16_t& received, uint8_t& error, uint16_t& outConnection,
                             uint8_t& outChannel);
    bool ValidConnected(uint16_t connectionId, uint8_t& error) const;

    int32_t m_Id = -1;
    uint32_t m_Instance;
    HostTopology m_Topology;
    CommunicationBuses& m_Buses;
    std::atomic<uint32_t>* m_IncomingMessages;
    std::atomic<uint32_t>* m_OutgoingMessages;
    EventBus m_ReceivedEvents;
    EventBus m_SentEvents;
    uint32_t m_SlotCount = 0;
    std::unique_ptr<UsrConnection[]> m_Connections;
    std::unique_ptr<NetConnection[]> m_NetConnections;
    RelayNetworkHost m_RelayHost;
    BroadcastCredentials m_Broadcast;
    MulticastState m_Multicast;
    std::unique_ptr<Host> m_Host;

    UserMessageEvent* m_Current = nullptr; // held between calls
    uint16_t m_CurrentOffset = 0;          // next sub-message of a combined event
    UsrChannel* m_HeldFragments = nullptr; // a complete message that did not fit the caller's buffer
    UsrChannel* m_Redeliver = nullptr;     // a channel whose deferred fragments are due again
};
} // namespace Zarnet

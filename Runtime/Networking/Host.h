#pragma once
// The network side of one transport host: its UDP socket, its connections' reactor-side
// records, its timer wheel and the presort lists of incoming system packets. Runs only on the
// reactor. It parses every datagram, runs the handshake, keeps connections alive with pings
// that measure round trip and loss, packs the messages of every channel of a connection into
// one packet with acknowledgements, and closes connections on timeouts and protocol faults.
#include "Runtime/Networking/BandwidthRegulator.h"
#include "Runtime/Networking/CommunicationBus.h"
#include "Runtime/Networking/NetChannel.h"
#include "Runtime/Networking/Reactor.h"
#include "Runtime/Networking/Relay.h"
#include "Runtime/Networking/ReplayProtector.h"
#include "Runtime/Networking/TimingWheel.h"
#include "Runtime/Networking/ZarnetConfig.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <sys/socket.h>
#include <vector>

class UdpSocket;

namespace Zarnet
{
// A connection slot's state, shared by the user side and the reactor.
enum ConnectionSlotState : int32_t
{
    kSlotReserved = 0,
    kSlotFree = 1,
    kSlotDisconnectRequested = 2,
    kSlotClosed = 3,
    kSlotConnectRequested = 4,
    kSlotConnectedPending = 8,
    kSlotConnected = 12,
    kSlotAccepting = 20,
};

// The user side's word for a slot and the reason of its next disconnect event.
struct ConnectionSlot
{
    std::atomic<int32_t> state{kSlotFree};
    std::atomic<uint8_t> reason{0};
};

enum SystemPacketType : uint8_t
{
    kPacketConnect = 1,
    kPacketConnectRelayed = 2,
    kPacketDisconnect = 3,
    kPacketPing = 4,
    kPacketRelayConnect = 5,
    kPacketRelayDisconnect = 6,
    kPacketRelayPing = 7,
    kPacketBroadcast = 9,
};

enum TransportError : uint8_t
{
    kErrorOk = 0,
    kErrorWrongHost = 1,
    kErrorWrongConnection = 2,
    kErrorWrongChannel = 3,
    kErrorNoResources = 4,
    kErrorBadMessage = 5,
    kErrorTimeout = 6,
    kErrorMessageToLong = 7,
    kErrorWrongOperation = 8,
    kErrorVersionMismatch = 9,
    kErrorCRCMismatch = 10,
};

constexpr uint32_t kLibVersion = 0x00010001; // on the wire 00 01 00 01
constexpr uint16_t kSystemHeadSize = 11;
constexpr uint16_t kConnectRequestSize = 19;
constexpr uint16_t kRelayedConnectRequestSize = 31;
constexpr uint16_t kDisconnectSize = 16;
constexpr uint16_t kPingSize = 27;
constexpr uint16_t kRelayConnectRequestSize = 27;
constexpr uint16_t kRelayConnectReplySize = 10;
// The relay header ahead of what a relayed connection sends, and the largest system packet.
constexpr uint16_t kRelayHeaderSize = 4;
constexpr uint16_t kMaxSystemPacketSize = 31;
constexpr uint16_t kRelayDisconnectFromRelaySize = 11;
constexpr uint16_t kRelayShortPacketSize = 5; // a host's relay disconnect and keep-alive

// A statistic the reactor writes and the user side reads from its own thread. Each is read on
// its own, so relaxed order is enough, except where a reader must see one value only after
// another (Publish and Observe). Copyable so that a reset can assign a fresh set of statistics.
template<class T>
class SharedStat
{
public:
    explicit SharedStat(T value) : m_Value(value) {}
    SharedStat(const SharedStat& other) : m_Value(other.Load()) {}
    SharedStat& operator=(const SharedStat& other)
    {
        Store(other.Load());
        return *this;
    }
    T Load() const { return m_Value.load(std::memory_order_relaxed); }
    void Store(T value) { m_Value.store(value, std::memory_order_relaxed); }
    // Publish makes what the writer stored before it visible to a reader whose Observe saw it.
    T Observe() const { return m_Value.load(std::memory_order_acquire); }
    void Publish(T value) { m_Value.store(value, std::memory_order_release); }

private:
    std::atomic<T> m_Value;
};

// What the user side reads is held in SharedStat; the rest is the reactor's alone.
struct ConnectionStats
{
    SharedStat<uint32_t> m_RTT{0};
    // Published after m_ClockOffset: a reader that sees a sample here sees its offset.
    SharedStat<uint32_t> m_MinRTT{0xFFFFFFFFu};
    uint32_t m_PeerTimestamp = 0;
    uint32_t m_PeerTimestampArrived = 0;
    SharedStat<int32_t> m_ClockOffset{0};
    uint32_t m_TimerDueTime = 0;
    uint8_t m_OverflowDrop = 0;
    uint8_t m_NetworkDrop = 0;
    uint8_t m_PeerOverflowDrop = 0;
    uint8_t m_PeerNetworkDrop = 0;
    uint32_t m_BytesReceived = 0;
    uint32_t m_BytesDropped = 0;
    uint8_t m_PacketsSent = 0;
    SharedStat<uint32_t> m_PacketsSentSnapshot{0};
    uint32_t m_PacketsExpected = 0;
    uint32_t m_PacketsLost = 0;
    SharedStat<uint32_t> m_PacketsLostTotal{0};
    uint8_t m_PacketsReceived = 0;
    SharedStat<uint32_t> m_PacketsReceivedSnapshot{0};
    uint32_t m_NextSendPass = 0;
    uint32_t m_SendInterval = 0;
    uint8_t m_ReducedPings = 32;

    void Reset(uint32_t now, uint32_t minUpdateTimeout)
    {
        *this = ConnectionStats();
        m_TimerDueTime = now;
        m_NextSendPass = now;
        m_SendInterval = minUpdateTimeout;
    }
};

// One connection, reactor side.
struct NetConnection
{
    TimerLink m_TimerLink;
    uint16_t m_ConnectionId = 0;
    ConnectionSlot* m_Slot = nullptr;
    uint16_t m_RemoteConnectionId = 0;
    uint8_t m_RemoteSession[2] = {}; // raw; all zero while unknown (sessions are odd)
    std::vector<NetChannel> m_Channels;
    uint8_t m_LastChannel = 0;
    sockaddr_storage m_PeerAddress{};
    uint32_t m_PeerAddressLength = 0;
    uint32_t m_LastReceiveTime = 0;
    ConnectionStats m_Stats;
    uint16_t m_PacketId = 0;
    uint8_t m_Session[2] = {};
    uint16_t m_NewestReliableReceived = 0;
    uint64_t m_ReceivedMask = ~0ull;
    uint32_t m_AckLastSent = 0;
    uint8_t m_AckCounter = 0;
    ReplayProtector m_Replay;
    uint8_t m_ConnectAttempts = 0;
    ZarnetMemoryBuffer* m_Packet = nullptr;
    uint16_t m_HeaderSize = 6;
    uint16_t m_HeaderOffset = 0; // where the packet header starts: 4 behind a relay header, which the size counts
    UserMessageEvent* m_Leftover = nullptr;
    RelayNetworkUser m_Relay;
    MessageQueue<UserMessageEvent>* m_SendQueue = nullptr;
    EventBus* m_SentEventBus = nullptr;
    AckWindowArray m_AckWindow;
    uint16_t m_OutgoingReliableId = 0;
    BandwidthRegulator m_Bandwidth;
    const ConnectionConfig* m_Config = nullptr;

    bool KnowsRemoteSession() const { return (m_RemoteSession[0] | m_RemoteSession[1]) != 0; }
    int32_t GetState() const { return m_Slot->state.load(std::memory_order_acquire); }
    void SetState(int32_t state) { m_Slot->state.store(state, std::memory_order_seq_cst); }
};

// Incoming system packets held until the pass handles them, each with a buffer reference.
struct PresortEntry
{
    NetConnection* connection;
    ZarnetMemoryBuffer* buffer;
    uint16_t length;
};

template<size_t Capacity>
struct PresortList
{
    PresortEntry m_Entries[Capacity];
    size_t m_Count = 0;
    bool Full() const { return m_Count >= Capacity; }
};

struct PresortIncomingMessages
{
    PresortList<50> m_Connections;
    PresortList<50> m_Disconnections;
    PresortList<200> m_Pings;
};

// The key, version and subversion a broadcast must carry to be taken, as on the wire.
struct BroadcastCredentials
{
    static constexpr uint16_t kBlockSize = 36;
    uint8_t m_Block[kBlockSize] = {}; // the key (u32 big-endian), then 32 zero bytes
    uint8_t m_Version[4] = {};
    uint8_t m_Subversion[4] = {};
};

constexpr uint16_t kBroadcastHeadSize = 49;

// What a host is given by its user side and the manager.
struct HostContext
{
    CommunicationBuses* buses = nullptr;
    EventBus* receivedEvents = nullptr; // the user side's "ReceivedEventBus"
    uint32_t instance = 0;              // stamped on every event posted
    int32_t hostId = 0;
    std::atomic<uint32_t>* incomingMessages = nullptr; // the manager's total
    RelayNetworkHost* relayHost = nullptr;
    const BroadcastCredentials* broadcast = nullptr; // none: broadcasts are ignored
};

class Host : public ReactorHost
{
public:
    static constexpr uint16_t kMaxHeaderSize = Zarnet::kMaxHeaderSize;

    Host(const HostContext& context, const char* address, uint16_t port, const HostTopology& topology);
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool IsOpen() const;
    int GetDescriptor() const override;
    void CloseSocket() override;
    uint16_t GetPort() const;
    int GetFamily() const { return m_Family; }

    // Takes the connection array of the user side and empties the timer links.
    void AssignConnections(NetConnection* connections, uint32_t count);
    // Resets a connection to its configuration's starting state (user side's set-up, closing).
    void ResetConnection(NetConnection& connection, uint32_t now);

    void UpdateReceive(uint16_t& budget) override;
    void UpdateSend() override;
    void SendBeforeClose() override;

    void CloseConnection(NetConnection& connection);
    void SendDisconnect(NetConnection& connection);
    void DoConnect(NetConnection& connection);
    void SendConnectToRelay(NetConnection& connection);
    // A connection's system packet, behind the relay header when the connection is relayed.
    void SendToPeer(const NetConnection& connection, const uint8_t* bytes, uint16_t length);
    void SendPing(NetConnection& connection);

    // One datagram into the receive path, as if it had come from address (fuzzing, tests).
    void HandleDatagramForTests(const uint8_t* bytes, uint16_t length, const sockaddr* address, uint32_t addressLength);
    Timer& GetTimerForTests() { return *m_Timer; }
    NetConnection* GetConnectionsForTests() { return m_Connections; }

    // Used by the channel machinery.
    const HostContext& GetContext() const { return m_Context; }
    Timer& GetTimer() { return *m_Timer; }
    void PostEvent(UserMessageEvent* event);
    void PostNotification(NetConnection& connection);
    uint32_t RetransmissionTimeout(const NetConnection& connection, const QosRow& qos) const;

private:
    void Receive(uint16_t& budget);
    void HandleIncomingPacket(ZarnetMemoryBuffer* buffer);
    void PresortSystemPacket(ZarnetMemoryBuffer* buffer);
    void PresortPingPacket(NetConnection& connection, ZarnetMemoryBuffer* buffer);
    void HandleBroadcastPacket(ZarnetMemoryBuffer* buffer);
    void HandleRelayPacket(ZarnetMemoryBuffer* buffer);
    void HandleConnectionRelayMessage(const ZarnetMemoryBuffer* buffer);
    void HandleDisconnectionRelayMessage(const ZarnetMemoryBuffer* buffer);
    void RelayHostUpdate(uint32_t now);
    void SendToRelay(const uint8_t* bytes, uint16_t length);
    void DeliverUserPacket(NetConnection& connection, ZarnetMemoryBuffer* buffer);
    void HandleAcks(NetConnection& connection, uint16_t ackedId, uint64_t mask);
    void HandleConnectionMessages();
    void HandleConnectionMessage(const PresortEntry& entry);
    void HandleDisconnectionMessages();
    void HandlePingMessages();
    void HandlePingMessage(NetConnection& connection, const uint8_t* ping, uint32_t receivedAt, uint16_t packetId);
    void HandleTimers();
    void SendUpdate();
    void UpdateSendConnection(NetConnection& connection, uint32_t now);
    void SendRegularPacket(NetConnection& connection, uint32_t now);
    bool AcksDue(const NetConnection& connection, uint32_t now) const;
    void Establish(NetConnection& connection, const uint8_t* ping, uint16_t packetId);
    void NotifyIncommingConnection(NetConnection& connection, uint16_t packetId);
    void SendConnectToPeer(NetConnection& connection);
    void SendSystemPacket(const uint8_t* bytes, uint16_t length, const sockaddr* address, uint32_t addressLength);
    void SendDisconnectTo(const PresortEntry& entry, uint16_t remoteId, uint8_t reason);
    void WriteSystemHead(uint8_t* out, uint8_t type, uint16_t packetId, const NetConnection& connection) const;
    bool FromPeer(const NetConnection& connection, const ZarnetMemoryBuffer* buffer) const;
    void ReleaseHeldMessages(NetConnection& connection);
    void CalculateDropRate(NetConnection& connection);
    NetConnection* FindFreeDefaultSlot();
    NetConnection* FindSlotOfRequester(const ZarnetMemoryBuffer* buffer, uint16_t remoteId);

    HostContext m_Context;
    const HostTopology& m_Topology;
    std::unique_ptr<UdpSocket> m_Socket;
    int m_Family = AF_INET;
    uint16_t m_ReceiveSize;
    std::unique_ptr<Timer> m_Timer;
    ZarnetMemoryBuffer* m_SpareBuffer = nullptr;
    PresortIncomingMessages m_Presort;
    NetConnection* m_Connections = nullptr;
    uint32_t m_ConnectionCount = 0;
    uint16_t m_SendPosition = 0;
};

uint16_t ReadU16(const uint8_t* p);
uint32_t ReadU32(const uint8_t* p);
void WriteU16(uint8_t* p, uint16_t value);
void WriteU32(uint8_t* p, uint32_t value);
} // namespace Zarnet

/*
 * Declares a peer that keeps one record per remote address and drives all of them from the
 * caller's own thread. Update reads the socket, runs the timers and sends what is due. Incoming
 * bytes pass through ProcessDatagram, and finished packets wait in m_Waiting for the application.
 * Outgoing messages wait in a connection's queue and, when reliable, in its inFlight map.
 * Handshake nonces tie a datagram to its connection, and the constants at the top bound what a
 * remote end can make the peer store.
 */
#pragma once
// The kit's peer: connections over one UDP socket, with reliability, ordering channels, split
// messages, pings and remote calls. There is no thread: socket and timer work runs inside the
// calls (Receive, Send, Connect, Ping) and in RakSleep, which runs every live peer once.
#include "Platform/Transport/PeerWire.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Platform/Transport/SocketLayer.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace PeerKit
{
// Where the kit's own log lines go (null: standard error).
using LogHandler = void (*)(const char* line);
// A free function with no peer argument, so the handler applies to the whole process, not to one
// peer.
void SetLogHandler(LogHandler handler);

// The class holds no lock, so calls on one peer must be serialised by its user. That includes
// RakSleep, which also runs peers that belong to other parts of the program. The connection map
// holds unique_ptr, so a peer cannot be copied.
class Peer : public RakPeerInterface
{
public:
    // Bounds of the kit (a peer that meets one drops, refuses or closes, never grows past it).
    static constexpr unsigned kConnectTries = 12;
    // Twelve tries 500 ms apart span 5.5 s from first to last, less than kTimeoutMs.
    static constexpr Time kConnectRetryMs = 500;
    static constexpr Time kTimeoutMs = 10000;
    // Ten of these intervals fit in kTimeoutMs, so a few lost datagrams in a row do not look like
    // a dead link.
    static constexpr Time kKeepAliveMs = 1000;
    static constexpr Time kOccasionalPingMs = 5000;
    static constexpr size_t kMaxWaitingPackets = 4096;
    // 4 MiB. Waiting packets averaging 1024 bytes meet this and kMaxWaitingPackets together;
    // smaller ones meet the count first, larger ones the bytes.
    static constexpr size_t kMaxWaitingBytes = 4u << 20;
    static constexpr size_t kMaxSendQueueBytes = 1u << 20;
    static constexpr size_t kMaxSplitBytes = 256u << 10;
    // Eight assemblies of 256 KiB come to 2 MiB, and every connection has its own splits map.
    static constexpr size_t kMaxSplitsInFlight = 8;
    // Eight times kMaxInFlight, so a full flight of consecutive numbers fits well inside the
    // window.
    static constexpr uint32_t kReceiveWindow = 4096;
    static constexpr size_t kMaxInFlight = 512;
    static constexpr unsigned kUnknownAnswersPerSecond = 64;
    static constexpr size_t kMaxNameLength = 255;

    Peer();
    ~Peer() override;

    bool Startup(unsigned short maxConnections, int threadSleepTimer, const SocketDescriptor* socketDescriptors,
                 unsigned socketDescriptorCount, int threadPriority = -99999) override;
    void Shutdown(unsigned int blockDuration, unsigned char orderingChannel = 0) override;
    bool IsActive() const override { return m_Socket.IsOpen(); }

    bool Connect(const char* host, unsigned short remotePort, const char* passwordData,
                 int passwordDataLength) override;
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                         unsigned char orderingChannel = 0) override;
    bool IsConnected(const SystemAddress& address) const override;
    // Only stores the limit: lowering it below the current number of incoming connections closes
    // none of them.
    void SetMaximumIncomingConnections(unsigned short numberAllowed) override { m_MaxIncoming = numberAllowed; }
    unsigned short GetMaximumIncomingConnections() const override { return m_MaxIncoming; }
    unsigned short NumberOfConnections() const override;
    unsigned short GetMaximumNumberOfPeers() const override { return m_MaxConnections; }
    void SetIncomingPassword(const char* passwordData, int passwordDataLength) override;
    void GetIncomingPassword(char* passwordData, int* passwordDataLength) override;
    void InitializeSecurity(const char* publicKeyE, const char* publicKeyN, const char* privateKeyP,
                            const char* privateKeyQ) override;
    void DisableSecurity() override {}

    bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
              const SystemAddress& systemAddress, bool broadcast) override;
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SystemAddress& systemAddress, bool broadcast) override;
    Packet* Receive() override;
    void DeallocatePacket(Packet* packet) override;

    bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
             char orderingChannel, const SystemAddress& systemAddress, bool broadcast,
             const Time* includedTimestamp) override;
    bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
             char orderingChannel, const SystemAddress& systemAddress, bool broadcast, const Time* includedTimestamp,
             unsigned char relayHeader, const SystemAddress& relayTarget) override;
    void RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction function) override;
    void UnregisterAsRemoteProcedureCall(const char* uniqueID) override;
    const char* HandleRPCPacket(const char* data, int length, const SystemAddress& sender) override;

    void Ping(const SystemAddress& target) override;
    bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections,
              unsigned connectionSocketIndex = 0) override;
    void SetOccasionalPing(bool doPing) override { m_OccasionalPing = doPing; }
    int GetLastPing(const SystemAddress& systemAddress) const override;
    SystemAddress GetInternalID(const SystemAddress& systemAddress = UNASSIGNED_SYSTEM_ADDRESS) const override;
    SystemAddress GetExternalID(const SystemAddress& target) const override;
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& systemAddress) const override;
    RakNetGUID GetMyGUID() const override { return m_Guid; }

    void AttachPlugin(PluginInterface* plugin) override;
    void DetachPlugin(PluginInterface* plugin) override;

    // Reads the socket, runs timers and sends what is due.
    void Update();
    // Static, so RakSleep can call it without having a peer at hand.
    static void RunAllLivePeersOnce();

    // ---- Tests ----
    // A datagram into the receive path as if it came from `from`.
    void ProcessDatagramForTests(const uint8_t* data, size_t length, const SystemAddress& from)
    {
        // Handled synchronously at the current time, without the socket read or timer pass of
        // Update.
        ProcessDatagram(data, length, from, GetTime());
    }
    // The nonce this peer chose for its connection (or request) with an address; 0 when none.
    uint32_t GetLocalNonceForTests(const SystemAddress& address) const;
    // Datagrams dropped because their sender or nonce did not match a connection.
    uint64_t GetDroppedDatagramsForTests() const { return m_DroppedDatagrams; }
    size_t GetWaitingPacketsForTests() const { return m_Waiting.size(); }

private:
    // The payload is owned here, so a message can move from queue to inFlight as a unit. The
    // header's data and length must be set from bytes before it is encoded.
    struct Outgoing
    {
        std::vector<uint8_t> bytes;
        Wire::Message header; // all but data and length
        Time lastSent = 0;
        Time resendAfter = 0;
    };
    // Pieces may arrive in any order, so they are stored by index. Reliability, channel and order
    // are kept because DeliverInOrder needs them once the message is whole.
    struct SplitAssembly
    {
        uint16_t count = 0;
        uint16_t received = 0;
        size_t bytes = 0;
        uint8_t reliability = 0;
        uint8_t channel = 0;
        uint32_t order = 0;
        std::vector<std::vector<uint8_t>> pieces;
        // Tells a missing piece from an empty one and exposes duplicates, so received counts each
        // piece once. With count 3 and pieces 0 and 2 here, have is true, false, true and received
        // is 2.
        std::vector<bool> have;
    };
    // The two ends start in different states and meet in kConnected. kHalfOpen exists because a
    // UDP source address proves nothing until the sender shows it received what was sent there.
    enum class State
    {
        kRequesting, // we asked; no answer yet
        kHalfOpen,   // we accepted; the requester has not yet shown it is at its address
        kConnected,
        kClosing, // we closed with a notice and repeat it until it is acknowledged
    };
    struct Connection
    {
        SystemAddress address;
        RakNetGUID guid;
        State state = State::kRequesting;
        bool incoming = false; // we accepted it (it counts against the incoming limit)
        // Chosen by this side, while remoteNonce comes from the other. Zero stands for none, so it
        // must not be used as a real nonce.
        uint32_t localNonce = 0;
        uint32_t remoteNonce = 0;
        std::string password; // of our request
        unsigned tries = 0;
        Time nextTry = 0;
        Time lastReceive = 0;
        Time lastSend = 0;
        Time nextPing = 0;
        // -1 means not measured yet; 0 is a valid round trip on a fast link.
        int lastPing = -1;
        SystemAddress seenAs;
        // Sending.
        uint32_t nextReliable = 0;
        // Ordered and sequenced messages count separately on each channel, so a sequenced message
        // leaves no gap that ordered delivery would wait for.
        uint32_t nextOrder[Wire::kChannelCount] = {};
        uint32_t nextSequence[Wire::kChannelCount] = {};
        uint16_t nextSplitId = 0;
        std::deque<Outgoing> queue;
        std::map<uint32_t, Outgoing> inFlight;
        // All bits set is the largest unsigned Time, so with nothing in flight no resend is due.
        // It must be lowered when a message with an earlier resend time joins inFlight.
        Time nextResend = ~Time(0); // the earliest resend time in flight
        // Running total that must change with every push to and pop from queue.
        size_t queuedBytes = 0;
        // Receiving.
        uint32_t cumulative = 0;
        // Numbers received beyond the unbroken run that cumulative tracks. If 0, 1, 3 and 4 have
        // arrived, this holds 3 and 4 until 2 closes the gap.
        std::set<uint32_t> receivedAbove;
        bool ackPending = false;
        uint32_t expectedOrder[Wire::kChannelCount] = {};
        // Ordered messages that came before their turn. If 5 is expected and 6 and 7 arrive, both
        // wait; 5 then releases all three and 8 is expected next.
        std::map<uint32_t, std::vector<uint8_t>> held[Wire::kChannelCount];
        // Zero is a valid sequence number, so highestSequence alone cannot tell "nothing yet" from
        // "0 seen", and the first message would look old.
        bool anySequence[Wire::kChannelCount] = {};
        uint32_t highestSequence[Wire::kChannelCount] = {};
        std::map<uint16_t, SplitAssembly> splits;
    };

    // The pointer stays good while other connections come and go, but dangles once this address is
    // removed.
    Connection* Find(const SystemAddress& address);
    const Connection* Find(const SystemAddress& address) const;
    void Remove(const SystemAddress& address);
    void Report(uint8_t identifier, const SystemAddress& from, const RakNetGUID& guid);
    bool Deliver(const uint8_t* data, size_t length, const SystemAddress& from, const RakNetGUID& guid);
    void DeliverMessage(const std::vector<uint8_t>& bytes, const Connection& connection);
    bool QueueHasRoom(size_t length) const;
    bool MayAnswerUnknown(Time now);
    void SendRaw(const std::vector<uint8_t>& datagram, const SystemAddress& to);

    void ProcessDatagram(const uint8_t* data, size_t length, const SystemAddress& from, Time now);
    void OnConnectRequest(const uint8_t* data, size_t length, const SystemAddress& from, Time now);
    void OnConnectAccept(const uint8_t* data, size_t length, const SystemAddress& from, Time now);
    void OnConnectRefuse(const uint8_t* data, size_t length, const SystemAddress& from);
    void OnConnectConfirm(const uint8_t* data, size_t length, const SystemAddress& from, Time now);
    // Takes a Connection, so the lookup must have succeeded first; the connect handlers take an
    // address because there may be no record yet.
    void OnData(const uint8_t* data, size_t length, Connection& connection, Time now);
    void OnMessage(const Wire::Message& message, Connection& connection);
    // Const throughout, so refusing a message leaves the receive state untouched.
    bool AcceptsMessage(const Wire::Message& message, const Connection& connection) const;
    void DeliverInOrder(uint8_t reliability, uint8_t channel, uint32_t order, std::vector<uint8_t>&& bytes,
                        Connection& connection);
    void Promote(Connection& connection, Time now);
    void SendDisconnect(Connection& connection, Time now);

    bool QueueMessage(Connection& connection, const uint8_t* data, size_t length, PacketReliability reliability,
                      uint8_t channel);
    void Flush(Connection& connection, Time now);
    void RunTimers(Time now);
    Time RetransmitTimeout(const Connection& connection) const;

    DatagramSocket m_Socket;
    RakNetGUID m_Guid;
    unsigned short m_MaxConnections = 0;
    unsigned short m_MaxIncoming = 0;
    std::string m_IncomingPassword;
    bool m_OccasionalPing = false;
    bool m_SecurityLogged = false;
    std::map<SystemAddress, std::unique_ptr<Connection>> m_Connections;
    // Raw pointers, which the deque does not free. m_WaitingBytes must be adjusted whenever a
    // packet enters or leaves.
    std::deque<Packet*> m_Waiting;
    size_t m_WaitingBytes = 0;
    std::map<std::string, RPCFunction> m_RemoteProcedures;
    // Not owned: a plugin must be detached before it is destroyed.
    std::vector<PluginInterface*> m_Plugins;
    // Start of the current counting window. The budget of kUnknownAnswersPerSecond is shared by
    // all unknown addresses, not given to each.
    Time m_AnswerWindowStart = 0;
    unsigned m_AnswersInWindow = 0;
    uint64_t m_DroppedDatagrams = 0;
    std::string m_RPCError;
    // Marks Update as running. Send and RakSleep also run socket work, so code called from inside
    // Update could otherwise enter it again and change m_Connections during a loop.
    bool m_InUpdate = false;
};
} // namespace PeerKit

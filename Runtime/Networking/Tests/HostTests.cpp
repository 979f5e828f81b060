/*
 * Tests a Host over loopback: handshake, refusal, timeouts, malformed and replayed packets, and
 * the delivery rules of the channel kinds. TestSide stands in for the user side, owning the slots,
 * queues and buses, and its Step runs one receive and one send pass and turns events into notices.
 * RawPeer and the packet builders play the remote end byte by byte, so a test can send what a real
 * host would not. Time moves on a test clock that the tests advance themselves, so a new packet is
 * handled at the next Step, and a timeout needs the clock moved first.
 */
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Networking/Host.h"
#include "Runtime/Networking/ReplayProtector.h"
#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include "Runtime/Networking/Tests/TransportTestClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <unistd.h>

namespace HostTests
{
namespace
{
using namespace Zarnet;

// One event as Step saw it. The reason is set for disconnects only, and bytes are filled for data
// only.
struct Notice
{
    int kind; // 0 data, 1 connect, 2 disconnect
    uint16_t connection;
    uint8_t channel;
    uint8_t reason;
    std::vector<uint8_t> bytes;
};

// The user side of a host as far as these tests need it: slots, channels, send queues and
// event buses, connect, send and pop.
class TestSide
{
public:
    // Builds the host first, then wires each connection to its slot, queue and channels, and
    // resets it last. The host, connections and channels keep raw pointers into the vectors, so
    // those must not grow afterwards.
    explicit TestSide(const ZarnetHostTopology& native, const char* address = "127.0.0.1")
        : m_Buses(2000, 1024, 1024), m_Received("ReceivedEventBus", 0, native.ReceivedMessagePoolSize),
          m_Sent("SentEventBus", 0, native.SentMessagePoolSize), m_Topology(native)
    {
        const uint32_t count = m_Topology.m_SlotCount;
        m_Slots = std::vector<ConnectionSlot>(count);
        m_Connections = std::vector<NetConnection>(count);
        // One entry per connection and channel, found at id * 255 + channel: connection 2, channel
        // 3 is entry 513. Channel numbers must therefore stay below 255.
        m_Sequenced.resize(count * 255);
        // Atomics can be neither copied nor moved, so the vector is built at full size and moved
        // in whole instead of resized. Its pointers start as null.
        m_Pending = std::vector<std::atomic<UserMessageEvent*>>(count * 255);
        HostContext context;
        context.buses = &m_Buses;
        context.receivedEvents = &m_Received;
        context.instance = 7;
        context.incomingMessages = &m_Incoming;
        m_Host = std::make_unique<Host>(context, address, 0, m_Topology);
        m_Host->AssignConnections(m_Connections.data(), count);
        for (uint32_t id = 0; id < count; ++id)
        {
            NetConnection& c = m_Connections[id];
            c.m_ConnectionId = static_cast<uint16_t>(id);
            c.m_Slot = &m_Slots[id];
            c.m_Config = &m_Topology.GetConfig(id);
            // Held through unique_ptr so that the address given to the connection stays valid
            // while m_Queues grows.
            m_Queues.push_back(std::make_unique<MessageQueue<UserMessageEvent>>(255));
            c.m_SendQueue = m_Queues.back().get();
            c.m_SentEventBus = &m_Sent;
            c.m_Channels.resize(c.m_Config->m_ChannelCount);
            for (uint8_t ch = 0; ch < c.m_Config->m_ChannelCount; ++ch)
            {
                c.m_Channels[ch].m_ChannelId = ch;
                c.m_Channels[ch].m_Qos = &convert_qos(c.m_Config->m_Channels[ch]);
                // Only channels of these kinds are given shared state: sequenced ones their array
                // for messages that came early, state updates the place where the newest state
                // waits for the user side.
                if (c.m_Channels[ch].m_Qos->IsSequenced())
                    c.m_Channels[ch].m_Sequenced = &m_Sequenced[id * 255 + ch];
                if (c.m_Channels[ch].m_Qos->IsStateUpdate())
                    c.m_Channels[ch].m_PendingReceived = &m_Pending[id * 255 + ch];
            }
            m_Host->ResetConnection(c, GetCurrentTimeStamp());
        }
    }
    // Gives things back in order: connections in use are closed while the host exists, then unread
    // events and waiting states return to their pools, and the host goes before the buses it
    // points to.
    ~TestSide()
    {
        for (NetConnection& c : m_Connections)
            if (c.m_ConnectionId != 0 && c.GetState() != kSlotFree)
                m_Host->CloseConnection(c);
        while (UserMessageEvent* e = m_Received.Take())
            Release(e);
        for (auto& pending : m_Pending)
            Release(pending.exchange(nullptr));
        m_Host.reset();
    }

    uint16_t Port() const { return m_Host->GetPort(); }

    // Claims the first free slot of the default configuration; ids of special connections and id 0
    // are passed over. Returns 0 when no slot is free. Nothing is sent yet: the request leaves in
    // a later Step.
    uint16_t Connect(uint16_t port)
    {
        for (uint32_t id = static_cast<uint32_t>(m_Topology.m_SpecialConfigs.size()) + 1; id < m_Slots.size(); ++id)
        {
            int32_t expected = kSlotFree;
            if (!m_Slots[id].state.compare_exchange_strong(expected, kSlotReserved))
                continue;
            NetConnection& c = m_Connections[id];
            const int length = PrepareUDPAddress("127.0.0.1", port, reinterpret_cast<sockaddr*>(&c.m_PeerAddress),
                                                 sizeof(c.m_PeerAddress), m_Host->GetFamily());
            c.m_PeerAddressLength = static_cast<uint32_t>(length);
            m_Host->ResetConnection(c, GetCurrentTimeStamp());
            // Set last: the reserved state holds the slot while address and connection are
            // prepared, and this state tells the host to start connecting.
            m_Slots[id].state.store(kSlotConnectRequested);
            return static_cast<uint16_t>(id);
        }
        return 0;
    }

    // Queues a message with room for the channel's head in front of the payload, so the head can
    // be written in place. On an unreliable channel, whose head is 3 bytes, "ok" takes a buffer of
    // 5. The packet leaves in a later Step.
    bool Send(uint16_t connection, uint8_t channel, const std::vector<uint8_t>& bytes)
    {
        const uint8_t head = convert_qos(m_Connections[connection].m_Config->m_Channels[channel]).headSize;
        ZarnetMemoryBuffer* buffer =
            m_Buses.m_SentMessages.ProducerForceAcquire(static_cast<uint32_t>(head + bytes.size()));
        UserMessageEvent* event = m_Sent.ProducerForceAcquire();
        *event = UserMessageEvent();
        event->buffer = buffer;
        event->data = buffer->Data() + head;
        std::memcpy(event->data, bytes.data(), bytes.size());
        event->length = static_cast<uint16_t>(bytes.size());
        event->connectionId = connection;
        event->channelId = channel;
        return m_Connections[connection].m_SendQueue->ProducerPushBack(event);
    }

    void Disconnect(uint16_t connection) { m_Slots[connection].state.store(kSlotDisconnectRequested); }

    // Receives before it sends, so the answer to a datagram leaves in the same Step; the tests
    // count on that when they wait for a reply right after one Step. Then it empties the event bus
    // into m_Notices.
    void Step()
    {
        uint16_t budget = 1024;
        m_Host->UpdateReceive(budget);
        m_Host->UpdateSend();
        while (UserMessageEvent* e = m_Received.Take())
        {
            Notice notice{0, e->connectionId, e->channelId, 0, {}};
            if (e->channelId == kNotificationChannel)
            {
                ConnectionSlot& slot = m_Slots[e->connectionId];
                // A notification event does not say what happened; the slot's state does. Closed
                // means a disconnect and connected-pending a connect, while in any other state the
                // event is given back and no notice is made.
                const int32_t state = slot.state.load();
                if (state == kSlotClosed)
                {
                    notice.kind = 2;
                    // The reason is taken, and cleared, before the slot is freed, because a free
                    // slot may be claimed again and its fields reused.
                    notice.reason = slot.reason.exchange(0);
                    slot.state.store(kSlotFree);
                }
                else if (state == kSlotConnectedPending)
                {
                    notice.kind = 1;
                    slot.state.store(kSlotConnected);
                }
                else
                {
                    Release(e);
                    continue;
                }
            }
            else if (e->buffer == nullptr)
            {
                // A state update's marker: the newest pending state.
                UserMessageEvent* state = m_Pending[e->connectionId * 255 + e->channelId].exchange(nullptr);
                Release(e);
                // The exchange hands each waiting state out once. A marker that finds it already
                // taken has nothing to deliver and is dropped.
                if (state == nullptr)
                    continue;
                e = state;
                notice.bytes.assign(e->data, e->data + e->length);
            }
            else
                notice.bytes.assign(e->data, e->data + e->length);
            m_Notices.push_back(std::move(notice));
            // The notice holds its own copy of the bytes, so the event and its buffer can go back
            // to their pools now.
            Release(e);
        }
    }

    int32_t State(uint16_t connection) const { return m_Slots[connection].state.load(); }
    NetConnection& Connection(uint16_t id) { return m_Connections[id]; }
    Host& GetHost() { return *m_Host; }
    std::deque<Notice> m_Notices;

private:
    // Accepts null, which the destructor passes for channels without a waiting state. The buffer
    // goes back first and the pointer is cleared, so the pooled event does not keep a buffer it no
    // longer owns.
    void Release(UserMessageEvent* e)
    {
        if (e == nullptr)
            return;
        m_Buses.m_ReceivedMessages.ConsumerRelease(e->buffer);
        e->buffer = nullptr;
        m_Received.ConsumerRelease(e);
    }

    // Members are destroyed in reverse order, so the buses, declared first, outlive the events,
    // queues and connections that point into them.
    CommunicationBuses m_Buses;
    EventBus m_Received;
    EventBus m_Sent;
    HostTopology m_Topology;
    std::vector<ConnectionSlot> m_Slots;
    std::vector<NetConnection> m_Connections;
    std::vector<SequencedArray> m_Sequenced;
    std::vector<std::atomic<UserMessageEvent*>> m_Pending;
    std::vector<std::unique_ptr<MessageQueue<UserMessageEvent>>> m_Queues;
    std::atomic<uint32_t> m_Incoming{0};
    std::unique_ptr<Host> m_Host;
};

// Small pools and, by default, four connections and short acknowledgements. Channels get their
// numbers in list order, starting at 0.
ZarnetHostTopology Topology(std::initializer_list<QosType> channels, uint16_t connections = 4, bool longAcks = false)
{
    ZarnetHostTopology t;
    t.DefaultConfig.SetAcks(longAcks);
    t.MaxDefaultConnections = connections;
    t.ReceivedMessagePoolSize = 128;
    t.SentMessagePoolSize = 128;
    for (QosType q : channels)
        t.DefaultConfig.AddChannel(q);
    return t;
}

// A bare UDP socket playing a peer by hand.
class RawPeer
{
public:
    RawPeer()
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Bound to port 0, so the system picks a free port, which getsockname reads back for Port
        // and Address.
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(m_Address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&m_Address), &length);
        timeval guard{10, 0}; // hang guard only: loopback datagrams are there at once
        setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof(guard));
    }
    ~RawPeer() { close(m_Socket); }
    uint16_t Port() const { return ntohs(m_Address.sin_port); }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&m_Address); }

    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        // Sent from the bound socket, so the host sees the same source address each time. That
        // matters because packets from another address are dropped.
        sendto(m_Socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    // The next datagram, or empty when none is waiting.
    std::vector<uint8_t> Poll() const
    {
        std::vector<uint8_t> bytes(4096);
        const ssize_t n = recv(m_Socket, bytes.data(), bytes.size(), MSG_DONTWAIT);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }
    // Blocks until a datagram arrives, or gives an empty vector after the 10 s guard, so that a
    // missing answer shows up as a wrong size. Poll is for checking that nothing came.
    std::vector<uint8_t> Wait() const
    {
        std::vector<uint8_t> bytes(4096);
        const ssize_t n = recv(m_Socket, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }

private:
    int m_Socket = -1;
    sockaddr_in m_Address{};
};

// The head shared by the system packets, 11 bytes. The first two stay zero, where a user packet
// has the receiver's connection id, and that tells the two sorts apart.
std::vector<uint8_t> SystemHead(uint8_t type, uint16_t packetId, uint16_t session, uint16_t sender, uint16_t receiver)
{
    std::vector<uint8_t> p(11);
    p[2] = type;
    WriteU16(&p[3], packetId);
    WriteU16(&p[5], session);
    WriteU16(&p[7], sender);
    WriteU16(&p[9], receiver);
    return p;
}

// 19 bytes: the head, then version and configuration CRC. The receiver is 0 because a requester
// does not yet know which slot will answer.
std::vector<uint8_t> ConnectRequest(uint16_t session, uint16_t sender, uint32_t version, uint32_t crc)
{
    std::vector<uint8_t> p = SystemHead(kPacketConnect, 1, session, sender, 0);
    p.resize(19);
    WriteU32(&p[11], version);
    WriteU32(&p[15], crc);
    return p;
}

// 27 bytes. Byte 24, left at zero here, is the loss the peer reports. The last two echo the other
// side's session; they are copied raw because callers take them straight from a received packet.
std::vector<uint8_t> PingPacket(uint16_t packetId, uint16_t session, uint16_t sender, uint16_t receiver,
                          const uint8_t echoedSession[2])
{
    std::vector<uint8_t> p = SystemHead(kPacketPing, packetId, session, sender, receiver);
    p.resize(27);
    WriteU32(&p[11], 1234);
    std::memcpy(&p[25], echoedSession, 2);
    return p;
}

// Moves the clock before each Step, so 60 ms in steps of 10 makes six passes and takes hardly any
// real time.
void StepUntil(TestSide& side, double ms, double step = 1)
{
    const double end = TransportTestClock::s_NowMs + ms;
    while (TransportTestClock::s_NowMs < end)
    {
        TransportTestClock::s_NowMs += step;
        side.Step();
    }
}

// A raw peer connected to side as the accepting end: returns the side's connection id.
struct HandshakenPeer
{
    uint16_t connection = 0;
    uint16_t peerSession = 0x1235;
    uint16_t sideId = 0;
    // Kept as the raw bytes from the request, ready to be echoed in a ping.
    uint8_t sideSession[2] = {};
    // Raised with each packet so that the replay check lets it through; a test that wants a replay
    // uses one id twice.
    uint16_t nextPacket = 50;
};

// The side asks to connect and the peer answers with a ping that echoes the request's session,
// which completes the handshake. Afterwards the side has one connect notice, which most callers
// clear. The peer's own connection id is 9.
HandshakenPeer Handshake(TestSide& side, RawPeer& peer)
{
    HandshakenPeer h;
    h.connection = side.Connect(peer.Port());
    side.Step();
    const std::vector<uint8_t> request = peer.Wait();
    EXPECT_EQ(request.size(), 19u);
    h.sideId = ReadU16(&request[7]);
    std::memcpy(h.sideSession, &request[5], 2);
    peer.SendTo(side.Port(), PingPacket(h.nextPacket++, h.peerSession, 9, h.sideId, h.sideSession));
    side.Step();
    return h;
}

// The six-byte head of a user packet: the side's connection id, the packet id and the peer's
// session, followed by the messages as given.
std::vector<uint8_t> UserPacket(const HandshakenPeer& h, uint16_t packetId, std::vector<uint8_t> messages)
{
    std::vector<uint8_t> p(6);
    WriteU16(&p[0], h.sideId);
    WriteU16(&p[2], packetId);
    WriteU16(&p[4], h.peerSession);
    p.insert(p.end(), messages.begin(), messages.end());
    return p;
}
} // namespace


TEST(ZarnetWire, ReplayWindowTable)
{
    struct Case
    {
        int16_t offset; // from the newest id
        bool replay;
        uint32_t lost;
        uint16_t newestAfter; // offset of the newest id afterwards
    };
    // The window opens with its 32 bits set, so ids up to 31 behind count as received, while 32
    // behind falls outside the mask and is not called a replay. An offset of 5 skips four ids,
    // hence 4 lost. Offset 0 passes because it is the first check after opening.
    const Case cases[] = {
        {0, false, 0, 0},  {1, false, 0, 1},   {5, false, 4, 5},   {32, false, 31, 32}, {-5, true, 0, 0},
        {-31, true, 0, 0}, {-32, false, 0, 0}, {-40, false, 0, 0}, {33, false, 32, 33}, {200, false, 199, 200},
    };
    for (const Case& c : cases)
    {
        ReplayProtector protector;
        uint32_t lost = 99;
        EXPECT_FALSE(protector.IsPacketReplayed(7, lost)) << "not initialised: nothing is a replay";
        protector.InitPacketId(1000);
        const uint16_t id = static_cast<uint16_t>(1000 + c.offset);
        EXPECT_EQ(protector.IsPacketReplayed(id, lost), c.replay) << c.offset;
        EXPECT_EQ(lost, c.lost) << c.offset;
        EXPECT_EQ(protector.GetNewest(), static_cast<uint16_t>(1000 + c.newestAfter)) << c.offset;
    }
    // Only the check right after the window opened takes the newest id again.
    uint32_t lost = 0;
    ReplayProtector again;
    again.InitPacketId(5);
    EXPECT_FALSE(again.IsPacketReplayed(5, lost));
    EXPECT_TRUE(again.IsPacketReplayed(5, lost));
    EXPECT_FALSE(again.IsPacketReplayed(6, lost));
    EXPECT_TRUE(again.IsPacketReplayed(6, lost));
    // A jump past the mask keeps only the new id: the old ids are no replays any more.
    ReplayProtector jump;
    jump.InitPacketId(10);
    EXPECT_FALSE(jump.IsPacketReplayed(60, lost));
    // 60 is 50 ahead of 10, more than the 32 bits of the mask, so the history is replaced by the
    // new id's bit.
    EXPECT_EQ(jump.GetMask(), 1u);
    EXPECT_TRUE(jump.IsPacketReplayed(60, lost));
    EXPECT_FALSE(jump.IsPacketReplayed(59, lost));
    EXPECT_TRUE(jump.IsPacketReplayed(59, lost) == false) << "59 was accepted as older; its bit is not kept";
    // Accepting an older id leaves the window alone; a newer one shifts it.
    ReplayProtector shift;
    shift.InitPacketId(100);
    EXPECT_FALSE(shift.IsPacketReplayed(102, lost));
    EXPECT_EQ(lost, 1u);
    // The full mask shifted by 2 ends in binary 100; the bit for 102 makes it 101, which is 5.
    EXPECT_EQ(shift.GetMask() & 7u, 5u) << "bit 0 = 102, bit 1 = 101 missing, bit 2 = 100";
}

TEST(ZarnetHost, ConnectRequestWithWrongVersionOrConfigurationIsRefused)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosReliable}));
    RawPeer peer;
    // Taken from the side's own configuration, so a request differs from a valid one only where
    // the test changes it.
    const uint32_t crc = side.Connection(1).m_Config->m_CRC;
    struct Case
    {
        uint32_t version, crc;
        uint8_t reason;
    };
    // The first row has a wrong version and the right CRC, the other two a wrong CRC with a
    // version that is accepted, so each reason is reached separately.
    for (const Case& c : {Case{0x00010002, crc, 9}, Case{kLibVersion, crc ^ 1, 10}, Case{0x01000100, crc + 1, 10}})
    {
        peer.SendTo(side.Port(), ConnectRequest(0x4321, 33, c.version, c.crc));
        side.Step();
        const std::vector<uint8_t> reply = peer.Wait();
        ASSERT_EQ(reply.size(), 16u);
        EXPECT_EQ(reply[2], kPacketDisconnect);
        EXPECT_EQ(ReadU16(&reply[9]), 33) << "addressed to the requester's connection";
        EXPECT_EQ(ReadU16(&reply[5]), 0) << "no session";
        const uint8_t raw[4] = {1, 0, 1, 0};
        EXPECT_EQ(std::memcmp(&reply[11], raw, 4), 0);
        EXPECT_EQ(reply[15], c.reason);
        // A refused request must not claim a slot; the topology has four default connections, ids
        // 1 to 4.
        for (uint16_t id = 1; id <= 4; ++id)
        {
            EXPECT_EQ(side.State(id), kSlotFree);
        }
    }
    EXPECT_TRUE(side.m_Notices.empty());
}

TEST(ZarnetHost, ARefusedRequestThroughARelayIsAnsweredBehindTheRelayHeader)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosReliable}));
    RawPeer relay;
    const uint32_t crc = side.Connection(1).m_Config->m_CRC;
    std::vector<uint8_t> request = ConnectRequest(0x4321, 33, kLibVersion, crc ^ 1);
    request[2] = kPacketConnectRelayed;
    // The relayed request is an ordinary one with two node ids added behind its 19 bytes.
    request.resize(kRelayedConnectRequestSize);
    WriteU16(&request[19], 1000); // the requester's node
    WriteU16(&request[21], 7);    // ours
    relay.SendTo(side.Port(), request);
    side.Step();
    const std::vector<uint8_t> reply = relay.Wait();
    // Four bytes of relay header, our node and then the requester's, go before an ordinary
    // disconnect. Its fields therefore sit 4 bytes further on: the receiver at 13 and the reason
    // at 19.
    ASSERT_EQ(reply.size(), 4u + kDisconnectSize);
    EXPECT_EQ(ReadU16(&reply[0]), 7);
    EXPECT_EQ(ReadU16(&reply[2]), 1000);
    EXPECT_EQ(reply[4 + 2], kPacketDisconnect);
    EXPECT_EQ(ReadU16(&reply[4 + 9]), 33);
    EXPECT_EQ(reply[4 + 15], kErrorCRCMismatch);
}

TEST(ZarnetHost, UnansweredConnectSendsNineRequestsThenTimesOut)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosUnreliable}));
    RawPeer silent;
    const uint16_t id = side.Connect(silent.Port());
    ASSERT_NE(id, 0);
    int requests = 0;
    uint32_t lastAt = 0;
    // Nine requests 2 s apart cover about 16 s, so 25 s leaves room for the timeout after the last
    // one. The loop ends early at the first notice.
    for (int ms = 0; ms < 25000 && side.m_Notices.empty(); ms += 5)
    {
        TransportTestClock::s_NowMs += 5;
        side.Step();
        for (std::vector<uint8_t> d = silent.Poll(); !d.empty(); d = silent.Poll())
        {
            EXPECT_EQ(d.size(), 19u);
            EXPECT_EQ(d[2], kPacketConnect);
            if (requests > 0)
            {
                EXPECT_GE(GetCurrentTimeStamp() - lastAt, 2000u);
                // The clock moves in steps of 5 ms, so a request may leave a little after its 2000
                // ms are up; 15 ms is the room given.
                EXPECT_LE(GetCurrentTimeStamp() - lastAt, 2015u);
            }
            lastAt = GetCurrentTimeStamp();
            ++requests;
        }
    }
    EXPECT_EQ(requests, 9);
    ASSERT_EQ(side.m_Notices.size(), 1u);
    EXPECT_EQ(side.m_Notices[0].kind, 2);
    EXPECT_EQ(side.m_Notices[0].reason, kErrorTimeout);
    EXPECT_EQ(side.State(id), kSlotFree);
}

TEST(ZarnetHost, ShortDatagramsAndSystemPacketSizes)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosUnreliable}));
    RawPeer peer;
    CapturedLog log;
    // One byte less than the six-byte packet head, so it is refused before its type matters.
    const std::vector<uint8_t> five = {0, 0, 4, 0, 0};
    side.GetHost().HandleDatagramForTests(five.data(), 5, peer.Address(), sizeof(sockaddr_in));
    EXPECT_EQ(log.Count("size less than Packet header"), 1u);
    struct Case
    {
        uint8_t type;
        uint16_t size;
        bool tooShort;
    };
    // A relay connect needs at least 10 bytes, tested on both sides of the limit. Type 8 is
    // unknown and must be logged as such at either size. Six bytes pass as a packet but are too
    // few for a ping's system head.
    for (const Case& c : {Case{kPacketRelayConnect, 9, true}, Case{kPacketRelayConnect, 10, false}, Case{8, 11, false},
                          Case{8, 40, false}, Case{kPacketPing, 6, true}})
    {
        // Cleared for each row, so a line from an earlier packet cannot satisfy this one.
        log.Clear();
        std::vector<uint8_t> packet(c.size);
        packet[2] = c.type;
        side.GetHost().HandleDatagramForTests(packet.data(), c.size, peer.Address(), sizeof(sockaddr_in));
        EXPECT_EQ(log.Contains("size less than system message header"), c.tooShort) << int(c.type) << " " << c.size;
        if (c.type == 8)
        {
            EXPECT_TRUE(log.Contains("Warning: received unknown type of system request"));
        }
    }
}

TEST(ZarnetHost, PingsThatDoNotEchoOurSessionOrAreShortEstablishNothing)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosUnreliable}));
    RawPeer peer;
    const uint16_t id = side.Connect(peer.Port());
    side.Step();
    const std::vector<uint8_t> request = peer.Wait();
    ASSERT_EQ(request.size(), 19u);
    const uint16_t sideId = ReadU16(&request[7]);
    uint8_t session[2];
    std::memcpy(session, &request[5], 2);
    // Flips a single bit of the echoed session, so the ping is right in everything else.
    uint8_t wrong[2] = {session[0], static_cast<uint8_t>(session[1] ^ 2)};

    peer.SendTo(side.Port(), PingPacket(1, 0x1235, 9, sideId, wrong));
    side.Step();
    std::vector<uint8_t> shortPing = PingPacket(2, 0x1235, 9, sideId, session);
    // One byte short of 27. The session is cut in half, and the ping must be refused by its size.
    shortPing.resize(26);
    CapturedLog log;
    peer.SendTo(side.Port(), shortPing);
    side.Step();
    EXPECT_TRUE(log.Contains("Warning: malformed ping received"));
    EXPECT_TRUE(side.m_Notices.empty());
    // The two bad pings must leave the attempt open, or the valid ping that follows could not
    // complete it.
    EXPECT_EQ(side.State(id), kSlotConnectRequested);

    peer.SendTo(side.Port(), PingPacket(3, 0x1235, 9, sideId, session));
    side.Step();
    ASSERT_EQ(side.m_Notices.size(), 1u);
    EXPECT_EQ(side.m_Notices[0].kind, 1);
    // Connected rather than connected-pending, because Step has already taken the notice and moved
    // the slot on.
    EXPECT_EQ(side.State(id), kSlotConnected);
    const std::vector<uint8_t> answer = peer.Wait();
    ASSERT_EQ(answer.size(), 27u) << "the established side pings back";
    EXPECT_EQ(ReadU16(&answer[9]), 9);
    EXPECT_EQ(ReadU16(&answer[25]), 0x1235) << "our session echoed";
}

TEST(ZarnetHost, MalformedUserPacketsCloseWithBadMessage)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> messages;
    };
    // Unreliable channel 0: head of 3 bytes (channel, length with the head).
    const Case cases[] = {
        {"one byte over", {0, 0, 5, 'h', 'i', 0}},
        {"longer than the packet", {0, 0, 9, 'h', 'i'}},
        {"below the head", {0, 0, 0}},
        {"no such channel", {1, 0, 3}},
        {"two bytes over", {0, 0, 3, 0, 0}},
    };
    for (const Case& c : cases)
    {
        TransportTestClock::Scope clock;
        // A new side for each case, as the malformed packet closes the connection.
        TestSide side(Topology({kQosUnreliable}));
        RawPeer peer;
        HandshakenPeer h = Handshake(side, peer);
        ASSERT_EQ(side.m_Notices.size(), 1u);
        side.m_Notices.clear();
        // A well-formed packet first: delivered.
        peer.SendTo(side.Port(), UserPacket(h, h.nextPacket++, {0, 0, 5, 'o', 'k'}));
        side.Step();
        ASSERT_EQ(side.m_Notices.size(), 1u) << c.what;
        EXPECT_EQ(side.m_Notices[0].bytes, (std::vector<uint8_t>{'o', 'k'}));
        side.m_Notices.clear();
        peer.SendTo(side.Port(), UserPacket(h, h.nextPacket++, c.messages));
        side.Step();
        ASSERT_FALSE(side.m_Notices.empty()) << c.what;
        // Only the last notice is checked, because a valid message in front of the bad bytes may
        // have been delivered before the close.
        EXPECT_EQ(side.m_Notices.back().kind, 2) << c.what;
        EXPECT_EQ(side.m_Notices.back().reason, kErrorBadMessage) << c.what;
    }
}

TEST(ZarnetHost, PacketsFromAnotherAddressOrAReplayAreDropped)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosUnreliable}));
    RawPeer peer, stranger;
    HandshakenPeer h = Handshake(side, peer);
    side.m_Notices.clear();
    CapturedLog log;
    stranger.SendTo(side.Port(), UserPacket(h, h.nextPacket++, {0, 0, 4, 'x'}));
    side.Step();
    EXPECT_TRUE(log.Contains("Warning: received user packet belongs to wrong session"));
    EXPECT_TRUE(side.m_Notices.empty());
    // The disconnect of a stranger with the right session is dropped as well.
    std::vector<uint8_t> disconnect = SystemHead(kPacketDisconnect, 0, h.peerSession, 9, h.sideId);
    // Grown with zeros to the size of a disconnect, so the reason in its last byte is 0, as
    // checked at the end.
    disconnect.resize(16);
    stranger.SendTo(side.Port(), disconnect);
    side.Step();
    EXPECT_EQ(side.State(h.connection), kSlotConnected);

    const uint16_t id = h.nextPacket++;
    // The same id twice in one Step: the first copy is delivered and the second is refused as a
    // replay, which leaves one notice.
    peer.SendTo(side.Port(), UserPacket(h, id, {0, 0, 4, 'a'}));
    peer.SendTo(side.Port(), UserPacket(h, id, {0, 0, 4, 'a'}));
    side.Step();
    EXPECT_EQ(side.m_Notices.size(), 1u);
    EXPECT_TRUE(log.Contains("Warning: Packet has been already received"));

    // The same bytes the stranger sent. They work now, so the sender's address alone made the
    // difference.
    peer.SendTo(side.Port(), disconnect);
    side.Step();
    ASSERT_EQ(side.m_Notices.size(), 2u);
    EXPECT_EQ(side.m_Notices.back().kind, 2);
    EXPECT_EQ(side.m_Notices.back().reason, 0);
}

TEST(ZarnetHost, AcceptingSlotAnswersEachRequestOnceAndFreesQuietly)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosUnreliable}, 3));
    RawPeer peer;
    const uint32_t crc = side.Connection(1).m_Config->m_CRC;
    for (int i = 0; i < 3; ++i)
    {
        // The request is identical each time, with the same session and connection 33, as from a
        // requester whose answer was lost.
        peer.SendTo(side.Port(), ConnectRequest(0x4321, 33, kLibVersion, crc));
        side.Step();
        const std::vector<uint8_t> ping = peer.Wait();
        EXPECT_EQ(ping.size(), 27u) << "one 27-byte ping for one 19-byte request";
        EXPECT_EQ(ReadU16(&ping[9]), 33);
        EXPECT_EQ(ReadU16(&ping[25]), 0x4321);
        EXPECT_TRUE(peer.Poll().empty());
    }
    int accepting = 0;
    for (uint16_t id = 1; id <= 3; ++id)
        accepting += side.State(id) == kSlotAccepting;
    EXPECT_EQ(accepting, 1) << "a repeated request claims no second slot";

    // No ping of its own while unanswered; after the disconnect timeout the slot is free and
    // the user side heard nothing.
    StepUntil(side, 2100, 10);
    EXPECT_TRUE(peer.Poll().empty());
    for (uint16_t id = 1; id <= 3; ++id)
    {
        EXPECT_EQ(side.State(id), kSlotFree);
    }
    // An accepting slot was never announced to the user side, so its end must not be announced
    // either.
    EXPECT_TRUE(side.m_Notices.empty());
}

TEST(ZarnetHost, ASlotThatAnswersARepeatedRequestWaitsForTheAnswerToIt)
{
    // The requester's retry comes one connect timeout after its first request, just when a slot
    // that only heard the first would lapse. The ping answering the retry invites the requester to
    // this slot, so the slot must still be there when the requester's answer arrives.
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosUnreliable}, 3));
    RawPeer peer;
    const uint32_t crc = side.Connection(1).m_Config->m_CRC;
    peer.SendTo(side.Port(), ConnectRequest(0x4321, 33, kLibVersion, crc));
    side.Step();
    ASSERT_EQ(peer.Wait().size(), 27u); // lost on the way in the case this test stands for
    // Stops shortly before the first request is 2000 ms old, so the repeated request reaches the
    // slot while it still exists.
    StepUntil(side, 1990, 10);
    peer.SendTo(side.Port(), ConnectRequest(0x4321, 33, kLibVersion, crc));
    side.Step();
    const std::vector<uint8_t> ping = peer.Wait();
    ASSERT_EQ(ping.size(), 27u);
    const uint16_t slotId = ReadU16(&ping[7]);
    // Now more than 2000 ms have gone by since the first request but only about 60 since the
    // repeated one; the slot lives on if the repeat renewed it.
    StepUntil(side, 60, 10);
    // Uses the slot id and the raw session bytes of the second ping, so the answer is the one a
    // requester would give to that ping.
    peer.SendTo(side.Port(), PingPacket(7, 0x4321, 33, slotId, &ping[5]));
    side.Step();
    ASSERT_EQ(side.m_Notices.size(), 1u) << "the requester took the slot's ping; the slot must take the requester's";
    EXPECT_EQ(side.m_Notices[0].kind, 1);
    EXPECT_EQ(side.State(slotId), kSlotConnected);
}

TEST(ZarnetHost, APeerReportingLossAboveTheThresholdEndsTheLinkAndTheLogSaysWhy)
{
    // Each ping reporting more loss than the threshold slows the sends; once the interval
    // passes the disconnect timeout the link closes as timed out, though the peer answers every
    // ping. The user side only hears "timeout", so the log must name the loss.
    struct Row
    {
        uint8_t reportedLoss;
        bool closes;
    };
    // 10% is above the threshold and must end the link; 5% is not, and the same traffic must leave
    // it connected.
    for (const Row row : {Row{10, true}, Row{5, false}})
    {
        TransportTestClock::Scope clock;
        TestSide side(Topology({kQosReliable}, 3));
        RawPeer peer;
        HandshakenPeer h = Handshake(side, peer);
        ASSERT_EQ(side.State(h.connection), kSlotConnected);
        CapturedLog log;
        // At most 80 pings, 20 ms apart, or 1600 ms on the test clock. The loop ends as soon as
        // the slot leaves the connected state.
        for (int i = 0; i < 80 && side.State(h.connection) == kSlotConnected; ++i)
        {
            std::vector<uint8_t> ping = PingPacket(h.nextPacket++, h.peerSession, 9, h.sideId, h.sideSession);
            ping[24] = row.reportedLoss;
            peer.SendTo(side.Port(), ping);
            StepUntil(side, 20, 10);
        }
        SCOPED_TRACE(int(row.reportedLoss));
        // The handshake's connect notice is still in the list, so a closed link gives two notices
        // and a living one gives one.
        EXPECT_EQ(side.m_Notices.size(), row.closes ? 2u : 1u);
        if (row.closes)
        {
            ASSERT_FALSE(side.m_Notices.empty());
            EXPECT_EQ(side.m_Notices.back().kind, 2);
            EXPECT_EQ(side.m_Notices.back().reason, kErrorTimeout);
        }
        EXPECT_EQ(log.Count("Log: connection {" + std::to_string(h.connection) +
                            "} has been disconnected by timeout: the peer reports {10}% lost"),
                  row.closes ? 1u : 0u)
            << log.Text();
    }
}

TEST(ZarnetHost, TwoHostsConnectExchangeAndDisconnect)
{
    TransportTestClock::Scope clock;
    // Both sides need the same channels in the same order: the configuration CRC is compared when
    // connecting, and a mismatch is refused.
    TestSide a(Topology({kQosUnreliable, kQosReliable, kQosReliableSequenced}));
    TestSide b(Topology({kQosUnreliable, kQosReliable, kQosReliableSequenced}));
    const uint16_t id = a.Connect(b.Port());
    for (int i = 0; i < 50 && (a.m_Notices.empty() || b.m_Notices.empty()); ++i)
    {
        TransportTestClock::s_NowMs += 1;
        a.Step();
        b.Step();
    }
    ASSERT_EQ(a.m_Notices.size(), 1u);
    ASSERT_EQ(b.m_Notices.size(), 1u);
    EXPECT_EQ(a.m_Notices[0].kind, 1);
    EXPECT_EQ(b.m_Notices[0].kind, 1);
    // Each side numbers its connections itself, so b's id for the link is taken from its notice,
    // not from a.
    const uint16_t bId = b.m_Notices[0].connection;
    a.m_Notices.clear();
    b.m_Notices.clear();

    // The two channels are filled in turn, and the first payload byte counts up, so the order can
    // be checked for each channel separately.
    for (uint8_t i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(a.Send(id, 1, {i, 1}));
        ASSERT_TRUE(a.Send(id, 2, {i, 2}));
    }
    ASSERT_TRUE(b.Send(bId, 0, {'u'}));
    for (int i = 0; i < 200; ++i)
    {
        TransportTestClock::s_NowMs += 1;
        a.Step();
        b.Step();
    }
    ASSERT_EQ(b.m_Notices.size(), 60u);
    // One counter per channel, since only the order within a channel is checked. Channel 1 is
    // reliable but not sequenced; its messages come in order here because nothing is lost on the
    // way.
    uint8_t reliable = 0, sequenced = 0;
    for (const Notice& n : b.m_Notices)
    {
        ASSERT_EQ(n.kind, 0);
        if (n.channel == 1)
        {
            EXPECT_EQ(n.bytes[0], reliable++);
        }
        if (n.channel == 2)
        {
            EXPECT_EQ(n.bytes[0], sequenced++);
        }
    }
    ASSERT_EQ(a.m_Notices.size(), 1u);
    EXPECT_EQ(a.m_Notices[0].bytes, std::vector<uint8_t>{'u'});
    // The window holds reliable messages still waiting for the other side, so the 200 rounds must
    // have been enough for b's acknowledgements to come back.
    EXPECT_EQ(a.Connection(id).m_AckWindow.m_Count, 0) << "every reliable message was acknowledged";

    a.Disconnect(id);
    for (int i = 0; i < 20; ++i)
    {
        TransportTestClock::s_NowMs += 1;
        a.Step();
        b.Step();
    }
    // The 60 messages stay in the list, so the disconnect is notice 61. The side that asked for it
    // gets a notice too.
    ASSERT_EQ(b.m_Notices.size(), 61u);
    EXPECT_EQ(b.m_Notices.back().kind, 2);
    EXPECT_EQ(b.m_Notices.back().reason, 0);
    EXPECT_EQ(a.m_Notices.back().kind, 2);
}

namespace
{
// A message of a reliable kind: channel, length, reliable id, then the kind's fields.
std::vector<uint8_t> ReliableMessage(uint8_t channel, uint16_t id, std::vector<uint8_t> fields,
                                     std::vector<uint8_t> payload)
{
    std::vector<uint8_t> m(5);
    m[0] = channel;
    // The length counts the 5-byte head, the extra fields and the payload: one sequence byte and
    // one payload byte make 7.
    WriteU16(&m[1], static_cast<uint16_t>(5 + fields.size() + payload.size()));
    WriteU16(&m[3], id);
    m.insert(m.end(), fields.begin(), fields.end());
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

// A user packet with acknowledgement fields that acknowledge nothing of ours.
std::vector<uint8_t> AckedPacket(HandshakenPeer& h, bool longAcks, const std::vector<uint8_t>& message)
{
    // Zeros, 6 bytes for short and 10 for long acknowledgements, stand between the packet head and
    // the messages, which then start at byte 12 or 16.
    std::vector<uint8_t> body(longAcks ? 10 : 6, 0);
    body.insert(body.end(), message.begin(), message.end());
    return UserPacket(h, h.nextPacket++, body);
}
} // namespace

TEST(ZarnetQos, ReliableWindowTable)
{
    struct Case
    {
        const char* what;
        bool longAcks;
        std::vector<uint16_t> ids; // sent in this order
        std::vector<uint16_t> delivered;
        const char* logged;
    };
    // Id 9 is left out, so the first rows can fill that gap late, miss it or push it out of the
    // window.
    std::vector<uint16_t> upTo40;
    for (uint16_t id = 1; id <= 40; ++id)
        if (id != 9)
            upTo40.push_back(id);
    auto with = [](std::vector<uint16_t> v, std::initializer_list<uint16_t> more)
    {
        v.insert(v.end(), more);
        return v;
    };
    std::vector<uint16_t> upTo80;
    for (uint16_t id = 1; id <= 80; ++id)
        upTo80.push_back(id);
    // After 40, id 9 is 31 behind and still taken once, while 8 is 32 behind and refused. 41 would
    // push the missing 9 out of the mask, so 41 itself is refused. From the start at 0, 32 ahead
    // is accepted and 33 is not. Long acknowledgements double the reach: after 80, id 17 is 63
    // behind and 16 is 64 behind.
    const Case cases[] = {
        {"31 older, new, then a duplicate", false, with(upTo40, {9, 9}), with(upTo40, {9}), nullptr},
        {"32 older (short)", false, with(upTo40, {8}), upTo40, "older then window size"},
        {"a gap pushed out of the mask", false, with(upTo40, {41}), upTo40, "not all old messages was acknowledged"},
        {"too far ahead (short)", false, {33}, {}, "younger than window size last was {0} incoming is {33}"},
        {"32 ahead (short)", false, {32}, {32}, nullptr},
        {"64 older (long)", true, with(upTo80, {16}), upTo80, "older then window size"},
        {"63 older (long), a duplicate", true, with(upTo80, {17}), upTo80, nullptr},
    };
    for (const Case& c : cases)
    {
        TransportTestClock::Scope clock;
        TestSide side(Topology({kQosReliable}, 2, c.longAcks));
        RawPeer peer;
        HandshakenPeer h = Handshake(side, peer);
        side.m_Notices.clear();
        CapturedLog log;
        for (uint16_t id : c.ids)
        {
            // The payload carries the reliable id, low byte first, so the list of delivered ids
            // can be rebuilt from the notices.
            peer.SendTo(side.Port(),
                        AckedPacket(h, c.longAcks, ReliableMessage(0, id, {}, {uint8_t(id), uint8_t(id >> 8)})));
            side.Step();
        }
        std::vector<uint16_t> delivered;
        for (const Notice& n : side.m_Notices)
            if (n.kind == 0)
                delivered.push_back(static_cast<uint16_t>(n.bytes[0] | n.bytes[1] << 8));
        EXPECT_EQ(delivered, c.delivered) << c.what;
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what << "\n" << log.Text();
        }
        // The row that sends 33 alone never has a message accepted, so its counter stays 0; in the
        // others it stands at 3.
        EXPECT_EQ(side.Connection(h.connection).m_AckCounter, c.ids.back() == 33 ? 0 : 3) << c.what;
    }
}

TEST(ZarnetQos, SequencedMessagesAreHeldUntilTheGapFills)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosReliableSequenced}, 2, true));
    RawPeer peer;
    HandshakenPeer h = Handshake(side, peer);
    side.m_Notices.clear();
    uint16_t reliableId = 1;
    auto send = [&](uint8_t sequence)
    {
        // Reliable ids run on without gaps while the sequence numbers jump, so the reliable window
        // lets the messages through and only the sequencing decides.
        peer.SendTo(side.Port(), AckedPacket(h, true, ReliableMessage(0, reliableId++, {sequence}, {sequence})));
        side.Step();
    };
    send(66); // 65 ahead of the expected 1: held
    send(67); // 66 ahead: dropped
    EXPECT_TRUE(side.m_Notices.empty());
    for (uint8_t s = 2; s <= 65; ++s)
        send(s);
    EXPECT_TRUE(side.m_Notices.empty()) << "1 is still missing";
    // Fills the gap: 1 is delivered, and the held messages 2 to 66 follow in order within the same
    // Step, 66 in total.
    send(1);
    ASSERT_EQ(side.m_Notices.size(), 66u);
    for (size_t i = 0; i < 66; ++i)
    {
        EXPECT_EQ(side.m_Notices[i].bytes[0], i + 1);
    }
    // The earlier 67 was dropped, not held, so it must be sent again, under a new reliable id.
    send(67);
    ASSERT_EQ(side.m_Notices.size(), 67u) << "67 is expected now";
}

TEST(ZarnetQos, StateUpdatesKeepOnlyTheNewest)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosStateUpdate}));
    RawPeer peer;
    HandshakenPeer h = Handshake(side, peer);
    side.m_Notices.clear();
    // Five bytes in all: channel, two of length, the sequence number and one byte of state.
    auto message = [](uint8_t sequence, uint8_t value) { return std::vector<uint8_t>{0, 0, 5, sequence, value}; };
    // Two in one packet: the second replaces the first before the user side looks.
    std::vector<uint8_t> two = message(1, 'a');
    const std::vector<uint8_t> second = message(2, 'b');
    two.insert(two.end(), second.begin(), second.end());
    peer.SendTo(side.Port(), UserPacket(h, h.nextPacket++, two));
    side.Step();
    ASSERT_EQ(side.m_Notices.size(), 1u);
    EXPECT_EQ(side.m_Notices[0].bytes, std::vector<uint8_t>{'b'});
    // Sequence numbers are one byte and wrap: 200 is 198 ahead of 2 but only 58 behind it, so it
    // counts as old.
    for (uint8_t stale : {2, 1, 200})
    {
        // Each packet has a new id, so the message is dropped for its sequence number and not as a
        // replay.
        peer.SendTo(side.Port(), UserPacket(h, h.nextPacket++, message(stale, 'x')));
        side.Step();
    }
    EXPECT_EQ(side.m_Notices.size(), 1u) << "equal and older numbers are dropped";
    peer.SendTo(side.Port(), UserPacket(h, h.nextPacket++, message(3, 'c')));
    side.Step();
    ASSERT_EQ(side.m_Notices.size(), 2u);
    EXPECT_EQ(side.m_Notices[1].bytes, std::vector<uint8_t>{'c'});
}

TEST(ZarnetQos, SmallReliableMessagesLeaveCombined)
{
    TransportTestClock::Scope clock;
    TestSide side(Topology({kQosReliable}));
    RawPeer peer;
    HandshakenPeer h = Handshake(side, peer);
    // Takes the datagrams left from the handshake out of the socket, so the loop below sees what
    // leaves after the sends.
    for (std::vector<uint8_t> d = peer.Poll(); !d.empty(); d = peer.Poll())
    {
    }
    for (uint8_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(side.Send(h.connection, 0, std::vector<uint8_t>(20, uint8_t('a' + i))));
    }
    // The clock moves on before the single Step, so that sending is due and the three queued
    // messages are together when the packet is built.
    TransportTestClock::s_NowMs += 20;
    side.Step();
    std::vector<uint8_t> packet;
    // Pings may leave in the same Step; their first two bytes are zero, so a packet with a
    // connection id there is the one with the messages.
    for (std::vector<uint8_t> d = peer.Poll(); !d.empty(); d = peer.Poll())
        if (ReadU16(&d[0]) != 0)
            packet = d;
    // 12 bytes of packet and acknowledgement head, 5 of message head, and three parts of one
    // length byte and 20 payload bytes: 80 in total.
    ASSERT_EQ(packet.size(), 12u + 5u + 3u * 21u);
    EXPECT_EQ(ReadU16(&packet[0]), 9) << "addressed to the peer's connection";
    const uint8_t* m = &packet[12];
    EXPECT_EQ(m[0], 0);
    // The top bit of the length marks a combined message. The rest is the length itself, 5 + 63 =
    // 68.
    EXPECT_EQ(ReadU16(m + 1), 0x8000 | 68) << "combined, 68 bytes with the head";
    EXPECT_EQ(ReadU16(m + 3), 1) << "the first reliable id";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m[5 + i * 21], 20);
        EXPECT_EQ(m[5 + i * 21 + 1], 'a' + i);
        EXPECT_EQ(m[5 + i * 21 + 20], 'a' + i);
    }
    // The three share one reliable id, so they take one place in the window and are acknowledged
    // together.
    EXPECT_EQ(side.Connection(h.connection).m_AckWindow.m_Count, 1) << "one message awaits acknowledgement";
}
} // namespace HostTests

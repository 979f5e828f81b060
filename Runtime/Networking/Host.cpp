/*
 * Runs one UDP endpoint: it reads datagrams, takes connections through handshake, traffic and
 * close, and packs outgoing messages into packets. UpdateReceive delivers user packets at once but
 * parks connects, disconnects and pings in presort lists, worked through after the socket is read.
 * UpdateSend serves the relay registration, fires due timers and drains the send queues. Slot
 * states are atomics shared with the user side, and events carry messages and notifications to it.
 * Packet buffers are counted, so code that keeps a pointer past the current call adds a reference.
 */
#include "Runtime/Networking/Host.h"

#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/UdpSocket.h"
#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>

namespace Zarnet
{
// The value is put together byte by byte, high byte first, so neither alignment nor the machine's
// byte order matters: 0x12 0x34 gives 0x1234. The caller makes sure that both bytes are there.
uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Each byte is widened before its shift, since a byte shifted by 24 as a plain int could run into
// the sign bit.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// The cast keeps the low byte, so 0x1234 is written as 0x12 and then 0x34, the order ReadU16
// expects.
void WriteU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

void WriteU32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

namespace
{
bool IsDeadState(int32_t state)
{
    // Free, DisconnectRequested and Closed have one of the two low bits set.
    return (state & 3) != 0;
}

std::string AddressText(const NetConnection& connection)
{
    return ConvertAddressToString(reinterpret_cast<const sockaddr*>(&connection.m_PeerAddress),
                                  connection.m_PeerAddressLength);
}

// Connection id, packet id and session take 6 bytes. Acks add a two-byte id and a mask: 6 + 2 + 8
// = 16 for the long kind, 6 + 2 + 4 = 12 for the short one. SendRegularPacket writes this layout
// and DeliverUserPacket reads it, so the three have to change together.
uint16_t HeaderSizeFor(AckKind kind)
{
    return kind == kAcksLong ? 16 : kind == kAcksShort ? 12 : 6;
}
} // namespace

// A socket that cannot be opened is logged and not thrown. The host still gets its timer and spare
// buffer, IsOpen answers false, and the receive and send paths do nothing while the socket is
// null, so the caller has to ask IsOpen.
Host::Host(const HostContext& context, const char* address, uint16_t port, const HostTopology& topology)
    : m_Context(context), m_Topology(topology), m_ReceiveSize(topology.m_MaxPacketSize)
{
    int family = AF_INET;
    const int descriptor = CreateUdpSocket(address, port, family);
    if (descriptor < 0)
    {
        ErrorString(Format("Cannot open socket on ip {%s} and port {%d}; check please your network, most probably port "
                           "has been already occupied",
                           address != nullptr ? address : "*", port)
                        .c_str());
    }
    else
    {
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
        m_Socket = std::make_unique<UdpSocket>(descriptor);
        m_Socket->SetFamily(family);
        m_Family = family;
    }
    m_Timer = std::make_unique<Timer>(topology.m_MinUpdateTimeout, topology.m_MaxTimeout, GetCurrentTimeStamp());
    // Taken up front, so that Receive has somewhere to put a datagram when no buffer can be had
    // later. The host holds this reference until its destructor.
    m_SpareBuffer = m_Context.buses->m_ReceivedMessages.ProducerForceAcquire();
}

// The spare buffer goes back to its bus, so the buses have to outlive the host. Messages still
// held by connections are not released here; that is the work of ReleaseHeldMessages.
Host::~Host()
{
    CloseSocket();
    m_Context.buses->m_ReceivedMessages.ProducerRelease(m_SpareBuffer);
}

bool Host::IsOpen() const
{
    return m_Socket != nullptr && m_Socket->IsOpen();
}

int Host::GetDescriptor() const
{
    return m_Socket != nullptr ? m_Socket->GetDescriptor() : -1;
}

// The host itself stays usable without a socket: GetDescriptor then answers -1, GetPort answers 0,
// and outgoing packets are dropped silently.
void Host::CloseSocket()
{
    m_Socket.reset();
}

uint16_t Host::GetPort() const
{
    return m_Socket != nullptr ? GetSocketPort(m_Socket->GetDescriptor()) : 0;
}

// The table stays the caller's, and the host keeps only the pointer. Entry 0 is not a real
// connection, because id 0 on the wire marks a system packet. The owner set in each link is how
// HandleTimers gets from an expired timer to its connection. The old links are overwritten, so
// none of them may be in the timer wheel at this time.
void Host::AssignConnections(NetConnection* connections, uint32_t count)
{
    m_Connections = connections;
    m_ConnectionCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        connections[i].m_TimerLink = TimerLink();
        connections[i].m_TimerLink.owner = &connections[i];
    }
}

// Puts a slot back to where it was before any handshake, but leaves the configuration, the peer
// address, the slot state and the close reason alone. Held messages have to be released first: the
// ack window's count is zeroed here, and events still in it would no longer be found.
void Host::ResetConnection(NetConnection& c, uint32_t now)
{
    const ZarnetConnectionProfile& profile = c.m_Config->m_Profile;
    c.m_RemoteConnectionId = 0;
    c.m_RemoteSession[0] = c.m_RemoteSession[1] = 0;
    c.m_PacketId = static_cast<uint16_t>(GetRand());
    // A new non-zero session tells this use of the slot from the one before. A late ping that
    // echoes the old value then fails the check in HandlePingMessage, unless the two random values
    // happen to be equal.
    WriteU16(c.m_Session, static_cast<uint16_t>(GetRandNotZero()));
    c.m_Stats.Reset(now, profile.MinUpdateTimeout);
    c.m_LastReceiveTime = now - 1500;
    c.m_NewestReliableReceived = 0;
    // A set bit means received, so ids from before the first message are reported to the peer as
    // received and not as missing.
    c.m_ReceivedMask = ~0ull;
    c.m_AckLastSent = now;
    c.m_AckCounter = 0;
    c.m_Replay.Reset();
    c.m_ConnectAttempts = profile.MaxConnectionAttempt;
    c.m_HeaderSize = HeaderSizeFor(profile.AckType);
    c.m_HeaderOffset = 0;
    c.m_AckWindow.m_Count = 0;
    c.m_AckWindow.m_Newest = AckWindowArray::kSlots - 1;
    c.m_AckWindow.m_Size = profile.AckType == kAcksLong ? 64 : 32;
    c.m_OutgoingReliableId = 0;
    c.m_Bandwidth.Reset();
    c.m_Relay.Reset(profile.MaxConnectionAttempt);
}

// ---- receiving -------------------------------------------------------------------------

void Host::UpdateReceive(uint16_t& budget)
{
    // Receive fills the three lists, so it comes first. Disconnects are handled before pings, so a
    // ping from a peer that left in the same pass meets a dead slot and is skipped. Pings come
    // last, so user packets read in this pass for a slot still in kSlotConnectRequested have
    // already been dropped when the ping completes its handshake.
    Receive(budget);
    HandleConnectionMessages();
    HandleDisconnectionMessages();
    HandlePingMessages();
}

// The budget is counted down in place, so the caller sees what is left of it. Each datagram read
// costs one, even if it is thrown away for want of a buffer. Any read error ends the loop at no
// cost, would-block being the usual one.
void Host::Receive(uint16_t& budget)
{
    if (m_Socket == nullptr)
        return;
    while (budget > 0)
    {
        ZarnetMemoryBuffer* buffer = m_Context.buses->m_ReceivedMessages.ProducerForceAcquire();
        const bool spare = buffer == nullptr;
        if (spare)
        {
            printf_console("Error: insufficient buffers number for received messages\n");
            // Reading into the spare takes the datagram off the kernel's queue, and its content is
            // then ignored. Without this, the queue would stay full of old datagrams for as long
            // as memory is short.
            buffer = m_SpareBuffer;
        }
        socklen_t addressLength = sizeof(buffer->address);
        // A datagram longer than m_ReceiveSize is cut there and its rest is lost. An empty one
        // gives 0, not an error, and HandleIncomingPacket turns it away by its length.
        const ssize_t read = recvfrom(m_Socket->GetDescriptor(), buffer->Data(), m_ReceiveSize, 0,
                                      reinterpret_cast<sockaddr*>(&buffer->address), &addressLength);
        if (read < 0)
        {
            if (!spare)
                m_Context.buses->m_ReceivedMessages.ProducerRelease(buffer);
            return;
        }
        --budget;
        if (spare)
            continue;
        buffer->addressLength = addressLength;
        buffer->length = static_cast<uint16_t>(read);
        HandleIncomingPacket(buffer);
        // This drops the loop's own reference only. Events and presort entries made from the
        // packet hold their own, so the bytes stay valid until the last of them lets go.
        m_Context.buses->m_ReceivedMessages.ProducerRelease(buffer);
    }
}

// Takes the path of a received datagram, cut to the same size, and then works through the presort
// lists at once, as UpdateReceive does after reading.
void Host::HandleDatagramForTests(const uint8_t* bytes, uint16_t length, const sockaddr* address,
                                  uint32_t addressLength)
{
    ZarnetMemoryBuffer* buffer = m_Context.buses->m_ReceivedMessages.ProducerForceAcquire();
    if (buffer == nullptr)
        return;
    length = std::min(length, m_ReceiveSize);
    if (length > 0)
        std::memcpy(buffer->Data(), bytes, length);
    buffer->length = length;
    std::memcpy(&buffer->address, address, std::min<uint32_t>(addressLength, sizeof(buffer->address)));
    buffer->addressLength = addressLength;
    HandleIncomingPacket(buffer);
    m_Context.buses->m_ReceivedMessages.ProducerRelease(buffer);
    HandleConnectionMessages();
    HandleDisconnectionMessages();
    HandlePingMessages();
}

void Host::HandleIncomingPacket(ZarnetMemoryBuffer* buffer)
{
    // What follows relies on six bytes being there: the connection id, a system packet's type at
    // offset 2, and the 6-byte user header that DeliverUserPacket subtracts from the length
    // without a check of its own.
    if (buffer->length <= 5)
    {
        printf_console("Warning: Received packet has size less than Packet header, possible hack attack\n");
        return;
    }
    const uint16_t connectionId = ReadU16(buffer->Data());
    if (connectionId == 0)
    {
        PresortSystemPacket(buffer);
        return;
    }
    // With a count of 5, ids 1 to 4 are accepted.
    if (connectionId >= m_ConnectionCount)
    {
        printf_console("Warning: wrong connectionId in received user packet\n");
        return;
    }
    DeliverUserPacket(m_Connections[connectionId], buffer);
}

// ---- relay: the host's registration -------------------------------------------------------

void Host::HandleRelayPacket(ZarnetMemoryBuffer* buffer)
{
    // Only the relay this host registers with speaks for it. The user side writes the relay's
    // address while the record is idle and clears it once disconnected, so it is read only in
    // the states between, which only this thread leaves for Disconnected.
    // A reply for one of our relayed connections counts only from the relay that connection
    // asked.
    if (buffer->Data()[2] == kPacketRelayConnect && buffer->length == kRelayConnectReplySize)
    {
        // The exact length tested above covers this read. An id outside the table is passed on to
        // HandleConnectionRelayMessage, which logs and rejects it, as there is no connection whose
        // address could be compared.
        const uint16_t connectionId = ReadU16(buffer->Data() + 4);
        if (connectionId != 0)
        {
            if (connectionId < m_ConnectionCount && !FromPeer(m_Connections[connectionId], buffer))
                return;
            HandleConnectionRelayMessage(buffer);
            return;
        }
    }
    const RelayNetworkHost* relay = m_Context.relayHost;
    if (relay == nullptr)
        return;
    // The state is read with acquire before the address, so that an address written before the
    // state was published is visible to the comparison below.
    const int32_t state = relay->m_State.load(std::memory_order_acquire);
    if (state == kRelayIdle || state == kRelayDisconnected)
        return;
    if (relay->m_RelayAddressLength == 0 || buffer->addressLength != relay->m_RelayAddressLength ||
        std::memcmp(&buffer->address, &relay->m_RelayAddress, relay->m_RelayAddressLength) != 0)
        return;
    if (buffer->Data()[2] == kPacketRelayConnect)
        HandleConnectionRelayMessage(buffer);
    else
        HandleDisconnectionRelayMessage(buffer);
}

// Serves both uses of a relay's reply: a non-zero connection id answers a relayed connection's
// request, and id 0 answers the host's own registration. HandleRelayPacket has matched the sender
// by then and, for id 0, has made sure that the relay record exists, so it is dereferenced here
// without a test.
void Host::HandleConnectionRelayMessage(const ZarnetMemoryBuffer* buffer)
{
    if (buffer->length != kRelayConnectReplySize)
    {
        printf_console("Log: malformed connection packet from relay come in\n");
        return;
    }
    const uint8_t* p = buffer->Data();
    const uint8_t error = p[3];
    const uint16_t connectionId = ReadU16(p + 4);
    const uint16_t destinationNode = ReadU16(p + 6);
    const uint16_t sourceNode = ReadU16(p + 8);
    if (connectionId != 0)
    {
        if (connectionId >= m_ConnectionCount)
        {
            printf_console("Log: malformed connection packet from relay come in, connection id is not in the allowed "
                           "range\n");
            return;
        }
        NetConnection& c = m_Connections[connectionId];
        const int32_t state = c.m_Relay.m_State.load(std::memory_order_acquire);
        if (error != 0)
        {
            printf_console("Error: relay connection request for connection {%d} failed with error code {%d}\n",
                           connectionId, error);
            // Only a connection still waiting for this reply is closed. A late error about one
            // that already got through is just logged.
            if (state == kRelayConnecting)
                CloseConnection(c);
            return;
        }
        // Requests are repeated, so a second reply is normal. It must not refill the attempts or
        // overwrite the nodes.
        if (state == kRelayConnected)
            return;
        if (state != kRelayConnecting)
        {
            printf_console("Error: receive relay packet for connection {%d} which in the wrong state {%d}\n",
                           connectionId, state);
            return;
        }
        // The nodes are stored before the state, because SendToPeer puts them into packets as soon
        // as the state reads kRelayConnected. A destination already known is kept.
        c.m_Relay.m_SourceNode = sourceNode;
        if (c.m_Relay.m_DestinationNode == 0)
            c.m_Relay.m_DestinationNode = destinationNode;
        // The connect request through the relay leaves at the connecting timer's next expiry.
        c.m_ConnectAttempts = c.m_Config->m_Profile.MaxConnectionAttempt;
        c.m_Relay.m_State.store(kRelayConnected, std::memory_order_seq_cst);
        return;
    }
    RelayNetworkHost& relay = *m_Context.relayHost;
    if (relay.m_State.load(std::memory_order_acquire) != kRelayConnecting)
        return;
    if (error != 0)
    {
        printf_console("Error: host connection request failed with error code {%d}\n", error);
        relay.m_State.store(kRelayDisconnected, std::memory_order_seq_cst);
        return;
    }
    // A registration is accepted only if the relay names one node as both source and destination.
    // Anything else ends it.
    if (destinationNode != sourceNode)
    {
        printf_console("Error: host connection request failed host nodeid assignment\n");
        relay.m_State.store(kRelayDisconnected, std::memory_order_seq_cst);
        return;
    }
    // The node goes in before the state is published, so a thread that sees kRelayConnectedPending
    // also finds the node. From then on RelayHostUpdate sends pings in place of requests.
    relay.m_SourceNode = sourceNode;
    relay.m_State.store(kRelayConnectedPending, std::memory_order_seq_cst);
}

void Host::HandleDisconnectionRelayMessage(const ZarnetMemoryBuffer* buffer)
{
    if (buffer->length != kRelayDisconnectFromRelaySize)
    {
        printf_console("Log: malformed disconnection packet from relay come in\n");
        return;
    }
    RelayNetworkHost& relay = *m_Context.relayHost;
    const int32_t state = relay.m_State.load(std::memory_order_acquire);
    if (state != kRelayConnectedPending && state != kRelayConnected)
    {
        printf_console("Log: host has been already disconnected\n");
        return;
    }
    // Offset 3 is not aligned for a 64-bit read, hence the copy. The value is taken in the
    // machine's own byte order, unlike the ids read with ReadU16.
    uint64_t network;
    std::memcpy(&network, buffer->Data() + 3, sizeof(network));
    if (network != relay.GetNetworkId())
    {
        printf_console("Log: disconnection packet for network {%llX} doesn't match host network {%llX}\n",
                       static_cast<unsigned long long>(network), static_cast<unsigned long long>(relay.GetNetworkId()));
        return;
    }
    relay.m_State.store(kRelayDisconnected, std::memory_order_seq_cst);
}

void Host::SendToRelay(const uint8_t* bytes, uint16_t length)
{
    const RelayNetworkHost& relay = *m_Context.relayHost;
    SendSystemPacket(bytes, length, reinterpret_cast<const sockaddr*>(&relay.m_RelayAddress),
                     relay.m_RelayAddressLength);
}

// Does at most one step per call, chosen by the state of the registration. m_LastSent paces the
// requests and later the pings; a requested disconnect is carried out without waiting.
void Host::RelayHostUpdate(uint32_t now)
{
    RelayNetworkHost* relay = m_Context.relayHost;
    if (relay == nullptr)
        return;
    const ZarnetConnectionProfile& profile = m_Topology.m_DefaultConfig.m_Profile;
    const int32_t state = relay->m_State.load(std::memory_order_acquire);
    if (state == kRelayConnecting)
    {
        // Unsigned subtraction stays right when the clock wraps: last sent at 4294967290 and now
        // 10 gives 16.
        if (now - relay->m_LastSent < profile.RelayConnectTimeout)
            return;
        relay->m_LastSent = now;
        // The test sees the value from before the decrement, and 1 is the turn that gives up:
        // starting from 3, two requests go out and the third expiry ends in kRelayDisconnected.
        // The last request thus still has a full timeout to be answered.
        if (relay->m_Attempts-- <= 1)
        {
            relay->m_State.store(kRelayDisconnected, std::memory_order_seq_cst);
            return;
        }
        uint8_t packet[kRelayConnectRequestSize] = {};
        packet[2] = kPacketRelayConnect;
        const uint8_t relayVersion[4] = {0x00, 0x01, 0x01, 0x00};
        std::memcpy(packet + 3, relayVersion, 4);
        std::memcpy(packet + 7, relay->m_Ids, 16);
        WriteU16(packet + 23, relay->m_NodeId);
        // Connection id 0 marks the host's own registration. SendConnectToRelay sends the same
        // layout with a real id, and the id in the reply tells the two apart.
        WriteU16(packet + 25, 0);
        SendToRelay(packet, sizeof(packet));
    }
    else if (state == kRelayConnectedPending || state == kRelayConnected)
    {
        if (now - relay->m_LastSent < profile.RelayPingTimeout)
            return;
        relay->m_LastSent = now;
        uint8_t packet[kRelayShortPacketSize] = {};
        packet[2] = kPacketRelayPing;
        WriteU16(packet + 3, relay->m_SourceNode);
        SendToRelay(packet, sizeof(packet));
    }
    else if (state == kRelayDisconnectRequested)
    {
        // Without a source node there is nothing to name in the packet, so none is sent. The
        // record becomes kRelayDisconnected either way, with no wait for an answer.
        if (relay->m_SourceNode != 0)
        {
            uint8_t packet[kRelayShortPacketSize] = {};
            packet[2] = kPacketRelayDisconnect;
            WriteU16(packet + 3, relay->m_SourceNode);
            SendToRelay(packet, sizeof(packet));
        }
        relay->m_State.store(kRelayDisconnected, std::memory_order_seq_cst);
    }
}

// Turns a broadcast into an event when its credentials, version and subversion equal the local
// ones; with no local credentials, broadcasts are ignored. The event shares kNotificationChannel
// with connects and disconnects, but it has a buffer, while the events from PostNotification have
// none.
void Host::HandleBroadcastPacket(ZarnetMemoryBuffer* buffer)
{
    const BroadcastCredentials* credentials = m_Context.broadcast;
    if (buffer->length < kBroadcastHeadSize || credentials == nullptr)
        return;
    const uint8_t* p = buffer->Data();
    if (std::memcmp(p + 5, credentials->m_Block, BroadcastCredentials::kBlockSize) != 0 ||
        std::memcmp(p + 41, credentials->m_Version, 4) != 0 || std::memcmp(p + 45, credentials->m_Subversion, 4) != 0)
    {
        printf_console("incoming broadcast packet has wrong credentials\n");
        return;
    }
    // The sender is reached at the port it advertises, not the one it sent from.
    const uint16_t port = ReadU16(p + 3);
    static_assert(offsetof(sockaddr_in, sin_port) == offsetof(sockaddr_in6, sin6_port), "one port field");
    // Written in network order straight into the received address, so whoever reads the address
    // from the event's buffer finds the advertised port there. One offset serves both address
    // families, which the assertion above guards.
    const uint16_t networkPort = htons(port);
    if (buffer->address.ss_family == AF_INET || buffer->address.ss_family == AF_INET6)
        std::memcpy(reinterpret_cast<uint8_t*>(&buffer->address) + offsetof(sockaddr_in, sin_port), &networkPort,
                    sizeof(networkPort));
    UserMessageEvent* event = m_Context.receivedEvents->ProducerAcquireWithinLimit();
    if (event == nullptr)
        return;
    // The event outlives this call and takes its own reference; PostEvent gives it back if the
    // queue refuses the event.
    buffer->refCount.fetch_add(1, std::memory_order_relaxed);
    event->buffer = buffer;
    event->data = buffer->Data() + kBroadcastHeadSize;
    event->length = static_cast<uint16_t>(buffer->length - kBroadcastHeadSize);
    event->combined = 0;
    event->group = event->fragmentCount = event->fragmentIndex = 0;
    event->channelId = kNotificationChannel;
    event->connectionId = 0;
    event->hostId = m_Context.hostId;
    event->instance = m_Context.instance;
    PostEvent(event);
}

// The lengths are compared first, so memcmp stays within an address of the expected size. The
// match is byte for byte: the same machine and port written in another address family counts as a
// different sender.
bool Host::FromPeer(const NetConnection& connection, const ZarnetMemoryBuffer* buffer) const
{
    // A relayed connection's peer address is the relay it goes through: the one it asked, or the
    // one its request came from. The host's own relay record is not read here: the script side
    // rewrites it for the next registration while relayed connections are still live.
    return buffer->addressLength == connection.m_PeerAddressLength &&
           std::memcmp(&buffer->address, &connection.m_PeerAddress, connection.m_PeerAddressLength) == 0;
}

// Sorts packets with connection id 0 by type. Broadcasts and relay replies have layouts of their
// own and leave before the common head is read. The others name the receiving slot at offset 9; if
// that is not zero, the slot has to be live, the sender has to be its peer, and the session has to
// match once it is known.
void Host::PresortSystemPacket(ZarnetMemoryBuffer* buffer)
{
    const uint8_t* p = buffer->Data();
    const uint8_t type = p[2];
    if (type == kPacketBroadcast)
    {
        HandleBroadcastPacket(buffer);
        return;
    }
    if (buffer->length < 10)
    {
        printf_console(
            "Warning: received system packet has size less than system message header, possible hack attack\n");
        return;
    }
    if (type == kPacketRelayConnect || type == kPacketRelayDisconnect)
    {
        HandleRelayPacket(buffer);
        return;
    }
    if (buffer->length < kSystemHeadSize)
    {
        printf_console(
            "Warning: received system packet has size less than system message header, possible hack attack\n");
        return;
    }
    // Zero is normal in a connect request, whose sender does not know our slot yet. Pings and
    // disconnects without a receiver are dropped in the switch below.
    const uint16_t receiverId = ReadU16(p + 9);
    if (receiverId >= m_ConnectionCount)
    {
        printf_console("Warning: received system packet has wrong connection id\n");
        return;
    }
    NetConnection* connection = nullptr;
    if (receiverId != 0)
    {
        connection = &m_Connections[receiverId];
        if (IsDeadState(connection->GetState()))
            return;
        // The connecting side has not learnt the peer's session before the first ping arrives, so
        // until then the address alone decides. HandlePingMessage later checks the session which
        // that ping echoes.
        const bool sessionDiffers =
            connection->KnowsRemoteSession() && std::memcmp(p + 5, connection->m_RemoteSession, 2) != 0;
        if (sessionDiffers || !FromPeer(*connection, buffer))
        {
            printf_console("Warning: received system packet belongs to wrong session\n");
            return;
        }
    }
    switch (type)
    {
    case kPacketPing:
        if (connection != nullptr)
            PresortPingPacket(*connection, buffer);
        return;
    case kPacketDisconnect:
        if (connection == nullptr || m_Presort.m_Disconnections.Full())
            return;
        m_Presort.m_Disconnections.m_Entries[m_Presort.m_Disconnections.m_Count++] = {connection, buffer,
                                                                                      buffer->length};
        break;
    case kPacketConnect:
    case kPacketConnectRelayed:
        // With a full list the request is dropped without an answer. The requester repeats it from
        // its connecting timer, so as a rule this only costs time.
        if (m_Presort.m_Connections.Full())
            return;
        m_Presort.m_Connections.m_Entries[m_Presort.m_Connections.m_Count++] = {nullptr, buffer, buffer->length};
        break;
    default:
        printf_console("Warning: received unknown type of system request\n");
        return;
    }
    // Reached only by packets that went into a list above. Receive drops its own reference right
    // after this call, so the entry needs one, and the list's handler releases it.
    buffer->refCount.fetch_add(1, std::memory_order_relaxed);
}

void Host::PresortPingPacket(NetConnection& connection, ZarnetMemoryBuffer* buffer)
{
    // A ping of the wrong size is dropped before it can count as traffic of the connection.
    if (buffer->length != kPingSize)
    {
        printf_console("Warning: malformed ping received\n");
        return;
    }
    uint32_t lost = 0;
    if (connection.m_Replay.IsPacketReplayed(ReadU16(buffer->Data() + 3), lost))
    {
        printf_console("Warning: Packet has been already received, connection {%d}\n", connection.m_ConnectionId);
        return;
    }
    // The count expected includes this packet and the ones found missing before it: if lost comes
    // back as 2, expected grows by 3 and lost by 2.
    connection.m_Stats.m_PacketsExpected += lost + 1;
    connection.m_Stats.m_PacketsLost += lost;
    const uint32_t now = GetCurrentTimeStamp();
    connection.m_LastReceiveTime = now;
    // The receive time is already updated here, so a ping that finds the list full still keeps the
    // connection alive, although its contents go unread.
    if (m_Presort.m_Pings.Full())
        return;
    // The local receive time travels behind the ping's 27 bytes.
    std::memcpy(buffer->Data() + kPingSize, &now, sizeof(now));
    buffer->refCount.fetch_add(1, std::memory_order_relaxed);
    m_Presort.m_Pings.m_Entries[m_Presort.m_Pings.m_Count++] = {&connection, buffer, buffer->length};
}

// Handles a packet for an open connection, or the first one for an accepting slot. The order
// counts: session and address are checked before replay state or statistics change, and acks are
// applied before messages are read. A malformed body closes the connection with kErrorBadMessage.
void Host::DeliverUserPacket(NetConnection& c, ZarnetMemoryBuffer* buffer)
{
    const uint8_t* p = buffer->Data();
    const uint16_t packetId = ReadU16(p + 2);
    const int32_t state = c.GetState();
    if (state != kSlotConnectedPending && state != kSlotConnected && state != kSlotAccepting)
        return;
    if (std::memcmp(p + 4, c.m_RemoteSession, 2) != 0 || !FromPeer(c, buffer))
    {
        printf_console("Warning: received user packet belongs to wrong session\n");
        return;
    }
    // The peer learns our connection id from the ping it was sent, so a user packet for this slot
    // answers the handshake as well as a ping would. The notification is posted here, ahead of the
    // packet's own messages in the same queue.
    if (state == kSlotAccepting)
        NotifyIncommingConnection(c, packetId);
    uint32_t lost = 0;
    if (c.m_Replay.IsPacketReplayed(packetId, lost))
    {
        printf_console("Warning: Packet has been already received, connection {%d}\n", c.m_ConnectionId);
        return;
    }
    const uint32_t now = GetCurrentTimeStamp();
    c.m_Stats.m_PacketsExpected += lost + 1;
    c.m_Stats.m_PacketsLost += lost;
    c.m_Stats.m_PacketsLostTotal.Store(c.m_Stats.m_PacketsLostTotal.Load() + lost);
    c.m_LastReceiveTime = now;
    ++c.m_Stats.m_PacketsReceived;

    // HandleIncomingPacket has made sure of at least 6 bytes, so the unsigned subtraction cannot
    // wrap: a 40-byte packet leaves 34.
    uint32_t left = buffer->length - 6u;
    if (left > m_ReceiveSize)
    {
        printf_console("Warning: received not well-formed packet, connection {%d} will be closed\n", c.m_ConnectionId);
        // The reason goes in before CloseConnection, because that call posts the notification and
        // the user side has to find the reason set by then.
        c.m_Slot->reason.store(kErrorBadMessage);
        CloseConnection(c);
        return;
    }
    const uint8_t* at = p + 6;
    const AckKind acks = c.m_Config->m_Profile.AckType;
    if (acks != kAcksNone)
    {
        // The acked id takes 2 bytes and the mask 8 or 4. Nothing in the packet says which kind
        // was sent, so both ends have to be configured with the same AckType.
        const uint32_t need = acks == kAcksLong ? 10 : 6;
        if (left < need)
        {
            printf_console("Warning: received packet too short to hold regular acks, connection {%d} will be closed\n",
                           c.m_ConnectionId);
            c.m_Slot->reason.store(kErrorBadMessage);
            CloseConnection(c);
            return;
        }
        const uint16_t ackedId = ReadU16(at);
        uint64_t mask;
        // The low half of the mask comes first on the wire, as SendRegularPacket writes it.
        if (acks == kAcksLong)
            mask = static_cast<uint64_t>(ReadU32(at + 2)) | static_cast<uint64_t>(ReadU32(at + 6)) << 32;
        else
            mask = ReadU32(at + 2);
        HandleAcks(c, ackedId, mask);
        at += need;
        left -= need;
    }

    uint32_t passed = 0;
    // Each message starts with its channel id and a 16-bit word: the top bit marks a combined
    // part, and the low 15 bits give the length, head included. On a channel with a 3-byte head,
    // 0x800A is a combined part of 10 bytes, 7 of them payload, and the next message starts right
    // behind it.
    while (left > 0)
    {
        if (left < 3)
            break; // the check after the walk closes the connection
        const uint8_t channelId = at[0];
        const uint16_t word = ReadU16(at + 1);
        const uint16_t length = word & 0x7FFF;
        if (channelId >= c.m_Channels.size())
        {
            printf_console("Warning: Received packet contains message for non-existing channel. Possible hack attack, "
                           "connection will be closed. Connection {%d}, channel {%d}\n",
                           c.m_ConnectionId, channelId);
            c.m_Slot->reason.store(kErrorBadMessage);
            CloseConnection(c);
            return;
        }
        NetChannel& channel = c.m_Channels[channelId];
        // The upper bound keeps the event's data inside the packet, and the lower one keeps the
        // payload length computed below from going under zero.
        if (length > left || length < channel.m_Qos->headSize)
        {
            printf_console("Warning: this packet is not well formed. Possible hack attack, connection will be closed. "
                           "Connection {%d}\n",
                           c.m_ConnectionId);
            c.m_Slot->reason.store(kErrorBadMessage);
            CloseConnection(c);
            return;
        }
        UserMessageEvent* event = m_Context.receivedEvents->ProducerAcquireWithinLimit();
        if (event == nullptr)
        {
            // At the event limit the message is skipped, but the walk goes on. The dropped share
            // reaches the peer in our next ping, and HandlePingMessage there lengthens the send
            // interval if the share is over the threshold.
            c.m_Stats.m_BytesReceived += length;
            c.m_Stats.m_BytesDropped += length;
        }
        else
        {
            c.m_Stats.m_BytesReceived += length;
            // One packet can hold several messages, so each event counts its own reference to the
            // shared buffer.
            buffer->refCount.fetch_add(1, std::memory_order_relaxed);
            event->buffer = buffer;
            event->data = const_cast<uint8_t*>(at) + channel.m_Qos->headSize;
            event->length = static_cast<uint16_t>(length - channel.m_Qos->headSize);
            event->combined = (word & 0x8000) != 0 ? 1 : 0;
            event->channelId = channelId;
            event->connectionId = c.m_ConnectionId;
            event->hostId = m_Context.hostId;
            event->instance = m_Context.instance;
            event->group = event->fragmentCount = event->fragmentIndex = 0;
            if (ReceiveChannelMessage(*this, c, channel, event, at))
                ++passed;
            // Handling a message may close the connection. Its held messages are then released and
            // its counters reset, so the rest of the packet must not be applied to it.
            if (c.GetState() == kSlotClosed)
                return;
        }
        at += length;
        left -= length;
    }
    if (left != 0)
    {
        printf_console("Warning: not well formed packet received; connection. Possible hack attack, connection will be "
                       "closed. Connection {%d}\n",
                       c.m_ConnectionId);
        c.m_Slot->reason.store(kErrorBadMessage);
        CloseConnection(c);
    }
    if (m_Context.incomingMessages != nullptr)
        m_Context.incomingMessages->fetch_add(passed, std::memory_order_relaxed);
}

// The lag says how far the acked id is behind our newest reliable id, in 16-bit arithmetic: newest
// 3 and acked 65535 give 4. An id ahead of ours wraps to a large lag and is refused. Bit 0 of the
// mask stands for the acked id itself and bit k for the id k before it, so bit k acknowledges age
// lag + k. Ages beyond the window's count are ignored.
void Host::HandleAcks(NetConnection& c, uint16_t ackedId, uint64_t mask)
{
    const uint16_t lag = static_cast<uint16_t>(c.m_OutgoingReliableId - ackedId);
    if (lag >= 513)
    {
        printf_console(
            "Warning: Incoming message has out of window acknowledged id; connection {%d} ack Id {%d} out Id "
            "{%d}\n",
            c.m_ConnectionId, ackedId, c.m_OutgoingReliableId);
        return;
    }
    for (uint32_t k = 0; mask != 0 && lag + k < c.m_AckWindow.m_Count; ++k, mask >>= 1)
        if (mask & 1)
            AcknowledgeAge(*this, c, lag + k);
    // Done once, after the loop, because the ages used there are counted from the window as it
    // stood.
    SlideAckWindow(*this, c);
}

// ---- handshake ---------------------------------------------------------------------------

NetConnection* Host::FindFreeDefaultSlot()
{
    // Ids 1 up to the number of special configurations are left out: with 2 of them the search
    // starts at 3. The compare-exchange turns free into reserved in one step, so a slot claimed
    // elsewhere at the same moment is not taken twice. The caller has to move the slot on from
    // kSlotReserved, or it stays unusable.
    for (uint32_t id = static_cast<uint32_t>(m_Topology.m_SpecialConfigs.size()) + 1; id < m_ConnectionCount; ++id)
    {
        int32_t expected = kSlotFree;
        if (m_Connections[id].m_Slot->state.compare_exchange_strong(expected, kSlotReserved))
            return &m_Connections[id];
    }
    return nullptr;
}

// A slot serves a requester if both the peer's own connection id and its address match. Slots in
// kSlotConnectRequested are our own outgoing attempts and do not count, so two hosts that connect
// to each other at once get separate connections.
NetConnection* Host::FindSlotOfRequester(const ZarnetMemoryBuffer* buffer, uint16_t remoteId)
{
    for (uint32_t id = 1; id < m_ConnectionCount; ++id)
    {
        NetConnection& c = m_Connections[id];
        const int32_t state = c.GetState();
        if (state != kSlotAccepting && state != kSlotConnectedPending && state != kSlotConnected)
            continue;
        if (c.m_RemoteConnectionId == remoteId && buffer->addressLength == c.m_PeerAddressLength &&
            std::memcmp(&buffer->address, &c.m_PeerAddress, c.m_PeerAddressLength) == 0)
            return &c;
    }
    return nullptr;
}

void Host::HandleConnectionMessages()
{
    PresortList<50>& list = m_Presort.m_Connections;
    for (size_t i = 0; i < list.m_Count; ++i)
    {
        HandleConnectionMessage(list.m_Entries[i]);
        // Releases the reference taken in PresortSystemPacket, whatever became of the request.
        m_Context.buses->m_ReceivedMessages.ProducerRelease(list.m_Entries[i].buffer);
    }
    list.m_Count = 0;
}

// Answers a connect request: it checks the size and the sender's id, looks for a slot that already
// serves the sender, and otherwise claims a free one, compares version and CRC, and invites the
// peer with a ping. The user side hears nothing yet, as the connect event waits for the peer's
// answer.
void Host::HandleConnectionMessage(const PresortEntry& entry)
{
    const uint8_t* p = entry.buffer->Data();
    const uint8_t type = p[2];
    const uint16_t expectedSize = type == kPacketConnectRelayed ? kRelayedConnectRequestSize : kConnectRequestSize;
    if (entry.length < expectedSize)
        return;
    const uint16_t remoteId = ReadU16(p + 7);
    // Id 0 marks system packets on the wire, so a peer using it could not be sent user packets.
    if (remoteId == 0)
        return;
    // A repeated request is answered from the slot it already holds: no second slot, and one
    // ping per request, so a forged sender cannot make us send more than it sent. The request is
    // the requester's traffic: the slot that invites it with this ping waits a disconnect timeout
    // from now for the answer. A retry comes one connect timeout after the first request, just
    // when a slot counting from that one would lapse, and the requester would then hold a
    // connection we had silently dropped.
    if (NetConnection* holder = FindSlotOfRequester(entry.buffer, remoteId))
    {
        // The same address and id with another session means that the peer began anew while its
        // old slot is still held. It gets neither a ping nor a second slot until the old one has
        // ended.
        if (std::memcmp(p + 5, holder->m_RemoteSession, 2) == 0)
        {
            holder->m_LastReceiveTime = GetCurrentTimeStamp();
            SendPing(*holder);
        }
        return;
    }
    NetConnection* slot = FindFreeDefaultSlot();
    if (slot == nullptr)
    {
        printf_console("Warning: no free slot for incoming connection\n");
        return;
    }
    NetConnection& c = *slot;
    const bool versionDiffers = ReadU32(p + 11) != kLibVersion;
    // The CRC belongs to the slot's configuration, so it can be compared only once a slot is
    // claimed; on a mismatch the slot goes straight back to free. If both values differ, the CRC
    // is the reason reported.
    const bool crcDiffers = ReadU32(p + 15) != c.m_Config->m_CRC;
    if (versionDiffers || crcDiffers)
    {
        c.SetState(kSlotFree);
        SendDisconnectTo(entry, remoteId, crcDiffers ? kErrorCRCMismatch : kErrorVersionMismatch);
        return;
    }
    // The slot may still hold messages from its last use. They are released before ResetConnection
    // empties the window that lists them.
    ReleaseHeldMessages(c);
    const uint32_t now = GetCurrentTimeStamp();
    ResetConnection(c, now);
    // Replaces the earlier time that ResetConnection sets, so the slot has a full disconnect
    // timeout from now.
    c.m_LastReceiveTime = now;
    std::memcpy(&c.m_PeerAddress, &entry.buffer->address, entry.buffer->addressLength);
    c.m_PeerAddressLength = entry.buffer->addressLength;
    c.m_RemoteConnectionId = remoteId;
    std::memcpy(c.m_RemoteSession, p + 5, 2);
    if (type == kPacketConnectRelayed)
    {
        // The two nodes change places on arrival: the request's destination at offset 21 becomes
        // our source, and its source at 19 becomes our destination.
        c.m_Relay.m_SourceNode = ReadU16(p + 21);
        c.m_Relay.m_DestinationNode = ReadU16(p + 19);
        std::memcpy(c.m_Relay.m_Ids, p + 23, 8);
        c.m_Relay.m_State.store(kRelayConnected, std::memory_order_seq_cst);
    }
    SendPing(c);
    // Unanswered, the slot frees itself after the disconnect timeout; no timer ping is sent
    // before the peer has shown it owns its address.
    if (!c.m_TimerLink.InList())
        m_Timer->AddPingTimer(c.m_TimerLink, c.m_ConnectionId, c.m_Config->m_Profile.DisconnectTimeout + 1, now,
                              c.m_Stats.m_TimerDueTime);
    // The state changes last, when address, session and timer are in place.
    c.SetState(kSlotAccepting);
}

// Refuses a requester for which no slot is kept. The packet id, session and sender id therefore
// stay zero, and only the receiver's id, the version and the reason are filled in.
void Host::SendDisconnectTo(const PresortEntry& entry, uint16_t remoteId, uint8_t reason)
{
    uint8_t packet[kDisconnectSize] = {};
    packet[2] = kPacketDisconnect;
    WriteU16(packet + 9, remoteId);
    const uint8_t rawVersion[4] = {0x01, 0x00, 0x01, 0x00};
    std::memcpy(packet + 11, rawVersion, 4);
    packet[15] = reason;
    const uint8_t* request = entry.buffer->Data();
    if (request[2] != kPacketConnectRelayed)
    {
        SendSystemPacket(packet, sizeof(packet), reinterpret_cast<const sockaddr*>(&entry.buffer->address),
                         entry.buffer->addressLength);
        return;
    }
    // Back through the relay: the request's destination node is ours, its source the peer's.
    uint8_t relayed[kRelayHeaderSize + kDisconnectSize] = {};
    std::memcpy(relayed, request + 21, 2);
    std::memcpy(relayed + 2, request + 19, 2);
    std::memcpy(relayed + kRelayHeaderSize, packet, sizeof(packet));
    SendSystemPacket(relayed, sizeof(relayed), reinterpret_cast<const sockaddr*>(&entry.buffer->address),
                     entry.buffer->addressLength);
}

void Host::NotifyIncommingConnection(NetConnection& c, uint16_t packetId)
{
    // The link may still hold the accepting timeout or a connecting timer. It can be in one list
    // only, so it is taken out before the ping timer uses it.
    c.m_TimerLink.Unlink();
    c.m_Replay.InitPacketId(packetId);
    // Relayed user packets carry the two node ids ahead of the usual header, so the header moves
    // back and its size grows. The test for a zero offset keeps the relay header from being added
    // twice.
    if (c.m_Relay.m_State.load(std::memory_order_acquire) == kRelayConnected && c.m_HeaderOffset == 0)
    {
        c.m_HeaderOffset = kRelayHeaderSize;
        c.m_HeaderSize = static_cast<uint16_t>(c.m_HeaderSize + kRelayHeaderSize);
    }
    c.SetState(kSlotConnectedPending);
    const uint32_t now = GetCurrentTimeStamp();
    // HandleTimers counts this down by one per ping and goes over to PingTimeout once it reaches
    // zero. The timer armed below already uses the reduced interval.
    c.m_Stats.m_ReducedPings = 32;
    m_Timer->AddPingTimer(c.m_TimerLink, c.m_ConnectionId, c.m_Config->m_Profile.ReducedPingTimeout, now,
                          c.m_Stats.m_TimerDueTime);
    PostNotification(c);
}

// Completes the handshake at either end. The connecting end learns the peer's id and session from
// this ping; the accepting end has them from the request and keeps them. The ping sent last echoes
// the peer's session, which the other end needs to pass its own check in HandlePingMessage.
void Host::Establish(NetConnection& c, const uint8_t* ping, uint16_t packetId)
{
    c.m_TimerLink.Unlink();
    if (c.m_RemoteConnectionId == 0)
        c.m_RemoteConnectionId = ReadU16(ping + 7);
    if (!c.KnowsRemoteSession())
        std::memcpy(c.m_RemoteSession, ping + 5, 2);
    NotifyIncommingConnection(c, packetId);
    SendPing(c);
}

// Called for a new request and again at each expiry of the connecting timer. Both branches arm
// that timer again unless they give up, so it drives the retries. Once the relay has answered and
// the state is kRelayConnected, the next expiry turns to the peer.
void Host::DoConnect(NetConnection& c)
{
    if (c.m_Relay.m_State.load(std::memory_order_acquire) == kRelayConnecting)
        SendConnectToRelay(c);
    else
        SendConnectToPeer(c);
}

void Host::SendConnectToRelay(NetConnection& c)
{
    const uint8_t attempts = c.m_Relay.m_Attempts--;
    // The same countdown as in RelayHostUpdate, but here it ends in a closed connection. The reset
    // in CloseConnection refills the counters for the slot's next use.
    if (attempts <= 1)
    {
        printf_console("Log: cannot connect to relay server after %d attempt to address {%s}\n",
                       c.m_Config->m_Profile.MaxConnectionAttempt, AddressText(c).c_str());
        c.m_Slot->reason.store(kErrorTimeout);
        CloseConnection(c);
        return;
    }
    uint8_t packet[kRelayConnectRequestSize] = {};
    packet[2] = kPacketRelayConnect;
    const uint8_t relayVersion[4] = {0x00, 0x01, 0x01, 0x00};
    std::memcpy(packet + 3, relayVersion, 4);
    std::memcpy(packet + 7, c.m_Relay.m_Ids, 16);
    WriteU16(packet + 23, c.m_Relay.m_NodeId);
    WriteU16(packet + 25, c.m_ConnectionId);
    SendSystemPacket(packet, sizeof(packet), reinterpret_cast<const sockaddr*>(&c.m_PeerAddress),
                     c.m_PeerAddressLength);
    m_Timer->AddConnectingTimer(c.m_TimerLink, c.m_ConnectionId, c.m_Config->m_Profile.RelayConnectTimeout,
                                GetCurrentTimeStamp(), c.m_Stats.m_TimerDueTime);
}

void Host::SendConnectToPeer(NetConnection& c)
{
    // Counted apart from the relay attempts, so the tries spent on reaching the relay do not use
    // up those for the peer behind it.
    const uint8_t attempts = c.m_ConnectAttempts--;
    if (attempts <= 1)
    {
        printf_console("Log: cannot connect after %d attempt address {%s}\n",
                       c.m_Config->m_Profile.MaxConnectionAttempt, AddressText(c).c_str());
        c.m_Slot->reason.store(kErrorTimeout);
        CloseConnection(c);
        return;
    }
    const bool relayed = c.m_Relay.m_State.load(std::memory_order_acquire) == kRelayConnected;
    uint8_t packet[kRelayedConnectRequestSize] = {};
    WriteSystemHead(packet, relayed ? kPacketConnectRelayed : kPacketConnect, ++c.m_PacketId, c);
    // The peer's slot is not known yet, and PresortSystemPacket accepts a zero receiver for a
    // connect request.
    WriteU16(packet + 9, 0);
    WriteU32(packet + 11, kLibVersion);
    WriteU32(packet + 15, c.m_Config->m_CRC);
    if (relayed)
    {
        WriteU16(packet + 19, c.m_Relay.m_SourceNode);
        WriteU16(packet + 21, c.m_Relay.m_DestinationNode);
        std::memcpy(packet + 23, c.m_Relay.m_Ids, 8);
    }
    SendToPeer(c, packet, relayed ? kRelayedConnectRequestSize : kConnectRequestSize);
    m_Timer->AddConnectingTimer(c.m_TimerLink, c.m_ConnectionId, c.m_Config->m_Profile.ConnectTimeout,
                                GetCurrentTimeStamp(), c.m_Stats.m_TimerDueTime);
}

// Lays out the 11 bytes that pings, connects and disconnects share: zero id, type, packet id, our
// session, our slot and the peer's slot. Callers fill in their own fields from offset 11.
void Host::WriteSystemHead(uint8_t* out, uint8_t type, uint16_t packetId, const NetConnection& c) const
{
    WriteU16(out, 0);
    out[2] = type;
    WriteU16(out + 3, packetId);
    std::memcpy(out + 5, c.m_Session, 2);
    WriteU16(out + 7, c.m_ConnectionId);
    WriteU16(out + 9, c.m_RemoteConnectionId);
}

void Host::SendToPeer(const NetConnection& c, const uint8_t* bytes, uint16_t length)
{
    if (c.m_Relay.m_State.load(std::memory_order_acquire) != kRelayConnected)
    {
        SendSystemPacket(bytes, length, reinterpret_cast<const sockaddr*>(&c.m_PeerAddress), c.m_PeerAddressLength);
        return;
    }
    // Through the relay: our node and the peer's ahead of the packet.
    uint8_t packet[kRelayHeaderSize + kMaxSystemPacketSize] = {};
    // The local buffer has room for kMaxSystemPacketSize bytes behind the relay header, so the
    // length is checked before the copy and a longer packet is dropped.
    if (length > kMaxSystemPacketSize)
        return;
    WriteU16(packet, c.m_Relay.m_SourceNode);
    WriteU16(packet + 2, c.m_Relay.m_DestinationNode);
    std::memcpy(packet + kRelayHeaderSize, bytes, length);
    SendSystemPacket(packet, static_cast<uint16_t>(length + kRelayHeaderSize),
                     reinterpret_cast<const sockaddr*>(&c.m_PeerAddress), c.m_PeerAddressLength);
}

// The result of sendto is not looked at. A lost ping or request is followed by another from its
// timer, and a lost disconnect leaves the peer to its own timeout.
void Host::SendSystemPacket(const uint8_t* bytes, uint16_t length, const sockaddr* address, uint32_t addressLength)
{
    if (m_Socket == nullptr)
        return;
    sendto(m_Socket->GetDescriptor(), bytes, length, MSG_NOSIGNAL, address, addressLength);
}

// ---- pings -------------------------------------------------------------------------------

void Host::HandlePingMessages()
{
    PresortList<200>& list = m_Presort.m_Pings;
    for (size_t i = 0; i < list.m_Count; ++i)
    {
        const PresortEntry& entry = list.m_Entries[i];
        uint32_t receivedAt;
        // The arrival time is read from behind the ping and not from the clock, so the time spent
        // waiting in the list does not count as network delay.
        std::memcpy(&receivedAt, entry.buffer->Data() + kPingSize, sizeof(receivedAt));
        // The slot may have died since the ping was queued, for example by a disconnect handled in
        // the same pass, so its state is read again. The buffer is released in either case.
        if (!IsDeadState(entry.connection->GetState()))
            HandlePingMessage(*entry.connection, entry.buffer->Data(), receivedAt, ReadU16(entry.buffer->Data() + 3));
        m_Context.buses->m_ReceivedMessages.ProducerRelease(entry.buffer);
    }
    list.m_Count = 0;
}

void Host::HandlePingMessage(NetConnection& c, const uint8_t* ping, uint32_t receivedAt, uint16_t packetId)
{
    // Offset 25 holds the session the sender believes to be ours. A match shows that it has
    // received a packet from this use of the slot.
    if (std::memcmp(ping + 25, c.m_Session, 2) != 0)
        return;
    const int32_t state = c.GetState();
    if (state == kSlotConnectRequested || state == kSlotAccepting)
        Establish(c, ping, packetId);

    ConnectionStats& s = c.m_Stats;
    const uint32_t peerTime = ReadU32(ping + 11);
    const uint32_t echoed = ReadU32(ping + 15);
    const uint32_t peerDelay = ReadU32(ping + 19);
    // Kept for our next ping: SendPing echoes the peer's time and adds how long it waited here.
    s.m_PeerTimestamp = peerTime;
    s.m_PeerTimestampArrived = receivedAt;
    if (echoed != 0)
    {
        const uint32_t elapsed = receivedAt - echoed;
        // The time the peer held our stamp is not network time: received at 1000 with 900 echoed
        // and a delay of 30 gives 70. A delay longer than the whole elapsed time gives 0 and does
        // not wrap.
        const uint32_t sample = peerDelay < elapsed ? elapsed - peerDelay : 0;
        // The new sample weighs one eighth: an estimate of 100 and a sample of 60 give 95.
        s.m_RTT.Store(
            static_cast<uint32_t>(static_cast<float>(s.m_RTT.Load()) * 0.875f + static_cast<float>(sample) * 0.125f));
        // Half the round trip is taken as the one-way time, which is most exact for the fastest
        // sample: received at 1000, sample 40 and peer time 700 give 1000 - 20 - 700 = 280, so our
        // clock is 280 ahead. An equal sample also refreshes the offset.
        if (sample <= s.m_MinRTT.Load())
        {
            // The offset first: the user side takes a sample in m_MinRTT as the offset's presence.
            s.m_ClockOffset.Store(static_cast<int32_t>(receivedAt - sample / 2 - peerTime));
            s.m_MinRTT.Publish(sample);
        }
    }
    s.m_PeerOverflowDrop = ping[23];
    s.m_PeerNetworkDrop = ping[24];
    const ZarnetConnectionProfile& profile = c.m_Config->m_Profile;
    if (s.m_PeerOverflowDrop > profile.OverflowDropThreshold || s.m_PeerNetworkDrop > profile.NetworkDropThreshold)
    {
        // The result is cut to a whole number, so a small interval might not grow at all: 7 gives
        // 7.875, cut to 7, and is therefore doubled to 14, while 16 simply becomes 18.
        const uint32_t grown = static_cast<uint32_t>(static_cast<float>(s.m_SendInterval) * 1.125f);
        s.m_SendInterval = grown == s.m_SendInterval ? s.m_SendInterval * 2 : grown;
    }
    else
    {
        // While both rates are within their thresholds, each ping takes an eighth off the
        // interval, so 16 becomes 14, until MinUpdateTimeout stops it.
        s.m_SendInterval = std::max<uint32_t>(static_cast<uint32_t>(static_cast<float>(s.m_SendInterval) * 0.875f),
                                              profile.MinUpdateTimeout);
    }
    if (s.m_SendInterval > profile.DisconnectTimeout)
    {
        // The user side sees this as a time-out, though the peer still answers: the line says
        // why, as the timer's own close does.
        printf_console("Log: connection {%d} has been disconnected by timeout: the peer reports {%u}%% lost and {%u}%% "
                       "overflowed, and the send interval {%u} ms passed the disconnect timeout; address {%s}\n",
                       c.m_ConnectionId, static_cast<unsigned>(s.m_PeerNetworkDrop),
                       static_cast<unsigned>(s.m_PeerOverflowDrop), s.m_SendInterval, AddressText(c).c_str());
        c.m_Slot->reason.store(kErrorTimeout);
        CloseConnection(c);
    }
}

// Turns the counters into the two percentages that SendPing reports: 50 bytes dropped of 200 gives
// 25. Packet loss is worked out only over more than 100 expected packets; until then the old
// figure stands and counting goes on. With no bytes received it returns early, which avoids a
// division by zero and leaves the packet counters running.
void Host::CalculateDropRate(NetConnection& c)
{
    ConnectionStats& s = c.m_Stats;
    if (s.m_BytesReceived == 0)
    {
        s.m_OverflowDrop = 0;
        return;
    }
    s.m_OverflowDrop =
        static_cast<uint8_t>(static_cast<float>(s.m_BytesDropped) / static_cast<float>(s.m_BytesReceived) * 100.0f);
    s.m_BytesDropped = s.m_BytesReceived = 0;
    if (s.m_PacketsExpected > 100)
    {
        s.m_NetworkDrop = static_cast<uint8_t>(static_cast<float>(s.m_PacketsLost) /
                                               static_cast<float>(s.m_PacketsExpected) * 100.0f);
        s.m_PacketsLost = s.m_PacketsExpected = 0;
    }
}

// Apart from keeping the connection alive, a ping gives the peer what it needs to measure the
// round trip and pace its sending. It also ends a statistics period: the packet counts go into
// snapshots and start again at zero.
void Host::SendPing(NetConnection& c)
{
    CalculateDropRate(c);
    ConnectionStats& s = c.m_Stats;
    const uint32_t now = GetCurrentTimeStamp();
    uint8_t packet[kPingSize] = {};
    WriteSystemHead(packet, kPacketPing, ++c.m_PacketId, c);
    WriteU32(packet + 11, now);
    // Before the peer's first ping this is 0, and a zero echo makes the peer skip its round-trip
    // sample.
    WriteU32(packet + 15, s.m_PeerTimestamp);
    WriteU32(packet + 19, s.m_PeerTimestamp != 0 ? now - s.m_PeerTimestampArrived : 0);
    packet[23] = s.m_OverflowDrop;
    packet[24] = s.m_NetworkDrop;
    std::memcpy(packet + 25, c.m_RemoteSession, 2);
    s.m_PacketsSentSnapshot.Store(s.m_PacketsSent);
    s.m_PacketsReceivedSnapshot.Store(s.m_PacketsReceived);
    s.m_PacketsSent = s.m_PacketsReceived = 0;
    SendToPeer(c, packet, sizeof(packet));
}

// ---- disconnects -------------------------------------------------------------------------

void Host::HandleDisconnectionMessages()
{
    PresortList<50>& list = m_Presort.m_Disconnections;
    for (size_t i = 0; i < list.m_Count; ++i)
    {
        const PresortEntry& entry = list.m_Entries[i];
        NetConnection& c = *entry.connection;
        // One slot can be in the list twice. The first entry closes it, and the dead state then
        // stops the second, so only one notification is posted.
        if (entry.length >= kDisconnectSize && !IsDeadState(c.GetState()))
        {
            // The byte comes from the network, so only reasons known here reach the user side as
            // they are; any other becomes kErrorBadMessage.
            uint8_t reason = entry.buffer->Data()[15];
            switch (reason)
            {
            case kErrorOk:
                break;
            case kErrorNoResources:
                printf_console("Log: Connected peer has not got free resources\n");
                break;
            case kErrorVersionMismatch:
                printf_console("Log: Library version mismatch\n");
                break;
            case kErrorCRCMismatch:
                printf_console("Log: Channel configuration mismatch\n");
                break;
            default:
                printf_console("Error: Hack attack in disconnect packet\n");
                reason = kErrorBadMessage;
                break;
            }
            c.m_Slot->reason.store(reason);
            CloseConnection(c);
        }
        m_Context.buses->m_ReceivedMessages.ProducerRelease(entry.buffer);
    }
    list.m_Count = 0;
}

// Sends the packet once and changes no state, so closing the slot is up to the caller. A lost
// packet is not repeated.
void Host::SendDisconnect(NetConnection& c)
{
    if (c.GetState() != kSlotDisconnectRequested)
    {
        printf_console("Log: call disconnect for connection which not in proper state; connection {%d}, state {%d}\n",
                       c.m_ConnectionId, c.GetState());
        return;
    }
    uint8_t packet[kDisconnectSize] = {};
    WriteSystemHead(packet, kPacketDisconnect, 0, c);
    const uint8_t rawVersion[4] = {0x01, 0x00, 0x01, 0x00};
    std::memcpy(packet + 11, rawVersion, 4);
    packet[15] = kErrorOk;
    SendToPeer(c, packet, sizeof(packet));
}

// Gives back the open packet, the leftover event, the unacknowledged window, the channels'
// contents and the unsent queue. The way back depends on the bus's owner: outgoing packets are
// acquired on this thread and go back as the producer's, while messages and their events come from
// the user side and return through the queue. Calling it on a connection that holds nothing is
// fine.
void Host::ReleaseHeldMessages(NetConnection& c)
{
    CommunicationBuses& buses = *m_Context.buses;
    if (c.m_Packet != nullptr)
        buses.m_SentPackets.ProducerRelease(c.m_Packet);
    c.m_Packet = nullptr;
    auto releaseSent = [&](UserMessageEvent* event)
    {
        if (event == nullptr)
            return;
        // The message may still be on a retransmission list, so it is unlinked before the event
        // can be reused. The buffer goes back before the event, which holds the only pointer to it
        // used here.
        event->timerLink.Unlink();
        buses.m_SentMessages.ConsumerRelease(event->buffer);
        event->buffer = nullptr;
        c.m_SentEventBus->ConsumerRelease(event);
    };
    releaseSent(c.m_Leftover);
    c.m_Leftover = nullptr;
    AckWindowArray& window = c.m_AckWindow;
    for (uint32_t age = 0; age < window.m_Count; ++age)
    {
        const uint8_t index = window.IndexOfAge(age);
        releaseSent(window.m_Events[index]);
        window.m_Events[index] = nullptr;
    }
    window.m_Count = 0;
    for (NetChannel& channel : c.m_Channels)
        ClearChannel(*this, channel);
    if (c.m_SendQueue != nullptr)
        while (UserMessageEvent* event = c.m_SendQueue->ConsumerPopFront())
            releaseSent(event);
}

// Ends a connection and posts its notification. The messages go back while the window still lists
// them, then the slot is reset, and kSlotClosed is set before the event is posted, so the event
// does not reach the user side while the slot still looks live. Callers set the reason beforehand
// and should not go on with the old peer ids or session afterwards.
void Host::CloseConnection(NetConnection& c)
{
    c.m_TimerLink.Unlink();
    ReleaseHeldMessages(c);
    ResetConnection(c, GetCurrentTimeStamp());
    c.SetState(kSlotClosed);
    PostNotification(c);
}

void Host::PostNotification(NetConnection& c)
{
    // The forced acquire ignores the in-flight limit, so a backlog of messages cannot swallow a
    // connect or disconnect. The event has no details of its own; the slot's state and reason hold
    // them.
    UserMessageEvent* event = m_Context.receivedEvents->ProducerForceAcquire();
    if (event == nullptr)
        return;
    event->buffer = nullptr;
    event->data = nullptr;
    event->length = 0;
    event->combined = 0;
    event->channelId = kNotificationChannel;
    event->connectionId = c.m_ConnectionId;
    event->hostId = m_Context.hostId;
    event->instance = m_Context.instance;
    PostEvent(event);
}

// Takes over the event. If the queue refuses it, the buffer reference goes back first and then the
// event, both as the producer's, because this thread owns the two buses.
void Host::PostEvent(UserMessageEvent* event)
{
    if (!m_Context.receivedEvents->Post(event))
    {
        if (event->buffer != nullptr)
            m_Context.buses->m_ReceivedMessages.ProducerRelease(event->buffer);
        m_Context.receivedEvents->ProducerRelease(event);
    }
}

// ---- timers ------------------------------------------------------------------------------

uint32_t Host::RetransmissionTimeout(const NetConnection& c, const QosRow& qos) const
{
    const ZarnetConnectionProfile& profile = c.m_Config->m_Profile;
    if (qos.IsAllCost())
        return profile.AllCostTimeout;
    // A round trip of 100, an AckDelay of 33 and a send interval of 10 give 114 + 49.5 + 20 =
    // 183.5, cut to 183. ResendTimeout is the ceiling, so a poor round-trip estimate cannot put
    // off a resend without end.
    const float adaptive = static_cast<float>(c.m_Stats.m_RTT.Load()) * 1.14f + static_cast<float>(profile.AckDelay) * 1.5f +
                           2.0f * static_cast<float>(c.m_Stats.m_SendInterval);
    return std::min(profile.ResendTimeout, static_cast<uint32_t>(adaptive));
}

void Host::UpdateSend()
{
    RelayHostUpdate(GetCurrentTimeStamp());
    // Timers run before the send pass, so messages due again go into the open packet first and new
    // ones fill the room that is left.
    HandleTimers();
    SendUpdate();
}

void Host::HandleTimers()
{
    const uint32_t now = GetCurrentTimeStamp();
    while (Slot* slot = m_Timer->MoveTimingWheel(now))
    {
        // Popping takes the link out of the list before its handler runs, so the handler is free
        // to arm it again.
        while (TimerLink* link = slot->connecting.PopFront())
            DoConnect(*static_cast<NetConnection*>(link->owner));
        while (TimerLink* link = slot->ping.PopFront())
        {
            NetConnection& c = *static_cast<NetConnection*>(link->owner);
            const int32_t state = c.GetState();
            const ZarnetConnectionProfile& profile = c.m_Config->m_Profile;
            // Repeated requests move m_LastReceiveTime but not the timer, so time may be left at
            // expiry. Last heard at 5000 with a timeout of 2000, an expiry at 6500 arms the timer
            // again for 5000 + 2000 + 1 - 6500 = 501.
            if (state == kSlotAccepting)
            {
                // Never answered: the slot goes back quietly; no connect event was posted.
                if (ZarnetGtrThen32(now, c.m_LastReceiveTime + profile.DisconnectTimeout))
                {
                    ReleaseHeldMessages(c);
                    ResetConnection(c, now);
                    c.SetState(kSlotFree);
                }
                else
                    m_Timer->AddPingTimer(c.m_TimerLink, c.m_ConnectionId,
                                          c.m_LastReceiveTime + profile.DisconnectTimeout + 1 - now, now,
                                          c.m_Stats.m_TimerDueTime);
                continue;
            }
            if (state != kSlotConnectRequested && state != kSlotConnectedPending && state != kSlotConnected)
                continue;
            // Silence is not the only reason to give up: a smoothed round trip above the
            // disconnect timeout closes the connection even while packets still arrive.
            if (ZarnetGtrThen32(now, c.m_LastReceiveTime + profile.DisconnectTimeout) ||
                c.m_Stats.m_RTT.Load() > profile.DisconnectTimeout)
            {
                printf_console("Log: connection {%d} has been disconnected by timeout; address {%s}\n",
                               c.m_ConnectionId, AddressText(c).c_str());
                c.m_Slot->reason.store(kErrorTimeout);
                CloseConnection(c);
                continue;
            }
            SendPing(c);
            uint32_t next = profile.PingTimeout;
            if (c.m_Stats.m_ReducedPings > 0)
            {
                --c.m_Stats.m_ReducedPings;
                next = profile.ReducedPingTimeout;
            }
            m_Timer->AddPingTimer(c.m_TimerLink, c.m_ConnectionId, next, now, c.m_Stats.m_TimerDueTime);
        }
        // Expired messages are copied into the connection's open packet, and the events themselves
        // stay held until they are acknowledged. Nothing is sent here; SendUpdate sends the packet
        // when the connection's next pass is due.
        while (TimerLink* link = slot->rto.PopFront())
        {
            UserMessageEvent& event = *static_cast<UserMessageEvent*>(link->owner);
            if (event.connectionId >= m_ConnectionCount)
                continue;
            NetConnection& c = m_Connections[event.connectionId];
            if (IsDeadState(c.GetState()))
                continue;
            const uint16_t total = static_cast<uint16_t>(event.length + c.m_Channels[event.channelId].m_Qos->headSize);
            if (c.m_Packet != nullptr && c.m_Packet->length + total > c.m_Config->m_Profile.PacketSize)
            {
                // The packet is full, so the message tries again after MinUpdateTimeout and does
                // not wait for a whole retransmission timeout.
                m_Timer->AddRTOTimer(event.timerLink, c.m_Config->m_Profile.MinUpdateTimeout);
                continue;
            }
            if (c.m_Packet == nullptr)
            {
                c.m_Packet = m_Context.buses->m_SentPackets.ProducerForceAcquire(c.m_Config->m_Profile.PacketSize);
                if (c.m_Packet == nullptr)
                {
                    printf_console("Error: no free messages for send packet\n");
                    m_Timer->AddRTOTimer(event.timerLink, c.m_Config->m_Profile.MinUpdateTimeout);
                    break;
                }
                // The room for the header stays blank until SendRegularPacket fills it in, so
                // resent messages travel with the acks current at that moment.
                c.m_Packet->length = c.m_HeaderSize;
            }
            // The message still holds its head as first written: resend the bytes unchanged.
            std::memcpy(c.m_Packet->Data() + c.m_Packet->length,
                        event.data - c.m_Channels[event.channelId].m_Qos->headSize, total);
            c.m_Packet->length = static_cast<uint16_t>(c.m_Packet->length + total);
            // Armed again at once, since this copy may be lost too. The timeout is worked out anew
            // from the present round trip.
            m_Timer->AddRTOTimer(event.timerLink, RetransmissionTimeout(c, *c.m_Channels[event.channelId].m_Qos));
        }
    }
}

// ---- sending -----------------------------------------------------------------------------

void Host::SendUpdate()
{
    // Entry 0 is no connection, so a table of one has nothing to serve.
    if (m_ConnectionCount <= 1)
        return;
    const uint32_t now = GetCurrentTimeStamp();
    for (uint32_t visited = 0; visited < m_ConnectionCount; ++visited)
    {
        // The modulo comes before the index, so a position at or past the end of the table wraps
        // round to its start.
        m_SendPosition = static_cast<uint16_t>(m_SendPosition % m_ConnectionCount);
        NetConnection& c = m_Connections[m_SendPosition++];
        if (c.m_ConnectionId == 0)
            continue;
        switch (c.GetState())
        {
        case kSlotConnected:
            // kSlotConnectedPending is not served here, so queued messages leave only once the
            // slot reads kSlotConnected.
            UpdateSendConnection(c, now);
            break;
        case kSlotConnectRequested:
            // A new request has no timer yet. Once DoConnect has armed one, HandleTimers makes the
            // further tries; without this test each pass would send another request.
            if (!c.m_TimerLink.InList())
            {
                ReleaseHeldMessages(c);
                DoConnect(c);
            }
            break;
        case kSlotDisconnectRequested:
            // Has to come before the close, which wipes the peer's id and changes the state that
            // SendDisconnect asks for.
            SendDisconnect(c);
            CloseConnection(c);
            break;
        default:
            break;
        }
    }
}

void Host::SendBeforeClose()
{
    // A server stopping on purpose disconnects every client and removes its host in the same
    // frame, before any send pass could carry the disconnects. Without them each client would
    // only notice the silence and wait out its whole timeout.
    for (uint32_t i = 0; i < m_ConnectionCount; ++i)
    {
        NetConnection& c = m_Connections[i];
        // Sends the packets and leaves the slots as they are. It has to run before CloseSocket,
        // because without a socket nothing goes out.
        if (c.m_ConnectionId != 0 && c.GetState() == kSlotDisconnectRequested)
            SendDisconnect(c);
    }
}

// True when acks are owed and more than AckDelay has passed since the last ones went out. Regular
// packets carry acks too and move m_AckLastSent, so steady traffic keeps this from coming true.
bool Host::AcksDue(const NetConnection& c, uint32_t now) const
{
    return c.m_AckCounter != 0 && now - c.m_AckLastSent > c.m_Config->m_Profile.AckDelay;
}

// Runs one paced send pass: it opens a packet if there is none, packs events until the queue is
// empty or the packer asks to wait, and sends the result if it holds messages or acks are due.
void Host::UpdateSendConnection(NetConnection& c, uint32_t now)
{
    if (ZarnetGtrThen32(c.m_Stats.m_NextSendPass, now))
        return;
    // Counting from the planned time and not from now keeps the average rate: due at 1000 with an
    // interval of 10 and run at 1003, the next pass is due at 1010. Run at 1100, that would be 90
    // behind, so the schedule starts again from now.
    c.m_Stats.m_NextSendPass += c.m_Stats.m_SendInterval;
    if (ZarnetGtrThen32(now, c.m_Stats.m_NextSendPass + c.m_Stats.m_SendInterval))
        c.m_Stats.m_NextSendPass = now; // after a long pause, do not race to catch up
    // A packet exactly this long holds no messages, which is what the length tests below rely on.
    // HandleTimers may already have put resent messages into it.
    const uint16_t headerEnd = c.m_HeaderSize;
    if (c.m_Packet == nullptr)
    {
        c.m_Packet = m_Context.buses->m_SentPackets.ProducerForceAcquire(c.m_Config->m_Profile.PacketSize);
        if (c.m_Packet == nullptr)
        {
            printf_console("Error: Cannot allocate new packet for sending\n");
            return;
        }
        c.m_Packet->length = headerEnd;
    }
    for (;;)
    {
        // The leftover came off the queue earlier than anything still in it, so it goes first to
        // keep the order. The member is cleared right after, so that the event is held in one
        // place only.
        UserMessageEvent* event = c.m_Leftover != nullptr ? c.m_Leftover : c.m_SendQueue->ConsumerPopFront();
        c.m_Leftover = nullptr;
        if (event == nullptr)
            break;
        const PackResult result = AddEventPayloadToPacket(*this, c, event, now);
        if (result == PackResult::kWait)
        {
            // The event is kept and is the first one tried in the next pass. What has been packed
            // so far goes out now.
            c.m_Leftover = event;
            if (c.m_Packet->length > headerEnd || AcksDue(c, now))
                SendRegularPacket(c, now);
            return;
        }
        if (event != nullptr)
            c.m_Leftover = event; // a combined message stopped at another event
    }
    if (c.m_Packet->length > headerEnd)
        SendRegularPacket(c, now);
    else if (AcksDue(c, now))
    {
        // Each packet sent for its acks alone uses up one count, so an idle connection stops
        // sending them at zero.
        --c.m_AckCounter;
        SendRegularPacket(c, now);
    }
}

// Fills in the blank header and sends the packet. The connection lets go of it first, so the next
// message opens a new one. The buffer is released even if sendto fails, since reliable messages
// are still held as events and come again from their timers.
void Host::SendRegularPacket(NetConnection& c, uint32_t now)
{
    ZarnetMemoryBuffer* packet = c.m_Packet;
    if (packet == nullptr)
        return;
    c.m_Packet = nullptr;
    c.m_Bandwidth.ChargeHeader(c.m_HeaderSize);
    if (c.m_HeaderOffset >= kRelayHeaderSize)
    {
        WriteU16(packet->Data(), c.m_Relay.m_SourceNode);
        WriteU16(packet->Data() + 2, c.m_Relay.m_DestinationNode);
    }
    // The offset is 0 for a direct peer and otherwise skips the relay nodes, so the positions
    // below are the ones DeliverUserPacket reads.
    uint8_t* out = packet->Data() + c.m_HeaderOffset;
    WriteU16(out, c.m_RemoteConnectionId);
    WriteU16(out + 2, ++c.m_PacketId);
    std::memcpy(out + 4, c.m_Session, 2);
    const AckKind acks = c.m_Config->m_Profile.AckType;
    if (acks != kAcksNone)
    {
        WriteU16(out + 6, c.m_NewestReliableReceived);
        if (acks == kAcksLong)
        {
            WriteU32(out + 8, static_cast<uint32_t>(c.m_ReceivedMask));
            WriteU32(out + 12, static_cast<uint32_t>(c.m_ReceivedMask >> 32));
        }
        else
            WriteU32(out + 8, static_cast<uint32_t>(c.m_ReceivedMask));
        // Restarts the delay that AcksDue measures, since this packet carries the newest acks.
        c.m_AckLastSent = now;
    }
    ++c.m_Stats.m_PacketsSent;
    // A direct packet with neither acks nor messages is just its 6-byte header, so it is not sent.
    if (packet->length >= 7 && m_Socket != nullptr)
    {
        if (sendto(m_Socket->GetDescriptor(), packet->Data(), packet->length, MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&c.m_PeerAddress), c.m_PeerAddressLength) < 0)
            printf_console("Error: sent failed\n");
    }
    m_Context.buses->m_SentPackets.ProducerRelease(packet);
}
} // namespace Zarnet

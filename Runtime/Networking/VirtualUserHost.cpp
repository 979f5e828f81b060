/*
 * The user-facing half of a network host. User calls claim connection slots, queue messages and
 * poll events, while the Host created in Init works on the matching NetConnection of each slot.
 * The halves meet in the slot's atomic state, the send queues, the one-entry pending exchanges and
 * the received event bus. Init must succeed before other calls. PopData completes the state
 * changes: a slot accepts messages after its connect event has been taken and is free again after
 * its disconnect event. Slot 0 is never a connection, so id 0 means failure or a broadcast.
 */
#include "Runtime/Networking/VirtualUserHost.h"

#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace Zarnet
{
namespace
{
void LogError(const std::string& text)
{
    ErrorString(text.c_str());
}

// Skips 0 on wrap-around (255 is followed by 1), because a group of 0 tells AddFragment that no
// group is being joined.
uint8_t NextGroup(uint8_t group)
{
    return group == 255 ? 1 : static_cast<uint8_t>(group + 1);
}

// Just a starting point: SendFragmented steps it through NextGroup before use, so even a low byte
// of 0 leads to group 1 as the first one sent.
uint8_t RandomGroup()
{
    return static_cast<uint8_t>(GetRandNotZero());
}
} // namespace

// Only sets up the members; the slots and the Host come with Init. The random instance number is
// stamped on outgoing events, and PopData drops received events that carry a different one.
VirtualUserHost::VirtualUserHost(const ZarnetHostTopology& topology, CommunicationBuses& buses,
                                 std::atomic<uint32_t>* incomingMessages, std::atomic<uint32_t>* outgoingMessages)
    : m_Instance(GetRand()), m_Topology(topology), m_Buses(buses), m_IncomingMessages(incomingMessages),
      m_OutgoingMessages(outgoingMessages), m_ReceivedEvents("ReceivedEventBus", 0, topology.ReceivedMessagePoolSize),
      m_SentEvents("SentEventBus", 0, topology.SentMessagePoolSize)
{
}

// Connections are closed while the Host still exists. Then the events held on this side go back to
// their pools: the current one, those still on the bus, and those kept by each connection. The
// Host goes explicitly at the end, since it refers to the connection arrays that are destroyed
// with the members.
VirtualUserHost::~VirtualUserHost()
{
    if (m_Host != nullptr)
        for (uint32_t id = 1; id < m_SlotCount; ++id)
        {
            NetConnection& net = m_NetConnections[id];
            if (net.GetState() != kSlotFree)
                m_Host->CloseConnection(net);
        }
    ReleaseReceived(m_Current);
    m_Current = nullptr;
    while (UserMessageEvent* event = m_ReceivedEvents.Take())
        ReleaseReceived(event);
    for (uint32_t id = 0; id < m_SlotCount; ++id)
        CleanupConnection(m_Connections[id]);
    m_Host.reset();
}

bool VirtualUserHost::Init(const char* address, uint16_t port)
{
    m_SlotCount = m_Topology.m_SlotCount;
    // The count includes slot 0, so a count of 1 leaves no slot for a connection.
    if (m_SlotCount <= 1)
    {
        ErrorString("Internal error: Max connections == 0");
        return false;
    }
    m_Connections = std::make_unique<UsrConnection[]>(m_SlotCount);
    m_NetConnections = std::make_unique<NetConnection[]>(m_SlotCount);
    m_RelayHost.Reset(m_Topology.m_DefaultConfig.m_Profile.MaxConnectionAttempt);
    // The context is filled with addresses of this object's members, so the object must stay where
    // it is for as long as the Host lives.
    HostContext context;
    context.buses = &m_Buses;
    context.receivedEvents = &m_ReceivedEvents;
    context.instance = m_Instance;
    context.hostId = m_Id;
    context.incomingMessages = m_IncomingMessages;
    context.relayHost = &m_RelayHost;
    context.broadcast = &m_Broadcast;
    m_Host = std::make_unique<Host>(context, address, port, m_Topology);
    m_Host->AssignConnections(m_NetConnections.get(), m_SlotCount);
    const uint32_t now = GetCurrentTimeStamp();
    for (uint32_t id = 0; id < m_SlotCount; ++id)
    {
        UsrConnection& usr = m_Connections[id];
        NetConnection& net = m_NetConnections[id];
        // Both halves of a slot carry the same id and configuration; slot 0 is wired up like the
        // others although no connection uses it.
        usr.m_ConnectionId = net.m_ConnectionId = static_cast<uint16_t>(id);
        usr.m_Config = net.m_Config = &m_Topology.GetConfig(id);
        // The reactor's half points into the user's half for the state and the queue, so
        // m_Connections has to outlive its use of m_NetConnections.
        net.m_Slot = &usr.m_Slot;
        net.m_SendQueue = &usr.m_SendQueue;
        net.m_SentEventBus = &m_SentEvents;
        usr.m_ChannelCount = usr.m_Config->m_ChannelCount;
        usr.m_Channels = std::make_unique<UsrChannel[]>(usr.m_ChannelCount);
        net.m_Channels.resize(usr.m_ChannelCount);
        // A configuration holds at most 255 channels, so ids end at 254 and the uint8_t counter
        // can reach the end of the loop.
        for (uint8_t ch = 0; ch < usr.m_ChannelCount; ++ch)
        {
            UsrChannel& u = usr.m_Channels[ch];
            NetChannel& n = net.m_Channels[ch];
            u.m_ChannelId = n.m_ChannelId = ch;
            u.m_Qos = n.m_Qos = &convert_qos(usr.m_Config->m_Channels[ch]);
            // Only fragmented channels own this context. SendFragmented and AddFragment use it
            // without a null check, so they may be called for such channels only.
            if (u.m_Qos->IsFragmented())
            {
                u.m_Fragments = std::make_unique<FragmentedMessageContext>();
                u.m_Fragments->m_OutgoingGroup = RandomGroup();
            }
            // Owned by the user's channel and shared with the reactor's channel as a plain
            // pointer.
            if (u.m_Qos->IsSequenced() && u.m_Qos->IsReliable())
            {
                u.m_Sequenced = std::make_unique<SequencedArray>();
                n.m_Sequenced = u.m_Sequenced.get();
            }
            n.m_PendingReceived = &u.m_PendingReceived;
            n.m_PendingSend = &u.m_PendingSend;
        }
        // Without channels this is 0, as 0 - 1 would turn into 255 in a uint8_t.
        net.m_LastChannel = static_cast<uint8_t>(usr.m_ChannelCount == 0 ? 0 : usr.m_ChannelCount - 1);
        m_Host->ResetConnection(net, now);
    }
    return m_Host->IsOpen();
}

// ---- slots and connecting ----------------------------------------------------------------

uint16_t VirtualUserHost::FindFreeSlot(uint16_t exceptionId)
{
    // A nonzero exceptionId asks for one particular special slot, and ids 1 up to the number of
    // special configurations are those slots. With two of them, 3 is refused. The compare-exchange
    // lets just one claimant move the slot from free to reserved.
    if (exceptionId != 0)
    {
        if (exceptionId > m_Topology.m_SpecialConfigs.size())
        {
            LogError(Format("connection Id {%d} greater then registered amount of connection exceptions", exceptionId));
            return 0;
        }
        int32_t expected = kSlotFree;
        if (!m_Connections[exceptionId].m_Slot.state.compare_exchange_strong(expected, kSlotReserved))
        {
            LogError(Format(" Connection {%d} has been already in use", exceptionId));
            return 0;
        }
        return exceptionId;
    }
    // Plain connects start behind the special slots, so they can't use one up: with two special
    // and four default connections the search covers 3 to 6. A full range returns 0 without a log
    // entry, which ClaimForConnect then writes.
    for (uint32_t id = static_cast<uint32_t>(m_Topology.m_SpecialConfigs.size()) + 1; id < m_SlotCount; ++id)
    {
        int32_t expected = kSlotFree;
        if (m_Connections[id].m_Slot.state.compare_exchange_strong(expected, kSlotReserved))
            return static_cast<uint16_t>(id);
    }
    return 0;
}

// Any failed claim, including a wrong or busy exceptionId, is reported as kErrorNoResources; on
// success error isn't touched. The bucket is set to 0, meaning no size limit in QueueMessage,
// until ConnectToNetworkPeer sets one.
uint16_t VirtualUserHost::ClaimForConnect(uint16_t exceptionId, uint8_t& error)
{
    const uint16_t id = FindFreeSlot(exceptionId);
    if (id == 0)
    {
        ErrorString("No free connection");
        error = kErrorNoResources;
    }
    else
        m_Connections[id].m_SendBucket = 0;
    return id;
}

// The state is stored last: it hands the slot to the reactor, which must find the peer address
// complete by then.
uint16_t VirtualUserHost::Connect(const char* address, uint16_t port, uint16_t exceptionId, uint8_t& error)
{
    const uint16_t id = ClaimWithAddress(address, port, exceptionId, error);
    if (id != 0)
        m_Connections[id].m_Slot.state.store(kSlotConnectRequested, std::memory_order_seq_cst);
    return id;
}

// On success the slot is still reserved, with the peer address filled in. The caller has to store
// kSlotConnectRequested, or nothing will connect and the slot stays taken.
uint16_t VirtualUserHost::ClaimWithAddress(const char* address, uint16_t port, uint16_t exceptionId, uint8_t& error)
{
    if (address == nullptr || address[0] == '\0')
    {
        LogError(Format("Wrong ip address {} or port {%d}", port));
        error = kErrorWrongOperation;
        return 0;
    }
    const uint16_t id = ClaimForConnect(exceptionId, error);
    if (id == 0)
        return 0;
    NetConnection& net = m_NetConnections[id];
    const int length = PrepareUDPAddress(address, port, reinterpret_cast<sockaddr*>(&net.m_PeerAddress),
                                         sizeof(net.m_PeerAddress), m_Host->GetFamily());
    // The slot was claimed before the address was parsed into it, so it must be set free again
    // here; otherwise each bad address would use up a slot.
    if (length <= 0)
    {
        m_Connections[id].m_Slot.state.store(kSlotFree, std::memory_order_seq_cst);
        LogError(Format("Wrong ip address {%s} or port {%d}", address, port));
        error = kErrorWrongOperation;
        return 0;
    }
    net.m_PeerAddressLength = static_cast<uint32_t>(length);
    return id;
}

uint16_t VirtualUserHost::ConnectToNetworkPeer(const char* relayAddress, uint16_t port, uint16_t exceptionId,
                                               uint16_t relaySlotId, uint64_t networkId, uint64_t sourceId,
                                               uint16_t nodeId, uint32_t bytesPerSec, float bucketSizeFactor,
                                               uint8_t& error)
{
    // The slot stays reserved, which the reactor leaves alone, until the relay record and the
    // limit are in.
    const uint16_t id = ClaimWithAddress(relayAddress, port, exceptionId, error);
    if (id == 0)
        return 0;
    NetConnection& net = m_NetConnections[id];
    RelayNetworkUser& relay = net.m_Relay;
    // A 16-byte record in the machine's own byte order: the network id in bytes 0 to 7, the source
    // id in bytes 8 to 15.
    std::memcpy(relay.m_Ids, &networkId, sizeof(networkId));
    std::memcpy(relay.m_Ids + 8, &sourceId, sizeof(sourceId));
    relay.m_NodeId = nodeId;
    relay.m_SourceNode = 0;
    relay.m_DestinationNode = relaySlotId;
    relay.m_Attempts = net.m_Config->m_Profile.MaxConnectionAttempt;
    net.m_Bandwidth.Set(GetCurrentTimeStamp(), bytesPerSec, bucketSizeFactor);
    // The user side keeps its own copy of the bucket size, worked out from the same two numbers,
    // so that QueueMessage can refuse oversized messages without reading the reactor's regulator.
    m_Connections[id].m_SendBucket = BandwidthRegulator::BucketFor(bytesPerSec, bucketSizeFactor);
    // The relay state goes first: as soon as the slot state says connect requested, the reactor
    // may take the slot, and it must already see a relay connection.
    relay.m_State.store(kRelayConnecting, std::memory_order_seq_cst);
    m_Connections[id].m_Slot.state.store(kSlotConnectRequested, std::memory_order_seq_cst);
    return id;
}

// Takes a ready socket address instead of text. It is checked before a slot is claimed, so a
// refusal has nothing to undo. The upper length bound also keeps the copy below within
// m_PeerAddress.
uint16_t VirtualUserHost::ConnectSockAddr(const sockaddr* address, uint32_t length, uint16_t exceptionId,
                                          uint8_t& error)
{
    // This system's socket addresses: the family is the first field (the length-and-family
    // layout of other systems is converted before it gets here), and only IPv4 is sent to.
    if (address == nullptr || length < sizeof(sockaddr_in) || length > sizeof(sockaddr_storage) ||
        address->sa_family != AF_INET)
    {
        ErrorString("Invalid sockaddr object");
        error = kErrorWrongOperation;
        return 0;
    }
    const uint16_t id = ClaimForConnect(exceptionId, error);
    if (id == 0)
        return 0;
    NetConnection& net = m_NetConnections[id];
    std::memcpy(&net.m_PeerAddress, address, length);
    net.m_PeerAddressLength = length;
    m_Connections[id].m_Slot.state.store(kSlotConnectRequested, std::memory_order_seq_cst);
    return id;
}

bool VirtualUserHost::Disconnect(uint16_t connectionId, uint8_t& error)
{
    if (connectionId == 0 || connectionId >= m_SlotCount)
    {
        error = kErrorWrongConnection;
        return false;
    }
    // Only a connected slot can be asked to disconnect, so a second call, or one made before the
    // connect event was taken, fails. The slot isn't free yet: PopData frees it when it reports
    // the disconnect.
    int32_t expected = kSlotConnected;
    if (!m_Connections[connectionId].m_Slot.state.compare_exchange_strong(expected, kSlotDisconnectRequested))
    {
        error = kErrorWrongConnection;
        return false;
    }
    return true;
}

// ---- sending -----------------------------------------------------------------------------

UserMessageEvent* VirtualUserHost::MakeSendEvent(UsrConnection& c, uint8_t channelId, const uint8_t* data,
                                                 uint16_t length)
{
    // Room for the channel's head is left in front of the payload, for the reactor to fill in
    // place. On a channel with a 3-byte head, 100 bytes of data take a 103-byte buffer and data
    // points at offset 3. Null means that a pool gave nothing; the caller logs and sets the error.
    const uint8_t head = c.m_Channels[channelId].m_Qos->headSize;
    ZarnetMemoryBuffer* buffer = m_Buses.m_SentMessages.ProducerForceAcquire(static_cast<uint32_t>(head + length));
    if (buffer == nullptr)
        return nullptr;
    UserMessageEvent* event = m_SentEvents.ProducerForceAcquire();
    if (event == nullptr)
    {
        // The buffer has no owner yet, so it must go back here or it would be lost to the pool.
        m_Buses.m_SentMessages.ProducerRelease(buffer);
        return nullptr;
    }
    *event = UserMessageEvent();
    event->buffer = buffer;
    event->data = buffer->Data() + head;
    std::memcpy(event->data, data, length);
    event->length = length;
    event->instance = m_Instance;
    event->hostId = m_Id;
    event->connectionId = c.m_ConnectionId;
    event->channelId = channelId;
    return event;
}

// For events acquired on this side: both parts return through the producer's end of their pools.
// The buffer goes first, as its pointer is kept in the event. Null is accepted, so callers can
// pass the result of an exchange directly.
void VirtualUserHost::ReleaseSent(UserMessageEvent* event)
{
    if (event == nullptr)
        return;
    m_Buses.m_SentMessages.ProducerRelease(event->buffer);
    event->buffer = nullptr;
    m_SentEvents.ProducerRelease(event);
}

// The counterpart for events that came from the reactor; these return through the consumer's end,
// so the two release methods can't be swapped.
void VirtualUserHost::ReleaseReceived(UserMessageEvent* event)
{
    if (event == nullptr)
        return;
    m_Buses.m_ReceivedMessages.ConsumerRelease(event->buffer);
    event->buffer = nullptr;
    m_ReceivedEvents.ConsumerRelease(event);
}

bool VirtualUserHost::Send(uint16_t connectionId, uint8_t channelId, const uint8_t* data, uint16_t length,
                           uint8_t& error)
{
    if (data == nullptr)
    {
        ErrorString("Data buffer is not initialized");
        error = kErrorWrongOperation;
        return false;
    }
    // The range check must come before m_Connections is indexed. Whether the slot is connected is
    // left to QueueMessage.
    if (connectionId == 0 || connectionId >= m_SlotCount)
    {
        error = kErrorWrongConnection;
        return false;
    }
    UsrConnection& c = m_Connections[connectionId];
    if (channelId >= c.m_ChannelCount)
    {
        LogError(Format("Wrong channelId {%d} for connectionId {%d}", channelId, connectionId));
        error = kErrorWrongChannel;
        return false;
    }
    // Ordinary sends are refused from StartSendMulticast until FinishSendMulticast.
    if (m_Multicast.m_Active)
    {
        ErrorString("Broadcast or group sending have not finished yet");
        error = kErrorWrongOperation;
        return false;
    }
    return QueueMessage(connectionId, channelId, data, length, error);
}

// Shared by Send and SendMulticast. The caller must have checked the connection id, the channel id
// and the data pointer; the state, queue room and length are checked here. error is written only
// on failure.
bool VirtualUserHost::QueueMessage(uint16_t connectionId, uint8_t channelId, const uint8_t* data, uint16_t length,
                                   uint8_t& error)
{
    UsrConnection& c = m_Connections[connectionId];
    if (c.m_Slot.state.load(std::memory_order_acquire) != kSlotConnected)
    {
        error = kErrorWrongConnection;
        return false;
    }
    const ZarnetConnectionProfile& profile = c.m_Config->m_Profile;
    if (static_cast<uint32_t>(c.m_SendQueue.GetCount()) >= profile.MaxSentMessageQueueSize)
    {
        error = kErrorNoResources;
        return false;
    }
    UsrChannel& channel = c.m_Channels[channelId];
    const uint32_t maxLength = profile.PacketSize - static_cast<uint32_t>(kMaxHeaderSize);
    // Without fragmentation a message must fit one packet next to the largest head, and it must
    // stay below 32768 bytes even if the packet size would allow more.
    if (!channel.m_Qos->IsFragmented() && (length > maxLength || length >= 0x8000))
    {
        LogError(Format("Channel {%d} for connection {%d} does not support fragmented messages; MTU: {%d}, message "
                        "length: {%d}, max length {%d} ",
                        channelId, connectionId, profile.PacketSize, length, maxLength));
        error = kErrorMessageToLong;
        return false;
    }
    // The bucket refills only up to its size, so a message (or fragment) larger than it would
    // wait in the queue for ever: refused here instead.
    const uint32_t piece = channel.m_Qos->IsFragmented()
                               ? std::min<uint32_t>(length, std::max<uint32_t>(profile.FragmentSize, 1))
                               : length;
    // A bucket of 0 means no limit. With a bucket of 1000 and fragments of 900, a fragmented
    // message of 2000 bytes passes, since its largest piece is 900, while an unfragmented one of
    // 1100 is refused.
    if (c.m_SendBucket != 0 && piece > c.m_SendBucket)
    {
        LogError(Format("Message of {%d} bytes exceeds the bandwidth bucket of {%d} bytes of connection {%d}",
                        piece, c.m_SendBucket, connectionId));
        error = kErrorMessageToLong;
        return false;
    }
    if (channel.m_Qos->IsFragmented())
    {
        if (!SendFragmented(c, channel, data, length, error))
            return false;
    }
    else
    {
        UserMessageEvent* event = MakeSendEvent(c, channelId, data, length);
        if (event == nullptr)
        {
            LogError(Format("No memory to allocate message with len {%d} ", length));
            error = kErrorNoResources;
            return false;
        }
        if (channel.m_Qos->IsStateUpdate())
        {
            // The newest state waits in the channel; one marker in the queue sends it.
            UserMessageEvent* older = channel.m_PendingSend.exchange(event, std::memory_order_acq_rel);
            // An older state still in the channel means its marker is still queued, and that
            // marker will send the new one. Sending A and then B before the reactor gets there
            // releases A and leaves one marker, which sends B.
            if (older != nullptr)
                ReleaseSent(older);
            else
            {
                UserMessageEvent* marker = m_SentEvents.ProducerForceAcquire();
                if (marker == nullptr)
                {
                    error = kErrorNoResources;
                    return false;
                }
                *marker = UserMessageEvent();
                // The marker carries no buffer; it only names the channel whose pending state is
                // to be sent.
                marker->instance = m_Instance;
                marker->connectionId = connectionId;
                marker->channelId = channelId;
                if (!c.m_SendQueue.ProducerPushBack(marker))
                {
                    m_SentEvents.ProducerRelease(marker);
                    error = kErrorNoResources;
                    return false;
                }
            }
        }
        else if (!c.m_SendQueue.ProducerPushBack(event))
        {
            // A refused push leaves the event with this side, so event and buffer go back to their
            // pools.
            ReleaseSent(event);
            error = kErrorNoResources;
            return false;
        }
    }
    // Counted once per accepted call, so a message split into three fragments adds one, and a
    // state that replaced an older one adds one as well. Relaxed order is enough, as no other data
    // depends on the counter.
    if (m_OutgoingMessages != nullptr)
        m_OutgoingMessages->fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Splits a message into pieces that share a group number. All events are acquired before the first
// is queued, so running out of memory leaves no part of the message in the queue.
bool VirtualUserHost::SendFragmented(UsrConnection& c, UsrChannel& channel, const uint8_t* data, uint16_t length,
                                     uint8_t& error)
{
    const ZarnetConnectionProfile& profile = c.m_Config->m_Profile;
    const uint32_t fragmentSize = std::max<uint32_t>(profile.FragmentSize, 1);
    // Rounded up: 2000 bytes in fragments of 900 give (2000 + 899) / 900 = 3 pieces of 900, 900
    // and 200. A length of 0 gives no piece and is refused below.
    const uint32_t n = (static_cast<uint32_t>(length) + fragmentSize - 1) / fragmentSize;
    // QueueMessage has already refused a full queue and only this side adds to it, so the
    // subtraction can't go below zero.
    const uint32_t queueRoom = profile.MaxSentMessageQueueSize - static_cast<uint32_t>(c.m_SendQueue.GetCount());
    const uint32_t eventRoom = m_SentEvents.GetLimit() - m_SentEvents.GetInFlight();
    if (n == 0 || n > FragmentedMessageContext::kMaxFragments || n > queueRoom || n > eventRoom)
    {
        error = kErrorNoResources;
        return false;
    }
    UserMessageEvent* events[FragmentedMessageContext::kMaxFragments];
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t at = i * fragmentSize;
        events[i] = MakeSendEvent(c, channel.m_ChannelId, data + at,
                                  static_cast<uint16_t>(std::min(fragmentSize, static_cast<uint32_t>(length) - at)));
        if (events[i] == nullptr)
        {
            for (uint32_t k = 0; k < i; ++k)
                ReleaseSent(events[k]);
            ErrorString("no free memory for long message");
            error = kErrorMessageToLong;
            return false;
        }
    }
    FragmentedMessageContext& context = *channel.m_Fragments;
    // The group number moves on only once every piece exists, so a failed attempt doesn't use one
    // up.
    context.m_OutgoingGroup = NextGroup(context.m_OutgoingGroup);
    for (uint32_t i = 0; i < n; ++i)
    {
        events[i]->group = context.m_OutgoingGroup;
        events[i]->fragmentCount = static_cast<uint8_t>(n);
        events[i]->fragmentIndex = static_cast<uint8_t>(i);
        if (!c.m_SendQueue.ProducerPushBack(events[i]))
        {
            for (uint32_t k = i; k < n; ++k)
                ReleaseSent(events[k]);
            error = kErrorNoResources;
            return false;
        }
    }
    return true;
}

// ---- receiving ---------------------------------------------------------------------------

void VirtualUserHost::CleanupConnection(UsrConnection& c)
{
    // Empties the user's half of a slot so that its next connection starts without old messages.
    // PopData calls this while the slot is still closed, before it can be claimed again. The
    // destructor uses it too.
    c.m_SendBucket = 0;
    while (UserMessageEvent* event = c.m_SendQueue.ConsumerPopFront())
        ReleaseSent(event);
    for (uint8_t ch = 0; ch < c.m_ChannelCount; ++ch)
    {
        UsrChannel& channel = c.m_Channels[ch];
        // What came from the reactor and what was to be sent belong to different pools, so the two
        // pending entries need different release methods.
        ReleaseReceived(channel.m_PendingReceived.exchange(nullptr, std::memory_order_acq_rel));
        ReleaseSent(channel.m_PendingSend.exchange(nullptr, std::memory_order_acq_rel));
        if (FragmentedMessageContext* context = channel.m_Fragments.get())
        {
            // Taken by reference, so that the assignment clears the array entry and not a copy of
            // the pointer.
            for (UserMessageEvent*& fragment : context->m_Fragments)
            {
                ReleaseReceived(fragment);
                fragment = nullptr;
            }
            for (UserMessageEvent* deferred : context->m_Deferred)
                ReleaseReceived(deferred);
            context->m_Deferred.clear();
            context->m_Group = context->m_Received = context->m_Expected = 0;
            context->m_OutgoingGroup = RandomGroup();
        }
        // These two pointers send the next PopData straight into this channel's fragments. Those
        // were just released, and GetFragmentedMessage reads the first one without a null check.
        if (m_HeldFragments == &channel)
            m_HeldFragments = nullptr;
        if (m_Redeliver == &channel)
            m_Redeliver = nullptr;
    }
}

// Returns one event per call. Leftovers of earlier calls come first, in a fixed order: a joined
// message that didn't fit, deferred fragments, then the event in m_Current; after those the bus is
// read. A negative kind from a helper means that it had nothing to hand over and the search goes
// on.
int VirtualUserHost::PopData(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                             uint16_t& received, uint8_t& error)
{
    if (error != kErrorOk)
    {
        ErrorString("Before call Receive function, error should be set to OK");
        error = kErrorOk;
    }
    received = 0;
    // Receiving stops as well while a multicast is open, so the caller has to finish it before
    // polling again.
    if (m_Multicast.m_Active)
    {
        ErrorString("Previous multicast sending has not finished yet");
        error = kErrorWrongOperation;
        return kEventNothing;
    }
    // AddFragment takes its event out of m_Current, so m_Current is null while a joined message is
    // held or deferred fragments wait. RedeliverDeferred relies on this, as it overwrites
    // m_Current.
    if (m_HeldFragments != nullptr)
    {
        UsrChannel& channel = *m_HeldFragments;
        const int kind = GetFragmentedMessage(channel, connectionId, channel.m_ChannelId, buffer, bufferSize, received,
                                              error, connectionId, channelId);
        if (kind >= 0)
            return kind;
    }
    if (m_Redeliver != nullptr)
    {
        const int kind = RedeliverDeferred(connectionId, channelId, buffer, bufferSize, received, error);
        if (kind >= 0)
            return kind;
    }
    if (m_Current != nullptr)
    {
        // The event stayed because the buffer was too small or because it holds more combined
        // messages. A held broadcast has connection id 0 and is released here instead, so its
        // sender and content can be queried only until the next PopData call.
        if (m_Current->instance == m_Instance && m_Current->connectionId != 0)
        {
            const int kind = DeliverHeld(connectionId, channelId, buffer, bufferSize, received, error, false);
            if (kind >= 0)
                return kind;
        }
        else
        {
            ReleaseReceived(m_Current);
            m_Current = nullptr;
        }
    }
    while (UserMessageEvent* event = m_ReceivedEvents.Take())
    {
        // Dropped because it was addressed to another host instance.
        if (event->instance != m_Instance)
        {
            ReleaseReceived(event);
            continue;
        }
        if (event->connectionId == 0)
        {
            m_Current = event; // a broadcast, held for the broadcast queries
            connectionId = 0;
            channelId = kNotificationChannel;
            return kEventBroadcast;
        }
        // Checked before the id is used as an index; the channel id gets the same check further
        // down.
        if (event->connectionId >= m_SlotCount)
        {
            ReleaseReceived(event);
            continue;
        }
        UsrConnection& c = m_Connections[event->connectionId];
        if (event->channelId == kNotificationChannel)
        {
            // The notification only says that something changed; the slot state tells what. One
            // that finds neither of the two states below is dropped, for example a second one that
            // arrives after the slot was freed.
            const int32_t state = c.m_Slot.state.load(std::memory_order_acquire);
            if (state == kSlotClosed)
            {
                // Cleanup and the read of the reason must come before the store of kSlotFree,
                // because from then on a connect may claim the slot. The exchange also resets the
                // reason to 0 for the next connection.
                CleanupConnection(c);
                connectionId = c.m_ConnectionId;
                channelId = 0;
                error = c.m_Slot.reason.exchange(0);
                ReleaseReceived(event);
                c.m_Slot.state.store(kSlotFree, std::memory_order_seq_cst);
                return kEventDisconnect;
            }
            if (state == kSlotConnectedPending)
            {
                connectionId = c.m_ConnectionId;
                channelId = 0;
                ReleaseReceived(event);
                // Sends are accepted only from here on, so the caller can't use a connection
                // before it has been told about it.
                c.m_Slot.state.store(kSlotConnected, std::memory_order_seq_cst);
                return kEventConnect;
            }
            ReleaseReceived(event);
            continue;
        }
        if (event->channelId >= c.m_ChannelCount)
        {
            ReleaseReceived(event);
            continue;
        }
        m_Current = event;
        // The offset belongs to the current event, so every new one starts at its first
        // sub-message.
        m_CurrentOffset = 0;
        const int kind = DeliverHeld(connectionId, channelId, buffer, bufferSize, received, error, true);
        if (kind >= 0)
            return kind;
    }
    return kEventNothing;
}

// Passes m_Current to the reader that fits it. A result of -1 means that it gave no message, and
// m_Current has been cleared by then. The combined flag is tested before fragmentation, so a
// combined event is never treated as a fragment.
int VirtualUserHost::DeliverHeld(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                                 uint16_t& received, uint8_t& error, bool freshlyTaken)
{
    UserMessageEvent* event = m_Current;
    UsrConnection& c = m_Connections[event->connectionId];
    UsrChannel& channel = c.m_Channels[event->channelId];
    if (channel.m_Qos->IsStateUpdate())
    {
        // A marker, or a held state that a newer one replaces.
        if (UserMessageEvent* newest = channel.m_PendingReceived.exchange(nullptr, std::memory_order_acq_rel))
        {
            // Whatever was in m_Current, an empty marker or an unread older state, is out of date
            // now.
            ReleaseReceived(event);
            m_Current = event = newest;
            m_CurrentOffset = 0;
        }
        else if (event->buffer == nullptr)
        {
            // A marker whose state was already collected. This happens when a newer state replaced
            // one held for a larger buffer: the newer state's own marker then finds the channel
            // empty.
            ReleaseReceived(event);
            m_Current = nullptr;
            return -1;
        }
    }
    if (event->combined)
        return GetArrayEncodedMessage(connectionId, channelId, buffer, bufferSize, received, error, freshlyTaken);
    if (channel.m_Qos->IsFragmented())
        return AddFragment(connectionId, channelId, buffer, bufferSize, received, error);
    return GetLongMessage(connectionId, channelId, buffer, bufferSize, received, error);
}

// When the buffer is missing or too small, received still gets the full length and the event stays
// in m_Current, so the caller can call PopData again with enough room. The return value is
// kEventData in both cases; only error tells them apart.
int VirtualUserHost::GetLongMessage(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                                    uint16_t& received, uint8_t& error)
{
    UserMessageEvent* event = m_Current;
    received = event->length;
    connectionId = event->connectionId;
    channelId = event->channelId;
    if (buffer == nullptr || bufferSize < event->length)
    {
        error = kErrorMessageToLong;
        return kEventData;
    }
    std::memcpy(buffer, event->data, event->length);
    ReleaseReceived(event);
    m_Current = nullptr;
    return kEventData;
}

// Reads one message out of an event that packs several, each with its length in front. With
// one-byte lengths, the 7 bytes 3 a b c 2 d e yield abc on the first call, leaving the offset at
// 4, and de on the second, which ends at 7 and releases the event.
int VirtualUserHost::GetArrayEncodedMessage(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer,
                                            uint16_t bufferSize, uint16_t& received, uint8_t& error, bool freshlyTaken)
{
    UserMessageEvent* event = m_Current;
    UsrConnection& c = m_Connections[event->connectionId];
    const bool stateUpdate = c.m_Channels[event->channelId].m_Qos->IsStateUpdate();
    // The width follows from this side's configuration: a largest combined message below 256 bytes
    // needs one length byte, otherwise there are two.
    const uint16_t prefix = c.m_Config->m_Profile.MaxCombinedReliableMessageSize < 256 ? 1 : 2;
    const uint8_t* data = event->data;
    uint32_t at = m_CurrentOffset;
    const uint8_t* chosen = nullptr;
    uint16_t chosenLength = 0;
    uint32_t chosenEnd = 0;
    while (at + prefix <= event->length)
    {
        const uint16_t length = prefix == 1 ? data[at] : ReadU16(data + at);
        // A length that runs past the end of the event ends the walk, so the copy below never
        // reads beyond the received bytes.
        if (at + prefix + length > event->length)
            break;
        chosen = data + at + prefix;
        chosenLength = length;
        chosenEnd = at + prefix + length;
        if (!stateUpdate)
            break;
        at = chosenEnd; // a state update keeps only the last whole sub-message
    }
    if (chosen == nullptr)
    {
        ReleaseReceived(event);
        m_Current = nullptr;
        // A newly taken event without a whole sub-message ends this PopData call with
        // kEventNothing; with a leftover event, -1 lets PopData go on to the bus.
        return freshlyTaken ? kEventNothing : -1;
    }
    received = chosenLength;
    connectionId = event->connectionId;
    channelId = event->channelId;
    if (buffer == nullptr || bufferSize < chosenLength)
    {
        error = kErrorMessageToLong;
        return kEventData;
    }
    std::memcpy(buffer, chosen, chosenLength);
    // Moved only after the copy, so a caller whose buffer was too small gets the same sub-message
    // again.
    m_CurrentOffset = static_cast<uint16_t>(chosenEnd);
    // Too few bytes for another length means that the event is used up. For a state update the
    // walk has already gone to the last whole sub-message, so it is finished at once.
    if (stateUpdate || chosenEnd + prefix > event->length)
    {
        ReleaseReceived(event);
        m_Current = nullptr;
    }
    return kEventData;
}

// Puts the fragment into its channel's context and returns -1 until the group is complete.
// Ownership leaves m_Current at once: from here the event is released, deferred or stored in the
// context.
int VirtualUserHost::AddFragment(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                                 uint16_t& received, uint8_t& error)
{
    UserMessageEvent* event = m_Current;
    m_Current = nullptr;
    UsrChannel& channel = m_Connections[event->connectionId].m_Channels[event->channelId];
    FragmentedMessageContext& context = *channel.m_Fragments;
    const uint8_t index = event->fragmentIndex;
    const uint8_t count = event->fragmentCount;
    // The index and count come from the received event and address a fixed array. A count of 0 is
    // refused too, since no index is below it.
    if (index >= count || index >= FragmentedMessageContext::kMaxFragments ||
        count > FragmentedMessageContext::kMaxFragments)
    {
        ReleaseReceived(event);
        return -1;
    }
    // Reliably, every fragment of every group arrives once: one of another group waits while a
    // group is being joined, whichever of the two is older.
    if (channel.m_Qos->IsReliable() && context.m_Group != 0 && event->group != context.m_Group &&
        context.m_Deferred.size() < 2 * FragmentedMessageContext::kMaxFragments)
    {
        context.m_Deferred.push_back(event);
        return -1;
    }
    // Reached on an unreliable channel, with no group open, for the current group, or when the
    // deferred list is full. A newer group replaces the one being joined, whose pieces are
    // released.
    if (context.m_Group == 0 || ZarnetGtrThen8(event->group, context.m_Group))
    {
        for (UserMessageEvent*& fragment : context.m_Fragments)
        {
            ReleaseReceived(fragment);
            fragment = nullptr;
        }
        context.m_Group = event->group;
        context.m_Expected = count;
        context.m_Received = 0;
    }
    else if (event->group != context.m_Group || count != context.m_Expected || context.m_Fragments[index] != nullptr)
    {
        // An older group, a count that disagrees with the group's, or a copy.
        ReleaseReceived(event);
        return -1;
    }
    // Stored by index, so the order of arrival doesn't matter: with a count of 3, the indexes 2,
    // 0, 1 complete the group on the third call.
    context.m_Fragments[index] = event;
    ++context.m_Received;
    if (context.m_Received < context.m_Expected)
        return -1;
    return GetFragmentedMessage(channel, event->connectionId, event->channelId, buffer, bufferSize, received, error,
                                connectionId, channelId);
}

// Requires a complete group, with every entry below m_Expected filled. Copies the pieces in index
// order, or keeps them all if the buffer is too small.
int VirtualUserHost::GetFragmentedMessage(UsrChannel& channel, uint16_t connection, uint8_t channelNumber,
                                          uint8_t* buffer, uint16_t bufferSize, uint16_t& received, uint8_t& error,
                                          uint16_t& outConnection, uint8_t& outChannel)
{
    FragmentedMessageContext& context = *channel.m_Fragments;
    uint32_t total = 0;
    for (uint8_t i = 0; i < context.m_Expected; ++i)
        total += context.m_Fragments[i]->length;
    // Read before the fragments are released below.
    const uint16_t owner = context.m_Fragments[0]->connectionId;
    received = static_cast<uint16_t>(std::min<uint32_t>(total, 0xFFFF));
    outConnection = owner;
    outChannel = channel.m_ChannelId;
    (void)connection;
    (void)channelNumber;
    if (buffer == nullptr || bufferSize < total)
    {
        error = kErrorMessageToLong;
        // The group stays whole, and the next PopData tries this channel again before anything
        // else.
        m_HeldFragments = &channel;
        return kEventData;
    }
    uint32_t at = 0;
    for (uint8_t i = 0; i < context.m_Expected; ++i)
    {
        UserMessageEvent*& fragment = context.m_Fragments[i];
        std::memcpy(buffer + at, fragment->data, fragment->length);
        at += fragment->length;
        ReleaseReceived(fragment);
        fragment = nullptr;
    }
    // Group 0 opens the context for the next group; without it, the fragments of a following
    // reliable group would go on being deferred.
    context.m_Group = context.m_Received = context.m_Expected = 0;
    m_HeldFragments = nullptr;
    // Other groups waited while this one was joined. They are tried on the next call, since this
    // one already returns a message.
    if (!context.m_Deferred.empty())
        m_Redeliver = &channel;
    return kEventData;
}

// Runs the deferred fragments through AddFragment again. With [6/0, 7/0, 6/1] waiting as
// group/index and two pieces per group, 6/0 opens group 6, 7/0 is deferred once more and 6/1
// completes the message; 7/0 remains for the next call.
int VirtualUserHost::RedeliverDeferred(uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer,
                                       uint16_t bufferSize, uint16_t& received, uint8_t& error)
{
    // One pass over what waited: a fragment that starts or joins a group is taken, a later
    // group's waits again; a completed message ends the pass and the rest follow next call.
    UsrChannel* channel = m_Redeliver;
    FragmentedMessageContext& context = *channel->m_Fragments;
    std::vector<UserMessageEvent*> waiting;
    // Swapped out because AddFragment may append to m_Deferred during the loop, which would
    // disturb a walk over that list itself.
    waiting.swap(context.m_Deferred);
    context.m_Deferred.reserve(waiting.size());
    m_Redeliver = nullptr;
    for (size_t i = 0; i < waiting.size(); ++i)
    {
        m_Current = waiting[i];
        const int kind = AddFragment(connectionId, channelId, buffer, bufferSize, received, error);
        if (kind >= 0)
        {
            // Only the fragments after i haven't been looked at; the earlier ones are in the
            // context, delivered, released or already back in m_Deferred.
            context.m_Deferred.insert(context.m_Deferred.begin(), waiting.begin() + static_cast<long>(i) + 1,
                                      waiting.end());
            if (!context.m_Deferred.empty())
                m_Redeliver = channel;
            return kind;
        }
    }
    return -1;
}

// ---- multicast ---------------------------------------------------------------------------

bool VirtualUserHost::StartSendMulticast(uint8_t channelId, const uint8_t* data, uint16_t length, uint8_t& error)
{
    // Opens a multicast: one StartSendMulticast, one SendMulticast for each receiver, then
    // FinishSendMulticast. Length and channel are checked here against the default configuration,
    // the only one that a multicast can use.
    if (m_Multicast.m_Active)
    {
        ErrorString("Previous multicast sending has not finished yet");
        error = kErrorWrongOperation;
        return false;
    }
    const ConnectionConfig& config = m_Topology.m_DefaultConfig;
    if (channelId >= config.m_ChannelCount)
    {
        ErrorString("Channel not exist");
        error = kErrorWrongChannel;
        return false;
    }
    if (data == nullptr)
    {
        ErrorString("Data buffer is not initialized");
        error = kErrorWrongOperation;
        return false;
    }
    const QosRow& qos = convert_qos(config.m_Channels[channelId]);
    const uint32_t maxLength = config.m_Profile.PacketSize - static_cast<uint32_t>(kMaxHeaderSize);
    if (!qos.IsFragmented() && (length > maxLength || length >= 0x8000))
    {
        LogError(Format("Multicast message is too long, maximum message length should be less then {%d}", maxLength));
        error = kErrorMessageToLong;
        return false;
    }
    const uint32_t fragmentSize = std::max<uint32_t>(config.m_Profile.FragmentSize, 1);
    // The same rounding up as in SendFragmented, done early so that a message with too many pieces
    // fails before any connection is served.
    if (qos.IsFragmented() && (static_cast<uint32_t>(length) + fragmentSize - 1) / fragmentSize > MulticastState::kMaxBuffers)
    {
        ErrorString("no free memory for long message");
        error = kErrorNoResources;
        return false;
    }
    // Each connection gets its own copy when it is queued: the reactor writes a connection's
    // head in place in front of the bytes and resends reliable messages from there, so one
    // buffer shared by several connections would resend another connection's head.
    m_Multicast.m_Data.assign(data, data + length);
    m_Multicast.m_ChannelId = channelId;
    m_Multicast.m_Active = true;
    error = kErrorOk;
    return true;
}

bool VirtualUserHost::SendMulticast(uint16_t connectionId, uint8_t& error)
{
    // Refuses id 0 and the special connections: with two special configurations the first
    // permitted id is 3. Their channels may differ, and QueueMessage doesn't check the channel id
    // that StartSendMulticast checked against the default configuration.
    if (connectionId <= m_Topology.m_SpecialConfigs.size())
    {
        ErrorString("Only default connection can be used for multicast or broadcast sending");
        error = kErrorWrongConnection;
        return false;
    }
    if (connectionId >= m_SlotCount)
    {
        ErrorString("Connection Id is too large");
        error = kErrorWrongConnection;
        return false;
    }
    if (!m_Multicast.m_Active)
    {
        ErrorString("No multicast/brodacst messages were initialized");
        error = kErrorWrongOperation;
        return false;
    }
    // A failure for one connection leaves the multicast open, so the caller can go on with the
    // others.
    return QueueMessage(connectionId, m_Multicast.m_ChannelId, m_Multicast.m_Data.data(),
                        static_cast<uint16_t>(m_Multicast.m_Data.size()), error);
}

bool VirtualUserHost::FinishSendMulticast(uint8_t& error)
{
    if (!m_Multicast.m_Active)
    {
        ErrorString("No Multicast operation was invoked");
        error = kErrorWrongOperation;
        return false;
    }
    // Drops the stored copy and lets Send and PopData work again. Messages already queued have
    // their own copies, so they aren't affected. It has to be called even if no SendMulticast
    // succeeded.
    m_Multicast = MulticastState();
    error = kErrorOk;
    return true;
}

// ---- statistics --------------------------------------------------------------------------

bool VirtualUserHost::ValidConnected(uint16_t connectionId, uint8_t& error) const
{
    // The id is checked before the state is read. A slot whose connect event hasn't been taken, or
    // that was asked to disconnect, doesn't count as connected. error is left alone on success.
    if (connectionId == 0 || connectionId >= m_SlotCount ||
        m_Connections[connectionId].m_Slot.state.load(std::memory_order_acquire) != kSlotConnected)
    {
        error = kErrorWrongConnection;
        return false;
    }
    return true;
}

// ---- relay: this host's registration -------------------------------------------------------

bool VirtualUserHost::ConnectAsNetworkHost(const char* relayAddress, uint16_t port, uint64_t networkId,
                                           uint64_t sourceId, uint16_t nodeId, uint8_t& error)
{
    // One registration at a time: a new one needs the idle state, which returns once
    // PopRelayHostData has reported the disconnect.
    const int32_t state = m_RelayHost.m_State.load(std::memory_order_acquire);
    if (state != kRelayIdle)
    {
        LogError(Format("Network host has been already existed state={%d}", state));
        error = kErrorNoResources;
        return false;
    }
    // A null or empty address becomes length 0 and so takes the same failure path as one that
    // can't be parsed.
    const int length =
        relayAddress == nullptr || relayAddress[0] == '\0'
            ? 0
            : PrepareUDPAddress(relayAddress, port, reinterpret_cast<sockaddr*>(&m_RelayHost.m_RelayAddress),
                                sizeof(m_RelayHost.m_RelayAddress), m_Host->GetFamily());
    if (length <= 0)
    {
        LogError(Format("Wrong ip address {%s} or port {%d}", relayAddress != nullptr ? relayAddress : "", port));
        error = kErrorWrongOperation;
        return false;
    }
    m_RelayHost.m_RelayAddressLength = static_cast<uint32_t>(length);
    std::memcpy(m_RelayHost.m_Ids, &networkId, sizeof(networkId));
    std::memcpy(m_RelayHost.m_Ids + 8, &sourceId, sizeof(sourceId));
    m_RelayHost.m_NodeId = nodeId;
    m_RelayHost.m_SourceNode = 0;
    // The first registration leaves with the next send pass.
    m_RelayHost.m_LastSent = GetCurrentTimeStamp() - m_Topology.m_DefaultConfig.m_Profile.RelayConnectTimeout;
    m_RelayHost.m_Attempts = m_Topology.m_DefaultConfig.m_Profile.MaxConnectionAttempt;
    // Stored last, since the reactor may use the record once it sees this state; the fields above
    // must be complete by then.
    m_RelayHost.m_State.store(kRelayConnecting, std::memory_order_seq_cst);
    error = kErrorOk;
    return true;
}

bool VirtualUserHost::DisconnectNetworkHost(uint8_t& error)
{
    const int32_t state = m_RelayHost.m_State.load(std::memory_order_acquire);
    error = kErrorOk;
    if (state != kRelayConnected)
    {
        printf_console("Host in the wrong state {%d}\n", state);
        error = kErrorWrongOperation;
    }
    // This only posts the request. The caller learns the outcome from PopRelayHostData, which
    // reports the disconnect when the state has reached kRelayDisconnected.
    m_RelayHost.m_State.store(kRelayDisconnectRequested, std::memory_order_seq_cst);
    return error == kErrorOk;
}

// Relay events have their own poll, apart from PopData. Reporting an event also moves the state
// on, so each change is returned once and the next call finds nothing.
int VirtualUserHost::PopRelayHostData()
{
    const int32_t state = m_RelayHost.m_State.load(std::memory_order_acquire);
    if (state == kRelayConnectedPending)
    {
        m_RelayHost.m_State.store(kRelayConnected, std::memory_order_seq_cst);
        return kEventConnect;
    }
    if (state == kRelayDisconnected)
    {
        // Cleared before Reset's store of Idle publishes the record.
        m_RelayHost.m_RelayAddressLength = 0;
        m_RelayHost.Reset(m_Topology.m_DefaultConfig.m_Profile.MaxConnectionAttempt);
        return kEventDisconnect;
    }
    return kEventNothing;
}

// ---- broadcasts ----------------------------------------------------------------------------

void VirtualUserHost::SetBroadcastCredentials(uint32_t key, uint32_t version, uint32_t subversion)
{
    // Set before the host runs: the reactor reads the block while it receives.
    m_Broadcast = BroadcastCredentials();
    WriteU32(m_Broadcast.m_Block, key);
    WriteU32(m_Broadcast.m_Version, version);
    WriteU32(m_Broadcast.m_Subversion, subversion);
}

bool VirtualUserHost::GetBroadcastConnectionInfo(std::string& address, int& port, uint8_t& error) const
{
    // Works only while PopData holds a broadcast in m_Current, that is, after it returned
    // kEventBroadcast and before it is called again. Nothing is released here, so the query can be
    // repeated.
    if (m_Current == nullptr || m_Current->connectionId != 0 || m_Current->buffer == nullptr)
    {
        ErrorString("No diecovery message received");
        error = kErrorWrongOperation;
        return false;
    }
    char host[64] = {};
    ExtractAddress(reinterpret_cast<const sockaddr*>(&m_Current->buffer->address), m_Current->buffer->addressLength,
                   host, sizeof(host), port);
    address = host;
    error = kErrorOk;
    return true;
}

bool VirtualUserHost::GetBroadcastConnectionMessage(uint8_t* buffer, uint16_t bufferSize, uint16_t& received,
                                                    uint8_t& error) const
{
    if (m_Current == nullptr || m_Current->connectionId != 0 || m_Current->buffer == nullptr)
    {
        ErrorString("No diecovery message received");
        error = kErrorWrongOperation;
        return false;
    }
    // Set before the size check, so a caller with too small a buffer learns the length it needs. A
    // null buffer is accepted for an empty message.
    received = m_Current->length;
    if (m_Current->length > bufferSize || (buffer == nullptr && m_Current->length > 0))
    {
        error = kErrorMessageToLong;
        return false;
    }
    if (m_Current->length > 0)
        std::memcpy(buffer, m_Current->data, m_Current->length);
    error = kErrorOk;
    return true;
}

uint32_t VirtualUserHost::GetCurrentRtt(uint16_t connectionId, uint8_t& error)
{
    // 0 is also the result for a connection that isn't connected, so the caller has to look at
    // error.
    return ValidConnected(connectionId, error) ? m_NetConnections[connectionId].m_Stats.m_RTT.Load() : 0;
}

bool VirtualUserHost::GetConnectionInfo(uint16_t connectionId, std::string& address, int& port, uint8_t& error) const
{
    // Cleared first, so that on failure the caller gets an empty address and port 0 instead of
    // earlier values.
    address.clear();
    port = 0;
    if (!ValidConnected(connectionId, error))
        return false;
    // The reactor wrote the address before it handed over the connect event.
    const NetConnection& c = m_NetConnections[connectionId];
    if (c.m_PeerAddress.ss_family != AF_INET)
    {
        error = kErrorWrongOperation;
        return false;
    }
    sockaddr_in peer;
    // Copied out rather than read through a cast pointer, which keeps clear of the language's
    // aliasing rules.
    std::memcpy(&peer, &c.m_PeerAddress, sizeof(peer));
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text)) == nullptr)
    {
        error = kErrorWrongOperation;
        return false;
    }
    address = text;
    port = ntohs(peer.sin_port);
    error = kErrorOk;
    return true;
}

uint32_t VirtualUserHost::GetNetworkLostPacketNum(uint16_t connectionId, uint8_t& error)
{
    return ValidConnected(connectionId, error) ? m_NetConnections[connectionId].m_Stats.m_PacketsLostTotal.Load() : 0;
}

uint32_t VirtualUserHost::GetPacketSentRate(uint16_t connectionId, uint8_t& error)
{
    if (!ValidConnected(connectionId, error))
        return 0;
    // Scales the snapshot count to a second, with the ping timeout as its interval: 20 packets at
    // 400 ms give 20 * 1000 / 400 = 50. The lower bound of 1 prevents a division by zero when the
    // timeout is 0.
    const uint32_t interval = std::max<uint32_t>(m_Connections[connectionId].m_Config->m_Profile.PingTimeout, 1);
    return m_NetConnections[connectionId].m_Stats.m_PacketsSentSnapshot.Load() * 1000u / interval;
}

uint32_t VirtualUserHost::GetPacketReceivedRate(uint16_t connectionId, uint8_t& error)
{
    if (!ValidConnected(connectionId, error))
        return 0;
    // The same scaling as in GetPacketSentRate, applied to the received packets.
    const uint32_t interval = std::max<uint32_t>(m_Connections[connectionId].m_Config->m_Profile.PingTimeout, 1);
    return m_NetConnections[connectionId].m_Stats.m_PacketsReceivedSnapshot.Load() * 1000u / interval;
}

uint32_t VirtualUserHost::GetRemoteDelayTimeMS(uint16_t connectionId, uint32_t remoteTime, uint8_t& error)
{
    if (!ValidConnected(connectionId, error))
        return 0;
    const ConnectionStats& stats = m_NetConnections[connectionId].m_Stats;
    // The starting value of the minimum means that no round trip has been measured, so there is no
    // clock offset to work with yet.
    if (stats.m_MinRTT.Observe() == 0xFFFFFFFFu)
    {
        error = kErrorWrongOperation;
        return 0;
    }
    // The clocks' difference is taken modulo 2^32 like every transport time.
    const int32_t delay = static_cast<int32_t>(GetCurrentTimeStamp() - remoteTime -
                                               static_cast<uint32_t>(stats.m_ClockOffset.Load()));
    // At local time 5000, with a remote time of 1900 and an offset of 3000, the delay is 100. With
    // an offset of 3200 it would be -100, which the signed type keeps visible and which is
    // returned as 0 rather than as a huge unsigned number.
    return delay > 0 ? static_cast<uint32_t>(delay) : 0;
}
} // namespace Zarnet

/*
 * Runs a messaging peer over one datagram socket without a thread of its own: the network work
 * happens inside Update, which Receive, RakSleep, Connect and the pings call. An arriving datagram
 * goes through ProcessDatagram to a handshake handler or to OnData, OnMessage and DeliverInOrder,
 * and ends as a packet in m_Waiting, which Receive empties through the plug-ins. An outgoing
 * message waits in its connection's queue until Flush packs it; a reliable one then stays in
 * inFlight until it is acknowledged. A connection's state and its two nonces decide which
 * datagrams count. Nothing connects or sends before Startup has bound the socket.
 */
#include "Platform/Transport/Peer.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/PeerPlugin.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/random.h>
#include <thread>

namespace PeerKit
{
namespace
{
std::atomic<LogHandler> s_LogHandler{nullptr};
// Guards s_LivePeers. The constructor adds a peer and the destructor takes it out, so the list
// holds exactly the peers RakSleep has to run.
std::mutex s_LiveMutex;
std::vector<Peer*> s_LivePeers;

// The handler is loaded once and that copy is called, so a handler taken away in between cannot
// turn the call into one through a null pointer. The text passed on is good only during the call.
void Log(const std::string& line)
{
    if (LogHandler handler = s_LogHandler.load(std::memory_order_acquire))
        handler(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// getrandom may give fewer bytes than asked for, or fail with a negative result. The loop goes on
// from the bytes it has until all eight are filled, so a partly random value is never returned.
uint64_t RandomBits()
{
    uint64_t value = 0;
    auto* at = reinterpret_cast<uint8_t*>(&value);
    size_t got = 0;
    while (got < sizeof(value))
    {
        const ssize_t n = getrandom(at + got, sizeof(value) - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
    }
    return value;
}

// Draws again on zero, which leaves 0 free to mean that there is no nonce, as
// GetLocalNonceForTests uses it.
uint32_t RandomNonce()
{
    uint32_t nonce = 0;
    while (nonce == 0)
        nonce = static_cast<uint32_t>(RandomBits());
    return nonce;
}

// Compares without an early exit, so the time taken tells nothing of where a guess went wrong.
bool SamePassword(const std::string& a, const std::string& b)
{
    // The length goes into the result first, because missing bytes are compared as 0 below.
    // Without it "ab" and "ab" followed by a zero byte would count as equal.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t x = i < a.size() ? static_cast<uint8_t>(a[i]) : 0;
        const uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0;
}

// A numeric address is taken as it stands, and only a host that does not parse as one costs a name
// lookup. The result is written on success alone, so a caller's address is untouched by a failure.
bool ResolveHost(const char* host, uint16_t port, SystemAddress& out)
{
    SystemAddress parsed(host, port);
    if (parsed.IsUnassigned())
    {
        char ip[65] = {};
        if (!SocketLayer::DomainNameToIP(host, ip, sizeof(ip)))
            return false;
        parsed = SystemAddress(ip, port);
    }
    if (parsed.IsUnassigned())
        return false;
    out = parsed;
    return true;
}

// A message's kind: its first byte, or the byte behind the 8-byte stamp of a timestamped one.
uint8_t MessageKindOf(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return 0;
    // Byte 9 exists only from 10 bytes on. A shorter message that starts with ID_TIMESTAMP counts
    // as that kind itself.
    return bytes[0] == ID_TIMESTAMP && bytes.size() >= 10 ? bytes[9] : bytes[0];
}

// The identifiers this kit hands out itself about connections and pings. A remote peer's
// message of one of these kinds would pass for the kit's own report: a connected client could
// make its server drop it from the game while it stays connected, or answer a ping.
bool IsReportIdentifier(uint8_t id)
{
    // The first test is a range, so it covers whatever the enumeration places between the two
    // names. A new identifier put in there is refused from remote peers as well.
    return (id >= ID_CONNECTION_REQUEST_ACCEPTED && id <= ID_INVALID_PASSWORD) || id == ID_MODIFIED_PACKET ||
           id == ID_PONG;
}

// Names from the wire go into log lines: anything unprintable is shown as '?'.
std::string Printable(const uint8_t* data, size_t length)
{
    std::string text(reinterpret_cast<const char*>(data), length);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return text;
}
} // namespace

void SetLogHandler(LogHandler handler)
{
    s_LogHandler.store(handler, std::memory_order_release);
}

// A program that waits in a loop of RakSleep keeps its resends, acknowledgements and time-outs
// going even while it does not call Receive. With 0 the peers are run and there is no pause.
void RakSleep(unsigned int milliseconds)
{
    Peer::RunAllLivePeersOnce();
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace
{
std::atomic<PeerMaker> s_PeerMaker{nullptr};
}

void SetPeerMakerForTests(PeerMaker maker)
{
    s_PeerMaker.store(maker, std::memory_order_release);
}

// A maker that has been set takes the place of the normal peer for each later call; setting null
// brings the normal one back. The caller owns the result and ends it with DestroyRakPeerInterface.
RakPeerInterface* GetRakPeerInterface()
{
    if (const PeerMaker maker = s_PeerMaker.load(std::memory_order_acquire))
        return maker();
    return new Peer();
}

void DestroyRakPeerInterface(RakPeerInterface* peer)
{
    delete peer;
}

Peer::Peer()
{
    // The unassigned value stands for "no GUID", so a draw that hits it is replaced by 1. The
    // other side receives this number in the handshake, and OnConnectRequest uses it to notice a
    // peer that calls itself.
    m_Guid.g = RandomBits();
    if (m_Guid.IsUnassigned())
        m_Guid.g = 1;
    std::lock_guard<std::mutex> lock(s_LiveMutex);
    s_LivePeers.push_back(this);
}

// The peer leaves the live list first, so that RakSleep no longer picks it up while it is being
// taken apart. Plug-ins are told last, after the connections and waiting packets are gone. A
// plug-in still attached here gets a call, so it must outlive the peer or be detached earlier.
Peer::~Peer()
{
    {
        std::lock_guard<std::mutex> lock(s_LiveMutex);
        s_LivePeers.erase(std::remove(s_LivePeers.begin(), s_LivePeers.end(), this), s_LivePeers.end());
    }
    Shutdown(0);
    for (PluginInterface* plugin : m_Plugins)
        plugin->OnDetach(this);
}

void Peer::RunAllLivePeersOnce()
{
    // The peers are run from a copy, with the lock released. The constructor and destructor take
    // the same mutex, which is not recursive, so a peer made or destroyed from inside an update
    // would otherwise block for good.
    std::vector<Peer*> peers;
    {
        std::lock_guard<std::mutex> lock(s_LiveMutex);
        peers = s_LivePeers;
    }
    for (Peer* peer : peers)
        peer->Update();
}

// ---- Peer ----

bool Peer::Startup(unsigned short maxConnections, int, const SocketDescriptor* socketDescriptors,
                   unsigned socketDescriptorCount, int)
{
    // A second call on an active peer succeeds without looking at its arguments: the first port
    // and connection limit stay in force until Shutdown.
    if (IsActive())
        return true;
    if (maxConnections == 0 || socketDescriptors == nullptr || socketDescriptorCount == 0)
        return false;
    const SocketDescriptor& descriptor = socketDescriptors[0];
    // The address field may be filled to its last byte without a terminator. The copy is one byte
    // longer and starts as zeros, so it always ends in one.
    char host[sizeof(descriptor.hostAddress) + 1] = {};
    std::memcpy(host, descriptor.hostAddress, sizeof(descriptor.hostAddress));
    if (!m_Socket.Bind(host, descriptor.port))
        return false;
    m_MaxConnections = maxConnections;
    return true;
}

void Peer::Shutdown(unsigned int, unsigned char)
{
    // The socket closes now, so nobody is left to repeat a notice: a few copies at once.
    std::vector<uint8_t> datagram;
    for (const auto& [address, connection] : m_Connections)
        if (connection->state == State::kConnected)
        {
            // Messages still queued go out before the notice, because the other side drops the
            // connection as soon as it reads a disconnect and would ignore what follows.
            Flush(*connection, GetTime());
            Wire::WriteNonceOnly(Wire::kDisconnect, connection->remoteNonce, datagram);
            for (int i = 0; i < 3; ++i)
                SendRaw(datagram, address);
        }
    m_Connections.clear();
    m_Socket.Close();
    // Only packets nobody has fetched are freed here. Those already returned by Receive belong to
    // the application until it hands them to DeallocatePacket. Plug-ins, registered procedures and
    // the incoming password are kept for a later Startup.
    for (Packet* packet : m_Waiting)
        DeallocatePacket(packet);
    m_Waiting.clear();
    m_WaitingBytes = 0;
}

// ---- Connections ----

Peer::Connection* Peer::Find(const SystemAddress& address)
{
    // Each connection sits behind its own pointer in the map, so the result stays good while
    // others are added or removed. It ends with Remove for this address, after which it must be
    // looked up again.
    const auto it = m_Connections.find(address);
    return it != m_Connections.end() ? it->second.get() : nullptr;
}

const Peer::Connection* Peer::Find(const SystemAddress& address) const
{
    const auto it = m_Connections.find(address);
    return it != m_Connections.end() ? it->second.get() : nullptr;
}

void Peer::Remove(const SystemAddress& address)
{
    m_Connections.erase(address);
}

bool Peer::Connect(const char* host, unsigned short remotePort, const char* passwordData, int passwordDataLength)
{
    SystemAddress address;
    if (!IsActive() || host == nullptr || !ResolveHost(host, remotePort, address))
        return false;
    // An address already connected gives true and queues a report, so the caller hears of it
    // through Receive as with a new attempt. An attempt under way, a half-open connection or one
    // that is closing gives false.
    if (Connection* existing = Find(address))
    {
        if (existing->state != State::kConnected)
            return false;
        Report(ID_ALREADY_CONNECTED, address, existing->guid);
        return true;
    }
    // The limit counts each entry of the map, including attempts, half-open and closing
    // connections, and not just those NumberOfConnections reports.
    if (m_Connections.size() >= m_MaxConnections)
        return false;
    auto connection = std::make_unique<Connection>();
    connection->address = address;
    connection->localNonce = RandomNonce();
    // A password is cut to kMaxPassword here and in SetIncomingPassword alike, so an overlong one
    // still matches when both sides set the same text.
    if (passwordData != nullptr && passwordDataLength > 0)
        connection->password.assign(passwordData,
                                    std::min<size_t>(static_cast<size_t>(passwordDataLength), Wire::kMaxPassword));
    // The first try is due at once, so the Update below sends the request through RunTimers rather
    // than having a second copy of the sending code here.
    connection->nextTry = GetTime();
    m_Connections[address] = std::move(connection);
    Update();
    return true;
}

// Only a connected peer gets a notice; otherwise the entry goes immediately. A closing entry keeps
// its place in the map, and counts towards the limits, until the acknowledgement comes or the
// tries run out. A second call during that time drops it at once. The application gets no report
// for a close it asked for itself.
void Peer::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, unsigned char)
{
    Connection* connection = Find(target);
    if (connection == nullptr)
        return;
    if (sendDisconnectionNotification && connection->state == State::kConnected)
    {
        // What was sent before the close goes out first. The notice is then repeated by the
        // timers until the other side acknowledges it, so a lossy link still ends with a
        // disconnection rather than a time-out.
        const Time now = GetTime();
        Flush(*connection, now);
        // The state changes only after the Flush, since Flush does nothing for a connection that
        // is not connected.
        connection->state = State::kClosing;
        // The connect attempt used the same counter, so it starts from zero again. Otherwise its
        // requests would be taken off the number of notices.
        connection->tries = 0;
        connection->nextTry = now;
        connection->queue.clear();
        connection->inFlight.clear();
        connection->queuedBytes = 0;
        SendDisconnect(*connection, now);
        return;
    }
    Remove(target);
}

// Used for the first notice and for each repeat from RunTimers. It counts the try and sets the
// time of the next one, so the caller has only to check whether the tries are used up. The nonce
// is the one the other side gave out, which it looks for.
void Peer::SendDisconnect(Connection& connection, Time now)
{
    std::vector<uint8_t> datagram;
    Wire::WriteNonceOnly(Wire::kDisconnect, connection.remoteNonce, datagram);
    SendRaw(datagram, connection.address);
    ++connection.tries;
    connection.nextTry = now + RetransmitTimeout(connection);
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    const Connection* connection = Find(address);
    return connection != nullptr && connection->state == State::kConnected;
}

unsigned short Peer::NumberOfConnections() const
{
    unsigned short count = 0;
    for (const auto& entry : m_Connections)
        if (entry.second->state == State::kConnected)
            ++count;
    return count;
}

void Peer::SetIncomingPassword(const char* passwordData, int passwordDataLength)
{
    if (passwordData == nullptr || passwordDataLength <= 0)
        m_IncomingPassword.clear();
    else
        m_IncomingPassword.assign(passwordData,
                                  std::min<size_t>(static_cast<size_t>(passwordDataLength), Wire::kMaxPassword));
}

void Peer::GetIncomingPassword(char* passwordData, int* passwordDataLength)
{
    if (passwordDataLength == nullptr)
        return;
    // No buffer asks for the length: the caller sizes its buffer with it.
    if (passwordData == nullptr)
    {
        *passwordDataLength = static_cast<int>(m_IncomingPassword.size());
        return;
    }
    // On the way in the length is the room in the buffer, on the way out the bytes copied. With
    // room for 4 and a password of 6 bytes, 4 are copied and the length becomes 4. No terminator
    // is added.
    const size_t room = *passwordDataLength > 0 ? static_cast<size_t>(*passwordDataLength) : 0;
    const size_t length = std::min(room, m_IncomingPassword.size());
    if (length > 0)
        std::memcpy(passwordData, m_IncomingPassword.data(), length);
    *passwordDataLength = static_cast<int>(length);
}

// The arguments are not used and the traffic stays as it was. The flag limits the log line to one
// for each peer, however often this is called.
void Peer::InitializeSecurity(const char*, const char*, const char*, const char*)
{
    if (!m_SecurityLogged)
        Log("security layer not available: traffic is not encrypted");
    m_SecurityLogged = true;
}

// ---- Packets for the application ----

bool Peer::QueueHasRoom(size_t length) const
{
    // Both the number of packets and their bytes are bounded, as many tiny packets cost memory
    // too. Deliver does not ask this itself: callers with remote data ask first, while Report goes
    // past it so that a full queue loses no connection report.
    return m_Waiting.size() < kMaxWaitingPackets && m_WaitingBytes + length <= kMaxWaitingBytes;
}

// Copies the bytes into a new packet at the end of m_Waiting. The queue owns it until Receive
// hands it out, and then the receiver must give it to DeallocatePacket. An empty message makes no
// packet, because readers take the kind from byte 0.
bool Peer::Deliver(const uint8_t* data, size_t length, const SystemAddress& from, const RakNetGUID& guid)
{
    if (length == 0)
        return false;
    auto* packet = new Packet;
    packet->systemAddress = from;
    packet->systemAddress.systemIndex = 0;
    packet->guid = guid;
    packet->length = static_cast<uint32_t>(length);
    packet->bitSize = static_cast<uint32_t>(length * 8);
    packet->data = new uint8_t[length];
    std::memcpy(packet->data, data, length);
    m_Waiting.push_back(packet);
    m_WaitingBytes += length;
    return true;
}

void Peer::Report(uint8_t identifier, const SystemAddress& from, const RakNetGUID& guid)
{
    Deliver(&identifier, 1, from, guid);
}

// Brings the network up to date, lets the plug-ins do their own work, then offers each waiting
// packet to them in the order they were attached. The first packet they all let through is
// returned, and null means nothing is left. Plug-ins must not be attached or detached from inside
// these calls, because the loops walk m_Plugins itself.
Packet* Peer::Receive()
{
    Update();
    for (PluginInterface* plugin : m_Plugins)
        plugin->Update(this);
    while (!m_Waiting.empty())
    {
        Packet* packet = m_Waiting.front();
        m_Waiting.pop_front();
        // Taken off before the plug-ins see the packet, so the total matches what Deliver added
        // even if one of them changes the length.
        m_WaitingBytes -= packet->length;
        bool taken = false;
        for (PluginInterface* plugin : m_Plugins)
        {
            const PluginReceiveResult result = plugin->OnReceive(this, packet);
            // The packet is freed here for this result alone. Any other result that stops the
            // processing leaves it with the plug-in, which then has to free it.
            if (result == RR_STOP_PROCESSING_AND_DEALLOCATE)
                DeallocatePacket(packet);
            if (result != RR_CONTINUE_PROCESSING)
            {
                taken = true;
                break;
            }
        }
        if (!taken)
            return packet;
    }
    return nullptr;
}

void Peer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    delete[] packet->data;
    delete packet;
}

// ---- Sending ----

bool Peer::Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                char orderingChannel, const SystemAddress& systemAddress, bool broadcast)
{
    if (bitStream == nullptr)
        return false;
    return Send(reinterpret_cast<const char*>(bitStream->GetData()),
                static_cast<int>(bitStream->GetNumberOfBytesUsed()), priority, reliability, orderingChannel,
                systemAddress, broadcast);
}

bool Peer::Send(const char* data, int length, PacketPriority, PacketReliability reliability, char orderingChannel,
                const SystemAddress& systemAddress, bool broadcast)
{
    // The cast turns a negative channel into a large number, -1 into 255, so it cannot index below
    // the per-channel arrays.
    const auto channel = static_cast<unsigned char>(orderingChannel);
    if (!IsActive() || data == nullptr || length <= 0 || channel >= Wire::kChannelCount || reliability < UNRELIABLE ||
        reliability > RELIABLE_SEQUENCED)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    const size_t size = static_cast<size_t>(length);
    // The addresses are gathered before anything is queued, because QueueMessage may remove a
    // connection whose queue is full, and that would break a walk over m_Connections.
    std::vector<SystemAddress> targets;
    if (broadcast)
    {
        // In a broadcast the address given is the one to leave out, such as the peer a message
        // came from.
        for (const auto& [address, connection] : m_Connections)
            if (connection->state == State::kConnected && address != systemAddress)
                targets.push_back(address);
    }
    else if (IsConnected(systemAddress))
        targets.push_back(systemAddress);
    bool queued = false;
    for (const SystemAddress& target : targets)
    {
        Connection* connection = Find(target);
        if (connection == nullptr || !QueueMessage(*connection, bytes, size, reliability, channel))
            continue;
        queued = true;
        // A burst goes out in full datagrams; a lone message goes at the next update.
        size_t waiting = 0;
        // The sum stops as soon as it reaches a full datagram. A long queue held back by the
        // in-flight limit is therefore not walked to its end on each send.
        for (const Outgoing& out : connection->queue)
            if ((waiting += out.bytes.size()) >= Wire::kMaxDatagram)
                break;
        if (waiting >= Wire::kMaxDatagram)
            Flush(*connection, GetTime());
    }
    // A broadcast counts as sent even when nobody is connected. A message to one peer gives true
    // only if it went into the queue, which does not yet mean that it arrived.
    return broadcast || queued;
}

// Puts one message into the connection's queue, cut into pieces if it is longer than a chunk.
// False means nothing was queued. For a reliable message without room the connection has been
// removed as well, so the caller must not use its reference after a false.
bool Peer::QueueMessage(Connection& connection, const uint8_t* data, size_t length, PacketReliability reliability,
                        uint8_t channel)
{
    if (length > kMaxSplitBytes)
    {
        Log("peer: message of " + std::to_string(length) + " bytes is larger than the kit sends");
        return false;
    }
    const bool split = length > Wire::kMaxChunk;
    // A lost piece would leave the whole message unusable, so a split message is always sent
    // reliably. A sequenced one stays sequenced: only the repeat of lost pieces is added.
    uint8_t kind = static_cast<uint8_t>(reliability);
    if (split && kind == UNRELIABLE)
        kind = RELIABLE;
    if (split && kind == UNRELIABLE_SEQUENCED)
        kind = RELIABLE_SEQUENCED;
    // Make room: the oldest unreliable messages that have not gone out yet are dropped first.
    while (connection.queuedBytes + length > kMaxSendQueueBytes)
    {
        // Pieces of split messages were made reliable before they were queued, so an entry found
        // here is a whole message and dropping it leaves no fragment behind.
        const auto unreliable = std::find_if(connection.queue.begin(), connection.queue.end(),
                                             [](const Outgoing& o) { return !Wire::IsReliable(o.header.reliability); });
        if (unreliable == connection.queue.end())
            break;
        connection.queuedBytes -= unreliable->bytes.size();
        connection.queue.erase(unreliable);
    }
    if (connection.queuedBytes + length > kMaxSendQueueBytes)
    {
        // An unreliable message may be lost, so it is just refused. A reliable one may not go
        // missing unnoticed, so the connection ends with a report instead. The report is made
        // first, since it reads the address and GUID that Remove destroys.
        if (!Wire::IsReliable(kind))
            return false;
        Log("peer: send queue to " + connection.address.ToString() + " is full; connection closed");
        Report(ID_CONNECTION_LOST, connection.address, connection.guid);
        Remove(connection.address);
        return false;
    }
    Wire::Message header;
    header.reliability = kind;
    header.channel = channel;
    // Ordered and sequenced messages count separately in each channel. The receiver waits for a
    // missing order number, so a sequenced message drawing from the same counter would leave a gap
    // that holds up the ordered ones. The numbers are given after the refusals above for the same
    // reason.
    if (kind == RELIABLE_ORDERED)
        header.order = connection.nextOrder[channel]++;
    else if (Wire::IsOrderedOrSequenced(kind))
        header.order = connection.nextSequence[channel]++;
    // Rounds up, so a remainder gets its own piece. If a chunk held 1000 bytes, 2500 bytes would
    // give (2500 + 999) / 1000 = 3 pieces of 1000, 1000 and 500.
    const size_t pieces = split ? (length + Wire::kMaxChunk - 1) / Wire::kMaxChunk : 1;
    if (split)
    {
        header.split = true;
        header.splitId = connection.nextSplitId++;
        header.splitCount = static_cast<uint16_t>(pieces);
    }
    for (size_t i = 0; i < pieces; ++i)
    {
        Outgoing out;
        out.header = header;
        out.header.splitIndex = static_cast<uint16_t>(i);
        const size_t from = i * Wire::kMaxChunk;
        const size_t size = std::min(Wire::kMaxChunk, length - from);
        out.bytes.assign(data + from, data + from + size);
        connection.queue.push_back(std::move(out));
    }
    // The total covers the queue and inFlight together. It goes down when an unreliable message is
    // dropped or sent, and for a reliable one only when the acknowledgement arrives, so a peer
    // that stops acknowledging fills it up.
    connection.queuedBytes += length;
    return true;
}

// Twice the last round trip plus 50 ms, kept between 100 and 2000. A ping of 40 gives 130, one of
// 10 gives 70 and so 100, and one of 1500 gives 3050 and so 2000. Until a ping has been measured
// it is 300.
Time Peer::RetransmitTimeout(const Connection& connection) const
{
    if (connection.lastPing < 0)
        return 300;
    return std::clamp<Time>(static_cast<Time>(connection.lastPing) * 2 + 50, 100, 2000);
}

void Peer::SendRaw(const std::vector<uint8_t>& datagram, const SystemAddress& to)
{
    m_Socket.SendTo(datagram.data(), datagram.size(), to);
}

// Sends what is due again, then everything in the queue the in-flight limit allows, with the
// current acknowledgement in each datagram. Without messages it still sends one datagram if an
// acknowledgement is owed or the keep-alive is due. The connection must be connected, since the
// remote nonce is needed.
void Peer::Flush(Connection& connection, Time now)
{
    if (connection.state != State::kConnected)
        return;
    const Time timeout = RetransmitTimeout(connection);
    std::vector<const Outgoing*> toSend;
    // Messages in flight are looked at only once the earliest of them is due.
    if (now >= connection.nextResend)
    {
        // Starts at the largest time, meaning nothing is due, and is brought down to the earliest
        // resend found in the loop. With nothing in flight it stays there until a new message
        // lowers it.
        connection.nextResend = ~Time(0);
        for (auto& [number, out] : connection.inFlight)
        {
            if (now >= out.resendAfter)
            {
                out.lastSent = now;
                out.resendAfter = now + timeout;
                toSend.push_back(&out);
            }
            connection.nextResend = std::min(connection.nextResend, out.resendAfter);
        }
    }
    std::vector<Outgoing> unreliable;
    while (!connection.queue.empty())
    {
        Outgoing& front = connection.queue.front();
        if (Wire::IsReliable(front.header.reliability))
        {
            // The entries behind a reliable message that has no room wait too, including
            // unreliable ones, so the queue keeps its order. Acknowledgements in OnData make the
            // room again.
            if (connection.inFlight.size() >= kMaxInFlight)
                break;
            // The number is given when the message first leaves, not when it is queued. Numbers
            // therefore run without gaps, which the receiver needs to move its cumulative mark on.
            const uint32_t number = connection.nextReliable++;
            front.header.reliableNumber = number;
            front.lastSent = now;
            front.resendAfter = now + timeout;
            // The message moves into inFlight, and the pointer is taken from there, because the
            // emptied entry in the queue is removed below.
            Outgoing& stored = connection.inFlight[number] = std::move(front);
            toSend.push_back(&stored);
            connection.nextResend = std::min(connection.nextResend, stored.resendAfter);
        }
        else
        {
            connection.queuedBytes -= front.bytes.size();
            unreliable.push_back(std::move(front));
        }
        connection.queue.pop_front();
    }
    // Pointers into this vector are taken only once it is complete, as adding to it may move its
    // elements.
    for (const Outgoing& out : unreliable)
        toSend.push_back(&out);

    const bool keepAlive = now >= connection.lastSend + kKeepAliveMs;
    if (toSend.empty() && !connection.ackPending && !keepAlive)
        return;
    // The cumulative value is the next number expected, so it says that all lower ones are here.
    // Bit i stands for cumulative + 1 + i. With everything below 5 received and also 6 and 8, the
    // cumulative value is 5 and bits 0 and 2 are set, a bitmap of 5.
    Wire::Acknowledgement ack;
    ack.cumulative = connection.cumulative;
    for (uint32_t i = 0; i < 32; ++i)
        if (connection.receivedAbove.count(connection.cumulative + 1 + i) != 0)
            ack.bitmap |= 1u << i;
    std::vector<uint8_t> datagram;
    uint16_t count = 0;
    Wire::BeginData(connection.remoteNonce, &ack, datagram);
    for (const Outgoing* out : toSend)
    {
        Wire::Message message = out->header;
        message.data = out->bytes.data();
        message.length = static_cast<uint16_t>(out->bytes.size());
        // The test for a count above 0 keeps a datagram without messages from being closed here.
        // The other limit is the u16 that holds the count. Each datagram repeats the
        // acknowledgement, so losing one of several does not lose it.
        if (count > 0 && (datagram.size() + Wire::MessageSize(message) > Wire::kMaxDatagram || count == 0xFFFF))
        {
            Wire::FinishData(count, true, datagram);
            SendRaw(datagram, connection.address);
            Wire::BeginData(connection.remoteNonce, &ack, datagram);
            count = 0;
        }
        Wire::AppendMessage(message, datagram);
        ++count;
    }
    Wire::FinishData(count, true, datagram);
    SendRaw(datagram, connection.address);
    connection.ackPending = false;
    connection.lastSend = now;
}

// ---- Timers ----

void Peer::Update()
{
    // The flag stops a nested run, for instance from a log handler that calls back into the peer
    // while datagrams are being processed.
    if (!IsActive() || m_InUpdate)
        return;
    m_InUpdate = true;
    const Time now = GetTime();
    // One byte longer than the largest datagram allowed. A longer one then shows up as too long
    // and is dropped, where a buffer of the exact size would pass its cut-off front as a full one.
    uint8_t buffer[Wire::kMaxDatagram + 1];
    // Bounded, so that a flood cannot hold the caller: what is left waits for the next update.
    for (int i = 0; i < 4096; ++i)
    {
        SystemAddress from;
        const int received = m_Socket.ReceiveFrom(buffer, sizeof(buffer), from);
        if (received <= 0)
            break;
        if (static_cast<size_t>(received) > Wire::kMaxDatagram)
        {
            ++m_DroppedDatagrams;
            continue;
        }
        ProcessDatagram(buffer, static_cast<size_t>(received), from, now);
    }
    // The timers run after the receiving. Messages acknowledged just now are not sent again, and
    // what has just arrived is acknowledged in the same update.
    RunTimers(now);
    m_InUpdate = false;
}

void Peer::RunTimers(Time now)
{
    // The addresses are copied because the cases below remove connections. Each one is then looked
    // up afresh, and after a Remove the case must leave without touching the connection again.
    std::vector<SystemAddress> addresses;
    addresses.reserve(m_Connections.size());
    for (const auto& entry : m_Connections)
        addresses.push_back(entry.first);
    for (const SystemAddress& address : addresses)
    {
        Connection* connection = Find(address);
        if (connection == nullptr)
            continue;
        switch (connection->state)
        {
        case State::kRequesting:
            if (now < connection->nextTry)
                break;
            // The limit is checked when the next try would be due, so the last request gets its
            // full waiting time before the attempt counts as failed.
            if (connection->tries >= kConnectTries)
            {
                Report(ID_CONNECTION_ATTEMPT_FAILED, address, UNASSIGNED_RAKNET_GUID);
                Remove(address);
                break;
            }
            {
                Wire::ConnectRequest request;
                request.guid = m_Guid.g;
                request.nonce = connection->localNonce;
                request.password = connection->password;
                std::vector<uint8_t> datagram;
                Wire::WriteConnectRequest(request, datagram);
                SendRaw(datagram, address);
            }
            ++connection->tries;
            connection->nextTry = now + kConnectRetryMs;
            break;
        case State::kHalfOpen:
            // Waits as long as a requester goes on trying. The entry goes without a report, as the
            // application has not been told of it: that happens in Promote.
            if (now > connection->lastReceive + kConnectTries * kConnectRetryMs)
                Remove(address);
            break;
        case State::kClosing:
            if (connection->tries >= kConnectTries)
                Remove(address);
            else if (now >= connection->nextTry)
                SendDisconnect(*connection, now);
            break;
        case State::kConnected:
            if (now > connection->lastReceive + kTimeoutMs)
            {
                Report(ID_CONNECTION_LOST, address, connection->guid);
                Remove(address);
                break;
            }
            // The answer sets lastPing, which RetransmitTimeout builds on, so resends follow the
            // real round trip only while pings are made, here or by the application.
            if (m_OccasionalPing && now >= connection->nextPing)
            {
                std::vector<uint8_t> datagram;
                Wire::WriteTimed(Wire::kConnectedPing, connection->remoteNonce, now, datagram);
                SendRaw(datagram, address);
                connection->nextPing = now + kOccasionalPingMs;
            }
            Flush(*connection, now);
            break;
        }
    }
}

// ---- Receiving ----

bool Peer::MayAnswerUnknown(Time now)
{
    // Counts answers in windows of one second that begin with the first request after the last one
    // ran out. The second test starts a new window if the clock is behind the stored start. One
    // budget serves all unknown addresses, for pings and connection requests together.
    if (now >= m_AnswerWindowStart + 1000 || now < m_AnswerWindowStart)
    {
        m_AnswerWindowStart = now;
        m_AnswersInWindow = 0;
    }
    if (m_AnswersInWindow >= kUnknownAnswersPerSecond)
        return false;
    ++m_AnswersInWindow;
    return true;
}

// Sorts a datagram by its first byte. A break leads to the drop counter at the end, and a return
// means the datagram was dealt with or its handler has done the counting.
void Peer::ProcessDatagram(const uint8_t* data, size_t length, const SystemAddress& from, Time now)
{
    if (length == 0)
        return;
    switch (data[0])
    {
    case Wire::kConnectRequest:
        OnConnectRequest(data, length, from, now);
        return;
    case Wire::kConnectAccept:
        OnConnectAccept(data, length, from, now);
        return;
    case Wire::kConnectRefuse:
        OnConnectRefuse(data, length, from);
        return;
    case Wire::kConnectConfirm:
        OnConnectConfirm(data, length, from, now);
        return;
    case Wire::kUnconnectedPing:
    {
        uint64_t time = 0;
        bool onlyIfAccepting = false;
        if (!Wire::ReadUnconnectedPing(data, length, time, onlyIfAccepting))
            break;
        // A full server leaves such a ping unanswered, as the asker wished. It is well formed, so
        // it is not counted as dropped.
        if (onlyIfAccepting && NumberOfConnections() >= m_MaxIncoming)
            return;
        if (Find(from) == nullptr && !MayAnswerUnknown(now))
            break;
        std::vector<uint8_t> pong;
        Wire::WriteUnconnectedPong(time, m_Guid.g, pong);
        SendRaw(pong, from);
        return;
    }
    case Wire::kUnconnectedPong:
    {
        uint64_t time = 0, guid = 0;
        // Room is asked for 9 bytes: the identifier and the 8 bytes of the time.
        if (!Wire::ReadUnconnectedPong(data, length, time, guid) || !QueueHasRoom(9))
            break;
        uint8_t packet[9] = {ID_PONG};
        // Writes the time with its highest byte first. It is the asker's own time, sent back as it
        // was, so the application can take it off the present time to get the round trip.
        for (int i = 0; i < 8; ++i)
            packet[1 + i] = static_cast<uint8_t>(time >> (56 - 8 * i));
        RakNetGUID sender;
        sender.g = guid;
        Deliver(packet, sizeof(packet), from, sender);
        return;
    }
    case Wire::kDisconnectAck:
    {
        Connection* connection = Find(from);
        uint32_t nonce = 0;
        if (connection == nullptr || connection->state != State::kClosing ||
            !Wire::ReadNonceOnly(data, length, nonce) || nonce != connection->localNonce)
            break;
        Remove(from);
        return;
    }
    case Wire::kData:
    case Wire::kDisconnect:
    case Wire::kConnectedPing:
    case Wire::kConnectedPong:
    {
        // Only from the address of a connection, carrying the nonce this peer gave it.
        Connection* connection = Find(from);
        uint32_t nonce = 0;
        if (connection == nullptr || connection->state == State::kRequesting || connection->state == State::kClosing ||
            !Wire::ReadNonceOnly(data, length, nonce) || nonce != connection->localNonce)
            break;
        // The acknowledgement goes out before the entry is removed, because the remote nonce it
        // carries is stored there. A half-open connection ends without a report, since the
        // application never heard of it.
        if (data[0] == Wire::kDisconnect)
        {
            std::vector<uint8_t> ack;
            Wire::WriteNonceOnly(Wire::kDisconnectAck, connection->remoteNonce, ack);
            SendRaw(ack, from);
            if (connection->state == State::kConnected)
                Report(ID_DISCONNECTION_NOTIFICATION, from, connection->guid);
            Remove(from);
            return;
        }
        // A datagram with the right nonce shows that the other side has our accept, so it does the
        // work of a confirm that got lost. It has to come before OnData, so that the new
        // connection is reported ahead of its first message.
        if (connection->state == State::kHalfOpen)
            Promote(*connection, now);
        connection->lastReceive = now;
        if (data[0] == Wire::kData)
        {
            OnData(data, length, *connection, now);
            return;
        }
        uint64_t time = 0;
        if (!Wire::ReadTimed(data, length, nonce, time))
            break;
        // A ping is answered with its time unchanged. When a pong comes back, a time of 5000 read
        // at 5040 gives a ping of 40. A time in the future, or as old as the connection time-out,
        // leaves the last value as it is.
        if (data[0] == Wire::kConnectedPing)
        {
            std::vector<uint8_t> pong;
            Wire::WriteTimed(Wire::kConnectedPong, connection->remoteNonce, time, pong);
            SendRaw(pong, from);
        }
        else if (time <= now && now - time < kTimeoutMs)
            connection->lastPing = static_cast<int>(now - time);
        return;
    }
    default:
        break;
    }
    ++m_DroppedDatagrams;
}

// Answers a request to connect. A known address gets a repeat of the accept or a refusal; an
// unknown one is checked for password and room, and then becomes a half-open connection. The
// application hears of it only once the other side has shown, with our nonce, that it received the
// accept.
void Peer::OnConnectRequest(const uint8_t* data, size_t length, const SystemAddress& from, Time now)
{
    Wire::ConnectRequest request;
    if (!Wire::ReadConnectRequest(data, length, request) || request.guid == m_Guid.g)
    {
        ++m_DroppedDatagrams;
        return;
    }
    std::vector<uint8_t> answer;
    if (Connection* existing = Find(from))
    {
        // The request nonce tells a repeated request from a new attempt. A repeat must get the
        // nonce already stored, because a fresh one would not match what the other side confirms
        // with.
        if (existing->state != State::kRequesting && existing->incoming && existing->remoteNonce == request.nonce)
        {
            // The requester missed our accept: the same answer again.
            Wire::ConnectAccept accept{m_Guid.g, request.nonce, existing->localNonce, from.binaryAddress, from.port};
            Wire::WriteConnectAccept(accept, answer);
            SendRaw(answer, from);
        }
        else if (existing->state == State::kConnected)
        {
            Wire::WriteConnectRefuse({request.nonce, ID_ALREADY_CONNECTED}, answer);
            SendRaw(answer, from);
        }
        else
            ++m_DroppedDatagrams;
        return;
    }
    if (!MayAnswerUnknown(now))
    {
        ++m_DroppedDatagrams;
        return;
    }
    // Half-open connections count too, so several requests arriving together cannot take more
    // places than there are.
    unsigned incoming = 0;
    for (const auto& entry : m_Connections)
        if (entry.second->incoming)
            ++incoming;
    uint8_t refusal = 0;
    // The password is looked at first, so a wrong one gets the password refusal even when the
    // server is full.
    if (!SamePassword(request.password, m_IncomingPassword))
        refusal = ID_INVALID_PASSWORD;
    else if (incoming >= m_MaxIncoming || m_Connections.size() >= m_MaxConnections)
        refusal = ID_NO_FREE_INCOMING_CONNECTIONS;
    if (refusal != 0)
    {
        Wire::WriteConnectRefuse({request.nonce, refusal}, answer);
        SendRaw(answer, from);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->address = from;
    connection->guid.g = request.guid;
    connection->state = State::kHalfOpen;
    connection->incoming = true;
    connection->remoteNonce = request.nonce;
    connection->localNonce = RandomNonce();
    connection->lastReceive = now;
    // Built before the connection moves into the map, as the local pointer is empty afterwards.
    // The address and port tell the other side how it is seen from here; it returns them from
    // GetExternalID.
    Wire::ConnectAccept accept{m_Guid.g, request.nonce, connection->localNonce, from.binaryAddress, from.port};
    m_Connections[from] = std::move(connection);
    Wire::WriteConnectAccept(accept, answer);
    SendRaw(answer, from);
}

// Completes an attempt started by Connect. The accept must repeat the nonce of our request, which
// ties it to this attempt and not to an earlier one to the same address.
void Peer::OnConnectAccept(const uint8_t* data, size_t length, const SystemAddress& from, Time now)
{
    Wire::ConnectAccept accept;
    Connection* connection = Find(from);
    if (connection == nullptr || connection->incoming || !Wire::ReadConnectAccept(data, length, accept) ||
        accept.requesterNonce != connection->localNonce)
    {
        ++m_DroppedDatagrams;
        return;
    }
    std::vector<uint8_t> confirm;
    if (connection->state == State::kRequesting)
    {
        // This nonce goes into each later datagram to the other side, starting with the confirm
        // below, so it has to be stored before that is written.
        connection->remoteNonce = accept.acceptorNonce;
        connection->guid.g = accept.guid;
        connection->seenAs = SystemAddress(accept.seenAddress, accept.seenPort);
        connection->state = State::kConnected;
        connection->lastReceive = now;
        connection->lastSend = now;
        connection->nextPing = now;
        Wire::WriteNonceOnly(Wire::kConnectConfirm, connection->remoteNonce, confirm);
        SendRaw(confirm, from);
        Report(ID_CONNECTION_REQUEST_ACCEPTED, from, connection->guid);
    }
    else if (accept.acceptorNonce == connection->remoteNonce)
    {
        // A second accept means that our confirm was lost. It is sent again, but the state and the
        // report to the application are left alone.
        Wire::WriteNonceOnly(Wire::kConnectConfirm, connection->remoteNonce, confirm);
        SendRaw(confirm, from);
    }
    else
        ++m_DroppedDatagrams;
}

void Peer::OnConnectRefuse(const uint8_t* data, size_t length, const SystemAddress& from)
{
    Wire::ConnectRefuse refuse;
    Connection* connection = Find(from);
    // The reason becomes the kind of the packet the application reads. Only the three refusals are
    // let through, so the other side cannot pick some other kind for it.
    if (connection == nullptr || connection->state != State::kRequesting ||
        !Wire::ReadConnectRefuse(data, length, refuse) || refuse.requesterNonce != connection->localNonce ||
        (refuse.reason != ID_ALREADY_CONNECTED && refuse.reason != ID_NO_FREE_INCOMING_CONNECTIONS &&
         refuse.reason != ID_INVALID_PASSWORD))
    {
        ++m_DroppedDatagrams;
        return;
    }
    Report(refuse.reason, from, UNASSIGNED_RAKNET_GUID);
    Remove(from);
}

void Peer::OnConnectConfirm(const uint8_t* data, size_t length, const SystemAddress& from, Time now)
{
    uint32_t nonce = 0;
    Connection* connection = Find(from);
    if (connection == nullptr || !Wire::ReadNonceOnly(data, length, nonce) || nonce != connection->localNonce ||
        !connection->incoming)
    {
        ++m_DroppedDatagrams;
        return;
    }
    // A repeated confirm finds the connection already connected and changes nothing, so the new
    // connection is reported once.
    if (connection->state == State::kHalfOpen)
        Promote(*connection, now);
}

// Turns a half-open connection into a full one, after a confirm or the first datagram with the
// right nonce. Both callers check the half-open state first. Setting the send time to now puts off
// the first keep-alive, while the ping time makes an occasional ping due at the next timer run.
void Peer::Promote(Connection& connection, Time now)
{
    connection.state = State::kConnected;
    connection.lastReceive = now;
    connection.lastSend = now;
    connection.nextPing = now;
    Report(ID_NEW_INCOMING_CONNECTION, connection.address, connection.guid);
}

void Peer::OnData(const uint8_t* data, size_t length, Connection& connection, Time now)
{
    Wire::DataDatagram datagram;
    if (!Wire::ReadData(data, length, datagram))
    {
        ++m_DroppedDatagrams;
        return;
    }
    if (datagram.hasAck)
    {
        // Only what is in flight is looked at, so a far-off acknowledgement costs nothing.
        auto& inFlight = connection.inFlight;
        // The cumulative value is the next number the other side expects, so that number itself
        // stays in flight. The map is sorted, which lets the loop stop at the first entry not
        // covered.
        while (!inFlight.empty() && inFlight.begin()->first < datagram.ack.cumulative)
        {
            connection.queuedBytes -= inFlight.begin()->second.bytes.size();
            inFlight.erase(inFlight.begin());
        }
        for (uint32_t i = 0; i < 32 && !inFlight.empty(); ++i)
        {
            if ((datagram.ack.bitmap & (1u << i)) == 0)
                continue;
            // Reads the bits as Flush writes them: with a cumulative value of 5, bit 0 stands for
            // 6 and bit 2 for 8.
            const auto it = inFlight.find(datagram.ack.cumulative + 1 + i);
            if (it != inFlight.end())
            {
                connection.queuedBytes -= it->second.bytes.size();
                inFlight.erase(it);
            }
        }
    }
    // A copy, because the check in the loop must work even when the connection it came from no
    // longer exists.
    const SystemAddress address = connection.address;
    for (const Wire::Message& message : datagram.messages)
    {
        OnMessage(message, connection);
        // A message cannot close a connection today; the check keeps that true if one ever does.
        if (Find(address) != &connection)
            return;
    }
}

bool Peer::AcceptsMessage(const Wire::Message& message, const Connection& connection) const
{
    // Asked before a reliable message is acknowledged, so a full queue delays it until a later
    // resend and does not lose it.
    if (!QueueHasRoom(message.length))
        return false;
    if (!message.split)
        return true;
    // The first piece to arrive sizes the whole assembly by this count, so it is bounded before
    // any memory is taken for it.
    if (message.splitCount > kMaxSplitBytes / Wire::kMaxChunk + 1)
        return false;
    // Pieces of a message already begun are still taken when the limit is reached, so the ones in
    // progress can finish and free their places.
    return connection.splits.count(message.splitId) != 0 || connection.splits.size() < kMaxSplitsInFlight;
}

// Sorts out copies, notes what has to be acknowledged, puts split messages together and passes
// whole ones to DeliverInOrder. A reliable message is marked as received only once it is certain
// to be kept, because the sender drops its copy on the acknowledgement.
void Peer::OnMessage(const Wire::Message& message, Connection& connection)
{
    if (Wire::IsReliable(message.reliability))
    {
        // Numbers below the cumulative mark must be caught first, as the window test further down
        // subtracts without a sign and would take them for very distant ones.
        const uint32_t number = message.reliableNumber;
        if (number < connection.cumulative || connection.receivedAbove.count(number) != 0)
        {
            connection.ackPending = true; // a copy: the sender missed our acknowledgement
            return;
        }
        // Beyond the window, or no room to keep it: not acknowledged, so it comes again later.
        if (number - connection.cumulative >= kReceiveWindow || !AcceptsMessage(message, connection))
            return;
        // The usual case, the next number, moves the cumulative mark without touching the set.
        if (number == connection.cumulative)
            ++connection.cumulative;
        else
            connection.receivedAbove.insert(number);
        // Takes in the numbers that now follow without a gap. With 6, 7 and 9 in the set and 5
        // just arrived, the mark goes from 6 to 8 and 9 stays behind.
        while (!connection.receivedAbove.empty() && *connection.receivedAbove.begin() == connection.cumulative)
        {
            connection.receivedAbove.erase(connection.receivedAbove.begin());
            ++connection.cumulative;
        }
        connection.ackPending = true;
    }
    else if (!AcceptsMessage(message, connection))
        return;

    if (!message.split)
    {
        DeliverInOrder(message.reliability, message.channel, message.order,
                       std::vector<uint8_t>(message.data, message.data + message.length), connection);
        return;
    }
    auto found = connection.splits.find(message.splitId);
    if (found == connection.splits.end())
    {
        // Pieces may come in any order, so whichever arrives first sets up the assembly. The later
        // ones have to agree with it in count, reliability, channel and order.
        SplitAssembly assembly;
        assembly.count = message.splitCount;
        assembly.reliability = message.reliability;
        assembly.channel = message.channel;
        assembly.order = message.order;
        assembly.pieces.resize(message.splitCount);
        assembly.have.resize(message.splitCount, false);
        found = connection.splits.emplace(message.splitId, std::move(assembly)).first;
    }
    SplitAssembly& assembly = found->second;
    if (assembly.count != message.splitCount || assembly.reliability != message.reliability ||
        assembly.channel != message.channel || assembly.order != message.order)
    {
        connection.splits.erase(found); // pieces that disagree: the message cannot be trusted
        return;
    }
    // A piece is counted once, whatever arrives again, so the received total reaches the count
    // only when every index is filled.
    if (!assembly.have[message.splitIndex])
    {
        assembly.have[message.splitIndex] = true;
        assembly.pieces[message.splitIndex].assign(message.data, message.data + message.length);
        assembly.bytes += message.length;
        ++assembly.received;
    }
    if (assembly.bytes > kMaxSplitBytes)
    {
        connection.splits.erase(found);
        return;
    }
    if (assembly.received < assembly.count)
        return;
    std::vector<uint8_t> whole;
    whole.reserve(assembly.bytes);
    for (const std::vector<uint8_t>& piece : assembly.pieces)
        whole.insert(whole.end(), piece.begin(), piece.end());
    // These are copied out because erasing the entry destroys the assembly they are read from.
    const uint8_t reliability = assembly.reliability;
    const uint8_t channel = assembly.channel;
    const uint32_t order = assembly.order;
    connection.splits.erase(found);
    DeliverInOrder(reliability, channel, order, std::move(whole), connection);
}

void Peer::DeliverMessage(const std::vector<uint8_t>& bytes, const Connection& connection)
{
    const uint8_t kind = MessageKindOf(bytes);
    // A stamped message is judged by the kind behind its stamp, so a stamp cannot carry a report
    // kind past this check. The message is dropped after its acknowledgement was noted, so the
    // sender does not repeat it.
    if (IsReportIdentifier(kind))
    {
        Log("peer: message from " + connection.address.ToString() + " dropped: its kind " + std::to_string(kind) +
            " is one only this peer reports");
        return;
    }
    Deliver(bytes.data(), bytes.size(), connection.address, connection.guid);
}

// Applies the ordering rule of the reliability: plain messages go straight on, sequenced ones only
// if they are newer than the last, and ordered ones wait until all before them have come. Each
// channel keeps its own counters, so a gap in one does not hold up another.
void Peer::DeliverInOrder(uint8_t reliability, uint8_t channel, uint32_t order, std::vector<uint8_t>&& bytes,
                          Connection& connection)
{
    switch (reliability)
    {
    case UNRELIABLE:
    case RELIABLE:
        DeliverMessage(bytes, connection);
        return;
    case UNRELIABLE_SEQUENCED:
    case RELIABLE_SEQUENCED:
        // The flag lets the first message through whatever its number. After 7 has been handed
        // out, 5 and a second 7 are dropped and 9 goes through, even though 8 has not been seen.
        if (connection.anySequence[channel] && order <= connection.highestSequence[channel])
            return; // older than what was handed out: sequenced traffic never goes back
        connection.anySequence[channel] = true;
        connection.highestSequence[channel] = order;
        DeliverMessage(bytes, connection);
        return;
    default:
        break;
    }
    uint32_t& expected = connection.expectedOrder[channel];
    auto& held = connection.held[channel];
    // The first test drops what was handed out before. The second limits how far ahead a message
    // may be and still be held, and it relies on the first, since the difference has no sign.
    if (order < expected || order - expected >= kReceiveWindow)
        return;
    if (order > expected)
    {
        held.emplace(order, std::move(bytes));
        return;
    }
    DeliverMessage(bytes, connection);
    ++expected;
    // Hands out the held messages that now follow. If 3 is expected and 4, 5 and 7 are held, the
    // arrival of 3 delivers 3, 4 and 5; then 6 is expected and 7 waits.
    while (!held.empty() && held.begin()->first == expected)
    {
        DeliverMessage(held.begin()->second, connection);
        held.erase(held.begin());
        ++expected;
    }
}

// ---- Remote calls ----

namespace
{
// The call's own record: its name, the optional timestamp and the parameters' bits. A name that
// is empty or too long is refused.
bool WriteCall(BitStream& call, const char* uniqueID, const BitStream* parameters, const Time* includedTimestamp)
{
    const size_t nameLength = uniqueID != nullptr ? std::strlen(uniqueID) : 0;
    if (nameLength == 0 || nameLength > Peer::kMaxNameLength)
        return false;
    call.Write(static_cast<uint8_t>(ID_RPC));
    call.Write(static_cast<uint8_t>(nameLength));
    call.Write(uniqueID, nameLength);
    call.Write(static_cast<uint8_t>(includedTimestamp != nullptr ? 1 : 0));
    if (includedTimestamp != nullptr)
        call.Write(static_cast<uint64_t>(*includedTimestamp));
    // The length is written in bits because the last byte may be partly used. 13 bits travel in 2
    // bytes, and the receiver still learns that 13 of them count.
    const uint32_t bits = parameters != nullptr ? parameters->GetNumberOfBitsUsed() : 0;
    call.Write(bits);
    if (bits > 0)
        call.WriteBytes(parameters->GetData(), parameters->GetNumberOfBytesUsed());
    return true;
}
} // namespace

bool Peer::RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority,
               PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress, bool broadcast,
               const Time* includedTimestamp)
{
    BitStream call;
    if (!WriteCall(call, uniqueID, parameters, includedTimestamp))
        return false;
    return Send(&call, priority, reliability, orderingChannel, systemAddress, broadcast);
}

bool Peer::RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority,
               PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress, bool broadcast,
               const Time* includedTimestamp, unsigned char relayHeader, const SystemAddress& relayTarget)
{
    BitStream call;
    // The relay byte, the complemented address and the port go ahead of the call and take 7 bytes.
    // HandleRPCPacket expects ID_RPC in its first byte, so it has to be given the record from
    // behind them.
    call.Write(static_cast<uint8_t>(relayHeader));
    call.Write(static_cast<uint32_t>(~ntohl(relayTarget.binaryAddress)));
    call.Write(relayTarget.port);
    if (!WriteCall(call, uniqueID, parameters, includedTimestamp))
        return false;
    return Send(&call, priority, reliability, orderingChannel, systemAddress, broadcast);
}

// Registering a name again replaces its function. Names that are empty or too long are ignored, as
// WriteCall would refuse to send a call to them.
void Peer::RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction function)
{
    if (uniqueID == nullptr || function == nullptr)
        return;
    const size_t length = std::strlen(uniqueID);
    if (length == 0 || length > kMaxNameLength)
        return;
    m_RemoteProcedures[uniqueID] = function;
}

void Peer::UnregisterAsRemoteProcedureCall(const char* uniqueID)
{
    if (uniqueID != nullptr)
        m_RemoteProcedures.erase(uniqueID);
}

// Reads the record WriteCall makes and runs the function registered under its name before
// returning. Null means it was called. Otherwise the result is an error text held in m_RPCError,
// good until a later call fails or the peer goes.
const char* Peer::HandleRPCPacket(const char* data, int length, const SystemAddress& sender)
{
    if (data == nullptr || length <= 0)
    {
        m_RPCError = "malformed remote procedure call";
        return m_RPCError.c_str();
    }
    Wire::Reader reader(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length));
    uint8_t identifier = 0, nameLength = 0, hasTimestamp = 0;
    const uint8_t* name = nullptr;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    const uint8_t* input = nullptr;
    // The chain stops at the first field that does not fit. The bit count is held against what is
    // left before it is rounded up to bytes: 0xFFFFFFFF + 7 would wrap to 6 and ask for 0 bytes.
    const bool read = reader.U8(identifier) && identifier == ID_RPC && reader.U8(nameLength) && nameLength > 0 &&
                      reader.Bytes(name, nameLength) && reader.U8(hasTimestamp) && hasTimestamp <= 1 &&
                      (hasTimestamp == 0 || reader.U64(timestamp)) && reader.U32(bits) && bits <= reader.Left() * 8 &&
                      reader.Bytes(input, (bits + 7u) / 8u);
    if (!read)
    {
        m_RPCError = "malformed remote procedure call";
        return m_RPCError.c_str();
    }
    const std::string functionName(reinterpret_cast<const char*>(name), nameLength);
    const auto found = m_RemoteProcedures.find(functionName);
    if (found == m_RemoteProcedures.end())
    {
        m_RPCError = "unknown remote procedure '" + Printable(name, nameLength) + "'";
        return m_RPCError.c_str();
    }
    // The input points into the caller's data and the name into a local string, so a procedure
    // must copy what it wants to keep after it returns.
    RPCParameters parameters;
    parameters.input = bits > 0 ? input : nullptr;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = timestamp;
    parameters.functionName = functionName.c_str();
    parameters.recipient = this;
    found->second(&parameters);
    return nullptr;
}

// ---- Pings and addresses ----

void Peer::Ping(const SystemAddress& target)
{
    // The round trip is not known on return. It is stored when the pong is read in an update, and
    // GetLastPing gives it then.
    Connection* connection = Find(target);
    if (connection == nullptr || connection->state != State::kConnected)
        return;
    std::vector<uint8_t> datagram;
    Wire::WriteTimed(Wire::kConnectedPing, connection->remoteNonce, GetTime(), datagram);
    SendRaw(datagram, target);
    Update();
}

// Needs no connection to the host. True means only that the ping was sent; an answer arrives
// through Receive as an ID_PONG packet with the answering peer's GUID.
bool Peer::Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections, unsigned)
{
    SystemAddress address;
    if (!IsActive() || host == nullptr || !ResolveHost(host, remotePort, address))
        return false;
    std::vector<uint8_t> datagram;
    Wire::WriteUnconnectedPing(GetTime(), onlyReplyOnAcceptingConnections, datagram);
    SendRaw(datagram, address);
    Update();
    return true;
}

int Peer::GetLastPing(const SystemAddress& systemAddress) const
{
    const Connection* connection = Find(systemAddress);
    // Unknown addresses give -1. A negative value also stands for a connection whose first ping
    // has not been answered yet, as RetransmitTimeout reads it.
    return connection != nullptr ? connection->lastPing : -1;
}

SystemAddress Peer::GetInternalID(const SystemAddress&) const
{
    return m_Socket.GetBoundAddress();
}

SystemAddress Peer::GetExternalID(const SystemAddress& target) const
{
    if (target.IsUnassigned())
    {
        // Any system's report will do: the first connected one that told us how it sees us.
        for (const auto& entry : m_Connections)
            if (entry.second->state == State::kConnected && !entry.second->seenAs.IsUnassigned())
                return entry.second->seenAs;
        return UNASSIGNED_SYSTEM_ADDRESS;
    }
    const Connection* connection = Find(target);
    if (connection == nullptr || connection->state != State::kConnected)
        return UNASSIGNED_SYSTEM_ADDRESS;
    // Only OnConnectAccept fills this in, from what the other side reported. For an incoming
    // connection it is therefore still the value it was created with.
    return connection->seenAs;
}

RakNetGUID Peer::GetGuidFromSystemAddress(const SystemAddress& systemAddress) const
{
    // The unassigned address stands for this peer itself, so its own GUID is the answer.
    if (systemAddress.IsUnassigned())
        return m_Guid;
    const Connection* connection = Find(systemAddress);
    return connection != nullptr ? connection->guid : UNASSIGNED_RAKNET_GUID;
}

void Peer::AttachPlugin(PluginInterface* plugin)
{
    // A plug-in listed twice would see each packet twice, so a second attach is ignored. The peer
    // keeps only the pointer and does not own the plug-in.
    if (plugin == nullptr || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
        return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(this);
}

void Peer::DetachPlugin(PluginInterface* plugin)
{
    const auto it = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (it == m_Plugins.end())
        return;
    // Taken off the list before it is told, so the plug-in gets no further packets once OnDetach
    // runs.
    m_Plugins.erase(it);
    plugin->OnDetach(this);
}

uint32_t Peer::GetLocalNonceForTests(const SystemAddress& address) const
{
    const Connection* connection = Find(address);
    return connection != nullptr ? connection->localNonce : 0;
}
} // namespace PeerKit

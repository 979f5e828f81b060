/*
 * Carries messages for one peer in both directions. Outgoing messages are serialized into one
 * writer and passed to the channel buffer their channel id indexes; received packets are cut into
 * frames and dispatched through a handler table that the connection points to but does not own.
 * Initialize must run before a send, since it builds the channels CheckChannel looks for, and
 * SetHandlers before data arrives, or the first frame finds no handler and its packet is dropped.
 * Disconnect and Dispose are separate steps: one ends the transport link and the observers, the
 * other tears down channels and ownership marks.
 */
#include "scripting-api/networking/transport/NetworkConnection.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Application.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <algorithm>

namespace OrvaneEngine::Networking
{
namespace
{
constexpr int kPlatformWithSpecificProtocols = 25;
// Two bytes of body length, then two of message id, both low byte first. The length in the header
// does not count these four bytes.
constexpr int kFrameHeaderSize = 4;

// The fragmenting kinds get packets of FragmentSize x 128 bytes.
bool IsFragmentedQoS(int qos)
{
    // Code 4 is also in the reliable set, so its channel gets both the large packet and the
    // reliable flag; code 1 gets only the large packet.
    return qos == 1 || qos == 4;
}

// Writes the bytes from from up to but not including to, in decimal. An empty range adds nothing,
// so callers need no special case for a frame without a body.
void AppendDump(std::string& text, const uint8_t* bytes, int from, int to)
{
    for (int i = from; i < to; ++i)
    {
        text += std::to_string(bytes[i]);
        text += ' ';
    }
}

std::string Describe(const MonoException& e)
{
    return e.GetMessage();
}
} // namespace

std::string NetworkConnection::PacketStat::ToString() const
{
    return MsgType::MsgTypeToString(msgType) + ": count=" + std::to_string(count) + " bytes=" + std::to_string(bytes);
}

// The writer exists from construction, so a send before Initialize can still serialize its
// message; it then ends with false in CheckChannel.
NetworkConnection::NetworkConnection() : m_Writer(std::make_unique<NetworkWriter>()) {}

NetworkConnection::~NetworkConnection()
{
    // During destruction a virtual call runs this class's version. After an earlier explicit
    // Dispose it finds no channels and no owned set, so nothing is released twice.
    Dispose(false);
}

bool NetworkConnection::IsReliableQoS(int qos)
{
    return qos == 3 || qos == 4 || qos == 5 || qos == 7;
}

// The scan goes upward, so the lowest index wins: with matching channels at 2 and 5 the result is
// 2.
int NetworkConnection::OrderedReliableChannelOf(const ConnectionConfig& config)
{
    for (int i = 0; i < config.get_ChannelCount(); ++i)
        if (config.get_Channels()[static_cast<size_t>(i)].get_QOS() == Zarnet::kQosReliableSequenced)
            return i;
    return -1;
}

// ---- set-up -------------------------------------------------------------------------------

void NetworkConnection::Initialize(const std::string& networkAddress, int networkHostId, int networkConnectionId,
                                   const HostTopology& hostTopology)
{
    m_Writer = std::make_unique<NetworkWriter>();
    address = networkAddress;
    hostId = networkHostId;
    connectionId = networkConnectionId;
    const ConnectionConfig& config = hostTopology.get_DefaultConfig();
    const int channelCount = config.get_ChannelCount();
    const int packetSize = config.PacketSize;
    // The check comes before the channel list is touched, so a refused configuration leaves the
    // existing channels and m_HasChannels as they were, while the address and ids above are
    // already set.
    if (config.get_UsePlatformSpecificProtocols() && Application::get_platform() != kPlatformWithSpecificProtocols)
        throw System::ArgumentOutOfRangeException("Platform specific protocols are not supported on this platform");
    m_Channels.clear();
    m_Channels.reserve(static_cast<size_t>(channelCount));
    for (int i = 0; i < channelCount; ++i)
    {
        const int qos = config.get_Channels()[static_cast<size_t>(i)].get_QOS();
        // With a FragmentSize of 500 a fragmented channel gets 500 * 128 = 64000 bytes; the other
        // kinds use PacketSize as it is.
        const int size = IsFragmentedQoS(qos) ? config.FragmentSize * 128 : packetSize;
        // The position in the list is the channel id, so the order must follow the configuration.
        // The lookups by channelId rely on it.
        m_Channels.push_back(std::make_unique<ChannelBuffer>(*this, size, static_cast<uint8_t>(i), IsReliableQoS(qos)));
    }
    // Set even when the configuration has no channels, so CheckChannel then reports a wrong
    // channel id and not a missing set-up.
    m_HasChannels = true;
    m_OrderedReliableChannel = OrderedReliableChannelOf(config);
}

void NetworkConnection::Dispose(bool)
{
    if (!m_Disposed)
        for (const std::unique_ptr<ChannelBuffer>& channel : m_Channels)
            channel->Dispose();
    m_Channels.clear();
    m_HasChannels = false;
    if (m_ClientOwnedObjects.has_value())
    {
        // Owned objects are kept as net ids and looked up again here, so one the server no longer
        // finds is skipped and no stale pointer is followed.
        for (NetworkInstanceId netId : *m_ClientOwnedObjects)
            if (NetworkIdentity* identity = NetworkServer::FindLocalObject(netId))
                identity->ClearClientOwner();
    }
    m_ClientOwnedObjects.reset();
    m_Disposed = true;
}

void NetworkConnection::Disconnect()
{
    address.clear();
    isReady = false;
    ClientScene::HandleClientDisconnect(this);
    // With the initial host id of -1 there is no transport link to close. The address, the ready
    // flag and the client scene have been dealt with by then.
    if (hostId == -1)
        return;
    uint8_t error = 0;
    GetTransportCalls().Disconnect(hostId, connectionId, error);
    RemoveObservers();
}

void NetworkConnection::SetHandlers(NetworkMessageHandlers* handlers)
{
    // Both pointers change together: the first is used to edit the table, the second to search its
    // map. The table must outlive the connection, or null must be set first, as the destructor of
    // NetworkServerSimple does. With null, registrations are ignored and lookups find nothing.
    m_MessageHandlers = handlers;
    m_MessageHandlersDict = handlers != nullptr ? &handlers->GetHandlers() : nullptr;
}

// ---- handlers -----------------------------------------------------------------------------

void NetworkConnection::RegisterHandler(int16_t msgType, const NetworkMessageDelegate& handler)
{
    if (m_MessageHandlers != nullptr)
        m_MessageHandlers->RegisterHandler(msgType, handler);
}

void NetworkConnection::UnregisterHandler(int16_t msgType)
{
    if (m_MessageHandlers != nullptr)
        m_MessageHandlers->UnregisterHandler(msgType);
}

bool NetworkConnection::CheckHandler(int16_t msgType) const
{
    return m_MessageHandlersDict != nullptr && m_MessageHandlersDict->count(msgType) != 0;
}

// Calls a handler directly, without a frame. The reader may be null, as InvokeHandlerNoData passes
// it, so handlers for such ids must not read from it.
bool NetworkConnection::InvokeHandler(int16_t msgType, NetworkReader* reader, int channelId)
{
    if (m_MessageHandlersDict == nullptr)
        return false;
    const auto found = m_MessageHandlersDict->find(msgType);
    if (found == m_MessageHandlersDict->end())
        return false;
    // This is a different object from the m_NetMsg of HandleReader, so a handler busy with a
    // received frame can cause this call without its own message being changed. The next call
    // overwrites it, so handlers must not keep the reference.
    m_MessageInfo.msgType = msgType;
    m_MessageInfo.conn = this;
    m_MessageInfo.reader = reader;
    m_MessageInfo.channelId = channelId;
    // A copy: the handler may change the table.
    const NetworkMessageDelegate handler = found->second;
    if (!handler)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Connection has an empty handler for id %d", msgType));
        return false;
    }
    // An exception from the handler passes on to the caller here; only HandleReader catches and
    // logs it.
    handler(m_MessageInfo);
    return true;
}

// Passes the caller's own message on, with its reader and channel as they stand. The result tells
// whether the table has an entry for the id.
bool NetworkConnection::InvokeHandler(NetworkMessage& netMsg)
{
    if (m_MessageHandlersDict == nullptr)
        return false;
    const auto found = m_MessageHandlersDict->find(netMsg.msgType);
    if (found == m_MessageHandlersDict->end())
        return false;
    const NetworkMessageDelegate handler = found->second;
    if (handler)
        handler(netMsg);
    return true;
}

// ---- sending ------------------------------------------------------------------------------

bool NetworkConnection::Send(int16_t msgType, const MessageBase& message)
{
    return SendByChannel(msgType, message, Channels::DefaultReliable);
}

bool NetworkConnection::SendUnreliable(int16_t msgType, const MessageBase& message)
{
    return SendByChannel(msgType, message, Channels::DefaultUnreliable);
}

bool NetworkConnection::SendByChannel(int16_t msgType, const MessageBase& message, int channelId)
{
    // The one writer serves each typed send of this connection, so start, body and finish must run
    // without another send between them. A Serialize that sent on the same connection would write
    // into the unfinished message.
    m_Writer->StartMessage(msgType);
    message.Serialize(*m_Writer);
    m_Writer->FinishMessage();
    return SendWriter(*m_Writer, channelId);
}

bool NetworkConnection::SendBytes(const uint8_t* bytes, int numBytes, int channelId)
{
    // Logged before the channel check, so a message refused for its channel still shows in the
    // log. LogSend reads a frame header from the bytes, so they are expected to be framed already.
    if (logNetworkMessages)
        LogSend(bytes, numBytes);
    if (!CheckChannel(channelId))
        return false;
    return m_Channels[static_cast<size_t>(channelId)]->SendBytes(bytes, numBytes);
}

bool NetworkConnection::SendWriter(const NetworkWriter& writer, int channelId)
{
    if (logNetworkMessages)
    {
        const ByteArraySegment segment = writer.AsArraySegment();
        LogSend(segment.array->data(), static_cast<int>(segment.count));
    }
    if (!CheckChannel(channelId))
        return false;
    return m_Channels[static_cast<size_t>(channelId)]->SendWriter(writer);
}

void NetworkConnection::LogSend(const uint8_t* bytes, int numBytes) const
{
    // Fewer than four bytes cannot hold a header, so the reads of bytes 0 to 3 below would run
    // past the end.
    if (bytes == nullptr || numBytes < kFrameHeaderSize)
        return;
    // Low byte first: the bytes 44 and 1 give 44 + 256 = 300.
    const int length = bytes[0] | (bytes[1] << 8);
    const int msgType = bytes[2] | (bytes[3] << 8);
    std::string text = Format("Connection %d sends length %d id %d: ", connectionId, length, msgType);
    // The first frame only, from its body, and never past the bytes given.
    const int end = std::min({length + kFrameHeaderSize, kMaxDumpBytes, numBytes});
    // For a body of 10 bytes in a buffer of 40, end is min(14, 152, 40) = 14, so bytes 4 to 13 are
    // shown. The limit counts the header here, which leaves at most 148 body bytes.
    AppendDump(text, bytes, kFrameHeaderSize, end);
    Debug::Log(text);
}

// Tells a connection without set-up, a warning, from a wrong channel id, an error. After Dispose
// the first case applies, because the flag is cleared there.
bool NetworkConnection::CheckChannel(int channelId) const
{
    if (!m_HasChannels)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Connection has no channels; nothing sent on channel %d", channelId));
        return false;
    }
    // With two channels, ids 0 and 1 pass and 2 is refused.
    if (channelId < 0 || channelId >= static_cast<int>(m_Channels.size()))
    {
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("Connection has no channel %d (it has %d)", channelId, static_cast<int>(m_Channels.size())));
        return false;
    }
    return true;
}

void NetworkConnection::FlushChannels()
{
    for (const std::unique_ptr<ChannelBuffer>& channel : m_Channels)
        channel->CheckInternalBuffer();
}

// Reaches only the channels that exist now. Initialize builds new ones, so a delay set before it
// does not carry over.
void NetworkConnection::SetMaxDelay(float seconds)
{
    for (const std::unique_ptr<ChannelBuffer>& channel : m_Channels)
        channel->set_maxDelay(seconds);
}

bool NetworkConnection::SetChannelOption(int channelId, ChannelOption option, int value)
{
    if (channelId < 0 || channelId >= static_cast<int>(m_Channels.size()))
        return false;
    return m_Channels[static_cast<size_t>(channelId)]->SetOption(option, value);
}

// The pointer is borrowed: Initialize and Dispose both destroy the buffers, so it must not be kept
// across them.
ChannelBuffer* NetworkConnection::GetChannel(int channelId) const
{
    if (channelId < 0 || channelId >= static_cast<int>(m_Channels.size()))
        return nullptr;
    return m_Channels[static_cast<size_t>(channelId)].get();
}

// The point where this class hands bytes to the transport, under its own host and connection ids.
// A derived class can override it to send them another way.
bool NetworkConnection::TransportSend(const uint8_t* bytes, int numBytes, int channelId, uint8_t& error)
{
    return GetTransportCalls().Send(hostId, connectionId, channelId, bytes, numBytes, error);
}

// ---- receiving ----------------------------------------------------------------------------

void NetworkConnection::TransportRecieve(const ByteArray& bytes, int numBytes, int channelId)
{
    // This entry is virtual and HandleBytes is not, so a derived class that wants whole packets
    // has to override here.
    HandleBytes(bytes, numBytes, channelId);
}

void NetworkConnection::HandleBytes(const ByteArray& buffer, int receivedSize, int channelId)
{
    if (buffer == nullptr)
        return;
    // The reader covers the whole buffer, which may be far larger than the packet; receivedSize is
    // what marks the packet's end.
    NetworkReader reader(buffer);
    HandleReader(reader, receivedSize, channelId);
}

// Handles the frames one after another. A cut header, a body that is too long or an id without a
// handler ends the whole packet, while a MonoException from a handler costs only its own frame.
void NetworkConnection::HandleReader(NetworkReader& reader, int receivedSize, int channelId)
{
    // A handler may drop the last owner of this connection (a disconnect from inside it).
    const std::shared_ptr<NetworkConnection> keepAlive = weak_from_this().lock();
    // A negative size must stop here: the cast to unsigned below would turn -1 into 4294967295,
    // and the whole buffer would count as received.
    if (receivedSize <= 0)
        return;
    // Never past the buffer, whatever size the caller reports.
    const uint64_t bufferEnd = static_cast<uint64_t>(reader.get_Position()) + reader.Remaining();
    // The end is a position from the start of the buffer, not from the reader's current place,
    // which fits the fresh reader HandleBytes makes. The sum above is taken in 64 bits so that it
    // cannot wrap.
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint32_t>(receivedSize), bufferEnd));
    // A packet of 13 bytes with bodies of 2 and 3 bytes moves the position from 0 to 6 to 13, and
    // the loop ends.
    while (reader.get_Position() < end)
    {
        const uint32_t left = end - reader.get_Position();
        if (left < kFrameHeaderSize)
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format("Connection %d: frame header cut short, %u bytes left", connectionId, left));
            return;
        }
        const uint16_t length = reader.ReadUInt16();
        const int16_t msgType = reader.ReadInt16();
        // left was taken before the header was read, so the header comes off again: with 10 bytes
        // left a body of up to 6 passes. The subtraction cannot wrap, since left is at least 4
        // here.
        if (length > left - kFrameHeaderSize)
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format(
                    "Connection %d: frame id %d of length %u runs past the %u bytes left; rest of the packet dropped",
                    connectionId, msgType, length, left - kFrameHeaderSize));
            return;
        }
        // The body's own array, reused while no handler kept the last one: it runs per frame.
        if (m_PayloadArray == nullptr || m_PayloadArray.use_count() != 1)
            m_PayloadArray = MakeByteArray(0);
        // Takes the whole body from the packet before dispatch, so the next header is in place
        // however much or little the handler reads.
        const std::span<const uint8_t> source = reader.ReadSpan(length);
        m_PayloadArray->assign(source.begin(), source.end());
        const ByteArray& body = m_PayloadArray;
        NetworkReader payload(body);
        if (logNetworkMessages)
        {
            std::string text = Format("Connection %d received length %d id %d: ", connectionId, length, msgType);
            AppendDump(text, body->data(), 0, std::min<int>(length, kMaxDumpBytes));
            Debug::Log(text);
        }
        // A copy of the call (not of the name): the handler may change the table.
        NetworkMessageDelegate::Base handler;
        // Without a table the handler stays empty and takes the same path as an unknown id.
        if (m_MessageHandlersDict != nullptr)
        {
            const auto found = m_MessageHandlersDict->find(msgType);
            if (found != m_MessageHandlersDict->end())
                handler = found->second;
        }
        if (!handler)
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format("Connection: no handler for id %d on connection %d; rest of the packet dropped",
                                       msgType, connectionId));
            return;
        }
        // One message object is refilled for each frame, and its reader is a local of this loop
        // pass. A handler that needs the data later must copy it out.
        m_NetMsg.msgType = msgType;
        m_NetMsg.reader = &payload;
        m_NetMsg.conn = this;
        m_NetMsg.channelId = channelId;
        try
        {
            handler(m_NetMsg);
            // Reached only when the handler returned normally; a frame whose handler raised does
            // not renew the time.
            lastMessageTime = NetworkScriptTime();
        }
        catch (const MonoException& e)
        {
            // Each body has its own reader, so the frames after it are intact.
            Debug::LogError(Format("Message handler for id %d on connection %d raised: %s", msgType, connectionId,
                                   Describe(e).c_str()));
        }
        // The payload reader ends with this pass, so the pointer to it is cleared after a normal
        // return and after a caught exception alike.
        m_NetMsg.reader = nullptr;
    }
}

// ---- players, visibility, ownership -------------------------------------------------------

void NetworkConnection::SetPlayerController(const PlayerController& player)
{
    if (player.playerControllerId < 0)
        return;
    // The controller id is used as the index. Setting id 3 in an empty list adds four default
    // entries and then fills the last one; 0 to 2 stay default.
    while (static_cast<int>(m_PlayerControllers.size()) <= player.playerControllerId)
        m_PlayerControllers.emplace_back();
    m_PlayerControllers[static_cast<size_t>(player.playerControllerId)] = player;
}

void NetworkConnection::RemovePlayerController(int16_t playerControllerId)
{
    for (int i = static_cast<int>(m_PlayerControllers.size()) - 1; i >= 0; --i)
        if (i == playerControllerId &&
            m_PlayerControllers[static_cast<size_t>(i)].playerControllerId == playerControllerId)
        {
            // Reset and not erased: erasing would move later players down, and their index would
            // no longer equal their id.
            m_PlayerControllers[static_cast<size_t>(i)] = PlayerController();
            return;
        }
    if (LogFilter::get_logError())
        Debug::LogError(Format("Connection has no player with controller id %d", playerControllerId));
}

bool NetworkConnection::GetPlayerController(int16_t playerControllerId, PlayerController& playerController) const
{
    // Cleared first, so a caller that gets false does not see a player from an earlier call.
    playerController = PlayerController();
    for (const PlayerController& player : m_PlayerControllers)
        if (player.IsValid() && player.playerControllerId == playerControllerId)
        {
            playerController = player;
            return true;
        }
    return false;
}

void NetworkConnection::AddToVisList(NetworkIdentity& identity)
{
    m_VisList.insert(&identity);
    NetworkServer::ShowForConnection(identity, *this);
}

void NetworkConnection::RemoveFromVisList(NetworkIdentity& identity, bool isDestroyed)
{
    m_VisList.erase(&identity);
    // The entry goes in either case; only the hide step is left out for a destroyed object.
    if (!isDestroyed)
        NetworkServer::HideForConnection(identity, *this);
}

void NetworkConnection::RemoveObservers()
{
    // A copy: an identity's removal may reach back into this list.
    const std::vector<NetworkIdentity*> visible(m_VisList.begin(), m_VisList.end());
    for (NetworkIdentity* identity : visible)
        identity->RemoveObserverInternal(*this);
    // Clears whatever the removals left, so the list ends empty whether or not they took out their
    // own entries.
    m_VisList.clear();
}

void NetworkConnection::AddOwnedObject(NetworkIdentity& identity)
{
    // The set is made on first use, so before that, and after Dispose, there is none.
    // RemoveOwnedObject therefore checks for it first.
    if (!m_ClientOwnedObjects.has_value())
        m_ClientOwnedObjects.emplace();
    // Stores the net id of this moment; RemoveOwnedObject finds the entry only while the identity
    // still has that id.
    m_ClientOwnedObjects->insert(identity.netId);
}

void NetworkConnection::RemoveOwnedObject(NetworkIdentity& identity)
{
    if (m_ClientOwnedObjects.has_value())
        m_ClientOwnedObjects->erase(identity.netId);
}

// ---- statistics ---------------------------------------------------------------------------

void NetworkConnection::GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond)
{
    // The results are sums over the channels, so they start from zero, and a connection without
    // channels reports zeros.
    numMsgs = numBufferedMsgs = numBytes = lastBufferedPerSecond = 0;
    for (const std::unique_ptr<ChannelBuffer>& channel : m_Channels)
    {
        numMsgs += channel->numMsgsOut;
        numBufferedMsgs += channel->numBufferedMsgsOut;
        numBytes += channel->numBytesOut;
        lastBufferedPerSecond += channel->lastBufferedPerSecond;
    }
}

void NetworkConnection::GetStatsIn(int& numMsgs, int& numBytes)
{
    numMsgs = numBytes = 0;
    for (const std::unique_ptr<ChannelBuffer>& channel : m_Channels)
    {
        numMsgs += channel->numMsgsIn;
        numBytes += channel->numBytesIn;
    }
}

std::string NetworkConnection::ToString() const
{
    return Format("host %d connection %d ready %s channels %d", hostId, connectionId, isReady ? "True" : "False",
                  static_cast<int>(m_Channels.size()));
}
} // namespace OrvaneEngine::Networking

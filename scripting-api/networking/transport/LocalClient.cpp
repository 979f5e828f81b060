/*
 * Joins a client to the server of its own process and carries the server's messages to it through
 * a queue. Each post copies framed bytes into a pooled record; Update takes the whole queue, cuts
 * every record into frames and calls the handler registered for each id. A flag marks a running
 * delivery, so that posts made by handlers go to a second list. Connecting and leaving also keep
 * track of the server's ends that point back here, since those hold a plain pointer to this
 * client.
 */
#include "scripting-api/networking/transport/LocalClient.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace OrvaneEngine::Networking
{
namespace
{
// Two bytes of body length, then two of message id, both low byte first. The length leaves the
// header out: a 3-byte body makes a 7-byte frame.
constexpr uint32_t kLocalFrameHeader = 4;
} // namespace

// m_Body is declared before m_Reader, so the array exists when the reader is built on it.
LocalClient::LocalClient() : m_Body(MakeByteArray(0)), m_Reader(m_Body) {}

LocalClient::~LocalClient()
{
    LeaveServer();
}

// Compares the client's address, because the server may by now hold an end made for another
// client.
bool LocalClient::OwnsServerEnd(const NetworkServer& server) const
{
    const ZLocalConnectionToClient* local = server.get_localConnection();
    return local != nullptr && local->get_localClient() == this;
}

// Unlike Disconnect, this posts nothing and leaves the connect state alone. On a repeated call
// m_Connected is already false, so the server's end is not removed again.
void LocalClient::LeaveServer()
{
    // The server's end must not post to a client that is gone. Only this client's own end is
    // removed: a later host client may hold the server by now.
    if (m_Connected)
        if (NetworkServer* server = NetworkServer::TryGetInstance(); server != nullptr && OwnsServerEnd(*server))
            if (const std::shared_ptr<NetworkConnection>& connection = get_connection())
                server->RemoveLocalClient(*connection);
    m_Connected = false;
    // Also the ends the server has let go: an object's observer list may still hold one.
    for (const std::weak_ptr<ZLocalConnectionToClient>& end : m_ServerEnds)
        if (const std::shared_ptr<ZLocalConnectionToClient> local = end.lock();
            local && local->get_localClient() == this)
            local->DetachLocalClient();
}

bool LocalClient::InternalConnectLocalServer(bool generateConnectMsg)
{
    // Done once per client; a later connect goes on with the records already pooled.
    if (!m_PoolMade)
    {
        m_MessagePool.resize(kInitialPoolSize);
        m_PoolMade = true;
    }
    m_LocalServer = &NetworkServer::get_instance();
    const auto connection = std::make_shared<ZLocalConnectionToServer>(m_LocalServer);
    SetHandlers(*connection);
    // This must come before the lookup of the server's end below, which expects to find the end
    // belonging to this client.
    connection->connectionId = m_LocalServer->AddLocalClient(this);
    // Ends already freed need no detaching: a client connected again and again keeps only live ones.
    std::erase_if(m_ServerEnds, [](const std::weak_ptr<ZLocalConnectionToClient>& end) { return end.expired(); });
    // Only a weak reference is kept, so this list never prolongs the life of an end. The test on
    // the client keeps out an end that belongs to another one.
    if (ZLocalConnectionToClient* local = m_LocalServer->get_localConnection();
        local && local->get_localClient() == this)
        m_ServerEnds.push_back(std::static_pointer_cast<ZLocalConnectionToClient>(local->shared_from_this()));
    SetLocalConnection(connection, Connected);
    SetActive(true);
    RegisterSystemHandlers(true);
    // Only queued here: the handler runs at an Update, when the connection, the connect state and
    // the system handlers are all in place.
    if (generateConnectMsg)
        PostInternalMessage(MsgType::Connect);
    m_Connected = true;
    return true;
}

void LocalClient::Disconnect()
{
    // A copy rather than a reference: it keeps the connection alive through the calls below, up to
    // its use in RemoveLocalClient.
    const std::shared_ptr<NetworkConnection> connection = get_connection();
    ClientScene::HandleClientDisconnect(connection.get());
    if (m_Connected)
    {
        // The notice waits for a later Update, and Deliver drops it if the client has no
        // connection by then.
        PostInternalMessage(MsgType::Disconnect);
        m_Connected = false;
    }
    SetConnectState(Disconnected);
    // Only this client's own end: a later host client may hold the server by now.
    if (connection != nullptr)
        if (NetworkServer* server = NetworkServer::TryGetInstance(); server != nullptr && OwnsServerEnd(*server))
            server->RemoveLocalClient(*connection);
}

void LocalClient::Update()
{
    ProcessInternalMessages();
}

void LocalClient::AddLocalPlayer(const PlayerController& localPlayer)
{
    const std::shared_ptr<NetworkConnection> connection = get_connection();
    if (LogFilter::get_logDev())
        Debug::Log(Format("Local player %s on connection %d",
                          localPlayer.gameObject ? localPlayer.gameObject.get_name().c_str() : "null",
                          connection != nullptr ? connection->connectionId : -1));
    if (connection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("AddLocalPlayer: the local client has no connection");
        return;
    }
    connection->isReady = true;
    connection->SetPlayerController(localPlayer);
    // A player without a game object or an identity leaves this null. The two identity steps are
    // then skipped, but InternalAddPlayer is still called with the controller id.
    NetworkIdentity* identity = localPlayer.gameObject ? NetworkIdentity::FindOn(localPlayer.gameObject) : nullptr;
    if (identity != nullptr)
    {
        ClientScene::SetLocalObject(identity->get_netId(), localPlayer.gameObject);
        identity->SetConnectionToServer(connection);
    }
    ClientScene::InternalAddPlayer(identity, localPlayer.playerControllerId);
}

// ---- posting ----------------------------------------------------------------------------------

void LocalClient::PostInternalMessage(const uint8_t* bytes, int count, int channelId)
{
    InternalMsg record;
    // A pooled record brings its buffer's old capacity, so a steady flow of messages needs few
    // allocations. With the pool empty, the fresh record is used and joins the pool after
    // delivery, which can therefore outgrow its first size.
    if (!m_MessagePool.empty())
    {
        record = std::move(m_MessagePool.back());
        m_MessagePool.pop_back();
    }
    // The bytes are copied, so the caller may reuse its own array at once. A negative count is
    // taken as 0 and queues an empty record, which Deliver passes over.
    record.buffer.assign(bytes, bytes + std::max(count, 0));
    record.channelId = channelId;
    (m_Delivering ? m_DeferredMessages : m_IncomingMessages).push_back(std::move(record));
}

// Deliver reads such a frame as length 0, so the handler is called with an empty body.
void LocalClient::PostInternalMessage(int16_t msgType)
{
    m_PostWriter.StartMessage(msgType);
    m_PostWriter.FinishMessage();
    const ByteArraySegment segment = m_PostWriter.AsArraySegment();
    PostInternalMessage(segment.array->data() + segment.offset, static_cast<int>(segment.count), 0);
}

// No handler runs inside this call: the message is serialised and queued for Update.
void LocalClient::InvokeHandlerOnClient(int16_t msgType, const MessageBase& msg, int channelId)
{
    m_PostWriter.StartMessage(msgType);
    msg.Serialize(m_PostWriter);
    m_PostWriter.FinishMessage();
    if (m_PostWriter.IsUnsendable())
        return; // refused with its error line; a receiver would misread it
    // The segment points into m_PostWriter's array, which the next message reuses; that works
    // because posting copies the bytes.
    const ByteArraySegment segment = m_PostWriter.AsArraySegment();
    InvokeBytesOnClient(segment.array->data() + segment.offset, static_cast<int>(segment.count), channelId);
}

void LocalClient::InvokeBytesOnClient(const uint8_t* bytes, int count, int channelId)
{
    PostInternalMessage(bytes, count, channelId);
}

// ---- delivery ---------------------------------------------------------------------------------

void LocalClient::ProcessInternalMessages()
{
    if (m_IncomingMessages.empty())
        return;
    // The loop walks a local list, so handlers that post cannot invalidate its iteration.
    std::vector<InternalMsg> delivering = std::move(m_IncomingMessages);
    m_IncomingMessages.clear();
    m_Delivering = true;
    // The frame's script time: the same for every message of this update.
    const float now = NetworkScriptTime();
    // Lives across the whole loop, so one share of the connection serves all records while it
    // stays the same.
    std::shared_ptr<NetworkConnection> held;
    for (InternalMsg& record : delivering)
    {
        Deliver(record, held, now);
        // Returned only after Deliver is done with the buffer.
        m_MessagePool.push_back(std::move(record));
    }
    m_Delivering = false;
    // The records' list is kept for its capacity; posts made meanwhile go next time.
    delivering.clear();
    // If three records were delivered and their handlers posted two, the queue now holds just
    // those two, in posting order.
    m_IncomingMessages = std::move(delivering);
    for (InternalMsg& record : m_DeferredMessages)
        m_IncomingMessages.push_back(std::move(record));
    m_DeferredMessages.clear();
}

void LocalClient::Deliver(const InternalMsg& record, std::shared_ptr<NetworkConnection>& held, float now)
{
    // A handler may end the client's connection (a disconnect from inside it).
    if (held != get_connection())
        held = get_connection();
    // Fixed for the whole record: if a handler ends the connection, the remaining frames of this
    // record still go to it, and the next record looks at the client's connection afresh.
    NetworkConnection* const connection = held.get();
    if (connection == nullptr)
        return;
    NetworkHandlerMap& handlers = get_handlers();
    const uint8_t* bytes = record.buffer.data();
    const uint32_t size = static_cast<uint32_t>(record.buffer.size());
    uint32_t at = 0;
    // Example: the bytes 02 00 20 00 AA BB 00 00 21 00 hold id 32 with a 2-byte body, which moves
    // at to 6, then id 33 with no body, which moves it to 10 and ends the loop.
    while (at < size)
    {
        const uint32_t left = size - at;
        if (left < kLocalFrameHeader)
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format("Local client: frame header cut short, %u bytes left", left));
            return;
        }
        const uint32_t length = bytes[at] | (static_cast<uint32_t>(bytes[at + 1]) << 8);
        const int16_t msgType = static_cast<int16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
        // At least 4 bytes are left here, so the subtraction cannot wrap. With 10 left, a body of
        // up to 6 fits. A longer one ends this record, since the start of the next frame is
        // unknown; frames already handled stand, and later records are still delivered.
        if (length > left - kLocalFrameHeader)
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format("Local client: frame id %d of length %u runs past the %u bytes left", msgType,
                                       length, left - kLocalFrameHeader));
            return;
        }
        at += kLocalFrameHeader;
        // The body's own array, reused (with its reader) while no handler kept the last one.
        if (m_Body.use_count() > 2)
        {
            // Two shares are normal, this member's and the reader's. A third means a handler kept
            // the array, and writing the next body into it would change the bytes under that
            // holder.
            m_Body = MakeByteArray(0);
            m_Reader.Replace(m_Body);
        }
        m_Body->assign(bytes + at, bytes + at + length);
        at += length;
        // The last handler may have stopped anywhere in its body, so reading restarts at the first
        // byte.
        m_Reader.SeekZero();
        m_InternalMessage.msgType = msgType;
        m_InternalMessage.channelId = record.channelId;
        // A plain pointer; held keeps its target alive during the call.
        m_InternalMessage.conn = connection;
        m_InternalMessage.reader = &m_Reader;
        // An id without a handler is skipped. A copy of the call, not of its name: the handler
        // may change the table.
        const auto found = handlers.find(msgType);
        // The position is already past the body, so the loop goes on at the next frame.
        // lastMessageTime stays as it was.
        if (found == handlers.end())
            continue;
        const NetworkMessageDelegate::Base call = found->second;
        // A MonoException ends only its own frame: it is logged, the time below is still set, and
        // the following frames run.
        try
        {
            if (call)
                call(m_InternalMessage);
        }
        catch (const MonoException& e)
        {
            Debug::LogError(Format("Local client: the handler for id %d raised: %s", msgType, e.GetMessage().c_str()));
        }
        connection->lastMessageTime = now;
    }
}
} // namespace OrvaneEngine::Networking

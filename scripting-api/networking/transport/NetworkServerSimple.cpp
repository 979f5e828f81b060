/*
 * Runs a listening host: each Update takes events from the transport, routes them to the
 * connection stored under the event's id, and then flushes the connections. A Listen call or
 * ListenRelay must come first, as Update returns at once while the host id is -1. Connections sit
 * in a list indexed by connection id, with null in unused slots, and use the server's handler
 * table. Packets arrive in one buffer that later events reuse, so a handler must finish with the
 * data before it returns.
 */
#include "scripting-api/networking/transport/NetworkServerSimple.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/transport/TransportCalls.h"
#include "scripting-api/networking/transport/TransportErrors.h"

#include <algorithm>

namespace OrvaneEngine::Networking
{
// HandleConnect calls the factory for each accepted peer; this default makes plain connections.
NetworkServerSimple::NetworkServerSimple() : m_ConnectionFactory([] { return std::make_shared<NetworkConnection>(); })
{
}

NetworkServerSimple::~NetworkServerSimple()
{
    // A connection someone still holds must not reach the table that goes with the server.
    for (const std::shared_ptr<NetworkConnection>& connection : m_Connections)
        if (connection != nullptr)
            connection->SetHandlers(nullptr);
}

void NetworkServerSimple::Initialize()
{
    // The listen methods each come through here, so a repeated call must not replace the buffer
    // and the reader already in use.
    if (m_Initialized)
        return;
    m_Initialized = true;
    GetTransportCalls().Init();
    m_MessageBuffer = MakeByteArray(kMessageBufferSize);
    m_MessageReader = std::make_unique<NetworkReader>(m_MessageBuffer);
    // A topology set earlier is kept. The default has a reliable channel at index 0, an unreliable
    // one at index 1, and room for 8 connections.
    if (!m_HostTopology.has_value())
    {
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        config.AddChannel(Zarnet::kQosUnreliable);
        m_HostTopology.emplace(&config, 8);
    }
    if (LogFilter::get_logDebug())
        Debug::Log("Simple server initialised");
}

bool NetworkServerSimple::Configure(const ConnectionConfig& config, int maxConnections)
{
    // Only stored here: a host already open was created with the earlier topology, while
    // HandleConnect would use this one for later connections. Configure before listening to keep
    // both sides alike.
    m_HostTopology.emplace(&config, maxConnections);
    return true;
}

bool NetworkServerSimple::Configure(const HostTopology& topology)
{
    m_HostTopology = topology;
    return true;
}

bool NetworkServerSimple::FinishListen(int hostId, const std::string& where)
{
    // Stored before the test, so a failed listen leaves -1 behind and Update stays idle.
    m_ServerHostId = hostId;
    if (m_ServerHostId == -1)
        return false;
    if (LogFilter::get_logDebug())
        Debug::Log("Simple server listening on " + where);
    return true;
}

bool NetworkServerSimple::Listen(const std::string& ipAddress, int serverListenPort)
{
    // Must come first: it makes sure m_HostTopology has a value, which is dereferenced below
    // without a check.
    Initialize();
    m_ListenPort = serverListenPort;
    const int hostId = m_UseWebSockets
                           ? GetTransportCalls().AddWebsocketHost(*m_HostTopology, serverListenPort, ipAddress.c_str())
                           : GetTransportCalls().AddHost(*m_HostTopology, serverListenPort, ipAddress.c_str());
    return FinishListen(hostId, ipAddress + ":" + std::to_string(serverListenPort));
}

bool NetworkServerSimple::Listen(int serverListenPort)
{
    if (!m_HostTopology.has_value())
    {
        // The default topology is made by Initialize.
        Initialize();
    }
    // A copy, because the overload called next assigns its argument to this same member.
    const HostTopology topology = *m_HostTopology;
    return Listen(serverListenPort, topology);
}

bool NetworkServerSimple::Listen(int serverListenPort, const HostTopology& topology)
{
    // Set before Initialize, which then finds a topology and does not make its default one.
    m_HostTopology = topology;
    Initialize();
    m_ListenPort = serverListenPort;
    const int hostId = m_UseWebSockets
                           ? GetTransportCalls().AddWebsocketHost(*m_HostTopology, serverListenPort, nullptr)
                           : GetTransportCalls().AddHost(*m_HostTopology, serverListenPort, nullptr);
    return FinishListen(hostId, std::to_string(serverListenPort));
}

void NetworkServerSimple::ListenRelay(const std::string& relayIp, int relayPort, Types::NetworkID netGuid,
                                      Types::SourceID sourceId, Types::NodeID nodeId)
{
    Initialize();
    // This method takes no port of its own, so the host is opened on m_ListenPort as it stands.
    m_ServerHostId = GetTransportCalls().AddHost(*m_HostTopology, m_ListenPort, nullptr);
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Simple server host %d for the relay", m_ServerHostId));
    Update();
    uint8_t error = 0;
    GetTransportCalls().ConnectAsNetworkHost(m_ServerHostId, relayIp, relayPort, netGuid, sourceId, nodeId, error);
    // Any value other than -1 turns on the relay polling at the start of Update.
    m_RelaySlotId = 0;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Simple server relay slot %d", m_RelaySlotId));
}

void NetworkServerSimple::Stop()
{
    if (LogFilter::get_logDebug())
        Debug::Log("Simple server stopping");
    GetTransportCalls().RemoveHost(m_ServerHostId);
    // Only the host is removed; the connections stay in their list, and ending them is the work of
    // DisconnectAllConnections. The -1 also ends the event loop when a handler calls Stop from
    // inside Update.
    m_ServerHostId = -1;
}

// ---- the frame ----------------------------------------------------------------------------

void NetworkServerSimple::Update()
{
    if (m_ServerHostId == -1)
        return;
    TransportCalls& transport = GetTransportCalls();
    if (m_RelaySlotId != -1)
    {
        uint8_t relayError = 0;
        const int relayEvent = transport.ReceiveRelayEventFromHost(m_ServerHostId, relayError);
        if (LogFilter::get_logDebug() && relayEvent != 3)
            Debug::Log(Format("Simple server relay event %d", relayEvent));
        if (LogFilter::get_logDebug() && relayEvent == 1)
            Debug::Log("Simple server registered with the relay");
        if (LogFilter::get_logDebug() && relayEvent == 2)
            Debug::Log("Simple server registration with the relay ended");
    }
    // Bounded work per frame: a flood of events waits for the next one.
    const int maxConnections = m_HostTopology.has_value() ? m_HostTopology->get_MaxDefaultConnections() : 0;
    // The added one keeps the budget above zero for a topology with no connections. With 8
    // connections it is nine times kMaxEventsPerConnection.
    const int maxEvents = kMaxEventsPerConnection * (maxConnections + 1);
    for (int taken = 0; taken < maxEvents && m_ServerHostId != -1; ++taken)
    {
        int connectionId = 0;
        int channelId = 0;
        int receivedSize = 0;
        uint8_t error = 0;
        const int kind = transport.ReceiveFromHost(m_ServerHostId, connectionId, channelId, m_MessageBuffer->data(),
                                                   static_cast<int>(m_MessageBuffer->size()), receivedSize, error);
        // Kind 3 carries no event, so the polling for this frame stops before the budget is used
        // up.
        if (kind == 3)
            break;
        switch (kind)
        {
        case 0:
            HandleData(connectionId, channelId, receivedSize, error);
            break;
        case 1:
            HandleConnect(connectionId, error);
            break;
        case 2:
            HandleDisconnect(connectionId, error);
            break;
        default:
            if (LogFilter::get_logError())
                Debug::LogError(Format("Simple server got an unknown event kind %d", kind));
            break;
        }
    }
    // Comes after the events, so that replies the handlers left in the channel buffers get their
    // flush in the same update.
    UpdateConnections();
}

void NetworkServerSimple::UpdateConnections()
{
    // A copy: a flush reaches the transport, which may call back into the list.
    const std::vector<std::shared_ptr<NetworkConnection>> connections = m_Connections;
    // The copied pointers also keep a connection alive when its slot is cleared during the flush.
    for (const std::shared_ptr<NetworkConnection>& connection : connections)
        if (connection != nullptr)
            connection->FlushChannels();
}

void NetworkServerSimple::HandleConnect(int connectionId, uint8_t error)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Simple server connect event of connection %d", connectionId));
    if (error != 0)
    {
        OnConnectError(connectionId, error);
        return;
    }
    // The id becomes an index and the list grows to reach it, so the upper bound limits how much
    // memory a single event can claim.
    if (connectionId < 0 || connectionId > kMaxConnectionId)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Simple server refused connection id %d: out of range", connectionId));
        return;
    }
    std::string peerAddress;
    int port = 0;
    uint8_t infoError = 0;
    GetTransportCalls().GetConnectionInfo(m_ServerHostId, connectionId, peerAddress, port, infoError);
    std::shared_ptr<NetworkConnection> connection = m_ConnectionFactory();
    // The table must be set before OnConnected, which looks up the connect handler through it.
    connection->SetHandlers(&m_MessageHandlers);
    connection->Initialize(peerAddress, m_ServerHostId, connectionId, *m_HostTopology);
    // With three slots, id 5 grows the list to six; slots 3 and 4 stay null until their own
    // connections arrive.
    if (m_Connections.size() <= static_cast<size_t>(connectionId))
        m_Connections.resize(static_cast<size_t>(connectionId) + 1);
    // Replaces whatever held the slot, unlike SetConnectionAtIndex, which refuses one that is
    // taken.
    m_Connections[static_cast<size_t>(connectionId)] = connection;
    OnConnected(*connection);
}

void NetworkServerSimple::HandleDisconnect(int connectionId, uint8_t error)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Simple server disconnect event of connection %d", connectionId));
    // This local pointer keeps the connection alive after its slot is emptied; the callbacks below
    // still use it.
    const std::shared_ptr<NetworkConnection> connection = FindConnection(connectionId);
    if (connection == nullptr)
        return;
    // A timeout counts as an ordinary end and takes the path below with error 0. Other errors go
    // to OnDisconnectError instead of OnDisconnected.
    if (error != 0 && error != TransportError::kTimeout)
    {
        m_Connections[static_cast<size_t>(connectionId)].reset();
        if (LogFilter::get_logError())
            Debug::LogError(Format("Simple server: connection %d ended with error %d", connectionId, error));
        OnDisconnectError(*connection, error);
        return;
    }
    connection->Disconnect();
    // Emptied before the callback, so a disconnect handler no longer finds this connection under
    // its id.
    m_Connections[static_cast<size_t>(connectionId)].reset();
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Simple server: connection %d ended", connectionId));
    OnDisconnected(*connection);
}

void NetworkServerSimple::HandleData(int connectionId, int channelId, int receivedSize, uint8_t error)
{
    const std::shared_ptr<NetworkConnection> connection = FindConnection(connectionId);
    if (connection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Simple server got data of unknown connection %d", connectionId));
        return;
    }
    if (error != 0)
    {
        OnDataError(*connection, error);
        return;
    }
    // The default OnData passes the buffer itself, and HandleBytes makes its own reader, so this
    // rewind matters only to code that reads through m_MessageReader.
    m_MessageReader->SeekZero();
    OnData(*connection, receivedSize, channelId);
}

// ---- connections --------------------------------------------------------------------------

std::shared_ptr<NetworkConnection> NetworkServerSimple::FindConnection(int connectionId) const
{
    // Null stands for an id outside the list as well as for an empty slot, so callers need just
    // one check.
    if (connectionId < 0 || static_cast<size_t>(connectionId) >= m_Connections.size())
        return nullptr;
    return m_Connections[static_cast<size_t>(connectionId)];
}

bool NetworkServerSimple::SetConnectionAtIndex(const std::shared_ptr<NetworkConnection>& connection)
{
    if (connection == nullptr || connection->connectionId < 0 || connection->connectionId > kMaxConnectionId)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("Simple server refused a connection id out of range");
        return false;
    }
    const size_t index = static_cast<size_t>(connection->connectionId);
    if (m_Connections.size() <= index)
        m_Connections.resize(index + 1);
    // A taken slot keeps its connection, and the refused one does not get the server's handler
    // table.
    if (m_Connections[index] != nullptr)
        return false;
    m_Connections[index] = connection;
    connection->SetHandlers(&m_MessageHandlers);
    return true;
}

bool NetworkServerSimple::RemoveConnectionAtIndex(int connectionId)
{
    if (connectionId < 0 || static_cast<size_t>(connectionId) >= m_Connections.size())
        return false;
    // Drops only the list's reference, without disconnecting. The result is true for any index
    // inside the list, even if the slot was already empty.
    m_Connections[static_cast<size_t>(connectionId)].reset();
    return true;
}

// Ends a connection from the server's side. Unlike HandleDisconnect, it does not call
// OnDisconnected.
void NetworkServerSimple::Disconnect(int connectionId)
{
    const std::shared_ptr<NetworkConnection> connection = FindConnection(connectionId);
    if (connection == nullptr)
        return;
    connection->Disconnect();
    m_Connections[static_cast<size_t>(connectionId)].reset();
}

void NetworkServerSimple::DisconnectAllConnections()
{
    // Walks a copy, so the list may change during the calls. The slots are not emptied here; a
    // disposed connection has no channels, so later sends to it return false in CheckChannel.
    const std::vector<std::shared_ptr<NetworkConnection>> connections = m_Connections;
    for (const std::shared_ptr<NetworkConnection>& connection : connections)
        if (connection != nullptr)
        {
            connection->Disconnect();
            connection->Dispose();
        }
}

void NetworkServerSimple::SendBytesTo(int connectionId, const uint8_t* bytes, int numBytes, int channelId)
{
    // An unknown id is passed over without a log line, and the result of the send is not reported
    // to the caller.
    if (const std::shared_ptr<NetworkConnection> connection = FindConnection(connectionId))
        connection->SendBytes(bytes, numBytes, channelId);
}

void NetworkServerSimple::SendWriterTo(int connectionId, const NetworkWriter& writer, int channelId)
{
    if (const std::shared_ptr<NetworkConnection> connection = FindConnection(connectionId))
        connection->SendWriter(writer, channelId);
}

// ---- default callbacks --------------------------------------------------------------------

void NetworkServerSimple::OnConnectError(int connectionId, uint8_t error)
{
    // The three error callbacks log without asking LogFilter, so their lines do not depend on the
    // log level checks used elsewhere here.
    Debug::LogError(Format("Simple server connect error: connection %d error %d", connectionId, error));
}

void NetworkServerSimple::OnDataError(NetworkConnection& connection, uint8_t error)
{
    Debug::LogError(Format("Simple server data error: connection %d error %d", connection.connectionId, error));
}

void NetworkServerSimple::OnDisconnectError(NetworkConnection& connection, uint8_t error)
{
    Debug::LogError(Format("Simple server disconnect error: connection %d error %d", connection.connectionId, error));
}

void NetworkServerSimple::OnConnected(NetworkConnection& connection)
{
    // The handler gets a null reader. A table without an entry for this id is not an error; the
    // call then does nothing.
    connection.InvokeHandlerNoData(MsgType::Connect);
}

void NetworkServerSimple::OnDisconnected(NetworkConnection& connection)
{
    connection.InvokeHandlerNoData(MsgType::Disconnect);
}

void NetworkServerSimple::OnData(NetworkConnection& connection, int receivedSize, int channelId)
{
    // The whole buffer is passed, and bytes past receivedSize may be left from an earlier event,
    // so the size must go along with it.
    connection.TransportRecieve(m_MessageBuffer, receivedSize, channelId);
}
} // namespace OrvaneEngine::Networking

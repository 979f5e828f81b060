/*
 * Runs the client's connection as a state machine held in m_AsyncConnect, which moves on as the
 * client is updated. Connecting by address opens a transport host and settles the address or
 * starts a lookup; later updates collect the lookup's answer, ask the transport for a connection
 * and then pass received events to it. Platform end points and match relays skip the address steps
 * and ask for the connection inside the call. The connection borrows this client's handler table,
 * so received messages and locally raised errors reach the same handlers. The client list and the
 * active flag are shared by the process and have no lock.
 */
#include "scripting-api/networking/transport/NetworkClient.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Application.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Transport/Types/Utility.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/transport/EndPoint.h"
#include "scripting-api/networking/transport/HostLookup.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "scripting-api/networking/transport/TransportCalls.h"
#include "scripting-api/networking/transport/TransportErrors.h"

#include <algorithm>
#include <cmath>

namespace OrvaneEngine::Networking
{
namespace
{
// The platform on which addresses are used without a lookup.
constexpr int kPlatformWithoutLookup = 17;
// Addresses that need no lookup; the first is the form used.
constexpr const char* kLocalAddress = "127.0.0.1";
constexpr const char* kLocalHostName = "localhost";
constexpr const char* kAddressPortSeparator = ":";
constexpr int kErrorMessageBufferSize = 200;

// The one record OnCRC reads into.
NetworkSystem::CRCMessage s_CRCMessage;
} // namespace

// The pointers are not owned. A destroyed client leaves a null in its place, so whoever walks the
// list must skip nulls.
std::vector<NetworkClient*> NetworkClient::s_Clients;
// Guards the transport's Init: SetActive calls it only when this goes from false to true.
bool NetworkClient::s_IsActive = false;

// The factory makes plain connections until SetNetworkConnectionClass replaces it. m_MsgBuffer
// must stay declared before m_MsgReader, because members are initialised in declaration order and
// the reader is built over that buffer.
NetworkClient::NetworkClient()
    : m_ConnectionFactory([] { return std::make_shared<NetworkConnection>(); }),
      m_MsgBuffer(MakeByteArray(kReceiveBufferSize)), m_MsgReader(std::make_unique<NetworkReader>(m_MsgBuffer))
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("Network client made, wire version %d", 1));
    AddClient(this);
}

// No host is opened on this road: m_ClientId stays -1, so updates return at once and messages only
// go out through the given connection. A null connection is accepted, but the sends then refuse.
NetworkClient::NetworkClient(std::shared_ptr<NetworkConnection> conn) : NetworkClient()
{
    SetActive(true);
    m_Connection = std::move(conn);
    m_AsyncConnect = Connected;
    if (m_Connection != nullptr)
        m_Connection->SetHandlers(&m_MessageHandlers);
    RegisterSystemHandlers(false);
}

// Only pointers are unhooked here; closing the transport host is the work of Disconnect and
// Shutdown. Nulling the entry instead of erasing it keeps the other entries at their indexes,
// which matters if UpdateClients is walking the list. After a Shutdown there is no entry left to
// replace.
NetworkClient::~NetworkClient()
{
    // The list keeps an absent entry, which UpdateClients removes.
    std::replace(s_Clients.begin(), s_Clients.end(), this, static_cast<NetworkClient*>(nullptr));
    // A connection that outlives its client must not reach its handler table.
    if (m_Connection != nullptr)
        m_Connection->SetHandlers(nullptr);
}

// Lends the table by pointer. The destructor takes it back only from m_Connection, so any other
// connection given here must not use it after this client is gone.
void NetworkClient::SetHandlers(NetworkConnection& conn)
{
    conn.SetHandlers(&m_MessageHandlers);
}

// Configure before connecting: the host is opened with the topology of that moment, and a later
// change does not reach a host already open.
bool NetworkClient::Configure(const ConnectionConfig& config, int maxConnections)
{
    m_HostTopology.emplace(&config, maxConnections);
    return true;
}

bool NetworkClient::Configure(const HostTopology& topology)
{
    m_HostTopology = topology;
    return true;
}

// Gives 0 until a topology is configured or PrepareForConnect has made the default one.
int NetworkClient::get_numChannels() const
{
    return m_HostTopology.has_value() ? m_HostTopology->get_DefaultConfig().get_ChannelCount() : 0;
}

// ---- connecting ---------------------------------------------------------------------------

void NetworkClient::PrepareForConnect(bool usePlatformSpecificProtocols)
{
    // Activation comes first because it initialises the transport, from which a host is requested
    // below.
    SetActive(true);
    RegisterSystemHandlers(false);
    // Without a configured topology the client gets one reliable and one unreliable channel, added
    // in that order, and room for 8 connections. The topology is then kept, so
    // usePlatformSpecificProtocols counts only when this block runs.
    if (!m_HostTopology.has_value())
    {
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        config.AddChannel(Zarnet::kQosUnreliable);
        config.set_UsePlatformSpecificProtocols(usePlatformSpecificProtocols);
        m_HostTopology.emplace(&config, 8);
    }
    if (m_UseSimulator)
    {
        // A latency of 90 gives timeouts of 29 (90 / 3 - 1) and 270. The floor of 1 matters for
        // small values: a latency of 3 would otherwise give a minimum of 0.
        const int minTimeout = std::max(1, m_SimulatedLatency / 3 - 1);
        const int maxTimeout = m_SimulatedLatency * 3;
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Client host with simulated latency, timeouts %d to %d ms", minTimeout, maxTimeout));
        m_ClientId = GetTransportCalls().AddHostWithSimulator(*m_HostTopology, minTimeout, maxTimeout, m_HostPort);
    }
    else
        m_ClientId = GetTransportCalls().AddHost(*m_HostTopology, m_HostPort, nullptr);
}

// Tests characters only, not structure. "fe80::1" passes, but so do "beef" and an empty string,
// which is why ConnectAddress also demands a colon. Forms with a dot or a percent sign fail and go
// to the lookup.
bool NetworkClient::IsValidIpV6(const std::string& address)
{
    return std::all_of(
        address.begin(), address.end(),
        [](char c) { return c == ':' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
}

// Returns before any connection is requested. The host is open and the address is settled or being
// looked up; the next updates do the rest.
void NetworkClient::Connect(const std::string& serverIp, int serverPort)
{
    PrepareForConnect();
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Client connecting to %s:%d", serverIp.c_str(), serverPort));
    m_ServerPort = serverPort;
    ConnectAddress(serverIp, true);
}

// Ends in Resolved when the address can be used as given, otherwise in Resolving. With
// applyIpV6Rule false, as ReconnectToNewHost calls it, an IPv6 literal also goes through the
// lookup and m_RequestedServerHost keeps its earlier value.
void NetworkClient::ConnectAddress(const std::string& serverIp, bool applyIpV6Rule)
{
    if (Application::get_platform() == kPlatformWithoutLookup)
    {
        m_ServerIp = serverIp;
        m_AsyncConnect = Resolved;
        return;
    }
    if (serverIp == kLocalAddress || serverIp == kLocalHostName)
    {
        m_ServerIp = kLocalAddress;
        m_AsyncConnect = Resolved;
        return;
    }
    if (applyIpV6Rule && serverIp.find(kAddressPortSeparator) != std::string::npos && IsValidIpV6(serverIp))
    {
        m_ServerIp = serverIp;
        m_AsyncConnect = Resolved;
        return;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Client looking up %s", serverIp.c_str()));
    if (applyIpV6Rule)
        m_RequestedServerHost = serverIp;
    m_AsyncConnect = Resolving;
    // Replacing the record drops this client's hold on any earlier lookup, so only the newest
    // answer can be taken.
    m_Lookup = HostLookup::Start(serverIp);
}

// Polled by UpdateTransport while the state is Resolving; a pending lookup changes nothing and is
// asked again at the next update.
void NetworkClient::TakeLookupResult()
{
    if (m_Lookup == nullptr)
        return;
    // Acquire order keeps the reads of the record's address below from being done ahead of this
    // read of its state.
    const int state = m_Lookup->state.load(std::memory_order_acquire);
    if (state == HostLookupRecord::kPending)
        return;
    // Moving the pointer out empties m_Lookup, so an answer is taken once, while the local copy
    // keeps the record alive for the lines below.
    const std::shared_ptr<HostLookupRecord> record = std::move(m_Lookup);
    if (state == HostLookupRecord::kFailed)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Client could not look up %s", record->requestedHost.c_str()));
        // Nothing is raised to the handlers yet: the next update finds Failed, raises
        // kErrorLookupFailed and moves to Disconnected.
        m_AsyncConnect = Failed;
        return;
    }
    m_ServerIp = record->address;
    m_AsyncConnect = Resolved;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Client looked up %s for %s", m_ServerIp.c_str(), record->requestedHost.c_str()));
}

void NetworkClient::ConnectWithSimulator(const std::string& serverIp, int serverPort, int latency, float packetLoss)
{
    // These are set before Connect because PrepareForConnect reads them to choose the kind of
    // host, and ContinueConnect reads them again for the connection. The flag stays set for later
    // connects of this client.
    m_UseSimulator = true;
    m_SimulatedLatency = latency;
    m_PacketLoss = packetLoss;
    Connect(serverIp, serverPort);
}

// The shared last step of the connect roads. Success only creates the connection; the state stays
// Connecting until the transport reports the connect event. It needs m_HostTopology, which
// PrepareForConnect guarantees.
bool NetworkClient::MakeConnection(const std::string& address, uint8_t error)
{
    // Either sign means failure: an error code, or a connection id of 0 even when the error is 0.
    if (error != 0 || m_ClientConnectionId == 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Client connect to %s failed: error %d connection %d", address.c_str(), error,
                                   m_ClientConnectionId));
        // The error handler runs before the state changes, so it still sees the state of the
        // attempt.
        GenerateConnectError(error);
        m_AsyncConnect = Disconnected;
        return false;
    }
    m_Connection = m_ConnectionFactory();
    // The table is attached before Initialize, so the connection is never initialised without its
    // handlers.
    m_Connection->SetHandlers(&m_MessageHandlers);
    m_Connection->Initialize(address, m_ClientId, m_ClientConnectionId, *m_HostTopology);
    return true;
}

void NetworkClient::ContinueConnect()
{
    uint8_t error = 0;
    if (m_UseSimulator)
    {
        // A latency of 90 gives a range of 30 to 90. A latency of 2 divides to 0 and is raised to
        // 1. The same pair is passed twice to the config.
        const int simLatency = std::max(1, m_SimulatedLatency / 3);
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Client connecting with simulated latency %d to %d ms", m_SimulatedLatency / 3,
                              m_SimulatedLatency));
        const ConnectionSimulatorConfig config(simLatency, m_SimulatedLatency, simLatency, m_SimulatedLatency,
                                               m_PacketLoss);
        m_ClientConnectionId =
            GetTransportCalls().ConnectWithSimulator(m_ClientId, m_ServerIp, m_ServerPort, 0, error, config);
    }
    else
        m_ClientConnectionId = GetTransportCalls().Connect(m_ClientId, m_ServerIp, m_ServerPort, 0, error);
    // The result can be ignored: on failure MakeConnection has already raised the error and set
    // Disconnected.
    MakeConnection(m_ServerIp, error);
}

// Sorts end points into IP ones, which join the address road and connect in a later update, and
// platform ones, which connect inside this call. The checks come before PrepareForConnect, so a
// refused end point opens no host.
void NetworkClient::Connect(const EndPoint* secureTunnelEndPoint)
{
    TransportCalls& transport = GetTransportCalls();
    // The null test must stay first in this expression, since the end point is dereferenced after
    // it and the null refusal comes only below.
    const bool platformProtocols =
        secureTunnelEndPoint != nullptr && transport.DoesEndPointUsePlatformProtocols(*secureTunnelEndPoint);
    if (secureTunnelEndPoint == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Client cannot connect to a null end point");
        m_AsyncConnect = Failed;
        return;
    }
    const int family = secureTunnelEndPoint->get_AddressFamily();
    if (family != AddressFamily::InterNetwork && family != AddressFamily::InterNetworkV6)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Client end point has neither the IPv4 nor the IPv6 address family");
        m_AsyncConnect = Failed;
        return;
    }
    // The kind is decided by type name, and the static_cast below relies on that match alone; a
    // type reporting this name must really be an IPEndPoint.
    const std::string typeName = secureTunnelEndPoint->GetTypeFullName();
    if (typeName == IPEndPoint::kTypeFullName)
    {
        // The address road prepares the host once, here.
        const auto* ip = static_cast<const IPEndPoint*>(secureTunnelEndPoint);
        PrepareForConnect(platformProtocols);
        if (LogFilter::get_logDebug())
            Debug::Log("Client connecting to an end point");
        m_ServerPort = ip->get_Port();
        ConnectAddress(ip->get_Address(), true);
        return;
    }
    if (typeName != kPlatformSocketEndPointName && typeName != kPlatformSessionEndPointName)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Client end point is neither an IP end point nor a platform end point");
        m_AsyncConnect = Failed;
        return;
    }
    PrepareForConnect(platformProtocols);
    if (LogFilter::get_logDebug())
        Debug::Log("Client connecting to an end point");
    // A borrowed pointer: the client neither copies nor frees the end point.
    m_RemoteEndPoint = secureTunnelEndPoint;
    m_AsyncConnect = Connecting;
    uint8_t error = 0;
    try
    {
        m_ClientConnectionId = transport.ConnectEndPoint(m_ClientId, *m_RemoteEndPoint, 0, error);
    }
    catch (const MonoException& e)
    {
        Debug::LogError("Client connect to the end point raised: " + e.GetMessage());
        // An exception is turned into an ordinary failure: the id of 0 sends MakeConnection down
        // its error road. A code the transport had already set is kept, and kWrongOperation only
        // fills in for 0.
        m_ClientConnectionId = 0;
        if (error == 0)
            error = TransportError::kWrongOperation;
    }
    MakeConnection(m_ServerIp, error);
}

void NetworkClient::Connect(const MatchInfo& matchInfo)
{
    PrepareForConnect();
    ConnectWithRelay(matchInfo);
}

void NetworkClient::ConnectWithRelay(const MatchInfo& info)
{
    // Connecting makes the update on the next line go straight to the event loop, so events
    // already waiting on the new host are taken before the peer connect is requested.
    m_AsyncConnect = Connecting;
    Update();
    uint8_t error = 0;
    m_ClientConnectionId = GetTransportCalls().ConnectToNetworkPeer(
        m_ClientId, info.address, info.port, 0, 0, info.networkId, Utility::GetSourceID(), info.nodeId, error);
    MakeConnection(info.address, error);
}

// Moves a live client to another server. The handler table and topology belong to the client and
// are reused, so PrepareForConnect is not run again; the new connection is made in a later update.
bool NetworkClient::ReconnectToNewHost(const std::string& serverIp, int serverPort)
{
    if (!s_IsActive)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Client cannot reconnect while client networking is inactive");
        return false;
    }
    if (m_Connection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Client cannot reconnect without a connection");
        return false;
    }
    if (LogFilter::get_logInfo())
        Debug::Log(Format("Client reconnecting to %s:%d", serverIp.c_str(), serverPort));
    // The scene is told while the connection still exists, as it is handed the pointer; it must
    // come before the reset below.
    ClientScene::HandleClientDisconnect(m_Connection.get());
    ClientScene::ClearLocalPlayers();
    m_Connection->Disconnect();
    m_Connection.reset();
    // The old host goes first: one host per client, however often it moves.
    if (m_ClientId != -1)
        GetTransportCalls().RemoveHost(m_ClientId);
    m_ClientId = GetTransportCalls().AddHost(*m_HostTopology, m_HostPort, nullptr);
    m_ServerPort = serverPort;
    ConnectAddress(serverIp, false);
    return true;
}

// ---- ending -------------------------------------------------------------------------------

void NetworkClient::Disconnect()
{
    // Set first, so that anything sent through this client during the teardown is refused by
    // CanSend.
    m_AsyncConnect = Disconnected;
    ClientScene::HandleClientDisconnect(m_Connection.get());
    if (m_Connection == nullptr)
        return;
    // Moving the connection out means code called back during the teardown finds none on the
    // client, while this local copy keeps the object alive until Dispose has returned.
    const std::shared_ptr<NetworkConnection> connection = std::move(m_Connection);
    connection->Disconnect();
    connection->Dispose();
    GetTransportCalls().RemoveHost(m_ClientId);
    // The value -1 also ends a running event loop, which tests it before each receive, so a
    // handler may call this during an update.
    m_ClientId = -1;
}

// Closes the host and leaves the client list, but does not disconnect or release m_Connection. A
// second call does no harm: the host is already -1 and RemoveClient finds nothing.
void NetworkClient::Shutdown()
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Client on host %d shutting down", m_ClientId));
    // A lookup still running completes into a record nobody reads.
    m_Lookup.reset();
    if (m_ClientId != -1)
    {
        GetTransportCalls().RemoveHost(m_ClientId);
        m_ClientId = -1;
    }
    RemoveClient(this);
    // The last client to leave turns networking off; the next activation then calls the
    // transport's Init again.
    if (s_Clients.empty())
        SetActive(false);
}

// ---- sending ------------------------------------------------------------------------------

namespace
{
// Both tests are needed: a connection exists from MakeConnection on, but sending waits for the
// connect event. The callers test this first and so never dereference a null connection.
bool CanSend(const std::shared_ptr<NetworkConnection>& connection, int state, const char* what)
{
    if (connection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Client %s refused: no connection", what));
        return false;
    }
    if (state != NetworkClient::Connected)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Client %s refused: not connected", what));
        return false;
    }
    return true;
}
} // namespace

bool NetworkClient::Send(int16_t msgType, const MessageBase& msg)
{
    return CanSend(m_Connection, m_AsyncConnect, "Send") && m_Connection->Send(msgType, msg);
}

bool NetworkClient::SendUnreliable(int16_t msgType, const MessageBase& msg)
{
    return CanSend(m_Connection, m_AsyncConnect, "SendUnreliable") && m_Connection->SendUnreliable(msgType, msg);
}

bool NetworkClient::SendByChannel(int16_t msgType, const MessageBase& msg, int channelId)
{
    return CanSend(m_Connection, m_AsyncConnect, "SendByChannel") &&
           m_Connection->SendByChannel(msgType, msg, channelId);
}

bool NetworkClient::SendBytes(const uint8_t* data, int numBytes, int channelId)
{
    return CanSend(m_Connection, m_AsyncConnect, "SendBytes") && m_Connection->SendBytes(data, numBytes, channelId);
}

bool NetworkClient::SendWriter(const NetworkWriter& writer, int channelId)
{
    return CanSend(m_Connection, m_AsyncConnect, "SendWriter") && m_Connection->SendWriter(writer, channelId);
}

// ---- other operations ---------------------------------------------------------------------

void NetworkClient::SetMaxDelay(float seconds)
{
    // The delay is kept by the connection, not by the client, so a connection made later does not
    // inherit it.
    if (m_Connection == nullptr)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("Client SetMaxDelay ignored: no connection");
        return;
    }
    m_Connection->SetMaxDelay(seconds);
}

void NetworkClient::GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond)
{
    // Cleared first so that the caller gets zeros when there is no connection.
    numMsgs = numBufferedMsgs = numBytes = lastBufferedPerSecond = 0;
    if (m_Connection != nullptr)
        m_Connection->GetStatsOut(numMsgs, numBufferedMsgs, numBytes, lastBufferedPerSecond);
}

void NetworkClient::GetStatsIn(int& numMsgs, int& numBytes)
{
    numMsgs = numBytes = 0;
    if (m_Connection != nullptr)
        m_Connection->GetStatsIn(numMsgs, numBytes);
}

// Points into the connection's own table, so use it only while that connection lives; it is null
// without one.
std::map<int16_t, NetworkConnection::PacketStat>* NetworkClient::GetConnectionStats()
{
    return m_Connection != nullptr ? &m_Connection->get_packetStats() : nullptr;
}

void NetworkClient::ResetConnectionStats()
{
    if (m_Connection != nullptr)
        m_Connection->ResetStats();
}

int NetworkClient::GetRTT()
{
    // A round trip time of 0 can mean that no host is open. The transport's error code is not
    // passed on.
    if (m_ClientId == -1)
        return 0;
    uint8_t error = 0;
    return GetTransportCalls().GetCurrentRtt(m_ClientId, m_ClientConnectionId, error);
}

void NetworkClient::RegisterSystemHandlers(bool localClient)
{
    ClientScene::RegisterSystemHandlers(*this, localClient);
    RegisterHandlerSafe(MsgType::CRC, NetworkMessageDelegate::Bind<&NetworkClient::OnCRC>(this, "OnCRC"));
}

void NetworkClient::OnCRC(NetworkMessage& netMsg)
{
    // The record is shared by all clients, so its content holds only until the next CRC message.
    // An absent script list is validated as an empty one.
    netMsg.ReadMessage(s_CRCMessage);
    NetworkCRC::Validate(s_CRCMessage.scripts.value_or(std::vector<NetworkSystem::CRCMessageEntry>()),
                         get_numChannels());
}

// This and the two methods below differ only in their log line; the handlers see the same Error
// message and tell cases apart by its code.
void NetworkClient::GenerateConnectError(int error)
{
    if (LogFilter::get_logError())
        Debug::LogError(Format("Client connect error %d", error));
    GenerateError(error);
}

void NetworkClient::GenerateDataError(int error)
{
    if (LogFilter::get_logError())
        Debug::LogError(Format("Client data error %d", error));
    GenerateError(error);
}

void NetworkClient::GenerateDisconnectError(int error)
{
    if (LogFilter::get_logError())
        Debug::LogError(Format("Client disconnect error %d", error));
    GenerateError(error);
}

// Raises an error as if it had arrived as a message: it is serialised into a local buffer and
// handed over with a reader on that buffer, so the Error handler reads it in the usual way.
// Without a handler nothing is raised.
void NetworkClient::GenerateError(int error)
{
    // A copy, so a handler that unregisters itself while running does not destroy the delegate
    // being called.
    const NetworkMessageDelegate handler = m_MessageHandlers.GetHandler(MsgType::Error);
    if (!handler)
        return;
    NetworkSystem::ErrorMessage message;
    message.errorCode = error;
    ByteArray bytes = MakeByteArray(kErrorMessageBufferSize);
    NetworkWriter writer(bytes);
    message.Serialize(writer);
    NetworkReader reader(bytes);
    NetworkMessage netMsg;
    netMsg.msgType = MsgType::Error;
    // The reader and its buffer die when this method returns, so a handler must not keep them. The
    // connection set below can be null, for instance after a failed lookup.
    netMsg.reader = &reader;
    netMsg.conn = m_Connection.get();
    netMsg.channelId = 0;
    handler(netMsg);
}

// ---- the frame ----------------------------------------------------------------------------

bool NetworkClient::IsOwnConnection(int kind, int connectionId)
{
    // UpdateTransport treats kind 0 as data, 1 as a connect, 2 as a disconnect and 3 as nothing
    // left. Kinds 3 and 4 pass whatever their connection id, and 4 ends in the unknown-kind branch
    // there.
    if (connectionId == m_ClientConnectionId || kind == 3 || kind == 4)
        return true;
    if (LogFilter::get_logWarn())
        Debug::LogWarning(Format("NetworkClient host %d refused an event (%d) of connection %d, not its own %d",
                                 m_ClientId, kind, connectionId, m_ClientConnectionId));
    if (kind == 1)
    {
        // A stranger that reached the client's host is sent away.
        uint8_t error = 0;
        GetTransportCalls().Disconnect(m_ClientId, connectionId, error);
    }
    return false;
}

void NetworkClient::Update()
{
    // A count rather than a flag, because updates can nest: a handler that connects through a
    // relay runs Update again. The work sits in its own method so that its early returns cannot
    // skip the decrement.
    ++m_UpdateDepth;
    UpdateTransport();
    --m_UpdateDepth;
}

void NetworkClient::UpdateTransport()
{
    if (m_ClientId == -1)
        return;
    // Each step before connecting takes an update of its own: an answer found in one update gives
    // Resolved, and the next one asks for the connection. Only Connecting and Connected go on to
    // the event loop.
    switch (m_AsyncConnect)
    {
    case None:
    case Disconnected:
        return;
    case Resolving:
        TakeLookupResult();
        return;
    case Resolved:
        // Must precede ContinueConnect, which may set Disconnected on failure; set afterwards, it
        // would overwrite that.
        m_AsyncConnect = Connecting;
        ContinueConnect();
        return;
    case Failed:
        GenerateConnectError(kErrorLookupFailed);
        m_AsyncConnect = Disconnected;
        return;
    default:
        break;
    }
    if (m_Connection != nullptr)
    {
        // Statistics cover one whole second of script time: going from 12.97 to 13.02 changes the
        // floor from 12 to 13 and resets them once.
        const int second = static_cast<int>(std::floor(NetworkScriptTime()));
        if (second != m_StatResetTime)
        {
            m_StatResetTime = second;
            m_Connection->ResetStats();
        }
    }
    TransportCalls& transport = GetTransportCalls();
    // The host is tested on every turn because a handler called below may have disconnected or
    // shut down the client.
    for (int numEvents = 0; m_ClientId != -1;)
    {
        int connectionId = 0;
        int channelId = 0;
        int receivedSize = 0;
        uint8_t error = 0;
        // Each receive reuses the same buffer, so an event's data must be consumed before the next
        // turn.
        const int kind = transport.ReceiveFromHost(m_ClientId, connectionId, channelId, m_MsgBuffer->data(),
                                                   static_cast<int>(m_MsgBuffer->size()), receivedSize, error);
        if (kind != 3 && LogFilter::get_logDev())
            Debug::Log(Format("Client host %d event %d error %d", m_ClientId, kind, error));
        if (kind == 3)
            break;
        if (IsOwnConnection(kind, connectionId))
        {
            switch (kind)
            {
            case 1:
                if (LogFilter::get_logDebug())
                    Debug::Log("Client connect event");
                if (error != 0)
                {
                    // Returning here leaves the remaining events for a later update and skips the
                    // flush at the end.
                    GenerateConnectError(error);
                    return;
                }
                // Set before the Connect handler runs, so that the handler can already send.
                m_AsyncConnect = Connected;
                if (m_Connection != nullptr)
                    m_Connection->InvokeHandlerNoData(MsgType::Connect);
                break;
            case 0:
                if (error != 0)
                {
                    GenerateDataError(error);
                    return;
                }
                m_MsgReader->SeekZero();
                // The local copy keeps the connection alive through the call, even if a message
                // handler makes the client drop it.
                if (const std::shared_ptr<NetworkConnection> connection = m_Connection)
                    connection->TransportRecieve(m_MsgBuffer, receivedSize, channelId);
                break;
            case 2:
            {
                if (LogFilter::get_logDebug())
                    Debug::Log("Client disconnect event");
                m_AsyncConnect = Disconnected;
                // A timeout is not raised as an error; the handlers learn of it through the
                // Disconnect message alone.
                if (error != 0 && error != TransportError::kTimeout)
                    GenerateDisconnectError(error);
                ClientScene::HandleClientDisconnect(m_Connection.get());
                if (const std::shared_ptr<NetworkConnection> connection = m_Connection)
                    connection->InvokeHandlerNoData(MsgType::Disconnect);
                break;
            }
            default:
                if (LogFilter::get_logError())
                    Debug::LogError(Format("Client got an unknown event kind %d", kind));
                break;
            }
        }
        // Refused events count too, so a flood of them cannot hold up the frame. After the 500th
        // event the rest wait for the next update.
        if (++numEvents >= kMaxEventsPerFrame)
        {
            if (LogFilter::get_logDebug())
                Debug::Log(Format("Client took its %d events of this frame", kMaxEventsPerFrame));
            break;
        }
    }
    // Tested again because the handlers above may have dropped the connection or changed the
    // state.
    if (m_Connection != nullptr && m_AsyncConnect == Connected)
        m_Connection->FlushChannels();
}

// ---- all clients --------------------------------------------------------------------------

void NetworkClient::AddClient(NetworkClient* client)
{
    s_Clients.push_back(client);
}

// Returns false for a client that is not listed, as after an earlier Shutdown.
bool NetworkClient::RemoveClient(NetworkClient* client)
{
    const auto found = std::find(s_Clients.begin(), s_Clients.end(), client);
    if (found == s_Clients.end())
        return false;
    s_Clients.erase(found);
    return true;
}

void NetworkClient::UpdateClients()
{
    // Goes by index and reads the size anew on each turn, since an update may create clients and
    // make the vector reallocate, which would break iterators. Clients added during the pass are
    // updated in it.
    for (size_t i = 0; i < s_Clients.size();)
    {
        if (s_Clients[i] == nullptr)
        {
            // The index stays put, as the erase moves the next entry into this place.
            s_Clients.erase(s_Clients.begin() + static_cast<long>(i));
            continue;
        }
        s_Clients[i]->Update();
        ++i;
    }
}

void NetworkClient::ShutdownAll()
{
    // Ends because each turn removes the front entry: nulls are erased here, and Shutdown takes
    // its client off the list.
    while (!s_Clients.empty())
    {
        NetworkClient* first = s_Clients.front();
        if (first == nullptr)
            s_Clients.erase(s_Clients.begin());
        else
            first->Shutdown();
    }
    s_Clients = std::vector<NetworkClient*>();
    // Needed when the list was empty or held only nulls, since then no Shutdown has cleared the
    // flag.
    s_IsActive = false;
    ClientScene::Shutdown();
}

// Turning the state off only clears the flag; the transport itself is not stopped here.
void NetworkClient::SetActive(bool state)
{
    if (!s_IsActive && state)
        GetTransportCalls().Init();
    s_IsActive = state;
}

// Adds up the clients' figures by message type into a separate map. If one client has 3 messages
// of 120 bytes in all and another has 2 of 80 for the same type, the entry reads 5 and 200.
std::map<int16_t, NetworkConnection::PacketStat> NetworkClient::GetTotalConnectionStats()
{
    std::map<int16_t, NetworkConnection::PacketStat> stats;
    for (NetworkClient* client : s_Clients)
    {
        if (client == nullptr)
            continue;
        const auto* clientStats = client->GetConnectionStats();
        if (clientStats == nullptr)
            continue;
        for (const auto& [msgType, stat] : *clientStats)
        {
            const auto found = stats.find(msgType);
            if (found == stats.end())
                stats.emplace(msgType, stat);
            else
            {
                found->second.count += stat.count;
                found->second.bytes += stat.bytes;
            }
        }
    }
    return stats;
}

// Forgets the clients without shutting them down, so their hosts and connections stay as they are.
void NetworkClient::ResetForTests()
{
    s_Clients.clear();
    s_IsActive = false;
}
} // namespace OrvaneEngine::Networking

/*
 * Runs one process-wide server: it listens, keeps the connections and spawned objects, updates
 * them each frame and sends to clients that are ready. The static functions reach a single
 * instance, made on first use by get_instance, while its state flags are static and outlive it.
 * The inner simple server calls back through ServerSimpleWrapper, which forwards connects, data
 * and errors to the instance. Listening sets the flags and registers the message handlers; Update
 * then pumps the transport before the objects. Handlers and objects may shut the server down
 * during an update, so deletion can wait until it returns.
 */
#include "scripting-api/networking/server/NetworkServer.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Transport/Match/MatchInfo.h"
#include "scripting-api/Transport/Types/Utility.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <exception>

namespace OrvaneEngine::Networking
{
// Atomic because get_instance reads it without the lock; the release store and acquire load make
// the finished object visible along with the pointer.
std::atomic<NetworkServer*> NetworkServer::s_Instance{nullptr};
// A server taken out of use while its own Update was still on the stack; that Update deletes it
// when it ends.
NetworkServer* NetworkServer::s_Retired = nullptr;
// Taken only to create the instance, so that two threads arriving together make one server.
std::mutex NetworkServer::s_InstanceLock;
// Set by listening and cleared by disconnecting everything, by a shutdown or by a reset. It
// belongs to the process, not to the instance.
bool NetworkServer::s_Active = false;
// When true, listening opens no port: the simple server is only initialised, and Shutdown has no
// host to stop.
bool NetworkServer::s_DontListen = false;
bool NetworkServer::s_LocalClientActive = false;
uint16_t NetworkServer::s_MaxPacketSize = 0;
int NetworkServer::s_NumChannelsForTests = 0;

// ---- the transport server's callbacks ----------------------------------------------------

void NetworkServer::ServerSimpleWrapper::OnConnectError(int, uint8_t error)
{
    // No connection exists for a failed connect, so the error is logged and goes to no handler.
    m_OwnerServer.GenerateConnectError(error);
}

void NetworkServer::ServerSimpleWrapper::OnDataError(NetworkConnection& connection, uint8_t error)
{
    m_OwnerServer.GenerateDataError(connection, error);
}

void NetworkServer::ServerSimpleWrapper::OnDisconnectError(NetworkConnection& connection, uint8_t error)
{
    // The error handler runs before the teardown, because OnDisconnected ends by disposing of the
    // connection.
    m_OwnerServer.GenerateDisconnectError(connection, error);
    m_OwnerServer.OnDisconnected(connection);
}

void NetworkServer::ServerSimpleWrapper::OnConnected(NetworkConnection& connection)
{
    m_OwnerServer.OnConnected(connection);
}

void NetworkServer::ServerSimpleWrapper::OnDisconnected(NetworkConnection& connection)
{
    m_OwnerServer.OnDisconnected(connection);
}

void NetworkServer::ServerSimpleWrapper::OnData(NetworkConnection& connection, int receivedSize, int channelId)
{
    m_OwnerServer.OnData(connection, receivedSize, channelId);
}

// ---- the singleton -------------------------------------------------------------------------

NetworkServer::NetworkServer() : m_SimpleServer(*this)
{
    GetTransportCalls().Init();
    if (LogFilter::get_logDev())
        Debug::Log(Format("Network server created, version %d", 1));
}

NetworkServer::~NetworkServer()
{
    // The local connection holds no table of this server once it is gone.
    if (m_LocalConnection)
        m_LocalConnection->SetHandlers(nullptr);
}

// Creates the server on first use, so even a getter such as get_connections can bring one into
// being. Functions that must not do that, such as Update, Shutdown and FindLocalObject, ask
// TryGetInstance instead.
NetworkServer& NetworkServer::get_instance()
{
    NetworkServer* server = s_Instance.load(std::memory_order_acquire);
    if (server == nullptr)
    {
        std::lock_guard<std::mutex> lock(s_InstanceLock);
        // Read again under the lock, since another thread may have made the server between the
        // first look and here. Relaxed is enough because the lock orders it.
        server = s_Instance.load(std::memory_order_relaxed);
        if (server == nullptr)
        {
            server = new NetworkServer();
            s_Instance.store(server, std::memory_order_release);
        }
    }
    return *server;
}

// Takes the server out of use first and destroys it second, so code reached from the rest of its
// update finds it is no longer the instance. The checks against this in InternalUpdate and
// UpdateServerObjects depend on that order.
void NetworkServer::ClearInstance()
{
    NetworkServer* server = s_Instance.exchange(nullptr, std::memory_order_acq_rel);
    if (server == nullptr)
        return;
    // The update that reached the handler shutting it down still runs inside the server.
    if (server->m_UpdateDepth > 0)
    {
        if (s_Retired != nullptr && s_Retired->m_UpdateDepth == 0)
            delete s_Retired;
        // Update compares its server with this pointer after its depth falls back to 0, and
        // deletes it then.
        s_Retired = server;
        return;
    }
    delete server;
}

// The channel count comes from the default config of the server's topology; without a server or a
// topology it is the value set for tests.
int NetworkServer::get_numChannels()
{
    if (NetworkServer* server = TryGetInstance())
    {
        const auto& topology = server->m_SimpleServer.get_hostTopology();
        if (topology.has_value())
            return static_cast<int>(topology->get_DefaultConfig().get_ChannelCount());
    }
    return s_NumChannelsForTests;
}

const std::vector<std::shared_ptr<NetworkConnection>>& NetworkServer::get_connections()
{
    return get_instance().m_SimpleServer.get_connections();
}

const std::vector<std::shared_ptr<NetworkConnection>>& NetworkServer::get_localConnections()
{
    return get_instance().m_LocalConnections;
}

// ---- listening -----------------------------------------------------------------------------

bool NetworkServer::Listen(int serverPort)
{
    return get_instance().InternalListen(nullptr, serverPort);
}

bool NetworkServer::Listen(const std::string& ipAddress, int serverPort)
{
    return get_instance().InternalListen(&ipAddress, serverPort);
}

bool NetworkServer::Listen(const MatchInfo& matchInfo, int listenPort)
{
    if (matchInfo.usingRelay)
    {
        get_instance().InternalListenRelay(matchInfo.address, matchInfo.port, matchInfo.networkId,
                                           Utility::GetSourceID(), matchInfo.nodeId);
        return true;
    }
    return get_instance().InternalListen(nullptr, listenPort);
}

void NetworkServer::ListenRelay(const std::string& relayIp, int relayPort, Types::NetworkID netGuid,
                                Types::SourceID sourceId, Types::NodeID nodeId)
{
    get_instance().InternalListenRelay(relayIp, relayPort, netGuid, sourceId, nodeId);
}

// ipAddress is null when the caller named none, which picks the simple server's listen by port
// alone. A failed listen returns before anything is set, so s_Active and the handlers are left as
// they were.
bool NetworkServer::InternalListen(const std::string* ipAddress, int serverPort)
{
    if (s_DontListen)
        m_SimpleServer.Initialize();
    else
    {
        const bool listening =
            ipAddress != nullptr ? m_SimpleServer.Listen(*ipAddress, serverPort) : m_SimpleServer.Listen(serverPort);
        if (!listening)
            return false;
    }
    SetMaxPacketSizeFromTopology();
    s_Active = true;
    RegisterMessageHandlers();
    return true;
}

void NetworkServer::InternalListenRelay(const std::string& relayIp, int relayPort, Types::NetworkID netGuid,
                                        Types::SourceID sourceId, Types::NodeID nodeId)
{
    m_SimpleServer.ListenRelay(relayIp, relayPort, netGuid, sourceId, nodeId);
    s_Active = true;
    RegisterMessageHandlers();
}

void NetworkServer::SetMaxPacketSizeFromTopology()
{
    const auto& topology = m_SimpleServer.get_hostTopology();
    if (topology.has_value())
        s_MaxPacketSize = topology->get_DefaultConfig().PacketSize;
}

// Runs at each successful listen, and a second time when a client becomes host, with the same
// bindings. Ready, command and remove-player messages come to this class; transform and animation
// messages go straight to the components' own handlers.
void NetworkServer::RegisterMessageHandlers()
{
    m_SimpleServer.RegisterHandlerSafe(
        MsgType::Ready, NetworkMessageDelegate::Bind<&NetworkServer::OnClientReadyMessage>("OnClientReadyMessage"));
    m_SimpleServer.RegisterHandlerSafe(
        MsgType::Command, NetworkMessageDelegate::Bind<&NetworkServer::OnCommandMessage>("OnCommandMessage"));
    m_SimpleServer.RegisterHandlerSafe(
        MsgType::TransformSync, NetworkMessageDelegate::Bind<&NetworkTransform::HandleTransform>("HandleTransform"));
    m_SimpleServer.RegisterHandlerSafe(
        MsgType::ChildTransformSync,
        NetworkMessageDelegate::Bind<&NetworkTransformChild::HandleChildTransform>("HandleChildTransform"));
    m_SimpleServer.RegisterHandlerSafe(
        MsgType::RemovePlayer,
        NetworkMessageDelegate::Bind<&NetworkServer::OnRemovePlayerMessage>("OnRemovePlayerMessage"));
    m_SimpleServer.RegisterHandlerSafe(
        MsgType::Animation,
        NetworkMessageDelegate::Bind<&NetworkAnimator::OnAnimationServerMessage>("OnAnimationServerMessage"));
    m_SimpleServer.RegisterHandlerSafe(
        MsgType::AnimationParameters,
        NetworkMessageDelegate::Bind<&NetworkAnimator::OnAnimationParametersServerMessage>(
            "OnAnimationParametersServerMessage"));
    m_SimpleServer.RegisterHandlerSafe(MsgType::AnimationTrigger,
                                       NetworkMessageDelegate::Bind<&NetworkAnimator::OnAnimationTriggerServerMessage>(
                                           "OnAnimationTriggerServerMessage"));
    SetMaxPacketSizeFromTopology();
}

bool NetworkServer::Configure(const ConnectionConfig& config, int maxConnections)
{
    return get_instance().m_SimpleServer.Configure(config, maxConnections);
}

bool NetworkServer::Configure(const HostTopology& topology)
{
    return get_instance().m_SimpleServer.Configure(topology);
}

// Sets the delay on the present connections and keeps it for later ones, which get it in
// OnConnected. Empty slots in the list are skipped.
void NetworkServer::InternalSetMaxDelay(float seconds)
{
    for (const auto& connection : m_SimpleServer.get_connections())
        if (connection)
            connection->SetMaxDelay(seconds);
    m_MaxDelay = seconds;
}

// ---- becoming the host -----------------------------------------------------------------------

NetworkClient* NetworkServer::BecomeHost(NetworkClient* oldClient, int port, const MatchInfo* matchInfo,
                                         int oldConnectionId, const std::vector<NetworkSystem::PeerInfoMessage>& peers)
{
    return get_instance().BecomeHostInternal(oldClient, port, matchInfo, oldConnectionId, peers);
}

// Turns a client into the host in a fixed order: listen, take over the client's objects, drop the
// old client, then join the new server as a local client and ask for a player. When a check or the
// listen on a port fails it returns null before the old client is touched.
NetworkClient* NetworkServer::BecomeHostInternal(NetworkClient* oldClient, int port, const MatchInfo* matchInfo,
                                                 int oldConnectionId,
                                                 const std::vector<NetworkSystem::PeerInfoMessage>& peers)
{
    if (s_Active)
    {
        if (LogFilter::get_logError())
            Debug::LogError("BecomeHost: the server is already active");
        return nullptr;
    }
    if (!NetworkClient::get_active())
    {
        if (LogFilter::get_logError())
            Debug::LogError("BecomeHost: no client is active");
        return nullptr;
    }
    if (matchInfo == nullptr)
    {
        if (LogFilter::get_logDev())
            Debug::Log(Format("BecomeHost: listening on port %d", port));
        if (!Listen(port))
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format("BecomeHost: listening on port %d failed", port));
            return nullptr;
        }
    }
    else
    {
        if (LogFilter::get_logDev())
            Debug::Log(Format("BecomeHost: match %llu", static_cast<unsigned long long>(matchInfo->networkId)));
        ListenRelay(matchInfo->address, matchInfo->port, matchInfo->networkId, Utility::GetSourceID(),
                    matchInfo->nodeId);
    }

    // A copy: starting an object may change the client's table.
    const NetworkScene::LocalObjects clientObjects = ClientScene::get_objects();
    for (const auto& [id, reference] : clientObjects)
    {
        NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
        if (identity == nullptr)
            continue;
        const GameObjectRef gameObject = identity->get_gameObject();
        if (!gameObject)
            continue;
        NetworkIdentity::AddNetworkId(identity->get_netId().get_Value());
        // The object enters the server's table under the net id it already had, and before
        // OnStartServer, so a lookup made while it starts finds it.
        m_NetworkScene.SetLocalObject(identity->get_netId(), gameObject, false, false);
        identity->OnStartServer(true);
    }

    if (LogFilter::get_logDev())
        Debug::Log(Format("BecomeHost: the old connection was %d", oldConnectionId));
    RegisterMessageHandlers();
    // The removal stands first in the condition, so it happens whatever the log level. A missing
    // client is only logged and the takeover goes on.
    if (!NetworkClient::RemoveClient(oldClient) && LogFilter::get_logError())
        Debug::LogError("BecomeHost: the old client was not in the client list");

    if (LogFilter::get_logDev())
        Debug::Log("BecomeHost: reconnecting the local client");
    NetworkClient* newLocalClient = ClientScene::ReconnectLocalServer();
    ClientScene::Ready(newLocalClient != nullptr ? newLocalClient->get_connection() : nullptr);
    ClientScene::SetReconnectId(oldConnectionId, peers);
    ClientScene::AddPlayer(ClientScene::get_readyConnection(), 0);
    return newLocalClient;
}

// ---- local and external connections ----------------------------------------------------------

int NetworkServer::AddLocalClient(LocalClient* localClient)
{
    // One local client at a time: a second gets -1 and nothing changes.
    if (!m_LocalConnections.empty())
    {
        Debug::LogError("The server already has a local client; a second one is refused");
        return -1;
    }
    m_LocalConnection = std::make_shared<ZLocalConnectionToClient>(localClient);
    // Id 0 is the local client's slot; RemoveLocalClient empties slot 0 by that number.
    m_LocalConnection->connectionId = 0;
    m_SimpleServer.SetConnectionAtIndex(m_LocalConnection);
    m_LocalConnections.push_back(m_LocalConnection);
    // The connection is in both lists by now, so a Connect handler can find it.
    m_LocalConnection->InvokeHandlerNoData(MsgType::Connect);
    return 0;
}

void NetworkServer::EndLocalConnection(ZLocalConnectionToClient& local)
{
    local.Disconnect();
    // A transport connection leaves its objects' observers as it disconnects; the local one has
    // no transport host and stays among them. Left there, it would keep the next host client,
    // which takes the same connection id 0, from observing those objects.
    local.RemoveObservers();
    local.Dispose();
}

void NetworkServer::RemoveLocalClient(const NetworkConnection& localClientConnection)
{
    // Matches by id, not by pointer, and stops at the first match, because the erase invalidates
    // the iterator.
    for (auto it = m_LocalConnections.begin(); it != m_LocalConnections.end(); ++it)
        if (*it && (*it)->connectionId == localClientConnection.connectionId)
        {
            m_LocalConnections.erase(it);
            break;
        }
    if (m_LocalConnection)
    {
        // Held while it ends: the list above may have held its last other share.
        const std::shared_ptr<ZLocalConnectionToClient> local = std::move(m_LocalConnection);
        // The move has already left m_LocalConnection null, so code called from the disconnect
        // sees no local connection there.
        EndLocalConnection(*local);
    }
    // Lets ActivateLocalClientScene run again for the next local client.
    s_LocalClientActive = false;
    m_SimpleServer.RemoveConnectionAtIndex(0);
}

// Starts the server's existing objects on the client side of a host. The flag is set before the
// loop, so a call made again from OnStartClient returns at once.
void NetworkServer::ActivateLocalClientScene()
{
    if (s_LocalClientActive)
        return;
    s_LocalClientActive = true;
    // A copy: starting an object as client may change the table.
    const NetworkScene::LocalObjects objects = m_NetworkScene.get_localObjects();
    for (const auto& [id, reference] : objects)
    {
        NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
        if (identity == nullptr || identity->get_isClient())
            continue;
        const GameObjectRef gameObject = identity->get_gameObject();
        if (LogFilter::get_logDev())
            Debug::Log(Format("Local client scene: %s %s", id.ToString().c_str(),
                              gameObject ? gameObject.get_name().c_str() : "null"));
        // The client's table gets the object before its start, so OnStartClient can look it up
        // there.
        ClientScene::SetLocalObject(id, gameObject);
        identity->OnStartClient();
    }
}

void NetworkServer::SetLocalObjectOnServer(NetworkInstanceId netId, const GameObjectRef& obj)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("Server object %s: %s", netId.ToString().c_str(), obj ? obj.get_name().c_str() : "null"));
    m_NetworkScene.SetLocalObject(netId, obj, false, true);
}

// Takes in a connection made outside the simple server. A null connection or a negative id is
// refused silently; an id over the limit or a slot in use is refused with an error.
bool NetworkServer::AddExternalConnection(const std::shared_ptr<NetworkConnection>& connection)
{
    NetworkServer& server = get_instance();
    if (connection == nullptr || connection->connectionId < 0)
        return false;
    const int id = connection->connectionId;
    if (id > NetworkServerSimple::kMaxConnectionId)
    {
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("External connection %d refused: ids stop at %d", id, NetworkServerSimple::kMaxConnectionId));
        return false;
    }
    const auto& connections = server.m_SimpleServer.get_connections();
    // An id past the end of the list counts as free, and testing the size first keeps the index
    // within it.
    if (static_cast<size_t>(id) < connections.size() && connections[static_cast<size_t>(id)] != nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("External connection %d refused: its slot is taken", id));
        return false;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("External connection %d added", id));
    server.m_SimpleServer.SetConnectionAtIndex(connection);
    server.m_ExternalConnections.insert(id);
    connection->InvokeHandlerNoData(MsgType::Connect);
    return true;
}

// Works only for ids that AddExternalConnection took in, so a transport connection cannot be
// removed this way. The connection leaves the objects it observes but is not disconnected or
// disposed of here.
bool NetworkServer::RemoveExternalConnection(int connectionId)
{
    NetworkServer& server = get_instance();
    if (server.m_ExternalConnections.count(connectionId) == 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("External connection %d is not known", connectionId));
        return false;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("External connection %d removed", connectionId));
    if (const std::shared_ptr<NetworkConnection> connection = server.m_SimpleServer.FindConnection(connectionId))
        connection->RemoveObservers();
    server.m_SimpleServer.RemoveConnectionAtIndex(connectionId);
    server.m_ExternalConnections.erase(connectionId);
    return true;
}

// ---- connection callbacks ------------------------------------------------------------------

void NetworkServer::OnConnected(NetworkConnection& connection)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Server: connection %d connected", connection.connectionId));
    // Set before the Connect handler runs, so the handler already finds the delay in place; the
    // script table is sent after it.
    connection.SetMaxDelay(m_MaxDelay);
    connection.InvokeHandlerNoData(MsgType::Connect);
    SendCrc(connection);
}

// The Disconnect handler runs first, while players and observers are still there, then come the
// warnings, and the observers and disposal last. A handler that removes the connection's players
// therefore gets no warning about them.
void NetworkServer::OnDisconnected(NetworkConnection& connection)
{
    connection.InvokeHandlerNoData(MsgType::Disconnect);
    for (const PlayerController& player : connection.get_playerControllers())
        if (player.gameObject && LogFilter::get_logWarn())
            Debug::LogWarning(Format("Connection %d went away with player %d still present; its object is not "
                                     "destroyed here",
                                     connection.connectionId, player.playerControllerId));
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Server: connection %d disconnected", connection.connectionId));
    connection.RemoveObservers();
    connection.Dispose();
}

void NetworkServer::OnData(NetworkConnection& connection, int receivedSize, int channelId)
{
    // The received bytes lie in the simple server's message buffer; receivedSize says how much of
    // it belongs to this call.
    connection.TransportRecieve(m_SimpleServer.get_messageBuffer(), receivedSize, channelId);
}

void NetworkServer::SendCrc(NetworkConnection& connection)
{
    if (!NetworkCRC::get_scriptCRCCheck())
        return;
    NetworkSystem::CRCMessage message;
    // Makes the optional list exist, so an empty script table is sent as a list with no entries.
    message.scripts.emplace();
    for (const auto& [name, channel] : NetworkCRC::get_singleton().get_scripts())
        message.scripts->push_back(NetworkSystem::CRCMessageEntry{name, static_cast<uint8_t>(channel)});
    connection.Send(MsgType::CRC, message);
}

// ---- errors --------------------------------------------------------------------------------

void NetworkServer::GenerateConnectError(int error)
{
    if (LogFilter::get_logError())
        Debug::LogError(Format("Server connect error %d", error));
    GenerateError(nullptr, error);
}

void NetworkServer::GenerateDataError(NetworkConnection& connection, int error)
{
    if (LogFilter::get_logError())
        Debug::LogError(
            Format("Server data error on connection %d: transport error %d", connection.connectionId, error));
    GenerateError(&connection, error);
}

void NetworkServer::GenerateDisconnectError(NetworkConnection& connection, int error)
{
    if (LogFilter::get_logError())
        Debug::LogError(Format("Server disconnect error %d on connection %s (id %d)", error,
                               connection.ToString().c_str(), connection.connectionId));
    GenerateError(&connection, error);
}

// Hands the error to a registered handler in the form a network message would have: it is written
// and read back, since handlers take a reader. With no handler or no connection it does nothing,
// the log line having been written by the caller.
void NetworkServer::GenerateError(NetworkConnection* connection, int error)
{
    if (m_SimpleServer.get_handlers().count(MsgType::Error) == 0 || connection == nullptr)
        return;
    NetworkSystem::ErrorMessage message;
    message.errorCode = error;
    NetworkWriter writer;
    message.Serialize(writer);
    NetworkReader reader(writer);
    connection->InvokeHandler(MsgType::Error, &reader, 0);
}

// ---- the frame -----------------------------------------------------------------------------

void NetworkServer::Update()
{
    NetworkServer* server = TryGetInstance();
    if (server == nullptr)
        return;
    // ClearInstance reads this depth to learn that the server is still in use. It is a count, not
    // a flag, because a handler may call Update again: a server shut down at depth 2 is deleted
    // only by the outer call.
    ++server->m_UpdateDepth;
    server->InternalUpdate();
    --server->m_UpdateDepth;
    if (server == s_Retired && server->m_UpdateDepth == 0)
    {
        s_Retired = nullptr;
        delete server;
    }
}

void NetworkServer::InternalUpdate()
{
    m_SimpleServer.Update();
    // A handler may have shut this server down: what it held is not updated further.
    if (TryGetInstance() != this)
        return;
    if (s_DontListen)
        m_SimpleServer.UpdateConnections();
    UpdateServerObjects();
}

void NetworkServer::UpdateServerObjects()
{
    // A copy: an update may destroy objects and so change the table. Kept in a reused list,
    // not a copied map: a map's nodes cost an allocation each, every frame.
    m_UpdateList.clear();
    for (const auto& entry : m_NetworkScene.get_localObjects())
        m_UpdateList.push_back(entry);
    // An object destroyed earlier in this pass is still in the copied list; its reference no
    // longer resolves and it is passed over.
    for (const auto& [id, reference] : m_UpdateList)
    {
        // A behaviour's state write may have shut the server down.
        if (TryGetInstance() != this)
            return;
        NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
        if (identity == nullptr)
            continue;
        // A raise from one object is logged with its id and the loop goes on to the next.
        try
        {
            identity->ZarnetUpdate();
        }
        catch (const MonoException& e)
        {
            Debug::LogError(
                Format("State update of object %s raised: %s", id.ToString().c_str(), e.GetMessage().c_str()));
        }
        catch (const std::exception& e)
        {
            Debug::LogError(Format("State update of object %s failed: %s", id.ToString().c_str(), e.what()));
        }
    }
    // Counted after the test, so update 0 prunes and then each kPruneInterval-th one. A pass cut
    // short by a shutdown is not counted.
    if (m_UpdateCount++ % kPruneInterval == 0)
        CheckForNullObjects();
}

// Collects the dead ids first and removes them afterwards, because erasing from the table inside
// the loop would break the iteration. m_RemoveList is empty again on return, ready for the next
// pass.
void NetworkServer::CheckForNullObjects()
{
    for (const auto& [id, reference] : m_NetworkScene.get_localObjects())
    {
        NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
        if (identity == nullptr || !identity->get_gameObject())
            m_RemoveList.push_back(id);
    }
    if (m_RemoveList.empty())
        return;
    for (const NetworkInstanceId id : m_RemoveList)
        m_NetworkScene.RemoveLocalObject(id);
    m_RemoveList.clear();
}

// ---- stopping ------------------------------------------------------------------------------

void NetworkServer::DisconnectAll()
{
    get_instance().InternalDisconnectAll();
}

// Ends the transport connections, then the local one, and clears the active flags. The instance
// itself stays; Shutdown goes on to stop the host and drop the instance.
void NetworkServer::InternalDisconnectAll()
{
    m_SimpleServer.DisconnectAllConnections();
    if (m_LocalConnection)
    {
        const std::shared_ptr<ZLocalConnectionToClient> local = std::move(m_LocalConnection);
        EndLocalConnection(*local);
    }
    s_Active = false;
    s_LocalClientActive = false;
}

// Does not create a server just to stop it, but resets the flags even when there is none.
void NetworkServer::Shutdown()
{
    if (NetworkServer* server = TryGetInstance())
    {
        server->InternalDisconnectAll();
        // s_DontListen is still needed here, which is why it is reset only at the end.
        if (!s_DontListen)
            server->m_SimpleServer.Stop();
        ClearInstance();
    }
    s_DontListen = false;
    s_Active = false;
}

void NetworkServer::Reset()
{
    GetTransportCalls().Shutdown();
    GetTransportCalls().Init();
    ClearInstance();
    s_Active = false;
}

// ---- spawned objects and sending -----------------------------------------------------------

NetworkIdentity* NetworkServer::FindLocalObject(NetworkInstanceId netId)
{
    NetworkIdentity* identity = nullptr;
    if (NetworkServer* server = TryGetInstance())
        server->m_NetworkScene.GetNetworkIdentity(netId, identity);
    return identity;
}

GameObjectRef NetworkServer::FindLocalGameObject(NetworkInstanceId netId)
{
    NetworkServer* server = TryGetInstance();
    return server != nullptr ? server->m_NetworkScene.FindLocalObject(netId) : GameObjectRef();
}

namespace
{
// The writer's written bytes, or none for a writer no receiver could read (an error line).
// More than 32767 bytes raise before anything is sent.
bool SendableBytes(const NetworkWriter& writer, const uint8_t*& bytes, int& count)
{
    // The bytes handed out are a view into the segment's array, not a copy: the writer must not
    // change until the send is over.
    const ByteArraySegment segment = writer.AsArraySegment();
    // Tested before the unsendable mark, so a writer that is both raises.
    if (segment.count > 32767)
        throw OrvaneException("The writer holds more than 32767 bytes; nothing sent");
    if (writer.IsUnsendable())
    {
        if (LogFilter::get_logError())
            Debug::LogError("A writer marked unsendable is refused; nothing sent to the ready connections");
        return false;
    }
    bytes = segment.array->data() + segment.offset;
    count = static_cast<int>(segment.count);
    return true;
}

void WarnFailedReadySend(const GameObjectRef& contextObject)
{
    if (LogFilter::get_logWarn())
        Debug::LogWarning(Format("A send to the ready connections failed for %s",
                                 contextObject ? contextObject.get_name().c_str() : "all ready connections"));
}
} // namespace

// With no object the bytes go to the ready connections of the whole server; with one, to the ready
// observers of that object. A connection that is not ready is skipped and does not count as a
// failure.
void NetworkServer::SendBytesToReady(const GameObjectRef& contextObject, const uint8_t* buffer, int numBytes,
                                     int channelId)
{
    if (!contextObject)
    {
        // The local connection sits in slot 0 of this list: it hears each send once.
        bool success = true;
        // Loops over a copy that shares ownership, since a send may end a connection and change
        // the server's list.
        for (const auto& connection : std::vector<std::shared_ptr<NetworkConnection>>(get_connections()))
            if (connection && connection->isReady && !connection->SendBytes(buffer, numBytes, channelId))
                success = false;
        if (!success)
            WarnFailedReadySend(contextObject);
        return;
    }
    NetworkIdentity* identity = NetworkIdentity::FindOn(contextObject);
    if (identity == nullptr || identity->get_observers() == nullptr)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Nothing sent: %s has no observers", contextObject.get_name().c_str()));
        return;
    }
    SendBytesToReadyObservers(*identity, buffer, numBytes, channelId);
}

void NetworkServer::SendWriterToReady(const GameObjectRef& contextObject, const NetworkWriter& writer, int channelId)
{
    const uint8_t* bytes = nullptr;
    int count = 0;
    if (SendableBytes(writer, bytes, count))
        SendBytesToReady(contextObject, bytes, count, channelId);
}

// Skips the identity lookup of SendWriterToReady and, unlike it, says nothing when the object has
// no observer list.
void NetworkServer::SendWriterToObservers(NetworkIdentity& identity, const NetworkWriter& writer, int channelId)
{
    const uint8_t* bytes = nullptr;
    int count = 0;
    if (SendableBytes(writer, bytes, count))
        SendBytesToReadyObservers(identity, bytes, count, channelId);
}

void NetworkServer::SendBytesToReadyObservers(NetworkIdentity& identity, const uint8_t* bytes, int count, int channelId)
{
    const std::vector<std::shared_ptr<NetworkConnection>>* list = identity.get_observers();
    if (list == nullptr)
        return;
    bool success = true;
    // By index: a send may end a connection, and the list is only read.
    for (size_t i = 0; i < list->size(); ++i)
    {
        // The share keeps the connection alive through its send even if the observer list drops
        // it.
        const std::shared_ptr<NetworkConnection> connection = (*list)[i];
        if (connection && connection->isReady && !connection->SendBytes(bytes, count, channelId))
            success = false;
    }
    if (!success)
        WarnFailedReadySend(identity.get_gameObject());
}

void NetworkServer::SetActiveForTests(bool active, bool localClientActive)
{
    s_Active = active;
    s_LocalClientActive = localClientActive;
}

// The channel count is used only while no topology is set; the packet size goes into the field
// that listening also writes.
void NetworkServer::SetConfigurationForTests(int numChannels, uint16_t maxPacketSize)
{
    s_NumChannelsForTests = numChannels;
    s_MaxPacketSize = maxPacketSize;
}

bool NetworkServer::AddConnectionForTests(const std::shared_ptr<NetworkConnection>& connection)
{
    return get_instance().m_SimpleServer.SetConnectionAtIndex(connection);
}

void NetworkServer::SetLocalConnectionsForTests(std::vector<std::shared_ptr<NetworkConnection>> connections)
{
    get_instance().m_LocalConnections = std::move(connections);
}

// Puts these statics back to their starting values, so they do not carry over to the next test.
void NetworkServer::ResetForTests()
{
    ClearInstance();
    s_Active = false;
    s_DontListen = false;
    s_LocalClientActive = false;
    s_MaxPacketSize = 0;
    s_NumChannelsForTests = 0;
}
} // namespace OrvaneEngine::Networking

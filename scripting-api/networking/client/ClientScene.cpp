// The client scene's players, readiness, reconnect data, shutdown, the host's own client and
// the handler tables.
#include "scripting-api/networking/client/ClientScene.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <memory>
#include <vector>

namespace OrvaneEngine::Networking
{
// The methods here change this together with s_ReadyConnection, so true means that a connection is
// held. AddPlayer relies on that when it uses the connection without a null check.
bool ClientScene::s_IsReady = false;
// Shared ownership keeps the connection alive for as long as the scene counts as ready on it.
std::shared_ptr<NetworkConnection> ClientScene::s_ReadyConnection;
// Indexed by player controller id. A slot without a player holds a default PlayerController, so
// the size of the list says nothing about how many players exist.
std::vector<PlayerController> ClientScene::s_LocalPlayers;
// -1 means that no reconnect is pending. Any other value is the old connection's id, which
// AddPlayer looks for in the peer list.
int ClientScene::s_ReconnectId = -1;
std::optional<ClientScene::SpawnableObjects> ClientScene::s_SpawnableObjects;
bool ClientScene::s_IsSpawnFinished = false;
std::vector<ClientScene::PendingOwner> ClientScene::s_PendingOwnerIds;

namespace
{
// An absent list and an empty one differ: while reconnecting, AddPlayer fails without a list, but
// with an empty one it sends nothing, ends the reconnect and returns true.
std::optional<std::vector<NetworkSystem::PeerInfoMessage>>& Peers()
{
    static std::optional<std::vector<NetworkSystem::PeerInfoMessage>> s_Peers;
    return s_Peers;
}

// The local clients the scene made; a client's list keeps only their addresses.
std::vector<std::unique_ptr<LocalClient>>& LocalClients()
{
    static std::vector<std::unique_ptr<LocalClient>> s_Clients;
    return s_Clients;
}

// Shut-down local clients, off the server, kept until the next local client starts: a manager
// or a game may still hold one and stop it again, and a handler of one may have shut them down
// while its update runs. One whose delivery still runs is kept longer.
std::vector<std::unique_ptr<LocalClient>>& RetiredLocalClients()
{
    static std::vector<std::unique_ptr<LocalClient>> s_Clients;
    return s_Clients;
}

void FreeRetiredLocalClients()
{
    std::vector<std::unique_ptr<LocalClient>>& retired = RetiredLocalClients();
    // Erasing the pointer destroys the client. One that is delivering is still running on the call
    // stack, so it stays until a later call finds it idle.
    std::erase_if(retired, [](const std::unique_ptr<LocalClient>& client) { return !client->get_delivering(); });
}

// Accepts null because Ready and RemovePlayer write their log line before they check the
// connection.
std::string NameOf(const std::shared_ptr<NetworkConnection>& connection)
{
    return connection != nullptr ? connection->ToString() : std::string("none");
}

// The extra message's bytes and size as the add-player and reconnect messages carry them.
void WriteExtraMessage(const MessageBase* extraMessage, int32_t& size, ByteArray& bytes)
{
    // Size and bytes then keep the values the message was created with.
    if (extraMessage == nullptr)
        return;
    NetworkWriter writer;
    extraMessage->Serialize(writer);
    bytes = writer.ToArray();
    // The position after serializing is the number of bytes written, so it is read once the
    // message is complete.
    size = writer.get_Position();
}
} // namespace

const std::optional<std::vector<NetworkSystem::PeerInfoMessage>>& ClientScene::get_peers()
{
    return Peers();
}

// Built on the first call, so it does not depend on the order in which statics of other source
// files are initialized.
NetworkScene& ClientScene::Scene()
{
    static NetworkScene s_Scene;
    return s_Scene;
}

// ---- players ---------------------------------------------------------------------------------

bool ClientScene::AddPlayer(int16_t playerControllerId)
{
    // A null connection means the one that is ready already; the call fails if there is none.
    return AddPlayer(nullptr, playerControllerId, nullptr);
}

bool ClientScene::AddPlayer(const std::shared_ptr<NetworkConnection>& readyConn, int16_t playerControllerId)
{
    return AddPlayer(readyConn, playerControllerId, nullptr);
}

// Checks the id, makes its slot, settles which connection to use and then sends one of two things:
// a plain AddPlayer request, or, while a reconnect id is set, a ReconnectPlayer request for each
// player the old connection had. True means the request went through this path, not that a player
// exists: the slot is still empty and InternalAddPlayer fills it.
bool ClientScene::AddPlayer(const std::shared_ptr<NetworkConnection>& readyConn, int16_t playerControllerId,
                            const MessageBase* extraMessage)
{
    if (playerControllerId < 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("AddPlayer: player id %d is negative", playerControllerId));
        return false;
    }
    if (playerControllerId > kMaxPlayerControllerId)
    {
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("AddPlayer: player id %d is above the maximum %d", playerControllerId, kMaxPlayerControllerId));
        return false;
    }
    if (playerControllerId > kWarnPlayerControllerId && LogFilter::get_logWarn())
        Debug::LogWarning(Format("AddPlayer: player id %d is high; each id takes a slot", playerControllerId));
    // Slots are added up to and including the id: id 2 on an empty list gives slots 0, 1 and 2.
    // They stay even when a later check refuses the call.
    while (static_cast<int>(s_LocalPlayers.size()) <= playerControllerId)
        s_LocalPlayers.emplace_back();

    if (readyConn != nullptr)
    {
        // Recorded only: no ready message, and the connection's own flag stays.
        s_IsReady = true;
        s_ReadyConnection = readyConn;
    }
    else if (!s_IsReady)
    {
        if (LogFilter::get_logError())
            Debug::LogError("AddPlayer: the client is not ready");
        return false;
    }

    // An id counts as taken when the connection has an entry for it that is valid and still has
    // its game object. An entry whose object is gone does not block the id.
    PlayerController existing;
    if (s_ReadyConnection->GetPlayerController(playerControllerId, existing) && existing.IsValid() &&
        existing.gameObject)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("AddPlayer: player id %d is in use already", playerControllerId));
        return false;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("AddPlayer: player id %d on %s", playerControllerId, NameOf(s_ReadyConnection).c_str()));

    if (s_ReconnectId == -1)
    {
        NetworkSystem::AddPlayerMessage message;
        message.playerControllerId = playerControllerId;
        WriteExtraMessage(extraMessage, message.extraMessageSize, message.extraMessageBytes);
        s_ReadyConnection->Send(MsgType::AddPlayer, message);
        return true;
    }

    if (LogFilter::get_logDebug())
        Debug::Log(Format("AddPlayer: reconnecting as connection %d", s_ReconnectId));
    if (!Peers().has_value())
    {
        // Dropping the reconnect state before returning lets the next AddPlayer send a plain
        // request instead of failing here again.
        SetReconnectId(-1, nullptr);
        if (LogFilter::get_logError())
            Debug::LogError("AddPlayer: reconnecting without a peer list");
        return false;
    }
    // A copy: sending may reach a handler that changes the peer list.
    const std::vector<NetworkSystem::PeerInfoMessage> peers = *Peers();
    // Holds the connection through the loop, as a handler reached from Send may clear
    // s_ReadyConnection.
    const std::shared_ptr<NetworkConnection> connection = s_ReadyConnection;
    for (const NetworkSystem::PeerInfoMessage& peer : peers)
    {
        // Skips peers that list no players and peers that stand for some other connection.
        if (!peer.playerIds.has_value() || peer.connectionId != s_ReconnectId)
            continue;
        // The ids come from the peer's list and not from the argument. With reconnect id 3 and a
        // peer 3 that had players 0 and 1, two messages go out, both with oldConnectionId 3, and
        // each carries the same extra message.
        for (const NetworkSystem::PeerInfoPlayer& player : *peer.playerIds)
        {
            NetworkSystem::ReconnectMessage message;
            message.oldConnectionId = s_ReconnectId;
            message.playerControllerId = player.playerControllerId;
            message.netId = player.netId;
            WriteExtraMessage(extraMessage, message.extraMessageSize, message.extraMessageBytes);
            connection->Send(MsgType::ReconnectPlayer, message);
        }
    }
    // A reconnect is used up by one call; later calls add players in the plain way.
    SetReconnectId(-1, nullptr);
    return true;
}

bool ClientScene::GetPlayerController(int16_t playerControllerId, PlayerController& player)
{
    // Cleared first, so a caller that ignores a false result does not go on with an older player.
    player = PlayerController();
    // The negative test must come first: cast to size_t, -1 would become a huge index. With two
    // slots, ids 0 and 1 pass and 2 is refused.
    if (playerControllerId < 0 || static_cast<size_t>(playerControllerId) >= s_LocalPlayers.size())
    {
        if (LogFilter::get_logWarn())
            Debug::Log(Format("GetPlayerController: no slot for player id %d", playerControllerId));
        return false;
    }
    const PlayerController& slot = s_LocalPlayers[static_cast<size_t>(playerControllerId)];
    if (!slot.IsValid())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("GetPlayerController: slot %d holds no player", playerControllerId));
        return false;
    }
    player = slot;
    // A valid slot whose game object is gone gives false, although player has been filled in by
    // then.
    return static_cast<bool>(player.gameObject);
}

// Records a player in two places, the scene's slot and the ready connection's own list. AddPlayer
// and RemovePlayer look it up in the connection while GetPlayerController reads the slot, so both
// have to be written together.
void ClientScene::InternalAddPlayer(NetworkIdentity* view, int16_t playerControllerId)
{
    if (LogFilter::get_logDebug())
        Debug::LogWarning(Format("InternalAddPlayer: player id %d", playerControllerId));
    // The id may come from the wire: outside AddPlayer's bounds it would grow the list without
    // limit or index below it.
    if (playerControllerId < 0 || playerControllerId > kMaxPlayerControllerId)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("InternalAddPlayer: player id %d is outside 0 to %d", playerControllerId,
                                   kMaxPlayerControllerId));
        return;
    }
    if (s_ReadyConnection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("InternalAddPlayer: no ready connection for player id %d", playerControllerId));
        return;
    }
    if (static_cast<size_t>(playerControllerId) >= s_LocalPlayers.size())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("InternalAddPlayer: player id %d has no slot yet", playerControllerId));
        // The bounds check above limits this growth: id 3 on a list of one slot brings it to four.
        while (static_cast<size_t>(playerControllerId) >= s_LocalPlayers.size())
            s_LocalPlayers.emplace_back();
    }
    // Without an identity the player is still recorded, with an empty game object reference.
    PlayerController player(view != nullptr ? view->get_gameObject() : GameObjectRef(), playerControllerId);
    player.identity = view;
    s_LocalPlayers[static_cast<size_t>(playerControllerId)] = player;
    s_ReadyConnection->SetPlayerController(player);
}

// Looks the player up on the ready connection, tells the other side, then takes it out of the
// connection and the slot and destroys its object last. The result is false, with nothing changed,
// when there is no ready connection or it has no such player.
bool ClientScene::RemovePlayer(int16_t playerControllerId)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("RemovePlayer: player id %d on %s", playerControllerId, NameOf(s_ReadyConnection).c_str()));
    if (s_ReadyConnection == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("RemovePlayer: no ready connection for player id %d", playerControllerId));
        return false;
    }
    // Keeps the connection alive until the end, even if something reached from Send drops the
    // scene's own reference.
    const std::shared_ptr<NetworkConnection> connection = s_ReadyConnection;
    // Filled in before the entries are cleared, so the game object can still be reached for the
    // destroy step below.
    PlayerController player;
    if (!connection->GetPlayerController(playerControllerId, player))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("RemovePlayer: no player with id %d", playerControllerId));
        return false;
    }
    NetworkSystem::RemovePlayerMessage message;
    message.playerControllerId = playerControllerId;
    connection->Send(MsgType::RemovePlayer, message);
    connection->RemovePlayerController(playerControllerId);
    // GetPlayerController found it, so the id is in 0..32 and the slot may be filled.
    while (static_cast<size_t>(playerControllerId) >= s_LocalPlayers.size())
        s_LocalPlayers.emplace_back();
    s_LocalPlayers[static_cast<size_t>(playerControllerId)] = PlayerController();
    if (player.gameObject)
        ObjectRefBase::Destroy(player.gameObject);
    return true;
}

// ---- readiness ------------------------------------------------------------------------------

bool ClientScene::Ready(const std::shared_ptr<NetworkConnection>& conn)
{
    // Being ready is not replaced by a second call: the state has to be cleared first, by a
    // disconnect, SetReady with null or Shutdown.
    if (s_IsReady)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Ready: the client is ready already");
        return false;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Ready on %s", NameOf(conn).c_str()));
    if (conn == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Ready: no connection");
        return false;
    }
    // Sent before the flags change, so a handler that runs inside Send still finds the client not
    // ready.
    conn->Send(MsgType::Ready, NetworkSystem::ReadyMessage());
    s_IsReady = true;
    s_ReadyConnection = conn;
    conn->isReady = true;
    return true;
}

// Records the connection without sending a message or touching its isReady flag, unlike Ready.
// Null makes the client not ready.
void ClientScene::SetReady(std::shared_ptr<NetworkConnection> connection)
{
    s_ReadyConnection = std::move(connection);
    // Reads the member, because the parameter has been moved from and is empty by now.
    s_IsReady = s_ReadyConnection != nullptr;
}

void ClientScene::HandleClientDisconnect(const NetworkConnection* connection)
{
    // Compared by address, so the end of any other connection leaves the client ready.
    if (connection != nullptr && s_ReadyConnection.get() == connection && s_IsReady)
    {
        s_IsReady = false;
        s_ReadyConnection.reset();
    }
}

void ClientScene::SetReconnectId(int newReconnectId, const std::vector<NetworkSystem::PeerInfoMessage>* peers)
{
    s_ReconnectId = newReconnectId;
    // The list is copied, so the caller's may go away afterwards. A null pointer drops the stored
    // list, which is how AddPlayer ends a reconnect together with the id -1.
    if (peers != nullptr)
        Peers() = *peers;
    else
        Peers().reset();
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Reconnect id set to %d", newReconnectId));
}

// ---- the host's own client and shutdown --------------------------------------------------------

LocalClient* ClientScene::MakeLocalClient(bool generateConnectMsg)
{
    // The start of a new local client is the point where old retired ones are released.
    FreeRetiredLocalClients();
    LocalClients().push_back(std::make_unique<LocalClient>());
    // The address stays good when the list grows, since growing moves the owning pointers and not
    // the client. The scene remains the owner, so callers must not delete it.
    LocalClient* client = LocalClients().back().get();
    NetworkServer::get_instance().ActivateLocalClientScene();
    client->InternalConnectLocalServer(generateConnectMsg);
    return client;
}

LocalClient* ClientScene::ConnectLocalServer()
{
    return MakeLocalClient(true);
}

LocalClient* ClientScene::ReconnectLocalServer()
{
    // Differs from ConnectLocalServer just in asking for no connect message.
    return MakeLocalClient(false);
}

// Clears the scene and its statics first, then ends the local clients in two passes and finally
// restarts the transport if no server is active. Clients are retired and not destroyed, because
// the call may come from a handler of one of them.
void ClientScene::Shutdown()
{
    Scene().Shutdown();
    s_LocalPlayers = std::vector<PlayerController>();
    s_PendingOwnerIds = std::vector<PendingOwner>();
    s_SpawnableObjects.reset();
    s_ReadyConnection.reset();
    s_IsReady = false;
    s_IsSpawnFinished = false;
    s_ReconnectId = -1;
    // The local clients end with the world they belonged to; a client still listed is
    // replaced by an absent entry as it goes.
    for (const std::unique_ptr<LocalClient>& client : LocalClients())
        client->Shutdown();
    // A second pass, so every client has been shut down before the first one leaves the server and
    // changes owner.
    for (std::unique_ptr<LocalClient>& client : LocalClients())
    {
        // Off the server now, as a freed one is.
        client->LeaveServer();
        RetiredLocalClients().push_back(std::move(client));
    }
    // The moves left null pointers behind. They must go, as the next Shutdown would otherwise call
    // through them.
    LocalClients().clear();
    // Restarting the transport would close a running server's host too.
    if (!NetworkServer::get_active())
    {
        // Shutdown followed by Init leaves the transport ready for the next client.
        GetTransportCalls().Shutdown();
        GetTransportCalls().Init();
    }
}

// A local client lives in the server's process, so it gets its own handlers for spawning, hiding
// and destroying, and none here for variable updates, ownership, sync lists or the end of
// spawning. Those messages are handled for a remote client, which has to build and update its own
// copies of the objects.
void ClientScene::RegisterSystemHandlers(NetworkClient& client, bool localClient)
{
    if (localClient)
    {
        client.RegisterHandlerSafe(MsgType::ObjectDestroy, NetworkMessageDelegate::Bind<&OnLocalClientObjectDestroy>(
                                                               "OnLocalClientObjectDestroy"));
        client.RegisterHandlerSafe(MsgType::ObjectHide,
                                   NetworkMessageDelegate::Bind<&OnLocalClientObjectHide>("OnLocalClientObjectHide"));
        client.RegisterHandlerSafe(MsgType::ObjectSpawn,
                                   NetworkMessageDelegate::Bind<&OnLocalClientObjectSpawn>("OnLocalClientObjectSpawn"));
        client.RegisterHandlerSafe(
            MsgType::ObjectSpawnScene,
            NetworkMessageDelegate::Bind<&OnLocalClientObjectSpawnScene>("OnLocalClientObjectSpawnScene"));
        client.RegisterHandlerSafe(MsgType::ClientAuthority,
                                   NetworkMessageDelegate::Bind<&OnClientAuthority>("OnClientAuthority"));
    }
    else
    {
        client.RegisterHandlerSafe(MsgType::ObjectSpawn, NetworkMessageDelegate::Bind<&OnObjectSpawn>("OnObjectSpawn"));
        client.RegisterHandlerSafe(MsgType::ObjectSpawnScene,
                                   NetworkMessageDelegate::Bind<&OnObjectSpawnScene>("OnObjectSpawnScene"));
        client.RegisterHandlerSafe(MsgType::ObjectSpawnFinished,
                                   NetworkMessageDelegate::Bind<&OnObjectSpawnFinished>("OnObjectSpawnFinished"));
        client.RegisterHandlerSafe(MsgType::ObjectDestroy,
                                   NetworkMessageDelegate::Bind<&OnObjectDestroy>("OnObjectDestroy"));
        // For a remote client hiding runs the same handler as destroying, while a local client has
        // a separate one for each.
        client.RegisterHandlerSafe(MsgType::ObjectHide,
                                   NetworkMessageDelegate::Bind<&OnObjectDestroy>("OnObjectDestroy"));
        client.RegisterHandlerSafe(MsgType::UpdateVars,
                                   NetworkMessageDelegate::Bind<&OnUpdateVarsMessage>("OnUpdateVarsMessage"));
        client.RegisterHandlerSafe(MsgType::Owner, NetworkMessageDelegate::Bind<&OnOwnerMessage>("OnOwnerMessage"));
        client.RegisterHandlerSafe(MsgType::SyncList,
                                   NetworkMessageDelegate::Bind<&OnSyncListMessage>("OnSyncListMessage"));
        client.RegisterHandlerSafe(
            MsgType::Animation,
            NetworkMessageDelegate::Bind<&NetworkAnimator::OnAnimationClientMessage>("OnAnimationClientMessage"));
        client.RegisterHandlerSafe(MsgType::AnimationParameters,
                                   NetworkMessageDelegate::Bind<&NetworkAnimator::OnAnimationParametersClientMessage>(
                                       "OnAnimationParametersClientMessage"));
        client.RegisterHandlerSafe(MsgType::ClientAuthority,
                                   NetworkMessageDelegate::Bind<&OnClientAuthority>("OnClientAuthority"));
    }
    // Calls, events and animation triggers are handled alike for both kinds of client.
    client.RegisterHandlerSafe(MsgType::Rpc, NetworkMessageDelegate::Bind<&OnRPCMessage>("OnRPCMessage"));
    client.RegisterHandlerSafe(MsgType::SyncEvent,
                               NetworkMessageDelegate::Bind<&OnSyncEventMessage>("OnSyncEventMessage"));
    client.RegisterHandlerSafe(MsgType::AnimationTrigger,
                               NetworkMessageDelegate::Bind<&NetworkAnimator::OnAnimationTriggerClientMessage>(
                                   "OnAnimationTriggerClientMessage"));
}

// Unlike Shutdown, this destroys the local clients at once, retired ones included, without
// checking for a running delivery, so it must not be called from a message handler. The transport
// is left as it is.
void ClientScene::ResetForTests()
{
    s_IsReady = false;
    s_ReadyConnection.reset();
    s_LocalPlayers.clear();
    s_ReconnectId = -1;
    Peers().reset();
    s_SpawnableObjects.reset();
    s_IsSpawnFinished = false;
    s_PendingOwnerIds.clear();
    Scene().ClearLocalObjects();
    LocalClients().clear();
    RetiredLocalClients().clear();
}
} // namespace OrvaneEngine::Networking

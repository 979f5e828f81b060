// The server's players and readiness: ready and not-ready with the spawn-finished brackets, the
// player id limits, and the ready, remove-player and command handlers with their authority check.
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <utility>
#include <vector>

namespace OrvaneEngine::Networking
{
namespace
{
// A reference that tests false becomes a plain null, so the loops of SetClientReadyInternal can
// skip entries of their copied table with one pointer check, without asking a dead reference for
// its wrapper.
NetworkIdentity* LiveIdentity(const ObjectRef<NetworkIdentity>& reference)
{
    return reference ? reference.GetWrapper() : nullptr;
}

// The sender's own player is the object, or the sender itself owns it.
bool SenderMayCommand(const NetworkConnection& sender, const NetworkIdentity& target)
{
    for (const PlayerController& player : sender.get_playerControllers())
    {
        // A slot can be listed without an object, and the identity lookup is made only for a slot
        // that has one.
        if (!player.gameObject)
            continue;
        const NetworkIdentity* identity = NetworkIdentity::FindOn(player.gameObject);
        // Players match by net id, whereas the owner below matches by address, because ownership
        // refers to this very connection object.
        if (identity != nullptr && identity->get_netId() == target.get_netId())
            return true;
    }
    const std::shared_ptr<NetworkConnection> owner = target.get_clientAuthorityOwner();
    return owner != nullptr && owner.get() == &sender;
}
} // namespace

// Ids 0 to 16 pass silently, 17 to 32 pass with a warning when warnings are logged, and 33 or more
// and all negative ids are refused. So 16 gives true, 17 gives true with a warning, and 33 gives
// false. The connection itself plays no part in the answer.
bool NetworkServer::CheckPlayerControllerIdForConnection(const NetworkConnection&, int16_t playerControllerId)
{
    if (playerControllerId < 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Player id %d refused: ids are not negative", playerControllerId));
        return false;
    }
    if (playerControllerId > 32)
    {
        if (LogFilter::get_logError())
            Debug::Log(Format("Player id %d refused: the highest is %d", playerControllerId, 32));
        return false;
    }
    // Only a warning: the id is still accepted. The upper limit was tested first, so an id
    // reported here lies between 17 and 32.
    if (playerControllerId > 16 && LogFilter::get_logWarn())
        Debug::LogWarning(Format("Player id %d is high; each id takes a slot of the connection", playerControllerId));
    return true;
}

bool NetworkServer::AddPlayerForConnection(const std::shared_ptr<NetworkConnection>& conn, const GameObjectRef& player,
                                           int16_t playerControllerId)
{
    return get_instance().InternalPlayerForConnection(conn, player, playerControllerId, false);
}

bool NetworkServer::AddPlayerForConnection(const std::shared_ptr<NetworkConnection>& conn, const GameObjectRef& player,
                                           int16_t playerControllerId, const NetworkHash128& assetId)
{
    // The asset id has to be on the identity before the player is set up, since the spawn message
    // built on that path carries it. A null player or one without an identity is passed on as it
    // is, and InternalPlayerForConnection reports it.
    if (NetworkIdentity* identity = player ? NetworkIdentity::FindOn(player) : nullptr)
        identity->SetDynamicAssetId(assetId);
    return AddPlayerForConnection(conn, player, playerControllerId);
}

bool NetworkServer::ReplacePlayerForConnection(const std::shared_ptr<NetworkConnection>& conn,
                                               const GameObjectRef& player, int16_t playerControllerId)
{
    return get_instance().InternalPlayerForConnection(conn, player, playerControllerId, true);
}

bool NetworkServer::ReplacePlayerForConnection(const std::shared_ptr<NetworkConnection>& conn,
                                               const GameObjectRef& player, int16_t playerControllerId,
                                               const NetworkHash128& assetId)
{
    // Set before the swap for the same reason as in the adding overload: a spawn during the setup
    // reads the asset id from the identity.
    if (NetworkIdentity* identity = player ? NetworkIdentity::FindOn(player) : nullptr)
        identity->SetDynamicAssetId(assetId);
    return ReplacePlayerForConnection(conn, player, playerControllerId);
}

// Shared path of adding and replacing. It validates first and changes nothing until every check
// has passed, then fills the slot, binds the identity to the connection and finishes in one of two
// ways: SetupLocalPlayerForConnection for the host's own client, or FinishPlayerForConnection with
// an owner message for the others. False means the player was refused.
bool NetworkServer::InternalPlayerForConnection(const std::shared_ptr<NetworkConnection>& conn,
                                                const GameObjectRef& player, int16_t playerControllerId, bool replace)
{
    NetworkIdentity* identity = player ? NetworkIdentity::FindOn(player) : nullptr;
    // A null player, a player without an identity and a null connection share this exit; the
    // connection must be known to exist before it is dereferenced below.
    if (identity == nullptr || conn == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("%s player: %s has no NetworkIdentity", replace ? "Replace" : "Add",
                                   player ? player.get_name().c_str() : "null"));
        return false;
    }
    if (!CheckPlayerControllerIdForConnection(*conn, playerControllerId))
        return false;
    PlayerController existing;
    const bool found = conn->GetPlayerController(playerControllerId, existing);
    // Adding refuses only a slot whose object still exists. A slot that is found but whose object
    // is gone may be filled again.
    if (!replace && found && existing.gameObject)
    {
        if (LogFilter::get_logError())
            Debug::Log(Format("Add player: slot %d of connection %d already holds a player", playerControllerId,
                              conn->connectionId));
        return false;
    }
    // The replaced object only loses its local-player role here; it is neither unspawned nor
    // destroyed, so a caller that no longer wants it has to remove it.
    if (replace && found && existing.gameObject)
        if (NetworkIdentity* old = NetworkIdentity::FindOn(existing.gameObject))
            old->SetNotLocalPlayer();
    const PlayerController newPlayer(player, playerControllerId);
    // The slot is filled before SetClientReady runs, so the connection is not taken for one that
    // became ready without a player.
    conn->SetPlayerController(newPlayer);
    identity->SetConnectionToClient(conn, newPlayer.playerControllerId);
    // Adding a player also makes its connection ready. A replacement leaves the readiness as it
    // was.
    if (!replace)
        SetClientReady(*conn);
    // True means that the connection is the host's local one and everything is done; no owner
    // message is sent to it.
    if (SetupLocalPlayerForConnection(*conn, *identity, newPlayer))
        return true;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Player %s, asset %s", identity->get_netId().ToString().c_str(),
                          identity->get_assetId().ToString().c_str()));
    // The spawn comes before the ownership, so the identity has its net id by the time the
    // connection is recorded as owner.
    FinishPlayerForConnection(*conn, *identity, player);
    if (identity->get_localPlayerAuthority())
        identity->SetClientOwner(conn);
    return true;
}

// Handles the player in place when the connection is the local one, and returns false without
// touching the identity for any other type, which sends the caller down the message path.
bool NetworkServer::SetupLocalPlayerForConnection(NetworkConnection& conn, NetworkIdentity& identity,
                                                  const PlayerController& newPlayerController)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("Local player setup for %s", identity.get_netId().ToString().c_str()));
    auto* local = dynamic_cast<ZLocalConnectionToClient*>(&conn);
    if (local == nullptr)
        return false;
    // An empty net id means the object was not started on the server yet; one that is already
    // spawned must not be started a second time.
    if (identity.get_netId().IsEmpty())
        identity.OnStartServer(true);
    // The observers have to be rebuilt first: with no connection given, the spawn message goes to
    // the ready observers of the object, and SendReady sends nothing while there is no observer
    // list.
    identity.RebuildObservers(true);
    SendSpawnMessage(identity, nullptr);
    // The local client is handed the controller directly, which takes the place of the owner
    // message a remote client gets.
    if (LocalClient* client = local->get_localClient())
        client->AddLocalPlayer(newPlayerController);
    identity.SetClientOwner(conn.shared_from_this());
    identity.ForceAuthority(true);
    identity.SetLocalPlayer(newPlayerController.playerControllerId);
    return true;
}

void NetworkServer::FinishPlayerForConnection(NetworkConnection& conn, NetworkIdentity& identity,
                                              const GameObjectRef& playerGameObject)
{
    // An object spawned earlier keeps its net id and is not spawned again.
    if (identity.get_netId().IsEmpty())
        Spawn(playerGameObject);
    // Built after the spawn, because the net id it carries may have been assigned only there. The
    // receiver learns from it which object fills which player slot.
    NetworkSystem::OwnerMessage message;
    message.netId = identity.get_netId();
    message.playerControllerId = identity.get_playerControllerId();
    conn.Send(MsgType::Owner, message);
}

void NetworkServer::DestroyPlayersForConnection(NetworkConnection& conn)
{
    if (conn.get_playerControllers().empty())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Connection %d has no players to destroy", conn.connectionId));
        return;
    }
    if (conn.get_clientOwnedObjects().has_value())
    {
        // A copy: each destroy changes the connection's own set.
        const auto owned = *conn.get_clientOwnedObjects();
        // An id whose object can no longer be found, for instance because an earlier destroy in
        // this loop took it along, is skipped.
        for (const NetworkInstanceId netId : owned)
            if (const GameObjectRef obj = FindLocalGameObject(netId))
                Destroy(obj);
    }
    // A copy: destroying an object may reach back into the list.
    const std::vector<PlayerController> players = conn.get_playerControllers();
    for (const PlayerController& player : players)
        if (player.IsValid() && player.gameObject)
            if (NetworkIdentity* identity = NetworkIdentity::FindOn(player.gameObject))
                DestroyObject(*identity, true);
    // Emptied last, once the loop over the copy has finished, so that the connection keeps no
    // controllers of destroyed players.
    conn.get_playerControllers().clear();
}

// Marks the connection ready and brings it up to date with the objects already spawned. A remote
// connection gets them between two spawn-finished messages; the local client shares the server's
// objects, so they are started as client objects in place. A second call for a ready connection
// does nothing.
void NetworkServer::SetClientReadyInternal(NetworkConnection& connection)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Client ready: connection %d", connection.connectionId));
    if (connection.isReady)
    {
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Connection %d is ready already", connection.connectionId));
        return;
    }
    if (connection.get_playerControllers().empty() && LogFilter::get_logDebug())
        Debug::LogWarning(Format("Connection %d is ready without a player", connection.connectionId));
    // Set before the loops: ShowForConnection sends nothing to a connection that is not ready, so
    // objects shown with the flag still false would never reach it.
    connection.isReady = true;

    // A copy: showing an object may change the table. A list, not a map: one allocation.
    const std::vector<std::pair<NetworkInstanceId, ObjectRef<NetworkIdentity>>> objects(
        m_NetworkScene.get_localObjects().begin(), m_NetworkScene.get_localObjects().end());
    if (dynamic_cast<ZLocalConnectionToClient*>(&connection) != nullptr)
    {
        if (LogFilter::get_logDev())
            Debug::Log("The local client is ready");
        for (const auto& [id, reference] : objects)
        {
            NetworkIdentity* identity = LiveIdentity(reference);
            if (identity == nullptr || !identity->get_gameObject())
                continue;
            if (identity->OnCheckObserver(connection))
                identity->AddObserver(connection.shared_from_this());
            // Objects that already run as client objects are not started twice. The start does not
            // depend on the observer check above, so an object the local client does not observe
            // is started too.
            if (!identity->get_isClient())
            {
                if (LogFilter::get_logDev())
                    Debug::Log(Format("Local client starts %s", id.ToString().c_str()));
                identity->OnStartClient();
            }
        }
        return;
    }

    if (LogFilter::get_logDebug())
        Debug::Log(
            Format("Spawning %d objects for connection %d", static_cast<int>(objects.size()), connection.connectionId));
    // State 0 opens the batch and state 1 closes it; the same message object is used for both. The
    // sends of the objects must stay between the two for the brackets to enclose them.
    NetworkSystem::ObjectSpawnFinishedMessage message;
    message.state = 0;
    connection.Send(MsgType::ObjectSpawnFinished, message);
    for (const auto& [id, reference] : objects)
    {
        NetworkIdentity* identity = LiveIdentity(reference);
        if (identity == nullptr)
        {
            if (LogFilter::get_logWarn())
                Debug::LogWarning(Format("Spawned object %s is gone", id.ToString().c_str()));
            continue;
        }
        const GameObjectRef gameObject = identity->get_gameObject();
        // Inactive objects are not shown to a remote client when it becomes ready; the local
        // branch above has no such test.
        if (!gameObject || !gameObject.get_activeSelf())
            continue;
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Showing %s (%s) to connection %d", gameObject.get_name().c_str(), id.ToString().c_str(),
                              connection.connectionId));
        if (identity->OnCheckObserver(connection))
            identity->AddObserver(connection.shared_from_this());
    }
    message.state = 1;
    connection.Send(MsgType::ObjectSpawnFinished, message);
}

// Acts only on the change from ready to not ready, so repeated calls send a single message. From
// the moment the flag is cleared, ready-only group sends and ShowForConnection pass the connection
// over.
void NetworkServer::InternalSetClientNotReady(NetworkConnection& connection)
{
    if (!connection.isReady)
        return;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Connection %d is not ready", connection.connectionId));
    connection.isReady = false;
    connection.RemoveObservers();
    NetworkSystem::NotReadyMessage message;
    connection.Send(MsgType::NotReady, message);
}

void NetworkServer::SetAllClientsNotReady()
{
    // A copy: a failed send may end a connection.
    const std::vector<std::shared_ptr<NetworkConnection>> connections = get_connections();
    for (const auto& connection : connections)
        if (connection)
            SetClientNotReady(*connection);
}

void NetworkServer::OnClientReadyMessage(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Ready message from connection %d", netMsg.conn->connectionId));
    SetClientReady(*netMsg.conn);
}

// The id is looked up among the sender's own controllers only, so a client can remove no player of
// another connection.
void NetworkServer::OnRemovePlayerMessage(NetworkMessage& netMsg)
{
    NetworkSystem::RemovePlayerMessage message;
    message.Deserialize(*netMsg.reader);
    // Filled by the lookup and kept as a separate controller, so its object is still at hand after
    // the slot has been removed from the connection.
    PlayerController player;
    if (!netMsg.conn->GetPlayerController(message.playerControllerId, player))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Remove player %d: connection %d has no such player", message.playerControllerId,
                                   netMsg.conn->connectionId));
        return;
    }
    netMsg.conn->RemovePlayerController(message.playerControllerId);
    Destroy(player.gameObject);
}

// The reader must be consumed in this order: packed command hash, net id, then the arguments. The
// first two are read here, and the same reader, now standing at the arguments, goes on to the
// identity. A command whose target is unknown, has no identity or is not under the sender's
// authority is dropped before any argument is read.
void NetworkServer::OnCommandMessage(NetworkMessage& netMsg)
{
    NetworkReader& reader = *netMsg.reader;
    const uint32_t cmdHash = reader.ReadPackedUInt32();
    const NetworkInstanceId netId = reader.ReadNetworkId();
    const GameObjectRef target = FindLocalGameObject(netId);
    if (!target)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Command for unknown object %s dropped", netId.ToString().c_str()));
        return;
    }
    NetworkIdentity* identity = NetworkIdentity::FindOn(target);
    if (identity == nullptr)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Command for object %s without identity dropped", netId.ToString().c_str()));
        return;
    }
    // The net id comes from the message and can name any spawned object, so authority is checked
    // against the connection that delivered it before the command runs.
    if (!SenderMayCommand(*netMsg.conn, *identity))
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Command for object %s refused: connection %d has no authority over it",
                                     netId.ToString().c_str(), netMsg.conn->connectionId));
        return;
    }
    if (LogFilter::get_logDev())
        Debug::Log(Format("Command for %s from connection %d", netId.ToString().c_str(), netMsg.conn->connectionId));
    // The cast keeps the 32 bits and changes only their reading: a hash of 4294967295 arrives as
    // -1.
    identity->HandleCommand(static_cast<int32_t>(cmdHash), reader);
}
} // namespace OrvaneEngine::Networking

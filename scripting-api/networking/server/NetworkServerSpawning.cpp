// The server's group sends, the host client's direct invokes and the summed statistics. The
// present connections are the non-absent entries of the server's list, in index order: the
// local connection (slot 0), remote and external ones.
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Resources.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <algorithm>
#include <cstring>

namespace OrvaneEngine::Networking
{
namespace
{
// Lets SendAll and SendReady each keep one loop for three ways of sending; SendOne turns the value
// into the matching call on a connection.
enum class SendKind
{
    Reliable,
    Unreliable,
    ByChannel
};

// The channel counts only for ByChannel. The reliable and unreliable wrappers pass 0, which is
// ignored here.
bool SendOne(NetworkConnection& connection, SendKind kind, int16_t msgType, const MessageBase& msg, int channelId)
{
    switch (kind)
    {
    case SendKind::Reliable:
        return connection.Send(msgType, msg);
    case SendKind::Unreliable:
        return connection.SendUnreliable(msgType, msg);
    default:
        return connection.SendByChannel(msgType, msg, channelId);
    }
}

void LogGroupSend(int16_t msgType)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("Server group send of message %d", msgType));
}

// A copy of the list: a failed send may end a connection and so change it.
std::vector<std::shared_ptr<NetworkConnection>> PresentConnections()
{
    std::vector<std::shared_ptr<NetworkConnection>> present;
    // Null entries are gaps in the server's list and are dropped, so callers may dereference each
    // element. The copied pointers also keep the connections alive while the caller's loop runs.
    for (const auto& connection : NetworkServer::get_connections())
        if (connection)
            present.push_back(connection);
    return present;
}

// Returns true only if each send succeeded, and true as well when there is no connection at all.
bool SendAll(SendKind kind, int16_t msgType, const MessageBase& msg, int channelId)
{
    LogGroupSend(msgType);
    bool result = true;
    // The compound assignment does not short-circuit, so a failure never stops the loop. With
    // three connections of which the second fails, the result goes true, false, false, and the
    // third is still sent to.
    for (const auto& connection : PresentConnections())
        result &= SendOne(*connection, kind, msgType, msg, channelId);
    return result;
}

// Without a context object the message goes to each ready connection; with one, only to the ready
// observers of that object. False means a failed send, or a context object without an identity or
// observer list; an empty list gives true.
bool SendReady(const GameObjectRef& contextObject, SendKind kind, int16_t msgType, const MessageBase& msg,
               int channelId)
{
    LogGroupSend(msgType);
    bool result = true;
    if (!contextObject)
    {
        for (const auto& connection : PresentConnections())
            if (connection->isReady)
                result &= SendOne(*connection, kind, msgType, msg, channelId);
        return result;
    }
    NetworkIdentity* identity = NetworkIdentity::FindOn(contextObject);
    if (identity == nullptr || identity->get_observers() == nullptr)
        return false;
    // Copied because a failed send may end a connection and thereby change the observer list that
    // is being walked.
    const std::vector<std::shared_ptr<NetworkConnection>> observers = *identity->get_observers();
    for (const auto& connection : observers)
        if (connection && connection->isReady)
            result &= SendOne(*connection, kind, msgType, msg, channelId);
    return result;
}

// The first present connection, in index order, with a valid player controller for the player.
NetworkConnection* ConnectionOfPlayer(const GameObjectRef& player)
{
    // Walks the live list without a copy, which works because nothing is sent inside the loop. The
    // pointer returned does not own the connection.
    for (const auto& connection : NetworkServer::get_connections())
    {
        if (!connection)
            continue;
        // The controller's object is tested before the comparison, so an empty slot does not match
        // a null player.
        for (const PlayerController& controller : connection->get_playerControllers())
            if (controller.IsValid() && controller.gameObject && controller.gameObject == player)
                return connection.get();
    }
    return nullptr;
}
Vector3 PositionOf(const GameObjectRef& gameObject)
{
    // An object whose transform tests false yields a default vector, so a spawn message can still
    // be filled in.
    const TransformRef transform(gameObject.get_transform());
    return transform ? transform.get_position() : Vector3();
}

// The identity's complete state, or none when it writes nothing.
ByteArray PayloadOf(NetworkIdentity& identity)
{
    // One writer for every spawn (main thread; a state write never spawns): a join writes a
    // payload per object.
    static NetworkWriter s_Writer;
    NetworkWriter& writer = s_Writer;
    // Rewinds the shared writer, so that the state of the previous object is overwritten and not
    // added to.
    writer.SeekZero();
    identity.ZarnetSerializeAllVars(writer);
    const ByteArraySegment segment = writer.AsArraySegment();
    if (segment.count == 0)
        return nullptr;
    // The bytes are copied out because the next call reuses the writer's buffer. Only the written
    // segment is taken: an offset of 0 and a count of 12 give a payload of 12 bytes, however large
    // the buffer behind it is.
    const uint8_t* begin = segment.array->data() + segment.offset;
    return std::make_shared<std::vector<uint8_t>>(begin, begin + segment.count);
}
} // namespace

// ---- spawning ------------------------------------------------------------------------------

void NetworkServer::Spawn(const GameObjectRef& obj)
{
    // Nothing can be spawned while the server is inactive. The method returns no result, so
    // callers that need the outcome look at the identity's server flag, as
    // SpawnWithClientAuthority does.
    if (!s_Active)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Spawn of %s: the server is not active", obj ? obj.get_name().c_str() : "null"));
        return;
    }
    NetworkIdentity* identity = obj ? NetworkIdentity::FindOn(obj) : nullptr;
    if (identity == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("Spawn of %s: the object has no NetworkIdentity", obj ? obj.get_name().c_str() : "null"));
        return;
    }
    // The identity is started on the server before its observers are built, so that the object has
    // its net id when connections begin to see it.
    identity->OnStartServer(false);
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Spawned %s, asset %s", identity->get_netId().ToString().c_str(),
                          identity->get_assetId().ToString().c_str()));
    identity->RebuildObservers(true);
}

void NetworkServer::Spawn(const GameObjectRef& obj, const NetworkHash128& assetId)
{
    // The asset id is set before the spawn because the spawn message reads it. An object without
    // an identity falls through to the plain overload, which logs the error.
    if (NetworkIdentity* identity = obj ? NetworkIdentity::FindOn(obj) : nullptr)
        identity->SetDynamicAssetId(assetId);
    Spawn(obj);
}

// Spawns first and then assigns the owner. If the assignment returns false, the object stays
// spawned, so false does not mean that there is nothing to clean up.
bool NetworkServer::SpawnWithClientAuthority(const GameObjectRef& obj, const std::shared_ptr<NetworkConnection>& conn)
{
    Spawn(obj);
    NetworkIdentity* identity = obj ? NetworkIdentity::FindOn(obj) : nullptr;
    // The spawn reports failure only in the log; an identity that is not on the server afterwards
    // shows that it did not succeed.
    if (identity == nullptr || !identity->get_isServer())
        return false;
    return identity->AssignClientAuthority(conn);
}

// Calls the spawn overload that sets the asset id first and then repeats the server check and the
// assignment; a spawn through the plain overload would not apply the new asset id.
bool NetworkServer::SpawnWithClientAuthority(const GameObjectRef& obj, const NetworkHash128& assetId,
                                             const std::shared_ptr<NetworkConnection>& conn)
{
    Spawn(obj, assetId);
    NetworkIdentity* identity = obj ? NetworkIdentity::FindOn(obj) : nullptr;
    if (identity == nullptr || !identity->get_isServer())
        return false;
    return identity->AssignClientAuthority(conn);
}

// Takes the owner from the player's identity. Both checks come before the spawn, so a player
// without identity or connection leaves the object unspawned. These errors are logged whatever the
// log filter says.
bool NetworkServer::SpawnWithClientAuthority(const GameObjectRef& obj, const GameObjectRef& player)
{
    NetworkIdentity* identity = player ? NetworkIdentity::FindOn(player) : nullptr;
    if (identity == nullptr)
    {
        Debug::LogError("SpawnWithClientAuthority: the player object has no NetworkIdentity");
        return false;
    }
    const std::shared_ptr<NetworkConnection> conn = identity->get_connectionToClient();
    if (conn == nullptr)
    {
        Debug::LogError("SpawnWithClientAuthority: the player has no connection");
        return false;
    }
    return SpawnWithClientAuthority(obj, conn);
}

// Describes the object to one connection, or to its ready observers when the connection is null.
// An empty scene id selects the message with the asset id, from which a client can create the
// object; otherwise the scene id is sent, naming an object of the scene. Position and payload are
// taken at the time of the call.
void NetworkServer::SendSpawnMessage(NetworkIdentity& identity, NetworkConnection* conn)
{
    // Server-only objects are never announced, whichever way the call came in.
    if (identity.get_serverOnly())
        return;
    const GameObjectRef gameObject = identity.get_gameObject();
    if (identity.get_sceneId().IsEmpty())
    {
        NetworkSystem::ObjectSpawnMessage message;
        message.netId = identity.get_netId();
        message.assetId = identity.get_assetId();
        message.position = PositionOf(gameObject);
        message.payload = PayloadOf(identity);
        if (conn != nullptr)
            conn->Send(MsgType::ObjectSpawn, message);
        else
            SendToReady(gameObject, MsgType::ObjectSpawn, message);
        return;
    }
    NetworkSystem::ObjectSpawnSceneMessage message;
    message.netId = identity.get_netId();
    message.sceneId = identity.get_sceneId();
    message.position = PositionOf(gameObject);
    message.payload = PayloadOf(identity);
    if (conn != nullptr)
        conn->Send(MsgType::ObjectSpawnScene, message);
    else
        SendToReady(gameObject, MsgType::ObjectSpawnScene, message);
}

// Connections that are not ready are skipped without a message. They catch up when
// SetClientReadyInternal walks the spawned objects, which is why it raises the flag first.
void NetworkServer::ShowForConnection(NetworkIdentity& identity, NetworkConnection& connection)
{
    if (connection.isReady)
        SendSpawnMessage(identity, &connection);
}

// Sends a hide message, distinct from the destroy message although both carry the same body. The
// object stays spawned on the server and for its other observers.
void NetworkServer::HideForConnection(NetworkIdentity& identity, NetworkConnection& connection)
{
    NetworkSystem::ObjectDestroyMessage message;
    message.netId = identity.get_netId();
    connection.Send(MsgType::ObjectHide, message);
}

// Scene objects: every identity the engine knows, active or not, in the engine's order. Objects
// kept out of the scene (hide flags exactly 8, or exactly 61 for the editor's own) and identities
// without a scene id (made at run time) are left alone. All are activated first, so that a scene
// object's behaviours see the others awake when the spawn starts them.
bool NetworkServer::SpawnObjects()
{
    // An inactive server is not treated as a failure: the result is true on both exits, so it does
    // not tell whether anything was spawned.
    if (!s_Active)
        return true;
    // The array holds the wrappers while the passes run; each is checked again before use, as
    // an earlier spawn may have destroyed a later object.
    const ScriptRef<MonoArray> found = Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    std::vector<ObjectRef<NetworkIdentity>> sceneIdentities;
    const intptr_t count = mono_array_length_safe(found.Get());
    // The count is clamped before the cast, since a negative length would turn into an enormous
    // unsigned size.
    sceneIdentities.reserve(static_cast<size_t>(std::max<intptr_t>(count, 0)));
    for (intptr_t i = 0; i < count; ++i)
        sceneIdentities.emplace_back(
            static_cast<NetworkIdentity*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(found.Get(), i)));

    // Run afresh in both passes, because activating or spawning one object can run behaviours that
    // destroy another. The reference is tested before its wrapper is used.
    const auto isSceneObject = [](const ObjectRef<NetworkIdentity>& identity)
    {
        if (!identity || identity.GetWrapper()->get_sceneId().IsEmpty())
            return false;
        const GameObjectRef gameObject = identity.GetWrapper()->get_gameObject();
        if (!gameObject)
            return false;
        const int flags = gameObject.get_hideFlags();
        // The flags are compared as whole values and not as a mask: 8 is left out, while 9, which
        // includes the same bit, still counts as a scene object.
        return flags != 8 && flags != 61;
    };
    for (const ObjectRef<NetworkIdentity>& identity : sceneIdentities)
    {
        if (!isSceneObject(identity))
            continue;
        const GameObjectRef gameObject = identity.GetWrapper()->get_gameObject();
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Scene object %s (%s) activated", identity.GetWrapper()->get_sceneId().ToString().c_str(),
                              gameObject.get_name().c_str()));
        gameObject.SetActive(true);
    }
    for (const ObjectRef<NetworkIdentity>& identity : sceneIdentities)
    {
        // Objects already started on the server are passed over, so a repeated call spawns only
        // what is new.
        if (!isSceneObject(identity) || identity.GetWrapper()->get_isServer())
            continue;
        Spawn(identity.GetWrapper()->get_gameObject());
        // The spawn may have ended the object (a behaviour destroying it at once).
        if (identity)
            identity.GetWrapper()->ForceAuthority(true);
    }
    return true;
}

// Takes the object out of the network but keeps the server's game object, which can be spawned
// again later. Destroy follows the same path and ends the game object too.
void NetworkServer::UnSpawn(const GameObjectRef& obj)
{
    if (!obj)
    {
        if (LogFilter::get_logDev())
            Debug::Log("UnSpawn of no object");
        return;
    }
    if (NetworkIdentity* identity = NetworkIdentity::FindOn(obj))
        DestroyObject(*identity, false);
    else if (LogFilter::get_logError())
        Debug::LogError(Format("UnSpawn of %s: the object has no NetworkIdentity", obj.get_name().c_str()));
}

void NetworkServer::Destroy(const GameObjectRef& obj)
{
    if (!obj)
    {
        if (LogFilter::get_logDev())
            Debug::Log("Destroy of no object");
        return;
    }
    if (NetworkIdentity* identity = NetworkIdentity::FindOn(obj))
        DestroyObject(*identity, true);
    else if (LogFilter::get_logError())
        Debug::LogError(Format("Destroy of %s: the object has no NetworkIdentity", obj.get_name().c_str()));
}

// Common end of UnSpawn, Destroy and the clean-up of a connection's players. The order matters:
// the object leaves the server's table, its ownership is dissolved, observers are told, and only
// then are the observers cleared and the object destroyed if asked.
void NetworkServer::DestroyObject(NetworkIdentity& identity, bool destroyServerObject)
{
    // Read once at the start, so the table removal, the message and the client scene all use the
    // same id, whatever the steps between do to the identity.
    const NetworkInstanceId netId = identity.get_netId();
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Destroying object %s", netId.ToString().c_str()));
    // The instance is only asked for and may be null, in which case there is no table to remove
    // the object from.
    if (NetworkServer* server = TryGetInstance())
        server->m_NetworkScene.RemoveLocalObject(netId);
    // Both ends of the ownership go: an object unspawned and spawned again (a pooled one) would
    // otherwise still take its old owner's commands and refuse every other owner.
    if (const std::shared_ptr<NetworkConnection> owner = identity.get_clientAuthorityOwner())
    {
        owner->RemoveOwnedObject(identity);
        identity.ClearClientOwner();
    }
    const GameObjectRef gameObject = identity.get_gameObject();
    NetworkSystem::ObjectDestroyMessage message;
    message.netId = netId;
    // Must come before the observers are cleared, because the recipients are read from that very
    // list. Readiness is not tested here, unlike in the ready sends.
    SendToObservers(gameObject, MsgType::ObjectDestroy, message);
    identity.ClearObservers();
    // On a host the client shares this object, so the client side is shut down directly: the
    // identity is notified and the id is mapped to an empty reference in the client scene.
    if (NetworkClient::get_active() && s_LocalClientActive)
    {
        identity.OnNetworkDestroy();
        ClientScene::SetLocalObject(netId, GameObjectRef());
    }
    if (destroyServerObject && gameObject)
        ObjectRefBase::Destroy(gameObject);
    identity.SetNoServer();
}

bool NetworkServer::SendToAll(int16_t msgType, const MessageBase& msg)
{
    return SendAll(SendKind::Reliable, msgType, msg, 0);
}

bool NetworkServer::SendUnreliableToAll(int16_t msgType, const MessageBase& msg)
{
    return SendAll(SendKind::Unreliable, msgType, msg, 0);
}

bool NetworkServer::SendByChannelToAll(int16_t msgType, const MessageBase& msg, int channelId)
{
    return SendAll(SendKind::ByChannel, msgType, msg, channelId);
}

bool NetworkServer::SendToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg)
{
    return SendReady(contextObject, SendKind::Reliable, msgType, msg, 0);
}

bool NetworkServer::SendUnreliableToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg)
{
    return SendReady(contextObject, SendKind::Unreliable, msgType, msg, 0);
}

bool NetworkServer::SendByChannelToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg,
                                         int channelId)
{
    return SendReady(contextObject, SendKind::ByChannel, msgType, msg, channelId);
}

// Reaches the observers of the object whether they are ready or not. A null object, a missing
// identity or a missing list gives false, in contrast to SendReady, where a null object means all
// ready connections.
bool NetworkServer::SendToObservers(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg)
{
    LogGroupSend(msgType);
    NetworkIdentity* identity = contextObject ? NetworkIdentity::FindOn(contextObject) : nullptr;
    if (identity == nullptr || identity->get_observers() == nullptr)
        return false;
    // A copy, so that the loop stays valid if a failing send ends a connection and alters the
    // observers.
    const std::vector<std::shared_ptr<NetworkConnection>> observers = *identity->get_observers();
    bool result = true;
    for (const auto& connection : observers)
        if (connection)
            result &= connection->Send(msgType, msg);
    return result;
}

// The connection id is the index into the server's list. With three entries, ids 0 to 2 are in
// range; -1, 3 and the index of an absent entry all end in the error below.
void NetworkServer::SendToClient(int connectionId, int16_t msgType, const MessageBase& msg)
{
    const auto& connections = get_connections();
    if (connectionId >= 0 && static_cast<size_t>(connectionId) < connections.size())
        if (const std::shared_ptr<NetworkConnection> connection = connections[static_cast<size_t>(connectionId)])
        {
            connection->Send(msgType, msg);
            return;
        }
    if (LogFilter::get_logError())
        Debug::LogError(Format("Send to client %d: no such connection", connectionId));
}

// Serves the first connection that holds the player and stops there, whereas SendBytesToPlayer
// goes on through the list.
void NetworkServer::SendToClientOfPlayer(const GameObjectRef& player, int16_t msgType, const MessageBase& msg)
{
    if (NetworkConnection* connection = ConnectionOfPlayer(player))
    {
        connection->Send(msgType, msg);
        return;
    }
    if (LogFilter::get_logError())
        Debug::LogError(Format("Send to the client of %s: no connection has that player",
                               player ? player.get_name().c_str() : "null"));
}

// Sends raw bytes to every present connection that has the player among its valid controllers.
// When none has it, nothing is sent and nothing is logged.
void NetworkServer::SendBytesToPlayer(const GameObjectRef& player, const uint8_t* buffer, int numBytes, int channelId)
{
    for (const auto& connection : PresentConnections())
        for (const PlayerController& controller : connection->get_playerControllers())
            if (controller.IsValid() && controller.gameObject && controller.gameObject == player)
            {
                connection->SendBytes(buffer, numBytes, channelId);
                // Leaves only the inner loop: a connection gets the bytes once, even if several of
                // its slots hold the player, and the search goes on with the next connection.
                break;
            }
}

// Delivers a packed message from the host's client without a transport. The buffer starts with a
// 16-bit size and a 16-bit message type, followed by the body, so 4 bytes are the least that can
// be read and mean an empty body. False tells that no handler was run.
bool NetworkServer::InvokeBytes(ZLocalConnectionToServer&, const uint8_t* buffer, int numBytes, int channelId)
{
    NetworkServer& server = get_instance();
    if (buffer == nullptr || numBytes < 4 || !server.m_LocalConnection)
        return false;
    // The reader works on a copy, so it does not depend on how long the caller keeps the raw
    // buffer.
    ByteArray bytes = MakeByteArray(static_cast<size_t>(numBytes));
    std::memcpy(bytes->data(), buffer, static_cast<size_t>(numBytes));
    NetworkReader reader(bytes);
    // The read is still needed: it moves the reader past the two size bytes, so that the next one
    // yields the message type.
    reader.ReadUInt16(); // the size, not used
    const int16_t msgType = reader.ReadInt16();
    if (server.m_SimpleServer.get_handlers().count(msgType) == 0)
        return false;
    // Held for the call: a handler may remove the local client.
    const std::shared_ptr<ZLocalConnectionToClient> local = server.m_LocalConnection;
    local->InvokeHandler(msgType, &reader, channelId);
    return true;
}

// Same shortcut for a message object. It is serialized and read back, so the handler gets a reader
// just as it would for a message off the wire and shares no object with the sender.
bool NetworkServer::InvokeHandlerOnServer(ZLocalConnectionToServer& conn, int16_t msgType, const MessageBase& msg,
                                          int channelId)
{
    NetworkServer& server = get_instance();
    // Checked before serializing, so a message nobody handles costs no write.
    if (server.m_SimpleServer.get_handlers().count(msgType) == 0 || !server.m_LocalConnection)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Local invoke from connection %d: no handler for message %d or no local client",
                                   conn.connectionId, msgType));
        return false;
    }
    NetworkWriter writer;
    msg.Serialize(writer);
    NetworkReader reader(writer);
    // Keeps the local connection alive during the call, since the handler may remove the local
    // client.
    const std::shared_ptr<ZLocalConnectionToClient> local = server.m_LocalConnection;
    local->InvokeHandler(msgType, &reader, channelId);
    return true;
}

// Sums the outgoing figures of the present connections. The per-second figure is added up as well:
// 3 on one connection and 5 on another are reported as 8, not as an average.
void NetworkServer::GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond)
{
    // Zeroed first because the totals are accumulated in the caller's variables, which may hold
    // old values; without connections the results are therefore 0.
    numMsgs = numBufferedMsgs = numBytes = lastBufferedPerSecond = 0;
    for (const auto& connection : PresentConnections())
    {
        int msgs = 0, buffered = 0, bytes = 0, perSecond = 0;
        connection->GetStatsOut(msgs, buffered, bytes, perSecond);
        numMsgs += msgs;
        numBufferedMsgs += buffered;
        numBytes += bytes;
        lastBufferedPerSecond += perSecond;
    }
}

void NetworkServer::GetStatsIn(int& numMsgs, int& numBytes)
{
    numMsgs = numBytes = 0;
    for (const auto& connection : PresentConnections())
    {
        int msgs = 0, bytes = 0;
        connection->GetStatsIn(msgs, bytes);
        numMsgs += msgs;
        numBytes += bytes;
    }
}

// Merges the packet statistics by message type into a new map; the connections' own figures stay
// untouched.
std::map<int16_t, NetworkConnection::PacketStat> NetworkServer::GetConnectionStats()
{
    std::map<int16_t, NetworkConnection::PacketStat> stats;
    for (const auto& connection : PresentConnections())
        for (const auto& [msgType, stat] : connection->get_packetStats())
        {
            // The first connection with a given type supplies the whole entry, and later ones only
            // add to it. Counts of 2 and 3 with 40 and 60 bytes for one type end as 5 and 100.
            // Without the test on the insertion, the first entry would be counted twice.
            auto [entry, added] = stats.try_emplace(msgType, stat);
            if (!added)
            {
                entry->second.count += stat.count;
                entry->second.bytes += stat.bytes;
            }
        }
    return stats;
}

void NetworkServer::ResetConnectionStats()
{
    for (const auto& connection : PresentConnections())
        connection->ResetStats();
}
} // namespace OrvaneEngine::Networking

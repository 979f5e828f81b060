// The client scene's spawning, destruction and per-object messages: the server's spawn messages
// become local objects (from a registered prefab, a spawn handler or a waiting scene object),
// the spawn brackets start the initial set once it is complete, and state updates, remote
// calls, events, list operations, ownership and authority go to the identity they name.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Resources.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <algorithm>
#include <exception>

namespace OrvaneEngine::Networking
{
namespace
{
// One record per incoming kind, refilled for every message.
NetworkSystem::ObjectSpawnMessage s_ObjectSpawnMessage;
NetworkSystem::ObjectSpawnSceneMessage s_ObjectSpawnSceneMessage;
NetworkSystem::ObjectSpawnFinishedMessage s_ObjectSpawnFinishedMessage;
// Read by three handlers: the remote client's destroy, and the local client's destroy and hide.
// The last two messages are therefore expected to have the same layout as a destroy message.
NetworkSystem::ObjectDestroyMessage s_ObjectDestroyMessage;
NetworkSystem::OwnerMessage s_OwnerMessage;
NetworkSystem::ClientAuthorityMessage s_ClientAuthorityMessage;

// Hide flags of objects kept out of the scene: exactly these values, not combinations.
constexpr int kHideFlagsDontSave = 8;
constexpr int kHideFlagsEditorOnly = 61;

// The text is already built when the level is tested here, so a caller pays for its Format call
// even with logging off. OnUpdateVarsMessage and CheckForOwner test get_logDev themselves before
// they format anything.
void LogDebug(const std::string& text)
{
    if (LogFilter::get_logDebug())
        Debug::Log(text);
}

void Warn(const std::string& text)
{
    if (LogFilter::get_logWarn())
        Debug::LogWarning(text);
}

void Error(const std::string& text)
{
    if (LogFilter::get_logError())
        Debug::LogError(text);
}

std::string PositionText(const Vector3& position)
{
    return Format("(%g, %g, %g)", position.x, position.y, position.z);
}

// Whether a spawn for this net id would make a new entry the table has no room for.
bool TableFull(NetworkInstanceId netId)
{
    // An id that already has an entry passes even at the limit, because setting it again does not
    // make the table grow. With 65536 entries, a spawn for an unlisted id is refused, while one
    // for a listed id goes on.
    const NetworkScene::LocalObjects& objects = ClientScene::get_objects();
    return objects.size() >= ClientScene::kMaxLocalObjects && objects.count(netId) == 0;
}
} // namespace

// Null means that the id leads to no identity. The pointer is not owned and says nothing about
// later: script callbacks can destroy the object, so callers look the id up again, or hold an
// ObjectRef, before they touch the identity after a callback.
NetworkIdentity* ClientScene::FoundIdentity(NetworkInstanceId netId)
{
    NetworkIdentity* identity = nullptr;
    return Scene().GetNetworkIdentity(netId, identity) ? identity : nullptr;
}

void ClientScene::SetLocalObject(NetworkInstanceId netId, const GameObjectRef& obj)
{
    // An object registered between the two spawn brackets gets a false client flag, and by that
    // flag OnObjectSpawnFinished recognises that it still has to be started. One registered after
    // the closing bracket gets true, and ApplySpawnPayload starts it right away.
    Scene().SetLocalObject(netId, obj, s_IsSpawnFinished, false);
}

std::string ClientScene::GetStringForAssetId(const NetworkHash128& assetId)
{
    // Prefab first, then handler: the same precedence OnObjectSpawn uses, so the name given here
    // is that of the source a spawn would really take.
    GameObjectRef prefab;
    if (NetworkScene::GetPrefab(assetId, prefab))
        return prefab.get_name();
    SpawnDelegate handler;
    if (NetworkScene::GetSpawnHandler(assetId, handler))
        return "spawn handler " + handler.get_MethodName();
    return "unknown asset id";
}

// ---- scene objects ---------------------------------------------------------------------------

void ClientScene::PrepareToSpawnSceneObjects()
{
    // emplace on a set that already exists drops its old entries, so each opening bracket starts
    // from an empty set and objects that left the scene do not linger in it.
    s_SpawnableObjects.emplace();
    const ScriptRef<MonoArray> found = Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    const intptr_t count = mono_array_length_safe(found.Get());
    for (intptr_t i = 0; i < count; ++i)
    {
        auto* identity =
            static_cast<NetworkIdentity*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(found.Get(), i));
        // The array may hold an identity whose object is already destroyed; such a reference tests
        // false and is skipped before anything is called on it.
        const ObjectRef<NetworkIdentity> reference(identity);
        if (!reference)
            continue;
        const GameObjectRef gameObject = identity->get_gameObject();
        // Inactive is the mark of a scene object that has not been spawned. An active one is
        // already in use and must not be handed out for another spawn.
        if (!gameObject || gameObject.get_activeSelf())
            continue;
        const int flags = gameObject.get_hideFlags();
        // An empty scene id cannot be named by a scene spawn message, so such an identity has no
        // place in the set. The set is keyed by scene id: if two identities carry the same one,
        // the one found later replaces the earlier.
        if (flags == kHideFlagsDontSave || flags == kHideFlagsEditorOnly || identity->get_sceneId().IsEmpty())
            continue;
        (*s_SpawnableObjects)[identity->get_sceneId()] = reference;
        LogDebug(Format("Scene object %s waits for its spawn", identity->get_sceneId().ToString().c_str()));
    }
}

// Takes the object out of the waiting set, so one entry serves one spawn. A caller that fails to
// bring the object up has to put it back, as OnObjectSpawnScene does. Null covers three cases: no
// set was built, the id is not in it, or the object has been destroyed since.
NetworkIdentity* ClientScene::SpawnSceneObject(NetworkSceneId sceneId)
{
    if (!s_SpawnableObjects.has_value())
        return nullptr;
    const auto found = s_SpawnableObjects->find(sceneId);
    if (found == s_SpawnableObjects->end())
        return nullptr;
    // The reference is copied before the erase, which ends the life of the map's own. The entry
    // goes even if its object is dead, so a stale one is met at most once.
    const ObjectRef<NetworkIdentity> identity = found->second;
    s_SpawnableObjects->erase(found);
    return identity ? identity.GetWrapper() : nullptr;
}

// ---- spawning ------------------------------------------------------------------------------

void ClientScene::ApplySpawnPayload(NetworkIdentity& uv, const Vector3& position, const ByteArray& payload,
                                    NetworkInstanceId netId, const GameObjectRef& newGameObject)
{
    const GameObjectRef gameObject = uv.get_gameObject();
    if (gameObject && !gameObject.get_activeSelf())
        gameObject.SetActive(true);
    if (gameObject)
        if (const TransformRef transform(gameObject.get_transform()); transform)
            transform.set_position(position);
    // The state is read before the net id is set and the object registered. A read that raises
    // leaves this function here, so a new object has not yet entered the table. The true marks
    // initial state; OnUpdateVarsMessage passes false for later changes.
    if (payload != nullptr && !payload->empty())
    {
        NetworkReader reader(payload);
        uv.OnUpdateVars(reader, true);
    }
    if (!newGameObject)
        return;
    newGameObject.SetActive(true);
    // The id has to be on the identity before CheckForOwner runs, since that function compares the
    // waiting owners with uv.get_netId().
    uv.SetNetworkInstanceId(netId);
    SetLocalObject(netId, newGameObject);
    // While the initial set is still arriving the start is put off to OnObjectSpawnFinished, so
    // that a starting object can find the others of the set. For example, objects 5 and 6 spawned
    // between the brackets are both registered before either is started.
    if (s_IsSpawnFinished)
    {
        uv.OnStartClient();
        CheckForOwner(uv);
    }
}

void ClientScene::DiscardFailedSpawn(NetworkIdentity& identity, const GameObjectRef& made, const char* why)
{
    Error(Format("Spawn of %s failed: its state did not read (%s); the object is removed",
                 identity.get_netId().ToString().c_str(), why));
    // The exception can also come from OnStartClient, which runs after registration. The table
    // entry is therefore removed first, so that the id no longer leads to an object about to go.
    Scene().RemoveLocalObject(identity.get_netId());
    // Nobody has seen the object yet: it goes at once, or back to the handler that made it.
    if (!NetworkScene::InvokeUnSpawnHandler(identity.get_assetId(), made))
        ObjectRefBase::DestroyImmediate(made);
}

void ClientScene::OnObjectSpawn(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectSpawnMessage& msg = s_ObjectSpawnMessage;
    netMsg.ReadMessage(msg);
    // Tested before the lookup, so a message without a valid asset id is refused even when its net
    // id is already known.
    if (!msg.assetId.IsValid())
    {
        Error(Format("Spawn of %s refused: its asset id is not valid", msg.netId.ToString().c_str()));
        return;
    }
    LogDebug(Format("Spawn of %s, asset %s, at %s", msg.netId.ToString().c_str(), msg.assetId.ToString().c_str(),
                    PositionText(msg.position).c_str()));
    // A net id that is already known never makes a second object. The empty GameObjectRef makes
    // ApplySpawnPayload stop after the state, so the object is neither registered nor started
    // again.
    if (NetworkIdentity* found = FoundIdentity(msg.netId))
    {
        // Only refreshed; a payload that fails to read leaves the rest of what it had.
        ApplySpawnPayload(*found, msg.position, msg.payload, msg.netId, GameObjectRef());
        return;
    }
    // Placed after the lookup and before any object is made: a full table still lets known objects
    // be refreshed, and a refused spawn leaves nothing to clean up.
    if (TableFull(msg.netId))
    {
        Error(Format("Spawn of %s refused: the client holds %d objects already", msg.netId.ToString().c_str(),
                     static_cast<int>(kMaxLocalObjects)));
        return;
    }

    GameObjectRef made;
    NetworkIdentity* identity = nullptr;
    GameObjectRef prefab;
    SpawnDelegate handler;
    // A registered prefab wins over a spawn handler for the same asset id; the handler is asked
    // only when no prefab is found.
    if (NetworkScene::GetPrefab(msg.assetId, prefab))
    {
        // The copy starts with the identity rotation, as this handler takes only a position from
        // the message. Any other orientation has to come with the object's own state.
        made = GameObjectRef(ObjectRefBase::Instantiate(prefab, msg.position, Quaternion::get_identity()).GetWrapper());
        identity = NetworkIdentity::FindOn(made);
        if (identity == nullptr)
        {
            Error(
                Format("Spawn of asset %s: the prefab's copy has no NetworkIdentity", msg.assetId.ToString().c_str()));
            return;
        }
    }
    else if (NetworkScene::GetSpawnHandler(msg.assetId, handler))
    {
        made = handler(msg.position, msg.assetId);
        if (!made)
        {
            Warn(Format("Spawn handler for asset %s made no object", msg.assetId.ToString().c_str()));
            return;
        }
        identity = NetworkIdentity::FindOn(made);
        if (identity == nullptr)
        {
            Error(Format("Spawn handler for asset %s made an object without NetworkIdentity",
                         msg.assetId.ToString().c_str()));
            return;
        }
        // The handler may build its object from anything, so the identity is told which asset it
        // stands for. DiscardFailedSpawn and OnObjectDestroy later use that id to find the
        // matching unspawn handler.
        identity->SetDynamicAssetId(msg.assetId);
    }
    else
    {
        Error(Format("Spawn of %s refused: no prefab or spawn handler for asset %s", msg.netId.ToString().c_str(),
                     msg.assetId.ToString().c_str()));
        return;
    }
    // The object is kept as a reference: a failing start may already have destroyed it.
    const ObjectRef<NetworkIdentity> kept(identity);
    try
    {
        ApplySpawnPayload(*identity, msg.position, msg.payload, msg.netId, made);
    }
    catch (const MonoException& e)
    {
        // Once the object is destroyed the raw identity pointer must not be used, and the cleanup
        // reads both net id and asset id from it; hence the test of the reference first.
        if (kept)
            DiscardFailedSpawn(*identity, made, e.GetMessage().c_str());
    }
}

void ClientScene::OnObjectSpawnScene(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectSpawnSceneMessage& msg = s_ObjectSpawnSceneMessage;
    netMsg.ReadMessage(msg);
    LogDebug(Format("Scene spawn of %s, scene id %s, at %s", msg.netId.ToString().c_str(),
                    msg.sceneId.ToString().c_str(), PositionText(msg.position).c_str()));
    if (NetworkIdentity* found = FoundIdentity(msg.netId))
    {
        // Registered again, and started again once spawning has finished.
        ApplySpawnPayload(*found, msg.position, msg.payload, msg.netId, found->get_gameObject());
        return;
    }
    if (TableFull(msg.netId))
    {
        Error(Format("Scene spawn of %s refused: the client holds %d objects already", msg.netId.ToString().c_str(),
                     static_cast<int>(kMaxLocalObjects)));
        return;
    }
    // This removes the object from the waiting set. A second message with the same scene id but
    // another net id is therefore refused, until the object is put back by a failed spawn or by
    // OnObjectDestroy.
    NetworkIdentity* identity = SpawnSceneObject(msg.sceneId);
    if (identity == nullptr)
    {
        Error(Format("Scene spawn of %s refused: no scene object with scene id %s", msg.netId.ToString().c_str(),
                     msg.sceneId.ToString().c_str()));
        return;
    }
    const GameObjectRef gameObject = identity->get_gameObject();
    LogDebug(Format("Scene spawn of %s, scene id %s: %s", msg.netId.ToString().c_str(), msg.sceneId.ToString().c_str(),
                    gameObject.get_name().c_str()));
    const ObjectRef<NetworkIdentity> kept(identity);
    try
    {
        ApplySpawnPayload(*identity, msg.position, msg.payload, msg.netId, gameObject);
    }
    catch (const MonoException& e)
    {
        if (!kept)
            return;
        // A scene object is not destroyed: it waits again, inactive, for a spawn that reads.
        Error(Format("Scene spawn of %s failed: its state did not read (%s)", msg.netId.ToString().c_str(),
                     e.GetMessage().c_str()));
        // The id comes from the message because a failed read ends before SetNetworkInstanceId,
        // when the identity does not carry this id yet.
        Scene().RemoveLocalObject(msg.netId);
        // ApplySpawnPayload activates the object before it reads the state, so that step is undone
        // here. Waiting objects are inactive, and PrepareToSpawnSceneObjects would pass over an
        // active one when it rebuilds the set.
        gameObject.SetActive(false);
        if (s_SpawnableObjects.has_value())
            (*s_SpawnableObjects)[msg.sceneId] = kept;
    }
}

void ClientScene::OnObjectSpawnFinished(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectSpawnFinishedMessage& msg = s_ObjectSpawnFinishedMessage;
    netMsg.ReadMessage(msg);
    LogDebug(Format("Spawn finished: state %u", msg.state));
    // State 0 opens the initial set: the waiting scene objects are collected afresh and starts are
    // held back. Any other value closes it. A typical run is state 0, the spawns, then state 1, at
    // which the loop below starts what was registered in between.
    if (msg.state == 0)
    {
        PrepareToSpawnSceneObjects();
        s_IsSpawnFinished = false;
        return;
    }
    // A copy of the ids: a start may spawn or destroy objects.
    std::vector<NetworkInstanceId> ids;
    ids.reserve(get_objects().size());
    for (const auto& [id, reference] : get_objects())
        ids.push_back(id);
    for (NetworkInstanceId id : ids)
    {
        // Each id is looked up anew, because the start of an earlier object may have destroyed
        // this one. An identity whose client flag is set was started already and is not started
        // twice.
        NetworkIdentity* identity = FoundIdentity(id);
        if (identity == nullptr || identity->get_isClient())
            continue;
        identity->OnStartClient();
        // OnStartClient runs script code that may remove this very object or put another under its
        // id. Only the pointer's value is compared, so the identity is not touched unless the
        // table still leads to it.
        if (FoundIdentity(id) == identity)
            CheckForOwner(*identity);
    }
    s_IsSpawnFinished = true;
}

// ---- destruction -----------------------------------------------------------------------------

void ClientScene::OnObjectDestroy(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectDestroyMessage& msg = s_ObjectDestroyMessage;
    netMsg.ReadMessage(msg);
    LogDebug(Format("Destroy of %s", msg.netId.ToString().c_str()));
    NetworkIdentity* identity = FoundIdentity(msg.netId);
    if (identity == nullptr)
    {
        // An unknown id is tolerated, since the object may have gone locally before the message
        // came. The line is written as a warning but appears only at debug level.
        if (LogFilter::get_logDebug())
            Debug::LogWarning(Format("Destroy of %s: no such object", msg.netId.ToString().c_str()));
        return;
    }
    // OnNetworkDestroy runs script code that may destroy the object itself. The reference tells
    // afterwards whether there is still something to dispose of.
    const ObjectRef<NetworkIdentity> kept(identity);
    identity->OnNetworkDestroy();
    if (kept)
    {
        const GameObjectRef gameObject = identity->get_gameObject();
        // Disposal has a fixed precedence. An unspawn handler for the asset id takes the object if
        // there is one; otherwise an object without a scene id is destroyed, and a scene object is
        // switched off and kept, because no prefab could make it again.
        if (!NetworkScene::InvokeUnSpawnHandler(identity->get_assetId(), gameObject))
        {
            if (identity->get_sceneId().IsEmpty())
                ObjectRefBase::Destroy(gameObject);
            else
            {
                gameObject.SetActive(false);
                // The set exists only after a first opening bracket or an earlier destroy of a
                // scene object, so it may have to be made here. Putting the object back lets a
                // later scene spawn with the same scene id find it.
                if (!s_SpawnableObjects.has_value())
                    s_SpawnableObjects.emplace();
                (*s_SpawnableObjects)[identity->get_sceneId()] = kept;
            }
        }
    }
    // Removed last, so the id still resolves while OnNetworkDestroy runs, and by the message's id,
    // so the entry goes even if the object destroyed itself in that callback.
    Scene().RemoveLocalObject(msg.netId);
}

// The host's client shares its objects with the server in the same process. Only the client's
// table entry goes here; destroying the object or calling an unspawn handler is not this handler's
// business, unlike in OnObjectDestroy.
void ClientScene::OnLocalClientObjectDestroy(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectDestroyMessage& msg = s_ObjectDestroyMessage;
    netMsg.ReadMessage(msg);
    LogDebug(Format("Local client: %s is off the network", msg.netId.ToString().c_str()));
    Scene().RemoveLocalObject(msg.netId);
}

void ClientScene::OnLocalClientObjectHide(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectDestroyMessage& msg = s_ObjectDestroyMessage;
    netMsg.ReadMessage(msg);
    LogDebug(Format("Local client: %s hidden", msg.netId.ToString().c_str()));
    if (NetworkIdentity* identity = FoundIdentity(msg.netId))
        identity->OnSetLocalVisibility(false);
}

// No object is made and no state applied: the host already has the server's own object, so a spawn
// message just makes it visible again, the reverse of OnLocalClientObjectHide. The message's
// position and payload are not used, and an unknown id is ignored.
void ClientScene::OnLocalClientObjectSpawn(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectSpawnMessage& msg = s_ObjectSpawnMessage;
    netMsg.ReadMessage(msg);
    if (NetworkIdentity* identity = FoundIdentity(msg.netId))
        identity->OnSetLocalVisibility(true);
}

void ClientScene::OnLocalClientObjectSpawnScene(NetworkMessage& netMsg)
{
    NetworkSystem::ObjectSpawnSceneMessage& msg = s_ObjectSpawnSceneMessage;
    netMsg.ReadMessage(msg);
    if (NetworkIdentity* identity = FoundIdentity(msg.netId))
        identity->OnSetLocalVisibility(true);
}

// ---- per-object messages -----------------------------------------------------------------------

void ClientScene::OnUpdateVarsMessage(NetworkMessage& netMsg)
{
    // The id must be read first: the same reader is then handed on, and the identity takes its
    // state from wherever the reader stands.
    const NetworkInstanceId netId = netMsg.reader->ReadNetworkId();
    if (LogFilter::get_logDev())
        Debug::Log(Format("State update of %s on channel %d", netId.ToString().c_str(), netMsg.channelId));
    if (NetworkIdentity* identity = FoundIdentity(netId))
        identity->OnUpdateVars(*netMsg.reader, false);
    else
        Warn(Format("State update for unknown object %s", netId.ToString().c_str()));
}

void ClientScene::OnRPCMessage(NetworkMessage& netMsg)
{
    // The hash travels as an unsigned packed number and is used as a signed one, so 4294967295
    // becomes -1. The reads follow the wire order, hash and then net id, which leaves the reader
    // at the call's arguments for HandleRPC.
    const int32_t hash = static_cast<int32_t>(netMsg.reader->ReadPackedUInt32());
    const NetworkInstanceId netId = netMsg.reader->ReadNetworkId();
    LogDebug(Format("Remote call %d for %s", hash, netId.ToString().c_str()));
    if (NetworkIdentity* identity = FoundIdentity(netId))
        identity->HandleRPC(hash, *netMsg.reader);
    else
        Warn(Format("Remote call for unknown object %s", netId.ToString().c_str()));
}

void ClientScene::OnSyncEventMessage(NetworkMessage& netMsg)
{
    const int32_t hash = static_cast<int32_t>(netMsg.reader->ReadPackedUInt32());
    const NetworkInstanceId netId = netMsg.reader->ReadNetworkId();
    LogDebug(Format("Event for %s", netId.ToString().c_str()));
    if (NetworkIdentity* identity = FoundIdentity(netId))
        identity->HandleSyncEvent(hash, *netMsg.reader);
    else
        Warn(Format("Event for unknown object %s", netId.ToString().c_str()));
}

void ClientScene::OnSyncListMessage(NetworkMessage& netMsg)
{
    // The net id first here, then the hash.
    const NetworkInstanceId netId = netMsg.reader->ReadNetworkId();
    const int32_t hash = static_cast<int32_t>(netMsg.reader->ReadPackedUInt32());
    LogDebug(Format("List operation for %s", netId.ToString().c_str()));
    if (NetworkIdentity* identity = FoundIdentity(netId))
        identity->HandleSyncList(hash, *netMsg.reader);
    else
        Warn(Format("List operation for unknown object %s", netId.ToString().c_str()));
}

void ClientScene::OnClientAuthority(NetworkMessage& netMsg)
{
    NetworkSystem::ClientAuthorityMessage& msg = s_ClientAuthorityMessage;
    netMsg.ReadMessage(msg);
    LogDebug(Format("Authority on connection %d for %s", netMsg.conn != nullptr ? netMsg.conn->connectionId : -1,
                    msg.netId.ToString().c_str()));
    // An authority message for an unknown object has no effect and, unlike an owner message, is
    // not kept for later.
    if (NetworkIdentity* identity = FoundIdentity(msg.netId))
        identity->HandleClientAuthority(msg.authority);
}

void ClientScene::OnOwnerMessage(NetworkMessage& netMsg)
{
    NetworkSystem::OwnerMessage& msg = s_OwnerMessage;
    netMsg.ReadMessage(msg);
    LogDebug(Format("Owner on connection %d: %s is player %d", netMsg.conn != nullptr ? netMsg.conn->connectionId : -1,
                    msg.netId.ToString().c_str(), msg.playerControllerId));
    // Both ends are allowed, which gives 33 slots: 0 and 32 pass, -1 and 33 are refused. The test
    // stands before the id is used for a lookup or stored in the pending list, so CheckForOwner
    // can use a stored id without testing it again.
    if (msg.playerControllerId < 0 || msg.playerControllerId > kMaxPlayerControllerId)
    {
        Error(Format("Owner message refused: player id %d is outside 0 to %d", msg.playerControllerId,
                     kMaxPlayerControllerId));
        return;
    }
    // The slot's previous player is found through its object: the controller's identity
    // pointer may name one that is gone.
    PlayerController previous;
    // The old player is released before the new one is set. If the message names the object that
    // already holds the slot, it is cleared here and made local player again below; in the
    // opposite order it would end up not local.
    if (netMsg.conn != nullptr && netMsg.conn->GetPlayerController(msg.playerControllerId, previous) &&
        previous.gameObject)
        if (NetworkIdentity* old = NetworkIdentity::FindOn(previous.gameObject))
            old->SetNotLocalPlayer();
    if (NetworkIdentity* identity = FoundIdentity(msg.netId))
    {
        identity->SetConnectionToServer(netMsg.conn != nullptr ? netMsg.conn->shared_from_this() : nullptr);
        identity->SetLocalPlayer(msg.playerControllerId);
        InternalAddPlayer(identity, msg.playerControllerId);
        return;
    }
    // The object has not arrived yet, so its ownership waits until CheckForOwner meets the same
    // net id. The limit is tested before the entry is added: the 64th owner is still stored, the
    // 65th is dropped.
    if (s_PendingOwnerIds.size() >= kMaxPendingOwners)
    {
        Warn(Format("Owner message for %s dropped: %d owners wait already", msg.netId.ToString().c_str(),
                    static_cast<int>(kMaxPendingOwners)));
        return;
    }
    s_PendingOwnerIds.push_back(PendingOwner{msg.netId, msg.playerControllerId});
}

// Completes an OnOwnerMessage that came before its object. It runs right after OnStartClient,
// either from ApplySpawnPayload or from the closing bracket, and does nothing for an object with
// no waiting owner.
void ClientScene::CheckForOwner(NetworkIdentity& uv)
{
    const auto match = std::find_if(s_PendingOwnerIds.begin(), s_PendingOwnerIds.end(),
                                    [&](const PendingOwner& entry) { return entry.netId == uv.get_netId(); });
    if (match == s_PendingOwnerIds.end())
        return;
    // A copy, because the calls below may add or remove pending owners, and a change to the vector
    // can invalidate the iterator.
    const PendingOwner entry = *match;
    uv.SetConnectionToServer(s_ReadyConnection);
    uv.SetLocalPlayer(entry.playerControllerId);
    if (LogFilter::get_logDev())
        Debug::Log(Format("Pending owner found for %s", uv.get_gameObject().get_name().c_str()));
    if (s_ReadyConnection == nullptr || s_ReadyConnection->connectionId < 0)
    {
        Error(Format("Pending owner of %s: the ready connection has no id", uv.get_netId().ToString().c_str()));
        return;
    }
    InternalAddPlayer(&uv, entry.playerControllerId);
    // Found again: the calls above may have changed the list.
    const auto again = std::find_if(s_PendingOwnerIds.begin(), s_PendingOwnerIds.end(),
                                    [&](const PendingOwner& e) { return e.netId == entry.netId; });
    if (again != s_PendingOwnerIds.end())
        s_PendingOwnerIds.erase(again);
}
} // namespace OrvaneEngine::Networking

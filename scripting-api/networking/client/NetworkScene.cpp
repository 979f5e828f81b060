/*
 * Maps net ids to live identities for one scene instance, and asset ids to prefabs or spawn
 * callbacks for the whole process. An object enters through SetLocalObject and is found again
 * through GetNetworkIdentity, on which FindLocalObject builds. An entry may hold an empty
 * reference, so lookups check the reference as well as the key. The registration methods take
 * their key from the prefab's identity or from the caller, and GetPrefab, GetSpawnHandler and
 * InvokeUnSpawnHandler read the tables back. Nothing here takes a lock, so callers must keep use
 * of the tables to one thread at a time.
 */
#include "scripting-api/networking/client/NetworkScene.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"

namespace OrvaneEngine::Networking
{
namespace
{
// Tests the reference before asking for its name, so log lines can be built for a null object too.
std::string NameOf(const ObjectRefBase& object)
{
    return object ? object.get_name() : std::string("null");
}

// Turns a stored reference into a raw pointer, or null when the reference tests false. The table
// lookups go through it, so an entry whose object is gone reads like a missing one.
NetworkIdentity* Alive(const ObjectRef<NetworkIdentity>& identity)
{
    return identity ? identity.GetWrapper() : nullptr;
}
} // namespace

// The table is a function-local static, built on the first call, so a registration made during
// static initialisation still finds it constructed.
std::unordered_map<NetworkHash128, GameObjectRef>& NetworkScene::GuidToPrefab()
{
    static std::unordered_map<NetworkHash128, GameObjectRef> s_Table;
    return s_Table;
}

std::unordered_map<NetworkHash128, SpawnDelegate>& NetworkScene::SpawnHandlers()
{
    static std::unordered_map<NetworkHash128, SpawnDelegate> s_Table;
    return s_Table;
}

std::unordered_map<NetworkHash128, UnSpawnDelegate>& NetworkScene::UnspawnHandlers()
{
    static std::unordered_map<NetworkHash128, UnSpawnDelegate> s_Table;
    return s_Table;
}

// The first live identity under a net id wins. If id 5 already holds X and the call passes Y, X
// stays in the table and gets the new flags, while Y is not entered.
void NetworkScene::SetLocalObject(NetworkInstanceId netId, const GameObjectRef& obj, bool isClient, bool isServer)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("SetLocalObject %s %s", netId.ToString().c_str(), NameOf(obj).c_str()));
    if (!obj)
    {
        // The key is kept with an empty reference, so the id still counts in the size of
        // get_localObjects() although GetNetworkIdentity answers false for it.
        m_LocalObjects[netId] = ObjectRef<NetworkIdentity>();
        return;
    }
    NetworkIdentity* identity = nullptr;
    const auto found = m_LocalObjects.find(netId);
    if (found != m_LocalObjects.end())
        identity = Alive(found->second);
    // Reached with null both for an unknown id and for an entry whose identity is gone; the latter
    // is overwritten below.
    if (identity == nullptr)
    {
        identity = NetworkIdentity::FindOn(obj);
        if (identity == nullptr)
        {
            m_LocalObjects[netId] = ObjectRef<NetworkIdentity>();
            return;
        }
        m_LocalObjects[netId] = ObjectRef<NetworkIdentity>(identity);
    }
    // Runs for a new entry and for one found alive, so a repeated call is how the client and
    // server flags of a known object change.
    identity->UpdateClientServer(isClient, isServer);
}

// A null result covers both an unknown id and an entry without a live identity; the caller cannot
// tell them apart.
GameObjectRef NetworkScene::FindLocalObject(NetworkInstanceId netId) const
{
    NetworkIdentity* identity = nullptr;
    if (!GetNetworkIdentity(netId, identity))
        return GameObjectRef();
    return identity->get_gameObject();
}

bool NetworkScene::GetNetworkIdentity(NetworkInstanceId netId, NetworkIdentity*& identity) const
{
    // Cleared before the lookup, so a false answer never leaves the caller with a pointer from an
    // earlier call.
    identity = nullptr;
    const auto found = m_LocalObjects.find(netId);
    if (found == m_LocalObjects.end())
        return false;
    identity = Alive(found->second);
    return identity != nullptr;
}

// Drops the table entry and leaves the object itself alone. The answer is about the key: an entry
// with an empty reference also gives true.
bool NetworkScene::RemoveLocalObject(NetworkInstanceId netId)
{
    return m_LocalObjects.erase(netId) != 0;
}

bool NetworkScene::RemoveLocalObjectAndDestroy(NetworkInstanceId netId)
{
    const auto found = m_LocalObjects.find(netId);
    if (found == m_LocalObjects.end())
        return false;
    // The object has to be reached before the entry is erased, since the entry is the way to it.
    // With no live identity nothing is destroyed, but the entry still goes.
    if (NetworkIdentity* identity = Alive(found->second))
        ObjectRefBase::Destroy(identity->get_gameObject());
    return RemoveLocalObject(netId);
}

void NetworkScene::DestroyAllClientObjects()
{
    for (const auto& [netId, stored] : m_LocalObjects)
    {
        NetworkIdentity* identity = Alive(stored);
        if (identity == nullptr)
            continue;
        const GameObjectRef gameObject = identity->get_gameObject();
        if (!gameObject)
            continue;
        // An object with a scene id cannot be made again from a prefab, so it is deactivated and
        // can be used for a later scene spawn; the others are destroyed.
        if (identity->get_sceneId().IsEmpty())
            ObjectRefBase::Destroy(gameObject);
        else
            gameObject.SetActive(false);
    }
    // Entries are cleared after the loop, because erasing the current one inside it would
    // invalidate the iterator the loop stands on.
    ClearLocalObjects();
}

void NetworkScene::DumpAllClientObjects() const
{
    for (const auto& [netId, stored] : m_LocalObjects)
    {
        if (NetworkIdentity* identity = Alive(stored))
            Debug::Log(Format("Object %s: %s, asset %s", netId.ToString().c_str(),
                              NameOf(identity->get_gameObject()).c_str(), identity->get_assetId().ToString().c_str()));
        else
            Debug::Log(Format("Object %s: (none)", netId.ToString().c_str()));
    }
}

// Forgets the objects without destroying them. A caller that wants them gone has to run
// DestroyAllClientObjects first, as afterwards the table no longer leads to them.
void NetworkScene::Shutdown()
{
    ClearLocalObjects();
    ClearSpawners();
}

void NetworkScene::RegisterPrefab(const GameObjectRef& prefab, const NetworkHash128& newAssetId)
{
    NetworkIdentity* identity = NetworkIdentity::FindOn(prefab);
    if (identity == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Prefab %s not registered: it has no NetworkIdentity", NameOf(prefab).c_str()));
        return;
    }
    identity->SetDynamicAssetId(newAssetId);
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Prefab %s registered as asset %s", NameOf(prefab).c_str(),
                          identity->get_assetId().ToString().c_str()));
    // The key is read back from the identity instead of using newAssetId, so the table agrees with
    // the id the identity reports. Registering under a used key replaces the earlier prefab.
    GuidToPrefab()[identity->get_assetId()] = prefab;
}

void NetworkScene::RegisterPrefab(const GameObjectRef& prefab)
{
    NetworkIdentity* identity = NetworkIdentity::FindOn(prefab);
    if (identity == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Prefab %s not registered: it has no NetworkIdentity", NameOf(prefab).c_str()));
        return;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Prefab %s registered as asset %s", NameOf(prefab).c_str(),
                          identity->get_assetId().ToString().c_str()));
    GuidToPrefab()[identity->get_assetId()] = prefab;
    // Checked after the prefab is stored, so this is a warning and not a refusal. The root's own
    // identity is in the array, hence 2 means one more below it.
    const ScriptRef<MonoArray> identities = prefab.GetComponentsInChildren<NetworkIdentity>();
    if (identities && identities->length >= 2 && LogFilter::get_logWarn())
        Debug::LogWarning(
            Format("Prefab %s has more than one NetworkIdentity; only its root's counts", NameOf(prefab).c_str()));
}

// The prefab serves here to supply the asset id; it is not put in the prefab table.
void NetworkScene::RegisterPrefab(const GameObjectRef& prefab, const SpawnDelegate& spawnHandler,
                                  const UnSpawnDelegate& unspawnHandler)
{
    NetworkIdentity* identity = NetworkIdentity::FindOn(prefab);
    if (identity == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Prefab %s not registered: it has no NetworkIdentity", NameOf(prefab).c_str()));
        return;
    }
    // Both callbacks or neither: a half pair would let an object be made one way and removed
    // another. The refusal comes before any write, so an earlier pair stays in place.
    if (!spawnHandler || !unspawnHandler)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Spawn handlers for asset %s not registered: one is missing",
                                   identity->get_assetId().ToString().c_str()));
        return;
    }
    if (!identity->get_assetId().IsValid())
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Spawn handlers for prefab %s not registered: its asset id is not valid",
                                   NameOf(prefab).c_str()));
        return;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Prefab %s registered with handlers as asset %s: %s, %s", NameOf(prefab).c_str(),
                          identity->get_assetId().ToString().c_str(), spawnHandler.get_MethodName().c_str(),
                          unspawnHandler.get_MethodName().c_str()));
    SpawnHandlers()[identity->get_assetId()] = spawnHandler;
    UnspawnHandlers()[identity->get_assetId()] = unspawnHandler;
}

void NetworkScene::UnregisterPrefab(const GameObjectRef& prefab)
{
    NetworkIdentity* identity = NetworkIdentity::FindOn(prefab);
    if (identity == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Prefab %s not unregistered: it has no NetworkIdentity", NameOf(prefab).c_str()));
        return;
    }
    SpawnHandlers().erase(identity->get_assetId());
    UnspawnHandlers().erase(identity->get_assetId());
}

// Does the same as the prefab overload for an asset id known without a prefab. A second
// registration replaces both callbacks.
void NetworkScene::RegisterSpawnHandler(const NetworkHash128& assetId, const SpawnDelegate& spawnHandler,
                                        const UnSpawnDelegate& unspawnHandler)
{
    if (!spawnHandler || !unspawnHandler)
    {
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("Spawn handlers for asset %s not registered: one is missing", assetId.ToString().c_str()));
        return;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("Spawn handlers registered for asset %s: %s, %s", assetId.ToString().c_str(),
                          spawnHandler.get_MethodName().c_str(), unspawnHandler.get_MethodName().c_str()));
    SpawnHandlers()[assetId] = spawnHandler;
    UnspawnHandlers()[assetId] = unspawnHandler;
}

void NetworkScene::UnregisterSpawnHandler(const NetworkHash128& assetId)
{
    SpawnHandlers().erase(assetId);
    UnspawnHandlers().erase(assetId);
}

bool NetworkScene::GetPrefab(const NetworkHash128& assetId, GameObjectRef& prefab)
{
    prefab = GameObjectRef();
    if (!assetId.IsValid())
        return false;
    const auto found = GuidToPrefab().find(assetId);
    // A registered prefab that no longer tests true counts as not registered, though its entry
    // stays in the table.
    if (found == GuidToPrefab().end() || !found->second)
        return false;
    prefab = found->second;
    return true;
}

bool NetworkScene::GetSpawnHandler(const NetworkHash128& assetId, SpawnDelegate& handler)
{
    handler = SpawnDelegate();
    const auto found = SpawnHandlers().find(assetId);
    if (found == SpawnHandlers().end())
        return false;
    // The caller gets its own copy of the callback, which stays usable if the handler is
    // unregistered while it runs.
    handler = found->second;
    return true;
}

// True means a handler ran and disposing of the object was left to it; false leaves that to the
// caller.
bool NetworkScene::InvokeUnSpawnHandler(const NetworkHash128& assetId, const GameObjectRef& obj)
{
    const auto found = UnspawnHandlers().find(assetId);
    if (found == UnspawnHandlers().end() || !found->second)
        return false;
    // A copy: the handler may unregister itself.
    const UnSpawnDelegate handler = found->second;
    handler(obj);
    return true;
}

void NetworkScene::ClearSpawners()
{
    GuidToPrefab().clear();
    SpawnHandlers().clear();
    UnspawnHandlers().clear();
}
} // namespace OrvaneEngine::Networking

#pragma once
// NetworkScene: the table of networked objects that exist locally (by net id), and the
// process-wide tables that say how a client makes an object from an asset id: by copying a
// registered prefab or by calling a registered pair of spawn and unspawn callbacks. The client
// scene owns one instance and the server another; the prefab and handler tables are shared, so
// shutting down either scene clears the registrations both see.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace OrvaneEngine::Networking
{
class NetworkIdentity;

// A callback with the name of its method (the registration's debug lines print it).
template<class Signature>
class NamedCallback
{
public:
    NamedCallback() = default;
    NamedCallback(std::function<Signature> call, std::string methodName)
        : m_Call(std::move(call)), m_Name(std::move(methodName))
    {
    }
    explicit operator bool() const { return static_cast<bool>(m_Call); }
    template<class... Args>
    auto operator()(Args&&... args) const
    {
        return m_Call(std::forward<Args>(args)...);
    }
    const std::string& get_MethodName() const { return m_Name; }

private:
    std::function<Signature> m_Call;
    std::string m_Name;
};
using SpawnDelegate = NamedCallback<GameObjectRef(const Vector3& position, const NetworkHash128& assetId)>;
using UnSpawnDelegate = NamedCallback<void(const GameObjectRef& spawned)>;

struct NetworkInstanceIdLess
{
    bool operator()(NetworkInstanceId a, NetworkInstanceId b) const { return a.get_Value() < b.get_Value(); }
};

class NetworkScene
{
public:
    using LocalObjects = std::map<NetworkInstanceId, ObjectRef<NetworkIdentity>, NetworkInstanceIdLess>;

    const LocalObjects& get_localObjects() const { return m_LocalObjects; }

    void SetLocalObject(NetworkInstanceId netId, const GameObjectRef& obj, bool isClient, bool isServer);
    GameObjectRef FindLocalObject(NetworkInstanceId netId) const;
    bool GetNetworkIdentity(NetworkInstanceId netId, NetworkIdentity*& identity) const;
    bool RemoveLocalObject(NetworkInstanceId netId);
    bool RemoveLocalObjectAndDestroy(NetworkInstanceId netId);
    void ClearLocalObjects() { m_LocalObjects.clear(); }
    void DestroyAllClientObjects();
    void DumpAllClientObjects() const;
    void Shutdown();

    static void RegisterPrefab(const GameObjectRef& prefab, const NetworkHash128& newAssetId);
    static void RegisterPrefab(const GameObjectRef& prefab);
    static void RegisterPrefab(const GameObjectRef& prefab, const SpawnDelegate& spawnHandler,
                               const UnSpawnDelegate& unspawnHandler);
    static void UnregisterPrefab(const GameObjectRef& prefab);
    static void RegisterSpawnHandler(const NetworkHash128& assetId, const SpawnDelegate& spawnHandler,
                                     const UnSpawnDelegate& unspawnHandler);
    static void UnregisterSpawnHandler(const NetworkHash128& assetId);
    static bool GetPrefab(const NetworkHash128& assetId, GameObjectRef& prefab);
    static bool GetSpawnHandler(const NetworkHash128& assetId, SpawnDelegate& handler);
    static bool InvokeUnSpawnHandler(const NetworkHash128& assetId, const GameObjectRef& obj);
    static void ClearSpawners();

    static const std::unordered_map<NetworkHash128, GameObjectRef>& get_guidToPrefab() { return GuidToPrefab(); }
    static const std::unordered_map<NetworkHash128, SpawnDelegate>& get_spawnHandlers() { return SpawnHandlers(); }
    static const std::unordered_map<NetworkHash128, UnSpawnDelegate>& get_unspawnHandlers()
    {
        return UnspawnHandlers();
    }

private:
    static std::unordered_map<NetworkHash128, GameObjectRef>& GuidToPrefab();
    static std::unordered_map<NetworkHash128, SpawnDelegate>& SpawnHandlers();
    static std::unordered_map<NetworkHash128, UnSpawnDelegate>& UnspawnHandlers();

    LocalObjects m_LocalObjects;
};
} // namespace OrvaneEngine::Networking

#pragma once
// NetworkIdentity: the component that makes a game object networked. It holds the object's ids,
// its roles on this process (client, server, authority, local player), the connections that own
// or see it and its NetworkBehaviour components; it drives their start-up and shut-down, keeps
// client authority, routes received calls to the right behaviour by hash, and sends the
// behaviours' changed state to the observers. Its class-level ZarnetStaticUpdate is the
// library's one per-frame entry, which the engine calls.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkReader;
class NetworkWriter;

class NetworkIdentity : public OrvaneEngine::MonoBehaviour
{
public:
    using ClientAuthorityCallback = std::function<void(const std::shared_ptr<NetworkConnection>& connection,
                                                       NetworkIdentity& identity, bool authorityState)>;

    // The identity component of the game object, or none.
    static NetworkIdentity* FindOn(const GameObjectRef& gameObject);
    GameObjectRef get_gameObject() const;

    // ---- ids and flags ----
    bool get_isClient() const { return m_IsClient; }
    bool get_isServer() const;
    bool get_hasAuthority() const { return m_HasAuthority; }
    NetworkInstanceId get_netId() const { return netId; }
    NetworkSceneId get_sceneId() const { return m_SceneId; }
    const NetworkHash128& get_assetId() const { return m_AssetId; }
    bool get_serverOnly() const { return m_ServerOnly; }
    void set_serverOnly(bool value) { m_ServerOnly = value; }
    bool get_localPlayerAuthority() const { return m_LocalPlayerAuthority; }
    void set_localPlayerAuthority(bool value) { m_LocalPlayerAuthority = value; }
    bool get_isLocalPlayer() const { return m_IsLocalPlayer; }
    int16_t get_playerControllerId() const { return m_PlayerControllerId; }
    const std::shared_ptr<NetworkConnection>& get_connectionToServer() const { return m_ConnectionToServer; }
    const std::shared_ptr<NetworkConnection>& get_connectionToClient() const { return m_ConnectionToClient; }
    std::shared_ptr<NetworkConnection> get_clientAuthorityOwner() const { return clientAuthorityOwner.lock(); }
    // None before OnStartServer.
    const std::vector<std::shared_ptr<NetworkConnection>>* get_observers() const
    {
        return m_Observers ? &*m_Observers : nullptr;
    }
    // None until first needed; never refreshed.
    const std::optional<std::vector<ObjectRef<NetworkBehaviour>>>& get_cachedBehaviours() const
    {
        return m_CachedBehaviours;
    }

    static NetworkInstanceId GetNextNetworkId();
    // Raises the counter past the id; refuses the largest id, after which the counter would
    // come round to the empty id.
    static void AddNetworkId(uint32_t id);
    void SetNetworkInstanceId(NetworkInstanceId newNetId);
    void SetNoServer();
    void ForceSceneId(int newSceneId) { m_SceneId = NetworkSceneId(static_cast<uint32_t>(newSceneId)); }
    void UpdateClientServer(bool isClientFlag, bool isServerFlag);
    void SetDynamicAssetId(const NetworkHash128& newAssetId);
    void SetConnectionToServer(std::shared_ptr<NetworkConnection> connection);
    void SetConnectionToClient(std::shared_ptr<NetworkConnection> connection, int16_t newPlayerControllerId);
    void CacheBehaviours();
    void SetLocalPlayer(int16_t localPlayerControllerId);
    void SetNotLocalPlayer();

    // ---- client authority ----
    void SetClientOwner(const std::shared_ptr<NetworkConnection>& connection);
    void ClearClientOwner() { clientAuthorityOwner.reset(); }
    void ForceAuthority(bool authority);
    void HandleClientAuthority(bool authority);
    bool AssignClientAuthority(const std::shared_ptr<NetworkConnection>& connection);
    bool RemoveClientAuthority(const std::shared_ptr<NetworkConnection>& connection);
    static ClientAuthorityCallback clientAuthorityCallback;

    // ---- behaviour callbacks ----
    void OnStartServer(bool allowNonZeroNetId);
    void OnStartClient();
    void OnStartAuthority();
    void OnStopAuthority();
    void OnNetworkDestroy();

    // ---- received calls ----
    void HandleCommand(int32_t cmdHash, NetworkReader& reader);
    void HandleRPC(int32_t cmdHash, NetworkReader& reader);
    void HandleSyncEvent(int32_t cmdHash, NetworkReader& reader);
    void HandleSyncList(int32_t cmdHash, NetworkReader& reader);
    bool GetInvokeComponent(int32_t cmdHash, MonoClass* invokeClass, NetworkBehaviour*& invokeComponent);

    // ---- observers (server) ----
    void AddObserver(const std::shared_ptr<NetworkConnection>& connection);
    void RemoveObserver(NetworkConnection& connection);
    // The connection stops observing this object without being told.
    void RemoveObserverInternal(NetworkConnection& connection);
    void ClearObservers();
    void RebuildObservers(bool initialize);
    bool OnCheckObserver(NetworkConnection& connection);
    void OnSetLocalVisibility(bool visible);

    // ---- state ----
    void ZarnetUpdate();
    void ZarnetSerializeAllVars(NetworkWriter& writer);
    void OnUpdateVars(NetworkReader& reader, bool initialState);

    // ---- engine entries ----
    static void ZarnetStaticUpdate();
    void OnDestroy();

    static void ResetForTests();
    // The class "OrvaneEngine.Networking.NetworkIdentity" with ZarnetStaticUpdate and OnDestroy.
    static MonoClass* Register(MonoImage* image);

    NetworkInstanceId netId;
    std::weak_ptr<NetworkConnection> clientAuthorityOwner;

private:
    enum class HandlerKind
    {
        Command,
        Rpc,
        SyncEvent,
        SyncList
    };
    void HandleCall(HandlerKind kind, int32_t cmdHash, NetworkReader& reader);
    std::string Name() const;
    template<class Callback>
    void EachBehaviourGuarded(const char* what, Callback&& callback);
    template<class Callback>
    void EachBehaviour(Callback&& callback);
    static NetworkWriter& UpdateWriter();

    std::shared_ptr<NetworkConnection> m_ConnectionToServer;
    std::shared_ptr<NetworkConnection> m_ConnectionToClient;
    std::optional<std::vector<ObjectRef<NetworkBehaviour>>> m_CachedBehaviours;
    std::optional<std::unordered_set<int>> m_ObserverConnectionIds;
    std::optional<std::vector<std::shared_ptr<NetworkConnection>>> m_Observers;
    NetworkSceneId m_SceneId;
    NetworkHash128 m_AssetId;
    bool m_ServerOnly = false;
    bool m_LocalPlayerAuthority = false;
    bool m_IsClient = false;
    bool m_IsServer = false;
    bool m_HasAuthority = false;
    bool m_IsLocalPlayer = false;
    int16_t m_PlayerControllerId = -1;

    static uint32_t s_NextNetworkId;
};

struct NetworkInstanceIdHash
{
    size_t operator()(NetworkInstanceId id) const { return id.get_Value(); }
};
} // namespace OrvaneEngine::Networking

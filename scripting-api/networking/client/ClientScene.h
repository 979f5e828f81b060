#pragma once
// ClientScene: the process-wide client-side world. It holds the local players and the ready
// state, the reconnect data of a host migration, the client's table of networked objects, the
// scene objects waiting for their spawn and the ownership messages waiting for their object; it
// makes the host's own client, and its message handlers turn the server's spawn, destroy,
// ownership and per-object messages into local objects and hand them to the right identity.
//
// Everything a server sends is outside input: controller ids are bounded to 0..32, the object
// table to kMaxLocalObjects entries and the pending owners to kMaxPendingOwners, and a spawn
// whose state fails to read leaves no object behind. Main thread only.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/client/NetworkScene.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
class MessageBase;
class NetworkConnection;
class NetworkClient;
class NetworkMessage;
class LocalClient;
namespace NetworkSystem
{
class PeerInfoMessage;
}

class ClientScene
{
public:
    struct PendingOwner
    {
        NetworkInstanceId netId;
        int16_t playerControllerId = 0;
    };
    struct NetworkSceneIdLess
    {
        bool operator()(NetworkSceneId a, NetworkSceneId b) const { return a.get_Value() < b.get_Value(); }
    };
    using SpawnableObjects = std::map<NetworkSceneId, ObjectRef<NetworkIdentity>, NetworkSceneIdLess>;

    static constexpr int16_t kMaxPlayerControllerId = 32;
    static constexpr int16_t kWarnPlayerControllerId = 16;
    // A server cannot make the client hold more objects or wait for more owners than this.
    static constexpr size_t kMaxLocalObjects = 65536;
    static constexpr size_t kMaxPendingOwners = 64;

    // ---- state ----
    static bool get_ready() { return s_IsReady; }
    static const std::shared_ptr<NetworkConnection>& get_readyConnection() { return s_ReadyConnection; }
    static std::vector<PlayerController>& get_localPlayers() { return s_LocalPlayers; }
    static int get_reconnectId() { return s_ReconnectId; }
    static const std::optional<std::vector<NetworkSystem::PeerInfoMessage>>& get_peers();
    static const NetworkScene::LocalObjects& get_objects() { return Scene().get_localObjects(); }
    static const std::unordered_map<NetworkHash128, GameObjectRef>& get_prefabs()
    {
        return NetworkScene::get_guidToPrefab();
    }
    static const std::optional<SpawnableObjects>& get_spawnableObjects() { return s_SpawnableObjects; }
    static bool get_isSpawnFinished() { return s_IsSpawnFinished; }
    static const std::vector<PendingOwner>& get_pendingOwnerIds() { return s_PendingOwnerIds; }
    static NetworkScene& Scene();

    // ---- players and readiness ----
    static bool AddPlayer(int16_t playerControllerId);
    static bool AddPlayer(const std::shared_ptr<NetworkConnection>& readyConn, int16_t playerControllerId);
    // extraMessage may be null.
    static bool AddPlayer(const std::shared_ptr<NetworkConnection>& readyConn, int16_t playerControllerId,
                          const MessageBase* extraMessage);
    static bool RemovePlayer(int16_t playerControllerId);
    static bool Ready(const std::shared_ptr<NetworkConnection>& conn);
    static void SetNotReady() { s_IsReady = false; }
    // Readiness as a ready message would record it, without sending one (tools and tests).
    static void SetReady(std::shared_ptr<NetworkConnection> connection);
    // False with an empty controller for a slot beyond the list; false with the controller
    // when its object is gone.
    static bool GetPlayerController(int16_t playerControllerId, PlayerController& player);
    // view may be null.
    static void InternalAddPlayer(NetworkIdentity* view, int16_t playerControllerId);
    static void ClearLocalPlayers() { s_LocalPlayers.clear(); }
    // Readiness ends when the ready connection is the one that went away.
    static void HandleClientDisconnect(const NetworkConnection* connection);
    static void SetReconnectId(int newReconnectId, const std::vector<NetworkSystem::PeerInfoMessage>* peers);
    static void SetReconnectId(int newReconnectId, const std::vector<NetworkSystem::PeerInfoMessage>& peers)
    {
        SetReconnectId(newReconnectId, &peers);
    }

    // ---- the host's own client; owned here until Shutdown ----
    static LocalClient* ConnectLocalServer();
    // As ConnectLocalServer, without the connect notification (after a host migration).
    static LocalClient* ReconnectLocalServer();
    // Clears the world; restarts the transport only while no server runs in the process.
    static void Shutdown();
    static void RegisterSystemHandlers(NetworkClient& client, bool localClient);

    // ---- registration shortcuts ----
    static void RegisterPrefab(const GameObjectRef& prefab, const NetworkHash128& newAssetId)
    {
        NetworkScene::RegisterPrefab(prefab, newAssetId);
    }
    static void RegisterPrefab(const GameObjectRef& prefab) { NetworkScene::RegisterPrefab(prefab); }
    static void RegisterPrefab(const GameObjectRef& prefab, const SpawnDelegate& spawnHandler,
                               const UnSpawnDelegate& unspawnHandler)
    {
        NetworkScene::RegisterPrefab(prefab, spawnHandler, unspawnHandler);
    }
    static void UnregisterPrefab(const GameObjectRef& prefab) { NetworkScene::UnregisterPrefab(prefab); }
    static void RegisterSpawnHandler(const NetworkHash128& assetId, const SpawnDelegate& spawnHandler,
                                     const UnSpawnDelegate& unspawnHandler)
    {
        NetworkScene::RegisterSpawnHandler(assetId, spawnHandler, unspawnHandler);
    }
    static void UnregisterSpawnHandler(const NetworkHash128& assetId) { NetworkScene::UnregisterSpawnHandler(assetId); }
    static void ClearSpawners() { NetworkScene::ClearSpawners(); }
    static void DestroyAllClientObjects() { Scene().DestroyAllClientObjects(); }
    // The identity's client flag follows isSpawnFinished.
    static void SetLocalObject(NetworkInstanceId netId, const GameObjectRef& obj);
    static GameObjectRef FindLocalObject(NetworkInstanceId netId) { return Scene().FindLocalObject(netId); }

    // ---- spawning ----
    static std::string GetStringForAssetId(const NetworkHash128& assetId);
    static void PrepareToSpawnSceneObjects();
    static NetworkIdentity* SpawnSceneObject(NetworkSceneId sceneId);
    // payload may be null; newGameObject may be null (the object is only refreshed).
    static void ApplySpawnPayload(NetworkIdentity& uv, const Vector3& position, const ByteArray& payload,
                                  NetworkInstanceId netId, const GameObjectRef& newGameObject);
    static void CheckForOwner(NetworkIdentity& uv);

    // ---- message handlers ----
    static void OnObjectSpawn(NetworkMessage& netMsg);
    static void OnObjectSpawnScene(NetworkMessage& netMsg);
    static void OnObjectSpawnFinished(NetworkMessage& netMsg);
    static void OnObjectDestroy(NetworkMessage& netMsg);
    static void OnLocalClientObjectDestroy(NetworkMessage& netMsg);
    static void OnLocalClientObjectHide(NetworkMessage& netMsg);
    static void OnLocalClientObjectSpawn(NetworkMessage& netMsg);
    static void OnLocalClientObjectSpawnScene(NetworkMessage& netMsg);
    static void OnUpdateVarsMessage(NetworkMessage& netMsg);
    static void OnRPCMessage(NetworkMessage& netMsg);
    static void OnSyncEventMessage(NetworkMessage& netMsg);
    static void OnSyncListMessage(NetworkMessage& netMsg);
    static void OnClientAuthority(NetworkMessage& netMsg);
    static void OnOwnerMessage(NetworkMessage& netMsg);

    static void ResetForTests();

private:
    static LocalClient* MakeLocalClient(bool generateConnectMsg);
    static NetworkIdentity* FoundIdentity(NetworkInstanceId netId);
    // A payload read that raised: the new object goes, an existing one keeps what it had.
    static void DiscardFailedSpawn(NetworkIdentity& identity, const GameObjectRef& made, const char* why);

    static bool s_IsReady;
    static std::shared_ptr<NetworkConnection> s_ReadyConnection;
    static std::vector<PlayerController> s_LocalPlayers;
    static int s_ReconnectId;
    static std::optional<SpawnableObjects> s_SpawnableObjects;
    static bool s_IsSpawnFinished;
    static std::vector<PendingOwner> s_PendingOwnerIds;
};
} // namespace OrvaneEngine::Networking

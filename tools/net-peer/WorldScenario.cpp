// The world scenario: a host (a game server with its own local client) and remote clients.
// The host spawns a shared object of the test prefab and a scene object (scene id 7, made by the
// tool on every side), joins its own client and answers every add-player message with a player
// of the prefab. Once the expected number of remote players exist it adds 7 to the shared
// object's int list; once a remote player's value has changed (a client's command) it destroys
// the shared object and takes the scene object off the network.
// A client joins through the client scene (ready, then add-player), logs the spawn bracket, each
// spawn, each object's start, its local player, list operations, value changes, destructions and
// the scene object going off; with --command-value it sends that value as a command for its own
// player once it has one and has heard the host's list change.
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "tools/net-peer/ClientPeer.h"
#include "tools/net-peer/GameServerPeer.h"
#include "tools/net-peer/NetPeer.h"

#include <map>
#include <set>
#include <string>

namespace NetPeer
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;

constexpr int kSceneId = 7;

Testing::TestBehaviourA* BehaviourOf(NetworkIdentity& identity)
{
    identity.CacheBehaviours();
    const auto& behaviours = identity.get_cachedBehaviours();
    if (!behaviours.has_value() || behaviours->empty() || !behaviours->front())
        return nullptr;
    return static_cast<Testing::TestBehaviourA*>(behaviours->front().GetWrapper());
}

// List operations heard on this side.
int s_ListOperations = 0;

// The numbers list of an object, bound, with a callback writing each operation once.
void WatchList(NetworkIdentity& identity)
{
    Testing::TestBehaviourA* behaviour = BehaviourOf(identity);
    if (behaviour == nullptr || behaviour->numbers.get_Callback())
        return;
    behaviour->BindLists();
    behaviour->numbers.set_Callback(
        [behaviour](SyncListInt::Operation op, int index)
        {
            ++s_ListOperations;
            const std::string value = index >= 0 && index < behaviour->numbers.get_Count()
                                          ? std::to_string(behaviour->numbers.Get(index))
                                          : std::string("null");
            Line("{\"event\":\"syncList\",\"op\":" + std::to_string(static_cast<int>(op)) +
                 ",\"index\":" + std::to_string(index) + ",\"value\":" + value + "}");
        });
}

// What every side reports by looking at its objects after each frame: starts, local players,
// value changes.
struct Watcher
{
    std::set<uint32_t> started;
    std::set<uint32_t> localPlayers;
    std::map<uint32_t, int32_t> values;

    void Look(const NetworkScene::LocalObjects& objects)
    {
        for (const auto& [id, reference] : objects)
        {
            NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
            if (identity == nullptr)
                continue;
            const uint32_t netId = id.get_Value();
            if (identity->get_isClient() && started.insert(netId).second)
                Line("{\"event\":\"start\",\"netId\":" + std::to_string(netId) + "}");
            if (identity->get_isLocalPlayer() && localPlayers.insert(netId).second)
                Line("{\"event\":\"localPlayer\",\"netId\":" + std::to_string(netId) +
                     ",\"player\":" + std::to_string(identity->get_playerControllerId()) + "}");
            if (Testing::TestBehaviourA* behaviour = BehaviourOf(*identity))
            {
                const auto known = values.find(netId);
                if (known == values.end())
                    values[netId] = behaviour->value;
                else if (known->second != behaviour->value)
                {
                    known->second = behaviour->value;
                    Line("{\"event\":\"value\",\"netId\":" + std::to_string(netId) +
                         ",\"value\":" + std::to_string(behaviour->value) + "}");
                }
            }
        }
    }
};

// The scene object every side has placed: inactive until the server's spawn activates it.
Made MakeSceneObject(Testing::HeadlessNetworkWorld& world)
{
    Made made = world.MakeNetworked("SceneObject", {world.classes.a});
    made.identity->ForceSceneId(kSceneId);
    made.gameObject.SetActive(false);
    return made;
}

// ---- the host -------------------------------------------------------------------------------

} // namespace

int RunWorldHost(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    std::set<int> remotePlayers;
    GameServerHandlers handlers;
    handlers.world = &world;
    handlers.onPlayer = [&remotePlayers](Made& player, NetworkConnection& connection)
    {
        WatchList(*player.identity);
        if (connection.connectionId != 0)
            remotePlayers.insert(static_cast<int>(player.identity->get_netId().get_Value()));
    };
    NetworkServer::set_maxDelay(a.maxDelay);
    NetworkServer::Configure(config, 8);
    handlers.Register();
    Made scene = MakeSceneObject(world);
    if (!NetworkServer::Listen(a.address, a.port))
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    Made shared = MakeFromPrefab(world, "Shared");
    WatchList(*shared.identity);
    NetworkServer::Spawn(shared.gameObject);
    NetworkServer::SpawnObjects();
    // The host's own client, joined as any client joins.
    LocalClient* local = ClientScene::ConnectLocalServer();
    ClientScene::Ready(local->get_connection());
    ClientScene::AddPlayer(0);
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), a.port)) +
         "}");

    Watcher watcher;
    bool listChanged = false;
    bool destroyed = false;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        NetworkServer::Update();
        NetworkClient::UpdateClients();
        watcher.Look(NetworkServer::get_objects());
        if (!listChanged && static_cast<int>(remotePlayers.size()) >= a.clients)
        {
            listChanged = true;
            if (Testing::TestBehaviourA* behaviour = BehaviourOf(*shared.identity))
                behaviour->numbers.Add(7);
        }
        if (listChanged && !destroyed)
            for (int netId : remotePlayers)
                if (const auto value = watcher.values.find(static_cast<uint32_t>(netId));
                    value != watcher.values.end() && value->second != 0)
                {
                    destroyed = true;
                    NetworkServer::Destroy(shared.gameObject);
                    NetworkServer::UnSpawn(scene.gameObject);
                    Line("{\"event\":\"destroyed\"}");
                    break;
                }
        Pause();
    }
    NetworkServer::Shutdown();
    NetworkClient::ShutdownAll();
    return 0;
}

namespace
{
// ---- a remote client ------------------------------------------------------------------------

} // namespace

int RunWorldClient(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    Made prefab = world.MakeNetworked("Prefab", {world.classes.a});
    prefab.gameObject.SetActive(false);
    ClientScene::RegisterPrefab(prefab.gameObject, NetworkHash128::Parse(kPrefabAssetId));
    Made scene = MakeSceneObject(world);

    NetworkClient client;
    client.Configure(config, 8);
    client.Connect(a.address, a.port);
    ClientPeer peer;
    peer.client = &client;
    // Watched at once: a list operation may follow in the same packet.
    peer.onSpawned = [](NetworkInstanceId netId)
    {
        if (NetworkIdentity* identity = NetworkIdentity::FindOn(ClientScene::FindLocalObject(netId)))
            WatchList(*identity);
    };
    peer.Register();

    Watcher watcher;
    bool sceneActive = false;
    bool commandSent = false;
    for (long frame = 0; frame < a.frames && !StopRequested() && !peer.disconnected; ++frame)
    {
        world.Frame();
        Frame();
        NetworkClient::UpdateClients();
        watcher.Look(ClientScene::get_objects());
        if (scene.gameObject.get_activeSelf())
            sceneActive = true;
        else if (sceneActive)
        {
            sceneActive = false;
            Line("{\"event\":\"sceneObjectOff\",\"sceneId\":" + std::to_string(kSceneId) + "}");
        }
        // After the host's list change, which comes once every client has joined: each sees
        // the value change.
        if (a.commandValue != 0 && !commandSent && s_ListOperations > 0 && !watcher.localPlayers.empty() &&
            client.get_connection())
        {
            commandSent = true;
            client.SetMaxDelay(a.maxDelay);
            SendSetValueCommand(client, NetworkInstanceId(*watcher.localPlayers.begin()), a.commandValue);
        }
        Pause();
    }
    int status = 1;
    if (StopRequested() && client.get_connection() != nullptr)
    {
        EndClient(client);
        status = 0;
    }
    client.Shutdown();
    return status;
}
} // namespace NetPeer

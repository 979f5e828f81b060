// The manager scenarios: a network manager on each side, started as the on-screen controls start
// it. The host's manager (online scene "NetArena", start positions handed out in turn) starts a
// host; a client's manager starts a client of it. Both load the online scene before they become
// ready; each player appears at its own start position. The scenes are the tool's own: "NetArena"
// holds two start positions, at x = -2 and x = 2, and the scene object 1, made when its load is
// done, one frame after it starts (the app's sample pack holds the same). Once a remote player exists the host changes to "NetArena" again, so every client
// becomes not ready and loads it anew; when a client leaves, the host reports its destroyed
// players. A flood client, once ready, asks for a player under every id from 0 to 40; the host
// keeps at most 33 of them and reports how many it destroyed when the client goes.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/WWW.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkStartPosition.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"
#include "tools/net-peer/GameServerPeer.h"
#include "tools/net-peer/NetPeer.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace NetPeer
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::TransformRef;

constexpr const char* kOfflineScene = "NetOffline";
constexpr const char* kOnlineScene = "NetArena";

// The tool's scenes: the loaded one's name, and loads that finish one poll after they start,
// making the online scene's start positions as they finish.
struct ToolScenes
{
    Testing::HeadlessNetworkWorld* world = nullptr;
    std::string loaded = kOfflineScene;
    int made = 0;

    struct Load final : NetworkSceneLoad
    {
        Load(ToolScenes& owner, std::string name) : scenes(owner), sceneName(std::move(name)) {}
        bool IsDone() const override
        {
            if (!polled)
            {
                polled = true;
                return false;
            }
            if (!finished)
            {
                finished = true;
                scenes.Finish(sceneName);
            }
            return true;
        }
        void AllowSceneActivation() override {}
        ToolScenes& scenes;
        std::string sceneName;
        mutable bool polled = false;
        mutable bool finished = false;
    };

    void Finish(const std::string& name)
    {
        loaded = name;
        Line("{\"event\":\"scene\",\"name\":\"" + name + "\"}");
        if (name != kOnlineScene)
            return;
        // The arena's scene object, stored inactive as a built scene keeps it, until the
        // server's spawn wakes it.
        Testing::HeadlessNetworkWorld::Made beacon = world->MakeNetworked("Beacon", {});
        beacon.identity->ForceSceneId(1);
        beacon.gameObject.SetActive(false);
        for (float x : {-2.0f, 2.0f})
        {
            const std::string objectName = "Start" + std::to_string(made++);
            MonoObject* start =
                world->MakeWithScript(objectName.c_str(), mono_orvane_class_for_cpp_type(typeid(NetworkStartPosition)));
            // Placed after it registered: the manager reads the position when it spawns.
            TransformRef(OrvaneEngine::ComponentRef(reinterpret_cast<OrvaneEngine::Object*>(start)).get_transform())
                .set_position(OrvaneEngine::Vector3(x, 0.0f, 0.0f));
        }
    }

    NetworkSceneAccess Access()
    {
        NetworkSceneAccess access;
        access.loadedSceneName = [this] { return loaded; };
        access.load = [this](const std::string& name) -> std::unique_ptr<NetworkSceneLoad> {
            if (name != kOnlineScene && name != kOfflineScene)
                return nullptr;
            return std::make_unique<Load>(*this, name);
        };
        return access;
    }
};

int StartIndexOf(const GameObjectRef& player)
{
    const float x = TransformRef(player.get_transform()).get_position().x;
    return x < 0.0f ? 0 : 1;
}

NetworkManager& MakeManager(Testing::HeadlessNetworkWorld& world, ToolScenes& scenes, const Arguments& a)
{
    NetworkManager::SetSceneAccessForTests(scenes.Access());
    auto* manager =
        static_cast<NetworkManager*>(world.MakeWithScript("Manager", NetworkManager::ManagedClass()));
    manager->onlineScene = kOnlineScene;
    manager->offlineScene = kOfflineScene;
    manager->playerSpawnMethod = PlayerSpawnMethod::RoundRobin;
    manager->networkAddress = a.address;
    manager->networkPort = a.port;
    manager->maxDelay = a.maxDelay;
    Made prefab = world.MakeNetworked("Player", {world.classes.a});
    prefab.identity->SetDynamicAssetId(NetworkHash128::Parse(kPrefabAssetId));
    prefab.identity->set_localPlayerAuthority(true);
    prefab.gameObject.SetActive(false);
    manager->playerPrefab = prefab.gameObject;
    return *manager;
}
} // namespace

namespace
{
// A started host's frames: its players as they appear and leave, and one more change to the
// online scene once a remote player exists.
int HostFrames(const Arguments& a, Testing::HeadlessNetworkWorld& world, NetworkManager& manager)
{
    std::map<int, std::set<int>> players; // connection id -> player ids seen
    std::map<int, size_t> reported;       // connection id -> player count last reported
    bool changedAgain = false;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        std::map<int, std::set<int>> now;
        for (const std::shared_ptr<NetworkConnection>& conn : NetworkServer::get_connections())
        {
            if (conn == nullptr)
                continue;
            for (const PlayerController& player : conn->get_playerControllers())
            {
                if (!player.IsValid() || !player.gameObject)
                    continue;
                now[conn->connectionId].insert(player.playerControllerId);
                if (players[conn->connectionId].insert(player.playerControllerId).second)
                    Line("{\"event\":\"player\",\"conn\":" + std::to_string(conn->connectionId) +
                         ",\"start\":" + std::to_string(StartIndexOf(player.gameObject)) + "}");
            }
        }
        for (const auto& [id, ids] : now)
            if (id != 0 && ids.size() > 1 && ids.size() != reported[id])
            {
                reported[id] = ids.size();
                Line("{\"event\":\"players\",\"conn\":" + std::to_string(id) +
                     ",\"count\":" + std::to_string(ids.size()) + "}");
            }
        for (auto& [id, seen] : players)
            if (id != 0 && !seen.empty() && now.find(id) == now.end())
            {
                Line("{\"event\":\"disconnect\",\"conn\":" + std::to_string(id) +
                     ",\"playersDestroyed\":" + std::to_string(seen.size()) + "}");
                seen.clear();
            }
        if (!changedAgain && players.size() > 1 && !players.rbegin()->second.empty())
        {
            changedAgain = true;
            manager.ServerChangeScene(kOnlineScene);
        }
        Pause();
    }
    NetworkManager::Shutdown();
    NetworkClient::ShutdownAll();
    return 0;
}

// A started client's frames: its own players, the flood of add-player requests, its readiness.
int ClientFrames(const Arguments& a, Testing::HeadlessNetworkWorld& world, NetworkManager& manager, bool flood)
{
    bool wasReady = false;
    bool flooded = false;
    std::set<uint32_t> localPlayers;
    for (long frame = 0; frame < a.frames && !StopRequested() && manager.client != nullptr; ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        for (const auto& [id, reference] : ClientScene::get_objects())
        {
            NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
            if (identity != nullptr && identity->get_isLocalPlayer() && localPlayers.insert(id.get_Value()).second)
                Line("{\"event\":\"player\",\"local\":true,\"start\":" +
                     std::to_string(StartIndexOf(identity->get_gameObject())) + "}");
        }
        if (flood && !flooded && ClientScene::get_ready() && manager.client->get_connection() != nullptr)
        {
            flooded = true;
            for (int16_t id = 1; id <= 40; ++id)
            {
                NetworkSystem::AddPlayerMessage request;
                request.playerControllerId = id;
                manager.client->Send(MsgType::AddPlayer, request);
            }
            Line("{\"event\":\"flooded\"}");
        }
        // After the players: a spawn and the not-ready message that follows it may come in one
        // frame.
        if (ClientScene::get_ready() != wasReady)
        {
            wasReady = ClientScene::get_ready();
            Line(wasReady ? "{\"event\":\"ready\"}" : "{\"event\":\"notReady\"}");
        }
        Pause();
    }
    int status = 1;
    if (StopRequested() && manager.client != nullptr)
    {
        EndClient(*manager.client);
        status = 0;
    }
    NetworkManager::Shutdown();
    NetworkClient::ShutdownAll();
    return status;
}

// Frames until done holds, at most the scenario's frames; false when a stop or the limit came
// first.
template<class Done>
bool FramesUntil(const Arguments& a, Testing::HeadlessNetworkWorld& world, Done&& done)
{
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        if (done())
            return true;
        world.Frame();
        // The match client's requests are coroutines, resumed in the player loop's later
        // delayed-call phases, which the headless world's frame leaves out.
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        {
            delayed->Update(2);
            delayed->Update(32);
        }
        Frame();
        ZarnetSlot();
        Pause();
    }
    return false;
}

// The match-making client on the manager's object, asking the service at 127.0.0.1.
void StartMatchMaking(NetworkManager& manager, const Arguments& a)
{
    OrvaneEngine::WWW::Register();
    manager.SetMatchHost("127.0.0.1", a.matchPort, false);
    // The manager names a local service by the machine's name, which need not reach 127.0.0.1.
    manager.matchMaker.GetWrapper()->set_baseUri("http://127.0.0.1:" + std::to_string(a.matchPort));
}
} // namespace

int RunManagerHost(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    ToolScenes scenes;
    scenes.world = &world;
    NetworkManager& manager = MakeManager(world, scenes, a);
    if (manager.StartHost() == nullptr)
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), a.port)) +
         "}");
    return HostFrames(a, world, manager);
}

int RunManagerClient(const Arguments& a, Testing::HeadlessNetworkWorld& world, bool flood)
{
    ToolScenes scenes;
    scenes.world = &world;
    NetworkManager& manager = MakeManager(world, scenes, a);
    ClientScene::RegisterPrefab(manager.playerPrefab, NetworkHash128::Parse(kPrefabAssetId));
    if (manager.StartClient() == nullptr)
        return 1;
    return ClientFrames(a, world, manager, flood);
}

int RunMatchHost(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    ToolScenes scenes;
    scenes.world = &world;
    NetworkManager& manager = MakeManager(world, scenes, a);
    StartMatchMaking(manager, a);
    manager.matchMaker.GetWrapper()->CreateMatch(manager.matchName, manager.matchSize, true, "",
                                                 manager.MatchCreateCallback());
    // The manager starts its host when the service has placed the match.
    if (!FramesUntil(a, world, [&] { return NetworkServer::get_active(); }))
    {
        Line("{\"event\":\"error\",\"what\":\"create\"}");
        return 1;
    }
    Line("{\"event\":\"matchCreated\",\"name\":\"" + manager.matchName + "\",\"relayPort\":" +
         std::to_string(manager.matchInfo ? manager.matchInfo->port : 0) + "}");
    return HostFrames(a, world, manager);
}

int RunMatchClient(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    ToolScenes scenes;
    scenes.world = &world;
    NetworkManager& manager = MakeManager(world, scenes, a);
    ClientScene::RegisterPrefab(manager.playerPrefab, NetworkHash128::Parse(kPrefabAssetId));
    StartMatchMaking(manager, a);
    // The list is asked again until the host's match is on it.
    long asked = -1000;
    long frame = 0;
    const bool listed = FramesUntil(a, world,
                                    [&]
                                    {
                                        if (manager.matches && !manager.matches->empty())
                                            return true;
                                        if (frame++ - asked >= 200)
                                        {
                                            asked = frame;
                                            manager.matchMaker.GetWrapper()->ListMatches(0, 20, "",
                                                                                         manager.MatchListCallback());
                                        }
                                        return false;
                                    });
    if (!listed)
    {
        Line("{\"event\":\"error\",\"what\":\"list\"}");
        return 1;
    }
    const Match::MatchDesc& first = manager.matches->front();
    Line("{\"event\":\"matchListed\",\"name\":\"" + first.name + "\"}");
    manager.matchMaker.GetWrapper()->JoinMatch(first.networkId, "", manager.MatchJoinedCallback());
    if (!FramesUntil(a, world, [&] { return manager.client != nullptr; }))
    {
        Line("{\"event\":\"error\",\"what\":\"join\"}");
        return 1;
    }
    Line("{\"event\":\"matchJoined\"}");
    return ClientFrames(a, world, manager, false);
}
} // namespace NetPeer

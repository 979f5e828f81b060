// The lobby scenario: a lobby host (two slots, both players needed) and clients. The host's own
// player takes slot 0, the first client's slot 1; a later client is dropped for want of room and
// never gets a player. Each peer reports every lobby player's ready state as it changes on it, the
// scenes it loads, and on the host each game player that replaces a lobby player, by slot. The
// first client says it is ready once both slots are filled, which starts nothing; the host says it
// is ready once it sees the client ready, which starts the play scene for both. Once the first
// client has its game player it asks to return to the lobby, and both lobby players come back not
// ready. The tool plays the engine's scene loads: each finishes at the engine's next poll (the
// frame's network update, as in the player loop) and tells the lobby players, as the engine's
// loaded-scene message would.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkLobbyManager.h"
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"
#include "tools/net-peer/NetPeer.h"

#include <functional>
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

using Made = Testing::HeadlessNetworkWorld::Made;

constexpr const char* kLobbyAsset = "11111111111111111111111111111111";
constexpr const char* kGameAsset = "22222222222222222222222222222222";

struct LobbyScenes
{
    std::string loaded = "Lobby";
    struct Load final : NetworkSceneLoad
    {
        Load(LobbyScenes& owner, std::string name) : scenes(owner), sceneName(std::move(name)) {}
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
                // What changed before the load finished is told before it: a ready state set by a
                // message that came ahead of the scene change must not print after the scene.
                if (scenes.beforeLoaded)
                    scenes.beforeLoaded();
                scenes.loaded = sceneName;
                scenes.justLoaded = true;
                Line("{\"event\":\"scene\",\"name\":\"" + sceneName + "\"}");
            }
            return true;
        }
        void AllowSceneActivation() override {}
        LobbyScenes& scenes;
        std::string sceneName;
        mutable bool polled = false;
        mutable bool finished = false;
    };
    bool justLoaded = false;
    std::function<void()> beforeLoaded;
    NetworkSceneAccess Access()
    {
        NetworkSceneAccess access;
        access.loadedSceneName = [this] { return loaded; };
        access.load = [this](const std::string& name) -> std::unique_ptr<NetworkSceneLoad> {
            if (name != "Lobby" && name != "Arena")
                return nullptr;
            return std::make_unique<Load>(*this, name);
        };
        return access;
    }
};

NetworkLobbyManager& MakeLobby(Testing::HeadlessNetworkWorld& world, LobbyScenes& scenes, const Arguments& a)
{
    NetworkManager::SetSceneAccessForTests(scenes.Access());
    auto* lobby = static_cast<NetworkLobbyManager*>(
        world.MakeWithScript("Lobby", NetworkLobbyManager::ManagedClass()));
    lobby->set_lobbyScene("Lobby");
    lobby->set_playScene("Arena");
    lobby->maxPlayers = 2;
    lobby->minPlayers = 2;
    lobby->networkAddress = a.address;
    lobby->networkPort = a.port;
    lobby->maxDelay = a.maxDelay;
    // The prefabs stay active, as prefab assets are: a copy of an inactive one would be hidden
    // from every other client.
    Made lobbyPrefab = world.MakeNetworked("LobbyPlayer", {mono_orvane_class_for_cpp_type(typeid(NetworkLobbyPlayer))});
    lobbyPrefab.identity->SetDynamicAssetId(NetworkHash128::Parse(kLobbyAsset));
    lobby->lobbyPlayerPrefab =
        OrvaneEngine::ObjectRef<NetworkLobbyPlayer>(static_cast<NetworkLobbyPlayer*>(lobbyPrefab.behaviours[0]));
    Made gamePrefab = world.MakeNetworked("GamePlayer", {world.classes.a});
    gamePrefab.identity->SetDynamicAssetId(NetworkHash128::Parse(kGameAsset));
    lobby->gamePlayerPrefab = gamePrefab.gameObject;
    // A migration manager beside the lobby, as the lobby sample has: a host with one sends its
    // clients the peer list, which a client without one could not read.
    auto* migration = static_cast<NetworkMigrationManager*>(
        world.MakeWithScript("Migration", mono_orvane_class_for_cpp_type(typeid(NetworkMigrationManager))));
    lobby->SetupMigrationManager(migration);
    return *lobby;
}

// Each lobby player's ready state as this peer sees it, reported on change.
struct ReadyLines
{
    std::map<int, int> last; // slot -> 0/1, -1 unseen
    void Report(const NetworkLobbyManager& lobby)
    {
        for (size_t slot = 0; slot < lobby.lobbySlots.size(); ++slot)
        {
            if (!lobby.lobbySlots[slot])
                continue;
            const int ready = lobby.lobbySlots[slot].GetWrapper()->readyToBegin ? 1 : 0;
            auto [at, fresh] = last.emplace(static_cast<int>(slot), ready);
            if (!fresh && at->second == ready)
                continue;
            at->second = ready;
            Line("{\"event\":\"lobbyPlayer\",\"slot\":" + std::to_string(slot) +
                 ",\"ready\":" + (ready ? "true" : "false") + "}");
        }
    }
    bool Ready(int slot) const
    {
        const auto at = last.find(slot);
        return at != last.end() && at->second == 1;
    }
};

// The engine's loaded-scene message to every lobby player.
void TellLoaded(LobbyScenes& scenes, const NetworkLobbyManager& lobby)
{
    if (!scenes.justLoaded)
        return;
    scenes.justLoaded = false;
    for (const auto& entry : lobby.lobbySlots)
        if (entry)
            entry.GetWrapper()->OnLevelWasLoaded();
}

bool Filled(const NetworkLobbyManager& lobby)
{
    for (const auto& entry : lobby.lobbySlots)
        if (!entry)
            return false;
    return !lobby.lobbySlots.empty();
}

NetworkLobbyPlayer* Local(const NetworkLobbyManager& lobby)
{
    for (const auto& entry : lobby.lobbySlots)
        if (entry && entry.GetWrapper()->get_isLocalPlayer())
            return entry.GetWrapper();
    return nullptr;
}
} // namespace

int RunLobbyHost(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    LobbyScenes scenes;
    NetworkLobbyManager& lobby = MakeLobby(world, scenes, a);
    if (lobby.StartHost() == nullptr)
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), a.port)) +
         "}");
    ReadyLines ready;
    scenes.beforeLoaded = [&] { ready.Report(lobby); };
    bool saidReady = false;
    std::set<int> gamePlayers;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        TellLoaded(scenes, lobby);
        ready.Report(lobby);
        if (!saidReady && scenes.loaded == "Lobby" && ready.Ready(1))
            if (NetworkLobbyPlayer* own = Local(lobby))
            {
                saidReady = true;
                own->SendReadyToBeginMessage();
                Line("{\"event\":\"saidReady\"}");
            }
        // A game player replaced the lobby player of each slot's connection.
        for (size_t slot = 0; slot < lobby.lobbySlots.size(); ++slot)
        {
            if (!lobby.lobbySlots[slot] || gamePlayers.count(static_cast<int>(slot)) != 0)
                continue;
            NetworkLobbyPlayer& lobbyPlayer = *lobby.lobbySlots[slot].GetWrapper();
            const std::shared_ptr<NetworkConnection> conn = lobbyPlayer.get_connectionToClient();
            PlayerController player;
            if (conn != nullptr && conn->GetPlayerController(lobbyPlayer.get_playerControllerId(), player) &&
                player.gameObject && !player.gameObject.GetComponent<NetworkLobbyPlayer>())
            {
                gamePlayers.insert(static_cast<int>(slot));
                Line("{\"event\":\"gamePlayer\",\"slot\":" + std::to_string(slot) + "}");
            }
        }
        if (scenes.loaded == "Lobby")
            gamePlayers.clear();
        Pause();
    }
    NetworkManager::Shutdown();
    NetworkClient::ShutdownAll();
    return 0;
}

int RunLobbyClient(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    LobbyScenes scenes;
    NetworkLobbyManager& lobby = MakeLobby(world, scenes, a);
    if (lobby.StartClient() == nullptr)
        return 1;
    ReadyLines ready;
    scenes.beforeLoaded = [&] { ready.Report(lobby); };
    bool connected = false;
    bool saidReady = false;
    bool askedReturn = false;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        TellLoaded(scenes, lobby);
        ready.Report(lobby);
        if (connected && (lobby.client == nullptr || !lobby.client->get_isConnected()))
        {
            Line(std::string("{\"event\":\"dropped\",\"player\":") + (Local(lobby) != nullptr ? "true" : "false") + "}");
            break;
        }
        if (lobby.client == nullptr)
            break;
        if (!connected && lobby.client->get_isConnected())
            connected = true;
        if (!saidReady && Filled(lobby))
            if (NetworkLobbyPlayer* own = Local(lobby))
            {
                saidReady = true;
                own->SendReadyToBeginMessage();
                Line("{\"event\":\"saidReady\"}");
            }
        // Once its game player is here, ask to go back to the lobby.
        if (!askedReturn && scenes.loaded == "Arena" && ClientScene::get_ready())
            for (const PlayerController& player : ClientScene::get_localPlayers())
                if (player.gameObject && !player.gameObject.GetComponent<NetworkLobbyPlayer>())
                {
                    askedReturn = lobby.SendReturnToLobby();
                    if (askedReturn)
                        Line("{\"event\":\"askedReturn\"}");
                    break;
                }
        Pause();
    }
    if (StopRequested() && lobby.client != nullptr)
        EndClient(*lobby.client);
    NetworkManager::Shutdown();
    NetworkClient::ShutdownAll();
    return 0;
}
} // namespace NetPeer

// The migration scenario: a game that survives its host. The host's network manager, with a
// migration manager beside it, hosts the game on its port; each client's joins it with a player
// and learns the peer list. When the host is gone, every client hides the listed objects and
// applies the new-host rule to the same list: the chosen client becomes the host on the same port
// and reports it listens; each other client waits until it is told (SIGUSR2) that the new host
// listens, reconnects to the new host and claims its old player, and reports the player
// once it is its own again. A thief is such a client that, once its own player is back, claims
// the old host's player too, under the old host's connection: the new host refuses it (its claimant
// is already bound to another old connection) and reports the refusal, the honest clients carry on.
// A thief that forges first sends that claim as soon as it is ready at the new host, before its
// own: from an address of its own, the new host refuses it as coming from another address than
// the old host's.
// A host told to stop (SIGUSR1) shuts its host down as a player who ends hosting does, and, told to
// rejoin (SIGUSR2), joins the new host the same rule picks and claims its own player back there.
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "tools/net-peer/GameServerPeer.h"
#include "tools/net-peer/NetPeer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace NetPeer
{
namespace
{
using namespace OrvaneEngine::Networking;

struct Peer
{
    NetworkManager* manager = nullptr;
    NetworkMigrationManager* migration = nullptr;
};

Peer MakePeer(Testing::HeadlessNetworkWorld& world, const Arguments& a)
{
    NetworkSceneAccess scenes;
    scenes.loadedSceneName = [] { return std::string(); };
    scenes.load = [](const std::string&) -> std::unique_ptr<NetworkSceneLoad> { return nullptr; };
    NetworkManager::SetSceneAccessForTests(scenes);
    Peer peer;
    peer.manager = static_cast<NetworkManager*>(world.MakeWithScript("Manager", NetworkManager::ManagedClass()));
    peer.manager->networkAddress = a.address;
    peer.manager->networkPort = a.port;
    peer.manager->maxDelay = a.maxDelay;
    // The prefab stays active, as prefab assets are: the server shows no inactive object to a client
    // that joins later, so the host's player, made before any client joined, would be missing from
    // every client's world and from what each hides and files when the host is lost.
    Made prefab = MakeFromPrefab(world, "Player");
    prefab.identity->set_localPlayerAuthority(true);
    peer.manager->playerPrefab = prefab.gameObject;
    ClientScene::RegisterPrefab(prefab.gameObject, NetworkHash128::Parse(kPrefabAssetId));
    peer.migration = static_cast<NetworkMigrationManager*>(
        world.MakeWithScript("Migration", mono_orvane_class_for_cpp_type(typeid(NetworkMigrationManager))));
    peer.manager->SetupMigrationManager(peer.migration);
    return peer;
}

// Whether a UDP socket holds the port on 127.0.0.1: a bind to it is refused. A new host elsewhere
// is not checked: its port is on another machine.
bool PortTaken(const std::string& host, int port)
{
    if (host != "127.0.0.1" && host != "localhost")
        return true;
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0;
    close(probe);
    return taken;
}

// This process's own player, when the client scene holds it active.
NetworkIdentity* OwnPlayer()
{
    for (const auto& [id, reference] : ClientScene::get_objects())
    {
        NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
        if (identity != nullptr && identity->get_isLocalPlayer() && identity->get_gameObject().get_activeSelf())
            return identity;
    }
    return nullptr;
}

volatile std::sig_atomic_t s_StopHosting = 0;
volatile std::sig_atomic_t s_Rejoin = 0;
void OnStopHosting(int)
{
    s_StopHosting = 1;
}
void OnRejoin(int)
{
    s_Rejoin = 1;
}

// The new host's refusal of a claim is a warning line; it also becomes an event naming the old
// connection claimed. The line still goes to the console.
bool MigrationLogEntry(LogType type, const char* format, va_list args)
{
    if (type != kLogTypeWarning)
        return true;
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    const std::string line = text;
    const size_t refused = line.find("claim refused (");
    const size_t old = line.find("old connection ", refused == std::string::npos ? 0 : refused);
    if (refused != std::string::npos && old != std::string::npos)
    {
        int oldConnectionId = 0;
        if (std::sscanf(line.c_str() + old, "old connection %d", &oldConnectionId) == 1)
            Line("{\"event\":\"claimRefused\",\"oldConnectionId\":" + std::to_string(oldConnectionId) + "}");
    }
    return true;
}

// A player of the old host's entry in a peer list (its connection is listed as the host's).
bool HostPlayerOf(const std::vector<NetworkSystem::PeerInfoMessage>& peers, NetworkSystem::PeerInfoPlayer& player,
                  int& connectionId)
{
    for (const NetworkSystem::PeerInfoMessage& each : peers)
        if (each.isHost && each.playerIds && !each.playerIds->empty())
        {
            player = each.playerIds->front();
            connectionId = each.connectionId;
            return true;
        }
    return false;
}
} // namespace

int RunMigrationHost(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    std::signal(SIGUSR1, OnStopHosting);
    std::signal(SIGUSR2, OnRejoin);
    Peer peer = MakePeer(world, a);
    if (peer.manager->StartHost() == nullptr)
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), a.port)) +
         "}");
    NetworkMigrationManager& migration = *peer.migration;
    size_t players = 0;
    uint32_t ownNetId = 0;
    bool stopped = false;
    bool rejoined = false;
    bool reported = false;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        if (!stopped)
        {
            const int now = peer.manager->get_numPlayers();
            if (static_cast<size_t>(now) != players)
            {
                players = static_cast<size_t>(now);
                Line("{\"event\":\"players\",\"count\":" + std::to_string(now) + "}");
            }
            NetworkIdentity* own = OwnPlayer();
            if (own != nullptr && ownNetId != own->get_netId().get_Value())
            {
                ownNetId = own->get_netId().get_Value();
                Line("{\"event\":\"listed\",\"netId\":" + std::to_string(ownNetId) + "}");
            }
        }
        if (s_StopHosting != 0 && !stopped)
        {
            stopped = true;
            peer.manager->StopHost();
            Line("{\"event\":\"stopped\"}");
        }
        // The old host rejoins where the new-host rule points, as its panel's reconnect does.
        if (s_Rejoin != 0 && stopped && !rejoined)
        {
            rejoined = true;
            NetworkSystem::PeerInfoMessage newHost;
            bool self = false;
            if (!migration.FindNewHost(newHost, self) || self)
            {
                Line("{\"event\":\"error\",\"what\":\"noNewHost\"}");
                return 1;
            }
            migration.newHostAddress = newHost.address;
            migration.Reset(0);
            peer.manager->networkAddress = migration.newHostAddress;
            if (peer.manager->StartClient() == nullptr)
            {
                Line("{\"event\":\"error\",\"what\":\"rejoin\"}");
                return 1;
            }
            Line("{\"event\":\"reconnect\",\"address\":\"" + migration.newHostAddress + "\"}");
        }
        if (rejoined && !reported)
        {
            NetworkIdentity* own = OwnPlayer();
            if (own != nullptr && own->get_netId().get_Value() == ownNetId)
            {
                reported = true;
                Line("{\"event\":\"reclaimed\",\"netId\":" + std::to_string(ownNetId) + "}");
            }
        }
        Pause();
    }
    NetworkManager::Shutdown();
    NetworkClient::ShutdownAll();
    return 0;
}

int RunMigrationClient(const Arguments& a, Testing::HeadlessNetworkWorld& world, bool thief)
{
    std::signal(SIGUSR2, OnRejoin);
    SetLogEntryHandler(&MigrationLogEntry);
    Peer peer = MakePeer(world, a);
    if (peer.manager->StartClient() == nullptr)
    {
        SetLogEntryHandler(nullptr);
        return 1;
    }
    NetworkMigrationManager& migration = *peer.migration;
    int listedYou = -1;
    size_t listedPeers = 0;
    uint32_t ownNetId = 0;
    bool chosen = false;
    bool waiting = false;
    bool reconnected = false;
    bool reported = false;
    bool forged = false;
    NetworkSystem::PeerInfoPlayer hostPlayer;
    int hostConnectionId = -1;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        const auto& peers = migration.get_peers();
        if (!migration.get_disconnectedFromHost() && !chosen && !waiting && peers &&
            (migration.get_oldServerConnectionId() != listedYou || peers->size() != listedPeers))
        {
            listedYou = migration.get_oldServerConnectionId();
            listedPeers = peers->size();
            Line("{\"event\":\"peers\",\"count\":" + std::to_string(listedPeers) +
                 ",\"you\":" + std::to_string(listedYou) + "}");
        }
        // The player this client had on the old host, from the latest list.
        if (!migration.get_disconnectedFromHost() && !chosen && !waiting && peers)
            for (const NetworkSystem::PeerInfoMessage& each : *peers)
                if (each.isYou && each.playerIds && !each.playerIds->empty() &&
                    ownNetId != each.playerIds->front().netId.get_Value())
                {
                    ownNetId = each.playerIds->front().netId.get_Value();
                    Line("{\"event\":\"listed\",\"netId\":" + std::to_string(ownNetId) + "}");
                }
        if (thief && !migration.get_disconnectedFromHost() && !chosen && !waiting && peers)
            HostPlayerOf(*peers, hostPlayer, hostConnectionId);
        if (migration.get_disconnectedFromHost() && !chosen && !waiting)
        {
            NetworkSystem::PeerInfoMessage newHost;
            bool self = false;
            if (!migration.FindNewHost(newHost, self))
            {
                Line("{\"event\":\"error\",\"what\":\"noNewHost\"}");
                SetLogEntryHandler(nullptr);
                return 1;
            }
            migration.newHostAddress = newHost.address;
            Line(std::string("{\"event\":\"newHost\",\"self\":") + (self ? "true" : "false") + "}");
            if (self)
            {
                chosen = true;
                if (!migration.BecomeNewHost(peer.manager->networkPort))
                {
                    Line("{\"event\":\"error\",\"what\":\"becomeHost\"}");
                    SetLogEntryHandler(nullptr);
                    return 1;
                }
                Line("{\"event\":\"listen\",\"port\":" +
                     std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), peer.manager->networkPort)) + "}");
            }
            else
            {
                waiting = true;
            }
        }
        // Whoever starts the peers says when the new host listens. A held port proves nothing: a
        // host that stopped on purpose sends its disconnects a moment before it lets go of its
        // port, and a client reconnecting in that moment would knock at the old host's socket.
        if (waiting && !reconnected && s_Rejoin != 0 &&
            PortTaken(migration.newHostAddress, peer.manager->networkPort) && peer.manager->client != nullptr)
        {
            reconnected = true;
            // A thief forging first adds its own player itself, once the forgery has gone.
            if (thief && a.forgeFirst)
                peer.manager->autoCreatePlayer = false;
            migration.Reset(migration.get_oldServerConnectionId());
            peer.manager->networkAddress = migration.newHostAddress;
            peer.manager->client->ReconnectToNewHost(migration.newHostAddress, peer.manager->networkPort);
            Line("{\"event\":\"reconnect\",\"address\":\"" + migration.newHostAddress + "\"}");
        }
        if (reconnected && !reported)
        {
            NetworkIdentity* own = OwnPlayer();
            if (own != nullptr && own->get_netId().get_Value() == ownNetId)
            {
                reported = true;
                Line("{\"event\":\"reclaimed\",\"netId\":" + std::to_string(ownNetId) + "}");
            }
        }
        // The forgery: the old host's player, claimed under the old host's connection. Sent after
        // its own claim, by a claimant the new host has already bound to its own old connection;
        // sent first, on the new connection once it is ready there, ahead of its own claim.
        const std::shared_ptr<NetworkConnection> connection =
            peer.manager->client != nullptr ? peer.manager->client->get_connection() : nullptr;
        const bool readyAtNewHost = reconnected && connection != nullptr && ClientScene::get_ready() &&
                                    ClientScene::get_readyConnection() == connection;
        if (thief && !forged && hostConnectionId >= 0 && connection != nullptr &&
            (a.forgeFirst ? readyAtNewHost : reported))
        {
            forged = true;
            NetworkSystem::ReconnectMessage claim;
            claim.oldConnectionId = hostConnectionId;
            claim.playerControllerId = hostPlayer.playerControllerId;
            claim.netId = hostPlayer.netId;
            connection->Send(MsgType::ReconnectPlayer, claim);
            Line("{\"event\":\"forged\",\"oldConnectionId\":" + std::to_string(hostConnectionId) +
                 ",\"netId\":" + std::to_string(hostPlayer.netId.get_Value()) + "}");
            if (a.forgeFirst)
                ClientScene::AddPlayer(connection, 0);
        }
        if (chosen)
        {
            const int now = peer.manager->get_numPlayers();
            if (static_cast<size_t>(now) != listedPeers)
            {
                listedPeers = static_cast<size_t>(now);
                Line("{\"event\":\"players\",\"count\":" + std::to_string(now) + "}");
            }
        }
        Pause();
    }
    NetworkManager::Shutdown();
    NetworkClient::ShutdownAll();
    SetLogEntryHandler(nullptr);
    return 0;
}
} // namespace NetPeer

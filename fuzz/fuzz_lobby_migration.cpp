// Fuzzes the lobby's and host migration's message handlers over the fake transport. The input is
// a list of messages, each [selector byte][length, 16 bits][body]; the selector's low nibble
// picks the handler, its high one the sending connection (of three):
//   0 43, 1 44, 2 46 at a lobby host from a remote connection; 3 43 and 4 45 at the host's client;
//   5 11 and 6 17 at the migration manager, from the client's server; 7 a lobby player's state;
//   8 a claim (47) at a new host that took over from a lost one, from one of three connections:
//   the owner's address, a foreign one, the old host's.
// After each message: logged errors only, the slot array keeps its length, no lobby player sits
// in two slots, and on the new host no object is held by two connections nor by the
// connection from the foreign address.
#include "Runtime/Utilities/LogAssert.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkLobbyManager.h"
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LobbyMigrationFuzz
{
namespace
{
using FuzzRequire::Require;
namespace Net = OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;

// Drops the entry unread, since malformed bodies are expected to log errors in bulk. Installed on
// entry to the fuzz function and removed on exit.
bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

constexpr int kMaxMessages = 48;
// The pretend current scene, shared by the scene callbacks in World and the fuzz function, which
// sets it by hand at the start of an input and at the take-over.
std::string s_Scene = "Lobby";
std::string s_Loading;

struct World
{
    Net::Testing::HeadlessNetworkWorld world;
    Net::Testing::FakeTransportScope fake;
    Net::NetworkLobbyManager* lobby = nullptr;
    Net::NetworkMigrationManager* migration = nullptr;
    World()
    {
        Net::NetworkSceneAccess scenes;
        scenes.loadedSceneName = [] { return s_Scene; };
        scenes.load = [](const std::string& name) -> std::unique_ptr<Net::NetworkSceneLoad> {
            struct Done final : Net::NetworkSceneLoad
            {
                bool IsDone() const override
                {
                    // The switch happens on the poll, not on the request. The name is read here,
                    // so two overlapping loads both end in the scene requested last.
                    s_Scene = s_Loading;
                    return true;
                }
                void AllowSceneActivation() override {}
            };
            s_Loading = name;
            return std::make_unique<Done>();
        };
        Net::NetworkManager::SetSceneAccessForTests(scenes);
    }
};

// Makes a connection on the server's current host id, so call it once the server has started:
// connections made before a take-over carry the old server's id.
std::shared_ptr<Net::NetworkConnection> Connection(int id)
{
    Net::ConnectionConfig config;
    config.AddChannel(Zarnet::kQosReliable);
    config.AddChannel(Zarnet::kQosUnreliable);
    auto connection = std::make_shared<Net::NetworkConnection>();
    connection->Initialize("127.0.0.1", Net::NetworkServer::get_serverHostId(), id, Net::HostTopology(&config, 8));
    connection->SetMaxDelay(0.0f);
    connection->isReady = true;
    return connection;
}

// Runs a handler on one body. The body is copied to an array of exactly its length, so a read past
// the end leaves the allocation instead of running into the next message. Reader and message are
// locals, valid only during the call, and from may be null.
void Deliver(Net::NetworkConnection* from, const uint8_t* bytes, size_t length,
             const std::function<void(Net::NetworkMessage&)>& handler)
{
    Net::ByteArray body = Net::MakeByteArray(length);
    if (length > 0)
        std::memcpy(body->data(), bytes, length);
    Net::NetworkReader reader(body);
    Net::NetworkMessage message;
    message.conn = from;
    message.reader = &reader;
    try
    {
        // Whatever the handler changed before raising stays changed, and the caller's checks run
        // on that half-applied state.
        handler(message);
    }
    catch (...)
    {
        // A body too short for its message raises to the receive loop, which logs it.
    }
}

// Compares each pair of slots once. Empty slots are let through, because two of them would compare
// equal.
void CheckSlots(const Net::NetworkLobbyManager& lobby)
{
    Require(lobby.lobbySlots.size() == static_cast<size_t>(lobby.maxPlayers));
    // Each lobby player sits in one slot at most.
    for (size_t a = 0; a < lobby.lobbySlots.size(); ++a)
        for (size_t b = a + 1; b < lobby.lobbySlots.size(); ++b)
            Require(!lobby.lobbySlots[a] || lobby.lobbySlots[a] != lobby.lobbySlots[b]);
}

// How many of the connections hold the object as a player.
int Holders(const std::vector<std::shared_ptr<Net::NetworkConnection>>& connections, const GameObjectRef& obj)
{
    // Counts player entries, not connections: an object listed twice on one connection gives 2 as
    // well, and so fails the caller's limit of one.
    int count = 0;
    for (const auto& conn : connections)
        for (const Net::PlayerController& player : conn->get_playerControllers())
            if (player.IsValid() && player.gameObject == obj)
                ++count;
    return count;
}

// The identity and the client scene get the same id, so a message naming 41 can find this object.
// Call it after ClientScene is reset for the new host.
GameObjectRef ClientObject(World& w, uint32_t netId)
{
    auto made = w.world.MakeNetworked("FuzzPeerObject", {});
    made.identity->SetNetworkInstanceId(Net::NetworkInstanceId(netId));
    Net::ClientScene::SetLocalObject(Net::NetworkInstanceId(netId), made.gameObject);
    return made.gameObject;
}
} // namespace
} // namespace LobbyMigrationFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LobbyMigrationFuzz;
    using Net::NetworkManager; // not the legacy layer's manager
    static World* s_World = new World();
    SetLogEntryHandler(&QuietLog);
    World& w = *s_World;
    if (w.lobby == nullptr)
    {
        MonoObject* instance = w.world.MakeWithScript("FuzzLobby", Net::NetworkLobbyManager::ManagedClass());
        w.lobby = static_cast<Net::NetworkLobbyManager*>(instance);
        auto prefab = w.world.MakeNetworked("FuzzLobbyPlayer", {mono_orvane_class_for_cpp_type(typeid(Net::NetworkLobbyPlayer))});
        w.lobby->lobbyPlayerPrefab =
            OrvaneEngine::ObjectRef<Net::NetworkLobbyPlayer>(static_cast<Net::NetworkLobbyPlayer*>(prefab.behaviours[0]));
        w.lobby->gamePlayerPrefab = w.world.MakeNetworked("FuzzGamePlayer", {}).gameObject;
        w.lobby->set_lobbyScene("Lobby");
        w.lobby->set_playScene("Arena");
        w.lobby->autoCreatePlayer = false;
        w.migration = static_cast<Net::NetworkMigrationManager*>(w.world.MakeWithScript(
            "FuzzMigration", mono_orvane_class_for_cpp_type(typeid(Net::NetworkMigrationManager))));
    }
    Net::NetworkLobbyManager& lobby = *w.lobby;
    Net::NetworkMigrationManager& migration = *w.migration;
    Net::Testing::FakeTransport& fake = *w.fake;
    // The managers outlive an input, and the last one may have ended in the Arena scene with
    // filled slots, so scene, limits and slots are put back before the host starts.
    s_Scene = "Lobby";
    lobby.maxPlayers = 4;
    lobby.minPlayers = 2;
    lobby.lobbySlots.clear();
    lobby.SetupMigrationManager(&migration);

    // ---- a lobby host with three remote players ----
    Net::NetworkServer::set_dontListen(true);
    // dontListen is on because the remotes are handed to the server directly. The take-over turns
    // it off, so it is set again for each input.
    Net::NetworkClient* local = lobby.StartHost();
    Require(local != nullptr);
    std::vector<std::shared_ptr<Net::NetworkConnection>> remotes;
    for (int id = 1; id <= 3; ++id)
    {
        remotes.push_back(Connection(id));
        Net::NetworkServer::AddConnectionForTests(remotes.back());
        lobby.OnServerAddPlayer(*remotes.back(), 0);
    }
    CheckSlots(lobby);

    // ---- the new host, for the claims: an old host (0) with a player, this peer (1), and a peer
    // (2) at 10.0.0.2 with a player and an owned object ----
    struct Claims
    {
        std::vector<std::shared_ptr<Net::NetworkConnection>> connections;
        std::vector<GameObjectRef> objects;
        // Goes true once, at the first claim of the input, and never back. From then on kinds 5
        // and 6 are skipped and the lobby slots are no longer checked.
        bool ready = false;
    } claims;

    size_t at = 0;
    for (int index = 0; index < kMaxMessages && at + 3 <= size; ++index)
    {
        const uint8_t selector = data[at];
        const int kind = selector & 0x0F;
        // Both nibbles wrap: selector 0x2A has low nibble 10, which the switch's % 9 turns into
        // handler 1, and high nibble 2, so it comes from remotes[2], connection 3.
        const size_t from = static_cast<size_t>((selector >> 4) % 3);
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        // A length beyond the input is cut, not refused: in a 10-byte input whose first header
        // says 500, the body is the 7 bytes left.
        if (length > size - at)
            length = size - at;
        const uint8_t* body = data + at;
        at += length;
        // The host's own client, or after a take-over the new host's.
        Net::NetworkConnection* server =
            lobby.client != nullptr && lobby.client->get_connection() ? lobby.client->get_connection().get() : nullptr;
        switch (kind % 9)
        {
        case 0:
            // The vector keeps the old host's connections alive after a take-over, so kinds 0 to 2
            // go on delivering from them to the lobby.
            Deliver(remotes[from].get(), body, length, [&](Net::NetworkMessage& m) { lobby.OnServerReadyToBeginMessage(m); });
            break;
        case 1:
            Deliver(remotes[from].get(), body, length, [&](Net::NetworkMessage& m) { lobby.OnServerSceneLoadedMessage(m); });
            break;
        case 2:
            Deliver(remotes[from].get(), body, length, [&](Net::NetworkMessage& m) { lobby.OnServerReturnToLobbyMessage(m); });
            break;
        case 3:
            Deliver(server, body, length, [&](Net::NetworkMessage& m) { lobby.OnClientReadyToBegin(m); });
            break;
        case 4:
            Deliver(server, body, length, [&](Net::NetworkMessage& m) { lobby.OnClientAddPlayerFailedMessage(m); });
            break;
        case 5:
        case 6:
            if (!claims.ready)
            {
                Deliver(server, body, length, [&](Net::NetworkMessage& m) {
                    if (kind % 9 == 5)
                        migration.OnPeerInfo(m);
                    else
                        migration.OnPeerClientAuthority(m);
                });
                // The choice is thrown away; the call is there to run the search on whatever peers
                // the message has just left behind.
                Net::NetworkSystem::PeerInfoMessage newHost;
                bool youAreIt = false;
                migration.FindNewHost(newHost, youAreIt);
            }
            break;
        case 7:
            // Walks a copy, so a change of lobbySlots during the calls cannot invalidate the loop.
            // The first filled slot takes the message; with all slots empty nothing is delivered.
            for (const OrvaneEngine::ObjectRef<Net::NetworkLobbyPlayer>& entry : std::vector(lobby.lobbySlots))
            {
                if (!entry)
                    continue;
                Net::NetworkLobbyPlayer& player = *entry.GetWrapper();
                Deliver(server, body, length, [&](Net::NetworkMessage& m) { player.OnDeserialize(*m.reader, false); });
                player.OnStartClient();
                break;
            }
            break;
        default:
        {
            // Done at the first claim, and the order matters: the old host stops, static state is
            // reset, a client connects and gets the peer list, the host is lost, the new host
            // starts, and the claimants join that one.
            if (!claims.ready)
            {
                // The host goes; this process's client is chosen and takes over.
                lobby.StopHost();
                Net::NetworkServer::ResetForTests();
                Net::ClientScene::ResetForTests();
                s_Scene = "Arena";
                lobby.networkAddress = "127.0.0.1";
                lobby.maxDelay = 0.0f;
                Net::NetworkServer::set_dontListen(false);
                Net::NetworkClient* client = lobby.StartClient();
                Require(client != nullptr);
                Net::NetworkClient::UpdateClients();
                fake.PushKind(client->get_hostId(), 1, client->get_transportConnectionId());
                Net::NetworkClient::UpdateClients();
                for (uint32_t id : {40u, 41u, 42u})
                    claims.objects.push_back(ClientObject(w, id));
                Net::NetworkSystem::PeerListMessage list;
                list.peers.emplace();
                Net::NetworkSystem::PeerInfoMessage peer;
                peer.connectionId = 0;
                peer.isHost = true;
                peer.address = "localhost";
                peer.playerIds = std::vector<Net::NetworkSystem::PeerInfoPlayer>{{Net::NetworkInstanceId(40), 0}};
                list.peers->push_back(peer);
                // The variable is reused, so this reset drops isHost and the old host's player.
                // The third peer needs no reset, as this one sets neither.
                peer = Net::NetworkSystem::PeerInfoMessage();
                peer.connectionId = 1;
                peer.address = "10.0.0.1";
                list.peers->push_back(peer);
                peer.connectionId = 2;
                peer.address = "10.0.0.2";
                peer.playerIds = std::vector<Net::NetworkSystem::PeerInfoPlayer>{{Net::NetworkInstanceId(41), 0},
                                                                                 {Net::NetworkInstanceId(42), -1}};
                list.peers->push_back(peer);
                // Tells this process that it was connection 1 on the old host, the second entry of
                // the list.
                list.oldServerConnectionId = 1;
                Net::NetworkWriter writer;
                list.Serialize(writer);
                const Net::ByteArray bytes = writer.ToArray();
                Deliver(client->get_connection().get(), bytes->data(), bytes->size(),
                        [&](Net::NetworkMessage& m) { migration.OnPeerInfo(m); });
                // Both steps must succeed; otherwise the claims below would be tried on a process
                // that is not the new host.
                Require(migration.LostHostOnClient(*client->get_connection()));
                Require(migration.BecomeNewHost(7777));
                // Read after BecomeNewHost, since the addresses below are keyed by the new
                // server's host id.
                const int host = Net::NetworkServer::get_serverHostId();
                const char* addresses[3] = {"10.0.0.2", "10.0.0.9", "127.0.0.1"};
                for (int i = 0; i < 3; ++i)
                {
                    fake.connectionAddresses[{host, 5 + i}] = addresses[i];
                    claims.connections.push_back(Connection(5 + i));
                    Net::NetworkServer::AddConnectionForTests(claims.connections.back());
                }
                claims.ready = true;
            }
            Deliver(claims.connections[from].get(), body, length,
                    [&](Net::NetworkMessage& m) { migration.OnServerReconnectPlayerMessage(m); });
            for (const GameObjectRef& obj : claims.objects)
                Require(Holders(claims.connections, obj) <= 1);
            // Index 1 is the foreign address. A valid entry may appear there, provided it holds no
            // object.
            for (const Net::PlayerController& player : claims.connections[1]->get_playerControllers())
                Require(!player.IsValid() || !player.gameObject);
            break;
        }
        }
        // Gives a scene load begun by the message its chance to finish, as s_Scene moves when the
        // load is polled.
        NetworkManager::UpdateScene();
        if (!claims.ready)
            CheckSlots(lobby);
        w.world.Frame();
    }
    lobby.StopHost();
    lobby.StopClient();
    Net::NetworkServer::ResetForTests();
    Net::ClientScene::ResetForTests();
    Net::NetworkClient::ShutdownAll();
    // These were made outside the lobby and the world lasts across inputs, so without this they
    // would pile up. The frame that follows lets deferred destruction run.
    for (const GameObjectRef& obj : claims.objects)
        OrvaneEngine::ObjectRefBase::Destroy(obj);
    w.world.Frame();
    SetLogEntryHandler(nullptr);
    return 0;
}

// Host migration, each row beside its plain peer in the same run:
// - the peer list sent to 32 connections that own 4 objects each (the transport's address of each
//   connection, the owned objects looked up, one list serialised per connection), against a
//   memcpy of the 32 serialised lists;
// - a lost host on a client: 160 listed objects hidden and filed by their old owner, then 160
//   lookups of the filed objects, against the same hiding with a plain std::unordered_map.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/Testing/CountingConnection.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace NetLobbyBench
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;
using Testing::CountingConnection;
using Testing::HeadlessNetworkWorld;

constexpr int kConnections = 32;
constexpr int kOwnedEach = 4;
constexpr int kPeers = 32;
constexpr int kObjectsEach = 5;

// Answers each connection's address as a live host does. Without a host the real transport
// refuses the server's host id with an error line per connection, and the row timed the log.
class AddressTransport : public TransportCalls
{
public:
    void GetConnectionInfo(int, int connectionId, std::string& address, int& port, uint8_t& error) override
    {
        address = "10.0.0." + std::to_string(connectionId + 1);
        port = 7777 + connectionId;
        error = 0;
    }
};

struct Server
{
    HeadlessNetworkWorld world;
    AddressTransport transport;
    NetworkMigrationManager* migration = nullptr;
    std::vector<std::shared_ptr<CountingConnection>> connections;

    Server()
    {
        SetTransportCalls(&transport);
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        migration = static_cast<NetworkMigrationManager*>(world.MakeWithScript(
            "Migration", mono_orvane_class_for_cpp_type(typeid(NetworkMigrationManager))));
        // Started now, while no network manager exists: a migration manager that started later
        // would join whichever manager a later row makes, and send the peer list on its every add.
        world.Frame();
        for (int id = 0; id < kConnections; ++id)
        {
            connections.push_back(std::make_shared<CountingConnection>());
            connections.back()->connectionId = id;
            connections.back()->isReady = true;
            NetworkServer::AddConnectionForTests(connections.back());
            for (int k = 0; k < kOwnedEach; ++k)
            {
                HeadlessNetworkWorld::Made owned = world.MakeNetworked("Owned", {});
                NetworkServer::Spawn(owned.gameObject);
                connections.back()->AddOwnedObject(*owned.identity);
            }
        }
    }
    size_t SentBytes() const
    {
        size_t bytes = 0;
        for (const auto& c : connections)
            bytes += c->bytes;
        return bytes;
    }
};

Server& ServerWorld()
{
    static Server* s_Server = new Server();
    return *s_Server;
}

void BM_SendPeerInfo(benchmark::State& state)
{
    Server& server = ServerWorld();
    const size_t before = server.SentBytes();
    size_t rounds = 0;
    for (auto _ : state)
    {
        server.migration->SendPeerInfo();
        ++rounds;
    }
    state.counters["bytes"] = static_cast<double>(server.SentBytes() - before) / static_cast<double>(rounds);
}
BENCHMARK(BM_SendPeerInfo)->Unit(benchmark::kMicrosecond);

void BM_SendPeerInfo_Memcpy(benchmark::State& state)
{
    Server& server = ServerWorld();
    const size_t before = server.SentBytes();
    server.migration->SendPeerInfo();
    const size_t roundBytes = server.SentBytes() - before;
    std::vector<uint8_t> source(roundBytes, 0x5A);
    std::vector<uint8_t> target(roundBytes);
    for (auto _ : state)
    {
        // One list per connection, as many bytes as the real round sends.
        const size_t each = roundBytes / kConnections;
        for (int i = 0; i < kConnections; ++i)
            std::memcpy(target.data() + each * static_cast<size_t>(i), source.data() + each * static_cast<size_t>(i),
                        each);
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["bytes"] = static_cast<double>(roundBytes);
}
BENCHMARK(BM_SendPeerInfo_Memcpy)->Unit(benchmark::kMicrosecond);

struct Client
{
    HeadlessNetworkWorld& world;
    NetworkMigrationManager* migration = nullptr;
    std::vector<NetworkSystem::PeerInfoMessage> peers;
    std::vector<GameObjectRef> objects;

    explicit Client(HeadlessNetworkWorld& w) : world(w)
    {
        migration = static_cast<NetworkMigrationManager*>(world.MakeWithScript(
            "ClientMigration", mono_orvane_class_for_cpp_type(typeid(NetworkMigrationManager))));
        world.Frame();
        uint32_t netId = 1000;
        for (int p = 0; p < kPeers; ++p)
        {
            NetworkSystem::PeerInfoMessage peer;
            peer.connectionId = p;
            peer.address = "10.0.0." + std::to_string(p + 1);
            peer.playerIds.emplace();
            for (int k = 0; k < kObjectsEach; ++k, ++netId)
            {
                HeadlessNetworkWorld::Made made = world.MakeNetworked("Peer", {});
                made.identity->SetNetworkInstanceId(NetworkInstanceId(netId));
                ClientScene::SetLocalObject(NetworkInstanceId(netId), made.gameObject);
                objects.push_back(made.gameObject);
                peer.playerIds->push_back({NetworkInstanceId(netId), static_cast<int16_t>(k == 0 ? 0 : -1)});
            }
            peers.push_back(std::move(peer));
        }
        migration->SetPeersForTests(peers);
    }
    void ShowAll()
    {
        for (const GameObjectRef& obj : objects)
            obj.SetActive(true);
        for (int p = 0; p < kPeers; ++p)
            migration->RemovePendingPlayer(p);
    }
};

Client& ClientWorld()
{
    static Client* s_Client = new Client(ServerWorld().world);
    return *s_Client;
}

void BM_DisableAndFindPending(benchmark::State& state)
{
    Client& client = ClientWorld();
    size_t found = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        client.ShowAll();
        state.ResumeTiming();
        client.migration->DisablePlayerObjects();
        for (const NetworkSystem::PeerInfoMessage& peer : client.peers)
            for (const NetworkSystem::PeerInfoPlayer& player : *peer.playerIds)
                found += client.migration->FindPendingPlayer(peer.connectionId, player.netId, player.playerControllerId)
                             ? 1
                             : 0;
    }
    benchmark::DoNotOptimize(found);
    state.counters["objects"] = static_cast<double>(client.objects.size());
}
BENCHMARK(BM_DisableAndFindPending)->Unit(benchmark::kMicrosecond);

void BM_DisableAndFindPending_UnorderedMap(benchmark::State& state)
{
    Client& client = ClientWorld();
    struct Filed
    {
        NetworkInstanceId netId;
        int16_t playerControllerId;
        GameObjectRef obj;
    };
    std::unordered_map<int, std::vector<Filed>> filed;
    size_t found = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        client.ShowAll();
        filed.clear();
        state.ResumeTiming();
        for (const NetworkSystem::PeerInfoMessage& peer : client.peers)
            for (const NetworkSystem::PeerInfoPlayer& player : *peer.playerIds)
            {
                const GameObjectRef obj = ClientScene::FindLocalObject(player.netId);
                obj.SetActive(false);
                filed[peer.connectionId].push_back({player.netId, player.playerControllerId, obj});
            }
        for (const NetworkSystem::PeerInfoMessage& peer : client.peers)
            for (const NetworkSystem::PeerInfoPlayer& player : *peer.playerIds)
                for (const Filed& f : filed[peer.connectionId])
                    if (f.netId == player.netId && f.playerControllerId == player.playerControllerId)
                    {
                        ++found;
                        break;
                    }
    }
    benchmark::DoNotOptimize(found);
    state.counters["objects"] = static_cast<double>(client.objects.size());
}
BENCHMARK(BM_DisableAndFindPending_UnorderedMap)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace NetLobbyBench

// The network manager, each row beside its plain peer in the same run:
// - 1,000 add-player requests on a host, one from each of 1,000 connections, with 8 ready
//   observers: the prefab copy at a start position, AddPlayerForConnection, the spawn message to
//   the observers and the owner message, against Object::Instantiate of the prefab at the same
//   positions plus a memcpy of the same number of bytes.
#include "bench/common/BenchSmoke.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/PlayerController.h"
#include "scripting-api/networking/transport/Testing/CountingConnection.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace NetManagerBench
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRefBase;
using Testing::CountingConnection;
using Testing::HeadlessNetworkWorld;

// A smoke run answers a handful of requests: each one's cost grows with the players already
// there, so a thousand is the largest single cost of the smoke pass.
const int kRequests = BenchSmoke::Size(1000, 8);
constexpr int kObservers = 8;

struct Host
{
    HeadlessNetworkWorld world;
    NetworkManager* manager = nullptr;
    std::vector<std::shared_ptr<CountingConnection>> observers;
    std::vector<std::shared_ptr<CountingConnection>> requesters;
    NetworkWriter request;

    Host()
    {
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        manager = static_cast<NetworkManager*>(world.MakeWithScript("Manager", NetworkManager::ManagedClass()));
        HeadlessNetworkWorld::Made prefab = world.MakeNetworked("Player", {world.classes.a});
        prefab.identity->SetDynamicAssetId(NetworkHash128::Parse("0123456789abcdef0123456789abcdef"));
        manager->playerPrefab = prefab.gameObject;
        manager->playerSpawnMethod = PlayerSpawnMethod::RoundRobin;
        for (float x : {-2.0f, 2.0f})
        {
            GameObjectRef start = world.MakeNetworked("Start", {}).gameObject;
            OrvaneEngine::TransformRef(start.get_transform()).set_position(OrvaneEngine::Vector3(x, 0.0f, 0.0f));
            NetworkManager::RegisterStartPosition(start.get_transform());
        }
        int id = 1;
        for (int i = 0; i < kObservers; ++i, ++id)
        {
            observers.push_back(std::make_shared<CountingConnection>());
            observers.back()->connectionId = id;
            observers.back()->isReady = true;
            NetworkServer::AddConnectionForTests(observers.back());
        }
        for (int i = 0; i < kRequests; ++i, ++id)
        {
            requesters.push_back(std::make_shared<CountingConnection>());
            requesters.back()->connectionId = id;
            NetworkServer::AddConnectionForTests(requesters.back());
        }
        NetworkSystem::AddPlayerMessage message;
        message.playerControllerId = 0;
        message.Serialize(request);
    }
    // One add-player request from every requesting connection, as its receive loop hands it on.
    void RequestPlayers()
    {
        for (const std::shared_ptr<CountingConnection>& conn : requesters)
        {
            NetworkReader reader(request);
            NetworkMessage message;
            message.conn = conn.get();
            message.reader = &reader;
            manager->OnServerAddPlayerMessageInternal(message);
        }
    }
    size_t SentBytes() const
    {
        size_t bytes = 0;
        for (const auto& c : observers)
            bytes += c->bytes;
        for (const auto& c : requesters)
            bytes += c->bytes;
        return bytes;
    }
};

Host& World()
{
    static Host* s_Host = new Host();
    return *s_Host;
}

void BM_AddPlayerRequests(benchmark::State& state)
{
    Host& host = World();
    const size_t before = host.SentBytes();
    size_t rounds = 0;
    for (auto _ : state)
    {
        host.RequestPlayers();
        state.PauseTiming();
        for (const std::shared_ptr<CountingConnection>& conn : host.requesters)
            NetworkServer::DestroyPlayersForConnection(*conn);
        host.world.Frame();
        state.ResumeTiming();
        ++rounds;
    }
    state.counters["bytes"] = static_cast<double>(host.SentBytes() - before) / static_cast<double>(rounds);
}
BENCHMARK(BM_AddPlayerRequests)->Unit(benchmark::kMillisecond);

void BM_AddPlayerRequests_PlainCopies(benchmark::State& state)
{
    Host& host = World();
    // The bytes one round of requests sends, measured once.
    const size_t before = host.SentBytes();
    host.RequestPlayers();
    const size_t roundBytes = host.SentBytes() - before;
    for (const std::shared_ptr<CountingConnection>& conn : host.requesters)
        NetworkServer::DestroyPlayersForConnection(*conn);
    host.world.Frame();
    std::vector<uint8_t> source(roundBytes, 0x5A);
    std::vector<uint8_t> target(roundBytes);
    std::vector<GameObjectRef> copies;
    copies.reserve(kRequests);
    for (auto _ : state)
    {
        for (int i = 0; i < kRequests; ++i)
            copies.push_back(GameObjectRef(
                ObjectRefBase::Instantiate(host.manager->playerPrefab,
                                           OrvaneEngine::Vector3(i % 2 == 0 ? -2.0f : 2.0f, 0.0f, 0.0f),
                                           OrvaneEngine::Quaternion::get_identity())
                    .GetWrapper()));
        std::memcpy(target.data(), source.data(), roundBytes);
        benchmark::DoNotOptimize(target.data());
        state.PauseTiming();
        for (const GameObjectRef& copy : copies)
            ObjectRefBase::Destroy(copy);
        copies.clear();
        host.world.Frame();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(roundBytes);
}
BENCHMARK(BM_AddPlayerRequests_PlainCopies)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace NetManagerBench

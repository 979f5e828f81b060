// The client world, each row beside its plain peer in the same run:
// - 10,000 messages posted to the host's own client and delivered in one update, against a
//   memcpy of the same frames;
// - 1,000 spawn messages turned into objects of a registered prefab, against 1,000 plain
//   Instantiate calls of it;
// - SyncListInt::Add on a server list with 8 ready observers, against writing the same frames
//   with a NetworkWriter into 8 vectors.
#include "bench/common/BenchSmoke.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "scripting-api/networking/transport/Testing/CountingConnection.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace NetClientBench
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;
using Testing::HeadlessNetworkWorld;

constexpr int kMessages = 10000;
constexpr int kSpawns = 1000;
constexpr int kObservers = 8;
// The list rows run a fixed count of adds so that a measured run averages over list lengths up
// to the reset at 4,096; a smoke run (6,000 adds) still passes one reset, in a fraction of the
// million adds' time under the sanitizers.
const benchmark::IterationCount kListAdds = BenchSmoke::Size(1000000, 6000);
constexpr int16_t kGameMessage = 200;

HeadlessNetworkWorld& World()
{
    static HeadlessNetworkWorld* s_World = new HeadlessNetworkWorld();
    return *s_World;
}

// Counts what the senders hand over instead of sending it.
using Testing::CountingConnection;

struct Counter
{
    size_t seen = 0;
    void OnGame(NetworkMessage& m) { seen += m.reader->Remaining(); }
};

std::vector<uint8_t> GameFrame()
{
    NetworkWriter writer;
    writer.StartMessage(kGameMessage);
    for (int i = 0; i < 16; ++i)
        writer.Write(static_cast<uint8_t>(i));
    writer.FinishMessage();
    return *writer.ToArray();
}

void BM_LocalClientDelivery(benchmark::State& state)
{
    World();
    NetworkServer::SetActiveForTests(true);
    LocalClient client;
    client.InternalConnectLocalServer(false);
    Counter counter;
    client.RegisterHandler(kGameMessage, NetworkMessageDelegate::Bind<&Counter::OnGame>(&counter, "OnGame"));
    ZLocalConnectionToClient* toClient = NetworkServer::get_instance().get_localConnection();
    const std::vector<uint8_t> frame = GameFrame();
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
            toClient->SendBytes(frame.data(), static_cast<int>(frame.size()), 0);
        client.Update();
    }
    benchmark::DoNotOptimize(counter.seen);
    client.Disconnect();
    NetworkServer::ResetForTests();
}
BENCHMARK(BM_LocalClientDelivery)->Unit(benchmark::kMicrosecond);

void BM_LocalClientDelivery_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t> frame = GameFrame();
    std::vector<uint8_t> queue(frame.size() * kMessages);
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
            std::memcpy(queue.data() + static_cast<size_t>(i) * frame.size(), frame.data(), frame.size());
        benchmark::DoNotOptimize(queue.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LocalClientDelivery_Memcpy)->Unit(benchmark::kMicrosecond);

// The prefab: an object with an identity and the test behaviour, active as a prefab asset is,
// so that both rows make awake copies (an inactive one would leave the plain row's copies
// asleep while a spawn must activate its own).
GameObjectRef Prefab()
{
    static GameObjectRef s_Prefab = []
    {
        HeadlessNetworkWorld& world = World();
        return world.MakeNetworked("Prefab", {world.classes.a}).gameObject;
    }();
    return s_Prefab;
}

void BM_SpawnMessages(benchmark::State& state)
{
    World();
    const NetworkHash128 assetId = NetworkHash128::Parse("0123456789abcdef0123456789abcdef");
    ClientScene::RegisterPrefab(Prefab(), assetId);
    auto connection = std::make_shared<NetworkConnection>();
    connection->connectionId = 1;
    NetworkClient client(connection);
    // The frames as the server sends them: spawn messages with a one-value state.
    std::vector<ByteArray> frames;
    for (int i = 0; i < kSpawns; ++i)
    {
        NetworkSystem::ObjectSpawnMessage message;
        message.netId = NetworkInstanceId(static_cast<uint32_t>(i + 1));
        message.assetId = assetId;
        NetworkWriter payload;
        payload.WritePackedUInt32(7);
        payload.WritePackedUInt32(0);
        message.payload = payload.ToArray();
        NetworkWriter writer;
        writer.StartMessage(MsgType::ObjectSpawn);
        message.Serialize(writer);
        writer.FinishMessage();
        frames.push_back(writer.ToArray());
    }
    for (auto _ : state)
    {
        for (const ByteArray& frame : frames)
            connection->HandleBytes(frame, static_cast<int>(frame->size()), 0);
        state.PauseTiming();
        for (const auto& [id, reference] : ClientScene::get_objects())
            if (reference)
                OrvaneEngine::ObjectRefBase::DestroyImmediate(reference.GetWrapper()->get_gameObject());
        ClientScene::Scene().ClearLocalObjects();
        state.ResumeTiming();
    }
    ClientScene::ClearSpawners();
}
BENCHMARK(BM_SpawnMessages)->Unit(benchmark::kMillisecond);

void BM_SpawnMessages_PlainInstantiate(benchmark::State& state)
{
    World();
    const GameObjectRef prefab = Prefab();
    std::vector<OrvaneEngine::ObjectRef<>> made(kSpawns);
    for (auto _ : state)
    {
        for (int i = 0; i < kSpawns; ++i)
            made[static_cast<size_t>(i)] = OrvaneEngine::ObjectRefBase::Instantiate(
                prefab, OrvaneEngine::Vector3(), OrvaneEngine::Quaternion::get_identity());
        state.PauseTiming();
        for (const auto& object : made)
            OrvaneEngine::ObjectRefBase::DestroyImmediate(object);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpawnMessages_PlainInstantiate)->Unit(benchmark::kMillisecond);

void BM_SyncListAdd(benchmark::State& state)
{
    HeadlessNetworkWorld& world = World();
    NetworkServer::SetActiveForTests(true);
    NetworkServer::SetConfigurationForTests(2, 1400);
    HeadlessNetworkWorld::Made object = world.MakeNetworked("Listed", {world.classes.a});
    object.identity->OnStartServer(false);
    std::vector<std::shared_ptr<CountingConnection>> observers;
    for (int i = 0; i < kObservers; ++i)
    {
        observers.push_back(std::make_shared<CountingConnection>());
        observers.back()->connectionId = i + 1;
        observers.back()->isReady = true;
        object.identity->AddObserver(observers.back());
    }
    auto* behaviour = static_cast<Testing::TestBehaviourA*>(object.behaviours[0]);
    behaviour->BindLists();
    int value = 0;
    for (auto _ : state)
    {
        behaviour->numbers.Add(value++ & 127);
        if (behaviour->numbers.get_Count() >= 4096)
        {
            state.PauseTiming();
            behaviour->numbers = Testing::TestBehaviourA().numbers;
            behaviour->BindLists();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(observers[0]->bytes);
    NetworkServer::ResetForTests();
}
BENCHMARK(BM_SyncListAdd)->Iterations(kListAdds);

void BM_SyncListAdd_PlainWrites(benchmark::State& state)
{
    NetworkWriter writer;
    std::vector<std::vector<uint8_t>> wires(kObservers);
    std::vector<int32_t> items;
    int value = 0;
    for (auto _ : state)
    {
        items.push_back(value & 127);
        writer.StartMessage(MsgType::SyncList);
        writer.WritePackedUInt32(1);
        writer.WritePackedUInt32(static_cast<uint32_t>(Testing::kNumbersListHash));
        writer.Write(static_cast<uint8_t>(0));
        writer.WritePackedUInt32(static_cast<uint32_t>(items.size() - 1));
        writer.WritePackedUInt32(static_cast<uint32_t>(value++ & 127));
        writer.FinishMessage();
        const ByteArraySegment frame = writer.AsArraySegment();
        const uint8_t* begin = frame.array->data() + frame.offset;
        for (auto& wire : wires)
        {
            if (wire.size() > (1u << 20))
                wire.clear();
            wire.insert(wire.end(), begin, begin + frame.count);
        }
        if (items.size() >= 4096)
            items.clear();
    }
    benchmark::DoNotOptimize(wires.data());
}
BENCHMARK(BM_SyncListAdd_PlainWrites)->Iterations(kListAdds);
} // namespace
} // namespace NetClientBench

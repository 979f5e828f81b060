// The networked objects, each row beside its plain peer in the same run:
// - ZarnetUpdate of 1,000 identities of 2 behaviours, 10% dirty, into a counting send to the
//   ready observer, against a loop writing the same dirty bytes with a NetworkWriter;
// - HandleCommand by hash against a direct call through an unordered_map of function pointers;
// - RebuildObservers(true) of 1,000 identities with 32 ready connections against pushing the
//   same (object, connection) pairs into vectors.
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "scripting-api/networking/transport/Testing/CountingConnection.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace
{
using namespace OrvaneEngine::Networking;
using Testing::HeadlessNetworkWorld;
using Testing::TestBehaviourA;

constexpr int kObjects = 1000;
constexpr int kConnections = 32;

float s_Clock = 0.0f;
float Clock()
{
    return s_Clock;
}

// Counts what the senders hand over instead of sending it.
using Testing::CountingConnection;

struct Objects
{
    HeadlessNetworkWorld world;
    std::vector<HeadlessNetworkWorld::Made> made;
    std::vector<std::shared_ptr<CountingConnection>> connections;

    Objects()
    {
        SetNetworkScriptTimeForTests(&Clock);
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        for (int i = 0; i < kConnections; ++i)
        {
            auto connection = std::make_shared<CountingConnection>();
            connection->connectionId = i + 1;
            connection->isReady = true;
            connections.push_back(connection);
            NetworkServer::AddConnectionForTests(connection);
        }
        for (int i = 0; i < kObjects; ++i)
        {
            made.push_back(world.MakeNetworked("Object", {world.classes.a, world.classes.plain}));
            made.back().identity->OnStartServer(false);
        }
    }
};

Objects& World()
{
    static Objects* s_Objects = new Objects();
    return *s_Objects;
}

void MarkTenthDirty(Objects& objects, int round)
{
    s_Clock += 1.0f;
    for (int i = round % 10; i < kObjects; i += 10)
        static_cast<TestBehaviourA*>(objects.made[static_cast<size_t>(i)].behaviours[0])->set_value(round);
}

void BM_ZarnetUpdate(benchmark::State& state)
{
    Objects& objects = World();
    for (auto& m : objects.made)
    {
        m.identity->ClearObservers();
        m.identity->AddObserver(objects.connections[0]);
    }
    objects.connections[0]->messages = 0;
    int round = 0;
    for (auto _ : state)
    {
        MarkTenthDirty(objects, ++round);
        for (auto& m : objects.made)
            m.identity->ZarnetUpdate();
    }
    benchmark::DoNotOptimize(objects.connections[0]->bytes);
    state.counters["messages"] = static_cast<double>(objects.connections[0]->messages) / static_cast<double>(round);
}
BENCHMARK(BM_ZarnetUpdate);

void BM_ZarnetUpdate_PlainWrites(benchmark::State& state)
{
    // The same 100 messages: header, net id, A's mask and value, the plain behaviour's 0.
    NetworkWriter writer;
    size_t bytes = 0;
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        for (int i = round % 10; i < kObjects; i += 10)
        {
            writer.StartMessage(MsgType::UpdateVars);
            writer.WritePackedUInt32(static_cast<uint32_t>(i + 1));
            writer.WritePackedUInt32(1);
            writer.WritePackedUInt32(static_cast<uint32_t>(round));
            writer.WritePackedUInt32(0);
            writer.FinishMessage();
            bytes += writer.get_FullPosition();
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ZarnetUpdate_PlainWrites);

void BM_HandleCommand(benchmark::State& state)
{
    Objects& objects = World();
    NetworkIdentity& identity = *objects.made[0].identity;
    const auto body = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{42});
    NetworkReader reader(body);
    for (auto _ : state)
    {
        reader.SeekZero();
        identity.HandleCommand(Testing::kCmdSetValueHash, reader);
    }
}
BENCHMARK(BM_HandleCommand);

void BM_HandleCommand_DirectMap(benchmark::State& state)
{
    Objects& objects = World();
    std::unordered_map<int32_t, void (*)(NetworkBehaviour&, NetworkReader&)> table = {
        {Testing::kCmdSetValueHash, &Testing::InvokeCmdSetValue},
        {Testing::kRpcShowHash, &Testing::InvokeRpcShow},
    };
    NetworkBehaviour& target = *objects.made[0].behaviours[0];
    const auto body = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{42});
    NetworkReader reader(body);
    for (auto _ : state)
    {
        reader.SeekZero();
        table.find(Testing::kCmdSetValueHash)->second(target, reader);
    }
}
BENCHMARK(BM_HandleCommand_DirectMap);

void BM_RebuildObservers(benchmark::State& state)
{
    Objects& objects = World();
    for (auto _ : state)
        for (auto& m : objects.made)
        {
            m.identity->ClearObservers();
            m.identity->RebuildObservers(true);
        }
}
BENCHMARK(BM_RebuildObservers);

void BM_RebuildObservers_PlainPairs(benchmark::State& state)
{
    Objects& objects = World();
    std::vector<std::vector<NetworkConnection*>> observers(kObjects);
    std::vector<std::vector<const void*>> visible(kConnections);
    for (auto _ : state)
    {
        for (auto& v : visible)
            v.clear();
        for (size_t o = 0; o < observers.size(); ++o)
        {
            observers[o].clear();
            for (size_t c = 0; c < objects.connections.size(); ++c)
            {
                observers[o].push_back(objects.connections[c].get());
                visible[c].push_back(objects.made[o].identity);
            }
        }
        benchmark::DoNotOptimize(observers.data());
    }
}
BENCHMARK(BM_RebuildObservers_PlainPairs);
} // namespace

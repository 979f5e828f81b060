// The game server, each row beside its plain peer in the same run:
// - one server frame (NetworkServer::Update) with 1,000 spawned identities of 2 behaviours, 10%
//   dirty, and 32 ready remote connections with real channel buffers over a counting transport,
//   against a loop writing the same dirty bodies with a NetworkWriter and appending each frame
//   to 32 byte vectors;
// - SetClientReady of a connection joining 1,000 objects (1,002 frames: the two spawn brackets
//   and a spawn message per object) against writing the same frames into one vector.
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace NetServerBench
{
namespace
{
using namespace OrvaneEngine::Networking;
using Testing::HeadlessNetworkWorld;
using Testing::TestBehaviourA;

// Builds one server with its objects and connections on first use, which three of the four rows
// then share. The frame row dirties a tenth of the objects and runs an update; the join row makes
// a waiting connection ready and undoes that with the timer paused, so the connection is not ready
// again when the next row starts. The plain frame row needs no server, while the plain join row
// takes ids and payloads from the spawned objects. The object count is a multiple of ten, so each
// round dirties exactly 100 objects.
constexpr int kObjects = 1000;
// The connections that are ready from the start, with ids 1 to 32. The joining connection comes on
// top of them as id 33, which is why the topology is sized one larger.
constexpr int kConnections = 32;

// Script time as the networking code sees it. It stands still except when MarkTenthDirty moves it,
// so the wall clock has no part in what a frame does.
float s_Clock = 0.0f;
float Clock()
{
    return s_Clock;
}

// Takes every packet and counts it; nothing arrives.
class CountingTransport : public TransportCalls
{
public:
    // Reports success without touching the data, so a row pays for the server's work up to the
    // transport and for no real sending.
    bool Send(int, int, int, const uint8_t*, int size, uint8_t& error) override
    {
        error = 0;
        bytes += static_cast<size_t>(size);
        ++packets;
        return true;
    }
    // Leaves both id references and the buffer as the caller had them; only the return code, the
    // zero size and the zero error carry an answer.
    int ReceiveFromHost(int, int&, int&, uint8_t*, int, int& receivedSize, uint8_t& error) override
    {
        receivedSize = 0;
        error = 0;
        return 3;
    }
    // Runs on over the whole process, while packets is set back to 0 at the start of each row that
    // reports it.
    size_t bytes = 0;
    size_t packets = 0;
};

// The constructor passes the address of the transport member to SetTransportCalls, so a Server has
// to stay in place for as long as the networking code may send.
struct Server
{
    HeadlessNetworkWorld world;
    CountingTransport transport;
    std::vector<HeadlessNetworkWorld::Made> made;
    std::vector<std::shared_ptr<NetworkConnection>> connections;
    std::shared_ptr<NetworkConnection> joining;

    static std::shared_ptr<NetworkConnection> MakeConnection(int connectionId, bool ready)
    {
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        config.AddChannel(Zarnet::kQosUnreliable);
        auto connection = std::make_shared<NetworkConnection>();
        // Room for 33 connections: the 32 ready ones and the one that joins.
        connection->Initialize("127.0.0.1", 1, connectionId, HostTopology(&config, kConnections + 1));
        // Each frame leaves as its own packet: no timing decides what the frame sends.
        connection->SetMaxDelay(0.0f);
        // Set directly and not through SetClientReady, which is the very call the join row times.
        connection->isReady = ready;
        return connection;
    }

    // The transport and the clock go in first, so that everything made afterwards already runs on
    // them. The connections are added before any object is spawned.
    Server()
    {
        SetTransportCalls(&transport);
        SetNetworkScriptTimeForTests(&Clock);
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        for (int i = 0; i < kConnections; ++i)
        {
            connections.push_back(MakeConnection(i + 1, true));
            NetworkServer::AddConnectionForTests(connections.back());
        }
        joining = MakeConnection(kConnections + 1, false);
        NetworkServer::AddConnectionForTests(joining);
        const NetworkHash128 assetId = NetworkHash128::Parse("0123456789abcdef0123456789abcdef");
        for (int i = 0; i < kObjects; ++i)
        {
            // The order of the classes matters: MarkTenthDirty casts behaviours[0] to
            // TestBehaviourA.
            made.push_back(world.MakeNetworked("Object", {world.classes.a, world.classes.plain}));
            made.back().identity->SetDynamicAssetId(assetId);
            NetworkServer::Spawn(made.back().gameObject);
        }
    }
};

// Made by whichever row asks first, before its timed loop, and never deleted, so no teardown runs
// at exit.
Server& World()
{
    static Server* s_Server = new Server();
    return *s_Server;
}

// The round picks the first object and every tenth one follows: round 23 takes 3, 13 and so on up
// to 993. An object's turn comes again ten rounds later with a new number, 13 and then 23 for
// object 3, so within a run the value differs from the one set at its last turn.
void MarkTenthDirty(Server& server, int round)
{
    s_Clock += 1.0f;
    for (int i = round % 10; i < kObjects; i += 10)
        static_cast<TestBehaviourA*>(server.made[static_cast<size_t>(i)].behaviours[0])->set_value(round);
}

void BM_ServerFrame(benchmark::State& state)
{
    Server& server = World();
    server.transport.packets = 0;
    int round = 0;
    for (auto _ : state)
    {
        // Marking is timed along with the update. The round is raised first, so it is at least 1
        // when the packets are divided by it.
        MarkTenthDirty(server, ++round);
        NetworkServer::Update();
    }
    benchmark::DoNotOptimize(server.transport.bytes);
    state.counters["packets"] = static_cast<double>(server.transport.packets) / static_cast<double>(round);
}
BENCHMARK(BM_ServerFrame);

void BM_ServerFrame_PlainWrites(benchmark::State& state)
{
    // The same 100 state updates (header, net id, A's mask and value, the plain behaviour's 0),
    // each appended to every connection's bytes.
    NetworkWriter writer;
    std::vector<std::vector<uint8_t>> wires(kConnections);
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        // Clearing keeps each vector's capacity, so after the first rounds the appends hardly
        // allocate.
        for (auto& wire : wires)
            wire.clear();
        for (int i = round % 10; i < kObjects; i += 10)
        {
            writer.StartMessage(MsgType::UpdateVars);
            writer.WritePackedUInt32(static_cast<uint32_t>(i + 1));
            writer.WritePackedUInt32(1);
            writer.WritePackedUInt32(static_cast<uint32_t>(round));
            writer.WritePackedUInt32(0);
            writer.FinishMessage();
            // The bytes are copied out to every wire before the next StartMessage uses the writer
            // again.
            const ByteArraySegment frame = writer.AsArraySegment();
            const uint8_t* begin = frame.array->data() + frame.offset;
            for (auto& wire : wires)
                wire.insert(wire.end(), begin, begin + frame.count);
        }
        benchmark::DoNotOptimize(wires.data());
    }
}
BENCHMARK(BM_ServerFrame_PlainWrites);

void BM_SetClientReady(benchmark::State& state)
{
    Server& server = World();
    server.transport.packets = 0;
    size_t joins = 0;
    for (auto _ : state)
    {
        NetworkServer::SetClientReady(*server.joining);
        // The undo is kept out of the measured time. The connection must be not ready before the
        // next pass, or SetClientReady would be called on one that has already joined.
        state.PauseTiming();
        NetworkServer::SetClientNotReady(*server.joining);
        server.joining->isReady = false;
        state.ResumeTiming();
        ++joins;
    }
    // Counts the packets of the untimed undo as well, should it send any.
    state.counters["packets"] = static_cast<double>(server.transport.packets) / static_cast<double>(joins);
}
BENCHMARK(BM_SetClientReady)->Unit(benchmark::kMicrosecond);

void BM_SetClientReady_PlainWrites(benchmark::State& state)
{
    Server& server = World();
    // The spawn messages the join sends, with the payloads the objects write, made beforehand.
    std::vector<NetworkSystem::ObjectSpawnMessage> spawns;
    for (const HeadlessNetworkWorld::Made& m : server.made)
    {
        NetworkSystem::ObjectSpawnMessage spawn;
        spawn.netId = m.identity->get_netId();
        spawn.assetId = m.identity->get_assetId();
        NetworkWriter payload;
        m.identity->ZarnetSerializeAllVars(payload);
        const ByteArraySegment bytes = payload.AsArraySegment();
        // The payload writer ends with this pass of the loop, so the message gets its own copy of
        // the bytes.
        spawn.payload = MakeByteArray(bytes.count);
        std::copy_n(bytes.array->data() + bytes.offset, bytes.count, spawn.payload->data());
        spawns.push_back(spawn);
    }
    NetworkWriter writer;
    std::vector<uint8_t> wire;
    // Frames one message and adds it to the wire. It takes the whole segment each time, so it
    // relies on StartMessage beginning the writer afresh.
    auto append = [&](int16_t msgType, const MessageBase& message)
    {
        writer.StartMessage(msgType);
        message.Serialize(writer);
        writer.FinishMessage();
        const ByteArraySegment frame = writer.AsArraySegment();
        const uint8_t* begin = frame.array->data() + frame.offset;
        wire.insert(wire.end(), begin, begin + frame.count);
    };
    for (auto _ : state)
    {
        wire.clear();
        NetworkSystem::ObjectSpawnFinishedMessage bracket;
        append(MsgType::ObjectSpawnFinished, bracket);
        for (const NetworkSystem::ObjectSpawnMessage& spawn : spawns)
            append(MsgType::ObjectSpawn, spawn);
        // The closing bracket differs from the opening one only in its state. With the 1,000
        // spawns between them this makes the 1,002 frames.
        bracket.state = 1;
        append(MsgType::ObjectSpawnFinished, bracket);
        benchmark::DoNotOptimize(wire.data());
    }
}
BENCHMARK(BM_SetClientReady_PlainWrites)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace NetServerBench

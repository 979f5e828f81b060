// NetworkUpdate draining queued packets of id 1 (which the dispatch ignores) against a plain loop
// of Receive and DeallocatePacket on a peer holding the same packets: what the manager's pump
// and dispatch cost above the kit's. The kit holds at most 4,096 waiting packets, so a batch is
// 4,000. Then the host-list fill of a 1,000-row table against the table read alone.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/Peer.h"
#include "Platform/Transport/TableSerializer.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/legacy-net-sim/LegacyNetSim.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Two pairs of rows are timed here. In the packet pair, a Sender connects to the receiving peer
// and fills its queue while the timer is paused, and the timed part then drains that queue,
// through the manager in one row and straight from the peer in the other. In the table pair, both
// rows read bytes that HostTableBytes builds before the timed loop. BenchManager holds the one
// manager, made on first use and kept for the rest of the process.
constexpr int kBatch = 4000;

NetworkManager& BenchManager()
{
    // The library may call a row's function several times while it settles the iteration count, so
    // the setup sits in a static initializer that runs once. The object model has to be started
    // before Produce can make an object from it.
    static NetworkManager* s_Manager = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return true; });
        InitializeObjectModel(nullptr);
        auto* manager = static_cast<NetworkManager*>(
            Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
        manager->InitializeServer(4, 0, false);
        return manager;
    }();
    return *s_Manager;
}

// A sender connected to the receiving peer; Fill queues a batch of id-1 messages there.
struct Sender
{
    PeerKit::Peer peer;
    PeerKit::SystemAddress to;

    explicit Sender(PeerKit::RakPeerInterface& receiver)
    {
        PeerKit::SocketDescriptor descriptor;
        peer.Startup(1, 0, &descriptor, 1);
        // The receiver was started without a fixed port, so the port it really got is read back
        // from it.
        to = PeerKit::SystemAddress("127.0.0.1", receiver.GetInternalID().port);
        peer.Connect("127.0.0.1", to.port, nullptr, 0);
        // Both peers run on this one thread, so each round polls both sides. The packets that
        // connecting produces are released here, which keeps them out of the timed drain. The
        // bound ends the wait if no connection comes.
        for (int i = 0; i < 1000000 && !peer.IsConnected(to); ++i)
        {
            PeerKit::RakSleep(0);
            if (PeerKit::Packet* p = peer.Receive())
                peer.DeallocatePacket(p);
            if (PeerKit::Packet* p = receiver.Receive())
                receiver.DeallocatePacket(p);
        }
    }
    void Fill(PeerKit::Peer& receiver)
    {
        const char message[1] = {1};
        for (int i = 0; i < kBatch; ++i)
            peer.Send(message, 1, PeerKit::HIGH_PRIORITY, PeerKit::UNRELIABLE, 0, to, false);
        // Waits until the whole batch is in the receiver's queue, so that the timed part starts
        // with the packets already delivered.
        for (int i = 0; i < 1000000 && receiver.GetWaitingPacketsForTests() < static_cast<size_t>(kBatch); ++i)
        {
            peer.Update();
            receiver.Update();
        }
    }
};

void BM_NetworkUpdateDrain(benchmark::State& state)
{
    NetworkManager& manager = BenchManager();
    // Fill needs the concrete Peer for its waiting count, and the cast is unchecked: it holds only
    // while the manager's peer is a PeerKit::Peer.
    auto& receiver = static_cast<PeerKit::Peer&>(*manager.GetPeer());
    Sender sender(receiver);
    for (auto _ : state)
    {
        state.PauseTiming();
        sender.Fill(receiver);
        state.ResumeTiming();
        manager.NetworkUpdate();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_NetworkUpdateDrain)->Unit(benchmark::kMicrosecond);

void BM_KitReceiveLoop(benchmark::State& state)
{
    PeerKit::Peer receiver;
    PeerKit::SocketDescriptor descriptor;
    receiver.Startup(4, 0, &descriptor, 1);
    receiver.SetMaximumIncomingConnections(4);
    Sender sender(receiver);
    for (auto _ : state)
    {
        state.PauseTiming();
        sender.Fill(receiver);
        state.ResumeTiming();
        for (PeerKit::Packet* packet = receiver.Receive(); packet != nullptr; packet = receiver.Receive())
        {
            benchmark::DoNotOptimize(packet->data[0]);
            receiver.DeallocatePacket(packet);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_KitReceiveLoop)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> HostTableBytes()
{
    PeerKit::Table table = LegacyNetSim::HostListTable();
    for (uint32_t r = 0; r < 1000; ++r)
    {
        PeerKit::TableRow row;
        row.rowId = r + 1;
        row.cells.resize(13);
        for (int c = 0; c < 13; ++c)
        {
            if (table.columns[c].type == PeerKit::TableCell::kNumeric)
                row.cells[c].Set(static_cast<double>(r + c + 1));
            else
                row.cells[c].Set("value " + std::to_string(r));
        }
        // Replaces the text the loop put in column 9. The last number repeats every 250 rows (r =
        // 251 gives 1), and the padding with null bytes makes each address 32 bytes long.
        std::string ip = "10.0.0." + std::to_string(r % 250);
        ip.resize(32, '\0');
        row.cells[9].Set(ip);
        table.rows.push_back(row);
    }
    PeerKit::BitStream stream;
    PeerKit::TableSerializer::SerializeTable(table, stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

void BM_HostListFill(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = HostTableBytes();
    std::vector<HostData> hosts;
    for (auto _ : state)
    {
        MasterServerInterface::FillHostList(bytes.data(), bytes.size(), "type", hosts);
        benchmark::DoNotOptimize(hosts.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HostListFill)->Unit(benchmark::kMicrosecond);

void BM_TableRead(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = HostTableBytes();
    for (auto _ : state)
    {
        // Reading moves the stream's position, so each pass needs a new stream over the same
        // bytes. Building and freeing the table is part of the time.
        PeerKit::BitStream stream(bytes.data(), bytes.size());
        PeerKit::Table table;
        PeerKit::TableSerializer::DeserializeTable(stream, table);
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TableRead)->Unit(benchmark::kMicrosecond);
} // namespace

// A program of its own: the rows need the object model started once, and nothing else.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

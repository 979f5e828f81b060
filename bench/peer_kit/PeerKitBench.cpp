// 100-byte reliable ordered messages between two peers on loopback, in one thread: throughput
// (a batch sent, then every message received) and the round trip of one message and its answer.
// Baselines: ENet's reliable packets through the same steps, and raw sendto/recvfrom, the
// floor any UDP path stands on. Then 1M bit stream typed writes and reads against memcpy.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/Peer.h"
#include "Platform/Transport/SocketLayer.h"
#include "bench/common/DatagramBaselines.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
using namespace PeerKit;

// The PeerKit, ENet and raw throughput rows share this batch size and the message size below, so
// their item rates compare directly.
constexpr int kBatch = 500;
constexpr int kMessageSize = 100;
constexpr long kEnetSpinLimit = 100000000;

// Two peers connected to each other by the constructor. A failed handshake isn't thrown but left
// in `ok`, so a row must test that before it sends anything.
struct KitPair
{
    Peer server;
    Peer client;
    SystemAddress to;
    bool ok = false;

    KitPair()
    {
        SocketDescriptor descriptor;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        server.Startup(4, 0, &descriptor, 1);
        server.SetMaximumIncomingConnections(4);
        client.Startup(1, 0, &descriptor, 1);
        // Read after the server's Startup, because the client connects to the port found in this
        // address.
        to = server.GetInternalID();
        client.Connect("127.0.0.1", to.port, "", 0);
        bool accepted = false, incoming = false;
        // One thread runs both ends, so each pass polls both peers. The flags latch, since the two
        // notices may come in different passes, and the loop ends early only when both are set.
        // After 100,000 passes it gives up and `ok` stays false.
        for (int i = 0; i < 100000 && !(accepted && incoming); ++i)
        {
            if (Packet* p = client.Receive())
            {
                accepted = accepted || p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
                client.DeallocatePacket(p);
            }
            if (Packet* p = server.Receive())
            {
                incoming = incoming || p->data[0] == ID_NEW_INCOMING_CONNECTION;
                server.DeallocatePacket(p);
            }
        }
        ok = accepted && incoming;
    }
    // Takes packets of id 127 from a peer until `count` have come; the other peer runs too.
    static bool Collect(Peer& receiver, Peer& other, int count)
    {
        // A pass is one Receive call, whether or not it yields a packet, so lost messages end in
        // false instead of an endless loop. A count of zero returns true at once.
        for (long spins = 0; count > 0 && spins < 100000000; ++spins)
        {
            Packet* p = receiver.Receive();
            if (p == nullptr)
            {
                // Nothing else in this loop runs the sending side, so it gets its turn whenever
                // the receiver has nothing to hand out.
                other.Update();
                continue;
            }
            // Packets with another first byte are freed but not counted, so a connection notice
            // can't pass for a message.
            count -= p->data[0] == ID_USER_PACKET_ENUM ? 1 : 0;
            receiver.DeallocatePacket(p);
        }
        return count == 0;
    }
};

void PeerKitReliableThroughput(benchmark::State& state)
{
    KitPair pair;
    if (!pair.ok)
    {
        state.SkipWithError("no connection");
        return;
    }
    // Only the first byte is given and the other 99 are zero. Collect recognises messages by this
    // byte.
    char message[kMessageSize] = {static_cast<char>(ID_USER_PACKET_ENUM)};
    for (auto _ : state)
    {
        // The whole batch is handed over before the first receive. This row calls the client's
        // Update only through Collect, once the server has no packet ready.
        for (int i = 0; i < kBatch; ++i)
            pair.client.Send(message, kMessageSize, HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.to, false);
        if (!KitPair::Collect(pair.server, pair.client, kBatch))
        {
            state.SkipWithError("messages lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(PeerKitReliableThroughput)->Unit(benchmark::kMicrosecond);

void PeerKitRoundTrip(benchmark::State& state)
{
    KitPair pair;
    if (!pair.ok)
    {
        state.SkipWithError("no connection");
        return;
    }
    // The server answers to this address, as `to` leads only from client to server.
    const SystemAddress back = pair.client.GetInternalID();
    char message[kMessageSize] = {static_cast<char>(ID_USER_PACKET_ENUM)};
    for (auto _ : state)
    {
        pair.client.Send(message, kMessageSize, HIGH_PRIORITY, RELIABLE_ORDERED, 0, pair.to, false);
        // Updating right after the send saves waiting for Collect's first empty Receive to do it.
        // The answer below is treated alike.
        pair.client.Update();
        bool ok = KitPair::Collect(pair.server, pair.client, 1);
        pair.server.Send(message, kMessageSize, HIGH_PRIORITY, RELIABLE_ORDERED, 0, back, false);
        pair.server.Update();
        // The short circuit skips the second wait if the first message never came, so a failure
        // costs one spin limit and not two.
        ok = ok && KitPair::Collect(pair.client, pair.server, 1);
        if (!ok)
        {
            state.SkipWithError("message lost");
            return;
        }
    }
}
BENCHMARK(PeerKitRoundTrip)->Unit(benchmark::kMicrosecond);

// ---- ENet ----

void EnetReliableThroughput(benchmark::State& state)
{
    DatagramBaselines::EnetReliableThroughput<kBatch, kMessageSize, kEnetSpinLimit>(state);
}
BENCHMARK(EnetReliableThroughput)->Unit(benchmark::kMicrosecond);

void EnetRoundTrip(benchmark::State& state)
{
    DatagramBaselines::EnetRoundTrip<kMessageSize, kEnetSpinLimit>(state);
}
BENCHMARK(EnetRoundTrip)->Unit(benchmark::kMicrosecond);

// ---- Raw datagrams: the floor ----

void RawDatagramThroughput(benchmark::State& state)
{
    // Port 0 lets the system pick a free port, so the target address can be read only after Bind.
    DatagramSocket a, b;
    a.Bind("127.0.0.1", 0);
    b.Bind("127.0.0.1", 0);
    const SystemAddress to = b.GetBoundAddress();
    SystemAddress from;
    // Only a positive size counts as a datagram received; zero or a negative result reads as
    // nothing yet. `from` is overwritten by the receives and not used.
    DatagramBaselines::RawDatagramThroughput<kBatch, kMessageSize>(
        state, [&](const uint8_t* data, size_t size) { a.SendTo(data, size, to); },
        [&](uint8_t* buffer, size_t capacity) { return b.ReceiveFrom(buffer, capacity, from) > 0; });
}
BENCHMARK(RawDatagramThroughput)->Unit(benchmark::kMicrosecond);

void RawDatagramRoundTrip(benchmark::State& state)
{
    DatagramSocket a, b;
    a.Bind("127.0.0.1", 0);
    b.Bind("127.0.0.1", 0);
    const SystemAddress toB = b.GetBoundAddress(), toA = a.GetBoundAddress();
    SystemAddress from;
    // The callables go in the order of the trip: a sends, b receives, b answers, a receives.
    DatagramBaselines::RawDatagramRoundTrip<kMessageSize>(
        state, [&](const uint8_t* data, size_t size) { a.SendTo(data, size, toB); },
        [&](uint8_t* buffer, size_t capacity) { return b.ReceiveFrom(buffer, capacity, from) > 0; },
        [&](const uint8_t* data, size_t size) { b.SendTo(data, size, toA); },
        [&](uint8_t* buffer, size_t capacity) { return a.ReceiveFrom(buffer, capacity, from) > 0; });
}
BENCHMARK(RawDatagramRoundTrip)->Unit(benchmark::kMicrosecond);

// ---- Bit stream ----

constexpr int kValues = 1000000;

void BitStreamTypedWritesAndReads(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Made anew in each pass, so the growth of its storage is timed, as it is for the vector
        // in the memcpy row.
        BitStream stream;
        for (int i = 0; i < kValues; ++i)
            stream.Write(static_cast<uint32_t>(i));
        // The sum of 0 to 999,999 is 499,999,500,000, too large for 32 bits. Handing it to
        // DoNotOptimize keeps the reads from being dropped.
        uint64_t sum = 0;
        uint32_t value = 0;
        for (int i = 0; i < kValues; ++i)
        {
            stream.Read(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Each value counts twice, once written and once read.
    state.SetItemsProcessed(state.iterations() * kValues * 2);
}
BENCHMARK(BitStreamTypedWritesAndReads)->Unit(benchmark::kMillisecond);

void MemcpyTypedWritesAndReads(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kValues; ++i)
        {
            // On a little-endian machine the swap stores the high byte first: 1 becomes the bytes
            // 0, 0, 0, 1. The read loop swaps back before adding.
            const uint32_t value = __builtin_bswap32(static_cast<uint32_t>(i));
            const size_t at = bytes.size();
            // Growing by four bytes a value, with no reserve, keeps the cost of reallocation in
            // the row.
            bytes.resize(at + 4);
            std::memcpy(bytes.data() + at, &value, 4);
        }
        uint64_t sum = 0;
        for (int i = 0; i < kValues; ++i)
        {
            uint32_t value;
            // Value i lies at byte 4i, so value 3 takes bytes 12 to 15.
            std::memcpy(&value, bytes.data() + size_t(i) * 4, 4);
            sum += __builtin_bswap32(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues * 2);
}
BENCHMARK(MemcpyTypedWritesAndReads)->Unit(benchmark::kMillisecond);
} // namespace

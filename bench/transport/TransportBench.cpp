// 100-byte reliable messages between two hosts on loopback, in one thread through the manager's
// per-frame update (the main-thread reactor): throughput (a batch sent, then every message
// received) and the round trip of one message and its answer. Baselines in the same run: ENet's
// reliable packets through the same steps and raw sendto/recvfrom, the floor. Then the reactor's
// queue carrying items from one thread to another against boost's spsc_queue.
#include "Runtime/Networking/MessageQueue.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "bench/common/DatagramBaselines.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TransportBench
{
constexpr int kBatch = 100;
constexpr int kMessageSize = 100;
// Upper bound on polling passes, not on time. A loop that waits for a message that doesn't come
// ends after 50,000,000 passes, so the benchmark reports an error instead of hanging.
constexpr long kSpinLimit = 50000000;

// ---- The transport ----

struct ZarnetPair
{
    Zarnet::NetLibraryManager manager;
    // Host ids as AddHost returns them; a negative value means that the host was not opened.
    int a = -1, b = -1;
    // toB is the connection id to use when sending from a, toA the one when sending from b. Zero
    // means not connected, which is what Ok() tests.
    uint16_t toB = 0, toA = 0;
    // The one receive buffer behind every Pop, so each event's data overwrites the last. Its size
    // must fit in a uint16_t, since Pop narrows it.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(2000);

    static ZarnetGlobalProfile Profile()
    {
        ZarnetGlobalProfile p;
        // With this model the network work runs inside manager.Update() on the calling thread, so
        // each loop that waits for an event has to call Update itself.
        p.ReactorModel = Zarnet::kReactorMainThread;
        // The shortest pause between send passes the profile takes (10 ms by default).
        p.ThreadAwakeTimeout = 1;
        return p;
    }
    static ZarnetHostTopology Topology()
    {
        ZarnetHostTopology t;
        t.MaxDefaultConnections = 2;
        // The shortest send interval a configuration takes: the send pass runs on its timer.
        t.DefaultConfig.MinUpdateTimeout = 1;
        // The only channel added, and so the channel 0 that the Send calls name.
        t.DefaultConfig.AddChannel(Zarnet::kQosReliable);
        return t;
    }

    // Opens both hosts, connects a to b and polls until each side has reported the connection. It
    // doesn't throw on failure: the ids stay at or go back to zero, and the caller must check Ok()
    // before sending.
    explicit ZarnetPair(const ZarnetHostTopology& topology = Topology()) : manager(Profile())
    {
        // Port 0 leaves the choice of port to the system, so runs don't collide on a fixed one.
        // The port that b received is read back for the Connect call below.
        a = manager.AddHost(topology, "127.0.0.1", 0);
        b = manager.AddHost(topology, "127.0.0.1", 0);
        if (a < 0 || b < 0)
            return;
        manager.Update();
        uint8_t error = 0;
        // Connect hands out an id before the handshake is done, so a nonzero toB alone doesn't
        // show that the link is up. The loop below waits for the events that do.
        toB = manager.Connect(a, "127.0.0.1", manager.GetHostForTests(b)->GetHost()->GetPort(), 0, error);
        bool connectedA = false, connectedB = false;
        for (long spins = 0; spins < kSpinLimit && !(connectedA && connectedB); ++spins)
        {
            manager.Update();
            int host = -1;
            uint16_t connection = 0;
            const int kind = Pop(host, connection);
            if (kind == Zarnet::kEventConnect)
            {
                // The two connect events may come in either order, so each flag keeps its value
                // once set.
                connectedA = connectedA || host == a;
                connectedB = connectedB || host == b;
                // b did not call Connect, so it learns its id for the link from its own event.
                if (host == b)
                    toA = connection;
            }
        }
        // Clears the id that Connect gave out, so that a half-open link reads as not connected in
        // Ok().
        if (!(connectedA && connectedB))
            toB = 0;
    }
    bool Ok() const { return toB != 0 && toA != 0; }

    // Takes one event from the manager, for either host, and returns its kind; host and connection
    // are outputs that tell whose it is. The length, channel and error are dropped, as the
    // benchmarks only count events.
    int Pop(int& host, uint16_t& connection)
    {
        uint16_t received = 0;
        uint8_t channel = 0, error = 0;
        return manager.PopData(host, connection, channel, buffer.data(), static_cast<uint16_t>(buffer.size()),
                               received, error);
    }
    // Runs frames until `count` data events have come to `host`.
    bool Collect(int toHost, int count)
    {
        // Pops until the queue is empty and only then runs an Update, so one update that delivers
        // many messages is drained without further updates in between. A count of zero returns
        // true at once.
        for (long spins = 0; count > 0 && spins < kSpinLimit; ++spins)
        {
            int host = -1;
            uint16_t connection = 0;
            const int kind = Pop(host, connection);
            if (kind == Zarnet::kEventNothing)
            {
                manager.Update();
                continue;
            }
            // The conditional applies to the whole test, so only data for the wanted host lowers
            // the count. Other events, including connects and disconnects, are taken off the queue
            // and dropped.
            count -= kind == Zarnet::kEventData && host == toHost ? 1 : 0;
        }
        return count == 0;
    }
};

void ZarnetReliableThroughput(benchmark::State& state)
{
    ZarnetPair pair;
    if (!pair.Ok())
    {
        state.SkipWithError("no connection");
        return;
    }
    uint8_t message[kMessageSize] = {};
    uint8_t error = 0;
    for (auto _ : state)
    {
        // The whole batch is queued before the first Update. Send's result is not looked at: a
        // message that was not accepted leaves Collect short of 100, and the run ends with the
        // error below.
        for (int i = 0; i < kBatch; ++i)
            pair.manager.Send(pair.a, pair.toB, 0, message, kMessageSize, error);
        if (!pair.Collect(pair.b, kBatch))
        {
            state.SkipWithError("messages lost");
            return;
        }
    }
    // Counts messages rather than batches: 50 iterations are reported as 5,000 items.
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(ZarnetReliableThroughput)->Unit(benchmark::kMicrosecond);

void ZarnetRoundTrip(benchmark::State& state)
{
    ZarnetPair pair;
    if (!pair.Ok())
    {
        state.SkipWithError("no connection");
        return;
    }
    uint8_t message[kMessageSize] = {};
    uint8_t error = 0;
    for (auto _ : state)
    {
        pair.manager.Send(pair.a, pair.toB, 0, message, kMessageSize, error);
        bool ok = pair.Collect(pair.b, 1);
        pair.manager.Send(pair.b, pair.toA, 0, message, kMessageSize, error);
        // When the request was lost, the short circuit skips the wait for the answer, which would
        // otherwise spin up to the full limit too.
        ok = ok && pair.Collect(pair.a, 1);
        if (!ok)
        {
            state.SkipWithError("message lost");
            return;
        }
    }
}
BENCHMARK(ZarnetRoundTrip)->Unit(benchmark::kMicrosecond);

// A send pass's combining: 10,000 small reliable messages queued at once, every one received.
// The transport clock moves 1 ms at each update, so the passes run back to back and the row
// is their work (combining, acknowledgements, the datagrams), not the pauses between them.
constexpr int kSmallMessages = 10000;
constexpr int kSmallSize = 10;

// Real time plus the milliseconds skipped ahead.
double s_BenchClockMs = 0;
// Returns seconds, hence the division: with 250 ms skipped it reads 0.25 s ahead of the steady
// clock.
double BenchClock()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() + s_BenchClockMs / 1000.0;
}

void ZarnetSendPassCombining(benchmark::State& state)
{
    // Installed before the pair exists, so the hosts see one clock from their creation on. On the
    // measured path the inner block ends before the source is reset, so the pair is also destroyed
    // under this clock.
    SetTimeSinceStartupSource(&BenchClock);
    {
        ZarnetHostTopology topology = ZarnetPair::Topology();
        // All 10,000 messages are queued before the first Update can send any, so the pools and
        // the queue must hold the whole burst. The sizes come to 11,024, which leaves 1,024
        // entries over.
        topology.SentMessagePoolSize = kSmallMessages + 1024;
        topology.ReceivedMessagePoolSize = kSmallMessages + 1024;
        topology.DefaultConfig.MaxSentMessageQueueSize = kSmallMessages + 1024;
        ZarnetPair pair(topology);
        if (!pair.Ok())
        {
            state.SkipWithError("no connection");
            SetTimeSinceStartupSource(nullptr);
            return;
        }
        uint8_t message[kSmallSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        uint8_t error = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < kSmallMessages; ++i)
                if (!pair.manager.Send(pair.a, pair.toB, 0, message, kSmallSize, error))
                {
                    state.SkipWithError("send refused");
                    break;
                }
            bool ok = true;
            int left = kSmallMessages;
            for (long spins = 0; ok && left > 0 && spins < kSpinLimit; ++spins)
            {
                int host = -1;
                uint16_t connection = 0;
                const int kind = pair.Pop(host, connection);
                if (kind == Zarnet::kEventNothing)
                {
                    // The clock moves only when no event is waiting. Each step of 1 ms matches the
                    // MinUpdateTimeout of 1 from Topology(), so the next Update finds its send
                    // timer due without a real wait.
                    s_BenchClockMs += 1;
                    pair.manager.Update();
                    continue;
                }
                left -= kind == Zarnet::kEventData && host == pair.b ? 1 : 0;
                // A disconnect on either host ends the wait at once; Collect would drop that event
                // and spin to its limit. The flag also picks the error text below.
                ok = kind != Zarnet::kEventDisconnect;
            }
            if (!ok || left > 0)
            {
                state.SkipWithError(ok ? "messages lost" : "disconnected");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * kSmallMessages);
    }
    SetTimeSinceStartupSource(nullptr);
}
BENCHMARK(ZarnetSendPassCombining)->Unit(benchmark::kMicrosecond);

// The floor: the messages' bytes copied one after another into packets' worth of buffer.
void MemcpySmallMessages(benchmark::State& state)
{
    std::vector<uint8_t> packet(1500);
    uint8_t message[kSmallSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (auto _ : state)
    {
        size_t at = 0;
        for (int i = 0; i < kSmallMessages; ++i)
        {
            // A packet takes 1500 / 10 = 150 messages; the 151st starts again at offset 0. The
            // test comes before the copy, so no write passes the end of the buffer.
            if (at + kSmallSize > packet.size())
                at = 0;
            std::memcpy(packet.data() + at, message, kSmallSize);
            at += kSmallSize;
            // Done after every copy because later rounds overwrite the same bytes; otherwise the
            // compiler could drop the earlier copies.
            benchmark::DoNotOptimize(packet.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSmallMessages);
}
BENCHMARK(MemcpySmallMessages)->Unit(benchmark::kMicrosecond);

// ---- ENet ----

void EnetReliableThroughput(benchmark::State& state)
{
    DatagramBaselines::EnetReliableThroughput<kBatch, kMessageSize, kSpinLimit>(state);
}
BENCHMARK(EnetReliableThroughput)->Unit(benchmark::kMicrosecond);

void EnetRoundTrip(benchmark::State& state)
{
    DatagramBaselines::EnetRoundTrip<kMessageSize, kSpinLimit>(state);
}
BENCHMARK(EnetRoundTrip)->Unit(benchmark::kMicrosecond);

// ---- Raw datagrams: the floor ----

struct RawSocket
{
    // Non-blocking, because one thread plays both ends: a blocking receive on an empty socket
    // would stop the thread that has to send.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};

    // The zeroed address leaves the port at 0, so bind picks a free one. getsockname then writes
    // the real port back into address, which SendTo reads from the peer.
    RawSocket()
    {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~RawSocket() { close(fd); }
    // The object owns its descriptor, and a copy would close the same one a second time.
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    void SendTo(const uint8_t* data, size_t size, const RawSocket& to) const
    {
        sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&to.address), sizeof(to.address));
    }
    // False when nothing is waiting, on an error and for an empty datagram alike, so callers can
    // simply poll it. The sender's address is not asked for.
    bool Receive(uint8_t* buffer, size_t size) const { return recvfrom(fd, buffer, size, 0, nullptr, nullptr) > 0; }
};

void RawDatagramThroughput(benchmark::State& state)
{
    RawSocket a, b;
    DatagramBaselines::RawDatagramThroughput<kBatch, kMessageSize>(
        state, [&](const uint8_t* data, size_t size) { a.SendTo(data, size, b); },
        [&](uint8_t* buffer, size_t capacity) { return b.Receive(buffer, capacity); });
}
BENCHMARK(RawDatagramThroughput)->Unit(benchmark::kMicrosecond);

void RawDatagramRoundTrip(benchmark::State& state)
{
    RawSocket a, b;
    // The callbacks come in the order of the trip: a sends, b receives, b answers, a receives.
    DatagramBaselines::RawDatagramRoundTrip<kMessageSize>(
        state, [&](const uint8_t* data, size_t size) { a.SendTo(data, size, b); },
        [&](uint8_t* buffer, size_t capacity) { return b.Receive(buffer, capacity); },
        [&](const uint8_t* data, size_t size) { b.SendTo(data, size, a); },
        [&](uint8_t* buffer, size_t capacity) { return a.Receive(buffer, capacity); });
}
BENCHMARK(RawDatagramRoundTrip)->Unit(benchmark::kMicrosecond);

// ---- Queues across two threads ----

constexpr uintptr_t kItems = 1'000'000;

int* AsItem(uintptr_t i)
{
    return reinterpret_cast<int*>(i); // a tagged value, never dereferenced
}

// Each iteration builds a queue, starts a producer thread and joins it, so that setup is part of
// the time; it is spread over a million items.
void ZarnetMessageQueueTwoThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        Zarnet::MessageQueue<int> queue(255);
        std::thread producer(
            [&]
            {
                // Counts from 1 because item 0 would be a null pointer, which the consumer below
                // reads as an empty queue. A refused push means the queue is full, and the
                // producer spins until there is room.
                for (uintptr_t i = 1; i <= kItems; ++i)
                    while (!queue.ProducerPushBack(AsItem(i)))
                    {
                    }
            });
        uintptr_t sum = 0;
        // Only a successful pop advances the count, so spinning on an empty queue doesn't end the
        // loop early.
        for (uintptr_t got = 0; got < kItems;)
        {
            if (int* item = queue.ConsumerPopFront())
            {
                sum += reinterpret_cast<uintptr_t>(item);
                ++got;
            }
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
// Real time, because the work is shared with the producer thread and the CPU time of the main
// thread alone would leave that thread's part out.
BENCHMARK(ZarnetMessageQueueTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BoostSpscQueueTwoThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        boost::lockfree::spsc_queue<int*, boost::lockfree::capacity<256>> queue;
        std::thread producer(
            [&]
            {
                for (uintptr_t i = 1; i <= kItems; ++i)
                    while (!queue.push(AsItem(i)))
                    {
                    }
            });
        uintptr_t sum = 0;
        for (uintptr_t got = 0; got < kItems;)
        {
            // pop reports success through its return value and writes the item here, so null is
            // not the empty marker in this loop. The items still start at 1, which gives both
            // queues the same values to carry.
            int* item = nullptr;
            if (queue.pop(item))
            {
                sum += reinterpret_cast<uintptr_t>(item);
                ++got;
            }
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BoostSpscQueueTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace TransportBench

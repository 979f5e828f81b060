// The channel buffers packing 10- and 100-byte frames into 1,400-byte packets (sends and the
// flush) against memcpy of the same bytes; the receive loop over packets of 1 to 140 frames to
// a handler that does nothing, against a walk over the same frames' headers; and a reliable
// 32-byte echo between a simple server and a client in one process over the transport (its
// pass run on this thread) and with a net-peer server in another process, maxDelay 0 and 0.01,
// against the same echo in bare transport calls,
// with ENet's and raw datagrams' round trips beside them.
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "Runtime/Testing/ChildProcess.h"
#include "bench/common/DatagramBaselines.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/NetworkTransport.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkServerSimple.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace NetChannelsBench
{
using namespace OrvaneEngine::Networking;

// Divisible by both frame sizes and by the 1,400-byte packet: 1,400 frames of 10 bytes or 140
// frames of 100 fill exactly ten packets. Another value can leave a part-filled packet at the end
// of a pass.
constexpr int kTotalBytes = 14000;
// Bounds the polling loops, so a lost packet or a peer that never answers ends a wait instead of
// hanging the run. It counts passes, not time, and is constexpr because it also serves as a
// template argument further down.
constexpr long kSpinLimit = 20000000;

// ---- Packing ----

// A transport that takes every packet.
class TakingTransport : public TransportCalls
{
public:
    bool Send(int, int, int, const uint8_t*, int size, uint8_t& error) override
    {
        // Clearing the error and returning true keeps the connection on its success path, so the
        // benchmark times packing and no retry or error handling.
        error = 0;
        bytes += size;
        return true;
    }
    long bytes = 0;
};

// A clock moved by hand. It stands still while frames are being packed, so no real time enters the
// channel buffers' timing decisions.
double s_BenchNow = 0.0;
double BenchNow()
{
    return s_BenchNow;
}

// Times one connection packing kTotalBytes of equal frames on channel 0 and then flushing. The
// transport and time source are installed process-wide, so they are put in place before the
// connection exists and taken out after it is gone.
void ChannelSendBytes(benchmark::State& state)
{
    const int frame = static_cast<int>(state.range(0));
    TakingTransport transport;
    SetTransportCalls(&transport);
    // The inner block that follows makes the connection die while the fake transport and clock are
    // still installed. Without it the connection would outlive the resets at the end and be
    // destroyed against the default ones.
    SetTimeSinceStartupSource(&BenchNow);
    {
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        NetworkConnection connection;
        connection.Initialize("127.0.0.1", 1, 1, HostTopology(&config, 1));
        const std::vector<uint8_t> bytes(static_cast<size_t>(frame), 7);
        for (auto _ : state)
        {
            for (int sent = 0; sent + frame <= kTotalBytes; sent += frame)
                connection.SendBytes(bytes.data(), frame, 0);
            // Time moves a whole second before each flush, so every flush sees a later time than
            // the sends before it and the flush before that.
            s_BenchNow += 1.0;
            connection.FlushChannels();
        }
        // The integer division counts whole frames, matching the loop condition: for 100-byte
        // frames, 14000 / 100 * 100 = 14,000 bytes per iteration.
        state.SetBytesProcessed(state.iterations() * (kTotalBytes / frame) * frame);
    }
    SetTimeSinceStartupSource(nullptr);
    SetTransportCalls(nullptr);
}
BENCHMARK(ChannelSendBytes)->Arg(10)->Arg(100);

// The floor for ChannelSendBytes: the same frames copied into one reused packet buffer, with no
// channel, header or send. Both report bytes processed, so their rates compare directly.
void MemcpySameBytes(benchmark::State& state)
{
    const int frame = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes(static_cast<size_t>(frame), 7);
    std::vector<uint8_t> packet(1400);
    for (auto _ : state)
    {
        int at = 0;
        for (int sent = 0; sent + frame <= kTotalBytes; sent += frame)
        {
            // Starts the packet again when the next frame would not fit. With 100-byte frames, at
            // reaches 1400 after 14 copies, and 1400 + 100 > 1400 sends the 15th back to offset 0.
            if (at + frame > 1400)
                at = 0;
            std::memcpy(packet.data() + at, bytes.data(), static_cast<size_t>(frame));
            at += frame;
        }
        // Nothing reads the packet, so the compiler could drop the copies. Exposing the pointer
        // and then clobbering memory forces each pass's writes to happen.
        benchmark::DoNotOptimize(packet.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (kTotalBytes / frame) * frame);
}
BENCHMARK(MemcpySameBytes)->Arg(10)->Arg(100);

// ---- Receiving ----

// Frames of 8-byte bodies one after another, as a channel buffer packs them.
ByteArray PacketOf(int frames)
{
    // Each frame adds 12 bytes, a 4-byte header and the 8-byte body, so 140 frames make 1,680
    // bytes.
    ByteArray packet = MakeByteArray(0);
    for (int i = 0; i < frames; ++i)
    {
        NetworkWriter writer;
        writer.StartMessage(100);
        writer.Write(static_cast<uint32_t>(i));
        writer.Write(static_cast<uint32_t>(i * 3));
        writer.FinishMessage();
        const ByteArray frame = writer.ToArray();
        packet->insert(packet->end(), frame->begin(), frame->end());
    }
    return packet;
}

// An empty handler, so HandleReaderFrames measures finding and calling a handler rather than any
// work done in it.
struct NoOp
{
    void OnMessage(NetworkMessage&) {}
};

void HandleReaderFrames(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const ByteArray packet = PacketOf(frames);
    NetworkMessageHandlers handlers;
    NoOp noOp;
    // The id must match the one PacketOf writes, 100. The delegate holds a pointer to noOp, which
    // therefore has to live as long as messages are dispatched.
    handlers.RegisterHandler(100, NetworkMessageDelegate::Bind<&NoOp::OnMessage>(&noOp, "OnMessage"));
    NetworkConnection connection;
    connection.SetHandlers(&handlers);
    NetworkReader reader(packet);
    for (auto _ : state)
    {
        // HandleReader leaves the reader at the end of what it consumed. Without the rewind, later
        // iterations would have no frames to read.
        reader.SeekZero();
        connection.HandleReader(reader, static_cast<int>(packet->size()), 0);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(HandleReaderFrames)->Arg(1)->Arg(10)->Arg(140);

// The floor for HandleReaderFrames: it decodes the same headers by hand and steps from frame to
// frame, with no reader, handler lookup or call.
void RawFrameWalk(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const ByteArray packet = PacketOf(frames);
    const uint8_t* bytes = packet->data();
    const size_t size = packet->size();
    for (auto _ : state)
    {
        size_t at = 0;
        uint32_t sum = 0;
        while (at + 4 <= size)
        {
            // The header is two little-endian 16-bit values, body length and then message id. The
            // bytes 8, 0, 100, 0 give length 8 and id 100.
            const uint16_t length = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
            const int16_t id = static_cast<int16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
            // Stops at a frame whose body would run past the packet, before any of that body is
            // read.
            if (at + 4 + length > size)
                break;
            // Mixing the id and the first body byte into the sum, which is handed to
            // DoNotOptimize, keeps the walk from being optimized away. It relies on bodies having
            // at least one byte, as PacketOf's do.
            sum += static_cast<uint32_t>(id) + bytes[at + 4];
            // The length leaves out the header, so the step is 4 + 8 = 12 here, from offset 0 to
            // 12 to 24.
            at += 4u + length;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(RawFrameWalk)->Arg(1)->Arg(10)->Arg(140);

// ---- The echo over the transport ----

ConnectionConfig EchoConfig()
{
    ConnectionConfig config;
    // Order matters: this becomes channel 0, the one every echo is sent on. The unreliable channel
    // after it carries no echo.
    config.AddChannel(Zarnet::kQosReliable);
    config.AddChannel(Zarnet::kQosUnreliable);
    // The shortest send interval a configuration takes: the send pass runs on its timer.
    config.set_MinUpdateTimeout(1);
    return config;
}

// Starts the transport for one benchmark. Each caller pairs it with ZarnetManager::Cleanup once
// its hosts are gone, so the next benchmark starts from a fresh manager.
void StartTransport()
{
    ZarnetGlobalProfile profile;
    profile.ReactorModel = 2;
    profile.ThreadAwakeTimeout = 1;
    ZarnetManager::InitializeClass(&profile);
}

// Both ends of the echo and the count that links them: OnEcho answers on the server, OnBack counts
// on the client, and the timing loops wait for echoes to change. With the server in another
// process only the client half is used.
struct EchoPeers
{
    NetworkServerSimple server;
    NetworkClient client;
    long echoes = 0;

    void OnEcho(NetworkMessage& m)
    {
        NetworkWriter writer;
        writer.StartMessage(100);
        // Copies the body byte by byte into a new frame with the same id, so 28 body bytes go back
        // as a 32-byte frame. The reply uses the connection the message came in on.
        while (m.reader->Remaining() > 0)
            writer.Write(m.reader->ReadByte());
        writer.FinishMessage();
        m.conn->SendWriter(writer, 0);
    }
    void OnBack(NetworkMessage&) { ++echoes; }
    void Frame()
    {
        // The transport's pass runs first, so whatever it brings in can be picked up by the server
        // and client in the same frame.
        ZarnetManager::GetIfExists()->Update();
        server.Update();
        client.Update();
    }
};

void LibraryReliableEcho(benchmark::State& state)
{
    LogFilter::set_currentLogLevel(LogFilter::Error);
    StartTransport();
    {
        const ConnectionConfig config = EchoConfig();
        EchoPeers peers;
        peers.server.Configure(config, 4);
        peers.client.Configure(config, 4);
        peers.server.RegisterHandler(100, NetworkMessageDelegate::Bind<&EchoPeers::OnEcho>(&peers, "OnEcho"));
        peers.client.RegisterHandler(100, NetworkMessageDelegate::Bind<&EchoPeers::OnBack>(&peers, "OnBack"));
        peers.server.Listen("127.0.0.1", 0);
        // Listening on port 0 lets the system choose a free port, so the real one is read back
        // from the host before the client can connect.
        const int port =
            ZarnetManager::GetIfExists()->GetHostForTests(peers.server.get_serverHostId())->GetHost()->GetPort();
        peers.client.Connect("127.0.0.1", port);
        // The two ends can learn of the connection in different passes. Waiting for both also
        // guarantees that FindConnection(1) is non-null when the delay is set on it below.
        auto bothConnected = [&]
        { return peers.client.get_isConnected() && peers.server.FindConnection(1) != nullptr; };
        for (long spin = 0; spin < kSpinLimit && !bothConnected(); ++spin)
            peers.Frame();
        if (!bothConnected())
            state.SkipWithError("no connection");
        else
        {
            // The benchmark argument is in thousandths of a second: 10 becomes 0.01 and 0 stays 0.
            // The delay is set at both ends because request and reply each pass through their own
            // sender's channel buffer.
            peers.client.SetMaxDelay(static_cast<float>(state.range(0)) / 1000.0f);
            peers.server.FindConnection(1)->SetMaxDelay(static_cast<float>(state.range(0)) / 1000.0f);
            NetworkWriter frame;
            frame.StartMessage(100);
            // 28 body bytes and the 4-byte header make the 32-byte frame that the other round
            // trips send. It is built once and sent again in every iteration.
            for (int i = 0; i < 28; ++i)
                frame.Write(static_cast<uint8_t>(i));
            frame.FinishMessage();
            for (auto _ : state)
            {
                // Only one echo is in flight at a time: the count is taken before the send and the
                // loop polls until it moves, so an iteration is one full round trip.
                const long before = peers.echoes;
                peers.client.SendWriter(frame, 0);
                for (long spin = 0; spin < kSpinLimit && peers.echoes == before; ++spin)
                    peers.Frame();
            }
        }
        state.SetItemsProcessed(state.iterations());
        // Both ends close inside the block, and peers is destroyed with it, while the manager
        // still exists; Cleanup comes only after that.
        peers.client.Shutdown();
        peers.server.Stop();
    }
    ZarnetManager::Cleanup();
}
BENCHMARK(LibraryReliableEcho)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

void BareTransportReliableEcho(benchmark::State& state)
{
    StartTransport();
    {
        const ConnectionConfig config = EchoConfig();
        const HostTopology topology(&config, 4);
        const int a = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
        const int b = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
        const int portB = ZarnetManager::GetIfExists()->GetHostForTests(b)->GetHost()->GetPort();
        uint8_t error = 0;
        const int toB = NetworkTransport::Connect(a, "127.0.0.1", portB, 0, error);
        std::vector<uint8_t> buffer(2000);
        int toA = 0;
        bool connectedA = false;
        // Takes one event from a host and reports whether it was the wanted kind: 1 for a connect,
        // 0 for data. An event of another kind is consumed and dropped, and connection is written
        // only on a match.
        auto pump = [&](int host, int wantKind, int& connection)
        {
            int conn = 0, channel = 0, received = 0;
            uint8_t e = 0;
            const int kind = NetworkTransport::ReceiveFromHost(host, conn, channel, buffer.data(),
                                                               static_cast<int>(buffer.size()), received, e);
            if (kind == wantKind)
                connection = conn;
            return kind == wantKind;
        };
        // Host a already has its id from Connect and needs only a flag. Host b learns its id from
        // the connect event, so toA == 0 means not yet connected. Each side stops polling once its
        // own event has arrived.
        for (long spin = 0; spin < kSpinLimit && (!connectedA || toA == 0); ++spin)
        {
            ZarnetManager::GetIfExists()->Update();
            int ignored = 0;
            if (!connectedA)
                connectedA = pump(a, 1, ignored);
            if (toA == 0)
                pump(b, 1, toA);
        }
        std::vector<uint8_t> frame(32, 5);
        for (auto _ : state)
        {
            NetworkTransport::Send(a, toB, 0, frame.data(), 32, error);
            int got = 0;
            for (long spin = 0; spin < kSpinLimit && got == 0; ++spin)
            {
                ZarnetManager::GetIfExists()->Update();
                int from = 0;
                // The reply sends the prepared frame, not the received bytes. That is enough
                // because the payload is never checked, and it keeps copying out of the timing.
                if (pump(b, 0, from))
                    NetworkTransport::Send(b, from, 0, frame.data(), 32, error);
                int back = 0;
                if (pump(a, 0, back))
                    got = 1;
            }
        }
        state.SetItemsProcessed(state.iterations());
        NetworkTransport::RemoveHost(a);
        NetworkTransport::RemoveHost(b);
    }
    ZarnetManager::Cleanup();
}
BENCHMARK(BareTransportReliableEcho)->Unit(benchmark::kMicrosecond);

// ---- The echo between two processes ----
#ifdef ORVANE_NET_PEER_PATH
// A net-peer server on a free port with the benchmark's configuration, echoing with the row's
// delay; its port, or 0.
int StartEchoServer(Testing::ChildProcess& server, float maxDelay)
{
    if (!server.Start({ORVANE_NET_PEER_PATH, "--role", "server", "--address", "127.0.0.1", "--port", "0", "--frames",
                       "2000000000", "--min-update-timeout", "1", "--spin", "--max-delay",
                       maxDelay == 0.0f ? "0" : "0.01"}))
        return 0;
    const std::string prefix = "{\"event\":\"listen\",\"port\":";
    // Reads until the listen line appears, giving up after 600 reads or as soon as a read fails,
    // so a server that dies early does not hold up the run.
    for (int i = 0; i < 600 && server.LineStarting(prefix).empty(); ++i)
        if (!server.Read(100))
            return 0;
    const std::string line = server.LineStarting(prefix);
    // atoi stops at the first non-digit, so a line that continues 7777} after the prefix gives
    // 7777.
    return line.empty() ? 0 : std::atoi(line.c_str() + prefix.size());
}

void TwoProcessLibraryEcho(benchmark::State& state)
{
    const float maxDelay = static_cast<float>(state.range(0)) / 1000.0f;
    Testing::ChildProcess server;
    const int port = StartEchoServer(server, maxDelay);
    // Leaving here needs no Cleanup, because the transport has not been started yet.
    if (port == 0)
    {
        state.SkipWithError("no echo server");
        return;
    }
    LogFilter::set_currentLogLevel(LogFilter::Error);
    StartTransport();
    {
        EchoPeers peers;
        peers.client.Configure(EchoConfig(), 4);
        peers.client.RegisterHandler(100, NetworkMessageDelegate::Bind<&EchoPeers::OnBack>(&peers, "OnBack"));
        peers.client.Connect("127.0.0.1", port);
        // Only this process's transport and client are pumped; the server process runs its own
        // loop.
        for (long spin = 0; spin < kSpinLimit && !peers.client.get_isConnected(); ++spin)
        {
            ZarnetManager::GetIfExists()->Update();
            peers.client.Update();
        }
        if (!peers.client.get_isConnected())
            state.SkipWithError("no connection");
        else
        {
            peers.client.SetMaxDelay(maxDelay);
            NetworkWriter frame;
            frame.StartMessage(100);
            for (int i = 0; i < 28; ++i)
                frame.Write(static_cast<uint8_t>(i));
            frame.FinishMessage();
            for (auto _ : state)
            {
                const long before = peers.echoes;
                peers.client.SendWriter(frame, 0);
                for (long spin = 0; spin < kSpinLimit && peers.echoes == before; ++spin)
                {
                    ZarnetManager::GetIfExists()->Update();
                    peers.client.Update();
                }
            }
            state.SetItemsProcessed(state.iterations());
        }
        peers.client.Shutdown();
    }
    ZarnetManager::Cleanup();
}
BENCHMARK(TwoProcessLibraryEcho)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same server; the client is bare transport calls sending the same 32-byte frame.
void TwoProcessBareEcho(benchmark::State& state)
{
    Testing::ChildProcess server;
    const int port = StartEchoServer(server, 0.0f);
    if (port == 0)
    {
        state.SkipWithError("no echo server");
        return;
    }
    StartTransport();
    {
        const ConnectionConfig config = EchoConfig();
        const HostTopology topology(&config, 4);
        const int host = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
        uint8_t error = 0;
        const int toServer = NetworkTransport::Connect(host, "127.0.0.1", port, 0, error);
        std::vector<uint8_t> buffer(2000);
        // Like pump above but without the connection id, since this host has a single connection.
        // Other kinds of event are consumed and give false.
        auto take = [&](int wantKind)
        {
            int conn = 0, channel = 0, received = 0;
            uint8_t e = 0;
            return NetworkTransport::ReceiveFromHost(host, conn, channel, buffer.data(),
                                                     static_cast<int>(buffer.size()), received, e) == wantKind;
        };
        bool connected = false;
        for (long spin = 0; spin < kSpinLimit && !connected; ++spin)
        {
            ZarnetManager::GetIfExists()->Update();
            connected = take(1);
        }
        if (!connected)
            state.SkipWithError("no connection");
        else
        {
            // The server parses library frames, so the header is written by hand: 28, 0 is the
            // body length and 100, 0 the message id, both little-endian. With 28 body bytes the
            // frame is 32 bytes.
            std::vector<uint8_t> frame = {28, 0, 100, 0};
            for (int i = 0; i < 28; ++i)
                frame.push_back(static_cast<uint8_t>(i));
            for (auto _ : state)
            {
                NetworkTransport::Send(host, toServer, 0, frame.data(), static_cast<int>(frame.size()), error);
                bool back = false;
                for (long spin = 0; spin < kSpinLimit && !back; ++spin)
                {
                    ZarnetManager::GetIfExists()->Update();
                    back = take(0);
                }
            }
            state.SetItemsProcessed(state.iterations());
        }
        NetworkTransport::RemoveHost(host);
    }
    ZarnetManager::Cleanup();
}
BENCHMARK(TwoProcessBareEcho)->Unit(benchmark::kMicrosecond);
#endif

void EnetRoundTrip32(benchmark::State& state)
{
    DatagramBaselines::EnetRoundTrip<32, kSpinLimit>(state);
}
BENCHMARK(EnetRoundTrip32)->Unit(benchmark::kMicrosecond);

// A non-blocking UDP socket on loopback that knows its own address, so that two of them can send
// to each other. It owns the descriptor and closes it on destruction; a copy would close it twice,
// hence the deleted copies.
struct RawSocket
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};

    RawSocket()
    {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so bind picks a free one. getsockname then overwrites
        // address with the real port, which SendTo needs when this socket is the target.
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~RawSocket() { close(fd); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    void SendTo(const uint8_t* data, size_t size, const RawSocket& to) const
    {
        sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&to.address), sizeof(to.address));
    }
    // With nothing queued, recvfrom returns -1 at once and this gives false, so callers can poll
    // it.
    bool Receive(uint8_t* buffer, size_t size) const { return recvfrom(fd, buffer, size, 0, nullptr, nullptr) > 0; }
};

void RawDatagramRoundTrip32(benchmark::State& state)
{
    RawSocket a, b;
    // The four callables are, in order, a's send, b's receive, b's reply and a's receive. They
    // capture the sockets by reference, so both must outlive the call.
    DatagramBaselines::RawDatagramRoundTrip<32>(
        state, [&](const uint8_t* data, size_t size) { a.SendTo(data, size, b); },
        [&](uint8_t* buffer, size_t capacity) { return b.Receive(buffer, capacity); },
        [&](const uint8_t* data, size_t size) { b.SendTo(data, size, a); },
        [&](uint8_t* buffer, size_t capacity) { return a.Receive(buffer, capacity); });
}
BENCHMARK(RawDatagramRoundTrip32)->Unit(benchmark::kMicrosecond);
} // namespace NetChannelsBench

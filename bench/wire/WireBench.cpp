// 1 MB of small application-server replies through the whole wire path: framed and signed on
// a signing connection, drained, enciphered; then deciphered, cut into frames, parsed and
// dispatched to a reply handler. Baseline: memcpy plus a byte-wise XOR of the same bytes, the
// least any path that copies and transforms them must do. Bytes/s count the wire bytes.
#include "ErrorMsg.pb.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Plugin/NetCryptor/NetCryptor.h"
#include "Login.pb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
using LogicCpp::NetWorkLogic;

constexpr size_t kTotalBytes = 1 << 20;
constexpr int kBatch = 256; // messages queued between two drains, as over a few frames

// Adds up the error codes it receives, so the total shows whether the replies arrived and were
// parsed correctly.
class ReplyHandler : public LogicCpp::MsgHandlerTemplate<MsgReqHandLoginVeriCodeS2C>
{
public:
    void Process(MsgReqHandLoginVeriCodeS2C* reply) override { sum += reply->returnvalue().errcode(); }
    long long sum = 0;
};

// Holds both ends of the path and the buffers between them, so that repeated runs reuse the same
// connections and block.
struct WirePath
{
    NetWorkLogic* client;
    NetWorkLogic* receiver;
    ReplyHandler handler;
    MsgReqHandLoginVeriCodeS2C reply;
    std::vector<unsigned char> block;
    unsigned char receive[1024];
    size_t frameBytes = 0;

    WirePath()
    {
        client = NetWorkLogic::GetNetwork(NetWorkLogic::CreateNetwork(true, true, true));
        receiver = NetWorkLogic::GetNetwork(NetWorkLogic::CreateNetwork(true, false, false));
        // The ID has to match the one given to SendPacket in Run, or the replies would not reach
        // this handler.
        receiver->RegisterHandler(12, &handler);
        reply.mutable_returnvalue()->set_errcode(7);
        reply.mutable_returnvalue()->set_desc("verification sent");
        // The same reply is sent each time, so this one size holds for the whole stream.
        frameBytes = reply.ByteSizeLong() + NetWorkLogic::kHeaderSize + NetWorkLogic::kSignatureSize;
    }

    // Rounds down to whole frames: a frame of 100 bytes would give 10,485 messages, or 1,048,500
    // bytes.
    int Messages() const { return static_cast<int>(kTotalBytes / frameBytes); }

    void Run(LogicCpp::IEncryptor* send, LogicCpp::IEncryptor* recv)
    {
        const int total = Messages();
        for (int done = 0; done < total; done += kBatch)
        {
            // The last batch takes what remains. Of 10,485 messages, 40 batches carry 256 each and
            // the last carries 245.
            const int n = total - done < kBatch ? total - done : kBatch;
            for (int i = 0; i < n; ++i)
                client->SendPacket(12, &reply, false);
            block.resize(static_cast<size_t>(client->GetSendBufSize()));
            client->GetSendBuf(block.data());
            // Both cryptors are given blocks of the same lengths in the same order, so a stream
            // position kept from call to call stays equal on the two sides.
            send->Encrypt(block.data(), static_cast<int>(block.size()));
            recv->Decrypt(block.data(), static_cast<int>(block.size()));
            size_t at = 0;
            // Four bytes are needed to read the length and the ID of a frame.
            while (block.size() - at >= 4)
            {
                // Both fields are little-endian: the bytes 0x2C 0x01 give 44 + 256 = 300. The
                // length covers the whole frame, header and signature included, so adding it to at
                // leads to the next frame.
                const int length = block[at] | (block[at + 1] << 8);
                const short id = static_cast<short>(block[at + 2] | (block[at + 3] << 8));
                const int payload = length - NetWorkLogic::kHeaderSize - NetWorkLogic::kSignatureSize;
                // receive holds 1,024 bytes, so a larger test reply would need a larger buffer
                // here.
                memcpy(receive, block.data() + at + 20, static_cast<size_t>(payload));
                receiver->HandleNetMsg(id, receive, sizeof(receive), static_cast<short>(payload));
                at += static_cast<size_t>(length);
            }
        }
    }
};

void BM_WirePath(benchmark::State& state)
{
    WirePath path;
    LogicCpp::IEncryptor* send = LogicCpp::CreateDefaultCryptor();
    LogicCpp::IEncryptor* recv = LogicCpp::CreateDefaultCryptor();
    for (auto _ : state)
        path.Run(send, recv);
    benchmark::DoNotOptimize(path.handler.sum);
    // The sum runs on over all iterations and each reply adds 7; 10,485 messages would make 73,395
    // per iteration. A lost or misread reply changes the total.
    if (path.handler.sum != 7LL * path.Messages() * static_cast<long long>(state.iterations()))
        state.SkipWithError("replies lost");
    // Counts the frames really sent, which can come to slightly less than kTotalBytes because of
    // the rounding.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * path.Messages() *
                            static_cast<int64_t>(path.frameBytes));
    send->Release();
    recv->Release();
}
BENCHMARK(BM_WirePath)->Unit(benchmark::kMicrosecond);

void BM_MemcpyXorBaseline(benchmark::State& state)
{
    std::vector<unsigned char> source(kTotalBytes, 0x5A), target(kTotalBytes);
    for (auto _ : state)
    {
        memcpy(target.data(), source.data(), target.size());
        unsigned char key = 0x3C;
        for (unsigned char& b : target)
        {
            b ^= key;
            benchmark::DoNotOptimize(b); // byte by byte, as a stream cipher goes
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotalBytes));
}
BENCHMARK(BM_MemcpyXorBaseline)->Unit(benchmark::kMicrosecond);
} // namespace

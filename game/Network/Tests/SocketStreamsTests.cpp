/*
 * Checks the two ring buffers between the connection and its socket. Output is written into a ring
 * and leaves it on Flush; input is pulled from the socket by Fill and taken out with Peek, Read or
 * Skip. One slot of a ring stays free, so equal head and tail mean empty. Both rings grow on
 * demand, and one that would have to pass its maximum drops its content, returns to its first
 * capacity and reports -1.
 */
#include "Runtime/Testing/HangGuard.h"
#include "game/Network/SocketStreams.h"
#include "game/Network/Tests/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

using namespace SPacket;
using InputStream = SocketInstance::SocketInputStream;
using OutputStream = SocketInstance::SocketOutputStream;

namespace
{
// A connected client socket and the accepted server end on 127.0.0.1.
struct Link
{
    LoopbackPeer peer;
    SocketInstance socket;
    // The peer is built before this body runs, and the system completes the connect before Accept
    // is called. EXPECT is used because a fatal ASSERT needs a function returning void and does
    // not compile in a constructor.
    Link()
    {
        EXPECT_EQ(socket.connect("127.0.0.1", peer.Port()), "");
        EXPECT_GE(peer.Accept(), 0);
    }
    // Waits until at least count bytes are readable on the client.
    void WaitAvailable(int count)
    {
        HangGuard::StepUntil([&] { return socket.available() >= count; },
                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
};

std::vector<uint8_t> Sequence(size_t count, uint8_t start = 0)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

} // namespace

TEST(SocketOutputStream, GrowthBeforeAWriteThatWouldFillTheRing)
{
    struct Case
    {
        uint32_t initial, max, write, capacityAfter;
        int flush;
    };
    // Growth is the larger of half the capacity and the shortage plus the free slot. With 8192
    // there is room for 8191: 20478 bytes lack 12287, plus one is 12288, which gives 20480. One
    // byte more gives 20481.
    const Case cases[] = {
        {8, 64, 6, 8, 0},                // fits: one byte stays free
        {8, 64, 7, 12, 0},               // grows by half the capacity, not by 1
        {8192, 20480, 20478, 20480, 0},  // exactly the maximum: flushes
        {8192, 20480, 20479, 20481, -1}, // past the maximum: the next flush fails
    };
    for (const Case& c : cases)
    {
        OutputStream out(nullptr, c.initial, c.max);
        const std::vector<uint8_t> bytes = Sequence(c.write);
        EXPECT_TRUE(out.Write(bytes.data(), c.write));
        EXPECT_EQ(out.Capacity(), c.capacityAfter) << c.write;
        EXPECT_EQ(out.Length(), c.write);
        if (c.flush < 0)
        {
            // Writing past the maximum still succeeds; it is the flush that reports it, and it
            // leaves an empty ring of the first capacity, here 8192.
            Link link;
            out.SetSocket(&link.socket);
            EXPECT_EQ(out.Flush(), -1);
            EXPECT_EQ(out.Capacity(), c.initial);
            EXPECT_EQ(out.Length(), 0u);
        }
    }
}

TEST(SocketOutputStream, FlushSendsEverythingInOrderAndEmptiesTheRing)
{
    Link link;
    OutputStream out(&link.socket, 16, 64);
    const std::vector<uint8_t> first = Sequence(10), second = Sequence(12, 100);
    out.Write(first.data(), 10);
    out.Write(second.data(), 12); // grows the ring
    ASSERT_EQ(out.Flush(), 22);
    EXPECT_EQ(out.HeadIndex(), 0u);
    EXPECT_EQ(out.TailIndex(), 0u);
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(link.peer.Receive(22), expected);
    // An empty ring has nothing to send, so its flush gives 0 even without a socket.
    EXPECT_EQ(OutputStream(nullptr, 8, 8).Flush(), 0);
}

TEST(SocketInputStream, PeekReadSkipNeverTakePartOfARequest)
{
    Link link;
    InputStream in(&link.socket, 8, 64);
    uint8_t got[8] = {};
    // Bring head near the end so the 4 bytes wrap.
    link.peer.Send(Sequence(6));
    link.WaitAvailable(6);
    ASSERT_EQ(in.Fill(), 6);
    ASSERT_TRUE(in.Skip(6));
    EXPECT_EQ(in.HeadIndex(), 6u);
    EXPECT_EQ(in.HeadIndex(), in.TailIndex()); // empty, not reset to 0

    // Head stands at 6 in a ring of 8, so these bytes land at 6, 7 and 0, and the fourth, sent
    // later, at 1.
    link.peer.Send({10, 11, 12});
    link.WaitAvailable(3);
    ASSERT_EQ(in.Fill(), 3);
    // Three bytes are there and four are asked for: each call refuses as a whole and Length stays
    // 3. A request for 0 bytes is refused as well.
    EXPECT_FALSE(in.Peek(got, 4));
    EXPECT_FALSE(in.Read(got, 4));
    EXPECT_FALSE(in.Skip(4));
    EXPECT_FALSE(in.Peek(got, 0));
    EXPECT_EQ(in.Length(), 3u);

    link.peer.Send({13});
    link.WaitAvailable(1);
    ASSERT_EQ(in.Fill(), 1);
    ASSERT_TRUE(in.Peek(got, 4));
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{10, 11, 12, 13}));
    ASSERT_TRUE(in.Read(got, 4));
    EXPECT_EQ(in.Length(), 0u);
}

TEST(SocketInputStream, GrowsForABurstAndResetsOnOverflow)
{
    Link link;
    InputStream in(&link.socket, 64, 256);
    const std::vector<uint8_t> burst = Sequence(150);
    link.peer.Send(burst);
    link.WaitAvailable(150);
    ASSERT_EQ(in.Fill(), 150);
    EXPECT_GT(in.Capacity(), 64u);
    std::vector<uint8_t> got(150);
    ASSERT_TRUE(in.Read(got.data(), 150));
    EXPECT_EQ(got, burst);

    InputStream small(&link.socket, 64, 256);
    // Of these, 63 fit the free room of the new ring and 192 are left over, hence the sum below.
    link.peer.Send(Sequence(255));
    link.WaitAvailable(255);
    // 64 + 192 + 1 exceeds the maximum: everything buffered is dropped.
    EXPECT_EQ(small.Fill(), -1);
    EXPECT_EQ(small.Capacity(), 64u);
    EXPECT_EQ(small.Length(), 0u);
}

TEST(SocketInputStream, FillWithoutSocketOrAfterPeerClose)
{
    InputStream none(nullptr, 8, 16);
    EXPECT_EQ(none.Fill(), 0);
    Link link;
    InputStream in(&link.socket, 8, 16);
    link.peer.CloseClient();
    HangGuard::StepUntil([&] { return link.socket.IsCanReceive(); },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    EXPECT_EQ(in.Fill(), 0);
}

TEST(SocketInputStream, FillWithNothingToReadIsNotAClose)
{
    Link link;
    InputStream in(&link.socket, 8, 16);
    EXPECT_EQ(link.socket.receive(Sequence(4).data(), 4, 0), Socket_API::SocketAPI::kWouldBlock);
    // Nothing to read must differ from 0, which stands for a closed peer; a caller that took one
    // for the other would drop a live connection.
    EXPECT_EQ(in.Fill(), InputStream::kNothingYet);
    link.peer.Send(Sequence(3));
    link.WaitAvailable(3);
    EXPECT_EQ(in.Fill(), 3);
    EXPECT_EQ(in.Fill(), InputStream::kNothingYet);
    link.peer.CloseClient();
    HangGuard::StepUntil([&] { return link.socket.IsCanReceive(); },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    EXPECT_EQ(in.Fill(), 0);
}

// Reads whole frames the way the connection's loop does: header peeked, body read when complete.
static std::vector<std::vector<uint8_t>> DrainFrames(InputStream& in)
{
    std::vector<std::vector<uint8_t>> frames;
    uint8_t header[4];
    while (in.Peek(header, 4))
    {
        // The first two header bytes hold the length, low byte first, and it counts the header
        // too: 24 and 0 mean 4 header bytes and 20 of body. Peek has left the header in the ring,
        // so stopping at an incomplete frame loses nothing and a later call starts at the same
        // header.
        const uint16_t length = static_cast<uint16_t>(header[0] | header[1] << 8);
        if (in.Length() < length)
            break;
        std::vector<uint8_t> frame(length);
        EXPECT_TRUE(in.Read(frame.data(), length));
        frames.push_back(frame);
    }
    return frames;
}

TEST(SocketInputStream, SplitAndBatchedFrames)
{
    Link link;
    InputStream in(&link.socket, 32, 4096);
    const std::vector<uint8_t> a = TestFrame(1001, 20), b = TestFrame(7, 3);
    // Split: the header and the first body bytes, then the rest.
    link.peer.Send(std::vector<uint8_t>(a.begin(), a.begin() + 6));
    link.WaitAvailable(6);
    in.Fill();
    EXPECT_TRUE(DrainFrames(in).empty());
    std::vector<uint8_t> rest(a.begin() + 6, a.end());
    rest.insert(rest.end(), b.begin(), b.end()); // batched with the next frame
    link.peer.Send(rest);
    link.WaitAvailable(static_cast<int>(rest.size()));
    in.Fill();
    const auto frames = DrainFrames(in);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], a);
    EXPECT_EQ(frames[1], b);

    // A burst of 20 frames arrives in one fill.
    std::vector<uint8_t> burst;
    for (int i = 0; i < 20; ++i)
    {
        const auto frame = TestFrame(static_cast<uint16_t>(1100 + i), 40);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    link.peer.Send(burst);
    link.WaitAvailable(static_cast<int>(burst.size()));
    // The burst is far larger than the first 32 bytes of capacity, so the ring has to grow within
    // this one call.
    EXPECT_EQ(in.Fill(), static_cast<int>(burst.size()));
    EXPECT_EQ(DrainFrames(in).size(), 20u);
}

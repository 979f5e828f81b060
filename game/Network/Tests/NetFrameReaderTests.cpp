#include "Runtime/Testing/HangGuard.h"
#include "game/Network/NetFrameReader.h"
#include "game/Network/Tests/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Network::NetFrameReader;
using InputStream = SPacket::SocketInstance::SocketInputStream;

namespace
{
// A position-dependent stream cipher: deciphering any byte twice, or skipping one, breaks
// every byte after it.
struct StreamCipher
{
    uint8_t state = 0x3c;
    void Apply(uint8_t* data, int length)
    {
        for (int i = 0; i < length; ++i)
        {
            data[i] ^= state;
            state = static_cast<uint8_t>(state * 5 + 1);
        }
    }
};

struct FrameLink
{
    LoopbackPeer peer;
    SPacket::SocketInstance socket;
    InputStream in{&socket, 64, 1 << 16};
    StreamCipher sendCipher, recvCipher;
    NetFrameReader reader;
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> received;

    FrameLink()
    {
        EXPECT_EQ(socket.connect("127.0.0.1", peer.Port()), "");
        EXPECT_GE(peer.Accept(), 0);
    }
    void SendEnciphered(std::vector<uint8_t> bytes)
    {
        sendCipher.Apply(bytes.data(), static_cast<int>(bytes.size()));
        const uint32_t expected = in.Length() + static_cast<uint32_t>(bytes.size());
        peer.Send(bytes);
        bool failed = false;
        HangGuard::StepUntil([&] { return failed || in.Length() >= expected; },
                             [&]
                             {
                                 if (!socket.IsCanReceive())
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 else if (in.Fill() < 0)
                                     failed = true;
                             });
        ASSERT_FALSE(failed) << "the stream's fill failed";
    }
    NetFrameReader::Result Read(bool canProcess = true)
    {
        return reader.ReadFrames(
            in, [this](uint8_t* data, int length) { recvCipher.Apply(data, length); },
            [this](int16_t id, uint8_t* body, int capacity, int length)
            {
                EXPECT_GE(capacity, length);
                received.emplace_back(id, std::vector<uint8_t>(body, body + length));
            },
            [canProcess] { return canProcess; });
    }
};
} // namespace

TEST(NetFrameReader, SplitFrameKeepsItsHeaderDecipheredOnce)
{
    // Id 0 is a frame like any other: its pending header must not read as "none pending".
    for (uint16_t splitId : {uint16_t{1005}, uint16_t{0}})
    {
        SCOPED_TRACE(splitId);
        FrameLink link;
        const std::vector<uint8_t> frame = TestFrame(splitId, 30);
        link.SendEnciphered(std::vector<uint8_t>(frame.begin(), frame.begin() + 10));
        EXPECT_EQ(link.Read(), NetFrameReader::Result::Drained);
        EXPECT_TRUE(link.received.empty());
        EXPECT_EQ(link.Read(), NetFrameReader::Result::Drained); // still pending: not deciphered again
        std::vector<uint8_t> rest(frame.begin() + 10, frame.end());
        const std::vector<uint8_t> next = TestFrame(7, 0); // batched, empty body
        rest.insert(rest.end(), next.begin(), next.end());
        link.SendEnciphered(rest);
        EXPECT_EQ(link.Read(), NetFrameReader::Result::Drained);
        ASSERT_EQ(link.received.size(), 2u);
        EXPECT_EQ(link.received[0].first, static_cast<int16_t>(splitId));
        EXPECT_EQ(link.received[0].second, std::vector<uint8_t>(frame.begin() + 4, frame.end()));
        EXPECT_EQ(link.received[1].first, 7);
        EXPECT_TRUE(link.received[1].second.empty());
    }
}

TEST(NetFrameReader, TwentyFrameBurstWithinTheBudgets)
{
    FrameLink link;
    std::vector<uint8_t> burst;
    for (int i = 0; i < 20; ++i)
    {
        const auto frame = TestFrame(static_cast<uint16_t>(1100 + i), 2000); // grows the body buffer
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    link.SendEnciphered(burst);
    EXPECT_EQ(link.Read(), NetFrameReader::Result::BudgetSpent);
    EXPECT_EQ(link.received.size(), 12u);
    EXPECT_EQ(link.reader.Budget(), 16);
    EXPECT_EQ(link.Read(), NetFrameReader::Result::Drained);
    ASSERT_EQ(link.received.size(), 20u);
    EXPECT_EQ(link.reader.Budget(), 12);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(link.received[i].first, 1100 + i);
        const auto frame = TestFrame(static_cast<uint16_t>(1100 + i), 2000);
        EXPECT_EQ(link.received[i].second, std::vector<uint8_t>(frame.begin() + 4, frame.end()));
    }
}

TEST(NetFrameReader, PausedDispatchResetsTheBudget)
{
    FrameLink link;
    std::vector<uint8_t> burst;
    for (int i = 0; i < 14; ++i)
    {
        const auto frame = TestFrame(9, 1);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    link.SendEnciphered(burst);
    EXPECT_EQ(link.Read(), NetFrameReader::Result::BudgetSpent);
    EXPECT_EQ(link.Read(false), NetFrameReader::Result::Drained);
    EXPECT_EQ(link.reader.Budget(), 12);
    EXPECT_EQ(link.received.size(), 12u);
}

TEST(NetFrameReader, HeaderThatCannotDescribeAFrameIsALostConnection)
{
    for (int lengthField : {0, 3, 0x8000, 0xFFFF})
    {
        FrameLink link;
        link.SendEnciphered(TestFrame(1001, 8, lengthField));
        EXPECT_EQ(link.Read(), NetFrameReader::Result::LostConnection) << lengthField;
        EXPECT_TRUE(link.received.empty());
    }
}

TEST(NetFrameReader, HandlerFailureIsLoggedAndTheLoopGoesOn)
{
    FrameLink link;
    auto two = TestFrame(1, 2);
    const auto second = TestFrame(2, 2);
    two.insert(two.end(), second.begin(), second.end());
    link.SendEnciphered(two);
    std::vector<int16_t> ids;
    link.reader.ReadFrames(
        link.in, [&](uint8_t* data, int length) { link.recvCipher.Apply(data, length); },
        [&](int16_t id, uint8_t*, int, int)
        {
            ids.push_back(id);
            if (id == 1)
                throw std::runtime_error("handler failed");
        },
        nullptr);
    EXPECT_EQ(ids, (std::vector<int16_t>{1, 2}));
}

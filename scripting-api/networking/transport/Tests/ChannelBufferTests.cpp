// The channel buffers over the fake transport and a hand-driven real-time clock: coalescing and
// its delay, the size limit, the reliable backlog and its overflow, options, unreliable loss
// and disposal.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/transport/ChannelBuffer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ChannelBufferTests
{
namespace
{
using OrvaneEngine::Networking::ChannelBuffer;
using OrvaneEngine::Networking::ChannelOption;
using OrvaneEngine::Networking::ConnectionConfig;
using OrvaneEngine::Networking::HostTopology;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::Testing::FakeTransportScope;
using OrvaneEngine::Networking::Testing::ManualRealTime;

// Sends raw frames through one connection with a reliable and an unreliable channel, and checks
// how they are packed into packets and what becomes of a packet the fake transport refuses. The
// fixture builds the connection over the fake and puts the clock at zero; a test then sets the
// fake's answer codes, sends frames, and advances the clock and flushes so that waiting packets
// can go. Results are read from the fake's record of accepted packets, the channel's own state and
// the captured log.
constexpr int kReliable = 0;
constexpr int kUnreliable = 1;

class ChannelBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetNetworkingForTests();
        ConnectionConfig config;
        // Channel ids follow the order of these calls: the reliable channel gets 0 and the
        // unreliable one 1, which kReliable and kUnreliable rely on.
        config.AddChannel(Zarnet::kQosReliable);
        config.AddChannel(Zarnet::kQosUnreliable);
        connection = std::make_shared<NetworkConnection>();
        connection->Initialize("127.0.0.1", 1, 1, HostTopology(&config, 8));
        clock.Set(0.0);
    }
    void TearDown() override
    {
        // The connection goes while the fake is still installed, before the networking state is
        // reset.
        connection.reset();
        ResetNetworkingForTests();
    }
    ChannelBuffer& Channel(int id) { return *connection->GetChannel(id); }
    // Sends `size` equal bytes with no message header, so a packet's size is the plain sum of its
    // frames. The buffer lives only for the call, and size must not be negative because it is cast
    // to size_t.
    bool SendFrame(int channel, int size, uint8_t fill = 7)
    {
        const std::vector<uint8_t> bytes(static_cast<size_t>(size), fill);
        return Channel(channel).SendBytes(bytes.data(), size);
    }
    // Sizes of the packets the transport took, in order.
    std::vector<size_t> SentSizes() const
    {
        std::vector<size_t> sizes;
        for (const auto& s : fake->sent)
            sizes.push_back(s.bytes.size());
        return sizes;
    }

    FakeTransportScope fake;
    ManualRealTime clock;
    CapturedLog log;
    std::shared_ptr<NetworkConnection> connection;
};

TEST_F(ChannelBufferTest, FramesWaitForTheDelayOrGoAtOnceWithoutOne)
{
    struct Case
    {
        float maxDelay;
        std::vector<size_t> beforeDelay;
        std::vector<size_t> afterDelay;
    };
    // With the default delay, three 10-byte frames share one packet: nothing has gone at 5 ms, and
    // 30 bytes have at 11 ms. With no delay each frame leaves as a packet of its own, and the
    // later flush adds nothing.
    const Case cases[] = {
        {ChannelBuffer::kDefaultMaxDelay, {}, {30}},
        {0.0f, {10, 10, 10}, {10, 10, 10}},
    };
    for (const Case& c : cases)
    {
        // The framework has already run SetUp once; running it again gives each case a new
        // connection and a clock at zero. The fake outlives the cases, so its record is cleared
        // separately.
        SetUp();
        fake->sent.clear();
        connection->SetMaxDelay(c.maxDelay);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(SendFrame(kReliable, 10));
        clock.Advance(0.005);
        connection->FlushChannels();
        EXPECT_EQ(SentSizes(), c.beforeDelay) << c.maxDelay;
        clock.Advance(0.006);
        connection->FlushChannels();
        EXPECT_EQ(SentSizes(), c.afterDelay) << c.maxDelay;
        TearDown();
    }
}

TEST_F(ChannelBufferTest, AFrameOfExactlyThePacketSizeFitsAndOneMoreByteIsRefused)
{
    const int max = Channel(kReliable).get_maxPacketSize();
    EXPECT_EQ(max, 1500 - 100);
    EXPECT_TRUE(SendFrame(kReliable, max));
    // This channel has taken no frame yet, so the refusal comes from the frame's size and not from
    // a partly filled packet.
    EXPECT_FALSE(SendFrame(kUnreliable, max + 1));
    EXPECT_TRUE(log.Contains("frame of 1401 bytes; a packet holds at most 1400")) << log.Text();
    EXPECT_FALSE(SendFrame(kReliable, 0));
    EXPECT_TRUE(log.Contains("send of no bytes"));
}

TEST_F(ChannelBufferTest, AFullTransportHoldsSixteenPacketsThenRefusesUntilTheQueueDrainsBelowHalf)
{
    fake->sendError = 4;
    // Two 600-byte frames fill a packet; every third frame pushes a packet into the queue.
    int accepted = 0;
    while (SendFrame(kReliable, 600))
        ASSERT_LT(++accepted, 100);
    // Frames 3, 5, 7 and so on each find 1200 bytes in the packet and push it into the queue.
    // Frame 33 queues the 16th packet, frame 34 fits beside it, and frame 35 would need a 17th
    // place: 16 * 2 + 2 = 34.
    EXPECT_EQ(accepted, 34);
    EXPECT_EQ(Channel(kReliable).PendingCount(), 16u);
    EXPECT_TRUE(Channel(kReliable).IsBroken());
    EXPECT_EQ(log.Count("Channel is full: 16 packets wait"), 1u) << log.Text();
    // Later refusals are silent; a frame that still fits the current packet is taken.
    EXPECT_FALSE(SendFrame(kReliable, 600));
    // The current packet holds 1200 bytes, so one more makes 1201 and needs no place in the queue.
    EXPECT_TRUE(SendFrame(kReliable, 1));
    EXPECT_EQ(log.Count("Channel is full"), 1u);
    EXPECT_EQ(log.Count("Channel sends again"), 0u);

    // Nine packets go through, then the transport is full again: 7 wait, fewer than half of 16.
    fake->sendErrors.assign(9, 0);
    clock.Advance(1.0);
    connection->FlushChannels();
    EXPECT_EQ(Channel(kReliable).PendingCount(), 7u);
    EXPECT_FALSE(Channel(kReliable).IsBroken());
    EXPECT_EQ(log.Count("Channel sends again"), 1u);
    EXPECT_EQ(fake->sent.size(), 9u);
}

TEST_F(ChannelBufferTest, SetOptionTakesPendingLimitsBelow512OnReliableChannelsOnly)
{
    struct Case
    {
        int channel;
        int option;
        int value;
        bool result;
        const char* line; // nullptr: nothing logged
    };
    // The order matters: 0 is the last value accepted, so the check after the loop also shows that
    // the refused 512 and -1 left the stored limit alone.
    const Case cases[] = {
        {kReliable, 1, 511, true, nullptr},
        {kReliable, 1, 0, true, nullptr},
        {kReliable, 1, 512, false, "pending-packet limit must be from 0 to below 512"},
        {kReliable, 1, -1, false, "pending-packet limit must be from 0 to below 512"},
        {kReliable, 2, 5, false, nullptr},
        {kUnreliable, 1, 5, false, "Channel 1 is unreliable"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_EQ(connection->SetChannelOption(c.channel, static_cast<ChannelOption>(c.option), c.value), c.result)
            << c.channel << " " << c.option << " " << c.value;
        if (c.line != nullptr)
            EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        else
            EXPECT_EQ(log.Entries(), 0u) << log.Text();
    }
    EXPECT_EQ(Channel(kReliable).get_maxPendingPacketCount(), 0);
    // The fixture adds channels 0 and 1, so id 2 names none.
    EXPECT_FALSE(connection->SetChannelOption(2, ChannelOption::MaxPendingPackets, 5));
}

TEST_F(ChannelBufferTest, AnUnreliableRefusalLosesThePacketAndTheFrame)
{
    // Two 700-byte frames fill the packet to exactly 1400, so the third has to push it out and
    // meets the refusal.
    ASSERT_TRUE(SendFrame(kUnreliable, 700, 1));
    ASSERT_TRUE(SendFrame(kUnreliable, 700, 2));
    fake->sendError = 5;
    EXPECT_FALSE(SendFrame(kUnreliable, 700, 3));
    EXPECT_TRUE(Channel(kUnreliable).CurrentPacket().IsEmpty());
    EXPECT_TRUE(log.Contains("Unreliable channel 1: the transport refused the packet")) << log.Text();
    // The transport accepts again and the delay is long past, so a packet or frame kept back would
    // go out at this flush.
    fake->sendError = 0;
    clock.Advance(1.0);
    connection->FlushChannels();
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(ChannelBufferTest, DisposeReturnsPendingPacketsToThePoolOnce)
{
    fake->sendError = 4;
    // Frames 3, 5 and 7 each push a full packet into the queue, which leaves three waiting and
    // frame 7 alone in the current packet.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(SendFrame(kReliable, 700));
    ASSERT_EQ(Channel(kReliable).PendingCount(), 3u);
    // Counted after the queue has filled, so that the difference below comes from Dispose alone.
    const size_t before = ChannelBuffer::FreePacketCountForTests();
    Channel(kReliable).Dispose();
    Channel(kReliable).Dispose();
    // Three, not six: the second Dispose finds nothing left to return. A packet returned twice
    // could be handed out to two users.
    EXPECT_EQ(ChannelBuffer::FreePacketCountForTests(), before + 3);
    EXPECT_EQ(Channel(kReliable).PendingCount(), 0u);
}

TEST_F(ChannelBufferTest, APacketEmptiedByAnotherErrorIsNeverSentAsZeroBytes)
{
    ASSERT_TRUE(SendFrame(kReliable, 700));
    ASSERT_TRUE(SendFrame(kReliable, 700));
    // The full packet's send takes this one code; later sends fall back to sendError, which is 0.
    // Unlike code 4, code 5 does not put the packet in the queue.
    fake->sendErrors = {5};
    // The full packet fails with 5 and is given up; the new frame starts a packet of its own.
    EXPECT_TRUE(SendFrame(kReliable, 700));
    EXPECT_TRUE(log.Contains("Transport error 5 on channel 0")) << log.Text();
    EXPECT_EQ(Channel(kReliable).PendingCount(), 0u);
    // One check is enough to send the waiting 700 bytes; the others run on an empty packet, which
    // must not reach the transport.
    for (int i = 0; i < 3; ++i)
    {
        clock.Advance(0.02);
        connection->FlushChannels();
    }
    EXPECT_EQ(fake->CountCalls("Send 1 1 0 0"), 0u);
    EXPECT_EQ(SentSizes(), std::vector<size_t>{700});
}

TEST_F(ChannelBufferTest, ABacklogDrainsAtTimedChecksWithNoFurtherSends)
{
    fake->sendError = 4;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(SendFrame(kReliable, 700));
    ASSERT_EQ(Channel(kReliable).PendingCount(), 3u);
    fake->sendError = 0;
    // Each check sends the backlog first and the current packet at the one after.
    for (int i = 0; i < 2; ++i)
    {
        clock.Advance(0.02);
        connection->FlushChannels();
    }
    EXPECT_EQ(Channel(kReliable).PendingCount(), 0u);
    EXPECT_TRUE(Channel(kReliable).CurrentPacket().IsEmpty());
    // The oldest go first: three packets of two frames each, then the seventh frame's 700 bytes.
    EXPECT_EQ(SentSizes(), (std::vector<size_t>{1400, 1400, 1400, 700}));
}
} // namespace
} // namespace ChannelBufferTests

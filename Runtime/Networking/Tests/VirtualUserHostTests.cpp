#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/VirtualUserHost.h"
#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <unistd.h>

namespace VirtualUserHostTests
{
namespace
{
using namespace Zarnet;

// The script defaults: queues and pools of 128, fragments of 500 bytes.
ZarnetHostTopology UserSideTopology(std::initializer_list<QosType> channels, uint16_t connections = 2)
{
    ZarnetHostTopology t;
    t.MaxDefaultConnections = connections;
    t.ReceivedMessagePoolSize = 128;
    t.SentMessagePoolSize = 128;
    t.DefaultConfig.MaxSentMessageQueueSize = 128;
    for (QosType q : channels)
        t.DefaultConfig.AddChannel(q);
    return t;
}

void Step(VirtualUserHost& host)
{
    uint16_t budget = 1024;
    host.GetHost()->UpdateReceive(budget);
    host.GetHost()->UpdateSend();
}

struct Popped
{
    int kind = kEventNothing;
    uint16_t connection = 0;
    uint8_t channel = 0;
    uint8_t error = 0;
    std::vector<uint8_t> bytes;
};

Popped Pop(VirtualUserHost& host, uint16_t size = 4000)
{
    Popped p;
    std::vector<uint8_t> buffer(size);
    uint16_t received = 0;
    p.kind = host.PopData(p.connection, p.channel, buffer.data(), size, received, p.error);
    if (p.kind == kEventData && p.error == 0)
        p.bytes.assign(buffer.begin(), buffer.begin() + received);
    else if (p.kind == kEventData)
        p.bytes.resize(received);
    return p;
}

// Two user sides on loopback, connected, stepped by hand.
struct Pair
{
    CommunicationBuses buses{2000, 1024, 1024};
    VirtualUserHost a;
    VirtualUserHost b;
    uint16_t aId = 0, bId = 0;

    explicit Pair(const ZarnetHostTopology& t) : a(t, buses), b(t, buses)
    {
        EXPECT_TRUE(a.Init("127.0.0.1", 0));
        EXPECT_TRUE(b.Init("127.0.0.1", 0));
        uint8_t error = 0;
        aId = a.Connect("127.0.0.1", b.GetHost()->GetPort(), 0, error);
        for (int i = 0; i < 100 && bId == 0; ++i)
        {
            Run(1);
            Popped p = Pop(b);
            if (p.kind == kEventConnect)
                bId = p.connection;
        }
        EXPECT_NE(bId, 0);
        EXPECT_EQ(Pop(a).kind, kEventConnect);
    }
    void Run(int ms)
    {
        for (int i = 0; i < ms; ++i)
        {
            TransportTestClock::s_NowMs += 1;
            Step(a);
            Step(b);
        }
    }
    std::vector<Popped> Drain(VirtualUserHost& host)
    {
        std::vector<Popped> all;
        for (Popped p = Pop(host, 65535); p.kind != kEventNothing; p = Pop(host, 65535))
        {
            all.push_back(p);
            if (p.error != 0)
                break; // held for a larger buffer: would come again
        }
        return all;
    }
};
} // namespace


TEST(ZarnetUserSide, MessageSizeLimitsAndASmallBuffer)
{
    TransportTestClock::Scope clock;
    ZarnetHostTopology t = UserSideTopology({kQosReliable, kQosReliableFragmented});
    t.DefaultConfig.PacketSize = 1200;
    Pair pair(t);
    CapturedLog log;
    uint8_t error = 0;
    const std::vector<uint8_t> largest(1200 - 28, 'L');
    EXPECT_TRUE(pair.a.Send(pair.aId, 0, largest.data(), static_cast<uint16_t>(largest.size()), error));
    EXPECT_EQ(error, 0);
    const std::vector<uint8_t> tooLong(1200 - 27, 'X');
    EXPECT_FALSE(pair.a.Send(pair.aId, 0, tooLong.data(), static_cast<uint16_t>(tooLong.size()), error));
    EXPECT_EQ(error, kErrorMessageToLong);
    EXPECT_TRUE(
        log.Contains("does not support fragmented messages; MTU: {1200}, message length: {1173}, max length {1172} "));
    error = 0;
    EXPECT_FALSE(pair.a.Send(pair.aId, 9, largest.data(), 1, error));
    EXPECT_EQ(error, kErrorWrongChannel);
    error = 0;
    EXPECT_FALSE(pair.a.Send(0, 0, largest.data(), 1, error));
    EXPECT_EQ(error, kErrorWrongConnection);
    error = 0;

    pair.Run(30);
    Popped small = Pop(pair.b, 1171);
    EXPECT_EQ(small.kind, kEventData);
    EXPECT_EQ(small.error, kErrorMessageToLong);
    EXPECT_EQ(small.bytes.size(), 1172u) << "the size is reported";
    Popped whole = Pop(pair.b, 1172);
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.bytes, largest) << "the same message again";
    EXPECT_EQ(Pop(pair.b).kind, kEventNothing);
}

TEST(ZarnetUserSide, FragmentsUpToTheirLimitAndJoinedWhole)
{
    TransportTestClock::Scope clock;
    Pair pair(UserSideTopology({kQosReliableFragmented, kQosUnreliableFragmented}));
    uint8_t error = 0;
    std::vector<uint8_t> message(128 * 500);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 7 + i / 251);
    std::vector<uint8_t> oneMore(128 * 500 + 1, 1);
    EXPECT_FALSE(pair.a.Send(pair.aId, 0, oneMore.data(), static_cast<uint16_t>(oneMore.size()), error));
    EXPECT_EQ(error, kErrorNoResources);
    error = 0;
    EXPECT_TRUE(pair.a.Send(pair.aId, 0, message.data(), static_cast<uint16_t>(message.size()), error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(pair.a.Send(pair.aId, 0, message.data(), 501, error)) << "the queue is full of fragments";
    EXPECT_EQ(error, kErrorNoResources);
    pair.Run(3000);
    std::vector<Popped> got = pair.Drain(pair.b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].channel, 0);
    EXPECT_TRUE(got[0].bytes == message);
}

TEST(ZarnetUserSide, ConnectedAndClosedBeforeAPopGivesOneDisconnect)
{
    TransportTestClock::Scope clock;
    CommunicationBuses buses(2000, 1024, 1024);
    VirtualUserHost a(UserSideTopology({kQosReliable}), buses);
    VirtualUserHost b(UserSideTopology({kQosReliable}), buses);
    ASSERT_TRUE(a.Init("127.0.0.1", 0));
    ASSERT_TRUE(b.Init("127.0.0.1", 0));
    uint8_t error = 0;
    const uint16_t id = a.Connect("127.0.0.1", b.GetHost()->GetPort(), 0, error);
    ASSERT_NE(id, 0);
    for (int i = 0; i < 20; ++i)
    {
        TransportTestClock::s_NowMs += 1;
        Step(a);
        Step(b);
    }
    ASSERT_EQ(a.GetSlotStateForTests(id), kSlotConnectedPending);
    // b goes away without a word: a times out before anyone popped its connect event.
    b.GetHost()->CloseSocket();
    for (int i = 0; i < 2500; ++i)
    {
        TransportTestClock::s_NowMs += 1;
        Step(a);
    }
    Popped first = Pop(a);
    EXPECT_EQ(first.kind, kEventDisconnect);
    EXPECT_EQ(first.error, kErrorTimeout);
    EXPECT_EQ(Pop(a).kind, kEventNothing) << "the stale connect notification is discarded";
    EXPECT_EQ(a.GetSlotStateForTests(id), kSlotFree);
}

TEST(ZarnetUserSide, EveryKindDeliversOnAClearLine)
{
    TransportTestClock::Scope clock;
    Pair pair(UserSideTopology({kQosUnreliable, kQosUnreliableFragmented, kQosUnreliableSequenced, kQosReliable,
                                kQosReliableFragmented, kQosReliableSequenced, kQosStateUpdate, kQosReliableStateUpdate,
                                kQosAllCostDelivery}));
    uint8_t error = 0;
    for (uint8_t channel = 0; channel < 9; ++channel)
        for (uint8_t i = 0; i < 5; ++i)
        {
            const std::vector<uint8_t> m(channel == 1 || channel == 4 ? 1200 : 20,
                                         static_cast<uint8_t>(channel * 10 + i));
            ASSERT_TRUE(pair.a.Send(pair.aId, channel, m.data(), static_cast<uint16_t>(m.size()), error))
                << int(channel);
        }
    pair.Run(200);
    std::vector<int> counts(9);
    std::vector<int> last(9, -1);
    for (const Popped& p : pair.Drain(pair.b))
    {
        ASSERT_EQ(p.kind, kEventData);
        ++counts[p.channel];
        const int value = p.bytes[0] - p.channel * 10;
        EXPECT_GT(value, last[p.channel]) << "in order on channel " << int(p.channel);
        last[p.channel] = value;
    }
    for (int channel : {0, 1, 2, 3, 4, 5, 8})
    {
        EXPECT_EQ(counts[channel], 5) << channel;
    }
    for (int channel : {6, 7})
    {
        EXPECT_GE(counts[channel], 1) << channel;
        EXPECT_EQ(last[channel], 4) << "the newest state arrives";
    }
    pair.Run(100);
    EXPECT_TRUE(pair.Drain(pair.b).empty());
}
} // namespace VirtualUserHostTests

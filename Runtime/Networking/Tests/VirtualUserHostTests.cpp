/*
 * Runs VirtualUserHost objects against each other over loopback inside one process, on a clock
 * that moves only when a test moves it. Each test first opens a TransportTestClock::Scope, then
 * builds hosts from a topology and connects them. From there it repeats one cycle: queue messages,
 * advance the clock a millisecond at a time while every live host receives and sends, then pop
 * events and compare them with what was queued. Nothing arrives without stepping, so a test can
 * fill queues or check refusals at a frozen moment before letting the line run.
 */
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
    // With fragments of 500 bytes this queue length also bounds one fragmented message: 128 * 500
    // = 64000 bytes.
    t.DefaultConfig.MaxSentMessageQueueSize = 128;
    // Channel numbers follow the order of the list, and the tests address channels by that
    // position.
    for (QosType q : channels)
        t.DefaultConfig.AddChannel(q);
    return t;
}

// One turn of a host at the current clock reading. It doesn't advance the clock, so the caller
// must do that first or time-outs and resends never come due.
void Step(VirtualUserHost& host)
{
    uint16_t budget = 1024;
    host.GetHost()->UpdateReceive(budget);
    host.GetHost()->UpdateSend();
}

// One event as PopData returned it. When data comes with an error, bytes has the reported length
// but only zeros in it, so only its size means anything then.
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
    // The content is copied only on success. With a buffer that is too small, received can exceed
    // it (1172 reported for a buffer of 1171), and copying that many bytes would read past its
    // end; the other branch keeps just the length.
    if (p.kind == kEventData && p.error == 0)
        p.bytes.assign(buffer.begin(), buffer.begin() + received);
    else if (p.kind == kEventData)
        p.bytes.resize(received);
    return p;
}

// Two user sides on loopback, connected, stepped by hand.
struct Pair
{
    // Declared before a and b because members are built in declaration order and both hosts take
    // the buses in their constructors; they are also destroyed after the hosts for the same
    // reason.
    CommunicationBuses buses{2000, 1024, 1024};
    VirtualUserHost a;
    VirtualUserHost b;
    uint16_t aId = 0, bId = 0;

    // Returns with both ends connected and both connect events popped, so a test's first pop sees
    // its own traffic. Port 0 lets the system choose, hence b must be initialised before its port
    // can be read for Connect.
    explicit Pair(const ZarnetHostTopology& t) : a(t, buses), b(t, buses)
    {
        EXPECT_TRUE(a.Init("127.0.0.1", 0));
        EXPECT_TRUE(b.Init("127.0.0.1", 0));
        uint8_t error = 0;
        aId = a.Connect("127.0.0.1", b.GetHost()->GetPort(), 0, error);
        // Gives the handshake up to 100 ms of test time. Only b is popped here, so a's connect
        // event stays queued for the check after the loop.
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
            // The clock moves before either host steps, so both work at the same reading. As a
            // goes first, b can pick up its datagram in the same millisecond, while b's answer
            // waits for the next one.
            TransportTestClock::s_NowMs += 1;
            Step(a);
            Step(b);
        }
    }
    std::vector<Popped> Drain(VirtualUserHost& host)
    {
        std::vector<Popped> all;
        // 65535 is the largest length the size argument can hold. Any event with an error ends the
        // loop, a timed-out disconnect included, and later events then stay queued.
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
    // Must come before the hosts: connecting them already runs on this clock, and being destroyed
    // last it keeps the clock source set until they are gone.
    TransportTestClock::Scope clock;
    ZarnetHostTopology t = UserSideTopology({kQosReliable, kQosReliableFragmented});
    t.DefaultConfig.PacketSize = 1200;
    Pair pair(t);
    CapturedLog log;
    uint8_t error = 0;
    // 1172 bytes is the longest message the plain channel takes with a packet size of 1200; one
    // byte more is refused, with both numbers in the log.
    const std::vector<uint8_t> largest(1200 - 28, 'L');
    EXPECT_TRUE(pair.a.Send(pair.aId, 0, largest.data(), static_cast<uint16_t>(largest.size()), error));
    EXPECT_EQ(error, 0);
    const std::vector<uint8_t> tooLong(1200 - 27, 'X');
    EXPECT_FALSE(pair.a.Send(pair.aId, 0, tooLong.data(), static_cast<uint16_t>(tooLong.size()), error));
    EXPECT_EQ(error, kErrorMessageToLong);
    EXPECT_TRUE(
        log.Contains("does not support fragmented messages; MTU: {1200}, message length: {1173}, max length {1172} "));
    // Cleared so that the code checked next comes from the next call and not from the previous
    // refusal.
    error = 0;
    // Only channels 0 and 1 exist. The length of 1 leaves the channel number as the sole reason to
    // refuse.
    EXPECT_FALSE(pair.a.Send(pair.aId, 9, largest.data(), 1, error));
    EXPECT_EQ(error, kErrorWrongChannel);
    error = 0;
    EXPECT_FALSE(pair.a.Send(0, 0, largest.data(), 1, error));
    EXPECT_EQ(error, kErrorWrongConnection);
    error = 0;

    pair.Run(30);
    // One byte short. The failed pop must leave the message in place, since the next pop with
    // exactly 1172 gets it whole and the one after that finds nothing.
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
    // The i / 251 term keeps the pattern from simply repeating every 256 bytes, so misplaced
    // fragments show: byte 0 is 0, while byte 500, the start of the second fragment, is 3501 cut
    // to 173.
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 7 + i / 251);
    // 64001 bytes need 129 fragments for a queue of 128. The refusal must leave no fragments
    // behind, or the full 128-fragment message sent next would not fit.
    std::vector<uint8_t> oneMore(128 * 500 + 1, 1);
    EXPECT_FALSE(pair.a.Send(pair.aId, 0, oneMore.data(), static_cast<uint16_t>(oneMore.size()), error));
    EXPECT_EQ(error, kErrorNoResources);
    error = 0;
    EXPECT_TRUE(pair.a.Send(pair.aId, 0, message.data(), static_cast<uint16_t>(message.size()), error));
    EXPECT_EQ(error, 0);
    // No step has run since the last send, so all 128 places are still taken and the two fragments
    // of 501 bytes find no room.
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
    // Steps through the handshake without popping, which leaves a's connect event waiting and its
    // slot in the pending state.
    for (int i = 0; i < 20; ++i)
    {
        TransportTestClock::s_NowMs += 1;
        Step(a);
        Step(b);
    }
    ASSERT_EQ(a.GetSlotStateForTests(id), kSlotConnectedPending);
    // b goes away without a word: a times out before anyone popped its connect event.
    b.GetHost()->CloseSocket();
    // Only a is stepped, long enough for its time-out to pass within 2500 ms.
    for (int i = 0; i < 2500; ++i)
    {
        TransportTestClock::s_NowMs += 1;
        Step(a);
    }
    Popped first = Pop(a);
    EXPECT_EQ(first.kind, kEventDisconnect);
    EXPECT_EQ(first.error, kErrorTimeout);
    EXPECT_EQ(Pop(a).kind, kEventNothing) << "the stale connect notification is discarded";
    // The slot is free again once the disconnect has been popped and the stale notification
    // skipped.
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
            // Channels 1 and 4 are the fragmented kinds: 1200 bytes travel as 500 + 500 + 200.
            // Each byte holds channel * 10 + i, so 43 is message 3 on channel 4; the highest
            // value, 84, fits a byte.
            const std::vector<uint8_t> m(channel == 1 || channel == 4 ? 1200 : 20,
                                         static_cast<uint8_t>(channel * 10 + i));
            ASSERT_TRUE(pair.a.Send(pair.aId, channel, m.data(), static_cast<uint16_t>(m.size()), error))
                << int(channel);
        }
    pair.Run(200);
    std::vector<int> counts(9);
    // Starts at -1 so that message 0 counts as newer. The strict comparison below catches a
    // duplicate as well as a wrong order.
    std::vector<int> last(9, -1);
    for (const Popped& p : pair.Drain(pair.b))
    {
        ASSERT_EQ(p.kind, kEventData);
        ++counts[p.channel];
        const int value = p.bytes[0] - p.channel * 10;
        EXPECT_GT(value, last[p.channel]) << "in order on channel " << int(p.channel);
        last[p.channel] = value;
    }
    // The unreliable kinds owe all five as well, since nothing on this line is set up to drop
    // datagrams.
    for (int channel : {0, 1, 2, 3, 4, 5, 8})
    {
        EXPECT_EQ(counts[channel], 5) << channel;
    }
    // State channels may skip older states that a newer one replaces, so only the last of the
    // five, value 4, is required.
    for (int channel : {6, 7})
    {
        EXPECT_GE(counts[channel], 1) << channel;
        EXPECT_EQ(last[channel], 4) << "the newest state arrives";
    }
    // More time for any late resend, which must not surface as a second delivery.
    pair.Run(100);
    EXPECT_TRUE(pair.Drain(pair.b).empty());
}

// A host with two clients: one multicast reaches both, whole and once, on a plain and a
// fragmenting channel; while it is prepared the host's other calls are refused.
TEST(ZarnetUserSide, MulticastReachesEveryChosenConnectionOnce)
{
    TransportTestClock::Scope clock;
    CommunicationBuses buses(2000, 1024, 1024);
    const ZarnetHostTopology t = UserSideTopology({kQosReliable, kQosReliableFragmented}, 3);
    VirtualUserHost server(t, buses), first(t, buses), second(t, buses);
    ASSERT_TRUE(server.Init("127.0.0.1", 0));
    ASSERT_TRUE(first.Init("127.0.0.1", 0));
    ASSERT_TRUE(second.Init("127.0.0.1", 0));
    uint8_t error = 0;
    ASSERT_NE(first.Connect("127.0.0.1", server.GetHost()->GetPort(), 0, error), 0);
    ASSERT_NE(second.Connect("127.0.0.1", server.GetHost()->GetPort(), 0, error), 0);
    auto run = [&](int ms)
    {
        for (int i = 0; i < ms; ++i)
        {
            TransportTestClock::s_NowMs += 1;
            Step(server);
            Step(first);
            Step(second);
        }
    };
    std::vector<uint16_t> clients;
    // The ids are collected in order of arrival, so clients[0] need not belong to first.
    for (int i = 0; i < 200 && clients.size() < 2; ++i)
    {
        run(1);
        for (Popped p = Pop(server); p.kind != kEventNothing; p = Pop(server))
            if (p.kind == kEventConnect)
                clients.push_back(p.connection);
    }
    ASSERT_EQ(clients.size(), 2u);
    // Takes each client's connect event away; left queued, it would be counted among the messages
    // received below, where exactly one is expected.
    Pop(first);
    Pop(second);

    CapturedLog log;
    const std::vector<uint8_t> hello = {'h', 'e', 'l', 'l', 'o'};
    // 32 pieces of 500 bytes, the most a multicast accepts; one byte more is refused further down.
    std::vector<uint8_t> large(32 * 500);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 13 + i / 509);
    for (const std::vector<uint8_t>* message : {&hello, static_cast<const std::vector<uint8_t>*>(&large)})
    {
        const uint8_t channel = message == &hello ? 0 : 1;
        ASSERT_TRUE(server.StartSendMulticast(channel, message->data(), static_cast<uint16_t>(message->size()), error));
        struct Refusal
        {
            const char* what;
            bool result;
            uint8_t error;
        };
        // Braced initialisers are evaluated left to right, so each entry copies error right after
        // its own call and before the next call can overwrite it.
        const Refusal refusals[] = {
            {"a second start", server.StartSendMulticast(channel, hello.data(), 5, error), error},
            {"a send meanwhile", server.Send(clients[0], 0, hello.data(), 5, error), error},
            {"connection 0", server.SendMulticast(0, error), error},
            {"past the slots", server.SendMulticast(static_cast<uint16_t>(server.GetSlotCount()), error), error},
        };
        const uint8_t expected[] = {kErrorWrongOperation, kErrorWrongOperation, kErrorWrongConnection,
                                    kErrorWrongConnection};
        for (size_t i = 0; i < std::size(refusals); ++i)
        {
            EXPECT_FALSE(refusals[i].result) << refusals[i].what;
            EXPECT_EQ(refusals[i].error, expected[i]) << refusals[i].what;
        }
        error = 0;
        // Popping is still allowed while a multicast is prepared, unlike Send.
        EXPECT_EQ(Pop(server).kind, kEventNothing);
        EXPECT_EQ(error, 0) << "Pop's own error byte is separate";
        // The refused calls above must not have cancelled the prepared message. It is started
        // once, addressed to each client in turn, then finished.
        for (uint16_t client : clients)
        {
            EXPECT_TRUE(server.SendMulticast(client, error)) << client;
            EXPECT_EQ(error, 0);
        }
        EXPECT_TRUE(server.FinishSendMulticast(error));
        run(400);
        for (VirtualUserHost* client : {&first, &second})
        {
            std::vector<Popped> got;
            for (Popped p = Pop(*client, 65535); p.kind != kEventNothing; p = Pop(*client, 65535))
                got.push_back(p);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].channel, channel);
            EXPECT_TRUE(got[0].bytes == *message);
        }
    }
    EXPECT_TRUE(log.Contains("Previous multicast sending has not finished yet"));
    EXPECT_TRUE(log.Contains("Broadcast or group sending have not finished yet"));
    EXPECT_TRUE(log.Contains("Only default connection can be used for multicast or broadcast sending"));
    EXPECT_TRUE(log.Contains("Connection Id is too large"));

    struct Case
    {
        const char* what;
        uint8_t channel;
        size_t length;
        uint8_t error;
        const char* logged;
    };
    // Each length is one past its limit: 1473 against 1472, and 16001 bytes, which need a 33rd
    // piece. A single Send may use up to 128 pieces here, so the multicast limit is the tighter
    // one.
    const Case starts[] = {
        {"no such channel", 2, 5, kErrorWrongChannel, "Channel not exist"},
        {"too long for a plain channel", 0, 1500 - 27, kErrorMessageToLong,
         "Multicast message is too long, maximum message length should be less then {1472}"},
        {"more than 32 pieces", 1, 32 * 500 + 1, kErrorNoResources, "no free memory for long message"},
    };
    for (const Case& c : starts)
    {
        // A capture for each case, so text logged by an earlier case can't satisfy this one.
        CapturedLog refused;
        const std::vector<uint8_t> bytes(c.length, 1);
        error = 0;
        EXPECT_FALSE(server.StartSendMulticast(c.channel, bytes.data(), static_cast<uint16_t>(bytes.size()), error))
            << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(refused.Contains(c.logged)) << c.what << ": " << refused.Text();
    }
    // The three refused starts must leave nothing prepared, so both following steps are wrong
    // operations.
    error = 0;
    EXPECT_FALSE(server.SendMulticast(clients[0], error));
    EXPECT_EQ(error, kErrorWrongOperation) << "nothing prepared";
    error = 0;
    EXPECT_FALSE(server.FinishSendMulticast(error));
    EXPECT_EQ(error, kErrorWrongOperation);
}

// The rates come from the last ping interval: traffic shows in both directions' counts, and an
// idle line falls back to none. The remote delay is judged on our clock through the offset.
TEST(ZarnetUserSide, PacketRatesAndTheRemoteDelay)
{
    TransportTestClock::Scope clock;
    Pair pair(UserSideTopology({kQosReliable}));
    uint8_t error = 0;
    const uint8_t byte = 7;
    // 150 sends 10 ms apart make 1500 ms of steady traffic for the rates to be taken from.
    for (int i = 0; i < 150; ++i)
    {
        ASSERT_TRUE(pair.a.Send(pair.aId, 0, &byte, 1, error));
        pair.Run(10);
    }
    pair.Drain(pair.b);
    const uint32_t sent = pair.a.GetPacketSentRate(pair.aId, error);
    EXPECT_EQ(error, 0);
    EXPECT_GT(sent, 0u);
    // No step runs between the two readings, so they describe the same interval and can be
    // compared for equality.
    EXPECT_EQ(pair.a.GetRemotePacketReceivedRate(pair.aId, error), sent);
    EXPECT_GT(pair.b.GetPacketReceivedRate(pair.bId, error), 0u);

    // Both hosts share one clock, so this stamp serves as one taken by a. After 30 ms the delay
    // should be about 30; the 2 ms either way leave room for the estimated offset.
    const uint32_t peerNow = GetCurrentTimeStamp();
    pair.Run(30);
    const uint32_t delay = pair.b.GetRemoteDelayTimeMS(pair.bId, peerNow, error);
    EXPECT_EQ(error, 0);
    EXPECT_GE(delay, 28u);
    EXPECT_LE(delay, 32u);
    // The stamp lies 970 ms ahead of the clock. The result must stop at 0, as an unsigned
    // difference would wrap to a huge delay.
    EXPECT_EQ(pair.b.GetRemoteDelayTimeMS(pair.bId, peerNow + 1000, error), 0u) << "a reading from the future";

    pair.Run(2000);
    EXPECT_EQ(pair.a.GetPacketSentRate(pair.aId, error), 0u) << "nothing sent in the last interval";
    EXPECT_EQ(pair.b.GetPacketReceivedRate(pair.bId, error), 0u);
    error = 0;
    // a opened just one connection, so id 2 is unused: the rate is 0 and the error tells it apart
    // from an idle line.
    EXPECT_EQ(pair.a.GetPacketSentRate(2, error), 0u);
    EXPECT_EQ(error, kErrorWrongConnection);
}
} // namespace VirtualUserHostTests

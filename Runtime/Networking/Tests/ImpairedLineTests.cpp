/*
 * Two hosts talk over loopback through a line that drops, duplicates and reorders packets, and the
 * test then checks what arrived against the promise of each channel kind. Host a connects to the
 * relay's port and the relay passes packets on to host b. One pump call moves the test clock by 1
 * ms, steps a, the relay, b and the relay again, then empties b's events into a record per
 * channel. Each message carries its number within its channel in the first four bytes, so losses,
 * repeats and order can be read from the record alone.
 */
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/VirtualUserHost.h"
#include "tools/udp-impair/UdpImpair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace ImpairedLineTests
{
namespace
{
using namespace Zarnet;

// Receiving comes first, so an answer to what has just arrived can leave in the same step.
void StepHost(VirtualUserHost& host)
{
    uint16_t budget = 1024;
    host.GetHost()->UpdateReceive(budget);
    host.GetHost()->UpdateSend();
}
} // namespace

TEST(ZarnetImpairedLine, EveryKindThroughDropsDuplicatesAndReordering)
{
    // Declared before the hosts, so the test clock is still in place when they are destroyed.
    TransportTestClock::Scope clock;
    ZarnetHostTopology t;
    t.MaxDefaultConnections = 2;
    t.ReceivedMessagePoolSize = 128;
    t.SentMessagePoolSize = 128;
    t.DefaultConfig.MaxSentMessageQueueSize = 128;
    t.DefaultConfig.DisconnectTimeout = 5000;
    // The line loses a tenth of its packets on purpose: above the default thresholds of 5 %,
    // the send interval would keep growing.
    t.DefaultConfig.NetworkDropThreshold = 50;
    t.DefaultConfig.OverflowDropThreshold = 50;
    // Channels are added in the order of the kinds, so a channel's number equals its kQos value.
    // The checks below use kQos constants as channel numbers and depend on this.
    for (uint8_t q = 0; q < kQosTypeCount; ++q)
        t.DefaultConfig.AddChannel(q);
    CommunicationBuses buses(2000, 1024, 1024);
    VirtualUserHost a(t, buses);
    VirtualUserHost b(t, buses);
    ASSERT_TRUE(a.Init("127.0.0.1", 0));
    ASSERT_TRUE(b.Init("127.0.0.1", 0));
    UdpImpair::Options options;
    options.seed = 10;
    options.drop = 0.1;
    options.duplicate = 0.05;
    options.reorder = 0.1;
    UdpImpair::Relay relay;
    // The relay needs b's real port, so b must be initialised first. Port 0 leaves the choice of a
    // free port to the system.
    ASSERT_TRUE(relay.Start(PeerKit::SystemAddress("127.0.0.1", 0),
                            PeerKit::SystemAddress("127.0.0.1", b.GetHost()->GetPort()), options));
    uint8_t error = 0;
    const uint16_t id = a.Connect("127.0.0.1", relay.ListenAddress().port, 0, error);
    ASSERT_NE(id, 0);

    std::map<uint8_t, std::vector<uint32_t>> got; // channel -> message numbers in arrival order
    bool connected = false;
    // Counts the accepted messages of a channel and is also the number the next one will carry.
    uint32_t sent[kQosTypeCount] = {};
    std::vector<uint8_t> buffer(65535);
    auto pump = [&] {
        TransportTestClock::s_NowMs += 1;
        StepHost(a);
        relay.Step(static_cast<PeerKit::Time>(TransportTestClock::s_NowMs));
        StepHost(b);
        relay.Step(static_cast<PeerKit::Time>(TransportTestClock::s_NowMs));
        for (;;)
        {
            uint16_t connection = 0, received = 0;
            uint8_t channel = 0, popError = 0;
            const int kind = b.PopData(connection, channel, buffer.data(), 65535, received, popError);
            if (kind == kEventNothing)
                break;
            // A failed ASSERT inside the lambda leaves this pump call, not the whole test.
            ASSERT_EQ(popError, 0);
            if (kind == kEventData)
            {
                uint32_t number;
                std::memcpy(&number, buffer.data(), sizeof(number));
                got[channel].push_back(number);
                if (channel == kQosReliableFragmented || channel == kQosUnreliableFragmented)
                {
                    // The length follows from the number: message 9 has 1500 + 9 % 7 = 1502 bytes.
                    // A message put together from the wrong fragments would likely show a
                    // different length.
                    EXPECT_EQ(received, 1500u + number % 7);
                }
            }
        }
        uint16_t connection = 0, received = 0;
        uint8_t channel = 0, popError = 0;
        // One pop a step is enough here, because b sends no messages and a is watched just for its
        // connect event.
        if (a.PopData(connection, channel, buffer.data(), 65535, received, popError) == kEventConnect)
            connected = true;
    };
    // At 1 ms a step this gives the handshake up to 20 seconds of the test clock.
    for (int i = 0; i < 20000 && !connected; ++i)
        pump();
    ASSERT_TRUE(connected);

    for (int round = 0; round < 20; ++round)
    {
        for (uint8_t channel = 0; channel < kQosTypeCount; ++channel)
            for (int k = 0; k < 4; ++k)
            {
                const uint32_t number = sent[channel];
                const bool fragmented = channel == kQosReliableFragmented || channel == kQosUnreliableFragmented;
                std::vector<uint8_t> m(fragmented ? 1500 + number % 7 : 40, 0);
                std::memcpy(m.data(), &number, sizeof(number));
                uint8_t sendError = 0;
                // A refused message leaves the count alone, so its number goes to the next one.
                // The accepted numbers therefore run from 0 to sent - 1 without gaps, which the
                // comparison with the full list needs.
                if (a.Send(id, channel, m.data(), static_cast<uint16_t>(m.size()), sendError))
                    ++sent[channel];
            }
        for (int ms = 0; ms < 100; ++ms)
            pump();
    }
    // Eight quiet seconds let resends of lost packets finish before the counts are compared.
    for (int ms = 0; ms < 8000; ++ms)
        pump();

    // Without a single drop the checks below would say nothing about recovery.
    EXPECT_GT(relay.Dropped(), 0u);
    for (uint8_t channel : {kQosReliable, kQosReliableFragmented, kQosReliableSequenced, kQosAllCostDelivery})
    {
        // Sorted in a copy, because arrival order is not checked here and the record is used again
        // below. A lost message makes the list shorter and a repeated one longer, so equality
        // means each number came exactly once.
        std::vector<uint32_t> numbers = got[channel];
        std::sort(numbers.begin(), numbers.end());
        std::vector<uint32_t> all(sent[channel]);
        for (uint32_t n = 0; n < sent[channel]; ++n)
            all[n] = n;
        EXPECT_EQ(numbers, all) << "each message once on channel " << int(channel);
        // At least one message a round: a full queue or window refuses the rest of the round.
        EXPECT_GE(sent[channel], 20u);
    }
    for (uint8_t channel : {kQosUnreliableSequenced, kQosReliableSequenced, kQosStateUpdate, kQosReliableStateUpdate})
    {
        // Sorted alone would accept equal neighbours, so the second search rules them out. Gaps
        // are allowed: 0, 2, 5 passes and 0, 2, 2 fails.
        EXPECT_TRUE(std::is_sorted(got[channel].begin(), got[channel].end()) &&
                    std::adjacent_find(got[channel].begin(), got[channel].end()) == got[channel].end())
            << "in order, never twice, on channel " << int(channel);
    }
    for (uint8_t channel : {kQosUnreliable, kQosUnreliableFragmented})
    {
        std::set<uint32_t> unique(got[channel].begin(), got[channel].end());
        EXPECT_EQ(unique.size(), got[channel].size()) << "never twice on channel " << int(channel);
        EXPECT_GT(got[channel].size(), 0u);
    }
    // Stops the test here if nothing came, since back() on an empty vector is undefined.
    ASSERT_FALSE(got[kQosReliableStateUpdate].empty());
    EXPECT_EQ(got[kQosReliableStateUpdate].back(), sent[kQosReliableStateUpdate] - 1) << "the newest state arrives";
}
} // namespace ImpairedLineTests

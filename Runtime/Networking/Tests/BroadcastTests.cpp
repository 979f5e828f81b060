/*
 * Checks how a host treats incoming broadcast packets: matching credentials give a broadcast event
 * with payload and advertised port, others are refused with a log line, and a truncated packet is
 * dropped without that line. The packets are built by hand and sent over loopback to one host that
 * serves the cases in turn. The host's receive pass is called directly, with no reactor, and
 * PopData then hands over the event.
 */
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/VirtualUserHost.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace BroadcastTests
{
namespace
{
// A broadcast as a discovering host sends it: type 9, its port, the credentials, the payload.
std::vector<uint8_t> Broadcast(uint16_t port, uint32_t key, uint32_t version, uint32_t subversion,
                               const std::string& payload)
{
    // The head ends with the subversion, 45 + 4 = 49 bytes. The first two bytes and bytes 9 to 40
    // stay zero.
    std::vector<uint8_t> p(Zarnet::kBroadcastHeadSize, 0);
    p[2] = Zarnet::kPacketBroadcast;
    Zarnet::WriteU16(&p[3], port);
    Zarnet::WriteU32(&p[5], key);
    Zarnet::WriteU32(&p[41], version);
    Zarnet::WriteU32(&p[45], subversion);
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

std::vector<uint8_t> Shortened(std::vector<uint8_t> bytes)
{
    // Works on its own copy. Applied to a broadcast without payload it leaves 48 bytes, one short
    // of the head.
    bytes.pop_back();
    return bytes;
}

void SendFromLoopback(uint16_t to, const std::vector<uint8_t>& bytes)
{
    // A new socket for each packet gets a port from the system, so the sender's port can be told
    // from the advertised one.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(to);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
    close(s);
}
} // namespace

TEST(ZarnetBroadcast, OnlyTheHostsCredentialsAreTakenWithPayloadAndAdvertisedPort)
{
    using namespace Zarnet;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> packet;
        bool taken;
        bool logged;
    };
    // The credential rows differ from the host's 0x1234, 1, 2 in one value each, so each
    // comparison is tested alone.
    const Case cases[] = {
        {"a match", Broadcast(7777, 0x1234, 1, 2, "hello, host"), true, false},
        {"a match without payload", Broadcast(7778, 0x1234, 1, 2, ""), true, false},
        {"another subversion", Broadcast(7777, 0x1234, 1, 3, "x"), false, true},
        {"another version", Broadcast(7777, 0x1234, 2, 2, "x"), false, true},
        {"another key", Broadcast(7777, 0x1235, 1, 2, "x"), false, true},
        {"48 bytes", Shortened(Broadcast(7777, 0x1234, 1, 2, "")), false, false},
    };
    TransportTestClock::Scope clock;
    ZarnetHostTopology topology;
    topology.MaxDefaultConnections = 1;
    topology.DefaultConfig.AddChannel(kQosReliable);
    CommunicationBuses buses(2000, 64, 64);
    VirtualUserHost host(topology, buses);
    ASSERT_TRUE(host.Init("127.0.0.1", 0));
    host.SetBroadcastCredentials(0x1234, 1, 2);
    for (const Case& c : cases)
    {
        CapturedLog log;
        SendFromLoopback(host.GetHost()->GetPort(), c.packet);
        // The datagram is on loopback: the receive pass takes it once it has arrived.
        uint16_t connection = 9, received = 0;
        uint8_t channel = 0, error = 0;
        std::vector<uint8_t> buffer(100);
        int kind = kEventNothing;
        // A minute of millisecond naps is the hang guard; a datagram the host takes or logs ends it.
        for (int pass = 0; pass < 60000 && kind == kEventNothing && !log.Contains("credentials"); ++pass)
        {
            // UpdateReceive lowers the budget by what it reads, so it is set anew for each pass.
            uint16_t budget = 16;
            host.GetHost()->UpdateReceive(budget);
            kind = host.PopData(connection, channel, buffer.data(), 100, received, error);
            // For the truncated packet there is no event or log line to wait for, so silence
            // through pass 50, about 50 ms of naps, counts as dropped.
            if (!c.taken && !c.logged && pass == 50)
                break;
            if (kind == kEventNothing)
                usleep(1000);
        }
        EXPECT_EQ(kind == kEventBroadcast, c.taken) << c.what;
        EXPECT_EQ(log.Contains("incoming broadcast packet has wrong credentials"), c.logged) << c.what;
        if (!c.taken)
            continue;
        // The variable started at 9, so 0 shows that PopData wrote it.
        EXPECT_EQ(connection, 0) << c.what;
        std::string address;
        int port = 0;
        ASSERT_TRUE(host.GetBroadcastConnectionInfo(address, port, error)) << c.what;
        EXPECT_EQ(address, "127.0.0.1");
        EXPECT_EQ(port, Zarnet::ReadU16(&c.packet[3])) << "the advertised port, not the sender's";
        const std::string payload(c.packet.begin() + kBroadcastHeadSize, c.packet.end());
        uint16_t got = 0;
        // Without payload a 3-byte buffer would not be too small, so this part needs a payload.
        if (!payload.empty())
        {
            // A refused read must not use up the message: the read with 100 bytes below still gets
            // the whole payload.
            EXPECT_FALSE(host.GetBroadcastConnectionMessage(buffer.data(), 3, got, error));
            EXPECT_EQ(error, kErrorMessageToLong);
        }
        ASSERT_TRUE(host.GetBroadcastConnectionMessage(buffer.data(), 100, got, error));
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + got), payload);
        // The next pop lets it go.
        EXPECT_EQ(host.PopData(connection, channel, buffer.data(), 100, received, error), kEventNothing);
        // The details belong to the event popped last, so after a pop that found nothing the query
        // is a wrong operation.
        EXPECT_FALSE(host.GetBroadcastConnectionInfo(address, port, error));
        EXPECT_EQ(error, kErrorWrongOperation);
    }
}
} // namespace BroadcastTests

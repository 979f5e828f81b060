/*
 * Runs a client and a server Peer against each other through a relay that impairs the traffic, and
 * checks what each delivery mode still promises. The first test keeps both peers and the relay in
 * one process and moves them by hand on a fake clock. The second starts the server and the relay
 * as child processes, runs in real time and learns ports and results from the lines they print.
 * Both number their messages with Numbered and judge the ordered ones with OrderCheck, and in both
 * the client addresses the relay, not the server.
 */
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/Peer.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/HangGuard.h"
#include "tools/udp-impair/UdpImpair.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace PeerRelayTests
{
namespace
{
using namespace PeerKit;

// The first byte of each message is one of these ids, which the receiving switches use to tell the
// kinds apart.
constexpr uint8_t kOrdered = ID_USER_PACKET_ENUM;
constexpr uint8_t kSequenced = ID_USER_PACKET_ENUM + 1;
constexpr uint8_t kLarge = ID_USER_PACKET_ENUM + 2;
constexpr uint8_t kDone = ID_USER_PACKET_ENUM + 3;
constexpr uint8_t kUnordered = ID_USER_PACKET_ENUM + 4;
constexpr uint32_t kMessages = 2000;

// Layout: the id, the number in four bytes with the highest first, then filler derived from the
// number. Number 258 gives 0, 0, 1, 2 and filler 62 (258 * 31 modulo 256). The size must be at
// least 5.
std::vector<uint8_t> Numbered(uint8_t id, uint32_t number, size_t size)
{
    std::vector<uint8_t> bytes(size, static_cast<uint8_t>(number * 31));
    bytes[0] = id;
    for (int i = 0; i < 4; ++i)
        bytes[1 + i] = static_cast<uint8_t>(number >> (24 - 8 * i));
    return bytes;
}

// Inverse of the number part of Numbered; the message must hold at least five bytes. The casts
// keep the shift by 24 out of signed arithmetic.
uint32_t NumberOf(const uint8_t* bytes)
{
    return (uint32_t(bytes[1]) << 24) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 8) | bytes[4];
}

bool SendBytes(Peer& peer, const std::vector<uint8_t>& bytes, PacketReliability reliability, char channel,
               const SystemAddress& to)
{
    return peer.Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), HIGH_PRIORITY,
                     reliability, channel, to, false);
}

// Checks what one side receives: ordered messages numbered 0, 1, 2, ... alternate between
// channels 0 and 7, so each channel's numbers rise by two; none may repeat or be missing.
struct OrderCheck
{
    // Next number due on each channel, indexed by parity: even numbers travel on channel 0, odd
    // ones on channel 7.
    uint32_t next[2] = {0, 1};
    uint32_t received = 0;
    bool broken = false;
    // Starts below zero so that message 0 counts as progress.
    int64_t lastSequenced = -1;
    bool sequencedWentBack = false;

    void Ordered(const uint8_t* bytes, uint32_t length)
    {
        // Checked first because byte 99 is read below. A message of the wrong length is not
        // counted in received.
        if (length != 100)
        {
            broken = true;
            return;
        }
        const uint32_t n = NumberOf(bytes);
        uint32_t& expected = next[n % 2];
        if (n != expected || bytes[99] != static_cast<uint8_t>(n * 31))
            broken = true;
        // Picks up from the number that actually came, so one gap is not reported again for each
        // later message. After 0 and 2, a 6 sets broken and 8 is due next; broken itself stays
        // set.
        expected = n + 2;
        ++received;
    }
    void Sequenced(const uint8_t* bytes)
    {
        const int64_t n = NumberOf(bytes);
        // Gaps are fine, since sequenced messages may be lost; a repeated or older number is not.
        if (n <= lastSequenced)
            sequencedWentBack = true;
        lastSequenced = n;
    }
    // The count is needed as well as the flag: messages missing at the very end leave no gap for
    // Ordered to notice.
    bool InOrder() const { return !broken && received == kMessages; }
};

// ---- In-process: the relay stepped by the test, with the test clock ----

Time s_Now = 5000000;
// Time stands still between steps; it moves only when a test adds to s_Now.
Time TestClock()
{
    return s_Now;
}

struct CallSeen
{
    int calls = 0;
    SystemAddress sender;
    uint32_t bits = 0;
    Time timestamp = 0;
    uint16_t value = 0;
};
// The handler is registered as a plain function pointer and cannot capture anything, so its
// findings go through this variable. SetUp clears it for each test.
CallSeen s_Call;

void OnCall(RPCParameters* parameters)
{
    ++s_Call.calls;
    s_Call.sender = parameters->sender;
    s_Call.bits = parameters->numberOfBitsOfData;
    s_Call.timestamp = parameters->remoteTimestamp;
    // Rounds the bit count up to whole bytes: the 17 bits sent by the test need (17 + 7) / 8 = 3.
    BitStream input(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    input.Read(s_Call.value);
}

// Binds the peer to the loopback address. No port is chosen here, so callers ask GetInternalID
// where the peer ended up.
Peer* StartPeer(Peer& peer, unsigned short maxConnections)
{
    SocketDescriptor descriptor;
    std::strcpy(descriptor.hostAddress, "127.0.0.1");
    EXPECT_TRUE(peer.Startup(maxConnections, 0, &descriptor, 1));
    peer.SetMaximumIncomingConnections(maxConnections);
    return &peer;
}

class PeerRelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 5000000;
        s_Call = {};
        SetClockHookForTests(&TestClock);
    }
    // The hook outlives the fixture unless removed, and the two-process test never advances s_Now.
    void TearDown() override { SetClockHookForTests(nullptr); }
};

// Sends ordered, sequenced, unordered and large messages and one remote call over a single
// impaired connection, then closes it. Peers and relay do their work inside step, so nothing
// depends on real time or thread timing.
TEST_F(PeerRelayTest, TrafficSurvivesALossyRelay)
{
    Peer server, client;
    StartPeer(server, 4);
    StartPeer(client, 1);
    server.RegisterAsRemoteProcedureCall("Echo", &OnCall);
    UdpImpair::Options options;
    options.seed = 7;
    options.drop = 0.2;
    options.duplicate = 0.05;
    options.reorder = 0.1;
    options.truncate = 0.01;
    UdpImpair::Relay relay;
    // Port 0 lets the system pick a free port; ListenAddress then tells which one it was.
    ASSERT_TRUE(relay.Start(SystemAddress("127.0.0.1", 0), server.GetInternalID(), options));
    const SystemAddress relayAddress = relay.ListenAddress();

    OrderCheck check;
    std::vector<uint8_t> large;
    std::vector<std::string> clientEvents;
    // One counter per unordered message, so that a loss (0) and a duplicate (2 or more) can be
    // told apart.
    std::vector<int> unorderedCopies(200, 0);
    bool serverConnected = false;
    // One round: the clock moves on, the relay passes traffic, the server drains its queue, then
    // the client does. The relay runs a second time in between so that what the server has just
    // sent can reach the client in the same round.
    auto step = [&]
    {
        s_Now += 5;
        relay.Step(s_Now);
        while (Packet* p = server.Receive())
        {
            switch (p->data[0])
            {
            case ID_NEW_INCOMING_CONNECTION:
                serverConnected = true;
                break;
            case kOrdered:
                check.Ordered(p->data, p->length);
                break;
            case kSequenced:
                check.Sequenced(p->data);
                break;
            case kLarge:
                large.assign(p->data, p->data + p->length);
                break;
            case kUnordered:
                // at() throws on a number outside 0 to 199 instead of writing past the counters.
                ++unorderedCopies.at(NumberOf(p->data));
                break;
            case ID_RPC:
                EXPECT_EQ(server.HandleRPCPacket(reinterpret_cast<const char*>(p->data), static_cast<int>(p->length),
                                                 p->systemAddress),
                          nullptr);
                break;
            default:
                // Catches a connection lost or closed in the middle of the traffic as well as
                // unknown ids.
                ADD_FAILURE() << "server got " << int(p->data[0]);
            }
            server.DeallocatePacket(p);
        }
        relay.Step(s_Now);
        while (Packet* p = client.Receive())
        {
            clientEvents.push_back(std::to_string(p->data[0]));
            client.DeallocatePacket(p);
        }
    };
    ASSERT_TRUE(client.Connect("127.0.0.1", relayAddress.port, "", 0));
    // The two ends may learn of the connection in different rounds, so both are awaited.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !clientEvents.empty() && serverConnected; }, step));
    // Comparing the whole list also proves that the client got nothing besides this one message.
    ASSERT_EQ(clientEvents, std::vector<std::string>{"14"});

    std::vector<uint8_t> big(100 * 1024);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 13 + i / 256);
    big[0] = kLarge;
    for (uint32_t i = 0; i < kMessages; ++i)
    {
        ASSERT_TRUE(SendBytes(client, Numbered(kOrdered, i, 100), RELIABLE_ORDERED, i % 2 == 0 ? 0 : 7, relayAddress));
        ASSERT_TRUE(SendBytes(client, Numbered(kSequenced, i, 16), UNRELIABLE_SEQUENCED, 1, relayAddress));
        if (i == kMessages / 2)
        {
            // Sent halfway through and on a channel of its own, so it competes with the small
            // messages without sharing their ordering.
            ASSERT_TRUE(SendBytes(client, big, RELIABLE_ORDERED, 3, relayAddress));
        }
        if (i < unorderedCopies.size())
        {
            ASSERT_TRUE(SendBytes(client, Numbered(kUnordered, i, 40), RELIABLE, 2, relayAddress));
        }
        // Steps only 20 times during the 2000 rounds of sending, so messages pile up while others
        // are still on their way.
        if (i % 100 == 0)
            step();
    }
    BitStream arguments;
    arguments.Write(static_cast<uint16_t>(0xBEEF));
    // A single extra bit makes the arguments 17 bits long, which shows that the call carries an
    // exact bit count and not whole bytes.
    arguments.Write1();
    // Kept apart because the steps that follow move s_Now on.
    const Time stamp = s_Now;
    ASSERT_TRUE(client.RPC("Echo", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, relayAddress, false, &stamp));
    ASSERT_TRUE(HangGuard::StepUntil(
        [&]
        {
            // Sequenced messages are left out, as waiting for ones that may be lost could never
            // end. The count uses >= so that an extra ordered message ends the wait and fails in
            // InOrder.
            return check.received >= kMessages && !large.empty() && s_Call.calls == 1 &&
                   std::count(unorderedCopies.begin(), unorderedCopies.end(), 0) == 0;
        },
        step));
    // Reliable messages without order arrive exactly once, duplicates on the wire or not.
    EXPECT_EQ(std::count(unorderedCopies.begin(), unorderedCopies.end(), 1), 200);
    EXPECT_TRUE(check.InOrder());
    EXPECT_FALSE(check.sequencedWentBack);
    // At least one sequenced message after number 0 must have arrived; otherwise the check for
    // going back would pass on no evidence.
    EXPECT_GT(check.lastSequenced, 0);
    EXPECT_EQ(large, big);
    EXPECT_EQ(s_Call.bits, 17u);
    EXPECT_EQ(s_Call.value, 0xBEEF);
    EXPECT_EQ(s_Call.timestamp, stamp);
    // The server sees the relay's socket for this client, not the client itself.
    EXPECT_EQ(s_Call.sender.ToString(false), "127.0.0.1");
    EXPECT_NE(s_Call.sender, client.GetInternalID());
    // Proves that the relay really lost traffic, without which the checks above would say little
    // about recovery.
    EXPECT_GT(relay.Dropped(), 0u);

    // Closing through the same relay still ends as a disconnection on the other side.
    client.CloseConnection(relayAddress, true);
    bool disconnected = false;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return disconnected; },
                                     [&]
                                     {
                                         s_Now += 5;
                                         relay.Step(s_Now);
                                         client.Update();
                                         while (Packet* p = server.Receive())
                                         {
                                             // Once set the flag stays set, whatever else the same
                                             // drain returns.
                                             disconnected = disconnected || p->data[0] == ID_DISCONNECTION_NOTIFICATION;
                                             // A lost connection would mean that the server gave
                                             // up on the client instead of being told of the
                                             // closing.
                                             EXPECT_NE(p->data[0], ID_CONNECTION_LOST);
                                             server.DeallocatePacket(p);
                                         }
                                     }));
}

// ---- Two processes: a copy of this program serves behind the relay command ----

#ifdef ORVANE_UDP_IMPAIR_PATH
// The server's side, run in the copy: prints what it sees, one "peer: " line each.
TEST(DISABLED_PeerServerProcess, Serve)
{
    // The printed lines are the interface to the parent test, which matches their beginnings;
    // changing the wording here means changing it there.
    Peer server;
    StartPeer(server, 4);
    std::printf("peer: listening on %s\n", server.GetInternalID().ToString().c_str());
    // Output to a pipe is buffered in blocks, so without the flush the parent could wait for a
    // line still held in this process.
    std::fflush(stdout);
    OrderCheck check;
    bool done = false;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return done; },
                                     [&]
                                     {
                                         Packet* p = server.Receive();
                                         if (p == nullptr)
                                         {
                                             // Real time passes here, so an idle round sleeps
                                             // briefly instead of spinning.
                                             RakSleep(1);
                                             return;
                                         }
                                         switch (p->data[0])
                                         {
                                         case ID_NEW_INCOMING_CONNECTION:
                                             std::printf("peer: connected %s\n", p->systemAddress.ToString().c_str());
                                             break;
                                         case kOrdered:
                                             check.Ordered(p->data, p->length);
                                             // Tested when each ordered message arrives, so the
                                             // reply goes out on the one that completes the count.
                                             // If the order broke, no reply is sent and the
                                             // client's wait for kDone fails.
                                             if (check.received == kMessages && check.InOrder())
                                             {
                                                 std::printf("peer: %u messages in order\n", kMessages);
                                                 const uint8_t reply = kDone;
                                                 server.Send(reinterpret_cast<const char*>(&reply), 1, HIGH_PRIORITY,
                                                             RELIABLE_ORDERED, 0, p->systemAddress, false);
                                             }
                                             break;
                                         // Either event ends the loop; the printed id lets the
                                         // parent tell which one it was.
                                         case ID_DISCONNECTION_NOTIFICATION:
                                         case ID_CONNECTION_LOST:
                                             std::printf("peer: disconnected (%d)\n", p->data[0]);
                                             done = true;
                                             break;
                                         default:
                                             std::printf("peer: unexpected message %d\n", p->data[0]);
                                         }
                                         std::fflush(stdout);
                                         server.DeallocatePacket(p);
                                     }));
}

using Testing::PortAfter;
using Child = Testing::ChildProcess;

TEST(PeerTwoProcesses, ClientAndServerTalkThroughTheRelayCommand)
{
    Child server;
    // Runs this same test program again. The server test has a DISABLED_ name so that normal runs
    // skip it, hence the extra flag, and the filter keeps the copy from running any other test.
    ASSERT_TRUE(server.Start(
        {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_PeerServerProcess.Serve"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !server.LineStarting("peer: listening on").empty(); },
                                     [&] { ASSERT_TRUE(server.Read(100)); }));
    const std::string listening = server.LineStarting("peer: listening on");
    // The server chose its own port, so its printed line is the only way to learn it. The relay
    // needs it on its command line and must start second.
    const uint16_t serverPort = PortAfter(listening, "peer: listening on 127.0.0.1:");
    ASSERT_NE(serverPort, 0) << listening;

    Child relay;
    ASSERT_TRUE(relay.Start({ORVANE_UDP_IMPAIR_PATH, "--listen", "127.0.0.1:0", "--to",
                             "127.0.0.1:" + std::to_string(serverPort), "--seed", "11", "--drop", "0.2", "--dup",
                             "0.05", "--reorder", "0.1", "--truncate", "0.01"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !relay.LineStarting("udp-impair: listening on").empty(); },
                                     [&] { ASSERT_TRUE(relay.Read(100)); }));
    const uint16_t relayPort =
        PortAfter(relay.LineStarting("udp-impair: listening on"), "udp-impair: listening on 127.0.0.1:");
    ASSERT_NE(relayPort, 0);

    Peer client;
    StartPeer(client, 1);
    const SystemAddress to("127.0.0.1", relayPort);
    ASSERT_TRUE(client.Connect("127.0.0.1", relayPort, "", 0));
    std::vector<int> events;
    bool serverDone = false;
    // Handles at most one message per call. The server's kDone only sets a flag, so events holds
    // everything else the client was told.
    auto step = [&]
    {
        Packet* p = client.Receive();
        if (p == nullptr)
        {
            RakSleep(1);
            return;
        }
        if (p->data[0] == kDone)
            serverDone = true;
        else
            events.push_back(p->data[0]);
        client.DeallocatePacket(p);
    };
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !events.empty(); }, step));
    ASSERT_EQ(events, std::vector<int>{ID_CONNECTION_REQUEST_ACCEPTED});
    for (uint32_t i = 0; i < kMessages; ++i)
    {
        ASSERT_TRUE(SendBytes(client, Numbered(kOrdered, i, 100), RELIABLE_ORDERED, i % 2 == 0 ? 0 : 7, to));
        if (i % 200 == 0)
            step();
    }
    // The server answers only after all 2000 ordered messages came in sequence, so this wait
    // already covers delivery.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return serverDone; }, step));
    client.CloseConnection(to, true);
    // The notice is repeated by the client's own timers until acknowledged: keep it running
    // while the server finishes and ends.
    bool ended = false;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return ended; },
                                     [&]
                                     {
                                         RakSleep(1);
                                         // Read returning false is taken as the end of the
                                         // server's output, that is, the process finishing.
                                         ended = !server.Read(0);
                                     }));
    const int status = server.Wait();
    // The copy exits with 0 only if its own assertions held, so failures on the server side
    // surface here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.all;
    kill(relay.pid, SIGTERM);
    // Zero means that the relay handled SIGTERM and exited normally; a process killed by the
    // signal would give a nonzero status.
    EXPECT_EQ(relay.Wait(), 0);

    EXPECT_NE(server.LineStarting("peer: connected 127.0.0.1:"), "") << server.all;
    EXPECT_EQ(server.LineStarting("peer: 2000 messages in order"), "peer: 2000 messages in order") << server.all;
    // The number is the message id that the server printed, so an ending through the other event
    // would not match.
    EXPECT_EQ(server.LineStarting("peer: disconnected"), "peer: disconnected (19)") << server.all;
    EXPECT_EQ(server.LineStarting("peer: unexpected"), "") << server.all;
}
#endif
} // namespace
} // namespace PeerRelayTests

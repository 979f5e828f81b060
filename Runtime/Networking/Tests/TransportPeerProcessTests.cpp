// Two transport-peer processes on 127.0.0.1, one connecting to the other through the lossy
// relay command, each logging what its host sees.
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TransportPeerProcessTests
{
#if defined(ORVANE_TRANSPORT_PEER_PATH) && defined(ORVANE_TRANSPORT_IMPAIR_PATH)
namespace
{
using Testing::ChildProcess;

// The port printed after prefix on a whole line of the child's output, 0 while there is none.
uint16_t PortAfter(const ChildProcess& child, const std::string& prefix)
{
    return Testing::PortAfter(child.LineStarting(prefix), prefix);
}

bool ExitedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

// The relay duplicates datagrams and delays each by a seeded 0 to 3 ms, which reorders them, but
// drops and holds back none: a disconnect is one datagram, sent once and the sender's last, so
// its loss (or a relay holding it back until a next datagram passes) would end the listener's
// connection by time-out instead. Loss is covered by the in-process impaired line.
TEST(ZarnetTwoProcesses, EchoThroughTheRelayCommandThenDisconnect)
{
    ChildProcess listener;
    ASSERT_TRUE(listener.Start({ORVANE_TRANSPORT_PEER_PATH, "--listen", "0", "--qos", "3,5,8", "--echo"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return PortAfter(listener, "transport-peer: host 0 on 127.0.0.1:") != 0; },
                                     [&] { ASSERT_TRUE(listener.Read(100)) << listener.all; }));
    const uint16_t listenPort = PortAfter(listener, "transport-peer: host 0 on 127.0.0.1:");

    ChildProcess relay;
    ASSERT_TRUE(relay.Start({ORVANE_TRANSPORT_IMPAIR_PATH, "--listen", "127.0.0.1:0", "--to",
                             "127.0.0.1:" + std::to_string(listenPort), "--seed", "7", "--dup", "0.05", "--delay", "0-3"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return PortAfter(relay, "udp-impair: listening on 127.0.0.1:") != 0; },
                                     [&] { ASSERT_TRUE(relay.Read(100)); }));
    const uint16_t relayPort = PortAfter(relay, "udp-impair: listening on 127.0.0.1:");

    ChildProcess sender;
    ASSERT_TRUE(sender.Start({ORVANE_TRANSPORT_PEER_PATH, "--connect", "127.0.0.1:" + std::to_string(relayPort),
                              "--qos", "3,5,8", "--send", "1000", "--size", "300", "--await"}));
    bool senderEnded = false;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return senderEnded && listener.HasLine("transport-peer: disconnect 1 (0)"); },
                                     [&]
                                     {
                                         if (!senderEnded)
                                             senderEnded = !sender.Read(10);
                                         ASSERT_TRUE(listener.Read(10));
                                     }))
        << "listener:\n" << listener.all << "sender:\n" << sender.all;
    EXPECT_TRUE(ExitedWithZero(sender.Wait())) << sender.all;
    kill(listener.pid, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(listener.Wait())) << listener.all;
    kill(relay.pid, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(relay.Wait()));

    EXPECT_TRUE(listener.HasLine("transport-peer: connect 1")) << listener.all;
    EXPECT_TRUE(listener.HasLine("transport-peer: received 1000 on channel 1")) << listener.all;
    EXPECT_FALSE(listener.HasLine("transport-peer: received 1001 on channel 1")) << "each message once";
    EXPECT_TRUE(sender.HasLine("transport-peer: connect 1")) << sender.all;
    EXPECT_TRUE(sender.HasLine("transport-peer: received 1000 on channel 1")) << sender.all;
    EXPECT_TRUE(sender.HasLine("transport-peer: disconnect 1 (0)")) << sender.all;
}

#if defined(ORVANE_RELAY_SIM_PATH)
// The listener registers with the relay server as node 1; the sender asks the relay for node 1
// and its connection, handshake, messages and disconnect all go through the relay.
TEST(ZarnetTwoProcesses, EchoThroughTheRelayServerThenDisconnect)
{
    ChildProcess relay;
    ASSERT_TRUE(relay.Start({ORVANE_RELAY_SIM_PATH, "--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return PortAfter(relay, "relay-sim: listening on 127.0.0.1:") != 0; },
                                     [&] { ASSERT_TRUE(relay.Read(100)); }));
    const std::string relayAt = "127.0.0.1:" + std::to_string(PortAfter(relay, "relay-sim: listening on 127.0.0.1:"));

    ChildProcess listener;
    ASSERT_TRUE(listener.Start({ORVANE_TRANSPORT_PEER_PATH, "--listen", "0", "--qos", "3,5,8", "--echo", "--relay",
                                relayAt, "--node", "1"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return listener.HasLine("transport-peer: relay registered"); },
                                     [&] { ASSERT_TRUE(listener.Read(100)) << listener.all; }))
        << listener.all;

    ChildProcess sender;
    ASSERT_TRUE(sender.Start({ORVANE_TRANSPORT_PEER_PATH, "--connect", relayAt, "--slot", "1", "--qos", "3,5,8",
                              "--send", "200", "--size", "300", "--await"}));
    bool senderEnded = false;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return senderEnded && listener.HasLine("transport-peer: disconnect 1 (0)"); },
                                     [&]
                                     {
                                         if (!senderEnded)
                                             senderEnded = !sender.Read(10);
                                         ASSERT_TRUE(listener.Read(10));
                                         relay.Read(0);
                                     }))
        << "listener:\n" << listener.all << "sender:\n" << sender.all << "relay:\n" << relay.all;
    EXPECT_TRUE(ExitedWithZero(sender.Wait())) << sender.all;
    kill(listener.pid, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(listener.Wait())) << listener.all;
    kill(relay.pid, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(relay.Wait()));

    EXPECT_TRUE(relay.HasLine("relay-sim: host registered as node 1")) << relay.all;
    EXPECT_TRUE(relay.HasLine("relay-sim: peer connection 1 assigned node 1000")) << relay.all;
    EXPECT_TRUE(listener.HasLine("transport-peer: connect 1")) << listener.all;
    EXPECT_TRUE(listener.HasLine("transport-peer: received 200 on channel 1")) << listener.all;
    EXPECT_TRUE(sender.HasLine("transport-peer: received 200 on channel 1")) << sender.all;
    EXPECT_TRUE(sender.HasLine("transport-peer: disconnect 1 (0)")) << sender.all;
}
#endif
#endif
} // namespace TransportPeerProcessTests

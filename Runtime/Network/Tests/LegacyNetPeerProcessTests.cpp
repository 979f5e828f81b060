// Two legacy_net_peer processes on 127.0.0.1: a server and a client that joins it, each printing
// the engine events its network manager sends. The waits are on those lines, never on the clock.
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace LegacyNetPeerProcessTests
{
#if defined(ORVANE_LEGACY_NET_PEER_PATH)
namespace
{
using Testing::ChildProcess;

// A child that a signal killed does not count as exited. After SIGTERM this holds only when the
// process took the signal itself and ended its run with status 0.
bool ExitedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Follows one connection from both sides, joining and leaving, by the lines the two processes
// print.
TEST(LegacyNetTwoProcesses, ClientJoinsAsPlayerOneAndItsExitIsSeen)
{
    const std::string listening = "legacy_net_peer: listening on 127.0.0.1:";
    ChildProcess server;
    // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
    // port chosen is then read from the listening line.
    ASSERT_TRUE(server.Start({ORVANE_LEGACY_NET_PEER_PATH, "--server", "0"}));
    // The first function is the condition, the second the step between two looks at it. An ASSERT
    // inside the step returns from that lambda alone, so the outer ASSERT_TRUE is needed to end
    // the test.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return Testing::PortAfter(server.LineStarting(listening), listening) != 0; },
                                     [&] { ASSERT_TRUE(server.Read(100)) << server.all; }));
    const uint16_t port = Testing::PortAfter(server.LineStarting(listening), listening);

    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_LEGACY_NET_PEER_PATH, "--connect", "127.0.0.1:" + std::to_string(port)}));
    // Both ends must have said their part, and each round reads both processes. A false Read means
    // the child's output has ended, which at this point is a failure.
    ASSERT_TRUE(HangGuard::StepUntil(
        [&] { return client.HasLine("Set player ID to 1") && server.HasLine("event OnPlayerConnected 1"); },
        [&]
        {
            ASSERT_TRUE(client.Read(10)) << client.all;
            ASSERT_TRUE(server.Read(10)) << server.all;
        }))
        << "server:\n"
        << server.all << "client:\n"
        << client.all;
    EXPECT_TRUE(server.HasLine("event OnServerInitialized 0")) << server.all;
    EXPECT_TRUE(client.HasLine("event OnConnectedToServer")) << client.all;

    // The client leaves with notice; the server hears it as player 1's disconnection.
    kill(client.pid, SIGTERM);
    // Here the end of the client's output is expected, so it is recorded rather than asserted, and
    // the client is not read again after it.
    bool clientEnded = false;
    // Waiting for the client's end as well as the server's line makes sure the client's last lines
    // are in client.all before they are checked below.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return clientEnded && server.HasLine("event OnPlayerDisconnected 1"); },
                                     [&]
                                     {
                                         if (!clientEnded)
                                             clientEnded = !client.Read(10);
                                         ASSERT_TRUE(server.Read(10));
                                     }))
        << "server:\n"
        << server.all << "client:\n"
        << client.all;
    EXPECT_TRUE(ExitedWithZero(client.Wait())) << client.all;
    EXPECT_TRUE(client.HasLine("event OnDisconnectedFromServer 19")) << client.all;
    // The server goes last, since it had to be running to report the client's leaving.
    kill(server.pid, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(server.Wait())) << server.all;
}
// The server instantiates a cube across the network as its first player joins and moves it; the
// client's clone arrives where it was made and follows the state to x = 3. A client that joins
// later gets the cube from the call buffer, already at 3.
TEST(LegacyNetTwoProcesses, AnInstantiatedObjectAndItsStateReachClientsInOtherProcesses)
{
    const std::string listening = "legacy_net_peer: listening on 127.0.0.1:";
    ChildProcess server;
    // The cube option is given to the server and to each client, as both ends print lines about
    // the cube.
    ASSERT_TRUE(server.Start({ORVANE_LEGACY_NET_PEER_PATH, "--server", "0", "--cube"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return Testing::PortAfter(server.LineStarting(listening), listening) != 0; },
                                     [&] { ASSERT_TRUE(server.Read(100)) << server.all; }));
    const std::string address =
        "127.0.0.1:" + std::to_string(Testing::PortAfter(server.LineStarting(listening), listening));

    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_LEGACY_NET_PEER_PATH, "--connect", address, "--cube"}));
    const std::string instantiated = "legacy_net_peer: instantiated ";
    // The cube is made when the first player joins, so the line cannot come before the client is
    // running. Both processes are read meanwhile, and the test stops on either one ending early.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !server.LineStarting(instantiated).empty(); },
                                     [&]
                                     {
                                         ASSERT_TRUE(server.Read(10)) << server.all;
                                         ASSERT_TRUE(client.Read(10)) << client.all;
                                     }))
        << server.all;
    // The rest of the line names the view: a line ending in "instantiated 7" would give "7". The
    // clients' lines are matched with it, which ties them to this very object and not just to some
    // cube.
    const std::string view = server.LineStarting(instantiated).substr(instantiated.size());
    // Answers StepUntil's result instead of asserting, so that the caller can add both processes'
    // output to the failure. It reads the first client and the server; the late client has a loop
    // of its own.
    const auto clientShows = [&](const std::string& line)
    {
        return HangGuard::StepUntil([&] { return client.HasLine(line); },
                                    [&]
                                    {
                                        ASSERT_TRUE(server.Read(10)) << server.all;
                                        ASSERT_TRUE(client.Read(10)) << client.all;
                                    });
    };
    // The server holds the cube until told: a client that runs late would otherwise take the
    // instantiation and the first moves in one update and first see its clone past 2.
    ASSERT_TRUE(clientShows("legacy_net_peer: cube " + view + " at 2.00")) << "server:\n"
                                                                           << server.all << "client:\n"
                                                                           << client.all;
    // Lets the server start moving the cube. It must follow the 2.00 line, or the client might
    // first see its clone on the way.
    kill(server.pid, SIGUSR1);
    ASSERT_TRUE(clientShows("legacy_net_peer: cube " + view + " reached 3")) << "server:\n"
                                                                             << server.all << "client:\n"
                                                                             << client.all;
    // The prefix leaves the position open, so a sighting elsewhere than at 2.00 can show here,
    // which the exact line waited for above would pass over.
    EXPECT_EQ(client.LineStarting("legacy_net_peer: cube " + view + " at "),
              "legacy_net_peer: cube " + view + " at 2.00")
        << "the clone is first seen where it was made: " << client.all;

    // Started only after the first client saw 3, so the moves are over and the late client did not
    // witness the instantiation. No second SIGUSR1 is sent.
    ChildProcess late;
    ASSERT_TRUE(late.Start({ORVANE_LEGACY_NET_PEER_PATH, "--connect", address, "--cube"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return late.HasLine("legacy_net_peer: cube " + view + " reached 3"); },
                                     [&]
                                     {
                                         ASSERT_TRUE(server.Read(10)) << server.all;
                                         ASSERT_TRUE(late.Read(10)) << late.all;
                                     }))
        << "server:\n"
        << server.all << "late:\n"
        << late.all;
    // Clients before the server, each waited for before the next is signalled, so that they leave
    // while the server is still there.
    for (ChildProcess* child : {&late, &client, &server})
    {
        kill(child->pid, SIGTERM);
        EXPECT_TRUE(ExitedWithZero(child->Wait())) << child->all;
    }
}

#if defined(ORVANE_LEGACY_NET_SIM_PATH)
// A simulated service started as a process; its address once it listens.
std::string StartService(ChildProcess& service, const std::vector<std::string>& arguments)
{
    const std::string listening = "legacy-net-sim " + arguments[0] + ": listening on 127.0.0.1:";
    std::vector<std::string> all = {ORVANE_LEGACY_NET_SIM_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // An empty text stands for failure, here and when no port ever shows. The ASSERT macros cannot
    // be used in a function that returns a value, so callers check the answer themselves.
    if (!service.Start(all))
        return "";
    if (!HangGuard::StepUntil([&] { return Testing::PortAfter(service.LineStarting(listening), listening) != 0; },
                              [&] { service.Read(100); }))
        return "";
    // The port is taken from the printed line, because the callers ask for port 0 and do not know
    // it beforehand.
    return "127.0.0.1:" + std::to_string(Testing::PortAfter(service.LineStarting(listening), listening));
}

// Steps until both peers show their line, reading every process.
bool WaitForBoth(ChildProcess& a, const std::string& aLine, ChildProcess& b, const std::string& bLine,
                 ChildProcess& service)
{
    // The service is read along with the peers, though no line of it is waited for, so its output
    // is at hand when a test fails. Callers that wait for one process alone pass it as both a and
    // b.
    return HangGuard::StepUntil([&] { return a.HasLine(aLine) && b.HasLine(bLine); },
                                [&]
                                {
                                    a.Read(10);
                                    b.Read(10);
                                    service.Read(10);
                                });
}

// The client is told the server's GUID and the facilitator, but no server address, so a join
// proves that the facilitator brought the two together.
TEST(LegacyNetTwoProcesses, AClientReachesAServerByGuidThroughTheFacilitator)
{
    ChildProcess facilitator;
    const std::string facilitatorAddress = StartService(facilitator, {"facilitator", "--listen", "127.0.0.1:0"});
    ASSERT_FALSE(facilitatorAddress.empty()) << facilitator.all;
    ChildProcess server;
    ASSERT_TRUE(server.Start({ORVANE_LEGACY_NET_PEER_PATH, "--server", "0", "--facilitator", facilitatorAddress}));
    // One line of one process: the server stands in both places.
    ASSERT_TRUE(WaitForBoth(server, "event OnServerInitialized 0", server, "event OnServerInitialized 0", facilitator));
    // Being initialised is not enough. The facilitator can lead a client only to a server
    // connected to it, so the client must not start before this line.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !server.LineStarting("Connected to facilitator at ").empty(); },
                                     [&] { server.Read(10); }))
        << server.all;
    const std::string guidLine = server.LineStarting("legacy_net_peer: guid ");
    // Cuts off the prefix and keeps the GUID as text, in the form the --guid option takes. The
    // guid line must have been read by now, as substr throws when the line is shorter than the
    // prefix.
    const std::string guid = guidLine.substr(std::string("legacy_net_peer: guid ").size());
    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_LEGACY_NET_PEER_PATH, "--guid", guid, "--facilitator", facilitatorAddress}));
    // The client names its player ID after it posts the connection: waiting on the event alone
    // could stop reading before the ID's line has come.
    ASSERT_TRUE(WaitForBoth(client, "Set player ID to 1", server, "event OnPlayerConnected 1", facilitator))
        << "server:\n"
        << server.all << "client:\n"
        << client.all << "facilitator:\n"
        << facilitator.all;
    EXPECT_TRUE(client.HasLine("event OnConnectedToServer")) << client.all;
    // The facilitator stops last, after both peers that use it have gone.
    for (ChildProcess* child : {&client, &server, &facilitator})
    {
        kill(child->pid, SIGTERM);
        EXPECT_TRUE(ExitedWithZero(child->Wait())) << child->all;
    }
}

// Both peers are given the proxy, and the server's own address still names the target of the join.
TEST(LegacyNetTwoProcesses, AClientJoinsThroughTheRelayProxy)
{
    ChildProcess proxy;
    const std::string proxyAddress = StartService(proxy, {"proxy", "--listen", "127.0.0.1:0"});
    ASSERT_FALSE(proxyAddress.empty()) << proxy.all;
    const std::string listening = "legacy_net_peer: listening on 127.0.0.1:";
    ChildProcess server;
    ASSERT_TRUE(server.Start({ORVANE_LEGACY_NET_PEER_PATH, "--server", "0", "--proxy", proxyAddress}));
    // A server using a proxy reports a negative number here instead of 0; -2 is the case in which
    // the proxy gave it a relay port.
    ASSERT_TRUE(WaitForBoth(server, "event OnServerInitialized -2", server, "event OnServerInitialized -2", proxy))
        << server.all;
    // Read without a wait of its own: the initialised line has come, and the listening line is
    // expected in the output by then.
    const uint16_t port = Testing::PortAfter(server.LineStarting(listening), listening);
    ChildProcess client;
    // The client names the server's listening address, not the proxy's, and gets the proxy as a
    // separate option.
    ASSERT_TRUE(client.Start(
        {ORVANE_LEGACY_NET_PEER_PATH, "--connect", "127.0.0.1:" + std::to_string(port), "--proxy", proxyAddress}));
    ASSERT_TRUE(WaitForBoth(client, "event OnConnectedToServer", server, "event OnPlayerConnected 1", proxy))
        << "server:\n"
        << server.all << "client:\n"
        << client.all;
    // The server knows the client as relayed, at the client's own address behind the proxy.
    EXPECT_FALSE(server.LineStarting("Registering new proxied client 127.0.0.1:").empty()) << server.all;
    for (ChildProcess* child : {&client, &server, &proxy})
    {
        kill(child->pid, SIGTERM);
        EXPECT_TRUE(ExitedWithZero(child->Wait())) << child->all;
    }
}

// Three processes: the server registers with the master, and the lister finds it there by game
// type and joins it.
TEST(LegacyNetTwoProcesses, ARegisteredServerIsListedAndJoined)
{
    const std::string masterListening = "legacy-net-sim master: listening on 127.0.0.1:";
    ChildProcess master;
    ASSERT_TRUE(master.Start({ORVANE_LEGACY_NET_SIM_PATH, "master", "--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(HangGuard::StepUntil(
        [&] { return Testing::PortAfter(master.LineStarting(masterListening), masterListening) != 0; },
        [&] { ASSERT_TRUE(master.Read(100)) << master.all; }));
    const std::string masterAddress =
        "127.0.0.1:" + std::to_string(Testing::PortAfter(master.LineStarting(masterListening), masterListening));

    const std::string listening = "legacy_net_peer: listening on 127.0.0.1:";
    ChildProcess server;
    // "racing" is the type the lister asks for below, and "League" the name that appears beside it
    // in the listed row.
    ASSERT_TRUE(server.Start(
        {ORVANE_LEGACY_NET_PEER_PATH, "--server", "0", "--register", "racing", "League", "--master", masterAddress}));
    // The list is asked for only once the row exists; a lister started sooner could get an answer
    // without this server.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return server.LineStarting("legacy_net_peer: registered as row ") != ""; },
                                     [&]
                                     {
                                         ASSERT_TRUE(server.Read(10)) << server.all;
                                         ASSERT_TRUE(master.Read(10));
                                     }))
        << server.all;
    const uint16_t port = Testing::PortAfter(server.LineStarting(listening), listening);

    ChildProcess lister;
    // No server address is passed, so the connection has to be made from the row the master
    // returned.
    ASSERT_TRUE(lister.Start({ORVANE_LEGACY_NET_PEER_PATH, "--list", "racing", "--master", masterAddress}));
    ASSERT_TRUE(HangGuard::StepUntil(
        [&] { return lister.HasLine("event OnConnectedToServer") && server.HasLine("event OnPlayerConnected 1"); },
        [&]
        {
            ASSERT_TRUE(lister.Read(10)) << lister.all;
            ASSERT_TRUE(server.Read(10)) << server.all;
            ASSERT_TRUE(master.Read(10));
        }))
        << "server:\n"
        << server.all << "lister:\n"
        << lister.all << "master:\n"
        << master.all;
    // The port in the row must be the one the server listens on, not a port from the command line,
    // which was 0.
    EXPECT_TRUE(lister.HasLine("host: racing League 1/5 127.0.0.1:" + std::to_string(port))) << lister.all;
    // The master is stopped after the server that registered with it.
    for (ChildProcess* child : {&lister, &server, &master})
    {
        kill(child->pid, SIGTERM);
        EXPECT_TRUE(ExitedWithZero(child->Wait())) << child->all;
    }
}
#endif
} // namespace
#endif
} // namespace LegacyNetPeerProcessTests

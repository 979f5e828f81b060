// Two net-peer processes on 127.0.0.1: a simple server that echoes and a client that sends 100
// frames on each channel, then disconnects; a networked object on both sides, whose client sends
// a command and receives the state it changed; a game server giving a joining client its spawns,
// its player and its ownership, and refusing a command for an object the client does not own;
// a host with two clients sharing spawns, a list change, a state change and the destruction
// (three processes); two network managers, a host and a client, through the online scene and a
// scene change; a client whose server is killed under it; and, in a private network, a client
// that finds a server by its broadcast and joins it while another key's server stays unheard;
// and a host killed under two clients, the first of which becomes the host while the second
// reconnects to it and gets its player back, and again with a thief among the clients whose claim
// for the old host's player the new host refuses, once on 127.0.0.1 and once on three machines of
// their own behind a bridge, where the thief's address gives it away; two managers placed through the match-making
// service and its relay; and a lobby whose two slots fill, drops a third
// client, starts the game when both players are ready and returns to the lobby on request.
// Every wait reads what the peers print and is bounded only by the hang guard.
#include "Runtime/Network/Testing/NetNamespace.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace TwoProcessTests
{
namespace
{
using Testing::ChildProcess;

// A UDP port free on 127.0.0.1 a moment ago: bound and released. It is drawn below the range the
// system hands out for port 0: the relays and clients of the tests running beside this one bind
// port 0, and one of them could otherwise be given this port before its host binds it.
int FreeUdpPort()
{
    static std::mt19937 draw(std::random_device{}());
    std::uniform_int_distribution<int> below(20000, 32000);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const int probe = socket(AF_INET, SOCK_DGRAM, 0);
        if (probe < 0)
            return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int port = below(draw);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(probe);
        if (free)
            return port;
    }
    return 0;
}

bool WaitForLine(ChildProcess& child, const std::string& line)
{
    return HangGuard::StepUntil([&] { return child.HasLine(line); }, [&] { child.Read(50); });
}

// Each line after the one before it in the peer's output; the first missing or early one.
std::string FirstOutOfOrder(const ChildProcess& child, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = child.all.find(line + "\n", at);
        if (found == std::string::npos)
            return line;
        at = found + line.size();
    }
    return "";
}

// A host's network manager, listening.
bool StartManagerHost(ChildProcess& host, int port)
{
    return host.Start({ORVANE_NET_PEER_PATH, "--role", "host", "--address", "127.0.0.1", "--port", std::to_string(port),
                       "--scenario", "manager", "--frames", "200000"}) &&
           WaitForLine(host, "{\"event\":\"listen\",\"port\":" + std::to_string(port) + "}");
}

bool StartServer(ChildProcess& server, int port, const char* scenario = "echo")
{
    return server.Start({ORVANE_NET_PEER_PATH, "--role", "server", "--address", "127.0.0.1", "--port",
                         std::to_string(port), "--scenario", scenario, "--frames", "200000", "--short-timeouts"}) &&
           WaitForLine(server, "{\"event\":\"listen\",\"port\":" + std::to_string(port) + "}");
}
} // namespace

TEST(NetPeerTwoProcesses, EchoOnBothChannelsThenDisconnect)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    ChildProcess server;
    ASSERT_TRUE(StartServer(server, port)) << server.all;

    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--address", "127.0.0.1", "--port",
                              std::to_string(port), "--scenario", "echo", "--frames", "200000", "--short-timeouts"}));
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"done\"}")) << client.all;
    EXPECT_TRUE(client.HasLine("{\"event\":\"connect\"}")) << client.all;
    EXPECT_TRUE(client.HasLine("{\"event\":\"echo\",\"channel\":0,\"count\":100,\"inOrder\":true}")) << client.all;
    const std::string unreliable = client.LineStarting("{\"event\":\"echo\",\"channel\":1,");
    EXPECT_NE(unreliable.find("\"duplicates\":false"), std::string::npos) << unreliable;
    EXPECT_EQ(client.LineStarting("{\"event\":\"error\""), "") << client.all;
    ASSERT_TRUE(WaitForLine(server, "{\"event\":\"disconnect\",\"conn\":1,\"error\":0}")) << server.all;
    EXPECT_TRUE(server.HasLine("{\"event\":\"connect\",\"conn\":1}")) << server.all;
    const int status = client.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(NetPeerTwoProcesses, ACommandRunsOnTheServersObjectAndItsStateComesBack)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    ChildProcess server;
    ASSERT_TRUE(StartServer(server, port, "command")) << server.all;

    ChildProcess client;
    ASSERT_TRUE(
        client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--address", "127.0.0.1", "--port",
                      std::to_string(port), "--scenario", "command", "--frames", "200000", "--short-timeouts"}));
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"done\"}")) << client.all << server.all;
    EXPECT_TRUE(client.HasLine("{\"event\":\"authority\",\"netId\":1,\"authority\":true}")) << client.all;
    EXPECT_TRUE(client.HasLine("{\"event\":\"updateVars\",\"netId\":1,\"value\":42}")) << client.all;
    ASSERT_TRUE(WaitForLine(server, "{\"event\":\"disconnect\",\"conn\":1,\"error\":0}")) << server.all;
    EXPECT_TRUE(server.HasLine("{\"event\":\"command\",\"netId\":1,\"arg\":42}")) << server.all;
    const int status = client.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(NetPeerTwoProcesses, AJoiningClientGetsTheSpawnsItsPlayerAndOnlyItsOwnCommandsRun)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    ChildProcess server;
    ASSERT_TRUE(StartServer(server, port, "spawn")) << server.all;

    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--address", "127.0.0.1", "--port",
                              std::to_string(port), "--scenario", "spawn", "--frames", "200000", "--short-timeouts"}));
    // The server answers both commands: the player's runs, the one for object 1 is refused.
    ASSERT_TRUE(WaitForLine(server, "{\"event\":\"command\",\"netId\":3,\"arg\":42}")) << server.all << client.all;
    ASSERT_TRUE(WaitForLine(server, "{\"event\":\"commandRefused\",\"netId\":1,\"conn\":1}")) << server.all;
    kill(client.pid, SIGTERM);
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"done\"}")) << client.all;

    const std::string spawn = "{\"event\":\"spawn\",\"netId\":";
    const std::string asset = ",\"assetId\":\"0123456789abcdef0123456789abcdef\"}";
    EXPECT_EQ(FirstOutOfOrder(client, {"{\"event\":\"connect\"}", "{\"event\":\"crc\"}",
                                       "{\"event\":\"spawnFinished\",\"state\":0}", spawn + "1" + asset,
                                       spawn + "2" + asset, "{\"event\":\"spawnFinished\",\"state\":1}",
                                       spawn + "3" + asset, "{\"event\":\"owner\",\"netId\":3,\"player\":0}"}),
              "")
        << client.all;
    EXPECT_EQ(FirstOutOfOrder(
                  server, {"{\"event\":\"connect\",\"conn\":1}", "{\"event\":\"addPlayer\",\"conn\":1,\"netId\":3}"}),
              "")
        << server.all;
    // The refused command changed nothing: object 1 never ran one.
    EXPECT_EQ(server.all.find("{\"event\":\"command\",\"netId\":1,"), std::string::npos) << server.all;
    ASSERT_TRUE(WaitForLine(server, "{\"event\":\"disconnect\",\"conn\":1}")) << server.all;
    const int status = client.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(NetPeerThreeProcesses, AHostAndTwoClientsShareSpawnsAListChangeAStateChangeAndTheDestruction)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    ChildProcess host;
    ASSERT_TRUE(
        host.Start({ORVANE_NET_PEER_PATH, "--role", "host", "--address", "127.0.0.1", "--port", std::to_string(port),
                    "--scenario", "world", "--clients", "2", "--frames", "200000", "--short-timeouts"}));
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"listen\",\"port\":" + std::to_string(port) + "}")) << host.all;
    ChildProcess clients[2];
    for (int i = 0; i < 2; ++i)
    {
        std::vector<std::string> arguments = {
            ORVANE_NET_PEER_PATH, "--role",     "client", "--address", "127.0.0.1", "--port",
            std::to_string(port), "--scenario", "world",  "--frames",  "200000",    "--short-timeouts"};
        if (i == 0)
            arguments.insert(arguments.end(), {"--command-value", "42"});
        ASSERT_TRUE(clients[i].Start(arguments));
        // One after the other: the first client's player is object 4, the second's 5.
        ASSERT_TRUE(WaitForLine(host, "{\"event\":\"addPlayer\",\"conn\":" + std::to_string(i + 1) +
                                          ",\"netId\":" + std::to_string(i + 4) + "}"))
            << host.all;
    }
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"destroyed\"}")) << host.all << clients[0].all << clients[1].all;
    const std::string off = "{\"event\":\"sceneObjectOff\",\"sceneId\":7}";
    for (ChildProcess& client : clients)
        ASSERT_TRUE(WaitForLine(client, off)) << client.all;
    for (ChildProcess& client : clients)
        kill(client.pid, SIGTERM);

    const std::string value = "{\"event\":\"value\",\"netId\":4,\"value\":42}";
    const std::string list = "{\"event\":\"syncList\",\"op\":0,\"index\":0,\"value\":7}";
    for (int i = 0; i < 2; ++i)
    {
        ChildProcess& client = clients[i];
        ASSERT_TRUE(WaitForLine(client, "{\"event\":\"done\"}")) << client.all;
        const std::string player = std::to_string(i + 4);
        EXPECT_EQ(FirstOutOfOrder(client,
                                  {"{\"event\":\"spawnFinished\",\"state\":0}",
                                   "{\"event\":\"spawn\",\"netId\":1,\"assetId\":\"0123456789abcdef0123456789abcdef\"}",
                                   "{\"event\":\"spawn\",\"netId\":2,\"sceneId\":7}",
                                   "{\"event\":\"spawnFinished\",\"state\":1}", list,
                                   "{\"event\":\"destroy\",\"netId\":1}", off}),
                  "")
            << client.all;
        // The state change and the destruction may come in one packet; the lines of a frame's
        // polls follow its handlers' lines.
        EXPECT_TRUE(client.HasLine(value)) << client.all;
        // Every object starts once; the client's own player is its local player.
        for (int netId = 1; netId <= 5; ++netId)
        {
            const std::string start = "{\"event\":\"start\",\"netId\":" + std::to_string(netId) + "}\n";
            const size_t first = client.all.find(start);
            EXPECT_NE(first, std::string::npos) << netId << client.all;
            EXPECT_EQ(client.all.find(start, first + 1), std::string::npos) << netId << client.all;
        }
        EXPECT_TRUE(client.HasLine("{\"event\":\"localPlayer\",\"netId\":" + player + ",\"player\":0}")) << client.all;
        const int status = client.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The host hears its own list change once, and its local client sees the state change.
    const size_t first = host.all.find(list + "\n");
    EXPECT_NE(first, std::string::npos) << host.all;
    EXPECT_EQ(host.all.find(list + "\n", first + 1), std::string::npos) << host.all;
    EXPECT_TRUE(host.HasLine(value)) << host.all;
    EXPECT_TRUE(host.HasLine("{\"event\":\"localPlayer\",\"netId\":3,\"player\":0}")) << host.all;
    kill(host.pid, SIGTERM);
    host.Wait();
}

TEST(NetPeerTwoProcesses, TwoManagersLoadTheOnlineSceneEachPlayerAtItsOwnStartAndChangeSceneTogether)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    ChildProcess host;
    ASSERT_TRUE(StartManagerHost(host, port)) << host.all;
    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--address", "127.0.0.1", "--port",
                              std::to_string(port), "--scenario", "manager", "--frames", "200000"}));
    // The host's scene change after the client's player makes the client not ready; it loads
    // the scene again and becomes ready once more.
    const std::vector<std::string> clientLines = {
        "{\"event\":\"scene\",\"name\":\"NetArena\"}", "{\"event\":\"ready\"}",
        "{\"event\":\"player\",\"local\":true,\"start\":1}", "{\"event\":\"notReady\"}",
        "{\"event\":\"scene\",\"name\":\"NetArena\"}", "{\"event\":\"ready\"}"};
    ASSERT_TRUE(HangGuard::StepUntil([&] { return FirstOutOfOrder(client, clientLines).empty(); },
                                     [&] { client.Read(50); }))
        << client.all << host.all;
    const std::vector<std::string> hostLines = {"{\"event\":\"scene\",\"name\":\"NetArena\"}",
                                                "{\"event\":\"player\",\"conn\":0,\"start\":0}",
                                                "{\"event\":\"player\",\"conn\":1,\"start\":1}"};
    ASSERT_TRUE(HangGuard::StepUntil([&] { return FirstOutOfOrder(host, hostLines).empty(); }, [&] { host.Read(50); }))
        << host.all;
    kill(client.pid, SIGTERM);
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"done\"}")) << client.all;
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"disconnect\",\"conn\":1,\"playersDestroyed\":1}")) << host.all;
    const int clientStatus = client.Wait();
    EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0) << clientStatus;
    kill(host.pid, SIGTERM);
    const int hostStatus = host.Wait();
    EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0) << hostStatus;
}

// The two managers again, placed through the match-making service instead of a given address: the
// host creates a match, the client finds it in the list and joins it, and both reach each other
// through the relay the service names.
TEST(NetPeerTwoProcesses, TwoManagersMeetThroughTheMatchServiceAndTheRelay)
{
    ChildProcess relay;
    ASSERT_TRUE(relay.Start({ORVANE_RELAY_SIM_PATH, "--listen", "127.0.0.1:0"}));
    const std::string relayPrefix = "relay-sim: listening on 127.0.0.1:";
    ASSERT_TRUE(HangGuard::StepUntil([&] { return Testing::PortAfter(relay.LineStarting(relayPrefix), relayPrefix) != 0; },
                                     [&] { ASSERT_TRUE(relay.Read(50)) << relay.all; }));
    const int relayPort = Testing::PortAfter(relay.LineStarting(relayPrefix), relayPrefix);
    ChildProcess service;
    ASSERT_TRUE(service.Start(
        {ORVANE_MATCH_SIM_PATH, "--port", "0", "--relay", "127.0.0.1:" + std::to_string(relayPort)}));
    const std::string servicePrefix = "match-sim: listening on http://127.0.0.1:";
    ASSERT_TRUE(HangGuard::StepUntil(
        [&] { return Testing::PortAfter(service.LineStarting(servicePrefix), servicePrefix) != 0; },
        [&] { ASSERT_TRUE(service.Read(50)) << service.all; }));
    const std::string servicePort = std::to_string(Testing::PortAfter(service.LineStarting(servicePrefix), servicePrefix));

    ChildProcess host;
    ASSERT_TRUE(host.Start({ORVANE_NET_PEER_PATH, "--role", "host", "--scenario", "match", "--match-port", servicePort,
                            "--frames", "200000"}));
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"matchCreated\",\"name\":\"default\",\"relayPort\":" +
                                      std::to_string(relayPort) + "}"))
        << host.all;
    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--scenario", "match", "--match-port",
                              servicePort, "--frames", "200000"}));
    const std::vector<std::string> clientLines = {
        "{\"event\":\"matchListed\",\"name\":\"default\"}", "{\"event\":\"matchJoined\"}",
        "{\"event\":\"scene\",\"name\":\"NetArena\"}", "{\"event\":\"ready\"}",
        "{\"event\":\"player\",\"local\":true,\"start\":1}"};
    ASSERT_TRUE(HangGuard::StepUntil([&] { return FirstOutOfOrder(client, clientLines).empty(); },
                                     [&] { client.Read(50); }))
        << client.all << host.all << relay.all;
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"player\",\"conn\":1,\"start\":1}")) << host.all;
    EXPECT_TRUE(WaitForLine(relay, "relay-sim: host registered as node 1")) << relay.all;
    kill(client.pid, SIGTERM);
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"done\"}")) << client.all;
    const int clientStatus = client.Wait();
    EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0) << clientStatus;
    for (ChildProcess* peer : {&host, &service, &relay})
    {
        kill(peer->pid, SIGTERM);
        const int status = peer->Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << peer->all;
    }
}

TEST(NetPeerTwoProcesses, AFloodingClientGetsAtMostThirtyThreePlayersAllDestroyedWhenItLeaves)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    ChildProcess host;
    ASSERT_TRUE(StartManagerHost(host, port)) << host.all;
    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--address", "127.0.0.1", "--port",
                              std::to_string(port), "--scenario", "manager-flood", "--frames", "200000"}));
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"flooded\"}")) << client.all;
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"players\",\"conn\":1,\"count\":33}")) << host.all;
    kill(client.pid, SIGTERM);
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"done\"}")) << client.all;
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"disconnect\",\"conn\":1,\"playersDestroyed\":33}")) << host.all;
    EXPECT_EQ(host.all.find("\"count\":34"), std::string::npos) << host.all;
    client.Wait();
    kill(host.pid, SIGTERM);
    const int hostStatus = host.Wait();
    EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0) << hostStatus;
}

TEST(NetPeerTwoProcesses, AKilledServerEndsTheClientsConnectionWithoutAnErrorMessage)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    ChildProcess server;
    ASSERT_TRUE(StartServer(server, port)) << server.all;
    ChildProcess client;
    ASSERT_TRUE(client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--address", "127.0.0.1", "--port",
                              std::to_string(port), "--scenario", "hold", "--frames", "200000", "--short-timeouts"}));
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"connect\"}")) << client.all;
    ASSERT_TRUE(WaitForLine(server, "{\"event\":\"connect\",\"conn\":1}")) << server.all;
    kill(server.pid, SIGKILL);
    server.Wait();
    // The time-out ends the connection: a disconnect, and no error message.
    ASSERT_TRUE(WaitForLine(client, "{\"event\":\"disconnect\"}")) << client.all;
    EXPECT_EQ(client.LineStarting("{\"event\":\"error\""), "") << client.all;
    const int status = client.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Broadcasts stay inside a private network: loopback for the game's traffic, and a pair of linked
// interfaces (10.99.0.1 and .2) whose broadcast address returns every announcement.
TEST(NetPeerDiscovery, AClientHearsAServerJoinsItThroughTheButtonAndNeverHearsAnotherKey)
{
    const auto body = []() -> std::string {
        const auto discovery = [](ChildProcess& peer, std::vector<std::string> more) {
            std::vector<std::string> arguments = {ORVANE_NET_PEER_PATH, "--scenario", "discovery", "--frames",
                                                  "200000"};
            arguments.insert(arguments.end(), more.begin(), more.end());
            return peer.Start(arguments);
        };
        const std::string broadcasting = "{\"event\":\"broadcasting\",\"port\":47777}";
        ChildProcess host;
        ChildProcess other;
        if (!discovery(host, {"--role", "server", "--port", "7777"}) || !WaitForLine(host, broadcasting))
            return "host: " + host.all;
        if (!discovery(other, {"--role", "server", "--port", "7788", "--key", "1234"}) ||
            !WaitForLine(other, broadcasting))
            return "other host: " + other.all;
        ChildProcess client;
        if (!discovery(client, {"--role", "client"}) ||
            !WaitForLine(client, "{\"event\":\"listened\",\"broadcasts\":10}"))
            return "client: " + client.all;
        const std::string order = FirstOutOfOrder(
            client, {"{\"event\":\"heard\",\"from\":\"10.99.0.1\",\"data\":\"orvane-net:127.0.0.1:7777\"}",
                     "{\"event\":\"join\",\"address\":\"127.0.0.1\",\"port\":7777}", "{\"event\":\"ready\"}"});
        if (!order.empty())
            return "client misses " + order + ": " + client.all;
        if (client.all.find("7788") != std::string::npos)
            return "the other key's server was heard: " + client.all;
        if (!WaitForLine(host, "{\"event\":\"joined\",\"conn\":1}"))
            return "host saw no join: " + host.all;
        const int status = client.Wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "client ended with " + std::to_string(status);
        return "";
    };
    const NetNamespace::Outcome outcome =
        NetNamespace::Run({"link add d0 type veth peer name d1", "addr add 10.99.0.1/24 dev d0",
                           "addr add 10.99.0.2/24 dev d1", "link set d0 up", "link set d1 up"},
                          body);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.reason;
    EXPECT_EQ(outcome.failure, "");
}

TEST(NetPeerThreeProcesses, AKilledHostsGameGoesOnAtTheLowestClientWhichHandsTheOtherItsPlayerBack)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    const auto migration = [port](ChildProcess& peer, const char* role) {
        return peer.Start({ORVANE_NET_PEER_PATH, "--role", role, "--address", "127.0.0.1", "--port",
                           std::to_string(port), "--scenario", "migration", "--frames", "400000"});
    };
    const std::string listen = "{\"event\":\"listen\",\"port\":" + std::to_string(port) + "}";
    ChildProcess host;
    ASSERT_TRUE(migration(host, "host") && WaitForLine(host, listen)) << host.all;
    ChildProcess b;
    ASSERT_TRUE(migration(b, "client") && WaitForLine(b, "{\"event\":\"peers\",\"count\":2,\"you\":1}")) << b.all;
    ChildProcess c;
    ASSERT_TRUE(migration(c, "client")) << c.all;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !c.LineStarting("{\"event\":\"listed\",").empty(); },
                                     [&] { c.Read(50); }))
        << c.all;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return !b.LineStarting("{\"event\":\"listed\",").empty(); },
                                     [&] { b.Read(50); }))
        << b.all;
    const std::string listed = c.LineStarting("{\"event\":\"listed\",");
    const std::string netId = listed.substr(listed.rfind(':') + 1, listed.size() - listed.rfind(':') - 2);

    kill(host.pid, SIGKILL);
    host.Wait();
    ASSERT_TRUE(WaitForLine(b, "{\"event\":\"newHost\",\"self\":true}")) << b.all;
    ASSERT_TRUE(WaitForLine(b, listen)) << b.all;
    ASSERT_TRUE(WaitForLine(c, "{\"event\":\"newHost\",\"self\":false}")) << c.all;
    kill(c.pid, SIGUSR2); // the new host listens
    ASSERT_TRUE(WaitForLine(c, "{\"event\":\"reclaimed\",\"netId\":" + netId + "}")) << c.all << b.all;
    EXPECT_TRUE(WaitForLine(b, "{\"event\":\"players\",\"count\":2}")) << b.all;
    EXPECT_EQ(b.all.find("claim refused"), std::string::npos) << b.all;
}

// A thief among the clients: once its own player is back at the new host, it claims the old host's
// player under the old host's connection. The new host refuses that claim and hands nothing over;
// the honest client still gets its player back, and so does the old host when it rejoins. All peers
// share 127.0.0.1, so the claim's address matches the old host's: the refusal is the binding of a
// claimant to the first old connection it took back.
TEST(NetPeerFourProcesses, AClaimForTheOldHostsPlayerFromAClientThatTookItsOwnBackIsRefusedAndTheGameGoesOn)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    const auto start = [port](ChildProcess& peer, const char* role, const char* scenario)
    {
        return peer.Start({ORVANE_NET_PEER_PATH, "--role", role, "--address", "127.0.0.1", "--port",
                           std::to_string(port), "--scenario", scenario, "--frames", "400000"});
    };
    const auto listedNetId = [](ChildProcess& peer)
    {
        if (!HangGuard::StepUntil([&] { return !peer.LineStarting("{\"event\":\"listed\",").empty(); },
                                  [&] { peer.Read(50); }))
            return std::string();
        const std::string listed = peer.LineStarting("{\"event\":\"listed\",");
        return listed.substr(listed.rfind(':') + 1, listed.size() - listed.rfind(':') - 2);
    };
    const std::string listen = "{\"event\":\"listen\",\"port\":" + std::to_string(port) + "}";
    ChildProcess host;
    ASSERT_TRUE(start(host, "host", "migration") && WaitForLine(host, listen)) << host.all;
    ChildProcess b;
    ASSERT_TRUE(start(b, "client", "migration") && WaitForLine(b, "{\"event\":\"peers\",\"count\":2,\"you\":1}"))
        << b.all;
    ChildProcess c;
    ASSERT_TRUE(start(c, "client", "migration") && WaitForLine(c, "{\"event\":\"peers\",\"count\":3,\"you\":2}"))
        << c.all;
    ChildProcess thief;
    ASSERT_TRUE(start(thief, "client", "migration-thief") &&
                WaitForLine(thief, "{\"event\":\"peers\",\"count\":4,\"you\":3}"))
        << thief.all;
    // Every client has the list with all four players before the host goes.
    for (ChildProcess* peer : {&b, &c})
        ASSERT_TRUE(
            WaitForLine(*peer, "{\"event\":\"peers\",\"count\":4,\"you\":" + std::string(peer == &b ? "1" : "2") + "}"))
            << peer->all;
    const std::string hostNetId = listedNetId(host);
    const std::string cNetId = listedNetId(c);
    const std::string thiefNetId = listedNetId(thief);
    ASSERT_FALSE(hostNetId.empty()) << host.all;
    ASSERT_FALSE(cNetId.empty()) << c.all;
    ASSERT_FALSE(thiefNetId.empty()) << thief.all;

    // The host ends hosting and waits to be told to rejoin.
    kill(host.pid, SIGUSR1);
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"stopped\"}")) << host.all;
    ASSERT_TRUE(WaitForLine(b, "{\"event\":\"newHost\",\"self\":true}")) << b.all;
    ASSERT_TRUE(WaitForLine(b, listen)) << b.all;
    for (ChildProcess* peer : {&c, &thief})
    {
        ASSERT_TRUE(WaitForLine(*peer, "{\"event\":\"newHost\",\"self\":false}")) << peer->all;
        kill(peer->pid, SIGUSR2); // the new host listens
    }
    ASSERT_TRUE(WaitForLine(thief, "{\"event\":\"reclaimed\",\"netId\":" + thiefNetId + "}")) << thief.all << b.all;
    ASSERT_TRUE(HangGuard::StepUntil(
        [&] { return !thief.LineStarting("{\"event\":\"forged\",\"oldConnectionId\":0,").empty(); },
        [&] { thief.Read(50); }))
        << thief.all;
    ASSERT_TRUE(WaitForLine(b, "{\"event\":\"claimRefused\",\"oldConnectionId\":0}")) << b.all;
    ASSERT_TRUE(WaitForLine(c, "{\"event\":\"reclaimed\",\"netId\":" + cNetId + "}")) << c.all << b.all;
    // The new host goes on with its own player, C's and the thief's; the old host's is still its own
    // to claim, and it gets it back at the new host's address.
    EXPECT_TRUE(WaitForLine(b, "{\"event\":\"players\",\"count\":3}")) << b.all;
    kill(host.pid, SIGUSR2);
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"reconnect\",\"address\":\"127.0.0.1\"}")) << host.all;
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"reclaimed\",\"netId\":" + hostNetId + "}")) << host.all << b.all;
    EXPECT_TRUE(WaitForLine(b, "{\"event\":\"players\",\"count\":4}")) << b.all;
    // The only refusal is the forgery.
    EXPECT_EQ(b.all.find("{\"event\":\"claimRefused\",\"oldConnectionId\":0}"),
              b.all.rfind("{\"event\":\"claimRefused\""))
        << b.all;
    // The host stopped on purpose: each client heard its disconnect rather than waiting it out.
    for (ChildProcess* peer : {&b, &c, &thief})
        EXPECT_EQ(peer->all.find("disconnected by timeout"), std::string::npos) << peer->all;
}

// The same game on three machines of their own, joined by a bridge: the old host H at 10.99.1.1,
// B at .2 and a thief at .3. Once H has stopped, the thief's first claim at B is for H's player,
// before its own, so no claim binds it yet: B refuses it because it comes from the thief's address,
// not from where B reached H. The thief then gets its own player back, and H, rejoining at B's
// address, gets its own.
TEST(NetPeerBridgedProcesses, AClaimForTheOldHostsPlayerFromAnotherAddressIsRefusedAndTheGameGoesOn)
{
    const std::string port = "7777"; // each peer's own; the private network has no one else
    const auto body = [&](NetNamespace::Bridge& bridge) -> std::string
    {
        ChildProcess host;
        ChildProcess b;
        ChildProcess thief;
        const auto start =
            [&](size_t member, ChildProcess& peer, const char* role, const char* scenario, bool forgeFirst)
        {
            std::vector<std::string> arguments = {
                ORVANE_NET_PEER_PATH, "--role", role,       "--address", "10.99.1.1", "--port", port,
                "--scenario",         scenario, "--frames", "400000"};
            if (forgeFirst)
                arguments.push_back("--forge-first");
            return bridge.Within(member, [&] { return peer.Start(arguments); });
        };
        const auto netIdOf = [](ChildProcess& peer)
        {
            if (!HangGuard::StepUntil([&] { return !peer.LineStarting("{\"event\":\"listed\",").empty(); },
                                      [&] { peer.Read(50); }))
                return std::string();
            const std::string listed = peer.LineStarting("{\"event\":\"listed\",");
            return listed.substr(listed.rfind(':') + 1, listed.size() - listed.rfind(':') - 2);
        };
        const std::string listen = "{\"event\":\"listen\",\"port\":" + port + "}";
        if (!start(0, host, "host", "migration", false) || !WaitForLine(host, listen))
            return "host did not listen: " + host.all;
        if (!start(1, b, "client", "migration", false) ||
            !WaitForLine(b, "{\"event\":\"peers\",\"count\":2,\"you\":1}"))
            return "B has no list: " + b.all;
        if (!start(2, thief, "client", "migration-thief", true) ||
            !WaitForLine(thief, "{\"event\":\"peers\",\"count\":3,\"you\":2}"))
            return "the thief has no list: " + thief.all;
        if (!WaitForLine(b, "{\"event\":\"peers\",\"count\":3,\"you\":1}"))
            return "B's list lacks the thief: " + b.all;
        const std::string hostNetId = netIdOf(host);
        const std::string thiefNetId = netIdOf(thief);
        if (hostNetId.empty() || thiefNetId.empty())
            return "no player: " + host.all + thief.all;

        kill(host.pid, SIGUSR1);
        if (!WaitForLine(host, "{\"event\":\"stopped\"}"))
            return "host did not stop: " + host.all;
        if (!WaitForLine(b, "{\"event\":\"newHost\",\"self\":true}") || !WaitForLine(b, listen))
            return "B is not the new host: " + b.all;
        if (!WaitForLine(thief, "{\"event\":\"newHost\",\"self\":false}"))
            return "the thief did not pick B: " + thief.all;
        kill(thief.pid, SIGUSR2); // the new host listens
        if (!WaitForLine(thief, "{\"event\":\"reconnect\",\"address\":\"10.99.1.2\"}"))
            return "the thief did not go to B's address: " + thief.all;
        if (!WaitForLine(thief, "{\"event\":\"forged\",\"oldConnectionId\":0,\"netId\":" + hostNetId + "}"))
            return "the thief forged nothing: " + thief.all;
        if (!WaitForLine(b, "{\"event\":\"claimRefused\",\"oldConnectionId\":0}"))
            return "B did not refuse the forgery: " + b.all;
        // The engine's own line follows the event.
        const std::string why = "NetworkMigrationManager: claim refused (another address): claimant ";
        const std::string what = ", old connection 0, netId " + hostNetId;
        if (!HangGuard::StepUntil(
                [&]
                {
                    const std::string line = b.LineStarting(why);
                    return line.size() > why.size() + what.size() &&
                           line.compare(line.size() - what.size(), what.size(), what) == 0;
                },
                [&] { b.Read(50); }))
            return "B refused the forgery for another reason than its address: " + b.all;
        if (!WaitForLine(thief, "{\"event\":\"reclaimed\",\"netId\":" + thiefNetId + "}"))
            return "the thief's own claim failed: " + thief.all + b.all;
        if (!WaitForLine(b, "{\"event\":\"players\",\"count\":2}"))
            return "B does not hold its own and the thief's player: " + b.all;

        // H's player was never handed over: it is H's to claim, from H's own address.
        kill(host.pid, SIGUSR2);
        if (!WaitForLine(host, "{\"event\":\"reconnect\",\"address\":\"10.99.1.2\"}"))
            return "host did not rejoin at B's address: " + host.all;
        if (!WaitForLine(host, "{\"event\":\"reclaimed\",\"netId\":" + hostNetId + "}"))
            return "host's own claim failed: " + host.all + b.all;
        if (!WaitForLine(b, "{\"event\":\"players\",\"count\":3}"))
            return "B does not hold all three players: " + b.all;
        if (b.all.find("{\"event\":\"claimRefused\",\"oldConnectionId\":0}") !=
            b.all.rfind("{\"event\":\"claimRefused\""))
            return "B refused more than the forgery: " + b.all;
        for (ChildProcess* peer : {&b, &thief})
            if (peer->all.find("disconnected by timeout") != std::string::npos)
                return "a client waited the stopped host out: " + peer->all;
        return "";
    };
    const NetNamespace::Outcome outcome =
        NetNamespace::RunBridged({"10.99.1.1/24", "10.99.1.2/24", "10.99.1.3/24"}, body);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.reason;
    EXPECT_EQ(outcome.failure, "");
}

TEST(NetPeerThreeProcesses, ALobbyFillsDropsAThirdStartsWhenBothAreReadyAndReturns)
{
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    const auto lobby = [port](ChildProcess& peer, const char* role) {
        return peer.Start({ORVANE_NET_PEER_PATH, "--role", role, "--address", "127.0.0.1", "--port",
                           std::to_string(port), "--scenario", "lobby", "--frames", "400000"});
    };
    const auto ready = [](int slot, bool state) {
        return "{\"event\":\"lobbyPlayer\",\"slot\":" + std::to_string(slot) + ",\"ready\":" +
               (state ? "true" : "false") + "}";
    };
    ChildProcess host;
    ASSERT_TRUE(lobby(host, "host") && WaitForLine(host, "{\"event\":\"listen\",\"port\":" + std::to_string(port) + "}"))
        << host.all;
    ChildProcess a;
    ASSERT_TRUE(lobby(a, "client") && WaitForLine(a, ready(0, false)) && WaitForLine(a, ready(1, false))) << a.all;
    ChildProcess b;
    ASSERT_TRUE(lobby(b, "client") && WaitForLine(b, "{\"event\":\"dropped\",\"player\":false}")) << b.all;

    // A's ready starts nothing; the host's, once it sees A ready, starts both.
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"gamePlayer\",\"slot\":0}")) << host.all;
    ASSERT_TRUE(WaitForLine(host, "{\"event\":\"gamePlayer\",\"slot\":1}")) << host.all;
    EXPECT_EQ(FirstOutOfOrder(host, {ready(0, false), ready(1, false), ready(1, true), "{\"event\":\"saidReady\"}",
                                     "{\"event\":\"scene\",\"name\":\"Arena\"}"}),
              "")
        << host.all;
    ASSERT_TRUE(WaitForLine(a, "{\"event\":\"scene\",\"name\":\"Arena\"}")) << a.all;
    EXPECT_EQ(FirstOutOfOrder(a, {"{\"event\":\"saidReady\"}", ready(1, true), "{\"event\":\"scene\",\"name\":\"Arena\"}"}),
              "")
        << a.all;

    // A's return request brings both lobby players back, not ready, on both. The server clears
    // the flags as it changes the scene, so on the host they turn false before the lobby has
    // loaded; on a client either way. What holds is each slot's last state once back.
    ASSERT_TRUE(WaitForLine(a, "{\"event\":\"askedReturn\"}")) << a.all;
    for (ChildProcess* peer : {&host, &a})
    {
        ASSERT_TRUE(HangGuard::StepUntil(
            [&] {
                const size_t arena = peer->all.find("{\"event\":\"scene\",\"name\":\"Arena\"}");
                if (arena == std::string::npos ||
                    peer->all.find("{\"event\":\"scene\",\"name\":\"Lobby\"}", arena) == std::string::npos)
                    return false;
                for (int slot : {0, 1})
                {
                    const size_t unready = peer->all.rfind(ready(slot, false) + "\n");
                    if (unready == std::string::npos || unready < arena ||
                        peer->all.find(ready(slot, true), unready) != std::string::npos)
                        return false;
                }
                return true;
            },
            [&] { peer->Read(50); }))
            << peer->all;
    }
    EXPECT_EQ(b.LineStarting("{\"event\":\"lobbyPlayer\""), "") << b.all;
}
} // namespace TwoProcessTests

namespace TwoProcessTests
{
namespace
{
// A client of the sync scenarios through the relay's port.
bool StartSyncClient(ChildProcess& client, int port, const char* scenario)
{
    return client.Start({ORVANE_NET_PEER_PATH, "--role", "client", "--address", "127.0.0.1", "--port",
                         std::to_string(port), "--scenario", scenario, "--frames", "200000"});
}

bool WaitForLineStarting(ChildProcess& child, const std::string& prefix)
{
    return HangGuard::StepUntil([&] { return !child.LineStarting(prefix).empty(); }, [&] { child.Read(50); });
}

// What a peer has printed so far, for a failure message: its output is read only while a test
// waits on it.
std::string Drained(ChildProcess& child)
{
    for (size_t before = std::string::npos; before != child.all.size();)
    {
        before = child.all.size();
        if (!child.Read(50))
            break;
    }
    return child.all;
}

size_t CountOf(const ChildProcess& child, const std::string& line)
{
    size_t count = 0;
    for (size_t at = child.all.find(line + "\n"); at != std::string::npos; at = child.all.find(line + "\n", at + 1))
        ++count;
    return count;
}
} // namespace

// A host, an owner and an observer through a relay that drops 10 %, duplicates 5 % and reorders
// 10 % of the datagrams (seed 7): the owner's moved player comes to rest at its destination on the
// observer with its turret turned and its lamp lit and flashed once, the host relaying it; a
// forger's transform, child and animator messages for that player are refused, one warning each,
// and move nothing, switch nothing off and flash nothing.
TEST(NetPeerTwoProcesses, ThreeProcessesThroughALossyRelaySeeTheOwnersPlayerComeToRest)
{
    // The host takes a port of its own choosing: a port found free beforehand can be taken by
    // another process (a relay, a client) before the host binds it.
    ChildProcess host;
    ASSERT_TRUE(host.Start({ORVANE_NET_PEER_PATH, "--role", "host", "--address", "127.0.0.1", "--port", "0",
                            "--scenario", "sync-host", "--frames", "400000"}));
    const std::string listen = "{\"event\":\"listen\",\"port\":";
    ASSERT_TRUE(WaitForLineStarting(host, listen)) << host.all;
    const int port = std::stoi(host.LineStarting(listen).substr(listen.size()));
    ASSERT_NE(port, 0) << host.all;
    ChildProcess relay;
    ASSERT_TRUE(
        relay.Start({ORVANE_UDP_IMPAIR_PATH, "--listen", "127.0.0.1:0", "--to", "127.0.0.1:" + std::to_string(port),
                     "--seed", "7", "--drop", "0.1", "--dup", "0.05", "--reorder", "0.1"}));
    const std::string listening = "udp-impair: listening on 127.0.0.1:";
    ASSERT_TRUE(WaitForLineStarting(relay, listening)) << relay.all;
    const int relayPort = std::stoi(relay.LineStarting(listening).substr(listening.size()));

    ChildProcess observer;
    ASSERT_TRUE(StartSyncClient(observer, relayPort, "sync-observer"));
    ASSERT_TRUE(WaitForLine(observer, "{\"event\":\"spawnFinished\",\"state\":1}")) << observer.all;
    ChildProcess owner;
    ASSERT_TRUE(StartSyncClient(owner, relayPort, "sync-owner"));
    ASSERT_TRUE(WaitForLine(owner, "{\"event\":\"moved\",\"to\":[2,0,0]}"))
        << owner.all << "host:\n" << Drained(host) << "relay:\n" << Drained(relay);
    const std::string relayed = "{\"event\":\"relay\",\"netId\":";
    ASSERT_TRUE(WaitForLineStarting(host, relayed)) << host.all;
    const std::string netId = host.LineStarting(relayed).substr(relayed.size());
    const std::string restPrefix = "{\"event\":\"atRest\",\"netId\":" + netId.substr(0, netId.size() - 1) + ",\"err\":";
    // Each of the observer's waits depends on what the owner sent and the host forwarded: a
    // failure prints every side.
    const auto everyone = [&]
    { return observer.all + "owner:\n" + Drained(owner) + "host:\n" + Drained(host) + "relay:\n" + Drained(relay); };
    ASSERT_TRUE(WaitForLineStarting(observer, restPrefix)) << everyone();
    const float err = std::stof(observer.LineStarting(restPrefix).substr(restPrefix.size()));
    EXPECT_LE(err, 0.05f);
    ASSERT_TRUE(WaitForLine(observer, "{\"event\":\"child\",\"angle\":90}")) << everyone();
    const std::string lit = "{\"event\":\"param\",\"name\":\"Lit\",\"value\":true}";
    const std::string flash = "{\"event\":\"trigger\",\"name\":\"Flash\"}";
    ASSERT_TRUE(WaitForLine(observer, lit)) << everyone();
    ASSERT_TRUE(WaitForLine(observer, flash)) << everyone();

    ChildProcess forger;
    ASSERT_TRUE(StartSyncClient(forger, relayPort, "sync-forger"));
    ASSERT_TRUE(WaitForLineStarting(forger, "{\"event\":\"forged\",\"netId\":" + netId))
        << forger.all << "host:\n" << Drained(host) << "relay:\n" << Drained(relay);
    ASSERT_TRUE(HangGuard::StepUntil(
        [&] {
            for (const char* msg : {"6", "16", "40", "41", "42"})
                if (!host.HasLine(std::string("{\"event\":\"refused\",\"msg\":") + msg + "}"))
                    return false;
            return true;
        },
        [&] { host.Read(50); }))
        << host.all;
    for (const char* msg : {"6", "16", "40", "41", "42"})
        EXPECT_EQ(CountOf(host, std::string("{\"event\":\"refused\",\"msg\":") + msg + "}"), 1u) << msg << host.all;
    // The forged move was refused: the observer's copy never left its rest.
    EXPECT_EQ(CountOf(observer, observer.LineStarting(restPrefix)), 1u) << observer.all;
    // Time for a wrongly forwarded claim to arrive; a right run waits no longer for it.
    observer.Read(200);
    EXPECT_EQ(CountOf(observer, "{\"event\":\"param\",\"name\":\"Lit\",\"value\":false}"), 0u) << observer.all;
    EXPECT_EQ(CountOf(observer, flash), 1u) << observer.all;

    for (ChildProcess* client : {&forger, &owner, &observer})
    {
        kill(client->pid, SIGTERM);
        client->Wait();
    }
    kill(relay.pid, SIGTERM);
    relay.Wait();
    kill(host.pid, SIGTERM);
    host.Wait();
}
} // namespace TwoProcessTests

/*
 * Tests a host's dealings with a relay server, played here by plain loopback sockets. RawRelay
 * only collects what the host sends, and the registration tests hand it byte-exact replies and
 * compare states, events and packets. ForwardingRelay also answers connect requests and passes
 * relayed packets on by destination node, so that two real hosts can connect through it. Most
 * tests step a test clock by hand. The last one uses real time and two threads, where one steps
 * hosts and relay and the other sends, takes events and renews the registration.
 */
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/VirtualUserHost.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace RelayHostTests
{
namespace
{
using namespace Zarnet;

// All sixteen bytes of the two ids differ, so a shifted or swapped field in a packet cannot
// compare equal.
constexpr uint64_t kNetwork = 0x1122334455667788ull;
constexpr uint64_t kSource = 0x99AABBCCDDEEFF00ull;

// The relay server's socket: what the host sends it, read at once (loopback delivers at send).
class RawRelay
{
public:
    // Binds to loopback with port 0 and reads the address back, so Port() and Address() give what
    // the system chose.
    RawRelay()
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        m_Address.sin_family = AF_INET;
        m_Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<const sockaddr*>(&m_Address), sizeof(m_Address));
        socklen_t length = sizeof(m_Address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&m_Address), &length);
    }
    ~RawRelay() { close(m_Socket); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    RawRelay(const RawRelay&) = delete;
    RawRelay& operator=(const RawRelay&) = delete;
    uint16_t Port() const { return ntohs(m_Address.sin_port); }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&m_Address); }
    // Empties the socket and returns one entry per datagram, in the order they are read. A second
    // call returns only what came since.
    std::vector<std::vector<uint8_t>> TakeAll() const
    {
        std::vector<std::vector<uint8_t>> all;
        for (;;)
        {
            std::vector<uint8_t> bytes(4096);
            // The socket itself is blocking, so this flag is what makes recv fail, and the loop
            // end, once nothing is waiting.
            const ssize_t n = recv(m_Socket, bytes.data(), bytes.size(), MSG_DONTWAIT);
            if (n < 0)
                return all;
            bytes.resize(static_cast<size_t>(n));
            all.push_back(bytes);
        }
    }

protected:
    int m_Socket = -1;
    sockaddr_in m_Address{};
};

// Builds the relay's answer of 10 bytes: two zero bytes, the kind, the error code, then
// connection, destination node and source node with two bytes each.
std::vector<uint8_t> Reply(uint8_t error, uint16_t connection, uint16_t destination, uint16_t source)
{
    std::vector<uint8_t> p(kRelayConnectReplySize, 0);
    p[2] = kPacketRelayConnect;
    p[3] = error;
    WriteU16(&p[4], connection);
    WriteU16(&p[6], destination);
    WriteU16(&p[8], source);
    return p;
}

std::vector<uint8_t> RelayDisconnect(uint64_t network)
{
    std::vector<uint8_t> p(kRelayDisconnectFromRelaySize, 0);
    p[2] = kPacketRelayDisconnect;
    // The id starts at the odd offset 3, so it is copied as bytes instead of being written through
    // a pointer.
    std::memcpy(&p[3], &network, sizeof(network));
    return p;
}

// One host and the relay it registers with. The host is declared after the topology and the buses
// it is built from, so it is destroyed before them.
struct RelaySide
{
    ZarnetHostTopology topology;
    CommunicationBuses buses{2000, 64, 64};
    std::unique_ptr<VirtualUserHost> host;
    RawRelay relay;

    RelaySide()
    {
        topology.MaxDefaultConnections = 1;
        topology.DefaultConfig.AddChannel(kQosReliable); // the native defaults: 10 attempts, 5,000 ms timeouts
        host = std::make_unique<VirtualUserHost>(topology, buses);
        EXPECT_TRUE(host->Init("127.0.0.1", 0));
    }
    bool Register()
    {
        uint8_t error = 0;
        // The 7 comes out again at byte 23 of the request, where the registration test reads it.
        return host->ConnectAsNetworkHost("127.0.0.1", relay.Port(), kNetwork, kSource, 7, error);
    }
    // Only the send pass runs. What the relay answers is handed in by FromRelay, so each test
    // decides exactly when a reply arrives.
    void Step(double ms)
    {
        TransportTestClock::s_NowMs += ms;
        host->GetHost()->UpdateSend();
    }
    // Passes the relay's own address as the sender, because a reply from another address is
    // ignored.
    void FromRelay(const std::vector<uint8_t>& bytes)
    {
        host->GetHost()->HandleDatagramForTests(bytes.data(), static_cast<uint16_t>(bytes.size()), relay.Address(),
                                                sizeof(sockaddr_in));
    }
};
} // namespace

TEST(ZarnetRelayHost, RegistrationRequestAndItsRepliesTable)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> reply;
        bool fromRelay;
        int32_t state;
        const char* log;
    };
    // Three outcomes are possible. A reply that is malformed, from a stranger or out of range
    // leaves the host connecting; an error code or two different nodes end the attempt; a correct
    // reply with the same node twice registers the host.
    const Case cases[] = {
        {"11 bytes", [] { std::vector<uint8_t> r = Reply(0, 0, 42, 42); r.push_back(0); return r; }(), true,
         kRelayConnecting, "Log: malformed connection packet from relay come in"},
        {"from another address", Reply(0, 0, 42, 42), false, kRelayConnecting, nullptr},
        {"an error code", Reply(3, 0, 42, 42), true, kRelayDisconnected,
         "Error: host connection request failed with error code {3}"},
        {"nodes that differ", Reply(0, 0, 42, 43), true, kRelayDisconnected,
         "Error: host connection request failed host nodeid assignment"},
        {"a connection out of range", Reply(0, 9, 42, 42), true, kRelayConnecting, "not in the allowed range"},
        {"a registration", Reply(0, 0, 42, 42), true, kRelayConnectedPending, nullptr},
    };
    for (const Case& c : cases)
    {
        TransportTestClock::Scope clock;
        RelaySide side;
        ASSERT_TRUE(side.Register());
        EXPECT_FALSE(side.Register()) << "a second registration while one is under way";
        // Register only prepares the request, and the first send pass sends it.
        side.Step(1);
        const std::vector<std::vector<uint8_t>> sent = side.relay.TakeAll();
        ASSERT_EQ(sent.size(), 1u) << c.what;
        const std::vector<uint8_t>& request = sent[0];
        // Three bytes of header, four fixed bytes, two ids of eight bytes and two numbers of two
        // bytes: 3 + 4 + 16 + 4 = 27.
        ASSERT_EQ(request.size(), 27u);
        EXPECT_EQ(request[2], kPacketRelayConnect);
        EXPECT_EQ(std::vector<uint8_t>(request.begin() + 3, request.begin() + 7), (std::vector<uint8_t>{0, 1, 1, 0}));
        uint64_t network = 0, source = 0;
        std::memcpy(&network, &request[7], 8);
        std::memcpy(&source, &request[15], 8);
        EXPECT_EQ(network, kNetwork);
        EXPECT_EQ(source, kSource);
        EXPECT_EQ(ReadU16(&request[23]), 7);
        EXPECT_EQ(ReadU16(&request[25]), 0) << "a host registration names no connection";

        CapturedLog log;
        if (c.fromRelay)
            side.FromRelay(c.reply);
        else
        {
            // A second socket on the same loopback address with another port, so the host must
            // compare the port as well as the address.
            RawRelay other;
            side.host->GetHost()->HandleDatagramForTests(c.reply.data(), static_cast<uint16_t>(c.reply.size()),
                                                         other.Address(), sizeof(sockaddr_in));
        }
        EXPECT_EQ(side.host->GetRelayHostStateForTests(), c.state) << c.what;
        if (c.log != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.log)) << c.what << ": " << log.Text();
        }
        // An accepted reply gives a connect event, a failed one a disconnect event, and an ignored
        // one no event at all.
        const int expectedKind =
            c.state == kRelayConnectedPending ? kEventConnect : c.state == kRelayDisconnected ? kEventDisconnect : kEventNothing;
        EXPECT_EQ(side.host->PopRelayHostData(), expectedKind) << c.what;
        if (c.state == kRelayDisconnected)
        {
            EXPECT_EQ(side.host->GetRelayHostStateForTests(), kRelayIdle) << "popped, the record starts again";
        }
    }
}

TEST(ZarnetRelayHost, KeepAlivesThenARelayDisconnectOfAnotherNetworkIgnored)
{
    TransportTestClock::Scope clock;
    RelaySide side;
    ASSERT_TRUE(side.Register());
    side.Step(1);
    // Throws away the registration request, so that the later checks see only keep-alives.
    side.relay.TakeAll();
    side.FromRelay(Reply(0, 0, 42, 42));
    ASSERT_EQ(side.host->PopRelayHostData(), kEventConnect);
    EXPECT_EQ(side.host->GetRelayHostNodeForTests(), 42);
    // The relay timeout is 5000 ms. At 4990 no keep-alive is due, and the next step goes past the
    // limit to 5010.
    side.Step(4990);
    EXPECT_TRUE(side.relay.TakeAll().empty()) << "the keep-alive waits RelayPingTimeout";
    side.Step(20);
    const std::vector<std::vector<uint8_t>> keepAlive = side.relay.TakeAll();
    ASSERT_EQ(keepAlive.size(), 1u);
    // Two zero bytes, the kind, then the host's node 42 with its high byte first.
    EXPECT_EQ(keepAlive[0], (std::vector<uint8_t>{0, 0, kPacketRelayPing, 0, 42}));

    {
        CapturedLog log;
        // Well formed, but for another network, so the registration must survive it.
        side.FromRelay(RelayDisconnect(kNetwork + 1));
        EXPECT_TRUE(log.Contains("doesn't match host network")) << log.Text();
        EXPECT_EQ(side.host->GetRelayHostStateForTests(), kRelayConnected);
        // The right network this time but one byte too long, so the length alone must cause the
        // refusal.
        std::vector<uint8_t> longer = RelayDisconnect(kNetwork);
        longer.push_back(0);
        side.FromRelay(longer);
        EXPECT_TRUE(log.Contains("Log: malformed disconnection packet from relay come in"));
        EXPECT_EQ(side.host->GetRelayHostStateForTests(), kRelayConnected);
    }
    side.FromRelay(RelayDisconnect(kNetwork));
    EXPECT_EQ(side.host->PopRelayHostData(), kEventDisconnect);
    // The disconnect is reported once, and the next pop finds nothing.
    EXPECT_EQ(side.host->PopRelayHostData(), kEventNothing);
}

TEST(ZarnetRelayHost, UnansweredRegistrationGivesUpAndADisconnectNamesTheNode)
{
    TransportTestClock::Scope clock;
    RelaySide side;
    ASSERT_TRUE(side.Register());
    size_t requests = 0;
    // Twelve steps allow for more than the ten attempts. The loop normally ends when the host
    // stops connecting.
    for (int i = 0; i < 12 && side.host->GetRelayHostStateForTests() == kRelayConnecting; ++i)
    {
        // One whole timeout a step, so each step lets one attempt expire.
        side.Step(5000);
        requests += side.relay.TakeAll().size();
    }
    EXPECT_EQ(requests, 9u) << "ten attempts: nine requests, then the record ends";
    EXPECT_EQ(side.host->PopRelayHostData(), kEventDisconnect);

    // The failed attempt has been popped, so the same host may register again.
    ASSERT_TRUE(side.Register());
    side.Step(1);
    side.relay.TakeAll();
    side.FromRelay(Reply(0, 0, 42, 42));
    ASSERT_EQ(side.host->PopRelayHostData(), kEventConnect);
    uint8_t error = 0;
    EXPECT_TRUE(side.host->DisconnectNetworkHost(error));
    // The leave packet goes out with the next send pass. It is laid out like a keep-alive and
    // differs in its kind.
    side.Step(1);
    const std::vector<std::vector<uint8_t>> sent = side.relay.TakeAll();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0, 0, kPacketRelayDisconnect, 0, 42}));
    // Leaving by its own wish also gives the host a disconnect event.
    EXPECT_EQ(side.host->PopRelayHostData(), kEventDisconnect);
    {
        CapturedLog log;
        // The event above ended the registration, so there is nothing left to disconnect from.
        EXPECT_FALSE(side.host->DisconnectNetworkHost(error));
        EXPECT_EQ(error, kErrorWrongOperation);
        EXPECT_TRUE(log.Contains("Host in the wrong state {1}")) << log.Text();
    }
}
} // namespace RelayHostTests

namespace RelayHostTests
{
namespace
{
// A relay between two user sides: it answers connect requests with the nodes it assigns and
// forwards relayed packets by their destination node, without the relay header.
class ForwardingRelay : public RawRelay
{
public:
    // The node a connect request is given, the node a host registration is given, and where each
    // node is.
    uint16_t assignedNode = 3;
    uint16_t hostNode = 7;
    int registrations = 0;
    // Both hosts are on loopback, so the port is enough to find a node.
    std::map<uint16_t, uint16_t> portOfNode;
    std::vector<std::vector<uint8_t>> requests;
    std::vector<std::vector<uint8_t>> relayed; // as they came, header and all

    // Handles the waiting datagrams without blocking. Connect requests are answered, other packets
    // that start with two zero bytes are addressed to the relay and end here, and the rest are
    // kept and forwarded.
    void Serve()
    {
        for (;;)
        {
            std::vector<uint8_t> bytes(4096);
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t n = recvfrom(m_Socket, bytes.data(), bytes.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0)
                return;
            bytes.resize(static_cast<size_t>(n));
            // The size is compared first, so the reads up to byte 26 stay inside the packet.
            if (bytes.size() == kRelayConnectRequestSize && bytes[0] == 0 && bytes[1] == 0 &&
                bytes[2] == kPacketRelayConnect)
            {
                // High byte first. Zero stands for a host registration, any other value is the
                // client's number for its connection.
                const uint16_t connection = static_cast<uint16_t>((bytes[25] << 8) | bytes[26]);
                if (connection == 0)
                {
                    ++registrations;
                    portOfNode[hostNode] = ntohs(from.sin_port);
                    // The node is sent in both fields, since the host refuses a registration whose
                    // two nodes differ.
                    SendTo(ntohs(from.sin_port), Reply(0, 0, hostNode, hostNode));
                    continue;
                }
                requests.push_back(bytes);
                // Remembered before the reply goes out, so packets for the new node can be
                // forwarded as soon as they come.
                portOfNode[assignedNode] = ntohs(from.sin_port);
                SendTo(ntohs(from.sin_port), Reply(0, connection, 0, assignedNode));
                continue;
            }
            // A host's keep-alive or leave: no node sends it, and nothing is forwarded.
            if (bytes.size() >= 3 && bytes[0] == 0 && bytes[1] == 0)
                continue;
            // A relayed packet begins with four bytes of nodes, source then destination. Anything
            // shorter has no destination to read.
            if (bytes.size() < 4)
                continue;
            relayed.push_back(bytes);
            const uint16_t destination = static_cast<uint16_t>((bytes[2] << 8) | bytes[3]);
            // Uses find because operator[] would add an unknown node with port 0. A packet for
            // such a node is still recorded, but goes nowhere.
            const auto to = portOfNode.find(destination);
            if (to != portOfNode.end())
                SendTo(to->second, std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        }
    }

private:
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        // A copy of the relay's own address keeps the family and loopback, and only the port
        // changes.
        sockaddr_in to = m_Address;
        to.sin_port = htons(port);
        sendto(m_Socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
};

// One user host with its own buses. Step does the network side and Events the script side; the
// threaded test calls them from different threads.
struct PeerSide
{
    ZarnetHostTopology topology;
    CommunicationBuses buses{2000, 64, 64};
    std::unique_ptr<VirtualUserHost> host;

    // Sets both the connect and the ping timer of the relay. The threaded test passes 20 so that
    // registrations finish quickly in real time.
    explicit PeerSide(uint32_t relayTimeout = 5000)
    {
        topology.MaxDefaultConnections = 2;
        topology.DefaultConfig.RelayConnectTimeout = relayTimeout;
        topology.DefaultConfig.RelayPingTimeout = relayTimeout;
        // Becomes channel 0, and the fragmented kind below channel 1. The tests use these numbers.
        topology.DefaultConfig.AddChannel(kQosReliable);
        topology.DefaultConfig.AddChannel(kQosReliableFragmented);
        host = std::make_unique<VirtualUserHost>(topology, buses);
        EXPECT_TRUE(host->Init("127.0.0.1", 0));
    }
    void Step()
    {
        uint16_t budget = 1024;
        host->GetHost()->UpdateReceive(budget);
        host->GetHost()->UpdateSend();
    }
    // Every event now: kind, connection, and the bytes of data.
    std::vector<std::pair<int, std::string>> Events()
    {
        std::vector<std::pair<int, std::string>> all;
        std::vector<uint8_t> buffer(2000);
        for (;;)
        {
            uint16_t connection = 0, received = 0;
            uint8_t channel = 0, error = 0;
            const int kind = host->PopData(connection, channel, buffer.data(), 2000, received, error);
            if (kind == kEventNothing)
                return all;
            // Events other than data get an empty string, so the buffer's leftovers from an
            // earlier message do not show.
            all.emplace_back(kind, std::string(buffer.begin(), buffer.begin() + (kind == kEventData ? received : 0)));
        }
    }
};
// A client connecting to a server's node through the forwarding relay, stepped 5 ms at a time
// with every event kept.
struct RelayedPeers
{
    static constexpr uint16_t kServerNode = 7;
    ForwardingRelay relay;
    PeerSide client, server;
    std::vector<std::pair<int, std::string>> clientEvents, serverEvents;

    // The server never registers here. Its port is entered by hand, so that packets for node 7
    // reach it.
    RelayedPeers() { relay.portOfNode[kServerNode] = server.host->GetHost()->GetPort(); }
    uint16_t Connect(uint32_t bytesPerSec, float bucketSizeFactor, uint8_t& error)
    {
        // The 2 is the client's own node, which the request carries at bytes 23 and 24. The last
        // two numbers set the bandwidth limit, and the tests without one pass zero for both.
        return client.host->ConnectToNetworkPeer("127.0.0.1", relay.Port(), 0, kServerNode, kNetwork, kSource, 2,
                                                 bytesPerSec, bucketSizeFactor, error);
    }
    // The relay is served after each host, so within one step of 5 ms the client's packet can
    // reach the server and the server's answer can be waiting in the client's socket.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            TransportTestClock::s_NowMs += 5;
            client.Step();
            relay.Serve();
            server.Step();
            relay.Serve();
            for (auto& e : client.Events())
                clientEvents.push_back(e);
            for (auto& e : server.Events())
                serverEvents.push_back(e);
        }
    }
    bool ClientConnected() const
    {
        // Looks through everything kept since the start, so it stays true after a later
        // disconnect.
        return std::any_of(clientEvents.begin(), clientEvents.end(), [](auto& e) { return e.first == kEventConnect; });
    }
    // Connects and runs until the client has its connect event; the connection, or 0.
    uint16_t ConnectAndRun(uint32_t bytesPerSec, float bucketSizeFactor)
    {
        uint8_t error = 0;
        const uint16_t id = Connect(bytesPerSec, bucketSizeFactor, error);
        // Up to 3000 steps of 5 ms, 15 seconds of the test clock. A refused connect, id 0, skips
        // the wait.
        for (int i = 0; id != 0 && i < 3000 && !ClientConnected(); ++i)
            Run(1);
        return ClientConnected() ? id : 0;
    }
};
} // namespace

TEST(ZarnetRelayPeer, AConnectionThroughTheRelayCarriesTheHeaderBothWays)
{
    TransportTestClock::Scope clock;
    RelayedPeers peers;
    ForwardingRelay& relay = peers.relay;
    PeerSide& client = peers.client;
    PeerSide& server = peers.server;
    const uint16_t serverNode = RelayedPeers::kServerNode;
    std::vector<std::pair<int, std::string>>& clientEvents = peers.clientEvents;
    std::vector<std::pair<int, std::string>>& serverEvents = peers.serverEvents;
    uint8_t error = 0;
    const uint16_t id = peers.Connect(0, 0.0f, error);
    ASSERT_NE(id, 0);
    auto run = [&](int steps) { peers.Run(steps); };
    // The relay answers at once; the connect request through it leaves when the connecting
    // timer (RelayConnectTimeout, 5,000 ms by default) expires. 7 s of the test clock.
    run(1400);
    ASSERT_FALSE(relay.requests.empty());
    // Same layout as a host registration, but the last field holds the client's connection number
    // instead of zero.
    const std::vector<uint8_t>& request = relay.requests[0];
    EXPECT_EQ(request[23], 0);
    EXPECT_EQ(request[24], 2); // our node
    EXPECT_EQ((request[25] << 8) | request[26], id);
    EXPECT_EQ(std::memcmp(&request[7], &kNetwork, 8), 0);
    ASSERT_FALSE(relay.relayed.empty());
    const std::vector<uint8_t>& connect = relay.relayed[0];
    // Four bytes with the source and destination nodes, then the connect request itself.
    ASSERT_EQ(connect.size(), 4u + kRelayedConnectRequestSize);
    EXPECT_EQ((connect[0] << 8) | connect[1], relay.assignedNode);
    EXPECT_EQ((connect[2] << 8) | connect[3], serverNode);
    // The kind is at byte 2 of an ordinary packet, so with the four bytes of nodes ahead it is at
    // byte 6.
    EXPECT_EQ(connect[6], kPacketConnectRelayed);
    // Exactly one connect event on each side, so a repeated request must not be reported as a
    // second connection.
    ASSERT_EQ(std::count_if(clientEvents.begin(), clientEvents.end(), [](auto& e) { return e.first == kEventConnect; }),
              1);
    ASSERT_EQ(std::count_if(serverEvents.begin(), serverEvents.end(), [](auto& e) { return e.first == kEventConnect; }),
              1);

    const std::string hello = "through the relay";
    ASSERT_TRUE(client.host->Send(id, 0, reinterpret_cast<const uint8_t*>(hello.data()),
                                  static_cast<uint16_t>(hello.size()), error));
    // Twenty steps are 100 ms of the test clock.
    run(20);
    EXPECT_NE(std::find(serverEvents.begin(), serverEvents.end(), std::make_pair(int(kEventData), hello)),
              serverEvents.end());
    // Every packet either side sent after the handshake went through with the two nodes ahead.
    for (const std::vector<uint8_t>& packet : relay.relayed)
    {
        const uint16_t source = static_cast<uint16_t>((packet[0] << 8) | packet[1]);
        const uint16_t destination = static_cast<uint16_t>((packet[2] << 8) | packet[3]);
        EXPECT_TRUE((source == relay.assignedNode && destination == serverNode) ||
                    (source == serverNode && destination == relay.assignedNode))
            << source << " -> " << destination;
    }
    std::string address;
    int port = 0;
    const uint16_t serverSide = 1;
    EXPECT_TRUE(server.host->GetConnectionInfo(serverSide, address, port, error));
    // The server receives the packets from the relay's socket, so the relay's port is what it
    // reports for the peer.
    EXPECT_EQ(port, relay.Port());
}

// A relayed connection's packets come from the relay it went through, whatever relay the host
// registers with afterwards: a registration elsewhere must not make them read as a stranger's.
TEST(ZarnetRelayPeer, AnAcceptedRelayedConnectionKeepsItsRelayWhileTheHostRegistersWithAnother)
{
    TransportTestClock::Scope clock;
    RelayedPeers peers;
    const uint16_t id = peers.ConnectAndRun(0, 0.0f);
    ASSERT_NE(id, 0);

    uint8_t error = 0;
    // This relay never answers, so the server's new registration is still under way while the
    // message travels.
    RawRelay elsewhere;
    ASSERT_TRUE(peers.server.host->ConnectAsNetworkHost("127.0.0.1", elsewhere.Port(), kNetwork, kSource, 7, error));
    CapturedLog log;
    const std::string hello = "still through the first relay";
    ASSERT_TRUE(peers.client.host->Send(id, 0, reinterpret_cast<const uint8_t*>(hello.data()),
                                        static_cast<uint16_t>(hello.size()), error));
    peers.Run(20);
    const auto& events = peers.serverEvents;
    EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(int(kEventData), hello)), events.end());
    // The line would mean that the server measured the packet against the newly chosen relay and
    // not the one the connection came through.
    EXPECT_FALSE(log.Contains("belongs to wrong session")) << log.Text();
}

TEST(ZarnetRelayPeer, AnUnansweredRelayClosesTheConnectionWithATimeout)
{
    TransportTestClock::Scope clock;
    // The socket is open, so the requests arrive and can be counted, but no reply is ever sent.
    RawRelay silent;
    PeerSide client;
    uint8_t error = 0;
    CapturedLog log;
    const uint16_t id =
        client.host->ConnectToNetworkPeer("127.0.0.1", silent.Port(), 0, 7, kNetwork, kSource, 2, 0, 0.0f, error);
    ASSERT_NE(id, 0);
    std::vector<std::pair<int, std::string>> events;
    // Up to 100 seconds of the test clock, twice the 50 seconds that ten attempts of 5000 ms can
    // take.
    for (int i = 0; i < 20000 && events.empty(); ++i)
    {
        TransportTestClock::s_NowMs += 5;
        client.Step();
        events = client.Events();
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, kEventDisconnect);
    EXPECT_EQ(silent.TakeAll().size(), 9u) << "ten attempts: nine requests";
    EXPECT_TRUE(log.Contains("cannot connect to relay server after 10 attempt")) << log.Text();
}

// A rate-limited connection's bucket refills only up to its size: a message, or a fragment, larger
// than it could never leave, so Send refuses it; what fits arrives.
TEST(ZarnetRelayPeer, AMessageLargerThanTheBandwidthBucketIsRefusedAtSend)
{
    TransportTestClock::Scope clock;
    RelayedPeers peers;
    uint8_t error = 0;
    // 300 bytes per second with a factor of 1.5: a bucket of 450 bytes.
    const uint16_t id = peers.ConnectAndRun(300, 1.5f);
    ASSERT_NE(id, 0);

    struct Case
    {
        const char* what;
        uint8_t channel;
        size_t length;
        bool taken;
    };
    // The first two cases lie on either side of the limit. A fragmented message is judged by its
    // fragments, so 1200 bytes are refused because one fragment of 500 is too large.
    const Case cases[] = {
        {"the bucket's size", 0, 450, true},
        {"one byte more", 0, 451, false},
        {"fragments of 500 bytes", 1, 1200, false},
        {"one fragment within it", 1, 440, true},
    };
    CapturedLog log;
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        // The letter depends on the length: 450 % 26 = 8 gives i and 440 % 26 = 24 gives y, so the
        // two accepted messages differ in content too.
        const std::string message(c.length, static_cast<char>('a' + c.length % 26));
        error = 0;
        EXPECT_EQ(peers.client.host->Send(id, c.channel, reinterpret_cast<const uint8_t*>(message.data()),
                                    static_cast<uint16_t>(message.size()), error),
                  c.taken)
            << c.what;
        EXPECT_EQ(error, c.taken ? kErrorOk : kErrorMessageToLong) << c.what;
        if (c.taken)
            expected.push_back(message);
    }
    EXPECT_TRUE(log.Contains("Message of {451} bytes exceeds the bandwidth bucket of {450} bytes")) << log.Text();
    // The log names the fragment's 500 bytes, not the message's 1200.
    EXPECT_TRUE(log.Contains("Message of {500} bytes exceeds the bandwidth bucket of {450} bytes")) << log.Text();
    // The second message waits for the bucket to refill: a second and a half at 300 B/s.
    peers.Run(1000);
    // Five seconds at 300 bytes a second refill up to 1500 bytes, more than the 440 of the second
    // message. The bucket's order also decides the order of arrival checked below.
    std::vector<std::string> got;
    for (const auto& e : peers.serverEvents)
        if (e.first == kEventData)
            got.push_back(e.second);
    EXPECT_EQ(got, expected);
}
} // namespace RelayHostTests

namespace RelayHostTests
{
// The reactor's receive path checks every packet of a relayed connection against its relay while
// the script's thread ends the host's registration and makes a new one: the host record it
// rewrites then must not be what the reactor reads (the thread-sanitizer pass runs this test).
TEST(ZarnetRelayHostThreaded, RelayedTrafficOnTheReactorThreadWhileTheScriptThreadRegistersTheHostAgain)
{
    // The real clock, with relay timers short enough that each registration takes a few frames.
    PeerSide client(20), server(20);
    // Its map is filled before the thread starts. From then on only the reactor thread uses the
    // relay, until the join makes its counters readable here.
    ForwardingRelay relay;
    relay.portOfNode[relay.hostNode] = server.host->GetHost()->GetPort();
    std::atomic<bool> stop{false};
    // Plays the reactor: the receive and send passes of both hosts run here, and the main thread
    // makes the script's calls.
    std::thread reactor(
        [&]
        {
            while (!stop.load())
            {
                client.Step();
                relay.Serve();
                server.Step();
                relay.Serve();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    uint8_t error = 0;
    uint16_t id = 0;
    // Changed only by frame, which runs on the main thread, so plain integers are enough.
    int clientConnects = 0, serverConnects = 0, disconnects = 0, received = 0;
    const std::string message = "relayed";
    // The script's frame: a message from the client, then every event of both sides.
    const auto frame = [&]
    {
        // The result of a send is not checked. A refused message does no harm, because the test
        // waits for later ones to arrive.
        uint8_t sendError = 0;
        if (id != 0 && clientConnects > 0)
            client.host->Send(id, 0, reinterpret_cast<const uint8_t*>(message.data()),
                              static_cast<uint16_t>(message.size()), sendError);
        for (const auto& [kind, data] : client.Events())
        {
            clientConnects += kind == kEventConnect;
            disconnects += kind == kEventDisconnect;
        }
        for (const auto& [kind, data] : server.Events())
        {
            serverConnects += kind == kEventConnect;
            disconnects += kind == kEventDisconnect;
            received += kind == kEventData && data == message;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    int relayEvent = kEventNothing;
    const auto registered = [&]
    {
        // The pop uses the event up, so its kind is kept outside for the caller to compare.
        relayEvent = server.host->PopRelayHostData();
        return relayEvent != kEventNothing;
    };

    // From here on failures are gathered in ok instead of an ASSERT. An early return would destroy
    // a thread that has not been joined, which ends the program, and the && chain skips the
    // remaining steps anyway.
    bool ok = server.host->ConnectAsNetworkHost("127.0.0.1", relay.Port(), kNetwork, kSource, 7, error);
    ok = ok && HangGuard::StepUntil(registered, frame) && relayEvent == kEventConnect;
    if (ok)
    {
        // The client connects only after the relay has the server's registration, and so knows
        // where the host's node is.
        id = client.host->ConnectToNetworkPeer("127.0.0.1", relay.Port(), 0, relay.hostNode, kNetwork, kSource, 2, 0,
                                               0.0f, error);
        ok = id != 0 && HangGuard::StepUntil([&] { return clientConnects > 0 && serverConnects > 0; }, frame);
    }
    constexpr int kRounds = 20;
    int rounds = 0;
    // After a failure the counter still goes up once, so it names the failed round counted from 1.
    // A failure in the last round leaves it at 20, which is why ok is checked as well.
    for (; ok && rounds < kRounds; ++rounds)
    {
        // Traffic flows while the host leaves the relay and registers again at once: the pop
        // clears the record and the registration writes it while the reactor receives.
        const int before = received;
        // Waits for a message newer than the count taken at the start of the round, which shows
        // that traffic is flowing before the host leaves.
        ok = HangGuard::StepUntil([&] { return received > before; }, frame);
        ok = ok && server.host->DisconnectNetworkHost(error);
        ok = ok && HangGuard::StepUntil(registered, frame) && relayEvent == kEventDisconnect;
        ok = ok && server.host->ConnectAsNetworkHost("127.0.0.1", relay.Port(), kNetwork, kSource, 7, error);
        ok = ok && HangGuard::StepUntil(registered, frame) && relayEvent == kEventConnect;
    }
    // The last round's messages must still arrive through the relay.
    const int before = received;
    ok = ok && HangGuard::StepUntil([&] { return received > before; }, frame);
    // The thread is joined before the checks, so nothing changes the relay's counters while they
    // are read.
    stop.store(true);
    reactor.join();
    EXPECT_TRUE(ok) << "stopped in round " << rounds << " of " << kRounds;
    EXPECT_EQ(rounds, kRounds);
    // The first registration and one for each round, 21 in all.
    EXPECT_EQ(relay.registrations, kRounds + 1);
    EXPECT_EQ(disconnects, 0) << "the relayed connection lives through every registration";
}
} // namespace RelayHostTests

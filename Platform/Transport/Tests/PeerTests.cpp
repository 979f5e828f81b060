/*
 * Runs pairs of PeerKit peers against each other over loopback sockets and checks what each hands
 * to its application: connection outcomes, timeouts, message order, remote calls, plug-ins and
 * limits. Time is the shared s_Now, which the peers read through a clock hook, so a retry or
 * timeout falls due only when a test moves it. Datagrams still pass through real sockets, so tests
 * step the peers until a condition holds instead of counting passes. A peer advances when it is
 * drained or when RakSleep runs, and leaving one out is how a test makes it fall silent. Received
 * packets are copied into TestPeer::seen, and most assertions read them there.
 */
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/Peer.h"
#include "Platform/Transport/PeerPlugin.h"
#include "Platform/Transport/PeerWire.h"
#include "Runtime/Testing/HangGuard.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace PeerTests
{
namespace
{
using namespace PeerKit;

// In milliseconds. It sits at namespace scope because the clock hook is a plain function with no
// context argument. SetUp puts it back to this value, and tests only ever add to it.
Time s_Now = 1000000;
Time TestClock()
{
    return s_Now;
}

// A copy of one received packet that outlives the packet itself. The bytes include the identifier
// at index 0, so payload offsets are the same as in the packet.
struct Seen
{
    uint8_t id;
    SystemAddress from;
    RakNetGUID guid;
    std::vector<uint8_t> bytes;
};

// A peer on 127.0.0.1 and what it has handed out so far.
struct TestPeer
{
    Peer peer;
    // In order of arrival and never cleared, so every count covers the whole life of the peer.
    std::vector<Seen> seen;

    // With one argument the peer takes no incoming connections, which is what the client side of a
    // test wants. The descriptor's port is left alone, and tests ask Address() for the port
    // actually in use.
    explicit TestPeer(unsigned short maxConnections, unsigned short maxIncoming = 0, const char* host = "127.0.0.1")
    {
        SocketDescriptor descriptor;
        std::snprintf(descriptor.hostAddress, sizeof(descriptor.hostAddress), "%s", host);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(peer.Startup(maxConnections, 0, &descriptor, 1));
        peer.SetMaximumIncomingConnections(maxIncoming);
    }
    SystemAddress Address() const { return peer.GetInternalID(); }
    // Does more than empty a queue: calling Receive is also what lets the peer run, so a drain
    // that yields nothing can still send retries, answer the other side or notice a timeout. The
    // loop ends at the first null.
    void Drain()
    {
        while (Packet* packet = peer.Receive())
        {
            // The copy has to be made before DeallocatePacket below, after which the packet's data
            // may no longer be read.
            seen.push_back({packet->data[0], packet->systemAddress, packet->guid,
                            std::vector<uint8_t>(packet->data, packet->data + packet->length)});
            peer.DeallocatePacket(packet);
        }
    }
    size_t Count(uint8_t id) const
    {
        size_t n = 0;
        for (const Seen& s : seen)
            n += s.id == id ? 1 : 0;
        return n;
    }
    // The result points into seen, so it is valid only until a later Drain adds a packet and the
    // vector reallocates. Null means that no such packet has come.
    const Seen* First(uint8_t id) const
    {
        for (const Seen& s : seen)
            if (s.id == id)
                return &s;
        return nullptr;
    }
};

class PeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 1000000;
        SetClockHookForTests(&TestClock);
    }
    void TearDown() override { SetClockHookForTests(nullptr); }

    // Steps the peers (the clock stands still) until the condition holds.
    template<class Done>
    bool StepUntil(std::vector<TestPeer*> peers, Done&& done)
    {
        // Only the listed peers are drained, in list order, on each step. Callers assert the
        // result, since the guard can give up before the condition holds.
        return HangGuard::StepUntil(done,
                                    [&]
                                    {
                                        for (TestPeer* p : peers)
                                            p->Drain();
                                    });
    }
    // True means that the client has been told an outcome, not that it is connected: a refusal
    // ends the wait as well. The server may not have reported the new connection yet, so tests
    // that need that wait for it separately. Counts are cumulative, so a client with an earlier
    // outcome would satisfy the condition at once.
    bool Connect(TestPeer& client, TestPeer& server, const char* password = "")
    {
        const SystemAddress to = server.Address();
        EXPECT_TRUE(client.peer.Connect("127.0.0.1", to.port, password, static_cast<int>(std::strlen(password))));
        return StepUntil({&client, &server},
                         [&]
                         {
                             return client.Count(ID_CONNECTION_REQUEST_ACCEPTED) +
                                        client.Count(ID_CONNECTION_ATTEMPT_FAILED) +
                                        client.Count(ID_NO_FREE_INCOMING_CONNECTIONS) +
                                        client.Count(ID_INVALID_PASSWORD) >
                                    0;
                         });
    }
};

TEST_F(PeerTest, ConnectionIsAcceptedWithBothGuidsAndTheAddressAsSeen)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    // Connect returns on the client's news alone, so the server's own notice needs this second
    // wait before it is looked up below.
    ASSERT_TRUE(StepUntil({&client, &server}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 1; }));
    const Seen* accepted = client.First(ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->guid, server.peer.GetMyGUID());
    EXPECT_EQ(accepted->from, server.Address());
    const Seen* incoming = server.First(ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(incoming->guid, client.peer.GetMyGUID());
    EXPECT_EQ(incoming->from, client.Address());
    EXPECT_NE(client.peer.GetMyGUID(), server.peer.GetMyGUID());
    // The external address is the client's own as the server saw it. It equals the bound address
    // here because nothing on loopback translates addresses.
    EXPECT_EQ(client.peer.GetExternalID(server.Address()), client.Address());
    EXPECT_EQ(client.peer.GetGuidFromSystemAddress(server.Address()), server.peer.GetMyGUID());
    EXPECT_EQ(server.peer.GetGuidFromSystemAddress(client.Address()), client.peer.GetMyGUID());
    EXPECT_TRUE(server.peer.IsConnected(client.Address()));
    EXPECT_EQ(server.peer.NumberOfConnections(), 1);
}

TEST_F(PeerTest, RefusalsAreReportedWithTheirIdentifiers)
{
    // Each row gets a fresh server, so neither a password nor a taken slot carries over. With
    // fillFirst another client occupies the only slot before the one under test tries.
    struct Case
    {
        const char* name;
        const char* serverPassword;
        const char* clientPassword;
        unsigned short maxIncoming;
        bool fillFirst;
        uint8_t expected;
    } cases[] = {
        {"full", "", "", 1, true, ID_NO_FREE_INCOMING_CONNECTIONS},
        {"wrong password", "secret", "guess", 4, false, ID_INVALID_PASSWORD},
        {"password right", "secret", "secret", 4, false, ID_CONNECTION_REQUEST_ACCEPTED},
        {"no incoming allowed", "", "", 0, false, ID_NO_FREE_INCOMING_CONNECTIONS},
    };
    for (const Case& c : cases)
    {
        TestPeer server(4, c.maxIncoming);
        server.peer.SetIncomingPassword(c.serverPassword, static_cast<int>(std::strlen(c.serverPassword)));
        if (c.fillFirst)
        {
            // Must stay in scope while the second client connects, because it holds the single
            // incoming slot. It is not drained during that time, but the clock stands still and so
            // it cannot time out.
            TestPeer first(1);
            ASSERT_TRUE(Connect(first, server)) << c.name;
            ASSERT_EQ(first.Count(ID_CONNECTION_REQUEST_ACCEPTED), 1u) << c.name;
            TestPeer second(1);
            ASSERT_TRUE(Connect(second, server, c.clientPassword)) << c.name;
            EXPECT_EQ(second.Count(c.expected), 1u) << c.name;
            EXPECT_FALSE(second.peer.IsConnected(server.Address())) << c.name;
            // The refused client was already checked above, so the common path below is skipped
            // for this row.
            continue;
        }
        TestPeer client(1);
        ASSERT_TRUE(Connect(client, server, c.clientPassword)) << c.name;
        EXPECT_EQ(client.Count(c.expected), 1u) << c.name;
    }
}

// A null buffer asks for the length, so that a caller can size its buffer; a buffer gets at
// most its room.
TEST_F(PeerTest, TheIncomingPasswordsLengthComesFirstThenAtMostTheRoomGiven)
{
    // Never started: the password can be set and read without a socket.
    Peer peer;
    peer.SetIncomingPassword("sesame", 6);
    int length = 0;
    peer.GetIncomingPassword(nullptr, &length);
    EXPECT_EQ(length, 6);
    char text[8] = {};
    // The length goes in as the room available and comes out as the number of bytes written. With
    // room for 3 of the 6 characters, the result is "ses".
    length = 3;
    peer.GetIncomingPassword(text, &length);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(text, 3), "ses");
    peer.SetIncomingPassword(nullptr, 0);
    // Starts at a value other than 0, so the 0 expected below has to have been written by the
    // call.
    length = 5;
    peer.GetIncomingPassword(nullptr, &length);
    EXPECT_EQ(length, 0);
}

TEST_F(PeerTest, SecondConnectToAConnectedPeerIsAlreadyConnected)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    // Calls the peer directly, because the fixture's Connect would be satisfied at once by the
    // earlier acceptance. The call still returns true; that the connection exists already is
    // reported as a packet.
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", server.Address().port, "", 0));
    ASSERT_TRUE(StepUntil({&client, &server}, [&] { return client.Count(ID_ALREADY_CONNECTED) == 1; }));
    EXPECT_TRUE(client.peer.IsConnected(server.Address()));
}

// Nobody answers: twelve requests, 500 ms apart, and the failure only after the last has had
// its half second.
TEST_F(PeerTest, UnansweredConnectFailsAfterTwelveTries)
{
    // Bound but never answering, so the requests arrive somewhere they can be counted.
    DatagramSocket silent;
    ASSERT_TRUE(silent.Bind("127.0.0.1", 0));
    TestPeer client(1);
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", silent.GetBoundAddress().port, "", 0));
    int requests = 0;
    auto countRequests = [&]
    {
        uint8_t buffer[2048];
        SystemAddress from;
        // Takes everything that is waiting and counts by the first byte, so other kinds of
        // datagram do not disturb the total.
        while (silent.ReceiveFrom(buffer, sizeof(buffer), from) > 0)
            requests += buffer[0] == Wire::kConnectRequest ? 1 : 0;
    };
    // Request number step must have arrived before the clock moves on, which ties each request to
    // its own interval. Equality also catches a request sent too early, since the count would pass
    // step and the wait would fail. Eleven rounds add 11 x 500 = 5,500 ms, at which point the
    // twelfth request is due.
    for (int step = 1; step < 12; ++step)
    {
        ASSERT_TRUE(StepUntil({&client},
                              [&]
                              {
                                  countRequests();
                                  return requests == step;
                              }));
        s_Now += Peer::kConnectRetryMs;
    }
    ASSERT_TRUE(StepUntil({&client},
                          [&]
                          {
                              countRequests();
                              return requests == 12;
                          }));
    // 5,500 + 499 = 5,999 ms after the start: one millisecond short, so no failure may be reported
    // yet. The next millisecond makes it 6,000, twelve full intervals.
    s_Now += Peer::kConnectRetryMs - 1;
    client.Drain();
    EXPECT_EQ(client.Count(ID_CONNECTION_ATTEMPT_FAILED), 0u);
    s_Now += 1;
    client.Drain();
    EXPECT_EQ(client.Count(ID_CONNECTION_ATTEMPT_FAILED), 1u);
    // Looks once more for a thirteenth request sent along with the failure.
    countRequests();
    EXPECT_EQ(requests, 12);
}

TEST_F(PeerTest, CloseWithNoticeIsDisconnectionAndSilenceIsLoss)
{
    TestPeer server(4, 4);
    TestPeer closer(1);
    TestPeer quiet(1);
    ASSERT_TRUE(Connect(closer, server));
    ASSERT_TRUE(Connect(quiet, server));
    ASSERT_TRUE(StepUntil({&server, &closer, &quiet}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 2; }));

    closer.peer.CloseConnection(server.Address(), true);
    // Only the server is stepped, so the notice must not depend on the closing peer being drained
    // again.
    ASSERT_TRUE(StepUntil({&server}, [&] { return server.Count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    EXPECT_EQ(server.First(ID_DISCONNECTION_NOTIFICATION)->from, closer.Address());
    EXPECT_EQ(server.Count(ID_CONNECTION_LOST), 0u);

    // The quiet client stops running: its keep-alives stop, and the server gives up on it.
    s_Now += Peer::kTimeoutMs;
    // The clock has not moved since the connection was made, so the silence is now exactly
    // kTimeoutMs. That is still tolerated; the loss comes one millisecond later.
    server.Drain();
    EXPECT_EQ(server.Count(ID_CONNECTION_LOST), 0u);
    s_Now += 1;
    server.Drain();
    EXPECT_EQ(server.Count(ID_CONNECTION_LOST), 1u);
    // Both connections are gone by now, one by notice and one by timeout.
    EXPECT_EQ(server.peer.NumberOfConnections(), 0);
}

TEST_F(PeerTest, APeersMessageOfAKindThePeerReportsItselfIsDropped)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(StepUntil({&client, &server}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 1; }));
    const SystemAddress to = server.Address();
    // Marks where the connection's own packets end, so that only what arrives after the sends
    // below is compared.
    const size_t before = server.seen.size();
    // An assertion that fails in here leaves only the lambda, not the test.
    auto send = [&](const std::vector<uint8_t>& bytes, PacketReliability reliability)
    {
        ASSERT_TRUE(client.peer.Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                     HIGH_PRIORITY, reliability, 0, to, false));
    };
    // A stamped message has its identifier at 0, eight bytes of time at 1 to 8 and the real kind
    // at 9. The receiver has to look behind the stamp, or a reserved kind could pass inside it.
    auto stamped = [](uint8_t kind)
    {
        std::vector<uint8_t> bytes(12, 0);
        bytes[0] = ID_TIMESTAMP;
        bytes[9] = kind;
        return bytes;
    };
    const uint8_t reported[] = {ID_CONNECTION_REQUEST_ACCEPTED,
                                ID_CONNECTION_ATTEMPT_FAILED,
                                ID_ALREADY_CONNECTED,
                                ID_NEW_INCOMING_CONNECTION,
                                ID_NO_FREE_INCOMING_CONNECTIONS,
                                ID_DISCONNECTION_NOTIFICATION,
                                ID_CONNECTION_LOST,
                                ID_RSA_PUBLIC_KEY_MISMATCH,
                                ID_CONNECTION_BANNED,
                                ID_INVALID_PASSWORD,
                                ID_MODIFIED_PACKET,
                                ID_PONG};
    for (uint8_t kind : reported)
    {
        send({kind, 1, 2, 3}, RELIABLE_ORDERED);
        send(stamped(kind), RELIABLE_ORDERED);
    }
    // The loop used ordered delivery only; these two cover other reliabilities.
    send({ID_DISCONNECTION_NOTIFICATION}, RELIABLE);
    send({ID_CONNECTION_LOST}, RELIABLE_SEQUENCED);
    // Three chunks' worth of data, so it has to be split, and the same rule must hold for a
    // message that was put together again.
    std::vector<uint8_t> big(Wire::kMaxChunk * 3, 7);
    big[0] = ID_DISCONNECTION_NOTIFICATION;
    send(big, RELIABLE_ORDERED);
    // Kinds of the application's own, bare and stamped, still arrive, and in order after the rest.
    send(stamped(ID_USER_PACKET_ENUM + 3), RELIABLE_ORDERED);
    send({ID_USER_PACKET_ENUM}, RELIABLE_ORDERED);
    // This message was sent last on the ordered channel, so once it is here every earlier ordered
    // message has been dealt with and nothing from that channel can still turn up.
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.Count(ID_USER_PACKET_ENUM) == 1; }));

    std::vector<uint8_t> kinds;
    for (size_t i = before; i < server.seen.size(); ++i)
        kinds.push_back(server.seen[i].id);
    // The stamped message shows up as ID_TIMESTAMP because Seen records the first byte, not the
    // kind behind the stamp.
    EXPECT_EQ(kinds, (std::vector<uint8_t>{ID_TIMESTAMP, ID_USER_PACKET_ENUM}));
    // The messages that claimed a disconnection or a loss must not have ended the connection on
    // either side either.
    EXPECT_TRUE(server.peer.IsConnected(client.Address()));
    EXPECT_TRUE(client.peer.IsConnected(to));
}

TEST_F(PeerTest, KeepAlivesHoldAConnectionThatCarriesNoTraffic)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 1; }));
    // Thirty seconds in one-second steps; both run (RakSleep runs every live peer) but neither sends.
    for (int i = 0; i < 30; ++i)
    {
        s_Now += 1000;
        // Each side's keep-alive goes out and is read by the other before the next second.
        const uint64_t before = server.peer.GetDroppedDatagramsForTests();
        // Two passes, because a keep-alive sent by the peer that runs second can be read by the
        // first only on the next pass. RakSleep hands nothing to the application, so a loss would
        // stay queued until the drains after the loop.
        RakSleep(0);
        RakSleep(0);
        // An unchanged count shows that the keep-alives were accepted, not thrown away as unknown
        // datagrams.
        EXPECT_EQ(server.peer.GetDroppedDatagramsForTests(), before);
    }
    server.Drain();
    client.Drain();
    EXPECT_EQ(server.Count(ID_CONNECTION_LOST) + client.Count(ID_CONNECTION_LOST), 0u);
    EXPECT_TRUE(server.peer.IsConnected(client.Address()));
}

// A forger at another address claims the client's identity: the server answers the address the
// request came from, which the forger cannot read, so it never learns the server's nonce.
TEST_F(PeerTest, ForgedConnectFromAnotherAddressNeverBecomesAConnection)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    DatagramSocket forger;
    if (!forger.Bind("127.0.0.2", 0))
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    const SystemAddress to = server.Address();
    Wire::ConnectRequest request;
    request.guid = client.peer.GetMyGUID().g;
    // The forger's own nonce. It is tried below as well, so a server that mistook the requester's
    // nonce for its own would be caught.
    request.nonce = 77;
    std::vector<uint8_t> datagram;
    Wire::WriteConnectRequest(request, datagram);
    ASSERT_TRUE(forger.SendTo(datagram.data(), datagram.size(), to));
    // Guesses of the acceptor's nonce, as a confirm and as data.
    const uint64_t droppedBefore = server.peer.GetDroppedDatagramsForTests();
    // Four guesses, each sent as a confirm and as data, make eight datagrams that must all be
    // dropped. That is where the 8 in the wait below comes from.
    for (uint32_t guess : {0u, 1u, 77u, 0xFFFFFFFFu})
    {
        Wire::WriteNonceOnly(Wire::kConnectConfirm, guess, datagram);
        ASSERT_TRUE(forger.SendTo(datagram.data(), datagram.size(), to));
        Wire::BeginData(guess, nullptr, datagram);
        Wire::FinishData(0, false, datagram);
        ASSERT_TRUE(forger.SendTo(datagram.data(), datagram.size(), to));
    }
    ASSERT_TRUE(StepUntil({&server}, [&] { return server.peer.GetDroppedDatagramsForTests() >= droppedBefore + 8; }));
    EXPECT_EQ(server.Count(ID_NEW_INCOMING_CONNECTION), 0u);
    // The real client still connects, and the half-open entry of the forger expires.
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 1; }));
    EXPECT_EQ(server.First(ID_NEW_INCOMING_CONNECTION)->from, client.Address());
    // 12 x 500 + 1 = 6,001 ms, just past the time a connection attempt may take.
    s_Now += Peer::kConnectTries * Peer::kConnectRetryMs + 1;
    server.Drain();
    // Zero stands for no entry at that address.
    EXPECT_EQ(server.peer.GetLocalNonceForTests(SystemAddress("127.0.0.2", forger.GetBoundAddress().port)), 0u);
}

TEST_F(PeerTest, UnconnectedPingIsAnsweredWithAPong)
{
    TestPeer server(4, 4);
    TestPeer pinger(1);
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", server.Address().port, false));
    ASSERT_TRUE(StepUntil({&server, &pinger}, [&] { return pinger.Count(ID_PONG) == 1; }));
    const Seen* pong = pinger.First(ID_PONG);
    EXPECT_EQ(pong->from, server.Address());
    EXPECT_EQ(pong->guid, server.peer.GetMyGUID());
    EXPECT_EQ(pong->bytes.size(), 9u);

    // Only-if-accepting: a server that takes nobody stays silent.
    server.peer.SetMaximumIncomingConnections(0);
    // The conditional ping goes first and the plain one follows as a marker: once the plain one is
    // answered, the server has had the chance to answer both. A total of 2 rather than 3 shows
    // that the first was ignored.
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", server.Address().port, true));
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", server.Address().port, false));
    ASSERT_TRUE(StepUntil({&server, &pinger}, [&] { return pinger.Count(ID_PONG) == 2; }));
    // One more round on both sides, in case a surplus pong was still on its way.
    server.Drain();
    pinger.Drain();
    EXPECT_EQ(pinger.Count(ID_PONG), 2u);
}

TEST_F(PeerTest, ConnectedPingMeasuresTheRoundTrip)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    // -1 means not measured yet. It has to differ from 0, which is a valid result and the one
    // expected below.
    EXPECT_EQ(client.peer.GetLastPing(server.Address()), -1);
    client.peer.Ping(server.Address());
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return client.peer.GetLastPing(server.Address()) >= 0; }));
    EXPECT_EQ(client.peer.GetLastPing(server.Address()), 0); // the test clock stood still
}

// ---- Traffic ----

std::vector<uint8_t> Numbered(uint8_t id, uint32_t number, size_t size)
{
    // Puts the identifier at 0 and the number at 1 to 4, high byte first, and fills the rest with
    // the number's low byte. Number 258 gives 0, 0, 1, 2 and a filling of 2. The size must be at
    // least 5.
    std::vector<uint8_t> bytes(size, static_cast<uint8_t>(number));
    bytes[0] = id;
    for (int i = 0; i < 4; ++i)
        bytes[1 + i] = static_cast<uint8_t>(number >> (24 - 8 * i));
    return bytes;
}

// The inverse of Numbered; it needs at least five bytes. The casts come before the shifts so that
// a high byte of 128 or more does not run into the sign bit of an int.
uint32_t NumberOf(const std::vector<uint8_t>& bytes)
{
    return (uint32_t(bytes[1]) << 24) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 8) | bytes[4];
}

TEST_F(PeerTest, OrderedSequencedAndSplitMessagesArriveAsSent)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    const SystemAddress to = server.Address();
    for (uint32_t i = 0; i < 300; ++i)
    {
        const auto message = Numbered(ID_USER_PACKET_ENUM, i, 100);
        // Even numbers go on channel 0 and odd ones on channel 7, giving two independent ordered
        // streams.
        ASSERT_TRUE(client.peer.Send(reinterpret_cast<const char*>(message.data()), 100, HIGH_PRIORITY,
                                     RELIABLE_ORDERED, static_cast<char>(i % 2 == 0 ? 0 : 7), to, false));
    }
    std::vector<uint8_t> big(100 * 1024);
    // The values run 3, 10, 17 and so on, wrapping at 256, so neighbouring bytes differ and a
    // shifted or missing piece shows. Index 0 is then overwritten by the identifier.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + 3);
    big[0] = ID_USER_PACKET_ENUM + 1;
    ASSERT_TRUE(client.peer.Send(reinterpret_cast<const char*>(big.data()), static_cast<int>(big.size()), HIGH_PRIORITY,
                                 RELIABLE_ORDERED, 3, to, false));
    // Unreliable, so some of these may never arrive. The wait below leaves them out, and the check
    // at the end asks only that those which came do not go backwards.
    for (uint32_t i = 0; i < 50; ++i)
    {
        const auto message = Numbered(ID_USER_PACKET_ENUM + 2, i, 20);
        ASSERT_TRUE(client.peer.Send(reinterpret_cast<const char*>(message.data()), 20, HIGH_PRIORITY,
                                     UNRELIABLE_SEQUENCED, 1, to, false));
    }
    ASSERT_TRUE(
        StepUntil({&server, &client}, [&]
                  { return server.Count(ID_USER_PACKET_ENUM) == 300 && server.Count(ID_USER_PACKET_ENUM + 1) == 1; }));
    // The next number due on each channel, indexed by parity. Order is promised within a channel
    // only, so 0, 2, 1, 4, 3 is a valid arrival.
    uint32_t next[2] = {0, 1};
    int64_t lastSequenced = -1;
    for (const Seen& s : server.seen)
    {
        if (s.id == ID_USER_PACKET_ENUM)
        {
            const uint32_t n = NumberOf(s.bytes);
            uint32_t& expected = next[n % 2];
            EXPECT_EQ(n, expected);
            // Continues from what actually came, so one gap is reported once and not again for
            // every later message.
            expected = n + 2;
        }
        if (s.id == ID_USER_PACKET_ENUM + 1)
        {
            EXPECT_EQ(s.bytes, big);
        }
        if (s.id == ID_USER_PACKET_ENUM + 2)
        {
            // Compared as signed 64-bit values, because lastSequenced starts at -1 to let number 0
            // pass; as unsigned, -1 would be larger than every number.
            EXPECT_GT(static_cast<int64_t>(NumberOf(s.bytes)), lastSequenced);
            lastSequenced = NumberOf(s.bytes);
        }
    }
}

struct CallRecord
{
    std::string name;
    SystemAddress sender;
    uint32_t bits = 0;
    Time timestamp = 0;
    uint32_t value = 0;
    int calls = 0;
};
// Remote call handlers are plain functions, so the result has to be left in a global. A test must
// reset it before dispatching a call.
CallRecord s_Call;

void RecordCall(RPCParameters* parameters)
{
    s_Call.name = parameters->functionName;
    s_Call.sender = parameters->sender;
    s_Call.bits = parameters->numberOfBitsOfData;
    s_Call.timestamp = parameters->remoteTimestamp;
    // Bits are rounded up to whole bytes: 33 bits give (33 + 7) / 8 = 5 bytes, and 8 bits give 1.
    // The value needs 32 bits, so the test that sends only 8 does not check it.
    BitStream input(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    input.Read(s_Call.value);
    ++s_Call.calls;
}

TEST_F(PeerTest, RemoteCallsReachTheirHandlerWithSenderBitsAndTimestamp)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 1; }));
    server.peer.RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", &RecordCall);
    s_Call = {};
    BitStream arguments;
    arguments.Write(static_cast<uint32_t>(0xC0FFEE));
    // The extra bit makes the length no multiple of eight, so the test fails if the call carries
    // its size only in whole bytes.
    arguments.Write1(); // 33 bits in all
    const Time stamp = 123456789;
    ASSERT_TRUE(client.peer.RPC("__RPCNetworkInstantiate", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                server.Address(), false, &stamp));
    // The sender cannot know which names the other side has registered, so this succeeds here and
    // is refused only when the server handles the packet.
    ASSERT_TRUE(client.peer.RPC("NoSuchCall", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Address(), false,
                                nullptr));
    // Calls arrive as ordinary packets. No handler runs until the application passes them to
    // HandleRPCPacket, as the loop below does.
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.Count(ID_RPC) == 2; }));
    std::vector<std::string> errors;
    for (const Seen& s : server.seen)
        if (s.id == ID_RPC)
        {
            const char* error = server.peer.HandleRPCPacket(reinterpret_cast<const char*>(s.bytes.data()),
                                                            static_cast<int>(s.bytes.size()), s.from);
            // Null means that the call was handled. It is recorded as an empty string so that both
            // outcomes fit in one list.
            errors.push_back(error != nullptr ? error : "");
        }
    EXPECT_EQ(errors, (std::vector<std::string>{"", "unknown remote procedure 'NoSuchCall'"}));
    EXPECT_EQ(s_Call.calls, 1);
    EXPECT_EQ(s_Call.name, "__RPCNetworkInstantiate");
    EXPECT_EQ(s_Call.sender, client.Address());
    EXPECT_EQ(s_Call.bits, 33u);
    EXPECT_EQ(s_Call.timestamp, stamp);
    EXPECT_EQ(s_Call.value, 0xC0FFEEu);
}

TEST_F(PeerTest, RelayedCallCarriesHeaderComplementedAddressAndPort)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    BitStream arguments;
    arguments.Write(static_cast<uint8_t>(5));
    const SystemAddress relayTarget("10.1.2.3", 4567);
    // The last two arguments put a relay header in front of the call: the identifier 133, four
    // address bytes, two port bytes, and then the normal call beginning with ID_RPC at index 7.
    ASSERT_TRUE(client.peer.RPC("Call", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Address(), false,
                                nullptr, 133, relayTarget));
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.Count(133) == 1; }));
    const std::vector<uint8_t>& bytes = server.First(133)->bytes;
    ASSERT_GE(bytes.size(), 8u);
    // The complement is computed as an int, so ~10 is -11, and the cast brings it down to the byte
    // 245.
    EXPECT_EQ(bytes[1], static_cast<uint8_t>(~10));
    EXPECT_EQ(bytes[2], static_cast<uint8_t>(~1));
    EXPECT_EQ(bytes[3], static_cast<uint8_t>(~2));
    EXPECT_EQ(bytes[4], static_cast<uint8_t>(~3));
    // High byte first: 17 x 256 + 215 = 4567.
    EXPECT_EQ((bytes[5] << 8) | bytes[6], 4567);
    EXPECT_EQ(bytes[7], ID_RPC);
    server.peer.RegisterAsRemoteProcedureCall("Call", &RecordCall);
    s_Call = {};
    // Skips the seven header bytes, as a relay's receiver would. Passing relayTarget as the sender
    // shows that the handler is given this argument and not the address the packet came from.
    EXPECT_EQ(server.peer.HandleRPCPacket(reinterpret_cast<const char*>(bytes.data() + 7),
                                          static_cast<int>(bytes.size() - 7), relayTarget),
              nullptr);
    EXPECT_EQ(s_Call.sender, relayTarget);
    EXPECT_EQ(s_Call.bits, 8u);
}

// A plug-in sees packets first and may keep them from the application.
class CountingPlugin : public PluginInterface
{
public:
    int updates = 0;
    int seen = 0;
    void Update(RakPeerInterface*) override { ++updates; }
    // Counts every packet offered and takes pongs out of circulation. With that result the peer
    // frees the packet itself, and Receive does not return it.
    PluginReceiveResult OnReceive(RakPeerInterface*, Packet* packet) override
    {
        ++seen;
        return packet->data[0] == ID_PONG ? RR_STOP_PROCESSING_AND_DEALLOCATE : RR_CONTINUE_PROCESSING;
    }
};

TEST_F(PeerTest, PluginsSeePacketsFirstAndMayConsumeThem)
{
    TestPeer server(4, 4);
    TestPeer pinger(1);
    CountingPlugin plugin;
    pinger.peer.AttachPlugin(&plugin);
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", server.Address().port, false));
    // Waits on the plug-in's counter, because the consumed pong never reaches the pinger's seen
    // list.
    ASSERT_TRUE(StepUntil({&server, &pinger}, [&] { return plugin.seen == 1; }));
    EXPECT_EQ(pinger.Count(ID_PONG), 0u);
    EXPECT_GT(plugin.updates, 0);
    // Besides the check that follows, this ends the peer's use of the plug-in before the plug-in
    // is destroyed, which happens first because it was declared after the peer.
    pinger.peer.DetachPlugin(&plugin);
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", server.Address().port, false));
    ASSERT_TRUE(StepUntil({&server, &pinger}, [&] { return pinger.Count(ID_PONG) == 1; }));
    EXPECT_EQ(plugin.seen, 1);
}
// Shared by the tests that install RecordLine; each clears it before installing the handler.
std::vector<std::string> s_LogLines;
void RecordLine(const char* line)
{
    s_LogLines.push_back(line);
}

TEST_F(PeerTest, LimitsRefuseOversizedMessagesNamesAndSecurity)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    s_LogLines.clear();
    SetLogHandler(&RecordLine);
    // One byte over the limit, so the size alone is the reason for the refusal.
    std::vector<char> huge(Peer::kMaxSplitBytes + 1, 1);
    EXPECT_FALSE(client.peer.Send(huge.data(), static_cast<int>(huge.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                  server.Address(), false));
    // Ten bytes are well within the limit; it is channel 32 that is refused.
    EXPECT_FALSE(client.peer.Send(huge.data(), 10, HIGH_PRIORITY, RELIABLE_ORDERED, 32, server.Address(), false));
    const std::string longName(256, 'n');
    EXPECT_FALSE(client.peer.RPC(longName.c_str(), nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Address(), false,
                                 nullptr));
    // Dropping one character leaves 255, the longest name accepted. A null stream is allowed and
    // means a call without arguments.
    EXPECT_TRUE(client.peer.RPC(longName.substr(1).c_str(), nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                server.Address(), false, nullptr));
    // Called twice to show that the warning is logged once and not on each call.
    client.peer.InitializeSecurity(nullptr, nullptr, nullptr, nullptr);
    client.peer.InitializeSecurity(nullptr, nullptr, nullptr, nullptr);
    SetLogHandler(nullptr);
    EXPECT_EQ(std::count(s_LogLines.begin(), s_LogLines.end(),
                         std::string("security layer not available: traffic is not encrypted")),
              1);
}

// The other side stops running: reliable messages pile up unacknowledged until the send queue
// is full, and then the connection is closed as lost instead of growing further.
TEST_F(PeerTest, ReliableSendQueueOverflowClosesTheConnection)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    s_LogLines.clear();
    SetLogHandler(&RecordLine);
    // Every byte is set to the identifier, so the first one makes this a message of the
    // application's own.
    std::vector<char> message(1000, static_cast<char>(ID_USER_PACKET_ENUM));
    int sent = 0;
    // The server is never drained here, so nothing is acknowledged and the queue only grows. The
    // bound of 10,000 ends the loop even if Send never refuses.
    while (sent < 10000 &&
           client.peer.Send(message.data(), 1000, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Address(), false))
        ++sent;
    SetLogHandler(nullptr);
    // One message of slack, because the queue may count more per message than its 1,000 bytes of
    // content.
    EXPECT_GE(sent, static_cast<int>(Peer::kMaxSendQueueBytes / 1000) - 1);
    EXPECT_LE(sent, static_cast<int>(Peer::kMaxSendQueueBytes / 1000));
    // The failed Send closed the connection, but the application hears of it only when it next
    // takes packets.
    client.Drain();
    EXPECT_EQ(client.Count(ID_CONNECTION_LOST), 1u);
    EXPECT_FALSE(client.peer.IsConnected(server.Address()));
    ASSERT_EQ(s_LogLines.size(), 1u);
    EXPECT_NE(s_LogLines[0].find("send queue to 127.0.0.1:"), std::string::npos) << s_LogLines[0];
}

// The application stops taking packets while the peers still run (RakSleep): at most 4,096
// wait, the rest stay unacknowledged with the sender, and all arrive once taking resumes.
TEST_F(PeerTest, WaitingPacketsAreBoundedAndNothingIsLost)
{
    TestPeer server(4, 4);
    TestPeer client(1);
    ASSERT_TRUE(Connect(client, server));
    // Also takes the connection notice out of the server's queue, so only the numbered messages
    // count as waiting below.
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 1; }));
    // More than the 4,096 that may wait, so 904 messages have to stay with the sender.
    constexpr uint32_t kCount = 5000;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        const auto message = Numbered(ID_USER_PACKET_ENUM, i, 10);
        ASSERT_TRUE(client.peer.Send(reinterpret_cast<const char*>(message.data()), 10, HIGH_PRIORITY, RELIABLE_ORDERED,
                                     0, server.Address(), false));
    }
    // Uses the guard directly, because the fixture's StepUntil would drain the server and the
    // queue would never fill. Moving the clock lets resends fall due.
    ASSERT_TRUE(HangGuard::StepUntil([&]
                                     { return server.peer.GetWaitingPacketsForTests() >= Peer::kMaxWaitingPackets; },
                                     [&]
                                     {
                                         s_Now += 50;
                                         RakSleep(0);
                                     }));
    // Ten more seconds of resends against a full queue, after which the count must still be
    // exactly the limit.
    for (int i = 0; i < 20; ++i)
    {
        s_Now += 500;
        RakSleep(0);
    }
    EXPECT_EQ(server.peer.GetWaitingPacketsForTests(), Peer::kMaxWaitingPackets);
    uint32_t next = 0;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return next == kCount; },
                                     [&]
                                     {
                                         s_Now += 50;
                                         // The client has to run as well, since it still holds the
                                         // messages the server had no room for and must send them
                                         // again.
                                         client.Drain();
                                         while (Packet* p = server.peer.Receive())
                                         {
                                             if (p->data[0] == ID_USER_PACKET_ENUM)
                                             {
                                                 // Nothing may be missing, repeated or out of order,
                                                 // although many of these messages were sent more
                                                 // than once.
                                                 EXPECT_EQ(NumberOf(std::vector<uint8_t>(p->data, p->data + p->length)),
                                                           next);
                                                 ++next;
                                             }
                                             server.peer.DeallocatePacket(p);
                                         }
                                     }));
    EXPECT_TRUE(server.peer.IsConnected(client.Address()));
}

// Unknown senders get at most 64 answers a second, however many pings they send.
TEST_F(PeerTest, AnswersToUnknownAddressesAreRateLimited)
{
    TestPeer server(4, 4);
    DatagramSocket asker;
    ASSERT_TRUE(asker.Bind("127.0.0.1", 0));
    std::vector<uint8_t> ping;
    Wire::WriteUnconnectedPing(1, false, ping);
    // Sends pings and steps until the server has dealt with each (answered or dropped).
    int pongs = 0;
    // Every ping ends either as a pong received or as a datagram the server counts as dropped, so
    // the wait is over when the two add up to the number sent. This lets the lambda return 0
    // without waiting for a timeout.
    auto askAndCount = [&](int pings)
    {
        pongs = 0;
        const uint64_t droppedBefore = server.peer.GetDroppedDatagramsForTests();
        for (int i = 0; i < pings; ++i)
            asker.SendTo(ping.data(), ping.size(), server.Address());
        EXPECT_TRUE(StepUntil(
            {&server},
            [&]
            {
                uint8_t buffer[64];
                SystemAddress from;
                while (asker.ReceiveFrom(buffer, sizeof(buffer), from) > 0)
                    ++pongs;
                return pongs + static_cast<int>(server.peer.GetDroppedDatagramsForTests() - droppedBefore) == pings;
            }));
        return pongs;
    };
    // 64 of the 100 are answered and 36 dropped. The clock has not moved for the next ten, so they
    // find the allowance used up and get nothing.
    EXPECT_EQ(askAndCount(100), static_cast<int>(Peer::kUnknownAnswersPerSecond));
    EXPECT_EQ(askAndCount(10), 0);
    // A full second later the allowance is renewed, and ten pings fit within it.
    s_Now += 1000;
    EXPECT_EQ(askAndCount(10), 10);
    // A ping smaller than its answer is not answered at all.
    ping.resize(9);
    // Only 10 of this second's 64 answers are spent, so the missing answer is due to the ping's
    // size and not to the rate limit.
    EXPECT_EQ(askAndCount(1), 0);
}
} // namespace
} // namespace PeerTests

// The simple server over the fake transport: connect, data and disconnect events with their
// error paths, the bounded drain, the default topology, slot rules; and the connection array.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/transport/ConnectionArray.h"
#include "scripting-api/networking/transport/NetworkServerSimple.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NetworkServerSimpleTests
{
namespace
{
using OrvaneEngine::Networking::ConnectionArray;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMessageDelegate;
using OrvaneEngine::Networking::NetworkServerSimple;
using OrvaneEngine::Networking::Testing::FakeTransport;
using OrvaneEngine::Networking::Testing::FakeTransportScope;
using OrvaneEngine::Networking::Testing::ManualRealTime;
using Bytes = std::vector<uint8_t>;

// Collects the handled messages as text in the order the handlers ran, so a test can check that a
// handler ran, for which connection and in what sequence. The fixture binds its methods through a
// pointer to its own member.
struct Events
{
    std::vector<std::string> seen;
    void OnConnect(NetworkMessage& m) { seen.push_back("connect " + std::to_string(m.conn->connectionId)); }
    void OnDisconnect(NetworkMessage& m) { seen.push_back("disconnect " + std::to_string(m.conn->connectionId)); }
    void OnData(NetworkMessage& m) { seen.push_back("data " + std::to_string(m.conn->connectionId)); }
};

// A connection class of the server's choosing, and one that counts its disposals.
class CountingConnection : public NetworkConnection
{
public:
    // Static because the server creates the connections from the class it was given; a test has no
    // instance in hand when it starts counting. It outlives a single test, hence the reset in
    // SetUp.
    static inline int disposals = 0;
    void Dispose(bool disposing) override
    {
        // Asked before the base call, so a repeated Dispose on a connection already disposed does
        // not count twice.
        if (!IsDisposed())
            ++disposals;
        NetworkConnection::Dispose(disposing);
    }
};

// Starts each test with a server listening on the fake transport. Member order matters: the fake
// is declared before the server, so it is in place when the server is constructed and is destroyed
// after it. The events object likewise outlives the server that holds handlers bound to it.
class NetworkServerSimpleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetNetworkingForTests();
        CountingConnection::disposals = 0;
        // Set before the first connect event, because the connections the server makes from then
        // on must be of the counting class.
        server.SetNetworkConnectionClass<CountingConnection>();
        server.RegisterHandlerSafe(MsgType::Connect,
                                   NetworkMessageDelegate::Bind<&Events::OnConnect>(&events, "OnConnect"));
        server.RegisterHandlerSafe(MsgType::Disconnect,
                                   NetworkMessageDelegate::Bind<&Events::OnDisconnect>(&events, "OnDisconnect"));
        server.RegisterHandler(100, NetworkMessageDelegate::Bind<&Events::OnData>(&events, "OnData"));
        // A fatal failure here also keeps the test body from running, so the tests can use the
        // host id without checking it.
        ASSERT_TRUE(server.Listen(7777));
        host = server.get_serverHostId();
    }
    void TearDown() override { ResetNetworkingForTests(); }

    FakeTransportScope fake;
    ManualRealTime clock;
    CapturedLog log;
    Events events;
    NetworkServerSimple server;
    int host = -1;
};

// The fixture calls Listen without setting a topology, so whatever is found here was built by
// Listen itself: two channels, reliable first, and room for eight connections.
TEST_F(NetworkServerSimpleTest, ListenBeforeAnyConfigurationMakesTheDefaultTopology)
{
    ASSERT_TRUE(server.get_hostTopology().has_value());
    const auto& config = server.get_hostTopology()->get_DefaultConfig();
    ASSERT_EQ(config.get_ChannelCount(), 2);
    EXPECT_EQ(config.get_Channels()[0].get_QOS(), Zarnet::kQosReliable);
    EXPECT_EQ(config.get_Channels()[1].get_QOS(), Zarnet::kQosUnreliable);
    EXPECT_EQ(server.get_hostTopology()->get_MaxDefaultConnections(), 8);
    EXPECT_EQ(server.get_listenPort(), 7777);
    EXPECT_EQ(host, 1);
    EXPECT_EQ(fake->initCount, 1);
}

// The list is indexed by connection id. Id 5 as the first connection therefore gives a size of 6,
// with null in slots 0 to 4, and code that walks the list must expect nulls.
TEST_F(NetworkServerSimpleTest, AConnectMakesItsSlotAndPadsTheListWithAbsentEntries)
{
    // The arguments are host, event kind, connection id and, where given, the error. The event
    // waits in the fake's queue until Update takes it.
    fake->PushKind(host, 1, 5);
    server.Update();
    ASSERT_EQ(server.get_connections().size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server.get_connections()[static_cast<size_t>(i)], nullptr);
    const auto conn = server.FindConnection(5);
    ASSERT_NE(conn, nullptr);
    EXPECT_NE(dynamic_cast<CountingConnection*>(conn.get()), nullptr);
    EXPECT_EQ(conn->address, "127.0.0.1");
    // Two channels, matching the two of the default topology.
    EXPECT_EQ(conn->ChannelCount(), 2u);
    EXPECT_EQ(events.seen, std::vector<std::string>{"connect 5"});

    // A connect with an error makes nothing.
    fake->PushKind(host, 1, 6, 9);
    server.Update();
    EXPECT_EQ(server.FindConnection(6), nullptr);
    EXPECT_TRUE(log.Contains("connect error: connection 6 error 9")) << log.Text();
}

// Errors 0 and 6 end a connection normally: the server calls the transport's Disconnect and runs
// the handler. Error 2 is logged and does neither. The slot is emptied in each case, which is what
// lets the loop connect id 3 again on the next turn.
TEST_F(NetworkServerSimpleTest, DisconnectsTakeTheNormalPathForTimeOutsAndTheErrorPathOtherwise)
{
    struct Case
    {
        uint8_t error;
        bool normal;
    };
    for (const Case c : {Case{0, true}, Case{6, true}, Case{2, false}})
    {
        // Cleared each turn so that the last entry belongs to this case; on the error path that
        // entry is still the connect.
        events.seen.clear();
        fake->calls.clear();
        const int before = CountingConnection::disposals;
        fake->PushKind(host, 1, 3);
        server.Update();
        const auto conn = server.FindConnection(3);
        ASSERT_NE(conn, nullptr);
        fake->PushKind(host, 2, 3, c.error);
        server.Update();
        EXPECT_EQ(server.FindConnection(3), nullptr) << int(c.error);
        EXPECT_EQ(fake->CountCalls("Disconnect 1 3"), c.normal ? 1u : 0u) << int(c.error);
        EXPECT_EQ(events.seen.back(), c.normal ? "disconnect 3" : "connect 3") << int(c.error);
        // Removing the connection from its slot does not dispose it. The pointer held above keeps
        // the object alive past this comparison.
        EXPECT_EQ(CountingConnection::disposals, before) << int(c.error);
        if (!c.normal)
            EXPECT_TRUE(log.Contains("connection 3 ended with error 2")) << log.Text();
    }
}

// Six queued events go through one Update. Only the connect and the first data event reach a
// handler; the others are an unknown kind, data for an id without a connection, data carrying
// error 5, and a disconnect of id 4, which was never connected. None of them stops the drain.
TEST_F(NetworkServerSimpleTest, DataReachesItsConnectionAndStrangeEventsAreLoggedNotFatal)
{
    fake->PushKind(host, 1, 1);
    fake->PushKind(host, 4, 0);
    // The 100 among the bytes is the message id under which the fixture registered OnData.
    fake->PushKind(host, 0, 1, 0, 0, {1, 0, 100, 0, 9});
    fake->PushKind(host, 0, 2, 0, 0, {1, 0, 100, 0, 9});
    fake->PushKind(host, 0, 1, 5, 0, {1, 0, 100, 0, 9});
    fake->PushKind(host, 2, 4);
    server.Update();
    EXPECT_EQ(events.seen, (std::vector<std::string>{"connect 1", "data 1"}));
    EXPECT_TRUE(log.Contains("unknown event kind 4")) << log.Text();
    EXPECT_TRUE(log.Contains("data of unknown connection 2"));
    EXPECT_TRUE(log.Contains("data error: connection 1 error 5"));
    EXPECT_EQ(fake->GetHost(host)->events.size(), 0u);
}

// One connect and 4,600 data events make 4,601. The first Update takes 4,500 and leaves 101, the
// second takes those, and the final count shows that the bound delays events without dropping any.
TEST_F(NetworkServerSimpleTest, OneUpdateTakesABoundedNumberOfEvents)
{
    // 500 per connection the topology allows, plus one: 4,500 with eight.
    fake->PushKind(host, 1, 1);
    for (int i = 0; i < 4600; ++i)
        fake->PushKind(host, 0, 1, 0, 0, {1, 0, 100, 0, 9});
    server.Update();
    EXPECT_EQ(fake->GetHost(host)->events.size(), 101u);
    server.Update();
    EXPECT_EQ(fake->GetHost(host)->events.size(), 0u);
    EXPECT_EQ(events.seen.size(), 4601u);
}

// A slot takes one connection, and even the same object is refused a second time. A refused id
// must not grow the list: after 65536 and 70000 the size is still 3, from id 2.
TEST_F(NetworkServerSimpleTest, SlotsRefuseOccupiedAndOutOfRangeIds)
{
    auto conn = std::make_shared<NetworkConnection>();
    conn->connectionId = 2;
    EXPECT_TRUE(server.SetConnectionAtIndex(conn));
    EXPECT_FALSE(server.SetConnectionAtIndex(conn));
    auto far = std::make_shared<NetworkConnection>();
    far->connectionId = 65536;
    EXPECT_FALSE(server.SetConnectionAtIndex(far));
    EXPECT_EQ(server.get_connections().size(), 3u);
    EXPECT_TRUE(server.RemoveConnectionAtIndex(2));
    // Index 3 is the first one past the end of a list of three.
    EXPECT_FALSE(server.RemoveConnectionAtIndex(3));
    fake->PushKind(host, 1, 70000);
    server.Update();
    EXPECT_EQ(server.get_connections().size(), 3u);
    EXPECT_TRUE(log.Contains("refused connection id 70000")) << log.Text();

    server.Stop();
    EXPECT_EQ(server.get_serverHostId(), -1);
    EXPECT_EQ(fake->CountCalls("RemoveHost 1"), 1u);
    // With the host gone, an Update must still be harmless to call.
    server.Update();
}

// DisconnectAllConnections ends and disposes each connection but leaves it findable, so a later
// Disconnect of one id still meets the object and is what empties the slot.
TEST_F(NetworkServerSimpleTest, DisconnectAllDisconnectsAndDisposesButKeepsTheSlots)
{
    fake->PushKind(host, 1, 1);
    fake->PushKind(host, 1, 2);
    server.Update();
    server.DisconnectAllConnections();
    EXPECT_EQ(fake->CountCalls("Disconnect 1 "), 2u);
    EXPECT_EQ(CountingConnection::disposals, 2);
    EXPECT_NE(server.FindConnection(1), nullptr);
    server.Disconnect(2);
    EXPECT_EQ(server.FindConnection(2), nullptr);
}

// Ordinary ids index one list from 0 upwards, while local connections get ids counting down from
// -1, written into the connection by AddLocal. Without a fixture, the test resets the networking
// state itself.
TEST(ConnectionArrayTest, IdsLocalIdsAndTheirEdges)
{
    ResetNetworkingForTests();
    CapturedLog log;
    ConnectionArray array;
    auto a = std::make_shared<NetworkConnection>();
    auto b = std::make_shared<NetworkConnection>();
    auto local1 = std::make_shared<NetworkConnection>();
    auto local2 = std::make_shared<NetworkConnection>();
    EXPECT_EQ(array.Add(2, a), 2);
    EXPECT_EQ(array.get_Count(), 3);
    EXPECT_EQ(array.AddLocal(local1), -1);
    EXPECT_EQ(array.AddLocal(local2), -2);
    EXPECT_EQ(local2->connectionId, -2);
    EXPECT_EQ(array.get_LocalIndex(), -2);

    // One row of the table. Lookups are reduced to 1 or 0 so that they share the integer result
    // with Add.
    struct Case
    {
        const char* name;
        int result;
        bool warned;
        std::function<int()> run;
    };
    // The rows share one array and run in order, so each sees what earlier ones changed. The
    // lambdas capture by reference and run in the loop below, not while the table is built. An
    // empty slot within range, such as 1, gives null silently; an id outside the range, such as 3
    // with a count of 3, gives null with a warning.
    const Case cases[] = {
        {"add the same id", -1, true, [&] { return array.Add(2, b); }},
        {"add a negative id", -1, true, [&] { return array.Add(-1, b); }},
        {"add id 65536", -1, true, [&] { return array.Add(65536, b); }},
        {"add into an absent slot", 0, false, [&] { return array.Add(0, b); }},
        {"get id Count", 0, true, [&] { return array.Get(array.get_Count()) == nullptr ? 0 : 1; }},
        {"get -1", 1, false, [&] { return array.Get(-1) == local1 ? 1 : 0; }},
        {"get -3, past the locals", 0, true, [&] { return array.Get(-3) == nullptr ? 0 : 1; }},
        {"get an absent slot", 0, false, [&] { return array.Get(1) == nullptr ? 0 : 1; }},
        {"unsafe get -1", 0, false, [&] { return array.GetUnsafe(-1) == nullptr ? 0 : 1; }},
        {"unsafe get 2", 1, false, [&] { return array.GetUnsafe(2) == a ? 1 : 0; }},
        {"remove -2", 0, false,
         [&]
         {
             array.Remove(-2);
             return array.Get(-2) == nullptr ? 0 : 1;
         }},
        {"remove -9", 0, true,
         [&]
         {
             array.Remove(-9);
             return 0;
         }},
        {"remove 7", 0, true,
         [&]
         {
             array.Remove(7);
             return 0;
         }},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_EQ(c.run(), c.result) << c.name;
        EXPECT_EQ(log.Entries() != 0, c.warned) << c.name << ": " << log.Text();
    }
    // Still two after -2 was removed: the local slot is emptied, not erased, so the remaining
    // local ids keep their meaning.
    EXPECT_EQ(array.get_localConnections().size(), 2u);
    std::shared_ptr<NetworkConnection> holder;
    EXPECT_FALSE(array.ContainsPlayer(OrvaneEngine::GameObjectRef(), holder));
}
} // namespace
} // namespace NetworkServerSimpleTests

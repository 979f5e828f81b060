/*
 * Drives the manager through the same cycle a game frame would: move the clock, update, take
 * events until none are left. The tests cover how host ids are given out and reused, which hosts
 * and messages are refused with which log line, a connection between two hosts of one manager, and
 * a disconnect asked for just before its host or manager goes. Adding or removing a host is
 * completed by the reactor during later updates, so the tests run Frame before they look at the
 * running count.
 */
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace NetLibraryManagerTests
{
namespace
{
using namespace Zarnet;

// With the main-thread model the reactor does its work inside manager.Update(), so the tests have
// no second thread to wait for.
ZarnetGlobalProfile MainThreadProfile()
{
    ZarnetGlobalProfile p; // the native defaults: MaxPacketSize 2000
    p.ReactorModel = kReactorMainThread;
    return p;
}

// The script defaults: pools of 128, one reliable channel.
ZarnetHostTopology SmallTopology()
{
    ZarnetHostTopology t;
    t.MaxDefaultConnections = 2;
    t.ReceivedMessagePoolSize = 128;
    t.SentMessagePoolSize = 128;
    t.DefaultConfig.MaxSentMessageQueueSize = 128;
    t.DefaultConfig.AddChannel(kQosReliable);
    return t;
}

// What PopData reported for one event, without its bytes. A connection number has meaning only
// together with its host.
struct Event
{
    int kind;
    int host;
    uint16_t connection;
    uint8_t error;
};

// One frame: the clock moves on, the manager's update runs, every event is taken.
std::vector<Event> Frame(NetLibraryManager& manager)
{
    // Ten milliseconds a frame. The disconnect test divides a timeout by the same 10 to turn it
    // into frames.
    TransportTestClock::s_NowMs += 10;
    manager.Update();
    std::vector<Event> events;
    std::vector<uint8_t> buffer(2000);
    for (;;)
    {
        int host = -1;
        uint16_t connection = 0, received = 0;
        uint8_t channel = 0, error = 0;
        const int kind = manager.PopData(host, connection, channel, buffer.data(), 2000, received, error);
        if (kind == kEventNothing)
            return events;
        // Data events are recorded like the others, but their contents are overwritten by the next
        // pop.
        events.push_back({kind, host, connection, error});
    }
}
} // namespace

TEST(ZarnetManager, SixteenHostsTheSeventeenthRefusedAndAFreedIdReused)
{
    TransportTestClock::Scope clock;
    NetLibraryManager manager(MainThreadProfile());
    // A set drops repeated ids, so sixteen entries with 0 as the smallest and 15 as the largest
    // can only be 0 to 15. A refused host would put -1 at the front.
    std::set<int> ids;
    for (int i = 0; i < NetLibraryManager::kMaxHosts; ++i)
        ids.insert(manager.AddHost(SmallTopology(), "127.0.0.1", 0));
    EXPECT_EQ(ids.size(), 16u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 15);
    {
        CapturedLog log;
        EXPECT_EQ(manager.AddHost(SmallTopology(), "127.0.0.1", 0), -1);
        EXPECT_TRUE(log.Contains("maximum hosts cannot exceed {16}")) << log.Text();
    }
    // The reactor takes the hosts in; the manager takes one answer per dispatch.
    for (int frame = 0; frame < 16; ++frame)
        Frame(manager);
    EXPECT_EQ(manager.GetReactor().GetRunningHostCount(), 16u);
    // The removal is only asked for here. Until a frame has run, the id counts as being removed,
    // so the second call is refused.
    ASSERT_TRUE(manager.RemoveHost(5));
    {
        CapturedLog log;
        EXPECT_FALSE(manager.RemoveHost(5));
        EXPECT_TRUE(log.Contains("host id {5} has been already in removed queue")) << log.Text();
    }
    Frame(manager);
    EXPECT_EQ(manager.GetReactor().GetRunningHostCount(), 15u);
    // After the frame the entry is empty, which makes the id free for the next host.
    EXPECT_EQ(manager.GetHostForTests(5), nullptr);
    EXPECT_EQ(manager.AddHost(SmallTopology(), "127.0.0.1", 0), 5) << "the first empty entry";
    // The table did not grow: the new host took entry 5 instead of being added at the end as entry
    // 16.
    EXPECT_EQ(manager.GetTableSizeForTests(), 16u);
}

TEST(ZarnetManager, HostRefusalsAndSendSizeLimits)
{
    TransportTestClock::Scope clock;
    NetLibraryManager manager(MainThreadProfile());
    struct Case
    {
        const char* what;
        ZarnetHostTopology topology;
        int minDelay;
        const char* log;
    };
    // One byte above the profile's MaxPacketSize of 2000, to hit the limit exactly.
    ZarnetHostTopology tooLarge = SmallTopology();
    tooLarge.DefaultConfig.PacketSize = 2001;
    ZarnetHostTopology specialTooLarge = SmallTopology();
    // A copy of the default configuration, channels included, with a different packet size. The
    // default itself stays acceptable, so the refusal must come from the special configuration.
    ZarnetConnectionConfig special = specialTooLarge.DefaultConfig;
    special.PacketSize = 4000;
    specialTooLarge.AddSpecialConnectionConfig(special);
    ZarnetHostTopology none = SmallTopology();
    none.MaxDefaultConnections = 0;
    const Case cases[] = {
        {"a packet beyond the pool's buffers", tooLarge, 0, "PacketSize {2001} exceeds MaxPacketSize {2000}"},
        {"a special configuration's too", specialTooLarge, 0, "PacketSize {4000} exceeds MaxPacketSize {2000}"},
        {"no connection", none, 0, "Number of connections should be > 0 and < 65535"},
        {"the simulator", SmallTopology(), 5, "network simulation allowed only"},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        // The delay is passed for both of the last arguments. Zero keeps simulation out of the
        // first three cases, so that each one meets its own refusal.
        EXPECT_EQ(manager.AddHost(c.topology, "127.0.0.1", 0, c.minDelay, c.minDelay), -1) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what << ": " << log.Text();
    }
    ZarnetHostTopology largest = SmallTopology();
    // Exactly 2000 is still accepted, the other side of the 2001 case.
    largest.DefaultConfig.PacketSize = 2000;
    const int id = manager.AddHost(largest, "127.0.0.1", 0);
    ASSERT_EQ(id, 0) << "refused hosts take no id";

    // One byte more than the largest message, so the size handed to Send matches a real buffer.
    std::vector<uint8_t> bytes(65528, 1);
    struct SendCase
    {
        int host;
        uint32_t size;
        uint8_t error;
        const char* log;
    };
    // No connection was made on this host, yet the first two cases report the size, so the size is
    // judged before the connection number. Host 7 was never added: id 0 is the only one in use.
    const SendCase sends[] = {
        {id, 0, kErrorBadMessage, "Cannot send message of 0 bytes length"},
        {id, 65528, kErrorMessageToLong, "Max message size cannot be greater than 65527"},
        {7, 10, kErrorWrongHost, "host id out of bound id {7}"},
        {NetLibraryManager::kWebSocketHostId, 10, kErrorWrongHost, "web socket host doesn't exist"},
    };
    for (const SendCase& s : sends)
    {
        CapturedLog log;
        uint8_t error = 0;
        EXPECT_FALSE(manager.Send(s.host, 1, 0, bytes.data(), s.size, error)) << s.size;
        EXPECT_EQ(error, s.error) << s.size;
        EXPECT_TRUE(log.Contains(s.log)) << log.Text();
    }
}

TEST(ZarnetManager, TwoHostsConnectAndTalkThroughTheFrameUpdate)
{
    TransportTestClock::Scope clock;
    NetLibraryManager manager(MainThreadProfile());
    const int a = manager.AddHost(SmallTopology(), "127.0.0.1", 0);
    const int b = manager.AddHost(SmallTopology(), "127.0.0.1", 0);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    // Lets the reactor take in the hosts before one connects to the other.
    Frame(manager);
    uint8_t error = 0;
    const uint16_t port = manager.GetHostForTests(b)->GetHost()->GetPort();
    const uint16_t connection = manager.Connect(a, "127.0.0.1", port, 0, error);
    ASSERT_NE(connection, 0);
    // Both ends must report a connect event. The set ignores repeats, so the loop ends when two
    // different hosts have reported, or after 1000 frames, which is 10 seconds of the test clock.
    std::set<int> connectedHosts;
    for (int frame = 0; frame < 1000 && connectedHosts.size() < 2; ++frame)
        for (const Event& e : Frame(manager))
            if (e.kind == kEventConnect)
                connectedHosts.insert(e.host);
    EXPECT_EQ(connectedHosts, (std::set<int>{a, b})) << "each host's connect event carries its id";

    const uint8_t message[] = {1, 2, 3};
    ASSERT_TRUE(manager.Send(a, connection, 0, message, sizeof(message), error));
    // Read before the next Frame, so the message just sent is the one counted.
    EXPECT_EQ(manager.GetCurrentOutgoingMessageAmount(), 1u);
    bool delivered = false;
    for (int frame = 0; frame < 1000 && !delivered; ++frame)
        for (const Event& e : Frame(manager))
            delivered = delivered || (e.kind == kEventData && e.host == b);
    EXPECT_TRUE(delivered);
    EXPECT_GE(manager.GetCurrentIncomingMessageAmount(), 1u);
}

// A server that stops on purpose disconnects its clients and drops its host (or the whole
// transport) in the same frame. The client must hear an orderly disconnect, not find out
// through its timeout.
TEST(ZarnetManager, DisconnectsAskedForJustBeforeTheHostGoesStillReachThePeer)
{
    struct Case
    {
        const char* what;
        bool shutDownTransport; // else the host is removed
    };
    const Case cases[] = {{"the host removed", false}, {"the transport shut down", true}};
    for (const Case& c : cases)
    {
        TransportTestClock::Scope clock;
        NetLibraryManager client(MainThreadProfile());
        // Held by pointer so that the transport can be destroyed in the middle of the test while
        // the client lives on.
        auto server = std::make_unique<NetLibraryManager>(MainThreadProfile());
        const int clientHost = client.AddHost(SmallTopology(), "127.0.0.1", 0);
        const int serverHost = server->AddHost(SmallTopology(), "127.0.0.1", 0);
        Frame(client);
        Frame(*server);
        uint8_t error = 0;
        const uint16_t port = server->GetHostForTests(serverHost)->GetHost()->GetPort();
        ASSERT_NE(client.Connect(clientHost, "127.0.0.1", port, 0, error), 0) << c.what;
        uint16_t atServer = 0;
        bool clientConnected = false;
        // Both ends are awaited, since the server needs its own number for the connection in order
        // to close it. Each pass runs two frames and so moves the shared clock by 20 ms.
        for (int frame = 0; frame < 1000 && (atServer == 0 || !clientConnected); ++frame)
        {
            for (const Event& e : Frame(client))
                clientConnected = clientConnected || e.kind == kEventConnect;
            for (const Event& e : Frame(*server))
                if (e.kind == kEventConnect)
                    atServer = e.connection;
        }
        ASSERT_TRUE(clientConnected && atServer != 0) << c.what;

        // No frame runs between this call and the removal or shutdown below, so the notice must
        // still leave while the host is being taken down.
        ASSERT_TRUE(server->Disconnect(serverHost, atServer, error)) << c.what;
        if (c.shutDownTransport)
            server.reset();
        else
            ASSERT_TRUE(server->RemoveHost(serverHost)) << c.what;

        // The hang guard is far beyond the timeout, so a lost notice shows as a timeout's reason.
        const uint32_t timeoutFrames = SmallTopology().DefaultConfig.DisconnectTimeout / 10;
        // As an example, a timeout of 2000 ms gives 200 frames and a guard of 800 passes, at least
        // 8000 ms of the test clock.
        std::vector<Event> disconnects;
        for (uint32_t frame = 0; frame < timeoutFrames * 4 && disconnects.empty(); ++frame)
        {
            // A removed host still needs its manager's updates. After a shutdown there is no
            // server left to update.
            if (server != nullptr)
                Frame(*server);
            for (const Event& e : Frame(client))
                if (e.kind == kEventDisconnect)
                    disconnects.push_back(e);
        }
        ASSERT_EQ(disconnects.size(), 1u) << c.what;
        EXPECT_EQ(disconnects[0].error, kErrorOk) << c.what << ": the peer's disconnect, not the timeout ("
                                                  << int(kErrorTimeout) << ")";
    }
}
} // namespace NetLibraryManagerTests

// The network manager against the simulated facilitator and connection tester, all in this
// process on 127.0.0.1, stepped together.
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/legacy-net-sim/LegacyNetSim.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace LegacyNetServicesTests
{
namespace
{
// Owns the simulated services and steps them together with the managers, so that a test needs
// neither threads nor other processes.
class LegacyNetServicesTest : public LegacyNetTesting::LegacyNetTest
{
protected:
    // The address check is static and would stay in force for later tests, so it is reset. The
    // services go after the base class's teardown and thus outlast whatever that still does with
    // them.
    void TearDown() override
    {
        ConnectionTester::SetPublicAddressCheckForTests(nullptr);
        LegacyNetTest::TearDown();
        m_Services.clear();
    }

    // Starts a service on a port the system picks and answers a reference that stays valid until
    // m_Services is cleared. The constructor arguments are taken by value.
    template<class T, class... Arguments>
    T& AddService(Arguments... arguments)
    {
        auto service = std::make_unique<T>(arguments...);
        T& added = *service;
        // A proxy is started through a function of its own; if constexpr keeps the other branch
        // from being compiled for it.
        if constexpr (std::is_same_v<T, LegacyNetSim::Proxy>)
            EXPECT_NE(added.StartProxy(0), 0);
        else
            EXPECT_NE(added.Start(0), 0);
        // Moving the pointer does not move the service, so the reference taken above still holds.
        m_Services.push_back(std::move(service));
        // One stepper serves all: it walks m_Services afresh in each round, so services added
        // later are stepped too, and after a clear it simply finds none.
        if (m_Steppers.empty())
            m_Steppers.push_back(
                [this]
                {
                    for (auto& each : m_Services)
                        each->Step();
                });
        return added;
    }
    bool StepAllUntil(const std::function<bool()>& condition) { return StepUntil(condition); }

    std::vector<std::unique_ptr<LegacyNetSim::Service>> m_Services;
};

// Covers both outcomes of a connection by GUID: the two peers brought together, then a GUID the
// facilitator does not know.
TEST_F(LegacyNetServicesTest, ServerAndClientMeetThroughTheFacilitator)
{
    LegacyNetSim::Facilitator& facilitator = AddService<LegacyNetSim::Facilitator>();
    NetworkManager& server = MakeManager("server");
    NetworkManager& client = MakeManager("client");
    server.SetFacilitatorAddress(facilitator.GetAddress());
    client.SetFacilitatorAddress(facilitator.GetAddress());
    server.SetDebugLevel(1);

    CapturedLog log;
    ASSERT_EQ(server.InitializeServer(4, 0, true), 0);
    // The server has to be connected to the facilitator before the client asks for it, or the
    // answer would be the 69 seen further down.
    ASSERT_TRUE(StepAllUntil([&] { return log.Contains("Connected to facilitator at "); }));
    ASSERT_EQ(client.Connect(server.GetPeer()->GetMyGUID(), 0, ""), 0);
    ASSERT_TRUE(StepAllUntil([&] { return HasEvent("server OnPlayerConnected 1") && client.IsClient(); }))
        << log.Text();
    // 74 with byte 1 set on the client (it connects on), clear on the server (it only logs).
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to 127.0.0.1:")) << log.Text();
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from 127.0.0.1:")) << log.Text();
    EXPECT_EQ(client.GetPlayerID(), 1);
    // The facilitator only introduces the two; the connection itself leads to the server's own
    // port.
    EXPECT_EQ(client.GetServerAddress().port, server.GetPort());

    // An unknown GUID: the facilitator answers 69.
    NetworkManager& lost = MakeManager("lost");
    lost.SetFacilitatorAddress(facilitator.GetAddress());
    // A GUID that belongs to none of the peers here.
    PeerKit::RakNetGUID nobody;
    nobody.g = 12345;
    ASSERT_EQ(lost.Connect(nobody, 0, ""), 0);
    ASSERT_TRUE(StepAllUntil([&] { return HasEvent("lost OnFailedToConnect 69"); }));
    EXPECT_TRUE(log.Contains("NAT target 12345 not connected to NAT facilitator")) << log.Text();
}

// A packet can come from anyone, so the manager compares its sender with the facilitator's address
// before it acts on the message.
TEST_F(LegacyNetServicesTest, NatResultsCountOnlyFromTheFacilitatorInUse)
{
    NetworkManager& client = MakeManager("client");
    const PeerKit::SystemAddress stranger("127.0.0.1", 40009);
    // The first byte is the message number. From the facilitator in use, 69 ends in
    // OnFailedToConnect; from this sender it must lead to a log line and nothing else.
    std::vector<uint8_t> lost = {69, 0, 0, 0, 0, 0, 0, 0, 7};
    PeerKit::Packet packet;
    packet.systemAddress = stranger;
    // The packet points into the vector, which therefore has to live until the dispatch is over.
    packet.data = lost.data();
    packet.length = static_cast<uint32_t>(lost.size());
    CapturedLog log;
    client.DispatchPacketForTests(packet);
    EXPECT_TRUE(log.Contains("NAT message 69 from 127.0.0.1:40009 ignored: it is not the facilitator's"));
    EXPECT_TRUE(Events().empty());
}

// Follows a client through the proxy from the server's start to the client's leaving, and checks
// on the way that neither password gets into the log.
TEST_F(LegacyNetServicesTest, AProxiedClientBecomesARelayedPlayer)
{
    // True gives the server a relay port, which turns the number in its initialised event into -2.
    // The password must match the one both managers set below.
    LegacyNetSim::Proxy& proxy = AddService<LegacyNetSim::Proxy>(std::string("relay secret"), true);
    NetworkManager& server = MakeManager("server");
    NetworkManager& client = MakeManager("client");
    for (NetworkManager* manager : {&server, &client})
    {
        manager->SetUseProxy(true);
        manager->SetProxyAddress(proxy.GetAddress());
        manager->SetProxyPassword("relay secret");
    }
    server.SetDebugLevel(2); // every level of the layer's log, which must hold no password
    CapturedLog log;
    // The 0 only says that the start went well. The event follows later, when the proxy has
    // answered.
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    EXPECT_TRUE(Events().empty()) << "the server is initialised when the proxy answers";
    ASSERT_TRUE(StepAllUntil([&] { return HasEvent("server OnServerInitialized -2"); })) << log.Text();
    EXPECT_EQ(server.GetRelayPort(), proxy.GetAddress().port);
    // With -2, the player number from the event, the manager answers the relay's port and address
    // in place of its own.
    EXPECT_EQ(server.GetPort(-2), proxy.GetAddress().port);
    EXPECT_EQ(server.GetIPAddress(-2), "127.0.0.1");

    const PeerKit::SystemAddress serverAddress("127.0.0.1", static_cast<uint16_t>(server.GetPort()));
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 0, "server secret"), 0);
    // The same getter gives two answers: the server the caller named until the connection stands,
    // then the proxy, which is the peer the client is really connected to.
    EXPECT_EQ(client.GetServerAddress(), serverAddress) << "the server while connecting";
    ASSERT_TRUE(
        StepAllUntil([&] { return HasEvent("client OnConnectedToServer") && HasEvent("server OnPlayerConnected 1"); }))
        << log.Text();
    EXPECT_EQ(client.GetServerAddress(), proxy.GetAddress()) << "the proxy after";
    ASSERT_EQ(server.GetConnectionCount(), 1);
    EXPECT_TRUE(server.GetPlayerAddresses()[0].relayed);
    // The player is listed under the client's own port, not the proxy's; the relayed flag is what
    // tells the server to go through the proxy.
    EXPECT_EQ(server.GetPlayerAddresses()[0].address.port, client.GetPort());
    EXPECT_FALSE(log.Contains("server secret")) << "passwords are never logged";
    EXPECT_FALSE(log.Contains("relay secret"));

    // The proxied client leaves: the proxy tells the server.
    client.Disconnect(200, true);
    ASSERT_TRUE(StepAllUntil([&] { return HasEvent("server OnPlayerDisconnected 1"); })) << log.Text();
}

// The server reaches a client behind the relay only through the proxy, the client's address in
// the 134 header; the client takes the state from the proxy as from its server.
TEST_F(LegacyNetServicesTest, AProxiedClientGetsViewStateThroughTheRelay)
{
    m_StepEachInContext = true;
    LegacyNetSim::Proxy& proxy = AddService<LegacyNetSim::Proxy>(std::string(), true);
    NetworkManager& server = MakeManager("server");
    NetworkManager& client = MakeManager("client");
    for (NetworkManager* manager : {&server, &client})
    {
        manager->SetUseProxy(true);
        manager->SetProxyAddress(proxy.GetAddress());
    }
    server.SetDebugLevel(2);
    CapturedLog log;
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    ASSERT_TRUE(StepAllUntil([&] { return HasEvent("server OnServerInitialized -2"); })) << log.Text();
    NetworkViewID id;
    // Both views get the same scene ID, which is how the state sent for one finds the other.
    id.SetSceneID(2);
    Orvane::GameObject& served = ObjectModelTesting::MakeGameObject("served", "NetworkView");
    ObjectModelTesting::Get<NetworkView>(served).Reset();
    ObjectModelTesting::Get<NetworkView>(served).SetViewID(id);
    // Set on the server's object alone, so the mirror can only get this position over the network.
    served.QueryComponentTransform()->SetLocalPosition(Vector3f(0, 4, 0));

    // Both ends live in one process and share one context. The client stands in the manager's
    // place while the mirror is made and the connection begun, then the server is put back.
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &client);
    Orvane::GameObject& mirror = ObjectModelTesting::MakeGameObject("mirror", "NetworkView");
    NetworkView& mirrorView = ObjectModelTesting::Get<NetworkView>(mirror);
    mirrorView.Reset();
    mirrorView.SetViewID(id);
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &server);
    ASSERT_TRUE(StepAllUntil([&] { return mirrorView.HasReceivedInitialState(); })) << log.Text();
    EXPECT_EQ(mirror.QueryComponentTransform()->GetLocalPosition(), Vector3f(0, 4, 0));
    // The destination is the client's own port, although the message travels through the proxy.
    EXPECT_TRUE(log.Contains("Sending initial state relay message through proxy, destination is 127.0.0.1:" +
                             std::to_string(client.GetPort())));
}

// The counterpart of the relayed case: false leaves the proxy without a relay port, so the event
// carries -1 and the relay port reads 0.
TEST_F(LegacyNetServicesTest, AProxyWithoutARelayPortInitialisesWithMinusOne)
{
    LegacyNetSim::Proxy& proxy = AddService<LegacyNetSim::Proxy>(std::string(), false);
    NetworkManager& server = MakeManager("server");
    server.SetUseProxy(true);
    server.SetProxyAddress(proxy.GetAddress());
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    ASSERT_TRUE(StepAllUntil([&] { return HasEvent("server OnServerInitialized -1"); }));
    EXPECT_EQ(server.GetRelayPort(), 0);
}

// One answer of the simulated tester and the result the manager must make of it.
struct NatTypeCase
{
    uint8_t type;
    int result;
};

TEST_F(LegacyNetServicesTest, NatTypesMapToTheirResults)
{
    // Types 0 to 4 have a result each; 9 is no known type and ends in -2. None maps to -1, which
    // means that a test is still running.
    const NatTypeCase cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {9, -2}};
    NetworkManager& manager = MakeManager("peer");
    for (const NatTypeCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        LegacyNetSim::Tester& tester = AddService<LegacyNetSim::Tester>(c.type);
        // A new tester address also makes way for a new test: without force, the next call starts
        // one although the previous case left a result.
        manager.SetConnTesterAddress(tester.GetAddress());
        CapturedLog log;
        EXPECT_EQ(manager.TestConnection(true, false), -1);
        // Asked again while running: still -1, nothing new started.
        EXPECT_EQ(manager.TestConnection(true, false), -1);
        ASSERT_TRUE(StepAllUntil([&] { return manager.GetLastTestResult() != -1; }));
        EXPECT_EQ(manager.GetLastTestResult(), c.result);
        // -2 also stands for a time-out, so the log line is needed to tell that the type was the
        // cause.
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type."), c.result == -2);
        // Ends this case's tester; the next pass starts another on a new port.
        m_Services.clear();
    }
}

TEST_F(LegacyNetServicesTest, PublicAddressTestOnServerAndClient)
{
    ConnectionTester::SetPublicAddressCheckForTests([] { return true; });
    LegacyNetSim::Tester& tester = AddService<LegacyNetSim::Tester>(uint8_t{0});
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    server.SetConnTesterAddress(tester.GetAddress());
    // False as the first argument asks for the public address test; the NAT type tests pass true.
    EXPECT_EQ(server.TestConnection(false, false), -1);
    // The tester's connection back to the listen port says the server can be reached.
    ASSERT_TRUE(StepAllUntil([&] { return server.GetLastTestResult() == 2; }));
    EXPECT_EQ(server.GetConnectionCount(), 0) << "the tester is no player";

    NetworkManager& client = MakeManager("client");
    client.SetConnTesterAddress(tester.GetAddress());
    // This manager was never initialised as a server, so there is no port to connect back to, and
    // 4 comes at once without a step.
    EXPECT_EQ(client.TestConnection(false, false), 4);
    EXPECT_EQ(client.TestConnection(false, false), 4) << "kept until forced";
}

TEST_F(LegacyNetServicesTest, ATimedOutTestWaitsSixtyOneSecondsBeforeTheNext)
{
    // The test moves the time itself, so the 61 seconds pass without waiting.
    ManualClock clock(500.0);
    // A tester address nobody answers at.
    LegacyNetSim::Tester& silent = AddService<LegacyNetSim::Tester>(uint8_t{0});
    // The tester was started only to get a port of its own. The address is copied before the
    // service is destroyed, and after that nobody answers there.
    const PeerKit::SystemAddress address = silent.GetAddress();
    m_Services.clear();
    NetworkManager& manager = MakeManager("peer");
    manager.SetConnTesterAddress(address);
    EXPECT_EQ(manager.TestConnection(true, false), -1);
    clock.Advance(60.0);
    // The limit is checked when the manager is stepped, so advancing the clock alone would change
    // nothing. At 560 exactly 60 s have passed, at 561 the limit is behind.
    StepRounds(2);
    EXPECT_EQ(manager.GetLastTestResult(), -1) << "60 s is not yet past the limit";
    CapturedLog log;
    clock.Advance(1.0);
    StepRounds(1);
    EXPECT_EQ(manager.GetLastTestResult(), -2);
    EXPECT_TRUE(log.Contains("Timeout during connection test"));
    EXPECT_EQ(manager.TestConnection(true, false), -2) << "kept until forced";
    // The time-out came 61 s after the start, so a forced call starts a new test at once.
    EXPECT_EQ(manager.TestConnection(true, true), -1);
}

// An error comes quickly, unlike a time-out, so the wait is still ahead when the next test is
// forced.
TEST_F(LegacyNetServicesTest, AfterAnErrorForcedCallsWaitSixtyOneSecondsFromTheStart)
{
    ManualClock clock(700.0);
    // Type 9 is the invalid one, which yields -2 while the clock still stands at 700.
    LegacyNetSim::Tester& tester = AddService<LegacyNetSim::Tester>(uint8_t{9});
    NetworkManager& manager = MakeManager("peer");
    manager.SetConnTesterAddress(tester.GetAddress());
    EXPECT_EQ(manager.TestConnection(true, false), -1);
    ASSERT_TRUE(StepAllUntil([&] { return manager.GetLastTestResult() == -2; }));
    // Forced calls at 700 and 760 get the old result back; at 761, 61 s after the start, a new
    // test begins and the answer is -1.
    EXPECT_EQ(manager.TestConnection(true, true), -2);
    clock.Advance(60.0);
    EXPECT_EQ(manager.TestConnection(true, true), -2);
    clock.Advance(1.0);
    EXPECT_EQ(manager.TestConnection(true, true), -1);
}
} // namespace
} // namespace LegacyNetServicesTests

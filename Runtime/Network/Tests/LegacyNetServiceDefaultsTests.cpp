// The legacy layer's service defaults (hosts read on first resolution, ports on reset) and the
// peer's external address as the manager reports it, against peers and services on 127.0.0.1.
#include "Platform/Transport/RakPeerInterface.h"
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/legacy-net-sim/LegacyNetSim.h"

#include <gtest/gtest.h>

#include <string>

namespace LegacyNetServiceDefaultsTests
{
namespace
{
// The enumerators also serve as indexes into m_Saved and the port table and as offsets in SetAll,
// so they have to run from 0 to 3 in this order.
constexpr LegacyNetService kAllServices[] = {kLegacyNetFacilitator, kLegacyNetProxy, kLegacyNetConnectionTester,
                                             kLegacyNetMasterServer};

// The defaults are shared by the whole process, so the fixture saves them before each test and
// puts them back afterwards; otherwise one test's hosts and ports would reach the next.
class ServiceDefaultsTest : public LegacyNetTesting::LegacyNetTest
{
protected:
    // Saved before the base class sets up, so the copies hold what was in force before this test
    // did anything.
    void SetUp() override
    {
        for (LegacyNetService service : kAllServices)
            m_Saved[service] = GetLegacyNetServiceDefault(service);
        LegacyNetTest::SetUp();
    }
    // The base class is torn down first, and only then do the old defaults return, so its teardown
    // still runs under the test's settings.
    void TearDown() override
    {
        LegacyNetTest::TearDown();
        for (LegacyNetService service : kAllServices)
            SetLegacyNetServiceDefault(service, m_Saved[service].host, m_Saved[service].port);
    }
    // Gives each service a port of its own: from 41000 the facilitator gets 41000, the proxy
    // 41001, the connection tester 41002 and the master server 41003. The sum is cast back to 16
    // bits, so firstPort must not exceed 65532.
    static void SetAll(const std::string& host, uint16_t firstPort)
    {
        for (LegacyNetService service : kAllServices)
            SetLegacyNetServiceDefault(service, host, static_cast<uint16_t>(firstPort + service));
    }

    LegacyNetServiceDefault m_Saved[4];
};

// An address of 0 with a port: the port has been read from the defaults, the host not looked up
// yet.
PeerKit::SystemAddress Unresolved(uint16_t port)
{
    return PeerKit::SystemAddress(0u, port);
}

// Checks the saved copies, which were taken before the test could change anything.
TEST_F(ServiceDefaultsTest, TheBuiltInDefaultsAreTheLocalServicesOnTheirPorts)
{
    // Indexed by the enumerator, in the order of kAllServices.
    const uint16_t ports[] = {50005, 10746, 10737, 23466};
    for (LegacyNetService service : kAllServices)
    {
        EXPECT_EQ(m_Saved[service].host, "127.0.0.1") << service;
        EXPECT_EQ(m_Saved[service].port, ports[service]) << service;
    }
    NetworkManager& manager = MakeManager("peer");
    // False asks for the address as it stands, without a lookup.
    EXPECT_EQ(manager.GetFacilitatorAddress(false), Unresolved(50005));
    EXPECT_EQ(manager.GetProxyAddress(), Unresolved(10746));
    EXPECT_EQ(manager.GetConnTesterAddress(), Unresolved(10737));
}

TEST_F(ServiceDefaultsTest, PortsAreReadWhenTheAddressesAreReset)
{
    // Must come before the manager and the master interface are made, because they read the ports
    // as they are set up.
    SetAll("127.0.0.1", 41000);
    NetworkManager& manager = MakeManager("peer");
    MasterServerInterface* master = ObjectTransferTesting::Produce<MasterServerInterface>();
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    EXPECT_EQ(manager.GetFacilitatorAddress(false), Unresolved(41000));
    EXPECT_EQ(manager.GetProxyAddress(), Unresolved(41001));
    EXPECT_EQ(manager.GetConnTesterAddress(), Unresolved(41002));
    EXPECT_EQ(master->GetMasterServerAddress(), Unresolved(41003));

    // A later change leaves the addresses alone until the quit puts them back.
    SetAll("127.0.0.1", 42000);
    EXPECT_EQ(manager.GetProxyAddress(), Unresolved(41001));
    // An address set by hand is dropped by the quit as well: port 7 gives way to 42000.
    manager.SetFacilitatorAddress(PeerKit::SystemAddress("10.1.2.3", 7));
    manager.NetworkOnApplicationQuit();
    master->NetworkOnApplicationQuit();
    EXPECT_EQ(manager.GetFacilitatorAddress(false), Unresolved(42000));
    EXPECT_EQ(manager.GetProxyAddress(), Unresolved(42001));
    EXPECT_EQ(manager.GetConnTesterAddress(), Unresolved(42002));
    EXPECT_EQ(master->GetMasterServerAddress(), Unresolved(42003));
}

// Host and port are read at different times, so the resolved address can combine an old port with
// a newer host.
TEST_F(ServiceDefaultsTest, HostsAreReadWhenAnAddressIsFirstResolved)
{
    NetworkManager& manager = MakeManager("peer");
    MasterServerInterface* master = ObjectTransferTesting::Produce<MasterServerInterface>();
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    // A host that does not resolve: the error, and the address stays 0 to be tried again.
    SetAll("", 50005);
    {
        CapturedLog log;
        EXPECT_EQ(manager.GetFacilitatorAddress(true), Unresolved(50005));
        // The query is what makes the interface look up its master server; the address getter
        // alone does not.
        master->QueryHostList("racing");
        EXPECT_EQ(master->GetMasterServerAddress().binaryAddress, 0u);
        EXPECT_TRUE(log.Contains("Cannot resolve facilitator address")) << log.Text();
        EXPECT_TRUE(log.Contains("Cannot resolve master server address")) << log.Text();
    }
    // The setting changed after construction still counts: the host is read at resolution.
    SetLegacyNetServiceDefault(kLegacyNetFacilitator, "127.0.0.1", 1);
    // The host comes from the new setting, but the port is still the 50005 read when the manager
    // was made, not the 1 set just now.
    EXPECT_EQ(manager.GetFacilitatorAddress(true).ToString(), "127.0.0.1:50005");
    // Once resolved, the address is kept whatever the setting says.
    SetLegacyNetServiceDefault(kLegacyNetFacilitator, "", 1);
    CapturedLog quiet;
    EXPECT_EQ(manager.GetFacilitatorAddress(true).ToString(), "127.0.0.1:50005");
    // Another lookup with this host would have logged the error seen above, so an empty log shows
    // that none was tried.
    EXPECT_EQ(quiet.Entries(), 0u);
}

// The server is never given a proxy address, so it can reach the proxy by the default alone.
TEST_F(ServiceDefaultsTest, AServerFindsTheDefaultProxy)
{
    LegacyNetSim::Proxy proxy(std::string(), false);
    const uint16_t port = proxy.StartProxy(0);
    ASSERT_NE(port, 0);
    // The fixture runs the steppers while it waits; without this one the proxy would never answer.
    m_Steppers.push_back([&] { proxy.Step(); });
    // Set before the server is made, as the port is read at that time.
    SetLegacyNetServiceDefault(kLegacyNetProxy, "127.0.0.1", port);

    NetworkManager& server = MakeManager("server");
    server.SetUseProxy(true);
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    // This proxy is created without a relay port, hence -1 and not -2.
    ASSERT_TRUE(StepUntilEvent("server OnServerInitialized -1"));
    EXPECT_EQ(server.GetProxyAddress().ToString(), "127.0.0.1:" + std::to_string(port));
}

TEST_F(ServiceDefaultsTest, TheExternalAddressIsHowTheServerSeesThisPeer)
{
    NetworkManager& server = MakeManager("server");
    NetworkManager& client = MakeManager("client");
    // Nobody has said yet: the unassigned address, as the peer reports it.
    EXPECT_EQ(client.GetExternalIP(), "255.255.255.255");
    EXPECT_EQ(client.GetExternalPort(), 65535);

    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
    ASSERT_TRUE(StepUntilEvent("client OnConnectedToServer"));
    EXPECT_EQ(client.GetExternalIP(), "127.0.0.1");
    // On the loopback nothing translates addresses, so the port the server sees is the client's
    // own.
    EXPECT_EQ(client.GetExternalPort(), client.GetPort());
    EXPECT_NE(client.GetExternalPort(), server.GetPort());

    client.Disconnect(200, true);
    // Once the server has seen the client go, the client has nobody left to tell it its address
    // and is back at the unassigned one.
    ASSERT_TRUE(StepUntilEvent("server OnPlayerDisconnected 1"));
    EXPECT_EQ(client.GetExternalIP(), "255.255.255.255") << "no connection left to report it";
}
} // namespace
} // namespace LegacyNetServiceDefaultsTests

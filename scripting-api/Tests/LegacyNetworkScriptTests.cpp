// The legacy multiplayer layer's script faces outside the views: the player value and what it
// asks of the manager, connecting to a listed host, the master server's settings and host
// records, pings run one at a time on the ping thread, and the RPC attribute's class; what
// Disconnect asks of the peer, the short connection tests, and a host list from the simulated
// master server.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/Transport/Testing/RecordingPeer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/HostData.h"
#include "scripting-api/MasterServer.h"
#include "scripting-api/Network.h"
#include "scripting-api/NetworkPlayer.h"
#include "scripting-api/Ping.h"
#include "scripting-api/RPCAttribute.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "tools/legacy-net-sim/LegacyNetSim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace LegacyNetworkScriptTests
{
using OrvaneEngine::Network;
using OrvaneEngine::NetworkPlayer;

class LegacyNetworkScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        MasterServerInterface::SetAddressSourceForTests(nullptr);
        ConnectionTester::SetPublicAddressCheckForTests(nullptr);
        for (Object* manager : m_Managers)
            DestroyObjectHighLevel(manager);
        ScriptingApiTest::TearDown();
    }

    NetworkManager& NewManager()
    {
        auto* manager = static_cast<NetworkManager*>(
            Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        m_Managers.push_back(manager);
        return *manager;
    }

    static void Use(NetworkManager& manager) { SetManagerPtrInContext(ManagerContext::kNetworkManager, &manager); }

    // Steps each manager in its own context until the condition holds (the sockets' own
    // traffic); false only after the hang guard.
    static bool StepUntil(std::initializer_list<NetworkManager*> managers, const std::function<bool()>& done)
    {
        return HangGuard::StepUntil(done,
                                    [&]
                                    {
                                        for (NetworkManager* manager : managers)
                                        {
                                            Use(*manager);
                                            manager->NetworkUpdate();
                                        }
                                    });
    }

    std::vector<Object*> m_Managers;
};

TEST_F(LegacyNetworkScriptTest, PlayersCompareByIndexAndAreNeverMadeFromAnAddress)
{
    EXPECT_EQ(NetworkPlayer::get_unassigned().index, -1);
    const NetworkPlayer three(3);
    EXPECT_EQ(three.ToString(), "3");
    EXPECT_EQ(three.GetHashCode(), 3);
    EXPECT_NE(three, NetworkPlayer(4));

    const int32_t index = 3;
    MonoObject* boxedInt = mono_value_box(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(int32_t)), &index);
    EXPECT_FALSE(three.Equals(boxedInt));
    EXPECT_FALSE(three.Equals(nullptr));
    MonoObject* boxedThree = mono_value_box(mono_domain_get(), GetCoreScriptingClasses().networkPlayer, &three);
    EXPECT_TRUE(three.Equals(boxedThree));
    EXPECT_FALSE(NetworkPlayer(4).Equals(boxedThree));

    CapturedLog log;
    const NetworkPlayer made("10.0.0.8", 25000);
    EXPECT_EQ(made.index, 0);
    EXPECT_TRUE(log.Contains("cannot be made from an address (10.0.0.8:25000)")) << log.Text();
}

// The server has no player entry for itself: its own player answers from the machine and the
// peer; a connected client's answers from the table. A listed host with a GUID but no NAT is
// reached by its addresses; with NAT by its GUID (which here does not parse).
TEST_F(LegacyNetworkScriptTest, ALocalPlayerAnswersForThisPeerAndAListedHostIsReachedByItsAddresses)
{
    NetworkManager& server = NewManager();
    NetworkManager& client = NewManager();
    Use(server);
    ASSERT_EQ(Network::InitializeServer(4, 0), 0);
    const NetworkPlayer self = Network::get_player();
    ASSERT_EQ(self.index, 0);
    EXPECT_EQ(server.GetIPAddress(0), "");
    EXPECT_EQ(self.get_ipAddress(), GetLocalIP());
    EXPECT_NE(self.get_ipAddress(), "");
    EXPECT_EQ(self.get_port(), server.GetPort());
    EXPECT_NE(self.get_port(), 0);
    EXPECT_EQ(self.get_guid(), server.GetGUID());
    EXPECT_EQ(self.get_externalIP(), server.GetExternalIP());

    Use(client);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [] { Network::Connect(static_cast<const OrvaneEngine::HostData*>(nullptr)); }),
              "");
    OrvaneEngine::HostData host;
    host.set_ip({"127.0.0.1"});
    host.set_port(server.GetPort());
    host.set_guid("not a guid");
    host.set_useNat(true);
    EXPECT_EQ(Network::Connect(&host), -1);
    EXPECT_EQ(client.GetPeerType(), NetworkManager::kDisconnected);
    host.set_useNat(false);
    ASSERT_EQ(Network::Connect(&host), 0);
    ASSERT_TRUE(StepUntil({&server, &client}, [&] { return server.GetConnectionCount() == 1 && client.IsClient(); }));

    Use(server);
    const NetworkPlayer joined = Network::get_connections().at(0);
    EXPECT_EQ(joined.get_ipAddress(), "127.0.0.1");
    EXPECT_EQ(joined.get_port(), client.GetPort());
    EXPECT_EQ(joined.get_guid(), server.GetGUID(joined.index));
    EXPECT_NE(joined.get_guid(), self.get_guid());

    Use(client);
    Network::Disconnect();
    Use(server);
    Network::Disconnect();
}

TEST_F(LegacyNetworkScriptTest, TheMasterServerAddressIsTextWithoutPortAndHostRecordsCarryEveryField)
{
    auto* master = static_cast<MasterServerInterface*>(
        Object::Produce(MasterServerInterface::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Managers.push_back(master);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    using OrvaneEngine::MasterServer;
    MasterServer::set_ipAddress("10.2.3.4");
    MasterServer::set_port(23999);
    EXPECT_EQ(MasterServer::get_ipAddress(), "10.2.3.4");
    EXPECT_EQ(MasterServer::get_port(), 23999);
    MasterServer::set_ipAddress("10.2.3.5");
    EXPECT_EQ(MasterServer::get_port(), 23999);
    MasterServer::set_port(70000);
    EXPECT_EQ(MasterServer::get_port(), 65535);
    MasterServer::set_updateRate(3);
    EXPECT_EQ(MasterServer::get_updateRate(), 3);
    MasterServer::set_dedicatedServer(true);
    EXPECT_TRUE(MasterServer::get_dedicatedServer());
    EXPECT_TRUE(MasterServer::PollHostList().empty());

    ::HostData native;
    native.useNat = 1;
    native.gameType = "type";
    native.gameName = "name";
    native.connectedPlayers = 2;
    native.playerLimit = 8;
    native.IP = {"10.0.0.2", "192.0.2.7"};
    native.port = 25002;
    native.passwordProtected = true;
    native.comment = "comment";
    native.guid = "1234";
    const OrvaneEngine::HostData host = OrvaneEngine::HostData::FromNative(native);
    EXPECT_TRUE(host.get_useNat());
    EXPECT_EQ(host.get_gameType(), "type");
    EXPECT_EQ(host.get_gameName(), "name");
    EXPECT_EQ(host.get_connectedPlayers(), 2);
    EXPECT_EQ(host.get_playerLimit(), 8);
    EXPECT_EQ(host.get_ip(), native.IP);
    EXPECT_EQ(host.get_port(), 25002);
    EXPECT_TRUE(host.get_passwordProtected());
    EXPECT_EQ(host.get_comment(), "comment");
    EXPECT_EQ(host.get_guid(), "1234");
}

// Pings wait for one another on the one ping thread; a ping given up before its answer stays
// alive for the thread (the leak and address checkers see both ends).
TEST_F(LegacyNetworkScriptTest, PingsRunOneAtATimeAndAPingGivenUpEarlyIsFreedByTheThread)
{
    NetworkManager& manager = NewManager();
    Use(manager);
    OrvaneEngine::Ping first("127.0.0.1");
    OrvaneEngine::Ping second("127.0.0.2");
    OrvaneEngine::Ping third("127.0.0.3");
    EXPECT_EQ(first.get_ip(), "127.0.0.1");
    EXPECT_FALSE(second.get_isDone());
    third.DestroyPing();
    EXPECT_FALSE(third.get_isDone());
    EXPECT_EQ(third.get_time(), -1);
    EXPECT_EQ(third.get_ip(), "");
    third.DestroyPing();

    // The second waits in the queue until the first is measured.
    bool outOfOrder = false;
    ASSERT_TRUE(StepUntil({&manager},
                          [&]
                          {
                              outOfOrder = outOfOrder || (second.get_isDone() && !first.get_isDone());
                              return second.get_isDone();
                          }));
    EXPECT_FALSE(outOfOrder);
    EXPECT_TRUE(first.get_isDone());
    EXPECT_EQ(second.get_ip(), "127.0.0.2");
    // A time is an answer's round trip or -1 for none (a host may refuse echo sockets).
    EXPECT_GE(first.get_time(), -1);
}

// The peer's Shutdown gets the script's time: 200 ms when none is given.
TEST_F(LegacyNetworkScriptTest, DisconnectShutsThePeerDownWithTwoHundredMillisecondsUnlessTold)
{
    const PeerKit::Testing::RecordingPeerScope recording;
    NetworkManager& manager = NewManager();
    Use(manager);
    std::vector<unsigned int>& shutdowns = PeerKit::Testing::RecordingPeer::Shutdowns();
    std::vector<unsigned int> disconnects;
    for (const int timeout : {-1, 50})
    {
        ASSERT_EQ(Network::InitializeServer(2, 0), 0);
        shutdowns.clear();
        if (timeout < 0)
            Network::Disconnect();
        else
            Network::Disconnect(timeout);
        EXPECT_EQ(manager.GetPeerType(), NetworkManager::kDisconnected);
        disconnects.insert(disconnects.end(), shutdowns.begin(), shutdowns.end());
    }
    EXPECT_EQ(disconnects, (std::vector<unsigned int>{200, 50}));
}

// A finished test's result stays until a forced call: the short forms never start another.
TEST_F(LegacyNetworkScriptTest, TheShortConnectionTestsKeepAFinishedResultAndAForcedOneStartsAgain)
{
    // Without a public address the plain test goes to the tester too, as the NAT test does.
    ConnectionTester::SetPublicAddressCheckForTests([] { return false; });
    ManualClock clock(500.0);
    PeerKit::SystemAddress silent;
    {
        LegacyNetSim::Tester tester(uint8_t{0});
        ASSERT_NE(tester.Start(0), 0);
        silent = tester.GetAddress();
    } // nobody answers there any more
    NetworkManager& manager = NewManager();
    Use(manager);
    manager.SetConnTesterAddress(silent);
    EXPECT_EQ(Network::TestConnection(), -1) << "a first call starts a test";
    clock.Advance(61.0);
    ASSERT_TRUE(StepUntil({&manager}, [&] { return manager.GetLastTestResult() == -2; }));
    EXPECT_EQ(Network::TestConnection(), -2) << "the short form does not force";
    EXPECT_EQ(Network::TestConnectionNAT(), -2);
    EXPECT_EQ(manager.GetLastTestResult(), -2);
    EXPECT_EQ(Network::TestConnection(true), -1) << "a forced call starts a new test";
}

// What the master server lists reaches scripts as one HostData per record, every field copied.
TEST_F(LegacyNetworkScriptTest, PollHostListCopiesEveryFieldOfAReceivedList)
{
    MasterServerInterface::SetAddressSourceForTests(
        [](char addresses[10][16])
        {
            std::strcpy(addresses[0], "10.1.2.3");
            std::strcpy(addresses[1], "192.0.2.9");
            return 2;
        });
    LegacyNetSim::Master service;
    ASSERT_NE(service.Start(0), 0);
    auto* master = static_cast<MasterServerInterface*>(
        Object::Produce(MasterServerInterface::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Managers.push_back(master);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    master->SetMasterServerAddress(service.GetAddress());
    NetworkManager& server = NewManager();
    Use(server);
    Network::set_incomingPassword("sesame");
    ASSERT_EQ(Network::InitializeServer(6, 0), 0);
    EXPECT_EQ(Network::get_incomingPassword(), "sesame");
    using OrvaneEngine::MasterServer;
    MasterServer::RegisterHost("racing", "Friday league", "bring snacks");
    const auto step = [&](const std::function<bool()>& done)
    {
        return HangGuard::StepUntil(done,
                                    [&]
                                    {
                                        server.NetworkUpdate();
                                        master->NetworkUpdate();
                                        service.Step();
                                    });
    };
    ASSERT_TRUE(step([&] { return master->GetRowIdentifier() != -1; }));
    EXPECT_TRUE(MasterServer::PollHostList().empty()) << "nothing is listed before a request";
    MasterServer::RequestHostList("racing");
    ASSERT_TRUE(step([&] { return !MasterServer::PollHostList().empty(); }));

    const std::vector<OrvaneEngine::HostData> hosts = MasterServer::PollHostList();
    ASSERT_EQ(hosts.size(), 1u);
    const OrvaneEngine::HostData& host = hosts.front();
    EXPECT_FALSE(host.get_useNat());
    EXPECT_EQ(host.get_gameType(), "racing");
    EXPECT_EQ(host.get_gameName(), "Friday league");
    EXPECT_EQ(host.get_connectedPlayers(), 1);
    EXPECT_EQ(host.get_playerLimit(), 7);
    EXPECT_EQ(host.get_ip(), (std::vector<std::string>{"10.1.2.3", "192.0.2.9"}));
    EXPECT_EQ(host.get_port(), server.GetPort());
    EXPECT_TRUE(host.get_passwordProtected());
    EXPECT_EQ(host.get_comment(), "bring snacks");
    EXPECT_EQ(host.get_guid(), server.GetGUID());
    MasterServer::ClearHostList();
    EXPECT_TRUE(MasterServer::PollHostList().empty());
    Network::Disconnect();
}

TEST_F(LegacyNetworkScriptTest, TheRPCAttributeIsTheEngineLibrarysSealedAttributeClass)
{
    MonoClass* rpc = mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::RPC));
    ASSERT_NE(rpc, nullptr);
    EXPECT_EQ(rpc, GetCoreScriptingClasses().rPC);
    EXPECT_TRUE(mono_class_is_subclass_of(rpc, mono_orvane_class_for_cpp_type(typeid(System::Attribute)), false));
}
} // namespace LegacyNetworkScriptTests

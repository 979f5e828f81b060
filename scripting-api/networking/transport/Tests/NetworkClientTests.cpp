// The client over the fake transport: its connect states with delayed and failing lookups, the
// per-frame event bound, error messages, the simulator's timeouts, sends before connecting,
// reconnects, strangers on its host and the list of all clients.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/EndPoint.h"
#include "scripting-api/networking/transport/HostLookup.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NetworkClientTests
{
namespace
{
using OrvaneEngine::Networking::HostLookup;
using OrvaneEngine::Networking::HostLookupRecord;
using OrvaneEngine::Networking::IPEndPoint;
using OrvaneEngine::Networking::MatchInfo;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMessageDelegate;
using OrvaneEngine::Networking::PlatformEndPoint;
using OrvaneEngine::Networking::Testing::FakeTransportScope;
using OrvaneEngine::Networking::Testing::ManualRealTime;
namespace NS = OrvaneEngine::Networking::NetworkSystem;

std::shared_ptr<HostLookupRecord> s_Pending;
void DelayedLookup(const std::shared_ptr<HostLookupRecord>& record)
{
    s_Pending = record;
}
void FailingLookup(const std::shared_ptr<HostLookupRecord>& record)
{
    record->Fail();
}

struct Notes
{
    std::vector<std::string> seen;
    void OnConnect(NetworkMessage&) { seen.push_back("connect"); }
    void OnDisconnect(NetworkMessage&) { seen.push_back("disconnect"); }
    void OnError(NetworkMessage& m)
    {
        NS::ErrorMessage error;
        m.ReadMessage(error);
        seen.push_back("error " + std::to_string(error.errorCode));
    }
    void OnData(NetworkMessage&) { seen.push_back("data"); }
};

class NetworkClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetNetworkingForTests();
        s_Pending.reset();
        client = std::make_unique<NetworkClient>();
        client->RegisterHandler(MsgType::Connect, NetworkMessageDelegate::Bind<&Notes::OnConnect>(&notes, "OnConnect"));
        client->RegisterHandler(MsgType::Disconnect,
                                NetworkMessageDelegate::Bind<&Notes::OnDisconnect>(&notes, "OnDisconnect"));
        client->RegisterHandler(MsgType::Error, NetworkMessageDelegate::Bind<&Notes::OnError>(&notes, "OnError"));
        client->RegisterHandler(100, NetworkMessageDelegate::Bind<&Notes::OnData>(&notes, "OnData"));
    }
    void TearDown() override
    {
        client.reset();
        s_Pending.reset();
        ResetNetworkingForTests();
    }
    // Connects to 127.0.0.1 and takes the connect event: state 4.
    void Connected()
    {
        client->Connect("127.0.0.1", 7777);
        client->Update();
        fake->PushKind(client->get_hostId(), 1, client->get_transportConnectionId());
        client->Update();
        ASSERT_EQ(client->get_connectState(), NetworkClient::Connected);
    }

    FakeTransportScope fake;
    ManualRealTime clock;
    CapturedLog log;
    Notes notes;
    std::unique_ptr<NetworkClient> client;
};

TEST_F(NetworkClientTest, AHostNameIsLookedUpThenConnectedOnTheNextUpdates)
{
    HostLookup::SetLookupForTests(&DelayedLookup);
    client->Connect("game.example", 7777);
    EXPECT_EQ(client->get_connectState(), NetworkClient::Resolving);
    EXPECT_EQ(client->get_requestedHost(), "game.example");
    client->Update();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Resolving);
    ASSERT_NE(s_Pending, nullptr);
    s_Pending->Resolve("10.1.2.3");
    client->Update();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Resolved);
    EXPECT_EQ(client->get_serverIp(), "10.1.2.3");
    client->Update();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Connecting);
    EXPECT_EQ(fake->CountCalls("Connect 1 10.1.2.3:7777 -> 1"), 1u) << fake->calls.back();
    ASSERT_NE(client->get_connection(), nullptr);
    fake->PushKind(1, 1, 1);
    client->Update();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Connected);
    EXPECT_EQ(notes.seen, std::vector<std::string>{"connect"});
}

TEST_F(NetworkClientTest, AFailedLookupBecomesConnectError11AndRestsDisconnected)
{
    HostLookup::SetLookupForTests(&FailingLookup);
    client->Connect("nowhere.example", 7777);
    client->Update();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Failed);
    EXPECT_EQ(log.Count("could not look up nowhere.example"), 1u) << log.Text();
    EXPECT_TRUE(notes.seen.empty());
    client->Update();
    EXPECT_EQ(notes.seen, std::vector<std::string>{"error 11"});
    EXPECT_EQ(client->get_connectState(), NetworkClient::Disconnected);
    client->Update();
    EXPECT_EQ(notes.seen.size(), 1u);
}

TEST_F(NetworkClientTest, FixedAddressesAndIpV6TextNeedNoLookup)
{
    HostLookup::SetLookupForTests(&DelayedLookup);
    struct Case
    {
        const char* address;
        const char* used;
    };
    for (const Case c : {Case{"localhost", "127.0.0.1"}, Case{"127.0.0.1", "127.0.0.1"}, Case{"fe80::1", "fe80::1"}})
    {
        NetworkClient other;
        other.Connect(c.address, 1);
        EXPECT_EQ(other.get_connectState(), NetworkClient::Resolved) << c.address;
        EXPECT_EQ(other.get_serverIp(), c.used);
        other.Shutdown();
    }
    EXPECT_EQ(s_Pending, nullptr);
    EXPECT_TRUE(NetworkClient::IsValidIpV6(""));
    EXPECT_FALSE(NetworkClient::IsValidIpV6("fe80::g"));
}

TEST_F(NetworkClientTest, OneUpdateTakesAtMost500Events)
{
    Connected();
    notes.seen.clear();
    for (int i = 0; i < 600; ++i)
        fake->PushKind(1, 0, 1, 0, 0, {1, 0, 100, 0, 7});
    client->Update();
    EXPECT_EQ(notes.seen.size(), 500u);
    client->Update();
    EXPECT_EQ(notes.seen.size(), 600u);
}

TEST_F(NetworkClientTest, ErrorsBecomeErrorMessagesAndATimeOutIsAPlainDisconnect)
{
    Connected();
    notes.seen.clear();
    // A data error ends the update before the flush: the waiting frame stays in its packet.
    NS::IntegerMessage message(1);
    ASSERT_TRUE(client->Send(100, message));
    clock.Advance(1.0);
    fake->PushKind(1, 0, 1, 3);
    fake->PushKind(1, 0, 1, 0, 0, {1, 0, 100, 0, 7});
    client->Update();
    EXPECT_EQ(notes.seen, std::vector<std::string>{"error 3"});
    EXPECT_TRUE(fake->sent.empty());
    client->Update();
    EXPECT_EQ(notes.seen.back(), "data");
    EXPECT_EQ(fake->sent.size(), 1u);

    notes.seen.clear();
    fake->PushKind(1, 2, 1, 6);
    client->Update();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Disconnected);
    EXPECT_EQ(notes.seen, std::vector<std::string>{"disconnect"});
}

TEST_F(NetworkClientTest, SendsAreRefusedUntilConnected)
{
    NS::IntegerMessage message(1);
    EXPECT_FALSE(client->Send(100, message));
    EXPECT_TRUE(log.Contains("Client Send refused: no connection"));
    client->Connect("127.0.0.1", 7777);
    client->Update();
    ASSERT_EQ(client->get_connectState(), NetworkClient::Connecting);
    log.Clear();
    EXPECT_FALSE(client->Send(100, message));
    EXPECT_FALSE(client->SendUnreliable(100, message));
    EXPECT_TRUE(log.Contains("Client Send refused: not connected")) << log.Text();
    EXPECT_TRUE(log.Contains("Client SendUnreliable refused: not connected"));
    EXPECT_EQ(client->GetRTT(), 0);
    EXPECT_EQ(fake->CountCalls("GetCurrentRtt 1 1"), 1u);
}

TEST_F(NetworkClientTest, TheSimulatorsTimeoutsAndLatencyFloor)
{
    client->ConnectWithSimulator("127.0.0.1", 7777, 10, 5.0f);
    EXPECT_EQ(fake->CountCalls("AddHostWithSimulator 2 30 -> 1"), 1u) << fake->calls.back();
    client->Update();
    EXPECT_EQ(fake->CountCalls("ConnectWithSimulator 1 127.0.0.1:7777 sim 3/10/3/10 -> 1"), 1u) << fake->calls.back();
}

TEST_F(NetworkClientTest, GetRttWithoutAHostIsZero)
{
    EXPECT_EQ(client->GetRTT(), 0);
    EXPECT_EQ(fake->CountCalls("GetCurrentRtt"), 0u);
}

TEST_F(NetworkClientTest, AConnectTheTransportRefusesRaisesAConnectErrorWithNoConnection)
{
    struct Case
    {
        bool refuse;
        uint8_t error;
        const char* note;
    };
    for (const Case c : {Case{true, 0, "error 0"}, Case{false, 4, "error 4"}})
    {
        NetworkClient other;
        Notes otherNotes;
        other.RegisterHandler(MsgType::Error, NetworkMessageDelegate::Bind<&Notes::OnError>(&otherNotes, "OnError"));
        fake->refuseConnect = c.refuse;
        fake->connectError = c.error;
        other.Connect("127.0.0.1", 1);
        other.Update();
        EXPECT_EQ(other.get_connection(), nullptr) << c.note;
        EXPECT_EQ(other.get_connectState(), NetworkClient::Disconnected) << c.note;
        EXPECT_EQ(otherNotes.seen, std::vector<std::string>{c.note});
        other.Update();
        EXPECT_EQ(otherNotes.seen.size(), 1u);
        other.Shutdown();
    }
}

TEST_F(NetworkClientTest, TwentyReconnectsLeaveOneHost)
{
    Connected();
    const int hostsBefore = fake->HostCount();
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(client->ReconnectToNewHost("127.0.0.1", 8000 + i));
        client->Update();
        fake->PushKind(client->get_hostId(), 1, client->get_transportConnectionId());
        client->Update();
        ASSERT_EQ(client->get_connectState(), NetworkClient::Connected) << i;
    }
    EXPECT_EQ(fake->HostCount(), hostsBefore);
    EXPECT_EQ(client->get_serverPort(), 8019);

    NetworkClient idle;
    log.Clear();
    EXPECT_FALSE(idle.ReconnectToNewHost("127.0.0.1", 1));
    EXPECT_TRUE(log.Contains("without a connection"));
}

TEST_F(NetworkClientTest, AStrangersConnectIsSentAwayAndItsDataDropped)
{
    Connected();
    notes.seen.clear();
    fake->PushKind(1, 1, 9);
    fake->PushKind(1, 0, 9, 0, 0, {1, 0, 100, 0, 7});
    fake->PushKind(1, 2, 9);
    client->Update();
    EXPECT_TRUE(notes.seen.empty());
    EXPECT_EQ(fake->CountCalls("Disconnect 1 9"), 1u);
    EXPECT_EQ(log.Count("refused an event"), 3u) << log.Text();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Connected);
}

TEST_F(NetworkClientTest, EndPointsTakeTheAddressRoadOrAreRefused)
{
    const IPEndPoint ip("127.0.0.1", 7777);
    client->Connect(&ip);
    EXPECT_EQ(client->get_connectState(), NetworkClient::Resolved);
    EXPECT_EQ(fake->CountCalls("AddHost"), 1u);

    struct Case
    {
        const char* name;
        std::unique_ptr<OrvaneEngine::Networking::EndPoint> endPoint;
        const char* line;
    };
    Case cases[3] = {
        {"no end point", nullptr, "null end point"},
        {"family 1", std::make_unique<PlatformEndPoint>("Some.Class", 1, std::vector<uint8_t>{}), "address family"},
        {"unknown class", std::make_unique<PlatformEndPoint>("Some.Class", 2, std::vector<uint8_t>{}), "neither an IP"},
    };
    for (Case& c : cases)
    {
        NetworkClient other;
        log.Clear();
        other.Connect(c.endPoint.get());
        EXPECT_EQ(other.get_connectState(), NetworkClient::Failed) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name << ": " << log.Text();
    }
    NetworkClient session;
    Notes sessionNotes;
    session.RegisterHandler(MsgType::Error, NetworkMessageDelegate::Bind<&Notes::OnError>(&sessionNotes, "OnError"));
    const PlatformEndPoint platform(OrvaneEngine::Networking::kPlatformSessionEndPointName, 23, {});
    session.Connect(&platform);
    EXPECT_TRUE(log.Contains("platform end points are not supported")) << log.Text();
    EXPECT_EQ(session.get_connection(), nullptr);
    EXPECT_EQ(sessionNotes.seen, std::vector<std::string>{"error 8"});
}

TEST_F(NetworkClientTest, AMatchConnectsThroughTheRelay)
{
    MatchInfo match;
    match.address = "127.0.0.1";
    match.port = 9000;
    match.networkId = OrvaneEngine::Networking::Types::NetworkID{42};
    match.nodeId = OrvaneEngine::Networking::Types::NodeID{3};
    client->Connect(match);
    EXPECT_EQ(fake->CountCalls("ConnectToNetworkPeer 1 127.0.0.1:9000 network 42 node 3 -> 1"), 1u)
        << fake->calls.back();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Connecting);
    ASSERT_NE(client->get_connection(), nullptr);
    EXPECT_EQ(client->get_connection()->address, "127.0.0.1");
}

TEST_F(NetworkClientTest, UpdateClientsDropsAbsentEntriesAndUpdatesTheRest)
{
    auto first = std::make_unique<NetworkClient>();
    auto second = std::make_unique<NetworkClient>();
    second->Connect("127.0.0.1", 1);
    first.reset();
    ASSERT_EQ(NetworkClient::get_allClients().size(), 3u);
    NetworkClient::UpdateClients();
    EXPECT_EQ(NetworkClient::get_allClients().size(), 2u);
    EXPECT_EQ(second->get_connectState(), NetworkClient::Connecting);
    NetworkClient::ShutdownAll();
    EXPECT_TRUE(NetworkClient::get_allClients().empty());
    EXPECT_FALSE(NetworkClient::get_active());
}

TEST_F(NetworkClientTest, DisconnectEndsTheConnectionAndTheHost)
{
    Connected();
    client->Disconnect();
    EXPECT_EQ(client->get_connectState(), NetworkClient::Disconnected);
    EXPECT_EQ(client->get_connection(), nullptr);
    EXPECT_EQ(client->get_hostId(), -1);
    EXPECT_EQ(fake->CountCalls("Disconnect 1 1"), 1u);
    EXPECT_EQ(fake->HostCount(), 0);
    // Platform protocols off their platform raise while preparing.
    NetworkClient other;
    EXPECT_THROW(other.PrepareForConnect(true), System::ArgumentOutOfRangeException);
}
} // namespace
} // namespace NetworkClientTests

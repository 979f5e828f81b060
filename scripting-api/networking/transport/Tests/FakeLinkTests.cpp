// A simple server and a client joined through the fake transport's linked connections: framed
// messages on both channels reach the registered handlers and come back; the fake's reordering
// swaps packets and its loss drops them, which the library passes on as they come.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkServerSimple.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace FakeLinkTests
{
namespace
{
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMessageDelegate;
using OrvaneEngine::Networking::NetworkServerSimple;
using OrvaneEngine::Networking::Testing::FakeTransportScope;
using OrvaneEngine::Networking::Testing::ManualRealTime;
namespace NS = OrvaneEngine::Networking::NetworkSystem;

// Joins a simple server and a client through two linked connections of the fake transport and
// checks which integers reach the handlers on each channel, and in what order. The server's
// handler sends each value back on the channel it came by, while the client's just records it. The
// fixture plays the transport's part by pushing a connect event to each host and linking the two
// connections; after that, messages move when a side sends, and are handled when the other side
// updates.
struct Values
{
    // Values in order of arrival, indexed by channel id, so a message's channel must be 0 or 1.
    std::vector<int> got[2];
    // Set on the server's side alone; if both sides echoed, a value would go back and forth
    // without end.
    bool echo = false;
    void OnValue(NetworkMessage& m)
    {
        NS::IntegerMessage value;
        m.ReadMessage(value);
        got[m.channelId].push_back(value.value);
        if (echo)
            m.conn->SendByChannel(100, value, m.channelId);
    }
};

class FakeLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetNetworkingForTests();
        serverValues.echo = true;
        server.RegisterHandler(100, NetworkMessageDelegate::Bind<&Values::OnValue>(&serverValues, "OnValue"));
        ASSERT_TRUE(server.Listen(7777));
        client = std::make_unique<NetworkClient>();
        client->RegisterHandler(100, NetworkMessageDelegate::Bind<&Values::OnValue>(&clientValues, "OnValue"));
        client->Connect("127.0.0.1", 7777);
        // This update comes before the host and connection ids are read below, since the connect
        // events and the link need the ids of a connect already made.
        client->Update();
        // The transport's connect: an event on each side, and what each sends reaches the other.
        const int serverHost = server.get_serverHostId();
        const int clientHost = client->get_hostId();
        fake->PushKind(serverHost, 1, 1);
        fake->PushKind(clientHost, 1, client->get_transportConnectionId());
        fake->Link(clientHost, client->get_transportConnectionId(), serverHost, 1);
        Frame();
        ASSERT_TRUE(client->get_isConnected());
        ASSERT_NE(server.FindConnection(1), nullptr);
        // The server has a connection 1 to set this on only once Frame has handled its connect
        // event. With no delay each message leaves as its own packet, which the reordering test
        // counts on.
        client->SetMaxDelay(0.0f);
        server.FindConnection(1)->SetMaxDelay(0.0f);
    }
    void TearDown() override
    {
        client.reset();
        ResetNetworkingForTests();
    }
    // The server updates first, so a value sent before the call can be handled, echoed and read by
    // the client within one call. The clock moves last, which puts the next call 20 ms later.
    void Frame()
    {
        server.Update();
        NetworkClient::UpdateClients();
        clock.Advance(0.02);
    }

    FakeTransportScope fake;
    ManualRealTime clock;
    CapturedLog log;
    NetworkServerSimple server;
    std::unique_ptr<NetworkClient> client;
    Values serverValues;
    Values clientValues;
};

TEST_F(FakeLinkTest, FramesOnBothChannelsReachTheHandlersAndComeBack)
{
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(client->Send(100, NS::IntegerMessage(i)));
        // The offset of 10 keeps the two channels' values apart, so one that arrived on the wrong
        // channel would show in the lists below.
        ASSERT_TRUE(client->SendUnreliable(100, NS::IntegerMessage(10 + i)));
    }
    Frame();
    Frame();
    EXPECT_EQ(serverValues.got[0], (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(serverValues.got[1], (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(clientValues.got[0], (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(clientValues.got[1], (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
}

TEST_F(FakeLinkTest, ReorderedAndLostPacketsArriveAsTheTransportHandsThemOver)
{
    fake->reorder = true;
    // Packet 0 is held until 1 has arrived, and 2 until 3 has. The count is even, so nothing is
    // still held when reordering is switched off.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(client->SendUnreliable(100, NS::IntegerMessage(i)));
    fake->reorder = false;
    fake->loseNext = 1;
    // This is the packet that gets dropped, yet the send still returns true: the sender is not
    // told of a loss on the way.
    ASSERT_TRUE(client->SendUnreliable(100, NS::IntegerMessage(4)));
    ASSERT_TRUE(client->SendUnreliable(100, NS::IntegerMessage(5)));
    // Updating the server alone is enough, as the check reads what arrived there and not the
    // echoes.
    server.Update();
    // Packets 0/1 and 2/3 swapped; 4 lost on the way.
    EXPECT_EQ(serverValues.got[1], (std::vector<int>{1, 0, 3, 2, 5}));
}
} // namespace
} // namespace FakeLinkTests

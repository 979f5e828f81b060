// The host's own client over the fake transport: posts delivered at the next update in order
// (every frame of a post, and posts made during a delivery one update later), the connect and
// disconnect notices, the two local connections' sends, the host's local player, the local
// client scene, becoming the host, and a host serving a remote client after its own has gone.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace LocalClientTests
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;
using Testing::NetworkObjectsTest;
using Testing::TestCalls;

constexpr int16_t kGame = 200;
constexpr int16_t kEcho = 201;

struct Heard
{
    std::vector<std::string> seen;
    std::vector<float> times;
    void OnAny(NetworkMessage& m)
    {
        std::string body;
        while (m.reader != nullptr && m.reader->Remaining() > 0)
            body += std::to_string(m.reader->ReadByte());
        seen.push_back(std::to_string(m.msgType) + ":" + body + "@" + std::to_string(m.channelId));
        times.push_back(m.conn->lastMessageTime);
    }
};

class LocalClientTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        NetworkServer::Configure(MakeConfig(), 8);
        ASSERT_TRUE(NetworkServer::Listen(7777));
    }
    static ConnectionConfig MakeConfig()
    {
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        config.AddChannel(Zarnet::kQosUnreliable);
        return config;
    }
    void Listen(LocalClient& client, int16_t msgType)
    {
        client.RegisterHandler(msgType, NetworkMessageDelegate::Bind<&Heard::OnAny>(&heard, "OnAny"));
    }
    static std::vector<uint8_t> Frame(int16_t msgType, std::vector<uint8_t> body)
    {
        NetworkWriter writer;
        writer.StartMessage(msgType);
        for (uint8_t b : body)
            writer.Write(b);
        writer.FinishMessage();
        const ByteArray bytes = writer.ToArray();
        return *bytes;
    }
    Heard heard;
};

TEST_F(LocalClientTest, PostsArriveAtTheNextUpdateInOrderEveryFrameOfAPostIncluded)
{
    LocalClient* client = ClientScene::ConnectLocalServer();
    Listen(*client, MsgType::Connect);
    Listen(*client, kGame);
    Listen(*client, kEcho);
    ZLocalConnectionToClient* toClient = NetworkServer::get_instance().get_localConnection();
    ASSERT_NE(toClient, nullptr);

    // Two frames in one send, then one more; a trailing byte past the count is not posted.
    std::vector<uint8_t> two = Frame(kGame, {1});
    const std::vector<uint8_t> second = Frame(kGame, {2, 3});
    two.insert(two.end(), second.begin(), second.end());
    two.push_back(0xEE);
    SetClock(4.0f);
    EXPECT_TRUE(toClient->SendBytes(two.data(), static_cast<int>(two.size()) - 1, 1));
    NetworkSystem::IntegerMessage integer(0);
    EXPECT_TRUE(toClient->Send(kEcho, integer));
    EXPECT_TRUE(heard.seen.empty()) << "nothing is delivered inside the send";
    client->Update();
    EXPECT_EQ(client->get_poolCount(), LocalClient::kInitialPoolSize) << "every record went back";
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"32:@0", "200:1@1", "200:23@1", "201:0@0"}));
    EXPECT_EQ(heard.times.back(), 4.0f);
    EXPECT_EQ(client->get_pendingCount(), 0u);
    EXPECT_EQ(client->get_connection()->connectionId, 0);
}

struct Replier
{
    ZLocalConnectionToClient* toClient = nullptr;
    std::vector<int16_t> seen;
    void OnGame(NetworkMessage& m)
    {
        seen.push_back(m.msgType);
        if (m.msgType == kGame)
            toClient->Send(kEcho, NetworkSystem::EmptyMessage());
    }
};

TEST_F(LocalClientTest, APostMadeDuringADeliveryWaitsForTheNextUpdate)
{
    LocalClient* client = ClientScene::ConnectLocalServer();
    Replier replier;
    replier.toClient = NetworkServer::get_instance().get_localConnection();
    client->RegisterHandler(kGame, NetworkMessageDelegate::Bind<&Replier::OnGame>(&replier, "OnGame"));
    client->RegisterHandler(kEcho, NetworkMessageDelegate::Bind<&Replier::OnGame>(&replier, "OnGame"));
    replier.toClient->Send(kGame, NetworkSystem::EmptyMessage());
    client->Update();
    EXPECT_EQ(replier.seen, (std::vector<int16_t>{kGame}));
    client->Update();
    EXPECT_EQ(replier.seen, (std::vector<int16_t>{kGame, kEcho}));
}

TEST_F(LocalClientTest, DisconnectPostsItsNoticeOnceAndLeavesTheServer)
{
    LocalClient* client = ClientScene::ConnectLocalServer();
    Listen(*client, MsgType::Disconnect);
    const std::shared_ptr<NetworkConnection> connection = client->get_connection();
    client->Disconnect();
    client->Disconnect();
    client->Update();
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"33:@0"}));
    EXPECT_EQ(client->get_connectState(), NetworkClient::Disconnected);
    EXPECT_EQ(NetworkServer::get_instance().get_localConnection(), nullptr);
    EXPECT_FALSE(NetworkServer::get_localClientActive());
}

TEST_F(LocalClientTest, TheClientsEndRunsTheServersHandlerInsideTheSendAndRefusesNoBytes)
{
    Heard onServer;
    NetworkServer::RegisterHandler(kGame, NetworkMessageDelegate::Bind<&Heard::OnAny>(&onServer, "OnAny"));
    LocalClient* client = ClientScene::ConnectLocalServer();
    NetworkConnection& toServer = *client->get_connection();
    const std::vector<uint8_t> frame = Frame(kGame, {9});
    EXPECT_TRUE(toServer.SendBytes(frame.data(), static_cast<int>(frame.size()), 0));
    NetworkWriter writer;
    writer.StartMessage(kGame);
    writer.Write(static_cast<uint8_t>(8));
    writer.FinishMessage();
    EXPECT_TRUE(toServer.SendWriter(writer, 1));
    EXPECT_EQ(onServer.seen, (std::vector<std::string>{"200:9@0", "200:8@1"}));
    CapturedLog log;
    EXPECT_FALSE(toServer.SendBytes(frame.data(), 0, 0));
    EXPECT_TRUE(log.Contains("nothing to send")) << log.Text();
    // The server's end takes any count.
    EXPECT_TRUE(NetworkServer::get_instance().get_localConnection()->SendBytes(frame.data(), 1, 0));
    int a = 1, b = 1, c = 1, d = 1;
    toServer.GetStatsOut(a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
}

TEST_F(LocalClientTest, TheHostsPlayerBecomesALocalPlayerWithAuthorityAndServerObjectsStartOnce)
{
    Networked before = MakeNetworked("Before", {m_Classes.a});
    NetworkServer::Spawn(before.gameObject);
    LocalClient* client = ClientScene::ConnectLocalServer();
    EXPECT_TRUE(NetworkServer::get_localClientActive());
    EXPECT_TRUE(before.identity->get_isClient());
    NetworkServer::get_instance().ActivateLocalClientScene();
    EXPECT_EQ(std::count(TestCalls().lines.begin(), TestCalls().lines.end(), "A.OnStartClient"), 1);

    ASSERT_TRUE(ClientScene::Ready(client->get_connection()));
    Networked player = MakeNetworked("Player", {m_Classes.a});
    const std::shared_ptr<NetworkConnection> local = NetworkServer::get_connections().at(0);
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(local, player.gameObject, 0));
    EXPECT_TRUE(player.identity->get_isLocalPlayer());
    EXPECT_TRUE(player.identity->get_hasAuthority());
    EXPECT_EQ(player.identity->get_connectionToServer(), client->get_connection());
    PlayerController found;
    ASSERT_TRUE(ClientScene::GetPlayerController(0, found));
    EXPECT_TRUE(found.gameObject == player.gameObject);
    EXPECT_TRUE(ClientScene::FindLocalObject(player.identity->get_netId()) == player.gameObject);
    client->Update();
}

TEST_F(LocalClientTest, BecomingTheHostKeepsTheClientsObjectsAndRejoinsLocally)
{
    NetworkServer::Shutdown();
    ASSERT_FALSE(NetworkServer::get_active());
    Heard onServer;
    NetworkServer::RegisterHandler(MsgType::ReconnectPlayer,
                                   NetworkMessageDelegate::Bind<&Heard::OnAny>(&onServer, "OnAny"));
    NetworkClient old(MakeConnection(3, true));
    std::vector<Networked> held;
    for (uint32_t id : {5u, 9u, 12u})
    {
        held.push_back(MakeNetworked("Held", {m_Classes.a}));
        held.back().identity->SetNetworkInstanceId(NetworkInstanceId(id));
        ClientScene::SetLocalObject(NetworkInstanceId(id), held.back().gameObject);
    }
    // The old connection 3 had the player 5 in slot 0: the local client asks to reclaim it.
    NetworkSystem::PeerInfoMessage peer;
    peer.connectionId = 3;
    peer.playerIds = std::vector<NetworkSystem::PeerInfoPlayer>{{NetworkInstanceId(5), 0}};
    NetworkClient* host = NetworkServer::BecomeHost(&old, 7778, nullptr, 3, {peer});
    ASSERT_NE(host, nullptr);
    EXPECT_NE(dynamic_cast<LocalClient*>(host), nullptr);
    for (const Networked& n : held)
    {
        EXPECT_TRUE(n.identity->get_isServer());
        EXPECT_TRUE(NetworkServer::FindLocalObject(n.identity->get_netId()) == n.identity);
    }
    EXPECT_EQ(held[0].identity->get_netId(), NetworkInstanceId(5));
    EXPECT_GT(NetworkIdentity::GetNextNetworkId().get_Value(), 12u);
    // Ready went to the server at once (the local connection is ready), then the reconnect.
    EXPECT_TRUE(NetworkServer::get_connections().at(0)->isReady);
    EXPECT_TRUE(ClientScene::get_ready());
    EXPECT_EQ(onServer.seen.size(), 1u);
    EXPECT_EQ(std::count(NetworkClient::get_allClients().begin(), NetworkClient::get_allClients().end(), &old), 0);
}

TEST_F(LocalClientTest, AHostWhoseClientShutsDownStillServesItsRemoteClient)
{
    LocalClient* client = ClientScene::ConnectLocalServer();
    const std::shared_ptr<NetworkConnection> remote = MakeConnection(1, true);
    NetworkServer::AddConnectionForTests(remote);
    Networked shared = MakeNetworked("Shared", {m_Classes.a});
    shared.identity->SetDynamicAssetId(NetworkHash128::Parse("0123456789abcdef0123456789abcdef"));
    NetworkServer::Spawn(shared.gameObject);
    client->Disconnect();
    client->Shutdown();
    ClientScene::Shutdown();
    EXPECT_TRUE(NetworkServer::get_active());
    (*m_Fake)->sent.clear();
    static_cast<Testing::TestBehaviourA*>(shared.behaviours[0])->set_value(3);
    SetClock(10.0f);
    NetworkServer::Update();
    const std::vector<SentFrame> frames = SentFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().connectionId, 1);
    EXPECT_EQ(frames.back().msgType, MsgType::UpdateVars);
    // The server's host stayed open.
    EXPECT_TRUE((*m_Fake)->HasHost(NetworkServer::get_serverHostId()));
}

// The server's end of the host client outlives the client wherever the server's objects keep
// it: the host player's identity names it as its connection. What is later sent through it must
// not reach the freed client.
TEST_F(LocalClientTest, ASendThroughTheEndOfAFreedHostClientReachesNoClient)
{
    LocalClient* client = ClientScene::ConnectLocalServer();
    ASSERT_TRUE(ClientScene::Ready(client->get_connection()));
    Networked player = MakeNetworked("Player", {m_Classes.a});
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(NetworkServer::get_connections().at(0), player.gameObject, 0));
    const std::shared_ptr<NetworkConnection> end = player.identity->get_connectionToClient();
    ASSERT_NE(end, nullptr);
    client->Disconnect();
    client->Shutdown();
    ClientScene::Shutdown();
    NetworkSystem::IntegerMessage message(4);
    EXPECT_TRUE(end->Send(kGame, message));
    const std::vector<uint8_t> frame = Frame(kGame, {9});
    EXPECT_TRUE(end->SendBytes(frame.data(), static_cast<int>(frame.size()), 0));
}

// A host client that goes leaves the observers of the objects it saw: the next one, on the same
// connection id 0, is taken as their observer when it is ready, and hears what is sent to them.
TEST_F(LocalClientTest, TheNextHostClientObservesTheObjectsTheLastOneSaw)
{
    LocalClient* first = ClientScene::ConnectLocalServer();
    ASSERT_TRUE(ClientScene::Ready(first->get_connection()));
    Networked shared = MakeNetworked("Shared", {m_Classes.a});
    shared.identity->SetDynamicAssetId(NetworkHash128::Parse("0123456789abcdef0123456789abcdef"));
    NetworkServer::Spawn(shared.gameObject);
    first->Disconnect();
    EXPECT_TRUE(shared.identity->get_observers()->empty());

    LocalClient* second = ClientScene::ConnectLocalServer();
    ASSERT_NE(second, first);
    Listen(*second, kGame);
    ASSERT_TRUE(ClientScene::Ready(second->get_connection()));
    const std::shared_ptr<NetworkConnection> local = NetworkServer::get_connections().at(0);
    ASSERT_EQ(shared.identity->get_observers()->size(), 1u);
    EXPECT_TRUE(shared.identity->get_observers()->front() == local);
    NetworkSystem::IntegerMessage message(4);
    EXPECT_TRUE(NetworkServer::SendToReady(shared.gameObject, kGame, message));
    second->Update();
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"200:4@0"}));
}
// A handler of the host client may end every client (the disconnect notice is where a game
// does): the client whose update delivers the notice goes on after the handler returns.
struct ShutsEverythingDown
{
    int heard = 0;
    bool startAgain = false;
    LocalClient* next = nullptr;
    void OnDisconnect(NetworkMessage&)
    {
        ++heard;
        NetworkClient::ShutdownAll();
        if (startAgain)
            next = ClientScene::ConnectLocalServer();
    }
};

TEST_F(LocalClientTest, AHandlerMayShutDownEveryClientWhileItsClientDelivers)
{
    LocalClient* client = ClientScene::ConnectLocalServer();
    ShutsEverythingDown handler;
    client->RegisterHandler(MsgType::Disconnect,
                            NetworkMessageDelegate::Bind<&ShutsEverythingDown::OnDisconnect>(&handler, "OnDisconnect"));
    // A second post after the notice: the delivery goes on with it once the handler returns.
    client->Disconnect();
    const std::vector<uint8_t> frame = Frame(kGame, {1});
    client->PostInternalMessage(frame.data(), static_cast<int>(frame.size()), 0);
    NetworkClient::UpdateClients();
    EXPECT_EQ(handler.heard, 1);
    EXPECT_TRUE(NetworkClient::get_allClients().empty());
    // The next host client starts afresh.
    LocalClient* next = ClientScene::ConnectLocalServer();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(NetworkServer::get_localClientActive());
}

// Shut down from its handler while still joined to the server, the client leaves the server at
// once, as a freed one would: the host client the handler starts next takes the server's end,
// and keeps it when the last one is freed.
TEST_F(LocalClientTest, AHostClientShutDownFromItsHandlerLeavesTheServerToTheNextOne)
{
    LocalClient* client = ClientScene::ConnectLocalServer();
    ShutsEverythingDown handler;
    handler.startAgain = true;
    client->RegisterHandler(kGame,
                            NetworkMessageDelegate::Bind<&ShutsEverythingDown::OnDisconnect>(&handler, "OnDisconnect"));
    const std::vector<uint8_t> frame = Frame(kGame, {1});
    client->PostInternalMessage(frame.data(), static_cast<int>(frame.size()), 0);
    NetworkClient::UpdateClients();
    EXPECT_EQ(handler.heard, 1);
    ASSERT_NE(handler.next, nullptr);
    ASSERT_NE(NetworkServer::get_instance().get_localConnection(), nullptr);
    EXPECT_EQ(NetworkServer::get_instance().get_localConnection()->get_localClient(), handler.next);
    EXPECT_EQ(handler.next->get_connection()->connectionId, 0);
    // The next start frees the shut-down client, its delivery over; the server's end stays the
    // one of the client the handler started (so the start itself is refused a second one).
    ClientScene::ConnectLocalServer();
    ASSERT_NE(NetworkServer::get_instance().get_localConnection(), nullptr);
    EXPECT_EQ(NetworkServer::get_instance().get_localConnection()->get_localClient(), handler.next);
}
} // namespace LocalClientTests

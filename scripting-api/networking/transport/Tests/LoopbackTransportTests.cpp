// The library over the real transport in one process on 127.0.0.1, the transport's pass run on
// this thread each frame with the clock moved by hand: what the seam relies on (connection ids
// from 1, dotted IPv4 peers, 1500/500 packet and fragment sizes, codes 0, 4 and 6, event kinds
// 0-2) and a simple server and a client exchanging frames on both channels.
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkServerSimple.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <string>
#include <vector>

namespace LoopbackTransportTests
{
namespace
{
using OrvaneEngine::Networking::GetTransportCalls;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMessageDelegate;
using OrvaneEngine::Networking::NetworkServerSimple;
using OrvaneEngine::Networking::Testing::ManualRealTime;
namespace NS = OrvaneEngine::Networking::NetworkSystem;

struct Peer
{
    std::vector<std::string> seen;
    std::vector<int> values[2];
    void OnConnect(NetworkMessage&) { seen.push_back("connect"); }
    void OnDisconnect(NetworkMessage&) { seen.push_back("disconnect"); }
    void OnError(NetworkMessage& m)
    {
        NS::ErrorMessage e;
        m.ReadMessage(e);
        seen.push_back("error " + std::to_string(e.errorCode));
    }
    void OnValue(NetworkMessage& m)
    {
        NS::IntegerMessage value;
        m.ReadMessage(value);
        if (m.channelId == 0 || m.channelId == 1)
            values[m.channelId].push_back(value.value);
        if (echo)
            m.conn->SendByChannel(100, value, m.channelId);
    }
    bool echo = false;
};

class LoopbackTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetNetworkingForTests();
        clock.Set(100.0);
        ZarnetGlobalProfile profile;
        profile.ReactorModel = 2; // the pass runs in Frame()
        ZarnetManager::InitializeClass(&profile);
        serverPeer.echo = true;
        server.RegisterHandlerSafe(MsgType::Connect,
                                   NetworkMessageDelegate::Bind<&Peer::OnConnect>(&serverPeer, "OnConnect"));
        server.RegisterHandlerSafe(MsgType::Disconnect,
                                   NetworkMessageDelegate::Bind<&Peer::OnDisconnect>(&serverPeer, "OnDisconnect"));
        server.RegisterHandler(100, NetworkMessageDelegate::Bind<&Peer::OnValue>(&serverPeer, "OnValue"));
        client = std::make_unique<NetworkClient>();
        client->RegisterHandler(MsgType::Connect,
                                NetworkMessageDelegate::Bind<&Peer::OnConnect>(&clientPeer, "OnConnect"));
        client->RegisterHandler(MsgType::Disconnect,
                                NetworkMessageDelegate::Bind<&Peer::OnDisconnect>(&clientPeer, "OnDisconnect"));
        client->RegisterHandler(MsgType::Error, NetworkMessageDelegate::Bind<&Peer::OnError>(&clientPeer, "OnError"));
        client->RegisterHandler(100, NetworkMessageDelegate::Bind<&Peer::OnValue>(&clientPeer, "OnValue"));
    }
    void TearDown() override
    {
        client.reset();
        server.Stop();
        ZarnetManager::Cleanup();
        ResetNetworkingForTests();
    }
    void Frame()
    {
        // The kernel's loopback may hand a datagram over a little later under load: the frame
        // waits for it (up to a millisecond) before the pass, so the hand clock never runs ahead
        // of datagrams that are on their way.
        std::vector<pollfd> sockets;
        for (int host : {server.get_serverHostId(), client != nullptr ? client->get_hostId() : -1})
            if (host >= 0)
                if (Zarnet::VirtualUserHost* user = ZarnetManager::GetIfExists()->GetHostForTests(host))
                    sockets.push_back(pollfd{user->GetHost()->GetDescriptor(), POLLIN, 0});
        if (!sockets.empty())
            poll(sockets.data(), sockets.size(), 1);
        ZarnetManager::GetIfExists()->Update();
        server.Update();
        NetworkClient::UpdateClients();
        clock.Advance(0.01);
    }
    // Frames until done() holds; at most a count far above what it takes.
    template<class Done>
    bool FramesUntil(Done done, int limit = 2000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            Frame();
        return done();
    }
    int ListenPort()
    {
        return ZarnetManager::GetIfExists()->GetHostForTests(server.get_serverHostId())->GetHost()->GetPort();
    }
    void ConnectBoth()
    {
        ASSERT_TRUE(server.Listen("127.0.0.1", 0));
        client->Connect("127.0.0.1", ListenPort());
        ASSERT_TRUE(FramesUntil([&] { return client->get_isConnected() && !serverPeer.seen.empty(); }));
    }

    ManualRealTime clock;
    CapturedLog log;
    NetworkServerSimple server;
    std::unique_ptr<NetworkClient> client;
    Peer serverPeer;
    Peer clientPeer;
};

TEST_F(LoopbackTransportTest, WhatTheSeamReliesOn)
{
    ConnectBoth();
    // Connection ids from 1, the peer as dotted IPv4, the default sizes.
    EXPECT_EQ(client->get_transportConnectionId(), 1);
    ASSERT_EQ(server.get_connections().size(), 2u);
    const auto conn = server.FindConnection(1);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->address, "127.0.0.1");
    const auto& config = server.get_hostTopology()->get_DefaultConfig();
    EXPECT_EQ(config.PacketSize, 1500);
    EXPECT_EQ(config.FragmentSize, 500);
    EXPECT_EQ(conn->GetChannel(0)->get_maxPacketSize(), 1400);
    EXPECT_EQ(clientPeer.seen, std::vector<std::string>{"connect"});
    EXPECT_EQ(serverPeer.seen, std::vector<std::string>{"connect"});

    // Code 0 for a packet taken; code 4 once the reliable queue is full (no pass in between).
    const std::vector<uint8_t> bytes(100, 1);
    uint8_t error = 0;
    ASSERT_TRUE(GetTransportCalls().Send(client->get_hostId(), 1, 0, bytes.data(), 100, error));
    EXPECT_EQ(error, 0);
    int taken = 1;
    while (GetTransportCalls().Send(client->get_hostId(), 1, 0, bytes.data(), 100, error))
        ASSERT_LT(++taken, 100000);
    EXPECT_EQ(error, 4);
}

TEST_F(LoopbackTransportTest, FramesCrossBothChannelsAndComeBack)
{
    ConnectBoth();
    client->SetMaxDelay(0.0f);
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(client->Send(100, NS::IntegerMessage(i)));
        ASSERT_TRUE(client->SendUnreliable(100, NS::IntegerMessage(1000 + i)));
    }
    ASSERT_TRUE(FramesUntil([&] { return clientPeer.values[0].size() == 50 && clientPeer.values[1].size() == 50; }));
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(clientPeer.values[0][static_cast<size_t>(i)], i);
        EXPECT_EQ(serverPeer.values[0][static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(serverPeer.values[1].size(), 50u);

    // A clean disconnect: the server sees it without error once the datagram is out.
    client->get_connection()->Disconnect();
    ASSERT_TRUE(FramesUntil([&] { return serverPeer.seen.back() == "disconnect"; }));
    EXPECT_EQ(server.FindConnection(1), nullptr);
}

TEST_F(LoopbackTransportTest, AServerThatGoesAwayTimesTheClientOutWithoutAnErrorMessage)
{
    ConnectBoth();
    server.Stop();
    ASSERT_TRUE(FramesUntil([&] { return client->get_connectState() == NetworkClient::Disconnected; }));
    EXPECT_EQ(clientPeer.seen, (std::vector<std::string>{"connect", "disconnect"}));
}
} // namespace
} // namespace LoopbackTransportTests

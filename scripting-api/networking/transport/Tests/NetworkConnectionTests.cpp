// The connection: the receive loop over hostile packets, sending through its channels, player
// slots, the handler table's rules, channel creation from the configuration, disconnecting and
// the message dumps.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NetworkConnectionTests
{
namespace
{
using OrvaneEngine::Networking::ByteArray;
using OrvaneEngine::Networking::ChannelBuffer;
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::ConnectionConfig;
using OrvaneEngine::Networking::HostTopology;
using OrvaneEngine::Networking::MakeByteArray;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMessageDelegate;
using OrvaneEngine::Networking::NetworkMessageHandlers;
using OrvaneEngine::Networking::PlayerController;
using OrvaneEngine::Networking::Testing::FakeTransportScope;
using OrvaneEngine::Networking::Testing::ManualRealTime;
using Bytes = std::vector<uint8_t>;

Bytes Frame(int16_t id, const Bytes& body)
{
    Bytes frame = {static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(id),
                   static_cast<uint8_t>(static_cast<uint16_t>(id) >> 8)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

Bytes Packet(std::initializer_list<Bytes> frames)
{
    Bytes packet;
    for (const Bytes& f : frames)
        packet.insert(packet.end(), f.begin(), f.end());
    return packet;
}

HostTopology Topology(std::initializer_list<Zarnet::QosType> channels, uint16_t fragmentSize = 500)
{
    ConnectionConfig config;
    for (Zarnet::QosType q : channels)
        config.AddChannel(q);
    config.FragmentSize = fragmentSize;
    return HostTopology(&config, 8);
}

// Records what each handler call saw.
struct Recorder
{
    struct Call
    {
        int16_t id;
        Bytes body;
        int channel;
    };
    std::vector<Call> calls;
    bool raise = false;

    void OnMessage(NetworkMessage& netMsg)
    {
        Bytes body;
        while (netMsg.reader->Remaining() > 0)
            body.push_back(netMsg.reader->ReadByte());
        calls.push_back({netMsg.msgType, body, netMsg.channelId});
    }
    void OnRaising(NetworkMessage& netMsg)
    {
        // Reads past its body, as a handler with the wrong message class would.
        netMsg.reader->ReadUInt32();
        calls.push_back({netMsg.msgType, {}, netMsg.channelId});
    }
};

class NetworkConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetNetworkingForTests();
        connection = std::make_shared<NetworkConnection>();
        connection->Initialize("127.0.0.1", 1, 7, Topology({Zarnet::kQosReliable, Zarnet::kQosUnreliable}));
        connection->SetHandlers(&handlers);
        for (int16_t id : {100, 101, 102})
            handlers.RegisterHandler(id, NetworkMessageDelegate::Bind<&Recorder::OnMessage>(&recorder, "OnMessage"));
    }
    void TearDown() override { ResetNetworkingForTests(); }
    void Receive(const Bytes& packet, int size)
    {
        // The buffer is the packet alone, so a size above it would read past the array.
        connection->TransportRecieve(std::make_shared<Bytes>(packet), size, 0);
    }
    std::vector<int16_t> Ids() const
    {
        std::vector<int16_t> ids;
        for (const auto& c : recorder.calls)
            ids.push_back(c.id);
        return ids;
    }

    FakeTransportScope fake;
    ManualRealTime clock;
    CapturedLog log;
    NetworkMessageHandlers handlers;
    Recorder recorder;
    std::shared_ptr<NetworkConnection> connection;
};

TEST_F(NetworkConnectionTest, APacketsFramesReachTheirHandlersInOrderUntilAnUnknownId)
{
    const Bytes packet = Packet({Frame(100, {1}), Frame(101, {2, 3}), Frame(102, {})});
    Receive(packet, static_cast<int>(packet.size()));
    ASSERT_EQ(Ids(), (std::vector<int16_t>{100, 101, 102}));
    EXPECT_EQ(recorder.calls[1].body, (Bytes{2, 3}));

    recorder.calls.clear();
    const Bytes unknown = Packet({Frame(100, {1}), Frame(555, {2}), Frame(102, {3})});
    Receive(unknown, static_cast<int>(unknown.size()));
    EXPECT_EQ(Ids(), (std::vector<int16_t>{100}));
    EXPECT_TRUE(log.Contains("no handler for id 555 on connection 7")) << log.Text();
}

TEST_F(NetworkConnectionTest, TheReceivedSizeBoundsTheWalkAndBadFramesEndThePacket)
{
    const Bytes three = Packet({Frame(100, {1}), Frame(101, {2}), Frame(102, {3})});
    struct Case
    {
        const char* name;
        Bytes packet;
        int size;
        std::vector<int16_t> ids;
        const char* line; // nullptr: nothing logged
    };
    Bytes overrun = Frame(101, {9, 9});
    overrun[0] = 3; // one byte past the packet's end
    Bytes huge = Frame(101, {9});
    huge[0] = 0xFF;
    huge[1] = 0xFF;
    const Case cases[] = {
        {"size below the buffer", three, 10, {100, 101}, nullptr},
        {"negative size", three, -1, {}, nullptr},
        {"size above the buffer", three, 1 << 20, {100, 101, 102}, nullptr},
        {"length one past the end", Packet({Frame(100, {1}), overrun}), 5 + 6, {100}, "runs past the 2 bytes left"},
        {"length 0xFFFF", Packet({huge}), 5, {}, "of length 65535 runs past"},
        {"a cut header", Packet({Frame(100, {1}), Bytes{1, 0}}), 7, {100}, "frame header cut short, 2 bytes left"},
    };
    for (const Case& c : cases)
    {
        recorder.calls.clear();
        log.Clear();
        Receive(c.packet, c.size);
        EXPECT_EQ(Ids(), c.ids) << c.name;
        if (c.line != nullptr)
            EXPECT_EQ(log.Count(c.line), 1u) << c.name << ": " << log.Text();
        else
            EXPECT_EQ(log.Entries(), 0u) << c.name << ": " << log.Text();
    }
}

TEST_F(NetworkConnectionTest, AHandlerThatRaisesIsLoggedAndTheNextFrameStillRuns)
{
    handlers.RegisterHandler(103, NetworkMessageDelegate::Bind<&Recorder::OnRaising>(&recorder, "OnRaising"));
    const Bytes packet = Packet({Frame(103, {1}), Frame(100, {2})});
    Receive(packet, static_cast<int>(packet.size()));
    EXPECT_EQ(Ids(), (std::vector<int16_t>{100}));
    EXPECT_TRUE(log.Contains("handler for id 103 on connection 7 raised")) << log.Text();
}

TEST_F(NetworkConnectionTest, SendsReachOnlyChannelsThatExist)
{
    OrvaneEngine::Networking::NetworkSystem::IntegerMessage message;
    message.value = 5;
    EXPECT_FALSE(connection->SendByChannel(100, message, 2));
    EXPECT_TRUE(log.Contains("no channel 2 (it has 2)")) << log.Text();
    EXPECT_TRUE(connection->GetChannel(0)->CurrentPacket().IsEmpty());
    EXPECT_TRUE(connection->GetChannel(1)->CurrentPacket().IsEmpty());
    EXPECT_FALSE(connection->SendByChannel(100, message, -1));

    NetworkConnection bare;
    log.Clear();
    EXPECT_FALSE(bare.Send(100, message));
    EXPECT_TRUE(log.Contains("no channels; nothing sent on channel 0")) << log.Text();

    EXPECT_TRUE(connection->Send(100, message));
    EXPECT_TRUE(connection->SendUnreliable(101, message));
    EXPECT_EQ(connection->GetChannel(0)->CurrentPacket().get_Position(), 5);
    EXPECT_EQ(connection->GetChannel(1)->CurrentPacket().get_Position(), 5);
    int msgs = 0, buffered = 0, bytes = 0, perSecond = 0;
    bare.GetStatsOut(msgs, buffered, bytes, perSecond);
    EXPECT_EQ(msgs + buffered + bytes + perSecond, 0);
}

TEST_F(NetworkConnectionTest, PlayerSlotsGrowWithEmptyControllersAndKeepTheirLength)
{
    connection->SetPlayerController(PlayerController(OrvaneEngine::GameObjectRef(), 3));
    ASSERT_EQ(connection->get_playerControllers().size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(connection->get_playerControllers()[static_cast<size_t>(i)].IsValid());
    EXPECT_TRUE(connection->get_playerControllers()[3].IsValid());

    for (int16_t missing : {1, 4, 9})
    {
        log.Clear();
        connection->RemovePlayerController(missing);
        EXPECT_EQ(log.Count("no player with controller id " + std::to_string(missing)), 1u) << missing;
        EXPECT_EQ(connection->get_playerControllers().size(), 4u);
    }
    PlayerController found;
    EXPECT_TRUE(connection->GetPlayerController(3, found));
    EXPECT_EQ(found.playerControllerId, 3);
    connection->RemovePlayerController(3);
    EXPECT_EQ(connection->get_playerControllers().size(), 4u);
    EXPECT_FALSE(connection->GetPlayerController(3, found));
    EXPECT_FALSE(found.IsValid());
}

TEST_F(NetworkConnectionTest, TheHandlerTableRefusesLibraryIdsAndKeepsSafeRegistrations)
{
    Recorder other;
    NetworkMessageHandlers table;
    table.RegisterHandler(31, NetworkMessageDelegate::Bind<&Recorder::OnMessage>(&other, "OnMessage"));
    EXPECT_EQ(table.GetHandlers().count(31), 0u);
    EXPECT_TRUE(log.Contains("Id 31 belongs to the library"));
    table.RegisterHandler(32, NetworkMessageDelegate::Bind<&Recorder::OnMessage>(&other, "OnMessage"));
    EXPECT_EQ(table.GetHandler(32).Target(), &other);
    table.RegisterHandler(32, NetworkMessageDelegate::Bind<&Recorder::OnMessage>(&recorder, "OnMessage"));
    EXPECT_EQ(table.GetHandler(32).Target(), &recorder);
    table.RegisterHandlerSafe(32, NetworkMessageDelegate::Bind<&Recorder::OnMessage>(&other, "OnMessage"));
    EXPECT_EQ(table.GetHandler(32).Target(), &recorder);
    table.RegisterHandlerSafe(14, NetworkMessageDelegate::Bind<&Recorder::OnMessage>(&other, "OnMessage"));
    EXPECT_EQ(table.GetHandler(14).Target(), &other);
    log.Clear();
    table.RegisterHandler(40, NetworkMessageDelegate());
    EXPECT_TRUE(log.Contains("Handler for id 40 is null"));

    OrvaneEngine::Networking::LogFilter::set_currentLogLevel(OrvaneEngine::Networking::LogFilter::Debug);
    log.Clear();
    table.RegisterHandler(50, NetworkMessageDelegate::Bind<&Recorder::OnMessage>(&other, "OnMessage"));
    EXPECT_TRUE(log.Contains("Handler for id 50: OnMessage")) << log.Text();
}

TEST_F(NetworkConnectionTest, ChannelsFollowTheConfigurationsQoS)
{
    struct Case
    {
        Zarnet::QosType qos;
        int bufferSize;
        bool reliable;
    };
    const Case cases[] = {
        {Zarnet::kQosReliableFragmented, 128000, true},
        {Zarnet::kQosUnreliableSequenced, 1500, false},
        {Zarnet::kQosAllCostDelivery, 1500, false},
        {Zarnet::kQosUnreliableFragmented, 128000, false},
        {Zarnet::kQosReliable, 1500, true},
        {Zarnet::kQosReliableSequenced, 1500, true},
        {Zarnet::kQosReliableStateUpdate, 1500, true},
        {Zarnet::kQosStateUpdate, 1500, false},
    };
    for (const Case& c : cases)
    {
        NetworkConnection made;
        made.Initialize("127.0.0.1", 1, 1, Topology({c.qos}, 1000));
        ASSERT_EQ(made.ChannelCount(), 1u);
        EXPECT_EQ(made.GetChannel(0)->get_maxPacketSize(), c.bufferSize - ChannelBuffer::kPacketHeaderReserveSize)
            << static_cast<int>(c.qos);
        EXPECT_EQ(made.GetChannel(0)->IsReliable(), c.reliable) << static_cast<int>(c.qos);
    }
    // Platform protocols are refused off their platform (this build's is 8).
    ConnectionConfig config;
    EXPECT_THROW(config.set_UsePlatformSpecificProtocols(true), System::ArgumentOutOfRangeException);
}

TEST_F(NetworkConnectionTest, DisconnectWithoutAHostTellsTheClientSceneButNotTheTransport)
{
    auto loose = std::make_shared<NetworkConnection>();
    loose->address = "10.0.0.1";
    loose->isReady = true;
    ClientScene::SetReady(loose);
    loose->Disconnect();
    EXPECT_EQ(loose->address, "");
    EXPECT_FALSE(loose->isReady);
    EXPECT_FALSE(ClientScene::get_ready());
    EXPECT_EQ(fake->CountCalls("Disconnect"), 0u);

    connection->Disconnect();
    EXPECT_EQ(fake->CountCalls("Disconnect 1 7"), 1u);
    EXPECT_EQ(connection->hostId, 1);
    EXPECT_EQ(connection->ChannelCount(), 2u);
    connection->Dispose();
    connection->Dispose();
    EXPECT_EQ(connection->ChannelCount(), 0u);
}

TEST_F(NetworkConnectionTest, MessageDumpsStopAtByte151)
{
    connection->logNetworkMessages = true;
    Bytes body(200);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>(i);
    const Bytes packet = Frame(100, body);
    Receive(packet, static_cast<int>(packet.size()));
    const std::string received = log.Text();
    EXPECT_NE(received.find("received length 200 id 100: 0 1 2 "), std::string::npos) << received;
    EXPECT_NE(received.find(" 150 151 "), std::string::npos);
    EXPECT_EQ(received.find(" 151 152"), std::string::npos);

    log.Clear();
    EXPECT_TRUE(connection->SendBytes(packet.data(), static_cast<int>(packet.size()), 0));
    const std::string sent = log.Text();
    // From the body's first byte up to index 151 of the frame: body bytes 0 to 147.
    EXPECT_NE(sent.find("sends length 200 id 100: 0 1 2 "), std::string::npos) << sent;
    EXPECT_NE(sent.find(" 146 147 "), std::string::npos);
    EXPECT_EQ(sent.find(" 147 148"), std::string::npos);
}
} // namespace
} // namespace NetworkConnectionTests

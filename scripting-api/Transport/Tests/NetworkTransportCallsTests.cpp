// The scripts' transport calls over two hosts of one manager in the main-thread model: a raw
// IPv4 platform end point connects like an address, Receive reports which host had each event,
// and the bounds of end points, topologies, packet statistics and scene ids.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/NetworkTransport.h"
#include "scripting-api/networking/transport/EndPoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace NetworkTransportCallsTests
{
using OrvaneEngine::Networking::ConnectionConfig;
using OrvaneEngine::Networking::HostTopology;
using OrvaneEngine::Networking::NetworkTransport;
using OrvaneEngine::Networking::PlatformEndPoint;

class NetworkTransportCallsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZarnetManager::Cleanup();
        ZarnetGlobalProfile profile;
        profile.ReactorModel = 2;
        ZarnetManager::InitializeClass(&profile);
        m_Config.AddChannel(Zarnet::kQosReliable);
    }
    void TearDown() override
    {
        NetworkTransport::Shutdown();
        NetworkTransport::ResetSceneIdsForTests();
    }
    static uint16_t PortOf(int host)
    {
        return ZarnetManager::GetIfExists()->GetHostForTests(host)->GetHost()->GetPort();
    }
    struct Event
    {
        int kind;
        int host;
        int connection;
        std::string data;
    };
    // Frames (the test clock moves 10 ms each) until an event of the kind has come from any
    // host, keeping every event seen.
    bool FramesUntil(int kind, int host)
    {
        return HangGuard::StepUntil(
            [&]
            {
                for (const Event& e : m_Events)
                    if (e.kind == kind && e.host == host)
                        return true;
                return false;
            },
            [&]
            {
                TransportTestClock::s_NowMs += 10;
                ZarnetManager::GetIfExists()->Update();
                std::vector<uint8_t> buffer(256);
                for (;;)
                {
                    int from = -1, connection = 0, channel = 0, received = 0;
                    uint8_t error = 0;
                    const int got = NetworkTransport::Receive(from, connection, channel, buffer.data(), 256,
                                                              received, error);
                    if (got == 3)
                        break;
                    m_Events.push_back(
                        {got, from, connection, std::string(buffer.begin(), buffer.begin() + received)});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    }

    TransportTestClock::Scope m_Clock;
    ConnectionConfig m_Config;
    std::vector<Event> m_Events;
};

// A raw IPv4 socket address as the platform kind serialises it: length, family, port and
// address in network order, eight zero bytes.
std::vector<uint8_t> RawAddress(uint16_t port, uint8_t length = 16, uint8_t family = 2)
{
    return {length, family, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port & 0xFF), 127, 0, 0, 1,
            0,      0,      0,                               0,                                  0,   0, 0, 0};
}

TEST_F(NetworkTransportCallsTest, APlatformEndPointConnectsAndReceiveNamesTheHostOfEachEvent)
{
    const HostTopology topology(&m_Config, 2);
    const int a = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
    const int b = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const PlatformEndPoint endPoint(OrvaneEngine::Networking::kPlatformSocketEndPointName, 2, RawAddress(PortOf(b)));
    EXPECT_FALSE(NetworkTransport::DoesEndPointUsePlatformProtocols(endPoint));
    uint8_t error = 0;
    const int connection = NetworkTransport::ConnectEndPoint(a, endPoint, 0, error);
    ASSERT_EQ(error, 0);
    ASSERT_GT(connection, 0);
    ASSERT_TRUE(FramesUntil(1, a));
    ASSERT_TRUE(FramesUntil(1, b));
    const std::string message = "over the end point";
    ASSERT_TRUE(NetworkTransport::Send(a, connection, 0, reinterpret_cast<const uint8_t*>(message.data()),
                                       static_cast<int>(message.size()), error));
    ASSERT_TRUE(FramesUntil(0, b));
    for (const Event& e : m_Events)
        if (e.kind == 0)
        {
            EXPECT_EQ(e.host, b);
            EXPECT_EQ(e.data, message);
        }
    EXPECT_GE(NetworkTransport::GetCurrentIncomingMessageAmount(), 0);
    EXPECT_EQ(NetworkTransport::GetNetworkLostPacketNum(a, connection, error), 0);
}

struct EndPointCase
{
    const char* what;
    std::string typeName;
    std::vector<uint8_t> bytes;
    const char* message;
};

TEST_F(NetworkTransportCallsTest, EndPointsOtherThanAWholeRawIPv4AddressRaise)
{
    const HostTopology topology(&m_Config, 2);
    const int host = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
    const std::string raw = OrvaneEngine::Networking::kPlatformSocketEndPointName;
    std::vector<uint8_t> pointer(14, 0);
    pointer[6] = 0x10; // a pointer in script bytes: never followed
    const std::vector<EndPointCase> cases = {
        {"the session kind", OrvaneEngine::Networking::kPlatformSessionEndPointName, pointer,
         "platform end points are not supported"},
        {"an unknown kind", "Some.Other.EndPoint", RawAddress(1), "not of a supported type"},
        {"15 bytes", raw, std::vector<uint8_t>(15, 16), "16-byte"},
        {"length byte 15", raw, RawAddress(1, 15), "length is not 16"},
        {"family 23", raw, RawAddress(1, 16, 23), "family is not IPv4"},
    };
    for (const EndPointCase& c : cases)
    {
        const PlatformEndPoint endPoint(c.typeName, 2, c.bytes);
        uint8_t error = 0;
        try
        {
            NetworkTransport::ConnectEndPoint(host, endPoint, 0, error);
            ADD_FAILURE() << c.what << " connected";
        }
        catch (const System::ArgumentException& e)
        {
            EXPECT_NE(e.GetMessage().find(c.message), std::string::npos) << c.what << ": " << e.GetMessage();
        }
    }
    std::vector<uint8_t> flagged = RawAddress(1);
    flagged[9] = 1;
    EXPECT_TRUE(NetworkTransport::DoesEndPointUsePlatformProtocols(PlatformEndPoint(raw, 2, flagged)));
    EXPECT_FALSE(NetworkTransport::DoesEndPointUsePlatformProtocols(
        PlatformEndPoint(OrvaneEngine::Networking::kPlatformSessionEndPointName, 23, flagged)));
}

TEST_F(NetworkTransportCallsTest, CheckTopologyNamesTheConfigurationAboveTheGlobalPacketLimit)
{
    EXPECT_EQ(NetworkTransport::GetMaxPacketSize(), 2000); // the native default
    ConnectionConfig fits = m_Config;
    fits.PacketSize = 2000;
    HostTopology topology(&fits, 4);
    EXPECT_NO_THROW(NetworkTransport::CheckTopology(&topology));
    ConnectionConfig large = m_Config;
    large.PacketSize = 2001;
    topology.AddSpecialConnectionConfig(&fits);
    topology.AddSpecialConnectionConfig(&large);
    try
    {
        NetworkTransport::CheckTopology(&topology);
        ADD_FAILURE() << "a special configuration above the limit passed";
    }
    catch (const System::ArgumentOutOfRangeException& e)
    {
        EXPECT_NE(e.GetMessage().find("Special config 1"), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("2000"), std::string::npos);
    }
    const HostTopology defaultTooLarge(&large, 4);
    EXPECT_THROW(NetworkTransport::CheckTopology(&defaultTooLarge), System::ArgumentOutOfRangeException);
    EXPECT_THROW(NetworkTransport::CheckTopology(nullptr), System::ArgumentNullException);
}

TEST_F(NetworkTransportCallsTest, PacketStatsKeepMessageCountsInRangeAndSceneIdsCountOn)
{
    NetworkTransport::SetPacketStat(0, 7, 12, 900);
    NetworkTransport::SetPacketStat(1, 254, 3, 1);
    NetworkTransport::SetPacketStat(1, 255, 5, 1); // ignored
    NetworkTransport::SetPacketStat(2, 7, 99, 1);  // no such direction
    NetworkTransport::SetPacketStat(0, -1, 99, 1);
    Zarnet::NetLibraryManager& manager = *ZarnetManager::GetIfExists();
    EXPECT_EQ(manager.GetPacketStatForTests(0, 7), 12);
    EXPECT_EQ(manager.GetPacketStatForTests(1, 7), 0);
    EXPECT_EQ(manager.GetPacketStatForTests(1, 254), 3);

    EXPECT_EQ(NetworkTransport::GetAssetId(nullptr), "");
    NetworkTransport::AddSceneId(5);
    EXPECT_EQ(NetworkTransport::GetNextSceneId(), 6);
    NetworkTransport::AddSceneId(6);
    EXPECT_EQ(NetworkTransport::GetNextSceneId(), 7);
    NetworkTransport::AddSceneId(3); // below the counter: no change
    EXPECT_EQ(NetworkTransport::GetNextSceneId(), 8);
}

TEST_F(NetworkTransportCallsTest, BroadcastCallsNeedAHostAndAHeldBroadcast)
{
    CapturedLog log;
    uint8_t error = 0;
    std::string address = "x";
    int port = 9;
    NetworkTransport::GetBroadcastConnectionInfo(3, address, port, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(address, "");
    const HostTopology topology(&m_Config, 2);
    const int host = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
    NetworkTransport::SetBroadcastCredentials(host, 1, 2, 3, error);
    EXPECT_EQ(error, 0);
    NetworkTransport::GetBroadcastConnectionInfo(host, address, port, error);
    EXPECT_EQ(error, 8); // nothing held yet
    std::vector<uint8_t> buffer(8);
    int received = 5;
    NetworkTransport::GetBroadcastConnectionMessage(host, buffer.data(), 8, received, error);
    EXPECT_EQ(error, 8);
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(NetworkTransport::IsBroadcastDiscoveryRunning());
    EXPECT_FALSE(NetworkTransport::StartBroadcastDiscovery(host, 0, 1, 2, 3, nullptr, 0, 100, error));
    EXPECT_EQ(error, 8);
    NetworkTransport::DisconnectNetworkHost(host, error);
    EXPECT_NE(error, 0); // never registered with a relay
}
} // namespace NetworkTransportCallsTests

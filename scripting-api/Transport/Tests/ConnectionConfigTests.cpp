#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/ConnectionConfigInternal.h"

#include <gtest/gtest.h>

namespace ConnectionConfigTests
{
using namespace OrvaneEngine::Networking;

TEST(TransportConnectionConfig, ValidateRefusesWhatNoTransportCouldRun)
{
    struct Case
    {
        uint16_t packetSize, fragmentSize;
        int channels;
        bool valid;
    };
    const Case cases[] = {
        {128, 0, 0, false},     {128, 1, 1, false},     {129, 0, 0, true},       {1500, 1371, 1, true},
        {1500, 1372, 1, false}, {1500, 500, 255, true}, {1500, 500, 256, false},
    };
    for (const Case& c : cases)
    {
        ConnectionConfig config;
        config.PacketSize = c.packetSize;
        config.FragmentSize = c.fragmentSize;
        for (int i = 0; i < c.channels; ++i)
            config.AddChannel(Zarnet::kQosReliable);
        bool threw = false;
        try
        {
            ConnectionConfig::Validate(&config);
        }
        catch (const System::ArgumentOutOfRangeException&)
        {
            threw = true;
        }
        EXPECT_EQ(!threw, c.valid) << c.packetSize << " " << c.fragmentSize << " " << c.channels;
    }
    EXPECT_THROW(ConnectionConfig::Validate(nullptr), System::ArgumentNullException);
}

TEST(TransportConnectionConfig, ChannelsAndSetterChecks)
{
    ConnectionConfig config;
    EXPECT_EQ(config.MaxSentMessageQueueSize, 128);
    EXPECT_EQ(config.AddChannel(Zarnet::kQosStateUpdate), 0);
    EXPECT_EQ(config.AddChannel(Zarnet::kQosAllCostDelivery), 1);
    EXPECT_EQ(config.GetChannel(1), Zarnet::kQosAllCostDelivery);
    EXPECT_THROW(config.GetChannel(2), System::ArgumentOutOfRangeException);
    try
    {
        config.AddChannel(static_cast<QosType>(9));
        FAIL() << "an undefined kind was added";
    }
    catch (const System::ArgumentOutOfRangeException& e)
    {
        EXPECT_NE(e.GetMessage().find('9'), std::string::npos) << e.GetMessage();
    }
    for (int i = 2; i < 256; ++i)
        config.AddChannel(Zarnet::kQosUnreliable);
    EXPECT_EQ(config.get_ChannelCount(), 256);
    EXPECT_THROW(config.AddChannel(Zarnet::kQosUnreliable), System::ArgumentOutOfRangeException);

    EXPECT_THROW(config.set_MinUpdateTimeout(0), System::ArgumentOutOfRangeException);
    config.set_MinUpdateTimeout(1);
    EXPECT_EQ(config.get_MinUpdateTimeout(), 1u);
    EXPECT_THROW(config.set_UsePlatformSpecificProtocols(true), System::ArgumentOutOfRangeException);
    config.set_UsePlatformSpecificProtocols(false);

    ConnectionConfig copy(&config);
    EXPECT_EQ(copy.get_ChannelCount(), 256);
    EXPECT_EQ(copy.GetChannel(0), Zarnet::kQosStateUpdate);
    EXPECT_EQ(copy.get_MinUpdateTimeout(), 1u);
    EXPECT_THROW(ConnectionConfig(static_cast<const ConnectionConfig*>(nullptr)), System::ArgumentNullException);
    EXPECT_THROW(ChannelQOS(static_cast<const ChannelQOS*>(nullptr)), System::ArgumentNullException);
}

TEST(TransportConnectionConfig, TopologyLimitsAndSpecialConfigurations)
{
    ConnectionConfig config;
    EXPECT_THROW(HostTopology(nullptr, 1), System::ArgumentNullException);
    EXPECT_THROW(HostTopology(&config, 0), System::ArgumentOutOfRangeException);
    EXPECT_THROW(HostTopology(&config, 65536), System::ArgumentOutOfRangeException);
    HostTopology wide(&config, 65535);
    EXPECT_EQ(wide.get_MaxDefaultConnections(), 65535);
    ConnectionConfig bad;
    bad.PacketSize = 100;
    EXPECT_THROW(HostTopology(&bad, 4), System::ArgumentOutOfRangeException);

    HostTopology topology(&config, 4);
    EXPECT_EQ(topology.get_ReceivedMessagePoolSize(), 128);
    ConnectionConfig special;
    special.PacketSize = 900;
    EXPECT_EQ(topology.AddSpecialConnectionConfig(&special), 1);
    special.PacketSize = 901; // the topology kept a copy
    EXPECT_EQ(topology.GetSpecialConnectionConfig(1).PacketSize, 900);
    EXPECT_THROW(topology.GetSpecialConnectionConfig(0), System::ArgumentOutOfRangeException);
    EXPECT_THROW(topology.GetSpecialConnectionConfig(2), System::ArgumentOutOfRangeException);

    for (float refused : {0.5f, 1.01f, 0.0f})
    {
        EXPECT_THROW(topology.set_MessagePoolSizeGrowthFactor(refused), System::ArgumentOutOfRangeException);
    }
    topology.set_MessagePoolSizeGrowthFactor(1.0f);
    EXPECT_EQ(topology.get_MessagePoolSizeGrowthFactor(), 1.0f);

    GlobalConfig global;
    EXPECT_EQ(global.get_ThreadAwakeTimeout(), 1u);
    EXPECT_THROW(global.set_ThreadAwakeTimeout(0), System::ArgumentOutOfRangeException);
}

TEST(TransportConnectionConfig, InternalTwinsMirrorIntoNativeRecords)
{
    ConnectionConfig config;
    config.PacketSize = 1200;
    config.AckDelay = 40;
    config.IsAcksLong = true;
    config.AddChannel(Zarnet::kQosUnreliable);
    config.AddChannel(Zarnet::kQosReliableFragmented);
    ConnectionConfigInternal twin(&config);
    const ZarnetConnectionConfig& n = *twin.GetNative();
    EXPECT_EQ(n.PacketSize, 1200);
    EXPECT_EQ(n.AckDelay, 40u);
    EXPECT_EQ(n.MaxSentMessageQueueSize, 128); // the script default, not the native one
    EXPECT_EQ(n.RelayConnectTimeout, 5000u);
    EXPECT_EQ(n.AckType, Zarnet::kAcksLong);
    ASSERT_EQ(n.GetChannelSize(), 2u);
    EXPECT_EQ(n.GetChannel(1), Zarnet::kQosReliableFragmented);
    twin.Dispose();
    EXPECT_EQ(twin.GetNative(), nullptr);

    CapturedLog log;
    ConnectionConfig tiny;
    tiny.PacketSize = 27;
    try
    {
        ConnectionConfigInternal refused(&tiny);
        FAIL() << "a 27-byte packet size was taken";
    }
    catch (const System::ArgumentOutOfRangeException& e)
    {
        EXPECT_EQ(e.GetMessage(), "PacketSize is too small");
    }
    EXPECT_TRUE(log.Contains("Packet size {27} is too small, min MTU {28}"));

    HostTopology topology(&config, 3);
    ConnectionConfig special;
    special.AddChannel(Zarnet::kQosStateUpdate);
    topology.AddSpecialConnectionConfig(&special);
    topology.set_SentMessagePoolSize(77);
    HostTopologyInternal host(&topology);
    EXPECT_EQ(host.GetNative()->MaxDefaultConnections, 3);
    EXPECT_EQ(host.GetNative()->SentMessagePoolSize, 77);
    EXPECT_EQ(host.GetNative()->ReceivedMessagePoolSize, 128);
    ASSERT_EQ(host.GetNative()->SpecialConfigs.size(), 1u);
    EXPECT_EQ(host.GetNative()->SpecialConfigs[0].GetChannel(0), Zarnet::kQosStateUpdate);

    GlobalConfig global;
    global.MaxPacketSize = 1600;
    GlobalConfigInternal globalTwin(&global);
    EXPECT_EQ(globalTwin.GetNative()->ThreadAwakeTimeout, 1u);
    EXPECT_EQ(globalTwin.GetNative()->MaxPacketSize, 1600);
    EXPECT_THROW(GlobalConfigInternal(nullptr), System::ArgumentNullException);
}
} // namespace ConnectionConfigTests

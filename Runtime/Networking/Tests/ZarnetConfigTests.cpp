/*
 * Checks the connection configuration, packet size, host topology and QoS table against numbers
 * worked out by hand. CoveredBytes and PutBig rebuild the byte sequence that the CRC runs over, so
 * the order and width of the fields are tested as well as their values, and Sample supplies a
 * configuration with three channels and long acknowledgements. Tests that expect a refusal create
 * a CapturedLog before the call under test, because a returned 0 can also be a valid result.
 */
#include "Runtime/Networking/QosType.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace ZarnetConfigTests
{
namespace
{
// Most significant byte first, whatever the machine's own order: PutBig(out, 1400, 2) appends 0x05
// and then 0x78.
void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The bytes the configuration CRC covers, assembled independently of the code under test.
std::vector<uint8_t> CoveredBytes(const ZarnetConnectionConfig& c)
{
    // The channel bytes come first and have no count in front of them. With the three channels of
    // Sample the sequence is 3 + 2 * 2 + 9 * 4 + 3 = 46 bytes; a configuration without channels
    // gives 43. A field added to the CRC has to be added here at the same position.
    std::vector<uint8_t> bytes(c.Channels.begin(), c.Channels.end());
    PutBig(bytes, c.PacketSize, 2);
    PutBig(bytes, c.FragmentSize, 2);
    for (uint32_t v : {c.ResendTimeout, c.DisconnectTimeout, c.ConnectTimeout, c.MinUpdateTimeout, c.PingTimeout,
                       c.ReducedPingTimeout, c.RelayConnectTimeout, c.RelayPingTimeout, c.AllCostTimeout})
        PutBig(bytes, v, 4);
    bytes.push_back(static_cast<uint8_t>(c.AckType));
    bytes.push_back(c.IsAcksLong);
    bytes.push_back(c.UsePlatformSpecificProtocols);
    return bytes;
}

ZarnetConnectionConfig Sample()
{
    ZarnetConnectionConfig c;
    c.PacketSize = 1400;
    c.FragmentSize = 900;
    c.ResendTimeout = 700;
    c.DisconnectTimeout = 3000;
    c.ConnectTimeout = 1500;
    c.MinUpdateTimeout = 7;
    c.PingTimeout = 400;
    c.ReducedPingTimeout = 90;
    c.AllCostTimeout = 25;
    c.SetAcks(true);
    c.AddChannel(Zarnet::kQosUnreliable);
    c.AddChannel(Zarnet::kQosReliableSequenced);
    c.AddChannel(Zarnet::kQosStateUpdate);
    return c;
}
} // namespace


TEST(ZarnetConfig, CrcIsZlibsOverTheCoveredFieldsByteSwapped)
{
    // The default configuration covers the case of an empty channel list, Sample the case with
    // channels and long acknowledgements.
    for (const ZarnetConnectionConfig& native : {ZarnetConnectionConfig{}, Sample()})
    {
        const std::vector<uint8_t> bytes = CoveredBytes(native);
        const uint32_t zlib = static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
        EXPECT_EQ(Zarnet::ConnectionConfig(native).m_CRC, __builtin_bswap32(zlib));
    }
    EXPECT_EQ(Sample().AckType, Zarnet::kAcksLong);
}

TEST(ZarnetConfig, CrcIgnoresTheUncoveredFieldsAndFollowsTheCoveredOnes)
{
    const uint32_t base = Zarnet::ConnectionConfig(Sample()).m_CRC;
    // Each of these five fields gets a new value at once; one of them leaking into the CRC would
    // be enough to break the equality.
    ZarnetConnectionConfig same = Sample();
    same.AckDelay = 99;
    same.NetworkDropThreshold = 50;
    same.MaxCombinedReliableMessageCount = 3;
    same.MaxSentMessageQueueSize = 7;
    same.MaxConnectionAttempt = 2;
    EXPECT_EQ(Zarnet::ConnectionConfig(same).m_CRC, base);

    ZarnetConnectionConfig otherQos = Sample();
    // Written straight into the list rather than through AddChannel, so the channel count stays
    // the same and just one covered byte differs.
    otherQos.Channels[1] = Zarnet::kQosReliable;
    EXPECT_NE(Zarnet::ConnectionConfig(otherQos).m_CRC, base);
    ZarnetConnectionConfig otherRelay = Sample();
    otherRelay.RelayPingTimeout = 4999;
    EXPECT_NE(Zarnet::ConnectionConfig(otherRelay).m_CRC, base);
}

TEST(ZarnetConfig, AcknowledgementKindFollowsReliableChannels)
{
    ZarnetConnectionConfig c;
    c.AddChannel(Zarnet::kQosUnreliableSequenced);
    EXPECT_EQ(c.AckType, Zarnet::kAcksNone);
    c.SetAcks(true); // no reliable channel yet
    EXPECT_EQ(c.AckType, Zarnet::kAcksNone);
    // The earlier SetAcks(true) had no visible effect but was remembered: the first reliable
    // channel turns the kind straight to long. Without that call, as in shortAcks below, it
    // becomes short.
    c.AddChannel(Zarnet::kQosAllCostDelivery);
    EXPECT_EQ(c.AckType, Zarnet::kAcksLong);
    ZarnetConnectionConfig shortAcks;
    shortAcks.AddChannel(Zarnet::kQosReliableStateUpdate);
    EXPECT_EQ(shortAcks.AckType, Zarnet::kAcksShort);
}

TEST(ZarnetConfig, ChannelLimitAndOutOfRangeChannelAreLogged)
{
    CapturedLog log;
    ZarnetConnectionConfig c;
    for (int i = 0; i < 255; ++i)
    {
        EXPECT_EQ(c.AddChannel(Zarnet::kQosUnreliable), i);
    }
    // The refused 256th channel returns 0, which is also the id of the first channel, so the
    // unchanged size and the log entry are what prove the refusal.
    EXPECT_EQ(c.AddChannel(Zarnet::kQosReliable), 0);
    EXPECT_EQ(c.GetChannelSize(), 255u);
    EXPECT_TRUE(log.Contains("exceeded channel limit, maximum allowed channels is 255"));
    ZarnetConnectionConfig two;
    two.AddChannel(Zarnet::kQosReliable);
    two.AddChannel(Zarnet::kQosStateUpdate);
    EXPECT_EQ(two.GetChannel(1), Zarnet::kQosStateUpdate);
    // Valid ids here are 0 and 1. The out-of-range request also answers 0, hence the check of the
    // log.
    EXPECT_EQ(two.GetChannel(2), 0);
    EXPECT_TRUE(log.Contains("Channel num out of range max channel {2} requested channel {2}"));
}

TEST(ZarnetConfig, PacketSizeBelowTheLargestHeaderIsRefused)
{
    CapturedLog log;
    ZarnetConnectionProfile p;
    // 27 and 28 sit on either side of the limit. The refused value must leave the earlier packet
    // size of 1500 in place.
    EXPECT_FALSE(p.SetPacketSize(27));
    EXPECT_EQ(p.PacketSize, 1500);
    EXPECT_TRUE(log.Contains("Packet size {27} is too small, min MTU {28}"));
    EXPECT_TRUE(p.SetPacketSize(28));
    EXPECT_EQ(p.PacketSize, 28);
}

TEST(ZarnetConfig, MaximumTimeoutAndZeroMinUpdateTimeout)
{
    // The maximum is the longest timeout plus the minimum update timeout: 5000 + 10 here, and 9000
    // + 10 below, where the replaced zero counts as 10.
    EXPECT_EQ(Zarnet::ConnectionConfig(ZarnetConnectionConfig{}).m_MaxTimeout, 5010u);
    ZarnetConnectionConfig c;
    c.DisconnectTimeout = 9000;
    c.MinUpdateTimeout = 0;
    CapturedLog log;
    Zarnet::ConnectionConfig working(c);
    EXPECT_TRUE(log.Contains("MinUpdateTimeout should be >0. Default value 10ms will be used instead."));
    EXPECT_EQ(working.m_Profile.MinUpdateTimeout, 10u);
    EXPECT_EQ(working.m_MaxTimeout, 9010u);
}

TEST(ZarnetConfig, HostThresholdsCoverDefaultAndSpecialConfigurations)
{
    ZarnetHostTopology t;
    t.MaxDefaultConnections = 4;
    t.DefaultConfig.AddChannel(Zarnet::kQosReliable);
    t.DefaultConfig.AddChannel(Zarnet::kQosUnreliable);
    ZarnetConnectionConfig special;
    special.PacketSize = 1800;
    special.MinUpdateTimeout = 4;
    special.RelayConnectTimeout = 8000;
    for (int i = 0; i < 3; ++i)
        special.AddChannel(Zarnet::kQosStateUpdate);
    EXPECT_EQ(t.AddSpecialConnectionConfig(special), 1);
    EXPECT_EQ(t.AddSpecialConnectionConfig(ZarnetConnectionConfig{}), 2);

    Zarnet::HostTopology host(t);
    // Four default connections, two special ones and slot 0, which no connection uses. Ids 1 and 2
    // are therefore the special configurations and 3 to 6 the default one.
    EXPECT_EQ(host.m_SlotCount, 4u + 2u + 1u);
    // Slot 0 is counted with the default configuration, hence 5 * 2; the special configurations
    // add 3 and 0 channels, 13 in all.
    EXPECT_EQ(host.m_ChannelTotal, 5u * 2u + 3u + 0u);
    // The special configuration's relay connect timeout is the longest, and its own update timeout
    // of 4 is the smallest: 8000 + 4.
    EXPECT_EQ(host.m_MaxTimeout, 8004u);
    EXPECT_EQ(host.m_MaxPacketSize, 1800);
    EXPECT_EQ(host.m_MinUpdateTimeout, 4u);
    EXPECT_EQ(&host.GetConfig(1), &host.m_SpecialConfigs[0]);
    EXPECT_EQ(&host.GetConfig(2), &host.m_SpecialConfigs[1]);
    EXPECT_EQ(&host.GetConfig(3), &host.m_DefaultConfig);

    // The default topology's timer wheel: 10 ms resolution over 5010 ms, 502 slots.
    Zarnet::HostTopology plain{ZarnetHostTopology{}};
    EXPECT_EQ(plain.m_MinUpdateTimeout, 10u);
    EXPECT_EQ(plain.m_MaxTimeout / plain.m_MinUpdateTimeout + 1, 502u);
}

TEST(ZarnetConfig, QosRowsAndUnknownKind)
{
    struct Row
    {
        uint8_t value, flags, head;
    };
    const Row rows[] = {{0, 0x00, 3}, {1, 0x02, 6}, {2, 0x08, 4}, {3, 0x01, 5}, {4, 0x03, 8},
                        {5, 0x09, 6}, {6, 0x04, 4}, {7, 0x05, 6}, {8, 0x11, 5}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(Zarnet::convert_qos(r.value).flags, r.flags) << int(r.value);
        EXPECT_EQ(Zarnet::convert_qos(r.value).headSize, r.head) << int(r.value);
    }
    CapturedLog log;
    // 9 is the first value past the table's last row, so it falls back to the unreliable row and
    // logs the value.
    EXPECT_EQ(Zarnet::convert_qos(9).type, Zarnet::kQosUnreliable);
    EXPECT_TRUE(log.Contains("Error: wrong qos type: {9} Unreliable will use instead"));
}
} // namespace ZarnetConfigTests

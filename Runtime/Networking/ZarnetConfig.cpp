/*
 * Turns the script-facing connection and host settings into the working records of the transport.
 * The settings structs log an error and refuse what exceeds their limits. Building a
 * ConnectionConfig copies a profile and its channels, then derives the CRC and largest timeout; a
 * HostTopology does this for each of its configurations and then works out the host-wide
 * thresholds. The records are copies, so later edits to the settings do not reach them.
 */
#include "Runtime/Networking/ZarnetConfig.h"

#include "Runtime/Networking/QosType.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <array>

namespace Zarnet
{
namespace
{
// convert_qos uses the QoS value as the index, so the rows must stay in the order of the enum
// values; row 0 doubles as the fallback.
constexpr std::array<QosRow, kQosTypeCount> kQosRows = {{
    {kQosUnreliable, 0x00, 3},
    {kQosUnreliableFragmented, 0x02, 6},
    {kQosUnreliableSequenced, 0x08, 4},
    {kQosReliable, 0x01, 5},
    {kQosReliableFragmented, 0x03, 8},
    {kQosReliableSequenced, 0x09, 6},
    {kQosStateUpdate, 0x04, 4},
    {kQosReliableStateUpdate, 0x05, 6},
    {kQosAllCostDelivery, 0x11, 5},
}};
} // namespace

// The row lives in a static table, so callers may keep its address.
const QosRow& convert_qos(uint8_t value)
{
    if (value >= kQosTypeCount)
    {
        printf_console("Error: wrong qos type: {%d} Unreliable will use instead\n", value);
        return kQosRows[0];
    }
    return kQosRows[value];
}
} // namespace Zarnet

bool ZarnetConnectionProfile::SetPacketSize(uint16_t size)
{
    if (size < Zarnet::kMaxHeaderSize)
    {
        ErrorString(Format("Packet size {%d} is too small, min MTU {%d}", size, Zarnet::kMaxHeaderSize).c_str());
        return false;
    }
    PacketSize = size;
    return true;
}

// The limit keeps ids within 0 to 254, so the cast on return loses nothing. Unreliable channels
// leave AckType alone.
uint8_t ZarnetConnectionConfig::AddChannel(uint8_t qos)
{
    if (Channels.size() >= Zarnet::kMaxChannels)
    {
        ErrorString("exceeded channel limit, maximum allowed channels is 255");
        return 0;
    }
    Channels.push_back(qos);
    if (Zarnet::convert_qos(qos).IsReliable())
        AckType = IsAcksLong ? Zarnet::kAcksLong : Zarnet::kAcksShort;
    return static_cast<uint8_t>(Channels.size() - 1);
}

void ZarnetConnectionConfig::SetAcks(bool isLong)
{
    IsAcksLong = isLong ? 1 : 0;
    if (!isLong)
        return;
    // Channels added before this call took their ack kind from the old flag, so they are checked
    // again; without a reliable one AckType stays as it was.
    for (uint8_t qos : Channels)
        if (Zarnet::convert_qos(qos).IsReliable())
            AckType = Zarnet::kAcksLong;
}

uint8_t ZarnetConnectionConfig::GetChannel(uint8_t id) const
{
    if (id >= Channels.size())
    {
        ErrorString(Format("Channel num out of range max channel {%d} requested channel {%d}",
                           static_cast<int>(Channels.size()), id)
                        .c_str());
        return 0;
    }
    return Channels[id];
}

// The returned count is also the slot that will use this configuration: the first one added gets
// 1, and GetConfig(1) reads index 0.
uint16_t ZarnetHostTopology::AddSpecialConnectionConfig(const ZarnetConnectionConfig& config)
{
    if (SpecialConfigs.size() >= 65535)
    {
        ErrorString("exceeded special config limit, maximum allowed channels is 65535");
        return static_cast<uint16_t>(SpecialConfigs.size());
    }
    SpecialConfigs.push_back(config);
    return static_cast<uint16_t>(SpecialConfigs.size());
}

namespace Zarnet
{
ConnectionConfig::ConnectionConfig(const ZarnetConnectionConfig& config) : m_Profile(config)
{
    // Replaced before the CRC and the largest timeout are computed, so both see 10 and not 0.
    if (m_Profile.MinUpdateTimeout == 0)
    {
        ErrorString("MinUpdateTimeout should be >0. Default value 10ms will be used instead.");
        m_Profile.MinUpdateTimeout = 10;
    }
    // Channels is a public vector and can grow past AddChannel's limit; the clamp keeps the copy
    // inside the fixed array.
    m_ChannelCount = static_cast<uint8_t>(std::min<size_t>(config.Channels.size(), kMaxChannels));
    std::copy_n(config.Channels.begin(), m_ChannelCount, m_Channels);
    InitCRC32();
    CalculateMaxTimeout();
}

namespace
{
// Fixes the byte order, so the CRC does not depend on the machine: 1500 in 2 bytes is fed as 0x05,
// then 0xDC.
uint32_t FeedBigEndian(uint32_t crc, uint32_t value, int bytes)
{
    uint8_t out[4];
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    return CRCFeed(crc, out, static_cast<size_t>(bytes));
}
} // namespace

// Field order and widths are part of the result: changing either gives equal settings a different
// CRC. The drop thresholds, MaxConnectionAttempt, AckDelay and the combining and queue limits are
// not fed, so peers may differ in them.
void ConnectionConfig::InitCRC32()
{
    const ZarnetConnectionProfile& p = m_Profile;
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, m_Channels, m_ChannelCount);
    crc = FeedBigEndian(crc, p.PacketSize, 2);
    crc = FeedBigEndian(crc, p.FragmentSize, 2);
    for (uint32_t value : {p.ResendTimeout, p.DisconnectTimeout, p.ConnectTimeout, p.MinUpdateTimeout, p.PingTimeout,
                           p.ReducedPingTimeout, p.RelayConnectTimeout, p.RelayPingTimeout, p.AllCostTimeout})
        crc = FeedBigEndian(crc, value, 4);
    const uint8_t tail[3] = {static_cast<uint8_t>(p.AckType), p.IsAcksLong, p.UsePlatformSpecificProtocols};
    crc = CRCFeed(crc, tail, sizeof(tail));
    m_CRC = ~__builtin_bswap32(crc);
}

// With the default profile this is 10 + 5000 (the relay timeouts) = 5010.
void ConnectionConfig::CalculateMaxTimeout()
{
    const ZarnetConnectionProfile& p = m_Profile;
    m_MaxTimeout = p.MinUpdateTimeout +
                   std::max({p.ResendTimeout, p.DisconnectTimeout, p.ConnectTimeout, p.PingTimeout,
                             p.ReducedPingTimeout, p.RelayConnectTimeout, p.RelayPingTimeout, p.AllCostTimeout});
}

HostTopology::HostTopology(const ZarnetHostTopology& topology)
    : m_MaxDefaultConnections(topology.MaxDefaultConnections),
      m_ReceivedMessagePoolSize(topology.ReceivedMessagePoolSize), m_SentMessagePoolSize(topology.SentMessagePoolSize),
      m_MessagePoolSizeGrowthFactor(topology.MessagePoolSizeGrowthFactor), m_DefaultConfig(topology.DefaultConfig)
{
    m_SpecialConfigs.reserve(topology.SpecialConfigs.size());
    for (const ZarnetConnectionConfig& special : topology.SpecialConfigs)
        m_SpecialConfigs.emplace_back(special);
    CalculateThresholdValues();
}

// Needs m_SpecialConfigs already filled. With 10 default connections and 2 special configurations
// there are 13 slots: 1 and 2 special, 3 to 12 default, plus slot 0. If the default has 3 channels
// and the special ones 2 and 4, the channel total is 11 * 3 + 6 = 39.
void HostTopology::CalculateThresholdValues()
{
    m_SlotCount = m_MaxDefaultConnections + static_cast<uint32_t>(m_SpecialConfigs.size()) + 1;
    m_ChannelTotal = (m_MaxDefaultConnections + 1u) * m_DefaultConfig.m_ChannelCount;
    m_MaxTimeout = m_DefaultConfig.m_MaxTimeout;
    m_MaxPacketSize = m_DefaultConfig.m_Profile.PacketSize;
    m_MinUpdateTimeout = m_DefaultConfig.m_Profile.MinUpdateTimeout;
    for (const ConnectionConfig& special : m_SpecialConfigs)
    {
        m_ChannelTotal += special.m_ChannelCount;
        m_MaxTimeout = std::max(m_MaxTimeout, special.m_MaxTimeout);
        m_MaxPacketSize = std::max(m_MaxPacketSize, special.m_Profile.PacketSize);
        m_MinUpdateTimeout = std::min(m_MinUpdateTimeout, special.m_Profile.MinUpdateTimeout);
    }
}

const ConnectionConfig& HostTopology::GetConfig(uint32_t slot) const
{
    if (slot >= 1 && slot <= m_SpecialConfigs.size())
        return m_SpecialConfigs[slot - 1];
    return m_DefaultConfig;
}
} // namespace Zarnet

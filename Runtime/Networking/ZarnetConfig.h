#pragma once
// The transport's configuration records: the native mirrors of the script-facing connection,
// host and global configurations, and the working records derived from them (a connection's
// configuration CRC and largest timeout, a host's thresholds that size its timer wheel, receive
// buffers and slot table).
#include <cstdint>
#include <vector>

namespace Zarnet
{
// How a connection acknowledges reliable messages; follows from its channels and IsAcksLong.
enum AckKind : uint32_t
{
    kAcksNone = 0,
    kAcksShort = 1, // 32-bit masks
    kAcksLong = 2,  // 64-bit masks
};

// The largest packet and message header; a packet must hold at least that much.
constexpr uint16_t kMaxHeaderSize = 28;
constexpr uint32_t kMaxChannels = 255;
} // namespace Zarnet

struct ZarnetConnectionProfile
{
    uint16_t PacketSize = 1500;
    uint16_t FragmentSize = 500;
    uint32_t ResendTimeout = 1200;
    uint32_t DisconnectTimeout = 2000;
    uint32_t ConnectTimeout = 2000;
    uint32_t MinUpdateTimeout = 10;
    uint32_t PingTimeout = 500;
    uint32_t ReducedPingTimeout = 100;
    uint32_t RelayConnectTimeout = 5000;
    uint32_t RelayPingTimeout = 5000;
    uint32_t AllCostTimeout = 20;
    Zarnet::AckKind AckType = Zarnet::kAcksNone;
    uint8_t IsAcksLong = 0;
    uint8_t UsePlatformSpecificProtocols = 0;
    uint8_t NetworkDropThreshold = 5;
    uint8_t OverflowDropThreshold = 5;
    uint8_t MaxConnectionAttempt = 10;
    uint32_t AckDelay = 33;
    uint16_t MaxCombinedReliableMessageSize = 100;
    uint16_t MaxCombinedReliableMessageCount = 10;
    uint16_t MaxSentMessageQueueSize = 1024;

    // False (logged) when size cannot hold the largest header.
    bool SetPacketSize(uint16_t size);
};

struct ZarnetConnectionConfig : ZarnetConnectionProfile
{
    std::vector<uint8_t> Channels; // QoS values, channel 0 first

    // The new channel's id; 0 (logged) when 255 channels exist already.
    uint8_t AddChannel(uint8_t qos);
    void SetAcks(bool isLong);
    // The channel's QoS value; 0 (logged) for an id out of range.
    uint8_t GetChannel(uint8_t id) const;
    uint32_t GetChannelSize() const { return static_cast<uint32_t>(Channels.size()); }
};

struct ZarnetHostTopology
{
    uint16_t MaxDefaultConnections = 0;
    uint16_t ReceivedMessagePoolSize = 1024;
    uint16_t SentMessagePoolSize = 1024;
    float MessagePoolSizeGrowthFactor = 0.75f;
    ZarnetConnectionConfig DefaultConfig;
    std::vector<ZarnetConnectionConfig> SpecialConfigs;

    // The new count of special configurations (the id of the one added).
    uint16_t AddSpecialConnectionConfig(const ZarnetConnectionConfig& config);
};

struct ZarnetGlobalProfile
{
    uint32_t ThreadAwakeTimeout = 10;
    uint8_t ReactorModel = 0;
    uint16_t ReactorMaximumReceivedMessages = 1024;
    uint16_t ReactorMaximumSentMessages = 1024;
    uint16_t MaxPacketSize = 2000;
};

struct ZarnetConnectionSimulatorConfig
{
    int MinOutgoingDelay = 0;
    int AvgOutgoingDelay = 0;
    int MinIncomingDelay = 0;
    int AvgIncomingDelay = 0;
    float PacketLossPercentage = 0.0f;
};

namespace Zarnet
{
// A connection's working configuration.
struct ConnectionConfig
{
    ZarnetConnectionProfile m_Profile;
    uint8_t m_Channels[kMaxChannels] = {};
    uint8_t m_ChannelCount = 0;
    uint32_t m_CRC = 0;
    uint32_t m_MaxTimeout = 0;

    ConnectionConfig() = default;
    explicit ConnectionConfig(const ZarnetConnectionConfig& config);

    // What a peer must send in its connect request for the two configurations to agree.
    void InitCRC32();
    void CalculateMaxTimeout();
};

// A host's working topology and the thresholds that size it.
struct HostTopology
{
    uint16_t m_MaxDefaultConnections = 0;
    uint16_t m_ReceivedMessagePoolSize = 1024;
    uint16_t m_SentMessagePoolSize = 1024;
    float m_MessagePoolSizeGrowthFactor = 0.75f;
    ConnectionConfig m_DefaultConfig;
    std::vector<ConnectionConfig> m_SpecialConfigs;

    uint32_t m_SlotCount = 0; // slot 0 is never a connection
    uint32_t m_ChannelTotal = 0;
    uint32_t m_MaxTimeout = 0;
    uint16_t m_MaxPacketSize = 0;
    uint32_t m_MinUpdateTimeout = 0;

    explicit HostTopology(const ZarnetHostTopology& topology);
    void CalculateThresholdValues();
    // Slots 1 to the special count use the special configurations, the others the default.
    const ConnectionConfig& GetConfig(uint32_t slot) const;
};

struct GlobalConfig
{
    ZarnetGlobalProfile m_Profile;
};
} // namespace Zarnet

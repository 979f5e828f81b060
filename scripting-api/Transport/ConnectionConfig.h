#pragma once
// What scripts say about the transport: channel kinds, connection configurations, host
// topologies, the global configuration and the (refused) connection simulator's settings.
// Misuse raises the script exceptions; the native records are made by the internal twins.
#include "Runtime/Networking/QosType.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ZarnetConnectionSimulatorConfig;

namespace OrvaneEngine::Networking
{
using QosType = Zarnet::QosType;

enum class ReactorModel : uint8_t
{
    SelectReactor = 0,
    FixRateReactor = 1,
};

class ChannelQOS
{
public:
    ChannelQOS() = default;
    explicit ChannelQOS(QosType value) : m_Type(value) {}
    // Null raises the argument-null exception.
    explicit ChannelQOS(const ChannelQOS* other);

    QosType get_QOS() const { return m_Type; }

private:
    QosType m_Type = Zarnet::kQosUnreliable;
};

class ConnectionConfig
{
public:
    ConnectionConfig() = default;
    // Null raises the argument-null exception.
    explicit ConnectionConfig(const ConnectionConfig* other);

    uint16_t PacketSize = 1500;
    uint16_t FragmentSize = 500;
    uint32_t ResendTimeout = 1200;
    uint32_t DisconnectTimeout = 2000;
    uint32_t ConnectTimeout = 2000;
    uint32_t PingTimeout = 500;
    uint32_t ReducedPingTimeout = 100;
    uint32_t AllCostTimeout = 20;
    uint8_t NetworkDropThreshold = 5;
    uint8_t OverflowDropThreshold = 5;
    uint8_t MaxConnectionAttempt = 10;
    uint32_t AckDelay = 33;
    uint16_t MaxCombinedReliableMessageSize = 100;
    uint16_t MaxCombinedReliableMessageCount = 10;
    uint16_t MaxSentMessageQueueSize = 128;
    bool IsAcksLong = false;

    uint32_t get_MinUpdateTimeout() const { return m_MinUpdateTimeout; }
    // 0 raises the argument-out-of-range exception.
    void set_MinUpdateTimeout(uint32_t value);
    bool get_UsePlatformSpecificProtocols() const { return m_UsePlatformSpecificProtocols; }
    // True only on the platform that has such protocols; raises elsewhere.
    void set_UsePlatformSpecificProtocols(bool value);

    int get_ChannelCount() const { return static_cast<int>(m_Channels.size()); }
    const std::vector<ChannelQOS>& get_Channels() const { return m_Channels; }
    // The new channel's id; a full list or an undefined kind raises.
    uint8_t AddChannel(QosType value);
    void ClearChannels() { m_Channels.clear(); }
    QosType GetChannel(uint8_t id) const;

    // Raises for a configuration no transport could run.
    static void Validate(const ConnectionConfig* config);

private:
    uint32_t m_MinUpdateTimeout = 10;
    bool m_UsePlatformSpecificProtocols = false;
    std::vector<ChannelQOS> m_Channels;
};

class HostTopology
{
public:
    HostTopology();
    // Null raises; so does a maximum below 1 or of 65536 or more.
    HostTopology(const ConnectionConfig* defaultConfig, int maxDefaultConnections);

    const ConnectionConfig& get_DefaultConfig() const { return m_DefaultConfig; }
    int get_MaxDefaultConnections() const { return m_MaxDefaultConnections; }
    int get_SpecialConnectionConfigsCount() const { return static_cast<int>(m_SpecialConfigs.size()); }
    const std::vector<ConnectionConfig>& get_SpecialConnectionConfigs() const { return m_SpecialConfigs; }
    // Ids run from 1 to the special count.
    const ConnectionConfig& GetSpecialConnectionConfig(int id) const;
    int AddSpecialConnectionConfig(const ConnectionConfig* config);

    uint16_t get_ReceivedMessagePoolSize() const { return m_ReceivedMessagePoolSize; }
    void set_ReceivedMessagePoolSize(uint16_t value) { m_ReceivedMessagePoolSize = value; }
    uint16_t get_SentMessagePoolSize() const { return m_SentMessagePoolSize; }
    void set_SentMessagePoolSize(uint16_t value) { m_SentMessagePoolSize = value; }
    float get_MessagePoolSizeGrowthFactor() const { return m_MessagePoolSizeGrowthFactor; }
    // Values not above 0.5 or above 1 raise.
    void set_MessagePoolSizeGrowthFactor(float value);

private:
    ConnectionConfig m_DefaultConfig;
    int m_MaxDefaultConnections = 0;
    std::vector<ConnectionConfig> m_SpecialConfigs;
    uint16_t m_ReceivedMessagePoolSize = 128;
    uint16_t m_SentMessagePoolSize = 128;
    float m_MessagePoolSizeGrowthFactor = 0.75f;
};

class GlobalConfig
{
public:
    uint32_t get_ThreadAwakeTimeout() const { return m_ThreadAwakeTimeout; }
    // 0 raises the argument-out-of-range exception.
    void set_ThreadAwakeTimeout(uint32_t value);

    ReactorModel ReactorModelValue = ReactorModel::SelectReactor;
    uint16_t ReactorMaximumReceivedMessages = 1024;
    uint16_t ReactorMaximumSentMessages = 1024;
    uint16_t MaxPacketSize = 2000;

private:
    uint32_t m_ThreadAwakeTimeout = 1;
};

// Settings of a packet simulator the transport refuses outside development builds; the record
// exists so scripts can make and dispose it.
class ConnectionSimulatorConfig
{
public:
    ConnectionSimulatorConfig(int outMinDelay, int outAvgDelay, int inMinDelay, int inAvgDelay,
                              float packetLossPercentage);
    ~ConnectionSimulatorConfig();
    void Dispose();
    const ZarnetConnectionSimulatorConfig* GetNative() const { return m_Native.get(); }

private:
    std::unique_ptr<ZarnetConnectionSimulatorConfig> m_Native;
};
} // namespace OrvaneEngine::Networking

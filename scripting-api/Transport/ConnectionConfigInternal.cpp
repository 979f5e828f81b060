#include "scripting-api/Transport/ConnectionConfigInternal.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "scripting-api/Transport/ConnectionConfig.h"

namespace OrvaneEngine::Networking
{
ConnectionConfigInternal::ConnectionConfigInternal(const ConnectionConfig* config)
{
    if (config == nullptr)
        throw System::ArgumentNullException("connection configuration is null");
    m_Native = std::make_unique<ZarnetConnectionConfig>();
    ZarnetConnectionConfig& n = *m_Native;
    if (!n.SetPacketSize(config->PacketSize))
        throw System::ArgumentOutOfRangeException("PacketSize is too small");
    n.FragmentSize = config->FragmentSize;
    n.ResendTimeout = config->ResendTimeout;
    n.DisconnectTimeout = config->DisconnectTimeout;
    n.ConnectTimeout = config->ConnectTimeout;
    n.MinUpdateTimeout = config->get_MinUpdateTimeout();
    n.PingTimeout = config->PingTimeout;
    n.ReducedPingTimeout = config->ReducedPingTimeout;
    n.AllCostTimeout = config->AllCostTimeout;
    n.NetworkDropThreshold = config->NetworkDropThreshold;
    n.OverflowDropThreshold = config->OverflowDropThreshold;
    n.MaxConnectionAttempt = config->MaxConnectionAttempt;
    n.AckDelay = config->AckDelay;
    n.MaxCombinedReliableMessageSize = config->MaxCombinedReliableMessageSize;
    n.MaxCombinedReliableMessageCount = config->MaxCombinedReliableMessageCount;
    n.MaxSentMessageQueueSize = config->MaxSentMessageQueueSize;
    n.SetAcks(config->IsAcksLong);
    n.UsePlatformSpecificProtocols = config->get_UsePlatformSpecificProtocols() ? 1 : 0;
    for (const ChannelQOS& channel : config->get_Channels())
        n.AddChannel(channel.get_QOS());
}

ConnectionConfigInternal::~ConnectionConfigInternal() = default;

void ConnectionConfigInternal::Dispose()
{
    m_Native.reset();
}

HostTopologyInternal::HostTopologyInternal(const HostTopology* topology)
{
    if (topology == nullptr)
        throw System::ArgumentNullException("topology is null");
    ConnectionConfigInternal defaultConfig(&topology->get_DefaultConfig());
    m_Native = std::make_unique<ZarnetHostTopology>();
    m_Native->DefaultConfig = *defaultConfig.GetNative();
    m_Native->MaxDefaultConnections = static_cast<uint16_t>(topology->get_MaxDefaultConnections());
    for (const ConnectionConfig& special : topology->get_SpecialConnectionConfigs())
    {
        ConnectionConfigInternal specialConfig(&special);
        m_Native->AddSpecialConnectionConfig(*specialConfig.GetNative());
    }
    m_Native->ReceivedMessagePoolSize = topology->get_ReceivedMessagePoolSize();
    m_Native->SentMessagePoolSize = topology->get_SentMessagePoolSize();
    m_Native->MessagePoolSizeGrowthFactor = topology->get_MessagePoolSizeGrowthFactor();
}

HostTopologyInternal::~HostTopologyInternal() = default;

void HostTopologyInternal::Dispose()
{
    m_Native.reset();
}

GlobalConfigInternal::GlobalConfigInternal(const GlobalConfig* config)
{
    if (config == nullptr)
        throw System::ArgumentNullException("global configuration is null");
    m_Native = std::make_unique<ZarnetGlobalProfile>();
    m_Native->ThreadAwakeTimeout = config->get_ThreadAwakeTimeout();
    m_Native->ReactorModel = static_cast<uint8_t>(config->ReactorModelValue);
    m_Native->ReactorMaximumReceivedMessages = config->ReactorMaximumReceivedMessages;
    m_Native->ReactorMaximumSentMessages = config->ReactorMaximumSentMessages;
    m_Native->MaxPacketSize = config->MaxPacketSize;
}

GlobalConfigInternal::~GlobalConfigInternal() = default;

void GlobalConfigInternal::Dispose()
{
    m_Native.reset();
}
} // namespace OrvaneEngine::Networking

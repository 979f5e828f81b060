#include "scripting-api/Transport/ConnectionConfig.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Application.h"

namespace OrvaneEngine::Networking
{
namespace
{
// The one platform with protocols of its own for end points; not this one.
constexpr int kPlatformWithSpecificProtocols = 25;
} // namespace

ChannelQOS::ChannelQOS(const ChannelQOS* other)
{
    if (other == nullptr)
        throw System::ArgumentNullException("channel QoS is null");
    m_Type = other->m_Type;
}

ConnectionConfig::ConnectionConfig(const ConnectionConfig* other)
{
    if (other == nullptr)
        throw System::ArgumentNullException("connection configuration is null");
    *this = *other;
}

void ConnectionConfig::set_MinUpdateTimeout(uint32_t value)
{
    if (value == 0)
        throw System::ArgumentOutOfRangeException("MinUpdateTimeout should be > 0");
    m_MinUpdateTimeout = value;
}

void ConnectionConfig::set_UsePlatformSpecificProtocols(bool value)
{
    if (value && Application::get_platform() != kPlatformWithSpecificProtocols)
        throw System::ArgumentOutOfRangeException("Platform specific protocols are not supported on this platform");
    m_UsePlatformSpecificProtocols = value;
}

uint8_t ConnectionConfig::AddChannel(QosType value)
{
    if (m_Channels.size() > Zarnet::kMaxChannels)
        throw System::ArgumentOutOfRangeException("Channels number should be less than 256");
    if (value >= Zarnet::kQosTypeCount)
        throw System::ArgumentOutOfRangeException(Format("requested qos type %d doesn't exist", value));
    m_Channels.emplace_back(value);
    return static_cast<uint8_t>(m_Channels.size() - 1);
}

QosType ConnectionConfig::GetChannel(uint8_t id) const
{
    if (id >= m_Channels.size())
        throw System::ArgumentOutOfRangeException("requested index greater than maximum channels count");
    return m_Channels[id].get_QOS();
}

void ConnectionConfig::Validate(const ConnectionConfig* config)
{
    if (config == nullptr)
        throw System::ArgumentNullException("connection configuration is null");
    if (config->PacketSize < 128)
        throw System::ArgumentOutOfRangeException("PacketSize should be > 128");
    if (config->FragmentSize >= config->PacketSize - 128)
        throw System::ArgumentOutOfRangeException("FragmentSize should be < PacketSize - 128");
    if (config->m_Channels.size() > Zarnet::kMaxChannels)
        throw System::ArgumentOutOfRangeException("Channels number should be less than 256");
}

HostTopology::HostTopology() = default;

HostTopology::HostTopology(const ConnectionConfig* defaultConfig, int maxDefaultConnections)
{
    if (defaultConfig == nullptr)
        throw System::ArgumentNullException("default configuration is null");
    if (maxDefaultConnections < 1)
        throw System::ArgumentOutOfRangeException("maxDefaultConnections should be > 0");
    if (maxDefaultConnections >= 65536)
        throw System::ArgumentOutOfRangeException("maxDefaultConnections should be < 65536");
    ConnectionConfig::Validate(defaultConfig);
    m_DefaultConfig = *defaultConfig;
    m_MaxDefaultConnections = maxDefaultConnections;
}

const ConnectionConfig& HostTopology::GetSpecialConnectionConfig(int id) const
{
    if (id < 1 || id > static_cast<int>(m_SpecialConfigs.size()))
        throw System::ArgumentOutOfRangeException("special configuration index is out of range");
    return m_SpecialConfigs[static_cast<size_t>(id - 1)];
}

int HostTopology::AddSpecialConnectionConfig(const ConnectionConfig* config)
{
    m_SpecialConfigs.emplace_back(config);
    return static_cast<int>(m_SpecialConfigs.size());
}

void HostTopology::set_MessagePoolSizeGrowthFactor(float value)
{
    if (!(value > 0.5f) || value > 1.0f)
        throw System::ArgumentOutOfRangeException("pool growth factor should be varied between 0.5 and 1.0");
    m_MessagePoolSizeGrowthFactor = value;
}

void GlobalConfig::set_ThreadAwakeTimeout(uint32_t value)
{
    if (value == 0)
        throw System::ArgumentOutOfRangeException("Minimal thread awake timeout should be > 0");
    m_ThreadAwakeTimeout = value;
}

ConnectionSimulatorConfig::ConnectionSimulatorConfig(int outMinDelay, int outAvgDelay, int inMinDelay, int inAvgDelay,
                                                     float packetLossPercentage)
    : m_Native(
          new ZarnetConnectionSimulatorConfig{outMinDelay, outAvgDelay, inMinDelay, inAvgDelay, packetLossPercentage})
{
}

ConnectionSimulatorConfig::~ConnectionSimulatorConfig() = default;

void ConnectionSimulatorConfig::Dispose()
{
    m_Native.reset();
}
} // namespace OrvaneEngine::Networking

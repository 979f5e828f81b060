#pragma once
// The internal twins of the configuration classes: each mirrors its script object into the
// native record the transport runs on, owns that record and frees it when disposed.
#include <memory>

struct ZarnetConnectionConfig;
struct ZarnetHostTopology;
struct ZarnetGlobalProfile;

namespace OrvaneEngine::Networking
{
class ConnectionConfig;
class HostTopology;
class GlobalConfig;

class ConnectionConfigInternal
{
public:
    // Null raises the argument-null exception; a packet size below the largest header raises
    // the argument-out-of-range exception.
    explicit ConnectionConfigInternal(const ConnectionConfig* config);
    ~ConnectionConfigInternal();
    void Dispose();
    const ZarnetConnectionConfig* GetNative() const { return m_Native.get(); }

private:
    std::unique_ptr<ZarnetConnectionConfig> m_Native;
};

class HostTopologyInternal
{
public:
    explicit HostTopologyInternal(const HostTopology* topology);
    ~HostTopologyInternal();
    void Dispose();
    const ZarnetHostTopology* GetNative() const { return m_Native.get(); }

private:
    std::unique_ptr<ZarnetHostTopology> m_Native;
};

class GlobalConfigInternal
{
public:
    explicit GlobalConfigInternal(const GlobalConfig* config);
    ~GlobalConfigInternal();
    void Dispose();
    const ZarnetGlobalProfile* GetNative() const { return m_Native.get(); }

private:
    std::unique_ptr<ZarnetGlobalProfile> m_Native;
};
} // namespace OrvaneEngine::Networking

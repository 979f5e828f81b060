#pragma once
// NetworkTransport: the scripts' static entry to the low-level transport. Each call goes to the
// process's transport manager; without one (no Init yet) a call raises the null-reference
// exception. Hosts, connections and channels are the manager's; errors come back in the out
// byte with the transport's codes (0 ok, 1 wrong host, 2 wrong connection, 4 no resources,
// 6 time-out, ...), events as kinds 0 data, 1 connect, 2 disconnect, 3 nothing, 4 broadcast.
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

#include <cstdint>
#include <string>

namespace OrvaneEngine::Networking
{
class GlobalConfig;
class HostTopology;
class ConnectionSimulatorConfig;

class NetworkTransport
{
public:
    static void Init();
    static void Init(const GlobalConfig& config);
    static void Shutdown();
    static bool get_IsStarted();

    // The host id, or -1. A null topology raises the argument-null exception.
    static int AddHost(const HostTopology* topology, int port = 0, const char* ip = nullptr);
    static int AddHostWithSimulator(const HostTopology* topology, int minTimeout, int maxTimeout, int port = 0,
                                    const char* ip = nullptr);
    // This system has no web-socket hosts: always -1, logged.
    static int AddWebsocketHost(const HostTopology* topology, int port, const char* ip = nullptr);
    static bool RemoveHost(int hostId);

    static int Connect(int hostId, const std::string& address, int port, int exceptionConnectionId, uint8_t& error);
    // The packet simulator is refused outside development builds: 0, logged.
    static int ConnectWithSimulator(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                    uint8_t& error, const ConnectionSimulatorConfig* conf);
    static bool Disconnect(int hostId, int connectionId, uint8_t& error);
    // A null buffer raises the argument-null exception.
    static bool Send(int hostId, int connectionId, int channelId, const uint8_t* buffer, int size, uint8_t& error);
    static int ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                               int& receivedSize, uint8_t& error);
    static int ReceiveRelayEventFromHost(int hostId, uint8_t& error);

    static void GetConnectionInfo(int hostId, int connectionId, std::string& address, int& port,
                                  Types::NetworkID& network, Types::NodeID& dstNode, uint8_t& error);
    static int GetCurrentRtt(int hostId, int connectionId, uint8_t& error);

    static void ConnectAsNetworkHost(int hostId, const std::string& address, int port, Types::NetworkID network,
                                     Types::SourceID source, Types::NodeID node, uint8_t& error);
    // Relayed connections to a peer are not built yet: 0 with error 8, logged.
    static int ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                    int relaySlotId, Types::NetworkID network, Types::SourceID source,
                                    Types::NodeID node, uint8_t& error);
};
} // namespace OrvaneEngine::Networking

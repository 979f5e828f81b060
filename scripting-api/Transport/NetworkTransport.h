#pragma once
// NetworkTransport: the scripts' static entry to the low-level transport. Each call goes to the
// process's transport manager; without one (no Init yet) a call raises the null-reference
// exception. Hosts, connections and channels are the manager's; errors come back in the out
// byte with the transport's codes (0 ok, 1 wrong host, 2 wrong connection, 4 no resources,
// 6 time-out, ...), events as kinds 0 data, 1 connect, 2 disconnect, 3 nothing, 4 broadcast.
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

#include <cstdint>
#include <string>

namespace Orvane
{
class GameObject;
}

namespace OrvaneEngine::Networking
{
class GlobalConfig;
class HostTopology;
class ConnectionSimulatorConfig;
class EndPoint;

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
    // An event from any host: its kind, with the host that had it.
    static int Receive(int& hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                       int& receivedSize, uint8_t& error);
    static int ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                               int& receivedSize, uint8_t& error);
    static int ReceiveRelayEventFromHost(int hostId, uint8_t& error);

    static void GetConnectionInfo(int hostId, int connectionId, std::string& address, int& port,
                                  Types::NetworkID& network, Types::NodeID& dstNode, uint8_t& error);
    static int GetCurrentRtt(int hostId, int connectionId, uint8_t& error);

    static void ConnectAsNetworkHost(int hostId, const std::string& address, int port, Types::NetworkID network,
                                     Types::SourceID source, Types::NodeID node, uint8_t& error);
    // A connection to a peer through the relay at the address; the short form sends unlimited.
    // A rate is in bytes per second, and the bucket holds rate × max(factor, 1) bytes.
    static int ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                    int relaySlotId, Types::NetworkID network, Types::SourceID source,
                                    Types::NodeID node, uint8_t& error);
    static int ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                    int relaySlotId, Types::NetworkID network, Types::SourceID source,
                                    Types::NodeID node, int bytesPerSec, float bucketSizeFactor, uint8_t& error);
    static void DisconnectNetworkHost(int hostId, uint8_t& error);

    // The raw IPv4 platform end point (a 16-byte socket address of length 16 and family 2) is
    // connected as a socket address; the platform session kind, which would carry a pointer in
    // script bytes, raises the argument exception "platform end points are not supported", and
    // any other kind raises too.
    static int ConnectEndPoint(int hostId, const EndPoint& endPoint, int exceptionConnectionId, uint8_t& error);
    // The raw IPv4 platform kind with byte 8 or 9 of its address set.
    static bool DoesEndPointUsePlatformProtocols(const EndPoint& endPoint);

    // One message to several default connections: prepared once, queued to each connection,
    // then finished; Send and Receive on the host are refused in between (error 8).
    static bool StartSendMulticast(int hostId, int channelId, const uint8_t* buffer, int size, uint8_t& error);
    static bool SendMulticast(int hostId, int connectionId, uint8_t& error);
    static bool FinishSendMulticast(int hostId, uint8_t& error);

    static int GetNetworkLostPacketNum(int hostId, int connectionId, uint8_t& error);
    // Packets per second of PingTimeout, from the last ping interval.
    static int GetPacketSentRate(int hostId, int connectionId, uint8_t& error);
    static int GetPacketReceivedRate(int hostId, int connectionId, uint8_t& error);
    static int GetRemotePacketReceivedRate(int hostId, int connectionId, uint8_t& error);
    // How long ago the peer's transport clock read remoteTime, in ms of ours.
    static int GetRemoteDelayTimeMS(int hostId, int connectionId, int remoteTime, uint8_t& error);
    static int GetNetIOTimeuS();
    // The transport clock in ms, as a peer's GetRemoteDelayTimeMS takes it.
    static int GetNetworkTimestamp();
    static int GetCurrentIncomingMessageAmount();
    static int GetCurrentOutgoingMessageAmount();
    static void SetPacketStat(int direction, int packetStatId, int numMsgs, int numBytes);

    // The global MaxPacketSize; CheckTopology raises the argument-out-of-range exception when a
    // configuration's PacketSize is above it. Hosts do not check it themselves.
    static int GetMaxPacketSize();
    static void CheckTopology(const HostTopology* topology);

    static bool StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion,
                                        const uint8_t* buffer, int size, int timeout, uint8_t& error);
    static void StopBroadcastDiscovery();
    static bool IsBroadcastDiscoveryRunning();
    static void SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t& error);
    static void GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error);
    static void GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int& receivedSize,
                                              uint8_t& error);

    // Scene ids: a process-wide counter from 1; AddSceneId raises it past a used id. Objects
    // have no asset id on this system: always empty.
    static std::string GetAssetId(const Orvane::GameObject* gameObject);
    static void AddSceneId(int id);
    static int GetNextSceneId();
    static void ResetSceneIdsForTests();
};
} // namespace OrvaneEngine::Networking

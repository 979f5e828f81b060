#pragma once
// TransportCalls: the one seam through which the high-level library calls the low-level
// transport. The default forwards each call to NetworkTransport; tests put the recording fake in
// its place. Everything runs on the main thread.
//
// What the library relies on, whichever transport answers: connection ids from 1, error codes
// 0 (ok), 4 (cannot take the packet now), 6 (time-out), event kinds 0 data, 1 connect,
// 2 disconnect, 3 nothing, 4 broadcast, and the peer's address as a dotted IPv4 text.
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

#include <cstdint>
#include <string>

namespace OrvaneEngine::Networking
{
class HostTopology;
class ConnectionSimulatorConfig;
class EndPoint;

class TransportCalls
{
public:
    virtual ~TransportCalls() = default;

    virtual void Init();
    virtual bool IsStarted();
    virtual void Shutdown();
    virtual int AddHost(const HostTopology& topology, int port, const char* ip);
    virtual int AddHostWithSimulator(const HostTopology& topology, int minTimeout, int maxTimeout, int port);
    virtual int AddWebsocketHost(const HostTopology& topology, int port, const char* ip);
    virtual bool RemoveHost(int hostId);

    virtual int Connect(int hostId, const std::string& address, int port, int exceptionConnectionId, uint8_t& error);
    virtual int ConnectWithSimulator(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                     uint8_t& error, const ConnectionSimulatorConfig& config);
    // A platform end point of the raw IPv4 kind connects; the other kind raises the argument
    // exception, as does any class the transport does not know.
    virtual int ConnectEndPoint(int hostId, const EndPoint& endPoint, int exceptionConnectionId, uint8_t& error);
    virtual bool DoesEndPointUsePlatformProtocols(const EndPoint& endPoint);
    virtual int ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                     int relaySlotId, Types::NetworkID network, Types::SourceID source,
                                     Types::NodeID node, uint8_t& error);
    virtual void ConnectAsNetworkHost(int hostId, const std::string& address, int port, Types::NetworkID network,
                                      Types::SourceID source, Types::NodeID node, uint8_t& error);
    virtual int ReceiveRelayEventFromHost(int hostId, uint8_t& error);
    virtual bool Disconnect(int hostId, int connectionId, uint8_t& error);
    // The size is a full 32-bit count.
    virtual bool Send(int hostId, int connectionId, int channelId, const uint8_t* bytes, int size, uint8_t& error);
    virtual int ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                                int& receivedSize, uint8_t& error);
    virtual void GetConnectionInfo(int hostId, int connectionId, std::string& address, int& port, uint8_t& error);
    virtual int GetCurrentRtt(int hostId, int connectionId, uint8_t& error);

    // Local-network announcements: one broadcasting host per process; a listening host takes only
    // broadcasts of its credentials, each reported as event kind 4 and read back by the two getters.
    virtual bool StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion,
                                         const uint8_t* buffer, int size, int timeout, uint8_t& error);
    virtual void StopBroadcastDiscovery();
    virtual void SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t& error);
    virtual void GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error);
    // A broadcast longer than the buffer copies nothing: the size received is its length, error 7.
    virtual void GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int& receivedSize,
                                               uint8_t& error);
};

// The calls in use: the default forwarding ones unless a test has put others in place.
TransportCalls& GetTransportCalls();
// Not owned; null restores the default.
void SetTransportCalls(TransportCalls* calls);
} // namespace OrvaneEngine::Networking

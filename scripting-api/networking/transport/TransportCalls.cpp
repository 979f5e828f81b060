/*
 * Passes the library's transport calls on to the static functions of NetworkTransport, and holds
 * the pointer that decides which object receives them. Callers fetch the current object through
 * GetTransportCalls and call its virtual methods; with no replacement set, those are the
 * forwarding bodies below. These bodies keep no state and do not interpret results: return values
 * and error codes come back as the transport gave them. The selection is a plain global without a
 * lock, so it must be changed on the thread that uses it.
 */
#include "scripting-api/networking/transport/TransportCalls.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/NetworkTransport.h"
#include "scripting-api/networking/transport/EndPoint.h"

namespace OrvaneEngine::Networking
{
namespace
{
// Has no data members, so one shared object serves every caller.
TransportCalls s_Default;
// Null selects the default. A replacement must stay alive until another call to SetTransportCalls
// takes it out, because only its address is kept.
TransportCalls* s_Calls = nullptr;
} // namespace

// The choice is made on each call. A reference kept from before a switch still leads to the
// earlier object, so fetch it anew instead of storing it.
TransportCalls& GetTransportCalls()
{
    return s_Calls != nullptr ? *s_Calls : s_Default;
}

// The previous pointer is not returned, so a nested replacement cannot restore the outer one
// through this function; passing null goes straight back to the default.
void SetTransportCalls(TransportCalls* calls)
{
    s_Calls = calls;
}

void TransportCalls::Init()
{
    NetworkTransport::Init();
}

bool TransportCalls::IsStarted()
{
    return NetworkTransport::get_IsStarted();
}

void TransportCalls::Shutdown()
{
    NetworkTransport::Shutdown();
}

// Takes the topology by reference and hands on its address, so the pointer the transport receives
// here is not null. The other two host-adding calls do the same.
int TransportCalls::AddHost(const HostTopology& topology, int port, const char* ip)
{
    return NetworkTransport::AddHost(&topology, port, ip);
}

// Unlike the other two ways to add a host, this one has no ip parameter.
int TransportCalls::AddHostWithSimulator(const HostTopology& topology, int minTimeout, int maxTimeout, int port)
{
    return NetworkTransport::AddHostWithSimulator(&topology, minTimeout, maxTimeout, port);
}

int TransportCalls::AddWebsocketHost(const HostTopology& topology, int port, const char* ip)
{
    return NetworkTransport::AddWebsocketHost(&topology, port, ip);
}

bool TransportCalls::RemoveHost(int hostId)
{
    return NetworkTransport::RemoveHost(hostId);
}

int TransportCalls::Connect(int hostId, const std::string& address, int port, int exceptionConnectionId, uint8_t& error)
{
    return NetworkTransport::Connect(hostId, address, port, exceptionConnectionId, error);
}

// The simulator settings come last and are passed by address, after the error that the transport
// fills in.
int TransportCalls::ConnectWithSimulator(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                         uint8_t& error, const ConnectionSimulatorConfig& config)
{
    return NetworkTransport::ConnectWithSimulator(hostId, address, port, exceptionConnectionId, error, &config);
}

// Nothing is caught here, so an exception raised for an unsuitable end point travels on to the
// caller.
int TransportCalls::ConnectEndPoint(int hostId, const EndPoint& endPoint, int exceptionConnectionId, uint8_t& error)
{
    return NetworkTransport::ConnectEndPoint(hostId, endPoint, exceptionConnectionId, error);
}

bool TransportCalls::DoesEndPointUsePlatformProtocols(const EndPoint& endPoint)
{
    return NetworkTransport::DoesEndPointUsePlatformProtocols(endPoint);
}

int TransportCalls::ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                         int relaySlotId, Types::NetworkID network, Types::SourceID source,
                                         Types::NodeID node, uint8_t& error)
{
    return NetworkTransport::ConnectToNetworkPeer(hostId, address, port, exceptionConnectionId, relaySlotId, network,
                                                  source, node, error);
}

void TransportCalls::ConnectAsNetworkHost(int hostId, const std::string& address, int port, Types::NetworkID network,
                                          Types::SourceID source, Types::NodeID node, uint8_t& error)
{
    NetworkTransport::ConnectAsNetworkHost(hostId, address, port, network, source, node, error);
}

int TransportCalls::ReceiveRelayEventFromHost(int hostId, uint8_t& error)
{
    return NetworkTransport::ReceiveRelayEventFromHost(hostId, error);
}

bool TransportCalls::Disconnect(int hostId, int connectionId, uint8_t& error)
{
    return NetworkTransport::Disconnect(hostId, connectionId, error);
}

// The bytes are handed on by pointer, without a copy or a size check at this level.
bool TransportCalls::Send(int hostId, int connectionId, int channelId, const uint8_t* bytes, int size, uint8_t& error)
{
    return NetworkTransport::Send(hostId, connectionId, channelId, bytes, size, error);
}

// The return value is the event kind; which connection, channel and size it concerns come back
// through the references, so a caller looks at the kind and the error before using them.
int TransportCalls::ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                                    int& receivedSize, uint8_t& error)
{
    return NetworkTransport::ReceiveFromHost(hostId, connectionId, channelId, buffer, bufferSize, receivedSize, error);
}

// The transport also reports a network and a node id. They are received into locals and dropped,
// so callers of this interface get only the address, port and error.
void TransportCalls::GetConnectionInfo(int hostId, int connectionId, std::string& address, int& port, uint8_t& error)
{
    Types::NetworkID network;
    Types::NodeID node;
    NetworkTransport::GetConnectionInfo(hostId, connectionId, address, port, network, node, error);
}

int TransportCalls::GetCurrentRtt(int hostId, int connectionId, uint8_t& error)
{
    return NetworkTransport::GetCurrentRtt(hostId, connectionId, error);
}

bool TransportCalls::StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion,
                                             const uint8_t* buffer, int size, int timeout, uint8_t& error)
{
    return NetworkTransport::StartBroadcastDiscovery(hostId, broadcastPort, key, version, subversion, buffer, size,
                                                     timeout, error);
}

// Takes no host id and reports no error, unlike the call that starts the broadcast.
void TransportCalls::StopBroadcastDiscovery()
{
    NetworkTransport::StopBroadcastDiscovery();
}

void TransportCalls::SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t& error)
{
    NetworkTransport::SetBroadcastCredentials(hostId, key, version, subversion, error);
}

void TransportCalls::GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error)
{
    NetworkTransport::GetBroadcastConnectionInfo(hostId, address, port, error);
}

// The buffer belongs to the caller, and bufferSize must be its true capacity, since it is the only
// limit passed on.
void TransportCalls::GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int& receivedSize,
                                                   uint8_t& error)
{
    NetworkTransport::GetBroadcastConnectionMessage(hostId, buffer, bufferSize, receivedSize, error);
}
} // namespace OrvaneEngine::Networking

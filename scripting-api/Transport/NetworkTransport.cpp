/*
 * Gives scripts a static interface to the network transport: each call checks its int arguments,
 * narrows them to the transport's smaller types and forwards to the one library manager that
 * ZarnetManager holds. Init has to come first, since a call that needs the manager throws when
 * there is none, and Shutdown ends its use. Null or unsupported arguments throw, while ids, ports
 * and sizes out of range are mostly reported through the error byte with 0 or false as the result.
 * The scene id counter at the end is separate state that does not depend on the manager.
 */
#include "scripting-api/Transport/NetworkTransport.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Networking/Host.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/ConnectionConfigInternal.h"
#include "scripting-api/networking/transport/EndPoint.h"

#include <arpa/inet.h>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace OrvaneEngine::Networking
{
namespace
{
// The way the forwarding calls reach the library. Most of them call it before checking ranges, so
// a library that was not started is reported ahead of a bad id or port. Checks for null arguments
// that throw come earlier still.
Zarnet::NetLibraryManager& Manager()
{
    Zarnet::NetLibraryManager* manager = ZarnetManager::GetIfExists();
    if (manager == nullptr)
        throw System::NullReferenceException(
            "Before using the library you should call Init() and do not forget to call Shutdown() afterwards");
    return *manager;
}

// Ids and ports outside the transport's 16 bits name nothing it has.
bool FitsU16(int value)
{
    return value >= 0 && value <= 0xFFFF;
}

// The id GetNextSceneId will hand out next. AddSceneId only ever raises it, and it is a plain int
// with no lock.
int s_NextSceneId = 1;

// A message's channel fits the transport's byte and its size is not negative, else the error.
bool ChannelAndSizeFit(int channelId, int size, uint8_t& error)
{
    if (channelId < 0 || channelId > 0xFF)
    {
        error = Zarnet::kErrorWrongChannel;
        return false;
    }
    if (size < 0)
    {
        error = Zarnet::kErrorBadMessage;
        return false;
    }
    return true;
}

// The transport's sizes are 16 bits: a larger buffer is offered as its first 65,535 bytes. pop
// takes the narrow fields and the room, and gives the event kind.
template<class Pop>
int PopInto(int& connectionId, int& channelId, const uint8_t* buffer, int bufferSize, int& receivedSize, Pop&& pop)
{
    // The transport writes through references to narrow types, which cannot bind to the script's
    // ints. These locals take the values and are widened afterwards; they start at 0, so a field
    // that pop does not write reads as 0.
    uint16_t connection = 0;
    uint8_t channel = 0;
    uint16_t received = 0;
    // Clamped before the cast, since a plain cast would turn 65536 into no room at all. A size of
    // 70000 gives 65535, -5 gives 0, and a null buffer gives 0 whatever size was claimed.
    const uint16_t room = static_cast<uint16_t>(buffer != nullptr ? std::clamp(bufferSize, 0, 0xFFFF) : 0);
    const int kind = pop(connection, channel, room, received);
    // The outputs are written for every kind of event, so a caller has to look at the returned
    // kind before it reads meaning into them.
    connectionId = connection;
    channelId = channel;
    receivedSize = received;
    return kind;
}

// The raw IPv4 platform kind's serialised address, or none for another kind.
std::optional<std::vector<uint8_t>> RawIPv4Bytes(const EndPoint& endPoint)
{
    if (endPoint.GetTypeFullName() != kPlatformSocketEndPointName)
        return std::nullopt;
    return endPoint.Serialize();
}

// Common path of AddHost and AddHostWithSimulator. A null topology throws first, then a library
// that is not running; a bad port is only logged and gives -1. Port 0 is within range and is
// passed on.
int AddHostFrom(const HostTopology* topology, int port, const char* ip, int minDelay, int maxDelay)
{
    if (topology == nullptr)
        throw System::ArgumentNullException("topology");
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(port))
    {
        ErrorString("port should be between 0 and 65535");
        return -1;
    }
    // Has to stay alive until AddHost returns, because the native topology passed below is reached
    // through it.
    HostTopologyInternal native(topology);
    return manager.AddHost(*native.GetNative(), ip, static_cast<uint16_t>(port), minDelay, maxDelay);
}
} // namespace

void NetworkTransport::Init()
{
    ZarnetManager::InitializeClass();
}

void NetworkTransport::Init(const GlobalConfig& config)
{
    // The converted config is a local, so the pointer handed to InitializeClass is good only for
    // the duration of that call.
    GlobalConfigInternal native(&config);
    ZarnetManager::InitializeClass(native.GetNative());
}

// Goes straight to ZarnetManager and not through Manager(), so it does not raise the "call Init()"
// exception. The same is true of get_IsStarted, which can therefore be asked at any time.
void NetworkTransport::Shutdown()
{
    ZarnetManager::Cleanup();
}

bool NetworkTransport::get_IsStarted()
{
    return ZarnetManager::IsStarted();
}

int NetworkTransport::AddHost(const HostTopology* topology, int port, const char* ip)
{
    // Delays of 0 and 0 mark a host without simulated latency; apart from them this is the same
    // path as AddHostWithSimulator.
    return AddHostFrom(topology, port, ip, 0, 0);
}

// The two timeouts become the minimum and maximum delay given to the manager. They are passed on
// as they are, without a range check at this level.
int NetworkTransport::AddHostWithSimulator(const HostTopology* topology, int minTimeout, int maxTimeout, int port,
                                           const char* ip)
{
    return AddHostFrom(topology, port, ip, minTimeout, maxTimeout);
}

int NetworkTransport::AddWebsocketHost(const HostTopology* topology, int, const char*)
{
    if (topology == nullptr)
        throw System::ArgumentNullException("topology");
    // Called only for its exception: a library that was not started is reported before the lack of
    // web socket support. The port and the address are ignored.
    Manager();
    ErrorString("web socket server has not been supported for this platform");
    return -1;
}

bool NetworkTransport::RemoveHost(int hostId)
{
    return Manager().RemoveHost(hostId);
}

// Both the port and the exception connection id have to fit 16 bits. If either does not, the
// result is 0 with kErrorWrongOperation and the transport is not called.
int NetworkTransport::Connect(int hostId, const std::string& address, int port, int exceptionConnectionId,
                              uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(port) || !FitsU16(exceptionConnectionId))
    {
        error = Zarnet::kErrorWrongOperation;
        return 0;
    }
    return manager.Connect(hostId, address.c_str(), static_cast<uint16_t>(port),
                           static_cast<uint16_t>(exceptionConnectionId), error);
}

// Refuses each call in the same way once the library is known to be running: it logs the reason,
// sets kErrorWrongOperation and returns 0, without looking at the other arguments.
int NetworkTransport::ConnectWithSimulator(int, const std::string&, int, int, uint8_t& error,
                                           const ConnectionSimulatorConfig*)
{
    Manager();
    ErrorString("network simulation allowed only for editor or developer build or in debug mode only");
    error = Zarnet::kErrorWrongOperation;
    return 0;
}

bool NetworkTransport::Disconnect(int hostId, int connectionId, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(connectionId))
    {
        error = Zarnet::kErrorWrongConnection;
        return false;
    }
    return manager.Disconnect(hostId, static_cast<uint16_t>(connectionId), error);
}

// The checks run in a fixed order: null buffer, library, connection id, channel, size. A null
// buffer throws even when size is 0. The size goes on as 32 bits, so unlike in Receive it is not
// cut to 65,535 here; accepting or refusing a large message is left to the manager.
bool NetworkTransport::Send(int hostId, int connectionId, int channelId, const uint8_t* buffer, int size,
                            uint8_t& error)
{
    if (buffer == nullptr)
        throw System::ArgumentNullException("buffer");
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(connectionId))
    {
        error = Zarnet::kErrorWrongConnection;
        return false;
    }
    if (!ChannelAndSizeFit(channelId, size, error))
        return false;
    return manager.Send(hostId, static_cast<uint16_t>(connectionId), static_cast<uint8_t>(channelId), buffer,
                        static_cast<uint32_t>(size), error);
}

// Takes the next event from whichever host has one, so hostId is an output that the manager fills
// directly. It does not pass through PopInto, which handles only the narrowed fields.
int NetworkTransport::Receive(int& hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                              int& receivedSize, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    return PopInto(connectionId, channelId, buffer, bufferSize, receivedSize,
                   [&](uint16_t& connection, uint8_t& channel, uint16_t room, uint16_t& received)
                   { return manager.PopData(hostId, connection, channel, buffer, room, received, error); });
}

// The same as Receive, but for one host: here hostId is an input that selects where to look.
int NetworkTransport::ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                                      int& receivedSize, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    return PopInto(connectionId, channelId, buffer, bufferSize, receivedSize,
                   [&](uint16_t& connection, uint8_t& channel, uint16_t room, uint16_t& received)
                   { return manager.PopDataFromHost(hostId, connection, channel, buffer, room, received, error); });
}

int NetworkTransport::ReceiveRelayEventFromHost(int hostId, uint8_t& error)
{
    return Manager().PopRelayHostData(hostId, error);
}

void NetworkTransport::GetConnectionInfo(int hostId, int connectionId, std::string& address, int& port,
                                         Types::NetworkID& network, Types::NodeID& dstNode, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    // All four outputs are reset before the id is checked, so a refused id leaves an empty address
    // and port 0 and not the values of an earlier call. The manager then fills only the address,
    // the port and the error; it is not given the network or the node.
    network = Types::NetworkID::Invalid;
    dstNode = Types::NodeID::Invalid;
    address.clear();
    port = 0;
    if (!FitsU16(connectionId))
    {
        error = Zarnet::kErrorWrongConnection;
        return;
    }
    manager.GetConnectionInfo(hostId, static_cast<uint16_t>(connectionId), address, port, error);
}

int NetworkTransport::GetCurrentRtt(int hostId, int connectionId, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(connectionId))
    {
        error = Zarnet::kErrorWrongConnection;
        // 0 can also be a genuine reading, so error is what tells a refused connection id from a
        // very short round trip.
        return 0;
    }
    return static_cast<int>(manager.GetCurrentRtt(hostId, static_cast<uint16_t>(connectionId), error));
}

// Returns nothing, so error is the caller's only sign of the outcome. The network and source ids
// are passed as 64-bit values and the node as 16 bits.
void NetworkTransport::ConnectAsNetworkHost(int hostId, const std::string& address, int port, Types::NetworkID network,
                                            Types::SourceID source, Types::NodeID node, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(port))
    {
        error = Zarnet::kErrorWrongOperation;
        return;
    }
    manager.ConnectAsNetworkHost(hostId, address.c_str(), static_cast<uint16_t>(port), static_cast<uint64_t>(network),
                                 static_cast<uint64_t>(source), static_cast<uint16_t>(node), error);
}

// The version without bandwidth settings passes 0 for both. The 0.0 factor is a finite number, so
// it reaches the manager as 0 and is not replaced by 1 in the longer version.
int NetworkTransport::ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                           int relaySlotId, Types::NetworkID network, Types::SourceID source,
                                           Types::NodeID node, uint8_t& error)
{
    return ConnectToNetworkPeer(hostId, address, port, exceptionConnectionId, relaySlotId, network, source, node, 0,
                                0.0f, error);
}

int NetworkTransport::ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                                           int relaySlotId, Types::NetworkID network, Types::SourceID source,
                                           Types::NodeID node, int bytesPerSec, float bucketSizeFactor,
                                           uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    // A factor that is not a number would make the bucket undefined: it counts as 1.
    if (!FitsU16(port) || !FitsU16(exceptionConnectionId) || !FitsU16(relaySlotId) || bytesPerSec < 0)
    {
        error = Zarnet::kErrorWrongOperation;
        return 0;
    }
    // The finite test has to come first, since std::min with a NaN as its first argument returns
    // the NaN. A factor of 2500 becomes 1000, while positive infinity becomes 1, not 1000.
    const float factor = std::isfinite(bucketSizeFactor) ? std::min(bucketSizeFactor, 1000.0f) : 1.0f;
    return manager.ConnectToNetworkPeer(hostId, address.c_str(), static_cast<uint16_t>(port),
                                        static_cast<uint16_t>(exceptionConnectionId),
                                        static_cast<uint16_t>(relaySlotId), static_cast<uint64_t>(network),
                                        static_cast<uint64_t>(source), static_cast<uint16_t>(node),
                                        static_cast<uint32_t>(bytesPerSec), factor, error);
}

void NetworkTransport::DisconnectNetworkHost(int hostId, uint8_t& error)
{
    Manager().DisconnectNetworkHost(hostId, error);
}

// Connects to an end point given in its serialised form. The end point is checked before the
// manager is fetched, so an unsuitable one throws ArgumentException even when the library is not
// running; a bad exception connection id only sets error.
int NetworkTransport::ConnectEndPoint(int hostId, const EndPoint& endPoint, int exceptionConnectionId, uint8_t& error)
{
    const std::optional<std::vector<uint8_t>> bytes = RawIPv4Bytes(endPoint);
    if (!bytes)
    {
        // Both branches throw the same type of exception. The test only picks the message: a known
        // platform kind that cannot be used here, or a kind that is not known at all.
        if (endPoint.GetTypeFullName() == kPlatformSessionEndPointName)
            throw System::ArgumentException("platform end points are not supported");
        throw System::ArgumentException("Endpoint is not of a supported type");
    }
    // Has to come first, because the checks and copies below index into the bytes without testing
    // the length again.
    if (bytes->size() != 16)
        throw System::ArgumentException("Endpoint serialization is not a 16-byte socket address");
    if ((*bytes)[0] != 16)
        throw System::ArgumentException("Socket address length is not 16");
    if ((*bytes)[1] != 2)
        throw System::ArgumentException("Socket address family is not IPv4");
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(exceptionConnectionId))
    {
        error = Zarnet::kErrorWrongOperation;
        return 0;
    }
    // The length-and-family layout becomes this system's socket address: the port and the
    // address stay in network order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Bytes 2 and 3 are the port, bytes 4 to 7 the address. Port 7777 is 0x1E61 and arrives as 1E
    // 61, which is already the order sin_port wants; a call to htons here would swap it.
    std::memcpy(&address.sin_port, &(*bytes)[2], 2);
    std::memcpy(&address.sin_addr, &(*bytes)[4], 4);
    return manager.ConnectSockAddr(hostId, reinterpret_cast<const sockaddr*>(&address), sizeof(address),
                                   static_cast<uint16_t>(exceptionConnectionId), error);
}

bool NetworkTransport::DoesEndPointUsePlatformProtocols(const EndPoint& endPoint)
{
    const std::optional<std::vector<uint8_t>> bytes = RawIPv4Bytes(endPoint);
    // Looks at bytes 8 and 9, which follow the IPv4 address and which ConnectEndPoint does not
    // use. The length test comes first because this function, unlike ConnectEndPoint, accepts any
    // length. An end point of another kind gives false and does not throw, and the library need
    // not be running.
    return bytes && bytes->size() >= 10 && ((*bytes)[8] != 0 || (*bytes)[9] != 0);
}

int NetworkTransport::GetNetworkLostPacketNum(int hostId, int connectionId, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(connectionId))
    {
        error = Zarnet::kErrorWrongConnection;
        // As with the round trip time, 0 may be a true count, so only error shows that the id was
        // refused.
        return 0;
    }
    return static_cast<int>(manager.GetNetworkLostPacketNum(hostId, static_cast<uint16_t>(connectionId), error));
}

// First of the three multicast steps. The channel and the message are given once, here;
// SendMulticast then names one connection per call, and FinishSendMulticast closes the sequence
// for the host. The arguments are checked as in Send, apart from the connection, which is not
// known yet.
bool NetworkTransport::StartSendMulticast(int hostId, int channelId, const uint8_t* buffer, int size, uint8_t& error)
{
    if (buffer == nullptr)
        throw System::ArgumentNullException("buffer");
    Zarnet::NetLibraryManager& manager = Manager();
    if (!ChannelAndSizeFit(channelId, size, error))
        return false;
    return manager.StartSendMulticast(hostId, static_cast<uint8_t>(channelId), buffer, static_cast<uint32_t>(size),
                                      error);
}

// Adds one receiver to the multicast begun on this host. It takes no message or channel, since
// those came with StartSendMulticast.
bool NetworkTransport::SendMulticast(int hostId, int connectionId, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(connectionId))
    {
        error = Zarnet::kErrorWrongConnection;
        return false;
    }
    return manager.SendMulticast(hostId, static_cast<uint16_t>(connectionId), error);
}

bool NetworkTransport::FinishSendMulticast(int hostId, uint8_t& error)
{
    return Manager().FinishSendMulticast(hostId, error);
}

namespace
{
// A per-connection statistic: ids outside 16 bits name no connection; the u32 answer is
// reported as the script's int.
template<class Stat>
int ConnectionStat(int connectionId, uint8_t& error, Stat&& stat)
{
    Zarnet::NetLibraryManager& manager = Manager();
    if (!FitsU16(connectionId))
    {
        error = Zarnet::kErrorWrongConnection;
        return 0;
    }
    return static_cast<int>(stat(manager, static_cast<uint16_t>(connectionId)));
}
} // namespace

int NetworkTransport::GetPacketSentRate(int hostId, int connectionId, uint8_t& error)
{
    return ConnectionStat(connectionId, error, [&](Zarnet::NetLibraryManager& manager, uint16_t connection)
                          { return manager.GetPacketSentRate(hostId, connection, error); });
}

int NetworkTransport::GetPacketReceivedRate(int hostId, int connectionId, uint8_t& error)
{
    return ConnectionStat(connectionId, error, [&](Zarnet::NetLibraryManager& manager, uint16_t connection)
                          { return manager.GetPacketReceivedRate(hostId, connection, error); });
}

int NetworkTransport::GetRemotePacketReceivedRate(int hostId, int connectionId, uint8_t& error)
{
    return ConnectionStat(connectionId, error, [&](Zarnet::NetLibraryManager& manager, uint16_t connection)
                          { return manager.GetRemotePacketReceivedRate(hostId, connection, error); });
}

// remoteTime is meant to be a value that the other side read from its clock and sent along, so a
// negative number is a valid input and must not be refused.
int NetworkTransport::GetRemoteDelayTimeMS(int hostId, int connectionId, int remoteTime, uint8_t& error)
{
    // The script's int carries the u32 clock reading bit for bit.
    return ConnectionStat(connectionId, error,
                          [&](Zarnet::NetLibraryManager& manager, uint16_t connection) {
                              return manager.GetRemoteDelayTimeMS(hostId, connection, static_cast<uint32_t>(remoteTime),
                                                                  error);
                          });
}

int NetworkTransport::GetNetIOTimeuS()
{
    return static_cast<int>(Manager().GetNetIOTimeuS());
}

// The reading is an unsigned 32-bit clock, so it may look negative to a script. A reading of
// 3,000,000,000 is returned as -1,294,967,296, and GetRemoteDelayTimeMS casts it back to the same
// 3,000,000,000.
int NetworkTransport::GetNetworkTimestamp()
{
    return static_cast<int>(Manager().GetNetworkTimestamp());
}

int NetworkTransport::GetCurrentIncomingMessageAmount()
{
    return static_cast<int>(Manager().GetCurrentIncomingMessageAmount());
}

int NetworkTransport::GetCurrentOutgoingMessageAmount()
{
    return static_cast<int>(Manager().GetCurrentOutgoingMessageAmount());
}

// Has neither a result nor an error output; the four values go to the manager unchecked.
void NetworkTransport::SetPacketStat(int direction, int packetStatId, int numMsgs, int numBytes)
{
    Manager().SetPacketStat(direction, packetStatId, numMsgs, numBytes);
}

int NetworkTransport::GetMaxPacketSize()
{
    return Manager().GetMaxPacketSize();
}

// Returns quietly when the topology fits and throws at the first config that does not, the default
// one before the special ones. A size equal to the limit passes: with a limit of 1500, 1500 is
// accepted and 1501 throws.
void NetworkTransport::CheckTopology(const HostTopology* topology)
{
    if (topology == nullptr)
        throw System::ArgumentNullException("topology");
    // The limit comes from the manager, so checking a topology also needs a library that has been
    // started.
    const int limit = GetMaxPacketSize();
    if (topology->get_DefaultConfig().PacketSize > limit)
        throw System::ArgumentOutOfRangeException("Default config: packet size should be less than packet size "
                                                  "defined in global config: " +
                                                  std::to_string(limit));
    const std::vector<ConnectionConfig>& special = topology->get_SpecialConnectionConfigs();
    for (size_t i = 0; i < special.size(); ++i)
        if (special[i].PacketSize > limit)
            throw System::ArgumentOutOfRangeException("Special config " + std::to_string(i) +
                                                      ": packet size should be less than packet size defined in "
                                                      "global config: " +
                                                      std::to_string(limit));
}

bool NetworkTransport::StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion,
                                               const uint8_t* buffer, int size, int timeout, uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    // A null buffer is accepted only with size 0, which means a broadcast without a message.
    // Negative sizes and timeouts are refused because both are cast to unsigned below, where a
    // timeout of -1 would turn into 4,294,967,295.
    if (size < 0 || (size > 0 && buffer == nullptr) || timeout < 0)
    {
        error = Zarnet::kErrorWrongOperation;
        return false;
    }
    return manager.StartBroadcastDiscovery(hostId, broadcastPort, key, version, subversion, buffer,
                                           static_cast<uint32_t>(size), static_cast<uint32_t>(timeout), error);
}

void NetworkTransport::StopBroadcastDiscovery()
{
    Manager().StopBroadcastDiscovery();
}

bool NetworkTransport::IsBroadcastDiscoveryRunning()
{
    return Manager().IsBroadcastDiscoveryRunning();
}

// Key, version and subversion are passed bit for bit as unsigned values, so negative numbers from
// a script are allowed and stay distinct.
void NetworkTransport::SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t& error)
{
    Manager().SetBroadcastCredentials(hostId, static_cast<uint32_t>(key), static_cast<uint32_t>(version),
                                      static_cast<uint32_t>(subversion), error);
}

void NetworkTransport::GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error)
{
    Manager().GetBroadcastConnectionInfo(hostId, address, port, error);
}

void NetworkTransport::GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int& receivedSize,
                                                     uint8_t& error)
{
    Zarnet::NetLibraryManager& manager = Manager();
    uint16_t received = 0;
    // The same limit as in PopInto: at most 65,535 bytes are offered, and none for a null buffer
    // or a negative size.
    const uint16_t room = static_cast<uint16_t>(buffer != nullptr ? std::clamp(bufferSize, 0, 0xFFFF) : 0);
    manager.GetBroadcastConnectionMessage(hostId, buffer, room, received, error);
    // Written on failure too, when it is 0 unless the manager stored a length.
    receivedSize = received;
}

// Gives an empty string for every object, null included, because the argument is not looked at.
std::string NetworkTransport::GetAssetId(const Orvane::GameObject*)
{
    return std::string();
}

// Records an id already in use so that GetNextSceneId will not hand it out. Starting from 1,
// adding 7 moves the counter to 8; adding 3 after that changes nothing, and the next ids are 8 and
// then 9.
void NetworkTransport::AddSceneId(int id)
{
    if (id >= s_NextSceneId)
        s_NextSceneId = id + 1;
}

int NetworkTransport::GetNextSceneId()
{
    return s_NextSceneId++;
}

// Init and Shutdown do not set the counter back, so tests that expect ids to start at 1 have to
// call this.
void NetworkTransport::ResetSceneIdsForTests()
{
    s_NextSceneId = 1;
}
} // namespace OrvaneEngine::Networking

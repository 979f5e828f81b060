#pragma once
// What the legacy multiplayer layer calls of its peer: start-up, connections with passwords
// and limits, messages with reliability and ordering channels, remote calls by name, pings,
// addresses and plug-ins. Connection events come back as packets whose first byte is one of
// the message identifiers below.
#include "Platform/Transport/GetTime.h"
#include "Platform/Transport/SystemAddress.h"

#include <cstdint>

namespace PeerKit
{
class BitStream;
class PluginInterface;

enum DefaultMessageIDTypes : uint8_t
{
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    ID_USER_PACKET_ENUM = 127,
};

enum PacketPriority
{
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
};

enum PacketReliability
{
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
    RELIABLE_SEQUENCED = 4,
};

struct Packet
{
    SystemAddress systemAddress;
    RakNetGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};

struct SocketDescriptor
{
    uint16_t port = 0;
    char hostAddress[32] = {}; // dotted IPv4; empty: every address
};

class RakPeerInterface;

// What a remote call's handler receives.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    Time remoteTimestamp = 0; // 0 when the call carried none
    const char* functionName = nullptr;
    RakPeerInterface* recipient = nullptr;
};
using RPCFunction = void (*)(RPCParameters* parameters);

class RakPeerInterface
{
public:
    virtual ~RakPeerInterface() = default;

    // ---- Peer ----
    virtual bool Startup(unsigned short maxConnections, int threadSleepTimer, const SocketDescriptor* socketDescriptors,
                         unsigned socketDescriptorCount, int threadPriority = -99999) = 0;
    virtual void Shutdown(unsigned int blockDuration, unsigned char orderingChannel = 0) = 0;
    virtual bool IsActive() const = 0;

    // ---- Connections ----
    virtual bool Connect(const char* host, unsigned short remotePort, const char* passwordData,
                         int passwordDataLength) = 0;
    virtual void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                                 unsigned char orderingChannel = 0) = 0;
    virtual bool IsConnected(const SystemAddress& address) const = 0;
    virtual void SetMaximumIncomingConnections(unsigned short numberAllowed) = 0;
    virtual unsigned short GetMaximumIncomingConnections() const = 0;
    virtual unsigned short NumberOfConnections() const = 0;
    virtual unsigned short GetMaximumNumberOfPeers() const = 0;
    virtual void SetIncomingPassword(const char* passwordData, int passwordDataLength) = 0;
    // With no buffer, the length alone; otherwise at most *passwordDataLength bytes, and the
    // length copied.
    virtual void GetIncomingPassword(char* passwordData, int* passwordDataLength) = 0;
    // There are no keys: traffic is never encrypted, which the first call logs.
    virtual void InitializeSecurity(const char* publicKeyE, const char* publicKeyN, const char* privateKeyP,
                                    const char* privateKeyQ) = 0;
    virtual void DisableSecurity() = 0;

    // ---- Messages ----
    virtual bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel, const SystemAddress& systemAddress, bool broadcast) = 0;
    virtual bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel, const SystemAddress& systemAddress, bool broadcast) = 0;
    virtual Packet* Receive() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;

    // ---- Remote calls ----
    virtual bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority,
                     PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress,
                     bool broadcast, const Time* includedTimestamp) = 0;
    // The relay form: the call goes to systemAddress behind a header byte and the relay target.
    virtual bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority,
                     PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress,
                     bool broadcast, const Time* includedTimestamp, unsigned char relayHeader,
                     const SystemAddress& relayTarget) = 0;
    virtual void RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction function) = 0;
    virtual void UnregisterAsRemoteProcedureCall(const char* uniqueID) = 0;
    // Runs the handler of a received call packet; null, or the reason the call was refused.
    virtual const char* HandleRPCPacket(const char* data, int length, const SystemAddress& sender) = 0;

    // ---- Pings and addresses ----
    virtual void Ping(const SystemAddress& target) = 0;
    virtual bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections,
                      unsigned connectionSocketIndex = 0) = 0;
    virtual void SetOccasionalPing(bool doPing) = 0;
    // Milliseconds; -1 when not known.
    virtual int GetLastPing(const SystemAddress& systemAddress) const = 0;
    virtual SystemAddress GetInternalID(const SystemAddress& systemAddress = UNASSIGNED_SYSTEM_ADDRESS) const = 0;
    // How target sees this peer; for the unassigned address, the first connected system that said.
    virtual SystemAddress GetExternalID(const SystemAddress& target) const = 0;
    virtual RakNetGUID GetGuidFromSystemAddress(const SystemAddress& systemAddress) const = 0;
    virtual RakNetGUID GetMyGUID() const = 0;

    // ---- Plug-ins ----
    virtual void AttachPlugin(PluginInterface* plugin) = 0;
    virtual void DetachPlugin(PluginInterface* plugin) = 0;
};

RakPeerInterface* GetRakPeerInterface();
void DestroyRakPeerInterface(RakPeerInterface* peer);

// Tests that must see what the layer asks of its peer hand it one of their own: the maker
// answers every later GetRakPeerInterface (nullptr restores the kit's peer).
using PeerMaker = RakPeerInterface* (*)();
void SetPeerMakerForTests(PeerMaker maker);
} // namespace PeerKit

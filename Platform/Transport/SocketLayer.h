#pragma once
// The kit's own POSIX datagram socket and name lookup. The platform library cannot use the
// engine's socket classes (the engine stands on this library, not the other way round).
#include "Platform/Transport/SystemAddress.h"

#include <cstddef>
#include <cstdint>

namespace PeerKit
{
namespace SocketLayer
{
// Resolves a host name to dotted IPv4 text in ip (at least 16 bytes); false when it has none.
bool DomainNameToIP(const char* domainName, char* ip, size_t ipSize);
} // namespace SocketLayer

// A non-blocking IPv4 UDP socket.
class DatagramSocket
{
public:
    DatagramSocket() = default;
    ~DatagramSocket();
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // Binds to host (dotted IPv4; empty or null: every address) and port (0: any free one).
    bool Bind(const char* host, uint16_t port);
    void Close();
    bool IsOpen() const { return m_Descriptor >= 0; }
    int GetDescriptor() const { return m_Descriptor; }
    // The bound address as the system reports it.
    SystemAddress GetBoundAddress() const;

    // False when the datagram could not be handed to the system (full buffer included).
    bool SendTo(const uint8_t* data, size_t length, const SystemAddress& to);
    // The datagram's length, 0 when none is waiting, -1 on an error; a datagram longer than
    // capacity comes truncated and is reported with its cut length.
    int ReceiveFrom(uint8_t* buffer, size_t capacity, SystemAddress& from);

private:
    int m_Descriptor = -1;
};
} // namespace PeerKit

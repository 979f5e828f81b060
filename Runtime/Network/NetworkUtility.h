#pragma once
// Address helpers of both multiplayer layers, the machine's own addresses, name resolution of
// default hosts and the Internet checksum.
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace PeerKit
{
struct SystemAddress;
}

// A socket bound to host (null: every local address) and port; family receives the family
// of the address it was bound to. -1 when none could be bound (printed on the console).
int CreateUdpSocket(const char* host, uint16_t port, int& family);
// Fills out (outLength bytes, room for an IPv6 address) from a numeric host; its length or -1.
int PrepareUDPAddress(const char* host, uint16_t port, sockaddr* out, uint32_t outLength, int family);
// "host:port", or "xxxx:xx" when the address cannot be formatted.
std::string ConvertAddressToString(const sockaddr* address, uint32_t length);
// The numeric host into host and the port into port (-1 when the address cannot be read).
void ExtractAddress(const sockaddr* address, uint32_t length, char* host, int hostSize, int& port);
// The broadcast addresses of the machine's up, broadcast-capable IPv4 interfaces, ascending and
// without duplicates; how many were written, or -1.
int GetHostBroadcastAddresses(in_addr* out, int capacity);
// A port a script names as an integer, clamped into 0 to 65535.
inline uint16_t ClampedPort(int port)
{
    return static_cast<uint16_t>(port < 0 ? 0 : port > 65535 ? 65535 : port);
}
// The bound port in host order, 0xFFFF when it cannot be read.
uint16_t GetSocketPort(int descriptor);

// The address this machine uses to reach the outside; nothing is sent to find it.
std::string GetLocalIP();
// The probe address GetLocalIP connects a UDP socket to (a setting; no datagram is sent).
void SetLocalIPProbeAddress(const char* dotted);
// The machine's up IPv4 addresses in listing order, at most 10, never 127.0.0.1.
int GetIPs(char addresses[10][16]);
// Whether any of the machine's addresses is public.
bool CheckForPublicAddress();
// Resolves defaultHost into an address whose IPv4 part is 0; errorText is logged when it fails.
void ResolveAddress(PeerKit::SystemAddress& address, const char* defaultHost, const char* errorText);

// The legacy layer's service endpoints used while an address is still 0 (settings). The hosts
// are read when the address is first resolved, the ports when the addresses are reset, so a
// change applies from the next use; the built-in hosts are this machine's simulated services.
enum LegacyNetService
{
    kLegacyNetFacilitator = 0,
    kLegacyNetProxy = 1,
    kLegacyNetConnectionTester = 2,
    kLegacyNetMasterServer = 3,
};
struct LegacyNetServiceDefault
{
    std::string host;
    uint16_t port = 0;
};
LegacyNetServiceDefault GetLegacyNetServiceDefault(LegacyNetService service);
void SetLegacyNetServiceDefault(LegacyNetService service, const std::string& host, uint16_t port);
// Address 0 with the service's default port: the state before its first use.
PeerKit::SystemAddress LegacyNetServiceUnresolved(LegacyNetService service);
// ResolveAddress with the service's default host.
void ResolveLegacyNetService(PeerKit::SystemAddress& address, LegacyNetService service, const char* errorText);
// The Internet checksum (RFC 1071) over length bytes.
uint16_t makeChecksum(const uint16_t* data, int length);

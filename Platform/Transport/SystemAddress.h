#pragma once
// Addresses of peers: an IPv4 address with its port, and the random 64-bit identity a peer
// keeps for its life (its GUID), with their text forms.
#include <cstdint>
#include <string>

namespace PeerKit
{
struct SystemAddress
{
    // IPv4 address in network byte order; all bits set with port 0xFFFF means unassigned.
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF; // host byte order
    // The slot of the connection on its peer; not part of the address's identity.
    uint16_t systemIndex = 0xFFFF;

    SystemAddress() = default;
    SystemAddress(uint32_t binary, uint16_t hostPort) : binaryAddress(binary), port(hostPort) {}
    // From dotted text; the unassigned address when the text is no IPv4 address.
    SystemAddress(const char* dotted, uint16_t hostPort);

    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }
    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const
    {
        return binaryAddress != other.binaryAddress ? binaryAddress < other.binaryAddress : port < other.port;
    }

    // "a.b.c.d:port", or the dotted address alone.
    std::string ToString(bool withPort = true) const;
    // "a.b.c.d" or "a.b.c.d:port" (the port kept when absent); false leaves the address.
    bool FromString(const char* text);
};

struct RakNetGUID
{
    uint64_t g = ~uint64_t(0);

    bool operator==(const RakNetGUID& other) const { return g == other.g; }
    bool operator!=(const RakNetGUID& other) const { return g != other.g; }
    bool IsUnassigned() const { return g == ~uint64_t(0); }
    // Decimal text.
    std::string ToString() const;
    bool FromString(const char* text);
};

inline const SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};
inline const RakNetGUID UNASSIGNED_RAKNET_GUID{};
} // namespace PeerKit

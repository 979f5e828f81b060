#pragma once
// End points a client may connect to: the plain IP end point (a dotted IPv4 or an IPv6 text and
// a port) and the platform-specific kinds the transport knows by their class names. The address
// family codes are the runtime's: 2 for IPv4, 23 for IPv6.
#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
struct AddressFamily
{
    static constexpr int InterNetwork = 2;
    static constexpr int InterNetworkV6 = 23;
};

class EndPoint
{
public:
    virtual ~EndPoint() = default;
    virtual int get_AddressFamily() const = 0;
    // The class's full name, by which the transport tells the kinds apart.
    virtual std::string GetTypeFullName() const = 0;
    // The socket-address form of the end point.
    virtual std::vector<uint8_t> Serialize() const = 0;
};

class IPEndPoint : public EndPoint
{
public:
    static constexpr const char* kTypeFullName = "System.Net.IPEndPoint";

    IPEndPoint(std::string address, int port);

    int get_AddressFamily() const override { return m_Family; }
    std::string GetTypeFullName() const override { return kTypeFullName; }
    // Family (2 bytes), port (big-endian), then the address bytes, as a socket address.
    std::vector<uint8_t> Serialize() const override;
    const std::string& get_Address() const { return m_Address; }
    int get_Port() const { return m_Port; }

private:
    std::string m_Address;
    int m_Port;
    int m_Family;
};

// The two platform-specific end-point classes the transport connects to. Only the first, a raw
// IPv4 socket address, can be connected on this system.
inline constexpr const char* kPlatformSocketEndPointName = "OrvaneEngine.Networking.PlatformSocketEndPoint";
inline constexpr const char* kPlatformSessionEndPointName = "OrvaneEngine.Networking.PlatformSessionEndPoint";

// An end point given as its serialised socket-address bytes, of one of the two platform kinds.
class PlatformEndPoint : public EndPoint
{
public:
    PlatformEndPoint(std::string typeFullName, int family, std::vector<uint8_t> bytes)
        : m_TypeFullName(std::move(typeFullName)), m_Family(family), m_Bytes(std::move(bytes))
    {
    }
    int get_AddressFamily() const override { return m_Family; }
    std::string GetTypeFullName() const override { return m_TypeFullName; }
    std::vector<uint8_t> Serialize() const override { return m_Bytes; }

private:
    std::string m_TypeFullName;
    int m_Family;
    std::vector<uint8_t> m_Bytes;
};
} // namespace OrvaneEngine::Networking

/*
 * Turns an address text and a port into the bytes of a socket address, in the layout of the family
 * that the constructor picked.
 */
#include "scripting-api/networking/transport/EndPoint.h"

#include <arpa/inet.h>
#include <cstring>

namespace OrvaneEngine::Networking
{
// A colon appears in IPv6 text but not in dotted IPv4. m_Address is declared before m_Family, so
// it is already filled when searched.
IPEndPoint::IPEndPoint(std::string address, int port)
    : m_Address(std::move(address)), m_Port(port),
      m_Family(m_Address.find(':') != std::string::npos ? AddressFamily::InterNetworkV6 : AddressFamily::InterNetwork)
{
}

std::vector<uint8_t> IPEndPoint::Serialize() const
{
    std::vector<uint8_t> bytes(m_Family == AddressFamily::InterNetwork ? 16 : 28, 0);
    bytes[0] = static_cast<uint8_t>(m_Family);
    // High byte first: port 7777 (0x1E61) is stored as 0x1E, 0x61.
    bytes[2] = static_cast<uint8_t>(m_Port >> 8);
    bytes[3] = static_cast<uint8_t>(m_Port);
    if (m_Family == AddressFamily::InterNetwork)
    {
        in_addr address{};
        if (inet_pton(AF_INET, m_Address.c_str(), &address) == 1)
            std::memcpy(&bytes[4], &address, 4);
    }
    else
    {
        in6_addr address{};
        if (inet_pton(AF_INET6, m_Address.c_str(), &address) == 1)
            std::memcpy(&bytes[8], &address, 16);
    }
    return bytes;
}
} // namespace OrvaneEngine::Networking

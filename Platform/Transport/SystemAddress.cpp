/*
 * Converts peer addresses and GUIDs to and from text. The parsers work on locals and assign the
 * members only after the whole text has been accepted, so a failed parse leaves the object as it
 * was. The IPv4 value stays in network byte order throughout, as inet_pton and inet_ntop use it,
 * while the port is a plain host-order number.
 */
#include "Platform/Transport/SystemAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace PeerKit
{
SystemAddress::SystemAddress(const char* dotted, uint16_t hostPort)
{
    in_addr parsed{};
    // On failure neither member is assigned, so hostPort is dropped too and both defaults remain.
    if (dotted != nullptr && inet_pton(AF_INET, dotted, &parsed) == 1)
    {
        binaryAddress = parsed.s_addr;
        port = hostPort;
    }
}

std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof(text));
    std::string result = text;
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

bool SystemAddress::FromString(const char* text)
{
    if (text == nullptr)
        return false;
    const char* colon = std::strchr(text, ':');
    const size_t hostLength = colon != nullptr ? static_cast<size_t>(colon - text) : std::strlen(text);
    if (hostLength == 0 || hostLength >= INET_ADDRSTRLEN)
        return false;
    char host[INET_ADDRSTRLEN] = {};
    std::memcpy(host, text, hostLength);
    in_addr parsed{};
    if (inet_pton(AF_INET, host, &parsed) != 1)
        return false;
    uint16_t newPort = port;
    if (colon != nullptr)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(colon + 1, &end, 10);
        if (end == colon + 1 || *end != '\0' || errno != 0 || value > 0xFFFF)
            return false;
        newPort = static_cast<uint16_t>(value);
    }
    binaryAddress = parsed.s_addr;
    port = newPort;
    return true;
}

std::string RakNetGUID::ToString() const
{
    return std::to_string(g);
}

bool RakNetGUID::FromString(const char* text)
{
    // strtoull would skip leading spaces and accept a sign, turning "-1" into the unassigned
    // value, so the first character must be a digit. This also refuses empty text.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0)
        return false;
    g = value;
    return true;
}
} // namespace PeerKit

// IPv4 addresses as the game server sends them (32-bit numbers) and their region names.
#pragma once

#include <cstdint>
#include <string>

namespace Base
{
class IpTranslate
{
public:
    // The dotted text of the four bytes, lowest byte first: 0x0100007F is "127.0.0.1".
    static std::string TranUintToIp(uint32_t address);
    // The region name the region service gives for an IPv4 or IPv6 literal, asked
    // synchronously once per address and run; the address itself when the service is
    // unreachable, has no answer or the text is no address literal.
    static std::string GetIpRegion(const std::string& address);

    // The common table's key of the service's address template ("{0}" takes the address).
    static constexpr const char* kUrlTemplateKey = "IpRegionUrl";
    static void ResetForTests();
};
} // namespace Base

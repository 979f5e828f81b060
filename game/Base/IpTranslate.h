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
    // The region name of the address; without a region table the address answers for itself.
    static std::string GetIpRegion(const std::string& address);
};
} // namespace Base

#include "game/Base/IpTranslate.h"

namespace Base
{
std::string IpTranslate::TranUintToIp(uint32_t address)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
    {
        if (i != 0)
            text += '.';
        text += std::to_string((address >> (8 * i)) & 0xFFu);
    }
    return text;
}

std::string IpTranslate::GetIpRegion(const std::string& address)
{
    return address;
}
} // namespace Base

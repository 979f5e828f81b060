#include "game/Base/PassportOlvic/ConvertHelper.h"

#include "Runtime/Utilities/Word.h"

namespace Base::PassportOlvic
{
std::vector<uint8_t> ConvertHelper::GetHexBytesFromString(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    bytes.reserve((hex.size() + 1) / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        int value = HexDigitValue(hex[i]);
        if (value < 0)
            value = 0;
        if (i + 1 < hex.size())
        {
            int low = HexDigitValue(hex[i + 1]);
            value = value * 16 + (low < 0 ? 0 : low);
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

std::string ConvertHelper::GetStringFromBytes(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes)
    {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}
} // namespace Base::PassportOlvic

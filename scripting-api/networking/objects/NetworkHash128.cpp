/*
 * Converts a 16-byte id to and from hex text and hashes it for use as a table key. Parse,
 * ToString, IsValid and the hash all go through Byte, so they share one byte order.
 */
#include "scripting-api/networking/objects/NetworkHash128.h"

#include "Runtime/Utilities/UTF8.h"

namespace OrvaneEngine::Networking
{
namespace
{
constexpr size_t kDigits = 32;
constexpr char16_t kPadding = u'0';
} // namespace

// The mask keeps the index in the table: 16 gives byte0 again. The reference points into this
// object.
uint8_t& NetworkHash128::Byte(size_t index)
{
    uint8_t* const bytes[16] = {&byte0, &byte1, &byte2,  &byte3,  &byte4,  &byte5,  &byte6,  &byte7,
                                &byte8, &byte9, &byte10, &byte11, &byte12, &byte13, &byte14, &byte15};
    return *bytes[index & 15];
}

bool NetworkHash128::IsValid() const
{
    for (size_t i = 0; i < 16; ++i)
    {
        if (Byte(i) != 0)
            return true;
    }
    return false;
}

// A character that is no hex digit counts as 0, so Parse does not fail on it.
int NetworkHash128::HexToNumber(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 0;
}

NetworkHash128 NetworkHash128::Parse(std::string_view text)
{
    // "1f" gains thirty zeros in front, so only byte15 is set: 1 * 16 + 15 = 31.
    std::u16string units = UTF8ToUTF16Units(text);
    if (units.size() < kDigits)
        units.insert(units.begin(), kDigits - units.size(), kPadding);
    NetworkHash128 value;
    for (size_t i = 0; i < 16; ++i)
        value.Byte(i) = static_cast<uint8_t>(HexToNumber(units[2 * i]) * 16 + HexToNumber(units[2 * i + 1]));
    return value;
}

std::string NetworkHash128::ToString() const
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(kDigits, '0');
    for (size_t i = 0; i < 16; ++i)
    {
        // High digit first, matching Parse: 31 gives '1', then 'f'.
        text[2 * i] = kHex[Byte(i) >> 4];
        text[2 * i + 1] = kHex[Byte(i) & 15];
    }
    return text;
}
} // namespace OrvaneEngine::Networking

size_t std::hash<OrvaneEngine::Networking::NetworkHash128>::operator()(
    const OrvaneEngine::Networking::NetworkHash128& value) const noexcept
{
    // FNV-1a over the sixteen bytes.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < 16; ++i)
    {
        hash ^= value.Byte(i);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

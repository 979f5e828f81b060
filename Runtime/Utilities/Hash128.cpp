/*
 * Converts Hash128 values to hexadecimal text and back. The overloads funnel into one formatter
 * and one parser, both working on the bytes in memory order.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Text that is not hexadecimal reads as zero nibbles: the text form is lenient.
int HexValueOrZero(char c)
{
    const int value = HexDigitValue(c);
    return value < 0 ? 0 : value;
}
} // namespace

std::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.hashData.u8, sizeof(hash.hashData.u8));
}

std::string Hash128ToString(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // The words print byte by byte, so on a little-endian platform a = 0x12345678 starts the text
    // with "78563412".
    return Hash128ToString(Hash128(a, b, c, d));
}

Hash128 StringToHash128(const char* text, size_t length)
{
    Hash128 hash;
    if (text == nullptr)
        return hash;
    // An odd last character is dropped, as is anything past 32 characters.
    size_t count = length / 2;
    if (count > 16)
        count = 16;
    // The pair "a3" becomes (10 << 4) | 3 = 0xa3.
    for (size_t i = 0; i < count; ++i)
        hash.hashData.u8[i] =
            static_cast<unsigned char>((HexValueOrZero(text[2 * i]) << 4) | HexValueOrZero(text[2 * i + 1]));
    return hash;
}

Hash128 StringToHash128(const char* text)
{
    return StringToHash128(text, text != nullptr ? strlen(text) : 0);
}

Hash128 StringToHash128(const std::string& text)
{
    return StringToHash128(text.data(), text.size());
}

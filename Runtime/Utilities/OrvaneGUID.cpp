/*
 * Creates random identifiers and converts them to and from text. Both conversions take the nibbles
 * of a word lowest first, so a written GUID parses back to the same words.
 */
#include "Runtime/Utilities/OrvaneGUID.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <random>
#include <sys/random.h>

namespace
{
const char kHexDigits[] = "0123456789abcdef";

void RandomBytes(unsigned char* out, size_t count)
{
    size_t got = 0;
    while (got < count)
    {
        // getrandom may deliver fewer bytes than asked for, so the loop goes on behind those it
        // has; on failure the fallback fills only the rest.
        const ssize_t n = getrandom(out + got, count - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got == count)
        return;
    // The kernel's generator should never fail; fall back rather than hand out zeros.
    std::random_device device;
    for (; got < count; ++got)
        out[got] = static_cast<unsigned char>(device());
}
} // namespace

void OrvaneGUID::Init()
{
    unsigned char bytes[16];
    RandomBytes(bytes, sizeof(bytes));
    // The mask clears the upper nibble before the version is set: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // variant 1
    memcpy(data, bytes, sizeof(bytes));
}

void GUIDToString(const OrvaneGUID& guid, char* buffer)
{
    // A first word of 0x0000001F starts the text with "f1".
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            buffer[word * 8 + nibble] = kHexDigits[(guid.data[word] >> (4 * nibble)) & 0xF];
}

std::string GUIDToString(const OrvaneGUID& guid)
{
    char buffer[kGUIDStringLength];
    GUIDToString(guid, buffer);
    return std::string(buffer, kGUIDStringLength);
}

bool StringToGUID(const char* text, size_t length, OrvaneGUID& guid)
{
    guid = OrvaneGUID();
    if (text == nullptr || length != kGUIDStringLength)
        return false;
    // Digits collect here, so a bad one halfway leaves guid at the zero value set above.
    OrvaneGUID parsed;
    for (int word = 0; word < 4; ++word)
    {
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            const int value = HexDigitValue(text[word * 8 + nibble]);
            if (value < 0)
                return false;
            // OR suffices because parsed starts at zero and each nibble is visited once.
            parsed.data[word] |= static_cast<uint32_t>(value) << (4 * nibble);
        }
    }
    guid = parsed;
    return true;
}

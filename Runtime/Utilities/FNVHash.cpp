/*
 * Hashes a text byte by byte and then mixes the result; null hashes like the empty text.
 */
#include "Runtime/Utilities/FNVHash.h"

uint32_t FNVHash(const char* text)
{
    uint32_t h = 2166136261u;
    if (text != nullptr)
    {
        for (; *text != 0; ++text)
        {
            // Byte 0x80 becomes 0xFFFFFF80, so it changes the upper bits too.
            const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
            h = (h ^ b) * 16777619u;
        }
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}

/*
 * Hashes a block of bytes by mixing in whole words, then the leftover bytes, then a final round of
 * shifts and multiplications that spreads the last input over the result. The hash depends only on
 * the bytes, the length and the seed, so a change to a constant or to the order of steps changes
 * the results.
 */
#include "Runtime/Utilities/MurmurHash2.h"

#include <cstring>

namespace
{
// Unaligned little-endian reads through memcpy: any key address is valid.
inline uint32_t Read32(const unsigned char* p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline uint64_t Read64(const unsigned char* p)
{
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

const uint32_t kM32 = 0x5bd1e995u;
const int kR32 = 24;

// Scrambles k by itself before merging it into h: the multiplications carry low bits upward and
// the shift brings high bits back down.
inline void Mix32(uint32_t& h, uint32_t k)
{
    k *= kM32;
    k ^= k >> kR32;
    k *= kM32;
    h *= kM32;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2(const void* key, size_t length, uint32_t seed)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    // The length enters as 32 bits, as in the reference algorithm.
    uint32_t h = seed ^ static_cast<uint32_t>(length);
    // length counts down to what is left, so the switch sees 0 to 3: a 7-byte key gives one word
    // and 3 leftover bytes.
    while (length >= 4)
    {
        Mix32(h, Read32(data));
        data += 4;
        length -= 4;
    }
    // The cases fall through, so every nonzero remainder reaches the multiplication in case 1, and
    // a remainder of 0 skips it.
    switch (length)
    {
    case 3:
        h ^= uint32_t(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint32_t(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint32_t(data[0]);
        h *= kM32;
    }
    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

// Unlike MurmurHash2, the length is mixed in at the end and not into the starting value.
uint32_t MurmurHash2A(const void* key, size_t length, uint32_t seed)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    const uint32_t total = static_cast<uint32_t>(length);
    uint32_t h = seed;
    while (length >= 4)
    {
        Mix32(h, Read32(data));
        data += 4;
        length -= 4;
    }
    uint32_t tail = 0;
    switch (length)
    {
    case 3:
        tail ^= uint32_t(data[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(data[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= uint32_t(data[0]);
    }
    // Runs even when no bytes are left and tail is 0, because Mix32 still multiplies h.
    Mix32(h, tail);
    Mix32(h, total);
    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* key, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const unsigned char* data = static_cast<const unsigned char*>(key);
    uint64_t h = seed ^ (uint64_t(length) * m);
    // Rounded down to whole 8-byte words: for length 20 the loop ends at data + 16, and length & 7
    // leaves 4 bytes.
    const unsigned char* end = data + (length / 8) * 8;
    for (; data != end; data += 8)
    {
        uint64_t k = Read64(data);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    switch (length & 7)
    {
    case 7:
        h ^= uint64_t(data[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= uint64_t(data[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= uint64_t(data[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= uint64_t(data[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= uint64_t(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint64_t(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint64_t(data[0]);
        h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

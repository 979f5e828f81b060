/*
 * Hashes a byte range to 128 bits, with 64-bit and 32-bit forms that keep part of that result.
 * Hash128 picks the path by length: Short runs four lanes over messages under 192 bytes, while
 * longer ones go through Mix in 96-byte blocks over twelve lanes and end in End. The rotation
 * counts and the order of the statements define the hash, so changing any of them changes the
 * results. Input is read as native 64-bit words, which ties the values to the machine's byte
 * order.
 */
#include "Runtime/Utilities/SpookyV2.h"

#include <cstring>

namespace
{
// k must lie between 1 and 63; at 0 the right shift would be by 64, which is undefined. The counts
// used in this file all fit.
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Takes in one block of twelve words. Each row adds one word to its own lane and spreads it to
// neighbouring lanes before the next row reads them, so the rows cannot be reordered.
inline void Mix(const uint64_t* data, uint64_t& s0, uint64_t& s1, uint64_t& s2, uint64_t& s3, uint64_t& s4,
                uint64_t& s5, uint64_t& s6, uint64_t& s7, uint64_t& s8, uint64_t& s9, uint64_t& s10, uint64_t& s11)
{
    // clang-format off
    s0 += data[0];   s2 ^= s10;  s11 ^= s0;  s0 = Rot64(s0, 11);   s11 += s1;
    s1 += data[1];   s3 ^= s11;  s0 ^= s1;   s1 = Rot64(s1, 32);   s0 += s2;
    s2 += data[2];   s4 ^= s0;   s1 ^= s2;   s2 = Rot64(s2, 43);   s1 += s3;
    s3 += data[3];   s5 ^= s1;   s2 ^= s3;   s3 = Rot64(s3, 31);   s2 += s4;
    s4 += data[4];   s6 ^= s2;   s3 ^= s4;   s4 = Rot64(s4, 17);   s3 += s5;
    s5 += data[5];   s7 ^= s3;   s4 ^= s5;   s5 = Rot64(s5, 28);   s4 += s6;
    s6 += data[6];   s8 ^= s4;   s5 ^= s6;   s6 = Rot64(s6, 39);   s5 += s7;
    s7 += data[7];   s9 ^= s5;   s6 ^= s7;   s7 = Rot64(s7, 57);   s6 += s8;
    s8 += data[8];   s10 ^= s6;  s7 ^= s8;   s8 = Rot64(s8, 55);   s7 += s9;
    s9 += data[9];   s11 ^= s7;  s8 ^= s9;   s9 = Rot64(s9, 54);   s8 += s10;
    s10 += data[10]; s0 ^= s8;   s9 ^= s10;  s10 = Rot64(s10, 22); s9 += s11;
    s11 += data[11]; s1 ^= s9;   s10 ^= s11; s11 = Rot64(s11, 46); s10 += s0;
    // clang-format on
}

// Takes no input; it only stirs the twelve lanes so that the last words reach the lanes returned
// as the result. End runs it three times.
inline void EndPartial(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3, uint64_t& h4, uint64_t& h5, uint64_t& h6,
                       uint64_t& h7, uint64_t& h8, uint64_t& h9, uint64_t& h10, uint64_t& h11)
{
    // clang-format off
    h11 += h1;  h2 ^= h11;  h1 = Rot64(h1, 44);
    h0 += h2;   h3 ^= h0;   h2 = Rot64(h2, 15);
    h1 += h3;   h4 ^= h1;   h3 = Rot64(h3, 34);
    h2 += h4;   h5 ^= h2;   h4 = Rot64(h4, 21);
    h3 += h5;   h6 ^= h3;   h5 = Rot64(h5, 38);
    h4 += h6;   h7 ^= h4;   h6 = Rot64(h6, 33);
    h5 += h7;   h8 ^= h5;   h7 = Rot64(h7, 10);
    h6 += h8;   h9 ^= h6;   h8 = Rot64(h8, 13);
    h7 += h9;   h10 ^= h7;  h9 = Rot64(h9, 38);
    h8 += h10;  h11 ^= h8;  h10 = Rot64(h10, 53);
    h9 += h11;  h0 ^= h9;   h11 = Rot64(h11, 42);
    h10 += h0;  h1 ^= h10;  h0 = Rot64(h0, 54);
    // clang-format on
}

// Stirs the four lanes between inputs. Short adds two words to c and d before a call and, in full
// 32-byte rounds, two more to a and b after it.
inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // clang-format off
    h2 = Rot64(h2, 50);  h2 += h3;  h0 ^= h2;
    h3 = Rot64(h3, 52);  h3 += h0;  h1 ^= h3;
    h0 = Rot64(h0, 30);  h0 += h1;  h2 ^= h0;
    h1 = Rot64(h1, 41);  h1 += h2;  h3 ^= h1;
    h2 = Rot64(h2, 54);  h2 += h3;  h0 ^= h2;
    h3 = Rot64(h3, 48);  h3 += h0;  h1 ^= h3;
    h0 = Rot64(h0, 38);  h0 += h1;  h2 ^= h0;
    h1 = Rot64(h1, 37);  h1 += h2;  h3 ^= h1;
    h2 = Rot64(h2, 62);  h2 += h3;  h0 ^= h2;
    h3 = Rot64(h3, 34);  h3 += h0;  h1 ^= h3;
    h0 = Rot64(h0, 5);   h0 += h1;  h2 ^= h0;
    h1 = Rot64(h1, 36);  h1 += h2;  h3 ^= h1;
    // clang-format on
}

// Closes the short path after the tail and the length have been added, so that they spread into h0
// and h1, the two lanes that are returned.
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // clang-format off
    h3 ^= h2;  h2 = Rot64(h2, 15);  h3 += h2;
    h0 ^= h3;  h3 = Rot64(h3, 52);  h0 += h3;
    h1 ^= h0;  h0 = Rot64(h0, 26);  h1 += h0;
    h2 ^= h1;  h1 = Rot64(h1, 51);  h2 += h1;
    h3 ^= h2;  h2 = Rot64(h2, 28);  h3 += h2;
    h0 ^= h3;  h3 = Rot64(h3, 9);   h0 += h3;
    h1 ^= h0;  h0 = Rot64(h0, 47);  h1 += h0;
    h2 ^= h1;  h1 = Rot64(h1, 54);  h2 += h1;
    h3 ^= h2;  h2 = Rot64(h2, 32);  h3 += h2;
    h0 ^= h3;  h3 = Rot64(h3, 25);  h0 += h3;
    h1 ^= h0;  h0 = Rot64(h0, 63);  h1 += h0;
    // clang-format on
}
} // namespace

void SpookyHash::Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    // Words are read from an aligned copy: the message may sit at any address.
    uint64_t buffer[2 * kNumVars];
    // The buffer holds 24 words, 192 bytes, so a caller of Short must keep to that limit; Hash128
    // does so by its length test.
    memcpy(buffer, message, length);
    const uint64_t* p64 = buffer;
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConst;
    uint64_t d = kConst;

    // At 15 bytes or fewer the remainder is the whole length and only the tail code runs. A
    // 50-byte message takes one 32-byte round, leaving 18; the 16-byte step then leaves 2 for the
    // switch.
    if (length > 15)
    {
        const uint64_t* end = p64 + (length / 32) * 4;
        for (; p64 < end; p64 += 4)
        {
            c += p64[0];
            d += p64[1];
            ShortMix(a, b, c, d);
            a += p64[2];
            b += p64[3];
        }
        if (remainder >= 16)
        {
            c += p64[0];
            d += p64[1];
            ShortMix(a, b, c, d);
            p64 += 2;
            remainder -= 16;
        }
    }

    const unsigned char* p8 = reinterpret_cast<const unsigned char*>(p64);
    uint32_t word = 0;
    // The length is below 192 and so fits the top byte. The tail shifts below reach bit 55 at
    // most, leaving that byte to the length.
    d += uint64_t(length) << 56;
    // Adds the last 0 to 15 bytes: bytes 0 to 7 go to c and bytes 8 to 14 to d. Each case falls
    // through to the lower ones, so a remainder of 2 adds p8[1] shifted by 8 and then p8[0].
    switch (remainder)
    {
    case 15:
        d += uint64_t(p8[14]) << 48;
        [[fallthrough]];
    case 14:
        d += uint64_t(p8[13]) << 40;
        [[fallthrough]];
    case 13:
        d += uint64_t(p8[12]) << 32;
        [[fallthrough]];
    case 12:
        memcpy(&word, p8 + 8, sizeof(word));
        d += word;
        c += p64[0];
        // Stops here because the four-byte word has already covered bytes 8 to 11; falling on
        // would add them twice.
        break;
    case 11:
        d += uint64_t(p8[10]) << 16;
        [[fallthrough]];
    case 10:
        d += uint64_t(p8[9]) << 8;
        [[fallthrough]];
    case 9:
        d += uint64_t(p8[8]);
        [[fallthrough]];
    case 8:
        c += p64[0];
        break;
    case 7:
        c += uint64_t(p8[6]) << 48;
        [[fallthrough]];
    case 6:
        c += uint64_t(p8[5]) << 40;
        [[fallthrough]];
    case 5:
        c += uint64_t(p8[4]) << 32;
        [[fallthrough]];
    case 4:
        memcpy(&word, p8, sizeof(word));
        c += word;
        break;
    case 3:
        c += uint64_t(p8[2]) << 16;
        [[fallthrough]];
    case 2:
        c += uint64_t(p8[1]) << 8;
        [[fallthrough]];
    case 1:
        c += uint64_t(p8[0]);
        break;
    case 0:
        // No tail is left, as with lengths 0, 16 or 32, so the constant stands in for it in both
        // lanes.
        c += kConst;
        d += kConst;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

// Expects twelve words already padded by the caller. They are added without a Mix, and the three
// rounds that follow do the spreading.
void SpookyHash::End(const uint64_t* data, uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3, uint64_t& h4,
                     uint64_t& h5, uint64_t& h6, uint64_t& h7, uint64_t& h8, uint64_t& h9, uint64_t& h10, uint64_t& h11)
{
    h0 += data[0];
    h1 += data[1];
    h2 += data[2];
    h3 += data[3];
    h4 += data[4];
    h5 += data[5];
    h6 += data[6];
    h7 += data[7];
    h8 += data[8];
    h9 += data[9];
    h10 += data[10];
    h11 += data[11];
    EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    // 191 bytes still take the short path; 192 is the first length that goes by blocks.
    if (length < kBufferSize)
    {
        Short(message, length, hash1, hash2);
        return;
    }

    uint64_t h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11;
    // The two seeds and the constant repeat in every third lane, so both seeds affect the state
    // from the first block on.
    h0 = h3 = h6 = h9 = *hash1;
    h1 = h4 = h7 = h10 = *hash2;
    h2 = h5 = h8 = h11 = kConst;

    const unsigned char* p8 = static_cast<const unsigned char*>(message);
    const size_t wholeBlocks = length / kBlockSize;
    uint64_t block[kNumVars];
    for (size_t i = 0; i < wholeBlocks; ++i, p8 += kBlockSize)
    {
        // Copying each block first lets the message start at any address.
        memcpy(block, p8, kBlockSize);
        Mix(block, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    }

    // The last partial block, zero-padded, with its byte count in its last byte.
    const size_t remainder = length - wholeBlocks * kBlockSize;
    memset(block, 0, kBlockSize);
    memcpy(block, p8, remainder);
    // The remainder is at most 95, so the copied bytes never reach this last one. A 200-byte
    // message has two whole blocks and stores 8 here; a 192-byte one ends with an all-zero block.
    reinterpret_cast<unsigned char*>(block)[kBlockSize - 1] = static_cast<unsigned char>(remainder);

    End(block, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    *hash1 = h0;
    *hash2 = h1;
}

uint64_t SpookyHash::Hash64(const void* message, size_t length, uint64_t seed)
{
    uint64_t hash1 = seed;
    // The one seed serves as both seeds. The parameter then receives the second half of the
    // result, which is dropped.
    Hash128(message, length, &hash1, &seed);
    return hash1;
}

uint32_t SpookyHash::Hash32(const void* message, size_t length, uint32_t seed)
{
    uint64_t hash1 = seed;
    uint64_t hash2 = seed;
    Hash128(message, length, &hash1, &hash2);
    // Keeps the low 32 bits of the first half.
    return static_cast<uint32_t>(hash1);
}

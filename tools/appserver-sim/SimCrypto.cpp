/*
 * Keys and runs a table-driven byte cipher, computes MD5 digests and does the arithmetic of a
 * 64-bit Diffie-Hellman exchange. A cipher is built from two key tables, from which Combine
 * derives the two others that Encrypt and Decrypt also read. Each direction keeps its own stream
 * position, so bytes must pass through in stream order, though calls may split them anywhere.
 * ChangeCode rekeys the tables without moving the positions, so both ends have to apply it at the
 * same byte.
 */
#include "tools/appserver-sim/SimCrypto.h"

#include <cmath>
#include <cstring>

namespace AppServerSim
{

// ---- stream cipher ----

namespace
{
// Stores x before each step of x = multiplier * x * x + linear * x + constant, modulo 256. The
// word {1, 2, 3, 4} gives 2, then 4 + 6 + 4 = 14, then 196 + 42 + 4 = 242.
void BuildTable(uint8_t table[256], const uint8_t word[4])
{
    const uint8_t multiplier = word[0];
    uint8_t x = word[1];
    const uint8_t linear = word[2];
    const uint8_t constant = word[3];
    for (int i = 0; i < 256; ++i)
    {
        table[i] = x;
        x = static_cast<uint8_t>(multiplier * x * x + linear * x + constant);
    }
}

void CodeWord(uint32_t code, uint8_t word[4])
{
    for (int i = 0; i < 4; ++i)
        word[i] = static_cast<uint8_t>(code >> (8 * i));
}

uint8_t SwapNibbles(uint8_t b)
{
    return static_cast<uint8_t>((b << 4) | (b >> 4));
}
} // namespace

// Zero words leave all four tables zero, so until ChangeCode fills them the cipher only swaps the
// nibbles of each byte.
SimCipher::SimCipher()
{
    const uint8_t zero[4] = {0, 0, 0, 0};
    BuildTable(m_T0, zero);
    BuildTable(m_T1, zero);
    Combine();
}

SimCipher::SimCipher(const uint8_t word1[4], const uint8_t word2[4])
{
    BuildTable(m_T0, word1);
    BuildTable(m_T1, word2);
    Combine();
}

SimCipher SimCipher::FromCodes(uint32_t code1, uint32_t code2)
{
    uint8_t word1[4];
    uint8_t word2[4];
    CodeWord(code1, word1);
    CodeWord(code2, word2);
    return SimCipher(word1, word2);
}

SimCipher SimCipher::FromSeed(const uint8_t seed[8])
{
    // The seed lists multiplier, linear, constant, start; a set-up word is multiplier, start,
    // linear, constant.
    const uint8_t word1[4] = {seed[0], seed[3], seed[1], seed[2]};
    const uint8_t word2[4] = {seed[4], seed[7], seed[5], seed[6]};
    return SimCipher(word1, word2);
}

void SimCipher::Combine()
{
    for (int i = 0; i < 256; ++i)
    {
        m_T2[i] = static_cast<uint8_t>(m_T0[i] ^ m_T1[i]);
        m_T3[i] = static_cast<uint8_t>(m_T0[i] & m_T1[i]);
    }
}

// The low byte of the position indexes tables 0 and 2, the high byte tables 1 and 3, and the
// pattern repeats when the counter wraps after 65536 bytes. If tables 0 and 1 start with 0x01 and
// 0x02, tables 2 and 3 start with 0x03 and 0x00, and a first byte 0x41 goes 0x40, 0x43, 0x41, 0x41
// and leaves as 0x14.
void SimCipher::Encrypt(uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const uint8_t lo = static_cast<uint8_t>(m_EncryptAt & 0xFF);
        const uint8_t hi = static_cast<uint8_t>(m_EncryptAt >> 8);
        uint8_t b = data[i];
        b = static_cast<uint8_t>(b ^ m_T0[lo]);
        b = static_cast<uint8_t>(b + m_T2[lo]);
        b = static_cast<uint8_t>(b ^ m_T1[hi]);
        b = static_cast<uint8_t>(b + m_T3[hi]);
        data[i] = SwapNibbles(b);
        ++m_EncryptAt;
    }
}

// Undoes the steps of Encrypt in reverse order; the nibble swap is its own inverse and so comes
// first.
void SimCipher::Decrypt(uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const uint8_t lo = static_cast<uint8_t>(m_DecryptAt & 0xFF);
        const uint8_t hi = static_cast<uint8_t>(m_DecryptAt >> 8);
        uint8_t b = SwapNibbles(data[i]);
        b = static_cast<uint8_t>(b - m_T3[hi]);
        b = static_cast<uint8_t>(b ^ m_T1[hi]);
        b = static_cast<uint8_t>(b - m_T2[lo]);
        data[i] = static_cast<uint8_t>(b ^ m_T0[lo]);
        ++m_DecryptAt;
    }
}

// XORs the four bytes of each half's square over its table in turn. Code 0x00030002 has the
// squares 4 and 9, so entries 0, 4, 8 and so on change by 4 in table 0 and by 9 in table 1. Codes
// accumulate, as each builds on the present tables.
void SimCipher::ChangeCode(uint32_t code)
{
    const uint32_t low = code & 0xFFFFu;
    const uint32_t high = code >> 16;
    const uint32_t k1 = low * low;
    const uint32_t k2 = high * high;
    for (int i = 0; i < 256; ++i)
    {
        m_T0[i] = static_cast<uint8_t>(m_T0[i] ^ (k1 >> (8 * (i % 4))));
        m_T1[i] = static_cast<uint8_t>(m_T1[i] ^ (k2 >> (8 * (i % 4))));
    }
    Combine();
}

// ---- MD5 ----

namespace
{
uint32_t RotateLeft(uint32_t x, int c)
{
    return (x << c) | (x >> (32 - c));
}

void Md5Block(uint32_t state[4], const uint8_t block[64])
{
    static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    static uint32_t sines[64];
    // The initializer of a local static runs once, even with several threads, so the sines are
    // complete before a round reads them.
    static const bool ready = []
    {
        for (int i = 0; i < 64; ++i)
            sines[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
        return true;
    }();
    (void)ready;
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t>(block[4 * i]) | (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
               (static_cast<uint32_t>(block[4 * i + 2]) << 16) | (static_cast<uint32_t>(block[4 * i + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        int g;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + sines[i] + m[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
} // namespace

std::string SimMd5(const uint8_t* data, size_t length)
{
    uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    size_t at = 0;
    for (; at + 64 <= length; at += 64)
        Md5Block(state, data + at);
    uint8_t tail[128] = {};
    const size_t rest = length - at;
    if (rest > 0)
        memcpy(tail, data + at, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8-byte bit count need 9 bytes after the rest: 55 + 9 = 64 fits one
    // block, 56 needs a second. For a 3-byte input tail[3] is 0x80 and tail[56] is 24.
    const size_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(length) * 8u;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    Md5Block(state, tail);
    if (tailLength == 128)
        Md5Block(state, tail + 64);
    std::string digest(16, '\0');
    for (int i = 0; i < 16; ++i)
        digest[static_cast<size_t>(i)] = static_cast<char>(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

// ---- 64-bit Diffie-Hellman ----

uint64_t SimPowMod(uint64_t base, uint64_t exponent)
{
    if (exponent == 1)
        return base;
    using u128 = unsigned __int128;
    // Square and multiply: for exponent 5, binary 101, the result takes base^1 and base^4. Both
    // factors stay below the 64-bit prime, so no product overflows 128 bits.
    u128 result = 1;
    u128 square = base % kSimDhPrime;
    while (exponent != 0)
    {
        if ((exponent & 1u) != 0)
            result = (result * square) % kSimDhPrime;
        square = (square * square) % kSimDhPrime;
        exponent >>= 1;
    }
    return static_cast<uint64_t>(result);
}

uint64_t SimDhSecret(uint64_t privateKey, uint64_t peerPublic)
{
    // Without this check a zero public value would give 0 rather than 1.
    if (privateKey == 0 || peerPublic == 0)
        return 1;
    if (peerPublic > kSimDhPrime)
        peerPublic %= kSimDhPrime;
    return SimPowMod(peerPublic, privateKey);
}

} // namespace AppServerSim

/*
 * Implements a table-driven stream cipher and the two classes that wrap it. Each set-up word
 * produces one base table, two further tables are derived from those, and each byte is combined
 * with entries chosen by the stream position. Encryption and decryption advance separate
 * positions, so both ends must process the same bytes in the same order to stay in step.
 */
#include "LogicCpp/Plugin/NetCryptor/NetCryptor.h"

#include "LogicCpp/Network/WireSettings.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
// Each entry is computed from the one before as multiplier * x * x + linear * x + constant, modulo
// 256. The word {2, 3, 5, 7} gives 3, then 18 + 15 + 7 = 40, then 3407 % 256 = 79.
void BuildTable(unsigned char table[256], const unsigned char word[4])
{
    const unsigned char multiplier = word[0], linear = word[2], constant = word[3];
    unsigned char x = word[1];
    for (int i = 0; i < 256; ++i)
    {
        table[i] = x;
        x = static_cast<unsigned char>(multiplier * x * x + linear * x + constant);
    }
}

// Its own inverse (0xA7 becomes 0x7A and back), so both directions use it.
unsigned char SwapNibbles(unsigned char b)
{
    return static_cast<unsigned char>((b << 4) | (b >> 4));
}
} // namespace

void CryptorState::Build(const unsigned char word1[4], const unsigned char word2[4])
{
    BuildTable(t0, word1);
    BuildTable(t1, word2);
    Combine();
    encryptPos = 0;
    decryptPos = 0;
}

// Has to run after each change to t0 or t1, as t2 and t3 are derived from them.
void CryptorState::Combine()
{
    for (int i = 0; i < 256; ++i)
    {
        t2[i] = static_cast<unsigned char>(t0[i] ^ t1[i]);
        t3[i] = static_cast<unsigned char>(t0[i] & t1[i]);
    }
}

void CryptorState::Encrypt(unsigned char* data, int length)
{
    if (data == nullptr)
        return;
    unsigned short pos = encryptPos;
    for (int i = 0; i < length; ++i)
    {
        // Position 258 gives lo 2 and hi 1. The position wraps after 65536 bytes, and the table
        // entries then repeat.
        const unsigned lo = pos & 0xFFu, hi = pos >> 8;
        // With t0 0x0F and t1 0x33 at position 0, t2 is 0x3C and t3 is 0x03. Byte 0x10 becomes
        // 0x1F, 0x5B, 0x68, 0x6B and finally 0xB6.
        unsigned char b = static_cast<unsigned char>(data[i] ^ t0[lo]);
        b = static_cast<unsigned char>(b + t2[lo]);
        b = static_cast<unsigned char>(b ^ t1[hi]);
        b = static_cast<unsigned char>(b + t3[hi]);
        data[i] = SwapNibbles(b);
        ++pos;
    }
    encryptPos = pos;
}

void CryptorState::Decrypt(unsigned char* data, int length)
{
    if (data == nullptr)
        return;
    unsigned short pos = decryptPos;
    for (int i = 0; i < length; ++i)
    {
        const unsigned lo = pos & 0xFFu, hi = pos >> 8;
        // Undoes the encryption steps in reverse order, with subtraction in place of addition.
        unsigned char b = SwapNibbles(data[i]);
        b = static_cast<unsigned char>(b - t3[hi]);
        b = static_cast<unsigned char>(b ^ t1[hi]);
        b = static_cast<unsigned char>(b - t2[lo]);
        data[i] = static_cast<unsigned char>(b ^ t0[lo]);
        ++pos;
    }
    decryptPos = pos;
}

// XORs the four bytes of each squared half over a base table in turn. Code 3 gives k1 = 9 and k2 =
// 0, so every fourth entry of t0 changes and t1 stays. Positions are kept, and the same code
// applied twice cancels out.
void CryptorState::ChangeCode(unsigned int code)
{
    const unsigned int low = code & 0xFFFFu, high = code >> 16;
    const unsigned int k1 = low * low, k2 = high * high;
    for (int i = 0; i < 256; ++i)
    {
        t0[i] = static_cast<unsigned char>(t0[i] ^ (k1 >> (8 * (i % 4))));
        t1[i] = static_cast<unsigned char>(t1[i] ^ (k2 >> (8 * (i % 4))));
    }
    Combine();
}

CClientCryptor::CClientCryptor(const unsigned char group1[4], const unsigned char group2[4])
{
    memcpy(m_Seed, group1, 4);
    memcpy(m_Seed + 4, group2, 4);
    m_State.Build(m_Seed, m_Seed + 4);
}

// Rewinds both directions but leaves the tables alone, so an earlier ChangeCode stays in effect.
void CClientCryptor::Init()
{
    m_State.encryptPos = 0;
    m_State.decryptPos = 0;
}

int CClientCryptor::Release()
{
    // Saved in a local because the member is gone after the delete.
    int count = --m_RefCount;
    delete this;
    return count;
}

namespace
{
// Code 0x9E3779B9 becomes the word {0xB9, 0x79, 0x37, 0x9E}.
void CodeWord(unsigned int code, unsigned char word[4])
{
    // multiplier, start, linear, constant from the least significant byte up
    for (int k = 0; k < 4; ++k)
        word[k] = static_cast<unsigned char>(code >> (8 * k));
}
} // namespace

CServerCryptor::CServerCryptor(unsigned int code1, unsigned int code2)
    : m_Code1(code1), m_Code2(code2), m_Code1Copy(code1), m_Code2Copy(code2)
{
    unsigned char word1[4], word2[4];
    CodeWord(code1, word1);
    CodeWord(code2, word2);
    m_State.Build(word1, word2);
}

void CServerCryptor::Init()
{
    m_State.encryptPos = 0;
    m_State.decryptPos = 0;
}

int CServerCryptor::Release()
{
    int count = --m_RefCount;
    delete this;
    return count;
}

IEncryptor* CreateCryptor(unsigned char m1, unsigned char l1, unsigned char c1, unsigned char s1, unsigned char m2,
                          unsigned char l2, unsigned char c2, unsigned char s2)
{
    // Moves the start value from last argument to second place, the order BuildTable reads.
    const unsigned char group1[4] = {m1, s1, l1, c1};
    const unsigned char group2[4] = {m2, s2, l2, c2};
    return new CClientCryptor(group1, group2);
}

IEncryptor* CreateServeCryptor(unsigned int code1, unsigned int code2)
{
    return new CServerCryptor(code1, code2);
}

IEncryptor* CreateDefaultCryptor()
{
    // Read on each call, so a changed seed affects only ciphers created afterwards.
    const unsigned char* s = GetWireSettings().defaultCipherSeed;
    return CreateCryptor(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
}

} // namespace LogicCpp

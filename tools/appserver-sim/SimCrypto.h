#pragma once
// The simulated server's own crypto, written from the protocol as a peer would: the byte-stream
// cipher, MD5 (RFC 1321) and the 64-bit Diffie-Hellman. Nothing here is shared with the client.
#include <cstddef>
#include <cstdint>
#include <string>

namespace AppServerSim
{

// One direction of the stream cipher. A set-up word is four bytes: multiplier, start, linear,
// constant; the first word builds table 0, the second table 1.
class SimCipher
{
public:
    SimCipher();
    SimCipher(const uint8_t word1[4], const uint8_t word2[4]);
    // The cipher keyed by the two codes of the key exchange (bytes from the least significant).
    static SimCipher FromCodes(uint32_t code1, uint32_t code2);
    // The default cipher from its eight seed bytes in the client's creation order:
    // multiplier, linear, constant, start of group 1, then of group 2.
    static SimCipher FromSeed(const uint8_t seed[8]);

    void Encrypt(uint8_t* data, size_t length);
    void Decrypt(uint8_t* data, size_t length);
    void ChangeCode(uint32_t code);

private:
    void Combine();

    uint8_t m_T0[256];
    uint8_t m_T1[256];
    uint8_t m_T2[256];
    uint8_t m_T3[256];
    uint16_t m_EncryptAt = 0;
    uint16_t m_DecryptAt = 0;
};

// Raw 16-byte MD5 digest.
std::string SimMd5(const uint8_t* data, size_t length);

inline constexpr uint64_t kSimDhPrime = 0xFFFFFFFFFFFFFFC5ull;
// base^exponent mod p (exponent >= 1) through 128-bit products.
uint64_t SimPowMod(uint64_t base, uint64_t exponent);
// The shared secret with the protocol's rules for the edge inputs: a zero argument gives 1,
// a public value above p is reduced first.
uint64_t SimDhSecret(uint64_t privateKey, uint64_t peerPublic);

} // namespace AppServerSim

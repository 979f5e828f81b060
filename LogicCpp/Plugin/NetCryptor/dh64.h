#pragma once
// Diffie-Hellman in the multiplicative group modulo the 64-bit prime p = 2^64 - 59, g = 5.
// The application connection agrees on its cipher keys with it.
#include <cstdint>

namespace LogicCpp
{

constexpr uint64_t kDh64Prime = 0xFFFFFFFFFFFFFFC5ull;
constexpr uint64_t kDh64Generator = 5;

// Draws a new private value from the system's secure random source and its public value.
// Returns false (and stores nothing) when the random source fails.
bool dh64_key_pair(uint64_t* privateKey, uint64_t* publicKey);
// The private value built from four 16-bit random pieces, drawn in this order; never 0.
uint64_t dh64_private_from_pieces(uint16_t r1, uint16_t r2, uint16_t r3, uint16_t r4);
// publicKey^privateKey mod p, with the peer's historical results for the edge inputs:
// a zero argument gives 1, a public value equal to p gives 0.
uint64_t dh64_secret(uint64_t privateKey, uint64_t publicKey);
// base^exponent mod p; exponent 1 returns base unreduced, exponent 0 gives 1.
uint64_t pow_mod_p(uint64_t base, uint64_t exponent);

// Whether a peer's public value can take part in an exchange. 0, 1, p - 1 and anything at or
// above p give a secret an eavesdropper knows (or one of two values); the key exchange treats
// them as a connection failure instead of keying the ciphers with it.
bool dh64_public_is_acceptable(uint64_t publicKey);

} // namespace LogicCpp

#include "LogicCpp/Plugin/NetCryptor/dh64.h"

#include <sys/random.h>

namespace LogicCpp
{

namespace
{
// x*y mod p by doubling, without a 128-bit product; operands below p stay below p.
uint64_t MulModP(uint64_t x, uint64_t y)
{
    uint64_t m = 0;
    while (y != 0)
    {
        if (y & 1)
        {
            if (m >= kDh64Prime - x)
                m -= kDh64Prime - x;
            else
                m += x;
        }
        if (x >= kDh64Prime - x)
            x = x * 2 - kDh64Prime;
        else
            x = x * 2;
        y >>= 1;
    }
    return m;
}

bool SecureRandomPieces(uint16_t (&pieces)[4])
{
    unsigned char* out = reinterpret_cast<unsigned char*>(pieces);
    size_t filled = 0;
    while (filled < sizeof(pieces))
    {
        ssize_t got = getrandom(out + filled, sizeof(pieces) - filled, 0);
        if (got <= 0)
            return false;
        filled += static_cast<size_t>(got);
    }
    return true;
}
} // namespace

uint64_t pow_mod_p(uint64_t base, uint64_t exponent)
{
    // The recursion bottoms out at 1; an exponent of 0 would recurse for ever.
    if (exponent == 0)
        return 1;
    if (exponent == 1)
        return base;
    uint64_t t = pow_mod_p(base, exponent >> 1);
    t = MulModP(t, t);
    if (exponent & 1)
        t = MulModP(t, base);
    return t;
}

uint64_t dh64_private_from_pieces(uint16_t r1, uint16_t r2, uint16_t r3, uint16_t r4)
{
    uint32_t high = (static_cast<uint32_t>(r1) << 16) | r2;
    // The added one keeps the value from being 0; r4 = FFFF carries into bit 16.
    uint32_t low = (static_cast<uint32_t>(r3) << 16) | (static_cast<uint32_t>(r4) + 1u);
    return (static_cast<uint64_t>(high) << 32) | low;
}

bool dh64_key_pair(uint64_t* privateKey, uint64_t* publicKey)
{
    if (privateKey == nullptr || publicKey == nullptr)
        return false;
    uint16_t pieces[4] = {};
    if (!SecureRandomPieces(pieces))
        return false;
    uint64_t secret = dh64_private_from_pieces(pieces[0], pieces[1], pieces[2], pieces[3]);
    *privateKey = secret;
    *publicKey = pow_mod_p(kDh64Generator, secret);
    return true;
}

uint64_t dh64_secret(uint64_t privateKey, uint64_t publicKey)
{
    if (privateKey == 0 || publicKey == 0)
        return 1;
    if (publicKey > kDh64Prime)
        publicKey %= kDh64Prime;
    return pow_mod_p(publicKey, privateKey);
}

bool dh64_public_is_acceptable(uint64_t publicKey)
{
    return publicKey > 1 && publicKey < kDh64Prime - 1;
}

} // namespace LogicCpp

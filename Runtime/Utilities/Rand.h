#pragma once
// Rand: the engine's xorshift-128 generator, four 32-bit words of state. Seeding with s
// sets x = s and each next word to the previous one x 1812433253 + 1 (mod 2^32).
#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    // The first state word: the seed only until the next draw.
    uint32_t GetSeed() const { return x; }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The low 23 bits of a draw scaled into [0, 1], both ends included.
    float GetFloat() { return static_cast<float>(Get() & 0x7FFFFFu) * 1.1920930376e-07f; }

    uint32_t x, y, z, w;
};

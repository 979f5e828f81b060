#pragma once
// The transport's clock (milliseconds since the engine started, wrapping at 32 bits, so tests
// that replace the engine's clock drive it too) and its random numbers.
#include <cstdint>

namespace Zarnet
{
uint32_t GetCurrentTimeStamp();
double GetCurrentTimeStampDouble();
// xorshift128 seeded once from the system's random source, so ids and sessions cannot be
// guessed from the time.
uint32_t GetRand();
// Odd: never zero.
uint32_t GetRandNotZero();

// Newer-than tests over wrapping counters: a is newer than b within half the range.
inline bool ZarnetGtrThen8(uint8_t a, uint8_t b)
{
    return (a > b && a - b < 128) || (a < b && b - a >= 128);
}
inline bool ZarnetGtrThen16(uint16_t a, uint16_t b)
{
    return (a > b && a - b < 0x8000) || (a < b && b - a >= 0x8000);
}
inline bool ZarnetGtrThen32(uint32_t a, uint32_t b)
{
    return (a > b && a - b < 0x80000000u) || (a < b && b - a >= 0x80000000u);
}
} // namespace Zarnet

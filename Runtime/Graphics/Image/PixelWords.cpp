/*
 * Reorders the bytes of 32-bit pixels in three fixed ways. Each public conversion lets an AVX2
 * loop take the whole groups of eight pixels, when the processor and the test switch permit, and
 * passes the count it reached to a one-pixel loop that finishes the run. Otherwise that count
 * stays 0 and the one-pixel loop does everything. The word arithmetic relies on little-endian
 * words, where a pixel's first byte is the lowest.
 */
#include "Runtime/Graphics/Image/PixelWords.h"

#include "Runtime/Utilities/ProcessorFeatures.h"

#include <atomic>

#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
#include <immintrin.h>
#endif

namespace PixelWords
{
namespace
{
uint32_t LoadWord(const uint8_t* p)
{
    // memcpy because the address need not be a multiple of 4.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void StoreWord(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// One pixel at a time, from `from` on: the narrow road and every wide road's tail.
void SwapRedAndBlueFrom(const uint8_t* in, uint8_t* out, size_t from, size_t count)
{
    for (size_t i = from; i < count; ++i)
    {
        const uint32_t v = LoadWord(in + i * 4);
        // Bytes 10 20 30 40 (hex) load as 0x40302010; the mask keeps 0x40002000, the shifts add
        // 0x30 and 0x100000, and 0x40102030 is stored as 30 20 10 40.
        StoreWord(out + i * 4, (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16));
    }
}

void RGBAToARGBFrom(const uint8_t* in, uint8_t* out, size_t from, size_t count)
{
    for (size_t i = from; i < count; ++i)
    {
        const uint32_t v = LoadWord(in + i * 4);
        // Bytes 1 2 3 4 load as 0x04030201 and leave as 0x03020104, which is 4 1 2 3 in memory.
        StoreWord(out + i * 4, (v << 8) | (v >> 24));
    }
}

void ReverseBytesFrom(const uint8_t* in, uint8_t* out, size_t from, size_t count)
{
    for (size_t i = from; i < count; ++i)
        StoreWord(out + i * 4, __builtin_bswap32(LoadWord(in + i * 4)));
}

#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
std::atomic<bool> g_WideAllowed{true};

// Eight pixels a step through one byte shuffle (the same pattern in both 128-bit lanes);
// returns how many pixels it wrote.
__attribute__((target("avx2"))) size_t ShuffleWide(const uint8_t* in, uint8_t* out, size_t count, __m256i pattern)
{
    size_t i = 0;
    // For 19 pixels the steps start at 0 and 8 and 16 is returned; pixels 16 to 18 are left to the
    // caller. Each step loads its 32 bytes before it stores, which is what permits in == out.
    for (; i + 8 <= count; i += 8)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), _mm256_shuffle_epi8(v, pattern));
    }
    return i;
}

__attribute__((target("avx2"))) size_t SwapRedAndBlueWide(const uint8_t* in, uint8_t* out, size_t count)
{
    return ShuffleWide(in, out, count,
                       _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                        10, 9, 8, 11, 14, 13, 12, 15));
}

__attribute__((target("avx2"))) size_t RGBAToARGBWide(const uint8_t* in, uint8_t* out, size_t count)
{
    return ShuffleWide(in, out, count,
                       _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14, 3, 0, 1, 2, 7, 4, 5, 6,
                                        11, 8, 9, 10, 15, 12, 13, 14));
}

__attribute__((target("avx2"))) size_t ReverseBytesWide(const uint8_t* in, uint8_t* out, size_t count)
{
    return ShuffleWide(in, out, count,
                       _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                        11, 10, 9, 8, 15, 14, 13, 12));
}
#endif
} // namespace

bool WideShuffles()
{
#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
    // Relaxed is enough, since no other data hangs on the flag and both roads write the same
    // bytes. The flag can switch the wide road off but not grant it to a processor without AVX2.
    return ProcessorFeatures::HasAvx2() && g_WideAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool AllowWideShuffles(bool allowed)
{
#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
    return g_WideAllowed.exchange(allowed);
#else
    (void)allowed;
    return false;
#endif
}

void SwapRedAndBlue(const void* in, void* out, size_t count)
{
    const auto* from = static_cast<const uint8_t*>(in);
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
    // The check must come first: the wide function holds AVX2 instructions, which fault on a
    // processor without them.
    if (WideShuffles())
        done = SwapRedAndBlueWide(from, to, count);
#endif
    SwapRedAndBlueFrom(from, to, done, count);
}

void RGBAToARGB(const void* in, void* out, size_t count)
{
    const auto* from = static_cast<const uint8_t*>(in);
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
    if (WideShuffles())
        done = RGBAToARGBWide(from, to, count);
#endif
    RGBAToARGBFrom(from, to, done, count);
}

void ReverseBytes(const void* in, void* out, size_t count)
{
    const auto* from = static_cast<const uint8_t*>(in);
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
    if (WideShuffles())
        done = ReverseBytesWide(from, to, count);
#endif
    ReverseBytesFrom(from, to, done, count);
}
} // namespace PixelWords

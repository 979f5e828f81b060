#pragma once
// Runs of 32-bit pixels moved between the byte orders the camera and the script textures use
// (B G R A frames, R G B A colours, A R G B levels). These run over whole frames several times a
// scan, so where the processor has 256-bit byte shuffles they go eight pixels a step; the
// bytes written are the same either way. Input and output may sit at any address; in place
// (in == out) is allowed, other overlaps are not.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_PIXEL_SHUFFLES_AT_RUNTIME 1
#endif

namespace PixelWords
{
// B G R A <-> R G B A: the first and third byte of each pixel change places.
void SwapRedAndBlue(const void* in, void* out, size_t count);
// R G B A -> A R G B: each pixel's last byte moves to the front.
void RGBAToARGB(const void* in, void* out, size_t count);
// B G R A -> A R G B: each pixel's bytes reversed.
void ReverseBytes(const void* in, void* out, size_t count);

// Whether the eight-pixel steps are taken (the processor has them and tests have not switched
// them off). AllowWideShuffles returns the previous setting; for tests of the narrow road.
bool WideShuffles();
bool AllowWideShuffles(bool allowed);

// The B G R A word at a position read as an R G B A pixel: an array built from a range of these
// is filled by the conversion itself, with no zeroing pass before it.
template<class Pixel>
struct RedBlueSwappedReader
{
    static_assert(sizeof(Pixel) == 4 && std::is_trivially_copyable_v<Pixel>, "a pixel is one 32-bit word");
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Pixel;
    using difference_type = std::ptrdiff_t;
    using pointer = const Pixel*;
    using reference = Pixel;

    const uint32_t* word = nullptr;

    Pixel operator*() const
    {
        const uint32_t v = *word;
        const uint32_t swapped = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        return std::bit_cast<Pixel>(swapped);
    }
    Pixel operator[](difference_type n) const { return *(*this + n); }
    RedBlueSwappedReader& operator++()
    {
        ++word;
        return *this;
    }
    RedBlueSwappedReader operator++(int)
    {
        RedBlueSwappedReader before = *this;
        ++word;
        return before;
    }
    RedBlueSwappedReader& operator--()
    {
        --word;
        return *this;
    }
    RedBlueSwappedReader operator--(int)
    {
        RedBlueSwappedReader before = *this;
        --word;
        return before;
    }
    RedBlueSwappedReader& operator+=(difference_type n)
    {
        word += n;
        return *this;
    }
    RedBlueSwappedReader& operator-=(difference_type n)
    {
        word -= n;
        return *this;
    }
    RedBlueSwappedReader operator+(difference_type n) const { return {word + n}; }
    friend RedBlueSwappedReader operator+(difference_type n, RedBlueSwappedReader r) { return {r.word + n}; }
    RedBlueSwappedReader operator-(difference_type n) const { return {word - n}; }
    difference_type operator-(const RedBlueSwappedReader& other) const { return word - other.word; }
    bool operator==(const RedBlueSwappedReader& other) const { return word == other.word; }
    auto operator<=>(const RedBlueSwappedReader& other) const { return word <=> other.word; }
};

namespace Detail
{
template<class Pixel>
std::vector<Pixel> NewRedBlueSwappedNarrow(const uint32_t* words, size_t count)
{
    return std::vector<Pixel>(RedBlueSwappedReader<Pixel>{words}, RedBlueSwappedReader<Pixel>{words + count});
}

#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
// The same construction compiled for 256-bit registers: the array's fill loop is inlined here.
template<class Pixel>
__attribute__((target("avx2"))) std::vector<Pixel> NewRedBlueSwappedWide(const uint32_t* words, size_t count)
{
    return std::vector<Pixel>(RedBlueSwappedReader<Pixel>{words}, RedBlueSwappedReader<Pixel>{words + count});
}
#endif
} // namespace Detail

// A new array of `count` pixels: the B G R A words as R G B A.
template<class Pixel>
std::vector<Pixel> NewRedBlueSwapped(const uint32_t* words, size_t count)
{
#if defined(ORVANE_PIXEL_SHUFFLES_AT_RUNTIME)
    if (WideShuffles())
        return Detail::NewRedBlueSwappedWide<Pixel>(words, count);
#endif
    return Detail::NewRedBlueSwappedNarrow<Pixel>(words, count);
}
} // namespace PixelWords

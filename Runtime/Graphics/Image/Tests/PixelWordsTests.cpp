/*
 * Checks the routines that reorder the four bytes of a pixel, comparing them with a plain
 * byte-by-byte model. A table pairs each routine with its byte order, and the tests run with wide
 * shuffles allowed and then disallowed, so that both settings must give the same bytes. That
 * setting outlives a call, so each test remembers the previous value and sets it back at its end.
 */
#include "Runtime/Graphics/Image/PixelWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace PixelWordsTesting
{
using Bytes = std::vector<uint8_t>;

struct Order
{
    const char* name;
    void (*convert)(const void*, void*, size_t);
    // Which input byte each output byte of a pixel takes.
    std::array<int, 4> from;
};

// The last test uses entry 0 as the model for swapping red and blue, so that entry has to stay
// first.
const Order kOrders[] = {
    {"B G R A <-> R G B A", &PixelWords::SwapRedAndBlue, {2, 1, 0, 3}},
    {"R G B A -> A R G B", &PixelWords::RGBAToARGB, {3, 0, 1, 2}},
    {"B G R A -> A R G B", &PixelWords::ReverseBytes, {3, 2, 1, 0}},
};

// Every byte distinct within a run of 64 pixels, so a byte taken from the wrong place or the
// wrong pixel shows.
Bytes Pixels(size_t count)
{
    // The step of 7 is odd, so i * 7 + 3 runs through all 256 byte values before it repeats, which
    // is 64 pixels.
    Bytes bytes(count * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

Bytes Expected(const Bytes& in, const Order& order)
{
    Bytes out(in.size());
    for (size_t p = 0; p < in.size() / 4; ++p)
        for (int b = 0; b < 4; ++b)
            out[p * 4 + b] = in[p * 4 + order.from[b]];
    return out;
}

// Runs switch between the eight-pixel steps and the pixel-by-pixel tail at every count near a
// step's end; the buffers sit at odd addresses and the bytes around the output stay untouched.
TEST(PixelWordsTest, EachOrderWritesEveryPixelAndNothingAroundIt)
{
    // The call returns the setting it replaces, which is why the first change also serves to read
    // the old value.
    const bool wideBefore = PixelWords::AllowWideShuffles(true);
    for (const bool wide : {true, false})
    {
        PixelWords::AllowWideShuffles(wide);
        for (const Order& order : kOrders)
            for (const size_t count : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 64u, 101u})
                for (const size_t offset : {0u, 1u, 3u})
                {
                    const Bytes pixels = Pixels(count);
                    const Bytes expected = Expected(pixels, order);
                    Bytes in(offset + pixels.size() + 8, 0xEE);
                    std::copy(pixels.begin(), pixels.end(), in.begin() + static_cast<std::ptrdiff_t>(offset));
                    // The output starts two bytes further in than the input, so the two differ in
                    // alignment. Its 0xA5 filler differs from the 0xEE around the input, which
                    // tells an untouched byte from one copied out of the input's surroundings.
                    Bytes out(offset + 2 + pixels.size() + 8, 0xA5);
                    order.convert(in.data() + offset, out.data() + offset + 2, count);
                    const std::string where = std::string(order.name) + (wide ? ", wide" : ", narrow") + ", count " +
                                              std::to_string(count) + ", offset " + std::to_string(offset);
                    EXPECT_EQ(Bytes(out.begin() + offset + 2, out.begin() + offset + 2 + pixels.size()), expected)
                        << where;
                    for (size_t i = 0; i < offset + 2; ++i)
                        ASSERT_EQ(out[i], 0xA5) << where << ": byte " << i << " before the output";
                    for (size_t i = offset + 2 + pixels.size(); i < out.size(); ++i)
                        ASSERT_EQ(out[i], 0xA5) << where << ": byte " << i << " after the output";

                    // In place, over the same bytes.
                    Bytes same = pixels;
                    // In place, a pixel's four bytes have to be read before any of them is
                    // overwritten; otherwise a swap would duplicate a channel.
                    order.convert(same.data(), same.data(), count);
                    EXPECT_EQ(same, expected) << where << ", in place";
                }
    }
    PixelWords::AllowWideShuffles(wideBefore);
}

// Four single bytes without padding, so the struct has the size of a 32-bit word and can be
// compared by copying 4 bytes.
struct Pixel
{
    uint8_t r, g, b, a;
};

TEST(PixelWordsTest, ANewSwappedArrayHoldsEachWordWithRedAndBlueChanged)
{
    const bool wideBefore = PixelWords::AllowWideShuffles(true);
    for (const bool wide : {true, false})
    {
        PixelWords::AllowWideShuffles(wide);
        for (const size_t count : {0u, 1u, 5u, 8u, 13u, 40u, 185u})
        {
            const Bytes bytes = Pixels(count);
            std::vector<uint32_t> words(count);
            // Copying the bytes keeps their order in memory whatever the machine's byte order, so
            // the same model fits here as for the raw buffers.
            for (size_t i = 0; i < count; ++i)
                std::memcpy(&words[i], bytes.data() + i * 4, 4);
            const std::vector<Pixel> made = PixelWords::NewRedBlueSwapped<Pixel>(words.data(), count);
            ASSERT_EQ(made.size(), count);
            Bytes got(count * 4);
            for (size_t i = 0; i < count; ++i)
                std::memcpy(got.data() + i * 4, &made[i], 4);
            EXPECT_EQ(got, Expected(bytes, kOrders[0])) << (wide ? "wide" : "narrow") << ", count " << count;
        }
    }
    PixelWords::AllowWideShuffles(wideBefore);
}
} // namespace PixelWordsTesting

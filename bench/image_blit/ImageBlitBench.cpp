// Each pair runs the same work through the engine's blitter and through its baseline on the
// same pixels: pixman's composite SRC for conversions and the bilinear shrink (pixman's
// formats are native-endian words, so a8b8g8r8 is the byte order R, G, B, A), raw stbir_resize
// for the high-quality mode, memcpy for a copy of the same bytes.
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <pixman.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Each benchmark fills a source with repeatable noise, wraps source and target in the image type
// of the library it measures, and converts, shrinks or copies inside the timed loop. Setup and
// allocation of the pixel buffers stay outside the loop. The conversion rows pick their formats
// from kPairs by the benchmark argument, so equal arguments on the engine and pixman sides mean
// equal work.
constexpr int kSide = 1024;

// The fixed seed gives both sides of a pair identical bytes. The result is 16 bytes longer than
// asked, so the vector's size is not the image size.
std::vector<uint8_t> Noise(size_t bytes)
{
    std::vector<uint8_t> out(bytes + 16);
    std::mt19937 random(7);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// The two halves of an entry must describe the same bytes in memory, once in the engine's naming
// and once in pixman's.
struct Pair
{
    TextureFormat from, to;
    pixman_format_code_t pixmanFrom, pixmanTo;
};

// On a little-endian machine the last-named channel of a pixman format is the lowest byte:
// b8g8r8a8 lies in memory as A, R, G, B, which is ARGB32, and b8g8r8 as R, G, B.
const Pair kPairs[] = {
    {kTexFormatRGBA32, kTexFormatARGB32, PIXMAN_a8b8g8r8, PIXMAN_b8g8r8a8},
    {kTexFormatARGB32, kTexFormatRGBA32, PIXMAN_b8g8r8a8, PIXMAN_a8b8g8r8},
    {kTexFormatRGB565, kTexFormatRGB24, PIXMAN_r5g6b5, PIXMAN_b8g8r8},
};

int RowBytes(int width, TextureFormat format)
{
    // Rounds up to a multiple of 4: five RGB24 pixels take 15 bytes and get a row of 16. At 1,024
    // pixels the formats used here need no padding.
    return (width * GetBytesFromTextureFormat(format) + 3) & ~3; // pixman rows are word aligned
}

void BM_Convert(benchmark::State& state)
{
    const Pair& pair = kPairs[state.range(0)];
    std::vector<uint8_t> source = Noise(static_cast<size_t>(RowBytes(kSide, pair.from)) * kSide);
    std::vector<uint8_t> target(static_cast<size_t>(RowBytes(kSide, pair.to)) * kSide + 16);
    const ImageReference from(kSide, kSide, RowBytes(kSide, pair.from), pair.from, source.data());
    ImageReference to(kSide, kSide, RowBytes(kSide, pair.to), pair.to, target.data());
    for (auto _ : state)
    {
        to.BlitImage(from);
        benchmark::DoNotOptimize(target.data());
    }
    // Counted as 4 bytes a pixel whatever the pair, here and in the pixman row, so the rates
    // within a pair are comparable.
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

void BM_ConvertPixman(benchmark::State& state)
{
    const Pair& pair = kPairs[state.range(0)];
    std::vector<uint8_t> source = Noise(static_cast<size_t>(RowBytes(kSide, pair.from)) * kSide);
    std::vector<uint8_t> target(static_cast<size_t>(RowBytes(kSide, pair.to)) * kSide + 16);
    // pixman works directly on the vector's memory and does not take ownership, so the vectors
    // must outlive the images. The stride is in bytes although the pointer is to 32-bit words.
    pixman_image_t* from = pixman_image_create_bits(
        pair.pixmanFrom, kSide, kSide, reinterpret_cast<uint32_t*>(source.data()), RowBytes(kSide, pair.from));
    pixman_image_t* to = pixman_image_create_bits(pair.pixmanTo, kSide, kSide,
                                                  reinterpret_cast<uint32_t*>(target.data()), RowBytes(kSide, pair.to));
    for (auto _ : state)
    {
        // SRC with no mask overwrites the target, which leaves pure format conversion.
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(target.data());
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

void BM_BilinearHalf(benchmark::State& state)
{
    std::vector<uint8_t> source = Noise(size_t(kSide) * kSide * 4);
    std::vector<uint8_t> target(size_t(kSide / 2) * (kSide / 2) * 4 + 16);
    const ImageReference from(kSide, kSide, kSide * 4, kTexFormatRGBA32, source.data());
    ImageReference to(kSide / 2, kSide / 2, kSide / 2 * 4, kTexFormatRGBA32, target.data());
    for (auto _ : state)
    {
        to.BlitImage(from, ImageReference::BLIT_BILINEAR);
        benchmark::DoNotOptimize(target.data());
    }
}

void BM_BilinearHalfPixman(benchmark::State& state)
{
    std::vector<uint8_t> source = Noise(size_t(kSide) * kSide * 4);
    std::vector<uint8_t> target(size_t(kSide / 2) * (kSide / 2) * 4 + 16);
    pixman_image_t* from =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide, kSide, reinterpret_cast<uint32_t*>(source.data()), kSide * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide / 2, kSide / 2,
                                                  reinterpret_cast<uint32_t*>(target.data()), kSide / 2 * 4);
    pixman_transform_t scale;
    // A pixman transform maps target positions to source positions, so halving the image takes a
    // scale of 2, not 0.5. The centre of target pixel 0, at 0.5, lands on 1.0, midway between
    // source pixels 0 and 1, and the bilinear filter averages them.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(from, &scale);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kSide / 2, kSide / 2);
        benchmark::DoNotOptimize(target.data());
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
}

void BM_HighQualityHalf(benchmark::State& state)
{
    std::vector<uint8_t> source = Noise(size_t(kSide) * kSide * 4);
    std::vector<uint8_t> target(size_t(kSide / 2) * (kSide / 2) * 4 + 16);
    const ImageReference from(kSide, kSide, kSide * 4, kTexFormatRGBA32, source.data());
    ImageReference to(kSide / 2, kSide / 2, kSide / 2 * 4, kTexFormatRGBA32, target.data());
    for (auto _ : state)
    {
        to.BlitImage(from, 0, ImageReference::BLIT_HIGH_QUALITY);
        benchmark::DoNotOptimize(target.data());
    }
}

void BM_HighQualityHalfStbir(benchmark::State& state)
{
    std::vector<uint8_t> source = Noise(size_t(kSide) * kSide * 4);
    std::vector<uint8_t> target(size_t(kSide / 2) * (kSide / 2) * 4 + 16);
    for (auto _ : state)
    {
        // Four channels with alpha at index 3 and no flags: stbir weights the colours by alpha
        // while filtering and divides it out afterwards. The linear colour space means no sRGB
        // conversion.
        stbir_resize(source.data(), kSide, kSide, kSide * 4, target.data(), kSide / 2, kSide / 2, kSide / 2 * 4,
                     STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL,
                     STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(target.data());
    }
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source = Noise(size_t(kSide) * kSide * 4);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state)
    {
        // The length is the image's 4 MiB and leaves out the 16 extra bytes that Noise added to
        // both vectors.
        std::memcpy(target.data(), source.data(), size_t(kSide) * kSide * 4);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
} // namespace

// DenseRange includes both ends, so 0 to 2 covers the three entries of kPairs. A new entry needs a
// wider range on both conversion rows.
BENCHMARK(BM_Convert)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertPixman)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BilinearHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BilinearHalfPixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighQualityHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighQualityHalfStbir)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// The cache file of one 1024 x 1024 RGBA32 output with its whole mip chain: our encode (LZ4
// block plus header) and decode (checks, allocation and LZ4) against the raw library calls on
// the same bytes.
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Substance/ProceduralTextureCache.h"
#include "Runtime/Graphics/SubstanceSystem.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstring>
#include <vector>

namespace
{
// Measures a round trip, pixels to compressed bytes and back, twice over the same input: through
// the cache file's encode and decode, and through LZ4 alone. Both loops borrow one pixel buffer
// that is built on first use and kept until the process ends. Output buffers are made inside each
// loop, so both timings include allocation.
constexpr int kSide = 1024;

// Pixels with the structure of a generated output: smooth gradients, cells and some noise.
const std::vector<uint8_t>& Pixels()
{
    static const std::vector<uint8_t> pixels = []
    {
        // The offset of the level after the last one is the size of the whole chain. A side of
        // 1024 has 11 levels, and level 0 alone takes 4,194,304 bytes.
        const int bytes =
            CalculateMipMapOffset(kSide, kSide, kTexFormatRGBA32, CalculateMipMapCount3D(kSide, kSide, 1));
        std::vector<uint8_t> p(static_cast<size_t>(bytes));
        uint32_t seed = 12345;
        for (size_t i = 0; i < p.size(); i += 4)
        {
            // The fixed seed and the wrap at 32 bits give the same bytes on every run, so timings
            // stay comparable.
            seed = seed * 1664525u + 1013904223u;
            const size_t pixel = i / 4;
            // Rows wrap at kSide, so the smaller levels continue the pattern instead of being
            // scaled down: pixel 1,048,576, the first after level 0, gets x 0 and y 0 again.
            const int x = static_cast<int>(pixel % kSide), y = static_cast<int>(pixel / kSide % kSide);
            p[i] = static_cast<uint8_t>(x / 4);
            // Cells are 64 pixels wide: x 70, y 10 gives 1 + 0, odd, so 200; x 70, y 70 gives 1 +
            // 1, even, so 40.
            p[i + 1] = static_cast<uint8_t>(((x / 64 + y / 64) & 1) ? 200 : 40);
            p[i + 2] = static_cast<uint8_t>((seed >> 24) & 0x0F);
            p[i + 3] = 255;
        }
        return p;
    }();
    return pixels;
}

SubstanceTexture_ Texture()
{
    SubstanceTexture_ t;
    // Borrowed from a const vector, so nothing may write through this pointer or free it.
    t.buffer = const_cast<uint8_t*>(Pixels().data());
    t.level0Width = kSide;
    t.level0Height = kSide;
    t.mipmapCount = 0;
    return t;
}

void BM_CacheFileEncodeDecode(benchmark::State& state)
{
    const SubstanceTexture_ texture = Texture();
    for (auto _ : state)
    {
        const std::vector<uint8_t> file = EncodeProceduralCacheFile(texture);
        SubstanceTexture_ out;
        if (!DecodeProceduralCacheFile(file.data(), file.size(), out, false))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.buffer);
        // The decoded buffer belongs to this loop and goes back every round, or each iteration
        // would leak a whole chain.
        SubstanceSystem::OnFree(out.buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Pixels().size()));
}
BENCHMARK(BM_CacheFileEncodeDecode)->Unit(benchmark::kMillisecond);

void BM_RawLz4CompressDecompress(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = Pixels();
    const int size = static_cast<int>(pixels.size());
    for (auto _ : state)
    {
        // Room for the worst case, so compression can't fail for lack of space.
        std::vector<uint8_t> compressed(static_cast<size_t>(LZ4_compressBound(size)));
        const int n =
            LZ4_compress_default(reinterpret_cast<const char*>(pixels.data()),
                                 reinterpret_cast<char*>(compressed.data()), size, static_cast<int>(compressed.size()));
        std::vector<uint8_t> out(static_cast<size_t>(size));
        // Takes n, not compressed.size(): the vector has the worst-case size, and only its first n
        // bytes are the block.
        const int m = LZ4_decompress_safe(reinterpret_cast<const char*>(compressed.data()),
                                          reinterpret_cast<char*>(out.data()), n, size);
        if (m != size)
            state.SkipWithError("raw decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_RawLz4CompressDecompress)->Unit(benchmark::kMillisecond);
} // namespace

// 1024 x 1024 images. ASTC 4x4 and 8x8: DecompressNativeTextureFormat (per-thread contexts,
// the size checks) against astcenc_decompress_image on one context made outside the loop.
// PVRTC 4 and 2 bits a pixel: the decoder against memcpy of the 4 MB it writes. The smoke run
// decodes 256 x 256 images: compressing the 1024 x 1024 ones is most of its time under the
// sanitizers.
#include "Runtime/Graphics/Image/Tests/ASTCTestImages.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "bench/common/BenchSmoke.h"

#include <astcenc.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Times the decoding of one square image per iteration, with inputs and output buffers prepared
// before the timed loop starts. The engine and raw codec runs draw the same ASTC blocks from a
// shared cache, so they differ only in the path to the decoder. Rates count the bytes written, not
// the compressed bytes read, so every figure can be set beside the memcpy run.
const int kSide = BenchSmoke::Size(1024, 256);

// Compresses on the first request for a block size and keeps the result, since the library may
// call a benchmark several times while it settles the iteration count. The block edge is the
// index, so it must stay below 13.
const std::vector<uint8_t>& ASTCBlocks(int block)
{
    static std::vector<uint8_t> blocks[13];
    if (blocks[block].empty())
    {
        std::vector<uint8_t> pixels;
        blocks[block] = ASTCTestImages::Compress(kSide, kSide, block, pixels);
    }
    return blocks[block];
}

// Each edge other than 4 gets 57, so a further Arg in the ASTC benchmarks needs its own case.
TextureFormat ASTCFormat(int block)
{
    return static_cast<TextureFormat>(block == 4 ? 54 : 57);
}

void BM_ASTC_Engine(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& blocks = ASTCBlocks(block);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(ASTCFormat(block), kSide, kSide, blocks.data(), blocks.size(), kSide, kSide,
                                      out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}
BENCHMARK(BM_ASTC_Engine)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ASTC_RawCodec(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& blocks = ASTCBlocks(block);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    astcenc_config config;
    // Decompress-only leaves out the setup that only compression needs.
    astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context* context = nullptr;
    // A context for one thread resets itself on each decompress call, which is why the loop can
    // reuse it without astcenc_decompress_reset.
    astcenc_context_alloc(&config, 1, &context);
    // astcenc takes an array of slice pointers. With a depth of 1, the address of this variable
    // serves as that array, so it must live as long as the image.
    void* slice = out.data();
    astcenc_image image{unsigned(kSide), unsigned(kSide), 1, ASTCENC_TYPE_U8, &slice};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &identity, 0);
        benchmark::DoNotOptimize(out.data());
    }
    astcenc_context_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}
BENCHMARK(BM_ASTC_RawCodec)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PVRTC_Engine(benchmark::State& state)
{
    const bool twoBit = state.range(0) == 2;
    const TextureFormat format = twoBit ? kTexFormatPVRTC_RGBA2 : kTexFormatPVRTC_RGBA4;
    std::vector<uint8_t> blocks(CalculateImageSize(kSide, kSide, format));
    // Every bit pattern is a decodable PVRTC block, so noise will do as input. The fixed seed
    // gives each run the same blocks.
    std::mt19937 random(7);
    for (uint8_t& byte : blocks)
        byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(format, kSide, kSide, blocks.data(), blocks.size(), kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}
BENCHMARK(BM_PVRTC_Engine)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PVRTC_MemcpyOfTheOutput(benchmark::State& state)
{
    // Both buffers are filled on construction, so first-touch page faults fall outside the loop.
    std::vector<uint8_t> from(static_cast<size_t>(kSide) * kSide * 4, 1), to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * to.size());
}
BENCHMARK(BM_PVRTC_MemcpyOfTheOutput)->Unit(benchmark::kMillisecond);
} // namespace

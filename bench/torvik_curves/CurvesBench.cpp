// Clip curves of the animation runtime beside their baselines: streamed playback at 60 fps over
// a 10 s clip (seek and cubic evaluation) against a Horner loop over the same cache, backward
// seeks, and dense sampling against a two-frame lerp loop and a copy of the two frames.
#include "Runtime/torvik/Testing/ClipBuilder.h"
#include "Runtime/torvik/animation/curvedata.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace torvik::animation;

constexpr float kDuration = 10.0f;
// Equals kDuration * 60, so the two must change together. The last frame falls at 599 / 60, about
// 9.983 s, still inside the clip.
constexpr int kFrames = 600; // 60 fps

// A random streamed clip with its playback memory and output. The generator is seeded with the
// curve count, so the playback, Horner and seek runs get the same clip for the same Arg.
struct Streamed
{
    explicit Streamed(uint32_t curves) : allocator(kMemAnimation), out(curves)
    {
        std::mt19937 rng(curves);
        built.SetStream(torvik_testing::EncodeStream(torvik_testing::RandomSegments(rng, curves, kDuration)), curves);
        // Comes after SetStream because the memory is created for the finished clip. The
        // destructor returns it through the same allocator, which is still alive at that point.
        CreateStreamedClipMemory(built.clip.m_StreamedClip, memory, allocator);
    }
    ~Streamed() { DestroyStreamedClipMemory(memory, allocator); }
    torvik_testing::BuiltClip built;
    torvik::memory::TorvikAllocator allocator;
    StreamedClipMemory memory;
    std::vector<float> out;
};

void BM_StreamedPlayback(benchmark::State& state)
{
    Streamed s(uint32_t(state.range(0)));
    for (auto _ : state)
    {
        // Time only moves forward within a pass, but each pass after the first starts with a jump
        // from 9.983 s back to 0, so one backward seek is included per 600 samples.
        for (int f = 0; f < kFrames; ++f)
            SampleClip(s.built.clip.m_StreamedClip, s.memory, f / 60.0f, s.out.data());
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * state.range(0));
}
BENCHMARK(BM_StreamedPlayback)->Arg(64)->Arg(256)->Arg(1024);

// The same cache evaluated at the same times with no seek: the cost of the cubics alone.
void BM_HornerBaseline(benchmark::State& state)
{
    Streamed s(uint32_t(state.range(0)));
    // One seek fills the cache, which then stays fixed. For most frames the polynomials are
    // evaluated far from their segment, so the results are not the clip's values, but the
    // arithmetic is the same.
    SeekClip(s.built.clip.m_StreamedClip, s.memory, 5.0f);
    const StreamedCacheEntry* cache = s.memory.caches;
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state)
    {
        for (int f = 0; f < kFrames; ++f)
        {
            const float t = f / 60.0f;
            for (uint32_t i = 0; i < n; ++i)
            {
                const float dt = t - cache[i].time;
                // Three multiplications and three additions per curve. With coefficients 1, 2, 3,
                // 4 and dt = 2 the steps give 4, 11 and 26.
                s.out[i] =
                    ((cache[i].coeff[0] * dt + cache[i].coeff[1]) * dt + cache[i].coeff[2]) * dt + cache[i].coeff[3];
            }
        }
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * state.range(0));
}
BENCHMARK(BM_HornerBaseline)->Arg(64)->Arg(256)->Arg(1024);

// Each seek goes back to a random time: the stream is replayed from its start.
void BM_StreamedBackwardSeek(benchmark::State& state)
{
    Streamed s(uint32_t(state.range(0)));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> time(0.0f, kDuration);
    // Times are drawn in advance so that the random generator stays out of the loop.
    std::vector<float> times(256);
    for (float& t : times)
        t = time(rng);
    size_t k = 0;
    for (auto _ : state)
    {
        // Moving to the end first makes the next sample a step back whatever time is picked. This
        // forward seek is timed too.
        SeekClip(s.built.clip.m_StreamedClip, s.memory, kDuration);
        // The mask cycles through the 256 times, so it relies on that count being a power of two.
        SampleClip(s.built.clip.m_StreamedClip, s.memory, times[k++ & 255], s.out.data());
        benchmark::DoNotOptimize(s.out.data());
    }
}
BENCHMARK(BM_StreamedBackwardSeek)->Arg(64)->Arg(256)->Arg(1024);

// A baked clip of 300 frames at 30 per second. Curve c at frame f holds c * 0.5 + f, so curve 3 at
// frame 10 is 11.5.
struct Dense
{
    explicit Dense(uint32_t curves) : out(curves)
    {
        built.BakeDense(curves, 300, 30.0f, 0.0f, [](uint32_t c, int32_t f) { return float(c) * 0.5f + f; });
    }
    torvik_testing::BuiltClip built;
    std::vector<float> out;
};

void BM_DenseSample(benchmark::State& state)
{
    Dense d(uint32_t(state.range(0)));
    float t = 0.0f;
    for (auto _ : state)
    {
        SampleClip(d.built.clip.m_DenseClip, t, d.out.data());
        // Wraps just past 9 s, so the latest time sampled is about 9.017 s, or frame 270.5. The
        // lerp loop below uses the same steps and so always finds its right-hand frame.
        t = t > 9.0f ? 0.0f : t + 1.0f / 60.0f;
        benchmark::DoNotOptimize(d.out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DenseSample)->Arg(256)->Arg(4096);

void BM_DenseLerpBaseline(benchmark::State& state)
{
    Dense d(uint32_t(state.range(0)));
    const uint32_t n = uint32_t(state.range(0));
    const float* samples = d.built.samples.data();
    float t = 0.0f;
    for (auto _ : state)
    {
        const float x = t * 30.0f;
        // Truncation equals rounding down because t is never negative. At t = 1.05, x is 31.5,
        // giving frame 31 and a blend of 0.5.
        const int frame = int(x);
        const float blend = x - float(frame);
        // Samples are stored frame by frame with n curves in each, so the next frame starts n
        // floats further on.
        const float* left = samples + size_t(frame) * n;
        const float* right = left + n;
        for (uint32_t c = 0; c < n; ++c)
            d.out[c] = left[c] + (right[c] - left[c]) * blend;
        t = t > 9.0f ? 0.0f : t + 1.0f / 60.0f;
        benchmark::DoNotOptimize(d.out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DenseLerpBaseline)->Arg(256)->Arg(4096);

void BM_DenseCopyBaseline(benchmark::State& state)
{
    Dense d(uint32_t(state.range(0)));
    const uint32_t n = uint32_t(state.range(0));
    std::vector<float> two(2 * n);
    for (auto _ : state)
    {
        // Copies frames 100 and 101, the amount of data one interpolated sample has to read: 2048
        // bytes for 256 curves.
        std::memcpy(two.data(), d.built.samples.data() + 100 * n, 2 * n * sizeof(float));
        benchmark::DoNotOptimize(two.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DenseCopyBaseline)->Arg(256)->Arg(4096);
} // namespace

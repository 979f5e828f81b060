// Unpacking a compressed rotation curve of 10,000 keys beside a memcpy of the unpacked keys.
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Packs one generated curve on first use, then times unpacking it into the same output curve. The
// memcpy row moves kKeys unpacked keys' worth of bytes, and both rows report kKeys items per
// iteration, so their item rates compare directly.
constexpr int kKeys = 10000;

const CompressedAnimationCurve& Packed()
{
    static const CompressedAnimationCurve s_Packed = []
    {
        QuaternionCurve curve;
        curve.path = "Root/Spine";
        for (int k = 0; k < kKeys; ++k)
        {
            const float half = float(k) * 0.0005f;
            // Key k lies at k/30 s with a half angle of k * 0.0005: key 9999 is at 333.3 s, a turn
            // of about 10 radians about y. Sine and cosine of one half angle give a unit
            // quaternion.
            KeyframeTpl<Quaternionf> key(float(k) / 30.0f, Quaternionf(0, std::sin(half), 0, std::cos(half)));
            key.inSlope = Quaternionf(0, std::cos(half) * 0.0005f, 0, -std::sin(half) * 0.0005f);
            key.outSlope = key.inSlope;
            curve.curve.GetKeys().push_back(key);
        }
        CompressedAnimationCurve packed;
        packed.CompressQuatCurve(curve);
        return packed;
    }();
    return s_Packed;
}

void BM_UnpackCurve(benchmark::State& state)
{
    // Fetched before the loop, so generating and compressing the curve is not timed.
    const CompressedAnimationCurve& packed = Packed();
    QuaternionCurve out;
    for (auto _ : state)
    {
        packed.DecompressQuatCurve(out);
        benchmark::DoNotOptimize(out.curve.GetKeys().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeys);
}
BENCHMARK(BM_UnpackCurve);

void BM_UnpackCurveMemcpyBaseline(benchmark::State& state)
{
    const size_t bytes = size_t(kKeys) * sizeof(KeyframeTpl<Quaternionf>);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeys);
}
BENCHMARK(BM_UnpackCurveMemcpyBaseline);
} // namespace

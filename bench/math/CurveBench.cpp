// Keyframed curve evaluation: the cached path (monotone time sweeps, as particles, audio and
// animation advance) against random times (key search on every call). No baseline library:
// the numbers are reported as they are.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int kKeyCount = 64;
// Sizes the time arrays; one benchmark iteration evaluates a whole array.
constexpr int kSweepScale = 4096;

AnimationCurve MakeCurve(int post)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    AnimationCurve curve;
    for (int i = 0; i < kKeyCount; ++i)
    {
        KeyframeTpl<float> key(static_cast<float>(i), value(rng));
        key.inSlope = value(rng);
        key.outSlope = value(rng);
        curve.AddKey(key);
    }
    curve.SetPostInfinity(post);
    return curve;
}

// Evenly spaced increasing times over [from, to).
std::vector<float> MonotoneTimes(float from, float to, int count)
{
    std::vector<float> times(count);
    for (int i = 0; i < count; ++i)
        times[i] = from + (to - from) * static_cast<float>(i) / static_cast<float>(count);
    return times;
}

std::vector<float> RandomTimes(float from, float to, int count)
{
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> time(from, to);
    std::vector<float> times(count);
    for (float& t : times)
        t = time(rng);
    return times;
}

// One iteration evaluates the whole time array in order.
template<class Eval>
void RunSweep(benchmark::State& state, const std::vector<float>& times, Eval eval)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
            sum += eval(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}

void BM_CurveEvaluateMonotone(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(8);
    // About 4000 evaluations per segment: nearly all hit the cache.
    const std::vector<float> times = MonotoneTimes(0.0f, kKeyCount - 1.0f, kKeyCount * kSweepScale);
    RunSweep(state, times, [&](float t) { return curve.Evaluate(t); });
}
BENCHMARK(BM_CurveEvaluateMonotone);

void BM_CurveEvaluateMonotoneFast(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(8);
    // About 8 evaluations per segment, over the range 64 times: every eighth call misses and
    // searches from its hint.
    std::vector<float> times;
    for (int pass = 0; pass < 64; ++pass)
    {
        const std::vector<float> sweep = MonotoneTimes(0.0f, kKeyCount - 1.0f, 8 * kKeyCount);
        times.insert(times.end(), sweep.begin(), sweep.end());
    }
    RunSweep(state, times, [&](float t) { return curve.Evaluate(t); });
}
BENCHMARK(BM_CurveEvaluateMonotoneFast);

void BM_CurveEvaluateMonotoneLooping(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(2); // repeat after the last key
    const std::vector<float> times = MonotoneTimes(0.0f, 20.0f * kKeyCount, 64 * kSweepScale);
    RunSweep(state, times, [&](float t) { return curve.Evaluate(t); });
}
BENCHMARK(BM_CurveEvaluateMonotoneLooping);

void BM_CurveEvaluateRandom(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(8);
    const std::vector<float> times = RandomTimes(0.0f, kKeyCount - 1.0f, 16 * kSweepScale);
    RunSweep(state, times, [&](float t) { return curve.Evaluate(t); });
}
BENCHMARK(BM_CurveEvaluateRandom);

void BM_CurveEvaluateWithoutCacheRandom(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve(8);
    const std::vector<float> times = RandomTimes(0.0f, kKeyCount - 1.0f, 16 * kSweepScale);
    RunSweep(state, times,
             [&](float t)
             {
                 float v;
                 curve.EvaluateWithoutCache(t, v);
                 return v;
             });
}
BENCHMARK(BM_CurveEvaluateWithoutCacheRandom);

void BM_CurveEvaluateClampVec3Monotone(benchmark::State& state)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    AnimationCurveVec3 curve;
    for (int i = 0; i < kKeyCount; ++i)
    {
        KeyframeTpl<Vector3f> key(static_cast<float>(i), Vector3f{value(rng), value(rng), value(rng)});
        key.outSlope = Vector3f{value(rng), value(rng), value(rng)};
        curve.AddKey(key);
    }
    const std::vector<float> times = MonotoneTimes(0.0f, kKeyCount - 1.0f, kKeyCount * kSweepScale);
    RunSweep(state, times,
             [&](float t)
             {
                 const Vector3f v = curve.EvaluateClamp(t);
                 return v.x + v.y + v.z;
             });
}
BENCHMARK(BM_CurveEvaluateClampVec3Monotone);
} // namespace

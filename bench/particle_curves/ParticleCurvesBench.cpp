// The particle modules' per-particle evaluation of 100,000 particles: each curve evaluation mode
// against a plain loop over the same coefficients (Horner for the polynomial forms, the keyframe
// curve's own Evaluate for the slow mode), the seeded random value against a bare xorshift-128
// step, and the two-gradient blend against two optimised gradient lookups and a per-channel lerp.
// Each pair's rows share a name but for the "Baseline" suffix; items/s is per particle.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Utilities/Rand.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int kParticles = 100000;

// Index i is one particle across all three vectors: its age for the curve, its random value for
// blending two curves, and its seed for drawn values and gradient weights.
struct Particles
{
    std::vector<float> age;
    std::vector<float> random;
    std::vector<uint32_t> seed;
};

const Particles& GetParticles()
{
    // The lambda runs once, on first use, and the result is const, so every benchmark reads the
    // same particles whichever runs first.
    static const Particles particles = []
    {
        Particles p;
        std::mt19937 rng(188);
        // The range is half open: 0 can occur, and 1 is the excluded upper end.
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kParticles; ++i)
        {
            p.age.push_back(unit(rng));
            p.random.push_back(unit(rng));
            p.seed.push_back(rng());
        }
        return p;
    }();
    return particles;
}

KeyframeTpl<float> Key(float time, float value, float in, float out)
{
    KeyframeTpl<float> k(time, value);
    k.inSlope = in;
    k.outSlope = out;
    return k;
}

// Three keys: two segments, so the optimised form's split is taken about half the time.
MinMaxCurve MakeCurve(int state, bool optimisable)
{
    MinMaxCurve curve;
    AnimationCurve& max = curve.GetEditorCurvesForEdit().max;
    // Replaced by a fresh curve so the keys below do not follow any the MinMaxCurve started with.
    max = AnimationCurve();
    // Keys are appended in rising time (0, 0.45, then 0.7 if present, then 1); nothing here sorts
    // them.
    max.GetKeys().push_back(Key(0.0f, 0.0f, 0.0f, 3.0f));
    max.GetKeys().push_back(Key(0.45f, 1.0f, 0.5f, -0.5f));
    // The extra key makes three segments, while the polynomial form holds two, so this curve has
    // to go through the slow mode.
    if (!optimisable)
        max.GetKeys().push_back(Key(0.7f, 0.8f, 0.0f, 0.0f));
    max.GetKeys().push_back(Key(1.0f, 0.2f, -1.0f, 0.0f));
    AnimationCurve& min = curve.GetEditorCurvesForEdit().min;
    // Copied after all of max's keys are in, so both curves have the same key times and therefore
    // the same split. The baseline relies on this when it uses max's split for min as well.
    min = max;
    // Only the values are halved. The slopes stay, so between keys min is not simply half of max.
    for (KeyframeTpl<float>& k : min.GetKeys())
        k.value *= 0.5f;
    curve.SetScalar(2.0f);
    curve.SetMinMaxState(state);
    return curve;
}

// The loop a module runs once it has chosen the mode for the batch.
template<ParticleSystemCurveEvalMode kMode>
void RunMode(benchmark::State& state, const MinMaxCurve& curve)
{
    const Particles& p = GetParticles();
    std::vector<float> out(kParticles);
    // Kept for the whole run, so whatever the evaluation caches carries over from particle to
    // particle and from pass to pass.
    MinMaxCurveEvalCache cache;
    for (auto _ : state)
    {
        // The mode is a template argument, so the choice of evaluation is made at compile time and
        // costs no test per particle.
        for (int i = 0; i < kParticles; ++i)
            out[i] = EvaluateForMode<kMode>(curve, p.age[i], p.random[i], cache);
        benchmark::DoNotOptimize(out.data());
        // Tells the compiler that memory may be read here, so the writes to out have to be carried
        // out on every pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_CurveEvalMode(benchmark::State& state, ParticleSystemCurveEvalMode mode, int curveState, bool optimisable)
{
    const MinMaxCurve curve = MakeCurve(curveState, optimisable);
    // The curve chooses its own mode from its keys and state. If that is not the mode the row is
    // named for, the row reports an error instead of timing another path under that name.
    if (curve.GetEvalMode() != mode)
    {
        state.SkipWithError("the curve does not take this mode");
        return;
    }
    // Turns the run-time mode into the template argument RunMode needs, once per run and outside
    // the timed loop.
    switch (mode)
    {
    case kEvalConstant:
        RunMode<kEvalConstant>(state, curve);
        break;
    case kEvalOptimized:
        RunMode<kEvalOptimized>(state, curve);
        break;
    case kEvalOptimizedMinMax:
        RunMode<kEvalOptimizedMinMax>(state, curve);
        break;
    case kEvalSlow:
        RunMode<kEvalSlow>(state, curve);
        break;
    }
}
BENCHMARK_CAPTURE(BM_CurveEvalMode, Constant, kEvalConstant, kCurveStateConstant, true);
BENCHMARK_CAPTURE(BM_CurveEvalMode, Optimized, kEvalOptimized, kCurveStateCurve, true);
BENCHMARK_CAPTURE(BM_CurveEvalMode, OptimizedMinMax, kEvalOptimizedMinMax, kCurveStateTwoCurves, true);
// Uses the same curve state as the Optimized row; only the fourth key, added by the false, sends
// it to the slow mode.
BENCHMARK_CAPTURE(BM_CurveEvalMode, Slow, kEvalSlow, kCurveStateCurve, false);

float Horner(const float* c, float x)
{
    // Coefficients run from the cube down to the constant. With c = {2, 3, 4, 5} and x = 2 the
    // steps give 7, 18 and 41, the same as 16 + 12 + 8 + 5.
    return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
}

// The same coefficients in plain arrays: what a hand-written loop would do.
void BM_CurveEvalModeBaseline(benchmark::State& state, bool twoCurves)
{
    // The optimisable curve is needed in both cases, because the loop below reads the polynomial
    // segments.
    const MinMaxCurve curve = MakeCurve(twoCurves ? kCurveStateTwoCurves : kCurveStateCurve, true);
    // The first index is the segment, the second the coefficient in the order Horner expects.
    float max[2][4], min[2][4];
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c)
        {
            max[s][c] = curve.GetPolyCurves().max.segments[s].coeff[c];
            min[s][c] = curve.GetPolyCurves().min.segments[s].coeff[c];
        }
    const float split = curve.GetPolyCurves().max.splitTime;
    const Particles& p = GetParticles();
    std::vector<float> out(kParticles);
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            const float t = p.age[i];
            const bool second = t > split;
            // Each segment's polynomial takes time from its own start. With a split at 0.45, t =
            // 0.6 uses the second segment at x = 0.15, while t = 0.45 exactly stays in the first.
            const float x = second ? t - split : t;
            const float hi = Horner(max[second], x);
            // A random value of 1 gives the max curve and 0 the min curve. With hi = 2, a min
            // result of 1 and random 0.25 the output is 0.5 + 0.75 = 1.25. The min curve is
            // evaluated only when there are two.
            out[i] = twoCurves ? hi * p.random[i] + Horner(min[second], x) * (1.0f - p.random[i]) : hi;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK_CAPTURE(BM_CurveEvalModeBaseline, Optimized, false);
BENCHMARK_CAPTURE(BM_CurveEvalModeBaseline, OptimizedMinMax, true);

void BM_CurveEvalModeSlowBaseline(benchmark::State& state)
{
    const MinMaxCurve curve = MakeCurve(kCurveStateCurve, false);
    AnimationCurve max = curve.GetEditorCurves().max;
    // The editor curve holds unscaled keys, so the scalar is applied by hand for each particle: a
    // key value of 1 comes out as 2.
    const float scalar = curve.GetScalar();
    const Particles& p = GetParticles();
    std::vector<float> out(kParticles);
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            out[i] = scalar * max.Evaluate(p.age[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_CurveEvalModeSlowBaseline);

// ---- random values -----------------------------------------------------------------

void BM_Random01PerParticle(benchmark::State& state)
{
    const Particles& p = GetParticles();
    std::vector<float> out(kParticles);
    for (auto _ : state)
    {
        // Each value comes from the particle's own seed and a fixed offset, so the loop carries no
        // generator from one particle to the next.
        for (int i = 0; i < kParticles; ++i)
            out[i] = Random01(p.seed[i], kParticleSystemStartSpeedSeedOffset);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Random01PerParticle);

// One step of a generator that is never reseeded.
void BM_Random01PerParticleBaseline(benchmark::State& state)
{
    std::vector<float> out(kParticles);
    // One generator serves all particles and keeps its state across passes, so seeding is paid for
    // once, outside the loop.
    Rand rand(1);
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            out[i] = rand.GetFloat();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Random01PerParticleBaseline);

// ---- gradients ---------------------------------------------------------------------

MinMaxGradient MakeGradient()
{
    MinMaxGradient gradient;
    const GradientNEW::ColorKey colors[4] = {{ColorRGBAf(1, 0, 0), 0.0f},
                                             {ColorRGBAf(0, 1, 0), 0.3f},
                                             {ColorRGBAf(0, 0, 1), 0.6f},
                                             {ColorRGBAf(1, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[3] = {{1.0f, 0.0f}, {0.2f, 0.5f}, {1.0f, 1.0f}};
    gradient.maxGradient.SetKeys(colors, 4, alphas, 3);
    // The min gradient takes the last three colours, so its first colour key is at 0.3, and the
    // first two alphas, ending at 0.5. The two gradients thus have different key times and each
    // needs its own lookup.
    gradient.minGradient.SetKeys(colors + 1, 3, alphas, 2);
    gradient.minMaxState = kGradientStateTwoGradients;
    return gradient;
}

void BM_GradientTwoGradients(benchmark::State& state)
{
    const MinMaxGradient gradient = MakeGradient();
    OptimizedMinMaxGradient optimized;
    // Converted once before timing; the loop measures evaluation alone.
    gradient.InitializeOptimized(optimized);
    const Particles& p = GetParticles();
    std::vector<ColorRGBA32> out(kParticles);
    for (auto _ : state)
    {
        // The low eight bits of the seed give each particle a fixed blend weight from 0 to 255.
        for (int i = 0; i < kParticles; ++i)
            out[i] = optimized.EvaluateRandom(p.age[i], p.seed[i] & 0xFF);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_GradientTwoGradients);

void BM_GradientTwoGradientsBaseline(benchmark::State& state)
{
    const MinMaxGradient gradient = MakeGradient();
    // The two gradients are optimised separately, so each particle costs two lookups and an
    // explicit blend.
    OptimizedGradient max, min;
    gradient.maxGradient.InitializeOptimized(max);
    gradient.minGradient.InitializeOptimized(min);
    const Particles& p = GetParticles();
    std::vector<ColorRGBA32> out(kParticles);
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            const ColorRGBA32 a = min.Evaluate(p.age[i]);
            const ColorRGBA32 b = max.Evaluate(p.age[i]);
            const int w = int(p.seed[i] & 0xFF);
            ColorRGBA32 c;
            // The difference is taken in int because it can be negative. From a = 100 to b = 200
            // with w = 128 the result is 100 + (12800 >> 8) = 150. At the largest weight, 255, it
            // is 199, so b itself is not quite reached.
            for (int k = 0; k < 4; ++k)
                c[k] = uint8_t(a[k] + (((int(b[k]) - int(a[k])) * w) >> 8));
            out[i] = c;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_GradientTwoGradientsBaseline);

// The general path (no optimised form), for reference.
void BM_GradientEvaluateGeneral(benchmark::State& state)
{
    const MinMaxGradient gradient = MakeGradient();
    const Particles& p = GetParticles();
    std::vector<ColorRGBA32> out(kParticles);
    for (auto _ : state)
    {
        // Takes the same ages and weights as the optimised benchmark, but works from the
        // MinMaxGradient itself for every particle, with no conversion beforehand.
        for (int i = 0; i < kParticles; ++i)
            out[i] = Evaluate(gradient, p.age[i], p.seed[i] & 0xFF);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_GradientEvaluateGeneral);
} // namespace

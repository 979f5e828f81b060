// Particle module rows, each beside its baseline on the same data: one step of the velocity,
// force and limit-velocity modules (constant curves, magnitude limit) over 100,000 particles
// against a plain structure-of-arrays loop doing the same arithmetic; colour over lifetime
// (a two-key gradient) and size over lifetime (a line) into the geometry's temporary arrays
// against a plain loop evaluating the same gradient and curve.
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/Rand.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr size_t kCount = 100000;
constexpr float kDt = 0.02f;

// With a fixed seed, each frame built from this holds identical particles, which is what lets a
// module row and its plain loop be compared. All random values come from one generator, so adding
// or moving a draw changes the values that follow it.
void Fill(ParticleSystemParticles& ps)
{
    Rand random(7);
    ps.array_resize(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        ps.position[i] = Vector3f(0, 0, 0);
        ps.velocity[i] = Vector3f{random.GetFloat() * 4 - 2, random.GetFloat() * 4, random.GetFloat() * 4 - 2};
        ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.size[i] = 1.0f;
        ps.color[i] = ColorRGBA32(255, 255, 255, 255);
        ps.randomSeed[i] = random.Get();
        ps.agePercent[i] = random.GetFloat() * 100;
        ps.invStartLifetime[i] = 0.5f;
        ps.rotation[2][i] = 0.0f;
    }
}

// BuildCurves goes last, after the state and the scalar it has to work from are set.
void Constant(MinMaxCurve& curve, float value)
{
    curve.SetMinMaxState(kCurveStateConstant);
    curve.SetScalar(value);
    curve.BuildCurves();
}

// The inputs of the velocity rows. The same numbers are written out by hand in
// BM_PlainVelocityForceLimitLoop, so a change to a constant here must be made there too.
struct VelocityFrame
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState st;
    ParticleSystemParticles ps;
    VelocityModule velocity;
    ForceModule force;
    ClampVelocityModule clamp;
    VelocityFrame()
    {
        Fill(ps);
        Constant(velocity.GetXCurve(), 0.5f);
        Constant(velocity.GetYCurve(), 0.0f);
        Constant(velocity.GetZCurve(), -0.25f);
        Constant(force.GetXCurve(), 0.0f);
        Constant(force.GetYCurve(), -9.81f);
        Constant(force.GetZCurve(), 0.0f);
        Constant(clamp.GetMagnitude(), 2.5f);
        // The plain loop turns this dampen value into a share for one step: 1 - 0.5^(30 * 0.02),
        // about 0.34.
        clamp.SetDampen(0.5f);
    }
};

void BM_VelocityForceLimitModules(benchmark::State& state)
{
    VelocityFrame f;
    for (auto _ : state)
    {
        // Clears the previous iteration's animated velocity so none is carried over; the plain
        // loop likewise assigns ax, ay and az anew. The velocities themselves are not reset, so in
        // both rows each iteration carries on from the last.
        for (size_t i = 0; i < kCount; ++i)
            f.ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        // The order matters: the limit comes last so that it acts on the velocity after the force
        // has been added.
        f.velocity.Update(f.ro, f.st, f.ps, 0, kCount);
        f.force.Update(f.ro, f.st, f.ps, 0, kCount, kDt);
        f.clamp.Update(f.ro, f.st, f.ps, 0, kCount, kDt);
        benchmark::DoNotOptimize(f.ps.velocity.data());
    }
}
BENCHMARK(BM_VelocityForceLimitModules)->Unit(benchmark::kMicrosecond);

void BM_PlainVelocityForceLimitLoop(benchmark::State& state)
{
    VelocityFrame f;
    std::vector<float> vx(kCount), vy(kCount), vz(kCount), ax(kCount), ay(kCount), az(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        vx[i] = f.ps.velocity[i].x;
        vy[i] = f.ps.velocity[i].y;
        vz[i] = f.ps.velocity[i].z;
    }
    // The damping is scaled to the step length: at 30 steps a second the exponent is 1 and the
    // share is the full 0.5. It depends only on constants, so it is computed once outside the
    // loop.
    const float a = 1.0f - std::pow(1.0f - 0.5f, 30.0f * kDt);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            ax[i] = 0.5f;
            ay[i] = 0.0f;
            az[i] = -0.25f;
            vy[i] += -9.81f * kDt;
            // The limit applies to the sum of the particle's own and its animated velocity.
            const float tx = vx[i] + ax[i], ty = vy[i] + ay[i], tz = vz[i] + az[i];
            float speed = std::sqrt(tx * tx + ty * ty + tz * tz);
            // Taken before speed is reduced, so tx * inv stays the unit direction. A near-zero
            // speed gives 0 here instead of a division by zero.
            const float inv = speed > 0.00001f ? 1.0f / speed : 0.0f;
            // Above the limit, speed moves only part of the way to 2.5: 5.0 becomes about 5 * 0.66
            // + 2.5 * 0.34 = 4.15.
            if (speed > 2.5f)
                speed = speed * (1.0f - a) + 2.5f * a;
            // The animated part is taken off again, so that adding it back gives the limited
            // total.
            vx[i] = tx * inv * speed - ax[i];
            vy[i] = ty * inv * speed - ay[i];
            vz[i] = tz * inv * speed - az[i];
        }
        benchmark::DoNotOptimize(vx.data());
        benchmark::DoNotOptimize(vy.data());
    }
}
BENCHMARK(BM_PlainVelocityForceLimitLoop)->Unit(benchmark::kMicrosecond);

// Inputs of the colour and size rows. The modules member holds pointers to color and size in the
// same object, so a frame must not be copied or moved once built.
struct LookFrame
{
    ParticleSystemParticles ps;
    ColorModule color;
    SizeModule size;
    ParticleSystemNonIncrementalModules modules;
    ParticleSystemParticlesTempData temp;
    LookFrame() : temp(kCount, false)
    {
        Fill(ps);
        color.SetEnabled(true);
        MinMaxGradient& g = color.GetGradient();
        g.minMaxState = kGradientStateGradient;
        // White fades to red while alpha falls from 1 to 0; a quarter of the way through, the
        // colour is (1, 0.75, 0.75) with alpha 0.75.
        const GradientNEW::ColorKey keys[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
        const GradientNEW::AlphaKey alpha[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
        g.maxGradient.SetKeys(keys, 2, alpha, 2);
        size.SetEnabled(true);
        MinMaxCurve& curve = size.GetCurve();
        curve.SetMinMaxState(kCurveStateCurve);
        AnimationCurve& c = curve.GetEditorCurvesForEdit().max;
        // Existing keys are cleared first, so the curve holds just the two added below.
        c.GetKeys().clear();
        KeyframeTpl<float> k0(0.0f, 1.0f), k1(1.0f, 0.0f);
        // Slopes of -1 at both ends match the line from (0, 1) to (1, 0), so the cubic between the
        // keys is straight: 0.25 gives 0.75.
        k0.inSlope = k0.outSlope = k1.inSlope = k1.outSlope = -1.0f;
        c.GetKeys().push_back(k0);
        c.GetKeys().push_back(k1);
        // Must follow the key edits, since the plain loop reads the built polynomial form and not
        // the keys.
        curve.BuildCurves();
        modules.color = &color;
        modules.size = &size;
    }
};

void BM_ColorAndSizeModules(benchmark::State& state)
{
    LookFrame f;
    for (auto _ : state)
    {
        UpdateModulesNonIncremental(f.modules, f.ps, f.temp, 0, kCount);
        benchmark::DoNotOptimize(f.temp.color);
        benchmark::DoNotOptimize(f.temp.size);
    }
}
BENCHMARK(BM_ColorAndSizeModules)->Unit(benchmark::kMicrosecond);

void BM_PlainGradientCurveLoop(benchmark::State& state)
{
    LookFrame f;
    OptimizedMinMaxGradient gradient;
    f.color.GetGradient().InitializeOptimized(gradient);
    // A reference into the frame's own size module, so the frame has to outlive it.
    const OptimizedPolynomialCurve& curve = f.size.GetCurve().GetPolyCurves().max;
    std::vector<ColorRGBA32> colors(kCount);
    std::vector<float> sizes(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            const float t = f.ps.agePercent[i] * 0.01f;
            const ColorRGBA32 b = f.ps.color[i], c = gradient.EvaluateMax(t);
            // Multiplies two bytes without dividing by 255. Adding 1 makes a factor of 255 exact:
            // 255 * 256 >> 8 = 255, while a factor of 0 gives 255 >> 8 = 0. The product is
            // computed as int, so it cannot overflow a byte before the shift.
            colors[i] = ColorRGBA32(uint8_t((b.r * (c.r + 1)) >> 8), uint8_t((b.g * (c.g + 1)) >> 8),
                                    uint8_t((b.b * (c.b + 1)) >> 8), uint8_t((b.a * (c.a + 1)) >> 8));
            const float v = curve.Evaluate(t);
            // A curve value below zero counts as zero, so no size turns negative.
            sizes[i] = f.ps.size[i] * (v > 0.0f ? v : 0.0f);
        }
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(sizes.data());
    }
}
BENCHMARK(BM_PlainGradientCurveLoop)->Unit(benchmark::kMicrosecond);
} // namespace

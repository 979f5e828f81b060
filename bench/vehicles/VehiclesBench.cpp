// The tire function, called as the vehicle update calls it (through its shader-data pointer and
// the full argument list), on 100,000 wheel samples beside the same two curves and
// normalisation written inline in the loop.
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Dynamics/WheelCollider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kSamples = 100000;

struct Sample
{
    float longSlip, latSlip, load;
};

const std::vector<Sample>& Samples()
{
    // Filled once, on the first call, so both benchmarks read the same samples and the filling
    // stays out of the timed loops. The fixed seed repeats the same sequence in each run.
    static const std::vector<Sample> samples = []
    {
        std::mt19937 random(183);
        std::uniform_real_distribution<float> slip(-1.5f, 1.5f);
        std::uniform_real_distribution<float> load(1000.0f, 5000.0f);
        std::vector<Sample> out(kSamples);
        // Braces evaluate from left to right, so the draws go to the long slip, the lateral slip
        // and the load in that order.
        for (Sample& s : out)
            s = {slip(random), slip(random), load(random)};
        return out;
    }();
    return samples;
}

WheelFrictionCurves Curves()
{
    WheelFrictionCurves curves;
    curves.forward = WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    curves.sideways = WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    return curves;
}

void VehicleTireFunction(benchmark::State& state)
{
    const WheelFrictionCurves curves = Curves();
    const std::vector<Sample>& samples = Samples();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Sample& s : samples)
        {
            float torque, longitudinal, lateral, aligning;
            // The values 0.35 and 9.81 go in together with their reciprocals, so the function is
            // handed both forms.
            VehicleComputeTireForce(&curves, 1.0f, s.longSlip, s.latSlip, 0.0f, 0.0f, 0.35f, 1.0f / 0.35f, 3000.0f,
                                    1.0f, s.load, 9.81f, 1.0f / 9.81f, torque, longitudinal, lateral, aligning);
            // Uses the same two results as the inline loop, torque and lateral force, so both rows
            // end in the same kind of sum.
            sum += torque + lateral;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Expects a slip of zero or more; callers pass the absolute value and put the sign back
// themselves. The curve rises from 0 to the extremum, eases to the asymptote and stays flat after
// it.
inline float InlineCurve(const WheelFrictionCurve& c, float s)
{
    const float xe = c.m_ExtremumSlip, ye = c.m_ExtremumValue, xa = c.m_AsymptoteSlip, ya = c.m_AsymptoteValue;
    if (s < xe)
    {
        const float t = s / xe;
        // Reaches ye exactly at t = 1. With xe = 0.4 and ye = 1, a slip of 0.2 gives t = 0.5 and
        // 0.5 + 0.25 - 0.125 = 0.625.
        return ye * (t + t * t - t * t * t);
    }
    if (s < xa)
    {
        // Reached only with xe <= s < xa, so the divisor is positive and t lies from 0 up to 1. At
        // t = 0.5 the blend is 0.75 - 0.25 = 0.5, halfway between the two values.
        const float t = (s - xe) / (xa - xe);
        return ye + (ya - ye) * (3.0f * t * t - 2.0f * t * t * t);
    }
    return ya;
}

// The curves are read from the same record the tire function gets (not folded in as constants).
void InlineTireCurves(benchmark::State& state)
{
    WheelFrictionCurves curves = Curves();
    benchmark::DoNotOptimize(curves);
    const std::vector<Sample>& samples = Samples();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Sample& s : samples)
        {
            const float vL = InlineCurve(curves.forward, std::fabs(s.longSlip));
            const float vT = InlineCurve(curves.sideways, std::fabs(s.latSlip));
            // The longitudinal force takes the sign of its slip, the lateral force the opposite
            // sign of its own.
            float fL = (s.longSlip >= 0.0f ? vL : -vL) * s.load;
            float fT = (s.latSlip >= 0.0f ? -vT : vT) * s.load;
            const float nL = vL / curves.forward.m_ExtremumValue, nT = vT / curves.sideways.m_ExtremumValue;
            const float n = nL * nL + nT * nT;
            // Limits the combined force when both directions are near their peak. With nL = nT =
            // 1, n is 2 and both forces are scaled by about 0.707; at n of 1 or less they stay as
            // they are.
            if (n > 1.0f)
            {
                const float k = 1.0f / std::sqrt(n);
                fL *= k;
                fT *= k;
            }
            fL *= curves.forward.m_Stiffness;
            fT *= curves.sideways.m_Stiffness;
            sum += -fL * 0.35f + fT;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(VehicleTireFunction)->Unit(benchmark::kMicrosecond);
BENCHMARK(InlineTireCurves)->Unit(benchmark::kMicrosecond);
} // namespace

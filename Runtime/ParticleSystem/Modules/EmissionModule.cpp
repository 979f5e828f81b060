/*
 * Works out how many particles to emit in one step. Emit integrates the continuous rate over the
 * step, carries the fraction left over in the emission state's accumulator, and for time-based
 * emission adds the bursts counted by AccumulateBursts. Both are static and work on data and a
 * generator passed in, so equal results need equal draws in equal order. CheckConsistency brings
 * stored settings into range, and ResetSeed restarts the module's own generator.
 */
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include <algorithm>
#include <cmath>

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Random(0)
{
    m_EmissionData.rate.SetScalar(1.0f);
}

int EmissionModule::AccumulateBursts(const ParticleSystemEmissionData& data, float fromT, float toT, Rand& random)
{
    int total = 0;
    // Emit accepts data that may not have passed CheckConsistency, so the count is capped to the
    // array size here as well.
    const int count = std::min<int>(data.burstCount, kMaxNumEmissionBursts);
    for (int i = 0; i < count; ++i)
    {
        // Written as a negated test so that a NaN burst time is skipped. The half-open range gives
        // a burst exactly at toT to the next step, not to both.
        if (!(data.burstTime[i] >= fromT && data.burstTime[i] < toT))
            continue;
        const int lo = data.burstParticleCount[i];
        const int hi = data.burstParticleMaxCount[i];
        // The remainder excludes the far end: counts 10 and 15 give 10 to 14. Equal counts take no
        // draw, which also avoids a remainder by zero.
        if (lo < hi)
            total += lo + int(random.Get() % uint32_t(hi - lo));
        else if (hi < lo)
            total += lo - int(random.Get() % uint32_t(lo - hi));
        else
            total += lo;
    }
    return total;
}

void EmissionModule::Emit(ParticleSystemEmissionState& emissionState, size_t& amount, size_t& numContinuous,
                          Rand& random, const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity,
                          float fromT, float toT, float dt, float length)
{
    const float r = random.GetFloat();
    float n;
    const float a = std::max(fromT, 0.0f);
    const float b = std::max(toT, 0.0f);
    // The step passed the end of the cycle. With length 5, a = 4.9 and b = 0.1, the rate covers
    // 0.1 s on either side of the loop point.
    const bool wrapped = b < a;
    if (data.type == kEmissionTypeDistance)
        n = std::max(Evaluate(data.rate, toT / length, r), 0.0f) * dt * Magnitude(emitterVelocity);
    else if (!wrapped)
        n = std::max(Evaluate(data.rate, b / length, r), 0.0f) * (b - a);
    else
        n = std::max(Evaluate(data.rate, b / length, r), 0.0f) * b +
            std::max(Evaluate(data.rate, 1.0f, r), 0.0f) * (length - a);
    emissionState.m_ParticleSpacing = n >= 0.0001f ? 1.0f / n : 1.0f;
    const float total = n + emissionState.m_ToEmitAccumulator;
    // A rate of a script's making may be huge or infinite: nothing beyond what a size can hold.
    const float emit = std::isfinite(total) ? std::trunc(std::min(total, 1e9f)) : 0.0f;
    // With n = 2.5 and 0.3 carried over, the total is 2.8: two particles now, 0.8 kept. A
    // non-finite total resets the carry, so it cannot spoil later steps.
    emissionState.m_ToEmitAccumulator = std::isfinite(total) ? total - emit : 0.0f;
    amount = numContinuous = size_t(emit);
    if (data.type != kEmissionTypeTime)
        return;
    if (!wrapped)
        amount += size_t(AccumulateBursts(data, a, b, random));
    else
    {
        amount += size_t(AccumulateBursts(data, 0.0f, b, random));
        // The small excess over length lets a burst placed exactly at the end of the cycle fire.
        amount += size_t(AccumulateBursts(data, a, length + 0.0001f, random));
    }
}

void EmissionModule::CheckConsistency()
{
    ParticleSystemEmissionData& d = m_EmissionData;
    const float rate = d.rate.GetScalar();
    d.rate.SetScalar(std::isfinite(rate) ? std::max(rate, 0.0f) : 1.0f);
    // Must come before the loop, which indexes the fixed-size arrays up to this count.
    d.burstCount = std::min<uint8_t>(d.burstCount, kMaxNumEmissionBursts);
    for (int i = 0; i < d.burstCount; ++i)
    {
        d.burstTime[i] = std::isfinite(d.burstTime[i]) ? std::max(d.burstTime[i], 0.0f) : 0.0f;
        d.burstParticleMaxCount[i] = std::max(d.burstParticleCount[i], d.burstParticleMaxCount[i]);
    }
}

void EmissionModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    // A state seed of zero means a fresh global seed; another value makes emission repeatable.
    m_Random.SetSeed(roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed());
}

#include "Runtime/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

namespace
{
constexpr uint32_t kSizeSeedOffset = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSeedOffset = 0xF3857F6Fu;

template<ParticleSystemCurveEvalMode kMode, bool kBySpeed>
void UpdateTpl(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* sizes, size_t fromIndex,
               size_t toIndex, uint32_t seedOffset, const Vector2f& offsetScale)
{
    MinMaxCurveEvalCache cache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        float t = 0.0f;
        if constexpr (kMode != kEvalConstant)
            t = kBySpeed ? SpeedToCurveTime(ps.velocity[i] + ps.animatedVelocity[i], offsetScale)
                         : ps.agePercent[i] * 0.01f;
        float r = 0.0f;
        if constexpr (kEvalModeNeedsRandom<kMode>)
            r = Random01(ps.randomSeed[i], seedOffset);
        const float value = EvaluateForMode<kMode>(curve, t, r, cache);
        // Negative and NaN values give size 0, never a negative size.
        sizes[i] *= value > 0.0f ? value : 0.0f;
    }
}
} // namespace

void SizeModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const
{
    DispatchEvalMode(m_Curve.GetEvalMode(), [&](auto mode) {
        UpdateTpl<decltype(mode)::value, false>(m_Curve, ps, sizes, fromIndex, toIndex, kSizeSeedOffset,
                                                Vector2f(0.0f, 0.0f));
    });
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex,
                               size_t toIndex) const
{
    const Vector2f offsetScale = BySpeedOffsetScale(m_Range);
    DispatchEvalMode(m_Curve.GetEvalMode(), [&](auto mode) {
        UpdateTpl<decltype(mode)::value, true>(m_Curve, ps, sizes, fromIndex, toIndex, kSizeBySpeedSeedOffset,
                                               offsetScale);
    });
}

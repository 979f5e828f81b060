/*
 * Multiplies each particle's size by a curve read at its age or its speed. Both modules' Update
 * calls pick the curve's evaluation mode once, then run a loop compiled for that mode, while
 * UpdateSingle does the same for one record. All of them end in SizeFactor, so batch and single
 * results follow the same rule. Sizes are scaled in place: the caller must fill them first, the
 * two modules' factors combine, and a repeated call applies its factor again.
 */
#include "Runtime/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

namespace
{
// Each module mixes its own offset into the particle's seed, so the two draws differ while each
// stays the same from call to call. The batch and single paths must share an offset, or one
// particle would get two sizes.
constexpr uint32_t kSizeSeedOffset = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSeedOffset = 0xF3857F6Fu;

// The factor of one particle: the curve at its age or mapped speed, never below 0 (a negative
// or NaN value gives 0, never a negative size).
template<ParticleSystemCurveEvalMode kMode, bool kBySpeed>
inline float SizeFactor(const MinMaxCurve& curve, float age, const Vector3f& velocity, uint32_t randomSeed,
                        uint32_t seedOffset, const Vector2f& offsetScale, MinMaxCurveEvalCache& cache)
{
    float t = 0.0f;
    // A constant curve leaves t at 0 and skips the speed mapping.
    if constexpr (kMode != kEvalConstant)
        t = kBySpeed ? SpeedToCurveTime(velocity, offsetScale) : age;
    float r = 0.0f;
    if constexpr (kEvalModeNeedsRandom<kMode>)
        r = Random01(randomSeed, seedOffset);
    const float value = EvaluateForMode<kMode>(curve, t, r, cache);
    // NaN fails this comparison and so gives 0; std::max(value, 0.0f) would let it through.
    return value > 0.0f ? value : 0.0f;
}

template<ParticleSystemCurveEvalMode kMode, bool kBySpeed>
void UpdateTpl(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* sizes, size_t fromIndex,
               size_t toIndex, uint32_t seedOffset, const Vector2f& offsetScale)
{
    MinMaxCurveEvalCache cache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // The speed is read only where the curve takes it.
        const Vector3f velocity =
            kBySpeed && kMode != kEvalConstant ? ps.velocity[i] + ps.animatedVelocity[i] : Vector3f::zero;
        // agePercent runs on a scale of 100: 50 becomes curve time 0.5, and a factor of 0.25 there
        // turns size 2 into 0.5.
        sizes[i] *= SizeFactor<kMode, kBySpeed>(curve, ps.agePercent[i] * 0.01f, velocity, ps.randomSeed[i], seedOffset,
                                                offsetScale, cache);
    }
}

template<bool kBySpeed>
void UpdateSingleTpl(const MinMaxCurve& curve, const ParticleSystemParticle& particle, float& size, uint32_t seedOffset,
                     const Vector2f& offsetScale)
{
    DispatchEvalMode(curve.GetEvalMode(),
                     [&](auto mode)
                     {
                         MinMaxCurveEvalCache cache;
                         // The mode arrives as a type carrying its value, which lets it serve as a
                         // template argument. The velocity sum is passed in every case, but
                         // SizeFactor reads it only for a by-speed curve that isn't constant.
                         size *= SizeFactor<decltype(mode)::value, kBySpeed>(
                             curve, RecordNormalizedAge(particle), particle.velocity + particle.animatedVelocity,
                             particle.randomSeed, seedOffset, offsetScale, cache);
                     });
}
} // namespace

void SizeModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const
{
    DispatchEvalMode(m_Curve.GetEvalMode(),
                     [&](auto mode)
                     {
                         // The zero vector is a filler: with kBySpeed false the offset and scale
                         // are not read.
                         UpdateTpl<decltype(mode)::value, false>(m_Curve, ps, sizes, fromIndex, toIndex,
                                                                 kSizeSeedOffset, Vector2f(0.0f, 0.0f));
                     });
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const
{
    // Derived from the range once, ahead of the loop, as it is the same for every particle.
    const Vector2f offsetScale = BySpeedOffsetScale(m_Range);
    DispatchEvalMode(m_Curve.GetEvalMode(),
                     [&](auto mode)
                     {
                         UpdateTpl<decltype(mode)::value, true>(m_Curve, ps, sizes, fromIndex, toIndex,
                                                                kSizeBySpeedSeedOffset, offsetScale);
                     });
}

void SizeModule::UpdateSingle(const ParticleSystemParticle& particle, float& size) const
{
    UpdateSingleTpl<false>(m_Curve, particle, size, kSizeSeedOffset, Vector2f(0.0f, 0.0f));
}

void SizeBySpeedModule::UpdateSingle(const ParticleSystemParticle& particle, float& size) const
{
    UpdateSingleTpl<true>(m_Curve, particle, size, kSizeBySpeedSeedOffset, BySpeedOffsetScale(m_Range));
}

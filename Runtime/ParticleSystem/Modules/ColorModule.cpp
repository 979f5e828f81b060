/*
 * Multiplies particle colours by a gradient evaluated at age or at speed. Both batch Update
 * methods go through UpdateColors, which prepares the gradient once, picks a loop for its
 * evaluation mode and leaves the per-particle work to UpdateTpl. The UpdateSingle methods skip
 * that preparation but share the seed offsets and Tint with the batch path. Colours are changed in
 * place, so the caller must fill them in beforehand.
 */
#include "Runtime/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

namespace
{
constexpr uint32_t kColorSeedOffset = 0x591BC05Cu;
constexpr uint32_t kColorBySpeedSeedOffset = 0x40EB95E4u;

// Bits 15 to 22 of the seeded generator's first draw.
inline uint32_t ColorWeight(uint32_t seed, uint32_t offset)
{
    // The weight depends only on the particle's seed and the module's offset, so a particle keeps
    // its place between two gradients from one call to the next. The unsigned sum may wrap
    // harmlessly.
    Rand rand(seed + offset);
    return (rand.Get() >> 15) & 255u;
}

// Channel by channel b x (c + 1) >> 8: white keeps the colour, black clears it.
inline ColorRGBA32 Tint(ColorRGBA32 b, ColorRGBA32 c)
{
    // The + 1 lets a shift stand in for a division by 255: 200 tinted by 255 gives 200 * 256 >> 8
    // = 200, and by 128 gives 200 * 129 >> 8 = 100. Fractions are dropped.
    ColorRGBA32 out;
    out.r = uint8_t((uint32_t(b.r) * (uint32_t(c.r) + 1u)) >> 8);
    out.g = uint8_t((uint32_t(b.g) * (uint32_t(c.g) + 1u)) >> 8);
    out.b = uint8_t((uint32_t(b.b) * (uint32_t(c.b) + 1u)) >> 8);
    out.a = uint8_t((uint32_t(b.a) * (uint32_t(c.a) + 1u)) >> 8);
    return out;
}

template<MinMaxGradientEvalMode kMode, bool kBySpeed>
void UpdateTpl(const MinMaxGradient& gradient, const OptimizedMinMaxGradient& optimized,
               const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex,
               uint32_t seedOffset, const Vector2f& offsetScale)
{
    // The range is half open, and colors is indexed like the particle arrays, so it must start at
    // particle 0 rather than at fromIndex.
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // Age is stored as a percentage, so 25 becomes 0.25.
        const float t = kBySpeed ? SpeedToCurveTime(ps.velocity[i] + ps.animatedVelocity[i], offsetScale)
                                 : ps.agePercent[i] * 0.01f;
        ColorRGBA32 c;
        if constexpr (kMode == kGradientEvalGradient)
            c = optimized.EvaluateMax(t);
        else if constexpr (kMode == kGradientEvalTwoGradients)
            c = optimized.EvaluateRandom(t, ColorWeight(ps.randomSeed[i], seedOffset));
        else
            c = Evaluate(gradient, t, ColorWeight(ps.randomSeed[i], seedOffset));
        // A second run over the same array tints it again.
        colors[i] = Tint(colors[i], c);
    }
}

template<bool kBySpeed>
void UpdateColors(const MinMaxGradient& gradient, const ParticleSystemParticles& ps, ColorRGBA32* colors,
                  size_t fromIndex, size_t toIndex, uint32_t seedOffset, const Vector2f& offsetScale)
{
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    switch (gradient.GetEvalMode())
    {
    case kGradientEvalGradient:
        UpdateTpl<kGradientEvalGradient, kBySpeed>(gradient, optimized, ps, colors, fromIndex, toIndex, seedOffset,
                                                   offsetScale);
        break;
    case kGradientEvalTwoGradients:
        UpdateTpl<kGradientEvalTwoGradients, kBySpeed>(gradient, optimized, ps, colors, fromIndex, toIndex, seedOffset,
                                                       offsetScale);
        break;
    // Any other mode reads the gradient itself and ignores the optimized form.
    default:
        UpdateTpl<kGradientEvalGeneral, kBySpeed>(gradient, optimized, ps, colors, fromIndex, toIndex, seedOffset,
                                                  offsetScale);
        break;
    }
}
} // namespace

void ColorModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const
{
    // The zero vector is a placeholder that the age variant never reads.
    UpdateColors<false>(m_Gradient, ps, colors, fromIndex, toIndex, kColorSeedOffset, Vector2f(0.0f, 0.0f));
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex,
                                size_t toIndex) const
{
    UpdateColors<true>(m_Gradient, ps, colors, fromIndex, toIndex, kColorBySpeedSeedOffset,
                       BySpeedOffsetScale(m_Range));
}

// One record always takes the general evaluation.
void ColorModule::UpdateSingle(const ParticleSystemParticle& particle, ColorRGBA32& color) const
{
    // The same seed offset as in Update gives a record the weight its seed gets in the batch loop.
    color = Tint(
        color, Evaluate(m_Gradient, RecordNormalizedAge(particle), ColorWeight(particle.randomSeed, kColorSeedOffset)));
}

void ColorBySpeedModule::UpdateSingle(const ParticleSystemParticle& particle, ColorRGBA32& color) const
{
    const float t = SpeedToCurveTime(particle.velocity + particle.animatedVelocity, BySpeedOffsetScale(m_Range));
    color = Tint(color, Evaluate(m_Gradient, t, ColorWeight(particle.randomSeed, kColorBySpeedSeedOffset)));
}

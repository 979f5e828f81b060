/*
 * Turns particles by curves of their age or speed, in two ways. The stepped updates add angular
 * velocity to the rotational speeds of an index range, through one routine that picks the axes and
 * a loop instantiated per evaluation mode. The closed-form update leaves the speeds alone and adds
 * the whole turn since birth to the rotation. Both derive sign and curve weight from the
 * particle's seed, so a particle keeps its direction without storing it.
 */
#include "Runtime/ParticleSystem/Modules/RotationModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
// The start rotation draws its sign from the same offset, so a particle spins the way it was
// turned at birth.
constexpr uint32_t kRotationSignSeedOffset = 0xFF2BB1A4u;
// The stepped and closed-form updates share this offset, so a particle blends its two curves with
// the same weight in either.
constexpr uint32_t kRotationSeedOffset = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeedSeedOffset = 0xDEC4AEA1u;

// The setting acts as the chance of turning backwards: at 0.25 a draw of 0.6 gives 1 and a draw of
// 0.1 gives -1. At 1 no draw exceeds it, so every sign is -1.
inline float RotationSign(uint32_t seed, float randomizeRotationDirection)
{
    return Random01(seed, kRotationSignSeedOffset) > randomizeRotationDirection ? 1.0f : -1.0f;
}

template<ParticleSystemCurveEvalMode kMode, bool kBySpeed>
void UpdateAxisTpl(const MinMaxCurve& curve, ParticleSystemParticles& ps, dynamic_array<float>& speeds,
                   float randomizeRotationDirection, size_t fromIndex, size_t toIndex, uint32_t seedOffset,
                   const Vector2f& offsetScale)
{
    MinMaxCurveEvalCache cache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = kBySpeed ? SpeedToCurveTime(ps.velocity[i] + ps.animatedVelocity[i], offsetScale)
                                 : ps.agePercent[i] * 0.01f;
        float r = 0.0f;
        // The same seed and offset serve each axis, so one particle has equal weights on all of
        // them.
        if constexpr (kEvalModeNeedsRandom<kMode>)
            r = Random01(ps.randomSeed[i], seedOffset);
        const float value = EvaluateForMode<kMode>(curve, t, r, cache);
        speeds[i] += RotationSign(ps.randomSeed[i], randomizeRotationDirection) * value;
    }
}

template<bool kBySpeed>
void UpdateRotation(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool separateAxes,
                    ParticleSystemParticles& ps, float randomizeRotationDirection, size_t fromIndex, size_t toIndex,
                    uint32_t seedOffset, const Vector2f& offsetScale)
{
    if (!ps.usesRotationalSpeed || fromIndex >= toIndex)
        return;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const int first = ps.uses3DRotation ? 0 : 2;
    for (int a = first; a < 3; ++a)
    {
        // Without separate axes the z curve drives each axis visited, x and y included when the
        // particles rotate in 3D.
        const MinMaxCurve& curve = separateAxes ? *curves[a] : z;
        DispatchEvalMode(curve.GetEvalMode(), [&](auto mode) {
            UpdateAxisTpl<decltype(mode)::value, kBySpeed>(curve, ps, ps.rotationalSpeed[a],
                                                           randomizeRotationDirection, fromIndex, toIndex, seedOffset,
                                                           offsetScale);
        });
    }
}
} // namespace

void RotationModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&,
                            ParticleSystemParticles& ps, float randomizeRotationDirection, size_t fromIndex,
                            size_t toIndex) const
{
    UpdateRotation<false>(m_X, m_Y, m_Curve, m_SeparateAxes, ps, randomizeRotationDirection, fromIndex, toIndex,
                          kRotationSeedOffset, Vector2f(0.0f, 0.0f));
}

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&,
                                   ParticleSystemParticles& ps, float randomizeRotationDirection, size_t fromIndex,
                                   size_t toIndex) const
{
    UpdateRotation<true>(m_X, m_Y, m_Curve, m_SeparateAxes, ps, randomizeRotationDirection, fromIndex, toIndex,
                         kRotationBySpeedSeedOffset, BySpeedOffsetScale(m_Range));
}

void RotationModule::UpdateProcedural(const ParticleSystemState&, ParticleSystemParticles& ps,
                                      float randomizeRotationDirection) const
{
    const MinMaxCurve* curves[3] = {&m_X, &m_Y, &m_Curve};
    // Only separate axes turn x and y here, whatever the particles carry.
    const int first = m_SeparateAxes && ps.uses3DRotation ? 0 : 2;
    const size_t count = ps.array_size();
    for (int a = first; a < 3; ++a)
    {
        const MinMaxCurve& curve = *curves[a];
        MinMaxOptimizedPolyCurves opt;
        MinMaxPolyCurves poly;
        const bool optimized = curve.IsOptimized();
        if (optimized)
        {
            // Integration works on a local copy, so the module's own curve stays usable for the
            // stepped update.
            opt = curve.GetPolyCurves();
            opt.Integrate();
        }
        else
        {
            ::BuildCurves(poly, curve.GetEditorCurves(), curve.GetScalar(), curve.GetMinMaxState());
            poly.Integrate();
        }
        dynamic_array<float>& rotation = ps.rotation[a];
        for (size_t i = 0; i < count; ++i)
        {
            const float t = ps.agePercent[i] * 0.01f;
            const float r = Random01(ps.randomSeed[i], kRotationSeedOffset);
            // The weight is fixed for a particle's life, so blending the two integrals equals
            // integrating the blended curve.
            const float integral = optimized
                                       ? CurveLerp(opt.min.EvaluateIntegrated(t), opt.max.EvaluateIntegrated(t), r)
                                       : CurveLerp(poly.min.EvaluateIntegrated(t), poly.max.EvaluateIntegrated(t), r);
            // The integral runs over age from 0 to 1, and dividing by the inverse lifetime scales
            // it to time. A constant 2 at 50 percent of a lifetime of 4 integrates to 1, and 1 /
            // 0.25 = 4, which is speed 2 held for 2 time units.
            rotation[i] += RotationSign(ps.randomSeed[i], randomizeRotationDirection) * integral /
                           ps.invStartLifetime[i];
        }
    }
}

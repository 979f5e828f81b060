/*
 * Adds a share of the emitter's velocity to each particle's animated velocity, scaled by a curve
 * over age. The velocity comes from the emitter as it moves now or from the value stored at the
 * particle's birth by InitialModule. InitialModule::Update zeroes the animated velocity, so this
 * module's Update has to run after it within a step.
 */
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

InheritVelocityModule::InheritVelocityModule() : ParticleSystemModule(false), m_Mode(kInheritVelocityInitial) {}

void InheritVelocityModule::TakeLegacyInheritVelocity(float value)
{
    // Also false for NaN, which old data cannot have meant as a velocity share.
    if (!(value > 0.0f))
        return;
    m_Enabled = true;
    m_Curve.SetMinMaxState(kCurveStateConstant);
    m_Curve.SetScalar(value);
}

namespace
{
// kCurrent selects the velocity source at compile time. An emitter velocity of (10, 0, 0) and a
// curve value of 0.5 add 5 along x.
template<ParticleSystemCurveEvalMode kMode, bool kCurrent>
void UpdateTpl(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex,
               const Vector3f& emitterVelocity)
{
    MinMaxCurveEvalCache cache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        float r = 0.0f;
        // Only modes that blend two values pay for the random number; it depends on the seed
        // alone, so a particle keeps its blend for life.
        if constexpr (kEvalModeNeedsRandom<kMode>)
            r = Random01(ps.randomSeed[i], kParticleSystemInheritVelocitySeedOffset);
        const float value = EvaluateForMode<kMode>(curve, ps.agePercent[i] * 0.01f, r, cache);
        const Vector3f& source = kCurrent ? emitterVelocity : ps.initialVelocity[i];
        ps.animatedVelocity[i] += source * value;
    }
}
} // namespace

void InheritVelocityModule::Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                                   ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const
{
    if (ro.useLocalSpace || fromIndex >= toIndex)
        return;
    // Any mode other than Current reads the birth velocity, including unknown stored values.
    const bool current = m_Mode == kInheritVelocityCurrent;
    const int state = m_Curve.GetMinMaxState();
    // In Initial mode a constant or two constants add nothing here; only curves that vary with age
    // go on. Unknown modes are not caught by this test.
    if (m_Mode == kInheritVelocityInitial && (state == kCurveStateConstant || state == kCurveStateTwoConstants))
        return;
    // Any other mode reads the birth velocity, which only a particle buffer using it holds.
    if (!current && ps.initialVelocity.size() < toIndex)
        return;
    DispatchEvalMode(m_Curve.GetEvalMode(), [&](auto mode) {
        if (current)
            UpdateTpl<decltype(mode)::value, true>(m_Curve, ps, fromIndex, toIndex, st.emitterVelocity);
        else
            UpdateTpl<decltype(mode)::value, false>(m_Curve, ps, fromIndex, toIndex, st.emitterVelocity);
    });
}

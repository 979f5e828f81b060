/*
 * Damps particle speeds that exceed a limit, once for each particle in a range. Update turns the
 * dampen setting into a share for this time step, then treats the speed either as one length or
 * axis by axis. Both ways work on the sum of the particle's own and animated velocity, and store
 * the result less the animated part.
 */
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
// Added to a particle's seed, so the limit's random values are repeatable for that particle from
// step to step.
constexpr uint32_t kClampVelocitySeedOffset = 0x13371337u;

// An amount above the limit moves the damping share of the way down to it.
inline float DampenAbove(float s, float limit, float a)
{
    // Speed 10, limit 4 and share 0.5 give 7. A speed at or below the limit is left alone.
    return s > limit ? s * (1.0f - a) + limit * a : s;
}

template<ParticleSystemCurveEvalMode kMode>
void UpdateMagnitudeTpl(const MinMaxCurve& magnitude, ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex,
                        float a)
{
    MinMaxCurveEvalCache cache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const Vector3f total = ps.velocity[i] + ps.animatedVelocity[i];
        float speed = Magnitude(total);
        // A sum too short to divide by gets a zero direction, which avoids a division by zero.
        const Vector3f direction = speed > Vector3f::epsilon ? total / speed : Vector3f(0.0f, 0.0f, 0.0f);
        float r = 0.0f;
        // Modes without a random part skip the draw for every particle.
        if constexpr (kEvalModeNeedsRandom<kMode>)
            r = Random01(ps.randomSeed[i], kClampVelocitySeedOffset);
        const float limit = EvaluateForMode<kMode>(magnitude, ps.agePercent[i] * 0.01f, r, cache);
        speed = DampenAbove(speed, limit, a);
        ps.velocity[i] = direction * speed - ps.animatedVelocity[i];
    }
}
} // namespace

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                                 ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) const
{
    if (fromIndex >= toIndex)
        return;
    // A script may have set any dampen; outside [0, 1] the power's base would turn negative.
    const float dampen = m_Dampen > 0.0f ? std::min(m_Dampen, 1.0f) : 0.0f;
    // The share is scaled to the step length so that the frame rate does not matter. With dampen
    // 0.5 a step of 1/30 s gives 0.5; two steps of 1/60 s give about 0.293 each, which leaves the
    // same half of the excess.
    const float a = 1.0f - std::pow(1.0f - dampen, 30.0f * dt);
    if (!m_SeparateAxis)
    {
        // The mode is chosen once, outside the particle loop, and becomes a template argument.
        DispatchEvalMode(m_Magnitude.GetEvalMode(), [&](auto mode) {
            UpdateMagnitudeTpl<decltype(mode)::value>(m_Magnitude, ps, fromIndex, toIndex, a);
        });
        return;
    }
    Matrix4x4f toLimit, toSimulation;
    // When this is true, the axes of the limits differ from those of the simulation, so the
    // velocity is turned before the limits apply and turned back after.
    const bool transform = GetTransformationMatrices(toSimulation, toLimit, !ro.useLocalSpace, m_InWorldSpace,
                                                     st.localToWorld, st.worldToLocal);
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        Vector3f total = ps.velocity[i] + ps.animatedVelocity[i];
        if (transform)
            total = toLimit.MultiplyVector3(total);
        const float t = ps.agePercent[i] * 0.01f;
        Rand rand(ps.randomSeed[i] + kClampVelocitySeedOffset);
        // The draws are taken in x, y, z order; changing it would swap the random limits between
        // the axes.
        const float rx = rand.GetFloat();
        const float ry = rand.GetFloat();
        const float rz = rand.GetFloat();
        const float limits[3] = {Evaluate(m_X, t, rx), Evaluate(m_Y, t, ry), Evaluate(m_Z, t, rz)};
        for (int c = 0; c < 3; ++c)
        {
            // The limit applies to the size of a component, and the sign is put back afterwards:
            // -10 with limit 4 and share 0.5 becomes -7.
            const float sign = total[c] < 0.0f ? -1.0f : 1.0f;
            total[c] = sign * DampenAbove(std::fabs(total[c]), limits[c], a);
        }
        if (transform)
            total = toSimulation.MultiplyVector3(total);
        ps.velocity[i] = total - ps.animatedVelocity[i];
    }
}

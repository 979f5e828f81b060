/*
 * Applies a force given by three curves over particle age, by one of two routes. Update advances
 * velocity step by step, blending either with fresh draws each frame or with a fixed random value
 * derived from the particle's seed. UpdateProcedural instead integrates the curves analytically
 * and adds the whole displacement and velocity for the particle's current age at once.
 * CalculateProceduralBounds uses the same double integrals to bound that displacement.
 */
#include "Runtime/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
// Added to the particle's seed in both the stepped and the closed-form route, so they start from
// the same seed. Changing it changes the look of existing effects.
constexpr uint32_t kForceSeedOffset = 0x12460F3Bu;

template<ParticleSystemCurveEvalMode kMode>
void UpdateTpl(const MinMaxCurve& cx, const MinMaxCurve& cy, const MinMaxCurve& cz, ParticleSystemParticles& ps,
               size_t fromIndex, size_t toIndex, const Matrix4x4f& matrix, bool transform, float dt)
{
    // The caches live across the whole loop, one for each axis, so that evaluation can reuse work
    // between particles.
    MinMaxCurveEvalCache xCache, yCache, zCache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // Age is stored as 0 to 100 while curves take 0 to 1: an age of 25 reads the curve at
        // 0.25.
        const float t = ps.agePercent[i] * 0.01f;
        Vector3f f = EvaluateAxes3<kMode>(cx, cy, cz, t, ps.randomSeed[i] + kForceSeedOffset, xCache, yCache, zCache);
        if (transform)
            f = matrix.MultiplyVector3(f);
        ps.velocity[i] += f * dt;
    }
}

// Holds one axis integrated once (opt1, poly1) for velocity and twice (opt2, poly2) for position.
// UpdateProcedural fills just one of the two pairs.
struct IntegratedForceAxis
{
    MinMaxOptimizedPolyCurves opt1, opt2;
    MinMaxPolyCurves poly1, poly2;
};

// kOptimized must match the pair that was filled. The results are added to what the particles
// already hold, so a second run over the same particles would count the force twice.
template<bool kOptimized>
void UpdateProceduralTpl(const IntegratedForceAxis axes[3], ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                         bool transform)
{
    const size_t count = ps.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = ps.agePercent[i] * 0.01f;
        Rand rand(ps.randomSeed[i] + kForceSeedOffset);
        const float lifetime = 1.0f / ps.invStartLifetime[i];
        Vector3f p, v;
        for (int a = 0; a < 3; ++a)
        {
            // One draw per axis serves both integrals, so position and velocity follow the same
            // blend between the minimum and maximum curves.
            const float r = rand.GetFloat();
            if constexpr (kOptimized)
            {
                p[a] = CurveLerp(axes[a].opt2.min.EvaluateDoubleIntegrated(t),
                                 axes[a].opt2.max.EvaluateDoubleIntegrated(t), r);
                v[a] = CurveLerp(axes[a].opt1.min.EvaluateIntegrated(t), axes[a].opt1.max.EvaluateIntegrated(t), r);
            }
            else
            {
                p[a] = CurveLerp(axes[a].poly2.min.EvaluateDoubleIntegrated(t),
                                 axes[a].poly2.max.EvaluateDoubleIntegrated(t), r);
                v[a] = CurveLerp(axes[a].poly1.min.EvaluateIntegrated(t), axes[a].poly1.max.EvaluateIntegrated(t), r);
            }
        }
        // The integrals are over normalised age, so each integration owes a factor of lifetime.
        // Constant force 2, lifetime 4, t = 0.5: the double integral 0.25 * 16 gives 4, which
        // equals half of 2 * 2 * 2 for two seconds of travel.
        p *= lifetime * lifetime;
        v *= lifetime;
        if (transform)
        {
            p = matrix.MultiplyVector3(p);
            v = matrix.MultiplyVector3(v);
        }
        ps.position[i] += p;
        ps.velocity[i] += v;
    }
}
} // namespace

void ForceModule::Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                         ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt)
{
    if (fromIndex >= toIndex)
        return;
    Matrix4x4f matrix;
    // The matrix is read only when this is true.
    const bool transform = GetTransformationMatrix(matrix, !ro.useLocalSpace, m_InWorldSpace, st.localToWorld,
                                                   st.worldToLocal);
    if (m_RandomizePerFrame)
    {
        // Three draws per particle whatever the states, so the sequence depends only on how
        // many particles were updated.
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            const float t = ps.agePercent[i] * 0.01f;
            // Three separate statements fix the draw order as x, y, z; C++ leaves the evaluation
            // order of function arguments open.
            const float rx = m_Random.GetFloat();
            const float ry = m_Random.GetFloat();
            const float rz = m_Random.GetFloat();
            Vector3f f(Evaluate(m_X, t, rx), Evaluate(m_Y, t, ry), Evaluate(m_Z, t, rz));
            if (transform)
                f = matrix.MultiplyVector3(f);
            ps.velocity[i] += f * dt;
        }
        return;
    }
    // The evaluation mode is chosen once for the whole range, so the loop does not branch on it
    // for each particle.
    DispatchEvalMode(GetEvalMode3(m_X, m_Y, m_Z), [&](auto mode) {
        UpdateTpl<decltype(mode)::value>(m_X, m_Y, m_Z, ps, fromIndex, toIndex, matrix, transform, dt);
    });
}

// Ignores m_RandomizePerFrame and leaves m_Random alone: the blend comes from the particle's seed,
// so the method can be const and gives the same result on each rebuild.
void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                                   ParticleSystemParticles& ps) const
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !ro.useLocalSpace, m_InWorldSpace, st.localToWorld,
                                                   st.worldToLocal);
    const MinMaxCurve* const curves[3] = {&m_X, &m_Y, &m_Z};
    // One axis that is not optimized sends all three through the general polynomials, because the
    // loop is instantiated for a single representation.
    const bool optimized = m_X.IsOptimized() && m_Y.IsOptimized() && m_Z.IsOptimized();
    IntegratedForceAxis axes[3];
    for (int a = 0; a < 3; ++a)
    {
        const MinMaxCurve& c = *curves[a];
        if (optimized)
        {
            axes[a].opt1 = c.GetPolyCurves();
            axes[a].opt1.Integrate();
            axes[a].opt2 = c.GetPolyCurves();
            axes[a].opt2.DoubleIntegrate();
        }
        else
        {
            ::BuildCurves(axes[a].poly1, c.GetEditorCurves(), c.GetScalar(), c.GetMinMaxState());
            // Copy before integrating: Integrate works in place, and the double integral has to
            // start from the original curve.
            axes[a].poly2 = axes[a].poly1;
            axes[a].poly1.Integrate();
            axes[a].poly2.DoubleIntegrate();
        }
    }
    if (optimized)
        UpdateProceduralTpl<true>(axes, ps, matrix, transform);
    else
        UpdateProceduralTpl<false>(axes, ps, matrix, transform);
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float maxLifeTime) const
{
    const Vector2f x = m_X.FindMinMaxDoubleIntegrated();
    const Vector2f y = m_Y.FindMinMaxDoubleIntegrated();
    const Vector2f z = m_Z.FindMinMaxDoubleIntegrated();
    // Displacement grows with the square of lifetime: a constant force of 1 has a double integral
    // of 0.5, so 3 seconds reach 4.5.
    const float l2 = maxLifeTime * maxLifeTime;
    bounds = MinMaxAABB(Vector3f(x.x, y.x, z.x) * l2, Vector3f(x.y, y.y, z.y) * l2);
    if (m_InWorldSpace)
    {
        Matrix4x4f rotation = matrix;
        // These bounds describe a displacement, not a place, so the translation is removed before
        // transforming.
        rotation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        MinMaxAABB out;
        TransformAABBSlow(bounds, rotation, out);
        bounds = out;
    }
}

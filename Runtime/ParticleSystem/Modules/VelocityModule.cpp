/*
 * Adds a velocity read from three curves of a particle's age to the particles of a system, in one
 * of two ways. Update works on a range and touches only animatedVelocity, while UpdateProcedural
 * works on the whole buffer and also moves position by the integral of the curves from birth to
 * the present age. Both seed the blend between the min and max curves from the particle's own
 * seed, and both turn the result by a matrix when GetTransformationMatrix asks for it.
 * CalculateProceduralBounds gives the box for the same integrated displacement.
 */
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
// Added to the particle's seed in both update paths. The two must share it, or a particle would
// blend differently between its min and max curves depending on the path taken.
constexpr uint32_t kVelocitySeedOffset = 0xE0FBD834u;

template<ParticleSystemCurveEvalMode kMode>
void UpdateTpl(const MinMaxCurve& cx, const MinMaxCurve& cy, const MinMaxCurve& cz, ParticleSystemParticles& ps,
               size_t fromIndex, size_t toIndex, const Matrix4x4f& matrix, bool transform)
{
    MinMaxCurveEvalCache xCache, yCache, zCache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // Percent to the 0 to 1 age the curves are read at: 25 becomes 0.25.
        const float t = ps.agePercent[i] * 0.01f;
        Vector3f v = EvaluateAxes3<kMode>(cx, cy, cz, t, ps.randomSeed[i] + kVelocitySeedOffset, xCache, yCache, zCache);
        if (transform)
            v = matrix.MultiplyVector3(v);
        ps.animatedVelocity[i] += v;
    }
}

// Per axis the integral of one of the two forms: the optimised one only when all three axes
// have it.
struct IntegratedAxis
{
    MinMaxOptimizedPolyCurves opt;
    MinMaxPolyCurves poly;
};

template<bool kOptimized>
float EvaluateIntegratedBlend(const IntegratedAxis& axis, float t, float r)
{
    if constexpr (kOptimized)
        return CurveLerp(axis.opt.min.EvaluateIntegrated(t), axis.opt.max.EvaluateIntegrated(t), r);
    else
        return CurveLerp(axis.poly.min.EvaluateIntegrated(t), axis.poly.max.EvaluateIntegrated(t), r);
}

template<bool kOptimized>
void UpdateProceduralTpl(const MinMaxCurve* const curves[3], const IntegratedAxis axes[3], ParticleSystemParticles& ps,
                         const Matrix4x4f& matrix, bool transform)
{
    const size_t count = ps.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = ps.agePercent[i] * 0.01f;
        // The generator is rebuilt from the particle's seed on each call, so r comes out the same
        // every time. The same r then serves both displacement and velocity, which keeps the two
        // on one curve.
        Rand rand(ps.randomSeed[i] + kVelocitySeedOffset);
        float r[3];
        for (float& value : r)
            value = rand.GetFloat();
        // The integral runs over normalised age, so it needs the lifetime in seconds to become a
        // distance. A constant speed of 2 at t = 0.5 integrates to 1; with a lifetime of 4 seconds
        // that gives 4 units, which is 2 units per second for 2 seconds.
        const float lifetime = 1.0f / ps.invStartLifetime[i];
        Vector3f d(EvaluateIntegratedBlend<kOptimized>(axes[0], t, r[0]),
                   EvaluateIntegratedBlend<kOptimized>(axes[1], t, r[1]),
                   EvaluateIntegratedBlend<kOptimized>(axes[2], t, r[2]));
        d *= lifetime;
        Vector3f v(Evaluate(*curves[0], t, r[0]), Evaluate(*curves[1], t, r[1]), Evaluate(*curves[2], t, r[2]));
        if (transform)
        {
            d = matrix.MultiplyVector3(d);
            v = matrix.MultiplyVector3(v);
        }
        ps.position[i] += d;
        ps.animatedVelocity[i] += v;
    }
}
} // namespace

void VelocityModule::Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                            ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const
{
    if (fromIndex >= toIndex)
        return;
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !ro.useLocalSpace, m_InWorldSpace, st.localToWorld,
                                                   st.worldToLocal);
    DispatchEvalMode(GetEvalMode3(m_X, m_Y, m_Z), [&](auto mode) {
        UpdateTpl<decltype(mode)::value>(m_X, m_Y, m_Z, ps, fromIndex, toIndex, matrix, transform);
    });
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                                      ParticleSystemParticles& ps) const
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !ro.useLocalSpace, m_InWorldSpace, st.localToWorld,
                                                   st.worldToLocal);
    const MinMaxCurve* const curves[3] = {&m_X, &m_Y, &m_Z};
    IntegratedAxis axes[3];
    // One axis without the optimised form puts all three on the general one, because the particle
    // loop is instantiated for a single form.
    const bool optimized = m_X.IsOptimized() && m_Y.IsOptimized() && m_Z.IsOptimized();
    for (int a = 0; a < 3; ++a)
    {
        if (optimized)
        {
            // Integrate works on this local copy; the module's own curves stay velocities and are
            // still evaluated as such for v.
            axes[a].opt = curves[a]->GetPolyCurves();
            axes[a].opt.Integrate();
        }
        else
        {
            ::BuildCurves(axes[a].poly, curves[a]->GetEditorCurves(), curves[a]->GetScalar(),
                          curves[a]->GetMinMaxState());
            axes[a].poly.Integrate();
        }
    }
    if (optimized)
        UpdateProceduralTpl<true>(curves, axes, ps, matrix, transform);
    else
        UpdateProceduralTpl<false>(curves, axes, ps, matrix, transform);
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float maxLifeTime) const
{
    // Each result holds the lowest integral in x and the highest in y. A range of -1 to 2 with a
    // maxLifeTime of 5 spans -5 to 10 on that axis.
    const Vector2f x = m_X.FindMinMaxIntegrated();
    const Vector2f y = m_Y.FindMinMaxIntegrated();
    const Vector2f z = m_Z.FindMinMaxIntegrated();
    bounds = MinMaxAABB(Vector3f(x.x, y.x, z.x) * maxLifeTime, Vector3f(x.y, y.y, z.y) * maxLifeTime);
    if (m_InWorldSpace)
    {
        // A displacement has no origin, so the translation is cleared before the box is turned;
        // otherwise the box would shift by the matrix's position.
        Matrix4x4f rotation = matrix;
        rotation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        MinMaxAABB out;
        TransformAABBSlow(bounds, rotation, out);
        bounds = out;
    }
}

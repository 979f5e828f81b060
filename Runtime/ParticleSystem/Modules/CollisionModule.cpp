#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Below 0 becomes 0, above the top the top; a non-finite scalar takes the default first.
void ClampScalar(MinMaxCurve& curve, float top, float fallback)
{
    curve.SetScalar(std::clamp(FiniteOr(curve.GetScalar(), fallback), 0.0f, top));
}
constexpr float kNoSurface = std::numeric_limits<float>::max();
// 2^-23: a movement this nearly parallel to a plane never reaches it.
constexpr float kParallelEpsilon = 1.1920929e-7f;

Plane NormalizedPlane(const Vector3f& normal, float distance)
{
    float invLength = 0.0f;
    const Vector3f n = NormalizeRobust(normal, invLength);
    return Plane(n, distance * invLength);
}
} // namespace

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), m_Type(kCollisionPlanes), m_CollisionMode(kCollisionMode3D), m_MinKillSpeed(0.0f),
      m_RadiusScale(1.0f), m_CollidesWithDynamic(true), m_InteriorCollisions(true), m_MaxCollisionShapes(256),
      m_CollidesWith(~0u), m_Quality(0), m_VoxelSize(0.5f), m_CollisionMessages(false)
{
    m_Dampen.SetScalar(0.0f);
    m_Bounce.SetScalar(1.0f);
    m_EnergyLossOnCollision.SetScalar(0.0f);
}

void CollisionModule::CheckConsistency()
{
    ClampScalar(m_Dampen, 1.0f, 0.0f);
    ClampScalar(m_Bounce, 2.0f, 1.0f);
    ClampScalar(m_EnergyLossOnCollision, 1.0f, 0.0f);
    m_RadiusScale = std::max(FiniteOr(m_RadiusScale, 1.0f), 0.01f);
}

void CollisionModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    m_Random.SetSeed(roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed());
}

void CollisionModule::Allocate(const ParticleSystemReadOnlyState&, ParticleSystemState& st) const
{
    st.collisionPlanes.clear();
    if (m_Type != kCollisionPlanes)
        return;
    for (const PPtr<Transform>& slot : m_Planes)
    {
        Transform* transform = slot;
        if (transform == nullptr)
            continue;
        const Vector3f normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        st.collisionPlanes.push_back(NormalizedPlane(normal, -Dot(normal, transform->GetPosition())));
    }
}

void CollisionModule::Cache(const ParticleSystemReadOnlyState& ro, ParticleSystemState& st) const
{
    if (m_Type != kCollisionPlanes || !ro.useLocalSpace)
        return;
    const Matrix4x4f& m = st.worldToLocal;
    for (Plane& plane : st.collisionPlanes)
    {
        const Vector3f point = -plane.distance * plane.normal;
        const Vector3f normal = m.MultiplyVector3(plane.normal);
        const Vector3f local = m.MultiplyPoint3(point);
        plane = NormalizedPlane(normal, -Dot(normal, local));
    }
}

void CollisionModule::FreeCache(ParticleSystemState& st)
{
    st.collisionPlanes.clear_dealloc();
}

void CollisionModule::Update(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, float dt,
                             ParticleSystemKillFunction kill)
{
    size_t count = ps.array_size();
    if (first >= count)
        return;
    ps.SetUsesCollisionEvents(m_CollisionMessages);
    ParticleSystemState& st = system.GetState();
    // The scene's colliders need the batched physics queries, which this build does not have
    // yet: a world-type module collides with nothing for now.
    if (m_Type != kCollisionPlanes || st.collisionPlanes.empty())
        return;
    const float radiusScale = m_RadiusScale;
    const float minKillSpeedSqr = m_MinKillSpeed * m_MinKillSpeed;
    std::vector<ParticleSystemSubEmitterData>* collisionSubEmitters =
        st.subEmitters != nullptr ? &st.subEmitters->data[kParticleSystemSubTypeCollision] : nullptr;
    for (size_t i = first; i < count;)
    {
        const float r = ps.size[i] * 0.5f * radiusScale;
        // The first plane the particle touches (dist <= r) is the one it collides with.
        const Plane* hit = nullptr;
        float dist = 0.0f;
        for (const Plane& plane : st.collisionPlanes)
        {
            dist = Dot(plane.normal, ps.position[i]) + plane.distance;
            if (dist <= r)
            {
                hit = &plane;
                break;
            }
        }
        if (hit == nullptr)
        {
            ++i;
            continue;
        }
        const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        const Vector3f& n = hit->normal;
        const float dn = Dot(n, v);
        if (std::fabs(dn) < kParallelEpsilon)
        {
            ++i;
            continue;
        }
        const float s = -(dist - r) / dn;
        const Vector3f h = ps.position[i] + v * s;
        if (!std::isfinite(h.x) || !std::isfinite(h.y) || !std::isfinite(h.z))
        {
            ++i;
            continue;
        }

        // Three draws for every collision, whatever the curves' states.
        const float bounce = Evaluate(m_Bounce, 0.0f, m_Random.GetFloat());
        const float energyLoss = Evaluate(m_EnergyLossOnCollision, 0.0f, m_Random.GetFloat());
        const float dampen = Evaluate(m_Dampen, 0.0f, m_Random.GetFloat());
        const Vector3f q = ps.position[i] - h;
        const Vector3f reflectedQ = q - 2.0f * Dot(q, n) * n;
        const Vector3f a = (1.0f - dampen) * reflectedQ;
        ps.position[i] = h + a - (1.0f - bounce) * Dot(a, n) * n;
        const Vector3f reflectedV = v - 2.0f * Dot(v, n) * n;
        const Vector3f b = (1.0f - dampen) * reflectedV;
        const Vector3f w = b - (1.0f - bounce) * Dot(b, n) * n;
        ps.velocity[i] = w - ps.animatedVelocity[i];
        if (collisionSubEmitters != nullptr)
            for (size_t k = 0; k < collisionSubEmitters->size(); ++k)
            {
                ParticleSystemEmissionState emission;
                RecordEmit(emission, (*collisionSubEmitters)[k], system.GetReadOnlyState(), st, ps,
                           kParticleSystemSubTypeCollision, int(k), i, 0.0001f, 0.0001f, 1.0f);
            }
        ps.agePercent[i] += energyLoss * 100.0f;
        // Planes carry no collider, so they never raise collision events.
        if (ps.agePercent[i] > 100.0f || SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]) < minKillSpeedSqr)
        {
            kill(system, ps, i, count);
            continue;
        }
        ++i;
    }
    ps.array_resize(count);
}

#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include <algorithm>

namespace
{
// Below 0 becomes 0, above the top the top; a non-finite scalar takes the default first.
void ClampScalar(MinMaxCurve& curve, float top, float fallback)
{
    curve.SetScalar(std::clamp(FiniteOr(curve.GetScalar(), fallback), 0.0f, top));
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

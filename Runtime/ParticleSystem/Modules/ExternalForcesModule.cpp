/*
 * Pushes particles with the wind zones of the scene in two stages. Allocate turns each zone that
 * has a transform into a plain record in the system state, with its pulse already applied. Update
 * then adds the resulting velocity to a range of particles, using only those records, the bounds
 * and the matrices in the state. FreeCache drops the records, after which Update does nothing
 * until Allocate runs again.
 */
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Terrain/WindManager.h"
#include "Runtime/Terrain/WindZone.h"

#include <algorithm>
#include <cmath>

float ExternalForcesModule::PulsedStrength(float windMain, float pulseMagnitude, float pulseFrequency, float time)
{
    // The float nearest pi, as the phase has always been computed.
    const float phase = time * 3.14159274f * pulseFrequency;
    // The three cosines run at different speeds, so the pulse does not repeat quickly. At time 0
    // they are all 1: main strength 2 with magnitude 0.5 gives 2 * (1 + 0.5 * 0.999) = 2.999.
    return windMain *
           (1.0f + pulseMagnitude * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)));
}

void ExternalForcesModule::Allocate(const ParticleSystemReadOnlyState&, ParticleSystemState& st) const
{
    // Starts from an empty list, otherwise zones of the previous call would push again.
    st.cachedWindZones.clear();
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Without a time manager the phase stays at 0, so the pulse is held at its time-0 value.
    const float time = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    List<WindZone>& zones = WindManager::GetInstance().GetList();
    for (ListNode<WindZone>* node = zones.begin(); node != zones.end(); node = node->GetNext())
    {
        const WindZone& zone = *node->GetData();
        Orvane::GameObject* go = zone.GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
        if (transform == nullptr)
            continue;
        CachedWindZone record;
        record.position = transform->GetPosition();
        record.direction = transform->GetLocalToWorldMatrix().GetAxisZ();
        record.mode = zone.GetMode();
        record.radius = zone.GetRadius();
        record.strength = PulsedStrength(zone.GetWindMain(), zone.GetWindPulseMagnitude(),
                                         zone.GetWindPulseFrequency(), time);
        st.cachedWindZones.push_back(record);
    }
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                                  ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) const
{
    if (st.cachedWindZones.empty() || fromIndex >= toIndex)
        return;
    const AABB bounds((st.minBounds + st.maxBounds) * 0.5f, (st.maxBounds - st.minBounds) * 0.5f);
    // Zones are recorded in world space, while particles of a local-space system live in its local
    // space. The zone is converted once instead of every particle.
    const Matrix4x4f& m = ro.useLocalSpace ? st.worldToLocal : Matrix4x4f::identity;
    for (const CachedWindZone& zone : st.cachedWindZones)
    {
        const float s = zone.strength * m_Multiplier;
        if (zone.mode == WindZone::Directional)
        {
            // The push is the same for every particle, so it is worked out once, with dt included.
            const Vector3f push = m.MultiplyVector3(zone.direction) * (s * dt);
            for (size_t i = fromIndex; i < toIndex; ++i)
                ps.velocity[i] += push;
        }
        else if (zone.mode == WindZone::Spherical)
        {
            // A position needs the matrix's translation, unlike the direction above. The result
            // must share a space with the bounds and the particle positions it is compared with.
            const Vector3f centre = m.MultiplyPoint3(zone.position);
            // A zone that misses the system's bounds costs nothing per particle.
            if (!IntersectAABBSphere(bounds, Sphere(centre, zone.radius)))
                continue;
            for (size_t i = fromIndex; i < toIndex; ++i)
            {
                const Vector3f v = centre - ps.position[i];
                const float length = Magnitude(v);
                // A particle almost at the centre has no usable direction and gets no push, which
                // also avoids dividing by zero.
                const Vector3f n = length > Vector3f::epsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
                // Negative (a negative radius) or undefined (0 / 0) reads as the centre.
                float k = length / zone.radius;
                // The push fades as 1 - k * k: full strength near the centre, 0.75 at half the
                // radius, 0 at the edge. Clamping to 1 keeps particles beyond the radius
                // unaffected, even when the zone touches the bounds.
                k = k > 0.0f ? std::min(k, 1.0f) : 0.0f;
                ps.velocity[i] += n * (s * (1.0f - k * k) * dt);
            }
        }
    }
}

void ExternalForcesModule::FreeCache(ParticleSystemState& st)
{
    st.cachedWindZones.clear_dealloc();
}

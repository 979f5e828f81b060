// What a physics query answers a particle system's world collision is taken as it comes: the
// results may name rays past the batch, carry NaN or infinite points and normals, or zero
// normals. Results naming no ray of the traced slice or holding non-finite values are skipped;
// no particle may come out with a non-finite position or velocity, the count never grows, and
// the streams stay aligned, in world and local space, with and without the plane cache.
// Input: one flag byte (bit 0 local space, bit 1 quality 1 with a budget of the byte's bits
// 4-7, bit 2 collision events, bit 3 a kill speed of 1), one byte of particle count, then
// 36-byte batch results handed back for every step, then floats that nudge the particles'
// positions and velocities.
#include "fuzz/FuzzParticleWorld.h"
#include "fuzz/FuzzRequire.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleCollisionFuzz
{
using FuzzRequire::Require;

// Hands back the input's results, never more than the caller has room for.
class ParticleCollisionFuzzRaycast : public IRaycast
{
public:
    int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, BatchedRaycastResult* results, uint32_t, bool, int,
                       int, bool) override
    {
        const size_t n = std::min(answers.size(), rays.size());
        for (size_t i = 0; i < n; ++i)
            results[i] = answers[i];
        return static_cast<int>(n);
    }
    std::vector<BatchedRaycastResult> answers;
};

void RemoveCollidedParticle(ParticleSystem&, ParticleSystemParticles& ps, size_t index, size_t& count)
{
    --count;
    ps.element_assign(index, count);
}

bool FiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace ParticleCollisionFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleCollisionFuzz;
    if (size < 2)
        return 0;
    FuzzParticleWorld::StartOnce();
    const uint8_t flags = data[0];
    const size_t particles = 1 + data[1] % 48;
    size_t offset = 2;
    ParticleCollisionFuzzRaycast raycast;
    const size_t resultCount = std::min<size_t>((size - offset) / sizeof(BatchedRaycastResult), 64);
    raycast.answers.resize(resultCount);
    if (resultCount != 0)
        std::memcpy(raycast.answers.data(), data + offset, resultCount * sizeof(BatchedRaycastResult));
    offset += resultCount * sizeof(BatchedRaycastResult);
    std::vector<float> nudges((size - offset) / sizeof(float));
    if (!nudges.empty())
        std::memcpy(nudges.data(), data + offset, nudges.size() * sizeof(float));

    Orvane::GameObject& go =
        CreateGameObjectWithHideFlags("fuzz-collision", true, 0, "Transform", "ParticleSystem", nullptr);
    go.QueryComponentTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ParticleSystem& system = *go.QueryComponent<ParticleSystem>();
    system.Stop();
    system.SetSimulationSpace((flags & 1) != 0 ? kParticleSystemSimulationSpaceLocal
                                               : kParticleSystemSimulationSpaceWorld);
    CollisionModule& collision = system.GetCollisionModule();
    collision.SetEnabled(true);
    collision.SetType(kCollisionWorld);
    collision.SetQuality((flags & 2) != 0 ? 1 : 0);
    collision.SetCollisionMessages((flags & 4) != 0);
    collision.SetMinKillSpeed((flags & 8) != 0 ? 1.0f : 0.0f);
    ParticleSystem::Update0(system, 0.02f, true);
    SetRaycastInterface(&raycast);

    ParticleSystemParticles& ps = system.GetParticles();
    ps.array_resize(particles);
    for (size_t i = 0; i < particles; ++i)
    {
        const size_t n = i * 6;
        auto nudge = [&](size_t k) { return n + k < nudges.size() ? nudges[n + k] : 0.0f; };
        ps.position[i] = Vector3f(float(i) * 0.3f, 0.05f * float(i % 4) - 0.05f, 0.0f);
        ps.velocity[i] = Vector3f(0.5f, -2.0f, 0.1f);
        // Only finite nudges: the particles start sound, so any NaN later came from a result.
        const Vector3f dp(nudge(0), nudge(1), nudge(2));
        const Vector3f dv(nudge(3), nudge(4), nudge(5));
        if (FiniteVector(dp) && Magnitude(dp) < 1e6f)
            ps.position[i] += dp;
        if (FiniteVector(dv) && Magnitude(dv) < 1e6f)
            ps.velocity[i] += dv;
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.size[i] = 0.5f + 0.1f * float(i % 3);
        ps.agePercent[i] = 10.0f;
        ps.invStartLifetime[i] = 1.0f;
        ps.randomSeed[i] = uint32_t(i);
        ps.color[i] = ColorRGBA32(255, 255, 255, 255);
        ps.rotation[2][i] = 0.0f;
    }
    for (int step = 0; step < 4; ++step)
    {
        const size_t before = ps.array_size();
        system.GetState().rayBudget = (flags >> 4) & 0xF;
        collision.Update(system, ps, 0, 0.02f, &RemoveCollidedParticle);
        Require(ps.array_size() <= before);
        Require(ps.CheckConsistency());
        for (size_t i = 0; i < ps.array_size(); ++i)
            Require(FiniteVector(ps.position[i]) && FiniteVector(ps.velocity[i]));
        for (const ParticleCollisionEvent& event : ps.collisionEvents.WriteArray())
            Require(FiniteVector(event.intersection) && FiniteVector(event.normal));
    }
    SetRaycastInterface(nullptr);
    DestroyObjectHighLevel(&go);
    return 0;
}

// Particle collision rows beside their baselines: the plane cache's Replace and Find of 100,000
// keys against std::unordered_map over the same keys; world collision of 10,000 particles in
// quality 0 (every particle's path swept as a sphere through the batched physics query, then
// the response) against a raw Bullet loop of convexSweepTest with a btSphereShape over a
// collision world of the same boxes.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/PlaneColliderCache.h"
#include "Runtime/Utilities/Rand.h"

#include "bench/common/BulletBoxTiles.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ParticleCollisionBench
{
namespace
{
// Both cache rows walk this many keys twice per iteration, once to store and once to look up, so
// their item counts multiply it by two.
constexpr size_t kCacheKeys = 100000;
constexpr size_t kParticles = 10000;
constexpr float kDt = 0.02f;
constexpr float kRadius = 0.1f;
using BenchBoxTiles::kTiles;
using BenchBoxTiles::TileCentre;

struct CacheKeys
{
    std::vector<Vector3f> positions, directions;
    // The seed is fixed, so a run always gets the same keys. The braces around each vector matter:
    // list initialisation evaluates its elements left to right, while constructor parentheses
    // would leave the order of the GetFloat calls to the compiler.
    CacheKeys()
    {
        Rand random(11);
        for (size_t i = 0; i < kCacheKeys; ++i)
        {
            // A draw of 0.25 becomes 0.25 * 200 - 100 = -50.
            positions.push_back(
                Vector3f{random.GetFloat() * 200 - 100, random.GetFloat() * 200 - 100, random.GetFloat() * 200 - 100});
            // Directions are left unnormalised; StandardKey looks only at which component is
            // largest and at its sign, so length does not change its result.
            directions.push_back(
                Vector3f{random.GetFloat() * 2 - 1, random.GetFloat() * 2 - 1, random.GetFloat() * 2 - 1});
        }
    }
};
// The keys are built on the first call and shared by both cache rows. Each row calls this before
// its timed loop, so the generation is not measured.
const CacheKeys& TheKeys()
{
    static const CacheKeys keys;
    return keys;
}

void PlaneCacheReplaceFind(benchmark::State& state)
{
    const CacheKeys& keys = TheKeys();
    const Plane plane(Vector3f(0, 1, 0), 0.0f);
    for (auto _ : state)
    {
        // A new cache for each iteration means Replace starts from an empty table every time;
        // growth, construction and destruction are part of the measured time.
        PlaneColliderCache_dense_hashmap cache;
        for (size_t i = 0; i < kCacheKeys; ++i)
            cache.Replace(keys.positions[i], keys.directions[i], plane, int(i), int(i), 0.5f);
        // The count exists to give the lookups a result that DoNotOptimize can hold on to; without
        // it the compiler could drop the Find loop.
        int found = 0;
        Plane out;
        int a = 0, b = 0;
        for (size_t i = 0; i < kCacheKeys; ++i)
            found += cache.Find(keys.positions[i], keys.directions[i], out, a, b, 0.5f) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCacheKeys) * 2);
}
BENCHMARK(PlaneCacheReplaceFind)->Unit(benchmark::kMillisecond);

// The same cell-and-direction key, computed the same way, in a standard map.
uint64_t StandardKey(const Vector3f& p, const Vector3f& n, float cell)
{
    // Floor, not truncation, keeps the cells on either side of zero apart: with cell 0.5, x = -0.3
    // gives -1 and x = 0.3 gives 0, where a plain cast would give 0 for both. Cells are four times
    // as tall in y, so y = -0.3 is divided by 2 and also lands in cell -1.
    const auto x = int32_t(std::floor(p.x / cell)), y = int32_t(std::floor(p.y / (cell * 4))),
               z = int32_t(std::floor(p.z / cell));
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Picks one of six sides from the dominant axis and its sign. Ties go to x, then y. For (0.2,
    // -0.9, 0.4) y dominates and is negative, so the side is 3; a zero vector falls through to 1.
    const uint64_t side = ax >= ay && ax >= az ? (n.x > 0 ? 0 : 1) : ay >= az ? (n.y > 0 ? 2 : 3) : (n.z > 0 ? 4 : 5);
    // The cast to uint32_t before widening turns a negative cell into its 32-bit wrapped value (-1
    // becomes 4294967295) instead of a sign-extended 64-bit one. The side only touches the low
    // three bits, so the six sides of one cell always get six different keys.
    return ((uint64_t(uint32_t(x)) * 73856093u) ^ (uint64_t(uint32_t(y)) * 19349663u) ^
            (uint64_t(uint32_t(z)) * 83492791u)) ^
           side;
}

void StdUnorderedMapReplaceFind(benchmark::State& state)
{
    const CacheKeys& keys = TheKeys();
    const Plane plane(Vector3f(0, 1, 0), 0.0f);
    for (auto _ : state)
    {
        // Nothing is reserved, so rehashing as the map grows is measured, as is freeing its nodes
        // at the end of the iteration.
        std::unordered_map<uint64_t, PlaneData> map;
        // When two positions share a cell and a side, the later one overwrites the earlier, so the
        // map can end up with fewer entries than keys.
        for (size_t i = 0; i < kCacheKeys; ++i)
            map[StandardKey(keys.positions[i], keys.directions[i], 0.5f)] = PlaneData{plane, int(i), int(i)};
        // The loop looks up the same keys that were just stored, so this reaches 100,000 whatever
        // the number of distinct entries.
        int found = 0;
        for (size_t i = 0; i < kCacheKeys; ++i)
            found += map.find(StandardKey(keys.positions[i], keys.directions[i], 0.5f)) != map.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCacheKeys) * 2);
}
BENCHMARK(StdUnorderedMapReplaceFind)->Unit(benchmark::kMillisecond);

// Where each particle is after its step: spread over the floor, just through its top.
struct Paths
{
    std::vector<Vector3f> positions;
    // Over one step of kDt this moves a particle 20 * 0.02 = 0.4 units down, so a path that ends
    // at y = -0.1 began at y = 0.3.
    Vector3f velocity{0.0f, -20.0f, 0.0f};
    Paths()
    {
        Rand random(5);
        // The tiles are 2 units wide and stand kTiles to a side, so half the floor's width is
        // kTiles units.
        const float half = float(kTiles);
        for (size_t i = 0; i < kParticles; ++i)
            positions.push_back(
                Vector3f{random.GetFloat() * 2 * half - half, -0.1f, random.GetFloat() * 2 * half - half});
    }
};
const Paths& ThePaths()
{
    static const Paths paths;
    return paths;
}

// The engine's objects: a physics scene of box colliders and a world-space particle system.
struct EngineScene
{
    // Points at a component of the game object made in the constructor; this struct does not
    // delete it.
    ParticleSystem* system = nullptr;
    PhysXRaycast raycast;
    EngineScene()
    {
        // The benchmark library may call a row's function several times while it settles on an
        // iteration count, and each call builds an EngineScene. The static guard creates the tiles
        // only once per process, so boxes do not pile up in the same places.
        static const bool started = []
        {
            for (int i = 0; i < kTiles * kTiles; ++i)
            {
                Orvane::GameObject& tile =
                    CreateGameObjectWithHideFlags("tile", true, 0, "Transform", "BoxCollider", nullptr);
                tile.GetComponentTransform().SetPosition(TileCentre(i));
                tile.QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 1, 2));
            }
            return true;
        }();
        (void)started;
        Orvane::GameObject& go =
            CreateGameObjectWithHideFlags("particles", true, 0, "Transform", "ParticleSystem", nullptr);
        system = go.QueryComponent<ParticleSystem>();
        system->Stop();
        // Place writes positions in world coordinates, so the system has to simulate in world
        // space for them to meet the tiles.
        system->SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
        CollisionModule& collision = system->GetCollisionModule();
        collision.SetEnabled(true);
        collision.SetType(kCollisionWorld);
        collision.SetQuality(0);
        ParticleSystem::Update0(*system, kDt, true);
        // The address of a member is registered globally, so the scene must stay where it was
        // built, and only one should be alive at a time: the destructor resets the interface to
        // null whichever scene set it.
        SetRaycastInterface(&raycast);
    }
    ~EngineScene() { SetRaycastInterface(nullptr); }
    // Rewrites the particles to their state at the end of the step, ready for the collision
    // module. It has to run before each update, because the collision response changes the
    // velocities and a second update would otherwise start from bounced particles.
    void Place()
    {
        const Paths& paths = ThePaths();
        ParticleSystemParticles& ps = system->GetParticles();
        // The resize comes first because the loop writes by index into arrays that must already
        // hold kParticles elements.
        ps.array_resize(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            ps.position[i] = paths.positions[i];
            ps.velocity[i] = paths.velocity;
            ps.animatedVelocity[i] = Vector3f(0, 0, 0);
            // Size is a diameter here: 2 * 0.1 = 0.2, matching the sphere of radius 0.1 swept in
            // the Bullet row.
            ps.size[i] = 2 * kRadius;
            ps.agePercent[i] = 10.0f;
            ps.invStartLifetime[i] = 1.0f;
            ps.randomSeed[i] = uint32_t(i);
            ps.color[i] = ColorRGBA32(255, 255, 255, 255);
            ps.rotation[2][i] = 0.0f;
        }
    }
};

// The callback handed to the module's Update for removing a particle. It shrinks the caller's
// count first, so count then names the former last particle, which takes over the slot at index.
// With count 5 and index 2, count becomes 4 and particle 4 goes into slot 2; order is not kept.
void KeepAll(ParticleSystem&, ParticleSystemParticles& ps, size_t index, size_t& count)
{
    --count;
    ps.element_assign(index, count);
}

void ParticleWorldCollisionQuality0(benchmark::State& state)
{
    EngineScene scene;
    int bounced = 0;
    for (auto _ : state)
    {
        // Placing the particles is kept off the clock, so only the update is measured.
        state.PauseTiming();
        scene.Place();
        state.ResumeTiming();
        // The budget is set again for each update, so every iteration starts with one ray per
        // particle.
        scene.system->GetState().rayBudget = int(kParticles);
        scene.system->GetCollisionModule().Update(*scene.system, scene.system->GetParticles(), 0, kDt, &KeepAll);
        // Particles start at a y velocity of -20, so a positive value means the response turned
        // the first one round. The counter shows the result of the last iteration and reads 0 if
        // collision did nothing.
        bounced = scene.system->GetParticles().velocity[0].y > 0.0f ? 1 : 0;
    }
    state.counters["first_bounced"] = bounced;
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}
BENCHMARK(ParticleWorldCollisionQuality0)->Unit(benchmark::kMillisecond);

void BulletSphereSweepLoop(benchmark::State& state)
{
    BenchBoxTiles::BulletTiles floor;
    btSphereShape sphere{kRadius};
    const Paths& paths = ThePaths();
    for (auto _ : state)
    {
        int hits = 0;
        for (size_t i = 0; i < kParticles; ++i)
        {
            const Vector3f& to = paths.positions[i];
            // The stored positions are path ends, so the start is found by stepping back: y = -0.1
            // + 20 * 0.02 = 0.3.
            const Vector3f from = to - paths.velocity * kDt;
            btConvexShape& shape = sphere;
            const btTransform start(btQuaternion::getIdentity(), btVector3(from.x, from.y, from.z));
            const btTransform end(btQuaternion::getIdentity(), btVector3(to.x, to.y, to.z));
            // A fresh callback is needed for each sweep, because it remembers the closest hit
            // fraction so far; a reused one would carry an earlier particle's hit into the next.
            btCollisionWorld::ClosestConvexResultCallback hit(start.getOrigin(), end.getOrigin());
            floor.world.convexSweepTest(&shape, start, end, hit);
            hits += hit.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParticles));
}
BENCHMARK(BulletSphereSweepLoop)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace ParticleCollisionBench

// Its own main(): the physics world (with the particle classes) is started before any row, in a
// process of its own, so no other folder's kit or object model meets it.
int main(int argc, char** argv)
{
    StartPhysicsWorld(
        []
        {
            RegisterClass_ParticleSystem();
            RegisterClass_ParticleSystemRenderer();
        });
    // Initialize removes the flags it recognises from argv, so whatever is left over is reported
    // next and ends the process with 1 before a row runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

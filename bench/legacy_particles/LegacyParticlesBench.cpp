// Legacy particle rows beside their baselines (see CMakeLists.txt).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Runtime/Utilities/Rand.h"

#include "bench/common/BenchSmoke.h"
#include "bench/common/BulletBoxTiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace LegacyParticlesBench
{
namespace
{
// Times the legacy animator, quad builder, depth sort and world collider, each beside a simpler
// baseline doing comparable work. The rows that need particles get them from MakeParticles, whose
// fixed seed gives both sides of a pair the same input. The scene structs create their game
// objects in the constructor and destroy them in the destructor, so they can exist only after main
// has started the physics world. The sort rows and ColliderRays restore the particles with the
// timer paused, while the animator pair lets them drift by a tiny time step.
constexpr size_t kCount = kMaxParticleCount;
// The step for both collider rows; the animator pair uses 1e-6 instead.
constexpr float kDt = 0.02f;
using BenchBoxTiles::kTiles;
using BenchBoxTiles::TileCentre;

// Scatters the particles over a square from -kTiles to kTiles in x and z, all at one height: a
// draw of 0.25 lands at -kTiles / 2. The braces around the draws matter, since they fix the order
// of evaluation from left to right, and with it which draw goes to which axis.
ParticleArray MakeParticles(float height)
{
    Rand random(7);
    ParticleArray particles;
    particles.resize_initialized(kCount, Particle{});
    for (Particle& p : particles)
    {
        p.position = Vector3f{random.GetFloat() * 2 * kTiles - kTiles, height, random.GetFloat() * 2 * kTiles - kTiles};
        p.velocity = Vector3f{random.GetFloat() - 0.5f, -20.0f, random.GetFloat() - 0.5f};
        p.size = 0.2f + random.GetFloat() * 0.3f;
        p.rotation = 0.0f;
        p.angularVelocity = 0.5f;
        p.energy = p.startEnergy = 1e6f; // nobody dies: every iteration does the same work
        p.color = ColorRGBA32(255, 255, 255, 255);
    }
    return particles;
}

// ---- the animator -------------------------------------------------------------------

struct AnimatorScene
{
    Orvane::GameObject* go;
    ParticleAnimator* animator;
    AnimatorScene()
    {
        go = &CreateGameObjectWithHideFlags("anim", true, 0, "Transform", "EllipsoidParticleEmitter",
                                            "ParticleAnimator", nullptr);
        animator = go->QueryComponent<ParticleAnimator>();
        // PlainAnimatorLoop repeats these five settings as constants, so a change here has to be
        // made there too or the two rows stop doing the same work.
        animator->SetForce(Vector3f(0, -9.8f, 0));
        animator->SetRndForce(Vector3f(1, 1, 1));
        animator->SetDamping(0.9f);
        animator->SetSizeGrow(0.1f);
        animator->SetWorldRotationAxis(Vector3f(0, 0.5f, 0));
    }
    ~AnimatorScene() { DestroyObjectHighLevel(go); }
};

void AnimatorUpdateParticles(benchmark::State& state)
{
    AnimatorScene scene;
    ParticleArray particles = MakeParticles(1.0f);
    PrivateParticleInfo info;
    for (auto _ : state)
    {
        // Emptied on each pass, so the box is built from this pass alone, as the plain loop does
        // with its local bounds.
        info.bounds.Init();
        // The array is not restored between passes. At this step a fall of 20 units per second
        // moves a particle only 0.00002 units per pass.
        scene.animator->UpdateParticles(particles, info, 1e-6f);
        benchmark::DoNotOptimize(info.bounds);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCount));
}
BENCHMARK(AnimatorUpdateParticles)->Unit(benchmark::kMicrosecond);

// The same arithmetic as a plain loop: ageing, the colour lerp, three draws, damping, force,
// the rotation step, motion, growth, bounds.
void PlainAnimatorLoop(benchmark::State& state)
{
    ParticleArray particles = MakeParticles(1.0f);
    Rand rand(2);
    const float dt = 1e-6f;
    const float grow = std::pow(1.1f, dt), damp = std::pow(0.9f, dt);
    const Vector3f force = Vector3f(0, -9.8f, 0) * dt, rnd = Vector3f(1, 1, 1) * dt, axis = Vector3f(0, 0.5f, 0) * dt;
    ColorRGBA32 table[5];
    for (int k = 0; k < 5; ++k)
        table[k] = ColorRGBA32(255, 255, 255, uint8_t(40 * k));
    for (auto _ : state)
    {
        MinMaxAABB bounds;
        for (Particle& p : particles)
        {
            p.energy -= dt;
            // The cap keeps k + 1 inside the five-entry table. Energy equals startEnergy here, as
            // 1e6 - 1e-6 rounds back to 1e6 in a float, so the ratio is 4 and is cut to about
            // 3.99999. That gives k = 3 and w = 255; without the cap k would be 4 and table[5]
            // would be read.
            const float a = std::min(p.energy * 4.0f / p.startEnergy, 4.0f - 1e-5f);
            const int k = int(a);
            const uint32_t w = uint32_t((a - float(k)) * 255.0f + 0.5f);
            p.color = ParticleAnimator::LerpPacked(table[k], table[k + 1], w);
            // Maps a draw from 0..1 to 1..-1, so 0.25 gives half the positive range. The braces
            // keep the draws in x, y, z order.
            const Vector3f r{rnd.x * (1 - 2 * rand.GetFloat()), rnd.y * (1 - 2 * rand.GetFloat()),
                             rnd.z * (1 - 2 * rand.GetFloat())};
            const Vector3f v = p.velocity * damp + force + r;
            // Adding the cross product turns the velocity about the axis to first order, which is
            // close enough for a small step. The position below moves by this new velocity.
            p.velocity = v + Cross(axis, v);
            p.position += p.velocity * dt;
            p.size *= grow;
            bounds.Encapsulate(p.position);
            p.rotation += p.angularVelocity * dt;
        }
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCount));
}
BENCHMARK(PlainAnimatorLoop)->Unit(benchmark::kMicrosecond);

// ---- mode-0 quads -------------------------------------------------------------------

struct RenderScene
{
    Orvane::GameObject* go;
    Orvane::GameObject* cam;
    ParticleRenderer* renderer;
    ParticleRenderer::DrawSetup setup;
    RenderScene()
    {
        go = &CreateGameObjectWithHideFlags("draw", true, 0, "Transform", "EllipsoidParticleEmitter",
                                            "ParticleRenderer", nullptr);
        renderer = go->QueryComponent<ParticleRenderer>();
        cam = &CreateGameObjectWithHideFlags("cam", true, 0, "Transform", "Camera", nullptr);
        setup.camera = static_cast<Camera*>(cam->QueryComponentExactTypeImplementation(Camera::kClassID));
        // Puts the world origin 30 units in front of the camera, which looks down negative z in
        // view space. The setup also keeps a bare pointer to the camera, so it must not outlive
        // the scene.
        setup.view.SetTranslate(Vector3f(0, 0, -30));
        setup.cameraVelocity = Vector3f::zero;
        setup.right = Vector3f(1, 0, 0);
        setup.up = Vector3f(0, 0, 1);
    }
    ~RenderScene()
    {
        DestroyObjectHighLevel(go);
        DestroyObjectHighLevel(cam);
    }
};

void Mode0Quads(benchmark::State& state)
{
    RenderScene scene;
    const ParticleArray particles = MakeParticles(1.0f);
    // Four vertices per particle. BuildVertices gets only a pointer to the output, so this size
    // has to match the count passed to it.
    std::vector<ParticleVertex> out(kCount * 4);
    for (auto _ : state)
    {
        scene.renderer->BuildVertices(particles.data(), kCount, scene.setup, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCount));
}
BENCHMARK(Mode0Quads)->Unit(benchmark::kMicrosecond);

// The same quads, size-limited, written by a plain loop.
void PlainQuadLoop(benchmark::State& state)
{
    RenderScene scene;
    const ParticleArray particles = MakeParticles(1.0f);
    std::vector<ParticleVertex> out(kCount * 4);
    const Camera& camera = *scene.setup.camera;
    // World length at the far plane divided by its distance gives length per unit of depth, so
    // scale times a particle's depth is the largest size allowed there.
    const float scale = camera.CalculateFarPlaneWorldSpaceLength() * 0.25f / camera.GetFar();
    for (auto _ : state)
    {
        ParticleVertex* v = out.data();
        for (const Particle& p : particles)
        {
            const Vector3f P = scene.setup.view.MultiplyPoint3(p.position);
            // Depth is -P.z because points in front of the camera have negative z. A particle of
            // size 0.4 gets h = 0.2 unless its limit is below 0.4, in which case h is half the
            // limit.
            const float h = std::min(p.size, -P.z * scale) * 0.5f;
            // The corners run from top left to top right, bottom right and bottom left, and the u
            // and v tables below follow the same order.
            const float dx[4] = {-h, h, h, -h}, dy[4] = {h, h, -h, -h};
            const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
            for (int j = 0; j < 4; ++j, ++v)
            {
                v->position = Vector3f(P.x + dx[j], P.y + dy[j], P.z);
                v->normal = Vector3f(0, 0, 1);
                v->color = p.color;
                v->u = us[j];
                v->v = vs[j];
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCount));
}
BENCHMARK(PlainQuadLoop)->Unit(benchmark::kMicrosecond);

void MemcpyQuads(benchmark::State& state)
{
    std::vector<ParticleVertex> from(kCount * 4), to(kCount * 4);
    for (auto _ : state)
    {
        // 144 is four vertices of 36 bytes: position and normal at 12 each, colour at 4, u and v
        // at 8. It has to follow ParticleVertex, or the copy covers too little or runs past the
        // buffers.
        std::memcpy(to.data(), from.data(), kCount * 144);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCount));
}
BENCHMARK(MemcpyQuads)->Unit(benchmark::kMicrosecond);

// ---- the depth sort -----------------------------------------------------------------

void StableDepthSort(benchmark::State& state)
{
    const ParticleArray source = MakeParticles(1.0f);
    Matrix4x4f view;
    // The tilt makes depth depend on x as well as z. Every particle has the same height, so y adds
    // an equal amount to each depth and does not affect the order.
    view.SetTRS(Vector3f(0, 0, -30), EulerToQuaternion(Vector3f(0.4f, 0.3f, 0)), Vector3f(1, 1, 1));
    ParticleArray particles;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Sorting works in place, so each pass starts again from the unsorted copy, and the
        // copying is not timed.
        particles = source;
        state.ResumeTiming();
        ParticleRenderer::SortByDepth(particles, view);
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(StableDepthSort)->Unit(benchmark::kMillisecond);

// The exchange sort it stands for: adjacent swaps, one step back after each.
void ExchangeDepthSort(benchmark::State& state)
{
    const ParticleArray source = MakeParticles(1.0f);
    Matrix4x4f view;
    view.SetTRS(Vector3f(0, 0, -30), EulerToQuaternion(Vector3f(0.4f, 0.3f, 0)), Vector3f(1, 1, 1));
    ParticleArray particles;
    // A smoke run sorts the first 2,048 particles: the whole array's quadratic sort took nearly
    // all of the folder's time under the sanitizers, and a prefix takes the same steps.
    const size_t count = BenchSmoke::IsSmokeRun() ? std::min<size_t>(kCount, 2048) : kCount;
    std::vector<float> keys(count);
    for (auto _ : state)
    {
        state.PauseTiming();
        particles = source;
        state.ResumeTiming();
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& p = particles[i].position;
            // Only the rotation part of the view's z row is used. The translation would add the
            // same amount to every key and leave the order as it is.
            keys[i] = view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z;
        }
        // After a swap the index steps back, so the moved element meets its next neighbour. Keys
        // 3, 1, 2 become 1, 3, 2 with i = 0, then i climbs to 2, swaps to 1, 2, 3 and climbs to
        // the end. Each swap removes one inversion, so the loop ends.
        for (size_t i = 1; i < count;)
        {
            // i can reach 0 after a swap, and the first test then stops a read before the array.
            // The strict comparison leaves equal keys in their original order.
            if (i > 0 && keys[i - 1] > keys[i])
            {
                // Keys and particles are swapped together, so that keys[i] still belongs to
                // particles[i].
                std::swap(keys[i - 1], keys[i]);
                std::swap(particles[i - 1], particles[i]);
                --i;
            }
            else
                ++i;
        }
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(ExchangeDepthSort)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- the world collider -------------------------------------------------------------

struct ColliderScene
{
    PhysXRaycast raycast;
    Orvane::GameObject* go;
    WorldParticleCollider* collider;
    std::vector<Orvane::GameObject*> tiles;
    ColliderScene()
    {
        for (int i = 0; i < kTiles * kTiles; ++i)
        {
            Orvane::GameObject& tile =
                CreateGameObjectWithHideFlags("tile", true, 0, "Transform", "BoxCollider", nullptr);
            // One box per grid cell, 2 units wide in x and z. The pointers are kept so that the
            // destructor can destroy each tile.
            tile.GetComponentTransform().SetPosition(TileCentre(i));
            tile.QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 1, 2));
            tiles.push_back(&tile);
        }
        go = &CreateGameObjectWithHideFlags("collider", true, 0, "Transform", "EllipsoidParticleEmitter",
                                            "WorldParticleCollider", nullptr);
        collider = go->QueryComponent<WorldParticleCollider>();
        SetRaycastInterface(&raycast);
    }
    ~ColliderScene()
    {
        // The registered pointer refers to this scene's own raycast member, so it is cleared
        // before that member goes away. Two of these scenes should not overlap, as the first to
        // end would clear the interface for both.
        SetRaycastInterface(nullptr);
        DestroyObjectHighLevel(go);
        for (Orvane::GameObject* tile : tiles)
            DestroyObjectHighLevel(tile);
    }
};

void ColliderRays(benchmark::State& state)
{
    ColliderScene scene;
    const ParticleArray source = MakeParticles(-0.1f);
    ParticleArray particles;
    PrivateParticleInfo info;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The collider takes the array by non-const reference, so it is restored to give each pass
        // the same starting positions and velocities.
        particles = source;
        state.ResumeTiming();
        scene.collider->UpdateParticleCollider(particles, info, kDt);
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCount));
}
BENCHMARK(ColliderRays)->Unit(benchmark::kMillisecond);

void BulletRayTestLoop(benchmark::State& state)
{
    BenchBoxTiles::BulletTiles tiles;
    const ParticleArray particles = MakeParticles(-0.1f);
    for (auto _ : state)
    {
        int hits = 0;
        for (const Particle& p : particles)
        {
            // The particle counts as already moved, so the ray starts one step back and ends half
            // a size beyond its position. At y = -0.1 with velocity -20 the step is -0.4, so the
            // ray starts at 0.3 and, for size 0.4, ends near -0.3. MakeParticles gives every
            // particle that downward speed, so the division by the step's length never meets zero.
            const Vector3f step = p.velocity * kDt;
            const Vector3f from = p.position - step;
            const Vector3f to = p.position + step / Magnitude(step) * (p.size * 0.5f);
            // Made anew for each ray because it remembers the closest hit so far, and a hit left
            // from an earlier ray would limit the next one.
            btCollisionWorld::ClosestRayResultCallback hit(btVector3(from.x, from.y, from.z),
                                                           btVector3(to.x, to.y, to.z));
            tiles.world.rayTest(hit.m_rayFromWorld, hit.m_rayToWorld, hit);
            hits += hit.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCount));
}
BENCHMARK(BulletRayTestLoop)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace LegacyParticlesBench

// Its own main(): the physics world with the legacy classes starts before any row, in a process
// of its own.
int main(int argc, char** argv)
{
    // The scenes ask for their components by class name, so the legacy classes have to be
    // registered before a row builds one.
    StartPhysicsWorld(&RegisterParticlesLegacyClasses);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

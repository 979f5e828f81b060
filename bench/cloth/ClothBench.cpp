// A 45 × 45 sheet (2,025 particles, spacing 2 cm) hanging from its pinned top row, 120 solver
// steps a second, one 1/60 s frame a row iteration: the cloth component's frame (the skinned
// stream made into motion and separation constraints, the clothing scene's step, the read-back
// into the stream) beside Bullet's soft body patch of the same resolution and links, stepped by
// the same time at the same rate with one position iteration. Then the read-back's blend alone:
// the blend step of the read-back into a renderer stream of positions only (a mesh without
// normals) while fading, beside a memcpy of that stream; reported, the whole read-back into that
// stream, and the whole read-back into a stream with normals (the blend and the normals
// recomputed over the triangles) beside a memcpy of that stream.
#include "Platform/Physics3D/PxCloth.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Testing/ClothGrid.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/common/PhysicsBenchMain.h"

#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 45;
constexpr float kSpacing = 0.02f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr size_t kStride = 32; // position, normal, two more floats as a skinned stream has
constexpr size_t kPositionsStride = 12; // a mesh without normals: positions only

struct ClothScene
{
    Mesh& mesh = ClothGridTesting::MakeClothGrid(kSide, kSpacing);
    Orvane::GameObject& go = CreateGameObject("bench cloth", "Transform", "SkinnedMeshRenderer", nullptr);
    Orvane::Cloth* cloth = nullptr;
    std::vector<uint8_t> stream;
    size_t stride;
    bool normals;
    explicit ClothScene(bool withNormals = true)
        : stride(withNormals ? kStride : kPositionsStride)
        , normals(withNormals)
    {
        go.QueryComponent<SkinnedMeshRenderer>()->SetMesh(&mesh);
        cloth = static_cast<Orvane::Cloth*>(AddComponent(go, "Cloth"));
        std::vector<ClothConstrainCoefficients> c = cloth->GetCoefficients();
        for (int column = 0; column < kSide; ++column)
            c[size_t(column)].maxDistance = 0.0f;
        cloth->SetCoefficientsChecked(c);
        cloth->Create();
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        stream.resize(positions.size() * stride);
        const Vector3f normal(0.0f, 0.0f, 1.0f);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            std::memcpy(stream.data() + i * stride, &positions[i], 12);
            if (normals)
                std::memcpy(stream.data() + i * stride + 12, &normal, 12);
        }
    }
    void HandOver() { cloth->SetUpSkinnedBuffers(stream.data(), normals ? stream.data() + 12 : nullptr, nullptr, stride); }
    ~ClothScene()
    {
        DestroyObjectHighLevel(&go, true);
        DestroySingleObject(&mesh);
    }
    void Frame()
    {
        HandOver();
        physx::PxScene* scene = GetClothingSceneIfExists();
        scene->simulate(kFrame);
        scene->fetchResults(true);
        cloth->ReadBackSkinnedBuffers();
    }
};

void ClothComponentFrame(benchmark::State& state)
{
    ClothScene scene;
    for (int i = 0; i < 30; ++i) // past the first frame's reset
        scene.Frame();
    for (auto _ : state)
    {
        scene.Frame();
        benchmark::DoNotOptimize(scene.stream.data());
    }
}
BENCHMARK(ClothComponentFrame)->Unit(benchmark::kMicrosecond);

void BulletSoftBodyPatchFrame(benchmark::State& state)
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDefaultSoftBodySolver softSolver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration, &softSolver);
    world.setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_sparsesdf.Initialize();
    const float width = kSpacing * float(kSide - 1);
    // The top two corners fixed, as Bullet's helper pins patches; the rest of the top row too.
    btSoftBody* patch = btSoftBodyHelpers::CreatePatch(info, btVector3(0, 0, 0), btVector3(width, 0, 0),
                                                       btVector3(0, -width, 0), btVector3(width, -width, 0), kSide,
                                                       kSide, 1 + 2, true);
    for (int column = 0; column < kSide; ++column)
        patch->setMass(column, 0.0f);
    patch->m_cfg.piterations = 1;
    patch->m_cfg.kDP = 0.0f;
    // Awake throughout, as the cloth is: a resting patch would otherwise stop stepping.
    patch->setActivationState(DISABLE_DEACTIVATION);
    world.addSoftBody(patch);
    for (int i = 0; i < 30; ++i)
        world.stepSimulation(kFrame, 2, kFrame / 2.0f);
    for (auto _ : state)
    {
        world.stepSimulation(kFrame, 2, kFrame / 2.0f);
        benchmark::DoNotOptimize(patch->m_nodes[kSide * kSide - 1].m_x);
    }
    world.removeSoftBody(patch);
    delete patch;
}
BENCHMARK(BulletSoftBodyPatchFrame)->Unit(benchmark::kMicrosecond);

// No late update runs, so the fade stays at 0: the read-back blends every vertex with its
// motion constraint. Each read-back consumes its hand-over, which is made again outside the
// timing; only the read-back itself is timed.
void TimeReadBack(benchmark::State& state, bool withNormals)
{
    ClothScene scene(withNormals);
    for (int i = 0; i < 30; ++i)
        scene.Frame();
    for (auto _ : state)
    {
        scene.HandOver();
        const auto start = std::chrono::steady_clock::now();
        scene.cloth->ReadBackSkinnedBuffers();
        benchmark::DoNotOptimize(scene.stream.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void CopyStream(benchmark::State& state, size_t stride)
{
    std::vector<uint8_t> from(size_t(kSide) * kSide * stride, 1), to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The blend: the read-back's step that blends the simulated particles with their motion
// constraints into the positions-only stream and the welded positions, on the kit's particles
// and constraints as the read-back has them after a frame.
void ClothReadBackBlend(benchmark::State& state)
{
    ClothScene scene(false);
    for (int i = 0; i < 30; ++i)
        scene.Frame();
    physx::PxCloth& kit = *scene.cloth->GetKitCloth();
    std::vector<physx::PxClothParticleMotionConstraint> targets(kit.getNbMotionConstraints());
    if (targets.size() != kit.getNbParticles() || !kit.getMotionConstraints(targets.data()))
    {
        state.SkipWithError("the cloth has no motion constraint per particle");
        return;
    }
    physx::PxClothParticleData* data = kit.lockParticleData(physx::PxDataAccessFlag::eREADABLE);
    for (auto _ : state)
    {
        scene.cloth->BlendReadBack(data->particles, targets.data(), scene.stream.data(), scene.stride);
        benchmark::DoNotOptimize(scene.stream.data());
        benchmark::ClobberMemory();
    }
    data->unlock();
}
BENCHMARK(ClothReadBackBlend)->Unit(benchmark::kMicrosecond);

// Reported: the whole read-back into the positions-only stream (the lock, the constraints
// fetched, the blend, the unlock and the world bounds).
void ClothReadBackPositionsOnly(benchmark::State& state)
{
    TimeReadBack(state, false);
}
BENCHMARK(ClothReadBackPositionsOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PositionsStreamMemcpy(benchmark::State& state)
{
    CopyStream(state, kPositionsStride);
}
BENCHMARK(PositionsStreamMemcpy)->Unit(benchmark::kMicrosecond);

// Reported: the whole read-back into a stream with normals, the blend and the normals.
void ClothReadBackWithNormals(benchmark::State& state)
{
    TimeReadBack(state, true);
}
BENCHMARK(ClothReadBackWithNormals)->UseManualTime()->Unit(benchmark::kMicrosecond);

void StreamMemcpy(benchmark::State& state)
{
    CopyStream(state, kStride);
}
BENCHMARK(StreamMemcpy)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv);
}

// A 45 × 45 sheet (2,025 particles, spacing 2 cm) hanging from its pinned top row, 120 solver
// steps a second, one 1/60 s frame a row iteration: the cloth component's frame (the skinned
// stream made into motion and separation constraints, the clothing scene's step, the read-back
// into the stream) beside Bullet's soft body patch of the same resolution and links, stepped by
// the same time at the same rate with one position iteration. Then the read-back alone (the
// blend while fading, and the normals) beside a memcpy of the same stream.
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

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 45;
constexpr float kSpacing = 0.02f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr size_t kStride = 32; // position, normal, two more floats as a skinned stream has

struct ClothScene
{
    Mesh& mesh = ClothGridTesting::MakeClothGrid(kSide, kSpacing);
    Orvane::GameObject& go = CreateGameObject("bench cloth", "Transform", "SkinnedMeshRenderer", nullptr);
    Orvane::Cloth* cloth = nullptr;
    std::vector<uint8_t> stream;
    ClothScene()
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
        stream.resize(positions.size() * kStride);
        const Vector3f normal(0.0f, 0.0f, 1.0f);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            std::memcpy(stream.data() + i * kStride, &positions[i], 12);
            std::memcpy(stream.data() + i * kStride + 12, &normal, 12);
        }
    }
    ~ClothScene()
    {
        DestroyObjectHighLevel(&go, true);
        DestroySingleObject(&mesh);
    }
    void Frame()
    {
        cloth->SetUpSkinnedBuffers(stream.data(), stream.data() + 12, nullptr, kStride);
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

void ClothReadBackBlend(benchmark::State& state)
{
    ClothScene scene;
    for (int i = 0; i < 30; ++i)
        scene.Frame();
    // No late update has run, so the fade is still at 0: the read-back blends every vertex
    // with its motion constraint and recomputes the normals. Each read-back consumes its
    // hand-over, which is made again outside the timing.
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.cloth->SetUpSkinnedBuffers(scene.stream.data(), scene.stream.data() + 12, nullptr, kStride);
        state.ResumeTiming();
        scene.cloth->ReadBackSkinnedBuffers();
        benchmark::DoNotOptimize(scene.stream.data());
    }
}
BENCHMARK(ClothReadBackBlend)->Unit(benchmark::kMicrosecond);

void StreamMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kSide) * kSide * kStride, 1), to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StreamMemcpy)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv);
}

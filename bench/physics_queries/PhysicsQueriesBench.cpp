// 1,000 static boxes: 10,000 first-hit and all-hits raycasts through the kit's scene queries,
// beside raw Bullet's rayTest over a collision world of the same boxes (closest hit, and every
// hit).
#include "Platform/Physics3D/PxPhysics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace physx;

constexpr int kShapes = 1000;
constexpr int kRays = 10000;

struct BenchAllocator : PxAllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void deallocate(void* ptr) override { std::free(ptr); }
};
struct BenchErrors : PxErrorCallback
{
    void reportError(PxErrorCode::Enum, const char*, const char*, int) override {}
};
struct InlineDispatcher : PxCpuDispatcher
{
    void submitTask(PxBaseTask& task) override
    {
        task.run();
        task.release();
    }
    PxU32 getWorkerCount() const override { return 0; }
};
BenchAllocator s_Allocator;
BenchErrors s_Errors;
InlineDispatcher s_Dispatcher;

PxVec3 BoxPosition(int i)
{
    return PxVec3(static_cast<float>(i % 10) * 4.0f, static_cast<float>(i / 10 % 10) * 4.0f,
                  static_cast<float>(i / 100) * 4.0f);
}

struct Rays
{
    std::vector<PxVec3> origins, directions;
    Rays()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(0.0f, 40.0f), turn(-1.0f, 1.0f);
        for (int i = 0; i < kRays; ++i)
        {
            origins.emplace_back(place(random), place(random), -5.0f);
            btVector3 d(turn(random) * 0.3f, turn(random) * 0.3f, 1.0f);
            d.normalize();
            directions.emplace_back(d.x(), d.y(), d.z());
        }
    }
};
const Rays& TheRays()
{
    static const Rays rays;
    return rays;
}

struct KitScene
{
    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, s_Allocator, s_Errors);
    PxPhysics* physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale(), false, nullptr);
    PxScene* scene = nullptr;
    KitScene()
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.filterShader = &PxDefaultSimulationFilterShader;
        desc.cpuDispatcher = &s_Dispatcher;
        scene = physics->createScene(desc);
        PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
        for (int i = 0; i < kShapes; ++i)
        {
            PxRigidStatic* box = physics->createRigidStatic(PxTransform(BoxPosition(i)));
            box->createShape(PxBoxGeometry(1.0f, 1.0f, 1.0f), *material);
            scene->addActor(*box);
        }
    }
    ~KitScene()
    {
        scene->release();
        physics->release();
        foundation->release();
    }
};

struct BulletWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape box{btVector3(1, 1, 1)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    BulletWorld()
    {
        for (int i = 0; i < kShapes; ++i)
        {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&box);
            const PxVec3 p = BoxPosition(i);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        world.updateAabbs();
    }
    ~BulletWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
};

void KitRaycast(benchmark::State& state)
{
    KitScene kit;
    const Rays& rays = TheRays();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            PxRaycastBuffer hit;
            kit.scene->raycast(rays.origins[i], rays.directions[i], 100.0f, hit);
            benchmark::DoNotOptimize(hit.hasBlock);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(KitRaycast)->Unit(benchmark::kMillisecond);

void BulletRayTestClosest(benchmark::State& state)
{
    BulletWorld bullet;
    const Rays& rays = TheRays();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 from(rays.origins[i].x, rays.origins[i].y, rays.origins[i].z);
            const btVector3 to = from + btVector3(rays.directions[i].x, rays.directions[i].y, rays.directions[i].z) * 100.0f;
            btCollisionWorld::ClosestRayResultCallback hit(from, to);
            bullet.world.rayTest(from, to, hit);
            benchmark::DoNotOptimize(hit.m_collisionObject);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BulletRayTestClosest)->Unit(benchmark::kMillisecond);

struct AllTouches : PxRaycastCallback
{
    PxRaycastHit buffer[128];
    size_t seen = 0;
    AllTouches() : PxRaycastCallback(buffer, 128) {}
    bool processTouches(const PxRaycastHit*, PxU32 count) override
    {
        seen += count;
        return true;
    }
};

void KitRaycastAll(benchmark::State& state)
{
    KitScene kit;
    const Rays& rays = TheRays();
    PxQueryFilterData noBlock(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::eNO_BLOCK);
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            AllTouches hits;
            kit.scene->raycast(rays.origins[i], rays.directions[i], 100.0f, hits,
                               PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, noBlock);
            benchmark::DoNotOptimize(hits.seen);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(KitRaycastAll)->Unit(benchmark::kMillisecond);

void BulletRayTestAll(benchmark::State& state)
{
    BulletWorld bullet;
    const Rays& rays = TheRays();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 from(rays.origins[i].x, rays.origins[i].y, rays.origins[i].z);
            const btVector3 to = from + btVector3(rays.directions[i].x, rays.directions[i].y, rays.directions[i].z) * 100.0f;
            btCollisionWorld::AllHitsRayResultCallback hits(from, to);
            bullet.world.rayTest(from, to, hits);
            benchmark::DoNotOptimize(hits.m_collisionObjects.size());
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BulletRayTestAll)->Unit(benchmark::kMillisecond);
} // namespace

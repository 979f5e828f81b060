// 500 boxes falling on a ground: the kit's simulate, fetch and a read of the 500 poses, beside
// raw Bullet stepping the same bodies and copying their transforms; the kit's cached pair filter
// over 10,000 pairs beside Bullet's group and mask test; the interpolation of 1,000 bodies beside
// a copy of their poses. Both step rows run the same 2,000 steps (40 s) from the drop: what a
// step costs depends on how far the pile has settled, so rows left to choose their own counts
// would time different stretches of it. The raw bodies are given what the kit gives its own
// (corner rounding, combined friction, damping, sleep speeds), so both piles move and fall
// asleep alike: the `positions` counters of the two rows hash the boxes' final positions. The
// pair filter row asks the kit's hook for pairs already cached, one call per pair as Bullet's
// compound pairs call the kit, each with the Bullet pair a step's dispatch meets it in; the
// interpolation row runs the engine's batched pass.
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/Dynamics/RigidbodyInterpolation.h"
#include "bench/common/BenchSmoke.h"
#include "bench/common/InlineCpuDispatcher.h"

#include <benchmark/benchmark.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace
{
using namespace physx;

constexpr int kBoxes = 500;
constexpr float kStep = 0.02f;
// What the kit makes of the boxes' material and body defaults: every pair's friction is the
// average of two 0.6 frictions, which Bullet's product of the two objects' frictions gives from
// the root on each side; an angular damping rate of 0.05; sleeping below sqrt(2 * 0.005).
const float kRawFriction = std::sqrt(0.6f);
const float kRawAngularDamping = static_cast<float>(-std::expm1(-0.05));
constexpr float kRawSleepSpeed = 0.1f;
constexpr float kRawBoxMargin = 0.01f;
// The steps each step row times from the drop (a smoke run takes a few).
const int kSteps = BenchSmoke::Size(2000, 5);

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

BenchAllocator s_Allocator;
BenchErrors s_Errors;
InlineCpuDispatcher s_Dispatcher;

PxFilterFlags LayerShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1,
                          PxPairFlags& flags, const void*, PxU32)
{
    if ((d0.word0 & d1.word1) == 0)
        return PxFilterFlag::eSUPPRESS;
    flags = ((a0 | a1) & PxFilterObjectFlag::eTRIGGER) != 0 ? 0x14 : 0x401;
    return PxFilterFlag::eDEFAULT;
}

PxVec3 BoxPosition(int i)
{
    return PxVec3(static_cast<float>(i % 25) * 1.5f, 1.0f + static_cast<float>(i / 25 % 4) * 1.2f,
                  static_cast<float>(i / 100) * 1.5f);
}

// FNV-1a over the boxes' final positions, read after the timing: equal in both rows when both
// piles came to rest in the same places.
double PositionsHash(const std::vector<PxVec3>& positions)
{
    uint32_t hash = 2166136261u;
    for (const PxVec3& p : positions)
    {
        unsigned char bytes[sizeof(PxVec3)];
        std::memcpy(bytes, &p, sizeof(PxVec3));
        for (const unsigned char byte : bytes)
            hash = (hash ^ byte) * 16777619u;
    }
    return static_cast<double>(hash);
}

struct KitWorld
{
    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, s_Allocator, s_Errors);
    PxPhysics* physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale(), false, nullptr);
    PxScene* scene = nullptr;
    std::vector<PxRigidDynamic*> boxes;
    std::vector<PxShape*> shapes;
    // Boxes in a grid (or, heaped, all at one place high above the ground: every two overlap).
    explicit KitWorld(int count = kBoxes, bool heaped = false)
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &LayerShader;
        desc.cpuDispatcher = &s_Dispatcher;
        scene = physics->createScene(desc);
        PxMaterial* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(20.0f, -0.5f, 5.0f)));
        ground->createShape(PxBoxGeometry(50.0f, 0.5f, 50.0f), *material)->setSimulationFilterData({1, 1, 0, 0});
        scene->addActor(*ground);
        for (int i = 0; i < count; ++i)
        {
            PxRigidDynamic* box =
                physics->createRigidDynamic(PxTransform(heaped ? PxVec3(0.0f, 10.0f, 0.0f) : BoxPosition(i)));
            PxShape* shape = box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
            shape->setSimulationFilterData({1, 1, 0, 0});
            PxRigidBodyExtUpdateMassAndInertia(*box, 1.0f);
            // Ten solver passes, as the raw world's solver makes by default.
            box->setSolverIterationCounts(9, 1);
            scene->addActor(*box);
            boxes.push_back(box);
            shapes.push_back(shape);
        }
    }
    ~KitWorld()
    {
        scene->release();
        physics->release();
        foundation->release();
    }
};

void BM_KitStep(benchmark::State& state)
{
    KitWorld world;
    std::vector<PxTransform> poses(kBoxes);
    for (auto _ : state)
    {
        world.scene->simulate(kStep);
        world.scene->fetchResults(true);
        for (int i = 0; i < kBoxes; ++i)
            poses[i] = world.boxes[i]->getGlobalPose();
        benchmark::DoNotOptimize(poses.data());
    }
    // How many boxes ended asleep: the two worlds should end in the same state.
    int sleeping = 0;
    std::vector<PxVec3> positions;
    for (const PxRigidDynamic* box : world.boxes)
    {
        sleeping += box->isSleeping() ? 1 : 0;
        positions.push_back(box->getGlobalPose().p);
    }
    state.counters["sleeping"] = sleeping;
    state.counters["positions"] = PositionsHash(positions);
}
BENCHMARK(BM_KitStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

void BM_RawBulletStep(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    auto compound = [&](const btVector3& half)
    {
        auto child = std::make_unique<btBoxShape>(half);
        child->setMargin(kRawBoxMargin);
        auto shape = std::make_unique<btCompoundShape>(true);
        shape->addChildShape(btTransform::getIdentity(), child.get());
        shapes.push_back(std::move(child));
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    };
    auto ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(compound(btVector3(50.0f, 0.5f, 50.0f)));
    ground->setFriction(kRawFriction);
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(20.0f, -0.5f, 5.0f)));
    world.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    std::vector<btRigidBody*> bodies;
    for (int i = 0; i < kBoxes; ++i)
    {
        const float mass = 1.0f;
        const btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound(btVector3(0.5f, 0.5f, 0.5f)), inertia);
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), btVector3(BoxPosition(i).x, BoxPosition(i).y, BoxPosition(i).z));
        auto body = std::make_unique<btRigidBody>(info);
        body->setFriction(kRawFriction);
        body->setDamping(0.0f, kRawAngularDamping);
        body->setSleepingThresholds(kRawSleepSpeed, kRawSleepSpeed);
        world.addRigidBody(body.get());
        bodies.push_back(body.get());
        objects.push_back(std::move(body));
    }
    std::vector<btTransform> poses(kBoxes);
    for (auto _ : state)
    {
        world.stepSimulation(kStep, 0, kStep);
        for (int i = 0; i < kBoxes; ++i)
            poses[i] = bodies[i]->getWorldTransform();
        benchmark::DoNotOptimize(poses.data());
    }
    int sleeping = 0;
    std::vector<PxVec3> positions;
    for (const btRigidBody* body : bodies)
    {
        sleeping += body->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        const btVector3& p = body->getWorldTransform().getOrigin();
        positions.emplace_back(p.x(), p.y(), p.z());
    }
    state.counters["sleeping"] = sleeping;
    state.counters["positions"] = PositionsHash(positions);
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
    world.removeCollisionObject(ground.get());
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

constexpr int kPairs = 10000;

// The first 10,000 of the pairs Bullet's broad phase holds for 200 boxes heaped at one place
// (all 19,900 pairs overlap), in its order, as a step's dispatch walks them.
std::span<btBroadphasePair> FirstPairs(std::span<btBroadphasePair> all, benchmark::State& state)
{
    if (all.size() < static_cast<size_t>(kPairs))
        state.SkipWithError("the heaped boxes' broad phase holds too few pairs");
    return all.first(std::min(all.size(), static_cast<size_t>(kPairs)));
}

// Each pair is asked with the two shapes Bullet hands the kit's compound callback, here found
// from the pair's proxies through a table by their numbers.
void BM_KitPairFilterCached(benchmark::State& state)
{
    KitWorld world(200, true);
    const std::span<btBroadphasePair> pairs = FirstPairs(kit::BroadPhasePairs(*world.scene), state);
    std::vector<PxShape*> shapeOf;
    for (const btBroadphasePair& pair : pairs)
        for (const btBroadphaseProxy* proxy : {pair.m_pProxy0, pair.m_pProxy1})
        {
            if (shapeOf.size() <= static_cast<size_t>(proxy->m_uniqueId))
                shapeOf.resize(proxy->m_uniqueId + 1);
            static_cast<PxRigidActor*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer())
                ->getShapes(&shapeOf[proxy->m_uniqueId], 1);
        }
    for (btBroadphasePair& pair : pairs)
        kit::FilterShapePair(*world.scene, *shapeOf[pair.m_pProxy0->m_uniqueId], *shapeOf[pair.m_pProxy1->m_uniqueId],
                             pair);
    for (auto _ : state)
    {
        int solved = 0;
        for (btBroadphasePair& pair : pairs)
            solved += kit::FilterShapePair(*world.scene, *shapeOf[pair.m_pProxy0->m_uniqueId],
                                           *shapeOf[pair.m_pProxy1->m_uniqueId], pair)
                              .solve
                          ? 1
                          : 0;
        benchmark::DoNotOptimize(solved);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_KitPairFilterCached);

// Reported: the cache's table alone, as asked of shapes met outside a step's dispatch (shapes of
// actors with several shapes, the contact reports): 10,000 pairs of 200 shapes.
void BM_KitPairFilterCachedByShapes(benchmark::State& state)
{
    KitWorld world(200);
    std::vector<std::pair<PxShape*, PxShape*>> pairs;
    for (int a = 0; a < 200 && static_cast<int>(pairs.size()) < kPairs; ++a)
        for (int b = a + 1; b < 200 && static_cast<int>(pairs.size()) < kPairs; ++b)
            pairs.emplace_back(world.shapes[a], world.shapes[b]);
    for (const auto& [a, b] : pairs)
        kit::FilterShapePair(*world.scene, *a, *b);
    for (auto _ : state)
    {
        int solved = 0;
        for (const auto& [a, b] : pairs)
            solved += kit::FilterShapePair(*world.scene, *a, *b).solve ? 1 : 0;
        benchmark::DoNotOptimize(solved);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_KitPairFilterCachedByShapes);

void BM_BulletGroupMaskTest(benchmark::State& state)
{
    std::vector<btBroadphaseProxy> proxies(200);
    for (size_t i = 0; i < proxies.size(); ++i)
    {
        proxies[i].m_collisionFilterGroup = static_cast<int>(1 + i % 3);
        proxies[i].m_collisionFilterMask = -1;
    }
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> pairs;
    for (int a = 0; a < 200 && static_cast<int>(pairs.size()) < kPairs; ++a)
        for (int b = a + 1; b < 200 && static_cast<int>(pairs.size()) < kPairs; ++b)
            pairs.emplace_back(&proxies[a], &proxies[b]);
    // Bullet's own test, as its pair cache asks it of each pair its broad phase meets.
    const btHashedOverlappingPairCache cache;
    for (auto _ : state)
    {
        int collide = 0;
        for (const auto& [a, b] : pairs)
            collide += cache.needsBroadphaseCollision(a, b) ? 1 : 0;
        benchmark::DoNotOptimize(collide);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_BulletGroupMaskTest);

// Reported: the same test asked of the pairs as Bullet's pair array holds them (the walk the kit
// row makes), from a raw Bullet broad phase of 200 proxies heaped at one place.
void BM_BulletGroupMaskTestOverPairRecords(benchmark::State& state)
{
    btDbvtBroadphase broadphase;
    btCollisionDispatcher* const noDispatcher = nullptr;
    const btVector3 low(-0.5f, 9.5f, -0.5f), high(0.5f, 10.5f, 0.5f);
    std::vector<btBroadphaseProxy*> proxies;
    for (int i = 0; i < 200; ++i)
        proxies.push_back(broadphase.createProxy(low, high, BOX_SHAPE_PROXYTYPE, nullptr, static_cast<int>(1 + i % 3),
                                                 -1, noDispatcher));
    btBroadphasePairArray& all = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    const std::span<btBroadphasePair> pairs =
        FirstPairs(all.size() == 0 ? std::span<btBroadphasePair>() : std::span(&all[0], static_cast<size_t>(all.size())),
                   state);
    const btHashedOverlappingPairCache cache;
    for (auto _ : state)
    {
        int collide = 0;
        for (const btBroadphasePair& pair : pairs)
            collide += cache.needsBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1) ? 1 : 0;
        benchmark::DoNotOptimize(collide);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
    for (btBroadphaseProxy* proxy : proxies)
        broadphase.destroyProxy(proxy, noDispatcher);
}
BENCHMARK(BM_BulletGroupMaskTestOverPairRecords);

constexpr int kInterpolated = 1000;

using Pose = InterpolationPose;

std::vector<Pose> MakePoses(float offset)
{
    std::vector<Pose> poses(kInterpolated);
    for (int i = 0; i < kInterpolated; ++i)
    {
        const float f = static_cast<float>(i) * 0.01f + offset;
        poses[i].position = Vector3f(f, 2.0f * f, -f);
        poses[i].rotation = Normalize(Quaternionf(0.1f * f, 0.2f, 0.3f * f, 1.0f));
    }
    return poses;
}

// Poses of 1,000 bodies a frame apart, interpolated at a fraction that moves through the step
// as a day-old game's frames do.
template <typename Interpolate>
void InterpolateFrames(benchmark::State& state, Interpolate interpolate)
{
    const std::vector<Pose> previous = MakePoses(0.0f);
    const std::vector<Pose> current = MakePoses(0.05f);
    std::vector<Pose> out(kInterpolated);
    double now = 86400.0;
    for (auto _ : state)
    {
        now += 0.001;
        const float f = InterpolationFraction(now, now - std::fmod(now, 0.02), 0.02f);
        interpolate(previous.data(), current.data(), f, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The engine's interpolation pass (what the physics manager's per-frame update runs over each
// batch of bodies): every body's position and rotation. `wide`: whether it took eight bodies a
// step (the processor's 256-bit registers).
void BM_Interpolate1000Bodies(benchmark::State& state)
{
    InterpolateFrames(state, [](const Pose* previous, const Pose* current, float f, Pose* out)
                      { InterpolatePoses(previous, current, f, out, kInterpolated); });
    state.counters["wide"] = WideInterpolation() ? 1 : 0;
}
BENCHMARK(BM_Interpolate1000Bodies);

// Reported: the same pass four bodies a step, as on a processor without 256-bit registers.
void BM_Interpolate1000BodiesFourLanes(benchmark::State& state)
{
    const bool wide = AllowWideInterpolation(false);
    BM_Interpolate1000Bodies(state);
    AllowWideInterpolation(wide);
}
BENCHMARK(BM_Interpolate1000BodiesFourLanes);

// Reported: the same poses through the maths library's Slerp, one body at a time.
void BM_Interpolate1000BodiesOneSlerpEach(benchmark::State& state)
{
    InterpolateFrames(state,
                      [](const Pose* previous, const Pose* current, float f, Pose* out)
                      {
                          for (int i = 0; i < kInterpolated; ++i)
                          {
                              out[i].position = current[i].position * f + previous[i].position * (1.0f - f);
                              out[i].rotation = Slerp(previous[i].rotation, current[i].rotation, f);
                          }
                      });
}
BENCHMARK(BM_Interpolate1000BodiesOneSlerpEach);

void BM_CopyPoses1000(benchmark::State& state)
{
    const std::vector<Pose> current = MakePoses(0.05f);
    std::vector<Pose> out(kInterpolated);
    for (auto _ : state)
    {
        std::memcpy(out.data(), current.data(), sizeof(Pose) * kInterpolated);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPoses1000);
} // namespace

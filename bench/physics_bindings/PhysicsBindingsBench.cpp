// The 3D physics script face's cost over what it stands on.
// - Rays (goal: at most 1.5 times the baseline): Physics.Raycast and RaycastNonAlloc (a list of
//   16) through the face, over 1,000 static boxes on a 10 x 10 x 10 grid, against
//   btCollisionWorld::rayTest over a Bullet world of the same boxes with the closest-hit callback
//   (and the all-hits one for the list). Each pass casts 100 rays.
// - All hits (goal: at most 2 times, the script array's copy included): RaycastAll along a row of
//   20 boxes against the all-hits callback along the same row.
// - Forces (goal: at most 1.5 times): Rigidbody.AddForce on 1,000 bodies through the face against
//   btRigidBody::applyCentralForce on 1,000 raw bodies; the native body's AddForce called directly
//   shows what the face adds to it.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "bench/common/BenchSmoke.h"
#include "bench/common/PhysicsBenchMain.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBoxes = 1000;
constexpr int kRays = 100;
constexpr int kRowBoxes = 20;
// A smoke run makes 50 bodies: making 1,000 under the sanitizers takes a hundred times as long as
// every row of the folder.
const int kBodies = BenchSmoke::Size(1000, 50);
constexpr int kListCapacity = 16;

Vector3f BoxPosition(int i)
{
    return Vector3f(static_cast<float>(i % 10) * 4.0f, static_cast<float>(i / 10 % 10) * 4.0f,
                    static_cast<float>(i / 100) * 4.0f);
}
// Ray i starts in front of the grid and runs along +z through a column of boxes or between them.
Vector3f RayOrigin(int i)
{
    return Vector3f(static_cast<float>(i % 20) * 2.0f, static_cast<float>(i / 20 % 5) * 8.0f + 0.5f, -5.0f);
}
// The row of 20 boxes all-hits rays cross, away from the grid.
Vector3f RowBoxPosition(int i)
{
    return Vector3f(100.0f, 0.0f, static_cast<float>(i) * 3.0f);
}

// The engine's scene, made once: the grid and the row as static box colliders of unit half size.
void MakeEngineScene()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    const auto box = [](const Vector3f& at)
    {
        Orvane::GameObject& go = CreateGameObject("box", "Transform", "BoxCollider", nullptr);
        go.GetComponentTransform().SetPosition(at);
        go.GetComponentTransform().SetLocalScale(Vector3f(2, 2, 2));
    };
    for (int i = 0; i < kBoxes; ++i)
        box(BoxPosition(i));
    for (int i = 0; i < kRowBoxes; ++i)
        box(RowBoxPosition(i));
}

// A raw Bullet collision world of the same boxes.
struct RawWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape shape{btVector3(1, 1, 1)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    RawWorld()
    {
        const auto add = [&](const Vector3f& at)
        {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&shape);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        };
        for (int i = 0; i < kBoxes; ++i)
            add(BoxPosition(i));
        for (int i = 0; i < kRowBoxes; ++i)
            add(RowBoxPosition(i));
        world.updateAabbs();
    }
    ~RawWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
};
RawWorld& TheRawWorld()
{
    static RawWorld world;
    return world;
}

void RaycastThroughFace(benchmark::State& state)
{
    MakeEngineScene();
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const Vector3f o = RayOrigin(i);
            OrvaneEngine::RaycastHit hit;
            hits += OrvaneEngine::Physics::Raycast(OrvaneEngine::Vector3(o.x, o.y, o.z), OrvaneEngine::Vector3(0, 0, 1),
                                                   hit, 100.0f)
                        ? 1
                        : 0;
        }
    benchmark::DoNotOptimize(hits);
}

void RaycastRawBullet(benchmark::State& state)
{
    RawWorld& raw = TheRawWorld();
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const Vector3f o = RayOrigin(i);
            const btVector3 from(o.x, o.y, o.z), to(o.x, o.y, o.z + 100.0f);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            raw.world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
}

void RaycastNonAllocThroughFace(benchmark::State& state)
{
    MakeEngineScene();
    OrvaneEngine::Physics::Hits results(kListCapacity);
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const Vector3f o = RayOrigin(i);
            hits += static_cast<size_t>(OrvaneEngine::Physics::RaycastNonAlloc(
                OrvaneEngine::Vector3(o.x, o.y, o.z), OrvaneEngine::Vector3(0, 0, 1), &results, 100.0f));
        }
    benchmark::DoNotOptimize(hits);
}

void RaycastAllHitsRawBullet(benchmark::State& state)
{
    RawWorld& raw = TheRawWorld();
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const Vector3f o = RayOrigin(i);
            const btVector3 from(o.x, o.y, o.z), to(o.x, o.y, o.z + 100.0f);
            btCollisionWorld::AllHitsRayResultCallback callback(from, to);
            raw.world.rayTest(from, to, callback);
            hits += static_cast<size_t>(std::min(callback.m_collisionObjects.size(), kListCapacity));
        }
    benchmark::DoNotOptimize(hits);
}

void RaycastAllRowThroughFace(benchmark::State& state)
{
    MakeEngineScene();
    const Vector3f start = RowBoxPosition(0) - Vector3f(0, 0, 5);
    size_t hits = 0;
    for (auto _ : state)
        hits += OrvaneEngine::Physics::RaycastAll(OrvaneEngine::Vector3(start.x, start.y, start.z),
                                                  OrvaneEngine::Vector3(0, 0, 1), 100.0f)
                    .size();
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void RaycastAllRowRawBullet(benchmark::State& state)
{
    RawWorld& raw = TheRawWorld();
    const Vector3f start = RowBoxPosition(0) - Vector3f(0, 0, 5);
    const btVector3 from(start.x, start.y, start.z), to(start.x, start.y, start.z + 100.0f);
    size_t hits = 0;
    for (auto _ : state)
    {
        btCollisionWorld::AllHitsRayResultCallback callback(from, to);
        raw.world.rayTest(from, to, callback);
        hits += static_cast<size_t>(callback.m_collisionObjects.size());
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

const std::vector<OrvaneEngine::RigidbodyRef>& TheBodies()
{
    static const std::vector<OrvaneEngine::RigidbodyRef> bodies = []
    {
        std::vector<OrvaneEngine::RigidbodyRef> made;
        for (int i = 0; i < kBodies; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("body", "Transform", "SphereCollider", "Rigidbody", nullptr);
            go.GetComponentTransform().SetPosition(
                Vector3f(static_cast<float>(i % 32) * 3.0f, 200.0f, static_cast<float>(i / 32) * 3.0f));
            made.push_back(OrvaneEngine::RigidbodyRef::From(go.QueryComponent<::Rigidbody>()));
        }
        return made;
    }();
    return bodies;
}

void AddForceThroughFace(benchmark::State& state)
{
    const std::vector<OrvaneEngine::RigidbodyRef>& bodies = TheBodies();
    for (auto _ : state)
        for (const OrvaneEngine::RigidbodyRef& body : bodies)
            body.AddForce(OrvaneEngine::Vector3(0.0f, 1.0f, 0.0f));
}

// The native body's own AddForce, which the face calls: what the face adds over it.
void AddForceNativeBody(benchmark::State& state)
{
    std::vector<::Rigidbody*> natives;
    for (const OrvaneEngine::RigidbodyRef& body : TheBodies())
        natives.push_back(static_cast<::Rigidbody*>(static_cast<::Object*>(body.GetCachedPtr())));
    for (auto _ : state)
        for (::Rigidbody* body : natives)
            body->AddForce(Vector3f(0.0f, 1.0f, 0.0f), 0);
}

struct RawBodies
{
    btSphereShape shape{0.5f};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    RawBodies()
    {
        for (int i = 0; i < kBodies; ++i)
        {
            states.push_back(std::make_unique<btDefaultMotionState>());
            btVector3 inertia(0, 0, 0);
            shape.calculateLocalInertia(1.0f, inertia);
            bodies.push_back(std::make_unique<btRigidBody>(1.0f, states.back().get(), &shape, inertia));
        }
    }
};

void ApplyCentralForceRawBullet(benchmark::State& state)
{
    static RawBodies raw;
    for (auto _ : state)
        for (const auto& body : raw.bodies)
            body->applyCentralForce(btVector3(0.0f, 1.0f, 0.0f));
    benchmark::DoNotOptimize(raw.bodies.front()->getTotalForce());
}
} // namespace

BENCHMARK(RaycastThroughFace);
BENCHMARK(RaycastRawBullet);
BENCHMARK(RaycastNonAllocThroughFace);
BENCHMARK(RaycastAllHitsRawBullet);
BENCHMARK(RaycastAllRowThroughFace);
BENCHMARK(RaycastAllRowRawBullet);
BENCHMARK(AddForceThroughFace);
BENCHMARK(AddForceNativeBody);
BENCHMARK(ApplyCentralForceRawBullet);

int main(int argc, char** argv)
{
    // The engine's heaps and per-thread temporaries first, as the app starts them: every query
    // keeps its hits in the temporary allocator.
    RuntimeInitialize();
    return RunPhysicsBenchmarks(argc, argv,
                                []
                                {
                                    RegisterScriptingApiClasses();
                                    mono_thread_attach(mono_domain_get());
                                    HeadlessUI::InstallScriptingManager();
                                });
}

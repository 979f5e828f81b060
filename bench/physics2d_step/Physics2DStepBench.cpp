// The 2D physics step: Physics2DManager::FixedUpdate plus DynamicUpdate over 1,000 falling
// rigid bodies, 250 chains of four (transform depths 0 to 3), against b2World::Step of the same
// bodies in a raw world followed by a loop writing their poses to the same kind of transforms
// (goal: at most 1.3 times the baseline). The ignored pairs: 10,000 collider pairs inserted,
// found and erased in the manager's dense map against std::unordered_map with the same hash.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ColliderPairMap.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/Physics2DBenchMain.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kChains = 250;
// Also the stride from one chain's root to the next in the list MakeChains returns.
constexpr int kDepth = 4;
constexpr int kPairCount = 10000;
constexpr int kColliderCount = 150; // 11,175 distinct pairs

// A collider with nothing to rebuild: the pair map only needs its instance ID.
class BenchCollider : public Collider2D
{
    ORVANE_DECLARE_OBJECT(BenchCollider, Collider2D, 99, "BenchCollider")
public:
    BenchCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    // The empty overrides make the class concrete while keeping it out of the physics world, so
    // the map benchmarks involve no bodies or shapes.
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void CreateInternal(Rigidbody2D*) override {}
    void RecalculateContacts() override {}
    void RecreateCollider(bool, Rigidbody2D*) override {}
    void Cleanup(bool) override {}
};
ORVANE_IMPLEMENT_OBJECT(BenchCollider, false)

void RegisterBenchClasses()
{
    // main hands this function to RunPhysics2DBenchmarks; MakePairs needs the class registered
    // because it produces colliders by class ID.
    RegisterInitializeClassCallback(BenchCollider::kClassID, &BenchCollider::RegisterClass, nullptr, nullptr, nullptr);
}

// 250 chains of four transforms, each link spread out so no two share a pose.
std::vector<Transform*> MakeChains(const char* extraComponent)
{
    // Filled chain by chain, root first. DestroyChains depends on that order to find the roots,
    // and the raw loop depends on it to write parents before their children.
    std::vector<Transform*> transforms;
    for (int chain = 0; chain < kChains; ++chain)
    {
        Transform* parent = nullptr;
        for (int depth = 0; depth < kDepth; ++depth)
        {
            // A null extraComponent ends the argument list early, which leaves a plain transform
            // with no body.
            Transform& t = CreateGameObject("link", "Transform", extraComponent, nullptr).GetComponentTransform();
            if (parent != nullptr)
                t.SetParent(parent, Transform::kWorldPositionStays);
            // Set after parenting and in world space, so depth doesn't add up along the chain:
            // chain 2, depth 3 stands at (6, 6).
            t.SetPosition(Vector3f(float(chain) * 3.0f, float(depth) * 2.0f, 0.0f));
            transforms.push_back(&t);
            parent = &t;
        }
    }
    return transforms;
}

// Each chain's root, whose destruction takes its links with it.
void DestroyChains(const std::vector<Transform*>& transforms)
{
    // Visits indices 0, 4, 8 and so on. Destroying a child as well would touch an object already
    // gone with its root.
    for (size_t i = 0; i < transforms.size(); i += kDepth)
        DestroyObjectHighLevel(&transforms[i]->GetGameObject(), true);
}

void Physics2DFixedAndFrameUpdate(benchmark::State& state)
{
    std::vector<Transform*> transforms = MakeChains("Rigidbody2D");
    IPhysics2D* physics = GetIPhysics2D();
    physics->FixedUpdate(); // the lists are built on the first step
    for (auto _ : state)
    {
        // The order matters: the step moves the bodies first, and the frame update then has new
        // poses to bring to the transforms.
        physics->FixedUpdate();
        physics->DynamicUpdate();
    }
    benchmark::DoNotOptimize(transforms.back()->GetPosition());
    DestroyChains(transforms);
}

// Does by hand what the manager's two updates do, on transforms with the same hierarchy but no
// Rigidbody2D, so the engine's own 2D world has no part in it.
void RawBox2DStepAndTransformLoop(benchmark::State& state)
{
    std::vector<Transform*> transforms = MakeChains(nullptr);
    b2World world(b2Vec2(0.0f, -9.81f));
    std::vector<b2Body*> bodies;
    for (Transform* t : transforms)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(t->GetPosition().x, t->GetPosition().y);
        def.angularDamping = 0.05f;
        b2Body* body = world.CreateBody(&def);
        // Bodies without fixtures have no rotational inertia of their own in Box2D, so mass and
        // inertia are given directly.
        b2MassData mass{1.0f, b2Vec2(0.0f, 0.0f), 1.0f};
        body->SetMassData(&mass);
        bodies.push_back(body);
    }
    for (auto _ : state)
    {
        world.Step(0.02f, 8, 3);
        // bodies[i] belongs to transforms[i]. A parent is written before its children, so the
        // shift it causes in them is overwritten by their own poses.
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const b2Vec2 p = bodies[i]->GetPosition();
            // A rotation about z by an angle is the quaternion (0, 0, sin(angle / 2), cos(angle /
            // 2)); 90 degrees gives about (0, 0, 0.707, 0.707).
            const float half = bodies[i]->GetAngle() * 0.5f;
            transforms[i]->SetPositionAndRotationSafe(Vector3f(p.x, p.y, 0.0f),
                                                      Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
        }
    }
    benchmark::DoNotOptimize(transforms.back()->GetPosition());
    DestroyChains(transforms);
}

// Fills the caller's vector with new colliders, which the caller must release through
// FreeColliders.
std::vector<ColliderPair> MakePairs(std::vector<BenchCollider*>& colliders)
{
    for (int i = 0; i < kColliderCount; ++i)
        colliders.push_back(static_cast<BenchCollider*>(
            Object::Produce(BenchCollider::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    std::vector<ColliderPair> pairs;
    // Starting b at a + 1 yields each pair once and never pairs a collider with itself. Both loops
    // test the size so that the list stops at exactly 10,000: a = 0 to 100 give 9,999 pairs and a
    // = 101 adds the last one.
    for (int a = 0; a < kColliderCount && int(pairs.size()) < kPairCount; ++a)
        for (int b = a + 1; b < kColliderCount && int(pairs.size()) < kPairCount; ++b)
            pairs.push_back(MakeColliderPair(colliders[a], colliders[b]));
    return pairs;
}

void FreeColliders(std::vector<BenchCollider*>& colliders)
{
    for (BenchCollider* collider : colliders)
        DestroySingleObject(collider);
}

// Works with both map types, which share insert, find, end and erase. The pairs are distinct and
// each one inserted is erased again, so an iteration starts with an empty map and inserts never
// meet an existing key.
template<class Map>
void InsertFindErase(benchmark::State& state, Map& map, const std::vector<ColliderPair>& pairs)
{
    for (auto _ : state)
    {
        for (const ColliderPair& pair : pairs)
            map.insert(std::make_pair(pair, 1u));
        size_t found = 0;
        // Looks up only keys that are present, so this times successful finds; found reaches
        // 10,000 per iteration.
        for (const ColliderPair& pair : pairs)
            found += map.find(pair) != map.end() ? 1 : 0;
        for (const ColliderPair& pair : pairs)
            map.erase(pair);
        benchmark::DoNotOptimize(found);
    }
}

// Passes the comparison on to ColliderPair's own operator==, in the functor form
// std::unordered_map takes.
struct PairEquals
{
    bool operator()(const ColliderPair& a, const ColliderPair& b) const { return a == b; }
};

void IgnoreMapDense(benchmark::State& state)
{
    std::vector<BenchCollider*> colliders;
    const std::vector<ColliderPair> pairs = MakePairs(colliders);
    ColliderPairMap<unsigned int> map;
    // The dense map is prepared before its first insert, outside the timed loop; the standard map
    // needs no such call.
    InitializeColliderPairMap(map);
    InsertFindErase(state, map, pairs);
    FreeColliders(colliders);
}

void IgnoreMapUnordered(benchmark::State& state)
{
    std::vector<BenchCollider*> colliders;
    const std::vector<ColliderPair> pairs = MakePairs(colliders);
    // Uses ColliderPairHashFunctor so that the two runs differ in how the map stores its entries
    // and not in the hash.
    std::unordered_map<ColliderPair, unsigned int, ColliderPairHashFunctor, PairEquals> map;
    InsertFindErase(state, map, pairs);
    FreeColliders(colliders);
}
} // namespace

BENCHMARK(Physics2DFixedAndFrameUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBox2DStepAndTransformLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(IgnoreMapDense)->Unit(benchmark::kMicrosecond);
BENCHMARK(IgnoreMapUnordered)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunPhysics2DBenchmarks(argc, argv, &RegisterBenchClasses);
}

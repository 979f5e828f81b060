// The 2D contacts and queries.
// - A pile of 1,000 boxes (25 rows of 40 on a static floor, never sleeping): one
//   Physics2DManager::FixedUpdate with the contact listener, filter and reports, against
//   b2World::Step of the same boxes in a raw world with no listener (goal: at most 1.25 times).
//   Each side builds its pile in a fresh world and steps it the same number of times; a second,
//   reported pair does the same after four piles were built and destroyed in that world.
// - 10,000 Raycast and OverlapCircle calls over 1,000 colliders against raw b2World::RayCast and
//   QueryAABB with trivial callbacks (goal: at most 1.5 times).
// - ExtractConvexShapes on a 200-point outline with a hole against the raw tessellator calls on
//   the same points (goal: at most 1.2 times).
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/Tess2.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/BenchSmoke.h"
#include "bench/common/Physics2DBenchMain.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kQueries = 10000;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Vector2f PileBox(int index)
{
    return Vector2f(static_cast<float>(index % kColumns) * 1.05f - 21.0f, 0.5f + static_cast<float>(index / kColumns));
}

// ---- The pile ----

// Both piles run the same number of steps: the pile settles and spreads as it is stepped, so a
// side that ran more steps would end up timing a different pile.
const int kPileSteps = BenchSmoke::Size(400, 2);
// The churned rows first build, settle and destroy this many piles in the world they measure in.
const int kChurnPiles = BenchSmoke::Size(4, 1);
constexpr int kSettleSteps = 20;

std::vector<Orvane::GameObject*> MakePile()
{
    std::vector<Orvane::GameObject*> objects;
    Orvane::GameObject& floor = CreateGameObject("floor", "Transform", "BoxCollider2D", nullptr);
    floor.GetComponentTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    floor.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(60.0f, 1.0f));
    objects.push_back(&floor);
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        Orvane::GameObject& go = CreateGameObject("box", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
        const Vector2f at = PileBox(i);
        go.GetComponentTransform().SetPosition(Vector3f(at.x, at.y, 0.0f));
        go.QueryComponent<Rigidbody2D>()->SetSleepMode(kRigidbodyNeverSleep);
        objects.push_back(&go);
    }
    for (int i = 0; i < kSettleSteps; ++i)
        GetIPhysics2D()->FixedUpdate();
    return objects;
}

void DestroyPile(const std::vector<Orvane::GameObject*>& objects)
{
    for (Orvane::GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}

void RunPileFixedUpdate(benchmark::State& state, int churnPiles)
{
    // Each run starts in a fresh world, as the raw pile does and as a scene unload leaves an
    // empty one: a world that already held earlier runs' piles hands out its bodies and contacts
    // in the order they were freed, which alone makes stepping the same pile about 1.3 times as
    // slow (the raw world measured with the same history). The churned rows give both sides the
    // same history instead.
    if (GetPhysicsWorld2D().GetBodyCount() != 1 || GetPhysicsWorld2D().GetJointCount() != 0)
    {
        state.SkipWithError("the 2D world still holds bodies from another row");
        return;
    }
    RecreatePhysicsWorld2D();
    for (int i = 0; i < churnPiles; ++i)
        DestroyPile(MakePile());
    const std::vector<Orvane::GameObject*> objects = MakePile();
    IPhysics2D* physics = GetIPhysics2D();
    for (auto _ : state)
        physics->FixedUpdate();
    // The contact counts show how alike both piles ended up.
    state.counters["contacts"] = GetPhysicsWorld2D().GetContactCount();
    DestroyPile(objects);
}

std::vector<b2Body*> AddRawPile(b2World& world)
{
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    fixture.friction = 0.4f;
    std::vector<b2Body*> bodies;
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.allowSleep = false;
        const Vector2f at = PileBox(i);
        def.position.Set(at.x, at.y);
        bodies.push_back(world.CreateBody(&def));
        bodies.back()->CreateFixture(&fixture);
    }
    for (int i = 0; i < kSettleSteps; ++i)
        world.Step(0.02f, 8, 3);
    return bodies;
}

void RunRawPileStep(benchmark::State& state, int churnPiles)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef floorDef;
    floorDef.position.Set(0.0f, -0.5f);
    b2PolygonShape floorShape;
    floorShape.SetAsBox(30.0f, 0.5f);
    world.CreateBody(&floorDef)->CreateFixture(&floorShape, 0.0f);
    for (int i = 0; i < churnPiles; ++i)
    {
        for (b2Body* body : AddRawPile(world))
            world.DestroyBody(body);
    }
    AddRawPile(world);
    for (auto _ : state)
        world.Step(0.02f, 8, 3);
    state.counters["contacts"] = world.GetContactCount();
}

void Physics2DPileFixedUpdate(benchmark::State& state)
{
    RunPileFixedUpdate(state, 0);
}

void RawBox2DPileStep(benchmark::State& state)
{
    RunRawPileStep(state, 0);
}

// Reported beside the goal's pair: the same piles after four others came and went.
void Physics2DPileFixedUpdateChurnedWorld(benchmark::State& state)
{
    RunPileFixedUpdate(state, kChurnPiles);
}

void RawBox2DPileStepChurnedWorld(benchmark::State& state)
{
    RunRawPileStep(state, kChurnPiles);
}

// ---- Queries over 1,000 colliders ----

std::vector<Vector2f> QueryPoints()
{
    std::vector<Vector2f> points;
    for (int i = 0; i < kQueries; ++i)
        points.emplace_back(std::fmod(static_cast<float>(i) * 7.31f, 60.0f) - 30.0f,
                            std::fmod(static_cast<float>(i) * 3.17f, 60.0f) - 30.0f);
    return points;
}

Vector2f ColliderPosition(int i)
{
    return Vector2f(static_cast<float>(i % 32) * 1.9f - 30.0f, static_cast<float>(i / 32) * 1.9f - 30.0f);
}

std::vector<Orvane::GameObject*> MakeQueryColliders()
{
    std::vector<Orvane::GameObject*> objects;
    for (int i = 0; i < 1000; ++i)
    {
        Orvane::GameObject& go =
            CreateGameObject("c", "Transform", i % 2 == 0 ? "BoxCollider2D" : "CircleCollider2D", nullptr);
        const Vector2f at = ColliderPosition(i);
        go.GetComponentTransform().SetPosition(Vector3f(at.x, at.y, 0.0f));
        objects.push_back(&go);
    }
    return objects;
}

void Physics2DRaycastAndOverlap(benchmark::State& state)
{
    std::vector<Orvane::GameObject*> objects = MakeQueryColliders();
    const std::vector<Vector2f> points = QueryPoints();
    Physics2DManager& manager = GetPhysicsManager2D();
    RaycastHit2D hit;
    for (auto _ : state)
    {
        size_t found = 0;
        for (const Vector2f& p : points)
        {
            found += manager.Raycast(p, Vector2f(1.0f, 0.3f), 5.0f, -5, -kInfinity, kInfinity, false, &hit, 1);
            found += manager.OverlapCircle(p, 0.5f, -5, -kInfinity, kInfinity) != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    for (Orvane::GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}

struct FirstRayHit : b2RayCastCallback
{
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        ++hits;
        return fraction;
    }
    size_t hits = 0;
};

struct AnyFixture : b2QueryCallback
{
    bool ReportFixture(b2Fixture*) override
    {
        ++found;
        return false;
    }
    size_t found = 0;
};

void RawBox2DRaycastAndQuery(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    const b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape box;
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    for (int i = 0; i < 1000; ++i)
    {
        const Vector2f at = ColliderPosition(i);
        if (i % 2 == 0)
        {
            box.SetAsBox(0.5f, 0.5f, b2Vec2(at.x, at.y), 0.0f);
            ground->CreateFixture(&box, 0.0f);
        }
        else
        {
            circle.m_p.Set(at.x, at.y);
            ground->CreateFixture(&circle, 0.0f);
        }
    }
    world.Step(0.02f, 8, 3);
    const std::vector<Vector2f> points = QueryPoints();
    for (auto _ : state)
    {
        FirstRayHit rays;
        AnyFixture overlaps;
        for (const Vector2f& p : points)
        {
            const b2Vec2 start(p.x, p.y);
            world.RayCast(&rays, start, start + 5.0f * b2Vec2(0.95782626f, 0.28734788f));
            b2AABB box2;
            box2.lowerBound = start - b2Vec2(0.5f, 0.5f);
            box2.upperBound = start + b2Vec2(0.5f, 0.5f);
            world.QueryAABB(&overlaps, box2);
        }
        benchmark::DoNotOptimize(rays.hits + overlaps.found);
    }
}

// ---- Convex decomposition ----

// A 200-point outline: a wavy ring of 150 points around a 50-point hole.
std::vector<Polygon2D::Path> OutlineWithHole()
{
    std::vector<Polygon2D::Path> paths(2);
    for (int i = 0; i < 150; ++i)
    {
        const float a = static_cast<float>(i) * 6.2831855f / 150.0f;
        const float r = 4.0f + 0.4f * std::sin(a * 7.0f);
        paths[0].push_back(Vector2f(r * std::cos(a), r * std::sin(a)));
    }
    for (int i = 0; i < 50; ++i)
    {
        const float a = -static_cast<float>(i) * 6.2831855f / 50.0f;
        paths[1].push_back(Vector2f(1.5f * std::cos(a), 1.5f * std::sin(a)));
    }
    return paths;
}

void Physics2DExtractConvexShapes(benchmark::State& state)
{
    Orvane::GameObject& go = CreateGameObject("outline", "Transform", "PolygonCollider2D", nullptr);
    auto& polygon = *go.QueryComponent<PolygonCollider2D>();
    const std::vector<Polygon2D::Path> paths = OutlineWithHole();
    polygon.GetPoly().SetPathCount(2);
    polygon.GetPoly().SetPath(0, paths[0]);
    polygon.GetPoly().SetPath(1, paths[1]);
    const Matrix4x4f identity;
    size_t pieces = 0;
    for (auto _ : state)
    {
        dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
        auto block = polygon.ExtractConvexShapes(identity, shapes);
        benchmark::DoNotOptimize(block.get());
        pieces = shapes.size();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    DestroyObjectHighLevel(&go, true);
}

// The raw calls as bench/sprite_outline makes them (one tessellator, one contour per path, the
// positions and the element indices copied out), with the collider's winding and piece size.
void RawTessellatorConvexPolygons(benchmark::State& state)
{
    const std::vector<Polygon2D::Path> paths = OutlineWithHole();
    std::vector<Vector2f> vertices;
    std::vector<TESSindex> indices;
    int pieces = 0;
    for (auto _ : state)
    {
        TESStesselator* tess = tessNewTess(nullptr);
        for (const Polygon2D::Path& path : paths)
            tessAddContour(tess, 2, path.data(), 8, static_cast<int>(path.size()));
        vertices.clear();
        indices.clear();
        if (tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 8, 2, nullptr))
        {
            const TESSreal* points = tessGetVertices(tess);
            const int count = tessGetVertexCount(tess);
            for (int i = 0; i < count; ++i)
                vertices.push_back(Vector2f(points[i * 2], points[i * 2 + 1]));
            const TESSindex* elements = tessGetElements(tess);
            pieces = tessGetElementCount(tess);
            const int corners = pieces * 8;
            for (int i = 0; i < corners; ++i)
                if (elements[i] != TESS_UNDEF)
                    indices.push_back(elements[i]);
        }
        tessDeleteTess(tess);
        benchmark::DoNotOptimize(indices.data());
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["pieces"] = pieces;
}
} // namespace

BENCHMARK(Physics2DPileFixedUpdate)->Unit(benchmark::kMicrosecond)->Iterations(kPileSteps);
BENCHMARK(RawBox2DPileStep)->Unit(benchmark::kMicrosecond)->Iterations(kPileSteps);
BENCHMARK(Physics2DPileFixedUpdateChurnedWorld)->Unit(benchmark::kMicrosecond)->Iterations(kPileSteps);
BENCHMARK(RawBox2DPileStepChurnedWorld)->Unit(benchmark::kMicrosecond)->Iterations(kPileSteps);
BENCHMARK(Physics2DRaycastAndOverlap)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBox2DRaycastAndQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(Physics2DExtractConvexShapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawTessellatorConvexPolygons)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunPhysics2DBenchmarks(argc, argv);
}

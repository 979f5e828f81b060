// The script faces' cost over the engine calls they make.
// - 2D rays (goal: at most 1.5 times the baseline): Physics2D.Raycast and RaycastNonAlloc (a list
//   of 16) through the face, over 1,000 circle colliders on a 40 x 25 grid, against
//   b2World::RayCast over the same Box2D world with a callback that keeps the nearest hit, or the
//   first 16 hits sorted by fraction. Each pass casts 100 rays across the grid's rows. The
//   engine's own query, called directly, shows what the face adds to it.
// - Heights (goal: at most 2 times): TerrainData.SetHeights then GetHeights of the whole 513 x 513
//   heightmap through the face, against two memcpy of the same floats; the delayed-LOD form too.
// - Navigation rays (goal: at most 1.2 times): NavMesh.Raycast through the face against
//   NavMeshManager::Raycast with a filter built once, 100 rays across a 64 x 64 floor with holes.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "bench/common/Physics2DBenchMain.h"
#include "scripting-api/Navigation/NavMesh.h"
#include "scripting-api/Navigation/NavMeshHit.h"
#include "scripting-api/Physics2D/Physics2D.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/Terrain/TerrainData.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "tools/navmesh-tiles/AssetBuilder.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kRays = 100;
constexpr int kNonAllocCapacity = 16;
constexpr int kHeightmap = 513;

// 1,000 circles of radius 0.4 one unit apart, made once for every 2D row.
void MakeCircleGrid()
{
    // The benchmark library may call a row's function several times while it settles the iteration
    // count, and six rows share the grid. Without this flag each call would lay another 1,000
    // circles over the first.
    static bool made = false;
    if (made)
        return;
    made = true;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            Orvane::GameObject& go = CreateGameObject("circle", "Transform", "CircleCollider2D", nullptr);
            // Centres run from x 0 to 39 and y 0 to 24. With a radius of 0.4, neighbours leave a
            // gap of 0.2 between them.
            go.GetComponentTransform().SetPosition(Vector3f(float(column), float(row), 0.0f));
            go.QueryComponent<CircleCollider2D>()->SetRadius(0.4f);
        }
    // One physics step after the whole grid is placed and before any ray is cast. The rows
    // themselves don't step the world again.
    GetIPhysics2D()->FixedUpdate();
}

// Ray i starts left of the grid, on a row or between rows, and crosses it to the right.
b2Vec2 RayStart(int i)
{
    // Rays are a quarter unit apart, so they repeat in fours: y 0 runs through the centres, 0.25
    // still cuts the circles, 0.5 passes between two rows and 0.75 cuts the row above. Ray 99, at
    // y 24.75, has no row above it and misses. That makes 74 hitting rays in 100. From x -2 a
    // length of 100 reaches x 98, well past the last circle.
    return b2Vec2(-2.0f, float(i % (kRows * 4)) * 0.25f);
}

void RaycastThroughFace(benchmark::State& state)
{
    MakeCircleGrid();
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const b2Vec2 o = RayStart(i);
            // The returned hit is used as a truth value, so a ray adds one at most, however many
            // circles it crosses.
            hits += OrvaneEngine::Physics2D::Raycast(OrvaneEngine::Vector2(o.x, o.y), OrvaneEngine::Vector2(1.0f, 0.0f),
                                                     100.0f, -1)
                        ? 1
                        : 0;
        }
    benchmark::DoNotOptimize(hits);
}

void RaycastEngineQuery(benchmark::State& state)
{
    MakeCircleGrid();
    Physics2DManager& manager = *GetPhysicsManager2DPtr();
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const b2Vec2 o = RayStart(i);
            ::RaycastHit2D hit;
            // Called with room for a single hit, to match the nearest-hit query of the face. The
            // infinite limits give the widest range a float can express.
            hits += manager.Raycast(Vector2f(o.x, o.y), Vector2f(1.0f, 0.0f), 100.0f, -1,
                                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                    false, &hit, 1);
        }
    benchmark::DoNotOptimize(hits);
}

// Box2D reports fixtures in no set order. Returning the fraction clips the ray there, so a later
// report can only be as near or nearer and the last one stored is the nearest. On a centre ray the
// first circle is met at x -0.4, 1.6 units along, which is fraction 0.016; once it is reported,
// the next circle at 0.026 is cut off.
struct NearestHit : b2RayCastCallback
{
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        nearest = fixture;
        return fraction;
    }
    // Stays null when the ray meets nothing, which is how the caller tells a miss.
    b2Fixture* nearest = nullptr;
};

void RaycastRawBox2D(benchmark::State& state)
{
    MakeCircleGrid();
    b2World& world = GetPhysicsWorld2D();
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const b2Vec2 o = RayStart(i);
            // A new callback for each ray, or a miss would still show the fixture of the ray
            // before.
            NearestHit callback;
            // Box2D takes an end point, not a direction and length, so the end is the start plus
            // 100 units in x.
            world.RayCast(&callback, o, o + b2Vec2(100.0f, 0.0f));
            hits += callback.nearest != nullptr ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
}

void RaycastNonAllocThroughFace(benchmark::State& state)
{
    MakeCircleGrid();
    // Allocated once outside the timed loop and reused by every ray, so the row doesn't pay for a
    // new list per call.
    OrvaneEngine::Physics2D::Hits results(kNonAllocCapacity);
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const b2Vec2 o = RayStart(i);
            hits += size_t(OrvaneEngine::Physics2D::RaycastNonAlloc(
                OrvaneEngine::Vector2(o.x, o.y), OrvaneEngine::Vector2(1.0f, 0.0f), &results, 100.0f, -1));
        }
    benchmark::DoNotOptimize(hits);
}

void RaycastNonAllocEngineQuery(benchmark::State& state)
{
    MakeCircleGrid();
    Physics2DManager& manager = *GetPhysicsManager2DPtr();
    // The vector is sized, not just reserved, since its size is passed to the query as the room
    // available.
    std::vector<::RaycastHit2D> results(kNonAllocCapacity);
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const b2Vec2 o = RayStart(i);
            hits += manager.Raycast(Vector2f(o.x, o.y), Vector2f(1.0f, 0.0f), 100.0f, -1,
                                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                    false, results.data(), results.size());
        }
    benchmark::DoNotOptimize(hits);
}

// Keeps every hit instead of the nearest. Returning 1 leaves the ray at full length, so nothing is
// clipped and all fixtures on the line are reported, still unordered.
struct AllHits : b2RayCastCallback
{
    struct Hit
    {
        b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hits.push_back({fixture, point, normal, fraction});
        return 1.0f;
    }
    std::vector<Hit> hits;
};

void RaycastNonAllocRawBox2D(benchmark::State& state)
{
    MakeCircleGrid();
    b2World& world = GetPhysicsWorld2D();
    AllHits callback;
    std::vector<AllHits::Hit> results(kNonAllocCapacity);
    size_t hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const b2Vec2 o = RayStart(i);
            // The callback outlives the ray, so old hits must go first or they would be sorted in
            // with the new ones. Clearing keeps the vector's capacity, and later rays seldom need
            // to allocate.
            callback.hits.clear();
            world.RayCast(&callback, o, o + b2Vec2(100.0f, 0.0f));
            // A ray along a row meets 40 circles and keeps 16; a ray between rows meets none, and
            // then the sort and the copy do nothing.
            const size_t n = std::min(callback.hits.size(), size_t(kNonAllocCapacity));
            // Only the n nearest hits are put in order at the front; what follows them is left
            // unordered, which costs less than sorting all 40.
            std::partial_sort(callback.hits.begin(), callback.hits.begin() + std::ptrdiff_t(n), callback.hits.end(),
                              [](const AllHits::Hit& a, const AllHits::Hit& b) { return a.fraction < b.fraction; });
            // Entries past n keep hits of earlier rays, so only n says how many are valid.
            std::copy_n(callback.hits.begin(), n, results.begin());
            hits += n;
        }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(results.data());
}

// ---- Heights ----
::TerrainData& HeightmapAsset()
{
    // Made on first use and kept for the whole run, so both height rows write to the same asset
    // and creating it isn't part of a pass.
    static ::TerrainData* data = nullptr;
    if (data == nullptr)
    {
        data = static_cast<::TerrainData*>(
            Object::Produce(::TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The resolution must match the ramp, as the rows write and read all 513 x 513 samples
        // from the origin.
        data->GetHeightmap().SetResolution(kHeightmap);
    }
    return *data;
}

OrvaneEngine::Array2D<float> Ramp()
{
    OrvaneEngine::Array2D<float> heights;
    heights.rows = heights.columns = kHeightmap;
    heights.values.resize(size_t(kHeightmap) * kHeightmap);
    // The value climbs from 0 to 512/513, about 0.998, and starts again at index 513, so every run
    // of 513 values is the same and all stay below 1.
    for (size_t i = 0; i < heights.values.size(); ++i)
        heights.values[i] = float(i % kHeightmap) / float(kHeightmap);
    return heights;
}

void HeightsThroughFace(benchmark::State& state, bool delayLod)
{
    // The face and the ramp are prepared before the loop; only the set and the get are timed.
    OrvaneEngine::TerrainData* face = OrvaneEngine::TerrainData::From(&HeightmapAsset());
    const OrvaneEngine::Array2D<float> heights = Ramp();
    for (auto _ : state)
    {
        if (delayLod)
            face->SetHeightsDelayLOD(0, 0, heights);
        else
            face->SetHeights(0, 0, heights);
        // The result is a new array in each pass, so its making and release are in the time, while
        // the memcpy row reuses its buffers.
        const OrvaneEngine::Array2D<float> back = face->GetHeights(0, 0, kHeightmap, kHeightmap);
        benchmark::DoNotOptimize(back.values.data());
    }
}

void SetGetHeightsThroughFace(benchmark::State& state)
{
    HeightsThroughFace(state, false);
}

void SetDelayLodGetHeightsThroughFace(benchmark::State& state)
{
    HeightsThroughFace(state, true);
}

void HeightsMemcpy(benchmark::State& state)
{
    const OrvaneEngine::Array2D<float> heights = Ramp();
    std::vector<float> stored(heights.values.size()), back(heights.values.size());
    for (auto _ : state)
    {
        std::memcpy(stored.data(), heights.values.data(), stored.size() * sizeof(float));
        // A compiler barrier between the copy in and the copy out, which stands against merging
        // the two into one.
        benchmark::ClobberMemory();
        std::memcpy(back.data(), stored.data(), back.size() * sizeof(float));
        benchmark::DoNotOptimize(back.data());
    }
}

// ---- Navigation rays ----
// A 64 x 64 floor of 2-unit cells (four tiles) with a box cut out of each tile.
void LoadFloor()
{
    // Both navigation rows call this, possibly several times each. Without the flag each call
    // would register another areas object and load the floor again.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    auto* areas =
        static_cast<NavMeshAreas*>(Object::Produce(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    areas->Reset();
    // The areas object is reset and registered before the floor is filled and loaded.
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, areas);
    navmeshtiles::AssetDescription floor;
    floor.tilesX = floor.tilesZ = 4;
    floor.tile.holes = {{3, 3}, {4, 4}};
    auto* data =
        static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    data->SetName("floor");
    navmeshtiles::FillNavMeshData(floor, *data);
    GetNavMeshManager().LoadData(data);
}

Vector3f NavRayStart(int i)
{
    // Lines lie at z 1 to 62. Ray 61 starts at z 62 and ray 62 is back at z 1, so of 100 rays the
    // first 38 lines are cast twice.
    return Vector3f(1.0f, 0.0f, 1.0f + float(i % 62));
}

void NavRaycastThroughFace(benchmark::State& state)
{
    LoadFloor();
    size_t blocked = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const Vector3f o = NavRayStart(i);
            OrvaneEngine::NavMeshHit hit;
            // Start and end share the same z, so each ray runs parallel to the x axis, from x 1 to
            // x 63.
            blocked += OrvaneEngine::NavMesh::Raycast(OrvaneEngine::Vector3(o.x, o.y, o.z),
                                                      OrvaneEngine::Vector3(63.0f, 0.0f, o.z), hit, -1)
                           ? 1
                           : 0;
        }
    benchmark::DoNotOptimize(blocked);
}

void NavRaycastDirect(benchmark::State& state)
{
    LoadFloor();
    NavMeshManager& manager = GetNavMeshManager();
    // Built once before the loop, whereas the face is given its mask with every call. The mask has
    // all 32 bits set, the same bits as the -1 passed there.
    dtQueryFilter filter;
    filter.setIncludeMask(0xFFFFFFFFu);
    size_t blocked = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const Vector3f o = NavRayStart(i);
            ::NavMeshHit hit;
            blocked += manager.Raycast(&hit, o, Vector3f(63.0f, 0.0f, o.z), filter) ? 1 : 0;
        }
    benchmark::DoNotOptimize(blocked);
}
} // namespace

// Registration happens during static initialisation, before main has started the engine, so it
// only records the functions. Anything that needs the engine has to be made inside a row, on its
// first call, as the grid, the heightmap and the floor are.
BENCHMARK(RaycastThroughFace)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaycastEngineQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaycastRawBox2D)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaycastNonAllocThroughFace)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaycastNonAllocEngineQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaycastNonAllocRawBox2D)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetGetHeightsThroughFace)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetDelayLodGetHeightsThroughFace)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeightsMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(NavRaycastThroughFace)->Unit(benchmark::kMicrosecond);
BENCHMARK(NavRaycastDirect)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The engine's heaps and per-thread temporaries first, as the app starts them: every query
    // keeps its hits in the temporary allocator.
    RuntimeInitialize();
    // Registered before the benchmarks run, since the navigation rows use the NavMesh manager.
    RegisterModule_AI();
    return RunPhysics2DBenchmarks(argc, argv, nullptr,
                                  []
                                  {
                                      RegisterScriptingApiClasses();
                                      // Mono wants a thread attached to a domain before it touches
                                      // managed objects, so this comes ahead of installing the
                                      // scripting manager.
                                      mono_thread_attach(mono_domain_get());
                                      HeadlessUI::InstallScriptingManager();
                                  });
}

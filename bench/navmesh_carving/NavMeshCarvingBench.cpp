// Carving one tile of 32 square polygons (8 x 4 cells of 2 x 4 units) with 5 boxes, beside
// Clipper subtracting the same grown footprints from the same polygons and fanning what is
// left into triangles; the carving system's pass over 256 tiles and 200 carving obstacles
// beside a plain overlap loop over the same boxes; and the welder's AddUnique of 10,000 points
// beside a std::unordered_map keyed by the same quantised cell. Its own main(): the navigation
// classes register before the object model is built.
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"
#include "Runtime/AI/Internal/Obstacles/VertexWelder.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "tools/navmesh-tiles/AssetBuilder.h"
#include "tools/navmesh-tiles/TileBuilder.h"
#include "bench/common/NavigationBenchMain.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
constexpr float kBenchRadius = 0.5f;

struct CarveBenchWorld
{
    std::vector<uint8_t> tile;
    std::vector<NavMeshCarveData> obstacles;

    CarveBenchWorld()
    {
        navmeshtiles::TileDescription d;
        d.gridX = 8;
        d.gridZ = 4;
        tile = navmeshtiles::BuildTileBlob(d);
        const float spots[5][3] = {{3, 4, 0.3f}, {8, 9, 1.1f}, {12, 3, 0.0f}, {5, 13, 0.7f}, {13, 12, 2.0f}};
        for (const auto& s : spots)
        {
            NavMeshCarveData c;
            c.shape = 1;
            c.center = Vector3f(s[0], 0.5f, s[1]);
            c.extents = Vector3f(1.0f, 1.0f, 0.6f);
            const float cs = std::cos(s[2]), sn = std::sin(s[2]);
            c.xAxis = Vector3f(cs, 0, -sn);
            c.yAxis = Vector3f(0, 1, 0);
            c.zAxis = Vector3f(sn, 0, cs);
            const float wx = std::fabs(cs) * 1.0f + std::fabs(sn) * 0.6f;
            const float wz = std::fabs(sn) * 1.0f + std::fabs(cs) * 0.6f;
            c.bounds = MinMaxAABB(c.center - Vector3f(wx, 1, wz), c.center + Vector3f(wx, 1, wz));
            obstacles.push_back(c);
        }
    }
};

CarveBenchWorld& World()
{
    static CarveBenchWorld world;
    return world;
}

void BM_CarveNavMeshTile(benchmark::State& state)
{
    CarveBenchWorld& w = World();
    for (auto _ : state)
    {
        uint8_t* out = nullptr;
        int size = 0;
        const int result =
            CarveNavMeshTile(&out, &size, w.tile.data(), static_cast<int>(w.tile.size()),
                             static_cast<unsigned>(w.obstacles.size()), w.obstacles.data(), 2.0f, kBenchRadius, 16.0f);
        if (result != 0 || out == nullptr)
        {
            state.SkipWithError("the carve cut nothing");
            break;
        }
        benchmark::DoNotOptimize(out);
        dtFree(out);
    }
}
BENCHMARK(BM_CarveNavMeshTile);

ClipperLib::Path CarveBenchFootprint(const NavMeshCarveData& c)
{
    ClipperLib::Path path;
    const float ex = c.extents.x + kBenchRadius, ez = c.extents.z + kBenchRadius;
    const float sx[4] = {-1, -1, 1, 1}, sz[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f p = c.center + c.xAxis * (sx[k] * ex) + c.zAxis * (sz[k] * ez);
        path.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(p.x * 1e5)),
                                            static_cast<ClipperLib::cInt>(std::llround(p.z * 1e5))));
    }
    return path;
}

// Baseline: the same polygons minus the same footprints, then a fan of every outline (Clipper's
// output may hold holes and concave outlines; the fan is the cheapest triangulation, so this
// baseline undercounts the work of a real one).
void BM_ClipperDifferenceAndFan(benchmark::State& state)
{
    CarveBenchWorld& w = World();
    ClipperLib::Paths tile;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 8; ++x)
        {
            const ClipperLib::cInt x0 = x * 200000, x1 = (x + 1) * 200000, z0 = z * 400000, z1 = (z + 1) * 400000;
            tile.push_back({{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}});
        }
    ClipperLib::Paths cut;
    for (const NavMeshCarveData& c : w.obstacles)
        cut.push_back(CarveBenchFootprint(c));
    std::vector<int> triangles;
    for (auto _ : state)
    {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(tile, ClipperLib::ptSubject, true);
        clipper.AddPaths(cut, ClipperLib::ptClip, true);
        ClipperLib::Paths left;
        clipper.Execute(ClipperLib::ctDifference, left, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        triangles.clear();
        for (size_t p = 0; p < left.size(); ++p)
            for (size_t k = 1; k + 1 < left[p].size(); ++k)
            {
                triangles.push_back(0);
                triangles.push_back(static_cast<int>(k));
                triangles.push_back(static_cast<int>(k + 1));
            }
        benchmark::DoNotOptimize(triangles.data());
    }
}
BENCHMARK(BM_ClipperDifferenceAndFan);

// ---- the carving pass ----

constexpr int kPrepareObstacles = 200;

// 16 x 16 tiles of 16 units, and 200 carving crates (1 x 2 x 1, turned) over them, registered
// with a carving system of their own; the first pass takes every crate, so each measured pass
// has only its dirty layer: every tile against every crate.
struct PrepareBenchWorld
{
    NavMeshCarving carving;
    std::vector<Orvane::GameObject*> objects;
    std::vector<MinMaxAABB> tileBounds;
    std::vector<NavMeshCarveData> crates;
    int layer = 0;

    PrepareBenchWorld()
    {
        navmeshtiles::AssetDescription d;
        d.tile.gridX = d.tile.gridZ = 8;
        d.tilesX = d.tilesZ = 16;
        auto* asset =
            static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        navmeshtiles::FillNavMeshData(d, *asset);
        layer = GetNavMeshManager().LoadData(asset);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(1.0f, 255.0f), turn(0.0f, 3.0f);
        for (int i = 0; i < kPrepareObstacles; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("crate", "Transform", nullptr);
            go.GetComponentTransform().SetPosition(Vector3f{place(random), 1.0f, place(random)});
            go.GetComponentTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), turn(random)));
            AddComponents(go, "NavMeshObstacle", nullptr);
            auto* obstacle = go.QueryComponent<NavMeshObstacle>();
            obstacle->SetCarving(true);
            obstacle->UpdateState();
            int handle = -1;
            carving.AddObstacle(*obstacle, handle);
            NavMeshCarveData data;
            obstacle->GetCarveData(data);
            crates.push_back(data);
            objects.push_back(&go);
        }
        carving.PrepareCarving();
        carving.ApplyCarveResultsWithoutSwap();
        dynamic_array<TileLocation> tiles(kMemTempAlloc);
        GetNavMeshManager().GetSourceTileDataBounds(tiles);
        for (const TileLocation& tile : tiles)
            tileBounds.push_back(tile.bounds);
    }
};

PrepareBenchWorld& PrepareWorld()
{
    static PrepareBenchWorld world;
    return world;
}

void BM_PrepareCarving(benchmark::State& state)
{
    PrepareBenchWorld& w = PrepareWorld();
    size_t items = 0;
    for (auto _ : state)
    {
        w.carving.SetDirtyLayer(w.layer);
        w.carving.PrepareCarving();
        items = w.carving.GetWorkItems().size();
        benchmark::DoNotOptimize(items);
        w.carving.ApplyCarveResultsWithoutSwap();
    }
    state.counters["tiles"] = static_cast<double>(w.tileBounds.size());
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_PrepareCarving)->Unit(benchmark::kMicrosecond);

// Baseline: each tile's box grown as the pass grows it, tested against every crate's box, the
// touching crates' descriptions gathered per tile.
void BM_PlainOverlapLoop(benchmark::State& state)
{
    PrepareBenchWorld& w = PrepareWorld();
    const NavMeshParams& params = GetNavMeshManager().GetParams();
    const float h = params.walkableHeight;
    const float r = params.walkableRadius * 1.415f;
    std::vector<std::vector<NavMeshCarveData>> work;
    for (auto _ : state)
    {
        work.clear();
        for (const MinMaxAABB& tile : w.tileBounds)
        {
            const MinMaxAABB grown(tile.m_Min - Vector3f(r, 0.0f, r), tile.m_Max + Vector3f(r, h, r));
            std::vector<NavMeshCarveData> touching;
            for (const NavMeshCarveData& crate : w.crates)
                if (IntersectAABBAABB(crate.bounds, grown))
                    touching.push_back(crate);
            if (!touching.empty())
                work.push_back(std::move(touching));
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["items"] = static_cast<double>(work.size());
}
BENCHMARK(BM_PlainOverlapLoop)->Unit(benchmark::kMicrosecond);

std::vector<Vector3f> CarveBenchPoints()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-8.0f, 8.0f);
    std::vector<Vector3f> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back(Vector3f{coordinate(random), coordinate(random) * 0.1f, coordinate(random)});
    // A third of them again, as cut outlines repeat their corners.
    for (int i = 0; i < 3000; ++i)
        points.push_back(points[static_cast<size_t>(i * 3)]);
    return points;
}

void BM_WelderAddUnique(benchmark::State& state)
{
    const std::vector<Vector3f> points = CarveBenchPoints();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    for (auto _ : state)
    {
        vertices.clear();
        VertexWelder<2048> welder(vertices, 0.001f);
        for (const Vector3f& p : points)
            benchmark::DoNotOptimize(welder.AddUnique(p));
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_WelderAddUnique);

// Baseline: exact cells only (no neighbour search), so it can miss near points across a cell
// border; it bounds what hashing alone costs.
void BM_UnorderedMapByCell(benchmark::State& state)
{
    const std::vector<Vector3f> points = CarveBenchPoints();
    std::vector<Vector3f> vertices;
    for (auto _ : state)
    {
        vertices.clear();
        std::unordered_map<uint64_t, int> cells;
        for (const Vector3f& p : points)
        {
            const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(WelderCell(p.x, 0.01f))) << 42) ^
                                 (static_cast<uint64_t>(static_cast<uint32_t>(WelderCell(p.y, 0.01f))) << 21) ^
                                 static_cast<uint64_t>(static_cast<uint32_t>(WelderCell(p.z, 0.01f)));
            auto it = cells.try_emplace(key, static_cast<int>(vertices.size()));
            if (it.second)
                vertices.push_back(p);
            benchmark::DoNotOptimize(it.first->second);
        }
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_UnorderedMapByCell);
} // namespace

int main(int argc, char** argv)
{
    // The engine's heaps and per-thread temporaries first, as the app starts them: the carve's
    // working arrays come from the temporary allocator.
    RuntimeInitialize();
    return RunNavigationBenchmarks(argc, argv);
}

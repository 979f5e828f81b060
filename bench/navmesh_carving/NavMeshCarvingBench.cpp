// Carving one tile of 32 square polygons (8 x 4 cells of 2 x 4 units) with 5 boxes, beside
// Clipper subtracting the same grown footprints from the same polygons and fanning what is
// left into triangles; and the welder's AddUnique of 10,000 points beside a std::unordered_map
// keyed by the same quantised cell.
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"
#include "Runtime/AI/Internal/Obstacles/VertexWelder.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
void* CarveBenchAlloc(int size)
{
    return std::aligned_alloc(16, (static_cast<size_t>(size) + 15) & ~static_cast<size_t>(15));
}
void* CarveBenchRealloc(void* p, int size)
{
    return std::realloc(p, static_cast<size_t>(size));
}
void CarveBenchFree(void* p)
{
    std::free(p);
}

constexpr float kBenchRadius = 0.5f;

struct CarveBenchWorld
{
    std::vector<uint8_t> tile;
    std::vector<NavMeshCarveData> obstacles;

    CarveBenchWorld()
    {
        dtAllocSetCustom(CarveBenchAlloc, CarveBenchFree, CarveBenchAlloc, CarveBenchFree, CarveBenchRealloc);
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

std::vector<Vector3f> CarveBenchPoints()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-8.0f, 8.0f);
    std::vector<Vector3f> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back(Vector3f(coordinate(random), coordinate(random) * 0.1f, coordinate(random)));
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

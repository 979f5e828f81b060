// The manager's queries over a 4 x 4 tile asset with holes, each beside the same work on a bare
// dtNavMeshQuery over the same mesh (the manager adds its checks, the hit record and the height
// query); SetPositionHeight over 5,000 triangles with the height mesh's tree and without it;
// LoadData of a 64-tile asset beside a memcpy of its tile bytes.
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "tools/navmesh-tiles/AssetBuilder.h"
#include "bench/common/NavigationBenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Times navigation queries, height lookups and tile loading, with the costly setup held in
// function-local statics so that it is built once, before a timed loop starts. The query rows
// share one loaded manager and one list of random points, and the bare rows use the manager's own
// internal query, so both rows of a pair walk the same mesh with the same input. The height rows
// share one body and differ just in the ground it is handed. The loading row keeps the first asset
// loaded while a second one comes and goes.
constexpr int kCalls = 10000;

NavMeshData& MakeAsset(int tiles, int grid)
{
    navmeshtiles::AssetDescription d;
    d.tile.gridX = d.tile.gridZ = grid;
    d.tile.bvTree = true;
    d.tile.detailPoints = 1;
    // For a 16-cell grid this puts holes at (1, 7), (4, 12), (7, 1), (10, 6) and (13, 11). The
    // first coordinate stays within 1 to grid - 2, so the first and last columns keep all their
    // cells.
    for (int i = 1; i < grid - 1; i += 3)
        d.tile.holes.emplace_back(i, (i * 7) % grid);
    d.tilesX = d.tilesZ = tiles;
    auto* data =
        static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    navmeshtiles::FillNavMeshData(d, *data);
    return *data;
}

struct Points
{
    std::vector<Vector3f> a, b;
};

const Points& RandomPoints()
{
    static Points points = []
    {
        Points p;
        std::mt19937 random(197);
        std::uniform_real_distribution<float> xz(0.5f, 63.5f), y(-0.2f, 0.4f);
        for (int i = 0; i < kCalls; ++i)
        {
            // Braces make the three draws run left to right; with parentheses the compiler could
            // order them freely, and the fixed seed would no longer fix the points.
            p.a.push_back(Vector3f{xz(random), y(random), xz(random)});
            p.b.push_back(Vector3f{xz(random), y(random), xz(random)});
        }
        return p;
    }();
    return points;
}

// The manager with the 4 x 4 asset loaded, once for every row.
NavMeshManager& LoadedManager()
{
    static NavMeshManager* manager = []
    {
        NavMeshManager& m = GetNavMeshManager();
        // This layer is never unloaded, which the loading row relies on to keep the mesh in being
        // between its own layers.
        m.LoadData(&MakeAsset(4, 16));
        return &m;
    }();
    return *manager;
}

void BM_ManagerSamplePosition(benchmark::State& state)
{
    NavMeshManager& manager = LoadedManager();
    const Points& points = RandomPoints();
    dtQueryFilter filter;
    for (auto _ : state)
    {
        // Summing the results and handing the sum to DoNotOptimize keeps the calls from being
        // dropped as unused.
        int found = 0;
        for (const Vector3f& p : points.a)
        {
            NavMeshHit hit;
            found += manager.SamplePosition(&hit, p, filter, 1.0f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ManagerSamplePosition)->Unit(benchmark::kMicrosecond);

void BM_QuerySamplePosition(benchmark::State& state)
{
    // Going through LoadedManager loads the asset before the internal query is taken from the
    // manager.
    dtNavMeshQuery& query = *LoadedManager().GetInternalNavMeshQuery();
    const Points& points = RandomPoints();
    dtQueryFilter filter;
    const float box[3] = {1.0f, 1.0f, 1.0f};
    for (auto _ : state)
    {
        int found = 0;
        for (const Vector3f& p : points.a)
        {
            uint64_t ref = 0;
            float nearest[3];
            query.findNearestPoly(&p.x, box, &filter, &ref, nearest);
            const float dx = nearest[0] - p.x, dy = nearest[1] - p.y, dz = nearest[2] - p.z;
            // The box reaches further than the manager's 1-unit radius at its corners: a nearest
            // point at offset (0.9, 0, 0.9) lies in the box but 1.27 units away, so the distance
            // test turns it down.
            found += ref != 0 && std::sqrt(dx * dx + dy * dy + dz * dz) <= 1.0f ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_QuerySamplePosition)->Unit(benchmark::kMicrosecond);

void BM_ManagerRaycast(benchmark::State& state)
{
    NavMeshManager& manager = LoadedManager();
    const Points& points = RandomPoints();
    dtQueryFilter filter;
    for (auto _ : state)
    {
        int hits = 0;
        for (int i = 0; i < kCalls; ++i)
        {
            NavMeshHit hit;
            hits += manager.Raycast(&hit, points.a[size_t(i)], points.b[size_t(i)], filter) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ManagerRaycast)->Unit(benchmark::kMicrosecond);

void BM_QueryRaycast(benchmark::State& state)
{
    NavMeshManager& manager = LoadedManager();
    dtNavMeshQuery& query = *manager.GetInternalNavMeshQuery();
    // The start polygon is searched for with the manager's own box, so that this row's lookup
    // covers the same volume.
    const Vector3f extents = manager.GetQueryExtents();
    const Points& points = RandomPoints();
    dtQueryFilter filter;
    for (auto _ : state)
    {
        int hits = 0;
        for (int i = 0; i < kCalls; ++i)
        {
            const Vector3f& a = points.a[size_t(i)];
            const Vector3f& b = points.b[size_t(i)];
            uint64_t start = 0;
            float nearest[3];
            query.findNearestPoly(&a.x, &extents.x, &filter, &start, nearest);
            // No polygon near the start, as over a hole, counts as no hit and skips the ray.
            if (start == 0)
                continue;
            dtRaycastResult result;
            if (NavStatusFailed(query.raycast(start, nearest, &b.x, &filter, &result, nullptr, nullptr, 0)))
                continue;
            // A ray that reaches its end can report a t above 1; the clamp then puts the point on
            // the end itself. From x = 10 to x = 30, t = 0.25 gives x = 15.
            const float t = result.t < 1.0f ? result.t : 1.0f;
            float p[3] = {nearest[0] + (b.x - nearest[0]) * t, nearest[1] + (b.y - nearest[1]) * t,
                          nearest[2] + (b.z - nearest[2]) * t};
            // Overwrites the interpolated height with the height of the polygon the ray ended in,
            // since a straight line between the ends need not follow the ground.
            query.getPolyHeight(result.lastPolygon, p, &p[1]);
            benchmark::DoNotOptimize(p);
            hits += result.t < 1.0f ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_QueryRaycast)->Unit(benchmark::kMicrosecond);

// 5,000 triangles of rippled ground over 20 x 20 units.
const HeightMeshData& Ground(bool tree)
{
    static const HeightMeshData meshes[2] = {
        []
        {
            std::vector<Vector3f> vertices;
            std::vector<int> indices;
            const int nx = 50, nz = 50;
            for (int j = 0; j <= nz; ++j)
            {
                for (int i = 0; i <= nx; ++i)
                {
                    const float x = float(i) * 0.4f, z = float(j) * 0.4f;
                    vertices.emplace_back(x, 0.3f * std::sin(x) * std::cos(z), z);
                }
            }
            for (int j = 0; j < nz; ++j)
            {
                for (int i = 0; i < nx; ++i)
                {
                    // Vertices lie in rows of nx + 1 = 51. Cell i = 2, j = 1 has a = 53 and yields
                    // triangles (53, 104, 54) and (54, 104, 105); 50 x 50 cells of two triangles
                    // make the 5,000.
                    const int a = j * (nx + 1) + i;
                    indices.insert(indices.end(), {a, a + nx + 1, a + 1, a + 1, a + nx + 1, a + nx + 2});
                }
            }
            return navmeshtiles::BuildHeightMesh(vertices, indices, 4);
        }()};
    static const HeightMeshData flat = []
    {
        // Copying the finished mesh and dropping just its nodes keeps vertices and triangles
        // identical, so the two height rows differ in the search alone.
        HeightMeshData copy = meshes[0];
        copy.m_Nodes.clear();
        return copy;
    }();
    return tree ? meshes[0] : flat;
}

void HeightRow(benchmark::State& state, bool tree)
{
    HeightMeshQuery query;
    query.Init(0.42f, 0.25f);
    dynamic_array<const HeightMeshData*> meshes;
    // The query is handed a pointer; Ground returns a static, which outlives it.
    meshes.push_back(&Ground(tree));
    query.AddHeightData(1, meshes, nullptr);
    // The seed is set afresh on each call, so both height rows look up the same 1,000 points.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> xz(0.0f, 20.0f);
    std::vector<Vector3f> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(Vector3f{xz(random), 0.1f, xz(random)});
    for (auto _ : state)
    {
        for (const Vector3f& p : points)
        {
            // The query takes a writable array, so it gets a copy and each pass starts from the
            // same heights.
            float q[3] = {p.x, p.y, p.z};
            benchmark::DoNotOptimize(query.SetPositionHeight(q));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_HeightTree(benchmark::State& state)
{
    HeightRow(state, true);
}
BENCHMARK(BM_HeightTree)->Unit(benchmark::kMicrosecond);

void BM_HeightEveryTriangle(benchmark::State& state)
{
    HeightRow(state, false);
}
BENCHMARK(BM_HeightEveryTriangle)->Unit(benchmark::kMicrosecond);

NavMeshData& Asset64()
{
    static NavMeshData& data = MakeAsset(8, 16);
    return data;
}

void BM_LoadData64Tiles(benchmark::State& state)
{
    NavMeshManager& manager = GetNavMeshManager();
    NavMeshData& data = Asset64();
    // Another data keeps the mesh, as a second scene's would; only the layer comes and goes.
    LoadedManager();
    for (auto _ : state)
    {
        const int layer = manager.LoadData(&data);
        // The layer has to go before the next load, or layers would pile up from one iteration to
        // the next; pausing keeps that removal out of the result, though pause and resume add a
        // little time of their own.
        state.PauseTiming();
        manager.UnloadData(layer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadData64Tiles)->Unit(benchmark::kMicrosecond);

void BM_Memcpy64Tiles(benchmark::State& state)
{
    NavMeshData& data = Asset64();
    size_t total = 0;
    // The sum of the tile sizes is exactly what the timed loop writes, so its running offset ends
    // at the buffer's end and never passes it.
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
        total += tile.m_MeshData.size();
    std::vector<uint8_t> copy(total);
    for (auto _ : state)
    {
        size_t at = 0;
        for (const NavMeshTileData& tile : data.GetNavMeshTiles())
        {
            std::memcpy(copy.data() + at, tile.m_MeshData.data(), tile.m_MeshData.size());
            at += tile.m_MeshData.size();
        }
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so the copies can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_Memcpy64Tiles)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunNavigationBenchmarks(argc, argv);
}

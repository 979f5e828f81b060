// The navigation queries on a 100 x 100 polygon grid with holes, each beside a baseline over the
// same polygon graph: the sliced A* against a plain A* written here (same portal points, costs
// and heuristic) and Boost Graph's astar_search; findStraightPath against a plain funnel loop over
// the same portals, looked up from the polygon path as string pulling must (and, reported, over
// portals already in hand); findNearestPoly with the tile's tree against a loop over its
// polygons. The smoke run's grid is 30 x 30: building the graphs of the full one is most of its
// time under the sanitizers.
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "bench/common/BenchSmoke.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

namespace
{
// Builds single-tile grid worlds and times path search, string pulling and nearest-polygon lookup
// on them, each next to simpler code doing the same job. A world installs the allocator, builds
// the tile, then reads the polygon links back into a plain neighbour list, so the baselines work
// from the same portals as the query. The path rows cycle through the world's list of start and
// end pairs; the string-pulling rows share one corridor found once by the sliced search. The plain
// funnel rows also compare their points with the query's after timing and report an error if they
// differ.
void* BenchAlloc(int size)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // the next 16: 20 becomes 32, and 32 stays 32.
    return std::aligned_alloc(16, (static_cast<size_t>(size) + 15) & ~static_cast<size_t>(15));
}
void* BenchRealloc(void* p, int size)
{
    // Blocks from aligned_alloc may be passed to realloc and free, so the three functions can be
    // mixed on one block.
    return std::realloc(p, static_cast<size_t>(size));
}
void BenchFree(void* p)
{
    std::free(p);
}

// A one-way step to a neighbour; `to` is an index into the tile's polygons, not a full reference.
// The portal ends are left and right as seen when leaving the polygon that owns the edge.
struct Edge
{
    int to;
    float left[3], right[3];
};

// One tile with its query and a copy of its connectivity. A full polygon reference is base |
// index, which works because base is the tile's reference with polygon index 0. The arrays graph
// and outlines are addressed by the same index.
struct World
{
    navmeshtiles::TileDescription grid;
    std::vector<uint8_t> blob;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    uint64_t base = 0;
    int polygons = 0;
    std::vector<std::vector<Edge>> graph; // per polygon: its neighbours with the shared portal
    std::vector<float> outlines;          // per polygon: its 4 vertices
    struct Pair
    {
        uint64_t start, end;
        float a[3], b[3];
    };
    std::vector<Pair> pairs;

    World(int size, bool tree)
    {
        // Has to come before the mesh and query are allocated, so that a block is released by the
        // free function that matches its allocation. Both allocate and free pairs get the same
        // functions.
        dtAllocSetCustom(BenchAlloc, BenchFree, BenchAlloc, BenchFree, BenchRealloc);
        grid.gridX = grid.gridZ = size;
        grid.tileSize = 2.0f * size;
        grid.bvTree = tree;
        std::mt19937 random(17);
        std::uniform_int_distribution<int> cell(0, size - 1);
        // A tenth of the cell count is drawn, 1,000 for a 100 x 100 grid, but a cell can be drawn
        // twice, so the number of distinct holes may be lower.
        for (int i = 0; i < size * size / 10; ++i)
            grid.holes.push_back({cell(random), cell(random)});
        blob = navmeshtiles::BuildTileBlob(grid);
        mesh = dtAllocNavMesh();
        const dtNavMeshParams params = {grid.tileSize, 2.0f, 0.5f, 0.5f, 0.25f};
        mesh->init(params);
        uint64_t ref = 0;
        // The bytes stay in the blob member, which is destroyed after the destructor body has
        // freed the mesh.
        mesh->addTile(blob.data(), static_cast<int>(blob.size()), 0, 0, &ref);
        base = ref;
        query = dtAllocNavMeshQuery(mesh, 65535);
        polygons = mesh->getTileByRef(ref)->header->polygonCount;
        graph.resize(static_cast<size_t>(polygons));
        outlines.resize(static_cast<size_t>(polygons) * 12);
        for (int i = 0; i < polygons; ++i)
        {
            mesh->getPolyGeometry(base | static_cast<uint64_t>(i), &outlines[static_cast<size_t>(i) * 12], nullptr, 0);
            const uint64_t from = base | static_cast<uint64_t>(i);
            // Links form a chain by index, and -1 ends it. The next link is looked up in the mesh,
            // since l->next is a position and not a pointer.
            for (const dtLink* l = mesh->getFirstLink(from); l != nullptr;
                 l = l->next != -1 ? mesh->getLink(l->next) : nullptr)
            {
                Edge e;
                // Dropping the tile part of the reference loses nothing here, as a single tile
                // holds all the polygons.
                e.to = static_cast<int>(dtRefIndex(l->target));
                query->getPortalPoints(from, l->target, e.left, e.right);
                graph[static_cast<size_t>(i)].push_back(e);
            }
        }
        // Far-apart pairs in the largest region, so that most searches cross the grid.
        while (pairs.size() < 16)
        {
            // Starts come from the first quarter of the x range and ends from the last: for size
            // 100, sx is 0 to 24 and ex is 75 to 99. Each z is drawn over the whole side.
            const int sx = cell(random) / 4, sz = cell(random), ex = size - 1 - cell(random) / 4, ez = cell(random);
            Pair p;
            p.start = Ref(sx, sz);
            p.end = Ref(ex, ez);
            // A cell that is a hole has no polygon, so the pair is drawn again; the loop counts
            // accepted pairs, not draws.
            if (p.start == base - 1 || p.end == base - 1)
                continue;
            Centre(sx, sz, p.a);
            Centre(ex, ez, p.b);
            pairs.push_back(p);
        }
    }
    // The query was created on the mesh, so it is freed first.
    ~World()
    {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    uint64_t Ref(int x, int z) const
    {
        const int index = navmeshtiles::TilePolygonIndex(grid, x, z);
        // base - 1 marks a hole. It can't clash with a real reference, since base | index is never
        // below base.
        return index < 0 ? base - 1 : base | static_cast<uint64_t>(index);
    }
    static void Centre(int x, int z, float* out)
    {
        // Cells are 2 units wide, so cell (3, 5) has its centre at (7, 0, 11).
        out[0] = x * 2.0f + 1.0f;
        out[1] = 0.0f;
        out[2] = z * 2.0f + 1.0f;
    }
};

World& Grid100()
{
    // Built without the tile's tree. The rows that share this world also share its pairs, so a
    // change to the seed or grid moves all of them together.
    static World world(BenchSmoke::Size(100, 30), false);
    return world;
}

// ---- path search ----

void BM_SlicedFindPath(benchmark::State& state)
{
    World& w = Grid100();
    dtQueryFilter filter;
    std::vector<uint64_t> path(4096);
    size_t next = 0;
    for (auto _ : state)
    {
        // Iterations take the pairs in turn, so the reported time is an average over all 16 once
        // enough iterations have run.
        const World::Pair& p = w.pairs[next++ % w.pairs.size()];
        NavStatus status = w.query->initSlicedFindPath(p.start, p.end, p.a, p.b, &filter);
        // One update may stop with the search unfinished, so it is called until the status is no
        // longer in progress. Finalizing and then copying the path out are inside the timing too.
        while (NavStatusInProgress(status))
            status = w.query->updateSlicedFindPath(1024, nullptr);
        int count = 0;
        w.query->finalizeSlicedFindPath(&count);
        w.query->getPath(path.data(), &count, static_cast<int>(path.size()));
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_SlicedFindPath);

// A* over the same graph, costs and heuristic: a node's position is the nearest point of the
// portal it was entered by (kept off the portal's ends), the cost the distance walked, the
// heuristic the distance from the goal to the polygon's outline; a binary heap with stale
// entries skipped, arrays indexed by polygon instead of a hashed pool.
float OutlineDistance(const World& w, int polygon, const float* goal)
{
    const float* verts = &w.outlines[static_cast<size_t>(polygon) * 12];
    float ed[4], et[4];
    // A goal inside the outline is at distance 0; otherwise ed holds the squared distance to each
    // edge and et the position along it.
    if (dtDistancePtPolyEdgesSqr(goal, verts, 4, ed, et))
        return 0.0f;
    int best = 0;
    for (int i = 1; i < 4; ++i)
        best = ed[i] < ed[best] ? i : best;
    float nearest[3];
    // Edge k runs from vertex k to vertex k + 1, and the modulo closes the outline: edge 3 goes
    // back to vertex 0.
    dtVlerp(nearest, &verts[best * 3], &verts[((best + 1) % 4) * 3], et[best]);
    return dtVdist(goal, nearest);
}

// The arrays live across iterations and are not cleared between searches. Each search takes a new
// generation number, and a polygon whose stamp differs counts as untouched, so a search pays just
// for the polygons it reaches.
void BM_PlainAStar(benchmark::State& state)
{
    World& w = Grid100();
    const size_t n = static_cast<size_t>(w.polygons);
    std::vector<float> cost(n), position(n * 3);
    std::vector<int> parent(n), stamp(n, 0);
    std::vector<char> closed(n);
    int generation = 0;
    size_t next = 0;
    using Entry = std::pair<float, int>;
    for (auto _ : state)
    {
        const World::Pair& p = w.pairs[next++ % w.pairs.size()];
        const int start = static_cast<int>(dtRefIndex(p.start)), goal = static_cast<int>(dtRefIndex(p.end));
        // Raised before first use: the stamps start at 0 and the first search is generation 1, so
        // no polygon looks visited.
        ++generation;
        // std::greater turns the queue into a min-heap, so the entry with the lowest estimated
        // total is on top.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        // Must run before cost or closed is read for a polygon, as both may still hold values from
        // an earlier search.
        auto touch = [&](int i)
        {
            if (stamp[i] != generation)
            {
                stamp[i] = generation;
                cost[i] = FLT_MAX;
                closed[i] = 0;
            }
        };
        touch(start);
        cost[start] = 0;
        dtVcopy(&position[start * 3], p.a);
        parent[start] = -1;
        open.push({dtVdist(p.a, p.b) * 0.999f, start});
        while (!open.empty())
        {
            const int current = open.top().second;
            open.pop();
            // A polygon is pushed again whenever its cost drops and the older entry stays in the
            // heap, so it can surface after the polygon was closed.
            if (closed[current])
                continue;
            closed[current] = 1;
            // The search stops when the goal is taken off the heap, not when it is first reached,
            // so a cheaper way in found meanwhile still wins.
            if (current == goal)
                break;
            const float* from = &position[current * 3];
            for (const Edge& e : w.graph[static_cast<size_t>(current)])
            {
                touch(e.to);
                if (closed[e.to])
                    continue;
                float pos[3], d[3], toFrom[3];
                dtVsub(d, e.right, e.left);
                dtVsub(toFrom, from, e.left);
                // Projects the previous position onto the portal and keeps the result 5% away from
                // either end. On a portal from x = 0 to x = 2, a position at x = -1 projects to t
                // = -0.5, is clamped to 0.05 and enters at x = 0.1.
                const float t = std::max(0.05f, std::min(dtVdot(toFrom, d) / dtVdot(d, d), 0.95f));
                dtVlerp(pos, e.left, e.right, t);
                float c = cost[current] + dtVdist(from, pos);
                float h;
                if (e.to == goal)
                {
                    // The last leg inside the goal polygon is added to the cost here, so nothing
                    // is left to estimate and h is 0.
                    c += dtVdist(p.b, pos);
                    h = 0.0f;
                }
                else
                    h = OutlineDistance(w, e.to, p.b) * 0.999f;
                // Equal cost is turned down as well, so the first parent found stays and no
                // needless entry is pushed.
                if (c >= cost[e.to])
                    continue;
                cost[e.to] = c;
                parent[e.to] = current;
                dtVcopy(&position[e.to * 3], pos);
                open.push({c + h, e.to});
            }
        }
        int length = 0;
        // Walks back from the goal to the start, whose parent is -1. A goal not reached in this
        // search has an old stamp and gives length 0; the polygon count bounds the walk.
        for (int i = goal; i != -1 && stamp[i] == generation && length < w.polygons; i = parent[i])
            ++length;
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_PlainAStar);

// The same connectivity in Boost's form, but with edges weighted by the distance between polygon
// centres instead of portal points, so its route and cost can differ from those of the other
// searches. With vecS a vertex is a plain index and equals the polygon index.
struct BoostGraph
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, float>>;
    Graph graph;
    std::vector<float> centres;

    explicit BoostGraph(const World& w) : graph(static_cast<size_t>(w.polygons))
    {
        centres.resize(static_cast<size_t>(w.polygons) * 3);
        for (int i = 0; i < w.polygons; ++i)
        {
            // Room for six vertices of three floats.
            float verts[18];
            const int n = w.mesh->getPolyGeometry(w.base | static_cast<uint64_t>(i), verts, nullptr, 0);
            float c[3] = {0, 0, 0};
            for (int v = 0; v < n; ++v)
                for (int k = 0; k < 3; ++k)
                    c[k] += verts[v * 3 + k] / n;
            dtVcopy(&centres[static_cast<size_t>(i) * 3], c);
        }
        // A second pass, because an edge's weight needs the centres of both ends and the neighbour
        // may have a higher index.
        for (int i = 0; i < w.polygons; ++i)
        {
            for (const Edge& e : w.graph[static_cast<size_t>(i)])
                boost::add_edge(static_cast<size_t>(i), static_cast<size_t>(e.to),
                                dtVdist(&centres[static_cast<size_t>(i) * 3], &centres[static_cast<size_t>(e.to) * 3]),
                                graph);
        }
    }
};

// Thrown by the visitor to leave astar_search, which offers no other way to stop early; without it
// the search would go on through all reachable polygons.
struct FoundGoal
{
};

// astar_search calls examine_vertex as a vertex comes off its queue, the same moment at which the
// plain search stops.
struct GoalVisitor : boost::default_astar_visitor
{
    size_t goal;
    explicit GoalVisitor(size_t g) : goal(g) {}
    template<class Graph>
    void examine_vertex(size_t v, const Graph&)
    {
        if (v == goal)
            throw FoundGoal();
    }
};

struct DistanceHeuristic : boost::astar_heuristic<BoostGraph::Graph, float>
{
    // A pointer, because Boost takes the heuristic by value and a vector member would be copied
    // along with it.
    const std::vector<float>* centres;
    size_t goal;
    DistanceHeuristic(const std::vector<float>& c, size_t g) : centres(&c), goal(g) {}
    // Edges are weighted by straight centre distances, so the straight line to the goal can't
    // exceed a route along them; the factor just under 1 leaves a margin for rounding.
    float operator()(size_t v) const { return dtVdist(&(*centres)[v * 3], &(*centres)[goal * 3]) * 0.999f; }
};

void BM_BoostAStar(benchmark::State& state)
{
    World& w = Grid100();
    static BoostGraph g(w);
    const size_t n = static_cast<size_t>(w.polygons);
    std::vector<size_t> predecessors(n);
    std::vector<float> distances(n);
    size_t next = 0;
    for (auto _ : state)
    {
        const World::Pair& p = w.pairs[next++ % w.pairs.size()];
        const size_t start = dtRefIndex(p.start), goal = dtRefIndex(p.end);
        try
        {
            // astar_search sets up its maps for each vertex on every call, a cost the plain search
            // avoids with its stamps. If the goal can't be reached, the call returns normally
            // without the exception.
            boost::astar_search(
                g.graph, start, DistanceHeuristic(g.centres, goal),
                boost::predecessor_map(predecessors.data()).distance_map(distances.data()).visitor(GoalVisitor(goal)));
        }
        catch (const FoundGoal&)
        {
        }
        benchmark::DoNotOptimize(distances[goal]);
    }
}
BENCHMARK(BM_BoostAStar);

// ---- string pulling ----

struct Corridor
{
    // With n polygons in the path there are n - 1 shared portals plus the end point, so lefts and
    // rights hold n entries of three floats.
    std::vector<uint64_t> path;
    std::vector<float> lefts, rights; // the portals, then the end as a last one
    float a[3], b[3];
};

Corridor& LongCorridor()
{
    static Corridor corridor = []
    {
        World& w = Grid100();
        Corridor c;
        dtQueryFilter filter;
        const World::Pair& p = w.pairs[0];
        NavStatus status = w.query->initSlicedFindPath(p.start, p.end, p.a, p.b, &filter);
        while (NavStatusInProgress(status))
            status = w.query->updateSlicedFindPath(100000, nullptr);
        int count = 0;
        w.query->finalizeSlicedFindPath(&count);
        c.path.resize(4096);
        w.query->getPath(c.path.data(), &count, 4096);
        c.path.resize(static_cast<size_t>(count));
        dtVcopy(c.a, p.a);
        dtVcopy(c.b, p.b);
        // Written as i + 1 < size so that an empty path skips the loop; size - 1 would wrap round
        // for an unsigned zero.
        for (size_t i = 0; i + 1 < c.path.size(); ++i)
        {
            float l[3], r[3];
            w.query->getPortalPoints(c.path[i], c.path[i + 1], l, r);
            c.lefts.insert(c.lefts.end(), l, l + 3);
            c.rights.insert(c.rights.end(), r, r + 3);
        }
        // The end serves as a portal of zero width: both sides meet there, which makes the funnel
        // close on it.
        c.lefts.insert(c.lefts.end(), p.b, p.b + 3);
        c.rights.insert(c.rights.end(), p.b, p.b + 3);
        return c;
    }();
    return corridor;
}

void BM_FindStraightPath(benchmark::State& state)
{
    World& w = Grid100();
    Corridor& c = LongCorridor();
    std::vector<float> points(256 * 3);
    for (auto _ : state)
    {
        int count = 0;
        w.query->findStraightPath(c.a, c.b, c.path.data(), static_cast<int>(c.path.size()), points.data(), nullptr,
                                  nullptr, &count, 256);
        benchmark::DoNotOptimize(count);
    }
    state.counters["portals"] = static_cast<double>(c.path.size());
}
BENCHMARK(BM_FindStraightPath);

// The funnel loop of the plain baselines: portals[i] = (lefts[i], rights[i]), the end as the
// last one; a point equal to the last one written is not written again (the end replaces it). No
// point flags or references.
int PlainFunnel(const float* lefts, const float* rights, int portals, const float* a, const float* b, float* points)
{
    float apex[3], left[3], right[3];
    // Starting with both sides on the apex gives a zero area at the first portal, so its two ends
    // are taken as they are.
    dtVcopy(apex, a);
    dtVcopy(left, a);
    dtVcopy(right, a);
    dtVcopy(&points[0], a);
    int count = 1;
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    // Stopping at 255 leaves room for the end point, written after the loop as the 256th in the
    // callers' buffers.
    for (int i = 0; i < portals && count < 255; ++i)
    {
        const float* l = &lefts[i * 3];
        const float* r = &rights[i * 3];
        if (dtTriArea2D(apex, right, r) <= 0.0f)
        {
            // The right side may move inwards if the funnel is still a point or the new end has
            // not crossed the left side. Once it has crossed, the left corner becomes a bend in
            // the path.
            if (dtVequal(apex, right) || dtTriArea2D(apex, left, r) > 0.0f)
            {
                dtVcopy(right, r);
                rightIndex = i;
            }
            else
            {
                dtVcopy(apex, left);
                if (!dtVequal(&points[(count - 1) * 3], apex))
                    dtVcopy(&points[count++ * 3], apex);
                apexIndex = leftIndex;
                dtVcopy(left, apex);
                dtVcopy(right, apex);
                leftIndex = rightIndex = apexIndex;
                // Goes back to the portal that gave the corner, and the loop's increment moves on
                // to the one after it. With the corner from portal 4 found while at portal 9, the
                // scan resumes at 5, because the portals between were measured from the old apex.
                i = apexIndex;
                continue;
            }
        }
        // The mirror image of the right side, with the signs reversed: crossing the right side
        // makes the right corner the bend.
        if (dtTriArea2D(apex, left, l) >= 0.0f)
        {
            if (dtVequal(apex, left) || dtTriArea2D(apex, right, l) < 0.0f)
            {
                dtVcopy(left, l);
                leftIndex = i;
            }
            else
            {
                dtVcopy(apex, right);
                if (!dtVequal(&points[(count - 1) * 3], apex))
                    dtVcopy(&points[count++ * 3], apex);
                apexIndex = rightIndex;
                dtVcopy(left, apex);
                dtVcopy(right, apex);
                leftIndex = rightIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    // Overwriting an equal last point, instead of keeping it, makes the final point an exact copy
    // of b. If start and end are equal, one point is returned.
    if (dtVequal(&points[(count - 1) * 3], b))
        --count;
    dtVcopy(&points[count++ * 3], b);
    return count;
}

// Whether the plain funnel's points are findStraightPath's, bit for bit: the baselines must pull
// the same path.
bool SamePointsAsStraightPath(const World& w, const Corridor& c, const float* points, int count)
{
    std::vector<float> ours(256 * 3);
    int oursCount = 0;
    w.query->findStraightPath(c.a, c.b, c.path.data(), static_cast<int>(c.path.size()), ours.data(), nullptr, nullptr,
                              &oursCount, 256);
    // The counts are compared first, so the point comparison can't run past either list. Comparing
    // bits is stricter than ==, as 0.0 and -0.0 differ.
    return oursCount == count &&
           std::equal(points, points + count * 3, ours.begin(),
                      [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); });
}

// The funnel over the corridor's portals as string pulling must take them: each looked up once
// from the polygon path with getPortalPoints, then the plain funnel loop over them.
void BM_PlainFunnel_PortalLookups(benchmark::State& state)
{
    World& w = Grid100();
    Corridor& c = LongCorridor();
    std::vector<float> points(256 * 3);
    const int portals = static_cast<int>(c.lefts.size() / 3);
    std::vector<float> lefts(c.lefts.size()), rights(c.rights.size());
    for (auto _ : state)
    {
        // One lookup fewer than there are portals: the last entry is the end, filled in below, and
        // has no polygon after it.
        for (int i = 0; i + 1 < portals; ++i)
            w.query->getPortalPoints(c.path[static_cast<size_t>(i)], c.path[static_cast<size_t>(i) + 1], &lefts[i * 3],
                                     &rights[i * 3]);
        dtVcopy(&lefts[(portals - 1) * 3], c.b);
        dtVcopy(&rights[(portals - 1) * 3], c.b);
        const int count = PlainFunnel(lefts.data(), rights.data(), portals, c.a, c.b, points.data());
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    // Done after the loop, so it costs no measured time. The inner PlainFunnel call finishes
    // before SamePointsAsStraightPath starts, so the points it reads are freshly written.
    if (!SamePointsAsStraightPath(w, c, points.data(),
                                  PlainFunnel(lefts.data(), rights.data(), portals, c.a, c.b, points.data())))
        state.SkipWithError("the plain funnel pulled another path");
}
BENCHMARK(BM_PlainFunnel_PortalLookups);

// Reported: the funnel alone, over portals already in hand (no look-ups).
void BM_PlainFunnel(benchmark::State& state)
{
    Corridor& c = LongCorridor();
    std::vector<float> points(256 * 3);
    const int portals = static_cast<int>(c.lefts.size() / 3);
    for (auto _ : state)
    {
        const int count = PlainFunnel(c.lefts.data(), c.rights.data(), portals, c.a, c.b, points.data());
        benchmark::DoNotOptimize(count);
    }
    if (!SamePointsAsStraightPath(Grid100(), c, points.data(),
                                  PlainFunnel(c.lefts.data(), c.rights.data(), portals, c.a, c.b, points.data())))
        state.SkipWithError("the plain funnel pulled another path");
}
BENCHMARK(BM_PlainFunnel);

// ---- nearest polygon ----

World& Grid32WithTree()
{
    static World world(32, true); // about 1,000 polygons
    return world;
}

std::vector<float> NearestPoints()
{
    std::mt19937 random(23);
    // Covers the whole grid, 32 cells of 2 units, so some points fall over holes.
    std::uniform_real_distribution<float> coordinate(0.0f, 64.0f);
    std::vector<float> points;
    for (int i = 0; i < 256; ++i)
    {
        points.push_back(coordinate(random));
        points.push_back(0.5f);
        points.push_back(coordinate(random));
    }
    return points;
}

void BM_FindNearestPolyTree(benchmark::State& state)
{
    World& w = Grid32WithTree();
    const std::vector<float> points = NearestPoints();
    dtQueryFilter filter;
    // Half sizes: the search box reaches 2 units each way, a full cell beyond the cell under the
    // point. The brute-force row uses the same values.
    const float extents[3] = {2, 2, 2};
    size_t next = 0;
    for (auto _ : state)
    {
        uint64_t ref = 0;
        float nearest[3];
        w.query->findNearestPoly(&points[(next++ % 256) * 3], extents, &filter, &ref, nearest);
        benchmark::DoNotOptimize(ref);
    }
    state.counters["polygons"] = w.polygons;
}
BENCHMARK(BM_FindNearestPolyTree);

void BM_FindNearestPolyBruteForce(benchmark::State& state)
{
    World& w = Grid32WithTree();
    const std::vector<float> points = NearestPoints();
    const dtMeshTile* tile = w.mesh->getTileByRef(w.base);
    const float extents[3] = {2, 2, 2};
    size_t next = 0;
    for (auto _ : state)
    {
        const float* p = &points[(next++ % 256) * 3];
        uint64_t best = 0;
        float bestDistance = FLT_MAX;
        for (int i = 0; i < tile->header->polygonCount; ++i)
        {
            const dtPoly* poly = &tile->polygons[i];
            // Starts inside out, so the first vertex sets both bounds.
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int v = 0; v < poly->vertexCount; ++v)
            {
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], tile->vertices[poly->vertexIndices[v] * 3 + k]);
                    hi[k] = std::max(hi[k], tile->vertices[poly->vertexIndices[v] * 3 + k]);
                }
            }
            // Strict comparisons keep boxes that merely touch. A point at x = 10 searches 8 to 12:
            // a polygon from 12 to 14 stays in, one from 14 to 16 is skipped before the dearer
            // closest-point call.
            if (p[0] - extents[0] > hi[0] || p[0] + extents[0] < lo[0] || p[1] - extents[1] > hi[1] ||
                p[1] + extents[1] < lo[1] || p[2] - extents[2] > hi[2] || p[2] + extents[2] < lo[2])
                continue;
            float closest[3];
            w.query->closestPointOnPolyInTile(tile, poly, w.base | static_cast<uint64_t>(i), p, closest);
            // Squared distances sort the same way as distances, so no square root is needed. On a
            // tie the polygon with the lower index stays.
            const float d = dtVdistSqr(p, closest);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = w.base | static_cast<uint64_t>(i);
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_FindNearestPolyBruteForce);
} // namespace

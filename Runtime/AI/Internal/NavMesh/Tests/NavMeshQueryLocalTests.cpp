/*
 * Exercises the queries that work around one polygon: rays, distance to a wall, sliding along the
 * surface, wall segments, nearest polygon and neighbourhood. Each test builds tiles from a
 * description, adds them to a TestMesh, makes a query over that mesh and compares the answers with
 * values worked out from the cell layout. The nearest polygon is also compared with a brute-force
 * search. The last test runs path searches and rays on four threads, each with its own query and
 * filter over one shared mesh, and expects the answers of a single thread.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshAllocFixture.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshReference.h"

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace NavMeshQueryLocalTests
{
namespace
{
using namespace NavMeshTestWorld;

// Locals of a test body are destroyed before TearDown runs, so a query held there is freed while
// the allocation hooks that served it are still installed.
class NavMeshLocalQueryTest : public NavMeshAllocFixture
{
};

// Owns one query for the length of a scope. Declare it after the mesh it reads: locals are
// destroyed in reverse order, so the query goes first. A copy would free the same query again, so
// holders are kept as locals or behind pointers.
struct QueryHolder
{
    dtNavMeshQuery* query;
    QueryHolder(const dtNavMesh* mesh, int nodes) : query(dtAllocNavMeshQuery(mesh, nodes)) {}
    ~QueryHolder() { dtFreeNavMeshQuery(query); }
    dtNavMeshQuery* operator->() const { return query; }
};

// 4 x 4 cells of 4 units, solid borders.
TileDescription Box()
{
    TileDescription d;
    d.gridX = d.gridZ = 4;
    // No side is a portal, so the outer border of the 16 x 16 tile acts as a wall.
    d.portalSides = 0;
    return d;
}

TEST_F(NavMeshLocalQueryTest, RayInsideOnePolygonEndsThereWithTOne)
{
    TestMesh m;
    const TileDescription d = Box();
    ASSERT_EQ(m.add(d), kNavSuccess);
    // Zero search nodes are enough for a ray. The tests here that measure the distance to a wall
    // or search for a path ask for 256 or more.
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    const uint64_t ref = m.cellRef(d, 1, 1);
    const float a[3] = {4.5f, 0, 4.5f}, b[3] = {7.5f, 0, 7.5f};
    dtRaycastResult hit;
    uint64_t path[8];
    int count = 0;
    ASSERT_EQ(q->raycast(ref, a, b, &filter, &hit, path, &count, 8), kNavSuccess);
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], ref);
    EXPECT_EQ(hit.lastPolygon, ref);
    // A ray that reaches its end names the polygon it ended in as the hit and leaves the normal at
    // zero. A solid wall gives 0 instead, so t and hitPolygon together tell the two outcomes
    // apart.
    EXPECT_EQ(hit.hitPolygon, ref);
    EXPECT_EQ(hit.normal[0], 0.0f);
    EXPECT_EQ(hit.normal[1], 0.0f);
}

TEST_F(NavMeshLocalQueryTest, RayThroughASolidEdgeReportsItsNormal)
{
    TestMesh m;
    TileDescription d = Box();
    d.holes = {{2, 1}};
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    // t is the fraction of the ray covered before the wall. In the first case the ray is 8 long
    // and meets x = 0 after 6 units, so t = 6/8. In the second it is 12 long and meets the hole at
    // x = 8 after 6, so t = 6/12. The normal points back towards the side the ray came from.
    struct Case
    {
        float from[3], to[3];
        float t, nx, nz;
        int crossed;
    } cases[] = {
        {{6, 0, 2}, {-2, 0, 2}, 0.75f, 1, 0, 2},   // out through the -x border
        {{2, 0, 6}, {14, 0, 6}, 0.5f, -1, 0, 2},   // into the hole at cell (2, 1): its -x side
        {{6, 0, 14}, {6, 0, 22}, 0.25f, 0, -1, 1}, // out through +z
    };
    for (const Case& c : cases)
    {
        uint64_t start;
        // Each start is the centre of a 4-unit cell, so a box reaching 0.1 to each side touches no
        // other cell.
        const float extents[3] = {0.1f, 1, 0.1f};
        ASSERT_EQ(q->findNearestPoly(c.from, extents, &filter, &start, nullptr), kNavSuccess);
        dtRaycastResult hit;
        uint64_t path[8];
        int count = 0;
        ASSERT_EQ(q->raycast(start, c.from, c.to, &filter, &hit, path, &count, 8), kNavSuccess);
        EXPECT_NEAR(hit.t, c.t, 1e-6f) << c.to[0];
        EXPECT_EQ(hit.hitPolygon, 0u);
        EXPECT_EQ(hit.lastPolygon, path[count - 1]);
        EXPECT_EQ(count, c.crossed);
        EXPECT_NEAR(hit.normal[0], c.nx, 1e-6f);
        EXPECT_NEAR(hit.normal[1], c.nz, 1e-6f);
    }
}

TEST_F(NavMeshLocalQueryTest, RayStoppedByAnExcludedNeighbourNamesIt)
{
    TestMesh m;
    TileDescription left = Box(), right = Box();
    // Only the facing sides are portals, so the two tiles join at x = 16 and the rest of their
    // borders stays solid.
    left.portalSides = 1;   // +x
    right.portalSides = 16; // -x
    right.tileX = 1;
    right.flags = 2;
    right.area = 3;
    ASSERT_EQ(m.add(left), kNavSuccess);
    ASSERT_EQ(m.add(right), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    filter.setAreaCost(3, 2.0f);
    const float a[3] = {10, 0, 6}, b[3] = {26, 0, 6};
    dtRaycastResult hit;
    int count = 0;
    uint64_t path[8];
    ASSERT_EQ(q->raycast(m.cellRef(left, 2, 1), a, b, &filter, &hit, path, &count, 8), kNavSuccess);
    EXPECT_EQ(hit.t, 1.0f); // all crossed: both flags pass
    // The ray runs from x = 10 to 26 through cells 2 and 3 of the left tile and cells 0, 1 and 2
    // of the right one.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(hit.hitPolygon, m.cellRef(right, 2, 1));
    // Cost: 6 units at 1 in the left tile, 10 units at 2 in the right one.
    EXPECT_NEAR(hit.pathCost, 6.0f + 20.0f, 1e-4f);

    // The right tile's flags are 2, and 2 & 1 is 0, so the filter refuses it. The border still has
    // a neighbour, though, so the hit names that polygon rather than 0. The ray stops at x = 16, 6
    // of its 16 units along, with two polygons crossed.
    filter.setIncludeMask(1);
    ASSERT_EQ(q->raycast(m.cellRef(left, 2, 1), a, b, &filter, &hit, path, &count, 8), kNavSuccess);
    EXPECT_EQ(hit.hitPolygon, m.cellRef(right, 0, 1));
    EXPECT_EQ(hit.lastPolygon, m.cellRef(left, 3, 1));
    EXPECT_NEAR(hit.t, 6.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(hit.normal[0], -1.0f, 1e-6f);
    EXPECT_EQ(count, 2);

    // One polygon of room: the rest is cut.
    filter.setIncludeMask(3);
    ASSERT_EQ(q->raycast(m.cellRef(left, 2, 1), a, b, &filter, &hit, path, &count, 1),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 1);
}

TEST_F(NavMeshLocalQueryTest, DistanceToWallOnItAndOneUnitInside)
{
    TestMesh m;
    const TileDescription d = Box();
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    // A case with nx and nz both 0 leaves the direction unchecked, since several walls are equally
    // near; the normal must still have length 1. For the point on the wall there is no offset to
    // normalise, so the normal has to come from the edge itself.
    struct Case
    {
        float at[3];
        int cx, cz;
        float distance, nx, nz;
    } cases[] = {
        {{0, 0, 8}, 0, 2, 0.0f, 1, 0},   // on the -x wall: the wall's own normal
        {{1, 0, 9}, 0, 2, 1.0f, 1, 0},   // one inside it: from the wall to the point
        {{9, 0, 15}, 2, 3, 1.0f, 0, -1}, // below the +z wall
        {{8, 0, 8}, 2, 2, 8.0f, 0, 0},   // the middle: four walls at 8, the last found kept
    };
    for (const Case& c : cases)
    {
        float distance = -1, pos[3], normal[3];
        uint32_t flags = 0;
        ASSERT_EQ(q->findDistanceToWall(m.cellRef(d, c.cx, c.cz), c.at, &filter, &distance, pos, normal, &flags),
                  kNavSuccess);
        EXPECT_NEAR(distance, c.distance, 1e-5f) << c.at[0] << "," << c.at[2];
        EXPECT_EQ(flags, 1u);
        if (c.nx != 0 || c.nz != 0)
        {
            EXPECT_NEAR(normal[0], c.nx, 1e-6f);
            EXPECT_NEAR(normal[2], c.nz, 1e-6f);
        }
        EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[2] * normal[2]), 1.0f, 1e-5f);
        EXPECT_EQ(normal[1], 0.0f);
    }
}

TEST_F(NavMeshLocalQueryTest, DistanceToAWallCornerPointsFromTheCorner)
{
    TestMesh m;
    TileDescription d = Box();
    d.holes = {{2, 1}}; // x 8..12, z 4..8
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    // The point is 1 away from the hole's corner (8, 4) in x and in z, so the distance is the
    // square root of 2 and the normal is (-1, -1) scaled to length 1. The next nearest wall, z =
    // 0, is 3 away.
    const float at[3] = {7, 0, 3};
    float distance = 0, pos[3], normal[3];
    ASSERT_EQ(q->findDistanceToWall(m.cellRef(d, 1, 0), at, &filter, &distance, pos, normal, nullptr), kNavSuccess);
    EXPECT_NEAR(distance, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(pos[0], 8.0f, 1e-5f);
    EXPECT_NEAR(pos[2], 4.0f, 1e-5f);
    EXPECT_NEAR(normal[0], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(normal[2], -std::sqrt(0.5f), 1e-5f);
}

TEST_F(NavMeshLocalQueryTest, MoveAlongSurfaceStopsOnTheWall)
{
    TestMesh m;
    TileDescription d = Box();
    d.holes = {{2, 1}};
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    // visited counts the polygons from the start to the one holding the result, both included.
    // From cell (0, 0) to (1, 3) takes one step in x and three in z, four edges crossed, hence 5.
    struct Case
    {
        float from[3], to[3], result[3];
        int startX, startZ, endX, endZ;
        int visited;
    } cases[] = {
        {{2, 0, 6}, {-3, 0, 6}, {0, 0, 6}, 0, 1, 0, 1, 1},  // beyond the border
        {{6, 0, 6}, {9, 0, 6}, {8, 0, 6}, 1, 1, 1, 1, 1},   // into the hole
        {{2, 0, 2}, {10, 0, 2}, {10, 0, 2}, 0, 0, 2, 0, 3}, // reachable: the target itself
        {{2, 0, 2}, {5, 0, 15}, {5, 0, 15}, 0, 0, 1, 3, 5},
    };
    for (const Case& c : cases)
    {
        float result[3];
        uint64_t visited[16];
        int count = 0;
        ASSERT_EQ(
            q->moveAlongSurface(m.cellRef(d, c.startX, c.startZ), c.from, c.to, &filter, result, visited, &count, 16),
            kNavSuccess);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(result[k], c.result[k], 1e-5f) << c.to[0] << "," << c.to[2];
        ASSERT_GE(count, 1);
        EXPECT_EQ(count, c.visited) << c.to[0] << "," << c.to[2];
        EXPECT_EQ(visited[0], m.cellRef(d, c.startX, c.startZ));
        EXPECT_EQ(visited[count - 1], m.cellRef(d, c.endX, c.endZ));
    }
    float result[3];
    uint64_t visited[2];
    int count = 0;
    const float from[3] = {2, 0, 2}, to[3] = {14, 0, 2};
    // The way to x = 14 goes through four cells but there is room for two, so the status carries
    // the buffer bit beside success.
    EXPECT_EQ(q->moveAlongSurface(m.cellRef(d, 0, 0), from, to, &filter, result, visited, &count, 2),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 2);
    // The tile's polygons do not have flag 2, so the start itself is refused, which is a plain
    // failure. A zero reference adds the invalid parameter bit, even with the same filter still in
    // force.
    filter.setIncludeMask(2);
    EXPECT_EQ(q->moveAlongSurface(m.cellRef(d, 0, 0), from, to, &filter, result, visited, &count, 2), kNavFailure);
    EXPECT_EQ(q->moveAlongSurface(0, from, to, &filter, result, visited, &count, 2), kNavFailure | kNavInvalidParam);
}

TEST_F(NavMeshLocalQueryTest, HalfCoveredBorderEdgeGivesPortalAndWallSegments)
{
    // Half of the edge is 0.5 * 255 = 127.5 steps, cut to 127. Measured down from z = 16, that
    // puts the split at 16 - 16 * 127 / 255, about 8.03 instead of 8, and portal and wall have to
    // meet at that same value.
    const float mid = 16.0f * 128.0f / 255.0f; // the edge runs from z = 16 down; ranges truncate to 127
    struct Case
    {
        int vertex; // b's vertex moved to z = 8: 2 covers z 0..8 of the border, 0 covers 8..16
        float portalLo, portalHi, wallLo, wallHi;
    } cases[] = {{2, 0.0f, mid, mid, 16.0f}, {0, mid, 16.0f, 0.0f, mid}};
    for (const Case& c : cases)
    {
        TestMesh m;
        TileDescription a, b;
        a.gridX = a.gridZ = b.gridX = b.gridZ = 1;
        a.portalSides = 1;  // +x only
        b.portalSides = 16; // -x only
        b.tileX = 1;
        ASSERT_EQ(m.add(a), kNavSuccess);
        std::vector<uint8_t> blob = navmeshtiles::BuildTileBlob(b);
        const float z = 8.0f;
        // A vertex takes 12 bytes, three floats, with z 8 bytes in, so for vertex 2 the write
        // lands at 72 + 24 + 8 = 104. The bytes are changed before the tile is added, so that its
        // border is matched with the edge already shortened.
        std::memcpy(blob.data() + 72 + c.vertex * 12 + 8, &z, 4);
        ASSERT_EQ(m.add(std::move(blob)), kNavSuccess);
        QueryHolder q(m.mesh, 0);
        dtQueryFilter filter;
        const uint64_t ref = m.cellRef(a, 0, 0), other = m.cellRef(b, 0, 0);
        float segments[8 * 6];
        uint64_t refs[8];
        int count = 0;
        ASSERT_EQ(q->getPolyWallSegments(ref, &filter, segments, refs, &count, 8), kNavSuccess);
        ASSERT_EQ(count, 5); // three solid edges, then the border edge's portal and its wall
        int portals = 0, walls = 0;
        for (int i = 0; i < count; ++i)
        {
            const float* s = &segments[i * 6];
            // A segment that does not lie on x = 16 at both ends is one of the three solid edges
            // and has no neighbour.
            if (s[0] != 16.0f || s[3] != 16.0f)
            {
                EXPECT_EQ(refs[i], 0u);
                continue;
            }
            // The edge runs towards smaller z, so the ends are sorted before they are compared
            // with the expected range.
            const float lo = std::min(s[2], s[5]), hi = std::max(s[2], s[5]);
            const bool portal = refs[i] == other;
            (portal ? portals : walls) += 1;
            EXPECT_EQ(refs[i], portal ? other : 0u);
            EXPECT_NEAR(lo, portal ? c.portalLo : c.wallLo, 1e-4f) << c.vertex;
            EXPECT_NEAR(hi, portal ? c.portalHi : c.wallHi, 1e-4f) << c.vertex;
        }
        EXPECT_EQ(portals, 1);
        EXPECT_EQ(walls, 1);

        // Without a reference array there is nowhere to tell a portal from a wall, so portals are
        // left out: three solid edges and the uncovered half make 4.
        ASSERT_EQ(q->getPolyWallSegments(ref, &filter, segments, nullptr, &count, 8), kNavSuccess);
        EXPECT_EQ(count, 4); // the wall part only
        ASSERT_EQ(q->getPolyWallSegments(ref, &filter, segments, nullptr, &count, 2), kNavSuccess | kNavBufferTooSmall);
        EXPECT_EQ(count, 2);
    }
}

TEST_F(NavMeshLocalQueryTest, InternalEdgesAreWallsOnlyWhenTheNeighbourIsExcludedOrAbsent)
{
    TestMesh m;
    TileDescription d = Box();
    d.holes = {{1, 2}};
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    float segments[8 * 6];
    uint64_t refs[8];
    int count = 0;
    // Cell (1, 1): its +z neighbour is the hole.
    ASSERT_EQ(q->getPolyWallSegments(m.cellRef(d, 1, 1), &filter, segments, nullptr, &count, 8), kNavSuccess);
    ASSERT_EQ(count, 1);
    // Indices 2 and 5 are the z of the segment's two ends; both are 8, the side that cell (1, 1)
    // shares with the hole.
    EXPECT_EQ(segments[2], 8.0f);
    EXPECT_EQ(segments[5], 8.0f);
    ASSERT_EQ(q->getPolyWallSegments(m.cellRef(d, 1, 1), &filter, segments, refs, &count, 8), kNavSuccess);
    EXPECT_EQ(count, 4); // every edge, with its neighbour (0 for the hole)
}

TEST_F(NavMeshLocalQueryTest, NearestPolygonMatchesTheBruteForceAndTakesTheFirstOnTies)
{
    TestMesh m;
    TileDescription a = Box(), b = Box();
    a.slope = 0.2f;
    a.detailPoints = 1;
    b.tileX = 1;
    b.slope = 0.2f;
    a.portalSides = b.portalSides = 0x55;
    ASSERT_EQ(m.add(a), kNavSuccess);
    ASSERT_EQ(m.add(b), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    std::mt19937 random(3);
    // The two tiles cover x 0..32 and z 0..16. The points go 2 beyond that and up to height 8, so
    // the box may also find nothing, and that answer is checked as well.
    std::uniform_real_distribution<float> x(-2, 34), y(-1, 8), z(-2, 18);
    const float extents[3] = {2, 4, 2};
    for (int round = 0; round < 300; ++round)
    {
        const float p[3] = {x(random), y(random), z(random)};
        // The outputs start with values that are wrong for a miss, so the zeros expected there
        // show that the query wrote them.
        uint64_t ref = 1;
        float point[3] = {-1, -1, -1}, expectedPoint[3] = {0, 0, 0};
        ASSERT_EQ(q->findNearestPoly(p, extents, &filter, &ref, point), kNavSuccess);
        const uint64_t expected = NavMeshReference::BruteForceNearest(*m.mesh, *q.query, p, extents, expectedPoint);
        if (expected == 0)
        {
            EXPECT_EQ(ref, 0u);
            EXPECT_EQ(point[0], 0.0f);
            continue;
        }
        EXPECT_EQ(ref, expected) << round;
        // Exact equality: both searches have to arrive at the same floats, not merely at close
        // ones.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(point[k], expectedPoint[k]) << round;
    }
}

TEST_F(NavMeshLocalQueryTest, NearestPolygonTieGoesToTheFirstReported)
{
    TestMesh m;
    const TileDescription d = Box();
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    // Over the corner shared by four cells, every one at distance 0.
    const float corner[3] = {4, 0, 4}, extents[3] = {1, 1, 1};
    uint64_t ref = 0;
    ASSERT_EQ(q->findNearestPoly(corner, extents, &filter, &ref, nullptr), kNavSuccess);
    EXPECT_EQ(ref, m.cellRef(d, 0, 0));
    // With an empty mask no polygon passes. Finding nothing still counts as success, with a zero
    // reference and a zeroed point.
    filter.setIncludeMask(0);
    float point[3] = {5, 5, 5};
    ASSERT_EQ(q->findNearestPoly(corner, extents, &filter, &ref, point), kNavSuccess);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(point[0], 0.0f);
}

TEST_F(NavMeshLocalQueryTest, NeighbourhoodReachesPortalsWithinTheRadius)
{
    TestMesh m;
    const TileDescription d = Box();
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    dtQueryFilter filter;
    const float centre[3] = {6, 0, 6}; // cell (1, 1)
    uint64_t refs[16], parents[16];
    int count = 0;
    ASSERT_EQ(q->findLocalNeighbourhood(m.cellRef(d, 1, 1), centre, 1.0f, &filter, refs, parents, &count, 16),
              kNavSuccess);
    EXPECT_EQ(count, 1); // every portal is 2 away
    // The sides of cell (1, 1) are 2 from its centre, within 2.5, while its corners are the square
    // root of 8, about 2.83, away.
    ASSERT_EQ(q->findLocalNeighbourhood(m.cellRef(d, 1, 1), centre, 2.5f, &filter, refs, parents, &count, 16),
              kNavSuccess);
    EXPECT_EQ(count, 5); // the four edge neighbours; diagonals meet only at corners beyond 2.5
    EXPECT_EQ(refs[0], m.cellRef(d, 1, 1));
    EXPECT_EQ(parents[0], 0u);
    for (int i = 1; i < count; ++i)
        EXPECT_EQ(parents[i], refs[0]);
    ASSERT_EQ(q->findLocalNeighbourhood(m.cellRef(d, 1, 1), centre, 2.5f, &filter, refs, parents, &count, 3),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 3);
}

// Four threads, each with its own query, over one mesh: the same answers as one thread.
TEST_F(NavMeshLocalQueryTest, FourThreadsWithTheirOwnQueriesAgreeWithOne)
{
    TestMesh m;
    TileDescription d;
    d.gridX = d.gridZ = 16;
    d.tileSize = 32;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> cell(0, 15);
    for (int h = 0; h < 50; ++h)
        d.holes.push_back({cell(random), cell(random)});
    ASSERT_EQ(m.add(d), kNavSuccess);

    struct Job
    {
        uint64_t startRef, endRef;
        float a[3], b[3];
    };
    std::vector<Job> jobs;
    // cellRef gives 0 for a hole, and such draws are thrown away. At most 50 of the 256 cells are
    // holes, so the list fills up.
    while (jobs.size() < 1000)
    {
        Job j;
        const int sx = cell(random), sz = cell(random), ex = cell(random), ez = cell(random);
        j.startRef = m.cellRef(d, sx, sz);
        j.endRef = m.cellRef(d, ex, ez);
        if (j.startRef == 0 || j.endRef == 0)
            continue;
        j.a[0] = sx * 2 + 1.0f, j.a[1] = 0, j.a[2] = sz * 2 + 1.0f;
        j.b[0] = ex * 2 + 1.0f, j.b[1] = 0, j.b[2] = ez * 2 + 1.0f;
        jobs.push_back(j);
    }
    struct Answer
    {
        std::vector<uint64_t> path;
        float t;
        uint64_t hit;
        // Floats are compared exactly, because the same steps on the same mesh must give the same
        // bits on any thread.
        bool operator==(const Answer& o) const { return path == o.path && t == o.t && hit == o.hit; }
    };
    // Each call makes its own filter and writes to its own answers; jobs and the mesh are shared
    // and only read. For each job the search is stepped to its end, then finalised, which must
    // come before getPath, and the ray is cast without a path buffer.
    auto run = [&](dtNavMeshQuery* query, std::vector<Answer>& answers)
    {
        dtQueryFilter filter;
        answers.clear();
        for (const Job& j : jobs)
        {
            Answer answer;
            NavStatus status = query->initSlicedFindPath(j.startRef, j.endRef, j.a, j.b, &filter);
            while (NavStatusInProgress(status))
                status = query->updateSlicedFindPath(64, nullptr);
            int count = 0;
            query->finalizeSlicedFindPath(&count);
            answer.path.resize(256);
            query->getPath(answer.path.data(), &count, 256);
            answer.path.resize(static_cast<size_t>(count));
            dtRaycastResult hit;
            query->raycast(j.startRef, j.a, j.b, &filter, &hit, nullptr, nullptr, 0);
            answer.t = hit.t;
            answer.hit = hit.hitPolygon;
            answers.push_back(std::move(answer));
        }
    };
    QueryHolder single(m.mesh, 1024);
    std::vector<Answer> expected;
    run(single.query, expected);

    std::vector<QueryHolder*> queries;
    for (int i = 0; i < 4; ++i)
        queries.push_back(new QueryHolder(m.mesh, 1024));
    // Sized before any thread starts, so that the outer vector never reallocates while threads
    // hold references to its elements.
    std::vector<std::vector<Answer>> answers(4);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it while the thread runs.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { run(queries[i]->query, answers[i]); });
    // Joining comes before the comparison: until then a thread may still be writing its answers.
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(answers[i] == expected) << "thread " << i;
        delete queries[i];
    }
}
} // namespace
} // namespace NavMeshQueryLocalTests

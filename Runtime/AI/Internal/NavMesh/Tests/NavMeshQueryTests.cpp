/*
 * Exercises the sliced path search, the straight path drawn through its corridor, polygon heights,
 * and the node pool and open list beneath the search. A search follows a fixed order: init, update
 * until it is no longer in progress, finalise, then getPath. RunSearch wraps that order, and some
 * tests call the steps directly to look at the states between them. Two tests use random grids and
 * check the results against independent means: the cells reachable in the tile description, and a
 * plain funnel over the corridor's portals.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshAllocFixture.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshReference.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace NavMeshQueryTests
{
namespace
{
using namespace NavMeshTestWorld;

// Installs the allocation hooks around each test. Queries are locals of the test bodies and so are
// freed before the hooks are removed.
class NavMeshQueryTest : public NavMeshAllocFixture
{
};

// Frees its query at the end of the scope. It has to be declared after the mesh, so that the query
// is destroyed before the mesh it refers to.
struct QueryHolder
{
    dtNavMeshQuery* query;
    QueryHolder(const dtNavMesh* mesh, int nodes) : query(dtAllocNavMeshQuery(mesh, nodes)) {}
    ~QueryHolder() { dtFreeNavMeshQuery(query); }
    dtNavMeshQuery* operator->() const { return query; }
};

// What RunSearch hands back: the status of getPath, which carries the partial and buffer bits, and
// the corridor cut to the number of polygons written.
struct Search
{
    NavStatus status = 0;
    std::vector<uint64_t> path;
};

// Runs one search from init to getPath. slice is the number of iterations given to each update, so
// calls with different slices on the same request should give the same path. maxPath is the room
// offered to getPath, which lets a test provoke a full buffer.
Search RunSearch(dtNavMeshQuery& query, uint64_t startRef, uint64_t endRef, const float* startPos, const float* endPos,
                 const dtQueryFilter& filter, int slice, int maxPath = 1024)
{
    Search result;
    NavStatus status = query.initSlicedFindPath(startRef, endRef, startPos, endPos, &filter);
    // The guard turns a search that never leaves the in-progress state into a failing test rather
    // than a hanging one.
    for (int guard = 0; NavStatusInProgress(status) && guard < 1000000; ++guard)
        status = query.updateSlicedFindPath(slice, nullptr);
    int count = 0;
    query.finalizeSlicedFindPath(&count);
    result.path.resize(static_cast<size_t>(std::max(1, maxPath)));
    result.status = query.getPath(result.path.data(), &count, maxPath);
    result.path.resize(static_cast<size_t>(count));
    return result;
}

// Centre of cell (cx, cz) of a tile with 2-unit cells.
void CellCentre(const TileDescription& d, int cx, int cz, float* out)
{
    // The cell size is taken from gridX and used for z too, so this suits square grids; the 8 x 1
    // strips below write their points out by hand.
    const float cell = d.tileSize / d.gridX;
    out[0] = d.tileX * d.tileSize + (cx + 0.5f) * cell;
    out[1] = navmeshtiles::GroundHeight(d, out[0]);
    out[2] = d.tileY * d.tileSize + (cz + 0.5f) * cell;
}

TileDescription Grid(int size, float tileSize)
{
    TileDescription d;
    d.gridX = d.gridZ = size;
    d.tileSize = tileSize;
    return d;
}

bool Linked(const dtNavMesh& mesh, uint64_t from, uint64_t to)
{
    // The links of a polygon form a chain of indices ended by -1. The check goes one way only: it
    // says nothing about a link from to back to from.
    for (const dtLink* l = mesh.getFirstLink(from); l != nullptr; l = l->next != -1 ? mesh.getLink(l->next) : nullptr)
    {
        if (l->target == to)
            return true;
    }
    return false;
}

TEST_F(NavMeshQueryTest, StartAndEndInOnePolygonGiveOnePolygon)
{
    TestMesh m;
    const TileDescription d = Grid(4, 16);
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    const uint64_t ref = m.cellRef(d, 1, 1);
    const float a[3] = {4.5f, 0, 4.5f}, b[3] = {7.5f, 0, 7.5f};
    // With start and goal in one polygon, init already reports success instead of in progress, so
    // no update is needed. The path still has to be finalised before it can be read.
    EXPECT_EQ(q->initSlicedFindPath(ref, ref, a, b, &filter), kNavSuccess);
    int count = 0;
    EXPECT_EQ(q->finalizeSlicedFindPath(&count), kNavSuccess);
    EXPECT_EQ(count, 1);
    uint64_t path[4] = {};
    EXPECT_EQ(q->getPath(path, &count, 4), kNavSuccess);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], ref);
    EXPECT_EQ(path[1], 0u);
}

TEST_F(NavMeshQueryTest, InitRefusesBadReferencesAndAnExcludedStart)
{
    TestMesh m;
    const TileDescription d = Grid(4, 16);
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    const float a[3] = {1, 0, 1};
    const uint64_t ref = m.cellRef(d, 0, 0);
    EXPECT_EQ(q->initSlicedFindPath(0, ref, a, a, &filter), kNavFailure | kNavInvalidParam);
    // Setting the low 16 bits turns a good reference into one that the mesh does not know.
    EXPECT_EQ(q->initSlicedFindPath(ref, ref | 0xFFFF, a, a, &filter), kNavFailure | kNavInvalidParam);
    const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    EXPECT_EQ(q->initSlicedFindPath(ref, m.cellRef(d, 3, 3), nan, a, &filter), kNavFailure | kNavInvalidParam);
    filter.setIncludeMask(2);
    // The references are good, but the start's flags do not pass mask 2. That is a plain failure,
    // without the invalid parameter bit.
    EXPECT_EQ(q->initSlicedFindPath(ref, m.cellRef(d, 3, 3), a, a, &filter), kNavFailure);
    // Preset to 5 so that the zero shows finalise resetting the count after a failed init.
    int count = 5;
    EXPECT_EQ(q->finalizeSlicedFindPath(&count), kNavFailure);
    EXPECT_EQ(count, 0);
}

TEST_F(NavMeshQueryTest, MaxIterZeroDoesNothing)
{
    TestMesh m;
    const TileDescription d = Grid(8, 16);
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    float a[3], b[3];
    CellCentre(d, 0, 0, a);
    CellCentre(d, 7, 7, b);
    ASSERT_EQ(q->initSlicedFindPath(m.cellRef(d, 0, 0), m.cellRef(d, 7, 7), a, b, &filter), kNavInProgress);
    // Starts at -1, so the 0 below must have been written by the update. Start and goal are
    // opposite corners of an 8 x 8 grid, too far apart for a single iteration to finish.
    int done = -1;
    EXPECT_EQ(q->updateSlicedFindPath(0, &done), kNavInProgress);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(q->updateSlicedFindPath(1, &done), kNavInProgress);
    EXPECT_EQ(done, 1);
}

TEST_F(NavMeshQueryTest, PathExactlyFillingTheBufferIsMarkedTooSmall)
{
    TestMesh m;
    const TileDescription d = Grid(8, 16);
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    float a[3], b[3];
    CellCentre(d, 0, 3, a);
    CellCentre(d, 7, 3, b);
    const Search full = RunSearch(*q.query, m.cellRef(d, 0, 3), m.cellRef(d, 7, 3), a, b, filter, 100);
    ASSERT_EQ(full.status, kNavSuccess);
    ASSERT_EQ(full.path.size(), 8u);
    // Row 3 gives a path of 8 polygons. With room for exactly 8 all of them are written, yet the
    // buffer bit is set: a caller who wants a plain success has to offer room for at least one
    // more.
    const Search exact = RunSearch(*q.query, m.cellRef(d, 0, 3), m.cellRef(d, 7, 3), a, b, filter, 100, 8);
    EXPECT_EQ(exact.status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(exact.path, full.path);
    const Search cut = RunSearch(*q.query, m.cellRef(d, 0, 3), m.cellRef(d, 7, 3), a, b, filter, 100, 3);
    EXPECT_EQ(cut.status, kNavSuccess | kNavBufferTooSmall);
    // A cut path keeps its beginning, the polygons nearest the start.
    EXPECT_EQ(cut.path, std::vector<uint64_t>(full.path.begin(), full.path.begin() + 3));
}

TEST_F(NavMeshQueryTest, IslandGoalGivesAPartialPathToTheNearestPolygon)
{
    // A wall of holes at column 4 cuts the grid in two; the goal lies beyond it.
    TestMesh m;
    TileDescription d = Grid(8, 16);
    for (int z = 0; z < 8; ++z)
        d.holes.push_back({4, z});
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    float a[3], b[3];
    CellCentre(d, 0, 2, a);
    CellCentre(d, 6, 5, b);
    const Search s = RunSearch(*q.query, m.cellRef(d, 0, 2), m.cellRef(d, 6, 5), a, b, filter, 1000);
    // The search can use up the 4 x 8 cells left of the wall without meeting the goal. It still
    // succeeds, with the partial bit added and the path leading to the polygon that came nearest.
    EXPECT_EQ(s.status, kNavSuccess | kNavPartialResult);
    ASSERT_FALSE(s.path.empty());
    EXPECT_EQ(s.path.front(), m.cellRef(d, 0, 2));
    EXPECT_EQ(s.path.back(), m.cellRef(d, 3, 5)); // beside the wall, level with the goal
}

TEST_F(NavMeshQueryTest, PartialFinalizeEndsAtTheLastExistingPolygonSearched)
{
    TestMesh m;
    const TileDescription d = Grid(8, 16);
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    float a[3], b[3];
    CellCentre(d, 0, 0, a);
    CellCentre(d, 7, 0, b);
    ASSERT_EQ(q->initSlicedFindPath(m.cellRef(d, 0, 0), m.cellRef(d, 7, 0), a, b, &filter), kNavInProgress);
    q->updateSlicedFindPath(3, nullptr); // a few polygons in
    // After three iterations the search has reached the first three of these, but not the far
    // corner (7, 7). The partial finalise goes through the list from its end, in effect, and
    // settles on (2, 0), which gives a path of 3.
    const uint64_t existing[] = {m.cellRef(d, 0, 0), m.cellRef(d, 1, 0), m.cellRef(d, 2, 0), m.cellRef(d, 7, 7)};
    int count = 0;
    // An empty list fails but leaves the search as it was: the next call with four entries still
    // succeeds.
    EXPECT_EQ(q->finalizeSlicedFindPathPartial(&count, existing, 0), kNavFailure);
    ASSERT_TRUE(NavStatusSucceeded(q->finalizeSlicedFindPathPartial(&count, existing, 4)));
    uint64_t path[16];
    ASSERT_TRUE(NavStatusSucceeded(q->getPath(path, &count, 16)));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(path[0], existing[0]);
    EXPECT_EQ(path[2], existing[2]);
}

// Fills in the parameters of a connection; anything not set here stays zero. A cost of -1 means
// the connection has no modifier of its own and its area's cost applies. Direction 0 allows travel
// from start to end only, 1 both ways.
dtOffMeshConnectionParams Connection(const float* a, const float* b, uint8_t direction, float cost, uint8_t area)
{
    dtOffMeshConnectionParams p = {};
    for (int k = 0; k < 3; ++k)
    {
        p.startPos[k] = a[k];
        p.endPos[k] = b[k];
    }
    p.radius = 0.5f;
    p.costModifier = cost;
    p.direction = direction;
    // Without a flag the connection would fail even the default filter, which asks for at least
    // one common bit.
    p.flags = 1;
    p.area = area;
    return p;
}

// A strip of 8 cells; a connection joins the first cell and the last: whether the search takes it
// depends on its cost per unit (its own modifier, else its area's cost) against walking at 1.
TEST_F(NavMeshQueryTest, ConnectionCostIsItsModifierElseItsAreaCost)
{
    // Walking from x = 1 to x = 15 costs 14. The connection spans the same 14 units, so at 0.5 per
    // unit it costs 7 and is taken, and at 2.5 it costs 35 and is not. The last two cases start it
    // at the far end: at the same low price it is of use only when it may be travelled backwards.
    struct Case
    {
        float modifier;
        float areaCost;
        uint8_t direction;
        bool fromEnd; // the connection runs from the last cell to the first
        bool taken;
    } cases[] = {
        {2.5f, 0.5f, 1, false, false}, {-1.0f, 0.5f, 1, false, true}, {-1.0f, 2.5f, 1, false, false},
        {0.5f, 2.5f, 1, false, true},  {0.5f, 1.0f, 0, true, false},  {0.5f, 1.0f, 1, true, true},
    };
    for (const Case& c : cases)
    {
        TestMesh m;
        TileDescription d;
        d.gridX = 8;
        d.gridZ = 1;
        d.tileSize = 16;
        ASSERT_EQ(m.add(d), kNavSuccess);
        float first[3] = {1, 0, 8}, last[3] = {15, 0, 8};
        const uint64_t conn =
            m.mesh->addOffMeshConnection(c.fromEnd ? Connection(last, first, c.direction, c.modifier, 5)
                                                   : Connection(first, last, c.direction, c.modifier, 5));
        ASSERT_NE(conn, 0u);
        QueryHolder q(m.mesh, 256);
        dtQueryFilter filter;
        // Area 5 belongs to the connection alone, so this price leaves the cost of walking
        // unchanged.
        filter.setAreaCost(5, c.areaCost);
        const Search s = RunSearch(*q.query, m.cellRef(d, 0, 0), m.cellRef(d, 7, 0), first, last, filter, 100);
        ASSERT_EQ(s.status, kNavSuccess);
        const bool taken = std::find(s.path.begin(), s.path.end(), conn) != s.path.end();
        EXPECT_EQ(taken, c.taken) << c.modifier << " " << c.areaCost << " " << int(c.direction) << " " << c.fromEnd;
        // Taken, the path is first cell, connection, last cell; otherwise it is all 8 cells of the
        // strip.
        EXPECT_EQ(s.path.size(), c.taken ? 3u : 8u);
    }
}

TEST_F(NavMeshQueryTest, StraightCorridorGivesExactlyStartAndEnd)
{
    TestMesh m;
    const TileDescription d = Grid(8, 16);
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    float a[3], b[3];
    CellCentre(d, 0, 4, a);
    CellCentre(d, 7, 4, b);
    const Search s = RunSearch(*q.query, m.cellRef(d, 0, 4), m.cellRef(d, 7, 4), a, b, filter, 100);
    ASSERT_EQ(s.path.size(), 8u);
    float points[16 * 3];
    uint8_t flags[16];
    uint64_t refs[16];
    int count = 0;
    ASSERT_EQ(q->findStraightPath(a, b, s.path.data(), 8, points, flags, refs, &count, 16), kNavSuccess);
    // The line between the two centres stays inside each portal it crosses, so no corner is added.
    // The end point has no polygon after it and carries reference 0.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flags[0], kStraightPathStart);
    EXPECT_EQ(refs[0], s.path[0]);
    EXPECT_EQ(flags[1], kStraightPathEnd);
    EXPECT_EQ(refs[1], 0u);
    EXPECT_EQ(points[0], a[0]);
    EXPECT_EQ(points[3], b[0]);
    // One point of room: the start only, and the buffer is full.
    EXPECT_EQ(q->findStraightPath(a, b, s.path.data(), 8, points, flags, refs, &count, 1),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 1);
}

// An L-shaped corridor one cell wide (row 0, column 1, row 3 of a 4 x 4 grid of 2-unit cells):
// the corridor is the only one, so the corners are the two inner corners of the L.
TEST_F(NavMeshQueryTest, StraightPathTurnsAtTheCorridorsInnerCorners)
{
    TestMesh m;
    TileDescription d = Grid(4, 8);
    // Nine of the 16 cells are holes. The seven left are (0, 0), (1, 0), (1, 1), (1, 2), (1, 3),
    // (2, 3) and (3, 3), which is the whole path.
    d.holes = {{2, 0}, {3, 0}, {0, 1}, {2, 1}, {3, 1}, {0, 2}, {2, 2}, {3, 2}, {0, 3}};
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    const float a[3] = {1, 0, 1}, b[3] = {7, 0, 7};
    const Search s = RunSearch(*q.query, m.cellRef(d, 0, 0), m.cellRef(d, 3, 3), a, b, filter, 100);
    ASSERT_EQ(s.status, kNavSuccess);
    ASSERT_EQ(s.path.size(), 7u);
    float points[16 * 3];
    uint8_t flags[16];
    int count = 0;
    ASSERT_EQ(
        q->findStraightPath(a, b, s.path.data(), static_cast<int>(s.path.size()), points, flags, nullptr, &count, 16),
        kNavSuccess);
    // The first turn goes round the corner of hole (0, 1) at (2, 2), the second round that of hole
    // (2, 2) at (4, 6).
    const float expected[4][3] = {{1, 0, 1}, {2, 0, 2}, {4, 0, 6}, {7, 0, 7}};
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(points[i * 3 + k], expected[i][k], 1e-4f) << i;
    }
    // An ordinary corner carries no flag; start, end and connection entries have their own.
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[3], kStraightPathEnd);

    // A corridor broken in the middle ends at the last reachable polygon's point nearest the goal.
    std::vector<uint64_t> broken = s.path;
    // The corridor now jumps from (1, 0) straight to (3, 3), and these share no edge. Cell (1, 0)
    // covers x 2..4 and z 0..2, so its point nearest to the goal (7, 7) is (4, 2). That point is
    // not the goal, hence no end flag on it.
    broken.insert(broken.begin() + 2, m.cellRef(d, 3, 3));
    ASSERT_EQ(
        q->findStraightPath(a, b, broken.data(), static_cast<int>(broken.size()), points, flags, nullptr, &count, 16),
        kNavSuccess | kNavPartialResult);
    EXPECT_EQ(flags[count - 1], 0);
}

TEST_F(NavMeshQueryTest, StartOnAConnectionEntryIsReplacedByTheEntry)
{
    TestMesh m;
    TileDescription d;
    d.gridX = 8;
    d.gridZ = 1;
    d.tileSize = 16;
    ASSERT_EQ(m.add(d), kNavSuccess);
    const float first[3] = {1, 0, 1}, last[3] = {15, 0, 1};
    // At 0.1 per unit the 14 units cost 1.4 against 14 on foot, so the search is sure to take the
    // connection.
    const uint64_t conn = m.mesh->addOffMeshConnection(Connection(first, last, 1, 0.1f, 0));
    ASSERT_NE(conn, 0u);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    const Search s = RunSearch(*q.query, m.cellRef(d, 0, 0), m.cellRef(d, 7, 0), first, last, filter, 100);
    ASSERT_EQ(s.path.size(), 3u);
    ASSERT_EQ(s.path[1], conn);
    float points[8 * 3];
    uint8_t flags[8];
    uint64_t refs[8];
    int count = 0;
    ASSERT_EQ(q->findStraightPath(first, last, s.path.data(), 3, points, flags, refs, &count, 8), kNavSuccess);
    // The start coincides with the entry: one point carries the entry's flag and reference; the
    // exit point coincides with the end, which takes it over.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flags[0], kStraightPathOffMeshConnection);
    EXPECT_EQ(refs[0], conn);
    EXPECT_EQ(flags[1], kStraightPathEnd);
    EXPECT_EQ(refs[1], 0u);
}

TEST_F(NavMeshQueryTest, HeightOutsideEveryDetailTriangleComesFromTheNearestEdge)
{
    TestMesh m;
    TileDescription d = Grid(4, 16);
    d.slope = 0.5f;
    d.detailPoints = 2;
    ASSERT_EQ(m.add(d), kNavSuccess);
    QueryHolder q(m.mesh, 0);
    const uint64_t ref = m.cellRef(d, 1, 1); // x 4..8, z 4..8
    // The ground rises by 0.5 per unit of x, so inside the cell the height is x / 2. Beyond it the
    // nearest edge decides: x = 10 falls back to x = 8 and gives 4, and x = 2 falls back to x = 4
    // and gives 2.
    struct Case
    {
        float x, z, height;
    } cases[] = {{6, 6, 3.0f}, {5, 7.5f, 2.5f}, {10, 6, 4.0f}, {2, 6, 2.0f}};
    for (const Case& c : cases)
    {
        // The probe's own height of 50 must have no effect on the answer.
        const float p[3] = {c.x, 50, c.z};
        float h = 0;
        ASSERT_EQ(q->getPolyHeight(ref, p, &h), kNavSuccess);
        EXPECT_NEAR(h, c.height, 1e-4f) << c.x;
    }
    float h;
    const float p[3] = {6, 0, 6};
    EXPECT_EQ(q->getPolyHeight(ref | 0xFFF, p, &h), kNavFailure | kNavInvalidParam);
    float closest[3];
    const float outside[3] = {10, 9, 6};
    ASSERT_EQ(q->closestPointOnPoly(ref, outside, closest), kNavSuccess);
    // The point is moved to the edge at x = 8 and takes the height there, 8 * 0.5 = 4, rather than
    // keeping its own 9.
    EXPECT_NEAR(closest[0], 8.0f, 1e-5f);
    EXPECT_NEAR(closest[1], 4.0f, 1e-4f);
    EXPECT_NEAR(closest[2], 6.0f, 1e-5f);
    ASSERT_EQ(q->closestPointOnPolyBoundary(ref, outside, closest), kNavSuccess);
    EXPECT_NEAR(closest[1], 4.0f, 1e-4f); // the outline's own height
}

TEST_F(NavMeshQueryTest, ConnectionWithBothEndsAtThePointHasTheStartHeight)
{
    TestMesh m;
    const TileDescription d = Grid(4, 16);
    ASSERT_EQ(m.add(d), kNavSuccess);
    const float p[3] = {6, 0, 6};
    // Start and end are the same point, so the connection has length zero. Finding how far along
    // it the point lies would divide zero by zero, which the checks below for 0 and for
    // not-a-number would catch.
    const uint64_t conn = m.mesh->addOffMeshConnection(Connection(p, p, 1, -1, 0));
    ASSERT_NE(conn, 0u);
    QueryHolder q(m.mesh, 0);
    float h = -1;
    ASSERT_EQ(q->getPolyHeight(conn, p, &h), kNavSuccess);
    EXPECT_EQ(h, 0.0f);
    EXPECT_FALSE(std::isnan(h));
}

// Whether a point lies on a polygon of the corridor, within a small tolerance of its outline.
bool OnCorridor(const dtNavMesh& mesh, const std::vector<uint64_t>& corridor, const float* p)
{
    for (uint64_t ref : corridor)
    {
        float verts[18];
        const int n = mesh.getPolyGeometry(ref, verts, nullptr, 0);
        // A reference that yields no outline is skipped, as there is nothing to test the point
        // against.
        if (n == 0)
            continue;
        if (dtPointInPolygon(p, verts, n))
            return true;
        // j trails i by one and starts at the last vertex, so the closing edge is tested first and
        // none is left out.
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            float t;
            // The distance is squared, so 1e-6 allows a point to lie 0.001 outside the outline.
            // Points on a straight path may run exactly along an edge and be rounded to its outer
            // side.
            if (dtDistancePtSegSqr2D(p, &verts[j * 3], &verts[i * 3], t) < 1e-6f)
                return true;
        }
    }
    return false;
}

// A cell of d that is not a hole, drawn at random.
void RandomOpenCell(const TileDescription& d, std::mt19937& random, std::uniform_int_distribution<int>& cell, int& x,
                    int& z)
{
    // Needs at least one open cell, as it draws until it finds one. The same cell may be drawn
    // again for another purpose, so start and goal can coincide.
    do
    {
        x = cell(random), z = cell(random);
    } while (navmeshtiles::IsHole(d, x, z));
}

TEST_F(NavMeshQueryTest, RandomGridsGiveLinkedCorridorsWithPathsInsideThem)
{
    std::mt19937 random(11);
    int unreachable = 0;
    for (int round = 0; round < 40; ++round)
    {
        TestMesh m;
        TileDescription d = Grid(16, 32);
        std::uniform_int_distribution<int> cell(0, 15);
        // Draws may repeat, so a grid has at most 100 holes and at least 156 open cells.
        for (int h = 0; h < 100; ++h)
            d.holes.push_back({cell(random), cell(random)});
        // Odd rounds build the tile with its tree and even rounds without, so both forms go
        // through the same checks.
        if (round % 2 == 1)
            d.bvTree = true;
        ASSERT_EQ(m.add(d), kNavSuccess);
        int sx, sz, ex, ez;
        RandomOpenCell(d, random, cell, sx, sz);
        RandomOpenCell(d, random, cell, ex, ez);
        float a[3], b[3];
        CellCentre(d, sx, sz, a);
        CellCentre(d, ex, ez, b);
        const uint64_t startRef = m.cellRef(d, sx, sz), endRef = m.cellRef(d, ex, ez);
        QueryHolder q(m.mesh, 2048);
        dtQueryFilter filter;
        // The same request in slices of 1, 7 and 10000 iterations: where a search is interrupted
        // must not change its path or its status.
        const Search one = RunSearch(*q.query, startRef, endRef, a, b, filter, 1);
        const Search seven = RunSearch(*q.query, startRef, endRef, a, b, filter, 7);
        const Search all = RunSearch(*q.query, startRef, endRef, a, b, filter, 10000);
        ASSERT_TRUE(NavStatusSucceeded(all.status)) << round;
        EXPECT_EQ(one.path, all.path) << round;
        EXPECT_EQ(seven.path, all.path) << round;
        EXPECT_EQ(one.status, all.status);

        // Reachability comes from the tile description, not from the mesh, so an error in the
        // links cannot hide itself. The partial bit must be set exactly when the goal's cell is
        // not in that set.
        const bool reachable = NavMeshReference::ReachableCells(d, sx, sz).count({ex, ez}) == 1;
        EXPECT_EQ(NavStatusHas(all.status, kNavPartialResult), !reachable) << round;
        unreachable += reachable ? 0 : 1;
        ASSERT_FALSE(all.path.empty());
        EXPECT_EQ(all.path.front(), startRef);
        if (reachable)
        {
            EXPECT_EQ(all.path.back(), endRef);
        }
        for (size_t i = 0; i + 1 < all.path.size(); ++i)
            ASSERT_TRUE(Linked(*m.mesh, all.path[i], all.path[i + 1])) << round << " at " << i;

        // An unreachable goal lies outside the corridor, and a line drawn to it would leave the
        // corridor too. It is therefore replaced by the nearest point on the boundary of the last
        // polygon.
        float end[3];
        dtVcopy(end, b);
        if (!reachable)
            q->closestPointOnPolyBoundary(all.path.back(), b, end);
        float points[256 * 3];
        int count = 0;
        ASSERT_TRUE(NavStatusSucceeded(q->findStraightPath(a, end, all.path.data(), static_cast<int>(all.path.size()),
                                                           points, nullptr, nullptr, &count, 256)));
        ASSERT_GE(count, 2);
        for (int i = 0; i + 1 < count; ++i)
        {
            // Each segment is sampled at 21 points, both ends included, since corners on the
            // corridor do not prove that the line between them stays inside.
            for (int s = 0; s <= 20; ++s)
            {
                float p[3];
                dtVlerp(p, &points[i * 3], &points[(i + 1) * 3], s / 20.0f);
                ASSERT_TRUE(OnCorridor(*m.mesh, all.path, p)) << round << " segment " << i << " step " << s;
            }
        }
    }
    // Both kinds of goal were met, so the partial bit was checked both ways.
    EXPECT_GT(unreachable, 3);
    EXPECT_LT(unreachable, 37);
}

// The funnel written plainly over the corridor's portals from getPortalPoints: every point and
// reference the string pulling writes, for comparison bit for bit.
struct PlainPull
{
    // Three floats for each entry of refs, in the same order.
    std::vector<float> points;
    std::vector<uint64_t> refs;
};

PlainPull PlainFunnelOverPortals(const dtNavMeshQuery& query, const std::vector<uint64_t>& path, const float* a,
                                 const float* b)
{
    std::vector<float> lefts, rights;
    std::vector<uint64_t> nextRefs;
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        float l[3], r[3];
        // An expectation rather than an assertion: the asserting macros return without a value and
        // do not compile in a function that returns one.
        EXPECT_EQ(query.getPortalPoints(path[i], path[i + 1], l, r), kNavSuccess);
        lefts.insert(lefts.end(), l, l + 3);
        rights.insert(rights.end(), r, r + 3);
        nextRefs.push_back(path[i + 1]);
    }
    // The goal is added as a portal of zero width, so the funnel closes on it like on any other
    // portal. Its reference is 0, as no polygon follows.
    lefts.insert(lefts.end(), b, b + 3);
    rights.insert(rights.end(), b, b + 3);
    nextRefs.push_back(0);

    PlainPull out;
    auto append = [&out](const float* p, uint64_t ref)
    {
        // A point equal to the last one written is not added again; it only replaces the
        // reference. A corner that falls on the start or the goal therefore gives one point, not
        // two.
        if (!out.refs.empty() && dtVequal(&out.points[out.points.size() - 3], p))
        {
            out.refs.back() = ref;
            return;
        }
        out.points.insert(out.points.end(), p, p + 3);
        out.refs.push_back(ref);
    };
    append(a, path[0]);
    float apex[3], left[3], right[3];
    dtVcopy(apex, a);
    dtVcopy(left, a);
    dtVcopy(right, a);
    // Each side remembers the portal it came from, so that the scan can go back there if that side
    // becomes a corner, and the polygon behind that portal as the corner's reference.
    int leftIndex = 0, rightIndex = 0;
    uint64_t leftRef = 0, rightRef = 0;
    const int portals = static_cast<int>(nextRefs.size());
    for (int i = 0; i < portals; ++i)
    {
        const float* l = &lefts[static_cast<size_t>(i) * 3];
        const float* r = &rights[static_cast<size_t>(i) * 3];
        int apexIndex = -1;
        // The new right point does not widen the funnel. If it is still on the right of the left
        // side, or the funnel has no width yet, the side moves in. Otherwise it has crossed over,
        // and the left point is a corner the path has to turn round.
        if (dtTriArea2D(apex, right, r) <= 0.0f)
        {
            if (dtVequal(apex, right) || dtTriArea2D(apex, left, r) > 0.0f)
            {
                dtVcopy(right, r);
                rightRef = nextRefs[static_cast<size_t>(i)];
                rightIndex = i;
            }
            else
            {
                dtVcopy(apex, left);
                append(apex, leftRef);
                apexIndex = leftIndex;
            }
        }
        // The mirror image for the left side, with the signs reversed. It is skipped when the
        // right side has just produced a corner, because the apex has moved and left and right
        // still belong to the old one.
        if (apexIndex < 0 && dtTriArea2D(apex, left, l) >= 0.0f)
        {
            if (dtVequal(apex, left) || dtTriArea2D(apex, right, l) < 0.0f)
            {
                dtVcopy(left, l);
                leftRef = nextRefs[static_cast<size_t>(i)];
                leftIndex = i;
            }
            else
            {
                dtVcopy(apex, right);
                append(apex, rightRef);
                apexIndex = rightIndex;
            }
        }
        if (apexIndex >= 0)
        {
            // Both sides collapse onto the new apex, and the scan goes back to the portal that
            // gave the corner. The loop's increment then moves on to the one after it: a corner
            // from portal 3 found at portal 9 resumes at 4.
            dtVcopy(left, apex);
            dtVcopy(right, apex);
            leftIndex = rightIndex = apexIndex;
            i = apexIndex;
        }
    }
    append(b, 0);
    return out;
}

TEST_F(NavMeshQueryTest, StraightPathsOnRandomGridsEqualAPlainFunnelOverTheirPortals)
{
    struct Case
    {
        int grid;
        int holes;
        bool tree;
    };
    // Open grids give long corridors whose funnel walks back past many portals; crowded ones
    // give many turns.
    const Case cases[] = {{16, 20, false}, {16, 100, true}, {32, 60, false}, {32, 300, true}, {64, 40, false},
                          {64, 200, true}};
    std::mt19937 random(23);
    int compared = 0;
    for (const Case& c : cases)
    {
        for (int round = 0; round < 12; ++round)
        {
            TestMesh m;
            // A tile size of twice the grid count keeps the cells 2 units wide in each of the
            // grids.
            TileDescription d = Grid(c.grid, 2.0f * c.grid);
            d.bvTree = c.tree;
            std::uniform_int_distribution<int> cell(0, c.grid - 1);
            for (int h = 0; h < c.holes; ++h)
                d.holes.push_back({cell(random), cell(random)});
            ASSERT_EQ(m.add(d), kNavSuccess);
            int sx, sz, ex, ez;
            RandomOpenCell(d, random, cell, sx, sz);
            RandomOpenCell(d, random, cell, ex, ez);
            float a[3], b[3];
            CellCentre(d, sx, sz, a);
            CellCentre(d, ex, ez, b);
            // 4096 is one node for each cell of the largest grid, 64 x 64.
            QueryHolder q(m.mesh, 4096);
            dtQueryFilter filter;
            const Search s = RunSearch(*q.query, m.cellRef(d, sx, sz), m.cellRef(d, ex, ez), a, b, filter, 10000);
            // A partial path does not end at b, and a path of one polygon has no portal to
            // compare, so both kinds are passed over.
            if (NavStatusHas(s.status, kNavPartialResult) || s.path.size() < 2)
                continue;
            const PlainPull plain = PlainFunnelOverPortals(*q.query, s.path, a, b);
            // 256 gives ample room for the corners; 3 stops the pulling early, and what was
            // written by then has to be the beginning of the full result.
            for (const int maxPoints : {256, 3})
            {
                std::vector<float> points(256 * 3);
                std::vector<uint64_t> refs(256);
                int count = 0;
                const NavStatus status = q->findStraightPath(a, b, s.path.data(), static_cast<int>(s.path.size()),
                                                             points.data(), nullptr, refs.data(), &count, maxPoints);
                ASSERT_TRUE(NavStatusSucceeded(status));
                const int expected = std::min(maxPoints, static_cast<int>(plain.refs.size()));
                ASSERT_EQ(count, expected) << c.grid << " " << round;
                for (int i = 0; i < count * 3; ++i)
                    ASSERT_EQ(points[static_cast<size_t>(i)], plain.points[static_cast<size_t>(i)])
                        << c.grid << " " << round << " float " << i;
                // A full buffer stops the pulling, so the last point keeps its reference where a
                // later point equal to it would have merged its own in.
                const int comparedRefs = count < static_cast<int>(plain.refs.size()) ? count - 1 : count;
                for (int i = 0; i < comparedRefs; ++i)
                    ASSERT_EQ(refs[static_cast<size_t>(i)], plain.refs[static_cast<size_t>(i)]) << round << " " << i;
            }
            ++compared;
        }
    }
    // Six cases of 12 rounds give 72 grids. The lower bound makes sure that the rounds passed over
    // above do not leave the test with little to compare.
    EXPECT_GT(compared, 45);
}

TEST_F(NavMeshQueryTest, PathsCrossTileBorders)
{
    TestMesh m;
    TileDescription left = Grid(4, 16), right = Grid(4, 16);
    right.tileX = 1;
    ASSERT_EQ(m.add(left), kNavSuccess);
    ASSERT_EQ(m.add(right), kNavSuccess);
    QueryHolder q(m.mesh, 256);
    dtQueryFilter filter;
    float a[3], b[3];
    CellCentre(left, 0, 0, a);
    CellCentre(right, 3, 0, b);
    const Search s = RunSearch(*q.query, m.cellRef(left, 0, 0), m.cellRef(right, 3, 0), a, b, filter, 100);
    EXPECT_EQ(s.status, kNavSuccess);
    // Four cells of row 0 in each tile; crossing the border at x = 16 adds no polygon of its own.
    EXPECT_EQ(s.path.size(), 8u);
    EXPECT_EQ(s.path.back(), m.cellRef(right, 3, 0));
    float points[16 * 3];
    int count = 0;
    ASSERT_EQ(
        q->findStraightPath(a, b, s.path.data(), static_cast<int>(s.path.size()), points, nullptr, nullptr, &count, 16),
        kNavSuccess);
    // Start and end lie on one line along z = 1, so the border between the tiles brings in no
    // extra point.
    EXPECT_EQ(count, 2);

    // Removing the far tile mid-search fails the next step.
    ASSERT_EQ(q->initSlicedFindPath(m.cellRef(left, 0, 0), m.cellRef(right, 3, 3), a, b, &filter), kNavInProgress);
    ASSERT_EQ(m.mesh->removeTile(m.mesh->getTileRefAt(0, 1, 0), nullptr, nullptr), kNavSuccess);
    EXPECT_EQ(q->updateSlicedFindPath(100, nullptr), kNavFailure);
}

TEST_F(NavMeshQueryTest, NodePoolRefusesMoreThan65535Nodes)
{
    TestMesh m;
    // 65535 is the highest node count accepted; one more gives null instead of a query.
    EXPECT_EQ(dtAllocNavMeshQuery(m.mesh, 65536), nullptr);
    QueryHolder q(m.mesh, 65535);
    EXPECT_NE(q.query, nullptr);
    dtNodePool* pool = dtNodePool::create(4, 4);
    ASSERT_NE(pool, nullptr);
    EXPECT_NE(pool->getNode(1), nullptr);
    // getNode makes a node the first time an id is asked for and returns that same node
    // afterwards, while findNode only looks it up. That is why id 1 takes one of the four places,
    // and ids 2 to 4 fill the rest.
    EXPECT_EQ(pool->getNode(1), pool->findNode(1));
    for (uint64_t id = 2; id <= 4; ++id)
        EXPECT_NE(pool->getNode(id), nullptr);
    // A full pool answers null for a new id and leaves no trace of it, as the lookup after it
    // shows.
    EXPECT_EQ(pool->getNode(5), nullptr);
    EXPECT_EQ(pool->findNode(5), nullptr);
    dtNodePool::destroy(pool);
    EXPECT_EQ(dtNodePool::create(4, 3), nullptr);
}

TEST_F(NavMeshQueryTest, OpenListPopsInTotalOrderAndKeepsEqualTotalsInPlace)
{
    dtNodeQueue* queue = dtNodeQueue::create(16);
    ASSERT_NE(queue, nullptr);
    // The queue holds pointers to these nodes, so they have to stay in place until it is emptied.
    dtNode nodes[8] = {};
    const float totals[8] = {5, 3, 8, 3, 1, 9, 2, 7};
    for (int i = 0; i < 8; ++i)
    {
        nodes[i].total = totals[i];
        queue->push(&nodes[i]);
    }
    // Changing the total does not move the node by itself; modify has to follow to restore the
    // order. Here 9 becomes 0.5, taking the node from last place to first.
    nodes[5].total = 0.5f;
    queue->modify(&nodes[5]);
    std::vector<float> order;
    while (!queue->empty())
        order.push_back(queue->pop()->total);
    // Both nodes with total 3 come out, one after the other: equal totals are not merged.
    EXPECT_EQ(order, (std::vector<float>{0.5f, 1, 2, 3, 3, 5, 7, 8}));
    dtNodeQueue::destroy(queue);
}
} // namespace
} // namespace NavMeshQueryTests

/*
 * Checks dtPathCorridor, its two merge functions and dtLocalBoundary on small flat floors of
 * square cells, two units wide, where a path is a list of cell refs. A corridor is initialised on
 * the mesh, reset to a polygon and position, then given a path and target. The tests move, shorten
 * or retarget it and compare the polygon list, flags and position that remain. The merges run on
 * plain arrays against a slower reference. The boundary tests feed segments by hand first and then
 * let a navmesh query gather them.
 */
#include "Runtime/AI/Internal/Crowd/PathCorridor.h"

#include "Runtime/AI/Internal/Crowd/LocalBoundary.h"
#include "Runtime/AI/Internal/Crowd/Tests/CrowdTestWorld.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <algorithm>
#include <cfloat>
#include <random>

namespace PathCorridorTests
{
using CrowdTestWorld::Floor;
using CrowdTestWorld::World;

class PathCorridorTest : public NavMeshAllocFixture
{
};

// Copies the refs out, so the result stays comparable after the corridor has changed its own
// buffer.
std::vector<uint64_t> PathOf(const dtPathCorridor& c)
{
    return std::vector<uint64_t>(c.getPath(), c.getPath() + c.getPathCount());
}

// A corridor on the world's mesh standing at the first cell's centre, following the cells.
void Follow(dtPathCorridor& corridor, const World& w, const std::vector<std::pair<int, int>>& cells,
            const float* target)
{
    // ASSERT_TRUE can only be used in a function that returns void, which is why the corridor is
    // passed in by reference and not returned.
    ASSERT_TRUE(corridor.init(w.mesh.mesh, 32));
    const auto start = w.centre(cells[0].first, cells[0].second);
    // The reset puts the agent on the first cell before the path arrives, so the path's first
    // polygon is the one the agent stands on. Tests that move the agent rely on this match.
    corridor.reset(w.cell(cells[0].first, cells[0].second), start.data());
    const std::vector<uint64_t> refs = w.cells(cells);
    // The last argument marks the path as partial. It is false here, so tests that look at the
    // flags start without the partial bit.
    corridor.setCorridor(target, w.query, refs.data(), int(refs.size()), false);
}

TEST_F(PathCorridorTest, ResetInvalidateAndStaleness)
{
    World w(Floor(4, 1));
    dtPathCorridor c;
    ASSERT_TRUE(c.init(w.mesh.mesh, 8));
    EXPECT_EQ(c.getFlags(), dtPathCorridor::kPathValid);
    EXPECT_FALSE(c.isPathStale());
    const auto p = w.centre(1, 0);
    // Cell (1, 0) has its centre at x = 3. The next reset passes the centre of cell (3, 0), x = 7,
    // so a position that still reads 3 proves that the argument was ignored.
    c.reset(w.cell(1, 0), p.data());
    EXPECT_EQ(PathOf(c), std::vector<uint64_t>{w.cell(1, 0)});
    EXPECT_EQ(c.getTarget()[0], p[0]);
    c.reset(0, w.centre(3, 0).data());
    EXPECT_EQ(c.getPathCount(), 1);
    EXPECT_EQ(c.getFlags(), 0);
    EXPECT_EQ(c.getPos()[0], p[0]) << "reset to 0 leaves the position";
    // A real polygon again, so that the staleness checks do not run on the corridor that the reset
    // to 0 left behind.
    c.reset(w.cell(1, 0), p.data());
    c.SetPathStale(true);
    EXPECT_TRUE(c.isPathStale());
    c.SetPathStale(false);
    EXPECT_FALSE(c.isPathStale());
    // Staleness has two independent sources: the explicit mark, and a mesh stamp that differs from
    // the one the corridor knows. Here the mark has just been cleared, so only the stamp can make
    // the path stale.
    w.mesh.mesh->setChangeStamp(w.mesh.mesh->getChangeStamp() + 1);
    EXPECT_TRUE(c.isPathStale()) << "the mesh changed";
    // The mesh stamp is still ahead at this point, yet the invalidated corridor no longer counts
    // as stale. It keeps one entry, 0, so the count does not drop to zero.
    c.invalidate();
    EXPECT_EQ(PathOf(c), std::vector<uint64_t>{0});
    EXPECT_FALSE(c.isPathStale());
}

TEST_F(PathCorridorTest, MovePositionTrimsOrExtendsTheFront)
{
    World w(Floor(8, 1));
    const auto end = w.centre(7, 0);
    {
        // Same x and z at another height: nothing at all.
        dtPathCorridor c;
        // Only y differs in the requested position, by 0.5. Both the height and the three polygons
        // must stay as they were.
        Follow(c, w, {{0, 0}, {1, 0}, {2, 0}}, end.data());
        float p[3] = {c.getPos()[0], c.getPos()[1] + 0.5f, c.getPos()[2]};
        const float y = c.getPos()[1];
        dtQueryFilter filter;
        c.movePosition(p, w.query, &filter);
        EXPECT_EQ(c.getPos()[1], y);
        EXPECT_EQ(c.getPathCount(), 3);
    }
    {
        // Forward over two borders: the polygons left behind are dropped.
        dtPathCorridor c;
        // The move goes from x = 1 to x = 5 and crosses the borders at x = 2 and x = 4. Cells 0
        // and 1 leave the front and cell 2, where the agent now stands, becomes the first entry.
        Follow(c, w, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, end.data());
        dtQueryFilter filter;
        c.movePosition(w.centre(2, 0).data(), w.query, &filter);
        EXPECT_EQ(PathOf(c), w.cells({{2, 0}, {3, 0}, {4, 0}}));
        EXPECT_NEAR(c.getPos()[0], w.centre(2, 0)[0], 1e-4f);
    }
    {
        // Backward over two borders: the two new polygons come first, nearest the agent first.
        dtPathCorridor c;
        // The agent starts at x = 7 and goes back to x = 3, so it passes cells 3, 2, 1 in that
        // order. The front must hold them reversed, with cell 3 appearing once.
        Follow(c, w, {{3, 0}, {4, 0}, {5, 0}}, end.data());
        dtQueryFilter filter;
        c.movePosition(w.centre(1, 0).data(), w.query, &filter);
        EXPECT_EQ(PathOf(c), w.cells({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    }
    {
        // A failed move clears the valid bit and changes nothing else.
        dtPathCorridor c;
        Follow(c, w, {{0, 0}, {1, 0}}, end.data());
        dtQueryFilter filter;
        // Cells carry flag 1, so a mask of 2 accepts none of them and the move has no polygon it
        // may use.
        filter.setIncludeMask(2);
        const float x = c.getPos()[0];
        c.movePosition(w.centre(1, 0).data(), w.query, &filter);
        EXPECT_FALSE(c.isPathValid());
        EXPECT_EQ(c.getPos()[0], x);
        EXPECT_EQ(c.getPathCount(), 2);
    }
}

// Row 0 and a detour through row 1: a ray along row 0 that gets (nearly) through shortens it.
TEST_F(PathCorridorTest, VisibilityShortcutNeedsARayAbove99Percent)
{
    World w(Floor(8, 2));
    // Ten polygons: the start cell, the eight cells of row 1 and the last cell of row 0. The
    // straight row has eight and shares only the first and last with the detour.
    std::vector<std::pair<int, int>> detour = {{0, 0}};
    for (int x = 0; x < 8; ++x)
        detour.push_back({x, 1});
    detour.push_back({7, 0});
    struct Case
    {
        // The wanted ray parameter at the mesh edge. The two values lie just below and just above
        // the 0.99 limit.
        float t;
        bool merged;
    } cases[] = {{0.98f, false}, {0.995f, true}};
    for (const Case& k : cases)
    {
        dtPathCorridor c;
        const auto end = w.centre(7, 0);
        Follow(c, w, detour, end.data());
        // The agent stands at x = 1, 15 units from the edge. For t = 0.98 the ray aims at 1 + 15 /
        // 0.98, about 16.31, and for 0.995 at about 16.08, so both overshoot the mesh and differ
        // only in how far through they get.
        const float* p = c.getPos();
        // The mesh ends at x = 16: the ray hits it at parameter t.
        const float next[3] = {p[0] + (16.0f - p[0]) / k.t, p[1], p[2]};
        dtQueryFilter filter;
        c.optimizePathVisibilitySimple(next, w.query, &filter);
        if (k.merged)
        {
            std::vector<std::pair<int, int>> row;
            for (int x = 0; x < 8; ++x)
                row.push_back({x, 0});
            EXPECT_EQ(PathOf(c), w.cells(row)) << k.t;
        }
        else
            EXPECT_EQ(PathOf(c), w.cells(detour)) << k.t;
    }
}

TEST_F(PathCorridorTest, TopologyShortcutWithinEightIterations)
{
    dtQueryFilter filter;
    {
        World w(Floor(8, 2));
        dtPathCorridor c;
        // The shortest path that has a border in it. There is nothing between its ends to shorten,
        // so the call reports false.
        Follow(c, w, {{0, 0}, {1, 0}}, w.centre(1, 0).data());
        EXPECT_FALSE(c.optimizePathTopology(w.query, &filter)) << "two polygons";
    }
    {
        World w(Floor(8, 2));
        dtPathCorridor c;
        // The path leaves row 0 after the first cell and returns at (2, 0). Going through (1, 0)
        // replaces the three cells of row 1, so six polygons become four.
        Follow(c, w, {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}, {3, 0}}, w.centre(3, 0).data());
        EXPECT_TRUE(c.optimizePathTopology(w.query, &filter));
        EXPECT_EQ(PathOf(c), w.cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    }
    {
        // The direct search needs more than 8 iterations: nothing changes.
        World w(Floor(16, 2));
        // Along row 0 the goal is 15 borders away, out of reach for 8 iterations. The call must
        // then return false and leave all 18 polygons of the detour in place.
        std::vector<std::pair<int, int>> detour = {{0, 0}};
        for (int x = 0; x < 16; ++x)
            detour.push_back({x, 1});
        detour.push_back({15, 0});
        dtPathCorridor c;
        Follow(c, w, detour, w.centre(15, 0).data());
        EXPECT_FALSE(c.optimizePathTopology(w.query, &filter));
        EXPECT_EQ(PathOf(c), w.cells(detour));
    }
}

TEST_F(PathCorridorTest, SetCorridorGrowsInWholeStepsAndSetsFlags)
{
    World w(Floor(8, 1));
    dtPathCorridor c;
    ASSERT_TRUE(c.init(w.mesh.mesh, 32));
    // One more than the initial capacity of 32, which forces a single growth step to 64. The refs
    // wrap from cell 7 back to cell 0, so the list is no walkable path; only its length and its
    // last entry matter here.
    std::vector<uint64_t> path(33);
    for (size_t i = 0; i < path.size(); ++i)
        path[i] = w.cell(int(i % 8), 0);
    // The height of 3 is above the flat floor, so reading back 0 shows that y was replaced.
    float target[3] = {15.0f, 3.0f, 8.0f};
    c.setCorridor(target, w.query, path.data(), 33, true);
    EXPECT_EQ(c.getCapacity(), 64);
    EXPECT_EQ(c.getPathCount(), 33);
    EXPECT_EQ(c.getFlags(), dtPathCorridor::kPathValid | dtPathCorridor::kPathPartial);
    EXPECT_EQ(c.getTarget()[1], 0.0f) << "the target's height comes from its polygon";
    // An empty path clears both flags, the valid one included, but the buffer keeps its grown
    // size.
    c.setCorridor(target, w.query, path.data(), 0, false);
    EXPECT_EQ(c.getFlags(), 0);
    EXPECT_EQ(c.getCapacity(), 64);
}

TEST_F(PathCorridorTest, UpdateTargetPositionOnlyOnTheLastPolygonOfAFreshPath)
{
    // Each refused case breaks exactly one condition and keeps the others as in the accepted case.
    struct Case
    {
        const char* name;
        int lastCell;
        bool markStale;
        bool meshChanged;
        bool moved;
    } cases[] = {
        {"same polygon", 2, false, false, true},
        {"other polygon", 1, false, false, false},
        {"marked stale", 2, true, false, false},
        {"mesh changed", 2, false, true, false},
    };
    for (const Case& k : cases)
    {
        World w(Floor(8, 1));
        dtPathCorridor c;
        Follow(c, w, {{0, 0}, {1, 0}, {2, 0}}, w.centre(2, 0).data());
        // Both kinds of staleness are brought about after the path is set, because setting it is
        // what makes it fresh.
        if (k.markStale)
            c.SetPathStale(true);
        if (k.meshChanged)
            w.mesh.mesh->setChangeStamp(w.mesh.mesh->getChangeStamp() + 1);
        // The point lies in cell 2, which spans x = 4 to 6, in all four cases. The second case is
        // therefore refused for the ref it passes and not for the position.
        float pos[3] = {5.5f, 0.0f, 1.0f};
        EXPECT_EQ(c.updateTargetPosition(w.cell(k.lastCell, 0), pos), k.moved) << k.name;
        // The target was x = 5 before the call, so this also shows that a refused update leaves
        // the old target alone.
        EXPECT_EQ(c.getTarget()[0] == 5.5f, k.moved) << k.name;
    }
}

TEST_F(PathCorridorTest, CornersStopAtALinkAndSkipTheStandingPoint)
{
    World w(Floor(8, 1));
    const auto a = w.centre(1, 0), b = w.centre(6, 0);
    // The link joins the centres of cells 1 and 6. In the path its ref stands between those cells
    // and takes the place of cells 2 to 5.
    const uint64_t link = w.mesh.mesh->addOffMeshConnection(CrowdTestWorld::Connection(a.data(), b.data()));
    ASSERT_NE(link, 0u);
    dtPathCorridor c;
    ASSERT_TRUE(c.init(w.mesh.mesh, 32));
    const auto start = w.centre(0, 0), end = w.centre(7, 0);
    c.reset(w.cell(0, 0), start.data());
    const uint64_t path[] = {w.cell(0, 0), w.cell(1, 0), link, w.cell(6, 0), w.cell(7, 0)};
    c.setCorridor(end.data(), w.query, path, 5, false);
    float verts[4 * 3];
    uint8_t flags[4];
    uint64_t polys[4];
    int count = -1;
    // The agent stands on the start point, so that corner is left out. The one corner returned is
    // the link's entry, and its ref is the link itself, which is what the call that enters the
    // link needs.
    EXPECT_TRUE(NavStatusSucceeded(c.findCorners(verts, flags, polys, &count, 4, w.query)));
    ASSERT_EQ(count, 1) << "the start point is dropped, nothing beyond the link is returned";
    EXPECT_EQ(flags[0] & kStraightPathOffMeshConnection, kStraightPathOffMeshConnection);
    EXPECT_NEAR(verts[0], a[0], 1e-4f);
    EXPECT_EQ(polys[0], link);
    // Entering the link drops everything up to it and puts the agent at its far end.
    float from[3], to[3];
    // The refused call must not eat into the path, since the next call still has to find the link
    // in it.
    EXPECT_FALSE(c.moveOverOffmeshConnection(w.cell(5, 0), from, to, w.query)) << "not on the path";
    ASSERT_TRUE(c.moveOverOffmeshConnection(link, from, to, w.query));
    EXPECT_EQ(PathOf(c), (std::vector<uint64_t>{w.cell(6, 0), w.cell(7, 0)}));
    EXPECT_NEAR(from[0], a[0], 1e-4f);
    EXPECT_NEAR(to[0], b[0], 1e-4f);
    EXPECT_EQ(c.getPos()[0], to[0]);
    // A link that is only the last polygon of the path is not entered.
    const uint64_t tail[] = {w.cell(0, 0), w.cell(1, 0), link};
    // Dropping everything up to and including the link would leave this path empty, so the call
    // refuses and all three polygons stay.
    c.setCorridor(end.data(), w.query, tail, 3, false);
    EXPECT_FALSE(c.moveOverOffmeshConnection(link, from, to, w.query));
    EXPECT_EQ(c.getPathCount(), 3);
}

// ---- the merges against a reference written from their description ----

std::vector<uint64_t> ReferenceMerge(const std::vector<uint64_t>& path, int maxPath,
                                     const std::vector<uint64_t>& visited, bool moved)
{
    // The scan runs from the end of the path and takes the first visited entry that matches. When
    // several polygons are shared, the one farthest along the path wins, which cuts off the most.
    int fi = -1, fj = -1;
    for (int i = int(path.size()) - 1; i >= 0 && fi < 0; --i)
        for (int j = 0; j < int(visited.size()); ++j)
            if (path[size_t(i)] == visited[size_t(j)])
            {
                fi = i;
                fj = j;
                break;
            }
    // A shortcut whose shared polygon is the first visited one has nothing to put in front of it,
    // so the path stays. A move has no such exception: path {5, 8} with visited {5, 4, 3} gives
    // {3, 4, 5, 8}.
    if (fi < 0 || (!moved && fj <= 0))
        return path;
    std::vector<uint64_t> out;
    int from, size;
    if (moved)
    {
        // The loop includes the shared polygon, so the path continues one entry after it.
        // Otherwise that polygon would appear twice.
        for (int j = int(visited.size()) - 1; j >= fj; --j)
            out.push_back(visited[size_t(j)]);
        from = std::min(fi + 1, int(path.size()));
    }
    else
    {
        // Here the shared polygon is left out of the copied part and comes from the path. Path {1,
        // 9, 8, 3, 4} with visited {1, 2, 3} meets at 3 and gives {1, 2} followed by {3, 4}.
        out.assign(visited.begin(), visited.begin() + fj);
        from = fi;
    }
    size = std::max(0, int(path.size()) - from);
    // When the result is too long, the far end of the path is cut and the new front is kept whole.
    size = std::min(size, maxPath - int(out.size()));
    out.insert(out.end(), path.begin() + from, path.begin() + from + size);
    return out;
}

TEST_F(PathCorridorTest, MergesMatchTheirReferenceOnRandomPaths)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(122);
    for (int round = 0; round < 4000; ++round)
    {
        const bool moved = (round & 1) != 0;
        const int visitedCount = 1 + int(rng() % 16);
        // The buffer is at least as long as the visited list, so the new front fits even when all
        // of it is used. This also keeps the remaining room in the reference from going negative.
        const int maxPath = visitedCount + int(rng() % 24);
        const int pathCount = 1 + int(rng() % unsigned(maxPath));
        std::vector<uint64_t> path(static_cast<size_t>(pathCount));
        std::vector<uint64_t> visited(static_cast<size_t>(visitedCount));
        // Few distinct polygons, so that paths and visits share some.
        for (uint64_t& p : path)
            p = 1 + rng() % 20;
        for (uint64_t& v : visited)
            v = 1 + rng() % 20;
        const std::vector<uint64_t> expected = ReferenceMerge(path, maxPath, visited, moved);
        // The merge works in place, so the buffer gets exactly maxPath entries and the path fills
        // only its beginning.
        std::vector<uint64_t> buffer(size_t(maxPath), 0);
        std::copy(path.begin(), path.end(), buffer.begin());
        const int n = moved ? dtMergeCorridorStartMoved(buffer.data(), pathCount, maxPath, visited.data(), visitedCount)
                            : dtMergeCorridorStartShortcut(buffer.data(), pathCount, maxPath, visited.data(),
                                                           visitedCount);
        // This must stop the test before the next line, where a larger count would build a range
        // beyond the buffer.
        ASSERT_LE(n, maxPath);
        ASSERT_EQ(std::vector<uint64_t>(buffer.begin(), buffer.begin() + n), expected) << round;
    }
}

// ---- wall boundary ----

TEST_F(PathCorridorTest, BoundaryKeepsTheEightNearestInOrder)
{
    dtLocalBoundary b;
    EXPECT_EQ(b.getCenter()[0], FLT_MAX);
    const float seg[6] = {0, 0, 0, 1, 0, 0};
    // Falling distances make each new segment go to the front, so the kept ones have to shift on
    // every insertion.
    for (int i = 8; i >= 1; --i)
        b.addSegment(float(i), seg);
    ASSERT_EQ(b.getSegmentCount(), 8);
    b.addSegment(0.5f, seg); // pushes out the farthest (8)
    ASSERT_EQ(b.getSegmentCount(), 8);
    EXPECT_EQ(b.getSegmentDistance(0), 0.5f);
    EXPECT_EQ(b.getSegmentDistance(7), 7.0f);
    b.addSegment(9.0f, seg); // farther than all kept: dropped
    EXPECT_EQ(b.getSegmentDistance(7), 7.0f);
    const float marked[6] = {5, 0, 5, 6, 0, 5};
    // The list holds 0.5, 1, 2, 3, 4, 5, 6, 7. The new 3 takes index 3, the old 3 moves to index 4
    // and 7 falls off the end. The marked segment's x of 5 tells the two equal distances apart.
    b.addSegment(3.0f, marked); // before the kept 3
    EXPECT_EQ(b.getSegment(3)[0], 5.0f);
    EXPECT_EQ(b.getSegment(4)[0], 0.0f);
    EXPECT_EQ(b.getSegmentDistance(4), 3.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(b.getSegmentDistance(i - 1), b.getSegmentDistance(i));
    b.reset();
    EXPECT_EQ(b.getSegmentCount(), 0);
}

TEST_F(PathCorridorTest, BoundaryCollectsTheWallsInRange)
{
    World w(Floor(8, 8));
    dtLocalBoundary b;
    dtQueryFilter filter;
    const auto p = w.centre(0, 0); // (1, 1): the mesh's corner walls
    // Distances are kept squared. The two walls of the corner cell are 1 away, giving 1. The next
    // wall along each side starts at (2, 0) or (0, 2), where 1 + 1 = 2 is still below 1.5 * 1.5 =
    // 2.25. The walls after those start at 9 + 1 = 10 and are out.
    b.update(w.cell(0, 0), p.data(), 1.5f, w.query, &filter);
    ASSERT_EQ(b.getSegmentCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const float* s = b.getSegment(i);
        const bool onX0 = s[0] == 0.0f && s[3] == 0.0f;
        const bool onZ0 = s[2] == 0.0f && s[5] == 0.0f;
        EXPECT_TRUE(onX0 || onZ0) << i;
        EXPECT_NEAR(b.getSegmentDistance(i), i < 2 ? 1.0f : 2.0f, 1e-4f) << i;
    }
    // Without a polygon the update empties the list and puts the centre back to FLT_MAX, the value
    // of a new boundary, although a usable position was passed.
    b.update(0, p.data(), 1.5f, w.query, &filter);
    EXPECT_EQ(b.getSegmentCount(), 0);
    EXPECT_EQ(b.getCenter()[0], FLT_MAX);
}
} // namespace PathCorridorTests

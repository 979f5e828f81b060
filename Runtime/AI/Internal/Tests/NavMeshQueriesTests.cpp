/*
 * Checks the manager's point, ray, edge, path and triangulation queries against small meshes built
 * from tile descriptions. Nearly all the tests take the same route: describe a grid of cells, turn
 * it into NavMeshData, pass that to LoadData, which must return a non-zero layer, then query
 * through Manager(). Expected positions follow from cell numbers times the 2 unit cell size, so
 * changing a description means working them out again. Corners need two calls in order,
 * CalculatePolygonPath to fill a NavMeshPath and then CalculatePathCorners to read it. Tests that
 * load inside a loop unload the layer before the next pass.
 */
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "tools/navmesh-tiles/AssetBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace NavMeshQueriesTests
{
namespace
{
using NavMeshManagerTesting::NavMeshManagerTest;

// 8 x 8 cells of 2 units; column 4 a wall of holes, except where a door is asked for.
navmeshtiles::TileDescription Rooms(bool door)
{
    navmeshtiles::TileDescription d;
    d.gridX = 8;
    d.gridZ = 8;
    for (int z = 0; z < 8; ++z)
    {
        // Column 4 covers x 8..10 and row 3 covers z 6..8, so the door is the only link between
        // the rooms at x 0..8 and x 10..16.
        if (!(door && z == 3))
            d.holes.emplace_back(4, z);
    }
    return d;
}

// The form a failed query leaves in its result: infinite position and distance, everything else
// zero. A caller that ignores the return value therefore can't mistake it for a hit at the origin.
void ExpectNoHit(const NavMeshHit& hit, const char* what)
{
    EXPECT_TRUE(std::isinf(hit.position.x) && std::isinf(hit.position.y) && std::isinf(hit.position.z)) << what;
    EXPECT_EQ(hit.normal, Vector3f(0, 0, 0)) << what;
    EXPECT_TRUE(std::isinf(hit.distance)) << what;
    EXPECT_EQ(hit.mask, 0) << what;
    EXPECT_EQ(hit.hit, 0) << what;
}
} // namespace

TEST_F(NavMeshManagerTest, WithoutAMeshEveryQueryAnswersNothing)
{
    dtQueryFilter filter;
    NavMeshHit hit;
    EXPECT_FALSE(Manager().SamplePosition(&hit, Vector3f(1, 0, 1), filter, 5.0f));
    ExpectNoHit(hit, "sample");
    EXPECT_FALSE(Manager().Raycast(&hit, Vector3f(1, 0, 1), Vector3f(3, 0, 3), filter));
    ExpectNoHit(hit, "ray");
    EXPECT_FALSE(Manager().DistanceToEdge(&hit, Vector3f(1, 0, 1), filter));
    ExpectNoHit(hit, "edge");
    NavMeshPath path;
    EXPECT_EQ(Manager().CalculatePolygonPath(&path, Vector3f(1, 0, 1), Vector3f(3, 0, 3), filter), 0);
    EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathInvalid);
    NavMeshManager::Triangulation t;
    // The stale index shows that Triangulate empties its output even when there is no mesh,
    // instead of appending to what the caller passed in.
    t.indices.push_back(1);
    Manager().Triangulate(t);
    EXPECT_TRUE(t.indices.empty());
}

// The limit applies to the full 3D distance, so height counts as much as sideways offset.
TEST_F(NavMeshManagerTest, SamplePositionFindsTheNearestPointWithinTheDistance)
{
    ASSERT_NE(Manager().LoadData(&MakeData("floor", {Rooms(true)})), 0);
    dtQueryFilter filter;
    struct Case
    {
        Vector3f point;
        float maxDistance;
        bool found;
        Vector3f position;
        float distance;
    };
    // From x 8.8 the wall's sides are 0.8 away at x 8 and 1.2 away at x 10, so a limit of 0.5
    // finds nothing and 1.0 finds x 8. The last point is 0.4 outside the floor and 0.3 above it:
    // sqrt(0.16 + 0.09) = 0.5, within 0.6.
    const Case cases[] = {
        {Vector3f(3, 0.6f, 3), 0.5f, false, {}, 0},
        {Vector3f(3, 0.3f, 3), 0.5f, true, Vector3f(3, 0, 3), 0.3f},
        {Vector3f(8.8f, 0.0f, 1), 0.5f, false, {}, 0}, // in the wall
        {Vector3f(8.8f, 0.0f, 1), 1.0f, true, Vector3f(8, 0, 1), 0.8f},
        {Vector3f(-0.4f, 0.3f, 5), 0.6f, true, Vector3f(0, 0, 5), 0.5f},
    };
    for (const Case& c : cases)
    {
        NavMeshHit hit;
        EXPECT_EQ(Manager().SamplePosition(&hit, c.point, filter, c.maxDistance), c.found) << c.point.x;
        if (!c.found)
        {
            ExpectNoHit(hit, "far");
            continue;
        }
        EXPECT_NEAR(hit.position.x, c.position.x, 1e-4f);
        EXPECT_NEAR(hit.position.y, c.position.y, 1e-4f);
        EXPECT_NEAR(hit.position.z, c.position.z, 1e-4f);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // A sample has no wall to report, so the normal stays zero while hit is 1. For a raycast,
        // hit 1 means the ray was blocked.
        EXPECT_EQ(hit.normal, Vector3f(0, 0, 0));
        EXPECT_EQ(hit.mask, 1);
        EXPECT_EQ(hit.hit, 1);
    }
}

TEST_F(NavMeshManagerTest, SampledPointsLieOnTheHeightMesh)
{
    navmeshtiles::AssetDescription d;
    d.tile.gridX = d.tile.gridZ = 4;
    d.heightMeshes = 1;
    d.heightMeshBump = 0.2f;
    NavMeshData& data = MakeData("bumps", {});
    // The data starts without tiles and is filled from the description, which must happen before
    // LoadData takes it.
    ASSERT_TRUE(navmeshtiles::FillNavMeshData(d, data));
    ASSERT_NE(Manager().LoadData(&data), 0);
    dtQueryFilter filter;
    NavMeshHit hit;
    // Over a vertex of the detailed ground, where its height is known exactly.
    const Vector3f& v = data.GetHeightMeshes()[0].m_Vertices[10];
    ASSERT_TRUE(Manager().SamplePosition(&hit, Vector3f(v.x, 0.1f, v.z), filter, 1.0f));
    EXPECT_GT(std::fabs(v.y), 0.01f) << "the fixture's ground must differ from the polygons";
    // The returned height comes from the detailed ground, while the distance below is still the
    // 0.1 down to the flat polygon. The distance is thus not the gap between the query point and
    // the returned position.
    EXPECT_NEAR(hit.position.y, v.y, 0.06f);
    EXPECT_NEAR(hit.distance, 0.1f, 1e-5f) << "measured before the height correction";
}

TEST_F(NavMeshManagerTest, RaycastStopsAtTheWallAndMeasuresFromTheCallersSource)
{
    ASSERT_NE(Manager().LoadData(&MakeData("rooms", {Rooms(true)})), 0);
    dtQueryFilter filter;
    NavMeshHit hit;
    // Unobstructed: the target, and the distance from the source above the mesh.
    EXPECT_FALSE(Manager().Raycast(&hit, Vector3f(1, 0.3f, 1), Vector3f(5, 0, 4), filter));
    EXPECT_EQ(hit.hit, 0);
    EXPECT_NEAR(hit.position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(hit.position.z, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.position.y, 0.0f, 1e-4f);
    // The offsets are 4 in x, 3 in z and 0.3 in y. The source's height is kept in the distance
    // although the ray itself runs along the mesh.
    EXPECT_NEAR(hit.distance, std::sqrt(16.0f + 9.0f + 0.09f), 1e-4f);
    EXPECT_EQ(hit.mask, 1) << "the polygon the ray ends in";
    // Into the wall at x = 8.
    EXPECT_TRUE(Manager().Raycast(&hit, Vector3f(2, 0, 1), Vector3f(12, 0, 1), filter));
    EXPECT_EQ(hit.hit, 1);
    // At z 1 the ray is well clear of the door at z 6..8. It travels from x 2 to the wall at x 8,
    // so 6 units, and the normal points back towards the source.
    EXPECT_NEAR(hit.position.x, 8.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    EXPECT_EQ(hit.normal.y, 0.0f);
    EXPECT_NEAR(hit.normal.z, 0.0f, 1e-5f);
    EXPECT_EQ(hit.mask, 0) << "a wall has no polygon beyond it";
}

TEST_F(NavMeshManagerTest, DistanceToEdgeFindsTheNearestWall)
{
    ASSERT_NE(Manager().LoadData(&MakeData("rooms", {Rooms(true)})), 0);
    dtQueryFilter filter;
    NavMeshHit hit;
    // The wall at x 8 is 1.5 away; the floor's outer edges are at least 6 away, so the answer is
    // unambiguous.
    ASSERT_TRUE(Manager().DistanceToEdge(&hit, Vector3f(6.5f, 0, 10), filter));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.position.x, 8.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    // Here the mask is 1, unlike a raycast stopped by the same wall, which reports 0.
    EXPECT_EQ(hit.mask, 1);
    EXPECT_EQ(hit.hit, 1);
}

TEST_F(NavMeshManagerTest, PathsGoThroughTheDoorAndStopShortOfAnIsland)
{
    dtQueryFilter filter;
    for (bool door : {true, false})
    {
        ASSERT_NE(Manager().LoadData(&MakeData(door ? "door" : "no door", {Rooms(door)})), 0);
        NavMeshPath path;
        const Vector3f target(13, 0, 13);
        const int count = Manager().CalculatePolygonPath(&path, Vector3f(1, 0, 1), target, filter);
        // A partial path also has polygons, so a positive count alone doesn't mean the target was
        // reached; the status tells the two apart.
        ASSERT_GT(count, 0);
        EXPECT_EQ(path.GetPolygonCount(), count);
        EXPECT_EQ(path.GetPolygonCapacity() % 32, 0);
        // The path carries the mesh's change stamp from the time it was calculated, which ties it
        // to that state of the mesh.
        EXPECT_EQ(path.GetTimeStamp(), Manager().GetInternalNavMesh()->getChangeStamp());
        EXPECT_EQ(path.GetSourcePosition(), Vector3f(1, 0, 1));
        Vector3f corners[16];
        const int n = Manager().CalculatePathCorners(corners, 16, path);
        ASSERT_GE(n, 2);
        EXPECT_EQ(corners[0], Vector3f(1, 0, 1));
        if (door)
        {
            EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathComplete);
            EXPECT_EQ(path.GetTargetPosition(), target);
            EXPECT_EQ(corners[n - 1], target);
            // Towards the upper right the path must turn at the door's far upper corner (cell
            // 4, 3: x 8..10, z 6..8); the corridor may bend inside the first room before it.
            EXPECT_EQ(corners[n - 2], Vector3f(10, 0, 8));
        }
        else
        {
            // The end moves onto the reachable polygon nearest the target, beside the wall.
            EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathPartial);
            // Without the door the target (13, 0, 13) lies across the wall. The nearest reachable
            // polygon is the cell at x 6..8, z 12..14, whose closest point is (8, 0, 13), and the
            // path's stored target becomes that point.
            EXPECT_NEAR(path.GetTargetPosition().x, 8.0f, 1e-4f);
            EXPECT_NEAR(path.GetTargetPosition().z, 13.0f, 1e-4f);
            EXPECT_EQ(corners[n - 1], path.GetTargetPosition());
        }
        // No corners come back for a buffer of one, a null buffer, or a path whose corners were
        // cleared. The first two leave the path usable, so the clearing has to come last.
        EXPECT_EQ(Manager().CalculatePathCorners(corners, 1, path), 0);
        EXPECT_EQ(Manager().CalculatePathCorners(nullptr, 16, path), 0);
        path.ClearCorners();
        EXPECT_EQ(Manager().CalculatePathCorners(corners, 16, path), 0);
        // Each pass loads one layer and removes it here. Left in place, the mesh with the door
        // would still be there when the pass without one expects a partial path.
        Manager().UnloadData(Manager().GetLayers().begin()->first);
    }
}

// The layout the content builder describes for the sample: a list of tiles in place of a grid
// (two rooms split by a wall of holes along z 8..10 with a door at x 6..8, and a ramp tile
// beyond), and a height mesh over the listed tile only.
TEST_F(NavMeshManagerTest, AListOfTilesWithAHeightMeshOverOneOfThemLoadsAsDescribed)
{
    navmeshtiles::AssetDescription d;
    navmeshtiles::TileDescription rooms;
    rooms.gridX = rooms.gridZ = 8;
    rooms.detailPoints = 1;
    rooms.bvTree = true;
    // Column 3 is left out of the holes, which makes the door at x 6..8.
    for (int x : {0, 1, 2, 4, 5, 6, 7})
        rooms.holes.emplace_back(x, 4);
    navmeshtiles::TileDescription ramp = rooms;
    // The ramp starts as a copy of the rooms, so their wall has to be removed from it.
    ramp.holes.clear();
    ramp.tileY = 1;
    ramp.slope = 0.05f;
    d.tileList = {rooms, ramp};
    // The number is an index into tileList, so 1 picks the ramp.
    d.heightMeshTiles = {1};
    NavMeshData& data = MakeData("rooms and ramp", {});
    ASSERT_TRUE(navmeshtiles::FillNavMeshData(d, data));
    ASSERT_EQ(data.GetNavMeshTiles().size(), 2u);
    ASSERT_EQ(data.GetHeightMeshes().size(), 1u);
    const AABB& bounds = data.GetHeightMeshes()[0].m_Bounds;
    EXPECT_NEAR(bounds.GetMin().z, 16.0f, 1e-4f) << "the height mesh lies over the listed tile";
    EXPECT_NEAR(bounds.GetMax().z, 32.0f, 1e-4f);
    const int layer = Manager().LoadData(&data);
    ASSERT_NE(layer, 0);
    const dtNavMesh& mesh = *Manager().GetInternalNavMesh();
    // Both tiles sit under the layer LoadData returned and differ only in their tile y; a zero
    // reference would mean no tile there.
    EXPECT_NE(mesh.getTileRefAt(uint32_t(layer), 0, 0), 0u);
    EXPECT_NE(mesh.getTileRefAt(uint32_t(layer), 0, 1), 0u);

    dtQueryFilter filter;
    NavMeshPath path;
    ASSERT_GT(Manager().CalculatePolygonPath(&path, Vector3f(2, 0, 2), Vector3f(14, 0, 14), filter), 0);
    EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathComplete);
    Vector3f corners[8];
    // The straight line from (2, 2) to (8, 10) crosses z 8 at x 6.5, inside the door, so the near
    // side of the wall adds no corner and three are enough.
    ASSERT_EQ(Manager().CalculatePathCorners(corners, 8, path), 3);
    EXPECT_EQ(corners[0], Vector3f(2, 0, 2));
    EXPECT_EQ(corners[1], Vector3f(8, 0, 10)) << "the door's corner nearer the target";
    EXPECT_EQ(corners[2], Vector3f(14, 0, 14));
    // The ramp rises along x (0.05 a unit); its detailed ground ripples 0.1 about it.
    NavMeshHit hit;
    ASSERT_TRUE(Manager().SamplePosition(&hit, Vector3f(12, 1.0f, 24), filter, 2.0f));
    EXPECT_NEAR(hit.position.y, 0.6f, 0.11f);
}

TEST_F(NavMeshManagerTest, PathInputThatIsNotFiniteLeavesThePathAlone)
{
    ASSERT_NE(Manager().LoadData(&MakeData("rooms", {Rooms(true)})), 0);
    dtQueryFilter filter;
    NavMeshPath path;
    // A good path comes first, so that there is something the failed calls below could damage.
    ASSERT_GT(Manager().CalculatePolygonPath(&path, Vector3f(1, 0, 1), Vector3f(3, 0, 3), filter), 0);
    const int count = path.GetPolygonCount();
    const Vector3f bad[] = {Vector3f(NAN, 0, 0), Vector3f(0, INFINITY, 0), Vector3f(0, 0, -INFINITY)};
    for (const Vector3f& b : bad)
    {
        EXPECT_EQ(Manager().CalculatePolygonPath(&path, b, Vector3f(3, 0, 3), filter), 0);
        EXPECT_EQ(Manager().CalculatePolygonPath(&path, Vector3f(1, 0, 1), b, filter), 0);
        EXPECT_EQ(path.GetPolygonCount(), count);
        // The status still describes the earlier path, so only the zero return tells a caller that
        // the new request failed.
        EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathComplete);
    }
    // Off the mesh: untouched too.
    EXPECT_EQ(Manager().CalculatePolygonPath(&path, Vector3f(1, 0, 1), Vector3f(50, 0, 50), filter), 0);
    // A target off the mesh fails outright, whereas one on the mesh but out of reach gives a
    // partial path.
    EXPECT_EQ(path.GetPolygonCount(), count);
}

TEST_F(NavMeshManagerTest, TriangulationFansEachPolygonWithItsOwnVertices)
{
    struct Case
    {
        int grid;
        // A quad has 4 vertices and gives 2 triangles, so 6 indices and one area per triangle.
        // Four quads give 16, 24 and 8; sharing corners would give only 9 vertices.
        size_t vertices, indices, areas;
    };
    // One quad, and 2 x 2 quads whose shared corners each polygon emits again.
    const Case cases[] = {{1, 4, 6, 2}, {2, 16, 24, 8}};
    for (const Case& c : cases)
    {
        navmeshtiles::TileDescription d;
        d.gridX = d.gridZ = c.grid;
        d.area = 5;
        d.slope = 0.1f;
        ASSERT_NE(Manager().LoadData(&MakeData("quads", {d})), 0);
        NavMeshManager::Triangulation t;
        Manager().Triangulate(t);
        EXPECT_EQ(t.vertices.size(), c.vertices) << c.grid;
        EXPECT_EQ(t.indices.size(), c.indices) << c.grid;
        ASSERT_EQ(t.areas.size(), c.areas) << c.grid;
        EXPECT_EQ(t.areas[0], 5);
        // Fans from the first vertex; heights on the sloped ground.
        EXPECT_EQ(t.indices[0], 0);
        // Entries 0 and 3 start the first quad's two triangles, and both name its first vertex.
        EXPECT_EQ(t.indices[3], 0);
        for (const Vector3f& v : t.vertices)
            EXPECT_NEAR(v.y, navmeshtiles::GroundHeight(d, v.x), 1e-4f);
        // The counts cover the loaded mesh as a whole, so this pass's quads must be gone before
        // the next are counted.
        Manager().UnloadData(Manager().GetLayers().begin()->first);
    }
}
} // namespace NavMeshQueriesTests

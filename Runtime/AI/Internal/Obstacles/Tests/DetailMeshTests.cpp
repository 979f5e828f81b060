/*
 * Builds small navmesh tiles in memory, turns them into detail meshes and checks what can be asked
 * of those: box queries, height picks, carve hulls per island and edge flags. Most tests go the
 * same way, from a TileDescription through Tile to BuildDetailMesh, which gets the tile's view and
 * its centre. Everything after that works in local space, world position minus that centre, so
 * world-space input such as the crate has to be shifted before it is compared with the mesh.
 */
#include "Runtime/AI/Internal/Obstacles/DetailMesh.h"

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/Obstacles/CarveHull.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace DetailMeshTests
{
using navmeshtiles::TileDescription;

struct Tile
{
    // Keeps the bytes that view was made from alive for as long as the view itself.
    std::vector<uint8_t> blob;
    dtMeshTile view;
    Vector3f center;
    explicit Tile(const TileDescription& d) : blob(navmeshtiles::BuildTileBlob(d))
    {
        EXPECT_FALSE(NavStatusFailed(dtViewTileBlob(blob.data(), static_cast<int>(blob.size()), view)));
        const dtMeshHeader& h = *view.header;
        center = Vector3f(h.boundsMin[0] + h.boundsMax[0], h.boundsMin[1] + h.boundsMax[1],
                          h.boundsMin[2] + h.boundsMax[2]) *
                 0.5f;
    }
};

// Adds up over calls and never resets itself, so each query in the test gets a fresh instance.
// Batches and triangles are counted apart to tell one batch of eight from eight batches of one.
struct CountCallback final : QueryDetailBVTreeCallback
{
    void process(const DetailMesh&, const DetailMeshPoly&, const int* tris, int count) override
    {
        ++calls;
        for (int k = 0; k < count; ++k)
            found.push_back(tris[k]);
    }
    int calls = 0;
    std::vector<int> found;
};

TEST(DetailMesh, TreesOnlyAboveSixTrianglesAndQueriesThroughThem)
{
    TileDescription plain;
    plain.gridX = plain.gridZ = 2;
    Tile a(plain);
    DetailMesh flat;
    BuildDetailMesh(flat, a.view, a.center);
    ASSERT_EQ(flat.polys.size(), 4u);
    EXPECT_EQ(flat.polys[0].bvCount, 0);
    EXPECT_TRUE(flat.nodes.empty());
    // Polygon 1 starts at vertex 4 because polygon 0 has four vertices of its own; corners are not
    // shared between polygons.
    EXPECT_EQ(flat.polys[1].vertBase, 4);
    // No tree: every triangle, whatever the box.
    CountCallback all;
    QueryDetailBVTree(flat, flat.polys[1], Vector3f(100, 0, 100), Vector3f(101, 0, 101), all);
    // The numbers are mesh-wide triangle indices: polygon 0 holds 0 and 1, polygon 1 holds 2 and
    // 3.
    EXPECT_EQ(all.found, (std::vector<int>{2, 3}));

    TileDescription detailed = plain;
    detailed.detailPoints = 1; // 8 triangles per polygon
    Tile b(detailed);
    DetailMesh mesh;
    BuildDetailMesh(mesh, b.view, b.center);
    ASSERT_EQ(mesh.polys[0].triCount, 8);
    // A binary tree with one triangle per leaf has 2 * 8 - 1 = 15 nodes. The four polygons' trees
    // lie one after another, so polygon 1 starts at node 15 and the total is 60.
    EXPECT_EQ(mesh.polys[0].bvCount, 15);
    EXPECT_EQ(mesh.polys[1].bvBase, 15);
    EXPECT_EQ(mesh.nodes.size(), 60u);
    // Polygon 0 covers local x, z in [-8, 0].
    CountCallback whole, miss, corner;
    QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(-9, 0, -9), Vector3f(1, 0, 1), whole);
    EXPECT_EQ(whole.found.size(), 8u);
    EXPECT_EQ(whole.calls, 1);
    QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(3, 0, 3), Vector3f(4, 0, 4), miss);
    // Without a match the callback is not called at all, not even with a count of 0.
    EXPECT_EQ(miss.calls, 0);
    QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(-7.9f, 0, -7.9f), Vector3f(-7.8f, 0, -7.8f), corner);
    EXPECT_GE(corner.found.size(), 1u);
    EXPECT_LT(corner.found.size(), 8u);
}

TEST(DetailMesh, PickedHeightsFollowTheSurface)
{
    TileDescription d;
    d.gridX = d.gridZ = 2;
    // Height rises by 0.25 per unit of world x, so the 16-wide tile spans heights 0 to 4 with its
    // centre at 2. A probe at local x -4 is at world x 4, height 1, local height -1.
    d.slope = 0.25f;
    d.detailPoints = 1;
    Tile t(d);
    DetailMesh mesh;
    BuildDetailMesh(mesh, t.view, t.center);
    // Local y = world y - centre y (the centre is at world x 8: height 2).
    struct Case
    {
        Vector3f probe;
        float height;
    } cases[] = {
        {{-4, 9, -4}, 0.25f * 4 - 2},     // inside: the surface at world x 4
        {{-8.05f, 9, -4}, 0.25f * 0 - 2}, // just outside the -x edge: that edge's height
        {{-4, 9, 0.05f}, 0.25f * 4 - 2},  // just beyond +z
        {{30, 7, 30}, 7},                 // no triangle near: unchanged
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PickDetailPolyHeight(mesh, 0, c.probe), c.height, 1e-5f) << c.probe.x;
}

TEST(DetailMesh, DetailHullsOnePerIslandAndNoneForMisses)
{
    // Five cells in a row with a hole in the middle: two islands.
    TileDescription d;
    d.gridX = 5;
    d.gridZ = 1;
    d.holes = {{2, 0}};
    Tile t(d);
    DetailMesh mesh;
    BuildDetailMesh(mesh, t.view, t.center);
    NavMeshCarveData crate;
    crate.shape = 1;
    crate.center = Vector3f(8, 0.5f, 8);
    crate.extents = Vector3f(4, 1, 1);
    crate.xAxis = Vector3f(1, 0, 0);
    crate.yAxis = Vector3f(0, 1, 0);
    crate.zAxis = Vector3f(0, 0, 1);
    crate.bounds = MinMaxAABB(crate.center - crate.extents, crate.center + crate.extents);
    dynamic_array<Plane> hull(kMemTempAlloc);
    ASSERT_TRUE(CalculateBoxHull(hull, crate, t.center, 2.0f, 0.5f));
    // Reaches x 3 to 13 in world space. The cells are 3.2 wide, so this touches cell 0 (up to 3.2)
    // and cell 4 (from 12.8), which the hull itself misses.
    const MinMaxAABB search(crate.bounds.m_Min - t.center - Vector3f(1, 3, 1),
                            crate.bounds.m_Max - t.center + Vector3f(1, 0, 1));
    DynamicMesh::HullContainer hulls(kMemTempAlloc);
    BuildDetailHulls(hulls, hull, search, mesh, t.view);
    // The search box touches the end cells too, but the grown crate (x 3.5 .. 12.5) meets only
    // cells 1 and 3 (polygons 1 and 2): the end cells leave their groups.
    ASSERT_EQ(hulls.size(), 2u);
    for (const DynamicMesh::DetailHull& h : hulls)
    {
        ASSERT_EQ(h.polys.size(), 1u);
        EXPECT_GE(h.planes.size(), 3u);
    }
    // The hole takes no polygon number, so cell 3 is polygon 2.
    EXPECT_EQ(hulls[0].polys[0], 1);
    EXPECT_EQ(hulls[1].polys[0], 2);
    // Far above the surface: the groups exist but keep no polygon.
    crate.center.y = 50;
    crate.bounds = MinMaxAABB(crate.center - crate.extents, crate.center + crate.extents);
    ASSERT_TRUE(CalculateBoxHull(hull, crate, t.center, 2.0f, 0.5f));
    const MinMaxAABB wide(Vector3f(-20, -100, -20), Vector3f(20, 100, 20));
    hulls.clear();
    BuildDetailHulls(hulls, hull, wide, mesh, t.view);
    ASSERT_EQ(hulls.size(), 2u);
    for (const DynamicMesh::DetailHull& h : hulls)
        EXPECT_TRUE(h.polys.empty());
}

// Bit k stands for the edge from vertex k to the next one, so a corner sets two bits: vertex 3
// gives 4 + 8 = 0xc. Height is ignored, as the probe at y 5 shows. A point 0.005 from an edge
// counts as near it, one at 0.02 does not.
TEST(DetailMesh, EdgeFlagsMarkTheEdgesNearAPoint)
{
    const Vector3f square[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    EXPECT_EQ(GetEdgeFlags(Vector3f(0, 5, 0.5f), square, 4), 1);
    EXPECT_EQ(GetEdgeFlags(Vector3f(0, 0, 1), square, 4), 3);
    EXPECT_EQ(GetEdgeFlags(Vector3f(0.5f, 0, 0.995f), square, 4), 2);
    EXPECT_EQ(GetEdgeFlags(Vector3f(0.5f, 0, 0.98f), square, 4), 0);
    EXPECT_EQ(GetEdgeFlags(Vector3f(1, 0, 0), square, 4), 0xc);
}
} // namespace DetailMeshTests

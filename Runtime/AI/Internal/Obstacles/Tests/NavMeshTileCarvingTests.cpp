/*
 * Carves box obstacles out of generated 16-unit tiles and checks the return code and the blob that
 * comes back. A tile description is built into a source blob, Carve runs it against a list of
 * boxes, and View opens the result so that its polygons can be measured. The tests depend on three
 * codes: 1 when nothing was cut, 0 when something was (with an empty blob if nothing is left), and
 * 2 when the source is refused. The random test takes its expected area from Clipper, as the
 * source polygons minus the grown footprints, so the carver is measured against separate geometry
 * code.
 */
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshAllocFixture.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshTestWorld.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace NavMeshTileCarvingTests
{
using navmeshtiles::TileDescription;

// These go into each carve, and some expected numbers are worked out from them by hand: the 3 x 3
// hole of a unit crate is 2 * (1 + 0.5) on a side, and 256 is 16 * 16. Changing a constant means
// changing those literals too.
constexpr float kHeight = 2.0f;
constexpr float kRadius = 0.5f;
constexpr float kTileSize = 16.0f;

// An upright box turned by yaw about y; its bounds are the world box around its corners.
NavMeshCarveData Crate(float x, float y, float z, float ex, float ey, float ez, float yaw = 0.0f, int shape = 1)
{
    NavMeshCarveData d;
    d.shape = shape;
    d.center = Vector3f(x, y, z);
    d.extents = Vector3f(ex, ey, ez);
    const float c = std::cos(yaw), s = std::sin(yaw);
    d.xAxis = Vector3f(c, 0, -s);
    d.yAxis = Vector3f(0, 1, 0);
    d.zAxis = Vector3f(s, 0, c);
    // Half the width of the world box is the sum of both half sizes projected on the axis. With ex
    // = 1, ez = 3 and a quarter turn, wx becomes 3 and wz becomes 1. The absolute values keep the
    // box from turning inside out when a sine or cosine is negative.
    const float wx = std::fabs(c) * ex + std::fabs(s) * ez;
    const float wz = std::fabs(s) * ex + std::fabs(c) * ez;
    d.bounds = MinMaxAABB(Vector3f(x - wx, y - ey, z - wz), Vector3f(x + wx, y + ey, z + wz));
    return d;
}

struct Carved
{
    // Starts at a value that is none of the codes the tests expect, so a result that was never
    // assigned cannot pass for one.
    int result = -1;
    std::vector<uint8_t> blob;
};

Carved Carve(const std::vector<uint8_t>& source, const std::vector<NavMeshCarveData>& obstacles)
{
    // A copy of exactly the source's bytes, so a read past them is an overrun the sanitizer sees.
    std::vector<uint8_t> copy(source);
    copy.shrink_to_fit();
    uint8_t* out = nullptr;
    // Starts at -1 so that the check for 0 further down shows the call itself wrote the size when
    // it gave no blob.
    int size = -1;
    Carved carved;
    carved.result =
        CarveNavMeshTile(&out, &size, copy.data(), static_cast<int>(copy.size()),
                         static_cast<unsigned>(obstacles.size()), obstacles.data(), kHeight, kRadius, kTileSize);
    // The caller owns the returned buffer: its bytes are copied into the vector first and the
    // buffer is then released with dtFree, so the tests need no cleanup of their own.
    if (out != nullptr)
    {
        carved.blob.assign(out, out + size);
        dtFree(out);
    }
    else
        EXPECT_EQ(size, 0);
    return carved;
}

// Takes a non-const reference, so a temporary blob cannot be passed, and the callers keep the blob
// in a variable that lives as long as the tile. The checks here do not stop a test, which is why
// callers may assert the header before going on.
dtMeshTile View(std::vector<uint8_t>& blob)
{
    dtMeshTile tile;
    const NavStatus status = dtViewTileBlob(blob.data(), static_cast<int>(blob.size()), tile);
    EXPECT_FALSE(NavStatusFailed(status)) << std::hex << status << std::dec << " size " << blob.size();
    if (NavStatusFailed(status) && blob.size() >= 72)
    {
        // After a failed view the counts are read from the raw bytes, because the tile cannot be
        // relied on to hold them.
        dtMeshHeader h;
        std::memcpy(&h, blob.data(), sizeof(h));
        ADD_FAILURE() << h.polygonCount << " " << h.vertexCount << " " << h.detailRecordCount << " "
                      << h.detailVertexCount << " " << h.detailTriangleCount << " " << h.treeNodeCount;
    }
    return tile;
}

// Sums a fan of triangles around vertex 0 in the xz plane. The sign tells the winding: (0,0),
// (0,1), (1,0) as x,z pairs gives 0.5 * (1 * 1 - 0 * 0) = +0.5, the reverse order gives -0.5. The
// differences are taken in double because tiles far from the origin have large coordinates and
// small triangles.
double PolygonArea(const dtMeshTile& tile, int i)
{
    const dtPoly& p = tile.polygons[i];
    double area = 0.0;
    const float* a = &tile.vertices[3 * p.vertexIndices[0]];
    for (int k = 1; k + 1 < p.vertexCount; ++k)
    {
        const float* b = &tile.vertices[3 * p.vertexIndices[k]];
        const float* c = &tile.vertices[3 * p.vertexIndices[k + 1]];
        area += (double(b[2]) - a[2]) * (double(c[0]) - a[0]) - (double(b[0]) - a[0]) * (double(c[2]) - a[2]);
    }
    return 0.5 * area;
}

// Clipper works on integers, so a unit becomes 100,000 steps and 16.0 becomes 1,600,000. The
// stride counts floats, with x at offset 0 and z at offset 2; the height is dropped.
ClipperLib::Path ToPath(const float* xz, int count, int stride)
{
    ClipperLib::Path path;
    for (int k = 0; k < count; ++k)
        path.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(xz[k * stride] * 1e5)),
                                            static_cast<ClipperLib::cInt>(std::llround(xz[k * stride + 2] * 1e5))));
    return path;
}

// Both coordinates were scaled by 1e5, so areas come out 1e10 too large and are scaled back.
// Clipper gives holes the opposite orientation to outlines, so the signed sum subtracts them;
// taking the absolute value per path would add them instead.
double PathsArea(const ClipperLib::Paths& paths)
{
    double area = 0.0;
    for (const ClipperLib::Path& p : paths)
        area += ClipperLib::Area(p);
    return std::fabs(area) * 1e-10;
}

ClipperLib::Paths TilePaths(const dtMeshTile& tile)
{
    ClipperLib::Paths paths;
    for (int i = 0; i < tile.header->polygonCount; ++i)
    {
        const dtPoly& p = tile.polygons[i];
        // Room for six vertices of three floats. The random test asserts that a carved polygon has
        // at most six before it passes the tile here.
        float xz[18];
        for (int k = 0; k < p.vertexCount; ++k)
            std::memcpy(&xz[3 * k], &tile.vertices[3 * p.vertexIndices[k]], 12);
        paths.push_back(ToPath(xz, p.vertexCount, 3));
    }
    return paths;
}

// The obstacle's footprint grown by the radius: a rectangle's corners are mitred, so the grown
// outline is the rectangle with the radius added to both half sizes.
ClipperLib::Path GrownFootprint(const NavMeshCarveData& d)
{
    float xz[12];
    const float ex = d.extents.x + kRadius, ez = d.extents.z + kRadius;
    // The corners run in the same direction as the tile's polygons, so PolygonArea's formula would
    // give a positive area. A half size of 1 grows to 1.5. Height plays no part, so the outline is
    // a fair expectation only for boxes that reach the ground, as the random test places them.
    const float sx[4] = {-1, -1, 1, 1}, sz[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f p = d.center + d.xAxis * (sx[k] * ex) + d.zAxis * (sz[k] * ez);
        xz[3 * k] = p.x;
        xz[3 * k + 1] = 0.0f;
        xz[3 * k + 2] = p.z;
    }
    return ToPath(xz, 4, 3);
}

class NavMeshTileCarving : public NavMeshAllocFixture
{
};

TEST_F(NavMeshTileCarving, RefusalsAndRestores)
{
    TileDescription d;
    std::vector<uint8_t> blob = navmeshtiles::BuildTileBlob(d);
    // Both outputs start with values a finished call must not leave behind, so the null and the
    // zero below prove that they are written even when there is no work.
    uint8_t* out = reinterpret_cast<uint8_t*>(&d);
    int size = 7;
    // No obstacle: the blob is not even read.
    EXPECT_EQ(CarveNavMeshTile(&out, &size, nullptr, 0, 0, nullptr, kHeight, kRadius, kTileSize), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(size, 0);

    // Stands in the middle of the tile and reaches through the ground, so a code of 2 below comes
    // from the source being refused and not from the box lying elsewhere.
    const std::vector<NavMeshCarveData> crate = {Crate(8, 0.5f, 8, 1, 1, 1)};
    std::vector<uint8_t> old = blob;
    const uint32_t version = 15;
    std::memcpy(old.data() + 4, &version, 4);
    EXPECT_EQ(Carve(old, crate).result, 2);
    std::vector<uint8_t> wrong = blob;
    wrong[0] ^= 1;
    EXPECT_EQ(Carve(wrong, crate).result, 2);
    // The intact blob was built before this is set, so the cases further down still carve an
    // undamaged tile.
    d.corrupt = navmeshtiles::Corruption::Index;
    EXPECT_EQ(Carve(navmeshtiles::BuildTileBlob(d), crate).result, 2);

    // Overlapping the tile's bounds, but in a hole far from every polygon's box: nothing cut.
    TileDescription holes;
    // Cells are 16 / 4 = 4 units wide. Removing rows 1 to 3 leaves ground only for z from 0 to 4,
    // while the crate covers z from 11 to 13, or from 10.5 once grown.
    holes.gridX = 4;
    holes.gridZ = 4;
    for (int x = 0; x < 4; ++x)
        for (int z = 1; z < 4; ++z)
            holes.holes.push_back({x, z});
    EXPECT_EQ(Carve(navmeshtiles::BuildTileBlob(holes), {Crate(8, 0.5f, 12, 1, 1, 1)}).result, 1);
    // Above the walkable surface: nothing cut either.
    EXPECT_EQ(Carve(blob, {Crate(8, 5.0f, 8, 1, 1, 1)}).result, 1);
    // An unknown shape is skipped.
    EXPECT_EQ(Carve(blob, {Crate(8, 0.5f, 8, 1, 1, 1, 0.0f, 7)}).result, 1);
    // Everything cut away: 0 with no blob.
    Carved all = Carve(blob, {Crate(8, 0.5f, 8, 9, 1, 9)});
    // The box spans -1 to 17 on x and z and so covers the whole tile. An ordinary cut returns 0 as
    // well; the empty blob is what tells the two apart.
    EXPECT_EQ(all.result, 0);
    EXPECT_TRUE(all.blob.empty());
}

TEST_F(NavMeshTileCarving, AHoleIsWrittenAsAValidTileThatKeepsItsHeaderAreasAndPortals)
{
    TileDescription d;
    // Tile (1, 2) starts at x = 16, z = 32, so the crate at (24, 40) stands in its centre. A tile
    // away from the origin shows that the carver works in world coordinates.
    d.tileX = 1;
    d.tileY = 2;
    d.gridX = 4;
    d.gridZ = 4;
    d.bvTree = true;
    d.area = 3;
    d.flags = 0x55;
    d.detailPoints = 2;
    std::vector<uint8_t> source = navmeshtiles::BuildTileBlob(d);
    Carved carved = Carve(source, {Crate(24, 0.5f, 40, 1, 1, 1)});
    ASSERT_EQ(carved.result, 0);
    dtMeshTile tile = View(carved.blob);
    ASSERT_NE(tile.header, nullptr);
    dtMeshTile src = View(source);

    // The header: every field but the six counts as it was.
    dtMeshHeader expected = *src.header;
    // The counts are copied from the carved tile so that the comparison of bytes judges the other
    // fields. Two of them are still checked: one detail record per polygon, and no tree nodes.
    expected.polygonCount = tile.header->polygonCount;
    expected.vertexCount = tile.header->vertexCount;
    expected.detailRecordCount = tile.header->polygonCount;
    expected.detailVertexCount = tile.header->detailVertexCount;
    expected.detailTriangleCount = tile.header->detailTriangleCount;
    expected.treeNodeCount = 0;
    EXPECT_EQ(std::memcmp(&expected, tile.header, sizeof(dtMeshHeader)), 0);
    // Without a tree in the source, the expected count of 0 would prove nothing.
    EXPECT_GT(src.header->treeNodeCount, 0);

    double area = 0.0;
    int portals[8] = {};
    for (int i = 0; i < tile.header->polygonCount; ++i)
    {
        const dtPoly& p = tile.polygons[i];
        EXPECT_EQ(p.area, 3);
        // The description asks for flags 0x55, yet the carved polygons carry the bit of their
        // area, 1 << 3 = 8: the flags follow from the area and are not copied.
        EXPECT_EQ(p.flags, 1u << 3);
        EXPECT_GT(PolygonArea(tile, i), 0.0);
        area += PolygonArea(tile, i);
        for (int j = 0; j < p.vertexCount; ++j)
            if (p.adjacency[j] & kNavPortalBit)
                ++portals[p.adjacency[j] & 7];
    }
    // 256 minus the crate grown by the radius (3 x 3).
    EXPECT_NEAR(area, 256.0 - 9.0, 1e-3);
    // The source's portals on all four sides come back: four cells per side.
    EXPECT_EQ(portals[0], 4);
    EXPECT_EQ(portals[2], 4);
    EXPECT_EQ(portals[4], 4);
    EXPECT_EQ(portals[6], 4);

    NavMeshTestWorld::TestMesh mesh(NavMeshTestWorld::Params());
    EXPECT_FALSE(NavStatusFailed(mesh.add(carved.blob)));
}

TEST_F(NavMeshTileCarving, BorderEdgesBecomePortalsOnlyInTheTilesWinding)
{
    // A crate across the -x half of the single polygon: the piece left keeps the +x border edge,
    // which runs towards -z (portal 0x8000). No portal sides in the source: every one is new.
    TileDescription d;
    // One 16 x 16 cell. The crate covers x from -2 to 6, or to 6.5 once grown, and more than the
    // full depth in z, so what remains is the strip from x = 6.5 to 16.
    d.gridX = 1;
    d.gridZ = 1;
    d.portalSides = 0;
    Carved carved = Carve(navmeshtiles::BuildTileBlob(d), {Crate(2, 0.5f, 8, 4, 1, 10)});
    ASSERT_EQ(carved.result, 0);
    dtMeshTile tile = View(carved.blob);
    int plusX = 0, other = 0;
    for (int i = 0; i < tile.header->polygonCount; ++i)
    {
        const dtPoly& p = tile.polygons[i];
        for (int j = 0; j < p.vertexCount; ++j)
        {
            const float* a = &tile.vertices[3 * p.vertexIndices[j]];
            const float* b = &tile.vertices[3 * p.vertexIndices[(j + 1) % p.vertexCount]];
            if (p.adjacency[j] == 0x8000)
            {
                ++plusX;
                EXPECT_NEAR(a[0], 16.0f, 1e-4f);
                // From a to b the z falls, which is the direction a +x border edge has in the
                // tile's winding.
                EXPECT_LT(b[2], a[2]);
            }
            else if (p.adjacency[j] & kNavPortalBit)
                ++other;
        }
    }
    EXPECT_GE(plusX, 1);
    // The -x border was cut away, the +-z borders remain (portals 2 and 6).
    EXPECT_GE(other, 2);

    // The fans of cut polygons whose outline keeps the source's vertex count: flags 5 .. 0x14.
    for (int i = 0; i < tile.header->polygonCount; ++i)
    {
        // Records with detail vertices of their own are passed over. So are single triangles,
        // whose first and last triangle are the same and could not hold both values.
        const dtDetailMesh& dm = tile.detailRecords[i];
        if (dm.vertexCount != 0 || dm.triangleCount < 2)
            continue;
        EXPECT_EQ(tile.detailTriangles[dm.firstTriangle].edgeFlags, 5);
        EXPECT_EQ(tile.detailTriangles[dm.firstTriangle + dm.triangleCount - 1].edgeFlags, 0x14);
    }
}

TEST_F(NavMeshTileCarving, RandomCarvesLeaveTheTileMinusTheGrownObstacles)
{
    // A constant seed makes the rounds repeat from run to run, and the round number printed with a
    // failure names the tile to look at.
    std::mt19937 random(20261231);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    NavMeshTestWorld::TestMesh mesh(NavMeshTestWorld::Params());
    int carvedTiles = 0;
    for (int round = 0; round < 1000; ++round)
    {
        TileDescription d;
        // The 1000 rounds fill a 50 x 20 grid, so no two tiles claim the same place in the shared
        // mesh. Round 137 becomes tile (37, 2).
        d.tileX = round % 50;
        d.tileY = round / 50;
        d.gridX = 1 + static_cast<int>(unit(random) * 6);
        d.gridZ = 1 + static_cast<int>(unit(random) * 6);
        d.detailPoints = static_cast<int>(unit(random) * 3);
        d.slope = unit(random) < 0.5f ? 0.0f : 0.02f;
        d.area = static_cast<uint8_t>(unit(random) * 4);
        for (int h = 0; h < 3; ++h)
            if (unit(random) < 0.3f)
                d.holes.push_back({static_cast<int>(unit(random) * d.gridX), static_cast<int>(unit(random) * d.gridZ)});
        std::vector<uint8_t> source = navmeshtiles::BuildTileBlob(d);
        dtMeshTile src = View(source);
        const float ox = d.tileX * kTileSize, oz = d.tileY * kTileSize;
        std::vector<NavMeshCarveData> obstacles;
        const int count = 1 + static_cast<int>(unit(random) * 5);
        for (int k = 0; k < count; ++k)
        {
            // Standing on the (possibly sloped) ground, reaching 2.5 above it and 0.5 below.
            const float x = ox - 2 + unit(random) * 20;
            // Each draw has its own statement. Drawn inside the Crate call, whose arguments are
            // evaluated in no fixed order, the same seed could give different boxes.
            const float z = oz - 2 + unit(random) * 20;
            const float halfX = 0.2f + unit(random) * 2;
            const float halfZ = 0.2f + unit(random) * 2;
            const float yaw = unit(random) * 3.14159f;
            obstacles.push_back(Crate(x, navmeshtiles::GroundHeight(d, x) + 1.0f, z, halfX, 1.5f, halfZ, yaw));
        }
        Carved carved = Carve(source, obstacles);
        ASSERT_NE(carved.result, 2);

        ClipperLib::Clipper clipper;
        clipper.AddPaths(TilePaths(src), ClipperLib::ptSubject, true);
        ClipperLib::Paths cut;
        for (const NavMeshCarveData& o : obstacles)
            cut.push_back(GrownFootprint(o));
        clipper.AddPaths(cut, ClipperLib::ptClip, true);
        ClipperLib::Paths left;
        // With the non-zero rule, ground under several overlapping footprints is removed once. An
        // even-odd rule would bring back the parts covered twice.
        clipper.Execute(ClipperLib::ctDifference, left, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        const double expected = PathsArea(left);
        const double tileArea = kTileSize * kTileSize;

        // Nothing was cut, so the footprints must have missed the source as well. The tolerance is
        // 0.001 * 256 = 0.256 square units.
        if (carved.result == 1)
        {
            double sourceArea = 0.0;
            for (int i = 0; i < src.header->polygonCount; ++i)
                sourceArea += PolygonArea(src, i);
            EXPECT_NEAR(sourceArea, expected, 1e-3 * tileArea) << round;
            continue;
        }
        if (carved.blob.empty())
        {
            EXPECT_NEAR(expected, 0.0, 1e-3 * tileArea) << round;
            continue;
        }
        ++carvedTiles;
        dtMeshTile tile = View(carved.blob);
        ASSERT_NE(tile.header, nullptr) << round;
        double area = 0.0;
        for (int i = 0; i < tile.header->polygonCount; ++i)
        {
            const dtPoly& p = tile.polygons[i];
            ASSERT_LE(p.vertexCount, 6);
            ASSERT_GE(p.vertexCount, 3);
            // Convex and clockwise at every corner.
            for (int k = 0; k < p.vertexCount; ++k)
            {
                const float* a = &tile.vertices[3 * p.vertexIndices[(k + p.vertexCount - 1) % p.vertexCount]];
                const float* b = &tile.vertices[3 * p.vertexIndices[k]];
                const float* c = &tile.vertices[3 * p.vertexIndices[(k + 1) % p.vertexCount]];
                // The same cross product as in PolygonArea, taken at each corner. Being strictly
                // positive, it also rules out three vertices in a line and repeated vertices.
                EXPECT_GT((b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]), 0.0f) << round;
                EXPECT_NEAR(b[1], navmeshtiles::GroundHeight(d, b[0]), 1e-4f) << round;
            }
            EXPECT_EQ(p.area, d.area);
            area += PolygonArea(tile, i);
        }
        EXPECT_NEAR(area, expected, 1e-3 * tileArea) << round;
        // No two polygons overlap: their union is as large as their sum.
        ClipperLib::Clipper unite;
        unite.AddPaths(TilePaths(tile), ClipperLib::ptSubject, true);
        ClipperLib::Paths united;
        unite.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        EXPECT_NEAR(PathsArea(united), area, 1e-3 * tileArea) << round;
        // Detail vertices lie on the surface as well.
        for (int v = 0; v < tile.header->detailVertexCount; ++v)
            EXPECT_NEAR(tile.detailVertices[3 * v + 1], navmeshtiles::GroundHeight(d, tile.detailVertices[3 * v]),
                        1e-4f);
        // And the mesh takes it.
        EXPECT_FALSE(NavStatusFailed(mesh.add(carved.blob))) << round;
    }
    // Rounds that cut nothing or everything leave the loop early. This makes sure that enough
    // rounds reach the polygon checks for the test to mean something.
    EXPECT_GT(carvedTiles, 300);
}
} // namespace NavMeshTileCarvingTests

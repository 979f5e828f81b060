/*
 * Builds small tiles in memory, adds them to a real mesh and checks what the mesh then reports:
 * status codes, references, links between polygons, off-mesh connections and box queries. Most
 * tests go through TestMesh, which keeps the blobs alive for as long as the mesh points into them.
 * Links are read back with EdgeNeighbours for one edge or LinkTo for a pair of polygons, and
 * expected references are computed from the tile description by cellRef. Refusal tests also look
 * at the mesh afterwards in several cases, since a refused tile must leave nothing behind.
 */
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshSwapEndian.h"
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshAllocFixture.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshTestWorld.h"

#include <cstring>
#include <limits>
#include <random>
#include <set>

namespace NavMeshTests
{
namespace
{
using namespace NavMeshTestWorld;
using navmeshtiles::BuildTileBlob;
using navmeshtiles::Corruption;

class NavMeshTest : public NavMeshAllocFixture
{
};

// With the default tile size of 16 and a grid of 4, each cell is 4 units wide: cell (3, 1) of tile
// (0, 0) covers x 12..16 and z 4..8, and the tile has 16 polygons, indices 0 to 15.
TileDescription Tile(int x, int y, int grid = 4)
{
    TileDescription d;
    d.tileX = x;
    d.tileY = y;
    d.gridX = d.gridZ = grid;
    return d;
}

// The references linked from edge `edge` of a polygon (up to 4).
std::vector<uint64_t> EdgeNeighbours(const dtNavMesh& mesh, uint64_t ref, int edge)
{
    // Room for 6 vertices of 3 floats and 4 neighbours for each of 6 edges. Neighbours of edge e
    // start at e * 4 and end at the first 0 or after four. The check against n comes first in the
    // loop so that a row the call did not report is not read.
    float verts[18];
    uint64_t neighbours[6 * 4];
    const int n = mesh.getPolyGeometry(ref, verts, neighbours, 4);
    std::vector<uint64_t> out;
    for (int k = 0; edge < n && k < 4 && neighbours[edge * 4 + k] != 0; ++k)
        out.push_back(neighbours[edge * 4 + k]);
    return out;
}

// Follows the chain by link index, where -1 ends it, and returns the first link to the target.
// Null means the two polygons are not linked in this direction; the reverse needs its own call.
const dtLink* LinkTo(const dtNavMesh& mesh, uint64_t from, uint64_t to)
{
    for (const dtLink* l = mesh.getFirstLink(from); l != nullptr; l = l->next != -1 ? mesh.getLink(l->next) : nullptr)
    {
        if (l->target == to)
            return l;
    }
    return nullptr;
}

TEST_F(NavMeshTest, BlobOneByteOffTheHeaderSizeIsRefusedWithPlainFailure)
{
    TestMesh m;
    std::vector<uint8_t> blob = BuildTileBlob(Tile(0, 0));
    std::vector<uint8_t> longer = blob;
    longer.push_back(0);
    std::vector<uint8_t> shorter(blob.begin(), blob.end() - 1);
    EXPECT_EQ(m.add(longer), kNavFailure);
    EXPECT_EQ(m.add(shorter), kNavFailure);
    EXPECT_EQ(m.mesh->getLiveTileCount(), 0);
    EXPECT_EQ(m.mesh->getTileAt(0, 0, 0), nullptr);
    // The untouched blob still goes into the same cell, which shows that the size alone caused the
    // refusals and that they did not occupy the cell.
    EXPECT_EQ(m.add(blob), kNavSuccess);
}

TEST_F(NavMeshTest, OtherByteOrderIsWrongMagicUntilBothSwaps)
{
    TileDescription d = Tile(0, 0);
    d.bvTree = true;
    d.detailPoints = 2;
    const std::vector<uint8_t> native = BuildTileBlob(d);
    d.swap = true;
    std::vector<uint8_t> swapped = BuildTileBlob(d);
    ASSERT_EQ(swapped.size(), native.size());
    EXPECT_NE(swapped, native);
    EXPECT_EQ(swapped[0], 0x44); // 'D' first: the big-endian form of the magic
    TestMesh m;
    EXPECT_EQ(m.add(swapped), kNavFailure | kNavWrongMagic);

    // Back: the header first, then the data; the bytes are the native blob's again.
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(swapped.data(), static_cast<int>(swapped.size())));
    // Must come second: the data swap refuses a header that is not in native order, as the next
    // test shows.
    ASSERT_TRUE(dtNavMeshDataSwapEndian(swapped.data(), static_cast<int>(swapped.size())));
    EXPECT_EQ(swapped, native);
    EXPECT_EQ(m.add(swapped), kNavSuccess);
}

TEST_F(NavMeshTest, SwappingTwiceGivesTheOriginalBytes)
{
    // The negative tile coordinate and the fractional slope put more than small positive integers
    // through the swap.
    TileDescription d = Tile(3, -2, 5);
    d.bvTree = true;
    d.detailPoints = 3;
    d.slope = 0.25f;
    const std::vector<uint8_t> native = BuildTileBlob(d);
    std::vector<uint8_t> blob = native;
    // Going away from native order, the data is swapped while the header is still readable, then
    // the header. Coming back, the order is reversed.
    ASSERT_TRUE(dtNavMeshDataSwapEndian(blob.data(), static_cast<int>(blob.size())));
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), static_cast<int>(blob.size())));
    EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), static_cast<int>(blob.size()))); // header not native now
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), static_cast<int>(blob.size())));
    ASSERT_TRUE(dtNavMeshDataSwapEndian(blob.data(), static_cast<int>(blob.size())));
    EXPECT_EQ(blob, native);
}

TEST_F(NavMeshTest, DataSwapWithAWrongSizeSwapsNothing)
{
    std::vector<uint8_t> blob = BuildTileBlob(Tile(0, 0));
    blob.push_back(0);
    const std::vector<uint8_t> before = blob;
    EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), static_cast<int>(blob.size())));
    // Compares the whole blob, so a swap that started and then gave up would be noticed.
    EXPECT_EQ(blob, before);
    // One byte short of the 72 at which the vertices start in these blobs.
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(blob.data(), 71));
}

TEST_F(NavMeshTest, SameCellTwiceFailsAndAnotherLayerGetsNoLinks)
{
    TestMesh m;
    const TileDescription d = Tile(0, 0);
    ASSERT_EQ(m.add(d, 0), kNavSuccess);
    // The same blob in an occupied cell of the same layer fails, while layer 1 accepts it below:
    // the layer is part of what makes a cell distinct.
    EXPECT_EQ(m.add(d, 0), kNavFailure);
    ASSERT_EQ(m.add(d, 1), kNavSuccess);
    // A neighbour on layer 1 links to the layer-1 tile only.
    ASSERT_EQ(m.add(Tile(1, 0), 1), kNavSuccess);
    EXPECT_EQ(m.mesh->getLiveTileCount(), 3);

    const dtMeshTile* layer0 = m.mesh->getTileAt(0, 0, 0);
    const dtMeshTile* layer1 = m.mesh->getTileAt(1, 0, 0);
    ASSERT_NE(layer0, nullptr);
    ASSERT_NE(layer1, nullptr);
    ASSERT_NE(layer0, layer1);
    const uint64_t base1 = m.mesh->getPolyRefBase(layer1);
    // The arguments are layer, tile x, tile y, so this is the tile at (1, 0) on layer 1.
    const uint64_t neighbourBase = m.mesh->getTileRefAt(1, 1, 0);
    for (int i = 0; i < layer0->header->polygonCount; ++i)
    {
        const uint64_t ref = m.mesh->getPolyRefBase(layer0) | static_cast<uint64_t>(i);
        for (const dtLink* l = m.mesh->getFirstLink(ref); l != nullptr;
             l = l->next != -1 ? m.mesh->getLink(l->next) : nullptr)
        {
            // The low 16 bits hold the polygon index; clearing them leaves the tile part of the
            // reference to compare.
            EXPECT_EQ(l->target & ~0xFFFFull, m.mesh->getPolyRefBase(layer0)) << "layer 0 links only inside itself";
        }
    }
    // The layer-1 tile's +x border polygon (cell 3, 1) links across to the neighbour's (0, 1).
    const uint64_t border = base1 | static_cast<uint64_t>(navmeshtiles::TilePolygonIndex(d, 3, 1));
    // The builder's quads number their edges 0 for -x, 1 for +z, 2 for +x and 3 for -z, so edge 2
    // is the one on the border x = 16.
    const std::vector<uint64_t> across = EdgeNeighbours(*m.mesh, border, 2);
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(across[0], neighbourBase | static_cast<uint64_t>(navmeshtiles::TilePolygonIndex(d, 0, 1)));
}

TEST_F(NavMeshTest, RemovedSlotIsReusedWithTheNextGenerationAndOldReferencesFail)
{
    TestMesh m;
    ASSERT_EQ(m.add(Tile(5, 5)), kNavSuccess); // slot 0 stays in use
    uint64_t first = 0;
    ASSERT_EQ(m.add(Tile(0, 0), 0, &first), kNavSuccess);
    // Polygon 3 of the first tile. The later tile in the same slot has a polygon 3 too, so only
    // the generation can tell this old reference from a current one.
    const uint64_t poly = first | 3;
    ASSERT_TRUE(m.mesh->isValidPolyRef(poly));
    ASSERT_EQ(m.mesh->removeTile(first, nullptr, nullptr), kNavSuccess);
    // A reference works for one removal only; the second attempt must not touch the slot.
    EXPECT_EQ(m.mesh->removeTile(first, nullptr, nullptr), kNavFailure | kNavInvalidParam);
    uint64_t second = 0;
    ASSERT_EQ(m.add(Tile(0, 0), 0, &second), kNavSuccess);
    EXPECT_EQ(dtRefTile(second), dtRefTile(first));
    EXPECT_EQ(dtRefGeneration(second), dtRefGeneration(first) + 1);
    EXPECT_FALSE(m.mesh->isValidPolyRef(poly));
    const dtMeshTile* tile;
    const dtPoly* p;
    EXPECT_EQ(m.mesh->getTileAndPolyByRef(poly, &tile, &p), kNavFailure | kNavInvalidParam);
    // The zero reference gives plain failure, without the invalid-parameter bit that a stale or
    // out-of-range reference gets.
    EXPECT_EQ(m.mesh->getTileAndPolyByRef(0, &tile, &p), kNavFailure);
    EXPECT_EQ(m.mesh->getTileAndPolyByRef(second | 16, &tile, &p), kNavFailure | kNavInvalidParam); // index 16 of 16
    EXPECT_EQ(m.mesh->getTileAndPolyByRef(second | 15, &tile, &p), kNavSuccess);
}

TEST_F(NavMeshTest, SlotGenerationRunsTo65535ThenOneNeverZero)
{
    TestMesh m;
    const std::vector<uint8_t> blob = BuildTileBlob(Tile(0, 0, 1));
    std::vector<uint8_t> copy = blob;
    uint64_t ref = 0;
    int expected = 1;
    // Round 0 sees generation 1 and round 65534 sees 65535. The last round, 65535, must see 1
    // again, which leaves expected at 2 after the loop.
    for (int round = 0; round < 65536; ++round)
    {
        // Calls the mesh directly because TestMesh::add would keep another copy of the blob for
        // every round. One buffer is enough, as the tile is removed before it is added again.
        ASSERT_EQ(m.mesh->addTile(copy.data(), static_cast<int>(copy.size()), 0, 0, &ref), kNavSuccess);
        ASSERT_EQ(static_cast<int>(dtRefGeneration(ref)), expected) << round;
        ASSERT_EQ(m.mesh->removeTile(ref, nullptr, nullptr), kNavSuccess);
        expected = expected == 65535 ? 1 : expected + 1;
    }
    EXPECT_EQ(expected, 2);
}

// Tiles (0,0) and (0,1) meet along z = 16; the upper tile lies `step` higher.
TEST_F(NavMeshTest, PortalLinksOnlyWithinOneCellSizeOfHeight)
{
    // The default cell size is 0.25, so 0.24 still links and 0.3 does not. The limit itself is not
    // among the cases.
    struct Case
    {
        float step;
        bool linked;
    } cases[] = {{0.0f, true}, {0.2f, true}, {0.24f, true}, {0.3f, false}, {1.0f, false}};
    for (const Case& c : cases)
    {
        TestMesh m;
        TileDescription low = Tile(0, 0), high = Tile(0, 1);
        high.height = c.step;
        ASSERT_EQ(m.add(low), kNavSuccess);
        ASSERT_EQ(m.add(high), kNavSuccess);
        const uint64_t top = m.cellRef(low, 1, 3);     // its edge 1 faces +z: adjacency 0x8002
        const uint64_t bottom = m.cellRef(high, 1, 0); // edge 3 faces -z: 0x8006
        const std::vector<uint64_t> up = EdgeNeighbours(*m.mesh, top, 1);
        const std::vector<uint64_t> down = EdgeNeighbours(*m.mesh, bottom, 3);
        // Both directions are checked, because each polygon has its own link and one could exist
        // without the other.
        EXPECT_EQ(up.size(), c.linked ? 1u : 0u) << c.step;
        EXPECT_EQ(down.size(), c.linked ? 1u : 0u) << c.step;
        if (c.linked && up.size() == 1 && down.size() == 1)
        {
            EXPECT_EQ(up[0], bottom);
            EXPECT_EQ(down[0], top);
            const dtLink* link = LinkTo(*m.mesh, top, bottom);
            ASSERT_NE(link, nullptr);
            // The side repeats the direction code of the adjacency value: 0x8002 for +z gives 2. A
            // range of 0 to 255 means that the whole edge is open.
            EXPECT_EQ(link->side, 2);
            EXPECT_EQ(link->rangeMin, 0);
            EXPECT_EQ(link->rangeMax, 255);
        }
    }
}

TEST_F(NavMeshTest, SteppedDetailHeightsDecideTheLink)
{
    // A slope: both sides of the border at x = 16 follow the same ground through detail points.
    TestMesh m;
    TileDescription a = Tile(0, 0), b = Tile(1, 0);
    a.slope = b.slope = 0.5f;
    a.detailPoints = b.detailPoints = 3;
    ASSERT_EQ(m.add(a), kNavSuccess);
    ASSERT_EQ(m.add(b), kNavSuccess);
    // Cell (3, 2) of the left tile and cell (0, 2) of the right one share the border, so each must
    // find exactly one neighbour across it.
    EXPECT_EQ(EdgeNeighbours(*m.mesh, m.cellRef(a, 3, 2), 2).size(), 1u);
    EXPECT_EQ(EdgeNeighbours(*m.mesh, m.cellRef(b, 0, 2), 0).size(), 1u);
}

TEST_F(NavMeshTest, PortalCoveringTheMiddleHalfStoresRange63To191)
{
    TestMesh m;
    TileDescription a = Tile(0, 0, 1), b = Tile(1, 0, 1);
    ASSERT_EQ(m.add(a), kNavSuccess);
    // b's one polygon is narrowed on its -x edge to z 4..12 (vertex (0,0) and (0,1) of a 1x1 grid).
    std::vector<uint8_t> blob = BuildTileBlob(b);
    // Each tile is a single 16 by 16 polygon, so the narrowed edge covers z 4..12 of the left
    // tile's edge, which runs from 0 to 16.
    const float z0 = 4.0f, z1 = 12.0f;
    // Vertices start at byte 72 and take 12 bytes each, with z at offset 8. In the 2 by 2 vertex
    // grid, vertices 0 and 2 are the two on the -x side.
    std::memcpy(blob.data() + 72 + 0 * 12 + 8, &z0, 4);
    std::memcpy(blob.data() + 72 + 2 * 12 + 8, &z1, 4);
    ASSERT_EQ(m.add(std::move(blob)), kNavSuccess);
    const uint64_t left = m.cellRef(a, 0, 0), right = m.cellRef(b, 0, 0);
    const dtLink* link = LinkTo(*m.mesh, left, right);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->edge, 2);
    EXPECT_EQ(link->side, 0);
    // The range is the covered part of the edge on a scale of 255, cut to whole numbers: 4/16 *
    // 255 = 63.75 gives 63, and 12/16 * 255 = 191.25 gives 191.
    EXPECT_EQ(link->rangeMin, 63);
    EXPECT_EQ(link->rangeMax, 191);
    const dtLink* back = LinkTo(*m.mesh, right, left);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->side, 4);
    // Seen from the narrow edge the opening is complete, since all of z 4..12 lies against the
    // left tile. The range belongs to the edge the link leaves from, so the two directions differ.
    EXPECT_EQ(back->rangeMin, 0);
    EXPECT_EQ(back->rangeMax, 255);
}

// Fills a connection from a to b with fixed values for the rest. Direction 1 makes it usable from
// both ends, 0 from a only. The user id is an arbitrary number that a test reads back.
dtOffMeshConnectionParams Connection(const float* a, const float* b, uint8_t direction)
{
    dtOffMeshConnectionParams p = {};
    for (int k = 0; k < 3; ++k)
    {
        p.startPos[k] = a[k];
        p.endPos[k] = b[k];
    }
    p.radius = 0.5f;
    p.costModifier = -1.0f;
    p.direction = direction;
    p.flags = 1;
    p.userId = 77;
    return p;
}

TEST_F(NavMeshTest, OneWayConnectionIsLinkedFromItsStartOnly)
{
    for (uint8_t direction : {0, 1})
    {
        TestMesh m;
        const TileDescription d = Tile(0, 0);
        ASSERT_EQ(m.add(d), kNavSuccess);
        const float a[3] = {1, 0, 1}, b[3] = {13, 0, 13};
        const uint64_t ref = m.mesh->addOffMeshConnection(Connection(a, b, direction));
        ASSERT_NE(ref, 0u);
        EXPECT_EQ(dtRefType(ref), 1u);
        const uint64_t start = m.cellRef(d, 0, 0), end = m.cellRef(d, 3, 3);
        EXPECT_NE(LinkTo(*m.mesh, start, ref), nullptr);
        // Only the link from the end polygon into the connection depends on the direction. The
        // connection's own links to both polygons, checked next, exist in either case.
        EXPECT_EQ(LinkTo(*m.mesh, end, ref) != nullptr, direction == 1);
        EXPECT_NE(LinkTo(*m.mesh, ref, start), nullptr);
        EXPECT_NE(LinkTo(*m.mesh, ref, end), nullptr);
        const dtOffMeshConnection* c = m.mesh->getOffMeshConnection(ref);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ends[0].polygon, start);
        EXPECT_EQ(c->ends[1].polygon, end);
        float s[3], e[3];
        // The first argument is the polygon the traveller comes from; it decides which end is
        // returned as the start.
        ASSERT_EQ(m.mesh->getOffMeshConnectionEndPoints(end, ref, s, e), kNavSuccess);
        EXPECT_EQ(s[0], 13.0f); // travelling from the end: reversed
        EXPECT_EQ(e[0], 1.0f);
        uint32_t id = 0;
        EXPECT_EQ(m.mesh->getOffMeshConnectionUserId(ref, &id), kNavSuccess);
        EXPECT_EQ(id, 77u);

        // Removing the tile returns both ends to waiting; removing the connection frees its links.
        ASSERT_EQ(m.mesh->removeTile(m.mesh->getTileRefAt(0, 0, 0), nullptr, nullptr), kNavSuccess);
        // Read through the pointer fetched before the removal: the connection stays in place and
        // only its ends are reset to 0. Its links are gone at this point, before the connection
        // itself is removed.
        EXPECT_EQ(c->ends[0].polygon, 0u);
        EXPECT_EQ(c->ends[1].polygon, 0u);
        EXPECT_EQ(m.mesh->getFirstLink(ref), nullptr);
        EXPECT_EQ(m.mesh->removeOffMeshConnection(ref), kNavSuccess);
        EXPECT_EQ(m.mesh->removeOffMeshConnection(ref), kNavFailure | kNavInvalidParam);
        EXPECT_FALSE(m.mesh->isValidPolyRef(ref));
    }
}

TEST_F(NavMeshTest, ConnectionWaitsForATileCloseEnough)
{
    TestMesh m;
    // With tiles of 16, b at x = 20 belongs to tile (1, 0), which is added later, while high lies
    // above tile (0, 0) but too far up to attach.
    const float a[3] = {1, 0, 1}, b[3] = {20, 0, 1}, high[3] = {3, 0.8f, 3};
    EXPECT_EQ(m.mesh->addOffMeshConnection(Connection(a, b, 1)), 0u); // no tile yet
    const TileDescription d = Tile(0, 0);
    ASSERT_EQ(m.add(d), kNavSuccess);
    const uint64_t over = m.mesh->addOffMeshConnection(Connection(a, high, 1));
    ASSERT_NE(over, 0u);
    EXPECT_EQ(m.mesh->getOffMeshConnection(over)->ends[1].polygon, 0u) << "0.8 above: beyond the climb of 0.5";
    const uint64_t far = m.mesh->addOffMeshConnection(Connection(a, b, 1));
    // One attached end is enough for the connection to be kept; its other end waits with polygon
    // 0. With no tile at all, the same call returned 0.
    ASSERT_NE(far, 0u);
    EXPECT_NE(m.mesh->getOffMeshConnection(far)->ends[0].polygon, 0u);
    EXPECT_EQ(m.mesh->getOffMeshConnection(far)->ends[1].polygon, 0u);
    const TileDescription next = Tile(1, 0);
    ASSERT_EQ(m.add(next), kNavSuccess);
    // Adding the tile attaches the waiting end without another call. x = 20 is 4 units into the
    // tile, exactly on the border between cells 0 and 1, and cell 0 is expected.
    EXPECT_EQ(m.mesh->getOffMeshConnection(far)->ends[1].polygon, m.cellRef(next, 0, 0));
    // A new tile elsewhere must not attach an end that was too high above its own ground.
    EXPECT_EQ(m.mesh->getOffMeshConnection(over)->ends[1].polygon, 0u);
    const float* snap = m.mesh->getOffMeshConnection(far)->ends[1].snapPoint;
    EXPECT_FLOAT_EQ(snap[0], 20.0f);
    EXPECT_FLOAT_EQ(snap[1], 0.0f);
}

TEST_F(NavMeshTest, ChangeStampFollowsConnectionsNotTilesAndSkipsZero)
{
    TestMesh m;
    EXPECT_EQ(m.mesh->getChangeStamp(), 1);
    uint64_t tile = 0;
    ASSERT_EQ(m.add(Tile(0, 0), 0, &tile), kNavSuccess);
    EXPECT_EQ(m.mesh->getChangeStamp(), 1);
    const float a[3] = {1, 0, 1}, b[3] = {5, 0, 5};
    const uint64_t ref = m.mesh->addOffMeshConnection(Connection(a, b, 1));
    EXPECT_EQ(m.mesh->getChangeStamp(), 2);
    EXPECT_EQ(m.mesh->setOffMeshConnectionFlags(ref, 0), kNavSuccess);
    EXPECT_EQ(m.mesh->getChangeStamp(), 3);
    EXPECT_EQ(m.mesh->setOffMeshConnectionCostModifier(ref, -5.0f), kNavSuccess);
    // A negative modifier is stored as -1, whatever its size.
    EXPECT_EQ(m.mesh->getOffMeshConnection(ref)->costModifier, -1.0f);
    EXPECT_EQ(m.mesh->getChangeStamp(), 4);
    ASSERT_EQ(m.mesh->removeTile(tile, nullptr, nullptr), kNavSuccess);
    // Removing the tile detaches the connection's ends, yet the stamp stays: only adding, changing
    // or removing a connection moves it.
    EXPECT_EQ(m.mesh->getChangeStamp(), 4);
    m.mesh->setChangeStamp(-2); // 0xFFFFFFFE
    EXPECT_EQ(m.mesh->setOffMeshConnectionFlags(ref, 1), kNavSuccess);
    EXPECT_EQ(m.mesh->getChangeStamp(), -1);
    EXPECT_EQ(m.mesh->removeOffMeshConnection(ref), kNavSuccess);
    // The stamp was -1, so plain counting would give 0; that value is skipped and 1 follows.
    EXPECT_EQ(m.mesh->getChangeStamp(), 1);
    EXPECT_EQ(m.mesh->setOffMeshConnectionFlags(ref, 1), kNavFailure | kNavInvalidParam);
}

// Records how a query delivers its polygons: the number of batches, the largest batch and the
// references seen. As found is a set, a polygon reported twice counts once there.
class CountingCallback : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile*, const uint64_t* refs, const dtPoly**, int count) override
    {
        ++calls;
        for (int i = 0; i < count; ++i)
            found.insert(refs[i]);
        largest = std::max(largest, count);
    }
    int calls = 0;
    int largest = 0;
    std::set<uint64_t> found;
};

TEST_F(NavMeshTest, ThirtyThreePolygonsOfOneTileComeInTwoBatches)
{
    // Runs with and without the tree, since both ways of searching a tile must deliver the same
    // batches: 33 polygons arrive as 32 and then 1.
    for (bool tree : {false, true})
    {
        TestMesh m;
        TileDescription d = Tile(0, 0, 6);  // 36 polygons
        d.holes = {{0, 0}, {1, 0}, {2, 0}}; // 33
        d.bvTree = tree;
        ASSERT_EQ(m.add(d), kNavSuccess);
        CountingCallback all;
        const float center[3] = {8, 0, 8}, extents[3] = {10, 1, 10};
        EXPECT_EQ(m.mesh->queryPolygons(center, extents, &all), kNavSuccess);
        EXPECT_EQ(all.calls, 2) << tree;
        EXPECT_EQ(all.largest, 32);
        EXPECT_EQ(all.found.size(), 33u);
        CountingCallback none;
        const float far[3] = {500, 0, -500};
        EXPECT_EQ(m.mesh->queryPolygons(far, extents, &none), kNavSuccess);
        // A box that reaches no tile is still a success, and the callback is not called even with
        // an empty batch.
        EXPECT_EQ(none.calls, 0);
    }
}

// The tree must report every polygon whose bounds overlap the box, and nothing beyond what the
// same quantised box overlaps among the leaves.
TEST_F(NavMeshTest, TreeQueryEqualsTheBruteForceOverlapOverRandomBoxes)
{
    TestMesh m;
    TileDescription d = Tile(0, 0, 12);
    d.slope = 0.1f;
    d.holes = {{3, 3}, {4, 7}, {10, 1}};
    d.bvTree = true;
    ASSERT_EQ(m.add(d), kNavSuccess);
    const dtMeshTile* tile = m.mesh->getTileAt(0, 0, 0);
    ASSERT_NE(tile->treeNodes, nullptr);
    const uint64_t base = m.mesh->getPolyRefBase(tile);
    // A fixed seed, so that the round number printed by a failure leads back to the same box on
    // the next run.
    std::mt19937 random(7);
    // Centres inside the tile's cell: a box wholly outside it reaches no tile (tested above).
    std::uniform_real_distribution<float> coordinate(0.5f, 15.5f), size(0.0f, 4.0f);
    for (int round = 0; round < 500; ++round)
    {
        const float center[3] = {coordinate(random), coordinate(random) * 0.1f, coordinate(random)};
        const float extents[3] = {size(random), size(random), size(random)};
        CountingCallback tree;
        ASSERT_EQ(m.mesh->queryPolygons(center, extents, &tree), kNavSuccess);

        std::set<uint64_t> exact, quantised;
        const dtMeshHeader* h = tile->header;
        int lo[3], hi[3];
        for (int k = 0; k < 3; ++k)
        {
            // The box is clamped to the tile's bounds before scaling, which keeps the quantised
            // values within the range the tree nodes use.
            const float bmin = std::max(std::min(center[k] - extents[k], h->boundsMax[k]), h->boundsMin[k]);
            const float bmax = std::max(std::min(center[k] + extents[k], h->boundsMax[k]), h->boundsMin[k]);
            // The lower bound is rounded down to an even number and the upper one up to an odd
            // number. A scaled 5.3 becomes 4 as a minimum (5 with the low bit cleared) and 7 as a
            // maximum (6.3 cut to 6, low bit set). The quantised box can therefore only grow,
            // never lose an overlap.
            lo[k] = static_cast<int>(h->treeScale * (bmin - h->boundsMin[k])) & 0xFFFE;
            hi[k] = static_cast<int>(h->treeScale * (bmax - h->boundsMin[k]) + 1) | 1;
        }
        for (int i = 0; i < h->treeNodeCount; ++i)
        {
            const dtTileBVNode& n = tile->treeNodes[i];
            // A negative index marks an inner node, which stands for no polygon.
            if (n.index < 0)
                continue;
            bool overlap = true;
            for (int k = 0; k < 3; ++k)
                overlap = overlap && lo[k] <= n.boundsMax[k] && hi[k] >= n.boundsMin[k];
            if (overlap)
                quantised.insert(base | static_cast<uint64_t>(n.index));
        }
        // The second reference uses the unrounded box and the polygon's real vertices, independent
        // of the tree's data.
        for (int i = 0; i < h->polygonCount; ++i)
        {
            const dtPoly& p = tile->polygons[i];
            float pmin[3] = {1e9f, 1e9f, 1e9f}, pmax[3] = {-1e9f, -1e9f, -1e9f};
            for (int v = 0; v < p.vertexCount; ++v)
            {
                for (int k = 0; k < 3; ++k)
                {
                    pmin[k] = std::min(pmin[k], tile->vertices[p.vertexIndices[v] * 3 + k]);
                    pmax[k] = std::max(pmax[k], tile->vertices[p.vertexIndices[v] * 3 + k]);
                }
            }
            bool overlap = true;
            for (int k = 0; k < 3; ++k)
                overlap = overlap && center[k] - extents[k] <= pmax[k] && center[k] + extents[k] >= pmin[k];
            if (overlap)
                exact.insert(base | static_cast<uint64_t>(i));
        }
        // Equality holds only against the quantised set. The exact set may be smaller because of
        // the rounding, so it is only required to be contained in the result.
        ASSERT_EQ(tree.found, quantised) << round;
        for (uint64_t ref : exact)
            ASSERT_EQ(tree.found.count(ref), 1u) << round;
    }
}

TEST_F(NavMeshTest, EveryCorruptBlobIsRefusedAndTheMeshUnchanged)
{
    const Corruption kinds[] = {Corruption::Count,  Corruption::Index, Corruption::Neighbour,
                                Corruption::Detail, Corruption::Tree,  Corruption::Size};
    for (Corruption kind : kinds)
    {
        TestMesh m;
        const TileDescription neighbour = Tile(1, 0);
        ASSERT_EQ(m.add(neighbour), kNavSuccess);
        // Cell (0, 2) of the right-hand tile faces the place where the corrupt tile would go, so
        // its edge 0 would show a link left behind by a refused add.
        const uint64_t border = m.cellRef(neighbour, 0, 2);
        const int links = m.mesh->getLinkCapacity();
        TileDescription bad = Tile(0, 0);
        bad.corrupt = kind;
        const NavStatus status = m.add(bad);
        EXPECT_TRUE(NavStatusFailed(status)) << static_cast<int>(kind);
        // A wrong size gives plain failure; the other kinds of damage also set the
        // invalid-parameter bit.
        EXPECT_EQ(status, kind == Corruption::Size ? kNavFailure : (kNavFailure | kNavInvalidParam))
            << static_cast<int>(kind);
        EXPECT_EQ(m.mesh->getLiveTileCount(), 1);
        EXPECT_EQ(m.mesh->getTileAt(0, 0, 0), nullptr);
        EXPECT_TRUE(EdgeNeighbours(*m.mesh, border, 0).empty());
        // The refused tile must not have made the link pool grow either.
        EXPECT_EQ(m.mesh->getLinkCapacity(), links);
        // The same tile unbroken links in.
        ASSERT_EQ(m.add(Tile(0, 0)), kNavSuccess);
        EXPECT_EQ(EdgeNeighbours(*m.mesh, border, 0).size(), 1u);
    }
}

TEST_F(NavMeshTest, HeaderCountsBeyondTheirLimitsAreInvalid)
{
    struct Case
    {
        int field; // byte offset in the header
        int32_t value;
    } cases[] = {{20, -1}, {24, -5}, {40, -1}, {28, 15}};
    for (const Case& c : cases)
    {
        TestMesh m;
        std::vector<uint8_t> blob = BuildTileBlob(Tile(0, 0));
        std::memcpy(blob.data() + c.field, &c.value, 4);
        const NavStatus status = m.add(std::move(blob));
        // Either status is accepted, because a changed count can be caught as a bad value or as a
        // size that no longer matches the blob.
        EXPECT_TRUE(status == (kNavFailure | kNavInvalidParam) || status == kNavFailure) << c.field;
        EXPECT_EQ(m.mesh->getLiveTileCount(), 0);
    }
    // A count large enough to wrap a 32-bit size formula is a size mismatch, not a wrap.
    TestMesh m;
    std::vector<uint8_t> blob = BuildTileBlob(Tile(0, 0));
    const int32_t huge = 0x10000000; // 16 * 2^28 wraps to 0 in 32 bits
    std::memcpy(blob.data() + 40, &huge, 4);
    // Plain failure is required here, unlike in the cases above: the mismatch in size has to be
    // what stops this blob.
    EXPECT_EQ(m.add(std::move(blob)), kNavFailure);
}

TEST_F(NavMeshTest, NonFiniteVerticesAreRefused)
{
    TestMesh m;
    std::vector<uint8_t> blob = BuildTileBlob(Tile(0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offset 4 within the first vertex is its y. NaN compares false with everything, so a check
    // that only rejects values below or above a limit would let it pass.
    std::memcpy(blob.data() + 72 + 4, &nan, 4);
    EXPECT_EQ(m.add(std::move(blob)), kNavFailure | kNavInvalidParam);
}

TEST_F(NavMeshTest, NearestPolygonOfTheMeshSnapsOntoTheSurface)
{
    TestMesh m;
    TileDescription d = Tile(0, 0);
    d.height = 1.5f;
    d.detailPoints = 1;
    ASSERT_EQ(m.add(d), kNavSuccess);
    // The box spans y 1..7 and so reaches the surface at 1.5. With cells of 4 units, x = 5 and z =
    // 9 fall in cell (1, 2).
    const float center[3] = {5.0f, 4.0f, 9.0f}, extents[3] = {1, 3, 1};
    float nearest[3];
    const uint64_t ref = m.mesh->findNearestPoly(center, extents, nearest);
    EXPECT_EQ(ref, m.cellRef(d, 1, 2));
    EXPECT_NEAR(nearest[0], 5.0f, 1e-4f);
    EXPECT_NEAR(nearest[1], 1.5f, 1e-4f);
    EXPECT_NEAR(nearest[2], 9.0f, 1e-4f);
    const float far[3] = {100, 0, 100};
    EXPECT_EQ(m.mesh->findNearestPoly(far, extents, nearest), 0u);
    // A search that finds nothing overwrites the point: nearest[0] held about 5 from the search
    // before.
    EXPECT_EQ(nearest[0], 0.0f);
}
} // namespace
} // namespace NavMeshTests

/*
 * Stores navigation mesh tiles and the links that join their polygons, and answers reference
 * lookups and box queries over them. addTile checks a blob, points a tile record into it, links
 * its polygons to each other and to neighbouring tiles, then retries off-mesh connections that
 * still have a loose end; removeTile undoes this. Tiles, links and connections live in free lists
 * whose growth moves the records, so code holds indices or references and takes pointers only
 * after an allocation. References carry a generation that changes on removal, which makes old ones
 * fail. init must succeed before a tile can be added.
 */
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Must stay a power of two, because init derives the bucket mask as this count minus one.
constexpr int kTileBucketCount = 1024;
// Tiles of different layers share a cell; lookups that use this buffer size see at most this many
// of them.
constexpr int kMaxNeighbourTiles = 32;
constexpr int kMaxEdgePoints = 64;
// Sizes the point and slab buffers on the stack in connectExtLinks and findConnectingPolys, so it
// must also be the limit passed to getPolyEdgeDetailPoints.
constexpr int kMaxKeptEdgePoints = 16;
// One polygon edge gets at most this many links into one neighbouring tile; further matches are
// not looked for.
constexpr int kMaxConnectingPolys = 4;
constexpr int kQueryBatch = 32;
constexpr unsigned kMaxTileSlots = 1u << 28;       // the reference's tile field
constexpr unsigned kMaxConnectionSlots = 1u << 16; // the reference's index field
constexpr int kMaxTilePolygons = 1 << 16;          // the reference's index field

// Byte offsets of the sections of a blob, from the header's counts, in 64 bits.
struct TileLayout
{
    int64_t vertices, polygons, detailRecords, detailVertices, detailTriangles, treeNodes, total;
};

// Each section starts where the one before it ends, so two vertices put the polygons 24 bytes
// after the header. The counts are widened before they are multiplied, which keeps a huge count
// from wrapping to a plausible total. Negative counts must be refused before this is called.
TileLayout LayoutOf(const dtMeshHeader& h)
{
    TileLayout l;
    l.vertices = sizeof(dtMeshHeader);
    l.polygons = l.vertices + 12 * static_cast<int64_t>(h.vertexCount);
    l.detailRecords = l.polygons + 32 * static_cast<int64_t>(h.polygonCount);
    l.detailVertices = l.detailRecords + 12 * static_cast<int64_t>(h.detailRecordCount);
    l.detailTriangles = l.detailVertices + 12 * static_cast<int64_t>(h.detailVertexCount);
    l.treeNodes = l.detailTriangles + 8 * static_cast<int64_t>(h.detailTriangleCount);
    l.total = l.treeNodes + 16 * static_cast<int64_t>(h.treeNodeCount);
    return l;
}

bool AllFinite(const float* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// The checks beyond the format's own: every index and range the mesh and its queries follow,
// so that nothing reads outside the blob or loops on a bad tree. The size already matches.
NavStatus ValidateTileContents(uint8_t* blob, const dtMeshHeader& h, const TileLayout& l)
{
    const NavStatus invalid = kNavFailure | kNavInvalidParam;
    // Detail records are found by polygon index, so there has to be exactly one for each polygon.
    // A polygon index also has to fit the 16 low bits of a reference.
    if (h.polygonCount > kMaxTilePolygons || h.detailRecordCount != h.polygonCount)
        return invalid;
    if (!AllFinite(h.boundsMin, 3) || !AllFinite(h.boundsMax, 3) || !std::isfinite(h.treeScale))
        return invalid;
    const float* vertices = reinterpret_cast<const float*>(blob + l.vertices);
    const float* detailVertices = reinterpret_cast<const float*>(blob + l.detailVertices);
    if (!AllFinite(vertices, 3 * static_cast<int64_t>(h.vertexCount)) ||
        !AllFinite(detailVertices, 3 * static_cast<int64_t>(h.detailVertexCount)))
        return invalid;
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(blob + l.polygons);
    const dtDetailMesh* details = reinterpret_cast<const dtDetailMesh*>(blob + l.detailRecords);
    const dtDetailTriangle* triangles = reinterpret_cast<const dtDetailTriangle*>(blob + l.detailTriangles);
    for (int i = 0; i < h.polygonCount; ++i)
    {
        const dtPoly& p = polys[i];
        if (p.vertexCount < 3 || p.vertexCount > kNavMaxPolyVertices || p.area > 31)
            return invalid;
        for (int j = 0; j < p.vertexCount; ++j)
        {
            if (p.vertexIndices[j] >= h.vertexCount)
                return invalid;
            // Adjacency has three forms: 0 for no neighbour, the portal bit plus a side for an
            // edge on the tile border, or a neighbour's index plus one. With 5 polygons the value
            // 5 is therefore valid and names polygon 4, while 6 is refused.
            uint16_t adjacency = p.adjacency[j];
            if ((adjacency & kNavPortalBit) != 0)
            {
                if ((adjacency & 0x7FFF) >= kNavSideCount)
                    return invalid;
            }
            else if (adjacency != 0 && adjacency > h.polygonCount)
                return invalid;
        }
        const dtDetailMesh& d = details[i];
        // The sums are formed in 64 bits, so a large first index cannot wrap round and pass as a
        // small one.
        if (static_cast<int64_t>(d.firstVertex) + d.vertexCount > h.detailVertexCount ||
            static_cast<int64_t>(d.firstTriangle) + d.triangleCount > h.detailTriangleCount)
            return invalid;
        // Triangle corners index the polygon's own vertices and its detail vertices as one range.
        // A polygon with 4 vertices and 2 detail vertices accepts 0 to 5.
        const int limit = p.vertexCount + d.vertexCount;
        for (int t = 0; t < d.triangleCount; ++t)
        {
            const dtDetailTriangle& tri = triangles[d.firstTriangle + t];
            if (tri.vertices[0] >= limit || tri.vertices[1] >= limit || tri.vertices[2] >= limit)
                return invalid;
        }
    }
    const dtTileBVNode* nodes = reinterpret_cast<const dtTileBVNode*>(blob + l.treeNodes);
    for (int i = 0; i < h.treeNodeCount; ++i)
    {
        int64_t index = nodes[i].index;
        // A leaf must name an existing polygon. An inner node's index is minus the distance to
        // skip, and the landing point may be at most the end of the array: node 3 with index -5
        // needs at least 8 nodes. As the skip is at least 1, a walk over the tree always moves
        // forward.
        if (index >= 0 ? index >= h.polygonCount : i - index > h.treeNodeCount)
            return invalid;
    }
    return kNavSuccess;
}

int OppositeSide(int side)
{
    // Sides are numbered round the tile in eight steps, so the opposite one is four further on,
    // modulo 8: side 6 gives 10 & 7 = 2.
    return (side + 4) & 7;
}

// The neighbour cell of side; false when it lies beyond the range of int.
bool NeighbourCell(int x, int y, int side, int& nx, int& ny)
{
    // Even sides share a full border with the tile, odd sides are the diagonal cells. Side 0 is +x
    // and side 2 is +y, where a cell's y runs along world z. OppositeSide relies on this order.
    static const int kOffsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    int64_t cx = static_cast<int64_t>(x) + kOffsets[side][0];
    int64_t cy = static_cast<int64_t>(y) + kOffsets[side][1];
    if (cx < INT_MIN || cx > INT_MAX || cy < INT_MIN || cy > INT_MAX)
        return false;
    nx = static_cast<int>(cx);
    ny = static_cast<int>(cy);
    return true;
}

// 0..1 with NaN as 0, so a degenerate edge never makes an out-of-range byte.
float Clamp01(float t)
{
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// Border points of an edge as (u, y): u runs along the border.
int MakeDetailEdgeSlabs(const float* points, int count, int side, float* slabs)
{
    for (int i = 0; i < count; ++i)
    {
        const float* p = &points[i * 3];
        // Sides 0 and 4 lie at a constant x, so the border runs along z; sides 2 and 6 are the
        // reverse.
        if (side == 0 || side == 4)
        {
            slabs[i * 2] = p[2];
            slabs[i * 2 + 1] = p[1];
        }
        else if (side == 2 || side == 6)
        {
            slabs[i * 2] = p[0];
            slabs[i * 2 + 1] = p[1];
        }
        else
        {
            // Diagonal sides get slabs of zero width, which SlabsOverlap never accepts, so no
            // links are made across a corner.
            slabs[i * 2] = 0.0f;
            slabs[i * 2 + 1] = 0.0f;
        }
    }
    // Slabs must run towards growing u, as SlabsOverlap and the range computation take the first
    // point as the low end. Edges on the two sides of a border may be listed in opposite
    // directions: u values 8, 5, 2 become 2, 5, 8, and the heights move with them.
    if (count > 0 && !(slabs[0] < slabs[(count - 1) * 2]))
    {
        for (int i = 0, j = count - 1; i < j; ++i, --j)
        {
            std::swap(slabs[i * 2], slabs[j * 2]);
            std::swap(slabs[i * 2 + 1], slabs[j * 2 + 1]);
        }
    }
    return count;
}

// The height at u on the line from a0 to a1. The two must differ in u; SlabsOverlap calls this
// only after finding a common interval, which implies a width of at least about 0.02.
float HeightOnSlab(const float* a0, const float* a1, float u)
{
    return a0[1] + (a1[1] - a0[1]) * (u - a0[0]) / (a1[0] - a0[0]);
}

// Tells whether two border profiles share a stretch of u on which their heights come close enough
// to walk across. It compares each segment of one with each segment of the other, so one matching
// stretch is enough.
bool SlabsOverlap(const float* a, int na, const float* b, int nb, float thresholdSqr)
{
    for (int i = 0; i + 1 < na; ++i)
    {
        const float* a0 = &a[i * 2];
        const float* a1 = &a[(i + 1) * 2];
        for (int j = 0; j + 1 < nb; ++j)
        {
            const float* b0 = &b[j * 2];
            const float* b1 = &b[(j + 1) * 2];
            // Each segment is shortened by 0.01 at both ends, so edges that merely touch do not
            // connect. For 0..2 and 2..4 this gives lo = 2.01 and hi = 1.99, and the pair is
            // skipped.
            float lo = std::max(a0[0] + 0.01f, b0[0] + 0.01f);
            float hi = std::min(a1[0] - 0.01f, b1[0] - 0.01f);
            if (lo > hi)
                continue;
            float dmin = HeightOnSlab(b0, b1, lo) - HeightOnSlab(a0, a1, lo);
            float dmax = HeightOnSlab(b0, b1, hi) - HeightOnSlab(a0, a1, hi);
            // Opposite signs mean the lines cross inside the stretch. Otherwise one end must have
            // a gap within the threshold: with a threshold of 0.2, squared 0.04, a gap of -0.15
            // gives 0.0225 and passes.
            if (dmin * dmax < 0.0f || dmin * dmin <= thresholdSqr || dmax * dmax <= thresholdSqr)
                return true;
        }
    }
    return false;
}

// The coordinate that stays constant along a side, the counterpart of the u in the slabs. Diagonal
// sides give 0.
float BorderCoordinate(const float* p, int side)
{
    if (side == 0 || side == 4)
        return p[0];
    if (side == 2 || side == 6)
        return p[2];
    return 0.0f;
}

// Polygon query that keeps the polygon nearest to a point (no filter: off-mesh snapping).
class NearestPolyInMesh : public dtQueryCallback
{
public:
    NearestPolyInMesh(const dtNavMesh& mesh, const float* center) : m_Mesh(mesh), m_Center(center) {}

    void processPolygons(const dtMeshTile* tile, const uint64_t* refs, const dtPoly** polygons, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // closestPointOnPolyInTile leaves this untouched for a polygon without detail
            // triangles. The squared distance then overflows to infinity and the polygon cannot
            // win.
            float closest[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
            m_Mesh.closestPointOnPolyInTile(tile, polygons[i], m_Center, closest);
            float d = dtVdistSqr(m_Center, closest);
            // The strict comparison keeps the first polygon visited when two are equally near.
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                dtVcopy(m_BestPoint, closest);
            }
        }
    }

    // The mesh and the centre are referred to, not copied, so both must outlive the query. A best
    // reference of 0 means that nothing was found.
    const dtNavMesh& m_Mesh;
    const float* m_Center;
    float m_BestDistance = FLT_MAX;
    uint64_t m_BestRef = 0;
    float m_BestPoint[3] = {0.0f, 0.0f, 0.0f};
};
} // namespace

// ---- creation ----

dtNavMesh::dtNavMesh() : m_TileMinX(INT_MAX), m_TileMinY(INT_MAX), m_TileMaxX(INT_MIN), m_TileMaxY(INT_MIN) {}

// Free slots are recognised by their null header. A blob is freed only when the tile was added
// with the owning flag; other blobs stay with whoever supplied them.
dtNavMesh::~dtNavMesh()
{
    for (unsigned i = 0; i < m_TileSlots.capacity; ++i)
    {
        dtMeshTile& tile = m_TileSlots.items[i];
        if (tile.header == nullptr)
            continue;
        if (tile.flags & kNavTileOwnsBlob)
            dtFree(tile.blob);
        dtFree(tile.firstLinks);
    }
    dtFree(m_TileBuckets);
    m_TileSlots.destroy();
    m_LinkSlots.destroy();
    m_ConnectionSlots.destroy();
}

// Constructs the mesh in memory from the module's own allocator, so it has to be released with
// dtFreeNavMesh and not with delete. Returns null when memory runs out.
dtNavMesh* dtAllocNavMesh()
{
    void* memory = dtAllocBytes(sizeof(dtNavMesh));
    if (memory == nullptr)
        return nullptr;
    return new (memory) dtNavMesh();
}

void dtFreeNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    // Placement new needs an explicit destructor call; it frees the tables before the object's own
    // memory goes.
    mesh->~dtNavMesh();
    dtFree(mesh);
}

NavStatus dtNavMesh::init(const dtNavMeshParams& params)
{
    // The polygon query divides by the tile size: a zero, negative or non-finite one would make it
    // walk an unbounded range of cells.
    if (!(params.tileSize > 0.0f) || !std::isfinite(params.tileSize))
        return kNavFailure | kNavInvalidParam;
    m_Params = params;
    m_TileBucketCount = kTileBucketCount;
    m_TileBucketMask = kTileBucketCount - 1;
    dtFree(m_TileBuckets);
    m_TileBuckets = static_cast<int*>(dtAllocBytes(sizeof(int) * kTileBucketCount));
    if (m_TileBuckets == nullptr)
        return kNavFailure | kNavOutOfMemory;
    // -1 marks an empty chain, because slot 0 is a valid tile.
    for (int i = 0; i < kTileBucketCount; ++i)
        m_TileBuckets[i] = -1;
    return kNavSuccess;
}

// ---- tile lookup ----

uint32_t dtNavMesh::bucketOf(int x, int y) const
{
    // Unsigned arithmetic makes negative cells and overflow well defined. Different cells can
    // share a bucket, so lookups still compare coordinates.
    uint32_t h = 0x8DA6B343u * static_cast<uint32_t>(x) + 0xD8163841u * static_cast<uint32_t>(y);
    return h & m_TileBucketMask;
}

dtMeshTile* dtNavMesh::getTileAt(uint32_t layer, int x, int y) const
{
    if (m_TileBuckets == nullptr)
        return nullptr;
    // Removed tiles are unlinked from their bucket before their record is cleared, so each tile on
    // a chain has a header to read.
    for (int i = m_TileBuckets[bucketOf(x, y)]; i != -1; i = m_TileSlots.items[i].next)
    {
        dtMeshTile& tile = m_TileSlots.items[i];
        if (tile.header->x == x && tile.header->y == y && tile.layer == layer)
            return &tile;
    }
    return nullptr;
}

int dtNavMesh::getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    if (m_TileBuckets == nullptr)
        return 0;
    int n = 0;
    // Tiles come out newest first, and those beyond maxTiles are left out without notice to the
    // caller.
    for (int i = m_TileBuckets[bucketOf(x, y)]; i != -1 && n < maxTiles; i = m_TileSlots.items[i].next)
    {
        dtMeshTile& tile = m_TileSlots.items[i];
        if (tile.header->x == x && tile.header->y == y)
            tiles[n++] = &tile;
    }
    return n;
}

int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    // An array of mutable tile pointers cannot be passed as one of const pointers, so the results
    // go through a local one. This caps the answer at 32 whatever maxTiles says.
    dtMeshTile* found[kMaxNeighbourTiles];
    int n = getTilesAt(x, y, found, std::min(maxTiles, kMaxNeighbourTiles));
    for (int i = 0; i < n; ++i)
        tiles[i] = found[i];
    return n;
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    int nx, ny;
    if (!NeighbourCell(x, y, side & 7, nx, ny))
        return 0;
    return getTilesAt(nx, ny, tiles, maxTiles);
}

// Gives 0 when the cell has no tile on that layer, since getPolyRefBase turns null into 0.
uint64_t dtNavMesh::getTileRefAt(uint32_t layer, int x, int y) const
{
    return getPolyRefBase(getTileAt(layer, x, y));
}

// Compares the generation only and does not look at the header, so a caller that needs tile
// contents must check the header too, as isValidPolyRef does.
const dtMeshTile* dtNavMesh::getTileByRef(uint64_t ref) const
{
    if (ref == 0)
        return nullptr;
    uint32_t index = dtRefTile(ref);
    if (index >= m_TileSlots.capacity)
        return nullptr;
    const dtMeshTile& tile = m_TileSlots.items[index];
    if (static_cast<uint32_t>(tile.generation) != dtRefGeneration(ref))
        return nullptr;
    return &tile;
}

dtMeshTile* dtNavMesh::getTileByRefMutable(uint64_t ref)
{
    return const_cast<dtMeshTile*>(getTileByRef(ref));
}

// The slot index comes from pointer subtraction, so the tile must be an element of the slot array
// and not a view or a copy. The index field is left 0, which lets callers OR in a polygon index to
// get a full reference.
uint64_t dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    uint32_t index = static_cast<uint32_t>(tile - m_TileSlots.items);
    return dtEncodeRef(static_cast<uint32_t>(tile->generation), index, kNavRefTypeGround, 0);
}

// ---- references ----

NavStatus dtNavMesh::getTileAndPolyByRef(uint64_t ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (ref == 0)
        return kNavFailure;
    uint32_t index = dtRefTile(ref);
    if (index >= m_TileSlots.capacity)
        return kNavFailure | kNavInvalidParam;
    const dtMeshTile& t = m_TileSlots.items[index];
    if (static_cast<uint32_t>(t.generation) != dtRefGeneration(ref) || t.header == nullptr)
        return kNavFailure | kNavInvalidParam;
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        *tile = nullptr;
        *poly = nullptr;
        return kNavSuccess;
    }
    if (dtRefIndex(ref) >= static_cast<uint32_t>(t.header->polygonCount))
        return kNavFailure | kNavInvalidParam;
    *tile = &t;
    *poly = &t.polygons[dtRefIndex(ref)];
    return kNavSuccess;
}

// Checks neither slot, generation nor polygon index, so it is only for references already known to
// be valid. Off-mesh references give null for both results, as they have no polygon.
void dtNavMesh::getTileAndPolyByRefUnsafe(uint64_t ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        *tile = nullptr;
        *poly = nullptr;
        return;
    }
    const dtMeshTile& t = m_TileSlots.items[dtRefTile(ref)];
    *tile = &t;
    *poly = &t.polygons[dtRefIndex(ref)];
}

// Ground references need a live tile with a matching generation and a polygon index in range;
// off-mesh references need a live connection. Other reference types are never valid.
bool dtNavMesh::isValidPolyRef(uint64_t ref) const
{
    if (ref == 0)
        return false;
    if (dtRefType(ref) == kNavRefTypeOffMesh)
        return getOffMeshConnection(ref) != nullptr;
    if (dtRefType(ref) != kNavRefTypeGround)
        return false;
    const dtMeshTile* tile = getTileByRef(ref);
    return tile != nullptr && tile->header != nullptr &&
           dtRefIndex(ref) < static_cast<uint32_t>(tile->header->polygonCount);
}

const dtOffMeshConnection* dtNavMesh::getOffMeshConnection(uint64_t ref) const
{
    if (dtRefType(ref) != kNavRefTypeOffMesh)
        return nullptr;
    uint32_t index = dtRefIndex(ref);
    if (index >= m_ConnectionSlots.capacity)
        return nullptr;
    const dtOffMeshConnection& c = m_ConnectionSlots.items[index];
    // Both tests are needed: the generation rejects references to a former user of the slot, and
    // inUse rejects a slot that is free at the moment.
    if (!c.inUse || static_cast<uint32_t>(c.generation) != dtRefGeneration(ref))
        return nullptr;
    return &c;
}

// Goes through the const lookup so that both forms apply the same validity checks.
dtOffMeshConnection* dtNavMesh::getOffMeshConnectionMutable(uint64_t ref)
{
    return const_cast<dtOffMeshConnection*>(getOffMeshConnection(ref));
}

// Gives the head of a polygon's or a connection's link list, or null when the reference is stale
// or has no links. The pointer leads into the link array and is invalid once another link is
// allocated and the array grows.
const dtLink* dtNavMesh::getFirstLink(uint64_t ref) const
{
    int head = -1;
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        const dtOffMeshConnection* c = getOffMeshConnection(ref);
        if (c == nullptr)
            return nullptr;
        head = c->linkHead;
    }
    else
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (dtRefType(ref) != kNavRefTypeGround || NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
            return nullptr;
        head = tile->firstLinks[dtRefIndex(ref)];
    }
    return head == -1 ? nullptr : &m_LinkSlots.items[head];
}

uint32_t dtNavMesh::getPolyFlags(uint64_t ref) const
{
    // Left uninitialised because getPolyFlagsAndArea sets its results before anything can fail.
    uint32_t flags;
    uint8_t area;
    getPolyFlagsAndArea(ref, &flags, &area);
    return flags;
}

uint8_t dtNavMesh::getPolyArea(uint64_t ref) const
{
    uint32_t flags;
    uint8_t area;
    getPolyFlagsAndArea(ref, &flags, &area);
    return area;
}

void dtNavMesh::getPolyFlagsAndArea(uint64_t ref, uint32_t* flags, uint8_t* area) const
{
    // Zeroes come first, so a stale reference reads as no flags and area 0. Either pointer may be
    // null.
    if (flags != nullptr)
        *flags = 0;
    if (area != nullptr)
        *area = 0;
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        const dtOffMeshConnection* c = getOffMeshConnection(ref);
        if (c == nullptr)
            return;
        if (flags != nullptr)
            *flags = c->flags;
        if (area != nullptr)
            *area = c->area;
        return;
    }
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtRefType(ref) != kNavRefTypeGround || NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return;
    if (flags != nullptr)
        *flags = poly->flags;
    if (area != nullptr)
        *area = poly->area;
}

// positions needs room for three floats per vertex and neighbours for maxPerEdge references per
// edge; either may be null. Returns the vertex count, or 0 for a reference that is not a live
// ground polygon.
int dtNavMesh::getPolyGeometry(uint64_t ref, float* positions, uint64_t* neighbours, int maxPerEdge) const
{
    if (dtRefType(ref) != kNavRefTypeGround)
        return 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    const int n = poly->vertexCount;
    if (positions != nullptr)
    {
        for (int i = 0; i < n; ++i)
            dtVcopy(&positions[i * 3], &tile->vertices[poly->vertexIndices[i] * 3]);
    }
    if (neighbours != nullptr)
    {
        for (int i = 0; i < n * maxPerEdge; ++i)
            neighbours[i] = 0;
        for (int l = tile->firstLinks[dtRefIndex(ref)]; l != -1; l = m_LinkSlots.items[l].next)
        {
            const dtLink& link = m_LinkSlots.items[l];
            // A polygon's list also holds links to off-mesh connections. Their edge field is the
            // connection's end number, not a polygon edge, so they must not be filed here.
            if (dtRefType(link.target) != kNavRefTypeGround || link.edge >= n)
                continue;
            // Each edge owns a run of maxPerEdge slots: with 4 per edge, edge 2 uses 8 to 11.
            // Unused slots stay 0, and links beyond the run are dropped.
            uint64_t* slots = &neighbours[link.edge * maxPerEdge];
            for (int k = 0; k < maxPerEdge; ++k)
            {
                if (slots[k] == 0)
                {
                    slots[k] = link.target;
                    break;
                }
            }
        }
    }
    return n;
}

// ---- links ----

int dtNavMesh::allocLink()
{
    // May grow the array and move all links, so a dtLink pointer or reference taken earlier must
    // not be used afterwards. Gives -1 when no slot can be had.
    return m_LinkSlots.alloc();
}

void dtNavMesh::freeLink(int index)
{
    m_LinkSlots.release(index);
}

// Links polygons that share an edge inside one tile. Each polygon adds only its own outgoing
// links; the way back comes from the neighbour's own adjacency entry.
void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const uint64_t base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polygonCount; ++i)
    {
        const dtPoly& poly = tile->polygons[i];
        // New links go to the front of the list, so walking the edges backwards leaves them in
        // ascending order: a quad inserts 3, 2, 1, 0 and reads 0, 1, 2, 3.
        for (int j = poly.vertexCount - 1; j >= 0; --j)
        {
            uint16_t adjacency = poly.adjacency[j];
            if (adjacency == 0 || (adjacency & kNavPortalBit) != 0)
                continue;
            int index = allocLink();
            // Without a free slot the link is left out and the rest of the tile is still
            // connected.
            if (index == -1)
                continue;
            dtLink& link = m_LinkSlots.items[index];
            // The stored adjacency is one more than the polygon index, so it is reduced by one
            // before it fills the low bits of the tile's base reference.
            link.target = base | static_cast<uint64_t>(adjacency - 1);
            link.edge = static_cast<uint8_t>(j);
            link.side = kNavLinkInsideTile;
            link.rangeMin = 0;
            link.rangeMax = 0;
            link.next = tile->firstLinks[i];
            tile->firstLinks[i] = index;
        }
    }
}

// Collects the points that shape one polygon edge: its two ends and the detail vertices lying on
// it, ordered from start to end and thinned to maxPoints. The ends are always kept, so the result
// has at least two points and the buffer must hold that many even if maxPoints is smaller.
int dtNavMesh::getPolyEdgeDetailPoints(const dtMeshTile* tile, const dtPoly* poly, int edge, float* points,
                                       int maxPoints) const
{
    struct EdgePoint
    {
        float t;
        float p[3];
    };
    const float* va = &tile->vertices[poly->vertexIndices[edge] * 3];
    const float* vb = &tile->vertices[poly->vertexIndices[(edge + 1) % poly->vertexCount] * 3];
    float dx = vb[0] - va[0], dz = vb[2] - va[2];
    float len = std::sqrt(dx * dx + dz * dz);
    // An edge without horizontal length gets 0, which gives every detail vertex tt = 0 and so
    // leaves just the two ends.
    float inv = len > 0.0f ? 1.0f / len : 0.0f;

    EdgePoint list[kMaxEdgePoints];
    int n = 2;
    list[0].t = 0.0f;
    dtVcopy(list[0].p, va);
    list[1].t = 1.0f;
    dtVcopy(list[1].p, vb);

    // The record index is the polygon's position in its tile, so poly must point into
    // tile->polygons.
    const dtDetailMesh& detail = tile->detailRecords[poly - tile->polygons];
    for (int k = 0; k < detail.vertexCount; ++k)
    {
        const float* v = &tile->detailVertices[(detail.firstVertex + k) * 3];
        float t;
        // The limit is a squared distance: a vertex counts as on the edge when it is within 0.01
        // of it horizontally. Height is ignored, since height is what these vertices add.
        if (dtDistancePtSegSqr2D(v, va, vb, t) >= 0.0001f)
            continue;
        float tt = inv * std::sqrt(dtVdist2DSqr(va, v));
        // Positions this close to 0 or 1 would repeat an end point.
        if (n >= kMaxEdgePoints || tt < 0.0001f || tt > 0.9999f)
            continue;
        int at = 0;
        // Keeps the list sorted by t. The last entry has t = 1 and tt is at most 0.9999, so an
        // insertion never lands after the end point.
        while (at < n && list[at].t < tt)
            ++at;
        for (int m = n; m > at; --m)
            list[m] = list[m - 1];
        list[at].t = tt;
        dtVcopy(list[at].p, v);
        ++n;
    }

    // Keep the points that shape the edge most: drop the interior point nearest to the line
    // through its neighbours until the list fits.
    while (n > maxPoints && n > 2)
    {
        // All distances are computed again in each pass, because removing a point gives its
        // neighbours a new line to be measured against.
        int drop = 1;
        float dropDistance = FLT_MAX;
        for (int i = 1; i + 1 < n; ++i)
        {
            float t;
            float d = dtDistancePtSegSqr(list[i].p, list[i - 1].p, list[i + 1].p, t);
            if (d < dropDistance)
            {
                dropDistance = d;
                drop = i;
            }
        }
        for (int i = drop; i + 1 < n; ++i)
            list[i] = list[i + 1];
        --n;
    }
    for (int i = 0; i < n; ++i)
        dtVcopy(&points[i * 3], list[i].p);
    return n;
}

// Finds polygons of the other tile whose border edge meets the given edge points. side is the side
// of the other tile that faces the source, so callers pass the opposite of their own. For each hit
// it stores a reference and the shared stretch along the border, in world units.
int dtNavMesh::findConnectingPolys(const float* points, int pointCount, const dtMeshTile* other, int side,
                                   uint64_t* refs, float* ranges, int maxPolys) const
{
    if (pointCount < 2 || other == nullptr)
        return 0;
    // Room for 16 points, so pointCount must not exceed kMaxKeptEdgePoints.
    float sourceSlabs[kMaxKeptEdgePoints * 2];
    MakeDetailEdgeSlabs(points, pointCount, side, sourceSlabs);
    const float c = BorderCoordinate(points, side);
    // The cell size serves as the allowed height gap between the two edges; it is squared to suit
    // SlabsOverlap.
    const float thresholdSqr = m_Params.cellSize * m_Params.cellSize;
    const uint16_t wanted = static_cast<uint16_t>(kNavPortalBit | side);
    const uint64_t base = getPolyRefBase(other);

    int found = 0;
    for (int i = 0; i < other->header->polygonCount && found < maxPolys; ++i)
    {
        const dtPoly* poly = &other->polygons[i];
        for (int j = 0; j < poly->vertexCount; ++j)
        {
            if (poly->adjacency[j] != wanted)
                continue;
            const float* va = &other->vertices[poly->vertexIndices[j] * 3];
            // Both edges must lie on the same border line within 0.01. This cheap test runs before
            // the detail points are gathered.
            if (std::fabs(c - BorderCoordinate(va, side)) > 0.01f)
                continue;
            float targetPoints[kMaxKeptEdgePoints * 3];
            int m = getPolyEdgeDetailPoints(other, poly, j, targetPoints, kMaxKeptEdgePoints);
            float targetSlabs[kMaxKeptEdgePoints * 2];
            MakeDetailEdgeSlabs(targetPoints, m, side, targetSlabs);
            if (!SlabsOverlap(sourceSlabs, pointCount, targetSlabs, m, thresholdSqr))
                continue;
            refs[found] = base | static_cast<uint64_t>(i);
            // The shared stretch goes from the larger start to the smaller end: 0..6 and 4..10
            // give 4..6.
            ranges[found * 2] = std::max(sourceSlabs[0], targetSlabs[0]);
            ranges[found * 2 + 1] = std::min(sourceSlabs[(pointCount - 1) * 2], targetSlabs[(m - 1) * 2]);
            ++found;
            // A polygon is reported once, for its first matching edge, so it cannot take up
            // several of the few result slots.
            break;
        }
    }
    return found;
}

// Adds links from tile to other only, so a full connection takes a second call with the tiles
// exchanged and the opposite side, as addTile does. Tiles on different layers are never joined.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* other, int side)
{
    if (tile == nullptr || other == nullptr || tile->layer != other->layer || tile->header->polygonCount <= 0)
        return;
    for (int i = 0; i < tile->header->polygonCount; ++i)
    {
        const dtPoly* poly = &tile->polygons[i];
        for (int j = 0; j < poly->vertexCount; ++j)
        {
            uint16_t adjacency = poly->adjacency[j];
            if ((adjacency & kNavPortalBit) == 0 || (adjacency & 0xFF) != side)
                continue;
            float points[kMaxKeptEdgePoints * 3];
            int n = getPolyEdgeDetailPoints(tile, poly, j, points, kMaxKeptEdgePoints);
            uint64_t refs[kMaxConnectingPolys];
            float ranges[kMaxConnectingPolys * 2];
            int count = findConnectingPolys(points, n, other, OppositeSide(side), refs, ranges, kMaxConnectingPolys);
            const float* va = &tile->vertices[poly->vertexIndices[j] * 3];
            const float* vb = &tile->vertices[poly->vertexIndices[(j + 1) % poly->vertexCount] * 3];
            // The coordinate that varies along the border, z for sides 0 and 4, matching the u
            // that MakeDetailEdgeSlabs uses.
            const int axis = (side == 0 || side == 4) ? 2 : 0;
            for (int k = 0; k < count; ++k)
            {
                int index = allocLink();
                if (index == -1)
                    continue;
                dtLink& link = m_LinkSlots.items[index];
                link.target = refs[k];
                link.edge = static_cast<uint8_t>(j);
                link.side = static_cast<uint8_t>(side);
                float span = vb[axis] - va[axis];
                // Turns the shared stretch into fractions of this edge. For an edge from z = 10 to
                // 20 and a stretch of 12.5 to 15 they are 0.25 and 0.5, stored as bytes 63 and
                // 127.
                float tmin = (ranges[k * 2] - va[axis]) / span;
                float tmax = (ranges[k * 2 + 1] - va[axis]) / span;
                // An edge running towards smaller coordinates yields the fractions in reverse, so
                // they are put back in order.
                if (tmin > tmax)
                    std::swap(tmin, tmax);
                link.rangeMin = static_cast<uint8_t>(Clamp01(tmin) * 255.0f);
                link.rangeMax = static_cast<uint8_t>(Clamp01(tmax) * 255.0f);
                link.next = tile->firstLinks[i];
                tile->firstLinks[i] = index;
            }
        }
    }
}

// Removes the first link leading from one polygon or connection to another, in that direction
// only. Does nothing when from is stale or has no such link, so callers may use it without
// checking.
void dtNavMesh::removeLinkBetween(uint64_t from, uint64_t to)
{
    int* head = nullptr;
    dtOffMeshConnection* connection = nullptr;
    if (dtRefType(from) == kNavRefTypeOffMesh)
    {
        connection = getOffMeshConnectionMutable(from);
        if (connection == nullptr)
            return;
        head = &connection->linkHead;
    }
    else
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (dtRefType(from) != kNavRefTypeGround || NavStatusFailed(getTileAndPolyByRef(from, &tile, &poly)))
            return;
        head = &const_cast<dtMeshTile*>(tile)->firstLinks[dtRefIndex(from)];
    }
    // at points to the field that holds the current index, so the list head and a link in the
    // middle are unhooked by the same assignment.
    for (int* at = head; *at != -1; at = &m_LinkSlots.items[*at].next)
    {
        int index = *at;
        dtLink& link = m_LinkSlots.items[index];
        if (link.target != to)
            continue;
        *at = link.next;
        // For a connection the link's edge is its end number. Clearing that end marks it as loose,
        // so the next added tile can attach it again.
        if (connection != nullptr)
            connection->ends[link.edge & 1].polygon = 0;
        // Freeing reuses the link's next field for the free chain, so the link must be out of its
        // list by now.
        freeLink(index);
        return;
    }
}

// Drops the links of all polygons in the tile together with the links that lead back to them. The
// tile's generation must still be the old one, as the links elsewhere are found by comparing whole
// references.
void dtNavMesh::unconnectLinks(dtMeshTile* tile)
{
    const uint64_t base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polygonCount; ++i)
    {
        // Detach the list first: a polygon may link to itself.
        int l = tile->firstLinks[i];
        tile->firstLinks[i] = -1;
        while (l != -1)
        {
            // Read before the link is freed, because freeLink overwrites next.
            int next = m_LinkSlots.items[l].next;
            removeLinkBetween(m_LinkSlots.items[l].target, base | static_cast<uint64_t>(i));
            freeLink(l);
            l = next;
        }
    }
}

// ---- tiles ----

NavStatus dtViewTileBlob(uint8_t* blob, int blobSize, dtMeshTile& view)
{
    // The view is cleared first, so a failed call leaves no pointers into a rejected blob.
    view = dtMeshTile();
    // The sections are read in place through float and integer pointers, hence the alignment to 4.
    // The header size is cast to int to keep the comparison signed, so a negative blobSize fails
    // as well.
    if (blob == nullptr || blobSize < static_cast<int>(sizeof(dtMeshHeader)) ||
        reinterpret_cast<uintptr_t>(blob) % 4 != 0)
        return kNavFailure | kNavInvalidParam;
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(blob);
    if (header->magic != kNavMeshMagic)
        return kNavFailure | kNavWrongMagic;
    if (header->version != kNavMeshVersion)
        return kNavFailure | kNavWrongVersion;
    // Has to come before the layout: a negative count would move later sections backwards and
    // could still add up to the right total.
    if (header->polygonCount < 0 || header->vertexCount < 0 || header->detailRecordCount < 0 ||
        header->detailVertexCount < 0 || header->detailTriangleCount < 0 || header->treeNodeCount < 0)
        return kNavFailure | kNavInvalidParam;
    const TileLayout layout = LayoutOf(*header);
    if (layout.total != blobSize)
        return kNavFailure;
    NavStatus valid = ValidateTileContents(blob, *header, layout);
    if (NavStatusFailed(valid))
        return valid;
    // Nothing is copied; the view points into the blob, which must stay in place as long as the
    // view or a tile made from it is used.
    view.header = header;
    view.vertices = reinterpret_cast<float*>(blob + layout.vertices);
    view.polygons = reinterpret_cast<dtPoly*>(blob + layout.polygons);
    view.detailRecords = reinterpret_cast<dtDetailMesh*>(blob + layout.detailRecords);
    view.detailVertices = reinterpret_cast<float*>(blob + layout.detailVertices);
    view.detailTriangles = reinterpret_cast<dtDetailTriangle*>(blob + layout.detailTriangles);
    // A null tree tells queryPolygonsInTile to test each polygon instead.
    view.treeNodes = header->treeNodeCount > 0 ? reinterpret_cast<dtTileBVNode*>(blob + layout.treeNodes) : nullptr;
    view.blob = blob;
    view.blobSize = blobSize;
    return kNavSuccess;
}

// On failure the caller still owns the blob, whatever the flags say. On success a blob with the
// owning flag is released through dtFree, so it must come from the matching allocator, and a blob
// without it must outlive the tile.
NavStatus dtNavMesh::addTile(uint8_t* blob, int blobSize, int flags, uint32_t layer, uint64_t* result)
{
    if (m_TileBuckets == nullptr)
        return kNavFailure | kNavInvalidParam;
    dtMeshTile view;
    const NavStatus valid = dtViewTileBlob(blob, blobSize, view);
    if (NavStatusFailed(valid))
        return valid;
    dtMeshHeader* header = view.header;
    // One tile per cell and layer: a replacement requires removing the old tile first.
    if (getTileAt(layer, header->x, header->y) != nullptr)
        return kNavFailure;

    int* firstLinks = nullptr;
    if (header->polygonCount > 0)
    {
        firstLinks = static_cast<int*>(dtAllocBytes(sizeof(int) * static_cast<size_t>(header->polygonCount)));
        if (firstLinks == nullptr)
            return kNavFailure | kNavOutOfMemory;
        for (int i = 0; i < header->polygonCount; ++i)
            firstLinks[i] = -1;
    }
    // Taken after the checks and the link heads, so a failure here has only that array to give
    // back. The allocation can move all tile records, which makes dtMeshTile pointers held from
    // before invalid.
    int slot = m_TileSlots.alloc(kMaxTileSlots);
    if (slot == -1)
    {
        dtFree(firstLinks);
        return kNavFailure | kNavOutOfMemory;
    }
    dtMeshTile* tile = &m_TileSlots.items[slot];
    uint32_t bucket = bucketOf(header->x, header->y);
    // next served the free list until now and chains the tiles of a bucket from here on.
    tile->next = m_TileBuckets[bucket];
    m_TileBuckets[bucket] = slot;
    tile->vertices = view.vertices;
    tile->polygons = view.polygons;
    tile->detailRecords = view.detailRecords;
    tile->detailVertices = view.detailVertices;
    tile->detailTriangles = view.detailTriangles;
    tile->treeNodes = view.treeNodes;
    tile->layer = layer;
    tile->header = header;
    tile->blob = blob;
    tile->blobSize = blobSize;
    tile->flags = flags;
    tile->firstLinks = firstLinks;

    connectIntLinks(tile);
    // Links are made in both directions, since each call fills the lists of its first tile only.
    // The new tile needs its header, layer and link heads set before this.
    for (int side = 0; side < kNavSideCount; ++side)
    {
        dtMeshTile* neighbours[kMaxNeighbourTiles];
        int n = getNeighbourTilesAt(header->x, header->y, side, neighbours, kMaxNeighbourTiles);
        for (int k = 0; k < n; ++k)
        {
            connectExtLinks(tile, neighbours[k], side);
            connectExtLinks(neighbours[k], tile, OppositeSide(side));
        }
    }
    // The range is widened before the waiting connections retry: their snapping queries polygons
    // within the range, and a tile that extends it must be found.
    ++m_LiveTileCount;
    m_TileMinX = std::min(m_TileMinX, header->x);
    m_TileMinY = std::min(m_TileMinY, header->y);
    m_TileMaxX = std::max(m_TileMaxX, header->x);
    m_TileMaxY = std::max(m_TileMaxY, header->y);
    // Connections with a loose end may now find a polygon in the new tile.
    connectOffMeshConnectionsToTile();

    if (result != nullptr)
        *result = getPolyRefBase(tile);
    return kNavSuccess;
}

// Takes a tile out and makes its references stale. The blob goes back through the out parameters
// when the caller owns it; when the mesh owned it, it is freed and they receive null and 0. Both
// may be null.
NavStatus dtNavMesh::removeTile(uint64_t ref, uint8_t** blob, int* blobSize)
{
    if (ref == 0)
        return kNavFailure | kNavInvalidParam;
    uint32_t slot = dtRefTile(ref);
    if (slot >= m_TileSlots.capacity)
        return kNavFailure | kNavInvalidParam;
    dtMeshTile* tile = &m_TileSlots.items[slot];
    if (static_cast<uint32_t>(tile->generation) != dtRefGeneration(ref) || tile->header == nullptr)
        return kNavFailure | kNavInvalidParam;

    // The bucket follows from the header's cell, so this must run before the blob is freed.
    for (int* at = &m_TileBuckets[bucketOf(tile->header->x, tile->header->y)]; *at != -1;
         at = &m_TileSlots.items[*at].next)
    {
        if (*at == static_cast<int>(slot))
        {
            *at = tile->next;
            break;
        }
    }
    // Both calls match links by references with the current generation, so they have to come
    // before it advances. unconnectLinks goes first and also detaches connection ends whose
    // polygon links back.
    unconnectLinks(tile);
    unconnectOffMeshConnectionsToTile(tile);

    if (tile->flags & kNavTileOwnsBlob)
    {
        dtFree(tile->blob);
        if (blob != nullptr)
            *blob = nullptr;
        if (blobSize != nullptr)
            *blobSize = 0;
    }
    else
    {
        if (blob != nullptr)
            *blob = tile->blob;
        if (blobSize != nullptr)
            *blobSize = tile->blobSize;
    }
    dtFree(tile->firstLinks);
    // A new generation makes references to the removed tile fail even after the slot is used
    // again. It is saved here because the reset below clears the record.
    const int generation = dtNextGeneration(tile->generation);
    *tile = dtMeshTile{};
    tile->generation = generation;
    // Comes after the reset, since it stores the free chain in the record's next field. The tile
    // range is not narrowed; queries simply find the cell empty.
    m_TileSlots.release(static_cast<int>(slot));
    --m_LiveTileCount;
    return kNavSuccess;
}

// ---- off-mesh connections ----

void dtNavMesh::advanceChangeStamp()
{
    // Counts in unsigned arithmetic so that wrapping is well defined, and skips 0: after
    // 0xFFFFFFFF comes 1.
    uint32_t next = static_cast<uint32_t>(m_ChangeStamp) + 1u;
    m_ChangeStamp = static_cast<int>(next == 0 ? 1u : next);
}

// Attaches each loose end of a connection to the nearest polygon within walking radius and climb.
// Ends already attached are skipped, so it can be called again whenever tiles arrive, and an end
// that finds nothing stays loose.
void dtNavMesh::connectOffMeshConnection(uint64_t ref)
{
    const float extents[3] = {m_Params.walkableRadius, m_Params.walkableClimb, m_Params.walkableRadius};
    for (int e = 0; e < 2; ++e)
    {
        dtOffMeshConnection* c = getOffMeshConnectionMutable(ref);
        if (c == nullptr || c->ends[e].polygon != 0)
            continue;
        float nearest[3];
        const uint64_t polygon = findNearestPoly(c->ends[e].position, extents, nearest);
        if (polygon == 0)
            continue;
        const float* position = c->ends[e].position;
        // The search uses a box and compares polygon bounds, so the nearest point can be out of
        // reach. With a radius of 0.5 an offset of 0.4 in both x and z fits the box, but its
        // squared length 0.32 exceeds 0.25.
        if (dtVdist2DSqr(position, nearest) > m_Params.walkableRadius * m_Params.walkableRadius ||
            std::fabs(nearest[1] - position[1]) > m_Params.walkableClimb)
            continue;
        dtVcopy(c->ends[e].snapPoint, nearest);
        c->ends[e].polygon = polygon;

        int index = allocLink();
        if (index != -1)
        {
            // Taken after allocLink because that may move the links. c stays valid, as connections
            // are kept in a different array.
            dtLink& link = m_LinkSlots.items[index];
            link.target = polygon;
            // For these links edge tells which end of the connection is meant, 0 for the start and
            // 1 for the end.
            link.edge = static_cast<uint8_t>(e);
            link.side = kNavLinkInsideTile;
            link.rangeMin = 0;
            link.rangeMax = 0;
            link.next = c->linkHead;
            c->linkHead = index;
        }
        // Without direction bit 0 the connection is one-way: the end polygon gets no link into it,
        // so it can be entered from the start only.
        if (e == 1 && (c->direction & 1) == 0)
            continue;
        dtMeshTile* tile = getTileByRefMutable(polygon);
        index = allocLink();
        if (index == -1)
            continue;
        dtLink& back = m_LinkSlots.items[index];
        back.target = ref;
        back.edge = static_cast<uint8_t>(e);
        back.side = kNavLinkInsideTile;
        back.rangeMin = 0;
        back.rangeMax = 0;
        back.next = tile->firstLinks[dtRefIndex(polygon)];
        tile->firstLinks[dtRefIndex(polygon)] = index;
    }
}

// Frees the connection's links and the polygons' links back to it. The list is detached first, and
// each next is read before its link is freed.
void dtNavMesh::unconnectOffMeshConnection(uint64_t ref)
{
    dtOffMeshConnection* c = getOffMeshConnectionMutable(ref);
    if (c == nullptr)
        return;
    int l = c->linkHead;
    c->linkHead = -1;
    while (l != -1)
    {
        int next = m_LinkSlots.items[l].next;
        removeLinkBetween(m_LinkSlots.items[l].target, ref);
        freeLink(l);
        l = next;
    }
}

void dtNavMesh::connectOffMeshConnectionsToTile()
{
    for (int i = m_LiveConnections; i != -1; i = m_ConnectionSlots.items[i].next)
    {
        const dtOffMeshConnection& c = m_ConnectionSlots.items[i];
        // Fully attached connections need no work. The reference is rebuilt from slot and
        // generation in the same form addOffMeshConnection returns.
        if (c.ends[0].polygon == 0 || c.ends[1].polygon == 0)
            connectOffMeshConnection(
                dtEncodeRef(static_cast<uint32_t>(c.generation), 0, kNavRefTypeOffMesh, static_cast<uint32_t>(i)));
    }
}

void dtNavMesh::unconnectOffMeshConnectionsToTile(const dtMeshTile* tile)
{
    const uint64_t base = getPolyRefBase(tile);
    for (int i = m_LiveConnections; i != -1; i = m_ConnectionSlots.items[i].next)
    {
        const uint64_t ref = dtEncodeRef(static_cast<uint32_t>(m_ConnectionSlots.items[i].generation), 0,
                                         kNavRefTypeOffMesh, static_cast<uint32_t>(i));
        for (int e = 0; e < 2; ++e)
        {
            uint64_t polygon = m_ConnectionSlots.items[i].ends[e].polygon;
            // Clearing the low 16 bits removes the polygon index, so the comparison holds for any
            // polygon of this tile. Ends still attached after unconnectLinks are those without a
            // link back, such as the far end of a one-way connection.
            if (polygon == 0 || (polygon & ~static_cast<uint64_t>(0xFFFF)) != base)
                continue;
            // Each pass removes one of the connection's links of this end, so the walk ends.
            for (;;)
            {
                int l = m_ConnectionSlots.items[i].linkHead;
                while (l != -1 && m_LinkSlots.items[l].edge != e)
                    l = m_LinkSlots.items[l].next;
                if (l == -1)
                    break;
                // Copied out because the first removal frees the link it comes from.
                uint64_t target = m_LinkSlots.items[l].target;
                removeLinkBetween(ref, target);
                removeLinkBetween(target, ref);
            }
            // Marks the end as loose, so that it is tried again when a tile is added.
            m_ConnectionSlots.items[i].ends[e].polygon = 0;
        }
    }
}

// Returns the new reference, or 0 when the mesh has no tiles or no slot is left. A non-zero result
// does not mean that both ends found a polygon; loose ends are tried again with each added tile.
uint64_t dtNavMesh::addOffMeshConnection(const dtOffMeshConnectionParams& params)
{
    if (m_LiveTileCount == 0)
        return 0;
    int slot = m_ConnectionSlots.alloc(kMaxConnectionSlots);
    if (slot == -1)
        return 0;
    dtOffMeshConnection& c = m_ConnectionSlots.items[slot];
    // Kept across the reset: starting again from the default could make an old reference to this
    // slot valid once more.
    const int generation = c.generation;
    c = dtOffMeshConnection{};
    c.generation = generation;
    c.inUse = true;
    // next now chains the live connections; the same field chains the free ones, so a slot is on
    // one of the two lists at a time.
    c.next = m_LiveConnections;
    m_LiveConnections = slot;
    dtVcopy(c.ends[0].position, params.startPos);
    dtVcopy(c.ends[1].position, params.endPos);
    c.radius = params.radius;
    c.costModifier = params.costModifier;
    c.direction = params.direction;
    c.flags = params.flags;
    c.area = params.area;
    c.linkType = static_cast<uint16_t>(params.linkType);
    c.userId = params.userId;
    c.linkHead = -1;
    const uint64_t ref =
        dtEncodeRef(static_cast<uint32_t>(generation), 0, kNavRefTypeOffMesh, static_cast<uint32_t>(slot));
    connectOffMeshConnection(ref);
    advanceChangeStamp();
    return ref;
}

NavStatus dtNavMesh::removeOffMeshConnection(uint64_t ref)
{
    if (getOffMeshConnection(ref) == nullptr)
        return kNavFailure | kNavInvalidParam;
    // Needs the connection in use and its generation unchanged, since the links back are found by
    // this very reference.
    unconnectOffMeshConnection(ref);
    const int slot = static_cast<int>(dtRefIndex(ref));
    // The slot must leave the live list before release, which overwrites next with the free chain.
    for (int* at = &m_LiveConnections; *at != -1; at = &m_ConnectionSlots.items[*at].next)
    {
        if (*at == slot)
        {
            *at = m_ConnectionSlots.items[slot].next;
            break;
        }
    }
    dtOffMeshConnection& c = m_ConnectionSlots.items[slot];
    c.generation = dtNextGeneration(c.generation);
    c.inUse = false;
    m_ConnectionSlots.release(slot);
    advanceChangeStamp();
    return kNavSuccess;
}

// Gives the ends in the order of travel when coming from polygon fromRef. Fails when the
// connection has no links or none of them leads to that polygon. The positions are those given at
// creation, not the snapped points.
NavStatus dtNavMesh::getOffMeshConnectionEndPoints(uint64_t fromRef, uint64_t ref, float* startPos, float* endPos) const
{
    const dtOffMeshConnection* c = getOffMeshConnection(ref);
    if (c == nullptr)
        return kNavFailure | kNavInvalidParam;
    if (c->linkHead == -1)
        return kNavFailure;
    for (int l = c->linkHead; l != -1; l = m_LinkSlots.items[l].next)
    {
        const dtLink& link = m_LinkSlots.items[l];
        if (link.target != fromRef)
            continue;
        // The link's edge names the end touching fromRef: with edge 1 the start is ends[1] and the
        // end is ends[0].
        const int from = link.edge & 1;
        dtVcopy(startPos, c->ends[from].position);
        dtVcopy(endPos, c->ends[1 - from].position);
        return kNavSuccess;
    }
    return kNavFailure;
}

NavStatus dtNavMesh::setOffMeshConnectionCostModifier(uint64_t ref, float cost)
{
    dtOffMeshConnection* c = getOffMeshConnectionMutable(ref);
    if (c == nullptr)
        return kNavFailure | kNavInvalidParam;
    // Negative values and NaN are all stored as -1, so readers have a single value to test for.
    c->costModifier = cost >= 0.0f ? cost : -1.0f;
    advanceChangeStamp();
    return kNavSuccess;
}

NavStatus dtNavMesh::setOffMeshConnectionFlags(uint64_t ref, uint32_t flags)
{
    dtOffMeshConnection* c = getOffMeshConnectionMutable(ref);
    if (c == nullptr)
        return kNavFailure | kNavInvalidParam;
    c->flags = flags;
    advanceChangeStamp();
    return kNavSuccess;
}

NavStatus dtNavMesh::getOffMeshConnectionUserId(uint64_t ref, uint32_t* userId) const
{
    const dtOffMeshConnection* c = getOffMeshConnection(ref);
    if (c == nullptr)
        return kNavFailure | kNavInvalidParam;
    if (userId != nullptr)
        *userId = c->userId;
    return kNavSuccess;
}

// ---- polygon query ----

void dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax,
                                    dtQueryCallback* callback) const
{
    // Hits are handed over in batches to keep the buffers on the stack: 40 hits arrive as one call
    // with 32 and one with 8. The arrays are reused, so a callback must copy what it wants to
    // keep.
    uint64_t refs[kQueryBatch];
    const dtPoly* polys[kQueryBatch];
    int n = 0;
    const uint64_t base = getPolyRefBase(tile);
    auto add = [&](int index)
    {
        if (n == kQueryBatch)
        {
            callback->processPolygons(tile, refs, polys, n);
            n = 0;
        }
        refs[n] = base | static_cast<uint64_t>(index);
        polys[n] = &tile->polygons[index];
        ++n;
    };

    const dtMeshHeader* h = tile->header;
    if (tile->treeNodes != nullptr)
    {
        // Quantised box; the float is kept within a little more than 16 bits before conversion,
        // which leaves every comparison with the 16-bit nodes as it was.
        int lo[3], hi[3];
        for (int k = 0; k < 3; ++k)
        {
            // The query box is clamped to the tile's bounds before scaling. A box wholly outside
            // ends up on the nearest face and can still report polygons there, so results of the
            // tree are candidates and not proven overlaps.
            float bmin = std::max(std::min(qmin[k], h->boundsMax[k]), h->boundsMin[k]);
            float bmax = std::max(std::min(qmax[k], h->boundsMax[k]), h->boundsMin[k]);
            float fmin = h->treeScale * (bmin - h->boundsMin[k]);
            float fmax = h->treeScale * (bmax - h->boundsMin[k]) + 1.0f;
            fmin = std::max(0.0f, std::min(fmin, 131071.0f));
            fmax = std::max(0.0f, std::min(fmax, 131071.0f));
            // The low side is rounded down to an even number and the high side up to an odd one,
            // so quantising can only widen the box. With a scale of 10, offsets 0.57 and 1.15
            // become 5.7 and 12.5, and then 4 and 13.
            lo[k] = static_cast<int>(fmin) & 0xFFFE;
            hi[k] = static_cast<int>(fmax) | 1;
        }
        int i = 0;
        while (i < h->treeNodeCount)
        {
            const dtTileBVNode& node = tile->treeNodes[i];
            const bool overlap = lo[0] <= node.boundsMax[0] && hi[0] >= node.boundsMin[0] &&
                                 lo[1] <= node.boundsMax[1] && hi[1] >= node.boundsMin[1] &&
                                 lo[2] <= node.boundsMax[2] && hi[2] >= node.boundsMin[2];
            const bool leaf = node.index >= 0;
            if (leaf && overlap)
                add(node.index);
            // Parents come before their children. An overlapping inner node leads to its first
            // child and a leaf to the next node, while a missed inner node skips its subtree: from
            // 2 with index -5 to 7.
            if (overlap || leaf)
                ++i;
            else
                i += -node.index;
        }
    }
    else
    {
        for (int i = 0; i < h->polygonCount; ++i)
        {
            const dtPoly& poly = tile->polygons[i];
            float pmin[3], pmax[3];
            // Without a tree the bounds are built from the polygon's vertices and compared in
            // world units, with touching boxes counted as overlapping.
            dtVcopy(pmin, &tile->vertices[poly.vertexIndices[0] * 3]);
            dtVcopy(pmax, pmin);
            for (int j = 1; j < poly.vertexCount; ++j)
            {
                const float* v = &tile->vertices[poly.vertexIndices[j] * 3];
                for (int k = 0; k < 3; ++k)
                {
                    pmin[k] = std::min(pmin[k], v[k]);
                    pmax[k] = std::max(pmax[k], v[k]);
                }
            }
            if (qmin[0] <= pmax[0] && qmax[0] >= pmin[0] && qmin[1] <= pmax[1] && qmax[1] >= pmin[1] &&
                qmin[2] <= pmax[2] && qmax[2] >= pmin[2])
                add(i);
        }
    }
    // Delivers the last, partly filled batch; with no hits the callback is not called for this
    // tile.
    if (n > 0)
        callback->processPolygons(tile, refs, polys, n);
}

// Calls back for polygons whose bounds meet the box, tile by tile and on all layers. It fails only
// for non-finite input; finding nothing is a success.
NavStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const
{
    for (int k = 0; k < 3; ++k)
    {
        if (!std::isfinite(center[k]) || !std::isfinite(extents[k]))
            return kNavFailure | kNavInvalidParam;
    }
    float bmin[3], bmax[3];
    for (int k = 0; k < 3; ++k)
    {
        bmin[k] = center[k] - extents[k];
        bmax[k] = center[k] + extents[k];
    }
    auto toTile = [this](float v)
    {
        float t = v / m_Params.tileSize;
        // Converting a float beyond the range of int is undefined, so the value is limited first;
        // the cell range below then cuts it down further.
        t = std::max(-16777216.0f, std::min(t, 16777216.0f));
        // Floor matters for negative positions: -0.5 belongs to cell -1, while a plain cast would
        // give 0.
        return static_cast<int>(std::floor(t));
    };
    // Clipping to the range of cells that tiles have occupied keeps a huge box from walking empty
    // cells. Before the first tile the range is inverted, so the loops do not run.
    const int x0 = std::max(toTile(bmin[0]), m_TileMinX);
    const int y0 = std::max(toTile(bmin[2]), m_TileMinY);
    const int x1 = std::min(toTile(bmax[0]), m_TileMaxX);
    const int y1 = std::min(toTile(bmax[2]), m_TileMaxY);
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            dtMeshTile* tiles[kMaxNeighbourTiles];
            int n = getTilesAt(x, y, tiles, kMaxNeighbourTiles);
            for (int i = 0; i < n; ++i)
                queryPolygonsInTile(tiles[i], bmin, bmax, callback);
        }
    }
    return kNavSuccess;
}

void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* position,
                                         float* closest) const
{
    const dtDetailMesh* detail = &tile->detailRecords[poly - tile->polygons];
    // closest is written only when a triangle is tested, so callers must preset it for a polygon
    // without detail triangles.
    float best = FLT_MAX;
    for (int t = 0; t < detail->triangleCount; ++t)
    {
        const dtDetailTriangle& tri = tile->detailTriangles[detail->firstTriangle + t];
        float point[3];
        dtClosestPtPointTriangle(point, position, dtDetailTriangleVertex(tile, poly, detail, tri.vertices[0]),
                                 dtDetailTriangleVertex(tile, poly, detail, tri.vertices[1]),
                                 dtDetailTriangleVertex(tile, poly, detail, tri.vertices[2]));
        float d = dtVdistSqr(point, position);
        if (d < best)
        {
            best = d;
            dtVcopy(closest, point);
        }
    }
}

uint64_t dtNavMesh::findNearestPoly(const float* center, const float* extents, float* nearestPoint) const
{
    // A failed or empty query leaves the collector at its defaults, so the result is reference 0
    // and a nearest point of zeros. Test the reference before using the point, which may also lie
    // outside the box because only bounds were compared.
    NearestPolyInMesh nearest(*this, center);
    queryPolygons(center, extents, &nearest);
    if (nearestPoint != nullptr)
        dtVcopy(nearestPoint, nearest.m_BestPoint);
    return nearest.m_BestRef;
}

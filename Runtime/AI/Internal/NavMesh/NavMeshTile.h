#pragma once
// The tile blob and the run-time records of the navigation mesh. A blob is one tile: a 72-byte
// header followed by six arrays of fixed-size records, without padding, in the byte order of the
// machine that uses it. The blob records keep their exact widths (the baked asset stores them);
// the run-time records point into the blob.
#include <cstdint>

enum : uint32_t
{
    kNavMeshMagic = 0x444E4156u, // 'D' 'N' 'A' 'V', D in the top byte
    kNavMeshVersion = 16,
};

enum
{
    kNavMaxPolyVertices = 6,
    kNavSideCount = 8,
};

enum : uint16_t
{
    kNavPortalBit = 0x8000, // adjacency entry: portal to the neighbouring tile on side (bits 0-7)
};

enum : uint8_t
{
    kNavLinkInsideTile = 0xFF, // dtLink::side of links inside a tile and of off-mesh links
};

enum dtTileFlags
{
    kNavTileOwnsBlob = 1, // the mesh frees the blob with dtFree when the tile is removed
};

struct dtMeshHeader
{
    uint32_t magic;
    uint32_t version;
    int32_t x;
    int32_t y;
    int32_t reserved;
    int32_t polygonCount;
    int32_t vertexCount;
    int32_t detailRecordCount;
    int32_t detailVertexCount;
    int32_t detailTriangleCount;
    int32_t treeNodeCount;
    float boundsMin[3];
    float boundsMax[3];
    float treeScale;
};
static_assert(sizeof(dtMeshHeader) == 72, "the blob header is 72 bytes");

struct dtPoly
{
    uint16_t vertexIndices[kNavMaxPolyVertices];
    // Per edge j (vertex j to j+1): 0 solid, 1..0x7FFF internal neighbour + 1, 0x8000 | side portal.
    uint16_t adjacency[kNavMaxPolyVertices];
    uint32_t flags;
    uint8_t vertexCount;
    uint8_t area;
    uint8_t padding[2];
};
static_assert(sizeof(dtPoly) == 32, "a blob polygon is 32 bytes");

struct dtDetailMesh
{
    uint32_t firstVertex;
    uint32_t firstTriangle;
    uint16_t vertexCount; // detail vertices beyond the polygon's own
    uint16_t triangleCount;
};
static_assert(sizeof(dtDetailMesh) == 12, "a blob detail mesh is 12 bytes");

// Index below the polygon's vertexCount: the polygon's own vertex; above: a detail vertex.
struct dtDetailTriangle
{
    uint16_t vertices[3];
    uint16_t edgeFlags;
};
static_assert(sizeof(dtDetailTriangle) == 8, "a blob detail triangle is 8 bytes");

struct dtTileBVNode
{
    uint16_t boundsMin[3];
    uint16_t boundsMax[3];
    int32_t index; // >= 0: leaf of that polygon; < 0: -index nodes to skip the subtree
};
static_assert(sizeof(dtTileBVNode) == 16, "a blob tree node is 16 bytes");

struct dtLink
{
    uint64_t target;
    int32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t rangeMin;
    uint8_t rangeMax;
};

struct dtMeshTile
{
    uint32_t layer = 0;
    int generation = 1;
    dtMeshHeader* header = nullptr;
    int* firstLinks = nullptr;
    dtPoly* polygons = nullptr;
    float* vertices = nullptr;
    dtDetailMesh* detailRecords = nullptr;
    float* detailVertices = nullptr;
    dtDetailTriangle* detailTriangles = nullptr;
    dtTileBVNode* treeNodes = nullptr;
    uint8_t* blob = nullptr;
    int blobSize = 0;
    int flags = 0;
    int next = -1;
};

struct dtOffMeshConnectionEnd
{
    float position[3];
    float snapPoint[3];
    uint64_t polygon;
};

struct dtOffMeshConnection
{
    dtOffMeshConnectionEnd ends[2] = {}; // start, end
    float radius = 0.0f;
    float costModifier = 0.0f; // >= 0 cost per unit of distance, -1 the area's cost
    uint8_t direction = 0;     // bit 0: usable both ways
    uint32_t flags = 0;
    uint8_t area = 0;
    uint16_t linkType = 0;
    uint32_t userId = 0;
    int linkHead = -1;
    int generation = 1;
    int next = -1;
    bool inUse = false; // a free slot's generation can match a forged reference
};

struct dtOffMeshConnectionParams
{
    float startPos[3];
    float endPos[3];
    float radius;
    float costModifier;
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    int16_t linkType;
    uint32_t userId;
};

struct dtNavMeshParams
{
    float tileSize;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cellSize;
};

// Polygon references: index 16 bits, type 4, tile slot 28, generation 16.
enum : uint32_t
{
    kNavRefTypeGround = 0,
    kNavRefTypeOffMesh = 1,
};

inline uint64_t dtEncodeRef(uint32_t generation, uint32_t tileIndex, uint32_t type, uint32_t index)
{
    return (static_cast<uint64_t>(generation & 0xFFFFu) << 48) | (static_cast<uint64_t>(tileIndex & 0xFFFFFFFu) << 20) |
           (static_cast<uint64_t>(type & 0xFu) << 16) | static_cast<uint64_t>(index & 0xFFFFu);
}
inline uint32_t dtRefIndex(uint64_t ref)
{
    return static_cast<uint32_t>(ref & 0xFFFFu);
}
inline uint32_t dtRefType(uint64_t ref)
{
    return static_cast<uint32_t>((ref >> 16) & 0xFu);
}
inline uint32_t dtRefTile(uint64_t ref)
{
    return static_cast<uint32_t>((ref >> 20) & 0xFFFFFFFu);
}
inline uint32_t dtRefGeneration(uint64_t ref)
{
    return static_cast<uint32_t>(ref >> 48);
}
// Generations are 16 bits and never 0.
inline int dtNextGeneration(int generation)
{
    int next = (generation + 1) & 0xFFFF;
    return next == 0 ? 1 : next;
}

// Vertex `index` of a detail triangle of poly: the polygon's own vertex below its vertexCount, a
// detail vertex above (the blob's ranges are checked when the tile is added).
inline const float* dtDetailTriangleVertex(const dtMeshTile* tile, const dtPoly* poly, const dtDetailMesh* detail,
                                           int index)
{
    if (index < poly->vertexCount)
        return &tile->vertices[poly->vertexIndices[index] * 3];
    return &tile->detailVertices[(detail->firstVertex + static_cast<uint32_t>(index - poly->vertexCount)) * 3];
}

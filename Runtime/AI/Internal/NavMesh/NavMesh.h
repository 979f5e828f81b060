#pragma once
// The navigation mesh: tiles of convex polygons loaded from blobs, the links between polygons
// (inside a tile, across tile borders of one layer, to off-mesh connections) and the spatial
// polygon query the searches start from. It never locks: queries only read it, and tiles and
// connections change on one thread while no query runs.
#include "Runtime/AI/Internal/NavMesh/FreeList.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshStatus.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTile.h"

#include <cstdint>

class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    // At most 32 polygons of one tile per call.
    virtual void processPolygons(const dtMeshTile* tile, const uint64_t* refs, const dtPoly** polygons, int count) = 0;
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    NavStatus init(const dtNavMeshParams& params);

    // The blob must stay alive (and 4-byte aligned) while the tile is in the mesh.
    NavStatus addTile(uint8_t* blob, int blobSize, int flags, uint32_t layer, uint64_t* result);
    NavStatus removeTile(uint64_t ref, uint8_t** blob, int* blobSize);

    dtMeshTile* getTileAt(uint32_t layer, int x, int y) const;
    int getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    uint64_t getTileRefAt(uint32_t layer, int x, int y) const;
    const dtMeshTile* getTileByRef(uint64_t ref) const;
    const dtMeshTile* getTile(int index) const { return &m_TileSlots.items[index]; }
    uint64_t getPolyRefBase(const dtMeshTile* tile) const;

    NavStatus getTileAndPolyByRef(uint64_t ref, const dtMeshTile** tile, const dtPoly** poly) const;
    void getTileAndPolyByRefUnsafe(uint64_t ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(uint64_t ref) const;
    const dtLink* getFirstLink(uint64_t ref) const;
    const dtLink* getLink(int index) const { return &m_LinkSlots.items[index]; }

    uint32_t getPolyFlags(uint64_t ref) const;
    uint8_t getPolyArea(uint64_t ref) const;
    void getPolyFlagsAndArea(uint64_t ref, uint32_t* flags, uint8_t* area) const;
    // positions: vertexCount * 3 floats; neighbours: vertexCount * maxPerEdge references.
    int getPolyGeometry(uint64_t ref, float* positions, uint64_t* neighbours, int maxPerEdge) const;

    NavStatus queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const;
    uint64_t findNearestPoly(const float* center, const float* extents, float* nearestPoint) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* position,
                                  float* closest) const;

    uint64_t addOffMeshConnection(const dtOffMeshConnectionParams& params);
    NavStatus removeOffMeshConnection(uint64_t ref);
    const dtOffMeshConnection* getOffMeshConnection(uint64_t ref) const;
    NavStatus getOffMeshConnectionEndPoints(uint64_t fromRef, uint64_t ref, float* startPos, float* endPos) const;
    NavStatus setOffMeshConnectionCostModifier(uint64_t ref, float cost);
    NavStatus setOffMeshConnectionFlags(uint64_t ref, uint32_t flags);
    NavStatus getOffMeshConnectionUserId(uint64_t ref, uint32_t* userId) const;

    const dtNavMeshParams& getParams() const { return m_Params; }
    int getChangeStamp() const { return m_ChangeStamp; }
    // Restores a stamp kept from before (and lets tests reach the wrap without 2^32 changes).
    void setChangeStamp(int stamp) { m_ChangeStamp = stamp; }
    int getTileSlotCapacity() const { return static_cast<int>(m_TileSlots.capacity); }
    int getLiveTileCount() const { return m_LiveTileCount; }
    int getLinkCapacity() const { return static_cast<int>(m_LinkSlots.capacity); }

private:
    dtMeshTile* getTileByRefMutable(uint64_t ref);
    dtOffMeshConnection* getOffMeshConnectionMutable(uint64_t ref);
    int allocLink();
    void freeLink(int index);
    void connectIntLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* other, int side);
    int getPolyEdgeDetailPoints(const dtMeshTile* tile, const dtPoly* poly, int edge, float* points,
                                int maxPoints) const;
    int findConnectingPolys(const float* points, int pointCount, const dtMeshTile* other, int side, uint64_t* refs,
                            float* ranges, int maxPolys) const;
    void unconnectLinks(dtMeshTile* tile);
    void removeLinkBetween(uint64_t from, uint64_t to);
    void connectOffMeshConnection(uint64_t ref);
    void unconnectOffMeshConnection(uint64_t ref);
    void connectOffMeshConnectionsToTile();
    void unconnectOffMeshConnectionsToTile(const dtMeshTile* tile);
    void queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax,
                             dtQueryCallback* callback) const;
    void advanceChangeStamp();
    uint32_t bucketOf(int x, int y) const;

    int m_TileBucketCount = 0;
    unsigned m_TileBucketMask = 0;
    int* m_TileBuckets = nullptr;
    dtFreeList<dtMeshTile> m_TileSlots;
    int m_LiveTileCount = 0;
    dtFreeList<dtLink> m_LinkSlots;
    dtFreeList<dtOffMeshConnection> m_ConnectionSlots;
    int m_LiveConnections = -1;
    int m_ChangeStamp = 1;
    int m_TileMinX, m_TileMinY, m_TileMaxX, m_TileMaxY;
    dtNavMeshParams m_Params = {};
};

dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* mesh);

// The checks addTile makes of a blob (magic, version, counts against the size, every index and
// range), without a mesh; on success view points into the blob as an added tile's would.
NavStatus dtViewTileBlob(uint8_t* blob, int blobSize, dtMeshTile& view);

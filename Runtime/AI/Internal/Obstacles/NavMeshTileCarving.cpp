/*
 * Builds a new tile blob from a source blob and a list of obstacles. Each obstacle becomes a
 * convex hull, and the hulls are cut out of the tile's polygons. The remaining polygons get
 * heights, neighbours and detail triangles, then one allocation is sized and filled section by
 * section. Each polygon carries the index of its source polygon through all of this, which is how
 * its area, surface and detail data are found again.
 */
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/Obstacles/CarveHull.h"
#include "Runtime/AI/Internal/Obstacles/DetailMesh.h"
#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float kCarveExpansion = 1.415f;
constexpr float kCarvePortalTolerance = 0.01f;
constexpr int kCarveMaxPolygons = 0x7fff; // the neighbour entry's portal bit
constexpr int kCarveMaxVertices = 0xffff;

// Returns 1 so that a caller can return it directly: the source tile then comes back uncut instead
// of being lost.
int CarveTooLarge(const dtMeshHeader& header)
{
    char message[96];
    std::snprintf(message, sizeof(message), "Carving result too large for tile (%d, %d)", header.x, header.y);
    WarningString(message);
    return 1;
}

// Gives an edge on the tile border a portal code by side: 0x8000 max x, 0x8002 max z, 0x8004 min
// x, 0x8006 min z; other edges get 0. The winding makes a max x edge run towards smaller z, so
// direction matters as well as position. With max x 10, the edge from x 10, z 4 to x 10, z 2 gives
// 0x8000, and its reverse gives 0.
uint16_t CarvePortal(const Vector3f& va, const Vector3f& vb, const float* bmin, const float* bmax)
{
    const float dx = vb.x - va.x, dz = vb.z - va.z;
    auto near = [](float a, float b, float border)
    { return std::fabs(a - border) < kCarvePortalTolerance && std::fabs(b - border) < kCarvePortalTolerance; };
    if (dz < 0.0f && near(va.x, vb.x, bmax[0]))
        return 0x8000;
    if (dx > 0.0f && near(va.z, vb.z, bmax[2]))
        return 0x8002;
    if (dz > 0.0f && near(va.x, vb.x, bmin[0]))
        return 0x8004;
    if (dx < 0.0f && near(va.z, vb.z, bmin[2]))
        return 0x8006;
    return 0;
}

void CarveStore(float* out, const Vector3f& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
} // namespace

int CarveNavMeshTile(uint8_t** outData, int* outSize, const uint8_t* data, int dataSize, unsigned carveCount,
                     const NavMeshCarveData* carveData, float walkableHeight, float walkableRadius, float tileSize)
{
    *outData = nullptr;
    *outSize = 0;
    // Tested before the blob, so a tile with no obstacle left is restored whatever its data holds.
    if (carveCount == 0)
        return 1;
    // The blob is checked as the mesh checks an added one: a carve reads every range it names.
    dtMeshTile tile;
    if (data == nullptr || NavStatusFailed(dtViewTileBlob(const_cast<uint8_t*>(data), dataSize, tile)))
        return 2;
    const float quantum = tileSize * (1.0f / 16384.0f);
    // The negated comparison makes NaN fail too. A tile size of 256 gives a quantum of 0.015625.
    if (!(quantum > 0.0f) || !std::isfinite(quantum) || !std::isfinite(walkableHeight) ||
        !std::isfinite(walkableRadius))
        return 1;

    const dtMeshHeader& header = *tile.header;
    const Vector3f bmin(header.boundsMin[0], header.boundsMin[1], header.boundsMin[2]);
    const Vector3f bmax(header.boundsMax[0], header.boundsMax[1], header.boundsMax[2]);
    // Floats are finer near zero, so the geometry is worked on relative to the tile centre and
    // moved back when it is written.
    const Vector3f tileCenter = (bmin + bmax) * 0.5f;

    DetailMesh detail;
    BuildDetailMesh(detail, tile, tileCenter);

    DynamicMesh::HullContainer hulls(kMemTempAlloc);
    dynamic_array<Plane> hull(kMemTempAlloc);
    hull.reserve(32);
    const float r = kCarveExpansion * walkableRadius;
    const float h = kCarveExpansion * walkableHeight;
    for (unsigned c = 0; c < carveCount; ++c)
    {
        const NavMeshCarveData& carve = carveData[c];
        bool built = false;
        if (carve.shape == 1)
            built = CalculateBoxHull(hull, carve, tileCenter, walkableHeight, walkableRadius);
        else if (carve.shape == 0)
            built = CalculateCapsuleHull(hull, carve, tileCenter, walkableHeight, walkableRadius);
        // An unknown shape or a hull that cannot be built drops this obstacle only; the others
        // still cut.
        if (!built)
            continue;
        // The hull reaches past the obstacle's bounds at the sides and below, by the radius and
        // the walkable height, but not above. Radius 0.5 and height 2 widen the search by 0.7075
        // and lower it by 2.83.
        const MinMaxAABB search(carve.bounds.m_Min - tileCenter - Vector3f(r, h, r),
                                carve.bounds.m_Max - tileCenter + Vector3f(r, 0.0f, r));
        BuildDetailHulls(hulls, hull, search, detail, tile);
    }

    DynamicMesh mesh(quantum);
    mesh.Reserve(header.vertexCount, header.polygonCount);
    // All source vertices go in, in order, because the polygons added next name their corners by
    // source index.
    for (int i = 0; i < header.vertexCount; ++i)
    {
        const float* v = &tile.vertices[3 * i];
        mesh.AddVertex(Vector3f(v[0], v[1], v[2]) - tileCenter);
    }
    // The i passed along is the tag GetData returns later, also for the pieces a polygon is cut
    // into.
    for (int i = 0; i < header.polygonCount; ++i)
        mesh.AddPolygon(tile.polygons[i].vertexIndices, i, tile.polygons[i].vertexCount);

    if (!mesh.ClipPolys(hulls))
        return 1;
    if (mesh.PolyCount() == 0)
        return 0;
    // Indices are 16 bits in the mesh and the blob: a larger result cannot be written.
    if (mesh.VertCount() > kCarveMaxVertices || mesh.PolyCount() > kCarveMaxPolygons)
        return CarveTooLarge(header);

    // New corners take the height of the surface of the polygon they were cut from.
    dynamic_array<int> source(static_cast<size_t>(mesh.VertCount()), -1, kMemTempAlloc);
    // source maps a vertex to the polygon whose surface gives its height. A vertex of no status 1
    // polygon stays at -1 and keeps its height; one shared by several takes the last.
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        if (poly.status != 1)
            continue;
        for (int k = 0; k < poly.vertexCount; ++k)
            source[poly.vertexIDs[k]] = mesh.GetData(i);
    }
    for (int v = 0; v < mesh.VertCount(); ++v)
    {
        if (source[static_cast<size_t>(v)] >= 0)
            mesh.SetVertexHeight(v, PickDetailPolyHeight(detail, source[static_cast<size_t>(v)], mesh.GetVertex(v)));
    }

    mesh.FindNeighbors();
    if (mesh.PolyCount() == 0)
        return 0;

    dynamic_array<ClippedDetailMesh> clipped(kMemTempAlloc);
    ClipDetailMeshes(clipped, mesh, detail, tile, tileCenter, quantum);

    // What each polygon writes: its source's detail data (kept polygons whose outline is
    // unchanged), a clipped detail mesh, or a fan.
    enum DetailKind
    {
        kDetailCopy,
        kDetailClipped,
        kDetailFan,
    };
    const int polyCount = mesh.PolyCount();
    // Polygons start as fans, which need no detail vertices; the loop picks the better kind where
    // it can and adds up the space. The write loop follows the same kinds and must advance by the
    // same amounts, or it would run past its sections.
    dynamic_array<uint8_t> kinds(static_cast<size_t>(polyCount), uint8_t(kDetailFan), kMemTempAlloc);
    int64_t detailVerts = 0, detailTris = 0;
    for (int i = 0; i < polyCount; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        const int src = mesh.GetData(i);
        const ClippedDetailMesh& cm = clipped[static_cast<size_t>(i)];
        // Detail triangles number the polygon's corners first and its detail vertices after them,
        // so copied indices only fit an equal corner count.
        if (poly.status == 0 && poly.vertexCount == tile.polygons[src].vertexCount)
        {
            kinds[static_cast<size_t>(i)] = kDetailCopy;
            detailVerts += tile.detailRecords[src].vertexCount;
            detailTris += tile.detailRecords[src].triangleCount;
        }
        else if (poly.status == 1 && cm.polyIndex == i && cm.verts.size() + poly.vertexCount <= 0xffff &&
                 cm.tris.size() / 3 <= 0xffff)
        {
            // Indices are 16 bits and include the corners: 65530 detail vertices with 6 corners
            // make 65536, one too many, and such a polygon stays a fan.
            kinds[static_cast<size_t>(i)] = kDetailClipped;
            detailVerts += static_cast<int64_t>(cm.verts.size());
            detailTris += static_cast<int64_t>(cm.tris.size() / 3);
        }
        else
            detailTris += poly.vertexCount - 2;
    }
    const int vertCount = mesh.VertCount();
    // Header, vertices, polygons, detail records, detail vertices, triangles. One quad written as
    // a fan takes 72 + 48 + 32 + 12 + 0 + 16 = 180 bytes. The sum is 64 bits wide so that an
    // oversized result is noticed before the cast to int.
    const int64_t size = 72 + 12 * static_cast<int64_t>(vertCount) + 32 * static_cast<int64_t>(polyCount) +
                         12 * static_cast<int64_t>(polyCount) + 12 * detailVerts + 8 * detailTris;
    if (size > INT_MAX || detailVerts > INT_MAX || detailTris > INT_MAX)
        return CarveTooLarge(header);
    uint8_t* blob = static_cast<uint8_t*>(dtAlloc(static_cast<int>(size)));
    if (blob == nullptr)
        return 0;
    std::memset(blob, 0, static_cast<size_t>(size));

    // Sections, as the mesh lays out a tile without a tree.
    dtMeshHeader* outHeader = reinterpret_cast<dtMeshHeader*>(blob);
    float* outVerts = reinterpret_cast<float*>(blob + 72);
    dtPoly* outPolys = reinterpret_cast<dtPoly*>(blob + 72 + 12 * vertCount);
    dtDetailMesh* outDetail = reinterpret_cast<dtDetailMesh*>(blob + 72 + 12 * vertCount + 32 * polyCount);
    // 44 is a polygon and its detail record together, 32 + 12.
    float* outDetailVerts = reinterpret_cast<float*>(blob + 72 + 12 * vertCount + 44 * polyCount);
    dtDetailTriangle* outTris =
        reinterpret_cast<dtDetailTriangle*>(blob + 72 + 12 * vertCount + 44 * polyCount + 12 * detailVerts);

    for (int v = 0; v < vertCount; ++v)
        CarveStore(&outVerts[3 * v], mesh.GetVertex(v) + tileCenter);

    for (int i = 0; i < polyCount; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        const dtPoly& src = tile.polygons[mesh.GetData(i)];
        dtPoly& out = outPolys[i];
        for (int k = 0; k < DynamicMesh::kMaxVertsPerPoly; ++k)
        {
            out.vertexIndices[k] = poly.vertexIDs[k];
            out.adjacency[k] = poly.neighbours[k];
        }
        out.vertexCount = poly.vertexCount;
        out.area = src.area;
        // The flag is one bit chosen by the area, so area 3 gives 8; the source polygon's own
        // flags are not used.
        out.flags = 1u << src.area;
        for (int j = 0; j < poly.vertexCount; ++j)
        {
            // An edge with a neighbour lies inside the tile; only an open one can be a portal.
            if (out.adjacency[j] != 0)
                continue;
            const Vector3f va = mesh.GetVertex(poly.vertexIDs[j]) + tileCenter;
            const Vector3f vb = mesh.GetVertex(poly.vertexIDs[(j + 1) % poly.vertexCount]) + tileCenter;
            out.adjacency[j] = CarvePortal(va, vb, header.boundsMin, header.boundsMax);
        }
    }

    uint32_t vertBase = 0, triBase = 0;
    Vector3f polyVerts[DynamicMesh::kMaxVertsPerPoly];
    dynamic_array<uint8_t> masks(kMemTempAlloc);
    for (int i = 0; i < polyCount; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        const int srcIndex = mesh.GetData(i);
        dtDetailMesh& out = outDetail[i];
        const int n = poly.vertexCount;
        if (kinds[static_cast<size_t>(i)] == kDetailCopy)
        {
            const dtDetailMesh& src = tile.detailRecords[srcIndex];
            out = {vertBase, triBase, src.vertexCount, src.triangleCount};
            // Triangle indices count from the polygon's own first corner, so they copy unchanged
            // and only the record's start offsets differ.
            std::memcpy(&outDetailVerts[3 * vertBase], &tile.detailVertices[3 * src.firstVertex],
                        12 * static_cast<size_t>(src.vertexCount));
            std::memcpy(&outTris[triBase], &tile.detailTriangles[src.firstTriangle],
                        sizeof(dtDetailTriangle) * src.triangleCount);
            vertBase += src.vertexCount;
            triBase += src.triangleCount;
        }
        else if (kinds[static_cast<size_t>(i)] == kDetailClipped)
        {
            const ClippedDetailMesh& cm = clipped[static_cast<size_t>(i)];
            // The clipped vertices already hold tile coordinates, so the outline is moved there
            // before the two are compared.
            for (int k = 0; k < n; ++k)
                polyVerts[k] = mesh.GetVertex(poly.vertexIDs[k]) + tileCenter;
            masks.resize_uninitialized(cm.verts.size());
            for (size_t k = 0; k < cm.verts.size(); ++k)
            {
                CarveStore(&outDetailVerts[3 * (vertBase + k)], cm.verts[k]);
                masks[k] = GetEdgeFlags(cm.verts[k], polyVerts, n);
            }
            const int triCount = static_cast<int>(cm.tris.size() / 3);
            out = {vertBase, triBase, static_cast<uint16_t>(cm.verts.size()), static_cast<uint16_t>(triCount)};
            for (int t = 0; t < triCount; ++t)
            {
                const uint16_t a = cm.tris[static_cast<size_t>(3 * t)];
                const uint16_t b = cm.tris[static_cast<size_t>(3 * t + 1)];
                const uint16_t c = cm.tris[static_cast<size_t>(3 * t + 2)];
                dtDetailTriangle& tri = outTris[triBase + t];
                // The corners take the first n indices, so clipped ones move up: with 4 corners,
                // 0, 1, 2 become 4, 5, 6. A triangle edge whose two ends share a mask bit lies on
                // the outline and gets its flag: 1, 4 or 0x10 for the first, second or third edge.
                tri.vertices[0] = static_cast<uint16_t>(a + n);
                tri.vertices[1] = static_cast<uint16_t>(b + n);
                tri.vertices[2] = static_cast<uint16_t>(c + n);
                tri.edgeFlags =
                    static_cast<uint16_t>(((masks[a] & masks[b]) ? 1 : 0) | ((masks[b] & masks[c]) ? 4 : 0) |
                                          ((masks[c] & masks[a]) ? 0x10 : 0));
            }
            vertBase += static_cast<uint32_t>(cm.verts.size());
            triBase += static_cast<uint32_t>(triCount);
        }
        else
        {
            const int triCount = n - 2;
            out = {0, triBase, 0, static_cast<uint16_t>(triCount)};
            for (int t = 0; t < triCount; ++t)
            {
                dtDetailTriangle& tri = outTris[triBase + t];
                tri.vertices[0] = 0;
                tri.vertices[1] = static_cast<uint16_t>(t + 1);
                tri.vertices[2] = static_cast<uint16_t>(t + 2);
                // The middle edge of a fan triangle is always on the outline, the first edge only
                // in the first triangle and the last edge only in the final one. A pentagon gets
                // 5, 4 and 0x14; a lone triangle gets all three, 0x15.
                tri.edgeFlags = triCount == 1 ? 0x15 : t == 0 ? 5 : t == triCount - 1 ? 0x14 : 4;
            }
            triBase += static_cast<uint32_t>(triCount);
        }
    }

    std::memcpy(outHeader, &header, sizeof(dtMeshHeader));
    outHeader->polygonCount = polyCount;
    outHeader->vertexCount = vertCount;
    outHeader->detailRecordCount = polyCount;
    outHeader->detailVertexCount = static_cast<int32_t>(detailVerts);
    outHeader->detailTriangleCount = static_cast<int32_t>(detailTris);
    // The header was copied whole, and no tree is written, so a count from the source would point
    // readers at nodes that are not there.
    outHeader->treeNodeCount = 0;
    *outData = blob;
    *outSize = static_cast<int>(size);
    return 0;
}

#pragma once
// A carve call's searchable copy of a tile's detail meshes (tile-local positions, per-polygon
// bounding-volume trees where a polygon has more than 6 triangles), and the three uses carving
// makes of it: where an obstacle really meets the surface (detail hulls), the surface height
// under a new corner, and detail meshes clipped to the new polygons.
#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct dtMeshTile;

struct DetailMeshPoly
{
    int32_t vertBase;
    int32_t vertCount; // polygon vertices plus detail vertices
    int32_t triBase;
    int32_t triCount;
    int32_t bvBase;
    int32_t bvCount; // 0: no tree
};

struct DetailMeshBVNode
{
    Vector3f bmin;
    Vector3f bmax;
    int32_t i; // leaf: triangle number within its polygon; inner: minus its descendant count
};

struct DetailMesh
{
    DetailMesh() : verts(kMemTempAlloc), tris(kMemTempAlloc), polys(kMemTempAlloc), nodes(kMemTempAlloc) {}
    dynamic_array<Vector3f> verts;
    dynamic_array<uint16_t> tris; // a, b, c (relative to the polygon's first vertex), edge flags
    dynamic_array<DetailMeshPoly> polys;
    dynamic_array<DetailMeshBVNode> nodes;
};

struct ClippedDetailMesh
{
    ClippedDetailMesh() : verts(kMemTempAlloc), tris(kMemTempAlloc) {}
    int32_t polyIndex = -1; // -1: the polygon has no clipped mesh
    dynamic_array<Vector3f> verts;
    dynamic_array<uint16_t> tris;
};

class QueryDetailBVTreeCallback
{
public:
    // Absolute triangle indices into the mesh's tris, up to 32 at a time.
    virtual void process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int* tris, int count) = 0;

protected:
    ~QueryDetailBVTreeCallback() = default;
};

// The tile is one whose ranges were checked (dtValidateTileBlob).
void BuildDetailMesh(DetailMesh& mesh, const dtMeshTile& tile, const Vector3f& tileCenter);
void Subdivide(dynamic_array<DetailMeshBVNode>& nodes, DetailMeshBVNode* items, int imin, int imax);
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& bmin, const Vector3f& bmax,
                       QueryDetailBVTreeCallback& callback);
void BuildDetailHulls(DynamicMesh::HullContainer& hulls, const dynamic_array<Plane>& carveHull,
                      const MinMaxAABB& searchBounds, const DetailMesh& mesh, const dtMeshTile& tile);
float PickDetailPolyHeight(const DetailMesh& mesh, int polyIndex, const Vector3f& pos);
// out: one entry per mesh polygon.
void ClipDetailMeshes(dynamic_array<ClippedDetailMesh>& out, const DynamicMesh& dynamicMesh, const DetailMesh& mesh,
                      const dtMeshTile& tile, const Vector3f& tileCenter, float weldDistance);
uint8_t GetEdgeFlags(const Vector3f& p, const Vector3f* verts, int count);

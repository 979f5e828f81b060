#pragma once
// The editable polygon mesh a carve job cuts obstacles out of: welded vertices and convex
// polygons of at most 6 vertices, clockwise seen with x right and z up, each tagged with the
// tile polygon it came from and whether cutting created it. Cuts convex vertical prisms out of
// the polygons they list, merges the pieces back into convex polygons, cleans up slivers and
// rebuilds the neighbour links. Lives on scratch memory inside one job.
#include "Runtime/AI/Internal/Obstacles/VertexWelder.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class DynamicMesh
{
public:
    static constexpr int kMaxVertsPerPoly = 6;
    static constexpr uint16_t kNone = 0xffff;
    // Edge sources at or above this name the hull plane (low 7 bits) the edge lies on.
    static constexpr uint8_t kPlaneSource = 0x80;
    static constexpr int kMaxHullPlanes = 0x7f;

    struct Poly
    {
        uint16_t neighbours[kMaxVertsPerPoly]; // 1 + the polygon across edge j (j to j+1), 0 = none
        uint16_t vertexIDs[kMaxVertsPerPoly];
        uint8_t vertexCount;
        uint8_t status; // 0 = taken over from the tile, 1 = created by cutting
    };

    struct Edge
    {
        uint16_t vertex[2]; // smaller index first
        uint16_t poly[2];
        uint16_t polyEdge[2];
    };

    struct DetailHull
    {
        DetailHull() : planes(kMemTempAlloc), polys(kMemTempAlloc) {}
        dynamic_array<Plane> planes;  // vertical, outward: a convex prism
        dynamic_array<int32_t> polys; // tile polygons the hull may cut
    };

    typedef dynamic_array<Vector3f> Polygon;
    typedef dynamic_array<Polygon> PolygonContainer;
    typedef dynamic_array<DetailHull> HullContainer;

    explicit DynamicMesh(float quantum);
    DynamicMesh(const DynamicMesh&) = delete;
    DynamicMesh& operator=(const DynamicMesh&) = delete;

    void Reserve(int vertexCount, int polygonCount);
    void AddVertex(const Vector3f& v) { m_Welder.Push(v); }
    void AddPolygon(const Polygon& points, int32_t data, unsigned status);
    void AddPolygon(const uint16_t* vertexIDs, int32_t data, int count);

    bool ClipPolys(const HullContainer& hulls);
    void FindNeighbors();

    // The steps, open for the tests.
    void FromPoly(Polygon& out, const Poly& poly) const;
    void Intersection(Polygon& inside, const dynamic_array<Plane>& planes, Polygon& scratch,
                      dynamic_array<uint8_t>& edgeSources) const;
    void Subtract(PolygonContainer& result, const Polygon& outer, const Polygon& inner, Polygon& tri,
                  const dynamic_array<uint8_t>& edgeSources, const dynamic_array<Plane>& planes) const;
    bool MergePolygons(Polygon& out, const Polygon& a, const Polygon& b) const;
    void MergePolygons(PolygonContainer& polys) const;
    void CollapseEdge(int from, int to);
    void CollapsePolygonUnordered(int index);
    void RemoveDegeneratePolygons();
    void RemoveDegenerateEdges();
    void RemoveUnusedVertices();
    void ConnectPolygons();
    void BuildEdgeConnections(dynamic_array<Edge>& edges) const;

    int PolyCount() const { return static_cast<int>(m_Polys.size()); }
    int VertCount() const { return static_cast<int>(m_Vertices.size()); }
    const Poly& GetPoly(int i) const { return m_Polys[static_cast<size_t>(i)]; }
    int32_t GetData(int i) const { return m_Data[static_cast<size_t>(i)]; }
    const Vector3f& GetVertex(int i) const { return m_Vertices[static_cast<size_t>(i)]; }
    float GetQuantum() const { return m_Quantum; }
    // A new height for a vertex; the welder is rehashed by the next clean-up.
    void SetVertexHeight(int i, float y) { m_Vertices[static_cast<size_t>(i)].y = y; }

private:
    Poly CreatePolygon(const Polygon& points, unsigned status);
    void RemovePolygonUnordered(int index);

    dynamic_array<Poly> m_Polys;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_Data;
    VertexWelder<2048> m_Welder;
    float m_Quantum;
};

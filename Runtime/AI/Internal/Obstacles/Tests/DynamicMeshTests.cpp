#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace DynamicMeshTests
{
DynamicMesh::Polygon Poly(std::initializer_list<Vector3f> points)
{
    DynamicMesh::Polygon out(kMemTempAlloc);
    for (const Vector3f& p : points)
        out.push_back(p);
    return out;
}

// Twice the clockwise area in (x, z), halved.
float ClockwiseArea(const DynamicMesh::Polygon& p)
{
    float area = 0.0f;
    for (size_t k = 1; k + 1 < p.size(); ++k)
        area += (p[k].z - p[0].z) * (p[k + 1].x - p[0].x) - (p[k].x - p[0].x) * (p[k + 1].z - p[0].z);
    return 0.5f * area;
}

float MeshArea(const DynamicMesh& mesh)
{
    float area = 0.0f;
    DynamicMesh::Polygon points(kMemTempAlloc);
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        mesh.FromPoly(points, mesh.GetPoly(i));
        area += ClockwiseArea(points);
    }
    return area;
}

bool Convex(const DynamicMesh::Polygon& p)
{
    const size_t n = p.size();
    for (size_t k = 0; k < n; ++k)
    {
        const Vector3f& a = p[(k + n - 1) % n];
        const Vector3f& b = p[k];
        const Vector3f& c = p[(k + 1) % n];
        if ((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z) <= 0.0f)
            return false;
    }
    return true;
}

DynamicMesh::Polygon Square(float x0, float z0, float x1, float z1)
{
    return Poly({{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}});
}

// The prism over the (x, z) box [x0, x1] x [z0, z1], outward planes.
DynamicMesh::DetailHull BoxHull(float x0, float z0, float x1, float z1, std::initializer_list<int> polys)
{
    DynamicMesh::DetailHull hull;
    hull.planes.push_back(Plane(-1, 0, 0, x0));
    hull.planes.push_back(Plane(0, 0, 1, -z1));
    hull.planes.push_back(Plane(1, 0, 0, -x1));
    hull.planes.push_back(Plane(0, 0, -1, z0));
    for (int p : polys)
        hull.polys.push_back(p);
    return hull;
}

TEST(DynamicMesh, WelderMergesStrictlyInsideTheDistanceAcrossCells)
{
    struct Case
    {
        Vector3f first, second;
        bool same;
    } cases[] = {
        {{0, 0, 0}, {0.001f, 0, 0}, false},                   // exactly the weld distance: a new vertex
        {{0, 0, 0}, {0.0009f, 0, 0}, true},                   // just inside
        {{-0.0101f, 0, 0}, {-0.0099f, 0, 0}, true},           // cells -1 and 0
        {{0.0099f, 0, 0.0099f}, {0.0101f, 0, 0.0101f}, true}, // cells 0 and 1 on two axes
        {{0, -0.0004f, 0}, {0, 0.0004f, 0}, true},            // both sides of 0
        {{5, 5, 5}, {5, 5, 5.5f}, false},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Vector3f> vertices(kMemTempAlloc);
        VertexWelder<64> welder(vertices, 0.001f);
        const int a = welder.AddUnique(c.first);
        const int b = welder.AddUnique(c.second);
        EXPECT_EQ(a == b, c.same) << c.second.x << " " << c.second.y << " " << c.second.z;
        EXPECT_EQ(vertices.size(), c.same ? 1u : 2u);
    }
    // Far and non-finite points get a cell without overflowing it.
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    VertexWelder<64> welder(vertices, 0.001f);
    EXPECT_EQ(welder.AddUnique(Vector3f(3e38f, -3e38f, NAN)), 0);
    EXPECT_EQ(welder.AddUnique(Vector3f(1, 2, 3)), 1);
}

TEST(DynamicMesh, ClipKeepsOutsideRemovesInsideAndHonoursTheHullsList)
{
    struct Case
    {
        DynamicMesh::DetailHull hull;
        bool cut;
        int polys;
        float area;
    };
    Case cases[] = {
        {BoxHull(-1, -1, 5, 5, {0}), true, 0, 0.0f}, // the square inside the hull: no piece
        {BoxHull(6, 6, 8, 8, {0}), false, 1, 16.0f}, // outside: kept unchanged
        {BoxHull(1, 1, 3, 3, {7}), false, 1, 16.0f}, // overlapping, but not listed
        {BoxHull(1, 1, 3, 3, {0}), true, -1, 12.0f}, // a hole
        {BoxHull(2, -1, 5, 5, {0}), true, 1, 8.0f},  // half of it
    };
    for (Case& c : cases)
    {
        DynamicMesh mesh(0.001f);
        mesh.AddPolygon(Square(0, 0, 4, 4), 0, 0);
        DynamicMesh::HullContainer hulls(kMemTempAlloc);
        hulls.push_back(c.hull);
        EXPECT_EQ(mesh.ClipPolys(hulls), c.cut);
        if (c.polys >= 0)
        {
            EXPECT_EQ(mesh.PolyCount(), c.polys);
        }
        EXPECT_NEAR(MeshArea(mesh), c.area, 1e-4f);
        DynamicMesh::Polygon points(kMemTempAlloc);
        for (int i = 0; i < mesh.PolyCount(); ++i)
        {
            mesh.FromPoly(points, mesh.GetPoly(i));
            EXPECT_TRUE(Convex(points)) << i;
            EXPECT_LE(points.size(), 6u);
            EXPECT_EQ(mesh.GetData(i), 0);
            EXPECT_EQ(mesh.GetPoly(i).status, c.cut ? 1 : 0);
        }
        if (!c.cut)
        {
            EXPECT_EQ(mesh.VertCount(), 4);
        }
    }
}

TEST(DynamicMesh, AHoleLeavesPiecesThatConnectAroundIt)
{
    DynamicMesh mesh(0.001f);
    mesh.AddPolygon(Square(0, 0, 4, 4), 3, 0);
    mesh.AddPolygon(Square(4, 0, 8, 4), 4, 0);
    DynamicMesh::HullContainer hulls(kMemTempAlloc);
    hulls.push_back(BoxHull(1, 1, 3, 3, {3, 4}));
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    mesh.FindNeighbors();
    EXPECT_NEAR(MeshArea(mesh), 28.0f, 1e-4f);
    // The untouched square keeps its data and status and meets one of the pieces.
    int kept = -1, pieces = 0;
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        if (mesh.GetData(i) == 4)
            kept = i;
        else
            ++pieces;
    }
    ASSERT_NE(kept, -1);
    EXPECT_EQ(mesh.GetPoly(kept).status, 0);
    EXPECT_GE(pieces, 4);
    int links = 0;
    for (int e = 0; e < mesh.GetPoly(kept).vertexCount; ++e)
        links += mesh.GetPoly(kept).neighbours[e] != 0;
    EXPECT_GE(links, 1);
    // Every link is mutual.
    for (int i = 0; i < mesh.PolyCount(); ++i)
        for (int e = 0; e < mesh.GetPoly(i).vertexCount; ++e)
        {
            const int n = mesh.GetPoly(i).neighbours[e];
            if (n == 0)
                continue;
            const DynamicMesh::Poly& other = mesh.GetPoly(n - 1);
            bool back = false;
            for (int f = 0; f < other.vertexCount; ++f)
                back |= other.neighbours[f] == i + 1;
            EXPECT_TRUE(back) << i << " " << e;
        }
}

TEST(DynamicMesh, APolygonClippedByFortyPlanesGrowsPastThirtyTwoVertices)
{
    DynamicMesh::DetailHull hull;
    const int planes = 40;
    for (int k = 0; k < planes; ++k)
    {
        const float a = 6.2831853f * static_cast<float>(k) / planes;
        hull.planes.push_back(Plane(std::cos(a), 0, std::sin(a), -3.0f));
    }
    hull.polys.push_back(0);
    DynamicMesh mesh(0.001f);
    DynamicMesh::Polygon inside = Square(-5, -5, 5, 5);
    DynamicMesh::Polygon scratch(kMemTempAlloc);
    dynamic_array<uint8_t> sources(kMemTempAlloc);
    mesh.Intersection(inside, hull.planes, scratch, sources);
    ASSERT_EQ(inside.size(), 40u);
    ASSERT_EQ(sources.size(), 40u);
    for (uint8_t s : sources)
        EXPECT_GE(s, DynamicMesh::kPlaneSource);
    // The 40-gon of inradius 3.
    const float expectedInside = planes * 9.0f * std::tan(3.14159265f / planes);
    EXPECT_NEAR(ClockwiseArea(inside), expectedInside, 1e-3f);

    mesh.AddPolygon(Square(-5, -5, 5, 5), 0, 0);
    DynamicMesh::HullContainer hulls(kMemTempAlloc);
    hulls.push_back(hull);
    ASSERT_TRUE(mesh.ClipPolys(hulls));
    EXPECT_NEAR(MeshArea(mesh), 100.0f - expectedInside, 1e-3f);
}

TEST(DynamicMesh, Merges)
{
    DynamicMesh mesh(0.001f);
    DynamicMesh::Polygon out(kMemTempAlloc);
    // Two triangles sharing the diagonal make the square.
    DynamicMesh::Polygon lower = Poly({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    DynamicMesh::Polygon upper = Poly({{0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    ASSERT_TRUE(mesh.MergePolygons(out, lower, upper));
    EXPECT_EQ(out.size(), 4u);
    EXPECT_NEAR(ClockwiseArea(out), 1.0f, 1e-6f);
    EXPECT_TRUE(Convex(out));
    // No shared edge.
    EXPECT_FALSE(mesh.MergePolygons(out, lower, Poly({{5, 0, 5}, {5, 0, 6}, {6, 0, 5}})));
    // A pentagon and a square sharing an edge would make 7.
    DynamicMesh::Polygon pentagon = Poly({{0, 0, 0}, {-1, 0, 1}, {0, 0, 2}, {1, 0, 2}, {1, 0, 0}});
    DynamicMesh::Polygon right = Poly({{1, 0, 0}, {1, 0, 2}, {2, 0, 2}, {2, 0, 0}});
    EXPECT_FALSE(mesh.MergePolygons(out, pentagon, right));
    // Two squares in a row: the joints are straight (t = 0), refused.
    EXPECT_FALSE(mesh.MergePolygons(out, Square(0, 0, 1, 1), Square(1, 0, 2, 1)));
    // The corner at (0, 1) after merging turns by t = 0.005: refused; by t = 0.02: accepted.
    DynamicMesh::Polygon a1 = Poly({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    EXPECT_FALSE(mesh.MergePolygons(out, a1, Poly({{0, 0, 1}, {0.005f, 0, 2}, {1, 0, 0}})));
    EXPECT_TRUE(mesh.MergePolygons(out, a1, Poly({{0, 0, 1}, {0.02f, 0, 2}, {1, 0, 0}})));

    // The list merge: the two halves of a square meet, a far triangle stays apart.
    DynamicMesh::PolygonContainer list(kMemTempAlloc);
    list.push_back(lower);
    list.push_back(Poly({{5, 0, 5}, {5, 0, 6}, {6, 0, 5}}));
    list.push_back(upper);
    mesh.MergePolygons(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].size(), 4u);
    EXPECT_NEAR(ClockwiseArea(list[0]), 1.0f, 1e-6f);
    EXPECT_EQ(list[1].size(), 3u);

    // Four triangles of a fan through a square's centre never merge: each pair leaves the centre
    // on a straight line.
    DynamicMesh::PolygonContainer fan(kMemTempAlloc);
    const Vector3f c(1, 0, 1);
    const Vector3f corners[4] = {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}};
    for (int k = 0; k < 4; ++k)
        fan.push_back(Poly({c, corners[k], corners[(k + 1) % 4]}));
    mesh.MergePolygons(fan);
    EXPECT_EQ(fan.size(), 4u);
}

TEST(DynamicMesh, CleanUpDropsSliversAndRepeatedVertices)
{
    // A sliver between two polygons: its short edge's end joins its other end in the neighbour.
    {
        DynamicMesh mesh(0.01f);
        const Vector3f points[7] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1.00005f, 0, 0}, {2, 0, 1}, {2, 0, 0}};
        for (const Vector3f& v : points)
            mesh.AddVertex(v);
        const uint16_t left[4] = {0, 1, 2, 3}, sliver[3] = {3, 2, 4}, right[4] = {4, 2, 5, 6};
        mesh.AddPolygon(left, 0, 4);
        mesh.AddPolygon(sliver, 1, 3);
        mesh.AddPolygon(right, 2, 4);
        mesh.RemoveDegeneratePolygons();
        ASSERT_EQ(mesh.PolyCount(), 2);
        EXPECT_EQ(mesh.GetData(1), 2);
        const uint16_t expected[4] = {3, 2, 5, 6};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(mesh.GetPoly(1).vertexIDs[k], expected[k]) << k;
    }
    // A thin but sound triangle stays.
    {
        DynamicMesh mesh(0.01f);
        mesh.AddPolygon(Poly({{1, 0, 0}, {1, 0, 1}, {1.1f, 0, 0}}), 1, 0);
        mesh.RemoveDegeneratePolygons();
        EXPECT_EQ(mesh.PolyCount(), 1);
    }
    // A counter-clockwise polygon goes.
    {
        DynamicMesh mesh(0.01f);
        mesh.AddPolygon(Poly({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}), 1, 0);
        mesh.RemoveDegeneratePolygons();
        EXPECT_EQ(mesh.PolyCount(), 0);
    }
    struct Case
    {
        uint16_t ids[6];
        int count;
        int left; // vertices left, 0 = removed
    } cases[] = {
        {{0, 1, 1, 2, 3}, 5, 4}, {{0, 1, 2, 3, 0}, 5, 4}, // the repeat wraps round
        {{0, 0, 1, 1}, 4, 0},    {{2, 2, 2}, 3, 0},       {{0, 1, 2, 3}, 4, 4},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(0.01f);
        const Vector3f corners[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
        for (const Vector3f& v : corners)
            mesh.AddVertex(v);
        mesh.AddPolygon(c.ids, 5, c.count);
        mesh.RemoveDegenerateEdges();
        if (c.left == 0)
            EXPECT_EQ(mesh.PolyCount(), 0);
        else
        {
            ASSERT_EQ(mesh.PolyCount(), 1);
            EXPECT_EQ(mesh.GetPoly(0).vertexCount, c.left);
        }
    }
}

TEST(DynamicMesh, SharedEdgesBecomeNeighboursAndLoneEdgesStayOpen)
{
    DynamicMesh mesh(0.001f);
    mesh.AddPolygon(Square(0, 0, 1, 1), 0, 0);
    mesh.AddPolygon(Square(1, 0, 2, 1), 1, 0);
    mesh.AddVertex(Vector3f(9, 9, 9)); // used by nobody
    mesh.FindNeighbors();
    ASSERT_EQ(mesh.PolyCount(), 2);
    EXPECT_EQ(mesh.VertCount(), 6);
    // Square(0..1): vertices (0,0) (0,1) (1,1) (1,0); edge 2 runs (1,1) -> (1,0), the shared one.
    const uint16_t expectedFirst[4] = {0, 0, 2, 0};
    const uint16_t expectedSecond[4] = {1, 0, 0, 0};
    for (int e = 0; e < 4; ++e)
    {
        EXPECT_EQ(mesh.GetPoly(0).neighbours[e], expectedFirst[e]) << e;
        EXPECT_EQ(mesh.GetPoly(1).neighbours[e], expectedSecond[e]) << e;
    }
    dynamic_array<DynamicMesh::Edge> edges(kMemTempAlloc);
    mesh.BuildEdgeConnections(edges);
    // Edges are listed from their lower-numbered polygon side: the five of the eight that run
    // from a lower to a higher vertex index, the shared one among them.
    EXPECT_EQ(edges.size(), 5u);
    int shared = 0;
    for (const DynamicMesh::Edge& e : edges)
    {
        EXPECT_LT(e.vertex[0], e.vertex[1]);
        shared += e.poly[1] != DynamicMesh::kNone;
    }
    EXPECT_EQ(shared, 1);
}
} // namespace DynamicMeshTests

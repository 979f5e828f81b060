/*
 * Copies a tile's detail triangles into tile-local arrays and answers three kinds of question
 * about them. BuildDetailMesh runs first; the other stages read its arrays and address polygons by
 * the tile's own polygon numbers. Detail hulls, corner heights and clipped meshes all fetch
 * triangles through QueryDetailBVTree, each with a local callback that gathers its result across
 * batches. The query is only a coarse filter, so the callbacks do the exact clipping or distance
 * test themselves. Clipped meshes leave in world coordinates, while hull planes and picked heights
 * stay tile-local.
 */
#include "Runtime/AI/Internal/Obstacles/DetailMesh.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTile.h"
#include "Runtime/AI/Internal/Obstacles/CarveHull.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>

namespace
{
// Capacity of the stack batch in QueryDetailBVTree, which hands it over when full and once more
// for the remainder: 70 reported triangles arrive as 32, 32 and 6. Callbacks therefore have to
// carry their state from one call to the next.
constexpr int kDetailQueryBatch = 32;
// A polygon with exactly this many triangles still gets no tree; the seventh triangle brings one.
// Both loops of BuildDetailMesh have to use the same limit, because the first sizes the node array
// that the second fills.
constexpr int kDetailTreeMinTriangles = 6;

Vector3f DetailVertex(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

Vector3f DetailMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f DetailMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

void DetailToFloats(const Vector3f& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The three vertices of an absolute triangle, tile-local.
void DetailTriangle(dynamic_array<Vector3f>& out, const DetailMesh& mesh, const DetailMeshPoly& poly, int tri)
{
    out.resize_uninitialized(3);
    for (int k = 0; k < 3; ++k)
    {
        // Indices count from the polygon's first vertex. The clamp turns an index past the end
        // into the polygon's last vertex, so a triangle cannot pick up vertices of the next
        // polygon.
        const int index = mesh.tris[static_cast<size_t>(4 * tri + k)];
        out[static_cast<size_t>(k)] =
            mesh.verts[static_cast<size_t>(poly.vertBase + std::min(index, poly.vertCount - 1))];
    }
}
} // namespace

// Expects an empty mesh: vertices and polygons are appended, and entry i of mesh.polys matches
// tile polygon i only if nothing was there before. A first pass copies the geometry, a second
// builds trees for the larger polygons, reading the copied vertices back through DetailTriangle.
void BuildDetailMesh(DetailMesh& mesh, const dtMeshTile& tile, const Vector3f& tileCenter)
{
    const dtMeshHeader& h = *tile.header;
    mesh.verts.reserve(static_cast<size_t>(h.vertexCount + h.detailVertexCount));
    // Sized up front and not appended to, because each triangle keeps the slot it has in the tile.
    // That lets triBase be the tile's firstTriangle unchanged.
    mesh.tris.resize_initialized(static_cast<size_t>(4 * h.detailTriangleCount), 0);
    mesh.polys.reserve(static_cast<size_t>(h.polygonCount));
    int treeTriangles = 0;
    for (int i = 0; i < h.polygonCount; ++i)
    {
        const dtPoly& p = tile.polygons[i];
        const dtDetailMesh& d = tile.detailRecords[i];
        DetailMeshPoly dp = {static_cast<int32_t>(mesh.verts.size()),
                             p.vertexCount + d.vertexCount,
                             static_cast<int32_t>(d.firstTriangle),
                             d.triangleCount,
                             0,
                             0};
        mesh.polys.push_back(dp);
        // Polygon corners go first and the extra detail vertices after them, since triangle
        // indices run through both as one list. With 4 corners and 3 detail vertices, index 5 is
        // the second detail vertex.
        for (int k = 0; k < p.vertexCount; ++k)
            mesh.verts.push_back(DetailVertex(&tile.vertices[3 * p.vertexIndices[k]]) - tileCenter);
        for (int k = 0; k < d.vertexCount; ++k)
            mesh.verts.push_back(DetailVertex(&tile.detailVertices[3 * (d.firstVertex + k)]) - tileCenter);
        for (int t = 0; t < d.triangleCount; ++t)
        {
            const dtDetailTriangle& tri = tile.detailTriangles[d.firstTriangle + t];
            for (int k = 0; k < 3; ++k)
                mesh.tris[static_cast<size_t>(4 * (d.firstTriangle + t) + k)] = tri.vertices[k];
            mesh.tris[static_cast<size_t>(4 * (d.firstTriangle + t) + 3)] = tri.edgeFlags;
        }
        if (d.triangleCount > kDetailTreeMinTriangles)
            treeTriangles += d.triangleCount;
    }
    if (treeTriangles == 0)
        return;

    // A binary tree with n leaves has 2n - 1 nodes, so twice the triangle count covers all the
    // trees together.
    mesh.nodes.reserve(static_cast<size_t>(2 * treeTriangles));
    dynamic_array<DetailMeshBVNode> items(kMemTempAlloc);
    dynamic_array<DetailMeshBVNode> own(kMemTempAlloc);
    dynamic_array<Vector3f> tri(kMemTempAlloc);
    for (DetailMeshPoly& dp : mesh.polys)
    {
        if (dp.triCount <= kDetailTreeMinTriangles)
            continue;
        items.clear();
        for (int t = 0; t < dp.triCount; ++t)
        {
            DetailTriangle(tri, mesh, dp, dp.triBase + t);
            DetailMeshBVNode item;
            item.bmin = DetailMin(DetailMin(tri[0], tri[1]), tri[2]);
            item.bmax = DetailMax(DetailMax(tri[0], tri[1]), tri[2]);
            // Numbered within the polygon, so a leaf holds a value of zero or more and the query
            // adds triBase to get the absolute triangle.
            item.i = t;
            items.push_back(item);
        }
        own.clear();
        Subdivide(own, items.data(), 0, static_cast<int>(items.size()));
        // Each tree is built in its own array and then appended. The nodes hold relative counts
        // and no absolute node positions, so they need no adjusting after the move.
        dp.bvBase = static_cast<int32_t>(mesh.nodes.size());
        dp.bvCount = static_cast<int32_t>(own.size());
        mesh.nodes.insert(mesh.nodes.end(), own.begin(), own.end());
    }
}

// Appends the subtree over items[imin, imax) in depth-first order: the node itself, its left half,
// then its right half. The range must hold at least one item, because the first one seeds the box.
// Items are reordered in place.
void Subdivide(dynamic_array<DetailMeshBVNode>& nodes, DetailMeshBVNode* items, int imin, int imax)
{
    const size_t self = nodes.size();
    DetailMeshBVNode node;
    node.bmin = items[imin].bmin;
    node.bmax = items[imin].bmax;
    for (int k = imin + 1; k < imax; ++k)
    {
        node.bmin = DetailMin(node.bmin, items[k].bmin);
        node.bmax = DetailMax(node.bmax, items[k].bmax);
    }
    // Right for a leaf as it stands; an inner node has it overwritten once both halves are in
    // place.
    node.i = items[imin].i;
    nodes.push_back(node);
    if (imax - imin == 1)
        return;

    const Vector3f extent = node.bmax - node.bmin;
    int axis = 0;
    if (extent.y > extent.x)
        axis = 1;
    // Compares with the longer of x and y found so far. On a tie the earlier axis stays.
    if (extent.z > (axis == 0 ? extent.x : extent.y))
        axis = 2;
    std::sort(items + imin, items + imax,
              [axis](const DetailMeshBVNode& a, const DetailMeshBVNode& b)
              { return (a.bmin[axis] + a.bmax[axis]) * 0.5f < (b.bmin[axis] + b.bmax[axis]) * 0.5f; });
    // Splitting at the median keeps both halves non-empty from two items up, so the recursion
    // ends, and its depth grows only with the logarithm of the count.
    const int imid = imin + (imax - imin) / 2;
    Subdivide(nodes, items, imin, imid);
    Subdivide(nodes, items, imid, imax);
    // Indexed afresh, since the recursive calls may have reallocated the array. Seven triangles
    // split into 3 and 4, giving subtrees of 5 and 7 nodes, so the root stores -12. The negative
    // sign is also what marks an inner node.
    nodes[self].i = -static_cast<int32_t>(nodes.size() - self - 1);
}

// Reports candidate triangles by absolute index. Without a tree every triangle of the polygon is
// reported and the box is not looked at, so a callback has to cope with triangles far outside it.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& bmin, const Vector3f& bmax,
                       QueryDetailBVTreeCallback& callback)
{
    int batch[kDetailQueryBatch];
    int count = 0;
    auto report = [&](int tri)
    {
        batch[count++] = tri;
        if (count == kDetailQueryBatch)
        {
            callback.process(mesh, poly, batch, count);
            count = 0;
        }
    };
    if (poly.bvCount <= 0)
    {
        for (int t = 0; t < poly.triCount; ++t)
            report(poly.triBase + t);
    }
    else
    {
        int n = 0;
        while (n < poly.bvCount)
        {
            const DetailMeshBVNode& node = mesh.nodes[static_cast<size_t>(poly.bvBase + n)];
            // Only x and z are compared; the y range of the query box has no effect, and callers
            // that care about height must test it themselves.
            const bool overlap =
                node.bmax.x >= bmin.x && node.bmin.x <= bmax.x && node.bmax.z >= bmin.z && node.bmin.z <= bmax.z;
            const bool leaf = node.i >= 0;
            if (leaf && overlap)
                report(poly.triBase + node.i);
            // Stepping by one enters the children of an overlapping inner node or passes a leaf. A
            // missed inner node storing -12 at position 0 moves on to position 12, the last leaf
            // beneath it.
            if (overlap || leaf)
                ++n;
            else
                n += -node.i; // to the subtree's last node, tested as usual
        }
    }
    if (count > 0)
        callback.process(mesh, poly, batch, count);
}

// Finds the polygons whose box meets the search bounds, groups the connected ones, and gives each
// group its own vertical hull around the part of its surface inside carveHull. Surfaces lying one
// above the other without a connection thus get separate outlines.
void BuildDetailHulls(DynamicMesh::HullContainer& hulls, const dynamic_array<Plane>& carveHull,
                      const MinMaxAABB& searchBounds, const DetailMesh& mesh, const dtMeshTile& tile)
{
    const int polyCount = static_cast<int>(mesh.polys.size());
    dynamic_array<uint8_t> touched(static_cast<size_t>(polyCount), uint8_t(0), kMemTempAlloc);
    for (int i = 0; i < polyCount; ++i)
    {
        const DetailMeshPoly& dp = mesh.polys[static_cast<size_t>(i)];
        MinMaxAABB box;
        for (int k = 0; k < dp.vertCount; ++k)
            box.Encapsulate(mesh.verts[static_cast<size_t>(dp.vertBase + k)]);
        // The count test keeps a polygon without vertices, whose box was never extended, out of
        // the intersection test.
        touched[static_cast<size_t>(i)] = dp.vertCount > 0 && IntersectAABBAABB(box, searchBounds);
    }

    // Groups of touched polygons joined through internal neighbours.
    const size_t firstGroup = hulls.size();
    dynamic_array<uint8_t> grouped(static_cast<size_t>(polyCount), uint8_t(0), kMemTempAlloc);
    dynamic_array<int> stack(kMemTempAlloc);
    for (int i = 0; i < polyCount; ++i)
    {
        if (!touched[static_cast<size_t>(i)] || grouped[static_cast<size_t>(i)])
            continue;
        DynamicMesh::DetailHull group;
        // Marked when pushed and not when popped, here and for neighbours below, so a polygon
        // reachable over several edges enters the stack and the group once.
        grouped[static_cast<size_t>(i)] = 1;
        stack.push_back(i);
        while (!stack.empty())
        {
            const int p = stack.back();
            stack.pop_back();
            group.polys.push_back(p);
            const dtPoly& poly = tile.polygons[p];
            for (int j = 0; j < poly.vertexCount; ++j)
            {
                const uint16_t entry = poly.adjacency[j];
                if (entry == 0 || (entry & kNavPortalBit) != 0)
                    continue;
                // Adjacency entries hold the neighbour's number plus one, with zero for no
                // neighbour. Portal entries were skipped above because they do not name a polygon
                // of this tile.
                const int neighbour = entry - 1;
                if (neighbour >= polyCount || !touched[static_cast<size_t>(neighbour)] ||
                    grouped[static_cast<size_t>(neighbour)])
                    continue;
                grouped[static_cast<size_t>(neighbour)] = 1;
                stack.push_back(neighbour);
            }
        }
        hulls.push_back(std::move(group));
    }

    struct ClipCallback final : QueryDetailBVTreeCallback
    {
        ClipCallback(const dynamic_array<Plane>& inPlanes, VertexWelder<64>& inWelder)
            : planes(inPlanes), welder(inWelder), tri(kMemTempAlloc), scratch(kMemTempAlloc)
        {
        }
        void process(const DetailMesh& m, const DetailMeshPoly& poly, const int* tris, int count) override
        {
            for (int k = 0; k < count; ++k)
            {
                DetailTriangle(tri, m, poly, tris[k]);
                HullPolygonIntersection(tri, planes, scratch);
                if (tri.empty())
                    continue;
                for (const Vector3f& p : tri)
                    welder.AddUnique(p);
                hit = true;
            }
        }
        const dynamic_array<Plane>& planes;
        VertexWelder<64>& welder;
        dynamic_array<Vector3f> tri, scratch;
        bool hit = false;
    };

    dynamic_array<Vector3f> points(kMemTempAlloc);
    dynamic_array<Vector2f> flat(kMemTempAlloc), outline(kMemTempAlloc);
    for (size_t g = firstGroup; g < hulls.size(); ++g)
    {
        DynamicMesh::DetailHull& hull = hulls[g];
        points.clear();
        VertexWelder<64> welder(points, 0.01f);
        ClipCallback clip(carveHull, welder);
        // Drops polygons whose box was touched but whose triangles all miss the carve hull. The
        // last polygon moves into the freed place, so k stays put to test it, and the order of
        // hull.polys is not kept.
        for (size_t k = 0; k < hull.polys.size();)
        {
            clip.hit = false;
            QueryDetailBVTree(mesh, mesh.polys[static_cast<size_t>(hull.polys[k])], searchBounds.m_Min,
                              searchBounds.m_Max, clip);
            if (clip.hit)
                ++k;
            else
            {
                hull.polys[k] = hull.polys.back();
                hull.polys.pop_back();
            }
        }
        // The group stays in hulls but lists no polygons, so ClipPolys finds nothing to cut for
        // it. The same goes for an outline with fewer than 3 corners further down, which encloses
        // no area.
        if (points.empty())
        {
            hull.polys.clear();
            continue;
        }
        flat.clear();
        for (const Vector3f& p : points)
            flat.push_back(Vector2f(p.x, p.z));
        // Height is dropped here: the contact points of the whole group become one convex outline
        // in (x, z). The resulting planes are vertical, so they cut the group's polygons whatever
        // their slope.
        CalculateConvexHull(outline, flat);
        SimplifyPolyline(outline, 0.01f);
        if (outline.size() < 3)
        {
            hull.polys.clear();
            continue;
        }
        hull.planes.clear();
        AppendOutlinePlanes(hull.planes, outline);
    }
}

// Returns the height of the detail surface at pos in (x, z). A triangle containing the point
// decides; failing that, the nearest edge among the reported triangles does. With an invalid
// polygon number or no triangle reported, pos.y comes back unchanged.
float PickDetailPolyHeight(const DetailMesh& mesh, int polyIndex, const Vector3f& pos)
{
    struct PickHeightCallback final : QueryDetailBVTreeCallback
    {
        void process(const DetailMesh& m, const DetailMeshPoly& poly, const int* tris, int count) override
        {
            float v[3][3];
            for (int k = 0; k < count; ++k)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const int index = m.tris[static_cast<size_t>(4 * tris[k] + c)];
                    DetailToFloats(m.verts[static_cast<size_t>(poly.vertBase + std::min(index, poly.vertCount - 1))],
                                   v[c]);
                }
                float h = 0.0f;
                if (dtClosestHeightPointTriangle(position, v[0], v[1], v[2], h))
                {
                    height = h;
                    // Zero stands for a containing triangle. Edge distances are ignored from then
                    // on, though a later triangle that also contains the point still replaces the
                    // height.
                    best = 0.0f;
                    continue;
                }
                if (!(best > 0.0f))
                    continue;
                float nearest = 3.4028235e38f, candidate = height;
                for (int e = 0; e < 3; ++e)
                {
                    const float* p = v[e];
                    const float* q = v[(e + 1) % 3];
                    float t = 0.0f;
                    const float d = dtDistancePtSegSqr2D(position, p, q, t);
                    if (d < nearest)
                    {
                        nearest = d;
                        // Interpolates along the edge at the closest point: heights 2 and 4 with t
                        // = 0.25 give 2.5.
                        candidate = p[1] + (q[1] - p[1]) * t;
                    }
                }
                if (nearest < best)
                {
                    best = nearest;
                    height = candidate;
                }
            }
        }
        float position[3];
        float height = 0.0f;
        float best = 3.4028235e38f;
    };
    if (polyIndex < 0 || polyIndex >= static_cast<int>(mesh.polys.size()))
        return pos.y;
    PickHeightCallback pick;
    DetailToFloats(pos, pick.position);
    pick.height = pos.y;
    // Widens the query by 0.1 to each side, so a point slightly outside the surface still finds
    // the triangles beside it. The zero in y is harmless because the query ignores height.
    const Vector3f half(0.1f, 0.0f, 0.1f);
    QueryDetailBVTree(mesh, mesh.polys[static_cast<size_t>(polyIndex)], pos - half, pos + half, pick);
    return pick.height;
}

// For each cut polygon, clips the source polygon's detail triangles to the new outline and welds
// the pieces into one small mesh. Entries of polygons passed over keep polyIndex -1. Triangles are
// stored here as three indices, without the fourth flags value DetailMesh uses.
void ClipDetailMeshes(dynamic_array<ClippedDetailMesh>& out, const DynamicMesh& dynamicMesh, const DetailMesh& mesh,
                      const dtMeshTile& tile, const Vector3f& tileCenter, float weldDistance)
{
    (void)tile;
    struct ClipCallback final : QueryDetailBVTreeCallback
    {
        ClipCallback(const dynamic_array<Plane>& inPlanes, VertexWelder<64>& inWelder, dynamic_array<uint16_t>& inTris)
            : planes(inPlanes), welder(inWelder), tris(inTris), tri(kMemTempAlloc), scratch(kMemTempAlloc)
        {
        }
        void process(const DetailMesh& m, const DetailMeshPoly& poly, const int* list, int count) override
        {
            for (int k = 0; k < count; ++k)
            {
                DetailTriangle(tri, m, poly, list[k]);
                HullPolygonIntersection(tri, planes, scratch);
                if (tri.size() < 2)
                    continue;
                const int i0 = welder.AddUnique(tri[0]);
                int iPrev = welder.AddUnique(tri[1]);
                for (size_t p = 2; p < tri.size(); ++p)
                {
                    const int ik = welder.AddUnique(tri[p]);
                    // The clipped piece is convex and is split as a fan: five points give (0,1,2),
                    // (0,2,3) and (0,3,4). Welding can give two corners the same index, and such a
                    // triangle has no area and is left out.
                    if (i0 != iPrev && iPrev != ik && i0 != ik)
                    {
                        tris.push_back(static_cast<uint16_t>(i0));
                        tris.push_back(static_cast<uint16_t>(iPrev));
                        tris.push_back(static_cast<uint16_t>(ik));
                    }
                    iPrev = ik;
                }
            }
        }
        const dynamic_array<Plane>& planes;
        VertexWelder<64>& welder;
        dynamic_array<uint16_t>& tris;
        dynamic_array<Vector3f> tri, scratch;
    };

    out.clear();
    out.resize_initialized(static_cast<size_t>(dynamicMesh.PolyCount()));
    dynamic_array<Vector3f> verts(kMemTempAlloc);
    dynamic_array<Plane> planes(kMemTempAlloc);
    for (int i = 0; i < dynamicMesh.PolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = dynamicMesh.GetPoly(i);
        const int source = dynamicMesh.GetData(i);
        if (poly.status != 1 || source < 0 || source >= static_cast<int>(mesh.polys.size()))
            continue;
        const DetailMeshPoly& dp = mesh.polys[static_cast<size_t>(source)];
        if (dp.vertCount == poly.vertexCount)
            continue;
        dynamicMesh.FromPoly(verts, poly);
        planes.clear();
        Vector3f bmin = verts[0], bmax = verts[0];
        const size_t n = verts.size();
        for (size_t j = 0; j < n; ++j)
        {
            const Vector3f& a = verts[j];
            const Vector3f& b = verts[(j + 1) % n];
            const float ex = b.x - a.x, ez = b.z - a.z;
            const float length = std::sqrt(ex * ex + ez * ez);
            Vector3f normal(0.0f, 0.0f, 0.0f);
            // Points outward for a clockwise outline: an edge running up z, as on the left side,
            // gets the normal -x. An edge too short to have a direction keeps the zero normal,
            // which avoids dividing by a length near zero.
            if (length > Vector3f::epsilon)
                normal = Vector3f(-ez / length, 0.0f, ex / length);
            planes.push_back(Plane(normal, -Dot(normal, a)));
            bmin = DetailMin(bmin, a);
            bmax = DetailMax(bmax, a);
        }
        const Vector3f grow(2.0f * weldDistance, 0.0f, 2.0f * weldDistance);
        ClippedDetailMesh& clipped = out[static_cast<size_t>(i)];
        clipped.polyIndex = i;
        VertexWelder<64> welder(clipped.verts, weldDistance);
        ClipCallback clip(planes, welder, clipped.tris);
        QueryDetailBVTree(mesh, dp, bmin - grow, bmax + grow, clip);
        // Moved to world space only after the query has finished, because the welder compares new
        // tile-local points with the ones already in this array.
        for (Vector3f& v : clipped.verts)
            v += tileCenter;
    }
}

// Returns a mask in which bit j is set when p lies within 0.01 of the edge from vertex j to the
// next, measured in (x, z). At corner 0 of a square, edges 0 and 3 both match, which gives 9. The
// mask has room for eight edges.
uint8_t GetEdgeFlags(const Vector3f& p, const Vector3f* verts, int count)
{
    static const float kThresholdSqr = 0.0001f;
    float point[3], a[3], b[3];
    DetailToFloats(p, point);
    uint8_t mask = 0;
    for (int j = 0; j < count; ++j)
    {
        DetailToFloats(verts[j], a);
        DetailToFloats(verts[(j + 1) % count], b);
        float t = 0.0f;
        if (dtDistancePtSegSqr2D(point, a, b, t) < kThresholdSqr)
            mask = static_cast<uint8_t>(mask | (1u << j));
    }
    return mask;
}

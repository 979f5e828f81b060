/*
 * Cuts convex hulls out of a set of convex polygons and rebuilds the connectivity of what is left.
 * Polygons refer to shared welded vertices by 16-bit id, and m_Data runs parallel to m_Polys, so
 * each change to one must be made to the other. ClipPolys computes the overlap with Intersection,
 * covers the remainder with triangles in Subtract and joins these again in MergePolygons.
 * FindNeighbors comes after the cutting: it cleans up the polygons and then links them. Outlines
 * are clockwise in (x, z), which the turn and area tests rely on.
 */
#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"

#include <algorithm>

namespace
{
// Twice the signed area of the corner prev, vertex, next in (x, z); positive when the corner
// turns clockwise (x right, z up).
float MeshTurn(const Vector3f& p, const Vector3f& a, const Vector3f& n)
{
    // Going from (0,0) up to (0,1) and right to (1,1) gives 1 * 1 - 0 * 1 = 1, a clockwise corner.
    // Height plays no part.
    return (a.z - p.z) * (n.x - p.x) - (a.x - p.x) * (n.z - p.z);
}

bool MeshTriangleDegenerate(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Exact test for zero area in 3D; thin triangles with any area left pass and are dealt with in
    // RemoveDegeneratePolygons.
    return SqrMagnitude(Cross(b - a, c - a)) == 0.0f;
}

void MeshEmitTriangle(DynamicMesh::PolygonContainer& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    DynamicMesh::Polygon tri(kMemTempAlloc);
    tri.reserve(3);
    tri.push_back(a);
    tri.push_back(b);
    tri.push_back(c);
    out.push_back(std::move(tri));
}

int MeshPrev(int i, int n)
{
    return i == 0 ? n - 1 : i - 1;
}

int MeshNext(int i, int n)
{
    return i + 1 == n ? 0 : i + 1;
}
} // namespace

// The welder works on m_Vertices itself, so the ids it returns index that array. The quantum
// serves as welding distance, as the on-plane tolerance while clipping and as the length limit for
// collapsing edges.
DynamicMesh::DynamicMesh(float quantum)
    : m_Polys(kMemTempAlloc), m_Vertices(kMemTempAlloc), m_Data(kMemTempAlloc), m_Welder(m_Vertices, quantum),
      m_Quantum(quantum)
{
}

void DynamicMesh::Reserve(int vertexCount, int polygonCount)
{
    // Negative counts become zero before the cast, which would otherwise turn them into huge
    // sizes.
    m_Vertices.reserve(static_cast<size_t>(std::max(vertexCount, 0)));
    m_Polys.reserve(static_cast<size_t>(std::max(polygonCount, 0)));
    m_Data.reserve(static_cast<size_t>(std::max(polygonCount, 0)));
}

// Welds the points, so polygons touching at a corner end up with the same vertex id; the neighbour
// search depends on this. Points beyond kMaxVertsPerPoly are dropped. The neighbour entries start
// at zero, meaning none.
DynamicMesh::Poly DynamicMesh::CreatePolygon(const Polygon& points, unsigned status)
{
    Poly poly = {};
    const int count = std::min(static_cast<int>(points.size()), kMaxVertsPerPoly);
    poly.vertexCount = static_cast<uint8_t>(count);
    poly.status = static_cast<uint8_t>(status);
    for (int i = 0; i < count; ++i)
        poly.vertexIDs[i] = static_cast<uint16_t>(m_Welder.AddUnique(points[static_cast<size_t>(i)]));
    return poly;
}

void DynamicMesh::AddPolygon(const Polygon& points, int32_t data, unsigned status)
{
    m_Polys.push_back(CreatePolygon(points, status));
    m_Data.push_back(data);
}

// Takes ids that already refer to m_Vertices and does no welding. Status stays 0, so
// ClipDetailMeshes passes such a polygon over, unlike the pieces ClipPolys adds with status 1.
void DynamicMesh::AddPolygon(const uint16_t* vertexIDs, int32_t data, int count)
{
    Poly poly = {};
    count = std::clamp(count, 0, kMaxVertsPerPoly);
    poly.vertexCount = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i)
        poly.vertexIDs[i] = vertexIDs[i];
    m_Polys.push_back(poly);
    m_Data.push_back(data);
}

void DynamicMesh::FromPoly(Polygon& out, const Poly& poly) const
{
    out.resize_uninitialized(poly.vertexCount);
    for (int i = 0; i < poly.vertexCount; ++i)
        out[static_cast<size_t>(i)] = m_Vertices[poly.vertexIDs[i]];
}

// ---- Clipping ----------------------------------------------------------------------------

void DynamicMesh::Intersection(Polygon& inside, const dynamic_array<Plane>& planes, Polygon& scratch,
                               dynamic_array<uint8_t>& edgeSources) const
{
    // Working arrays grow with the polygon: each plane can add a vertex, so a hull of many
    // planes takes a small polygon past any fixed buffer.
    const int count = static_cast<int>(inside.size());
    // edgeSources[k] tells where the edge ending at vertex k comes from: a number below
    // kPlaneSource is an edge of the original polygon, otherwise the low bits name the plane that
    // made it. It is kept in step with inside throughout, and Subtract needs it to tell cut edges
    // from old ones.
    edgeSources.resize_uninitialized(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        edgeSources[static_cast<size_t>(k)] = static_cast<uint8_t>(k);

    // Distances of the common small polygons on the stack, of larger ones in a per-call array.
    constexpr int kLocalDistances = 32;
    float local[kLocalDistances];
    dynamic_array<float> grown(kMemTempAlloc);
    dynamic_array<uint8_t> sources(kMemTempAlloc);
    const int planeCount = std::min(static_cast<int>(planes.size()), kMaxHullPlanes + 1);
    for (int p = 0; p < planeCount; ++p)
    {
        const Plane& plane = planes[static_cast<size_t>(p)];
        const int n = static_cast<int>(inside.size());
        if (n > kLocalDistances)
            grown.resize_uninitialized(static_cast<size_t>(n));
        float* const distances = n > kLocalDistances ? grown.data() : local;
        float largest = -3.4028235e38f, smallest = 3.4028235e38f;
        for (int k = 0; k < n; ++k)
        {
            float d = plane.GetDistanceToPoint(inside[static_cast<size_t>(k)]);
            // Vertices within the quantum count as lying on the plane. Without this snap, a vertex
            // just beside the plane would yield a crossing point almost on top of it and a tiny
            // edge.
            if (std::fabs(d) < m_Quantum)
                d = 0.0f;
            distances[static_cast<size_t>(k)] = d;
            largest = std::max(largest, d);
            smallest = std::min(smallest, d);
        }
        // Strictly inside, so this plane changes nothing.
        if (largest < 0.0f)
            continue;
        // Wholly outside one plane means no overlap at all. A polygon that merely touches the
        // plane has a smallest distance of 0 and goes on, reduced to its touching points.
        if (smallest > 0.0f)
        {
            inside.clear();
            edgeSources.clear();
            return;
        }
        // A single point that reaches this line has distance 0 and simply stays.
        if (n == 1)
            continue;

        const uint8_t onPlane = static_cast<uint8_t>(kPlaneSource | p);
        scratch.clear();
        sources.clear();
        for (int cur = 0, prev = n - 1; cur < n; prev = cur++)
        {
            const float dPrev = distances[static_cast<size_t>(prev)];
            const float dCur = distances[static_cast<size_t>(cur)];
            const Vector3f& vPrev = inside[static_cast<size_t>(prev)];
            const Vector3f& vCur = inside[static_cast<size_t>(cur)];
            const uint8_t edge = edgeSources[static_cast<size_t>(cur)];
            if ((dPrev > 0.0f && dCur < 0.0f) || (dPrev < 0.0f && dCur > 0.0f))
            {
                // With distances 3 and -1 the factor is 3 / 4, so the new point lies three
                // quarters of the way from prev to cur. The signs differ strictly, so the divisor
                // cannot be zero.
                scratch.push_back(vPrev + (vCur - vPrev) * (dPrev / (dPrev - dCur)));
                // Coming back inside, the edge that ends at the new point runs along the plane.
                // Going outside, the new point ends a shortened piece of the old edge, which keeps
                // its source.
                sources.push_back(dPrev > 0.0f ? onPlane : edge);
            }
            // Vertices on the plane are kept. One reached from outside ends an edge along the
            // plane, so it gets the plane as source as well.
            if (dCur <= 0.0f)
            {
                scratch.push_back(vCur);
                sources.push_back(dPrev > 0.0f && dCur == 0.0f ? onPlane : edge);
            }
        }
        inside.assign(scratch.begin(), scratch.end());
        edgeSources.assign(sources.begin(), sources.end());
    }
}

// Covers outer minus inner with triangles. Take the square (0,0), (0,4), (4,4), (4,0) cut at x =
// 1, with inner on the left. The cut edge joins the farthest corner beyond the plane as (1,0),
// (1,4), (4,4); a fan around (1,0) then adds (1,0), (4,4), (4,0). Both inputs must have the same
// winding, which the triangles inherit.
void DynamicMesh::Subtract(PolygonContainer& result, const Polygon& outer, const Polygon& inner, Polygon& tri,
                           const dynamic_array<uint8_t>& edgeSources, const dynamic_array<Plane>& planes) const
{
    (void)tri;
    result.clear();
    const int n = static_cast<int>(outer.size());
    const int m = static_cast<int>(inner.size());
    if (n < 2 || m == 0)
        return;
    // The hull touches in a single point. The polygon is fanned around it without losing area, and
    // the edges that run through the point yield flat triangles, which are skipped.
    if (m == 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const Vector3f& a = outer[static_cast<size_t>(i)];
            const Vector3f& b = outer[static_cast<size_t>(MeshNext(i, n))];
            if (!MeshTriangleDegenerate(inner[0], a, b))
                MeshEmitTriangle(result, inner[0], a, b);
        }
        return;
    }

    // used[j]: the outer edge that ends at vertex j borders the intersection or is covered.
    dynamic_array<uint8_t> used(static_cast<size_t>(n), uint8_t(0), kMemTempAlloc);
    for (int k = 0; k < m && k < static_cast<int>(edgeSources.size()); ++k)
    {
        const uint8_t source = edgeSources[static_cast<size_t>(k)];
        // An old edge that survives in the intersection has no area between it and inner, so the
        // walks below must stop there.
        if (source < kPlaneSource && source < n)
            used[source] = 1;
    }

    dynamic_array<int> start(static_cast<size_t>(m), -1, kMemTempAlloc);
    dynamic_array<int> end(static_cast<size_t>(m), -1, kMemTempAlloc);
    for (int k = 0; k < m && k < static_cast<int>(edgeSources.size()); ++k)
    {
        const uint8_t source = edgeSources[static_cast<size_t>(k)];
        if (source < kPlaneSource)
            continue;
        // The low bits give the plane number that Intersection stored, so planes has to be the
        // same array in the same order.
        const int p = source & kMaxHullPlanes;
        if (p >= static_cast<int>(planes.size()))
            continue;
        const Plane& plane = planes[static_cast<size_t>(p)];
        int apex = -1;
        // Starting from the quantum ignores corners that Intersection treated as lying on the
        // plane. If none lies farther out, there is nothing to cover beyond this cut edge.
        float best = m_Quantum;
        for (int i = 0; i < n; ++i)
        {
            const float d = plane.GetDistanceToPoint(outer[static_cast<size_t>(i)]);
            if (d > best)
            {
                best = d;
                apex = i;
            }
        }
        if (apex == -1)
            continue;
        const int kPrev = MeshPrev(k, m);
        // For an inner vertex k, start[k] is the apex over the edge arriving at k and end[k] the
        // apex over the edge leaving it. The gap between these two triangles is the fan around k
        // that the next loop fills; -1 means there is no cut edge on that side.
        start[static_cast<size_t>(k)] = apex;
        end[static_cast<size_t>(kPrev)] = apex;
        const Vector3f& pk = inner[static_cast<size_t>(k)];
        const Vector3f& pp = inner[static_cast<size_t>(kPrev)];
        const Vector3f& va = outer[static_cast<size_t>(apex)];
        // The inner edge is taken backwards, from k to its predecessor, because the triangle lies
        // on its other side; this keeps the clockwise winding.
        if (!MeshTriangleDegenerate(pk, pp, va))
            MeshEmitTriangle(result, pk, pp, va);
    }

    for (int k = 0; k < m; ++k)
    {
        const Vector3f& pk = inner[static_cast<size_t>(k)];
        const int s = start[static_cast<size_t>(k)];
        const int e = end[static_cast<size_t>(k)];
        // Each walk covers an outer edge at most once, so n steps bound it.
        if (s != -1 && s != e)
        {
            // Walks forward along outer from the arriving edge's apex and joins each edge to the
            // inner vertex, up to the other apex or to an edge already taken.
            int j = s;
            for (int step = 0; step < n; ++step)
            {
                const int next = MeshNext(j, n);
                if (used[static_cast<size_t>(next)])
                    break;
                const Vector3f& vj = outer[static_cast<size_t>(j)];
                const Vector3f& vn = outer[static_cast<size_t>(next)];
                if (MeshTriangleDegenerate(pk, vj, vn))
                    break;
                MeshEmitTriangle(result, pk, vj, vn);
                // Claims the edge so that neither the walk back nor the fan of another inner
                // vertex covers the same area again.
                used[static_cast<size_t>(next)] = 1;
                j = next;
                if (j == e)
                    break;
            }
        }
        if (e != -1 && e != s)
        {
            // The same fan walked backwards from the leaving edge's apex. It is needed where the
            // arriving edge belongs to the old outline and there is no start, and it also fills
            // what the forward walk left open.
            int j = e;
            for (int step = 0; step < n; ++step)
            {
                const int prev = MeshPrev(j, n);
                if (used[static_cast<size_t>(j)])
                    break;
                const Vector3f& vp = outer[static_cast<size_t>(prev)];
                const Vector3f& vj = outer[static_cast<size_t>(j)];
                if (MeshTriangleDegenerate(pk, vp, vj))
                    break;
                MeshEmitTriangle(result, pk, vp, vj);
                used[static_cast<size_t>(j)] = 1;
                j = prev;
                if (j == s)
                    break;
            }
        }
    }
}

// ---- Merging -----------------------------------------------------------------------------

bool DynamicMesh::MergePolygons(Polygon& out, const Polygon& a, const Polygon& b) const
{
    out.clear();
    const int na = static_cast<int>(a.size());
    const int nb = static_cast<int>(b.size());
    // Merging drops the two shared corners that would appear twice, so two triangles give 3 + 3 -
    // 2 = 4 corners. The limit matters because CreatePolygon would cut off any corners beyond it.
    if (na < 3 || nb < 3 || na + nb - 2 > kMaxVertsPerPoly)
        return false;

    int ia = -1, ib = -1;
    for (int i = 0; i < na && ia == -1; ++i)
    {
        const Vector3f& a0 = a[static_cast<size_t>(i)];
        const Vector3f& a1 = a[static_cast<size_t>(MeshNext(i, na))];
        for (int j = 0; j < nb; ++j)
        {
            const Vector3f& b0 = b[static_cast<size_t>(j)];
            const Vector3f& b1 = b[static_cast<size_t>(MeshNext(j, nb))];
            // Two polygons of equal winding run along their shared edge in opposite directions,
            // hence the crossed comparison.
            if (b1 == a0 && b0 == a1)
            {
                ia = i;
                ib = j;
                break;
            }
        }
    }
    if (ia == -1)
        return false;

    // Wraps indices on both sides, so that ia - 1 with ia = 0 yields the last corner.
    auto A = [&](int i) -> const Vector3f& { return a[static_cast<size_t>(((i % na) + na) % na)]; };
    auto B = [&](int j) -> const Vector3f& { return b[static_cast<size_t>(((j % nb) + nb) % nb)]; };
    // Only the two ends of the shared edge get new corners, so these are tested first, before
    // anything is built. A straight or inward corner there rejects the merge.
    if (!(MeshTurn(A(ia - 1), A(ia), B(ib + 2)) > 0.0f))
        return false;
    if (!(MeshTurn(B(ib - 1), A(ia + 1), A(ia + 2)) > 0.0f))
        return false;

    out.reserve(static_cast<size_t>(na + nb - 2));
    // Starts after the shared edge in each polygon: a contributes its corners from the edge's end
    // round to the one before its start, and b then supplies that start and the rest.
    for (int k = 1; k < na; ++k)
        out.push_back(A(ia + k));
    for (int k = 1; k < nb; ++k)
        out.push_back(B(ib + k));

    const int no = static_cast<int>(out.size());
    for (int k = 0; k < no; ++k)
    {
        // Stricter than the two tests above: every corner must turn by more than 0.01 in doubled
        // area, so nearly straight corners also refuse the merge. The negated form rejects NaN
        // too.
        if (!(MeshTurn(out[static_cast<size_t>(MeshPrev(k, no))], out[static_cast<size_t>(k)],
                       out[static_cast<size_t>(MeshNext(k, no))]) > 0.01f))
        {
            out.clear();
            return false;
        }
    }
    return true;
}

// Greedy merging in place: each polygon in turn absorbs whichever later ones fit. Fewer, larger
// pieces remain, each still convex and within the corner limit.
void DynamicMesh::MergePolygons(PolygonContainer& polys) const
{
    Polygon merged(kMemTempAlloc);
    for (size_t i = 0; i < polys.size(); ++i)
    {
        Polygon cur = polys[i];
        // Runs from the back, so erasing entry j does not shift the entries still to be tried.
        for (size_t j = polys.size() - 1; j > i; --j)
        {
            if (MergePolygons(merged, cur, polys[j]))
            {
                cur.assign(merged.begin(), merged.end());
                polys.erase(polys.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        polys[i] = std::move(cur);
    }
}

// Returns whether any polygon was cut. Hulls are applied one after another, and pieces inherit the
// data value of their polygon, so a later hull that lists the same source polygon cuts the pieces
// too.
bool DynamicMesh::ClipPolys(const HullContainer& hulls)
{
    Polygon outer(kMemTempAlloc), inner(kMemTempAlloc), scratch(kMemTempAlloc), tri(kMemTempAlloc);
    PolygonContainer pieces(kMemTempAlloc);
    dynamic_array<uint8_t> sources(kMemTempAlloc);
    bool cut = false;
    for (const DetailHull& hull : hulls)
    {
        // Fixed before the loop: pieces appended for this hull already lie outside it and are not
        // visited again until the next hull.
        const int n = PolyCount();
        int removed = 0;
        for (int j = 0; j < n; ++j)
        {
            const int32_t data = m_Data[static_cast<size_t>(j)];
            if (std::find(hull.polys.begin(), hull.polys.end(), data) == hull.polys.end())
                continue;
            FromPoly(outer, m_Polys[static_cast<size_t>(j)]);
            inner.assign(outer.begin(), outer.end());
            Intersection(inner, hull.planes, scratch, sources);
            // No overlap leaves the polygon as it is. If the hull covers it entirely, Subtract
            // yields no pieces instead, and the polygon disappears.
            if (inner.empty())
                continue;
            Subtract(pieces, outer, inner, tri, sources, hull.planes);
            MergePolygons(pieces);
            // The cut polygon's slot takes a kept one from the front; the front block goes once
            // per hull.
            m_Polys[static_cast<size_t>(j)] = m_Polys[static_cast<size_t>(removed)];
            m_Data[static_cast<size_t>(j)] = m_Data[static_cast<size_t>(removed)];
            ++removed;
            for (const Polygon& piece : pieces)
                AddPolygon(piece, data, 1);
            cut = true;
        }
        // Of five polygons with 1 and 3 cut, slot 1 takes polygon 0 and slot 3 then takes slot 1,
        // again polygon 0. Dropping the first two slots leaves 2, 0 and 4, followed by the new
        // pieces. Order is not kept.
        m_Polys.erase(m_Polys.begin(), m_Polys.begin() + removed);
        m_Data.erase(m_Data.begin(), m_Data.begin() + removed);
    }
    return cut;
}

// ---- Clean-up ----------------------------------------------------------------------------

void DynamicMesh::CollapseEdge(int from, int to)
{
    // Renames the vertex in all polygons, not just the one being collapsed, so that neighbours
    // stay joined. This can leave the same id twice in a row, which RemoveDegenerateEdges takes
    // out afterwards.
    for (Poly& poly : m_Polys)
        for (int k = 0; k < poly.vertexCount; ++k)
            if (poly.vertexIDs[k] == from)
                poly.vertexIDs[k] = static_cast<uint16_t>(to);
}

// The last polygon moves into the freed slot, so a caller that loops must look at the same index
// again. Any stored polygon numbers would go stale, hence no neighbours are linked before this
// stage is over.
void DynamicMesh::RemovePolygonUnordered(int index)
{
    m_Polys[static_cast<size_t>(index)] = m_Polys.back();
    m_Data[static_cast<size_t>(index)] = m_Data.back();
    m_Polys.pop_back();
    m_Data.pop_back();
}

// Removes a polygon without usable area. Edges no longer than the quantum are first collapsed for
// the whole mesh, shortest first, so the surrounding polygons close up over them.
void DynamicMesh::CollapsePolygonUnordered(int index)
{
    const Poly& poly = m_Polys[static_cast<size_t>(index)];
    int count = poly.vertexCount;
    uint16_t ids[kMaxVertsPerPoly];
    float lengths[kMaxVertsPerPoly];
    for (int k = 0; k < count; ++k)
    {
        // Works on a copy, since CollapseEdge rewrites the ids of this very polygon during the
        // loop.
        ids[k] = poly.vertexIDs[k];
        lengths[k] = SqrMagnitude(m_Vertices[poly.vertexIDs[MeshNext(k, count)]] - m_Vertices[poly.vertexIDs[k]]);
    }
    const float limit = m_Quantum * m_Quantum;
    while (count > 2)
    {
        int shortest = 0;
        for (int k = 1; k < count; ++k)
            if (lengths[k] < lengths[shortest])
                shortest = k;
        if (lengths[shortest] > limit)
            break;
        const int from = ids[shortest];
        const int to = ids[MeshNext(shortest, count)];
        if (from != to)
            CollapseEdge(from, to);
        for (int k = shortest; k + 1 < count; ++k)
        {
            ids[k] = ids[k + 1];
            lengths[k] = lengths[k + 1];
        }
        --count;
        // The copy's names follow the collapse too.
        for (int k = 0; k < count; ++k)
            if (ids[k] == from)
                ids[k] = static_cast<uint16_t>(to);
    }
    RemovePolygonUnordered(index);
}

// Index i advances only past a polygon that is kept; removal puts another one in its place, which
// is tested next.
void DynamicMesh::RemoveDegeneratePolygons()
{
    const float tolerance = 0.01f * m_Quantum;
    for (int i = 0; i < PolyCount();)
    {
        const Poly& poly = m_Polys[static_cast<size_t>(i)];
        const int n = poly.vertexCount;
        bool degenerate = n <= 2;
        if (!degenerate)
        {
            const Vector3f& a = m_Vertices[poly.vertexIDs[0]];
            float area = 0.0f, far = 0.0f;
            for (int k = 1; k < n; ++k)
            {
                const Vector3f& v = m_Vertices[poly.vertexIDs[k]];
                far = std::max(far, SqrMagnitude(v - a));
                if (k + 1 < n)
                {
                    const Vector3f& w = m_Vertices[poly.vertexIDs[k + 1]];
                    area += (v.z - a.z) * (w.x - a.x) - (v.x - a.x) * (w.z - a.z);
                }
            }
            // area is twice the signed area and far the squared distance to the farthest corner
            // from the first, so this compares the width with the tolerance. With a quantum of 0.1
            // the tolerance is 0.001: a triangle 10 long and 0.0005 high gives 0.000025 against
            // 0.0001 and goes. Reversed winding and NaN also count as degenerate.
            degenerate = !(area > 0.0f && area * area > far * tolerance * tolerance);
        }
        if (degenerate)
            CollapsePolygonUnordered(i);
        else
            ++i;
    }
}

void DynamicMesh::RemoveDegenerateEdges()
{
    for (int i = 0; i < PolyCount();)
    {
        Poly& poly = m_Polys[static_cast<size_t>(i)];
        for (int k = 0; k < poly.vertexCount && poly.vertexCount > 0;)
        {
            // Compares with the previous corner, wrapping round at 0. Ids 5, 5, 7, 9 become 5, 7,
            // 9; k stays where it is after a removal, so longer runs of one id shrink fully.
            if (poly.vertexIDs[k] == poly.vertexIDs[MeshPrev(k, poly.vertexCount)] && poly.vertexCount > 1)
            {
                for (int r = k; r + 1 < poly.vertexCount; ++r)
                    poly.vertexIDs[r] = poly.vertexIDs[r + 1];
                --poly.vertexCount;
            }
            else
                ++k;
        }
        if (poly.vertexCount < 3)
            RemovePolygonUnordered(i);
        else
            ++i;
    }
}

// Renumbers the vertices in the order the polygons first use them and drops the rest.
void DynamicMesh::RemoveUnusedVertices()
{
    dynamic_array<int> remap(m_Vertices.size(), -1, kMemTempAlloc);
    dynamic_array<Vector3f> kept(kMemTempAlloc);
    kept.reserve(m_Vertices.size());
    for (Poly& poly : m_Polys)
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            int& id = remap[poly.vertexIDs[k]];
            if (id == -1)
            {
                id = static_cast<int>(kept.size());
                kept.push_back(m_Vertices[poly.vertexIDs[k]]);
            }
            poly.vertexIDs[k] = static_cast<uint16_t>(id);
        }
    m_Vertices.assign(kept.begin(), kept.end());
    // The array was replaced behind the welder's back, so its lookup has to be rebuilt before
    // another point is welded.
    m_Welder.Rehash();
}

// Pairs up polygon edges in two passes: edges running from a lower to a higher id create records,
// and those running the other way look for one. This works because neighbours of equal winding
// pass their shared edge in opposite directions. An unshared edge that runs from higher to lower
// gets no record.
void DynamicMesh::BuildEdgeConnections(dynamic_array<Edge>& edges) const
{
    edges.clear();
    edges.reserve(m_Polys.size() * kMaxVertsPerPoly);
    dynamic_array<int> first(m_Vertices.size(), -1, kMemTempAlloc);
    dynamic_array<int> next(kMemTempAlloc);
    next.reserve(m_Polys.size() * kMaxVertsPerPoly);
    for (size_t i = 0; i < m_Polys.size(); ++i)
    {
        const Poly& poly = m_Polys[i];
        const int n = poly.vertexCount;
        for (int j = 0; j < n; ++j)
        {
            const int e0 = MeshPrev(j, n);
            const uint16_t a = poly.vertexIDs[e0], b = poly.vertexIDs[j];
            if (a >= b)
                continue;
            Edge edge = {{a, b}, {static_cast<uint16_t>(i), kNone}, {static_cast<uint16_t>(e0), kNone}};
            // first and next form a linked list per lower vertex id, with next parallel to edges,
            // so the second pass searches only the edges that start at one vertex.
            next.push_back(first[a]);
            first[a] = static_cast<int>(edges.size());
            edges.push_back(edge);
        }
    }
    for (size_t i = 0; i < m_Polys.size(); ++i)
    {
        const Poly& poly = m_Polys[i];
        const int n = poly.vertexCount;
        for (int j = 0; j < n; ++j)
        {
            const int e0 = MeshPrev(j, n);
            const uint16_t a = poly.vertexIDs[e0], b = poly.vertexIDs[j];
            if (a <= b)
                continue;
            for (int e = first[b]; e != -1; e = next[static_cast<size_t>(e)])
            {
                Edge& edge = edges[static_cast<size_t>(e)];
                // Requiring the second side to be free gives a record at most one partner; a
                // further polygon on the same edge stays unconnected there.
                if (edge.vertex[1] == a && edge.poly[1] == kNone)
                {
                    edge.poly[1] = static_cast<uint16_t>(i);
                    edge.polyEdge[1] = static_cast<uint16_t>(e0);
                    break;
                }
            }
        }
    }
}

void DynamicMesh::ConnectPolygons()
{
    dynamic_array<Edge> edges(kMemTempAlloc);
    BuildEdgeConnections(edges);
    for (const Edge& edge : edges)
    {
        if (edge.poly[1] == kNone)
            continue;
        // Stored plus one, because 0 means no neighbour: if polygons 2 and 5 share an edge, 2
        // stores 6 and 5 stores 3. An edge is numbered by the corner it starts from.
        m_Polys[edge.poly[0]].neighbours[edge.polyEdge[0]] = static_cast<uint16_t>(edge.poly[1] + 1);
        m_Polys[edge.poly[1]].neighbours[edge.polyEdge[1]] = static_cast<uint16_t>(edge.poly[0] + 1);
    }
}

// The order matters. Collapsing slivers creates repeated ids, which the second step removes; both
// steps can orphan vertices, so compaction follows. Linking comes last because it stores polygon
// numbers that the earlier removals would change.
void DynamicMesh::FindNeighbors()
{
    RemoveDegeneratePolygons();
    RemoveDegenerateEdges();
    RemoveUnusedVertices();
    ConnectPolygons();
}

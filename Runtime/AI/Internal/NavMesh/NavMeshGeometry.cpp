/*
 * Answers closest-point, height, clipping, containment and overlap questions on raw float triples,
 * without allocating or keeping state. Polygons are convex vertex loops walked with j trailing i,
 * so edge j runs from vertex j to the next one and the results indexed by edge follow that
 * numbering. The clipping and containment tests depend on the winding, with the inside where the
 * edge-to-point cross product is not negative. Except for the 3-D triangle and segment distances
 * and the box corners, the tests work in x-z and leave y out.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <cfloat>

// Works in full 3-D. The dot products of the edges with p seen from each corner tell which corner,
// edge or the face is nearest, and the first region that matches returns.
void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    // Voronoi regions of the triangle, vertices and edges first.
    float ab[3], ac[3], ap[3];
    dtVsub(ab, b, a);
    dtVsub(ac, c, a);
    dtVsub(ap, p, a);
    float d1 = dtVdot(ab, ap);
    float d2 = dtVdot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtVcopy(closest, a);
        return;
    }
    float bp[3];
    dtVsub(bp, p, b);
    float d3 = dtVdot(ab, bp);
    float d4 = dtVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtVcopy(closest, b);
        return;
    }
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // d1 - d3 is the squared length of ab, so v is the fraction of the way from a to b.
        float v = d1 / (d1 - d3);
        for (int i = 0; i < 3; ++i)
            closest[i] = a[i] + ab[i] * v;
        return;
    }
    float cp[3];
    dtVsub(cp, p, c);
    float d5 = dtVdot(ab, cp);
    float d6 = dtVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtVcopy(closest, c);
        return;
    }
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        float w = d2 / (d2 - d6);
        for (int i = 0; i < 3; ++i)
            closest[i] = a[i] + ac[i] * w;
        return;
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        // The two terms are the projections of p on bc measured from b and from c; they add up to
        // the squared length of bc.
        float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        for (int i = 0; i < 3; ++i)
            closest[i] = b[i] + (c[i] - b[i]) * w;
        return;
    }
    // Only the face is left, so the three areas become barycentric weights.
    float denom = 1.0f / (va + vb + vc);
    float v = vb * denom;
    float w = vc * denom;
    for (int i = 0; i < 3; ++i)
        closest[i] = a[i] + ab[i] * v + ac[i] * w;
}

// Solves p = a + u(c - a) + v(b - a) in x-z and applies the weights to y. With a (0,0,0), b
// (1,1,0), c (0,2,1) and p at x 0.25, z 0.5, u is 0.5, v is 0.25 and h is 1.25. On false, h is not
// written.
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float e0[3], e1[3], e2[3];
    dtVsub(e0, c, a);
    dtVsub(e1, b, a);
    dtVsub(e2, p, a);
    float dot00 = e0[0] * e0[0] + e0[2] * e0[2];
    float dot01 = e0[0] * e1[0] + e0[2] * e1[2];
    float dot02 = e0[0] * e2[0] + e0[2] * e2[2];
    float dot11 = e1[0] * e1[0] + e1[2] * e1[2];
    float dot12 = e1[0] * e2[0] + e1[2] * e2[2];
    float denom = dot00 * dot11 - dot01 * dot01;
    if (denom == 0.0f)
        return false; // degenerate from above: no point lies over it
    float u = (dot11 * dot02 - dot01 * dot12) / denom;
    float v = (dot00 * dot12 - dot01 * dot02) / denom;
    // The slack lets a point on an edge shared by two triangles pass despite rounding.
    const float eps = 0.0001f;
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        h = a[1] + e0[1] * u + e1[1] * v;
        return true;
    }
    return false;
}

namespace
{
float Perp2D(const float* u, const float* v)
{
    return u[2] * v[0] - u[0] * v[2];
}
} // namespace

// Clips the segment against each edge line, raising tmin on entry and lowering tmax on exit. From
// x -1 to x 3 through a unit square at x 0 to 1, tmin is 0.25 and tmax 0.5. segMin stays -1 when
// the segment starts inside, segMax when it ends inside.
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int n, float& tmin, float& tmax,
                              int& segMin, int& segMax)
{
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    float dir[3];
    dtVsub(dir, p1, p0);
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        float edge[3], diff[3];
        dtVsub(edge, &verts[i * 3], &verts[j * 3]);
        dtVsub(diff, p0, &verts[j * 3]);
        float num = Perp2D(edge, diff);
        float den = Perp2D(dir, edge);
        // Parallel to this edge: the segment lies wholly on one side, so it either misses or the
        // edge sets no limit.
        if (std::fabs(den) < 1e-8f)
        {
            if (num < 0.0f)
                return false;
            continue;
        }
        float s = num / den;
        if (den < 0.0f)
        {
            if (s > tmin)
            {
                tmin = s;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else if (s < tmax)
        {
            tmax = s;
            segMax = j;
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    float pqx = q[0] - p[0];
    float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    if (d > 0.0f)
        t /= d;
    // A segment without length gives t = 0, so the distance is the one to p.
    if (t < 0.0f || !(d > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

float dtDistancePtSegSqr(const float* pt, const float* p, const float* q, float& t)
{
    float pq[3], d[3];
    dtVsub(pq, q, p);
    dtVsub(d, pt, p);
    float len = dtVdot(pq, pq);
    t = dtVdot(pq, d);
    if (len > 0.0f)
        t /= len;
    if (t < 0.0f || !(len > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    float closest[3];
    for (int i = 0; i < 3; ++i)
        closest[i] = p[i] + t * pq[i];
    return dtVdistSqr(closest, pt);
}

// A point exactly on an edge counts as inside, since only a negative cross product rejects.
bool dtPointInPolygon(const float* pt, const float* verts, int n)
{
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        float ex = vi[0] - vj[0], ez = vi[2] - vj[2];
        float dx = pt[0] - vj[0], dz = pt[2] - vj[2];
        if (ez * dx - ex * dz < 0.0f)
            return false;
    }
    return true;
}

// Inside is decided by counting edge crossings, so the winding does not matter here. ed and et
// need n entries each and are filled for a point inside as well.
bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int n, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The first test makes the two z values differ, so the division never has a zero divisor.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        ed[j] = dtDistancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return inside;
}

namespace
{
void ProjectPoly2D(const float* axis, const float* poly, int n, float& rmin, float& rmax)
{
    rmin = rmax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < n; ++i)
    {
        float d = axis[0] * poly[i * 3] + axis[2] * poly[i * 3 + 2];
        rmin = d < rmin ? d : rmin;
        rmax = d > rmax ? d : rmax;
    }
}

// Looks for a separating axis among the normals of one polygon's edges.
bool SeparatedOnEdgesOf(const float* edges, int ne, const float* a, int na, const float* b, int nb)
{
    const float eps = 0.0001f;
    for (int i = 0, j = ne - 1; i < ne; j = i++)
    {
        const float* vi = &edges[i * 3];
        const float* vj = &edges[j * 3];
        const float axis[3] = {vi[2] - vj[2], 0.0f, -(vi[0] - vj[0])};
        float amin, amax, bmin, bmax;
        ProjectPoly2D(axis, a, na, amin, amax);
        ProjectPoly2D(axis, b, nb, bmin, bmax);
        // The slack makes polygons that merely touch count as separated. The axis is not
        // normalised, so the slack shrinks in real distance as the edge gets longer.
        if (amin + eps > bmax || amax - eps < bmin)
            return true;
    }
    return false;
}
} // namespace

// The normals of both polygons must be tried, as a gap may show only on an edge of the second one.
bool dtOverlapPolyPoly2D(const float* a, int na, const float* b, int nb)
{
    if (SeparatedOnEdgesOf(a, na, a, na, b, nb))
        return false;
    return !SeparatedOnEdgesOf(b, nb, a, na, b, nb);
}

// The extents are half sizes along the axes. Corner 5, binary 101, is the centre plus X, minus Y,
// plus Z.
void CalculateOrientedBoxCorners(float* corners, const float* center, const float* extents, const float* axisX,
                                 const float* axisY, const float* axisZ)
{
    for (int i = 0; i < 8; ++i)
    {
        float sx = (i & 1) ? extents[0] : -extents[0];
        float sy = (i & 2) ? extents[1] : -extents[1];
        float sz = (i & 4) ? extents[2] : -extents[2];
        for (int k = 0; k < 3; ++k)
            corners[i * 3 + k] = center[k] + sx * axisX[k] + sy * axisY[k] + sz * axisZ[k];
    }
}

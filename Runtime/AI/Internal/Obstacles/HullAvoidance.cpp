/*
 * Clips an oriented box or capsule to a height range, flattens the rest onto the ground plane and
 * measures how deep a circle sits in it. A box passes through CalculatePointsFromClippedBox and
 * CalculateConvexHull to become an outline, which CircleHullOverlap tests or
 * CalculateExpandedClippedBoxConvexHull pushes outward edge by edge. A capsule becomes a disc or a
 * segment with a radius in CalculateClippedCapsule. The box path relies on the outline's clockwise
 * order, since the normals and sign tests after it assume that winding. The functions share no
 * mutable state, and the plain-array ones trust the caller's buffer sizes.
 */
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"

#include "Runtime/Geometry/ProjectPointLine2D.h"

#include <algorithm>
#include <cmath>

namespace
{
// The 12 box edges as corner pairs.
const int kHullBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                  {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// At most 8 corners plus two crossings, one per height limit, on each of the 12 edges. Outline
// buffers need one more, because the hull writes its start point twice.
constexpr int kHullMaxClippedPoints = 8 + 2 * 12;

// Positive when p lies to the right of a-b, a clockwise turn: a (0,0), b (0,1), p (1,1) gives 1.
// Zero means collinear or coincident points.
float HullTurn(const Vector2f& a, const Vector2f& b, const Vector2f& p)
{
    return (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y);
}

} // namespace

// The tie on x is broken by y, so equal points end up adjacent and std::sort gets the strict
// ordering it requires.
bool CompareVertices(const Vector2f& a, const Vector2f& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

int CalculateConvexHull(Vector2f* hull, Vector2f* points, int count)
{
    if (count <= 0)
        return 0;
    std::sort(points, points + count, CompareVertices);
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        // !(turn > 0): a turn that overflowed to NaN pops as well, which keeps the outline
        // within count + 1 points.
        while (n >= 2 && !(HullTurn(hull[n - 2], hull[n - 1], points[i]) > 0.0f))
            --n;
        hull[n++] = points[i];
    }
    // The second pass walks back from the rightmost point. This floor keeps it from popping that
    // point or the finished first chain.
    const int lower = n + 1;
    for (int i = count - 2; i >= 0; --i)
    {
        while (n >= lower && !(HullTurn(hull[n - 2], hull[n - 1], points[i]) > 0.0f))
            --n;
        hull[n++] = points[i];
    }
    // The walk back ends on the start point again, so the last entry is dropped. A single point
    // therefore gives 0, while collinear or coincident points give 2; callers that need an area
    // must require at least 3.
    return n - 1;
}

float SqrDistancePointSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSqr = SqrMagnitude(ab);
    if (lengthSqr <= 0.0f)
        return SqrMagnitude(p - a);
    // Clamping keeps the nearest point between the ends: for a (0,0), b (4,0), p (6,3), t is 1.5,
    // becomes 1, and the result is 4 + 9 = 13.
    const float t = std::clamp(Dot(p - a, ab) / lengthSqr, 0.0f, 1.0f);
    return SqrMagnitude(p - (a + ab * t));
}

void CalculateConvexHull(dynamic_array<Vector2f>& hull, dynamic_array<Vector2f>& points)
{
    hull.clear();
    if (points.size() == 0)
        return;
    // Room for the repeated start point; the array is cut back to the real size after the call.
    hull.resize_uninitialized(points.size() + 1);
    const int n = CalculateConvexHull(hull.data(), points.data(), static_cast<int>(points.size()));
    hull.resize_uninitialized(size_t(n));
}

// halfHeight runs from the centre to the centre of an end cap, not to the tip: extents (1,3,0.5)
// give radius 1 and halfHeight 2. When the radius exceeds extents.y, it is clamped to 0 and the
// shape is a sphere.
void FitCapsuleToExtents(float& radius, float& halfHeight, const Vector3f& extents)
{
    radius = extents.x < extents.z ? extents.z : extents.x;
    halfHeight = std::max(0.0f, extents.y - radius);
}

void CalcCapsuleWorldExtents(float* worldExtents, const float* extents, const float*, const float* yAxis, const float*)
{
    float r, hh;
    FitCapsuleToExtents(r, hh, Vector3f(extents[0], extents[1], extents[2]));
    for (int i = 0; i < 3; ++i)
        worldExtents[i] = r + hh * std::fabs(yAxis[i]);
}

// Sums how far the three half-axes reach along each world axis. A unit cube turned 45 degrees
// about y with extents (1,1,1) reaches about 1.414 in x and z.
void CalcBoxWorldExtents(float* worldExtents, const float* extents, const float* xAxis, const float* yAxis,
                         const float* zAxis)
{
    for (int i = 0; i < 3; ++i)
        worldExtents[i] =
            std::fabs(xAxis[i]) * extents[0] + std::fabs(yAxis[i]) * extents[1] + std::fabs(zAxis[i]) * extents[2];
}

int CalculatePointsFromClippedBox(Vector2f* points, const float* corners, float yMin, float yMax)
{
    int n = 0;
    for (int k = 0; k < 8; ++k)
    {
        const float* c = &corners[3 * k];
        if (yMin < c[1] && c[1] < yMax)
            points[n++] = Vector2f(c[0], c[2]);
    }
    // The pairs join corners whose indices differ in one bit, so the corners must be numbered that
    // way.
    for (const auto& edge : kHullBoxEdges)
    {
        const float* lo = &corners[3 * edge[0]];
        const float* hi = &corners[3 * edge[1]];
        // Swaps the pointers, not the corners, so both crossing tests can assume lo is the lower
        // end.
        if (lo[1] > hi[1])
            std::swap(lo, hi);
        const float dy = hi[1] - lo[1];
        // The strict comparisons imply dy > 0, so a level edge is never divided by. With an
        // upright box from 0 to 2 and a slice from 0.5 to 1, each vertical edge adds points at t =
        // 0.5 and 0.25; the hull removes the repeats.
        if (lo[1] < yMax && yMax < hi[1])
        {
            const float t = (yMax - lo[1]) / dy;
            points[n++] = Vector2f(lo[0] + (hi[0] - lo[0]) * t, lo[2] + (hi[2] - lo[2]) * t);
        }
        if (lo[1] < yMin && yMin < hi[1])
        {
            const float t = (yMin - lo[1]) / dy;
            points[n++] = Vector2f(lo[0] + (hi[0] - lo[0]) * t, lo[2] + (hi[2] - lo[2]) * t);
        }
    }
    return n;
}

void CalculatePointsFromClippedBox(dynamic_array<Vector2f>& points, const dynamic_array<Vector3f>& corners, float yMin,
                                   float yMax)
{
    points.clear();
    if (corners.size() != 8)
        return;
    float flat[24];
    for (int k = 0; k < 8; ++k)
    {
        flat[3 * k] = corners[k].x;
        flat[3 * k + 1] = corners[k].y;
        flat[3 * k + 2] = corners[k].z;
    }
    Vector2f buffer[kHullMaxClippedPoints];
    const int n = CalculatePointsFromClippedBox(buffer, flat, yMin, yMax);
    points.reserve(12);
    points.assign(buffer, buffer + n);
}

namespace
{
int HullOfClippedBox(Vector2f* hull, const float* corners, float yMin, float yMax)
{
    Vector2f points[kHullMaxClippedPoints];
    const int n = CalculatePointsFromClippedBox(points, corners, yMin, yMax);
    return CalculateConvexHull(hull, points, n);
}
} // namespace

int CalculateExpandedClippedBoxConvexHull(float* segments, float* hull, const float* corners, float yMin, float yMax,
                                          float radius)
{
    Vector2f outline[kHullMaxClippedPoints + 1];
    const int n = HullOfClippedBox(outline, corners, yMin, yMax);
    if (n <= 2)
        return 0;
    for (int cur = 0, prev = n - 1; cur < n; prev = cur++)
    {
        const Vector2f edge = outline[cur] - outline[prev];
        const float length = Magnitude(edge);
        Vector2f normal(0.0f, 0.0f);
        // Turning a clockwise edge to its left points outward: edge (0,0)-(0,2) with radius 0.5
        // moves to x = -0.5. A nearly zero-length edge keeps a zero normal and stays in place,
        // avoiding the division.
        if (length > 1e-5f)
            normal = Vector2f(-edge.y / length, edge.x / length);
        const Vector2f a = outline[prev] + normal * radius;
        const Vector2f b = outline[cur] + normal * radius;
        // Slot prev holds the edge that starts at outline point prev, so segments and hull share
        // indices. The first pass fills the last slot.
        segments[4 * prev] = a.x;
        segments[4 * prev + 1] = a.y;
        segments[4 * prev + 2] = b.x;
        segments[4 * prev + 3] = b.y;
        hull[2 * prev] = outline[prev].x;
        hull[2 * prev + 1] = outline[prev].y;
    }
    return n;
}

bool CircleHullOverlap(float& penetration, const Vector2f* hull, int hullCount, const Vector2f& center, float radius)
{
    penetration = 0.0f;
    if (hullCount <= 0)
        return false;
    Vector2f g(0.0f, 0.0f);
    for (int i = 0; i < hullCount; ++i)
        g += hull[i];
    g = g * (1.0f / float(hullCount));
    const Vector2f c = center - g;
    for (int cur = 0, prev = hullCount - 1; cur < hullCount; prev = cur++)
    {
        const Vector2f a = hull[prev] - g;
        const Vector2f b = hull[cur] - g;
        // Skips edges whose wedge, seen from the mean point g, does not contain the centre. For a
        // clockwise hull the centre must be right of g-a and left of g-b.
        if (a.x * c.y - a.y * c.x > 0.0f || b.x * c.y - b.y * c.x < 0.0f)
            continue;
        const float distSqr = SqrDistancePointSegment2D(center, hull[prev], hull[cur]);
        const Vector2f edge = hull[cur] - hull[prev];
        const Vector2f toCenter = center - hull[prev];
        const float side = edge.x * toCenter.y - edge.y * toCenter.x;
        // Left of a clockwise edge is outside. For a square from -1 to 1 and radius 1, centre
        // (1.5,0) gives 1 - 0.5 = 0.5, while centre (0.5,0) is inside and gives 0.5 + 1 = 1.5.
        // Outside, mere touching is no overlap.
        if (side >= 0.0f)
        {
            if (radius * radius <= distSqr)
                return false;
            penetration = radius - std::sqrt(distSqr);
            return true;
        }
        penetration = std::sqrt(distSqr) + radius;
        return true;
    }
    return false;
}

bool CircleHullOverlap(float& penetration, const dynamic_array<Vector2f>& hull, const Vector2f& center, float radius)
{
    return CircleHullOverlap(penetration, hull.data(), static_cast<int>(hull.size()), center, radius);
}

bool AlignedCylinderOverlapsOrientedBox(float& penetration, const float* corners, const float* position, float radius,
                                        float yMin, float yMax)
{
    penetration = 0.0f;
    Vector2f outline[kHullMaxClippedPoints + 1];
    const int n = HullOfClippedBox(outline, corners, yMin, yMax);
    if (n < 3)
        return false;
    return CircleHullOverlap(penetration, outline, n, Vector2f(position[0], position[2]), radius);
}

int CalculateClippedCapsule(float* segment, float& radius, const float* position, const float* extents,
                            const float* axis, float yMin, float yMax)
{
    float r, hh;
    FitCapsuleToExtents(r, hh, Vector3f(extents[0], extents[1], extents[2]));
    Vector3f u(axis[0], axis[1], axis[2]);
    // Makes u point upward so that top is not below bottom, which the case split below depends on.
    if (u.y < 0.0f)
        u = -u;
    const Vector3f p(position[0], position[1], position[2]);
    const Vector3f bottom = p - u * hh;
    const Vector3f top = p + u * hh;
    // Height margin for the tilt: 0 for an upright axis, r for a level one.
    const float k = r * (1.0f - u.y);
    const float delta = top.y - bottom.y;
    auto lerp = [&](float t)
    {
        // A level axis has no height to divide by: its ends are the answer.
        if (!(delta > 0.0f))
            t = t > 0.0f ? 1.0f : 0.0f;
        return bottom + (top - bottom) * std::clamp(t, 0.0f, 1.0f);
    };
    auto ratio = [&](float num) { return delta > 0.0f ? num / delta : num; };
    // The axis itself meets the slice, so the full radius applies. With r = 1, u.y = 0.8 and ends
    // at -1.6 and 1.6, k is 0.2; a slice from -1 to 1 gives t = 0.125 and 0.875, heights -1.2 and
    // 1.2.
    if (bottom.y <= yMax && top.y >= yMin)
    {
        Vector3f s = bottom;
        if (bottom.y < yMin)
            s = lerp(ratio((yMin - bottom.y) - k));
        Vector3f e = top;
        if (top.y > yMax)
            e = lerp(ratio(k + (yMax - bottom.y)));
        segment[0] = s.x;
        segment[1] = s.z;
        segment[2] = e.x;
        segment[3] = e.z;
        radius = r;
        return 2;
    }
    if (bottom.y <= yMax)
    {
        const float d = yMin - top.y;
        if (r < d)
            return 0;
        segment[0] = top.x;
        segment[1] = top.z;
        // The top cap's sphere cut at yMin: r = 1 and d = 0.6 leave a circle of radius 0.8.
        radius = std::sqrt(r * r - d * d);
        if (u.y > 0.99f)
            return 1;
        // The bottom cap reaches yMin too, so the whole axis is kept.
        if (yMin - bottom.y < r)
        {
            segment[2] = bottom.x;
            segment[3] = bottom.z;
        }
        else
        {
            const Vector3f q = lerp(ratio((yMin - bottom.y) - k));
            segment[2] = q.x;
            segment[3] = q.z;
        }
        return 2;
    }
    // Here the whole axis lies above the slice, so the bottom cap is the nearest part and d is its
    // gap.
    const float d = bottom.y - yMax;
    if (r < d)
        return 0;
    segment[0] = bottom.x;
    segment[1] = bottom.z;
    radius = std::sqrt(r * r - d * d);
    if (u.y > 0.99f)
        return 1;
    if (top.y - yMax < r)
    {
        segment[2] = top.x;
        segment[3] = top.z;
    }
    else
    {
        const Vector3f q = lerp(ratio(k + (bottom.y - yMax)));
        segment[2] = q.x;
        segment[3] = q.z;
    }
    return 2;
}

bool AlignedCylinderOverlapsOrientedCapsule(float& penetration, const float* capsulePosition,
                                            const float* capsuleExtents, const float* capsuleAxis,
                                            const float* cylinderPosition, float cylinderRadius, float yMin, float yMax)
{
    penetration = 0.0f;
    float segment[4];
    float capsuleRadius = 0.0f;
    const int kind =
        CalculateClippedCapsule(segment, capsuleRadius, capsulePosition, capsuleExtents, capsuleAxis, yMin, yMax);
    if (kind == 0)
        return false;
    const Vector2f point(cylinderPosition[0], cylinderPosition[2]);
    Vector2f nearest(segment[0], segment[1]);
    // For kind 1 the second end was not written and must not be read.
    if (kind == 2)
        nearest = ProjectPointLine(point, nearest, Vector2f(segment[2], segment[3]));
    const float gap = Magnitude(point - nearest) - capsuleRadius - cylinderRadius;
    // Unlike the hull test, touching counts as overlap here, with penetration 0. A distance of 1.5
    // with radii 1 and 0.8 gives 0.3.
    if (gap > 0.0f)
        return false;
    penetration = -gap;
    return true;
}

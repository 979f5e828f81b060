/*
 * Turns a box or capsule obstacle into a convex hull of planes and clips polygons against it. The
 * shape is first reduced to points relative to the tile's center; their outline on the ground is
 * simplified, grown by the radius and made into side planes, and caps close it below and above.
 * Every plane faces outward, so a point belongs to the hull when its distance to each plane is
 * zero or less. Polygons to be clipped must be in the same tile-relative space.
 */
#include "Runtime/AI/Internal/Obstacles/CarveHull.h"

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slightly below zero, so that a right-angled corner still counts as one when rounding makes its
// cosine a little negative.
constexpr float kCarveBevelCosine = -0.0001f;
constexpr float kCarveTiltCosine = 0.9848077f; // cos 10 degrees
constexpr float kCarveCos45 = 0.70710677f;
constexpr float kCarveOctagonScale = 1.0823922f; // 1 / cos 22.5 degrees
constexpr float kCarvePi = 3.14159265358979f;

bool CarveFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Coincident points give a zero vector instead of a division by zero.
Vector2f CarveUnit(const Vector2f& v)
{
    const float length = Magnitude(v);
    return length > Vector2f::epsilon ? v / length : Vector2f(0.0f, 0.0f);
}

} // namespace

bool CalculateBoxHull(dynamic_array<Plane>& planes, const NavMeshCarveData& carveData, const Vector3f& tileCenter,
                      float height, float radius)
{
    const Vector3f c = carveData.center - tileCenter;
    const Vector3f& e = carveData.extents;
    Vector3f corners[8];
    // The three low bits of k choose the signs: k = 5 is the corner at +x, -y, +z.
    for (int k = 0; k < 8; ++k)
    {
        const float sx = (k & 1) ? 1.0f : -1.0f;
        const float sy = (k & 2) ? 1.0f : -1.0f;
        const float sz = (k & 4) ? 1.0f : -1.0f;
        corners[k] = c + carveData.xAxis * (sx * e.x) + carveData.yAxis * (sy * e.y) + carveData.zAxis * (sz * e.z);
    }
    return CalculateCarveHullFromPoints(planes, carveData, tileCenter, height, radius, corners, 8);
}

// Approximates the capsule by 34 points: four rings of eight and two poles.
bool CalculateCapsuleHull(dynamic_array<Plane>& planes, const NavMeshCarveData& carveData, const Vector3f& tileCenter,
                          float height, float radius)
{
    float rc = 0.0f, hh = 0.0f;
    FitCapsuleToExtents(rc, hh, carveData.extents);
    // An octagon with its corners on the circle would cut inside it. For a radius of 1 the corners
    // go out to about 1.082, which puts the middles of the edges at 1. The smaller rings, at 45
    // degrees on the caps, get about 0.765 for both radius and height.
    const float rB = rc * kCarveOctagonScale;
    const float rA = rc * kCarveCos45 * kCarveOctagonScale;
    const Vector3f c = carveData.center - tileCenter;
    const Vector3f& up = carveData.yAxis;
    Vector3f points[34];
    int count = 0;
    for (int k = 0; k < 8; ++k)
    {
        const float a = (static_cast<float>(k) * 0.125f) * kCarvePi * 2.0f;
        const Vector3f dir = carveData.xAxis * std::cos(a) + carveData.zAxis * std::sin(a);
        points[count++] = c + dir * rB - up * hh;
        points[count++] = c + dir * rB + up * hh;
        points[count++] = c + dir * rA - up * (hh + rA);
        points[count++] = c + dir * rA + up * (hh + rA);
    }
    points[count++] = c - up * (rB + hh);
    points[count++] = c + up * (rB + hh);
    return CalculateCarveHullFromPoints(planes, carveData, tileCenter, height, radius, points, count);
}

// Returns false, always with planes empty, when the input is not finite, the outline encloses
// nothing or a plane overflows. On success the side planes come first and the caps after them.
bool CalculateCarveHullFromPoints(dynamic_array<Plane>& planes, const NavMeshCarveData& carveData,
                                  const Vector3f& tileCenter, float height, float radius, const Vector3f* points,
                                  int pointCount)
{
    planes.clear();
    // A shape from outside (a script, a stored scene) can be NaN or beyond float range; such a
    // hull would order its outline with NaN and cut nothing sensible, so it is skipped.
    if (!std::isfinite(height) || !std::isfinite(radius))
        return false;
    dynamic_array<Vector2f> flat(kMemTempAlloc);
    flat.reserve(static_cast<size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i)
    {
        if (!CarveFinite(points[i]))
            return false;
        flat.push_back(Vector2f(points[i].x, points[i].z));
    }
    dynamic_array<Vector2f> outline(kMemTempAlloc);
    CalculateConvexHull(outline, flat);
    // A tenth of the radius: at 0.5, points within 0.05 of the line between their neighbours go,
    // which saves side planes. It is done before growing, as each remaining corner yields one or
    // two points.
    SimplifyPolyline(outline, 0.1f * radius);

    const int n = static_cast<int>(outline.size());
    dynamic_array<Vector2f> grown(kMemTempAlloc);
    grown.reserve(static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i)
    {
        const Vector2f& prev = outline[static_cast<size_t>(i == 0 ? n - 1 : i - 1)];
        const Vector2f& cur = outline[static_cast<size_t>(i)];
        const Vector2f& next = outline[static_cast<size_t>(i + 1 == n ? 0 : i + 1)];
        const Vector2f dIn = CarveUnit(cur - prev);
        const Vector2f dOut = CarveUnit(next - cur);
        const Vector2f nIn(-dIn.y, dIn.x);
        const Vector2f nOut(-dOut.y, dOut.x);
        // The cosine of the turn at this corner: 1 straight on, 0 a right angle, -1 straight back.
        const float c = Dot(dIn, dOut);
        if (c >= kCarveBevelCosine)
        {
            // Dividing the mean normal by its squared length moves both edges out by exactly the
            // radius. At a right angle with normals (-1,0) and (0,1) the mean is (-0.5,0.5), its
            // square 0.5 and the result (-1,1). The test avoids dividing by zero when the points
            // coincide.
            Vector2f m = (nIn + nOut) / 2.0f;
            const float mm = SqrMagnitude(m);
            if (mm > 0.0f)
                m = m / mm;
            grown.push_back(cur + m * radius);
        }
        else
        {
            // At sharper corners the mitre's tip would run ever farther out, so two points replace
            // it. The factor rises from about 0.25 at a right angle to 1 at a full reversal; a
            // cosine of -0.5 gives 0.625.
            const float k = 0.25f + 0.75f * std::fabs(c);
            grown.push_back(cur + (dIn * k + nIn) * radius);
            grown.push_back(cur + (dIn * k + nOut) * radius);
        }
    }
    const int g = static_cast<int>(grown.size());
    // An outline of a single point grows into one point and ends here, while one of two points
    // turns back at both ends and gives four.
    if (g < 3)
        return false;

    planes.reserve(static_cast<size_t>(g + 4));
    AppendOutlinePlanes(planes, grown);

    const Vector3f& ex = carveData.extents;
    // Each axis counts by its own y and the larger of the other two extents, so the broad faces
    // that look up or down decide the cap's direction. Multiplying an axis by its y makes the sum
    // point upward even when the axis points down. An upright box gives (0,1,0); a sum of zero
    // falls back to that as well.
    const Vector3f U = carveData.xAxis * (std::max(ex.y, ex.z) * carveData.xAxis.y) +
                       carveData.yAxis * (std::max(ex.z, ex.x) * carveData.yAxis.y) +
                       carveData.zAxis * (std::max(ex.x, ex.y) * carveData.zAxis.y);
    const float uLength = Magnitude(U);
    Vector3f up = uLength > Vector3f::epsilon ? U / uLength : Vector3f(0.0f, 0.0f, 0.0f);
    if (CompareApproximately(up, Vector3f(0.0f, 0.0f, 0.0f)))
        up = Vector3f(0.0f, 1.0f, 0.0f);

    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    for (int i = 0; i < pointCount; ++i)
    {
        const float d = Dot(up, points[i]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    const float upUp = Dot(up, up);
    // The lower cap is moved down by the height, so ground under the shape with less room than
    // that is cut too. For points from 0 to 2 along up and a height of 1.5 the hull spans -1.5 to
    // 2.
    planes.push_back(Plane(-up, (lo - height) * upUp));
    planes.push_back(Plane(up, -hi * upUp));
    // Past ten degrees of tilt the slanted caps alone can reach well above and below the shape, so
    // level planes at its bounds limit them. The bounds are not tile-relative yet, hence the
    // subtraction.
    if (std::fabs(up.y) <= kCarveTiltCosine)
    {
        planes.push_back(Plane(0.0f, -1.0f, 0.0f, carveData.bounds.m_Min.y - tileCenter.y - height));
        planes.push_back(Plane(0.0f, 1.0f, 0.0f, -(carveData.bounds.m_Max.y - tileCenter.y)));
    }
    // Finite points can still overflow in the products above; one such plane discards the whole
    // hull.
    for (const Plane& plane : planes)
    {
        if (!CarveFinite(plane.normal) || !std::isfinite(plane.distance))
        {
            planes.clear();
            return false;
        }
    }
    return true;
}

// Treats the outline as closed and needs the order in which the outside lies to the left, seen
// with x to the right and z up: the edge from (0,0) to (0,2) gets the normal (-1,0,0). An edge
// without length gives an all-zero plane, to which every point has distance 0, so it cuts nothing.
void AppendOutlinePlanes(dynamic_array<Plane>& planes, const dynamic_array<Vector2f>& outline)
{
    const size_t n = outline.size();
    for (size_t k = 0; k < n; ++k)
    {
        const Vector2f& p = outline[k];
        const Vector2f e = outline[k + 1 == n ? 0 : k + 1] - p;
        const float length = Magnitude(e);
        Vector3f normal(0.0f, 0.0f, 0.0f);
        if (length > Vector2f::epsilon)
            normal = Vector3f(-e.y / length, 0.0f, e.x / length);
        planes.push_back(Plane(normal, -(normal.x * p.x + normal.z * p.y)));
    }
}

// Returns -1 when the polygon is wholly inside or touching from inside, 1 when wholly outside, and
// 0 when out holds the inside part. Only the last case writes out, which must be a different array
// from poly since it is cleared before poly is read.
int SplitPolyByPlane(dynamic_array<Vector3f>& out, const dynamic_array<Vector3f>& poly, const Plane& plane)
{
    // Clipped detail polygons can outgrow any fixed buffer (one vertex more per plane): the
    // distances of a larger one live in a per-call array, the common small ones on the stack.
    const int n = static_cast<int>(poly.size());
    constexpr int kLocalDistances = 32;
    float local[kLocalDistances];
    dynamic_array<float> grown(kMemTempAlloc);
    if (n > kLocalDistances)
        grown.resize_uninitialized(static_cast<size_t>(n));
    float* const distances = n > kLocalDistances ? grown.data() : local;
    float largest = -3.4028235e38f, smallest = 3.4028235e38f;
    for (int i = 0; i < n; ++i)
    {
        const float d = plane.GetDistanceToPoint(poly[static_cast<size_t>(i)]);
        distances[static_cast<size_t>(i)] = d;
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    if (largest <= 0.0f)
        return -1;
    // A polygon that touches the plane from outside gives 0, not 1, and leaves just its touching
    // points in out, so a result can have fewer than three vertices.
    if (smallest > 0.0f)
        return 1;
    out.clear();
    for (int cur = 0, prev = n - 1; cur < n; prev = cur++)
    {
        const float dPrev = distances[static_cast<size_t>(prev)];
        const float dCur = distances[static_cast<size_t>(cur)];
        const Vector3f& vPrev = poly[static_cast<size_t>(prev)];
        const Vector3f& vCur = poly[static_cast<size_t>(cur)];
        // Distances of 3 and -1 put the crossing at 3/4 of the edge. Both signs must be strict: a
        // vertex on the plane is added by the next test alone and so does not appear twice.
        if ((dPrev > 0.0f && dCur < 0.0f) || (dPrev < 0.0f && dCur > 0.0f))
            out.push_back(vPrev + (vCur - vPrev) * (dPrev / (dPrev - dCur)));
        if (dCur <= 0.0f)
            out.push_back(vCur);
    }
    return 0;
}

// Cuts poly down in place to its part inside all the planes, and empties it once it lies outside
// one. Without planes poly comes back whole, so a failed hull must be recognized by its false
// result beforehand.
void HullPolygonIntersection(dynamic_array<Vector3f>& poly, const dynamic_array<Plane>& planes,
                             dynamic_array<Vector3f>& scratch)
{
    for (const Plane& plane : planes)
    {
        const int side = SplitPolyByPlane(scratch, poly, plane);
        if (side == 1)
        {
            poly.clear();
            return;
        }
        if (side == 0)
            poly.assign(scratch.begin(), scratch.end());
    }
}

// Drops points of a closed outline that lie nearer than the tolerance to the segment between their
// neighbours. The comparison is strict, so a tolerance of 0 removes nothing.
void SimplifyPolyline(dynamic_array<Vector2f>& outline, float tolerance)
{
    const float limit = tolerance * tolerance;
    int i = 0;
    // Three points stay: an outline of two would grow into a hull the caller did not ask for.
    while (static_cast<int>(outline.size()) > 3 && i < static_cast<int>(outline.size()))
    {
        const int n = static_cast<int>(outline.size());
        const Vector2f& prev = outline[static_cast<size_t>(i == 0 ? n - 1 : i - 1)];
        const Vector2f& next = outline[static_cast<size_t>(i + 1 == n ? 0 : i + 1)];
        if (SqrDistancePointSegment2D(outline[static_cast<size_t>(i)], prev, next) < limit)
        {
            // The index stays, because the next point has moved into this place and must be judged
            // against its new neighbour.
            outline.erase(outline.begin() + i);
            if (i >= static_cast<int>(outline.size()) || outline.size() < 3)
                break;
        }
        else
            ++i;
    }
}

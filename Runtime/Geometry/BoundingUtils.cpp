#include "Runtime/Geometry/BoundingUtils.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>

namespace
{
// M x (v, 1) divided by w; (0, 0, 0) when w is too close to 0 to divide by.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    const float x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
    if (std::fabs(w) > 1e-7f)
        return Vector3f(x / w, y / w, z / w);
    return Vector3f::zero;
}

// Writes into bounded buffers and reports overflow instead of running past them.
struct PointWriter
{
    Vector3f* points;
    int count;
    int capacity;
    bool overflow;

    void Emit(const Vector3f& p)
    {
        if (count >= capacity)
        {
            overflow = true;
            return;
        }
        points[count++] = p;
    }
};

// The clipping walk. Returns the number of vertices written to out, or -1 when out or
// intersections ran out of room (their contents are then unspecified).
int ClipPolygon(int vertexCount, const Vector3f* polygon, const Plane& plane, Vector3f* out, int outCapacity,
                Vector3f* intersections, int& intersectionCount, int intersectionCapacity)
{
    if (vertexCount <= 2)
        return 0;

    PointWriter emitted{out, 0, outCapacity, false};
    PointWriter crossings{intersections, intersectionCount, intersectionCapacity, false};

    bool curDropped = plane.GetDistanceToPoint(polygon[0]) < 0.0f;
    for (int i = 0; i < vertexCount; ++i)
    {
        const int next = i + 1 < vertexCount ? i + 1 : 0;
        const bool nextDropped = plane.GetDistanceToPoint(polygon[next]) < 0.0f;
        Vector3f crossing;
        if (curDropped && !nextDropped)
        {
            if (IntersectSegmentPlane(polygon[i], polygon[next], plane, crossing))
            {
                emitted.Emit(crossing);
                crossings.Emit(crossing);
            }
            emitted.Emit(polygon[next]);
        }
        else if (!curDropped && nextDropped)
        {
            if (IntersectSegmentPlane(polygon[i], polygon[next], plane, crossing))
            {
                emitted.Emit(crossing);
                crossings.Emit(crossing);
            }
        }
        else if (!curDropped && !nextDropped)
        {
            emitted.Emit(polygon[next]);
        }
        curDropped = nextDropped;
    }

    if (emitted.overflow || crossings.overflow)
        return -1;
    intersectionCount = crossings.count;
    return emitted.count;
}

// A set of polygons in fixed buffers: counts per polygon, vertices packed one after the other.
template<int kMaxPolygons, int kMaxVertices>
struct PolygonSet
{
    uint8_t counts[kMaxPolygons];
    Vector3f vertices[kMaxVertices];
    int polygonCount = 0;
    int vertexCount = 0;

    void Clear()
    {
        polygonCount = 0;
        vertexCount = 0;
    }
    int FreeVertices() const { return kMaxVertices - vertexCount; }
    // False when there is no room for one more polygon of count vertices.
    bool AddPolygon(const Vector3f* points, int count)
    {
        if (polygonCount >= kMaxPolygons || count > FreeVertices() || count > 255)
            return false;
        for (int i = 0; i < count; ++i)
            vertices[vertexCount + i] = points[i];
        counts[polygonCount++] = static_cast<uint8_t>(count);
        vertexCount += count;
        return true;
    }
    // Commits count vertices already written at the end of the vertex buffer.
    bool CommitPolygon(int count)
    {
        if (polygonCount >= kMaxPolygons)
            return false;
        counts[polygonCount++] = static_cast<uint8_t>(count);
        vertexCount += count;
        return true;
    }
};
} // namespace

// --- frustum points ----------------------------------------------------------------

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8])
{
    static const Vector3f kCubeCorners[8] = {
        Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, -1.0f, -1.0f), Vector3f(1.0f, 1.0f, -1.0f),
        Vector3f(-1.0f, 1.0f, -1.0f),  Vector3f(-1.0f, -1.0f, 1.0f), Vector3f(1.0f, -1.0f, 1.0f),
        Vector3f(1.0f, 1.0f, 1.0f),    Vector3f(-1.0f, 1.0f, 1.0f),
    };
    for (int i = 0; i < 8; ++i)
        outPoints[i] = ProjectPoint(clipToWorld, kCubeCorners[i]);
}

void GetFrustumPortion(const Vector3f points[8], float nearFraction, float farFraction, Vector3f outPoints[8])
{
    // Computed into locals first: outPoints may be points itself.
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = points[i];
        const Vector3f& farCorner = points[i + 4];
        result[i] = nearCorner * (1.0f - nearFraction) + farCorner * nearFraction;
        result[i + 4] = nearCorner * (1.0f - farFraction) + farCorner * farFraction;
    }
    for (int i = 0; i < 8; ++i)
        outPoints[i] = result[i];
}

// --- polygon clipping --------------------------------------------------------------

bool ClipPolysByPlane(uint8_t vertexCount, const Vector3f* polygon, const Plane& plane, uint8_t& outVertexCount,
                      Vector3f* outPolygon, uint8_t& intersectionCount, Vector3f* intersections)
{
    outVertexCount = 0;
    if (vertexCount <= 2)
        return false;
    // The counts are bytes: a result that would not fit is refused rather than wrapped.
    int crossings = intersectionCount;
    const int count = ClipPolygon(vertexCount, polygon, plane, outPolygon, 255, intersections, crossings, 255);
    if (count < 0)
    {
        ErrorString("Clipping a polygon by a plane produced more than 255 vertices or intersections");
        return false;
    }
    outVertexCount = static_cast<uint8_t>(count);
    intersectionCount = static_cast<uint8_t>(crossings);
    return count != 0;
}

// --- hull screen bounds ------------------------------------------------------------

void CalcHullBounds(const Vector3f* vertices, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& plane,
                    const Matrix4x4f& matrix, MinMaxAABB& bounds)
{
    // Each polygon is clipped and projected on its own; the crossings are not needed here.
    // The buffers hold the worst case of one byte-counted polygon, so no input overruns them.
    Vector3f clipped[2 * 255];
    Vector3f crossings[255];
    const Vector3f* polygon = vertices;
    for (int p = 0; p < polygonCount; ++p)
    {
        const int n = vertexCounts[p];
        int crossingCount = 0;
        const int count = ClipPolygon(n, polygon, plane, clipped, 2 * 255, crossings, crossingCount, 255);
        for (int i = 0; i < count; ++i)
            bounds.Encapsulate(ProjectPoint(matrix, clipped[i]));
        polygon += n;
    }

    bounds.m_Min.x = std::fmax(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::fmax(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::fmin(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::fmin(bounds.m_Max.y, 1.0f);
}

// --- focused light hull ------------------------------------------------------------

namespace
{
// Follows v - t L (t >= 0) through the box and writes where it leaves. False when the
// ray misses the box (or v already lies outside it on an axis the ray runs parallel to).
bool ExitTowardsLight(const Vector3f& v, const Vector3f& lightDirection, const MinMaxAABB& bounds, Vector3f& outExit)
{
    float tEnter = 0.0f;
    float tExit = 1e30f;
    const int kAxisOrder[3] = {2, 1, 0};
    for (int k = 0; k < 3; ++k)
    {
        const int axis = kAxisOrder[k];
        const float l = lightDirection[axis];
        const float min = bounds.m_Min[axis];
        const float max = bounds.m_Max[axis];
        if (std::fabs(l) <= 1e-10f)
        {
            if (v[axis] < min || v[axis] > max)
                return false;
            continue;
        }
        // v_a - t l = bound  =>  t = (v_a - bound) / l
        const float t1 = (v[axis] - min) / l;
        const float t2 = (v[axis] - max) / l;
        const float entry = std::fmin(t1, t2);
        const float exit = std::fmax(t1, t2);
        if (k == 0 && entry > 1e30f)
            return false;
        if (entry > tEnter)
            tEnter = entry;
        if (exit < tExit)
            tExit = exit;
        if (tEnter > tExit)
            return false;
    }
    outExit = v - lightDirection * tExit;
    return true;
}
} // namespace

void CalculateFocusedLightHull(const Vector3f points[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds,
                               dynamic_array<Vector3f, alignof(Vector3f)>& outPoints)
{
    outPoints.clear();

    using Set = PolygonSet<128, 256>;
    Set sets[2];
    Set* current = &sets[0];
    Set* next = &sets[1];

    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f quad[4] = {points[kFaces[f][0]], points[kFaces[f][1]], points[kFaces[f][2]],
                                  points[kFaces[f][3]]};
        current->AddPolygon(quad, 4);
    }

    const Vector3f& min = sceneBounds.m_Min;
    const Vector3f& max = sceneBounds.m_Max;
    const Plane boundsPlanes[6] = {
        Plane(0.0f, 1.0f, 0.0f, -min.y), Plane(0.0f, -1.0f, 0.0f, max.y), Plane(1.0f, 0.0f, 0.0f, -min.x),
        Plane(-1.0f, 0.0f, 0.0f, max.x), Plane(0.0f, 0.0f, 1.0f, -min.z), Plane(0.0f, 0.0f, -1.0f, max.z),
    };

    Vector3f crossings[255];
    for (int p = 0; p < 6; ++p)
    {
        next->Clear();
        int crossingCount = 0;
        const Vector3f* polygon = current->vertices;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            const int n = current->counts[i];
            const int room = next->FreeVertices() < 255 ? next->FreeVertices() : 255;
            const int count = ClipPolygon(n, polygon, boundsPlanes[p], next->vertices + next->vertexCount, room,
                                          crossings, crossingCount, 255);
            polygon += n;
            if (count < 0 || (count > 0 && !next->CommitPolygon(count)))
            {
                // Convex input stays far below these limits; only a degenerate frustum gets here.
                ErrorString("Focused light hull: too many polygons or vertices while clipping to the scene bounds");
                return;
            }
        }
        if (next->polygonCount == 0)
            return;
        // Close the cut with the crossing points. The last plane needs no cap: nothing is
        // clipped after it, and its crossings already lie on the kept polygons.
        if (p < 5 && crossingCount > 0 && !next->AddPolygon(crossings, crossingCount))
        {
            ErrorString("Focused light hull: too many polygons or vertices while clipping to the scene bounds");
            return;
        }
        Set* swap = current;
        current = next;
        next = swap;
    }

    outPoints.reserve(2 * static_cast<size_t>(current->vertexCount));
    for (int i = 0; i < current->vertexCount; ++i)
    {
        const Vector3f& v = current->vertices[i];
        outPoints.push_back(v);
        Vector3f exit;
        if (ExitTowardsLight(v, lightDirection, sceneBounds, exit))
            outPoints.push_back(exit);
    }
}

// --- bounding spheres --------------------------------------------------------------

void CalculateBoundingSphereFromFrustumPoints(const Vector3f points[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f& a = points[0];
    const Vector3f& b = points[3];
    const Vector3f& c = points[5];
    const Vector3f& d = points[7];

    // Try the two diagonals first: the smallest sphere often has one of them as diameter.
    {
        const Vector3f center = (c + d) * 0.5f;
        const float sqrRadius = SqrMagnitude(c - d) * 0.25f;
        if (SqrMagnitude(a - center) <= sqrRadius && SqrMagnitude(b - center) <= sqrRadius)
        {
            outCenter = center;
            outRadius = std::sqrt(sqrRadius);
            return;
        }
    }
    {
        const Vector3f center = (a + b) * 0.5f;
        const float sqrRadius = SqrMagnitude(a - b) * 0.25f;
        if (SqrMagnitude(c - center) <= sqrRadius && SqrMagnitude(d - center) <= sqrRadius)
        {
            outCenter = center;
            outRadius = std::sqrt(sqrRadius);
            return;
        }
    }
    const Vector3f four[4] = {a, b, c, d};
    CalculateSphereFrom4Points(four, outCenter, outRadius);
}

void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // Cramer's rule on |p|^2 = 2 c . p + k for the four points: row r of each matrix is
    // point r, with one column replaced by |p|^2.
    Matrix4x4f m0, mx, my, mz, mc;
    for (int r = 0; r < 4; ++r)
    {
        const Vector3f& p = points[r];
        const float s = SqrMagnitude(p);
        m0.SetRow(r, Vector4f(p.x, p.y, p.z, 1.0f));
        mx.SetRow(r, Vector4f(s, p.y, p.z, 1.0f));
        my.SetRow(r, Vector4f(p.x, s, p.z, 1.0f));
        mz.SetRow(r, Vector4f(p.x, p.y, s, 1.0f));
        mc.SetRow(r, Vector4f(s, p.x, p.y, p.z));
    }
    const double d0 = m0.GetDeterminant();
    const double dx = mx.GetDeterminant();
    const double dy = my.GetDeterminant();
    const double dz = mz.GetDeterminant();
    const double dc = mc.GetDeterminant();

    const Vector3f center(static_cast<float>(0.5 * dx / d0), static_cast<float>(0.5 * dy / d0),
                          static_cast<float>(0.5 * dz / d0));
    outCenter = center;
    outRadius = std::sqrt(SqrMagnitude(center) - static_cast<float>(dc / d0));
}

// --- spot light pyramid ------------------------------------------------------------

void CalculateSpotLightBounds(float range, float divisor, const Matrix4x4f& lightMatrix, SpotLightBounds& out)
{
    const float g = range / divisor;
    const Vector3f x = lightMatrix.GetAxisX();
    const Vector3f y = lightMatrix.GetAxisY();
    const Vector3f z = lightMatrix.GetAxisZ();
    const Vector3f p = lightMatrix.GetPosition();
    const Vector3f farCenter = p + z * range;
    out.points[0] = p;
    out.points[1] = farCenter + (-x - y) * g;
    out.points[2] = farCenter + (x - y) * g;
    out.points[3] = farCenter + (x + y) * g;
    out.points[4] = farCenter + (-x + y) * g;
}

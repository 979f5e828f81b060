/*
 * Tests rays, segments, boxes and spheres for overlap, and boxes, spheres and points against sets
 * of planes. The plain box tests work axis by axis; the box-against-plane tests compare the signed
 * distance of the box's centre with its half-size projected on the normal. A transformed box is
 * tested by bringing the sphere into its space or, under non-uniform scale, by measuring along the
 * box's own world axes. PrepareOptimizedPlanes has to run before the two Optimized tests, which
 * read its regrouped planes four at a time. Nothing is kept between calls.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// --- rays and segments -------------------------------------------------------------

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f& dir = ray.GetDirection();
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(dir, e2);
    // Solves origin + t * dir = a + u * e1 + v * e2 by Cramer's rule, with det as the common
    // denominator. The sign of det depends on the side the ray comes from; dividing by the signed
    // value cancels it, which is what makes the test two-sided.
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;

    const Vector3f t = ray.GetOrigin() - a;
    const float u = Dot(t, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;

    const Vector3f q = Cross(t, e1);
    const float v = Dot(dir, q) / det;
    // u and v are the weights of b and c, so u + v <= 1 keeps the point on the inner side of edge
    // bc. Points on an edge or corner count as hits.
    if (v < 0.0f || u + v > 1.0f)
        return false;

    // Example: a = (0,0,0), b = (1,0,0), c = (0,1,0), origin (0.25,0.25,-2), direction (0,0,1)
    // give det = -1, u = v = 0.25 and hitT = -2 / -1 = 2.
    const float hitT = Dot(e2, q) / det;
    if (hitT < 0.0f)
        return false;
    outT = hitT;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outTEnter, float& outTExit)
{
    // The interval starts as the whole line and each axis can only shrink it.
    float tNear = -Vector3f::infinity;
    float tFar = Vector3f::infinity;
    const Vector3f dc = box.m_Center - ray.GetOrigin();
    for (int axis = 0; axis < 3; ++axis)
    {
        // A zero direction component gives infinite slab parameters. When the origin lies
        // exactly on a slab face the product is NaN; the comparisons below then leave the
        // interval alone, so a ray running along a face counts as inside that slab.
        const float inv = 1.0f / ray.GetDirection()[axis];
        // Example for one axis: origin -3, direction 2, box centre 0, extent 1 give dc = 3, inv =
        // 0.5, t1 = 1 and t2 = 2. With a negative direction the far face comes first, so the
        // branch below swaps the roles of t1 and t2.
        const float t1 = inv * (dc[axis] - box.m_Extent[axis]);
        const float t2 = inv * (dc[axis] + box.m_Extent[axis]);
        if (t2 < t1)
        {
            if (t1 < tFar)
                tFar = t1;
            if (t2 > tNear)
                tNear = t2;
        }
        else
        {
            if (t2 < tFar)
                tFar = t2;
            if (t1 > tNear)
                tNear = t1;
        }
        // An empty interval means the ray leaves one slab before it enters another; tFar < 0 means
        // the box lies wholly behind the origin. Equality passes, so grazing an edge is a hit.
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    outTEnter = tNear;
    outTExit = tFar;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outTEnter)
{
    float tExit;
    return IntersectRayAABB(ray, box, outTEnter, tExit);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float denom = Dot(plane.normal, ray.GetDirection());
    if (std::fabs(denom) <= 1e-6f)
        return false;
    // Example: normal (0,1,0) and distance -5 describe y = 5; from the origin along (0,2,0), denom
    // is 2 and t is 5 / 2 = 2.5.
    outT = (-Dot(plane.normal, ray.GetOrigin()) - plane.distance) / denom;
    return outT > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f dir = p1 - p0;
    // dir is the whole segment, so t runs from 0 at p0 to 1 at p1. denom shrinks with the
    // segment's length; a segment parallel to the plane is rejected even when it lies in it.
    const float denom = Dot(plane.normal, dir);
    if (std::fabs(denom) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, p0) - plane.distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = p0 + dir * t;
    return true;
}

// --- pairs of boxes ----------------------------------------------------------------

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Written as a negated "less than" so that a NaN centre or extent makes the boxes count as
        // apart.
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (a.m_Min[axis] > b.m_Max[axis] || a.m_Max[axis] < b.m_Min[axis])
            return false;
    }
    return true;
}

bool IntersectionAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectAABBAABB(a, b))
        return false;
    // Example on one axis: [0,2] and [1,3] give [1,2]. Boxes that merely touch give a box of zero
    // thickness. out may be the same object as a or b, because the maximum does not depend on the
    // minimum just written.
    out.m_Min = Max(a.m_Min, b.m_Min);
    out.m_Max = Min(a.m_Max, b.m_Max);
    return true;
}

// --- spheres -----------------------------------------------------------------------

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // Compares squares to avoid a square root. With radius 0 the result is false even when the
    // centre is inside, since 0 < 0 is false.
    return CalculateSqrDistance(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

namespace
{
// For c from 0 to 2 this is the world-space image of a local axis: its length is the scale along
// that axis.
Vector3f ColumnXYZ(const Matrix4x4f& m, int c)
{
    return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c));
}

// Works in world space, because an uneven scale would turn the sphere into an ellipsoid in the
// box's space. It measures how far the sphere's centre lies beyond each pair of box faces and
// compares those gaps with the radius.
bool IntersectNonUniformlyScaledAABBSphere(const AABB& box, const Matrix4x4f& m, const Sphere& sphere)
{
    const float radius = sphere.m_Radius;
    const Vector3f d = sphere.m_Center - m.MultiplyPoint3(box.m_Center);
    // The sphere holds the box's centre: no need to look at the axes.
    if (SqrMagnitude(d) < radius * radius)
        return true;

    Vector3f columns[3];
    Vector3f axes[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        columns[i] = ColumnXYZ(m, i);
        lengths[i] = Magnitude(columns[i]);
        // An axis scaled to 0 stays a zero vector instead of being divided by its length. Its gap
        // then comes out as 0 in the unsheared case, so it cannot separate the two.
        axes[i] = lengths[i] > 0.0f ? columns[i] / lengths[i] : columns[i];
    }

    // The axes have unit length, so each dot product is the cosine of the angle between two of
    // them: 0 when perpendicular. The largest of the three decides.
    float skew = std::fabs(Dot(axes[0], axes[1]));
    skew = std::fmax(skew, std::fabs(Dot(axes[1], axes[2])));
    skew = std::fmax(skew, std::fabs(Dot(axes[2], axes[0])));
    const bool sheared = skew > 0.0001f;

    float halfSizes[3];
    if (sheared)
    {
        // Sheared axes are not perpendicular, so the box's slabs are bounded by the dual
        // axes (the rows of the inverse basis): project onto those instead.
        Matrix4x4f basis;
        basis.SetBasis(axes[0], axes[1], axes[2]);
        Matrix4x4f dual;
        InvertMatrix4x4_General3D(basis.GetPtr(), dual.GetPtr());
        dual.Transpose();
        for (int i = 0; i < 3; ++i)
        {
            const Vector3f b = ColumnXYZ(dual, i);
            const float len = Magnitude(b);
            // A dual axis is perpendicular to the other two box axes, so it is a face normal of
            // the slanted box. A vanishing one becomes zero, which makes its gap 0 and takes it
            // out of the decision.
            axes[i] = len > Vector3f::epsilon ? b / len : Vector3f::zero;
            // The slanted edge is longer than the slab is thick, so the half-size is the edge
            // projected on the face normal, not its length.
            halfSizes[i] = box.m_Extent[i] * Dot(columns[i], axes[i]);
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            halfSizes[i] = box.m_Extent[i] * lengths[i];
    }

    // Each entry is the distance from the sphere's centre to the slab of one axis, 0 when the
    // centre lies between its two faces.
    float s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = std::fmax(0.0f, std::fabs(Dot(d, axes[i])) - std::fabs(halfSizes[i]));

    // Gaps along axes that are not perpendicular cannot be added as squares. The largest one is a
    // lower bound of the true distance, so an overlap is not missed, though a sphere close to an
    // edge or corner can pass without touching.
    if (sheared)
        return std::fmax(std::fmax(s[0], s[1]), s[2]) < radius;
    // Perpendicular gaps add up by Pythagoras. Example: half-sizes (2,1,1) and d = (5,5,0) give
    // gaps (3,4,0), so the sphere intersects when its radius exceeds 5.
    return s[0] * s[0] + s[1] * s[1] + s[2] * s[2] < radius * radius;
}
} // namespace

bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& localToWorld, TransformType type,
                                    const Sphere& worldSphere)
{
    if ((type & kNonUniformScaleTransform) != 0)
        return IntersectNonUniformlyScaledAABBSphere(localBox, localToWorld, worldSphere);

    // Rotation times a uniform scale s: Mᵀ(p - t) = s·R⁻¹(p - t), so dividing by s² brings
    // the centre into local space.
    const float k = type == kNoScaleTransform ? 1.0f : 1.0f / Magnitude(ColumnXYZ(localToWorld, 0));
    const Vector3f rel = worldSphere.m_Center - localToWorld.GetPosition();
    Vector3f localCenter(Dot(ColumnXYZ(localToWorld, 0), rel), Dot(ColumnXYZ(localToWorld, 1), rel),
                         Dot(ColumnXYZ(localToWorld, 2), rel));
    // Example with scale 2 and no rotation: a world offset of 6 along x gives a dot product of 12,
    // and k * k = 0.25 turns it into 3. The radius is a plain length and takes k just once.
    localCenter *= k * k;
    const float localRadius = k * worldSphere.m_Radius;
    return CalculateSqrDistance(localCenter, localBox) < localRadius * localRadius;
}

// --- plane sets --------------------------------------------------------------------

namespace
{
// Outside when even the box's corner furthest along the normal is behind the plane.
bool IsAABBOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    // Example: normal (1,0,0), distance 0, centre x = -3 and extent 1 give -3 + 1 = -2, outside;
    // extent 3 gives 0, not outside. The packed tests repeat this order of additions, y before x
    // in the radius, so change them together.
    const float dist = (n.x * c.x + n.y * c.y) + n.z * c.z + plane.distance;
    const float radius = (std::fabs(n.y) * e.y + std::fabs(n.x) * e.x) + std::fabs(n.z) * e.z;
    return dist + radius < 0.0f;
}
} // namespace

// True means that no single selected plane rejects the box. A box beyond a corner of the volume
// can straddle several planes and still pass. planes must reach up to the highest bit set in mask.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned int mask)
{
    // Bit k selects planes[k]. The index runs to 32 so that bit 31 is reachable and the bit
    // value never wraps to 0 (which would loop for ever on masks with bit 31 set).
    for (unsigned int k = 0; k < 32; ++k)
    {
        const unsigned int bit = 1u << k;
        // No higher bit can be set from here on. Mask 5 tests planes 0 and 2 and stops at bit
        // value 8.
        if (bit > mask)
            break;
        if ((mask & bit) != 0 && IsAABBOutsidePlane(box, planes[k]))
            return false;
    }
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane* sixPlanes)
{
    return IntersectAABBPlaneBounds(box, sixPlanes, 6);
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (IsAABBOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    // A count of 3 gives (1 << 3) - 1 = 7. Counts from 32 up need their own branch because
    // shifting a 32-bit value by 32 is undefined.
    unsigned int mask;
    if (count == 6)
        mask = 0x3F;
    else if (count < 1)
        mask = 0;
    else if (count >= 32)
        mask = ~0u;
    else
        mask = (1u << count) - 1u;
    return IntersectAABBFrustum(box, planes, mask);
}

// --- packed planes -----------------------------------------------------------------

int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* outPacked)
{
    if (count < 1)
        return 0;
    // Rounds up to a multiple of 4: 6 becomes 9 & ~3 = 8.
    const int padded = (count + 3) & ~3;
    // Four planes fill exactly four vectors, so group serves both as the first plane index and the
    // first output index.
    for (int group = 0; group < padded; group += 4)
    {
        Vector4f& nx = outPacked[group + 0];
        Vector4f& ny = outPacked[group + 1];
        Vector4f& nz = outPacked[group + 2];
        Vector4f& d = outPacked[group + 3];
        for (int lane = 0; lane < 4; ++lane)
        {
            // With 6 planes the second group holds planes 4, 5, 5, 5. Testing a plane twice cannot
            // change the result, so the tests need no special case for a partial group.
            const int index = group + lane < count ? group + lane : count - 1;
            const Plane& plane = planes[index];
            nx[lane] = plane.normal.x;
            ny[lane] = plane.normal.y;
            nz[lane] = plane.normal.z;
            d[lane] = plane.distance;
        }
    }
    return padded;
}

bool IntersectAABBPlaneBoundsOptimized(const AABB& box, const Vector4f* packedPlanes, int paddedCount)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
#if defined(__SSE2__)
    // Four planes per step, with the one-plane test's operation order, so both agree bit for bit.
    const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
    const __m128 ex = _mm_set1_ps(e.x), ey = _mm_set1_ps(e.y), ez = _mm_set1_ps(e.z);
    // -0.0f has just the sign bit set, so andnot with it clears the sign and yields the absolute
    // value.
    const __m128 signBits = _mm_set1_ps(-0.0f);
    const __m128 zero = _mm_setzero_ps();
    for (int group = 0; group < paddedCount; group += 4)
    {
        // The unaligned load lets the array sit at any float address, but needs the four
        // components of Vector4f to be contiguous from x.
        const __m128 nx = _mm_loadu_ps(&packedPlanes[group + 0].x);
        const __m128 ny = _mm_loadu_ps(&packedPlanes[group + 1].x);
        const __m128 nz = _mm_loadu_ps(&packedPlanes[group + 2].x);
        const __m128 d = _mm_loadu_ps(&packedPlanes[group + 3].x);
        const __m128 dist =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz)), d);
        const __m128 radius = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_andnot_ps(signBits, ny), ey), _mm_mul_ps(_mm_andnot_ps(signBits, nx), ex)),
            _mm_mul_ps(_mm_andnot_ps(signBits, nz), ez));
        // movemask gathers one bit per lane; a single set bit means one plane has the whole box
        // behind it.
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(dist, radius), zero)) != 0)
            return false;
    }
    return true;
#else
    for (int group = 0; group < paddedCount; group += 4)
    {
        const Vector4f& nx = packedPlanes[group + 0];
        const Vector4f& ny = packedPlanes[group + 1];
        const Vector4f& nz = packedPlanes[group + 2];
        const Vector4f& d = packedPlanes[group + 3];
        // Same operation order as the one-plane test, so both agree bit for bit.
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float dist = (nx[lane] * c.x + ny[lane] * c.y) + nz[lane] * c.z + d[lane];
            const float radius = (std::fabs(ny[lane]) * e.y + std::fabs(nx[lane]) * e.x) + std::fabs(nz[lane]) * e.z;
            outside |= dist + radius < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
#endif
}

bool IntersectSpherePlaneBoundsOptimized(const Vector4f& sphere, const Vector4f* packedPlanes, int paddedCount)
{
    for (int group = 0; group < paddedCount; group += 4)
    {
        const Vector4f& nx = packedPlanes[group + 0];
        const Vector4f& ny = packedPlanes[group + 1];
        const Vector4f& nz = packedPlanes[group + 2];
        const Vector4f& d = packedPlanes[group + 3];
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float dist = (nx[lane] * sphere.x + ny[lane] * sphere.y) + nz[lane] * sphere.z + d[lane];
            // Strict, so a sphere touching from outside counts as inside: with radius 2, a
            // distance of -2 passes and -2.5 rejects. The radius is compared unscaled, so the
            // normals must have unit length.
            outside |= dist < -sphere.w;
        }
        if (outside)
            return false;
    }
    return true;
}

float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count)
{
    const Vector3f p(point.x, point.y, point.z);
    // The largest (closest to zero) of the negative distances.
    float largestNegative = -Vector3f::infinity;
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        const float dist = planes[i].GetDistanceToPoint(p);
        if (dist < 0.0f)
        {
            outside = true;
            if (dist > largestNegative)
                largestNegative = dist;
        }
    }
    // Distances 3, -1 and -4 give 1. The flag keeps the initial infinity from being returned when
    // no plane has the point behind it.
    return outside ? -largestNegative : 0.0f;
}

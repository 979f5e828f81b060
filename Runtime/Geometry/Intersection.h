#pragma once
// Overlap and hit tests. Whether touching counts is part of each test's contract and
// differs between them on purpose; each declaration says which.
//
// Rays: the direction need not be normalised; t is in units of the direction's length.
// Plane sets: the inside is where every signed distance is >= 0.
struct Vector3f;
struct Vector4f;
class Ray;
class Plane;
class Sphere;
class AABB;
class MinMaxAABB;
class Matrix4x4f;
enum TransformType : int;

// Two-sided. t (>= 0) is written only on a hit. Rays parallel to the triangle's plane
// (|det| < 1e-6) miss.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Slabs. tEnter is negative when the origin is inside. Nothing is written on a miss.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outTEnter, float& outTExit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outTEnter);

// t is written whenever the ray is not parallel (|n . dir| > 1e-6), also behind the origin;
// the result is t > 0, so a plane through the origin is not hit.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
// End points included.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint);

// Strict: boxes that only touch do not overlap.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes overlap.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching boxes overlap.
bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The common box; out is left untouched when there is none.
bool IntersectionAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);

// Strict: a sphere touching the box from outside does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// box in local space, sphere in world space.
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& localToWorld, TransformType type,
                                    const Sphere& worldSphere);

// A box is outside a plane when it lies entirely on its negative side; touching from
// outside counts as inside. Plane k is tested when bit k of mask is set; mask 0 is true.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned int mask);
bool IntersectAABBFrustumFull(const AABB& box, const Plane* sixPlanes);
// The first count planes in order; count <= 0 is true.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
// Six planes test mask 0x3F, any other count its lowest count bits.
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);

// Packed planes for the four-at-a-time tests: per group of four planes, four vectors
// holding the four normals' x, then y, then z, then the four distances. A partial last
// group repeats the last plane. out needs room for the returned count of vectors.
// Returns count rounded up to a multiple of 4 (0 for count < 1).
int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* outPacked);
// paddedCount as returned by PrepareOptimizedPlanes.
bool IntersectAABBPlaneBoundsOptimized(const AABB& box, const Vector4f* packedPlanes, int paddedCount);
// sphere = (centre x, y, z, radius); outside a plane when its centre distance < -radius.
bool IntersectSpherePlaneBoundsOptimized(const Vector4f& sphere, const Vector4f* packedPlanes, int paddedCount);

// 0 inside all planes (or count < 1); otherwise the smallest distance among the planes the
// point lies outside of. w of point is ignored.
float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count);

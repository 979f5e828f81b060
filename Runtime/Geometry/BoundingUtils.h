#pragma once
// Frustum corners and slices, clipping convex polygons by a plane, the screen bounds of a
// clipped hull, the focused hull of a directional light, bounding spheres of frustum
// slices and the pyramid of a spot light. Pure functions; the only allocation is the
// output list of CalculateFocusedLightHull.
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

template<typename T, size_t Align>
class dynamic_array;
class Matrix4x4f;
class MinMaxAABB;
class Plane;

// The apex first, then the four far corners.
struct SpotLightBounds
{
    Vector3f points[5];
};

// The corners of clip space [-1, 1]^3 brought into world space: the face z = -1 first,
// (-,-), (+,-), (+,+), (-,+) in x and y, then the face z = +1 in the same order. A corner
// whose w is (nearly) 0 comes out as (0, 0, 0).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8]);
// The slice between the fractions nearFraction and farFraction of the way from each near
// corner to its far corner.
void GetFrustumPortion(const Vector3f points[8], float nearFraction, float farFraction, Vector3f outPoints[8]);

// Keeps the part of the polygon on the non-negative side of the plane (vertices on the
// plane are kept). The output starts with vertex 1 when it is kept. Every crossing is also
// appended to intersections (intersectionCount is not reset, so one list can collect many
// calls). Room needed: outPolygon twice vertexCount (a convex polygon needs one more than
// vertexCount), intersections vertexCount more. False (outVertexCount 0) when nothing is
// left, for fewer than 3 vertices, and when a count would not fit in a byte (logged).
bool ClipPolysByPlane(uint8_t vertexCount, const Vector3f* polygon, const Plane& plane, uint8_t& outVertexCount,
                      Vector3f* outPolygon, uint8_t& intersectionCount, Vector3f* intersections);

// Clips each polygon (vertices packed one polygon after the other, vertexCounts per polygon)
// by the plane, projects what is left by matrix (with the division by w) and grows the
// caller-initialised bounds by it. x and y of the bounds end up clamped to [-1, 1].
void CalcHullBounds(const Vector3f* vertices, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& plane,
                    const Matrix4x4f& matrix, MinMaxAABB& bounds);

// The frustum (8 points as GetFrustumPoints orders them) clipped to the scene bounds, with
// each remaining corner also pushed towards the light (against lightDirection) to where it
// leaves the bounds: the convex hull of the result holds every caster that can shadow the
// visible part of the scene. Empty when the frustum misses the bounds.
void CalculateFocusedLightHull(const Vector3f points[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds,
                               dynamic_array<Vector3f, alignof(Vector3f)>& outPoints);

// A sphere holding the eight points of a frustum slice.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f points[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points. The points must not be coplanar.
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius);

// The pyramid around a spot light's cone: apex at the light, the far rectangle at range
// along the light's z axis with half-size range / divisor (divisor: the cotangent of half
// the spot angle).
void CalculateSpotLightBounds(float range, float divisor, const Matrix4x4f& lightMatrix, SpotLightBounds& out);

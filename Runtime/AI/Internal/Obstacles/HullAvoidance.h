#pragma once
// What an upright cylinder over a height range sees of an oriented box or capsule: a convex
// outline or a segment with a radius in the ground plane (x, z), their overlaps with it, the
// obstacles' world extents, and the 2-D convex hull carving uses as well. Pure functions, safe
// on job workers. 2-D points are Vector2f holding (x, z).
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

bool CompareVertices(const Vector2f& a, const Vector2f& b);
// Squared distance from p to the segment a-b (to a when the segment has no length).
float SqrDistancePointSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);
// Monotone chain; points are sorted in place. The outline runs clockwise (x right, z up).
void CalculateConvexHull(dynamic_array<Vector2f>& hull, dynamic_array<Vector2f>& points);
// The same on plain arrays: hull needs room for count + 1 points; returns the outline's size.
int CalculateConvexHull(Vector2f* hull, Vector2f* points, int count);

void FitCapsuleToExtents(float& radius, float& halfHeight, const Vector3f& extents);
void CalcCapsuleWorldExtents(float* worldExtents, const float* extents, const float* xAxis, const float* yAxis,
                             const float* zAxis);
void CalcBoxWorldExtents(float* worldExtents, const float* extents, const float* xAxis, const float* yAxis,
                         const float* zAxis);

// The (x, z) points of the part of a box between two heights: corners strictly inside, then the
// edges' crossings of yMax and yMin. corners: 8 points.
void CalculatePointsFromClippedBox(dynamic_array<Vector2f>& points, const dynamic_array<Vector3f>& corners, float yMin,
                                   float yMax);
// The same on plain arrays: corners 24 floats, points room for 32; returns the count.
int CalculatePointsFromClippedBox(Vector2f* points, const float* corners, float yMin, float yMax);
// segments: 4 floats per outline point, hull: 2 floats per outline point (at most 32).
int CalculateExpandedClippedBoxConvexHull(float* segments, float* hull, const float* corners, float yMin, float yMax,
                                          float radius);
bool CircleHullOverlap(float& penetration, const Vector2f* hull, int hullCount, const Vector2f& center, float radius);
bool CircleHullOverlap(float& penetration, const dynamic_array<Vector2f>& hull, const Vector2f& center, float radius);
bool AlignedCylinderOverlapsOrientedBox(float& penetration, const float* corners, const float* position, float radius,
                                        float yMin, float yMax);
// 0: nothing in the slice; 1: a disc at segment[0..1]; 2: the segment segment[0..3].
int CalculateClippedCapsule(float* segment, float& radius, const float* position, const float* extents,
                            const float* axis, float yMin, float yMax);
bool AlignedCylinderOverlapsOrientedCapsule(float& penetration, const float* capsulePosition,
                                            const float* capsuleExtents, const float* capsuleAxis,
                                            const float* cylinderPosition, float cylinderRadius, float yMin,
                                            float yMax);

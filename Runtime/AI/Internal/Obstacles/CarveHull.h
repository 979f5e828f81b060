#pragma once
// Carve hulls: an obstacle grown by the agent radius sideways and by the agent height
// downwards, as a convex set of outward planes in tile-local coordinates (vertical sides, then
// a bottom and top across the obstacle's up direction, then for tilted obstacles a horizontal
// bottom and top). And the small convex-clipping helpers the detail stages share.
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NavMeshCarveData;

bool CalculateBoxHull(dynamic_array<Plane>& planes, const NavMeshCarveData& carveData, const Vector3f& tileCenter,
                      float height, float radius);
bool CalculateCapsuleHull(dynamic_array<Plane>& planes, const NavMeshCarveData& carveData, const Vector3f& tileCenter,
                          float height, float radius);
// points: tile-local.
bool CalculateCarveHullFromPoints(dynamic_array<Plane>& planes, const NavMeshCarveData& carveData,
                                  const Vector3f& tileCenter, float height, float radius, const Vector3f* points,
                                  int pointCount);

// The vertical outward planes of a clockwise (x, z) outline, one per edge (a zero normal for an
// edge shorter than 1e-5), appended.
void AppendOutlinePlanes(dynamic_array<Plane>& planes, const dynamic_array<Vector2f>& outline);
// -1: the polygon is entirely inside (out untouched); 1: entirely outside; 0: out holds the
// part inside the plane.
int SplitPolyByPlane(dynamic_array<Vector3f>& out, const dynamic_array<Vector3f>& poly, const Plane& plane);
// Clips poly to the inside of every plane; an empty result means no overlap.
void HullPolygonIntersection(dynamic_array<Vector3f>& poly, const dynamic_array<Plane>& planes,
                             dynamic_array<Vector3f>& scratch);
// Drops points of a closed (x, z) outline closer than tolerance to the segment of their
// neighbours; never below 3 points.
void SimplifyPolyline(dynamic_array<Vector2f>& outline, float tolerance);

#pragma once
// Helpers of the camera that work on matrices alone.
class Matrix4x4f;
class Plane;

// The six clip planes of a projection or world-to-clip matrix, in the order left, right,
// bottom, top, near, far, each normal pointing inwards and of unit length. A matrix whose row
// sums have a zero normal gives infinite components.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);

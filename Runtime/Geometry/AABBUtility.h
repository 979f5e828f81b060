#pragma once
// Moving boxes between spaces and comparing them.
//
// TransformAABB keeps the box axis-aligned by projecting the transformed extent onto the
// world axes: exact for rotation and scale, an over-estimate for nothing, but wrong for a
// matrix that shears or projects. TransformAABBSlow transforms the eight corners instead;
// use it where the matrix may do either.
#include "Runtime/Geometry/AABB.h"

class Matrix4x4f;
struct Quaternionf;

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out);
// The inverse of the position-and-rotation form: into the space of (position, rotation).
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);

// Corners transformed as affine points (no division by w), then their component-wise bounds.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out);

// True when inner lies within outer, faces included.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);

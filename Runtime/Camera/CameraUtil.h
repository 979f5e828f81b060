#pragma once
// Helpers of the camera that work on matrices and rectangles alone.
#include "Runtime/Math/Rect.h"

class GfxDevice;
class Matrix4x4f;
class Plane;

// The pixel rectangle of a float one: edges at .5 round up, and negative right and top edges
// become 0 before the size is taken, so (-0.5, -1.6, 3.2, 0.4) gives (0, -2, 3, 2).
RectInt RectfToRectInt(const Rectf& rect);
// Shifts a rectangle by the device's viewport offset before it becomes a viewport or scissor;
// this host's devices have none, so the rectangle stays as it is.
void ApplyViewportOffsetIfNeeded(const GfxDevice& device, RectInt& rect);

// The six clip planes of a projection or world-to-clip matrix, in the order left, right,
// bottom, top, near, far, each normal pointing inwards and of unit length. A matrix whose row
// sums have a zero normal gives infinite components.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);

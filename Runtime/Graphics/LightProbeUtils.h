#pragma once
// Probe triangle math for the outer cells of the light-probe tetrahedralisation.
#include "Runtime/Math/Vector3.h"

namespace LightProbeUtils
{
// The coordinates (u, v, w) of p for the vertices triangle[0], triangle[1], triangle[2],
// computed in the axis plane where the triangle's area is largest (ties: x, then y, then z).
// A triangle of zero area gives non-finite coordinates; callers never pass one.
Vector3f BarycentricCoordinates3DTriangle(const Vector3f* triangle, const Vector3f& p);
} // namespace LightProbeUtils

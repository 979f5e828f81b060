/*
 * Gets a triangle's area from the cross product of two edges.
 */
#include "Runtime/Geometry/ComputionalGeometry.h"

#include "Runtime/Math/Vector3.h"

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(c - a, b - a));
}

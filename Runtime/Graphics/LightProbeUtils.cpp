/*
 * Finds barycentric coordinates by dropping the axis where the triangle's normal is longest and
 * dividing 2D areas by that normal component, which keeps the divisor as large as possible.
 */
#include "Runtime/Graphics/LightProbeUtils.h"

#include <cmath>

namespace LightProbeUtils
{
namespace
{
// Twice the signed area of a 2D triangle.
float Area(float x1, float y1, float x2, float y2, float x3, float y3)
{
    return (x1 - x2) * (y2 - y3) - (x2 - x3) * (y1 - y2);
}
} // namespace

Vector3f BarycentricCoordinates3DTriangle(const Vector3f* triangle, const Vector3f& p)
{
    const Vector3f& a = triangle[0];
    const Vector3f& b = triangle[1];
    const Vector3f& c = triangle[2];
    const Vector3f ab = b - a;
    const Vector3f ac = c - a;
    const float nx = ab.y * ac.z - ab.z * ac.y;
    const float ny = ab.z * ac.x - ab.x * ac.z;
    const float nz = ab.x * ac.y - ab.y * ac.x;
    const float x = std::fabs(nx), y = std::fabs(ny), z = std::fabs(nz);
    float nu, nv, d;
    if (x >= y && x >= z)
    {
        nu = Area(p.y, p.z, b.y, b.z, c.y, c.z);
        nv = Area(p.y, p.z, c.y, c.z, a.y, a.z);
        d = nx;
    }
    else if (y >= x && y >= z)
    {
        nu = Area(p.x, p.z, b.x, b.z, c.x, c.z);
        nv = Area(p.x, p.z, c.x, c.z, a.x, a.z);
        // In the (x, z) plane the doubled area is ab.x * ac.z - ab.z * ac.x, which is -ny; without
        // the minus, u and v would change sign.
        d = -ny;
    }
    else
    {
        // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) and p = (0.25, 0.5, 0), nu and nv are
        // 0.25 and d is 1, giving (0.25, 0.25, 0.5).
        nu = Area(p.x, p.y, b.x, b.y, c.x, c.y);
        nv = Area(p.x, p.y, c.x, c.y, a.x, a.y);
        d = nz;
    }
    const float inv = 1.0f / d;
    const float u = nu * inv;
    const float v = nv * inv;
    return Vector3f(u, v, 1.0f - u - v);
}
} // namespace LightProbeUtils

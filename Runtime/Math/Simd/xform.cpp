#include "Runtime/Math/Simd/xform.h"

#include <cmath>

namespace math
{
float4 matrixToQuat(float4 x, float4 y, float4 z)
{
    // The largest of the four diagonal sums decides which component is found first, so the
    // square root never meets a small or negative value.
    const float m00 = x.x(), m10 = x.y(), m20 = x.z();
    const float m01 = y.x(), m11 = y.y(), m21 = y.z();
    const float m02 = z.x(), m12 = z.y(), m22 = z.z();
    const float trace = m00 + m11 + m22;
    float qx, qy, qz, qw;
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        const float k = 0.5f / r;
        qw = 0.5f * r;
        qx = (m21 - m12) * k;
        qy = (m02 - m20) * k;
        qz = (m10 - m01) * k;
    }
    else if (m00 >= m11 && m00 >= m22)
    {
        const float r = std::sqrt(1.0f + m00 - m11 - m22);
        const float k = 0.5f / r;
        qx = 0.5f * r;
        qy = (m01 + m10) * k;
        qz = (m02 + m20) * k;
        qw = (m21 - m12) * k;
    }
    else if (m11 >= m22)
    {
        const float r = std::sqrt(1.0f + m11 - m00 - m22);
        const float k = 0.5f / r;
        qy = 0.5f * r;
        qx = (m01 + m10) * k;
        qz = (m12 + m21) * k;
        qw = (m02 - m20) * k;
    }
    else
    {
        const float r = std::sqrt(1.0f + m22 - m00 - m11);
        const float k = 0.5f / r;
        qz = 0.5f * r;
        qx = (m02 + m20) * k;
        qy = (m12 + m21) * k;
        qw = (m10 - m01) * k;
    }
    return normalize(float4(qx, qy, qz, qw));
}

affineX invMul(const affineX& p, const affineX& c)
{
    // The rows of the inverse are the cross products of the columns over the determinant.
    const float4 r0 = cross(p.m[1], p.m[2]);
    const float4 r1 = cross(p.m[2], p.m[0]);
    const float4 r2 = cross(p.m[0], p.m[1]);
    const float det = float(dot3(p.m[0], r0));
    const auto apply = [&](float4 v)
    {
        if (!(std::fabs(det) >= 1e-6f))
            return xyzOf(v, float4::zero());
        const float1 inv(1.0f / det);
        return float4(float(dot3(r0, v)), float(dot3(r1, v)), float(dot3(r2, v)), 0.0f) * inv;
    };
    return {{apply(c.m[0]), apply(c.m[1]), apply(c.m[2])}, xyzOf(apply(c.t - p.t), c.t - p.t)};
}
} // namespace math

#pragma once
// Quaternions as float4 (x, y, z, w), w last, (0, 0, 0, 1) the identity. In p ⊗ q the rotation q
// acts first; a global rotation is parent ⊗ local.
#include "Runtime/Math/Simd/float4.h"

namespace math
{
inline float4 quatIdentity()
{
    return float4(0.0f, 0.0f, 0.0f, 1.0f);
}

inline float4 quatConj(float4 q)
{
    return float4(simde_mm_xor_ps(q.v, simde_mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f)));
}

// The Hamilton product p ⊗ q.
inline float4 quatMul(float4 p, float4 q)
{
    const float4 px = lane<0>(p), py = lane<1>(p), pz = lane<2>(p), pw = lane<3>(p);
    const float4 tx = swizzle<3, 2, 1, 0>(q) * float4(1.0f, -1.0f, 1.0f, -1.0f);
    const float4 ty = swizzle<2, 3, 0, 1>(q) * float4(1.0f, 1.0f, -1.0f, -1.0f);
    const float4 tz = swizzle<1, 0, 3, 2>(q) * float4(-1.0f, 1.0f, 1.0f, -1.0f);
    return (pw * q + px * tx) + (py * ty + pz * tz);
}

// v + 2·(w·(u × v) + u × (u × v)) with u = q's vector part; the fourth lane of v passes through.
inline float4 quatMulVec(float4 q, float4 v)
{
    const float4 u = xyzOf(q, float4::zero());
    const float4 uv = cross(u, v);
    const float4 uuv = cross(u, uv);
    const float4 r = v + float1(2.0f) * (lane<3>(q) * uv + uuv);
    return xyzOf(r, v);
}

// b negated when the sign bit of dot(a, b) is set (a dot of -0 counts as negative).
inline float4 quatSignMatch(float4 a, float4 b)
{
    return chgsign(b, dot(a, b));
}

// Normalised lerp from a to b by t along the shorter arc.
inline float4 quatLerp(float4 a, float4 b, float1 t)
{
    const float4 bm = select(b, -b, dot(a, b) < float4::zero());
    return normalize(a + t * (bm - a));
}

// The shortest-arc rotation from u to v (first three lanes).
inline float4 quatArcRotate(float4 u, float4 v)
{
    const float4 c = cross(u, v);
    const float1 w = dot3(u, v) + length3(u) * length3(v);
    return normalize(xyzOf(c, w));
}

// Columns of the rotation matrix of a unit quaternion (fourth lanes 0).
inline float4 quatXAxis(float4 q)
{
    const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
    return float4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f);
}
inline float4 quatYAxis(float4 q)
{
    const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
    return float4(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f);
}
inline float4 quatZAxis(float4 q)
{
    const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
    return float4(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f);
}

// The unit rotation whose matrix has the columns x, y, z (an orthonormal frame).
float4 matrixToQuat(float4 x, float4 y, float4 z);

// ---- Euler angles ----
// Twelve sign rows, two per rotation order (math::RotationOrder numbering).
struct RotationOrderRows
{
    float rows[12][4];
};
inline constexpr RotationOrderRows kRotationOrderLUT = {{{1, 1, 1, 1},
                                                         {-1, 1, -1, 1},
                                                         {1, 1, 1, 1},
                                                         {1, 1, -1, -1},
                                                         {1, -1, 1, 1},
                                                         {-1, 1, 1, 1},
                                                         {1, 1, 1, 1},
                                                         {-1, 1, 1, -1},
                                                         {1, -1, 1, 1},
                                                         {1, 1, -1, 1},
                                                         {1, -1, 1, 1},
                                                         {1, 1, 1, -1}}};

// The rotation of the Euler angles whose half-angle sines are s and cosines c (lanes x, y, z),
// in the given order: A ∘ (sx·cy·cz, sx·cy·sz, cx·cy·sz, cx·cy·cz)
//                   + B ∘ (cx·sy·sz, cx·sy·cz, sx·sy·cz, sx·sy·sz), A and B the order's rows.
inline float4 eulerHalfToQuat(float4 s, float4 c, int order)
{
    const float4 a = float4::load(kRotationOrderLUT.rows[2 * order]);
    const float4 b = float4::load(kRotationOrderLUT.rows[2 * order + 1]);
    // (sx, sx, cx, cx) · (cy, cy, cy, cy) · (cz, sz, sz, cz)
    const float4 sxcx = float4(simde_mm_shuffle_ps(s.v, c.v, SIMDE_MM_SHUFFLE(0, 0, 0, 0)));
    const float4 cxsx = float4(simde_mm_shuffle_ps(c.v, s.v, SIMDE_MM_SHUFFLE(0, 0, 0, 0)));
    const float4 czsz = float4(simde_mm_shuffle_ps(c.v, s.v, SIMDE_MM_SHUFFLE(2, 2, 2, 2)));
    const float4 szcz = float4(simde_mm_shuffle_ps(s.v, c.v, SIMDE_MM_SHUFFLE(2, 2, 2, 2)));
    const float4 first = sxcx * lane<1>(c) * swizzle<0, 2, 2, 0>(czsz);
    const float4 second = cxsx * lane<1>(s) * swizzle<0, 2, 2, 0>(szcz);
    return a * first + b * second;
}
} // namespace math

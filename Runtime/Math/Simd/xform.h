#pragma once
// Transforms of the animation runtime: trsX (translation, unit rotation, per-axis scale; the
// parent's scale never shears a child's rotation) and affineX (a 3×3 rotation-and-scale matrix as
// three columns, then the translation).
#include "Runtime/Math/Simd/quaternion.h"

namespace math
{
struct trsX
{
    float4 t; // x, y, z; w normally 0
    float4 q;
    float4 s; // w normally 1
};

struct affineX
{
    float4 m[3]; // columns, fourth lanes 0
    float4 t;
};

inline trsX trsIdentity()
{
    return {float4::zero(), quatIdentity(), float4(1.0f, 1.0f, 1.0f, 1.0f)};
}

inline affineX affineIdentity()
{
    return {{float4(1.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 1.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, 1.0f, 0.0f)},
            float4::zero()};
}

// The global transform of a child c under the parent p.
inline trsX mul(const trsX& p, const trsX& c)
{
    return {p.t + quatMulVec(p.q, p.s * c.t), normalize(quatMul(p.q, c.q)), p.s * c.s};
}

// The local transform under p of the global transform c. A zero parent scale gives infinities.
inline trsX invMul(const trsX& p, const trsX& c)
{
    const float4 pq = quatConj(p.q);
    return {quatMulVec(pq, c.t - p.t) / p.s, normalize(quatMul(pq, c.q)), c.s / p.s};
}

// Column k of q's rotation matrix scaled by s_k; the translation with all four lanes.
inline affineX trsToAffine(const trsX& x)
{
    return {{quatXAxis(x.q) * lane<0>(x.s), quatYAxis(x.q) * lane<1>(x.s), quatZAxis(x.q) * lane<2>(x.s)}, x.t};
}

// m·v over the first three lanes of v.
inline float4 mulVec(const float4 (&m)[3], float4 v)
{
    return m[0] * lane<0>(v) + m[1] * lane<1>(v) + m[2] * lane<2>(v);
}

inline affineX mul(const affineX& p, const affineX& c)
{
    return {{mulVec(p.m, c.m[0]), mulVec(p.m, c.m[1]), mulVec(p.m, c.m[2])}, mulVec(p.m, c.t) + p.t};
}

// The local form of c under p through the inverse of p's matrix; a parent whose determinant is
// below 1e-6 in size counts as the identity.
affineX invMul(const affineX& p, const affineX& c);
} // namespace math

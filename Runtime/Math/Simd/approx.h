#pragma once
// Fixed polynomial approximations of the animation runtime, four lanes at a time. Their
// constants are kept exactly: angles and rotations computed with them feed stored poses.
#include "Runtime/Math/Simd/float4.h"

namespace math
{
// Arc tangent of y / x over the whole circle; about 0.005 rad off at worst.
inline float4 atan2a(float4 y, float4 x)
{
    const float4 ax = abs(x), ay = abs(y);
    const float4 m = max(ax, ay), n = min(ax, ay);
    const float4 r = n / max(m, float1(1.17549435e-38f));
    const float4 r2 = r * r;
    float4 p = r * (float1(0.970562756f) - float1(0.18951416f) * r2);
    p = select(p, float1(1.57079637f) - p, ay > ax);
    p = select(p, float1(3.14159274f) - p, x < float4::zero());
    return copysign(p, y);
}

// Arc sine of s in [-1, 1].
inline float4 asina(float4 s)
{
    const float4 a = abs(s);
    const float4 poly = (float1(1.57045996f) - float1(0.202755004f) * a) + float1(0.0472595990f) * a * a;
    return copysign(float1(1.57045996f) - sqrt(float1(1.0f) - a) * poly, s);
}

inline float4 acosa(float4 c)
{
    return float1(1.57079637f) - asina(c);
}

// Sine and cosine of h.
inline void sincosa(float4 h, float4& s, float4& c)
{
    const float4 u = h * float1(0.159154937f);
    const float4 us = u - float1(0.25f);
    const float4 fc = u - round(u);
    const float4 fs = us - round(us);
    const float4 vc = float1(0.25f) - abs(fc);
    const float4 vs = float1(0.25f) - abs(fs);
    const auto poly = [](float4 v)
    {
        const float4 v2 = v * v;
        return v * ((float1(6.28318548f) - float1(41.2831841f) * v2) + float1(76.0354614f) * v2 * v2);
    };
    s = poly(vs);
    c = poly(vc);
}

// (1 - w)^4 through a base-2 logarithm and power of their own.
inline float4 pow4Complement(float4 w)
{
    const float4 x = abs(float1(1.0f) - w);
    const simde__m128i bits = simde_mm_castps_si128(x.v);
    const float4 e(simde_mm_cvtepi32_ps(simde_mm_sub_epi32(simde_mm_srli_epi32(bits, 23), simde_mm_set1_epi32(127))));
    const float4 f = float4(simde_mm_castsi128_ps(simde_mm_or_si128(
                         simde_mm_and_si128(bits, simde_mm_set1_epi32(0x7FFFFF)), simde_mm_set1_epi32(0x3F800000)))) -
                     float1(1.0f);
    const float4 log2 = e + f * (float1(1.4379071f) + f * (float1(-0.632288218f) + f * float1(0.194381133f)));
    const float4 y = max(log2 * float1(4.0f), float1(-127.0f));
    const float4 k = floor(y);
    const float4 r = y - k;
    const float4 scale(simde_mm_castsi128_ps(
        simde_mm_slli_epi32(simde_mm_add_epi32(simde_mm_cvttps_epi32(k.v), simde_mm_set1_epi32(127)), 23)));
    return (float1(1.0f) + r * (float1(0.68227011f) + r * float1(0.31772992f))) * scale;
}
} // namespace math

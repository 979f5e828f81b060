#pragma once
// Four-lane floats for the animation runtime: float4 (x, y, z, w in one 16-byte vector), float1
// (one float in all four lanes, the scalar of vector operations) and bool4 (lane masks, all bits
// set or clear per lane). Written over SIMDe's SSE2 functions under their own names, so no
// native alias reaches the files that include this.
#include <simde/x86/sse2.h>

namespace math
{
struct float4
{
    simde__m128 v;

    float4() = default;
    explicit float4(simde__m128 lanes) : v(lanes) {}
    float4(float x, float y, float z, float w) : v(simde_mm_setr_ps(x, y, z, w)) {}

    static float4 zero() { return float4(simde_mm_setzero_ps()); }
    static float4 load(const float* p) { return float4(simde_mm_loadu_ps(p)); }
    void store(float* p) const { simde_mm_storeu_ps(p, v); }

    float x() const { return simde_mm_cvtss_f32(v); }
    float y() const { return simde_mm_cvtss_f32(simde_mm_shuffle_ps(v, v, SIMDE_MM_SHUFFLE(1, 1, 1, 1))); }
    float z() const { return simde_mm_cvtss_f32(simde_mm_shuffle_ps(v, v, SIMDE_MM_SHUFFLE(2, 2, 2, 2))); }
    float w() const { return simde_mm_cvtss_f32(simde_mm_shuffle_ps(v, v, SIMDE_MM_SHUFFLE(3, 3, 3, 3))); }
    float operator[](int i) const
    {
        float lanes[4];
        store(lanes);
        return lanes[i];
    }
};

// One value in every lane; converts to float4 where a vector is expected.
struct float1 : float4
{
    float1() = default;
    explicit float1(float s) : float4(simde_mm_set1_ps(s)) {}
    // The lanes must already be equal.
    explicit float1(float4 splat) : float4(splat) {}
    explicit operator float() const { return x(); }
};

struct bool4
{
    simde__m128 v;
    explicit bool4(simde__m128 lanes) : v(lanes) {}
};

// ---- lane shuffles ----
// The lanes named by X, Y, Z, W (0 to 3).
template<int X, int Y, int Z, int W>
inline float4 swizzle(float4 a)
{
    return float4(simde_mm_shuffle_ps(a.v, a.v, SIMDE_MM_SHUFFLE(W, Z, Y, X)));
}
template<int I>
inline float1 lane(float4 a)
{
    return float1(swizzle<I, I, I, I>(a));
}

// ---- arithmetic ----
inline float4 operator+(float4 a, float4 b)
{
    return float4(simde_mm_add_ps(a.v, b.v));
}
inline float4 operator-(float4 a, float4 b)
{
    return float4(simde_mm_sub_ps(a.v, b.v));
}
inline float4 operator*(float4 a, float4 b)
{
    return float4(simde_mm_mul_ps(a.v, b.v));
}
inline float4 operator/(float4 a, float4 b)
{
    return float4(simde_mm_div_ps(a.v, b.v));
}
inline float4 operator-(float4 a)
{
    return float4(simde_mm_xor_ps(a.v, simde_mm_set1_ps(-0.0f)));
}
inline float1 operator+(float1 a, float1 b)
{
    return float1(float4(a) + float4(b));
}
inline float1 operator-(float1 a, float1 b)
{
    return float1(float4(a) - float4(b));
}
inline float1 operator*(float1 a, float1 b)
{
    return float1(float4(a) * float4(b));
}
inline float1 operator/(float1 a, float1 b)
{
    return float1(float4(a) / float4(b));
}
inline float1 operator-(float1 a)
{
    return float1(-float4(a));
}
inline float4& operator+=(float4& a, float4 b)
{
    return a = a + b;
}
inline float4& operator*=(float4& a, float4 b)
{
    return a = a * b;
}

inline float4 min(float4 a, float4 b)
{
    return float4(simde_mm_min_ps(a.v, b.v));
}
inline float4 max(float4 a, float4 b)
{
    return float4(simde_mm_max_ps(a.v, b.v));
}
inline float4 clamp(float4 a, float4 lo, float4 hi)
{
    return min(max(a, lo), hi);
}
inline float4 abs(float4 a)
{
    return float4(simde_mm_andnot_ps(simde_mm_set1_ps(-0.0f), a.v));
}
inline float4 sqrt(float4 a)
{
    return float4(simde_mm_sqrt_ps(a.v));
}
// The sign bit of each lane alone (+0 or -0).
inline float4 signbits(float4 a)
{
    return float4(simde_mm_and_ps(simde_mm_set1_ps(-0.0f), a.v));
}
// a with the sign of s per lane.
inline float4 copysign(float4 a, float4 s)
{
    return float4(simde_mm_or_ps(abs(a).v, signbits(s).v));
}
// a negated in the lanes where s has its sign bit set.
inline float4 chgsign(float4 a, float4 s)
{
    return float4(simde_mm_xor_ps(a.v, signbits(s).v));
}
// +1 or -1 per lane, from the sign bit.
inline float4 sgn(float4 a)
{
    return copysign(float4(simde_mm_set1_ps(1.0f)), a);
}
inline float4 trunc(float4 a)
{
    // Lanes at or beyond 2^23 are integers already (and would overflow the conversion).
    const simde__m128 big = simde_mm_cmpge_ps(abs(a).v, simde_mm_set1_ps(8388608.0f));
    const simde__m128 t = simde_mm_cvtepi32_ps(simde_mm_cvttps_epi32(a.v));
    return float4(simde_mm_or_ps(simde_mm_and_ps(big, a.v), simde_mm_andnot_ps(big, chgsign(abs(float4(t)), a).v)));
}
// Nearest integer, ties to the even one (the conversion's default rounding).
inline float4 round(float4 a)
{
    const simde__m128 big = simde_mm_cmpge_ps(abs(a).v, simde_mm_set1_ps(8388608.0f));
    const simde__m128 r = simde_mm_cvtepi32_ps(simde_mm_cvtps_epi32(a.v));
    return float4(simde_mm_or_ps(simde_mm_and_ps(big, a.v), simde_mm_andnot_ps(big, r)));
}
inline float4 floor(float4 a)
{
    const float4 t = trunc(a);
    const simde__m128 above = simde_mm_cmpgt_ps(t.v, a.v);
    return float4(simde_mm_sub_ps(t.v, simde_mm_and_ps(above, simde_mm_set1_ps(1.0f))));
}

// ---- masks ----
inline bool4 operator<(float4 a, float4 b)
{
    return bool4(simde_mm_cmplt_ps(a.v, b.v));
}
inline bool4 operator<=(float4 a, float4 b)
{
    return bool4(simde_mm_cmple_ps(a.v, b.v));
}
inline bool4 operator>(float4 a, float4 b)
{
    return bool4(simde_mm_cmpgt_ps(a.v, b.v));
}
inline bool4 operator>=(float4 a, float4 b)
{
    return bool4(simde_mm_cmpge_ps(a.v, b.v));
}
inline bool4 operator==(float4 a, float4 b)
{
    return bool4(simde_mm_cmpeq_ps(a.v, b.v));
}
inline bool4 operator&&(bool4 a, bool4 b)
{
    return bool4(simde_mm_and_ps(a.v, b.v));
}
inline bool4 operator||(bool4 a, bool4 b)
{
    return bool4(simde_mm_or_ps(a.v, b.v));
}
inline bool4 operator!(bool4 a)
{
    return bool4(simde_mm_xor_ps(a.v, simde_mm_castsi128_ps(simde_mm_set1_epi32(-1))));
}
// b in the lanes where the mask is set, a elsewhere.
inline float4 select(float4 a, float4 b, bool4 mask)
{
    return float4(simde_mm_or_ps(simde_mm_and_ps(mask.v, b.v), simde_mm_andnot_ps(mask.v, a.v)));
}
inline float1 select(float1 a, float1 b, bool4 mask)
{
    return float1(select(float4(a), float4(b), mask));
}
// The lane bits, x in bit 0.
inline int movemask(bool4 a)
{
    return simde_mm_movemask_ps(a.v);
}
inline bool any(bool4 a)
{
    return movemask(a) != 0;
}
inline bool all(bool4 a)
{
    return movemask(a) == 15;
}
// Lanes x, y, z of a with b's fourth lane.
inline float4 xyzOf(float4 a, float4 b)
{
    const simde__m128 wMask = simde_mm_castsi128_ps(simde_mm_setr_epi32(0, 0, 0, -1));
    return float4(simde_mm_or_ps(simde_mm_and_ps(wMask, b.v), simde_mm_andnot_ps(wMask, a.v)));
}

// ---- products ----
// (ax·bx + ay·by) + (az·bz + aw·bw) in every lane.
inline float1 dot(float4 a, float4 b)
{
    const float4 m = a * b;
    const float4 pairs = m + swizzle<1, 0, 3, 2>(m);
    return float1(pairs + swizzle<2, 3, 0, 1>(pairs));
}
// (ax·bx + ay·by) + az·bz in every lane: the fourth lanes are ignored.
inline float1 dot3(float4 a, float4 b)
{
    const float4 m = a * b;
    return float1(lane<0>(m) + lane<1>(m) + lane<2>(m));
}
inline float1 length3(float4 a)
{
    return float1(sqrt(dot3(a, a)));
}
// The cross product of the first three lanes; the fourth lane is aw·bw - aw·bw.
inline float4 cross(float4 a, float4 b)
{
    return swizzle<1, 2, 0, 3>(a) * swizzle<2, 0, 1, 3>(b) - swizzle<2, 0, 1, 3>(a) * swizzle<1, 2, 0, 3>(b);
}
// The reciprocal square root: the hardware estimate refined by two Newton-Raphson steps.
inline float4 rsqrt(float4 d)
{
    const float4 half(simde_mm_set1_ps(0.5f));
    const float4 threeHalves(simde_mm_set1_ps(1.5f));
    float4 r(simde_mm_rsqrt_ps(d.v));
    r = r * (threeHalves - half * d * r * r);
    r = r * (threeHalves - half * d * r * r);
    return r;
}
// v scaled to unit length over all four lanes. A zero vector is not guarded: it gives NaN.
inline float4 normalize(float4 v)
{
    return v * rsqrt(dot(v, v));
}
} // namespace math

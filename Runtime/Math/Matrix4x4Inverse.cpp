#include "Runtime/Math/Matrix4x4.h"

#include <cstring>
#include <emmintrin.h>

// Matrix inversion with SSE2, which every x86-64 processor has. The vector code does the
// additions, multiplications and divisions of the scalar formulas in the same order, lane for
// lane, so results are the same on every machine (intrinsics are never fused into
// multiply-adds).

namespace
{
// One row of the augmented system: the input row in lo, the matching identity row in hi.
struct AugmentedRow
{
    __m128 lo;
    __m128 hi;
};

template<int L>
inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L, L, L, L));
}

template<int L>
inline float LaneOf(__m128 v)
{
    return _mm_cvtss_f32(Splat<L>(v));
}

inline __m128 AbsOf(__m128 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

// Pivot row exchange "if |lower[L]| > |upper[L]| swap them", without a branch: pivot choices
// on real data are unpredictable. A NaN compares false and swaps nothing, as a branch would.
template<int L>
inline void SwapIfLarger(AugmentedRow& lower, AugmentedRow& upper)
{
    __m128 mask = Splat<L>(_mm_cmpgt_ps(AbsOf(lower.lo), AbsOf(upper.lo)));
    __m128 lo = _mm_and_ps(_mm_xor_ps(lower.lo, upper.lo), mask);
    __m128 hi = _mm_and_ps(_mm_xor_ps(lower.hi, upper.hi), mask);
    lower.lo = _mm_xor_ps(lower.lo, lo);
    upper.lo = _mm_xor_ps(upper.lo, lo);
    lower.hi = _mm_xor_ps(lower.hi, hi);
    upper.hi = _mm_xor_ps(upper.hi, hi);
}

// row -= m·pivot. The left block is updated in all lanes (lanes left of the pivot column are
// never read again). In the right block an entry stays as it is where the pivot row's entry is
// exactly 0 (keep mask): subtracting m·0 could still turn -0 into +0 or spread a NaN.
inline void Eliminate(AugmentedRow& row, const AugmentedRow& pivot, __m128 m, __m128 keep)
{
    row.lo = _mm_sub_ps(row.lo, _mm_mul_ps(m, pivot.lo));
    __m128 updated = _mm_sub_ps(row.hi, _mm_mul_ps(m, pivot.hi));
    row.hi = _mm_or_ps(_mm_and_ps(keep, row.hi), _mm_andnot_ps(keep, updated));
}

inline bool Fail(float* out)
{
    std::memset(out, 0, 16 * sizeof(float));
    return false;
}
} // namespace

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Rows of the input: a transpose of the four columns.
    __m128 c0 = _mm_loadu_ps(in);
    __m128 c1 = _mm_loadu_ps(in + 4);
    __m128 c2 = _mm_loadu_ps(in + 8);
    __m128 c3 = _mm_loadu_ps(in + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    AugmentedRow r0 = {c0, _mm_setr_ps(1, 0, 0, 0)};
    AugmentedRow r1 = {c1, _mm_setr_ps(0, 1, 0, 0)};
    AugmentedRow r2 = {c2, _mm_setr_ps(0, 0, 1, 0)};
    AugmentedRow r3 = {c3, _mm_setr_ps(0, 0, 0, 1)};
    const __m128 zero = _mm_setzero_ps();

    // Column 0: bubble the largest magnitude up to r0.
    SwapIfLarger<0>(r3, r2);
    SwapIfLarger<0>(r2, r1);
    SwapIfLarger<0>(r1, r0);
    const float p0 = LaneOf<0>(r0.lo);
    if (p0 == 0.0f)
        return Fail(out);
    {
        // (r1[0], r2[0], r3[0], -) / p0 in one division; each lane is the scalar quotient.
        __m128 m = _mm_div_ps(_mm_movelh_ps(_mm_unpacklo_ps(r1.lo, r2.lo), r3.lo), Splat<0>(r0.lo));
        __m128 keep = _mm_cmpeq_ps(r0.hi, zero);
        Eliminate(r1, r0, Splat<0>(m), keep);
        Eliminate(r2, r0, Splat<1>(m), keep);
        Eliminate(r3, r0, Splat<2>(m), keep);
    }

    // Column 1.
    SwapIfLarger<1>(r3, r2);
    SwapIfLarger<1>(r2, r1);
    const float p1 = LaneOf<1>(r1.lo);
    if (p1 == 0.0f)
        return Fail(out);
    {
        // (-, -, r2[1], r3[1]) / p1
        __m128 m = _mm_div_ps(_mm_unpacklo_ps(r2.lo, r3.lo), Splat<1>(r1.lo));
        __m128 keep = _mm_cmpeq_ps(r1.hi, zero);
        Eliminate(r2, r1, Splat<2>(m), keep);
        Eliminate(r3, r1, Splat<3>(m), keep);
    }

    // Column 2, eliminated from r3 without skipping.
    SwapIfLarger<2>(r3, r2);
    const float p2 = LaneOf<2>(r2.lo);
    if (p2 == 0.0f)
        return Fail(out);
    {
        __m128 m = _mm_div_ps(Splat<2>(r3.lo), Splat<2>(r2.lo));
        r3.lo = _mm_sub_ps(r3.lo, _mm_mul_ps(m, r2.lo));
        r3.hi = _mm_sub_ps(r3.hi, _mm_mul_ps(m, r2.hi));
    }

    const float p3 = LaneOf<3>(r3.lo);
    if (p3 == 0.0f)
        return Fail(out);

    // Back substitution on the right blocks; the four pivot reciprocals in one division.
    const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), _mm_setr_ps(p0, p1, p2, p3));
    r3.hi = _mm_mul_ps(r3.hi, Splat<3>(inv));
    r2.hi = _mm_mul_ps(Splat<2>(inv), _mm_sub_ps(r2.hi, _mm_mul_ps(r3.hi, Splat<3>(r2.lo))));
    r1.hi = _mm_sub_ps(r1.hi, _mm_mul_ps(r3.hi, Splat<3>(r1.lo)));
    r0.hi = _mm_sub_ps(r0.hi, _mm_mul_ps(r3.hi, Splat<3>(r0.lo)));
    r1.hi = _mm_mul_ps(Splat<1>(inv), _mm_sub_ps(r1.hi, _mm_mul_ps(r2.hi, Splat<2>(r1.lo))));
    r0.hi = _mm_sub_ps(r0.hi, _mm_mul_ps(r2.hi, Splat<2>(r0.lo)));
    r0.hi = _mm_mul_ps(Splat<0>(inv), _mm_sub_ps(r0.hi, _mm_mul_ps(r1.hi, Splat<1>(r0.lo))));

    // Row i of the inverse is ri's right block; transpose back to columns.
    __m128 o0 = r0.hi;
    __m128 o1 = r1.hi;
    __m128 o2 = r2.hi;
    __m128 o3 = r3.hi;
    _MM_TRANSPOSE4_PS(o0, o1, o2, o3);
    _mm_storeu_ps(out, o0);
    _mm_storeu_ps(out + 4, o1);
    _mm_storeu_ps(out + 8, o2);
    _mm_storeu_ps(out + 12, o3);
    return true;
}

namespace
{
// a × b in lanes 0..2; lane 3 is a3·b3 − a3·b3 or garbage and is masked by the caller.
inline __m128 Cross3(__m128 a, __m128 b)
{
    __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    __m128 aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    __m128 bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));
}

inline float SumOfLanes012(__m128 v)
{
    return (_mm_cvtss_f32(v) + _mm_cvtss_f32(Splat<1>(v))) + _mm_cvtss_f32(Splat<2>(v));
}
} // namespace

bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    // Columns of the 3x3 block and the translation; everything is read before out is written.
    const __m128 c0 = _mm_loadu_ps(in);
    const __m128 c1 = _mm_loadu_ps(in + 4);
    const __m128 c2 = _mm_loadu_ps(in + 8);
    const __m128 t = _mm_loadu_ps(in + 12);

    // The six products of the 3x3 determinant, three positive terms
    // (e00·e11·e22, e10·e21·e02, e20·e01·e12) and three negative ones
    // (e20·e11·e02, e10·e01·e22, e00·e21·e12), one per lane.
    const __m128 plus = _mm_mul_ps(_mm_mul_ps(c0, _mm_shuffle_ps(c1, c1, _MM_SHUFFLE(3, 0, 2, 1))),
                                   _mm_shuffle_ps(c2, c2, _MM_SHUFFLE(3, 1, 0, 2)));
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 minus = _mm_xor_ps(_mm_mul_ps(_mm_mul_ps(_mm_shuffle_ps(c0, c0, _MM_SHUFFLE(3, 0, 1, 2)),
                                                          _mm_shuffle_ps(c1, c1, _MM_SHUFFLE(3, 2, 0, 1))),
                                               _mm_shuffle_ps(c2, c2, _MM_SHUFFLE(3, 1, 2, 0))),
                                    signBit);
    // Positive and negative products are summed apart, by their sign, so that large terms of
    // opposite sign cancel only once, at the end.
    const __m128 zero = _mm_setzero_ps();
    const __m128 plusIsPositive = _mm_cmpge_ps(plus, zero);
    const __m128 minusIsPositive = _mm_cmpge_ps(minus, zero);
    const __m128 positive = _mm_add_ps(_mm_and_ps(plusIsPositive, plus), _mm_and_ps(minusIsPositive, minus));
    const __m128 negative = _mm_add_ps(_mm_andnot_ps(plusIsPositive, plus), _mm_andnot_ps(minusIsPositive, minus));
    const float det = SumOfLanes012(positive) + SumOfLanes012(negative);
    // Written so that a NaN determinant fails too.
    if (!(det * det >= 1e-25f))
        return Fail(out);

    // Rows of the inverse block: the cross products of the columns over the determinant.
    const __m128 keepXYZ = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 invDet = _mm_set1_ps(1.0f / det);
    __m128 r0 = _mm_and_ps(_mm_mul_ps(Cross3(c1, c2), invDet), keepXYZ);
    __m128 r1 = _mm_and_ps(_mm_mul_ps(Cross3(c2, c0), invDet), keepXYZ);
    __m128 r2 = _mm_and_ps(_mm_mul_ps(Cross3(c0, c1), invDet), keepXYZ);
    __m128 r3 = zero;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    // Translation: −(inverse block · input translation), then the bottom row (0, 0, 0, 1).
    __m128 translation =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, Splat<0>(t)), _mm_mul_ps(r1, Splat<1>(t))), _mm_mul_ps(r2, Splat<2>(t)));
    translation = _mm_xor_ps(translation, signBit);
    translation = _mm_or_ps(_mm_and_ps(translation, keepXYZ), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, translation);
    return true;
}

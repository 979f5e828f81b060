#pragma once
// The NEON intrinsics for the vector kernels: the compiler's own on ARM, SIMDe's translation to
// SSE elsewhere. SIMDe's native aliases give its functions the plain NEON names, so only the
// kernel sources include this, and each of them is compiled alone (never merged with other
// sources), so the aliases reach no other file. No fused multiply-add is used anywhere: with
// contraction off, a kernel then equals a scalar loop of the same products and sums.
//
// Below: the few steps every kernel shares, on a matrix held as its four columns.
#if defined(__ARM_NEON) || defined(__ARM_NEON__)
#include <arm_neon.h>
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/arm/neon.h>
#endif

namespace neon
{
struct Columns
{
    float32x4_t c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    return {vld1q_f32(m), vld1q_f32(m + 4), vld1q_f32(m + 8), vld1q_f32(m + 12)};
}

inline void StoreColumns(float* m, const Columns& c)
{
    vst1q_f32(m, c.c0);
    vst1q_f32(m + 4, c.c1);
    vst1q_f32(m + 8, c.c2);
    vst1q_f32(m + 12, c.c3);
}

// Three floats, without touching a fourth (which may lie past the vertex).
inline float32x4_t Load3(const float* p)
{
    return vcombine_f32(vld1_f32(p), vld1_dup_f32(p + 2));
}

inline void Store3(float* p, float32x4_t v)
{
    vst1_f32(p, vget_low_f32(v));
    vst1q_lane_f32(p + 2, v, 2);
}

// column 3 + column 0·x + column 1·y + column 2·z, in that order.
inline float32x4_t TransformPoint(const Columns& m, float32x4_t p)
{
    float32x4_t r = vmlaq_n_f32(m.c3, m.c0, vgetq_lane_f32(p, 0));
    r = vmlaq_n_f32(r, m.c1, vgetq_lane_f32(p, 1));
    return vmlaq_n_f32(r, m.c2, vgetq_lane_f32(p, 2));
}

// column 0·x + column 1·y + column 2·z + column 3: the translation added last, as
// Matrix4x4f::MultiplyPoint3 sums.
inline float32x4_t TransformPointTranslationLast(const Columns& m, float32x4_t p)
{
    float32x4_t r = vmulq_n_f32(m.c0, vgetq_lane_f32(p, 0));
    r = vmlaq_n_f32(r, m.c1, vgetq_lane_f32(p, 1));
    r = vmlaq_n_f32(r, m.c2, vgetq_lane_f32(p, 2));
    return vaddq_f32(r, m.c3);
}

// column 0·x + column 1·y + column 2·z.
inline float32x4_t TransformDirection(const Columns& m, float32x4_t d)
{
    float32x4_t r = vmulq_n_f32(m.c0, vgetq_lane_f32(d, 0));
    r = vmlaq_n_f32(r, m.c1, vgetq_lane_f32(d, 1));
    return vmlaq_n_f32(r, m.c2, vgetq_lane_f32(d, 2));
}
} // namespace neon

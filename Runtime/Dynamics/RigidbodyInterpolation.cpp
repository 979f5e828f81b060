#include "Runtime/Dynamics/RigidbodyInterpolation.h"

#include "Runtime/Utilities/ProcessorFeatures.h"

#include <simde/x86/sse.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_WIDE_INTERPOLATION 1
#include <immintrin.h>
#endif

float InterpolationFraction(double frameTime, double lastFixedStepTime, float fixedDeltaTime)
{
    const float t = static_cast<float>(frameTime - lastFixedStepTime);
    const float f = t / fixedDeltaTime;
    if (!(f > 0.0f))
        return 0.0f;
    return std::min(f, 1.0f);
}

Quaternionf ExtrapolatedRotation(const Vector3f& angularVelocity, float t, const Quaternionf& rotation)
{
    const float w = Magnitude(angularVelocity);
    if (!(w > Vector3f::epsilon))
        return rotation;
    const float halfAngle = t * w * 0.5f;
    const float s = std::sin(halfAngle) / w;
    Quaternionf q(angularVelocity.x * s, angularVelocity.y * s, angularVelocity.z * s, std::cos(halfAngle));
    const float length = Magnitude(q);
    if (length < 0.00001f)
        return rotation;
    q = q * (1.0f / length);
    return q * rotation;
}

// The vector stores write a pose's position and rotation 16 bytes at a time.
static_assert(sizeof(InterpolationPose) == 28 && offsetof(InterpolationPose, rotation) == 12);

namespace
{
// acos d = sqrt(1 - d) * P(d) on 0 <= d <= 1, within 2.2e-8 (a classic handbook fit).
constexpr float kArcCosine[8] = {1.5707963050f,  -0.2145988016f, 0.0889789874f,  -0.0501743046f,
                                 0.0308918810f,  -0.0170881256f, 0.0066700901f,  -0.0012624911f};
// sin x = x * Q(x^2), Q the series up to x^12: within 7e-10 on 0..pi/2, all the arc needs.
constexpr float kSine[7] = {1.0f,           -1.0f / 6.0f,        1.0f / 120.0f,         -1.0f / 5040.0f,
                            1.0f / 362880.0f, -1.0f / 39916800.0f, 1.0f / 6227020800.0f};

// The pass in SSE registers (and one float at a time for the scalar forms and the tail), which
// every x86-64 processor has.
namespace SseInterpolation
{
struct OneLane
{
    using Value = float;
    using Mask = bool;
    static constexpr size_t kWidth = 1;
    static Value Set(float v) { return v; }
    static void LoadRotations(const InterpolationPose* poses, Value (&rotation)[4])
    {
        rotation[0] = poses->rotation.x;
        rotation[1] = poses->rotation.y;
        rotation[2] = poses->rotation.z;
        rotation[3] = poses->rotation.w;
    }
    static void StoreRotations(InterpolationPose* poses, const Value (&rotation)[4])
    {
        poses->rotation = Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]);
    }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value Div(Value a, Value b) { return a / b; }
    static Value Sqrt(Value a) { return std::sqrt(a); }
    static Mask Less(Value a, Value b) { return a < b; }
    static Value Negated(Mask m, Value a) { return m ? -a : a; }
    static Value Select(Mask m, Value a, Value b) { return m ? a : b; }
    static Mask Or(Mask a, Mask b) { return a || b; }
    static bool Any(Mask m) { return m; }
};

struct FourLanes
{
    using Value = simde__m128;
    using Mask = simde__m128;
    static constexpr size_t kWidth = 4;
    static Value Set(float v) { return simde_mm_set1_ps(v); }
    static Value Load(const float* p) { return simde_mm_loadu_ps(p); }
    static void Store(float* p, Value v) { simde_mm_storeu_ps(p, v); }
    static void LoadRotations(const InterpolationPose* poses, Value (&rotation)[4])
    {
        for (size_t j = 0; j < 4; ++j)
            rotation[j] = simde_mm_loadu_ps(&poses[j].rotation.x);
        SIMDE_MM_TRANSPOSE4_PS(rotation[0], rotation[1], rotation[2], rotation[3]);
    }
    static void StoreRotations(InterpolationPose* poses, const Value (&rotation)[4])
    {
        Value r0 = rotation[0], r1 = rotation[1], r2 = rotation[2], r3 = rotation[3];
        SIMDE_MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        simde_mm_storeu_ps(&poses[0].rotation.x, r0);
        simde_mm_storeu_ps(&poses[1].rotation.x, r1);
        simde_mm_storeu_ps(&poses[2].rotation.x, r2);
        simde_mm_storeu_ps(&poses[3].rotation.x, r3);
    }
    static Value Add(Value a, Value b) { return simde_mm_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return simde_mm_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return simde_mm_mul_ps(a, b); }
    static Value Div(Value a, Value b) { return simde_mm_div_ps(a, b); }
    static Value Sqrt(Value a) { return simde_mm_sqrt_ps(a); }
    static Mask Less(Value a, Value b) { return simde_mm_cmplt_ps(a, b); }
    // Negation flips the sign bit only, as the scalar minus does.
    static Value Negated(Mask m, Value a) { return simde_mm_xor_ps(a, simde_mm_and_ps(m, simde_mm_set1_ps(-0.0f))); }
    static Value Select(Mask m, Value a, Value b) { return simde_mm_or_ps(simde_mm_and_ps(m, a), simde_mm_andnot_ps(m, b)); }
    static Mask Or(Mask a, Mask b) { return simde_mm_or_ps(a, b); }
    static bool Any(Mask m) { return simde_mm_movemask_ps(m) != 0; }
};

#include "Runtime/Dynamics/RigidbodyInterpolationLanes.inc"
} // namespace SseInterpolation

#if defined(ORVANE_WIDE_INTERPOLATION)
// The same pass eight bodies to a register, for processors with 256-bit registers, chosen when
// the pass runs. Everything defined from here to the end of the region is compiled for them;
// only AVX2, without fused multiply-adds, so the products round as in the narrow pass.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace AvxInterpolation
{
struct EightLanes
{
    using Value = __m256;
    using Mask = __m256;
    static constexpr size_t kWidth = 8;
    static Value Set(float v) { return _mm256_set1_ps(v); }
    static Value Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, Value v) { _mm256_storeu_ps(p, v); }
    // Lanes 0-3 (the low half) are poses 0-3, lanes 4-7 poses 4-7: each register loaded holds
    // pose j and pose j + 4, and one transpose within the halves makes the components.
    static void LoadRotations(const InterpolationPose* poses, Value (&rotation)[4])
    {
        Value rows[4];
        for (size_t j = 0; j < 4; ++j)
            rows[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&poses[j].rotation.x)),
                                           _mm_loadu_ps(&poses[j + 4].rotation.x), 1);
        Transpose(rows, rotation);
    }
    static void StoreRotations(InterpolationPose* poses, const Value (&rotation)[4])
    {
        Value rows[4];
        Transpose(rotation, rows);
        for (size_t j = 0; j < 4; ++j)
        {
            _mm_storeu_ps(&poses[j].rotation.x, _mm256_castps256_ps128(rows[j]));
            _mm_storeu_ps(&poses[j + 4].rotation.x, _mm256_extractf128_ps(rows[j], 1));
        }
    }
    // Within each 128-bit half, out[j] lane c is in[c] lane j.
    static void Transpose(const Value (&in)[4], Value (&out)[4])
    {
        const Value ab0 = _mm256_unpacklo_ps(in[0], in[1]), ab1 = _mm256_unpackhi_ps(in[0], in[1]);
        const Value cd0 = _mm256_unpacklo_ps(in[2], in[3]), cd1 = _mm256_unpackhi_ps(in[2], in[3]);
        out[0] = _mm256_shuffle_ps(ab0, cd0, 0x44);
        out[1] = _mm256_shuffle_ps(ab0, cd0, 0xEE);
        out[2] = _mm256_shuffle_ps(ab1, cd1, 0x44);
        out[3] = _mm256_shuffle_ps(ab1, cd1, 0xEE);
    }
    static Value Add(Value a, Value b) { return _mm256_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return _mm256_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return _mm256_mul_ps(a, b); }
    static Value Div(Value a, Value b) { return _mm256_div_ps(a, b); }
    static Value Sqrt(Value a) { return _mm256_sqrt_ps(a); }
    static Mask Less(Value a, Value b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static Value Negated(Mask m, Value a) { return _mm256_xor_ps(a, _mm256_and_ps(m, _mm256_set1_ps(-0.0f))); }
    static Value Select(Mask m, Value a, Value b) { return _mm256_blendv_ps(b, a, m); }
    static Mask Or(Mask a, Mask b) { return _mm256_or_ps(a, b); }
    static bool Any(Mask m) { return _mm256_movemask_ps(m) != 0; }
};

#include "Runtime/Dynamics/RigidbodyInterpolationLanes.inc"

// Sixteen bodies a step while they last, then eight; returns how many bodies it did.
size_t Interpolate(const InterpolationPose* previous, const InterpolationPose* current, float f, InterpolationPose* out,
                   size_t count)
{
    return InterpolateGroups<EightLanes>(previous, current, f, out, 0, count);
}
} // namespace AvxInterpolation
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

std::atomic<bool> g_WideAllowed{true};
#endif
} // namespace

Quaternionf InterpolatedRotation(const Quaternionf& from, const Quaternionf& to, float f)
{
    using namespace SseInterpolation;
    const Rotations<OneLane> r = Rotate<OneLane>({from.x, from.y, from.z, from.w}, {to.x, to.y, to.z, to.w}, f, 1.0f - f);
    return Quaternionf(r.x, r.y, r.z, r.w);
}

bool WideInterpolation()
{
#if defined(ORVANE_WIDE_INTERPOLATION)
    return ProcessorFeatures::HasAvx2() && g_WideAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool AllowWideInterpolation(bool allowed)
{
#if defined(ORVANE_WIDE_INTERPOLATION)
    return g_WideAllowed.exchange(allowed);
#else
    (void)allowed;
    return false;
#endif
}

void InterpolatePoses(const InterpolationPose* previous, const InterpolationPose* current, float f,
                      InterpolationPose* out, size_t count)
{
    using namespace SseInterpolation;
    size_t done = 0;
#if defined(ORVANE_WIDE_INTERPOLATION)
    if (WideInterpolation())
        done = AvxInterpolation::Interpolate(previous, current, f, out, count);
#endif
    done = InterpolateGroups<TwoGroups<FourLanes>>(previous, current, f, out, done, count);
    done = InterpolateGroups<FourLanes>(previous, current, f, out, done, count);
    InterpolateGroups<OneLane>(previous, current, f, out, done, count);
}

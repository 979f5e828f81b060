#include "Runtime/Dynamics/RigidbodyInterpolation.h"

#include <simde/x86/sse.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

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

// The vector loop reads and writes a pose's position and rotation 16 bytes at a time.
static_assert(sizeof(InterpolationPose) == 28 && offsetof(InterpolationPose, rotation) == 12);

namespace
{
// acos d = sqrt(1 - d) * P(d) on 0 <= d <= 1, within 2.2e-8 (a classic handbook fit).
constexpr float kArcCosine[8] = {1.5707963050f,  -0.2145988016f, 0.0889789874f,  -0.0501743046f,
                                 0.0308918810f,  -0.0170881256f, 0.0066700901f,  -0.0012624911f};
// sin x = x * Q(x^2), Q the series up to x^12: within 7e-10 on 0..pi/2, all the arc needs.
constexpr float kSine[7] = {1.0f,           -1.0f / 6.0f,        1.0f / 120.0f,         -1.0f / 5040.0f,
                            1.0f / 362880.0f, -1.0f / 39916800.0f, 1.0f / 6227020800.0f};

// The same arithmetic on one float and on four lanes, so that a body's bits do not depend on
// whether it went through the vector loop or the tail. No fused multiply-adds: every product is
// rounded before it is added, as in the scalar Slerp.
struct OneLane
{
    using Value = float;
    using Mask = bool;
    static Value Set(float v) { return v; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value Div(Value a, Value b) { return a / b; }
    static Value Sqrt(Value a) { return std::sqrt(a); }
    static Mask Less(Value a, Value b) { return a < b; }
    static Value Negated(Mask m, Value a) { return m ? -a : a; }
    static Value Select(Mask m, Value a, Value b) { return m ? a : b; }
    static bool Any(Mask m) { return m; }
};

struct FourLanes
{
    using Value = simde__m128;
    using Mask = simde__m128;
    static Value Set(float v) { return simde_mm_set1_ps(v); }
    static Value Add(Value a, Value b) { return simde_mm_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return simde_mm_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return simde_mm_mul_ps(a, b); }
    static Value Div(Value a, Value b) { return simde_mm_div_ps(a, b); }
    static Value Sqrt(Value a) { return simde_mm_sqrt_ps(a); }
    static Mask Less(Value a, Value b) { return simde_mm_cmplt_ps(a, b); }
    // Negation flips the sign bit only, as the scalar minus does.
    static Value Negated(Mask m, Value a) { return simde_mm_xor_ps(a, simde_mm_and_ps(m, simde_mm_set1_ps(-0.0f))); }
    static Value Select(Mask m, Value a, Value b) { return simde_mm_or_ps(simde_mm_and_ps(m, a), simde_mm_andnot_ps(m, b)); }
    static bool Any(Mask m) { return simde_mm_movemask_ps(m) != 0; }
    static Mask Or(Mask a, Mask b) { return simde_mm_or_ps(a, b); }
};

// Two groups of four side by side: their chains are independent, so one group's products fill
// the other's waits.
struct EightLanes
{
    struct Value
    {
        simde__m128 low, high;
    };
    using Mask = Value;
    template <typename Op>
    static Value Each(Op op, Value a, Value b)
    {
        return {op(a.low, b.low), op(a.high, b.high)};
    }
    static Value Set(float v) { return {simde_mm_set1_ps(v), simde_mm_set1_ps(v)}; }
    static Value Add(Value a, Value b) { return Each(FourLanes::Add, a, b); }
    static Value Sub(Value a, Value b) { return Each(FourLanes::Sub, a, b); }
    static Value Mul(Value a, Value b) { return Each(FourLanes::Mul, a, b); }
    static Value Div(Value a, Value b) { return Each(FourLanes::Div, a, b); }
    static Value Sqrt(Value a) { return {FourLanes::Sqrt(a.low), FourLanes::Sqrt(a.high)}; }
    static Mask Less(Value a, Value b) { return Each(FourLanes::Less, a, b); }
    static Value Negated(Mask m, Value a) { return Each(FourLanes::Negated, m, a); }
    static Value Select(Mask m, Value a, Value b)
    {
        return {FourLanes::Select(m.low, a.low, b.low), FourLanes::Select(m.high, a.high, b.high)};
    }
    static bool Any(Mask m) { return FourLanes::Any(FourLanes::Or(m.low, m.high)); }
};

// Both polynomials in pairs of terms (x^2, x^4 formed alongside), so each is three products
// and sums deep rather than seven: a batch's bodies do not wait on one long chain.
template <typename L>
typename L::Value ArcCosineFactor(typename L::Value d)
{
    const auto term = [&](int i) { return L::Add(L::Set(kArcCosine[i]), L::Mul(L::Set(kArcCosine[i + 1]), d)); };
    const typename L::Value d2 = L::Mul(d, d);
    const typename L::Value low = L::Add(term(0), L::Mul(term(2), d2));
    const typename L::Value high = L::Add(term(4), L::Mul(term(6), d2));
    return L::Add(low, L::Mul(high, L::Mul(d2, d2)));
}

template <typename L>
typename L::Value Sine(typename L::Value x)
{
    const typename L::Value y = L::Mul(x, x);
    const auto term = [&](int i) { return L::Add(L::Set(kSine[i]), L::Mul(L::Set(kSine[i + 1]), y)); };
    const typename L::Value y2 = L::Mul(y, y);
    const typename L::Value low = L::Add(term(0), L::Mul(term(2), y2));
    const typename L::Value high = L::Add(term(4), L::Mul(L::Set(kSine[6]), y2));
    return L::Mul(L::Add(low, L::Mul(high, L::Mul(y2, y2))), x);
}

template <typename L>
struct Rotations
{
    typename L::Value x, y, z, w;
};

// Slerp's steps (the shorter arc; the arc below a dot of 0.95, else the renormalised blend),
// both sides computed and the lane's own chosen.
template <typename L>
Rotations<L> Rotate(const Rotations<L>& a, Rotations<L> b, typename L::Value f, typename L::Value keep)
{
    using V = typename L::Value;
    V d = L::Add(L::Add(L::Add(L::Mul(a.x, b.x), L::Mul(a.y, b.y)), L::Mul(a.z, b.z)), L::Mul(a.w, b.w));
    const typename L::Mask flip = L::Less(d, L::Set(0.0f));
    b.x = L::Negated(flip, b.x);
    b.y = L::Negated(flip, b.y);
    b.z = L::Negated(flip, b.z);
    b.w = L::Negated(flip, b.w);
    d = L::Negated(flip, d);

    const V one = L::Set(1.0f);
    const typename L::Mask onArc = L::Less(d, L::Set(0.95f));
    const auto blend = [&](V p, V q) { return L::Add(p, L::Mul(L::Sub(q, p), f)); };
    Rotations<L> r;
    // Bodies one fixed step apart seldom turn 36 degrees (never under the default spin cap), so
    // a group whose lanes all take the blend skips the arc; a lane's bits are the same either way.
    if (!L::Any(onArc))
        r = {blend(a.x, b.x), blend(a.y, b.y), blend(a.z, b.z), blend(a.w, b.w)};
    else
    {
        const V angle = L::Mul(L::Sqrt(L::Sub(one, d)), ArcCosineFactor<L>(d));
        const V fromShare = Sine<L>(L::Mul(keep, angle));
        const V toShare = Sine<L>(L::Mul(f, angle));
        const auto pick = [&](V p, V q)
        { return L::Select(onArc, L::Add(L::Mul(p, fromShare), L::Mul(q, toShare)), blend(p, q)); };
        r = {pick(a.x, b.x), pick(a.y, b.y), pick(a.z, b.z), pick(a.w, b.w)};
    }
    // One square root and one division serve either side: the arc is scaled by 1 / sin of its
    // angle (sqrt((1 - d)(1 + d)), as Slerp has it), the blend by 1 / its length. Division and
    // square roots are the slowest vector operations; the blend's four divisions become one.
    const V blendSquared =
        L::Add(L::Add(L::Add(L::Mul(r.x, r.x), L::Mul(r.y, r.y)), L::Mul(r.z, r.z)), L::Mul(r.w, r.w));
    const V scale =
        L::Div(one, L::Sqrt(L::Select(onArc, L::Mul(L::Sub(one, d), L::Add(one, d)), blendSquared)));
    r.x = L::Mul(r.x, scale);
    r.y = L::Mul(r.y, scale);
    r.z = L::Mul(r.z, scale);
    r.w = L::Mul(r.w, scale);
    return r;
}

Vector3f InterpolatedPosition(const Vector3f& previous, const Vector3f& current, float f)
{
    return current * f + previous * (1.0f - f);
}

// Four lanes from four bodies' rotations (x, y, z, w of each), and back.
Rotations<FourLanes> LoadRotations(const InterpolationPose* poses)
{
    simde__m128 r0 = simde_mm_loadu_ps(&poses[0].rotation.x);
    simde__m128 r1 = simde_mm_loadu_ps(&poses[1].rotation.x);
    simde__m128 r2 = simde_mm_loadu_ps(&poses[2].rotation.x);
    simde__m128 r3 = simde_mm_loadu_ps(&poses[3].rotation.x);
    SIMDE_MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return {r0, r1, r2, r3};
}

void StoreRotations(Rotations<FourLanes> r, InterpolationPose* poses)
{
    SIMDE_MM_TRANSPOSE4_PS(r.x, r.y, r.z, r.w);
    simde_mm_storeu_ps(&poses[0].rotation.x, r.x);
    simde_mm_storeu_ps(&poses[1].rotation.x, r.y);
    simde_mm_storeu_ps(&poses[2].rotation.x, r.z);
    simde_mm_storeu_ps(&poses[3].rotation.x, r.w);
}

// Positions four floats at a time from each pose's start; the fourth lane (the rotation's x) is
// written over when the rotations are stored after them.
void StorePositions(const InterpolationPose* previous, const InterpolationPose* current, simde__m128 f,
                    simde__m128 keep, InterpolationPose* out, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        simde_mm_storeu_ps(&out[k].position.x, simde_mm_add_ps(simde_mm_mul_ps(simde_mm_loadu_ps(&current[k].position.x), f),
                                                               simde_mm_mul_ps(simde_mm_loadu_ps(&previous[k].position.x), keep)));
}
} // namespace

Quaternionf InterpolatedRotation(const Quaternionf& from, const Quaternionf& to, float f)
{
    const Rotations<OneLane> r = Rotate<OneLane>({from.x, from.y, from.z, from.w}, {to.x, to.y, to.z, to.w}, f, 1.0f - f);
    return Quaternionf(r.x, r.y, r.z, r.w);
}

void InterpolatePoses(const InterpolationPose* previous, const InterpolationPose* current, float f,
                      InterpolationPose* out, size_t count)
{
    const float keep = 1.0f - f;
    const simde__m128 take4 = simde_mm_set1_ps(f);
    const simde__m128 keep4 = simde_mm_set1_ps(keep);
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        StorePositions(previous + i, current + i, take4, keep4, out + i, 8);
        const Rotations<FourLanes> a0 = LoadRotations(previous + i), a1 = LoadRotations(previous + i + 4);
        const Rotations<FourLanes> b0 = LoadRotations(current + i), b1 = LoadRotations(current + i + 4);
        const Rotations<EightLanes> r =
            Rotate<EightLanes>({{a0.x, a1.x}, {a0.y, a1.y}, {a0.z, a1.z}, {a0.w, a1.w}},
                               {{b0.x, b1.x}, {b0.y, b1.y}, {b0.z, b1.z}, {b0.w, b1.w}}, {take4, take4}, {keep4, keep4});
        StoreRotations({r.x.low, r.y.low, r.z.low, r.w.low}, out + i);
        StoreRotations({r.x.high, r.y.high, r.z.high, r.w.high}, out + i + 4);
    }
    for (; i + 4 <= count; i += 4)
    {
        StorePositions(previous + i, current + i, take4, keep4, out + i, 4);
        StoreRotations(Rotate<FourLanes>(LoadRotations(previous + i), LoadRotations(current + i), take4, keep4), out + i);
    }
    for (; i < count; ++i)
    {
        out[i].position = InterpolatedPosition(previous[i].position, current[i].position, f);
        out[i].rotation = InterpolatedRotation(previous[i].rotation, current[i].rotation, f);
    }
}

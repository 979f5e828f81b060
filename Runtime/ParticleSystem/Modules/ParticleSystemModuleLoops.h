#pragma once
// Shared pieces of the modules' per-particle loops: the evaluation mode chosen once per call
// and handed to a loop instantiated for it, and the speed-to-curve-time mapping.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Utilities/Rand.h"

#include <cstdint>

#include <type_traits>

template<ParticleSystemCurveEvalMode kMode>
using EvalModeTag = std::integral_constant<ParticleSystemCurveEvalMode, kMode>;

// Calls body with the mode as a compile-time tag, so each loop has no mode test inside.
template<class Body>
void DispatchEvalMode(ParticleSystemCurveEvalMode mode, Body&& body)
{
    switch (mode)
    {
    case kEvalConstant:
        body(EvalModeTag<kEvalConstant>());
        break;
    case kEvalOptimized:
        body(EvalModeTag<kEvalOptimized>());
        break;
    case kEvalOptimizedMinMax:
        body(EvalModeTag<kEvalOptimizedMinMax>());
        break;
    default:
        body(EvalModeTag<kEvalSlow>());
        break;
    }
}

// One mode for three axis curves: constant when all are, the optimised forms only when all
// three have them (blended when all use two curves or two constants), else the keyframes.
inline ParticleSystemCurveEvalMode GetEvalMode3(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    if (x.GetMinMaxState() == kCurveStateConstant && y.GetMinMaxState() == kCurveStateConstant &&
        z.GetMinMaxState() == kCurveStateConstant)
        return kEvalConstant;
    if (x.IsOptimized() && y.IsOptimized() && z.IsOptimized())
        return x.UsesMinCurve() && y.UsesMinCurve() && z.UsesMinCurve() ? kEvalOptimizedMinMax : kEvalOptimized;
    return kEvalSlow;
}

// Modes that read the random weight.
template<ParticleSystemCurveEvalMode kMode>
constexpr bool kEvalModeNeedsRandom = kMode == kEvalOptimizedMinMax || kMode == kEvalSlow;

// Three axis curves of one particle at curve time t. The random weights, when the mode reads
// them, come from the particle's seed plus the module's own offset, drawn in x, y, z order.
template<ParticleSystemCurveEvalMode kMode>
Vector3f EvaluateAxes3(const MinMaxCurve& cx, const MinMaxCurve& cy, const MinMaxCurve& cz, float t, uint32_t seed,
                       MinMaxCurveEvalCache& xCache, MinMaxCurveEvalCache& yCache, MinMaxCurveEvalCache& zCache)
{
    float rx = 0.0f, ry = 0.0f, rz = 0.0f;
    if constexpr (kEvalModeNeedsRandom<kMode>)
    {
        Rand rand(seed);
        rx = rand.GetFloat();
        ry = rand.GetFloat();
        rz = rand.GetFloat();
    }
    return Vector3f(EvaluateForMode<kMode>(cx, t, rx, xCache), EvaluateForMode<kMode>(cy, t, ry, yCache),
                    EvaluateForMode<kMode>(cz, t, rz, zCache));
}

// (scale, offset) of a by-speed range. A range whose ends are equal or reversed (only a script
// can leave one so) maps every speed to 0 rather than running the curve backwards.
inline Vector2f BySpeedOffsetScale(const Vector2f& range)
{
    if (!(range.y > range.x))
        return Vector2f(0.0f, 0.0f);
    return CalculateInverseLerpOffsetScale(range);
}

// The curve time of a speed: 0 below the range, 1 above it (a NaN speed counts as 0).
inline float SpeedToCurveTime(const Vector3f& velocity, const Vector2f& offsetScale)
{
    const float t = Magnitude(velocity) * offsetScale.x + offsetScale.y;
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

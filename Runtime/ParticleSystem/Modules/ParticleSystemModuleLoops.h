#pragma once
// Shared pieces of the modules' per-particle loops: the evaluation mode chosen once per call
// and handed to a loop instantiated for it, and the speed-to-curve-time mapping.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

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

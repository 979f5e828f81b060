/*
 * Turns a scalar and a pair of editor keyframe curves into polynomials that can be evaluated,
 * integrated and bounded quickly, and converts the same data to and from script values. Changes to
 * a curve end in its BuildCurves, which refreshes the polynomials, the optimized flag and the
 * cached value range together. Evaluation then picks the cheapest route: the scalar alone, the
 * first keys, the optimized polynomials, or the keyframe curves with a cache. The polynomials
 * already contain the scalar, while the cached value range does not.
 */
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// For states without a min curve the max curve stands in, so both halves of a built pair are equal
// and old keys left in the min curve cannot reach the result.
const AnimationCurve& MinSource(const MinMaxAnimationCurves& editorCurves, int state)
{
    return UsesMinCurve(state) ? editorCurves.min : editorCurves.max;
}

// Folds the values of a keyframe curve between its keys into the range: the keys, and the
// stationary points of each Hermite segment inside it.
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    // A curve without keys leaves the range as it came in.
    if (keys == 0)
        return;
    CalculateMinMax(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < keys; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0f);
        Polynomial p;
        // The coefficients run from the cubic term down and take time measured from the segment's
        // first key, not curve time.
        std::memcpy(p.coeff, cache.coefficients, sizeof(p.coeff));
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        float roots[2];
        // Solves the derivative 3at² + 2bt + c = 0. Roots are relative to the segment start: for
        // keys at 1 and 3, a root of 0.5 is time 1.5 and counts, while 2.5 is time 3.5 and is
        // dropped. Two keys at the same time let no root through.
        const int count =
            QuadraticPolynomialRootsGeneric(3.0f * p.coeff[0], 2.0f * p.coeff[1], p.coeff[2], roots[0], roots[1]);
        for (int r = 0; r < count; ++r)
        {
            if (roots[r] >= 0.0f && start + roots[r] < end)
                CalculateMinMax(range, p.Evaluate(roots[r]));
        }
        CalculateMinMax(range, p.Evaluate(end - start));
    }
}

Vector2f Union(const Vector2f& a, const Vector2f& b)
{
    Vector2f range = a;
    CalculateMinMax(range, b.x);
    CalculateMinMax(range, b.y);
    return range;
}

float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

void SetSingleKey(AnimationCurve& curve, float value)
{
    // The single key is passed as a one-element range, first and one past last.
    const KeyframeTpl<float> key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// Copies keys, wrap modes and rotation order; keys that are not finite are dropped.
void CopyScriptCurve(AnimationCurve& target, const AnimationCurve* source)
{
    // With no source curve the target keeps the keys it had.
    if (source == nullptr)
        return;
    target = *source;
    target.StripInvalidKeys();
    // The keys have just changed, so a segment cached from the old ones must not be used again.
    target.InvalidateCache();
}
} // namespace

// ---- pairs -------------------------------------------------------------------------

void MinMaxOptimizedPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxOptimizedPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxIntegrated() const
{
    const Vector2f first = max.FindMinMaxIntegrated();
    return Union(first, min.FindMinMaxIntegrated());
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxDoubleIntegrated() const
{
    const Vector2f first = max.FindMinMaxDoubleIntegrated();
    return Union(first, min.FindMinMaxDoubleIntegrated());
}

void MinMaxPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

Vector2f MinMaxPolyCurves::FindMinMaxIntegrated() const
{
    const Vector2f first = max.FindMinMaxIntegrated();
    return Union(first, min.FindMinMaxIntegrated());
}

Vector2f MinMaxPolyCurves::FindMinMaxDoubleIntegrated() const
{
    const Vector2f first = max.FindMinMaxDoubleIntegrated();
    return Union(first, min.FindMinMaxDoubleIntegrated());
}

bool BuildCurves(MinMaxOptimizedPolyCurves& curves, const MinMaxAnimationCurves& editorCurves, float scalar, int state)
{
    // A failure on the max curve returns before min is built, so after false the pair may be half
    // updated and must not be read; m_IsOptimized records this for the readers.
    if (!curves.max.BuildOptimizedCurve(editorCurves.max, scalar))
        return false;
    return curves.min.BuildOptimizedCurve(MinSource(editorCurves, state), scalar);
}

void BuildCurves(MinMaxPolyCurves& curves, const MinMaxAnimationCurves& editorCurves, float scalar, int state)
{
    curves.max.BuildCurve(editorCurves.max, scalar);
    curves.min.BuildCurve(MinSource(editorCurves, state), scalar);
}

bool CurvesSupportProcedural(const MinMaxAnimationCurves& editorCurves, int state)
{
    const bool max = PolynomialCurve::IsValidCurve(editorCurves.max);
    if (!UsesMinCurve(state))
        return max;
    return max && PolynomialCurve::IsValidCurve(editorCurves.min);
}

// ---- MinMaxCurve -------------------------------------------------------------------

MinMaxCurve::MinMaxCurve() : m_Scalar(1.0f), m_MinMaxState(kCurveStateConstant), m_IsOptimized(false)
{
    // Until the first BuildCurves the optimized flag stays false. That does not affect evaluation
    // in the constant state, which is handled before the flag is looked at.
    SetPolynomialCurveToValue(m_EditorCurves.max, m_PolyCurves.max, 1.0f);
    SetPolynomialCurveToValue(m_EditorCurves.min, m_PolyCurves.min, 0.0f);
    CalculateValueRange();
}

void MinMaxCurve::SetScalar(float scalar)
{
    m_Scalar = scalar;
    // The scalar is multiplied into the polynomials, so they have to be rebuilt with it.
    BuildCurves();
}

void MinMaxCurve::SetMinMaxState(int state)
{
    m_MinMaxState = static_cast<int16_t>(state);
    // The state decides which curve feeds the min polynomial, so a change of state alone needs a
    // rebuild.
    BuildCurves();
}

void MinMaxCurve::BuildCurves()
{
    m_IsOptimized = ::BuildCurves(m_PolyCurves, m_EditorCurves, m_Scalar, m_MinMaxState);
    CalculateValueRange();
}

void MinMaxCurve::CalculateValueRange()
{
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inverted so that the first value folded in sets both ends.
    m_ValueRange = Vector2f(inf, -inf);
    CalculateCurveRangesValue(m_ValueRange, m_EditorCurves.max);
    if (UsesMinCurve())
        CalculateCurveRangesValue(m_ValueRange, m_EditorCurves.min);
}

ParticleSystemCurveEvalMode MinMaxCurve::GetEvalMode() const
{
    if (m_MinMaxState == kCurveStateConstant)
        return kEvalConstant;
    if (!m_IsOptimized)
        return kEvalSlow;
    return UsesMinCurve() ? kEvalOptimizedMinMax : kEvalOptimized;
}

Vector2f MinMaxCurve::FindMinMax() const
{
    // The cached range comes from the unscaled keys, so the scalar is applied here.
    return Vector2f(m_ValueRange.x * m_Scalar, m_ValueRange.y * m_Scalar);
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    if (m_IsOptimized)
    {
        // Integrate works in place, so it runs on a copy; the member must keep the polynomials
        // that evaluation reads.
        MinMaxOptimizedPolyCurves curves = m_PolyCurves;
        curves.Integrate();
        return curves.FindMinMaxIntegrated();
    }
    // Curves that do not fit the optimized form are built into the general one for this call only.
    // The scalar goes in during the build, so the result is not scaled again.
    MinMaxPolyCurves curves;
    ::BuildCurves(curves, m_EditorCurves, m_Scalar, m_MinMaxState);
    curves.Integrate();
    return curves.FindMinMaxIntegrated();
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (m_IsOptimized)
    {
        // Works on a copy for the same reason as the single integral.
        MinMaxOptimizedPolyCurves curves = m_PolyCurves;
        curves.DoubleIntegrate();
        return curves.FindMinMaxDoubleIntegrated();
    }
    MinMaxPolyCurves curves;
    ::BuildCurves(curves, m_EditorCurves, m_Scalar, m_MinMaxState);
    curves.DoubleIntegrate();
    return curves.FindMinMaxDoubleIntegrated();
}

// ---- evaluation --------------------------------------------------------------------

namespace
{
// The curve's own Evaluate with the caller's cache: inside the keys a hit costs one polynomial
// and a miss one key search; outside them the wrap modes decide, uncached.
float EvaluateCached(const AnimationCurve& curve, AnimationCurve::Cache& cache, float t)
{
    // The hit test sees only the time, so a cache must stay with one curve; with another it would
    // return the first curve's values.
    if (cache.Contains(t))
        return cache.Polynomial(t);
    const int keys = curve.GetKeyCount();
    // The last key's time is excluded: from there on no segment starts, and the wrap mode gives
    // the value.
    if (keys >= 2 && t >= curve.GetKey(0).time && t < curve.GetKey(keys - 1).time)
    {
        int left, right;
        curve.FindIndexForSampling(cache, t, left, right);
        curve.CalculateCacheData(cache, left, right, 0.0f);
        return cache.Polynomial(t);
    }
    float value;
    curve.EvaluateWithoutCache(t, value);
    return value;
}
} // namespace

float EvaluateSlow(const MinMaxCurve& curve, float t, float random, MinMaxCurveEvalCache& cache)
{
    const MinMaxAnimationCurves& editor = curve.GetEditorCurves();
    // The max value alone is the answer unless the state is two curves; random matters only then,
    // and blends from min towards max.
    const float v = curve.GetScalar() * EvaluateCached(editor.max, cache.max, t);
    if (curve.GetMinMaxState() != kCurveStateTwoCurves)
        return v;
    return CurveLerp(curve.GetScalar() * EvaluateCached(editor.min, cache.min, t), v, random);
}

float Evaluate(const MinMaxCurve& curve, float t, float random)
{
    const int state = curve.GetMinMaxState();
    // Constants are read straight from the first keys and need no polynomials, so this works
    // whether or not the curves could be optimized.
    if (state == kCurveStateTwoConstants)
    {
        const MinMaxAnimationCurves& editor = curve.GetEditorCurves();
        return CurveLerp(curve.GetScalar() * FirstKeyValue(editor.min), curve.GetScalar() * FirstKeyValue(editor.max),
                         random);
    }
    if (state == kCurveStateConstant)
        return curve.GetScalar();
    if (curve.IsOptimized())
        return curve.GetPolyCurves().Evaluate(t, random);
    // A cache of this call only: the curve may be read by several jobs at once.
    MinMaxCurveEvalCache cache;
    return EvaluateSlow(curve, t, random, cache);
}

// ---- script values -----------------------------------------------------------------

bool WriteMinMaxCurve(const MonoMinMaxCurve& in, MinMaxCurve& curve)
{
    // All three numbers are checked whatever the state, and before anything is written, so a
    // refusal leaves the curve untouched.
    if (!std::isfinite(in.curveScalar) || !std::isfinite(in.minConstant) || !std::isfinite(in.maxConstant))
    {
        ErrorString("A particle curve set from script has a scalar or constant that is not finite; it was not changed");
        return false;
    }
    MinMaxAnimationCurves& editor = curve.m_EditorCurves;
    curve.m_MinMaxState = static_cast<int16_t>(in.minMaxState);
    switch (in.minMaxState)
    {
    case kCurveStateConstant:
        // In the constant state the value lives in the scalar, and keys of 1 keep scalar times
        // curve equal to it for the polynomials and the range.
        SetSingleKey(editor.min, 1.0f);
        SetSingleKey(editor.max, 1.0f);
        curve.m_Scalar = in.maxConstant;
        break;
    case kCurveStateCurve:
        SetSingleKey(editor.min, 1.0f);
        CopyScriptCurve(editor.max, in.maxCurve);
        curve.m_Scalar = in.curveScalar;
        break;
    case kCurveStateTwoCurves:
        CopyScriptCurve(editor.min, in.minCurve);
        CopyScriptCurve(editor.max, in.maxCurve);
        curve.m_Scalar = in.curveScalar;
        break;
    case kCurveStateTwoConstants:
    {
        // The larger constant becomes the scalar and the keys hold fractions of it: 2 and 8 give
        // scalar 8 with keys 0.25 and 1. The floor of 0.001 avoids dividing by zero and keeps the
        // scalar positive: -3 and -1 give keys of -3000 and -1000.
        const float scalar = std::max(std::max(in.minConstant, in.maxConstant), 0.001f);
        curve.m_Scalar = scalar;
        SetSingleKey(editor.min, in.minConstant / scalar);
        SetSingleKey(editor.max, in.maxConstant / scalar);
        break;
    }
    default:
        break;
    }
    // The fields were written directly, past the setters, so one rebuild at the end covers them
    // all.
    curve.BuildCurves();
    return true;
}

void ReadMinMaxCurve(const MinMaxCurve& curve, MonoMinMaxCurve& out)
{
    out.minMaxState = curve.GetMinMaxState();
    const MinMaxAnimationCurves& editor = curve.GetEditorCurves();
    switch (curve.GetMinMaxState())
    {
    case kCurveStateTwoConstants:
        // Undoes the split made when writing: scalar 8 and key 0.25 give 2 again, up to float
        // rounding. A curve without keys reads as 0.
        out.minConstant = curve.GetScalar() * FirstKeyValue(editor.min);
        out.maxConstant = curve.GetScalar() * FirstKeyValue(editor.max);
        break;
    case kCurveStateConstant:
        out.minConstant = 0.0f;
        out.maxConstant = curve.GetScalar();
        break;
    default:
        // In the curve states only the state has been written to out; its constants keep what the
        // caller had in them.
        ErrorString("Reading particle curves from script is unsupported unless they are in constant mode");
        break;
    }
}

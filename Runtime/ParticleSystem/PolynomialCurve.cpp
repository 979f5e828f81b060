/*
 * Turns keyframe curves into cubic segments, integrates them once or twice, and finds the range
 * the integrals reach. Building copies each Hermite segment's coefficients and multiplies in the
 * scale. Integrate or DoubleIntegrate then rewrites those coefficients in place, after which only
 * the matching EvaluateIntegrated or EvaluateDoubleIntegrated and its min/max search give
 * meaningful results. Both integrations start from freshly built coefficients, so a curve takes
 * one of them, once. The min/max of the first integral comes from the roots of the segment's
 * cubic, that of the second from samples.
 */
#include "Runtime/ParticleSystem/PolynomialCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Evaluate passes absolute time to segment 0 although its cubic counts from key 0, so the first
// key has to sit at 0 within this tolerance.
constexpr float kOptimizedTimeTolerance = 0.0001f;
// Ending the last segment past 1 means a time that rounds slightly above 1 still finds a segment
// in the evaluation loops.
constexpr float kGeneralLastTime = 1.01f;

// The Hermite segment between keys i and i + 1, in local time from key i.
Polynomial HermiteSegment(const AnimationCurve& curve, int i)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, i, i + 1, 0.0f);
    Polynomial p;
    // The four values are taken over in the order they stand, so the cache must hold the highest
    // power first, as Polynomial does.
    std::memcpy(p.coeff, cache.coefficients, sizeof(p.coeff));
    return p;
}

Polynomial Constant(float value)
{
    return Polynomial{{0.0f, 0.0f, 0.0f, value}};
}

void Scale(Polynomial& p, float scale)
{
    for (float& c : p.coeff)
        c *= scale;
}

// Divides by the new exponents but leaves the extra factor x to Q, so the result still fits four
// coefficients. For 2x + 1, coeff[2] goes from 2 to 1, and Q at 3 gives (3 + 1) * 3 = 12, which is
// 9 + 3. coeff[3] would be divided by 1.
void IntegrateCoefficients(Polynomial& p)
{
    p.coeff[0] /= 4.0f;
    p.coeff[1] /= 3.0f;
    p.coeff[2] /= 2.0f;
}

// Each divisor is the product of the two new exponents, such as 4 * 5 = 20 for x³; R supplies the
// missing x². A constant 4 becomes 2, and R at 3 gives 2 * 9 = 18.
void DoubleIntegrateCoefficients(Polynomial& p)
{
    p.coeff[0] /= 20.0f;
    p.coeff[1] /= 12.0f;
    p.coeff[2] /= 6.0f;
    p.coeff[3] /= 2.0f;
}

// Integral from 0 to x of a segment whose coefficients were integrated once: Q(x).
float Q(const Polynomial& p, float x)
{
    return p.Evaluate(x) * x;
}

// Second integral from 0 to x of a segment whose coefficients were integrated twice: R(x).
float R(const Polynomial& p, float x)
{
    return p.Evaluate(x) * x * x;
}

// Integral over [0, d] of a segment with raw coefficients.
float RawIntegral(const Polynomial& p, float d)
{
    // Works only on coefficients no integration has touched yet, which is why callers run it
    // before IntegrateCoefficients or DoubleIntegrateCoefficients.
    return d * (p.coeff[3] + d * (p.coeff[2] / 2.0f + d * (p.coeff[1] / 3.0f + d * p.coeff[0] / 4.0f)));
}

// Folds in the integral at each stationary point inside [start, end) of a once-integrated
// segment, then at the segment's end.
template<class Curve>
void FoldSegmentExtremes(Vector2f& range, const Curve& curve, const Polynomial& p, float start, float end)
{
    float roots[3];
    // The factors 4, 3 and 2 undo IntegrateCoefficients, giving back the segment's cubic. That
    // cubic is the derivative of the integral, so its roots are the stationary points.
    const int count =
        CubicPolynomialRootsGeneric(roots, 4.0 * p.coeff[0], 3.0 * p.coeff[1], 2.0 * p.coeff[2], double(p.coeff[3]));
    for (int r = 0; r < count; ++r)
    {
        const float t = start + roots[r];
        // Roots outside the segment belong to the cubic's continuation and say nothing about the
        // curve. A root exactly at the end is covered by the fold after the loop.
        if (t >= start && t < end)
            CalculateMinMax(range, curve.EvaluateIntegrated(t));
    }
    CalculateMinMax(range, curve.EvaluateIntegrated(end));
}

template<class Curve>
Vector2f SampleDoubleIntegrated(const Curve& curve)
{
    // The double integral is 0 at time 0, so the range starts there and sampling can begin at
    // 0.05.
    Vector2f range(0.0f, 0.0f);
    float t = 0.05f;
    for (int i = 0; i < 20; ++i)
    {
        CalculateMinMax(range, curve.EvaluateDoubleIntegrated(t));
        // Twenty additions may leave the last sample slightly off 1; the general form still has a
        // segment there because its last one runs to 1.01.
        t += 0.05f;
    }
    return range;
}
} // namespace

// ---- optimised form ----------------------------------------------------------------

OptimizedPolynomialCurve::OptimizedPolynomialCurve()
    : segments{Constant(0.0f), Constant(0.0f)}, splitTime(1.0f), splitIntegral(0.0f)
{
}

bool IsValidPolynomialCurve(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys < 2)
        return true;
    // Three keys make two segments, which is all the optimised form can hold.
    if (keys > 3)
        return false;
    // There is no room for constant segments before or after the keys, so they must span the whole
    // range: keys at 0, 0.4 and 1 pass, keys at 0, 0.4 and 0.9 do not.
    return std::fabs(curve.GetKey(0).time) <= kOptimizedTimeTolerance &&
           std::fabs(curve.GetKey(keys - 1).time - 1.0f) <= kOptimizedTimeTolerance;
}

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& editorCurve, float scale)
{
    if (!IsValidPolynomialCurve(editorCurve))
        return false;
    splitTime = 1.0f;
    segments[0] = segments[1] = Constant(0.0f);
    const int keys = editorCurve.GetKeyCount();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        segments[0] = segments[1] = Constant(editorCurve.GetKey(0).value * scale);
        return true;
    }
    float split[2];
    for (int i = 0; i < 2; ++i)
    {
        if (i + 1 < keys)
        {
            segments[i] = HermiteSegment(editorCurve, i);
            split[i] = editorCurve.GetKey(i).time;
        }
        else
        {
            // Reached only for i = 1 with two keys, since at least two keys are present here. The
            // split is then 1, so within [0, 1] segment 0 does all the work.
            segments[i] = segments[i - 1];
            split[i] = 1.0f;
        }
    }
    Scale(segments[0], scale);
    Scale(segments[1], scale);
    splitTime = split[1];
    return true;
}

// Flat keys at exactly 0 and 1 pass IsValidPolynomialCurve, so the result of the build needs no
// check.
void SetPolynomialCurveToValue(AnimationCurve& editorCurve, OptimizedPolynomialCurve& curve, float value)
{
    const KeyframeTpl<float> keys[2] = {KeyframeTpl<float>(0.0f, value), KeyframeTpl<float>(1.0f, value)};
    editorCurve.Assign(keys, keys + 2);
    curve.BuildOptimizedCurve(editorCurve, 1.0f);
}

void OptimizedPolynomialCurve::Integrate()
{
    IntegrateCoefficients(segments[0]);
    IntegrateCoefficients(segments[1]);
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    // Up to the split the second term is Q at 0, which is 0; past it the first term stays at
    // segment 0's full integral. A constant 2 split at 0.4 gives 0.8 + 1.2 = 2 at time 1.
    return Q(segments[0], std::min(t, splitTime)) + Q(segments[1], std::max(t - splitTime, 0.0f));
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    // Has to come first: RawIntegral needs segment 0's coefficients before the next line divides
    // them.
    splitIntegral = RawIntegral(segments[0], splitTime);
    DoubleIntegrateCoefficients(segments[0]);
    DoubleIntegrateCoefficients(segments[1]);
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float after = std::max(t - splitTime, 0.0f);
    // Past the split the first integral already reached there keeps adding at a steady rate, hence
    // splitIntegral * after. A constant 2 split at 0.5 gives 0.25 + 0.25 + 1 * 0.5 = 1 at time 1,
    // which is 2 * 1² / 2.
    return R(segments[0], std::min(t, splitTime)) + R(segments[1], after) + splitIntegral * after;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    FoldSegmentExtremes(range, *this, segments[0], 0.0f, splitTime);
    // Segment 1's stationary points are in its local time.
    float roots[3];
    const Polynomial& p = segments[1];
    const int count =
        CubicPolynomialRootsGeneric(roots, 4.0 * p.coeff[0], 3.0 * p.coeff[1], 2.0 * p.coeff[2], double(p.coeff[3]));
    for (int r = 0; r < count; ++r)
    {
        const float t = splitTime + roots[r];
        if (t >= splitTime && t < 1.0f)
            CalculateMinMax(range, EvaluateIntegrated(t));
    }
    CalculateMinMax(range, EvaluateIntegrated(1.0f));
    return range;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

// ---- general form ------------------------------------------------------------------

PolynomialCurve::PolynomialCurve() : segmentCount(1)
{
    std::fill(std::begin(segments), std::end(segments), Constant(0.0f));
    std::fill(std::begin(integrationCache), std::end(integrationCache), 0.0f);
    std::fill(std::begin(doubleIntegrationCache), std::end(doubleIntegrationCache), 0.0f);
    std::fill(std::begin(times), std::end(times), 0.0f);
    // One zero segment over the whole range is already a complete curve; BuildCurve returns it as
    // it is for a curve without keys.
    times[0] = kGeneralLastTime;
}

bool PolynomialCurve::IsValidCurve(const AnimationCurve& editorCurve)
{
    const int keys = editorCurve.GetKeyCount();
    if (keys == 0)
        return true;
    // These exact comparisons must match the ones in BuildCurve, or the count would differ from
    // the segments built. Keys at 0.2, 0.5 and 0.8 need 2 + 1 + 1 = 4.
    const int needed =
        (keys - 1) + (editorCurve.GetKey(0).time != 0.0f ? 1 : 0) + (editorCurve.GetKey(keys - 1).time != 1.0f ? 1 : 0);
    return needed <= kMaxNumSegments;
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& editorCurve, float scale)
{
    *this = PolynomialCurve();
    const int keys = editorCurve.GetKeyCount();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        segments[0].coeff[3] = editorCurve.GetKey(0).value * scale;
        return true;
    }
    // A curve that does not fit is cut to the first segments rather than written past them;
    // callers check IsValidCurve first.
    int n = 0;
    if (editorCurve.GetKey(0).time != 0.0f)
    {
        segments[n] = Constant(editorCurve.GetKey(0).value);
        times[n] = editorCurve.GetKey(0).time;
        ++n;
    }
    for (int i = 0; i < keys - 1 && n < kMaxNumSegments; ++i, ++n)
    {
        segments[n] = HermiteSegment(editorCurve, i);
        times[n] = editorCurve.GetKey(i + 1).time;
    }
    if (editorCurve.GetKey(keys - 1).time != 1.0f && n < kMaxNumSegments)
    {
        segments[n] = Constant(editorCurve.GetKey(keys - 1).value);
        ++n;
    }
    segmentCount = n;
    // Replaces the last segment's end, whichever kind it is, and supplies the one the trailing
    // constant did not set. Keys at 0.2 and 0.6 give ends 0.2, 0.6 and 1.01. With two or more keys
    // n is at least 1.
    times[n - 1] = kGeneralLastTime;
    for (int i = 0; i < n; ++i)
        Scale(segments[i], scale);
    return true;
}

// Entry i becomes the integral from 0 to the start of segment i. It must run before the
// coefficients are integrated, because RawIntegral reads them raw.
void PolynomialCurve::GenerateIntegrationCache()
{
    integrationCache[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float d = times[i - 1] - SegmentStart(i - 1);
        integrationCache[i] = integrationCache[i - 1] + RawIntegral(segments[i - 1], d);
    }
}

void PolynomialCurve::GenerateDoubleIntegrationCache()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Stored before this segment is added, so the entry holds the double integral at the
        // segment's start.
        doubleIntegrationCache[i] = sum;
        const float d = std::max(times[i] - SegmentStart(i), 0.0f);
        sum += integrationCache[i] * d + R(segments[i], d);
    }
}

void PolynomialCurve::Integrate()
{
    GenerateIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        IntegrateCoefficients(segments[i]);
}

// The order matters: the first cache needs raw coefficients, while the second needs that cache
// and, through R, the twice-integrated coefficients.
void PolynomialCurve::DoubleIntegrate()
{
    GenerateIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        DoubleIntegrateCoefficients(segments[i]);
    GenerateDoubleIntegrationCache();
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        if (t <= times[i])
            return integrationCache[i] + Q(segments[i], t - SegmentStart(i));
    }
    // Reached when no segment end is at or above t, that is for t past 1.01 or NaN.
    return 1.0f;
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        if (t <= times[i])
        {
            const float x = t - SegmentStart(i);
            return doubleIntegrationCache[i] + integrationCache[i] * x + R(segments[i], x);
        }
    }
    return 1.0f;
}

Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    for (int i = 0; i < segmentCount; ++i)
        FoldSegmentExtremes(range, *this, segments[i], SegmentStart(i), times[i]);
    return range;
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

// ---- roots -------------------------------------------------------------------------

int QuadraticPolynomialRootsGeneric(float a, float b, float c, float& r0, float& r1)
{
    if (std::fabs(a) < 1e-5f)
    {
        if (std::fabs(b) > 1e-5f)
        {
            r0 = -c / b;
            return 1;
        }
        // With both leading coefficients negligible the polynomial counts as constant and reports
        // no root, even when c is 0 as well.
        return 0;
    }
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    // With a positive a the larger root comes first: x² - 3x + 2 has disc 1 and gives (1 + 3) *
    // 0.5 = 2, then (-1 + 3) * 0.5 = 1.
    r0 = (root - b) * (0.5f / a);
    r1 = (-root - b) * (0.5f / a);
    return 2;
}

int CubicPolynomialRootsGeneric(float roots[3], double a, double b, double c, double d)
{
    if (std::fabs(a) < double(0.0001f))
        return QuadraticPolynomialRootsGeneric(float(b), float(c), float(d), roots[0], roots[1]);

    // Dividing by a and substituting x = y - o removes the square term and leaves y³ + 3py + 2q =
    // 0. The sign of p³ + q² then tells one real root from three distinct ones.
    const double o = (b / a) / 3.0;
    const double p = (c / a) / 3.0 - o * o;
    const double q = (d / a) / 2.0 + o * o * o - o * (c / a) / 2.0;
    const double disc = p * p * p + q * q;
    double x;
    if (disc >= 0.0)
    {
        const double v = std::sqrt(disc) - q;
        // std::pow has no real result for a negative base with a fractional exponent, so the sign
        // is taken out first.
        const double u = v > 0.0 ? std::pow(v, 1.0 / 3.0) : -std::pow(-v, 1.0 / 3.0);
        // u = 0 only for a triple root (p = q = 0), where -p/u would be 0/0.
        x = u == 0.0 ? -o : u - p / u - o;
    }
    else
    {
        // A negative disc needs a negative p, so s is above 0 and the division by it below is
        // defined. For x³ - 6x² + 11x - 6, o is -2, p is -1/3 and q is 0, which leads to x = 3.
        const double s = std::sqrt(-p * p * p);
        // Rounding may carry the quotient a hair past ±1, where acos has no value.
        const double phi = std::acos(std::clamp(-q / s, -1.0, 1.0));
        const double r = std::pow(s, 1.0 / 3.0);
        x = (r - p / r) * std::cos(phi / 3.0) - o;
    }
    roots[0] = float(x);
    // Reads the root back after rounding to float, so the division below uses exactly the root
    // that is returned.
    const double w = roots[0];
    // Divides the cubic by (x - w) and solves the remaining quadratic. In the example above, w = 3
    // leaves x² - 3x + 2 with roots 2 and 1.
    return 1 + QuadraticPolynomialRootsGeneric(float(a), float(b + a * w), float(c + b * w + a * w * w), roots[1],
                                               roots[2]);
}

#pragma once
// Polynomial forms of keyframe curves for the per-particle loops: an optimised form of at most
// two cubic segments, evaluated without a key search, and a general form of up to eight
// segments with closed-form first and second integrals (procedural simulation and bounds).
// Both carry their scale already multiplied in. Plain values: integrate a copy, never the
// original, since integration rewrites the coefficients in place.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

// c0·x³ + c1·x² + c2·x + c3 in a segment's local time x.
struct Polynomial
{
    float coeff[4];

    float Evaluate(float x) const { return ((coeff[0] * x + coeff[1]) * x + coeff[2]) * x + coeff[3]; }
};

// Segment 0 over [0, splitTime] in absolute time, segment 1 after it in time - splitTime.
struct OptimizedPolynomialCurve
{
    Polynomial segments[2];
    float splitTime;
    float splitIntegral; // first integral at splitTime, filled by DoubleIntegrate

    OptimizedPolynomialCurve();

    // False (and nothing changed) when the curve does not fit the form.
    bool BuildOptimizedCurve(const AnimationCurve& editorCurve, float scale);

    float Evaluate(float t) const
    {
        return t <= splitTime ? segments[0].Evaluate(t) : segments[1].Evaluate(t - splitTime);
    }

    void Integrate();
    float EvaluateIntegrated(float t) const;
    void DoubleIntegrate();
    float EvaluateDoubleIntegrated(float t) const;

    // (min, max) over [0, 1] of the integral; valid after Integrate / DoubleIntegrate.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// Fewer than 2 keys, or 2 to 3 keys from time 0 to time 1 (within 0.0001).
bool IsValidPolynomialCurve(const AnimationCurve& curve);

// The keyframe curve becomes the flat keys (0, value), (1, value); the optimised one follows.
void SetPolynomialCurveToValue(AnimationCurve& editorCurve, OptimizedPolynomialCurve& curve, float value);

// Segment i covers (times[i-1], times[i]] (times[-1] = 0) in local time t - times[i-1]; the
// last segment ends at 1.01.
struct PolynomialCurve
{
    enum
    {
        kMaxNumSegments = 8
    };

    Polynomial segments[kMaxNumSegments];
    float integrationCache[kMaxNumSegments];
    float doubleIntegrationCache[kMaxNumSegments];
    float times[kMaxNumSegments];
    int segmentCount;

    PolynomialCurve();

    // Does the curve fit in 8 segments (constant segments added before the first key and after
    // the last when they are not at 0 and 1). A curve without keys fits: it builds one zero segment.
    static bool IsValidCurve(const AnimationCurve& editorCurve);
    // The caller checked IsValidCurve.
    bool BuildCurve(const AnimationCurve& editorCurve, float scale);

    void Integrate();
    float EvaluateIntegrated(float t) const;
    void DoubleIntegrate();
    float EvaluateDoubleIntegrated(float t) const;

    // (min, max) over [0, 1.01] of the integral; valid after Integrate / DoubleIntegrate.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

private:
    void GenerateIntegrationCache();
    void GenerateDoubleIntegrationCache();
    float SegmentStart(int i) const { return i == 0 ? 0.0f : times[i - 1]; }
};

// The real roots of a·x³ + b·x² + c·x + d (0 to 3 of them), solved in double precision.
int CubicPolynomialRootsGeneric(float roots[3], double a, double b, double c, double d);
// The real roots of a·x² + b·x + c in float (0 to 2; a double root twice).
int QuadraticPolynomialRootsGeneric(float a, float b, float c, float& r0, float& r1);

// As std::min and std::max: a NaN value leaves the range as it was.
inline void CalculateMinMax(Vector2f& range, float value)
{
    range.x = value < range.x ? value : range.x;
    range.y = range.y < value ? value : range.y;
}

#pragma once
// MinMaxCurve: a particle property as a constant, a curve over normalised time, a random value
// between two curves or between two constants, always times one scalar. Beside the keyframe
// curves it keeps their optimised polynomial form (scalar multiplied in), rebuilt whenever the
// curves, the scalar or the state change, so the per-particle loops evaluate without a key search.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

enum MinMaxCurveState : int16_t
{
    kCurveStateConstant = 0,
    kCurveStateCurve = 1,
    kCurveStateTwoCurves = 2,
    kCurveStateTwoConstants = 3,
};

// How the per-particle loops evaluate a curve; chosen once per batch.
enum ParticleSystemCurveEvalMode : int
{
    kEvalConstant = 0,
    kEvalOptimized = 1,
    kEvalOptimizedMinMax = 2,
    kEvalSlow = 3,
};

// States 2 and 3 use the min curve.
inline bool UsesMinCurve(int state)
{
    return (state & 0xFFFE) == 2;
}

// b·r + a·(1 − r).
inline float CurveLerp(float a, float b, float r)
{
    return b * r + a * (1.0f - r);
}

struct MinMaxAnimationCurves
{
    AnimationCurve max;
    AnimationCurve min;
};

struct MinMaxOptimizedPolyCurves
{
    OptimizedPolynomialCurve max;
    OptimizedPolynomialCurve min;

    float Evaluate(float t, float random) const { return CurveLerp(min.Evaluate(t), max.Evaluate(t), random); }
    void Integrate();
    void DoubleIntegrate();
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

struct MinMaxPolyCurves
{
    PolynomialCurve max;
    PolynomialCurve min;

    void Integrate();
    void DoubleIntegrate();
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// A module fills the first when its curve is optimised, else the second.
struct DualMinMaxPolyCurves
{
    MinMaxOptimizedPolyCurves optCurves;
    MinMaxPolyCurves polyCurves;
};

struct DualMinMax3DPolyCurves
{
    MinMaxOptimizedPolyCurves optX, optY, optZ;
    MinMaxPolyCurves x, y, z;
};

// Max from the max curve; min from the min curve in states 2 and 3, else from the max curve.
// The optimised pair stops at a max that does not fit and otherwise answers for min.
bool BuildCurves(MinMaxOptimizedPolyCurves& curves, const MinMaxAnimationCurves& editorCurves, float scalar, int state);
void BuildCurves(MinMaxPolyCurves& curves, const MinMaxAnimationCurves& editorCurves, float scalar, int state);
// May the curves run procedurally (closed-form integrals of at most 8 segments).
bool CurvesSupportProcedural(const MinMaxAnimationCurves& editorCurves, int state);

class MinMaxCurve
{
public:
    DECLARE_SERIALIZE_NO_PPTR(MinMaxCurve)

    // Scalar 1, max curve flat at 1, min curve flat at 0.
    MinMaxCurve();

    float GetScalar() const { return m_Scalar; }
    void SetScalar(float scalar);
    int GetMinMaxState() const { return m_MinMaxState; }
    void SetMinMaxState(int state);
    bool IsOptimized() const { return m_IsOptimized; }
    bool UsesMinCurve() const { return ::UsesMinCurve(m_MinMaxState); }
    ParticleSystemCurveEvalMode GetEvalMode() const;

    const MinMaxOptimizedPolyCurves& GetPolyCurves() const { return m_PolyCurves; }
    const MinMaxAnimationCurves& GetEditorCurves() const { return m_EditorCurves; }
    // Whoever edits the curves in place calls BuildCurves afterwards.
    MinMaxAnimationCurves& GetEditorCurvesForEdit() { return m_EditorCurves; }
    // Rebuilds the optimised form from the curves, scalar and state.
    void BuildCurves();

    // Range of the property's values; the pair comes out in multiplied order (x > y when the
    // scalar is negative).
    Vector2f FindMinMax() const;
    // Range of the first and second integrals over the curve's time.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    friend bool WriteMinMaxCurve(const struct MonoMinMaxCurve& in, MinMaxCurve& curve);

private:
    // The editor curves' value range before the scalar, kept with the optimised form: bounds
    // ask for it every frame, and it changes only where the optimised form is rebuilt.
    void CalculateValueRange();

    MinMaxOptimizedPolyCurves m_PolyCurves;
    float m_Scalar;
    int16_t m_MinMaxState;
    bool m_IsOptimized;
    MinMaxAnimationCurves m_EditorCurves;
    Vector2f m_ValueRange;
};

// "scalar", "maxCurve", "minCurve", "minMaxState", aligned; every read rebuilds the optimised form.
template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Scalar, "scalar");
    transfer.Transfer(m_EditorCurves.max, "maxCurve");
    transfer.Transfer(m_EditorCurves.min, "minCurve");
    transfer.Transfer(m_MinMaxState, "minMaxState");
    transfer.Align();
    if (TransferFunction::IsReading())
        BuildCurves();
}

// ---- evaluation --------------------------------------------------------------------

// The value at normalised time t for one random number in [0, 1].
float Evaluate(const MinMaxCurve& curve, float t, float random);

// The keyframe curves' segment caches of one per-particle loop. The loop owns them, so
// evaluating writes nothing the curve shares: several jobs may read one curve at once.
struct MinMaxCurveEvalCache
{
    AnimationCurve::Cache max;
    AnimationCurve::Cache min;
};

// The keyframe path: the max curve, blended with the min curve in state 2 only.
float EvaluateSlow(const MinMaxCurve& curve, float t, float random, MinMaxCurveEvalCache& cache);

// Per-particle evaluation with the mode fixed for a whole loop; the cache serves the slow mode.
template<ParticleSystemCurveEvalMode kMode>
inline float EvaluateForMode(const MinMaxCurve& curve, float t, float random, MinMaxCurveEvalCache& cache)
{
    if constexpr (kMode == kEvalConstant)
        return curve.GetScalar();
    else if constexpr (kMode == kEvalOptimized)
        return curve.GetPolyCurves().max.Evaluate(t);
    else if constexpr (kMode == kEvalOptimizedMinMax)
        return curve.GetPolyCurves().Evaluate(t, random);
    else
        return EvaluateSlow(curve, t, random, cache);
}

// ---- script values -----------------------------------------------------------------

// The script side's value. The curves are the script curve objects' native curves (null when
// the script passed none); reading fills only the mode and the constants.
struct MonoMinMaxCurve
{
    int minMaxState = 0;
    float curveScalar = 1.0f;
    const AnimationCurve* minCurve = nullptr;
    const AnimationCurve* maxCurve = nullptr;
    float minConstant = 0.0f;
    float maxConstant = 0.0f;
};

// False (logged, curve unchanged) when the scalar or a constant is not finite. A missing
// script curve leaves that curve as it was; non-finite keys are stripped.
bool WriteMinMaxCurve(const MonoMinMaxCurve& in, MinMaxCurve& curve);
// Curve modes log an error and fill only the mode.
void ReadMinMaxCurve(const MinMaxCurve& curve, MonoMinMaxCurve& out);

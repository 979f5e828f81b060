/*
 * Checks the particle curves against reference values worked out independently: hand-traced
 * numbers, a Simpson quadrature, dense sampling and a sign-change search for roots. Keyframe
 * curves go in through the editor curves, script structures or serialized bytes. The tests then
 * look at what is derived from them: the polynomial forms, the evaluation mode, the integrals and
 * the value ranges. Derived data follows an edit of the keys only after a rebuild, so tests change
 * keys first and then call SetMinMaxState or BuildCurves. Integration works in place, so tests
 * that need both the first and the second integral copy the polynomials beforehand.
 */
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ParticleSystemCurvesTests
{
namespace
{
using Key = KeyframeTpl<float>;

// Appends the keys in the order given and sorts nothing, so callers list them by rising time. An
// empty list gives a curve without keys, which the validity test uses as a case.
AnimationCurve Curve(std::initializer_list<Key> keys)
{
    AnimationCurve curve;
    for (const Key& k : keys)
        curve.GetKeys().push_back(k);
    return curve;
}

// With the default zero slopes, a pair of keys eases from one value to the other and passes the
// mean halfway: K(0, 4) and K(1, 8) give 6 at t = 0.5, a value the blending test relies on.
Key K(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Key k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// Sorted keys from 0 to 1 (both ends included when atEnds), random values and slopes.
AnimationCurve RandomCurve(std::mt19937& rng, int keys, bool atEnds)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::vector<float> times;
    for (int i = 0; i < keys; ++i)
        times.push_back(std::uniform_real_distribution<float>(0.02f, 0.98f)(rng));
    std::sort(times.begin(), times.end());
    if (atEnds)
    {
        // The ends are overwritten after sorting, so the order still holds: every drawn time lies
        // between 0.02 and 0.98. There must be at least one key, because front and back of an
        // empty vector are undefined. With two keys nothing random is left in the times, only in
        // the values and slopes.
        times.front() = 0.0f;
        times.back() = 1.0f;
    }
    AnimationCurve curve;
    for (int i = 0; i < keys; ++i)
    {
        // Keeps neighbours about 0.01 apart so no segment becomes so short that its cubic
        // coefficients explode. The comparison uses the time already moved: 0.500, 0.504, 0.507
        // become 0.500, 0.510, 0.520.
        if (i > 0 && times[i] - times[i - 1] < 0.01f)
            times[i] = times[i - 1] + 0.01f;
        // The value and the in slope are drawn in statements of their own because C++ doesn't fix
        // the order in which arguments are evaluated. With a single draw left inside the call, the
        // same seed gives the same curve whatever the compiler does.
        const float v = value(rng);
        const float inSlope = value(rng);
        curve.GetKeys().push_back(K(times[i], v, inSlope, value(rng)));
    }
    return curve;
}

// The keyframe curve's integrals by composite Simpson, piecewise between keys (exact for a
// cubic segment; the weighted second integral nearly so).
double SimpsonIntegral(AnimationCurve& curve, double t, bool twice)
{
    // Simpson's rule is exact only where the integrand is one cubic, so the range from 0 to t is
    // cut at every key strictly inside it. A panel that straddled a key would mix two cubics and
    // blur the reference value.
    std::vector<double> bounds = {0.0};
    for (const Key& k : curve.GetKeys())
        if (k.time > 0.0 && k.time < t)
            bounds.push_back(k.time);
    bounds.push_back(t);
    double sum = 0.0;
    for (size_t b = 0; b + 1 < bounds.size(); ++b)
    {
        // Simpson's rule needs an even number of steps; with 64 the weights below run 1, 4, 2, 4,
        // ..., 4, 1, each times h / 3.
        const int n = 64;
        const double a = bounds[b], h = (bounds[b + 1] - a) / n;
        for (int i = 0; i <= n; ++i)
        {
            const double s = a + i * h;
            // Just inside the interval at its ends, so a key's own segment is the one sampled.
            const double inside = std::clamp(s, a + 1e-7, bounds[b + 1] - 1e-7);
            // The factor (t - s) turns the double integral into a single one, by Cauchy's formula
            // for repeated integration. For f = 1 and t = 1 it sums (1 - s) to 0.5, the same as
            // integrating 1 twice.
            const double f = curve.Evaluate(float(inside)) * (twice ? (t - s) : 1.0);
            const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            sum += w * f * h / 3.0;
        }
    }
    return sum;
}

// The tolerance is relative above 1 and absolute below it: an expected 50 allows an error of
// 0.005, while an expected 0.01 still allows 0.0001. Without that floor, integrals near zero would
// fail on float rounding alone.
void ExpectRelativeNear(double actual, double expected, const std::string& what)
{
    EXPECT_LE(std::fabs(actual - expected), 1e-4 * std::max(1.0, std::fabs(expected))) << what;
}

// Writes the curve and reads it into a fresh one. Comparing the count of bytes read with the
// buffer size catches a reader that stops short of, or runs past, what the writer produced.
MinMaxCurve ReadBack(MinMaxCurve& source)
{
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(source);
    MinMaxCurve read;
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, read), bytes.size());
    return read;
}
} // namespace

TEST(MinMaxCurves, DefaultCurveIsItsScalarInEveryModeThatReadsItsMax)
{
    MinMaxCurve curve;
    EXPECT_EQ(curve.GetScalar(), 1.0f);
    EXPECT_EQ(curve.GetMinMaxState(), kCurveStateConstant);
    EXPECT_FALSE(curve.IsOptimized());
    EXPECT_EQ(curve.GetEvalMode(), kEvalConstant);
    const OptimizedPolynomialCurve& max = curve.GetPolyCurves().max;
    EXPECT_EQ(max.splitTime, 1.0f);
    // Both segments hold the same polynomial, so it doesn't matter on which side of the split a
    // time falls. That's why the loop below can expect 1 even for times outside 0 to 1.
    EXPECT_EQ(std::memcmp(&max.segments[0], &max.segments[1], sizeof(Polynomial)), 0);
    MinMaxCurveEvalCache cache;
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f})
        for (float r : {0.0f, 0.3f, 1.0f})
        {
            EXPECT_EQ(Evaluate(curve, t, r), 1.0f) << t;
            EXPECT_EQ(EvaluateForMode<kEvalConstant>(curve, t, r, cache), 1.0f);
            EXPECT_EQ(EvaluateForMode<kEvalOptimized>(curve, t, r, cache), 1.0f);
            EXPECT_EQ(EvaluateForMode<kEvalSlow>(curve, t, r, cache), 1.0f);
        }
    // The min form is the flat 0 curve, so the blend is the random number itself.
    EXPECT_FLOAT_EQ(EvaluateForMode<kEvalOptimizedMinMax>(curve, 0.5f, 0.25f, cache), 0.25f);
    // The fresh curve reported no optimised form above, yet the copy that went through the stream
    // has one: reading rebuilds it from the stored keys.
    MinMaxCurve read = ReadBack(curve);
    EXPECT_TRUE(read.IsOptimized());
}

TEST(MinMaxCurves, OptimisedFormValidityDecidesTheEvaluationMode)
{
    // The cases bracket the rules on both sides. A first key at 0.00005 still counts as being at 0
    // and one at 0.0002 doesn't; the far end mirrors this with 0.99995 and 0.9998. Up to three
    // keys fit, since two segments can join no more. A single key may sit anywhere because the
    // curve is flat.
    struct Case
    {
        const char* name;
        AnimationCurve keys;
        bool valid;
    } cases[] = {
        {"no keys", Curve({}), true},
        {"one key", Curve({K(0.5f, 2)}), true},
        {"near ends", Curve({K(0.00005f, 1), K(0.99995f, 2)}), true},
        {"three keys", Curve({K(0, 1), K(0.3f, 2), K(1, 0)}), true},
        {"late first", Curve({K(0.0002f, 1), K(1, 2)}), false},
        {"early last", Curve({K(0, 1), K(0.9998f, 2)}), false},
        {"four keys", Curve({K(0, 1), K(0.3f, 2), K(0.6f, 2), K(1, 0)}), false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidPolynomialCurve(c.keys), c.valid);
        MinMaxCurve curve;
        // Only the max keys are replaced; the min curve keeps its valid default, so c.valid alone
        // decides the result for two curves as well. The state is set after the keys because that
        // call refreshes the optimised form the checks read.
        curve.GetEditorCurvesForEdit().max = c.keys;
        curve.SetMinMaxState(kCurveStateCurve);
        EXPECT_EQ(curve.IsOptimized(), c.valid);
        EXPECT_EQ(curve.GetEvalMode(), c.valid ? kEvalOptimized : kEvalSlow);
        curve.SetMinMaxState(kCurveStateTwoCurves);
        EXPECT_EQ(curve.GetEvalMode(), c.valid ? kEvalOptimizedMinMax : kEvalSlow);
    }
}

TEST(MinMaxCurves, ThreeKeysSplitAtTheMiddleKeyWithTheSecondSegmentInLocalTime)
{
    AnimationCurve keys = Curve({K(0, 1, 0, 2), K(0.3f, 2, -1, 3), K(1, 0, 1, 1)});
    OptimizedPolynomialCurve poly;
    ASSERT_TRUE(poly.BuildOptimizedCurve(keys, 2.0f));
    EXPECT_FLOAT_EQ(poly.splitTime, 0.3f);
    EXPECT_EQ(poly.Evaluate(0.3f), poly.segments[0].Evaluate(0.3f));
    // The split time itself belongs to the first segment. The next float above 0.3 is the earliest
    // time that takes the second one, which is evaluated at t - 0.3 rather than at t.
    const float above = std::nextafter(0.3f, 1.0f);
    EXPECT_EQ(poly.Evaluate(above), poly.segments[1].Evaluate(above - 0.3f));
    // The second segment starts at key 1 (value 2, scale 2) in its local time.
    EXPECT_FLOAT_EQ(poly.segments[1].coeff[3], 4.0f);
    // The linear coefficient is key 1's out slope 3 times the scale 2. The scale is baked into the
    // coefficients, which is why the loop below multiplies the keyframe value by 2 before
    // comparing.
    EXPECT_FLOAT_EQ(poly.segments[1].coeff[2], 6.0f);
    for (float t = 0.0f; t <= 1.0f; t += 0.01f)
        EXPECT_NEAR(poly.Evaluate(t), 2.0f * keys.Evaluate(t), 2e-5f) << t;
}

TEST(MinMaxCurves, BuildOptimizedCurveLeavesTheTargetUntouchedOnFailure)
{
    OptimizedPolynomialCurve poly;
    ASSERT_TRUE(poly.BuildOptimizedCurve(Curve({K(0, 3), K(1, 5)}), 1.0f));
    const OptimizedPolynomialCurve before = poly;
    // Four keys need three segments, one more than this form holds. The build must refuse before
    // it writes anything, so the bytes of the earlier 3 to 5 curve have to survive unchanged.
    EXPECT_FALSE(poly.BuildOptimizedCurve(Curve({K(0, 1), K(0.2f, 1), K(0.4f, 1), K(1, 1)}), 1.0f));
    EXPECT_EQ(std::memcmp(&before, &poly, sizeof(poly)), 0);
}

TEST(MinMaxCurves, GeneralFormFitsNineKeysAtTheEndsAndSevenInside)
{
    // Spreads n keys evenly and gives each its index as value, so the last of seven keys has the
    // value 6 that is checked at the end of this test. It needs n of at least 2, since it divides
    // by n - 1.
    auto keysFrom = [](float first, float last, int n)
    {
        AnimationCurve curve;
        for (int i = 0; i < n; ++i)
            curve.GetKeys().push_back(K(first + (last - first) * float(i) / float(n - 1), float(i)));
        return curve;
    };
    // The limit is eight segments. Nine keys from 0 to 1 make eight. Keys that stop short of an
    // end cost a flat segment there: seven keys from 0.1 to 0.9 make 6 + 2 = 8, and eight keys
    // from 0 to 0.9 make 7 + 1 = 8.
    EXPECT_TRUE(PolynomialCurve::IsValidCurve(keysFrom(0, 1, 9)));
    EXPECT_FALSE(PolynomialCurve::IsValidCurve(keysFrom(0, 1, 10)));
    EXPECT_TRUE(PolynomialCurve::IsValidCurve(keysFrom(0.1f, 0.9f, 7)));
    EXPECT_FALSE(PolynomialCurve::IsValidCurve(keysFrom(0.1f, 0.9f, 8)));
    EXPECT_TRUE(PolynomialCurve::IsValidCurve(keysFrom(0.0f, 0.9f, 8)));
    EXPECT_FALSE(PolynomialCurve::IsValidCurve(keysFrom(0.0f, 0.9f, 9)));
    EXPECT_TRUE(PolynomialCurve::IsValidCurve(AnimationCurve()));

    // The max curve fits and the min curve has one key too many. Curve mode ignores the min curve
    // and passes; both modes with two curves fail, including two constants, where evaluation would
    // read only the first keys.
    MinMaxAnimationCurves editor;
    editor.max = keysFrom(0, 1, 9);
    editor.min = keysFrom(0, 1, 10);
    EXPECT_TRUE(CurvesSupportProcedural(editor, kCurveStateCurve));
    EXPECT_FALSE(CurvesSupportProcedural(editor, kCurveStateTwoCurves));
    EXPECT_FALSE(CurvesSupportProcedural(editor, kCurveStateTwoConstants));

    // Inner keys get a constant segment on each side; the last always ends at 1.01.
    PolynomialCurve poly;
    poly.BuildCurve(keysFrom(0.1f, 0.9f, 7), 1.0f);
    // Seven keys give six cubic segments plus the two flat ones. Each entry of times is the end of
    // its segment, so times[0] is the first key's time, and the closing flat segment holds the
    // last key's value in its constant term.
    EXPECT_EQ(poly.segmentCount, 8);
    EXPECT_FLOAT_EQ(poly.times[0], 0.1f);
    EXPECT_FLOAT_EQ(poly.times[7], 1.01f);
    EXPECT_EQ(poly.segments[7].coeff[3], 6.0f);
}

TEST(MinMaxCurves, ConstantIntegralRangesDifferBetweenTheFormsAndBeyondTheEndIsOne)
{
    const float v = 3.0f;
    MinMaxCurve curve;
    curve.SetScalar(v);
    curve.SetMinMaxState(kCurveStateCurve);
    ASSERT_TRUE(curve.IsOptimized());
    const Vector2f optimized = curve.FindMinMaxIntegrated();
    EXPECT_FLOAT_EQ(optimized.x, 0.0f);
    EXPECT_FLOAT_EQ(optimized.y, v);

    MinMaxPolyCurves general;
    // Builds the general form by hand from a curve that qualifies for the optimised one, so both
    // can be compared on the same input. The constant 3 is integrated up to 1 in the optimised
    // form and up to 1.01 here, giving 3 against 3.03.
    BuildCurves(general, curve.GetEditorCurves(), v, kCurveStateCurve);
    general.Integrate();
    const Vector2f range = general.FindMinMaxIntegrated();
    EXPECT_FLOAT_EQ(range.x, 0.0f);
    EXPECT_FLOAT_EQ(range.y, 1.01f * v);
    EXPECT_FLOAT_EQ(general.max.EvaluateIntegrated(1.0f), v);
    // Past the last segment's end at 1.01 the result is a fixed 1, unrelated to the integral,
    // which had reached about 3.03 by then. Callers have to keep their times within the segments.
    EXPECT_EQ(general.max.EvaluateIntegrated(1.02f), 1.0f);
    EXPECT_EQ(general.max.EvaluateIntegrated(5.0f), 1.0f);

    // A curve that is not optimised takes the general form.
    curve.GetEditorCurvesForEdit().max = Curve({K(0.5f, 1), K(0.6f, 1)});
    // Changing keys through GetEditorCurvesForEdit doesn't by itself refresh the derived form,
    // hence the explicit rebuild. Both values are 1 and the scalar is still 3, so the integral
    // again peaks at 3.03.
    curve.BuildCurves();
    ASSERT_FALSE(curve.IsOptimized());
    EXPECT_FLOAT_EQ(curve.FindMinMaxIntegrated().y, 1.01f * v);
}

TEST(MinMaxCurves, IntegralsMatchAQuadratureOfTheKeyframeCurve)
{
    std::mt19937 rng(188);
    for (int trial = 0; trial < 60; ++trial)
    {
        const int kind = trial % 3; // 2 keys, 3 keys (optimised), 8 segments (general)
        // Seven keys strictly inside the range fill all eight segments of the general form, two of
        // them flat, so its largest case is the one tested. The fixed seed keeps failing trials
        // repeatable.
        const int keys = kind == 0 ? 2 : kind == 1 ? 3 : 7;
        AnimationCurve curve = RandomCurve(rng, keys, kind != 2);
        const float scale = 1.5f;
        for (float t : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f})
        {
            // The quadrature samples the unscaled keyframes, so the scale is applied outside it.
            // The polynomial builds below take the same scale as an argument and carry it in their
            // coefficients.
            const double first = scale * SimpsonIntegral(curve, t, false);
            const double second = scale * SimpsonIntegral(curve, t, true);
            const std::string what = "trial " + std::to_string(trial) + " t " + std::to_string(t);
            if (kind != 2)
            {
                OptimizedPolynomialCurve once, twice;
                ASSERT_TRUE(once.BuildOptimizedCurve(curve, scale));
                // The copy is taken before either call, because Integrate and DoubleIntegrate both
                // rewrite the coefficients in place. Copying afterwards would integrate a curve
                // that is already an integral.
                twice = once;
                once.Integrate();
                twice.DoubleIntegrate();
                ExpectRelativeNear(once.EvaluateIntegrated(t), first, what);
                ExpectRelativeNear(twice.EvaluateDoubleIntegrated(t), second, what + " double");
            }
            else
            {
                ASSERT_TRUE(PolynomialCurve::IsValidCurve(curve));
                PolynomialCurve once, twice;
                once.BuildCurve(curve, scale);
                ASSERT_EQ(once.segmentCount, 8);
                twice = once;
                once.Integrate();
                twice.DoubleIntegrate();
                ExpectRelativeNear(once.EvaluateIntegrated(t), first, what);
                ExpectRelativeNear(twice.EvaluateDoubleIntegrated(t), second, what + " double");
            }
        }
    }
}

TEST(MinMaxCurves, IntegralExtremesMatchADenseSampleOfTheIntegral)
{
    std::mt19937 rng(1880);
    for (int trial = 0; trial < 40; ++trial)
    {
        SCOPED_TRACE(trial);
        const bool general = trial % 2 == 1;
        AnimationCurve curve = RandomCurve(rng, general ? 6 : 3, !general);
        // The sampled range starts at (0, 0) because the integral is 0 at time 0. An integral that
        // only rises therefore has 0 as its minimum, and the searched range must include it too.
        Vector2f found, sampled(0.0f, 0.0f);
        // The general form's last segment runs on to 1.01, and its extreme may lie in that extra
        // stretch. Sampling only up to 1 would miss it.
        const float end = general ? 1.01f : 1.0f;
        if (general)
        {
            PolynomialCurve poly;
            poly.BuildCurve(curve, 1.0f);
            poly.Integrate();
            found = poly.FindMinMaxIntegrated();
            // Around a stationary point the sampling error shrinks with the square of the step, so
            // this many samples keep it far below the tolerance of 1e-4. Extremes at either end
            // are sampled directly.
            for (int i = 0; i <= 20000; ++i)
                CalculateMinMax(sampled, poly.EvaluateIntegrated(end * float(i) / 20000.0f));
        }
        else
        {
            OptimizedPolynomialCurve poly;
            poly.BuildOptimizedCurve(curve, 1.0f);
            poly.Integrate();
            found = poly.FindMinMaxIntegrated();
            for (int i = 0; i <= 20000; ++i)
                CalculateMinMax(sampled, poly.EvaluateIntegrated(float(i) / 20000.0f));
        }
        EXPECT_NEAR(found.x, sampled.x, 1e-4f);
        EXPECT_NEAR(found.y, sampled.y, 1e-4f);
    }
}

TEST(MinMaxCurves, DoubleIntegralExtremesSampleTwentyTimes)
{
    // f = -1 then +3: the second integral dips below 0 and comes back up.
    MinMaxCurve curve;
    curve.GetEditorCurvesForEdit().max = Curve({K(0, -1, 0, 8), K(1, 3, 0, 0)});
    curve.SetMinMaxState(kCurveStateCurve);
    ASSERT_TRUE(curve.IsOptimized());
    // Works on a copy, so the curve's own polynomials stay as built for FindMinMaxDoubleIntegrated
    // further down.
    OptimizedPolynomialCurve twice = curve.GetPolyCurves().max;
    twice.DoubleIntegrate();
    Vector2f expected(0.0f, 0.0f);
    // The time is accumulated by adding 0.05 instead of being computed as i x 0.05. The checks
    // below demand exact equality, and the two ways round differently in float.
    float t = 0.05f;
    for (int i = 0; i < 20; ++i, t += 0.05f)
        CalculateMinMax(expected, twice.EvaluateDoubleIntegrated(t));
    const Vector2f range = curve.FindMinMaxDoubleIntegrated();
    EXPECT_EQ(range.x, expected.x);
    EXPECT_EQ(range.y, expected.y);
    EXPECT_LT(range.x, 0.0f);
    EXPECT_GT(range.y, 0.0f);
}

TEST(MinMaxCurves, FindMinMaxFoldsKeysAndStationaryPointsTimesTheScalar)
{
    MinMaxCurve curve;
    // A bump: value 0 at both ends, slope 4 out and -4 in; its peak is 1 at t = 0.5.
    curve.GetEditorCurvesForEdit().max = Curve({K(0, 0, 0, 4), K(1, 0, -4, 0)});
    curve.GetEditorCurvesForEdit().min = Curve({K(0, -2), K(1, -2)});
    curve.SetScalar(2.0f);
    curve.SetMinMaxState(kCurveStateCurve);
    Vector2f range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, 0.0f);
    EXPECT_FLOAT_EQ(range.y, 2.0f);
    // The range here covers all of both curves, although evaluation in this state reads only their
    // first keys. The flat min gives -2 x 2 = -4. With scalar -1 the same fold gives (-2 x -1, 1 x
    // -1) = (2, -1), where the 1 is the bump's peak; the pair isn't put back in order.
    curve.SetMinMaxState(kCurveStateTwoConstants);
    range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, -4.0f);
    curve.SetScalar(-1.0f);
    range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, 2.0f); // multiplied order: x > y
    EXPECT_FLOAT_EQ(range.y, -1.0f);
}

// The range is kept with the curve: every way a curve gets new keys, scalar or state gives the
// range of the new curve, never the one it had. Each target starts as another curve (flat at 1,
// scalar 100, whose range is (100, 100)).
TEST(MinMaxCurves, FindMinMaxFollowsEveryWayTheCurveChanges)
{
    // A bump 0 -> 1 -> 0 over the max curve, flat -2 under it: (-2, 1) times the scalar 3.
    MinMaxCurve source;
    source.GetEditorCurvesForEdit().max = Curve({K(0, 0, 0, 4), K(1, 0, -4, 0)});
    source.GetEditorCurvesForEdit().min = Curve({K(0, -2), K(1, -2)});
    source.SetScalar(3.0f);
    source.SetMinMaxState(kCurveStateTwoCurves);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(source);
    TypeTree tree;
    serialize_test::GenerateTree(source, tree);
    // The script structures below hold pointers to these two curves, so they must outlive every
    // call of the lambdas that capture them by reference.
    AnimationCurve bump = source.GetEditorCurves().max, flat = source.GetEditorCurves().min;

    struct Case
    {
        const char* name;
        std::function<void(MinMaxCurve&)> change;
        Vector2f expected;
    } cases[] = {
        {"streamed read", [&](MinMaxCurve& c) { serialize_test::ReadFromBytes<false>(bytes, c); }, {-6.0f, 3.0f}},
        {"safe read", [&](MinMaxCurve& c) { serialize_test::SafeReadFromBytes(tree, bytes, c); }, {-6.0f, 3.0f}},
        {"copy", [&](MinMaxCurve& c) { c = source; }, {-6.0f, 3.0f}},
        {"script curves",
         [&](MinMaxCurve& c)
         {
             // A failing ASSERT in a lambda leaves only the lambda, so the loop below still goes
             // on to compare the range after a refused write.
             MonoMinMaxCurve in;
             in.minMaxState = kCurveStateTwoCurves;
             in.curveScalar = 3.0f;
             in.maxCurve = &bump;
             in.minCurve = &flat;
             ASSERT_TRUE(WriteMinMaxCurve(in, c));
         },
         {-6.0f, 3.0f}},
        {"script constants",
         [&](MinMaxCurve& c)
         {
             MonoMinMaxCurve in;
             in.minMaxState = kCurveStateTwoConstants;
             in.minConstant = 2.0f;
             in.maxConstant = 5.0f;
             ASSERT_TRUE(WriteMinMaxCurve(in, c));
         },
         {2.0f, 5.0f}},
        {"state only: the min curve joins",
         [&](MinMaxCurve& c)
         {
             c.GetEditorCurvesForEdit().min = flat;
             // Going from constant to two curves brings the min curve into the range: -2 x 100 =
             // -200 below the flat max of 1 x 100.
             c.SetMinMaxState(kCurveStateTwoCurves);
         },
         {-200.0f, 100.0f}},
        {"edited keys rebuilt",
         [&](MinMaxCurve& c)
         {
             c.GetEditorCurvesForEdit().max = bump;
             // The state is still constant here, yet the range spans the whole bump, 0 to 1 times
             // the scalar 100.
             c.BuildCurves();
         },
         {0.0f, 100.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve target;
        target.SetScalar(100.0f);
        // Asking for the range before the change matters: it makes the target hold a computed
        // range that could go stale. Without this call, a change that forgets to refresh the range
        // could pass unnoticed.
        ASSERT_FLOAT_EQ(target.FindMinMax().x, 100.0f);
        c.change(target);
        const Vector2f range = target.FindMinMax();
        EXPECT_FLOAT_EQ(range.x, c.expected.x);
        EXPECT_FLOAT_EQ(range.y, c.expected.y);
    }
}

TEST(MinMaxCurves, EvaluateRulesPerState)
{
    MinMaxCurve curve;
    curve.GetEditorCurvesForEdit().max = Curve({K(0, 4), K(0.5f, 8), K(0.6f, 8), K(1, 8)}); // not optimisable
    curve.GetEditorCurvesForEdit().min = Curve({K(0, 2), K(1, 2)});
    curve.SetScalar(0.5f);
    // Two constants blend the first keys: 0.5 x (4 x 0.25 + 2 x 0.75) = 1.25 at any time. The slow
    // per-particle path takes only the max curve in this state, so at 0.9 it gives 0.5 x 8 = 4.
    curve.SetMinMaxState(kCurveStateTwoConstants);
    ASSERT_FALSE(curve.IsOptimized());
    MinMaxCurveEvalCache cache;
    // State 3: the first keys' values, whatever t.
    EXPECT_FLOAT_EQ(Evaluate(curve, 0.9f, 0.25f), 0.5f * (4 * 0.25f + 2 * 0.75f));
    // Not optimised, state 3 in a per-particle loop: the max curve without a blend.
    EXPECT_EQ(curve.GetEvalMode(), kEvalSlow);
    EXPECT_FLOAT_EQ(EvaluateForMode<kEvalSlow>(curve, 0.9f, 0.25f, cache), 4.0f);
    curve.SetMinMaxState(kCurveStateTwoCurves);
    EXPECT_FLOAT_EQ(Evaluate(curve, 0.9f, 0.25f), 0.5f * (8 * 0.25f + 2 * 0.75f));
    EXPECT_FLOAT_EQ(EvaluateForMode<kEvalSlow>(curve, 0.9f, 0.25f, cache), 0.5f * (8 * 0.25f + 2 * 0.75f));
    curve.SetMinMaxState(kCurveStateCurve);
    EXPECT_FLOAT_EQ(Evaluate(curve, 0.9f, 0.25f), 4.0f);

    // Optimised two curves: the random number blends the polynomial forms.
    curve.GetEditorCurvesForEdit().max = Curve({K(0, 4), K(1, 8)});
    // Setting the state after the edit rebuilds the polynomials. The new max eases from 4 to 8 and
    // is 6 at t = 0.5, so the blend is 0.5 x (6 x 0.75 + 2 x 0.25) = 2.5.
    curve.SetMinMaxState(kCurveStateTwoCurves);
    ASSERT_TRUE(curve.IsOptimized());
    const float expected = 0.5f * (6 * 0.75f + 2 * 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(curve, 0.5f, 0.75f), expected);
    EXPECT_FLOAT_EQ(EvaluateForMode<kEvalOptimizedMinMax>(curve, 0.5f, 0.75f, cache), expected);
}

TEST(MinMaxCurves, SlowModeThroughTheLoopsCacheEqualsTheCurvesOwnEvaluate)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> time(-0.5f, 1.5f);
    for (int wrap : {0, 1, 2})
    {
        MinMaxCurve curve;
        curve.GetEditorCurvesForEdit().max = RandomCurve(rng, 6, false);
        curve.GetEditorCurvesForEdit().min = RandomCurve(rng, 5, false);
        curve.GetEditorCurvesForEdit().max.SetPostInfinity(wrap);
        curve.GetEditorCurvesForEdit().min.SetPreInfinity(wrap);
        curve.SetScalar(1.5f);
        curve.SetMinMaxState(kCurveStateTwoCurves);
        ASSERT_EQ(curve.GetEvalMode(), kEvalSlow);
        AnimationCurve max = curve.GetEditorCurves().max, min = curve.GetEditorCurves().min;
        // One cache serves all 2000 samples while the times jump back and forth. A segment kept
        // from an earlier time and wrongly reused would show up as a wrong value.
        MinMaxCurveEvalCache cache;
        for (int i = 0; i < 2000; ++i)
        {
            // Every third sample falls exactly on key 0 or key 3 of the max curve, where choosing
            // the neighbouring segment by mistake is most likely. The others are spread from -0.5
            // to 1.5 and also cover the wrapped ranges.
            const float t = i % 3 == 0 ? max.GetKey(i % 6).time : time(rng);
            const float r = time(rng);
            // The scalar multiplies each curve before the blend. Scaling the blended result
            // instead could differ in the last bit, and inside the keys no difference is allowed
            // at all.
            const float expected = CurveLerp(1.5f * min.Evaluate(t), 1.5f * max.Evaluate(t), r);
            const bool inside =
                t >= max.GetKey(0).time && t < max.GetKey(5).time && t >= min.GetKey(0).time && t < min.GetKey(4).time;
            // Outside the keys the wrapped time is evaluated uncached, which rounds differently.
            const float tolerance = inside ? 0.0f : 1e-4f * std::max(1.0f, std::fabs(expected));
            EXPECT_NEAR(EvaluateForMode<kEvalSlow>(curve, t, r, cache), expected, tolerance) << wrap << " " << t;
            EXPECT_NEAR(Evaluate(curve, t, r), expected, 1e-4f * std::max(1.0f, std::fabs(expected)))
                << wrap << " " << t;
        }
    }
}

TEST(MinMaxCurves, ScriptConstantsAreStoredAsScalarAndFlatCurves)
{
    // Each key times the scalar must give its constant back. For 2 and 5 the scalar is 5 and the
    // keys are 2 / 5 = 0.4 and 1. With both constants negative the scalar is 0.001 instead, so the
    // keys grow to -3000 and -1000.
    struct Case
    {
        float minConstant, maxConstant;
        float scalar, minKey, maxKey;
    } cases[] = {
        {-3.0f, -1.0f, 0.001f, -3000.0f, -1000.0f},
        {2.0f, 5.0f, 5.0f, 0.4f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.minConstant) + " " + std::to_string(c.maxConstant));
        MonoMinMaxCurve in;
        in.minMaxState = kCurveStateTwoConstants;
        in.minConstant = c.minConstant;
        in.maxConstant = c.maxConstant;
        MinMaxCurve curve;
        ASSERT_TRUE(WriteMinMaxCurve(in, curve));
        EXPECT_FLOAT_EQ(curve.GetScalar(), c.scalar);
        ASSERT_EQ(curve.GetEditorCurves().min.GetKeyCount(), 1);
        EXPECT_FLOAT_EQ(curve.GetEditorCurves().min.GetKey(0).value, c.minKey);
        EXPECT_FLOAT_EQ(curve.GetEditorCurves().max.GetKey(0).value, c.maxKey);
        EXPECT_TRUE(curve.IsOptimized());
        MonoMinMaxCurve out;
        ReadMinMaxCurve(curve, out);
        EXPECT_EQ(out.minMaxState, kCurveStateTwoConstants);
        EXPECT_FLOAT_EQ(out.minConstant, c.minConstant);
        EXPECT_FLOAT_EQ(out.maxConstant, c.maxConstant);
    }
}

TEST(MinMaxCurves, ScriptCurvesAreCopiedAndCurveModesCannotBeRead)
{
    AnimationCurve scriptMax = Curve({K(0, 1), K(0.5f, std::numeric_limits<float>::quiet_NaN()), K(1, 3)});
    scriptMax.SetPostInfinity(1);
    MonoMinMaxCurve in;
    in.minMaxState = kCurveStateCurve;
    in.curveScalar = 2.0f;
    // The min curve is left unset, which curve mode accepts; the target still ends up with a min
    // curve of one key.
    in.maxCurve = &scriptMax;
    MinMaxCurve curve;
    ASSERT_TRUE(WriteMinMaxCurve(in, curve));
    EXPECT_EQ(curve.GetEditorCurves().max.GetKeyCount(), 2); // the NaN key is stripped
    EXPECT_EQ(curve.GetEditorCurves().max.GetPostInfinity(), scriptMax.GetPostInfinity());
    EXPECT_EQ(curve.GetEditorCurves().min.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(Evaluate(curve, 1.0f, 0.0f), 6.0f);

    CapturedLog log;
    MonoMinMaxCurve out;
    // These values act as markers: a curve that isn't in a constant mode reports its state and
    // must leave both constants as the caller had them.
    out.minConstant = 42.0f;
    out.maxConstant = 43.0f;
    ReadMinMaxCurve(curve, out);
    EXPECT_TRUE(log.Contains("Reading particle curves from script is unsupported unless they are in constant mode"));
    EXPECT_EQ(out.minMaxState, kCurveStateCurve);
    EXPECT_EQ(out.minConstant, 42.0f);
    EXPECT_EQ(out.maxConstant, 43.0f);

    // Mode 0 keeps the max constant only.
    in = MonoMinMaxCurve();
    in.minMaxState = kCurveStateConstant;
    in.minConstant = 9.0f;
    in.maxConstant = 4.0f;
    ASSERT_TRUE(WriteMinMaxCurve(in, curve));
    ReadMinMaxCurve(curve, out);
    // The 9 given as the minimum is dropped on the way in and comes back as 0. The curve held
    // curve keys before, so this also shows that writing a constant replaces them.
    EXPECT_EQ(out.minConstant, 0.0f);
    EXPECT_EQ(out.maxConstant, 4.0f);
}

TEST(MinMaxCurves, NonFiniteScriptValuesAreRefusedAndChangeNothing)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float b : bad)
        for (int field = 0; field < 3; ++field)
        {
            // A fresh curve for each bad field, with a scalar of 7 that differs from the default,
            // makes a partial write visible. The curve scalar is checked too, even though two
            // constants don't use it.
            MinMaxCurve curve;
            curve.SetScalar(7.0f);
            MonoMinMaxCurve in;
            in.minMaxState = kCurveStateTwoConstants;
            (field == 0 ? in.curveScalar : field == 1 ? in.minConstant : in.maxConstant) = b;
            CapturedLog log;
            EXPECT_FALSE(WriteMinMaxCurve(in, curve));
            EXPECT_EQ(log.Entries(), 1u);
            EXPECT_EQ(curve.GetScalar(), 7.0f);
            EXPECT_EQ(curve.GetMinMaxState(), kCurveStateConstant);
        }
}

TEST(MinMaxCurves, CubicRootsEdgeCases)
{
    // Zero leading coefficients step the solver down to a quadratic, a line or a constant, and the
    // constant has no roots. Repeated roots are listed once per multiplicity, and complex ones are
    // left out: 2x³ - 16 gives just 2. The roots are compared by position, so their order counts.
    struct Case
    {
        double a, b, c, d;
        std::vector<float> roots;
    } cases[] = {
        {0, 0, 0, 5, {}},
        {0, 0, 2, -3, {1.5f}},
        {0, 1, 0, -4, {2.0f, -2.0f}},
        {1, -3, 3, -1, {1.0f, 1.0f, 1.0f}}, // triple root: u = 0
        {1, 0, 0, 0, {0.0f, 0.0f, 0.0f}},
        {2, 0, 0, -16, {2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " +
                     std::to_string(c.d));
        // The 99s make a slot the solver counted but never wrote fail the comparison.
        float roots[3] = {99, 99, 99};
        ASSERT_EQ(CubicPolynomialRootsGeneric(roots, c.a, c.b, c.c, c.d), int(c.roots.size()));
        for (size_t i = 0; i < c.roots.size(); ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 1e-3f) << i;
    }
}

TEST(MinMaxCurves, CubicRootsOfRandomCubicsAgreeWithASignChangeSearch)
{
    std::mt19937 rng(30109);
    std::uniform_real_distribution<double> coefficient(-4.0, 4.0);
    for (int trial = 0; trial < 2000; ++trial)
    {
        // A leading coefficient of the others' size: with a tiny one a root lies far out, and
        // deflating by its float-rounded value leaves the other two only roughly known.
        double a = coefficient(rng);
        // Moves small values away from zero and keeps their sign: 0.2 becomes 0.7 and -0.1 becomes
        // -0.6. The other coefficients stay within 4, so the bound below can't exceed 1 + 4 / 0.5
        // = 9 and the search stays affordable.
        if (std::fabs(a) < 0.5)
            a = a < 0 ? a - 0.5 : a + 0.5;
        const double b = coefficient(rng), c = coefficient(rng), d = coefficient(rng);
        auto p = [&](double x) { return ((a * x + b) * x + c) * x + d; };
        // Real roots lie within the Cauchy bound.
        const double bound = 1.0 + std::max({std::fabs(b / a), std::fabs(c / a), std::fabs(d / a)});
        std::vector<double> truth;
        const double step = 1e-4;
        double previous = p(-bound);
        for (double x = -bound + step; x <= bound; x += step)
        {
            const double value = p(x);
            // The root is placed in the middle of the step where the sign flips, so it is at most
            // about 0.00005 off, well within the 0.001 allowed below.
            if ((previous < 0) != (value < 0) || value == 0.0)
                truth.push_back(x - step / 2);
            previous = value;
        }
        float roots[3];
        const int count = CubicPolynomialRootsGeneric(roots, a, b, c, d);
        SCOPED_TRACE("trial " + std::to_string(trial));
        // The comparison runs both ways. This loop rejects roots that aren't real roots of the
        // cubic; the one at the end finds roots the solver missed. Only the first count entries of
        // roots are read, as the rest are uninitialised.
        for (int i = 0; i < count; ++i)
        {
            double nearest = 1e9;
            for (double t : truth)
                nearest = std::min(nearest, std::fabs(t - roots[i]));
            // A double root touches zero without a sign change: the polynomial is ~0 there.
            EXPECT_TRUE(nearest < 1e-3 || std::fabs(p(roots[i])) < 1e-4) << roots[i];
        }
        // Roots closer than 0.01 are nearly double, and rounding can shift or merge them, so the
        // search for missed roots is skipped in those trials. The check of the returned roots
        // above still applies.
        bool separated = true;
        for (size_t i = 1; i < truth.size(); ++i)
            separated = separated && truth[i] - truth[i - 1] > 1e-2;
        if (!separated)
            continue;
        for (double t : truth)
        {
            double nearest = 1e9;
            for (int i = 0; i < count; ++i)
                nearest = std::min(nearest, std::fabs(t - roots[i]));
            EXPECT_LT(nearest, 1e-3) << "missed " << t;
        }
    }
}

TEST(MinMaxCurves, StoredFormRoundTripsThroughEveryReadAndRebuildsTheOptimisedForm)
{
    MinMaxCurve source;
    source.GetEditorCurvesForEdit().max = Curve({K(0, 1, 0, 2), K(0.3f, 2), K(1, 0)});
    source.GetEditorCurvesForEdit().min = Curve({K(0, -1), K(1, -2)});
    source.SetScalar(3.0f);
    source.SetMinMaxState(kCurveStateTwoCurves);

    TypeTree tree;
    serialize_test::GenerateTree(source, tree);
    std::vector<std::string> names;
    // Fixes the names, types and order of the stored fields. Changing one of them changes the
    // serialized layout. The polynomials aren't in the list, so each reader has to rebuild them
    // from the keys.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(names, (std::vector<std::string>{"scalar:float", "maxCurve:AnimationCurve", "minCurve:AnimationCurve",
                                               "minMaxState:SInt16"}));

    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(source);
    // The 16-bit state is stored last, so a length divisible by 4 also covers the padding after
    // it.
    EXPECT_EQ(bytes.size() % 4, 0u);
    MinMaxCurve streamed, safe;
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    serialize_test::SafeReadFromBytes(tree, bytes, safe);
    for (MinMaxCurve* read : {&streamed, &safe})
    {
        EXPECT_TRUE(read->IsOptimized());
        EXPECT_EQ(read->GetMinMaxState(), kCurveStateTwoCurves);
        EXPECT_EQ(read->GetScalar(), 3.0f);
        // The comparison is bit for bit: rebuilding from the stored keys and scalar must repeat
        // the same arithmetic as the source curve, through the direct read and the one guided by
        // the type tree alike.
        EXPECT_EQ(std::memcmp(&read->GetPolyCurves(), &source.GetPolyCurves(), sizeof(MinMaxOptimizedPolyCurves)), 0);
        EXPECT_TRUE(read->GetEditorCurves().max == source.GetEditorCurves().max);
    }
}
} // namespace ParticleSystemCurvesTests

/*
 * Tests keyframe curves of floats, vectors and quaternions: evaluation inside and outside the key
 * range, key search, editing and the serialised form. A curve carries two caches, one filled by
 * Evaluate and one by EvaluateClamp, and much of the code compares a curve with warm caches
 * against a copy whose caches are emptied before each call. Edits, mode changes and reads must
 * empty both caches, so those tests evaluate first and then look for an empty cache. Random curves
 * and times come from fixed seeds.
 */
#include "Runtime/Math/AnimationCurve.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/CurveTestKeys.h"
#include "Runtime/Math/Tests/CurveTestTransfer.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace AnimationCurveTests
{
namespace
{
using namespace CurveTestKeys;

// Keys (0, 0) and (1, 1) with flat slopes: value(s) = 3s^2 - 2s^3, so 0.25 -> 0.15625 and
// 0.75 -> 0.84375, both exact in float. Repeat, ping-pong and clamp give different answers.
AnimationCurve UnitCurve(int pre = kWrapClampForever, int post = kWrapClampForever)
{
    return MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)}, pre, post);
}

// An empty cache is recognised by a segment start of +infinity, which no finite time can reach.
// Tests that look for invalidation depend on this marker and ignore the other cache fields.
template<class Cache>
bool IsEmpty(const Cache& cache)
{
    return cache.segmentStart == kInf;
}

// Sixteen keys at irregular times with random values and slopes; `stepped` makes about one
// segment in six stepped from either side.
AnimationCurve RandomCurve(unsigned seed, bool stepped)
{
    std::mt19937 rng(seed);
    // Gaps are at least 0.05, so key times strictly increase and AddKey has no equal time to
    // refuse. The standard leaves the exact output of these distributions to the library, so tests
    // compare two evaluations of a curve and do not hard-code its values.
    std::uniform_real_distribution<float> gap(0.05f, 1.5f), value(-5.0f, 5.0f), slope(-3.0f, 3.0f);
    std::uniform_int_distribution<int> step(0, 11);
    AnimationCurve curve;
    float t = -2.0f;
    for (int i = 0; i < 16; ++i)
    {
        const float v = value(rng);
        const float inSlope = slope(rng);
        const float outSlope = slope(rng);
        KeyframeTpl<float> key = Key(t, v, inSlope, outSlope);
        if (stepped)
        {
            const int s = step(rng);
            // An infinite outSlope steps the segment after this key, an infinite inSlope the one
            // before it. Two of the twelve outcomes mark a key.
            if (s == 0)
                key.outSlope = kInf;
            else if (s == 1)
                key.inSlope = kInf;
        }
        curve.AddKey(key);
        t += gap(rng);
    }
    return curve;
}

// The same curve evaluated fresh (cache emptied first) for every time.
float FreshEvaluate(AnimationCurve& fresh, float time)
{
    // Without this the call could be answered from the segment left by the previous time, and the
    // comparison would test the cache against itself.
    fresh.InvalidateCache();
    return fresh.Evaluate(time);
}
} // namespace

// --- construction --------------------------------------------------------------------------

TEST(AnimationCurve, NewCurveIsEmptyWithClampModesAndDefaultRotationOrder)
{
    AnimationCurve curve;
    EXPECT_EQ(0, curve.GetKeyCount());
    EXPECT_EQ(kInternalClamp, curve.GetInternalPreInfinity());
    EXPECT_EQ(kInternalClamp, curve.GetInternalPostInfinity());
    EXPECT_EQ(4, curve.GetRotationOrder());
    EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache()));
    EXPECT_TRUE(IsEmpty(curve.GetClampEvaluationCache()));
    EXPECT_EQ(kMemDynamicArray, curve.GetKeys().get_memory_label());

    const KeyframeTpl<float> key(2.0f, 3.0f);
    EXPECT_EQ(0.0f, key.inSlope);
    EXPECT_EQ(0.0f, key.outSlope);
}

// --- evaluation ------------------------------------------------------------------------------

TEST(AnimationCurve, EvaluateInsideRangeFollowsHermiteSegment)
{
    // Reference: the cubic Hermite basis computed in double.
    AnimationCurve curve = MakeCurve({Key(0.0f, 1.0f, 0.0f, 2.0f), Key(2.0f, -1.0f, -0.5f, 0.0f)});
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 1.999f})
    {
        // Slopes are per unit of time while the basis works in s from 0 to 1, hence the factor dx
        // on both slope terms. At t = 1, s is 0.5 and the four terms are 0.5 + 0.5 + 0.125 - 0.5 =
        // 0.625.
        const double s = t / 2.0, dx = 2.0;
        const double h = (2 * s * s * s - 3 * s * s + 1) * 1.0 + (s * s * s - 2 * s * s + s) * 2.0 * dx +
                         (s * s * s - s * s) * -0.5 * dx + (3 * s * s - 2 * s * s * s) * -1.0;
        EXPECT_NEAR(h, curve.Evaluate(t), 1e-5) << "t=" << t;
        float uncached;
        curve.EvaluateWithoutCache(t, uncached);
        EXPECT_NEAR(h, uncached, 1e-5) << "t=" << t;
    }
    EXPECT_EQ(0.5f, UnitCurve().Evaluate(0.5f));
}

// One evaluation of UnitCurve: the modes before and after the range, the time, the value it must
// give, and whether the call leaves a cached segment that contains that time.
struct WrapCase
{
    int pre;
    int post;
    float time;
    float expected;
    bool cachedOutsideRange;
};

class AnimationCurveWrap : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(AnimationCurveWrap, EvaluateContinuesOutsideRangeByWrapMode)
{
    const WrapCase& c = GetParam();
    AnimationCurve curve = UnitCurve(c.pre, c.post);
    EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-6f);
    // Repeat and clamp cache the segment they used; the others never write the cache.
    EXPECT_EQ(c.cachedOutsideRange, curve.GetEvaluationCache().Contains(c.time));
    if (!c.cachedOutsideRange)
    {
        // Contains being false could also mean that some other segment was stored. The curve is
        // new here, so an empty cache proves that nothing was written.
        EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache()));
    }
    // A second evaluation (through the cache when filled) gives the same value.
    EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-6f);
}

// Wrapped times lead back to the two exact values of UnitCurve: repeating takes 7.75 and -0.25 to
// 0.75, giving 0.84375, while ping-pong takes 2.25 and -0.25 to 0.25, giving 0.15625. In the row
// with time 5 and different modes, ping-pong would also end on 1, because 5 is an odd number of
// lengths, so there the cached flag tells which mode was used.
INSTANTIATE_TEST_SUITE_P(Modes, AnimationCurveWrap,
                         ::testing::Values(WrapCase{kWrapClampForever, kWrapClampForever, 2.0f, 1.0f, true},
                                           WrapCase{kWrapClampForever, kWrapClampForever, 1.0f, 1.0f, true},
                                           WrapCase{kWrapClampForever, kWrapClampForever, -3.0f, 0.0f, true},
                                           WrapCase{kWrapLoop, kWrapLoop, 1.25f, 0.15625f, true},
                                           // At the end time a repeating curve is back at its start.
                                           WrapCase{kWrapLoop, kWrapLoop, 1.0f, 0.0f, true},
                                           WrapCase{kWrapLoop, kWrapLoop, 7.75f, 0.84375f, true},
                                           WrapCase{kWrapLoop, kWrapLoop, -0.25f, 0.84375f, true},
                                           WrapCase{kWrapPingPong, kWrapPingPong, 1.25f, 0.84375f, false},
                                           WrapCase{kWrapPingPong, kWrapPingPong, 2.25f, 0.15625f, false},
                                           WrapCase{kWrapPingPong, kWrapPingPong, -0.25f, 0.15625f, false},
                                           // Script default: repeats but is not cached outside the range.
                                           WrapCase{kWrapDefault, kWrapDefault, 1.25f, 0.15625f, false},
                                           WrapCase{kWrapDefault, kWrapDefault, -0.25f, 0.84375f, false},
                                           // Pre and post modes are independent.
                                           WrapCase{kWrapPingPong, kWrapClamp, 5.0f, 1.0f, true},
                                           WrapCase{kWrapClamp, kWrapPingPong, -5.0f, 0.0f, true}));

TEST(AnimationCurve, WrapTimeMapsIntoRange)
{
    // With a range from 0 to 1, ping-pong mirrors the time at each end (1.25 to 0.75, -0.25 to
    // 0.25), repeat shifts it by whole lengths (-0.25 to 0.75) and clamp stops at the nearer end.
    // A time already in range comes back unchanged.
    struct Case
    {
        int mode;
        float time;
        float expected;
    } cases[] = {
        {kWrapPingPong, 1.25f, 0.75f}, {kWrapPingPong, 2.25f, 0.25f}, {kWrapPingPong, -0.25f, 0.25f},
        {kWrapLoop, 1.25f, 0.25f},     {kWrapLoop, -0.25f, 0.75f},    {kWrapClamp, 3.0f, 1.0f},
        {kWrapClamp, -3.0f, 0.0f},     {kWrapDefault, 2.5f, 0.5f},    {kWrapLoop, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        const AnimationCurve curve = UnitCurve(c.mode, c.mode);
        EXPECT_FLOAT_EQ(c.expected, curve.WrapTime(c.time)) << "mode " << c.mode << " t=" << c.time;
    }
}

TEST(AnimationCurve, ClampBeforeFirstKeyCachesConstantSegmentReachingBack1000)
{
    AnimationCurve curve = UnitCurve();
    EXPECT_EQ(0.0f, curve.Evaluate(-3.0f));
    // The cached start is the requested time minus 1000, here -3 - 1000, and the end is the first
    // key's time.
    EXPECT_EQ(-1003.0f, curve.GetEvaluationCache().segmentStart);
    EXPECT_EQ(0.0f, curve.GetEvaluationCache().segmentEnd);
    // Hits the cached segment: nothing is recomputed.
    EXPECT_EQ(0.0f, curve.Evaluate(-900.0f));
    // Had the segment been rebuilt for -900, its start would now be -1900.
    EXPECT_EQ(-1003.0f, curve.GetEvaluationCache().segmentStart);
    // Beyond it a new constant segment is cached.
    EXPECT_EQ(0.0f, curve.Evaluate(-1010.0f));
    EXPECT_EQ(-2010.0f, curve.GetEvaluationCache().segmentStart);
}

TEST(AnimationCurve, UncachedModeLeavesAFilledCacheUntouched)
{
    AnimationCurve curve = UnitCurve(kWrapDefault, kWrapDefault);
    curve.Evaluate(0.5f);
    // Taken as a copy, so the later evaluation cannot change what it is compared with.
    const AnimationCurve::Cache before = curve.GetEvaluationCache();
    EXPECT_NEAR(0.15625f, curve.Evaluate(1.25f), 1e-6f);
    EXPECT_EQ(before.segmentStart, curve.GetEvaluationCache().segmentStart);
    EXPECT_EQ(before.segmentEnd, curve.GetEvaluationCache().segmentEnd);
    EXPECT_EQ(before.segmentIndex, curve.GetEvaluationCache().segmentIndex);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(0.5f));
    EXPECT_EQ(0.0f, empty.EvaluateClamp(0.5f));
    AnimationCurveVec3 emptyVec;
    EXPECT_EQ(Vector3f(0, 0, 0), emptyVec.EvaluateClamp(1.0f));
    AnimationCurveQuat emptyQuat;
    // An empty quaternion curve gives four zeros, not the identity (0, 0, 0, 1), so the result is
    // not usable as a rotation.
    EXPECT_EQ(Quaternionf(0, 0, 0, 0), emptyQuat.EvaluateClamp(1.0f));

    for (int mode : {kWrapDefault, kWrapLoop, kWrapPingPong, kWrapClampForever})
    {
        // The slopes of 3 must have no effect: extended along them, the curve would give 11.5 at
        // time 2.5. NaN and infinity are in the list because a lone key has to answer before its
        // time takes part in any arithmetic.
        AnimationCurve one = MakeCurve({Key(1.0f, 7.0f, 3.0f, 3.0f)}, mode, mode);
        for (float t : {-100.0f, 0.0f, 1.0f, 2.5f, kNaN, kInf})
        {
            EXPECT_EQ(7.0f, one.Evaluate(t)) << "mode " << mode << " t=" << t;
            EXPECT_EQ(7.0f, one.EvaluateClamp(t));
            float uncached;
            one.EvaluateWithoutCache(t, uncached);
            EXPECT_EQ(7.0f, uncached);
        }
    }
}

TEST(AnimationCurve, NaNTimeGivesNaNAndStaysInsideTheKeys)
{
    for (int mode : {kWrapDefault, kWrapLoop, kWrapPingPong, kWrapClampForever})
    {
        AnimationCurve curve = MakeCurve({Key(0.0f, 0.0f), Key(1.0f, 1.0f), Key(2.0f, 4.0f)}, mode, mode);
        const float v = curve.Evaluate(kNaN);
        // Only repeat and clamp are required to return NaN here. For the other two modes the value
        // is left open, and just the later evaluation is checked.
        if (mode == kWrapLoop || mode == kWrapClampForever)
        {
            EXPECT_TRUE(std::isnan(v)) << "mode " << mode;
        }
        // Holds in each of the modes, since the clamped evaluator does not use them.
        EXPECT_TRUE(std::isnan(curve.EvaluateClamp(kNaN)));
        // The cache a NaN left behind serves no later time.
        EXPECT_EQ(1.0f, curve.Evaluate(1.0f));
    }
}

TEST(AnimationCurve, KeysWithEqualTimesDoNotDivideByZero)
{
    // Possible after reading: keys are not sorted or checked there.
    AnimationCurve curve;
    // AddKey refuses a second key at the same time, so this pair has to go in through Assign. Both
    // the segment and the whole range then have length zero, which threatens the division by
    // segment length as well as the wrapping by range length.
    KeyframeTpl<float> keys[] = {Key(1.0f, 2.0f, 1.0f, 1.0f), Key(1.0f, 5.0f, 1.0f, 1.0f)};
    curve.Assign(keys, keys + 2);
    for (int mode : {kWrapDefault, kWrapLoop, kWrapPingPong, kWrapClampForever})
    {
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        // These times lie before, at and after the only key time. The result has to be finite;
        // which of the two values it comes from is not fixed.
        for (float t : {0.0f, 1.0f, 3.0f})
        {
            EXPECT_TRUE(std::isfinite(curve.Evaluate(t))) << "mode " << mode << " t=" << t;
            float uncached;
            curve.EvaluateWithoutCache(t, uncached);
            EXPECT_TRUE(std::isfinite(uncached)) << "mode " << mode << " t=" << t;
        }
    }
}

// --- stepped segments ------------------------------------------------------------------------

TEST(AnimationCurve, PositiveInfinitySlopeStepsTheSegment)
{
    // Positive infinity on either side of the segment is enough to step it. Negative infinity is
    // not a step marker, as the last case shows.
    struct Case
    {
        float leftOut;
        float rightIn;
        bool stepped;
    } cases[] = {{kInf, 0.0f, true}, {0.0f, kInf, true}, {kInf, kInf, true}, {-kInf, 0.0f, false}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0.0f, 2.0f, 0.0f, c.leftOut), Key(1.0f, 6.0f, c.rightIn, 0.0f)});
        float uncached;
        curve.EvaluateWithoutCache(0.5f, uncached);
        if (c.stepped)
        {
            EXPECT_EQ(2.0f, curve.Evaluate(0.5f));
            // A stepped segment holds the left value right up to the right key, with no blend near
            // the end.
            EXPECT_EQ(2.0f, curve.Evaluate(0.9999f));
            EXPECT_EQ(2.0f, uncached);
            EXPECT_EQ(6.0f, curve.Evaluate(1.0f)); // the right key's time is not held
        }
        else
        {
            // This rules out the held left value and nothing more: NaN also compares unequal to 2.
            EXPECT_NE(2.0f, curve.Evaluate(0.5f));
            EXPECT_NE(2.0f, uncached);
        }
    }
}

TEST(AnimationCurve, VectorCurveStepsPerComponent)
{
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0));
    // Only y is marked. With flat slopes x and z reach 0.5 halfway between the keys, while y stays
    // at the left key's 0.
    a.outSlope = Vector3f(0, kInf, 0);
    curve.AddKey(a);
    curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 1, 1)));
    const Vector3f v = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(0.5f, v.x);
    EXPECT_EQ(0.0f, v.y);
    EXPECT_FLOAT_EQ(0.5f, v.z);

    Vector3f value(0.5f, 0.5f, 0.5f);
    // The helper corrects a value that was already interpolated: it puts the left key's value into
    // the stepped component and leaves the others as they were.
    HandleSteppedCurve(curve.GetKey(0), curve.GetKey(1), value);
    EXPECT_EQ(Vector3f(0.5f, 0.0f, 0.5f), value);
    Vector3f slope(1, 1, 1);
    // For slopes the stepped component becomes +infinity, so the step marker survives in the
    // computed slope.
    HandleSteppedTangent(curve.GetKey(0), curve.GetKey(1), slope);
    EXPECT_EQ(Vector3f(1, kInf, 1), slope);
}

TEST(AnimationCurve, QuaternionCurveStepsAsAWholeButMarksSlopesPerComponent)
{
    AnimationCurveQuat curve;
    const Quaternionf q0(0, 0, 0, 1), q1(0, 0.70710677f, 0, 0.70710677f);
    KeyframeTpl<Quaternionf> a(0.0f, q0);
    // The marked component z is 0 in both keys, so holding z alone would not give q0. The result
    // equals q0 only if y and w are held as well, which makes the whole rotation step at once.
    a.outSlope = Quaternionf(0, 0, kInf, 0);
    curve.AddKey(a);
    curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, q1));
    EXPECT_EQ(q0, curve.EvaluateClamp(0.5f));

    Quaternionf value(0.1f, 0.2f, 0.3f, 0.4f);
    HandleSteppedCurve(curve.GetKey(0), curve.GetKey(1), value);
    EXPECT_EQ(q0, value);
    Quaternionf slope(1, 1, 1, 1);
    // Slopes are treated per component even for quaternions: z alone becomes infinite and the
    // other three keep their 1.
    HandleSteppedTangent(curve.GetKey(0), curve.GetKey(1), slope);
    EXPECT_EQ(Quaternionf(1, 1, kInf, 1), slope);
}

// --- clamped evaluation ------------------------------------------------------------------------

TEST(AnimationCurve, EvaluateClampHoldsEndValuesAndCachesConstants)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 2, 3)));
    curve.AddKey(KeyframeTpl<Vector3f>(3.0f, Vector3f(5, 6, 7)));
    // If repeat were applied, time 10 would wrap to 2 and give (3, 4, 5) in place of the last
    // key's value.
    curve.SetPostInfinity(kWrapLoop); // not used by the clamped evaluator

    EXPECT_EQ(Vector3f(5, 6, 7), curve.EvaluateClamp(3.0f)); // at the last key: inside
    EXPECT_EQ(Vector3f(5, 6, 7), curve.EvaluateClamp(10.0f));
    // After the last key the constant segment has no end, so it can serve later times without
    // being rebuilt. Before the first key it reaches back just 1000 from the requested time, here
    // from -4 to -1004.
    EXPECT_EQ(3.0f, curve.GetClampEvaluationCache().segmentStart);
    EXPECT_EQ(kInf, curve.GetClampEvaluationCache().segmentEnd);

    EXPECT_EQ(Vector3f(1, 2, 3), curve.EvaluateClamp(-4.0f));
    EXPECT_EQ(-1004.0f, curve.GetClampEvaluationCache().segmentStart);
    EXPECT_EQ(1.0f, curve.GetClampEvaluationCache().segmentEnd);

    // Time 2 is halfway between the keys at 1 and 3, and with flat slopes each component is the
    // mean of its two values. It also shows that the constant segment cached for -4 is not used
    // past its end at 1.
    const Vector3f mid = curve.EvaluateClamp(2.0f);
    EXPECT_FLOAT_EQ(3.0f, mid.x);
    EXPECT_FLOAT_EQ(4.0f, mid.y);
    EXPECT_FLOAT_EQ(5.0f, mid.z);
    // The clamped evaluator never touches the other cache.
    EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache()));
}

// --- the cache never changes a result ---------------------------------------------------------

TEST(AnimationCurve, CacheGivesExactlyTheFreshResultInRangeAndClamped)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        // RandomCurve leaves the wrap modes at clamp, so no time is shifted and the results can be
        // compared for exact equality. Stepped segments are included.
        AnimationCurve cached = RandomCurve(seed, true);
        AnimationCurve fresh = cached;
        const std::pair<float, float> range = cached.GetRange();

        // Monotone sweep, then random times: the cache must be exercised (hits) and invisible.
        int hits = 0;
        // The step of 0.003 is far below the smallest key gap of 0.05, so several samples in a row
        // fall into each segment and the cache gets hits. The sweep starts and ends 3 outside the
        // keys to cover both constant ends.
        for (float t = range.first - 3.0f; t < range.second + 3.0f; t += 0.003f)
        {
            // Asked before Evaluate, because that call may store the very segment containing t and
            // each sample would then count as a hit.
            hits += cached.GetEvaluationCache().Contains(t) ? 1 : 0;
            ASSERT_EQ(FreshEvaluate(fresh, t), cached.Evaluate(t)) << "seed " << seed << " t=" << t;
            // Emptied again so that the clamped evaluation on this curve also starts without a
            // stored segment or search hint.
            fresh.InvalidateCache();
            ASSERT_EQ(fresh.EvaluateClamp(t), cached.EvaluateClamp(t)) << "seed " << seed << " t=" << t;
        }
        EXPECT_GT(hits, 1000);

        // Random jumps leave the cached segment far from the next time, in both directions, which
        // the rising sweep does not do.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> time(range.first - 3.0f, range.second + 3.0f);
        for (int i = 0; i < 3000; ++i)
        {
            const float t = time(rng);
            ASSERT_EQ(FreshEvaluate(fresh, t), cached.Evaluate(t)) << "seed " << seed << " t=" << t;
            fresh.InvalidateCache();
            ASSERT_EQ(fresh.EvaluateClamp(t), cached.EvaluateClamp(t)) << "seed " << seed << " t=" << t;
        }
        // Every key time itself.
        for (const auto& key : cached.GetKeys())
            ASSERT_EQ(FreshEvaluate(fresh, key.time), cached.Evaluate(key.time));
    }
}

TEST(AnimationCurve, CacheAgreesWithFreshResultWhenWrapping)
{
    // Wrapped segments are cached at a shifted position; the shift is recomputed from each new
    // time, so results may differ by float rounding of the time, never more.
    for (int mode : {kWrapLoop, kWrapPingPong, kWrapDefault})
    {
        // No stepped segments here: a time rounded across a step would change the result by a
        // whole key difference, far more than the 2e-4 allowed.
        AnimationCurve cached = RandomCurve(7, false);
        cached.SetPreInfinity(mode);
        cached.SetPostInfinity(mode);
        AnimationCurve fresh = cached;
        const std::pair<float, float> range = cached.GetRange();
        // Going two lengths past either end makes repeat cross its seam more than once and lets
        // ping-pong run both backwards and forwards.
        const float length = range.second - range.first;
        for (float t = range.first - 2.0f * length; t < range.second + 2.0f * length; t += 0.004f)
            ASSERT_NEAR(FreshEvaluate(fresh, t), cached.Evaluate(t), 2e-4f) << "mode " << mode << " t=" << t;

        std::mt19937 rng(11);
        std::uniform_real_distribution<float> time(range.first - 2.0f * length, range.second + 2.0f * length);
        for (int i = 0; i < 3000; ++i)
        {
            const float t = time(rng);
            ASSERT_NEAR(FreshEvaluate(fresh, t), cached.Evaluate(t), 2e-4f) << "mode " << mode << " t=" << t;
        }
    }
}

TEST(AnimationCurve, CachedAndUncachedPathsAgree)
{
    AnimationCurve curve = RandomCurve(5, true);
    const std::pair<float, float> range = curve.GetRange();
    for (float t = range.first; t < range.second; t += 0.01f)
    {
        float uncached;
        curve.EvaluateWithoutCache(t, uncached);
        // The two paths have to agree closely, not bit for bit as a cached and a fresh Evaluate
        // do.
        ASSERT_NEAR(uncached, curve.Evaluate(t), 1e-3f) << "t=" << t;
    }
}

TEST(AnimationCurve, VectorAndQuaternionClampCacheNeverChangesResult)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    AnimationCurveVec3 vec;
    AnimationCurveQuat quat;
    for (int i = 0; i < 10; ++i)
    {
        // The braces matter: a braced list is evaluated from left to right, so the random numbers
        // go to x, y and z in a fixed order. With parentheses the order of the calls would be up
        // to the compiler.
        KeyframeTpl<Vector3f> v(i * 0.5f, Vector3f{value(rng), value(rng), value(rng)});
        // Steps y from key 4 to key 5, times 2 to 2.5.
        v.outSlope = Vector3f{value(rng), i == 4 ? kInf : value(rng), value(rng)};
        vec.AddKey(v);
        KeyframeTpl<Quaternionf> q(i * 0.5f, Quaternionf{value(rng), value(rng), value(rng), value(rng)});
        // Steps the segment before key 6, times 2.5 to 3. One infinite component holds the whole
        // quaternion there.
        q.inSlope = Quaternionf{value(rng), value(rng), i == 6 ? kInf : value(rng), value(rng)};
        quat.AddKey(q);
    }
    AnimationCurveVec3 freshVec = vec;
    AnimationCurveQuat freshQuat = quat;
    std::uniform_real_distribution<float> time(-1.0f, 5.5f);
    for (int i = 0; i < 4000; ++i)
    {
        // The first 2000 times sweep from -1 to about 5.5 and the rest jump at random. The keys
        // span 0 to 4.5, so both parts also reach the constant ends.
        const float t = i < 2000 ? -1.0f + i * 0.00325f : time(rng);
        freshVec.InvalidateCache();
        freshQuat.InvalidateCache();
        ASSERT_EQ(freshVec.EvaluateClamp(t), vec.EvaluateClamp(t)) << "t=" << t;
        ASSERT_EQ(freshQuat.EvaluateClamp(t), quat.EvaluateClamp(t)) << "t=" << t;
    }
}

// --- key search ------------------------------------------------------------------------------

TEST(AnimationCurve, FindIndexForSamplingIgnoresTheHintForTheResult)
{
    // Square key times (0, 1, 4, up to 64) make the gaps uneven, so an index cannot be found by
    // simple scaling of the time.
    AnimationCurve curve;
    for (int i = 0; i < 9; ++i)
        curve.AddKey(Key(static_cast<float>(i * i), 0.0f));
    const int n = curve.GetKeyCount();
    std::vector<float> times;
    for (const auto& key : curve.GetKeys())
    {
        times.push_back(key.time);
        times.push_back(key.time + 0.5f);
    }
    times.push_back(1000.0f);

    for (float t : times)
    {
        AnimationCurve::Cache noHint;
        // An index of -1 stands for no hint. This result is first checked against the keys
        // themselves and then serves as the reference for each hint below.
        noHint.segmentIndex = -1;
        int expectedLeft, expectedRight;
        curve.FindIndexForSampling(noHint, t, expectedLeft, expectedRight);
        // The left key is the last key at or before t; past the last key both are the last.
        ASSERT_LE(curve.GetKey(expectedLeft).time, t);
        // The last key's own time belongs here: at 64 both indices are 8. At 4.5, by contrast,
        // left is 2 and right is 3.
        if (t >= curve.GetKey(n - 1).time)
        {
            EXPECT_EQ(n - 1, expectedLeft);
            EXPECT_EQ(n - 1, expectedRight);
        }
        else
        {
            EXPECT_EQ(expectedLeft + 1, expectedRight);
            EXPECT_LT(t, curve.GetKey(expectedRight).time);
        }

        for (int hint = -1; hint <= n + 4; ++hint) // past the keys: a stale hint
        {
            AnimationCurve::Cache cache;
            cache.segmentIndex = hint;
            int left, right;
            curve.FindIndexForSampling(cache, t, left, right);
            EXPECT_EQ(expectedLeft, left) << "t=" << t << " hint " << hint;
            EXPECT_EQ(expectedRight, right) << "t=" << t << " hint " << hint;
        }
    }
}

TEST(AnimationCurve, FindIndexIsStrictlyInsideTheRange)
{
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0)});
    struct Case
    {
        float time;
        // An inner key time belongs to the segment on its left, so 1 gives 0. FindIndexForSampling
        // decides the other way and takes the key at that time as the left one. Both end times
        // count as outside and give -1.
        int expected;
    } cases[] = {{-1.0f, -1}, {0.0f, -1}, {0.5f, 0}, {1.0f, 0}, {1.5f, 1}, {2.999f, 2}, {3.0f, -1}, {4.0f, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, curve.FindIndex(c.time)) << "t=" << c.time;
    // With fewer than two keys there is no segment to lie in.
    EXPECT_EQ(-1, MakeCurve({Key(0, 0)}).FindIndex(0.0f));
    EXPECT_EQ(-1, AnimationCurve().FindIndex(0.0f));
}

TEST(AnimationCurve, FindIndexWithHintMatchesSearchAndClampsOutside)
{
    AnimationCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.AddKey(Key(static_cast<float>(i), 0.0f));
    const int n = curve.GetKeyCount();
    for (float t : {-2.0f, 0.25f, 1.5f, 3.75f, 4.5f, 6.1f, 8.9f, 12.0f})
    {
        // Outside the keys this overload gives the first or last segment, 0 or n - 2 = 8, where
        // the one without a cache gives -1. No listed time falls on an inner key, so rounding down
        // names the segment without doubt: 6.1 gives 6.
        const int expected = t <= 0.0f ? 0 : (t >= 9.0f ? n - 2 : static_cast<int>(std::floor(t)));
        for (int hint = -1; hint <= n + 2; ++hint)
        {
            AnimationCurve::Cache cache;
            cache.segmentIndex = hint;
            EXPECT_EQ(expected, curve.FindIndex(cache, t)) << "t=" << t << " hint " << hint;
        }
    }
    AnimationCurve::Cache cache;
    // A single key gives 0, although n - 2 would be -1 here.
    EXPECT_EQ(0, MakeCurve({Key(0, 0)}).FindIndex(cache, 5.0f));
}

// --- editing ---------------------------------------------------------------------------------

TEST(AnimationCurve, AddKeyKeepsTimesSortedAndUnique)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(2, 2)});
    // Fills the cache, so that finding it empty below means AddKey emptied it.
    curve.Evaluate(1.0f);
    EXPECT_EQ(-1, curve.AddKey(Key(2.0f, 9.0f)));
    EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache())); // emptied even when refused
    EXPECT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(2.0f, curve.GetKey(1).value);

    struct Case
    {
        float time;
        // The keys go in one after another, so each index counts those added before it. Starting
        // from 0 and 2, time 1 lands at index 1, -1 at 0, 5 at 4, and 1.5 at 3, between 1 and 2.
        int index;
    } cases[] = {{1.0f, 1}, {-1.0f, 0}, {5.0f, 4}, {1.5f, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, curve.AddKey(Key(c.time, 0.0f))) << "t=" << c.time;
    const float expected[] = {-1.0f, 0.0f, 1.0f, 1.5f, 2.0f, 5.0f};
    ASSERT_EQ(6, curve.GetKeyCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], curve.GetKey(i).time);
}

TEST(AnimationCurve, RemoveKeysErasesARunAndEmptiesCaches)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2), Key(3, 3), Key(4, 4)});
    curve.Evaluate(2.5f);
    curve.EvaluateClamp(2.5f);
    // The end index is exclusive: keys 1 and 2 go, and the key at time 3 moves down to index 1.
    curve.RemoveKeys(1, 3);
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(3.0f, curve.GetKey(1).time);
    EXPECT_EQ(4.0f, curve.GetKey(2).time);
    EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache()));
    EXPECT_TRUE(IsEmpty(curve.GetClampEvaluationCache()));
    EXPECT_EQ(3.0f, curve.Evaluate(3.0f));
}

TEST(AnimationCurve, StripInvalidKeysRemovesNonFiniteTimesAndValuesOnly)
{
    AnimationCurve curve;
    // Four of the seven keys have to go: two with a NaN or infinite time and two with a NaN or
    // infinite value. The key at time 2 stays, although both of its slopes are infinite.
    KeyframeTpl<float> keys[] = {Key(0, 0),     Key(1, kNaN), Key(kInf, 1), Key(2, 2, kInf, -kInf),
                                 Key(3, -kInf), Key(kNaN, 0), Key(4, 4)};
    curve.Assign(keys, keys + 7);
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(2.0f, curve.GetKey(1).time);
    EXPECT_EQ(kInf, curve.GetKey(1).inSlope); // slopes mark stepped segments: kept
    EXPECT_EQ(4.0f, curve.GetKey(2).time);

    AnimationCurveVec3 vec;
    KeyframeTpl<Vector3f> v0(0.0f, Vector3f(1, kNaN, 1)), v1(1.0f, Vector3f(1, 1, 1));
    vec.AddKey(v0);
    vec.AddKey(v1);
    // One NaN component is enough to drop the whole key, here the one at time 0.
    vec.StripInvalidKeys();
    ASSERT_EQ(1, vec.GetKeyCount());
    EXPECT_EQ(1.0f, vec.GetKey(0).time);
}

TEST(AnimationCurve, AssignStripsAndEmptiesCachesButDoesNotSort)
{
    AnimationCurve curve = UnitCurve();
    curve.Evaluate(0.5f);
    // The times descend and stay that way after Assign. Evaluation expects ascending times, so
    // putting the keys in order is up to the caller.
    KeyframeTpl<float> keys[] = {Key(3, 1), Key(1, 2)};
    curve.Assign(keys, keys + 2);
    EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache()));
    ASSERT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(3.0f, curve.GetKey(0).time);
}

TEST(AnimationCurve, RangeOfEmptyCurveIsInverted)
{
    const std::pair<float, float> empty = AnimationCurve().GetRange();
    // With first above second no time lies inside, and merging this range into another by minimum
    // and maximum leaves the other unchanged.
    EXPECT_EQ(kInf, empty.first);
    EXPECT_EQ(-kInf, empty.second);
    const std::pair<float, float> range = MakeCurve({Key(-1, 0), Key(4, 0)}).GetRange();
    EXPECT_EQ(-1.0f, range.first);
    EXPECT_EQ(4.0f, range.second);
}

TEST(AnimationCurve, WrapModeMappingBetweenScriptAndInternalValues)
{
    struct Case
    {
        int script;
        int internal;
        // The mapping loses information: 1, 3, 5, 8 and -1 are all stored as 2 and read back as 8.
        // Only 0, 2 and 4 come back as they were set.
        int readBack;
    } cases[] = {{0, 3, 0}, {1, 2, 8}, {2, 1, 2}, {3, 2, 8}, {4, 0, 4}, {5, 2, 8}, {8, 2, 8}, {-1, 2, 8}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = UnitCurve();
        curve.Evaluate(0.5f);
        curve.EvaluateClamp(0.5f);
        // The caches are checked before the second setter runs, so changing the mode on one side
        // alone has to empty both.
        curve.SetPreInfinity(c.script);
        EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache()));
        EXPECT_TRUE(IsEmpty(curve.GetClampEvaluationCache()));
        curve.SetPostInfinity(c.script);
        EXPECT_EQ(c.internal, curve.GetInternalPreInfinity()) << "script " << c.script;
        EXPECT_EQ(c.internal, curve.GetInternalPostInfinity()) << "script " << c.script;
        EXPECT_EQ(c.readBack, curve.GetPreInfinity()) << "script " << c.script;
        EXPECT_EQ(c.readBack, curve.GetPostInfinity()) << "script " << c.script;
    }
}

TEST(AnimationCurve, ScaleCurveTimeStretchesTimesAndFlattensSlopes)
{
    AnimationCurve curve =
        MakeCurve({Key(0.0f, 0.0f, 0.0f, 2.0f), Key(1.0f, 1.0f, 0.5f, 4.0f), Key(2.0f, 3.0f, kInf, 0.0f)});
    const float before = curve.Evaluate(0.3f);
    ScaleCurveTime(curve, 2.0f);
    EXPECT_TRUE(IsEmpty(curve.GetEvaluationCache()));
    EXPECT_EQ(2.0f, curve.GetKey(1).time);
    EXPECT_EQ(4.0f, curve.GetKey(2).time);
    // Times are doubled, so slopes are halved to keep the shape: 2 becomes 1 and 4 becomes 2.
    // Infinity halved is still infinity, which keeps a stepped segment stepped.
    EXPECT_EQ(1.0f, curve.GetKey(0).outSlope);
    EXPECT_EQ(0.25f, curve.GetKey(1).inSlope);
    EXPECT_EQ(2.0f, curve.GetKey(1).outSlope);
    EXPECT_EQ(kInf, curve.GetKey(2).inSlope); // still stepped
    // The value once found at 0.3 is now at 0.6.
    EXPECT_NEAR(before, curve.Evaluate(0.6f), 1e-5f);
    // Time 3.9 lies in the stepped segment, now from 2 to 4, which holds the value 1 of its left
    // key.
    EXPECT_EQ(1.0f, curve.Evaluate(3.9f));
}

TEST(AnimationCurve, EqualityComparesKeysModesAndRotationOrder)
{
    const AnimationCurve a = MakeCurve({Key(0, 0, 1, 2), Key(1, 1)});
    AnimationCurve b = a;
    EXPECT_TRUE(a == b);
    b.Evaluate(0.5f); // caches do not count
    EXPECT_TRUE(a == b);
    // From here b is reset from a before each further change, so each check depends on a single
    // difference.
    b.SetRotationOrder(0);
    EXPECT_FALSE(a == b);
    b = a;
    // Changes the slope in place through the reference that GetKey returns. One slope is enough to
    // make the curves unequal.
    b.GetKey(0).inSlope = 1.5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.SetPostInfinity(kWrapLoop);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == MakeCurve({Key(0, 0, 1, 2)}));
}

// --- serialised form -------------------------------------------------------------------------

TEST(AnimationCurve, TransferDescribesFieldsInOrder)
{
    using curve_test::RecordedField;
    AnimationCurve curve;
    curve_test::RecordingTransfer recorder;
    curve.Transfer(recorder);
    EXPECT_EQ(2, recorder.version);
    // The order is part of the stored format: the key array with its element fields nested below
    // it, then the two modes, then the rotation order. Renaming or moving a field changes the
    // layout that saved data is read with.
    const std::vector<RecordedField> expected = {
        {"m_Curve", "vector", 1},           {"m_Curve/data", "Keyframe", 0},      {"m_Curve/data/time", "float", 0},
        {"m_Curve/data/value", "float", 0}, {"m_Curve/data/inSlope", "float", 0}, {"m_Curve/data/outSlope", "float", 0},
        {"m_PreInfinity", "int", 1},        {"m_PostInfinity", "int", 1},         {"m_RotationOrder", "int", 1},
    };
    EXPECT_EQ(expected, recorder.fields);
    EXPECT_TRUE(recorder.alignedAfter.empty());

    AnimationCurveQuat quat;
    curve_test::RecordingTransfer quatRecorder;
    quat.Transfer(quatRecorder);
    // Entries 3 and 5 are the value and outSlope fields of the list above. Their type name follows
    // the curve's value type.
    EXPECT_EQ((RecordedField{"m_Curve/data/value", "Quaternionf", 0}), quatRecorder.fields[3]);
    EXPECT_EQ((RecordedField{"m_Curve/data/outSlope", "Quaternionf", 0}), quatRecorder.fields[5]);
}

TEST(AnimationCurve, StreamLayoutAndRoundTrip)
{
    AnimationCurve curve =
        MakeCurve({Key(0.5f, 1.0f, 2.0f, 3.0f), Key(1.5f, 4.0f, kInf, 6.0f)}, kWrapPingPong, kWrapLoop);
    curve.SetRotationOrder(1);
    curve_test::StreamWriter writer;
    curve.Transfer(writer);
    // A count of 4 bytes, two keys of four floats each, and three 4-byte integers, 48 bytes in
    // total.
    ASSERT_EQ(4u + 2u * 16u + 12u, writer.bytes.size());

    int32_t count;
    std::memcpy(&count, writer.bytes.data(), 4);
    EXPECT_EQ(2, count);
    float key1[4];
    // Skips the count and the first key, so the second key starts at byte 20.
    std::memcpy(key1, writer.bytes.data() + 4 + 16, 16);
    EXPECT_EQ(1.5f, key1[0]);
    EXPECT_EQ(4.0f, key1[1]);
    EXPECT_EQ(kInf, key1[2]);
    EXPECT_EQ(6.0f, key1[3]);
    int32_t tail[3];
    // The integers start after the count and both keys, at 4 + 32 = 36. The modes are stored as
    // internal values, not as the script values passed in above.
    std::memcpy(tail, writer.bytes.data() + 36, 12);
    EXPECT_EQ(0, tail[0]); // internal ping-pong
    EXPECT_EQ(1, tail[1]); // internal repeat
    EXPECT_EQ(1, tail[2]);

    // The target already has other keys, other modes and filled caches, so the read has to replace
    // the contents and drop cached segments of the old keys.
    AnimationCurve read = UnitCurve();
    read.Evaluate(0.5f);
    read.EvaluateClamp(0.5f);
    curve_test::StreamReader reader(writer.bytes.data(), writer.bytes.size());
    read.Transfer(reader);
    ASSERT_FALSE(reader.Failed());
    EXPECT_TRUE(read == curve);
    EXPECT_TRUE(IsEmpty(read.GetEvaluationCache()));
    EXPECT_TRUE(IsEmpty(read.GetClampEvaluationCache()));

    AnimationCurveVec3 vec;
    vec.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
    curve_test::StreamWriter vecWriter;
    vec.Transfer(vecWriter);
    // A vector key takes 40 bytes: 4 for the time and 12 each for the value and both slopes.
    EXPECT_EQ(4u + 40u + 12u, vecWriter.bytes.size());
}

TEST(AnimationCurve, ReadingKeepsStoredModesAndKeyOrder)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
    curve_test::StreamWriter writer;
    curve.Transfer(writer);
    // Stored data the API could not produce: an unknown wrap mode and keys out of order.
    const int32_t unknownMode = 7;
    // Byte 36 holds the mode before the first key, as in the layout test above.
    std::memcpy(writer.bytes.data() + 36, &unknownMode, 4);
    std::vector<uint8_t> swapped(writer.bytes);
    // Both copies read from the untouched writer bytes, so the two 16-byte keys change places
    // without a temporary.
    std::memcpy(swapped.data() + 4, writer.bytes.data() + 20, 16);
    std::memcpy(swapped.data() + 20, writer.bytes.data() + 4, 16);

    AnimationCurve read;
    curve_test::StreamReader reader(swapped.data(), swapped.size());
    read.Transfer(reader);
    ASSERT_FALSE(reader.Failed());
    EXPECT_EQ(7, read.GetInternalPreInfinity());
    // The stored 7 is kept as it is, but the script side sees 8, the same value it gets for clamp.
    EXPECT_EQ(8, read.GetPreInfinity());
    EXPECT_EQ(1.0f, read.GetKey(0).time);
    EXPECT_EQ(0.0f, read.GetKey(1).time);
    // Evaluating unsorted keys is wrong but stays inside the key array.
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f})
    {
        // The results are dropped, since only staying within the two keys matters here. The times
        // cover both ends, the key times and the gap between them.
        read.Evaluate(t);
        read.EvaluateClamp(t);
    }
}
} // namespace AnimationCurveTests

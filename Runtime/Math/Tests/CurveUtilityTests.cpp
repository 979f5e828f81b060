/*
 * Tests the curve editing helpers: slope smoothing, adding and moving keys, quaternion sign
 * continuity, in-between keys, clipping, and combining a scalar curve into one component of a
 * vector or quaternion curve. The tests build small curves whose slopes can be worked out by hand,
 * apply one helper and then inspect the keys. Where a helper changes a curve in place, many tests
 * first fill its evaluation caches and afterwards require them to be empty, since a stale cache
 * would let evaluation return the old segment. Refused operations are checked as well, including
 * what they leave behind.
 */
#include "Runtime/Math/CurveUtility.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/CurveTestKeys.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace CurveUtilityTests
{
namespace
{
using namespace CurveTestKeys;

// Lets vector and quaternion tests build keys without naming the key type. The slopes stay as the
// constructor sets them, and the loop frame test relies on those being zero.
template<class T>
KeyframeTpl<T> KeyT(float time, const T& value)
{
    return KeyframeTpl<T>(time, value);
}

// Fills both caches so that a test can see whether an operation emptied them.
template<class T>
void FillCaches(AnimationCurveTpl<T>& curve)
{
    // Evaluate is called just for float curves, while EvaluateClamp runs for every value type. For
    // the other types the first cache therefore keeps the state it had.
    if constexpr (std::is_same_v<T, float>)
        curve.Evaluate(curve.GetRange().first);
    curve.EvaluateClamp(curve.GetRange().first);
}

// An infinite segmentStart marks a cache that holds no segment. Both caches have to be in that
// state, because Evaluate and EvaluateClamp each keep their own.
template<class T>
bool CachesEmpty(const AnimationCurveTpl<T>& curve)
{
    return curve.GetEvaluationCache().segmentStart == kInf && curve.GetClampEvaluationCache().segmentStart == kInf;
}

// Requires the same slope on both sides of the key, which is what smoothing produces. A key with a
// broken tangent fails one of the two checks.
void ExpectSlope(const AnimationCurve& curve, int key, float slope)
{
    EXPECT_FLOAT_EQ(slope, curve.GetKey(key).inSlope) << "key " << key;
    EXPECT_FLOAT_EQ(slope, curve.GetKey(key).outSlope) << "key " << key;
}

// Compares component by component, so q and -q count as different although they describe the same
// rotation. The continuity tests depend on that. A tolerance of 0 demands exact equality.
void ExpectNear(const Quaternionf& expected, const Quaternionf& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "component " << i;
}
} // namespace

// --- smooth slopes -----------------------------------------------------------------------------

TEST(CurveUtility, SmoothSlopeWeightsTheTwoSecants)
{
    // The secants around key 1 are 1 and -1. The incoming one is weighted by (1 + w) / 2 and the
    // outgoing one by (1 - w) / 2, so w = 0.5 gives 0.75 - 0.25 = 0.5. A weight of 3 gives 2 + 1 =
    // 3, which shows that weights are not clamped.
    struct Case
    {
        float weight;
        float slope;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {0.5f, 0.5f}, {3.0f, 3.0f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0)});
        FillCaches(curve);
        RecalculateSplineSlope(curve, 1, c.weight);
        ExpectSlope(curve, 1, c.slope);
        EXPECT_TRUE(CachesEmpty(curve));
        ExpectSlope(curve, 0, 0.0f); // neighbours untouched
    }
}

TEST(CurveUtility, SmoothSlopeAtTheEndsUsesTheOneSecant)
{
    // An end key has one neighbour, so the weight has no effect and the slope is (4 - 0) / (2 - 0)
    // = 2 at both ends. A curve with a single key has no secant at all and keeps its slopes of 5.
    AnimationCurve curve = MakeCurve({Key(0, 0, 5, 5), Key(2, 4, 5, 5)});
    RecalculateSplineSlope(curve, 0, 0.7f);
    ExpectSlope(curve, 0, 2.0f);
    RecalculateSplineSlope(curve, 1, -0.3f);
    ExpectSlope(curve, 1, 2.0f);

    AnimationCurve one = MakeCurve({Key(0, 0, 5, 5)});
    RecalculateSplineSlope(one, 0, 0.0f);
    ExpectSlope(one, 0, 5.0f);
}

TEST(CurveUtility, SmoothSlopeTreatsVeryShortSecantsAsFlat)
{
    // Keys 1 and 2 lie about 0.000005 apart, below the 0.00001 limit. Dividing by that gap would
    // give a slope near 200000, so the secant counts as 0 instead.
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(1.000005f, 2), Key(3, 2)});
    RecalculateSplineSlope(curve, 1, 0.0f);
    ExpectSlope(curve, 1, 0.5f); // incoming 1, outgoing counts as 0
    RecalculateSplineSlope(curve, 2, 0.0f);
    ExpectSlope(curve, 2, 0.0f);
}

TEST(CurveUtility, QuaternionSmoothSlopeAndSafeDeltaDivide)
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyT(0.0f, Quaternionf(0, 0, 0, 1)));
    curve.AddKey(KeyT(1.0f, Quaternionf(0, 1, 0, 0)));
    curve.AddKey(KeyT(3.0f, Quaternionf(1, 1, 0, 0)));
    RecalculateSplineSlopeT<Quaternionf>(curve, 1, 0.0f);
    // Mean of (0, 1, 0, -1) / 1 and (1, 0, 0, 0) / 2, per component.
    ExpectNear(Quaternionf(0.25f, 0.5f, 0.0f, -0.5f), curve.GetKey(1).outSlope);
    ExpectNear(curve.GetKey(1).outSlope, curve.GetKey(1).inSlope, 0.0f);

    const Quaternionf q(1, 2, 3, 4);
    ExpectNear(Quaternionf(0.5f, 1, 1.5f, 2), SafeDeltaDivide(q, 2.0f), 0.0f);
    // The limit itself, 0.00001, still yields zero, and a tiny negative step is judged by its
    // magnitude.
    for (float dt : {0.0f, 0.00001f, -0.000005f})
        EXPECT_EQ(Quaternionf(0, 0, 0, 0), SafeDeltaDivide(q, dt)) << "dt=" << dt;
}

TEST(CurveUtility, LoopSlopesMeasureTheSeamThroughTheLoopLength)
{
    // Keys (0, 0), (1, 2) and the loop frame (3, 0): before key 0 lies key 1 one loop earlier
    // (time -2), after the loop frame key 1 one loop later (time 4).
    AnimationCurve curve = MakeCurve({Key(0, 0, 9, 7), Key(1, 2)});
    FillCaches(curve);
    AddLoopingFrame(curve, 3.0f);
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(3.0f, curve.GetKey(2).time);
    EXPECT_EQ(0.0f, curve.GetKey(2).value);
    ExpectSlope(curve, 0, 0.5f); // (-1 + 2) / 2
    ExpectSlope(curve, 2, 0.5f); // the seam is smooth: same slope on both sides
    // Key 1 keeps its original slope. Smoothing it would have given (2 - 1) / 2 = 0.5, so the 0
    // proves that the helper recalculates the two seam keys and leaves the inner key alone.
    ExpectSlope(curve, 1, 0.0f);
    EXPECT_TRUE(CachesEmpty(curve));

    // Vector curves smooth every component alike.
    AnimationCurveVec3 vec;
    vec.AddKey(KeyT(0.0f, Vector3f(0, 0, 0)));
    vec.AddKey(KeyT(1.0f, Vector3f(2, 4, -2)));
    AddLoopingFrame(vec, 3.0f);
    ASSERT_EQ(3, vec.GetKeyCount());
    // The same seam rule per component: outgoing secants (2, 4, -2) and incoming ones (-1, -2, 1)
    // average to (0.5, 1, -0.5).
    EXPECT_EQ(Vector3f(0.5f, 1.0f, -0.5f), vec.GetKey(0).outSlope);
    EXPECT_EQ(Vector3f(0.5f, 1.0f, -0.5f), vec.GetKey(2).inSlope);
}

TEST(CurveUtility, AddLoopingFrameCopiesFirstKeyAndIsRefusedAtAnExistingTime)
{
    AnimationCurve curve = MakeCurve({Key(0, 3, 1, 4), Key(2, 5)});
    AddLoopingFrame(curve, 4.0f);
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(3.0f, curve.GetKey(2).value);

    // A key already sits at time 1, so nothing is inserted and that key keeps its value 2 instead
    // of taking the first key's 0. An empty curve has no first key to copy and stays empty.
    AnimationCurve refused = MakeCurve({Key(0, 0), Key(1, 2)});
    AddLoopingFrame(refused, 1.0f);
    EXPECT_EQ(2, refused.GetKeyCount());
    EXPECT_EQ(2.0f, refused.GetKey(1).value);

    AnimationCurve empty;
    AddLoopingFrame(empty, 1.0f);
    EXPECT_EQ(0, empty.GetKeyCount());
}

// --- adding and moving keys -------------------------------------------------------------------

TEST(CurveUtility, AddKeySmoothTangentsSmoothsTheNewKeyAndItsNeighbours)
{
    // The slope of 3 acts as a marker: a key that still shows it at the end was not recalculated.
    AnimationCurve curve = MakeCurve({Key(0, 0, 3, 3), Key(2, 0, 3, 3), Key(4, 8, 3, 3)});
    // The copy proves that a refused insertion at an occupied time leaves the whole curve as it
    // was, including the slopes of the neighbours.
    const AnimationCurve before = curve;
    EXPECT_EQ(-1, AddKeySmoothTangents(curve, 2.0f, 1.0f));
    EXPECT_TRUE(curve == before);

    FillCaches(curve);
    EXPECT_EQ(1, AddKeySmoothTangents(curve, 1.0f, 1.0f));
    ASSERT_EQ(4, curve.GetKeyCount());
    ExpectSlope(curve, 0, 1.0f); // end rule: (1 - 0) / 1
    ExpectSlope(curve, 1, 0.0f); // mean of 1 and -1
    ExpectSlope(curve, 2, 1.5f); // mean of -1 and 4
    ExpectSlope(curve, 3, 3.0f); // not a neighbour: untouched
    EXPECT_TRUE(CachesEmpty(curve));
}

// The key is removed before it is inserted again, and the result is its new index in time order. A
// new time very close to a remaining key falls back to the old time, but one exactly on an end key
// is refused. The removal has already happened by then, so callers that get -1 have lost the key.
TEST(CurveUtility, MoveCurveKey)
{
    struct Case
    {
        float newTime;
        int result;
        float storedTime;
    } cases[] = {
        {0.5f, 1, 0.5f},         {1.999995f, 1, 1.0f}, // within 0.00001 of key 2: keeps its old time
        {0.000005f, 1, 1.0f},                          // within 0.00001 of key 0
        {1.99998f, 1, 1.99998f}, {3.0f, 2, 3.0f},      // outside the remaining range: no snapping
        {-1.0f, 0, -1.0f},       {2.0f, -1, 0.0f},     // the last key's time: refused, the key is gone
        {0.0f, -1, 0.0f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1, 2, 3), Key(2, 2)});
        FillCaches(curve);
        const int result = MoveCurveKey(curve, 1, Key(c.newTime, 5.0f, 6.0f, 7.0f));
        EXPECT_EQ(c.result, result) << "t=" << c.newTime;
        // Checked before the result is looked at, because a refused move has also changed the
        // curve and must empty the caches too.
        EXPECT_TRUE(CachesEmpty(curve));
        if (result < 0)
        {
            EXPECT_EQ(2, curve.GetKeyCount());
            continue;
        }
        ASSERT_EQ(3, curve.GetKeyCount());
        const KeyframeTpl<float>& moved = curve.GetKey(result);
        EXPECT_EQ(c.storedTime, moved.time) << "t=" << c.newTime;
        EXPECT_EQ(5.0f, moved.value);
        EXPECT_EQ(6.0f, moved.inSlope); // slopes are kept as passed
        EXPECT_EQ(7.0f, moved.outSlope);
    }
}

// --- quaternion continuity -------------------------------------------------------------------

TEST(CurveUtility, QuaternionContinuityFlipsAgainstThePreviousKeyStartingFromTheLast)
{
    const Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
    AnimationCurveQuat alternating;
    for (int i = 0; i < 4; ++i)
        alternating.AddKey(KeyT(static_cast<float>(i), i % 2 == 0 ? q : -q));
    FillCaches(alternating);
    EnsureQuaternionContinuityAndRecalculateSlope(alternating);
    for (int i = 0; i < 4; ++i)
    {
        // The sign comparison starts from the last key, which holds -q. Key 0 is flipped to match
        // it and the later keys follow, so all end as -q; starting from key 0 would have given q.
        // Equal values then make the slopes zero.
        EXPECT_EQ(-q, alternating.GetKey(i).value) << "key " << i;
        EXPECT_EQ(Quaternionf(0, 0, 0, 0), alternating.GetKey(i).outSlope) << "key " << i;
    }
    EXPECT_TRUE(CachesEmpty(alternating));

    // The first key points away from the last one: it is the one flipped.
    const Quaternionf a(0, 0, 0, 1), b(0, -0.70710677f, 0, -0.70710677f);
    AnimationCurveQuat pair;
    pair.AddKey(KeyT(0.0f, a));
    pair.AddKey(KeyT(1.0f, b));
    EnsureQuaternionContinuityAndRecalculateSlope(pair);
    EXPECT_EQ(-a, pair.GetKey(0).value);
    EXPECT_EQ(b, pair.GetKey(1).value);
    ExpectNear(b - (-a), pair.GetKey(0).outSlope);
    ExpectNear(b - (-a), pair.GetKey(1).inSlope);
}

TEST(CurveUtility, QuaternionLoopFrameTurnsTowardsTheKeyBeforeIt)
{
    // The last key, -id, has a negative dot product with q1 and is turned to id. The averaged
    // slope is ((q1 - id) - (q1 - id) / 2) / 2, hence the factor of 0.25 below.
    const Quaternionf id(0, 0, 0, 1), q1(0, 0.70710677f, 0, 0.70710677f);
    AnimationCurveQuat curve;
    curve.AddKey(KeyT(0.0f, id));
    curve.AddKey(KeyT(1.0f, q1));
    curve.AddKey(KeyT(3.0f, -id));
    FillCaches(curve);
    EnsureQuaternionContinuityLoopFrame(curve);
    EXPECT_EQ(id, curve.GetKey(2).value);
    // Loop rule: (id - q1) / 2 incoming, (q1 - id) / 1 outgoing (key 1 one loop later).
    ExpectNear((q1 - id) * 0.25f, curve.GetKey(2).outSlope);
    EXPECT_EQ(Quaternionf(0, 0, 0, 0), curve.GetKey(0).outSlope); // other keys untouched
    EXPECT_TRUE(CachesEmpty(curve));

    // With a single key there is no earlier key to turn towards, so its sign stays.
    AnimationCurveQuat single;
    single.AddKey(KeyT(0.0f, -id));
    EnsureQuaternionContinuityLoopFrame(single);
    EXPECT_EQ(-id, single.GetKey(0).value);
}

// --- in-between keys ---------------------------------------------------------------------------

TEST(CurveUtility, InbetweenKeyFollowsTheSegment)
{
    const KeyframeTpl<float> left = Key(0, 1, 0, 2), right = Key(2, 5, -1, 0);
    const AnimationCurve curve = MakeCurve({left, right});

    KeyframeTpl<float> atLeft = CalculateInbetweenKey(left, right, 0.0f);
    EXPECT_EQ(0.0f, atLeft.time);
    EXPECT_EQ(1.0f, atLeft.value);
    // At the left end both slopes take the left key's outgoing slope, not its incoming 0. At the
    // right end the right key's incoming slope of -1 is used in the same way.
    EXPECT_EQ(2.0f, atLeft.outSlope);
    EXPECT_EQ(2.0f, atLeft.inSlope);

    KeyframeTpl<float> atRight = CalculateInbetweenKey(left, right, 2.0f);
    EXPECT_EQ(5.0f, atRight.value);
    EXPECT_EQ(-1.0f, atRight.inSlope);

    for (float t : {0.4f, 1.0f, 1.7f})
    {
        const KeyframeTpl<float> mid = CalculateInbetweenKey(left, right, t);
        AnimationCurve c = curve;
        EXPECT_NEAR(c.Evaluate(t), mid.value, 1e-5f) << "t=" << t;
        const float h = 0.001f;
        // A central difference on the evaluated curve checks the slope independently of the
        // helper's own derivative. The tolerance is wide because subtracting nearby floats loses
        // digits.
        const float numeric = (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2 * h);
        EXPECT_NEAR(numeric, mid.outSlope, 1e-2f) << "t=" << t;
    }
}

TEST(CurveUtility, InbetweenKeyOutsideTheSegmentTakesTheEndValueFlat)
{
    const KeyframeTpl<float> left = Key(0, 1, 3, 2), right = Key(2, 5, -1, 4);
    struct Case
    {
        float time;
        float value;
        bool flat;
    } cases[] = {{-1.0f, 1.0f, true}, {3.0f, 5.0f, true}, {-0.00001f, 1.0f, false}, {2.00001f, 5.0f, false}};
    for (const Case& c : cases)
    {
        const KeyframeTpl<float> key = CalculateInbetweenKey(left, right, c.time);
        EXPECT_EQ(c.time, key.time);
        EXPECT_NEAR(c.value, key.value, 1e-3f) << "t=" << c.time;
        if (c.flat)
        {
            EXPECT_EQ(0.0f, key.inSlope);
            EXPECT_EQ(0.0f, key.outSlope);
        }
        else
            EXPECT_NE(0.0f, key.outSlope);
    }
}

TEST(CurveUtility, InbetweenKeyOnSteppedAndVeryShortSegments)
{
    // An infinite slope marks a stepped segment: the left value holds until the next key, and the
    // new key is stepped on both sides, so splitting the segment keeps its shape.
    const KeyframeTpl<float> stepped = CalculateInbetweenKey(Key(0, 1, 0, kInf), Key(1, 3), 0.5f);
    EXPECT_EQ(1.0f, stepped.value);
    EXPECT_EQ(kInf, stepped.inSlope);
    EXPECT_EQ(kInf, stepped.outSlope);

    const KeyframeTpl<float> shortSegment = CalculateInbetweenKey(Key(0, 0), Key(1e-7f, 1), 0.5e-7f);
    // A segment this short gets a large finite slope in place of its secant, 1 / 1e-7 = 10000000.
    // It must not become infinite, since that would mean a step.
    EXPECT_EQ(5729578.0f, shortSegment.outSlope);

    KeyframeTpl<Vector3f> vl(0.0f, Vector3f(1, 1, 1)), vr(1.0f, Vector3f(3, 3, 3));
    // Vector components step independently: y holds the left value 1 while x and z reach the
    // midpoint 2.
    vl.outSlope = Vector3f(0, kInf, 0);
    const KeyframeTpl<Vector3f> v = CalculateInbetweenKey(vl, vr, 0.5f);
    EXPECT_FLOAT_EQ(2.0f, v.value.x);
    EXPECT_EQ(1.0f, v.value.y);
    EXPECT_FLOAT_EQ(2.0f, v.value.z);
    EXPECT_EQ(kInf, v.outSlope.y);
    EXPECT_NE(kInf, v.outSlope.x);

    KeyframeTpl<Quaternionf> ql(0.0f, Quaternionf(0, 0, 0, 1)), qr(1.0f, Quaternionf(0, 1, 0, 0));
    // The infinity is on the right key's incoming side this time, which makes the segment stepped
    // just as an outgoing one does. Unlike in a vector, one stepped component stops the
    // interpolation of the others.
    qr.inSlope = Quaternionf(0, 0, 0, kInf);
    const KeyframeTpl<Quaternionf> q = CalculateInbetweenKey(ql, qr, 0.5f);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), q.value); // the whole value holds
    EXPECT_EQ(kInf, q.outSlope.w);               // only the stepped component's slope
    EXPECT_NE(kInf, q.outSlope.y);

    const KeyframeTpl<Vector3f> shortVec =
        CalculateInbetweenKey(KeyT(0.0f, Vector3f(0, 0, 0)), KeyT(1e-7f, Vector3f(1, 1, 1)), 0.5e-7f);
    EXPECT_EQ(Vector3f(5729578.0f, 5729578.0f, 5729578.0f), shortVec.outSlope);
}

// --- clipping ------------------------------------------------------------------------------------

TEST(CurveUtility, FindClipKeyPicksTheNearestKeyTiesEarlier)
{
    // Times outside the curve resolve to the first or last key. Halfway between two keys the
    // earlier one wins, so 2.5 gives index 2.
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0)});
    struct Case
    {
        float time;
        int index;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.4f, 0}, {0.5f, 0}, {0.6f, 1}, {2.5f, 2}, {3.0f, 3}, {7.0f, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, FindClipKey(curve, c.time)) << "t=" << c.time;
}

TEST(CurveUtility, ClipAnimationCurveCutsAndShiftsByTheRequestedStart)
{
    struct Case
    {
        float start;
        float end;
        std::vector<float> times;
    } cases[] = {
        {0.5f, 2.5f, {0.0f, 0.5f, 1.5f, 2.0f}},
        {-1.0f, 3.0f, {1.0f, 2.0f, 3.0f, 4.0f}}, // start clamps to key 0, times shift by -1
        {1.0f, 2.0f, {0.0f, 1.0f}},
        {1.0005f, 2.9995f, {-0.0005f, 0.9995f, 1.9995f}}, // ends within 0.001 take the keys
        {0.25f, 0.75f, {0.0f, 0.5f}},
        {2.5f, 10.0f, {0.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        AnimationCurve source = MakeCurve({Key(0, 0, 0, 1), Key(1, 2, 1, 1), Key(2, 1, -1, 0), Key(3, 3)});
        AnimationCurve destination = MakeCurve({Key(9, 9)});
        // This is the script value for looping. The internal getter uses a different numbering and
        // reads it back as 1 below.
        destination.SetPostInfinity(2);
        FillCaches(destination);
        ASSERT_TRUE(ClipAnimationCurve(source, destination, c.start, c.end)) << c.start << ".." << c.end;
        ASSERT_EQ(static_cast<int>(c.times.size()), destination.GetKeyCount()) << c.start << ".." << c.end;
        for (int i = 0; i < destination.GetKeyCount(); ++i)
        {
            EXPECT_NEAR(c.times[i], destination.GetKey(i).time, 1e-6f) << c.start << ".." << c.end << " key " << i;
            // Every clipped key lies on the source curve.
            EXPECT_NEAR(source.Evaluate(destination.GetKey(i).time + c.start), destination.GetKey(i).value, 1e-5f);
        }
        EXPECT_EQ(1, destination.GetInternalPostInfinity()); // wrap modes are not touched
        EXPECT_TRUE(CachesEmpty(destination));
    }
}

TEST(CurveUtility, ClipAnimationCurveRefusesEmptyAndTooShortRanges)
{
    const AnimationCurve source = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0)});
    struct Case
    {
        float start;
        float end;
    } cases[] = {{1.0f, 1.0005f}, {2.0f, 2.001f}, {5.0f, 8.0f}, {-3.0f, -1.0f}, {kNaN, 1.0f}, {0.0f, kNaN}};
    for (const Case& c : cases)
    {
        AnimationCurve destination = MakeCurve({Key(9, 9), Key(10, 1)});
        EXPECT_FALSE(ClipAnimationCurve(source, destination, c.start, c.end)) << c.start << ".." << c.end;
        EXPECT_EQ(2, destination.GetKeyCount());
        EXPECT_EQ(9.0f, destination.GetKey(0).time);
    }
    AnimationCurve destination = MakeCurve({Key(9, 9)});
    EXPECT_FALSE(ClipAnimationCurve(AnimationCurve(), destination, 0.0f, 1.0f));
    EXPECT_EQ(1, destination.GetKeyCount());

    // Read data may hold a single key at time NaN: its range clamps nothing, yet there is no
    // segment to cut (this once read past the one key).
    AnimationCurve nanKey;
    // The key goes straight into the key array, bypassing AddKey, to reproduce what reading data
    // can leave in a curve.
    nanKey.GetKeys().push_back(Key(kNaN, 1));
    EXPECT_FALSE(ClipAnimationCurve(nanKey, destination, -1.0f, 2.0f));
    EXPECT_EQ(9.0f, destination.GetKey(0).time);
}

TEST(CurveUtility, ClipVectorCurve)
{
    AnimationCurveVec3 source, destination;
    for (int i = 0; i < 4; ++i)
        source.AddKey(KeyT(static_cast<float>(i), Vector3f(i, 2.0f * i, -1.0f * i)));
    ASSERT_TRUE(ClipAnimationCurve(source, destination, 0.5f, 2.5f));
    ASSERT_EQ(4, destination.GetKeyCount());
    EXPECT_EQ(0.0f, destination.GetKey(0).time);
    EXPECT_EQ(2.0f, destination.GetKey(3).time);
    // The cut at 0.5 lies halfway through a segment with flat ends, so each component is the mean
    // of its two key values: (0 + 1) / 2, (0 + 2) / 2 and (0 - 1) / 2.
    const Vector3f first = destination.GetKey(0).value;
    EXPECT_FLOAT_EQ(0.5f, first.x);
    EXPECT_FLOAT_EQ(1.0f, first.y);
    EXPECT_FLOAT_EQ(-0.5f, first.z);
}

// --- combining curves ---------------------------------------------------------------------------

TEST(CurveUtility, CombineIntoEmptyCurveTakesKeysAndRotationOrder)
{
    AnimationCurve source = MakeCurve({Key(0, 1, 0.5f, 0.25f), Key(1, 3, 2, 1)});
    source.SetPreInfinity(2);
    source.SetPostInfinity(4);
    source.SetRotationOrder(2);

    AnimationCurveVec3 destination;
    // The default vector supplies the components the source doesn't provide. Its 8 is replaced by
    // the source values, while 7 and 9 stay, with zero slopes.
    CombineCurve(source, 1, destination, Vector3f(7, 8, 9));
    ASSERT_EQ(2, destination.GetKeyCount());
    EXPECT_EQ(Vector3f(7, 1, 9), destination.GetKey(0).value);
    EXPECT_EQ(Vector3f(0, 0.5f, 0), destination.GetKey(0).inSlope);
    EXPECT_EQ(Vector3f(0, 0.25f, 0), destination.GetKey(0).outSlope);
    EXPECT_EQ(Vector3f(7, 3, 9), destination.GetKey(1).value);
    EXPECT_EQ(1.0f, destination.GetKey(1).time);
    EXPECT_EQ(2, destination.GetRotationOrder());
    // Only component 0 takes the wrap modes.
    EXPECT_EQ(kInternalClamp, destination.GetInternalPreInfinity());

    AnimationCurveVec3 first;
    CombineCurve(source, 0, first, Vector3f(0, 0, 0));
    EXPECT_EQ(kInternalRepeat, first.GetInternalPreInfinity());
    EXPECT_EQ(kInternalPingPong, first.GetInternalPostInfinity());
}

TEST(CurveUtility, CombineAddsInbetweenKeysBeforeWritingTheComponent)
{
    AnimationCurveVec3 destination;
    destination.AddKey(KeyT(0.0f, Vector3f(0, 0, 0)));
    destination.AddKey(KeyT(2.0f, Vector3f(2, 4, 6)));
    FillCaches(destination);
    // The source has a key at time 1, where the destination has none. That key must be inserted
    // while the destination's segment is still intact, otherwise its x and y could not be
    // interpolated from it.
    const AnimationCurve source = MakeCurve({Key(0, 10), Key(1, 20)});
    CombineCurve(source, 2, destination, Vector3f(0, 0, 0));

    ASSERT_EQ(3, destination.GetKeyCount());
    EXPECT_EQ(1.0f, destination.GetKey(1).time);
    // x and y of the new key come from the destination's own segment.
    EXPECT_FLOAT_EQ(1.0f, destination.GetKey(1).value.x);
    EXPECT_FLOAT_EQ(2.0f, destination.GetKey(1).value.y);
    // With flat ends the slope at the middle of a segment is 1.5 times the secant, here 1.5 * (2 -
    // 0) / 2.
    EXPECT_FLOAT_EQ(1.5f, destination.GetKey(1).outSlope.x);
    // z from the source: at its keys, and past its last key its end value.
    EXPECT_EQ(10.0f, destination.GetKey(0).value.z);
    EXPECT_EQ(20.0f, destination.GetKey(1).value.z);
    EXPECT_EQ(20.0f, destination.GetKey(2).value.z);
    EXPECT_EQ(0.0f, destination.GetKey(2).outSlope.z);
    EXPECT_EQ(2.0f, destination.GetKey(2).value.x);
    EXPECT_EQ(4.0f, destination.GetKey(2).value.y);
    EXPECT_TRUE(CachesEmpty(destination));
}

TEST(CurveUtility, CombineWithEmptyOrSingleKeySource)
{
    AnimationCurveVec3 destination;
    destination.AddKey(KeyT(0.0f, Vector3f(1, 1, 1)));
    destination.AddKey(KeyT(2.0f, Vector3f(3, 3, 3)));
    // An empty source is not ignored: it writes 0 into the chosen component of the existing keys
    // and adds no keys.
    CombineCurve(AnimationCurve(), 0, destination, Vector3f(0, 0, 0));
    ASSERT_EQ(2, destination.GetKeyCount());
    EXPECT_EQ(Vector3f(0, 1, 1), destination.GetKey(0).value);
    EXPECT_EQ(Vector3f(0, 3, 3), destination.GetKey(1).value);

    // The slopes of 9 must not reach the destination. A single key describes a constant, so the
    // component becomes 5 with zero slope at every key.
    const AnimationCurve one = MakeCurve({Key(1, 5, 9, 9)});
    CombineCurve(one, 1, destination, Vector3f(0, 0, 0));
    ASSERT_EQ(3, destination.GetKeyCount()); // gained a key at the source's time
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(5.0f, destination.GetKey(i).value.y) << "key " << i;
        EXPECT_EQ(0.0f, destination.GetKey(i).inSlope.y) << "key " << i;
    }
}

TEST(CurveUtility, CombineIntoSingleKeyQuaternionCurveCopiesItsKey)
{
    AnimationCurveQuat destination;
    destination.AddKey(KeyT(0.5f, Quaternionf(0.1f, 0.2f, 0.3f, 0.4f)));
    const AnimationCurve source = MakeCurve({Key(0, 1), Key(1, 3)});
    // One destination key has no segment to interpolate, so the keys added at 0 and 1 copy its x,
    // y and z and the default value goes unused. Component 3 is w, and at 0.5 it gets the source's
    // midpoint, (1 + 3) / 2 = 2.
    CombineCurve(source, 3, destination, Quaternionf(0, 0, 0, 0));
    ASSERT_EQ(3, destination.GetKeyCount());
    const float times[] = {0.0f, 0.5f, 1.0f};
    const float w[] = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(times[i], destination.GetKey(i).time);
        EXPECT_EQ(0.2f, destination.GetKey(i).value.y);
        EXPECT_FLOAT_EQ(w[i], destination.GetKey(i).value.w);
    }
}
} // namespace CurveUtilityTests

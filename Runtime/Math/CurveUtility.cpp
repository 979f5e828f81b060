/*
 * Edits and derives keyframed curves: it computes smooth slopes, adds and moves keys, aligns
 * quaternion signs, closes loops, cuts out time ranges and merges float curves into vector or
 * quaternion curves. Smooth slopes come from secants between neighbouring keys, so they are
 * computed after the keys they read are in place. CalculateInbetweenKey evaluates one Hermite
 * segment and supplies the new keys for both clipping and combining. Functions that write key
 * fields in place also empty the curve's caches, which would otherwise keep serving the old
 * polynomial.
 */
#include "Runtime/Math/CurveUtility.h"

#include "Runtime/Math/AnimationCurveValue.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cmath>

namespace
{
// Secants over this much time or less count as flat rather than exploding.
constexpr float kSlopeTimeEpsilon = 0.00001f;
// A moved key this close to a neighbour's time keeps its old time.
constexpr float kMoveKeyTimeEpsilon = 0.00001f;
// A position this little outside the segment still goes through the polynomial; farther out, the
// key takes the nearer end's value with flat slopes.
constexpr float kInbetweenLowerBound = -0.00001f;
constexpr float kInbetweenUpperBound = 1.00001f;
// A segment this short (0.00001 degrees in radians) gets the fixed slope below.
constexpr float kInbetweenShortSegment = 0.00000017453293f;
constexpr float kInbetweenShortSegmentSlope = 5729578.0f;
// Used twice by ClipAnimationCurve: a range no longer than this is refused, and a cut this close
// to a key reuses that key.
constexpr float kClipMinimumRange = 0.001f;
// Within this distance CombineCurve treats two times as the same key, both when inserting keys and
// when picking source keys.
constexpr float kCombineTimeEpsilon = 0.000002f;

// Lower bound first, upper bound last: also defined for unsorted read data (lo > hi).
inline float ClampToRange(float v, float lo, float hi)
{
    // With lo 5 and hi 2, a v of 3 becomes 5 and then 2, so inverted bounds give hi. NaN passes
    // both tests unchanged.
    v = v < lo ? lo : v;
    return v > hi ? hi : v;
}

template<class T>
T SafeDivide(const T& delta, float deltaTime)
{
    // The test is on the magnitude, so a clearly negative time difference still divides and turns
    // the sign of the secant.
    if (std::fabs(deltaTime) <= kSlopeTimeEpsilon)
        return curve_value::Zero<T>();
    return delta / deltaTime;
}

// Gives the key one slope on both sides, which also replaces a +infinity slope and so ends
// stepping from this key. The caches must be emptied here because the write goes through a
// reference the curve knows nothing of.
template<class T>
void SetBothSlopes(AnimationCurveTpl<T>& curve, int key, const T& slope)
{
    KeyframeTpl<T>& k = curve.GetKey(key);
    k.inSlope = slope;
    k.outSlope = slope;
    curve.InvalidateCache();
}

// Blends the incoming secant m1 and the outgoing secant m2. With m1 = 2 and m2 = 4, b = 0 gives
// the mean 3, b = 1 gives 2 and b = -1 gives 4.
template<class T>
T WeightedSlope(const T& m1, const T& m2, float b)
{
    return (1.0f + b) * 0.5f * m1 + (1.0f - b) * 0.5f * m2;
}
} // namespace

Quaternionf SafeDeltaDivide(const Quaternionf& delta, float deltaTime)
{
    return SafeDivide(delta, deltaTime);
}

// --- smooth slopes ----------------------------------------------------------------------

template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int key, float b)
{
    const int n = curve.GetKeyCount();
    // A lone key has no neighbour to form a secant with, so its slopes stay as they are.
    if (n < 2)
        return;

    T slope;
    // An end key has one neighbour, so its slope is that single secant and b has no effect.
    if (key == 0)
    {
        const KeyframeTpl<T>& k0 = curve.GetKey(0);
        const KeyframeTpl<T>& k1 = curve.GetKey(1);
        slope = (k1.value - k0.value) / (k1.time - k0.time);
    }
    else if (key == n - 1)
    {
        const KeyframeTpl<T>& prev = curve.GetKey(key - 1);
        const KeyframeTpl<T>& k = curve.GetKey(key);
        slope = (k.value - prev.value) / (k.time - prev.time);
    }
    else
    {
        const KeyframeTpl<T>& prev = curve.GetKey(key - 1);
        const KeyframeTpl<T>& k = curve.GetKey(key);
        const KeyframeTpl<T>& next = curve.GetKey(key + 1);
        const T m1 = SafeDivide(k.value - prev.value, k.time - prev.time);
        const T m2 = SafeDivide(next.value - k.value, next.time - k.time);
        // For keys (0, 0), (1, 2) and (3, 2) the middle key has secants 2 and 0, so b = 0 gives
        // slope 1.
        slope = WeightedSlope(m1, m2, b);
    }
    SetBothSlopes(curve, key, slope);
}

void RecalculateSplineSlope(AnimationCurveTpl<float>& curve, int key, float b)
{
    RecalculateSplineSlopeT<float>(curve, key, b);
}

template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float b)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;

    // Across the seam the neighbours lie one loop length away: key n-2 sits before key 0 and
    // key 1 after the loop frame. Taking their times as they stand would flip the secants.
    const float loopLength = curve.GetKey(n - 1).time - curve.GetKey(0).time;
    // The first and last key stand for the same moment of the loop, so the wrap skips the
    // duplicate. With keys at 0, 1, 2 and 3, key 0 looks back to key 2 at time -1, and key 3 looks
    // ahead to key 1 at time 4. With two keys an end key meets itself one loop away, which gives a
    // zero secant.
    const int prevIndex = key == 0 ? n - 2 : key - 1;
    const int nextIndex = key == n - 1 ? 1 : key + 1;
    const KeyframeTpl<T>& prev = curve.GetKey(prevIndex);
    const KeyframeTpl<T>& k = curve.GetKey(key);
    const KeyframeTpl<T>& next = curve.GetKey(nextIndex);
    const float prevTime = key == 0 ? prev.time - loopLength : prev.time;
    const float nextTime = key == n - 1 ? next.time + loopLength : next.time;

    const T m1 = SafeDivide(k.value - prev.value, k.time - prevTime);
    const T m2 = SafeDivide(next.value - k.value, nextTime - k.time);
    SetBothSlopes(curve, key, WeightedSlope(m1, m2, b));
}

// --- adding and moving keys -------------------------------------------------------------

int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value)
{
    const int index = curve.AddKey(KeyframeTpl<float>(time, value));
    // The time is already taken; the curve is unchanged.
    if (index == -1)
        return -1;
    // The new key changes the secants of both neighbours, so their slopes are recomputed as well,
    // replacing what they held.
    if (index >= 1)
        RecalculateSplineSlope(curve, index - 1, 0.0f);
    RecalculateSplineSlope(curve, index, 0.0f);
    if (index + 1 < curve.GetKeyCount())
        RecalculateSplineSlope(curve, index + 1, 0.0f);
    return index;
}

int MoveCurveKey(AnimationCurveTpl<float>& curve, int index, const KeyframeTpl<float>& key)
{
    // Read before the removal, after which this index names another key or none.
    const float oldTime = curve.GetKey(index).time;
    // Removed first so that the key is not compared with itself below. The returned index can
    // differ from the one passed in, since the key may pass its neighbours.
    curve.RemoveKeys(index, index + 1);

    KeyframeTpl<float> moved = key;
    const int j = curve.FindIndex(moved.time);
    if (j >= 0)
    {
        const int n = curve.GetKeyCount();
        auto tooClose = [&](int i) { return std::fabs(curve.GetKey(i).time - moved.time) < kMoveKeyTimeEpsilon; };
        // With other keys at 0, 2 and 3, a key moved from 1 to 2.000001 is too close to the one at
        // 2 and goes back to 1.
        if ((j >= 1 && tooClose(j - 1)) || tooClose(j) || (j + 1 < n && tooClose(j + 1)))
            moved.time = oldTime;
    }
    return curve.AddKey(moved);
}

// --- quaternion continuity and loop frames ----------------------------------------------

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;

    // Starting from the last key keeps a looping curve continuous across its seam.
    Quaternionf previous = curve.GetKey(n - 1).value;
    for (int i = 0; i < n; ++i)
    {
        Quaternionf& value = curve.GetKey(i).value;
        // A quaternion and its negative are the same rotation, but blending components between
        // opposite signs takes the long way round. A negative dot product means the signs
        // disagree.
        if (Dot(previous, value) < 0.0f)
            value = -value;
        // Holds the value after any flip, so the next key is compared with what is now stored.
        previous = value;
    }
    // A separate pass, because a slope reads the following key too and needs its final sign.
    for (int i = 0; i < n; ++i)
        RecalculateSplineSlopeT<Quaternionf>(curve, i, 0.0f);
    curve.InvalidateCache();
}

void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    Quaternionf& last = curve.GetKey(n - 1).value;
    if (Dot(curve.GetKey(n - 2).value, last) < 0.0f)
        last = -last;
    // Must follow the flip, since the incoming secant uses the last key's value.
    RecalculateSplineSlopeLoop<Quaternionf>(curve, n - 1, 0.0f);
    curve.InvalidateCache();
}

// Closes a loop by repeating the first key's value at the given time, then computes the slopes of
// both end keys across the seam. For keys (0, 0) and (1, 4) with the loop frame at 3, both ends
// get secants -2 and 4 and so slope 1, which makes the passage smooth.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() == 0)
        return;
    const KeyframeTpl<T>& first = curve.GetKey(0);
    // Built as a separate copy, because first refers into the key array and AddKey may move that
    // array.
    KeyframeTpl<T> loopFrame(time, first.value);
    loopFrame.inSlope = first.outSlope;
    loopFrame.outSlope = first.outSlope;
    curve.AddKey(loopFrame);

    // Replaces the slopes copied above. It has to run after AddKey, as the loop length is read
    // from the last key.
    RecalculateSplineSlopeLoop<T>(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop<T>(curve, curve.GetKeyCount() - 1, 0.0f);
}

// --- in-between keys and clipping -------------------------------------------------------

template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time)
{
    // From here s is the position in the segment, 0 at the left key and 1 at the right.
    const float dx = right.time - left.time;
    const float s = (time - left.time) / dx;
    if (s < kInbetweenLowerBound)
        return KeyframeTpl<T>(time, left.value);
    if (s > kInbetweenUpperBound)
        return KeyframeTpl<T>(time, right.value);

    // Key slopes are per unit of time, while the Hermite weights work in s, so the slopes are
    // scaled by the segment length.
    const T m1 = left.outSlope * dx;
    const T m2 = right.inSlope * dx;
    const float s2 = s * s;
    const float s3 = s2 * s;

    // For keys (0, 0) and (2, 4) with flat slopes, time 1 gives s = 0.5 and value 0.5 * 4 = 2. The
    // derivative in s is 1.5 * 4 = 6, and dividing by dx = 2 gives slope 3.
    T value = (s3 - 2.0f * s2 + s) * m1 + (2.0f * s3 - 3.0f * s2 + 1.0f) * left.value + (s3 - s2) * m2 +
              (3.0f * s2 - 2.0f * s3) * right.value;
    const T derivative = (3.0f * s2 - 4.0f * s + 1.0f) * m1 + (6.0f * s2 - 6.0f * s) * left.value +
                         (3.0f * s2 - 2.0f * s) * m2 + (6.0f * s - 6.0f * s2) * right.value;
    T slope = dx <= kInbetweenShortSegment ? curve_value::Splat<T>(kInbetweenShortSegmentSlope) : derivative / dx;

    // These come last because an infinite slope has spoilt the arithmetic above. They put back the
    // left value and a +infinity slope, so both halves of a split stepped segment remain stepped.
    HandleSteppedTangent(left, right, slope);
    HandleSteppedCurve(left, right, value);

    KeyframeTpl<T> key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

// Index of the key nearest to the time, for keys in ascending order; -1 without keys. A tie goes
// to the earlier key: with keys at 0, 1 and 2, time 1.5 gives index 1 and time 1.6 gives index 2.
template<class T>
int FindClipKey(const AnimationCurveTpl<T>& curve, float time)
{
    const auto& keys = curve.GetKeys();
    const auto* found = std::lower_bound(keys.begin(), keys.end(), time,
                                         [](const KeyframeTpl<T>& key, float t) { return key.time < t; });
    if (found == keys.end())
        return curve.GetKeyCount() - 1;
    const int i = static_cast<int>(found - keys.begin());
    const int j = std::max(i - 1, 0);
    return std::fabs(keys[i].time - time) < std::fabs(keys[j].time - time) ? i : j;
}

// Copies the part of source between start and end, shifted so that start becomes 0, and creates
// keys where a cut falls between two keys. The early returns leave destination untouched. With
// keys at 0, 1 and 2, clipping 0.4 to 1.6 gives keys at 0, 0.6 and 1.2.
template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end)
{
    const int n = source.GetKeyCount();
    if (n == 0)
        return false;
    // A NaN bound has no place in the key range; it would steer the key search to index -1.
    if (std::isnan(start) || std::isnan(end))
        return false;

    const std::pair<float, float> range = source.GetRange();
    const float s = ClampToRange(start, range.first, range.second);
    const float e = ClampToRange(end, range.first, range.second);
    int a = FindClipKey(source, s);
    int b = FindClipKey(source, e);
    // A range longer than 0.001 needs two keys, except when a single key's time is NaN (read
    // data): the clamping then keeps the requested ends, and there is no segment to cut.
    if (std::fabs(s - e) <= kClipMinimumRange || source.GetKeyCount() < 2)
        return false;

    // The segment index is kept inside the keys even for unsorted read data.
    auto segmentOf = [&](float t) { return std::max(source.FindIndex(t), 0); };

    dynamic_array<KeyframeTpl<T>> scratch(kMemDynamicArray);
    // At most the start key, keys a to b inclusive and the end key: b - a + 3.
    scratch.reserve(static_cast<size_t>(std::max(b - a, 0) + 3));

    if (std::fabs(s - source.GetKey(a).time) <= kClipMinimumRange)
    {
        scratch.push_back(source.GetKey(a));
        // Steps past the key just stored so that the copy loop does not add it again.
        ++a;
    }
    else
    {
        const int segment = segmentOf(s);
        scratch.push_back(CalculateInbetweenKey(source.GetKey(segment), source.GetKey(segment + 1), s));
        // The nearest key may lie before the cut; a must name the first key after it.
        if (source.GetKey(a).time < s)
            ++a;
    }

    KeyframeTpl<T> endKey;
    if (std::fabs(e - source.GetKey(b).time) <= kClipMinimumRange)
        endKey = source.GetKey(b);
    else
    {
        const int segment = segmentOf(e);
        endKey = CalculateInbetweenKey(source.GetKey(segment), source.GetKey(segment + 1), e);
        // The copy loop stops before b, so a nearest key lying before the cut is let in by moving
        // b on. When the nearest key itself is the end, b stays and endKey supplies it.
        if (source.GetKey(b).time < e)
            ++b;
    }

    for (int i = a; i < b; ++i)
        scratch.push_back(source.GetKey(i));
    scratch.push_back(endKey);

    // The requested start, not the clamped one, becomes time 0.
    for (KeyframeTpl<T>& key : scratch)
        key.time -= start;

    destination.Assign(scratch.begin(), scratch.end());
    // Assign drops keys with a time or value that is not finite, so nothing may be left.
    return destination.GetKeyCount() > 0;
}

// --- combining float curves into vector and quaternion curves ---------------------------

template<class T>
void CombineCurve(const AnimationCurveTpl<float>& curve, int component, AnimationCurveTpl<T>& destination,
                  const T& defaultValue)
{
    using curve_value::Component;
    if (component < 0 || component >= curve_value::kComponentCount<T>)
        return;

    // Wrap modes are taken from component 0 alone; the other components leave them as they are.
    if (component == 0)
    {
        destination.SetPreInfinity(curve.GetPreInfinity());
        destination.SetPostInfinity(curve.GetPostInfinity());
    }

    const int sourceCount = curve.GetKeyCount();
    // The first curve to arrive lays down the keys. The remaining components hold the default
    // value with zero slopes until their own curves are combined.
    if (destination.GetKeyCount() == 0)
    {
        auto& keys = destination.GetKeys();
        keys.reserve(static_cast<size_t>(sourceCount));
        for (const KeyframeTpl<float>& source : curve.GetKeys())
        {
            KeyframeTpl<T> key(source.time, defaultValue);
            Component(key.value, component) = source.value;
            Component(key.inSlope, component) = source.inSlope;
            Component(key.outSlope, component) = source.outSlope;
            keys.push_back(key);
        }
        destination.InvalidateCache();
        destination.SetRotationOrder(curve.GetRotationOrder());
        return;
    }

    // Give the destination a key at every source time.
    typename AnimationCurveTpl<T>::Cache hint;
    for (const KeyframeTpl<float>& source : curve.GetKeys())
    {
        const float t = source.time;
        // A single key is a constant, so a copy of it at the new time keeps the value. AddKey
        // ignores the copy if the time is the same.
        if (destination.GetKeyCount() < 2)
        {
            KeyframeTpl<T> copy = destination.GetKey(0);
            copy.time = t;
            destination.AddKey(copy);
            continue;
        }
        // This overload never returns less than 0 and at most n - 2, so j + 1 is a valid key. For
        // a time outside the keys, CalculateInbetweenKey then gives the end value with flat
        // slopes.
        const int j = destination.FindIndex(hint, t);
        hint.segmentIndex = j;
        const KeyframeTpl<T>& left = destination.GetKey(j);
        const KeyframeTpl<T>& right = destination.GetKey(j + 1);
        if (std::fabs(t - left.time) > kCombineTimeEpsilon && std::fabs(t - right.time) > kCombineTimeEpsilon)
        {
            // The new key is computed by value before the insertion, after which left and right
            // may no longer be valid. Indices have shifted as well, so the search hint is reset.
            destination.AddKey(CalculateInbetweenKey(left, right, t));
            hint.Invalidate();
        }
    }

    // Then write the component at every destination key.
    AnimationCurveTpl<float>::Cache sourceHint;
    for (KeyframeTpl<T>& key : destination.GetKeys())
    {
        const float t = key.time;
        // Stays 0 with flat slopes when the source has no keys.
        KeyframeTpl<float> value(t, 0.0f);
        if (sourceCount == 1)
            value = KeyframeTpl<float>(t, curve.GetKey(0).value);
        else if (sourceCount >= 2)
        {
            const int j = curve.FindIndex(sourceHint, t);
            sourceHint.segmentIndex = j;
            // A matching source key is taken whole, which preserves differing in and out slopes;
            // an interpolated key has the same slope on both sides.
            if (std::fabs(curve.GetKey(j).time - t) <= kCombineTimeEpsilon)
                value = curve.GetKey(j);
            else if (std::fabs(curve.GetKey(j + 1).time - t) <= kCombineTimeEpsilon)
                value = curve.GetKey(j + 1);
            else
                value = CalculateInbetweenKey(curve.GetKey(j), curve.GetKey(j + 1), t);
        }
        Component(key.value, component) = value.value;
        Component(key.inSlope, component) = value.inSlope;
        Component(key.outSlope, component) = value.outSlope;
    }
    destination.InvalidateCache();
}

// The template bodies live in this source file, so other files can link only against the value
// types instantiated here.
template void RecalculateSplineSlopeT<float>(AnimationCurveTpl<float>&, int, float);
template void RecalculateSplineSlopeT<Quaternionf>(AnimationCurveTpl<Quaternionf>&, int, float);
template void RecalculateSplineSlopeLoop<float>(AnimationCurveTpl<float>&, int, float);
template void RecalculateSplineSlopeLoop<Vector3f>(AnimationCurveTpl<Vector3f>&, int, float);
template void RecalculateSplineSlopeLoop<Quaternionf>(AnimationCurveTpl<Quaternionf>&, int, float);
template void AddLoopingFrame<float>(AnimationCurveTpl<float>&, float);
template void AddLoopingFrame<Vector3f>(AnimationCurveTpl<Vector3f>&, float);
template void AddLoopingFrame<Quaternionf>(AnimationCurveTpl<Quaternionf>&, float);
template KeyframeTpl<float> CalculateInbetweenKey<float>(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template KeyframeTpl<Vector3f> CalculateInbetweenKey<Vector3f>(const KeyframeTpl<Vector3f>&,
                                                               const KeyframeTpl<Vector3f>&, float);
template KeyframeTpl<Quaternionf> CalculateInbetweenKey<Quaternionf>(const KeyframeTpl<Quaternionf>&,
                                                                     const KeyframeTpl<Quaternionf>&, float);
template int FindClipKey<float>(const AnimationCurveTpl<float>&, float);
template int FindClipKey<Vector3f>(const AnimationCurveTpl<Vector3f>&, float);
template int FindClipKey<Quaternionf>(const AnimationCurveTpl<Quaternionf>&, float);
template bool ClipAnimationCurve<float>(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float, float);
template bool ClipAnimationCurve<Vector3f>(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float,
                                           float);
template bool ClipAnimationCurve<Quaternionf>(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&,
                                              float, float);
template void CombineCurve<Vector3f>(const AnimationCurveTpl<float>&, int, AnimationCurveTpl<Vector3f>&,
                                     const Vector3f&);
template void CombineCurve<Quaternionf>(const AnimationCurveTpl<float>&, int, AnimationCurveTpl<Quaternionf>&,
                                        const Quaternionf&);

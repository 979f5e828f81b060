/*
 * Samples keyed curves as cubic segments between neighbouring keys, and edits, searches and
 * compares the key array behind them. A cached sample maps the time into the key range, picks a
 * key pair with the last segment as a hint, and stores a polynomial that serves the whole segment.
 * Wrap modes other than clamp and repeat are computed directly outside the range and leave the
 * cache alone. The cache holds values copied from the keys, so code that changes keys or wrap
 * modes must invalidate it. The searches expect keys in time order: AddKey keeps that order, while
 * Assign leaves it to its caller.
 */
#include "Runtime/Math/AnimationCurve.h"

#include "Runtime/Math/AnimationCurveValue.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Serves as the open end of a clamped segment, as the slope reported for a stepped one, and as the
// bounds of an empty curve's range.
constexpr float kCurveInfinity = std::numeric_limits<float>::infinity();
// Shortest segment duration the coefficients divide by: keys with equal times (possible after
// reading or bulk assignment) must not divide by zero.
constexpr float kMinSegmentDuration = 0.0001f;
// A time before the first key caches the constant segment [time - 1000, first key).
constexpr float kPreClampSegmentLength = 1000.0f;

// Exponent bits all set: infinite or NaN.
inline bool IsFiniteBits(float v)
{
    uint32_t bits;
    // Copying the bytes is the well-defined way to read a float's bits. For 1.0f they are
    // 0x3f800000, whose exponent differs from the mask, so the value counts as finite.
    std::memcpy(&bits, &v, sizeof(bits));
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// One infinite or NaN component is enough to reject the whole value.
template<class T>
bool IsFiniteValue(const T& v)
{
    for (int i = 0; i < curve_value::kComponentCount<T>; ++i)
        if (!IsFiniteBits(curve_value::Component(v, i)))
            return false;
    return true;
}

// Repeats the time over [first, first + range). A zero range (every key at one time) would
// divide 0 by 0 and turn a finite time into NaN: such a curve repeats its one instant.
inline float RepeatTime(float time, float first, float range)
{
    if (!(range > 0.0f))
        return first;
    // floor rounds down for negative offsets too, so times before the first key also land in the
    // range. With first 1 and range 4, time 10.5 gives 9.5 - 2 * 4 = 1.5 and returns 2.5; time 0
    // gives -1 + 4 = 3 and returns 4.
    const float x = time - first;
    return first + (x - std::floor(x / range) * range);
}

// Runs forwards and then backwards over the range, with a period of twice its length. With first 0
// and range 2, time 3 is 1 away from the turning point and returns 1; time 4.5 is first reduced to
// 0.5 and returns 0.5. A zero range returns the first time, as in RepeatTime.
inline float PingPongTime(float time, float first, float range)
{
    if (!(range > 0.0f))
        return first;
    float x = time - first;
    x = x - std::floor(x / (range * 2.0f)) * range * 2.0f;
    const float d = std::fabs(x - range);
    return first + (range - d);
}

// Makes the cached polynomial yield the value at each finite time from start to end. segmentIndex
// is not written, so the index found by the last key search stays as the next hint.
template<class T>
void FillConstantSegment(typename AnimationCurveTpl<T>::Cache& cache, float start, float end, const T& value)
{
    cache.segmentStart = start;
    cache.segmentEnd = end;
    cache.coefficients[0] = curve_value::Zero<T>();
    cache.coefficients[1] = curve_value::Zero<T>();
    cache.coefficients[2] = curve_value::Zero<T>();
    cache.coefficients[3] = value;
}
} // namespace

// --- keys -------------------------------------------------------------------------------

template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(curve_value::Zero<T>()), outSlope(curve_value::Zero<T>())
{
}

// Exact comparison without tolerance; a key holding a NaN is not equal even to itself.
template<class T>
bool KeyframeTpl<T>::operator==(const KeyframeTpl& other) const
{
    return time == other.time && value == other.value && inSlope == other.inSlope && outSlope == other.outSlope;
}

// --- stepped segments -------------------------------------------------------------------

void HandleSteppedCurve(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& value)
{
    if (curve_value::IsStepped(left.outSlope, right.inSlope))
        value = left.value;
}

// Each axis steps on its own: x may hold the left key's value while y and z stay interpolated.
void HandleSteppedCurve(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& value)
{
    for (int i = 0; i < 3; ++i)
        if (curve_value::IsStepped(left.outSlope[i], right.inSlope[i]))
            value[i] = left.value[i];
}

// One stepped component holds the whole rotation, because mixing held and interpolated components
// would not give a meaningful quaternion.
void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right, Quaternionf& value)
{
    if (curve_value::IsAnyComponentStepped(left.outSlope, right.inSlope))
        value = left.value;
}

void HandleSteppedTangent(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& slope)
{
    if (curve_value::IsStepped(left.outSlope, right.inSlope))
        slope = kCurveInfinity;
}

void HandleSteppedTangent(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& slope)
{
    for (int i = 0; i < 3; ++i)
        if (curve_value::IsStepped(left.outSlope[i], right.inSlope[i]))
            slope[i] = kCurveInfinity;
}

// Unlike the value above, the slope is marked per component, so the components that are not
// stepped keep their computed slope.
void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right,
                          Quaternionf& slope)
{
    for (int i = 0; i < 4; ++i)
        if (curve_value::IsStepped(left.outSlope[i], right.inSlope[i]))
            slope[i] = kCurveInfinity;
}

// Has to run after the cubic coefficients are written, since it overwrites them. An infinite slope
// would otherwise leave infinities or NaN in the polynomial; here only the constant term remains,
// the left key's value.
void SetupStepped(float* coefficients, const KeyframeTpl<float>& left, const KeyframeTpl<float>& right)
{
    if (!curve_value::IsStepped(left.outSlope, right.inSlope))
        return;
    coefficients[0] = coefficients[1] = coefficients[2] = 0.0f;
    coefficients[3] = left.value;
}

// Clears the stepped axes only; the cubic terms of the other axes stay in the same coefficient
// vectors.
void SetupStepped(Vector3f* coefficients, const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!curve_value::IsStepped(left.outSlope[i], right.inSlope[i]))
            continue;
        coefficients[0][i] = coefficients[1][i] = coefficients[2][i] = 0.0f;
        coefficients[3][i] = left.value[i];
    }
}

void SetupStepped(Quaternionf* coefficients, const KeyframeTpl<Quaternionf>& left,
                  const KeyframeTpl<Quaternionf>& right)
{
    if (!curve_value::IsAnyComponentStepped(left.outSlope, right.inSlope))
        return;
    coefficients[0] = coefficients[1] = coefficients[2] = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    coefficients[3] = left.value;
}

// --- curve --------------------------------------------------------------------------------

template<class T>
float AnimationCurveTpl<T>::EvaluateCacheMiss(float time) requires std::is_same_v<T, float>
{
    // An empty curve evaluates to 0 and leaves the cache as it was.
    const int n = GetKeyCount();
    if (n == 0)
        return 0.0f;

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    int left, right;
    if (time >= last)
    {
        if (m_PostInfinity == kInternalRepeat)
        {
            // Clamped: rounding may land a hair outside the range. Lower bound first, so that
            // unsorted read data (first > last) still gets a defined answer.
            float wrapped = RepeatTime(time, first, last - first);
            wrapped = wrapped < first ? first : wrapped;
            wrapped = wrapped > last ? last : wrapped;
            // The segment is found at the wrapped time but cached at the caller's time, so
            // following samples in the same repetition can reuse it. With keys at 0 and 2, time 5
            // wraps to 1, the offset is 4 and the cached segment runs from 4 to 6.
            FindIndexForSampling(m_EvaluationCache, wrapped, left, right);
            CalculateCacheData(m_EvaluationCache, left, right, time - wrapped);
        }
        else if (m_PostInfinity == kInternalClamp)
            FillConstantSegment<T>(m_EvaluationCache, last, kCurveInfinity, m_Curve[n - 1].value);
        else
        {
            float value;
            // Ping-pong and the default mode end up here. The result is returned directly, because
            // the cache was not filled for this time and its polynomial would belong to another
            // segment.
            EvaluateWithoutCache(time, value);
            return value;
        }
    }
    else if (time >= first)
    {
        FindIndexForSampling(m_EvaluationCache, time, left, right);
        CalculateCacheData(m_EvaluationCache, left, right, 0.0f);
    }
    else
    {
        // Also NaN: it fails every comparison above.
        if (m_PreInfinity == kInternalRepeat)
        {
            const float wrapped = RepeatTime(time, first, last - first);
            FindIndexForSampling(m_EvaluationCache, wrapped, left, right);
            CalculateCacheData(m_EvaluationCache, left, right, time - wrapped);
        }
        else if (m_PreInfinity == kInternalClamp)
            FillConstantSegment<T>(m_EvaluationCache, time - kPreClampSegmentLength, first, m_Curve[0].value);
        else
        {
            float value;
            EvaluateWithoutCache(time, value);
            return value;
        }
    }
    return m_EvaluationCache.Polynomial(time);
}

// Ignores the wrap modes and holds the end keys' values outside the range. It fills a cache of its
// own, so mixing clamped and wrapped sampling does not make the two overwrite each other's
// segment. An empty curve gives the zero value.
template<class T>
T AnimationCurveTpl<T>::EvaluateClampCacheMiss(float time)
{
    const int n = GetKeyCount();
    if (n == 0)
        return curve_value::Zero<T>();

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (time > last)
        FillConstantSegment<T>(m_ClampEvaluationCache, last, kCurveInfinity, m_Curve[n - 1].value);
    else if (time >= first)
    {
        int left, right;
        FindIndexForSampling(m_ClampEvaluationCache, time, left, right);
        CalculateCacheData(m_ClampEvaluationCache, left, right, 0.0f);
    }
    else
        FillConstantSegment<T>(m_ClampEvaluationCache, time - kPreClampSegmentLength, first, m_Curve[0].value);
    return m_ClampEvaluationCache.Polynomial(time);
}

// Computes the sample straight from the keys for each wrap mode. The cache is read only for its
// segment index as a search hint and is not written. A single key gives its value at any time,
// whatever the mode.
template<class T>
void AnimationCurveTpl<T>::EvaluateWithoutCache(float time, float& output) const requires std::is_same_v<T, float>
{
    const int n = GetKeyCount();
    if (n == 0)
    {
        output = 0.0f;
        return;
    }
    if (n == 1)
    {
        output = m_Curve[0].value;
        return;
    }

    const float wrapped = WrapTime(time);
    int leftIndex, rightIndex;
    FindIndexForSampling(m_EvaluationCache, wrapped, leftIndex, rightIndex);
    const Keyframe& left = m_Curve[leftIndex];
    const Keyframe& right = m_Curve[rightIndex];

    const float dx = right.time - left.time;
    float s = 0.0f, m1 = 0.0f, m2 = 0.0f;
    // Keys at the same time leave s at 0, which makes the result the left key's value instead of
    // dividing by zero.
    if (dx != 0.0f)
    {
        s = (wrapped - left.time) / dx;
        m1 = left.outSlope * dx;
        m2 = right.inSlope * dx;
    }
    // Cubic Hermite weights for the normalised position s; the slopes were multiplied by dx to
    // match it. At s = 0.5 they are a = 0.5, b = 0.125, c = -0.125 and d = 0.5, so flat slopes
    // give the mean of both values.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float a = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float b = s3 - 2.0f * s2 + s;
    const float c = s3 - s2;
    const float d = 3.0f * s2 - 2.0f * s3;
    output = a * left.value + b * m1 + c * m2 + d * right.value;
    // Comes last to replace the cubic result, which infinite slopes would have turned into an
    // infinity or NaN.
    if (curve_value::IsStepped(left.outSlope, right.inSlope))
        output = left.value;
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float time) const requires std::is_same_v<T, float>
{
    const int n = GetKeyCount();
    if (n == 0)
        return time;
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (first <= time && time <= last)
        return time;

    // A NaN time also gets here and is handled by the mode before the first key, since it is not
    // greater than last.
    const int mode = time > last ? m_PostInfinity : m_PreInfinity;
    if (mode == kInternalClamp)
        return time > last ? last : first;
    if (mode == kInternalPingPong)
        return PingPongTime(time, first, last - first);
    // Covers repeat as well as the default mode, which repeats too.
    return RepeatTime(time, first, last - first);
}

// Finds the keys on either side of the time, where left is the last key not later than it: a time
// equal to a key starts that key's segment. Needs at least one key, which the callers check first.
// Times at or past the last key give the last key twice.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time, int& left, int& right) const
{
    const int n = GetKeyCount();
    const int hint = cache.segmentIndex;
    // A hint past the keys (a caller's stale cache) is not followed.
    if (hint >= 0 && hint < n)
    {
        if (m_Curve[hint].time < time)
        {
            // Playback mostly moves a little at a time, so three segments from the hint on are
            // tried before searching. With hint 4 and a time between keys 6 and 7, the third try
            // finds key 7 later than the time and returns 6 and 7.
            for (int i = 0; i < 3; ++i)
            {
                const int j = hint + i + 1;
                if (j < n && time < m_Curve[j].time)
                {
                    left = hint + i;
                    right = j;
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                const int k = hint - i;
                if (k >= 0 && m_Curve[k].time <= time)
                {
                    left = k;
                    right = std::min(k + 1, n - 1);
                    return;
                }
            }
        }
    }

    // First key later than the time. Times before the first key (rounding of a wrapped time)
    // take the first key rather than index -1.
    const Keyframe* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), time,
                                             [](float t, const Keyframe& key) { return t < key.time; });
    // b is 0 for a time before all keys and n for one at or past the last, so both results are
    // clamped to existing keys.
    const int b = static_cast<int>(found - m_Curve.begin());
    left = std::max(b - 1, 0);
    right = std::min(b, n - 1);
}

// Turns a key pair into coefficients of a cubic in the time elapsed since the left key, highest
// power first. Keys with values 0 and 4, two apart and with flat slopes, give -1, 3, 0, 0: after 2
// that is -8 + 12 = 4. timeOffset moves only the segment's bounds, not its shape.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int leftIndex, int rightIndex, float timeOffset) const
{
    const Keyframe& left = m_Curve[leftIndex];
    const Keyframe& right = m_Curve[rightIndex];
    cache.segmentIndex = leftIndex;
    cache.segmentStart = left.time + timeOffset;
    cache.segmentEnd = right.time + timeOffset;

    const float dx = std::max(right.time - left.time, kMinSegmentDuration);
    const T dy = right.value - left.value;
    const T m1 = left.outSlope * dx;
    const T m2 = right.inSlope * dx;
    const float q = 1.0f / (dx * dx);
    cache.coefficients[0] = ((m1 + m2 - dy - dy) * q) / dx;
    cache.coefficients[1] = q * (3.0f * dy - 2.0f * m1 - m2);
    cache.coefficients[2] = left.outSlope;
    cache.coefficients[3] = left.value;
    SetupStepped(cache.coefficients, left, right);
}

// Returns the index of the segment's left key, or -1 unless the time lies strictly between the
// first and last key. A time equal to an inner key belongs to the segment ending there: with keys
// at 0, 1 and 2, time 1 returns 0.
template<class T>
int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const int n = GetKeyCount();
    if (n < 2 || !(m_Curve[0].time < time && time < m_Curve[n - 1].time))
        return -1;
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                             [](const Keyframe& key, float t) { return key.time < t; });
    const int index = static_cast<int>(found - m_Curve.begin()) - 1;
    return std::clamp(index, 0, n - 2);
}

// Takes the hint from a cache and does not report times outside the range: they give the first or
// last segment.
template<class T>
int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float time) const
{
    const int n = GetKeyCount();
    const int hint = cache.segmentIndex;
    if (hint >= 0 && hint < n)
    {
        // Requiring hint >= 3 here, and hint + 3 < n below, keeps the three probes inside the
        // array; closer to the ends the binary search does the work.
        if (time <= m_Curve[hint].time && hint >= 3)
        {
            for (int i = 0; i < 3; ++i)
                if (m_Curve[hint - 1 - i].time < time)
                    return hint - 1 - i;
        }
        else if (time > m_Curve[hint].time && hint + 3 < n)
        {
            for (int i = 0; i < 3; ++i)
                if (time < m_Curve[hint + 1 + i].time)
                    return hint + i;
        }
    }

    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                             [](const Keyframe& key, float t) { return key.time < t; });
    const int index = static_cast<int>(found - m_Curve.begin()) - 1;
    // The lower bound is applied last because n - 2 is negative with fewer than two keys; the
    // result is then 0. With three keys, a time past the end gives index 2, limited to 1.
    return std::max(std::min(index, n - 2), 0);
}

// Inserts in time order and returns the new key's index. A key already at exactly that time is
// kept, nothing is inserted and the result is -1.
template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                             [](const Keyframe& k, float t) { return k.time < t; });
    if (found != m_Curve.end() && found->time == key.time)
        return -1;
    // Taken before the insertion, which may move the storage and leave found dangling.
    const int index = static_cast<int>(found - m_Curve.begin());
    m_Curve.insert(found, key);
    return index;
}

// Removes the half-open range from first up to end, clamped to the existing keys. With five keys,
// -2 and 2 remove the first two; 3 and 1 remove nothing, because end is raised to first.
template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int end) requires std::is_same_v<T, float>
{
    InvalidateCache();
    const int n = GetKeyCount();
    first = std::clamp(first, 0, n);
    end = std::clamp(end, first, n);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + end);
}

// Drops keys whose time or value is infinite or NaN and keeps the order of the rest. Slopes are
// not checked, as an infinite slope is legitimate for a stepped segment. The cache is left alone,
// so the caller has to invalidate it, as Assign does.
template<class T>
void AnimationCurveTpl<T>::StripInvalidKeys()
{
    Keyframe* out = m_Curve.begin();
    // Compacts in place: out never gets ahead of the key being read, so no unread key is
    // overwritten, and the final resize can only shrink the array.
    for (const Keyframe& key : m_Curve)
    {
        if (IsFiniteBits(key.time) && IsFiniteValue(key.value))
            *out++ = key;
    }
    m_Curve.resize_uninitialized(static_cast<size_t>(out - m_Curve.begin()));
}

// Replaces all keys without sorting them or removing duplicate times, unlike AddKey.
template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    m_Curve.assign(first, last);
    StripInvalidKeys();
    InvalidateCache();
}

namespace
{
// Script WrapMode -> internal mode. Unknown values (negative ones included) clamp.
int InternalFromWrapMode(int wrapMode)
{
    // The cast turns negative values into large ones: -1 becomes the largest unsigned value and
    // takes the default branch.
    switch (static_cast<unsigned>(wrapMode))
    {
    case 0:
        return 3; // default: repeats, but is not cached outside the range
    case 1:
        return kInternalClamp;
    case 2:
        return kInternalRepeat;
    case 3:
        return kInternalClamp;
    case 4:
        return kInternalPingPong;
    default:
        return kInternalClamp;
    }
}

// Not an exact inverse: script modes 1 and 3 and unknown values are all stored as clamp, so each
// of them reads back as 8.
int WrapModeFromInternal(int internal)
{
    switch (internal)
    {
    case kInternalPingPong:
        return 4;
    case kInternalRepeat:
        return 2;
    case kInternalClamp:
        return 8;
    case 3:
        return 0;
    default:
        return 8;
    }
}
} // namespace

// Invalidates because a cached segment outside the key range was built under the old mode.
template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = InternalFromWrapMode(wrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = InternalFromWrapMode(wrapMode);
    InvalidateCache();
}

template<class T>
int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return WrapModeFromInternal(m_PreInfinity);
}

template<class T>
int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return WrapModeFromInternal(m_PostInfinity);
}

// Relies on key order rather than scanning for the extremes. An empty curve gives an inverted
// range, which leaves other ranges unchanged when they are merged by minimum and maximum.
template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kCurveInfinity, -kCurveInfinity};
    return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

// Compares keys, wrap modes and rotation order but not the caches, so sampling a curve does not
// affect equality. Modes are compared in their internal form: curves set to script modes 1 and 3
// can be equal.
template<class T>
bool AnimationCurveTpl<T>::operator==(const AnimationCurveTpl& other) const
{
    if (m_Curve.size() != other.m_Curve.size())
        return false;
    for (size_t i = 0; i < m_Curve.size(); ++i)
        if (m_Curve[i] != other.m_Curve[i])
            return false;
    return m_PreInfinity == other.m_PreInfinity && m_PostInfinity == other.m_PostInfinity &&
           m_RotationOrder == other.m_RotationOrder;
}

// Stretches the curve in time and keeps its shape: with factor 2, a key at 1 moves to 2 and a
// slope of 3 becomes 1.5, so slope times duration is unchanged. The factor must be positive, since
// zero would divide the slopes by zero and a negative one would reverse the key order.
void ScaleCurveTime(AnimationCurveTpl<float>& curve, float factor)
{
    for (KeyframeTpl<float>& key : curve.GetKeys())
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    curve.InvalidateCache();
}

// The member definitions are in this source file, so other sources can link only against the types
// instantiated here.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;

// Vector and quaternion curves lack the float-only operations; their members are instantiated
// one by one (some compilers instantiate a whole class's constrained members regardless).
#define INSTANTIATE_CURVE_MEMBERS(T)                                                                                   \
    template T AnimationCurveTpl<T>::EvaluateClampCacheMiss(float);                                                    \
    template void AnimationCurveTpl<T>::FindIndexForSampling(const Cache&, float, int&, int&) const;                   \
    template void AnimationCurveTpl<T>::CalculateCacheData(Cache&, int, int, float) const;                             \
    template int AnimationCurveTpl<T>::FindIndex(float) const;                                                         \
    template int AnimationCurveTpl<T>::FindIndex(const Cache&, float) const;                                           \
    template int AnimationCurveTpl<T>::AddKey(const Keyframe&);                                                        \
    template void AnimationCurveTpl<T>::StripInvalidKeys();                                                            \
    template void AnimationCurveTpl<T>::Assign(const Keyframe*, const Keyframe*);                                      \
    template void AnimationCurveTpl<T>::SetPreInfinity(int);                                                           \
    template void AnimationCurveTpl<T>::SetPostInfinity(int);                                                          \
    template int AnimationCurveTpl<T>::GetPreInfinity() const;                                                         \
    template int AnimationCurveTpl<T>::GetPostInfinity() const;                                                        \
    template std::pair<float, float> AnimationCurveTpl<T>::GetRange() const;                                           \
    template bool AnimationCurveTpl<T>::operator==(const AnimationCurveTpl&) const;

// A new member defined above for all curve types also needs a line in the macro, or vector and
// quaternion callers will not link. RemoveKeys and the wrapping evaluation are absent because they
// are constrained to float.
INSTANTIATE_CURVE_MEMBERS(Vector3f)
INSTANTIATE_CURVE_MEMBERS(Quaternionf)
#undef INSTANTIATE_CURVE_MEMBERS

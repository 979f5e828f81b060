#pragma once
// Keyframed curves: cubic Hermite segments between keys that carry their own in and out
// slopes. Instantiated for float, Vector3f and Quaternionf (AnimationCurve.cpp).
//
// A curve remembers the polynomial of the last segment it evaluated (a cache), so evaluating
// at nearby or advancing times costs one Horner polynomial. The cache is trusted without
// looking at the keys: whoever edits keys in place must call InvalidateCache.
//
// Not thread-safe: evaluation writes the cache, so one curve must not be evaluated from two
// threads at once (different curves may).
#include "Runtime/Math/AnimationCurveValue.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <limits>
#include <type_traits>
#include <utility>

// Wrap modes as stored in m_PreInfinity / m_PostInfinity (and in serialised data). Any value
// other than these three repeats like kInternalRepeat but is never cached outside the range.
enum AnimationCurveInternalWrapMode : int
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2,
};

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // derivative arriving at the key; +infinity steps the segment before it
    T outSlope; // derivative leaving the key; +infinity steps the segment after it

    KeyframeTpl() = default;
    // Both slopes zero.
    KeyframeTpl(float inTime, const T& inValue);

    bool operator==(const KeyframeTpl& other) const;
    bool operator!=(const KeyframeTpl& other) const { return !(*this == other); }

    static const char* GetTypeString() { return "Keyframe"; }
    // Float keys lie in memory as they are stored: arrays of them are block-copied.
    static constexpr bool AllowTransferOptimization() { return std::is_same_v<T, float>; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time", 0);
        transfer.Transfer(value, "value", 0);
        transfer.Transfer(inSlope, "inSlope", 0);
        transfer.Transfer(outSlope, "outSlope", 0);
    }
};

template<class T>
class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using KeyframeContainer = dynamic_array<Keyframe>;

    // One segment as value(u) = ((c0·u + c1)·u + c2)·u + c3, u = time − segmentStart.
    struct Cache
    {
        int segmentIndex;   // left key of the segment: the next key search starts there; -1 no hint
        float segmentStart; // +infinity: empty
        float segmentEnd;   // exclusive
        T coefficients[4];

        Cache() : segmentIndex(0), segmentStart(std::numeric_limits<float>::infinity()), segmentEnd(0.0f)
        {
            for (T& c : coefficients)
                c = curve_value::Zero<T>();
        }
        // Empty: index 0, start +infinity; the other fields are left as they are.
        void Invalidate()
        {
            segmentIndex = 0;
            segmentStart = std::numeric_limits<float>::infinity();
        }
        // An empty cache fails this for every time, NaN included.
        bool Contains(float time) const { return segmentStart <= time && time < segmentEnd; }
        T Polynomial(float time) const
        {
            const float u = time - segmentStart;
            return ((coefficients[0] * u + coefficients[1]) * u + coefficients[2]) * u + coefficients[3];
        }
    };

    // Inline, with the caches': a clip read default-builds a curve for every stored record
    // before filling it.
    AnimationCurveTpl()
        : m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp), m_RotationOrder(math::kOrderDefault)
    {
    }

    // --- evaluation -----------------------------------------------------------------

    // Any time, continued outside the key range by the wrap modes. Fills m_EvaluationCache.
    float Evaluate(float time) requires std::is_same_v<T, float>
    {
        if (m_Curve.size() == 1)
            return m_Curve[0].value;
        if (m_EvaluationCache.Contains(time))
            return m_EvaluationCache.Polynomial(time);
        return EvaluateCacheMiss(time);
    }

    // The time held inside the key range. Fills m_ClampEvaluationCache. Quaternions are
    // returned as interpolated, not normalised.
    T EvaluateClamp(float time)
    {
        if (m_Curve.size() == 1)
            return m_Curve[0].value;
        if (m_ClampEvaluationCache.Contains(time))
            return m_ClampEvaluationCache.Polynomial(time);
        return EvaluateClampCacheMiss(time);
    }

    // Uses m_EvaluationCache only as a search hint; writes nothing.
    void EvaluateWithoutCache(float time, float& output) const requires std::is_same_v<T, float>;

    // Maps a time into [first key time, last key time] by the wrap modes.
    float WrapTime(float time) const requires std::is_same_v<T, float>;

    // --- key search -----------------------------------------------------------------

    // Segment holding a time at or after the first key; the cache gives the search hint and is
    // only read. A time equal to a key's time makes that key the left one; at or after the last
    // key both indices are the last key.
    void FindIndexForSampling(const Cache& cache, float time, int& left, int& right) const;
    void CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const;

    // Last key earlier than the time, in 0..n-2; -1 unless first < time < last.
    int FindIndex(float time) const;
    // The same with the caller's own cache as hint (only read); never below 0.
    int FindIndex(const Cache& cache, float time) const;

    // --- editing --------------------------------------------------------------------

    // Index of the inserted key, or -1 when a key with that time exists (nothing inserted).
    int AddKey(const Keyframe& key);
    // Removes keys [first, end).
    void RemoveKeys(int first, int end) requires std::is_same_v<T, float>;
    // Removes keys whose time or value is not finite. Slopes are kept: +infinity steps.
    // Leaves the caches alone: callers empty them afterwards.
    void StripInvalidKeys();
    // Replaces all keys with a copy of the run, strips invalid keys and empties the caches.
    // The keys are not sorted.
    void Assign(const Keyframe* first, const Keyframe* last);

    void InvalidateCache()
    {
        m_EvaluationCache.Invalidate();
        m_ClampEvaluationCache.Invalidate();
    }

    // --- wrap modes (script WrapMode values) ----------------------------------------

    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    int GetInternalPreInfinity() const { return m_PreInfinity; }
    int GetInternalPostInfinity() const { return m_PostInfinity; }

    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    // --- keys -----------------------------------------------------------------------

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // In-place edits must be followed by InvalidateCache.
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    KeyframeContainer& GetKeys() { return m_Curve; }

    // First and last key time; (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    const Cache& GetEvaluationCache() const { return m_EvaluationCache; }
    const Cache& GetClampEvaluationCache() const { return m_ClampEvaluationCache; }

    // Same keys (all four fields exactly), wrap modes and rotation order.
    bool operator==(const AnimationCurveTpl& other) const;
    bool operator!=(const AnimationCurveTpl& other) const { return !(*this == other); }

    // --- serialised form ------------------------------------------------------------

    static const char* GetTypeString() { return "AnimationCurve"; }

    // TransferFunction offers SetVersion(int), Transfer(field, name, metaFlags) and
    // IsReading(). Reading keeps the wrap modes as stored and neither sorts nor strips keys.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kMemberMetaFlags);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kMemberMetaFlags);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kMemberMetaFlags);
        transfer.Transfer(m_RotationOrder, "m_RotationOrder", kMemberMetaFlags);
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    static constexpr int kMemberMetaFlags = 1;

    float EvaluateCacheMiss(float time) requires std::is_same_v<T, float>;
    T EvaluateClampCacheMiss(float time);

    Cache m_EvaluationCache;
    Cache m_ClampEvaluationCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
    int m_RotationOrder;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

// Multiplies every key time by the factor (non-zero) and divides the slopes by it.
void ScaleCurveTime(AnimationCurveTpl<float>& curve, float factor);

// A segment is stepped when the left key's outSlope or the right key's inSlope is +infinity
// (per component for vectors; for quaternions any component steps the whole value).
// The value becomes the left key's value on a stepped segment.
void HandleSteppedCurve(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& value);
void HandleSteppedCurve(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& value);
void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right,
                        Quaternionf& value);
// The slope becomes +infinity on a stepped segment (per stepped component for vectors and
// quaternions alike).
void HandleSteppedTangent(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& slope);
void HandleSteppedTangent(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& slope);
void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right,
                          Quaternionf& slope);
// On stepped components the polynomial becomes the constant left value.
void SetupStepped(float* coefficients, const KeyframeTpl<float>& left, const KeyframeTpl<float>& right);
void SetupStepped(Vector3f* coefficients, const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right);
void SetupStepped(Quaternionf* coefficients, const KeyframeTpl<Quaternionf>& left,
                  const KeyframeTpl<Quaternionf>& right);

/*
 * Packs a rotation curve into bit-packed times, values and slopes, and rebuilds an editable curve
 * from them. Both directions must agree on two layouts: times as running differences of hundredths
 * of a second, and slopes as all in-slopes followed, if stored, by all out-slopes. No flag records
 * whether out-slopes are present; the reader infers it from the slope count. Decompression checks
 * the stored counts against each other before it sizes any buffer from them.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

void CompressedAnimationCurve::CompressTimeKeys(const AnimationCurveQuat& curve)
{
    const int n = curve.GetKeyCount();
    float base = 0.0f;
    // base starts at 0, so it is the earliest time only when that is negative. Keys at -0.5, 0 and
    // 0.5 become 0, 50 and 100 hundredths.
    for (int k = 0; k < n; ++k)
        base = std::min(base, curve.GetKey(k).time);
    std::vector<uint32_t> differences(static_cast<size_t>(n));
    uint32_t previous = 0;
    for (int k = 0; k < n; ++k)
    {
        // Truncated hundredths; a non-finite or huge time is held to the 32-bit range.
        const float hundredths = (curve.GetKey(k).time - base) * 100.0f;
        // A NaN fails the comparison and becomes 0. The cap is the largest float below 2^32, so
        // the conversion to uint32_t stays in range.
        const uint32_t d = hundredths > 0.0f ? static_cast<uint32_t>(std::min(hundredths, 4294967040.0f)) : 0;
        // Times 0.5, 1.0 and 1.25 are stored as 50, 50 and 25. For keys out of order the unsigned
        // difference wraps, and the unsigned sum on reading wraps back to the same value.
        differences[static_cast<size_t>(k)] = d - previous;
        previous = d;
    }
    m_Times.PackInts(differences.data(), static_cast<uint32_t>(n));
}

bool CompressedAnimationCurve::DecompressTimeKeys(AnimationCurveQuat& curve) const
{
    std::vector<uint32_t> differences(m_Times.m_NumItems);
    if (!m_Times.UnpackInts(differences.data()))
        return false;
    auto& keys = curve.GetKeys();
    keys.resize_initialized(m_Times.m_NumItems);
    uint32_t sum = 0;
    for (uint32_t k = 0; k < m_Times.m_NumItems; ++k)
    {
        sum += differences[k];
        keys[k].time = static_cast<float>(sum * 0.01);
    }
    // The keys were changed directly through GetKeys, so whatever the curve has cached from the
    // old ones must go.
    curve.InvalidateCache();
    return true;
}

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat& curve = source.curve;
    const int n = curve.GetKeyCount();
    CompressTimeKeys(curve);

    std::vector<Quaternionf> values(static_cast<size_t>(n));
    // Room for both halves: in-slopes fill the first n * 4 floats, out-slopes the rest. With 3
    // keys, the out-slope of key 1 starts at float (3 + 1) * 4 = 16.
    std::vector<float> slopes(static_cast<size_t>(n) * 8);
    bool sameSlopes = true;
    for (int k = 0; k < n; ++k)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(k);
        values[static_cast<size_t>(k)] = key.value;
        std::memcpy(&slopes[size_t(k) * 4], &key.inSlope, sizeof(float) * 4);
        std::memcpy(&slopes[size_t(n + k) * 4], &key.outSlope, sizeof(float) * 4);
        // One differing component on one key is enough to store both halves. A NaN slope compares
        // unequal to itself and so also forces both.
        sameSlopes = sameSlopes && key.inSlope.x == key.outSlope.x && key.inSlope.y == key.outSlope.y &&
                     key.inSlope.z == key.outSlope.z && key.inSlope.w == key.outSlope.w;
    }
    m_Values.PackQuats(values.data(), static_cast<uint32_t>(n));
    // Equal slopes pack only the first half, so 3 keys give 12 floats instead of 24.
    const int slopeCount = sameSlopes ? n * 4 : n * 8;
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), slopeCount, 6, false);
    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& out) const
{
    AnimationCurveQuat& curve = out.curve;
    // Held in 64 bits so that 4 * n and 8 * n below cannot wrap for a large stored count.
    const uint64_t n = m_Times.m_NumItems;
    // The values are checked first: their four bytes per key bound what the times may ask for.
    const bool consistent = m_Values.IsConsistent() && m_Slopes.IsConsistent() && m_Times.IsConsistent() &&
                            m_Values.m_NumItems >= n && m_Slopes.m_NumItems >= 4 * n;
    if (!consistent)
    {
        ErrorString(("Corrupt compressed rotation curve '" + m_Path + "'").c_str());
        // A refused record leaves the curve without keys, but the path and wrap modes of out stay
        // as the caller had them.
        curve.GetKeys().clear();
        curve.InvalidateCache();
        return false;
    }
    DecompressTimeKeys(curve);
    // Four stored bytes per value bound this allocation by the record's own size.
    std::vector<Quaternionf> values(m_Values.m_NumItems);
    m_Values.UnpackQuats(values.data());
    // Only what the keys take: a header may announce far more items than bytes back.
    const bool separateOut = m_Slopes.m_NumItems >= 8 * n;
    std::vector<float> slopes(static_cast<size_t>((separateOut ? 8 : 4) * n));
    m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, static_cast<int>(slopes.size()));
    for (uint64_t k = 0; k < n; ++k)
    {
        KeyframeTpl<Quaternionf>& key = curve.GetKey(static_cast<int>(k));
        key.value = values[k];
        const float* in = &slopes[k * 4];
        // Without separate out-slopes this reads the in-slope again, so both sides of the key get
        // the same tangent.
        const float* out = &slopes[(separateOut ? n + k : k) * 4];
        key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.SetPreInfinity(m_PreInfinity);
    curve.InvalidateCache();
    curve.SetPostInfinity(m_PostInfinity);
    curve.InvalidateCache();
    out.path = m_Path;
    return true;
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
INSTANTIATE_TEMPLATE_TRANSFER(CompressedAnimationCurve)

#include "Runtime/Math/Gradient.h"

#include <utility>

namespace
{
constexpr uint32_t kMaxTimeWord = 65535;

// Negated comparison so that NaN lands on 0.
inline float ClampNonNegative(float v)
{
    return v > 0.0f ? v : 0.0f;
}

inline uint8_t ChannelByte(float v)
{
    v = ClampNonNegative(v);
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

inline uint16_t TimeWord(float t)
{
    t = ClampNonNegative(t);
    if (t > 1.0f)
        return static_cast<uint16_t>(kMaxTimeWord);
    return static_cast<uint16_t>(t * 65535.0f + 0.5f);
}

// Exchange sort that steps back after each swap: stable, and cheap for at most 8 or 16 keys.
template<class Greater, class Swap>
void StableExchangeSort(int count, Greater greater, Swap swap)
{
    int i = 0;
    while (i < count - 1)
    {
        if (greater(i, i + 1))
        {
            swap(i, i + 1);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }
}

// Segment of `times` holding t and the 8-bit weight along it. With unsorted read data the
// unsigned arithmetic wraps into some weight, never into undefined behaviour.
inline void FindGradientSegment(const uint16_t* times, int count, uint32_t t, int& segment, uint32_t& weight)
{
    uint32_t tc = t < times[0] ? times[0] : t;
    tc = tc > times[count - 1] ? times[count - 1] : tc;
    int j = 1;
    while (j < count - 1 && tc > times[j])
        ++j;
    uint32_t d = static_cast<uint32_t>(times[j]) - static_cast<uint32_t>(times[j - 1]);
    if (d == 0)
        d = 1;
    const uint32_t f = ((tc - times[j - 1]) * 65536u) / d;
    segment = j;
    weight = f >> 8;
}

inline uint32_t TimeWordFromUnit(float time)
{
    const float clamped = time > 0.0f ? (time < 1.0f ? time : 1.0f) : 0.0f;
    return static_cast<uint32_t>(clamped * 65535.0f + 0.5f);
}
} // namespace

ColorRGBA32 BlendGradientColors(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t weight)
{
    const uint32_t a = c0.GetUInt32();
    const uint32_t b = c1.GetUInt32();
    const uint32_t aEven = a & 0x00FF00FFu;
    const uint32_t bEven = b & 0x00FF00FFu;
    const uint32_t aOdd = (a >> 8) & 0x00FF00FFu;
    const uint32_t bOdd = (b >> 8) & 0x00FF00FFu;
    // A falling channel borrows from the lane above; the mask drops the borrow again, which
    // leaves exactly the per-channel floor.
    const uint32_t even = (aEven + (((bEven - aEven) * weight) >> 8)) & 0x00FF00FFu;
    const uint32_t odd = (aOdd + (((bOdd - aOdd) * weight) >> 8)) & 0x00FF00FFu;
    return ColorRGBA32(even | (odd << 8));
}

GradientNEW::GradientNEW() : ctime(), atime(), m_NumColorKeys(2), m_NumAlphaKeys(2)
{
    key[0] = ColorRGBA32(255, 255, 255, 255);
    key[1] = ColorRGBA32(255, 255, 255, 255);
    ctime[1] = static_cast<uint16_t>(kMaxTimeWord);
    atime[1] = static_cast<uint16_t>(kMaxTimeWord);
}

void GradientNEW::SetColorKeys(const ColorKey* keys, int count)
{
    const int n = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < n; ++i)
    {
        key[i].r = ChannelByte(keys[i].color.r);
        key[i].g = ChannelByte(keys[i].color.g);
        key[i].b = ChannelByte(keys[i].color.b);
        ctime[i] = TimeWord(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);
    StableExchangeSort(
        n, [this](int i, int j) { return ctime[i] > ctime[j]; },
        [this](int i, int j)
        {
            std::swap(key[i].r, key[j].r);
            std::swap(key[i].g, key[j].g);
            std::swap(key[i].b, key[j].b);
            std::swap(ctime[i], ctime[j]);
        });
    ValidateColorKeys();
}

void GradientNEW::SetAlphaKeys(const AlphaKey* keys, int count)
{
    const int n = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < n; ++i)
    {
        key[i].a = ChannelByte(keys[i].alpha);
        atime[i] = TimeWord(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    StableExchangeSort(
        n, [this](int i, int j) { return atime[i] > atime[j]; },
        [this](int i, int j)
        {
            std::swap(key[i].a, key[j].a);
            std::swap(atime[i], atime[j]);
        });
    ValidateAlphaKeys();
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void GradientNEW::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    key[1].r = key[0].r;
    key[1].g = key[0].g;
    key[1].b = key[0].b;
    ctime[0] = 0;
    ctime[1] = static_cast<uint16_t>(kMaxTimeWord);
}

void GradientNEW::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    key[1].a = key[0].a;
    atime[0] = 0;
    atime[1] = static_cast<uint16_t>(kMaxTimeWord);
}

void GradientNEW::ValidateAfterRead()
{
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    ValidateColorKeys();
    ValidateAlphaKeys();
}

ColorRGBA32 GradientNEW::Evaluate(float time) const
{
    return EvaluateAtTimeWord(TimeWordFromUnit(time));
}

ColorRGBA32 GradientNEW::EvaluateAtTimeWord(uint32_t t) const
{
    ColorRGBA32 result(255, 255, 255, 255);
    int segment;
    uint32_t weight;
    if (m_NumColorKeys >= 2)
    {
        // Also blends the two slots' alpha bytes; the alpha keys below replace that alpha.
        FindGradientSegment(ctime, m_NumColorKeys, t, segment, weight);
        result = BlendGradientColors(key[segment - 1], key[segment], weight);
    }
    if (m_NumAlphaKeys >= 2)
    {
        FindGradientSegment(atime, m_NumAlphaKeys, t, segment, weight);
        result.a = BlendGradientColors(key[segment - 1], key[segment], weight).a;
    }
    return result;
}

void GradientNEW::InitializeOptimized(OptimizedGradient& out) const
{
    uint32_t* times = out.mergedTimes;
    int m = 0;
    for (int i = 0; i < m_NumColorKeys; ++i)
        times[m++] = ctime[i];
    for (int i = 0; i < m_NumAlphaKeys; ++i)
        times[m++] = atime[i];

    // Remove duplicates: the last time moves into the freed place and is tested again.
    for (int i = 0; i < m - 1; ++i)
    {
        int j = i + 1;
        while (j < m)
        {
            if (times[j] == times[i])
                times[j] = times[--m];
            else
                ++j;
        }
    }
    StableExchangeSort(
        m, [times](int i, int j) { return times[i] > times[j]; },
        [times](int i, int j) { std::swap(times[i], times[j]); });

    for (int k = 0; k < m; ++k)
        out.mergedColors[k] = EvaluateAtTimeWord(times[k]);
    out.mergedCount = static_cast<uint32_t>(m);
    for (int k = 1; k < m; ++k)
    {
        uint32_t d = times[k] - times[k - 1];
        if (d == 0)
            d = 1;
        out.stepScales[k] = 16777216u / d + 1;
    }
}

ColorRGBA32 OptimizedGradient::Evaluate(float time) const
{
    if (mergedCount == 0)
        return ColorRGBA32(255, 255, 255, 255);
    if (mergedCount == 1)
        return mergedColors[0];
    const uint32_t m = mergedCount;
    uint32_t t = TimeWordFromUnit(time);
    t = t < mergedTimes[0] ? mergedTimes[0] : t;
    t = t > mergedTimes[m - 1] ? mergedTimes[m - 1] : t;
    uint32_t k = 1;
    while (k < m - 1 && t > mergedTimes[k])
        ++k;
    const uint32_t weight = (stepScales[k] * (t - mergedTimes[k - 1])) >> 16;
    return BlendGradientColors(mergedColors[k - 1], mergedColors[k], weight);
}

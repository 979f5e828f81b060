#include "Runtime/torvik/animation/denseclip.h"

#include <algorithm>
#include <cmath>

namespace torvik
{
namespace animation
{
namespace
{
// Kept in this file so both samplers take it inline: for a few hundred curves the frame pair
// costs as much as the blend loop.
inline void DenseFramePair(const DenseClip& clip, float time, const float*& left, const float*& right, float& blend)
{
    const float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    const float last = float(clip.m_FrameCount);
    int32_t i;
    if (x > -2.0f && x < last)
    {
        // Inside the frames (the times played): modff's parts without the library call. The
        // truncation is its whole part and the difference its exact fraction, given x's sign
        // where it is zero, as modff gives it.
        i = int32_t(x);
        blend = std::copysign(x - float(i), x);
    }
    else
    {
        float whole = 0.0f;
        blend = 0.0f;
        if (std::isfinite(x))
            blend = std::modf(x, &whole);
        // Past either end the frames clamp, so the whole part only needs to stay inside int32.
        i = int32_t(std::clamp(whole, -2.0f, last));
    }
    const int32_t top = clip.m_FrameCount - 1;
    const int32_t l = std::min(std::max(i, 0), top);
    const int32_t r = std::min(std::max(i + 1, 0), top);
    const float* samples = clip.m_SampleArray.Get();
    left = samples + size_t(l) * clip.m_CurveCount;
    right = samples + size_t(r) * clip.m_CurveCount;
}
} // namespace

void PrepareBlendValues(const DenseClip& clip, float time, const float*& left, const float*& right, float& blend)
{
    DenseFramePair(clip, time, left, right, blend);
}

namespace
{
// A clip built in code may declare dense curves without the frames behind them; loading refuses
// such a clip, so here it only has to read nothing: its curves evaluate to zero.
bool HasSamples(const DenseClip& clip)
{
    return clip.m_FrameCount >= 1 && !clip.m_SampleArray.IsNull() &&
           uint64_t(clip.m_FrameCount) * clip.m_CurveCount <= clip.m_SampleArraySize;
}
} // namespace

void SampleClip(const DenseClip& clip, float time, float* output)
{
    if (!HasSamples(clip))
    {
        std::fill_n(output, clip.m_CurveCount, 0.0f);
        return;
    }
    const float *left, *right;
    float blend;
    DenseFramePair(clip, time, left, right, blend);
    for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
        output[c] = left[c] + (right[c] - left[c]) * blend;
}

float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time)
{
    if (!HasSamples(clip))
        return 0.0f;
    const float *left, *right;
    float blend;
    DenseFramePair(clip, time, left, right, blend);
    return left[index] + (right[index] - left[index]) * blend;
}

const char* FindDenseClipFault(const DenseClip& clip)
{
    if (clip.m_CurveCount == 0)
        return nullptr;
    if (clip.m_FrameCount < 1)
        return "the dense curves have no frame";
    if (!std::isfinite(clip.m_SampleRate) || !(clip.m_SampleRate > 0.0f))
        return "the dense sample rate is not a positive number";
    if (uint64_t(clip.m_FrameCount) * clip.m_CurveCount != clip.m_SampleArraySize)
        return "the dense sample array does not hold a value per frame and curve";
    if (clip.m_SampleArray.IsNull())
        return "the dense curves have no samples";
    return nullptr;
}
} // namespace animation
} // namespace torvik

#pragma once
// Dense curves: baked at a fixed rate from a begin time, frame after frame, curve after curve
// within a frame; sampled by a linear blend of two neighbouring frames.
#include "Runtime/Serialize/OffsetPtr.h"

#include <cstdint>

namespace torvik
{
namespace animation
{
struct DenseClip
{
    int32_t m_FrameCount;
    uint32_t m_CurveCount;
    float m_SampleRate; // frames per second
    float m_BeginTime;  // of frame 0
    uint32_t m_SampleArraySize;
    OffsetPtr<float> m_SampleArray;
};

// The two frames around time and the blend between them. A time that is not a finite number
// gives frame 0.
void PrepareBlendValues(const DenseClip& clip, float time, const float*& left, const float*& right, float& blend);
void SampleClip(const DenseClip& clip, float time, float* output);
float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time);

const char* FindDenseClipFault(const DenseClip& clip);
} // namespace animation
} // namespace torvik

#pragma once
// Constant curves: one value each, copied out as they are.
#include "Runtime/Serialize/OffsetPtr.h"

#include <cstdint>

namespace torvik
{
namespace animation
{
struct ConstantClip
{
    uint32_t curveCount;
    OffsetPtr<float> data;
};

void SampleClip(const ConstantClip& clip, uint32_t count, float* output);
float SampleClipAtIndex(const ConstantClip& clip, int32_t index);
} // namespace animation
} // namespace torvik

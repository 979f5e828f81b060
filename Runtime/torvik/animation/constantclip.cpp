#include "Runtime/torvik/animation/constantclip.h"

#include <cstring>

namespace torvik
{
namespace animation
{
void SampleClip(const ConstantClip& clip, uint32_t count, float* output)
{
    if (count != 0)
        std::memcpy(output, clip.data.Get(), count * sizeof(float));
}

float SampleClipAtIndex(const ConstantClip& clip, int32_t index)
{
    return clip.data[size_t(index)];
}
} // namespace animation
} // namespace torvik

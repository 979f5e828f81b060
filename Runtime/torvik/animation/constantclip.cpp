#include "Runtime/torvik/animation/constantclip.h"

#include <algorithm>
#include <cstring>

namespace torvik
{
namespace animation
{
void SampleClip(const ConstantClip& clip, uint32_t count, float* output)
{
    if (count == 0)
        return;
    // Values missing behind the count (only a clip built in code; loading refuses it) read as zero.
    const uint32_t present = clip.data.IsNull() ? 0u : std::min(count, clip.curveCount);
    if (present != 0)
        std::memcpy(output, clip.data.Get(), present * sizeof(float));
    std::fill(output + present, output + count, 0.0f);
}

float SampleClipAtIndex(const ConstantClip& clip, int32_t index)
{
    if (clip.data.IsNull() || index < 0 || uint32_t(index) >= clip.curveCount)
        return 0.0f;
    return clip.data[size_t(index)];
}
} // namespace animation
} // namespace torvik

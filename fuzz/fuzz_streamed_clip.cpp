// Streamed clip curves arrive inside stored clips. The input is read as words: the curve count
// (its low 10 bits), two seek times, then the stream. A stream that passes validation is
// sampled forward, backward and forward again; no read may leave the stream and no write the
// cache (both are allocated at their exact sizes).
#include "Runtime/torvik/animation/curvedata.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace StreamedClipFuzz
{
float WordAsFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, sizeof(f));
    return f;
}
} // namespace StreamedClipFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StreamedClipFuzz;
    if (size < 12)
        return 0;
    uint32_t curves;
    std::memcpy(&curves, data, sizeof(curves));
    curves &= 0x3FF;
    const float forward = WordAsFloat(data + 4);
    const float backward = WordAsFloat(data + 8);
    const size_t words = (size - 12) / 4;
    std::unique_ptr<uint32_t[]> stream(words != 0 ? new uint32_t[words] : nullptr);
    if (words != 0)
        std::memcpy(stream.get(), data + 12, words * 4);

    torvik::animation::Clip clip;
    std::memset(static_cast<void*>(&clip), 0, sizeof(clip));
    clip.m_StreamedClip.curveCount = curves;
    clip.m_StreamedClip.dataSize = uint32_t(words);
    clip.m_StreamedClip.data.Set(stream.get());
    if (torvik::animation::FindClipFault(clip) != nullptr)
        return 0;

    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    torvik::animation::ClipMemory* memory = CreateClipMemory(&clip, int32_t(curves), allocator);
    torvik::animation::ClipOutput* output = CreateClipOutput(&clip, allocator);
    const float times[] = {forward, backward, backward + 0.25f, forward, forward + 1.0f};
    for (float t : times)
    {
        const torvik::animation::ClipInput input{t};
        torvik::animation::EvaluateClip(&clip, &input, memory, output);
        if (curves != 0)
            torvik::animation::EvaluateClipAtIndex(&clip, &input, memory, curves - 1);
    }
    torvik::animation::DestroyClipOutput(output, allocator);
    torvik::animation::DestroyClipMemory(memory, allocator);
    return 0;
}

/*
 * Builds a clip's per-instance sampling memory and output, evaluates its curves into one flat
 * float array, and finds faults in its curve data. Values lie streamed, dense, constant, and the
 * full and single-curve evaluations derive their offsets from the same two leading counts, so both
 * must keep that order. The count given to CreateClipMemory decides how many constants
 * EvaluateClip writes later, so the output must have room for that many values. Each create call
 * is paired with its destroy call on the same allocator.
 */
#include "Runtime/torvik/animation/curvedata.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace torvik
{
namespace animation
{
ClipMemory* CreateClipMemory(const Clip* clip, int32_t count, memory::Allocator& allocator)
{
    // The constant curves copied out are the count beyond the streamed and dense ones: a count
    // below those would wrap to billions of constants, one above the clip's curves would copy
    // values past its constants.
    const uint64_t sampled = uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount;
    // Both sums are 64-bit, so three 32-bit counts cannot wrap. With 3 streamed, 2 dense and 4
    // constant curves, counts 5 to 9 pass and 4 or 10 are refused.
    const uint64_t all = sampled + clip->m_ConstantClip.curveCount;
    if (count < 0 || uint64_t(count) < sampled || uint64_t(count) > all)
    {
        ErrorString((std::string("The clip memory is refused: ") + std::to_string(count) +
                     " curves asked for, the clip has " + std::to_string(sampled) +
                     " streamed and dense curves and " + std::to_string(all) + " in all")
                        .c_str());
        return nullptr;
    }
    ClipMemory* memory = static_cast<ClipMemory*>(allocator.Allocate(sizeof(ClipMemory), alignof(ClipMemory)));
    // The range check keeps this subtraction from wrapping: count 7 with 3 streamed and 2 dense
    // curves leaves 2 constants.
    memory->m_ConstantClipValueCount =
        uint32_t(count) - clip->m_StreamedClip.curveCount - clip->m_DenseClip.m_CurveCount;
    CreateStreamedClipMemory(clip->m_StreamedClip, memory->m_StreamedClipCache, allocator);
    return memory;
}

// Null is accepted, so the result of a refused CreateClipMemory can be passed here.
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The cache record lies inside the block freed next, so it has to be released first.
    DestroyStreamedClipMemory(memory->m_StreamedClipCache, allocator);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator)
{
    return CreateClipOutput(
        int32_t(clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.curveCount),
        allocator);
}

// A count of zero or less still gives an output, with null m_Values.
ClipOutput* CreateClipOutput(int32_t count, memory::Allocator& allocator)
{
    ClipOutput* output = static_cast<ClipOutput*>(allocator.Allocate(sizeof(ClipOutput), alignof(ClipOutput)));
    output->m_Values = nullptr;
    if (count > 0)
    {
        output->m_Values = static_cast<float*>(allocator.Allocate(uint32_t(count) * sizeof(float), 4));
        // Constants beyond the count the memory was made for are not written by EvaluateClip, so
        // they keep this zero.
        std::memset(output->m_Values, 0, size_t(count) * sizeof(float));
    }
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

// The memory must have been made for this clip. With 3 streamed and 2 dense curves, dense values
// start at 3 and constants at 5. A part without curves is skipped, so an empty clip never touches
// m_Values.
void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output)
{
    const uint32_t s = clip->m_StreamedClip.curveCount;
    const uint32_t d = clip->m_DenseClip.m_CurveCount;
    if (s != 0)
        SampleClip(clip->m_StreamedClip, memory->m_StreamedClipCache, input->m_Time, output->m_Values);
    if (d != 0)
        SampleClip(clip->m_DenseClip, input->m_Time, output->m_Values + s);
    if (memory->m_ConstantClipValueCount != 0)
        SampleClip(clip->m_ConstantClip, memory->m_ConstantClipValueCount, output->m_Values + s + d);
}

float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, uint32_t index)
{
    const uint32_t s = clip->m_StreamedClip.curveCount;
    const uint32_t d = clip->m_DenseClip.m_CurveCount;
    if (index < s)
        return SampleClipAtIndex(clip->m_StreamedClip, memory->m_StreamedClipCache, int32_t(index), input->m_Time);
    // The index is at least s here, so the unsigned difference cannot wrap. With s = 3 and d = 2,
    // index 4 is dense curve 1 and index 6 is constant curve 1.
    if (index - s < d)
        return SampleClipAtIndex(clip->m_DenseClip, int32_t(index - s), input->m_Time);
    return SampleClipAtIndex(clip->m_ConstantClip, int32_t(index - s - d));
}

const char* FindClipFault(const Clip& clip)
{
    if (const char* fault = FindStreamedClipFault(clip.m_StreamedClip))
        return fault;
    if (const char* fault = FindDenseClipFault(clip.m_DenseClip))
        return fault;
    // Null data is a fault only when constant curves are declared.
    if (clip.m_ConstantClip.curveCount != 0 && clip.m_ConstantClip.data.IsNull())
        return "the constant curves have no values";
    // A streamed curve count is a bare number in the data, with no bytes behind each curve: an
    // instance's memory (a cache entry and an output value per curve) is bounded here instead.
    if (uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount >
        kMaxClipCurveCount)
        return "the clip has too many curves";
    return nullptr;
}

bool ValidateClip(const Clip& clip)
{
    const char* fault = FindClipFault(clip);
    if (fault == nullptr)
        return true;
    ErrorString((std::string("The clip's curves are refused: ") + fault).c_str());
    return false;
}
} // namespace animation
} // namespace torvik

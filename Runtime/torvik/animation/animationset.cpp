/*
 * Allocates and frees an animator's clip set and the per-instance sampling memory derived from it,
 * and copies evaluated curve values into controller parameters. CreateAnimationSet leaves all
 * slots, masks and indices unbound for the binding code to fill; CreateAnimationSetMemory reads
 * the filled slots, so it has to run after the binding. Sampling memory is kept per clip, but one
 * output is shared, so a clip's values must be used before the next clip is evaluated into it.
 */
#include "Runtime/torvik/animation/animationset.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstring>

namespace torvik
{
namespace animation
{
AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t parameterCount,
                                 memory::Allocator& allocator)
{
    auto* set = static_cast<AnimationSet*>(allocator.Allocate(sizeof(AnimationSet), alignof(AnimationSet)));
    set->m_LayerCount = layerCount;
    set->m_ClipCount = clipCount;
    set->m_Clips = nullptr;
    set->m_ParameterCount = parameterCount;
    set->m_ParameterValueIndex = nullptr;
    set->m_ValuesConstant = nullptr;
    set->m_LayerMasks = nullptr;
    // -1 stands for none because 0 is a valid position among the float values. A stride at or
    // below 0 makes the integer remap lookup in avatar.cpp refuse.
    set->m_GravityWeightIndex = -1;
    set->m_IntegerRemapStride = -1;
    set->m_HasMotionCurves = false;
    if (clipCount > 0)
    {
        set->m_Clips = static_cast<AnimationSetClip*>(
            allocator.Allocate(uint32_t(sizeof(AnimationSetClip) * clipCount), alignof(AnimationSetClip)));
        // The new block is not assumed to be zeroed. Null clips and value-initialised bindings let
        // DestroyAnimationSet run on a set that was never bound, or only in part.
        for (uint32_t i = 0; i < clipCount; ++i)
            set->m_Clips[i] = AnimationSetClip{nullptr, 0, ClipBindings{}};
    }
    if (parameterCount > 0)
    {
        set->m_ParameterValueIndex =
            static_cast<int32_t*>(allocator.Allocate(uint32_t(sizeof(int32_t) * parameterCount), alignof(int32_t)));
        for (uint32_t i = 0; i < parameterCount; ++i)
            set->m_ParameterValueIndex[i] = -1;
    }
    if (layerCount > 0)
    {
        set->m_LayerMasks = static_cast<ValueArrayMask**>(
            allocator.Allocate(uint32_t(sizeof(ValueArrayMask*) * layerCount), alignof(ValueArrayMask*)));
        for (uint32_t i = 0; i < layerCount; ++i)
            set->m_LayerMasks[i] = nullptr;
    }
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // Masks and per-clip arrays go first, since they are reached through m_LayerMasks and m_Clips,
    // which are freed further down.
    for (uint32_t i = 0; set->m_LayerMasks != nullptr && i < set->m_LayerCount; ++i)
        DestroyValueArrayMask(set->m_LayerMasks[i], allocator);
    for (uint32_t i = 0; set->m_Clips != nullptr && i < set->m_ClipCount; ++i)
    {
        ClipBindings& b = set->m_Clips[i].m_Bindings;
        // The remap table is the clip's own.
        for (int16_t* array : {b.m_FloatIndex, b.m_IntIndex, b.m_PositionIndex, b.m_QuaternionIndex, b.m_EulerIndex,
                               b.m_EulerRotationOrder, b.m_ScaleIndex})
            if (array != nullptr)
                allocator.Deallocate(array);
    }
    if (set->m_Clips != nullptr)
        allocator.Deallocate(set->m_Clips);
    if (set->m_ParameterValueIndex != nullptr)
        allocator.Deallocate(set->m_ParameterValueIndex);
    if (set->m_LayerMasks != nullptr)
        allocator.Deallocate(set->m_LayerMasks);
    // CreateAnimationSet only sets the layout to null; a layout stored there later belongs to the
    // set and goes with it.
    DestroyValueArrayConstant(set->m_ValuesConstant, allocator);
    allocator.Deallocate(set);
}

AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useUsedCurveCount,
                                             memory::Allocator& allocator)
{
    auto* m =
        static_cast<AnimationSetMemory*>(allocator.Allocate(sizeof(AnimationSetMemory), alignof(AnimationSetMemory)));
    m->m_ClipCount = set->m_ClipCount;
    m->m_ClipMemory = nullptr;
    if (m->m_ClipCount > 0)
    {
        m->m_ClipMemory = static_cast<ClipMemory**>(
            allocator.Allocate(uint32_t(sizeof(ClipMemory*) * m->m_ClipCount), alignof(ClipMemory*)));
        // Slots skipped by the loop below keep this null, which marks them as having nothing to
        // sample.
        for (uint32_t i = 0; i < m->m_ClipCount; ++i)
            m->m_ClipMemory[i] = nullptr;
    }
    uint32_t largest = 0;
    for (uint32_t i = 0; i < m->m_ClipCount; ++i)
    {
        const AnimationSetClip& slot = set->m_Clips[i];
        ClipMuscleConstant* constant = slot.m_Clip != nullptr ? slot.m_Clip->GetRuntimeAsset() : nullptr;
        if (constant == nullptr)
            continue;
        const Clip* curves = constant->m_Clip.Get();
        if (curves == nullptr)
            continue;
        const uint32_t all = GetClipCurveCount(*constant);
        uint32_t n = useUsedCurveCount ? slot.m_UsedCurveCount : all;
        // The clip memory counts the constant curves it copies out as n minus the streamed and
        // dense ones, and its output holds n values: a used count outside [S + D, all] would wrap
        // that count or let evaluation write past the shared output.
        const uint32_t sampled = curves->m_StreamedClip.curveCount + curves->m_DenseClip.m_CurveCount;
        // With 10 streamed, 5 dense and 20 curves in all, a used count of 12 becomes 15, 18 stays
        // 18, and 30 becomes 20.
        if (n < sampled)
            n = sampled;
        if (n > all)
            n = all;
        m->m_ClipMemory[i] = CreateClipMemory(curves, int32_t(n), allocator);
        if (n > largest)
            largest = n;
    }
    // Clips that sample 15, 40 and 22 curves share an output of 40. It is created even when no
    // slot has a clip, with a size of 0.
    m->m_ClipOutput = CreateClipOutput(int32_t(largest), allocator);
    return m;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; i < memory->m_ClipCount; ++i)
        DestroyClipMemory(memory->m_ClipMemory[i], allocator);
    if (memory->m_ClipMemory != nullptr)
        allocator.Deallocate(memory->m_ClipMemory);
    DestroyClipOutput(memory->m_ClipOutput, allocator);
    allocator.Deallocate(memory);
}

void CopyCurveDrivenParameters(const AnimationSet& set, const ValueArrayConstant& layout, const ValueArray& evaluated,
                               ValueArray& parameters)
{
    if (set.m_ParameterValueIndex == nullptr)
        return;
    // Entry i of the layout and entry i of m_ParameterValueIndex describe the same parameter, so
    // only indices present in both are walked.
    const uint32_t count = layout.m_Count < set.m_ParameterCount ? layout.m_Count : set.m_ParameterCount;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t slot = set.m_ParameterValueIndex[i];
        const ValueConstant& value = layout.m_ValueArray[i];
        if (slot < 0 || uint32_t(slot) >= evaluated.m_FloatCount || value.m_Type != kFloatType ||
            value.m_Index >= parameters.m_FloatCount)
            continue;
        // Source and target use different numberings: a parameter with slot 5 and layout index 1
        // copies evaluated float 5 into parameter float 1.
        parameters.m_FloatValues[value.m_Index] = evaluated.m_FloatValues[slot];
    }
}
} // namespace animation
} // namespace torvik

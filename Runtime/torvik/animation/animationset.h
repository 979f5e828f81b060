#pragma once
// Animation sets: the clips an animator can play and where each clip's curves go in the
// animator's values.
#include "Runtime/torvik/generic/valuearray.h"

#include <cstdint>

class AnimationClip;

namespace torvik
{
namespace animation
{
struct ClipMemory;
struct ClipOutput;

// Where each value of the set's layout comes from in one clip: per value of a type, the clip
// curve of its first component, or -1 when the clip does not animate it.
struct ClipBindings
{
    int16_t* m_PositionIndex;      // x, y, z
    int16_t* m_QuaternionIndex;    // x, y, z, w
    int16_t* m_EulerIndex;         // three angles in degrees, used when the quaternion index is -1
    int16_t* m_EulerRotationOrder; // 0 to 5
    int16_t* m_ScaleIndex;         // x, y, z
    int16_t* m_FloatIndex;
    int16_t* m_IntIndex;           // a curve whose value selects an entry of the remap table
    const int32_t* m_IntegerRemap; // the clip's table of integers (object ids)
    uint32_t m_IntegerRemapSize;   // in int32 words: no lookup reads past it
};

struct AnimationSetClip
{
    AnimationClip* m_Clip; // null for an empty slot
    // Leading curves the bindings and the clip's humanoid channels use (highest used index + 1).
    uint32_t m_UsedCurveCount;
    ClipBindings m_Bindings;
};

// Filled by the controller's binding code, then immutable while the bindings live.
struct AnimationSet
{
    uint32_t m_LayerCount;
    uint32_t m_ClipCount;
    AnimationSetClip* m_Clips;
    uint32_t m_ParameterCount;
    int32_t* m_ParameterValueIndex; // per controller parameter, its curve value, -1 for none
    ValueArrayConstant* m_ValuesConstant;
    ValueArrayMask** m_LayerMasks; // one per layer
    int32_t m_GravityWeightIndex;  // among the float values, -1 without "GravityWeight"
    int32_t m_IntegerRemapStride;
    bool m_HasMotionCurves;
};

// Per animator instance: the sampling memory of each clip and one output for all of them.
struct AnimationSetMemory
{
    uint32_t m_ClipCount;
    ClipMemory** m_ClipMemory; // null for a slot without a muscle clip
    ClipOutput* m_ClipOutput;  // sized for the largest curve count among the clips
};

AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t parameterCount,
                                 memory::Allocator& allocator);
// Frees the set, its layout, masks and index arrays; the clips and their remap tables are the
// clip assets'.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
// useUsedCurveCount: sample only each clip's used curves, else all of them.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useUsedCurveCount,
                                             memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);

// The evaluated values of the curves that drive controller parameters, into those parameters:
// layout and parameters are the controller's, evaluated is laid out as the set's values. Only
// float parameters take a curve; entries outside either array are skipped.
void CopyCurveDrivenParameters(const AnimationSet& set, const ValueArrayConstant& layout, const ValueArray& evaluated,
                               ValueArray& parameters);
} // namespace animation
} // namespace torvik

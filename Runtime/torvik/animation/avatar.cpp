#include "Runtime/torvik/animation/avatar.h"

#include "Runtime/Math/Simd/approx.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/human/humanbuild.h"

#include <cstring>
#include <new>
#include <string>

namespace torvik
{
namespace animation
{
using math::float1;
using math::float4;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

namespace
{
// A record of plain fields, zero-filled.
template<class R>
R* NewZeroed(memory::Allocator& allocator)
{
    R* r = static_cast<R*>(allocator.Allocate(sizeof(R), alignof(R)));
    std::memset(static_cast<void*>(r), 0, sizeof(R));
    return r;
}

// A record with a constructor of its own (motion outputs, human poses).
template<class R>
R* NewConstructed(memory::Allocator& allocator)
{
    return new (allocator.Allocate(sizeof(R), alignof(R))) R();
}

int32_t* NewIndexArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    int32_t* a = static_cast<int32_t*>(allocator.Allocate(count * sizeof(int32_t), alignof(int32_t)));
    std::memset(a, 0, count * sizeof(int32_t));
    return a;
}

bool HasNodes(const Skeleton* s)
{
    return s != nullptr && s->m_Count > 0;
}
} // namespace

bool AvatarIsHuman(const AvatarConstant& constant)
{
    return !constant.m_Human.IsNull() && HasNodes(constant.m_Human->m_Skeleton.Get());
}

AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, human::Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const math::trsX& rootMotionBoneX,
                                     memory::Allocator& allocator)
{
    AvatarConstant* c = NewZeroed<AvatarConstant>(allocator);
    c->m_AvatarSkeleton.Set(avatarSkeleton);
    c->m_AvatarSkeletonPose.Set(avatarSkeletonPose);
    c->m_DefaultPose.Set(defaultPose);
    c->m_Human.Set(human);
    c->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    c->m_RootMotionBoneIndex = rootMotionBoneIndex;
    c->m_RootMotionBoneX = rootMotionBoneX;
    if (human != nullptr)
    {
        const Skeleton* humanSkeleton = human->m_Skeleton.Get();
        c->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
        int32_t* index = NewIndexArray(c->m_HumanSkeletonIndexCount, allocator);
        if (index != nullptr)
            skeleton::SkeletonBuildIndexArray(index, humanSkeleton, avatarSkeleton);
        c->m_HumanSkeletonIndexArray.Set(index);
        c->m_HumanSkeletonReverseIndexCount = avatarSkeleton->m_Count;
        int32_t* reverse = NewIndexArray(c->m_HumanSkeletonReverseIndexCount, allocator);
        if (reverse != nullptr)
            skeleton::SkeletonBuildReverseIndexArray(reverse, index, humanSkeleton, avatarSkeleton);
        c->m_HumanSkeletonReverseIndexArray.Set(reverse);
    }
    else if (rootMotionBoneIndex != -1)
    {
        // A humanoid's root motion comes from its body; only a generic avatar maps the chain.
        c->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
        int32_t* index = NewIndexArray(c->m_RootMotionSkeletonIndexCount, allocator);
        if (index != nullptr)
            skeleton::SkeletonBuildIndexArray(index, rootMotionSkeleton, avatarSkeleton);
        c->m_RootMotionSkeletonIndexArray.Set(index);
    }
    return c;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    allocator.Deallocate(constant);
}

AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& allocator)
{
    AvatarInput* input = NewZeroed<AvatarInput>(allocator);
    input->m_TargetIndex = -1;
    input->m_TargetTime = 1.0f;
    input->m_FeetPivotActive = 1.0f;
    return input;
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    allocator.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    AvatarMemory* m = NewZeroed<AvatarMemory>(allocator);
    m->m_AvatarX = m->m_LeftFootX = m->m_RightFootX = math::trsIdentity();
    m->m_Pivot = float4::zero();
    m->m_PivotWeight = 0.5f;
    m->m_FirstEval = true;
    return m;
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& allocator)
{
    AvatarWorkspace* w = NewZeroed<AvatarWorkspace>(allocator);
    w->m_NextAvatarX = math::trsIdentity();
    if (AvatarIsHuman(*constant) && !constant->m_AvatarSkeleton.IsNull())
    {
        const Skeleton* s = constant->m_Human->m_Skeleton.Get();
        w->m_HumanLocalPose = skeleton::CreateSkeletonPose<math::trsX>(s, allocator);
        w->m_HumanGlobalPose = skeleton::CreateSkeletonPose<math::trsX>(s, allocator);
        w->m_HumanScratchPose = skeleton::CreateSkeletonPose<math::trsX>(s, allocator);
    }
    return w;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    skeleton::DestroySkeletonPose(workspace->m_HumanScratchPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanGlobalPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanLocalPose, allocator);
    allocator.Deallocate(workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool keepHierarchy, bool hasRootMotion,
                                 memory::Allocator& allocator)
{
    AvatarOutput* o = NewZeroed<AvatarOutput>(allocator);
    const Skeleton* avatarSkeleton = constant->m_AvatarSkeleton.Get();
    const bool human = !constant->m_Human.IsNull();
    if (keepHierarchy)
    {
        // A generic avatar that keeps its hierarchy writes its transforms straight from values.
        if (human && HasNodes(avatarSkeleton))
            o->m_SkeletonPoseOutput = skeleton::CreateSkeletonPose<math::trsX>(avatarSkeleton, allocator);
    }
    else if (HasNodes(avatarSkeleton))
        o->m_AffinePoseOutput = skeleton::CreateSkeletonPose<math::affineX>(avatarSkeleton, allocator);
    if (human || constant->m_RootMotionBoneIndex != -1 || hasRootMotion)
        o->m_MotionOutput = NewConstructed<MotionOutput>(allocator);
    if (human)
    {
        o->m_BaseHumanPose = NewConstructed<human::HumanPose>(allocator);
        o->m_HumanPose = NewConstructed<human::HumanPose>(allocator);
    }
    return o;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_DynamicValues, allocator);
    DestroyValueArrayMask(output->m_DynamicValuesMask, allocator);
    skeleton::DestroySkeletonPose(output->m_SkeletonPoseOutput, allocator);
    skeleton::DestroySkeletonPose(output->m_AffinePoseOutput, allocator);
    allocator.Deallocate(output->m_MotionOutput);
    allocator.Deallocate(output->m_BaseHumanPose);
    allocator.Deallocate(output->m_HumanPose);
    allocator.Deallocate(output);
}

AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant& layout, bool hasRootMotion, bool isHuman,
                                             bool layersAffectMassCenter, memory::Allocator& allocator)
{
    AnimationNodeState* s = NewZeroed<AnimationNodeState>(allocator);
    s->m_Values = CreateValueArray(&layout, allocator);
    s->m_ValuesMask = CreateValueArrayMask(&layout, allocator);
    if (hasRootMotion || isHuman)
        s->m_MotionOutput = NewConstructed<MotionOutput>(allocator);
    if (isHuman)
    {
        s->m_HumanPose = NewConstructed<human::HumanPose>(allocator);
        if (!layersAffectMassCenter)
            s->m_BaseHumanPose = NewConstructed<human::HumanPose>(allocator);
    }
    return s;
}

void DestroyAnimationNodeState(AnimationNodeState* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    DestroyValueArray(state->m_Values, allocator);
    DestroyValueArrayMask(state->m_ValuesMask, allocator);
    allocator.Deallocate(state->m_MotionOutput);
    allocator.Deallocate(state->m_HumanPose);
    allocator.Deallocate(state->m_BaseHumanPose);
    allocator.Deallocate(state);
}

void CopyAnimationNodeState(const AnimationNodeState* source, AnimationNodeState* destination, bool hasRootMotion,
                            bool isHuman, const human::HumanPoseMask& mask)
{
    ValueArrayCopy(source->m_Values, destination->m_Values);
    CopyValueMask(destination->m_ValuesMask, source->m_ValuesMask);
    if (destination->m_MotionOutput != nullptr && source->m_MotionOutput != nullptr)
        MotionOutputCopy(destination->m_MotionOutput, source->m_MotionOutput, hasRootMotion, isHuman, mask);
    if (!isHuman)
        return;
    human::HumanPoseCopy(*destination->m_HumanPose, *source->m_HumanPose, mask);
    if (destination->m_BaseHumanPose != nullptr && source->m_BaseHumanPose != nullptr)
        human::HumanPoseCopy(*destination->m_BaseHumanPose, *source->m_BaseHumanPose, mask);
}

// ---- clip values ----
namespace
{
// Degrees to half angles in radians, then the order's sign rows.
float4 EulerToQuaternion(float4 degrees, int32_t order)
{
    float4 s, c;
    math::sincosa(degrees * float1(0.0174533f * 0.5f), s, c);
    return math::eulerHalfToQuat(s, c, order >= 0 && order < 6 ? order : 0);
}

bool Bound(const int16_t* indices, uint32_t i)
{
    return indices != nullptr && indices[i] != -1;
}

// The integer an int curve selects, when its value names an entry inside the remap table.
bool RemapInt(const ClipBindings& bindings, int32_t stride, float value, int32_t& out)
{
    if (bindings.m_IntegerRemap == nullptr || stride <= 0 || !(value >= 0.0f) || !(value < 4294967296.0f))
        return false;
    const uint64_t offset = uint64_t(value) * uint64_t(stride);
    if (offset + sizeof(int32_t) > uint64_t(bindings.m_IntegerRemapSize) * sizeof(int32_t))
        return false;
    std::memcpy(&out, reinterpret_cast<const char*>(bindings.m_IntegerRemap) + offset, sizeof(out));
    return true;
}
} // namespace

const char* FindClipBindingsFault(const ClipBindings& b, const ValueArray& values, uint32_t curveCount)
{
    const auto inside = [curveCount](const int16_t* indices, uint32_t count, uint32_t components)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (indices == nullptr)
                return false;
            const int32_t k = indices[i];
            if (k != -1 && (k < 0 || uint32_t(k) + components > curveCount))
                return false;
        }
        return true;
    };
    if (!inside(b.m_PositionIndex, values.m_PositionCount, 3) || !inside(b.m_ScaleIndex, values.m_ScaleCount, 3) ||
        !inside(b.m_FloatIndex, values.m_FloatCount, 1) || !inside(b.m_IntIndex, values.m_IntCount, 1) ||
        !inside(b.m_QuaternionIndex, values.m_QuaternionCount, 4) ||
        !inside(b.m_EulerIndex, values.m_QuaternionCount, 3))
        return "a value is bound to curves the clip does not have";
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
    {
        if (b.m_QuaternionIndex[i] != -1 || b.m_EulerIndex[i] == -1)
            continue;
        if (b.m_EulerRotationOrder == nullptr || b.m_EulerRotationOrder[i] < 0 || b.m_EulerRotationOrder[i] > 5)
            return "a rotation has no rotation order";
    }
    return nullptr;
}

bool ValidateClipBindings(const ClipBindings& bindings, const ValueArray& values, uint32_t curveCount)
{
    const char* fault = FindClipBindingsFault(bindings, values, curveCount);
    if (fault == nullptr)
        return true;
    ErrorString((std::string("The clip's bindings are refused: ") + fault).c_str());
    return false;
}

namespace
{
// One type's values: from the curves where the value is bound (make(i, curve) gives it), else
// the default. The flags go in a pass of their own, which the compiler turns into wide
// compares; mixed in, their stores cost as much as the values.
template<class T, class Make>
void FromCurves(uint32_t count, const int16_t* indices, T* out, bool* flags, const T* defaults, bool defaultsCount,
                Make&& make)
{
    if (indices == nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = defaults[i];
            flags[i] = defaultsCount;
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t k = indices[i];
        out[i] = k != -1 ? make(i, k) : defaults[i];
    }
    for (uint32_t i = 0; i < count; ++i)
        flags[i] = indices[i] != -1 || defaultsCount;
}
} // namespace

void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant&, const ClipOutput& output,
                    const ClipBindings& b, int32_t integerRemapStride, ValueArray& out, ValueArrayMask& outMask,
                    bool defaultsCount)
{
    const float* c = output.m_Values;
    FromCurves(out.m_PositionCount, b.m_PositionIndex, out.m_PositionValues.Get(), outMask.m_PositionValues.Get(),
               defaults.m_PositionValues.Get(), defaultsCount,
               [c](uint32_t, int32_t k) { return float4(c[k], c[k + 1], c[k + 2], 0.0f); });
    // A rotation bound through Euler curves has no quaternion curves (index -1).
    const int16_t* euler = b.m_EulerIndex;
    const int16_t* order = b.m_EulerRotationOrder;
    const int16_t* quaternion = b.m_QuaternionIndex;
    FromCurves(out.m_QuaternionCount, quaternion != nullptr ? quaternion : euler, out.m_QuaternionValues.Get(),
               outMask.m_QuaternionValues.Get(), defaults.m_QuaternionValues.Get(), defaultsCount,
               [c, order, quaternion](uint32_t i, int32_t k)
               {
                   if (quaternion != nullptr)
                       return float4::load(c + k); // as stored, not normalised
                   return EulerToQuaternion(float4(c[k], c[k + 1], c[k + 2], 0.0f), order[i]);
               });
    if (quaternion != nullptr && euler != nullptr)
    {
        // Values whose quaternion index is -1 may still be bound through Euler curves.
        float4* q = out.m_QuaternionValues.Get();
        bool* flags = outMask.m_QuaternionValues.Get();
        for (uint32_t i = 0; i < out.m_QuaternionCount; ++i)
        {
            const int32_t k = euler[i];
            if (quaternion[i] != -1 || k == -1)
                continue;
            q[i] = EulerToQuaternion(float4(c[k], c[k + 1], c[k + 2], 0.0f), order[i]);
            flags[i] = true;
        }
    }
    FromCurves(out.m_ScaleCount, b.m_ScaleIndex, out.m_ScaleValues.Get(), outMask.m_ScaleValues.Get(),
               defaults.m_ScaleValues.Get(), defaultsCount,
               [c](uint32_t, int32_t k) { return float4(c[k], c[k + 1], c[k + 2], 1.0f); });
    FromCurves(out.m_FloatCount, b.m_FloatIndex, out.m_FloatValues.Get(), outMask.m_FloatValues.Get(),
               defaults.m_FloatValues.Get(), defaultsCount, [c](uint32_t, int32_t k) { return c[k]; });
    // A curve value that names no entry of the table counts as not animated.
    int32_t* ints = out.m_IntValues.Get();
    bool* intFlags = outMask.m_IntValues.Get();
    for (uint32_t i = 0; i < out.m_IntCount; ++i)
    {
        int32_t value = 0;
        const bool bound = Bound(b.m_IntIndex, i) && RemapInt(b, integerRemapStride, c[b.m_IntIndex[i]], value);
        ints[i] = bound ? value : defaults.m_IntValues[i];
        intFlags[i] = bound || defaultsCount;
    }
}

void DeltasFromClip(const ClipMuscleConstant& constant, const ClipBindings& b, const ValueArrayMask& mask,
                    ValueArray& starts, ValueArray& stops, ValueArray& references)
{
    const ValueDelta* d = constant.m_ValueArrayDelta.Get();
    // A clip stored without start and stop values has none to give.
    if (constant.m_ValueArrayDeltaCount == 0 || d == nullptr)
        return;
    const float* r = constant.m_ValueArrayReferencePoseCount != 0 ? constant.m_ValueArrayReferencePose.Get() : nullptr;
    const auto triple = [d, r](int32_t k, float w, float4& start, float4& stop, float4& reference)
    {
        start = float4(d[k].m_Start, d[k + 1].m_Start, d[k + 2].m_Start, w);
        stop = float4(d[k].m_Stop, d[k + 1].m_Stop, d[k + 2].m_Stop, w);
        reference = r != nullptr ? float4(r[k], r[k + 1], r[k + 2], w) : start;
    };
    for (uint32_t i = 0; i < starts.m_PositionCount; ++i)
        if (mask.m_PositionValues[i] && Bound(b.m_PositionIndex, i))
            triple(b.m_PositionIndex[i], 0.0f, starts.m_PositionValues[i], stops.m_PositionValues[i],
                   references.m_PositionValues[i]);
    for (uint32_t i = 0; i < starts.m_QuaternionCount; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        if (Bound(b.m_QuaternionIndex, i))
        {
            const int32_t k = b.m_QuaternionIndex[i];
            starts.m_QuaternionValues[i] = float4(d[k].m_Start, d[k + 1].m_Start, d[k + 2].m_Start, d[k + 3].m_Start);
            stops.m_QuaternionValues[i] = float4(d[k].m_Stop, d[k + 1].m_Stop, d[k + 2].m_Stop, d[k + 3].m_Stop);
            references.m_QuaternionValues[i] = r != nullptr ? float4::load(r + k) : starts.m_QuaternionValues[i];
        }
        else if (Bound(b.m_EulerIndex, i))
        {
            // Three angles in degrees, converted as the sampled values are.
            float4 start, stop, reference;
            triple(b.m_EulerIndex[i], 0.0f, start, stop, reference);
            const int32_t order = b.m_EulerRotationOrder[i];
            starts.m_QuaternionValues[i] = EulerToQuaternion(start, order);
            stops.m_QuaternionValues[i] = EulerToQuaternion(stop, order);
            references.m_QuaternionValues[i] = EulerToQuaternion(reference, order);
        }
    }
    for (uint32_t i = 0; i < starts.m_ScaleCount; ++i)
        if (mask.m_ScaleValues[i] && Bound(b.m_ScaleIndex, i))
            triple(b.m_ScaleIndex[i], 1.0f, starts.m_ScaleValues[i], stops.m_ScaleValues[i],
                   references.m_ScaleValues[i]);
    for (uint32_t i = 0; i < starts.m_FloatCount; ++i)
    {
        if (!mask.m_FloatValues[i] || !Bound(b.m_FloatIndex, i))
            continue;
        const int32_t k = b.m_FloatIndex[i];
        starts.m_FloatValues[i] = d[k].m_Start;
        stops.m_FloatValues[i] = d[k].m_Stop;
        references.m_FloatValues[i] = r != nullptr ? r[k] : d[k].m_Start;
    }
}

// ---- value arrays and skeleton poses ----
namespace
{
// Chain node index and its ancestors below stop, from the top down; a walk no deeper than the
// chain has nodes.
template<class F>
void ForChain(const Skeleton& chain, int32_t index, int32_t stop, F&& f, uint32_t depth = 0)
{
    if (index == -1 || index == stop || depth >= chain.m_Count)
        return;
    ForChain(chain, chain.m_Node[index].m_ParentId, stop, f, depth + 1);
    f(index);
}
} // namespace

void SkeletonPoseFromValue(const Skeleton& chain, const SkeletonPose& defaultPose, const ValueArray& values,
                           const SkeletonTQSMap* map, const int32_t* indexArray, SkeletonPose& pose, int32_t index,
                           int32_t stop)
{
    ForChain(chain, index, stop,
             [&](int32_t i)
             {
                 const int32_t a = indexArray[i];
                 const SkeletonTQSMap& e = map[a];
                 const math::trsX& fallback = defaultPose.m_X[a];
                 math::trsX& x = pose.m_X[i];
                 x.t = e.m_TIndex != -1 ? values.m_PositionValues[e.m_TIndex] : fallback.t;
                 x.q = e.m_QIndex != -1 ? values.m_QuaternionValues[e.m_QIndex] : fallback.q;
                 x.s = e.m_SIndex != -1 ? values.m_ScaleValues[e.m_SIndex] : fallback.s;
             });
}

namespace
{
void WriteValues(const math::trsX& x, const SkeletonTQSMap& e, ValueArray& values)
{
    if (e.m_TIndex != -1)
        values.m_PositionValues[e.m_TIndex] = x.t;
    if (e.m_QIndex != -1)
        values.m_QuaternionValues[e.m_QIndex] = x.q;
    if (e.m_SIndex != -1)
        values.m_ScaleValues[e.m_SIndex] = x.s;
}
} // namespace

void ValueFromSkeletonPose(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonTQSMap* map,
                           ValueArray& values)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        WriteValues(pose.m_X[i], map[i], values);
}

void ValueFromSkeletonPose(const Skeleton& chain, const SkeletonPose& pose, const SkeletonTQSMap* map,
                           const int32_t* indexArray, ValueArray& values, int32_t index, int32_t stop)
{
    ForChain(chain, index, stop, [&](int32_t i) { WriteValues(pose.m_X[i], map[indexArray[i]], values); });
}
} // namespace animation
} // namespace torvik

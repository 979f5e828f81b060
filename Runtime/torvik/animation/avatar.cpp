/*
 * Builds the records behind a playing avatar and runs the steps that turn sampled clip curves into
 * a posed skeleton. ValuesFromClip maps a clip's curves to typed values and flags, and the
 * skeleton pose helpers move such values to and from transforms. For humanoids, EvaluateAvatarDX
 * predicts the next avatar transform, EvaluateAvatarRetarget fills the human local pose,
 * EvaluateAvatarIK adjusts it and EvaluateAvatarEnd writes it to the avatar's output pose; they
 * pass results on through the shared workspace and memory, so they need that order.
 * EvaluateAvatarX commits the motion to m_AvatarX, for generic avatars too.
 */
#include "Runtime/torvik/animation/avatar.h"

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Math/Simd/approx.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/human/fullbodyik.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/retarget.h"
#include "Runtime/torvik/human/twistsolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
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
    // The zero fill makes optional members null, so a create function sets only what the avatar
    // needs. R must be valid as all-zero bytes, since no constructor runs.
    R* r = static_cast<R*>(allocator.Allocate(sizeof(R), alignof(R)));
    std::memset(static_cast<void*>(r), 0, sizeof(R));
    return r;
}

// A record with a constructor of its own (motion outputs, human poses).
template<class R>
R* NewConstructed(memory::Allocator& allocator)
{
    // The destroy functions hand these records straight to Deallocate without a destructor call,
    // so R must not own anything its destructor would release.
    return new (allocator.Allocate(sizeof(R), alignof(R))) R();
}

int32_t* NewIndexArray(uint32_t count, memory::Allocator& allocator)
{
    // An empty array is stored as null with a count of 0, so callers test the pointer before they
    // build into it.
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
    // A human with an empty skeleton does not count as human. AvatarStagesRun builds on this test,
    // so such an avatar skips the humanoid stages.
    return !constant.m_Human.IsNull() && HasNodes(constant.m_Human->m_Skeleton.Get());
}

AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, human::Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const math::trsX& rootMotionBoneX,
                                     memory::Allocator& allocator)
{
    // The skeletons, poses and human passed in stay the caller's and must outlive the constant:
    // DestroyAvatarConstant frees only the index arrays built here and the record.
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
        // One entry per human node, giving its avatar node; EvaluateAvatarEnd writes the human
        // pose into the avatar pose through it. A human must come with a skeleton, which is read
        // here without a test.
        c->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
        int32_t* index = NewIndexArray(c->m_HumanSkeletonIndexCount, allocator);
        if (index != nullptr)
            skeleton::SkeletonBuildIndexArray(index, humanSkeleton, avatarSkeleton);
        c->m_HumanSkeletonIndexArray.Set(index);
        // The reverse table is looked up by avatar node, hence its size. It is built from the
        // forward table, so that one has to be filled first.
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
        // One entry per root motion node. A bone index other than -1 therefore promises that a
        // root motion skeleton was passed.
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
    // This factor scales the pivot correction in EvaluateAvatarDX; the zero fill alone would leave
    // the correction switched off.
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
    // Zeroed transforms would have a scale of 0, which SetIKOnFeet divides by, so all three start
    // as the identity.
    m->m_AvatarX = m->m_LeftFootX = m->m_RightFootX = math::trsIdentity();
    m->m_Pivot = float4::zero();
    // 0.5 puts the pivot midway between the feet. While m_FirstEval is true, EvaluateAvatarDX does
    // not correct towards the stored pivot and SetIKOnFeet does not stabilise from the stored
    // feet, as no frame has produced either yet.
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
    // The local pose carries the result from retargeting through IK, the global pose holds
    // computed transforms and later a working copy, and the scratch pose is lent to the solvers. A
    // generic avatar gets none of them, since its stages return before they touch them.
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
    // Only the presence of a human is asked here, so the motion and human poses also exist for a
    // human with an empty skeleton, where AvatarIsHuman gives false.
    const bool human = !constant->m_Human.IsNull();
    // At most one output pose is created, and EvaluateAvatarEnd writes whichever exists: trs for a
    // human that keeps its hierarchy, affine for an avatar with nodes that does not.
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
        // Without this separate base pose the pointer stays null, which CopyAnimationNodeState
        // tests before it copies.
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
    // CreateAnimationNodeState makes the motion output and the base pose only under some flags, so
    // either side may lack them; the destination then keeps what it had. m_HumanPose is not
    // tested: pass isHuman only when both states were created as human.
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
    // The factor of a half is folded in because eulerHalfToQuat takes half angles: 90 degrees
    // become about 0.785 radians. An order outside 0 to 5 falls back to 0.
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
    // The comparisons are negated so that NaN fails them too. The upper bound, 2 to the 32nd,
    // keeps the product below within 64 bits for any positive stride.
    if (bindings.m_IntegerRemap == nullptr || stride <= 0 || !(value >= 0.0f) || !(value < 4294967296.0f))
        return false;
    // The fraction is dropped and the stride counts bytes: with a stride of 4, a value of 2.7
    // gives offset 8, which needs a table of 3 words. With 2 words, 8 + 4 exceeds 8 and the lookup
    // fails.
    const uint64_t offset = uint64_t(value) * uint64_t(stride);
    if (offset + sizeof(int32_t) > uint64_t(bindings.m_IntegerRemapSize) * sizeof(int32_t))
        return false;
    // Copied bytewise because a stride that is not a multiple of 4 gives an offset that is not
    // aligned for int32_t.
    std::memcpy(&out, reinterpret_cast<const char*>(bindings.m_IntegerRemap) + offset, sizeof(out));
    return true;
}
} // namespace

// Returns null when the bindings fit, else a string literal the caller must not free.
// ValuesFromClip reads curves without range checks of its own, so bindings should pass here first,
// against the number of values the clip output holds.
const char* FindClipBindingsFault(const ClipBindings& b, const ValueArray& values, uint32_t curveCount)
{
    const auto inside = [curveCount](const int16_t* indices, uint32_t count, uint32_t components)
    {
        // The null test sits inside the loop, so a missing array is accepted only when there are
        // no values of its type.
        for (uint32_t i = 0; i < count; ++i)
        {
            if (indices == nullptr)
                return false;
            const int32_t k = indices[i];
            // An index names the first of several consecutive curves, and the last one must fit
            // too: with 14 curves, a quaternion at 10 uses 10 to 13 and passes, while one at 11 is
            // refused.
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
    // Both index arrays exist here if there are any rotations, because the test above refused null
    // ones. An order is needed only where Euler curves are used, that is where the quaternion
    // index is -1.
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
    // Without an index array no value of this type is animated, so all of them take their
    // defaults.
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
        // make gets the value's index as well as its curve, because Euler rotations look up their
        // order by value.
        out[i] = k != -1 ? make(i, k) : defaults[i];
    }
    // Indices 3 and -1 give the flags true and false, or true and true when defaultsCount is set.
    for (uint32_t i = 0; i < count; ++i)
        flags[i] = indices[i] != -1 || defaultsCount;
}
} // namespace

void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant&, const ClipOutput& output,
                    const ClipBindings& b, int32_t integerRemapStride, ValueArray& out, ValueArrayMask& outMask,
                    bool defaultsCount)
{
    const float* c = output.m_Values;
    // The unused fourth lane is 0 for positions and 1 for scales, the same as DeltasFromClip
    // writes.
    FromCurves(out.m_PositionCount, b.m_PositionIndex, out.m_PositionValues.Get(), outMask.m_PositionValues.Get(),
               defaults.m_PositionValues.Get(), defaultsCount,
               [c](uint32_t, int32_t k) { return float4(c[k], c[k + 1], c[k + 2], 0.0f); });
    // A rotation bound through Euler curves has no quaternion curves (index -1).
    const int16_t* euler = b.m_EulerIndex;
    const int16_t* order = b.m_EulerRotationOrder;
    const int16_t* quaternion = b.m_QuaternionIndex;
    // If the quaternion array exists, this pass reads quaternion curves only and gives the other
    // rotations their defaults. If it is null, the Euler array takes its place and the lambda
    // converts angles instead.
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
            // A quaternion curve wins over Euler curves for the same value. With quaternion
            // indices 4, -1 and Euler indices -1, 8, the pass above filled value 0 from curve 4,
            // and this one replaces the default of value 1.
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
    // Not done through FromCurves, because the flag depends on the curve's value and not just on
    // its index: the table lookup can fail for a bound value.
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
    // The start and stop table uses the same curve numbers as the clip output, so the same
    // bindings serve both.
    const ValueDelta* d = constant.m_ValueArrayDelta.Get();
    // A clip stored without start and stop values has none to give.
    if (constant.m_ValueArrayDeltaCount == 0 || d == nullptr)
        return;
    // Without a reference pose, the start value serves as the reference for all types below.
    const float* r = constant.m_ValueArrayReferencePoseCount != 0 ? constant.m_ValueArrayReferencePose.Get() : nullptr;
    const auto triple = [d, r](int32_t k, float w, float4& start, float4& stop, float4& reference)
    {
        start = float4(d[k].m_Start, d[k + 1].m_Start, d[k + 2].m_Start, w);
        stop = float4(d[k].m_Stop, d[k + 1].m_Stop, d[k + 2].m_Stop, w);
        reference = r != nullptr ? float4(r[k], r[k + 1], r[k + 2], w) : start;
    };
    // Only values that are both set in the mask and bound are written; the others keep what the
    // caller put into the three arrays.
    for (uint32_t i = 0; i < starts.m_PositionCount; ++i)
        if (mask.m_PositionValues[i] && Bound(b.m_PositionIndex, i))
            triple(b.m_PositionIndex[i], 0.0f, starts.m_PositionValues[i], stops.m_PositionValues[i],
                   references.m_PositionValues[i]);
    for (uint32_t i = 0; i < starts.m_QuaternionCount; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        // Quaternion curves come first, as in ValuesFromClip, so that the start, the stop and the
        // sampled rotation stem from the same curves.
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
    // stop itself is not visited. The depth limit ends the recursion even if the parent ids form a
    // loop.
    if (index == -1 || index == stop || depth >= chain.m_Count)
        return;
    // Recursing before the call to f puts parents first: for node 3 under 1 under 0 and a stop of
    // 0, f gets 1 and then 3.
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
                 // Two numberings meet here: pose is indexed by chain node, map and defaultPose by
                 // avatar node. Each node walked must have an avatar node in indexArray.
                 const int32_t a = indexArray[i];
                 const SkeletonTQSMap& e = map[a];
                 const math::trsX& fallback = defaultPose.m_X[a];
                 math::trsX& x = pose.m_X[i];
                 // Each channel falls back on its own, so a node with only a rotation value keeps
                 // its default position and scale.
                 x.t = e.m_TIndex != -1 ? values.m_PositionValues[e.m_TIndex] : fallback.t;
                 x.q = e.m_QIndex != -1 ? values.m_QuaternionValues[e.m_QIndex] : fallback.q;
                 x.s = e.m_SIndex != -1 ? values.m_ScaleValues[e.m_SIndex] : fallback.s;
             });
}

namespace
{
void WriteValues(const math::trsX& x, const SkeletonTQSMap& e, ValueArray& values)
{
    // A channel without a value has nowhere to go and is dropped, so reading the values back gives
    // the default for it.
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
    // Pose and map share one numbering here, so map needs an entry for each node of the skeleton.
    // The overload below takes a chain with its own numbering and translates through indexArray.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        WriteValues(pose.m_X[i], map[i], values);
}

void ValueFromSkeletonPose(const Skeleton& chain, const SkeletonPose& pose, const SkeletonTQSMap* map,
                           const int32_t* indexArray, ValueArray& values, int32_t index, int32_t stop)
{
    ForChain(chain, index, stop, [&](int32_t i) { WriteValues(pose.m_X[i], map[indexArray[i]], values); });
}
// ---- evaluation stages ----
namespace
{
bool AvatarStagesRun(const AvatarConstant* constant)
{
    // Null constants and generic avatars are turned away here, so the stages can use m_Human
    // without testing it again.
    return constant != nullptr && AvatarIsHuman(*constant);
}

math::trsX AvatarCompose(const math::trsX& a, const math::trsX& b)
{
    // b applies first, then a: with a at x = 1, scale 2 and no rotation, b's x = 3 lands at 7. The
    // rotation is normalised because m_AvatarX is composed onto itself again and again, and
    // rounding errors would add up.
    return {a.t + math::quatMulVec(a.q, a.s * b.t), math::normalize(math::quatMul(a.q, b.q)), a.s * b.s};
}

float4 AvatarPoint(const math::trsX& x, float4 p)
{
    return x.t + math::quatMulVec(x.q, x.s * p);
}

float4 AvatarInversePoint(const math::trsX& x, float4 p)
{
    // Undoes AvatarPoint step by step: 7 under that same transform comes back as (7 - 1) / 2 = 3.
    // No lane of the scale may be 0.
    return math::quatMulVec(math::quatConj(x.q), p - x.t) / x.s;
}

float4 AvatarLerp(float4 a, float4 b, float w)
{
    return a + (b - a) * float1(w);
}

float AvatarLength4(float4 v)
{
    return std::sqrt(float(math::dot(v, v)));
}

// 2·atan of each vector lane over w (w taken as 1e-6 when exactly 0).
float4 AvatarAngleVector(float4 q)
{
    // A quarter turn about x has x equal to w and gives 2 * atan(1), about 1.571. Because only the
    // ratio counts, q and -q give the same angles.
    const float w = q.w() == 0.0f ? 0.000001f : q.w();
    return float4(2.0f * std::atan(q.x() / w), 2.0f * std::atan(q.y() / w), 2.0f * std::atan(q.z() / w), 0.0f);
}

// Each lane wrapped into [-pi, pi) with its sign, halved and clamped below a quarter turn, then
// the tangents through the runtime's polynomial sine and cosine.
float4 AvatarQuatFromAngleVector(float4 a)
{
    const float kPi = 3.14159274f, kTwoPi = 6.28318548f;
    float h[3];
    for (int i = 0; i < 3; ++i)
    {
        const float v = a[i];
        const float wrapped = std::copysign(std::fmod(std::fabs(v) + kPi, kTwoPi) - kPi, v);
        h[i] = std::min(1.5707954f, std::max(-1.5707954f, wrapped * 0.5f));
    }
    float4 sine, cosine;
    math::sincosa(float4(h[0], h[1], h[2], 0.0f), sine, cosine);
    // Half-angle tangents over a w of 1 are the ratios AvatarAngleVector reads, and normalising
    // restores unit length. The clamp above keeps the cosine away from 0 in this division.
    const float4 t = sine / cosine;
    return math::normalize(float4(t.x(), t.y(), t.z(), 1.0f));
}

// A position or rotation a script set that the solve can use: finite lanes small enough to be
// squared and summed in float (a goal at 1e30 would give infinite lengths and then NaN).
bool AvatarUsable(float4 v)
{
    // The negated comparison also catches NaN. 1e15 squared is 1e30, so four lanes sum to at most
    // 4e30, well within float range.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(v[i]) <= 1e15f))
            return false;
    return true;
}

// And a rotation that has a direction to normalise.
bool AvatarUsableGoal(const math::trsX& x)
{
    return AvatarUsable(x.t) && AvatarUsable(x.q) && float(math::dot(x.q, x.q)) > 1e-12f;
}

// The share of a foot's change (a distance or an angle) it may make in dt: the allowed speed,
// none at or below the floor and doubled above doubleAbove, over the change's own speed, at most 1.
float AvatarFootAllowance(float change, float dt, float allowed, float floor, float doubleAbove)
{
    // change and dt must both be above 0, which SetIKOnFeet tests first; a change of 0 would end
    // in 0 / 0.
    const float speed = change / dt;
    if (!(allowed > floor))
        allowed = 0.0f;
    if (allowed > doubleAbove)
        allowed = 2.0f * allowed;
    // A change of 0.05 in 0.02 seconds has a speed of 2.5. With a floor of 0.1 and doubling above
    // 1, an allowed speed of 0.5 gives a share of 0.2, 0.05 gives 0, and 2 is doubled to 4 and
    // gives the whole change.
    return std::min(allowed, speed) / speed;
}

void AvatarClearIKWeights(human::HumanPose& pose)
{
    // Weights last for one pass: EvaluateAvatarRetarget clears them before the feet set theirs,
    // and EvaluateAvatarIK clears them after the solve. Whatever should act in the next pass has
    // to be set again; the goal transforms stay.
    for (human::HumanGoal& g : pose.m_GoalArray)
        g.m_WeightT = g.m_WeightR = g.m_HintWeightT = 0.0f;
    pose.m_LookAtWeight = float4::zero();
}
} // namespace

void EvaluateAvatarDX(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarMemory* memory,
                      AvatarWorkspace* workspace, AvatarOutput* output)
{
    const AvatarConstant* constant = binding == nullptr ? nullptr : binding->avatar;
    if (!AvatarStagesRun(constant))
        return;
    MotionOutput& mo = *output->m_MotionOutput;
    const human::HumanPose& pose = *output->m_HumanPose;
    math::trsX d = MotionOutputGetDeltaTransform(&mo);

    // Where each foot goal of this frame lands, seen from the same foot at the previous time.
    const float4 left = AvatarInversePoint(mo.m_PrevLeftFootX, AvatarPoint(d, pose.m_GoalArray[0].m_X.t));
    const float4 right = AvatarInversePoint(mo.m_PrevRightFootX, AvatarPoint(d, pose.m_GoalArray[1].m_X.t));
    float vl = 0.0f, vr = 0.0f;
    // With no time passed both speeds stay 0, and the pivot weight below then stays at 0.5.
    if (mo.m_DeltaTime != 0.0f)
    {
        vl = AvatarLength4(left) / mo.m_DeltaTime;
        vr = AvatarLength4(right) / mo.m_DeltaTime;
    }

    // The body moves so the pivot of last frame stays planted (horizontally).
    if (!memory->m_FirstEval)
    {
        // m_Pivot and m_PivotWeight still hold the last frame's values here, so this step has to
        // come before they are replaced below.
        const float4 previous = AvatarLerp(mo.m_PrevLeftFootX.t, mo.m_PrevRightFootX.t, memory->m_PivotWeight);
        const float4 off = memory->m_Pivot - previous;
        const float k = input->m_FeetPivotActive * mo.m_FeetPivotWeight;
        // The height is left out, and either factor of k at 0 switches the correction off.
        const float4 v(k * off.x(), 0.0f, k * off.z(), off.w());
        d.t = d.t + math::quatMulVec(d.q, d.s * v);
        // Written back because EvaluateAvatarX takes its delta from the same motion output.
        MotionOutputSetDeltaPosition(&mo, d.t);
    }

    // The faster the left foot moves, the closer the pivot lies to the right foot.
    const float sum = vl + vr;
    float w = 0.5f;
    if (sum > 0.0f)
    {
        // Speeds of 3 left and 1 right give r = 0.75. A pivot weight of 1 then gives w = 0.75,
        // three quarters of the way from the left foot to the right, and a weight of 0.5 gives
        // 0.625.
        const float r = std::min(1.0f, std::max(0.0f, vl / sum));
        w = 0.5f + (r - 0.5f) * mo.m_FeetPivotWeight;
    }
    memory->m_PivotWeight = w;
    memory->m_Pivot = AvatarLerp(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, w);
    // m_Scale applies to the translation only, as in EvaluateAvatarX, so that prediction and
    // committed motion agree. m_AvatarX itself does not move here.
    const math::trsX scaled = {d.t * float1(constant->m_Human->m_Scale), d.q, d.s};
    workspace->m_NextAvatarX = AvatarCompose(memory->m_AvatarX, scaled);
}

void EvaluateAvatarX(const AvatarConstant* constant, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                     AvatarWorkspace*)
{
    if (output->m_MotionOutput == nullptr)
        return;
    math::trsX d = MotionOutputGetDeltaTransform(output->m_MotionOutput);
    // A generic avatar's delta is applied as it is, and a null constant counts as generic.
    if (AvatarStagesRun(constant))
        d.t = d.t * float1(constant->m_Human->m_Scale);
    memory->m_AvatarX = AvatarCompose(memory->m_AvatarX, d);
}

void SetIKOnFeet(bool left, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                 AvatarWorkspace& workspace, AvatarOutput& output)
{
    const math::trsX& m = memory.m_AvatarX;
    const math::trsX& next = workspace.m_NextAvatarX;
    const float dt = input.m_DeltaTime;
    const human::Human& human = *constant.m_Human;
    const MotionOutput& mo = *output.m_MotionOutput;
    // No speed is formed from a zero (or negative) delta time: then no foot may move.
    float bodySpeed = 0.0f, turnSpeed = 0.0f;
    if (dt > 0.0f)
    {
        // Both speeds come from the step between the current and the predicted transform, so
        // EvaluateAvatarDX must have set m_NextAvatarX first. If m_AvatarX had already been moved
        // onto it, both would read 0.
        const float4 inverse = math::quatConj(m.q);
        bodySpeed = float(math::length3(math::quatMulVec(inverse, next.t - m.t))) / dt;
        turnSpeed = float(math::length3(AvatarAngleVector(math::normalize(math::quatMul(inverse, next.q))))) / dt;
    }
    human::HumanGoal& g = output.m_HumanPose->m_GoalArray[left ? 0 : 1];
    g.m_WeightT = 1.0f;
    g.m_WeightR = 1.0f;

    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        // A reference to the stored foot, so moving it below changes the memory as well as the
        // goal.
        math::trsX& f = left ? memory.m_LeftFootX : memory.m_RightFootX;
        // Measured in the foot's own frame and scale, applied back through them, so both ends
        // agree for any avatar scale.
        float4 dT = math::quatMulVec(math::quatConj(f.q), g.m_X.t - f.t) / f.s;
        float4 dQ = math::normalize(math::quatMul(math::quatConj(f.q), g.m_X.q));
        if (!(dt > 0.0f))
        {
            // With no change in place or rotation, the goal falls back to the stored foot.
            dT = float4::zero();
            dQ = math::quatIdentity();
        }
        else
        {
            const float lengthT = float(math::length3(dT));
            // The allowed speed is the body's plus the foot's own, so a foot can keep up with a
            // moving avatar. When the two add up to 0.1 or less, the foot stays where it was.
            if (lengthT > 0.0f)
                dT =
                    dT * float1(AvatarFootAllowance(
                             lengthT, dt, bodySpeed + (left ? mo.m_LeftFootSpeedT : mo.m_RightFootSpeedT), 0.1f, 1.0f));
            const float4 a = AvatarAngleVector(dQ);
            const float lengthQ = float(math::length3(a));
            // The same limit for turning, in radians per second: the floor is about 10 degrees and
            // doubling starts above about 100. The angles are scaled together, which keeps their
            // proportions, and then become a rotation again.
            if (lengthQ > 0.0f)
                dQ = AvatarQuatFromAngleVector(
                    a * float1(AvatarFootAllowance(lengthQ, dt,
                                                   turnSpeed + (left ? mo.m_LeftFootSpeedQ : mo.m_RightFootSpeedQ),
                                                   0.174533f, 1.74533f)));
        }
        f.t = f.t + math::quatMulVec(f.q, f.s * dT);
        f.q = math::normalize(math::quatMul(f.q, dQ));
        // The goal takes the whole stored transform, so its scale becomes the stored foot's as
        // well.
        g.m_X = f;
    }

    // Feet spacing, horizontally along each foot's own side axis.
    const float k = (left ? -1.0f : 1.0f) * human.m_Scale * human.m_FeetSpacing;
    // With scales of 1, a spacing of 0.1 and no rotation, the left foot moves by -0.1 and the
    // right by +0.1 in x. Only x and z are added to the goal, so a tilted foot keeps its height.
    const float4 v = math::quatMulVec(g.m_X.q, float4(k, 0.0f, 0.0f, 0.0f));
    g.m_X.t = float4(g.m_X.t.x() + m.s.x() * v.x(), g.m_X.t.y(), g.m_X.t.z() + m.s.z() * v.z(), g.m_X.t.w());
}

void EvaluateAvatarRetarget(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output,
                            AvatarMemory* memory, AvatarWorkspace* workspace, bool fromFullPose)
{
    if (!AvatarStagesRun(constant))
        return;
    const math::trsX x = memory->m_AvatarX;
    human::HumanPose muscles;
    const human::HumanPose* musclePose = nullptr;
    // With a full pose, m_HumanPose becomes the base and no muscle pose is passed. Otherwise
    // m_BaseHumanPose must already be filled, and m_HumanPose supplies the muscles.
    if (fromFullPose)
        human::HumanPoseCopy(*output->m_BaseHumanPose, *output->m_HumanPose, false);
    else
    {
        // Copied because m_HumanPose is itself an argument of the same RetargetTo call, and the
        // muscle pose must not share its storage.
        human::HumanPoseCopy(muscles, *output->m_HumanPose, false);
        musclePose = &muscles;
    }
    human::RetargetTo(constant->m_Human.Get(), output->m_BaseHumanPose, musclePose, x, output->m_HumanPose,
                      workspace->m_HumanLocalPose, workspace->m_HumanGlobalPose);
    // Has to come before SetIKOnFeet, which sets the foot weights to 1; a later clear would wipe
    // them.
    AvatarClearIKWeights(*output->m_HumanPose);
    if (input->m_IKOnFeet)
    {
        SetIKOnFeet(true, *constant, *input, *memory, *workspace, *output);
        SetIKOnFeet(false, *constant, *input, *memory, *workspace, *output);
    }
}

void EvaluateAvatarIK(const AvatarConstant* constant, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, bool computeHints)
{
    if (!AvatarStagesRun(constant))
        return;
    const human::Human* human = constant->m_Human.Get();
    human::HumanPose& pose = *output->m_HumanPose;
    SkeletonPose* local = workspace->m_HumanLocalPose;
    SkeletonPose* global = workspace->m_HumanGlobalPose;

    // What scripts set and cannot be used this pass is left out of it.
    if (!AvatarUsable(math::xyzOf(pose.m_LookAtPosition, float4::zero())))
        pose.m_LookAtWeight = float4::zero();
    // Gathered after the unusable entries have lost their weights, so those alone do not start the
    // solver. With nothing active, the joints stay as retargeted.
    bool active = false;
    for (int i = 0; i < 4; ++i)
        active = active || pose.m_LookAtWeight[i] > 0.0f;
    for (human::HumanGoal& g : pose.m_GoalArray)
    {
        // An unusable goal loses its position and rotation weights together, while its hint is
        // judged on its own.
        if (!AvatarUsableGoal(g.m_X))
            g.m_WeightT = g.m_WeightR = 0.0f;
        if (!AvatarUsable(g.m_HintT))
            g.m_HintWeightT = 0.0f;
        active = active || g.m_WeightT > 0.0f || g.m_WeightR > 0.0f || g.m_HintWeightT > 0.0f;
    }

    // Node 0 of the local pose carries the root, so it is set before global transforms are
    // computed from it.
    local->m_X[0] = pose.m_RootX;
    if (active || computeHints)
        skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), local, global);
    // Hints are taken from the pose before the solve and replace the stored hint positions, which
    // the solver then gets. Their weights are left alone.
    if (computeHints)
        for (int32_t g = 0; g < human::kLastGoal; ++g)
            pose.m_GoalArray[g].m_HintT = human::HumanGetHintPosition(human, global, human::Goal(g));
    if (active)
        human::FullBodySolve(human, &pose, local, global, workspace->m_HumanScratchPose);
    // A foot goal that is not usable is not remembered: next frame's stabilisation starts from
    // the last usable one.
    for (int32_t g = 0; g < 2; ++g)
    {
        // The scale is tested as well, because SetIKOnFeet divides by the stored foot's scale.
        const math::trsX& x = pose.m_GoalArray[g].m_X;
        if (AvatarUsableGoal(x) && AvatarUsable(x.s))
            (g == 0 ? memory->m_LeftFootX : memory->m_RightFootX) = x;
    }
    AvatarClearIKWeights(pose);
}

math::trsX AffineToTrs(const math::affineX& a)
{
    const float4 c0 = math::xyzOf(a.m[0], float4::zero()), c1 = math::xyzOf(a.m[1], float4::zero());
    const float4 c2 = math::xyzOf(a.m[2], float4::zero());
    const float l0 = float(math::length3(c0));
    const float4 c1p = c1 - c0 * math::dot3(c0, c1);
    const float l1 = float(math::length3(c1p));
    // These axes stay in use when a column is too short to give a direction. A matrix with 0, 3
    // and 5 on its diagonal then gives no rotation and the scale (0, 3, 5).
    float4 x(1.0f, 0.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f, 0.0f);
    if (l0 > 0.000001f && l1 > 0.000001f)
    {
        x = c0 / float1(l0);
        y = c1p / float1(l1);
    }
    // z comes from the cross product and not from the third column, so the axes form a proper
    // rotation. A mirrored matrix shows in the scale instead: a third column of (0, 0, -1) beside
    // unit x and y gives a z scale of -1.
    const float4 z = math::xyzOf(math::cross(x, y), float4::zero());
    const float4 q = math::normalize(math::matrixToQuat(x, y, z));
    return {float4(a.t.x(), a.t.y(), a.t.z(), 0.0f), q,
            float4(float(math::dot3(c0, x)), float(math::dot3(c1, y)), float(math::dot3(c2, z)), 1.0f)};
}

namespace
{
// The final human-skeleton pose g into the avatar's output pose o (trs or affine), node 0 holding
// the avatar transform; toTrs reads one of o's transforms as a trs.
template<class T, class ToTrs>
void AvatarWriteOutputPose(const AvatarConstant& constant, SkeletonPose* g, skeleton::SkeletonPoseT<T>* o,
                           const T& avatarX, int32_t r, ToTrs toTrs)
{
    const Skeleton* humanSkeleton = constant.m_Human->m_Skeleton.Get();
    const Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    // The reference pose goes in first, so avatar nodes without a human counterpart keep its
    // transforms.
    skeleton::SkeletonPoseCopy(constant.m_AvatarSkeletonPose.Get(), o);
    o->m_X[0] = avatarX;
    // Human node 1 is made global under its old parent, which must happen before node 0 is
    // replaced below.
    skeleton::SkeletonPoseComputeGlobal(humanSkeleton, g, g, 1, 1);
    skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, o, o, r, 0);
    g->m_X[0] = toTrs(o->m_X[r]);
    skeleton::SkeletonPoseComputeLocal(avatarSkeleton, o, o, r, 0);
    // Node 1 becomes local again, now under the new node 0. Without rotation or scale, a node 0 at
    // x = 2 and a local x of 1 give 3; if avatar node r lies at 2.5, the new local x is 0.5 and
    // the placement is still 3.
    skeleton::SkeletonPoseComputeLocal(humanSkeleton, g, g, 1, 1);
    // o holds local transforms again, so this reads a different value than the same expression did
    // above. The copy below sends human node 0 to avatar node r, which needs the local one.
    g->m_X[0] = toTrs(o->m_X[r]);
    skeleton::SkeletonPoseCopy(g, o, constant.m_HumanSkeletonIndexCount, constant.m_HumanSkeletonIndexArray.Get());
}
} // namespace

void EvaluateAvatarEnd(const AvatarConstant* constant, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                       AvatarWorkspace* workspace)
{
    if (!AvatarStagesRun(constant))
        return;
    const human::Human* human = constant->m_Human.Get();
    const Skeleton* humanSkeleton = human->m_Skeleton.Get();
    const Skeleton* avatarSkeleton = constant->m_AvatarSkeleton.Get();
    SkeletonPose* g = workspace->m_HumanGlobalPose;
    // From here on the global pose is a working copy of the local one, whatever its name says, so
    // the steps below leave m_HumanLocalPose as it is. The global transforms EvaluateAvatarIK
    // computed are gone after this.
    skeleton::SkeletonPoseCopy(workspace->m_HumanLocalPose, g);
    human::TwistSolve(human, g, workspace->m_HumanScratchPose);
    const uint32_t count = constant->m_HumanSkeletonIndexCount;
    const int32_t* index = constant->m_HumanSkeletonIndexArray.Get();
    // At least two human nodes are needed because AvatarWriteOutputPose works on node 1.
    if (avatarSkeleton == nullptr || constant->m_AvatarSkeletonPose.IsNull() || count == 0 || index == nullptr ||
        humanSkeleton->m_Count < 2)
        return;
    // The avatar node that human node 0 maps to. It indexes the output pose directly, so node 0
    // must have a counterpart in the avatar skeleton.
    const int32_t r = index[0];

    // The hips keep their world placement under the avatar's own nodes above the human skeleton,
    // which keep their reference transforms.
    if (SkeletonPose* o = output->m_SkeletonPoseOutput)
        AvatarWriteOutputPose(*constant, g, o, memory->m_AvatarX, r, [](const math::trsX& x) { return x; });
    else if (skeleton::SkeletonPoseAffine* a = output->m_AffinePoseOutput)
        AvatarWriteOutputPose(*constant, g, a, math::trsToAffine(memory->m_AvatarX), r, AffineToTrs);
}
} // namespace animation
} // namespace torvik

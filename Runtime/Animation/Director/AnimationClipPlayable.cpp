/*
 * Plays one animation clip as a node of a playable graph. SetTime or PrepareFrame moves a pair of
 * times, previous and current, and both the pose evaluation and the animation events work from
 * that pair. Before evaluation, GetAnimationClips reports the clip for binding and
 * AnimationPlayableAllocate looks it up among the bound clips, keeping its constant, bindings and
 * working memory. ProcessAnimation then samples the clip into the node state as values, human pose
 * and root motion, with extra steps for additive and loop-blended clips. Without that allocation
 * it writes defaults or passes the lower layers through.
 */
#include "Runtime/Animation/Director/AnimationClipPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/skeleton/skeleton.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <algorithm>
#include <bit>
#include <cmath>

AnimationClipPlayable::AnimationClipPlayable() : AnimationPlayable(Kind::kClip)
{
    // A node made this way ignores PrepareFrame until its play state changes; its time moves
    // through SetTime.
    SetPlayState(PlayState::Paused);
}

// A script's clip plays from the start; the state machines' are paused.
AnimationClipPlayable::AnimationClipPlayable(ScriptingObjectPtr instance) : AnimationPlayable(Kind::kClip, instance) {}

AnimationClipPlayable::~AnimationClipPlayable()
{
    ReleaseClipMemory();
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    m_Clip = clip;
    // The ID is taken while the clip is alive, so that GetLiveClip can later test the pointer
    // without reading through it.
    m_ClipInstanceID = clip != nullptr ? clip->GetInstanceID() : 0;
}

AnimationClip* AnimationClipPlayable::GetLiveClip() const
{
    // The ID lookup must give back the very same pointer. An ID that no longer resolves, or
    // resolves to another object, counts as no clip.
    if (m_Clip == nullptr || Object::IDToPointer(m_ClipInstanceID) != m_Clip)
        return nullptr;
    return m_Clip;
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}

Motion* AnimationClipPlayable::GetMotion() const
{
    return m_Clip;
}

void AnimationClipPlayable::SetTime(double time)
{
    // The old time becomes the start of the step that events and root motion are measured over, so
    // setting the time twice in a frame leaves only the second step. The new time is rounded to
    // float, the precision PrepareFrame and the evaluation use.
    m_PreviousTime = m_Time;
    m_Time = double(float(time));
}

void AnimationClipPlayable::PrepareFrame(const FrameData& frameData, Playable*)
{
    // The update ID lets a node that is reached more than once in one update advance only once. A
    // paused node keeps both its times.
    if (GetPlayState() != PlayState::Playing || frameData.m_UpdateId == m_LastUpdateId)
        return;
    m_PreviousTime = m_Time;
    // At time 1.0 and speed 2, a frame running from 2.0 to 2.5 adds 0.5 * 2 and gives 2.0, with
    // 1.0 as the previous time.
    m_Time = double(float(m_Time) + float(frameData.m_Time - frameData.m_LastTime) * float(m_Speed));
    m_LastUpdateId = frameData.m_UpdateId;
}

// Finds this node's clip among the bound ones and creates its working memory. When the clip has no
// entry the three clip pointers stay null, which ProcessAnimation takes as not bound.
void AnimationClipPlayable::AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant)
{
    if (!m_Allocated && constant != nullptr && m_Clip != nullptr && m_Clip->GetRuntimeAsset() != nullptr)
    {
        const torvik::animation::ClipMuscleConstant* asset = m_Clip->GetRuntimeAsset();
        for (uint32_t i = 0; i < constant->m_ClipEntryCount && constant->m_ClipEntries != nullptr; ++i)
        {
            const torvik::animation::AnimationSetClip& entry = constant->m_ClipEntries[i];
            if (entry.m_Clip != m_Clip)
                continue;
            // With generic bindings the memory covers just the curves the binding set uses;
            // otherwise it covers the clip's full curve count.
            const uint32_t count = constant->m_GenericBindingsPresent ? entry.m_UsedCurveCount
                                                                      : torvik::animation::GetClipCurveCount(*asset);
            // Points into the evaluation constant's entry, not at a copy, so the entries must live
            // until ReleaseClipMemory drops the pointer.
            m_ClipBindings = &entry.m_Bindings;
            m_ClipConstant = asset;
            m_ClipMemory = torvik::animation::CreateClipMemory(asset->m_Clip.Get(), int32_t(count), m_Allocator);
            break;
        }
    }
    AnimationPlayable::AnimationPlayableAllocate(constant);
}

void AnimationClipPlayable::ReleaseClipMemory()
{
    // The three pointers are set together and cleared together, since ProcessAnimation needs all
    // of them. Clearing them also makes a repeated call harmless, as from DeallocateResources and
    // then the destructor.
    if (m_ClipMemory != nullptr)
        torvik::animation::DestroyClipMemory(m_ClipMemory, m_Allocator);
    m_ClipMemory = nullptr;
    m_ClipConstant = nullptr;
    m_ClipBindings = nullptr;
}

void AnimationClipPlayable::DeallocateResources()
{
    // Goes before the base class call, while m_Allocated still tells whether this node went
    // through allocation.
    if (m_Allocated)
        ReleaseClipMemory();
    AnimationPlayable::DeallocateResources();
}

void AnimationClipPlayable::ClearBindings()
{
    if (m_Allocated)
        ReleaseClipMemory();
    // Lets the next AnimationPlayableAllocate search the entries again, as the old bindings may
    // not match the new set.
    m_Allocated = false;
}

void AnimationClipPlayable::GetAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    // Asked whenever the animator binds: a clip destroyed since leaves the node as one without a
    // clip, before anything reads the freed object.
    m_Clip = GetLiveClip();
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::GetAnimationClips(clips);
}

namespace animationclipplayabledetail
{
// A value array over layout, freed with the evaluation.
struct TemporaryValues
{
    // A null layout gives null values, so a caller can ask for the array only when it needs one
    // and test m_Values afterwards.
    TemporaryValues(const torvik::ValueArrayConstant* layout, torvik::memory::Allocator& allocator)
        : m_Allocator(allocator), m_Values(layout != nullptr ? torvik::CreateValueArray(layout, allocator) : nullptr)
    {
    }
    ~TemporaryValues()
    {
        if (m_Values != nullptr)
            torvik::DestroyValueArray(m_Values, m_Allocator);
    }
    // A copy would free the same array twice.
    TemporaryValues(const TemporaryValues&) = delete;
    TemporaryValues& operator=(const TemporaryValues&) = delete;

    torvik::memory::Allocator& m_Allocator;
    torvik::ValueArray* m_Values;
};

// An additive humanoid clip adds only how it differs from its reference pose: the pose stored
// with the clip, or its first frame. The evaluated root is relative to the moving character, so
// the reference's is taken relative to the clip's first motion frame; what is left of the goals
// and the motion would move the layers below, so they are cleared.
void SubtractAdditiveReference(const torvik::animation::ClipMuscleConstant& clip,
                               torvik::animation::MotionOutput& motion, torvik::human::HumanPose& pose)
{
    // Uses the stored reference pose only when it has both a count and data; otherwise the clip's
    // delta values supply the first frame.
    torvik::human::HumanPose reference;
    if (clip.m_ValueArrayReferencePoseCount != 0 && clip.m_ValueArrayReferencePose.Get() != nullptr)
        torvik::animation::GetHumanPose(clip, clip.m_ValueArrayReferencePose.Get(), reference);
    else
        torvik::animation::GetHumanPose(clip, clip.m_ValueArrayDelta.Get(), reference);
    // A mirrored clip's pose is already mirrored, so the reference has to be mirrored as well
    // before the two are compared.
    if (clip.m_Mirror)
        torvik::human::HumanPoseMirror(reference, reference);
    // Must come before the subtraction, and before the motion is cleared at the end, because it
    // reads m_MotionStartX.
    reference.m_RootX = torvik::animation::xformInvMul(motion.m_MotionStartX, reference.m_RootX);
    torvik::human::HumanPoseSub(pose, pose, reference);
    for (torvik::human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = math::trsIdentity();
    torvik::animation::MotionOutputClear(&motion);
}

// A generic root-motion node's motion moves the game object; its own values are made relative to
// that motion so that it is not applied twice. The chain runs from the avatar root (node 0) to
// the root-motion node (the last); local and global are scratch poses of the chain.
void AdjustPoseForMotion(const torvik::animation::AvatarConstant& avatar, const torvik::animation::SkeletonTQSMap& map,
                         const math::trsX& motion, torvik::ValueArray& values, torvik::skeleton::SkeletonPose& local,
                         torvik::skeleton::SkeletonPose& global)
{
    namespace s = torvik::skeleton;
    const s::Skeleton& chain = *avatar.m_RootMotionSkeleton;
    // HasRootMotionChain picks its pose by the same rule, so its size check covers the pose used
    // here. The two choices have to stay alike.
    const s::SkeletonPose* defaults =
        !avatar.m_DefaultPose.IsNull() ? avatar.m_DefaultPose.Get() : avatar.m_AvatarSkeletonPose.Get();
    const int32_t* index = avatar.m_RootMotionSkeletonIndexArray.Get();
    const int32_t node = int32_t(chain.m_Count) - 1;
    // Reads the chain's local pose out of the values, from the last node up to the root, so that
    // the global pose below reflects the current frame.
    torvik::animation::SkeletonPoseFromValue(chain, *defaults, values, &map, index, local, node, -1);
    s::SkeletonPoseComputeGlobal(&chain, &local, &global);
    // The node's global pose with the motion as the chain's root, under a root reset to identity.
    const math::trsX underMotion = math::invMul(motion, global.m_X[node]);
    // Resetting the root changes the global pose of its descendants, so the globals are computed
    // again before the parent's is used.
    local.m_X[0] = math::trsIdentity();
    s::SkeletonPoseComputeGlobal(&chain, &local, &global);
    const int32_t parent = chain.m_Node[node].m_ParentId;
    // Expresses the wanted pose relative to the parent. Along one axis, with the root at 1, the
    // node 2 further on and a motion of 3, the node's global is 3 and underMotion 0, so its local
    // becomes 0: the motion now carries the whole 3.
    local.m_X[node] = parent >= 0 ? math::invMul(global.m_X[parent], underMotion) : underMotion;
    torvik::animation::ValueFromSkeletonPose(chain, local, &map, index, values, node, -1);
}

// Whether an avatar carries generic root motion on a node below its root, every node of the chain
// being one of the avatar's (the map and the default pose are indexed by avatar node).
bool HasRootMotionChain(const AnimationPlayableEvaluationConstant& constant)
{
    const torvik::animation::AvatarConstant* avatar = constant.m_AvatarConstant;
    // A humanoid gets its root motion through its muscles and is excluded here. ComputeRootMotion
    // reads these pointers without testing them, so it may only run after this has returned true.
    if (constant.m_IsHuman || avatar == nullptr || constant.m_SkeletonTQSMap == nullptr ||
        avatar->m_RootMotionBoneIndex == -1 || avatar->m_RootMotionSkeleton.IsNull() ||
        avatar->m_RootMotionSkeletonIndexArray.IsNull() || avatar->m_AvatarSkeleton.IsNull())
        return false;
    const uint32_t count = avatar->m_RootMotionSkeleton->m_Count;
    const torvik::skeleton::SkeletonPose* defaults =
        !avatar->m_DefaultPose.IsNull() ? avatar->m_DefaultPose.Get() : avatar->m_AvatarSkeletonPose.Get();
    const uint32_t nodes = avatar->m_AvatarSkeleton->m_Count;
    // A chain of one node is the root alone, which leaves nothing below it to make relative. The
    // default pose must reach the last avatar node because the chain's indices run over the whole
    // avatar skeleton.
    if (count < 2 || avatar->m_RootMotionSkeletonIndexCount != count || defaults == nullptr ||
        defaults->m_Count < nodes)
        return false;
    const int32_t* index = avatar->m_RootMotionSkeletonIndexArray.Get();
    return std::all_of(index, index + count, [nodes](int32_t i) { return i >= 0 && uint32_t(i) < nodes; });
}

// The values (and, for loop-pose blending, the start and stop values) relative to their motions.
void ComputeRootMotion(const AnimationPlayableEvaluationConstant& constant,
                       const torvik::animation::MotionOutput& motion, torvik::ValueArray& values,
                       torvik::ValueArray* starts, torvik::ValueArray* stops, torvik::memory::Allocator& allocator)
{
    namespace s = torvik::skeleton;
    const torvik::animation::AvatarConstant& avatar = *constant.m_AvatarConstant;
    const s::Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    // One pair of scratch poses serves all the adjustments below, since each call fills them again
    // from its own values.
    s::SkeletonPose* local = s::CreateSkeletonPose<math::trsX>(chain, allocator);
    s::SkeletonPose* global = s::CreateSkeletonPose<math::trsX>(chain, allocator);
    if (local != nullptr && global != nullptr)
    {
        const torvik::animation::SkeletonTQSMap& map = *constant.m_SkeletonTQSMap;
        AdjustPoseForMotion(avatar, map, motion.m_MotionX, values, *local, *global);
        // The start and stop values are taken relative to the motion at their own end of the clip,
        // not the current one, so that loop blending compares poses with the travel removed from
        // both.
        if (starts != nullptr && stops != nullptr)
        {
            AdjustPoseForMotion(avatar, map, motion.m_MotionStartX, *starts, *local, *global);
            AdjustPoseForMotion(avatar, map, motion.m_MotionStopX, *stops, *local, *global);
        }
    }
    s::DestroySkeletonPose(global, allocator);
    s::DestroySkeletonPose(local, allocator);
}
} // namespace animationclipplayabledetail

// Samples the clip at the current time into the node state. The order matters: motion first, then
// values and their mask, then the start, stop and reference values that depend on the mask, then
// the human pose, and the additive and loop corrections last.
void AnimationClipPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                             const AnimationPlayableEvaluationInput& input,
                                             AnimationPlayableEvaluationOutput& output)
{
    namespace a = torvik::animation;
    using animationclipplayabledetail::TemporaryValues;
    a::AnimationNodeState* state = output.m_NodeState;
    if (state == nullptr || state->m_Values == nullptr || state->m_ValuesMask == nullptr)
        return;
    if (m_ClipConstant == nullptr || m_ClipMemory == nullptr || m_ClipBindings == nullptr)
    {
        // Not in the binding set: with write defaults nothing is written (the bracket fills the
        // defaults); without, what the layers below wrote passes through.
        AnimationNodeStateClear(constant, *state);
        if (!m_WriteDefaultValues && input.m_ValuesSoFar != nullptr)
        {
            torvik::SetValueMask(state->m_ValuesMask, true);
            torvik::ValueArrayCopy(input.m_ValuesSoFar, state->m_Values);
        }
        return;
    }

    const a::ClipMuscleConstant& clip = *m_ClipConstant;
    const float length = m_Clip->GetLength();
    const float time = float(m_Time);
    const float previous = float(m_PreviousTime);
    // A clip of length 0 stays at normalized time 0 instead of dividing by it. With a length of 2,
    // a time of 3 gives 1.5, which lies in the second cycle.
    const float normalized = length != 0.0f ? time / length : 0.0f;
    const float normalizedPrevious = length != 0.0f ? previous / length : 0.0f;
    const a::AvatarInput* avatar = input.m_AvatarInput;
    // Holds the target index to 0 to 5, whatever the avatar input carries.
    const int32_t target = avatar != nullptr ? std::clamp(avatar->m_TargetIndex, 0, 5) : 0;
    const a::ClipMuscleInput muscleInput{
        normalized,  normalizedPrevious, target,       avatar != nullptr ? avatar->m_TargetTime : 0.0f,
        m_Direction, m_Mirror,           m_CycleOffset};
    float clipFraction = 0.0f;
    float loops = 0.0f;
    // Maps the normalized time to a time inside the clip, with both cycle offsets and looping
    // applied. The last argument tells it that the node moved backwards; clipFraction is kept for
    // the loop blend at the end.
    const float clipTime =
        a::ComputeClipTime(normalized, clip.m_StartTime, clip.m_StopTime, clip.m_CycleOffset + m_CycleOffset,
                           clip.m_LoopTime, m_Direction, clipFraction, loops, normalized < normalizedPrevious);

    // Root motion needs somewhere to go as well as an avatar that has it. The humanoid and generic
    // branches below exclude each other.
    const bool motion = (constant.m_HasRootMotion || constant.m_IsHuman) && state->m_MotionOutput != nullptr;
    if (motion && constant.m_IsHuman)
        a::EvaluateClipMusclePrevTime(clip, muscleInput, *state->m_MotionOutput, *m_ClipMemory);
    else if (motion)
        a::EvaluateClipRootMotionDeltaX(clip, muscleInput, *state->m_MotionOutput, *m_ClipMemory);

    a::ClipOutput* clipOutput = a::CreateClipOutput(clip.m_Clip.Get(), m_Allocator);
    if (clipOutput == nullptr)
        return;
    const a::ClipInput clipInput{clipTime};
    a::EvaluateClip(clip.m_Clip.Get(), &clipInput, m_ClipMemory, clipOutput);
    // Without write defaults, properties the clip does not animate start from what the lower
    // layers wrote, so that they pass through. If nothing was written yet, the constant's defaults
    // stand in.
    const torvik::ValueArray* defaults =
        m_WriteDefaultValues || input.m_ValuesSoFar == nullptr ? constant.m_DefaultValues : input.m_ValuesSoFar;
    if (defaults != nullptr)
        a::ValuesFromClip(*defaults, clip, *clipOutput, *m_ClipBindings, constant.m_IntegerCurveCount, *state->m_Values,
                          *state->m_ValuesMask, !m_WriteDefaultValues);

    const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
    // The three arrays are made only for an additive or loop-blended clip; a plain clip gets null
    // ones. They free themselves when the function ends.
    TemporaryValues starts(input.m_Additive || loopBlend ? constant.m_ValuesConstant : nullptr, m_Allocator);
    TemporaryValues stops(input.m_Additive || loopBlend ? constant.m_ValuesConstant : nullptr, m_Allocator);
    TemporaryValues references(input.m_Additive || loopBlend ? constant.m_ValuesConstant : nullptr, m_Allocator);
    // If one of the three could not be made, both corrections at the end are skipped and the plain
    // values stand.
    const bool deltas = starts.m_Values != nullptr && stops.m_Values != nullptr && references.m_Values != nullptr;
    // Has to follow ValuesFromClip, whose mask tells which values the clip wrote.
    if (deltas)
        a::DeltasFromClip(clip, *m_ClipBindings, *state->m_ValuesMask, *starts.m_Values, *stops.m_Values,
                          *references.m_Values);

    if (motion && constant.m_IsHuman && state->m_HumanPose != nullptr)
    {
        // Reads the sampled values from clipOutput, so the output may be destroyed only after this
        // block.
        a::EvaluateClipMuscle(clip, muscleInput, clipOutput->m_Values, *state->m_MotionOutput, *state->m_HumanPose,
                              *m_ClipMemory);
        if (input.m_Additive)
            animationclipplayabledetail::SubtractAdditiveReference(clip, *state->m_MotionOutput, *state->m_HumanPose);
        // Copied after the additive reference is removed, so that both poses hold the same result.
        if (state->m_BaseHumanPose != nullptr)
            torvik::human::HumanPoseCopy(*state->m_BaseHumanPose, *state->m_HumanPose);
    }
    a::DestroyClipOutput(clipOutput, m_Allocator);
    // Start and stop are handed over only when they will be blended; an additive clip without loop
    // blending has only its current values adjusted.
    if (motion && animationclipplayabledetail::HasRootMotionChain(constant))
        animationclipplayabledetail::ComputeRootMotion(constant, *state->m_MotionOutput, *state->m_Values,
                                                       loopBlend && deltas ? starts.m_Values : nullptr,
                                                       loopBlend && deltas ? stops.m_Values : nullptr, m_Allocator);

    if (state->m_MotionOutput != nullptr)
    {
        const int32_t gravity = constant.m_GravityWeightIndex;
        // The weight comes from a curve only if the index lies in the mask and this evaluation
        // wrote that value. Otherwise an avatar with root motion gets 1 or 0 from the clip's
        // setting, and others keep what the output held.
        const bool gravityWritten = gravity >= 0 && uint32_t(gravity) < state->m_ValuesMask->m_FloatCount &&
                                    state->m_ValuesMask->m_FloatValues.Get()[gravity];
        if (gravityWritten)
            state->m_MotionOutput->m_GravityWeight = state->m_Values->m_FloatValues.Get()[gravity];
        else if (constant.m_IsHuman ||
                 (constant.m_AvatarConstant != nullptr && constant.m_AvatarConstant->m_RootMotionBoneIndex != -1))
            state->m_MotionOutput->m_GravityWeight = clip.m_HeightFromFeet ? 1.0f : 0.0f;
        if (motion && (avatar == nullptr || !avatar->m_LinearVelocityBlending))
        {
            // Deltas blend; the bracket's end turns them back into rates.
            const float dt = state->m_MotionOutput->m_DeltaTime;
            const math::float4 factor(dt, dt, dt, dt);
            // A velocity of 3 with a delta time of 0.02 is stored as 0.06, the distance covered in
            // this frame.
            state->m_MotionOutput->m_Velocity = state->m_MotionOutput->m_Velocity * factor;
            state->m_MotionOutput->m_AngularVelocity = state->m_MotionOutput->m_AngularVelocity * factor;
        }
    }
    // Leaves only the difference from the clip's reference values for the layer to add, and only
    // where the mask is set.
    if (deltas && input.m_Additive)
        torvik::ValueArraySub(references.m_Values, state->m_Values, state->m_ValuesMask);
    // Uses the fraction of the cycle found by ComputeClipTime to even out the gap between the
    // clip's first and last pose.
    if (deltas && loopBlend)
        torvik::ValueArrayLoop(starts.m_Values, stops.m_Values, state->m_Values, clipFraction, state->m_ValuesMask);
}

AnimationClipStateInfo AnimationClipPlayable::GetStateInfo() const
{
    AnimationClipStateInfo info;
    info.m_NameID = m_NameID;
    info.m_PathID = m_PathID;
    info.m_FullPathID = m_FullPathID;
    info.m_TagID = m_TagID;
    info.m_NormalizedTime = m_NormalizedTime;
    // This is the state's effective duration, which need not be the clip's own length; the
    // normalized time is the state's as well, not derived from m_Time.
    info.m_Length = m_EffectiveDuration;
    info.m_Speed = m_StateSpeed;
    info.m_Loop = m_Loop ? 1 : 0;
    return info;
}

void AnimationClipPlayable::PrepareAnimationEvents(float weight, dynamic_array<AnimationClipEventInfo>& events)
{
    constexpr uint32_t kStartedOrEnded = 1u << 0;
    constexpr uint32_t kExited = 1u << 1;
    // A state at weight 0 still reports while one of the two message bits is set, so that events
    // at its start or end are not lost.
    if (m_Clip != nullptr && !m_Clip->GetEvents().empty() &&
        (weight > 0.0f || (m_StateMachineMessage & (kStartedOrEnded | kExited)) != 0))
    {
        const torvik::animation::ClipMuscleConstant* asset = m_Clip->GetRuntimeAsset();
        // A length of 0 is replaced by 1 so that the divisions below stay finite.
        const float length = m_Clip->GetLength() != 0.0f ? m_Clip->GetLength() : 1.0f;
        const float start = asset != nullptr ? asset->m_StartTime : 0.0f;
        const float stop = asset != nullptr ? asset->m_StopTime : length;
        const float cycle = (asset != nullptr ? asset->m_CycleOffset : 0.0f) + m_CycleOffset;
        const bool loop = m_Clip->IsLooping();
        const float time = float(m_Time);
        const float previous = float(m_PreviousTime);
        float fraction = 0.0f;
        float loops = 0.0f;
        AnimationClipEventInfo info;
        info.m_Clip = m_Clip;
        // Current and previous time go through the same mapping, so the pair can be compared as a
        // range within the clip. The fraction and loop count are not used afterwards.
        info.m_Time = torvik::animation::ComputeClipTime(time / length, start, stop, cycle, loop, m_Direction, fraction,
                                                         loops, time < 0.0f);
        info.m_PreviousTime = torvik::animation::ComputeClipTime(previous / length, start, stop, cycle, loop,
                                                                 m_Direction, fraction, loops, previous < 0.0f);
        info.m_StateInfo = GetStateInfo();
        info.m_Layer = m_EventLayer;
        info.m_ClipInstanceID = m_Clip->GetInstanceID();
        info.m_Weight = weight;
        info.m_Speed = info.m_StateInfo.m_Speed * m_Direction;
        // A state that just started or ended reports a previous time just outside the clip, so
        // that events on its first or last frame fire.
        if ((m_StateMachineMessage & kStartedOrEnded) != 0)
        {
            // The start is tested first and decides when both ends match: a time of exactly 0
            // moves the previous time just below 0, and only otherwise does a time of exactly 1
            // move it just above 1.
            if (info.m_Time == 0.0f || info.m_PreviousTime == 0.0f)
                info.m_PreviousTime = std::bit_cast<float>(0xB58637BDu);
            else if (info.m_Time == 1.0f || info.m_PreviousTime == 1.0f)
                info.m_PreviousTime = std::bit_cast<float>(0x3F800008u);
        }
        else if ((m_StateMachineMessage & kExited) != 0 && loop && m_StateMachineMemory != nullptr)
        {
            // A looping state that ends: its events run up to where its state machine put it,
            // a whole clip on when that time wrapped exactly onto the start, so that events on
            // the last frame of the cycle still fire. The memory hands the clip the state's
            // time at every step and keeps the transition's offset (seconds for a fixed one).
            const torvik::statemachine::StateMachineMemory& memory = *m_StateMachineMemory;
            float exitFraction = 0.0f;
            float exitLoops = 0.0f;
            const float exitTime = torvik::animation::ComputeClipTime(m_NormalizedTime, start, stop, cycle, true,
                                                                      m_Direction, exitFraction, exitLoops, false);
            // A fraction of 0 with at least one completed loop means the state stopped exactly on
            // the cycle's end, which the mapping reports as its start.
            const bool wrapped = exitFraction == 0.0f && exitLoops >= 1.0f;
            // A fixed transition's offset is used as it is; otherwise it is a fraction of the
            // clip, so 0.25 of a length of 2 gives 0.5.
            const float offset =
                memory.m_FixedTransition ? memory.m_TransitionOffset : memory.m_TransitionOffset * length;
            // With a length and stop of 2, an exit time of 0 that wrapped and no offset give 2, so
            // the range reaches the last frame. Unwrapped, it would stay at 0.
            const float candidate = exitTime + (wrapped ? length : 0.0f) + offset;
            if (candidate <= stop)
            {
                info.m_Time = candidate;
                // Keeps the range from running backwards when the candidate lies before the
                // previous time.
                info.m_PreviousTime = std::min(info.m_PreviousTime, candidate);
            }
        }
        events.push_back(info);
    }
    // Runs even when this node has no clip or no events, so the base class still gets the weight.
    AnimationPlayable::PrepareAnimationEvents(weight, events);
}

/*
 * Advances one state machine by one step and drives the playables under its layer mixers. A step
 * finishes what the last one left, evaluates the current state, starts a go-to request or tests
 * transition lists, then advances a running transition, evaluates the next state and sets the
 * blend weights. Port 0 of a layer mixer holds the current state and port 1 the next. When a
 * transition ends, the memory changes state at once, but the nodes move at the start of the
 * following step, so the old clips still carry their exit message. State times are normalized: 1
 * is one pass of the state.
 */
#include "Runtime/torvik/statemachine/statemachine.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipOverride.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/statemachine/statemachinetransition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvik
{
namespace statemachine
{
namespace statemachinestepdetail
{
constexpr uint32_t kEnterMessage = kOnStateEnter | kOnStateMove | kOnStateIK;   // 25
constexpr uint32_t kExitMessage = kOnStateExit | kOnStateMove | kOnStateIK;     // 26
constexpr uint32_t kUpdateMessage = kOnStateUpdate | kOnStateMove | kOnStateIK; // 28

// Finds a parameter and checks that it can be read: id 0 means none was assigned, the type has to
// fit, and the index must lie inside the value array, which may be smaller than the layout asks
// for. Any type other than float asks for a bool, and a trigger is accepted there because it lives
// in the same array.
const ValueConstant* FindTyped(const ValueArrayConstant* layout, const ValueArray* values, uint32_t id, uint32_t type)
{
    if (id == 0 || values == nullptr)
        return nullptr;
    const int32_t at = FindValueIndex(layout, id);
    if (at < 0)
        return nullptr;
    const ValueConstant* v = &layout->m_ValueArray[size_t(at)];
    if (type == kFloatType)
        return v->m_Type == kFloatType && v->m_Index < values->m_FloatCount ? v : nullptr;
    return (v->m_Type == kBoolType || v->m_Type == kTriggerType) && v->m_Index < values->m_BoolCount ? v : nullptr;
}

// A float parameter, or fallback when it is absent; a NaN or infinite value also reads as the
// fallback, so no time or speed becomes NaN.
float FloatParameter(const ValueArrayConstant* layout, const ValueArray* values, uint32_t id, float fallback)
{
    // Absent covers three cases here: no id, a parameter that is not a float, and an index past
    // the values.
    const ValueConstant* v = FindTyped(layout, values, id, kFloatType);
    if (v == nullptr)
        return fallback;
    const float f = values->m_FloatValues[v->m_Index];
    return std::isfinite(f) ? f : fallback;
}

// The side's node under layer mixer i: input 0 the current state, 1 the next.
AnimationPlayable* SideNode(const StateMachineOutput& output, uint32_t motionSet, bool current)
{
    if (output.m_LayerMixers == nullptr || output.m_LayerMixers[motionSet] == nullptr)
        return nullptr;
    return output.m_LayerMixers[motionSet]->GetAnimationInput(current ? 0 : 1);
}

// The same lookup for callers that hold a StateOutput, which carries only the mixer array.
AnimationPlayable* SideNode(AnimationMixerPlayable* const* layerMixers, uint32_t motionSet, bool current)
{
    if (layerMixers == nullptr || layerMixers[motionSet] == nullptr)
        return nullptr;
    return layerMixers[motionSet]->GetAnimationInput(current ? 0 : 1);
}

// Resources are released through the whole subtree first, since DestroyRecursive removes the nodes
// that own them.
void DestroyNode(AnimationPlayable* node, memory::Allocator* allocator)
{
    if (node == nullptr || allocator == nullptr)
        return;
    node->DeallocateResourcesRecursive();
    node->DestroyRecursive(*allocator);
}

// Removes what hangs at a layer mixer's port and destroys it.
void DestroyInput(AnimationMixerPlayable* mixer, int port, memory::Allocator* allocator)
{
    AnimationPlayable* node = mixer->GetAnimationInput(port);
    if (node == nullptr)
        return;
    // Disconnecting comes first so that the mixer is not left with a pointer to a destroyed node.
    // The caller has to supply an allocator: DestroyNode does nothing without one, and the node
    // would then be cut off but still alive.
    AnimationPlayable::DisconnectNoTopologyChange(mixer, port);
    DestroyNode(node, allocator);
}

// Creates a pose node that must read the previous pose. It stands in for a side with no clips to
// play: the mix frozen by an interruption, or an empty state that does not write defaults. The
// result may be null.
AnimationPosePlayable* NewCapturingPose(memory::Allocator& allocator)
{
    AnimationPosePlayable* pose = AnimationPlayable::Create<AnimationPosePlayable>(allocator);
    if (pose != nullptr)
        pose->SetMustReadPreviousPose(true);
    return pose;
}

// Clips are matched by instance id and the first matching override decides. If that one has no
// replacement clip, the original is kept and later entries are not looked at.
AnimationClip* ResolveClip(AnimationClip* clip, const AnimationClipOverride* overrides, uint32_t count)
{
    if (clip == nullptr || overrides == nullptr)
        return clip;
    const int id = clip->GetInstanceID();
    for (uint32_t i = 0; i < count; ++i)
        if (overrides[i].m_OriginalClip.GetInstanceID() == id)
        {
            AnimationClip* replacement = overrides[i].m_OverrideClip;
            return replacement != nullptr ? replacement : clip;
        }
    return clip;
}

// Pointers into the memory's current or next fields, so that EvaluateState can handle both sides
// with the same code and write straight into the memory.
struct Side
{
    float* previousTime;
    float* duration;
    float* speedModifier;
};

Side SideOf(StateMachineMemory& memory, bool current)
{
    if (current)
        return {&memory.m_CurrentStatePreviousTime, &memory.m_CurrentStateDuration,
                &memory.m_CurrentStateSpeedModifier};
    return {&memory.m_NextStatePreviousTime, &memory.m_NextStateDuration, &memory.m_NextStateSpeedModifier};
}

// Gives null for an index past the states, so callers can test one pointer instead of checking
// ranges.
const StateConstant* StateAt(const StateMachineConstant& constant, uint32_t index)
{
    return index < constant.m_StateConstantCount ? constant.m_StateConstantArray[index].Get() : nullptr;
}

struct TransitionList
{
    const OffsetPtr<TransitionConstant>* items = nullptr;
    uint32_t count = 0;
};

// A missing state gives an empty list, which a transition pass then runs through without firing.
TransitionList ListOf(const StateConstant* state)
{
    if (state == nullptr)
        return {};
    return {state->m_TransitionConstantArray.Get(), state->m_TransitionConstantCount};
}
} // namespace statemachinestepdetail

// Builds the mixer for one motion set, with one clip playable per tree node that has a clip id, in
// node order. DoBlendTreeEvaluation later uses a leaf index as the port number, so this order must
// stay the same as the tree's leaf numbering. A state with no tree in this set gets an empty
// mixer, not null.
AnimationMixerPlayable* CreateStateMixer(const StateConstant& state, const StateMachineInput&, uint32_t motionSet,
                                         const AnimationClipOverride* overrides, uint32_t overrideCount,
                                         const animation::AnimationSet* set, memory::Allocator& allocator)
{
    AnimationMixerPlayable* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
    if (mixer == nullptr)
        return nullptr;
    const animation::BlendTreeConstant* tree = GetBlendTreeConstant(state, motionSet);
    if (tree == nullptr)
        return mixer;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const animation::BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        if (node == nullptr || node->m_ClipID == animation::kBlendTreeNoID)
            continue;
        AnimationClip* clip = nullptr;
        // An id past the set leaves the clip null, but the playable is still connected below.
        // Skipping it would shift the ports of all later leaves.
        if (set != nullptr && node->m_ClipID < set->m_ClipCount)
            clip = set->m_Clips[node->m_ClipID].m_Clip;
        clip = statemachinestepdetail::ResolveClip(clip, overrides, overrideCount);
        AnimationClipPlayable* playable = AnimationPlayable::Create<AnimationClipPlayable>(allocator);
        // Stopping here leaves the later leaves out; carrying on with the next one would put it at
        // the wrong port.
        if (playable == nullptr)
            break;
        playable->SetClip(clip);
        // The clip does not advance by itself: EvaluateState sets its time in each step.
        playable->SetPlayState(PlayState::Paused);
        AnimationPlayable::ConnectNoTopologyChange(playable, mixer);
    }
    return mixer;
}

// Builds the nodes of the current or next state in each motion set and hangs them under the layer
// mixers. It does nothing if the state index is out of range, or if there are no mixers or no
// allocator.
void StartState(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                StateMachineMemory& memory, bool current)
{
    using namespace statemachinestepdetail;
    const StateConstant* state = StateAt(constant, current ? memory.m_CurrentStateIndex : memory.m_NextStateIndex);
    if (state == nullptr || output.m_LayerMixers == nullptr || input.m_PlayableAllocator == nullptr)
        return;
    for (uint32_t i = 0; i < constant.m_MotionSetCount; ++i)
    {
        AnimationMixerPlayable* layer = output.m_LayerMixers[i];
        if (layer == nullptr)
            continue;
        AnimationMixerPlayable* mixer =
            CreateStateMixer(*state, input, i, input.m_ClipOverrides, input.m_ClipOverrideCount, input.m_AnimationSet,
                             *input.m_PlayableAllocator);
        const int port = current ? 0 : 1;
        // Whatever hangs at the port is replaced (the next side of an earlier transition, or a
        // current side left by an interrupted step).
        DestroyInput(layer, port, input.m_PlayableAllocator);
        // A mixer that could not be connected has no parent to release it later, so it is
        // destroyed here.
        if (mixer != nullptr && !AnimationPlayable::ConnectNoTopologyChange(mixer, layer, port))
            DestroyNode(mixer, input.m_PlayableAllocator);
    }
}

// Moves the nodes to match the memory, which changed state when the transition ended: the old
// state at port 0 is destroyed and the one at port 1 takes its place.
void EndTransition(const StateMachineInput&, StateMachineOutput& output, StateMachineMemory& memory,
                   memory::Allocator& allocator)
{
    for (uint32_t i = 0; i < memory.m_MotionSetCount && output.m_LayerMixers != nullptr; ++i)
    {
        AnimationMixerPlayable* layer = output.m_LayerMixers[i];
        // With fewer than two inputs there is no next side to move, and destroying port 0 would
        // leave nothing to play.
        if (layer == nullptr || layer->GetInputCount() < 2)
            continue;
        statemachinestepdetail::DestroyInput(layer, 0, &allocator);
        // The node leaves port 1 before it joins port 0, so it does not hang in two places. If
        // port 1 was empty, port 0 stays empty, and the step builds the current state again when
        // that happens in motion set 0.
        if (AnimationPlayable* next = layer->GetAnimationInput(1))
        {
            AnimationPlayable::DisconnectNoTopologyChange(layer, 1);
            AnimationPlayable::ConnectNoTopologyChange(next, layer, 0);
        }
    }
    memory.m_EndTransition = false;
}

// Counts the children of one side that have a weight. The result tells whether a side has anything
// to show in a motion set, and the layer weights depend on it.
uint32_t GetActiveChildCount(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                             bool current)
{
    // After an interruption the current side is a captured pose without weighted clips of its own.
    // It still has something to show, so it counts as one.
    if (current && memory.m_InInterruptedTransition)
        return 1;
    const AnimationPlayable* side = statemachinestepdetail::SideNode(output, motionSet, current);
    if (side == nullptr)
        return 0;
    uint32_t n = 0;
    for (int i = 0; i < side->GetInputCount(); ++i)
        n += side->GetInputWeight(i) != 0.0f ? 1 : 0;
    return n;
}

void SetMessageOnChildStates(uint32_t message, const StateMachineMemory& memory, StateMachineOutput& output,
                             bool current)
{
    for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
    {
        AnimationPlayable* side = statemachinestepdetail::SideNode(output, i, current);
        if (side == nullptr)
            return;
        // A clip with no weight gets the no-message bit instead of the message, so only clips that
        // take part in the blend pass it on.
        for (int c = 0; c < side->GetInputCount(); ++c)
            if (AnimationPlayable* child = side->GetAnimationInput(c))
                if (AnimationClipPlayable* clip = child->AsClipPlayable())
                    clip->SetStateMachineMessage(side->GetInputWeight(c) > 0.0f ? message : kNoMessage);
    }
}

// Sets weights, speeds, mirroring and offsets on the clips of one side and returns the state's
// blended length in seconds. The workspace is shared by both sides: evaluating the next state
// overwrites the tree outputs of the current one, so the length has to be read within the same
// call.
float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& stateOutput, StateWorkspace& workspace,
                            const ValueArrayConstant* layout, const StateMachineInput& input, bool current)
{
    using namespace statemachinestepdetail;
    bool mirror = state.m_Mirror;
    // A parameter, when assigned and readable, replaces the constant; otherwise the state's own
    // setting stays.
    if (state.m_MirrorParamID != 0)
        if (const ValueConstant* v = FindTyped(layout, input.m_Values, state.m_MirrorParamID, kBoolType))
            mirror = input.m_Values->m_BoolValues[v->m_Index];
    float cycleOffset = state.m_CycleOffset;
    if (state.m_CycleOffsetParamID != 0)
        cycleOffset = FloatParameter(layout, input.m_Values, state.m_CycleOffsetParamID, cycleOffset);
    // The value may come from a parameter, so it is held to 0..1, and anything not finite becomes
    // 0.
    cycleOffset = std::isfinite(cycleOffset) ? std::clamp(cycleOffset, 0.0f, 1.0f) : 0.0f;
    // A mirrored state is shifted by half a pass.
    const float mirrorOffset = mirror ? 0.5f : 0.0f;

    const uint32_t motionSets = workspace.m_MotionSetCount;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const animation::BlendTreeConstant* tree = GetBlendTreeConstant(state, i);
        if (tree == nullptr)
            continue;
        AnimationPlayable* mixer = SideNode(stateOutput.m_LayerMixers, i, current);
        // The tree reports only the leaves it uses, so weights left from the last step have to be
        // cleared first or old clips would stay in the blend.
        if (mixer != nullptr)
            for (int c = 0; c < mixer->GetInputCount(); ++c)
                mixer->SetInputWeight(c, 0.0f);
        animation::BlendTreeInput& treeInput = *workspace.m_BlendTreeInputs[i];
        treeInput.m_Layout = layout;
        treeInput.m_Values = input.m_Values;
        animation::BlendTreeOutput& treeOutput = *workspace.m_BlendTreeOutputs[i];
        animation::EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace.m_BlendTreeWorkspaces[i],
                                     input.m_AnimationSet);
        if (mixer == nullptr)
            continue;
        for (uint32_t e = 0; e < treeOutput.m_Capacity; ++e)
        {
            const animation::BlendTreeOutputEntry& entry = treeOutput.m_Entries[e];
            // The used entries come first and an entry without a clip id ends them, so nothing
            // behind it is read.
            if (entry.m_ClipID == animation::kBlendTreeNoID)
                break;
            const int port = int(entry.m_LeafIndex);
            mixer->SetInputWeight(port, entry.m_Weight);
            AnimationPlayable* child = mixer->GetAnimationInput(port);
            AnimationClipPlayable* clip = child != nullptr ? child->AsClipPlayable() : nullptr;
            if (clip == nullptr)
                continue;
            clip->SetSpeed(double(state.m_Speed) * double(entry.m_TimeScale));
            // Two mirrorings cancel out: a mirrored clip in a mirrored state plays unmirrored.
            clip->SetMirror(mirror != entry.m_Mirror);
            clip->SetCycleOffset(cycleOffset + entry.m_CycleOffset + mirrorOffset);
            clip->SetStateIDs(state.m_NameID, state.m_PathID, state.m_FullPathID, state.m_TagID);
            clip->SetLoop(state.m_Loop);
        }
    }

    // Each motion set adds its length times its weight, reduced by the weights of the sets after
    // it. With lengths 2 and 4 and weights 1 and 0.25 this gives 2 * 1 * 0.75 + 4 * 0.25 = 2.5.
    // Sets in which the state has no tree neither add nor reduce.
    float duration = 0.0f;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        if (GetBlendTreeConstant(state, i) == nullptr)
            continue;
        // Without given weights only motion set 0 counts.
        const float wi = input.m_MotionSetWeights != nullptr ? input.m_MotionSetWeights[i] : (i == 0 ? 1.0f : 0.0f);
        float d = workspace.m_BlendTreeOutputs[i]->m_Duration * wi;
        for (uint32_t j = i + 1; j < motionSets; ++j)
            if (GetBlendTreeConstant(state, j) != nullptr)
                d *= 1.0f - (input.m_MotionSetWeights != nullptr ? input.m_MotionSetWeights[j] : 0.0f);
        duration += d;
    }
    return duration;
}

// Advances one side by a step: evaluates its trees, works out its length and speed, moves its
// normalized time and passes the result to the clips. The start time comes from one of three
// places: the record of a taken transition, a go-to request begun in this step, or the time stored
// by the last step.
void EvaluateState(const ValueArrayConstant* layout, const StateConstant& state, const StateMachineInput& input,
                   StateMachineOutput&, StateMachineMemory& memory, StateOutput& stateOutput, StateWorkspace& workspace,
                   bool current, bool gotoStarted)
{
    using namespace statemachinestepdetail;
    const Side side = SideOf(memory, current);
    const float d = DoBlendTreeEvaluation(state, stateOutput, workspace, layout, input, current);
    // A state without clips has length 0; treating it as one second keeps the divisions below
    // finite and lets its time run on.
    const float blendDuration = d != 0.0f && std::isfinite(d) ? d : 1.0f;

    const float modifier =
        state.m_SpeedParamID != 0 ? FloatParameter(layout, input.m_Values, state.m_SpeedParamID, 1.0f) : 1.0f;
    *side.speedModifier = modifier;
    const float animatorSpeed = std::isfinite(input.m_AnimatorSpeed) ? input.m_AnimatorSpeed : 0.0f;
    // The state's speed enters without its sign, so only the modifier and the animator speed can
    // turn the time backwards. The clips get the signed state speed separately.
    const float speed = modifier * std::fabs(state.m_Speed) * animatorSpeed;
    // A two-second blend at speed 0.5 lasts 4 seconds. At speed 0 the length is infinite, which
    // makes a time offset divided by it 0.
    const float effective = speed != 0.0f ? blendDuration / std::fabs(speed) : std::numeric_limits<float>::infinity();
    *side.duration = effective;

    const float deltaTime = std::isfinite(input.m_DeltaTime) ? input.m_DeltaTime : 0.0f;
    // The step is a fraction of a pass: for a two-second blend at speed 0.5, a frame of 0.1
    // seconds moves it by 0.025.
    const float step = speed * deltaTime / blendDuration;
    GotoStateInfo* request = input.m_GotoStateInfo;
    float t = 0.0f;
    float previous = 0.0f;
    // An active flag with id 0, or with no record at all, was left by EvaluateTransitions when it
    // took a transition, and not by a request to go to a state.
    if (memory.m_ActiveGotoState && (request == nullptr || request->m_StateID == 0))
    {
        // The start a taken transition left (without a record: its offset, no time past exit).
        t = request != nullptr ? request->m_NormalizedTime + request->m_TimeOffset / effective
                               : memory.m_TransitionOffset;
        // The previous time is set one step back, so the clips see an interval of the usual length
        // although the state has only just begun.
        previous = t - step;
        // The flag and the offset are both used up here, or the next step would put the state back
        // at its start.
        memory.m_ActiveGotoState = false;
        if (request != nullptr)
            request->m_TimeOffset = 0.0f;
    }
    else if (gotoStarted)
    {
        // EvaluateStateMachine has already written the requested start into the next side's time;
        // only the offset in seconds remains to be added.
        t = memory.m_NextStatePreviousTime + (request != nullptr ? request->m_TimeOffset / effective : 0.0f);
        previous = t - step;
        if (request != nullptr)
            request->m_TimeOffset = 0.0f;
    }
    else
    {
        // In the ordinary case the time goes on from where the last step stored it.
        previous = *side.previousTime;
        t = previous + step;
    }

    const uint32_t entered = input.m_FirstEval == 1 ? kEnterMessage : kUpdateMessage;
    for (uint32_t i = 0; i < workspace.m_MotionSetCount; ++i)
    {
        AnimationPlayable* mixer = SideNode(stateOutput.m_LayerMixers, i, current);
        if (mixer == nullptr)
            continue;
        for (int c = 0; c < mixer->GetInputCount(); ++c)
        {
            AnimationPlayable* child = mixer->GetAnimationInput(c);
            AnimationClipPlayable* clip = child != nullptr ? child->AsClipPlayable() : nullptr;
            AnimationClip* asset = clip != nullptr ? clip->GetClip() : nullptr;
            if (asset == nullptr)
                continue;
            // Messages were cleared at the start of the step, so a clip that already has one got
            // it for a reason and keeps it. Clips without weight stay silent.
            if ((clip->GetStateMachineMessage() & kNoMessage) != 0 && mixer->GetInputWeight(c) > 0.0f)
                clip->SetStateMachineMessage(entered);
            const double length = double(asset->GetAverageDuration());
            // One normalized time is scaled by each clip's own length, so clips of 1 and 2 seconds
            // in the same blend stay in step: at 0.5 they stand at 0.5 and 1 second.
            clip->SetClipTime(double(t) * length, double(previous) * length);
            clip->SetStateMachineMemory(&memory);
            clip->SetWriteDefaultValues(state.m_WriteDefaultValues);
            clip->SetNormalizedTime(t);
            clip->SetEffectiveDuration(effective);
            clip->SetStateSpeed(state.m_Speed);
            clip->SetSpeedModifier(modifier);
        }
        // An empty state that does not write defaults gets a pose node that holds the previous
        // pose. From then on the mixer has an input, so this happens once per start of the state.
        if (mixer->GetInputCount() == 0 && !state.m_WriteDefaultValues && input.m_PlayableAllocator != nullptr)
            if (AnimationPosePlayable* pose = NewCapturingPose(*input.m_PlayableAllocator))
                AnimationPlayable::ConnectNoTopologyChange(pose, mixer);
    }
    // An enter message set by a go-to or a taken transition must not be replaced by an update.
    if ((*stateOutput.m_Message & kNoMessage) != 0)
        *stateOutput.m_Message = entered;
    *side.previousTime = t;
}

// The order of the parts matters. Nodes are brought in line with the memory before anything is
// evaluated, the current state moves before transitions are tested against its new time, and the
// next state is evaluated after the transition time has advanced. The step can end early: with no
// states, without a behaviour player, when a callback disables the player, or when no transition
// is running.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    using namespace statemachinestepdetail;
    output.m_Interrupted = false;
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    if (constant.m_StateConstantCount == 0)
    {
        std::fill_n(autoWeights, autoWeights != nullptr ? memory.m_MotionSetCount : 0u, 0.0f);
        return;
    }
    // A memory restored from elsewhere may name states this machine does not have.
    if (memory.m_CurrentStateIndex >= constant.m_StateConstantCount)
        memory.m_CurrentStateIndex =
            constant.m_DefaultState < constant.m_StateConstantCount ? constant.m_DefaultState : 0;
    if (memory.m_InTransition && memory.m_NextStateIndex >= constant.m_StateConstantCount)
        memory.m_InTransition = false;
    // The smaller of the two counts keeps the loops inside both the weight array and the layer
    // mixers.
    const uint32_t motionSets = std::min(memory.m_MotionSetCount, constant.m_MotionSetCount);

    output.m_CurrentStateMessage = kNoMessage;
    output.m_NextStateMessage = kNoMessage;
    // Cleared on both sides before evaluation, because EvaluateState fills in a message only where
    // the no-message bit is still set.
    SetMessageOnChildStates(kNoMessage, memory, output, true);
    SetMessageOnChildStates(kNoMessage, memory, output, false);
    // Animator time for this step in seconds, without the state's own speed. It drives
    // transitions, so a slow state does not stretch one of fixed duration.
    const float delta = (std::isfinite(input.m_DeltaTime) ? input.m_DeltaTime : 0.0f) *
                        (std::isfinite(input.m_AnimatorSpeed) ? input.m_AnimatorSpeed : 0.0f);

    // This has to come before the current state is evaluated: the memory already names the new
    // state, but its nodes still hang at port 1.
    if (memory.m_EndTransition && input.m_PlayableAllocator != nullptr)
        EndTransition(input, output, memory, *input.m_PlayableAllocator);
    // Motion set 0 stands for all of them here: if it has no current node, the state is built in
    // each set. This is also how the very first step gets its nodes.
    if (SideNode(output, 0, true) == nullptr)
        StartState(constant, input, output, memory, true);
    // Full weight for the current side is the setting for an idle state; a running transition
    // replaces it further down.
    for (uint32_t i = 0; i < motionSets && output.m_LayerMixers != nullptr; ++i)
        if (output.m_LayerMixers[i] != nullptr)
            output.m_LayerMixers[i]->SetInputWeight(0, 1.0f);

    StateWorkspace& stateWorkspace = *workspace.m_StateWorkspace;
    const ValueArrayConstant* layout = workspace.m_ValueLayout;
    // Saved before EvaluateState moves the time, since the transition tests need the whole
    // interval of this step.
    const float currentBefore = memory.m_CurrentStatePreviousTime;
    const StateConstant* currentState = StateAt(constant, memory.m_CurrentStateIndex);
    // After an interruption the current side is a frozen pose, so neither its time nor its clips
    // move.
    if (!memory.m_InInterruptedTransition && currentState != nullptr)
    {
        StateOutput side{&output.m_CurrentStateMessage, output.m_LayerMixers};
        EvaluateState(layout, *currentState, input, output, memory, side, stateWorkspace, true, false);
    }
    output.m_FootIK = currentState != nullptr && currentState->m_IKOnFeet;
    for (uint32_t i = 0; i < motionSets; ++i)
        autoWeights[i] = GetActiveChildCount(output, memory, i, true) > 0 ? 1.0f : 0.0f;

    bool gotoStarted = false;
    GotoStateInfo* request = input.m_GotoStateInfo;
    // Id 0 is no request (a taken transition's start record is consumed by its own step).
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID != 0)
    {
        // If the id names no state, the request is left active, so it is looked up again in the
        // next step.
        const int32_t found = GetStateIndex(constant, request->m_StateID);
        if (found >= 0)
        {
            memory.m_ActiveGotoState = false;
            // A request that arrives during a transition interrupts it, and the mix shown so far
            // is captured below.
            output.m_Interrupted = memory.m_InTransition;
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_NextStateIndex = uint32_t(found);
            // Together with the source -1 this makes GetTransitionConstant return null, so the
            // request is not taken for a listed transition.
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_FixedTransition = request->m_FixedDuration;
            memory.m_NextStatePreviousTime = request->m_NormalizedTime + request->m_TransitionTime;
            output.m_NextStateMessage = kEnterMessage;
            gotoStarted = true;
        }
    }

    if (input.m_BehaviourPlayer == nullptr)
        return;

    bool taken = false;
    float timePastExit = 0.0f;
    const TransitionConstant* running = GetTransitionConstant(constant, memory);
    // A request begun in this step has just set the transition flag, so it must not count as a
    // transition that was already running.
    const bool wasRunning = memory.m_InTransition && !gotoStarted;
    // A transition started by a request cannot be interrupted by listed transitions, neither now
    // nor in later steps.
    if (!gotoStarted && !memory.m_InDynamicTransition)
    {
        // An idle state needs two passes: any state, then its own list.
        int passes = 2;
        if (running != nullptr)
        {
            const uint32_t source = running->m_InterruptionSource;
            // Source 0 allows no interruption at all, so not even the any-state list is tested.
            // Sources 1 and 2 add one state's list to it, 3 and 4 add both.
            passes = source == 0 ? 0 : (source <= 2 ? 2 : (source <= 4 ? 3 : 0));
        }
        int runningPass = -1;
        uint32_t runningKind = 0;
        const bool ordered = running != nullptr && running->m_OrderedInterruption && wasRunning;
        if (running != nullptr)
        {
            // Finds out which list the running transition came from: 0 any state, 1 the current
            // state, 2 the destination of an earlier transition.
            runningKind = memory.m_TransitionSourceStateIndex == -1
                              ? 0u
                              : (uint32_t(memory.m_TransitionSourceStateIndex) == memory.m_CurrentStateIndex ? 1u : 2u);
            runningPass = GetTransitionSourceIndex(running->m_InterruptionSource, runningKind);
        }
        const TransitionMemory transitionMemory{layout};
        // Copied up front because EvaluateTransitions gets the memory to write to, and the passes
        // must go on using the states as they were when the search began.
        const uint32_t currentIndex = memory.m_CurrentStateIndex;
        const uint32_t nextIndex = memory.m_NextStateIndex;
        const int32_t runningIndex = memory.m_TransitionIndex;
        for (int pass = 0; pass < passes && !taken && !memory.m_InDynamicTransition; ++pass)
        {
            // Which list this pass tests: -1 any state, 1 the source (current) state, 2 the destination.
            int which = 1;
            // The any-state list goes first for each interruption source.
            if (pass == 0)
                which = -1;
            else if (running != nullptr)
            {
                const uint32_t source = running->m_InterruptionSource;
                if (source == 1)
                    which = 1;
                else if (source == 2)
                    which = 2;
                else if (source == 3)
                    which = pass == 1 ? 1 : 2;
                else
                    which = pass == 1 ? 2 : 1;
            }
            TransitionList list;
            int32_t listSource = -1;
            // The interval runs from the time saved before evaluation to the time after it.
            TransitionInput transitionInput{input.m_Values, memory.m_CurrentStatePreviousTime, currentBefore};
            if (which == -1)
                list = {constant.m_AnyStateTransitionConstantArray.Get(), constant.m_AnyStateTransitionConstantCount};
            else if (which == 1)
            {
                list = ListOf(StateAt(constant, currentIndex));
                listSource = int32_t(currentIndex);
            }
            else
            {
                list = ListOf(StateAt(constant, nextIndex));
                listSource = int32_t(nextIndex);
                const float duration = memory.m_NextStateDuration;
                // The next state has not moved yet in this step, so its interval ends at the
                // stored time and its start is worked out backwards. For a delta of 0.1 and a
                // length of 2 that is 0.05 of a pass. A length that is zero or not finite gives an
                // empty interval.
                const float back = duration != 0.0f && std::isfinite(duration) ? delta / duration : 0.0f;
                transitionInput.m_CurrentTime = memory.m_NextStatePreviousTime;
                transitionInput.m_PreviousTime = memory.m_NextStatePreviousTime - back;
            }
            // With ordered interruption only transitions ahead of the running one may replace it.
            // If that one is entry 2 of the list in pass 1, then pass 0 is tested in full, pass 1
            // tests entries 0 and 1, and pass 2 tests none.
            if (ordered)
            {
                if (pass > runningPass)
                    list.count = 0;
                else if (pass == runningPass && runningKind != 2 && runningIndex >= 0)
                    list.count = std::min(list.count, uint32_t(runningIndex));
            }
            TransitionOutput transitionOutput{false, 0.0f};
            taken = EvaluateTransitions(list.items, list.count, transitionInput, transitionOutput, transitionMemory,
                                        constant, input, output, memory, workspace, listSource);
            // A selector callback may have disabled the player. The step then ends at once, before
            // any more of the transition is carried out.
            if (IsDisabled(input))
                return;
            if (taken)
                timePastExit = transitionOutput.m_TimePastExit;
        }
        output.m_Interrupted = taken && wasRunning;
    }

    // Freezes the interrupted mix: the old current side is destroyed and a pose node that reads
    // the previous pose takes its port, so the new transition blends from what was last shown.
    if (output.m_Interrupted && input.m_PlayableAllocator != nullptr && output.m_LayerMixers != nullptr)
    {
        for (uint32_t i = 0; i < motionSets; ++i)
        {
            AnimationMixerPlayable* layer = output.m_LayerMixers[i];
            if (layer == nullptr)
                continue;
            DestroyInput(layer, 0, input.m_PlayableAllocator);
            if (AnimationPosePlayable* pose = NewCapturingPose(*input.m_PlayableAllocator))
                if (!AnimationPlayable::ConnectNoTopologyChange(pose, layer, 0))
                    DestroyNode(pose, input.m_PlayableAllocator);
        }
        // Stays set until the transition ends, so later steps neither evaluate the current state
        // nor treat the pose as inactive.
        memory.m_InInterruptedTransition = true;
    }

    if (!memory.m_InTransition)
        return;
    const StateConstant* nextState = StateAt(constant, memory.m_NextStateIndex);
    // A newly started transition always needs new nodes for its next side. The last test covers a
    // transition that is running in the memory but has no nodes yet.
    if (taken || gotoStarted || SideNode(output, 0, false) == nullptr)
        StartState(constant, input, output, memory, false);
    const TransitionConstant* transition = GetTransitionConstant(constant, memory);
    // With a fixed duration the transition is measured in seconds, otherwise in passes of the
    // current state.
    const bool fixed = memory.m_FixedTransition || (transition != nullptr && transition->m_HasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    float progress = 0.0f;
    // A transition taken in this step gets no progress from the frame itself, only from the time
    // past its exit. If the current state has zero length, the delta is used as it is, to avoid
    // dividing by it.
    if (!taken)
        progress = delta / (fixed || currentDuration == 0.0f ? 1.0f : currentDuration);
    // Time past the exit is in passes and has to become seconds for a fixed duration. With a
    // two-second state, 0.05 of a pass is 0.1 seconds, or 0.4 of a transition of 0.25 seconds. An
    // infinite length would make the product infinite or NaN, so it counts as 1.
    const float exitScale = fixed ? (std::isinf(currentDuration) ? 1.0f : currentDuration) : 1.0f;
    // A negative duration ends at once as a zero one does: counted down, it would never end.
    if (memory.m_TransitionDuration <= 0.0f)
        memory.m_TransitionTime += 1.0f;
    else
        memory.m_TransitionTime += (progress + timePastExit * exitScale) / memory.m_TransitionDuration;
    if (!std::isfinite(memory.m_TransitionTime))
        memory.m_TransitionTime = 1.0f; // a NaN progress would never end the transition

    // The next state is evaluated after the transition time has advanced, and it reuses the state
    // workspace of the current side.
    if (nextState != nullptr)
    {
        StateOutput side{&output.m_NextStateMessage, output.m_LayerMixers};
        EvaluateState(layout, *nextState, input, output, memory, side, stateWorkspace, false,
                      gotoStarted && memory.m_InDynamicTransition);
        output.m_FootIK = output.m_FootIK || nextState->m_IKOnFeet;
    }
    // Comes after EvaluateState, which gave the new clips an ordinary update message; in its first
    // step the state has to report that it was entered.
    if (taken)
        SetMessageOnChildStates(kEnterMessage, memory, output, false);

    // The stored time may pass 1 in the last step, but the blend weights must not.
    const float w = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    for (uint32_t i = 0; i < motionSets && output.m_LayerMixers != nullptr; ++i)
    {
        AnimationMixerPlayable* layer = output.m_LayerMixers[i];
        if (layer == nullptr)
            continue;
        const bool currentActive = GetActiveChildCount(output, memory, i, true) > 0;
        const bool nextActive = GetActiveChildCount(output, memory, i, false) > 0;
        // With nothing to blend from, the next side gets full weight and the layer itself fades
        // in. At w = 0.25 the input weight is 1 and the automatic layer weight 0.25.
        if (nextActive && !currentActive)
        {
            layer->SetInputWeight(0, 0.0f);
            layer->SetInputWeight(1, 1.0f);
            autoWeights[i] = w;
        }
        else if (currentActive && !nextActive)
        {
            layer->SetInputWeight(0, 1.0f);
            layer->SetInputWeight(1, 0.0f);
            autoWeights[i] = 1.0f - w;
        }
        else
        {
            // With both sides active this is a plain cross-fade, and the automatic weight stays at
            // the 1 set earlier. With neither active it stays at 0.
            layer->SetInputWeight(0, 1.0f - w);
            layer->SetInputWeight(1, w);
        }
    }

    if (memory.m_TransitionTime >= 1.0f)
    {
        // The data of the state being left is saved first, because the lines below overwrite the
        // current fields with the next ones.
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
        output.m_CurrentStateMessage = kExitMessage;
        // The old state's nodes still hang at port 0, so its clips can be told that they are left.
        SetMessageOnChildStates(kExitMessage, memory, output, true);
        memory.m_InTransition = false;
        memory.m_InInterruptedTransition = false;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        // The next state becomes the current one together with its time, length and speed, so it
        // plays on without a jump.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        // Leaves the moving of nodes to the next step, since this step's weights and messages
        // still refer to both ports.
        memory.m_EndTransition = true;
    }
}
} // namespace statemachine
} // namespace torvik

/*
 * Combines the results of several animation inputs into one node state, either as a weighted mix
 * or as ordered layers. The mixer runs its inputs one after another into a single shared scratch
 * state and accumulates each result into the output between a begin and an end step. The layer
 * mixer gives each input a state of its own and applies these to the output in input order, so a
 * later layer acts on what earlier ones left. Both build their buffers while not yet allocated,
 * use them on evaluation, and free them on deallocation or destruction.
 */
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"

#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"

#include <optional>

namespace animationmixerdetail
{
// A human avatar counts as having motion even without root motion.
bool HasMotion(const AnimationPlayableEvaluationConstant& constant)
{
    return constant.m_HasRootMotion || constant.m_IsHuman;
}

// A layer layers a hand only when the body has that hand: a hand the avatar lacks would blend
// finger muscles no bone shows. Without an avatar's body to ask, the mask stands.
torvik::human::HumanPoseMask LayerMask(const AnimationPlayableEvaluationConstant& constant,
                                       torvik::human::HumanPoseMask mask)
{
    const torvik::animation::AvatarConstant* avatar = constant.m_AvatarConstant;
    if (avatar == nullptr || avatar->m_Human.IsNull())
        return mask;
    const torvik::human::Human& human = *avatar->m_Human;
    // Bits are only ever cleared here: a hand the mask already excludes stays excluded even when
    // the body has it. With the left bit set and no left hand on the avatar, the left bit comes
    // back clear. The mask is a by-value copy, so the caller's own is unchanged.
    mask.set(torvik::human::kMaskLeftHand, mask.test(torvik::human::kMaskLeftHand) && human.m_HasLeftHand);
    mask.set(torvik::human::kMaskRightHand, mask.test(torvik::human::kMaskRightHand) && human.m_HasRightHand);
    return mask;
}

// A node state for one evaluation, in the default label.
struct TemporaryNodeState
{
    // Dereferences the values constant, so it must not be null; the mixer returns before this
    // point when it is.
    TemporaryNodeState(const AnimationPlayableEvaluationConstant& constant)
        : m_Allocator(kMemDefault),
          m_State(torvik::animation::CreateAnimationNodeState(*constant.m_ValuesConstant, constant.m_HasRootMotion,
                                                              constant.m_IsHuman, constant.m_LayersAffectMassCenter,
                                                              m_Allocator)),
          m_Weights(torvik::CreateValueArrayWeight(constant.m_ValuesConstant, m_Allocator))
    {
    }
    // Either pointer may be null if its creation failed. Both are freed while the allocator, a
    // member, still exists.
    ~TemporaryNodeState()
    {
        if (m_Weights != nullptr)
            torvik::DestroyValueArrayWeight(m_Weights, m_Allocator);
        if (m_State != nullptr)
            torvik::animation::DestroyAnimationNodeState(m_State, m_Allocator);
    }
    // Owns two raw pointers, so a copy would free them twice.
    TemporaryNodeState(const TemporaryNodeState&) = delete;
    TemporaryNodeState& operator=(const TemporaryNodeState&) = delete;

    // Must stay declared before the two pointers: members initialise in declaration order, and
    // both are created from this allocator.
    torvik::memory::TorvikAllocator m_Allocator;
    torvik::animation::AnimationNodeState* m_State;
    torvik::ValueArrayWeight* m_Weights;
};
} // namespace animationmixerdetail

AnimationMixerPlayable::AnimationMixerPlayable(int inputCount)
{
    // One call per requested port, each without a source node. Ports therefore start empty, and
    // evaluation skips an input that is null.
    for (int i = 0; i < inputCount; ++i)
        Playable::Connect(nullptr, this, 0, -1);
}

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    DestroyScratch();
}

// Can run repeatedly or on a half-built pair, since each pointer is tested and then nulled. The
// three layout flags keep their old values, which does no harm: the fit test in ProcessAnimation
// checks for a null scratch first.
void AnimationMixerPlayable::DestroyScratch()
{
    if (m_ScratchWeights != nullptr)
        torvik::DestroyValueArrayWeight(m_ScratchWeights, m_Allocator);
    if (m_Scratch != nullptr)
        torvik::animation::DestroyAnimationNodeState(m_Scratch, m_Allocator);
    m_Scratch = nullptr;
    m_ScratchWeights = nullptr;
    m_ScratchLayout = nullptr;
}

void AnimationMixerPlayable::AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant)
{
    // Buffers are built only while the node is not allocated; a repeated call leaves them in
    // place.
    if (!m_Allocated && constant != nullptr && constant->m_ValuesConstant != nullptr)
    {
        // Frees any earlier pair before the pointers are overwritten, which would otherwise leak
        // it.
        DestroyScratch();
        m_Scratch = torvik::animation::CreateAnimationNodeState(*constant->m_ValuesConstant, constant->m_HasRootMotion,
                                                                constant->m_IsHuman, constant->m_LayersAffectMassCenter,
                                                                m_Allocator);
        m_ScratchWeights = torvik::CreateValueArrayWeight(constant->m_ValuesConstant, m_Allocator);
        // Keeps both buffers or neither. If one creation fails the other is freed, and evaluation
        // then falls back to a temporary pair.
        if (m_Scratch != nullptr && m_ScratchWeights != nullptr)
        {
            // Remembers what the buffers were shaped for, so that evaluation can tell whether they
            // match the constant it is given.
            m_ScratchLayout = constant->m_ValuesConstant;
            m_ScratchRootMotion = constant->m_HasRootMotion;
            m_ScratchHuman = constant->m_IsHuman;
            m_ScratchMassCenter = constant->m_LayersAffectMassCenter;
        }
        else
            DestroyScratch();
    }
    AnimationPlayable::AnimationPlayableAllocate(constant);
}

void AnimationMixerPlayable::DeallocateResources()
{
    if (m_Allocated)
        DestroyScratch();
    AnimationPlayable::DeallocateResources();
}

void AnimationMixerPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                              const AnimationPlayableEvaluationInput& input,
                                              AnimationPlayableEvaluationOutput& output)
{
    namespace d = animationmixerdetail;
    torvik::animation::AnimationNodeState* out = output.m_NodeState;
    // Values and their mask are required; motion output and human poses are optional and tested
    // separately further down. On this exit the output is left untouched.
    if (out == nullptr || out->m_Values == nullptr || out->m_ValuesMask == nullptr)
        return;
    // Past the depth bound the mixer evaluates as one without inputs.
    const AnimationInputDepth depth;
    if (!depth.MayGoDeeper())
    {
        AnimationNodeStateClear(constant, *out);
        return;
    }
    // Counted first, then walked again: no list is built per evaluation.
    const int inputs = GetInputCount();
    int activeCount = 0;
    int lastActive = -1;
    for (int i = 0; i < inputs; ++i)
        if (GetAnimationInput(i) != nullptr && GetInputWeight(i) > 0.0f)
        {
            ++activeCount;
            lastActive = i;
        }
    // A lone input at full weight writes straight into the caller's output, needing neither
    // scratch nor blend. Weights 0, 1, 0 give a count of 1 and index 1, so input 1 is forwarded. A
    // lone input at 0.5 does not qualify and goes through the blend with a sum of 0.5.
    if (activeCount == 1 && GetInputWeight(lastActive) == 1.0f)
    {
        GetAnimationInput(lastActive)->ProcessAnimation(constant, input, output);
        return;
    }
    if (activeCount == 0 || constant.m_ValuesConstant == nullptr)
    {
        AnimationNodeStateClear(constant, *out);
        return;
    }

    // The output may lack a motion buffer even when the constant calls for motion, so both are
    // required.
    const bool motion = d::HasMotion(constant) && out->m_MotionOutput != nullptr;
    const bool human = constant.m_IsHuman && out->m_HumanPose != nullptr;
    // The begin steps prepare the output for accumulation, so they precede the first input and
    // come after the exits that need no blending.
    torvik::ValueArrayBlendBegin(out->m_ValuesMask);
    if (motion)
        torvik::animation::MotionOutputBlendBegin(out->m_MotionOutput, constant.m_HasRootMotion, constant.m_IsHuman);
    if (human)
        for (torvik::human::HumanPose* pose : {out->m_HumanPose, out->m_BaseHumanPose})
            if (pose != nullptr)
                torvik::human::HumanPoseBlendBegin(*pose);

    // The constant passed to an evaluation can differ from the one used at allocation. The layout
    // is compared by pointer, and the three flags must agree as well, because they were also used
    // to create the state.
    const bool scratchFits = m_Scratch != nullptr && m_ScratchLayout == constant.m_ValuesConstant &&
                             m_ScratchRootMotion == constant.m_HasRootMotion && m_ScratchHuman == constant.m_IsHuman &&
                             m_ScratchMassCenter == constant.m_LayersAffectMassCenter;
    // Filled only when the kept scratch does not fit, which then costs an allocation and a release
    // per evaluation. It lives until the function returns, so the pointers taken from it stay
    // valid through the blend.
    std::optional<d::TemporaryNodeState> temporary;
    if (!scratchFits)
        temporary.emplace(constant);
    torvik::animation::AnimationNodeState* scratch = scratchFits ? m_Scratch : temporary->m_State;
    torvik::ValueArrayWeight* weights = scratchFits ? m_ScratchWeights : temporary->m_Weights;
    // Only the temporary pair can fail here, as the kept scratch exists only as a full pair. The
    // output is cleared because the begin steps have already altered it.
    if (scratch == nullptr || weights == nullptr)
    {
        AnimationNodeStateClear(constant, *out);
        return;
    }
    // No weight is cleared: a value's weight is reset where its first input writes it, and the
    // end reads only written values.
    AnimationPlayableEvaluationOutput node{scratch};
    float weightSum = 0.0f;
    for (int i = 0; i < inputs; ++i)
    {
        AnimationPlayable* source = GetAnimationInput(i);
        const float weight = GetInputWeight(i);
        // Written as a negated comparison so that a NaN weight is skipped too, matching the test
        // used for counting.
        if (source == nullptr || !(weight > 0.0f))
            continue;
        // Weights are not normalised beforehand: inputs at 0.25 and 0.5 are blended as they are,
        // and the end steps receive 0.75.
        weightSum += weight;
        // Each input overwrites the same scratch, so its result must be blended into the output
        // before the next input is evaluated.
        source->ProcessAnimation(constant, input, node);
        torvik::ValueArrayBlendNode(out->m_Values, weights, out->m_ValuesMask, scratch->m_Values, scratch->m_ValuesMask,
                                    weight);
        if (motion && scratch->m_MotionOutput != nullptr)
            torvik::animation::MotionOutputBlendNode(out->m_MotionOutput, scratch->m_MotionOutput, weight,
                                                     constant.m_HasRootMotion, constant.m_IsHuman,
                                                     input.m_HumanPoseMask);
        if (human)
        {
            torvik::human::HumanPoseBlendNode(*out->m_HumanPose, scratch->m_HumanPose, weight);
            if (out->m_BaseHumanPose != nullptr && scratch->m_BaseHumanPose != nullptr)
                torvik::human::HumanPoseBlendNode(*out->m_BaseHumanPose, scratch->m_BaseHumanPose, weight);
        }
    }
    // Values finish with a weight per value rather than the common sum, because an input may write
    // only some of them. A value written by just one of two inputs has only that input's weight
    // behind it. Motion and poses use the common sum.
    torvik::ValueArrayBlendEnd(out->m_Values, out->m_ValuesMask, weights, constant.m_DefaultValues);
    if (motion)
        torvik::animation::MotionOutputBlendEnd(out->m_MotionOutput, constant.m_HasRootMotion, constant.m_IsHuman,
                                                input.m_HumanPoseMask, weightSum);
    if (human)
        for (torvik::human::HumanPose* pose : {out->m_HumanPose, out->m_BaseHumanPose})
            if (pose != nullptr)
                torvik::human::HumanPoseBlendEnd(*pose, weightSum);
}

// ---- layers ----

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable(int inputCount)
{
    for (int i = 0; i < inputCount; ++i)
        Playable::Connect(nullptr, this, 0, -1);
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    // Does not depend on the allocated flag, so states are released whether or not deallocation
    // ran first.
    DestroyNodeStates();
}

bool AnimationLayerMixerPlayable::SetInputConnection(Playable* node, int index)
{
    const bool connected = AnimationPlayable::SetInputConnection(node, index);
    // Runs after the base call so that the count includes the new connection. Node states are not
    // resized here; until the next allocation their count may differ from the input count, and
    // evaluation then returns early.
    if (connected)
        m_LayerParameters.resize_initialized(size_t(GetInputCount()), LayerParameters());
    return connected;
}

void AnimationLayerMixerPlayable::DestroyNodeStates()
{
    for (torvik::animation::AnimationNodeState* state : m_NodeStates)
        if (state != nullptr)
            torvik::animation::DestroyAnimationNodeState(state, m_Allocator);
    m_NodeStates.clear_dealloc();
}

void AnimationLayerMixerPlayable::AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant)
{
    if (!m_Allocated && constant != nullptr && constant->m_ValuesConstant != nullptr)
    {
        // On a count mismatch all states are replaced, not just the missing ones: going from two
        // inputs to three frees two states and creates three.
        if (m_NodeStates.size() != size_t(GetInputCount()))
        {
            DestroyNodeStates();
            m_NodeStates.resize_initialized(size_t(GetInputCount()), nullptr);
            for (torvik::animation::AnimationNodeState*& state : m_NodeStates)
                state = torvik::animation::CreateAnimationNodeState(*constant->m_ValuesConstant,
                                                                    constant->m_HasRootMotion, constant->m_IsHuman,
                                                                    constant->m_LayersAffectMassCenter, m_Allocator);
        }
        m_HasRootMotion = constant->m_HasRootMotion;
        m_IsHuman = constant->m_IsHuman;
        // Starts each layer from the default values, so a layer that has not been evaluated yet
        // already holds usable numbers. This matters for layer 0, whose values are handed to the
        // other layers.
        if (constant->m_DefaultValues != nullptr)
            for (torvik::animation::AnimationNodeState* state : m_NodeStates)
                if (state != nullptr)
                    torvik::ValueArrayCopy(constant->m_DefaultValues, state->m_Values);
    }
    AnimationPlayable::AnimationPlayableAllocate(constant);
}

void AnimationLayerMixerPlayable::DeallocateResources()
{
    if (m_Allocated)
        DestroyNodeStates();
    AnimationPlayable::DeallocateResources();
}

void AnimationLayerMixerPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                                   const AnimationPlayableEvaluationInput& input,
                                                   AnimationPlayableEvaluationOutput& output)
{
    namespace d = animationmixerdetail;
    torvik::animation::AnimationNodeState* out = output.m_NodeState;
    // Node states exist once allocated, one per input; a graph rewired since then evaluates
    // nothing until the animator allocates it again.
    if (out == nullptr || out->m_Values == nullptr || out->m_ValuesMask == nullptr ||
        m_NodeStates.size() != size_t(GetInputCount()) || m_LayerParameters.size() != size_t(GetInputCount()))
        return;
    const AnimationInputDepth depth;
    if (!depth.MayGoDeeper())
    {
        AnimationNodeStateClear(constant, *out);
        return;
    }
    // Builds the input for one layer from a copy, so one layer's additive flag or human mask never
    // carries over to the next. Needs at least one node state, which holds at both call sites.
    const auto layerInput = [&](unsigned i)
    {
        AnimationPlayableEvaluationInput copy = input;
        copy.m_Additive = m_LayerParameters[i].m_Additive;
        if (m_LayerParameters[i].m_HumanMask != nullptr)
            copy.m_HumanPoseMask = *m_LayerParameters[i].m_HumanMask;
        // These are layer 0's own values, not the accumulated output. Layers after it see its
        // result from this evaluation, or its last one if it was skipped; layer 0 itself sees what
        // it held before.
        copy.m_ValuesSoFar = m_NodeStates[0] != nullptr ? m_NodeStates[0]->m_Values : nullptr;
        return copy;
    };
    // A single layer has nothing beneath it, so it evaluates directly into the output and its port
    // weight is not consulted.
    if (GetInputCount() == 1 && GetAnimationInput(0) != nullptr && m_NodeStates[0] != nullptr)
    {
        const AnimationPlayableEvaluationInput single = layerInput(0);
        GetAnimationInput(0)->ProcessAnimation(constant, single, output);
        // Applied after the evaluation, because the input sets the values mask while it runs.
        if (m_LayerParameters[0].m_ValueMask != nullptr)
            torvik::AndValueMask(out->m_ValuesMask, m_LayerParameters[0].m_ValueMask);
        if (constant.m_IsHuman && out->m_HumanPose != nullptr)
            torvik::human::HumanPoseClear(*out->m_HumanPose, single.m_HumanPoseMask);
        // Keeps the layer's own state current, as the path for several layers does by evaluating
        // into it. The next evaluation reads it as the values so far.
        torvik::animation::CopyAnimationNodeState(out, m_NodeStates[0], constant.m_HasRootMotion, constant.m_IsHuman,
                                                  single.m_HumanPoseMask);
        return;
    }

    // While layering the mask is used inverted: set means not yet written.
    AnimationNodeStateClear(constant, *out);
    // With three values of which layers write only the first, the mask goes from true, true, true
    // to false, true, true, and the final inversion yields true, false, false.
    torvik::SetValueMask(out->m_ValuesMask, true);
    for (int i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float w = GetInputWeight(i);
        torvik::animation::AnimationNodeState* state = m_NodeStates[size_t(i)];
        // A skipped layer keeps its state from the last time it was evaluated.
        if (node == nullptr || !(w > 0.0f) || state == nullptr)
            continue;
        const LayerParameters& layer = m_LayerParameters[size_t(i)];
        const AnimationPlayableEvaluationInput evaluation = layerInput(unsigned(i));
        AnimationPlayableEvaluationOutput layerOutput{state};
        node->ProcessAnimation(constant, evaluation, layerOutput);
        // Must come before the add, so that values the layer's mask excludes never reach the
        // output.
        if (layer.m_ValueMask != nullptr)
            torvik::AndValueMask(state->m_ValuesMask, layer.m_ValueMask);
        torvik::ValueArrayAdd(constant.m_DefaultValues, state->m_Values, state->m_ValuesMask, w, layer.m_Additive,
                              out->m_Values, out->m_ValuesMask);
        // Additive layers leave the motion output alone. An override layer without root motion
        // still takes part, with its root motion flag passed as false.
        if (!layer.m_Additive && d::HasMotion(constant) && out->m_MotionOutput != nullptr &&
            state->m_MotionOutput != nullptr)
            torvik::animation::MotionAddOverrideLayer(out->m_MotionOutput, state->m_MotionOutput, w,
                                                      layer.m_RootMotion && constant.m_HasRootMotion,
                                                      constant.m_IsHuman, evaluation.m_HumanPoseMask);
        if (constant.m_IsHuman && out->m_HumanPose != nullptr && state->m_HumanPose != nullptr)
        {
            const torvik::human::HumanPoseMask mask = d::LayerMask(constant, evaluation.m_HumanPoseMask);
            // The same blend function serves the main and the base pose, so the two cannot end up
            // layered in different modes.
            const auto add = layer.m_Additive ? &torvik::human::HumanPoseAddAdditiveLayer
                                              : &torvik::human::HumanPoseAddOverrideLayer;
            add(*out->m_HumanPose, *state->m_HumanPose, w, mask);
            // The base pose is layered only when the mask includes the root; a layer masked to
            // other parts leaves it as it was.
            if (out->m_BaseHumanPose != nullptr && state->m_BaseHumanPose != nullptr &&
                mask.test(torvik::human::kMaskRootIndex))
                add(*out->m_BaseHumanPose, *state->m_BaseHumanPose, w, mask);
        }
    }
    // Restores the usual meaning, set for written, which callers of this node expect. A return
    // added between the first inversion and this line would hand them the opposite mask.
    torvik::InvertValueMask(out->m_ValuesMask);
}

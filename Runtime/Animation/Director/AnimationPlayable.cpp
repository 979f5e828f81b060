/*
 * Walks a graph of animation nodes by recursion, each virtual pass doing the node's own work and
 * then forwarding to its non-null inputs, while a per-thread depth count stops runaway graphs.
 * Teardown works differently: the nodes are first gathered into a list without repeats, then
 * released or destroyed from it. An evaluation runs between a begin step, which marks nothing
 * written, and an end step, which fills the gaps with defaults and turns motion deltas into rates.
 * The pose node at the end copies the previous pose once and replays it from its own state.
 */
#include "Runtime/Animation/Director/AnimationPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Director/Core/RecursivePlayableTraverser.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <algorithm>
#include <vector>

// ---- the depth bound ----

thread_local int AnimationInputDepth::s_Depth = 0;

// The count goes up even when the answer is no, because the destructor takes one off in either
// case. A node entered at exactly kMaxDepth still visits its inputs; those count kMaxDepth + 1 and
// stop there.
AnimationInputDepth::AnimationInputDepth() : m_MayGoDeeper(++s_Depth <= RecursivePlayableTraverser::kMaxDepth)
{
    // Said once per pass that reaches the bound, and only where the animator binds (the main
    // thread): the evaluation jobs meet the same graph every frame.
    if (s_Depth == RecursivePlayableTraverser::kMaxDepth + 1 && Thread::CurrentThreadIsMainThread())
        ErrorString(Format("Animation playable graph deeper than %d levels or connected in a cycle; inputs below "
                           "are left out",
                           RecursivePlayableTraverser::kMaxDepth)
                        .c_str());
}

// ---- the base ----

void AnimationPlayable::AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant*)
{
    m_Allocated = true;
}

// The node allocates before its inputs do. An input shared by two parents is reached twice, so an
// override that makes memory has to check m_Allocated first, as the pose node does.
void AnimationPlayable::AnimationPlayableAllocateRecursive(const AnimationPlayableEvaluationConstant* constant)
{
    AnimationPlayableAllocate(constant);
    ForEachInput([&](AnimationPlayable& node, int) { node.AnimationPlayableAllocateRecursive(constant); });
}

void AnimationPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                         const AnimationPlayableEvaluationInput& input,
                                         AnimationPlayableEvaluationOutput& output)
{
    // Port weights play no part here: each input gets the same output, so what a later one writes
    // lands over an earlier one's values. A node that blends has to override this.
    ForEachInput([&](AnimationPlayable& node, int) { node.ProcessAnimation(constant, input, output); });
}

void AnimationPlayable::GetAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    ForEachInput([&](AnimationPlayable& node, int) { node.GetAnimationClips(clips); });
}

void AnimationPlayable::PreProcessAnimation(const AnimationPlayableEvaluationConstant* constant,
                                            const torvik::animation::AnimationNodeState* previous)
{
    // Marks the current topology as seen, so ComputeNeedsBindingRebuilded has to be asked before
    // this pass runs; afterwards it no longer reports the change.
    m_TopologyChanged = false;
    ForEachInput([&](AnimationPlayable& node, int) { node.PreProcessAnimation(constant, previous); });
}

void AnimationPlayable::PrepareAnimationEvents(float weight, dynamic_array<AnimationClipEventInfo>& events)
{
    // Weights multiply down the tree: a node called with 0.5 passes 0.2 to an input whose port
    // weight is 0.4. An input of weight 0 is still visited.
    ForEachInput([&](AnimationPlayable& node, int i)
                 { node.PrepareAnimationEvents(weight * GetInputWeight(i), events); });
}

void AnimationPlayable::ClearBindings()
{
    ForEachInput([](AnimationPlayable& node, int) { node.ClearBindings(); });
}

void AnimationPlayable::CollectAnimatorControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list)
{
    ForEachInput([&](AnimationPlayable& node, int) { node.CollectAnimatorControllerPlayables(list); });
}

void AnimationPlayable::SetupStateMachineBehaviours(Object* animator)
{
    ForEachInput([&](AnimationPlayable& node, int) { node.SetupStateMachineBehaviours(animator); });
}

void AnimationPlayable::CleanupStateMachineBehaviours()
{
    ForEachInput([](AnimationPlayable& node, int) { node.CleanupStateMachineBehaviours(); });
}

void AnimationPlayable::AddObjectUser(UserList& list)
{
    ForEachInput([&](AnimationPlayable& node, int) { node.AddObjectUser(list); });
}

bool AnimationPlayable::ComputeNeedsBindingRebuilded()
{
    bool changed = m_TopologyChanged;
    // The call stands left of the or, so it runs for each input even once changed is true. With
    // the operands swapped, the first change found would skip the overrides of the inputs after
    // it.
    ForEachInput([&](AnimationPlayable& node, int) { changed = node.ComputeNeedsBindingRebuilded() || changed; });
    return changed;
}

void AnimationPlayable::DeallocateResources()
{
    m_Allocated = false;
    Playable::DeallocateResources();
}

bool AnimationPlayable::SetInputConnection(Playable* node, int index)
{
    const bool connected = Playable::SetInputConnection(node, index);
    // A refused connection leaves the graph as it was, so it must not cost the animator a rebind.
    if (connected)
        m_TopologyChanged = true;
    return connected;
}

bool AnimationPlayable::ConnectNoTopologyChange(AnimationPlayable* source, AnimationPlayable* target,
                                                int targetInputPort)
{
    const bool connected = Playable::Connect(source, target, 0, targetInputPort);
    // The flag is cleared on both ends whether or not the connect succeeded, and a change already
    // pending on either node is dropped with it. Call this only where the animator needs no
    // rebind.
    for (AnimationPlayable* node : {source, target})
        if (node != nullptr)
            node->m_TopologyChanged = false;
    return connected;
}

void AnimationPlayable::DisconnectNoTopologyChange(AnimationPlayable* target, int inputPort)
{
    // A null target or a port out of range is ignored, so callers need not check the port count
    // first.
    if (target != nullptr && inputPort >= 0 && inputPort < target->GetInputCount())
    {
        Playable::Disconnect(target, inputPort);
        target->m_TopologyChanged = false;
    }
}

namespace animationplayabledetail
{
// The root and every node below it, each once, breadth first: a graph connected into a cycle or
// sharing a node is walked without end or repeat.
std::vector<AnimationPlayable*> Collect(AnimationPlayable* root)
{
    // Indexed rather than iterated, since push_back may move the storage during the walk. A root
    // with inputs A and B that share C gives root, A, B, C. The search is linear for each input,
    // so the cost grows with the square of the node count.
    std::vector<AnimationPlayable*> nodes{root};
    for (size_t at = 0; at < nodes.size(); ++at)
        for (int i = 0; i < nodes[at]->GetInputCount(); ++i)
            if (AnimationPlayable* input = nodes[at]->GetAnimationInput(i);
                input != nullptr && std::find(nodes.begin(), nodes.end(), input) == nodes.end())
                nodes.push_back(input);
    return nodes;
}

bool HasMotion(const AnimationPlayableEvaluationConstant& constant)
{
    // A human avatar carries motion even without root motion, so either flag is enough to clear
    // the motion output and convert it.
    return constant.m_HasRootMotion || constant.m_IsHuman;
}
} // namespace animationplayabledetail

void AnimationPlayable::DeallocateResourcesRecursive()
{
    // Deepest first, so a node's inputs are released before it.
    const std::vector<AnimationPlayable*> nodes = animationplayabledetail::Collect(this);
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
        (*node)->DeallocateResources();
}

void AnimationPlayable::DestroyRecursive(torvik::memory::Allocator& allocator)
{
    // The list has to be taken before any port is emptied, since the connections are the only way
    // to find the nodes below.
    const std::vector<AnimationPlayable*> nodes = animationplayabledetail::Collect(this);
    // Every port is emptied before any node goes, so none is left naming a freed node.
    if (Playable* parent = GetOutput(0); IsRealNode(parent))
        for (int i = 0; i < parent->GetInputCount(); ++i)
            if (parent->GetInput(i) == this)
                Playable::Disconnect(parent, i);
    for (AnimationPlayable* node : nodes)
        for (int i = 0; i < node->GetInputCount(); ++i)
            Playable::Disconnect(node, i);
    // The first entry is this node, so from the second pass on the loop may use only the local
    // list and the allocator. The allocator must therefore not be a member of a node being
    // destroyed.
    for (AnimationPlayable* node : nodes)
    {
        node->~AnimationPlayable();
        allocator.Deallocate(node);
    }
}

// ---- the evaluation bracket ----

void AnimationNodeStateClear(const AnimationPlayableEvaluationConstant& constant,
                             torvik::animation::AnimationNodeState& state)
{
    // A false mask entry means the value was not written; AnimationPlayableEvaluateEnd relies on
    // that to find what needs a default.
    if (state.m_ValuesMask != nullptr)
        torvik::SetValueMask(state.m_ValuesMask, false);
    if (animationplayabledetail::HasMotion(constant) && state.m_MotionOutput != nullptr)
        torvik::animation::MotionOutputClear(state.m_MotionOutput);
    if (constant.m_IsHuman)
        for (torvik::human::HumanPose* pose : {state.m_HumanPose, state.m_BaseHumanPose})
            if (pose != nullptr)
                torvik::human::HumanPoseClear(*pose);
}

void AnimationPlayableEvaluateBegin(const AnimationPlayableEvaluationConstant& constant,
                                    const AnimationPlayableEvaluationInput&, AnimationPlayableEvaluationOutput& output)
{
    if (output.m_NodeState != nullptr)
        AnimationNodeStateClear(constant, *output.m_NodeState);
}

void AnimationPlayableEvaluateEnd(const AnimationPlayableEvaluationConstant& constant,
                                  const AnimationPlayableEvaluationInput& input,
                                  AnimationPlayableEvaluationOutput& output)
{
    torvik::animation::AnimationNodeState* state = output.m_NodeState;
    if (state == nullptr)
        return;
    if (state->m_ValuesMask != nullptr && state->m_Values != nullptr && constant.m_DefaultValues != nullptr)
    {
        // Inverted, the mask selects what no node wrote: written flags 1, 0, 1 become 0, 1, 0, and
        // only the second value takes its default. The mask stays inverted afterwards, so a later
        // reader sees the unwritten values marked.
        torvik::InvertValueMask(state->m_ValuesMask);
        torvik::ValueArrayCopy(constant.m_DefaultValues, state->m_Values, state->m_ValuesMask);
    }
    torvik::animation::MotionOutput* motion = state->m_MotionOutput;
    if (!animationplayabledetail::HasMotion(constant) || motion == nullptr)
        return;
    const float deltaTime = input.m_AvatarInput != nullptr ? input.m_AvatarInput->m_DeltaTime : 0.0f;
    motion->m_DeltaTime = deltaTime;
    // With linear velocity blending the velocities are left undivided; only the delta time has
    // been recorded by then.
    if (input.m_AvatarInput != nullptr && input.m_AvatarInput->m_LinearVelocityBlending)
        return;
    // Guards the division below. Otherwise a delta of 0.1 over 0.02 seconds becomes a rate of 5
    // per second.
    if (deltaTime == 0.0f)
    {
        motion->m_Velocity = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
        motion->m_AngularVelocity = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const math::float4 divisor(deltaTime, deltaTime, deltaTime, deltaTime);
    motion->m_Velocity = motion->m_Velocity / divisor;
    motion->m_AngularVelocity = motion->m_AngularVelocity / divisor;
}

// ---- pose ----

AnimationPosePlayable::~AnimationPosePlayable()
{
    if (m_NodeState != nullptr)
        torvik::animation::DestroyAnimationNodeState(m_NodeState, m_Allocator);
}

void AnimationPosePlayable::AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant)
{
    // Without the m_Allocated test a second call would replace m_NodeState and lose the state
    // already made. A null constant or layout makes no state, and the node then outputs nothing.
    if (!m_Allocated && constant != nullptr && constant->m_ValuesConstant != nullptr)
    {
        m_HasRootMotion = constant->m_HasRootMotion;
        m_IsHuman = constant->m_IsHuman;
        m_NodeState = torvik::animation::CreateAnimationNodeState(
            *constant->m_ValuesConstant, m_HasRootMotion, m_IsHuman, constant->m_LayersAffectMassCenter, m_Allocator);
    }
    AnimationPlayable::AnimationPlayableAllocate(constant);
}

void AnimationPosePlayable::DeallocateResources()
{
    if (m_Allocated && m_NodeState != nullptr)
    {
        torvik::animation::DestroyAnimationNodeState(m_NodeState, m_Allocator);
        m_NodeState = nullptr;
    }
    AnimationPlayable::DeallocateResources();
}

void AnimationPosePlayable::PreProcessAnimation(const AnimationPlayableEvaluationConstant* constant,
                                                const torvik::animation::AnimationNodeState* previous)
{
    // The request stays pending until both this node's state and a previous pose exist. It is then
    // met once, so later frames replay the captured pose instead of following the animator.
    if (m_CapturePending && m_NodeState != nullptr && previous != nullptr && constant != nullptr)
    {
        torvik::animation::CopyAnimationNodeState(previous, m_NodeState, constant->m_HasRootMotion, constant->m_IsHuman,
                                                  torvik::human::FullBodyMask());
        m_CapturePending = false;
    }
    AnimationPlayable::PreProcessAnimation(constant, previous);
}

void AnimationPosePlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                             const AnimationPlayableEvaluationInput& input,
                                             AnimationPlayableEvaluationOutput& output)
{
    // Without a state the output is left as it came in. The pose mask of the input limits which
    // human parts are copied, whereas the capture takes the full body.
    if (m_NodeState != nullptr && output.m_NodeState != nullptr)
        torvik::animation::CopyAnimationNodeState(m_NodeState, output.m_NodeState, constant.m_HasRootMotion,
                                                  constant.m_IsHuman, input.m_HumanPoseMask);
}

#include "Runtime/Animation/Director/AnimationPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Director/Core/RecursivePlayableTraverser.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <algorithm>
#include <vector>

bool AnimationPlayable::ConnectNoTopologyChange(AnimationPlayable* source, AnimationPlayable* target,
                                                int targetInputPort)
{
    return Playable::Connect(source, target, 0, targetInputPort);
}

void AnimationPlayable::DisconnectNoTopologyChange(AnimationPlayable* target, int inputPort)
{
    if (target != nullptr && inputPort >= 0 && inputPort < target->GetInputCount())
        Playable::Disconnect(target, inputPort);
}

namespace animationplayabledetail
{
// The nodes below root, depth first, children before parents; the walk stops at the graph's
// depth bound and never takes a node twice.
void CollectBelow(AnimationPlayable* node, int depth, std::vector<AnimationPlayable*>& out)
{
    if (depth > RecursivePlayableTraverser::kMaxDepth)
        return;
    for (int i = 0; i < node->GetInputCount(); ++i)
        if (AnimationPlayable* input = node->GetAnimationInput(i);
            input != nullptr && std::find(out.begin(), out.end(), input) == out.end())
        {
            CollectBelow(input, depth + 1, out);
            out.push_back(input);
        }
}
} // namespace animationplayabledetail

void AnimationPlayable::DeallocateResourcesRecursive()
{
    std::vector<AnimationPlayable*> nodes;
    animationplayabledetail::CollectBelow(this, 0, nodes);
    for (AnimationPlayable* node : nodes)
        node->DeallocateResources();
    DeallocateResources();
}

void AnimationPlayable::DestroyRecursive(torvik::memory::Allocator& allocator)
{
    std::vector<AnimationPlayable*> nodes;
    animationplayabledetail::CollectBelow(this, 0, nodes);
    nodes.push_back(this);
    for (AnimationPlayable* node : nodes)
    {
        // Parents come after their children: detach each from its parent's port first so no
        // port is left naming a freed node.
        for (int i = 0; i < node->GetInputCount(); ++i)
            Playable::Disconnect(node, i);
    }
    if (Playable* parent = GetOutput(0); IsRealNode(parent))
        for (int i = 0; i < parent->GetInputCount(); ++i)
            if (parent->GetInput(i) == this)
                Playable::Disconnect(parent, i);
    for (AnimationPlayable* node : nodes)
    {
        node->~AnimationPlayable();
        allocator.Deallocate(node);
    }
}

AnimationMixerPlayable::AnimationMixerPlayable(int inputCount)
{
    for (int i = 0; i < inputCount; ++i)
        Playable::Connect(nullptr, this, 0, -1);
}

AnimationClipPlayable::AnimationClipPlayable() : AnimationPlayable(Kind::kClip)
{
    SetPlayState(PlayState::Paused);
}

Motion* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}

#include "Runtime/Animation/Director/AnimationPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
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
// The root and every node below it, each once, breadth first: a graph connected into a cycle or
// sharing a node is walked without end or repeat.
std::vector<AnimationPlayable*> Collect(AnimationPlayable* root)
{
    std::vector<AnimationPlayable*> nodes{root};
    for (size_t at = 0; at < nodes.size(); ++at)
        for (int i = 0; i < nodes[at]->GetInputCount(); ++i)
            if (AnimationPlayable* input = nodes[at]->GetAnimationInput(i);
                input != nullptr && std::find(nodes.begin(), nodes.end(), input) == nodes.end())
                nodes.push_back(input);
    return nodes;
}
} // namespace animationplayabledetail

void AnimationPlayable::DeallocateResourcesRecursive()
{
    for (AnimationPlayable* node : animationplayabledetail::Collect(this))
        node->DeallocateResources();
}

void AnimationPlayable::DestroyRecursive(torvik::memory::Allocator& allocator)
{
    const std::vector<AnimationPlayable*> nodes = animationplayabledetail::Collect(this);
    // Every port is emptied before any node goes, so none is left naming a freed node.
    if (Playable* parent = GetOutput(0); IsRealNode(parent))
        for (int i = 0; i < parent->GetInputCount(); ++i)
            if (parent->GetInput(i) == this)
                Playable::Disconnect(parent, i);
    for (AnimationPlayable* node : nodes)
        for (int i = 0; i < node->GetInputCount(); ++i)
            Playable::Disconnect(node, i);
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

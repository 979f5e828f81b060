#pragma once
// The animation playables the controller's state machines build: a node of the playable graph
// that connects and disconnects without telling the graph its topology changed (the state
// machine rebuilds its own subtree every transition), and that is made and destroyed through
// a torvik allocator with everything below it.
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <new>

class AnimationClipPlayable;

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable() = default;

    // This node as a clip playable, or null (no type query through another type's reference).
    // A tag, not a virtual call: the state machine asks it of every clip every frame.
    AnimationClipPlayable* AsClipPlayable();

    // Connects source's output to target's input port (-1: a new input at the end).
    static bool ConnectNoTopologyChange(AnimationPlayable* source, AnimationPlayable* target, int targetInputPort = -1);
    static void DisconnectNoTopologyChange(AnimationPlayable* target, int inputPort);
    // The node at an input port, null when empty.
    AnimationPlayable* GetAnimationInput(int index) const
    {
        const dynamic_array<PortConnection>& inputs = GetConnections().m_Inputs;
        if (index < 0 || size_t(index) >= inputs.size())
            return nullptr;
        Playable* node = inputs[size_t(index)].m_Node;
        return IsRealNode(node) ? static_cast<AnimationPlayable*>(node) : nullptr;
    }

    // Releases the resources of this node and every node below it.
    void DeallocateResourcesRecursive();
    // Destroys every node below this one, then this one; all were made from allocator.
    void DestroyRecursive(torvik::memory::Allocator& allocator);

    // A node of kind T made from allocator (null when it has no memory left).
protected:
    enum class Kind : uint8_t
    {
        kOther,
        kClip,
    };
    explicit AnimationPlayable(Kind kind) : m_Kind(kind) {}

public:
    template<class T, class... Arguments>
    static T* Create(torvik::memory::Allocator& allocator, Arguments... arguments)
    {
        void* memory = allocator.Allocate(uint32_t(sizeof(T)), uint32_t(alignof(T)));
        return memory != nullptr ? new (memory) T(arguments...) : nullptr;
    }

private:
    Kind m_Kind = Kind::kOther;
};

// A mixer: ordered inputs, each with a weight.
class AnimationMixerPlayable : public AnimationPlayable
{
public:
    // inputCount empty inputs to start with (the layer mixers hold two).
    explicit AnimationMixerPlayable(int inputCount = 0);
};

// Captures the layer's pose at its next evaluation and outputs it from then on.
class AnimationPosePlayable : public AnimationPlayable
{
public:
    void SetMustReadPreviousPose(bool capture) { m_MustReadPreviousPose = capture; }
    bool GetMustReadPreviousPose() const { return m_MustReadPreviousPose; }

private:
    bool m_MustReadPreviousPose = false;
};

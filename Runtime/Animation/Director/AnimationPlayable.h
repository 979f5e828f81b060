#pragma once
// The animation playables the controller's state machines build: a node of the playable graph
// that connects and disconnects without telling the graph its topology changed (the state
// machine rebuilds its own subtree every transition), and that is made and destroyed through
// a torvik allocator with everything below it.
#include "Runtime/Animation/Director/AnimationPlayableEvaluation.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstdint>
#include <new>

class AnimationClip;
class AnimationClipPlayable;
class AnimatorControllerPlayable;
class Object;
class UserList;

// The animation passes walk a node's inputs by recursion, and a script may connect a graph into
// a cycle or a chain deeper than the stack holds. Each pass counts how deep it is on its thread
// and leaves the inputs below the director's depth bound alone.
class AnimationInputDepth
{
public:
    AnimationInputDepth();
    ~AnimationInputDepth() { --s_Depth; }
    AnimationInputDepth(const AnimationInputDepth&) = delete;
    AnimationInputDepth& operator=(const AnimationInputDepth&) = delete;
    bool MayGoDeeper() const { return m_MayGoDeeper; }

private:
    static thread_local int s_Depth;
    bool m_MayGoDeeper;
};

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable() = default;
    // A node a script object owns (the script made it through its own constructor).
    explicit AnimationPlayable(ScriptingObjectPtr instance) : AnimationPlayable(Kind::kOther, instance) {}

    // ---- the animation protocol: per-node memory, pre-process, evaluate, events ----
    // Per-node memory against the animator's binding set; the base only records it.
    virtual void AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant);
    // Every non-null input, in index order, into the same output.
    virtual void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                  const AnimationPlayableEvaluationInput& input,
                                  AnimationPlayableEvaluationOutput& output);
    virtual void GetAnimationClips(dynamic_array<AnimationClip*>& clips);
    // The pose the animator ended the last evaluation with, before this one starts.
    virtual void PreProcessAnimation(const AnimationPlayableEvaluationConstant* constant,
                                     const torvik::animation::AnimationNodeState* previous);
    // Each input hears weight times its port weight.
    virtual void PrepareAnimationEvents(float weight, dynamic_array<AnimationClipEventInfo>& events);
    virtual void ClearBindings();
    // Every controller playable of this subtree, this node first.
    virtual void CollectAnimatorControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list);
    // The animator's behaviours for every controller below; the base only forwards.
    virtual void SetupStateMachineBehaviours(Object* animator);
    virtual void CleanupStateMachineBehaviours();
    // The list hears of changes to every asset below; the base only forwards.
    virtual void AddObjectUser(UserList& list);
    // This node's or any input's topology changed since the animator last bound it.
    virtual bool ComputeNeedsBindingRebuilded();
    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetStateMachineMessage(uint32_t) {}

    bool IsMultithreadable() const override { return false; }
    void DeallocateResources() override;
    bool SetInputConnection(Playable* node, int index) override;

    void AnimationPlayableAllocateRecursive(const AnimationPlayableEvaluationConstant* constant);
    bool IsAllocated() const { return m_Allocated; }
    bool GetTopologyChanged() const { return m_TopologyChanged; }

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

    // Releases the resources of the nodes below this one, then of this one.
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
    // A node a script object owns (the script made it through its own constructor).
    AnimationPlayable(Kind kind, ScriptingObjectPtr instance)
        : Playable(instance, MethodLookup::kAtFirstCallback), m_Kind(kind)
    {
    }

    // Per-node memory (clip memory, node states) comes from here, in the animation label.
    torvik::memory::TorvikAllocator m_Allocator{kMemAnimation};
    bool m_Allocated = false;
    bool m_CapturePending = false; // a pose node's, beside allocated

public:
    template<class T, class... Arguments>
    static T* Create(torvik::memory::Allocator& allocator, Arguments... arguments)
    {
        void* memory = allocator.Allocate(uint32_t(sizeof(T)), uint32_t(alignof(T)));
        return memory != nullptr ? new (memory) T(arguments...) : nullptr;
    }

private:
    // Forwards to every non-null input, each once per call, down to the depth bound.
    template<class F>
    void ForEachInput(F&& f)
    {
        const AnimationInputDepth depth;
        if (!depth.MayGoDeeper())
            return;
        for (int i = 0; i < GetInputCount(); ++i)
            if (AnimationPlayable* node = GetAnimationInput(i))
                f(*node, i);
    }

    Kind m_Kind = Kind::kOther;
    bool m_TopologyChanged = false;
    friend class AnimationPosePlayable;
};

// Captures the layer's pose at its next evaluation and outputs it from then on.
class AnimationPosePlayable : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;
    void SetMustReadPreviousPose(bool capture) { m_CapturePending = capture; }
    bool GetMustReadPreviousPose() const { return m_CapturePending; }

    void AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant) override;
    void DeallocateResources() override;
    void PreProcessAnimation(const AnimationPlayableEvaluationConstant* constant,
                             const torvik::animation::AnimationNodeState* previous) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input,
                          AnimationPlayableEvaluationOutput& output) override;

private:
    torvik::animation::AnimationNodeState* m_NodeState = nullptr;
    bool m_HasRootMotion = false;
    bool m_IsHuman = false;
};

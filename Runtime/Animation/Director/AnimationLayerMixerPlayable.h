#pragma once
// Layers: each input overrides or adds onto the layers before it, by its port weight, through
// its value and human masks. Each layer keeps its own last result.
#include "Runtime/Animation/Director/AnimationPlayable.h"

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    struct LayerParameters
    {
        bool m_RootMotion = false; // the layer's motion takes part in the root motion
        bool m_Additive = false;
        const torvik::ValueArrayMask* m_ValueMask = nullptr;         // null: no masking
        const torvik::human::HumanPoseMask* m_HumanMask = nullptr; // null: the evaluation input's
    };

    explicit AnimationLayerMixerPlayable(int inputCount = 0);
    ~AnimationLayerMixerPlayable() override;

    bool SetInputConnection(Playable* node, int index) override;
    void AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant) override;
    void DeallocateResources() override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input,
                          AnimationPlayableEvaluationOutput& output) override;

    // The caller keeps index below the input count.
    virtual LayerParameters& GetParameters(unsigned index) { return m_LayerParameters[index]; }
    virtual const LayerParameters& GetParameters(unsigned index) const { return m_LayerParameters[index]; }

private:
    void DestroyNodeStates();

    dynamic_array<torvik::animation::AnimationNodeState*> m_NodeStates;
    dynamic_array<LayerParameters> m_LayerParameters;
    bool m_HasRootMotion = false;
    bool m_IsHuman = false;
};
